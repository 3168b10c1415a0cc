// PNG through libpng. Every PNG is decoded to 8-bit RGBA by libpng's own transforms: 16-bit samples
// keep their high byte, palettes and grey are expanded, a transparency chunk becomes alpha.

#include "engine/images/BitmapIO.h"
#include "engine/images/CodecSupport.h"

#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>

using Engine::Graphics::g_PixelFormatStandard32;

namespace CBitmapIO
{

namespace
{
// Library errors come back to the reader or writer through the jump buffer of the png structure;
// the writer drops warnings, the reader notes those that fault the image data (PNGReadWarning).
// The error and warning texts are neither shown nor logged.
void PNGError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PNGWarning(png_structp, png_const_charp) {}

void PNGRead(png_structp png, png_bytep data, size_t length)
{
    CFile* stream = static_cast<CFile*>(png_get_io_ptr(png));
    if (length > size_t(INT_MAX) || stream->Read(data, static_cast<int>(length)) != static_cast<int>(length))
        png_error(png, "read Error");
}

void PNGWrite(png_structp png, png_bytep data, size_t length)
{
    CFile* stream = static_cast<CFile*>(png_get_io_ptr(png));
    if (length > size_t(INT_MAX) || stream->Write(data, static_cast<int>(length)) != static_cast<int>(length))
        png_error(png, "read Error");
}

void PNGFlush(png_structp) {}

// What a decode owns. It lives on the heap so that its fields keep their values across the jump
// out of the library; the functions the library may jump out of hold nothing that needs destroying.
struct CPNGDecode
{
    png_structp m_pPNG = nullptr;
    png_infop m_pInfo = nullptr;
    uint8_t* m_pPixels = nullptr;
    size_t m_nBytes = 0;
    png_uint_32 m_nWidth = 0;
    png_uint_32 m_nHeight = 0;
    bool m_bGrey = false; // grey without a transparency chunk: what the alpha-only mode writes into alpha
    bool m_bReadingRows = false;
    bool m_bRowsFaulted = false; // a warning other than a trailing-data notice came while the rows were read

    ~CPNGDecode()
    {
        if (m_pPNG)
            png_destroy_read_struct(&m_pPNG, m_pInfo ? &m_pInfo : nullptr, nullptr);
        free(m_pPixels);
    }
};

// libpng's notices that the compressed image data goes on after the image, which it gives only once
// the stream has ended and its check (adler32) has held: padding after the stream's end, or a stream
// that inflates to more bytes than the rows take. The rows are whole; the picture stands.
bool IsTrailingDataNotice(png_const_charp message)
{
    static const char chunkPrefix[] = "IDAT: ";
    if (strncmp(message, chunkPrefix, sizeof chunkPrefix - 1) == 0)
        message += sizeof chunkPrefix - 1;
    return strcmp(message, "Extra compressed data") == 0 || strcmp(message, "Too much image data") == 0;
}

// While the rows are read, libpng's benign errors come here as warnings: after the last row it reads
// on to the end of the compressed data, and a failed data check or a stream that does not inflate
// there is only a warning, although every row may have decoded into garbage. Any warning then but
// a trailing-data notice refuses the picture (DecodePNG).
void PNGReadWarning(png_structp png, png_const_charp message)
{
    CPNGDecode* const d = static_cast<CPNGDecode*>(png_get_error_ptr(png));
    if (d->m_bReadingRows && !IsTrailingDataNotice(message))
        d->m_bRowsFaulted = true;
}

// Reads the header, sets up the transforms to 8-bit RGBA and decodes into a new block. False for a
// size that fails the checks; library errors jump out.
bool DecodePNG(CPNGDecode& d, CFile& stream, const CImage& image, bool alphaOnly)
{
    png_structp png = d.m_pPNG;
    png_infop info = d.m_pInfo;
    png_set_read_fn(png, &stream, PNGRead);
    // A checksum error in IHDR, PLTE or IDAT refuses the picture; an ancillary chunk that fails its
    // checksum is dropped, the picture is good without it.
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_WARN_DISCARD);
    png_read_info(png, info);

    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &d.m_nWidth, &d.m_nHeight, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    uint64_t bytes = 0;
    if (!Detail::CheckedImageBytes(d.m_nWidth, d.m_nHeight, 4, bytes))
        return false;
    if (alphaOnly && (!image.IsStandard32() || uint32_t(image.m_nWidth) != d.m_nWidth || uint32_t(image.m_nHeight) != d.m_nHeight))
        return false;

    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    d.m_bGrey = colourType == PNG_COLOR_TYPE_GRAY && !transparency;
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !transparency)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(d.m_nWidth) * 4)
        return false;

    d.m_pPixels = Detail::AllocateImagePixels(d.m_nWidth, d.m_nHeight, 4, d.m_nBytes);
    if (!d.m_pPixels)
        return false;
    // Each interlace pass fills its pixels into the rows in place. The last row reads on to the end
    // of the compressed data: its check (adler32) and whether it ends with the image. A fault there
    // refuses the picture; data after the stream's end, or more than the rows take, does not
    // (PNGReadWarning). The chunks after the image data keep the library's leniency.
    const size_t rowBytes = size_t(d.m_nWidth) * 4;
    d.m_bReadingRows = true;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < d.m_nHeight; ++y)
            png_read_row(png, d.m_pPixels + size_t(y) * rowBytes, nullptr);
    d.m_bReadingRows = false;
    if (d.m_bRowsFaulted)
        return false;
    png_read_end(png, nullptr);
    return true;
}

struct CPNGEncode
{
    png_structp m_pPNG = nullptr;
    png_infop m_pInfo = nullptr;
    uint8_t* m_pRow = nullptr;

    ~CPNGEncode()
    {
        if (m_pPNG)
            png_destroy_write_struct(&m_pPNG, m_pInfo ? &m_pInfo : nullptr);
        free(m_pRow);
    }
};

void EncodePNG(CPNGEncode& e, CFile& stream, const CImage& image, bool withAlpha, int channel)
{
    png_structp png = e.m_pPNG;
    png_set_write_fn(png, &stream, PNGWrite, PNGFlush);
    const int colourType = withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA
                           : channel == CHANNEL_COLOUR ? PNG_COLOR_TYPE_RGB
                                                       : PNG_COLOR_TYPE_GRAY;
    png_set_IHDR(png, e.m_pInfo, png_uint_32(image.m_nWidth), png_uint_32(image.m_nHeight), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, e.m_pInfo);
    const size_t width = size_t(image.m_nWidth);
    for (int y = 0; y < image.m_nHeight; ++y)
    {
        const uint8_t* source = image.m_pPixels + size_t(y) * width * 4;
        if (withAlpha)
        {
            png_write_row(png, source);
            continue;
        }
        if (channel == CHANNEL_COLOUR)
            for (size_t x = 0; x < width; ++x)
                memcpy(e.m_pRow + x * 3, source + x * 4, 3);
        else
            for (size_t x = 0; x < width; ++x)
                e.m_pRow[x] = source[x * 4 + size_t(channel)];
        png_write_row(png, e.m_pRow);
    }
    png_write_end(png, e.m_pInfo);
}
} // namespace

bool LoadPNG(CImage& image, CFile& stream, bool alphaOnly)
{
    CPNGDecode* const d = new (std::nothrow) CPNGDecode;
    if (!d)
        return false;
    d->m_pPNG = png_create_read_struct(PNG_LIBPNG_VER_STRING, d, PNGError, PNGReadWarning);
    if (d->m_pPNG)
        d->m_pInfo = png_create_info_struct(d->m_pPNG);
    if (!d->m_pPNG || !d->m_pInfo)
    {
        delete d;
        return false;
    }
    volatile bool decoded = false;
    if (setjmp(png_jmpbuf(d->m_pPNG)) == 0)
        decoded = DecodePNG(*d, stream, image, alphaOnly);
    if (!decoded)
    {
        delete d;
        // Alpha-only decoding leaves the image it decodes into as it was.
        if (!alphaOnly)
            image.Clear();
        return false;
    }
    if (!alphaOnly)
    {
        image.Assign(static_cast<int32_t>(d->m_nWidth), static_cast<int32_t>(d->m_nHeight), d->m_pPixels, d->m_nBytes,
                     g_PixelFormatStandard32);
        d->m_pPixels = nullptr;
    }
    else if (d->m_bGrey)
    {
        const size_t count = size_t(d->m_nWidth) * d->m_nHeight;
        for (size_t i = 0; i < count; ++i)
            image.m_pPixels[i * 4 + 3] = d->m_pPixels[i * 4];
    }
    else
    {
        // Only a grey image is an alpha channel; any other one replaces the pixels.
        memcpy(image.m_pPixels, d->m_pPixels, size_t(d->m_nWidth) * d->m_nHeight * 4);
    }
    delete d;
    return true;
}

bool SavePNG(const CImage& image, CFile& stream, bool withAlpha, int channel)
{
    if (!image.IsStandard32() || image.m_nWidth < 1 || image.m_nHeight < 1 || channel < CHANNEL_COLOUR ||
        channel > CHANNEL_ALPHA)
        return false;
    CPNGEncode* const e = new (std::nothrow) CPNGEncode;
    if (!e)
        return false;
    e->m_pPNG = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PNGError, PNGWarning);
    if (e->m_pPNG)
        e->m_pInfo = png_create_info_struct(e->m_pPNG);
    e->m_pRow = static_cast<uint8_t*>(malloc(size_t(image.m_nWidth) * 3));
    if (!e->m_pPNG || !e->m_pInfo || !e->m_pRow)
    {
        delete e;
        return false;
    }
    if (setjmp(png_jmpbuf(e->m_pPNG)))
    {
        delete e;
        return false;
    }
    EncodePNG(*e, stream, image, withAlpha, channel);
    delete e;
    return true;
}

bool SavePNG(const CImage& image, void*& block, int& size, bool withAlpha, int channel)
{
    return Detail::WriteToMemory(block, size, [&](CFile& stream) { return SavePNG(image, stream, withAlpha, channel); });
}

} // namespace CBitmapIO
