/*
 * Holds a sprite library bitmap as decoded pixels plus the file offsets and sizes of its image and
 * alpha packs, and converts between the two. Reading the library only calls Serialize, which
 * records where the packs lie and skips their bytes. Decoding happens later and only on request:
 * LoadImageFromSprFile runs ReadPacks, DecodePacks and TakeDecodedPacks in turn, sharing a CPacks
 * record between the steps. Saving runs the other way: CompressImage and CompressAlpha encode
 * standard 32-bit copies of the pixels under the bitmap's profile, and Serialize writes the
 * results. The free helpers ImageDataBytes and ConvertToStandard32 let the decode and save paths
 * accept pixels in any format the codecs produce.
 */
#include "animsdk/AnimBitmap.h"

#include "engine/core/AbstractFile.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/images/PixelConverter.h"
#include "animsdk/AnimFile.h"
#include "engine/images/BitmapIO.h"
#include "engine/images/CodecSupport.h"
#include "animsdk/CompressionProfile.h"
#include "engine/images/DXT.h"
#include "engine/images/PVRTC.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace AnimSDK
{

using CBitmapIO::CImage;
using Engine::Graphics::CPixelFormat;
using Engine::Graphics::g_PixelFormatStandard32;

namespace
{
constexpr int FULL_ALPHA_BITS = 8;

// Reads `size` bytes at `offset` of the file; a file that ends early throws the archive's
// short-read message before anything is allocated.
std::vector<uint8_t> ReadPack(Engine::CAbstractFile& file, int32_t offset, int32_t size)
{
    // Clamped at zero, so an offset past the end counts as nothing available rather than a
    // negative amount.
    const int64_t available = std::max<int64_t>(0, int64_t(file.GetSize()) - offset);
    // The size is checked before the vector is built, so a corrupt size cannot trigger a huge
    // allocation.
    if (size > available)
        throw Engine::CException("Archive serialization error: Cannot read %d bytes, %d readed", size,
                                 static_cast<int>(available));
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.Seek(offset, Engine::CAbstractFile::SEEK_FROM_START);
    const int got = file.Read(bytes.data(), size);
    // A file whose size looked big enough can still return fewer bytes, so the count is checked
    // again after the read.
    if (got != size)
        throw Engine::CException("Archive serialization error: Cannot read %d bytes, %d readed", size, got);
    return bytes;
}

// A copy of a record's pixels in the standard format; false when there is nothing to copy or it
// cannot be converted.
bool StandardCopy(const CImage& source, CImage& copy)
{
    // Empty or unsized records fail here, before Clone, so the savers never see a zero-sized
    // image.
    if (!source.m_pPixels || source.m_nWidth <= 0 || source.m_nHeight <= 0)
        return false;
    copy = source.Clone();
    if (!copy.m_pPixels)
        return false;
    // The copy, not the source, is converted, so the bitmap's own pixels keep their format.
    return ConvertToStandard32(copy);
}

void ReduceAlpha(CImage& image, int bits)
{
    // Eight or more bits keep the byte as it is, and pixels that are not standard 32-bit are left
    // unchanged.
    if (bits >= FULL_ALPHA_BITS || !image.IsStandard32())
        return;
    // With bits = 4, keep = 0xF0, fill = 0x0F and lowestKept = 0x10.
    const uint8_t keep = bits <= 0 ? 0 : static_cast<uint8_t>(0xFF << (FULL_ALPHA_BITS - bits));
    const uint8_t fill = static_cast<uint8_t>(~keep);
    const uint8_t lowestKept = bits <= 0 ? 0 : static_cast<uint8_t>(1 << (FULL_ALPHA_BITS - bits));
    const size_t count = size_t(image.m_nWidth) * size_t(image.m_nHeight);
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t& alpha = image.m_pPixels[i * 4 + 3];
        // Tracing bits = 4: alpha 0x9A has 0x10 set and becomes 0x9F, while 0x6A has it clear and
        // becomes 0x60. With bits = 0 both masks are zero, so every alpha becomes 0.
        alpha = (alpha & lowestKept) ? static_cast<uint8_t>((alpha & keep) | fill) : static_cast<uint8_t>(alpha & keep);
    }
}
} // namespace

uint64_t ImageDataBytes(const CImage& image)
{
    const CPixelFormat& format = image.m_PixelFormat;
    if (image.m_nWidth < 0 || image.m_nHeight < 0)
        return 0;
    uint64_t bytes = 0;
    if (format.m_nCompression == Engine::Graphics::PIXEL_COMPRESSION_DXT)
    {
        // The result is discarded. The call only rejects a width and height whose byte count would
        // overflow, before the block size is computed.
        if (!CBitmapIO::Detail::CheckedImageBytes(image.m_nWidth, image.m_nHeight, 4, bytes))
            return 0;
        return CBitmapIO::DXTDataBytes(image.m_nWidth, image.m_nHeight, format.m_nDXTVariant);
    }
    if (format.m_nCompression == Engine::Graphics::PIXEL_COMPRESSION_PVRTC)
        return CBitmapIO::PVRTCDecodeBytes(image.m_nWidth, image.m_nHeight, format.m_nPVRTC4Bits == 0);
    const int bytesPerPixel = format.GetBytesPerPixel();
    // Only 1 to 4 bytes per pixel count as holdable, so formats of any other size give 0, which
    // callers treat as unusable.
    if (bytesPerPixel < 1 || bytesPerPixel > 4 ||
        !CBitmapIO::Detail::CheckedImageBytes(image.m_nWidth, image.m_nHeight, bytesPerPixel, bytes))
        return 0;
    return bytes;
}

bool ConvertToStandard32(CImage& image)
{
    // Standard pixels count as converted without any check of their byte count.
    if (image.IsStandard32())
        return true;
    const uint64_t needed = ImageDataBytes(image);
    // A buffer shorter than its size and format need is refused before ConvertPixels could read
    // past it.
    if (!image.m_pPixels || needed == 0 || needed > image.m_nPixelBytes)
        return false;
    size_t bytes = 0;
    uint8_t* pixels = CBitmapIO::Detail::AllocateImagePixels(image.m_nWidth, image.m_nHeight, 4, bytes);
    if (!pixels)
        return false;
    try
    {
        Engine::Graphics::ConvertPixels(image.m_nWidth, image.m_nHeight, image.m_PixelFormat, image.m_pPixels, 0,
                                        g_PixelFormatStandard32, pixels, 0, 0, 0);
    }
    catch (const Engine::CException&)
    {
        // On a conversion error the new buffer is released and the record is left untouched.
        free(pixels);
        return false;
    }
    // The record is replaced only after the conversion succeeded.
    image.Assign(image.m_nWidth, image.m_nHeight, pixels, bytes, g_PixelFormatStandard32);
    return true;
}

// A value of -1 marks the pack sizes, offsets and index as not yet known. Serialize and the
// owner's AddBitmap fill them in.
CAnimBitmap::CAnimBitmap(CAnimFile* owner)
    : m_nWidth(-1), m_nHeight(-1), m_pOwner(owner), m_ImagePackSize(-1), m_nAlphaPackSize(-1), m_nImagePackOffset(-1),
      m_nAlphaPackOffset(-1), m_PixelFormat(g_PixelFormatStandard32), m_pProfile(nullptr), m_nIndex(-1)
{
}

CAnimBitmap::~CAnimBitmap()
{
    FreePixels();
}

void CAnimBitmap::FreePixels()
{
    m_Pixels.Clear();
}

void CAnimBitmap::LoadImageFromSprFile(Engine::CAbstractFile& file)
{
    // Pixels that are already present, whether decoded earlier or set by SetSize, are kept and the
    // file is not read again.
    if (HasPixels())
        return;
    CPacks packs;
    ReadPacks(file, packs);
    DecodePacks(packs);
    TakeDecodedPacks(packs);
}

void CAnimBitmap::ReadPacks(Engine::CAbstractFile& file, CPacks& packs) const
{
    // Serialize stores offsets taken after each size word, so a real pack never sits at offset 0.
    // Any value below 1 therefore means the record was never read.
    if (m_ImagePackSize < 1 || m_nImagePackOffset < 1)
        throw Engine::CException("AnimSDK::CAnimBitmap::LoadImageFromSprFile - m_ImagePackSize < 0");
    packs.image = ReadPack(file, m_nImagePackOffset, m_ImagePackSize);
    // An alpha pack is read only when both its size and its offset are known.
    if (m_nAlphaPackSize > 0 && m_nAlphaPackOffset > 0)
    {
        try
        {
            packs.alpha = ReadPack(file, m_nAlphaPackOffset, m_nAlphaPackSize);
        }
        catch (const Engine::CException&)
        {
            // The alpha short read is kept rather than thrown. TakeDecodedPacks raises it only
            // after the image decoded, which keeps LoadImageFromSprFile's order of errors.
            packs.alphaReadError = std::current_exception();
        }
    }
}

void CAnimBitmap::DecodePacks(CPacks& packs)
{
    try
    {
        packs.imageDecoded = CBitmapIO::LoadFromMemory(packs.image.data(), static_cast<int>(packs.image.size()),
                                                       packs.decoded, false, false, false);
        // Without an alpha pack the image is taken in whatever format the codec returned.
        if (!packs.imageDecoded || packs.alpha.empty())
            return;
        // The alpha bytes go into standard pixels, whatever format the image pack kept.
        packs.alphaDecoded = ConvertToStandard32(packs.decoded) &&
                             CBitmapIO::LoadFromMemory(packs.alpha.data(), static_cast<int>(packs.alpha.size()),
                                                       packs.decoded, true, true, true);
    }
    catch (...)
    {
        // Every exception is stored, so this step can run on another thread and the error surfaces
        // in TakeDecodedPacks.
        packs.decodeError = std::current_exception();
    }
}

void CAnimBitmap::TakeDecodedPacks(CPacks& packs)
{
    // Errors are raised in a fixed order: decoder exception, image not decoded, alpha short read.
    // Only after these does a bad alpha pack get logged.
    if (packs.decodeError)
        std::rethrow_exception(packs.decodeError);
    if (!packs.imageDecoded)
        throw Engine::CException("AnimSDK::CAnimBitmap::LoadImageFromSprFile - BitmapIO.Load Error");
    if (packs.alphaReadError)
        std::rethrow_exception(packs.alphaReadError);
    if (!packs.alpha.empty() && !packs.alphaDecoded)
        Engine::CLog::GetInstance().WriteLine(
            "AnimSDK::CAnimBitmap::LoadImageFromSprFile(...) : FAILED : Can't decode the alpha pack at %d, the "
            "image keeps its own alpha",
            m_nAlphaPackOffset);
    // A failed alpha decode still takes the image, keeping the alpha the image pack carried.
    TakeImage(packs.decoded);
    if (m_pOwner)
        m_pOwner->UpdatePieceTransparency(*this);
}

void CAnimBitmap::Serialize(Engine::CArchive& archive)
{
    if (archive.IsStoring())
    {
        // Saving needs a profile, because it chooses both encoders and the alpha bits written at
        // the end.
        if (!m_pProfile)
            throw Engine::CException("CAnimBitmap::Serialize::CompressImage(...) : FAILED : Unable to save bitmap");
        void* block = nullptr;
        int size = 0;
        if (!CompressImage(*m_pProfile, block, size))
        {
            // Encoders may leave a partial block even when they fail, so it is freed before
            // throwing.
            free(block);
            throw Engine::CException("CAnimBitmap::Serialize::CompressImage(...) : FAILED : Unable to save bitmap");
        }
        try
        {
            archive.WriteDWord(static_cast<uint32_t>(size));
            archive.Write(block, size);
        }
        catch (...)
        {
            // A write failure frees the block and then rethrows the archive's exception.
            free(block);
            throw;
        }
        free(block);

        block = nullptr;
        size = 0;
        if (!CompressAlpha(*m_pProfile, block, size))
        {
            free(block);
            throw Engine::CException("CAnimBitmap::Serialize::CompressAlpha(...) : FAILED : Unable to save bitmap");
        }
        try
        {
            archive.WriteDWord(static_cast<uint32_t>(size));
            // The size word is always written, including 0 for alpha method none, so the reader
            // can skip an absent pack.
            if (size != 0)
                archive.Write(block, size);
        }
        catch (...)
        {
            free(block);
            throw;
        }
        free(block);
        archive.WriteDWord(static_cast<uint32_t>(m_pProfile->m_nAlphaBits));
        return;
    }

    Engine::CAbstractFile& file = archive.GetFile();
    // A pack longer than what is left of the file is a short read of its bytes.
    auto readPackSize = [&]() {
        const uint32_t size = archive.ReadDWord();
        const int64_t left = file.GetBytesLeft();
        if (int64_t(size) > left)
            throw Engine::CException("Archive serialization error: Cannot read %u bytes, %d readed", size,
                                     static_cast<int>(left));
        return static_cast<int32_t>(size);
    };
    m_ImagePackSize = readPackSize();
    // The offset recorded is the position right after the size word, which is where ReadPack later
    // seeks.
    m_nImagePackOffset = file.Tell();
    file.Skip(m_ImagePackSize);
    m_nAlphaPackSize = readPackSize();
    m_nAlphaPackOffset = file.Tell();
    // An empty alpha pack occupies no bytes, so nothing is skipped for it.
    if (m_nAlphaPackSize > 0)
        file.Skip(m_nAlphaPackSize);
    const uint32_t alphaBits = archive.ReadDWord();
    // The alpha bits word is always consumed to keep the stream aligned, but it is stored only
    // when a profile is set.
    if (m_pProfile)
        m_pProfile->m_nAlphaBits = static_cast<int32_t>(alphaBits);
}

bool CAnimBitmap::CompressImage(const CCompressionProfile& profile, void*& block, int& size) const
{
    block = nullptr;
    size = 0;
    CImage image;
    // Every encoder receives a standard 32-bit copy, whatever format the bitmap holds.
    if (!StandardCopy(m_Pixels, image))
        return false;
    switch (profile.m_nImageMethod)
    {
    case IMAGE_METHOD_TGA:
    case IMAGE_METHOD_TGA_2: return CBitmapIO::SaveTGA(image, block, size);
    case IMAGE_METHOD_JPEG:
    case IMAGE_METHOD_JPEG_2:
        return CBitmapIO::SaveJPEG(image, block, size, profile.m_nImageQuality, CBitmapIO::CHANNEL_COLOUR);
    case IMAGE_METHOD_PNG_COLOUR: return CBitmapIO::SavePNG(image, block, size, false, CBitmapIO::CHANNEL_COLOUR);
    case IMAGE_METHOD_PNG_ALPHA: return CBitmapIO::SavePNG(image, block, size, true, CBitmapIO::CHANNEL_COLOUR);
    case IMAGE_METHOD_DDS:
        if (profile.m_nDXTVariant == CBitmapIO::DXT_VARIANT_DXT1)
        {
            // DXT1 keeps one bit of alpha: the threshold decides it, on the copy only.
            const size_t count = size_t(image.m_nWidth) * size_t(image.m_nHeight);
            for (size_t i = 0; i < count; ++i)
            {
                uint8_t& alpha = image.m_pPixels[i * 4 + 3];
                // With a threshold of 128, an alpha of 127 becomes 0 and 128 becomes 255.
                alpha = alpha >= profile.m_nAlphaThreshold ? 255 : 0;
            }
        }
        return CBitmapIO::SaveDDS(image, block, size, profile.m_nDXTVariant);
    case IMAGE_METHOD_JPEG2000:
        return CBitmapIO::SaveJPEG2000(CBitmapIO::CHANNEL_COLOUR, image, block, size,
                                       static_cast<float>(profile.m_nImageQuality));
    case IMAGE_METHOD_QIMG:
    {
        const CPixelFormat target = Engine::Graphics::GetPixelFormatByType(profile.m_nFormatCode);
        const int bytesPerPixel = target.GetBytesPerPixel();
        // A format code without a per-pixel size cannot be converted into.
        if (bytesPerPixel < 1)
            return false;
        size_t bytes = 0;
        uint8_t* pixels =
            CBitmapIO::Detail::AllocateImagePixels(image.m_nWidth, image.m_nHeight, bytesPerPixel, bytes);
        if (!pixels)
            return false;
        try
        {
            // Rows are tightly packed in both buffers: the source stride is width × 4 and the
            // target stride is width × the target's bytes per pixel. The profile's colour and
            // alpha dither settings are passed along.
            Engine::Graphics::ConvertPixels(image.m_nWidth, image.m_nHeight, g_PixelFormatStandard32, image.m_pPixels,
                                            image.m_nWidth * 4, target, pixels, image.m_nWidth * bytesPerPixel,
                                            profile.m_nColourDither, profile.m_nAlphaDither);
        }
        catch (const Engine::CException&)
        {
            free(pixels);
            return false;
        }
        CImage converted;
        converted.Assign(image.m_nWidth, image.m_nHeight, pixels, bytes, target);
        return CBitmapIO::SaveQIMG(converted, block, size);
    }
    case IMAGE_METHOD_PVR: return CBitmapIO::SavePVR(image, block, size, profile.m_nPVRTC4Bits != 0);
    default: return false;
    }
}

bool CAnimBitmap::CompressAlpha(const CCompressionProfile& profile, void*& block, int& size) const
{
    block = nullptr;
    size = 0;
    // Alpha method none succeeds with a null block and size 0, which Serialize writes as an empty
    // pack.
    if (profile.m_nAlphaMethod == ALPHA_METHOD_NONE)
        return true;
    CImage image;
    if (!StandardCopy(m_Pixels, image))
        return false;
    // The reduction works on the copy, so saving never changes the bitmap's alpha.
    ReduceAlpha(image, profile.m_nAlphaBits);
    switch (profile.m_nAlphaMethod)
    {
    case ALPHA_METHOD_PNG:
    case ALPHA_METHOD_PNG_2: return CBitmapIO::SavePNG(image, block, size, false, CBitmapIO::CHANNEL_ALPHA);
    case ALPHA_METHOD_JPEG:
        return CBitmapIO::SaveJPEG(image, block, size, profile.m_nAlphaQuality, CBitmapIO::CHANNEL_ALPHA);
    case ALPHA_METHOD_JPEG2000:
        return CBitmapIO::SaveJPEG2000(CBitmapIO::CHANNEL_ALPHA, image, block, size,
                                       static_cast<float>(profile.m_nAlphaQuality));
    default: return false;
    }
}

bool CAnimBitmap::SetSize(int width, int height)
{
    // The old pixels are freed first. If the allocation then fails, the bitmap has no pixels but
    // keeps its previous width and height.
    FreePixels();
    size_t bytes = 0;
    uint8_t* pixels = CBitmapIO::Detail::AllocateImagePixels(width, height, 4, bytes);
    if (!pixels)
        return false;
    // The buffer is zeroed, so the new bitmap starts fully transparent black.
    memset(pixels, 0, bytes);
    m_Pixels.Assign(width, height, pixels, bytes, g_PixelFormatStandard32);
    m_nWidth = width;
    m_nHeight = height;
    m_PixelFormat = g_PixelFormatStandard32;
    OnImageChanged();
    return true;
}

bool CAnimBitmap::CopyPixelsFrom(const CAnimBitmap& other)
{
    CImage copy = other.m_Pixels.Clone();
    // Copying an empty bitmap succeeds and leaves this one empty. Failure is reported only when a
    // non-empty source could not be cloned.
    if (other.HasPixels() && !copy.m_pPixels)
        return false;
    TakeImage(copy);
    return true;
}

void CAnimBitmap::TakeImage(CImage& image)
{
    // Size and format are taken before the move, since the move empties the record.
    m_nWidth = image.m_nWidth;
    m_nHeight = image.m_nHeight;
    m_PixelFormat = image.m_PixelFormat;
    m_Pixels = std::move(image);
    // The record is reset explicitly, so the caller is left holding no pixels whatever the move
    // leaves behind.
    image = CImage();
    OnImageChanged();
}

void CAnimBitmap::ReleaseImageTo(CImage& image)
{
    // Only the pixel record leaves. The width, height and m_PixelFormat fields stay as they were.
    image = std::move(m_Pixels);
    m_Pixels = CImage();
}

void CAnimBitmap::ReduceAlphaBits(int bits)
{
    ReduceAlpha(m_Pixels, bits);
}

} // namespace AnimSDK
