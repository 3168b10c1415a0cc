/*
 * Checks the JPEG loader and writer against the cjpeg and djpeg command-line tools, which the
 * tests run through RunTool in a scratch folder. Files made by cjpeg must decode to exactly the
 * pixels djpeg gives, and files made by SaveJPEG must be readable by djpeg. The alpha-only load
 * writes a grey image into an existing pixel block and leaves the block untouched when it fails.
 * Broken, CMYK or oversized files leave the record empty.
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
// Encodes a PNM of our pattern with cjpeg and the options; the JPEG's bytes.
Bytes CJpeg(const CTestFolder& folder, const CPNM& picture, const std::vector<std::string>& options)
{
    // Each call reuses the same two file names in the folder, so every case overwrites the
    // previous case's files.
    const std::string in = folder.File("in.pnm");
    const std::string out = folder.File("out.jpg");
    WritePNM(in, picture);
    std::vector<std::string> arguments = {"cjpeg"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    // The case's options go between the program name and -outfile, and the input file is named
    // last.
    arguments.insert(arguments.end(), {"-outfile", out, in});
    // EXPECT rather than ASSERT lets a failed run still return whatever was written; callers check
    // for empty bytes themselves.
    EXPECT_EQ(RunTool(arguments), 0);
    return ReadFileBytes(out);
}

// What djpeg makes of the bytes, as pixels of the standard format. djpeg ends with 2 after warnings
// (such as a premature end of the file).
std::vector<uint32_t> DJpeg(const CTestFolder& folder, const Bytes& jpeg, int status = 0)
{
    const std::string in = folder.File("ref.jpg");
    const std::string out = folder.File("ref.pnm");
    WriteFileBytes(in, jpeg);
    // status is 0 by default, and the truncated-file test passes 2.
    EXPECT_EQ(RunTool({"djpeg", "-pnm", "-outfile", out, in}), status);
    CPNM picture;
    EXPECT_TRUE(ReadPNM(out, picture));
    return PixelsFromPNM(picture);
}

// Wraps the memory-block form of SaveJPEG and copies the block and size into Bytes through
// MemoryBlock.
Bytes Save(const CImage& image, int quality, int channel)
{
    void* block = nullptr;
    int size = 0;
    EXPECT_TRUE(SaveJPEG(image, block, size, quality, channel));
    return MemoryBlock(block, size);
}

// The marker bytes searched for to find the frame header whose size fields the pixel-cap test
// rewrites.
const uint8_t SOF0[] = {0xFF, 0xC0};

// A stream that takes no bytes.
class CFullStream : public CMemoryFile
{
public:
    // Accepts no bytes, so any save into it must report failure.
    int Write(const void*, int) override { return 0; }
};
} // namespace

TEST(JPEG, DecodesCjpegFilesAsDjpegDoes)
{
    CTestFolder folder;
    // Neither 61 nor 37 is a multiple of 8 or 16, so partial blocks at the right and bottom edges
    // are decoded too.
    const CImage pattern = MakePattern(61, 37, 7);
    const CPNM colour = PNMFromImage(pattern);
    const CPNM grey = PNMFromImage(pattern, CHANNEL_GREEN);
    struct Case
    {
        const char* name;
        const CPNM* picture;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"baseline", &colour, {}},
        {"quality 30, 4:4:4", &colour, {"-quality", "30", "-sample", "1x1"}},
        {"progressive", &colour, {"-progressive"}},
        {"restart markers, optimised", &colour, {"-restart", "1", "-optimize"}},
        {"arithmetic", &colour, {"-arithmetic"}},
        {"grey", &grey, {}},
        {"colour made grey", &colour, {"-grayscale"}},
    };
    for (const Case& c : cases)
    {
        const Bytes jpeg = CJpeg(folder, *c.picture, c.options);
        ASSERT_FALSE(jpeg.empty()) << c.name;
        CImage image;
        ASSERT_TRUE(LoadBytes(jpeg, image)) << c.name;
        EXPECT_EQ(image.m_nWidth, 61);
        EXPECT_EQ(image.m_nHeight, 37);
        EXPECT_EQ(image.m_PixelFormat, Engine::Graphics::g_PixelFormatStandard32);
        // Exact equality, with no tolerance: the loader must match djpeg sample for sample.
        EXPECT_EQ(Pixels(image), DJpeg(folder, jpeg)) << c.name;
    }
}

TEST(JPEG, WritesFilesThatDjpegReads)
{
    CTestFolder folder;
    const CImage source = MakePattern(40, 24, 2);
    const Bytes colour = Save(source, 95, CHANNEL_COLOUR);
    ASSERT_GT(colour.size(), 20u);
    // A JFIF file starts with the SOI marker (2 bytes), the APP0 marker (2) and its length (2), so
    // the identifier begins at offset 6.
    EXPECT_EQ(memcmp(colour.data() + 6, "JFIF", 4), 0);
    const std::vector<uint32_t> reference = DJpeg(folder, colour);
    CImage image;
    ASSERT_TRUE(LoadBytes(colour, image));
    EXPECT_EQ(Pixels(image), reference);
    std::vector<uint32_t> opaque = Pixels(source);
    // A decoded JPEG is opaque, so the source's alpha is forced to full before comparing.
    for (uint32_t& p : opaque)
        p |= 0xFF000000u;
    EXPECT_LE(MaxChannelDifference(reference, opaque), 24);

    // One byte of every pixel as a grey image.
    for (int channel : {CHANNEL_RED, CHANNEL_ALPHA})
    {
        const Bytes grey = Save(source, 100, channel);
        const std::vector<uint32_t> greyReference = DJpeg(folder, grey);
        CImage decoded;
        ASSERT_TRUE(LoadBytes(grey, decoded));
        EXPECT_EQ(Pixels(decoded), greyReference) << channel;
        std::vector<uint32_t> expected;
        for (size_t i = 0; i < opaque.size(); ++i)
        {
            // The channel value is used as a byte offset into the 4-byte pixel: pixel 3 with
            // channel 3 reads byte 15.
            const uint32_t v = source.m_pPixels[i * 4 + size_t(channel)];
            expected.push_back(RGBA(v, v, v));
        }
        // At quality 100 the grey samples may differ by at most 8, against 24 for colour at
        // quality 95.
        EXPECT_LE(MaxChannelDifference(greyReference, expected), 8) << channel;
    }
}

TEST(JPEG, AlphaOnlyDecodingWritesTheGreyImageIntoAlpha)
{
    CTestFolder folder;
    const CImage source = MakePattern(33, 17, 9);
    const Bytes alphaPack = Save(source, 100, CHANNEL_ALPHA);
    const std::vector<uint32_t> grey = DJpeg(folder, alphaPack);

    CImage image = MakePattern(33, 17, 1);
    std::vector<uint32_t> expected = Pixels(image);
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = (expected[i] & 0x00FFFFFFu) | (grey[i] << 24);
    const uint8_t* block = image.m_pPixels;
    ASSERT_TRUE(LoadBytes(alphaPack, image, true));
    // Alpha-only decoding writes into the existing block rather than allocating a new one.
    EXPECT_EQ(image.m_pPixels, block);
    EXPECT_EQ(Pixels(image), expected);

    // A colour JPEG gives its first sample, red.
    const Bytes colour = Save(source, 90, CHANNEL_COLOUR);
    const std::vector<uint32_t> colourReference = DJpeg(folder, colour);
    ASSERT_TRUE(LoadBytes(colour, image, true));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(image.GetPixels32()[i], (expected[i] & 0x00FFFFFFu) | (colourReference[i] << 24)) << i;
}

TEST(JPEG, AlphaOnlyFailureLeavesThePixelsUntouched)
{
    // Its 20 x 10 size differs from the 33 x 17 target, so the size mismatch alone must make the
    // load fail.
    const Bytes other = Save(MakePattern(20, 10), 80, CHANNEL_ALPHA);
    const Bytes corrupt = [&] {
        Bytes b = Save(MakePattern(33, 17), 80, CHANNEL_ALPHA);
        // Keeps the first 200 bytes of the half file, fills the rest with 0xFF and ends with a
        // frame marker whose length leaves no room for the frame's fields.
        b.resize(b.size() / 2);
        for (size_t i = 200; i < b.size(); ++i)
            b[i] = 0xFF; // markers and padding where the scan should be
        b.insert(b.end(), {0xFF, 0xC0, 0x00, 0x02});
        return b;
    }();
    // Only the first 30 bytes of a valid file.
    const Bytes headerOnly = Bytes(other.begin(), other.begin() + 30);
    for (const Bytes* pack : {&other, &corrupt, &headerOnly})
    {
        CImage image = MakePattern(33, 17);
        const std::vector<uint32_t> before = Pixels(image);
        const uint8_t* block = image.m_pPixels;
        CMemoryFile stream(pack->data(), int(pack->size()));
        EXPECT_FALSE(LoadJPEG(image, stream, true));
        EXPECT_EQ(image.m_pPixels, block);
        EXPECT_EQ(image.m_nWidth, 33);
        EXPECT_EQ(Pixels(image), before);
    }
    // Nothing to decode into.
    CImage empty;
    // An image with no pixels has nowhere to write alpha, so the load fails.
    EXPECT_FALSE(LoadBytes(other, empty, true));
}

TEST(JPEG, CMYKAndBrokenFilesFailWithAnEmptyRecord)
{
    CTestFolder folder;
    const std::string in = folder.File("in.ppm");
    WritePNM(in, PNMFromImage(MakePattern(16, 16)));
    const std::string cmyk = folder.File("cmyk.jpg");
    // A four-channel CMYK file, which the loader must refuse.
    ASSERT_EQ(RunTool({ConvertTool(), in, "-colorspace", "CMYK", cmyk}), 0);

    const Bytes good = Save(MakePattern(64, 64), 90, CHANNEL_COLOUR);
    Bytes noise = {0xFF, 0xD8};
    // Bytes follow the SOI marker: i * 97 + 13 truncated to 8 bits.
    for (int i = 0; i < 500; ++i)
        noise.push_back(uint8_t(i * 97 + 13));
    // The cases are CMYK, noise, the first 100 bytes of a good file, and SOI followed directly by
    // EOI and zeros.
    for (const Bytes& file : {ReadFileBytes(cmyk), noise, Bytes(good.begin(), good.begin() + 100), Bytes{0xFF, 0xD8, 0xFF, 0xD9, 0, 0, 0, 0}})
    {
        CImage image = MakePattern(4, 4);
        EXPECT_FALSE(LoadBytes(file, image));
        // Failure clears the record, even though the image held a 4 x 4 pattern before the load.
        EXPECT_EQ(image.m_pPixels, nullptr);
        EXPECT_EQ(image.m_nWidth, 0);
        EXPECT_EQ(image.m_nHeight, 0);
    }
    CMemoryFile empty;
    CImage image;
    EXPECT_FALSE(LoadJPEG(image, empty, false));
}

TEST(JPEG, SizesAboveThePixelCapAreRefusedBeforeDecoding)
{
    Bytes file = Save(MakePattern(16, 16), 90, CHANNEL_COLOUR);
    // Frame header layout is marker (2), length (2), precision (1), height (2), width (2), so
    // height sits at frame + 5 and width at frame + 7.
    const size_t frame = size_t(std::search(file.begin(), file.end(), std::begin(SOF0), std::end(SOF0)) - file.begin());
    // Guarantees that the four size bytes rewritten below lie inside the file.
    ASSERT_LT(frame + 9, file.size());
    // 16385 x 16384 is one column more than 16384 squared; 65500 is close to the 16-bit field's
    // limit of 65535.
    for (auto size : {std::pair{16385, 16384}, std::pair{65500, 65500}})
    {
        file[frame + 5] = uint8_t(size.second >> 8); // height
        file[frame + 6] = uint8_t(size.second);
        file[frame + 7] = uint8_t(size.first >> 8); // width
        file[frame + 8] = uint8_t(size.first);
        CImage image = MakePattern(2, 2);
        EXPECT_FALSE(LoadBytes(file, image)) << size.first << " x " << size.second;
        EXPECT_EQ(image.m_pPixels, nullptr);
    }
}

TEST(JPEG, AFileCutInItsScanDecodesAsFarAsItGoes)
{
    CTestFolder folder;
    const Bytes file = Save(MakePattern(64, 64), 90, CHANNEL_COLOUR);
    // Keeps two thirds of the bytes, which cuts the file inside its scan.
    const Bytes cut(file.begin(), file.begin() + long(file.size() * 2 / 3));
    CImage image;
    ASSERT_TRUE(LoadBytes(cut, image));
    EXPECT_EQ(image.m_nWidth, 64);
    EXPECT_EQ(image.m_nHeight, 64);
    // djpeg exits with 2, a warning, on the premature end, and the loader must give the same
    // partial pixels.
    EXPECT_EQ(Pixels(image), DJpeg(folder, cut, 2));
}

TEST(JPEG, WriterReportsRefusedWritesAndBadArguments)
{
    const CImage source = MakePattern(200, 200);
    CFullStream full;
    EXPECT_FALSE(SaveJPEG(source, full, 90, CHANNEL_COLOUR));
    CMemoryFile stream;
    // A channel of 4 must be refused.
    EXPECT_FALSE(SaveJPEG(source, stream, 90, 4));
    EXPECT_FALSE(SaveJPEG(CImage(), stream, 90, CHANNEL_COLOUR));
    // A non-null sentinel, so the test can see that a failed save clears the block.
    void* block = reinterpret_cast<void*>(1);
    int size = 1;
    EXPECT_FALSE(SaveJPEG(source, block, size, 90, -2));
    EXPECT_EQ(block, nullptr);
    // A failed memory save resets both outputs, whatever they held before.
    EXPECT_EQ(size, 0);
}
