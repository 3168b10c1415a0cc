// The fixed-tick frame loop: one frame of input, logic ticks and render, the render sequence and
// the loading screens of delayed resources.
#include "engine/app/StdApplication.h"

#include "engine/app/DelayedLoaders.h"
#include "engine/app/SystemTimer.h"
#include "engine/core/Log.h"
#include "platform/kernel/FirstFrameExit.h"
#include "platform/kernel/Kernel.h"

#include <algorithm>

namespace Engine
{

namespace
{
// At most this many whole ticks run in one frame; the time of a longer stall beyond them is
// dropped. A machine whose every frame takes longer still advances the game by this much per frame
// instead of by one tick.
constexpr int64_t MAX_TICKS_PER_FRAME = 100;
constexpr unsigned MICROSECONDS_PER_SECOND = 1000000;
// The longest pause of one loading step (below INFINITE, which would never return).
constexpr double MAX_SLEEP_MILLISECONDS = 4294967294.0;
} // namespace

void CStdApplication::Frame()
{
    if (!m_bRunning || (!m_bActive && !m_bPausePending))
        return;
    m_bRedraw = true;
    if (m_bFullscreenTogglePending && ApplyFullscreenToggle())
        m_bFullscreenTogglePending = false;
    m_pDemoWriter->BeginFrame();
    PollInput();
    if (m_pControlsManager)
        m_pControlsManager->ProcessInput();

    // Frame cap: busy-wait, keeping the window responsive.
    const int64_t minimumFrame =
        m_nMaxFps > 0 ? static_cast<int64_t>(MICROSECONDS_PER_SECOND / static_cast<unsigned>(m_nMaxFps)) - 1 : 0;
    CSystemTimer& timer = CSystemTimer::GetInstance();
    int64_t now = 0;
    int64_t elapsed = 0;
    for (bool first = true;; first = false)
    {
        now = timer.GetMicroseconds();
        elapsed = now - m_nLastFrameTime + m_nFrameRemainder;
        if (!first && m_pGraphics && m_pGraphics->PumpMessages(false))
        {
            // Asked to stop (the window closed, a termination signal): the wait and the frame
            // end here, and so does Run.
            m_bQuitPumped = true;
            return;
        }
        // A timer that went backwards (a wrap of the millisecond clock) would never catch up with
        // the last frame: the wait ends and the frame below resynchronises.
        if (m_nMaxFps <= 0 || elapsed > minimumFrame || now < m_nLastFrameTime)
            break;
    }

    if (now < m_nLastFrameTime)
    {
        CLog::GetInstance().WriteLine("CurrentTimer < LastTimer : FAILED : %i < %i", static_cast<int>(now),
                                      static_cast<int>(m_nLastFrameTime));
        m_nLastFrameTime = now;
        m_nFrameRemainder = 0;
        return;
    }

    m_pDemoWriter->BeforeTicks(static_cast<double>(m_nLastFrameTime) / 1e6, static_cast<double>(elapsed) / 1e6);

    const int64_t tickLength =
        static_cast<int64_t>(MICROSECONDS_PER_SECOND / static_cast<unsigned>(std::max(m_nMinFps, 1)));
    int64_t count = elapsed / tickLength;
    m_nFrameRemainder = elapsed % tickLength;
    if (count > MAX_TICKS_PER_FRAME)
    {
        CLog::GetInstance().WriteLine("nTickCount is too big: %d",
                                      static_cast<int>(std::min<int64_t>(count, INT32_MAX)));
        count = MAX_TICKS_PER_FRAME;
        m_nFrameRemainder = 0;
    }
    int64_t time = m_nLastFrameTime;
    if (count == 0 && m_nFrameRemainder == 0)
    {
        m_bLastTick = true;
        m_pDemoWriter->Tick(static_cast<double>(time) / 1e6, 0.0);
    }
    else
    {
        for (;;)
        {
            int64_t step = 0;
            if (count > 0)
            {
                step = tickLength;
                --count;
            }
            else if (m_nFrameRemainder > 0)
            {
                step = m_nFrameRemainder;
                m_nFrameRemainder = 0;
            }
            else
            {
                break;
            }
            const double tickTime = static_cast<double>(time) * 1e-6;
            const double tickStep = static_cast<double>(step) * 1e-6;
            if (m_pControlsManager)
                m_pControlsManager->Update(tickTime, tickStep);
            m_bLastTick = count == 0 && m_nFrameRemainder == 0;
            m_pDemoWriter->Tick(tickTime, tickStep);
            OnUpdate(tickTime, tickStep);
            time += step;
        }
    }
    m_pDemoWriter->AfterTicks(static_cast<double>(now) / 1e6, static_cast<double>(elapsed) / 1e6);
    m_nLastFrameTime = now;

    if (m_bRedraw)
    {
        m_bRedraw = false;
        m_pDemoWriter->Render();
    }
}

bool CStdApplication::BeginRenderScene()
{
    if (!m_pGraphics)
        return false;
    if (!m_bInsideScene)
        m_bInsideScene = m_pGraphics->gBeginScene();
    // A new frame starts with every cell clean.
    if (Graphics::CDirtyRects* grid = m_pGraphics->GetDirtyRects())
        grid->Clear();
    return m_bInsideScene;
}

void CStdApplication::EndRenderScene()
{
    // What the frame left queued belongs to it; then the changes are redrawn before the present.
    Graphics::CRenderQueue& queue = m_pGraphics->GetRenderQueue();
    if (queue.GetQueuedCount() > 0)
        queue.Flush(nullptr, true);
    m_pGraphics->FinishDirtyRects();
    m_pGraphics->gEndScene();
    m_bInsideScene = false;
    m_pGraphics->gFlipBuffers();
    // A start-up measurement ends the process here, once the first frame is on the screen.
    Platform::OnFramePresented();
}

bool CStdApplication::RenderFrame()
{
    if (!BeginRenderScene())
        return false;
    SetupRenderState();
    Draw();
    OnAfterDraw();
    EndRenderScene();
    return true;
}

void CStdApplication::SetupRenderState()
{
    if (!m_pGraphics)
        return;
    Graphics::CGraphics& graphics = *m_pGraphics;
    const Graphics::CGraphics::CParams& params = graphics.GetParams();
    graphics.Set2DProjection(static_cast<float>(params.m_nWidth), static_cast<float>(params.m_nHeight), -1.0f, 1.0f);
    const int switchedOff[] = {Graphics::RS_LIGHTING, Graphics::RS_DEPTH_TEST, Graphics::RS_DEPTH_WRITE,
                               Graphics::RS_ALPHA_BLEND};
    if (graphics.IsDeviceReady())
    {
        for (int state : switchedOff)
            graphics.gSwitch(state, false);
        graphics.SetCullMode(0);
        graphics.SetBlendFunc(Graphics::BLEND_SRC_ALPHA, Graphics::BLEND_INV_SRC_ALPHA, 0);
    }
    else
    {
        for (int state : switchedOff)
            graphics.DisableState(state);
        graphics.SetBlendPair(Graphics::BLEND_SRC_ALPHA, Graphics::BLEND_INV_SRC_ALPHA);
    }
}

void CStdApplication::PollInput()
{
    Input::CInputManager& input = *m_pInputManager;
    input.GetMouse().Poll();
    input.GetKeyboard().Poll();
    input.GetAccelerometer().Poll();
    m_pDemoWriter->OnFrameInput();
}

void CStdApplication::DrawProgressFrame(double time, double elapsed, float progress, bool reloading)
{
    if (!BeginRenderScene())
        return;
    if (m_pControlsManager)
        m_pControlsManager->Update(time, elapsed);
    OnLoadingTick(time, elapsed);
    SetupRenderState();
    DrawLoadingScreen(progress, reloading);
    OnAfterDraw();
    EndRenderScene();
}

void CStdApplication::DrawProgress(int total, int done)
{
    if (total == 0)
        return;
    DrawProgressFrame(CSystemTimer::GetInstance().GetSeconds(), 0.0,
                      static_cast<float>(done) / static_cast<float>(total), true);
}

void CStdApplication::LoadDelayedResources(bool showProgress, double minimumSeconds)
{
    CSystemTimer& timer = CSystemTimer::GetInstance();
    m_bLoading = true;
    const int64_t start = timer.GetMicroseconds();

    ref_ptr<CDelayedLoaders> loaders = new CDelayedLoaders();
    const SGraphicsObjectManagers managers = GetGraphicsObjectManagers();
    IObjectManagerService* sampleManager = nullptr;
    if (Sound::ISoundManagerService* sound = GetSoundManager())
        sampleManager = sound->GetSampleManagerService();
    for (IObjectManagerService* manager :
         {managers.m_pSprFiles, managers.m_pPlaceFiles, managers.m_pMapFiles, sampleManager})
    {
        if (!manager)
            continue;
        if (ref_ptr<IDelayedLoader> loader = manager->GetDelayedLoader())
            loaders->Add(loader);
    }

    loaders->Begin();
    const int total = loaders->GetItemCount();
    if (showProgress && total > 0)
    {
        double previous = timer.GetSeconds();
        double time = previous;
        double elapsed = 0.0;
        for (int item = 0; item <= total; ++item)
        {
            if (minimumSeconds > 0.0)
                Sleep(static_cast<DWORD>(std::min(minimumSeconds / total * 1000.0, MAX_SLEEP_MILLISECONDS)));
            if (m_pGraphics)
                m_pGraphics->PumpMessages(false);
            PollInput();
            DrawProgressFrame(time, elapsed, static_cast<float>(item) / static_cast<float>(total), false);
            if (item < total)
                loaders->LoadItem(item);
            const double now = timer.GetSeconds();
            time = previous;
            elapsed = now - time;
            previous = now;
        }
    }
    else
    {
        for (int item = 0; item < total; ++item)
            loaders->LoadItem(item);
    }
    loaders->End();

    timer.Shift(timer.GetMicroseconds() - start);
    m_bLoading = false;
}

} // namespace Engine
