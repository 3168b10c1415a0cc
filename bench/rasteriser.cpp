// The software rasteriser's fill rate: every routine in every blend mode on the table path and on
// the packed path (on each instruction set the processor runs), in pixels per second (the "pixels"
// counter, shown as M/s for megapixels). In the same program, for ratios that hold on a noisy
// machine:
//  - a sprite scene (alpha-blended 64 x 64 sprites on an 800 x 600 screen) drawn through the
//    rasteriser's dispatcher and through SDL2's own software renderer (SDL_RenderCopy);
//  - a crowded sprite scene (2,000 alpha-blended 64 x 64 sprites on a cleared 800 x 600 screen)
//    drawn through the dispatcher and through a plain blend loop compiled for this machine, row by
//    row of each clipped sprite;
//  - full-screen alpha blending against a plain blend loop compiled for this machine;
//  - full-screen copies and fills against memcpy and a plain fill loop.
#include "engine/graphics/Graphics.h"
#include "engine/graphics/software/PrimitiveDispatch.h"
#include "engine/graphics/software/RasterTables.h"
#include "engine/graphics/software/Rasteriser.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Engine::Graphics;

namespace
{

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
constexpr int SPRITE_SIZE = 64;
constexpr int SPRITE_COUNT = 200;
constexpr int CROWD_SPRITE_COUNT = 2000;
constexpr uint32_t CLEAR_COLOUR = 0xFF203040u;

const char* const MODE_NAMES[BLEND_MODE_COUNT] = {"Copy", "Add", "PremultipliedAlpha", "Alpha", "AddAlpha"};

uint32_t NextNoise(uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return seed ^ (seed >> 15);
}

std::vector<uint32_t> Noise(size_t count, uint32_t seed)
{
    std::vector<uint32_t> pixels(count);
    for (uint32_t& p : pixels)
        p = NextNoise(seed);
    return pixels;
}

// A sprite: an opaque disc with a soft edge on a clear background, colours varying.
std::vector<uint32_t> SpritePixels()
{
    std::vector<uint32_t> pixels(size_t(SPRITE_SIZE) * SPRITE_SIZE);
    const float centre = (SPRITE_SIZE - 1) / 2.0f;
    for (int y = 0; y < SPRITE_SIZE; ++y)
        for (int x = 0; x < SPRITE_SIZE; ++x)
        {
            const float dx = x - centre, dy = y - centre;
            const float distance = std::sqrt(dx * dx + dy * dy);
            float alpha = (centre - distance) / 6.0f;
            alpha = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha);
            const uint32_t a = uint32_t(alpha * 255.0f);
            pixels[size_t(y) * SPRITE_SIZE + x] = (a << 24) | (uint32_t(x * 4) << 16) | (uint32_t(y * 4) << 8) | 0x40u;
        }
    return pixels;
}

struct CScreen
{
    std::vector<uint32_t> pixels = Noise(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT, 7);

    CRasterTarget Target()
    {
        return CRasterTarget{reinterpret_cast<uint8_t*>(pixels.data()), SCREEN_WIDTH * 4, SCREEN_WIDTH, SCREEN_HEIGHT};
    }
};

// Which path a benchmark runs on.
struct CPath
{
    const char* name;
    ERasterPath path;
    EPackedKernels kernels;
    bool chosen; // the instruction set the rasteriser picks by itself
};

std::vector<CPath> Paths()
{
    InitRasterTables();
    SetRasterPath(ERasterPath::Packed);
    const EPackedKernels chosen = GetPackedKernels();
    std::vector<CPath> paths = {{"table", ERasterPath::Table, chosen, false}};
    const CPath packed[] = {{"packed/portable", ERasterPath::Packed, EPackedKernels::Portable, false},
                            {"packed/sse2", ERasterPath::Packed, EPackedKernels::Sse2, false},
                            {"packed/avx2", ERasterPath::Packed, EPackedKernels::Avx2, false},
                            {"packed/avx512", ERasterPath::Packed, EPackedKernels::Avx512, false}};
    for (CPath p : packed)
        if (PackedKernelsSupported(p.kernels))
        {
            p.chosen = p.kernels == chosen;
            paths.push_back(p);
        }
    return paths;
}

void Select(const CPath& path)
{
    SetRasterPath(path.path);
    SetPackedKernels(path.kernels);
}

// The path the rasteriser takes by itself (the processor's features), noted before any benchmark
// forces another.
CPath g_DefaultPath{"default", ERasterPath::Table, EPackedKernels::Portable, true};

void SelectDefault()
{
    Select(g_DefaultPath);
}

void CountPixels(benchmark::State& state, double pixelsPerIteration)
{
    state.counters["pixels"] = benchmark::Counter(double(state.iterations()) * pixelsPerIteration,
                                                  benchmark::Counter::kIsRate);
}

// ---------------------------------------------------------------------------------------------
// The routines, per mode and path

void FillScreen(benchmark::State& state, CPath path, int mode)
{
    Select(path);
    CScreen screen;
    for (auto _ : state)
    {
        FillRect(screen.Target(), 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, EBlendMode(mode), 0x80604020u);
        benchmark::ClobberMemory();
    }
    CountPixels(state, double(SCREEN_WIDTH) * SCREEN_HEIGHT);
}

// A 256 x 256 texture drawn one-to-one.
void Blit(benchmark::State& state, CPath path, int mode, uint32_t colour)
{
    Select(path);
    CScreen screen;
    const std::vector<uint32_t> texels = Noise(256 * 256, 3);
    const CRasterTexture texture{texels.data(), 256, 256};
    for (auto _ : state)
    {
        BlitRect(screen.Target(), texture, 100, 100, 356, 356, 0, 0, EBlendMode(mode), colour);
        benchmark::ClobberMemory();
    }
    CountPixels(state, 256.0 * 256.0);
}

// A 128 x 128 texture enlarged to 384 x 384.
void Stretch(benchmark::State& state, CPath path, int mode)
{
    Select(path);
    CScreen screen;
    const std::vector<uint32_t> texels = Noise(128 * 128, 5);
    const CRasterTexture texture{texels.data(), 128, 128};
    for (auto _ : state)
    {
        StretchRect(screen.Target(), texture, 10, 10, 394, 394, 0, 0, 128 << 16, 128 << 16, EBlendMode(mode),
                    RASTER_NO_MODULATION);
        benchmark::ClobberMemory();
    }
    CountPixels(state, 384.0 * 384.0);
}

// Two triangles of a 256 x 256 texture turned by about 30 degrees and enlarged 1.5 times.
void Triangles(benchmark::State& state, CPath path, int mode)
{
    Select(path);
    CScreen screen;
    const std::vector<uint32_t> texels = Noise(256 * 256, 9);
    const CRasterTexture texture{texels.data(), 256, 256};
    ReserveTextureRows(256);
    const CRasterPoint a{400, 40, 0, 0}, b{732, 232, 256, 0}, c{540, 564, 256, 256}, d{208, 372, 0, 256};
    for (auto _ : state)
    {
        DrawTriangle(screen.Target(), texture, a, b, c, EBlendMode(mode), RASTER_NO_MODULATION);
        DrawTriangle(screen.Target(), texture, a, c, d, EBlendMode(mode), RASTER_NO_MODULATION);
        benchmark::ClobberMemory();
    }
    CountPixels(state, 384.0 * 384.0); // the square's area
}

// ---------------------------------------------------------------------------------------------
// The sprite scene: the same sprites at the same places, through the dispatcher and through SDL2.

struct CSpritePlace
{
    int x, y;
};

std::vector<CSpritePlace> SpritePlaces(int count = SPRITE_COUNT)
{
    std::vector<CSpritePlace> places;
    uint32_t seed = 99;
    for (int i = 0; i < count; ++i)
    {
        const int x = int(NextNoise(seed) % (SCREEN_WIDTH + SPRITE_SIZE)) - SPRITE_SIZE / 2;
        const int y = int(NextNoise(seed) % (SCREEN_HEIGHT + SPRITE_SIZE)) - SPRITE_SIZE / 2;
        places.push_back({x, y});
    }
    return places;
}

// The render queue's vertex.
struct CSpriteVertex
{
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

// The quads of `count` sprites at their places, as the render queue hands them to the driver.
std::vector<CSpriteVertex> SpriteQuads(int count, float size, uint32_t colour)
{
    std::vector<CSpriteVertex> vertices;
    for (const CSpritePlace& p : SpritePlaces(count))
    {
        const float x0 = float(p.x), y0 = float(p.y);
        vertices.push_back({x0, y0, 0, 1, colour, 0, 0});
        vertices.push_back({x0 + size, y0, 0, 1, colour, 1, 0});
        vertices.push_back({x0 + size, y0 + size, 0, 1, colour, 1, 1});
        vertices.push_back({x0, y0 + size, 0, 1, colour, 0, 1});
    }
    return vertices;
}

CPrimitiveBuffers QuadBuffers(const std::vector<CSpriteVertex>& vertices)
{
    CPrimitiveBuffers buffers;
    buffers.pVertices = reinterpret_cast<const uint8_t*>(vertices.data());
    buffers.nVertexCount = int(vertices.size());
    buffers.nStride = sizeof(CSpriteVertex);
    buffers.nVertexFlags = 0x1 | 0x2 | 0x8 | 0x20;
    return buffers;
}

void SpriteSceneRasteriser(benchmark::State& state, int scale, uint32_t colour)
{
    SelectDefault();
    CScreen screen;
    const std::vector<uint32_t> sprite = SpritePixels();
    const CRasterTexture texture{sprite.data(), SPRITE_SIZE, SPRITE_SIZE};
    const float size = float(SPRITE_SIZE * scale);
    const std::vector<CSpriteVertex> vertices = SpriteQuads(SPRITE_COUNT, size, colour);
    const CPrimitiveBuffers buffers = QuadBuffers(vertices);
    const EBlendMode mode = BlendModeFromState(true, 5, 6);
    for (auto _ : state)
    {
        DrawPrimitives(screen.Target(), &texture, PRIM_QUAD_LIST, 0, SPRITE_COUNT, buffers, mode);
        benchmark::ClobberMemory();
    }
    CountPixels(state, double(SPRITE_COUNT) * size * size);
}

void SpriteSceneSdl(benchmark::State& state, int scale, uint32_t colour)
{
    CScreen screen;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(screen.pixels.data(), SCREEN_WIDTH, SCREEN_HEIGHT, 32,
                                                              SCREEN_WIDTH * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, SPRITE_SIZE,
                                     SPRITE_SIZE)
                 : nullptr;
    if (texture == nullptr)
    {
        state.SkipWithError(SDL_GetError());
        if (renderer)
            SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        return;
    }
    const std::vector<uint32_t> sprite = SpritePixels();
    SDL_UpdateTexture(texture, nullptr, sprite.data(), SPRITE_SIZE * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Colour modulation as the vertex colour gives it (alpha in the top byte).
    SDL_SetTextureColorMod(texture, Uint8(colour >> 16), Uint8(colour >> 8), Uint8(colour));
    SDL_SetTextureAlphaMod(texture, Uint8(colour >> 24));
    const std::vector<CSpritePlace> places = SpritePlaces();
    const int size = SPRITE_SIZE * scale;
    for (auto _ : state)
    {
        for (const CSpritePlace& p : places)
        {
            const SDL_Rect target{p.x, p.y, size, size};
            SDL_RenderCopy(renderer, texture, nullptr, &target);
        }
        SDL_RenderFlush(renderer);
        benchmark::ClobberMemory();
    }
    CountPixels(state, double(SPRITE_COUNT) * size * size);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// ---------------------------------------------------------------------------------------------
// Peers: a plain alpha-blend loop, memcpy and a plain fill, compiled for this machine.

// The packed path's Alpha formula, byte by byte, vectorised by the compiler for the widest
// instruction set the processor runs.
#if defined(__x86_64__) && !defined(__clang__)
__attribute__((target_clones("default", "arch=x86-64-v3", "arch=x86-64-v4")))
#endif
void PlainAlphaBlend(uint8_t* __restrict target, const uint8_t* __restrict source, int pixels)
{
    for (int i = 0; i < pixels; ++i)
    {
        const unsigned a = source[4 * i + 3];
        for (int k = 0; k < 4; ++k)
            target[4 * i + k] = uint8_t((source[4 * i + k] * (a + 1) + target[4 * i + k] * (255 - a)) >> 8);
    }
}

#if defined(__x86_64__) && !defined(__clang__)
__attribute__((target_clones("default", "arch=x86-64-v3", "arch=x86-64-v4")))
#endif
void PlainFill(uint32_t* __restrict target, uint32_t colour, int pixels)
{
    for (int i = 0; i < pixels; ++i)
        target[i] = colour;
}

constexpr double SCREEN_PIXELS = double(SCREEN_WIDTH) * SCREEN_HEIGHT;

void ScreenAlphaPlainLoop(benchmark::State& state)
{
    CScreen screen;
    const std::vector<uint32_t> source = Noise(size_t(SCREEN_PIXELS), 11);
    for (auto _ : state)
    {
        PlainAlphaBlend(reinterpret_cast<uint8_t*>(screen.pixels.data()),
                        reinterpret_cast<const uint8_t*>(source.data()), int(SCREEN_PIXELS));
        benchmark::ClobberMemory();
    }
    CountPixels(state, SCREEN_PIXELS);
}

void ScreenAlphaRasteriser(benchmark::State& state)
{
    SelectDefault();
    CScreen screen;
    const std::vector<uint32_t> source = Noise(size_t(SCREEN_PIXELS), 11);
    const CRasterTexture texture{source.data(), SCREEN_WIDTH, SCREEN_HEIGHT};
    // The packed path computes the plain loop's formula: check once that the pictures agree.
    std::vector<uint32_t> plain = screen.pixels;
    PlainAlphaBlend(reinterpret_cast<uint8_t*>(plain.data()), reinterpret_cast<const uint8_t*>(source.data()),
                    int(SCREEN_PIXELS));
    BlitRect(screen.Target(), texture, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0, EBlendMode::Alpha,
             RASTER_NO_MODULATION);
    if (GetRasterPath() == ERasterPath::Packed && plain != screen.pixels)
        state.SkipWithError("the packed Alpha blit differs from the plain loop");
    for (auto _ : state)
    {
        BlitRect(screen.Target(), texture, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0, EBlendMode::Alpha,
                 RASTER_NO_MODULATION);
        benchmark::ClobberMemory();
    }
    CountPixels(state, SCREEN_PIXELS);
}

// The crowded scene through the plain loops: a fill, then each sprite clipped to the screen and
// blended row by row.
void DrawCrowdPlain(std::vector<uint32_t>& screen, const std::vector<uint32_t>& sprite,
                    const std::vector<CSpritePlace>& places)
{
    PlainFill(screen.data(), CLEAR_COLOUR, int(screen.size()));
    for (const CSpritePlace& p : places)
    {
        const int x0 = std::max(p.x, 0), x1 = std::min(p.x + SPRITE_SIZE, SCREEN_WIDTH);
        const int y0 = std::max(p.y, 0), y1 = std::min(p.y + SPRITE_SIZE, SCREEN_HEIGHT);
        for (int y = y0; y < y1; ++y)
        {
            const uint32_t* source = sprite.data() + size_t(y - p.y) * SPRITE_SIZE + (x0 - p.x);
            PlainAlphaBlend(reinterpret_cast<uint8_t*>(screen.data() + size_t(y) * SCREEN_WIDTH + x0),
                            reinterpret_cast<const uint8_t*>(source), x1 - x0);
        }
    }
}

void CrowdScenePlainLoop(benchmark::State& state)
{
    CScreen screen;
    const std::vector<uint32_t> sprite = SpritePixels();
    const std::vector<CSpritePlace> places = SpritePlaces(CROWD_SPRITE_COUNT);
    for (auto _ : state)
    {
        DrawCrowdPlain(screen.pixels, sprite, places);
        benchmark::ClobberMemory();
    }
    CountPixels(state, double(CROWD_SPRITE_COUNT) * SPRITE_SIZE * SPRITE_SIZE);
}

void CrowdSceneRasteriser(benchmark::State& state)
{
    SelectDefault();
    CScreen screen;
    const std::vector<uint32_t> sprite = SpritePixels();
    const CRasterTexture texture{sprite.data(), SPRITE_SIZE, SPRITE_SIZE};
    const std::vector<CSpriteVertex> vertices =
        SpriteQuads(CROWD_SPRITE_COUNT, float(SPRITE_SIZE), RASTER_NO_MODULATION);
    const CPrimitiveBuffers buffers = QuadBuffers(vertices);
    const EBlendMode mode = BlendModeFromState(true, 5, 6);
    auto draw = [&] {
        FillRect(screen.Target(), 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, EBlendMode::Copy, CLEAR_COLOUR);
        DrawPrimitives(screen.Target(), &texture, PRIM_QUAD_LIST, 0, CROWD_SPRITE_COUNT, buffers, mode);
    };
    // The packed path computes the plain loop's formula: check once that the pictures agree.
    std::vector<uint32_t> plain = screen.pixels;
    DrawCrowdPlain(plain, sprite, SpritePlaces(CROWD_SPRITE_COUNT));
    draw();
    if (GetRasterPath() == ERasterPath::Packed && plain != screen.pixels)
        state.SkipWithError("the packed sprite scene differs from the plain loop");
    for (auto _ : state)
    {
        draw();
        benchmark::ClobberMemory();
    }
    CountPixels(state, double(CROWD_SPRITE_COUNT) * SPRITE_SIZE * SPRITE_SIZE);
}

void ScreenCopyMemcpy(benchmark::State& state)
{
    CScreen screen;
    const std::vector<uint32_t> source = Noise(size_t(SCREEN_PIXELS), 13);
    for (auto _ : state)
    {
        std::memcpy(screen.pixels.data(), source.data(), source.size() * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
    CountPixels(state, SCREEN_PIXELS);
}

void ScreenCopyRasteriser(benchmark::State& state)
{
    SelectDefault();
    CScreen screen;
    const std::vector<uint32_t> source = Noise(size_t(SCREEN_PIXELS), 13);
    const CRasterTexture texture{source.data(), SCREEN_WIDTH, SCREEN_HEIGHT};
    for (auto _ : state)
    {
        BlitRect(screen.Target(), texture, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0, EBlendMode::Copy,
                 RASTER_NO_MODULATION);
        benchmark::ClobberMemory();
    }
    CountPixels(state, SCREEN_PIXELS);
}

void ScreenFillPlainLoop(benchmark::State& state)
{
    CScreen screen;
    for (auto _ : state)
    {
        PlainFill(screen.pixels.data(), 0x80604020u, int(SCREEN_PIXELS));
        benchmark::ClobberMemory();
    }
    CountPixels(state, SCREEN_PIXELS);
}

void ScreenFillRasteriser(benchmark::State& state)
{
    SelectDefault();
    CScreen screen;
    for (auto _ : state)
    {
        FillRect(screen.Target(), 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, EBlendMode::Copy, 0x80604020u);
        benchmark::ClobberMemory();
    }
    CountPixels(state, SCREEN_PIXELS);
}

int RegisterAll()
{
    InitRasterTables();
    g_DefaultPath.path = GetRasterPath();
    g_DefaultPath.kernels = GetPackedKernels();
    for (const CPath& path : Paths())
    {
        // Every mode on the table path and on the packed path as the rasteriser picks it; the other
        // instruction sets for the Alpha mode only.
        for (int mode = 0; mode < BLEND_MODE_COUNT; ++mode)
        {
            if (path.path == ERasterPath::Packed && !path.chosen && mode != int(EBlendMode::Alpha))
                continue;
            const std::string suffix = std::string("/") + MODE_NAMES[mode] + "/" + path.name;
            benchmark::RegisterBenchmark(("Fill" + suffix).c_str(), FillScreen, path, mode);
            benchmark::RegisterBenchmark(("Blit" + suffix).c_str(), Blit, path, mode, RASTER_NO_MODULATION);
            benchmark::RegisterBenchmark(("BlitModulated" + suffix).c_str(), Blit, path, mode, 0xC0FF8040u);
            benchmark::RegisterBenchmark(("Stretch" + suffix).c_str(), Stretch, path, mode);
            benchmark::RegisterBenchmark(("Triangles" + suffix).c_str(), Triangles, path, mode);
        }
    }
    benchmark::RegisterBenchmark("SpriteScene/rasteriser", SpriteSceneRasteriser, 1, RASTER_NO_MODULATION);
    benchmark::RegisterBenchmark("SpriteScene/sdl2", SpriteSceneSdl, 1, RASTER_NO_MODULATION);
    benchmark::RegisterBenchmark("SpriteSceneFaded/rasteriser", SpriteSceneRasteriser, 1, 0x80FFFFFFu);
    benchmark::RegisterBenchmark("SpriteSceneFaded/sdl2", SpriteSceneSdl, 1, 0x80FFFFFFu);
    benchmark::RegisterBenchmark("SpriteSceneDoubled/rasteriser", SpriteSceneRasteriser, 2, RASTER_NO_MODULATION);
    benchmark::RegisterBenchmark("SpriteSceneDoubled/sdl2", SpriteSceneSdl, 2, RASTER_NO_MODULATION);
    benchmark::RegisterBenchmark("CrowdScene/plain-loop", CrowdScenePlainLoop);
    benchmark::RegisterBenchmark("CrowdScene/rasteriser", CrowdSceneRasteriser);
    benchmark::RegisterBenchmark("ScreenAlpha/plain-loop", ScreenAlphaPlainLoop);
    benchmark::RegisterBenchmark("ScreenAlpha/rasteriser", ScreenAlphaRasteriser);
    benchmark::RegisterBenchmark("ScreenCopy/memcpy", ScreenCopyMemcpy);
    benchmark::RegisterBenchmark("ScreenCopy/rasteriser", ScreenCopyRasteriser);
    benchmark::RegisterBenchmark("ScreenFill/plain-loop", ScreenFillPlainLoop);
    benchmark::RegisterBenchmark("ScreenFill/rasteriser", ScreenFillRasteriser);
    return 0;
}

const int g_nRegistered = RegisterAll();

} // namespace
