// The DXT block decoder. Its rounding is the engine's own (colours expand by plain multiplication,
// the thirds round to nearest), so decoded pictures match what the engine has always shown.

#include "engine/images/DXT.h"

#include "engine/images/CodecSupport.h"

#include <algorithm>
#include <cstring>

namespace CBitmapIO
{

namespace
{
struct CColour
{
    uint32_t m_nRed;
    uint32_t m_nGreen;
    uint32_t m_nBlue;
    uint32_t m_nAlpha;
};

// 5-6-5 with red in the top bits; the low bits are not filled in.
CColour Expand565(uint32_t c)
{
    return {(c >> 11) * 8, ((c >> 5) & 63) * 4, (c & 31) * 8, 255};
}

// (weight0 * a + weight1 * b + bias) / divisor per colour channel.
CColour Blend(const CColour& a, const CColour& b, uint32_t weight0, uint32_t weight1, uint32_t bias, uint32_t divisor,
              uint32_t alpha)
{
    return {(weight0 * a.m_nRed + weight1 * b.m_nRed + bias) / divisor,
            (weight0 * a.m_nGreen + weight1 * b.m_nGreen + bias) / divisor,
            (weight0 * a.m_nBlue + weight1 * b.m_nBlue + bias) / divisor, alpha};
}

// The four colours of a colour part. DXT1 switches to three colours and a transparent one when
// the first colour is not above the second; the other variants always use four.
void ColourTable(const uint8_t* part, bool dxt1, CColour table[4])
{
    const uint32_t c0 = Detail::ReadLE16(part);
    const uint32_t c1 = Detail::ReadLE16(part + 2);
    table[0] = Expand565(c0);
    table[1] = Expand565(c1);
    if (!dxt1 || c0 > c1)
    {
        table[2] = Blend(table[0], table[1], 2, 1, 1, 3, 255);
        table[3] = Blend(table[0], table[1], 1, 2, 1, 3, 255);
    }
    else
    {
        table[2] = Blend(table[0], table[1], 1, 1, 0, 2, 255);
        table[3] = Blend(table[0], table[1], 1, 2, 1, 3, 0);
    }
}

// The 16 alphas of a DXT2/DXT3 alpha part: 4 bits each, the first pixel of a row lowest.
void ExplicitAlpha(const uint8_t* part, uint32_t alpha[16])
{
    for (int row = 0; row < 4; ++row)
    {
        const uint32_t word = Detail::ReadLE16(part + 2 * row);
        for (int column = 0; column < 4; ++column)
            alpha[row * 4 + column] = ((word >> (4 * column)) & 15) * 17;
    }
}

// The 16 alphas of a DXT4/DXT5 alpha part: two end values and 3-bit indices into their table.
void InterpolatedAlpha(const uint8_t* part, uint32_t alpha[16])
{
    const uint32_t a0 = part[0];
    const uint32_t a1 = part[1];
    uint32_t table[8] = {a0, a1};
    if (a0 > a1)
    {
        for (uint32_t i = 1; i <= 6; ++i)
            table[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
    }
    else
    {
        for (uint32_t i = 1; i <= 4; ++i)
            table[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
        table[6] = 0;
        table[7] = 255;
    }
    // Two groups of 24 bits, each serving two rows.
    for (int group = 0; group < 2; ++group)
    {
        const uint8_t* bytes = part + 2 + 3 * group;
        const uint32_t bits = uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16);
        for (int i = 0; i < 8; ++i)
            alpha[group * 8 + i] = table[(bits >> (3 * i)) & 7];
    }
}

// A standard 32-bit pixel: bytes red, green, blue, alpha in memory.
uint32_t Pack(const CColour& colour, uint32_t alpha)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(colour.m_nRed), static_cast<uint8_t>(colour.m_nGreen),
                              static_cast<uint8_t>(colour.m_nBlue), static_cast<uint8_t>(alpha)};
    uint32_t pixel;
    memcpy(&pixel, bytes, 4);
    return pixel;
}

// Undoes the premultiplication of DXT2 and DXT4.
void Unpremultiply(CColour& colour, uint32_t alpha)
{
    if (alpha == 0)
        return;
    colour.m_nRed = std::min<uint32_t>(255, colour.m_nRed * 256 / alpha);
    colour.m_nGreen = std::min<uint32_t>(255, colour.m_nGreen * 256 / alpha);
    colour.m_nBlue = std::min<uint32_t>(255, colour.m_nBlue * 256 / alpha);
}
} // namespace

uint64_t DXTDataBytes(int width, int height, int variant)
{
    if (width < 1 || height < 1)
        return 0;
    const uint64_t across = (uint64_t(width) + DXT_BLOCK_SIDE - 1) / DXT_BLOCK_SIDE;
    const uint64_t down = (uint64_t(height) + DXT_BLOCK_SIDE - 1) / DXT_BLOCK_SIDE;
    return across * down * uint64_t(DXTBlockBytes(variant));
}

void DecompressDXT(int width, int height, const void* blocks, int variant, uint32_t* target)
{
    if (variant < 0 || variant >= DXT_VARIANT_COUNT || width < 1 || height < 1)
        return;
    const bool dxt1 = variant == DXT_VARIANT_DXT1;
    const bool explicitAlpha = variant == DXT_VARIANT_DXT2 || variant == DXT_VARIANT_DXT3;
    const bool premultiplied = variant == DXT_VARIANT_DXT2 || variant == DXT_VARIANT_DXT4;
    const size_t blockBytes = size_t(DXTBlockBytes(variant));
    const uint8_t* block = static_cast<const uint8_t*>(blocks);

    for (int top = 0; top < height; top += DXT_BLOCK_SIDE)
    {
        for (int left = 0; left < width; left += DXT_BLOCK_SIDE, block += blockBytes)
        {
            const uint8_t* colourPart = dxt1 ? block : block + 8;
            CColour table[4];
            ColourTable(colourPart, dxt1, table);
            uint32_t alpha[16];
            if (explicitAlpha)
                ExplicitAlpha(block, alpha);
            else if (!dxt1)
                InterpolatedAlpha(block, alpha);
            const uint32_t indices = Detail::ReadLE32(colourPart + 4);
            uint32_t packed[4];
            for (int i = 0; i < 4; ++i)
                packed[i] = Pack(table[i], dxt1 ? table[i].m_nAlpha : 0);

            const int rows = std::min(DXT_BLOCK_SIDE, height - top);
            const int columns = std::min(DXT_BLOCK_SIDE, width - left);
            for (int row = 0; row < rows; ++row)
            {
                uint32_t* out = target + size_t(top + row) * size_t(width) + size_t(left);
                for (int column = 0; column < columns; ++column)
                {
                    const int k = row * 4 + column;
                    const uint32_t index = (indices >> (2 * k)) & 3;
                    if (dxt1)
                    {
                        out[column] = packed[index];
                    }
                    else if (!premultiplied)
                    {
                        out[column] = packed[index] | Pack({0, 0, 0, 0}, alpha[k]);
                    }
                    else
                    {
                        CColour colour = table[index];
                        Unpremultiply(colour, alpha[k]);
                        out[column] = Pack(colour, alpha[k]);
                    }
                }
            }
        }
    }
}

bool DecompressDXT(CImage& image, const void* blocks, int variant)
{
    if (variant < 0 || variant >= DXT_VARIANT_COUNT || image.m_nWidth < 1 || image.m_nHeight < 1 || !image.m_pPixels ||
        uint64_t(image.m_nWidth) * uint64_t(image.m_nHeight) * 4 > image.m_nPixelBytes)
        return false;
    DecompressDXT(image.m_nWidth, image.m_nHeight, blocks, variant, image.GetPixels32());
    return true;
}

} // namespace CBitmapIO
