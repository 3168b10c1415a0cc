#include "ImageTestSupport.h"
#include "PNGChunks.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>

using namespace CBitmapIO;
using namespace Tests;

namespace
{
Bytes Save(const CImage& image, bool withAlpha, int channel)
{
    void* block = nullptr;
    int size = 0;
    EXPECT_TRUE(SavePNG(image, block, size, withAlpha, channel));
    return MemoryBlock(block, size);
}

// ImageMagick's reading of a file as 16-bit RGBA, cut to the high bytes: the pixels our decoder
// must give (8-bit samples come back as v * 257, whose high byte is v).
std::vector<uint32_t> MagickPixels(const CTestFolder& folder, const std::string& path)
{
    const std::string raw = folder.File("magick.rgba");
    EXPECT_EQ(RunTool({ConvertTool(), path, "-depth", "16", "-endian", "MSB", "rgba:" + raw}), 0);
    const Bytes bytes = ReadFileBytes(raw);
    std::vector<uint32_t> pixels;
    for (size_t i = 0; i + 7 < bytes.size(); i += 8)
        pixels.push_back(RGBA(bytes[i], bytes[i + 2], bytes[i + 4], bytes[i + 6])); // big-endian samples
    return pixels;
}

// A chunk with its length and CRC.
void PutChunk(Bytes& png, const char* type, const Bytes& data)
{
    const uint32_t length = uint32_t(data.size());
    png.insert(png.end(), {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)});
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    const uint32_t crc = PNGChunkCRC(body.data(), body.size());
    png.insert(png.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
}

// The file's IDAT chunks.
std::vector<CPNGChunk> ImageDataChunks(const Bytes& png)
{
    std::vector<CPNGChunk> idat;
    for (const CPNGChunk& chunk : PNGChunks(png.data(), png.size()))
        if (chunk.m_Type == "IDAT")
            idat.push_back(chunk);
    EXPECT_FALSE(idat.empty());
    return idat;
}

// The compressed image data: the IDAT chunks' data joined.
Bytes ImageData(const Bytes& png)
{
    Bytes stream;
    for (const CPNGChunk& chunk : ImageDataChunks(png))
        stream.insert(stream.end(), png.begin() + long(chunk.DataOffset()), png.begin() + long(chunk.CRCOffset()));
    return stream;
}

// The file with its IDAT chunks replaced by the compressed stream, cut into one chunk at each of
// the offsets given.
Bytes WithImageData(const Bytes& png, const Bytes& stream, std::vector<size_t> cuts = {})
{
    const std::vector<CPNGChunk> idat = ImageDataChunks(png);
    Bytes out(png.begin(), png.begin() + long(idat.front().m_nOffset));
    cuts.push_back(stream.size());
    size_t from = 0;
    for (size_t cut : cuts)
    {
        PutChunk(out, "IDAT", Bytes(stream.begin() + long(from), stream.begin() + long(cut)));
        from = cut;
    }
    out.insert(out.end(), png.begin() + long(idat.back().CRCOffset() + 4), png.end());
    return out;
}

class CFullStream : public CMemoryFile
{
public:
    int Write(const void*, int) override { return 0; }
};
} // namespace

TEST(PNG, DecodesImageMagickFilesAsImageMagickDoes)
{
    CTestFolder folder;
    const CImage pattern = MakePattern(41, 27, 8);
    const std::string source = folder.File("source.rgba");
    WriteFileBytes(source, Bytes(pattern.m_pPixels, pattern.m_pPixels + pattern.m_nPixelBytes));
    struct Case
    {
        const char* name;
        std::vector<std::string> options;
        const char* output;
        int depth;
        int colourType;
        bool interlaced = false;
        bool transparency = false;
    };
    const Case cases[] = {
        {"RGBA", {}, "PNG32:", 8, 6},
        {"RGB", {"-alpha", "off"}, "PNG24:", 8, 2},
        {"16-bit RGBA", {"-evaluate", "multiply", "0.999"}, "PNG64:", 16, 6},
        {"16-bit RGB", {"-alpha", "off", "-evaluate", "multiply", "0.997"}, "PNG48:", 16, 2},
        {"grey", {"-alpha", "off", "-colorspace", "Gray", "-define", "png:color-type=0"}, "PNG:", 8, 0},
        {"grey, 16 bits", {"-alpha", "off", "-colorspace", "Gray", "-depth", "16", "-define", "png:color-type=0"}, "PNG:", 16, 0},
        {"grey, 1 bit", {"-alpha", "off", "-colorspace", "Gray", "-threshold", "50%", "-define", "png:bit-depth=1",
                         "-define", "png:color-type=0"}, "PNG:", 1, 0},
        {"grey, 2 bits", {"-alpha", "off", "-colorspace", "Gray", "-posterize", "4", "-define", "png:bit-depth=2",
                          "-define", "png:color-type=0"}, "PNG:", 2, 0},
        {"grey with alpha", {"-colorspace", "Gray", "-define", "png:color-type=4"}, "PNG:", 8, 4},
        {"palette", {"-alpha", "off", "-colors", "200"}, "PNG8:", 8, 3},
        {"palette, 4 bits", {"-alpha", "off", "-colors", "12", "-define", "png:bit-depth=4", "-define", "png:color-type=3"}, "PNG:", 4, 3},
        {"palette with transparency", {"-channel", "A", "-threshold", "50%", "+channel", "-colors", "60"}, "PNG8:", 8, 3, false, true},
        {"interlaced", {"-interlace", "PNG"}, "PNG32:", 8, 6, true},
        {"interlaced, 16 bits", {"-interlace", "PNG", "-evaluate", "multiply", "0.99"}, "PNG64:", 16, 6, true},
    };
    for (const Case& c : cases)
    {
        const std::string png = folder.File("case.png");
        std::vector<std::string> arguments = {ConvertTool(), "-size", "41x27", "-depth", "8", "rgba:" + source};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(std::string(c.output) + png);
        ASSERT_EQ(RunTool(arguments), 0) << c.name;
        CImage image;
        const Bytes file = ReadFileBytes(png);
        // The file is of the kind the case is about.
        ASSERT_GT(file.size(), 33u);
        EXPECT_EQ(file[24], c.depth) << c.name;
        EXPECT_EQ(file[25], c.colourType) << c.name;
        EXPECT_EQ(file[28], c.interlaced ? 1 : 0) << c.name;
        const char* trns = "tRNS";
        EXPECT_EQ(std::search(file.begin(), file.end(), trns, trns + 4) != file.end(), c.transparency) << c.name;
        ASSERT_TRUE(LoadBytes(ReadFileBytes(png), image)) << c.name;
        EXPECT_EQ(image.m_nWidth, 41);
        EXPECT_EQ(image.m_nHeight, 27);
        EXPECT_EQ(Pixels(image), MagickPixels(folder, png)) << c.name;
    }
}

TEST(PNG, SixteenBitSamplesKeepTheirHighByte)
{
    // A 2 x 1 16-bit RGBA image written chunk by chunk.
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    PutChunk(png, "IHDR", {0, 0, 0, 2, 0, 0, 0, 1, 16, 6, 0, 0, 0});
    const Bytes row = {0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0xFF, 0x01, 0x00, 0xFF, 0x80, 0x7F, 0x00, 0x01};
    Bytes packed(compressBound(uLong(row.size())));
    uLongf packedSize = uLongf(packed.size());
    ASSERT_EQ(compress(packed.data(), &packedSize, row.data(), uLong(row.size())), Z_OK);
    packed.resize(packedSize);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    CImage image;
    ASSERT_TRUE(LoadBytes(png, image));
    EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{RGBA(0x12, 0x56, 0x9A, 0xDE), RGBA(0xFF, 0x00, 0x80, 0x00)}));
}

TEST(PNG, WritesFilesThatImageMagickReads)
{
    CTestFolder folder;
    const CImage source = MakePattern(35, 19, 3);
    struct Case
    {
        const char* name;
        bool withAlpha;
        int channel;
    };
    const Case cases[] = {
        {"RGBA", true, CHANNEL_COLOUR},
        {"alpha wins over a channel", true, CHANNEL_BLUE},
        {"RGB", false, CHANNEL_COLOUR},
        {"red as grey", false, CHANNEL_RED},
        {"alpha as grey", false, CHANNEL_ALPHA},
    };
    for (const Case& c : cases)
    {
        const Bytes file = Save(source, c.withAlpha, c.channel);
        const std::string path = folder.File("ours.png");
        WriteFileBytes(path, file);
        std::vector<uint32_t> expected;
        for (size_t i = 0; i < size_t(35 * 19); ++i)
        {
            const uint8_t* p = source.m_pPixels + i * 4;
            if (c.withAlpha)
                expected.push_back(RGBA(p[0], p[1], p[2], p[3]));
            else if (c.channel == CHANNEL_COLOUR)
                expected.push_back(RGBA(p[0], p[1], p[2]));
            else
                expected.push_back(RGBA(p[c.channel], p[c.channel], p[c.channel]));
        }
        EXPECT_EQ(MagickPixels(folder, path), expected) << c.name;
        CImage image;
        ASSERT_TRUE(LoadBytes(file, image)) << c.name;
        EXPECT_EQ(Pixels(image), expected) << c.name;
        EXPECT_EQ(file[25], c.withAlpha ? 6 : c.channel == CHANNEL_COLOUR ? 2 : 0) << c.name; // colour type
    }
}

TEST(PNG, AlphaOnlyDecodingWritesGreyIntoAlphaAndFailsWithoutTouching)
{
    const CImage source = MakePattern(29, 13, 5);
    const Bytes grey = Save(source, false, CHANNEL_ALPHA);
    CImage image = MakePattern(29, 13, 2);
    std::vector<uint32_t> expected = Pixels(image);
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = (expected[i] & 0x00FFFFFFu) | (uint32_t(source.m_pPixels[i * 4 + 3]) << 24);
    const uint8_t* block = image.m_pPixels;
    ASSERT_TRUE(LoadBytes(grey, image, true));
    EXPECT_EQ(image.m_pPixels, block);
    EXPECT_EQ(Pixels(image), expected);

    // Any other colour type replaces whole pixels.
    const Bytes colour = Save(source, true, CHANNEL_COLOUR);
    ASSERT_TRUE(LoadBytes(colour, image, true));
    EXPECT_EQ(Pixels(image), Pixels(source));

    Bytes badCRC = grey;
    badCRC[40] ^= 0x01; // inside the image data
    // The data check, in an IDAT chunk of its own after the rows', fails.
    Bytes failingCheck = ImageData(grey);
    failingCheck.back() ^= 0x01;
    const Bytes badCheck = WithImageData(grey, failingCheck, {failingCheck.size() - 4});
    const Bytes cut(grey.begin(), grey.begin() + long(grey.size() - 20));
    const Bytes otherSize = Save(MakePattern(13, 29), false, CHANNEL_ALPHA);
    for (const Bytes& bad : {badCRC, badCheck, cut, otherSize})
    {
        CImage target = MakePattern(29, 13, 2);
        const std::vector<uint32_t> before = Pixels(target);
        const uint8_t* pixels = target.m_pPixels;
        EXPECT_FALSE(LoadBytes(bad, target, true));
        EXPECT_EQ(target.m_pPixels, pixels);
        EXPECT_EQ(Pixels(target), before);
    }
}

// Noise, which our writer's compressed stream cannot shrink: a picture of this size fills several
// IDAT chunks.
CImage MakeNoise(int width, int height)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    uint32_t state = 12345;
    for (uint32_t& pixel : pixels)
    {
        state = state * 1103515245u + 12345u;
        pixel = state >> 1;
    }
    return MakeImage(width, height, pixels);
}

// Our writer's files of each colour type, their image data damaged so that every row still
// decodes and only what lies after the last row can tell: each is refused, its record empty.
TEST(PNG, ImageDataThatFailsItsCheckIsRefused)
{
    const int width = 97, height = 89;
    const CImage source = MakeNoise(width, height);
    for (int bytesPerPixel : {4, 3, 1})
    {
        const Bytes file = Save(source, bytesPerPixel == 4, bytesPerPixel == 1 ? CHANNEL_GREEN : CHANNEL_COLOUR);
        ASSERT_GE(ImageDataChunks(file).size(), 2u);
        const Bytes stream = ImageData(file);
        Bytes rows(size_t(height) * (1 + size_t(width) * size_t(bytesPerPixel)));
        uLongf rowsSize = uLongf(rows.size());
        ASSERT_EQ(uncompress(rows.data(), &rowsSize, stream.data(), uLong(stream.size())), Z_OK);
        ASSERT_EQ(rowsSize, uLongf(rows.size()));

        Bytes checkApart = file;
        ASSERT_TRUE(FailPNGDataCheckApart(checkApart.data(), checkApart.size()));
        Bytes badCheck = file;
        badCheck[ImageDataChunks(file).back().CRCOffset() - 1] ^= 0x01;
        MendPNGChunkCRC(badCheck.data(), ImageDataChunks(file).back());
        Bytes badCRC = file;
        badCRC[ImageDataChunks(file).back().CRCOffset() + 2] ^= 0x40;
        // A byte of the rows' data changed so that they decode, into other pixels; the check in a
        // chunk of its own.
        Bytes garbled;
        for (size_t i = stream.size() / 2; i + 6 < stream.size() && garbled.empty(); ++i)
        {
            Bytes changed = stream;
            changed[i] ^= 0x08;
            Bytes out(rows.size());
            uLongf outSize = uLongf(out.size());
            if (uncompress(out.data(), &outSize, changed.data(), uLong(changed.size())) == Z_DATA_ERROR &&
                outSize == uLongf(rows.size()) && out != rows)
                garbled = changed;
        }
        ASSERT_FALSE(garbled.empty());
        // One more row than the image has: the reader stops at the image's end, before the check.
        Bytes longer = rows;
        longer.insert(longer.end(), rows.begin(), rows.begin() + long(rows.size() / size_t(height)));
        Bytes longerStream(compressBound(uLong(longer.size())));
        uLongf longerSize = uLongf(longerStream.size());
        ASSERT_EQ(compress(longerStream.data(), &longerSize, longer.data(), uLong(longer.size())), Z_OK);
        longerStream.resize(longerSize);
        longerStream.back() ^= 0x01;

        const struct
        {
            const char* m_pName;
            Bytes m_File;
        } cases[] = {
            {"the data check, in a chunk of its own", checkApart},
            {"the data check", badCheck},
            {"the last image data chunk's CRC", badCRC},
            {"the rows' data, its CRCs mended", WithImageData(file, garbled, {garbled.size() - 4})},
            {"a row too many", WithImageData(file, longerStream)},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.m_pName) + ", " + std::to_string(bytesPerPixel) + " bytes a pixel");
            ASSERT_EQ(PNGChunks(c.m_File.data(), c.m_File.size()).back().m_Type, "IEND");
            CImage image = MakePattern(2, 2);
            EXPECT_FALSE(LoadBytes(c.m_File, image));
            EXPECT_EQ(image.m_pPixels, nullptr);
            EXPECT_EQ(image.m_nWidth, 0);
        }
        // Cut so without a damage, the file loads.
        CImage original;
        ASSERT_TRUE(LoadBytes(file, original));
        for (const Bytes& good : {WithImageData(file, stream), WithImageData(file, stream, {stream.size() - 4})})
        {
            CImage image;
            ASSERT_TRUE(LoadBytes(good, image));
            EXPECT_EQ(Pixels(image), Pixels(original));
        }
    }
}

// The data compressed into one zlib stream with its check; with finish off, the stream stops after
// a flush to a byte boundary, open for more blocks.
Bytes Deflate(const Bytes& data, bool finish = true)
{
    z_stream z = {};
    EXPECT_EQ(deflateInit(&z, Z_DEFAULT_COMPRESSION), Z_OK);
    Bytes out(deflateBound(&z, uLong(data.size())) + 16);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, finish ? Z_FINISH : Z_SYNC_FLUSH), finish ? Z_STREAM_END : Z_OK);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Our writer's RGB file with its image data re-framed as other encoders leave it, or damaged. Data
// after the end of the compressed stream, or more of it than the rows take, is only trailing data:
// libpng's defaults and the common viewers decode such files, so they load with the pixels the rows
// hold. What fails a check (the stream's adler32, a critical chunk's CRC) or does not inflate is
// refused; an ancillary chunk that fails its CRC is dropped and the picture loads without it.
TEST(PNG, TrailingImageDataLoadsAndFailedChecksAreRefused)
{
    const int width = 40, height = 30;
    const CImage source = MakeNoise(width, height);
    const Bytes file = Save(source, false, CHANNEL_COLOUR);
    ASSERT_EQ(ImageDataChunks(file).size(), 1u);
    const Bytes stream = ImageData(file);
    const size_t rowBytes = 1 + size_t(width) * 3; // with its filter byte
    Bytes rows(size_t(height) * rowBytes);
    uLongf rowsSize = uLongf(rows.size());
    ASSERT_EQ(uncompress(rows.data(), &rowsSize, stream.data(), uLong(stream.size())), Z_OK);
    ASSERT_EQ(rowsSize, uLongf(rows.size()));

    Bytes padded = stream;
    padded.insert(padded.end(), 16, 0);
    Bytes oneMoreRow = rows;
    oneMoreRow.insert(oneMoreRow.end(), rows.begin(), rows.begin() + long(rowBytes));
    const Bytes moreStream = Deflate(oneMoreRow);
    Bytes twiceTheRows = rows;
    twiceTheRows.insert(twiceTheRows.end(), rows.begin(), rows.end());
    Bytes failingCheck = stream;
    failingCheck.back() ^= 0x01;
    Bytes moreFailingCheck = moreStream;
    moreFailingCheck.back() ^= 0x01;
    // The rows' blocks, then (in a chunk of its own, so that the rows decode) a final block of the
    // reserved type, which does not inflate.
    Bytes brokenAfter = Deflate(rows, false);
    brokenAfter.push_back(0x07);

    // The picture's pixels; with a transparency chunk naming the first pixel's colour, that colour
    // transparent.
    const std::vector<uint32_t> pixels = Pixels(source);
    std::vector<uint32_t> opaque, keyed;
    const uint32_t key = pixels.front() & 0x00FFFFFFu;
    for (uint32_t pixel : pixels)
    {
        opaque.push_back(pixel | 0xFF000000u);
        keyed.push_back((pixel & 0x00FFFFFFu) == key ? key : pixel | 0xFF000000u);
    }
    ASSERT_NE(opaque, keyed);
    const auto withTransparency = [&](bool failingCRC) {
        const size_t afterHeader = PNGChunks(file.data(), file.size()).front().CRCOffset() + 4;
        Bytes out(file.begin(), file.begin() + long(afterHeader));
        PutChunk(out, "tRNS", {0, uint8_t(key), 0, uint8_t(key >> 8), 0, uint8_t(key >> 16)});
        if (failingCRC)
            out.back() ^= 0x01;
        out.insert(out.end(), file.begin() + long(afterHeader), file.end());
        return out;
    };
    const auto withFailingDataCRC = [](Bytes png) {
        png[ImageDataChunks(png).back().CRCOffset()] ^= 0x01;
        return png;
    };

    const struct
    {
        const char* m_pName;
        Bytes m_File;
        const std::vector<uint32_t>* m_pPixels; // null: refused
    } cases[] = {
        {"zero padding after the stream", WithImageData(file, padded), &opaque},
        {"zero padding after the stream, the stream in two chunks",
         WithImageData(file, padded, {stream.size() / 2}), &opaque},
        {"zero padding in a chunk of its own", WithImageData(file, padded, {stream.size()}), &opaque},
        {"a row more than the image has", WithImageData(file, moreStream), &opaque},
        {"twice the image's rows", WithImageData(file, Deflate(twiceTheRows)), &opaque},
        {"a row more, the check in a chunk of its own", WithImageData(file, moreStream, {moreStream.size() - 4}),
         &opaque},
        {"a failing data check, in a chunk of its own", WithImageData(file, failingCheck, {failingCheck.size() - 4}),
         nullptr},
        {"a failing data check", WithImageData(file, failingCheck), nullptr},
        {"a row more and a failing data check", WithImageData(file, moreFailingCheck), nullptr},
        {"a stream that does not inflate after the rows", WithImageData(file, brokenAfter, {brokenAfter.size() - 1}),
         nullptr},
        {"a failing image data CRC", withFailingDataCRC(file), nullptr},
        {"zero padding and a failing image data CRC", withFailingDataCRC(WithImageData(file, padded)), nullptr},
        {"a transparency chunk", withTransparency(false), &keyed},
        {"a transparency chunk failing its CRC", withTransparency(true), &opaque},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        ASSERT_EQ(PNGChunks(c.m_File.data(), c.m_File.size()).back().m_Type, "IEND");
        CImage image = MakePattern(2, 2);
        const bool loaded = LoadBytes(c.m_File, image);
        EXPECT_EQ(loaded, c.m_pPixels != nullptr);
        if (!loaded)
        {
            EXPECT_EQ(image.m_pPixels, nullptr);
            EXPECT_EQ(image.m_nWidth, 0);
        }
        else if (c.m_pPixels)
        {
            EXPECT_EQ(image.m_nWidth, width);
            EXPECT_EQ(image.m_nHeight, height);
            EXPECT_EQ(Pixels(image), *c.m_pPixels);
        }
    }
}

// Every damage of a bit or a byte anywhere in the image data chunk of our writer's files. As the
// file is, the chunk's CRC refuses each; with the CRC mended (damage done before the file was
// framed), each is refused or decodes to the picture's own pixels, never into other ones.
TEST(PNG, NoDamageOfTheImageDataLoadsAsOtherPixels)
{
    const CImage source = MakePattern(19, 13, 6);
    for (bool withAlpha : {true, false})
    {
        const Bytes file = Save(source, withAlpha, withAlpha ? CHANNEL_COLOUR : CHANNEL_ALPHA);
        CImage good;
        ASSERT_TRUE(LoadBytes(file, good));
        const std::vector<uint32_t> original = Pixels(good);
        const std::vector<CPNGChunk> chunks = ImageDataChunks(file);
        ASSERT_EQ(chunks.size(), 1u);
        const CPNGChunk& idat = chunks.front();
        for (bool mendCRC : {false, true})
        {
            const size_t end = idat.CRCOffset() + (mendCRC ? 0 : 4);
            size_t refused = 0;
            std::vector<std::string> otherPixels;
            for (size_t i = idat.DataOffset(); i < end; ++i)
                for (uint8_t mask : {0x01, 0x20, 0x80, 0xFF})
                {
                    Bytes damaged = file;
                    damaged[i] ^= mask;
                    if (mendCRC)
                        MendPNGChunkCRC(damaged.data(), idat);
                    CImage image;
                    if (!LoadBytes(damaged, image))
                    {
                        ++refused;
                        EXPECT_EQ(image.m_pPixels, nullptr);
                    }
                    else if (Pixels(image) != original)
                        otherPixels.push_back(std::to_string(i - idat.DataOffset()) + " ^ " + std::to_string(mask));
                }
            const size_t damages = 4 * (end - idat.DataOffset());
            SCOPED_TRACE(std::string(withAlpha ? "RGBA" : "grey") + (mendCRC ? ", CRC mended" : ""));
            EXPECT_EQ(otherPixels, std::vector<std::string>()) << "of " << damages << " damages (data offset ^ mask)";
            if (!mendCRC)
            {
                EXPECT_EQ(refused, damages);
            }
        }
    }
}

TEST(PNG, BrokenAndOversizedFilesFailWithAnEmptyRecord)
{
    const Bytes file = Save(MakePattern(20, 10), true, CHANNEL_COLOUR);
    for (size_t length = 8; length < file.size(); ++length)
    {
        CImage image = MakePattern(2, 2);
        EXPECT_FALSE(LoadBytes(Bytes(file.begin(), file.begin() + long(length)), image)) << length;
        EXPECT_EQ(image.m_pPixels, nullptr) << length;
        EXPECT_EQ(image.m_nWidth, 0);
    }
    // Headers of sizes above the pixel cap, with valid checksums.
    for (auto size : {std::pair{16384u, 16385u}, std::pair{1000000u, 1000000u}, std::pair{0x7FFFFFFFu, 1u}})
    {
        Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
        const uint32_t w = size.first, h = size.second;
        PutChunk(png, "IHDR", {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 24),
                               uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h), 8, 6, 0, 0, 0});
        PutChunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
        PutChunk(png, "IEND", {});
        CImage image;
        EXPECT_FALSE(LoadBytes(png, image)) << w << " x " << h;
        EXPECT_EQ(image.m_pPixels, nullptr);
    }
}

TEST(PNG, WriterReportsRefusedWritesAndBadArguments)
{
    const CImage source = MakePattern(20, 20);
    CFullStream full;
    EXPECT_FALSE(SavePNG(source, full, true, CHANNEL_COLOUR));
    CMemoryFile stream;
    EXPECT_FALSE(SavePNG(source, stream, false, 4));
    EXPECT_FALSE(SavePNG(CImage(), stream, true, CHANNEL_COLOUR));
}
