// The objects that stand in for services the machine does not have: the silent sound driver, the
// void social service, the null accelerometer and the demo writer that only routes.
#include "AppTestSupport.h"

#include "engine/app/Social.h"
#include "engine/app/SoundDriverNoSound.h"

#include <gtest/gtest.h>

#include <memory>

namespace AppTest
{
namespace
{

using namespace Engine::Sound;
using namespace Engine::Sound::SoundDriver_NoSound;

TEST(SilentSound, ASampleHasAtLeastOneVoiceAndPlaysWithoutSound)
{
    CSoundDriver_NoSound driver(nullptr);
    const CDriverParams params;
    EXPECT_TRUE(driver.Init(&params, 44100, 0));
    std::unique_ptr<CSampleImpl> sample(driver.CreateSample());
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(sample->SetVoices(0, 0));
    EXPECT_EQ(sample->GetVoiceCount(), 1);
    EXPECT_TRUE(sample->SetVoices(3, 1));
    EXPECT_EQ(sample->GetVoiceCount(), 4);
    EXPECT_TRUE(sample->Play(0, false));
    EXPECT_EQ(sample->GetLength(), 0.0f);
    EXPECT_EQ(sample->GetOutputRate(), 0);
    EXPECT_EQ(sample->GetVoice(4), nullptr);

    CBuffer* voice = sample->GetVoice(0);
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->Play(true));
    EXPECT_EQ(voice->GetState(), BUFFER_STOPPED);
    EXPECT_EQ(voice->GetPosition(), 0);
    EXPECT_TRUE(voice->SetVolume(0.5f));
    EXPECT_TRUE(voice->Pause());
    EXPECT_TRUE(voice->IsFadeDone());
    // The second factor is the one of the state it was given; setting it does nothing.
    SBufferState state;
    state.m_fFactor2 = 0.25f;
    voice->SetBufferState(state);
    voice->SetFactor2(0.75f);
    EXPECT_EQ(voice->GetFactor2(), 0.25f);
    driver.PauseAll();
    driver.ResumeAll();
    driver.Done();
}

TEST(VoidSocial, OnlyThePendingEventReachesTheApplication)
{
    struct CSocialApplication : CTestApplication
    {
        std::vector<int> m_Events;
        void OnSocialEvent(int event) override { m_Events.push_back(event); }
    } application;
    Engine::Social::ISocial* social = application.GetSocial();
    ASSERT_NE(social, nullptr);
    EXPECT_FALSE(social->IsAvailable());
    EXPECT_FALSE(social->IsSignedIn());
    social->SubmitScore(1, 2, 3);
    social->RaisePendingEvent();
    EXPECT_EQ(application.m_Events, std::vector<int>{0});

    Engine::Social::CVoidSocial unbound;
    unbound.RaisePendingEvent();
    unbound.SetApplication(&application);
    unbound.RaisePendingEvent();
    EXPECT_EQ(application.m_Events, (std::vector<int>{0, 0}));
}

TEST(DemoWriter, TheNullWriterRoutesEachCallToItsApplication)
{
    CTestApplication application;
    Engine::IStdApplicationDemoWriter* writer = application.GetDemoWriter();
    writer->BeginFrame();
    writer->OnFrameInput();
    writer->BeforeTicks(1.0, 0.5);
    writer->Tick(1.0, 0.25);
    writer->AfterTicks(1.5, 0.5);
    EXPECT_EQ(application.m_BeforeTicks, (std::vector<std::pair<double, double>>{{1.0, 0.5}}));
    ASSERT_EQ(application.m_Ticks.size(), 1u);
    EXPECT_EQ(application.m_Ticks[0].m_fStep, 0.25);
    EXPECT_EQ(application.m_AfterTicks, (std::vector<std::pair<double, double>>{{1.5, 0.5}}));
    // Without a graphics object nothing can be drawn.
    EXPECT_FALSE(writer->Render());
    EXPECT_EQ(application.m_nDraws, 0);
}

} // namespace
} // namespace AppTest
