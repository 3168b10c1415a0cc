// Decodes the input as a JPEG 2000 file, normally and into the alpha bytes of an image (see
// FuzzImageChecks.h). A failure of the normal decode leaves the record as it was: empty.

#include "FuzzImageChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::RunReader(data, size, [](CBitmapIO::CFile& stream, CBitmapIO::CImage& image, bool alphaOnly) {
        const bool loaded = CBitmapIO::LoadJPEG2000(stream, image, alphaOnly);
        if (alphaOnly)
            Fuzz::Check(image.m_pPixels != nullptr);
        return loaded;
    });
    return 0;
}
