#pragma once
// The pixel-format descriptor carried by every image, bitmap and texture format, and the twelve
// predefined descriptors. The descriptors are compile-time constants, so they hold their values
// before any static initialiser runs and can be used from one.

#include <cstdint>

namespace Engine
{
namespace Graphics
{

// Channels are numbered red, green, blue, alpha in this order.
enum EPixelChannel
{
    PIXEL_CHANNEL_RED = 0,
    PIXEL_CHANNEL_GREEN = 1,
    PIXEL_CHANNEL_BLUE = 2,
    PIXEL_CHANNEL_ALPHA = 3,
    PIXEL_CHANNEL_COUNT = 4
};

// Kinds of compression.
enum EPixelCompression
{
    PIXEL_COMPRESSION_NONE = 0,
    PIXEL_COMPRESSION_DXT = 1,
    PIXEL_COMPRESSION_PVRTC = 2
};

// Twelve 32-bit fields: for red, green, blue and alpha a bit count and a shift (a count of 0 means
// the channel is absent), then bits per pixel, compression kind, DXT variant (0 DXT1 up to 4 DXT5)
// and the PVRTC flag (non-zero: 4 bits per pixel, zero: 2).
class CPixelFormat
{
public:
    constexpr CPixelFormat() = default;
    constexpr CPixelFormat(int32_t redBits, int32_t redShift, int32_t greenBits, int32_t greenShift,
                           int32_t blueBits, int32_t blueShift, int32_t alphaBits, int32_t alphaShift,
                           int32_t bitsPerPixel)
        : m_nRedBits(redBits), m_nRedShift(redShift), m_nGreenBits(greenBits), m_nGreenShift(greenShift),
          m_nBlueBits(blueBits), m_nBlueShift(blueShift), m_nAlphaBits(alphaBits), m_nAlphaShift(alphaShift),
          m_nBitsPerPixel(bitsPerPixel)
    {
    }

    // Sets each channel's shift to the index of the mask's lowest set bit and its count to the
    // number of bits from there up to the highest set bit (0 and 0 for a zero mask). Bits per pixel
    // and the compression fields are left as they are.
    void FromMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask, uint32_t alphaMask);
    // Becomes the descriptor of a stored format code (the numbering of GetPixelFormatByType;
    // sprite compression profiles keep the code in their files). Any other code gives all zeros.
    void FromFormatCode(int code);

    // All twelve fields equal.
    constexpr bool operator==(const CPixelFormat& other) const = default;

    constexpr int32_t GetChannelBits(int channel) const
    {
        return channel == PIXEL_CHANNEL_RED     ? m_nRedBits
               : channel == PIXEL_CHANNEL_GREEN ? m_nGreenBits
               : channel == PIXEL_CHANNEL_BLUE  ? m_nBlueBits
                                                : m_nAlphaBits;
    }
    constexpr int32_t GetChannelShift(int channel) const
    {
        return channel == PIXEL_CHANNEL_RED     ? m_nRedShift
               : channel == PIXEL_CHANNEL_GREEN ? m_nGreenShift
               : channel == PIXEL_CHANNEL_BLUE  ? m_nBlueShift
                                                : m_nAlphaShift;
    }
    // ((1 << count) - 1) << shift; 0 for an absent channel or one that does not fit in 32 bits.
    constexpr uint32_t GetChannelMask(int channel) const
    {
        const int32_t bits = GetChannelBits(channel);
        const int32_t shift = GetChannelShift(channel);
        if (bits <= 0 || shift < 0 || int64_t(bits) + shift > 32)
            return 0;
        return static_cast<uint32_t>(((uint64_t(1) << bits) - 1) << shift);
    }

    constexpr bool HasAlpha() const { return m_nAlphaBits != 0; }
    constexpr bool IsCompressed() const { return m_nCompression != PIXEL_COMPRESSION_NONE; }
    // Whole bytes a pixel occupies in a row: (bits per pixel + 7) / 8.
    constexpr int32_t GetBytesPerPixel() const { return (m_nBitsPerPixel + 7) / 8; }

    int32_t m_nRedBits = 0;
    int32_t m_nRedShift = 0;
    int32_t m_nGreenBits = 0;
    int32_t m_nGreenShift = 0;
    int32_t m_nBlueBits = 0;
    int32_t m_nBlueShift = 0;
    int32_t m_nAlphaBits = 0;
    int32_t m_nAlphaShift = 0;
    int32_t m_nBitsPerPixel = 0;
    int32_t m_nCompression = PIXEL_COMPRESSION_NONE;
    int32_t m_nDXTVariant = 0;
    int32_t m_nPVRTC4Bits = 0;
};

static_assert(sizeof(CPixelFormat) == 12 * 4, "the descriptor is twelve 32-bit fields");

// The predefined descriptors. Shifts count from the lowest bit of the pixel read as a little-endian
// number, so g_PixelFormatStandard32 has the bytes red, green, blue, alpha in memory.
inline constexpr CPixelFormat g_PixelFormatRGBA8888(8, 24, 8, 16, 8, 8, 8, 0, 32);
inline constexpr CPixelFormat g_PixelFormatR8A8B8G8(8, 24, 8, 0, 8, 8, 8, 16, 32);
inline constexpr CPixelFormat g_PixelFormatRGB888(8, 16, 8, 8, 8, 0, 0, 0, 24);
inline constexpr CPixelFormat g_PixelFormatRGB565(5, 11, 6, 5, 5, 0, 0, 0, 16);
inline constexpr CPixelFormat g_PixelFormatRGBA5551(5, 11, 5, 6, 5, 1, 1, 0, 16);
inline constexpr CPixelFormat g_PixelFormatRGBA4444(4, 12, 4, 8, 4, 4, 4, 0, 16);
// The format of every decoded image, bitmap and working image.
inline constexpr CPixelFormat g_PixelFormatStandard32(8, 0, 8, 8, 8, 16, 8, 24, 32);
// Bytes blue, green, red, alpha in memory.
inline constexpr CPixelFormat g_PixelFormatARGB8888(8, 16, 8, 8, 8, 0, 8, 24, 32);
inline constexpr CPixelFormat g_PixelFormatBGR888(8, 0, 8, 8, 8, 16, 0, 0, 24);
inline constexpr CPixelFormat g_PixelFormatBGR565(5, 0, 6, 5, 5, 11, 0, 0, 16);
inline constexpr CPixelFormat g_PixelFormatABGR1555(5, 0, 5, 5, 5, 10, 1, 15, 16);
inline constexpr CPixelFormat g_PixelFormatABGR4444(4, 0, 4, 4, 4, 8, 4, 12, 16);

// The pixel types of stored images: 0 standard 32-bit, 1 BGR888, 2 ABGR4444, 3 ABGR1555,
// 4 BGR565, 5 RGBA5551, 6 RGBA4444, 7 RGBA8888; any other number gives an all-zero descriptor.
CPixelFormat GetPixelFormatByType(int type);

} // namespace Graphics
} // namespace Engine
