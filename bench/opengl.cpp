// The OpenGL driver's sprite rate, in quads per second (the "quads" counter) and frames per second
// (the "frames" counter): the render-queue benchmark's sprite scene (200 alpha-blended 64 x 64
// sprites at fixed places on an 800 x 600 screen) queued through the render queue and drawn by
// the OpenGL driver, beside SDL2's own OpenGL renderer drawing the same sprites at the same places,
// in the same program on the same Mesa (its software rasteriser, llvmpipe, forced with
// LIBGL_ALWAYS_SOFTWARE). A frame is a clear, the 200 sprites and glFinish, without presenting;
// rates are per second of wall time, since Mesa rasterises on threads of its own.
//
// OpenGL needs an X server: the program uses DISPLAY when it is set, else it starts an Xvfb of its
// own for its run.
#include "bench/SpriteScene.h"
#include "engine/graphics/ApplicationEvents.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Window.h"
#include "engine/graphics/opengl/Graphics_OGL.h"
#include "platform/windows/DisplayModes.h"
#include "platform/wgl/Wgl.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <csignal>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace Engine;
using namespace Engine::Graphics;
using namespace BenchSupport;

namespace
{

// ---------------------------------------------------------------------------------------------
// The X server and Mesa

// An Xvfb for the program's run when no display is given (-displayfd: it picks a free display).
class CDisplay
{
public:
    CDisplay()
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
    ~CDisplay()
    {
        if (m_Process > 0)
        {
            kill(m_Process, SIGTERM);
            waitpid(m_Process, nullptr, 0);
        }
    }
    CDisplay(const CDisplay&) = delete;
    CDisplay& operator=(const CDisplay&) = delete;

private:
    pid_t m_Process = -1;
};

CDisplay g_Display;

void CountFrames(benchmark::State& state)
{
    state.counters["quads"] =
        benchmark::Counter(double(state.iterations()) * SCENE_SPRITES, benchmark::Counter::kIsRate);
    state.counters["frames"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// ---------------------------------------------------------------------------------------------
// The OpenGL driver

void BM_SpriteSceneOpenGLDriver(benchmark::State& state)
{
    CBenchApplication application;
    CWindow window(&application);
    Platform::SetDisplayModeList({{SCREEN_WIDTH, SCREEN_HEIGHT, 32, 60}, {1024, 768, 32, 60}});
    auto graphics = std::make_unique<CGraphics_OGL>(&window);
    CGraphics::CParams params;
    params.m_nWidth = SCREEN_WIDTH;
    params.m_nHeight = SCREEN_HEIGHT;
    params.m_nColorBits = 24;
    params.m_nAlphaBits = 8;
    if (!graphics->Create("OpenGL driver benchmark", &params) || !graphics->GetRenderQueue().CreateVertexBuffer() ||
        !graphics->GetRenderQueue().AllocateCommands())
    {
        state.SkipWithError("the OpenGL driver did not start");
        graphics->Destroy();
        return;
    }
    {
        ref_ptr<CBitmap> bitmap = new CBitmap();
        bitmap->Create(SPRITE_SIZE, SPRITE_SIZE);
        const std::vector<uint8_t> disc = DiscPixels();
        std::copy(disc.begin(), disc.end(), bitmap->GetPixels());
        STextureDescription description;
        description.m_pBitmap = bitmap;
        ref_ptr<CTexture> texture = new CTexture(graphics->CreateHardwareTexture(description).Get());
        ref_ptr<CBenchSprite> sprite = new CBenchSprite(texture.Get(), SPRITE_SIZE, SPRITE_SIZE);
        const std::vector<SPlace> places = ScenePlaces();
        graphics->SetClearColor(CColor(0.25f, 0.19f, 0.13f, 1.0f));
        for (auto _ : state)
        {
            graphics->Set2DProjection(float(SCREEN_WIDTH), float(SCREEN_HEIGHT), 0.0f, 1.0f);
            graphics->gClear(CLEAR_COLOR);
            {
                CSpriteBatch batch(graphics.get());
                for (const SPlace& p : places)
                    batch.DrawColored(0xFFFFFFFFu, sprite.Get(), p.x, p.y);
                batch.FlushIfBatching();
            }
            glFinish();
        }
        CountFrames(state);
    }
    graphics->Destroy();
}
BENCHMARK(BM_SpriteSceneOpenGLDriver)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------------------------------------
// SDL2's OpenGL renderer

typedef void (*FinishFunction)();

void BM_SpriteSceneSdlOpenGLRenderer(benchmark::State& state)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_Window* window = SDL_CreateWindow("SDL OpenGL renderer benchmark", 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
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
        const std::vector<SPlace> places = ScenePlaces();
        for (auto _ : state)
        {
            SDL_SetRenderDrawColor(renderer, 64, 48, 32, 255);
            SDL_RenderClear(renderer);
            for (const SPlace& p : places)
            {
                const SDL_FRect target{p.x, p.y, float(SPRITE_SIZE), float(SPRITE_SIZE)};
                SDL_RenderCopyF(renderer, texture, nullptr, &target);
            }
            SDL_RenderFlush(renderer);
            finish();
        }
        CountFrames(state);
    }
    if (texture)
        SDL_DestroyTexture(texture);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window)
        SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_SpriteSceneSdlOpenGLRenderer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
