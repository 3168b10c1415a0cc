/*
 * Converts pixel blocks between packed formats and resamples 32-bit images to new sizes.
 * ConvertPixels tries its routes in a fixed order: a raw copy of matching DXT data, decoding DXT
 * or PVRTC sources through the installed decoder pointers, a plain copy of identical byte-aligned
 * formats, a red/blue byte swap, packing into RGBA4444, and otherwise a per-channel plan run by a
 * ConvertBlock instantiation chosen by source bytes, target bytes and mode. CPixelConverter owns a
 * block of four bytes per pixel plus its format. ResampleTo brings that block into the standard
 * format and hands it to ResamplePixels, which averages the covered source area per target pixel,
 * split into bands on threads for large targets.
 */
#include "engine/images/PixelConverter.h"

#include "engine/core/Exception.h"
#include "engine/images/DitherMatrix.h"
#include "engine/images/DXT.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Engine
{
namespace Graphics
{

namespace
{
// Decoder function pointers for DXT and PVRTC sources, replaced as a whole by
// SetCompressedDecoders. When the pointer for the needed kind is null, ConvertCompressedSource
// zeroes the target instead of decoding.
CCompressedDecoders g_CompressedDecoders;

// Where each channel reads the dither matrix, relative to the row and column counters, and where
// the counters start: the channels use different parts of the matrix so that their thresholds do
// not line up.
constexpr uint32_t DITHER_FIRST_ROW = 117;
constexpr uint32_t DITHER_FIRST_COLUMN = 177;
// Stored as uint32_t in the plan, so negative offsets wrap and the sum with the counter is taken
// modulo 2^32 before masking; the first red row reads 117 - 84 = 33, which a matrix of size 4
// masks to 33 & 3 = 1.
constexpr int32_t DITHER_ROW_OFFSET[PIXEL_CHANNEL_COUNT] = {-84, 0, 60, 6};
constexpr int32_t DITHER_COLUMN_OFFSET[PIXEL_CHANNEL_COUNT] = {-54, 0, -60, -144};
// Thresholds have six bits.
constexpr int DITHER_BITS = 6;

// The size is validated first, so a bad size throws with the caller's name before anything is
// allocated. A zero-area block returns nullptr; a failed allocation throws rather than returning
// null.
std::unique_ptr<uint32_t[]> AllocatePixelBlock(int width, int height, const char* caller)
{
    const uint64_t bytes = CheckedPixelBlockBytes(width, height, caller);
    if (bytes == 0)
        return nullptr;
    std::unique_ptr<uint32_t[]> block(new (std::nothrow) uint32_t[bytes / 4]);
    if (!block)
        throw CException("%s : FAILED : Can't allocate %llu bytes", caller, static_cast<unsigned long long>(bytes));
    return block;
}

// A pitch of 0 stands for rows packed without padding.
ptrdiff_t ResolvePitch(int pitch, int width, const CPixelFormat& format)
{
    // Any nonzero pitch, negative ones included, is used unchanged; with 0, a 10-pixel row of a
    // 3-byte format gets 30.
    if (pitch != 0)
        return pitch;
    return static_cast<ptrdiff_t>(width) * format.GetBytesPerPixel();
}

// Uncompressed, 1 to 4 bytes a pixel, every present channel inside those bytes.
bool IsConvertibleFormat(const CPixelFormat& format)
{
    // Compressed formats and pixels wider than 32 bits are rejected because ConvertBlock reads and
    // writes whole pixels of 1 to 4 bytes.
    if (format.IsCompressed() || format.m_nBitsPerPixel < 1 || format.m_nBitsPerPixel > 32)
        return false;
    // Channels are bounded by the whole bytes the pixel occupies, not by m_nBitsPerPixel: with 2
    // bytes, a 5-bit channel at shift 11 ends at bit 16 and passes, while at shift 12 it ends at
    // 17 and fails. Channels of 0 bits pass whatever their shift.
    const int32_t bits = format.GetBytesPerPixel() * 8;
    for (int channel = 0; channel < PIXEL_CHANNEL_COUNT; ++channel)
    {
        const int32_t count = format.GetChannelBits(channel);
        const int32_t shift = format.GetChannelShift(channel);
        if (count < 0 || (count > 0 && (shift < 0 || int64_t(count) + shift > bits)))
            return false;
    }
    return true;
}

// Throws for any pair the general path can't take, naming both depths and compression codes. For
// compressed sources it is called with the standard format as the source, since that is what the
// decoders produce.
void RequireConvertible(const CPixelFormat& source, const CPixelFormat& target)
{
    if (!IsConvertibleFormat(source) || !IsConvertibleFormat(target))
        throw CException("Engine::Graphics::ConvertPixels(...) : FAILED : Unsupported pixel formats "
                         "(%d to %d bits per pixel, compression %d to %d)",
                         source.m_nBitsPerPixel, target.m_nBitsPerPixel, source.m_nCompression,
                         target.m_nCompression);
}

// Unknown dither codes fall back to DITHER_NONE, so later code only sees the three known values.
int ValidDitherMode(int mode)
{
    return mode == DITHER_ORDERED_4X4 || mode == DITHER_ORDERED_128 ? mode : DITHER_NONE;
}

// Pixels are little-endian numbers of 1 to 4 bytes.
template <int BYTES> inline uint32_t ReadPixel(const uint8_t* p)
{
    // Built byte by byte, so the read needs no alignment and gives the same value on any host byte
    // order: bytes 0x34 0x12 with BYTES 2 give 0x1234.
    uint32_t value = p[0];
    if constexpr (BYTES > 1)
        value |= uint32_t(p[1]) << 8;
    if constexpr (BYTES > 2)
        value |= uint32_t(p[2]) << 16;
    if constexpr (BYTES > 3)
        value |= uint32_t(p[3]) << 24;
    return value;
}

template <int BYTES> inline void WritePixel(uint8_t* p, uint32_t value)
{
    // Only the low BYTES bytes of value are stored; anything above them is dropped.
    p[0] = static_cast<uint8_t>(value);
    if constexpr (BYTES > 1)
        p[1] = static_cast<uint8_t>(value >> 8);
    if constexpr (BYTES > 2)
        p[2] = static_cast<uint8_t>(value >> 16);
    if constexpr (BYTES > 3)
        p[3] = static_cast<uint8_t>(value >> 24);
}

// The arithmetic ConvertBlock applies; ConvertGeneral picks one mode per call for all channels.
enum EChannelMode
{
    MODE_SHIFT,
    MODE_SCALE,
    MODE_DITHER
};

// Everything the general path needs of one channel, worked out once per call.
struct CChannelPlan
{
    uint32_t m_nSourceMask = 0;   // in place in the source pixel
    uint32_t m_nSourceShift = 0;
    // Example: an 8-bit channel at shift 16 narrowed to 5 bits gets 16 + 3 = 19.
    uint32_t m_nShiftRight = 0;   // shifting: source shift plus the bits dropped
    uint32_t m_nTargetMask = 0;   // in place in the target pixel
    uint32_t m_nTargetShift = 0;
    // Equal to (2^target bits x 65536 - 1) / (2^source bits - 1): 5 to 8 bits gives 541200,
    // mapping 31 to 255 and 1 to 8; 8 to 5 bits gives 8224, mapping 255 to 31 and 128 to 16.
    uint64_t m_nFactor = 0;       // scaling: 16.16 fixed point
    uint32_t m_nTargetMax = 0;    // largest value of the target channel
    // Dithering. A channel that is not dithered reads the small matrix with no dropped bits to
    // compare against, so it is never raised and the pixel loop needs no test for it.
    CDitherMatrix m_Matrix;
    // The low bits that narrowing drops, taken from the channel value after its shift; 0 for
    // channels that are not dithered.
    uint32_t m_nLostMask = 0;
    uint32_t m_nThresholdShift = 0; // 6 - bits dropped; 8 (threshold 0) when more than six are dropped
    // Added to the row and column counters before they are masked by the matrix size minus 1.
    uint32_t m_nRowOffset = 0;
    uint32_t m_nColumnOffset = 0;
};

struct CConversionPlan
{
    CChannelPlan m_Channels[PIXEL_CHANNEL_COUNT];
    uint32_t m_nOpaqueAlpha = 0;  // ORed into every target pixel when the source has no alpha
};

// One rectangle of pixels with a byte pitch for each side; pitches need not equal width times
// pixel bytes.
struct CBlock
{
    int m_nWidth;
    int m_nHeight;
    const uint8_t* m_pSource;
    ptrdiff_t m_nSourcePitch;
    uint8_t* m_pTarget;
    ptrdiff_t m_nTargetPitch;
};

// The inner loop of the general path, instantiated per source size, target size and mode so byte
// counts and mode tests are compile-time constants. The dither counters restart for every call, so
// the pattern is anchored to the block's top-left pixel.
template <int SOURCE_BYTES, int TARGET_BYTES, EChannelMode MODE>
void ConvertBlock(const CConversionPlan& plan, const CBlock& block)
{
    const CChannelPlan* channels = plan.m_Channels;
    uint32_t row = DITHER_FIRST_ROW;
    for (int y = 0; y < block.m_nHeight; ++y, ++row)
    {
        const uint8_t* s = block.m_pSource + y * block.m_nSourcePitch;
        uint8_t* t = block.m_pTarget + y * block.m_nTargetPitch;
        // Each channel's matrix row for this pixel row.
        const uint8_t* matrixRows[PIXEL_CHANNEL_COUNT] = {};
        if constexpr (MODE == MODE_DITHER)
        {
            for (int k = 0; k < PIXEL_CHANNEL_COUNT; ++k)
            {
                const CDitherMatrix& m = channels[k].m_Matrix;
                const uint32_t wrap = static_cast<uint32_t>(m.m_nSize) - 1;
                // Masking by size minus 1 wraps the counter to a matrix row: with size 4, counter
                // 118 reads row 118 & 3 = 2.
                matrixRows[k] = m.m_pValues + ((row + channels[k].m_nRowOffset) & wrap) * static_cast<uint32_t>(m.m_nSize);
            }
        }
        uint32_t column = DITHER_FIRST_COLUMN;
        for (int x = 0; x < block.m_nWidth; ++x, ++column, s += SOURCE_BYTES, t += TARGET_BYTES)
        {
            // Widened to 64 bits so a shift by 32 is defined: an 8-bit channel at shift 24 dropped
            // into a 0-bit target has m_nShiftRight 32 and yields 0.
            const uint64_t pixel = ReadPixel<SOURCE_BYTES>(s);
            uint32_t out = plan.m_nOpaqueAlpha;
            for (int k = 0; k < PIXEL_CHANNEL_COUNT; ++k)
            {
                const CChannelPlan& c = channels[k];
                if constexpr (MODE == MODE_SHIFT)
                {
                    // Keeps the top target-width bits of the channel: 8-bit red at shift 16 into 5
                    // bits at shift 11 shifts right 19 and left 11, and the mask 0xF800 clears the
                    // higher source channels carried along.
                    out |= static_cast<uint32_t>(((pixel >> c.m_nShiftRight) << c.m_nTargetShift) & c.m_nTargetMask);
                }
                else
                {
                    // Because the factor is rounded down, the result never exceeds the target
                    // maximum, and a channel the target lacks gets 0, as the product then stays
                    // below 65536.
                    uint32_t value = static_cast<uint32_t>((((pixel & c.m_nSourceMask) >> c.m_nSourceShift) * c.m_nFactor) >> 16);
                    if constexpr (MODE == MODE_DITHER)
                    {
                        const uint32_t wrap = static_cast<uint32_t>(c.m_Matrix.m_nSize) - 1;
                        // Cuts the six-bit matrix value to as many bits as were dropped: losing 3
                        // bits shifts it right by 3, giving 0..7 to compare with dropped bits
                        // 0..7.
                        const uint32_t threshold = uint32_t(matrixRows[k][(column + c.m_nColumnOffset) & wrap]) >> c.m_nThresholdShift;
                        const uint32_t lost = static_cast<uint32_t>(pixel >> c.m_nSourceShift) & c.m_nLostMask;
                        // Adds one when the dropped bits exceed the threshold, never past the
                        // target maximum; dropped bits of 5 raise the value for thresholds 0 to 4.
                        value += (threshold < lost) & (value < c.m_nTargetMax);
                    }
                    // No target mask is applied here because the scaled and possibly raised value
                    // already fits the target channel.
                    out |= static_cast<uint32_t>(uint64_t(value) << c.m_nTargetShift);
                }
            }
            WritePixel<TARGET_BYTES>(t, out);
        }
    }
}

using ConvertBlockFunction = void (*)(const CConversionPlan&, const CBlock&);

// Any mode other than shift and scale selects dithering.
template <int SOURCE_BYTES, int TARGET_BYTES> ConvertBlockFunction SelectByMode(EChannelMode mode)
{
    switch (mode)
    {
    case MODE_SHIFT: return &ConvertBlock<SOURCE_BYTES, TARGET_BYTES, MODE_SHIFT>;
    case MODE_SCALE: return &ConvertBlock<SOURCE_BYTES, TARGET_BYTES, MODE_SCALE>;
    default: return &ConvertBlock<SOURCE_BYTES, TARGET_BYTES, MODE_DITHER>;
    }
}

// Sizes outside 1 to 3 select 4; on the ConvertPixels path IsConvertibleFormat has already limited
// sizes to 1 to 4.
template <int SOURCE_BYTES> ConvertBlockFunction SelectByTarget(int targetBytes, EChannelMode mode)
{
    switch (targetBytes)
    {
    case 1: return SelectByMode<SOURCE_BYTES, 1>(mode);
    case 2: return SelectByMode<SOURCE_BYTES, 2>(mode);
    case 3: return SelectByMode<SOURCE_BYTES, 3>(mode);
    default: return SelectByMode<SOURCE_BYTES, 4>(mode);
    }
}

ConvertBlockFunction SelectConverter(int sourceBytes, int targetBytes, EChannelMode mode)
{
    switch (sourceBytes)
    {
    case 1: return SelectByTarget<1>(targetBytes, mode);
    case 2: return SelectByTarget<2>(targetBytes, mode);
    case 3: return SelectByTarget<3>(targetBytes, mode);
    default: return SelectByTarget<4>(targetBytes, mode);
    }
}

// The per-channel conversion of the general case.
void ConvertGeneral(const CPixelFormat& sourceFormat, const CPixelFormat& targetFormat, const CBlock& block,
                    int colourDither, int alphaDither)
{
    // A channel narrows when the target has fewer bits, including one the target lacks; it widens
    // only when the source has it and the target has more bits.
    bool anyNarrows = false, anyWidens = false;
    for (int k = 0; k < PIXEL_CHANNEL_COUNT; ++k)
    {
        const int32_t sb = sourceFormat.GetChannelBits(k);
        const int32_t db = targetFormat.GetChannelBits(k);
        anyNarrows |= db < sb;
        anyWidens |= 0 < sb && sb < db;
    }
    // One mode for the whole call: dithering when any channel narrows and a dither mode is on,
    // else scaling when any widens, else shifting. Scale and dither both use the factor, so they
    // also handle channels that narrow.
    const bool dithering = anyNarrows && (colourDither != DITHER_NONE || alphaDither != DITHER_NONE);
    const EChannelMode mode = dithering ? MODE_DITHER : (anyWidens ? MODE_SCALE : MODE_SHIFT);

    CConversionPlan plan;
    for (int k = 0; k < PIXEL_CHANNEL_COUNT; ++k)
    {
        CChannelPlan& c = plan.m_Channels[k];
        const int32_t sb = sourceFormat.GetChannelBits(k);
        const int32_t db = targetFormat.GetChannelBits(k);
        // Absent channels get shift 0 so every shift in the loop stays in range.
        c.m_nSourceShift = sb > 0 ? static_cast<uint32_t>(sourceFormat.GetChannelShift(k)) : 0;
        c.m_nSourceMask = sourceFormat.GetChannelMask(k);
        c.m_nTargetShift = db > 0 ? static_cast<uint32_t>(targetFormat.GetChannelShift(k)) : 0;
        // Five target bits give 31; 0 bits give 0, which also blocks any dither raise.
        c.m_nTargetMax = db > 0 ? static_cast<uint32_t>((uint64_t(1) << db) - 1) : 0;
        // An absent source channel gives 0 (the top bits of nothing).
        c.m_nTargetMask = sb > 0 ? targetFormat.GetChannelMask(k) : 0;
        // Shift mode runs only when no present channel widens; a channel the source lacks gets
        // max(0, ...) = 0 here and a zero target mask, so it adds nothing.
        c.m_nShiftRight = c.m_nSourceShift + static_cast<uint32_t>(std::max(0, sb - db));
        // Channels the source lacks keep factor 0, giving 0 in scale and dither modes and avoiding
        // a division by 2^0 - 1 = 0.
        if (sb > 0)
            c.m_nFactor = ((uint64_t(1) << db) * 65536 - 1) / ((uint64_t(1) << sb) - 1);

        const int ditherMode = k == PIXEL_CHANNEL_ALPHA ? alphaDither : colourDither;
        // Every channel first gets the small matrix so the dither loop always has rows to read;
        // only narrowing channels under an active mode get the chosen matrix, mask and offsets.
        c.m_Matrix = GetDitherMatrix(DITHER_ORDERED_4X4);
        if (dithering && db < sb && ditherMode != DITHER_NONE)
        {
            const int lost = sb - db;
            c.m_Matrix = GetDitherMatrix(ditherMode);
            c.m_nLostMask = static_cast<uint32_t>((uint64_t(1) << lost) - 1);
            // Dropping 3 bits gives shift 3; dropping 7 gives shift 8.
            c.m_nThresholdShift = lost > DITHER_BITS ? 8 : static_cast<uint32_t>(DITHER_BITS - lost);
            c.m_nRowOffset = static_cast<uint32_t>(DITHER_ROW_OFFSET[k]);
            c.m_nColumnOffset = static_cast<uint32_t>(DITHER_COLUMN_OFFSET[k]);
        }
    }
    // A source without alpha would leave the alpha channel 0, so the target's full alpha mask is
    // ORed into every pixel instead.
    if (targetFormat.HasAlpha() && !sourceFormat.HasAlpha())
        plan.m_nOpaqueAlpha = targetFormat.GetChannelMask(PIXEL_CHANNEL_ALPHA);

    SelectConverter(sourceFormat.GetBytesPerPixel(), targetFormat.GetBytesPerPixel(), mode)(plan, block);
}

// Red and blue bytes exchanged between the standard format and ARGB8888 (bytes blue, green, red, alpha).
void SwapRedBlue(const CBlock& block)
{
    // Each pixel is read whole before its bytes are written, so source and target may be the same
    // memory when pitches match. Bytes 1 and 3 stay and bytes 0 and 2 trade places, so one
    // function serves both directions.
    for (int y = 0; y < block.m_nHeight; ++y)
    {
        const uint8_t* s = block.m_pSource + y * block.m_nSourcePitch;
        uint8_t* t = block.m_pTarget + y * block.m_nTargetPitch;
        for (int x = 0; x < block.m_nWidth; ++x, s += 4, t += 4)
        {
            const uint32_t p = ReadPixel<4>(s);
            WritePixel<4>(t, (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu));
        }
    }
}

// The standard format packed into RGBA4444 by keeping each byte's top four bits.
void PackStandardTo4444(const CBlock& block)
{
    for (int y = 0; y < block.m_nHeight; ++y)
    {
        const uint8_t* s = block.m_pSource + y * block.m_nSourcePitch;
        uint8_t* t = block.m_pTarget + y * block.m_nTargetPitch;
        for (int x = 0; x < block.m_nWidth; ++x, s += 4, t += 2)
        {
            // Byte 0's top nibble goes to bits 12..15 and byte 3's to bits 0..3: bytes F0 80 40 11
            // give 0xF841, stored as 41 F8.
            const uint32_t packed = uint32_t(s[0] >> 4) << 12 | uint32_t(s[1] >> 4) << 8 | uint32_t(s[2] >> 4) << 4 |
                                    uint32_t(s[3] >> 4);
            WritePixel<2>(t, packed);
        }
    }
}

// Compressed sources: decoded into standard pixels, straight into the target when it takes them
// as they come, else through a temporary block converted on by ConvertPixels.
void ConvertCompressedSource(int width, int height, const CPixelFormat& sourceFormat, const void* source,
                             const CPixelFormat& targetFormat, void* target, int targetPitch, int colourDither,
                             int alphaDither)
{
    // Checked against the standard format because the decoders produce it and the temporary block
    // holds it.
    RequireConvertible(g_PixelFormatStandard32, targetFormat);
    const bool dxt = sourceFormat.m_nCompression == PIXEL_COMPRESSION_DXT;
    if (dxt && (sourceFormat.m_nDXTVariant < 0 || sourceFormat.m_nDXTVariant > 4))
        throw CException("Engine::Graphics::ConvertPixels(...) : FAILED : Unknown DXT variant %d",
                         sourceFormat.m_nDXTVariant);

    const ptrdiff_t pitch = ResolvePitch(targetPitch, width, targetFormat);
    const bool decoderPresent = dxt ? g_CompressedDecoders.m_pDecompressDXT != nullptr
                                    : g_CompressedDecoders.m_pDecompressPVRTC != nullptr;
    // Without the needed decoder, width pixels of every target row are zeroed and nothing is
    // decoded; bytes past them in a padded row stay as they were.
    if (!decoderPresent)
    {
        const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(targetFormat.GetBytesPerPixel());
        for (int y = 0; y < height; ++y)
            std::memset(static_cast<uint8_t*>(target) + y * pitch, 0, rowBytes);
        return;
    }

    // The PVRTC decoder gets true when m_nPVRTC4Bits is 0; either decoder writes width x height
    // pixels of four bytes.
    auto decode = [&](uint32_t* pixels) {
        if (dxt)
            g_CompressedDecoders.m_pDecompressDXT(width, height, source, sourceFormat.m_nDXTVariant, pixels);
        else
            g_CompressedDecoders.m_pDecompressPVRTC(source, sourceFormat.m_nPVRTC4Bits == 0, width, height, pixels);
    };
    // Decoding goes straight into the target only when it is the standard format with rows packed
    // 4 bytes a pixel, the layout the decoders write.
    if (targetFormat == g_PixelFormatStandard32 && pitch == static_cast<ptrdiff_t>(width) * 4)
    {
        decode(static_cast<uint32_t*>(target));
        return;
    }
    // Otherwise the pixels are decoded into a temporary block and converted on; that source is
    // uncompressed, so the nested ConvertPixels does not come back here.
    std::unique_ptr<uint32_t[]> decoded = AllocatePixelBlock(width, height, "Engine::Graphics::ConvertPixels(...)");
    decode(decoded.get());
    ConvertPixels(width, height, g_PixelFormatStandard32, decoded.get(), 0, targetFormat, target, targetPitch,
                  colourDither, alphaDither);
}
} // namespace

// Zero width or height gives 0 bytes; negative sizes or more than MAX_PIXEL_COUNT pixels throw
// with the caller's name. The result counts 4 bytes per pixel whatever the format and is computed
// in 64 bits so it can't overflow int.
uint64_t CheckedPixelBlockBytes(int width, int height, const char* caller)
{
    if (width < 0 || height < 0 || int64_t(width) * int64_t(height) > MAX_PIXEL_COUNT)
        throw CException("%s : FAILED : Bad image size %d x %d", caller, width, height);
    return uint64_t(width) * uint64_t(height) * 4;
}

// Every later compressed conversion reads the copied set.
void SetCompressedDecoders(const CCompressedDecoders& decoders)
{
    g_CompressedDecoders = decoders;
}

const CCompressedDecoders& GetCompressedDecoders()
{
    return g_CompressedDecoders;
}

// The routes are tried in order and the first that applies returns. A compressed pair that no
// earlier route takes ends in RequireConvertible, which rejects compressed formats.
void ConvertPixels(int width, int height, const CPixelFormat& sourceFormat, const void* source, int sourcePitch,
                   const CPixelFormat& targetFormat, void* target, int targetPitch, int colourDither, int alphaDither)
{
    // Empty or negative sizes do nothing, before any format check.
    if (width <= 0 || height <= 0)
        return;
    colourDither = ValidDitherMode(colourDither);
    alphaDither = ValidDitherMode(alphaDither);

    // DXT blocks of the same variant are copied as they are.
    if (sourceFormat.m_nCompression == PIXEL_COMPRESSION_DXT && targetFormat.m_nCompression == PIXEL_COMPRESSION_DXT &&
        sourceFormat.m_nDXTVariant == targetFormat.m_nDXTVariant)
    {
        // Copies the whole DXT data size of the image and ignores both pitches; memmove lets
        // source and target overlap.
        std::memmove(target, source, static_cast<size_t>(CBitmapIO::DXTDataBytes(width, height, sourceFormat.m_nDXTVariant)));
        return;
    }
    if ((sourceFormat.m_nCompression == PIXEL_COMPRESSION_PVRTC || sourceFormat.m_nCompression == PIXEL_COMPRESSION_DXT) &&
        !targetFormat.IsCompressed())
    {
        ConvertCompressedSource(width, height, sourceFormat, source, targetFormat, target, targetPitch, colourDither,
                                alphaDither);
        return;
    }

    // Pitches of 0 become packed rows; this block feeds every remaining route.
    const CBlock block = {width,
                          height,
                          static_cast<const uint8_t*>(source),
                          ResolvePitch(sourcePitch, width, sourceFormat),
                          static_cast<uint8_t*>(target),
                          ResolvePitch(targetPitch, width, targetFormat)};

    const ptrdiff_t packedPitch = static_cast<ptrdiff_t>(width) * sourceFormat.GetBytesPerPixel();
    // A whole-image copy needs identical formats and packed rows on both sides; formats whose bits
    // per pixel aren't a multiple of 8 go to the channel-by-channel path.
    if (sourceFormat == targetFormat && block.m_nSourcePitch == packedPitch && block.m_nTargetPitch == packedPitch &&
        sourceFormat.m_nBitsPerPixel % 8 == 0)
    {
        if (packedPitch > 0)
            std::memmove(target, source, static_cast<size_t>(packedPitch) * static_cast<size_t>(height));
        return;
    }
    if ((sourceFormat == g_PixelFormatStandard32 && targetFormat == g_PixelFormatARGB8888) ||
        (sourceFormat == g_PixelFormatARGB8888 && targetFormat == g_PixelFormatStandard32))
    {
        SwapRedBlue(block);
        return;
    }
    // The nibble packing truncates, so it is taken only with both dither modes off; dithered
    // RGBA4444 goes through the general path.
    if (colourDither == DITHER_NONE && alphaDither == DITHER_NONE && sourceFormat == g_PixelFormatStandard32 &&
        targetFormat == g_PixelFormatRGBA4444)
    {
        PackStandardTo4444(block);
        return;
    }
    RequireConvertible(sourceFormat, targetFormat);
    ConvertGeneral(sourceFormat, targetFormat, block, colourDither, alphaDither);
}

// The table must hold 256 floats; entry i is i / 255, so 0 maps to 0.0, 255 to 1.0 and 128 to
// about 0.502.
void FillByteToUnitTable(float* table)
{
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<float>(i) / 255.0f;
}

// ---------------------------------------------------------------------------------------------
// CPixelConverter

CPixelConverter::CPixelConverter() : m_PixelFormat(g_PixelFormatStandard32)
{
    // Swap leaves this table in place, since this constructor fills it the same way in every
    // converter.
    FillByteToUnitTable(m_ByteToUnit);
}

CPixelConverter::~CPixelConverter()
{
    FreePixels();
}

void CPixelConverter::FreePixels()
{
    // The block comes from AllocatePixelBlock as a uint32_t array, hence delete[]; width, height
    // and format are kept, so a freed converter still reports its old size.
    delete[] m_pPixels;
    m_pPixels = nullptr;
}

void CPixelConverter::Swap(CPixelConverter& other)
{
    // Exchanges size, block ownership and format; ResampleTo uses it to install a result built in
    // a temporary.
    std::swap(m_nWidth, other.m_nWidth);
    std::swap(m_nHeight, other.m_nHeight);
    std::swap(m_pPixels, other.m_pPixels);
    std::swap(m_PixelFormat, other.m_PixelFormat);
}

void CPixelConverter::Allocate(int width, int height)
{
    // The size is checked before anything is freed, so a bad size throws and leaves the converter
    // unchanged.
    const uint64_t bytes = CheckedPixelBlockBytes(width, height, "Engine::Graphics::CPixelConverter::Allocate(...)");
    // A matching size keeps the current block and contents; a zero-area size counts as matching
    // without a block, since none is ever allocated for it.
    if (width == m_nWidth && height == m_nHeight && (m_pPixels || bytes == 0))
        return;
    // The new block exists before the old is freed, so a failed allocation also leaves the
    // converter unchanged; a new block is not initialized.
    std::unique_ptr<uint32_t[]> block = AllocatePixelBlock(width, height, "Engine::Graphics::CPixelConverter::Allocate(...)");
    FreePixels();
    m_pPixels = block.release();
    m_nWidth = width;
    m_nHeight = height;
}

void CPixelConverter::CopyTo(CPixelConverter& target) const
{
    if (&target == this)
        return;
    if (m_pPixels)
    {
        // The copy is always 4 bytes per pixel, whatever m_PixelFormat says, and Allocate reuses
        // the target's block when sizes match.
        target.Allocate(m_nWidth, m_nHeight);
        std::memcpy(target.m_pPixels, m_pPixels, static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight) * 4);
    }
    else
    {
        // An empty source empties the target but still gives it the source's size and format.
        target.FreePixels();
        target.m_nWidth = m_nWidth;
        target.m_nHeight = m_nHeight;
    }
    target.m_PixelFormat = m_PixelFormat;
}

namespace
{
// The source rows (or columns) one target row (or column) covers, with the weights of the first
// and the last; those between weigh 1.
struct CSpan
{
    // First and last source index covered, both included.
    int m_nFirst;
    int m_nLast;
    float m_fFirstWeight;
    float m_fLastWeight;
};

// Target index i covers source positions scale x i to scale x (i + 1). Shrinking 5 to 2 (scale
// 2.5): span 0 is 0..2 with weights 1, 1, 0.5 and span 1 is 2..4 with weights 0.5, 1, 1; a span's
// weights add up to scale.
void ComputeSpans(int sourceSize, int targetSize, float scale, CSpan* spans)
{
    for (int i = 0; i < targetSize; ++i)
    {
        const float from = scale * static_cast<float>(i);
        const float to = scale * static_cast<float>(i + 1);
        const float fromFloor = std::floor(from);
        CSpan& span = spans[i];
        // Capped at the last source index: span 1 above ends at 5, which caps to 4.
        span.m_nFirst = std::min(static_cast<int>(fromFloor), sourceSize - 1);
        span.m_nLast = std::max(span.m_nFirst, std::min(static_cast<int>(std::floor(to)), sourceSize - 1));
        // The share of the first unit inside the span, or the whole span when it fits in one unit:
        // enlarging 2 to 3, span 1 runs from 0.667 to 1.333 and weighs 0.333 at index 0 and 0.333
        // at index 1.
        span.m_fFirstWeight = std::min(1.0f - (from - fromFloor), to - from);
        // Unused when first and last are equal, because SpanWeight tests the first index first.
        span.m_fLastWeight = to - static_cast<float>(span.m_nLast);
    }
}

inline float SpanWeight(const CSpan& span, int index)
{
    if (index == span.m_nFirst)
        return span.m_fFirstWeight;
    return index == span.m_nLast ? span.m_fLastWeight : 1.0f;
}

// The weights of every span's source rows (or columns) one after the other; span i's start at
// starts[i].
void SpanWeights(const CSpan* spans, int count, std::vector<float>& weights, std::vector<size_t>& starts)
{
    // Flattened so each target row or column finds its weights at one offset, in the order
    // ResamplePixel walks them.
    starts.resize(static_cast<size_t>(count));
    weights.clear();
    for (int i = 0; i < count; ++i)
    {
        starts[static_cast<size_t>(i)] = weights.size();
        for (int index = spans[i].m_nFirst; index <= spans[i].m_nLast; ++index)
            weights.push_back(SpanWeight(spans[i], index));
    }
}

// One target pixel: the sum over the covered source rows and columns of row weight x column
// weight x byte, per byte, in that order and in single precision, times the norm, truncated and
// capped to 0..255. The four bytes go through the same operations side by side, so the result is
// the byte-by-byte one exactly. With `swap` the first and third byte change places on the way out.
#if defined(__SSE2__)
inline __m128 LoadBytes(const uint8_t* p)
{
    // Copied through memcpy so the bytes need no alignment, then widened to 32-bit integers and to
    // floats with byte 0 in lane 0.
    int32_t packed;
    std::memcpy(&packed, p, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(packed), zero), zero));
}

inline uint32_t FinishPixel(__m128 sum, __m128 norm, bool swap)
{
    // Truncation, then the saturating packs cap at 255 and at 0.
    __m128i whole = _mm_cvttps_epi32(_mm_mul_ps(sum, norm));
    // _MM_SHUFFLE(3, 0, 1, 2) moves lane 2 to lane 0 and lane 0 to lane 2, exchanging the first
    // and third bytes.
    if (swap)
        whole = _mm_shuffle_epi32(whole, _MM_SHUFFLE(3, 0, 1, 2));
    const __m128i zero = _mm_setzero_si128();
    // The packs keep lane order, so lane k becomes byte k of the returned value.
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(whole, zero), zero)));
}

inline uint32_t ResamplePixel(const uint8_t* const* rows, const float* rowWeights, int rowCount,
                              const float* columnWeights, int firstColumn, int columnCount, float norm, bool swap)
{
    __m128 sum = _mm_setzero_ps();
    for (int r = 0; r < rowCount; ++r)
    {
        const float rowWeight = rowWeights[r];
        const uint8_t* p = rows[r] + static_cast<size_t>(firstColumn) * 4;
        for (int c = 0; c < columnCount; ++c, p += 4)
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(rowWeight * columnWeights[c]), LoadBytes(p)));
    }
    return FinishPixel(sum, _mm_set1_ps(norm), swap);
}
#else
inline uint32_t ResamplePixel(const uint8_t* const* rows, const float* rowWeights, int rowCount,
                              const float* columnWeights, int firstColumn, int columnCount, float norm, bool swap)
{
    float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int r = 0; r < rowCount; ++r)
    {
        const uint8_t* p = rows[r] + static_cast<size_t>(firstColumn) * 4;
        for (int c = 0; c < columnCount; ++c, p += 4)
        {
            const float weight = rowWeights[r] * columnWeights[c];
            for (int b = 0; b < 4; ++b)
                sum[b] += weight * static_cast<float>(p[b]);
        }
    }
    uint8_t out[4];
    for (int b = 0; b < 4; ++b)
    {
        const float value = sum[b] * norm;
        // Values at or above 255 give 255, positive ones truncate, and zero, negative or NaN give
        // 0.
        out[b] = value >= 255.0f ? 255 : (value > 0.0f ? static_cast<uint8_t>(value) : 0);
    }
    if (swap)
        std::swap(out[0], out[2]);
    uint32_t pixel;
    std::memcpy(&pixel, out, 4);
    return pixel;
}
#endif

#if defined(__SSE2__)
// Where each target pixel reads when no span covers more than two source rows or columns (every
// enlargement): the first and second index and their weights. A span of one has a second weight
// of 0 at the same index; its terms add +0 to a sum of non-negative terms, which leaves the sum as
// it is, so the result is the general one's exactly.
struct CPairSpan
{
    size_t m_nFirst;
    size_t m_nSecond;
    float m_fFirstWeight;
    float m_fSecondWeight;
};

// Returns false at the first span covering three or more indices, as when shrinking 5 to 2,
// leaving pairs partly filled; the caller then takes the general route. Shrinking 3 to 2 still
// pairs, each span covering two indices.
bool PairSpans(const CSpan* spans, int count, std::vector<CPairSpan>& pairs)
{
    pairs.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const CSpan& span = spans[i];
        if (span.m_nLast - span.m_nFirst > 1)
            return false;
        // A one-index span repeats its index with weight 0, so every target pixel adds exactly
        // four terms.
        const bool two = span.m_nLast > span.m_nFirst;
        pairs[static_cast<size_t>(i)] = CPairSpan{static_cast<size_t>(span.m_nFirst), static_cast<size_t>(span.m_nLast),
                                                  SpanWeight(span, span.m_nFirst),
                                                  two ? SpanWeight(span, span.m_nLast) : 0.0f};
    }
    return true;
}

// Target rows [firstRow, endRow) into `out`, which is where the first of them goes.
void ResamplePairs(const uint8_t* source, size_t sourcePitch, const std::vector<CPairSpan>& rows, int firstRow,
                   int endRow, const std::vector<CPairSpan>& columns, uint32_t* out, float norm, bool swap)
{
    const __m128 norms = _mm_set1_ps(norm);
    for (int y = firstRow; y < endRow; ++y)
    {
        const CPairSpan& row = rows[static_cast<size_t>(y)];
        const uint8_t* first = source + row.m_nFirst * sourcePitch;
        const uint8_t* second = source + row.m_nSecond * sourcePitch;
        for (const CPairSpan& column : columns)
        {
            const size_t a = column.m_nFirst * 4;
            const size_t b = column.m_nSecond * 4;
            // The terms follow the general order, first row with first and second column, then
            // second row, with each weight product formed in scalar float first.
            __m128 sum = _mm_mul_ps(_mm_set1_ps(row.m_fFirstWeight * column.m_fFirstWeight), LoadBytes(first + a));
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(row.m_fFirstWeight * column.m_fSecondWeight), LoadBytes(first + b)));
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(row.m_fSecondWeight * column.m_fFirstWeight), LoadBytes(second + a)));
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(row.m_fSecondWeight * column.m_fSecondWeight), LoadBytes(second + b)));
            *out++ = FinishPixel(sum, norms, swap);
        }
    }
}
#endif

// Runs `band` (band number, first row, end row) over the rows of a target block, in a few bands on threads of
// their own when the block is large enough to be worth them; the calling thread takes the first
// band. Bands write rows of their own only, so the result does not depend on the split.
constexpr int64_t BAND_MINIMUM_PIXELS = int64_t(1) << 18;
constexpr unsigned MAX_BANDS = 4;
template <class BAND>
void RunInBands(int rows, int columns, const BAND& band)
{
    // Targets under 2^18 pixels run on the calling thread alone; 512 x 512 is exactly 2^18 and
    // does get bands.
    unsigned bands = 1;
    if (int64_t(rows) * int64_t(columns) >= BAND_MINIMUM_PIXELS)
        bands = std::max(1u, std::min({MAX_BANDS, std::thread::hardware_concurrency(), static_cast<unsigned>(rows)}));
    std::vector<std::thread> threads;
    // Band i starts at rows x i / bands, in 64 bits: 1000 rows in 3 bands start at 0, 333 and 666
    // and end at 1000.
    const auto bandStart = [&](unsigned i) { return static_cast<int>(int64_t(rows) * i / bands); };
    for (unsigned i = 1; i < bands; ++i)
    {
        try
        {
            threads.emplace_back(band, i, bandStart(i), bandStart(i + 1));
        }
        catch (const std::system_error&)
        {
            // A band whose thread can't be started runs right here, and the loop goes on with the
            // next band.
            band(i, bandStart(i), bandStart(i + 1));
        }
    }
    // The calling thread runs band 0 after starting the others, then waits for all of them.
    band(0u, 0, bandStart(1));
    for (std::thread& thread : threads)
        thread.join();
}
} // namespace

void CPixelConverter::ResampleTo(int targetWidth, int targetHeight, CPixelConverter& target) const
{
    // Resampling onto itself builds the result in a temporary and swaps it in, so the pixels being
    // read are never overwritten.
    if (&target == this)
    {
        CPixelConverter resampled;
        ResampleTo(targetWidth, targetHeight, resampled);
        target.Swap(resampled);
        return;
    }
    // An equal size is a plain copy that keeps the source format; only a real resample forces the
    // standard format.
    if (targetWidth == m_nWidth && targetHeight == m_nHeight)
    {
        CopyTo(target);
        return;
    }
    // Nonpositive target sizes or an empty source throw here, after the equal-size case, so
    // copying an empty converter at its own size still works.
    if (targetWidth <= 0 || targetHeight <= 0 || !m_pPixels || m_nWidth <= 0 || m_nHeight <= 0)
        throw CException("Engine::Graphics::CPixelConverter::ResampleTo(%d, %d) : FAILED : Can't resample %d x %d %s",
                         targetWidth, targetHeight, m_nWidth, m_nHeight, m_pPixels ? "pixels" : "without pixels");

    const uint32_t* source = m_pPixels;
    std::unique_ptr<uint32_t[]> converted;
    // Other formats are first converted, undithered, into a temporary standard block, the
    // four-byte layout ResamplePixels reads.
    if (!(m_PixelFormat == g_PixelFormatStandard32))
    {
        converted = AllocatePixelBlock(m_nWidth, m_nHeight, "Engine::Graphics::CPixelConverter::ResampleTo(...)");
        ConvertPixels(m_nWidth, m_nHeight, m_PixelFormat, m_pPixels, 0, g_PixelFormatStandard32, converted.get(), 0,
                      DITHER_NONE, DITHER_NONE);
        source = converted.get();
    }
    // The target's old contents are all overwritten, so reusing its block needs no clearing.
    target.Allocate(targetWidth, targetHeight);
    target.m_PixelFormat = g_PixelFormatStandard32;
    ResamplePixels(source, m_nWidth, m_nHeight, target.m_pPixels, targetWidth, targetHeight, false);
}

void ResamplePixels(const uint32_t* pixels, int width, int height, uint32_t* target, int targetWidth,
                    int targetHeight, bool swapRedBlue)
{
    // Any empty size does nothing and leaves target untouched.
    if (width <= 0 || height <= 0 || targetWidth <= 0 || targetHeight <= 0)
        return;
    const uint8_t* source = reinterpret_cast<const uint8_t*>(pixels);
    const float rowScale = static_cast<float>(height) / static_cast<float>(targetHeight);
    const float columnScale = static_cast<float>(width) / static_cast<float>(targetWidth);
    // Turns weighted sums into averages, as each target pixel's weights total rowScale x
    // columnScale: 5 to 2 columns and 1 to 1 rows gives 2.5 and norm 0.4, so bytes of 100 sum to
    // 250 and come out 100.
    const float norm = 1.0f / (rowScale * columnScale);
    std::unique_ptr<CSpan[]> rows(new CSpan[static_cast<size_t>(targetHeight)]);
    std::unique_ptr<CSpan[]> columns(new CSpan[static_cast<size_t>(targetWidth)]);
    ComputeSpans(height, targetHeight, rowScale, rows.get());
    ComputeSpans(width, targetWidth, columnScale, columns.get());
    // Source rows are read as packed, width x 4 bytes apart.
    const size_t sourcePitch = static_cast<size_t>(width) * 4;
#if defined(__SSE2__)
    std::vector<CPairSpan> rowPairs;
    std::vector<CPairSpan> columnPairs;
    // The pair route runs only when both directions pair; otherwise the flattened-weight route
    // below computes the same sums.
    if (PairSpans(rows.get(), targetHeight, rowPairs) && PairSpans(columns.get(), targetWidth, columnPairs))
    {
        // Each band writes only its own rows, starting at firstRow x targetWidth in target.
        RunInBands(targetHeight, targetWidth, [&](unsigned, int firstRow, int endRow) {
            ResamplePairs(source, sourcePitch, rowPairs, firstRow, endRow, columnPairs,
                          target + static_cast<size_t>(firstRow) * static_cast<size_t>(targetWidth), norm, swapRedBlue);
        });
        return;
    }
#endif
    std::vector<float> rowWeights;
    std::vector<size_t> rowStarts;
    std::vector<float> columnWeights;
    std::vector<size_t> columnStarts;
    SpanWeights(rows.get(), targetHeight, rowWeights, rowStarts);
    SpanWeights(columns.get(), targetWidth, columnWeights, columnStarts);

    // Each band reads the source rows of a target row through pointers of its own, made before the
    // bands start (a span covers at most all the source rows).
    int widestSpan = 1;
    // widestSpan is the most source rows any target row covers, the size of each band's pointer
    // slice.
    for (int ty = 0; ty < targetHeight; ++ty)
        widestSpan = std::max(widestSpan, rows[ty].m_nLast - rows[ty].m_nFirst + 1);
    // One slice per band number; RunInBands makes at most MAX_BANDS bands, so every band number
    // indexes inside this vector.
    std::vector<const uint8_t*> rowPointers(static_cast<size_t>(widestSpan) * MAX_BANDS);
    RunInBands(targetHeight, targetWidth, [&](unsigned bandNumber, int firstRow, int endRow) {
        // Chosen by band number, so bands on different threads never write the same pointers.
        const uint8_t** pointers = &rowPointers[static_cast<size_t>(widestSpan) * bandNumber];
        uint32_t* out = target + static_cast<size_t>(firstRow) * static_cast<size_t>(targetWidth);
        for (int ty = firstRow; ty < endRow; ++ty)
        {
            const CSpan& rowSpan = rows[ty];
            const int rowCount = rowSpan.m_nLast - rowSpan.m_nFirst + 1;
            for (int r = 0; r < rowCount; ++r)
                pointers[r] = source + static_cast<size_t>(rowSpan.m_nFirst + r) * sourcePitch;
            // The weights for target row ty start at rowStarts[ty] and match the rowCount pointers
            // above one for one.
            const float* rowWeight = &rowWeights[rowStarts[static_cast<size_t>(ty)]];
            for (int tx = 0; tx < targetWidth; ++tx, ++out)
            {
                const CSpan& columnSpan = columns[tx];
                *out = ResamplePixel(pointers, rowWeight, rowCount, &columnWeights[columnStarts[static_cast<size_t>(tx)]],
                                     columnSpan.m_nFirst, columnSpan.m_nLast - columnSpan.m_nFirst + 1, norm,
                                     swapRedBlue);
            }
        }
    });
}

} // namespace Graphics
} // namespace Engine
