// Decodes the input as a QIMG image (see FuzzImageChecks.h; the reader has no alpha-only mode, so
// the second run loads into a record that already holds pixels, which a failure leaves as it was).

#include "FuzzImageChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::RunReader(data, size, [](CBitmapIO::CFile& stream, CBitmapIO::CImage& image, bool) {
        return CBitmapIO::LoadQIMG(stream, image);
    });
    return 0;
}
