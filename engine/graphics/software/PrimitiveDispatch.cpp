/*
 * Reads each primitive's vertices from the locked vertex and index memory and sends it to the
 * pixel routines. DrawPrimitives derives a CVertexLayout from the vertex flags, checks the
 * buffers, then reads each primitive through ReadVertices. Quads go through RouteQuad, which picks
 * a fill, blit, stretch or two triangles; every other type is drawn as a textured triangle.
 * Texture coordinates arrive normalised and are scaled by the texture's size: to texels for
 * triangles, to 16.16 texels for blits and stretches.
 */
#include "engine/graphics/software/PrimitiveDispatch.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/VertexBuffer.h"

#include <cmath>
#include <cstring>

namespace Engine
{
namespace Graphics
{
namespace
{

// A quad is blitted when its size is within this many pixels of its texel extent.
constexpr float BLIT_TOLERANCE = 0.03f;

// memcpy reads the four bytes wherever they lie, so a vertex field need not be aligned for float.
float ReadFloat(const uint8_t* p)
{
    float value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

uint32_t ReadWord(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

int32_t TruncateFixed(float value)
{
    // Clamped to the 32-bit range; a NaN becomes 0 and leaves the routine to reject the call.
    if (!(value > -2147483648.0f))
        return value != value ? 0 : INT32_MIN;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

// Only DrawPrimitives uses this, to turn a primitive number into its first vertex; point lists and
// unknown types count 1.
int VerticesPerPrimitive(int type)
{
    switch (type)
    {
    case PRIM_LINE_LIST:
        return 2;
    case PRIM_TRIANGLE_LIST:
        return 3;
    case PRIM_QUAD_LIST:
        return 4;
    default:
        return 1;
    }
}

// Reads the primitive's vertices from its first vertex `base` (an element of the index buffer,
// or a vertex). 1: read; 0: a vertex lies outside the vertex buffer; -1: past the buffer's end.
int ReadVertices(const CPrimitiveBuffers& buffers, const CVertexLayout& layout, int64_t base, int count,
                 CRasterVertex* out)
{
    for (int i = 0; i < count; ++i)
    {
        int64_t index = base + i;
        if (buffers.pIndices != nullptr)
        {
            // With an index buffer, running out of indices ends the whole call. An index naming a
            // missing vertex only skips this primitive. Both index sizes read as non-negative
            // values.
            if (index >= buffers.nIndexCount)
                return -1;
            const uint8_t* element = buffers.pIndices + index * buffers.nIndexSize;
            if (buffers.nIndexSize == 2)
            {
                uint16_t value;
                std::memcpy(&value, element, sizeof value);
                index = value;
            }
            else
            {
                index = ReadWord(element);
            }
            if (index >= buffers.nVertexCount)
                return 0;
        }
        else if (index >= buffers.nVertexCount)
        {
            return -1;
        }
        // DrawPrimitives has checked that the stride covers nSize, so every field offset stays
        // inside this vertex.
        const uint8_t* vertex = buffers.pVertices + index * buffers.nStride;
        CRasterVertex& v = out[i];
        v.x = ReadFloat(vertex + layout.nPosition);
        v.y = ReadFloat(vertex + layout.nPosition + 4);
        v.colour = layout.nColour >= 0 ? ReadWord(vertex + layout.nColour) : RASTER_NO_MODULATION;
        if (layout.nTexCoord >= 0)
        {
            v.u = ReadFloat(vertex + layout.nTexCoord);
            v.v = ReadFloat(vertex + layout.nTexCoord + 4);
        }
        else
        {
            v.u = v.v = 0;
        }
    }
    return 1;
}

void DrawTexturedTriangle(const CRasterTarget& target, const CRasterTexture& texture, const CRasterVertex& a,
                          const CRasterVertex& b, const CRasterVertex& c, EBlendMode mode)
{
    // Coordinates are normalised, so u = 0.25 on a 64-texel texture becomes texel 16. Vertex a's
    // colour modulates the whole triangle.
    const float w = static_cast<float>(texture.nWidth);
    const float h = static_cast<float>(texture.nHeight);
    DrawTriangle(target, texture, CRasterPoint{a.x, a.y, a.u * w, a.v * h}, CRasterPoint{b.x, b.y, b.u * w, b.v * h},
                 CRasterPoint{c.x, c.y, c.u * w, c.v * h}, mode, a.colour);
}

} // namespace

// Any factor pair not listed here, like a disabled blend, draws as Copy.
EBlendMode BlendModeFromState(bool blending, int sourceFactor, int destinationFactor)
{
    if (!blending)
        return EBlendMode::Copy;
    if (sourceFactor == BLEND_SRC_ALPHA && destinationFactor == BLEND_INV_SRC_ALPHA)
        return EBlendMode::Alpha;
    if (sourceFactor == BLEND_ONE && destinationFactor == BLEND_ONE)
        return EBlendMode::Add;
    if (sourceFactor == BLEND_SRC_ALPHA && destinationFactor == BLEND_ONE)
        return EBlendMode::AddAlpha;
    if (sourceFactor == BLEND_ONE && destinationFactor == BLEND_INV_SRC_ALPHA)
        return EBlendMode::PremultipliedAlpha;
    return EBlendMode::Copy;
}

// Offsets add up in a fixed order; reciprocal w, normal and secondary colour take space but get no
// offset. Example: position, diffuse and texcoord flags give offsets 0, 12, 16 and size 24.
CVertexLayout CVertexLayout::FromFlags(int vertexFlags)
{
    CVertexLayout layout;
    int offset = 0;
    if (vertexFlags & VERTEX_POSITION)
    {
        layout.nPosition = offset;
        offset += 12;
    }
    if (vertexFlags & VERTEX_RHW)
        offset += 4;
    if (vertexFlags & VERTEX_NORMAL)
        offset += 12;
    if (vertexFlags & VERTEX_DIFFUSE)
    {
        layout.nColour = offset;
        offset += 4;
    }
    if (vertexFlags & VERTEX_SPECULAR)
        offset += 4;
    if (vertexFlags & VERTEX_TEXCOORD0)
    {
        layout.nTexCoord = offset;
        offset += 8;
    }
    layout.nSize = offset;
    return layout;
}

CQuadCall RouteQuad(const CRasterVertex (&q)[4], const CRasterTexture* texture)
{
    CQuadCall call;
    const bool textured = texture != nullptr && texture->IsValid();
    // Exact float equality. The vertices must run top-left, top-right, bottom-right, bottom-left
    // with a size of zero or more; anything else keeps the default Triangles route.
    const bool alignedXY = q[3].x == q[0].x && q[1].y == q[0].y && q[2].x == q[1].x && q[3].y == q[2].y &&
                           q[2].x >= q[0].x && q[2].y >= q[0].y;
    // An untextured quad ignores its coordinates, so only its position must be aligned.
    const bool alignedUV = !textured || (q[3].u == q[0].u && q[1].v == q[0].v && q[2].u == q[1].u &&
                                         q[3].v == q[2].v && q[2].u >= q[0].u && q[2].v >= q[0].v);
    if (!alignedXY || !alignedUV)
        return call;

    call.x0 = q[0].x;
    call.y0 = q[0].y;
    call.x1 = q[1].x;
    call.y1 = q[2].y;
    call.colour = q[0].colour;
    if (!textured)
    {
        call.eRoute = EQuadRoute::Fill;
        return call;
    }
    const float w = static_cast<float>(texture->nWidth);
    const float h = static_cast<float>(texture->nHeight);
    call.u0 = TruncateFixed(q[0].u * w * 65536.0f);
    call.v0 = TruncateFixed(q[0].v * h * 65536.0f);
    // Example: a quad 32 pixels wide with u from 0 to 0.5 on a 64-texel texture spans 32 texels;
    // the difference is 0, below 0.03, so it is blitted.
    if (std::fabs((q[2].x - q[0].x) - std::fabs(q[2].u - q[0].u) * w) < BLIT_TOLERANCE &&
        std::fabs((q[2].y - q[0].y) - std::fabs(q[2].v - q[0].v) * h) < BLIT_TOLERANCE)
    {
        call.eRoute = EQuadRoute::Blit;
        return call;
    }
    call.eRoute = EQuadRoute::Stretch;
    // Only a stretch needs the far corner's texels; a blit's extent follows from the rectangle.
    call.u1 = TruncateFixed(q[2].u * w * 65536.0f);
    call.v1 = TruncateFixed(q[2].v * h * 65536.0f);
    return call;
}

void DrawPrimitives(const CRasterTarget& target, const CRasterTexture* texture, int type, int start, int count,
                    const CPrimitiveBuffers& buffers, EBlendMode mode)
{
    const CVertexLayout layout = CVertexLayout::FromFlags(buffers.nVertexFlags);
    // A layout without position cannot place a vertex, and a stride below nSize would read fields
    // past each vertex.
    if (!target.IsValid() || buffers.pVertices == nullptr || buffers.nVertexCount <= 0 || layout.nPosition < 0 ||
        buffers.nStride < layout.nSize || start < 0 || count <= 0)
        return;
    if (buffers.pIndices != nullptr && buffers.nIndexSize != 2 && buffers.nIndexSize != 4)
        return;
    const CRasterTexture* usable = texture != nullptr && texture->IsValid() ? texture : nullptr;
    // Widened to 64 bits so start x k cannot overflow int.
    const int64_t first = int64_t(start) * VerticesPerPrimitive(type);

    for (int p = 0; p < count; ++p)
    {
        if (type == PRIM_QUAD_LIST)
        {
            CRasterVertex q[4];
            // A read of -1 means later quads would also run past the buffer, so the call ends; 0
            // skips only this quad.
            const int read = ReadVertices(buffers, layout, first + 4 * int64_t(p), 4, q);
            if (read < 0)
                return;
            if (read == 0)
                continue;
            const CQuadCall call = RouteQuad(q, usable);
            switch (call.eRoute)
            {
            case EQuadRoute::Fill:
                FillRect(target, call.x0, call.y0, call.x1, call.y1, mode, call.colour);
                continue;
            case EQuadRoute::Blit:
                BlitRect(target, *usable, call.x0, call.y0, call.x1, call.y1, call.u0, call.v0, mode, call.colour);
                continue;
            case EQuadRoute::Stretch:
                StretchRect(target, *usable, call.x0, call.y0, call.x1, call.y1, call.u0, call.v0, call.u1, call.v1,
                            mode, call.colour);
                continue;
            case EQuadRoute::Triangles:
                // RouteQuad turns an aligned quad without a texture into a fill, so this case ends
                // the call only for an unaligned quad without a texture.
                if (usable == nullptr)
                    return;
                DrawTexturedTriangle(target, *usable, q[0], q[1], q[2], mode);
                DrawTexturedTriangle(target, *usable, q[0], q[2], q[3], mode);
                continue;
            }
        }
        else
        {
            CRasterVertex t[3];
            const int read = ReadVertices(buffers, layout, first + 3 * int64_t(p), 3, t);
            if (read < 0)
                return;
            if (read == 0)
                continue;
            // Without a usable texture no triangle can be drawn, so the call stops at the first
            // one.
            if (usable == nullptr)
                return;
            DrawTexturedTriangle(target, *usable, t[0], t[1], t[2], mode);
        }
    }
}

} // namespace Graphics
} // namespace Engine
