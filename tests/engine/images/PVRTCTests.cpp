// The PVRTC decoder against the block format's formulas, worked out here for single pixels.

#include "PVRTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace CBitmapIO;
using namespace Tests;

namespace
{
// A colour field's channels: red, green, blue in 5 bits, alpha on the 4-bit scale.
std::array<int, 4> Channels(uint16_t field, bool isA)
{
    // Spreads a 4-bit channel over 5 bits by repeating its top bit at the bottom, so 0 stays 0 and
    // 15 becomes 31; 9 becomes 18 | 1 = 19.
    auto widen4 = [](int c) { return (c << 1) | (c >> 3); };
    // The top bit marks an opaque field. Red and green take 5 bits each. Blue has 5 bits for B but
    // only 4 for A, whose bit 0 is left to the mode flag. Alpha is the full 15.
    if (field & 0x8000)
    {
        const int blue = isA ? widen4((field >> 1) & 15) : field & 31;
        return {(field >> 10) & 31, (field >> 5) & 31, blue, 15};
    }
    // A translucent field holds 3 bits of alpha, doubled onto the 0 to 14 part of the 4-bit scale,
    // and 4-bit red and green. A's blue has only 3 bits, widened to 5 as (b << 2) | (b >> 1), so 7
    // becomes 31.
    const int blue = isA ? (((field >> 1) & 7) << 2) | (((field >> 1) & 7) >> 1) : widen4(field & 15);
    return {widen4((field >> 8) & 15), widen4((field >> 4) & 15), blue, ((field >> 12) & 7) * 2};
}

// The 8-bit value of a channel at a block's centre.
int Centre(int value, int channel)
{
    // Colour channels go from 5 to 8 bits as v * 8 plus its top bits, so 31 gives 248 + 7 = 255.
    // Alpha goes from 4 bits as v * 17, so 15 gives 255.
    return channel < 3 ? value * 8 + ((value * 8) >> 5) : value * 17;
}

// Mixes the two colours' centre values with weight m out of 8 for b, truncating. Channel c is
// packed into byte c, red lowest. m = 0 gives a alone and m = 8 gives b alone.
uint32_t Blend(const std::array<int, 4>& a, const std::array<int, 4>& b, int m)
{
    uint32_t pixel = 0;
    for (int c = 0; c < 4; ++c)
    {
        const int ca = Centre(a[size_t(c)], c), cb = Centre(b[size_t(c)], c);
        pixel |= uint32_t((ca * 8 + m * (cb - ca)) >> 3) << (8 * c);
    }
    return pixel;
}

std::vector<uint32_t> Decode(const Bytes& data, bool twoBits, int width, int height)
{
    // One extra pixel holding a marker catches any write beyond width * height. It is checked and
    // then dropped before the pixels are returned.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height) + 1, 0xDEADBEEF);
    DecompressPVRTC(data.data(), twoBits, width, height, pixels.data());
    EXPECT_EQ(pixels.back(), 0xDEADBEEFu) << "written past the image";
    pixels.pop_back();
    return pixels;
}

// The colour image (A or B) that the decoder interpolates, from the formulas of the format.
std::vector<uint32_t> ReferenceColours(const std::vector<CPVRTCBlock>& blocks, bool twoBits, int width, int height, bool b)
{
    // Blocks cover 8 x 4 pixels at 2 bits per pixel and 4 x 4 at 4 bits. The grid is never smaller
    // than 2 x 2 blocks, so tiny pictures still interpolate between four blocks.
    const int bw = twoBits ? 8 : 4;
    const int gw = std::max(2, width / bw), gh = std::max(2, height / 4);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Shifting by half a block finds the block whose centre is at or above-left of the
            // pixel. The mask wraps negative coordinates round the power-of-two picture, and the
            // corners wrap round the grid the same way.
            const int bx = ((x - bw / 2) & (width - 1)) / bw;
            const int by = ((y - 2) & (height - 1)) / 4;
            const int corners[4][2] = {{bx, by}, {(bx + 1) & (gw - 1), by}, {bx, (by + 1) & (gh - 1)},
                                       {(bx + 1) & (gw - 1), (by + 1) & (gh - 1)}};
            std::array<int, 4> c[4];
            for (int i = 0; i < 4; ++i)
            {
                const CPVRTCBlock& block = blocks[size_t(corners[i][1] * gw + corners[i][0])];
                c[i] = b ? Channels(block.m_nColourB, false) : Channels(block.m_nColourA, true);
            }
            // u is the pixel's distance right of that centre, from 0 to bw - 1. At 4 bits per
            // pixel, x % 4 of 2, 3, 0, 1 gives u = 0, 1, 2, 3. v does the same for rows.
            const int u = ((x & (bw - 1)) | ((~x & (bw / 2)) << 1)) - bw / 2;
            const int v = ((y & 3) | ((~y & 2) << 1)) - 2;
            uint32_t pixel = 0;
            for (size_t k = 0; k < 4; ++k)
            {
                // Integer bilinear interpolation: each row is scaled by bw, and the mix of the two
                // rows by 4 more, so t is the channel times bw * 4.
                const int t1 = c[0][k] * bw + u * (c[1][k] - c[0][k]);
                const int t2 = c[2][k] * bw + u * (c[3][k] - c[2][k]);
                int t = t1 * 4 + v * (t2 - t1);
                // The shift brings that scale down to 8 for colours and 16 for alpha. At 4 bits
                // per pixel, red 31 at a centre gives 31 * 16 >> 1 = 248.
                t = k < 3 ? t >> (twoBits ? 2 : 1) : t >> (twoBits ? 1 : 0);
                // Repeating the top bits fills the low ones, as Centre does, so 248 becomes 255
                // and alpha 15 * 16 = 240 becomes 255.
                t += k < 3 ? t >> 5 : t >> 4;
                pixel |= uint32_t(t) << (8 * k);
            }
            pixels.push_back(pixel);
        }
    return pixels;
}

// Blocks of varied colours, opaque and translucent, with one modulation word for all.
std::vector<CPVRTCBlock> VariedGrid(int count, uint32_t modulation, bool modeFlag)
{
    std::vector<CPVRTCBlock> blocks;
    for (int i = 0; i < count; ++i)
    {
        CPVRTCBlock b;
        b.m_nModulation = modulation;
        b.m_bModeFlag = modeFlag;
        b.m_nColourA = i % 3 == 0 ? TranslucentA(i % 8, (i * 5) & 15, (i * 3 + 7) & 15, i & 7)
                                  : OpaqueA((i * 7) & 31, (i * 11 + 3) & 31, (i * 5) & 15);
        b.m_nColourB = i % 4 == 1 ? TranslucentB((i * 3) % 8, (i * 9) & 15, (i + 2) & 15, (i * 13) & 15)
                                  : OpaqueB((i * 13 + 5) & 31, (i * 3) & 31, (i * 29 + 1) & 31);
        blocks.push_back(b);
    }
    return blocks;
}

// Every block alike.
std::vector<CPVRTCBlock> Uniform(int count, const CPVRTCBlock& block)
{
    return std::vector<CPVRTCBlock>(size_t(count), block);
}
} // namespace

TEST(PVRTC, TwiddledOrderInterleavesTheShorterSidesBits)
{
    struct Case
    {
        uint32_t x, y, gw, gh, index;
    };
    // Within the shorter side's bits, y takes the even bits and x the odd ones, and the longer
    // side's remaining bits go above them. In an 8 x 2 grid, (7, 0) gives x's low bit as 2, plus 3
    // << 2, which is 14.
    const Case cases[] = {
        {0, 0, 4, 4, 0},  {0, 1, 4, 4, 1},  {1, 0, 4, 4, 2},  {1, 1, 4, 4, 3}, {2, 0, 4, 4, 8},
        {3, 3, 4, 4, 15}, {2, 0, 8, 2, 4},  {3, 1, 8, 2, 7},  {7, 0, 8, 2, 14}, {0, 2, 2, 8, 4},
        {1, 7, 2, 8, 15}, {5, 1, 16, 2, 11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PVRTCTwiddle(c.x, c.y, c.gw, c.gh), c.index) << c.x << "," << c.y << " in " << c.gw << "x" << c.gh;
}

TEST(PVRTC, ColourImagesInterpolateAndWrapOverTwiddledGrids)
{
    // Modulation 0 everywhere shows colour A, all ones (value 3) colour B. Non-square grids at
    // both rates, and a 2 x 2 texture whose 2 x 2 block grid is larger than the picture.
    struct Case
    {
        bool twoBits;
        int width, height;
    };
    for (const Case& c : {Case{false, 16, 8}, Case{false, 8, 32}, Case{true, 32, 8}, Case{true, 16, 16},
                          Case{false, 2, 2}, Case{true, 4, 1}})
    {
        const int gw = PVRTCGridWidth(c.width, c.twoBits), gh = PVRTCGridHeight(c.height);
        // Each block of the grid takes 8 bytes of input.
        ASSERT_EQ(PVRTCDecodeBytes(c.width, c.height, c.twoBits), uint64_t(gw * gh * 8));
        for (bool b : {false, true})
        {
            // With the mode flag clear, a zero word gives every pixel modulation 0, which shows A.
            // An all-ones word gives 3 at 4 bits or 1 at 2 bits, and either shows B alone.
            const std::vector<CPVRTCBlock> blocks = VariedGrid(gw * gh, b ? 0xFFFFFFFFu : 0u, false);
            const Bytes data = PVRTCData(blocks, gw, gh);
            EXPECT_EQ(Decode(data, c.twoBits, c.width, c.height), ReferenceColours(blocks, c.twoBits, c.width, c.height, b))
                << c.width << "x" << c.height << (c.twoBits ? " 2bpp" : " 4bpp") << (b ? " B" : " A");
        }
    }
    // A block's centre shows that block's colour alone.
    const std::vector<CPVRTCBlock> blocks = VariedGrid(4 * 2, 0, false);
    const std::vector<uint32_t> pixels = Decode(PVRTCData(blocks, 4, 2), false, 16, 8);
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 4; ++bx)
        {
            const std::array<int, 4> a = Channels(blocks[size_t(by * 4 + bx)].m_nColourA, true);
            // Offset (2, 2) inside a 4 x 4 block is that block's centre, where u and v are both 0.
            EXPECT_EQ(pixels[size_t((by * 4 + 2) * 16 + bx * 4 + 2)], Blend(a, a, 0)) << bx << "," << by;
        }
}

TEST(PVRTC, FourBitStandardAndPunchThroughModulation)
{
    const uint16_t fieldA = OpaqueA(3, 20, 9), fieldB = TranslucentB(5, 14, 2, 11);
    const std::array<int, 4> a = Channels(fieldA, true), b = Channels(fieldB, false);
    // Pixel k carries the 2-bit value k % 4.
    uint32_t word = 0;
    // Modulation takes 2 bits per pixel, row by row inside the block. With 4 pixels to a row, each
    // column gets the value x % 4.
    for (int k = 0; k < 16; ++k)
        word |= uint32_t(k % 4) << (2 * k);
    for (bool punchThrough : {false, true})
    {
        // The blocks are all alike, so A and B are the same at every pixel and only the modulation
        // varies.
        const std::vector<uint32_t> pixels =
            Decode(PVRTCData(Uniform(4, {word, fieldA, fieldB, punchThrough}), 2, 2), false, 8, 8);
        // These are the weights of B out of 8: standard mode uses 0, 3, 5, 8 and punch-through
        // uses 0, 4, 4, 8.
        const int standard[4] = {0, 3, 5, 8}, punch[4] = {0, 4, 4, 8};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const int value = ((y % 4) * 4 + x % 4) % 4;
                uint32_t expected = Blend(a, b, punchThrough ? punch[value] : standard[value]);
                if (punchThrough && value == 2)
                    expected &= 0x00FFFFFF; // transparent, colour halfway between A and B
                EXPECT_EQ(pixels[size_t(y * 8 + x)], expected) << x << "," << y << (punchThrough ? " punch" : "");
            }
    }
}

TEST(PVRTC, TwoBitDirectModeHasOneBitPerPixel)
{
    const uint16_t fieldA = TranslucentA(2, 1, 15, 4), fieldB = OpaqueB(30, 2, 17);
    const uint32_t word = 0x9A3C5F17;
    const std::vector<uint32_t> pixels = Decode(PVRTCData(Uniform(4, {word, fieldA, fieldB, false}), 2, 2), true, 16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // Direct mode gives each pixel of the 8 x 4 block one bit, row by row: 0 shows A and 1
            // shows B.
            const bool bit = (word >> ((y % 4) * 8 + x % 8)) & 1;
            EXPECT_EQ(pixels[size_t(y * 16 + x)], Blend(Channels(fieldA, true), Channels(fieldB, false), bit ? 8 : 0))
                << x << "," << y;
        }
}

TEST(PVRTC, TwoBitInterpolatedModesRebuildTheUnstoredPixels)
{
    const uint16_t fieldA = OpaqueA(0, 0, 0), fieldB = OpaqueB(31, 31, 31);
    const std::array<int, 4> a = Channels(fieldA, true), b = Channels(fieldB, false);
    struct Case
    {
        const char* name;
        uint32_t word;
        int mode; // 0 both, 1 horizontal, 2 vertical
    };
    // Bit 0 picks one direction, bit 20 the vertical one.
    const Case cases[] = {
        {"both", 0x6C93B5A4u & ~1u, 0},
        {"horizontal", (0x6C93B5A4u | 1u) & ~(1u << 20), 1},
        {"vertical (bits 0 and 20 set)", 0x6C93B5A4u | 1u | (1u << 20), 2},
    };
    for (const Case& c : cases)
    {
        // The stored pixels' values in the block, as the decoder reads them: the first takes bit 1
        // twice, and in a one-direction mode so does the one at row 2, column 4 with bit 21.
        static constexpr int LEVELS[4] = {0, 3, 5, 8};
        int stored[4][8] = {};
        // Bit 0 selects the mode, so the first stored pixel's low bit is copied from bit 1, making
        // its value 0 or 3.
        uint32_t word = (c.word & ~1u) | ((c.word >> 1) & 1);
        // In a one-direction mode, bit 20 chooses horizontal or vertical. The eleventh stored
        // pixel, held in bits 20 and 21, repeats bit 21 in the same way.
        if (c.mode != 0)
            word = (word & ~(1u << 20)) | (((word >> 21) & 1) << 20);
        // Stored pixels form a checkerboard, 16 of the 32. They are filled row by row from the
        // word's low bits, two bits each.
        int n = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                if ((x + y) % 2 == 0)
                    stored[y][x] = LEVELS[(word >> (2 * n++)) & 3];
        // Every block shares the word, so neighbours across a block edge read the same layout. The
        // offsets keep the remainder positive for x = -1 and y = -1.
        auto at = [&](int x, int y) { return stored[(y + 8) % 4][(x + 16) % 8]; };

        const std::vector<uint32_t> pixels =
            Decode(PVRTCData(Uniform(4, {c.word, fieldA, fieldB, true}), 2, 2), true, 16, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
            {
                int m;
                // Unstored pixels average their two horizontal, two vertical or all four stored
                // neighbours, rounding halves up.
                if ((x + y) % 2 == 0)
                    m = at(x, y);
                else if (c.mode == 1)
                    m = (at(x - 1, y) + at(x + 1, y) + 1) / 2;
                else if (c.mode == 2)
                    m = (at(x, y - 1) + at(x, y + 1) + 1) / 2;
                else
                    m = (at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1) + 2) / 4;
                EXPECT_EQ(pixels[size_t(y * 16 + x)], Blend(a, b, m)) << c.name << " " << x << "," << y;
            }
    }
}

TEST(PVRTC, SizesThatAreNotPowersOfTwoDecodeToZeroWithoutReading)
{
    EXPECT_FALSE(PVRTCValidSize(12, 8));
    EXPECT_FALSE(PVRTCValidSize(0, 8));
    EXPECT_EQ(PVRTCDecodeBytes(12, 8, false), 0u);
    std::vector<uint32_t> pixels(12 * 8, 0x12345678);
    // The size is refused before any read, so a null source is passed, and every pixel is still
    // set to 0.
    DecompressPVRTC(nullptr, false, 12, 8, pixels.data());
    EXPECT_EQ(pixels, std::vector<uint32_t>(12 * 8, 0));
}
