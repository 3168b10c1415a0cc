/*
 * Holds a 32-bit image in a buffer the bitmap owns and releases with free, loads it through
 * CBitmapIO via an adapter over CAbstractFile, and writes it as a 24-bit bottom-up BMP. Buffers
 * move between owners: TakePixels adopts the buffer a loaded CImage releases, GivePixels hands
 * this bitmap's buffer to another, and FreePixels drops it. m_nPixelBytes follows the buffer size
 * so pixel loops never pass its end. m_bSwapped records whether SwapRedBlue has reordered
 * channels; LoadFromFile keeps it, while TakePixels and GivePixels clear it.
 */
#include "engine/images/Bitmap.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/Log.h"
#include "engine/images/BitmapIO.h"
#include "engine/images/CodecSupport.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Engine
{
namespace Graphics
{

namespace
{
constexpr int BMP_HEADER_SIZE = 54;
constexpr int BMP_INFO_SIZE = 40;
constexpr uint32_t BMP_PIXELS_PER_METRE = 2834; // 72 dots per inch
constexpr int BMP_MAX_SIDE = 65535;             // the header keeps 16 bits of each side
constexpr int BMP_TRAILER = 2;                  // two zero bytes after the rows, counted in the image size
} // namespace

int CBitmap::CBitmapFile::Read(void* buffer, int count)
{
    return m_pFile->Read(buffer, count);
}

// The adapter is read-only: writes report 0 bytes written.
int CBitmap::CBitmapFile::Write(const void*, int)
{
    return 0;
}

int CBitmap::CBitmapFile::GetSize()
{
    return m_pFile->GetSize();
}

// Reports the position after the seek, read back with Tell, rather than Seek's own result.
int CBitmap::CBitmapFile::Seek(int offset, int origin)
{
    m_pFile->Seek(offset, origin);
    return m_pFile->Tell();
}

int CBitmap::CBitmapFile::Tell()
{
    return m_pFile->Tell();
}

CBitmap::CBitmap()
    : m_nWidth(0), m_nHeight(0), m_pPixels(nullptr), m_nPixelBytes(0), m_bSwapped(false),
      m_PixelFormat(g_PixelFormatStandard32)
{
}

CBitmap::~CBitmap()
{
    FreePixels();
}

void CBitmap::FreePixels()
{
    free(m_pPixels);
    m_pPixels = nullptr;
    m_nPixelBytes = 0;
}

bool CBitmap::Create(int width, int height)
{
    size_t bytes = 0;
    // The new buffer is allocated before the old is freed, so a failed Create leaves the bitmap as
    // it was.
    uint8_t* pixels = CBitmapIO::Detail::AllocateImagePixels(width, height, 4, bytes);
    if (!pixels)
    {
        // The logged size is computed in long long so large sides do not overflow.
        CLog::GetInstance().WriteLine("Engine::Graphics::CBitmap::Create() : Can't allocate %lld bytes!",
                                      static_cast<long long>(width) * static_cast<long long>(height) * 4);
        return false;
    }
    FreePixels();
    m_pPixels = pixels;
    m_nPixelBytes = bytes;
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

bool CBitmap::LoadFromFile(CAbstractFile& file)
{
    CBitmapFile stream(file);
    CBitmapIO::CImage image;
    if (!CBitmapIO::Load(stream, image, false, false, false))
        return false;
    // TakePixels clears m_bSwapped, so the flag is saved and restored around it; a failed load
    // leaves the bitmap untouched.
    const bool swapped = m_bSwapped;
    TakePixels(image);
    m_bSwapped = swapped;
    return true;
}

void CBitmap::GivePixels(CBitmap& target)
{
    // Giving to itself would free its own buffer first, so it returns.
    if (&target == this)
        return;
    target.FreePixels();
    target.m_nWidth = m_nWidth;
    target.m_nHeight = m_nHeight;
    target.m_pPixels = m_pPixels;
    target.m_nPixelBytes = m_nPixelBytes;
    target.m_PixelFormat = m_PixelFormat;
    target.m_bSwapped = false;
    // This bitmap keeps its size and format but no longer owns any pixels.
    m_pPixels = nullptr;
    m_nPixelBytes = 0;
}

void CBitmap::TakePixels(CBitmapIO::CImage& image)
{
    FreePixels();
    m_nWidth = image.m_nWidth;
    m_nHeight = image.m_nHeight;
    m_nPixelBytes = image.m_nPixelBytes;
    m_pPixels = image.ReleasePixels();
    m_PixelFormat = image.m_PixelFormat;
    m_bSwapped = false;
}

void CBitmap::SwapRedBlue()
{
    if (m_pPixels && m_nWidth > 0 && m_nHeight > 0)
    {
        const size_t count = size_t(m_nWidth) * size_t(m_nHeight);
        uint8_t* p = m_pPixels;
        // Bounded by both the pixel count and the buffer size, so a short buffer is never overrun.
        for (size_t i = 0; i < count && (i + 1) * 4 <= m_nPixelBytes; ++i, p += 4)
        {
            const uint8_t red = p[0];
            p[0] = p[2];
            p[2] = red;
        }
    }
    // The flag toggles even when there were no pixels to swap.
    m_bSwapped = !m_bSwapped;
}

bool CBitmap::SaveToBMP(const char* path) const
{
    // Only the standard 32-bit format is written, and the buffer must hold width x height x 4
    // bytes.
    if (!(m_PixelFormat == g_PixelFormatStandard32) || m_nWidth < 0 || m_nHeight < 0 || m_nWidth > BMP_MAX_SIDE ||
        m_nHeight > BMP_MAX_SIDE || uint64_t(m_nWidth) * uint64_t(m_nHeight) * 4 > m_nPixelBytes)
        return false;
    FILE* out = fopen(path, "wb");
    if (!out)
        return false;
    using CBitmapIO::Detail::WriteLE16;
    using CBitmapIO::Detail::WriteLE32;
    // Each row is 3 bytes a pixel padded to 4: width 5 gives 15, rounded to 16.
    const uint32_t rowSize = (uint32_t(m_nWidth) * 3 + 3) & ~3u;
    const uint32_t imageSize = rowSize * uint32_t(m_nHeight) + BMP_TRAILER;
    uint8_t header[BMP_HEADER_SIZE] = {'B', 'M'};
    WriteLE32(header + 2, BMP_HEADER_SIZE + imageSize);
    WriteLE32(header + 6, 0);
    WriteLE32(header + 10, BMP_HEADER_SIZE);
    WriteLE32(header + 14, BMP_INFO_SIZE);
    // The 16-bit side plus the zero word after it forms the header's 32-bit width field; the
    // height is written the same way.
    WriteLE16(header + 18, uint32_t(m_nWidth));
    WriteLE16(header + 20, 0);
    WriteLE16(header + 22, uint32_t(m_nHeight));
    WriteLE16(header + 24, 0);
    WriteLE16(header + 26, 1);
    WriteLE16(header + 28, 24);
    WriteLE32(header + 30, 0);
    WriteLE32(header + 34, imageSize);
    WriteLE32(header + 38, BMP_PIXELS_PER_METRE);
    WriteLE32(header + 42, BMP_PIXELS_PER_METRE);
    WriteLE32(header + 46, 0);
    WriteLE32(header + 50, 0);
    bool written = fwrite(header, 1, sizeof(header), out) == sizeof(header);

    std::vector<uint8_t> row(rowSize, 0);
    // BMP rows run bottom to top.
    for (int y = m_nHeight - 1; y >= 0 && written; --y)
    {
        const uint8_t* source = m_pPixels + size_t(y) * size_t(m_nWidth) * 4;
        for (int x = 0; x < m_nWidth; ++x)
        {
            // Bytes 2, 1, 0 of each pixel are written in that order, reversing the first three
            // channels.
            row[size_t(x) * 3 + 0] = source[x * 4 + 2];
            row[size_t(x) * 3 + 1] = source[x * 4 + 1];
            row[size_t(x) * 3 + 2] = source[x * 4 + 0];
        }
        written = fwrite(row.data(), 1, row.size(), out) == row.size();
    }
    const uint8_t trailer[BMP_TRAILER] = {0, 0};
    written = written && fwrite(trailer, 1, sizeof(trailer), out) == sizeof(trailer);
    // fclose is checked too, since buffered data can still fail to write there.
    return fclose(out) == 0 && written;
}

} // namespace Graphics
} // namespace Engine
