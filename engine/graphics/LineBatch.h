#pragma once
// The 2-D line batch: thin opaque-black lines (separators and outlines of list controls). Callers
// describe polylines point by point through a CLineDrawer, as strips, closed loops or separate
// pairs; the batch turns them into segments, collects up to 1024 vertices and draws them with one
// line-list DrawPrimitive. One batch exists, embedded in the graphics object; the drawer is the
// caller's context and supplies an offset and an optional clip rectangle at flush time.
//
// Main thread only: the mode of the open primitive is one value for the whole program.

#include "engine/core/Referenced.h"
#include "engine/graphics/VertexBuffer.h"

#include <cstdint>
#include <memory>

namespace Engine
{
namespace Graphics
{

class CGraphics;

// How the points of a primitive become segments.
enum ELineMode
{
    // Points are counted but make no segments.
    LINE_MODE_NONE = 0,
    // Each point after the first is joined to the one before.
    LINE_MODE_STRIP = 1,
    // A strip that End closes back to its first point.
    LINE_MODE_LOOP = 2,
    // Points two by two form separate segments.
    LINE_MODE_PAIRS = 3,
};

// Packed opaque black (red in the lowest byte): the colour of every line.
constexpr uint32_t LINE_COLOR = 0xFF000000u;

// One vertex of the line batch's vertex buffer (20 bytes, VERTEX_FORMAT_LINE).
struct SLineVertex
{
    float x;
    float y;
    float z;
    float rhw;
    uint32_t color;
};
static_assert(sizeof(SLineVertex) == 20, "the line batch's vertex stride is 20 bytes");

class CLineBatch
{
public:
    static constexpr int CAPACITY = 1024;
    static constexpr int VERTEX_STRIDE = 20;

    // A collected point before the drawer's offset is added.
    struct SPoint
    {
        float x;
        float y;
        float z;
        uint32_t color;
    };

    // Empty: no buffer and no room until the graphics object has a device.
    explicit CLineBatch(CGraphics* graphics);
    ~CLineBatch();
    CLineBatch(const CLineBatch&) = delete;
    CLineBatch& operator=(const CLineBatch&) = delete;

    // The dynamic vertex buffer of 1024 line vertices (restore group 1) and the vertex array;
    // false when the driver makes no buffer.
    bool CreateBuffers();
    void ReleaseBuffers();
    bool IsReady() const { return m_pVertices != nullptr && m_pVertexBuffer; }

    // Vertices collected and not drawn yet (two per segment).
    int GetVertexCount() const { return m_nVertices; }
    const SPoint* GetVertices() const { return m_pVertices.get(); }
    int GetCapacity() const { return m_nCapacity; }
    ref_ptr<CVertexBuffer> GetVertexBuffer() const { return m_pVertexBuffer; }

private:
    friend class CLineDrawer;

    ref_ptr<CVertexBuffer> m_pVertexBuffer;
    int m_nVertices;
    // The first point of the open primitive (loops close back to it) and the last one added.
    SPoint m_First;
    SPoint m_Previous;
    int m_nPoints;
    int m_nCapacity;
    CGraphics* m_pGraphics;
    std::unique_ptr<SPoint[]> m_pVertices;
};

// The caller's handle on the line batch. All drawers share the graphics object's one batch, so a
// flush, whoever starts it, draws every segment collected so far with this drawer's offset and
// clip rectangle.
class CLineDrawer
{
public:
    explicit CLineDrawer(CGraphics* graphics);

    // Opens a primitive of the mode (ELineMode; any other value collects nothing).
    void Begin(int mode);
    // Adds a point to the open primitive; a segment that fills the batch flushes it at once.
    void AddVertex(float x, float y, float z);
    // A loop with points gets its closing segment; the primitive is closed. Segments stay
    // collected until the next flush.
    void End();
    // Draws the collected segments as one line list and empties the batch.
    void Flush();

    // The mode of the open primitive, LINE_MODE_NONE when none is open.
    static int GetMode();

    void SetOffset(float x, float y, float z)
    {
        m_fOffsetX = x;
        m_fOffsetY = y;
        m_fOffsetZ = z;
    }
    // x, y, width, height.
    void SetClipRect(float x, float y, float width, float height)
    {
        m_fClipX = x;
        m_fClipY = y;
        m_fClipWidth = width;
        m_fClipHeight = height;
    }
    void EnableClip(bool enable) { m_bClip = enable; }
    CGraphics* GetGraphics() const { return m_pGraphics; }

private:
    // Stores the segment's two vertices; flushes when they fill the batch.
    void AppendSegment(const CLineBatch::SPoint& from, const CLineBatch::SPoint& to);
    CLineBatch* Batch() const;

    CGraphics* m_pGraphics;
    // Kept for the drawing contexts that carry them; not read by the line batch.
    bool m_bReserved;
    int m_nReserved;
    float m_fOffsetX;
    float m_fOffsetY;
    float m_fOffsetZ;
    bool m_bClip;
    float m_fClipX;
    float m_fClipY;
    float m_fClipWidth;
    float m_fClipHeight;
};

// Cuts the segment (ax, ay)-(bx, by) to the rectangle (x, y, width, height): each end beyond a
// vertical edge slides along the segment onto it, then each end beyond a horizontal edge. False
// when nothing of the segment lies inside.
bool ClipLineSegment(float& ax, float& ay, float& bx, float& by, float x, float y, float width, float height);

} // namespace Graphics
} // namespace Engine
