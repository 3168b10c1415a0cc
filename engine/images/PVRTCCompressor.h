#pragma once
// The PVRTC compressor: turns 32-bit pixels into PVRTC data at 4 or 2 bits per pixel (block layout
// in PVRTC.h). PVRTC cannot be encoded block by block, since every pixel blends the bilinear
// upscalings of two colour images; the compressor works on whole images in floating point and
// ends with colours the block format can hold and modulation chosen against them. Used by the PVR
// writer (CBitmapIO::SavePVR). Depends on nothing but the PVRTC block layout.

#include <cstdint>

// The largest side the compressor takes.
constexpr int PVRTC_MAX_SIDE = 2048;

// Bytes of the PVRTC data of a width x height image: at 4 bits per pixel
// max(width, 8) x max(height, 8) / 2, at 2 bits max(width, 16) x max(height, 8) / 4; with mip maps
// the sum over the levels, each side halved (not below 1) until both are 1. 0 for a side below 1.
int64_t PVRTCGetDataSize(int width, int height, bool mipMaps, bool twoBitMode);

// Compresses width x height pixels, whose bytes are blue, green, red, alpha, into
// PVRTCGetDataSize(width, height, mipMaps, twoBitMode) bytes at `output`. Refuses (false, output not
// touched) a side that is not a power of two or is above PVRTC_MAX_SIDE, and a non-square image
// unless `allowNonSquare`. Without `hasAlpha` every pixel counts as opaque; with it, at 4 bits per
// pixel, nearly transparent pixels may become punch-through pixels. Images below the smallest block
// grid (8 x 8 pixels at 4 bits per pixel, 16 x 8 at 2) are compressed repeated up to it, which is
// how the decoder reads them back.
bool PVRTCCompress(const uint8_t* pixels, uint8_t* output, int width, int height, bool mipMaps, bool hasAlpha,
                   bool allowNonSquare, bool twoBitMode);
