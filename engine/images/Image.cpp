/*
 * Keeps the malloc buffer behind a CImage: construction, moves that leave the source empty,
 * freeing, deep copies, and handing buffers in and out. Every path that drops a buffer uses free,
 * which matches the malloc in Clone and what Assign expects of its caller. Moves and ReleasePixels
 * null the source pointer, so no destructor frees the same block twice. IsStandard32 ties the
 * recorded byte size to width and height before anyone reads the buffer as 32-bit pixels.
 */
#include "engine/images/Image.h"

#include <cstdlib>
#include <cstring>
#include <utility>

using Engine::Graphics::CPixelFormat;
using Engine::Graphics::g_PixelFormatStandard32;

namespace CBitmapIO
{

CImage::CImage() : m_nWidth(0), m_nHeight(0), m_pPixels(nullptr), m_nPixelBytes(0), m_PixelFormat(g_PixelFormatStandard32) {}

CImage::~CImage()
{
    free(m_pPixels);
}

// Takes the buffer as it stands; the source ends 0 x 0 with no pixels, and its destructor then
// frees nothing.
CImage::CImage(CImage&& other) noexcept
    : m_nWidth(other.m_nWidth), m_nHeight(other.m_nHeight), m_pPixels(other.m_pPixels),
      m_nPixelBytes(other.m_nPixelBytes), m_PixelFormat(other.m_PixelFormat)
{
    other.m_pPixels = nullptr;
    other.m_nPixelBytes = 0;
    other.m_nWidth = other.m_nHeight = 0;
}

CImage& CImage::operator=(CImage&& other) noexcept
{
    // A self-move would free the buffer it is about to keep, so it does nothing.
    if (this != &other)
    {
        free(m_pPixels);
        m_nWidth = std::exchange(other.m_nWidth, 0);
        m_nHeight = std::exchange(other.m_nHeight, 0);
        m_pPixels = std::exchange(other.m_pPixels, nullptr);
        m_nPixelBytes = std::exchange(other.m_nPixelBytes, 0);
        m_PixelFormat = other.m_PixelFormat;
    }
    return *this;
}

void CImage::Clear()
{
    free(m_pPixels);
    m_pPixels = nullptr;
    m_nPixelBytes = 0;
    m_nWidth = 0;
    m_nHeight = 0;
}

// Plain pixels copy no more than width x height x bits per pixel rounded up to bytes. For example,
// 3 x 2 at 4 bits gives (24 + 7) / 8 = 3 bytes, even if the buffer is larger. Compressed formats
// copy the whole recorded buffer.
CImage CImage::Clone() const
{
    CImage copy;
    copy.m_PixelFormat = m_PixelFormat;
    size_t bytes = m_nPixelBytes;
    if (!m_PixelFormat.IsCompressed() && m_nWidth > 0 && m_nHeight > 0 && m_PixelFormat.m_nBitsPerPixel > 0)
    {
        const uint64_t plain = (uint64_t(m_nWidth) * uint64_t(m_nHeight) * uint64_t(m_PixelFormat.m_nBitsPerPixel) + 7) / 8;
        if (plain < bytes)
            bytes = static_cast<size_t>(plain);
    }
    if (!m_pPixels || bytes == 0)
    {
        // With no pixels the copy is 0 x 0. With pixels but no bytes to copy, the size is kept
        // without a buffer.
        copy.m_nWidth = m_pPixels ? m_nWidth : 0;
        copy.m_nHeight = m_pPixels ? m_nHeight : 0;
        return copy;
    }
    uint8_t* pixels = static_cast<uint8_t*>(malloc(bytes));
    // A failed allocation returns the default record, 0 x 0 with no pixels, but in this record's
    // format.
    if (!pixels)
        return copy;
    memcpy(pixels, m_pPixels, bytes);
    copy.Assign(m_nWidth, m_nHeight, pixels, bytes, m_PixelFormat);
    return copy;
}

void CImage::Assign(int32_t width, int32_t height, uint8_t* pixels, size_t bytes, const CPixelFormat& format)
{
    // Handing back the pointer the record already holds keeps it, instead of freeing memory that
    // then stays in use.
    if (pixels != m_pPixels)
        free(m_pPixels);
    m_nWidth = width;
    m_nHeight = height;
    m_pPixels = pixels;
    // A null buffer always records 0 bytes, whatever `bytes` says.
    m_nPixelBytes = pixels ? bytes : 0;
    m_PixelFormat = format;
}

uint8_t* CImage::ReleasePixels()
{
    m_nPixelBytes = 0;
    return std::exchange(m_pPixels, nullptr);
}

bool CImage::IsStandard32() const
{
    // Widths and heights are widened to 64 bits before multiplying, so the product cannot
    // overflow. An empty image passes with a null buffer.
    return m_PixelFormat == g_PixelFormatStandard32 && m_nWidth >= 0 && m_nHeight >= 0 &&
           uint64_t(m_nWidth) * uint64_t(m_nHeight) * 4 <= m_nPixelBytes && (m_pPixels || m_nWidth == 0 || m_nHeight == 0);
}

} // namespace CBitmapIO
