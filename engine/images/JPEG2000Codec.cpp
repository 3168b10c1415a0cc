// JPEG 2000 (JP2 files) through OpenJPEG, over memory streams. Each component is read by its own
// size, subsampling, origin, precision and sign: subsampled components are widened by repeating
// samples, samples above 8 bits keep their high byte and those below are stretched to 8 bits.

#include "engine/images/BitmapIO.h"
#include "engine/images/CodecSupport.h"
#include "engine/images/PixelConverter.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using Engine::Graphics::g_PixelFormatStandard32;

namespace CBitmapIO
{

namespace
{
// Highest component precision accepted. Init shifts 1 by up to this many bits in 64-bit
// arithmetic.
constexpr uint32_t J2K_MAX_PRECISION = 31;
// Resolution levels of the encoder's wavelet, fewer for images too small to be halved that often.
constexpr int J2K_RESOLUTIONS = 6;

// Discards OpenJPEG's messages; failures are reported only through the return values checked
// below.
void J2KQuiet(const char*, void*) {}

void SilenceCodec(opj_codec_t* codec)
{
    opj_set_info_handler(codec, J2KQuiet, nullptr);
    opj_set_warning_handler(codec, J2KQuiet, nullptr);
    opj_set_error_handler(codec, J2KQuiet, nullptr);
}

// The encoded file read from one block of memory.
struct CJ2KInput
{
    // The whole file, read once into a malloc block owned by CJ2KDecode.
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPosition;
};

// Reads from the block. At the end it returns (OPJ_SIZE_T)-1, OpenJPEG's signal that the stream
// has ended.
OPJ_SIZE_T J2KRead(void* buffer, OPJ_SIZE_T count, void* user)
{
    CJ2KInput* input = static_cast<CJ2KInput*>(user);
    if (input->m_nPosition >= input->m_nSize)
        return OPJ_SIZE_T(-1);
    const size_t n = count < input->m_nSize - input->m_nPosition ? count : input->m_nSize - input->m_nPosition;
    memcpy(buffer, input->m_pData + input->m_nPosition, n);
    input->m_nPosition += n;
    return n;
}

OPJ_OFF_T J2KSkipInput(OPJ_OFF_T count, void* user)
{
    CJ2KInput* input = static_cast<CJ2KInput*>(user);
    if (count < 0)
    {
        // A backward skip stops at the start of the data and returns the distance actually moved,
        // negated.
        const size_t back = size_t(-count) < input->m_nPosition ? size_t(-count) : input->m_nPosition;
        input->m_nPosition -= back;
        return -OPJ_OFF_T(back);
    }
    // A forward skip stops at the end; the return value tells OpenJPEG how far it got.
    const size_t left = input->m_nSize - input->m_nPosition;
    const size_t n = size_t(count) < left ? size_t(count) : left;
    input->m_nPosition += n;
    return OPJ_OFF_T(n);
}

OPJ_BOOL J2KSeekInput(OPJ_OFF_T position, void* user)
{
    CJ2KInput* input = static_cast<CJ2KInput*>(user);
    // Seeking to exactly the size is allowed; the next read then reports the end.
    if (position < 0 || uint64_t(position) > input->m_nSize)
        return OPJ_FALSE;
    input->m_nPosition = size_t(position);
    return OPJ_TRUE;
}

// The encoder's output collects in a memory stream.
OPJ_SIZE_T J2KWrite(void* buffer, OPJ_SIZE_T count, void* user)
{
    CMemoryFile* output = static_cast<CMemoryFile*>(user);
    // CMemoryFile::Write takes an int count, so larger chunks fail rather than being truncated.
    if (count > OPJ_SIZE_T(0x7FFFFFFF) || output->Write(buffer, int(count)) != int(count))
        return OPJ_SIZE_T(-1);
    return count;
}

OPJ_OFF_T J2KSkipOutput(OPJ_OFF_T count, void* user)
{
    CMemoryFile* output = static_cast<CMemoryFile*>(user);
    // Skipping past the written size is only a seek here. A later write then fills the gap with
    // zeros.
    const int64_t position = int64_t(output->Tell()) + count;
    if (position < 0 || position > 0x7FFFFFFF)
        return -1;
    output->Seek(int(position), CFile::SEEK_FROM_START);
    return count;
}

OPJ_BOOL J2KSeekOutput(OPJ_OFF_T position, void* user)
{
    CMemoryFile* output = static_cast<CMemoryFile*>(user);
    if (position < 0 || position > 0x7FFFFFFF)
        return OPJ_FALSE;
    output->Seek(int(position), CFile::SEEK_FROM_START);
    return OPJ_TRUE;
}

// One component as a source of 8-bit samples for the pixels of the image area.
class CComponentSampler
{
public:
    // Fails for a component without data, with zero extent or subsampling, or with a precision
    // outside 1 to 31. The sampler then must not be used.
    bool Init(const opj_image_t& image, const opj_image_comp_t& component, uint32_t width, uint32_t height)
    {
        if (!component.data || component.w == 0 || component.h == 0 || component.dx == 0 || component.dy == 0 ||
            component.prec == 0 || component.prec > J2K_MAX_PRECISION)
            return false;
        m_pComponent = &component;
        // The sample that covers a point of the reference grid; points before the first sample take it.
        m_Columns.resize(width);
        for (uint32_t x = 0; x < width; ++x)
            m_Columns[x] = Index(image.x0 + x, component.dx, component.x0, component.w);
        m_Rows.resize(height);
        for (uint32_t y = 0; y < height; ++y)
            m_Rows[y] = Index(image.y0 + y, component.dy, component.y0, component.h);
        // For example, precision 12 gives a maximum of 4095 and a shift of 4, so 4095 becomes 255.
        // Precision 4 gives a maximum of 15 and stretches by 255 / 15, so 15 becomes 255.
        const int64_t maximum = (int64_t(1) << component.prec) - 1;
        // Signed samples are moved up by half the range. With 8 signed bits, -128 becomes 0 and
        // 127 becomes 255.
        m_nOffset = component.sgnd ? int64_t(1) << (component.prec - 1) : 0;
        m_nMaximum = maximum;
        m_nShift = component.prec > 8 ? int(component.prec) - 8 : 0;
        return true;
    }

    // Row y of the image area maps to the component row picked in Init. `data` holds w samples per
    // row.
    const int32_t* Row(uint32_t y) const { return m_pComponent->data + size_t(m_Rows[y]) * m_pComponent->w; }

    uint8_t Sample(const int32_t* row, uint32_t x) const
    {
        // The row pointer comes from Row, so callers look up a row once per image row rather than
        // once per pixel.
        int64_t v = int64_t(row[m_Columns[x]]) + m_nOffset;
        // Clamped to 0..maximum before scaling, so out-of-range samples saturate instead of
        // wrapping in the uint8_t cast.
        v = v < 0 ? 0 : v > m_nMaximum ? m_nMaximum : v;
        if (m_nShift > 0)
            return uint8_t(v >> m_nShift);
        return uint8_t(m_nMaximum == 255 ? v : v * 255 / m_nMaximum);
    }

private:
    // Maps a reference-grid point to a sample index. For example, with dx 2, component origin 0
    // and width 5, points 2 and 3 both give sample 1, so each sample is repeated. Indices past the
    // last sample reuse it.
    static uint32_t Index(uint64_t point, uint32_t step, uint32_t first, uint32_t count)
    {
        const uint64_t sample = point / step;
        if (sample <= first)
            return 0;
        const uint64_t index = sample - first;
        return index >= count ? count - 1 : uint32_t(index);
    }

    const opj_image_comp_t* m_pComponent = nullptr;
    std::vector<uint32_t> m_Columns;
    std::vector<uint32_t> m_Rows;
    int64_t m_nOffset = 0;
    int64_t m_nMaximum = 255;
    int m_nShift = 0;
};

// The decoder's pieces, released in one place.
struct CJ2KDecode
{
    uint8_t* m_pFile = nullptr;
    opj_stream_t* m_pStream = nullptr;
    opj_codec_t* m_pCodec = nullptr;
    opj_image_t* m_pImage = nullptr;

    // Each piece is released only if it was created, so any early return in LoadJPEG2000 cleans up
    // whatever exists so far.
    ~CJ2KDecode()
    {
        if (m_pImage)
            opj_image_destroy(m_pImage);
        if (m_pCodec)
            opj_destroy_codec(m_pCodec);
        if (m_pStream)
            opj_stream_destroy(m_pStream);
        free(m_pFile);
    }
};

// The sizes OpenJPEG will allocate for, checked before it decodes: the image area and every
// component within the one cap on pixel blocks, all components together too.
bool CheckDecodeSizes(const opj_image_t& image)
{
    // An image without components or with an empty or inverted area is rejected before any size
    // arithmetic.
    if (image.numcomps == 0 || !image.comps || image.x1 <= image.x0 || image.y1 <= image.y0)
        return false;
    uint64_t bytes = 0;
    // The image area at 4 bytes a pixel must pass the same checked size as the pixel buffer
    // allocated later.
    if (!Detail::CheckedImageBytes(image.x1 - image.x0, image.y1 - image.y0, 4, bytes))
        return false;
    uint64_t total = 0;
    for (uint32_t i = 0; i < image.numcomps; ++i)
    {
        // Each component is checked on its own. Its byte count is then added to the total checked
        // below.
        if (!Detail::CheckedImageBytes(image.comps[i].w, image.comps[i].h, 4, bytes))
            return false;
        total += bytes;
    }
    // All components together may not exceed the pixel cap at 4 bytes each. This limits what
    // OpenJPEG allocates for many components.
    return total <= uint64_t(Engine::Graphics::MAX_PIXEL_COUNT) * 4;
}
} // namespace

// With alphaOnly, only the alpha byte of each pixel in an existing standard 32-bit image of the
// same size is replaced. Otherwise a new opaque image replaces the record's content.
bool LoadJPEG2000(CFile& stream, CImage& image, bool alphaOnly)
{
    CJ2KDecode d;
    // Everything from the current position to the end is the file. An empty or unreadable
    // remainder fails.
    const int64_t size = Detail::RemainingBytes(stream);
    if (size <= 0)
        return false;
    d.m_pFile = static_cast<uint8_t*>(malloc(size_t(size)));
    // A short read fails. The block is freed by d's destructor on every return path.
    if (!d.m_pFile || stream.Read(d.m_pFile, int(size)) != int(size))
        return false;
    CJ2KInput input = {d.m_pFile, size_t(size), 0};

    // OPJ_TRUE makes this an input stream. Its read, skip and seek work on `input`, which must
    // outlive the decode.
    d.m_pStream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    d.m_pCodec = opj_create_decompress(OPJ_CODEC_JP2);
    if (!d.m_pStream || !d.m_pCodec)
        return false;
    opj_stream_set_user_data(d.m_pStream, &input, nullptr);
    // Tells OpenJPEG the total length, so its seeks stay within the file.
    opj_stream_set_user_data_length(d.m_pStream, OPJ_UINT64(size));
    opj_stream_set_read_function(d.m_pStream, J2KRead);
    opj_stream_set_skip_function(d.m_pStream, J2KSkipInput);
    opj_stream_set_seek_function(d.m_pStream, J2KSeekInput);
    SilenceCodec(d.m_pCodec);

    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    // Sizes from the header are checked before opj_decode allocates the components.
    if (!opj_setup_decoder(d.m_pCodec, &parameters) || !opj_read_header(d.m_pStream, d.m_pCodec, &d.m_pImage) ||
        !d.m_pImage || !CheckDecodeSizes(*d.m_pImage))
        return false;
    if (!opj_decode(d.m_pCodec, d.m_pStream, d.m_pImage) || !opj_end_decompress(d.m_pCodec, d.m_pStream))
        return false;

    const opj_image_t& decoded = *d.m_pImage;
    // Checked again after decoding, since the sampler reads the component records as they stand
    // now.
    if (!CheckDecodeSizes(decoded))
        return false;
    const uint32_t width = decoded.x1 - decoded.x0;
    const uint32_t height = decoded.y1 - decoded.y0;
    // Alpha can only be merged into a standard 32-bit image of exactly the decoded size.
    if (alphaOnly && (!image.IsStandard32() || uint32_t(image.m_nWidth) != width || uint32_t(image.m_nHeight) != height))
        return false;
    // Three components are red, green and blue; with any other count the first one is grey.
    const int channels = decoded.numcomps == 3 && !alphaOnly ? 3 : 1;
    // Only `channels` samplers are set up; the others stay unused.
    CComponentSampler samplers[3];
    for (int c = 0; c < channels; ++c)
        if (!samplers[c].Init(decoded, decoded.comps[c], width, height))
            return false;

    if (alphaOnly)
    {
        for (uint32_t y = 0; y < height; ++y)
        {
            const int32_t* row = samplers[0].Row(y);
            // Rows are width x 4 bytes with no padding, which IsStandard32 guaranteed above.
            uint8_t* out = image.m_pPixels + size_t(y) * width * 4;
            for (uint32_t x = 0; x < width; ++x)
                out[size_t(x) * 4 + 3] = samplers[0].Sample(row, x);
        }
        return true;
    }

    size_t bytes = 0;
    // On success the new buffer goes to the record through Assign below; on failure the record is
    // left unchanged.
    uint8_t* pixels = Detail::AllocateImagePixels(width, height, 4, bytes);
    if (!pixels)
        return false;
    for (uint32_t y = 0; y < height; ++y)
    {
        const int32_t* rows[3] = {};
        for (int c = 0; c < channels; ++c)
            rows[c] = samplers[c].Row(y);
        uint8_t* out = pixels + size_t(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x, out += 4)
        {
            out[0] = samplers[0].Sample(rows[0], x);
            // A single component is written as grey into all three colour bytes.
            out[1] = channels == 3 ? samplers[1].Sample(rows[1], x) : out[0];
            out[2] = channels == 3 ? samplers[2].Sample(rows[2], x) : out[0];
            // JPEG 2000 colour here carries no alpha, so every decoded pixel is opaque.
            out[3] = 0xFF;
        }
    }
    image.Assign(int32_t(width), int32_t(height), pixels, bytes, g_PixelFormatStandard32);
    return true;
}

namespace
{
struct CJ2KEncode
{
    opj_image_t* m_pImage = nullptr;
    opj_codec_t* m_pCodec = nullptr;
    opj_stream_t* m_pStream = nullptr;

    // Releases the stream before the codec and the image, and each only if it was created.
    ~CJ2KEncode()
    {
        if (m_pStream)
            opj_stream_destroy(m_pStream);
        if (m_pCodec)
            opj_destroy_codec(m_pCodec);
        if (m_pImage)
            opj_image_destroy(m_pImage);
    }
};
} // namespace

// `channel` picks what is stored: all three colour components, or one component taken from the
// byte at offset `channel` within each pixel. `rate` goes to OpenJPEG as the rate of its single
// quality layer.
bool SaveJPEG2000(int channel, const CImage& image, CFile& stream, float rate)
{
    if (!image.IsStandard32() || image.m_nWidth < 1 || image.m_nHeight < 1 || channel < CHANNEL_COLOUR ||
        channel > CHANNEL_ALPHA)
        return false;
    const uint32_t width = uint32_t(image.m_nWidth);
    const uint32_t height = uint32_t(image.m_nHeight);
    const int components = channel == CHANNEL_COLOUR ? 3 : 1;

    CJ2KEncode e;
    opj_image_cmptparm_t parameters[3];
    // Zeroed so that unset fields of the parameters, including unused entries, hold 0.
    memset(parameters, 0, sizeof(parameters));
    for (int c = 0; c < components; ++c)
    {
        parameters[c].dx = 1;
        parameters[c].dy = 1;
        parameters[c].w = width;
        parameters[c].h = height;
        parameters[c].prec = 8;
        parameters[c].sgnd = 0;
    }
    e.m_pImage = opj_image_create(OPJ_UINT32(components), parameters, components == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    if (!e.m_pImage)
        return false;
    // The image area starts at the grid origin and matches the components, one sample per pixel.
    e.m_pImage->x0 = 0;
    e.m_pImage->y0 = 0;
    e.m_pImage->x1 = width;
    e.m_pImage->y1 = height;
    const size_t count = size_t(width) * height;
    for (int c = 0; c < components; ++c)
    {
        OPJ_INT32* data = e.m_pImage->comps[c].data;
        // Three components take bytes 0, 1 and 2 of each pixel.
        const size_t offset = components == 3 ? size_t(c) : size_t(channel);
        for (size_t i = 0; i < count; ++i)
            data[i] = image.m_pPixels[i * 4 + offset];
    }

    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    // One layer with distortion allocation makes tcp_rates[0] the rate the whole file aims for.
    settings.tcp_numlayers = 1;
    settings.tcp_rates[0] = rate;
    settings.cp_disto_alloc = 1;
    // The multi-component transform is only used for colour, where three components exist.
    settings.tcp_mct = components == 3 ? 1 : 0;
    // Every resolution level halves the image: a small image gets fewer of them.
    int resolutions = 1;
    // For example, 20 x 10 gives 4 resolutions: 10 shifted right by 1, 2 and 3 is still above 0,
    // but shifted by 4 it is 0. A 1 x 1 image keeps 1.
    while (resolutions < J2K_RESOLUTIONS && (std::min(width, height) >> resolutions) > 0)
        ++resolutions;
    settings.numresolution = resolutions;

    e.m_pCodec = opj_create_compress(OPJ_CODEC_JP2);
    if (!e.m_pCodec)
        return false;
    SilenceCodec(e.m_pCodec);
    if (!opj_setup_encoder(e.m_pCodec, &settings, e.m_pImage))
        return false;

    CMemoryFile output;
    // OPJ_FALSE makes this an output stream. Its callbacks write into `output`.
    e.m_pStream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    if (!e.m_pStream)
        return false;
    opj_stream_set_user_data(e.m_pStream, &output, nullptr);
    opj_stream_set_write_function(e.m_pStream, J2KWrite);
    opj_stream_set_skip_function(e.m_pStream, J2KSkipOutput);
    opj_stream_set_seek_function(e.m_pStream, J2KSeekOutput);
    if (!opj_start_compress(e.m_pCodec, e.m_pImage, e.m_pStream) || !opj_encode(e.m_pCodec, e.m_pStream) ||
        !opj_end_compress(e.m_pCodec, e.m_pStream))
        return false;
    // Closing the library stream flushes what it still holds.
    opj_stream_destroy(e.m_pStream);
    // Nulled so the destructor does not destroy the stream a second time.
    e.m_pStream = nullptr;
    // Only after the flush does `output` hold the whole file, which is then written to the
    // caller's stream in one piece.
    const int size = output.GetSize();
    return size > 0 && stream.Write(output.GetBuffer(), size) == size;
}

bool SaveJPEG2000(int channel, const CImage& image, void*& block, int& size, float rate)
{
    // The memory form runs the stream form through Detail::WriteToMemory, which fills `block` and
    // `size`.
    return Detail::WriteToMemory(block, size, [&](CFile& stream) { return SaveJPEG2000(channel, image, stream, rate); });
}

} // namespace CBitmapIO
