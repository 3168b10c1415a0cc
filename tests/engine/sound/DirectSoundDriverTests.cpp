// The DirectSound driver on the stand-in's manual clock: Init's steps and their log lines, voice
// buffers in software or hardware memory, streamed voices with their prefilled and refilled ring
// of four blocks, the end of their data, positions past 2^24 frames, and short Lock grants.

#include "tests/engine/sound/DriverTestSupport.h"

#include <algorithm>

using namespace Engine::Sound;
using namespace Engine::Sound::SoundDriver_DSound;

namespace
{

constexpr DWORD BLOCK = CBuffer_DSound::BLOCK_FRAMES;

class DirectSoundDriver : public Tests::CDriverTest
{
protected:
    // The left channel of `frames` mixed frames.
    static std::vector<int16_t> MixLeft(DWORD frames)
    {
        const std::vector<int16_t> out = Mix(frames);
        std::vector<int16_t> left(frames);
        for (DWORD i = 0; i < frames; ++i)
            left[i] = out[2 * i];
        return left;
    }
    // Mixes `frames` frames in steps of at most 50 ms, with one pass of the mixing loop after
    // each, as the thread would run; the left channel.
    std::vector<int16_t> Stream(DWORD frames)
    {
        std::vector<int16_t> left;
        while (frames > 0)
        {
            const DWORD step = std::min<DWORD>(frames, 2205);
            const std::vector<int16_t> part = MixLeft(step);
            left.insert(left.end(), part.begin(), part.end());
            frames -= step;
            EXPECT_TRUE(m_pDriver->MixingPass());
        }
        return left;
    }
    static std::vector<int16_t> Slice(const std::vector<int16_t>& samples, size_t from, size_t count)
    {
        return std::vector<int16_t>(samples.begin() + static_cast<std::ptrdiff_t>(from),
                                    samples.begin() + static_cast<std::ptrdiff_t>(from + count));
    }
};

TEST_F(DirectSoundDriver, InitSetsUpTheDeviceAndDoneReleasesEverything)
{
    ASSERT_TRUE(Init(0));
    EXPECT_TRUE(m_pDriver->IsInitialised());
    EXPECT_EQ(m_pDriver->GetMixingRate(), 44100u);
    EXPECT_EQ(m_Source.Users(), 1);
    EXPECT_TRUE(Platform::IsSoundDeviceOpen());
    // The application asks for 8 bits (flags 0); the device plays 16 and the request is logged.
    EXPECT_TRUE(m_Log.Contains("the primary format asks for 44100 Hz, 2 channel(s), 8 bits")) << m_Log.Text();
    m_pDriver->Done();
    EXPECT_FALSE(m_pDriver->IsInitialised());
    EXPECT_EQ(m_Source.Users(), 0);
    EXPECT_FALSE(Platform::IsSoundDeviceOpen());
    EXPECT_TRUE(m_Log.Contains("m_pDSBPrimary->Release() : 0")) << m_Log.Text();
}

TEST_F(DirectSoundDriver, EachFailingInitStepLogsItsLineAndReleasesDirectSound)
{
    const struct
    {
        Platform::ESoundFault fault;
        const char* line; // null: the step logs nothing of its own
    } cases[] = {
        {Platform::ESoundFault::NoDevice, nullptr},
        {Platform::ESoundFault::CooperativeLevel, nullptr},
        {Platform::ESoundFault::PrimaryBuffer, "CSoundOutput_DSound::Init() : CreateSoundBuffer(...) : FAILED"},
        {Platform::ESoundFault::PrimaryFormat, "CSoundOutput_DSound::Init() : m_pDSBPrimary->SetFormat(...) : FAILED"},
    };
    for (const auto& c : cases)
    {
        Platform::SetSoundFault(c.fault, true);
        EXPECT_FALSE(Init(2));
        EXPECT_FALSE(m_pDriver->IsInitialised());
        EXPECT_EQ(m_Source.Users(), 0);
        EXPECT_FALSE(Platform::IsSoundDeviceOpen());
        if (c.line)
        {
            EXPECT_TRUE(m_Log.Contains(c.line)) << m_Log.Text();
        }
        Platform::SetSoundFault(c.fault, false);
    }
    // Without the window parameters Init refuses before touching DirectSound.
    const CDriverParams plain;
    EXPECT_FALSE(m_pDriver->Init(&plain, 44100, 2));
    EXPECT_EQ(m_Source.Users(), 0);
    ASSERT_TRUE(Init(2));
}

TEST_F(DirectSoundDriver, BuffersRetryInHardwareMemoryThenGiveUp)
{
    ASSERT_TRUE(Init(2));
    WriteWave("effect.wav", 2, Tests::Ramp(2000));
    Platform::SetSoundFault(Platform::ESoundFault::SoftwareBuffer, true);
    CSampleImplBase* hardware = MakeSample("effect.wav", 1);
    EXPECT_TRUE(Voice(hardware, 0)->IsCreated());
    EXPECT_TRUE(m_Log.Contains("CSoundOutput_DSound::Init() : CreateSoundBuffer(...) [Software] : FAILED"));
    EXPECT_FALSE(m_Log.Contains("[Hardware] : FAILED"));

    Platform::SetSoundFault(Platform::ESoundFault::HardwareBuffer, true);
    CSampleImplBase* none = MakeSample("effect.wav", 2);
    EXPECT_TRUE(m_Log.Contains("CSoundOutput_DSound::Init() : CreateSoundBuffer(...) [Hardware] : FAILED"));
    EXPECT_FALSE(Voice(none, 0)->IsCreated());
    EXPECT_FALSE(Voice(none, 1)->IsCreated());
    EXPECT_EQ(m_pDriver->GetVoiceListSize(), 1);
    EXPECT_TRUE(none->Play(CPlayParams()));
    EXPECT_EQ(Voice(none, 0)->GetState(), BUFFER_STOPPED);
}

TEST_F(DirectSoundDriver, StreamedStereoVoiceHasFourBlocksOf70560Bytes)
{
    ASSERT_TRUE(Init(2));
    WriteWave("music.wav", 2, Tests::Ramp(2 * 44100));
    CSampleImplBase* music = MakeSample("music.wav", 0, SOUND_KIND_MUSIC);
    CBuffer_DSound* voice = Voice(music, 0);
    ASSERT_TRUE(voice->IsCreated());
    EXPECT_EQ(voice->GetBlockBytes(), 70560);
    LPVOID first = nullptr;
    DWORD bytes = 0;
    ASSERT_EQ(voice->GetDirectSoundBuffer()->Lock(0, 0, &first, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    EXPECT_EQ(bytes, 282240u);
    voice->GetDirectSoundBuffer()->Unlock(first, bytes, nullptr, 0);
    ASSERT_TRUE(voice->SetFrequency(1.5f));
    DWORD frequency = 0;
    voice->GetDirectSoundBuffer()->GetFrequency(&frequency);
    EXPECT_EQ(frequency, 66150u);
}

TEST_F(DirectSoundDriver, PrefilledMusicPlaysAtOnceAndTheRingKeepsUp)
{
    ASSERT_TRUE(Init(2));
    const uint32_t frames = 5 * BLOCK + 1000;
    const std::vector<int16_t> ramp = Tests::Ramp(frames);
    WriteWave("music.wav", 1, ramp);
    CSampleImplBase* music = MakeSample("music.wav", 0, SOUND_KIND_MUSIC);
    CBuffer_DSound* voice = Voice(music, 0);
    voice->Refill(0);
    for (int quarter = 0; quarter < 4; ++quarter)
        EXPECT_EQ(voice->GetQuarterStart(quarter), static_cast<int64_t>(quarter * BLOCK)) << quarter;
    ASSERT_TRUE(voice->Play(CPlayParams()));
    // Every frame of the file in order, across the refills of the ring, then silence.
    const std::vector<int16_t> heard = Stream(frames + 100);
    EXPECT_EQ(Slice(heard, 0, frames), ramp);
    EXPECT_EQ(Slice(heard, frames, 100), std::vector<int16_t>(100, 0));
    EXPECT_EQ(voice->GetState(), BUFFER_PLAYING);
}

TEST_F(DirectSoundDriver, PlayFromAnotherStartFillsTheRingAtOnce)
{
    // Starting elsewhere than the prefilled frame used to zero the ring, so the block from the
    // start was heard only after one pass over it (1.6 s of silence at every change of music).
    // Now all four quarters are filled from the start at once.
    ASSERT_TRUE(Init(2));
    const uint32_t frames = 3 * 44100;
    const std::vector<int16_t> ramp = Tests::Ramp(frames);
    WriteWave("music.wav", 1, ramp);
    CSampleImplBase* music = MakeSample("music.wav", 0, SOUND_KIND_MUSIC);
    CBuffer_DSound* voice = Voice(music, 0);
    voice->Refill(0);
    CPlayParams params;
    params.m_nStart = 44100;
    ASSERT_TRUE(voice->Play(params));
    for (int quarter = 0; quarter < 4; ++quarter)
        EXPECT_EQ(voice->GetQuarterStart(quarter), static_cast<int64_t>(44100 + quarter * BLOCK)) << quarter;
    const std::vector<int16_t> heard = Stream(44100);
    EXPECT_EQ(heard, Slice(ramp, 44100, 44100));
    EXPECT_EQ(voice->GetPosition(), 2 * 44100);

    // A restart after Stop (which zeroes the ring) is heard at once too.
    ASSERT_TRUE(voice->Stop());
    params.m_nStart = 1000;
    ASSERT_TRUE(voice->Play(params));
    EXPECT_EQ(Stream(2205), Slice(ramp, 1000, 2205));
}

TEST_F(DirectSoundDriver, StreamedVoiceStopsByItselfAfterItsData)
{
    ASSERT_TRUE(Init(2));
    WriteWave("short.wav", 1, Tests::Ramp(BLOCK + 500));
    CSampleImplBase* music = MakeSample("short.wav", 0, SOUND_KIND_MUSIC);
    CBuffer_DSound* voice = Voice(music, 0);
    ASSERT_TRUE(voice->Play(CPlayParams()));
    // Quarter 0 holds the data, quarter 1 its last 500 frames; quarter 2 is the first all-silent
    // one. The voice stops within one pass of entering it.
    Stream(2 * BLOCK - 2205);
    EXPECT_EQ(voice->GetState(), BUFFER_PLAYING);
    EXPECT_FALSE(voice->IsEnded());
    Stream(2205 + 2205);
    EXPECT_TRUE(voice->IsEnded());
    EXPECT_EQ(voice->GetState(), BUFFER_STOPPED);
    EXPECT_EQ(voice->GetPosition(), BLOCK + 500);

    // Looping, the data wraps and the voice plays on.
    CPlayParams loop;
    loop.m_bLoop = 1;
    ASSERT_TRUE(voice->Play(loop));
    const std::vector<int16_t> heard = Stream(3 * BLOCK);
    EXPECT_EQ(Slice(heard, BLOCK + 500, 100), Tests::Ramp(100));
    EXPECT_EQ(voice->GetState(), BUFFER_PLAYING);
    EXPECT_FALSE(voice->IsEnded());
}

TEST_F(DirectSoundDriver, ShortLockGrantsAreLoggedAndNeverOverrun)
{
    ASSERT_TRUE(Init(2));
    const std::vector<int16_t> ramp = Tests::Ramp(6 * BLOCK);
    WriteWave("music.wav", 1, ramp);
    WriteWave("effect.wav", 1, Tests::Ramp(4000));
    Platform::SetSoundLockLimit(1000);
    CSampleImplBase* effect = MakeSample("effect.wav", 1);
    CSampleImplBase* music = MakeSample("music.wav", 0, SOUND_KIND_MUSIC);
    Voice(music, 0)->Refill(0);
    EXPECT_TRUE(m_Log.Contains("Engine::Sound::CSoundDriver_DSound::CBuffer_DSound::Update() : Lock() : Locked "
                               "1000 bytes, but requested 35280"))
        << m_Log.Text();
    ASSERT_TRUE(Voice(effect, 0)->Play(CPlayParams()));
    ASSERT_TRUE(Voice(music, 0)->Play(CPlayParams()));
    Platform::SetSoundLockLimit(0);
    // Each copy stopped at what was granted: 500 frames of each quarter, the rest silence.
    const std::vector<int16_t> heard = Stream(BLOCK);
    std::vector<int16_t> expected(BLOCK, 0);
    for (int i = 0; i < 500; ++i)
        expected[static_cast<size_t>(i)] = static_cast<int16_t>(ramp[static_cast<size_t>(i)] * 2);
    EXPECT_EQ(Slice(heard, 0, 500), Slice(expected, 0, 500));
    EXPECT_EQ(Slice(heard, 4000, 1000), std::vector<int16_t>(1000, 0));
}

TEST_F(DirectSoundDriver, PositionsPastTwoToTheTwentyFourFrames)
{
    ASSERT_TRUE(Init(2));
    // 400 s of delay before the file: 17640000 frames, past 2^24, whose x 256 passes 2^32.
    const uint32_t delay = 400 * 44100;
    const std::vector<int16_t> ramp = Tests::Ramp(3 * BLOCK);
    WriteWave("late.wav", 1, ramp);
    m_Samples.emplace_back(static_cast<CSampleImplBase*>(m_pDriver->CreateSample()));
    CSampleImplBase* music = m_Samples.back().get();
    music->SetDelay(400.0);
    music->SetFile("late.wav");
    music->SetVoices(0, SOUND_KIND_MUSIC);
    music->CreateBuffers();
    CBuffer_DSound* voice = Voice(music, 0);
    ASSERT_TRUE(voice->IsCreated());
    EXPECT_EQ(music->GetLength(), delay + 3 * BLOCK);
    CPlayParams params;
    params.m_nStart = delay;
    ASSERT_TRUE(voice->Play(params));
    EXPECT_EQ(Stream(2205), Slice(ramp, 0, 2205));
    EXPECT_EQ(voice->GetPosition(), delay + 2205);
    // Across the refill of the next quarters too.
    const std::vector<int16_t> heard = Stream(2 * BLOCK);
    EXPECT_EQ(heard, Slice(ramp, 2205, 2 * BLOCK));
    EXPECT_EQ(voice->GetPosition(), delay + 2205 + 2 * BLOCK);
}

TEST_F(DirectSoundDriver, HalfRateMusicIsResampledAndPositionedAtTheMixingRate)
{
    ASSERT_TRUE(Init(2));
    const std::vector<int16_t> ramp = Tests::Ramp(44100);
    WriteWave("half.wav", 1, ramp, 22050);
    CSampleImplBase* music = MakeSample("half.wav", 0, SOUND_KIND_MUSIC);
    EXPECT_EQ(music->GetLength(), 88200u);
    CBuffer_DSound* voice = Voice(music, 0);
    CPlayParams params;
    params.m_nStart = 1001;
    ASSERT_TRUE(voice->Play(params));
    const std::vector<int16_t> heard = Stream(4);
    // Output frame 1001 is source frame 500 (fraction 0.5), each source frame twice.
    EXPECT_EQ(heard, (std::vector<int16_t>{ramp[500], ramp[501], ramp[501], ramp[502]}));
    EXPECT_EQ(voice->GetPosition(), 1005);
}

} // namespace
