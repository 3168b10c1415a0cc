/*
 * Keeps the grid of dirty screen cells and one frame's store of recorded quads. The grid takes its
 * size from the graphics object's back-buffer parameters. Pixel rectangles become inclusive cell
 * ranges through ToCells, are clamped by ClipCells and then marked. BuildRects turns the marked
 * cells back into pixel rectangles by repeatedly taking the largest all-dirty rectangle from a
 * scratch copy, leaving the marks themselves untouched. A recorded quad is hashed over its raw
 * vertex words, texture pointer and blend state; the container files each record under its hash
 * modulo 512, holding equal records once, while its list keeps every record in call order.
 */
#include "engine/graphics/DirtyRects.h"

#include "engine/graphics/Graphics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Engine
{
namespace Graphics
{

namespace
{
// Cell indexes are kept within this range, far beyond any grid, so that no conversion overflows.
constexpr float CELL_LIMIT = 1073741824.0f;

// Clamping before the cast keeps the conversion defined for huge and infinite values. NaN never
// reaches this point, because ToCells filters it first.
int CellIndex(float value)
{
    return static_cast<int>(std::clamp(value, -CELL_LIMIT, CELL_LIMIT));
}

// Folds a pointer into one hash word by XOR of its upper and lower 32 bits. With 32-bit pointers
// the upper half is zero, so the word is the pointer itself.
uint32_t PointerWord(const void* pointer)
{
    const uint64_t value = reinterpret_cast<uintptr_t>(pointer);
    return static_cast<uint32_t>(value ^ (value >> 32));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// CDirtyRects

CDirtyRects::CDirtyRects(CGraphics* graphics)
    : m_fReciprocalCellWidth(1.0f / CELL_WIDTH), m_fReciprocalCellHeight(1.0f / CELL_HEIGHT), m_pGraphics(graphics),
      m_nColumns(-1), m_nRows(-1), m_nWidth(-1), m_nHeight(-1), m_nCellWidth(CELL_WIDTH), m_nCellHeight(CELL_HEIGHT)
{
    // The size fields start at -1, which no clamped size equals, so this first Resize always
    // builds the arrays.
    Resize();
    Clear();
}

void CDirtyRects::Resize()
{
    const int width = m_pGraphics ? std::max(m_pGraphics->GetParams().m_nWidth, 0) : 0;
    const int height = m_pGraphics ? std::max(m_pGraphics->GetParams().m_nHeight, 0) : 0;
    if (width == m_nWidth && height == m_nHeight)
        return;
    m_nWidth = width;
    m_nHeight = height;
    m_fReciprocalCellWidth = 1.0f / static_cast<float>(m_nCellWidth);
    m_fReciprocalCellHeight = 1.0f / static_cast<float>(m_nCellHeight);
    // Rounds up in 64 bits so that a partial last column or row still gets a cell: 800 x 600 gives
    // (800 + 63) / 64 = 13 columns and (600 + 47) / 48 = 13 rows, the last of each half on screen.
    const int columns = static_cast<int>((int64_t(width) + m_nCellWidth - 1) / m_nCellWidth);
    const int rows = static_cast<int>((int64_t(height) + m_nCellHeight - 1) / m_nCellHeight);
    // A size change that keeps the same cell counts also keeps the arrays and their marks.
    if (columns == m_nColumns && rows == m_nRows)
        return;
    m_nColumns = columns;
    m_nRows = rows;
    const size_t cells = size_t(columns) * size_t(rows);
    m_Cells.assign(cells, 0);
    m_Scratch.assign(cells, 0);
    m_Histogram.assign(size_t(columns) * 4 + 1, 0);
}

void CDirtyRects::Clear()
{
    std::fill(m_Cells.begin(), m_Cells.end(), uint8_t(0));
}

CDirtyRects::SCellRect CDirtyRects::ToCells(const SPixelRect& rect) const
{
    // Any NaN coordinate yields an inverted rectangle with right -1, which ClipCells rejects, so
    // the quad marks nothing.
    if (std::isnan(rect.left) || std::isnan(rect.right) || std::isnan(rect.top) || std::isnan(rect.bottom))
        return SCellRect{0, -1, 0, -1};
    // Floor on the near side and ceil on the far side, with the far index inclusive: x from 70 to
    // 100 gives floor(1.09) = 1 and ceil(1.56) = 2, so columns 1 and 2.
    return SCellRect{CellIndex(std::floor(rect.left * m_fReciprocalCellWidth)),
                     CellIndex(std::ceil(rect.right * m_fReciprocalCellWidth)),
                     CellIndex(std::floor(rect.top * m_fReciprocalCellHeight)),
                     CellIndex(std::ceil(rect.bottom * m_fReciprocalCellHeight))};
}

bool CDirtyRects::ClipCells(SCellRect& rect) const
{
    if (rect.right < 0 || rect.bottom < 0 || rect.left >= m_nColumns || rect.top >= m_nRows ||
        rect.left > rect.right || rect.top > rect.bottom)
        return false;
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, m_nColumns - 1);
    rect.bottom = std::min(rect.bottom, m_nRows - 1);
    return true;
}

void CDirtyRects::SetCellsDirty(SCellRect rect)
{
    if (!ClipCells(rect))
        return;
    for (int row = rect.top; row <= rect.bottom; ++row)
    {
        uint8_t* cells = m_Cells.data() + size_t(row) * m_nColumns;
        std::fill(cells + rect.left, cells + rect.right + 1, uint8_t(1));
    }
}

bool CDirtyRects::IsDirty(int column, int row) const
{
    if (column < 0 || row < 0 || column >= m_nColumns || row >= m_nRows)
        return false;
    return m_Cells[size_t(row) * m_nColumns + column] != 0;
}

bool CDirtyRects::AnyDirty(SCellRect rect) const
{
    if (!ClipCells(rect))
        return false;
    for (int row = rect.top; row <= rect.bottom; ++row)
    {
        const uint8_t* cells = m_Cells.data() + size_t(row) * m_nColumns;
        for (int column = rect.left; column <= rect.right; ++column)
            if (cells[column])
                return true;
    }
    return false;
}

void CDirtyRects::BuildRects(SCellRect rect, std::vector<SPresentRect>& out)
{
    if (!ClipCells(rect))
        return;
    const int columns = rect.right - rect.left + 1;
    // The search erases what it emits, so it works on a copy of the clipped rows; m_Cells keeps
    // its marks for later AnyDirty and BuildRects calls.
    std::memcpy(m_Scratch.data() + size_t(rect.top) * m_nColumns, m_Cells.data() + size_t(rect.top) * m_nColumns,
                size_t(rect.bottom - rect.top + 1) * m_nColumns);
    int* heights = m_Histogram.data();
    int* leftLimit = heights + columns;
    int* rightLimit = leftLimit + columns;
    int* stack = rightLimit + columns;

    // Each pass treats the run of dirty cells above every cell as a histogram bar and keeps the
    // largest rectangle under any row's bars. It then emits and erases that rectangle, repeating
    // until no dirty cell is left.
    for (;;)
    {
        std::fill(heights, heights + columns, 0);
        int dirtyCells = 0;
        int bestArea = 0, bestLeft = 0, bestWidth = 0, bestHeight = 0, bestBottom = 0;
        for (int row = rect.top; row <= rect.bottom; ++row)
        {
            const uint8_t* cells = m_Scratch.data() + size_t(row) * m_nColumns + rect.left;
            for (int x = 0; x < columns; ++x)
            {
                if (cells[x])
                {
                    ++heights[x];
                    ++dirtyCells;
                }
                else
                {
                    heights[x] = 0;
                }
            }
            // The nearest lower column on each side, by monotonic stacks.
            int top = 0;
            for (int x = 0; x < columns; ++x)
            {
                // Popping bars of equal height leaves leftLimit as the nearest strictly lower
                // column to the left, or -1; the next scan gives rightLimit the same on the right,
                // or columns.
                while (top > 0 && heights[stack[top - 1]] >= heights[x])
                    --top;
                leftLimit[x] = top > 0 ? stack[top - 1] : -1;
                stack[top++] = x;
            }
            top = 0;
            for (int x = columns - 1; x >= 0; --x)
            {
                while (top > 0 && heights[stack[top - 1]] >= heights[x])
                    --top;
                rightLimit[x] = top > 0 ? stack[top - 1] : columns;
                stack[top++] = x;
            }
            for (int x = 0; x < columns; ++x)
            {
                // Heights 1, 2, 2, 1 give at x = 0 width 4 and area 4, and at x = 1 limits 0 and
                // 3, width 2 and area 4 again; the strict comparison keeps the first one found.
                const int width = rightLimit[x] - leftLimit[x] - 1;
                const int area = heights[x] * width;
                if (area > bestArea)
                {
                    bestArea = area;
                    bestLeft = leftLimit[x] + 1;
                    bestWidth = width;
                    bestHeight = heights[x];
                    bestBottom = row;
                }
            }
        }
        if (bestArea == 0)
            return;
        const int left = rect.left + bestLeft;
        const int topRow = bestBottom - bestHeight + 1;
        // Right and bottom are exclusive: cells 2 and 3 of row 1 give x 128 to 256 and y 48 to 96.
        out.push_back(SPresentRect{m_nCellWidth * left, m_nCellWidth * (left + bestWidth), m_nCellHeight * topRow,
                                   m_nCellHeight * (bestBottom + 1)});
        // The rectangle took every remaining dirty cell, so another pass would find nothing.
        if (bestArea == dirtyCells)
            return;
        for (int row = topRow; row <= bestBottom; ++row)
        {
            uint8_t* cells = m_Scratch.data() + size_t(row) * m_nColumns;
            std::fill(cells + left, cells + left + bestWidth, uint8_t(0));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// SRecordedQuad

uint32_t SRecordedQuad::ComputeHash() const
{
    // Floats are hashed by bit pattern, so 0.0 and -0.0 hash apart. operator== compares the same
    // bytes, so records with equal bytes hash alike.
    uint32_t words[32];
    static_assert(sizeof(SQuad) == 28 * sizeof(uint32_t));
    std::memcpy(words, &m_Quad, sizeof(SQuad));
    words[28] = PointerWord(m_pTexture.Get());
    words[29] = static_cast<uint32_t>(m_nBlendSource);
    words[30] = static_cast<uint32_t>(m_nBlendDest);
    words[31] = static_cast<uint32_t>(m_nBlendEnable);
    uint32_t hash = 0;
    for (int i = 0; i < 32; i += 4)
        hash = std::rotl(hash + words[i], 11) ^ words[i + 3] ^ std::rotl(words[i + 1], 18) ^
               std::rotl(words[i + 2], 25);
    return hash;
}

bool SRecordedQuad::operator==(const SRecordedQuad& other) const
{
    // The stored hashes are compared first, so both records must have been hashed after their last
    // change. Textures match by pointer, vertices byte for byte.
    return m_nHash == other.m_nHash && m_pTexture.Get() == other.m_pTexture.Get() &&
           m_nBlendSource == other.m_nBlendSource && m_nBlendDest == other.m_nBlendDest &&
           m_nBlendEnable == other.m_nBlendEnable && std::memcmp(&m_Quad, &other.m_Quad, sizeof(SQuad)) == 0;
}

// ---------------------------------------------------------------------------------------------
// CBufferedSpritesContainer

CBufferedSpritesContainer::CBufferedSpritesContainer() = default;

bool CBufferedSpritesContainer::Insert(int bucket, const SRecordedQuad& record)
{
    if (bucket < 0 || bucket >= BUCKET_COUNT)
        return false;
    std::vector<SRecordedQuad>& entries = m_Buckets[bucket];
    for (const SRecordedQuad& entry : entries)
        if (entry == record)
            return false;
    // The first push reserves 8 entries and each full bucket doubles: 8, 16, 32.
    if (entries.size() == entries.capacity())
        entries.reserve(entries.empty() ? FIRST_BUCKET_CAPACITY : entries.capacity() * 2);
    entries.push_back(record);
    return true;
}

bool CBufferedSpritesContainer::Contains(int bucket, const SRecordedQuad& record) const
{
    if (bucket < 0 || bucket >= BUCKET_COUNT)
        return false;
    for (const SRecordedQuad& entry : m_Buckets[bucket])
        if (entry == record)
            return true;
    return false;
}

void CBufferedSpritesContainer::ClearBuckets()
{
    for (std::vector<SRecordedQuad>& entries : m_Buckets)
        entries.clear();
}

void CBufferedSpritesContainer::Record(const SRecordedQuad& record)
{
    // Insert's refusal of a duplicate is ignored: a quad drawn twice in a frame is in the list
    // twice but in its bucket once.
    Insert(BucketOf(record), record);
    m_List.push_back(record);
}

void CBufferedSpritesContainer::RecordQuads(const SState& state, const SQuadVertex* vertices, int quadCount,
                                            CTexture* texture)
{
    SRecordedQuad record;
    record.m_pTexture = texture;
    record.m_nBlendSource = state.m_nBlendSource;
    record.m_nBlendDest = state.m_nBlendDest;
    record.m_nBlendEnable = state.m_nBlendEnable;
    for (int quad = 0; quad < quadCount; ++quad)
    {
        // Quad n is vertices 4n to 4n + 3. State and texture stay as set before the loop, so only
        // the vertices and the hash change per record.
        std::memcpy(&record.m_Quad, vertices + size_t(quad) * 4, sizeof(SQuad));
        record.m_nHash = record.ComputeHash();
        Record(record);
    }
}

int CBufferedSpritesContainer::GetDistinctCount() const
{
    int count = 0;
    for (const std::vector<SRecordedQuad>& entries : m_Buckets)
        count += static_cast<int>(entries.size());
    return count;
}

} // namespace Graphics
} // namespace Engine
