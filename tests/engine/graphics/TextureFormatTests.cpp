// Texture formats: their names, the conversion into them, the log table and the choice of a format
// for a bitmap.
#include "GraphicsTestSupport.h"

#include "engine/core/Exception.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Engine::Graphics;
using GraphicsTest::CRecordingGraphics;

namespace
{
// Variant 0 gets 4 bits per pixel and every other variant 8. The name test shows variant 0 named
// DXT1 and variant 4 named DXT5.
CPixelFormat Dxt(int variant)
{
    CPixelFormat format;
    format.m_nCompression = PIXEL_COMPRESSION_DXT;
    format.m_nDXTVariant = variant;
    format.m_nBitsPerPixel = variant == 0 ? 4 : 8;
    return format;
}

// Only the bits flag differs between the two. It alone decides PVRTC4 versus PVRTC2, and which of
// the two PVRTC entries the choice picks.
CPixelFormat Pvrtc(bool fourBits)
{
    CPixelFormat format;
    format.m_nCompression = PIXEL_COMPRESSION_PVRTC;
    format.m_nPVRTC4Bits = fourBits ? 1 : 0;
    return format;
}

// R5G6B5A0 with red at the top, as a driver lists it.
constexpr CPixelFormat R5G6B5A0 = g_PixelFormatRGB565;
constexpr CPixelFormat R4G4B4A4 = g_PixelFormatRGBA4444;
constexpr CPixelFormat R8G8B8A8 = g_PixelFormatARGB8888;
constexpr CPixelFormat R8G8B8A0 = g_PixelFormatRGB888;
constexpr CPixelFormat R5G5B5A1 = g_PixelFormatABGR1555;
constexpr CPixelFormat R3G3B2A0(3, 5, 3, 2, 2, 0, 0, 0, 8);
constexpr CPixelFormat R3G3B2A8(3, 5, 3, 2, 2, 0, 8, 8, 16);
constexpr CPixelFormat R2G2B2A2(2, 6, 2, 4, 2, 2, 2, 0, 8);

// Clears first so the list holds exactly the given formats, in order. ChooseTextureFormat returns
// an index into that order.
void Fill(CRecordingGraphics& graphics, std::initializer_list<CPixelFormat> formats)
{
    graphics.ClearTextureFormats();
    for (const CPixelFormat& format : formats)
        graphics.AddTextureFormat(new CTextureFormat(format));
}
} // namespace

TEST(TextureFormat, Names)
{
    struct SCase
    {
        CPixelFormat format;
        const char* name;
    };
    CPixelFormat unknownKind = R8G8B8A8;
    // A compression value of no known kind gives an empty name.
    unknownKind.m_nCompression = 7;
    const SCase cases[] = {
        {Dxt(0), "DXT1"},         {Dxt(4), "DXT5"},         {Pvrtc(true), "PVRTC4"}, {Pvrtc(false), "PVRTC2"},
        {R5G6B5A0, "R5G6B5A0"}, {R8G8B8A8, "R8G8B8A8"}, {R4G4B4A4, "R4G4B4A4"}, {unknownKind, ""},
    };
    for (const SCase& test : cases)
        EXPECT_STREQ(CTextureFormat(test.format).GetName().GetString(), test.name);
}

TEST(TextureFormat, ConvertsIntoItsOwnFormat)
{
    const CTextureFormat format(g_PixelFormatRGB565);
    const uint32_t source[2] = {0xFF0000FFu, 0xFF00FF00u}; // red, green in bytes R, G, B, A
    uint16_t target[2] = {0, 0};
    // Red keeps its top 5 bits in the highest bits, giving 0xF800; green keeps its top 6 bits in
    // the middle, giving 0x07E0.
    format.ConvertPixels(2, 1, g_PixelFormatStandard32, source, 0, target, 0, 0, 0);
    EXPECT_EQ(target[0], 0xF800);
    EXPECT_EQ(target[1], 0x07E0);
}

TEST(ChooseTextureFormat, EmptyListThrows)
{
    CRecordingGraphics graphics;
    try
    {
        // With no formats added, the choice throws instead of returning an index.
        graphics.ChooseTextureFormat(g_PixelFormatStandard32, 32, -1);
        FAIL() << "no exception";
    }
    catch (const Engine::CException& error)
    {
        EXPECT_STREQ(error.GetMessage().GetString(),
                     "CGraphics::ChooseTextureFormat(...) : FAILED : No available texture formats were found");
    }
}

TEST(ChooseTextureFormat, Table)
{
    struct SCase
    {
        const char* what;
        std::initializer_list<CPixelFormat> formats;
        CPixelFormat wanted;
        int bits;
        int alphaBits;
        int expected;
    };
    // expected is an index into formats. Alpha -1 counts as 8, so 32 bits picks R8G8B8A8 at index
    // 2. Bits compare as unsigned, so -1 exceeds every depth and picks the 32-bit entry at index
    // 1. A compressed wanted format picks the matching entry (DXT by variant, PVRTC by bits flag)
    // and otherwise falls back to the uncompressed search.
    const SCase cases[] = {
        // The three cases of the common driver list.
        {"32 bits, alpha -1 means 8", {R5G6B5A0, R4G4B4A4, R8G8B8A8}, g_PixelFormatStandard32, 32, -1, 2},
        {"16 bits, opaque", {R5G6B5A0, R4G4B4A4, R8G8B8A8}, g_PixelFormatStandard32, 16, 0, 0},
        {"32 bits, opaque: more alpha than wanted", {R5G6B5A0, R4G4B4A4, R8G8B8A8}, g_PixelFormatStandard32, 32, 0, 2},
        {"16 bits with 4 alpha bits", {R5G6B5A0, R4G4B4A4, R8G8B8A8}, g_PixelFormatStandard32, 16, 4, 1},
        {"24 bits, opaque, exact", {R5G6B5A0, R8G8B8A8, R8G8B8A0}, g_PixelFormatStandard32, 24, 0, 2},
        {"bits compare unsigned: -1 is not below 17", {R5G6B5A0, R8G8B8A8}, g_PixelFormatStandard32, -1, 0, 1},
        // Compressed bitmaps keep their compression when the device has it.
        {"DXT variant found", {R8G8B8A8, Dxt(0), Dxt(2)}, Dxt(2), 32, -1, 2},
        {"DXT variant missing: as uncompressed", {R8G8B8A8, Dxt(0)}, Dxt(4), 32, -1, 0},
        {"PVRTC by its bits flag", {Pvrtc(true), Pvrtc(false)}, Pvrtc(false), 16, -1, 1},
        {"only DXT formats for an uncompressed bitmap", {Dxt(0), Dxt(2)}, g_PixelFormatStandard32, 32, -1, 0},
        {"compressed formats never match by bits", {Dxt(0), R5G6B5A0}, g_PixelFormatStandard32, 16, 0, 1},
        // Step 5: formats of 16 bits and more, least and most alpha.
        {"16 bits, alpha 2: the most alpha among the deep", {R5G6B5A0, R5G5B5A1, R8G8B8A8, R3G3B2A8},
         g_PixelFormatStandard32, 16, 2, 2},
        {"16 bits, alpha 8 but only 8-bit formats with it are 32 bits", {R5G6B5A0, R8G8B8A8}, g_PixelFormatStandard32,
         16, 8, 1},
        {"32 bits, alpha 0 among 16-bit ones: the least alpha", {R4G4B4A4, R5G5B5A1, R3G3B2A8},
         g_PixelFormatStandard32, 32, 0, 1},
        {"a single deep format has no most-alpha candidate: on to the small ones", {R8G8B8A0, R2G2B2A2},
         g_PixelFormatStandard32, 32, 4, 1},
        // Step 6: formats below 16 bits.
        {"small formats only, opaque", {R2G2B2A2, R3G3B2A0}, g_PixelFormatStandard32, 32, 0, 1},
        {"small formats only, alpha wanted", {R3G3B2A0, R2G2B2A2}, g_PixelFormatStandard32, 32, 8, 1},
    };
    for (const SCase& test : cases)
    {
        // A new graphics object per case keeps the format lists from mixing.
        CRecordingGraphics graphics;
        Fill(graphics, test.formats);
        EXPECT_EQ(graphics.ChooseTextureFormat(test.wanted, test.bits, test.alphaBits), test.expected) << test.what;
    }
}

TEST(TextureFormatList, IndexOutsideTheListGivesNull)
{
    CRecordingGraphics graphics;
    Fill(graphics, {R5G6B5A0, R8G8B8A8});
    EXPECT_EQ(graphics.GetTextureFormatCount(), 2);
    ASSERT_TRUE(graphics.GetTextureFormat(1));
    EXPECT_EQ(graphics.GetTextureFormat(1)->GetPixelFormat(), R8G8B8A8);
    // Both one past the end and -1 give null rather than failing.
    EXPECT_FALSE(graphics.GetTextureFormat(2));
    EXPECT_FALSE(graphics.GetTextureFormat(-1));
}

TEST(TextureFormatList, LogTableIsColumnMajorInFourColumns)
{
    Tests::CLogCapture capture;
    CRecordingGraphics graphics;
    Fill(graphics, {R5G6B5A0, R4G4B4A4, R8G8B8A8, R8G8B8A0, Dxt(0)});
    // Five names in four columns need two rows, filled column first. Column 0 holds entries 0 and
    // 1, column 1 entries 2 and 3, and column 2 entry 4; each row ends with a space.
    graphics.LogTextureFormats();
    const std::vector<std::string> expected = {
        "[AvailableTextureFormats begin]",
        "      R5G6B5A0    R8G8B8A8        DXT1 ",
        "      R4G4B4A4    R8G8B8A0 ",
        "[AvailableTextureFormats end]",
    };
    EXPECT_EQ(capture.Lines(), expected) << capture.Text();
}
