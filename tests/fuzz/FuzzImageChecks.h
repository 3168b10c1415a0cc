#pragma once
// What every image reader must hold to, whatever its input: a success gives a record of
// width x height pixels whose every byte can be read; a failure leaves the
// record empty (or, for alpha-only decoding, exactly as it was). Each reader is run twice: normally,
// and decoding alpha into an image of the size the first run found (or 16 x 16).

#include "engine/images/BitmapIO.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Fuzz
{

inline void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Reads every byte of the pixels, so that the sanitizers see a buffer shorter than it claims.
inline uint32_t Touch(const CBitmapIO::CImage& image)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < image.m_nPixelBytes; ++i)
        sum += image.m_pPixels[i];
    return sum;
}

inline void CheckDecoded(const CBitmapIO::CImage& image, bool loaded)
{
    if (!loaded)
    {
        Check(image.m_pPixels == nullptr && image.m_nWidth == 0 && image.m_nHeight == 0);
        return;
    }
    // QIMG may hold an empty picture; every other format has at least one pixel.
    Check(image.m_nWidth >= 0 && image.m_nHeight >= 0 && image.m_pPixels != nullptr);
    if (!image.m_PixelFormat.IsCompressed())
        Check(image.m_nPixelBytes >= size_t(image.m_nWidth) * size_t(image.m_nHeight) *
                                         size_t(image.m_PixelFormat.GetBytesPerPixel()));
    Touch(image);
}

// An image of width x height standard pixels with a known content.
inline CBitmapIO::CImage Target(int width, int height)
{
    CBitmapIO::CImage image;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    uint8_t* pixels = static_cast<uint8_t*>(malloc(bytes));
    for (size_t i = 0; i < bytes; ++i)
        pixels[i] = uint8_t(i * 13 + 1);
    image.Assign(width, height, pixels, bytes, Engine::Graphics::g_PixelFormatStandard32);
    return image;
}

// Runs `load(stream, image, alphaOnly)` both ways over the input and checks the results.
template <class LOAD>
void RunReader(const uint8_t* data, size_t size, LOAD load)
{
    int width = 16;
    int height = 16;
    {
        CBitmapIO::CMemoryFile stream(data, int(size));
        CBitmapIO::CImage image;
        const bool loaded = load(stream, image, false);
        CheckDecoded(image, loaded);
        // The second run decodes into an image of the decoded size, when that is small enough.
        if (loaded && !image.m_PixelFormat.IsCompressed() && int64_t(image.m_nWidth) * image.m_nHeight <= 1 << 20)
        {
            width = image.m_nWidth;
            height = image.m_nHeight;
        }
    }
    CBitmapIO::CMemoryFile stream(data, int(size));
    CBitmapIO::CImage image = Target(width, height);
    const std::vector<uint8_t> before(image.m_pPixels, image.m_pPixels + image.m_nPixelBytes);
    const uint8_t* block = image.m_pPixels;
    const bool loaded = load(stream, image, true);
    if (!loaded && image.m_pPixels == block)
        Check(image.m_nWidth == width && memcmp(image.m_pPixels, before.data(), before.size()) == 0);
    else if (loaded)
        Touch(image);
}

} // namespace Fuzz
