// Wave files: PCM and IMA ADPCM decoded bit for bit as ffmpeg decodes the same files, chunk
// walking with pad bytes, and files that are cut short or hold formats the engine does not play.

#include "engine/sound/SampleDecoderWAV.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/SampleWriter.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Engine::Sound;
using Tests::CSoundFolder;

namespace
{

// Names are resolved through the file manager, so callers mount a CSoundFolder first. A failed
// Open is reported as a test failure, but the decoder is still returned.
std::unique_ptr<CSampleDecoderWAV> OpenWave(const char* name)
{
    auto decoder = std::make_unique<CSampleDecoderWAV>();
    decoder->SetName(name);
    EXPECT_TRUE(decoder->Open()) << name;
    return decoder;
}

// The nBlockAlign of a wave file's "fmt " chunk.
int BlockAlignOf(const std::string& file)
{
    // The tag and the size take 8 bytes. They are followed by the format tag, the channels, the
    // rate and the byte rate, so nBlockAlign sits at bytes 20 and 21 from the tag. The chunk must
    // therefore reach fmt + 22, or -1 is returned.
    const size_t fmt = file.find("fmt ");
    if (fmt == std::string::npos || fmt + 22 > file.size())
        return -1;
    // The two bytes are read little-endian.
    return static_cast<uint8_t>(file[fmt + 20]) | static_cast<uint8_t>(file[fmt + 21]) << 8;
}

struct SPcmCase
{
    uint16_t m_nChannels;
    uint16_t m_nBits;
    int m_nFormat;
};

class PcmWaveTest : public ::testing::TestWithParam<SPcmCase>
{
};

TEST_P(PcmWaveTest, DecodesAsFfmpegDoes)
{
    const SPcmCase c = GetParam();
    CSoundFolder folder;
    const std::vector<int16_t> signal = SampleWrite::TestSignal(c.m_nChannels, 5003, 22050, 7);
    // The signal has 5003 frames. Read in 999-byte pieces, the pieces end inside 2- and 4-byte
    // frames.
    const std::string samples = c.m_nBits == 8 ? SampleWrite::Bytes8(signal) : SampleWrite::Bytes16(signal);
    folder.Write("tone.wav", SampleWrite::PcmWave(c.m_nChannels, c.m_nBits, 22050, samples));
    // 8-bit wave samples are unsigned, so they are compared with u8; 16-bit samples are compared
    // with s16le.
    const std::string expected = Tests::FfmpegDecode(folder.File("tone.wav"), c.m_nBits == 8 ? "u8" : "s16le");
    ASSERT_EQ(expected.size(), samples.size());

    std::unique_ptr<CSampleDecoderWAV> decoder = OpenWave("tone.wav");
    EXPECT_EQ(decoder->GetFormat(), c.m_nFormat);
    EXPECT_EQ(decoder->GetRate(), 22050u);
    EXPECT_EQ(decoder->GetLength(), 5003u);
    EXPECT_EQ(Tests::ReadToEnd(*decoder, 999), expected);
    EXPECT_EQ(decoder->GetPosition(), 5003u);

    // Seeking lands on the frame's bytes; past the end it stands at the end.
    decoder->Seek(4000);
    const size_t frameBytes = static_cast<size_t>(decoder->GetBytesPerFrame());
    EXPECT_EQ(Tests::ReadToEnd(*decoder), expected.substr(4000 * frameBytes));
    // A seek past the end clamps to the length of 5003, and any further read returns 0.
    decoder->Seek(900000);
    EXPECT_EQ(decoder->GetPosition(), 5003u);
    char byte;
    EXPECT_EQ(decoder->Read(&byte, 1), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, PcmWaveTest,
                         ::testing::Values(SPcmCase{1, 8, SAMPLE_FORMAT_MONO8}, SPcmCase{1, 16, SAMPLE_FORMAT_MONO16},
                                           SPcmCase{2, 8, SAMPLE_FORMAT_STEREO8}, SPcmCase{2, 16, SAMPLE_FORMAT_STEREO16}));

struct SAdpcmCase
{
    uint16_t m_nChannels;
    int m_nBlockAlign;
};

class AdpcmWaveTest : public ::testing::TestWithParam<SAdpcmCase>
{
};

// Blocks other than 1024 bytes hold their own number of frames: a 2048-byte stereo block holds
// 2041 frames, a 256-byte mono block 505.
TEST_P(AdpcmWaveTest, DecodesEveryBlockSizeAsFfmpegDoes)
{
    const SAdpcmCase c = GetParam();
    CSoundFolder folder;
    const std::vector<int16_t> signal = SampleWrite::TestSignal(c.m_nChannels, 9000, 22050, 3);
    folder.Write("pcm.wav", SampleWrite::PcmWave(c.m_nChannels, 16, 22050, SampleWrite::Bytes16(signal)));
    Tests::RunReference({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", folder.File("pcm.wav"), "-c:a", "adpcm_ima_wav",
                         "-block_size", std::to_string(c.m_nBlockAlign), folder.File("ima.wav")});
    // This checks that ffmpeg honoured -block_size before its output is used as the reference.
    ASSERT_EQ(BlockAlignOf(Tests::CTestFolder::Read(folder.File("ima.wav"))), c.m_nBlockAlign);
    const std::string expected = Tests::FfmpegDecode(folder.File("ima.wav"), "s16le");
    const size_t frameBytes = 2u * c.m_nChannels;
    // Each channel's 4-byte header holds one frame, and each byte after it holds two samples. For
    // stereo 1024: (1024 - 8) × 2 / 2 + 1 = 1017 frames.
    const uint32_t perBlock = (c.m_nBlockAlign - 4 * c.m_nChannels) * 2 / c.m_nChannels + 1;
    ASSERT_GT(expected.size(), 0u);
    // ffmpeg decodes whole blocks only, so the reference must be a whole number of blocks.
    ASSERT_EQ(expected.size() % (perBlock * frameBytes), 0u);

    std::unique_ptr<CSampleDecoderWAV> decoder = OpenWave("ima.wav");
    EXPECT_EQ(decoder->GetFormat(), c.m_nChannels == 1 ? SAMPLE_FORMAT_MONO16 : SAMPLE_FORMAT_STEREO16);
    EXPECT_EQ(decoder->GetLength(), expected.size() / frameBytes);
    // Pieces that start and end inside blocks, and pieces of several whole blocks.
    EXPECT_EQ(Tests::ReadToEnd(*decoder, 1000), expected);
    decoder->Seek(0);
    // A piece three blocks plus 8 bytes long crosses block boundaries at a different point on each
    // read.
    EXPECT_EQ(Tests::ReadToEnd(*decoder, static_cast<int>(3 * perBlock * frameBytes + 8)), expected);

    // Seeks land one frame before a block boundary, on it, inside the second block, one frame into
    // the third block and three frames before the end.
    for (uint32_t frame : {perBlock - 1, perBlock, perBlock + 7, 2 * perBlock + 1, decoder->GetLength() - 3})
    {
        decoder->Seek(frame);
        EXPECT_EQ(decoder->GetPosition(), frame);
        EXPECT_EQ(Tests::ReadToEnd(*decoder, 4096), expected.substr(frame * frameBytes)) << "from frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(BlockAligns, AdpcmWaveTest,
                         ::testing::Values(SAdpcmCase{1, 256}, SAdpcmCase{1, 512}, SAdpcmCase{1, 1024}, SAdpcmCase{1, 2048},
                                           SAdpcmCase{2, 256}, SAdpcmCase{2, 512}, SAdpcmCase{2, 1024}, SAdpcmCase{2, 2048}));

// A block of `align` bytes: headers (first sample, step index) and nibbles from a counter.
std::string AdpcmBlock(uint16_t channels, int align, int first, uint8_t index, uint32_t seed)
{
    std::string block;
    // Each channel's header is the first sample little-endian, the step index and a zero byte.
    for (int c = 0; c < channels; ++c)
    {
        block += static_cast<char>(first & 0xFF);
        block += static_cast<char>((first >> 8) & 0xFF);
        block += static_cast<char>(index);
        block += '\0';
    }
    while (static_cast<int>(block.size()) < align)
    {
        // A linear congruential step; the byte taken from bits 16 to 23 fills the nibble data.
        seed = seed * 1103515245u + 12345u;
        block += static_cast<char>(seed >> 16);
    }
    return block;
}

TEST(AdpcmWave, PartialLastBlockIsNotCountedAndSeekEntersTheBlock)
{
    CSoundFolder folder;
    std::string blocks;
    for (int i = 0; i < 10; ++i)
        blocks += AdpcmBlock(1, 1024, i * 100, static_cast<uint8_t>(i * 5), static_cast<uint32_t>(i));
    blocks += std::string(100, '\x17');
    folder.Write("ima.wav", SampleWrite::ImaAdpcmWave(1, 22050, 1024, blocks));

    std::unique_ptr<CSampleDecoderWAV> decoder = OpenWave("ima.wav");
    EXPECT_EQ(decoder->GetLength(), 20410u);
    const std::string all = Tests::ReadToEnd(*decoder);
    ASSERT_EQ(all.size(), 20410u * 2);
    decoder->Seek(3000);
    char first[2];
    // Two bytes are one 16-bit mono frame.
    ASSERT_EQ(decoder->Read(first, 2), 2);
    EXPECT_EQ(std::string(first, 2), all.substr(3000 * 2, 2)); // frame 959 of block 1
}

TEST(AdpcmWave, StepIndexAbove88CountsAs88)
{
    CSoundFolder folder;
    folder.Write("a.wav", SampleWrite::ImaAdpcmWave(2, 8000, 256, AdpcmBlock(2, 256, -1200, 88, 9)));
    // In IMA ADPCM, 88 is the highest step index. The block with index 200 decodes the same as the
    // one with 88, so higher indices are clamped.
    folder.Write("b.wav", SampleWrite::ImaAdpcmWave(2, 8000, 256, AdpcmBlock(2, 256, -1200, 200, 9)));
    std::unique_ptr<CSampleDecoderWAV> a = OpenWave("a.wav");
    std::unique_ptr<CSampleDecoderWAV> b = OpenWave("b.wav");
    const std::string decoded = Tests::ReadToEnd(*a);
    EXPECT_EQ(decoded.size(), 249u * 4); // (256 - 8) x 2 / 2 + 1 frames
    EXPECT_EQ(Tests::ReadToEnd(*b), decoded);
}

// Chunks of odd size are followed by a pad byte; the data chunk is found behind them.
TEST(Wave, SkipsChunksWithTheirPadByte)
{
    CSoundFolder folder;
    const std::string samples = SampleWrite::Bytes16(SampleWrite::TestSignal(1, 300, 11025));
    const std::string fmt = SampleWrite::FormatChunk(1, 1, 11025, 2, 16);
    struct
    {
        const char* m_Name;
        std::vector<SampleWrite::SChunk> m_Chunks;
    } cases[] = {
        {"odd LIST between fmt and data", {{"fmt ", fmt}, {"LIST", "INFOISFT\x05\0\0\0tone\0"}, {"data", samples}}},
        {"odd fmt chunk", {{"fmt ", fmt + "\x01"}, {"data", samples}}},
        {"odd fmt and two odd chunks", {{"fmt ", fmt + "abc"}, {"LIST", "I"}, {"junk", "xyz"}, {"data", samples}}},
    };
    for (const auto& c : cases)
    {
        folder.Write("padded.wav", SampleWrite::Wave(c.m_Chunks));
        CSampleDecoderWAV decoder;
        decoder.SetName("padded.wav");
        ASSERT_TRUE(decoder.Open()) << c.m_Name;
        EXPECT_EQ(decoder.GetLength(), 300u) << c.m_Name;
        EXPECT_EQ(Tests::ReadToEnd(decoder), samples) << c.m_Name;
    }
}

TEST(Wave, ChunkBeforeFormatIsRefused)
{
    CSoundFolder folder;
    // The same chunks with LIST placed first are refused: fmt must be the first chunk.
    folder.Write("list.wav", SampleWrite::Wave({{"LIST", "INFO"}, {"fmt ", SampleWrite::FormatChunk(1, 1, 11025, 2, 16)}, {"data", "abcd"}}));
    CSampleDecoderWAV decoder;
    decoder.SetName("list.wav");
    EXPECT_FALSE(decoder.Open());
    EXPECT_FALSE(decoder.IsOpen());
}

TEST(Wave, StereoPcmLengthAndPosition)
{
    CSoundFolder folder;
    // 44100 frames of 4 bytes each; 10000 bytes read are 2500 frames.
    folder.Write("s.wav", SampleWrite::PcmWave(2, 16, 44100, std::string(44100 * 4, '\x11')));
    std::unique_ptr<CSampleDecoderWAV> decoder = OpenWave("s.wav");
    EXPECT_EQ(decoder->GetLength(), 44100u);
    EXPECT_EQ(decoder->GetFormat(), SAMPLE_FORMAT_STEREO16);
    std::vector<char> buffer(10000);
    EXPECT_EQ(decoder->Read(buffer.data(), 10000), 10000);
    EXPECT_EQ(decoder->GetPosition(), 2500u);
}

// A file cut anywhere before its sample data opens as a silent sample instead of throwing out
// of the sample's creation; one cut inside the data plays what is there.
TEST(Wave, TruncatedFileGivesASilentSample)
{
    CSoundFolder folder;
    const std::string whole = SampleWrite::PcmWave(2, 16, 22050, std::string(4000, '\x22'));
    // In the 44-byte header, the cuts fall inside the RIFF size, the WAVE tag, the fmt tag and
    // size, the fmt body, the data tag and the data size.
    for (size_t cut : {4u, 11u, 12u, 19u, 20u, 30u, 36u, 40u, 43u})
    {
        Tests::CLogCapture log;
        folder.Write("cut.wav", whole.substr(0, cut));
        CSampleDecoderList list;
        EXPECT_NO_THROW(EXPECT_FALSE(Tests::PrepareFile(list, "cut.wav")) << "cut at " << cut);
        EXPECT_TRUE(log.Contains("Archive serialization error: Cannot read")) << "cut at " << cut;
        unsigned char* data = nullptr;
        int bytes = 0;
        EXPECT_NO_THROW(list.DecodeAll(data, bytes));
        EXPECT_EQ(bytes, 0);
        free(data);
    }

    // 1001 data bytes hold 250 whole 4-byte frames. The odd byte is dropped, leaving 1000.
    folder.Write("cut.wav", whole.substr(0, 44 + 1001));
    CSampleDecoderList list;
    ASSERT_TRUE(Tests::PrepareFile(list, "cut.wav"));
    EXPECT_EQ(list.GetLength(), 250u);
    EXPECT_EQ(Tests::DecodeAll(list), std::string(1000, '\x22'));
}

TEST(Wave, UnsupportedFormatsAreRefused)
{
    struct
    {
        const char* m_Name;
        std::string m_Fmt;
    } cases[] = {
        {"24-bit PCM", SampleWrite::FormatChunk(1, 2, 22050, 6, 24)},
        {"32-bit PCM", SampleWrite::FormatChunk(1, 1, 22050, 4, 32)},
        {"4-bit PCM", SampleWrite::FormatChunk(1, 1, 22050, 1, 4)},
        {"three channels", SampleWrite::FormatChunk(1, 3, 22050, 6, 16)},
        {"no channels", SampleWrite::FormatChunk(1, 0, 22050, 0, 16)},
        {"floating point", SampleWrite::FormatChunk(3, 1, 22050, 4, 32)},
        {"3-bit IMA ADPCM", SampleWrite::FormatChunk(0x11, 1, 22050, 256, 3)},
        {"IMA ADPCM, mono block of 1022 bytes", SampleWrite::FormatChunk(0x11, 1, 22050, 1022, 4)},
        {"IMA ADPCM, stereo block of 1020 bytes", SampleWrite::FormatChunk(0x11, 2, 22050, 1020, 4)},
        {"IMA ADPCM, block of 0 bytes", SampleWrite::FormatChunk(0x11, 1, 22050, 0, 4)},
        {"IMA ADPCM, block shorter than its headers", SampleWrite::FormatChunk(0x11, 2, 22050, 4, 4)},
        {"IMA ADPCM, three channels", SampleWrite::FormatChunk(0x11, 3, 22050, 780, 4)},
        {"fmt chunk of 14 bytes", SampleWrite::FormatChunk(1, 1, 22050, 2, 16).substr(0, 14)},
    };
    CSoundFolder folder;
    for (const auto& c : cases)
    {
        // Every case has the same data chunk, so only the fmt chunk decides the refusal. A refused
        // decoder also reads 0 bytes.
        folder.Write("bad.wav", SampleWrite::Wave({{"fmt ", c.m_Fmt}, {"data", std::string(4096, '\x33')}}));
        CSampleDecoderWAV decoder;
        decoder.SetName("bad.wav");
        EXPECT_FALSE(decoder.Open()) << c.m_Name;
        char buffer[16];
        EXPECT_EQ(decoder.Read(buffer, sizeof(buffer)), 0) << c.m_Name;
    }
}

} // namespace
