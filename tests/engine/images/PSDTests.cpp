/*
 * Tests the PSD loader by building small PSD byte streams in memory, changing one header field or
 * section at a time, and checking what LoadBytes decodes. CPSDFile holds each field with defaults
 * for a 2 x 1 uncompressed 8-bit RGB picture, and Build lays them out in file order. DecodePixels
 * expects a successful load, while Fails expects a refusal that leaves the image empty even though
 * it started as a 2 x 2 pattern. The cases cover RGB, grey, CMYK, indexed colour, PackBits, header
 * checks, truncated and oversized files, and files written by ImageMagick's convert tool.
 */
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

using namespace CBitmapIO;
using namespace Tests;

namespace
{
// A PSD file put together section by section; samples are given channel after channel.
struct CPSDFile
{
    uint16_t version = 1;
    uint16_t channels = 3;
    uint32_t width = 2;
    uint32_t height = 1;
    uint16_t depth = 8;
    uint16_t mode = 3;
    Bytes modeData;
    Bytes resources = {'8', 'B', 'I', 'M', 0, 0};
    Bytes layers = {0, 0, 0, 0};
    uint16_t compression = 0;
    // Samples go channel after channel, each channel covering every row: for 2 x 1 RGB the order
    // is R0 R1 G0 G1 B0 B1.
    Bytes data;

    // Big-endian, high byte first: 0x1234 becomes 0x12, 0x34; bits above 16 are dropped, which
    // Put32 relies on when it passes v whole.
    static void Put16(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)}); }
    static void Put32(Bytes& b, uint32_t v)
    {
        Put16(b, v >> 16);
        Put16(b, v);
    }

    // The fixed header is 26 bytes: signature, version, six zero bytes, channels, height before
    // width, depth and mode. Three sections follow, each behind a 32-bit length.
    Bytes Build() const
    {
        Bytes b = {'8', 'B', 'P', 'S'};
        Put16(b, version);
        b.insert(b.end(), 6, 0);
        Put16(b, channels);
        Put32(b, height);
        Put32(b, width);
        Put16(b, depth);
        Put16(b, mode);
        for (const Bytes* section : {&modeData, &resources, &layers})
        {
            Put32(b, uint32_t(section->size()));
            b.insert(b.end(), section->begin(), section->end());
        }
        Put16(b, compression);
        // Every row-length entry holds the same value, so the PackBits expectations below hold
        // only if the decoder reads the packed stream straight through rather than by these
        // lengths.
        if (compression != 0)
            for (uint32_t i = 0; i < uint32_t(channels) * height; ++i)
                Put16(b, 0x1234); // row lengths, not used
        b.insert(b.end(), data.begin(), data.end());
        return b;
    }
};

// A failed load is reported to gtest, but the pixels of whatever the image holds are still
// returned.
std::vector<uint32_t> DecodePixels(const Bytes& file)
{
    CImage image;
    EXPECT_TRUE(LoadBytes(file, image));
    return Pixels(image);
}

bool Fails(const Bytes& file)
{
    // Starting from a filled 2 x 2 picture shows whether a refused load really clears the pixels
    // and size.
    CImage image = MakePattern(2, 2);
    const bool loaded = LoadBytes(file, image);
    return !loaded && image.m_pPixels == nullptr && image.m_nWidth == 0 && image.m_nHeight == 0;
}
} // namespace

TEST(PSD, RGBWithAndWithoutAlpha)
{
    CPSDFile psd;
    psd.data = {10, 20, /* green */ 30, 40, /* blue */ 50, 60};
    EXPECT_EQ(DecodePixels(psd.Build()), (std::vector<uint32_t>{RGBA(10, 30, 50), RGBA(20, 40, 60)}));
    psd.channels = 4;
    // The fourth channel is alpha: 0 for the first pixel, 128 for the second.
    psd.data.insert(psd.data.end(), {0, 128});
    EXPECT_EQ(DecodePixels(psd.Build()), (std::vector<uint32_t>{RGBA(10, 30, 50, 0), RGBA(20, 40, 60, 128)}));
    // Further channels are read and dropped.
    psd.channels = 6;
    psd.data.insert(psd.data.end(), {1, 2, 3, 4});
    EXPECT_EQ(DecodePixels(psd.Build()), (std::vector<uint32_t>{RGBA(10, 30, 50, 0), RGBA(20, 40, 60, 128)}));
    psd.channels = 2;
    // The data still holds ten bytes, so the refusal comes from two channels being too few for
    // RGB.
    EXPECT_TRUE(Fails(psd.Build()));
}

TEST(PSD, GreyUsesTheFirstChannelAndTheHighByte)
{
    CPSDFile psd;
    psd.mode = 1;
    psd.channels = 1;
    psd.data = {7, 200};
    EXPECT_EQ(DecodePixels(psd.Build()), (std::vector<uint32_t>{RGBA(7, 7, 7), RGBA(200, 200, 200)}));
    // Two channels of 8 bits: the second is ignored.
    psd.channels = 2;
    psd.data = {7, 200, 0, 0};
    EXPECT_EQ(DecodePixels(psd.Build()), (std::vector<uint32_t>{RGBA(7, 7, 7), RGBA(200, 200, 200)}));
    // Two channels of 16 bits are refused; one channel of 16 bits keeps the high byte.
    psd.depth = 16;
    // Big-endian samples 0x1234 and 0xABCD; the trailing zeros are the second channel.
    psd.data = {0x12, 0x34, 0xAB, 0xCD, 0, 0, 0, 0};
    EXPECT_TRUE(Fails(psd.Build()));
    psd.channels = 1;
    psd.data = {0x12, 0x34, 0xAB, 0xCD};
    EXPECT_EQ(DecodePixels(psd.Build()), (std::vector<uint32_t>{RGBA(0x12, 0x12, 0x12), RGBA(0xAB, 0xAB, 0xAB)}));
}

TEST(PSD, CMYKMultipliesTheInvertedInksByBlack)
{
    CPSDFile psd;
    psd.mode = 4;
    psd.channels = 4;
    // Inks are stored inverted and each is multiplied by black, then shifted down by 8: C = 255
    // and K = 255 give 255 * 255 >> 8 = 254, and Y = 128 gives 127.
    psd.data = {255, 100, /* magenta */ 0, 50, /* yellow */ 128, 200, /* black */ 255, 255};
    EXPECT_EQ(DecodePixels(psd.Build()),
              (std::vector<uint32_t>{RGBA(254, 0, 127), RGBA(100 * 255 >> 8, 50 * 255 >> 8, 200 * 255 >> 8)}));
    // With full inks, K = 128 gives 255 * 128 >> 8 = 127, and K = 0 gives black.
    psd.data = {255, 255, 255, 255, 255, 255, /* black */ 128, 0};
    EXPECT_EQ(DecodePixels(psd.Build()), (std::vector<uint32_t>{RGBA(127, 127, 127), RGBA(0, 0, 0)}));
    // A fifth channel is alpha.
    psd.channels = 5;
    psd.data.insert(psd.data.end(), {33, 44});
    EXPECT_EQ(DecodePixels(psd.Build()), (std::vector<uint32_t>{RGBA(127, 127, 127, 33), RGBA(0, 0, 0, 44)}));
    // Without a black channel there is nothing to compute the colour from.
    psd.channels = 3;
    psd.data = {1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(Fails(psd.Build()));
}

TEST(PSD, IndexedSamplesLookUpThePaletteWithinItsLength)
{
    CPSDFile psd;
    psd.mode = 2;
    psd.channels = 1;
    psd.width = 4;
    // Two colours: red bytes, then green bytes, then blue bytes.
    psd.modeData = {200, 10, /* green */ 100, 20, /* blue */ 50, 30};
    psd.data = {1, 0, 2, 255};
    EXPECT_EQ(DecodePixels(psd.Build()),
              (std::vector<uint32_t>{RGBA(10, 20, 30), RGBA(200, 100, 50), RGBA(0, 0, 0), RGBA(0, 0, 0)}));
    // 16-bit samples are whole indices.
    psd.depth = 16;
    // Big-endian indices 1, 256, 0 and 2; 256 and 2 are past the palette.
    psd.data = {0, 1, 1, 0, 0, 0, 0, 2};
    EXPECT_EQ(DecodePixels(psd.Build()),
              (std::vector<uint32_t>{RGBA(10, 20, 30), RGBA(0, 0, 0), RGBA(200, 100, 50), RGBA(0, 0, 0)}));
    psd.depth = 8;
    // Seven bytes of mode data no longer split into thirds, so the file is refused.
    psd.modeData.push_back(0);
    EXPECT_TRUE(Fails(psd.Build()));
}

TEST(PSD, PackBitsRunsAndLiteralsFlowAcrossRowsAndChannels)
{
    CPSDFile psd;
    psd.width = 3;
    psd.height = 2;
    psd.compression = 1;
    // 18 samples: a run of 8 x 9, a literal 1 2 3, a run of 7 x 4; 0x80 stands for nothing.
    psd.data = {0xF9, 9, 0x80, 0x02, 1, 2, 3, 0x80, 0x80, 0xFA, 4};
    const std::vector<uint32_t> expected = {RGBA(9, 9, 4), RGBA(9, 9, 4), RGBA(9, 1, 4),
                                            RGBA(9, 2, 4), RGBA(9, 3, 4), RGBA(9, 4, 4)};
    EXPECT_EQ(DecodePixels(psd.Build()), expected);

    // Runs count bytes: with 16 bits per channel a sample is two bytes of the stream.
    psd.mode = 1;
    psd.channels = 1;
    psd.depth = 16;
    psd.height = 1;
    // 0xFB gives six bytes of 0xAB, three samples of 0xABAB. The literal after 0x80 is one byte
    // more than needed and goes unused.
    psd.data = {0xFB, 0xAB, 0x80, 0x00, 0x12};
    EXPECT_EQ(DecodePixels(psd.Build()), (std::vector<uint32_t>{RGBA(0xAB, 0xAB, 0xAB), RGBA(0xAB, 0xAB, 0xAB),
                                                                RGBA(0xAB, 0xAB, 0xAB)}));
    psd.width = 2;
    // The bytes 11 22 22 22 33 pair up as 0x1122 and 0x2233, whose high bytes are shown.
    psd.data = {0x00, 0x11, 0xFE, 0x22, 0x00, 0x33};
    EXPECT_EQ(DecodePixels(psd.Build()), (std::vector<uint32_t>{RGBA(0x11, 0x11, 0x11), RGBA(0x22, 0x22, 0x22)}));
}

TEST(PSD, HeaderChecksLeaveTheRecordUntouched)
{
    struct Case
    {
        const char* name;
        void (*change)(CPSDFile&);
    };
    // Each change must be refused before the image is touched; the test compares only the pixel
    // pointer, not the pixel values.
    const Case cases[] = {
        {"version 2", [](CPSDFile& p) { p.version = 2; }},
        {"no channels", [](CPSDFile& p) { p.channels = 0; }},
        {"25 channels", [](CPSDFile& p) { p.channels = 25; }},
        {"zero width", [](CPSDFile& p) { p.width = 0; }},
        {"zero height", [](CPSDFile& p) { p.height = 0; }},
        {"4 bits per channel", [](CPSDFile& p) { p.depth = 4; }},
    };
    for (const Case& c : cases)
    {
        CPSDFile psd;
        psd.data = {1, 2, 3, 4, 5, 6};
        c.change(psd);
        CImage image = MakePattern(2, 2);
        const uint8_t* before = image.m_pPixels;
        EXPECT_FALSE(LoadBytes(psd.Build(), image)) << c.name;
        EXPECT_EQ(image.m_pPixels, before) << c.name;
    }
    // Accepted by the header, refused when read: the record ends empty.
    CPSDFile oneBit;
    // A depth of 1 and mode 9 pass the header checks but fail when decoded, so the image ends
    // cleared.
    oneBit.depth = 1;
    oneBit.data = {1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(Fails(oneBit.Build()));
    CPSDFile lab;
    lab.mode = 9;
    lab.data = {1, 2, 3, 4, 5, 6};
    EXPECT_TRUE(Fails(lab.Build()));
}

TEST(PSD, TruncatedAndOversizedFilesFail)
{
    CPSDFile raw;
    raw.channels = 4;
    raw.width = 3;
    raw.height = 2;
    // Four channels of 3 x 2 need 24 samples.
    for (int i = 0; i < 24; ++i)
        raw.data.push_back(uint8_t(i * 9));
    CPSDFile packed = raw;
    packed.compression = 1;
    // A run of 8, three literals and 0xF3 (a run of 14) cover the 24 samples needed.
    packed.data = {0xF9, 9, 0x02, 1, 2, 3, 0xF3, 4};
    CPSDFile indexed;
    indexed.mode = 2;
    indexed.channels = 1;
    // One palette colour, and both pixels use index 0.
    indexed.modeData = {1, 2, 3};
    indexed.data = {0, 0};
    for (const CPSDFile& psd : {raw, packed, indexed})
    {
        const Bytes file = psd.Build();
        // The whole file must decode first, or the truncation checks below would prove nothing.
        ASSERT_FALSE(DecodePixels(file).empty());
        for (size_t length = 0; length < file.size(); ++length)
        {
            CImage image;
            EXPECT_FALSE(LoadBytes(Bytes(file.begin(), file.begin() + long(length)), image)) << length;
            EXPECT_EQ(image.m_pPixels, nullptr);
        }
    }
    // A huge picture described in a few bytes.
    for (auto size : {std::pair{0xFFFFFFFFu, 0xFFFFFFFFu}, std::pair{16384u, 16384u}, std::pair{0x80000000u, 1u}})
    {
        // Only 24 bytes of samples remain, far fewer than any of these sizes asks for.
        CPSDFile huge = raw;
        huge.width = size.first;
        huge.height = size.second;
        huge.compression = 0;
        EXPECT_TRUE(Fails(huge.Build()));
        huge.compression = 1;
        // The compressed variant caps the height so the row table of channels * height entries
        // stays small.
        huge.height = std::min(size.second, 4096u);
        EXPECT_TRUE(Fails(huge.Build()));
    }
    // A section longer than the file.
    CPSDFile longSection = raw;
    longSection.layers = {0xFF, 0xFF};
    Bytes file = longSection.Build();
    // The 26-byte header, the empty mode-data length (4), the resources length and bytes (4 + 6)
    // lead to the layer length at 40; +3 is its lowest byte, which turns 2 into 255.
    file[26 + 4 + 4 + 6 + 3] = 0xFF; // the layer section's length, now 0x000000FF... beyond the end
    EXPECT_TRUE(Fails(file));
}

TEST(PSD, ImageMagickFilesDecodeToTheSamePixels)
{
    CTestFolder folder;
    const CImage source = MakePattern(19, 13, 4);
    const std::string png = folder.File("source.png");
    void* block = nullptr;
    int size = 0;
    ASSERT_TRUE(SavePNG(source, block, size, true, CHANNEL_COLOUR));
    WriteFileBytes(png, MemoryBlock(block, size));

    for (const char* compression : {"RLE", "None"})
    {
        const std::string psd = folder.File(std::string("rgba_") + compression + ".psd");
        // Both RLE and uncompressed output must match the source pixels exactly.
        ASSERT_EQ(RunTool({ConvertTool(), png, "-compress", compression, psd}), 0);
        EXPECT_EQ(DecodePixels(ReadFileBytes(psd)), Pixels(source)) << compression;
    }

    // Grey and CMYK: compared with ImageMagick's own reading of the same file.
    struct Case
    {
        const char* name;
        std::vector<std::string> options;
        int tolerance;
    };
    // Grey must match ImageMagick's own reading exactly; CMYK may differ by 1 in any channel.
    const Case cases[] = {
        {"grey", {"-alpha", "off", "-colorspace", "Gray"}, 0},
        {"cmyk", {"-alpha", "off", "-colorspace", "CMYK"}, 1},
    };
    for (const Case& c : cases)
    {
        const std::string psd = folder.File(std::string(c.name) + ".psd");
        std::vector<std::string> make = {ConvertTool(), png};
        make.insert(make.end(), c.options.begin(), c.options.end());
        make.push_back(psd);
        ASSERT_EQ(RunTool(make), 0) << c.name;
        const std::string raw = folder.File(std::string(c.name) + ".rgb");
        // The file's first image is the composite; a layer follows it.
        ASSERT_EQ(RunTool({ConvertTool(), psd + "[0]", "-colorspace", "sRGB", "-depth", "8", "rgb:" + raw}), 0) << c.name;
        const Bytes rgb = ReadFileBytes(raw);
        std::vector<uint32_t> expected;
        // Bytes are taken three at a time as RGB, and a trailing partial group is ignored.
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            expected.push_back(RGBA(rgb[i], rgb[i + 1], rgb[i + 2]));
        EXPECT_LE(MaxChannelDifference(DecodePixels(ReadFileBytes(psd)), expected), c.tolerance) << c.name;
    }
}
