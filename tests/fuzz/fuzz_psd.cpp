// Decodes the input as a PSD image (see FuzzImageChecks.h; the reader has no alpha-only mode, so
// the second run loads into a record that already holds pixels).

#include "FuzzImageChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::RunReader(data, size, [](CBitmapIO::CFile& stream, CBitmapIO::CImage& image, bool) {
        return CBitmapIO::LoadPSD(stream, image);
    });
    return 0;
}
