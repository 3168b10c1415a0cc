// The choice of a sample's file: the names tried, the decoder chosen by the file's first bytes,
// and the silent wave decoder that stands in when nothing is found.

#include "engine/core/FileManager.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/PakWriter.h"
#include "engine/sound/SampleDecoderList.h"
#include "engine/sound/SampleDecoderOGG.h"
#include "engine/sound/SampleDecoderWAV.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ThrownMessage.h"
#include "tools/SampleWriter.h"

#include <gtest/gtest.h>

using namespace Engine::Sound;
using Tests::CSoundFolder;

namespace
{

const std::string& OggBytes()
{
    static const std::string bytes = SampleWrite::OggVorbis(1, 8000, SampleWrite::TestSignal(1, 2000, 8000));
    return bytes;
}

std::string WavBytes()
{
    return SampleWrite::PcmWave(1, 8, 8000, std::string(100, '\x80'));
}

// Each case lists the files written into the folder, the name passed to AddFileDecoder, the file
// name the decoder must end up with, and whether it must be the Ogg Vorbis decoder. The table
// shows the order tried: for "s", first "s.ogg", then "s.wav", then the bare "s". A name whose
// last extension is .wav is tried as given first, and "m.wav.ogg" is tried after it. The decoder
// follows the bytes, not the extension.
TEST(FileChoice, NamesAreTriedInOrderAndContentsChooseTheDecoder)
{
    struct
    {
        const char* m_Name;
        std::vector<std::pair<std::string, std::string>> m_Files;
        const char* m_Asked;
        const char* m_Chosen;
        bool m_bOgg;
        std::vector<std::string> m_Misses; // paths logged as not found, in order
    } cases[] = {
        {"both files: Ogg Vorbis first", {{"s.ogg", OggBytes()}, {"s.wav", WavBytes()}}, "s", "s.ogg", true, {}},
        {"only the wave file", {{"s.wav", WavBytes()}}, "s", "s.wav", false, {"s.ogg"}},
        {"the bare name", {{"s", WavBytes()}}, "s", "s", false, {"s.ogg", "s.wav"}},
        {"the name as given", {{"s.wav", WavBytes()}, {"s.wav.ogg", OggBytes()}}, "s.wav", "s.wav", false, {}},
        {"a .wav name holding Ogg Vorbis", {{"m.wav", OggBytes()}}, "m.wav", "m.wav", true, {}},
        {"a .ogg name holding a wave file", {{"m.ogg", WavBytes()}}, "m.ogg", "m.ogg", false, {}},
        {"extension not at the end", {{"a.ogg.x.ogg", OggBytes()}}, "a.ogg.x", "a.ogg.x.ogg", true, {}},
        {"a missing .wav name", {{"m.wav.ogg", OggBytes()}}, "m.wav", "m.wav.ogg", true, {"m.wav"}},
    };
    // Each case gets a fresh folder, so files from earlier cases are never found.
    for (const auto& c : cases)
    {
        CSoundFolder folder;
        for (const auto& [name, bytes] : c.m_Files)
            folder.Write(name, bytes);
        // The capture is set up before AddFileDecoder so that the open failures from the names it
        // tries are in its lines.
        Tests::CLogCapture log;
        CSampleDecoderList list;
        AddFileDecoder(list, c.m_Asked);
        // Exactly one decoder is added whether the name is found directly or only after misses.
        ASSERT_EQ(list.GetDecoderCount(), 1) << c.m_Name;
        CSampleDecoderBase* decoder = list.GetDecoder(0);
        EXPECT_STREQ(decoder->GetName().GetString(), c.m_Chosen) << c.m_Name;
        EXPECT_EQ(dynamic_cast<CSampleDecoderOGG*>(decoder) != nullptr, c.m_bOgg) << c.m_Name;
        // AddFileDecoder only chooses the file and the decoder; nothing is opened until Prepare.
        EXPECT_FALSE(decoder->IsOpen()) << c.m_Name;
        std::vector<std::string> misses;
        // The fixed prefix is 40 characters long, so substr(40, size - 41) leaves the path without
        // the closing quote: "...file 's.ogg'" gives "s.ogg".
        for (const std::string& line : log.Lines())
            if (line.find("CFile::Open(...) : Unable to open file '") == 0)
                misses.push_back(line.substr(40, line.size() - 41));
        EXPECT_EQ(misses, c.m_Misses) << c.m_Name << "\n" << log.Text();
        // Prepare succeeds in every case, so the chosen decoder can open the file it named.
        EXPECT_TRUE(list.Prepare()) << c.m_Name;
    }
}

// No file matches any of the three names tried, yet a decoder is still added.
TEST(FileChoice, NothingFoundGivesASilentWaveDecoder)
{
    CSoundFolder folder;
    Tests::CLogCapture log;
    CSampleDecoderList list;
    AddFileDecoder(list, "sfx/missing");
    ASSERT_EQ(list.GetDecoderCount(), 1);
    EXPECT_NE(dynamic_cast<CSampleDecoderWAV*>(list.GetDecoder(0)), nullptr);
    // The decoder keeps the name as asked, not any of the tried variants.
    EXPECT_STREQ(list.GetDecoder(0)->GetName().GetString(), "sfx/missing");
    for (const char* path : {"sfx/missing.ogg", "sfx/missing.wav", "sfx/missing"})
        EXPECT_TRUE(log.Contains(std::string("CFile::Open(...) : Unable to open file '") + path + "'")) << path;
    // Prepare fails because no file behind that name can be opened.
    EXPECT_FALSE(list.Prepare());
}

// Three contents are tested: text with no sound header, a file cut short at three bytes of the
// RIFF tag, and an empty file. Unlike a missing file, none of them adds a decoder.
TEST(FileChoice, UnknownContentsAreLoggedWithTheFileAndLeaveTheListWithout)
{
    const char* message = "Sound::CSampleDecoderBase::CreateDecoderByFileFormat(...) : FAILED: Can't delete sample format";
    CSoundFolder folder;
    for (const std::string& bytes : {std::string("ID3\x04 not a sound"), std::string("RIF"), std::string()})
    {
        folder.Write("odd.wav", bytes);
        Tests::CLogCapture log;
        CSampleDecoderList list;
        // The failure is only logged: no exception leaves AddFileDecoder.
        EXPECT_EQ(Tests::ThrownMessage([&] { AddFileDecoder(list, "odd.wav"); }), "<nothing thrown>");
        EXPECT_EQ(list.GetDecoderCount(), 0);
        EXPECT_TRUE(log.Contains(std::string("sample file 'odd.wav' in folder '")));
        EXPECT_TRUE(log.Contains(std::string("can't be decoded (") + message + ") : the sample is silent")) << log.Text();
        // An empty list either fails to prepare or has no rate, so it plays nothing.
        EXPECT_FALSE(list.Prepare() && list.GetRate() > 0);
    }
    // The position is kept for the decoder that reads on.
    Engine::CMemoryFile file;
    // Two bytes come before the RIFF tag, and the seek to 2 starts detection at the tag.
    const std::string bytes = "xxRIFF....";
    file.Write(bytes.data(), static_cast<int>(bytes.size()));
    file.Seek(2, Engine::CAbstractFile::SEEK_FROM_START);
    EXPECT_NE(dynamic_cast<CSampleDecoderWAV*>(CSampleDecoderBase::CreateDecoderByFileFormat(file).get()), nullptr);
    // Detection reads the leading bytes and then puts the position back where it found it.
    EXPECT_EQ(file.Tell(), 2);
}

// The game's sounds come from its pak archive: entries (stored substituted) decode as the same
// files do from a folder, and streamed ones from their in-memory copy.
TEST(FileChoice, SamplesInAPakDecodeAsFromAFolder)
{
    // The reference decodes come from a plain folder. The same bytes are then read from a pak,
    // once with flags 0 and once with the writer's default flags.
    const std::string ogg = OggBytes();
    // The wave file is 2-channel IMA ADPCM at 8000 Hz, in five 512-byte blocks of a constant byte.
    const std::string wav = SampleWrite::ImaAdpcmWave(2, 8000, 512, std::string(512 * 5, '\x3C'));
    std::string expected[2];
    {
        CSoundFolder folder;
        folder.Write("ogg/a.ogg", ogg);
        folder.Write("ogg/b.wav", wav);
        int i = 0;
        for (const char* name : {"ogg/a", "ogg/b"})
        {
            CSampleDecoderList list;
            ASSERT_TRUE(Tests::PrepareFile(list, name));
            expected[i++] = Tests::DecodeAll(list);
        }
    }
    CSoundFolder folder;
    for (uint32_t flags : {0u, Engine::CPakWriter::DEFAULT_FLAGS})
    {
        Engine::CPakWriter writer;
        // A non-sound entry comes first in the archive.
        writer.AddEntry("readme.txt", "x", 1);
        writer.AddEntry("ogg/a.ogg", ogg.data(), ogg.size());
        writer.AddEntry("ogg/b.wav", wav.data(), wav.size());
        // Each flags value gets its own pak file, named after the flags.
        const std::string pak = folder.File("sounds" + std::to_string(flags) + ".pak");
        ASSERT_TRUE(writer.WriteFile(pak.c_str(), flags));
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        // The manager is cleared before this pak is added.
        files.Clear();
        ASSERT_TRUE(files.AddPak(pak.c_str(), -1));
        int i = 0;
        // "ogg/a" resolves to the .ogg entry, while "ogg/b" resolves to the .wav entry after the
        // .ogg name misses.
        for (const char* name : {"ogg/a", "ogg/b"})
        {
            CSampleDecoderList list;
            ASSERT_TRUE(Tests::PrepareFile(list, name)) << name;
            EXPECT_TRUE(Tests::DecodeAll(list) == expected[i]) << name << " flags " << flags;
            ASSERT_TRUE(list.Prepare());
            // After Prepare, the decoders switch to in-memory copies, and decoding again must
            // still give the folder's result.
            list.CopyFilesToMemory();
            EXPECT_TRUE(Tests::DecodeAll(list) == expected[i]) << name << " from memory, flags " << flags;
            ++i;
        }
    }
}

} // namespace
