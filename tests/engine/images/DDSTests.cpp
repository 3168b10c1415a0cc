/*
 * Tests the DDS reader and writer. LoadDDS either decodes DXT blocks or masked uncompressed pixels
 * into standard 32-bit pixels, or keeps the raw DXT blocks, and SaveDDS compresses standard pixels
 * into a 128-byte header followed by blocks. Each test builds its files in memory from hand-made
 * headers and blocks using the support helpers, reads them through a memory stream, and compares
 * the result with DecompressDXT or libsquish output. Each failing load starts from a pre-filled
 * record, so the test can show the record was not changed. Each failing save must produce no
 * output at all.
 */
#include "DXTTestSupport.h"
#include "PVRTestSupport.h"

#include "engine/core/MemoryFile.h"
#include "engine/images/Bitmap.h"
#include "engine/images/DXT.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

using namespace CBitmapIO;
using namespace Tests;
using Engine::Graphics::CPixelFormat;
using Engine::Graphics::g_PixelFormatStandard32;

namespace
{
// The codes are indexed by variant number 0 to 4, so FOURCC[variant] gives the header code for
// that variant.
const char* const FOURCC[5] = {"DXT1", "DXT2", "DXT3", "DXT4", "DXT5"};

// Reads a whole in-memory file with LoadDDS. decode chooses between standard pixels and kept
// blocks.
bool Load(const Bytes& file, CImage& image, bool decode)
{
    CMemoryFile stream(file.data(), int(file.size()));
    return LoadDDS(stream, image, decode);
}

// Reference result for decoding loads: width x height standard pixels from DecompressDXT. The
// size_t casts keep the pixel count from overflowing int.
std::vector<uint32_t> Decoded(int width, int height, const Bytes& blocks, int variant)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    DecompressDXT(width, height, blocks.data(), variant, pixels.data());
    return pixels;
}

// A record that already holds pixels, to show that a failing read leaves it alone.
CImage Occupied()
{
    return MakeImage(3, 2, std::vector<uint32_t>(6, 0x01020304));
}
// Checks every property that Occupied sets, so any partial write by a failing load shows up.
void ExpectUntouched(const CImage& image)
{
    EXPECT_EQ(image.m_nWidth, 3);
    EXPECT_EQ(image.m_nHeight, 2);
    EXPECT_EQ(image.m_PixelFormat, g_PixelFormatStandard32);
    EXPECT_EQ(Pixels(image), std::vector<uint32_t>(6, 0x01020304));
}

// SaveDDS returns a memory block and its size, which MemoryBlock turns into Bytes. A failed save
// is reported together with its variant.
Bytes Saved(const CImage& image, int variant)
{
    void* block = nullptr;
    int size = 0;
    EXPECT_TRUE(SaveDDS(image, block, size, variant)) << variant;
    return MemoryBlock(block, size);
}

// A smooth picture with an alpha ramp, what DXT keeps well.
CImage Smooth(int width, int height)
{
    // Alpha is 128 + x*127/width, so it stays in 128..254. For width 16, x = 15 gives 128 +
    // 1905/16 = 247.
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(RGBA(uint32_t(40 + x * 160 / width), uint32_t(200 - y * 150 / height), uint32_t(90 + (x + y)),
                                  uint32_t(128 + (x * 127) / width)));
    return MakeImage(width, height, pixels);
}
} // namespace

TEST(DDS, DXTFilesDecodeOrKeepTheirBlocksInEveryVariant)
{
    // Variants 0 to 4 stand for DXT1 to DXT5.
    for (int variant = 0; variant < 5; ++variant)
    {
        // 6 x 6 pixels take 2 x 2 blocks.
        const Bytes blocks = VariedBlocks(variant, 4);
        // A 6 x 6 image needs ceil(6/4) = 2 blocks on each side, which is the four blocks made
        // above.
        const Bytes file = DDSFile(CDDSHeader::DXT(6, 6, FOURCC[variant]), blocks);

        CImage decoded;
        ASSERT_TRUE(Load(file, decoded, true)) << variant;
        EXPECT_EQ(decoded.m_nWidth, 6);
        EXPECT_EQ(decoded.m_nHeight, 6);
        EXPECT_EQ(decoded.m_PixelFormat, g_PixelFormatStandard32);
        EXPECT_EQ(Pixels(decoded), Decoded(6, 6, blocks, variant)) << variant;

        CImage kept;
        ASSERT_TRUE(Load(file, kept, false)) << variant;
        EXPECT_EQ(kept.m_nWidth, 6);
        EXPECT_EQ(kept.m_nHeight, 6);
        CPixelFormat expected;
        // DXT1 uses 8 bytes per 16-pixel block, which is 4 bits per pixel. The other variants use
        // 16 bytes per block, which is 8 bits per pixel.
        expected.m_nBitsPerPixel = variant == 0 ? 4 : 8;
        expected.m_nCompression = Engine::Graphics::PIXEL_COMPRESSION_DXT;
        expected.m_nDXTVariant = variant;
        EXPECT_EQ(kept.m_PixelFormat, expected);
        // Whole blocks, not width x height x bits per pixel / 8 (which would be 18 or 36 bytes).
        ASSERT_EQ(kept.m_nPixelBytes, blocks.size());
        // The kept record holds exactly the block bytes that were in the file.
        EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), kept.m_pPixels)) << variant;
    }
}

TEST(DDS, BlockDataIsSizedByItsBlocksWhateverThePitchOrLinearSizeSays)
{
    // ceil(9/4) = 3 and ceil(5/4) = 2 give 6 blocks of 16 bytes, which is the 96 bytes checked
    // below.
    const Bytes blocks = VariedBlocks(4, 6); // 9 x 5 pixels: 3 x 2 blocks of DXT5
    const std::vector<uint32_t> expected = Decoded(9, 5, blocks, 4);
    struct Case
    {
        uint32_t flags;
        uint32_t field;
    };
    // Linear-size flag with 0, the right size, too much, too little; the pitch flag alone (with
    // a FourCC); neither flag.
    for (const Case& c : {Case{0x81007, 0}, Case{0x81007, 96}, Case{0x81007, 100000}, Case{0x81007, 10}, Case{0x100F, 36},
                          Case{0x100F, 0}, Case{0x1007, 7}})
    {
        // 0x81007 is the base flags 0x1007 plus the linear-size bit 0x80000, and 0x100F adds the
        // pitch bit 0x8. Every header keeps the DXT5 FourCC, so the data has to be sized by its
        // blocks in every case.
        CDDSHeader header = CDDSHeader::DXT(9, 5, "DXT5");
        header.m_nFlags = c.flags;
        header.m_nPitchOrLinearSize = c.field;
        for (bool decode : {true, false})
        {
            CImage image;
            ASSERT_TRUE(Load(DDSFile(header, blocks), image, decode)) << std::hex << c.flags << " " << c.field;
            if (decode)
                EXPECT_EQ(Pixels(image), expected);
            else
                EXPECT_EQ(image.m_nPixelBytes, 96u);
        }
        // One byte short fails either way.
        const Bytes shortData(blocks.begin(), blocks.end() - 1);
        // The short data is 95 bytes. Both modes must fail and leave the occupied record as it
        // was.
        for (bool decode : {true, false})
        {
            CImage image = Occupied();
            EXPECT_FALSE(Load(DDSFile(header, shortData), image, decode));
            ExpectUntouched(image);
        }
    }
}

TEST(DDS, VolumesKeepTheFirstSliceAndNeedEverySlice)
{
    const int slices = 3;
    // 5 x 3 pixels take 2 x 1 blocks of 8 bytes, so each slice is 16 bytes.
    const Bytes slice = VariedBlocks(0, 2); // 5 x 3 pixels: 2 x 1 blocks of DXT1
    Bytes data;
    for (int i = 0; i < slices; ++i)
    {
        Bytes s = slice;
        // Changing the low byte of the first colour in each later slice means that decoding any
        // slice other than the first would give different pixels.
        s[0] = uint8_t(s[0] + i); // later slices differ
        data.insert(data.end(), s.begin(), s.end());
    }
    CDDSHeader volume = CDDSHeader::DXT(5, 3, "DXT1");
    volume.m_nDepth = slices;
    // Setting caps1 bit 0x8 together with caps2 0x200000 makes the loader read the declared number
    // of depth slices.
    volume.m_nCaps1 |= 0x8;
    volume.m_nCaps2 = 0x200000;

    Bytes file = DDSFile(volume, data);
    // The trailing byte lets Tell show that exactly 128 + 3 x 16 bytes were consumed and nothing
    // beyond them.
    file.push_back(0x77); // what follows the image
    CMemoryFile stream(file.data(), int(file.size()));
    CImage image;
    ASSERT_TRUE(LoadDDS(stream, image, true));
    EXPECT_EQ(Pixels(image), Decoded(5, 3, slice, 0));
    EXPECT_EQ(stream.Tell(), int(file.size()) - 1) << "the stream is left after the whole volume";

    // A volume missing part of its last slice fails.
    CImage truncated = Occupied();
    // Only 47 bytes are supplied where three 16-byte slices need 48.
    EXPECT_FALSE(Load(DDSFile(volume, Bytes(data.begin(), data.end() - 1)), truncated, true));
    ExpectUntouched(truncated);

    // Without the volume caps the depth is not looked at: one slice is enough.
    CDDSHeader flat = volume;
    // Only caps2 is cleared. caps1 still has 0x8 and the depth is still 3.
    flat.m_nCaps2 = 0;
    CImage one;
    EXPECT_TRUE(Load(DDSFile(flat, slice), one, false));
    EXPECT_EQ(one.m_nPixelBytes, slice.size());
}

TEST(DDS, UncompressedPixelsFollowTheirMasks)
{
    struct Case
    {
        const char* name;
        CDDSHeader header;
        Bytes pixel;        // one pixel as stored
        uint32_t expected;  // as decoded
    };
    // Stored bytes are read little-endian, so {0x10, 0x20, 0x30, 0x40} becomes 0x40302010 and the
    // masks extract red 0x30, green 0x20, blue 0x10 and alpha 0x40. Without the alpha flag the
    // alpha is 255 even though an alpha mask is given. For 0x8421 each 5-bit field is 1, giving 1
    // << 3 = 8 and alpha 255. A 4-bit alpha is scaled by 17 (9 becomes 153), while 4-bit colours
    // are only shifted.
    const Case cases[] = {
        {"A8R8G8B8", CDDSHeader::Masked(1, 1, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, true), {0x10, 0x20, 0x30, 0x40},
         RGBA(0x30, 0x20, 0x10, 0x40)},
        {"X8R8G8B8 without the alpha flag", CDDSHeader::Masked(1, 1, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, false),
         {0x10, 0x20, 0x30, 0x40}, RGBA(0x30, 0x20, 0x10, 255)},
        {"R8G8B8", CDDSHeader::Masked(1, 1, 24, 0xFF0000, 0xFF00, 0xFF, 0, false), {0x01, 0x02, 0x03},
         RGBA(0x03, 0x02, 0x01, 255)},
        // 0x7FFF: 31, 31, 31 and alpha bit 0. Low bits are not filled: 31 << 3 = 248.
        {"A1R5G5B5 clear", CDDSHeader::Masked(1, 1, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, true), {0xFF, 0x7F},
         RGBA(248, 248, 248, 0)},
        {"A1R5G5B5 set", CDDSHeader::Masked(1, 1, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, true), {0x21, 0x84},
         RGBA(1 << 3, 1 << 3, 1 << 3, 255)},
        // 0x9A5C: alpha 9, red 10, green 5, blue 12.
        {"A4R4G4B4", CDDSHeader::Masked(1, 1, 16, 0xF00, 0xF0, 0xF, 0xF000, true), {0x5C, 0x9A},
         RGBA(10 << 4, 5 << 4, 12 << 4, 9 * 17)},
        {"R5G6B5", CDDSHeader::Masked(1, 1, 16, 0xF800, 0x7E0, 0x1F, 0, false), {0xFF, 0xFF}, RGBA(248, 252, 248, 255)},
        {"L8 in red", CDDSHeader::Masked(1, 1, 8, 0xFF, 0, 0, 0, false), {0x9C}, RGBA(0x9C, 0, 0, 255)},
    };
    for (const Case& c : cases)
    {
        CImage image;
        ASSERT_TRUE(Load(DDSFile(c.header, c.pixel), image, true)) << c.name;
        EXPECT_EQ(image.m_PixelFormat, g_PixelFormatStandard32) << c.name;
        // Every decoded pixel takes 4 bytes, whatever the stored size.
        ASSERT_EQ(image.m_nPixelBytes, 4u);
        EXPECT_EQ(Pixels(image)[0], c.expected) << c.name;
    }

    // A 1-bit alpha gives only 0 and 255, a 4-bit alpha multiples of 17, over every value.
    Bytes all1555, all4444;
    // A step of 7 from 0 to 65534 gives 9363 values. Both buffers hold the same values and only
    // their masks differ.
    for (uint32_t v = 0; v < 65536; v += 7)
    {
        PutLE16(all1555, v);
        PutLE16(all4444, v);
    }
    // The image is a single row with one pixel per 16-bit value.
    const int count = int(all1555.size() / 2);
    CImage one, four;
    ASSERT_TRUE(Load(DDSFile(CDDSHeader::Masked(count, 1, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, true), all1555), one, true));
    ASSERT_TRUE(Load(DDSFile(CDDSHeader::Masked(count, 1, 16, 0xF00, 0xF0, 0xF, 0xF000, true), all4444), four, true));
    for (uint32_t p : Pixels(one))
        EXPECT_TRUE(p >> 24 == 0 || p >> 24 == 255);
    for (uint32_t p : Pixels(four))
        EXPECT_EQ((p >> 24) % 17, 0u);
}

TEST(DDS, PitchFlagFilesAreReadBySliceNotByTheirPitchField)
{
    // The pitch field tells one row (or nonsense); the data is whole rows of width x 4 bytes.
    std::vector<uint32_t> pixels;
    Bytes data;
    for (uint32_t i = 0; i < 5 * 3; ++i)
    {
        // With the top bit set, the alpha of every pixel is exactly 0x80, because i * 0x010203
        // stays below 0x1000000 for i up to 14.
        const uint32_t v = 0x80000000u | (i * 0x010203u);
        PutLE32(data, v);
        pixels.push_back(RGBA((v >> 16) & 255, (v >> 8) & 255, v & 255, v >> 24));
    }
    // 20 is the true row size (5 x 4). 4 and 0 are too small, and 0xFFFFFFF0 is absurd. The 60
    // bytes must be read the same way in every case.
    for (uint32_t pitch : {20u, 4u, 0u, 0xFFFFFFF0u})
    {
        CDDSHeader header = CDDSHeader::Masked(5, 3, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, true);
        // The base flags plus the pitch bit 0x8.
        header.m_nFlags = 0x100F;
        header.m_nPitchOrLinearSize = pitch;
        CImage image;
        ASSERT_TRUE(Load(DDSFile(header, data), image, true)) << pitch;
        EXPECT_EQ(Pixels(image), pixels) << pitch;
        CImage shortImage = Occupied();
        EXPECT_FALSE(Load(DDSFile(header, Bytes(data.begin(), data.end() - 1)), shortImage, true));
        ExpectUntouched(shortImage);
    }
}

TEST(DDS, MalformedFilesFailAndLeaveTheRecordAlone)
{
    const Bytes blocks = VariedBlocks(0, 1);
    // Builds a 4 x 4 DXT1 file from one block, with the header altered by change.
    auto with = [&](void (*change)(CDDSHeader&)) {
        CDDSHeader h = CDDSHeader::DXT(4, 4, "DXT1");
        change(h);
        return DDSFile(h, blocks);
    };
    struct Case
    {
        const char* name;
        Bytes file;
    };
    // The unaltered header, so each case below differs from a loadable file in one field.
    const Bytes good = with([](CDDSHeader&) {});
    const Case cases[] = {
        {"short header", Bytes(good.begin(), good.begin() + 100)},
        {"magic", with([](CDDSHeader& h) { h.m_Magic[3] = 'X'; })},
        {"header size", with([](CDDSHeader& h) { h.m_nHeaderSize = 123; })},
        {"pixel format size", with([](CDDSHeader& h) { h.m_nPixelFormatSize = 24; })},
        {"zero width", with([](CDDSHeader& h) { h.m_nWidth = 0; })},
        {"zero height", with([](CDDSHeader& h) { h.m_nHeight = 0; })},
        {"unknown FourCC", with([](CDDSHeader& h) { memcpy(h.m_FourCC, "ATI2", 4); })},
        {"DXT6", with([](CDDSHeader& h) { memcpy(h.m_FourCC, "DXT6", 4); })},
        {"huge sides", with([](CDDSHeader& h) { h.m_nWidth = h.m_nHeight = 0xFFFFFFFF; })},
        {"over the pixel cap", with([](CDDSHeader& h) { h.m_nWidth = h.m_nHeight = 20000; })},
        {"negative width as int", with([](CDDSHeader& h) { h.m_nWidth = 0x80000000u; })},
        {"huge volume", with([](CDDSHeader& h) {
             // With both volume caps set the depth counts, so the header declares 0xFFFFFFFF
             // slices while only one 8-byte slice of data follows.
             h.m_nDepth = 0xFFFFFFFF;
             h.m_nCaps1 |= 0x8;
             h.m_nCaps2 = 0x200000;
         })},
        {"short data", Bytes(good.begin(), good.end() - 1)},
        {"uncompressed 12 bits", DDSFile(CDDSHeader::Masked(2, 2, 12, 0xF00, 0xF0, 0xF, 0, false), Bytes(6, 0))},
        {"uncompressed 0 bits", DDSFile(CDDSHeader::Masked(2, 2, 0, 0, 0, 0, 0, false), Bytes(16, 0))},
        {"uncompressed huge", DDSFile(CDDSHeader::Masked(65536, 65536, 32, 0xFF, 0, 0, 0, false), Bytes(16, 0))},
    };
    // Every case must fail both when decoding and when keeping blocks.
    for (const Case& c : cases)
        for (bool decode : {true, false})
        {
            CImage image = Occupied();
            EXPECT_FALSE(Load(c.file, image, decode)) << c.name << " decode " << decode;
            ExpectUntouched(image);
        }
    // Kept blocks need a FourCC: an uncompressed file fails without decoding.
    CImage image = Occupied();
    // The masks and the 4 bytes of data are valid, so the failure comes only from asking to keep
    // blocks.
    EXPECT_FALSE(Load(DDSFile(CDDSHeader::Masked(1, 1, 32, 0xFF, 0xFF00, 0xFF0000, 0, false), Bytes(4, 9)), image, false));
    ExpectUntouched(image);
}

TEST(DDS, DispatchAndBitmapsKeepOrDecodeByTheSwitch)
{
    const Bytes blocks = VariedBlocks(2, 4);
    const Bytes file = DDSFile(CDDSHeader::DXT(8, 8, "DXT3"), blocks);
    CImage decoded, kept;
    // The two calls differ only in their last two arguments. The first combination decodes, and
    // the second keeps compressed blocks.
    ASSERT_TRUE(LoadFromMemory(file.data(), int(file.size()), decoded, false, true, false));
    EXPECT_EQ(Pixels(decoded), Decoded(8, 8, blocks, 2));
    ASSERT_TRUE(LoadFromMemory(file.data(), int(file.size()), kept, false, false, true));
    EXPECT_TRUE(kept.m_PixelFormat.IsCompressed());

    Engine::ref_ptr<Engine::Graphics::CBitmap> bitmap(new Engine::Graphics::CBitmap);
    // The bitmap reads from its own copy of the file bytes.
    Bytes copy = file;
    Engine::CMemoryFile engineFile(copy.data(), int(copy.size()));
    // CBitmap keeps the DXT blocks rather than decoding them, as the byte comparison below shows.
    ASSERT_TRUE(bitmap->LoadFromFile(engineFile));
    EXPECT_EQ(bitmap->GetWidth(), 8);
    EXPECT_EQ(bitmap->GetPixelFormat().m_nCompression, Engine::Graphics::PIXEL_COMPRESSION_DXT);
    EXPECT_EQ(bitmap->GetPixelFormat().m_nDXTVariant, 2);
    ASSERT_EQ(bitmap->GetPixelBytes(), blocks.size());
    EXPECT_TRUE(std::equal(blocks.begin(), blocks.end(), bitmap->GetPixels()));
}

TEST(DDS, SaveWritesTheHeaderAndBlocksOfAFiveByFiveDXT1Image)
{
    // 5 x 5 pixels take 2 x 2 blocks of 8 bytes, which is 32 bytes after the 128-byte header.
    const Bytes file = Saved(Smooth(5, 5), 0);
    ASSERT_EQ(file.size(), 128u + 32u);
    EXPECT_EQ(memcmp(file.data(), "DDS ", 4), 0);
    struct Field
    {
        size_t offset;
        uint32_t value;
    };
    // 0x000A1007 is 0x1007 plus the DDS mip-map-count bit 0x20000 and the linear-size bit 0x80000.
    // The mip count at offset 28 is 1, and the linear size at offset 20 is 32. The pixel format
    // has size 32 and flag 4 (FourCC), and the bit count and masks are zero. Caps 0x1000 marks a
    // texture.
    for (const Field& f : {Field{4, 124}, Field{8, 0x000A1007}, Field{12, 5}, Field{16, 5}, Field{20, 32}, Field{24, 0},
                           Field{28, 1}, Field{76, 32}, Field{80, 4}, Field{88, 0}, Field{92, 0}, Field{104, 0},
                           Field{108, 0x1000}, Field{112, 0}, Field{124, 0}})
        EXPECT_EQ(GetLE32(file, f.offset), f.value) << "offset " << f.offset;
    // Offsets 32 to 72 are the eleven reserved words.
    for (size_t reserved = 32; reserved < 76; reserved += 4)
        EXPECT_EQ(GetLE32(file, reserved), 0u);
    EXPECT_EQ(memcmp(file.data() + 84, "DXT1", 4), 0);

    // Linear size and block data of the other variants: 16 bytes a block.
    for (int variant = 1; variant < 5; ++variant)
    {
        // 2 x 2 blocks of 16 bytes give 64 bytes.
        const Bytes other = Saved(Smooth(5, 5), variant);
        EXPECT_EQ(other.size(), 128u + 64u);
        EXPECT_EQ(GetLE32(other, 20), 64u);
        EXPECT_EQ(memcmp(other.data() + 84, FOURCC[variant], 4), 0);
    }
}

TEST(DDS, SaveMatchesLibsquishCalledDirectly)
{
    // 7 x 6 pixels: the blocks past the edges repeat the last column and row, which libsquish
    // gets as the 8 x 8 picture with those pixels repeated.
    const CImage image = MakePattern(7, 6, 3);
    const std::vector<uint32_t> source = Pixels(image);
    for (int variant = 0; variant < 5; ++variant)
    {
        // DXT2 and DXT4 are the premultiplied variants.
        const bool premultiplied = variant == 1 || variant == 3;
        std::vector<uint8_t> padded(8 * 8 * 4);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                // Clamping y to 5 and x to 6 repeats the last row and column into the 8 x 8
                // padding.
                const uint32_t p = source[size_t(std::min(y, 5)) * 7 + size_t(std::min(x, 6))];
                const uint32_t a = p >> 24;
                uint8_t* q = &padded[size_t(y * 8 + x) * 4];
                for (int c = 0; c < 3; ++c)
                {
                    const uint32_t channel = (p >> (8 * c)) & 255;
                    // Premultiplying divides by 256: a channel of 200 at alpha 128 becomes 100,
                    // and 255 at alpha 255 becomes 254.
                    q[c] = uint8_t(premultiplied ? (channel * a) >> 8 : channel);
                }
                q[3] = uint8_t(a);
            }
        // DXT2 and DXT3 use libsquish's DXT3 mode, and DXT4 and DXT5 use its DXT5 mode.
        const int method = variant == 0 ? squish::kDxt1 : variant <= 2 ? squish::kDxt3 : squish::kDxt5;
        // Rec. 709 luma weights. The save must weight colours the same way for the blocks to match
        // byte for byte.
        float metric[3] = {0.2126f, 0.7152f, 0.0722f};
        Bytes expected(size_t(squish::GetStorageRequirements(8, 8, method)));
        squish::CompressImage(padded.data(), 8, 8, expected.data(), method | squish::kColourClusterFit, metric);

        const Bytes file = Saved(image, variant);
        ASSERT_EQ(file.size(), 128 + expected.size()) << variant;
        // Only the blocks after the 128-byte header are compared.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + 128)) << variant;
    }
}

TEST(DDS, SaveAndLoadComeBackCloseToTheImage)
{
    const CImage image = Smooth(16, 12);
    const std::vector<uint32_t> source = Pixels(image);
    for (int variant = 0; variant < 5; ++variant)
    {
        CImage back;
        ASSERT_TRUE(Load(Saved(image, variant), back, true));
        const std::vector<uint32_t> pixels = Pixels(back);
        ASSERT_EQ(pixels.size(), source.size());
        // Colours lose their low bits on the way back (5 and 6 bits, nothing repeated below them),
        // premultiplied ones more; DXT1 keeps no alpha here (every source alpha is at least 128),
        // DXT2/3 four bits of it, DXT4/5 interpolate it.
        const bool premultiplied = variant == 1 || variant == 3;
        // The premultiplied variants have a lower threshold because they lose more precision.
        EXPECT_GE(PSNR(pixels, source, false), premultiplied ? 26.0 : 28.0) << variant;
        std::vector<uint32_t> alpha(pixels.size()), sourceAlpha(pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            // Alpha as grey, for the PSNR of one channel.
            alpha[i] = (pixels[i] >> 24) * 0x010101u;
            sourceAlpha[i] = (source[i] >> 24) * 0x010101u;
        }
        if (variant == 0)
            EXPECT_EQ(alpha, std::vector<uint32_t>(pixels.size(), 0xFFFFFF));
        else
            EXPECT_GE(PSNR(alpha, sourceAlpha, false), variant <= 2 ? 32.0 : 42.0) << variant;
    }
}

TEST(DDS, SaveRefusesBadVariantsAndImagesWithoutStandardPixels)
{
    const CImage image = Smooth(4, 4);
    // -1 and 5 lie just outside 0..4, and 100 lies far outside.
    for (int variant : {-1, 5, 100})
    {
        CMemoryFile stream;
        EXPECT_FALSE(SaveDDS(image, stream, variant));
        EXPECT_EQ(stream.GetSize(), 0) << "nothing is written";
        // Non-null starting values let the test see SaveDDS reset both outputs on failure.
        void* block = reinterpret_cast<void*>(1);
        int size = 1;
        EXPECT_FALSE(SaveDDS(image, block, size, variant));
        EXPECT_EQ(block, nullptr);
        EXPECT_EQ(size, 0);
    }
    CImage packed;
    // 4 x 4 pixels at 2 bytes each take 32 bytes.
    uint8_t* pixels = static_cast<uint8_t*>(malloc(4 * 4 * 2));
    memset(pixels, 0, 32);
    packed.Assign(4, 4, pixels, 32, Engine::Graphics::g_PixelFormatBGR565);
    CMemoryFile stream;
    EXPECT_FALSE(SaveDDS(packed, stream, 0));
    // A default-constructed image is refused as well.
    EXPECT_FALSE(SaveDDS(CImage(), stream, 0));
    EXPECT_EQ(stream.GetSize(), 0);
}
