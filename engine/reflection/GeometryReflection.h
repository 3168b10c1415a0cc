#pragma once
// Reflection of the five geometry value types: equality and arithmetic field by field, their text
// forms ("%f, %f" and so on; "%d, %d" for the point) and the one text form that reads back, that
// of CVector2. The rotation's sum and difference are the identity rotation; the rotation and point
// parsers accept no text; CVector3 and CVector4 have no parser.

#include "engine/core/GeometryTypes.h"
#include "engine/reflection/Comparator.h"
#include "engine/reflection/Formatters.h"

namespace Engine
{
namespace Reflection
{

// Floats compare as floats: NaN is unequal to everything, 0 equals -0.
template <>
struct CValueEquality<Geometry::CVector2>
{
    static bool Equal(const Geometry::CVector2& a, const Geometry::CVector2& b) { return a.x == b.x && a.y == b.y; }
};
template <>
struct CValueEquality<Geometry::CVector3>
{
    static bool Equal(const Geometry::CVector3& a, const Geometry::CVector3& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
};
template <>
struct CValueEquality<Geometry::CVector4>
{
    static bool Equal(const Geometry::CVector4& a, const Geometry::CVector4& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
};
template <>
struct CValueEquality<Geometry::CAXYZ>
{
    static bool Equal(const Geometry::CAXYZ& a, const Geometry::CAXYZ& b)
    {
        return a.angle == b.angle && a.x == b.x && a.y == b.y && a.z == b.z;
    }
};

template <>
struct CValueArithmetic<Geometry::CVector2>
{
    static Geometry::CVector2 Add(const Geometry::CVector2& a, const Geometry::CVector2& b)
    {
        return Geometry::CVector2(a.x + b.x, a.y + b.y);
    }
    static Geometry::CVector2 Subtract(const Geometry::CVector2& a, const Geometry::CVector2& b)
    {
        return Geometry::CVector2(a.x - b.x, a.y - b.y);
    }
};
template <>
struct CValueArithmetic<Geometry::CVector3>
{
    static Geometry::CVector3 Add(const Geometry::CVector3& a, const Geometry::CVector3& b)
    {
        return Geometry::CVector3(a.x + b.x, a.y + b.y, a.z + b.z);
    }
    static Geometry::CVector3 Subtract(const Geometry::CVector3& a, const Geometry::CVector3& b)
    {
        return Geometry::CVector3(a.x - b.x, a.y - b.y, a.z - b.z);
    }
};
template <>
struct CValueArithmetic<Geometry::CVector4>
{
    static Geometry::CVector4 Add(const Geometry::CVector4& a, const Geometry::CVector4& b)
    {
        return Geometry::CVector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
    }
    static Geometry::CVector4 Subtract(const Geometry::CVector4& a, const Geometry::CVector4& b)
    {
        return Geometry::CVector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
    }
};
// Integer coordinates wrap around like the engine's int arithmetic.
template <>
struct CValueArithmetic<Geometry::CPoint>
{
    static Geometry::CPoint Add(const Geometry::CPoint& a, const Geometry::CPoint& b)
    {
        return Geometry::CPoint(CTotalOrderArithmetic<int32_t>::Add(a.x, b.x), CTotalOrderArithmetic<int32_t>::Add(a.y, b.y));
    }
    static Geometry::CPoint Subtract(const Geometry::CPoint& a, const Geometry::CPoint& b)
    {
        return Geometry::CPoint(CTotalOrderArithmetic<int32_t>::Subtract(a.x, b.x),
                                CTotalOrderArithmetic<int32_t>::Subtract(a.y, b.y));
    }
};
// Rotations are not added: both operations give the identity rotation.
template <>
struct CValueArithmetic<Geometry::CAXYZ>
{
    static Geometry::CAXYZ Add(const Geometry::CAXYZ&, const Geometry::CAXYZ&) { return Geometry::CAXYZ(); }
    static Geometry::CAXYZ Subtract(const Geometry::CAXYZ&, const Geometry::CAXYZ&) { return Geometry::CAXYZ(); }
};

} // namespace Reflection

namespace Geometry
{
namespace Formatters
{

class CVector2TypeFormatter final : public Reflection::CTypeFormatter
{
public:
    void Format(CString& text, const Reflection::CValue& value, uint8_t options = 0) const override;
};
class CVector3TypeFormatter final : public Reflection::CTypeFormatter
{
public:
    void Format(CString& text, const Reflection::CValue& value, uint8_t options = 0) const override;
};
class CVector4TypeFormatter final : public Reflection::CTypeFormatter
{
public:
    void Format(CString& text, const Reflection::CValue& value, uint8_t options = 0) const override;
};
class CAXYZTypeFormatter final : public Reflection::CTypeFormatter
{
public:
    void Format(CString& text, const Reflection::CValue& value, uint8_t options = 0) const override;
};
class CPointTypeFormatter final : public Reflection::CTypeFormatter
{
public:
    void Format(CString& text, const Reflection::CValue& value, uint8_t options = 0) const override;
};

} // namespace Formatters

namespace Parsers
{

// Two numbers separated by a comma, whitespace allowed around each.
class CVector2TypeParser final : public Reflection::CTypeParser
{
public:
    void Parse(Reflection::CValue& value, const CString& text) const override;
};
// Accept nothing.
class CAXYZTypeParser final : public Reflection::CTypeParser
{
public:
    void Parse(Reflection::CValue& value, const CString& text) const override;
};
class CPointTypeParser final : public Reflection::CTypeParser
{
public:
    void Parse(Reflection::CValue& value, const CString& text) const override;
};

} // namespace Parsers
} // namespace Geometry
} // namespace Engine
