/*
 * Checks the predefined pixel format descriptors against their channel masks, how FromMasks
 * derives bit counts and shifts, that equality covers every field, how stored image type numbers
 * map to descriptors, and the contents and lookup of the two dither matrices. The predefined
 * descriptors are compared against formats rebuilt from masks, so FromMasks and operator== are
 * exercised together.
 */
#include "engine/images/DitherMatrix.h"
#include "engine/images/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

using namespace Engine::Graphics;

namespace
{
// FromMasks leaves m_nBitsPerPixel alone (the next test checks this), so it is set first;
// otherwise the rebuilt format could never equal a predefined one.
CPixelFormat FromMasksWithBits(uint32_t r, uint32_t g, uint32_t b, uint32_t a, int32_t bitsPerPixel)
{
    CPixelFormat format;
    format.m_nBitsPerPixel = bitsPerPixel;
    format.FromMasks(r, g, b, a);
    return format;
}
} // namespace

TEST(PixelFormat, PredefinedDescriptorsMatchTheirChannelMasks)
{
    struct Case
    {
        const char* name;
        // A reference, so each case is compared against the global constant itself.
        const CPixelFormat& format;
        uint32_t r, g, b, a;
        int32_t bitsPerPixel;
    };
    // Each mask is one channel's span of bits. For example 0xF800 is 5 bits at shift 11, and
    // RGBA5551's green 0x07C0 is 5 bits at shift 6.
    const Case cases[] = {
        {"RGBA8888", g_PixelFormatRGBA8888, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF, 32},
        {"R8A8B8G8", g_PixelFormatR8A8B8G8, 0xFF000000, 0x000000FF, 0x0000FF00, 0x00FF0000, 32},
        {"RGB888", g_PixelFormatRGB888, 0xFF0000, 0x00FF00, 0x0000FF, 0, 24},
        {"RGB565", g_PixelFormatRGB565, 0xF800, 0x07E0, 0x001F, 0, 16},
        {"RGBA5551", g_PixelFormatRGBA5551, 0xF800, 0x07C0, 0x003E, 0x0001, 16},
        {"RGBA4444", g_PixelFormatRGBA4444, 0xF000, 0x0F00, 0x00F0, 0x000F, 16},
        {"Standard32", g_PixelFormatStandard32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, 32},
        {"ARGB8888", g_PixelFormatARGB8888, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 32},
        {"BGR888", g_PixelFormatBGR888, 0x0000FF, 0x00FF00, 0xFF0000, 0, 24},
        {"BGR565", g_PixelFormatBGR565, 0x001F, 0x07E0, 0xF800, 0, 16},
        {"ABGR1555", g_PixelFormatABGR1555, 0x001F, 0x03E0, 0x7C00, 0x8000, 16},
        {"ABGR4444", g_PixelFormatABGR4444, 0x000F, 0x00F0, 0x0F00, 0xF000, 16},
    };
    for (const Case& c : cases)
    {
        // Equality covers the compression fields too, so the predefined descriptors must carry the
        // same compression values as a default-constructed format.
        EXPECT_EQ(c.format, FromMasksWithBits(c.r, c.g, c.b, c.a, c.bitsPerPixel)) << c.name;
        EXPECT_EQ(c.format.GetChannelMask(PIXEL_CHANNEL_RED), c.r) << c.name;
        EXPECT_EQ(c.format.GetChannelMask(PIXEL_CHANNEL_GREEN), c.g) << c.name;
        EXPECT_EQ(c.format.GetChannelMask(PIXEL_CHANNEL_BLUE), c.b) << c.name;
        EXPECT_EQ(c.format.GetChannelMask(PIXEL_CHANNEL_ALPHA), c.a) << c.name;
        EXPECT_FALSE(c.format.IsCompressed()) << c.name;
    }
    // Constants usable while other constants are being built.
    static_assert(g_PixelFormatStandard32.m_nAlphaShift == 24 && g_PixelFormatStandard32.GetBytesPerPixel() == 4);
}

TEST(PixelFormat, FromMasksSpansLowestToHighestBitAndKeepsTheOtherFields)
{
    struct Case
    {
        uint32_t mask;
        int32_t bits, shift;
    };
    // Bits is the distance from the lowest to the highest set bit, gaps included, so 0x101 gives 9
    // bits at shift 0. A zero mask gives 0 bits at shift 0.
    const Case cases[] = {
        {0, 0, 0},          {0x1, 1, 0},        {0x80000000u, 1, 31}, {0xFFFFFFFFu, 32, 0},
        {0x0F0, 4, 4},      {0x101, 9, 0},      {0x7C00, 5, 10},      {0x00FF0000, 8, 16},
    };
    for (const Case& c : cases)
    {
        CPixelFormat format;
        // Fields FromMasks must not touch, set to values a default format would not have.
        format.m_nBitsPerPixel = 24;
        format.m_nCompression = PIXEL_COMPRESSION_DXT;
        format.m_nDXTVariant = 3;
        format.m_nPVRTC4Bits = 1;
        // Red, green and alpha get the mask and blue gets none, so both paths are checked in one
        // call.
        format.FromMasks(c.mask, c.mask, 0, c.mask);
        EXPECT_EQ(format.m_nRedBits, c.bits) << std::hex << c.mask;
        EXPECT_EQ(format.m_nRedShift, c.shift) << std::hex << c.mask;
        EXPECT_EQ(format.m_nGreenBits, c.bits) << std::hex << c.mask;
        EXPECT_EQ(format.m_nAlphaShift, c.shift) << std::hex << c.mask;
        EXPECT_EQ(format.m_nBlueBits, 0);
        EXPECT_EQ(format.m_nBlueShift, 0);
        EXPECT_EQ(format.m_nBitsPerPixel, 24);
        EXPECT_EQ(format.m_nCompression, PIXEL_COMPRESSION_DXT);
        EXPECT_EQ(format.m_nDXTVariant, 3);
        EXPECT_EQ(format.m_nPVRTC4Bits, 1);
    }
}

TEST(PixelFormat, EqualityLooksAtAllTwelveFields)
{
    // Pointers to members, so each of the twelve fields can be bumped in turn on a fresh copy.
    int32_t CPixelFormat::*const fields[] = {
        &CPixelFormat::m_nRedBits,   &CPixelFormat::m_nRedShift,     &CPixelFormat::m_nGreenBits,
        &CPixelFormat::m_nGreenShift, &CPixelFormat::m_nBlueBits,    &CPixelFormat::m_nBlueShift,
        &CPixelFormat::m_nAlphaBits, &CPixelFormat::m_nAlphaShift,   &CPixelFormat::m_nBitsPerPixel,
        &CPixelFormat::m_nCompression, &CPixelFormat::m_nDXTVariant, &CPixelFormat::m_nPVRTC4Bits,
    };
    const CPixelFormat base = g_PixelFormatABGR1555;
    EXPECT_TRUE(base == g_PixelFormatABGR1555);
    for (auto field : fields)
    {
        CPixelFormat changed = base;
        // Changing any single field by one must make both == and != see a difference.
        changed.*field += 1;
        EXPECT_FALSE(changed == base);
        EXPECT_TRUE(changed != base);
    }
}

TEST(PixelFormat, StoredImageTypesMapToTheirDescriptors)
{
    // Indexed by the stored type number, 0 to 7.
    const CPixelFormat* expected[] = {&g_PixelFormatStandard32, &g_PixelFormatBGR888,  &g_PixelFormatABGR4444,
                                      &g_PixelFormatABGR1555,   &g_PixelFormatBGR565,  &g_PixelFormatRGBA5551,
                                      &g_PixelFormatRGBA4444,   &g_PixelFormatRGBA8888};
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ(GetPixelFormatByType(type), *expected[type]) << type;
    // Any number outside 0..7 gives a default-constructed format rather than failing.
    for (int type : {-1, 8, 1000})
        EXPECT_EQ(GetPixelFormatByType(type), CPixelFormat()) << type;
}

TEST(DitherMatrix, SmallMatrixIsTheBayerPatternScaledToSixBits)
{
    const uint8_t expected[4][4] = {{0, 32, 8, 40}, {48, 16, 56, 24}, {12, 44, 4, 36}, {60, 28, 52, 20}};
    std::set<int> values;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            EXPECT_EQ(g_DitherMatrix4x4[row][column], expected[row][column]);
            values.insert(g_DitherMatrix4x4[row][column]);
        }
    // Sixteen cells and sixteen distinct values, so no threshold repeats.
    EXPECT_EQ(values.size(), 16u); // every multiple of 4 below 64 once
}

TEST(DitherMatrix, LargeMatrixHasEveryThresholdEquallyOftenAndTheFixedFirstRow)
{
    // 128 x 128 = 16384 cells over 64 thresholds means 256 of each.
    int counts[64] = {};
    for (const auto& row : g_DitherMatrix128)
        for (uint8_t value : row)
        {
            // Checked before indexing so that a value of 64 or more cannot write past counts.
            ASSERT_LT(value, 64);
            ++counts[value];
        }
    for (int value = 0; value < 64; ++value)
        EXPECT_EQ(counts[value], 256) << value;

    // Pins the first cells, so a regenerated or reordered table is caught.
    const uint8_t firstRow[16] = {0, 41, 23, 5, 17, 39, 7, 15, 62, 23, 40, 51, 31, 47, 9, 32};
    for (int column = 0; column < 16; ++column)
        EXPECT_EQ(g_DitherMatrix128[0][column], firstRow[column]) << column;

    // Not a constant or one repeated row: every row and every 8 x 8 tile uses many thresholds.
    for (int row = 0; row < 128; ++row)
    {
        std::set<int> inRow(g_DitherMatrix128[row].begin(), g_DitherMatrix128[row].end());
        // At least 48 of the 64 thresholds in every row, and 32 in every 8 x 8 tile below.
        EXPECT_GE(inRow.size(), 48u) << row;
    }
    for (int ty = 0; ty < 128; ty += 8)
        for (int tx = 0; tx < 128; tx += 8)
        {
            std::set<int> inTile;
            for (int y = ty; y < ty + 8; ++y)
                for (int x = tx; x < tx + 8; ++x)
                    inTile.insert(g_DitherMatrix128[y][x]);
            EXPECT_GE(inTile.size(), 32u) << tx << "," << ty;
        }
}

TEST(DitherMatrix, ModesSelectTheirMatrixAndOtherValuesNone)
{
    const CDitherMatrix small = GetDitherMatrix(DITHER_ORDERED_4X4);
    EXPECT_EQ(small.m_nSize, 4);
    EXPECT_EQ(small.At(1, 3), 24);
    // 5 and 7 reduce to 1 and 3 modulo 4.
    EXPECT_EQ(small.At(5, 7), 24); // wraps
    const CDitherMatrix large = GetDitherMatrix(DITHER_ORDERED_128);
    EXPECT_EQ(large.m_nSize, 128);
    EXPECT_EQ(large.At(0, 1), 41);
    EXPECT_EQ(large.At(128, 129), 41);
    // 0u - 128u is 2^32 - 128, which is 0 modulo 128, and 0u - 127u is 1 modulo 128, so this reads
    // the same cell as At(0, 1).
    EXPECT_EQ(large.At(0u - 128u, 0u - 127u), 41); // counters that went below zero wrap too
    // DITHER_NONE and any unknown mode give a matrix with no values.
    for (int mode : {int(DITHER_NONE), 3, -1})
        EXPECT_EQ(GetDitherMatrix(mode).m_pValues, nullptr) << mode;
}
