#pragma once
// Dirty rectangles: what lets the software driver redraw and present only what changed since the
// last frame. In recording mode every 2-D quad is recorded with its render state into a
// CBufferedSpritesContainer instead of being drawn; at the end of the frame the graphics object
// compares this frame's records with the last frame's (CGraphics::FinishDirtyRects), marks the
// screen cells of every quad that appeared, disappeared or changed in the CDirtyRects grid,
// redraws the recorded quads cut to the dirty cells, and the present copies only those cells.
//
// Cells are 64 x 48 pixels. Main thread only; the scratch lists of the rectangle builder belong to
// the one grid. Depends on the shared objects, the engine texture and the quad layout of the
// render queue (DrawCommand.h).

#include "engine/core/Referenced.h"
#include "engine/graphics/DrawCommand.h"

#include <cstdint>
#include <vector>

namespace Engine
{
namespace Graphics
{

class CGraphics;

class CDirtyRects : public CReferenced
{
public:
    static constexpr int CELL_WIDTH = 64;
    static constexpr int CELL_HEIGHT = 48;

    // Columns and rows, all inclusive.
    struct SCellRect
    {
        int left;
        int right;
        int top;
        int bottom;
    };
    // Pixels as floats: the input form.
    struct SPixelRect
    {
        float left;
        float right;
        float top;
        float bottom;
    };
    // Pixels as ints, right and bottom exclusive: the output form, what the present copies.
    struct SPresentRect
    {
        int left;
        int right;
        int top;
        int bottom;

        bool operator==(const SPresentRect&) const = default;
    };

    // Sized for the graphics object's back buffer, every cell clean.
    explicit CDirtyRects(CGraphics* graphics);

    // Takes the size of the graphics object's back buffer when it changed; the cells are undefined
    // until the next Clear when the number of columns or rows changed.
    void Resize();
    // Every cell clean.
    void Clear();
    // The cells a pixel rectangle touches; a rectangle ending exactly on a cell boundary also
    // covers the next cell.
    SCellRect ToCells(const SPixelRect& rect) const;
    // False when the rectangle lies outside the grid; otherwise clamps it to the grid.
    bool ClipCells(SCellRect& rect) const;
    void SetCellsDirty(SCellRect rect);
    bool IsDirty(int column, int row) const;
    // Whether any cell of the (clipped) rectangle is dirty.
    bool AnyDirty(SCellRect rect) const;
    // Appends disjoint rectangles, largest first, that cover exactly the dirty cells inside the
    // (clipped) rectangle. They may reach past the back buffer's right and bottom edges.
    void BuildRects(SCellRect rect, std::vector<SPresentRect>& out);
    // The whole grid as a cell rectangle.
    SCellRect GetGridRect() const { return SCellRect{0, m_nColumns - 1, 0, m_nRows - 1}; }

    int GetColumns() const { return m_nColumns; }
    int GetRows() const { return m_nRows; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    bool HasCells() const { return m_nColumns > 0 && m_nRows > 0; }

private:
    float m_fReciprocalCellWidth;
    float m_fReciprocalCellHeight;
    std::vector<uint8_t> m_Scratch;
    std::vector<uint8_t> m_Cells;
    // Heights, left limits, right limits and the stack of the largest-rectangle search.
    std::vector<int> m_Histogram;
    CGraphics* m_pGraphics;
    int m_nColumns;
    int m_nRows;
    int m_nWidth;
    int m_nHeight;
    int m_nCellWidth;
    int m_nCellHeight;
};

// A recorded quad: its four vertices, texture and blend state, compared word by word.
struct SRecordedQuad
{
    SQuad m_Quad;
    ref_ptr<CTexture> m_pTexture;
    int m_nBlendSource = 2;
    int m_nBlendDest = 2;
    int m_nBlendEnable = 0;
    uint32_t m_nHash = 0;

    // The hash of the vertices, the texture and the blend state.
    uint32_t ComputeHash() const;
    bool operator==(const SRecordedQuad& other) const;
};

// The recorded quads of one frame: a hash table holding every distinct quad once, and the list
// of every quad in recording order.
class CBufferedSpritesContainer : public CReferenced
{
public:
    static constexpr int BUCKET_COUNT = 512;
    static constexpr int FIRST_BUCKET_CAPACITY = 8;

    // The blend state recorded with quads.
    struct SState
    {
        int m_nBlendSource;
        int m_nBlendDest;
        int m_nBlendEnable;
    };

    CBufferedSpritesContainer();

    // Appends a copy to the bucket; false when an equal record is there already.
    bool Insert(int bucket, const SRecordedQuad& record);
    bool Contains(int bucket, const SRecordedQuad& record) const;
    bool Contains(const SRecordedQuad& record) const { return Contains(BucketOf(record), record); }
    // Empties every bucket (dropping their texture references), keeping the memory.
    void ClearBuckets();
    // Empties the list.
    void ClearList() { m_List.clear(); }
    // Builds a record of each quad of four consecutive vertices, hashes it, puts it in its bucket
    // and appends it to the list.
    void RecordQuads(const SState& state, const SQuadVertex* vertices, int quadCount, CTexture* texture);
    // A record that is already hashed.
    void Record(const SRecordedQuad& record);

    static int BucketOf(const SRecordedQuad& record) { return int(record.m_nHash % BUCKET_COUNT); }
    const std::vector<SRecordedQuad>& GetList() const { return m_List; }
    int GetBucketSize(int bucket) const { return int(m_Buckets[bucket].size()); }
    // Distinct records held by the buckets.
    int GetDistinctCount() const;

private:
    std::vector<SRecordedQuad> m_Buckets[BUCKET_COUNT];
    std::vector<SRecordedQuad> m_List;
};

} // namespace Graphics
} // namespace Engine
