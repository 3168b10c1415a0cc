/*
 * Builds, combines and applies the engine's 2-D and 3-D affine matrices. The 3 x 4 matrix is
 * treated as a 4 x 4 matrix whose implied last row is (0, 0, 0, 1), which is why products add the
 * translation column and why CMatrix44 restores that row explicitly.
 */
#include "engine/core/Matrix.h"

#include <cmath>

namespace Engine
{
namespace Geometry
{

namespace
{
// Below this the 2-D transform is taken as singular and not inverted.
constexpr float INVERSE_MIN_DETERMINANT = 0.00001f;

void SetRows(CMatrix34& out, float r00, float r01, float r02, float r10, float r11, float r12, float r20, float r21,
             float r22)
{
    const float rows[3][3] = {{r00, r01, r02}, {r10, r11, r12}, {r20, r21, r22}};
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            out.m[row][column] = rows[row][column];
        // Every Set* builder therefore clears the translation.
        out.m[row][3] = 0.0f;
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------
// CMatrix23

bool CMatrix23::IsIdentity() const
{
    return a == 1.0f && b == 0.0f && tx == 0.0f && c == 0.0f && d == 1.0f && ty == 0.0f;
}

CMatrix23 CMatrix23::Inverse() const
{
    // Example: a 2, d 4, b c 0, tx 6, ty 8 gives det 8, then a 0.5, d 0.25, tx -3, ty -2. The
    // point (1, 1) maps to (8, 12), and the inverse maps (8, 12) back to (1, 1).
    const float det = a * d - b * c;
    if (std::fabs(det) < INVERSE_MIN_DETERMINANT)
        return *this;
    const float g = 1.0f / det;
    CMatrix23 r;
    r.a = g * d;
    r.b = -g * b;
    r.c = -g * c;
    r.d = g * a;
    r.tx = -(r.a * tx + r.b * ty);
    r.ty = -(r.c * tx + r.d * ty);
    return r;
}

void CSpriteTransform::Set(const CMatrix23& matrix)
{
    m_Matrix = matrix;
    m_Inverse = matrix.Inverse();
    m_bIdentity = matrix.IsIdentity();
    // Any rotation, shear or mirroring clears the cull flag.
    m_bCullWhenTransformed = matrix.b == 0.0f && matrix.c == 0.0f && matrix.a > 0.0f && matrix.d > 0.0f;
}

// ---------------------------------------------------------------------------------------------
// CMatrix34

void CMatrix34::SetIdentity()
{
    SetRows(*this, 1, 0, 0, 0, 1, 0, 0, 0, 1);
}

void CMatrix34::SetRotationX(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    SetRows(*this, 1, 0, 0, 0, c, -s, 0, s, c);
}

void CMatrix34::SetRotationY(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    SetRows(*this, c, 0, s, 0, 1, 0, -s, 0, c);
}

void CMatrix34::SetRotationZ(float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    SetRows(*this, c, -s, 0, s, c, 0, 0, 0, 1);
}

void CMatrix34::RotateZ(float angle)
{
    CMatrix34 rotation;
    rotation.SetRotationZ(angle);
    // The rotation is multiplied on the right, so points are rotated before the existing transform
    // applies.
    Multiply(*this, rotation);
}

void CMatrix34::Multiply(const CMatrix34& a, const CMatrix34& b)
{
    // The product is built in a temporary, so a or b may be this matrix.
    CMatrix34 r;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 4; ++column)
        {
            float sum = a.m[row][0] * b.m[0][column] + a.m[row][1] * b.m[1][column] + a.m[row][2] * b.m[2][column];
            // b's implied last row (0, 0, 0, 1) adds a's translation only to the translation
            // column.
            if (column == 3)
                sum += a.m[row][3];
            r.m[row][column] = sum;
        }
    }
    *this = r;
}

CVector3 CMatrix34::TransformPoint(const CVector3& p) const
{
    return CVector3(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                    m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                    m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]);
}

void CMatrix34::Untranslate(const CVector3& v)
{
    for (int row = 0; row < 3; ++row)
        m[row][3] -= m[row][0] * v.x + m[row][1] * v.y + m[row][2] * v.z;
}

void CMatrix34::Scale(float sx, float sy, float sz)
{
    const float factors[3] = {sx, sy, sz};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            m[row][column] *= factors[row];
}

void CMatrix34::ScaleColumns(float a, float b, float c, float d)
{
    for (int row = 0; row < 3; ++row)
    {
        m[row][0] *= a;
        m[row][1] *= b;
        m[row][2] *= c;
        // Scaling columns 0 to 2 scales the input point's x, y and z; d scales only the
        // translation.
        m[row][3] *= d;
    }
}

// ---------------------------------------------------------------------------------------------
// CMatrix44

void CMatrix44::FromMatrix34(const CMatrix34& source)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            m[row][column] = source.m[row][column];
    m[3][0] = 0.0f;
    m[3][1] = 0.0f;
    m[3][2] = 0.0f;
    m[3][3] = 1.0f;
}

CMatrix44 CMatrix44::Multiply(const CMatrix44& other) const
{
    CMatrix44 out;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += other.m[row][k] * m[k][column];
            out.m[row][column] = sum;
        }
    return out;
}

} // namespace Geometry
} // namespace Engine
