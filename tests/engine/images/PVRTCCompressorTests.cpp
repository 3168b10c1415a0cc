// The PVRTC compressor, judged by what the decoder makes of its output.
//
// Quality floors, as PSNR of red, green and blue (alpha too where the picture has it), with a few
// dB to spare over what the compressor reaches:
// - two colours mixed by a weight that changes at every pixel: 25 dB at 4 bits per pixel, 19 dB at
//   2 (snapping the weights alone to the modulation levels would give about 25 and 16 dB);
// - smooth colours that repeat across the edges (one cycle over the picture): 24 and 19 dB at
//   16 x 16, 33 and 25 dB at 32 x 32, 38 dB at 256 x 256 and 2048 x 2048;
// - flat shapes with hard edges on a gradient: 27 and 25 dB at 64 x 64, 34 and 32 dB at 256 x 256;
// - pictures only 8 or 16 pixels high, whose colours (and alpha) go through a whole cycle over
//   those few rows: 20 to 23 dB.

#include "PVRTestSupport.h"

#include "engine/images/PVRTCCompressor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace CBitmapIO;
using namespace Tests;

namespace
{
constexpr double TURN = 6.283185307179586;

std::vector<uint32_t> Periodic(int width, int height, bool alpha)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const double fx = double(x) / width, fy = double(y) / height;
            pixels.push_back(RGBA(uint32_t(128 + 110 * std::sin(TURN * fx)), uint32_t(128 + 100 * std::cos(TURN * fy)),
                                  uint32_t(128 + 90 * std::sin(TURN * (fx + fy))),
                                  alpha ? uint32_t(150 + 100 * std::cos(TURN * (fx - fy))) : 255));
        }
    return pixels;
}

// A gradient with flat rectangles and a disc of other colours.
std::vector<uint32_t> Shapes(int width, int height)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const double fx = double(x) / width, fy = double(y) / height;
            uint32_t p = RGBA(uint32_t(60 + 120 * fx), uint32_t(80 + 100 * fy), 140);
            if (fx > 0.1 && fx < 0.45 && fy > 0.2 && fy < 0.6)
                p = RGBA(230, 40, 30);
            if (std::hypot(fx - 0.7, fy - 0.65) < 0.2)
                p = RGBA(20, 30, 200);
            if (fx > 0.55 && fx < 0.9 && fy > 0.1 && fy < 0.25)
                p = RGBA(250, 240, 60);
            pixels.push_back(p);
        }
    return pixels;
}

// Every pixel a mix of two colours by a weight that changes from pixel to pixel: what the
// modulation alone has to carry.
std::vector<uint32_t> TwoColours(int width, int height)
{
    std::vector<uint32_t> pixels;
    uint32_t noise = 99;
    for (int i = 0; i < width * height; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        const uint32_t t = noise >> 24;
        pixels.push_back(RGBA((40 * (255 - t) + 230 * t) / 255, (200 * (255 - t) + 60 * t) / 255, (90 * (255 - t) + 170 * t) / 255));
    }
    return pixels;
}

std::vector<uint8_t> BGRA(const std::vector<uint32_t>& pixels)
{
    std::vector<uint8_t> bytes(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        bytes[i * 4] = uint8_t(pixels[i] >> 16);
        bytes[i * 4 + 1] = uint8_t(pixels[i] >> 8);
        bytes[i * 4 + 2] = uint8_t(pixels[i]);
        bytes[i * 4 + 3] = uint8_t(pixels[i] >> 24);
    }
    return bytes;
}

Bytes Compress(const std::vector<uint32_t>& pixels, int width, int height, bool twoBits, bool alpha,
               bool allowNonSquare = false, bool mipMaps = false)
{
    Bytes data(size_t(PVRTCGetDataSize(width, height, mipMaps, twoBits)));
    EXPECT_TRUE(PVRTCCompress(BGRA(pixels).data(), data.data(), width, height, mipMaps, alpha, allowNonSquare, twoBits))
        << width << "x" << height;
    return data;
}

std::vector<uint32_t> Decode(const Bytes& data, bool twoBits, int width, int height, size_t offset = 0)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    DecompressPVRTC(data.data() + offset, twoBits, width, height, pixels.data());
    return pixels;
}
} // namespace

TEST(PVRTCCompressor, DataSizeFigures)
{
    struct Case
    {
        int width, height;
        bool mipMaps, twoBits;
        int64_t bytes;
    };
    const Case cases[] = {
        {8, 8, false, true, 32},         // 16 x 8 / 4
        {1024, 1024, false, false, 524288},
        {16, 8, false, true, 32},
        {32, 16, false, true, 128},
        {4, 4, false, false, 32},
        {1, 1, false, false, 32},
        {2048, 2048, false, true, 1048576},
        {8, 8, true, false, 32 * 4},     // 8, 4, 2, 1: every level at the 8 x 8 minimum
        {32, 32, true, false, 512 + 128 + 32 * 4},
        {16, 4, true, true, 32 * 5},     // 16 x 4, 8 x 2, 4 x 1, 2 x 1, 1 x 1
        {0, 8, false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PVRTCGetDataSize(c.width, c.height, c.mipMaps, c.twoBits), c.bytes)
            << c.width << "x" << c.height << (c.mipMaps ? " mips" : "") << (c.twoBits ? " 2bpp" : " 4bpp");
}

TEST(PVRTCCompressor, RefusesSizesItCannotTakeAndLeavesTheOutputAlone)
{
    const std::vector<uint8_t> pixels(64 * 64 * 4, 0x80);
    struct Case
    {
        const char* name;
        int width, height;
        bool allowNonSquare;
    };
    for (const Case& c : {Case{"4096 x 4096", 4096, 4096, true}, Case{"300 x 300", 300, 300, true},
                          Case{"4096 x 8", 4096, 8, true}, Case{"0 x 8", 0, 8, true}, Case{"-8 x 8", -8, 8, true},
                          Case{"not square", 64, 32, false}})
        for (bool twoBits : {false, true})
        {
            std::vector<uint8_t> output(64, 0xCD);
            EXPECT_FALSE(PVRTCCompress(pixels.data(), output.data(), c.width, c.height, false, false, c.allowNonSquare,
                                       twoBits))
                << c.name;
            EXPECT_EQ(output, std::vector<uint8_t>(64, 0xCD)) << c.name;
        }
    std::vector<uint8_t> output(64);
    EXPECT_FALSE(PVRTCCompress(nullptr, output.data(), 8, 8, false, false, false, false));
    EXPECT_FALSE(PVRTCCompress(pixels.data(), nullptr, 8, 8, false, false, false, false));
}

TEST(PVRTCCompressor, DecodedPicturesStayAboveTheQualityFloors)
{
    enum EPicture
    {
        SMOOTH,
        SHAPES,
        TWO_COLOURS
    };
    struct Case
    {
        EPicture picture;
        int side;
        bool twoBits;
        double floor;
    };
    const Case cases[] = {
        {TWO_COLOURS, 8, false, 25},  {TWO_COLOURS, 8, true, 19},  {TWO_COLOURS, 64, false, 25}, {TWO_COLOURS, 64, true, 19},
        {SMOOTH, 16, false, 24},      {SMOOTH, 16, true, 19},      {SMOOTH, 32, false, 33},      {SMOOTH, 32, true, 25},
        {SMOOTH, 256, false, 38},     {SMOOTH, 256, true, 38},     {SHAPES, 64, false, 27},      {SHAPES, 64, true, 25},
        {SHAPES, 256, false, 34},     {SHAPES, 256, true, 32},
    };
    const char* names[] = {"smooth", "shapes", "two colours"};
    for (const Case& c : cases)
    {
        const std::vector<uint32_t> picture = c.picture == SMOOTH   ? Periodic(c.side, c.side, false)
                                              : c.picture == SHAPES ? Shapes(c.side, c.side)
                                                                    : TwoColours(c.side, c.side);
        const Bytes data = Compress(picture, c.side, c.side, c.twoBits, false);
        EXPECT_EQ(data.size(), size_t(PVRTCGetDataSize(c.side, c.side, false, c.twoBits)));
        const double psnr = PSNR(Decode(data, c.twoBits, c.side, c.side), picture, false);
        EXPECT_GE(psnr, c.floor) << names[c.picture] << " " << c.side << (c.twoBits ? " 2bpp" : " 4bpp");
    }
}

TEST(PVRTCCompressor, TheLargestImagesAtBothRates)
{
    // 2048 x 2048, and the longest side with the fewest rows for the other rate.
    const std::vector<uint32_t> square = Periodic(2048, 2048, false);
    const Bytes data = Compress(square, 2048, 2048, false, false);
    EXPECT_GE(PSNR(Decode(data, false, 2048, 2048), square, false), 38.0);

    const std::vector<uint32_t> strip = Periodic(2048, 8, true);
    const Bytes twoBits = Compress(strip, 2048, 8, true, true, true);
    EXPECT_EQ(twoBits.size(), 2048u * 8 / 4);
    EXPECT_GE(PSNR(Decode(twoBits, true, 2048, 8), strip, true), 20.0);
}

TEST(PVRTCCompressor, AlphaIsKeptAndNonSquareImagesAreTakenWhenAllowed)
{
    for (bool twoBits : {false, true})
    {
        const std::vector<uint32_t> picture = Periodic(64, 16, true);
        const Bytes data = Compress(picture, 64, 16, twoBits, true, true);
        EXPECT_GE(PSNR(Decode(data, twoBits, 64, 16), picture, true), twoBits ? 22.0 : 23.0);
    }
    // Without the alpha switch every pixel counts as opaque.
    const std::vector<uint32_t> picture = Periodic(32, 32, true);
    for (uint32_t p : Decode(Compress(picture, 32, 32, false, false), false, 32, 32))
        EXPECT_EQ(p >> 24, 255u);
}

TEST(PVRTCCompressor, TransparentPixelsBecomePunchThroughPixels)
{
    // An opaque picture with a fully transparent hole whose pixels keep the picture's colours: at
    // the hole the transparent reconstruction (alpha 0, the mean of A and B) is closer than any
    // blend of the opaque colours around it.
    std::vector<uint32_t> picture = Periodic(32, 32, false);
    for (int y = 12; y < 20; ++y)
        for (int x = 8; x < 14; ++x)
            picture[size_t(y * 32 + x)] &= 0x00FFFFFF;
    const Bytes data = Compress(picture, 32, 32, false, true);
    const std::vector<uint32_t> decoded = Decode(data, false, 32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const bool hole = y >= 12 && y < 20 && x >= 8 && x < 14;
            const uint32_t alpha = decoded[size_t(y * 32 + x)] >> 24;
            if (hole)
                EXPECT_EQ(alpha, 0u) << x << "," << y;
            else
                EXPECT_GE(alpha, 200u) << x << "," << y;
        }
    // The blocks of the hole are punch-through blocks (mode flag set).
    const uint32_t block = PVRTCTwiddle(2, 3, 8, 8); // pixels 8..11 x 12..15
    EXPECT_EQ(data[block * 8 + 4] & 1, 1);
}

TEST(PVRTCCompressor, TwoBitImagesUseDirectAndInterpolatedBlocks)
{
    // Smooth areas suit the interpolated modes, the hard edges of flat shapes the direct mode.
    const std::vector<uint32_t> picture = Shapes(128, 128);
    const Bytes data = Compress(picture, 128, 128, true, false);
    int interpolated = 0;
    for (size_t i = 0; i < data.size(); i += 8)
        interpolated += data[i + 4] & 1;
    const int blocks = int(data.size() / 8);
    EXPECT_GT(interpolated, 0);
    EXPECT_LT(interpolated, blocks);
}

TEST(PVRTCCompressor, MipMapLevelsFollowEachOtherAndEveryByteIsWritten)
{
    const std::vector<uint32_t> picture = Periodic(32, 32, false);
    const std::vector<uint8_t> bgra = BGRA(picture);
    const size_t size = size_t(PVRTCGetDataSize(32, 32, true, false));
    std::vector<uint8_t> first(size, 0xAA), second(size, 0x55);
    ASSERT_TRUE(PVRTCCompress(bgra.data(), first.data(), 32, 32, true, false, false, false));
    ASSERT_TRUE(PVRTCCompress(bgra.data(), second.data(), 32, 32, true, false, false, false));
    EXPECT_EQ(first, second);
    // The top level is what compressing without mip maps gives; the next is the 2 x 2 average.
    const Bytes top = Compress(picture, 32, 32, false, false);
    EXPECT_TRUE(std::equal(top.begin(), top.end(), first.begin()));
    std::vector<uint32_t> half;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c)
            {
                uint32_t sum = 2;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += (picture[size_t((2 * y + dy) * 32 + 2 * x + dx)] >> (8 * c)) & 255;
                pixel |= (sum / 4) << (8 * c);
            }
            half.push_back(pixel);
        }
    EXPECT_GE(PSNR(Decode(Bytes(first.begin(), first.end()), false, 16, 16, top.size()), half, false), 24.0);
}
