// The frame loop's own cost per frame: an application whose hooks do nothing, over a graphics
// object that draws nothing, with the window-message keyboard and mouse. The clock advances by a
// fixed time per frame (16 ms: one tick at 30 per second; 100 ms: three ticks and the rest), so
// each frame polls the input, runs its ticks and renders one empty scene. The peer is a bare
// fixed-tick loop that only splits the time and calls a virtual tick, the least any such loop does.
#include "engine/app/StdApplication.h"
#include "engine/app/SystemTimer.h"
#include "tests/support/NullGraphics.h"

#include <benchmark/benchmark.h>

#include <cstdint>

using namespace Engine;

namespace
{
DWORD s_Now = 1000;

DWORD ReadClock()
{
    return s_Now;
}

class CEmptyApplication : public CStdApplication
{
public:
    CEmptyApplication()
    {
        m_pGraphics.reset(new Tests::CNullGraphics(800, 600, &m_Window));
        Graphics::CGraphics::CParams params;
        params.m_nWidth = 800;
        params.m_nHeight = 600;
        m_pGraphics->Create("", &params);
        OnCreate(SERVICE_KEYBOARD | SERVICE_MOUSE | SERVICE_KEYBOARD_MESSAGES | SERVICE_MOUSE_MESSAGES);
        CSystemTimer::GetInstance().Init();
        m_nLastFrameTime = CSystemTimer::GetInstance().GetMicroseconds();
        m_bRunning = true;
        Suspend(false);
        OnActivate(true);
    }
    ~CEmptyApplication() override { DestroyServices(false); }

    void GetConfigFileName(CString& name) override { name.Empty(); }
    void GetPakFileName(CString& name) override { name.Empty(); }
    void GetLocaleFileName(CString& name) override { name.Empty(); }
    void OnTick(double, double elapsed) override { m_fTicked += elapsed; }

    double m_fTicked = 0.0;
};

void FrameOfEmptyApplication(benchmark::State& state)
{
    CSystemTimer::SetClock(&ReadClock);
    const DWORD frameMs = static_cast<DWORD>(state.range(0));
    {
        CEmptyApplication application;
        for (auto _ : state)
        {
            s_Now += frameMs;
            application.Frame();
        }
        benchmark::DoNotOptimize(application.m_fTicked);
    }
    CSystemTimer::GetInstance().Done();
    CSystemTimer::SetClock(nullptr);
    state.SetItemsProcessed(state.iterations());
}

// The peer: the same time split and one virtual call per tick, nothing else.
class CBareGame
{
public:
    virtual ~CBareGame() = default;
    virtual void Tick(double time, double step) { m_fTicked += step + time * 0.0; }
    double m_fTicked = 0.0;
};

void FrameOfBareLoop(benchmark::State& state)
{
    const int64_t frame = state.range(0) * 1000;
    const int64_t tick = 1000000 / 30;
    CBareGame game;
    CBareGame* volatile target = &game;
    int64_t last = 0;
    for (auto _ : state)
    {
        const int64_t now = last + frame;
        int64_t count = (now - last) / tick;
        int64_t rest = (now - last) % tick;
        int64_t time = last;
        while (count > 0 || rest > 0)
        {
            const int64_t step = count > 0 ? tick : rest;
            if (count > 0)
                --count;
            else
                rest = 0;
            target->Tick(static_cast<double>(time) * 1e-6, static_cast<double>(step) * 1e-6);
            time += step;
        }
        last = now;
    }
    benchmark::DoNotOptimize(game.m_fTicked);
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(FrameOfEmptyApplication)->Arg(16)->Arg(100);
BENCHMARK(FrameOfBareLoop)->Arg(16)->Arg(100);
