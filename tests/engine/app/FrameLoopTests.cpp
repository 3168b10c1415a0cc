// The fixed-tick frame loop: tick arithmetic, the frame cap, pauses and loading screens.
#include "AppTestSupport.h"

#include "engine/app/SystemTimer.h"
#include "platform/kernel/FirstFrameExit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace AppTest
{
namespace
{

class FrameLoop : public CAppFixture
{
protected:
    FrameLoop() : CAppFixture(false) {}

    void SetUp() override
    {
        CAppFixture::SetUp();
        SFakeDriverBehaviour windowless;
        windowless.m_bRealWindow = false;
        m_pGraphics = new CFakeGraphics(&m_App.GetWindow(), "SFTW", windowless);
        m_App.AttachGraphics(m_pGraphics);
        m_App.StartFrames();
    }

    // The game time the ticks covered.
    double TickedTime() const
    {
        double total = 0.0;
        for (const STick& tick : m_App.m_Ticks)
            total += tick.m_fStep;
        return total;
    }

    CManualClock m_Clock{1000};
    Tests::CLogCapture m_Log;
    CTestApplication m_App;
    CFakeGraphics* m_pGraphics = nullptr;
};

TEST_F(FrameLoop, ElapsedTimeIsSplitIntoWholeTicksAndOneShorterTick)
{
    const struct
    {
        DWORD m_nElapsedMs;
        std::vector<double> m_Steps;
        const char* m_pLogLine;
    } cases[] = {
        // Nothing elapsed: one empty tick, marked last.
        {0, {0.0}, nullptr},
        // 100000 us at 30 per second: three ticks of 33333 us and the 1 us left.
        {100, {0.033333, 0.033333, 0.033333, 0.000001}, nullptr},
        // A stall of 5 s is 150 ticks: logged, and the 100 whole ticks allowed run; the rest of
        // the time is dropped.
        {5000, std::vector<double>(100, 0.033333), "nTickCount is too big: 150"},
        {4000, std::vector<double>(100, 0.033333), "nTickCount is too big: 120"},
        // 100 whole ticks still run, with the rest after them.
        {3334, [] {
             std::vector<double> steps(100, 0.033333);
             steps.push_back(0.0007);
             return steps;
         }(),
         nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_nElapsedMs);
        Tests::CLogCapture log;
        m_App.m_Ticks.clear();
        m_App.m_Updates.clear();
        const int64_t start = m_App.GetLastFrameTime();
        CManualClock::Advance(c.m_nElapsedMs);
        m_App.Frame();

        ASSERT_EQ(m_App.m_Ticks.size(), c.m_Steps.size());
        double time = static_cast<double>(start) * 1e-6;
        for (size_t i = 0; i < c.m_Steps.size(); ++i)
        {
            EXPECT_NEAR(m_App.m_Ticks[i].m_fStep, c.m_Steps[i], 1e-9) << "tick " << i;
            EXPECT_NEAR(m_App.m_Ticks[i].m_fTime, time, 1e-9) << "tick " << i;
            EXPECT_EQ(m_App.m_Ticks[i].m_bLast, i + 1 == c.m_Steps.size()) << "tick " << i;
            time += c.m_Steps[i];
        }
        // The empty tick gets no update; every real tick does.
        EXPECT_EQ(m_App.m_Updates.size(), c.m_nElapsedMs == 0 ? 0u : c.m_Steps.size());
        if (c.m_pLogLine)
        {
            EXPECT_TRUE(log.Contains(c.m_pLogLine)) << log.Text();
        }
        else
        {
            EXPECT_FALSE(log.Contains("nTickCount")) << log.Text();
        }
        // Nothing carries over to the next frame.
        EXPECT_EQ(m_App.GetLastFrameTime(), Engine::CSystemTimer::GetInstance().GetMicroseconds());
    }
}

// A machine on which every frame takes longer than 100 ticks: the game still advances by the
// allowed ticks each frame, so a one-second fade ends within a few frames.
TEST_F(FrameLoop, FramesSlowerThanTheTickLimitStillAdvanceTheGame)
{
    constexpr int FRAMES = 5;
    for (int frame = 0; frame < FRAMES; ++frame)
    {
        CManualClock::Advance(4000);
        m_App.Frame();
    }
    EXPECT_NEAR(TickedTime(), FRAMES * 100 * 0.033333, 1e-6);
    EXPECT_GE(TickedTime(), 1.0);
}

TEST_F(FrameLoop, TicksFollowTheConfiguredRateAndFeedTheControls)
{
    auto* controls = new CControlsManagerDouble(true);
    m_App.m_bHasControls = true;
    // The controls manager is the application's; OnCreate would make it, here it is handed over.
    struct CAccess : CTestApplication
    {
        static void Give(CTestApplication& app, Engine::Controls::IControlsManagerService* manager)
        {
            static_cast<CAccess&>(app).m_pControlsManager.reset(manager);
        }
    };
    CAccess::Give(m_App, controls);
    m_App.SetMinFps(50);
    CManualClock::Advance(50);
    m_App.Frame();

    ASSERT_EQ(m_App.m_Ticks.size(), 3u);
    EXPECT_NEAR(m_App.m_Ticks[0].m_fStep, 0.02, 1e-9);
    EXPECT_NEAR(m_App.m_Ticks[2].m_fStep, 0.01, 1e-9);
    EXPECT_EQ(controls->m_nInputSteps, 1);
    ASSERT_EQ(controls->m_Updates.size(), 3u);
    EXPECT_NEAR(controls->m_Updates[1].second, 0.02, 1e-9);
}

TEST_F(FrameLoop, ATimerThatWentBackwardsCostsOneFrameAndResynchronises)
{
    const int64_t now = Engine::CSystemTimer::GetInstance().GetMicroseconds();
    m_App.SetLastFrameTime(now + 5000000);
    m_App.Frame();
    EXPECT_TRUE(m_Log.Contains("CurrentTimer < LastTimer : FAILED : ")) << m_Log.Text();
    EXPECT_TRUE(m_App.m_Ticks.empty());
    EXPECT_EQ(m_App.m_nDraws, 0);
    EXPECT_EQ(m_App.GetLastFrameTime(), now);

    CManualClock::Advance(33);
    m_App.Frame();
    EXPECT_NEAR(TickedTime(), 0.033, 1e-9);
    EXPECT_EQ(m_App.m_nDraws, 1);
}

TEST_F(FrameLoop, TheFrameCapWaitsPumpingMessagesUntilTheMinimumFrameHasPassed)
{
    m_pGraphics->m_nPumpAdvance = 1;

    // No cap: one pass, no pumping.
    m_App.Frame();
    EXPECT_EQ(m_pGraphics->m_nPumps, 0);
    ASSERT_EQ(m_App.m_BeforeTicks.size(), 1u);
    EXPECT_DOUBLE_EQ(m_App.m_BeforeTicks[0].second, 0.0);

    // 500 per second: at least 1999 us per frame; each pump lets 1 ms pass.
    m_App.SetMaxFps(500);
    m_App.Frame();
    EXPECT_EQ(m_pGraphics->m_nPumps, 3);
    EXPECT_EQ(m_pGraphics->m_nWaitingPumps, 0);
    ASSERT_EQ(m_App.m_BeforeTicks.size(), 2u);
    EXPECT_NEAR(m_App.m_BeforeTicks[1].second, 0.002, 1e-12);
}

TEST_F(FrameLoop, TheFrameCapDoesNotWaitForATimerThatWentBackwards)
{
    // A wrap of the millisecond clock: the cap's wait would never end with a frozen clock.
    m_App.SetMaxFps(500);
    m_App.SetLastFrameTime(Engine::CSystemTimer::GetInstance().GetMicroseconds() + 1000000);
    m_App.Frame();
    EXPECT_TRUE(m_Log.Contains("CurrentTimer < LastTimer : FAILED : ")) << m_Log.Text();
    EXPECT_LE(m_pGraphics->m_nPumps, 1);
}

TEST_F(FrameLoop, TheFrameCapsWaitEndsWhenTheProgramIsAskedToStop)
{
    // A clock that stands still would keep the wait going for ever; the quit reported by a pump
    // inside the wait ends the frame without ticks and ends Run without another pump.
    m_pGraphics->m_nPumpAdvance = 0;
    m_pGraphics->m_nQuitAfter = 3;
    m_App.SetMaxFps(60);
    m_App.Run();
    EXPECT_EQ(m_pGraphics->m_nWaitingPumps, 1);
    EXPECT_EQ(m_pGraphics->m_nPumps, 4);
    EXPECT_TRUE(m_App.m_Ticks.empty());
    EXPECT_EQ(m_App.m_nDraws, 0);
}

TEST_F(FrameLoop, AnInactiveWindowRunsNoFrameAndItsTimeDoesNotCount)
{
    CManualClock::Advance(20);
    m_App.Frame();
    EXPECT_NEAR(TickedTime(), 0.02, 1e-9);

    // Losing activation in a window: exactly one more frame runs (the pause is pending).
    CManualClock::Advance(20);
    m_App.OnActivate(false);
    m_App.Suspend(true);
    EXPECT_TRUE(m_App.IsPausePending());
    m_App.Frame();
    EXPECT_NEAR(TickedTime(), 0.04, 1e-9);
    m_App.BeginMessagePump();

    // Then nothing: no input poll, no ticks, no render, the frame clock untouched.
    const int64_t last = m_App.GetLastFrameTime();
    const int draws = m_App.m_nDraws;
    CManualClock::Advance(10000);
    m_App.Frame();
    EXPECT_EQ(m_App.GetLastFrameTime(), last);
    EXPECT_EQ(m_App.m_nDraws, draws);

    // Activation resumes: the 10 s away are not game time.
    m_App.Suspend(false);
    m_App.OnActivate(true);
    m_App.Frame();
    CManualClock::Advance(33);
    m_App.Frame();
    EXPECT_NEAR(TickedTime(), 0.073, 1e-9);
    EXPECT_FALSE(m_Log.Contains("CurrentTimer < LastTimer")) << m_Log.Text();
}

TEST_F(FrameLoop, PausingInFullScreenStopsTheSoundAtOnceAndTheClockStandsStill)
{
    Engine::Graphics::CGraphics::CParams fullScreen;
    fullScreen.m_bFullScreen = true;
    m_pGraphics->Params() = fullScreen;
    m_App.AttachSoundDriver(new CSoundDriverDouble(nullptr, true));
    Engine::CSystemTimer& timer = Engine::CSystemTimer::GetInstance();

    const int64_t before = timer.GetMicroseconds();
    m_App.Suspend(true);
    EXPECT_TRUE(m_Log.Contains("DirectSound double: PauseAll")) << m_Log.Text();
    EXPECT_FALSE(m_App.IsPausePending());
    CManualClock::Advance(10000);
    m_App.Suspend(false);
    EXPECT_TRUE(m_Log.Contains("DirectSound double: ResumeAll")) << m_Log.Text();
    EXPECT_EQ(timer.GetMicroseconds(), before);

    // Nested pauses count: only the outermost pair pauses and resumes.
    Tests::CLogCapture nested;
    m_App.Suspend(true);
    m_App.Suspend(true);
    CManualClock::Advance(500);
    m_App.Suspend(false);
    EXPECT_TRUE(m_App.IsPaused());
    m_App.Suspend(false);
    EXPECT_FALSE(m_App.IsPaused());
    EXPECT_EQ(timer.GetMicroseconds(), before);
    const std::vector<std::string> lines = nested.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "DirectSound double: PauseAll"), 1) << nested.Text();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "DirectSound double: ResumeAll"), 1) << nested.Text();
}

TEST_F(FrameLoop, InAWindowTheNextMessagePumpPausesTheSound)
{
    m_App.AttachSoundDriver(new CSoundDriverDouble(nullptr, true));
    m_App.Suspend(true);
    EXPECT_TRUE(m_App.IsPausePending());
    EXPECT_FALSE(m_Log.Contains("PauseAll"));
    m_App.BeginMessagePump();
    EXPECT_TRUE(m_Log.Contains("DirectSound double: PauseAll")) << m_Log.Text();
    EXPECT_FALSE(m_App.IsPausePending());
}

TEST_F(FrameLoop, RunFramesAfterEveryPumpUntilQuit)
{
    m_pGraphics->m_nQuitAfter = 3;
    m_App.Run();
    EXPECT_EQ(m_pGraphics->m_nWaitingPumps, 4);
    EXPECT_EQ(m_App.m_Ticks.size(), 3u);
    EXPECT_EQ(m_App.m_nDraws, 3);
}

TEST_F(FrameLoop, RenderFrameDrawsOneSceneAndSkipsTheDrawWhenTheSceneCannotBegin)
{
    EXPECT_TRUE(m_App.RenderFrame());
    EXPECT_EQ(m_pGraphics->m_Scenes, (std::vector<std::string>{"begin", "end", "flip"}));
    EXPECT_EQ(m_App.m_nDraws, 1);

    m_pGraphics->m_Scenes.clear();
    m_pGraphics->m_bBeginSceneResult = false;
    EXPECT_FALSE(m_App.RenderFrame());
    EXPECT_EQ(m_pGraphics->m_Scenes, std::vector<std::string>{"begin"});
    EXPECT_EQ(m_App.m_nDraws, 1);
}

// The fake driver writing each flip into a file, which outlives a child process that ended.
class CFlipNotingGraphics : public CFakeGraphics
{
public:
    CFlipNotingGraphics(Engine::CWindow* window, std::string notes)
        : CFakeGraphics(window, "SFTW", Windowless()), m_Notes(std::move(notes))
    {
    }
    void gFlipBuffers() override
    {
        CFakeGraphics::gFlipBuffers();
        std::ofstream(m_Notes, std::ios::app) << "flip\n";
    }

private:
    static SFakeDriverBehaviour Windowless()
    {
        SFakeDriverBehaviour behaviour;
        behaviour.m_bRealWindow = false;
        return behaviour;
    }
    std::string m_Notes;
};

TEST_F(FrameLoop, TheStartUpSwitchEndsTheProcessRightAfterTheFirstPresentedFrame)
{
    Tests::CTestFolder folder;
    const std::string notes = folder / "flips.txt";
    m_pGraphics = new CFlipNotingGraphics(&m_App.GetWindow(), notes);
    m_App.AttachGraphics(m_pGraphics);
    const std::function<void(CTestApplication&)> frame = [](CTestApplication& app) { app.RenderFrame(); };
    const std::function<void(CTestApplication&)> loading = [](CTestApplication& app) { app.DrawProgress(8, 2); };
    // A child that returns from its two frames ends with 100.
    constexpr int RETURNED = 100;
    const struct
    {
        const char* m_pValue; // null: unset
        const std::function<void(CTestApplication&)>* m_pFrame;
        int m_nStatus;
        const char* m_pFlips;
    } cases[] = {
        {"1", &frame, 0, "flip\n"},
        {"1", &loading, 0, "flip\n"},
        {nullptr, &frame, RETURNED, "flip\nflip\n"},
        {"0", &loading, RETURNED, "flip\nflip\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pValue ? c.m_pValue : "unset");
        std::remove(notes.c_str());
        fflush(nullptr);
        const pid_t child = fork();
        if (child == 0)
        {
            if (c.m_pValue)
                setenv(Platform::EXIT_AFTER_FIRST_FRAME_VARIABLE, c.m_pValue, 1);
            else
                unsetenv(Platform::EXIT_AFTER_FIRST_FRAME_VARIABLE);
            (*c.m_pFrame)(m_App);
            (*c.m_pFrame)(m_App);
            _exit(RETURNED);
        }
        ASSERT_GT(child, 0);
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.m_nStatus);
        // The frame that ended the process was presented first.
        EXPECT_EQ(Tests::CTestFolder::Read(notes), c.m_pFlips);
    }
}

TEST_F(FrameLoop, TheRenderStateIsSwitchedOnTheDeviceOnlyWhenThereIsOne)
{
    // Without a device the states go into the cache and nothing reaches the driver.
    m_App.SetupRenderState();
    EXPECT_EQ(m_pGraphics->Starting("Set2DProjection").size(), 1u);
    EXPECT_TRUE(m_pGraphics->Starting("gSwitch").empty());
    EXPECT_TRUE(m_pGraphics->Starting("SetBlendFunc").empty());

    Engine::Graphics::CGraphics::CParams params;
    params.m_nWidth = 640;
    params.m_nHeight = 480;
    m_pGraphics->Create("t", &params);
    m_pGraphics->calls.clear();
    m_App.SetupRenderState();
    EXPECT_EQ(m_pGraphics->Starting("gSwitch"),
              (std::vector<std::string>{"gSwitch(4,0)", "gSwitch(1,0)", "gSwitch(2,0)", "gSwitch(3,0)"}));
    EXPECT_EQ(m_pGraphics->Starting("SetBlendFunc"), std::vector<std::string>{"SetBlendFunc(5,6,0)"});
}

TEST_F(FrameLoop, DelayedLoadingDrawsAProgressFramePerItemAndKeepsTheClock)
{
    m_App.m_SprFiles.m_pLoader = new CDelayedLoaderDouble(2);
    m_App.m_MapFiles.m_pLoader = new CDelayedLoaderDouble(1);
    m_App.m_Sound.m_Samples.m_pLoader = new CDelayedLoaderDouble(1);
    for (CDelayedLoaderDouble* loader : {m_App.m_SprFiles.m_pLoader.Get(), m_App.m_MapFiles.m_pLoader.Get(),
                                         m_App.m_Sound.m_Samples.m_pLoader.Get()})
        loader->m_nItemTime = 500;
    Engine::CSystemTimer& timer = Engine::CSystemTimer::GetInstance();
    const int64_t before = timer.GetMicroseconds();

    m_App.LoadDelayedResources(true, 0.02);

    EXPECT_EQ(m_App.m_LoadingProgress, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ(m_App.m_LoadingReloads, std::vector<bool>(5, false));
    EXPECT_EQ(m_App.m_SprFiles.m_pLoader->m_Calls,
              (std::vector<std::string>{"Begin", "LoadItem(0)", "LoadItem(1)", "End"}));
    EXPECT_EQ(m_App.m_MapFiles.m_pLoader->m_Calls, (std::vector<std::string>{"Begin", "LoadItem(0)", "End"}));
    EXPECT_EQ(m_App.m_Sound.m_Samples.m_pLoader->m_Calls,
              (std::vector<std::string>{"Begin", "LoadItem(0)", "End"}));
    // The loading took 2 s of the clock, which the game clock does not see.
    EXPECT_EQ(CManualClock::Now(), 3000u);
    EXPECT_EQ(timer.GetMicroseconds(), before);
    EXPECT_FALSE(m_App.IsLoading());
    // The loading ticks see the time between the samples.
    ASSERT_EQ(m_App.m_LoadingTicks.size(), 5u);
    EXPECT_DOUBLE_EQ(m_App.m_LoadingTicks[0], m_App.m_LoadingTicks[1]);
    EXPECT_NEAR(m_App.m_LoadingTicks[2] - m_App.m_LoadingTicks[1], 0.5, 1e-9);
}

TEST_F(FrameLoop, DelayedLoadingWithoutProgressOnlyLoads)
{
    m_App.m_PlaceFiles.m_pLoader = new CDelayedLoaderDouble(3);
    m_App.LoadDelayedResources(false, 5.0);
    EXPECT_TRUE(m_App.m_LoadingProgress.empty());
    EXPECT_EQ(m_App.m_PlaceFiles.m_pLoader->m_Calls,
              (std::vector<std::string>{"Begin", "LoadItem(0)", "LoadItem(1)", "LoadItem(2)", "End"}));
    EXPECT_TRUE(m_pGraphics->m_Scenes.empty());
}

TEST(DelayedLoaders, AnIndexIsLoadedByTheLoaderWhoseRangeHoldsIt)
{
    Engine::ref_ptr<Engine::CDelayedLoaders> loaders = new Engine::CDelayedLoaders();
    Engine::ref_ptr<CDelayedLoaderDouble> first = new CDelayedLoaderDouble(2);
    Engine::ref_ptr<CDelayedLoaderDouble> empty = new CDelayedLoaderDouble(0);
    Engine::ref_ptr<CDelayedLoaderDouble> last = new CDelayedLoaderDouble(3);
    loaders->Add(first.Get());
    loaders->Add(empty.Get());
    loaders->Add(last.Get());
    EXPECT_EQ(loaders->GetItemCount(), 5);
    for (int index : {4, 1, 2, 5, -1})
        loaders->LoadItem(index);
    EXPECT_EQ(first->m_Calls, std::vector<std::string>{"LoadItem(1)"});
    EXPECT_TRUE(empty->m_Calls.empty());
    EXPECT_EQ(last->m_Calls, (std::vector<std::string>{"LoadItem(2)", "LoadItem(0)"}));
}

TEST_F(FrameLoop, DrawProgressDrawsOneReloadFrameUnlessThereIsNothingToDo)
{
    m_App.DrawProgress(0, 0);
    EXPECT_TRUE(m_App.m_LoadingProgress.empty());
    m_App.DrawProgress(8, 2);
    EXPECT_EQ(m_App.m_LoadingProgress, std::vector<float>{0.25f});
    EXPECT_EQ(m_App.m_LoadingReloads, std::vector<bool>{true});
}

TEST(SystemTimer, ChangingTheRateRescalesTheReadingAndAStoppedTimerReadsZero)
{
    CManualClock clock(5000);
    Engine::CSystemTimer& timer = Engine::CSystemTimer::GetInstance();
    timer.Init();
    EXPECT_EQ(timer.GetMicroseconds(), 0);
    CManualClock::Advance(100);
    EXPECT_EQ(timer.GetMicroseconds(), 100000);
    timer.SetMultiplier(2.0);
    EXPECT_EQ(timer.GetMicroseconds(), 200000);
    CManualClock::Advance(100);
    EXPECT_EQ(timer.GetMicroseconds(), 400000);
    timer.Shift(50000);
    EXPECT_EQ(timer.GetMicroseconds(), 350000);
    timer.SetMultiplier(1.0);
    timer.Done();
    EXPECT_EQ(timer.GetMicroseconds(), 0);
    timer.Shift(1000);
    EXPECT_EQ(timer.GetBase(), 0);
}

} // namespace
} // namespace AppTest
