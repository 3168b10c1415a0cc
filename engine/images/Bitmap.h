#pragma once
// The engine's in-memory image: what textures are made from, what sprite files hand over after
// decoding their packs, and what the drivers read when they upload a texture. Usually 32-bit
// pixels in the standard format; after a DDS, PVR or QIMG image the data stay in the file's own
// layout, described by the pixel format.

#include "engine/core/Referenced.h"
#include "engine/images/PixelFormat.h"
#include "engine/images/Image.h"
#include "engine/images/ImageStream.h"

#include <cstddef>
#include <cstdint>

namespace Engine
{
class CAbstractFile;

namespace Graphics
{

class CBitmap : public CReferenced
{
public:
    // The codecs' read-only stream over an engine file (not owned).
    class CBitmapFile : public CBitmapIO::CFile
    {
    public:
        explicit CBitmapFile(CAbstractFile& file) : m_pFile(&file) {}
        int Read(void* buffer, int count) override;
        // The stream is read-only: nothing is written.
        int Write(const void* buffer, int count) override;
        int GetSize() override;
        int Seek(int offset, int origin) override;
        int Tell() override;

    private:
        CAbstractFile* m_pFile;
    };

    // 0 x 0, no pixels, swapped flag clear, the standard format.
    CBitmap();
    ~CBitmap() override;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;

    // Width x height 32-bit pixels with undefined contents; the pixel format is not touched. A size
    // that fails the checked pixel count, or memory that is not there, logs
    // "Engine::Graphics::CBitmap::Create() : Can't allocate %d bytes!" and leaves the bitmap as it was.
    bool Create(int width, int height);
    // Decodes any format that CBitmapIO::Load knows; DDS and PVR data stay compressed. On failure
    // the bitmap is unchanged.
    bool LoadFromFile(CAbstractFile& file);
    // Exchanges the first and third byte of every 32-bit pixel and toggles the swapped flag.
    void SwapRedBlue();
    // Writes a 24-bit BMP (the desktop wallpaper) of a bitmap in the standard format. False when the
    // file cannot be written, the bitmap is in another format or a side exceeds 65535.
    bool SaveToBMP(const char* path) const;
    // Takes the record's size, pixels and format (the record is left without pixels); the swapped
    // flag is cleared. Sprite-file bitmaps hand their decoded pixels over through it.
    void TakePixels(CBitmapIO::CImage& image);
    // Hands this bitmap's pixels, size and format to `target` without copying them (the target's
    // swapped flag is cleared, as by TakePixels); this bitmap keeps its size and format with no
    // pixels, as when its pixels are freed.
    void GivePixels(CBitmap& target);

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    uint8_t* GetPixels() { return m_pPixels; }
    const uint8_t* GetPixels() const { return m_pPixels; }
    size_t GetPixelBytes() const { return m_nPixelBytes; }
    const CPixelFormat& GetPixelFormat() const { return m_PixelFormat; }
    bool IsSwapped() const { return m_bSwapped; }

private:
    void FreePixels();

    int32_t m_nWidth;
    int32_t m_nHeight;
    uint8_t* m_pPixels;
    size_t m_nPixelBytes;
    bool m_bSwapped;
    CPixelFormat m_PixelFormat;
};

} // namespace Graphics
} // namespace Engine
