// Detects the input's format from the start of the input and from behind a prefix (images inside
// sprite files start anywhere), and decodes it through the dispatch, normally and alpha-only.
// Detection gives the same format wherever the image starts and leaves the stream at the image's
// start, except after a TGA header.

#include "FuzzImageChecks.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int format;
    {
        CBitmapIO::CMemoryFile stream(data, int(size));
        format = CBitmapIO::DetectFormat(stream);
        Fuzz::Check(format >= CBitmapIO::IMAGE_FORMAT_UNKNOWN && format <= CBitmapIO::IMAGE_FORMAT_PVR);
        Fuzz::Check(stream.Tell() == (format == CBitmapIO::IMAGE_FORMAT_TGA ? 18 : 0));
    }
    {
        std::vector<uint8_t> shifted(5, 0x5A);
        shifted.insert(shifted.end(), data, data + size);
        CBitmapIO::CMemoryFile stream(shifted.data(), int(shifted.size()));
        stream.Seek(5, CBitmapIO::CFile::SEEK_FROM_START);
        Fuzz::Check(CBitmapIO::DetectFormat(stream) == format);
        Fuzz::Check(stream.Tell() == (format == CBitmapIO::IMAGE_FORMAT_TGA ? 23 : 5));
    }
    // The DDS and PVR switches come from the input's length, one combination per input.
    const bool decodeDDS = (size & 1) != 0;
    const bool decodePVR = (size & 2) != 0;
    Fuzz::RunReader(data, size, [&](CBitmapIO::CFile& stream, CBitmapIO::CImage& image, bool alphaOnly) {
        CBitmapIO::CMemoryFile& memory = static_cast<CBitmapIO::CMemoryFile&>(stream);
        return CBitmapIO::LoadFromMemory(memory.GetBuffer(), memory.GetSize(), image, alphaOnly, decodeDDS, decodePVR);
    });
    return 0;
}
