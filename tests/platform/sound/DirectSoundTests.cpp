// The DirectSound stand-in on the manual clock: cursors, automatic stop, Lock and Unlock, duplicates,
// the decibel and pan law, frequency, parameter ranges, the primary format and the fault switches.
#include "tests/platform/sound/SoundTestSupport.h"

#include "platform/kernel/Modules.h"
#include "tests/support/WaitFor.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace PlatformTest
{
namespace
{
using DirectSound = CDirectSoundTest;

// Stereo frames whose left sample is 10 x (index + 1) and right sample its negative.
std::vector<int16_t> Ramp(int frames)
{
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; ++i)
    {
        samples.push_back(static_cast<int16_t>(10 * (i + 1)));
        samples.push_back(static_cast<int16_t>(-10 * (i + 1)));
    }
    return samples;
}

// The left samples of mixed output.
std::vector<int> Left(const std::vector<int16_t>& out)
{
    std::vector<int> left;
    for (size_t i = 0; i < out.size(); i += 2)
        left.push_back(out[i]);
    return left;
}

// The buffer holds 1000 stereo 16-bit frames, 4000 bytes. Cursors are byte offsets, so frame n is
// at byte 4 n.
TEST_F(DirectSound, TheCursorAdvancesWithTheMixedFramesAndALoopingBufferWraps)
{
    Start();
    const std::vector<int16_t> data = Ramp(1000);
    CBufferPtr buffer = MakeBuffer16(2, data);
    EXPECT_EQ(Status(buffer.get()), 0u);
    // A stopped buffer is not mixed and keeps its cursor.
    EXPECT_EQ(Mix(100), std::vector<int16_t>(200, 0));
    EXPECT_EQ(PlayCursor(buffer.get()), 0u);

    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Status(buffer.get()), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    const std::vector<int16_t> first = Mix(300);
    // 300 mixed frames move the cursor 1200 bytes, and the output is the buffer's first 600
    // samples unchanged, at full volume and centre pan.
    EXPECT_EQ(PlayCursor(buffer.get()), 300u * 4);
    EXPECT_EQ(first, std::vector<int16_t>(data.begin(), data.begin() + 600));

    // 800 more frames pass the end: the cursor wraps to frame 100 and the output runs on from frame 0.
    const std::vector<int16_t> second = Mix(800);
    EXPECT_EQ(PlayCursor(buffer.get()), 100u * 4);
    EXPECT_EQ(Status(buffer.get()), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // Output frame i is source frame (300 + i) mod 1000, so frame 700 of this mix is source frame
    // 0 again.
    for (int i = 0; i < 800; ++i)
        ASSERT_EQ(second[2 * i], data[2 * ((300 + i) % 1000)]) << "frame " << i;

    // The write cursor runs 10 ms ahead while playing and meets the play cursor when stopped.
    DWORD play = 0, write = 0;
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    // 441 frames are 10 ms at 44100 Hz, and the sum wraps modulo the 4000-byte size. Here play is
    // 400, so write is 400 + 1764 = 2164.
    EXPECT_EQ(write, (play + 441 * 4) % 4000);
    ASSERT_EQ(buffer->Stop(), DS_OK);
    EXPECT_EQ(Status(buffer.get()), 0u);
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 100u * 4);
    EXPECT_EQ(write, play);
}

TEST_F(DirectSound, ANonLoopingBufferStopsByItselfAtItsEndWithItsCursorAtZero)
{
    Start();
    const std::vector<int16_t> data = Ramp(500);
    CBufferPtr buffer = MakeBuffer16(2, data);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Status(buffer.get()), DSBSTATUS_PLAYING);
    // 499 of the 500 frames leave the buffer still playing, with the cursor on its last frame.
    Mix(499);
    EXPECT_EQ(Status(buffer.get()), DSBSTATUS_PLAYING);
    EXPECT_EQ(PlayCursor(buffer.get()), 499u * 4);
    // The last frame is mixed (its left sample is 10 x 500 = 5000), then the buffer stops. The
    // other two frames are silence and the cursor returns to 0.
    const std::vector<int16_t> last = Mix(3);
    EXPECT_EQ(Status(buffer.get()), 0u);
    EXPECT_EQ(PlayCursor(buffer.get()), 0u);
    EXPECT_EQ(last, (std::vector<int16_t>{5000, -5000, 0, 0, 0, 0}));

    // Played again it starts from the beginning; in one long mix its frames are followed by silence.
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    const std::vector<int16_t> whole = Mix(600);
    // The first 1000 samples are the 500 frames; the remaining 100 frames of the 600 are zero.
    EXPECT_EQ(std::vector<int16_t>(whole.begin(), whole.begin() + 1000), data);
    EXPECT_EQ(std::vector<int16_t>(whole.begin() + 1000, whole.end()), std::vector<int16_t>(200, 0));
    EXPECT_EQ(Status(buffer.get()), 0u);
}

TEST_F(DirectSound, StopKeepsTheCursorAndSetCurrentPositionMovesItPlayingOrNot)
{
    Start();
    const std::vector<int16_t> data = Ramp(400);
    CBufferPtr buffer = MakeBuffer16(2, data);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    Mix(100);
    ASSERT_EQ(buffer->Stop(), DS_OK);
    EXPECT_EQ(Mix(50), std::vector<int16_t>(100, 0));
    // 100 frames of 4 bytes; the 50 frames mixed after Stop do not move the cursor.
    EXPECT_EQ(PlayCursor(buffer.get()), 400u);
    // Resuming continues at frame 100.
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    // data[200] is the left sample of frame 100.
    EXPECT_EQ(Mix(1)[0], data[200]);

    // While playing: the next frame mixed is the one set (rounded down to a whole frame).
    ASSERT_EQ(buffer->SetCurrentPosition(4 * 300 + 3), DS_OK);
    // 1203 bytes round down to 1200, frame 300, whose left sample is data[600].
    EXPECT_EQ(PlayCursor(buffer.get()), 1200u);
    EXPECT_EQ(Mix(1)[0], data[600]);
    ASSERT_EQ(buffer->Stop(), DS_OK);
    ASSERT_EQ(buffer->SetCurrentPosition(8), DS_OK);
    EXPECT_EQ(PlayCursor(buffer.get()), 8u);
    // 1600 is the buffer size, one past its last byte, so it and any larger value are refused and
    // the cursor stays at 8.
    EXPECT_EQ(buffer->SetCurrentPosition(1600), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetCurrentPosition(0xFFFFFFFF), DSERR_INVALIDPARAM);
    EXPECT_EQ(PlayCursor(buffer.get()), 8u);
}

TEST_F(DirectSound, LockGrantsWrappingRangesInTwoPartsAndTheWholeBufferWithItsFlag)
{
    Start();
    WAVEFORMATEX format = PcmFormat(2, 16);
    // The buffer is 4000 bytes made without initial data; only the addresses and sizes that Lock
    // grants are checked.
    CBufferPtr buffer = MakeBuffer(format, nullptr, 4000);
    // m_First is a byte offset from the buffer's base. When a range passes the end, the second
    // part starts at the base and holds the rest: 1600 bytes from 3000 give 1000 up to 4000 and
    // 600 from 0. Without second outputs the wrapped part is not granted. DSBLOCK_ENTIREBUFFER
    // ignores the byte count (7 here) and grants all 4000 bytes from the offset, split 3000 +
    // 1000. DSBLOCK_FROMWRITECURSOR ignores the offset and starts at the stopped buffer's write
    // cursor, 2000.
    const struct
    {
        const char* m_pName;
        DWORD m_Offset, m_Bytes, m_Flags;
        bool m_bSecond;                      // second outputs given
        DWORD m_First, m_FirstBytes, m_SecondBytes; // offset of the first part, sizes
    } cases[] = {
        {"inside", 400, 800, 0, true, 400, 800, 0},
        {"up to the end", 3000, 1000, 0, true, 3000, 1000, 0},
        {"wrapping", 3000, 1600, 0, true, 3000, 1000, 600},
        {"wrapping without second outputs", 3000, 1600, 0, false, 3000, 1000, 0},
        {"whole buffer from 0", 0, 0, DSBLOCK_ENTIREBUFFER, true, 0, 4000, 0},
        {"whole buffer from an offset", 1000, 7, DSBLOCK_ENTIREBUFFER, true, 1000, 3000, 1000},
        {"from the write cursor of a stopped buffer", 0, 400, DSBLOCK_FROMWRITECURSOR, true, 2000, 400, 0},
    };
    ASSERT_EQ(buffer->SetCurrentPosition(2000), DS_OK);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        // The non-null sentinels in the second outputs show that Lock overwrites them, with
        // nullptr and 0 when nothing wraps.
        LPVOID first = nullptr, second = reinterpret_cast<LPVOID>(1);
        DWORD firstBytes = 0, secondBytes = 1;
        ASSERT_EQ(buffer->Lock(c.m_Offset, c.m_Bytes, &first, &firstBytes, c.m_bSecond ? &second : nullptr,
                               c.m_bSecond ? &secondBytes : nullptr, c.m_Flags),
                  DS_OK);
        LPVOID base = nullptr;
        DWORD baseBytes = 0;
        // A whole-buffer Lock taken while the first is still held gives the base address that the
        // first part is measured from.
        ASSERT_EQ(buffer->Lock(0, 4000, &base, &baseBytes, nullptr, nullptr, 0), DS_OK);
        EXPECT_EQ(static_cast<BYTE*>(first), static_cast<BYTE*>(base) + c.m_First);
        EXPECT_EQ(firstBytes, c.m_FirstBytes);
        if (c.m_bSecond)
        {
            EXPECT_EQ(secondBytes, c.m_SecondBytes);
            EXPECT_EQ(second, c.m_SecondBytes ? base : nullptr);
            EXPECT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);
        }
        EXPECT_EQ(buffer->Unlock(base, baseBytes, nullptr, 0), DS_OK);
    }

    // The write cursor of a playing buffer is 10 ms (441 frames) ahead of the play cursor.
    ASSERT_EQ(buffer->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // After 10 mixed frames the play cursor is at frame 10, so the write cursor is at frame 451,
    // byte 1804.
    Mix(10);
    LPVOID first = nullptr, base = nullptr;
    DWORD firstBytes = 0, baseBytes = 0;
    ASSERT_EQ(buffer->Lock(0, 4, &first, &firstBytes, nullptr, nullptr, DSBLOCK_FROMWRITECURSOR), DS_OK);
    ASSERT_EQ(buffer->Lock(0, 4000, &base, &baseBytes, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(static_cast<BYTE*>(first), static_cast<BYTE*>(base) + (10 + 441) * 4);
    ASSERT_EQ(buffer->Stop(), DS_OK);
}

TEST_F(DirectSound, DataWrittenIntoBothPartsOfAWrappingLockIsPlayed)
{
    Start();
    // The buffer holds 100 mono frames, 200 bytes.
    CBufferPtr buffer = MakeBuffer16(1, std::vector<int16_t>(100, 0));
    // Frames 90..99 and 0..9 get 1000 + frame.
    std::vector<int16_t> values;
    for (int i = 0; i < 20; ++i)
        values.push_back(static_cast<int16_t>(1000 + (90 + i) % 100));
    // Byte 180 is frame 90. The 40 bytes pass the 200-byte end, so their last 20 bytes land on
    // frames 0..9.
    Write(buffer.get(), 180, values.data(), 40);
    // Play starts at frame 85, so the 30 mixed frames are 85..114 of the ring. They give five
    // zeros, the twenty written values, then five zeros from frames 10..14.
    ASSERT_EQ(buffer->SetCurrentPosition(170), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Left keeps every other output sample; the mono buffer's samples appear there as written.
    const std::vector<int> left = Left(Mix(30));
    std::vector<int> expected(5, 0);
    for (int frame = 90; frame < 110; ++frame)
        expected.push_back(1000 + frame % 100);
    expected.resize(30, 0);
    EXPECT_EQ(left, expected);
    ASSERT_EQ(buffer->Stop(), DS_OK);
}

TEST_F(DirectSound, LockAndUnlockRefuseRangesOutsideTheBuffer)
{
    Start();
    CBufferPtr buffer = MakeBuffer(PcmFormat(1, 8), nullptr, 100);
    LPVOID first = nullptr, second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    // The buffer is 100 one-byte frames. Offset 100 is past the end, and 0 bytes is refused
    // without DSBLOCK_ENTIREBUFFER. 101 bytes exceed the size, and both first outputs are
    // required.
    EXPECT_EQ(buffer->Lock(100, 1, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 101, &first, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 10, nullptr, &firstBytes, &second, &secondBytes, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0, 10, &first, nullptr, &second, &secondBytes, 0), DSERR_INVALIDPARAM);

    // 90 plus 20 wraps: 10 bytes at offset 90 and 10 from the base.
    ASSERT_EQ(buffer->Lock(90, 20, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    BYTE elsewhere[16];
    // Unlock must get back the exact pointers and sizes that Lock granted. A foreign pointer, a
    // size one larger, or a null second part with a non-zero size are refused, and afterwards the
    // correct call still succeeds.
    EXPECT_EQ(buffer->Unlock(elsewhere, 10, second, secondBytes), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(first, firstBytes + 1, second, secondBytes), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(first, firstBytes, nullptr, secondBytes), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);
}

TEST_F(DirectSound, ADuplicateSharesTheDataAndParametersButPlaysOnItsOwn)
{
    Start();
    const std::vector<int16_t> data = Ramp(200);
    CBufferPtr original = MakeBuffer16(2, data);
    // -602 halves the amplitude, and the cursor at byte 400 is frame 100.
    ASSERT_EQ(original->SetVolume(-602), DS_OK);
    ASSERT_EQ(original->SetPan(300), DS_OK);
    ASSERT_EQ(original->SetFrequency(22050), DS_OK);
    ASSERT_EQ(original->SetCurrentPosition(400), DS_OK);
    ASSERT_EQ(original->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    LPDIRECTSOUNDBUFFER raw = nullptr;
    ASSERT_EQ(m_pDirectSound->DuplicateSoundBuffer(original.get(), &raw), DS_OK);
    CBufferPtr duplicate(raw);
    // The duplicate counts as a separate buffer.
    EXPECT_EQ(Platform::GetSoundBufferCount(), 2);
    LONG volume = 0, pan = 0;
    DWORD frequency = 0;
    ASSERT_EQ(duplicate->GetVolume(&volume), DS_OK);
    ASSERT_EQ(duplicate->GetPan(&pan), DS_OK);
    ASSERT_EQ(duplicate->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(volume, -602);
    EXPECT_EQ(pan, 300);
    EXPECT_EQ(frequency, 22050u);
    // It starts stopped at 0, though the original is playing from frame 100.
    EXPECT_EQ(Status(duplicate.get()), 0u);
    EXPECT_EQ(PlayCursor(duplicate.get()), 0u);

    // Each has its own cursor, state and volume.
    ASSERT_EQ(duplicate->SetFrequency(44100), DS_OK);
    ASSERT_EQ(duplicate->Play(0, 0, 0), DS_OK);
    // At 22050 Hz the original advances half a frame per output frame, 10 frames for 20. The
    // duplicate, at 44100 Hz, advances all 20.
    Mix(20);
    EXPECT_EQ(PlayCursor(original.get()), 400u + 10 * 4);
    EXPECT_EQ(PlayCursor(duplicate.get()), 20u * 4);
    ASSERT_EQ(original->Stop(), DS_OK);
    EXPECT_EQ(Status(duplicate.get()), DSBSTATUS_PLAYING);
    ASSERT_EQ(duplicate->SetVolume(0), DS_OK);
    ASSERT_EQ(duplicate->SetPan(0), DS_OK);

    // Data written through the original is heard from the duplicate, which keeps it after the
    // original is released.
    const int16_t loud[2] = {12345, -12345};
    // Frame 21 is the duplicate's next frame after 20. The original was stopped above, so only the
    // duplicate is mixed.
    Write(original.get(), 21 * 4, loud, 4);
    original.reset();
    EXPECT_EQ(Platform::GetSoundBufferCount(), 1);
    const std::vector<int16_t> out = Mix(2);
    // The left sample of frame 20, data[40], comes through unchanged because the duplicate's
    // volume and pan were set back to 0.
    EXPECT_EQ(out[0], data[40]);
    EXPECT_EQ(out[2], 12345);
    EXPECT_EQ(out[3], -12345);
    ASSERT_EQ(duplicate->Stop(), DS_OK);

    LPDIRECTSOUNDBUFFER primary = nullptr;
    DSBUFFERDESC desc = BufferDesc(DSBCAPS_PRIMARYBUFFER, 0, nullptr);
    ASSERT_EQ(m_pDirectSound->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    // A primary buffer cannot be duplicated; its Release returning 0 shows it still has a single
    // reference.
    EXPECT_EQ(m_pDirectSound->DuplicateSoundBuffer(primary, &raw), DSERR_INVALIDCALL);
    EXPECT_EQ(m_pDirectSound->DuplicateSoundBuffer(nullptr, &raw), DSERR_INVALIDPARAM);
    EXPECT_EQ(primary->Release(), 0u);
}

// The gains of a volume and a pan, heard on a constant stereo or mono buffer.
TEST_F(DirectSound, VolumeAndPanFollowTheDecibelLaw)
{
    Start();
    // Volume and pan are hundredths of a decibel, and the gain is 10 to the power of value / 2000.
    // So -602 gives 0.5, -2000 gives 0.1 and -9999 about 0.0000316. A positive pan attenuates the
    // left side by its value, a negative one the right, and the volume adds to both. So -602 with
    // pan -602 gives 0.5 and 0.25. Each check allows one sample step, so tiny gains may round to 0
    // or 1.
    const struct
    {
        LONG m_Volume, m_Pan;
        double m_Left, m_Right;
    } cases[] = {
        {0, 0, 1.0, 1.0},           {-602, 0, 0.5, 0.5},         {-2000, 0, 0.1, 0.1},
        {-10000, 0, 0.0, 0.0},      {0, 602, 0.5, 1.0},           {0, -602, 1.0, 0.5},
        {-602, -602, 0.5, 0.25},    {0, 10000, 0.0, 1.0},         {0, -10000, 1.0, 0.0},
        {-9000, 1000, 0.0, 0.00003}, {-9999, 0, 0.0000316, 0.0000316},
    };
    const std::vector<int16_t> stereo(2 * 64, 16000);
    const std::vector<int16_t> mono(64, 16000);
    for (WORD channels : {WORD(1), WORD(2)})
    {
        // The mono buffer's single channel is heard on both sides with the same gains as stereo.
        CBufferPtr buffer = MakeBuffer16(channels, channels == 2 ? stereo : mono);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(::testing::Message() << channels << " channel(s), volume " << c.m_Volume << ", pan "
                                              << c.m_Pan);
            ASSERT_EQ(buffer->SetVolume(c.m_Volume), DS_OK);
            ASSERT_EQ(buffer->SetPan(c.m_Pan), DS_OK);
            ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
            // Four frames are mixed and only the last, samples 6 and 7, is checked.
            const std::vector<int16_t> out = Mix(4);
            ASSERT_EQ(buffer->Stop(), DS_OK);
            EXPECT_NEAR(out[6], 16000 * c.m_Left, 1.0);
            EXPECT_NEAR(out[7], 16000 * c.m_Right, 1.0);
        }
    }
    // -10000 is exact silence even for the loudest sample.
    CBufferPtr loud = MakeBuffer16(1, std::vector<int16_t>(8, -32768));
    ASSERT_EQ(loud->SetVolume(DSBVOLUME_MIN), DS_OK);
    ASSERT_EQ(loud->Play(0, 0, 0), DS_OK);
    // Every sample of the 8 frames must be exactly 0, though the source is the most negative
    // 16-bit value.
    EXPECT_EQ(Mix(8), std::vector<int16_t>(16, 0));
}

TEST_F(DirectSound, EightBitSamplesAreCentredAndScaledAndVoicesAddUpWithClipping)
{
    Start();
    const BYTE bytes[4] = {0x00, 0x80, 0xC0, 0xFF};
    CBufferPtr eight = MakeBuffer(PcmFormat(1, 8), bytes, 4);
    ASSERT_EQ(eight->Play(0, 0, 0), DS_OK);
    // An 8-bit sample is taken minus 128 and shifted up 8 bits. So 0x00 gives -32768, 0x80 gives
    // 0, 0xC0 gives 64 x 256 = 16384 and 0xFF gives 127 x 256 = 32512.
    EXPECT_EQ(Left(Mix(4)), (std::vector<int>{-32768, 0, 16384, 32512}));

    // Two loud voices clip at both ends; two quiet ones add up.
    CBufferPtr a = MakeBuffer16(2, {30000, -30000, 1000, -1000});
    CBufferPtr b = MakeBuffer16(2, {30000, -30000, 2000, -3000});
    ASSERT_EQ(a->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // 30000 + 30000 clips to 32767 and -60000 clips to -32768. The second frame adds exactly: 1000
    // + 2000 and -1000 - 3000.
    EXPECT_EQ(Mix(2), (std::vector<int16_t>{32767, -32768, 3000, -4000}));
}

TEST_F(DirectSound, TheFrequencyScalesTheCursorSpeedAndTheSourceIsInterpolated)
{
    Start();
    std::vector<int16_t> ramp;
    // Source frame i holds 20 i, so linear interpolation at position p gives 20 p.
    for (int i = 0; i < 1000; ++i)
        ramp.push_back(static_cast<int16_t>(i * 20));
    CBufferPtr buffer = MakeBuffer16(1, ramp);
    DWORD frequency = 0;
    ASSERT_EQ(buffer->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 44100u);

    // 66150 Hz: 1.5 source frames per output frame.
    ASSERT_EQ(buffer->SetFrequency(66150), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    // Output frame i reads position 1.5 i, value 30 i. 100 frames move the cursor 150 frames of 2
    // bytes.
    const std::vector<int> fast = Left(Mix(100));
    EXPECT_EQ(PlayCursor(buffer.get()), 150u * 2);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(fast[i], i * 30) << i;

    // 22050 Hz: half a frame per output frame, halfway values between neighbours.
    ASSERT_EQ(buffer->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(buffer->SetFrequency(22050), DS_OK);
    // Position 0.5 i gives 10 i, and the cursor moves 50 frames. The buffer is still playing from
    // the first mix, so this run starts at the reset position 0.
    const std::vector<int> slow = Left(Mix(100));
    EXPECT_EQ(PlayCursor(buffer.get()), 50u * 2);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(slow[i], i * 10) << i;

    // DSBFREQUENCY_ORIGINAL is the format's rate: a 22050 Hz buffer plays at half speed.
    CBufferPtr half = MakeBuffer16(1, ramp, 22050);
    ASSERT_EQ(half->SetFrequency(30000), DS_OK);
    ASSERT_EQ(half->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    ASSERT_EQ(half->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 22050u);
    ASSERT_EQ(half->Play(0, 0, 0), DS_OK);
    // The first buffer is stopped so this mix moves only the half-rate buffer.
    ASSERT_EQ(buffer->Stop(), DS_OK);
    Mix(441);
    // 441 output frames at half speed are 220.5 source frames; the byte cursor holds whole frames,
    // 220.
    EXPECT_EQ(PlayCursor(half.get()), 220u * 2);
    ASSERT_EQ(half->Stop(), DS_OK);

    // At 200000 Hz a step passes a 4-frame buffer's end more than once: 10 steps of 4.535 frames
    // end at frame 45.35, which is frame 1 of the ring.
    CBufferPtr tiny = MakeBuffer16(1, {1, 2, 3, 4});
    ASSERT_EQ(tiny->SetFrequency(200000), DS_OK);
    ASSERT_EQ(tiny->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    Mix(10);
    // 45.35 mod 4 = 1.35, so the cursor ends on frame 1, byte 2.
    EXPECT_EQ(PlayCursor(tiny.get()), 1u * 2);
    ASSERT_EQ(tiny->Stop(), DS_OK);

    // A looping buffer's last frame leads to its first.
    CBufferPtr loop = MakeBuffer16(1, {0, 1000, 2000, 3000});
    ASSERT_EQ(loop->SetFrequency(22050), DS_OK);
    ASSERT_EQ(loop->SetCurrentPosition(6), DS_OK);
    ASSERT_EQ(loop->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Starting at frame 3 with half steps, the output is 3000, then halfway from frame 3 to frame
    // 0 (1500). Then comes frame 0 (0), then halfway to frame 1 (500).
    EXPECT_EQ(Left(Mix(4)), (std::vector<int>{3000, 1500, 0, 500}));
    ASSERT_EQ(loop->Stop(), DS_OK);
}

TEST_F(DirectSound, ParametersOutsideTheirRangesAndMissingControlsAreRefused)
{
    Start();
    CBufferPtr buffer = MakeBuffer16(2, Ramp(16));
    // The accepted bounds are: volume 0 down to -10000, pan -10000 to 10000, frequency 100 to
    // 200000, and a first Play argument of 0. SetFormat is refused on a secondary buffer.
    const struct
    {
        const char* m_pName;
        HRESULT (*m_Call)(IDirectSoundBuffer*);
        HRESULT m_Result;
    } cases[] = {
        {"volume 1", [](IDirectSoundBuffer* b) { return b->SetVolume(1); }, DSERR_INVALIDPARAM},
        {"volume -10001", [](IDirectSoundBuffer* b) { return b->SetVolume(-10001); }, DSERR_INVALIDPARAM},
        {"volume -10000", [](IDirectSoundBuffer* b) { return b->SetVolume(-10000); }, DS_OK},
        {"pan -10001", [](IDirectSoundBuffer* b) { return b->SetPan(-10001); }, DSERR_INVALIDPARAM},
        {"pan 10001", [](IDirectSoundBuffer* b) { return b->SetPan(10001); }, DSERR_INVALIDPARAM},
        {"pan 10000", [](IDirectSoundBuffer* b) { return b->SetPan(10000); }, DS_OK},
        {"frequency 99", [](IDirectSoundBuffer* b) { return b->SetFrequency(99); }, DSERR_INVALIDPARAM},
        {"frequency 100", [](IDirectSoundBuffer* b) { return b->SetFrequency(100); }, DS_OK},
        {"frequency 200000", [](IDirectSoundBuffer* b) { return b->SetFrequency(200000); }, DS_OK},
        {"frequency 200001", [](IDirectSoundBuffer* b) { return b->SetFrequency(200001); }, DSERR_INVALIDPARAM},
        {"play reserved", [](IDirectSoundBuffer* b) { return b->Play(1, 0, 0); }, DSERR_INVALIDPARAM},
        {"secondary format", [](IDirectSoundBuffer* b) {
             WAVEFORMATEX format = PcmFormat(2, 16);
             return b->SetFormat(&format);
         }, DSERR_INVALIDCALL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.m_Call(buffer.get()), c.m_Result) << c.m_pName;
    // None of the calls started the buffer.
    EXPECT_EQ(Status(buffer.get()), 0u);

    // Without the control flags nothing changes.
    WAVEFORMATEX format = PcmFormat(1, 16);
    // Only DSBCAPS_GETCURRENTPOSITION2 is set, so volume, pan and frequency are refused for both
    // reading and writing.
    CBufferPtr plain = MakeBuffer(format, nullptr, 64, DSBCAPS_GETCURRENTPOSITION2);
    LONG value = 0;
    DWORD frequency = 0;
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetPan(100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->GetVolume(&value), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->GetPan(&value), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->GetFrequency(&frequency), DSERR_CONTROLUNAVAIL);
}

TEST_F(DirectSound, CreateSoundBufferChecksTheDescriptionAndTheSizeRange)
{
    Start();
    // m_Size goes into dwSize and m_Bytes into dwBufferBytes. The size must be whole frames within
    // DSBSIZE_MIN..DSBSIZE_MAX; 6 bytes is 1.5 frames of 4. dwSize 20 and the platform's own size
    // are taken, but 24 is not. LOCSOFTWARE together with LOCHARDWARE is refused. 24 bits, 3
    // channels and rates outside 100..200000 Hz fail with DSERR_BADFORMAT.
    const struct
    {
        const char* m_pName;
        DWORD m_Size, m_Flags, m_Bytes;
        WAVEFORMATEX m_Format;
        HRESULT m_Result;
    } cases[] = {
        {"smallest", 36, AllControls, DSBSIZE_MIN, PcmFormat(1, 8), DS_OK},
        {"below the smallest", 36, AllControls, DSBSIZE_MIN - 1, PcmFormat(1, 8), DSERR_INVALIDPARAM},
        {"empty", 36, AllControls, 0, PcmFormat(1, 8), DSERR_INVALIDPARAM},
        {"above the largest", 36, AllControls, DSBSIZE_MAX + 1, PcmFormat(1, 8), DSERR_INVALIDPARAM},
        {"largest 32-bit size", 36, AllControls, 0xFFFFFFFF, PcmFormat(1, 8), DSERR_INVALIDPARAM},
        {"part of a frame", 36, AllControls, 6, PcmFormat(2, 16), DSERR_INVALIDPARAM},
        {"dwSize 20", 20, AllControls, 8, PcmFormat(2, 16), DS_OK},
        {"dwSize of this platform", sizeof(DSBUFFERDESC), AllControls, 8, PcmFormat(2, 16), DS_OK},
        {"dwSize 24", 24, AllControls, 8, PcmFormat(2, 16), DSERR_INVALIDPARAM},
        {"both locations", 36, AllControls | DSBCAPS_LOCHARDWARE, 8, PcmFormat(2, 16), DSERR_INVALIDPARAM},
        {"hardware", 36, (AllControls & ~DSBCAPS_LOCSOFTWARE) | DSBCAPS_LOCHARDWARE, 8, PcmFormat(2, 16), DS_OK},
        {"streamed", 36, AllControls | DSBCAPS_CTRLPOSITIONNOTIFY, 8, PcmFormat(2, 16), DS_OK},
        {"24 bits", 36, AllControls, 12, PcmFormat(2, 24), DSERR_BADFORMAT},
        {"3 channels", 36, AllControls, 12, PcmFormat(3, 16), DSERR_BADFORMAT},
        {"99 Hz", 36, AllControls, 8, PcmFormat(2, 16, 99), DSERR_BADFORMAT},
        {"200001 Hz", 36, AllControls, 8, PcmFormat(2, 16, 200001), DSERR_BADFORMAT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        WAVEFORMATEX format = c.m_Format;
        DSBUFFERDESC desc = BufferDesc(c.m_Flags, c.m_Bytes, &format);
        desc.dwSize = c.m_Size;
        // A non-null sentinel shows that a failed call writes nullptr.
        LPDIRECTSOUNDBUFFER buffer = reinterpret_cast<LPDIRECTSOUNDBUFFER>(1);
        EXPECT_EQ(m_pDirectSound->CreateSoundBuffer(&desc, &buffer, nullptr), c.m_Result);
        if (c.m_Result == DS_OK)
        {
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(buffer->Release(), 0u);
        }
        else
            EXPECT_EQ(buffer, nullptr);
    }

    WAVEFORMATEX format = PcmFormat(2, 16);
    DSBUFFERDESC desc = BufferDesc(AllControls, 8, &format);
    LPDIRECTSOUNDBUFFER buffer = nullptr;
    // A tag other than PCM is a bad format. A block alignment or byte rate that disagrees with the
    // channels, bits and rate (2 instead of 4, 44100 instead of 176400) is an invalid parameter.
    format.wFormatTag = 3;
    EXPECT_EQ(m_pDirectSound->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_BADFORMAT);
    format = PcmFormat(2, 16);
    format.nBlockAlign = 2;
    EXPECT_EQ(m_pDirectSound->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_INVALIDPARAM);
    format = PcmFormat(2, 16);
    format.nAvgBytesPerSec = 44100;
    EXPECT_EQ(m_pDirectSound->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_INVALIDPARAM);
    desc.lpwfxFormat = nullptr;
    EXPECT_EQ(m_pDirectSound->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(m_pDirectSound->CreateSoundBuffer(nullptr, &buffer, nullptr), DSERR_INVALIDPARAM);
    desc.lpwfxFormat = &format;
    // The format is repaired, so the null output and the aggregation object are the only faults
    // left.
    format = PcmFormat(2, 16);
    EXPECT_EQ(m_pDirectSound->CreateSoundBuffer(&desc, nullptr, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(m_pDirectSound->CreateSoundBuffer(&desc, &buffer, m_pDirectSound), DSERR_NOAGGREGATION);
    // None of the failed calls leaves a buffer behind.
    EXPECT_EQ(Platform::GetSoundBufferCount(), 0);
}

TEST_F(DirectSound, ThePrimaryBufferTakesAnEightBitRequestAndThePlatformPlaysSixteenBits)
{
    // The object is created here, and its cooperative level is raised step by step below.
    ASSERT_EQ(DirectSoundCreate(nullptr, &m_pDirectSound, nullptr), DS_OK);
    DSBUFFERDESC desc = BufferDesc(DSBCAPS_PRIMARYBUFFER, 0, nullptr);
    LPDIRECTSOUNDBUFFER primary = nullptr;
    ASSERT_EQ(m_pDirectSound->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    // What the engine asks for with flags 0: 8-bit stereo at 44100 Hz.
    WAVEFORMATEX format = PcmFormat(2, 8);
    // SetFormat needs DSSCL_PRIORITY. It is refused with no level and with DSSCL_NORMAL, and the
    // device stays closed until it succeeds.
    EXPECT_EQ(primary->SetFormat(&format), DSERR_PRIOLEVELNEEDED);
    ASSERT_EQ(m_pDirectSound->SetCooperativeLevel(m_hWindow, DSSCL_NORMAL), DS_OK);
    EXPECT_EQ(primary->SetFormat(&format), DSERR_PRIOLEVELNEEDED);
    EXPECT_FALSE(Platform::IsSoundDeviceOpen());
    ASSERT_EQ(m_pDirectSound->SetCooperativeLevel(m_hWindow, DSSCL_PRIORITY), DS_OK);
    ASSERT_EQ(primary->SetFormat(&format), DS_OK);
    EXPECT_TRUE(Platform::IsSoundDeviceOpen());
    // The 8-bit request is accepted but reported once, because the device keeps 16 bits.
    EXPECT_EQ(m_Messages, std::vector<std::string>{"DirectSound: the primary format asks for 44100 Hz, 2 channel(s), "
                                                   "8 bits; the device plays 44100 Hz, 2 channels, 16 bits"});
    WAVEFORMATEX output{};
    DWORD written = 0;
    ASSERT_EQ(primary->GetFormat(&output, sizeof(output), &written), DS_OK);
    EXPECT_EQ(written, sizeof(WAVEFORMATEX));
    EXPECT_EQ(output.wBitsPerSample, 16);
    EXPECT_EQ(output.nChannels, 2);
    EXPECT_EQ(output.nSamplesPerSec, 44100u);
    // GetFormat reports what the device plays: 2 x 16 bits make 4-byte frames, and 44100 x 4 =
    // 176400 bytes per second.
    EXPECT_EQ(output.nBlockAlign, 4);
    EXPECT_EQ(output.nAvgBytesPerSec, 176400u);

    // The device's own format is taken without a message; a broken one is refused.
    m_Messages.clear();
    WAVEFORMATEX native = PcmFormat(2, 16);
    EXPECT_EQ(primary->SetFormat(&native), DS_OK);
    EXPECT_TRUE(m_Messages.empty());
    // A 12-bit sample size is refused as a bad format.
    native.wBitsPerSample = 12;
    EXPECT_EQ(primary->SetFormat(&native), DSERR_BADFORMAT);
    EXPECT_EQ(primary->SetFormat(nullptr), DSERR_INVALIDPARAM);

    // The primary buffer exists once: asking again gives it with one more reference.
    LPDIRECTSOUNDBUFFER again = nullptr;
    ASSERT_EQ(m_pDirectSound->CreateSoundBuffer(&desc, &again, nullptr), DS_OK);
    // The same object comes back, and Release reports the one reference left.
    EXPECT_EQ(again, primary);
    EXPECT_EQ(again->Release(), 1u);
    LPVOID first = nullptr;
    DWORD bytes = 0;
    // The primary buffer refuses Lock with DSERR_PRIOLEVELNEEDED even at priority level, and it
    // has no volume control.
    EXPECT_EQ(primary->Lock(0, 4, &first, &bytes, nullptr, nullptr, 0), DSERR_PRIOLEVELNEEDED);
    EXPECT_EQ(primary->SetVolume(0), DSERR_CONTROLUNAVAIL);
    // A primary description must leave dwBufferBytes at 0.
    desc.dwBufferBytes = 4;
    EXPECT_EQ(m_pDirectSound->CreateSoundBuffer(&desc, &again, nullptr), DSERR_INVALIDPARAM);
    // The engine logs this count and expects 0.
    EXPECT_EQ(primary->Release(), 0u);
}

TEST_F(DirectSound, TheFaultSwitchesFailTheirStepAndLeaveTheOthersWorking)
{
    // No device.
    Platform::SetSoundFault(Platform::ESoundFault::NoDevice, true);
    // The non-null sentinel shows that the failure writes nullptr.
    LPDIRECTSOUND directSound = reinterpret_cast<LPDIRECTSOUND>(1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &directSound, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(directSound, nullptr);
    Platform::SetSoundFault(Platform::ESoundFault::NoDevice, false);

    ASSERT_EQ(DirectSoundCreate(nullptr, &m_pDirectSound, nullptr), DS_OK);
    Platform::SetSoundFault(Platform::ESoundFault::CooperativeLevel, true);
    EXPECT_EQ(m_pDirectSound->SetCooperativeLevel(m_hWindow, DSSCL_PRIORITY), DSERR_INVALIDPARAM);
    Platform::SetSoundFault(Platform::ESoundFault::CooperativeLevel, false);
    ASSERT_EQ(m_pDirectSound->SetCooperativeLevel(m_hWindow, DSSCL_PRIORITY), DS_OK);

    DSBUFFERDESC desc = BufferDesc(DSBCAPS_PRIMARYBUFFER, 0, nullptr);
    LPDIRECTSOUNDBUFFER primary = nullptr;
    Platform::SetSoundFault(Platform::ESoundFault::PrimaryBuffer, true);
    EXPECT_EQ(m_pDirectSound->CreateSoundBuffer(&desc, &primary, nullptr), DSERR_ALLOCATED);
    Platform::SetSoundFault(Platform::ESoundFault::PrimaryBuffer, false);
    ASSERT_EQ(m_pDirectSound->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    WAVEFORMATEX format = PcmFormat(2, 8);
    Platform::SetSoundFault(Platform::ESoundFault::PrimaryFormat, true);
    EXPECT_EQ(primary->SetFormat(&format), DSERR_ALLOCATED);
    // A failed SetFormat leaves the device closed.
    EXPECT_FALSE(Platform::IsSoundDeviceOpen());
    Platform::SetSoundFault(Platform::ESoundFault::PrimaryFormat, false);
    EXPECT_EQ(primary->SetFormat(&format), DS_OK);
    EXPECT_EQ(primary->Release(), 0u);

    // The engine's retry: software memory fails, hardware memory is taken; then both fail.
    format = PcmFormat(2, 16);
    // Under the SoftwareBuffer switch, both the software location and no location flag fail, while
    // the hardware flags still succeed. Once HardwareBuffer is also set, the hardware request
    // fails too.
    const DWORD software = AllControls;
    const DWORD hardware = (AllControls & ~DSBCAPS_LOCSOFTWARE) | DSBCAPS_LOCHARDWARE;
    Platform::SetSoundFault(Platform::ESoundFault::SoftwareBuffer, true);
    for (DWORD flags : {software, software & ~DSBCAPS_LOCSOFTWARE})
    {
        desc = BufferDesc(flags, 64, &format);
        LPDIRECTSOUNDBUFFER buffer = reinterpret_cast<LPDIRECTSOUNDBUFFER>(1);
        EXPECT_EQ(m_pDirectSound->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_OUTOFMEMORY);
        EXPECT_EQ(buffer, nullptr);
    }
    desc = BufferDesc(hardware, 64, &format);
    LPDIRECTSOUNDBUFFER buffer = nullptr;
    ASSERT_EQ(m_pDirectSound->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    EXPECT_EQ(buffer->Release(), 0u);
    Platform::SetSoundFault(Platform::ESoundFault::HardwareBuffer, true);
    EXPECT_EQ(m_pDirectSound->CreateSoundBuffer(&desc, &buffer, nullptr), DSERR_OUTOFMEMORY);
    // The faults are cleared, and the manual clock is switched on again before the next buffer is
    // made.
    Platform::ResetSoundSwitches();
    Platform::SetSoundManualClock(true);
    ASSERT_EQ(m_pDirectSound->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);

    // A short grant: the first part as far as it reaches, then the wrapped part.
    Platform::SetSoundLockLimit(40);
    LPVOID first = nullptr, second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    // A limit of 40 caps the bytes granted per Lock. From 0 the first part stops at 40 with
    // nothing wrapped. From 48 the first part is the 16 bytes up to the 64-byte end, and the
    // wrapped part gets the remaining 24. A limit of 0 grants the full range.
    ASSERT_EQ(buffer->Lock(0, 64, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(firstBytes, 40u);
    EXPECT_EQ(secondBytes, 0u);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);
    ASSERT_EQ(buffer->Lock(48, 64, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(firstBytes, 16u);
    EXPECT_EQ(secondBytes, 24u);
    Platform::SetSoundLockLimit(0);
    ASSERT_EQ(buffer->Lock(0, 64, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(firstBytes, 64u);
    EXPECT_EQ(buffer->Release(), 0u);
}

TEST_F(DirectSound, CreationAndCooperationRefuseBadArguments)
{
    GUID device{};
    LPDIRECTSOUND directSound = nullptr;
    EXPECT_EQ(DirectSoundCreate(&device, &directSound, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(DirectSoundCreate(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
    Start();
    EXPECT_EQ(DirectSoundCreate(nullptr, &directSound, m_pDirectSound), DSERR_NOAGGREGATION);
    EXPECT_EQ(directSound, nullptr);
    // Levels 0 and 5 are refused, as are a null window and a destroyed one.
    EXPECT_EQ(m_pDirectSound->SetCooperativeLevel(m_hWindow, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(m_pDirectSound->SetCooperativeLevel(m_hWindow, 5), DSERR_INVALIDPARAM);
    EXPECT_EQ(m_pDirectSound->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_INVALIDPARAM);
    ASSERT_TRUE(DestroyWindow(m_hWindow));
    EXPECT_EQ(m_pDirectSound->SetCooperativeLevel(m_hWindow, DSSCL_PRIORITY), DSERR_INVALIDPARAM);

    void* object = nullptr;
    ASSERT_EQ(m_pDirectSound->QueryInterface(IID_IDirectSound, &object), S_OK);
    EXPECT_EQ(object, m_pDirectSound);
    // QueryInterface added a reference, so Release leaves 1.
    EXPECT_EQ(m_pDirectSound->Release(), 1u);
    // The DirectSound object does not hand out the buffer interface.
    EXPECT_EQ(m_pDirectSound->QueryInterface(IID_IDirectSoundBuffer, &object), E_NOINTERFACE);
}

TEST_F(DirectSound, ReleasingAPlayingBufferOrTheLastObjectStopsThePlaying)
{
    Start();
    CBufferPtr buffer = MakeBuffer16(1, std::vector<int16_t>(100, 1000));
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_TRUE(Platform::IsSoundDeviceOpen());
    // Releasing the last reference of a playing buffer removes it from the mix: the count drops to
    // 0 and the next frames are silent.
    buffer.reset();
    EXPECT_EQ(Platform::GetSoundBufferCount(), 0);
    EXPECT_EQ(Mix(4), std::vector<int16_t>(8, 0));

    // A buffer still held when its DirectSound object goes is stopped with the device.
    CBufferPtr held = MakeBuffer16(1, std::vector<int16_t>(100, 1000));
    ASSERT_EQ(held->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Releasing the DirectSound object closes the device and stops the buffer still held through
    // its own reference.
    EXPECT_EQ(m_pDirectSound->Release(), 0u);
    m_pDirectSound = nullptr;
    EXPECT_FALSE(Platform::IsSoundDeviceOpen());
    EXPECT_EQ(Status(held.get()), 0u);
    EXPECT_EQ(Mix(4), std::vector<int16_t>(8, 0));
    // Without a DirectSound object no device opens for it.
    EXPECT_EQ(held->Play(0, 0, 0), DSERR_UNINITIALIZED);
    EXPECT_EQ(Status(held.get()), 0u);
    EXPECT_FALSE(Platform::IsSoundDeviceOpen());
}

TEST_F(DirectSound, TheLibraryTableExportsDirectSoundCreate)
{
    // dsound.dll resolves to the platform's own library table. GetProcAddress must return the
    // address of the linked DirectSoundCreate, and a call through that pointer creates a working
    // object.
    HMODULE library = LoadLibraryA("dsound.dll");
    ASSERT_NE(library, nullptr);
    typedef HRESULT (*Create)(LPCGUID, LPDIRECTSOUND*, LPUNKNOWN);
    const Create create = reinterpret_cast<Create>(GetProcAddress(library, "DirectSoundCreate"));
    ASSERT_EQ(create, &DirectSoundCreate);
    ASSERT_EQ(create(nullptr, &m_pDirectSound, nullptr), DS_OK);
    EXPECT_TRUE(FreeLibrary(library));
}

// A client writes the part of a playing buffer behind its cursor, as a streaming voice does, while
// another thread mixes: the data reaches the mixing thread with nothing but the buffer's calls
// ordering the two threads (the flags between them are relaxed; the thread-sanitised build checks
// the hand-over).
TEST_F(DirectSound, DataWrittenBehindTheCursorReachesTheMixingThreadThroughUnlock)
{
    Start();
    // The buffer is 1000 silent stereo frames, and data is the 500-frame ramp written over frames
    // 0..499.
    constexpr DWORD Frames = 1000;
    CBufferPtr playing = MakeBuffer16(2, std::vector<int16_t>(2 * Frames, 0));
    ASSERT_EQ(playing->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const std::vector<int16_t> data = Ramp(Frames / 2);
    std::atomic<int> stage{0}; // 1: 600 frames mixed; 2: the first half written
    DWORD cursor = 0;
    std::thread writer([&] {
        if (!Tests::WaitFor([&] { return stage.load(std::memory_order_relaxed) == 1; }))
            return;
        // The cursor is read after 600 frames were mixed, so it is at byte 2400, ahead of the
        // range being written.
        playing->GetCurrentPosition(&cursor, nullptr);
        LPVOID first = nullptr;
        DWORD firstBytes = 0;
        // The range is frames 0..499, 2000 bytes, all behind the cursor at frame 600.
        if (playing->Lock(0, Frames / 2 * 4, &first, &firstBytes, nullptr, nullptr, 0) == DS_OK)
        {
            std::memcpy(first, data.data(), firstBytes);
            playing->Unlock(first, firstBytes, nullptr, 0);
        }
        stage.store(2, std::memory_order_relaxed);
    });
    Mix(600);
    stage.store(1, std::memory_order_relaxed);
    const bool written = Tests::WaitFor([&] { return stage.load(std::memory_order_relaxed) == 2; });
    // 900 more frames run from frame 600. Frames 600..999 give 400 silent frames (800 samples),
    // then the ring wraps to frames 0..499, which must hold the ramp. If the writer never
    // signalled, nothing is mixed.
    const std::vector<int16_t> out = written ? Mix(900) : std::vector<int16_t>();
    // The thread is joined before the assertion, so it never outlives the test body.
    writer.join();
    ASSERT_TRUE(written) << "the writer did not run within " << Tests::WAIT_LIMIT.count() << " s";
    EXPECT_EQ(cursor, 600u * 4);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 800), std::vector<int16_t>(800, 0));
    EXPECT_EQ(std::vector<int16_t>(out.begin() + 800, out.end()), data);
}

// Client threads read cursors, lock, write and change parameters while another thread mixes: every
// cursor read is a whole frame inside the buffer (the thread-sanitised build checks the locking).
TEST_F(DirectSound, CursorsLocksAndParametersAreSafeFromAnyThreadWhileMixing)
{
    Start();
    // Both buffers are 4410 frames, 17640 bytes, so a valid cursor is below 4410 x 4 and a
    // multiple of 4.
    CBufferPtr playing = MakeBuffer16(2, Ramp(4410));
    CBufferPtr stopped = MakeBuffer16(2, Ramp(4410));
    ASSERT_EQ(playing->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::atomic<bool> done{false};
    std::atomic<int> rounds[2] = {{0}, {0}}; // of the reader and the writer
    std::atomic<bool> missed{false};
    std::thread mixer([&] {
        // 400 pieces of 512 frames are mixed; out is only a scratch destination.
        std::vector<int16_t> out(2 * 512);
        for (int i = 0; i < 400 && !missed; ++i)
        {
            // Both clients go round between any twenty pieces of mixing, whatever the scheduler does.
            if (i % 20 == 0)
            {
                // The loop takes a snapshot of both round counters and waits until both have
                // passed it. A timeout sets missed, which ends the loop.
                const int reader = rounds[0], writer = rounds[1];
                missed = !Tests::WaitFor([&] { return rounds[0] > reader && rounds[1] > writer; });
            }
            Platform::MixSoundFrames(out.data(), 512);
        }
        // This ends both client loops.
        done = true;
    });
    std::atomic<int> bad{0};
    auto client = [&](bool writer) {
        for (; !done; ++rounds[writer ? 1 : 0])
        {
            DWORD play = 0, write = 0;
            playing->GetCurrentPosition(&play, &write);
            if (play >= 4410 * 4 || play % 4 != 0 || write >= 4410 * 4 || write % 4 != 0)
                ++bad;
            if (!writer)
                continue;
            // The data of a buffer that is not playing is written while the other one is mixed.
            LPVOID first = nullptr, second = nullptr;
            DWORD firstBytes = 0, secondBytes = 0;
            // 4000 bytes of the stopped buffer are locked from the playing buffer's cursor. The
            // range wraps when that cursor is within 4000 bytes of the end, so the second part is
            // cleared whenever it is given.
            if (stopped->Lock(play, 4000, &first, &firstBytes, &second, &secondBytes, 0) == DS_OK)
            {
                std::memset(first, 0, firstBytes);
                if (second)
                    std::memset(second, 0, secondBytes);
                stopped->Unlock(first, firstBytes, second, secondBytes);
            }
            // Values derived from the cursor stay in range: volume 0 to -999, pan -1000 to 999,
            // frequency 22050 to 66149.
            playing->SetVolume(-static_cast<LONG>(play % 1000));
            playing->SetPan(static_cast<LONG>(play % 2000) - 1000);
            playing->SetFrequency(22050 + play % 44100);
        }
    };
    std::thread reader(client, false);
    std::thread writer(client, true);
    mixer.join();
    reader.join();
    writer.join();
    EXPECT_FALSE(missed) << "a client thread did not run within " << Tests::WAIT_LIMIT.count() << " s";
    // No cursor read was outside the buffer or off a frame boundary.
    EXPECT_EQ(bad, 0);
    ASSERT_EQ(playing->Stop(), DS_OK);
}
} // namespace
} // namespace PlatformTest
