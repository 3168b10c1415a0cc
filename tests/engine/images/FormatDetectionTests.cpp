/*
 * Checks that DetectFormat names an image format from the bytes at the stream's current position
 * rather than at the file start. It must leave the stream where it found the image, except after a
 * TGA header, where it stops 18 bytes later. It also checks that LoadFromMemory refuses data it
 * cannot name, and that what each writer produces loads back close to its source. The small
 * builders below make just enough of a header for each case.
 */
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace CBitmapIO;
using namespace Tests;

namespace
{
// The string's characters without a terminating zero byte.
Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// Takes the first list by value, so the caller's copy is never changed.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An 18-byte TGA header: true colour, width x height, the given bits per pixel.
Bytes TGAHeader(int width, int height, int bits)
{
    // Width and height go in little-endian at 12 to 15; every other byte apart from the type at 2
    // and the depth at 16 stays zero.
    Bytes h(18, 0);
    h[2] = 2;
    h[12] = uint8_t(width);
    h[13] = uint8_t(width >> 8);
    h[14] = uint8_t(height);
    h[15] = uint8_t(height >> 8);
    h[16] = uint8_t(bits);
    return h;
}

// A 52-byte PVR header, with or without the magic at 44.
Bytes PVRHeader(uint32_t first, bool magic)
{
    // Only the low byte of the first word is written, which is enough for the values 52 and 53
    // used below.
    Bytes h(52, 0);
    h[0] = uint8_t(first);
    h[4] = 8;  // height
    h[8] = 8;  // width
    h[16] = 0x0D;
    h[17] = 0x02;
    // The four magic characters are copied without their terminating zero.
    if (magic)
        memcpy(h.data() + 44, "PVR!", 4);
    return h;
}
} // namespace

TEST(DetectFormat, TellsTheEightFormatsApart)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        int format;
        // TGA is the one case that ends 18 bytes on, past its header; every other case, named or
        // not, ends back at the start.
        int positionAfter; // relative to the start
    };
    // The rejected rows each miss one thing: 15 bits per pixel, a zero width, the eight-byte PNG
    // signature one byte short, or no bytes at all.
    const Case cases[] = {
        {"PNG", Concat({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, Bytes(16, 0)), IMAGE_FORMAT_PNG, 0},
        {"JPEG whatever follows", {0xFF, 0xD8, 'n', 'o', 't', 'h', 'i', 'n', 'g'}, IMAGE_FORMAT_JPEG, 0},
        {"PSD", Concat(Text("8BPS"), Bytes(30, 0)), IMAGE_FORMAT_PSD, 0},
        {"DDS", Concat(Text("DDS "), Bytes(124, 0)), IMAGE_FORMAT_DDS, 0},
        {"QIMG", Concat(Text("QIMG"), Bytes(64, 0)), IMAGE_FORMAT_QIMG, 0},
        {"JP2 signature box", {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A}, IMAGE_FORMAT_JPEG2000, 0},
        {"TGA", Concat(TGAHeader(2, 2, 24), Bytes(12, 0)), IMAGE_FORMAT_TGA, 18},
        {"TGA of 8 bits", Concat(TGAHeader(1, 1, 8), Bytes(1, 0)), IMAGE_FORMAT_TGA, 18},
        {"PVR", PVRHeader(52, true), IMAGE_FORMAT_PVR, 0},
        {"PVR magic without the header size", PVRHeader(53, true), IMAGE_FORMAT_UNKNOWN, 0},
        {"header size 52 without the magic", PVRHeader(52, false), IMAGE_FORMAT_UNKNOWN, 0},
        {"TGA of 15 bits", Concat(TGAHeader(2, 2, 15), Bytes(12, 0)), IMAGE_FORMAT_UNKNOWN, 0},
        {"TGA of width 0", Concat(TGAHeader(0, 2, 32), Bytes(12, 0)), IMAGE_FORMAT_UNKNOWN, 0},
        {"text", Text("just some text, long enough"), IMAGE_FORMAT_UNKNOWN, 0},
        {"seven bytes", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, IMAGE_FORMAT_UNKNOWN, 0},
        {"empty", {}, IMAGE_FORMAT_UNKNOWN, 0},
    };
    for (const Case& c : cases)
    {
        // Each image also sits behind other data, as images do inside sprite files.
        for (int start : {0, 10})
        {
            // Ten filler bytes of 0x33 come first, so a detector that reads from offset 0 instead
            // of from the current position fails the start-10 run.
            Bytes bytes = Concat(Bytes(size_t(start), 0x33), c.bytes);
            CMemoryFile stream(bytes.data(), int(bytes.size()));
            stream.Seek(start, CFile::SEEK_FROM_START);
            EXPECT_EQ(DetectFormat(stream), c.format) << c.name << " at " << start;
            // Without this check, a detector could name the format correctly yet leave the stream
            // somewhere the reader does not expect.
            EXPECT_EQ(stream.Tell(), start + c.positionAfter) << c.name << " at " << start;
        }
    }
}

TEST(DetectFormat, UnknownAndShortInputsDoNotLoad)
{
    for (const Bytes& bytes : {Bytes{1, 2, 3}, Text("hello world, no image here"), Bytes{}})
    {
        CImage image;
        // The record must stay empty, with no pixel block and a width of 0, when nothing loads.
        EXPECT_FALSE(CBitmapIO::LoadFromMemory(bytes.data(), int(bytes.size()), image, false, true, true));
        EXPECT_EQ(image.m_pPixels, nullptr);
        EXPECT_EQ(image.m_nWidth, 0);
    }
}

TEST(DetectFormat, LoadDispatchesToTheReaderOfTheFormat)
{
    // One small file of each format this build writes, decoded through Load.
    CImage source = MakePattern(16, 8, 3);
    const std::vector<uint32_t> pixels = Pixels(source);
    // Each case reuses these two out-parameters, and MemoryBlock frees each block in turn.
    void* block = nullptr;
    int size = 0;
    struct Case
    {
        const char* name;
        bool written;
        Bytes bytes;
        int maxDifference;
        bool opaque;
    };
    std::vector<Case> cases;
    // The elements of a braced list are evaluated left to right, so the writer fills block and
    // size before MemoryBlock copies and frees them in the same row.
    cases.push_back({"TGA", SaveTGA(source, block, size), MemoryBlock(block, size), 0, false});
    cases.push_back({"QIMG", SaveQIMG(source, block, size), MemoryBlock(block, size), 0, false});
    cases.push_back({"PNG", SavePNG(source, block, size, true, CHANNEL_COLOUR), MemoryBlock(block, size), 0, false});
    // JPEG is lossy even at quality 100, so each channel may be up to 32 away from the source.
    cases.push_back({"JPEG", SaveJPEG(source, block, size, 100, CHANNEL_COLOUR), MemoryBlock(block, size), 32, true});
    cases.push_back({"JPEG 2000", SaveJPEG2000(CHANNEL_COLOUR, source, block, size, 0.0f), MemoryBlock(block, size), 0, true});
    for (const Case& c : cases)
    {
        ASSERT_TRUE(c.written) << c.name;
        CImage image;
        ASSERT_TRUE(LoadBytes(c.bytes, image)) << c.name;
        std::vector<uint32_t> expected = pixels;
        // The JPEG and JPEG 2000 writers keep no alpha, so the expected pixels get alpha 255.
        if (c.opaque)
            for (uint32_t& p : expected)
                p |= 0xFF000000u;
        EXPECT_LE(MaxChannelDifference(Pixels(image), expected), c.maxDifference) << c.name;
    }
}
