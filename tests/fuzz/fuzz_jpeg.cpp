// Decodes the input as a JPEG, normally and into the alpha bytes of an image (see FuzzImageChecks.h).

#include "FuzzImageChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::RunReader(data, size, [](CBitmapIO::CFile& stream, CBitmapIO::CImage& image, bool alphaOnly) {
        const bool loaded = CBitmapIO::LoadJPEG(image, stream, alphaOnly);
        if (alphaOnly)
            Fuzz::Check(image.m_pPixels != nullptr);
        return loaded;
    });
    return 0;
}
