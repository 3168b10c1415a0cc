// The dirty-cell grid and the recorded-quad containers: cells of pixel rectangles, the merging of
// dirty cells into rectangles, the comparison of records, and the recorder's frame hooks on the
// recording driver (states of the redraw and the cutting of quads).
#include "RenderQueueTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Engine::Graphics;
using Engine::ref_ptr;
using QueueTest::CQueueGraphics;
using QueueTest::SDraw;
using Rects = std::vector<CDirtyRects::SPresentRect>;

namespace
{

// A recorded quad of an axis-aligned rectangle.
SRecordedQuad RectangleRecord(float x0, float y0, float x1, float y1, uint32_t color = 0xFFFFFFFFu)
{
    SRecordedQuad record;
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    // Corners go round from top-left to bottom-left, with u = 1 on the right-hand pair (vertices 1
    // and 2) and v = 1 on the lower pair (vertices 2 and 3).
    for (int i = 0; i < 4; ++i)
        record.m_Quad.v[i] = SQuadVertex{corners[i][0], corners[i][1], 0, 1, color, float(i == 1 || i == 2),
                                         float(i >= 2)};
    // The hash is taken after every field is set. Tests that change a record afterwards recompute
    // it the same way.
    record.m_nHash = record.ComputeHash();
    return record;
}

} // namespace

TEST(DirtyGrid, An800By600BufferHas13By13CellsAndTheLastColumnReachesPastIt)
{
    CQueueGraphics graphics(800, 600);
    CDirtyRects grid(&graphics);
    // Cells are 64 × 48 pixels here: 800 / 64 = 12.5 and 600 / 48 = 12.5 both become 13, so the
    // whole grid spans 832 × 624.
    EXPECT_EQ(grid.GetColumns(), 13);
    EXPECT_EQ(grid.GetRows(), 13);
    grid.SetCellsDirty(grid.GetGridRect());
    Rects rects;
    grid.BuildRects(grid.GetGridRect(), rects);
    EXPECT_EQ(rects, (Rects{{0, 832, 0, 624}}));

    graphics.Parameters().m_nWidth = 640;
    graphics.Parameters().m_nHeight = 480;
    // Resize picks up the new size from the parameters: 640 / 64 and 480 / 48 give exactly 10
    // cells each way.
    grid.Resize();
    grid.Clear();
    EXPECT_EQ(grid.GetColumns(), 10);
    EXPECT_EQ(grid.GetRows(), 10);
}

TEST(DirtyGrid, CellsAreInclusiveAndClippedToTheGrid)
{
    CQueueGraphics graphics(800, 600);
    CDirtyRects grid(&graphics);
    // Pixel and cell rectangles are {left, right, top, bottom}. A right or bottom edge on a cell
    // boundary, such as 64 or 48, takes in the cell beyond it, and so do 63.5 and 47. A rectangle
    // wholly off the grid, or one with a NaN edge, is outside.
    struct SCase
    {
        CDirtyRects::SPixelRect pixels;
        bool inside;
        CDirtyRects::SCellRect cells;
    } cases[] = {
        {{0, 64, 0, 48}, true, {0, 1, 0, 1}},
        {{0, 63.5f, 0, 47}, true, {0, 1, 0, 1}},
        {{64, 64, 48, 48}, true, {1, 1, 1, 1}},
        {{-100, 10, -5, 5}, true, {0, 1, 0, 1}},
        {{700, 5000, 500, 5000}, true, {10, 12, 10, 12}},
        {{-200, -65, 0, 10}, false, {}},
        {{900, 1000, 0, 10}, false, {}},
        {{0, 10, 700, 800}, false, {}},
        {{NAN, 10, 0, 10}, false, {}},
    };
    for (const SCase& c : cases)
    {
        CDirtyRects::SCellRect cells = grid.ToCells(c.pixels);
        // ClipCells trims the cells in place and returns false when nothing is left on the grid.
        // The cells are compared only when it returns true.
        ASSERT_EQ(grid.ClipCells(cells), c.inside) << c.pixels.left << " " << c.pixels.right;
        if (!c.inside)
            continue;
        EXPECT_EQ(cells.left, c.cells.left);
        EXPECT_EQ(cells.right, c.cells.right);
        EXPECT_EQ(cells.top, c.cells.top);
        EXPECT_EQ(cells.bottom, c.cells.bottom);
    }
}

TEST(DirtyGrid, AnLShapeGivesTheWidePairFirstThenTheSingleCell)
{
    CQueueGraphics graphics(800, 600);
    CDirtyRects grid(&graphics);
    // Cells are inclusive: this line marks columns 2 and 3 of row 4, and the next line marks
    // column 2 of row 5.
    grid.SetCellsDirty({2, 3, 4, 4});
    grid.SetCellsDirty({2, 2, 5, 5});
    Rects rects;
    grid.BuildRects(grid.GetGridRect(), rects);
    // Column 2 starts at 2 × 64 = 128 and row 4 at 4 × 48 = 192. The pair of area 2, {128, 256,
    // 192, 240}, therefore comes before the single cell below it.
    EXPECT_EQ(rects, (Rects{{128, 256, 192, 240}, {128, 192, 240, 288}}));
    EXPECT_TRUE(grid.IsDirty(2, 5)) << "building rectangles leaves the grid as it was";
}

TEST(DirtyGrid, MergedRectanglesCoverExactlyTheDirtyCellsLargestFirst)
{
    CQueueGraphics graphics(800, 600);
    CDirtyRects grid(&graphics);
    // A fixed seed keeps the 200 rounds the same from run to run.
    std::mt19937 random(1234);
    for (int round = 0; round < 200; ++round)
    {
        grid.Clear();
        const int marks = int(random() % 12);
        for (int i = 0; i < marks; ++i)
        {
            const int left = int(random() % 13), top = int(random() % 13);
            // A mark can reach up to three cells past column or row 12, beyond the 13 × 13 grid.
            grid.SetCellsDirty({left, left + int(random() % 4), top, top + int(random() % 4)});
        }
        // Within a part of the grid only.
        const CDirtyRects::SCellRect range{1, 11, 2, 12};
        Rects rects;
        grid.BuildRects(range, rects);
        int covered[13][13] = {};
        // This starts above any possible area, so the first rectangle passes the largest-first
        // check.
        int previousArea = 1 << 30;
        for (const CDirtyRects::SPresentRect& rect : rects)
        {
            ASSERT_EQ(rect.left % 64, 0);
            ASSERT_EQ(rect.top % 48, 0);
            // The area is counted in cells: a rectangle 128 pixels wide and 96 tall is 2 × 2 = 4.
            const int area = (rect.right - rect.left) / 64 * ((rect.bottom - rect.top) / 48);
            EXPECT_LE(area, previousArea) << "largest first";
            previousArea = area;
            for (int row = rect.top / 48; row < rect.bottom / 48; ++row)
                for (int column = rect.left / 64; column < rect.right / 64; ++column)
                    ++covered[row][column];
        }
        for (int row = 0; row < 13; ++row)
            for (int column = 0; column < 13; ++column)
            {
                const bool inRange = column >= 1 && column <= 11 && row >= 2 && row <= 12;
                // Exactly once: the rectangles neither overlap nor miss a dirty cell in range, and
                // they touch no other cell.
                ASSERT_EQ(covered[row][column], inRange && grid.IsDirty(column, row) ? 1 : 0)
                    << "round " << round << " cell " << column << "," << row;
            }
    }
}

TEST(RecordedQuads, EqualRecordsShareABucketEntryAndTheListKeepsEveryOne)
{
    CBufferedSpritesContainer container;
    const SRecordedQuad a = RectangleRecord(0, 0, 10, 10);
    // b differs from a only in its bottom edge, so it is a distinct record.
    const SRecordedQuad b = RectangleRecord(0, 0, 10, 11);
    container.Record(a);
    container.Record(a);
    container.Record(b);
    EXPECT_EQ(container.GetList().size(), 3u);
    EXPECT_EQ(container.GetDistinctCount(), 2);
    // Whether a and b share a bucket depends on their hashes, so the expected size follows
    // BucketOf rather than a fixed number.
    EXPECT_EQ(container.GetBucketSize(CBufferedSpritesContainer::BucketOf(a)),
              CBufferedSpritesContainer::BucketOf(a) == CBufferedSpritesContainer::BucketOf(b) ? 2 : 1);
    EXPECT_TRUE(container.Contains(a));
    // Insert returns false for a record already in its bucket.
    EXPECT_FALSE(container.Insert(CBufferedSpritesContainer::BucketOf(a), a));

    // Any field makes a difference: the state, the texture, one colour byte.
    SRecordedQuad other = a;
    other.m_nBlendEnable = 1;
    // A changed record needs its hash recomputed before lookups, as RectangleRecord does.
    other.m_nHash = other.ComputeHash();
    EXPECT_FALSE(container.Contains(other));
    other = a;
    // Flips the lowest bit of one vertex's colour.
    other.m_Quad.v[3].color ^= 1;
    other.m_nHash = other.ComputeHash();
    EXPECT_NE(other.m_nHash, a.m_nHash);
    EXPECT_FALSE(container.Contains(other));

    // With the buckets and the list cleared, Contains finds nothing and the distinct count is 0.
    container.ClearBuckets();
    container.ClearList();
    EXPECT_FALSE(container.Contains(a));
    EXPECT_EQ(container.GetDistinctCount(), 0);
}

TEST(RecordedQuads, RecordsKeepTheirTextureAliveUntilTheBucketsAreCleared)
{
    CQueueGraphics graphics;
    ref_ptr<CTexture> texture = graphics.MakeTexture("t", 4, 4);
    const LONG before = texture->GetRefCount();
    CBufferedSpritesContainer container;
    SQuadVertex vertices[8] = {};
    // The eight zeroed vertices make two equal quads, which is why a single bucket entry holds the
    // texture.
    container.RecordQuads({5, 6, 1}, vertices, 2, texture.Get());
    EXPECT_EQ(texture->GetRefCount(), before + 3) << "one bucket entry and two list entries";
    container.ClearBuckets();
    container.ClearList();
    EXPECT_EQ(texture->GetRefCount(), before);
}

TEST(RecordedQuads, ABucketGrowsFromEightByDoubling)
{
    CBufferedSpritesContainer container;
    for (int i = 0; i < 20; ++i)
    {
        SRecordedQuad record = RectangleRecord(float(i), 0, 10, 10);
        // Records go straight into bucket 7 whatever their hash. Each has a different left edge,
        // so none is refused as the bucket grows past 8 and 16 entries.
        ASSERT_TRUE(container.Insert(7, record));
    }
    EXPECT_EQ(container.GetBucketSize(7), 20);
}

// ---------------------------------------------------------------------------------------------
// The recorder's hooks on the recording driver.

namespace
{
class Recorder : public ::testing::Test
{
protected:
    CQueueGraphics graphics;

    // The queue is set up first, then EnableDirtyRects turns recording on with a live grid and
    // container.
    void SetUp() override
    {
        graphics.SetUpQueue();
        graphics.EnableDirtyRects();
    }
    void Record(const SRecordedQuad& record) { graphics.GetRecordedQuads()->Record(record); }
    // Called before each recorded frame. It clears the dirty grid and the driver's call and draw
    // logs, so later checks see only what the next FinishDirtyRects sends.
    void Frame()
    {
        graphics.GetDirtyRects()->Clear();
        graphics.calls.clear();
        graphics.draws.clear();
    }
};
} // namespace

TEST_F(Recorder, AnUnchangedFrameRedrawsNothingAndAChangedQuadIsCutToItsCells)
{
    Frame();
    Record(RectangleRecord(10, 10, 20, 20));
    graphics.FinishDirtyRects();
    ASSERT_EQ(graphics.draws.size(), 1u) << "a new quad is drawn";
    EXPECT_EQ(graphics.draws[0].vertices[0].x, 10.0f);

    Frame();
    Record(RectangleRecord(10, 10, 20, 20));
    graphics.FinishDirtyRects();
    // An identical record matches last frame's, so no cell turns dirty and nothing is redrawn.
    EXPECT_TRUE(graphics.draws.empty());
    EXPECT_FALSE(graphics.GetDirtyRects()->AnyDirty(graphics.GetDirtyRects()->GetGridRect()));

    // A background over the whole screen and a quad that moves into the next cell: the background
    // is drawn again only inside the cells of the old and the new box.
    Frame();
    // This frame only sets the records the next frame is compared with. Frame then discards what
    // it drew.
    Record(RectangleRecord(0, 0, 800, 600));
    Record(RectangleRecord(70, 10, 80, 20));
    graphics.FinishDirtyRects();
    Frame();
    Record(RectangleRecord(0, 0, 800, 600));
    Record(RectangleRecord(71, 10, 81, 20));
    graphics.FinishDirtyRects();
    // There are two draws: the background cut to the dirty block, then the moved quad. The rest of
    // the background is not drawn again.
    ASSERT_EQ(graphics.draws.size(), 2u);
    const std::vector<SQuadVertex>& background = graphics.draws[0].vertices;
    EXPECT_EQ(background[0].x, 64.0f);
    EXPECT_EQ(background[0].y, 0.0f);
    // Both boxes lie in columns 1 and 2 and rows 0 and 1 (cells are inclusive).
    EXPECT_EQ(background[2].x, 192.0f);
    EXPECT_EQ(background[2].y, 96.0f);
    // The background's u runs from 0 to 1 over 0 to 800 pixels, so cutting it at x = 64 gives u =
    // 64 / 800.
    EXPECT_FLOAT_EQ(background[0].u, 64.0f / 800);
    EXPECT_FLOAT_EQ(background[2].v, 96.0f / 600);
    EXPECT_EQ(graphics.draws[1].vertices[0].x, 71.0f) << "the moved quad lies inside the dirty cells";
}

TEST_F(Recorder, TheRedrawSetsEachRecordsStateThroughTheDriver)
{
    ref_ptr<CTexture> texture = graphics.MakeTexture("t", 4, 4);
    Frame();
    SRecordedQuad record = RectangleRecord(10, 10, 20, 20);
    record.m_pTexture = texture;
    record.m_nBlendSource = BLEND_ONE;
    record.m_nBlendDest = BLEND_ONE;
    record.m_nBlendEnable = 1;
    // The texture and blend fields were set after RectangleRecord hashed the record, so the hash
    // is taken again.
    record.m_nHash = record.ComputeHash();
    Record(record);
    graphics.FinishDirtyRects();
    // The list fixes the order as well as the arguments, each as the recording driver prints it:
    // the blend function, a state switch, texture t on stage 0, then the vertex lock and the draw.
    EXPECT_EQ(graphics.calls, (std::vector<std::string>{"SetBlendFunc(2,2,0)", "gSwitch(3,1)", "SetTexture(0,t)",
                                                        "Lock(0,112,1)", "DrawPrimitive(7,0,1)"}));
}

TEST_F(Recorder, AQuadThatIsNotARectangleIsClippedAsTriangles)
{
    Frame();
    Record(RectangleRecord(0, 0, 800, 600));
    SRecordedQuad diamond;
    const float corners[4][2] = {{100, 50}, {150, 100}, {100, 150}, {50, 100}};
    for (int i = 0; i < 4; ++i)
        diamond.m_Quad.v[i] = SQuadVertex{corners[i][0], corners[i][1], 0, 1, 0xFF0000FFu, corners[i][0] / 200,
                                          corners[i][1] / 200};
    // At each corner u and v are x / 200 and y / 200, and the cut triangles must keep that
    // relation.
    diamond.m_nHash = diamond.ComputeHash();
    Record(diamond);
    graphics.FinishDirtyRects();

    // The next frame changes only the cell (64..128, 48..96) inside the diamond's range: a quad
    // of no size on its corner dirties that one cell.
    Frame();
    Record(RectangleRecord(0, 0, 800, 600));
    Record(diamond);
    // A record of zero size at (64, 48) falls only in column 1, row 1, as the {64, 64, 48, 48}
    // case of the cell test shows. Being new, it dirties that one cell.
    Record(RectangleRecord(64, 48, 64, 48));
    graphics.FinishDirtyRects();
    ASSERT_EQ(graphics.draws.size(), 3u);
    const SDraw& triangles = graphics.draws[1];
    // The diamond is not an axis-aligned box, so its cut comes back as a triangle list.
    EXPECT_EQ(triangles.type, PRIM_TRIANGLE_LIST);
    ASSERT_GT(triangles.count, 0);
    // The area is summed over all triangles. The expected total is 3072 − 128 − 648 − 392 = 1904.
    float area = 0;
    for (int t = 0; t < triangles.count; ++t)
    {
        // Each triangle takes three consecutive vertices.
        const SQuadVertex* v = &triangles.vertices[size_t(t) * 3];
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_GE(v[k].x, 64.0f - 1e-3f);
            EXPECT_LE(v[k].x, 128.0f + 1e-3f);
            EXPECT_GE(v[k].y, 48.0f - 1e-3f);
            EXPECT_LE(v[k].y, 96.0f + 1e-3f);
            EXPECT_NEAR(v[k].u, v[k].x / 200, 1e-5) << "texture coordinates follow the cut";
            EXPECT_NEAR(v[k].v, v[k].y / 200, 1e-5);
        }
        // Each triangle's area is half the absolute cross product of two of its edges.
        area += std::fabs((v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y)) / 2;
    }
    // Of the cell the diamond |x - 100| + |y - 100| <= 50 leaves out the strip above y = 50
    // (2 x 64) and the two corners beside its upper edges (36 x 36 / 2 and 28 x 28 / 2).
    EXPECT_NEAR(area, 64.0f * 48 - 128 - 648 - 392, 0.05f);
}

TEST_F(Recorder, ThreeRecordedFramesCompareWithTheFrameBeforeTheLast)
{
    // With three recorded frames, each frame is compared with the one two frames back rather than
    // the previous one.
    graphics.SetThreeRecordedFrames(true);
    CBufferedSpritesContainer* first = graphics.GetRecordedQuads();
    Frame();
    Record(RectangleRecord(10, 10, 20, 20));
    graphics.FinishDirtyRects();
    Frame();
    Record(RectangleRecord(10, 10, 20, 20));
    graphics.FinishDirtyRects();
    EXPECT_EQ(graphics.draws.size(), 1u) << "compared with an empty container";
    EXPECT_EQ(graphics.GetLastRecordedQuads(), first) << "the first frame is the one compared with next";
    Frame();
    Record(RectangleRecord(10, 10, 20, 20));
    graphics.FinishDirtyRects();
    // The third frame is compared with the first, which recorded the same quad, so nothing is
    // redrawn.
    EXPECT_TRUE(graphics.draws.empty());
}

TEST_F(Recorder, BeginDirtyFrameForgetsEverythingRecorded)
{
    Frame();
    Record(RectangleRecord(10, 10, 20, 20));
    graphics.FinishDirtyRects();
    graphics.Parameters().m_nWidth = 1024;
    // BeginDirtyFrame picks up the new width (1024 / 64 = 16 columns) and empties the last frame's
    // records.
    graphics.BeginDirtyFrame();
    EXPECT_EQ(graphics.GetDirtyRects()->GetColumns(), 16);
    EXPECT_TRUE(graphics.GetLastRecordedQuads()->GetList().empty());
    graphics.DisableDirtyRects();
    // After DisableDirtyRects, recording is off and there is no container to record into.
    EXPECT_FALSE(graphics.IsRecording());
    EXPECT_EQ(graphics.GetRecordedQuads(), nullptr);
}
