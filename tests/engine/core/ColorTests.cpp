/*
 * Checks how CColor's four float channels map to and from a 32-bit packed value, with red in the
 * lowest byte and alpha in the highest. It also checks how Clamp bounds the channels to [0, 1] and
 * checks the 256-by-256 ModulationTable of byte products. Packing scales each channel by 255.5 and
 * truncates, saturating values out of range. Because of that scaling, unpacking by byte / 255 and
 * packing again gives back every byte unchanged.
 */
#include "engine/core/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using Engine::CColor;
using Engine::CColorFromPacked;

// Worked cases: 0.5 × 255.5 = 127.75 truncates to 0x7F. In {2, -1, 0.25, 1}, red saturates to
// 0xFF, green to 0x00 and blue gives 63.875, which becomes 0x3F. 0.998 gives 254.99, which becomes
// 0xFE, while 0.999 reaches 255.24 and saturates.
TEST(Color, PackingTruncatesChannelTimes255Point5AndSaturates)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct SCase
    {
        CColor colour;
        DWORD packed;
    } cases[] = {
        {CColor(1, 1, 1, 1), 0xFFFFFFFFu},
        {CColor(0, 0, 0, 0), 0x00000000u},
        {CColor(0.5f, 0.5f, 0.5f, 0.5f), 0x7F7F7F7Fu},
        {CColor(2, -1, 0.25f, 1), 0xFF3F00FFu},
        {CColor(0.998f, 0.999f, 1.001f, 0.002f), 0x00FFFFFEu},
        {CColor(1, 0, 0, 0), 0x000000FFu},
        {CColor(0, 1, 0, 0), 0x0000FF00u},
        {CColor(0, 0, 1, 0), 0x00FF0000u},
        {CColor(0, 0, 0, 1), 0xFF000000u},
        {CColor(-0.001f, 0.001f, 0, 0), 0x00000000u},
        // Values a float-to-int conversion could not hold give the saturated bytes.
        {CColor(nan, 1e30f, -1e30f, inf), 0xFF00FF00u},
        {CColor(-inf, nan, 0, 0), 0x00000000u},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(c.colour.PackRGBA(), c.packed) << std::hex << c.packed;
        // The static overload takes the four floats directly and must give the same value as the
        // member.
        EXPECT_EQ(CColor::PackRGBA(c.colour.r, c.colour.g, c.colour.b, c.colour.a), c.packed);
    }
}

TEST(Color, UnpackingDividesEachByteBy255)
{
    // Read from the low byte up, 0x80FF0100 is red 0x00, green 0x01, blue 0xFF and alpha 0x80.
    CColor colour = CColorFromPacked(0x80FF0100u);
    EXPECT_EQ(colour.r, 0.0f);
    // Expected values are computed in double and then narrowed, so the test pins the exact float
    // each byte maps to.
    EXPECT_EQ(colour.g, static_cast<float>(1.0 / 255.0));
    EXPECT_EQ(colour.b, 1.0f);
    EXPECT_EQ(colour.a, static_cast<float>(128.0 / 255.0));
}

TEST(Color, PackingAnUnpackedColourGivesTheSameValueForEveryByteOfEveryChannel)
{
    // Every byte value in every channel, with the other channels at changing values.
    for (int channel = 0; channel < 4; ++channel)
    {
        for (uint32_t byte = 0; byte < 256; ++byte)
        {
            // Clearing the tested channel's byte from the multiplied value leaves room to OR the
            // tested byte in, while the other three channels change along with it.
            uint32_t others = (byte * 0x9E3779B1u) & ~(0xFFu << (8 * channel));
            uint32_t packed = others | (byte << (8 * channel));
            // This holds because b / 255 × 255.5 = b + b / 510, which stays below b + 1 for every
            // byte. For example, byte 128 gives about 128.25, which truncates to 128.
            ASSERT_EQ(CColorFromPacked(packed).PackRGBA(), packed) << std::hex << packed;
        }
    }
    // And a spread of whole values across the 32-bit range.
    for (uint64_t packed = 0; packed <= 0xFFFFFFFFu; packed += 65521)
        ASSERT_EQ(CColorFromPacked(static_cast<DWORD>(packed)).PackRGBA(), packed) << std::hex << packed;
}

TEST(Color, ClampKeepsChannelsInRangeAndLeavesNaN)
{
    CColor colour(-0.5f, 0.25f, 1.5f, 1.0f);
    colour.Clamp();
    EXPECT_EQ(colour, CColor(0, 0.25f, 1, 1));

    // The static Clamp changes the four floats in place through references.
    float red = 3.0f, green = -3.0f, blue = 0.5f, alpha = 0.0f;
    CColor::Clamp(red, green, blue, alpha);
    EXPECT_EQ(CColor(red, green, blue, alpha), CColor(1, 0, 0.5f, 0));

    CColor withNaN(std::numeric_limits<float>::quiet_NaN(), 0, 0, 0);
    withNaN.Clamp();
    // NaN passes through Clamp unchanged and still packs to zero, as in the packing cases.
    EXPECT_TRUE(std::isnan(withNaN.r));
    EXPECT_EQ(withNaN.PackRGBA(), 0u);
}

TEST(Color, ModulationTableHoldsTheIntegerProduct)
{
    struct SCase
    {
        int i, j, entry;
    } cases[] = {
        {255, 7, 7}, {128, 128, 64}, {1, 254, 0}, {254, 254, 253}, {255, 255, 255}, {100, 200, 78}, {0, 200, 0},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(CColor::ModulationTable[c.i][c.j], c.entry) << c.i << " x " << c.j;
    for (int i = 0; i < 256; ++i)
    {
        for (int j = 0; j < 256; ++j)
        {
            // Each entry is i × j / 255 in integer division, e.g. 100 × 200 = 20000, and 20000 /
            // 255 = 78.
            ASSERT_EQ(CColor::ModulationTable[i][j], i * j / 255) << i << " x " << j;
            ASSERT_EQ(CColor::ModulationTable[i][j], CColor::ModulationTable[j][i]);
        }
        ASSERT_EQ(CColor::ModulationTable[255][i], i);
        ASSERT_EQ(CColor::ModulationTable[0][i], 0);
    }
    // Filling it again changes nothing.
    CColor::InitModulationTable();
    EXPECT_EQ(CColor::ModulationTable[100][200], 78);
}

TEST(Color, DefaultIsTransparentBlackAndArithmeticIsNotClamped)
{
    EXPECT_EQ(CColor(), CColor(0, 0, 0, 0));
    // Subtraction can go below zero and addition above one; neither result is clamped.
    EXPECT_EQ(CColor(0.25f, 0.5f, 0.75f, 1) - CColor(0.5f, 0.5f, 0.5f, 0.5f), CColor(-0.25f, 0, 0.25f, 0.5f));
    EXPECT_EQ(CColor(0.75f, 0, 0, 1) + CColor(0.5f, 0, 0, 1), CColor(1.25f, 0, 0, 2));
    CColor nan(std::numeric_limits<float>::quiet_NaN(), 0, 0, 1);
    // Equality compares floats, so a NaN channel makes a colour unequal to itself, and -0.0 equals
    // 0.0.
    EXPECT_FALSE(nan == nan);
    EXPECT_EQ(CColor(0.0f, 1, 1, 1), CColor(-0.0f, 1, 1, 1));
}
