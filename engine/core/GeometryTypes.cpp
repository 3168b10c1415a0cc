#include "engine/core/GeometryTypes.h"

#include <climits>
#include <cmath>

namespace Engine
{
namespace Geometry
{

namespace
{
// Shorter vectors are left alone rather than blown up by a division by almost nothing.
constexpr float NORMALIZE_MIN_LENGTH = 0.00001f;

int32_t RoundToInt(float c)
{
    const float rounded = std::floor(c + 0.5f);
    if (std::isnan(rounded))
        return 0;
    // 2^31 is exact as a float; anything at or past it does not fit.
    if (rounded >= 2147483648.0f)
        return INT32_MAX;
    if (rounded <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(rounded);
}
} // namespace

void CVector2::Normalize()
{
    const float length = std::sqrt(x * x + y * y);
    if (length > NORMALIZE_MIN_LENGTH)
    {
        x /= length;
        y /= length;
    }
}

void CVector2::Rotate(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float rx = x * c - y * s;
    const float ry = y * c + x * s;
    x = rx;
    y = ry;
}

void CVector3::Normalize()
{
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length > NORMALIZE_MIN_LENGTH)
    {
        x /= length;
        y /= length;
        z /= length;
    }
}

CPoint CPoint::FromVector2Rounded(const CVector2& v)
{
    return CPoint(RoundToInt(v.x), RoundToInt(v.y));
}

} // namespace Geometry
} // namespace Engine
