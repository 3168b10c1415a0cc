/*
 * Checks the PVR reader and writer built around the PVRTC decoder and compressor. Files are built
 * by PVRFile from hand-made block grids and loaded through an in-memory stream, either decoded to
 * 32-bit pixels or kept as compressed bytes. Decoded results are compared with DecompressPVRTC run
 * on the same data. Malformed files must fail and leave the target image as it was. Saving is
 * checked for its header words, for leaving the source pixels unchanged, for refusing images the
 * compressor cannot take, and for round trips within a PSNR or channel-difference bound.
 */
#include "PVRTestSupport.h"

#include "engine/core/MemoryFile.h"
#include "engine/images/Bitmap.h"
#include "engine/images/PVRTCCompressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace CBitmapIO;
using namespace Tests;
using Engine::Graphics::CPixelFormat;
using Engine::Graphics::g_PixelFormatStandard32;

namespace
{
bool Load(const Bytes& file, CImage& image, bool decode)
{
    CMemoryFile stream(file.data(), int(file.size()));
    return LoadPVR(stream, image, decode);
}

// Each block gets its own modulation word and colours, and odd-numbered blocks set the mode flag,
// so both modes of each rate appear.
std::vector<CPVRTCBlock> Grid(int count)
{
    std::vector<CPVRTCBlock> blocks;
    for (int i = 0; i < count; ++i)
        blocks.push_back({0x1B2C3D4Eu * uint32_t(i + 1), OpaqueA(i & 31, (i * 3) & 31, i & 15),
                          TranslucentB(i & 7, 15 - (i & 15), 3, 9), i % 2 == 1});
    return blocks;
}

std::vector<uint32_t> Decoded(const Bytes& data, bool twoBits, int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    DecompressPVRTC(data.data(), twoBits, width, height, pixels.data());
    return pixels;
}

// A 3 x 2 image of one colour. After a failed load, ExpectUntouched checks that its size, format
// and pixels are exactly as made here.
CImage Occupied()
{
    return MakeImage(3, 2, std::vector<uint32_t>(6, 0x01020304));
}
void ExpectUntouched(const CImage& image)
{
    EXPECT_EQ(image.m_nWidth, 3);
    EXPECT_EQ(image.m_nHeight, 2);
    EXPECT_EQ(image.m_PixelFormat, g_PixelFormatStandard32);
    EXPECT_EQ(Pixels(image), std::vector<uint32_t>(6, 0x01020304));
}

// Smooth colours that repeat across the edges, as PVRTC textures do, with an alpha ramp.
CImage Periodic(int side, bool alpha)
{
    std::vector<uint32_t> pixels;
    // One full period spans the side, so each channel matches across opposite edges, and every
    // value stays well inside 0 to 255.
    const double turn = 6.283185307179586 / side;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            pixels.push_back(RGBA(uint32_t(128 + 100 * std::sin(turn * x)), uint32_t(128 + 90 * std::cos(turn * y)),
                                  uint32_t(128 + 80 * std::sin(turn * (x + y))),
                                  alpha ? uint32_t(160 + 80 * std::cos(turn * x)) : 255));
    return MakeImage(side, side, pixels);
}

Bytes Saved(const CImage& image, bool fourBits)
{
    void* block = nullptr;
    int size = 0;
    EXPECT_TRUE(SavePVR(image, block, size, fourBits));
    return MemoryBlock(block, size);
}
} // namespace

TEST(PVR, ReadsBothRatesDecodedOrKept)
{
    struct Case
    {
        uint32_t flags;
        bool twoBits;
        int width, height;
    };
    // Low byte 12 or 24: 2 bits per pixel; 13 or 25: 4 bits. Non-square and tiny sizes too.
    for (const Case& c : {Case{0x20C, true, 32, 16}, Case{0x18, true, 16, 16}, Case{0x20D, false, 16, 32},
                          Case{0x19, false, 8, 8}, Case{0x0D, false, 2, 2}, Case{0x10C, true, 1, 4}})
    {
        // Low byte 12 or 24 means 2 bits per pixel and 13 or 25 means 4 bits; the cases also vary
        // the flags' upper bits.
        const int gw = PVRTCGridWidth(c.width, c.twoBits), gh = PVRTCGridHeight(c.height);
        const Bytes data = PVRTCData(Grid(gw * gh), gw, gh);
        CPVRHeader header;
        header.m_nWidth = uint32_t(c.width);
        header.m_nHeight = uint32_t(c.height);
        header.m_nFlags = c.flags;
        const Bytes file = PVRFile(header, data);

        CImage decoded;
        ASSERT_TRUE(Load(file, decoded, true)) << std::hex << c.flags;
        EXPECT_EQ(decoded.m_nWidth, c.width);
        EXPECT_EQ(decoded.m_nHeight, c.height);
        EXPECT_EQ(decoded.m_PixelFormat, g_PixelFormatStandard32);
        EXPECT_EQ(Pixels(decoded), Decoded(data, c.twoBits, c.width, c.height)) << std::hex << c.flags;

        // Loaded without decoding, the image keeps the file's data bytes unchanged, with a PVRTC
        // pixel format recording the rate.
        CImage kept;
        ASSERT_TRUE(Load(file, kept, false));
        CPixelFormat expected;
        expected.m_nCompression = Engine::Graphics::PIXEL_COMPRESSION_PVRTC;
        expected.m_nBitsPerPixel = c.twoBits ? 2 : 4;
        expected.m_nPVRTC4Bits = c.twoBits ? 0 : 1;
        EXPECT_EQ(kept.m_PixelFormat, expected);
        ASSERT_EQ(kept.m_nPixelBytes, data.size());
        EXPECT_TRUE(std::equal(data.begin(), data.end(), kept.m_pPixels));
    }
}

TEST(PVR, MalformedFilesFailAndLeaveTheRecordAlone)
{
    const Bytes data = PVRTCData(Grid(4), 2, 2); // 8 x 8 at 4 bits per pixel
    auto with = [&](void (*change)(CPVRHeader&), const Bytes& payload) {
        CPVRHeader h;
        change(h);
        return PVRFile(h, payload);
    };
    auto same = [](CPVRHeader&) {};
    const Bytes good = with(same, data);
    struct Case
    {
        const char* name;
        Bytes file;
    };
    // Each case changes one thing in an otherwise good 8 x 8 file. The size cases include powers
    // of two too large for the loader, as well as sides that are not powers of two. A data size of
    // 33 claims one byte more than the 32 present.
    const Case cases[] = {
        {"short header", Bytes(good.begin(), good.begin() + 51)},
        {"header size", with([](CPVRHeader& h) { h.m_nHeaderSize = 44; }, data)},
        {"magic", with([](CPVRHeader& h) { h.m_Magic[3] = '?'; }, data)},
        {"pixel type 0", with([](CPVRHeader& h) { h.m_nFlags = 0x200; }, data)},
        {"pixel type 14", with([](CPVRHeader& h) { h.m_nFlags = 0x20E; }, data)},
        {"pixel type 26", with([](CPVRHeader& h) { h.m_nFlags = 0x1A; }, data)},
        {"width not a power of two", with([](CPVRHeader& h) { h.m_nWidth = 12; }, data)},
        {"height not a power of two", with([](CPVRHeader& h) { h.m_nHeight = 6; }, data)},
        {"zero width", with([](CPVRHeader& h) { h.m_nWidth = 0; }, data)},
        {"huge sides", with([](CPVRHeader& h) { h.m_nWidth = h.m_nHeight = 0x80000000u; }, data)},
        {"over the pixel cap", with([](CPVRHeader& h) { h.m_nWidth = h.m_nHeight = 32768; }, data)},
        // 16 x 16 needs 4 x 4 blocks (128 bytes); the file says and holds 32.
        {"less data than the grid", with([](CPVRHeader& h) { h.m_nWidth = h.m_nHeight = 16; }, data)},
        {"data size field beyond the file", with([](CPVRHeader& h) { h.m_nDataSize = 33; }, data)},
        {"short data", Bytes(good.begin(), good.end() - 1)},
    };
    for (const Case& c : cases)
        for (bool decode : {true, false})
        {
            // Each attempt starts from the occupied image, so any partial write by a failing load
            // would show.
            CImage image = Occupied();
            EXPECT_FALSE(Load(c.file, image, decode)) << c.name << " decode " << decode;
            ExpectUntouched(image);
        }
}

TEST(PVR, DispatchAndBitmapsKeepOrDecodeByTheSwitch)
{
    // A 4 x 2 grid of 4 x 4 blocks makes the 16 x 8 picture. The header's default flags 0x20D
    // select 4 bits per pixel.
    const Bytes data = PVRTCData(Grid(8), 4, 2);
    CPVRHeader header;
    header.m_nWidth = 16;
    const Bytes file = PVRFile(header, data);
    CImage decoded, kept;
    // The two calls differ only in their last two switches. The first must decode to the pixels
    // DecompressPVRTC gives, and the second must keep the PVRTC data.
    ASSERT_TRUE(LoadFromMemory(file.data(), int(file.size()), decoded, false, false, true));
    EXPECT_EQ(Pixels(decoded), Decoded(data, false, 16, 8));
    ASSERT_TRUE(LoadFromMemory(file.data(), int(file.size()), kept, false, true, false));
    EXPECT_EQ(kept.m_PixelFormat.m_nCompression, Engine::Graphics::PIXEL_COMPRESSION_PVRTC);

    Engine::ref_ptr<Engine::Graphics::CBitmap> bitmap(new Engine::Graphics::CBitmap);
    Bytes copy = file;
    Engine::CMemoryFile engineFile(copy.data(), int(copy.size()));
    // Loaded as a bitmap, the file stays compressed: the bitmap holds the same bytes and reports
    // the 4-bit rate.
    ASSERT_TRUE(bitmap->LoadFromFile(engineFile));
    EXPECT_EQ(bitmap->GetWidth(), 16);
    EXPECT_EQ(bitmap->GetPixelFormat().m_nCompression, Engine::Graphics::PIXEL_COMPRESSION_PVRTC);
    EXPECT_EQ(bitmap->GetPixelFormat().m_nPVRTC4Bits, 1);
    ASSERT_EQ(bitmap->GetPixelBytes(), data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), bitmap->GetPixels()));
}

TEST(PVR, SaveWritesTheHeaderAndLeavesTheRecordAsItWas)
{
    for (bool fourBits : {true, false})
    {
        const CImage image = Periodic(32, true);
        const std::vector<uint32_t> before = Pixels(image);
        const Bytes file = Saved(image, fourBits);
        EXPECT_EQ(Pixels(image), before) << "red and blue are back in place";

        // Four bits per pixel is half a byte per pixel and two bits a quarter, so 32 x 32 needs
        // 512 or 256 bytes.
        const uint32_t dataSize = fourBits ? 32 * 32 / 2 : 32 * 32 / 4;
        ASSERT_EQ(file.size(), 52u + dataSize);
        // These are the header's 13 little-endian words: size, height, width, a zero, flags with
        // type 13 or 12, data size, bits per pixel, four zeros, the magic and a 1.
        const uint32_t expected[13] = {52, 32, 32, 0, fourBits ? 0x20Du : 0x20Cu, dataSize, fourBits ? 4u : 2u, 0, 0, 0, 0,
                                       0x21525650 /* "PVR!" */, 1};
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(uint32_t(file[size_t(i) * 4]) | uint32_t(file[size_t(i) * 4 + 1]) << 8 |
                          uint32_t(file[size_t(i) * 4 + 2]) << 16 | uint32_t(file[size_t(i) * 4 + 3]) << 24,
                      expected[i])
                << "field " << i;

        // It reads back, close to the picture.
        CImage back;
        ASSERT_TRUE(Load(file, back, true));
        // Lossy compression must reach at least 30 dB at 4 bits and 24 dB at 2 bits.
        EXPECT_GE(PSNR(Pixels(back), before, true), fourBits ? 30.0 : 24.0);
    }
}

TEST(PVR, SaveRefusesWhatTheCompressorCannotTakeWithoutWriting)
{
    struct Case
    {
        const char* name;
        int width, height;
    };
    // Each of these sizes must fail at both rates and leave the stream empty.
    for (const Case& c : {Case{"not square", 16, 32}, Case{"not a power of two", 12, 12}, Case{"over 2048", 4096, 4096},
                          Case{"empty", 0, 0}})
    {
        const CImage image = MakeImage(c.width, c.height, std::vector<uint32_t>(size_t(c.width) * size_t(c.height), 0xFF808080));
        for (bool fourBits : {true, false})
        {
            CMemoryFile stream;
            EXPECT_FALSE(SavePVR(image, stream, fourBits)) << c.name;
            EXPECT_EQ(stream.GetSize(), 0) << c.name;
        }
    }
    CImage packed;
    uint8_t* pixels = static_cast<uint8_t*>(calloc(8 * 8, 2));
    // An 8 x 8 image in a packed 16-bit format is refused as well.
    packed.Assign(8, 8, pixels, 128, Engine::Graphics::g_PixelFormatRGBA4444);
    CMemoryFile stream;
    EXPECT_FALSE(SavePVR(packed, stream, true));
}

TEST(PVR, TinyImagesAreWrittenWholeAndReadBack)
{
    // Below the 2 x 2 block grid the image is compressed repeated up to it: every byte of the
    // data is written, and decoding the small picture gives it back.
    struct Case
    {
        int side;
        bool fourBits;
    };
    // At 4 bits the 2 x 2 grid covers 8 x 8 pixels, and at 2 bits 16 x 8, so every side here fits
    // in four blocks and the data is 32 bytes.
    for (const Case& c : {Case{1, true}, Case{2, true}, Case{4, true}, Case{1, false}, Case{2, false}, Case{8, false}})
    {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < c.side; ++y)
            for (int x = 0; x < c.side; ++x)
                pixels.push_back(RGBA(uint32_t(100 + 6 * (x % 2) + 4 * (y % 2)), uint32_t(150 - 5 * (x % 2)),
                                      uint32_t(80 + 7 * (y % 2)), 255));
        const CImage image = MakeImage(c.side, c.side, pixels);
        const Bytes file = Saved(image, c.fourBits);
        ASSERT_EQ(file.size(), 52u + 32u) << c.side;

        // The compressor is given bytes 2, 1, 0 and 3 of each pixel, in that order.
        std::vector<uint8_t> bgra(pixels.size() * 4);
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            bgra[i * 4] = uint8_t(pixels[i] >> 16);
            bgra[i * 4 + 1] = uint8_t(pixels[i] >> 8);
            bgra[i * 4 + 2] = uint8_t(pixels[i]);
            bgra[i * 4 + 3] = uint8_t(pixels[i] >> 24);
        }
        // The two outputs start filled with different bytes, so equal results show that all 32
        // bytes are written. The file must hold those same bytes after its 52-byte header.
        std::vector<uint8_t> first(32, 0xAA), second(32, 0x55);
        ASSERT_TRUE(PVRTCCompress(bgra.data(), first.data(), c.side, c.side, false, false, false, !c.fourBits));
        ASSERT_TRUE(PVRTCCompress(bgra.data(), second.data(), c.side, c.side, false, false, false, !c.fourBits));
        EXPECT_EQ(first, second) << "bytes left as they were";
        EXPECT_TRUE(std::equal(first.begin(), first.end(), file.begin() + 52));

        CImage back;
        ASSERT_TRUE(Load(file, back, true));
        // Decoding the small picture must bring each channel back within 8 of the original.
        EXPECT_LE(MaxChannelDifference(Pixels(back), pixels), 8) << c.side << (c.fourBits ? " 4bpp" : " 2bpp");
    }
}
