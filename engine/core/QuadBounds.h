#pragma once
// Bounds of a render-queue quad: four vertices whose first two fields are the float x and y.

#include <cstddef>

namespace Engine
{
namespace Geometry
{

// Bytes from one render-queue vertex to the next: x, y, z, reciprocal w, packed colour, u, v.
constexpr size_t QUAD_VERTEX_STRIDE = 28;

struct CQuadBounds
{
    float minX;
    float maxX;
    float minY;
    float maxY;
};

// The smallest and largest x and y of the four vertices at `vertices`, `stride` bytes apart,
// each starting with its float x and y. The vertex record may be of any type, so it is read
// byte-wise rather than through a float pointer.
CQuadBounds QuadBounds(const void* vertices, size_t stride = QUAD_VERTEX_STRIDE);

} // namespace Geometry
} // namespace Engine
