#pragma once
// A bitmap of a sprite library. In the file it is two packed blocks: the image pack (the whole
// image in one of several formats) and an optional alpha pack (the alpha channel as a grey
// image), encoded as the bitmap's compression profile says. Reading a library only records where
// the packs lie; LoadImageFromSprFile decodes them later from the same file. Saving encodes the
// packs from the bitmap's pixels. The engine's sprite-file layer derives its bitmap from this one.

#include "engine/images/PixelFormat.h"
#include "engine/images/Image.h"

#include <cstdint>
#include <exception>
#include <vector>

namespace Engine
{
class CAbstractFile;
class CArchive;
}

namespace AnimSDK
{

class CAnimFile;
class CCompressionProfile;

class CAnimBitmapBase
{
public:
    virtual ~CAnimBitmapBase() = default;
    // A hook for derived bitmaps; does nothing here.
    virtual void OnImageChanged() {}
};

class CAnimBitmap : public CAnimBitmapBase
{
public:
    // No profile, sizes and offsets -1, no pixels, the standard format.
    explicit CAnimBitmap(CAnimFile* owner);
    ~CAnimBitmap() override;
    CAnimBitmap(const CAnimBitmap&) = delete;
    CAnimBitmap& operator=(const CAnimBitmap&) = delete;

    // Decodes the packs from the sprite file they were read from, when the bitmap holds no pixels.
    // The image pack keeps its own pixel format (DXT and PVRTC data stay compressed); an alpha
    // pack is decoded into the alpha bytes of the image, which is brought to the standard format
    // first when it is in another one. A bad alpha pack leaves the image as decoded and is logged.
    // Then the pieces cut from this bitmap learn whether they are transparent. Throws
    // Engine::CException "AnimSDK::CAnimBitmap::LoadImageFromSprFile - m_ImagePackSize < 0" without an
    // image pack, "... - BitmapIO.Load Error" when it does not decode, and the archive's short-read
    // message when the file ends early.
    void LoadImageFromSprFile(Engine::CAbstractFile& file);

    // LoadImageFromSprFile in three steps, so that the decoding can run on another thread: the
    // packs are read on the thread that owns the file, decoded anywhere (DecodePacks touches
    // nothing but the record), and taken on the document's thread, which throws and logs what
    // LoadImageFromSprFile would, in its order.
    struct CPacks
    {
        std::vector<uint8_t> image;
        std::vector<uint8_t> alpha;
        // The alpha pack's short read, which LoadImageFromSprFile meets after the image decoded.
        std::exception_ptr alphaReadError;
        CBitmapIO::CImage decoded;
        bool imageDecoded = false;
        bool alphaDecoded = false;
        // Anything the decoders threw.
        std::exception_ptr decodeError;
    };
    // Reads the packs (the pack-size and image-pack short-read exceptions of LoadImageFromSprFile).
    void ReadPacks(Engine::CAbstractFile& file, CPacks& packs) const;
    static void DecodePacks(CPacks& packs);
    // Throws for a pack that did not decode, logs a bad alpha pack, takes the decoded image and
    // updates the pieces' transparency.
    void TakeDecodedPacks(CPacks& packs);
    // Writes the record (image pack size and pack, alpha pack size and pack, the profile's alpha
    // bits) or reads it, recording the packs' sizes and offsets and skipping them. Reading checks
    // each pack size against the bytes left and stores the alpha bits into the profile.
    void Serialize(Engine::CArchive& archive);

    // The image pack of the pixels as the profile says; the block (from malloc) is the caller's.
    bool CompressImage(const CCompressionProfile& profile, void*& block, int& size) const;
    // The alpha pack: the alpha bytes reduced to the profile's alpha bits, as a grey image; alpha
    // method 0 succeeds with no block.
    bool CompressAlpha(const CCompressionProfile& profile, void*& block, int& size) const;

    // Frees the pixels and gives the bitmap width x height zeroed standard pixels; false (and no
    // pixels) for a size that cannot be allocated.
    bool SetSize(int width, int height);
    // SetSize to the other's size and a copy of its pixels (in its format).
    bool CopyPixelsFrom(const CAnimBitmap& other);
    // Takes the record's pixels, size and format (the record is left empty).
    void TakeImage(CBitmapIO::CImage& image);
    // Hands the pixels, their size and format to the record; the bitmap keeps its width and height
    // (the texture coordinates of its pieces need them) and holds no pixels afterwards.
    void ReleaseImageTo(CBitmapIO::CImage& image);
    void FreePixels();
    // Keeps the top `bits` bits of every alpha byte and fills the lower bits with the lowest kept
    // bit; 8 changes nothing, 0 clears the alpha. Only standard pixels are changed.
    void ReduceAlphaBits(int bits);

    bool HasPixels() const { return m_Pixels.m_pPixels != nullptr; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    const CBitmapIO::CImage& GetImage() const { return m_Pixels; }
    uint8_t* GetPixels() { return m_Pixels.m_pPixels; }
    const Engine::Graphics::CPixelFormat& GetPixelFormat() const { return m_PixelFormat; }

    CAnimFile* GetOwner() const { return m_pOwner; }
    CCompressionProfile* GetProfile() const { return m_pProfile; }
    void SetProfile(CCompressionProfile* profile) { m_pProfile = profile; }
    // The position in the owner's bitmap list, -1 while the bitmap is in none.
    int GetIndex() const { return m_nIndex; }

    int32_t GetImagePackSize() const { return m_ImagePackSize; }
    int32_t GetAlphaPackSize() const { return m_nAlphaPackSize; }
    int32_t GetImagePackOffset() const { return m_nImagePackOffset; }
    int32_t GetAlphaPackOffset() const { return m_nAlphaPackOffset; }

private:
    friend class CAnimFile;

    int32_t m_nWidth;
    int32_t m_nHeight;
    // The decoded pixels with their own size and format; empty while the packs are not decoded.
    CBitmapIO::CImage m_Pixels;
    CAnimFile* m_pOwner;
    int32_t m_ImagePackSize;
    int32_t m_nAlphaPackSize;
    int32_t m_nImagePackOffset;
    int32_t m_nAlphaPackOffset;
    Engine::Graphics::CPixelFormat m_PixelFormat;
    CCompressionProfile* m_pProfile;
    int m_nIndex;
};

// The bytes a record's data must hold for its size and format (block data for DXT and PVRTC);
// 0 for a size or format that cannot be held.
uint64_t ImageDataBytes(const CBitmapIO::CImage& image);
// Brings a record to the standard 32-bit format (decoding DXT and PVRTC data); false, leaving it
// as it was, when it holds too few bytes for its size or cannot be converted.
bool ConvertToStandard32(CBitmapIO::CImage& image);

} // namespace AnimSDK
