#pragma once
// The shared run of the sample-file fuzz targets: the input is written as a sample file in the
// working folder, which the file manager reads as its data folder, and goes through the sample
// layer as a sound is used: the file choice by contents, the decoder list's preparation with a
// delay and padding, whole decoding at the mixing rate, and streamed, looping block reads from
// the in-memory copy with seeks. No read may pass the block it was given.

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/sound/SampleDecoderList.h"
#include "engine/sound/SampleResampler.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace Fuzz
{

inline void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

inline void RunSampleFile(const uint8_t* data, size_t size, const char* extension)
{
    using namespace Engine::Sound;
    static const std::string name = "fuzz_sample_" + std::to_string(getpid()) + extension;
    static bool mounted = false;
    if (!mounted)
    {
        Engine::CFileManager::GetInstance().SetDataFolderMode(true);
        Engine::CFileManager::GetInstance().AddFolder(".");
        mounted = true;
    }
    FILE* stream = fopen(name.c_str(), "wb");
    Check(stream != nullptr);
    fwrite(data, 1, size, stream);
    fclose(stream);

    CSampleDecoderList list;
    try
    {
        AddFileDecoder(list, name.c_str());
    }
    catch (const Engine::CException&)
    {
        remove(name.c_str());
        return; // contents of no known format
    }
    AddDelayDecoder(list, 0.01);
    AddMinDurationDecoder(list, 0.05);
    const bool prepared = list.Prepare();
    CSampleResampler resampler;
    if (prepared && list.GetRate() <= 192000 && resampler.SetRates(list.GetRate(), 44100))
    {
        unsigned char* whole = nullptr;
        int bytes = 0;
        resampler.DecodeAll(list, whole, bytes);
        Check(bytes >= 0);
        free(whole);

        list.Prepare();
        list.CopyFilesToMemory();
        const int frameBytes = list.GetBytesPerFrame();
        const int blockBytes = 1237 * frameBytes;
        std::vector<unsigned char> block(static_cast<size_t>(blockBytes) + 16, 0xEE);
        for (int pass = 0; pass < 8; ++pass)
        {
            if (pass == 4)
                list.Seek(list.GetLength() / 3);
            int read = blockBytes;
            resampler.Read(list, block.data(), read, pass % 2 == 0);
            Check(read >= 0 && read <= blockBytes);
            for (size_t i = static_cast<size_t>(blockBytes); i < block.size(); ++i)
                Check(block[i] == 0xEE);
        }
    }
    list.Clear();
    remove(name.c_str());
}

} // namespace Fuzz
