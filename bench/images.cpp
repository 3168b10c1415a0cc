// Image loads as sprite files and texture loads do them: a 512 x 512 picture decoded from memory
// through CBitmapIO::LoadFromMemory, beside the same library called directly into a new block of
// RGBA pixels (libpng's simplified reader; libjpeg-turbo with memory source and RGBA output). Both
// allocate the pixels they hand out on every load, so the difference is what our path costs over
// the library. Figures are in pixels per second.
#include "engine/images/BitmapIO.h"

#include <benchmark/benchmark.h>

#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <vector>

using namespace CBitmapIO;

namespace
{
// The picture's side; every pixel rate counts SIZE * SIZE = 262,144 pixels per load.
constexpr int SIZE = 512;

// Fills a 512 x 512 RGBA block channel by channel. Red is x / 2 and green is y / 2, so both run
// 0..255. Blue is (x + y) / 4 plus 0..7 of noise. Alpha is x ^ y cut to 8 bits: at x = 300, y =
// 100 that is 328, which is stored as 72.
CImage Picture()
{
    CImage image;
    const size_t bytes = size_t(SIZE) * SIZE * 4;
    uint8_t* pixels = static_cast<uint8_t*>(malloc(bytes));
    uint32_t noise = 7;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x)
        {
            // The step wraps modulo 2^32, and noise >> 29 keeps only its top three bits, 0..7.
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = pixels + (size_t(y) * SIZE + size_t(x)) * 4;
            p[0] = uint8_t(x / 2);
            p[1] = uint8_t(y / 2);
            p[2] = uint8_t((x + y) / 4 + (noise >> 29));
            p[3] = uint8_t(x ^ y);
        }
    image.Assign(SIZE, SIZE, pixels, bytes, Engine::Graphics::g_PixelFormatStandard32);
    return image;
}

// Encodes the picture once, before any timing: as PNG, or as JPEG at quality 90. Nothing can be
// measured without these bytes, so a failed encode ends the program.
std::vector<uint8_t> Encoded(bool png)
{
    const CImage picture = Picture();
    void* block = nullptr;
    int size = 0;
    const bool written = png ? SavePNG(picture, block, size, true, CHANNEL_COLOUR)
                             : SaveJPEG(picture, block, size, 90, CHANNEL_COLOUR);
    if (!written)
    {
        fprintf(stderr, "bench_images: cannot encode the picture\n");
        exit(1);
    }
    // The bytes are copied into the vector so the encoder's block can go back to free at once.
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    free(block);
    return bytes;
}

void SetPixelRate(benchmark::State& state)
{
    // kIsRate divides the total by the elapsed time: 1,000 iterations take 262,144,000 pixels over
    // the run's seconds.
    state.counters["pixels"] = benchmark::Counter(double(state.iterations()) * SIZE * SIZE, benchmark::Counter::kIsRate);
}

void OurLoad(benchmark::State& state, bool png)
{
    const std::vector<uint8_t> file = Encoded(png);
    for (auto _ : state)
    {
        CImage image;
        if (!LoadFromMemory(file.data(), int(file.size()), image, false, false, false))
            state.SkipWithError("decode failed");
        // Keeps the decoded pixels observable, so the load cannot be dropped as unused work.
        benchmark::DoNotOptimize(image.m_pPixels);
    }
    SetPixelRate(state);
}

void PNGThroughBitmapIO(benchmark::State& state) { OurLoad(state, true); }
BENCHMARK(PNGThroughBitmapIO);

void PNGThroughLibpng(benchmark::State& state)
{
    const std::vector<uint8_t> file = Encoded(true);
    for (auto _ : state)
    {
        // The buffer is allocated inside the loop to match the per-load allocation on the BitmapIO
        // path.
        uint8_t* pixels = static_cast<uint8_t*>(malloc(size_t(SIZE) * SIZE * 4));
        png_image image;
        memset(&image, 0, sizeof(image));
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
            state.SkipWithError("header failed");
        image.format = PNG_FORMAT_RGBA;
        // A row stride of 0 lets libpng derive it from the width and the RGBA format; no
        // background or colour map is given.
        if (!png_image_finish_read(&image, nullptr, pixels, 0, nullptr))
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pixels);
        free(pixels);
    }
    SetPixelRate(state);
}
BENCHMARK(PNGThroughLibpng);

void JPEGThroughBitmapIO(benchmark::State& state) { OurLoad(state, false); }
BENCHMARK(JPEGThroughBitmapIO);

void JPEGThroughLibjpeg(benchmark::State& state)
{
    const std::vector<uint8_t> file = Encoded(false);
    for (auto _ : state)
    {
        uint8_t* pixels = static_cast<uint8_t*>(malloc(size_t(SIZE) * SIZE * 4));
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr error;
        cinfo.err = jpeg_std_error(&error);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&cinfo, TRUE);
        // libjpeg-turbo's RGBA output gives 4 bytes per pixel, matching the SIZE * 4 row stride
        // used below.
        cinfo.out_color_space = JCS_EXT_RGBA;
        jpeg_start_decompress(&cinfo);
        while (cinfo.output_scanline < cinfo.output_height)
        {
            // Scanline n starts n * 2,048 bytes into the block, e.g. scanline 3 at 6,144.
            JSAMPROW row = pixels + size_t(cinfo.output_scanline) * SIZE * 4;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels);
        free(pixels);
    }
    SetPixelRate(state);
}
BENCHMARK(JPEGThroughLibjpeg);
} // namespace
