#pragma once
// S3TC (DXT1 to DXT5) blocks: their sizes and the block decoder. The DDS reader, the pixel
// converter (for bitmaps that keep their blocks) and the drivers' uploads size block data with
// DXTDataBytes, so that every one of them rounds a partial block the same way.

#include "engine/images/Image.h"

#include <cstdint>

namespace CBitmapIO
{

// DXT variants: 0 is DXT1 up to 4 for DXT5. DXT2 and DXT4 hold premultiplied colours.
enum EDXTVariant
{
    DXT_VARIANT_DXT1 = 0,
    DXT_VARIANT_DXT2 = 1,
    DXT_VARIANT_DXT3 = 2,
    DXT_VARIANT_DXT4 = 3,
    DXT_VARIANT_DXT5 = 4,
    DXT_VARIANT_COUNT = 5
};

// A block covers 4 x 4 pixels: 8 bytes for DXT1, 16 for the others.
constexpr int DXT_BLOCK_SIDE = 4;
constexpr int DXTBlockBytes(int variant) { return variant == DXT_VARIANT_DXT1 ? 8 : 16; }
// Bits per pixel that a pixel format of DXT data carries (4 for DXT1, 8 for the others).
constexpr int DXTBitsPerPixel(int variant) { return variant == DXT_VARIANT_DXT1 ? 4 : 8; }

// Bytes of one slice of width x height pixels: ((width + 3) / 4) x ((height + 3) / 4) blocks. 0 for
// a side below 1. Callers bound the sides first (the checked multiply of the codecs); for any int
// sides the figure fits in 64 bits.
uint64_t DXTDataBytes(int width, int height, int variant);

// Decodes width x height pixels from DXTDataBytes(width, height, variant) bytes of blocks into
// standard 32-bit pixels, rows from the top without padding. Blocks that reach past the right or
// bottom edge write only the pixels inside the image. A variant outside 0 to 4 writes nothing.
void DecompressDXT(int width, int height, const void* blocks, int variant, uint32_t* target);
// The same into a record whose width, height and buffer of width x height 32-bit pixels are set;
// false (nothing written) when the record does not hold that many pixels or the variant is unknown.
bool DecompressDXT(CImage& image, const void* blocks, int variant);

} // namespace CBitmapIO
