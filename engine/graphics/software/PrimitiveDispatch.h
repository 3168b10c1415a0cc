#pragma once
// The software driver's DrawPrimitive without the driver: reads primitives from vertex (and index)
// memory and sends them to the pixel routines. Axis-aligned quads become fills, blits or
// stretches; everything else is drawn as textured triangles. The driver supplies the locked
// buffers, the texture bound to stage 0 (when usable), the current render target and the blend
// mode of the draw call (BlendModeFromState).

#include "engine/graphics/software/Rasteriser.h"

#include <cstdint>

namespace Engine
{
namespace Graphics
{

// Where a vertex's fields lie, from the vertex-format flags (VertexBuffer.h): position (x y z),
// reciprocal w, normal, diffuse colour, secondary colour, first texture coordinates (u v), in this
// order. Absent fields have offset -1.
struct CVertexLayout
{
    int nPosition = -1;
    int nColour = -1;
    int nTexCoord = -1;
    int nSize = 0; // bytes the fields above take

    static CVertexLayout FromFlags(int vertexFlags);
};

// What the routines read of one vertex. A vertex without a colour has 0xFFFFFFFF; one without
// texture coordinates has (0, 0).
struct CRasterVertex
{
    float x = 0;
    float y = 0;
    float u = 0;
    float v = 0;
    uint32_t colour = RASTER_NO_MODULATION;
};

// The buffers of one draw call, as locked by the driver.
struct CPrimitiveBuffers
{
    const uint8_t* pVertices = nullptr;
    int nVertexCount = 0;
    int nStride = 0;
    int nVertexFlags = 0;
    const uint8_t* pIndices = nullptr; // null: no index buffer
    int nIndexCount = 0;
    int nIndexSize = 2; // bytes per index: 2 or 4
};

// How an axis-aligned quad is drawn.
enum class EQuadRoute
{
    Triangles, // not axis-aligned: two triangles (0, 1, 2) and (0, 2, 3)
    Fill,      // no usable texture
    Blit,      // texels one-to-one (size within 0.03 pixels of the texel extent)
    Stretch,
};

struct CQuadCall
{
    EQuadRoute eRoute = EQuadRoute::Triangles;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;   // corners: (x0, y0) of vertex 0, x1 of vertex 1, y1 of vertex 2
    int32_t u0 = 0, v0 = 0, u1 = 0, v1 = 0; // 16.16 texels of vertices 0 and 2
    uint32_t colour = RASTER_NO_MODULATION; // vertex 0's
};

// Classifies a quad (vertices top-left, top-right, bottom-right, bottom-left). `texture` is null
// when no usable texture is bound.
CQuadCall RouteQuad(const CRasterVertex (&quad)[4], const CRasterTexture* texture);

// Draws `count` primitives of `type` (the primitive types of DrawPrimitive, Graphics.h; only
// quad lists, triangle lists and line lists are told apart) from primitive `start`. The first
// vertex is start x k, k being 4 for quads, 3 for triangle lists, 2 for line lists and 1 for any
// other type; quad p takes the four vertices from 4p on, and every other primitive p is the
// triangle of the three vertices from 3p on. Indices, when there is an index buffer, are read by
// its element size. Triangles need a usable texture: the first one due without it ends the call.
// A primitive naming a vertex outside the vertex buffer is skipped; one reaching past the end of
// its buffer ends the call.
void DrawPrimitives(const CRasterTarget& target, const CRasterTexture* texture, int type, int start, int count,
                    const CPrimitiveBuffers& buffers, EBlendMode mode);

} // namespace Graphics
} // namespace Engine
