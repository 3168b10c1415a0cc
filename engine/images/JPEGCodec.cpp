// JPEG through libjpeg: grey or colour images read into 32-bit pixels, or (alpha-only) a grey image
// into the alpha bytes of an image already decoded; colour or single-channel grey images written.

#include "engine/images/BitmapIO.h"
#include "engine/images/CodecSupport.h"

#include <cstddef>
#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <csetjmp>
#include <cstdlib>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

using Engine::Graphics::g_PixelFormatStandard32;

namespace CBitmapIO
{

namespace
{
constexpr size_t JPEG_BUFFER_SIZE = 16384;

// The standard error manager with its fatal-error routine returning control to the caller through
// a jump; messages (warnings included) are not printed.
struct CJPEGErrorManager
{
    // Kept as the first member so that the library's cinfo->err pointer can be cast back to the
    // whole manager in JPEGErrorExit.
    jpeg_error_mgr m_Public;
    // Armed by setjmp in LoadJPEG or SaveJPEG before any library call that can fail.
    jmp_buf m_Jump;
};

// Every fatal library error, including ERREXIT from the source and destination routines, ends
// here; jumping with 1 makes that setjmp return nonzero, so the caller's result flag stays false.
void JPEGErrorExit(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<CJPEGErrorManager*>(cinfo->err)->m_Jump, 1);
}

void JPEGOutputMessage(j_common_ptr) {}

// jpeg_std_error fills in every default routine first, so the two overrides must come after it or
// they would be overwritten.
void InstallErrorManager(CJPEGErrorManager& manager)
{
    jpeg_std_error(&manager.m_Public);
    manager.m_Public.error_exit = JPEGErrorExit;
    manager.m_Public.output_message = JPEGOutputMessage;
}

// Source manager over a codec stream.
struct CJPEGSource
{
    jpeg_source_mgr m_Public;
    CFile* m_pStream;
    JOCTET* m_pBuffer;
    bool m_bStartOfFile;
};

// The library calls this when it starts reading the header; the flag lets FillInputBuffer tell an
// empty stream from one that ends early.
void InitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<CJPEGSource*>(cinfo->src)->m_bStartOfFile = true;
}

// Always returns TRUE, so the library never suspends: each call either refills up to
// JPEG_BUFFER_SIZE bytes, jumps out on an empty stream, or supplies a two-byte end marker.
boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    CJPEGSource* source = reinterpret_cast<CJPEGSource*>(cinfo->src);
    int got = source->m_pStream->Read(source->m_pBuffer, int(JPEG_BUFFER_SIZE));
    if (got <= 0)
    {
        if (source->m_bStartOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // A file that ends early decodes as far as it goes: the library gets an end-of-image marker.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->m_pBuffer[0] = 0xFF;
        source->m_pBuffer[1] = JPEG_EOI;
        got = 2;
    }
    source->m_Public.next_input_byte = source->m_pBuffer;
    source->m_Public.bytes_in_buffer = size_t(got);
    source->m_bStartOfFile = false;
    return TRUE;
}

// Skips across refills. For example, count 20000 with 100 bytes buffered: 100 is subtracted, 16384
// are refilled, 19900 still exceeds that, so another refill follows, then the remaining 3516 are
// stepped over in place. Zero or negative counts do nothing.
void SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = cinfo->src;
    while (size_t(count) > source->bytes_in_buffer)
    {
        count -= long(source->bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

// The buffer lives in the permanent pool, which jpeg_destroy_decompress releases, so there is
// nothing to close here.
void TermSource(j_decompress_ptr) {}

// Destination manager over a codec stream. A short write is a library error.
struct CJPEGDestination
{
    jpeg_destination_mgr m_Public;
    CFile* m_pStream;
    JOCTET* m_pBuffer;
};

// Called by jpeg_start_compress; the image pool frees the buffer when the image ends, so it is
// allocated afresh per image.
void InitDestination(j_compress_ptr cinfo)
{
    CJPEGDestination* destination = reinterpret_cast<CJPEGDestination*>(cinfo->dest);
    destination->m_pBuffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, JPEG_BUFFER_SIZE));
    destination->m_Public.next_output_byte = destination->m_pBuffer;
    destination->m_Public.free_in_buffer = JPEG_BUFFER_SIZE;
}

// Called only when the buffer is full, so the whole JPEG_BUFFER_SIZE bytes are written, whatever
// free_in_buffer says.
boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    CJPEGDestination* destination = reinterpret_cast<CJPEGDestination*>(cinfo->dest);
    if (destination->m_pStream->Write(destination->m_pBuffer, int(JPEG_BUFFER_SIZE)) != int(JPEG_BUFFER_SIZE))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    destination->m_Public.next_output_byte = destination->m_pBuffer;
    destination->m_Public.free_in_buffer = JPEG_BUFFER_SIZE;
    return TRUE;
}

// Flushes the partly filled tail from jpeg_finish_compress; with 16000 bytes still free, used is
// 384.
void TermDestination(j_compress_ptr cinfo)
{
    CJPEGDestination* destination = reinterpret_cast<CJPEGDestination*>(cinfo->dest);
    const int used = int(JPEG_BUFFER_SIZE - destination->m_Public.free_in_buffer);
    if (used > 0 && destination->m_pStream->Write(destination->m_pBuffer, used) != used)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// What a decode owns; on the heap so that its fields keep their values across the jump out of the
// library. The functions the library may jump out of hold nothing that needs destroying.
struct CJPEGDecode
{
    jpeg_decompress_struct m_Info;
    CJPEGErrorManager m_Error;
    // Set only after jpeg_CreateDecompress, so the destructor never destroys a struct the library
    // never set up.
    bool m_bCreated = false;
    uint8_t* m_pPixels = nullptr; // width x height 32-bit pixels, or in alpha-only mode width x height grey bytes
    // The byte count from AllocateImagePixels, handed on to CImage::Assign with the block.
    size_t m_nBytes = 0;

    ~CJPEGDecode()
    {
        if (m_bCreated)
            jpeg_destroy_decompress(&m_Info);
        free(m_pPixels);
    }
};

// Returns false for sizes or component counts it refuses; library errors leave through the jump to
// LoadJPEG instead of returning.
bool DecodeJPEG(CJPEGDecode& d, CFile& stream, const CImage& image, bool alphaOnly)
{
    j_decompress_ptr cinfo = &d.m_Info;
    jpeg_CreateDecompress(cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    d.m_bCreated = true;

    j_common_ptr common = reinterpret_cast<j_common_ptr>(cinfo);
    // Both the source and its buffer come from the permanent pool and live until
    // jpeg_destroy_decompress, so neither is freed here.
    CJPEGSource* source = static_cast<CJPEGSource*>((*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(CJPEGSource)));
    source->m_pBuffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, JPEG_BUFFER_SIZE));
    source->m_pStream = &stream;
    source->m_bStartOfFile = true;
    source->m_Public.init_source = InitSource;
    source->m_Public.fill_input_buffer = FillInputBuffer;
    source->m_Public.skip_input_data = SkipInputData;
    source->m_Public.resync_to_restart = jpeg_resync_to_restart;
    source->m_Public.term_source = TermSource;
    // An empty buffer makes the library's first read call FillInputBuffer.
    source->m_Public.bytes_in_buffer = 0;
    source->m_Public.next_input_byte = nullptr;
    cinfo->src = &source->m_Public;

    jpeg_read_header(cinfo, TRUE);
    // Computes output_components for the default colour space so it can be tested before decoding
    // starts.
    jpeg_calc_output_dimensions(cinfo);
    const int components = cinfo->output_components;
    // Anything but grey or three-channel colour, such as four-channel data, is refused.
    if (components != 1 && components != 3)
        return false;
    const JDIMENSION width = cinfo->output_width;
    const JDIMENSION height = cinfo->output_height;
    uint64_t bytes = 0;
    // Only the yes-or-no answer for a width × height × 4 block is used; bytes is not read
    // afterwards.
    if (!Detail::CheckedImageBytes(width, height, 4, bytes))
        return false;
    // Alpha-only decoding writes into an existing 32-bit image, so its size must equal the JPEG's.
    if (alphaOnly && (!image.IsStandard32() || uint32_t(image.m_nWidth) != width || uint32_t(image.m_nHeight) != height))
        return false;
    d.m_pPixels = Detail::AllocateImagePixels(width, height, alphaOnly ? 1 : 4, d.m_nBytes);
    if (!d.m_pPixels)
        return false;

#ifdef JCS_EXTENSIONS
    // libjpeg-turbo writes grey or colour rows straight into the pixels as red, green, blue and an
    // opaque alpha: the same samples as the plain output, without a copy.
    if (!alphaOnly)
    {
        cinfo->out_color_space = JCS_EXT_RGBA;
        // The new colour space must yield four components at the same size before decoding starts;
        // otherwise the row offsets below would not fit the block.
        jpeg_calc_output_dimensions(cinfo);
        if (cinfo->output_components != 4 || cinfo->output_width != width || cinfo->output_height != height)
            return false;
        jpeg_start_decompress(cinfo);
        while (cinfo->output_scanline < height)
        {
            // Each scanline goes straight to its place; with width 10, scanline 3 starts at byte
            // 120.
            JSAMPROW row = d.m_pPixels + size_t(cinfo->output_scanline) * width * 4;
            if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
                return false;
        }
        jpeg_finish_decompress(cinfo);
        return true;
    }
#endif

    jpeg_start_decompress(cinfo);
    // The scratch row comes from the image pool, which the library frees, so it has no owner here.
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(common, JPOOL_IMAGE, width * JDIMENSION(components), 1);
    while (cinfo->output_scanline < height)
    {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const size_t y = cinfo->output_scanline;
        if (jpeg_read_scanlines(cinfo, row, 1) != 1)
            return false;
        const JSAMPLE* samples = row[0];
        if (alphaOnly)
        {
            uint8_t* out = d.m_pPixels + y * width;
            for (JDIMENSION x = 0; x < width; ++x)
                out[x] = samples[size_t(x) * size_t(components)];
            continue;
        }
        uint8_t* out = d.m_pPixels + y * width * 4;
        for (JDIMENSION x = 0; x < width; ++x, out += 4)
        {
            const JSAMPLE* s = samples + size_t(x) * size_t(components);
            out[0] = s[0];
            // A grey sample is repeated into all three colour bytes.
            out[1] = components == 3 ? s[1] : s[0];
            out[2] = components == 3 ? s[2] : s[0];
            out[3] = 0xFF;
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

struct CJPEGEncode
{
    jpeg_compress_struct m_Info;
    CJPEGErrorManager m_Error;
    bool m_bCreated = false;

    ~CJPEGEncode()
    {
        if (m_bCreated)
            jpeg_destroy_compress(&m_Info);
    }
};

// Returns nothing; every failure, a short write included, jumps back to SaveJPEG.
void EncodeJPEG(CJPEGEncode& e, CFile& stream, const CImage& image, int quality, int channel)
{
    j_compress_ptr cinfo = &e.m_Info;
    jpeg_CreateCompress(cinfo, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    e.m_bCreated = true;
    j_common_ptr common = reinterpret_cast<j_common_ptr>(cinfo);

    CJPEGDestination* destination =
        static_cast<CJPEGDestination*>((*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(CJPEGDestination)));
    destination->m_pStream = &stream;
    // Stays null until InitDestination runs inside jpeg_start_compress.
    destination->m_pBuffer = nullptr;
    destination->m_Public.init_destination = InitDestination;
    destination->m_Public.empty_output_buffer = EmptyOutputBuffer;
    destination->m_Public.term_destination = TermDestination;
    cinfo->dest = &destination->m_Public;

    // Any other channel value is used as a byte offset inside each 4-byte pixel when the grey row
    // is filled.
    const bool colour = channel == CHANNEL_COLOUR;
    cinfo->image_width = JDIMENSION(image.m_nWidth);
    cinfo->image_height = JDIMENSION(image.m_nHeight);
    cinfo->input_components = colour ? 3 : 1;
    cinfo->in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    // jpeg_set_defaults reads in_color_space, so the colour fields must be set before it; quality
    // is applied after it so the defaults do not replace it.
    jpeg_set_defaults(cinfo);
    cinfo->write_JFIF_header = TRUE;
    // TRUE limits the quantization tables to baseline 8-bit values.
    jpeg_set_quality(cinfo, quality, TRUE);
    jpeg_start_compress(cinfo, TRUE);

    const size_t width = size_t(image.m_nWidth);
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(common, JPOOL_IMAGE, JDIMENSION(width * (colour ? 3 : 1)), 1);
    for (int y = 0; y < image.m_nHeight; ++y)
    {
        // SaveJPEG has already required 32-bit pixels, so each source row is width × 4 bytes.
        const uint8_t* source = image.m_pPixels + size_t(y) * width * 4;
        JSAMPLE* out = row[0];
        if (colour)
            for (size_t x = 0; x < width; ++x, out += 3)
            {
                out[0] = source[x * 4];
                out[1] = source[x * 4 + 1];
                out[2] = source[x * 4 + 2];
            }
        else
            for (size_t x = 0; x < width; ++x)
                out[x] = source[x * 4 + size_t(channel)];
        jpeg_write_scanlines(cinfo, row, 1);
    }
    // Writes the end of the stream and calls TermDestination to flush the tail.
    jpeg_finish_compress(cinfo);
}
} // namespace

bool LoadJPEG(CImage& image, CFile& stream, bool alphaOnly)
{
    CJPEGDecode* const d = new (std::nothrow) CJPEGDecode;
    if (!d)
        return false;
    // The error manager must be in place before jpeg_CreateDecompress, which uses it and keeps the
    // err field.
    d->m_Info.err = &d->m_Error.m_Public;
    InstallErrorManager(d->m_Error);
    // Volatile so its value is defined after a longjmp back to the setjmp.
    volatile bool decoded = false;
    if (setjmp(d->m_Error.m_Jump) == 0)
        decoded = DecodeJPEG(*d, stream, image, alphaOnly);
    if (!decoded)
    {
        delete d;
        // Alpha-only decoding leaves the image it decodes into as it was.
        if (!alphaOnly)
            image.Clear();
        return false;
    }
    const int32_t width = static_cast<int32_t>(d->m_Info.output_width);
    const int32_t height = static_cast<int32_t>(d->m_Info.output_height);
    if (alphaOnly)
    {
        // Writes byte 3 of each pixel; pixel 5 gets byte 23.
        const size_t count = size_t(width) * size_t(height);
        for (size_t i = 0; i < count; ++i)
            image.m_pPixels[i * 4 + 3] = d->m_pPixels[i];
    }
    else
    {
        image.Assign(width, height, d->m_pPixels, d->m_nBytes, g_PixelFormatStandard32);
        // Assign now holds the block; clearing it keeps the destructor from freeing it.
        d->m_pPixels = nullptr;
    }
    delete d;
    return true;
}

bool SaveJPEG(const CImage& image, CFile& stream, int quality, int channel)
{
    // Refuses empty images, non-32-bit pixels and channel values outside the range the encoder
    // indexes.
    if (!image.IsStandard32() || image.m_nWidth < 1 || image.m_nHeight < 1 || channel < CHANNEL_COLOUR ||
        channel > CHANNEL_ALPHA)
        return false;
    CJPEGEncode* const e = new (std::nothrow) CJPEGEncode;
    if (!e)
        return false;
    e->m_Info.err = &e->m_Error.m_Public;
    InstallErrorManager(e->m_Error);
    volatile bool encoded = false;
    if (setjmp(e->m_Error.m_Jump) == 0)
    {
        EncodeJPEG(*e, stream, image, quality, channel);
        encoded = true;
    }
    // Runs on both paths and destroys the compressor, whether the encode finished or jumped out.
    delete e;
    return encoded;
}

bool SaveJPEG(const CImage& image, void*& block, int& size, int quality, int channel)
{
    // Runs the stream overload through Detail::WriteToMemory with block and size.
    return Detail::WriteToMemory(block, size, [&](CFile& stream) { return SaveJPEG(image, stream, quality, channel); });
}

} // namespace CBitmapIO
