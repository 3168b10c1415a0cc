// The dirty-rectangle recorder of the graphics object: its frame hooks, the comparison of two
// recorded frames and the redraw of the recorded quads cut to the dirty cells.
#include "engine/graphics/Graphics.h"

#include "engine/core/QuadBounds.h"

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Engine
{
namespace Graphics
{

namespace
{

// Triangles of the clipper: two to start with, at most doubled by each of the four edges.
constexpr int MAX_CLIPPED_TRIANGLES = 32;

// Three vertices laid out back to back, so a list of count triangles is written to the vertex
// buffer as count * 3 vertices.
struct STriangle
{
    SQuadVertex v[3];
};

// The signed distance of a vertex from one edge of the clip rectangle; inside is 0 or more.
enum EEdge
{
    EDGE_TOP,
    EDGE_RIGHT,
    EDGE_BOTTOM,
    EDGE_LEFT,
};

// Each distance is scaled by the rectangle's extent along that edge. The same positive factor
// applies to both ends of a crossing edge, so the crossing point t does not change. A vertex
// exactly on the edge counts as inside.
float EdgeDistance(EEdge edge, const SQuadVertex& vertex, float left, float right, float top, float bottom)
{
    switch (edge)
    {
    case EDGE_TOP:
        return (vertex.y - top) * (right - left);
    case EDGE_RIGHT:
        return (right - vertex.x) * (bottom - top);
    case EDGE_BOTTOM:
        return (bottom - vertex.y) * (right - left);
    case EDGE_LEFT:
        return (vertex.x - left) * (bottom - top);
    }
    return 0.0f;
}

// The point where the edge from `a` to `b` crosses the clip line (distances da and db).
SQuadVertex Crossing(const SQuadVertex& a, const SQuadVertex& b, float da, float db)
{
    // The two vertices lie on opposite sides, one distance negative and the other not, so the
    // divisor is never 0 and t lies in [0, 1]: da 3 and db -1 give t = 0.75.
    const float t = da / (da - db);
    SQuadVertex out = a;
    out.x = a.x + t * (b.x - a.x);
    out.y = a.y + t * (b.y - a.y);
    out.u = a.u + t * (b.u - a.u);
    out.v = a.v + t * (b.v - a.v);
    // Each 8-bit channel moves by step/256 of its difference, with step = t * 255.5 truncated; at
    // t = 0.5 a channel from 0 to 255 becomes 127 * 255 >> 8 = 126. Any other vertex field comes
    // from `a`.
    if (a.color != b.color)
    {
        const int step = static_cast<int>(t * 255.5f);
        uint32_t color = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            const int ca = int((a.color >> shift) & 0xFF);
            const int cb = int((b.color >> shift) & 0xFF);
            color |= (uint32_t(ca + ((step * (cb - ca)) >> 8)) & 0xFFu) << shift;
        }
        out.color = color;
    }
    return out;
}

// Clips every triangle of `in` against one edge into `out`; the number of triangles written.
int ClipTriangles(const STriangle* in, int count, STriangle* out, EEdge edge, float left, float right, float top,
                  float bottom)
{
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const STriangle& triangle = in[i];
        float d[3];
        int outside = 0;
        for (int k = 0; k < 3; ++k)
        {
            d[k] = EdgeDistance(edge, triangle.v[k], left, right, top, bottom);
            if (d[k] < 0.0f)
                ++outside;
        }
        if (outside == 0)
        {
            out[written++] = triangle;
        }
        else if (outside == 1)
        {
            // With one vertex outside, the two inside vertices and the two crossings form a
            // quadrilateral. It is split into two triangles that keep the input's winding.
            const int o = d[0] < 0.0f ? 0 : d[1] < 0.0f ? 1 : 2;
            const int n1 = (o + 1) % 3;
            const int n2 = (o + 2) % 3;
            const SQuadVertex& vo = triangle.v[o];
            const SQuadVertex& v1 = triangle.v[n1];
            const SQuadVertex& v2 = triangle.v[n2];
            const SQuadVertex q1 = Crossing(v1, vo, d[n1], d[o]);
            const SQuadVertex q2 = Crossing(v2, vo, d[n2], d[o]);
            out[written++] = STriangle{{v1, v2, q2}};
            out[written++] = STriangle{{q1, v1, q2}};
        }
        else if (outside == 2)
        {
            // With two vertices outside, the inside vertex and the two crossings form the one
            // triangle left. With all three outside, nothing is written.
            const int in0 = d[0] >= 0.0f ? 0 : d[1] >= 0.0f ? 1 : 2;
            const int n1 = (in0 + 1) % 3;
            const int n2 = (in0 + 2) % 3;
            const SQuadVertex& vi = triangle.v[in0];
            const SQuadVertex q1 = Crossing(triangle.v[n1], vi, d[n1], d[in0]);
            const SQuadVertex q2 = Crossing(triangle.v[n2], vi, d[n2], d[in0]);
            out[written++] = STriangle{{vi, q1, q2}};
        }
    }
    return written;
}

// Writes vertices to the front of the buffer.
void WriteVertices(CVertexBuffer& buffer, const void* vertices, int count)
{
    // Overwrites from offset 0, so each call replaces the previous cut, which must already have
    // been drawn.
    const int bytes = count * static_cast<int>(sizeof(SQuadVertex));
    buffer.Lock(0, bytes, true);
    if (void* target = buffer.GetLockedPointer())
        std::memcpy(target, vertices, size_t(bytes));
    buffer.Unlock();
}

CDirtyRects::SPixelRect Bounds(const SRecordedQuad& record)
{
    // The axis-aligned bounding box of the four vertices, read with a stride of one vertex.
    const Geometry::CQuadBounds bounds = Geometry::QuadBounds(record.m_Quad.v, sizeof(SQuadVertex));
    return CDirtyRects::SPixelRect{bounds.minX, bounds.maxX, bounds.minY, bounds.maxY};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Frame hooks

void CGraphics::EnableDirtyRects()
{
    // Calling it again while enabled keeps the existing containers and grid.
    if (m_pDirtyRects)
        return;
    m_pCurrentQuads = new CBufferedSpritesContainer();
    m_pLastQuads = new CBufferedSpritesContainer();
    m_pThirdQuads = new CBufferedSpritesContainer();
    m_pDirtyRects = new CDirtyRects(this);
}

void CGraphics::ClearRecordedQuads()
{
    for (CBufferedSpritesContainer* container : {m_pCurrentQuads.Get(), m_pLastQuads.Get(), m_pThirdQuads.Get()})
    {
        if (container)
        {
            container->ClearBuckets();
            container->ClearList();
        }
    }
}

void CGraphics::BeginDirtyFrame()
{
    if (!m_pDirtyRects)
        return;
    // With every recorded frame emptied, comparisons against frames recorded before this find
    // nothing, so every quad recorded after it counts as appeared.
    ClearRecordedQuads();
    m_pDirtyRects->Resize();
    m_pDirtyRects->Clear();
}

void CGraphics::FinishDirtyRects()
{
    if (!m_pCurrentQuads || !m_pLastQuads)
        return;
    CompareAndRedraw(*m_pCurrentQuads, *m_pLastQuads);
    m_pLastQuads->ClearBuckets();
    m_pLastQuads->ClearList();
    // The rotation puts the just-emptied `last` in the place the next frame records into.
    RotateSpriteContainers();
}

void CGraphics::RotateSpriteContainers()
{
    // With three containers each frame is compared with the one recorded two frames earlier. After
    // frame n, last holds frame n-1 and third holds frame n, so frame n+1 records into the emptied
    // container and meets frame n-1 as last. With two containers, a plain swap compares
    // consecutive frames.
    if (m_bThreeRecordedFrames)
    {
        ref_ptr<CBufferedSpritesContainer> current = m_pCurrentQuads;
        m_pCurrentQuads = m_pLastQuads;
        m_pLastQuads = m_pThirdQuads;
        m_pThirdQuads = current;
    }
    else
    {
        std::swap(m_pCurrentQuads, m_pLastQuads);
    }
}

void CGraphics::DisableDirtyRects()
{
    m_pDirtyRects.Reset();
    m_pCurrentQuads.Reset();
    m_pLastQuads.Reset();
    m_pThirdQuads.Reset();
}

// ---------------------------------------------------------------------------------------------
// Comparison and redraw

void CGraphics::CompareAndRedraw(CBufferedSpritesContainer& current, CBufferedSpritesContainer& last)
{
    CDirtyRects* grid = m_pDirtyRects.Get();
    if (!grid)
        return;
    // Quads that disappeared or changed, then quads that appeared or changed.
    for (const SRecordedQuad& record : last.GetList())
        if (!current.Contains(record))
            grid->SetCellsDirty(grid->ToCells(Bounds(record)));
    for (const SRecordedQuad& record : current.GetList())
        if (!last.Contains(record))
            grid->SetCellsDirty(grid->ToCells(Bounds(record)));

    const ref_ptr<CVertexBuffer> buffer = m_RenderQueue.GetVertexBuffer();
    // Without the render queue's vertex buffer the cells are still marked but nothing is redrawn.
    if (!buffer)
        return;
    // Used by one redraw at a time, kept so that redrawing allocates nothing once it has grown.
    static std::vector<CDirtyRects::SPresentRect> rects;
    // Redraw follows recording order, so quads overlapping one dirty cell repaint there in the
    // order they were drawn.
    for (const SRecordedQuad& record : current.GetList())
    {
        CDirtyRects::SCellRect cells = grid->ToCells(Bounds(record));
        // Quads with no dirty cell under them are skipped; for the rest, BuildRects cuts out only
        // the dirty part of their own cell rectangle.
        if (!grid->ClipCells(cells) || !grid->AnyDirty(cells))
            continue;
        rects.clear();
        grid->BuildRects(cells, rects);
        if (rects.empty())
            continue;
        CTexture* texture = record.m_pTexture.Get();
        SetBlendFunc(record.m_nBlendSource, record.m_nBlendDest, 0);
        gSwitch(RS_ALPHA_BLEND, record.m_nBlendEnable != 0);
        // A texture whose reference count has reached 0 is bound as no texture.
        SetTextureFromTexture(0, texture && texture->GetRefCount() > 0 ? texture : nullptr);
        for (const CDirtyRects::SPresentRect& rect : rects)
            RedrawCut(record, rect);
    }
}

void CGraphics::RedrawCut(const SRecordedQuad& record, const CDirtyRects::SPresentRect& rect)
{
    const ref_ptr<CVertexBuffer> buffer = m_RenderQueue.GetVertexBuffer();
    if (!buffer)
        return;
    const float left = static_cast<float>(rect.left);
    const float right = static_cast<float>(rect.right);
    const float top = static_cast<float>(rect.top);
    const float bottom = static_cast<float>(rect.bottom);
    const SQuadVertex* v = record.m_Quad.v;

    // An axis-aligned rectangle of one colour is cut as a rectangle.
    if (v[2].x == v[1].x && v[0].x == v[3].x && v[0].y == v[1].y && v[2].y == v[3].y && v[0].color == v[1].color &&
        v[0].color == v[2].color && v[0].color == v[3].color)
    {
        // Fast path, taken when v0 and v1 share a y, v2 and v3 share a y, v1 and v2 share an x, v0
        // and v3 share an x, and all four colours match. The box from v0 to v2 is clipped
        // directly.
        float x0 = v[0].x, y0 = v[0].y, x2 = v[2].x, y2 = v[2].y;
        float u0 = v[0].u, v0 = v[0].v, u2 = v[2].u, v2 = v[2].v;
        // Only a rectangle that misses the cut entirely is dropped; one that merely touches an
        // edge is still drawn.
        if (!(x0 <= right && y0 <= bottom && x2 >= left && y2 >= top))
            return;
        const float width = x2 - x0, height = y2 - y0;
        const float spanU = u2 - u0, spanV = v2 - v0;
        if (x0 < left)
        {
            // Texture coordinates follow the clip linearly: x 0 to 100 with u 0 to 1, cut at left
            // 64, gives u0 = 0.64.
            u0 += (left - x0) / width * spanU;
            x0 = left;
        }
        if (y0 < top)
        {
            v0 += (top - y0) / height * spanV;
            y0 = top;
        }
        if (x2 > right)
        {
            u2 += (right - x2) / width * spanU;
            x2 = right;
        }
        if (y2 > bottom)
        {
            v2 += (bottom - y2) / height * spanV;
            y2 = bottom;
        }
        SQuad quad = record.m_Quad;
        auto place = [](SQuadVertex& vertex, float x, float y, float u, float t) {
            vertex.x = x;
            vertex.y = y;
            vertex.u = u;
            vertex.v = t;
        };
        // Corners are rebuilt in the record's order from the clipped v0 and v2 values, keeping
        // every other vertex field.
        place(quad.v[0], x0, y0, u0, v0);
        place(quad.v[1], x2, y0, u2, v0);
        place(quad.v[2], x2, y2, u2, v2);
        place(quad.v[3], x0, y2, u0, v2);
        WriteVertices(*buffer, quad.v, 4);
        DrawPrimitive(PRIM_QUAD_LIST, buffer, 0, 1, nullptr);
        return;
    }

    // Anything else is two triangles, clipped edge by edge when it reaches outside the rectangle.
    static STriangle lists[2][MAX_CLIPPED_TRIANGLES];
    // A fan split along the v0 to v2 diagonal.
    lists[0][0] = STriangle{{v[0], v[1], v[2]}};
    lists[0][1] = STriangle{{v[0], v[2], v[3]}};
    int count = 2;
    int current = 0;
    const CDirtyRects::SPixelRect bounds = Bounds(record);
    // Clipping runs only when the bounding box leaves the cut; otherwise both triangles are drawn
    // unchanged.
    if (bounds.left < left || bounds.right > right || bounds.top < top || bounds.bottom > bottom)
    {
        for (EEdge edge : {EDGE_TOP, EDGE_RIGHT, EDGE_BOTTOM, EDGE_LEFT})
        {
            // The two static lists alternate as source and target, so after all four edges the
            // result is back in lists[0]. A count of 0 means the quad misses the cut.
            count = ClipTriangles(lists[current], count, lists[1 - current], edge, left, right, top, bottom);
            current = 1 - current;
            if (count == 0)
                return;
        }
    }
    WriteVertices(*buffer, lists[current], count * 3);
    DrawPrimitive(PRIM_TRIANGLE_LIST, buffer, 0, count, nullptr);
}

} // namespace Graphics
} // namespace Engine
