#pragma once
// Steps of making a driver texture or render target that the hardware drivers (Direct3D 8 and
// OpenGL) share: texture sizes rounded to powers of two, the test that a bitmap still holds its
// pixels, freeing a bitmap's pixels after an upload, and the pixels of a bitmap brought to the
// texture's size (resampled with the box filter, logged) and, when asked, to the texture's format.

#include "engine/core/Rect.h"
#include "engine/images/PixelConverter.h"
#include "engine/images/PixelFormat.h"
#include "engine/images/Bitmap.h"

#include <cstdint>
#include <memory>

namespace Engine
{
namespace Graphics
{

// The largest texture side that rounding up produces; larger sizes are refused by the uploads.
constexpr int MAX_HARDWARE_TEXTURE_SIDE = 1 << 14;

// The smallest power of two not below `value`; 0 (and anything negative) gives 0, and a value
// above MAX_HARDWARE_TEXTURE_SIDE gives that value unchanged.
int NextPowerOfTwo(int value);

// A render target's texture: each asked side rounded up to a power of two, then both set to the
// larger (square).
struct STargetTextureSize
{
    int m_nWidth = 0;
    int m_nHeight = 0;
};
STargetTextureSize GetTargetTextureSize(int width, int height);
// The part of such a texture that the asked size covers, in texture coordinates:
// (0, 0, width / texture width, height / texture height); the whole texture without one.
Geometry::CRectF GetTargetTexCoordRect(int width, int height, const STargetTextureSize& texture);

// The part of `rect` inside a width x height bitmap, into `inside`; false when nothing of it is
// inside (`inside` is then not set). The updates of part of a texture take only that part.
bool ClampToBitmap(const Geometry::CRect& rect, int width, int height, Geometry::CRect& inside);

// Bytes of a width x height block in a format: DXT blocks by DXTDataBytes, PVRTC data by
// PVRTCDecodeBytes (0 for a size it cannot decode), plain pixels by whole bytes per pixel. 0 for
// an empty size.
uint64_t PixelDataBytes(int width, int height, const CPixelFormat& format);

// Whether the bitmap has pixels, a size above 0 and as many bytes as its size and format need.
bool HasBitmapPixels(const CBitmap* bitmap);
// Throws Engine::CException "<caller> : Bitmap is not loaded (%d, %d)" with the bitmap's size (0, 0
// without a bitmap) unless HasBitmapPixels.
void RequireBitmapPixels(const CBitmap* bitmap, const char* caller);
// Frees the bitmap's pixels after an upload; its size and format stay.
void FreeBitmapPixels(CBitmap& bitmap);

// The pixels that go into a texture of width x height: the bitmap's own when its size is that
// size, else a copy resampled with the area-averaging box filter in the standard 32-bit format,
// after the log line "Resizing bitmap from (%d, %d) to (%d, %d)". The bitmap must hold its pixels
// (HasBitmapPixels) and stay alive while this object is used. The resampled copy lives in a block
// the thread keeps for the next texture (up to 2048 x 2048 pixels), so objects of this class are
// meant to live only while one texture is made.
class CUploadPixels
{
public:
    // With `deferResize`, a resize is logged at once but made only when the pixels are asked for,
    // unless WriteInto writes it straight into the texture first.
    CUploadPixels(const CBitmap& bitmap, int width, int height, bool deferResize = false);
    CUploadPixels(const CUploadPixels&) = delete;
    CUploadPixels& operator=(const CUploadPixels&) = delete;

    // Brings the pixels to `format` (a block of their own) unless they are in it already, with the
    // two dither modes of ConvertPixels. Throws Engine::CException when the pair cannot be
    // converted.
    void ConvertTo(const CPixelFormat& format, int colourDither, int alphaDither);

    // Makes a deferred resize of a bitmap in the standard format straight into `target`, rows of
    // `pitch` bytes, in `format`, when that is the standard format or g_PixelFormatARGB8888 with
    // rows packed without padding: what converting the resized pixels into it would give. False,
    // writing nothing, in every other case; the caller then converts GetPixels.
    bool WriteInto(const CPixelFormat& format, void* target, int pitch);

    const void* GetPixels();
    const CPixelFormat& GetFormat() const { return m_Format; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    bool WasResized() const { return m_bResized; }
    // The bytes the pixels take (PixelDataBytes).
    uint64_t GetByteCount() const { return PixelDataBytes(m_nWidth, m_nHeight, m_Format); }

private:
    static std::unique_ptr<uint32_t[]> AllocateBlock(uint64_t pixels);
    // A block for the resampled pixels: the thread's kept block when it is free and the size is
    // kept, else one of this object's own.
    uint32_t* LeaseBlock(uint64_t pixels);

    // Resizes the bitmap's pixels into the kept block (or one of this object's own).
    void Resize();

    const CBitmap& m_Bitmap;
    int m_nWidth;
    int m_nHeight;
    bool m_bResized;
    bool m_bResizePending;
    CPixelFormat m_Format;
    const void* m_pPixels;
    // The thread's block while this object has it; handed back when the object ends (or its
    // constructor throws).
    struct SScratchLease
    {
        uint32_t* m_pBlock = nullptr;
        SScratchLease() = default;
        SScratchLease(const SScratchLease&) = delete;
        SScratchLease& operator=(const SScratchLease&) = delete;
        ~SScratchLease();
    };
    SScratchLease m_Scratch;
    std::unique_ptr<uint32_t[]> m_pResampled;
    std::unique_ptr<uint8_t[]> m_pConverted;
};

} // namespace Graphics
} // namespace Engine
