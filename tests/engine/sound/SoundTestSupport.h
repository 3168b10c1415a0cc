#pragma once
// Shared pieces of the sound tests: a data folder the file manager reads sample files from,
// decoding through a decoder list, and the reference decodings of ffmpeg and oggdec.

#include "engine/sound/SampleDecoderList.h"
#include "tests/support/TestFolder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tests
{

// A scratch folder mounted as the only data folder while the fixture lives.
class CSoundFolder
{
public:
    CSoundFolder();
    ~CSoundFolder();

    void Write(const std::string& name, const std::string& content) const { m_Folder.Write(name, content); }
    std::string File(const std::string& name) const { return m_Folder.File(name); }
    const std::string& GetPath() const { return m_Folder.GetPath(); }

private:
    CTestFolder m_Folder;
};

// Runs a reference tool; the test fails (not skips) when it is missing or fails.
void RunReference(const std::vector<std::string>& arguments);
// ffmpeg's decoding of a file as raw PCM of the sample format ("s16le" or "u8").
std::string FfmpegDecode(const std::string& path, const std::string& sampleFormat);
// oggdec's decoding of an Ogg Vorbis file as raw 16-bit signed little-endian PCM.
std::string OggdecDecode(const std::string& path);

// Everything one decoder yields from its position on, read in pieces of `piece` bytes.
std::string ReadToEnd(Engine::Sound::CSampleDecoderBase& decoder, int piece = 3000);
// The list's whole stream through DecodeAll.
std::string DecodeAll(Engine::Sound::CSampleDecoderList& list);
// A list holding the file decoder for `name`, prepared.
bool PrepareFile(Engine::Sound::CSampleDecoderList& list, const char* name);

} // namespace Tests
