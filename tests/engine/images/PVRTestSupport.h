#pragma once
// Hand-made PVRTC blocks and PVR files for the PVR, PVRTC and conversion tests.

#include "ImageTestSupport.h"

#include "engine/images/PVRTC.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace Tests
{

// Colour fields as the colour word holds them (colour A without the mode bit).
inline uint16_t OpaqueB(int r5, int g5, int b5) { return uint16_t(0x8000 | (r5 << 10) | (g5 << 5) | b5); }
inline uint16_t OpaqueA(int r5, int g5, int b4) { return uint16_t(0x8000 | (r5 << 10) | (g5 << 5) | (b4 << 1)); }
inline uint16_t TranslucentB(int a3, int r4, int g4, int b4) { return uint16_t((a3 << 12) | (r4 << 8) | (g4 << 4) | b4); }
inline uint16_t TranslucentA(int a3, int r4, int g4, int b3) { return uint16_t((a3 << 12) | (r4 << 8) | (g4 << 4) | (b3 << 1)); }

struct CPVRTCBlock
{
    uint32_t m_nModulation = 0;
    uint16_t m_nColourA = 0;
    uint16_t m_nColourB = 0;
    bool m_bModeFlag = false;
};

// A grid of gridWidth x gridHeight blocks (given row by row) laid out in twiddled order.
inline Bytes PVRTCData(const std::vector<CPVRTCBlock>& blocks, int gridWidth, int gridHeight)
{
    Bytes data(size_t(gridWidth) * size_t(gridHeight) * 8);
    for (int y = 0; y < gridHeight; ++y)
        for (int x = 0; x < gridWidth; ++x)
        {
            const CPVRTCBlock& b = blocks[size_t(y * gridWidth + x)];
            uint8_t* out = &data[size_t(CBitmapIO::PVRTCTwiddle(uint32_t(x), uint32_t(y), uint32_t(gridWidth),
                                                                uint32_t(gridHeight))) * 8];
            const uint32_t colours = (uint32_t(b.m_nColourB) << 16) | b.m_nColourA | (b.m_bModeFlag ? 1u : 0u);
            for (int i = 0; i < 4; ++i)
            {
                out[i] = uint8_t(b.m_nModulation >> (8 * i));
                out[4 + i] = uint8_t(colours >> (8 * i));
            }
        }
    return data;
}

// A PVR file: the 52-byte header and the data.
struct CPVRHeader
{
    uint32_t m_nHeaderSize = 52;
    uint32_t m_nHeight = 8;
    uint32_t m_nWidth = 8;
    uint32_t m_nFlags = 0x20D;
    uint32_t m_nDataSize = 0; // 0: the data's length
    char m_Magic[4] = {'P', 'V', 'R', '!'};
};
inline Bytes PVRFile(const CPVRHeader& h, const Bytes& data)
{
    Bytes b;
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    put(h.m_nHeaderSize);
    put(h.m_nHeight);
    put(h.m_nWidth);
    put(0);
    put(h.m_nFlags);
    put(h.m_nDataSize ? h.m_nDataSize : uint32_t(data.size()));
    put((h.m_nFlags & 0xFF) == 12 || (h.m_nFlags & 0xFF) == 24 ? 2 : 4);
    for (int i = 0; i < 4; ++i)
        put(0);
    b.insert(b.end(), h.m_Magic, h.m_Magic + 4);
    put(1);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Peak signal-to-noise ratio of the red, green and blue bytes (and alpha with `withAlpha`).
double PSNR(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, bool withAlpha);

} // namespace Tests
