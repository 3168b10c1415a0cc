// The 2-D line batch: strips, loops and pairs turned into segments, the flush of a full batch,
// the global alpha, the drawer's offset and the clipping of segments to its rectangle.
#include "RenderQueueTestSupport.h"

#include "engine/graphics/LineBatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using Engine::Graphics::CLineBatch;
using Engine::Graphics::CLineDrawer;
using Engine::Graphics::SLineVertex;
using GraphicsTest::Text;

// One line-list draw as the driver received it: its segments as text "(x,y)-(x,y)".
struct SLineDraw
{
    int type;
    int first;
    int count;
    std::vector<std::string> segments;
    std::vector<uint32_t> colors;
};

std::string Point(const SLineVertex& v)
{
    return Text("(%g,%g)", double(v.x), double(v.y));
}

// The recording driver with a vertex buffer in memory; every draw reads its line vertices back.
class CLineGraphics : public GraphicsTest::CRecordingGraphics
{
public:
    bool swappedRedBlue = true;
    std::vector<SLineDraw> draws;

    ~CLineGraphics() override { m_LineBatch.ReleaseBuffers(); }
    bool UsesSwappedRedBlue() override { return swappedRedBlue; }
    Engine::ref_ptr<Engine::Graphics::CVertexBuffer> CreateVertexBuffer(int count, int stride, int flags,
                                                                        bool dynamic) override
    {
        calls.push_back(Text("CreateVertexBuffer(%d,%d,%d,%d)", count, stride, flags, dynamic));
        return new QueueTest::CMemoryVertexBuffer(this, &calls, count, stride);
    }
    void DrawPrimitive(int type, const Engine::ref_ptr<Engine::Graphics::CVertexBuffer>& vertices, int first, int count,
                       const Engine::ref_ptr<Engine::Graphics::CIndexBuffer>& indices) override
    {
        CRecordingGraphics::DrawPrimitive(type, vertices, first, count, indices);
        SLineDraw draw{type, first, count, {}, {}};
        const auto* buffer = static_cast<QueueTest::CMemoryVertexBuffer*>(vertices.Get());
        EXPECT_LE(size_t(first + count) * 2 * sizeof(SLineVertex), buffer->Bytes());
        for (int i = first; i < first + count && size_t(i + 1) * 2 * sizeof(SLineVertex) <= buffer->Bytes(); ++i)
        {
            SLineVertex v[2];
            std::memcpy(v, buffer->Memory() + size_t(i) * 2 * sizeof(SLineVertex), sizeof(v));
            draw.segments.push_back(Point(v[0]) + "-" + Point(v[1]));
            draw.colors.push_back(v[0].color);
            draw.colors.push_back(v[1].color);
            EXPECT_EQ(v[0].rhw, 1.0f);
        }
        draws.push_back(draw);
    }
};

class LineBatch : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Graphics.GetLineBatch().CreateBuffers()); }
    void TearDown() override
    {
        // The mode is one value for the program: no test leaves a primitive open.
        m_Drawer.End();
    }
    void Add(const std::vector<std::pair<float, float>>& points)
    {
        for (const auto& [x, y] : points)
            m_Drawer.AddVertex(x, y, 0.0f);
    }

    CLineGraphics m_Graphics;
    CLineDrawer m_Drawer{&m_Graphics};
};

TEST_F(LineBatch, BuffersAreOneDynamicLineBufferRestoredInGroupOne)
{
    CLineBatch& batch = m_Graphics.GetLineBatch();
    EXPECT_EQ(m_Graphics.Starting("CreateVertexBuffer"), (std::vector<std::string>{"CreateVertexBuffer(1024,20,11,1)"}));
    EXPECT_EQ(batch.GetCapacity(), 1024);
    EXPECT_EQ(batch.GetVertexBuffer()->GetRestoreGroup(), 1);
    batch.ReleaseBuffers();
    EXPECT_EQ(batch.GetCapacity(), 0);
    EXPECT_FALSE(batch.GetVertexBuffer());
    // Without buffers points are taken and nothing is collected or drawn.
    m_Drawer.Begin(Engine::Graphics::LINE_MODE_STRIP);
    Add({{0, 0}, {1, 1}, {2, 2}});
    m_Drawer.End();
    m_Drawer.Flush();
    EXPECT_EQ(batch.GetVertexCount(), 0);
    EXPECT_TRUE(m_Graphics.draws.empty());
}

TEST_F(LineBatch, EachModeTurnsItsPointsIntoSegments)
{
    const std::vector<std::pair<float, float>> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct SCase
    {
        int mode;
        std::vector<std::pair<float, float>> points;
        std::vector<std::string> segments;
    };
    const SCase cases[] = {
        // A loop closes from its last point back to its first.
        {Engine::Graphics::LINE_MODE_LOOP, square, {"(0,0)-(10,0)", "(10,0)-(10,10)", "(10,10)-(0,10)", "(0,10)-(0,0)"}},
        {Engine::Graphics::LINE_MODE_STRIP, square, {"(0,0)-(10,0)", "(10,0)-(10,10)", "(10,10)-(0,10)"}},
        // The fifth point has no partner.
        {Engine::Graphics::LINE_MODE_PAIRS, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {"(0,0)-(1,0)", "(2,0)-(3,0)"}},
        // A loop of one point closes onto itself.
        {Engine::Graphics::LINE_MODE_LOOP, {{5, 5}}, {"(5,5)-(5,5)"}},
        {Engine::Graphics::LINE_MODE_NONE, square, {}},
        {7, square, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(Text("mode %d", c.mode));
        m_Graphics.draws.clear();
        m_Drawer.Begin(c.mode);
        EXPECT_EQ(CLineDrawer::GetMode(), c.mode);
        Add(c.points);
        m_Drawer.End();
        EXPECT_EQ(CLineDrawer::GetMode(), Engine::Graphics::LINE_MODE_NONE);
        m_Drawer.Flush();
        if (c.segments.empty())
        {
            EXPECT_TRUE(m_Graphics.draws.empty());
            continue;
        }
        ASSERT_EQ(m_Graphics.draws.size(), 1u);
        const SLineDraw& draw = m_Graphics.draws[0];
        EXPECT_EQ(draw.type, Engine::Graphics::PRIM_LINE_LIST);
        EXPECT_EQ(draw.first, 0);
        EXPECT_EQ(draw.count, int(c.segments.size()));
        EXPECT_EQ(draw.segments, c.segments);
    }
}

TEST_F(LineBatch, PrimitivesShareOneFlushAndANewPrimitiveStartsAfresh)
{
    m_Drawer.Begin(Engine::Graphics::LINE_MODE_STRIP);
    Add({{0, 0}, {1, 0}});
    m_Drawer.End();
    // The first point of this strip is not joined to the last one of the strip before.
    m_Drawer.Begin(Engine::Graphics::LINE_MODE_STRIP);
    Add({{5, 5}, {6, 5}});
    m_Drawer.End();
    EXPECT_TRUE(m_Graphics.draws.empty());
    m_Drawer.Flush();
    ASSERT_EQ(m_Graphics.draws.size(), 1u);
    EXPECT_EQ(m_Graphics.draws[0].segments, (std::vector<std::string>{"(0,0)-(1,0)", "(5,5)-(6,5)"}));
    // Flushing again draws nothing.
    m_Drawer.Flush();
    EXPECT_EQ(m_Graphics.draws.size(), 1u);
}

TEST_F(LineBatch, TheFiveHundredTwelfthSegmentFlushesAllAtOnce)
{
    m_Drawer.Begin(Engine::Graphics::LINE_MODE_PAIRS);
    for (int i = 0; i < 511; ++i)
        Add({{float(i), 0}, {float(i), 1}});
    EXPECT_TRUE(m_Graphics.draws.empty());
    EXPECT_EQ(m_Graphics.GetLineBatch().GetVertexCount(), 1022);
    Add({{511, 0}, {511, 1}});
    ASSERT_EQ(m_Graphics.draws.size(), 1u);
    EXPECT_EQ(m_Graphics.draws[0].count, 512);
    EXPECT_EQ(m_Graphics.draws[0].segments.front(), "(0,0)-(0,1)");
    EXPECT_EQ(m_Graphics.draws[0].segments.back(), "(511,0)-(511,1)");
    EXPECT_EQ(m_Graphics.Starting("Lock"), (std::vector<std::string>{"Lock(0,20480,1)"}));
    // The 513th starts a new batch.
    Add({{600, 0}, {600, 1}});
    EXPECT_EQ(m_Graphics.GetLineBatch().GetVertexCount(), 2);
    m_Drawer.End();
    m_Drawer.Flush();
    ASSERT_EQ(m_Graphics.draws.size(), 2u);
    EXPECT_EQ(m_Graphics.draws[1].segments, (std::vector<std::string>{"(600,0)-(600,1)"}));
}

TEST_F(LineBatch, LinesAreOpaqueBlackScaledByTheGlobalAlphaInEitherByteOrder)
{
    struct SCase
    {
        float globalAlpha;
        bool swapped;
        uint32_t color;
    };
    for (const SCase& c : {SCase{1.0f, true, 0xFF000000u}, SCase{1.0f, false, 0xFF000000u},
                           SCase{0.5f, true, 0x7F000000u}, SCase{0.5f, false, 0x7F000000u}, SCase{0.0f, true, 0u}})
    {
        SCOPED_TRACE(Text("alpha %g swapped %d", double(c.globalAlpha), c.swapped));
        m_Graphics.draws.clear();
        m_Graphics.SetGlobalAlpha(c.globalAlpha);
        m_Graphics.swappedRedBlue = c.swapped;
        m_Drawer.Begin(Engine::Graphics::LINE_MODE_STRIP);
        Add({{0, 0}, {3, 4}});
        m_Drawer.End();
        m_Drawer.Flush();
        ASSERT_EQ(m_Graphics.draws.size(), 1u);
        EXPECT_EQ(m_Graphics.draws[0].colors, (std::vector<uint32_t>{c.color, c.color}));
    }
}

TEST_F(LineBatch, TheDrawerOffsetMovesEveryVertexAtFlush)
{
    m_Drawer.Begin(Engine::Graphics::LINE_MODE_PAIRS);
    m_Drawer.AddVertex(1, 2, 0.5f);
    m_Drawer.AddVertex(3, 4, 0.5f);
    m_Drawer.End();
    // The offset in force at the flush counts, not the one when the points were added.
    m_Drawer.SetOffset(100, 200, 0.25f);
    m_Drawer.Flush();
    ASSERT_EQ(m_Graphics.draws.size(), 1u);
    EXPECT_EQ(m_Graphics.draws[0].segments, (std::vector<std::string>{"(101,202)-(103,204)"}));
    SLineVertex vertex;
    std::memcpy(&vertex, static_cast<QueueTest::CMemoryVertexBuffer*>(m_Graphics.GetLineBatch().GetVertexBuffer().Get())->Memory(),
                sizeof(vertex));
    EXPECT_EQ(vertex.z, 0.75f);
}

TEST_F(LineBatch, SegmentsAreDroppedOutsideTheClipRectangleAndCutWhereTheyCrossIt)
{
    m_Drawer.SetClipRect(10, 10, 20, 20);
    m_Drawer.EnableClip(true);
    m_Drawer.Begin(Engine::Graphics::LINE_MODE_PAIRS);
    Add({{0, 0}, {5, 5}});     // wholly above and to the left
    Add({{0, 20}, {40, 20}});  // crosses both vertical edges
    Add({{15, 0}, {15, 15}});  // enters through the top edge
    Add({{12, 12}, {20, 25}}); // inside
    Add({{0, 25}, {20, 45}});  // meets the box around the corner only, passes beside it
    m_Drawer.End();
    m_Drawer.Flush();
    ASSERT_EQ(m_Graphics.draws.size(), 1u);
    EXPECT_EQ(m_Graphics.draws[0].count, 3);
    EXPECT_EQ(m_Graphics.draws[0].segments,
              (std::vector<std::string>{"(10,20)-(30,20)", "(15,10)-(15,15)", "(12,12)-(20,25)"}));
}

TEST(LineClipping, EndsSlideAlongTheSegmentOntoTheCrossedEdges)
{
    struct SCase
    {
        float ax, ay, bx, by;
        bool visible;
        float cax, cay, cbx, cby;
    };
    // The rectangle (0, 0, 100, 50).
    const SCase cases[] = {
        {-50, 25, 150, 25, true, 0, 25, 100, 25},
        {50, -50, 50, 100, true, 50, 0, 50, 50},
        // Beyond the right edge and the bottom edge: cut at x = 100 first, then at y = 50.
        {50, 25, 250, 225, true, 50, 25, 75, 50},
        {-100, -50, 200, 100, true, 0, 0, 100, 50},
        {101, 0, 150, 50, false, 0, 0, 0, 0},
        {0, 51, 100, 60, false, 0, 0, 0, 0},
        // Touching an edge is still inside.
        {100, 10, 120, 10, true, 100, 10, 100, 10},
        // Beside the bottom-left corner, inside the bounding box test only.
        {-10, 45, 10, 65, false, 0, 0, 0, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(Text("(%g,%g)-(%g,%g)", double(c.ax), double(c.ay), double(c.bx), double(c.by)));
        float ax = c.ax, ay = c.ay, bx = c.bx, by = c.by;
        ASSERT_EQ(Engine::Graphics::ClipLineSegment(ax, ay, bx, by, 0, 0, 100, 50), c.visible);
        if (c.visible)
        {
            EXPECT_EQ(std::vector<float>({ax, ay, bx, by}), std::vector<float>({c.cax, c.cay, c.cbx, c.cby}));
        }
    }
}

} // namespace
