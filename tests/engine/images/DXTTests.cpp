// The DXT block decoder against the block formulas, worked out here channel by channel.

#include "DXTTestSupport.h"

#include "engine/images/DXT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

using namespace CBitmapIO;
using namespace Tests;

namespace
{
// A 5-6-5 colour expands by plain multiplication: 31 red becomes 248, 63 green 252.
struct CExpected
{
    uint32_t r, g, b, a;
};
// Red is the top five bits times 8, green the middle six times 4, blue the low five times 8, and
// alpha is always 255: red 20, green 40 and blue 10 become 160, 160 and 80.
CExpected Expand(uint16_t c)
{
    return {uint32_t(c >> 11) * 8, uint32_t((c >> 5) & 63) * 4, uint32_t(c & 31) * 8, 255};
}
// Each channel is (w0 * first + w1 * second + bias) / divisor: weights 2, 1 with bias 1 over 3
// round two-thirds of the way to the nearest value, so reds 160 and 40 give (320 + 40 + 1) / 3 =
// 120.
CExpected Mix(uint16_t c0, uint16_t c1, uint32_t w0, uint32_t w1, uint32_t bias, uint32_t divisor, uint32_t alpha)
{
    const CExpected a = Expand(c0), b = Expand(c1);
    return {(w0 * a.r + w1 * b.r + bias) / divisor, (w0 * a.g + w1 * b.g + bias) / divisor,
            (w0 * a.b + w1 * b.b + bias) / divisor, alpha};
}
// Packs the four channels with red in the low byte, as the decoder writes them.
uint32_t Pixel(const CExpected& e)
{
    return RGBA(e.r, e.g, e.b, e.a);
}

// Makes one word more than the image needs and fills it with a guard value; after decoding, that
// last word must still hold the guard, and it is dropped so the result has width * height pixels.
std::vector<uint32_t> Decode(int width, int height, const Bytes& blocks, int variant)
{
    // One guard word after the pixels catches writes past the image.
    std::vector<uint32_t> target(size_t(width) * size_t(height) + 1, 0xDEADBEEF);
    // The pointer form writes straight into the buffer, so only the guard word can show a write
    // beyond the image.
    DecompressDXT(width, height, blocks.data(), variant, target.data());
    EXPECT_EQ(target.back(), 0xDEADBEEFu) << "written past the image";
    target.pop_back();
    return target;
}

// Index i at pixel i: the four colours in every row.
const std::array<int, 16> EVERY_INDEX = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
} // namespace

// In DXT1, a first colour larger as a 16-bit number than the second picks four colours: the two
// ends, then two mixes each weighted two-thirds toward one end.
TEST(DXT, DXT1FourColourBlockRoundsTheThirds)
{
    const uint16_t c0 = RGB565(20, 40, 10), c1 = RGB565(5, 60, 25);
    // If the packing ever made c0 no larger than c1, the block would be decoded in three-colour
    // mode and every expectation below would be wrong.
    ASSERT_GT(c0, c1);
    const std::vector<uint32_t> pixels = Decode(4, 4, DXT1Block(c0, c1, EVERY_INDEX), DXT_VARIANT_DXT1);
    const uint32_t expected[4] = {Pixel(Expand(c0)), Pixel(Expand(c1)), Pixel(Mix(c0, c1, 2, 1, 1, 3, 255)),
                                  Pixel(Mix(c0, c1, 1, 2, 1, 3, 255))};
    // EVERY_INDEX gives pixel i index i % 4, so each row shows all four colours.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pixels[size_t(i)], expected[i % 4]) << "pixel " << i;
}

TEST(DXT, DXT1ThreeColourModeAveragesAndMakesIndexThreeTransparent)
{
    // The first colour not above the second, also when both are equal.
    for (const auto& colours : {std::array<uint16_t, 2>{RGB565(5, 60, 25), RGB565(20, 40, 10)},
                                std::array<uint16_t, 2>{RGB565(9, 9, 9), RGB565(9, 9, 9)}})
    {
        // The first pair has c0 below c1; the second has them equal, which also picks three
        // colours.
        const uint16_t c0 = colours[0], c1 = colours[1];
        const std::vector<uint32_t> pixels = Decode(4, 4, DXT1Block(c0, c1, EVERY_INDEX), DXT_VARIANT_DXT1);
        EXPECT_EQ(pixels[0], Pixel(Expand(c0)));
        EXPECT_EQ(pixels[1], Pixel(Expand(c1)));
        // Weights 1 and 1 with no bias over 2 round down: reds 40 and 160 give 100.
        EXPECT_EQ(pixels[2], Pixel(Mix(c0, c1, 1, 1, 0, 2, 255))) << "plain average, rounded down";
        // Index 3 is still compared on red, green and blue; the expectation only sets its alpha to
        // 0.
        EXPECT_EQ(pixels[3], Pixel(Mix(c0, c1, 1, 2, 1, 3, 0))) << "the third-way colour with alpha 0";
    }
}

TEST(DXT, DXT3TakesFourBitAlphasLowNibbleFirstAndAlwaysFourColours)
{
    std::array<int, 16> alphas;
    // 7 is odd, so (i * 7 + 3) & 15 visits each value from 0 to 15 once: 3, 10, 1, 8 and so on.
    for (int i = 0; i < 16; ++i)
        alphas[size_t(i)] = (i * 7 + 3) & 15;
    // c0 below c1 would choose three colours in DXT1; DXT3 keeps four.
    const uint16_t c0 = RGB565(3, 10, 30), c1 = RGB565(28, 50, 2);
    const Bytes block = DXT3Block(alphas, c0, c1, EVERY_INDEX);
    // The alpha of row 1, column 2 sits in bits 8 to 11 of the second 16-bit word.
    EXPECT_EQ((block[2] | (block[3] << 8)) >> 8 & 15, alphas[6]);
    // Both ends and the indices match the DXT1 test, so a decoder that used the three-colour rule
    // here would differ at indices 2 and 3.
    const std::vector<uint32_t> pixels = Decode(4, 4, block, DXT_VARIANT_DXT3);
    for (int i = 0; i < 16; ++i)
    {
        const int index = i % 4;
        CExpected colour = index == 0   ? Expand(c0)
                           : index == 1 ? Expand(c1)
                           : index == 2 ? Mix(c0, c1, 2, 1, 1, 3, 255)
                                        : Mix(c0, c1, 1, 2, 1, 3, 255);
        // Four-bit alpha is scaled by 17, so 15 gives 255 and 3 gives 51.
        colour.a = uint32_t(alphas[size_t(i)]) * 17;
        EXPECT_EQ(pixels[size_t(i)], Pixel(colour)) << "pixel " << i;
    }
}

TEST(DXT, DXT5AlphaTablesForBothOrdersOfTheEndValues)
{
    std::array<int, 16> indices;
    // (i * 5 + 1) & 7 reaches all eight indices within the first eight pixels: 1, 6, 3, 0, 5, 2,
    // 7, 4.
    for (int i = 0; i < 16; ++i)
        indices[size_t(i)] = (i * 5 + 1) & 7;
    struct Case
    {
        uint32_t a0, a1;
    };
    // 200 and 20 use the eight-value table; 20 and 200 and the equal pair 90 and 90 use the
    // six-value table.
    for (const Case& c : {Case{200, 20}, Case{20, 200}, Case{90, 90}})
    {
        // Entries 0 and 1 are the end values themselves; the rest start at zero and are filled
        // below.
        uint32_t table[8] = {c.a0, c.a1};
        if (c.a0 > c.a1)
            for (uint32_t i = 1; i <= 6; ++i)
                table[i + 1] = ((7 - i) * c.a0 + i * c.a1 + 3) / 7;
        else
        {
            for (uint32_t i = 1; i <= 4; ++i)
                table[i + 1] = ((5 - i) * c.a0 + i * c.a1 + 2) / 5;
            // In the six-value table, indices 6 and 7 are fixed at 0 and 255 whatever the ends
            // are.
            table[6] = 0;
            table[7] = 255;
        }
        const uint16_t colour = RGB565(12, 34, 23);
        // Both colour ends are the same and every colour index is zero, so only the alpha can vary
        // between pixels.
        const Bytes block = DXT5Block(uint8_t(c.a0), uint8_t(c.a1), indices, colour, colour, std::array<int, 16>{});
        const std::vector<uint32_t> pixels = Decode(4, 4, block, DXT_VARIANT_DXT5);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(pixels[size_t(i)] >> 24, table[indices[size_t(i)]]) << c.a0 << "," << c.a1 << " pixel " << i;
    }
}

TEST(DXT, DXT2AndDXT4UndoThePremultiplication)
{
    // Colour 255 with alpha 255 stays 255; 64 at alpha 128 becomes 128; at alpha 0 nothing changes;
    // a colour above its alpha is held at 255.
    struct Case
    {
        uint32_t alpha4;   // DXT2 4-bit alpha
        uint32_t expectedRed;
    };
    const uint16_t red31 = RGB565(31, 0, 0);  // 248
    const uint16_t red8 = RGB565(8, 0, 0);    // 64
    std::array<int, 16> alphas{};
    alphas[0] = 15; // 255
    alphas[1] = 0;  // 0
    alphas[2] = 4;  // 68: 248 * 256 / 68 is above 255
    // A DXT2 block is built with DXT3Block, so it has the same layout as DXT3.
    const Bytes dxt2 = DXT3Block(alphas, red31, red31, std::array<int, 16>{});
    const std::vector<uint32_t> p2 = Decode(4, 4, dxt2, DXT_VARIANT_DXT2);
    // Un-premultiplying multiplies by 256 and divides by the alpha: 248 * 256 / 255 is 248.97,
    // which truncates back to 248.
    EXPECT_EQ(p2[0], RGBA(std::min(255u, 248u * 256 / 255), 0, 0, 255));
    // At alpha 0 the colour is left as stored, with no division by zero.
    EXPECT_EQ(p2[1], RGBA(248, 0, 0, 0));
    // 248 * 256 / 68 is 933, which is capped at 255.
    EXPECT_EQ(p2[2], RGBA(255, 0, 0, 68));

    // DXT4: alpha 128 (a0) on every pixel, stored red 64.
    const Bytes dxt4 = DXT5Block(128, 0, std::array<int, 16>{}, red8, red8, std::array<int, 16>{});
    // 64 * 256 / 128 gives exactly 128.
    EXPECT_EQ(Decode(4, 4, dxt4, DXT_VARIANT_DXT4)[5], RGBA(64 * 256 / 128, 0, 0, 128));
    // The same block read as DXT5 keeps the stored colour.
    EXPECT_EQ(Decode(4, 4, dxt4, DXT_VARIANT_DXT5)[5], RGBA(64, 0, 0, 128));

    // A stored 255 (from 5 and 6 bits: 248, 252) at alpha 255 stays where it was.
    const uint16_t white = RGB565(31, 63, 31);
    const Bytes opaque = DXT5Block(255, 255, std::array<int, 16>{}, white, white, std::array<int, 16>{});
    // Green 252 gives 252 * 256 / 255 = 252.99, truncated to 252, so opaque colours come through
    // unchanged.
    EXPECT_EQ(Decode(4, 4, opaque, DXT_VARIANT_DXT4)[0], RGBA(248 * 256 / 255, 252 * 256 / 255, 248 * 256 / 255, 255));
}

TEST(DXT, SixBySixImageUsesFourBlocksAndWritesOnlyInside)
{
    // A side of 6 needs two 4-pixel blocks, so four blocks: 64 bytes at 16 bytes each for DXT5, 32
    // at 8 bytes each for DXT1.
    EXPECT_EQ(DXTDataBytes(6, 6, DXT_VARIANT_DXT5), 64u);
    EXPECT_EQ(DXTDataBytes(6, 6, DXT_VARIANT_DXT1), 32u);
    const uint16_t colours[4] = {RGB565(31, 0, 0), RGB565(0, 63, 0), RGB565(0, 0, 31), RGB565(31, 63, 31)};
    Bytes blocks;
    // Blocks are stored row by row: block 0 at the top left, 1 at the top right, then 2 and 3
    // below.
    for (int b = 0; b < 4; ++b)
    {
        // Each block's first alpha end is 50, 100, 150 or 200, and zero indices select it
        // everywhere, so each pixel shows which block it came from.
        const Bytes block = DXT5Block(uint8_t(50 * (b + 1)), 0, std::array<int, 16>{}, colours[b], colours[b],
                                      std::array<int, 16>{});
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    const std::vector<uint32_t> pixels = Decode(6, 6, blocks, DXT_VARIANT_DXT5);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
        {
            // The block that covers a pixel: x 5, y 4 gives 1 * 2 + 1 = block 3.
            const int b = (y / 4) * 2 + x / 4;
            CExpected e = Expand(colours[b]);
            e.a = uint32_t(50 * (b + 1));
            EXPECT_EQ(pixels[size_t(y * 6 + x)], Pixel(e)) << x << "," << y;
        }
}

TEST(DXT, TheRecordFormChecksItsBuffer)
{
    const Bytes block = DXT1Block(RGB565(1, 2, 3), RGB565(4, 5, 6), EVERY_INDEX);
    // The record is filled with 0x11223344 first, so any pixel the decoder misses shows up.
    CImage image = MakeImage(4, 4, std::vector<uint32_t>(16, 0x11223344));
    EXPECT_TRUE(DecompressDXT(image, block.data(), DXT_VARIANT_DXT1));
    // The record form has to give the same pixels as the pointer form.
    EXPECT_EQ(Pixels(image), Decode(4, 4, block, DXT_VARIANT_DXT1));

    // Unknown variants and records without room write nothing.
    CImage untouched = MakeImage(4, 4, std::vector<uint32_t>(16, 0x11223344));
    // Variants -1 and 5 are refused.
    for (int variant : {-1, 5})
        EXPECT_FALSE(DecompressDXT(untouched, block.data(), variant));
    // Claiming 5 rows against a 16-pixel block must fail, since there is no room to decode into.
    untouched.m_nHeight = 5;
    EXPECT_FALSE(DecompressDXT(untouched, block.data(), DXT_VARIANT_DXT1));
    // The height goes back to 4 because Pixels returns an empty list when the block is smaller
    // than width * height words.
    untouched.m_nHeight = 4;
    EXPECT_EQ(Pixels(untouched), std::vector<uint32_t>(16, 0x11223344));
}
