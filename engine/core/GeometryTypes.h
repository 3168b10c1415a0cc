#pragma once
// The engine's small geometric values: plain records copied by value, fields in this order.
// Their operations are defined with the geometry helpers (GeometryTypes.cpp, Quaternion.cpp);
// their reflection lives with the reflection system.

#include <cstdint>

namespace Engine
{
namespace Geometry
{

// 2-D vector or position.
struct CVector2
{
    float x = 0.0f;
    float y = 0.0f;

    CVector2() = default;
    CVector2(float x_, float y_) : x(x_), y(y_) {}

    // Divides by the length when it exceeds 0.00001; shorter vectors stay as they are.
    void Normalize();
    // Turns counter-clockwise by `angle` radians.
    void Rotate(float angle);
};

// 3-D vector.
struct CVector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    CVector3() = default;
    CVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // Divides by the length when it exceeds 0.00001; shorter vectors stay as they are.
    void Normalize();
};

// 4-component vector.
struct CVector4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    CVector4() = default;
    CVector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

// Integer point (pixels, cells); (0, 0) by default, equal when both coordinates are.
struct CPoint
{
    int32_t x = 0;
    int32_t y = 0;

    CPoint() = default;
    CPoint(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const CPoint& other) const { return !(*this == other); }

    // Each coordinate floor(c + 0.5). Coordinates beyond the int range saturate; not-a-number gives 0.
    static CPoint FromVector2Rounded(const CVector2& v);
};

// Quaternion stored w, x, y, z; the identity by default.
struct CQuaternion
{
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    CQuaternion() = default;
    CQuaternion(float w_, float x_, float y_, float z_) : w(w_), x(x_), y(y_), z(z_) {}
};

// Rotation by `angle` radians about the axis (x, y, z). The identity is (0, 1, 0, 0).
struct CAXYZ
{
    float angle = 0.0f;
    float x = 1.0f;
    float y = 0.0f;
    float z = 0.0f;

    CAXYZ() = default;
    CAXYZ(float angle_, float x_, float y_, float z_) : angle(angle_), x(x_), y(y_), z(z_) {}

    // w = cos(angle / 2), (x, y, z) = axis * sin(angle / 2).
    CQuaternion ToQuaternion() const;
    // angle = 2 acos(w), axis = (x, y, z) / sin(acos(w)); all four fields 0 when that sine is
    // 0.0001 or less in size (no meaningful axis).
    void FromQuaternion(const CQuaternion& q);
};

} // namespace Geometry
} // namespace Engine
