#pragma once
// Vertex data as the render queue hands it to the driver: 28-byte vertices (position, reciprocal
// w, colour, one pair of texture coordinates), four a quad.

#include "engine/graphics/software/PrimitiveDispatch.h"

#include <cstdint>
#include <vector>

namespace RasterModel
{

struct CSpriteVertex
{
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(CSpriteVertex) == 28);

constexpr int SPRITE_FLAGS = 0x1 | 0x2 | 0x8 | 0x20;

// Corners top-left, top-right, bottom-right, bottom-left.
inline void AddQuad(std::vector<CSpriteVertex>& out, float x0, float y0, float x1, float y1, uint32_t colour,
                    float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1)
{
    out.push_back({x0, y0, 0, 1, colour, u0, v0});
    out.push_back({x1, y0, 0, 1, colour, u1, v0});
    out.push_back({x1, y1, 0, 1, colour, u1, v1});
    out.push_back({x0, y1, 0, 1, colour, u0, v1});
}

inline Engine::Graphics::CPrimitiveBuffers Buffers(const std::vector<CSpriteVertex>& vertices)
{
    Engine::Graphics::CPrimitiveBuffers buffers;
    buffers.pVertices = reinterpret_cast<const uint8_t*>(vertices.data());
    buffers.nVertexCount = int(vertices.size());
    buffers.nStride = sizeof(CSpriteVertex);
    buffers.nVertexFlags = SPRITE_FLAGS;
    return buffers;
}

} // namespace RasterModel
