#pragma once
// PVRTC data (4 or 2 bits per pixel): the block grid, its twiddled order, the colour layout of a
// block, and the decoder. Shared by the PVR reader, the pixel converter and the PVRTC compressor.
//
// A block is 8 bytes: a little-endian modulation word, then a colour word holding the mode flag
// (bit 0), colour A (bits 1 to 15) and colour B (bits 16 to 31). A block covers 4 x 4 pixels at
// 4 bits per pixel and 8 x 4 at 2. The grid has at least 2 x 2 blocks; the texture wraps.

#include <cstdint>

namespace CBitmapIO
{

constexpr int PVRTC_BLOCK_BYTES = 8;
constexpr int PVRTC_BLOCK_HEIGHT = 4;
constexpr int PVRTC_MIN_GRID = 2;

inline int PVRTCBlockWidth(bool twoBitsPerPixel) { return twoBitsPerPixel ? 8 : 4; }

// Blocks across and down: max(2, width / block width) and max(2, height / 4).
int PVRTCGridWidth(int width, bool twoBitsPerPixel);
int PVRTCGridHeight(int height);

// Position of block (x, y) in a grid of `gridWidth` x `gridHeight` blocks (powers of two): the
// bits of y and x interleaved (y in the even positions) over the shorter side's bits, the rest of
// the longer side's coordinate above them.
uint32_t PVRTCTwiddle(uint32_t x, uint32_t y, uint32_t gridWidth, uint32_t gridHeight);

// True when both sides are powers of two from 1 up, the only sizes the decoder can index.
bool PVRTCValidSize(int width, int height);

// Bytes of the data of one width x height level: the whole block grid times 8. 0 when
// PVRTCValidSize fails.
uint64_t PVRTCDecodeBytes(int width, int height, bool twoBitsPerPixel);

// Colours A and B of a block's colour word: red, green and blue widened to 5 bits, alpha on a
// 4-bit scale.
void PVRTCUnpackColours(uint32_t colourWord, int a[4], int b[4]);

// The 8-bit colour that the decoder interpolates between the colours (as PVRTCUnpackColours gives
// them) of blocks P (top left), Q (top right), R (bottom left) and S (bottom right) at offset
// (u, v) from P's centre, 0 <= u < block width and 0 <= v < 4.
void PVRTCInterpolate(const int p[4], const int q[4], const int r[4], const int s[4], int u, int v, bool twoBitsPerPixel,
                      int out[4]);

// Offsets of pixel x (or row y) from the centre of the block before it, as PVRTCInterpolate takes them.
inline int PVRTCOffsetU(int x, int blockWidth) { return ((x & (blockWidth - 1)) | ((~x & (blockWidth / 2)) << 1)) - blockWidth / 2; }
inline int PVRTCOffsetV(int y) { return ((y & 3) | ((~y & 2) << 1)) - 2; }

// Decodes PVRTCDecodeBytes(width, height, twoBitsPerPixel) bytes into width x height standard 32-bit
// pixels, rows from the top without padding. Sides that are not powers of two get zero pixels and
// nothing is read.
void DecompressPVRTC(const void* data, bool twoBitsPerPixel, int width, int height, uint32_t* target);

} // namespace CBitmapIO
