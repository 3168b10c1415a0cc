/*
 * Reads the first two floats of each of four vertices spaced stride bytes apart through memcpy,
 * and widens running x and y minima and maxima.
 */
#include "engine/core/QuadBounds.h"

#include <algorithm>
#include <cstring>

namespace Engine
{
namespace Geometry
{

CQuadBounds QuadBounds(const void* vertices, size_t stride)
{
    const unsigned char* vertex = static_cast<const unsigned char*>(vertices);
    float xy[2];
    std::memcpy(xy, vertex, sizeof(xy));
    // All four bounds start at vertex 0, so only vertices 1 to 3 need comparing.
    CQuadBounds bounds = {xy[0], xy[0], xy[1], xy[1]};
    for (int i = 1; i < 4; ++i)
    {
        vertex += stride;
        std::memcpy(xy, vertex, sizeof(xy));
        bounds.minX = std::min(bounds.minX, xy[0]);
        bounds.maxX = std::max(bounds.maxX, xy[0]);
        bounds.minY = std::min(bounds.minY, xy[1]);
        bounds.maxY = std::max(bounds.maxY, xy[1]);
    }
    return bounds;
}

} // namespace Geometry
} // namespace Engine
