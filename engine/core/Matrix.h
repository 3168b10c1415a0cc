#pragma once
// The engine's matrices: the 2-D affine transform of sprites (CMatrix23, with the derived values a
// graphics device keeps beside it in CSpriteTransform), the 3-D affine transform of scenes, place
// documents and mesh modifiers (CMatrix34), and the full 4 x 4 matrix handed to the drivers.

#include "engine/core/GeometryTypes.h"

namespace Engine
{
namespace Geometry
{

// x' = a x + b y + tx, y' = c x + d y + ty. The identity by default.
struct CMatrix23
{
    float a = 1.0f;
    float b = 0.0f;
    float tx = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    float ty = 0.0f;

    CMatrix23() = default;
    CMatrix23(float a_, float b_, float tx_, float c_, float d_, float ty_) : a(a_), b(b_), tx(tx_), c(c_), d(d_), ty(ty_) {}

    // Exactly (1, 0, 0, 0, 1, 0).
    bool IsIdentity() const;
    // The inverse transform; the matrix itself when its determinant is smaller than 0.00001 in size.
    CMatrix23 Inverse() const;
    CVector2 TransformPoint(const CVector2& p) const { return CVector2(a * p.x + b * p.y + tx, c * p.x + d * p.y + ty); }

    bool operator==(const CMatrix23& other) const = default;
};

// The 2-D sprite transform as a graphics device stores it: the matrix, its inverse, whether it is
// the identity, and whether sprites may still be culled against the screen by their transformed
// bounds, which holds only for an axis-aligned transform with positive scales.
struct CSpriteTransform
{
    CMatrix23 m_Matrix;
    CMatrix23 m_Inverse;
    bool m_bIdentity = true;
    bool m_bCullWhenTransformed = true;

    CSpriteTransform() = default;
    explicit CSpriteTransform(const CMatrix23& matrix) { Set(matrix); }
    void Set(const CMatrix23& matrix);
};

// Three rows of four: three rotation and scale columns and a translation column; the fourth row
// (0, 0, 0, 1) is implied. The identity by default.
struct CMatrix34
{
    float m[3][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};

    void SetIdentity();
    // Rotations about one axis, translation 0.
    void SetRotationX(float angle);
    void SetRotationY(float angle);
    void SetRotationZ(float angle);
    // this = this * rotation about Z.
    void RotateZ(float angle);
    // this = a * b (either may be this matrix).
    void Multiply(const CMatrix34& a, const CMatrix34& b);
    // R p + t.
    CVector3 TransformPoint(const CVector3& p) const;
    // t = t - R v.
    void Untranslate(const CVector3& v);
    // Multiplies row 0 (translation included) by sx, row 1 by sy, row 2 by sz.
    void Scale(float sx, float sy, float sz);
    void ScaleByVector(const CVector3& v) { Scale(v.x, v.y, v.z); }
    // Multiplies the four columns by a, b, c, d.
    void ScaleColumns(float a, float b, float c, float d);
};

// Sixteen floats, row-major. The identity by default.
struct CMatrix44
{
    float m[4][4] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};

    // The three rows of `source` and (0, 0, 0, 1).
    void FromMatrix34(const CMatrix34& source);
    // other * this: out[r][c] = sum over k of other[r][k] * this[k][c].
    CMatrix44 Multiply(const CMatrix44& other) const;
};

} // namespace Geometry
} // namespace Engine
