// The seventeen built-in types: names, defaults, text forms, comparison and arithmetic, and the
// value operators.

#include "tests/engine/reflection/TestHierarchy.h"
#include "tests/engine/reflection/TestUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace Engine;
using namespace Engine::Reflection;
using namespace ReflectionTest;

namespace
{

// Tests the seventeen built-in types through the type registry and through CValue's own operators.
// Format and Parse look a type up by its registered name and run that type's formatter or parser,
// so any exception the parser throws reaches the test. Calculate wraps two operands of type T in
// CValues, sends them to the calculator that TypeOf<T> supplies, and checks that the result keeps
// type T before extracting it. The tests cover names, defaults, text forms, integer wrap-around,
// refused divisions, floating point, bool and string arithmetic, comparators, and CValue equality
// and subtraction.
std::string Format(const char* typeName, const CValue& value)
{
    CString text;
    GetTypeRegistry().FindTypeByName(typeName)->GetFormatter()->Format(text, value);
    return text.GetString();
}

CValue Parse(const char* typeName, const char* text)
{
    CValue value;
    // The value starts empty and the parser fills it. A refused text throws CTypeFormatException
    // out of this helper instead of returning an empty value.
    GetTypeRegistry().FindTypeByName(typeName)->GetParser()->Parse(value, CString(text));
    return value;
}

template <class T>
T Calculate(const char* operation, T a, T b)
{
    CCalculator* calculator = TypeOf<T>()->GetCalculator();
    CValue result;
    CValue first(a), second(b);
    // Only the first character is read, and any character other than '+', '-' or '*' selects
    // Divide. Passing "/" therefore divides, and so would any other text.
    switch (operation[0])
    {
    case '+':
        calculator->Add(result, first, second);
        break;
    case '-':
        calculator->Subtract(result, first, second);
        break;
    case '*':
        calculator->Multiply(result, first, second);
        break;
    default:
        calculator->Divide(result, first, second);
        break;
    }
    // Checking the type first shows that a narrow type such as unsigned char is not widened to
    // int. Otherwise GetValue<T> would hide a widened result.
    EXPECT_EQ(result.GetType(), TypeOf<T>());
    return result.GetValue<T>();
}

} // namespace

TEST(BuiltinTypes, SeventeenTypesWithTheirNamesDefaultsAndOperations)
{
    struct SCase
    {
        const char* name;
        const std::type_info& type;
        bool formatter;
        bool parser;
        // Some defaults are read by value and some through a const reference, so both extraction
        // forms are tried on freshly created values.
        std::function<bool(const CValue&)> isDefault;
    } cases[] = {
        {"char", typeid(char), false, false, [](const CValue& v) { return v.GetValue<const char&>() == 0; }},
        {"signed char", typeid(signed char), false, false, [](const CValue& v) { return v.GetValue<const signed char&>() == 0; }},
        {"unsigned char", typeid(unsigned char), false, false, [](const CValue& v) { return v.GetValue<const unsigned char&>() == 0; }},
        {"int", typeid(int), true, true, [](const CValue& v) { return v.GetValue<int>() == 0; }},
        {"unsigned int", typeid(unsigned int), false, false, [](const CValue& v) { return v.GetValue<const unsigned&>() == 0; }},
        {"long int", typeid(long), false, false, [](const CValue& v) { return v.GetValue<const long&>() == 0; }},
        {"long long int", typeid(long long), false, false, [](const CValue& v) { return v.GetValue<const long long&>() == 0; }},
        {"unsigned long int", typeid(unsigned long), false, false, [](const CValue& v) { return v.GetValue<const unsigned long&>() == 0; }},
        {"unsigned long long int", typeid(unsigned long long), false, false,
         [](const CValue& v) { return v.GetValue<const unsigned long long&>() == 0; }},
        {"short int", typeid(short), false, false, [](const CValue& v) { return v.GetValue<const short&>() == 0; }},
        {"unsigned short int", typeid(unsigned short), false, false,
         [](const CValue& v) { return v.GetValue<const unsigned short&>() == 0; }},
        {"bool", typeid(bool), true, true, [](const CValue& v) { return v.GetValue<bool>() == false; }},
        {"float", typeid(float), true, true, [](const CValue& v) { return v.GetValue<float>() == 0.0f; }},
        {"double", typeid(double), true, false, [](const CValue& v) { return v.GetValue<double>() == 0.0; }},
        {"long double", typeid(long double), false, false, [](const CValue& v) { return v.GetValue<const long double&>() == 0.0L; }},
        {"std::string", typeid(std::string), false, false, [](const CValue& v) { return v.GetValue<const std::string&>().empty(); }},
        {"Engine::CString", typeid(CString), true, true, [](const CValue& v) { return v.GetValue<CString>().IsEmpty(); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTypeInfo* type = GetTypeRegistry().FindTypeByName(c.name);
        ASSERT_NE(type, nullptr);
        // The name lookup and the typeid lookup must give the same registry entry, not two
        // separate ones.
        EXPECT_EQ(type, TypeOf(c.type));
        EXPECT_STREQ(type->GetFullName().GetString(), c.name);
        EXPECT_TRUE(type->IsDeclared());
        EXPECT_FALSE(type->IsAbstract());
        EXPECT_TRUE(type->GetBases().empty());
        EXPECT_TRUE(type->GetProperties().empty());
        EXPECT_NE(type->GetComparator(), nullptr);
        EXPECT_NE(type->GetCalculator(), nullptr);
        EXPECT_EQ(type->HasFormatter(), c.formatter);
        EXPECT_EQ(type->HasParser(), c.parser);
        // Each built-in type has exactly one constructor, the parameterless one.
        // CreateInstance({}) gives a value of the type itself, not a pointer to it, so the default
        // can be read directly.
        ASSERT_EQ(type->GetConstructors().size(), 1u);
        CValue created = type->CreateInstance({});
        EXPECT_EQ(created.GetType(), type);
        EXPECT_TRUE(c.isDefault(created));
        EXPECT_EQ(type->GetPointerType()->GetPointee(), type);
        // The const pointer name is built as "const " + name + " *". For example, "int" gives
        // "const int *" and "Engine::CString" gives "const Engine::CString *".
        EXPECT_STREQ(type->GetConstPointerType()->GetFullName().GetString(), (std::string("const ") + c.name + " *").c_str());
    }
    // Types of their own beside int and double, whatever their widths on this platform.
    EXPECT_NE(TypeOf<long>(), TypeOf<long long>());
    // long double must be a type of its own even where it has the same width as double.
    EXPECT_NE(TypeOf<long double>(), TypeOf<double>());
    // Only the qualified name "std::string" is registered, with no short alias.
    EXPECT_EQ(GetTypeRegistry().FindTypeByName("string"), nullptr);
}

TEST(BuiltinTypes, MissingTextFormsNameTheType)
{
    // GetFormatter and GetParser throw when the text form is missing, and the message quotes the
    // type's full name. HasFormatter and HasParser are the queries that do not throw.
    EXPECT_EQ(ThrownMessage([] { TypeOf<unsigned int>()->GetFormatter(); }), "Can't find formatter for type 'unsigned int'");
    EXPECT_EQ(ThrownMessage([] { TypeOf<double>()->GetParser(); }), "Can't find parser for type 'double'");
    EXPECT_EQ(ThrownMessage([] { TypeOf<std::string>()->GetParser(); }), "Can't find parser for type 'std::string'");
}

TEST(BuiltinTypes, FormattersPrintWithPrintfRules)
{
    struct SCase
    {
        const char* type;
        CValue value;
        const char* text;
    } cases[] = {
        {"int", CValue(42), "42"},
        {"int", CValue(-7), "-7"},
        {"int", CValue(INT_MIN), "-2147483648"},
        {"bool", CValue(true), "true"},
        {"bool", CValue(false), "false"},
        {"float", CValue(0.1f), "0.100000"},
        {"float", CValue(-2.0f), "-2.000000"},
        {"float", CValue(1.5f), "1.500000"},
        {"double", CValue(0.25), "0.250000"},
        {"Engine::CString", CValue(CString("  kept as is ")), "  kept as is "},
    };
    // Ints print in decimal, bools as the words, and float and double with six decimals as
    // printf's %f does (0.1f gives "0.100000"). A CString is copied byte for byte, spaces
    // included.
    for (const SCase& c : cases)
        EXPECT_EQ(Format(c.type, c.value), c.text) << c.type << " " << c.text;
    // A value of another type is refused by the extraction.
    EXPECT_EQ(ThrownInteger([] { Format("int", CValue(1.0f)); }), 1);
}

// Whitespace is trimmed at both ends, and only a leading '-' is accepted as a sign. Values past
// the int range wrap modulo 2^32 instead of being refused: 4294967296 gives 0, 2147483648 gives
// INT_MIN, and 10^20 - 1 gives 1661992959.
TEST(BuiltinTypes, IntParser)
{
    struct SCase
    {
        const char* text;
        bool valid;
        int value;
    } cases[] = {
        {"42", true, 42},
        {"  42 \t\r\n", true, 42},
        {"-7", true, -7},
        {"0", true, 0},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"4294967296", true, 0},
        {"4294967297", true, 1},
        {"2147483648", true, INT_MIN},
        {"99999999999999999999", true, static_cast<int>(1661992959u)},
        {"+7", false, 0},
        {"4 2", false, 0},
        {"42a", false, 0},
        {"", false, 0},
        {"   ", false, 0},
        {"-", false, 0},
        {"- 1", false, 0},
        {"0x10", false, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        // Valid rows compare the parsed int, and invalid rows must throw CTypeFormatException
        // rather than return a value.
        if (c.valid)
            EXPECT_EQ(Parse("int", c.text).GetValue<int>(), c.value);
        else
            EXPECT_THROW(Parse("int", c.text), CTypeFormatException);
    }
}

// Only the exact lowercase words "true" and "false" are accepted after the surrounding whitespace
// is trimmed. Case variants, digits and trailing letters are refused.
TEST(BuiltinTypes, BoolParser)
{
    struct SCase
    {
        const char* text;
        bool valid;
        bool value;
    } cases[] = {
        {"true", true, true},
        {"false", true, false},
        {" \ttrue\r\n", true, true},
        {"\nfalse  ", true, false},
        {"True", false, false},
        {"FALSE", false, false},
        {"1", false, false},
        {"yes", false, false},
        {"false true", false, false},
        {"falsetrue", false, false},
        {"truex", false, false},
        {"", false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        if (c.valid)
            EXPECT_EQ(Parse("bool", c.text).GetValue<bool>(), c.value);
        else
            EXPECT_THROW(Parse("bool", c.text), CTypeFormatException);
    }
}

// A number is digits with at most one point, and a digit is needed on only one side of it, so ".5"
// and "12." pass but "." fails. Exponents, a leading '+' and a comma as the point are all refused.
TEST(BuiltinTypes, FloatParser)
{
    struct SCase
    {
        const char* text;
        bool valid;
        float value;
    } cases[] = {
        {"1.5", true, 1.5f},
        {"-0.25", true, -0.25f},
        {".5", true, 0.5f},
        {"3", true, 3.0f},
        {"12.", true, 12.0f},
        {" 7.75 ", true, 7.75f},
        {"1e3", false, 0},
        {"+1", false, 0},
        {"", false, 0},
        {"  ", false, 0},
        {".", false, 0},
        {"-.", false, 0},
        {"1.5.2", false, 0},
        {"1,5", false, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        if (c.valid)
            EXPECT_EQ(Parse("float", c.text).GetValue<float>(), c.value);
        else
            EXPECT_THROW(Parse("float", c.text), CTypeFormatException);
    }
    // A lone minus sign reads as negative zero.
    float minus = Parse("float", " - ").GetValue<float>();
    // Negative zero compares equal to 0.0f, so only std::signbit can show that the sign was kept.
    EXPECT_EQ(minus, 0.0f);
    EXPECT_TRUE(std::signbit(minus));
}

TEST(BuiltinTypes, StringParserKeepsTheWholeText)
{
    // The CString parser neither trims nor validates: the text comes back unchanged, and an empty
    // text gives an empty string.
    EXPECT_STREQ(Parse("Engine::CString", "  a b  ").GetValue<CString>().GetString(), "  a b  ");
    EXPECT_TRUE(Parse("Engine::CString", "").GetValue<CString>().IsEmpty());
}

// ParseFloat reads from the cursor, moves the cursor past what it consumed, and returns true even
// when no digit is found: "x" gives 0 with the cursor unmoved, and "-x" consumes only the minus.
// It returns false at the end of the text, or when a point has no digit beside it. In that case
// the value stays untouched and the cursor returns to its start, as "-." going back to 0 shows.
TEST(BuiltinTypes, ParseFloatScannerStopsAndRefusesAsTheSoundBanksNeed)
{
    struct SCase
    {
        const char* text;
        int start;
        bool result;
        float value;
        int cursor;
    } cases[] = {
        {"12.5,3", 0, true, 12.5f, 4},
        {"-3", 0, true, -3.0f, 2},
        {"x", 0, true, 0.0f, 0},
        {"-x", 0, true, -0.0f, 1},
        {"5.", 0, true, 5.0f, 2},
        {".", 0, false, 99.0f, 0},
        {"-.", 0, false, 99.0f, 0},
        {"-.x", 0, false, 99.0f, 0},
        {"abc", 3, false, 99.0f, 3},
        {"", 0, false, 99.0f, 0},
        {"1 2", 2, true, 2.0f, 3},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        int cursor = c.start;
        // The value is preset to 99 so that failing rows prove ParseFloat left it unwritten.
        float value = 99.0f;
        EXPECT_EQ(ParseFloat(CString(c.text), cursor, value), c.result);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(cursor, c.cursor);
    }
    int cursor = 0;
    // SkipWhitespace returns how many characters it skipped and moves the cursor by that count.
    // Here it skips four characters and stops at 'x'.
    EXPECT_EQ(SkipWhitespace(CString(" \t\r\nx "), cursor), 4);
    EXPECT_EQ(cursor, 4);
    cursor = 9;
    // A cursor already past the end of the two-character text is left at 9, and the count returned
    // is zero.
    EXPECT_EQ(SkipWhitespace(CString("  "), cursor), 0);
    EXPECT_EQ(cursor, 9);
}

TEST(BuiltinTypes, NarrowArithmeticWrapsAroundInItsOwnType)
{
    EXPECT_EQ(Calculate<char>("+", 100, 100), static_cast<char>(-56));
    EXPECT_EQ(Calculate<signed char>("+", 100, 100), -56);
    EXPECT_EQ(Calculate<unsigned char>("+", 100, 100), 200);
    // Each result wraps in its own width. For unsigned char, 200 + 100 = 300 becomes 44, and 0 - 1
    // becomes 255.
    EXPECT_EQ(Calculate<unsigned char>("+", 200, 100), 44);
    EXPECT_EQ(Calculate<unsigned char>("-", 0, 1), 255);
    // 300 * 300 = 90000 does not fit in 16 bits. Its low 16 bits give 90000 - 65536 = 24464, which
    // is the value the cast of 90000 - 131072 also yields.
    EXPECT_EQ(Calculate<short>("*", 300, 300), static_cast<short>(90000 - 131072));
    // 65535 squared is 2^32 - 2^17 + 1, which leaves 1 modulo 2^16.
    EXPECT_EQ(Calculate<unsigned short>("*", 65535, 65535), 1);
    // -128 / -1 is computed in int and truncated back.
    EXPECT_EQ(Calculate<signed char>("/", -128, -1), -128);
    EXPECT_EQ(Calculate<int>("-", 7, 5), 2);
    // Integer division truncates toward zero, so -7 / 2 gives -3, not -4.
    EXPECT_EQ(Calculate<int>("/", -7, 2), -3);
}

TEST(BuiltinTypes, WideIntegersWrapAndDivisionsWithoutResultAreRefused)
{
    EXPECT_EQ(Calculate<int>("+", INT_MAX, 1), INT_MIN);
    EXPECT_EQ(Calculate<int>("-", INT_MIN, 1), INT_MAX);
    // 65536 * 65536 is exactly 2^32, so in 32 bits it wraps to 0.
    EXPECT_EQ(Calculate<int>("*", 65536, 65536), 0);
    EXPECT_EQ(Calculate<unsigned int>("-", 0u, 1u), UINT_MAX);
    EXPECT_EQ(Calculate<long long>("+", LLONG_MAX, 1LL), LLONG_MIN);
    // In two's complement, LONG_MAX * 2 is 2^n - 2, which reads back as -2. The same arithmetic
    // gives ULLONG_MAX - 1 in the unsigned row below.
    EXPECT_EQ(Calculate<long>("*", LONG_MAX, 2L), -2L);
    EXPECT_EQ(Calculate<unsigned long long>("*", ULLONG_MAX, 2ULL), ULLONG_MAX - 1);

    // Division by zero, and MIN / -1 for int, long and long long, throw
    // CCalculationNotPermittedException, because neither has a representable quotient. LLONG_MIN /
    // 1 shows that only the -1 divisor is refused.
    EXPECT_THROW(Calculate<int>("/", 1, 0), CCalculationNotPermittedException);
    EXPECT_THROW(Calculate<int>("/", INT_MIN, -1), CCalculationNotPermittedException);
    EXPECT_THROW(Calculate<long long>("/", LLONG_MIN, -1LL), CCalculationNotPermittedException);
    EXPECT_THROW(Calculate<long>("/", LONG_MIN, -1L), CCalculationNotPermittedException);
    EXPECT_THROW(Calculate<unsigned int>("/", 5u, 0u), CCalculationNotPermittedException);
    EXPECT_THROW(Calculate<char>("/", 5, 0), CCalculationNotPermittedException);
    EXPECT_THROW(Calculate<unsigned short>("/", 5, 0), CCalculationNotPermittedException);
    EXPECT_EQ(Calculate<long long>("/", LLONG_MIN, 1LL), LLONG_MIN);
}

TEST(BuiltinTypes, FloatingPointFollowsTheHardware)
{
    EXPECT_EQ(Calculate<float>("+", 0.5f, 0.25f), 0.75f);
    EXPECT_EQ(Calculate<double>("*", 1.5, 4.0), 6.0);
    EXPECT_EQ(Calculate<long double>("-", 1.0L, 0.5L), 0.5L);
    // Floating point never throws: 1 / 0 gives infinity, and infinity minus infinity gives NaN.
    EXPECT_TRUE(std::isinf(Calculate<float>("/", 1.0f, 0.0f)));
    EXPECT_TRUE(std::isnan(Calculate<double>("-", std::numeric_limits<double>::infinity(),
                                             std::numeric_limits<double>::infinity())));
}

TEST(BuiltinTypes, BoolCalculatorUsesExclusiveOrAndAnd)
{
    // '+' and '-' both act as exclusive or, and '*' and '/' both act as and. For example, true +
    // true is false, while true / true is true.
    EXPECT_FALSE(Calculate<bool>("+", true, true));
    EXPECT_TRUE(Calculate<bool>("+", true, false));
    EXPECT_TRUE(Calculate<bool>("-", true, false));
    EXPECT_FALSE(Calculate<bool>("-", false, false));
    EXPECT_FALSE(Calculate<bool>("*", true, false));
    EXPECT_TRUE(Calculate<bool>("*", true, true));
    EXPECT_TRUE(Calculate<bool>("/", true, true));
    EXPECT_FALSE(Calculate<bool>("/", false, true));
}

TEST(BuiltinTypes, StringTypesRefuseEveryArithmeticOperation)
{
    // Every operation on std::string and CString is refused. Neither concatenation nor any other
    // string meaning is applied.
    for (const char* operation : {"+", "-", "*", "/"})
    {
        EXPECT_THROW(Calculate<std::string>(operation, "a", "b"), CCalculationNotPermittedException) << operation;
        EXPECT_THROW(Calculate<CString>(operation, CString("a"), CString("b")), CCalculationNotPermittedException)
            << operation;
    }
    // CValue's own minus operator reaches the same refusal for strings.
    EXPECT_THROW((void)(CValue(std::string("b")) - CValue(std::string("a"))), CCalculationNotPermittedException);
}

// NaN makes both Equal and LessOrEqual false, even against itself, while the two zero signs
// compare equal. Strings compare by unsigned byte, so the 0xE9 byte orders above 'A', and a proper
// prefix orders first.
TEST(BuiltinTypes, TotalOrderComparators)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct SCase
    {
        const char* what;
        CValue a;
        CValue b;
        bool equal;
        bool lessOrEqual;
    } cases[] = {
        {"3 3", CValue(3), CValue(3), true, true},
        {"2 3", CValue(2), CValue(3), false, true},
        {"char is signed", CValue(static_cast<char>(-1)), CValue(static_cast<char>(1)), false, true},
        {"unsigned char", CValue(static_cast<unsigned char>(255)), CValue(static_cast<unsigned char>(1)), false, false},
        {"NaN and 1", CValue(nan), CValue(1.0f), false, false},
        {"1 and NaN", CValue(1.0f), CValue(nan), false, false},
        {"NaN and NaN", CValue(nan), CValue(nan), false, false},
        {"infinities", CValue(-inf), CValue(inf), false, true},
        {"inf and inf", CValue(inf), CValue(inf), true, true},
        {"zero signs", CValue(0.0), CValue(-0.0), true, true},
        {"strings by byte", CValue(std::string("\xE9")), CValue(std::string("A")), false, false},
        {"string prefix", CValue(std::string("a")), CValue(std::string("ab")), false, true},
        {"engine strings", CValue(CString("a")), CValue(CString("b")), false, true},
        {"engine string bytes", CValue(CString("\xE9")), CValue(CString("A")), false, false},
        {"engine empty first", CValue(CString()), CValue(CString("a")), false, true},
        {"engine equal", CValue(CString("ab")), CValue(CString("ab")), true, true},
        {"bool", CValue(false), CValue(true), false, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The comparator comes from the left operand's type, and both operands in every row share
        // that type.
        CComparator* comparator = c.a.GetType()->GetComparator();
        EXPECT_EQ(comparator->Equal(c.a, c.b), c.equal);
        EXPECT_EQ(comparator->LessOrEqual(c.a, c.b), c.lessOrEqual);
    }
}

// IsGreater orders by bytes, and a longer string with the same prefix is greater. An empty string
// is never greater than the shared empty string.
TEST(BuiltinTypes, EngineStringGreaterThan)
{
    struct SCase
    {
        CString a;
        CString b;
        bool greater;
    } cases[] = {
        {CString("b"), CString("a"), true},
        {CString("a"), CString("b"), false},
        {CString("ab"), CString("a"), true},
        {CString("a"), CString("a"), false},
        {CString(), CString(), false},
        {CString(), CString("a"), false},
        {CString("a"), CString(), true},
        {CString("\xE9"), CString("A"), true},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(IsGreater(c.a, c.b), c.greater) << "'" << c.a.GetString() << "' over '" << c.b.GetString() << "'";
    // A private empty string is not the shared one: it orders after it.
    CString privateEmpty("x");
    // Deleting the only character leaves content that is empty but stored separately from a
    // default-constructed CString. IsGreater and Equal both tell the two apart.
    privateEmpty.Delete(0, 1);
    EXPECT_TRUE(IsGreater(privateEmpty, CString()));
    EXPECT_FALSE(TypeOf<CString>()->GetComparator()->Equal(CValue(privateEmpty), CValue(CString())));
}

TEST(BuiltinTypes, ValueEqualityPicksAComparatorAndConvertsTheOtherOperand)
{
    // Two empty values are equal, and an empty operand against a non-empty one is unequal in
    // either order.
    EXPECT_TRUE(CValue() == CValue());
    EXPECT_FALSE(CValue() == CValue(1));
    EXPECT_FALSE(CValue(1) == CValue());
    // Even without any comparator an empty operand decides alone.
    int number = 0;
    EXPECT_FALSE(CValue(&number) == CValue());
    EXPECT_TRUE(CValue(3) == CValue(3));
    EXPECT_FALSE(CValue(3) == CValue(4));
    EXPECT_TRUE(CValue(3) != CValue(4));
    // When the types differ, the other operand is converted to the first one's type. An int
    // against a float fails that conversion and throws the integer 1, not a comparison exception.
    EXPECT_EQ(ThrownInteger([] { (void)(CValue(3) == CValue(3.0f)); }), 1);
    // An int pointer has no usable comparator, so comparing two of them throws. The empty-operand
    // row above returned false before reaching a comparator.
    EXPECT_THROW((void)(CValue(&number) == CValue(&number)), CComparisonNotPermittedException);

    // A pointer value and a const pointer value of the hierarchy: the non-const side converts.
    CDerivedA object;
    CValue pointer(&object);
    CValue constPointer(static_cast<const CDerivedA*>(&object));
    // Whichever side is the non-const pointer is converted to the const pointer type, so the
    // equality holds in both orders.
    EXPECT_TRUE(pointer == constPointer);
    EXPECT_TRUE(constPointer == pointer);
}

TEST(BuiltinTypes, ValueSubtractionYieldsTheRightOperandMinusTheLeft)
{
    CValue five(5), seven(7);
    // The difference is taken as the right operand minus the left, so five - seven gives 2 and
    // seven - five gives -2.
    CValue difference = five - seven;
    EXPECT_EQ(difference.GetType(), TypeOf<int>());
    EXPECT_EQ(difference.GetValue<int>(), 2);
    EXPECT_EQ((seven - five).GetValue<int>(), -2);
    // A float right operand is not converted to int, and the extraction throws the integer 1.
    EXPECT_EQ(ThrownInteger([&] { (void)(five - CValue(1.0f)); }), 1);
    int number = 0;
    // Int pointers have no arithmetic, so subtracting them throws
    // CCalculationNotPermittedException.
    EXPECT_THROW((void)(CValue(&number) - CValue(&number)), CCalculationNotPermittedException);
}
