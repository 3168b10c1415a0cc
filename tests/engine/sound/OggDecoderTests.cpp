// Ogg Vorbis through libvorbisfile's callbacks: bit for bit as oggdec decodes the same files, from
// the engine file and from its in-memory copy, and refused when the stream is not playable.

#include "engine/sound/SampleDecoderOGG.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tools/SampleWriter.h"

#include <gtest/gtest.h>

using namespace Engine::Sound;
using Tests::CSoundFolder;

namespace
{

// The parameter is the channel count, instantiated with 1 and 2.
class OggTest : public ::testing::TestWithParam<uint16_t>
{
};

TEST_P(OggTest, DecodesAsOggdecDoes)
{
    const uint16_t channels = GetParam();
    CSoundFolder folder;
    // 30011 frames at 22050 Hz are encoded by oggenc at quality 2, and the reference output is
    // oggdec's decode of that file.
    const std::vector<int16_t> signal = SampleWrite::TestSignal(channels, 30011, 22050, 5);
    folder.Write("pcm.wav", SampleWrite::PcmWave(channels, 16, 22050, SampleWrite::Bytes16(signal)));
    Tests::RunReference({"oggenc", "-Q", "-q", "2", "-o", folder.File("tone.ogg"), folder.File("pcm.wav")});
    const std::string expected = Tests::OggdecDecode(folder.File("tone.ogg"));
    // Output is 16-bit, so each frame holds 2 bytes per channel.
    const size_t frameBytes = 2u * channels;
    ASSERT_EQ(expected.size(), 30011u * frameBytes);

    CSampleDecoderOGG decoder;
    decoder.SetName("tone.ogg");
    ASSERT_TRUE(decoder.Open());
    EXPECT_EQ(decoder.GetFormat(), channels == 1 ? SAMPLE_FORMAT_MONO16 : SAMPLE_FORMAT_STEREO16);
    EXPECT_EQ(decoder.GetRate(), 22050u);
    EXPECT_EQ(decoder.GetLength(), 30011u);
    // Read in 4096-byte pieces to the end, after which the position is the full length.
    EXPECT_EQ(Tests::ReadToEnd(decoder, 4096), expected);
    EXPECT_EQ(decoder.GetPosition(), 30011u);

    // Decoding goes on where it was after the switch to the in-memory copy, and seeks there.
    decoder.Seek(0);
    // The first 10000 frames are read in a loop, because Read may return fewer bytes than asked.
    std::string head(10000 * frameBytes, '\0');
    int got = 0;
    while (got < static_cast<int>(head.size()))
    {
        const int read = decoder.Read(head.data() + got, static_cast<int>(head.size()) - got);
        ASSERT_GT(read, 0);
        got += read;
    }
    // The switch happens mid-stream, and the rest must follow on from frame 10000.
    decoder.CopyFileToMemory();
    EXPECT_TRUE(decoder.IsInMemory());
    EXPECT_EQ(head + Tests::ReadToEnd(decoder), expected);
    decoder.Seek(12345);
    EXPECT_EQ(decoder.GetPosition(), 12345u);
    // Seek takes frames, so the rest starts 12345 x frameBytes into the reference.
    EXPECT_EQ(Tests::ReadToEnd(decoder), expected.substr(12345 * frameBytes));
    decoder.Close();
    EXPECT_FALSE(decoder.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Channels, OggTest, ::testing::Values(1, 2));

TEST(Ogg, UnplayableStreamsAreRefused)
{
    CSoundFolder folder;
    const std::string good = SampleWrite::OggVorbis(1, 11025, SampleWrite::TestSignal(1, 4000, 11025));
    std::string damaged = good;
    // Bytes 40 to 399 are flipped, bounded by the stream's size.
    for (size_t i = 40; i < 400 && i < damaged.size(); ++i)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    struct
    {
        const char* m_Name;
        std::string m_Bytes;
    } cases[] = {
        {"capture pattern only", "OggS"},
        {"first page cut short", good.substr(0, 30)},
        {"headers damaged", damaged},
        {"three channels", SampleWrite::OggVorbis(3, 11025, SampleWrite::TestSignal(3, 4000, 11025))},
    };
    // Each case must fail to open, and Read then returns 0. Three channels are refused, as only
    // mono and stereo formats are accepted.
    for (const auto& c : cases)
    {
        folder.Write("bad.ogg", c.m_Bytes);
        CSampleDecoderOGG decoder;
        decoder.SetName("bad.ogg");
        EXPECT_FALSE(decoder.Open()) << c.m_Name;
        char buffer[64];
        EXPECT_EQ(decoder.Read(buffer, sizeof(buffer)), 0) << c.m_Name;
    }
    // The undamaged stream the cases were made from opens, with its 4000 frames.
    folder.Write("good.ogg", good);
    CSampleDecoderOGG decoder;
    decoder.SetName("good.ogg");
    EXPECT_TRUE(decoder.Open());
    EXPECT_EQ(decoder.GetLength(), 4000u);
}

} // namespace
