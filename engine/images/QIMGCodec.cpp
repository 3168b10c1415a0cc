// QIMG: a 68-byte header of little-endian 32-bit words (magic, versions, the pixel format's bit
// counts and shifts, width, height), then the pixels exactly as they lie in memory.

#include "engine/images/BitmapIO.h"
#include "engine/images/CodecSupport.h"

#include <cstdlib>

using Engine::Graphics::CPixelFormat;

namespace CBitmapIO
{

namespace
{
// LoadQIMG rejects a file whose version word or second version word is above this value; SaveQIMG
// writes this value into both.
constexpr uint32_t QIMG_VERSION = 0x00010000;
constexpr uint32_t QIMG_FIXED_WORD = 1;
constexpr uint32_t QIMG_RESERVED_VALUE = 255;
// Seventeen little-endian 32-bit words, one per EQIMGField entry in declaration order; the
// static_assert below keeps the count and the size in step.
constexpr int QIMG_HEADER_SIZE = 68;
// The format does not bound the pixel size; the pixel formats of the engine have 1 to 4 bytes.
constexpr uint32_t QIMG_MAX_BITS_PER_PIXEL = 32;

// The order of the enumerators is the order of the words in the header, so inserting or moving one
// changes the file layout for both reading and writing.
enum EQIMGField
{
    FIELD_MAGIC,
    FIELD_VERSION,
    FIELD_FIXED,
    FIELD_SECOND_VERSION,
    FIELD_BITS_PER_PIXEL,
    FIELD_RED_BITS,
    FIELD_GREEN_BITS,
    FIELD_BLUE_BITS,
    FIELD_ALPHA_BITS,
    FIELD_RED_SHIFT,
    FIELD_GREEN_SHIFT,
    FIELD_BLUE_SHIFT,
    FIELD_ALPHA_SHIFT,
    FIELD_RESERVED_VALUE,
    FIELD_RESERVED_FLAG,
    FIELD_WIDTH,
    FIELD_HEIGHT,
    FIELD_COUNT
};
static_assert(FIELD_COUNT * 4 == QIMG_HEADER_SIZE, "one word per field");

// Compared and written as a little-endian word, so these four bytes appear in this order at the
// start of the file.
const uint8_t QIMG_MAGIC[4] = {'Q', 'I', 'M', 'G'};
} // namespace

bool LoadQIMG(CFile& stream, CImage& image)
{
    uint32_t fields[FIELD_COUNT];
    for (int i = 0; i < FIELD_COUNT; ++i)
    {
        uint8_t word[4];
        // A short read at any word fails the load. Each word is checked as it arrives, so a wrong
        // magic stops the read before the rest of the header.
        if (stream.Read(word, 4) != 4)
            return false;
        fields[i] = Detail::ReadLE32(word);
        if (i == FIELD_MAGIC && fields[i] != Detail::ReadLE32(QIMG_MAGIC))
            return false;
        if ((i == FIELD_VERSION || i == FIELD_SECOND_VERSION) && fields[i] > QIMG_VERSION)
            return false;
        if (i == FIELD_FIXED && fields[i] != QIMG_FIXED_WORD)
            return false;
    }
    // Only the total bits per pixel limit the pixel size; the channel counts and shifts are taken
    // as stored.
    const uint32_t bitsPerPixel = fields[FIELD_BITS_PER_PIXEL];
    if (bitsPerPixel == 0 || bitsPerPixel > QIMG_MAX_BITS_PER_PIXEL)
        return false;
    // Example: 15 bits per pixel gives (15 + 7) / 8 = 2 bytes per pixel, and 32 gives 4.
    const int bytesPerPixel = static_cast<int>((bitsPerPixel + 7) / 8);
    uint64_t bytes = 0;
    // The pixel size must also fit in what is left of the stream, so a header announcing a huge
    // image fails before any block is allocated.
    if (!Detail::CheckedImageBytes(fields[FIELD_WIDTH], fields[FIELD_HEIGHT], bytesPerPixel, bytes) ||
        bytes > static_cast<uint64_t>(Detail::RemainingBytes(stream)))
        return false;
    size_t allocated = 0;
    uint8_t* pixels = Detail::AllocateImagePixels(fields[FIELD_WIDTH], fields[FIELD_HEIGHT], bytesPerPixel, allocated);
    if (!pixels)
        return false;
    // The block is freed here when the read comes up short; otherwise it goes to image.Assign
    // together with its allocated size.
    if (bytes > 0 && stream.Read(pixels, static_cast<int>(bytes)) != static_cast<int>(bytes))
    {
        free(pixels);
        return false;
    }
    // The compression fields keep their defaults, so a loaded image is always described as
    // uncompressed. The two reserved words are read but not used.
    CPixelFormat format;
    format.m_nBitsPerPixel = static_cast<int32_t>(bitsPerPixel);
    format.m_nRedBits = static_cast<int32_t>(fields[FIELD_RED_BITS]);
    format.m_nGreenBits = static_cast<int32_t>(fields[FIELD_GREEN_BITS]);
    format.m_nBlueBits = static_cast<int32_t>(fields[FIELD_BLUE_BITS]);
    format.m_nAlphaBits = static_cast<int32_t>(fields[FIELD_ALPHA_BITS]);
    format.m_nRedShift = static_cast<int32_t>(fields[FIELD_RED_SHIFT]);
    format.m_nGreenShift = static_cast<int32_t>(fields[FIELD_GREEN_SHIFT]);
    format.m_nBlueShift = static_cast<int32_t>(fields[FIELD_BLUE_SHIFT]);
    format.m_nAlphaShift = static_cast<int32_t>(fields[FIELD_ALPHA_SHIFT]);
    image.Assign(static_cast<int32_t>(fields[FIELD_WIDTH]), static_cast<int32_t>(fields[FIELD_HEIGHT]), pixels, allocated,
                 format);
    return true;
}

bool SaveQIMG(const CImage& image, CFile& stream)
{
    const CPixelFormat& format = image.m_PixelFormat;
    // The header cannot describe block data, and the pixels must all be there.
    if (format.IsCompressed() || format.m_nBitsPerPixel <= 0 || format.m_nBitsPerPixel > int32_t(QIMG_MAX_BITS_PER_PIXEL))
        return false;
    // The image's recorded byte count must cover the computed pixel size, and a pixel pointer is
    // needed whenever that size is non-zero.
    uint64_t bytes = 0;
    if (!Detail::CheckedImageBytes(image.m_nWidth, image.m_nHeight, format.GetBytesPerPixel(), bytes) ||
        bytes > image.m_nPixelBytes || (bytes > 0 && !image.m_pPixels))
        return false;

    uint32_t fields[FIELD_COUNT];
    fields[FIELD_MAGIC] = Detail::ReadLE32(QIMG_MAGIC);
    fields[FIELD_VERSION] = QIMG_VERSION;
    fields[FIELD_FIXED] = QIMG_FIXED_WORD;
    fields[FIELD_SECOND_VERSION] = QIMG_VERSION;
    fields[FIELD_BITS_PER_PIXEL] = static_cast<uint32_t>(format.m_nBitsPerPixel);
    fields[FIELD_RED_BITS] = static_cast<uint32_t>(format.m_nRedBits);
    fields[FIELD_GREEN_BITS] = static_cast<uint32_t>(format.m_nGreenBits);
    fields[FIELD_BLUE_BITS] = static_cast<uint32_t>(format.m_nBlueBits);
    fields[FIELD_ALPHA_BITS] = static_cast<uint32_t>(format.m_nAlphaBits);
    fields[FIELD_RED_SHIFT] = static_cast<uint32_t>(format.m_nRedShift);
    fields[FIELD_GREEN_SHIFT] = static_cast<uint32_t>(format.m_nGreenShift);
    fields[FIELD_BLUE_SHIFT] = static_cast<uint32_t>(format.m_nBlueShift);
    fields[FIELD_ALPHA_SHIFT] = static_cast<uint32_t>(format.m_nAlphaShift);
    // Fixed values that LoadQIMG reads without checking.
    fields[FIELD_RESERVED_VALUE] = QIMG_RESERVED_VALUE;
    fields[FIELD_RESERVED_FLAG] = 0;
    fields[FIELD_WIDTH] = static_cast<uint32_t>(image.m_nWidth);
    fields[FIELD_HEIGHT] = static_cast<uint32_t>(image.m_nHeight);

    uint8_t header[QIMG_HEADER_SIZE];
    for (int i = 0; i < FIELD_COUNT; ++i)
        Detail::WriteLE32(header + 4 * i, fields[i]);
    if (stream.Write(header, QIMG_HEADER_SIZE) != QIMG_HEADER_SIZE)
        return false;
    // An image with zero pixel bytes is written as the header alone. Otherwise the pixels follow
    // as one block, just as they lie in memory.
    return bytes == 0 || stream.Write(image.m_pPixels, static_cast<int>(bytes)) == static_cast<int>(bytes);
}

bool SaveQIMG(const CImage& image, void*& block, int& size)
{
    // Runs the stream writer against an in-memory file; Detail::WriteToMemory hands the result
    // back through block and size.
    return Detail::WriteToMemory(block, size, [&](CFile& stream) { return SaveQIMG(image, stream); });
}

} // namespace CBitmapIO
