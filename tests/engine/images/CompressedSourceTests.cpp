/*
 * Tests how ConvertPixels treats DXT and PVRTC sources: a DXT source converted to the same variant
 * is copied block for block, a missing decoder leaves the target pixels zeroed, and an installed
 * decoder is called either straight into a packed standard target or into a temporary block that
 * is then converted. It also checks that oversized or unknown input throws. The fixture saves the
 * installed decoders in SetUp and restores them in TearDown, so fakes installed by one test do not
 * reach the next. The fakes log their last call into the global g_Log, which SetUp clears.
 */
#include "engine/core/Exception.h"
#include "engine/images/PixelConverter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace Engine::Graphics;

namespace
{
CPixelFormat DXTFormat(int variant)
{
    CPixelFormat format;
    format.m_nCompression = PIXEL_COMPRESSION_DXT;
    format.m_nDXTVariant = variant;
    // DXT1 (variant 0) uses 4 bits per pixel; the other variants use 8.
    format.m_nBitsPerPixel = variant == 0 ? 4 : 8;
    return format;
}

CPixelFormat PVRTCFormat(bool fourBits)
{
    CPixelFormat format;
    format.m_nCompression = PIXEL_COMPRESSION_PVRTC;
    // The four-bit flag sets both m_nPVRTC4Bits and the bit count, 4 or 2.
    format.m_nPVRTC4Bits = fourBits ? 1 : 0;
    format.m_nBitsPerPixel = fourBits ? 4 : 2;
    return format;
}

// Stands in for the image code's block decoders: records what it was asked and paints pixel
// (x, y) with red x, green y, blue = the variant or flag, alpha 0x80.
struct DecoderLog
{
    int calls = 0;
    // A variant of -1 marks a call that came through the PVRTC decoder.
    int width = 0, height = 0, variant = -1;
    bool twoBits = false;
    const void* source = nullptr;
    uint32_t* target = nullptr;
};
DecoderLog g_Log;

void Paint(int width, int height, uint32_t blue, uint32_t* target)
{
    // Red holds x in bits 0 to 7, green holds y in bits 8 to 15, and blue fills bits 16 to 23
    // under an alpha of 0x80: at (3, 1) with variant 2 the pixel is 0x80020103.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            target[y * width + x] = uint32_t(x) | uint32_t(y) << 8 | blue << 16 | 0x80000000u;
}

void FakeDXT(int width, int height, const void* blocks, int variant, uint32_t* target)
{
    // The whole log is replaced on each call, and the call count is carried forward from the old
    // one.
    g_Log = {g_Log.calls + 1, width, height, variant, false, blocks, target};
    Paint(width, height, uint32_t(variant), target);
}

void FakePVRTC(const void* data, bool twoBits, int width, int height, uint32_t* target)
{
    g_Log = {g_Log.calls + 1, width, height, -1, twoBits, data, target};
    // Blue is 2 for two-bit data and 4 for four-bit data, so the target shows which flag reached
    // the decoder.
    Paint(width, height, twoBits ? 2u : 4u, target);
}

class CompressedSource : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = GetCompressedDecoders();
        g_Log = {};
    }
    void TearDown() override { SetCompressedDecoders(m_Saved); }
    void InstallFakes()
    {
        CCompressedDecoders fakes;
        fakes.m_pDecompressDXT = &FakeDXT;
        fakes.m_pDecompressPVRTC = &FakePVRTC;
        SetCompressedDecoders(fakes);
    }

    CCompressedDecoders m_Saved;
};
} // namespace

TEST_F(CompressedSource, SameDXTVariantIsCopiedAsBlocks)
{
    // 8 x 4 pixels of DXT1 are two 8-byte blocks.
    std::vector<uint8_t> blocks(16);
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = static_cast<uint8_t>(i + 1);
    // The 4 bytes past the 16 copied keep their fill, which shows the copy stops at the last
    // block.
    std::vector<uint8_t> target(20, 0xCD);
    ConvertPixels(8, 4, DXTFormat(0), blocks.data(), 0, DXTFormat(0), target.data(), 0, 1, 1);
    EXPECT_EQ(std::memcmp(target.data(), blocks.data(), 16), 0);
    for (size_t i = 16; i < target.size(); ++i)
        EXPECT_EQ(target[i], 0xCD) << "copied past the blocks";
    EXPECT_EQ(g_Log.calls, 0);
}

TEST_F(CompressedSource, WithoutDecodersTheTargetIsZeroedAndNothingIsRead)
{
    SetCompressedDecoders(CCompressedDecoders());
    for (const CPixelFormat& source : {DXTFormat(0), DXTFormat(4), PVRTCFormat(true), PVRTCFormat(false)})
    {
        // 3 x 2 BGR565 pixels in rows of 8 bytes: the pixels become 0, the row ends stay.
        std::vector<uint8_t> target(16, 0xCD);
        // A null source is passed: with no decoders installed, nothing is read. Each row has 3 × 2
        // = 6 pixel bytes within a pitch of 8, so bytes 6 and 7 keep 0xCD.
        ConvertPixels(3, 2, source, nullptr, 0, g_PixelFormatBGR565, target.data(), 8, 1, 0);
        for (int y = 0; y < 2; ++y)
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(target[y * 8 + i], i < 6 ? 0 : 0xCD) << y << "," << i;
    }
}

TEST_F(CompressedSource, DecodesStraightIntoAPackedStandardTarget)
{
    InstallFakes();
    const uint8_t data[4] = {};
    std::vector<uint32_t> target(4 * 2);
    // A pitch of 16 is exactly 4 pixels × 4 bytes, and the decoder writes straight into the
    // target, as the logged pointer shows.
    ConvertPixels(4, 2, DXTFormat(2), data, 0, g_PixelFormatStandard32, target.data(), 16, 0, 0);
    EXPECT_EQ(g_Log.calls, 1);
    EXPECT_EQ(g_Log.target, target.data());
    EXPECT_EQ(g_Log.source, data);
    EXPECT_EQ(g_Log.variant, 2);
    EXPECT_EQ(g_Log.width, 4);
    EXPECT_EQ(g_Log.height, 2);
    EXPECT_EQ(target[1 * 4 + 3], 0x80020103u);
}

TEST_F(CompressedSource, DecodesThroughATemporaryBlockIntoOtherTargets)
{
    InstallFakes();
    const uint8_t data[4] = {};
    struct Case
    {
        CPixelFormat source;
        bool twoBits;
        uint32_t blue;
    };
    // The descriptor's flag means four bits per pixel; the decoder's means two.
    for (const Case& c : {Case{PVRTCFormat(true), false, 4}, Case{PVRTCFormat(false), true, 2}})
    {
        // ARGB8888 (bytes blue, green, red, alpha) with padded rows.
        std::vector<uint8_t> target(2 * 20, 0xCD);
        // A pitch of 20 is wider than 3 × 4 = 12 bytes, so the decoder writes elsewhere and the
        // result is converted into ARGB8888.
        ConvertPixels(3, 2, c.source, data, 0, g_PixelFormatARGB8888, target.data(), 20, 0, 0);
        EXPECT_EQ(g_Log.twoBits, c.twoBits);
        EXPECT_NE(g_Log.target, reinterpret_cast<uint32_t*>(target.data()));
        // Offset 1 × 20 + 2 × 4 = 28. The standard-to-ARGB8888 conversion moves the fake's blue
        // into byte 0, y = 1 into byte 1 and x = 2 into byte 2.
        const uint8_t* pixel = &target[1 * 20 + 2 * 4]; // (2, 1)
        EXPECT_EQ(pixel[0], c.blue);
        EXPECT_EQ(pixel[1], 1);
        EXPECT_EQ(pixel[2], 2);
        EXPECT_EQ(pixel[3], 0x80);
        // Byte 12 is the first padding byte of row 0 and must keep its fill.
        EXPECT_EQ(target[12], 0xCD);
    }
    // The decoded block is converted with the caller's dither modes: at (3, 1) red 3 meets the
    // threshold 0 of the 4 x 4 matrix and is raised.
    std::vector<uint16_t> dithered(4 * 2), plain(4 * 2);
    ConvertPixels(4, 2, DXTFormat(1), data, 0, g_PixelFormatBGR565, dithered.data(), 0, 1, 0);
    ConvertPixels(4, 2, DXTFormat(1), data, 0, g_PixelFormatBGR565, plain.data(), 0, 0, 0);
    EXPECT_NE(dithered, plain);
}

TEST_F(CompressedSource, HugeBlocksThrowBeforeAnythingIsAllocated)
{
    InstallFakes();
    const uint8_t data[4] = {};
    uint8_t target[4] = {};
    // 70000 × 70000 is already 4,900,000,000 pixels, more than 32 bits can count, and the second
    // call puts both sides at the int maximum. No decoder may run in either case.
    EXPECT_THROW(ConvertPixels(70000, 70000, DXTFormat(0), data, 0, g_PixelFormatBGR565, target, 0, 0, 0),
                 Engine::CException);
    EXPECT_THROW(ConvertPixels(0x7FFFFFFF, 0x7FFFFFFF, PVRTCFormat(true), data, 0, g_PixelFormatStandard32, target, 8, 0, 0),
                 Engine::CException);
    EXPECT_EQ(g_Log.calls, 0);
}

TEST_F(CompressedSource, UnknownDXTVariantThrows)
{
    InstallFakes();
    const uint8_t data[16] = {};
    uint32_t target[16] = {};
    // Only variants 0 to 4 exist; -1 and 5 throw before the decoder is called.
    for (int variant : {-1, 5})
        EXPECT_THROW(ConvertPixels(4, 4, DXTFormat(variant), data, 0, g_PixelFormatStandard32, target, 0, 0, 0),
                     Engine::CException)
            << variant;
    EXPECT_EQ(g_Log.calls, 0);
}
