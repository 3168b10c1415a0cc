// PSD: the flattened composite image that follows the layer section, grey, indexed, RGB or CMYK,
// 8 or 16 bits per channel, raw or PackBits.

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
constexpr int PSD_HEADER_SIZE = 26;
constexpr uint16_t PSD_VERSION = 1;
constexpr uint16_t PSD_MAX_CHANNELS = 24;

enum EPSDColourMode
{
    PSD_MODE_GREY = 1,
    PSD_MODE_INDEXED = 2,
    PSD_MODE_RGB = 3,
    PSD_MODE_CMYK = 4,
};

constexpr uint8_t PACKBITS_NOTHING = 128;

// Opaque black: the colour of indexed samples beyond the palette.
constexpr uint32_t PSD_OUTSIDE_PALETTE = 0xFF000000u;

// The samples of the image data, raw or as one PackBits stream over all channels. PackBits
// counts bytes: a header byte n > 128 repeats the next byte 257 - n times, n < 128 is followed by
// n + 1 literal bytes, and 128 does nothing (writers use it as padding); a 16-bit sample is two
// bytes of that stream, high byte first.
class CPSDSampleReader
{
public:
    CPSDSampleReader(Detail::CStreamReader& reader, int sampleBytes, bool packBits)
        : m_Reader(reader), m_nBytes(sampleBytes), m_bPackBits(packBits)
    {
    }

    // The whole sample: the byte, or the 16-bit big-endian value.
    bool ReadPSDSample(uint32_t& value)
    {
        uint8_t high;
        if (!NextByte(high))
            return false;
        if (m_nBytes == 1)
        {
            value = high;
            return true;
        }
        uint8_t low;
        if (!NextByte(low))
            return false;
        value = (uint32_t(high) << 8) | low;
        return true;
    }

    // The sample's first, high-order byte.
    bool ReadByteSample(uint8_t& value)
    {
        uint32_t sample;
        if (!ReadPSDSample(sample))
            return false;
        value = static_cast<uint8_t>(m_nBytes == 2 ? sample >> 8 : sample);
        return true;
    }

private:
    bool NextByte(uint8_t& value)
    {
        if (!m_bPackBits)
            return m_Reader.ReadByte(value);
        while (m_nLeft == 0)
        {
            uint8_t n;
            if (!m_Reader.ReadByte(n))
                return false;
            if (n == PACKBITS_NOTHING)
                continue;
            m_bRun = n >= 128;
            m_nLeft = m_bRun ? 257 - n : n + 1;
            if (m_bRun && !m_Reader.ReadByte(m_nRun))
                return false;
        }
        --m_nLeft;
        if (m_bRun)
        {
            value = m_nRun;
            return true;
        }
        return m_Reader.ReadByte(value);
    }

    Detail::CStreamReader& m_Reader;
    int m_nBytes;
    bool m_bPackBits;
    bool m_bRun = false;
    int m_nLeft = 0;
    uint8_t m_nRun = 0;
};

struct CPSDHeader
{
    uint16_t m_nChannels;
    uint32_t m_nHeight;
    uint32_t m_nWidth;
    uint16_t m_nDepth;
    uint16_t m_nMode;
};

// Fills byte `offset` of every pixel from one channel.
bool ReadChannel(CPSDSampleReader& samples, uint8_t* pixels, size_t count, int offset)
{
    for (size_t i = 0; i < count; ++i)
        if (!samples.ReadByteSample(pixels[i * 4 + size_t(offset)]))
            return false;
    return true;
}

bool SkipChannel(CPSDSampleReader& samples, size_t count)
{
    uint32_t ignored;
    for (size_t i = 0; i < count; ++i)
        if (!samples.ReadPSDSample(ignored))
            return false;
    return true;
}

bool DecodePSD(const CPSDHeader& header, Detail::CStreamReader& reader, uint8_t*& pixels, size_t& bytes)
{
    const int channels = header.m_nChannels;
    const bool oneChannelOr8Bits = channels == 1 || header.m_nDepth == 8;

    uint32_t length;
    if (!reader.ReadU32BE(length))
        return false;
    std::vector<uint32_t> palette;
    if (header.m_nMode == PSD_MODE_INDEXED)
    {
        if (length % 3 != 0 || length > static_cast<uint64_t>(reader.Remaining()))
            return false;
        std::vector<uint8_t> data(length);
        if (!reader.Read(data.data(), length))
            return false;
        const size_t n = length / 3;
        palette.resize(n);
        for (size_t i = 0; i < n; ++i)
            palette[i] = uint32_t(data[i]) | (uint32_t(data[n + i]) << 8) | (uint32_t(data[2 * n + i]) << 16) | 0xFF000000u;
    }
    else if (!reader.Skip(length))
    {
        return false;
    }
    // Image resources, then layer and mask information.
    for (int section = 0; section < 2; ++section)
        if (!reader.ReadU32BE(length) || !reader.Skip(length))
            return false;

    uint16_t compression;
    if (!reader.ReadU16BE(compression))
        return false;
    const bool packBits = compression != 0;
    if (packBits && !reader.Skip(uint64_t(channels) * header.m_nHeight * 2))
        return false;

    int sampleBytes;
    if (header.m_nDepth == 8)
        sampleBytes = 1;
    else if (header.m_nDepth == 16)
        sampleBytes = 2;
    else
        return false;

    // Every mode reads at least one full channel: refuse before allocating when the input cannot hold it.
    const uint64_t count = uint64_t(header.m_nWidth) * header.m_nHeight;
    const uint64_t least = packBits ? (count * uint64_t(sampleBytes) + 127) / 128 * 2 : count * uint64_t(sampleBytes);
    uint64_t checked = 0;
    if (!Detail::CheckedImageBytes(header.m_nWidth, header.m_nHeight, 4, checked) ||
        least > static_cast<uint64_t>(reader.Remaining()))
        return false;
    pixels = Detail::AllocateImagePixels(header.m_nWidth, header.m_nHeight, 4, bytes);
    if (!pixels)
        return false;
    const size_t n = static_cast<size_t>(count);
    uint32_t* words = reinterpret_cast<uint32_t*>(pixels);
    CPSDSampleReader samples(reader, sampleBytes, packBits);

    switch (header.m_nMode)
    {
    case PSD_MODE_GREY:
        if (!oneChannelOr8Bits || !ReadChannel(samples, pixels, n, 0))
            return false;
        for (size_t i = 0; i < n; ++i)
            words[i] = pixels[i * 4] * 0x010101u | 0xFF000000u;
        return true;

    case PSD_MODE_INDEXED:
        if (!oneChannelOr8Bits)
            return false;
        for (size_t i = 0; i < n; ++i)
        {
            uint32_t index;
            if (!samples.ReadPSDSample(index))
                return false;
            words[i] = index < palette.size() ? palette[index] : PSD_OUTSIDE_PALETTE;
        }
        return true;

    case PSD_MODE_RGB:
        if (channels < 3)
            return false;
        for (int c = 0; c < 3; ++c)
            if (!ReadChannel(samples, pixels, n, c))
                return false;
        if (channels == 3)
        {
            for (size_t i = 0; i < n; ++i)
                pixels[i * 4 + 3] = 0xFF;
            return true;
        }
        if (!ReadChannel(samples, pixels, n, 3))
            return false;
        for (int c = 4; c < channels; ++c)
            if (!SkipChannel(samples, n))
                return false;
        return true;

    case PSD_MODE_CMYK:
    {
        // The four inks go into the four bytes first; without a black channel there is no colour.
        if (channels < 4)
            return false;
        for (int c = 0; c < 4; ++c)
            if (!ReadChannel(samples, pixels, n, c))
                return false;
        // The channels hold inverted ink amounts, so the product with black gives the colour.
        for (size_t i = 0; i < n; ++i)
        {
            uint8_t* p = pixels + i * 4;
            const uint32_t black = p[3];
            p[0] = static_cast<uint8_t>((p[0] * black) >> 8);
            p[1] = static_cast<uint8_t>((p[1] * black) >> 8);
            p[2] = static_cast<uint8_t>((p[2] * black) >> 8);
            p[3] = 0xFF;
        }
        if (channels > 4 && !ReadChannel(samples, pixels, n, 3))
            return false;
        return true;
    }

    default: return false;
    }
}
} // namespace

bool LoadPSD(CFile& stream, CImage& image)
{
    uint8_t h[PSD_HEADER_SIZE];
    if (stream.Read(h, PSD_HEADER_SIZE) != PSD_HEADER_SIZE || memcmp(h, "8BPS", 4) != 0)
        return false;
    auto be16 = [&](int at) { return static_cast<uint16_t>((h[at] << 8) | h[at + 1]); };
    auto be32 = [&](int at) { return (uint32_t(be16(at)) << 16) | be16(at + 2); };
    CPSDHeader header;
    header.m_nChannels = be16(12);
    header.m_nHeight = be32(14);
    header.m_nWidth = be32(18);
    header.m_nDepth = be16(22);
    header.m_nMode = be16(24);
    if (be16(4) != PSD_VERSION || header.m_nChannels < 1 || header.m_nChannels > PSD_MAX_CHANNELS ||
        header.m_nWidth == 0 || header.m_nHeight == 0 ||
        (header.m_nDepth != 1 && header.m_nDepth != 8 && header.m_nDepth != 16))
        return false;

    image.Clear();
    uint8_t* pixels = nullptr;
    size_t bytes = 0;
    bool decoded;
    {
        Detail::CStreamReader reader(stream);
        decoded = DecodePSD(header, reader, pixels, bytes);
    }
    if (!decoded)
    {
        free(pixels);
        image.Clear();
        return false;
    }
    image.Assign(static_cast<int32_t>(header.m_nWidth), static_cast<int32_t>(header.m_nHeight), pixels, bytes,
                 g_PixelFormatStandard32);
    return true;
}

} // namespace CBitmapIO
