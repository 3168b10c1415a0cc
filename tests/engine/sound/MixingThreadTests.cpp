// The DirectSound driver's mixing thread: fade ticks by the clock only while the window is in
// front and not minimised, a stop asked from the thread itself, Done joining, samples dying in the
// fade callback on the thread, and two client threads playing while it runs (the thread-sanitised
// run covers these).

#include "tests/engine/sound/DriverTestSupport.h"
#include "tests/support/WaitFor.h"

#include <chrono>
#include <thread>

using namespace Engine::Sound;
using namespace Engine::Sound::SoundDriver_DSound;
using Tests::WaitFor;

namespace
{

class MixingLoop : public Tests::CDriverTest
{
protected:
    void SetUp() override
    {
        CDriverTest::SetUp();
        ASSERT_TRUE(Init(2));
        WriteWave("effect.wav", 1, Tests::Ramp(4410));
    }
};

TEST_F(MixingLoop, FadesStepEvery100MillisecondsOnlyInFront)
{
    CBuffer_DSound* voice = Voice(MakeSample("effect.wav", 1), 0);
    voice->FadeOut(2.0f, false);
    std::vector<float> ticks;
    m_pDriver->SetFadeCallback([](void* data, float seconds) { static_cast<std::vector<float>*>(data)->push_back(seconds); },
                               &ticks);
    Tests::g_FakeMilliseconds += 99;
    EXPECT_TRUE(m_pDriver->MixingPass());
    EXPECT_TRUE(ticks.empty());
    Tests::g_FakeMilliseconds += 1;
    EXPECT_TRUE(m_pDriver->MixingPass());
    EXPECT_EQ(ticks, std::vector<float>{0.1f});
    EXPECT_FLOAT_EQ(voice->GetFadeLevel(), 0.95f);
    // Late passes give the whole time since the last tick.
    Tests::g_FakeMilliseconds += 250;
    EXPECT_TRUE(m_pDriver->MixingPass());
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_FLOAT_EQ(ticks[1], 0.25f);
    EXPECT_FLOAT_EQ(voice->GetFadeLevel(), 0.825f);

    // Minimised, then in the background: the time is dropped and the fade stands still.
    ShowWindow(m_hWindow, SW_MINIMIZE);
    Tests::g_FakeMilliseconds += 1000;
    EXPECT_TRUE(m_pDriver->MixingPass());
    ShowWindow(m_hWindow, SW_RESTORE);
    Platform::SetForegroundOverride(false);
    Tests::g_FakeMilliseconds += 1000;
    EXPECT_TRUE(m_pDriver->MixingPass());
    EXPECT_EQ(ticks.size(), 2u);
    EXPECT_FLOAT_EQ(voice->GetFadeLevel(), 0.825f);
    Platform::SetForegroundOverride(true);
    Tests::g_FakeMilliseconds += 100;
    EXPECT_TRUE(m_pDriver->MixingPass());
    EXPECT_EQ(ticks.size(), 3u);
    EXPECT_FLOAT_EQ(ticks[2], 0.1f);
    EXPECT_FLOAT_EQ(voice->GetFadeLevel(), 0.775f);
    m_pDriver->SetFadeCallback(nullptr, nullptr);
}

TEST_F(MixingLoop, AStopAskedOutsideEndsThePass)
{
    // Without a thread StopThread only raises the flag, which the next pass reads and clears.
    m_pDriver->StopThread();
    EXPECT_FALSE(m_pDriver->MixingPass());
    EXPECT_TRUE(m_pDriver->MixingPass());
}

class MixingThread : public Tests::CDriverTest
{
protected:
    MixingThread() : CDriverTest(true, true) {}
    void SetUp() override
    {
        CDriverTest::SetUp();
        ASSERT_TRUE(Init(2));
        ASSERT_TRUE(m_pDriver->HasThread());
        WriteWave("effect.wav", 1, Tests::Ramp(4410));
        WriteWave("music.wav", 2, Tests::Ramp(2 * 44100));
    }
};

TEST_F(MixingThread, AStopAskedFromTheThreadEndsItWithoutAWakeUp)
{
    struct SState
    {
        CSoundDriver_DSound* driver;
        std::atomic<bool> onThread{false};
    } state{m_pDriver.get()};
    m_pDriver->Lock();
    m_pDriver->SetFadeCallback(
        [](void* data, float) {
            SState* self = static_cast<SState*>(data);
            self->onThread = self->driver->IsMixingThread();
            self->driver->StopThread();
        },
        &state);
    m_pDriver->Unlock();
    Tests::g_FakeMilliseconds += 100;
    // The thread ends after the pass that ran the callback, after its 50 ms time-out at most.
    DWORD code = STILL_ACTIVE;
    EXPECT_TRUE(WaitFor([&] {
        GetExitCodeThread(m_pDriver->GetThreadHandle(), &code);
        return code != STILL_ACTIVE;
    }));
    EXPECT_TRUE(state.onThread);
    m_pDriver->SetFadeCallback(nullptr, nullptr);
}

TEST_F(MixingThread, ASampleDiesInTheFadeCallbackOnTheThread)
{
    CSampleImplBase* doomed = MakeSample("effect.wav", 2);
    CSampleImplBase* kept = MakeSample("effect.wav", 1);
    struct SState
    {
        std::unique_ptr<CSampleImplBase> doomed;
        std::atomic<bool> died{false};
    } state;
    state.doomed.reset(m_Samples.front().release());
    m_Samples.erase(m_Samples.begin());
    ASSERT_EQ(state.doomed.get(), doomed);
    m_pDriver->Lock();
    Voice(kept, 0)->FadeOut(1.0f, false);
    m_pDriver->SetFadeCallback(
        [](void* data, float) {
            SState* self = static_cast<SState*>(data);
            if (self->doomed)
            {
                self->doomed.reset();
                self->died = true;
            }
        },
        &state);
    m_pDriver->Unlock();
    Tests::g_FakeMilliseconds += 100;
    EXPECT_TRUE(WaitFor([&] { return state.died.load(); }));
    m_pDriver->Lock();
    EXPECT_EQ(m_pDriver->GetVoiceListSize(), 1);
    EXPECT_FLOAT_EQ(Voice(kept, 0)->GetFadeLevel(), 0.9f);
    m_pDriver->SetFadeCallback(nullptr, nullptr);
    m_pDriver->Unlock();
}

TEST_F(MixingThread, TwoClientThreadsPlayWhileTheThreadMixesAndDoneJoins)
{
    CSampleImplBase* effects = MakeSample("effect.wav", 4);
    CSampleImplBase* music = MakeSample("music.wav", 0, SOUND_KIND_MUSIC);
    // The mixing thread's fade ticks, counted: each client goes on only after a tick that came
    // after its last step, so that both play while the thread mixes whatever the scheduler does.
    struct SPasses
    {
        std::atomic<int> ticks{0};
        std::atomic<bool> missed{false};
        void WaitForTick()
        {
            const int seen = ticks;
            if (!missed && !WaitFor([&] { return ticks > seen; }))
                missed = true;
        }
    } passes;
    m_pDriver->Lock();
    m_pDriver->SetFadeCallback([](void* data, float) { ++static_cast<SPasses*>(data)->ticks; }, &passes);
    m_pDriver->Unlock();
    std::atomic<bool> go{true};
    // The stand-in's clock stands for the device: a feeder mixes in 50 ms steps, and the fake
    // clock goes with it.
    std::thread device([&] {
        while (go)
        {
            Mix(2205);
            Tests::g_FakeMilliseconds += 50;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::thread player([&] {
        for (int i = 0; i < 200; ++i)
        {
            if (i % 20 == 0)
                passes.WaitForTick();
            CPlayParams params;
            params.m_fPan = static_cast<float>(i % 3) - 1.0f;
            effects->Play(params);
        }
    });
    std::thread conductor([&] {
        for (int i = 0; i < 20; ++i)
        {
            passes.WaitForTick();
            CBuffer* voice = music->GetVoice(0);
            voice->Lock();
            CPlayParams params;
            params.m_bLoop = 1;
            params.m_nStart = static_cast<uint32_t>(i * 1000);
            voice->Play(params);
            voice->FadeIn(0.5f);
            voice->SetFactor2(0.5f);
            voice->Unlock();
        }
    });
    player.join();
    conductor.join();
    m_pDriver->PauseAll();
    m_pDriver->ResumeAll();
    go = false;
    device.join();
    EXPECT_FALSE(passes.missed) << "the mixing thread did not tick within " << Tests::WAIT_LIMIT.count() << " s";
    m_pDriver->Done();
    EXPECT_FALSE(m_pDriver->HasThread());
    EXPECT_EQ(m_pDriver->GetVoiceListSize(), 0);
    EXPECT_TRUE(m_Log.Contains("m_pDSBPrimary->Release() : 0"));
    m_Samples.clear();
}

} // namespace
