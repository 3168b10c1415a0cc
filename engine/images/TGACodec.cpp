// TGA: uncompressed or run-length encoded; true colour, grey or colour-mapped; read into 32-bit
// pixels and written as uncompressed 32-bit bottom-up files.

#include "engine/images/BitmapIO.h"
#include "engine/images/CodecSupport.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using Engine::Graphics::g_PixelFormatStandard32;

namespace CBitmapIO
{

namespace
{
constexpr int TGA_HEADER_SIZE = 18;
constexpr uint8_t TGA_TYPE_RLE = 0x08;
constexpr uint8_t TGA_TYPE_GREY = 3;
constexpr uint8_t TGA_TOP_DOWN = 0x20;
constexpr uint8_t TGA_RIGHT_TO_LEFT = 0x10;
constexpr int TGA_MAP_ENTRIES = 256;
constexpr int TGA_MAX_PACKET = 128;
// Widths and heights are read as signed 16-bit numbers, so the writer stays below 32768.
constexpr int TGA_MAX_SIDE = 32767;

struct CTGAHeader
{
    uint8_t m_nIDLength;
    uint8_t m_nColourMapType;
    uint8_t m_nImageType;
    uint16_t m_nColourMapLength;
    uint8_t m_nColourMapEntryBits;
    int16_t m_nWidth;
    int16_t m_nHeight;
    uint8_t m_nBitsPerPixel;
    uint8_t m_nDescriptor;
};

bool ReadTGAHeader(CFile& stream, CTGAHeader& header)
{
    uint8_t h[TGA_HEADER_SIZE];
    if (stream.Read(h, TGA_HEADER_SIZE) != TGA_HEADER_SIZE)
        return false;
    header.m_nIDLength = h[0];
    header.m_nColourMapType = h[1];
    header.m_nImageType = h[2];
    header.m_nColourMapLength = Detail::ReadLE16(h + 5);
    header.m_nColourMapEntryBits = h[7];
    header.m_nWidth = static_cast<int16_t>(Detail::ReadLE16(h + 12));
    header.m_nHeight = static_cast<int16_t>(Detail::ReadLE16(h + 14));
    header.m_nBitsPerPixel = h[16];
    header.m_nDescriptor = h[17];
    const uint8_t bits = header.m_nBitsPerPixel;
    return (bits == 8 || bits == 16 || bits == 24 || bits == 32) && header.m_nWidth > 0 && header.m_nHeight > 0;
}

// A 15- or 16-bit colour: five bits each of red, green and blue from the top down.
inline uint32_t Colour16(uint32_t e)
{
    return (((e >> 10) & 31) << 3) | ((((e >> 5) & 31) << 3) << 8) | (((e & 31) << 3) << 16) | 0xFF000000u;
}

// The pixels of the file one at a time, through the run-length packets when there are any; packets
// may span rows.
class CTGAPixelReader
{
public:
    CTGAPixelReader(Detail::CStreamReader& reader, int bytesPerPixel, bool rle)
        : m_Reader(reader), m_nBytes(bytesPerPixel), m_bRLE(rle)
    {
    }

    bool ReadTGAPixel(uint8_t* pixel)
    {
        if (!m_bRLE)
            return m_Reader.Read(pixel, static_cast<size_t>(m_nBytes));
        if (m_nLeft == 0)
        {
            uint8_t h;
            if (!m_Reader.ReadByte(h))
                return false;
            m_bRun = h >= 128;
            m_nLeft = m_bRun ? h - 127 : h + 1;
            if (m_bRun && !m_Reader.Read(m_Run, static_cast<size_t>(m_nBytes)))
                return false;
        }
        --m_nLeft;
        if (m_bRun)
        {
            memcpy(pixel, m_Run, static_cast<size_t>(m_nBytes));
            return true;
        }
        return m_Reader.Read(pixel, static_cast<size_t>(m_nBytes));
    }

private:
    Detail::CStreamReader& m_Reader;
    int m_nBytes;
    bool m_bRLE;
    bool m_bRun = false;
    int m_nLeft = 0;
    uint8_t m_Run[4] = {};
};

// Reads the colour map, or skips it, as the header asks. Only a colour-map type other than 0 says
// that there is one; its length field is not looked at otherwise (our own writer leaves 0x0400 there).
bool ReadColourMap(Detail::CStreamReader& reader, const CTGAHeader& header, bool mapped, uint32_t* table)
{
    if (header.m_nColourMapType == 0)
        return true;
    const int entryBytes = (header.m_nColourMapEntryBits + 7) / 8;
    const uint64_t mapBytes = uint64_t(header.m_nColourMapLength) * uint64_t(entryBytes);
    if (!mapped)
        return reader.Skip(mapBytes);
    const uint8_t bits = header.m_nColourMapEntryBits;
    if (bits != 15 && bits != 16 && bits != 24 && bits != 32)
        return false;
    const int entries = header.m_nColourMapLength < TGA_MAP_ENTRIES ? header.m_nColourMapLength : TGA_MAP_ENTRIES;
    for (int i = 0; i < entries; ++i)
    {
        uint8_t e[4];
        if (!reader.Read(e, static_cast<size_t>(entryBytes)))
            return false;
        if (entryBytes == 2)
            table[i] = Colour16(Detail::ReadLE16(e));
        else
            table[i] = uint32_t(e[2]) | (uint32_t(e[1]) << 8) | (uint32_t(e[0]) << 16) |
                       (entryBytes == 4 ? uint32_t(e[3]) << 24 : 0xFF000000u);
    }
    return reader.Skip(uint64_t(header.m_nColourMapLength - entries) * uint64_t(entryBytes));
}

// The kinds of pixel the header asks for.
struct STGALayout
{
    int m_nBytesPerPixel;
    bool m_bRLE;
    bool m_bGrey;
    bool m_bMapped;
};

STGALayout GetTGALayout(const CTGAHeader& header)
{
    STGALayout layout;
    layout.m_nBytesPerPixel = header.m_nBitsPerPixel / 8;
    layout.m_bRLE = (header.m_nImageType & TGA_TYPE_RLE) != 0;
    layout.m_bGrey = (header.m_nImageType & ~TGA_TYPE_RLE) == TGA_TYPE_GREY;
    layout.m_bMapped = layout.m_nBytesPerPixel == 1 && !layout.m_bGrey;
    return layout;
}

// Everything before the pixels: the image ID, the colour map into `table`. False when they cannot
// be read or what is left of the stream cannot hold the pixels the header announces, so that
// nothing is reserved for a size the file does not have.
bool ReadTGAPrelude(const CTGAHeader& header, Detail::CStreamReader& reader, uint32_t* table)
{
    const STGALayout layout = GetTGALayout(header);
    // The smallest input that can hold the pixels: every pixel raw, or one full run packet per 128 pixels.
    const uint64_t count = uint64_t(header.m_nWidth) * uint64_t(header.m_nHeight);
    const uint64_t least = layout.m_bRLE
                               ? (count + TGA_MAX_PACKET - 1) / TGA_MAX_PACKET * uint64_t(1 + layout.m_nBytesPerPixel)
                               : count * uint64_t(layout.m_nBytesPerPixel);
    if (!reader.Skip(header.m_nIDLength))
        return false;
    if (!ReadColourMap(reader, header, layout.m_bMapped, table))
        return false;
    return least <= static_cast<uint64_t>(reader.Remaining());
}

bool DecodeTGA(const CTGAHeader& header, Detail::CStreamReader& reader, const uint32_t* table, uint32_t* pixels)
{
    const int width = header.m_nWidth;
    const int height = header.m_nHeight;
    const STGALayout layout = GetTGALayout(header);
    const int bytesPerPixel = layout.m_nBytesPerPixel;
    const bool grey = layout.m_bGrey;
    const bool rle = layout.m_bRLE;

    const bool bottomUp = (header.m_nDescriptor & TGA_TOP_DOWN) == 0;
    const bool rightToLeft = (header.m_nDescriptor & TGA_RIGHT_TO_LEFT) != 0;
    CTGAPixelReader source(reader, bytesPerPixel, rle);
    for (int row = 0; row < height; ++row)
    {
        uint32_t* line = pixels + size_t(bottomUp ? height - 1 - row : row) * size_t(width);
        for (int column = 0; column < width; ++column)
        {
            uint8_t p[4];
            if (!source.ReadTGAPixel(p))
                return false;
            uint32_t value;
            switch (bytesPerPixel)
            {
            case 1: value = grey ? p[0] * 0x010101u | 0xFF000000u : table[p[0]]; break;
            case 2: value = Colour16(Detail::ReadLE16(p)); break;
            case 3: value = uint32_t(p[2]) | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16) | 0xFF000000u; break;
            default: value = uint32_t(p[2]) | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16) | (uint32_t(p[3]) << 24); break;
            }
            // Pixels are stored as little-endian words: red in the lowest byte.
            const int x = rightToLeft ? width - 1 - column : column;
            uint8_t* out = reinterpret_cast<uint8_t*>(line + x);
            Detail::WriteLE32(out, value);
        }
    }
    return true;
}
} // namespace

bool CheckTGA(CFile& stream)
{
    const int start = stream.Tell();
    CTGAHeader header;
    if (ReadTGAHeader(stream, header))
        return true;
    stream.Seek(start, CFile::SEEK_FROM_START);
    return false;
}

bool LoadTGA(CImage& image, CFile& stream)
{
    // CheckTGA has left the stream just after the header: read it again from there.
    const int afterHeader = stream.Tell();
    if (afterHeader < TGA_HEADER_SIZE)
        return false;
    stream.Seek(afterHeader - TGA_HEADER_SIZE, CFile::SEEK_FROM_START);
    CTGAHeader header;
    if (!ReadTGAHeader(stream, header))
    {
        stream.Seek(afterHeader, CFile::SEEK_FROM_START);
        return false;
    }

    image.Clear();
    Detail::CStreamReader reader(stream);
    uint32_t table[TGA_MAP_ENTRIES] = {};
    if (!ReadTGAPrelude(header, reader, table))
        return false;
    size_t bytes = 0;
    uint8_t* pixels = Detail::AllocateImagePixels(header.m_nWidth, header.m_nHeight, 4, bytes);
    if (!pixels)
        return false;
    if (!DecodeTGA(header, reader, table, reinterpret_cast<uint32_t*>(pixels)))
    {
        free(pixels);
        image.Clear();
        return false;
    }
    image.Assign(header.m_nWidth, header.m_nHeight, pixels, bytes, g_PixelFormatStandard32);
    return true;
}

bool SaveTGA(const CImage& image, CFile& stream)
{
    if (!image.IsStandard32() || image.m_nWidth < 1 || image.m_nHeight < 1 || image.m_nWidth > TGA_MAX_SIDE ||
        image.m_nHeight > TGA_MAX_SIDE)
        return false;
    const int width = image.m_nWidth;
    const int height = image.m_nHeight;
    // True colour, 32 bits, bottom-up. The colour-map length holds 0x0400 with no colour map; readers
    // look at the length only when the colour-map type is set.
    uint8_t header[TGA_HEADER_SIZE] = {0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00};
    Detail::WriteLE16(header + 12, static_cast<uint32_t>(width));
    Detail::WriteLE16(header + 14, static_cast<uint32_t>(height));
    header[16] = 0x20;
    header[17] = 0x00;
    if (stream.Write(header, TGA_HEADER_SIZE) != TGA_HEADER_SIZE)
        return false;
    std::vector<uint8_t> row(size_t(width) * 4);
    for (int y = height - 1; y >= 0; --y)
    {
        const uint8_t* source = image.m_pPixels + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x)
        {
            row[size_t(x) * 4 + 0] = source[x * 4 + 2];
            row[size_t(x) * 4 + 1] = source[x * 4 + 1];
            row[size_t(x) * 4 + 2] = source[x * 4 + 0];
            row[size_t(x) * 4 + 3] = source[x * 4 + 3];
        }
        if (stream.Write(row.data(), static_cast<int>(row.size())) != static_cast<int>(row.size()))
            return false;
    }
    return true;
}

bool SaveTGA(const CImage& image, void*& block, int& size)
{
    return Detail::WriteToMemory(block, size, [&](CFile& stream) { return SaveTGA(image, stream); });
}

} // namespace CBitmapIO
