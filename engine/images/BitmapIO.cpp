/*
 * Detects an image's format from its first eight bytes and runs the matching reader.
 * LoadFromMemory wraps a memory block in a stream and takes the same path. Each probe seeks back
 * to the starting position so that the reader sees the whole image. The exception is an accepted
 * TGA, where LoadTGA continues from the header that CheckTGA consumed.
 */
#include "engine/images/BitmapIO.h"

#include "engine/images/CodecSupport.h"

#include <cstring>

namespace CBitmapIO
{

namespace
{
constexpr uint32_t PNG_FIRST_WORD = 0x474E5089;   // 0x89 "PNG"
constexpr uint32_t JPEG_SOI = 0xD8FF;             // 0xFF 0xD8
constexpr uint32_t JP2_SIGNATURE_TYPE = 0x2020506A; // "jP  ", the type of the JP2 signature box
constexpr uint32_t PVR_HEADER_SIZE = 52;
constexpr int PVR_MAGIC_OFFSET = 44;

bool StartsWith(const uint8_t* bytes, const char* magic)
{
    return memcmp(bytes, magic, 4) == 0;
}
} // namespace

int DetectFormat(CFile& stream)
{
    const int start = stream.Tell();
    uint8_t head[8];
    // Both words must be read, so a stream shorter than eight bytes is unknown even if its first
    // four bytes match a magic.
    if (stream.Read(head, 4) != 4 || stream.Read(head + 4, 4) != 4)
    {
        stream.Seek(start, CFile::SEEK_FROM_START);
        return IMAGE_FORMAT_UNKNOWN;
    }
    stream.Seek(start, CFile::SEEK_FROM_START);
    const uint32_t first = Detail::ReadLE32(head);
    const uint32_t second = Detail::ReadLE32(head + 4);

    if (first == PNG_FIRST_WORD)
        return IMAGE_FORMAT_PNG;
    // Only the low half of the little-endian first word is compared, that is, the first two bytes.
    if ((first & 0xFFFF) == JPEG_SOI)
        return IMAGE_FORMAT_JPEG;
    if (StartsWith(head, "8BPS"))
        return IMAGE_FORMAT_PSD;
    if (StartsWith(head, "DDS "))
        return IMAGE_FORMAT_DDS;
    if (StartsWith(head, "QIMG"))
        return IMAGE_FORMAT_QIMG;
    // The signature box's type follows its 4-byte length, so it is checked in the second word.
    if (second == JP2_SIGNATURE_TYPE)
        return IMAGE_FORMAT_JPEG2000;
    // TGA has no magic, so it is tried only after every fixed signature fails. When CheckTGA
    // accepts, the stream stays just after the header.
    if (CheckTGA(stream))
        return IMAGE_FORMAT_TGA;
    // The first word of a PVR header is its size, so any other value is rejected without a further
    // read.
    if (first != PVR_HEADER_SIZE)
        return IMAGE_FORMAT_UNKNOWN;
    // The magic sits at a fixed offset from the start of the image, wherever the image starts.
    uint8_t magic[4];
    stream.Seek(start + PVR_MAGIC_OFFSET, CFile::SEEK_FROM_START);
    const bool isPVR = stream.Read(magic, 4) == 4 && StartsWith(magic, "PVR!");
    stream.Seek(start, CFile::SEEK_FROM_START);
    return isPVR ? IMAGE_FORMAT_PVR : IMAGE_FORMAT_UNKNOWN;
}

bool Load(CFile& stream, CImage& image, bool alphaOnly, bool decodeDDS, bool decodePVR)
{
    switch (DetectFormat(stream))
    {
    case IMAGE_FORMAT_JPEG: return LoadJPEG(image, stream, alphaOnly);
    case IMAGE_FORMAT_JPEG2000: return LoadJPEG2000(stream, image, alphaOnly);
    case IMAGE_FORMAT_TGA: return LoadTGA(image, stream);
    case IMAGE_FORMAT_PSD: return LoadPSD(stream, image);
    case IMAGE_FORMAT_PNG: return LoadPNG(image, stream, alphaOnly);
    case IMAGE_FORMAT_QIMG: return LoadQIMG(stream, image);
    case IMAGE_FORMAT_DDS: return LoadDDS(stream, image, decodeDDS);
    case IMAGE_FORMAT_PVR: return LoadPVR(stream, image, decodePVR);
    // For an unknown format the image record is not touched.
    default: return false;
    }
}

bool LoadFromMemory(const void* data, int size, CImage& image, bool alphaOnly, bool decodeDDS, bool decodePVR)
{
    // Null data or a non-positive size fails before any stream is built.
    if (!data || size <= 0)
        return false;
    CMemoryFile stream(data, size, false);
    return Load(stream, image, alphaOnly, decodeDDS, decodePVR);
}

} // namespace CBitmapIO
