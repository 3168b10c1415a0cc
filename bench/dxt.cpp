// Texture compression: DXT decoding by the engine's own decoder beside libsquish's decompressor,
// DXT encoding through SaveDDS beside libsquish called directly with the same settings (cluster
// fit, perceptual metric), and PVRTC decoding and compression of a 1024 x 1024 picture. Figures
// are in pixels per second.
#include "engine/images/BitmapIO.h"
#include "engine/images/DXT.h"
#include "engine/images/PVRTC.h"
#include "engine/images/PVRTCCompressor.h"

#include <benchmark/benchmark.h>
#include <squish.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace CBitmapIO;

namespace
{
// The decode benchmarks use 1024 x 1024 pixels, which is 256 x 256 blocks of 4 x 4, or 1,048,576
// pixels per iteration. The encode benchmarks use 256 x 256, which is 65,536 pixels.
constexpr int DXT_SIZE = 1024;
constexpr int ENCODE_SIZE = 256;
constexpr int PVRTC_SIZE = 1024;

// Smooth colours with some noise and an alpha ramp, repeating across the edges.
std::vector<uint8_t> Picture(int side)
{
    // Four bytes per pixel in R, G, B, A order, the layout that libsquish reads and writes.
    std::vector<uint8_t> pixels(size_t(side) * size_t(side) * 4);
    // The fixed seed makes every call with the same side return the same picture. Each step is a
    // linear congruential update that wraps modulo 2^32.
    uint32_t noise = 7;
    // One full sine period spans the side, so column 0 and column side continue each other and the
    // pattern repeats across the edges.
    const double turn = 6.283185307179586 / side;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = &pixels[(size_t(y) * size_t(side) + size_t(x)) * 4];
            // The channels stay in 0..255 without clamping. Red is 28..228 plus noise >> 29
            // (0..7), blue is 38..218, and alpha (160 ± 90) is 70..250.
            p[0] = uint8_t(128 + 100 * std::sin(turn * x) + (noise >> 29));
            p[1] = uint8_t(128 + 100 * std::cos(turn * y));
            p[2] = uint8_t(128 + 90 * std::sin(turn * (x + y)));
            p[3] = uint8_t(160 + 90 * std::cos(turn * (x - y)));
        }
    return pixels;
}

int SquishMethod(int variant)
{
    // Only DXT1 maps to kDxt1. Any other value not above DXT_VARIANT_DXT3 maps to kDxt3, and every
    // larger value maps to kDxt5.
    return variant == DXT_VARIANT_DXT1 ? squish::kDxt1 : variant <= DXT_VARIANT_DXT3 ? squish::kDxt3 : squish::kDxt5;
}

std::vector<uint8_t> Blocks(int variant)
{
    const std::vector<uint8_t> pixels = Picture(DXT_SIZE);
    // libsquish writes 8 bytes per block for DXT1 and 16 for DXT3 and DXT5. At 1024 x 1024 that is
    // 512 KiB or 1 MiB.
    std::vector<uint8_t> blocks(DXTDataBytes(DXT_SIZE, DXT_SIZE, variant));
    float metric[3] = {0.2126f, 0.7152f, 0.0722f};
    // Range fit, unlike the cluster fit of the encode benchmark. These blocks are only input for
    // the decoders and are built once, before the timed loop.
    squish::CompressImage(pixels.data(), DXT_SIZE, DXT_SIZE, blocks.data(), SquishMethod(variant) | squish::kColourRangeFit,
                          metric);
    return blocks;
}

void SetPixelRate(benchmark::State& state, int side)
{
    // For example, side 1024 counts 1,048,576 items per iteration, so the reported rate is pixels
    // per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * side * side);
}

void BM_DecompressDXT(benchmark::State& state)
{
    const int variant = int(state.range(0));
    const std::vector<uint8_t> blocks = Blocks(variant);
    // The engine decoder writes one uint32_t per pixel, while libsquish below writes four bytes
    // per pixel into a byte buffer of the same size.
    std::vector<uint32_t> pixels(size_t(DXT_SIZE) * DXT_SIZE);
    for (auto _ : state)
    {
        DecompressDXT(DXT_SIZE, DXT_SIZE, blocks.data(), variant, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    SetPixelRate(state, DXT_SIZE);
}

void BM_SquishDecompressImage(benchmark::State& state)
{
    const int variant = int(state.range(0));
    const std::vector<uint8_t> blocks = Blocks(variant);
    std::vector<uint8_t> pixels(size_t(DXT_SIZE) * DXT_SIZE * 4);
    for (auto _ : state)
    {
        squish::DecompressImage(pixels.data(), DXT_SIZE, DXT_SIZE, blocks.data(), SquishMethod(variant));
        benchmark::DoNotOptimize(pixels.data());
    }
    SetPixelRate(state, DXT_SIZE);
}

void BM_SaveDDS(benchmark::State& state)
{
    const int variant = int(state.range(0));
    std::vector<uint8_t> picture = Picture(ENCODE_SIZE);
    CImage image;
    // Assign receives a malloc'd copy of the picture rather than the vector's storage.
    uint8_t* pixels = static_cast<uint8_t*>(malloc(picture.size()));
    std::copy(picture.begin(), picture.end(), pixels);
    image.Assign(ENCODE_SIZE, ENCODE_SIZE, pixels, picture.size(), Engine::Graphics::g_PixelFormatStandard32);
    for (auto _ : state)
    {
        void* block = nullptr;
        int size = 0;
        // SaveDDS returns its output buffer through block and its length through size. Freeing it
        // each iteration keeps that allocation and release inside the timing.
        SaveDDS(image, block, size, variant);
        free(block);
    }
    SetPixelRate(state, ENCODE_SIZE);
}

void BM_SquishCompressImage(benchmark::State& state)
{
    const int variant = int(state.range(0));
    const std::vector<uint8_t> picture = Picture(ENCODE_SIZE);
    std::vector<uint8_t> blocks(DXTDataBytes(ENCODE_SIZE, ENCODE_SIZE, variant));
    float metric[3] = {0.2126f, 0.7152f, 0.0722f};
    for (auto _ : state)
    {
        // The same blocks buffer is overwritten on every iteration.
        squish::CompressImage(picture.data(), ENCODE_SIZE, ENCODE_SIZE, blocks.data(),
                              SquishMethod(variant) | squish::kColourClusterFit, metric);
        benchmark::DoNotOptimize(blocks.data());
    }
    SetPixelRate(state, ENCODE_SIZE);
}

void BM_DecompressPVRTC(benchmark::State& state)
{
    // Argument 2 selects the two-bit mode, and any other argument selects four bits per pixel.
    const bool twoBits = state.range(0) == 2;
    const std::vector<uint8_t> picture = Picture(PVRTC_SIZE);
    std::vector<uint8_t> data(size_t(PVRTCGetDataSize(PVRTC_SIZE, PVRTC_SIZE, false, twoBits)));
    // The input is compressed once, untimed, with the same flag that BM_PVRTCCompress names alpha
    // set to true.
    PVRTCCompress(picture.data(), data.data(), PVRTC_SIZE, PVRTC_SIZE, false, true, false, twoBits);
    std::vector<uint32_t> pixels(size_t(PVRTC_SIZE) * PVRTC_SIZE);
    for (auto _ : state)
    {
        DecompressPVRTC(data.data(), twoBits, PVRTC_SIZE, PVRTC_SIZE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    SetPixelRate(state, PVRTC_SIZE);
}

void BM_PVRTCCompress(benchmark::State& state)
{
    const bool twoBits = state.range(0) == 2;
    // A second argument of 0 compresses without that flag, and any other value compresses with it.
    const bool alpha = state.range(1) != 0;
    const std::vector<uint8_t> picture = Picture(PVRTC_SIZE);
    std::vector<uint8_t> data(size_t(PVRTCGetDataSize(PVRTC_SIZE, PVRTC_SIZE, false, twoBits)));
    for (auto _ : state)
    {
        PVRTCCompress(picture.data(), data.data(), PVRTC_SIZE, PVRTC_SIZE, false, alpha, false, twoBits);
        benchmark::DoNotOptimize(data.data());
    }
    SetPixelRate(state, PVRTC_SIZE);
}
} // namespace

BENCHMARK(BM_DecompressDXT)->Arg(DXT_VARIANT_DXT1)->Arg(DXT_VARIANT_DXT3)->Arg(DXT_VARIANT_DXT5);
BENCHMARK(BM_SquishDecompressImage)->Arg(DXT_VARIANT_DXT1)->Arg(DXT_VARIANT_DXT3)->Arg(DXT_VARIANT_DXT5);
// DXT3 is decoded but not encoded.
BENCHMARK(BM_SaveDDS)->Arg(DXT_VARIANT_DXT1)->Arg(DXT_VARIANT_DXT5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SquishCompressImage)->Arg(DXT_VARIANT_DXT1)->Arg(DXT_VARIANT_DXT5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecompressPVRTC)->Arg(4)->Arg(2)->Unit(benchmark::kMillisecond);
// Two-bit compression runs only with alpha off.
BENCHMARK(BM_PVRTCCompress)->Args({4, 0})->Args({4, 1})->Args({2, 0})->Unit(benchmark::kMillisecond);
