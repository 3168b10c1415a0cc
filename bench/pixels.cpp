// Pixel conversion and resampling as the drivers use them before a texture upload: a 256 x 256
// bitmap moved into each common texture format, and a bitmap resized to a power-of-two texture.
// Figures are in pixels per second (the "pixels" counter; shown as M/s for megapixels).
#include "engine/images/PixelConverter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace Engine::Graphics;

namespace
{
constexpr int SIZE = 256;

std::vector<uint32_t> NoisePixels(int count)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(count));
    uint32_t seed = 12345;
    for (uint32_t& p : pixels)
    {
        seed = seed * 1664525u + 1013904223u;
        p = seed;
    }
    return pixels;
}

void Convert(benchmark::State& state, const CPixelFormat& target, int colourDither, int alphaDither)
{
    const std::vector<uint32_t> source = NoisePixels(SIZE * SIZE);
    std::vector<uint32_t> out(SIZE * SIZE);
    for (auto _ : state)
    {
        ConvertPixels(SIZE, SIZE, g_PixelFormatStandard32, source.data(), 0, target, out.data(), 0, colourDither,
                      alphaDither);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] =
        benchmark::Counter(double(state.iterations()) * SIZE * SIZE, benchmark::Counter::kIsRate);
}

void SameFormat(benchmark::State& state) { Convert(state, g_PixelFormatStandard32, 1, 0); }
BENCHMARK(SameFormat);

void SwapRedBlue(benchmark::State& state) { Convert(state, g_PixelFormatARGB8888, 1, 0); }
BENCHMARK(SwapRedBlue);

void To4444(benchmark::State& state) { Convert(state, g_PixelFormatRGBA4444, 0, 0); }
BENCHMARK(To4444);

// The same target through the per-channel path (another 4444 layout).
void ToABGR4444General(benchmark::State& state) { Convert(state, g_PixelFormatABGR4444, 0, 0); }
BENCHMARK(ToABGR4444General);

void To565Dithered4x4(benchmark::State& state) { Convert(state, g_PixelFormatRGB565, 1, 0); }
BENCHMARK(To565Dithered4x4);

void To565Dithered128(benchmark::State& state) { Convert(state, g_PixelFormatRGB565, 2, 0); }
BENCHMARK(To565Dithered128);

void To565Plain(benchmark::State& state) { Convert(state, g_PixelFormatRGB565, 0, 0); }
BENCHMARK(To565Plain);

// Resampling: from a source of range(0) x range(0) to range(1) x range(1); counted in target pixels.
void Resample(benchmark::State& state)
{
    const int from = static_cast<int>(state.range(0));
    const int to = static_cast<int>(state.range(1));
    CPixelConverter source, target;
    source.Allocate(from, from);
    const std::vector<uint32_t> noise = NoisePixels(from * from);
    std::copy(noise.begin(), noise.end(), source.GetPixels());
    for (auto _ : state)
    {
        source.ResampleTo(to, to, target);
        benchmark::DoNotOptimize(target.GetPixels());
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = benchmark::Counter(double(state.iterations()) * to * to, benchmark::Counter::kIsRate);
}
BENCHMARK(Resample)->Args({300, 256})->Args({512, 256})->Args({200, 256});
} // namespace
