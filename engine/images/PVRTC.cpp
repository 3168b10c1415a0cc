// The PVRTC decoder: every pixel blends the bilinear upscalings of the colours A and B of the four
// blocks around it by its modulation value.

#include "engine/images/PVRTC.h"

#include "engine/images/CodecSupport.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace CBitmapIO
{

namespace
{
// Modulation values in eighths of the way from A to B.
constexpr int STANDARD_LEVELS[4] = {0, 3, 5, 8};
// Indices 1 and 2 both give half way; index 2 also makes the pixel transparent.
constexpr int PUNCH_THROUGH_LEVELS[4] = {0, 4, 4, 8};
// The 2-bit value of a punch-through pixel that also makes it transparent.
constexpr uint32_t PUNCH_THROUGH_INDEX = 2;

// 2-bits-per-pixel interpolated blocks: which neighbours rebuild an unstored pixel.
enum EInterpolation
{
    INTERPOLATION_NONE = 0,
    INTERPOLATION_BOTH = 1,
    INTERPOLATION_HORIZONTAL = 2,
    INTERPOLATION_VERTICAL = 3,
};

// In the modulation word of a one-direction block: bit 20 tells the direction and is replaced
// by bit 21 for the stored pixel at row 2, column 4.
constexpr uint32_t DIRECTION_BIT = 20;

// Widens by repeating the top bits below: 8 becomes 17, 15 becomes 31.
int Expand4To5(uint32_t c) { return int((c << 1) | (c >> 3)); }
// 4 becomes 18, 7 becomes 31.
int Expand3To5(uint32_t c) { return int((c << 2) | (c >> 1)); }

// A block's colours (red, green, blue in 5 bits, alpha in 4) and modulation.
struct CUnpackedBlock
{
    int m_A[4];
    int m_B[4];
    int m_nInterpolation;
    // Indexed [row][column]; at 4 bits per pixel only the first four columns are used.
    int8_t m_Levels[PVRTC_BLOCK_HEIGHT][8]; // modulation in eighths; unstored pixels hold 0
    bool m_Transparent[PVRTC_BLOCK_HEIGHT][8];
};

} // namespace

// Bit 15 of each 16-bit half chooses between an opaque layout with alpha 15 and a translucent one
// whose 3-bit alpha is doubled to 0..14. Colour A gives up its lowest bit to the mode flag, so its
// blue has one bit fewer than B's: 4 bits when opaque, 3 when translucent.
void PVRTCUnpackColours(uint32_t word, int a[4], int b[4])
{
    const uint32_t colourB = word >> 16;
    if (colourB & 0x8000)
    {
        b[0] = int((colourB >> 10) & 31);
        b[1] = int((colourB >> 5) & 31);
        b[2] = int(colourB & 31);
        b[3] = 15;
    }
    else
    {
        b[0] = Expand4To5((colourB >> 8) & 15);
        b[1] = Expand4To5((colourB >> 4) & 15);
        b[2] = Expand4To5(colourB & 15);
        b[3] = int((colourB >> 12) & 7) * 2;
    }
    const uint32_t colourA = word & 0xFFFF;
    if (colourA & 0x8000)
    {
        a[0] = int((colourA >> 10) & 31);
        a[1] = int((colourA >> 5) & 31);
        a[2] = Expand4To5((colourA >> 1) & 15);
        a[3] = 15;
    }
    else
    {
        a[0] = Expand4To5((colourA >> 8) & 15);
        a[1] = Expand4To5((colourA >> 4) & 15);
        a[2] = Expand3To5((colourA >> 1) & 7);
        a[3] = int((colourA >> 12) & 7) * 2;
    }
}

// Fixed-point bilinear blend scaled by 4 x block width (16 or 32). The shifts bring the result to
// 8 bits and the added top bits fill the low ones: four corners of red 31 at 4 bits per pixel give
// 31 * 16 = 496, halved to 248, plus 248 >> 5 = 7, so 255; alpha 15 gives 240 + 15 = 255.
void PVRTCInterpolate(const int p[4], const int q[4], const int r[4], const int s[4], int u, int v, bool twoBitsPerPixel,
                      int out[4])
{
    const int bw = PVRTCBlockWidth(twoBitsPerPixel);
    const int colourShift = twoBitsPerPixel ? 2 : 1;
    const int alphaShift = twoBitsPerPixel ? 1 : 0;
    for (int c = 0; c < 4; ++c)
    {
        const int t1 = p[c] * bw + u * (q[c] - p[c]);
        const int t2 = r[c] * bw + u * (s[c] - r[c]);
        int t = t1 * 4 + v * (t2 - t1);
        if (c < 3)
        {
            t >>= colourShift;
            t += t >> 5;
        }
        else
        {
            t >>= alphaShift;
            t += t >> 4;
        }
        out[c] = t;
    }
}

namespace
{
void UnpackBlock(const uint8_t* data, bool twoBits, CUnpackedBlock& block)
{
    uint32_t modulation = Detail::ReadLE32(data);
    const uint32_t colours = Detail::ReadLE32(data + 4);
    PVRTCUnpackColours(colours, block.m_A, block.m_B);
    // The mode flag is bit 0 of the colour word: punch-through at 4 bits per pixel, interpolated
    // at 2.
    const bool modeFlag = (colours & 1) != 0;
    memset(block.m_Levels, 0, sizeof(block.m_Levels));
    memset(block.m_Transparent, 0, sizeof(block.m_Transparent));
    block.m_nInterpolation = INTERPOLATION_NONE;

    if (!twoBits)
    {
        // Two bits per pixel, row by row, starting from the lowest bits.
        const int* levels = modeFlag ? PUNCH_THROUGH_LEVELS : STANDARD_LEVELS;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x, modulation >>= 2)
            {
                block.m_Levels[y][x] = int8_t(levels[modulation & 3]);
                block.m_Transparent[y][x] = modeFlag && (modulation & 3) == PUNCH_THROUGH_INDEX;
            }
        return;
    }
    if (!modeFlag)
    {
        // Direct mode: one bit for each of the 32 pixels, giving A or B only.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x, modulation >>= 1)
                block.m_Levels[y][x] = int8_t((modulation & 1) ? STANDARD_LEVELS[3] : STANDARD_LEVELS[0]);
        return;
    }
    // Bit 0 set means one direction, with bit 20 choosing vertical; clear means both directions.
    if (modulation & 1)
    {
        block.m_nInterpolation =
            (modulation >> DIRECTION_BIT) & 1 ? INTERPOLATION_VERTICAL : INTERPOLATION_HORIZONTAL;
        // The stored pixel at row 2, column 4 is the eleventh in checkerboard order and owns bits
        // 20 and 21; copying bit 21 into bit 20 makes it read 0 or 3.
        modulation = (modulation & ~(1u << DIRECTION_BIT)) | (((modulation >> (DIRECTION_BIT + 1)) & 1) << DIRECTION_BIT);
    }
    else
    {
        block.m_nInterpolation = INTERPOLATION_BOTH;
    }
    // Likewise the first stored pixel's bit 0 is replaced by its bit 1, so it too reads 0 or 3.
    modulation = (modulation & ~1u) | ((modulation >> 1) & 1);
    // Only pixels with x + y even are stored, two bits each, 16 pixels in all; the others keep 0
    // and are rebuilt in Modulation.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            if (((x + y) & 1) == 0)
            {
                block.m_Levels[y][x] = int8_t(STANDARD_LEVELS[modulation & 3]);
                modulation >>= 2;
            }
}

// The four blocks around a pixel as one neighbourhood of 2 x 2 blocks: P Q over R S.
struct CNeighbourhood
{
    // All ones never matches a real index, so the first update unpacks all four blocks.
    uint32_t m_Index[4] = {~0u, ~0u, ~0u, ~0u};
    CUnpackedBlock m_Blocks[4];

    const CUnpackedBlock& BlockAt(int localX, int localY, int blockWidth) const
    {
        // Local coordinates run from P's top-left corner over 2 x block width by 8 pixels; the
        // quotients pick the block row and column.
        return m_Blocks[(localY / PVRTC_BLOCK_HEIGHT) * 2 + localX / blockWidth];
    }
    int LevelAt(int localX, int localY, int blockWidth) const
    {
        return BlockAt(localX, localY, blockWidth).m_Levels[localY % PVRTC_BLOCK_HEIGHT][localX % blockWidth];
    }
};

// Makes the neighbourhood that of the blocks at `index` (in twiddled order). Moving on by a block
// keeps two of the four: those are taken over, not unpacked again.
void UpdateNeighbourhood(CNeighbourhood& n, const uint32_t index[4], const uint8_t* blocks, bool twoBits)
{
    if (std::equal(index, index + 4, n.m_Index))
        return;
    CNeighbourhood next;
    for (int i = 0; i < 4; ++i)
    {
        next.m_Index[i] = index[i];
        // Moving one block right, the old Q and S come back as the new P and R and are copied
        // rather than unpacked again.
        const uint32_t* known = std::find(n.m_Index, n.m_Index + 4, index[i]);
        if (known != n.m_Index + 4)
            next.m_Blocks[i] = n.m_Blocks[known - n.m_Index];
        else
            UnpackBlock(blocks + size_t(index[i]) * PVRTC_BLOCK_BYTES, twoBits, next.m_Blocks[i]);
    }
    n = next;
}

// The pixel's modulation in eighths, and whether it is a transparent punch-through pixel.
int Modulation(const CNeighbourhood& n, int localX, int localY, int blockWidth, bool& transparent)
{
    const CUnpackedBlock& block = n.BlockAt(localX, localY, blockWidth);
    const int x = localX % blockWidth;
    const int y = localY % PVRTC_BLOCK_HEIGHT;
    transparent = block.m_Transparent[y][x];
    // Stored pixels, and every pixel of a block without interpolation, give their level directly.
    if (block.m_nInterpolation == INTERPOLATION_NONE || ((x + y) & 1) == 0)
        return block.m_Levels[y][x];
    // DecompressPVRTC passes localX in [bw / 2, 3 bw / 2) and localY in [2, 6), so these
    // neighbours stay inside the 2 x 2 blocks even when they belong to another block.
    const int left = n.LevelAt(localX - 1, localY, blockWidth);
    const int right = n.LevelAt(localX + 1, localY, blockWidth);
    const int up = n.LevelAt(localX, localY - 1, blockWidth);
    const int down = n.LevelAt(localX, localY + 1, blockWidth);
    switch (block.m_nInterpolation)
    {
    // Rounded halves: 3 and 8 eighths give 6.
    case INTERPOLATION_HORIZONTAL: return (left + right + 1) / 2;
    case INTERPOLATION_VERTICAL: return (up + down + 1) / 2;
    default: return (up + down + left + right + 2) / 4;
    }
}
} // namespace

int PVRTCGridWidth(int width, bool twoBitsPerPixel)
{
    // A 4-pixel-wide level at 4 bits per pixel holds one block across, raised to the minimum of 2.
    return std::max(PVRTC_MIN_GRID, width / PVRTCBlockWidth(twoBitsPerPixel));
}

int PVRTCGridHeight(int height)
{
    return std::max(PVRTC_MIN_GRID, height / PVRTC_BLOCK_HEIGHT);
}

uint32_t PVRTCTwiddle(uint32_t x, uint32_t y, uint32_t gridWidth, uint32_t gridHeight)
{
    // For a 4 x 2 grid there is one interleaved bit: block (3, 1) gives y bit 1 and x bit 1, so 3,
    // plus x >> 1 = 1 shifted up by 2, so 7.
    const uint32_t shorter = std::min(gridWidth, gridHeight);
    const int bits = std::countr_zero(shorter);
    uint32_t index = 0;
    for (int bit = 0; bit < bits; ++bit)
        index |= (((y >> bit) & 1) << (2 * bit)) | (((x >> bit) & 1) << (2 * bit + 1));
    const uint32_t rest = gridWidth > gridHeight ? x >> bits : y >> bits;
    return index | (rest << (2 * bits));
}

bool PVRTCValidSize(int width, int height)
{
    return width > 0 && height > 0 && std::has_single_bit(uint32_t(width)) && std::has_single_bit(uint32_t(height));
}

uint64_t PVRTCDecodeBytes(int width, int height, bool twoBitsPerPixel)
{
    if (!PVRTCValidSize(width, height))
        return 0;
    // For 8 x 8 at 2 bits per pixel: max(2, 1) x max(2, 2) = 4 blocks, 32 bytes.
    return uint64_t(PVRTCGridWidth(width, twoBitsPerPixel)) * uint64_t(PVRTCGridHeight(height)) * PVRTC_BLOCK_BYTES;
}

void DecompressPVRTC(const void* data, bool twoBitsPerPixel, int width, int height, uint32_t* target)
{
    if (width < 1 || height < 1)
        return;
    if (!PVRTCValidSize(width, height))
    {
        memset(target, 0, size_t(width) * size_t(height) * 4);
        return;
    }
    const uint8_t* blocks = static_cast<const uint8_t*>(data);
    const int bw = PVRTCBlockWidth(twoBitsPerPixel);
    const uint32_t gridWidth = uint32_t(PVRTCGridWidth(width, twoBitsPerPixel));
    const uint32_t gridHeight = uint32_t(PVRTCGridHeight(height));
    // Both sides are powers of two here, so these masks wrap coordinates around the texture.
    const uint32_t xMask = uint32_t(width) - 1;
    const uint32_t yMask = uint32_t(height) - 1;

    CNeighbourhood n;
    uint8_t* out = reinterpret_cast<uint8_t*>(target);
    for (int y = 0; y < height; ++y)
    {
        // The block row whose centre lies at or above y, found by subtracting half a block height
        // with wrap: row 1 of a 16-row texture gives (1 - 2) & 15 = 15, block row 3, blended with
        // block row 0 below.
        const uint32_t by = ((uint32_t(y) - 2) & yMask) / PVRTC_BLOCK_HEIGHT;
        // gridHeight is a power of two as well (height / 4, or 2), so the mask wraps the last row
        // to the first.
        const uint32_t by1 = (by + 1) & (gridHeight - 1);
        const int v = PVRTCOffsetV(y);
        uint32_t lastBx = ~0u;
        for (int x = 0; x < width; ++x, out += 4)
        {
            const uint32_t bx = ((uint32_t(x) - uint32_t(bw / 2)) & xMask) / uint32_t(bw);
            // The neighbourhood changes only when the block column changes; lastBx restarts each
            // row because by may have changed.
            if (bx != lastBx)
            {
                lastBx = bx;
                const uint32_t bx1 = (bx + 1) & (gridWidth - 1);
                const uint32_t index[4] = {PVRTCTwiddle(bx, by, gridWidth, gridHeight),
                                           PVRTCTwiddle(bx1, by, gridWidth, gridHeight),
                                           PVRTCTwiddle(bx, by1, gridWidth, gridHeight),
                                           PVRTCTwiddle(bx1, by1, gridWidth, gridHeight)};
                UpdateNeighbourhood(n, index, blocks, twoBitsPerPixel);
            }
            const int u = PVRTCOffsetU(x, bw);
            int colour[2][4];
            PVRTCInterpolate(n.m_Blocks[0].m_A, n.m_Blocks[1].m_A, n.m_Blocks[2].m_A, n.m_Blocks[3].m_A, u, v,
                             twoBitsPerPixel, colour[0]);
            PVRTCInterpolate(n.m_Blocks[0].m_B, n.m_Blocks[1].m_B, n.m_Blocks[2].m_B, n.m_Blocks[3].m_B, u, v,
                             twoBitsPerPixel, colour[1]);
            bool transparent = false;
            // Offsets from P's centre, shifted by half a block, give the position within the
            // neighbourhood.
            const int m = Modulation(n, u + bw / 2, v + 2, bw, transparent);
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<uint8_t>((colour[0][c] * 8 + m * (colour[1][c] - colour[0][c])) >> 3);
            // The colour stays the half-way blend; only alpha drops.
            if (transparent)
                out[3] = 0;
        }
    }
}

} // namespace CBitmapIO
