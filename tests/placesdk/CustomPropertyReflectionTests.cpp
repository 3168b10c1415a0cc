// The custom property value classes in the reflection registry: names, equality-only comparison,
// refused arithmetic, default construction, pointer types and the void-pointer conversion; the
// link class stays undeclared.
#include "PlaceTestSupport.h"

#include "engine/reflection/Exceptions.h"
#include "engine/reflection/Comparator.h"
#include "engine/reflection/Converter.h"
#include "engine/reflection/Members.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypeRegistry.h"
#include "placesdk/CustomPropertyClasses.h"

#include <gtest/gtest.h>

namespace
{

using Engine::CString;
using Engine::Reflection::CTypeInfo;
using Engine::Reflection::CValue;
using Engine::Reflection::GetTypeRegistry;
using Engine::Reflection::TypeOf;
using namespace PlaceSDK;

// Looks up each of the seven property classes by fully qualified name and checks what the registry
// holds for it; looking up the link class by name must give null.
TEST(CustomPropertyReflection, TheSevenClassesAreFoundByTheirNamesAndTheLinkIsNot)
{
    // Each name is paired with the type object TypeOf returns, so the lookup must return that very
    // object, not just one with a matching name.
    const struct
    {
        const char* m_pName;
        CTypeInfo* m_pType;
    } declared[] = {
        {"PlaceSDK::CPlaceCustomPropertyEnum", TypeOf<CPlaceCustomPropertyEnum>()},
        {"PlaceSDK::CPlaceCustomPropertyFlags", TypeOf<CPlaceCustomPropertyFlags>()},
        {"PlaceSDK::CPlaceCustomPropertyObject", TypeOf<CPlaceCustomPropertyObject>()},
        {"PlaceSDK::CPlaceCustomPropertyLayer", TypeOf<CPlaceCustomPropertyLayer>()},
        {"PlaceSDK::CPlaceCustomPropertyScene", TypeOf<CPlaceCustomPropertyScene>()},
        {"PlaceSDK::CPlaceCustomPropertySceneInterval", TypeOf<CPlaceCustomPropertySceneInterval>()},
        {"PlaceSDK::CPlaceCustomPropertyFile", TypeOf<CPlaceCustomPropertyFile>()},
    };
    for (const auto& entry : declared)
    {
        CTypeInfo* type = GetTypeRegistry().FindTypeByName(entry.m_pName);
        ASSERT_NE(type, nullptr) << entry.m_pName;
        EXPECT_EQ(type, entry.m_pType) << entry.m_pName;
        // Every registered class must carry a formatter, a parser and a comparator, and exactly
        // one constructor.
        EXPECT_NE(type->GetFormatter(), nullptr);
        EXPECT_NE(type->GetParser(), nullptr);
        EXPECT_NE(type->GetComparator(), nullptr);
        EXPECT_EQ(type->GetConstructors().size(), 1u);
    }
    EXPECT_EQ(GetTypeRegistry().FindTypeByName("PlaceSDK::CPlaceCustomPropertyLink"), nullptr);
}

TEST(CustomPropertyReflection, ValuesCompareForEqualityOnlyAndRefuseArithmetic)
{
    CPlaceCustomPropertyLayer layer;
    layer.m_FileName = "a.place";
    layer.m_LayerName = "top";
    CPlaceCustomPropertyLayer same = layer;
    CPlaceCustomPropertyLayer other = layer;
    other.m_LayerName = "bottom";
    EXPECT_TRUE(CValue(layer) == CValue(same));
    EXPECT_FALSE(CValue(layer) == CValue(other));
    // The comparator supports equality only. An ordering call throws a comparison exception, and
    // subtracting two values throws a separate calculation exception.
    Engine::Reflection::CComparator* comparator = TypeOf<CPlaceCustomPropertyLayer>()->GetComparator();
    EXPECT_THROW(comparator->LessOrEqual(CValue(layer), CValue(same)),
                 Engine::Reflection::CComparisonOperatorNotSupportedException);
    EXPECT_THROW(CValue(layer) - CValue(same), Engine::Reflection::CCalculationNotPermittedException);

    CPlaceCustomPropertySceneInterval a;
    a.m_IntervalName = "x";
    CPlaceCustomPropertySceneInterval b;
    // A default interval differs from one with a name, which shows that the interval name takes
    // part in equality.
    EXPECT_FALSE(CValue(a) == CValue(b));
    b.m_IntervalName = "x";
    EXPECT_TRUE(CValue(a) == CValue(b));
}

TEST(CustomPropertyReflection, ConstructorsAndPointers)
{
    CValue made;
    // Invokes the single registered constructor with an empty argument list. It fills made with a
    // default object whose two strings and name list are empty.
    TypeOf<CPlaceCustomPropertyObject>()->GetConstructors()[0]->Invoke(made, Engine::Reflection::CValueList());
    const CPlaceCustomPropertyObject object = made.GetValue<CPlaceCustomPropertyObject>();
    EXPECT_TRUE(object.m_FileName.IsEmpty());
    EXPECT_TRUE(object.m_LayerName.IsEmpty());
    EXPECT_TRUE(object.m_ObjectNames.empty());

    // Through the registry's table from void * to the declared pointer type.
    CPlaceCustomPropertyFile file;
    // The registry keeps a table from the void pointer type to converters for declared pointer
    // types. The test needs one entry for void * and, under it, one converter to the file pointer
    // type.
    const auto& table = GetTypeRegistry().GetVoidPointerConversions();
    ASSERT_EQ(table.count(TypeOf<void*>()), 1u);
    const auto& targets = table.at(TypeOf<void*>());
    ASSERT_EQ(targets.count(TypeOf<CPlaceCustomPropertyFile*>()), 1u);
    CValue converted;
    // The conversion keeps the address and records the file class as the pointee type.
    targets.at(TypeOf<CPlaceCustomPropertyFile*>())->Convert(converted, CValue(static_cast<void*>(&file)));
    EXPECT_EQ(converted.GetValue<CPlaceCustomPropertyFile*>(), &file);
    EXPECT_EQ(converted.GetPointeeType(), TypeOf<CPlaceCustomPropertyFile>());

    // A null typed pointer reports no pointee type, while the pointer type and the class still
    // find each other in both directions.
    CValue null(static_cast<CPlaceCustomPropertyFile*>(nullptr));
    EXPECT_EQ(null.GetPointeeType(), nullptr);
    EXPECT_EQ(TypeOf<CPlaceCustomPropertyFile*>()->GetPointee(), TypeOf<CPlaceCustomPropertyFile>());
    EXPECT_EQ(TypeOf<CPlaceCustomPropertyFile>()->GetPointerType(), TypeOf<CPlaceCustomPropertyFile*>());
}

} // namespace
