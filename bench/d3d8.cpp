// The Direct3D 8 driver's sprite rate on its stand-in over OpenGL, in quads per second (the "quads"
// counter) and frames per second (the "frames" counter): the sprite scene of bench/opengl.cpp
// queued through the render queue, drawn by the Direct3D 8 driver and presented, beside SDL2's
// OpenGL renderer on the same scene and the same Mesa (HardwareScene.h).
#include "bench/HardwareScene.h"
#include "engine/graphics/Window.h"
#include "engine/graphics/d3d8/Graphics_D3D8.h"
#include "platform/DisplayModes.h"

#include <memory>

using namespace Engine;
using namespace Engine::Graphics;
using namespace BenchSupport;

namespace
{

CBenchDisplay g_Display;

void BM_SpriteSceneD3D8Driver(benchmark::State& state)
{
    Tests::CNullApplication application;
    CWindow window(&application);
    Platform::SetDisplayModeList({{SCREEN_WIDTH, SCREEN_HEIGHT, 32, 60}, {1024, 768, 32, 60}});
    Platform::SetDesktopDisplayMode(Platform::SDisplayMode{1024, 768, 32, 60});
    auto graphics = std::make_unique<CGraphics_D3D8>(&window);
    graphics->SetHardware(true);
    CGraphics::CParams params;
    params.m_nWidth = SCREEN_WIDTH;
    params.m_nHeight = SCREEN_HEIGHT;
    params.m_nColorBits = 24;
    params.m_nAlphaBits = 8;
    if (!graphics->Create("Direct3D 8 driver benchmark", &params) ||
        !graphics->GetRenderQueue().CreateVertexBuffer() || !graphics->GetRenderQueue().AllocateCommands())
        state.SkipWithError("the Direct3D 8 driver did not start");
    else
        DrawSceneFrames(state, *graphics);
    graphics->Destroy();
}
BENCHMARK(BM_SpriteSceneD3D8Driver)->Apply(SceneSizes);

void BM_SpriteSceneSdlOpenGLRenderer(benchmark::State& state)
{
    DrawSdlOpenGLFrames(state);
}
BENCHMARK(BM_SpriteSceneSdlOpenGLRenderer)->Apply(SceneSizes);

} // namespace
