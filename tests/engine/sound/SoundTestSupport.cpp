/*
 * Support code for the sound tests. CSoundFolder mounts a scratch folder as the file manager's
 * only data folder for as long as it lives. The reference helpers run ffmpeg or oggdec on a file,
 * write raw PCM beside it and read that back. The decoding helpers drain a decoder or a decoder
 * list into one byte string, so results can be compared with the reference decodings.
 */
#include "tests/engine/sound/SoundTestSupport.h"

#include "engine/core/FileManager.h"
#include "tests/support/RunTool.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Tests
{

CSoundFolder::CSoundFolder()
{
    Engine::CFileManager& files = Engine::CFileManager::GetInstance();
    // Clearing first leaves the scratch folder as the only one the manager reads from.
    files.Clear();
    files.SetDataFolderMode(true);
    files.AddFolder(m_Folder.GetPath().c_str());
}

CSoundFolder::~CSoundFolder()
{
    // Clearing on destruction keeps later tests from reading through this fixture's folder.
    Engine::CFileManager::GetInstance().Clear();
}

void RunReference(const std::vector<std::string>& arguments)
{
    const int status = RunProgram(arguments);
    // An ASSERT in a void helper only returns from the helper, so the calling test goes on and
    // then fails when it reads output that was never written.
    ASSERT_EQ(status, 0) << arguments[0] << " failed or is missing (tools/setup.sh installs it)";
}

std::string FfmpegDecode(const std::string& path, const std::string& sampleFormat)
{
    const std::string output = path + "." + sampleFormat;
    // For "tone.wav" and "s16le" this writes "tone.wav.s16le" with the pcm_s16le codec; -y
    // overwrites output left by an earlier run.
    RunReference({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path, "-f", sampleFormat, "-c:a", "pcm_" + sampleFormat, output});
    return CTestFolder::Read(output);
}

std::string OggdecDecode(const std::string& path)
{
    const std::string output = path + ".raw";
    // -R writes raw samples, -b 16 sets 16 bits, -e 0 makes them little-endian and -s 1 makes them
    // signed.
    RunReference({"oggdec", "-Q", "-R", "-b", "16", "-e", "0", "-s", "1", "-o", output, path});
    return CTestFolder::Read(output);
}

std::string ReadToEnd(Engine::Sound::CSampleDecoderBase& decoder, int piece)
{
    std::string out;
    std::vector<char> buffer(static_cast<size_t>(piece));
    for (;;)
    {
        const int read = decoder.Read(buffer.data(), piece);
        // A result of zero or less ends the loop, so an error looks the same as the end of the
        // stream.
        if (read <= 0)
            break;
        out.append(buffer.data(), static_cast<size_t>(read));
    }
    return out;
}

std::string DecodeAll(Engine::Sound::CSampleDecoderList& list)
{
    unsigned char* data = nullptr;
    int bytes = 0;
    EXPECT_TRUE(list.DecodeAll(data, bytes));
    std::string out(reinterpret_cast<const char*>(data), static_cast<size_t>(bytes));
    // The caller owns the buffer that DecodeAll hands out and releases it with free.
    free(data);
    return out;
}

bool PrepareFile(Engine::Sound::CSampleDecoderList& list, const char* name)
{
    Engine::Sound::AddFileDecoder(list, name);
    return list.Prepare();
}

} // namespace Tests
