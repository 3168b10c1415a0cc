// The Direct3D 8 driver's sprite rate on its stand-in over OpenGL, in quads per second (the "quads"
// counter) and frames per second (the "frames" counter): the sprite scene of bench/opengl.cpp
// queued through the render queue, drawn by the Direct3D 8 driver and presented, beside SDL2's
// OpenGL renderer on the same scene and the same Mesa (HardwareScene.h).
#include "bench/HardwareScene.h"
#include "engine/graphics/d3d8/Graphics_D3D8.h"

using namespace Engine;
using namespace Engine::Graphics;
using namespace BenchSupport;

namespace
{

CBenchDisplay g_Display;

void BM_SpriteSceneD3D8Driver(benchmark::State& state)
{
    DrawDriverFrames<CGraphics_D3D8>(state, "Direct3D 8 driver benchmark");
}
BENCHMARK(BM_SpriteSceneD3D8Driver)->Apply(SceneSizes);

void BM_SpriteSceneSdlOpenGLRenderer(benchmark::State& state)
{
    DrawSdlOpenGLFrames(state);
}
BENCHMARK(BM_SpriteSceneSdlOpenGLRenderer)->Apply(SceneSizes);

} // namespace
