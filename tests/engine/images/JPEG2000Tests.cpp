/*
 * Tests the JPEG 2000 reader and writer against the OpenJPEG command-line tools. Files made by
 * opj_compress must decode to the same pixels opj_decompress gives, and files from SaveJPEG2000
 * must read back in opj_decompress. More cases cover bit depth, sign, subsampling, other component
 * counts and alpha-only loading. A hand-built file checks the size cap, and cut or noisy input
 * must fail and leave the record as it was. Every run of a tool goes through files in a
 * CTestFolder, and PNM is how the two sides are compared.
 */
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

using namespace CBitmapIO;
using namespace Tests;

namespace
{
// opj_compress on an input file we wrote; the .jp2's bytes. Four resolution levels unless the
// options say otherwise: the default six need sides of 32 pixels.
Bytes OpjCompress(const CTestFolder& folder, const std::string& input, const std::vector<std::string>& options)
{
    // Every call writes to the same out.jp2, so each result has to be read before the next
    // compress.
    const std::string out = folder.File("out.jp2");
    std::vector<std::string> arguments = {"opj_compress", "-i", input, "-o", out};
    arguments.insert(arguments.end(), options.begin(), options.end());
    // A caller's own -n wins; the tiles case asks for 3 levels.
    if (std::find(options.begin(), options.end(), "-n") == options.end())
        arguments.insert(arguments.end(), {"-n", "4"});
    // A failing tool fails the test, but the bytes are still read, so the caller's empty check
    // catches a missing file.
    EXPECT_EQ(RunTool(arguments), 0);
    return ReadFileBytes(out);
}

// opj_decompress into a PNM; the picture.
CPNM OpjDecompress(const CTestFolder& folder, const Bytes& jp2, const std::string& extension,
                   const std::vector<std::string>& options = {})
{
    const std::string in = folder.File("ref.jp2");
    // The extension picks the output: PGM for grey, PPM for colour.
    const std::string out = folder.File("ref." + extension);
    WriteFileBytes(in, jp2);
    std::vector<std::string> arguments = {"opj_decompress", "-i", in, "-o", out};
    arguments.insert(arguments.end(), options.begin(), options.end());
    EXPECT_EQ(RunTool(arguments), 0);
    CPNM picture;
    EXPECT_TRUE(ReadPNM(out, picture));
    return picture;
}

Bytes Save(int channel, const CImage& image, float rate)
{
    void* block = nullptr;
    int size = 0;
    // MemoryBlock frees the writer's block once it has copied the bytes.
    EXPECT_TRUE(SaveJPEG2000(channel, image, block, size, rate));
    return MemoryBlock(block, size);
}

// Raw samples, big-endian when wider than 8 bits, component after component.
Bytes RawSamples(const std::vector<std::vector<uint32_t>>& components, int bits)
{
    // Components are written one after another, not interleaved; a 12-bit 0xABC becomes 0x0A,
    // 0xBC.
    Bytes raw;
    for (const auto& component : components)
        for (uint32_t v : component)
        {
            if (bits > 8)
                raw.push_back(uint8_t(v >> 8));
            raw.push_back(uint8_t(v));
        }
    return raw;
}

std::vector<uint32_t> Decode(const Bytes& jp2)
{
    CImage image;
    EXPECT_TRUE(LoadBytes(jp2, image));
    return Pixels(image);
}
} // namespace

TEST(JPEG2000, DecodesOpjCompressFilesAsOpjDecompressDoes)
{
    CTestFolder folder;
    // 45 by 30 is not a multiple of the 16-pixel tiles, so edge tiles are partial.
    const CImage pattern = MakePattern(45, 30, 3);
    const std::string ppm = folder.File("in.ppm");
    const std::string pgm = folder.File("in.pgm");
    WritePNM(ppm, PNMFromImage(pattern));
    // The grey input is the pattern's blue byte, so its values differ from the colour case.
    WritePNM(pgm, PNMFromImage(pattern, CHANNEL_BLUE));
    struct Case
    {
        const char* name;
        std::string input;
        std::vector<std::string> options;
        const char* output;
    };
    const Case cases[] = {
        {"lossless colour", ppm, {}, "ppm"},
        {"lossy colour, 9/7 wavelet", ppm, {"-r", "20", "-I"}, "ppm"},
        {"tiles and precincts", ppm, {"-t", "16,16", "-c", "[64,64]", "-n", "3"}, "ppm"},
        {"grey", pgm, {}, "pgm"},
        {"grey at an offset origin", pgm, {"-d", "5,3"}, "pgm"},
    };
    for (const Case& c : cases)
    {
        const Bytes jp2 = OpjCompress(folder, c.input, c.options);
        ASSERT_FALSE(jp2.empty()) << c.name;
        CImage image;
        ASSERT_TRUE(LoadBytes(jp2, image)) << c.name;
        EXPECT_EQ(image.m_nWidth, 45) << c.name;
        EXPECT_EQ(image.m_nHeight, 30) << c.name;
        // PixelsFromPNM gives alpha 255, so decoded files must come out opaque.
        EXPECT_EQ(Pixels(image), PixelsFromPNM(OpjDecompress(folder, jp2, c.output))) << c.name;
    }
}

TEST(JPEG2000, HonoursPrecisionSignAndSubsampling)
{
    CTestFolder folder;
    const int width = 23, height = 14;
    // Each sample is (x*37 + y*101) * scale + offset kept to 16 bits, so every pixel has a known
    // value.
    auto samples = [&](uint32_t scale, uint32_t offset) {
        std::vector<uint32_t> v;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                v.push_back((uint32_t(x * 37 + y * 101) * scale + offset) & 0xFFFF);
        return v;
    };

    // 16 bits: the high byte, as opj_decompress's 16-bit PGM shows.
    CPNM deep;
    deep.m_nWidth = width;
    deep.m_nHeight = height;
    deep.m_nChannels = 1;
    // A maximum value of 65535 makes WritePNM store two bytes per sample, so the file is 16-bit.
    deep.m_nMaxValue = 65535;
    for (uint32_t v : samples(97, 5))
        deep.m_Samples.push_back(uint16_t(v));
    WritePNM(folder.File("deep.pgm"), deep);
    Bytes jp2 = OpjCompress(folder, folder.File("deep.pgm"), {});
    CPNM reference = OpjDecompress(folder, jp2, "pgm");
    // The reference must itself be 16-bit, so PixelsFromPNM keeps its high byte just as the
    // decoder should.
    ASSERT_EQ(reference.m_nMaxValue, 65535);
    EXPECT_EQ(Decode(jp2), PixelsFromPNM(reference));

    // 12-bit signed samples: shifted by 2048 to unsigned, then the high eight bits.
    std::vector<uint32_t> signedSamples;
    for (uint32_t v : samples(13, 0))
        signedSamples.push_back((v % 4096) - 2048); // stored as 16-bit two's complement
    WriteFileBytes(folder.File("signed.raw"), RawSamples({signedSamples}, 12));
    // The -F option describes the raw input: width, height, one component, 12 bits, signed.
    jp2 = OpjCompress(folder, folder.File("signed.raw"),
                      {"-F", std::to_string(width) + "," + std::to_string(height) + ",1,12,s"});
    std::vector<uint32_t> expected;
    for (uint32_t v : samples(13, 0))
    {
        // A signed sample plus 2048 gives back v % 4096, and its high eight of twelve bits are >>
        // 4: 100 gives 6.
        const uint32_t high = (v % 4096) >> 4;
        expected.push_back(RGBA(high, high, high));
    }
    EXPECT_EQ(Decode(jp2), expected);
    reference = OpjDecompress(folder, jp2, "pgm");
    // opj_decompress keeps 12 bits, which this check confirms before the scaling below.
    ASSERT_EQ(reference.m_nMaxValue, 4095);
    // Moving 12 bits to the top of 16 makes the high byte equal >> 4: 100 becomes 0x0640, high
    // byte 6.
    for (uint16_t& s : reference.m_Samples)
        s = uint16_t(s << 4); // as a 16-bit picture, for the high byte
    reference.m_nMaxValue = 65535;
    EXPECT_EQ(Decode(jp2), PixelsFromPNM(reference));

    // 4 bits: stretched over 0 to 255.
    std::vector<uint32_t> nibbles;
    expected.clear();
    for (uint32_t v : samples(1, 0))
    {
        nibbles.push_back(v % 16);
        // Four bits stretch by 17: 15 gives 255, 1 gives 17.
        expected.push_back(RGBA((v % 16) * 17, (v % 16) * 17, (v % 16) * 17));
    }
    WriteFileBytes(folder.File("nibbles.raw"), RawSamples({nibbles}, 4));
    jp2 = OpjCompress(folder, folder.File("nibbles.raw"),
                      {"-F", std::to_string(width) + "," + std::to_string(height) + ",1,4,u"});
    EXPECT_EQ(Decode(jp2), expected);

    // Colour with subsampled components and an origin away from 0: each pixel takes the sample
    // that covers it, as opj_decompress -upsample does.
    const std::vector<uint32_t> red = samples(1, 0);
    std::vector<uint32_t> green, blue;
    // Green keeps the even rows only: 7 rows of 23 samples, matching 1x2 in the -F string.
    for (int y = 0; y < height; y += 2)
        for (int x = 0; x < width; ++x)
            green.push_back(uint32_t(x * 11 + y * 5) & 0xFF);
    // Blue keeps every second row and column: 7 rows of (23 + 1) / 2 = 12 samples, matching 2x2.
    for (int y = 0; y < height; y += 2)
        for (int x = 0; x < width; x += 2)
            blue.push_back(uint32_t(255 - x * 9 - y) & 0xFF);
    std::vector<uint32_t> redBytes;
    for (uint32_t v : red)
        redBytes.push_back(v & 0xFF);
    WriteFileBytes(folder.File("sub.raw"), RawSamples({redBytes, green, blue}, 8));
    jp2 = OpjCompress(folder, folder.File("sub.raw"),
                      {"-F", std::to_string(width) + "," + std::to_string(height) + ",3,8,u@1x1:1x2:2x2"});
    reference = OpjDecompress(folder, jp2, "ppm", {"-upsample"});
    CImage image;
    ASSERT_TRUE(LoadBytes(jp2, image));
    EXPECT_EQ(image.m_nWidth, width);
    EXPECT_EQ(image.m_nHeight, height);
    EXPECT_EQ(Pixels(image), PixelsFromPNM(reference));
    // Pixel (5, 3) takes its blue from sample row 3 / 2 = 1 and column 5 / 2 = 2, in rows of 12
    // samples.
    EXPECT_EQ(image.m_pPixels[(size_t(3) * width + 5) * 4 + 2], blue[size_t(1) * ((width + 1) / 2) + 2]);
}

TEST(JPEG2000, OtherComponentCountsGiveGreyFromTheFirst)
{
    CTestFolder folder;
    const int width = 24, height = 16;
    std::vector<std::vector<uint32_t>> components(4);
    for (int i = 0; i < width * height; ++i)
        for (int c = 0; c < 4; ++c)
            components[size_t(c)].push_back(uint32_t(i * (c + 3) * 7) & 0xFF);
    for (int count : {2, 4})
    {
        // Only the first count components go into the raw file; the expected grey always comes
        // from component 0.
        std::vector<std::vector<uint32_t>> used(components.begin(), components.begin() + count);
        WriteFileBytes(folder.File("multi.raw"), RawSamples(used, 8));
        const Bytes jp2 = OpjCompress(folder, folder.File("multi.raw"),
                                      {"-F", std::to_string(width) + "," + std::to_string(height) + "," +
                                                 std::to_string(count) + ",8,u"});
        std::vector<uint32_t> expected;
        for (uint32_t v : components[0])
            expected.push_back(RGBA(v, v, v));
        EXPECT_EQ(Decode(jp2), expected) << count;
    }
}

TEST(JPEG2000, WritesFilesThatOpjDecompressReads)
{
    CTestFolder folder;
    const CImage source = MakePattern(37, 21, 6);
    // The writer keeps no alpha, as the expectations below show, so the source is compared as
    // opaque.
    std::vector<uint32_t> opaque = Pixels(source);
    for (uint32_t& p : opaque)
        p |= 0xFF000000u;

    // Rate 0 is lossless.
    const Bytes lossless = Save(CHANNEL_COLOUR, source, 0.0f);
    // Bytes 4 to 7 are the type of the JP2 signature box that DetectFormat looks for.
    EXPECT_EQ(memcmp(lossless.data() + 4, "jP  ", 4), 0);
    EXPECT_EQ(PixelsFromPNM(OpjDecompress(folder, lossless, "ppm")), opaque);
    EXPECT_EQ(Decode(lossless), opaque);

    // A single-channel save writes one component equal to that byte of each pixel, alpha included.
    for (int channel : {CHANNEL_GREEN, CHANNEL_ALPHA})
    {
        const Bytes grey = Save(channel, source, 0.0f);
        const CPNM reference = OpjDecompress(folder, grey, "pgm");
        ASSERT_EQ(reference.m_nChannels, 1);
        for (size_t i = 0; i < reference.m_Samples.size(); ++i)
            ASSERT_EQ(reference.m_Samples[i], source.m_pPixels[i * 4 + size_t(channel)]) << channel << " at " << i;
        EXPECT_EQ(Decode(grey), PixelsFromPNM(reference));
    }

    // A lossy rate: the same pixels as opj_decompress, near the source.
    const Bytes lossy = Save(CHANNEL_COLOUR, source, 4.0f);
    // A nonzero rate must give a smaller file than lossless.
    EXPECT_LT(lossy.size(), lossless.size());
    const std::vector<uint32_t> reference = PixelsFromPNM(OpjDecompress(folder, lossy, "ppm"));
    EXPECT_EQ(Decode(lossy), reference);
    // A lossy file must still come within 64 of the source in each channel.
    EXPECT_LE(MaxChannelDifference(reference, opaque), 64);

    // Images too small for the usual number of wavelet levels.
    for (auto size : {std::pair{1, 1}, std::pair{3, 2}, std::pair{2, 40}})
    {
        const CImage tiny = MakePattern(size.first, size.second);
        std::vector<uint32_t> expected = Pixels(tiny);
        for (uint32_t& p : expected)
            p |= 0xFF000000u;
        EXPECT_EQ(Decode(Save(CHANNEL_COLOUR, tiny, 0.0f)), expected) << size.first << " x " << size.second;
    }
}

TEST(JPEG2000, AlphaOnlyDecodingAndItsFailures)
{
    const CImage source = MakePattern(30, 20, 4);
    const Bytes pack = Save(CHANNEL_ALPHA, source, 0.0f);
    // Alpha-only loading goes into an existing record: its colour bytes stay and only the alpha
    // byte takes the file's values.
    CImage image = MakePattern(30, 20, 1);
    std::vector<uint32_t> expected = Pixels(image);
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = (expected[i] & 0x00FFFFFFu) | (uint32_t(source.m_pPixels[i * 4 + 3]) << 24);
    ASSERT_TRUE(LoadBytes(pack, image, true));
    EXPECT_EQ(Pixels(image), expected);

    // A 30 by 21 alpha file does not fit the 30 by 20 record, so it must be refused.
    const Bytes otherSize = Save(CHANNEL_ALPHA, MakePattern(30, 21), 0.0f);
    Bytes damaged = pack;
    // The second half is overwritten with an i * 31 pattern, leaving the headers whole.
    for (size_t i = damaged.size() / 2; i < damaged.size(); ++i)
        damaged[i] = uint8_t(i * 31);
    const Bytes& corrupt = damaged;
    // The first 60 bytes alone cannot hold the picture.
    const Bytes cut(pack.begin(), pack.begin() + 60);
    for (const Bytes* bad : {&otherSize, &corrupt, &cut})
    {
        CImage target = MakePattern(30, 20, 1);
        const std::vector<uint32_t> before = Pixels(target);
        const bool loaded = LoadBytes(*bad, target, true);
        // Only the damaged stream may load; the wrong size and the cut file must fail.
        if (bad != &corrupt)
        {
            EXPECT_FALSE(loaded);
        }
        // A damaged code stream may still decode (to other alpha values); a failure touches nothing.
        if (!loaded)
        {
            EXPECT_EQ(Pixels(target), before);
        }
        // No case, loaded or not, changes the record's width.
        EXPECT_EQ(target.m_nWidth, 30);
    }
}

// A grey JP2 file of any size whose one tile holds a single empty packet: it decodes to mid-grey (no
// coefficients, then the level shift) in no time, whatever its size, once the samples are allocated.
Bytes EmptyJP2(uint32_t width, uint32_t height)
{
    // Writes big-endian, as both the boxes and the code stream need.
    auto put32 = [](Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); };
    auto put16 = [](Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)}); };
    Bytes code = {0xFF, 0x4F, 0xFF, 0x51};
    put16(code, 41);
    put16(code, 0);
    put32(code, width);
    put32(code, height);
    put32(code, 0);
    put32(code, 0);
    put32(code, width); // one tile
    put32(code, height);
    put32(code, 0);
    put32(code, 0);
    put16(code, 1);
    code.insert(code.end(), {7, 1, 1});
    // No wavelet levels, one layer, 64 x 64 code blocks, the reversible transform; no quantisation.
    code.insert(code.end(), {0xFF, 0x52, 0, 12, 0, 0, 0, 1, 0, 0, 4, 4, 0, 1});
    code.insert(code.end(), {0xFF, 0x5C, 0, 4, 0x40, 0x40});
    code.insert(code.end(), {0xFF, 0x90, 0, 10, 0, 0, 0, 0, 0, 15, 0, 1, 0xFF, 0x93, 0x00, 0xFF, 0xD9});

    // The same signature box that the detection test uses for JPEG 2000.
    Bytes file = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    file.insert(file.end(), {0, 0, 0, 20, 'f', 't', 'y', 'p', 'j', 'p', '2', ' ', 0, 0, 0, 0, 'j', 'p', '2', ' '});
    // The header box length 45 is its own 8 bytes plus the 22-byte ihdr box and the 15-byte colr
    // box below.
    file.insert(file.end(), {0, 0, 0, 45, 'j', 'p', '2', 'h', 0, 0, 0, 22, 'i', 'h', 'd', 'r'});
    // ihdr stores the height before the width.
    put32(file, height);
    put32(file, width);
    file.insert(file.end(), {0, 1, 7, 7, 0, 0});
    file.insert(file.end(), {0, 0, 0, 15, 'c', 'o', 'l', 'r', 1, 0, 0, 0, 0, 0, 17});
    // The jp2c box length counts its own 4-byte length and 4-byte type as well as the code stream.
    put32(file, uint32_t(code.size() + 8));
    file.insert(file.end(), {'j', 'p', '2', 'c'});
    file.insert(file.end(), code.begin(), code.end());
    return file;
}

TEST(JPEG2000, SizesAboveThePixelCapAreRefusedBeforeDecoding)
{
    CImage small;
    // A small size decodes normally, which shows the hand-built file is readable and the refusals
    // below come from size alone.
    ASSERT_TRUE(LoadBytes(EmptyJP2(300, 200), small));
    EXPECT_EQ(small.m_nWidth, 300);
    EXPECT_EQ(small.m_nHeight, 200);
    EXPECT_EQ(Pixels(small), std::vector<uint32_t>(300 * 200, RGBA(128, 128, 128)));

    // The first size is one column beyond 16384 by 16384; the second is far larger.
    for (auto size : {std::pair{16385u, 16384u}, std::pair{100000u, 100000u}})
    {
        CImage image = MakePattern(2, 2);
        const uint8_t* block = image.m_pPixels;
        EXPECT_FALSE(LoadBytes(EmptyJP2(size.first, size.second), image)) << size.first << " x " << size.second;
        // Refusal leaves the record's block, and its width of 2, where they were.
        EXPECT_EQ(image.m_pPixels, block);
        EXPECT_EQ(image.m_nWidth, 2);
    }
}

TEST(JPEG2000, BrokenFilesFailWithTheRecordUnchanged)
{
    const Bytes file = Save(CHANNEL_COLOUR, MakePattern(40, 30), 0.0f);
    // Every cut inside the boxes and the code-stream header.
    for (size_t length = 8; length < 200 && length < file.size(); ++length)
    {
        CImage image = MakePattern(3, 3);
        const uint8_t* block = image.m_pPixels;
        const bool loaded = LoadBytes(Bytes(file.begin(), file.begin() + long(length)), image);
        EXPECT_FALSE(loaded) << length;
        EXPECT_EQ(image.m_pPixels, block) << length;
        EXPECT_EQ(image.m_nWidth, 3);
    }
    // Cuts in the packet data may decode what is there; they never crash.
    for (size_t length = 200; length < file.size(); length += 97)
    {
        CImage image;
        // Longer cuts end in packet data and may load a partial picture, but then it has the full
        // width.
        if (LoadBytes(Bytes(file.begin(), file.begin() + long(length)), image))
        {
            EXPECT_EQ(image.m_nWidth, 40);
        }
    }
    // A valid signature box followed by 400 bytes of an i * 57 + 3 pattern must be refused, and
    // the empty record stays without a block.
    Bytes noise = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    for (int i = 0; i < 400; ++i)
        noise.push_back(uint8_t(i * 57 + 3));
    CImage image;
    EXPECT_FALSE(LoadBytes(noise, image));
    EXPECT_EQ(image.m_pPixels, nullptr);
}
