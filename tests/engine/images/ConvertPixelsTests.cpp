/*
 * Checks ConvertPixels across twelve uncompressed formats against ExpectedPixel, a reference
 * computed one channel at a time, for every dither mode, with packed and padded rows. Further
 * tests pin edge values of shifting and scaling, opaque alpha for sources without alpha, where
 * each channel reads the dither matrix, the fast paths, negative pitch, empty sizes, and
 * descriptors that must throw. Pixels are read and written as little-endian integers of the
 * format's byte width, so channel masks and shifts apply to the number those bytes form. Source
 * bytes come from a fixed-seed generator, so a failure repeats on every run.
 */
#include "engine/core/Exception.h"
#include "engine/images/DitherMatrix.h"
#include "engine/images/PixelConverter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace Engine::Graphics;

namespace
{
struct NamedFormat
{
    const char* name;
    const CPixelFormat* format;
};

// Each of these formats is converted to and from every other one and to itself.
const NamedFormat FORMATS[] = {
    {"RGBA8888", &g_PixelFormatRGBA8888}, {"R8A8B8G8", &g_PixelFormatR8A8B8G8},
    {"RGB888", &g_PixelFormatRGB888},     {"RGB565", &g_PixelFormatRGB565},
    {"RGBA5551", &g_PixelFormatRGBA5551}, {"RGBA4444", &g_PixelFormatRGBA4444},
    {"Standard32", &g_PixelFormatStandard32}, {"ARGB8888", &g_PixelFormatARGB8888},
    {"BGR888", &g_PixelFormatBGR888},     {"BGR565", &g_PixelFormatBGR565},
    {"ABGR1555", &g_PixelFormatABGR1555}, {"ABGR4444", &g_PixelFormatABGR4444},
};

// Takes 1 to 4 bytes, the first as the lowest: the bytes 0x30 0x20 0x10 give 0x102030.
uint32_t ReadLittleEndian(const uint8_t* p, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint32_t(p[i]) << (8 * i);
    return value;
}

// Writes only the low `bytes` bytes, so higher bits of the value are dropped for narrow formats.
void WriteLittleEndian(uint8_t* p, int bytes, uint32_t value)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// One pixel of the general conversion, written out from the channel formulas: shifting keeps the
// top bits, scaling multiplies by ((2^db * 65536) - 1) / (2^sb - 1) in 16.16 fixed point, and
// dithering raises a narrowed channel by one unit when the dropped bits exceed the threshold read
// at the channel's own place in the matrix. The fast paths must give the same pixels.
uint32_t ExpectedPixel(const CPixelFormat& s, const CPixelFormat& d, uint32_t pixel, int x, int y, int colourMode,
                       int alphaMode)
{
    // The ordered 4 x 4 dither table used for mode 1.
    static const uint8_t bayer[4][4] = {{0, 32, 8, 40}, {48, 16, 56, 24}, {12, 44, 4, 36}, {60, 28, 52, 20}};
    // Each channel adds its own offset to the row and column counters, so the four channels read
    // different table entries for one pixel: at (0, 0) red reads (33, 123), green (117, 177), blue
    // (177, 117) and alpha (123, 33).
    const int rowOffset[4] = {-84, 0, 60, 6};
    const int columnOffset[4] = {-54, 0, -60, -144};
    const int bitsOf[2][4] = {{s.m_nRedBits, s.m_nGreenBits, s.m_nBlueBits, s.m_nAlphaBits},
                              {d.m_nRedBits, d.m_nGreenBits, d.m_nBlueBits, d.m_nAlphaBits}};
    const int shiftOf[2][4] = {{s.m_nRedShift, s.m_nGreenShift, s.m_nBlueShift, s.m_nAlphaShift},
                               {d.m_nRedShift, d.m_nGreenShift, d.m_nBlueShift, d.m_nAlphaShift}};
    // A channel narrows when the target has fewer bits for it. It widens only when the source has
    // the channel at all, so an alpha-less source going to an alpha target does not count as
    // widening.
    bool narrows = false, widens = false;
    for (int k = 0; k < 4; ++k)
    {
        narrows |= bitsOf[1][k] < bitsOf[0][k];
        widens |= 0 < bitsOf[0][k] && bitsOf[0][k] < bitsOf[1][k];
    }
    // Dithering needs both a narrowing channel and a nonzero mode. Once it is on, every channel of
    // the pixel is scaled, not only the narrowed ones.
    const bool dither = narrows && (colourMode != 0 || alphaMode != 0);
    // Any widening channel also switches the whole pixel from shifting to scaling.
    const bool scale = dither || widens;

    uint32_t out = 0;
    for (int k = 0; k < 4; ++k)
    {
        const int sb = bitsOf[0][k], ss = shiftOf[0][k], db = bitsOf[1][k], ds = shiftOf[1][k];
        // A channel missing on either side adds nothing; a missing source alpha is filled in after
        // the loop.
        if (sb == 0 || db == 0)
            continue;
        const uint32_t source = (pixel >> ss) & ((1u << sb) - 1);
        uint32_t value;
        if (!scale)
        {
            // In this branch no channel widens, so sb is at least db and a right shift keeps the
            // top bits: 8 to 5 bits turns 132 into 16.
            value = sb > db ? source >> (sb - db) : source;
        }
        else
        {
            // Worked factors: 8 to 5 bits gives (32 × 65536 − 1) / 255 = 8224, and 5 to 8 bits
            // gives (256 × 65536 − 1) / 31 = 541200; 255 × 8224 >> 16 = 31.
            const uint64_t factor = ((uint64_t(1) << db) * 65536 - 1) / ((uint64_t(1) << sb) - 1);
            value = static_cast<uint32_t>((source * factor) >> 16);
            // Alpha follows the alpha mode, and red, green and blue follow the colour mode.
            const int mode = k == 3 ? alphaMode : colourMode;
            if (dither && db < sb && mode != 0)
            {
                const int lost = sb - db;
                // 117 and 177 are the base row and column counters; with red's offset the first
                // row is 117 − 84 = 33.
                const int row = 117 + y + rowOffset[k];
                const int column = 177 + x + columnOffset[k];
                // Mode 1 selects the 4 x 4 table, and mode 2 (the other mode used here) selects
                // the 128 x 128 table. Rows and columns wrap by the table size.
                const int m = mode == 1 ? bayer[row % 4][column % 4] : g_DitherMatrix128[row % 128][column % 128];
                // The table entry is scaled down to the number of dropped bits: 3 dropped bits
                // turn 24 into 24 >> 3 = 3. Past 6 dropped bits the threshold is 0, so any nonzero
                // dropped bit raises the channel.
                const uint32_t threshold = lost > 6 ? 0 : uint32_t(m) >> (6 - lost);
                // The raise happens only while the value is below the channel's maximum, so a full
                // channel never overflows into the next one.
                if (threshold < (source & ((1u << lost) - 1)) && value < (1u << db) - 1)
                    ++value;
            }
        }
        out |= value << ds;
    }
    // A source without alpha gives full target alpha: BGR565 to the standard format gives 0xFF in
    // the top byte.
    if (d.m_nAlphaBits > 0 && s.m_nAlphaBits == 0)
        out |= ((1u << d.m_nAlphaBits) - 1) << d.m_nAlphaShift;
    return out;
}

// Pseudo-random bytes, the same on every run.
std::vector<uint8_t> NoiseBytes(size_t count, uint32_t seed)
{
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
    {
        // A linear congruential step; unsigned arithmetic wraps modulo 2^32.
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat with short
        // periods.
        b = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

// A single pixel of `bytes` bytes converted with dither modes 0.
uint32_t ConvertOne(const CPixelFormat& source, uint32_t pixel, const CPixelFormat& target, int colourMode = 0,
                    int alphaMode = 0)
{
    // Four bytes hold one pixel of any format in the table.
    uint8_t in[4] = {}, out[4] = {};
    WriteLittleEndian(in, source.GetBytesPerPixel(), pixel);
    ConvertPixels(1, 1, source, in, 0, target, out, 0, colourMode, alphaMode);
    return ReadLittleEndian(out, target.GetBytesPerPixel());
}

// Fill byte for target memory; any byte still equal to it was not written.
constexpr uint8_t CANARY = 0xCD;
} // namespace

// 12 × 12 format pairs × 7 mode pairs × packed or padded gives 2016 conversions, each from its own
// seed.
TEST(ConvertPixels, EveryPairOfFormatsMatchesTheChannelFormulasWithEveryDitherMode)
{
    const int width = 13, height = 7;
    const int modes[][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 1}};
    uint32_t seed = 1;
    for (const NamedFormat& from : FORMATS)
        for (const NamedFormat& to : FORMATS)
            for (const auto& mode : modes)
                for (bool padded : {false, true})
                {
                    const int sourceBytes = from.format->GetBytesPerPixel();
                    const int targetBytes = to.format->GetBytesPerPixel();
                    // Padded rows leave bytes between the rows that must stay as they are.
                    const int sourcePitch = padded ? width * sourceBytes + 5 : 0;
                    const int targetPitch = padded ? width * targetBytes + 3 : 0;
                    const int sourceStride = padded ? sourcePitch : width * sourceBytes;
                    const int targetStride = padded ? targetPitch : width * targetBytes;
                    const std::vector<uint8_t> source = NoiseBytes(size_t(sourceStride) * height, seed++);
                    std::vector<uint8_t> target(size_t(targetStride) * height, CANARY);

                    ConvertPixels(width, height, *from.format, source.data(), sourcePitch, *to.format, target.data(),
                                  targetPitch, mode[0], mode[1]);

                    int mismatches = 0;
                    for (int y = 0; y < height; ++y)
                    {
                        for (int x = 0; x < width; ++x)
                        {
                            const uint32_t pixel = ReadLittleEndian(&source[size_t(y) * sourceStride + size_t(x) * sourceBytes], sourceBytes);
                            const uint32_t expected = ExpectedPixel(*from.format, *to.format, pixel, x, y, mode[0], mode[1]);
                            const uint32_t actual = ReadLittleEndian(&target[size_t(y) * targetStride + size_t(x) * targetBytes], targetBytes);
                            // Only the first three mismatches of a conversion are reported, so one
                            // bad formula does not flood the output.
                            if (actual != expected && mismatches++ < 3)
                                ADD_FAILURE() << from.name << " -> " << to.name << " modes " << mode[0] << "/" << mode[1]
                                              << (padded ? " padded" : "") << " at (" << x << ", " << y << "): source "
                                              << std::hex << pixel << " expected " << expected << " got " << actual;
                        }
                        // Bytes from the end of the pixels to the row stride must still hold the
                        // canary.
                        for (int i = width * targetBytes; i < targetStride; ++i)
                            ASSERT_EQ(target[size_t(y) * targetStride + i], CANARY)
                                << from.name << " -> " << to.name << " wrote into the row padding";
                    }
                }
}

TEST(ConvertPixels, EdgeValuesOfShiftingAndScaling)
{
    // Red 8 bits to 5 by shifting (no channel widens, no dithering): the top bits survive.
    // Red 8 bits to 5 by scaling (the 4-bit green widens): factor 8224.
    CPixelFormat red8Green4;
    // A 16-bit format with 8-bit red, 4-bit green and no blue or alpha. Going to BGR565, red
    // narrows while green widens from 4 to 6 bits, which forces scaling.
    red8Green4.FromMasks(0x00FF, 0x0F00, 0, 0);
    red8Green4.m_nBitsPerPixel = 16;
    // Red 5 bits to 8 by scaling: factor 541200.
    struct Case
    {
        const char* what;
        const CPixelFormat& from;
        uint32_t pixel;
        const CPixelFormat& to;
        uint32_t mask;
        int shift;
        uint32_t expected;
    };
    // Worked values: scaled 132 gives 132 × 8224 >> 16 = 16; green 1 gives 1 × 279620 >> 16 = 4;
    // 16 gives 16 × 541200 >> 16 = 132; alpha 1 to 8 bits gives 255; 7 from 4 to 8 bits gives 7 ×
    // 1118481 >> 16 = 119.
    const Case cases[] = {
        {"8->5 shift", g_PixelFormatStandard32, 255, g_PixelFormatBGR565, 0x1F, 0, 31},
        {"8->5 shift", g_PixelFormatStandard32, 8, g_PixelFormatBGR565, 0x1F, 0, 1},
        {"8->5 shift", g_PixelFormatStandard32, 7, g_PixelFormatBGR565, 0x1F, 0, 0},
        {"8->5 shift", g_PixelFormatStandard32, 132, g_PixelFormatBGR565, 0x1F, 0, 16},
        {"8->5 scale", red8Green4, 255, g_PixelFormatBGR565, 0x1F, 0, 31},
        {"8->5 scale", red8Green4, 128, g_PixelFormatBGR565, 0x1F, 0, 16},
        {"8->5 scale", red8Green4, 8, g_PixelFormatBGR565, 0x1F, 0, 1},
        {"8->5 scale", red8Green4, 7, g_PixelFormatBGR565, 0x1F, 0, 0},
        {"8->5 scale", red8Green4, 132, g_PixelFormatBGR565, 0x1F, 0, 16},
        {"4->6 scale", red8Green4, 0x0F00, g_PixelFormatBGR565, 0x3F, 5, 63},
        {"4->6 scale", red8Green4, 0x0100, g_PixelFormatBGR565, 0x3F, 5, 4},
        {"5->8 scale", g_PixelFormatBGR565, 31, g_PixelFormatStandard32, 0xFF, 0, 255},
        {"5->8 scale", g_PixelFormatBGR565, 16, g_PixelFormatStandard32, 0xFF, 0, 132},
        {"5->8 scale", g_PixelFormatBGR565, 1, g_PixelFormatStandard32, 0xFF, 0, 8},
        {"5->8 scale", g_PixelFormatBGR565, 0, g_PixelFormatStandard32, 0xFF, 0, 0},
        {"6->8 scale", g_PixelFormatBGR565, 63u << 5, g_PixelFormatStandard32, 0xFF, 8, 255},
        {"1->8 scale", g_PixelFormatABGR1555, 0x8000, g_PixelFormatStandard32, 0xFF, 24, 255},
        {"4->8 scale", g_PixelFormatABGR4444, 0x0007, g_PixelFormatStandard32, 0xFF, 0, 119},
    };
    for (const Case& c : cases)
        EXPECT_EQ((ConvertOne(c.from, c.pixel, c.to) >> c.shift) & c.mask, c.expected) << c.what << " of " << c.pixel;
}

// These colours drop only zero bits or widen, so dithering cannot raise them, and the dithered run
// must give the same pixel as the plain one.
TEST(ConvertPixels, SourceWithoutAlphaGivesOpaqueAlpha)
{
    struct Case
    {
        const CPixelFormat& from;
        uint32_t pixel;
        const CPixelFormat& to;
        uint32_t expected;
    };
    const Case cases[] = {
        {g_PixelFormatBGR565, 0x0000, g_PixelFormatStandard32, 0xFF000000},
        {g_PixelFormatBGR565, 0xFFFF, g_PixelFormatStandard32, 0xFFFFFFFF},
        {g_PixelFormatBGR888, 0x102030, g_PixelFormatStandard32, 0xFF102030},
        {g_PixelFormatRGB888, 0x102030, g_PixelFormatRGBA4444, 0x1230 | 0x000F},
        {g_PixelFormatRGB565, 0x0000, g_PixelFormatABGR1555, 0x8000},
        {g_PixelFormatRGB565, 0x0000, g_PixelFormatRGBA5551, 0x0001},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ConvertOne(c.from, c.pixel, c.to), c.expected) << std::hex << c.pixel;
        EXPECT_EQ(ConvertOne(c.from, c.pixel, c.to, 2, 1), c.expected) << "dithered " << std::hex << c.pixel;
    }
}

TEST(ConvertPixels, DitheringRaisesChannelsByTheirPlaceInTheMatrix)
{
    // Bytes red 12, green 13, blue 11 into BGR565 with the 4 x 4 matrix. First pixel: counters
    // row 117, column 177. Red reads (33, 123) -> 24 >> 3 = 3 < 12 & 7 = 4: 1 raised to 2.
    // Green reads (117, 177) -> 16 >> 4 = 1, not below 13 & 3 = 1: stays 3.
    // Blue reads (177, 117) -> 16 >> 3 = 2 < 11 & 7 = 3: 1 raised to 2.
    // Second pixel: red reads (33, 124) -> 48 >> 3 = 6: red stays 1.
    // First pixel of the second row: red reads (34, 123) -> 36 >> 3 = 4: red stays 1.
    const uint8_t source[2][2][4] = {{{12, 13, 11, 255}, {12, 13, 11, 255}}, {{12, 13, 11, 255}, {12, 13, 11, 255}}};
    uint16_t target[2][2] = {};
    // Mode 1 dithers the colours with the 4 x 4 table; the alpha mode is 0.
    ConvertPixels(2, 2, g_PixelFormatStandard32, source, 0, g_PixelFormatBGR565, target, 0, 1, 0);
    EXPECT_EQ(target[0][0], 2 | 3 << 5 | 2 << 11);
    EXPECT_EQ(target[0][1] & 0x1F, 1);
    EXPECT_EQ(target[1][0] & 0x1F, 1);

    // Without dithering the same pixel is shifted: 1, 3, 1.
    ConvertPixels(1, 1, g_PixelFormatStandard32, source, 0, g_PixelFormatBGR565, target, 0, 0, 0);
    EXPECT_EQ(target[0][0], 1 | 3 << 5 | 1 << 11);

    // A channel at its maximum is never raised past it.
    EXPECT_EQ(ConvertOne(g_PixelFormatStandard32, 0xFFFFFFFF, g_PixelFormatBGR565, 2, 2), 0xFFFFu);
    EXPECT_EQ(ConvertOne(g_PixelFormatStandard32, 0xFFFFFFFF, g_PixelFormatABGR4444, 1, 1), 0xFFFFu);

    // Alpha 8 -> 1 loses seven bits: the threshold is 0, so any dropped bit raises it.
    struct AlphaCase
    {
        uint32_t alpha;
        uint32_t expected;
    };
    for (const AlphaCase& c : {AlphaCase{0, 0}, AlphaCase{1, 1}, AlphaCase{127, 1}, AlphaCase{128, 1}, AlphaCase{255, 1}})
        EXPECT_EQ(ConvertOne(g_PixelFormatStandard32, c.alpha << 24, g_PixelFormatABGR1555, 0, 1) >> 15, c.expected)
            << c.alpha;
    // Without alpha dithering the same alpha is only scaled (the colour mode makes it scale).
    EXPECT_EQ(ConvertOne(g_PixelFormatStandard32, 127u << 24, g_PixelFormatABGR1555, 1, 0) >> 15, 0u);
    EXPECT_EQ(ConvertOne(g_PixelFormatStandard32, 128u << 24, g_PixelFormatABGR1555, 1, 0) >> 15, 1u);
}

// Modes other than 0, 1 and 2, such as 7 and −3, give exactly the undithered result.
TEST(ConvertPixels, UnknownDitherModesCountAsNone)
{
    const std::vector<uint8_t> source = NoiseBytes(16 * 16 * 4, 99);
    std::vector<uint16_t> plain(256), unknown(256);
    ConvertPixels(16, 16, g_PixelFormatStandard32, source.data(), 0, g_PixelFormatBGR565, plain.data(), 0, 0, 0);
    ConvertPixels(16, 16, g_PixelFormatStandard32, source.data(), 0, g_PixelFormatBGR565, unknown.data(), 0, 7, -3);
    EXPECT_EQ(plain, unknown);
}

TEST(ConvertPixels, FastPathsGiveTheirPixels)
{
    const uint8_t standard[2][4] = {{0x11, 0x22, 0x33, 0x44}, {0xF0, 0x80, 0x0F, 0xFF}};
    uint8_t swapped[2][4] = {};
    // The standard format to ARGB8888 exchanges bytes 0 and 2. No channel narrows, so the dither
    // modes change nothing.
    ConvertPixels(2, 1, g_PixelFormatStandard32, standard, 0, g_PixelFormatARGB8888, swapped, 0, 1, 1);
    const uint8_t expectedSwap[2][4] = {{0x33, 0x22, 0x11, 0x44}, {0x0F, 0x80, 0xF0, 0xFF}};
    EXPECT_EQ(std::memcmp(swapped, expectedSwap, sizeof(swapped)), 0);

    uint8_t back[2][4] = {};
    ConvertPixels(2, 1, g_PixelFormatARGB8888, swapped, 0, g_PixelFormatStandard32, back, 0, 0, 0);
    EXPECT_EQ(std::memcmp(back, standard, sizeof(back)), 0);

    uint16_t packed[2] = {};
    ConvertPixels(2, 1, g_PixelFormatStandard32, standard, 0, g_PixelFormatRGBA4444, packed, 0, 0, 0);
    // RGBA4444 keeps each channel's top four bits with red highest: 0x11, 0x22, 0x33, 0x44 give
    // 0x1234, and 0xF0, 0x80, 0x0F, 0xFF give 0xF80F.
    EXPECT_EQ(packed[0], 0x1234);
    EXPECT_EQ(packed[1], 0xF80F);

    uint8_t copy[2][4] = {};
    // A source pitch of 8 equals 2 pixels × 4 bytes, and the same format on both sides copies the
    // pixels unchanged whatever the modes.
    ConvertPixels(2, 1, g_PixelFormatStandard32, standard, 8, g_PixelFormatStandard32, copy, 0, 2, 2);
    EXPECT_EQ(std::memcmp(copy, standard, sizeof(copy)), 0);
}

TEST(ConvertPixels, NegativePitchWalksRowsUpwards)
{
    // Two rows stored bottom-up: the block starts at the last row in memory.
    const uint16_t rows[2] = {0x001F, 0xF800}; // BGR565: row 1 red, row 0 blue
    uint8_t target[2][4] = {};
    // The pointer names the first row to convert, and each next row lies pitch bytes further on,
    // here two bytes back: 0xF800 (blue) becomes target row 0 and 0x001F (red) becomes row 1.
    ConvertPixels(1, 2, g_PixelFormatBGR565, &rows[1], -2, g_PixelFormatStandard32, target, 0, 0, 0);
    const uint8_t expected[2][4] = {{0, 0, 255, 255}, {255, 0, 0, 255}};
    EXPECT_EQ(std::memcmp(target, expected, sizeof(target)), 0);
}

TEST(ConvertPixels, EmptyBlocksTouchNothing)
{
    uint32_t pixel = 0x12345678;
    // A width of 0 or a negative height converts nothing, so the null source is never read and the
    // target keeps its value.
    ConvertPixels(0, 5, g_PixelFormatStandard32, nullptr, 0, g_PixelFormatBGR565, &pixel, 0, 1, 1);
    ConvertPixels(5, -1, g_PixelFormatStandard32, nullptr, 0, g_PixelFormatBGR565, &pixel, 0, 1, 1);
    EXPECT_EQ(pixel, 0x12345678u);
}

TEST(ConvertPixels, ConversionsItCannotDoThrow)
{
    CPixelFormat dxt1;
    dxt1.m_nBitsPerPixel = 4;
    dxt1.m_nCompression = PIXEL_COMPRESSION_DXT;
    CPixelFormat dxt5 = dxt1;
    dxt5.m_nBitsPerPixel = 8;
    dxt5.m_nDXTVariant = 4;
    CPixelFormat pvrtc;
    pvrtc.m_nBitsPerPixel = 4;
    pvrtc.m_nCompression = PIXEL_COMPRESSION_PVRTC;
    pvrtc.m_nPVRTC4Bits = 1;
    CPixelFormat wide = g_PixelFormatStandard32;
    // 40 bits is five bytes per pixel, beyond the four-byte pixels the converter handles.
    wide.m_nBitsPerPixel = 40;
    CPixelFormat outside = g_PixelFormatBGR565;
    outside.m_nBlueShift = 12; // five bits from bit 12 do not fit in two bytes
    // Counts and shifts read from a file whose sum does not fit in 32 bits.
    CPixelFormat huge = g_PixelFormatStandard32;
    huge.m_nRedBits = 1627389956;
    huge.m_nRedShift = 1879048200;

    struct Case
    {
        const char* what;
        const CPixelFormat& from;
        const CPixelFormat& to;
    };
    const Case cases[] = {
        {"to a compressed format", g_PixelFormatStandard32, dxt1},
        {"between DXT variants", dxt1, dxt5},
        {"PVRTC to DXT", pvrtc, dxt1},
        {"five-byte pixels", wide, g_PixelFormatStandard32},
        {"a channel outside its pixel", outside, g_PixelFormatStandard32},
        {"a channel count and shift beyond 32 bits", huge, g_PixelFormatStandard32},
        {"to an all-zero descriptor", g_PixelFormatStandard32, CPixelFormat()},
    };
    // The buffers are larger than any 2 x 2 block in these cases; each call must throw rather than
    // convert.
    uint8_t source[64] = {}, target[64] = {};
    for (const Case& c : cases)
        EXPECT_THROW(ConvertPixels(2, 2, c.from, source, 0, c.to, target, 0, 0, 0), Engine::CException) << c.what;
    // A channel whose count and shift cannot be placed in 32 bits reports an empty mask.
    EXPECT_EQ(huge.GetChannelMask(PIXEL_CHANNEL_RED), 0u);
}
