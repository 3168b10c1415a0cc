// DDS: DXT1 to DXT5 blocks, or uncompressed pixels described by channel masks. Read into 32-bit
// pixels or, for DXT data, kept as blocks; written as DXT blocks compressed by libsquish. Only the
// first slice of the top mip-map level is used.

#include "engine/images/BitmapIO.h"
#include "engine/images/CodecSupport.h"
#include "engine/images/DXT.h"

#include <squish.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

using Engine::Graphics::CPixelFormat;
using Engine::Graphics::g_PixelFormatStandard32;
using Engine::Graphics::PIXEL_COMPRESSION_DXT;

namespace CBitmapIO
{

namespace
{
// The magic and the 124-byte header, with the offsets of the fields from the start of the file.
constexpr int DDS_FILE_HEADER_SIZE = 128;
constexpr uint32_t DDS_HEADER_SIZE = 124;
constexpr uint32_t DDS_PIXEL_FORMAT_SIZE = 32;
enum EDDSOffset
{
    DDS_OFFSET_HEADER_SIZE = 4,
    DDS_OFFSET_FLAGS = 8,
    DDS_OFFSET_HEIGHT = 12,
    DDS_OFFSET_WIDTH = 16,
    DDS_OFFSET_LINEAR_SIZE = 20,
    DDS_OFFSET_DEPTH = 24,
    DDS_OFFSET_MIP_MAP_COUNT = 28,
    DDS_OFFSET_PIXEL_FORMAT_SIZE = 76,
    DDS_OFFSET_PIXEL_FORMAT_FLAGS = 80,
    DDS_OFFSET_FOURCC = 84,
    DDS_OFFSET_BITS_PER_PIXEL = 88,
    DDS_OFFSET_RED_MASK = 92,
    DDS_OFFSET_GREEN_MASK = 96,
    DDS_OFFSET_BLUE_MASK = 100,
    DDS_OFFSET_ALPHA_MASK = 104,
    DDS_OFFSET_CAPS1 = 108,
    DDS_OFFSET_CAPS2 = 112,
};
// Caps, linear size and pixel format given, one mip-map level, size fields filled in.
constexpr uint32_t DDS_WRITTEN_FLAGS = 0x000A1007;
constexpr uint32_t DDS_PIXEL_FORMAT_ALPHA = 0x1;
constexpr uint32_t DDS_PIXEL_FORMAT_FOURCC = 0x4;
constexpr uint32_t DDS_CAPS1_COMPLEX = 0x8;
constexpr uint32_t DDS_CAPS1_TEXTURE = 0x1000;
constexpr uint32_t DDS_CAPS2_VOLUME = 0x200000;

const char* const DXT_FOURCC[DXT_VARIANT_COUNT] = {"DXT1", "DXT2", "DXT3", "DXT4", "DXT5"};

// The variant of a FourCC, or -1.
int VariantOfFourCC(const uint8_t* code)
{
    for (int variant = 0; variant < DXT_VARIANT_COUNT; ++variant)
        if (memcmp(code, DXT_FOURCC[variant], 4) == 0)
            return variant;
    return -1;
}

// One channel of uncompressed data: its mask, where it starts, and how far its bits move up to
// reach the top of a byte (the low bits stay 0).
struct CMaskChannel
{
    uint32_t m_nMask = 0;
    int m_nShift = 0;
    int m_nScale = 0;

    explicit CMaskChannel(uint32_t mask) : m_nMask(mask)
    {
        if (mask == 0)
            return;
        m_nShift = std::countr_zero(mask);
        const int ones = std::min(8, std::countr_one(mask >> m_nShift));
        m_nScale = 8 - ones;
    }
    uint32_t Extract(uint32_t value) const { return ((value & m_nMask) >> m_nShift) << m_nScale; }
};

// Uncompressed pixels of 1 to 4 bytes into standard 32-bit pixels.
void ConvertMaskedPixels(const uint8_t* source, int bytesPerPixel, const uint8_t* header, size_t count, uint8_t* target)
{
    const CMaskChannel red(Detail::ReadLE32(header + DDS_OFFSET_RED_MASK));
    const CMaskChannel green(Detail::ReadLE32(header + DDS_OFFSET_GREEN_MASK));
    const CMaskChannel blue(Detail::ReadLE32(header + DDS_OFFSET_BLUE_MASK));
    const CMaskChannel alpha(Detail::ReadLE32(header + DDS_OFFSET_ALPHA_MASK));
    const bool hasAlpha = (Detail::ReadLE32(header + DDS_OFFSET_PIXEL_FORMAT_FLAGS) & DDS_PIXEL_FORMAT_ALPHA) != 0;
    for (size_t i = 0; i < count; ++i, source += bytesPerPixel, target += 4)
    {
        uint32_t v = 0;
        for (int b = 0; b < bytesPerPixel; ++b)
            v |= uint32_t(source[b]) << (8 * b);
        target[0] = static_cast<uint8_t>(red.Extract(v));
        target[1] = static_cast<uint8_t>(green.Extract(v));
        target[2] = static_cast<uint8_t>(blue.Extract(v));
        uint32_t a = 255;
        if (hasAlpha)
        {
            a = alpha.Extract(v);
            if (alpha.m_nScale > 6) // one bit
                a = a != 0 ? 255 : 0;
            else if (alpha.m_nScale >= 4)
                a |= a >> 4;
        }
        target[3] = static_cast<uint8_t>(a);
    }
}

// What the header says about the data: the size of the slice that is used and of all slices.
struct CDDSLayout
{
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nVariant = -1;       // DXT variant, or -1 for uncompressed pixels
    int m_nBytesPerPixel = 0;  // uncompressed pixels only
    uint64_t m_nSliceBytes = 0;
    uint64_t m_nDataBytes = 0;
};

bool ReadLayout(const uint8_t* header, bool decode, CDDSLayout& layout)
{
    if (memcmp(header, "DDS ", 4) != 0 || Detail::ReadLE32(header + DDS_OFFSET_HEADER_SIZE) != DDS_HEADER_SIZE ||
        Detail::ReadLE32(header + DDS_OFFSET_PIXEL_FORMAT_SIZE) != DDS_PIXEL_FORMAT_SIZE)
        return false;
    const uint32_t width = Detail::ReadLE32(header + DDS_OFFSET_WIDTH);
    const uint32_t height = Detail::ReadLE32(header + DDS_OFFSET_HEIGHT);
    if (width == 0 || height == 0)
        return false;
    uint32_t depth = std::max<uint32_t>(1, Detail::ReadLE32(header + DDS_OFFSET_DEPTH));
    const bool volume = (Detail::ReadLE32(header + DDS_OFFSET_CAPS1) & DDS_CAPS1_COMPLEX) != 0 &&
                        (Detail::ReadLE32(header + DDS_OFFSET_CAPS2) & DDS_CAPS2_VOLUME) != 0;
    if (!volume)
        depth = 1;

    // The pitch-or-linear-size field is not trusted: writers disagree on it (some leave 0), and
    // the data of a slice is fixed by its size and format anyway.
    uint64_t pixelBytes = 0;
    if ((Detail::ReadLE32(header + DDS_OFFSET_PIXEL_FORMAT_FLAGS) & DDS_PIXEL_FORMAT_FOURCC) != 0)
    {
        layout.m_nVariant = VariantOfFourCC(header + DDS_OFFSET_FOURCC);
        if (layout.m_nVariant < 0 || !Detail::CheckedVolumeBytes(width, height, depth, 1, pixelBytes))
            return false;
        layout.m_nSliceBytes = DXTDataBytes(int(width), int(height), layout.m_nVariant);
    }
    else
    {
        const uint32_t bits = Detail::ReadLE32(header + DDS_OFFSET_BITS_PER_PIXEL);
        if (!decode || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
            return false;
        layout.m_nBytesPerPixel = int(bits / 8);
        if (!Detail::CheckedVolumeBytes(width, height, depth, layout.m_nBytesPerPixel, pixelBytes))
            return false;
        layout.m_nSliceBytes = pixelBytes / depth;
    }
    layout.m_nWidth = int(width);
    layout.m_nHeight = int(height);
    layout.m_nDataBytes = layout.m_nSliceBytes * depth;
    return true;
}
} // namespace

bool LoadDDS(CFile& stream, CImage& image, bool decode)
{
    uint8_t header[DDS_FILE_HEADER_SIZE];
    if (stream.Read(header, DDS_FILE_HEADER_SIZE) != DDS_FILE_HEADER_SIZE)
        return false;
    CDDSLayout layout;
    if (!ReadLayout(header, decode, layout) || layout.m_nDataBytes > uint64_t(Detail::RemainingBytes(stream)))
        return false;

    // Only the first slice is kept; the others are passed over.
    uint8_t* data = static_cast<uint8_t*>(malloc(size_t(layout.m_nSliceBytes)));
    if (!data)
        return false;
    if (stream.Read(data, int(layout.m_nSliceBytes)) != int(layout.m_nSliceBytes))
    {
        free(data);
        return false;
    }
    if (layout.m_nDataBytes > layout.m_nSliceBytes)
        stream.Seek(int(layout.m_nDataBytes - layout.m_nSliceBytes), CFile::SEEK_FROM_CURRENT);

    if (!decode)
    {
        CPixelFormat format;
        format.m_nBitsPerPixel = DXTBitsPerPixel(layout.m_nVariant);
        format.m_nCompression = PIXEL_COMPRESSION_DXT;
        format.m_nDXTVariant = layout.m_nVariant;
        image.Assign(layout.m_nWidth, layout.m_nHeight, data, size_t(layout.m_nSliceBytes), format);
        return true;
    }

    size_t bytes = 0;
    uint8_t* pixels = Detail::AllocateImagePixels(layout.m_nWidth, layout.m_nHeight, 4, bytes);
    if (!pixels)
    {
        free(data);
        return false;
    }
    if (layout.m_nVariant >= 0)
        DecompressDXT(layout.m_nWidth, layout.m_nHeight, data, layout.m_nVariant, reinterpret_cast<uint32_t*>(pixels));
    else
        ConvertMaskedPixels(data, layout.m_nBytesPerPixel, header, size_t(layout.m_nWidth) * size_t(layout.m_nHeight),
                            pixels);
    free(data);
    image.Assign(layout.m_nWidth, layout.m_nHeight, pixels, bytes, g_PixelFormatStandard32);
    return true;
}

bool SaveDDS(const CImage& image, CFile& stream, int variant)
{
    if (variant < 0 || variant >= DXT_VARIANT_COUNT || !image.IsStandard32() || image.m_nWidth < 1 || image.m_nHeight < 1)
        return false;
    const int width = image.m_nWidth;
    const int height = image.m_nHeight;
    uint64_t paddedBytes = 0;
    if (!Detail::CheckedImageBytes(int64_t(width) + 3, int64_t(height) + 3, 4, paddedBytes))
        return false;
    const uint64_t dataBytes = DXTDataBytes(width, height, variant);

    uint8_t header[DDS_FILE_HEADER_SIZE] = {'D', 'D', 'S', ' '};
    Detail::WriteLE32(header + DDS_OFFSET_HEADER_SIZE, DDS_HEADER_SIZE);
    Detail::WriteLE32(header + DDS_OFFSET_FLAGS, DDS_WRITTEN_FLAGS);
    Detail::WriteLE32(header + DDS_OFFSET_HEIGHT, uint32_t(height));
    Detail::WriteLE32(header + DDS_OFFSET_WIDTH, uint32_t(width));
    Detail::WriteLE32(header + DDS_OFFSET_LINEAR_SIZE, uint32_t(dataBytes));
    Detail::WriteLE32(header + DDS_OFFSET_MIP_MAP_COUNT, 1);
    Detail::WriteLE32(header + DDS_OFFSET_PIXEL_FORMAT_SIZE, DDS_PIXEL_FORMAT_SIZE);
    Detail::WriteLE32(header + DDS_OFFSET_PIXEL_FORMAT_FLAGS, DDS_PIXEL_FORMAT_FOURCC);
    memcpy(header + DDS_OFFSET_FOURCC, DXT_FOURCC[variant], 4);
    Detail::WriteLE32(header + DDS_OFFSET_CAPS1, DDS_CAPS1_TEXTURE);

    // The image widened to whole blocks, the pixels past the edges repeating the last column and
    // row, so that libsquish compresses every block as a full one.
    const int paddedWidth = (width + DXT_BLOCK_SIDE - 1) / DXT_BLOCK_SIDE * DXT_BLOCK_SIDE;
    const int paddedHeight = (height + DXT_BLOCK_SIDE - 1) / DXT_BLOCK_SIDE * DXT_BLOCK_SIDE;
    std::vector<squish::u8> padded(size_t(paddedWidth) * size_t(paddedHeight) * 4);
    const bool premultiply = variant == DXT_VARIANT_DXT2 || variant == DXT_VARIANT_DXT4;
    for (int y = 0; y < paddedHeight; ++y)
        for (int x = 0; x < paddedWidth; ++x)
        {
            const uint8_t* p = image.m_pPixels + (size_t(std::min(y, height - 1)) * size_t(width) + size_t(std::min(x, width - 1))) * 4;
            squish::u8* q = &padded[(size_t(y) * size_t(paddedWidth) + size_t(x)) * 4];
            for (int c = 0; c < 3; ++c)
                q[c] = premultiply ? static_cast<squish::u8>((p[c] * p[3]) >> 8) : p[c];
            q[3] = p[3];
        }
    std::vector<uint8_t> blocks(static_cast<size_t>(dataBytes));
    const int method = variant == DXT_VARIANT_DXT1 ? squish::kDxt1
                       : variant <= DXT_VARIANT_DXT3 ? squish::kDxt3
                                                     : squish::kDxt5;
    float metric[3] = {0.2126f, 0.7152f, 0.0722f};
    squish::CompressImage(padded.data(), paddedWidth, paddedHeight, blocks.data(), method | squish::kColourClusterFit, metric);
    return stream.Write(header, DDS_FILE_HEADER_SIZE) == DDS_FILE_HEADER_SIZE &&
           stream.Write(blocks.data(), int(dataBytes)) == int(dataBytes);
}

bool SaveDDS(const CImage& image, void*& block, int& size, int variant)
{
    return Detail::WriteToMemory(block, size, [&](CFile& stream) { return SaveDDS(image, stream, variant); });
}

} // namespace CBitmapIO
