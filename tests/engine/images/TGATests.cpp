#include "ImageTestSupport.h"

#include "tests/support/LargestAllocation.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace CBitmapIO;
using namespace Tests;

namespace
{
// A TGA file put together field by field.
struct CTGAFile
{
    uint8_t idLength = 0;
    uint8_t mapType = 0;
    uint8_t imageType = 2;
    uint16_t mapLength = 0;
    uint8_t mapEntryBits = 0;
    int width = 1;
    int height = 1;
    uint8_t bits = 24;
    uint8_t descriptor = 0;
    Bytes id;
    Bytes map;
    Bytes data;

    Bytes Build() const
    {
        Bytes b = {idLength, mapType, imageType, 0, 0, uint8_t(mapLength), uint8_t(mapLength >> 8), mapEntryBits,
                   0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8), bits, descriptor};
        b.insert(b.end(), id.begin(), id.end());
        b.insert(b.end(), map.begin(), map.end());
        b.insert(b.end(), data.begin(), data.end());
        return b;
    }
};

bool Decode(const Bytes& file, CImage& image)
{
    return LoadBytes(file, image);
}

std::vector<uint32_t> DecodePixels(const Bytes& file)
{
    CImage image;
    EXPECT_TRUE(Decode(file, image));
    return Pixels(image);
}

Bytes SaveToBytes(const CImage& image)
{
    void* block = nullptr;
    int size = 0;
    EXPECT_TRUE(SaveTGA(image, block, size));
    return MemoryBlock(block, size);
}

const uint32_t A = RGBA(10, 20, 30), B = RGBA(40, 50, 60), C = RGBA(70, 80, 90), D = RGBA(100, 110, 120);
// Blue, green, red as a 24-bit TGA stores them.
Bytes BGR(uint32_t p)
{
    return {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
}
Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
// An 8-bit colour-mapped file whose map holds `colours` as 24-bit entries.
CTGAFile ColourMapped(int width, int height, std::initializer_list<uint32_t> colours, const Bytes& indices)
{
    CTGAFile mapped;
    mapped.imageType = 1;
    mapped.mapType = 1;
    mapped.mapLength = uint16_t(colours.size());
    mapped.mapEntryBits = 24;
    mapped.bits = 8;
    mapped.width = width;
    mapped.height = height;
    for (uint32_t colour : colours)
        mapped.map = Join({mapped.map, BGR(colour)});
    mapped.data = indices;
    return mapped;
}
} // namespace

TEST(TGA, SaveThenLoadGivesTheSameImage)
{
    for (auto size : {std::pair{1, 1}, std::pair{7, 3}, std::pair{64, 33}})
    {
        const CImage source = MakePattern(size.first, size.second, 5);
        const Bytes file = SaveToBytes(source);
        ASSERT_EQ(file.size(), 18u + size_t(size.first * size.second) * 4u);
        // True colour, 32 bits, bottom-up; the colour-map length holds 0x0400 without a colour map.
        const Bytes header = {0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, uint8_t(size.first), 0, uint8_t(size.second), 0, 0x20, 0};
        EXPECT_EQ(Bytes(file.begin(), file.begin() + 18), header);
        EXPECT_EQ(DecodePixels(file), Pixels(source)) << size.first << " x " << size.second;
    }
}

TEST(TGA, RowOrderAndDirectionFollowTheDescriptor)
{
    // The file holds A B C D; where they land depends on bits 0x20 and 0x10.
    struct Case
    {
        uint8_t descriptor;
        std::vector<uint32_t> expected; // top-left, top-right, bottom-left, bottom-right
    };
    const Case cases[] = {
        {0x00, {C, D, A, B}},
        {0x10, {D, C, B, A}}, // bottom-up, right to left: the first pixel in the bottom-right corner
        {0x20, {A, B, C, D}},
        {0x30, {B, A, D, C}},
    };
    for (const Case& c : cases)
    {
        CTGAFile tga;
        tga.width = 2;
        tga.height = 2;
        tga.descriptor = c.descriptor;
        tga.data = Join({BGR(A), BGR(B), BGR(C), BGR(D)});
        EXPECT_EQ(DecodePixels(tga.Build()), c.expected) << int(c.descriptor);
    }
}

TEST(TGA, RunLengthPacketsContinueAcrossRows)
{
    CTGAFile tga;
    tga.imageType = 10;
    tga.width = 3;
    tga.height = 2;
    tga.descriptor = 0x20;
    // A run of four A (row 0 and the start of row 1), then a raw packet of B and C.
    tga.data = Join({{0x83}, BGR(A), {0x01}, BGR(B), BGR(C)});
    EXPECT_EQ(DecodePixels(tga.Build()), (std::vector<uint32_t>{A, A, A, A, B, C}));
    // A raw packet may span rows as well.
    tga.data = Join({{0x03}, BGR(D), BGR(C), BGR(B), BGR(A), {0x81}, BGR(D)});
    EXPECT_EQ(DecodePixels(tga.Build()), (std::vector<uint32_t>{D, C, B, A, D, D}));
}

TEST(TGA, ColourMappedImagesMatchTheirTrueColourTwin)
{
    CTGAFile trueColour;
    trueColour.width = 4;
    trueColour.height = 1;
    trueColour.data = Join({BGR(B), BGR(A), BGR(D), BGR(B)});
    const std::vector<uint32_t> expected = DecodePixels(trueColour.Build());
    ASSERT_EQ(expected, (std::vector<uint32_t>{B, A, D, B}));

    CTGAFile mapped = ColourMapped(4, 1, {A, B, C, D}, {1, 0, 3, 1});
    mapped.idLength = 3;
    mapped.id = {'i', 'd', '!'};
    EXPECT_EQ(DecodePixels(mapped.Build()), expected);

    // 32-bit entries carry alpha; run-length encoded indices work the same.
    mapped.mapEntryBits = 32;
    mapped.map = Join({BGR(A), {9}, BGR(B), {99}, BGR(C), {0}, BGR(D), {255}});
    mapped.imageType = 9;
    mapped.data = {0x01, 1, 0, 0x81, 3};
    EXPECT_EQ(DecodePixels(mapped.Build()),
              (std::vector<uint32_t>{(B & 0xFFFFFF) | 99u << 24, (A & 0xFFFFFF) | 9u << 24, D, D}));

    // More than 256 entries: the first 256 are used, the rest skipped.
    mapped.imageType = 1;
    mapped.mapEntryBits = 24;
    mapped.mapLength = 300;
    mapped.map.clear();
    for (int i = 0; i < 300; ++i)
        mapped.map.insert(mapped.map.end(), {uint8_t(i), uint8_t(i / 2), uint8_t(255 - i)});
    mapped.data = {0, 255, 7, 128};
    EXPECT_EQ(DecodePixels(mapped.Build()),
              (std::vector<uint32_t>{RGBA(255, 0, 0), RGBA(0, 127, 255), RGBA(248, 3, 7), RGBA(127, 64, 128)}));

    // An entry size of no known colour layout fails.
    mapped.mapLength = 2;
    mapped.mapEntryBits = 8;
    mapped.map = {1, 2};
    mapped.data = {0, 1, 0, 1};
    CImage image;
    EXPECT_FALSE(Decode(mapped.Build(), image));
}

TEST(TGA, AColourMapIsSkippedOnlyWhenItsTypeSaysThereIsOne)
{
    // A true-colour file with a colour map of two 15-bit entries (2 bytes each) before its pixels.
    CTGAFile tga;
    tga.width = 2;
    tga.height = 1;
    tga.mapType = 1;
    tga.mapLength = 2;
    tga.mapEntryBits = 15;
    tga.map = {0xEE, 0xEE, 0xEE, 0xEE};
    tga.data = Join({BGR(A), BGR(C)});
    EXPECT_EQ(DecodePixels(tga.Build()), (std::vector<uint32_t>{A, C}));

    // Type 0 with a length: nothing to skip (our own writer leaves 0x0400 there).
    tga.mapType = 0;
    tga.mapLength = 0x0400;
    tga.mapEntryBits = 0;
    tga.map.clear();
    EXPECT_EQ(DecodePixels(tga.Build()), (std::vector<uint32_t>{A, C}));
}

TEST(TGA, SixteenBitGreyAndThirtyTwoBitPixels)
{
    CTGAFile tga;
    tga.width = 3;
    tga.height = 1;
    tga.bits = 16;
    tga.data = {0xFF, 0x7F, 0x00, 0x7C, 0x1F, 0x80};
    EXPECT_EQ(DecodePixels(tga.Build()),
              (std::vector<uint32_t>{RGBA(248, 248, 248), RGBA(248, 0, 0), RGBA(0, 0, 248)}));

    tga.imageType = 3;
    tga.bits = 8;
    tga.data = {0, 77, 255};
    EXPECT_EQ(DecodePixels(tga.Build()), (std::vector<uint32_t>{RGBA(0, 0, 0), RGBA(77, 77, 77), RGBA(255, 255, 255)}));
    tga.imageType = 11;
    tga.data = {0x82, 5};
    EXPECT_EQ(DecodePixels(tga.Build()), (std::vector<uint32_t>{RGBA(5, 5, 5), RGBA(5, 5, 5), RGBA(5, 5, 5)}));

    tga.imageType = 2;
    tga.bits = 32;
    tga.data = {3, 2, 1, 0, 6, 5, 4, 128, 9, 8, 7, 255};
    EXPECT_EQ(DecodePixels(tga.Build()), (std::vector<uint32_t>{RGBA(1, 2, 3, 0), RGBA(4, 5, 6, 128), RGBA(7, 8, 9, 255)}));
}

TEST(TGA, TruncatedAndOversizedFilesFailWithAnEmptyRecord)
{
    CTGAFile raw;
    raw.width = 3;
    raw.height = 2;
    raw.data = Join({BGR(A), BGR(B), BGR(C), BGR(D), BGR(A), BGR(B)});
    CTGAFile rle = raw;
    rle.imageType = 10;
    rle.data = Join({{0x83}, BGR(A), {0x01}, BGR(B), BGR(C)});
    const CTGAFile mapped = ColourMapped(2, 1, {A, B}, {1, 0});
    for (const Bytes& file : {raw.Build(), rle.Build(), mapped.Build()})
    {
        for (size_t length = 18; length < file.size(); ++length)
        {
            CImage image = MakePattern(2, 2);
            EXPECT_FALSE(Decode(Bytes(file.begin(), file.begin() + long(length)), image)) << length;
            EXPECT_EQ(image.m_pPixels, nullptr) << length;
            EXPECT_EQ(image.m_nWidth, 0);
            EXPECT_EQ(image.m_nHeight, 0);
        }
    }
    // The largest size the header allows, with six bytes of pixels.
    raw.width = raw.height = 32767;
    CImage image;
    EXPECT_FALSE(Decode(raw.Build(), image));
    rle.width = rle.height = 32767;
    EXPECT_FALSE(Decode(rle.Build(), image));
}

TEST(TGA, AHeaderIsHeldAgainstTheBytesLeftBeforeThePixelsAreReserved)
{
    if (!Tests::CLargestAllocation::IsAvailable())
        GTEST_SKIP() << "allocations can be watched only under the sanitizers";
    // 30-byte files announcing 13000 x 13000 pixels (about 645 MiB of 32-bit pixels, below the
    // pixel cap): raw, run-length encoded and colour-mapped.
    CTGAFile raw;
    raw.width = raw.height = 13000;
    raw.data = Bytes(12, 0x55);
    CTGAFile rle = raw;
    rle.imageType = 10;
    const CTGAFile mapped = ColourMapped(13000, 13000, {A, B}, Bytes(6, 1));
    for (const Bytes& file : {raw.Build(), rle.Build(), mapped.Build()})
    {
        Tests::CLargestAllocation watch;
        CImage image;
        EXPECT_FALSE(Decode(file, image));
        EXPECT_EQ(image.m_pPixels, nullptr);
        EXPECT_LT(watch.Get(), size_t(1) << 20) << file.size() << "-byte file";
    }
}

TEST(TGA, LoadContinuesOnlyFromACheckedHeader)
{
    CTGAFile tga;
    tga.data = BGR(A);
    const Bytes file = tga.Build();
    CMemoryFile stream(file.data(), int(file.size()));
    CImage image;
    EXPECT_FALSE(LoadTGA(image, stream)); // at the start, no header has been read
    ASSERT_TRUE(CheckTGA(stream));
    EXPECT_EQ(stream.Tell(), 18);
    ASSERT_TRUE(LoadTGA(image, stream));
    EXPECT_EQ(Pixels(image), std::vector<uint32_t>{A});
}

TEST(TGA, WriterRefusesWhatTheReaderCannotReadBack)
{
    void* block = nullptr;
    int size = 0;
    EXPECT_FALSE(SaveTGA(CImage(), block, size));
    EXPECT_FALSE(SaveTGA(MakePattern(32768, 1), block, size));
    CImage packed = MakePattern(2, 2);
    packed.m_PixelFormat.FromFormatCode(4);
    EXPECT_FALSE(SaveTGA(packed, block, size));
    EXPECT_EQ(block, nullptr);
}

TEST(TGA, ImageMagickReadsOurFilesAndWeReadItsFiles)
{
    CTestFolder folder;
    const CImage source = MakePattern(23, 11, 2);
    const std::string ours = folder.File("ours.tga");
    WriteFileBytes(ours, SaveToBytes(source));
    const std::string raw = folder.File("ours.rgba");
    // ImageMagick keeps a TGA's rows in file order and records the orientation; -auto-orient applies it.
    ASSERT_EQ(RunTool({ConvertTool(), ours, "-auto-orient", "-depth", "8", "rgba:" + raw}), 0);
    const Bytes back = ReadFileBytes(raw);
    EXPECT_EQ(back, Bytes(source.m_pPixels, source.m_pPixels + source.m_nPixelBytes));

    // ImageMagick's own files: uncompressed and run-length, true colour with alpha, and a palette image.
    const std::string png = folder.File("source.png");
    void* block = nullptr;
    int size = 0;
    ASSERT_TRUE(SavePNG(source, block, size, true, CHANNEL_COLOUR));
    WriteFileBytes(png, MemoryBlock(block, size));
    // ImageMagick writes the rows as it holds them and the orientation it was told: top-down files
    // as they are, bottom-up files from the flipped picture.
    for (const char* compression : {"None", "RLE"})
    {
        const std::string topDown = folder.File(std::string("top_") + compression + ".tga");
        ASSERT_EQ(RunTool({ConvertTool(), png, "-orient", "TopLeft", "-compress", compression, topDown}), 0);
        EXPECT_EQ(DecodePixels(ReadFileBytes(topDown)), Pixels(source)) << compression;
        const std::string bottomUp = folder.File(std::string("bottom_") + compression + ".tga");
        ASSERT_EQ(RunTool({ConvertTool(), png, "-flip", "-orient", "BottomLeft", "-compress", compression, bottomUp}), 0);
        EXPECT_EQ(ReadFileBytes(bottomUp)[17] & 0x20, 0);
        EXPECT_EQ(DecodePixels(ReadFileBytes(bottomUp)), Pixels(source)) << compression;
    }
    // Four colours, opaque: ImageMagick writes a colour-mapped file.
    std::vector<uint32_t> few;
    for (int i = 0; i < 40; ++i)
        few.push_back(std::vector<uint32_t>{A, B, C, D}[size_t(i * 7 % 4)]);
    ASSERT_TRUE(SavePNG(MakeImage(8, 5, few), block, size, false, CHANNEL_COLOUR));
    WriteFileBytes(png, MemoryBlock(block, size));
    const std::string palette = folder.File("palette.tga");
    ASSERT_EQ(RunTool({ConvertTool(), png, "-type", "Palette", "-orient", "TopLeft", palette}), 0);
    const Bytes paletteFile = ReadFileBytes(palette);
    ASSERT_GT(paletteFile.size(), 18u);
    EXPECT_EQ(paletteFile[1], 1) << "expected a colour map";
    EXPECT_EQ(DecodePixels(paletteFile), few);
}
