// The frame loop's own cost per frame: an application whose hooks do nothing, over a graphics
// object that draws nothing, with the window-message keyboard and mouse. The clock advances by a
// fixed time per frame (16 ms: one tick at 30 per second; 100 ms: three ticks and the rest), so
// each frame polls the input, runs its ticks and renders one empty scene. The peer is a bare
// fixed-tick loop that only splits the time and calls a virtual tick, the least any such loop does.
#include "engine/app/StdApplication.h"
#include "engine/app/SystemTimer.h"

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

// A driver without an API: every operation does nothing.
class CNullGraphics : public Graphics::CGraphics
{
public:
    explicit CNullGraphics(CWindow* window) : CGraphics(window) {}

    void SetLight(int, const Graphics::SLight*) override {}
    void SetMaterial(int, const Graphics::SMaterial*) override {}
    void SetFog(const Graphics::SFog*) override {}
    void SetPerspective(float, float, float, float) override {}
    void SetOrtho(float, float, float, float) override {}
    void Set2DProjection(float, float, float, float) override {}
    void DrawPrimitive(int, const ref_ptr<Graphics::CVertexBuffer>&, int, int,
                       const ref_ptr<Graphics::CIndexBuffer>&) override
    {
    }
    ref_ptr<Graphics::CVertexBuffer> CreateVertexBuffer(int, int, int, bool) override { return nullptr; }
    ref_ptr<Graphics::CIndexBuffer> CreateIndexBuffer(int, int, bool) override { return nullptr; }
    ref_ptr<Graphics::CPixelShader> CreatePixelShader(const void*) override { return nullptr; }
    ref_ptr<Graphics::CVertexShader> CreateVertexShader(const void*) override { return nullptr; }
    ref_ptr<Graphics::CHardwareTexture> CreateHardwareTexture(const Graphics::STextureDescription&) override
    {
        return nullptr;
    }
    ref_ptr<Graphics::CRenderTarget> CreateRenderTarget(int, int, const ref_ptr<Graphics::CTextureFormat>&) override
    {
        return nullptr;
    }
    bool UsesSwappedRedBlue() override { return false; }
    void gClear(int) override {}
    bool gBeginScene() override { return true; }
    void gEndScene() override {}
    void gFlipBuffers() override {}
    bool LoadDriver() override { return true; }
    void UnloadDriver() override {}
    bool PumpMessages(bool) override { return false; }
    bool ChangeVideoMode(CParams) override { return false; }
    bool Create(const char*, const CParams* params) override
    {
        m_Params = *params;
        m_bDeviceReady = true;
        return true;
    }
    void Destroy() override {}
    void SetRenderTarget(const ref_ptr<Graphics::CRenderTarget>&) override {}
    ref_ptr<Graphics::CRenderTarget> GetRenderTarget() override { return nullptr; }
    ref_ptr<Graphics::CRenderTarget> GetDefaultRenderTarget() override { return nullptr; }
    void SetRenderTargetOption(int, int) override {}
    void SetTexture(int, const ref_ptr<Graphics::CRenderTarget>&) override {}
    void SetTextureFromTexture(int, const ref_ptr<Graphics::CTexture>&) override {}
    void SetTextureAddressMode(int, int, int) override {}
    void SetTextureFiltering(int, int, int, int, int) override {}
    void SetCullMode(int) override {}
    void SetFrontFace(int) override {}
    void gSwitch(int, bool) override {}
    void SetBlendFunc(int, int, int) override {}
    void SetDepthFunc(int) override {}
    void SetMaterialSources(int) override {}
    void SetLocalViewer(bool) override {}
    void SetAmbient(float, float, float, float) override {}
    void SetTwoSidedLighting(bool) override {}
    void SetColorWriteMask(bool, bool, bool, bool) override {}
    void SetAlphaTest(int, float) override {}
    void SetShadeMode(int) override {}
    void SetStencilWriteMask(int) override {}
    void SetStencilOp(int, int, int) override {}
    void SetStencilFunc(int, int, int) override {}
    void SetTexCoordSource(int, int) override {}
    void SetTextureMatrix(int, const float[12]) override {}
    void SetTextureStageOps(int, int, int, int, const CColor*, int, const CColor*) override {}
    void gSetViewport(int, int, int, int) override {}
};

class CEmptyApplication : public CStdApplication
{
public:
    CEmptyApplication()
    {
        m_pGraphics.reset(new CNullGraphics(&m_Window));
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
