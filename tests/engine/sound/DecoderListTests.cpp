// Silence decoders and the decoder list: sizing of delays and padding, reads across decoders with
// looping and padding, seeks over the whole list, and looping lists that hold no frames.

#include "engine/sound/SampleDecoderDelay.h"
#include "engine/sound/SampleDecoderList.h"
#include "engine/sound/SampleFileDecoder.h"
#include "tests/engine/sound/SoundTestSupport.h"
#include "tools/SampleWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace Engine::Sound;
using Tests::CSoundFolder;

namespace
{

// 16-bit mono frames counting up from `first`, so that every frame of a read can be told apart.
std::string Ramp(uint32_t frames, int first = 1)
{
    std::vector<int16_t> samples(frames);
    for (uint32_t i = 0; i < frames; ++i)
        samples[i] = static_cast<int16_t>(first + static_cast<int>(i));
    return SampleWrite::Bytes16(samples);
}

int ReadList(CSampleDecoderList& list, std::string& buffer, bool loop, bool* result = nullptr)
{
    // Read takes the byte count in and leaves in it the bytes it took from the decoders. The
    // return value is that count, not Read's own result. The tests below show the rest of the
    // buffer coming back as silence.
    int bytes = static_cast<int>(buffer.size());
    const bool ok = list.Read(buffer.data(), bytes, loop);
    if (result)
        *result = ok;
    return bytes;
}

TEST(SilenceDecoder, YieldsSilenceOfItsFormat)
{
    CSampleDecoderDelay delay(0.5);
    // The third argument is taken as the length in frames. Here it is 11025, which matches 0.5 s
    // at 22050 Hz.
    delay.SetFormat(SAMPLE_FORMAT_MONO8, 22050, 11025);
    ASSERT_TRUE(delay.Open());
    const std::string all = Tests::ReadToEnd(delay, 4000);
    // Unsigned 8-bit silence is the midpoint 0x80, one byte per mono frame.
    EXPECT_EQ(all, std::string(11025, '\x80'));
    // Seeking to 11000 of 11025 frames leaves 25 one-byte frames to read.
    delay.Seek(11000);
    EXPECT_EQ(Tests::ReadToEnd(delay).size(), 25u);

    CSampleDecoderMinDuration padding(1.0);
    // The length is the given 10 frames, not 1.0 s at 8000 Hz. Ten stereo 16-bit frames are 40
    // bytes.
    padding.SetFormat(SAMPLE_FORMAT_STEREO16, 8000, 10);
    ASSERT_TRUE(padding.Open());
    std::string buffer(64, '\x55');
    // Only 40 of the 64 bytes asked for are read and zeroed. The last 24 keep their 0x55 fill.
    EXPECT_EQ(padding.Read(buffer.data(), 64), 40);
    EXPECT_EQ(buffer.substr(0, 40), std::string(40, '\0'));
    EXPECT_EQ(buffer.substr(40), std::string(24, '\x55'));
    EXPECT_EQ(padding.GetPosition(), 10u);
}

TEST(DecoderList, PrepareSizesDelayAndMinimumDuration)
{
    CSoundFolder folder;
    folder.Write("one.wav", SampleWrite::PcmWave(2, 16, 44100, std::string(44100 * 4, '\x01')));
    CSampleDecoderList list;
    // At 44100 Hz, 0.25 s is 11025 frames.
    AddDelayDecoder(list, 0.25);
    AddFileDecoder(list, "one.wav");
    AddMinDurationDecoder(list, 2.0);
    ASSERT_TRUE(list.Prepare());
    EXPECT_EQ(list.GetDecoder(0)->GetLength(), 11025u);
    EXPECT_EQ(list.GetDecoder(1)->GetLength(), 44100u);
    // The minimum of 2.0 s (88200 frames) counts the delay and the file together, so the padding
    // is 88200 - 11025 - 44100 = 33075 frames.
    EXPECT_EQ(list.GetDecoder(2)->GetLength(), 33075u);
    EXPECT_EQ(list.GetLength(), 88200u);
    for (int i = 0; i < 3; ++i)
    {
        // Each silence decoder ends up with the format and rate of the wave file.
        EXPECT_EQ(list.GetDecoder(i)->GetFormat(), SAMPLE_FORMAT_STEREO16);
        EXPECT_EQ(list.GetDecoder(i)->GetRate(), 44100u);
    }
    EXPECT_EQ(list.GetFormat(), SAMPLE_FORMAT_STEREO16);

    // A minimum shorter than the sample plus 0.01 s pads nothing; preparing again rewinds.
    CSampleDecoderList shorter;
    AddFileDecoder(shorter, "one.wav");
    // The file is 1.0 s, and 1.0 s + 0.01 s = 1.01 s, which exceeds 1.005 s.
    AddMinDurationDecoder(shorter, 1.005);
    ASSERT_TRUE(shorter.Prepare());
    EXPECT_EQ(shorter.GetDecoder(1)->GetLength(), 0u);
    std::string buffer(400, '\0');
    // 400 bytes of stereo 16-bit audio is 100 frames.
    ReadList(shorter, buffer, false);
    EXPECT_EQ(shorter.GetPosition(), 100u);
    ASSERT_TRUE(shorter.Prepare());
    EXPECT_EQ(shorter.GetPosition(), 0u);
}

TEST(DecoderList, SilenceWithoutAFileFailsToPrepare)
{
    CSampleDecoderList list;
    AddDelayDecoder(list, 0.5);
    EXPECT_FALSE(list.Prepare());
    CSampleDecoderList padding;
    AddMinDurationDecoder(padding, 0.5);
    EXPECT_FALSE(padding.Prepare());
}

TEST(DecoderList, ReadsAcrossDecodersAndPadsTheEnd)
{
    CSoundFolder folder;
    folder.Write("ramp.wav", SampleWrite::PcmWave(1, 16, 8000, Ramp(1000)));
    CSampleDecoderList list;
    AddFileDecoder(list, "ramp.wav");
    AddDelayDecoder(list, 0.03125); // 250 frames
    ASSERT_TRUE(list.Prepare());
    // The file gives 1000 frames and the delay 250.
    ASSERT_EQ(list.GetLength(), 1250u);

    // 1500 bytes are 750 mono 16-bit frames, all from the file.
    std::string buffer(1500, '\x7F');
    EXPECT_EQ(ReadList(list, buffer, false), 1500);
    EXPECT_TRUE(buffer == Ramp(1000).substr(0, 1500));
    // 8000 bytes wanted, 1000 left: 500 of the file and 500 of the delay, then silence.
    buffer.assign(8000, '\x7F');
    bool ok = false;
    EXPECT_EQ(ReadList(list, buffer, false, &ok), 1000);
    EXPECT_TRUE(ok);
    // The 7500 bytes beyond the 1000 read are zero-filled but not counted in the returned size.
    EXPECT_TRUE(buffer == Ramp(1000).substr(1500) + std::string(7500, '\0'));
    // At the end of a list that does not loop, Read returns 0 bytes.
    EXPECT_EQ(ReadList(list, buffer, false), 0);
}

TEST(DecoderList, LoopingReadContinuesWithTheFirstDecoder)
{
    CSoundFolder folder;
    folder.Write("ramp.wav", SampleWrite::PcmWave(1, 16, 8000, Ramp(1000)));
    CSampleDecoderList list;
    AddDelayDecoder(list, 0.0125); // 100 frames
    AddFileDecoder(list, "ramp.wav");
    ASSERT_TRUE(list.Prepare());
    // One cycle is 100 frames of delay (200 bytes) followed by the file (2000 bytes), 1100 frames
    // in all.
    const std::string cycle = std::string(200, '\0') + Ramp(1000);
    list.Seek(1050);
    EXPECT_EQ(list.GetPosition(), 1050u);
    std::string buffer(600, '\x7F');
    // From frame 1050, 50 frames (100 bytes) remain. The read then wraps to the first decoder for
    // 250 more frames, which leaves the position at 250.
    EXPECT_EQ(ReadList(list, buffer, true), 600);
    EXPECT_EQ(buffer, cycle.substr(2100) + cycle.substr(0, 500));
    EXPECT_EQ(list.GetPosition(), 250u);
}

TEST(DecoderList, SeekWalksTheDecoders)
{
    CSoundFolder folder;
    folder.Write("ramp.wav", SampleWrite::PcmWave(1, 16, 8000, Ramp(1000)));
    CSampleDecoderList list;
    AddDelayDecoder(list, 0.0125);
    AddFileDecoder(list, "ramp.wav");
    AddDelayDecoder(list, 0.025);
    ASSERT_TRUE(list.Prepare());
    // The list is 100 frames of delay, 1000 of file and 0.025 s × 8000 = 200 of delay.
    ASSERT_EQ(list.GetLength(), 1300u);
    struct
    {
        uint32_t m_nFrame;
        int m_nIndex;
        uint32_t m_nInside;
    } cases[] = {{0, 0, 0}, {99, 0, 99}, {100, 1, 0}, {600, 1, 500}, {1100, 2, 0}, {1299, 2, 199}, {1300, 2, 199}, {90000, 2, 199}};
    for (const auto& c : cases)
    {
        list.Seek(c.m_nFrame);
        EXPECT_EQ(list.GetCurrentIndex(), c.m_nIndex) << c.m_nFrame;
        EXPECT_EQ(list.GetDecoder(c.m_nIndex)->GetPosition(), c.m_nInside) << c.m_nFrame;
    }
    list.Seek(600);
    std::string frame(2, '\0');
    ReadList(list, frame, false);
    // Frame 600 is file frame 500, and the ramp starts at 1, so its value is 501.
    EXPECT_EQ(frame, Ramp(1, 501));
}

// A looping list whose decoders hold no frames ends its read (silence, nothing reported)
// instead of reading for ever.
TEST(DecoderList, LoopingListWithoutFramesEndsTheRead)
{
    CSoundFolder folder;
    folder.Write("empty.wav", SampleWrite::PcmWave(2, 16, 22050, std::string()));
    CSampleDecoderList list;
    AddDelayDecoder(list, 0.0);
    AddFileDecoder(list, "empty.wav");
    // 0.001 s is less than the empty file plus 0.01 s, so nothing is padded and the list holds no
    // frames.
    AddMinDurationDecoder(list, 0.001);
    ASSERT_TRUE(list.Prepare());
    ASSERT_EQ(list.GetLength(), 0u);
    std::string buffer(1024, '\x7F');
    bool ok = false;
    EXPECT_EQ(ReadList(list, buffer, true, &ok), 0);
    EXPECT_TRUE(ok);
    // Even with nothing read, the whole buffer is returned as silence.
    EXPECT_EQ(buffer, std::string(1024, '\0'));

    CSampleDecoderList single;
    AddFileDecoder(single, "empty.wav");
    ASSERT_TRUE(single.Prepare());
    // A lone empty file decoder also ends a looping read at 0 bytes.
    EXPECT_EQ(ReadList(single, buffer, true), 0);
}

TEST(DecoderList, DecodeAllCopiesEveryDecoderAndCopiesFilesToMemory)
{
    CSoundFolder folder;
    folder.Write("ramp.wav", SampleWrite::PcmWave(1, 16, 8000, Ramp(20000)));
    CSampleDecoderList list;
    AddFileDecoder(list, "ramp.wav");
    AddDelayDecoder(list, 0.25);
    ASSERT_TRUE(list.Prepare());
    // 20000 frames of file, then 0.25 s × 8000 = 2000 frames (4000 bytes) of silence.
    EXPECT_EQ(Tests::DecodeAll(list), Ramp(20000) + std::string(4000, '\0'));

    // Preparing again rewinds the list after DecodeAll ran it to the end.
    ASSERT_TRUE(list.Prepare());
    std::string buffer(1000, '\0');
    ReadList(list, buffer, false);
    list.CopyFilesToMemory();
    auto* file = dynamic_cast<CSampleFileDecoderBase*>(list.GetDecoder(0));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->IsInMemory());
    // The rest of the decode still matches after the disk file is emptied. So the copy to memory
    // keeps the data and the read position of 500 frames.
    folder.Write("ramp.wav", std::string()); // the disk file is no longer read
    EXPECT_EQ(buffer + Tests::DecodeAll(list), Ramp(20000) + std::string(4000, '\0'));
}

// A source that yields more than it states, as a chained Ogg Vorbis stream can: 16-bit mono
// frames counting up, `m_nBytes` bytes in all.
class CUnderstatedDecoder : public CSampleDecoderBase
{
public:
    explicit CUnderstatedDecoder(int bytes) : m_nBytes(bytes) {}
    // The decoder reports itself open unconditionally.
    bool Open() override { return m_bOpen = true; }
    void Close() override {}
    uint32_t GetPosition() override { return static_cast<uint32_t>(m_nAt / 2); }
    void Seek(uint32_t frame) override { m_nAt = std::min(static_cast<int>(frame) * 2, m_nBytes); }
    // The stated length of 10 frames is far below what Read yields. The tests below show DecodeAll
    // must not stop at it.
    uint32_t GetLength() override { return 10; }
    uint32_t GetRate() override { return 8000; }
    int GetFormat() override { return SAMPLE_FORMAT_MONO16; }
    int Read(void* buffer, int bytes) override
    {
        // Rounds down to whole 2-byte frames: asking for 7 bytes gives 6.
        const int count = std::min(bytes, m_nBytes - m_nAt) & ~1;
        // The ramp continues from the current frame, so successive reads join into one unbroken
        // ramp.
        const std::string frames = Ramp(static_cast<uint32_t>(count / 2), m_nAt / 2 + 1);
        memcpy(buffer, frames.data(), frames.size());
        m_nAt += count;
        return count;
    }

private:
    int m_nBytes;
    int m_nAt = 0;
};

TEST(DecoderList, DecodeAllKeepsWhatComesBeyondTheStatedLength)
{
    // The sizes cover an exact multiple of 0x4000, a size that is not one, and one frame past a
    // multiple.
    for (int bytes : {0x4000, 100000, 3 * 0x4000 + 2})
    {
        CSampleDecoderList list;
        list.Append(std::make_unique<CUnderstatedDecoder>(bytes));
        ASSERT_TRUE(list.Prepare());
        EXPECT_TRUE(Tests::DecodeAll(list) == Ramp(static_cast<uint32_t>(bytes / 2))) << bytes;
    }
}

} // namespace
