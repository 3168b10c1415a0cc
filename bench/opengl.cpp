// The OpenGL driver's sprite rate, in quads per second (the "quads" counter) and frames per second
// (the "frames" counter): the sprite scene of the drawing benchmarks (alpha-blended 64 x 64 sprites
// at fixed places on an 800 x 600 screen) queued through the render queue, drawn by the OpenGL
// driver and presented, beside SDL2's own OpenGL renderer drawing and presenting the same sprites
// at the same places, batching as it does by default, in the same program on the same Mesa
// (HardwareScene.h). The Direct3D 8 driver's rate on the same scene is bench/d3d8.cpp's.
#include "bench/HardwareScene.h"
#include "engine/graphics/Window.h"
#include "engine/graphics/opengl/Graphics_OGL.h"
#include "platform/DisplayModes.h"

#include <memory>

using namespace Engine;
using namespace Engine::Graphics;
using namespace BenchSupport;

namespace
{

CBenchDisplay g_Display;

void BM_SpriteSceneOpenGLDriver(benchmark::State& state)
{
    Tests::CNullApplication application;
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
        state.SkipWithError("the OpenGL driver did not start");
    else
        DrawSceneFrames(state, *graphics);
    graphics->Destroy();
}
BENCHMARK(BM_SpriteSceneOpenGLDriver)->Apply(SceneSizes);

void BM_SpriteSceneSdlOpenGLRenderer(benchmark::State& state)
{
    DrawSdlOpenGLFrames(state);
}
BENCHMARK(BM_SpriteSceneSdlOpenGLRenderer)->Apply(SceneSizes);

} // namespace
