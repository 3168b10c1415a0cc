/*
 * Formats the geometry value types as comma-separated numbers, reads CVector2 back from text, and
 * registers the five types with reflection. Every registration chains an equality-only comparator,
 * an add-and-subtract calculator, a formatter, sometimes a parser and a value constructor onto
 * Declare. The comparator and calculator behaviour comes from the CValueEquality and
 * CValueArithmetic specializations in the header. Asking any of these types for an ordering
 * throws, and so does asking for a product or quotient.
 */
#include "engine/reflection/GeometryReflection.h"

#include "engine/reflection/Reflector.h"
#include "engine/reflection/Registration.h"
#include "engine/core/TextScan.h"

namespace Engine
{

namespace Geometry
{
namespace Formatters
{

void CVector2TypeFormatter::Format(CString& text, const Reflection::CValue& value, uint8_t) const
{
    CVector2 v = value.GetValue<CVector2>();
    // For example, (1, -2.5) gives "1.000000, -2.500000", which is a form CVector2TypeParser reads
    // back.
    text.AssignFormat("%f, %f", static_cast<double>(v.x), static_cast<double>(v.y));
}

void CVector3TypeFormatter::Format(CString& text, const Reflection::CValue& value, uint8_t) const
{
    CVector3 v = value.GetValue<CVector3>();
    text.AssignFormat("%f, %f, %f", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
}

void CVector4TypeFormatter::Format(CString& text, const Reflection::CValue& value, uint8_t) const
{
    CVector4 v = value.GetValue<CVector4>();
    text.AssignFormat("%f, %f, %f, %f", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z),
                      static_cast<double>(v.w));
}

void CAXYZTypeFormatter::Format(CString& text, const Reflection::CValue& value, uint8_t) const
{
    // The angle is printed first, followed by the three axis components.
    CAXYZ v = value.GetValue<CAXYZ>();
    text.AssignFormat("%f, %f, %f, %f", static_cast<double>(v.angle), static_cast<double>(v.x),
                      static_cast<double>(v.y), static_cast<double>(v.z));
}

void CPointTypeFormatter::Format(CString& text, const Reflection::CValue& value, uint8_t) const
{
    CPoint p = value.GetValue<CPoint>();
    // Coordinates are cast to int because %d reads an int from the variadic arguments.
    text.AssignFormat("%d, %d", static_cast<int>(p.x), static_cast<int>(p.y));
}

} // namespace Formatters

namespace Parsers
{

// Trace of " 1.5 , 2 ": x = 1.5, then blanks, the comma, more blanks, y = 2, then trailing blanks
// up to the end. v is copied into value only after every step succeeds.
void CVector2TypeParser::Parse(Reflection::CValue& value, const CString& text) const
{
    int cursor = 0;
    CVector2 v;
    SkipWhitespace(text, cursor);
    if (!ParseFloat(text, cursor, v.x))
        throw Reflection::CTypeFormatException();
    SkipWhitespace(text, cursor);
    // The cursor is checked against the length before indexing, so "1.5" with no comma fails here
    // instead of reading past the end.
    if (cursor >= text.GetLength() || text[cursor] != ',')
        throw Reflection::CTypeFormatException();
    ++cursor;
    SkipWhitespace(text, cursor);
    if (!ParseFloat(text, cursor, v.y))
        throw Reflection::CTypeFormatException();
    SkipWhitespace(text, cursor);
    // Extra data such as the third number in "1,2,3" fails here.
    if (cursor != text.GetLength())
        throw Reflection::CTypeFormatException();
    value = Reflection::CValue(v);
}

void CAXYZTypeParser::Parse(Reflection::CValue&, const CString&) const
{
    throw Reflection::CTypeFormatException();
}

void CPointTypeParser::Parse(Reflection::CValue&, const CString&) const
{
    throw Reflection::CTypeFormatException();
}

} // namespace Parsers
} // namespace Geometry

namespace Reflection
{

void RegisterGeometryTypes()
{
    using namespace Geometry;
    // A rotation plus or minus anything gives the identity rotation, and its parser rejects every
    // text.
    Declare<CAXYZ>("Engine::Geometry::CAXYZ")
        .Comparator<CPartialOrderComparator<CAXYZ>>()
        .Calculator<CAddSubCalculator<CAXYZ>>()
        .Formatter<Geometry::Formatters::CAXYZTypeFormatter>()
        .Parser<Geometry::Parsers::CAXYZTypeParser>()
        .ValueConstructor();
    Declare<CVector2>("Engine::Geometry::CVector2")
        .Comparator<CPartialOrderComparator<CVector2>>()
        .Calculator<CAddSubCalculator<CVector2>>()
        .Formatter<Geometry::Formatters::CVector2TypeFormatter>()
        .Parser<Geometry::Parsers::CVector2TypeParser>()
        .ValueConstructor();
    // CVector3 and CVector4 are declared without a Parser, so their formatted text has no reader.
    Declare<CVector3>("Engine::Geometry::CVector3")
        .Comparator<CPartialOrderComparator<CVector3>>()
        .Calculator<CAddSubCalculator<CVector3>>()
        .Formatter<Geometry::Formatters::CVector3TypeFormatter>()
        .ValueConstructor();
    Declare<CVector4>("Engine::Geometry::CVector4")
        .Comparator<CPartialOrderComparator<CVector4>>()
        .Calculator<CAddSubCalculator<CVector4>>()
        .Formatter<Geometry::Formatters::CVector4TypeFormatter>()
        .ValueConstructor();
    // Point sums and differences wrap around per coordinate in 32-bit integers, and every text
    // given to the parser is rejected.
    Declare<CPoint>("Engine::Geometry::CPoint")
        .Comparator<CPartialOrderComparator<CPoint>>()
        .Calculator<CAddSubCalculator<CPoint>>()
        .Formatter<Geometry::Formatters::CPointTypeFormatter>()
        .Parser<Geometry::Parsers::CPointTypeParser>()
        .ValueConstructor();
}

} // namespace Reflection
} // namespace Engine
