#include "engine/graphics/software/HardwareTexture_SFTW.h"

#include "engine/core/Exception.h"
#include "engine/images/PixelConverter.h"
#include "engine/graphics/software/RasterTables.h"
#include "engine/images/Image.h"

#include <algorithm>

namespace Engine
{
namespace Graphics
{

namespace
{
// The byte order of a copy: red and blue exchanged (the back buffer's order) or not.
const CPixelFormat& CopyFormat(bool swapped)
{
    return swapped ? g_PixelFormatARGB8888 : g_PixelFormatStandard32;
}

bool HasPixels(const CBitmap* bitmap)
{
    return bitmap && bitmap->GetPixels() && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0;
}

// Whether an uncompressed bitmap's block holds all its rows (compressed data are the codecs').
bool HoldsAllRows(const CBitmap& bitmap)
{
    const CPixelFormat& format = bitmap.GetPixelFormat();
    if (format.IsCompressed())
        return true;
    const uint64_t needed = uint64_t(bitmap.GetWidth()) * uint64_t(bitmap.GetHeight()) *
                            uint64_t(std::max(format.GetBytesPerPixel(), 0));
    return needed <= bitmap.GetPixelBytes();
}

// Frees a source bitmap's pixels after the upload; its size and format stay. (The pixels are
// exchanged for none of the same size: the bitmap has no call that frees them alone.)
void FreeSourcePixels(CBitmap& bitmap)
{
    CBitmapIO::CImage none;
    none.Assign(bitmap.GetWidth(), bitmap.GetHeight(), nullptr, 0, bitmap.GetPixelFormat());
    bitmap.TakePixels(none);
}
} // namespace

CHardwareTexture_SFTW::CHardwareTexture_SFTW(CGraphics* graphics, bool swapped)
    : CHardwareTexture(graphics), m_bSwap(swapped)
{
}

CHardwareTexture_SFTW::~CHardwareTexture_SFTW()
{
    m_pCopy.Reset();
}

void CHardwareTexture_SFTW::CreateFromBitmap()
{
    if (HasPixels(m_pCopy.Get()))
        return;
    CBitmap* source = GetSourceBitmap();
    const int width = source ? source->GetWidth() : 0;
    const int height = source ? source->GetHeight() : 0;
    if (!HasPixels(source) || !HoldsAllRows(*source))
        throw CException("Graphics::CHardwareTexture_SFTW::CreateFromBitmap(...) : Bitmap is not loaded (%d, %d)",
                         width, height);

    // Texel coordinates of larger textures do not fit the rasteriser's 16.16 numbers.
    if (width >= MAX_TEXTURE_SIZE || height >= MAX_TEXTURE_SIZE)
        throw CException("Graphics::CHardwareTexture_SFTW::CreateFromBitmap(...) : FAILED : Texture too large (%d, %d)",
                         width, height);
    ref_ptr<CBitmap> copy = new CBitmap();
    if (m_Description.m_bFreeBitmapPixels && source->GetPixelFormat() == g_PixelFormatStandard32)
    {
        // Pixels that would be copied unchanged and then freed are taken over instead.
        source->GivePixels(*copy);
    }
    else
    {
        if (!copy->Create(width, height))
            throw CException(
                "Graphics::CHardwareTexture_SFTW::CreateFromBitmap(...) : FAILED : Can't allocate %d x %d", width,
                height);
        ConvertPixels(width, height, source->GetPixelFormat(), source->GetPixels(), 0, g_PixelFormatStandard32,
                      copy->GetPixels(), width * 4, m_Description.m_nColorDither, m_Description.m_nAlphaDither);
        if (m_Description.m_bFreeBitmapPixels)
            FreeSourcePixels(*source);
    }
    if (m_bSwap)
        copy->SwapRedBlue();
    m_pCopy = copy;
    // Triangles read through the rasteriser's row table, which grows only here, never while drawing.
    ReserveTextureRows(height);
}

void CHardwareTexture_SFTW::UpdateRect(const Geometry::CRect& rect)
{
    if (!HasPixels(m_pCopy.Get()))
    {
        CreateFromBitmap();
        return;
    }
    CBitmap* source = GetSourceBitmap();
    if (!HasPixels(source) || !HoldsAllRows(*source))
        throw CException("Graphics::CHardwareTexture_SFTW::UpdateRect(...) : Bitmap is not loaded (%d, %d)",
                         source ? source->GetWidth() : 0, source ? source->GetHeight() : 0);

    CBitmap& copy = *m_pCopy;
    const CPixelFormat& sourceFormat = source->GetPixelFormat();
    const CPixelFormat& targetFormat = CopyFormat(copy.IsSwapped());
    if (sourceFormat.IsCompressed())
    {
        // Compressed blocks cannot be cut at any pixel: the whole picture is converted again,
        // which leaves everything outside the rectangle as it was.
        if (source->GetWidth() == copy.GetWidth() && source->GetHeight() == copy.GetHeight())
            ConvertPixels(copy.GetWidth(), copy.GetHeight(), sourceFormat, source->GetPixels(), 0, targetFormat,
                          copy.GetPixels(), copy.GetWidth() * 4, m_Description.m_nColorDither,
                          m_Description.m_nAlphaDither);
        return;
    }

    const int left = std::max(rect.left, 0);
    const int top = std::max(rect.top, 0);
    const int right = std::min({rect.right, source->GetWidth(), copy.GetWidth()});
    const int bottom = std::min({rect.bottom, source->GetHeight(), copy.GetHeight()});
    if (left >= right || top >= bottom)
        return;
    const int sourceBytes = sourceFormat.GetBytesPerPixel();
    const int64_t sourcePitch = int64_t(source->GetWidth()) * sourceBytes;
    const int64_t copyPitch = int64_t(copy.GetWidth()) * 4;
    const uint8_t* from = source->GetPixels() + top * sourcePitch + int64_t(left) * sourceBytes;
    uint8_t* to = copy.GetPixels() + top * copyPitch + int64_t(left) * 4;
    ConvertPixels(right - left, bottom - top, sourceFormat, from, static_cast<int>(sourcePitch), targetFormat, to,
                  static_cast<int>(copyPitch), m_Description.m_nColorDither, m_Description.m_nAlphaDither);
}

bool CHardwareTexture_SFTW::Recreate(const STextureDescription& description)
{
    m_pCopy.Reset();
    return CHardwareTexture::Recreate(description);
}

void CHardwareTexture_SFTW::SetSwap(bool swapped)
{
    m_bSwap = swapped;
    if (HasPixels(m_pCopy.Get()) && m_pCopy->IsSwapped() != swapped)
        m_pCopy->SwapRedBlue();
}

bool CHardwareTexture_SFTW::GetRasterTexture(CRasterTexture& texture) const
{
    if (!HasPixels(m_pCopy.Get()))
        return false;
    texture.pTexels = reinterpret_cast<const uint32_t*>(m_pCopy->GetPixels());
    texture.nWidth = m_pCopy->GetWidth();
    texture.nHeight = m_pCopy->GetHeight();
    return true;
}

} // namespace Graphics
} // namespace Engine
