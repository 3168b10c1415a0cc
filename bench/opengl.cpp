// The OpenGL driver's sprite rate, in quads per second (the "quads" counter) and frames per second
// (the "frames" counter): the sprite scene of the drawing benchmarks (alpha-blended 64 x 64 sprites
// at fixed places on an 800 x 600 screen) queued through the render queue, drawn by the OpenGL
// driver and presented, beside SDL2's own OpenGL renderer drawing and presenting the same sprites
// at the same places, batching as it does by default, in the same program on the same Mesa
// (HardwareScene.h). The Direct3D 8 driver's rate on the same scene is bench/d3d8.cpp's.
#include "bench/HardwareScene.h"
#include "engine/graphics/opengl/Graphics_OGL.h"

using namespace Engine;
using namespace Engine::Graphics;
using namespace BenchSupport;

namespace
{

CBenchDisplay g_Display;

void BM_SpriteSceneOpenGLDriver(benchmark::State& state)
{
    DrawDriverFrames<CGraphics_OGL>(state, "OpenGL driver benchmark");
}
BENCHMARK(BM_SpriteSceneOpenGLDriver)->Apply(SceneSizes);

void BM_SpriteSceneSdlOpenGLRenderer(benchmark::State& state)
{
    DrawSdlOpenGLFrames(state);
}
BENCHMARK(BM_SpriteSceneSdlOpenGLRenderer)->Apply(SceneSizes);

} // namespace
