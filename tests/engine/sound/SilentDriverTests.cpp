// The silent driver, which stands in for DirectSound when it cannot start.

#include "engine/sound/SoundDriverNoSound.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using namespace Engine::Sound;
using namespace Engine::Sound::SoundDriver_NoSound;

TEST(SilentSound, ASampleHasAtLeastOneVoiceAndPlaysWithoutSound)
{
    // No sound manager is given, so the test calls the driver directly.
    CSoundDriver_NoSound driver(nullptr);
    const CDriverParams params;
    // Init succeeds, but the driver reports a mixing rate of 0, and its samples report zero length
    // and zero rate.
    EXPECT_TRUE(driver.Init(&params, 44100, 0));
    EXPECT_EQ(driver.GetMixingRate(), 0u);
    std::unique_ptr<CSampleImpl> sample(driver.CreateSample());
    ASSERT_NE(sample, nullptr);
    // Asking for no voices still gives one. Asking for three is expected to leave four.
    EXPECT_TRUE(sample->SetVoices(0, 0));
    EXPECT_EQ(sample->GetVoiceCount(), 1);
    EXPECT_TRUE(sample->SetVoices(3, 1));
    EXPECT_EQ(sample->GetVoiceCount(), 4);
    EXPECT_TRUE(sample->Play(CPlayParams()));
    EXPECT_EQ(sample->GetLength(), 0u);
    EXPECT_EQ(sample->GetOutputRate(), 0u);
    // Index 4 is past the last of the four voices, so the result is null.
    EXPECT_EQ(sample->GetVoice(4), nullptr);

    CBuffer* voice = sample->GetVoice(0);
    ASSERT_NE(voice, nullptr);
    CPlayParams loop;
    loop.m_bLoop = 1;
    loop.m_fFactor2 = 0.25f;
    // The voice accepts a looping play, but it stays stopped at position 0.
    EXPECT_TRUE(voice->Play(loop));
    EXPECT_EQ(voice->GetState(), BUFFER_STOPPED);
    EXPECT_EQ(voice->GetPosition(), 0);
    EXPECT_TRUE(voice->SetVolume(0.5f));
    EXPECT_TRUE(voice->Pause());
    EXPECT_TRUE(voice->IsFadeDone());
    // The second factor is the stored one; setting it does nothing.
    voice->SetFactor2(0.75f);
    EXPECT_EQ(voice->GetFactor2(), 1.0f);
    driver.PauseAll();
    driver.ResumeAll();
    driver.Done();
}

TEST(SilentSound, DeletedThroughTheDriverInterface)
{
    // The sample is declared after the driver, so it is destroyed first. The driver itself is
    // deleted through its base-class pointer.
    std::unique_ptr<CSoundDriver> driver(new CSoundDriver_NoSound(nullptr));
    std::unique_ptr<CSampleImpl> sample(driver->CreateSample());
    EXPECT_TRUE(sample->SetVoices(2, 0));
}

} // namespace
