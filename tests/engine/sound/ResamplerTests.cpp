// The resampler: nearest-neighbour stepping from the sample's rate to the mixing rate, output
// frame j taking source frame (j x step) >> 8, in one piece or block by block, never writing past
// the block it was given.

#include "engine/sound/SampleResampler.h"
#include "engine/sound/SampleDecoderList.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tools/SampleWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Engine::Sound;
using Tests::CSoundFolder;

namespace
{

// Every source rate is converted to this rate.
constexpr uint32_t MIXING_RATE = 44100;

// A source format and the step it must give, in 1/256 source frames per output frame: rate x 256 /
// 44100 truncated. For example, 16000 gives 4096000 / 44100 = 92.9, which becomes 92.
struct SRateCase
{
    uint32_t m_nRate;
    uint16_t m_nChannels;
    uint16_t m_nBits;
    uint32_t m_nStep;
};

// Frames that differ from each other: 16-bit samples from the frame index, 8-bit ones from a
// pattern over 251 values.
std::string SourceFrames(const SRateCase& c, uint32_t frames)
{
    std::string out;
    for (uint32_t i = 0; i < frames; ++i)
        for (uint16_t ch = 0; ch < c.m_nChannels; ++ch)
        {
            // 8-bit values cycle through 251 values, so they repeat every 251 frames.
            if (c.m_nBits == 8)
                out += static_cast<char>((i * 7 + ch * 3) % 251);
            else
            {
                // 16-bit values are little-endian i x 2 + ch. At 7919 frames the largest is 15839,
                // so no two frames match.
                const uint32_t value = i * 2 + ch;
                out += static_cast<char>(value & 0xFF);
                out += static_cast<char>((value >> 8) & 0xFF);
            }
        }
    return out;
}

// Output frames 0 .. count-1 by the stepping formula, the source read cyclically.
std::string Expected(const std::string& source, size_t frameBytes, uint32_t step, uint64_t count)
{
    const uint64_t frames = source.size() / frameBytes;
    std::string out;
    for (uint64_t j = 0; j < count; ++j)
        out += source.substr(((j * step) >> 8) % frames * frameBytes, frameBytes);
    return out;
}

class ResamplerTest : public ::testing::TestWithParam<SRateCase>
{
protected:
    void SetUp() override
    {
        const SRateCase c = GetParam();
        m_Source = SourceFrames(c, FRAMES);
        // For example, 2 channels of 16 bits give 4 bytes a frame.
        m_nFrameBytes = static_cast<size_t>(c.m_nChannels * c.m_nBits / 8);
        m_Folder.Write("src.wav", SampleWrite::PcmWave(c.m_nChannels, c.m_nBits, c.m_nRate, m_Source));
        ASSERT_TRUE(Tests::PrepareFile(m_List, "src.wav"));
        ASSERT_TRUE(m_Resampler.SetRates(m_List.GetRate(), MIXING_RATE));
        // The resampler's step must match the table.
        ASSERT_EQ(m_Resampler.GetStep(), c.m_nStep);
    }

    // 7919 is not a multiple of any block size used below, so the last block is always partial.
    static constexpr uint32_t FRAMES = 7919;
    CSoundFolder m_Folder;
    CSampleDecoderList m_List;
    CSampleResampler m_Resampler;
    std::string m_Source;
    size_t m_nFrameBytes = 0;
};

TEST_P(ResamplerTest, DecodeAllFollowsTheStep)
{
    const uint32_t step = GetParam().m_nStep;
    unsigned char* data = nullptr;
    int bytes = 0;
    ASSERT_TRUE(m_Resampler.DecodeAll(m_List, data, bytes));
    const std::string out(reinterpret_cast<const char*>(data), static_cast<size_t>(bytes));
    free(data);
    // DecodeAll yields floor(FRAMES x 256 / step) frames. At step 128 that is 15838.
    const uint64_t frames = uint64_t{FRAMES} * 256 / step;
    EXPECT_EQ(out.size(), frames * m_nFrameBytes);
    EXPECT_EQ(out, Expected(m_Source, m_nFrameBytes, step, frames));
}

// Block by block the stream is the same as in one piece; the last block ends with silence, and
// nothing is written past a block, the final partial pass included.
TEST_P(ResamplerTest, BlockReadsNeverWritePastTheBlock)
{
    const SRateCase c = GetParam();
    // Block reads reach every j with j x step < FRAMES x 256, which is the ceiling. At step 92
    // that is 22036 frames, one more than DecodeAll's 22035.
    const uint64_t reachable = (uint64_t{FRAMES} * 256 + c.m_nStep - 1) / c.m_nStep;
    const std::string expected = Expected(m_Source, m_nFrameBytes, c.m_nStep, reachable);
    for (int blockFrames : {997, 4410, 17640})
    {
        // The decoder and the resampler's fraction are both rewound, so each block size starts
        // from frame 0.
        m_List.Seek(0);
        m_Resampler.SetFraction(0);
        const int blockBytes = blockFrames * static_cast<int>(m_nFrameBytes);
        // Silence is 0x80 for unsigned 8-bit samples and 0 for 16-bit ones.
        const std::string silence = c.m_nBits == 8 ? std::string(static_cast<size_t>(blockBytes), '\x80') : std::string(static_cast<size_t>(blockBytes), '\0');
        std::string stream;
        for (int pass = 0; pass < 1000; ++pass)
        {
            // 64 guard bytes past the block must stay 0xEE.
            std::string buffer(static_cast<size_t>(blockBytes) + 64, '\xEE');
            int bytes = blockBytes;
            ASSERT_TRUE(m_Resampler.Read(m_List, buffer.data(), bytes, false));
            ASSERT_EQ(buffer.substr(static_cast<size_t>(blockBytes)), std::string(64, '\xEE')) << "block of " << blockFrames;
            ASSERT_GE(bytes, 0);
            ASSERT_LE(bytes, blockBytes);
            // The part of the block that was not filled must be silence.
            EXPECT_EQ(buffer.substr(static_cast<size_t>(bytes), static_cast<size_t>(blockBytes - bytes)), silence.substr(static_cast<size_t>(bytes)));
            stream += buffer.substr(0, static_cast<size_t>(bytes));
            // A read of zero bytes ends the stream, and 1000 passes only bound the loop.
            if (bytes == 0)
                break;
        }
        EXPECT_EQ(stream.size(), expected.size()) << "block of " << blockFrames;
        EXPECT_EQ(stream, expected) << "block of " << blockFrames;
    }
}

TEST_P(ResamplerTest, LoopingReadsWrapToTheStart)
{
    const SRateCase c = GetParam();
    const int blockBytes = 3000 * static_cast<int>(m_nFrameBytes);
    std::string stream;
    // The stream covers at least three times the source's resampled length, so it wraps at least
    // twice.
    while (stream.size() < 3 * FRAMES * 256 / c.m_nStep * m_nFrameBytes)
    {
        std::string buffer(static_cast<size_t>(blockBytes) + 16, '\xEE');
        int bytes = blockBytes;
        ASSERT_TRUE(m_Resampler.Read(m_List, buffer.data(), bytes, true));
        // Looping reads always fill the whole block.
        ASSERT_EQ(bytes, blockBytes);
        ASSERT_EQ(buffer.substr(static_cast<size_t>(blockBytes)), std::string(16, '\xEE'));
        stream += buffer.substr(0, static_cast<size_t>(bytes));
    }
    // Expected reads the source cyclically, which matches the wrap.
    EXPECT_EQ(stream, Expected(m_Source, m_nFrameBytes, c.m_nStep, stream.size() / m_nFrameBytes));
}

INSTANTIATE_TEST_SUITE_P(Rates, ResamplerTest,
                         ::testing::Values(SRateCase{22050, 2, 16, 128}, SRateCase{16000, 1, 16, 92}, SRateCase{11025, 1, 8, 64},
                                           SRateCase{8000, 2, 8, 46}, SRateCase{8000, 2, 16, 46}));

TEST(Resampler, StepsOfZeroAreRefused)
{
    CSampleResampler resampler;
    EXPECT_FALSE(resampler.SetRates(172, 44100)); // 172 x 256 / 44100 is 0
    EXPECT_FALSE(resampler.SetRates(0, 44100));
    EXPECT_FALSE(resampler.SetRates(22050, 0));
    // Refused rates leave the step at 0.
    EXPECT_EQ(resampler.GetStep(), 0u);
    // 173 x 256 / 44100 = 1.004, the lowest rate that gives a step.
    EXPECT_TRUE(resampler.SetRates(173, 44100));
    EXPECT_EQ(resampler.GetStep(), 1u);
    EXPECT_TRUE(resampler.SetRates(44100, 44100));
    EXPECT_EQ(resampler.GetStep(), CSampleResampler::ONE);

    // Without a step nothing is read or written.
    CSoundFolder folder;
    folder.Write("low.wav", SampleWrite::PcmWave(1, 8, 100, std::string(100, '\x10')));
    CSampleDecoderList list;
    ASSERT_TRUE(Tests::PrepareFile(list, "low.wav"));
    // A resampler whose rates were never set has a step of 0.
    CSampleResampler unset;
    std::string buffer(64, '\xEE');
    int bytes = 64;
    EXPECT_FALSE(unset.Read(list, buffer.data(), bytes, true));
    // A failed Read reports zero bytes.
    EXPECT_EQ(bytes, 0);
    unsigned char* data = nullptr;
    EXPECT_FALSE(unset.DecodeAll(list, data, bytes));
    // The output pointer is left null.
    EXPECT_EQ(data, nullptr);
}

TEST(Resampler, AtTheMixingRateReadsStraightThrough)
{
    CSoundFolder folder;
    const std::string samples = SampleWrite::Bytes16(SampleWrite::TestSignal(2, 1000, 44100));
    folder.Write("s.wav", SampleWrite::PcmWave(2, 16, 44100, samples));
    CSampleDecoderList list;
    ASSERT_TRUE(Tests::PrepareFile(list, "s.wav"));
    CSampleResampler resampler;
    ASSERT_TRUE(resampler.SetRates(44100, 44100));
    std::string buffer(6000, '\x55');
    int bytes = 6000;
    ASSERT_TRUE(resampler.Read(list, buffer.data(), bytes, false));
    // 1000 stereo 16-bit frames are 4000 bytes, and that is the count reported.
    EXPECT_EQ(bytes, 4000);
    // The remaining 2000 bytes of the 6000-byte block are set to zero.
    EXPECT_EQ(buffer, samples + std::string(2000, '\0'));
}

} // namespace
