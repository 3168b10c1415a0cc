#pragma once
// What the hardware drivers' benchmarks share: an X server (DISPLAY when it is set, else an Xvfb of
// the program's own for its run) with Mesa's software rasteriser, llvmpipe, forced with
// LIBGL_ALWAYS_SOFTWARE, so that every renderer runs on the same Mesa; the sprite scene drawn
// through a driver's render queue and presented; SDL2's OpenGL renderer drawing the same scene.
//
// A frame is a clear, the sprites, the present and glFinish; rates are per second of wall time,
// since Mesa rasterises on threads of its own. The benchmarks run the scene at 200 and at 2,000
// sprites (the argument).
#include "bench/SpriteScene.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/Xvfb.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Window.h"
#include "platform/windows/DisplayModes.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace BenchSupport
{

// Mesa's software rasteriser behind SDL's X11 driver, on DISPLAY when it is set, else on an Xvfb
// of the program's own for its run (without one, the benchmarks report that the driver did not
// start).
class CBenchDisplay
{
public:
    CBenchDisplay()
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (std::getenv("DISPLAY"))
            return;
        try
        {
            m_pServer = std::make_unique<Tests::CXvfb>();
            setenv("DISPLAY", m_pServer->Display().c_str(), 1);
        }
        catch (const std::exception&)
        {
        }
    }

private:
    std::unique_ptr<Tests::CXvfb> m_pServer;
};

// The scene's sizes: the sprites of the other drawing benchmarks, and ten times as many.
inline void SceneSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(SCENE_SPRITES)->Arg(SCENE_SPRITES * 10)->Unit(benchmark::kMillisecond)->UseRealTime();
}

inline void CountFrames(benchmark::State& state, int sprites)
{
    state.counters["quads"] = benchmark::Counter(double(state.iterations()) * sprites, benchmark::Counter::kIsRate);
    state.counters["frames"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// The scene through a driver that has started, with its render queue set up: one alpha-blended
// disc texture, `state.range(0)` sprites a frame.
inline void DrawSceneFrames(benchmark::State& state, CGraphics& graphics)
{
    const int sprites = int(state.range(0));
    STextureDescription description;
    description.m_pBitmap = DiscBitmap();
    ref_ptr<CTexture> texture = new CTexture(graphics.CreateHardwareTexture(description).Get());
    ref_ptr<CBenchSprite> sprite = new CBenchSprite(texture.Get(), SPRITE_SIZE, SPRITE_SIZE);
    const std::vector<SPlace> places = ScenePlaces(sprites);
    graphics.SetClearColor(CColor(0.25f, 0.19f, 0.13f, 1.0f));
    for (auto _ : state)
    {
        if (!graphics.gBeginScene())
        {
            state.SkipWithError("the driver refused a scene");
            break;
        }
        graphics.Set2DProjection(float(SCREEN_WIDTH), float(SCREEN_HEIGHT), 0.0f, 1.0f);
        graphics.gClear(CLEAR_COLOR);
        {
            CSpriteBatch batch(&graphics);
            for (const SPlace& p : places)
                batch.DrawColored(0xFFFFFFFFu, sprite.Get(), p.x, p.y);
            batch.FlushIfBatching();
        }
        graphics.gEndScene();
        graphics.gFlipBuffers();
        glFinish();
    }
    CountFrames(state, sprites);
}

// The scene through a hardware driver of class DRIVER, started as the application starts it: an
// 800 x 600 window of 32 bits with the render queue set up; destroyed afterwards.
template <class DRIVER>
void DrawDriverFrames(benchmark::State& state, const char* title)
{
    Tests::CNullApplication application;
    CWindow window(&application);
    DRIVER graphics(&window);
    Platform::SetDisplayModeList({{SCREEN_WIDTH, SCREEN_HEIGHT, 32, 60}, {1024, 768, 32, 60}});
    Platform::SetDesktopDisplayMode(Platform::SDisplayMode{1024, 768, 32, 60});
    CGraphics::CParams params;
    params.m_nWidth = SCREEN_WIDTH;
    params.m_nHeight = SCREEN_HEIGHT;
    params.m_nColorBits = 24;
    params.m_nAlphaBits = 8;
    if (!graphics.Create(title, &params) || !graphics.GetRenderQueue().CreateVertexBuffer() ||
        !graphics.GetRenderQueue().AllocateCommands())
        state.SkipWithError("the driver did not start");
    else
        DrawSceneFrames(state, graphics);
    graphics.Destroy();
}

typedef void (*FinishFunction)();

// SDL2's OpenGL renderer on the same scene, in a window of the same size, batching its draws.
inline void DrawSdlOpenGLFrames(benchmark::State& state)
{
    const int sprites = int(state.range(0));
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // Asking for a renderer by name turns SDL's batching off unless it is asked for as well; a
    // renderer chosen by SDL itself batches by default.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_Window* window = SDL_CreateWindow("SDL OpenGL renderer benchmark", 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_RendererInfo info{};
    SDL_Texture* texture = nullptr;
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0 && std::string(info.name) == "opengl")
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, SPRITE_SIZE,
                                    SPRITE_SIZE);
    const auto finish = reinterpret_cast<FinishFunction>(SDL_GL_GetProcAddress("glFinish"));
    if (!texture || !finish)
    {
        state.SkipWithError(renderer ? "SDL's OpenGL renderer is not available" : SDL_GetError());
    }
    else
    {
        // The disc's bytes are red, green, blue, alpha: ABGR8888 on a little-endian machine.
        const std::vector<uint8_t> disc = DiscPixels();
        SDL_UpdateTexture(texture, nullptr, disc.data(), SPRITE_SIZE * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        const std::vector<SPlace> places = ScenePlaces(sprites);
        for (auto _ : state)
        {
            SDL_SetRenderDrawColor(renderer, 64, 48, 32, 255);
            SDL_RenderClear(renderer);
            for (const SPlace& p : places)
            {
                const SDL_FRect target{p.x, p.y, float(SPRITE_SIZE), float(SPRITE_SIZE)};
                SDL_RenderCopyF(renderer, texture, nullptr, &target);
            }
            SDL_RenderPresent(renderer);
            finish();
        }
        CountFrames(state, sprites);
    }
    if (texture)
        SDL_DestroyTexture(texture);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window)
        SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace BenchSupport
