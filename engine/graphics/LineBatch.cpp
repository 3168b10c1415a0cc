/*
 * Collects line segments from Begin, AddVertex and End calls into a fixed-size CPU array owned by
 * the graphics object's line batch. Flush then turns each pair of points into a line-list vertex,
 * applying the drawer's offset, a red/blue swap and the global alpha, and can clip each segment to
 * a rectangle before drawing. The open primitive mode is a single file-level global shared by
 * every drawer, so only one Begin/End sequence can be open at a time. Nothing is collected until
 * CreateBuffers has succeeded, and AppendSegment flushes on its own when the array fills.
 */
#include "engine/graphics/LineBatch.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/PackedColor.h"

#include <algorithm>

namespace Engine
{
namespace Graphics
{

namespace
{
// The mode of the open primitive, shared by every drawer.
int g_nLineMode = LINE_MODE_NONE;

// How far (in pixels) a cut end may lie beside the rectangle and still count as on its edge.
constexpr float CLIP_TOLERANCE = 1.0f / 1024.0f;

// Slides the end (px, py) of the segment through (ox, oy) along it onto x = edge.
void SlideToX(float& px, float& py, float ox, float oy, float edge)
{
    // Moves the end along the line through both points, so with end (-5,5), other end (5,5) and
    // edge 0, py = 5 + (0-5)*0/(-10) = 5; the caller makes sure px differs from ox.
    py = oy + (edge - ox) * (py - oy) / (px - ox);
    px = edge;
}

void SlideToY(float& px, float& py, float ox, float oy, float edge)
{
    // The same move with the axes swapped; py must differ from oy.
    px = ox + (edge - oy) * (px - ox) / (py - oy);
    py = edge;
}
} // namespace

bool ClipLineSegment(float& ax, float& ay, float& bx, float& by, float x, float y, float width, float height)
{
    const float right = x + width;
    const float bottom = y + height;
    // Quick rejection: the segment's bounding box lies wholly to one side of the rectangle.
    if (std::max(ax, bx) < x || std::max(ay, by) < y || std::min(ax, bx) > right || std::min(ay, by) > bottom)
        return false;
    // A vertical segment that passed the rejection already lies within the x range, and skipping
    // it avoids a division by zero in SlideToX.
    if (ax != bx)
    {
        // The ends are copied before either one moves, so the second end slides along the original
        // line toward the original first end.
        const float fromX = ax, fromY = ay, toX = bx, toY = by;
        if (ax < x || ax > right)
            SlideToX(ax, ay, toX, toY, ax < x ? x : right);
        if (bx < x || bx > right)
            SlideToX(bx, by, fromX, fromY, bx < x ? x : right);
    }
    // This pass works on the ends as the x pass left them, and the guard tests those updated
    // values.
    if (ay != by)
    {
        const float fromX = ax, fromY = ay, toX = bx, toY = by;
        if (ay < y || ay > bottom)
            SlideToY(ax, ay, toX, toY, ay < y ? y : bottom);
        if (by < y || by > bottom)
            SlideToY(bx, by, fromX, fromY, by < y ? y : bottom);
    }
    // A segment that passes beside a corner meets its bounding box but not the rectangle: its ends
    // slide outside it, and nothing of it is to be drawn.
    const auto outside = [&](float px, float py) {
        return px < x - CLIP_TOLERANCE || px > right + CLIP_TOLERANCE || py < y - CLIP_TOLERANCE ||
               py > bottom + CLIP_TOLERANCE;
    };
    // Example with the rectangle 0,0,10,10 and the segment (-3,1)-(1,-3): the x pass moves a to
    // (0,-2), then the y pass moves both ends to (-2,0), which lies outside, so the result is
    // false.
    return !outside(ax, ay) && !outside(bx, by);
}

// ---------------------------------------------------------------------------------------------
// CLineBatch

CLineBatch::CLineBatch(CGraphics* graphics)
    : m_nVertices(0), m_First{0.0f, 0.0f, 0.0f, LINE_COLOR}, m_Previous{0.0f, 0.0f, 0.0f, LINE_COLOR}, m_nPoints(0),
      m_nCapacity(0), m_pGraphics(graphics)
{
}

CLineBatch::~CLineBatch()
{
    ReleaseBuffers();
}

// Existing buffers are kept, so calling this again only empties the collected vertices.
bool CLineBatch::CreateBuffers()
{
    if (!m_pVertexBuffer)
    {
        m_pVertexBuffer = m_pGraphics->CreateVertexBuffer(CAPACITY, VERTEX_STRIDE, VERTEX_FORMAT_LINE, true);
        if (!m_pVertexBuffer)
            return false;
        m_pVertexBuffer->SetRestoreGroup(1);
    }
    if (!m_pVertices)
        m_pVertices = std::make_unique<SPoint[]>(CAPACITY);
    // Capacity is set even when both buffers already existed; AppendSegment compares against it.
    m_nCapacity = CAPACITY;
    m_nVertices = 0;
    return true;
}

void CLineBatch::ReleaseBuffers()
{
    m_pVertices.reset();
    m_pVertexBuffer.Reset();
    m_nCapacity = 0;
    m_nVertices = 0;
}

// ---------------------------------------------------------------------------------------------
// CLineDrawer

CLineDrawer::CLineDrawer(CGraphics* graphics)
    : m_pGraphics(graphics), m_bReserved(false), m_nReserved(-1), m_fOffsetX(0.0f), m_fOffsetY(0.0f),
      m_fOffsetZ(0.0f), m_bClip(false), m_fClipX(0.0f), m_fClipY(0.0f), m_fClipWidth(-1.0f), m_fClipHeight(-1.0f)
{
}

int CLineDrawer::GetMode()
{
    return g_nLineMode;
}

// Returns null when the drawer has no graphics object; the callers return early on null.
CLineBatch* CLineDrawer::Batch() const
{
    return m_pGraphics ? &m_pGraphics->GetLineBatch() : nullptr;
}

void CLineDrawer::Begin(int mode)
{
    // Begin leaves the point count alone; End is what resets it.
    g_nLineMode = mode;
}

void CLineDrawer::AddVertex(float x, float y, float z)
{
    CLineBatch* batch = Batch();
    if (!batch)
        return;
    const CLineBatch::SPoint point{x, y, z, LINE_COLOR};
    // Example with A, B, C: LOOP gives AB and BC, and End adds CA; STRIP gives AB and BC; PAIRS
    // gives only AB, and C waits for a partner.
    switch (g_nLineMode)
    {
    case LINE_MODE_LOOP:
        if (batch->m_nPoints == 0)
            batch->m_First = point;
        else
            AppendSegment(batch->m_Previous, point);
        batch->m_Previous = point;
        break;
    case LINE_MODE_STRIP:
        if (batch->m_nPoints > 0)
            AppendSegment(batch->m_Previous, point);
        batch->m_Previous = point;
        break;
    case LINE_MODE_PAIRS:
        // An even-numbered point opens a pair and an odd-numbered point closes it.
        if (batch->m_nPoints % 2 == 1)
            AppendSegment(batch->m_Previous, point);
        else
            batch->m_Previous = point;
        break;
    default:
        break;
    }
    // The count grows in every mode, including an unknown one, where the point is dropped.
    ++batch->m_nPoints;
}

void CLineDrawer::End()
{
    CLineBatch* batch = Batch();
    if (!batch)
        return;
    // End only closes the loop and resets the state; the segments are drawn at the next Flush.
    if (g_nLineMode == LINE_MODE_LOOP && batch->m_nPoints > 0)
        AppendSegment(batch->m_Previous, batch->m_First);
    batch->m_nPoints = 0;
    g_nLineMode = LINE_MODE_NONE;
}

void CLineDrawer::AppendSegment(const CLineBatch::SPoint& from, const CLineBatch::SPoint& to)
{
    // Both callers have already checked the batch for null.
    CLineBatch* batch = Batch();
    // Without buffers (no device, or the feature was not asked for) nothing is collected.
    if (!batch->m_pVertices || batch->m_nVertices + 2 > batch->m_nCapacity)
        return;
    batch->m_pVertices[batch->m_nVertices++] = from;
    batch->m_pVertices[batch->m_nVertices++] = to;
    // Flushing as soon as the array fills frees room for the next segment.
    if (batch->m_nVertices >= batch->m_nCapacity)
        Flush();
}

void CLineDrawer::Flush()
{
    CLineBatch* batch = Batch();
    if (!batch || batch->m_nVertices == 0)
        return;
    if (!batch->m_pVertexBuffer)
    {
        batch->m_nVertices = 0;
        return;
    }
    const int factor = GlobalAlphaFactor(m_pGraphics->GetGlobalAlpha());
    // Red and blue are swapped when the graphics object does not report swapped red/blue.
    const bool swap = !m_pGraphics->UsesSwappedRedBlue();
    CVertexBuffer& buffer = *batch->m_pVertexBuffer;
    buffer.Lock(0, CLineBatch::CAPACITY * CLineBatch::VERTEX_STRIDE, true);
    auto* out = static_cast<SLineVertex*>(buffer.GetLockedPointer());
    const auto vertex = [&](const CLineBatch::SPoint& point) {
        const uint32_t color = ScaleAlphaByFactor(swap ? SwapColorRedBlue(point.color) : point.color, factor);
        return SLineVertex{point.x + m_fOffsetX, point.y + m_fOffsetY, point.z + m_fOffsetZ, 1.0f, color};
    };
    int written = 0;
    // A failed lock leaves out null, which skips the loop, but Unlock still runs and the count is
    // still reset.
    for (int i = 0; out && i + 1 < batch->m_nVertices; i += 2)
    {
        CLineBatch::SPoint a = batch->m_pVertices[i];
        CLineBatch::SPoint b = batch->m_pVertices[i + 1];
        // Clipping works on copies, against the rectangle before the offsets are added in
        // vertex().
        if (m_bClip && !ClipLineSegment(a.x, a.y, b.x, b.y, m_fClipX, m_fClipY, m_fClipWidth, m_fClipHeight))
            continue;
        // Output is indexed by the segments kept, so a clipped-away segment leaves no gap in the
        // buffer.
        out[written * 2] = vertex(a);
        out[written * 2 + 1] = vertex(b);
        ++written;
    }
    buffer.Unlock();
    if (written > 0)
        m_pGraphics->DrawPrimitive(PRIM_LINE_LIST, batch->m_pVertexBuffer, 0, written, nullptr);
    batch->m_nVertices = 0;
}

} // namespace Graphics
} // namespace Engine
