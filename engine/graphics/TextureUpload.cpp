/*
 * Prepares bitmap pixels for upload into hardware textures. Free helpers compute square
 * power-of-two sizes, the texture coordinates of the used part, byte counts per format, and
 * whether a bitmap holds enough pixels. CUploadPixels starts from the bitmap's own pixels; when
 * another size is asked, it resamples to the standard 32-bit format, either at once or on the
 * first GetPixels. WriteInto can instead resample straight into a target, and ConvertTo turns the
 * current pixels into another format in a block it owns. Resampled pixels use a per-thread scratch
 * block when it is free and small enough, otherwise a block of the object's own.
 */
#include "engine/graphics/TextureUpload.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/images/DXT.h"
#include "engine/images/Image.h"
#include "engine/images/PVRTC.h"

#include <algorithm>
#include <new>

namespace Engine
{
namespace Graphics
{

// Values up to MAX_HARDWARE_TEXTURE_SIDE round up: 100 gives 128, 128 stays 128, and 0 or less
// gives 0. Larger values come back unchanged.
int NextPowerOfTwo(int value)
{
    if (value <= 0)
        return 0;
    if (value > MAX_HARDWARE_TEXTURE_SIDE)
        return value;
    int power = 1;
    while (power < value)
        power <<= 1;
    return power;
}

// The texture is square, with the larger rounded side: 100 x 300 becomes 512 x 512.
STargetTextureSize GetTargetTextureSize(int width, int height)
{
    const int side = std::max(NextPowerOfTwo(width), NextPowerOfTwo(height));
    return STargetTextureSize{side, side};
}

// Returns the part of the texture the image covers: 100 x 300 inside 512 x 512 gives (0, 0, 0.195,
// 0.586). A texture size of zero or less gives the full unit rectangle.
Geometry::CRectF GetTargetTexCoordRect(int width, int height, const STargetTextureSize& texture)
{
    if (texture.m_nWidth <= 0 || texture.m_nHeight <= 0)
        return Geometry::CRectF(0.0f, 0.0f, 1.0f, 1.0f);
    return Geometry::CRectF(0.0f, 0.0f, static_cast<float>(width) / static_cast<float>(texture.m_nWidth),
                            static_cast<float>(height) / static_cast<float>(texture.m_nHeight));
}

// Intersects rect with the bitmap area. Returns false and leaves inside untouched when nothing is
// left, for example a rect lying wholly left of the bitmap.
bool ClampToBitmap(const Geometry::CRect& rect, int width, int height, Geometry::CRect& inside)
{
    const Geometry::CRect clamped(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width),
                                  std::min(rect.bottom, height));
    if (clamped.left >= clamped.right || clamped.top >= clamped.bottom)
        return false;
    inside = clamped;
    return true;
}

// The uncompressed size is computed in 64 bits, so 40000 x 40000 x 4 does not overflow; negative
// bytes per pixel count as 0. Compressed sizes come from the block-format helpers.
uint64_t PixelDataBytes(int width, int height, const CPixelFormat& format)
{
    if (width <= 0 || height <= 0)
        return 0;
    switch (format.m_nCompression)
    {
    case PIXEL_COMPRESSION_DXT:
        return CBitmapIO::DXTDataBytes(width, height, format.m_nDXTVariant);
    case PIXEL_COMPRESSION_PVRTC:
        return CBitmapIO::PVRTCDecodeBytes(width, height, format.m_nPVRTC4Bits == 0);
    default:
        return uint64_t(width) * uint64_t(height) * uint64_t(std::max(format.GetBytesPerPixel(), 0));
    }
}

// A bitmap counts as loaded only with a pixel pointer, a positive size and at least as many pixel
// bytes as its format needs.
bool HasBitmapPixels(const CBitmap* bitmap)
{
    if (!bitmap || !bitmap->GetPixels() || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0)
        return false;
    const uint64_t needed = PixelDataBytes(bitmap->GetWidth(), bitmap->GetHeight(), bitmap->GetPixelFormat());
    return needed > 0 && needed <= bitmap->GetPixelBytes();
}

void RequireBitmapPixels(const CBitmap* bitmap, const char* caller)
{
    if (!HasBitmapPixels(bitmap))
        throw CException("%s : Bitmap is not loaded (%d, %d)", caller, bitmap ? bitmap->GetWidth() : 0,
                         bitmap ? bitmap->GetHeight() : 0);
}

void FreeBitmapPixels(CBitmap& bitmap)
{
    // The pixels are exchanged for none of the same size: the bitmap has no call that frees them
    // alone.
    CBitmapIO::CImage none;
    none.Assign(bitmap.GetWidth(), bitmap.GetHeight(), nullptr, 0, bitmap.GetPixelFormat());
    bitmap.TakePixels(none);
}

namespace
{
// The block resized pixels go into, kept from one texture to the next on the thread that makes
// them: textures are made one after another, most of them resized, and a block used again costs
// no fresh memory. Blocks above RETAINED_PIXELS are not kept.
constexpr uint64_t RETAINED_PIXELS = uint64_t(2048) * 2048;
struct SResampleScratch
{
    std::unique_ptr<uint32_t[]> m_pBlock;
    uint64_t m_nPixels = 0;
    // Set while a CUploadPixels holds the block. A second object on the same thread then gets a
    // block of its own.
    bool m_bLent = false;
};
// Each thread has its own scratch, so objects on different threads never share a block.
thread_local SResampleScratch t_Scratch;
} // namespace

// When the size is unchanged, the object keeps the bitmap's own pixels and format without copying.
// Otherwise the size must lie in 1..MAX_HARDWARE_TEXTURE_SIDE, the format becomes standard 32-bit,
// and the pixels stay null until Resize runs.
CUploadPixels::CUploadPixels(const CBitmap& bitmap, int width, int height, bool deferResize)
    : m_Bitmap(bitmap), m_nWidth(bitmap.GetWidth()), m_nHeight(bitmap.GetHeight()), m_bResized(false),
      m_bResizePending(false), m_Format(bitmap.GetPixelFormat()), m_pPixels(bitmap.GetPixels())
{
    if (width == m_nWidth && height == m_nHeight)
        return;
    if (width <= 0 || height <= 0 || width > MAX_HARDWARE_TEXTURE_SIDE || height > MAX_HARDWARE_TEXTURE_SIDE)
        throw CException("Engine::Graphics::CUploadPixels(...) : FAILED : Bad texture size %d x %d", width, height);
    CLog::GetInstance().WriteLine("Resizing bitmap from (%d, %d) to (%d, %d)", m_nWidth, m_nHeight, width, height);
    m_nWidth = width;
    m_nHeight = height;
    m_bResized = true;
    m_bResizePending = true;
    m_Format = g_PixelFormatStandard32;
    m_pPixels = nullptr;
    if (!deferResize)
        Resize();
}

void CUploadPixels::Resize()
{
    // The source is read in the standard format, whatever the bitmap holds (compressed data too).
    const int width = m_Bitmap.GetWidth();
    const int height = m_Bitmap.GetHeight();
    const uint32_t* source = reinterpret_cast<const uint32_t*>(m_Bitmap.GetPixels());
    std::unique_ptr<uint32_t[]> standard;
    // A source in another format is first converted into a temporary block, which is freed when
    // Resize returns.
    if (!(m_Bitmap.GetPixelFormat() == g_PixelFormatStandard32))
    {
        standard = AllocateBlock(uint64_t(width) * uint64_t(height));
        ConvertPixels(width, height, m_Bitmap.GetPixelFormat(), m_Bitmap.GetPixels(), 0, g_PixelFormatStandard32,
                      standard.get(), 0, 0, 0);
        source = standard.get();
    }
    // m_pPixels then points either into the thread's scratch or into m_pResampled.
    uint32_t* target = LeaseBlock(uint64_t(m_nWidth) * uint64_t(m_nHeight));
    ResamplePixels(source, width, height, target, m_nWidth, m_nHeight);
    m_pPixels = target;
    m_bResizePending = false;
}

const void* CUploadPixels::GetPixels()
{
    if (m_bResizePending)
        Resize();
    return m_pPixels;
}

// Resamples straight into the caller's memory, with no intermediate block. This works only while a
// resize is pending, the bitmap is standard 32-bit, the target is standard or ARGB8888 (channels
// are exchanged), and rows are packed at 4 bytes per pixel. Otherwise it returns false;
// m_bResizePending stays set either way.
bool CUploadPixels::WriteInto(const CPixelFormat& format, void* target, int pitch)
{
    const bool exchange = format == g_PixelFormatARGB8888;
    if (!m_bResizePending || !(m_Bitmap.GetPixelFormat() == g_PixelFormatStandard32) ||
        !(exchange || format == g_PixelFormatStandard32) || int64_t(pitch) != int64_t(m_nWidth) * 4)
        return false;
    ResamplePixels(reinterpret_cast<const uint32_t*>(m_Bitmap.GetPixels()), m_Bitmap.GetWidth(), m_Bitmap.GetHeight(),
                   static_cast<uint32_t*>(target), m_nWidth, m_nHeight, exchange);
    return true;
}

// A lease that took the scratch block gives it back on destruction.
CUploadPixels::SScratchLease::~SScratchLease()
{
    if (m_pBlock)
        t_Scratch.m_bLent = false;
}

std::unique_ptr<uint32_t[]> CUploadPixels::AllocateBlock(uint64_t pixels)
{
    std::unique_ptr<uint32_t[]> block(new (std::nothrow) uint32_t[pixels]);
    if (!block)
        throw CException("Engine::Graphics::CUploadPixels(...) : FAILED : Can't allocate %llu bytes",
                         static_cast<unsigned long long>(pixels * 4));
    return block;
}

uint32_t* CUploadPixels::LeaseBlock(uint64_t pixels)
{
    SResampleScratch& scratch = t_Scratch;
    // When the scratch is busy or the request exceeds RETAINED_PIXELS, a private block owned by
    // this object is used.
    if (scratch.m_bLent || pixels > RETAINED_PIXELS)
    {
        m_pResampled = AllocateBlock(pixels);
        return m_pResampled.get();
    }
    // The scratch only grows. Its size is zeroed before allocating, so a failed allocation leaves
    // an empty scratch with size 0.
    if (scratch.m_nPixels < pixels)
    {
        scratch.m_pBlock.reset();
        scratch.m_nPixels = 0;
        scratch.m_pBlock = AllocateBlock(pixels);
        scratch.m_nPixels = pixels;
    }
    scratch.m_bLent = true;
    m_Scratch.m_pBlock = scratch.m_pBlock.get();
    return m_Scratch.m_pBlock;
}

// Does nothing when the format already matches. Otherwise it forces any pending resize, converts
// into a new owned block and makes it current. Any earlier converted block is freed by the move.
void CUploadPixels::ConvertTo(const CPixelFormat& format, int colourDither, int alphaDither)
{
    if (format == m_Format)
        return;
    GetPixels();
    const uint64_t bytes = PixelDataBytes(m_nWidth, m_nHeight, format);
    if (bytes == 0 || int64_t(m_nWidth) * int64_t(m_nHeight) > MAX_PIXEL_COUNT)
        throw CException("Engine::Graphics::CUploadPixels::ConvertTo(...) : FAILED : Bad size %d x %d", m_nWidth,
                         m_nHeight);
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[bytes]);
    if (!block)
        throw CException("Engine::Graphics::CUploadPixels::ConvertTo(...) : FAILED : Can't allocate %llu bytes",
                         static_cast<unsigned long long>(bytes));
    ConvertPixels(m_nWidth, m_nHeight, m_Format, m_pPixels, 0, format, block.get(), 0, colourDither, alphaDither);
    m_pConverted = std::move(block);
    m_pPixels = m_pConverted.get();
    m_Format = format;
}

} // namespace Graphics
} // namespace Engine
