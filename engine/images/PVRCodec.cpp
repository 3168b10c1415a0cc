// PVR: a 52-byte header and one PVRTC texture at 4 or 2 bits per pixel. Read into 32-bit pixels or
// kept as PVRTC data; written from a square 32-bit image through the PVRTC compressor.

#include "engine/images/BitmapIO.h"
#include "engine/images/CodecSupport.h"
#include "engine/images/PVRTC.h"
#include "engine/images/PVRTCCompressor.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

using Engine::Graphics::CPixelFormat;
using Engine::Graphics::g_PixelFormatStandard32;
using Engine::Graphics::PIXEL_COMPRESSION_PVRTC;

namespace CBitmapIO
{

namespace
{
// The header is thirteen little-endian 32-bit words, one per EPVRField in declaration order, so
// field i sits at byte 4 * i; LoadPVR also requires the stored header-size word to equal this byte
// count.
constexpr int PVR_HEADER_BYTES = 52;
enum EPVRField
{
    PVR_FIELD_HEADER_SIZE,
    PVR_FIELD_HEIGHT,
    PVR_FIELD_WIDTH,
    PVR_FIELD_MIP_MAP_COUNT,
    PVR_FIELD_FLAGS,
    PVR_FIELD_DATA_SIZE,
    PVR_FIELD_BITS_PER_PIXEL,
    PVR_FIELD_RED_MASK,
    PVR_FIELD_GREEN_MASK,
    PVR_FIELD_BLUE_MASK,
    PVR_FIELD_ALPHA_MASK,
    PVR_FIELD_MAGIC,
    PVR_FIELD_SURFACE_COUNT,
    PVR_FIELD_COUNT
};
static_assert(PVR_FIELD_COUNT * 4 == PVR_HEADER_BYTES, "one word per field");

// Pixel types in the low byte of the flags: the old and the newer numbering of both rates.
constexpr uint32_t PVR_TYPE_MASK = 0xFF;
// Only these four pixel types are accepted: 12 and 24 select 2 bits per pixel, 13 and 25 select 4.
// SavePVR always writes the older pair.
constexpr uint32_t PVR_TYPE_2BPP = 12;
constexpr uint32_t PVR_TYPE_4BPP = 13;
constexpr uint32_t PVR_TYPE_2BPP_NEW = 24;
constexpr uint32_t PVR_TYPE_4BPP_NEW = 25;
constexpr uint32_t PVR_FLAG_TWIDDLED = 0x200;
// Compared and written as one little-endian word, so the bytes in the file read P, V, R, ! in that
// order.
const uint8_t PVR_MAGIC[4] = {'P', 'V', 'R', '!'};
} // namespace

// Reads the header, checks header size, magic, type and dimensions, then reads exactly the
// declared data size. With decode false the raw block data is handed to the image under a PVRTC
// pixel format; otherwise it is decoded into 32-bit pixels and released.
bool LoadPVR(CFile& stream, CImage& image, bool decode)
{
    uint8_t header[PVR_HEADER_BYTES];
    if (stream.Read(header, PVR_HEADER_BYTES) != PVR_HEADER_BYTES)
        return false;
    uint32_t fields[PVR_FIELD_COUNT];
    for (int i = 0; i < PVR_FIELD_COUNT; ++i)
        fields[i] = Detail::ReadLE32(header + 4 * i);
    if (fields[PVR_FIELD_HEADER_SIZE] != PVR_HEADER_BYTES || fields[PVR_FIELD_MAGIC] != Detail::ReadLE32(PVR_MAGIC))
        return false;
    // Only the low byte names the type; higher flag bits, the twiddled flag among them, are not
    // checked.
    const uint32_t type = fields[PVR_FIELD_FLAGS] & PVR_TYPE_MASK;
    if (type != PVR_TYPE_2BPP && type != PVR_TYPE_4BPP && type != PVR_TYPE_2BPP_NEW && type != PVR_TYPE_4BPP_NEW)
        return false;
    const bool twoBits = type == PVR_TYPE_2BPP || type == PVR_TYPE_2BPP_NEW;

    // The decoder indexes blocks by masking coordinates, which holds for powers of two only, and
    // reads the whole block grid.
    const uint32_t width = fields[PVR_FIELD_WIDTH];
    const uint32_t height = fields[PVR_FIELD_HEIGHT];
    uint64_t pixelBytes = 0;
    // PVRTCValidSize takes the sides as int, so a width above 2^31 - 1 turns negative and is
    // refused; a side of 96 is refused as not a power of two, while 64 passes.
    if (!Detail::CheckedImageBytes(width, height, 4, pixelBytes) || !PVRTCValidSize(int(width), int(height)))
        return false;
    // The data must cover the whole block grid the decoder reads, e.g. 32 x 32 needs 8 x 8 blocks
    // of 8 bytes (512) at 4 bits and 4 x 8 blocks (256) at 2 bits. It also cannot exceed what the
    // stream still holds, which bounds the allocation below. Extra bytes are read and kept but not
    // decoded.
    const uint64_t dataBytes = fields[PVR_FIELD_DATA_SIZE];
    if (dataBytes < PVRTCDecodeBytes(int(width), int(height), twoBits) ||
        dataBytes > uint64_t(Detail::RemainingBytes(stream)))
        return false;

    uint8_t* data = static_cast<uint8_t*>(malloc(size_t(dataBytes)));
    if (!data)
        return false;
    if (stream.Read(data, int(dataBytes)) != int(dataBytes))
    {
        free(data);
        return false;
    }
    // On this path the buffer is passed to Assign and not freed here.
    if (!decode)
    {
        CPixelFormat format;
        format.m_nCompression = PIXEL_COMPRESSION_PVRTC;
        format.m_nBitsPerPixel = twoBits ? 2 : 4;
        format.m_nPVRTC4Bits = twoBits ? 0 : 1;
        image.Assign(int32_t(width), int32_t(height), data, size_t(dataBytes), format);
        return true;
    }
    size_t bytes = 0;
    uint8_t* pixels = Detail::AllocateImagePixels(width, height, 4, bytes);
    if (!pixels)
    {
        free(data);
        return false;
    }
    // Reads only PVRTCDecodeBytes bytes, which the size check above keeps within the buffer.
    DecompressPVRTC(data, twoBits, int(width), int(height), reinterpret_cast<uint32_t*>(pixels));
    free(data);
    image.Assign(int32_t(width), int32_t(height), pixels, bytes, g_PixelFormatStandard32);
    return true;
}

// Accepts only square, power-of-two, standard 32-bit images no larger than PVRTC_MAX_SIDE, and
// writes a single level without mip maps.
bool SavePVR(const CImage& image, CFile& stream, bool fourBits)
{
    // The compressor refuses other sizes too; refusing them here spares the copies below.
    if (!image.IsStandard32() || image.m_nWidth != image.m_nHeight || !PVRTCValidSize(image.m_nWidth, image.m_nHeight) ||
        image.m_nWidth > PVRTC_MAX_SIDE)
        return false;
    const int side = image.m_nWidth;
    const bool twoBits = !fourBits;
    // For side 64 this is 64 * 64 / 2 = 2048 bytes at 4 bits and 64 * 64 / 4 = 1024 at 2 bits.
    const int64_t dataBytes = PVRTCGetDataSize(side, side, false, twoBits);

    // The compressor takes blue, green, red, alpha.
    const size_t count = size_t(side) * size_t(side);
    std::vector<uint8_t> swapped(image.m_pPixels, image.m_pPixels + count * 4);
    bool hasAlpha = false;
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* p = &swapped[i * 4];
        std::swap(p[0], p[2]);
        // Any byte 3 below 255 marks alpha; without it the compressor forces every alpha to 255.
        hasAlpha = hasAlpha || p[3] < 255;
    }
    std::vector<uint8_t> data(static_cast<size_t>(dataBytes));
    if (!PVRTCCompress(swapped.data(), data.data(), side, side, false, hasAlpha, false, twoBits))
        return false;

    // Zeroed so the mip-map count and the four colour masks are written as 0.
    uint32_t fields[PVR_FIELD_COUNT] = {};
    fields[PVR_FIELD_HEADER_SIZE] = PVR_HEADER_BYTES;
    fields[PVR_FIELD_HEIGHT] = uint32_t(side);
    fields[PVR_FIELD_WIDTH] = uint32_t(side);
    fields[PVR_FIELD_FLAGS] = PVR_FLAG_TWIDDLED | (twoBits ? PVR_TYPE_2BPP : PVR_TYPE_4BPP);
    fields[PVR_FIELD_DATA_SIZE] = uint32_t(dataBytes);
    fields[PVR_FIELD_BITS_PER_PIXEL] = twoBits ? 2 : 4;
    fields[PVR_FIELD_MAGIC] = Detail::ReadLE32(PVR_MAGIC);
    fields[PVR_FIELD_SURFACE_COUNT] = 1;
    uint8_t header[PVR_HEADER_BYTES];
    for (int i = 0; i < PVR_FIELD_COUNT; ++i)
        Detail::WriteLE32(header + 4 * i, fields[i]);
    // True only when both the header and the whole data were written.
    return stream.Write(header, PVR_HEADER_BYTES) == PVR_HEADER_BYTES &&
           stream.Write(data.data(), int(dataBytes)) == int(dataBytes);
}

bool SavePVR(const CImage& image, void*& block, int& size, bool fourBits)
{
    return Detail::WriteToMemory(block, size, [&](CFile& stream) { return SavePVR(image, stream, fourBits); });
}

} // namespace CBitmapIO
