/*
 * Converts between angle-axis, quaternion, Euler-angle and rotation-matrix forms through
 * half-angle sines and cosines. One helper builds both the rotation and its inverse: every w term
 * sits in an off-diagonal pair with the opposite sign, so flipping w is enough.
 */
#include "engine/core/Quaternion.h"

#include <cmath>

namespace Engine
{
namespace Geometry
{

namespace
{
// Below this sin(angle / 2) the axis cannot be recovered.
constexpr float AXIS_MIN_SINE = 0.0001f;

// The rotation rows with the w terms multiplied by `wSign`.
CMatrix34 RotationFromQuaternion(const CQuaternion& q, float wSign)
{
    // Negating w swaps each mirrored off-diagonal pair and leaves the diagonal alone, which yields
    // the transpose.
    const float w = q.w * wSign;
    const float x = q.x, y = q.y, z = q.z;
    CMatrix34 r;
    r.m[0][0] = 1.0f - 2.0f * y * y - 2.0f * z * z;
    r.m[0][1] = 2.0f * x * y + 2.0f * z * w;
    r.m[0][2] = 2.0f * x * z - 2.0f * y * w;
    r.m[1][0] = 2.0f * x * y - 2.0f * z * w;
    r.m[1][1] = 1.0f - 2.0f * x * x - 2.0f * z * z;
    r.m[1][2] = 2.0f * y * z + 2.0f * x * w;
    r.m[2][0] = 2.0f * x * z + 2.0f * y * w;
    r.m[2][1] = 2.0f * y * z - 2.0f * x * w;
    r.m[2][2] = 1.0f - 2.0f * x * x - 2.0f * y * y;
    r.m[0][3] = r.m[1][3] = r.m[2][3] = 0.0f;
    return r;
}
} // namespace

CQuaternion CAXYZ::ToQuaternion() const
{
    // A quaternion holds the cosine and sine of half the angle: angle pi about z gives w ≈
    // cos(pi/2) ≈ 0 and z = 1.
    const float s = std::sin(angle * 0.5f);
    return CQuaternion(std::cos(angle * 0.5f), x * s, y * s, z * s);
}

void CAXYZ::FromQuaternion(const CQuaternion& q)
{
    // acos gives the half angle in [0, pi], and dividing x, y, z by its sine undoes ToQuaternion's
    // scaling; the identity w = 1 gives sine 0 and takes the zero branch.
    const float half = std::acos(q.w);
    const float s = std::sin(half);
    // A w outside [-1, 1] gives not-a-number, which fails the test and ends as all zeros too.
    if (std::fabs(s) > AXIS_MIN_SINE)
    {
        angle = 2.0f * half;
        x = q.x / s;
        y = q.y / s;
        z = q.z / s;
    }
    else
    {
        angle = 0.0f;
        x = 0.0f;
        y = 0.0f;
        z = 0.0f;
    }
}

CQuaternion QuaternionFromEuler(float a, float b, float c)
{
    const float sa = std::sin(a * 0.5f), ca = std::cos(a * 0.5f);
    const float sb = std::sin(b * 0.5f), cb = std::cos(b * 0.5f);
    const float sc = std::sin(c * 0.5f), cc = std::cos(c * 0.5f);
    return CQuaternion(cc * ca * cb + sc * sa * sb, cc * sa * cb - sc * ca * sb, cc * ca * sb + sc * sa * cb,
                       sc * ca * cb - cc * sa * sb);
}

CMatrix34 MatrixFromQuaternion(const CQuaternion& q)
{
    return RotationFromQuaternion(q, 1.0f);
}

CMatrix34 InverseMatrixFromQuaternion(const CQuaternion& q)
{
    return RotationFromQuaternion(q, -1.0f);
}

} // namespace Geometry
} // namespace Engine
