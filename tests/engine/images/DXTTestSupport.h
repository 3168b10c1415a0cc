#pragma once
// Hand-made DXT blocks and DDS files for the DXT, DDS and conversion tests.

#include "ImageTestSupport.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace Tests
{

inline uint16_t RGB565(int r5, int g6, int b5)
{
    return uint16_t((r5 << 11) | (g6 << 5) | b5);
}

inline void PutLE16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void PutLE32(Bytes& b, uint32_t v)
{
    PutLE16(b, v);
    PutLE16(b, v >> 16);
}
inline uint32_t GetLE32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

// The colour part: two colours and 2-bit indices, pixel 0 in the lowest bits.
inline Bytes DXT1Block(uint16_t c0, uint16_t c1, const std::array<int, 16>& indices)
{
    Bytes b;
    PutLE16(b, c0);
    PutLE16(b, c1);
    uint32_t bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= uint32_t(indices[size_t(i)] & 3) << (2 * i);
    PutLE32(b, bits);
    return b;
}

// Sixteen 4-bit alphas (pixel 0 in the lowest bits of the first 16-bit word), then a colour part.
inline Bytes DXT3Block(const std::array<int, 16>& alphas, uint16_t c0, uint16_t c1, const std::array<int, 16>& indices)
{
    Bytes b;
    for (int row = 0; row < 4; ++row)
    {
        uint32_t word = 0;
        for (int column = 0; column < 4; ++column)
            word |= uint32_t(alphas[size_t(row * 4 + column)] & 15) << (4 * column);
        PutLE16(b, word);
    }
    const Bytes colour = DXT1Block(c0, c1, indices);
    b.insert(b.end(), colour.begin(), colour.end());
    return b;
}

// Two alpha end values, 3-bit alpha indices (48 bits), then a colour part.
inline Bytes DXT5Block(uint8_t a0, uint8_t a1, const std::array<int, 16>& alphaIndices, uint16_t c0, uint16_t c1,
                       const std::array<int, 16>& indices)
{
    Bytes b = {a0, a1};
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i)
        bits |= uint64_t(alphaIndices[size_t(i)] & 7) << (3 * i);
    for (int i = 0; i < 6; ++i)
        b.push_back(uint8_t(bits >> (8 * i)));
    const Bytes colour = DXT1Block(c0, c1, indices);
    b.insert(b.end(), colour.begin(), colour.end());
    return b;
}

// The fields of a DDS header that the tests vary; the rest are zero.
struct CDDSHeader
{
    char m_Magic[4] = {'D', 'D', 'S', ' '};
    uint32_t m_nHeaderSize = 124;
    uint32_t m_nFlags = 0x1007;  // caps, height, width, pixel format
    uint32_t m_nHeight = 4;
    uint32_t m_nWidth = 4;
    uint32_t m_nPitchOrLinearSize = 0;
    uint32_t m_nDepth = 0;
    uint32_t m_nPixelFormatSize = 32;
    uint32_t m_nPixelFormatFlags = 0;
    char m_FourCC[4] = {0, 0, 0, 0};
    uint32_t m_nBitsPerPixel = 0;
    uint32_t m_Masks[4] = {}; // red, green, blue, alpha
    uint32_t m_nCaps1 = 0x1000;
    uint32_t m_nCaps2 = 0;

    static CDDSHeader DXT(int width, int height, const char* fourCC)
    {
        CDDSHeader h;
        h.m_nWidth = uint32_t(width);
        h.m_nHeight = uint32_t(height);
        h.m_nPixelFormatFlags = 0x4;
        memcpy(h.m_FourCC, fourCC, 4);
        return h;
    }
    static CDDSHeader Masked(int width, int height, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a,
                             bool alphaFlag)
    {
        CDDSHeader h;
        h.m_nWidth = uint32_t(width);
        h.m_nHeight = uint32_t(height);
        h.m_nPixelFormatFlags = 0x40 | (alphaFlag ? 0x1 : 0);
        h.m_nBitsPerPixel = bits;
        h.m_Masks[0] = r;
        h.m_Masks[1] = g;
        h.m_Masks[2] = b;
        h.m_Masks[3] = a;
        return h;
    }
};

// The 128-byte header followed by the data.
inline Bytes DDSFile(const CDDSHeader& h, const Bytes& data)
{
    Bytes b(h.m_Magic, h.m_Magic + 4);
    PutLE32(b, h.m_nHeaderSize);
    PutLE32(b, h.m_nFlags);
    PutLE32(b, h.m_nHeight);
    PutLE32(b, h.m_nWidth);
    PutLE32(b, h.m_nPitchOrLinearSize);
    PutLE32(b, h.m_nDepth);
    PutLE32(b, 0); // mip-map count
    for (int i = 0; i < 11; ++i)
        PutLE32(b, 0);
    PutLE32(b, h.m_nPixelFormatSize);
    PutLE32(b, h.m_nPixelFormatFlags);
    b.insert(b.end(), h.m_FourCC, h.m_FourCC + 4);
    PutLE32(b, h.m_nBitsPerPixel);
    for (uint32_t mask : h.m_Masks)
        PutLE32(b, mask);
    PutLE32(b, h.m_nCaps1);
    PutLE32(b, h.m_nCaps2);
    for (int i = 0; i < 3; ++i)
        PutLE32(b, 0);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// `count` blocks of a variant, each with its own colours and alphas, so that every pixel of a
// decoded image tells where it came from.
inline Bytes VariedBlocks(int variant, int count)
{
    Bytes blocks;
    for (int i = 0; i < count; ++i)
    {
        const uint16_t c0 = RGB565((i * 7 + 3) & 31, (i * 13 + 40) & 63, (i * 5 + 9) & 31);
        const uint16_t c1 = RGB565((i * 3 + 20) & 31, (i * 11 + 2) & 63, (i * 17 + 1) & 31);
        std::array<int, 16> indices, alphas;
        for (int k = 0; k < 16; ++k)
        {
            indices[size_t(k)] = (k + i) & 3;
            alphas[size_t(k)] = (k * 3 + i) & 15;
        }
        Bytes block = variant == 0   ? DXT1Block(c0, c1, indices)
                      : variant <= 2 ? DXT3Block(alphas, c0, c1, indices)
                                     : DXT5Block(uint8_t(30 + i * 10), uint8_t(200 - i * 5), alphas, c0, c1, indices);
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    return blocks;
}

} // namespace Tests
