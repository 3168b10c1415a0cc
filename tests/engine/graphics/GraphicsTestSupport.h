#pragma once
// Doubles for the graphics tests: a recording driver (a CGraphics that writes every driver call it
// receives into a list and can create a real window through the platform), an application that
// records the calls the graphics layer makes on it, and a fixture that runs SDL's video on its
// dummy driver so that windows exist without a screen.

#include "engine/graphics/ApplicationEvents.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Window.h"
#include "platform/windows/Windowing.h"
#include "tests/support/NullGraphics.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace GraphicsTest
{

// printf into a std::string.
template <class... Args>
std::string Text(const char* format, Args... args)
{
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), format, args...);
    return buffer;
}

class CRecordingApplication : public Engine::Graphics::IApplicationEvents
{
public:
    std::vector<std::string> calls;
    bool active = false;
    bool pausePending = false;
    int useSystemCursor = 0;
    int rotation = 0;
    // Applied by ChooseVideoMode when positive.
    int chosenWidth = 0;
    int chosenHeight = 0;

    void OnActivate(bool value) override
    {
        calls.push_back(Text("OnActivate(%d)", value));
        active = value;
    }
    // A pause makes the pause pending, as the application's count does when it becomes positive.
    void Suspend(bool pause) override
    {
        calls.push_back(Text("Suspend(%d)", pause));
        pausePending = pause;
    }
    void OnKeyDown(int key) override { calls.push_back(Text("OnKeyDown(%d)", key)); }
    void OnKeyUp(int key) override { calls.push_back(Text("OnKeyUp(%d)", key)); }
    void OnChar(char16_t character) override { calls.push_back(Text("OnChar(%d)", int(character))); }
    void OnMouseWheel(int delta) override { calls.push_back(Text("OnMouseWheel(%d)", delta)); }
    void OnMouseButtonDown(int button) override { calls.push_back(Text("OnMouseButtonDown(%d)", button)); }
    void OnMouseButtonUp(int button) override { calls.push_back(Text("OnMouseButtonUp(%d)", button)); }
    void OnMouseMove(int x, int y) override { calls.push_back(Text("OnMouseMove(%d,%d)", x, y)); }
    void OnMouseEnter() override { calls.push_back("OnMouseEnter"); }
    void OnMouseLeave() override { calls.push_back("OnMouseLeave"); }
    void RequestFullscreenToggle() override { calls.push_back("RequestFullscreenToggle"); }
    void ChooseVideoMode(Engine::Graphics::CGraphics::CParams& params) override
    {
        calls.push_back("ChooseVideoMode");
        if (chosenWidth > 0)
        {
            params.m_nWidth = chosenWidth;
            params.m_nHeight = chosenHeight;
        }
    }
    bool OnGraphicsCreate() override
    {
        calls.push_back("OnGraphicsCreate");
        return true;
    }
    void OnGraphicsWindowCreated() override { calls.push_back("OnGraphicsWindowCreated"); }
    void OnGraphicsDestroy() override { calls.push_back("OnGraphicsDestroy"); }
    void OnGraphicsRestore() override { calls.push_back("OnGraphicsRestore"); }
    void DrawProgress(int total, int done) override { calls.push_back(Text("DrawProgress(%d,%d)", total, done)); }
    bool IsActive() const override { return active; }
    void BeginMessagePump() override
    {
        calls.push_back("BeginMessagePump");
        pausePending = false;
    }
    bool IsPausePending() const override { return pausePending; }
    int GetUseSystemCursor() const override { return useSystemCursor; }
    int GetScreenRotation() const override { return rotation; }

    // The calls whose text starts with `prefix`, in order.
    std::vector<std::string> Starting(const std::string& prefix) const
    {
        std::vector<std::string> result;
        for (const std::string& call : calls)
            if (call.compare(0, prefix.size(), prefix) == 0)
                result.push_back(call);
        return result;
    }
};

// A driver that does nothing (the shared null driver) but note the calls it receives. Create makes
// a real window of its own class (the shared window handler is its procedure) when a window record
// is given; messages go through the base's pump; it creates no vertex buffers.
class CRecordingGraphics : public Tests::CNullGraphics
{
public:
    using CParams = Engine::Graphics::CGraphics::CParams;
    using SVideoMode = Engine::Graphics::CGraphics::SVideoMode;

    std::vector<std::string> calls;
    bool direct3DStyle = true;
    // Where OnActivateApp is noted as well, to see its order against the application's calls.
    std::vector<std::string>* activationJournal = nullptr;

    explicit CRecordingGraphics(Engine::CWindow* window = nullptr) : CNullGraphics(0, 0, window) {}

    // Calls that start with `prefix`, in order.
    std::vector<std::string> Starting(const std::string& prefix) const
    {
        std::vector<std::string> result;
        for (const std::string& call : calls)
            if (call.compare(0, prefix.size(), prefix) == 0)
                result.push_back(call);
        return result;
    }

    // Access to the base's state for the tests.
    CParams& Params() { return m_Params; }
    std::vector<SVideoMode>& Modes() { return m_VideoModes; }
    SVideoMode& Desktop() { return m_DesktopMode; }
    void SetDesktop(int width, int height, int bits, int refresh = 60)
    {
        m_DesktopMode = SVideoMode{width, height, refresh, bits, 0};
    }
    void AddMode(int width, int height, int bits, int refresh)
    {
        m_VideoModes.push_back(SVideoMode{width, height, refresh, bits, 0});
    }
    // Turns recording mode on (a live recorder) or off.
    void SetRecording(bool on) { m_pDirtyRects = on ? new Engine::Graphics::CDirtyRects(this) : nullptr; }
    int RecordedBlendSource() const { return m_nRecordedBlendSource; }
    int RecordedBlendDest() const { return m_nRecordedBlendDest; }
    bool RecordedBlendEnable() const { return m_bRecordedBlendEnable; }
    bool MouseOutside() const { return m_bMouseOutside; }
    const float (&ViewMatrix() const)[3][4] { return m_ViewMatrix; }
    const float (&WorldMatrix() const)[3][4] { return m_WorldMatrix; }

    bool IsDirect3DStyle() override { return direct3DStyle; }
    void OnActivateApp(bool active) override
    {
        calls.push_back(Text("OnActivateApp(%d)", active));
        if (activationJournal)
            activationJournal->push_back(Text("graphics.OnActivateApp(%d)", active));
    }
    void SetCursorShape(bool show, bool shownBefore, int cursorId, bool overClient) override
    {
        calls.push_back(Text("SetCursorShape(%d,%d,%d,%d)", show, shownBefore, cursorId, overClient));
    }
    void SetCursorPosition(int x, int y) override { calls.push_back(Text("SetCursorPosition(%d,%d)", x, y)); }
    void SetLight(int, const Engine::Graphics::SLight*) override { calls.push_back("SetLight"); }
    void SetMaterial(int, const Engine::Graphics::SMaterial*) override { calls.push_back("SetMaterial"); }
    void SetFog(const Engine::Graphics::SFog*) override { calls.push_back("SetFog"); }
    void SetPerspective(float, float, float, float) override { calls.push_back("SetPerspective"); }
    void SetOrtho(float, float, float, float) override { calls.push_back("SetOrtho"); }
    void Set2DProjection(float, float, float, float) override { calls.push_back("Set2DProjection"); }
    void DrawPrimitive(int type, const Engine::ref_ptr<Engine::Graphics::CVertexBuffer>&, int first, int count,
                       const Engine::ref_ptr<Engine::Graphics::CIndexBuffer>&) override
    {
        // Every driver applies the pending states first.
        ApplyPendingStates(true);
        calls.push_back(Text("DrawPrimitive(%d,%d,%d)", type, first, count));
    }
    Engine::ref_ptr<Engine::Graphics::CVertexBuffer> CreateVertexBuffer(int, int, int, bool) override { return nullptr; }
    bool PumpMessages(bool mayWait) override { return CGraphics::PumpMessages(mayWait); }
    void gClear(int flags) override { calls.push_back(Text("gClear(%d)", flags)); }

    // What a driver's Create does, without a device.
    bool Create(const char* title, const CParams* params) override
    {
        m_Params = *params;
        EnumVideoModes();
        AdjustVideoMode(m_Params);
        if (!m_pWindow)
            return false;
        WNDCLASSA windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = &CGraphics::RouteWindowMessage;
        windowClass.cbWndExtra = 4;
        windowClass.hCursor = m_hDefaultCursor;
        windowClass.lpszClassName = "Recording Rendering Class";
        // The class outlives SDL restarts; registering it again fails harmlessly.
        m_pWindow->RegisterClass(windowClass);
        RECT rect{0, 0, 0, 0};
        DWORD style = 0;
        DWORD exStyle = 0;
        ComputeWindowRect(m_Params, rect, style, exStyle);
        if (!m_pWindow->Create(exStyle, windowClass.lpszClassName, style, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, nullptr, nullptr, nullptr, this))
            return false;
        m_pWindow->SetTitle(m_pWindow->GetHandle(), title);
        m_bDeviceReady = true;
        if (Engine::Graphics::IApplicationEvents* application = GetApplication())
            application->OnGraphicsCreate();
        UpdateCursor();
        return true;
    }
    void Destroy() override
    {
        if (m_pWindow)
            m_pWindow->Destroy();
    }
    void SetTextureFiltering(int stage, int minFilter, int magFilter, int mipFilter, int unchangedMask) override
    {
        calls.push_back(Text("SetTextureFiltering(%d,%d,%d,%d,%d)", stage, minFilter, magFilter, mipFilter,
                             unchangedMask));
    }
    void gSwitch(int state, bool on) override { calls.push_back(Text("gSwitch(%d,%d)", state, on)); }
    void SetBlendFunc(int source, int destination, int unchangedMask) override
    {
        calls.push_back(Text("SetBlendFunc(%d,%d,%d)", source, destination, unchangedMask));
    }
    void gSetViewport(int x, int y, int width, int height) override
    {
        calls.push_back(Text("gSetViewport(%d,%d,%d,%d)", x, y, width, height));
    }
};

// SDL's video runs on its dummy driver for each test and is shut down after it; the driver's
// variable is put back as it was.
class CDummyVideoTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<Tests::CScopedEnvironment> m_pVideo;
};

// Parameters of a window of the given logical size.
inline Engine::Graphics::CGraphics::CParams WindowParams(int width, int height)
{
    Engine::Graphics::CGraphics::CParams params;
    params.m_nWidth = width;
    params.m_nHeight = height;
    params.m_nColorBits = 16;
    return params;
}

} // namespace GraphicsTest
