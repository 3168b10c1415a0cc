// Checks the input's TGA header and decodes the image (see FuzzImageChecks.h; the reader has no
// alpha-only mode, so the second run loads into a record that already holds pixels). A refused
// header leaves the stream where it was and the record untouched.

#include "FuzzImageChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::RunReader(data, size, [](CBitmapIO::CFile& stream, CBitmapIO::CImage& image, bool) {
        if (!CBitmapIO::CheckTGA(stream))
        {
            Fuzz::Check(stream.Tell() == 0);
            return false;
        }
        Fuzz::Check(stream.Tell() == 18);
        return CBitmapIO::LoadTGA(image, stream);
    });
    return 0;
}
