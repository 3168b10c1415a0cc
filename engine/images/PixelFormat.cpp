/*
 * Builds pixel-format descriptors from channel bit masks or from the numeric codes of stored image
 * types. The codes map to the header's predefined constants, and an unknown code gives an all-zero
 * descriptor.
 */
#include "engine/images/PixelFormat.h"

#include <bit>

namespace Engine
{
namespace Graphics
{

namespace
{
// A mask's lowest set bit and the span up to its highest set bit; gaps inside the span count.
void ChannelFromMask(uint32_t mask, int32_t& bits, int32_t& shift)
{
    // Both counts would be 32 for a zero mask (bits 32 - 32 - 32 = -32), so an absent channel is
    // set to 0 and 0 instead.
    if (mask == 0)
    {
        bits = 0;
        shift = 0;
        return;
    }
    shift = std::countr_zero(mask);
    // Example: mask 0x07E0 has 5 trailing and 21 leading zeros, giving shift 5 and bits 32 - 21 -
    // 5 = 6.
    bits = 32 - std::countl_zero(mask) - shift;
}
} // namespace

void CPixelFormat::FromMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask)
{
    ChannelFromMask(redMask, m_nRedBits, m_nRedShift);
    ChannelFromMask(greenMask, m_nGreenBits, m_nGreenShift);
    ChannelFromMask(blueMask, m_nBlueBits, m_nBlueShift);
    ChannelFromMask(alphaMask, m_nAlphaBits, m_nAlphaShift);
}

void CPixelFormat::FromFormatCode(int code)
{
    *this = GetPixelFormatByType(code);
}

CPixelFormat GetPixelFormatByType(int type)
{
    switch (type)
    {
    case 0: return g_PixelFormatStandard32;
    case 1: return g_PixelFormatBGR888;
    case 2: return g_PixelFormatABGR4444;
    case 3: return g_PixelFormatABGR1555;
    case 4: return g_PixelFormatBGR565;
    case 5: return g_PixelFormatRGBA5551;
    case 6: return g_PixelFormatRGBA4444;
    case 7: return g_PixelFormatRGBA8888;
    default: return CPixelFormat();
    }
}

} // namespace Graphics
} // namespace Engine
