// Wave files (PCM and IMA ADPCM) through the sample layer; see FuzzSampleChecks.h.

#include "FuzzSampleChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::RunSampleFile(data, size, ".wav");
    return 0;
}
