// Reads the input as a PVR image: decoded (the first run) and with the PVRTC data kept (the second,
// into a record that already holds pixels, which a failure leaves as it was). Kept data are
// then converted to 32-bit pixels through the pixel converter, which reads the whole block grid
// the reader made sure of.

#include "FuzzImageChecks.h"

#include "engine/images/PixelConverter.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::RunReader(data, size, [](CBitmapIO::CFile& stream, CBitmapIO::CImage& image, bool second) {
        if (!CBitmapIO::LoadPVR(stream, image, !second))
            return false;
        if (image.m_PixelFormat.IsCompressed())
        {
            std::vector<uint32_t> pixels(size_t(image.m_nWidth) * size_t(image.m_nHeight));
            Engine::Graphics::ConvertPixels(image.m_nWidth, image.m_nHeight, image.m_PixelFormat, image.m_pPixels, 0,
                                            Engine::Graphics::g_PixelFormatStandard32, pixels.data(), 0, 0, 0);
        }
        return true;
    });
    return 0;
}
