// The same scenes drawn by the OpenGL driver (on Mesa) and by the software driver (in memory)
// agree, drawn through DrawPrimitive and through the render queue: the OpenGL picture is read
// back from the back buffer, the software one from its DIB section, and they are compared channel
// by channel.
//
// The tolerance: every channel within 2 levels (the two drivers round blends and colour products
// differently by a level at most), except on the edges of primitives whose corners do not lie on
// pixel corners, where the two rasterisers' fill rules and texel snapping may choose a
// neighbouring pixel or texel: at most 1 % of the picture's pixels may differ by more.
#include "OpenGLTestSupport.h"

#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/software/Graphics_SFTW.h"

#include <cmath>

using namespace OpenGLTest;
using namespace Engine::Graphics;

namespace
{

constexpr int WIDTH = 200;
constexpr int HEIGHT = 150;
constexpr int CHANNEL_TOLERANCE = 2;
constexpr double EDGE_PIXEL_SHARE = 0.01;

uint32_t Colour(CGraphics& graphics, uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return VertexColour(graphics, a, r, g, b);
}

void Draw(CGraphics& graphics, int type, const std::vector<CSpriteVertex>& vertices, int count)
{
    graphics.DrawPrimitive(type, DriverTest::MakeVertices(graphics, vertices), 0, count, nullptr);
}

// Opaque bands; a texture drawn one to one, once opaque and once at half alpha; a stretched copy;
// a textured triangle; an additive quad; a vertex colour modulating the texture.
void DrawScene(CGraphics& graphics, CTexture* texture)
{
    graphics.Set2DProjection(float(WIDTH), float(HEIGHT), 0.0f, 1.0f);
    std::vector<CSpriteVertex> bands;
    for (uint32_t i = 0; i < 8; ++i)
        AddQuad(bands, float(WIDTH) * float(i) / 8, 0, float(WIDTH) * float(i + 1) / 8, float(HEIGHT),
                Colour(graphics, 0xFF, i * 32, 255 - i * 32, (i * 80) & 0xFF));
    graphics.SetTextureFromTexture(0, nullptr);
    graphics.gSwitch(RS_ALPHA_BLEND, false);
    Draw(graphics, PRIM_QUAD_LIST, bands, 8);

    const uint32_t white = Colour(graphics, 0xFF, 255, 255, 255);
    std::vector<CSpriteVertex> sprites;
    AddQuad(sprites, 8, 8, 40, 24, white);
    graphics.SetTextureFromTexture(0, texture);
    Draw(graphics, PRIM_QUAD_LIST, sprites, 1);

    sprites.clear();
    AddQuad(sprites, 50, 8, 82, 24, Colour(graphics, 0x80, 255, 255, 255));
    AddQuad(sprites, 90.5f, 30.25f, 150, 80, white);
    graphics.gSwitch(RS_ALPHA_BLEND, true);
    graphics.SetBlendFunc(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA, 0);
    Draw(graphics, PRIM_QUAD_LIST, sprites, 2);

    const std::vector<CSpriteVertex> triangle = {{5, 60, 0, 1, white, 0, 0},
                                                 {70, 75, 0, 1, white, 1, 0.25f},
                                                 {30, 110, 0, 1, white, 0.5f, 1}};
    Draw(graphics, PRIM_TRIANGLE_LIST, triangle, 1);

    sprites.clear();
    AddQuad(sprites, 120, 100, 184, 132, Colour(graphics, 0xFF, 60, 30, 90));
    graphics.SetTextureFromTexture(0, nullptr);
    graphics.SetBlendFunc(BLEND_ONE, BLEND_ONE, 0);
    Draw(graphics, PRIM_QUAD_LIST, sprites, 1);

    sprites.clear();
    AddQuad(sprites, 8, 120, 40, 136, Colour(graphics, 0xFF, 255, 128, 64));
    graphics.SetTextureFromTexture(0, texture);
    graphics.SetBlendFunc(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA, 0);
    Draw(graphics, PRIM_QUAD_LIST, sprites, 1);
    graphics.gSwitch(RS_ALPHA_BLEND, false);
    graphics.SetTextureFromTexture(0, nullptr);
}

// A 32 x 16 texture (a power of two, so both drivers keep its texels as they are) whose alpha
// varies too.
uint32_t SceneTexel(int x, int y)
{
    return DriverTest::Argb(uint32_t(128 + x * 4), uint32_t(x * 8), uint32_t(y * 16), uint32_t((x + y) * 5));
}

struct SComparison
{
    int differing = 0;
    int worst = 0;
};

SComparison Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    SComparison result;
    for (size_t i = 0; i < a.size(); ++i)
    {
        int largest = 0;
        for (int shift : {0, 8, 16})
            largest = std::max(largest, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
        result.worst = std::max(result.worst, largest);
        if (largest > CHANNEL_TOLERANCE)
            ++result.differing;
    }
    return result;
}

// Sprites through the render queue: plain, at half alpha, added, scaled, turned, and filled
// rectangles; one flush draws them all.
void DrawQueueScene(CGraphics& graphics, CTexture* texture)
{
    graphics.Set2DProjection(float(WIDTH), float(HEIGHT), 0.0f, 1.0f);
    graphics.SetClearColor(Engine::CColor(0.1f, 0.2f, 0.3f, 1.0f));
    graphics.gClear(CLEAR_COLOR);
    ref_ptr<CPlainSprite> sprite = new CPlainSprite(&graphics, texture);
    ref_ptr<CPlainSprite> fill = new CPlainSprite(&graphics);
    {
        CSpriteBatch batch(&graphics);
        const uint32_t white = Engine::CColor::PackRGBA(1.0f, 1.0f, 1.0f, 1.0f);
        batch.DrawColoredScaled(Engine::CColor::PackRGBA(0.8f, 0.4f, 0.2f, 1.0f), fill.Get(), 100, 0, 100, 75);
        batch.DrawColored(white, sprite.Get(), 4, 4);
        batch.DrawColored(Engine::CColor::PackRGBA(1.0f, 1.0f, 1.0f, 0.5f), sprite.Get(), 44, 4);
        batch.DrawColoredWithFlags(Engine::CColor::PackRGBA(0.5f, 0.5f, 1.0f, 1.0f), sprite.Get(), 110, 10,
                                   DRAW_BLEND_ADD);
        batch.DrawColoredScaled(white, sprite.Get(), 4, 40, 2, 3);
        const float centre[2] = {150, 110};
        batch.DrawColoredRotated(Engine::CColor::PackRGBA(0.2f, 1.0f, 0.6f, 1.0f), sprite.Get(), centre, 0.5f, 0);
        batch.FlushIfBatching();
    }
}

class CrossDriver : public COpenGLDriverTest
{
protected:
    // The software driver's picture of a scene.
    std::vector<uint32_t> SoftwarePicture(void (*scene)(CGraphics&, CTexture*), bool queue)
    {
        CDriverApplication application;
        Engine::CWindow window(&application);
        CGraphics_SFTW software(&window);
        const CParams params = WindowParams32(WIDTH, HEIGHT);
        EXPECT_TRUE(software.Create("Software driver", &params));
        if (queue)
            SetUpQueue(software);
        std::vector<uint32_t> picture;
        {
            ref_ptr<CTexture> texture = MakeTexture(software, MakeBitmap(32, 16, SceneTexel).Get(), true);
            scene(software, texture.Get());
            picture = DriverTest::BackBufferColours(software);
        }
        software.Destroy();
        return picture;
    }

    // The OpenGL driver's picture of a scene.
    std::vector<uint32_t> OpenGLPicture(void (*scene)(CGraphics&, CTexture*), bool queue)
    {
        EXPECT_TRUE(Start(WindowParams32(WIDTH, HEIGHT)));
        if (queue)
            SetUpQueue(*m_pGraphics);
        ref_ptr<CTexture> texture = MakeTexture(*m_pGraphics, MakeBitmap(32, 16, SceneTexel).Get(), true);
        scene(*m_pGraphics, texture.Get());
        return ReadWindow(0, 0, WIDTH, HEIGHT);
    }

    // What the application does once a driver is created.
    static void SetUpQueue(CGraphics& graphics)
    {
        ASSERT_TRUE(graphics.GetRenderQueue().CreateVertexBuffer());
        ASSERT_TRUE(graphics.GetRenderQueue().AllocateCommands());
    }
};

TEST_F(CrossDriver, TheSceneMatchesTheSoftwareDriversPicture)
{
    const std::vector<uint32_t> expected = SoftwarePicture(&DrawScene, false);
    ASSERT_EQ(expected.size(), size_t(WIDTH) * HEIGHT);
    const std::vector<uint32_t> shown = OpenGLPicture(&DrawScene, false);

    const SComparison comparison = Compare(shown, expected);
    EXPECT_LE(comparison.differing, int(EDGE_PIXEL_SHARE * WIDTH * HEIGHT))
        << comparison.differing << " pixels differ, by up to " << comparison.worst;
    // The parts drawn on whole pixels agree everywhere: the bands, the one-to-one textures, the
    // additive and the modulated quads.
    const struct
    {
        int x0, y0, x1, y1;
    } exact[] = {{0, 0, 200, 6}, {8, 8, 40, 24}, {50, 8, 82, 24}, {120, 100, 184, 132}, {8, 120, 40, 136}};
    for (const auto& area : exact)
        for (int y = area.y0; y < area.y1; ++y)
            for (int x = area.x0; x < area.x1; ++x)
            {
                const size_t i = size_t(y) * WIDTH + x;
                ASSERT_EQ(Compare({shown[i]}, {expected[i]}).differing, 0)
                    << x << ", " << y << ": " << std::hex << shown[i] << " " << expected[i];
            }
}

TEST_F(CrossDriver, TheRenderQueuesSpritesMatchTheSoftwareDriversPicture)
{
    const std::vector<uint32_t> expected = SoftwarePicture(&DrawQueueScene, true);
    const std::vector<uint32_t> shown = OpenGLPicture(&DrawQueueScene, true);
    ASSERT_EQ(shown.size(), expected.size());
    const SComparison comparison = Compare(shown, expected);
    EXPECT_LE(comparison.differing, int(EDGE_PIXEL_SHARE * WIDTH * HEIGHT))
        << comparison.differing << " pixels differ, by up to " << comparison.worst;
    // Everything was drawn: the clear colour, the filled rectangle, a sprite over it.
    const uint32_t clear = 0x19334C;
    EXPECT_EQ(shown[size_t(145) * WIDTH + 5], clear);
    EXPECT_EQ(shown[size_t(70) * WIDTH + 190], 0xCC6633u);
    EXPECT_NE(shown[size_t(5) * WIDTH + 5], clear);
    EXPECT_NE(shown[size_t(60) * WIDTH + 10], clear);
    // The clear colour, the filled rectangle and the unscaled sprites are drawn on whole pixels.
    const struct
    {
        int x0, y0, x1, y1;
    } exact[] = {{0, 140, 100, 150}, {160, 0, 200, 8}, {4, 4, 36, 20}, {44, 4, 76, 20}, {110, 10, 142, 26}};
    for (const auto& area : exact)
        for (int y = area.y0; y < area.y1; ++y)
            for (int x = area.x0; x < area.x1; ++x)
            {
                const size_t i = size_t(y) * WIDTH + x;
                ASSERT_EQ(Compare({shown[i]}, {expected[i]}).differing, 0)
                    << x << ", " << y << ": " << std::hex << shown[i] << " " << expected[i];
            }
}

} // namespace
