// The reflected colour, counted-object root and geometry value types.

#include "tests/engine/reflection/TestHierarchy.h"
#include "tests/engine/reflection/TestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace Engine;
using namespace Engine::Reflection;
using namespace Engine::Geometry;
using namespace ReflectionTest;

namespace
{

// A quiet NaN shows whether equality compares components with float ==, under which NaN never
// equals itself.
const float NaN = std::numeric_limits<float>::quiet_NaN();

// Writes the value through its own type's formatter and returns the text.
std::string Format(const CValue& value)
{
    CString text;
    value.GetType()->GetFormatter()->Format(text, value);
    return text.GetString();
}

// Starts from an empty value that the type's parser fills. Bad text makes the parser throw
// CTypeFormatException, as the tests expect.
CValue Parse(CTypeInfo* type, const char* text)
{
    CValue value;
    type->GetParser()->Parse(value, CString(text));
    return value;
}

// Both helpers use the left operand's type to pick the calculator, and the result lands in a fresh
// value.
CValue Add(const CValue& a, const CValue& b)
{
    CValue result;
    a.GetType()->GetCalculator()->Add(result, a, b);
    return result;
}

CValue Subtract(const CValue& a, const CValue& b)
{
    CValue result;
    a.GetType()->GetCalculator()->Subtract(result, a, b);
    return result;
}

} // namespace

// -------------------------------------------------------------------------------------------------
// Colour and counted objects

TEST(ColorReflection, RegisteredWithValueSemanticsAndAnEmptyTextForm)
{
    // A lookup by full name returns the same type object as TypeOf, so the two compare equal as
    // pointers.
    CTypeInfo* type = GetTypeRegistry().FindTypeByName("Engine::CColor");
    ASSERT_EQ(type, TypeOf<CColor>());
    EXPECT_STREQ(type->GetNamespace().GetString(), "Engine");
    EXPECT_FALSE(type->IsAbstract());
    // Default construction gives a colour with all four components at zero.
    EXPECT_EQ(type->CreateInstance({}).GetValue<CColor>(), CColor(0, 0, 0, 0));

    // The colour formats to empty text, and the parser rejects every text, including the empty
    // one.
    EXPECT_EQ(Format(CValue(CColor(1, 0.5f, 0, 1))), "");
    for (const char* text : {"", "1, 0, 0, 1", "red"})
        EXPECT_THROW(Parse(type, text), CTypeFormatException) << text;

    CComparator* comparator = type->GetComparator();
    EXPECT_TRUE(comparator->Equal(CValue(CColor(1, 0, 0, 1)), CValue(CColor(1, 0, 0, 1))));
    // NaN components make two colours unequal, while +0 and -0 compare equal, so equality is
    // component-wise float ==.
    EXPECT_FALSE(comparator->Equal(CValue(CColor(NaN, 0, 0, 1)), CValue(CColor(NaN, 0, 0, 1))));
    EXPECT_TRUE(comparator->Equal(CValue(CColor(0.0f, 0, 0, 1)), CValue(CColor(-0.0f, 0, 0, 1))));
    // Colours have equality only, so asking for an order throws.
    EXPECT_THROW(comparator->LessOrEqual(CValue(CColor()), CValue(CColor())), CComparisonOperatorNotSupportedException);

    // Subtraction is component-wise left minus right with no clamping: 0.25 - 0.5 = -0.25, and
    // alpha 1 - 0.5 = 0.5.
    EXPECT_EQ(Subtract(CValue(CColor(0.25f, 0.5f, 0.75f, 1)), CValue(CColor(0.5f, 0.5f, 0.5f, 0.5f))).GetValue<CColor>(),
              CColor(-0.25f, 0, 0.25f, 0.5f));
    // Addition is not clamped either: 0.75 + 0.5 = 1.25 for red, and alpha 1 + 1 = 2.
    EXPECT_EQ(Add(CValue(CColor(0.75f, 0, 0, 1)), CValue(CColor(0.5f, 0, 0, 1))).GetValue<CColor>(),
              CColor(1.25f, 0, 0, 2));
    CValue result;
    // Multiplication and division are refused outright, rather than done component-wise.
    EXPECT_THROW(type->GetCalculator()->Multiply(result, CValue(CColor()), CValue(CColor())),
                 CCalculationNotPermittedException);
    EXPECT_THROW(type->GetCalculator()->Divide(result, CValue(CColor()), CValue(CColor())),
                 CCalculationNotPermittedException);
    // No conversion leads to the colour.
    EXPECT_EQ(ThrownInteger([] { CValue(1).GetValue<CColor>(); }), 1);
}

TEST(ColorReflection, PointerBoxesReportTheStaticColourType)
{
    CColor colour;
    // The pointee type is the static CColor for both const and non-const pointers, and nullptr for
    // a null pointer.
    EXPECT_EQ(CValue(&colour).GetPointeeType(), TypeOf<CColor>());
    EXPECT_EQ(CValue(static_cast<const CColor*>(&colour)).GetPointeeType(), TypeOf<CColor>());
    EXPECT_EQ(CValue(static_cast<CColor*>(nullptr)).GetPointeeType(), nullptr);
    EXPECT_EQ(CValue(static_cast<const CColor*>(&colour)).GetValue<const CColor* const&>(), &colour);
    // No conversion edge exists for the colour, not even the one adding const.
    EXPECT_EQ(ThrownInteger([&] { CValue(&colour).GetValue<const CColor*>(); }), 1);
    // Even without a conversion, the pointer-to-const colour type still has its address
    // comparator.
    EXPECT_NE(TypeOf<const CColor*>()->GetComparator(), nullptr);
}

TEST(ColorReflection, CountedRootIsAbstractAndPairedWithItsCountedPointer)
{
    CTypeInfo* type = GetTypeRegistry().FindTypeByName("Engine::CReferenced");
    ASSERT_EQ(type, TypeOf<CReferenced>());
    // The counted root is abstract and has no constructors, so creating it throws the integer 1,
    // while its pointer type creates a null pointer.
    EXPECT_TRUE(type->IsAbstract());
    EXPECT_TRUE(type->GetConstructors().empty());
    EXPECT_EQ(type->GetComparator(), nullptr);
    EXPECT_FALSE(type->HasFormatter());
    EXPECT_TRUE(type->HasRefPtrForm());
    CTypeInfo* refPtr = type->GetRefPtrPartner();
    EXPECT_EQ(refPtr, TypeOf<ref_ptr<CReferenced>>());
    EXPECT_TRUE(refPtr->IsRefPtrType());
    // The paired ref_ptr type has an empty full name, unlike the registered classes.
    EXPECT_TRUE(refPtr->GetFullName().IsEmpty());
    EXPECT_EQ(ThrownInteger([&] { type->CreateInstance({}); }), 1);
    EXPECT_EQ(TypeOf<CReferenced*>()->CreateInstance({}).GetValue<CReferenced*>(), nullptr);
    EXPECT_NE(TypeOf<const CReferenced*>()->GetComparator(), nullptr);
}

// -------------------------------------------------------------------------------------------------
// Geometry

TEST(GeometryReflection, FiveTypesWithTheirDefaultsAndOperations)
{
    struct SCase
    {
        const char* name;
        CTypeInfo* type;
        // parser records whether the type is expected to read text back.
        bool parser;
        // The expected default, compared through the type's comparator by operator==.
        CValue defaultValue;
    } cases[] = {
        {"Engine::Geometry::CAXYZ", TypeOf<CAXYZ>(), true, CValue(CAXYZ(0, 1, 0, 0))},
        {"Engine::Geometry::CVector2", TypeOf<CVector2>(), true, CValue(CVector2(0, 0))},
        {"Engine::Geometry::CVector3", TypeOf<CVector3>(), false, CValue(CVector3(0, 0, 0))},
        {"Engine::Geometry::CVector4", TypeOf<CVector4>(), false, CValue(CVector4(0, 0, 0, 0))},
        {"Engine::Geometry::CPoint", TypeOf<CPoint>(), true, CValue(CPoint(0, 0))},
    };
    for (const SCase& c : cases)
    {
        // Labels each failure with the type name, since one loop checks all five types.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetTypeRegistry().FindTypeByName(c.name), c.type);
        EXPECT_TRUE(c.type->HasFormatter());
        EXPECT_EQ(c.type->HasParser(), c.parser);
        // An ASSERT inside the loop returns from the whole test, so a failure here skips the
        // remaining types.
        ASSERT_EQ(c.type->GetConstructors().size(), 1u);
        // Default construction must equal the listed value, for example CAXYZ(0, 1, 0, 0) rather
        // than all zeros.
        EXPECT_TRUE(c.type->CreateInstance({}) == c.defaultValue);
        EXPECT_THROW(c.type->GetComparator()->LessOrEqual(c.defaultValue, c.defaultValue),
                     CComparisonOperatorNotSupportedException);
        CValue result;
        EXPECT_THROW(c.type->GetCalculator()->Multiply(result, c.defaultValue, c.defaultValue),
                     CCalculationNotPermittedException);
        EXPECT_THROW(c.type->GetCalculator()->Divide(result, c.defaultValue, c.defaultValue),
                     CCalculationNotPermittedException);
        // The pointer-to-const of every geometry type is comparable by address.
        EXPECT_NE(c.type->GetConstPointerType()->GetComparator(), nullptr);
    }
    // Asking for a parser that does not exist throws, and the message carries the full type name.
    EXPECT_EQ(ThrownMessage([] { TypeOf<CVector3>()->GetParser(); }),
              "Can't find parser for type 'Engine::Geometry::CVector3'");
    // No conversion connects the geometry types.
    EXPECT_EQ(ThrownInteger([] { CValue(CVector2(1, 2)).GetValue<CPoint>(); }), 1);
}

TEST(GeometryReflection, TextFormsAsWritten)
{
    struct SCase
    {
        CValue value;
        const char* text;
    } cases[] = {
        {CValue(CVector2(1.5f, -2.0f)), "1.500000, -2.000000"},
        {CValue(CVector3(1, 2, 3)), "1.000000, 2.000000, 3.000000"},
        {CValue(CVector4(0.5f, 0, -1, 2)), "0.500000, 0.000000, -1.000000, 2.000000"},
        {CValue(CAXYZ()), "0.000000, 1.000000, 0.000000, 0.000000"},
        {CValue(CPoint(3, -4)), "3, -4"},
    };
    // Float components format with six decimals, while the point's integer coordinates format
    // without any.
    for (const SCase& c : cases)
        EXPECT_EQ(Format(c.value), c.text);
    // Only the 2-D vector reads its text back.
    EXPECT_TRUE(Parse(TypeOf<CVector2>(), "1.500000, -2.000000") == CValue(CVector2(1.5f, -2.0f)));
    EXPECT_THROW(Parse(TypeOf<CPoint>(), "3, -4"), CTypeFormatException);
    EXPECT_THROW(Parse(TypeOf<CAXYZ>(), "0.000000, 1.000000, 0.000000, 0.000000"), CTypeFormatException);
    EXPECT_THROW(Parse(TypeOf<CAXYZ>(), ""), CTypeFormatException);
}

TEST(GeometryReflection, Vector2Parser)
{
    struct SCase
    {
        // valid picks whether parsing must succeed. x and y are checked only when it does.
        const char* text;
        bool valid;
        float x, y;
    } cases[] = {
        {"1.5, -2", true, 1.5f, -2.0f},
        {" \t1.5 \r\n,\n -2 \t", true, 1.5f, -2.0f},
        {"3,4", true, 3.0f, 4.0f},
        {", 5", true, 0.0f, 5.0f},
        {".5,-.5", true, 0.5f, -0.5f},
        {"1.5", false, 0, 0},
        {"1.5,", false, 0, 0},
        {"1.5, ", false, 0, 0},
        {"1, 2, 3", false, 0, 0},
        {"+1, 2", false, 0, 0},
        {"1e3, 2", false, 0, 0},
        {"", false, 0, 0},
        {"1 2", false, 0, 0},
        {"., 1", false, 0, 0},
    };
    for (const SCase& c : cases)
    {
        // Quotes make leading and trailing whitespace visible in the trace.
        SCOPED_TRACE(std::string("'") + c.text + "'");
        if (!c.valid)
        {
            EXPECT_THROW(Parse(TypeOf<CVector2>(), c.text), CTypeFormatException);
            continue;
        }
        CVector2 v = Parse(TypeOf<CVector2>(), c.text).GetValue<CVector2>();
        // Exact float equality is sound here because every expected value (1.5, -2, 3, 4, 0, 5,
        // 0.5, -0.5) is exactly representable.
        EXPECT_EQ(v.x, c.x);
        EXPECT_EQ(v.y, c.y);
    }
}

TEST(GeometryReflection, EqualityAndArithmeticFieldByField)
{
    // The point subtracts component-wise left minus right: 2 - 5 = -3 and 3 - 1 = 2.
    EXPECT_TRUE(Subtract(CValue(CPoint(2, 3)), CValue(CPoint(5, 1))) == CValue(CPoint(-3, 2)));
    EXPECT_TRUE(Add(CValue(CVector3(1, 2, 3)), CValue(CVector3(0.5f, 0.5f, 0.5f))) == CValue(CVector3(1.5f, 2.5f, 3.5f)));
    EXPECT_TRUE(Add(CValue(CVector2(1, 2)), CValue(CVector2(3, 4))) == CValue(CVector2(4, 6)));
    // 1 - 1 = 0, 1 - 2 = -1, 1 - 3 = -2 and 1 - 4 = -3, component by component.
    EXPECT_TRUE(Subtract(CValue(CVector4(1, 1, 1, 1)), CValue(CVector4(1, 2, 3, 4))) == CValue(CVector4(0, -1, -2, -3)));
    EXPECT_TRUE(Add(CValue(CAXYZ(1, 0, 0, 1)), CValue(CAXYZ(2, 0, 1, 0))) == CValue(CAXYZ(0, 1, 0, 0)));
    EXPECT_TRUE(Subtract(CValue(CAXYZ(1, 0, 0, 1)), CValue(CAXYZ(2, 0, 1, 0))) == CValue(CAXYZ(0, 1, 0, 0)));
    // Integer coordinates wrap around rather than overflow.
    EXPECT_TRUE(Add(CValue(CPoint(INT32_MAX, 0)), CValue(CPoint(1, 0))) == CValue(CPoint(INT32_MIN, 0)));

    EXPECT_FALSE(CValue(CVector4(1, 2, 3, 4)) == CValue(CVector4(1, 2, 3, 5)));
    // As with the colour, NaN makes vectors unequal while +0 and -0 compare equal.
    EXPECT_FALSE(CValue(CVector2(NaN, 0)) == CValue(CVector2(NaN, 0)));
    EXPECT_TRUE(CValue(CVector2(0.0f, 1)) == CValue(CVector2(-0.0f, 1)));
    EXPECT_FALSE(CValue(CAXYZ(0, 1, 0, 0)) == CValue(CAXYZ(0, 0, 1, 0)));

    // operator- on values: the right operand minus the left.
    EXPECT_TRUE((CValue(CVector2(1, 1)) - CValue(CVector2(3, 5))) == CValue(CVector2(2, 4)));
}

TEST(GeometryReflection, PointerBoxesReportTheTypeItself)
{
    CVector2 vector;
    EXPECT_EQ(CValue(&vector).GetPointeeType(), TypeOf<CVector2>());
    // A null vector pointer has no pointee type, and a value-type pointer has no counted form.
    EXPECT_EQ(CValue(static_cast<CVector2*>(nullptr)).GetPointeeType(), nullptr);
    EXPECT_EQ(CValue(&vector).GetBox()->CreateRefPtrBox(), nullptr);
    CValue nullVector = TypeOf<CVector2*>()->CreateInstance({});
    EXPECT_TRUE(nullVector.GetBox()->IsNull());
    // The non-const vector pointer type has no comparator, unlike its pointer-to-const partner.
    EXPECT_EQ(TypeOf<CVector2*>()->GetComparator(), nullptr);
}
