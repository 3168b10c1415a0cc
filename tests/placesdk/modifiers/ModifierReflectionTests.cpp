// The reflection of the modifiers: the bases, the constructors, the properties in order with their
// accessors and grid attributes, and values reaching the concrete class through a base pointer.
#include "ModifierTestSupport.h"

#include "engine/reflection/Converter.h"
#include "engine/reflection/CustomAttribute.h"
#include "engine/reflection/Members.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"
#include "placesdk/modifiers/EditableMeshModifier.h"
#include "placesdk/modifiers/HotelFlagModifier.h"
#include "placesdk/modifiers/MeshMorphModifier.h"
#include "placesdk/modifiers/ModifierReflection.h"
#include "placesdk/modifiers/SplineHighlightModifier.h"
#include "placesdk/modifiers/SplineNoiseModifier.h"
#include "placesdk/modifiers/SplineRayModifier.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using namespace PlaceSDK;
using namespace Engine::Reflection;
using ModifierTest::SMeshDocument;

// Each concrete modifier is checked for several things. It has exactly the mesh modifier base and
// one constructor taking the mesh object. Its properties come in declaration order, each with Set
// and Get accessors named after it, a setter parameter named value, and the grid-editable
// attribute. It has the scale attribute only where listed.
TEST(ModifierReflection, ClassesPropertiesAndAttributes)
{
    struct SCase
    {
        const char* m_Name;
        std::vector<std::string> m_Properties;
        // The properties the grid shows scaled, and the factor.
        std::vector<std::string> m_Scaled;
        float m_fScale;
    };
    // 57.29578 is degrees per radian, so the flag's two angles appear in degrees in the grid. The
    // spline lengths and widths are shown multiplied by 100.
    const SCase cases[] = {
        {"PlaceSDK::CPlaceMeshMorphModifier", {"Sprite"}, {}, 0.0f},
        {"PlaceSDK::CPlaceMeshSplineHighlightModifier",
         {"Sprite", "Segments", "Offset", "Length", "Width", "NormalizeSpline", "BothDirections"},
         {"Offset", "Length", "Width"},
         100.0f},
        {"PlaceSDK::CPlaceMeshSplineNoiseModifier",
         {"Sprite", "VertexWeights", "Frequency", "Speed", "StrenghtX", "StrenghtY", "MeshRefinements", "MeshOptimizations",
          "SplineSubdivideDistance", "3DNoise"},
         {},
         0.0f},
        {"PlaceSDK::CPlaceMeshHotelFlagModifier",
         {"Sprite", "FixTop", "FixLeft", "FixRight", "FixBottom", "Speed", "WaveAmp", "XAngle", "YAngle", "WaveDir", "Segments",
          "Size", "Start"},
         {"XAngle", "YAngle"},
         57.29578f},
        {"PlaceSDK::CPlaceEditableMeshModifier", {"Sprite"}, {}, 0.0f},
        {"PlaceSDK::CPlaceMeshSplineRayModifier",
         {"Segments", "Sprite", "Length", "Offset", "Width", "ShowParticle", "ParticleSprite", "ParticleOffset", "ParticleSize",
          "NormalizeSpline"},
         {"Length", "Offset", "Width", "ParticleOffset", "ParticleSize"},
         100.0f},
    };
    // The base is looked up once. It is cast to non-const below because GetBases is compared as a
    // vector of CTypeInfo pointers.
    const CTypeInfo* meshBase = GetTypeRegistry().FindTypeByName("PlaceSDK::CPlaceBaseMeshModifier");
    ASSERT_NE(meshBase, nullptr);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        const CTypeInfo* type = GetTypeRegistry().FindTypeByName(c.m_Name);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetBases(), (std::vector<CTypeInfo*>{const_cast<CTypeInfo*>(meshBase)}));
        // No modifier registers a reference-pointer form.
        EXPECT_FALSE(type->HasRefPtrForm());
        ASSERT_EQ(type->GetConstructors().size(), 1u);
        const CParameterList& parameters = type->GetConstructors()[0]->GetParameters();
        ASSERT_EQ(parameters.size(), 1u);
        EXPECT_STREQ(parameters[0].m_Name.GetString(), "pMeshObject");
        // The only parameter is a pointer to the mesh object the modifier belongs to.
        EXPECT_EQ(parameters[0].m_pType, TypeOf<CPlaceMeshObject*>());

        std::vector<std::string> names;
        for (const CPropertyInfo* property : type->GetProperties())
        {
            const std::string name = property->GetName().GetString();
            names.push_back(name);
            SCOPED_TRACE(name);
            EXPECT_STREQ(property->GetSetter()->GetName().GetString(), ("Set" + name).c_str());
            EXPECT_STREQ(property->GetGetter()->GetName().GetString(), ("Get" + name).c_str());
            ASSERT_EQ(property->GetSetter()->GetParameters().size(), 1u);
            EXPECT_STREQ(property->GetSetter()->GetParameters()[0].m_Name.GetString(), "value");
            // Every getter is const but the vertex weights', which hands out a writable interface.
            EXPECT_EQ(property->GetGetter()->IsConst(), name != "VertexWeights");
            EXPECT_FALSE(property->GetSetter()->IsConst());
            EXPECT_NE(property->GetCustomAttribute<CPlacePropGridEditable>(), nullptr);
            const CPlacePropGridScale* scale = property->GetCustomAttribute<CPlacePropGridScale>();
            // A property outside the case's scaled list must carry no scale attribute at all.
            if (std::find(c.m_Scaled.begin(), c.m_Scaled.end(), name) != c.m_Scaled.end())
            {
                ASSERT_NE(scale, nullptr);
                EXPECT_EQ(scale->GetScale(), c.m_fScale);
            }
            else
            {
                EXPECT_EQ(scale, nullptr);
            }
        }
        // Comparing whole lists checks both the order and that no extra property is registered.
        EXPECT_EQ(names, c.m_Properties);
    }
}

// Both bases are registered with no constructors and no properties. Creating an instance of either
// throws the int 1, the same failure value the framework tests get for a registered class that is
// no modifier.
TEST(ModifierReflection, BasesAreAbstractAndBare)
{
    SMeshDocument document;
    CValueList arguments;
    arguments.push_back(CValue(document.Mesh()));
    for (const char* name : {"PlaceSDK::CPlaceBaseModifier", "PlaceSDK::CPlaceBaseMeshModifier"})
    {
        SCOPED_TRACE(name);
        const CTypeInfo* type = GetTypeRegistry().FindTypeByName(name);
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(type->GetConstructors().empty());
        EXPECT_TRUE(type->GetProperties().empty());
        int thrown = 0;
        try
        {
            type->CreateInstance(arguments);
        }
        catch (int code)
        {
            thrown = code;
        }
        EXPECT_EQ(thrown, 1);
    }
    // CPlaceBaseModifier is the root of the chain and has no base of its own.
    EXPECT_TRUE(GetTypeRegistry().FindTypeByName("PlaceSDK::CPlaceBaseModifier")->GetBases().empty());
}

// Through the registry's table from void * to the pointer of each concrete modifier; the two
// abstract bases have no entry.
TEST(ModifierReflection, VoidPointersConvertToEachConcreteModifier)
{
    SMeshDocument document;
    CValueList arguments;
    arguments.push_back(CValue(document.Mesh()));
    // The table maps a source pointer type to its conversions, keyed by target type. void * must
    // have exactly one entry.
    const auto& table = GetTypeRegistry().GetVoidPointerConversions();
    ASSERT_EQ(table.count(TypeOf<void*>()), 1u);
    const auto& targets = table.at(TypeOf<void*>());
    struct SCase
    {
        const char* m_Name;
        CTypeInfo* m_pPointer;
    };
    const SCase cases[] = {
        {"PlaceSDK::CPlaceMeshMorphModifier", TypeOf<CPlaceMeshMorphModifier*>()},
        {"PlaceSDK::CPlaceMeshSplineHighlightModifier", TypeOf<CPlaceMeshSplineHighlightModifier*>()},
        {"PlaceSDK::CPlaceMeshSplineNoiseModifier", TypeOf<CPlaceMeshSplineNoiseModifier*>()},
        {"PlaceSDK::CPlaceMeshHotelFlagModifier", TypeOf<CPlaceMeshHotelFlagModifier*>()},
        {"PlaceSDK::CPlaceEditableMeshModifier", TypeOf<CPlaceEditableMeshModifier*>()},
        {"PlaceSDK::CPlaceMeshSplineRayModifier", TypeOf<CPlaceMeshSplineRayModifier*>()},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        CTypeInfo* type = GetTypeRegistry().FindTypeByName(c.m_Name);
        ASSERT_NE(type, nullptr);
        ASSERT_EQ(type->GetPointerType(), c.m_pPointer);
        ASSERT_EQ(targets.count(c.m_pPointer), 1u);
        // CreateObject hands back a new object that the unique_ptr deletes at the end of each
        // round.
        std::unique_ptr<CPlaceBaseMeshModifier> modifier(type->CreateObject<CPlaceBaseMeshModifier>(arguments));
        // The address of the object itself, as a void * handed over from outside would carry it.
        void* address = dynamic_cast<void*>(modifier.get());
        CValue converted;
        // Converting the raw address must give a value typed as the concrete pointer, with the
        // class as its pointee type. Converting that value on to the base pointer is compared with
        // modifier.get() rather than with address, so the upcast must adjust the pointer as a
        // static conversion would.
        targets.at(c.m_pPointer)->Convert(converted, CValue(address));
        EXPECT_EQ(converted.GetType(), c.m_pPointer);
        EXPECT_EQ(converted.GetPointeeType(), type);
        EXPECT_EQ(converted.GetBox()->GetPointer(), address);
        EXPECT_EQ(converted.ConvertTo(TypeOf<CPlaceBaseMeshModifier*>()).GetValue<CPlaceBaseMeshModifier*>(), modifier.get());
    }
    EXPECT_EQ(targets.count(TypeOf<CPlaceBaseModifier*>()), 0u);
    EXPECT_EQ(targets.count(TypeOf<CPlaceBaseMeshModifier*>()), 0u);
}

TEST(ModifierReflection, ValuesReachTheConcreteClass)
{
    SMeshDocument document;
    CValueList arguments;
    arguments.push_back(CValue(document.Mesh()));
    const CTypeInfo* type = GetTypeRegistry().FindTypeByName("PlaceSDK::CPlaceMeshHotelFlagModifier");
    // Two creations from the same arguments give two distinct objects, each bound to the mesh
    // object passed in.
    std::unique_ptr<CPlaceBaseMeshModifier> first(type->CreateObject<CPlaceBaseMeshModifier>(arguments));
    std::unique_ptr<CPlaceBaseMeshModifier> second(type->CreateObject<CPlaceBaseMeshModifier>(arguments));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    auto* flag = dynamic_cast<CPlaceMeshHotelFlagModifier*>(first.get());
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->GetMeshObject(), document.Mesh());

    // Through a value holding a base pointer.
    const CValue object(static_cast<CPlaceBaseModifier*>(flag));
    // The value reports the dynamic class, not the static base it was built from. That is what
    // lets the flag's own properties act on it.
    EXPECT_EQ(object.GetPointeeType(), type);
    type->FindProperty("Speed")->SetValue(object, CValue(2.5f));
    EXPECT_EQ(flag->GetSpeed(), 2.5f);
    type->FindProperty("Segments")->SetValue(object, CValue(Engine::Geometry::CPoint(3, 4)));
    EXPECT_EQ(flag->GetSegments(), Engine::Geometry::CPoint(3, 4));
    // A fresh flag reads back a wave amplitude of 0.03 through the getter.
    EXPECT_EQ(type->FindProperty("WaveAmp")->GetValue(object).GetValue<float>(), 0.03f);

    // Sprites: null passes; a sprite's value points at the sprite's own type.
    SprSDK::CSprSprite* sprite = document.AddSprite("spr/a.spr", "a", 1);
    CPropertyInfo* property = type->FindProperty("Sprite");
    property->SetValue(object, CValue(sprite));
    EXPECT_EQ(flag->GetSprite(), sprite);
    const CValue held = property->GetValue(object);
    EXPECT_EQ(held.GetValue<SprSDK::CSprSprite*>(), sprite);
    // The pointee type is the sprite's own class, and reading again gives the same type.
    EXPECT_EQ(held.GetPointeeType(), TypeOf<SprSDK::CSprSprite>());
    EXPECT_EQ(held.GetPointeeType(), property->GetValue(object).GetPointeeType());
    // A null sprite is accepted and clears the reference.
    property->SetValue(object, CValue(static_cast<SprSDK::CSprSprite*>(nullptr)));
    EXPECT_EQ(flag->GetSprite(), nullptr);
}

// Values set through the ray's properties land in the concrete object. An untouched Segments reads
// back 10 on a fresh ray.
TEST(ModifierReflection, SplineModifiersThroughTheirProperties)
{
    SMeshDocument document;
    CValueList arguments;
    arguments.push_back(CValue(document.Mesh()));
    const CTypeInfo* rayType = GetTypeRegistry().FindTypeByName("PlaceSDK::CPlaceMeshSplineRayModifier");
    std::unique_ptr<CPlaceBaseMeshModifier> ray(rayType->CreateObject<CPlaceBaseMeshModifier>(arguments));
    const CValue rayObject(static_cast<CPlaceBaseModifier*>(ray.get()));
    rayType->FindProperty("ParticleOffset")->SetValue(rayObject, CValue(0.75f));
    rayType->FindProperty("ShowParticle")->SetValue(rayObject, CValue(true));
    EXPECT_EQ(static_cast<CPlaceMeshSplineRayModifier*>(ray.get())->GetParticleOffset(), 0.75f);
    EXPECT_TRUE(static_cast<CPlaceMeshSplineRayModifier*>(ray.get())->GetShowParticle());
    EXPECT_EQ(rayType->FindProperty("Segments")->GetValue(rayObject).GetValue<int>(), 10);

    // The vertex weights: the embedded interface from a writable object; setting invalidates.
    const CTypeInfo* noiseType = GetTypeRegistry().FindTypeByName("PlaceSDK::CPlaceMeshSplineNoiseModifier");
    std::unique_ptr<CPlaceBaseMeshModifier> made(noiseType->CreateObject<CPlaceBaseMeshModifier>(arguments));
    auto* noise = static_cast<CPlaceMeshSplineNoiseModifier*>(made.get());
    // The value is built from the non-const concrete pointer because the VertexWeights getter is
    // the one getter that is not const.
    const CValue noiseObject(noise);
    CPropertyInfo* weights = noiseType->FindProperty("VertexWeights");
    // The property hands out the same interface that the modifier's own GetVertexWeights returns.
    EXPECT_EQ(weights->GetValue(noiseObject).GetValue<IPlaceMeshVertexWeights*>(), noise->GetVertexWeights());
    noiseType->FindProperty("3DNoise")->SetValue(noiseObject, CValue(true));
    EXPECT_TRUE(noise->Get3DNoise());
    // Setting the weights, here to null, resets them, so the interface then reports 0 vertices.
    weights->SetValue(noiseObject, CValue(static_cast<IPlaceMeshVertexWeights*>(nullptr)));
    EXPECT_EQ(noise->GetVertexWeights()->GetVertexCount(), 0);
}

} // namespace
