#pragma once
// Fixtures of the user-interface tests: a window procedure that records what it receives and
// behaves like the engine's shared handler (extra word 0 from WM_CREATE, one-shot leave tracking
// re-armed on the next move, capture on button down), SDL events pushed as a user's input, the
// message pump, and an Xvfb server started for the test (tests/support/Xvfb.h).

#include "platform/wgl/GLDriverLoad.h"
#include "platform/wgl/Wgl.h"
#include "platform/windows/Windowing.h"
#include "platform/windows/WindowObject.h"
#include "tests/support/TestFolder.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <ostream>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace PlatformTest
{
using Tests::CScopedEnvironment;
using Tests::CTestFolder;
using Tests::CXvfb;

// The session bus address as the environment has it, or "(none)".
inline std::string BusAddress()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address ? address : "(none)";
}

// Runs the body once with no bus address and once with an address nobody listens on, each time
// with the user interface shut down and no bus socket under XDG_RUNTIME_DIR; the environment is
// restored afterwards. The body gets the address (null for none); a fatal failure in it ends the
// runs.
template <class Body>
void ForEachBusAddressWithoutABus(Body body)
{
    CTestFolder runtime; // no "bus" socket in it
    const std::string unreachable = "unix:path=" + (runtime / "nothing");
    CScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", runtime.Path().c_str());
    for (const char* address : {static_cast<const char*>(nullptr), unreachable.c_str()})
    {
        SCOPED_TRACE(address ? address : "no address");
        Platform::ShutdownUserInterface();
        CScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", address);
        body(address);
        if (::testing::Test::HasFatalFailure())
            break;
    }
    Platform::ShutdownUserInterface();
}

struct SMessage
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;

    bool operator==(const SMessage& other) const
    {
        return message == other.message && wParam == other.wParam && lParam == other.lParam;
    }
};

inline void PrintTo(const SMessage& message, std::ostream* out)
{
    *out << "{0x" << std::hex << message.message << ", 0x" << message.wParam << ", 0x" << message.lParam << std::dec
         << "}";
}

// What the window procedure saw, reached through the window's extra word 0 as the engine does.
struct SRecorder
{
    std::vector<SMessage> messages;
    bool mouseOutside = false;
    LPVOID createParam = nullptr;
    int closes = 0;

    // The messages of the given kinds, in order.
    std::vector<SMessage> Only(std::initializer_list<UINT> kinds) const
    {
        std::vector<SMessage> result;
        for (const SMessage& message : messages)
        {
            for (UINT kind : kinds)
            {
                if (message.message == kind)
                    result.push_back(message);
            }
        }
        return result;
    }
};

inline LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
    {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* recorder = reinterpret_cast<SRecorder*>(GetWindowLongPtrW(window, 0));
    if (!recorder)
        return DefWindowProcW(window, message, wParam, lParam);
    recorder->messages.push_back(SMessage{message, wParam, lParam});
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window, 0};
    switch (message)
    {
    case WM_CREATE:
        recorder->createParam = reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams;
        recorder->mouseOutside = false;
        TrackMouseEvent(&track);
        break;
    case WM_MOUSEMOVE:
        if (!GetCapture() && recorder->mouseOutside)
        {
            recorder->mouseOutside = false;
            TrackMouseEvent(&track);
        }
        break;
    case WM_MOUSELEAVE:
        recorder->mouseOutside = true;
        break;
    case WM_LBUTTONDOWN:
        SetCapture(window);
        break;
    case WM_LBUTTONUP:
        if (GetCapture() == window)
            ReleaseCapture();
        break;
    case WM_SETCURSOR:
        return 0;
    case WM_CLOSE:
        ++recorder->closes;
        return 1;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Registers the recording class once per name (classes outlive SDL restarts).
inline void RegisterRecordingClass(const char16_t* name)
{
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &RecordingProcedure;
    windowClass.cbWndExtra = 4;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
}

// Takes every message there is, translating and dispatching each, as the engine's pump does.
inline void PumpAll()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

inline Uint32 WindowId(HWND window)
{
    return SDL_GetWindowID(Platform::GetSdlWindow(window));
}

inline void PushKey(HWND window, bool down, SDL_Scancode scancode, SDL_Keycode symbol, Uint16 modifiers,
                    bool repeat = false)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = WindowId(window);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = symbol;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

inline void PushText(HWND window, const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = WindowId(window);
    SDL_strlcpy(event.text.text, utf8, sizeof(event.text.text));
    SDL_PushEvent(&event);
}

inline void PushMotion(HWND window, int x, int y, Uint32 buttons = 0)
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = WindowId(window);
    event.motion.x = x;
    event.motion.y = y;
    event.motion.state = buttons;
    SDL_PushEvent(&event);
}

inline void PushButton(HWND window, bool down, Uint8 button, int x, int y)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = WindowId(window);
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

inline void PushWheel(HWND window, int notches)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = WindowId(window);
    event.wheel.y = notches;
    event.wheel.preciseY = static_cast<float>(notches);
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&event);
}

inline void PushWindowEvent(HWND window, SDL_WindowEventID id)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = WindowId(window);
    event.window.event = static_cast<Uint8>(id);
    SDL_PushEvent(&event);
}

// The lParam of a key message: repeat count 1, scan code, and the flag bits.
inline LPARAM KeyBits(BYTE scanCode, LPARAM flags = 0)
{
    return 1 | (static_cast<LPARAM>(scanCode) << 16) | flags;
}
inline LPARAM KeyUpBits(BYTE scanCode, LPARAM flags = 0)
{
    return KeyBits(scanCode, flags | KF_REPEAT_BIT | KF_UP_BIT);
}

// Runs the scripted input every window test shares against a window of the recording class and
// checks what its procedure saw. The window's client area must be at least 100 x 100.
void RunInputScript(HWND window, SRecorder& recorder);

// Presents a known pattern from a DIB section of the software driver's layout into `window`
// (a visible window of the software class, at least 64 x 48) and checks the window's pixels row
// for row against the row convention.
void CheckDibPresentation(HWND window);

// Creates a visible window of the recording class at (x, y) with the given client size.
inline HWND CreateRecordingWindow(SRecorder& recorder, int x, int y, int width, int height,
                                  const char16_t* className = u"Recording Window")
{
    RegisterRecordingClass(className);
    return CreateWindowExW(WS_EX_APPWINDOW, className, u"", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr,
                           nullptr, nullptr, &recorder);
}

// A test fixture with SDL's video on a chosen driver, shut down after each test so the next one
// may use another driver.
class CVideoTest : public ::testing::Test
{
protected:
    // Recorders outlive the windows, which TearDown destroys (their procedures write to them).
    SRecorder m_recorder;
    SRecorder m_other;

    void TearDown() override
    {
        Platform::ShutdownUserInterface();
        Platform::ResetDisplaySwitches();
        Platform::SetForegroundOverride(false);
    }
};

// Runs under SDL's dummy driver (no screen).
class CDummyVideoTest : public CVideoTest
{
protected:
    void SetUp() override
    {
        Platform::ShutdownUserInterface();
        m_driver = std::make_unique<CScopedEnvironment>("SDL_VIDEODRIVER", "dummy");
        ASSERT_STREQ(Platform::GetVideoDriverName(), "dummy");
    }
    void TearDown() override
    {
        CVideoTest::TearDown();
        m_driver.reset();
    }

private:
    std::unique_ptr<CScopedEnvironment> m_driver;
};

// Runs on SDL's X11 driver against an Xvfb started once per test suite; OpenGL is Mesa's
// software renderer.
class CX11VideoTest : public CVideoTest
{
public:
    static void SetUpTestSuite() { StartServer(true); }
    static void TearDownTestSuite()
    {
        delete s_pServer;
        s_pServer = nullptr;
    }

protected:
    void SetUp() override
    {
        Platform::ShutdownUserInterface();
        m_pDisplay = std::make_unique<CScopedEnvironment>("DISPLAY", s_pServer->Display().c_str());
        m_pDriver = std::make_unique<CScopedEnvironment>("SDL_VIDEODRIVER", "x11");
        m_pSoftwareGL = std::make_unique<CScopedEnvironment>("LIBGL_ALWAYS_SOFTWARE", "1");
        ASSERT_STREQ(Platform::GetVideoDriverName(), "x11") << SDL_GetError();
    }
    void TearDown() override
    {
        CVideoTest::TearDown();
        m_pSoftwareGL.reset();
        m_pDriver.reset();
        m_pDisplay.reset();
    }
    static const CXvfb& Server() { return *s_pServer; }

    // Starts the program's server. Mesa's GLX stays loaded for the whole program: SDL unloads it
    // with its video between tests, and every test would pay for loading it again. (A library
    // that is not there only leaves the default.) The GL library it was set up against stays
    // with it, as in the game, which links it: a vendor library kept across a reload of the GL
    // library finds no GL visual. With `loadGLDriver` the server's rendering driver is loaded
    // before the program's first GL window, as the game loads it ahead of its window, and stays
    // for the program (Wgl.h, KeepRenderingDriversLoaded). Without that, a window of a GL class
    // made and destroyed without a context loads the driver and unloads it with the window, and
    // what Mesa keeps in the driver's own data is then reported as a leak of a module that no
    // longer exists.
    static void StartServer(bool loadGLDriver)
    {
        dlopen("libGL.so.1", RTLD_NOW | RTLD_NODELETE);
        dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_NODELETE);
        s_pServer = new CXvfb();
        if (!loadGLDriver)
            return;
        CScopedEnvironment display("DISPLAY", s_pServer->Display().c_str());
        CScopedEnvironment video("SDL_VIDEODRIVER", "x11");
        CScopedEnvironment softwareGL("LIBGL_ALWAYS_SOFTWARE", "1");
        Platform::CGLDriverLoad load;
        const bool started = load.Start();
        load.Finish();
        if (!started || !load.Answered() || Platform::LoadedRenderingDrivers().empty())
            ADD_FAILURE() << "Mesa's rendering driver did not load for the server " << s_pServer->Display();
    }

private:
    inline static CXvfb* s_pServer = nullptr;
    std::unique_ptr<CScopedEnvironment> m_pDisplay;
    std::unique_ptr<CScopedEnvironment> m_pDriver;
    std::unique_ptr<CScopedEnvironment> m_pSoftwareGL;
};
}
