/*
 * Tests the QIMG writer and reader. SaveQIMG fills a memory block, and LoadQIMG reads it back
 * through a CMemoryFile. A 68-byte little-endian header with the magic, versions, channel layout,
 * bits per pixel, width and height is followed by the packed pixels. The tests cover exact header
 * layout, round trips for every format code, header rejection, truncated or oversized files, and
 * what the writer refuses.
 */
#include "ImageTestSupport.h"

#include "engine/images/PixelConverter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace CBitmapIO;
using namespace Tests;
using Engine::Graphics::CPixelFormat;

namespace
{
uint32_t LE32(const Bytes& b, size_t at)
{
    // Reads a little-endian 32-bit word starting at byte `at`.
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}
void PutLE32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// An image of width x height pixels of the format, filled with a counting byte pattern.
CImage PackedImage(int width, int height, const CPixelFormat& format)
{
    const size_t bytes = size_t(width) * size_t(height) * size_t(format.GetBytesPerPixel());
    // At least one byte is requested so a zero-sized image still gets a block.
    uint8_t* data = static_cast<uint8_t*>(malloc(bytes ? bytes : 1));
    for (size_t i = 0; i < bytes; ++i)
        data[i] = uint8_t(i * 7 + 3);
    CImage image;
    image.Assign(width, height, data, bytes, format);
    return image;
}

Bytes Save(const CImage& image)
{
    void* block = nullptr;
    int size = 0;
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function returning a value.
    EXPECT_TRUE(SaveQIMG(image, block, size));
    return MemoryBlock(block, size);
}

bool Load(const Bytes& bytes, CImage& image)
{
    CMemoryFile stream(bytes.data(), int(bytes.size()));
    return LoadQIMG(stream, image);
}
} // namespace

TEST(QIMG, TwoByTwo565WritesSeventySixBytes)
{
    CPixelFormat format;
    format.FromFormatCode(4);
    const Bytes file = Save(PackedImage(2, 2, format));
    // 68 header bytes plus 2 x 2 pixels of 2 bytes.
    ASSERT_EQ(file.size(), 76u);
    EXPECT_EQ(memcmp(file.data(), "QIMG", 4), 0);
    // Header words from offset 4: 16 bits per pixel at offset 16, channel bits 5/6/5/0 with shifts
    // 0/5/11/0, then width and height at offsets 60 and 64.
    const uint32_t expected[] = {0x00010000, 1, 0x00010000, 16, 5, 6, 5, 0, 0, 5, 11, 0, 255, 0, 2, 2};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(LE32(file, 4 + 4 * i), expected[i]) << "field at " << 4 + 4 * i;
}

TEST(QIMG, RoundTripKeepsPixelsAndFormatForEveryFormatCode)
{
    for (int code = 0; code < 8; ++code)
    {
        CPixelFormat format;
        format.FromFormatCode(code);
        const CImage source = PackedImage(5, 3, format);
        CImage image;
        ASSERT_TRUE(Load(Save(source), image)) << code;
        EXPECT_EQ(image.m_nWidth, 5);
        EXPECT_EQ(image.m_nHeight, 3);
        EXPECT_EQ(image.m_PixelFormat, format) << code;
        ASSERT_EQ(image.m_nPixelBytes, source.m_nPixelBytes);
        EXPECT_EQ(memcmp(image.m_pPixels, source.m_pPixels, source.m_nPixelBytes), 0) << code;
    }
    // Through the detection, too.
    CImage image;
    // LoadBytes has to recognise the format from the bytes alone.
    ASSERT_TRUE(LoadBytes(Save(MakePattern(3, 3)), image));
    EXPECT_EQ(Pixels(image), Pixels(MakePattern(3, 3)));
}

TEST(QIMG, FourBitsPerPixelStillTakeOneBytePerPixel)
{
    CPixelFormat format(1, 0, 1, 1, 1, 2, 1, 3, 4);
    const Bytes file = Save(PackedImage(3, 2, format));
    // A 4-bit format is still stored as one byte per pixel, so 3 x 2 gives 6 pixel bytes.
    EXPECT_EQ(file.size(), 68u + 6u);
    CImage image;
    ASSERT_TRUE(Load(file, image));
    EXPECT_EQ(image.m_PixelFormat.m_nBitsPerPixel, 4);
    EXPECT_EQ(image.m_nPixelBytes, 6u);
}

TEST(QIMG, HeaderChecks)
{
    struct Case
    {
        const char* name;
        size_t offset;
        uint32_t value;
        bool accepted;
    };
    // Versions up to 0x00010000 are accepted at offsets 4 and 12. The word at offset 8 must be
    // exactly 1, the magic is changed by one bit, and the word at offset 16 is bits per pixel.
    const Case cases[] = {
        {"version above 1.0", 4, 0x00010001, false},   {"old version", 4, 0x00000100, true},
        {"second version above", 12, 0x00020000, false}, {"old second version", 12, 0, true},
        {"fixed word 0", 8, 0, false},                   {"fixed word 2", 8, 2, false},
        {"magic", 0, 0x474D4951 ^ 0x20, false},           {"reserved words are not checked", 52, 7, true},
        {"no bits per pixel", 16, 0, false},             {"bits per pixel above 32", 16, 33, false},
    };
    const CImage source = PackedImage(2, 2, Engine::Graphics::g_PixelFormatStandard32);
    for (const Case& c : cases)
    {
        Bytes file = Save(source);
        PutLE32(file, c.offset, c.value);
        // A non-empty image, so a rejected load can be seen to leave it as it was.
        CImage image = MakePattern(1, 1);
        const uint8_t* before = image.m_pPixels;
        EXPECT_EQ(Load(file, image), c.accepted) << c.name;
        if (!c.accepted)
        {
            EXPECT_EQ(image.m_pPixels, before) << c.name;
            EXPECT_EQ(image.m_nWidth, 1) << c.name;
        }
    }
}

TEST(QIMG, TruncatedOrOversizedFilesFailWithTheRecordUnchanged)
{
    const Bytes file = Save(PackedImage(4, 3, Engine::Graphics::g_PixelFormatStandard32));
    // Every proper prefix, down to the empty file.
    for (size_t length = 0; length < file.size(); ++length)
    {
        const Bytes cut(file.begin(), file.begin() + long(length));
        CImage image;
        EXPECT_FALSE(Load(cut, image)) << length;
        EXPECT_EQ(image.m_pPixels, nullptr);
        EXPECT_EQ(image.m_nWidth, 0);
    }
    // Sizes beyond the pixel cap, or beyond what the file holds, are refused before allocating.
    for (auto size : {std::pair{0xFFFFFFFFu, 0xFFFFFFFFu}, std::pair{0x80000000u, 1u}, std::pair{16384u, 16385u},
                      std::pair{16384u, 16384u}})
    {
        Bytes big = file;
        PutLE32(big, 60, size.first);
        PutLE32(big, 64, size.second);
        CImage image;
        EXPECT_FALSE(Load(big, image)) << size.first << " x " << size.second;
    }
}

TEST(QIMG, WriterRefusesBlockDataAndMissingPixels)
{
    CImage dxt = PackedImage(4, 4, Engine::Graphics::g_PixelFormatStandard32);
    dxt.m_PixelFormat.m_nCompression = Engine::Graphics::PIXEL_COMPRESSION_DXT;
    // Non-zero beforehand, to show a failed save resets both outputs.
    void* block = reinterpret_cast<void*>(1);
    int size = 1;
    EXPECT_FALSE(SaveQIMG(dxt, block, size));
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, 0);
    // Dimensions with no pixel block behind them.
    CImage claimed;
    claimed.m_nWidth = 4;
    claimed.m_nHeight = 4;
    EXPECT_FALSE(SaveQIMG(claimed, block, size));
}
