#pragma once
// The scenes every driver draws for the cross-driver comparisons, and the comparison itself: the
// pictures of the OpenGL and the Direct3D 8 driver are held against the software driver's.
//
// The tolerance: every channel within 2 levels (the drivers round blends and colour products
// differently by a level at most), except on the edges of primitives whose corners do not lie on
// pixel corners, where the rasterisers' fill rules and texel snapping may choose a neighbouring
// pixel or texel: at most 1 % of the picture's pixels may differ by more.

#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/software/Graphics_SFTW.h"
#include "tests/engine/graphics/RenderQueueTestSupport.h"
#include "tests/engine/graphics/software/DriverTestSupport.h"
#include "tests/support/ScaledPicture.h"
#include "tests/support/WaitFor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace CrossDriverScenes
{

using namespace Engine::Graphics;
using DriverTest::CDriverApplication;
using DriverTest::CParams;
using Engine::ref_ptr;
using RasterModel::AddQuad;
using RasterModel::CSpriteVertex;

constexpr int SCENE_WIDTH = 200;
constexpr int SCENE_HEIGHT = 150;
constexpr int CHANNEL_TOLERANCE = 2;
constexpr double EDGE_PIXEL_SHARE = 0.01;

// A vertex colour as the driver takes it (bytes red, green, blue, alpha in memory when it swaps red
// and blue, else blue, green, red, alpha).
inline uint32_t Colour(CGraphics& graphics, uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    if (graphics.UsesSwappedRedBlue())
        return (a << 24) | (b << 16) | (g << 8) | r;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Positions are moved by the driver's pixel-centre offset, as the render queue moves them, so that
// pixel corners mean the same on every driver.
inline void Draw(CGraphics& graphics, int type, std::vector<CSpriteVertex> vertices, int count)
{
    float dx = 0.0f;
    float dy = 0.0f;
    graphics.GetPixelCenterOffset(&dx, &dy);
    for (CSpriteVertex& vertex : vertices)
    {
        vertex.x += dx;
        vertex.y += dy;
    }
    graphics.DrawPrimitive(type, DriverTest::MakeVertices(graphics, vertices), 0, count, nullptr);
}

// Opaque bands; a texture drawn one to one, once opaque and once at half alpha; a stretched copy;
// a textured triangle; an additive quad; a vertex colour modulating the texture.
inline void DrawScene(CGraphics& graphics, CTexture* texture)
{
    graphics.Set2DProjection(float(SCENE_WIDTH), float(SCENE_HEIGHT), 0.0f, 1.0f);
    std::vector<CSpriteVertex> bands;
    for (uint32_t i = 0; i < 8; ++i)
        AddQuad(bands, float(SCENE_WIDTH) * float(i) / 8, 0, float(SCENE_WIDTH) * float(i + 1) / 8, float(SCENE_HEIGHT),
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
inline uint32_t SceneTexel(int x, int y)
{
    return DriverTest::Argb(uint32_t(128 + x * 4), uint32_t(x * 8), uint32_t(y * 16), uint32_t((x + y) * 5));
}

struct SComparison
{
    int differing = 0;
    int worst = 0;
};

inline SComparison Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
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

// The projection of the scene and its background as an opaque quad: outside recording mode the
// software driver's colour clear fills nothing.
inline void DrawQueueSceneBackground(CGraphics& graphics)
{
    graphics.Set2DProjection(float(SCENE_WIDTH), float(SCENE_HEIGHT), 0.0f, 1.0f);
    std::vector<CSpriteVertex> background;
    AddQuad(background, 0, 0, float(SCENE_WIDTH), float(SCENE_HEIGHT), Colour(graphics, 0xFF, 0x19, 0x33, 0x4C));
    graphics.SetTextureFromTexture(0, nullptr);
    graphics.gSwitch(RS_ALPHA_BLEND, false);
    Draw(graphics, PRIM_QUAD_LIST, background, 1);
}

// Sprites through the render queue: plain, at half alpha, added, scaled, turned, and filled
// rectangles; one flush draws them all.
inline void DrawQueueScene(CGraphics& graphics, CTexture* texture)
{
    DrawQueueSceneBackground(graphics);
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

// Layers that overlap and take turns on two textures, through a batch that keeps their order: a
// plate of the second texture (opaque, drawn without blending), a stripe of the scene's texture
// over it (blended), and a patch of the second texture over both (opaque). A flush sorted by texture
// and state would draw both opaque quads of the second texture before or after the stripe.
inline void DrawLayeredQueueScene(CGraphics& graphics, CTexture* texture)
{
    DrawQueueSceneBackground(graphics);
    ref_ptr<CTexture> plate = DriverTest::MakeTexture(
        graphics, DriverTest::MakeBitmap(32, 16, [](int x, int) { return DriverTest::Argb(255, uint32_t(40 + x * 4), 200, 90); }).Get(),
        true);
    ref_ptr<CPlainSprite> lower = new CPlainSprite(&graphics, plate.Get());
    ref_ptr<CPlainSprite> stripe = new CPlainSprite(&graphics, texture);
    {
        CSpriteBatch batch(&graphics, BATCH_IN_ORDER);
        const uint32_t white = Engine::CColor::PackRGBA(1.0f, 1.0f, 1.0f, 1.0f);
        batch.DrawColoredScaled(white, lower.Get(), 20, 20, 4, 6);
        batch.DrawColoredScaled(Engine::CColor::PackRGBA(1.0f, 1.0f, 1.0f, 0.75f), stripe.Get(), 40, 40, 3, 2);
        batch.DrawColored(white, lower.Get(), 60, 50);
        batch.FlushIfBatching();
    }
}

// A speech bubble of nine pieces, as the game's tip bubble is drawn: the corners, the edges one
// texel long in the direction they are stretched, the centre one texel, and the tail below the
// body in the bottom-left corner. The pieces' columns are 6, 1 and 4 texels wide, their rows 4, 1
// and 8 high; each lies in a cell of 10 x 10 texels of a 32 x 32 sheet, ringed by a copy of its
// own edge texels.
constexpr int BUBBLE_COLUMNS[3] = {6, 1, 4};
constexpr int BUBBLE_ROWS[3] = {4, 1, 8};

// The whole bubble, 11 x 13 texels: a rimmed body of 11 x 9 with softened corners, the tail
// below its left end.
inline uint32_t BubbleTexel(int x, int y)
{
    const uint32_t rim = DriverTest::Argb(0xFF, 0x80, 0x60, 0x40), face = DriverTest::Argb(0xFF, 0xFF, 0xF0, 0xC0);
    if (y <= 8)
    {
        if ((x == 0 || x == 10) && y == 0)
            return DriverTest::Argb(0x80, 0x80, 0x60, 0x40);
        if (x == 10 && y == 8)
            return DriverTest::Argb(0x80, 0x80, 0x60, 0x40);
        return x == 0 || x == 10 || y == 0 || y == 8 ? rim : face;
    }
    if (x > 12 - y)
        return 0;
    return x == 0 || x == 12 - y ? rim : face;
}

inline uint32_t BubbleSheetTexel(int x, int y)
{
    int start[2] = {0, 0};
    for (int column = 0; column < 3; ++column)
    {
        start[1] = 0;
        for (int row = 0; row < 3; ++row)
        {
            const int left = 1 + 10 * column, top = 1 + 10 * row;
            if (x >= left - 1 && x <= left + BUBBLE_COLUMNS[column] && y >= top - 1 && y <= top + BUBBLE_ROWS[row])
                return BubbleTexel(start[0] + std::clamp(x - left, 0, BUBBLE_COLUMNS[column] - 1),
                                   start[1] + std::clamp(y - top, 0, BUBBLE_ROWS[row] - 1));
            start[1] += BUBBLE_ROWS[row];
        }
        start[0] += BUBBLE_COLUMNS[column];
    }
    return 0;
}

// Where the four bubbles stand (left, top) and how large they are; each is mirrored as a bubble
// of its quarter: none, across, upside down, both.
constexpr int BUBBLE_WIDTH = 84;
constexpr int BUBBLE_HEIGHT = 62;
constexpr int BUBBLE_PLACES[4][2] = {{8, 6}, {108, 6}, {8, 82}, {108, 82}};
constexpr uint32_t BUBBLE_MIRRORS[4] = {0, DRAW_MIRROR_X, DRAW_MIRROR_Y, DRAW_MIRROR_X | DRAW_MIRROR_Y};

// The four bubbles through the render queue, filtered linearly, each piece placed and stretched
// as the tip bubble's drawing does it: the rows mirrored top for bottom, the corners and edges
// left for right.
inline void DrawBubbleScene(CGraphics& graphics, CTexture*)
{
    DrawQueueSceneBackground(graphics);
    ref_ptr<CTexture> sheet =
        DriverTest::MakeTexture(graphics, DriverTest::MakeBitmap(32, 32, BubbleSheetTexel).Get(), true);
    // Each piece a sprite of one frame cut from the sheet, as the sprite files lay their frames out.
    ref_ptr<QueueTest::CFakeAnimation> pieces[3][3];
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
        {
            SSpritePiece piece;
            piece.m_pTexture = sheet.Get();
            piece.m_nBitmapWidth = piece.m_nBitmapHeight = 32;
            piece.m_nX0 = 1 + 10 * column;
            piece.m_nY0 = 1 + 10 * row;
            piece.m_nX1 = piece.m_nX0 + BUBBLE_COLUMNS[column];
            piece.m_nY1 = piece.m_nY0 + BUBBLE_ROWS[row];
            piece.m_nFrameWidth = BUBBLE_COLUMNS[column];
            piece.m_nFrameHeight = BUBBLE_ROWS[row];
            pieces[column][row] = new QueueTest::CFakeAnimation();
            pieces[column][row]->frames.push_back({piece});
        }
    CSpriteBatch batch(&graphics);
    for (int b = 0; b < 4; ++b)
    {
        const bool acrossX = (BUBBLE_MIRRORS[b] & DRAW_MIRROR_X) != 0;
        const bool acrossY = (BUBBLE_MIRRORS[b] & DRAW_MIRROR_Y) != 0;
        const float w[3] = {float(BUBBLE_COLUMNS[0]), float(BUBBLE_COLUMNS[1]), float(BUBBLE_COLUMNS[2])};
        const float h[3] = {float(BUBBLE_ROWS[0]), float(BUBBLE_ROWS[1]), float(BUBBLE_ROWS[2])};
        const float width = float(BUBBLE_WIDTH), height = float(BUBBLE_HEIGHT);
        const float stretchX = width - w[0] - w[2], stretchY = height - h[0] - h[2];
        auto put = [&](int column, int row, float x, float y, float scaleX, float scaleY) {
            CDrawCommand* command = batch.AllocCommand();
            *command = pieces[column][row]->GetCommandTemplate();
            command->m_fX = float(BUBBLE_PLACES[b][0]) + x;
            command->m_fY = float(BUBBLE_PLACES[b][1]) + y;
            command->m_fScaleX = scaleX;
            command->m_fScaleY = scaleY;
            command->m_nFlags = DRAW_SMOOTH | BUBBLE_MIRRORS[b];
            batch.CommitCommand();
        };
        const float rowY[3] = {acrossY ? height - h[0] : 0.0f, acrossY ? h[2] : h[0], acrossY ? 0.0f : height - h[2]};
        const float columnX[3] = {acrossX ? width - w[0] : 0.0f, acrossX ? w[2] : w[0], acrossX ? 0.0f : width - w[2]};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                put(column, row, columnX[column], rowY[row], column == 1 ? stretchX : 1.0f, row == 1 ? stretchY : 1.0f);
    }
    batch.FlushIfBatching();
}

// The cell grid drawn over the whole logical screen, one opaque quad a cell, and presented.
inline void DrawCellGrid(CGraphics& graphics, const Tests::SCellGrid& grid)
{
    ASSERT_TRUE(graphics.gBeginScene());
    graphics.Set2DProjection(float(grid.width), float(grid.height), 0.0f, 1.0f);
    std::vector<CSpriteVertex> cells;
    for (int row = 0; row < grid.rows; ++row)
    {
        for (int column = 0; column < grid.columns; ++column)
        {
            const uint32_t colour = Tests::SCellGrid::CellColour(column, row);
            AddQuad(cells, float(grid.CellLeft(column)), float(grid.CellTop(row)), float(grid.CellLeft(column + 1)),
                    float(grid.CellTop(row + 1)),
                    Colour(graphics, 0xFF, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
        }
    }
    graphics.SetTextureFromTexture(0, nullptr);
    graphics.gSwitch(RS_ALPHA_BLEND, false);
    Draw(graphics, PRIM_QUAD_LIST, cells, grid.rows * grid.columns);
    graphics.gEndScene();
    graphics.gFlipBuffers();
}

// A driver started full screen at 800 x 600 on the 1024 x 768 desktop, with the platform's own
// mode list: its picture fills the screen, scaled, and a pointer at (1000, 700) of the screen
// reaches the application at (781, 547) of the picture.
inline void CheckScaledFullScreen(CGraphics& graphics, HWND window, CDriverApplication& application,
                                  const std::function<std::vector<uint32_t>()>& readScreen)
{
    const CParams& params = graphics.GetParams();
    EXPECT_TRUE(params.m_bFullScreen);
    EXPECT_EQ(params.m_nPresentationWidth, 800);
    EXPECT_EQ(params.m_nPresentationHeight, 600);
    SDL_Window* sdl = Platform::GetSdlWindow(window);
    EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
    const Tests::SCellGrid grid{800, 600};
    // The first frame after the switch may still meet a window of the old size.
    for (int frame = 0; frame < 2; ++frame)
        DrawCellGrid(graphics, grid);
    // The server shows what the driver's connection sent once it has worked through it, which a
    // busy machine delays: the screen is read again until it shows the picture, within a limit
    // that only a wrong picture reaches.
    std::string difference;
    Tests::WaitFor(
        [&]
        {
            difference = Tests::CompareScaled(grid, readScreen(), 1024, 768, Tests::SScreenArea{0, 0, 1024, 768});
            return difference.empty();
        });
    EXPECT_EQ(difference, "");

    PlatformTest::PumpAll();
    PlatformTest::PushMotion(window, 1000, 700);
    PlatformTest::PumpAll();
    EXPECT_EQ(application.mouseX, 781);
    EXPECT_EQ(application.mouseY, 547);
}

typedef void (*SceneFunction)(CGraphics&, CTexture*);

// What the application does once a driver is created.
inline bool SetUpQueue(CGraphics& graphics)
{
    return graphics.GetRenderQueue().CreateVertexBuffer() && graphics.GetRenderQueue().AllocateCommands();
}

// The software driver's picture of a scene (in a window of the scene's size, 24 colour and 8 alpha
// bits).
inline std::vector<uint32_t> SoftwarePicture(SceneFunction scene, bool queue)
{
    CDriverApplication application;
    Engine::CWindow window(&application);
    CGraphics_SFTW software(&window);
    CParams params;
    params.m_nWidth = SCENE_WIDTH;
    params.m_nHeight = SCENE_HEIGHT;
    params.m_nColorBits = 24;
    params.m_nAlphaBits = 8;
    params.m_nRefreshRate = 85;
    EXPECT_TRUE(software.Create("Software driver", &params));
    if (queue)
    {
        EXPECT_TRUE(SetUpQueue(software));
    }
    std::vector<uint32_t> picture;
    {
        ref_ptr<CTexture> texture =
            DriverTest::MakeTexture(software, DriverTest::MakeBitmap(32, 16, SceneTexel).Get(), true);
        scene(software, texture.Get());
        picture = DriverTest::BackBufferColours(software);
    }
    software.Destroy();
    return picture;
}

// Areas of each scene drawn on whole pixels, where the pictures agree everywhere.
struct SArea
{
    int x0, y0, x1, y1;
};
inline const std::vector<SArea>& SceneExactAreas()
{
    static const std::vector<SArea> areas = {
        {0, 0, 200, 6}, {8, 8, 40, 24}, {50, 8, 82, 24}, {120, 100, 184, 132}, {8, 120, 40, 136}};
    return areas;
}
inline const std::vector<SArea>& QueueSceneExactAreas()
{
    static const std::vector<SArea> areas = {
        {0, 140, 100, 150}, {160, 0, 200, 8}, {4, 4, 36, 20}, {44, 4, 76, 20}, {110, 10, 142, 26}};
    return areas;
}
inline const std::vector<SArea>& LayeredQueueSceneExactAreas()
{
    // The patch over the stripe, the stripe over the plate, the plate alone.
    static const std::vector<SArea> areas = {{60, 50, 92, 66}, {40, 40, 136, 50}, {20, 20, 40, 116}};
    return areas;
}

// Each bubble of the scene shows the tail's rim in its own corner: the bottom-left piece's,
// mirrored.
inline void ExpectBubbleTailsInTheirCorners(const std::vector<uint32_t>& shown)
{
    for (int b = 0; b < 4; ++b)
    {
        const bool right = (BUBBLE_MIRRORS[b] & DRAW_MIRROR_X) != 0, top = (BUBBLE_MIRRORS[b] & DRAW_MIRROR_Y) != 0;
        const int x = BUBBLE_PLACES[b][0] + (right ? BUBBLE_WIDTH - 2 : 1);
        const int y = BUBBLE_PLACES[b][1] + (top ? 1 : BUBBLE_HEIGHT - 2);
        EXPECT_EQ(shown[size_t(y) * SCENE_WIDTH + size_t(x)], 0x806040u) << "bubble " << b;
    }
}

// The faces of the four bubbles, stretched from one texel: every driver reads that texel alone.
inline std::vector<SArea> BubbleSceneExactAreas()
{
    std::vector<SArea> areas;
    for (const auto& place : BUBBLE_PLACES)
        areas.push_back({place[0] + 10, place[1] + 10, place[0] + BUBBLE_WIDTH - 10, place[1] + BUBBLE_HEIGHT - 10});
    return areas;
}

// Compares a driver's picture with the software one: the share of differing pixels and the exact
// areas.
inline void ExpectPicturesAgree(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& expected,
                                const std::vector<SArea>& exact)
{
    ASSERT_EQ(shown.size(), expected.size());
    const SComparison comparison = Compare(shown, expected);
    EXPECT_LE(comparison.differing, int(EDGE_PIXEL_SHARE * SCENE_WIDTH * SCENE_HEIGHT))
        << comparison.differing << " pixels differ, by up to " << comparison.worst;
    for (const SArea& area : exact)
        for (int y = area.y0; y < area.y1; ++y)
            for (int x = area.x0; x < area.x1; ++x)
            {
                const size_t i = size_t(y) * SCENE_WIDTH + size_t(x);
                ASSERT_EQ(Compare({shown[i]}, {expected[i]}).differing, 0)
                    << x << ", " << y << ": " << std::hex << shown[i] << " " << expected[i];
            }
}

} // namespace CrossDriverScenes
