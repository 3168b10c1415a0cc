// The render queue and dirty rectangles, in quads per second (the "quads" counter) and frames per
// second (the "frames" counter):
//  - the queue's own cost through a driver that draws nothing: one texture, and 16 textures
//    interleaved (sorted into 16 runs per flush); the goal is above 10 million quads a second;
//    and sprites of a sprite library cut into several quads each: tiled, and of four pieces;
//  - a sprite scene (alpha-blended 64 x 64 sprites on an 800 x 600 screen) queued through the
//    render queue and drawn by the software driver, beside SDL2's own software renderer drawing
//    the same sprites at the same places in the same program;
//  - frames of the software driver in dirty-rectangle mode: a static screen, one moving sprite
//    and a full-screen fade over the sprites.
#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/graphics/ApplicationEvents.h"
#include "engine/graphics/DirtyRects.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Window.h"
#include "engine/sprites/Sprite.h"
#include "engine/graphics/software/Graphics_SFTW.h"
#include "engine/sprites/SprFile.h"
#include "tests/support/NullGraphics.h"
#include "bench/SpriteScene.h"
#include "tests/animsdk/SprTestSupport.h"
#include "platform/windows/DisplayModes.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;
using Tests::CNullGraphics;
using Tests::CNullTexture;
using namespace BenchSupport;

namespace
{

// Quads queued per iteration of the queue benchmarks.
constexpr int QUEUED_QUADS = 4096;

// Quads per second: `perIteration` quads in every iteration.
benchmark::Counter QuadRate(const benchmark::State& state, int perIteration)
{
    return benchmark::Counter(double(state.iterations()) * perIteration, benchmark::Counter::kIsRate);
}

// ---------------------------------------------------------------------------------------------
// The queue's own cost, with a driver that draws nothing (tests/support/NullGraphics.h).

void QueueQuads(benchmark::State& state, int textureCount)
{
    CNullGraphics graphics(SCREEN_WIDTH, SCREEN_HEIGHT);
    graphics.GetRenderQueue().CreateVertexBuffer();
    graphics.GetRenderQueue().AllocateCommands();
    std::vector<ref_ptr<CTexture>> textures;
    std::vector<std::unique_ptr<CBenchSprite>> sprites;
    for (int i = 0; i < textureCount; ++i)
    {
        ref_ptr<CHardwareTexture> driverTexture = new CNullTexture(&graphics, 32, 32);
        textures.push_back(new CTexture(driverTexture.Get()));
        sprites.push_back(std::make_unique<CBenchSprite>(textures.back().Get(), 32, 32));
    }
    std::vector<float> places(2 * QUEUED_QUADS);
    uint32_t seed = 7;
    for (float& p : places)
        p = float(NextNoise(seed) % 760);
    {
        CSpriteBatch batch(&graphics);
        for (auto _ : state)
        {
            for (int i = 0; i < QUEUED_QUADS; ++i)
                batch.DrawColored(0xFFFFFFFFu, sprites[size_t(i % textureCount)].get(), places[2 * size_t(i)],
                                  places[2 * size_t(i) + 1]);
            batch.FlushIfBatching();
        }
    }
    state.counters["quads"] = QuadRate(state, QUEUED_QUADS);
    // Draw calls per 256 commands: 1 for one texture, 16 when the 16 textures are sorted into runs
    // (a little more: culled quads leave room, so some flushes are partial).
    state.counters["draws_per_256"] = double(graphics.drawCalls) / double(state.iterations() * (QUEUED_QUADS / 256));
    sprites.clear();
}

void BM_QueueOneTexture(benchmark::State& state)
{
    QueueQuads(state, 1);
}
BENCHMARK(BM_QueueOneTexture);

void BM_QueueSixteenTexturesInterleaved(benchmark::State& state)
{
    QueueQuads(state, 16);
}
BENCHMARK(BM_QueueSixteenTexturesInterleaved);

// Sprites of a sprite library (CSprite) that the queue cuts into several quads: a 32 x 32 frame
// tiled over a 128 x 96 area (12 tiles), and a 64 x 64 frame made of four 32 x 32 pieces. The
// "sprites" counter counts queued sprites, "quads" the commands they are cut into (one quad each
// unless culled).

// The null driver with textures of the bitmaps' sizes.
class CNullTextureGraphics : public CNullGraphics
{
public:
    ref_ptr<CHardwareTexture> CreateHardwareTexture(const STextureDescription& description) override
    {
        const CBitmap* bitmap = description.m_pBitmap.Get();
        return new CNullTexture(this, bitmap ? bitmap->GetWidth() : 1, bitmap ? bitmap->GetHeight() : 1);
    }
};

// "tile": one 32 x 32 piece; "four": a 64 x 64 frame of four 32 x 32 pieces of a 64 x 64 picture.
ref_ptr<SprFile::CSprFile> LoadBenchLibrary(CGraphics& graphics)
{
    AnimSDK::CAnimFile document;
    AnimSDK::CCompressionProfile* profile = SprTest::AddLosslessProfile(document);
    AnimSDK::CAnimBitmap* bitmap = SprTest::AddBitmap(document, SprTest::SmoothPicture(64, 64), profile);
    SprTest::AddSprite(document, "tile", {SprTest::Piece(bitmap, 0, 0, 32, 32)});
    AnimSDK::CAnimSprite* four = SprTest::AddSprite(document, "four", {});
    AnimSDK::CAnimFrame frame(four);
    frame.m_nWidth = 64;
    frame.m_nHeight = 64;
    for (int piece = 0; piece < 4; ++piece)
    {
        const int x = 32 * (piece % 2), y = 32 * (piece / 2);
        frame.m_Pieces.push_back(SprTest::Piece(bitmap, x, y, x + 32, y + 32, x, y));
    }
    four->m_Frames.push_back(frame);
    SprTest::Bytes bytes = SprTest::WriteLibrary(document);
    CMemoryFile stream(bytes.data(), int(bytes.size()));
    CArchive archive(stream, false);
    ref_ptr<SprFile::CSprFile> file = new SprFile::CSprFile("spr/bench.spr", &graphics);
    file->Read(archive);
    file->CreateTextures(archive);
    return file;
}

void QueueCutSprites(benchmark::State& state, const char* name, uint32_t flags, int quadsPerSprite)
{
    CNullTextureGraphics graphics;
    graphics.GetRenderQueue().CreateVertexBuffer();
    graphics.GetRenderQueue().AllocateCommands();
    ref_ptr<SprFile::CSprFile> file = LoadBenchLibrary(graphics);
    CSprite* sprite = file->GetSprite(name);
    constexpr int SPRITES = 1024;
    std::vector<float> places(2 * SPRITES);
    uint32_t seed = 11;
    for (float& p : places)
        p = float(NextNoise(seed) % 600);
    {
        CSpriteBatch batch(&graphics);
        const float pivot[2] = {0, 0};
        const float source[4] = {5, 3, 128, 96};
        for (auto _ : state)
        {
            for (int i = 0; i < SPRITES; ++i)
            {
                const float point[2] = {places[2 * size_t(i)], places[2 * size_t(i) + 1]};
                if (flags)
                    batch.DrawTransformed(0xFFFFFFFFu, sprite, point, 0.0f, 1.0f, 1.0f, pivot, source, flags);
                else
                    batch.DrawColored(0xFFFFFFFFu, sprite, point[0], point[1]);
            }
            batch.FlushIfBatching();
        }
    }
    state.counters["sprites"] = QuadRate(state, SPRITES);
    state.counters["quads"] = QuadRate(state, SPRITES * quadsPerSprite);
}

void BM_QueueTiledSprites(benchmark::State& state)
{
    // 128 x 96 from the phase (5, 3): 5 columns and 4 rows of tiles, cut at the area's edges.
    QueueCutSprites(state, "tile", DRAW_TILE_X | DRAW_TILE_Y, 20);
}
BENCHMARK(BM_QueueTiledSprites);

void BM_QueueFourPieceSprites(benchmark::State& state)
{
    QueueCutSprites(state, "four", 0, 4);
}
BENCHMARK(BM_QueueFourPieceSprites);

// ---------------------------------------------------------------------------------------------
// The software driver in a window of SDL's dummy video driver.

class CSoftwareScreen
{
public:
    CSoftwareScreen() : m_Window(&m_Application)
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        Platform::SetDisplayModeList({{SCREEN_WIDTH, SCREEN_HEIGHT, 32, 60}});
        m_pGraphics = std::make_unique<CGraphics_SFTW>(&m_Window);
        CGraphics::CParams params;
        params.m_nWidth = SCREEN_WIDTH;
        params.m_nHeight = SCREEN_HEIGHT;
        params.m_nColorBits = 24;
        m_bReady = m_pGraphics->Create("Render queue benchmark", &params) &&
                   m_pGraphics->GetRenderQueue().CreateVertexBuffer() &&
                   m_pGraphics->GetRenderQueue().AllocateCommands();
        if (!m_bReady)
            return;
        STextureDescription description;
        description.m_pBitmap = DiscBitmap();
        description.m_bFreeBitmapPixels = false;
        m_pTexture = new CTexture(m_pGraphics->CreateHardwareTexture(description).Get());
        m_pSprite = std::make_unique<CBenchSprite>(m_pTexture.Get(), SPRITE_SIZE, SPRITE_SIZE);
        m_pPlain = std::make_unique<CPlainSprite>(m_pGraphics.get());
    }
    ~CSoftwareScreen()
    {
        m_pSprite.reset();
        m_pPlain.reset();
        m_pTexture.Reset();
        if (m_pGraphics)
            m_pGraphics->Destroy();
        m_pGraphics.reset();
    }
    bool IsReady() const { return m_bReady; }
    CGraphics_SFTW& Graphics() { return *m_pGraphics; }
    CBenchSprite* Sprite() { return m_pSprite.get(); }
    CPlainSprite* Plain() { return m_pPlain.get(); }

    // A frame as the application runs it in dirty-rectangle mode: background, sprites, an
    // optional full-screen veil, then compare, redraw and present.
    void Frame(const std::vector<SPlace>& places, uint32_t veil)
    {
        CGraphics_SFTW& graphics = *m_pGraphics;
        graphics.gBeginScene();
        if (CDirtyRects* grid = graphics.GetDirtyRects())
            grid->Clear();
        {
            CSpriteBatch batch(&graphics);
            batch.DrawColoredRegion(0xFF403020u, m_pPlain.get(), SCREEN_WIDTH, SCREEN_HEIGHT);
            for (const SPlace& p : places)
                batch.DrawColored(0xFFFFFFFFu, m_pSprite.get(), p.x, p.y);
            if (veil >> 24)
                batch.DrawColoredRegion(veil, m_pPlain.get(), SCREEN_WIDTH, SCREEN_HEIGHT);
        }
        graphics.FinishDirtyRects();
        graphics.gEndScene();
        graphics.gFlipBuffers();
    }

private:
    Tests::CNullApplication m_Application;
    CWindow m_Window;
    std::unique_ptr<CGraphics_SFTW> m_pGraphics;
    ref_ptr<CTexture> m_pTexture;
    std::unique_ptr<CBenchSprite> m_pSprite;
    std::unique_ptr<CPlainSprite> m_pPlain;
    bool m_bReady = false;
};

void BM_SpriteSceneSoftwareDriver(benchmark::State& state)
{
    CSoftwareScreen screen;
    if (!screen.IsReady())
    {
        state.SkipWithError("the software driver did not start");
        return;
    }
    const std::vector<SPlace> places = ScenePlaces();
    for (auto _ : state)
    {
        CSpriteBatch batch(&screen.Graphics());
        for (const SPlace& p : places)
            batch.DrawColored(0xFFFFFFFFu, screen.Sprite(), p.x, p.y);
        batch.FlushIfBatching();
        benchmark::ClobberMemory();
    }
    state.counters["quads"] = QuadRate(state, SCENE_SPRITES);
}
BENCHMARK(BM_SpriteSceneSoftwareDriver);

void BM_SpriteSceneSdlSoftwareRenderer(benchmark::State& state)
{
    std::vector<uint32_t> pixels(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT, 0xFF203040u);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), SCREEN_WIDTH, SCREEN_HEIGHT, 32,
                                                              SCREEN_WIDTH * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                                        SPRITE_SIZE, SPRITE_SIZE)
                                    : nullptr;
    if (!texture)
    {
        state.SkipWithError(SDL_GetError());
        if (renderer)
            SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        return;
    }
    // The disc's bytes are red, green, blue, alpha: ABGR8888 on a little-endian machine.
    const ref_ptr<CBitmap> disc = DiscBitmap();
    SDL_UpdateTexture(texture, nullptr, disc->GetPixels(), SPRITE_SIZE * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    const std::vector<SPlace> places = ScenePlaces();
    for (auto _ : state)
    {
        for (const SPlace& p : places)
        {
            const SDL_Rect target{int(p.x), int(p.y), SPRITE_SIZE, SPRITE_SIZE};
            SDL_RenderCopy(renderer, texture, nullptr, &target);
        }
        SDL_RenderFlush(renderer);
        benchmark::ClobberMemory();
    }
    state.counters["quads"] = QuadRate(state, SCENE_SPRITES);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_SpriteSceneSdlSoftwareRenderer);

// ---------------------------------------------------------------------------------------------
// Frames in dirty-rectangle mode.

enum EDirtyScene
{
    SCENE_STATIC,
    SCENE_ONE_MOVING,
    SCENE_FADE,
};

void DirtyFrames(benchmark::State& state, EDirtyScene scene)
{
    CSoftwareScreen screen;
    if (!screen.IsReady())
    {
        state.SkipWithError("the software driver did not start");
        return;
    }
    screen.Graphics().EnableDirtyRects();
    std::vector<SPlace> places = ScenePlaces();
    // Two frames so that the loop starts from the steady state.
    screen.Frame(places, 0);
    screen.Frame(places, 0);
    int frame = 0;
    double presented = 0;
    for (auto _ : state)
    {
        uint32_t veil = 0;
        if (scene == SCENE_ONE_MOVING)
            places[0].x = float(frame % 700);
        else if (scene == SCENE_FADE)
            veil = uint32_t(1 + frame % 254) << 24;
        screen.Frame(places, veil);
        for (const auto& rect : screen.Graphics().GetPresentationList())
            presented += double(std::min(rect.right, SCREEN_WIDTH) - rect.left) *
                         double(std::min(rect.bottom, SCREEN_HEIGHT) - rect.top);
        ++frame;
    }
    state.counters["frames"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["presented_share"] =
        state.iterations() ? presented / (double(state.iterations()) * SCREEN_WIDTH * SCREEN_HEIGHT) : 0.0;
}

void BM_DirtyStaticScreen(benchmark::State& state)
{
    DirtyFrames(state, SCENE_STATIC);
}
BENCHMARK(BM_DirtyStaticScreen);

void BM_DirtyOneMovingSprite(benchmark::State& state)
{
    DirtyFrames(state, SCENE_ONE_MOVING);
}
BENCHMARK(BM_DirtyOneMovingSprite);

void BM_DirtyFullScreenFade(benchmark::State& state)
{
    DirtyFrames(state, SCENE_FADE);
}
BENCHMARK(BM_DirtyFullScreenFade);

} // namespace
