#include "engine/core/Exception.h"
#include "engine/images/PixelConverter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace Engine::Graphics;

namespace
{
uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | g << 8 | b << 16 | a << 24;
}

void Fill(CPixelConverter& image, int width, int height, const std::vector<uint32_t>& pixels)
{
    image.Allocate(width, height);
    std::memcpy(image.GetPixels(), pixels.data(), pixels.size() * 4);
}

std::vector<uint32_t> PixelsOf(const CPixelConverter& image)
{
    return std::vector<uint32_t>(image.GetPixels(), image.GetPixels() + image.GetWidth() * image.GetHeight());
}
} // namespace

TEST(PixelConverter, StartsEmptyInTheStandardFormatWithItsUnitTable)
{
    CPixelConverter image;
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    EXPECT_EQ(image.GetPixels(), nullptr);
    EXPECT_EQ(image.GetPixelFormat(), g_PixelFormatStandard32);
    const float* table = image.GetByteToUnitTable();
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_EQ(table[255], 1.0f);
    EXPECT_FLOAT_EQ(table[51], 0.2f);
    EXPECT_FLOAT_EQ(table[128], 128.0f / 255.0f);
}

TEST(PixelConverter, AllocateReplacesTheBlockOnlyForANewSize)
{
    CPixelConverter image;
    image.Allocate(3, 2);
    uint32_t* first = image.GetPixels();
    ASSERT_NE(first, nullptr);
    first[5] = 0xDEADBEEF;
    image.Allocate(3, 2);
    EXPECT_EQ(image.GetPixels(), first);
    EXPECT_EQ(image.GetPixels()[5], 0xDEADBEEFu);
    image.Allocate(2, 3);
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetHeight(), 3);
    image.GetPixels()[5] = 1; // the whole new block is writable
    image.Allocate(0, 7);
    EXPECT_EQ(image.GetPixels(), nullptr);
}

TEST(PixelConverter, BadSizesThrowAndKeepTheImage)
{
    CPixelConverter image;
    image.Allocate(4, 4);
    uint32_t* block = image.GetPixels();
    const int sizes[][2] = {{-1, 4}, {4, -1}, {INT_MAX, INT_MAX}, {65536, 65536}, {1 << 28, 2}, {16385, 16384}};
    for (const auto& size : sizes)
    {
        EXPECT_THROW(image.Allocate(size[0], size[1]), Engine::CException) << size[0] << " x " << size[1];
        EXPECT_EQ(image.GetWidth(), 4);
        EXPECT_EQ(image.GetHeight(), 4);
        EXPECT_EQ(image.GetPixels(), block);
    }
    EXPECT_EQ(CheckedPixelBlockBytes(16384, 16384, "test"), uint64_t(1) << 30);
    EXPECT_THROW(image.ResampleTo(INT_MAX, 3, image), Engine::CException);
}

TEST(PixelConverter, CopyToCopiesSizeFormatAndPixels)
{
    CPixelConverter source, target;
    Fill(source, 2, 2, {1, 2, 3, 4});
    source.SetPixelFormat(g_PixelFormatARGB8888);
    target.Allocate(5, 5);
    source.CopyTo(target);
    EXPECT_EQ(target.GetWidth(), 2);
    EXPECT_EQ(target.GetHeight(), 2);
    EXPECT_EQ(target.GetPixelFormat(), g_PixelFormatARGB8888);
    EXPECT_NE(target.GetPixels(), source.GetPixels());
    EXPECT_EQ(PixelsOf(target), (std::vector<uint32_t>{1, 2, 3, 4}));

    // Without pixels the copy has none either.
    CPixelConverter empty;
    empty.CopyTo(target);
    EXPECT_EQ(target.GetPixels(), nullptr);
    EXPECT_EQ(target.GetWidth(), 0);
    EXPECT_EQ(target.GetPixelFormat(), g_PixelFormatStandard32);

    source.CopyTo(source);
    EXPECT_EQ(PixelsOf(source), (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST(PixelConverter, HalvingAveragesEachTwoByTwoBlockAndTruncates)
{
    // Each 2 x 2 block holds bytes whose mean is computed by hand; every byte keeps its place.
    CPixelConverter source, target;
    const uint32_t a = Pack(10, 0, 255, 255), b = Pack(11, 1, 255, 255), c = Pack(12, 2, 254, 0), d = Pack(14, 3, 254, 1);
    const uint32_t e = Pack(100, 0, 0, 0), f = Pack(200, 0, 0, 0);
    Fill(source, 4, 4,
         {a, b, e, e,
          c, d, e, f,
          0, 0, 255 * 0x01010101u, 255 * 0x01010101u,
          0, 1, 255 * 0x01010101u, 255 * 0x01010101u});
    source.ResampleTo(2, 2, target);
    ASSERT_EQ(target.GetWidth(), 2);
    ASSERT_EQ(target.GetHeight(), 2);
    EXPECT_EQ(target.GetPixelFormat(), g_PixelFormatStandard32);
    // (10+11+12+14)/4 = 11.75, (0+1+2+3)/4 = 1.5, (255+255+254+254)/4 = 254.5, (255+255+0+1)/4 = 127.75
    EXPECT_EQ(target.GetPixels()[0], Pack(11, 1, 254, 127));
    // (100 * 3 + 200) / 4 = 125
    EXPECT_EQ(target.GetPixels()[1], Pack(125, 0, 0, 0));
    // 1 / 4 rounds down to 0
    EXPECT_EQ(target.GetPixels()[2], 0u);
    EXPECT_EQ(target.GetPixels()[3], 0xFFFFFFFFu);
}

TEST(PixelConverter, ThreeToTwoWeighsTheMiddlePixelHalfInBoth)
{
    // Target pixel 0 = (p0 + 0.5 p1) / 1.5, pixel 1 = (0.5 p1 + p2) / 1.5, truncated.
    CPixelConverter source, target;
    Fill(source, 3, 1, {Pack(30, 100, 255, 9), Pack(60, 1, 255, 10), Pack(90, 0, 255, 200)});
    source.ResampleTo(2, 1, target);
    // red 60 / 1.5 = 40, 120 / 1.5 = 80; green 100.5 / 1.5 = 67, 0.5 / 1.5 = 0.33;
    // blue 382.5 / 1.5 = 255; alpha 14 / 1.5 = 9.33, 205 / 1.5 = 136.67
    EXPECT_EQ(target.GetPixels()[0], Pack(40, 67, 255, 9));
    EXPECT_EQ(target.GetPixels()[1], Pack(80, 0, 255, 136));
}

TEST(PixelConverter, SameSizeResampleIsAPlainCopy)
{
    CPixelConverter source, target;
    Fill(source, 2, 1, {0x12345678, 0x9ABCDEF0});
    source.SetPixelFormat(g_PixelFormatRGBA8888); // kept as it is: no conversion, no filtering
    source.ResampleTo(2, 1, target);
    EXPECT_EQ(target.GetPixelFormat(), g_PixelFormatRGBA8888);
    EXPECT_EQ(PixelsOf(target), (std::vector<uint32_t>{0x12345678, 0x9ABCDEF0}));
}

TEST(PixelConverter, OtherFormatsAreConvertedToStandardBeforeFiltering)
{
    // Two ARGB8888 pixels (bytes blue, green, red, alpha) averaged into one standard pixel.
    CPixelConverter source, target;
    Fill(source, 2, 1, {0x40102030u, 0x40305070u});
    source.SetPixelFormat(g_PixelFormatARGB8888);
    source.ResampleTo(1, 1, target);
    EXPECT_EQ(target.GetPixelFormat(), g_PixelFormatStandard32);
    // red (0x10 + 0x30) / 2 = 0x20, green (0x20 + 0x50) / 2 = 0x38, blue (0x30 + 0x70) / 2 = 0x50
    EXPECT_EQ(target.GetPixels()[0], Pack(0x20, 0x38, 0x50, 0x40));
    EXPECT_EQ(source.GetPixelFormat(), g_PixelFormatARGB8888); // the source is left alone
    EXPECT_EQ(source.GetPixels()[0], 0x40102030u);
}

TEST(PixelConverter, ResamplingIntoItselfWorks)
{
    CPixelConverter image;
    Fill(image, 2, 2, {Pack(4, 0, 0, 0), Pack(8, 0, 0, 0), Pack(12, 0, 0, 0), Pack(16, 0, 0, 0)});
    image.ResampleTo(1, 1, image);
    ASSERT_EQ(image.GetWidth(), 1);
    EXPECT_EQ(image.GetPixels()[0], Pack(10, 0, 0, 0));
}

TEST(PixelConverter, EnlargingKeepsAUniformImageClose)
{
    // Upscaling 2 x 2 of one colour to 5 x 3: every target pixel covers a part of one or two
    // source pixels; the single-precision weights may lose one unit to truncation, never more.
    CPixelConverter source, target;
    const uint32_t colour = Pack(200, 100, 50, 255);
    Fill(source, 2, 2, {colour, colour, colour, colour});
    source.ResampleTo(5, 3, target);
    for (uint32_t pixel : PixelsOf(target))
    {
        EXPECT_NEAR(int(pixel & 0xFF), 200, 1);
        EXPECT_NEAR(int((pixel >> 8) & 0xFF), 100, 1);
        EXPECT_NEAR(int((pixel >> 16) & 0xFF), 50, 1);
        EXPECT_NEAR(int(pixel >> 24), 255, 1);
    }
}

// The area-averaging filter written out byte by byte, as plainly as it is defined: the covered
// source rows and columns with their weights, row weight x column weight x byte summed in single
// precision (rows outer, columns inner), times 1 / (row scale x column scale), truncated, capped.
std::vector<uint32_t> AreaAverage(const std::vector<uint32_t>& source, int width, int height, int targetWidth,
                                  int targetHeight)
{
    struct SCover
    {
        int first, last;
        float firstWeight, lastWeight;
    };
    const auto cover = [](float scale, int i, int size) {
        const float from = scale * float(i);
        const float to = scale * float(i + 1);
        SCover c;
        c.first = std::min(int(std::floor(from)), size - 1);
        c.last = std::max(c.first, std::min(int(std::floor(to)), size - 1));
        c.firstWeight = std::min(1.0f - (from - std::floor(from)), to - from);
        c.lastWeight = to - float(c.last);
        return c;
    };
    const auto weight = [](const SCover& c, int k) {
        return k == c.first ? c.firstWeight : (k == c.last ? c.lastWeight : 1.0f);
    };
    const float a = float(height) / float(targetHeight);
    const float b = float(width) / float(targetWidth);
    const float norm = 1.0f / (a * b);
    std::vector<uint32_t> target;
    for (int ty = 0; ty < targetHeight; ++ty)
        for (int tx = 0; tx < targetWidth; ++tx)
        {
            const SCover rows = cover(a, ty, height);
            const SCover columns = cover(b, tx, width);
            uint32_t pixel = 0;
            for (int byte = 0; byte < 4; ++byte)
            {
                float sum = 0.0f;
                for (int y = rows.first; y <= rows.last; ++y)
                    for (int x = columns.first; x <= columns.last; ++x)
                        sum += weight(rows, y) * weight(columns, x) *
                               float((source[size_t(y) * size_t(width) + size_t(x)] >> (8 * byte)) & 0xFF);
                const float value = sum * norm;
                const uint32_t result = value >= 255.0f ? 255u : (value > 0.0f ? uint32_t(value) : 0u);
                pixel |= result << (8 * byte);
            }
            target.push_back(pixel);
        }
    return target;
}

TEST(PixelConverter, ResamplingGivesTheAreaAverageOfEveryByteExactly)
{
    // Sizes that enlarge (to square powers of two, as textures are), shrink by factors that are
    // not whole, and do both at once, small and large enough to be resampled in bands on several
    // threads; bytes spread over 0..255 with many at both ends.
    const struct
    {
        int width, height, targetWidth, targetHeight;
    } cases[] = {{7, 5, 16, 16}, {37, 23, 8, 4}, {5, 9, 3, 16}, {3, 2, 64, 1}, {30, 3, 32, 32}, {600, 2, 1024, 2},
                 {300, 200, 512, 512}, {1000, 700, 640, 420}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " to " << c.targetWidth << " x "
                                        << c.targetHeight);
        std::vector<uint32_t> pixels;
        uint32_t state = 12345;
        for (int i = 0; i < c.width * c.height; ++i)
        {
            uint32_t pixel = 0;
            for (int byte = 0; byte < 4; ++byte)
            {
                state = state * 1103515245u + 12345u;
                const uint32_t r = (state >> 16) % 7;
                const uint32_t value = r == 0 ? 0u : (r == 1 ? 255u : (state >> 8) & 0xFF);
                pixel |= value << (8 * byte);
            }
            pixels.push_back(pixel);
        }
        CPixelConverter source, target;
        Fill(source, c.width, c.height, pixels);
        source.ResampleTo(c.targetWidth, c.targetHeight, target);
        ASSERT_EQ(target.GetWidth(), c.targetWidth);
        ASSERT_EQ(target.GetHeight(), c.targetHeight);
        const std::vector<uint32_t> expected = AreaAverage(pixels, c.width, c.height, c.targetWidth, c.targetHeight);
        const std::vector<uint32_t> resampled = PixelsOf(target);
        // The same into a block of the caller's with red and blue exchanged on the way out.
        std::vector<uint32_t> exchanged(expected.size());
        ResamplePixels(pixels.data(), c.width, c.height, exchanged.data(), c.targetWidth, c.targetHeight, true);
        for (size_t i = 0; i < expected.size(); ++i)
        {
            ASSERT_EQ(resampled[i], expected[i]) << "pixel " << i % size_t(c.targetWidth) << ", "
                                                 << i / size_t(c.targetWidth);
            const uint32_t swapped = (expected[i] & 0xFF00FF00u) | ((expected[i] >> 16) & 0xFFu) |
                                     ((expected[i] & 0xFFu) << 16);
            ASSERT_EQ(exchanged[i], swapped) << "exchanged pixel " << i;
        }
    }
}

TEST(PixelConverter, ResamplingNothingOrToNothingThrows)
{
    CPixelConverter empty, target, image;
    EXPECT_THROW(empty.ResampleTo(2, 2, target), Engine::CException);
    Fill(image, 2, 2, {1, 2, 3, 4});
    EXPECT_THROW(image.ResampleTo(0, 2, target), Engine::CException);
    EXPECT_THROW(image.ResampleTo(2, -1, target), Engine::CException);
}
