// Ogg Vorbis files through libvorbisfile's callbacks and the sample layer; see FuzzSampleChecks.h.

#include "FuzzSampleChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::RunSampleFile(data, size, ".ogg");
    return 0;
}
