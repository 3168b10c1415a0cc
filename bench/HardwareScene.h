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
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/Texture.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace BenchSupport
{

// An Xvfb for the program's run when no display is given (-displayfd: it picks a free display).
class CBenchDisplay
{
public:
    CBenchDisplay()
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        if (std::getenv("DISPLAY"))
            return;
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0)
            return;
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int spawned =
            posix_spawnp(&m_Process, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        std::string number;
        while (spawned == 0 && number.find('\n') == std::string::npos)
        {
            pollfd wait{ready[0], POLLIN, 0};
            if (poll(&wait, 1, 20000) <= 0)
                break;
            char buffer[16];
            const ssize_t got = read(ready[0], buffer, sizeof(buffer));
            if (got <= 0)
                break;
            number.append(buffer, size_t(got));
        }
        close(ready[0]);
        if (spawned != 0)
            m_Process = -1;
        else if (number.find('\n') != std::string::npos)
            setenv("DISPLAY", (":" + number.substr(0, number.find('\n'))).c_str(), 1);
    }
    ~CBenchDisplay()
    {
        if (m_Process > 0)
        {
            kill(m_Process, SIGTERM);
            waitpid(m_Process, nullptr, 0);
        }
    }
    CBenchDisplay(const CBenchDisplay&) = delete;
    CBenchDisplay& operator=(const CBenchDisplay&) = delete;

private:
    pid_t m_Process = -1;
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
