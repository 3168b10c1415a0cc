#pragma once
// Moving blocks of pixels between pixel formats (with ordered dithering when bits are lost), and
// the working image with its area-averaging resample that the drivers use to bring a bitmap to a
// texture size. Compressed sources are decoded by block decoders that the image code supplies
// through SetCompressedDecoders.

#include "engine/images/PixelFormat.h"

#include <cstdint>

namespace Engine
{
namespace Graphics
{

// The largest image, in pixels, that the converter allocates a block for (16384 x 16384, 1 GiB of
// 32-bit pixels). Larger or negative sizes throw Engine::CException instead of allocating.
constexpr int64_t MAX_PIXEL_COUNT = int64_t(1) << 28;

// Bytes of a block of width x height 32-bit pixels, checked against MAX_PIXEL_COUNT; throws
// Engine::CException naming `caller` when the size is negative or too large.
uint64_t CheckedPixelBlockBytes(int width, int height, const char* caller);

// Block decoders of the compressed formats. Both write width x height pixels in the standard
// 32-bit format, row after row without padding.
struct CCompressedDecoders
{
    // DXT blocks of variant 0 (DXT1) to 4 (DXT5).
    void (*m_pDecompressDXT)(int width, int height, const void* blocks, int variant, uint32_t* target) = nullptr;
    // PVRTC data at 2 bits per pixel when the flag is set, else at 4.
    void (*m_pDecompressPVRTC)(const void* data, bool twoBitsPerPixel, int width, int height, uint32_t* target) = nullptr;
};

// Installs the decoders that ConvertPixels calls for DXT and PVRTC sources (the image code does
// so when it starts). While a decoder is missing, converting from its format fills the target
// rows with zeros and reads nothing.
void SetCompressedDecoders(const CCompressedDecoders& decoders);
const CCompressedDecoders& GetCompressedDecoders();

// Converts a width x height block from one format to another. A pitch is the distance in bytes
// from one row to the next (it may be negative); 0 means width x ((bits per pixel + 7) / 8).
// The dither modes (0 none, 1 the 4 x 4 matrix, 2 the 128 x 128 matrix; any other value counts as
// 0) apply to channels that lose bits: the colour mode to red, green and blue, the alpha mode to
// alpha. An empty block does nothing. Throws Engine::CException when the pair of formats cannot
// be converted (a compressed target other than the same DXT variant, or an uncompressed format
// whose pixels are not 1 to 4 bytes or whose channels do not fit in them) and when a temporary
// block would exceed MAX_PIXEL_COUNT.
void ConvertPixels(int width, int height, const CPixelFormat& sourceFormat, const void* source, int sourcePitch,
                   const CPixelFormat& targetFormat, void* target, int targetPitch, int colourDither,
                   int alphaDither);

// The area-averaging resample of CPixelConverter::ResampleTo on blocks of the caller's: width x
// height standard 32-bit pixels into targetWidth x targetHeight ones, rows packed without padding;
// with `swapRedBlue` the first and third byte of every result change places (the resampled pixels
// in g_PixelFormatARGB8888). The blocks must not overlap. Nothing happens when a size is not
// positive.
void ResamplePixels(const uint32_t* pixels, int width, int height, uint32_t* target, int targetWidth,
                    int targetHeight, bool swapRedBlue = false);

// Fills a table of 256 floats with i / 255.
void FillByteToUnitTable(float* table);

// A working image: width x height 32-bit pixels that it owns, and the format they are in.
class CPixelConverter
{
public:
    // 0 x 0, no pixels, the standard 32-bit format.
    CPixelConverter();
    ~CPixelConverter();
    CPixelConverter(const CPixelConverter&) = delete;
    CPixelConverter& operator=(const CPixelConverter&) = delete;

    // Gives the image width x height pixels with undefined contents; the block is replaced only
    // when the size differs. Throws Engine::CException for a negative or too large size (the
    // image is then left as it was).
    void Allocate(int width, int height);

    // Makes the target a copy: size, format and, when this image has pixels, the pixels.
    void CopyTo(CPixelConverter& target) const;

    // Resamples into the target at the given size with an area-averaging box filter; the target
    // ends in the standard 32-bit format (a same-size resample is a plain CopyTo). The target may
    // be this image. Throws Engine::CException when this image has no pixels or the target size
    // is not positive.
    void ResampleTo(int targetWidth, int targetHeight, CPixelConverter& target) const;

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    uint32_t* GetPixels() { return m_pPixels; }
    const uint32_t* GetPixels() const { return m_pPixels; }
    const CPixelFormat& GetPixelFormat() const { return m_PixelFormat; }
    // Says what format the pixels are in; they are not converted.
    void SetPixelFormat(const CPixelFormat& format) { m_PixelFormat = format; }
    const float* GetByteToUnitTable() const { return m_ByteToUnit; }

private:
    void FreePixels();
    void Swap(CPixelConverter& other);

    int m_nWidth = 0;
    int m_nHeight = 0;
    uint32_t* m_pPixels = nullptr;
    uint32_t m_nUnused = 0;
    float m_ByteToUnit[256];
    CPixelFormat m_PixelFormat;
};

} // namespace Graphics
} // namespace Engine
