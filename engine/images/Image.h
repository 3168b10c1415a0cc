#pragma once
// The decoded image record that every codec fills and every writer reads.

#include "engine/images/PixelFormat.h"

#include <cstddef>
#include <cstdint>

namespace CBitmapIO
{

// Width x height pixels in `m_PixelFormat`, rows from the top without padding; for DXT and PVRTC
// formats the file's block data. The buffer comes from malloc; the record frees it. Besides the
// size in pixels it keeps the byte size of its buffer, so that nothing reads past it.
class CImage
{
public:
    // 0 x 0, no pixels, the standard 32-bit format.
    CImage();
    ~CImage();
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;
    CImage(CImage&& other) noexcept;
    CImage& operator=(CImage&& other) noexcept;

    // Frees the pixels; width and height become 0 (the pixel format stays).
    void Clear();
    // A deep copy. Its buffer holds (width x height x bits per pixel + 7) / 8 bytes for plain
    // pixels, or as many bytes as this record's block data; when the copy cannot be allocated
    // it has no pixels and is 0 x 0.
    CImage Clone() const;

    // Frees the pixels and takes `pixels` (`bytes` long, from malloc) as the new content.
    void Assign(int32_t width, int32_t height, uint8_t* pixels, size_t bytes, const Engine::Graphics::CPixelFormat& format);
    // Gives the buffer to the caller (who frees it with free()); the record keeps its size and format.
    uint8_t* ReleasePixels();

    uint32_t* GetPixels32() { return reinterpret_cast<uint32_t*>(m_pPixels); }
    const uint32_t* GetPixels32() const { return reinterpret_cast<const uint32_t*>(m_pPixels); }
    // True when the record holds width x height pixels in the standard 32-bit format, what every
    // writer but QIMG expects.
    bool IsStandard32() const;

    int32_t m_nWidth;
    int32_t m_nHeight;
    uint8_t* m_pPixels;
    size_t m_nPixelBytes;
    Engine::Graphics::CPixelFormat m_PixelFormat;
};

} // namespace CBitmapIO
