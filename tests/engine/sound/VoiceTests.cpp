// Voices of the DirectSound driver: the gain formula in hundredths of a decibel, pan and frequency,
// fade levels, curves and factors stepped by the fade tick with its callback, a sample dying in
// that callback, voice choice, and pausing and resuming with the saved cursor.

#include "tests/engine/sound/DriverTestSupport.h"

#include <type_traits>

using namespace Engine::Sound;
using namespace Engine::Sound::SoundDriver_DSound;

namespace
{

// Deleting a driver through a CSoundDriver pointer needs a virtual destructor; without one this
// fails to compile.
static_assert(std::has_virtual_destructor_v<CSoundDriver>, "drivers are deleted through the interface");

LONG BufferVolume(CBuffer_DSound* voice)
{
    // DirectSound volumes run from -10000 to 0, so a starting value of 1 shows when GetVolume
    // wrote nothing.
    LONG volume = 1;
    EXPECT_EQ(voice->GetDirectSoundBuffer()->GetVolume(&volume), DS_OK);
    return volume;
}

class Voices : public Tests::CDriverTest
{
protected:
    // Every test plays effect.wav, a mono ramp of 4410 frames.
    void SetUp() override
    {
        CDriverTest::SetUp();
        ASSERT_TRUE(Init(2));
        WriteWave("effect.wav", 1, Tests::Ramp(4410));
    }
};

TEST(GainToDecibels, ConvertsLinearGain)
{
    const struct
    {
        float gain;
        LONG decibels;
    } cases[] = {{1.0f, 0}, {0.5f, -602}, {0.1f, -1999}, {0.0f, -10000}, {1.5f, 0}, {-0.5f, -10000}};
    for (const auto& c : cases)
        EXPECT_EQ(GainToDecibels(c.gain), c.decibels) << c.gain;
}

TEST_F(Voices, VolumeAppliesKindVolumeFadeAndFactors)
{
    CSampleImplBase* effect = MakeSample("effect.wav", 1, SOUND_KIND_EFFECTS);
    CSampleImplBase* music = MakeSample("effect.wav", 1, SOUND_KIND_MUSIC);
    CBuffer_DSound* voice = Voice(effect, 0);
    ASSERT_TRUE(voice->IsCreated());
    EXPECT_TRUE(voice->SetVolume(0.5f));
    EXPECT_EQ(BufferVolume(voice), -602);

    // A music volume of 0 drives every music gain to 0, which is -10000.
    m_Manager.SetMusicVolume(0.0f);
    EXPECT_TRUE(Voice(music, 0)->SetVolume(0.5f));
    EXPECT_EQ(BufferVolume(Voice(music, 0)), -10000);

    // 0.5 (kind) x 0.5 (fade) x 1 (factor 1 clamped from 2) x 0.5 (factor 2) x 0.8 = 0.1
    m_Manager.SetSoundVolume(0.5f);
    // GetGain is the product of the kind volume, the fade value, factor 1 clamped to at most 1,
    // factor 2 and its argument.
    voice->SetFadeLevel(0.5f);
    voice->SetFactor1(2.0f);
    voice->SetFactor2(0.5f);
    EXPECT_FLOAT_EQ(voice->GetGain(0.8f), 0.1f);
    EXPECT_TRUE(voice->SetVolume(0.8f));
    EXPECT_EQ(BufferVolume(voice), GainToDecibels(0.1f));
}

TEST_F(Voices, PanAndFrequencyInDirectSoundUnits)
{
    CBuffer_DSound* voice = Voice(MakeSample("effect.wav", 1), 0);
    const struct
    {
        float pan;
        LONG expected;
    } pans[] = {{0.5f, 602}, {-0.5f, -602}, {-1.0f, -10000}, {1.0f, 10000}, {0.0f, 0}};
    for (const auto& p : pans)
    {
        EXPECT_TRUE(voice->SetPan(p.pan));
        LONG pan = 1;
        EXPECT_EQ(voice->GetDirectSoundBuffer()->GetPan(&pan), DS_OK);
        EXPECT_EQ(pan, p.expected) << p.pan;
    }
    const struct
    {
        float factor;
        DWORD expected;
    } frequencies[] = {{1.5f, 66150}, {1.0f, 44100}, {0.5f, 22050}};
    for (const auto& f : frequencies)
    {
        EXPECT_TRUE(voice->SetFrequency(f.factor));
        DWORD frequency = 0;
        EXPECT_EQ(voice->GetDirectSoundBuffer()->GetFrequency(&frequency), DS_OK);
        EXPECT_EQ(frequency, f.expected) << f.factor;
    }
    // Beyond what DirectSound takes the call reports failure.
    EXPECT_FALSE(voice->SetFrequency(10.0f));
}

TEST_F(Voices, FadeOutFinishesOnTheTickAfterReachingZeroAndStops)
{
    CBuffer_DSound* voice = Voice(MakeSample("effect.wav", 1), 0);
    CPlayParams loop;
    loop.m_bLoop = 1;
    ASSERT_TRUE(voice->Play(loop));
    // Over 2 seconds, each 0.5-second tick lowers the level by 0.25. With the second argument
    // true, the voice is stopped when the fade finishes, as checked at the end.
    voice->FadeOut(2.0f, true);
    for (float expected : {0.75f, 0.5f, 0.25f, 0.0f})
    {
        m_pDriver->FadeTick(0.5f);
        EXPECT_FLOAT_EQ(voice->GetFadeLevel(), expected);
        EXPECT_FALSE(voice->IsFadeDone());
        EXPECT_EQ(voice->GetState(), BUFFER_PLAYING);
    }
    // At level 0 the buffer is already at -10000 but still playing. The fade counts as done only
    // on the following tick.
    EXPECT_EQ(BufferVolume(voice), -10000);
    m_pDriver->FadeTick(0.5f);
    EXPECT_EQ(voice->GetFadeLevel(), 0.0f);
    EXPECT_TRUE(voice->IsFadeDone());
    EXPECT_EQ(voice->GetState(), BUFFER_STOPPED);
}

TEST_F(Voices, FadeInFinishesOnlyAboveOneAndLevelsAreClamped)
{
    CBuffer_DSound* voice = Voice(MakeSample("effect.wav", 1), 0);
    // A negative level is clamped to 0.
    voice->SetFadeLevel(-0.2f);
    EXPECT_EQ(voice->GetFadeLevel(), 0.0f);
    // Over 1 second, each 0.5-second tick adds 0.5. The level reaches 1 after two ticks, but the
    // fade is done only on the third.
    voice->FadeIn(1.0f);
    m_pDriver->FadeTick(0.5f);
    m_pDriver->FadeTick(0.5f);
    EXPECT_FLOAT_EQ(voice->GetFadeLevel(), 1.0f);
    EXPECT_FALSE(voice->IsFadeDone());
    m_pDriver->FadeTick(0.5f);
    EXPECT_EQ(voice->GetFadeLevel(), 1.0f);
    EXPECT_TRUE(voice->IsFadeDone());
    // A fade-in never stops the voice.
    EXPECT_EQ(BufferVolume(voice), 0);
}

TEST_F(Voices, FadeValueFollowsTheCurve)
{
    CBuffer_DSound* voice = Voice(MakeSample("effect.wav", 1), 0);
    voice->SetFadeLevel(0.5f);
    EXPECT_FLOAT_EQ(voice->GetFadeValue(), 0.5f);
    // The curve maps the level to the fade value: 0.5 gives 0.25 here. A null curve restores the
    // level as the value.
    voice->SetFadeCurve([](float level) { return level * level; });
    EXPECT_FLOAT_EQ(voice->GetFadeValue(), 0.25f);
    voice->SetFadeLevel(1.0f);
    EXPECT_FLOAT_EQ(voice->GetFadeValue(), 1.0f);
    voice->SetFadeCurve(nullptr);
    voice->SetFadeLevel(0.3f);
    EXPECT_FLOAT_EQ(voice->GetFadeValue(), 0.3f);
}

TEST_F(Voices, TickReappliesVolumeOnlyWhenTheGainChanged)
{
    CBuffer_DSound* voice = Voice(MakeSample("effect.wav", 1), 0);
    ASSERT_TRUE(voice->Play(CPlayParams()));
    IDirectSoundBuffer* buffer = voice->GetDirectSoundBuffer();
    // A marker volume shows whether the tick wrote one.
    ASSERT_EQ(buffer->SetVolume(-1234), DS_OK);
    // A factor 2 of 1 leaves the gain as it was, so the tick writes no volume and the marker
    // stays.
    voice->SetFactor2(1.0f);
    m_pDriver->FadeTick(0.1f);
    EXPECT_EQ(BufferVolume(voice), -1234);
    voice->SetFactor2(0.5f);
    EXPECT_TRUE(voice->IsVolumeChanged());
    // The tick clears the flags before the callback and the fades, so only what changes in the
    // tick itself counts: the callback sets factor 2 here.
    struct SCallback
    {
        CBuffer_DSound* voice;
        std::vector<float> seconds;
    } callback{voice, {}};
    // The first call sees one recorded tick, 1 % 2 = 1, so factor 2 becomes 1.0 and the gain gives
    // 0. The second call gives 2 % 2 = 0 and a factor of 0.5, which is -602.
    m_pDriver->SetFadeCallback(
        [](void* data, float seconds) {
            SCallback* self = static_cast<SCallback*>(data);
            self->seconds.push_back(seconds);
            self->voice->SetFactor2(0.5f + 0.5f * static_cast<float>(self->seconds.size() % 2));
        },
        &callback);
    m_pDriver->FadeTick(0.25f);
    EXPECT_EQ(callback.seconds, std::vector<float>{0.25f});
    EXPECT_EQ(BufferVolume(voice), 0);
    m_pDriver->FadeTick(0.5f);
    EXPECT_EQ(BufferVolume(voice), -602);
    // The callback data lives on this test's stack, so the callback is removed before the test
    // returns.
    m_pDriver->SetFadeCallback(nullptr, nullptr);
}

TEST_F(Voices, SampleDyingInTheFadeCallbackLeavesTheVoiceList)
{
    // doomed owns two voices and kept owns one, which makes three listed voices.
    CSampleImplBase* doomed = MakeSample("effect.wav", 2);
    CSampleImplBase* kept = MakeSample("effect.wav", 1);
    ASSERT_EQ(m_pDriver->GetVoiceListSize(), 3);
    Voice(kept, 0)->FadeOut(1.0f, false);
    Voice(doomed, 0)->FadeOut(1.0f, false);
    struct SCallback
    {
        std::vector<std::unique_ptr<CSampleImplBase>>* samples;
    } callback{&m_Samples};
    m_pDriver->SetFadeCallback(
        [](void* data, float) {
            // The first sample made is the doomed one.
            static_cast<SCallback*>(data)->samples->erase(static_cast<SCallback*>(data)->samples->begin());
        },
        &callback);
    // The tick runs with the driver lock held. The callback destroys doomed's two voices during
    // the tick, and kept is still stepped from 1.0 to 0.5.
    m_pDriver->Lock();
    m_pDriver->FadeTick(0.5f);
    m_pDriver->Unlock();
    m_pDriver->SetFadeCallback(nullptr, nullptr);
    EXPECT_EQ(m_pDriver->GetVoiceListSize(), 1);
    EXPECT_EQ(m_pDriver->GetListedVoice(0), Voice(kept, 0));
    EXPECT_FLOAT_EQ(Voice(kept, 0)->GetFadeLevel(), 0.5f);
}

TEST_F(Voices, PlayTakesTheFirstStoppedVoiceElseTheLongestPlaying)
{
    CSampleImplBase* sample = MakeSample("effect.wav", 3);
    ASSERT_EQ(sample->GetVoiceCount(), 3);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Voice(sample, i)->IsCreated()) << i;
    CPlayParams loop;
    loop.m_bLoop = 1;
    ASSERT_TRUE(sample->Play(loop));
    EXPECT_EQ(Voice(sample, 0)->GetState(), BUFFER_PLAYING);
    EXPECT_EQ(Voice(sample, 1)->GetState(), BUFFER_STOPPED);
    ASSERT_TRUE(sample->Play(loop));
    ASSERT_TRUE(sample->Play(loop));
    // Positions are in frames; SetCurrentPosition takes bytes, and a 16-bit mono frame is 2 bytes.
    // With all voices playing, voices 1 and 2 tie at 900 and the lower index is restarted at 0.
    const DWORD positions[] = {100, 900, 900};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Voice(sample, i)->GetDirectSoundBuffer()->SetCurrentPosition(positions[i] * 2), DS_OK);
    ASSERT_TRUE(sample->Play(loop));
    EXPECT_EQ(Voice(sample, 0)->GetPosition(), 100);
    EXPECT_EQ(Voice(sample, 1)->GetPosition(), 0);
    EXPECT_EQ(Voice(sample, 2)->GetPosition(), 900);
}

TEST_F(Voices, DuplicatesShareTheSoundOfVoiceZero)
{
    CSampleImplBase* sample = MakeSample("effect.wav", 2);
    EXPECT_EQ(sample->GetLength(), 4410u);
    EXPECT_EQ(sample->GetOutputRate(), 44100u);
    ASSERT_TRUE(Voice(sample, 1)->Play(CPlayParams()));
    // Mix returns interleaved stereo frames, left then right, so 4 frames give 8 values.
    const std::vector<int16_t> out = Mix(4);
    const std::vector<int16_t> ramp = Tests::Ramp(4);
    for (int i = 0; i < 4; ++i)
    {
        // Mono at full volume and centre pan reaches both channels unchanged.
        EXPECT_EQ(out[2 * i], ramp[i]) << i;
        EXPECT_EQ(out[2 * i + 1], ramp[i]) << i;
    }
}

TEST_F(Voices, PauseKeepsTheCursorAndResumeContinuesThere)
{
    CSampleImplBase* sample = MakeSample("effect.wav", 2);
    CBuffer_DSound* playing = Voice(sample, 0);
    CBuffer_DSound* idle = Voice(sample, 1);
    ASSERT_TRUE(playing->Play(CPlayParams()));
    // Mixing advances a playing voice's cursor by the number of frames mixed: 1000 here.
    Mix(1000);
    EXPECT_EQ(playing->GetPosition(), 1000);
    m_pDriver->PauseAll();
    EXPECT_EQ(playing->GetState(), BUFFER_STOPPED);
    Mix(500);
    EXPECT_EQ(playing->GetPosition(), 1000);
    m_pDriver->ResumeAll();
    EXPECT_EQ(playing->GetState(), BUFFER_PLAYING);
    // A voice that was not playing when paused stays stopped.
    EXPECT_EQ(idle->GetState(), BUFFER_STOPPED);
    Mix(10);
    EXPECT_EQ(playing->GetPosition(), 1010);
    // The saved cursor stays: a later Resume without Pause starts there again.
    playing->Stop();
    EXPECT_TRUE(playing->Resume());
    EXPECT_EQ(playing->GetPosition(), 1000);
}

TEST_F(Voices, AVoiceWithoutBufferRefusesPlayback)
{
    // A rate whose resampling step is 0 (below 1/256 of the mixing rate) makes no buffer.
    WriteWave("slow.wav", 1, Tests::Ramp(100), 100);
    // At 100 Hz against a 44100 mixing rate the step is 100 × 256 / 44100 ≈ 0.58, which truncates
    // to 0.
    CSampleImplBase* sample = MakeSample("slow.wav", 1);
    CBuffer_DSound* voice = Voice(sample, 0);
    EXPECT_FALSE(voice->IsCreated());
    // A voice without a buffer is never put on the driver's voice list.
    EXPECT_EQ(m_pDriver->GetVoiceListSize(), 0);
    EXPECT_FALSE(voice->Play(CPlayParams()));
    // The sample still reports a successful Play even though its only voice cannot play.
    EXPECT_TRUE(sample->Play(CPlayParams()));
    EXPECT_EQ(voice->GetState(), BUFFER_STOPPED);
    EXPECT_EQ(voice->GetPosition(), 0);
    EXPECT_FALSE(voice->Pause());
    EXPECT_FALSE(voice->Resume());
    EXPECT_FALSE(voice->Stop());
    EXPECT_FALSE(voice->SetVolume(1.0f));
}

} // namespace
