#pragma once
// Quaternion helpers of the scene and place code: from Euler angles, and to rotation matrices.
// CAXYZ's conversions to and from quaternions are declared with the type and defined here.

#include "engine/core/GeometryTypes.h"
#include "engine/core/Matrix.h"

namespace Engine
{
namespace Geometry
{

// From the angles a, b, c (radians) through their half-angle sines and cosines:
// w = cc ca cb + sc sa sb, x = cc sa cb - sc ca sb, y = cc ca sb + sc sa cb, z = sc ca cb - cc sa sb.
CQuaternion QuaternionFromEuler(float a, float b, float c);

// Rows (1 - 2y² - 2z², 2xy + 2zw, 2xz - 2yw), (2xy - 2zw, 1 - 2x² - 2z², 2yz + 2xw),
// (2xz + 2yw, 2yz - 2xw, 1 - 2x² - 2y²), translation 0.
CMatrix34 MatrixFromQuaternion(const CQuaternion& q);
// The transposed rotation of MatrixFromQuaternion (every w term with its sign reversed).
CMatrix34 InverseMatrixFromQuaternion(const CQuaternion& q);

} // namespace Geometry
} // namespace Engine
