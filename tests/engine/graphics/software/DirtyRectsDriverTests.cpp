// Dirty rectangles on the software driver: quads queued through the render queue are recorded,
// compared with the last frame, redrawn cut to the changed cells and only those cells presented.
// The pictures are checked against a second driver that draws every frame in full.
#include "DriverTestSupport.h"

#include "engine/graphics/DirtyRects.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteSource.h"

#include <cmath>
#include <functional>

using namespace DriverTest;
using Engine::Graphics::CPlainSprite;
using Engine::Graphics::CSpriteBatch;
using Rects = std::vector<CGraphics_SFTW::SPresentRect>;

namespace
{

constexpr uint32_t GREY = 0xFF404040u;

// A sprite of a scene: one of the scene's textures (-1: none), where and how it is drawn.
struct SSprite
{
    int texture;
    float x, y;
    float scale;
    float angle;
    uint32_t color;
    uint32_t flags;
};
using Scene = std::vector<SSprite>;

// Texels with an alpha that varies across the texture.
uint32_t TranslucentTexel(int x, int y)
{
    return (PatternTexel(x, y) & 0x00FFFFFFu) | (uint32_t((x * 16 + y * 8) & 0xFF) << 24);
}

// Draws scenes on one driver: an opaque background over the whole screen, then the sprites.
class CSceneDrawer
{
public:
    explicit CSceneDrawer(CGraphics_SFTW& graphics) : m_Graphics(graphics), m_Background(&graphics)
    {
        m_Graphics.GetRenderQueue().CreateVertexBuffer();
        m_Graphics.GetRenderQueue().AllocateCommands();
        m_Bitmaps.push_back(MakeBitmap(24, 18, PatternTexel));
        m_Bitmaps.push_back(MakeBitmap(40, 32, TranslucentTexel));
        m_Bitmaps.push_back(MakeBitmap(16, 16, PatternTexel));
        for (const ref_ptr<CBitmap>& bitmap : m_Bitmaps)
        {
            m_Textures.push_back(MakeTexture(m_Graphics, bitmap.Get(), false));
            m_Sprites.push_back(std::make_unique<CPlainSprite>(&m_Graphics, m_Textures.back().Get()));
        }
        m_Sprites.push_back(std::make_unique<CPlainSprite>(&m_Graphics));
    }
    ~CSceneDrawer()
    {
        m_Sprites.clear();
        m_Textures.clear();
    }

    // One frame as the application runs it: begin, clean cells, draw, redraw what changed, end,
    // present.
    void Frame(const std::function<void(CSpriteBatch&)>& draw)
    {
        m_Graphics.gBeginScene();
        if (Engine::Graphics::CDirtyRects* grid = m_Graphics.GetDirtyRects())
            grid->Clear();
        {
            CSpriteBatch batch(&m_Graphics);
            draw(batch);
        }
        m_Graphics.FinishDirtyRects();
        m_Graphics.gEndScene();
        m_Graphics.gFlipBuffers();
    }
    void Draw(const Scene& scene, uint32_t background = GREY)
    {
        Frame([&](CSpriteBatch& batch) {
            batch.DrawColoredRegion(background, &m_Background, 800, 600);
            for (const SSprite& sprite : scene)
            {
                const size_t index = sprite.texture < 0 ? m_Sprites.size() - 1 : size_t(sprite.texture);
                CPlainSprite* source = m_Sprites[index].get();
                if (sprite.angle != 0.0f)
                {
                    const float point[2] = {sprite.x, sprite.y};
                    batch.DrawColoredRotated(sprite.color, source, point, sprite.angle, sprite.flags);
                }
                else
                {
                    batch.DrawColoredScaledWithFlags(sprite.color, source, sprite.x, sprite.y, sprite.scale,
                                                     sprite.scale, sprite.flags);
                }
            }
        });
    }
    CPlainSprite& Untextured() { return *m_Sprites.back(); }

private:
    CGraphics_SFTW& m_Graphics;
    CPlainSprite m_Background;
    std::vector<ref_ptr<CBitmap>> m_Bitmaps;
    std::vector<ref_ptr<CTexture>> m_Textures;
    std::vector<std::unique_ptr<CPlainSprite>> m_Sprites;
};

// A second driver in a window of its own that draws every frame in full.
class CReference
{
public:
    CReference() : m_Window(&m_Application), m_Graphics(&m_Window)
    {
        const CParams params = WindowParams(800, 600);
        m_bCreated = m_Graphics.Create("Reference", &params);
        if (m_bCreated)
            m_pDrawer = std::make_unique<CSceneDrawer>(m_Graphics);
    }
    ~CReference()
    {
        m_pDrawer.reset();
        m_Graphics.Destroy();
    }
    bool IsCreated() const { return m_bCreated; }
    CSceneDrawer& Drawer() { return *m_pDrawer; }
    CGraphics_SFTW& Graphics() { return m_Graphics; }

private:
    CDriverApplication m_Application;
    Engine::CWindow m_Window;
    CGraphics_SFTW m_Graphics;
    bool m_bCreated = false;
    std::unique_ptr<CSceneDrawer> m_pDrawer;
};

class DirtyRectangles : public CDriverTest
{
protected:
    std::unique_ptr<CSceneDrawer> m_pDrawer;

    void SetUp() override
    {
        CDriverTest::SetUp();
        ASSERT_TRUE(Start(WindowParams(800, 600)));
        m_pDrawer = std::make_unique<CSceneDrawer>(*m_pGraphics);
        m_pGraphics->EnableDirtyRects();
    }
    void TearDown() override
    {
        m_pDrawer.reset();
        CDriverTest::TearDown();
    }
    const Rects& Presented() const { return m_pGraphics->GetPresentationList(); }

    // The scene of frame `frame`: some sprites still, others moving by whole pixels, with every
    // blend mode and colour modulation.
    static Scene MovingScene(int frame, bool transformed)
    {
        Scene scene;
        const uint32_t colors[] = {0xFFFFFFFFu, 0x80FFFFFFu, 0xFF80C0FFu, 0xC0FF8040u};
        const uint32_t flags[] = {0, Engine::Graphics::DRAW_BLEND_ADD, Engine::Graphics::DRAW_OPAQUE,
                                  Engine::Graphics::DRAW_BLEND_PREMULTIPLIED, Engine::Graphics::DRAW_BLEND_ADD_ALPHA};
        for (int i = 0; i < 40; ++i)
        {
            const bool moving = i % 5 == 1;
            const int speedX = moving ? (i % 7) - 3 : 0;
            const int speedY = moving ? (i % 3) - 1 : 0;
            SSprite sprite{i % 4 - (i % 4 == 3 ? 4 : 0), float(37 * i % 760), float(53 * i % 560), 1.0f, 0.0f,
                           colors[i % 4], flags[i % 5]};
            if (sprite.texture < 0)
                sprite.scale = float(10 + i % 20);
            sprite.x += float(speedX * frame);
            sprite.y += float(speedY * frame);
            if (transformed && i % 2 == 1)
            {
                sprite.x += moving ? 0.37f * float(frame) : 0.37f;
                sprite.y += 0.21f;
                sprite.scale *= 1.5f;
                if (i % 4 == 1)
                    sprite.angle = moving ? 0.3f + 0.05f * float(frame) : 0.3f;
            }
            scene.push_back(sprite);
        }
        return scene;
    }
};

int DifferingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += a[i] != b[i];
    return count;
}

} // namespace

TEST_F(DirtyRectangles, AnIdenticalFramePresentsNothing)
{
    const Scene scene = {{0, 100, 100, 1, 0, 0xFFFFFFFFu, 0}, {1, 300, 200, 1, 0, 0xFFFFFFFFu, 0}};
    m_pDrawer->Draw(scene);
    EXPECT_EQ(Presented(), (Rects{{0, 832, 0, 624}})) << "the first frame is new everywhere";
    const std::vector<uint32_t> shown = WindowColours(Window(), 800, 600);
    EXPECT_EQ(shown, BackBufferColours(*m_pGraphics)) << "the last column of cells is cut at the window";

    m_pDrawer->Draw(scene);
    EXPECT_TRUE(Presented().empty());
    EXPECT_EQ(WindowColours(Window(), 800, 600), shown);
    EXPECT_EQ(m_pGraphics->GetDirtyRects()->GetColumns(), 13);
    EXPECT_EQ(m_pGraphics->GetDirtyRects()->GetRows(), 13);
}

TEST_F(DirtyRectangles, AOnePixelMoveDirtiesTheCellsOfBothBoxes)
{
    // 65 pixels wide: from x 63 its box spans columns 0 to 2, from x 64 columns 1 to 3.
    CPlainSprite& untextured = m_pDrawer->Untextured();
    auto frame = [&](float x) {
        m_pDrawer->Frame([&](CSpriteBatch& batch) {
            batch.DrawColoredRegion(GREY, &untextured, 800, 600);
            batch.DrawColoredScaled(0xFF2080F0u, &untextured, x, 100, 65, 20);
        });
    };
    frame(63);
    frame(63);
    ASSERT_TRUE(Presented().empty());
    frame(64);
    EXPECT_EQ(Presented(), (Rects{{0, 256, 96, 192}}));
    EXPECT_EQ(WindowColours(Window(), 800, 600), BackBufferColours(*m_pGraphics));
    const auto& target = BackBuffer();
    EXPECT_EQ(TargetPixel(target, 63, 110) & 0xFFFFFF, GREY & 0xFFFFFF) << "the old position is drawn over";
    EXPECT_NE(TargetPixel(target, 128, 110) & 0xFFFFFF, GREY & 0xFFFFFF);
}

TEST_F(DirtyRectangles, AnLShapeOfDirtyCellsIsPresentedAsTwoRectangles)
{
    CPlainSprite& untextured = m_pDrawer->Untextured();
    auto frame = [&](bool marks) {
        m_pDrawer->Frame([&](CSpriteBatch& batch) {
            batch.DrawColoredRegion(GREY, &untextured, 800, 600);
            // Quads of no size on a cell's corner: each dirties that one cell.
            if (marks)
                for (const auto& cell : {std::pair{2, 4}, std::pair{3, 4}, std::pair{2, 5}})
                    batch.DrawColoredScaled(0xFFFFFFFFu, &untextured, float(64 * cell.first), float(48 * cell.second),
                                            0, 0);
        });
    };
    frame(false);
    frame(true);
    EXPECT_EQ(Presented(), (Rects{{128, 256, 192, 240}, {128, 192, 240, 288}}));
}

TEST_F(DirtyRectangles, TwoIdenticalQuadsAreRecordedOnceAndBothRedrawn)
{
    CPlainSprite& untextured = m_pDrawer->Untextured();
    auto frame = [&](bool change) {
        m_pDrawer->Frame([&](CSpriteBatch& batch) {
            batch.DrawColoredRegion(GREY, &untextured, 800, 600);
            batch.DrawColoredScaled(0x80FFFFFFu, &untextured, 10, 10, 20, 20);
            batch.DrawColoredScaled(0x80FFFFFFu, &untextured, 10, 10, 20, 20);
            if (change)
                batch.DrawColoredScaled(0xFF0000FFu, &untextured, 40, 20, 2, 2);
        });
    };
    frame(false);
    const Engine::Graphics::CBufferedSpritesContainer& recorded = *m_pGraphics->GetLastRecordedQuads();
    EXPECT_EQ(recorded.GetList().size(), 3u);
    EXPECT_EQ(recorded.GetDistinctCount(), 2);
    const uint32_t twice = TargetPixel(BackBuffer(), 15, 15);
    EXPECT_NE(twice & 0xFFFFFF, GREY & 0xFFFFFF);

    frame(true);
    ASSERT_FALSE(Presented().empty());
    EXPECT_EQ(TargetPixel(BackBuffer(), 15, 15), twice) << "both halves are blended again";
}

TEST_F(DirtyRectangles, QuadsAreDrawnInSubmissionOrder)
{
    // Sorted by blend flags the additive quad (0x80) would come before the opaque one (0x400) and
    // the pixel would end red; in submission order blue is added onto the red.
    CPlainSprite& untextured = m_pDrawer->Untextured();
    m_pDrawer->Frame([&](CSpriteBatch& batch) {
        batch.DrawColoredRegion(0xFF000000u, &untextured, 800, 600);
        batch.DrawColoredScaledWithFlags(0xFF0000FFu, &untextured, 10, 10, 20, 20, Engine::Graphics::DRAW_OPAQUE);
        batch.DrawColoredScaledWithFlags(0xFFFF0000u, &untextured, 10, 10, 20, 20, Engine::Graphics::DRAW_BLEND_ADD);
    });
    EXPECT_EQ(TargetPixel(BackBuffer(), 15, 15) & 0xFFFFFF, 0xFF00FFu);
}

TEST_F(DirtyRectangles, APaintMessageAddsItsCellsToTheNextPresent)
{
    const Scene scene = {{0, 100, 100, 1, 0, 0xFFFFFFFFu, 0}};
    m_pDrawer->Draw(scene);
    RECT area{300, 200, 310, 210};
    InvalidateRect(Window(), &area, FALSE);
    UpdateWindow(Window());
    m_pDrawer->Draw(scene);
    EXPECT_EQ(Presented(), (Rects{{256, 384, 192, 288}}));
}

TEST_F(DirtyRectangles, AColourClearIsRecordedAndDrawnLikeAQuad)
{
    m_pGraphics->SetClearColor(Engine::CColor(0.0f, 0.5f, 1.0f, 1.0f));
    m_pDrawer->Frame([&](CSpriteBatch&) { m_pGraphics->gClear(Engine::Graphics::CLEAR_COLOR); });
    EXPECT_EQ(m_pGraphics->GetLastRecordedQuads()->GetList().size(), 1u);
    EXPECT_EQ(TargetPixel(BackBuffer(), 799, 599), Argb(0xFF, 0x00, 0x7F, 0xFF));
}

TEST_F(DirtyRectangles, IntegerPositionedUnscaledSpritesMatchAFullRedrawPixelForPixel)
{
    CReference reference;
    ASSERT_TRUE(reference.IsCreated());
    for (int frame = 0; frame < 10; ++frame)
    {
        const Scene scene = MovingScene(frame, false);
        m_pDrawer->Draw(scene);
        reference.Drawer().Draw(scene);
        ASSERT_EQ(DifferingPixels(BackBufferColours(*m_pGraphics), BackBufferColours(reference.Graphics())), 0)
            << "frame " << frame;
        // An opaque quad is recorded with the blend factors left by the quad before it: the
        // background of the first frame followed no sprite, so the second frame redraws it all.
        if (frame > 1)
        {
            int presented = 0;
            for (const auto& rect : Presented())
                presented += (rect.right - rect.left) * (rect.bottom - rect.top);
            EXPECT_LT(presented, 832 * 624) << "frame " << frame << " presents only what changed";
        }
    }
    EXPECT_EQ(WindowColours(Window(), 800, 600), BackBufferColours(*m_pGraphics));
}

// Cut quads recompute their texture coordinates, and cut rotated quads become other triangles: a
// redrawn picture may differ from a full redraw in single pixels along cuts and edges (a texel
// step or an edge pixel). Tolerance: at most 0.02 % of the screen's pixels (96) differ in any
// frame; this scene differs in one pixel at most.
TEST_F(DirtyRectangles, ScaledAndRotatedSpritesMatchAFullRedrawWithinTheTolerance)
{
    CReference reference;
    ASSERT_TRUE(reference.IsCreated());
    int worst = 0;
    for (int frame = 0; frame < 10; ++frame)
    {
        const Scene scene = MovingScene(frame, true);
        m_pDrawer->Draw(scene);
        reference.Drawer().Draw(scene);
        const int differing =
            DifferingPixels(BackBufferColours(*m_pGraphics), BackBufferColours(reference.Graphics()));
        worst = std::max(worst, differing);
    }
    EXPECT_LE(worst, 800 * 600 / 5000);
    RecordProperty("worst_differing_pixels", worst);
}
