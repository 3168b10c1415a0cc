// Damaged sample files, written by our own writer and then cut or altered: one that cannot be
// decoded at all makes a sample that plays silence, with a log line naming the file and what is
// wrong with it, whether it is decoded whole (an effect) or streamed (music); one damaged part way
// plays what it holds, with one line naming it and the damage.

#include "engine/core/Exception.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SampleDecoderList.h"
#include "tests/engine/sound/DriverTestSupport.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/SampleWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

using namespace Engine;
using namespace Engine::Sound;

// The CRC of an Ogg page (polynomial 0x04C11DB7, not reflected, over the page with its CRC
// field zeroed), so that an altered header still passes the page check.
void FixOggPageCrc(std::string& bytes, size_t pageStart, size_t pageBytes)
{
    for (size_t i = 22; i < 26; ++i)
        bytes[pageStart + i] = 0;
    uint32_t crc = 0;
    for (size_t i = 0; i < pageBytes; ++i)
    {
        crc ^= static_cast<uint32_t>(static_cast<uint8_t>(bytes[pageStart + i])) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    for (size_t i = 0; i < 4; ++i)
        bytes[pageStart + 22 + i] = static_cast<char>(crc >> (8 * i));
}

// An Ogg Vorbis file whose identification header claims `channels` channels.
std::string OggClaimingChannels(uint8_t channels)
{
    std::string bytes = SampleWrite::OggVorbis(1, 8000, SampleWrite::TestSignal(1, 800, 8000));
    // The first page holds the identification packet alone: a 27-byte header, its segment table,
    // then "\x01vorbis", the version (4 bytes) and the channel count.
    const size_t segments = static_cast<uint8_t>(bytes[26]);
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i)
        body += static_cast<uint8_t>(bytes[27 + i]);
    const size_t packet = 27 + segments;
    bytes[packet + 11] = static_cast<char>(channels);
    FixOggPageCrc(bytes, 0, packet + body);
    return bytes;
}

std::string Wave(uint16_t channels, uint32_t rate)
{
    return SampleWrite::PcmWave(channels, 16, rate, std::string(4000, '\x11'));
}

class DamagedSamples : public Tests::CManagedDriverTest
{
protected:
    DamagedSamples() : CManagedDriverTest(true, false, 0) {}
};

TEST_F(DamagedSamples, EveryDamagedFileIsSilentWithALineNamingItAndTheFault)
{
    const std::string ogg = SampleWrite::OggVorbis(1, 8000, SampleWrite::TestSignal(1, 800, 8000));
    std::string flipped = ogg;
    flipped[0] = 'X';
    const char* unknown = "Sound::CSampleDecoderBase::CreateDecoderByFileFormat(...) : FAILED: Can't delete sample format";
    const struct
    {
        const char* m_Name;
        std::string m_Bytes;
        std::string m_Fault;
    } cases[] = {
        {"empty.wav", "", unknown},
        {"magic.ogg", flipped, unknown},
        {"zero.wav", Wave(0, 22050), "(0 channels)"},
        {"many.wav", Wave(255, 22050), "(255 channels)"},
        {"rate.wav", Wave(1, 0xFFFFFFFFu), "(a rate of 4294967295 Hz)"},
        {"still.wav", Wave(1, 0), "(a rate of 0 Hz)"},
        {"cut.wav", Wave(1, 22050).substr(0, 30), "(Archive serialization error: Cannot read 16 bytes, 10 readed)"},
        {"cut.ogg", ogg.substr(0, 40), "(not an Ogg Vorbis stream, error"},
        {"none.ogg", OggClaimingChannels(0), "(not an Ogg Vorbis stream, error"},
        {"wide.ogg", OggClaimingChannels(255), "can't be decoded ("},
    };
    for (const auto& c : cases)
    {
        m_Folder.Write(c.m_Name, c.m_Bytes);
        for (int voices : {1, 0})
        {
            const std::string what = std::string(c.m_Name) + (voices ? " (effect)" : " (music)");
            Tests::CLogCapture log;
            ref_ptr<CSampleBase> sample;
            try
            {
                sample = m_pSound->GetSampleManager()->CreateSample(c.m_Name, voices, voices ? SOUND_KIND_EFFECTS
                                                                                                 : SOUND_KIND_MUSIC,
                                                                    0.0, 0.0, 0.0);
            }
            catch (const CException& error)
            {
                ADD_FAILURE() << what << " threw " << error.GetMessage().GetString();
                continue;
            }
            ASSERT_TRUE(sample) << what;
            EXPECT_TRUE(log.Contains(std::string("Sound : FAILED : sample file '") + c.m_Name + "' in folder '"))
                << what << "\n" << log.Text();
            EXPECT_TRUE(log.Contains(c.m_Fault)) << what << "\n" << log.Text();
            EXPECT_TRUE(log.Contains(") : the sample is silent")) << what << "\n" << log.Text();

            CPlayParams params;
            sample->GetImpl()->Play(params);
            const std::vector<int16_t> mixed = Mix(2048);
            EXPECT_TRUE(std::all_of(mixed.begin(), mixed.end(), [](int16_t v) { return v == 0; })) << what;
            EXPECT_FALSE(sample->IsPlaying()) << what;
            sample = nullptr;
            m_pSound->GetSampleManager()->ReleaseSample(m_pSound->GetSampleManager()->FindSample(c.m_Name).Get());
        }
    }
}

TEST_F(DamagedSamples, AFileDamagedPartWayPlaysWhatItHoldsWithOneLineNamingIt)
{
    // Long enough for many pages after the headers, which the first 4,000 bytes hold.
    const std::string ogg = SampleWrite::OggVorbis(1, 8000, SampleWrite::TestSignal(1, 8000 * 20, 8000));
    ASSERT_GT(ogg.size(), 40000u);
    std::string flipped = ogg;
    for (size_t i = 0; i < 30; ++i)
    {
        const size_t at = 4000 + i * 37;
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << (i % 8)));
    }
    std::string stated = Wave(1, 22050);
    const uint32_t huge = 0x7FFFFFF0u;
    ASSERT_EQ(stated.substr(36, 4), "data");
    for (size_t i = 0; i < 4; ++i)
        stated[40 + i] = static_cast<char>(huge >> (8 * i));
    m_Folder.Write("whole.ogg", ogg);
    Engine::Sound::CSampleDecoderList whole;
    ASSERT_TRUE(Tests::PrepareFile(whole, "whole.ogg"));
    const size_t wholeBytes = Tests::DecodeAll(whole).size();

    const struct
    {
        const char* m_Name;
        std::string m_Bytes;
        std::string m_Fault; // what is wrong, and how it plays
        size_t m_nLeast;     // bytes decoded at least
    } cases[] = {
        {"half.ogg", ogg.substr(0, ogg.size() / 2),
         "(the stream ends before its last page) : played as far as it can be decoded", wholeBytes / 3},
        {"flipped.ogg", flipped, "(a damaged page at offset ", wholeBytes / 2},
        {"stated.wav", stated, "(a data chunk of 2147483632 bytes with 4000 in the file) : played to the end of the file",
         4000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        m_Folder.Write(c.m_Name, c.m_Bytes);
        const std::string line = std::string("Sound : WARNING : sample file '") + c.m_Name + "' in folder '" +
                                 m_Folder.GetPath() + "' can't be decoded whole " + c.m_Fault;
        const auto lines = [&line](const Tests::CLogCapture& log) {
            const std::vector<std::string> all = log.Lines();
            return std::count_if(all.begin(), all.end(),
                                 [&line](const std::string& logged) { return logged.rfind(line, 0) == 0; });
        };
        {
            // Decoded whole, read to its end twice: what it holds, one line.
            Tests::CLogCapture log;
            Engine::Sound::CSampleDecoderList list;
            ASSERT_TRUE(Tests::PrepareFile(list, c.m_Name));
            EXPECT_GE(Tests::DecodeAll(list).size(), c.m_nLeast);
            list.Seek(0);
            EXPECT_GE(Tests::DecodeAll(list).size(), c.m_nLeast);
            EXPECT_EQ(lines(log), 1) << line << "\n" << log.Text();
        }
        // An effect made of it plays.
        Tests::CLogCapture log;
        ref_ptr<CSampleBase> sample =
            m_pSound->GetSampleManager()->CreateSample(c.m_Name, 1, SOUND_KIND_EFFECTS, 0.0, 0.0, 0.0);
        ASSERT_TRUE(sample);
        EXPECT_EQ(lines(log), 1) << line << "\n" << log.Text();
        CPlayParams params;
        sample->GetImpl()->Play(params);
        const std::vector<int16_t> mixed = Mix(2048);
        EXPECT_TRUE(std::any_of(mixed.begin(), mixed.end(), [](int16_t v) { return v != 0; }));
        sample = nullptr;
        m_pSound->GetSampleManager()->ReleaseSample(m_pSound->GetSampleManager()->FindSample(c.m_Name).Get());
    }
}

} // namespace
