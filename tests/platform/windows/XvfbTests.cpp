// The user-interface half on a real X server: an Xvfb started by the test (24-bit depth), with
// SDL's X11 driver. The scripted input, the presentation, the clipboard, the display mode and the
// GL-capable window classes.
#include "tests/platform/windows/UiTestSupport.h"
#include "tests/support/RunTool.h"
#include "tests/support/WaitFor.h"

#include "platform/kernel/Kernel.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

namespace PlatformTest
{
namespace
{
class XvfbTest : public CX11VideoTest
{
};

TEST_F(XvfbTest, ScriptedInputReachesTheProcedureAsWindowsMessages)
{
    // Away from the pointer, which the server puts in the middle of its screen.
    SRecorder& recorder = m_recorder;
    HWND window = CreateRecordingWindow(recorder, 0, 0, 200, 150, u"Recording Window X11");
    ASSERT_NE(window, nullptr);
    RunInputScript(window, recorder);
}

TEST_F(XvfbTest, PresentedRectanglesFollowTheRowConventionInTheWindow)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.cbWndExtra = 4;
    windowClass.lpszClassName = "Software Rendering Class";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(WS_EX_APPWINDOW, "Software Rendering Class", "", WS_POPUP | WS_VISIBLE, 0, 0, 64,
                                  48, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    CheckDibPresentation(window);
}

TEST_F(XvfbTest, TheServersDepth24ModeReadsAs32BitsAndCanBeSwitchedTo)
{
    DEVMODEA desktop{};
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &desktop));
    EXPECT_EQ(desktop.dmPelsWidth, 1024u);
    EXPECT_EQ(desktop.dmPelsHeight, 768u);
    EXPECT_EQ(desktop.dmBitsPerPel, 32u);
    // The server has one mode; the usual smaller ones are offered beside it, at its depth.
    std::vector<std::pair<DWORD, DWORD>> sizes;
    DEVMODEA mode{};
    for (DWORD i = 0; EnumDisplaySettingsA(nullptr, i, &mode); ++i)
    {
        sizes.emplace_back(mode.dmPelsWidth, mode.dmPelsHeight);
        EXPECT_EQ(mode.dmBitsPerPel, 32u);
    }
    EXPECT_EQ(sizes, (std::vector<std::pair<DWORD, DWORD>>{
                         {640, 480}, {720, 480}, {720, 576}, {800, 600}, {1024, 600}, {1024, 768}}));

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.lpszClassName = "Full Screen Test Class";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "Full Screen Test Class", "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, 5, &mode));
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_TRUE(SDL_GetWindowFlags(Platform::GetSdlWindow(window)) & SDL_WINDOW_FULLSCREEN);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_FALSE(SDL_GetWindowFlags(Platform::GetSdlWindow(window)) & SDL_WINDOW_FULLSCREEN);
    mode.dmBitsPerPel = 16;
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
}

// Without a window manager too, a window showing a smaller mode covers the whole screen: the
// server's pointer in its lower right part is over the window, and comes back in the mode's
// coordinates. Back on the desktop, the window has its own size again.
TEST_F(XvfbTest, AWindowInASmallerModeCoversTheScreen)
{
    SRecorder& recorder = m_recorder;
    HWND window = CreateRecordingWindow(recorder, 0, 0, 320, 240, u"Recording Window X11");
    ASSERT_NE(window, nullptr);
    DEVMODEA mode{};
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = 800;
    mode.dmPelsHeight = 600;
    ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    const auto pointerAt = [&](int x, int y)
    {
        recorder.messages.clear();
        SDL_WarpMouseGlobal(x, y);
        std::vector<SMessage> moves;
        Tests::WaitFor([&] {
            PumpAll();
            moves = recorder.Only({WM_MOUSEMOVE});
            return !moves.empty();
        });
        return moves.empty() ? SMessage{0, 0, 0} : moves.back();
    };
    PumpAll();
    // (1000, 700) of the screen is (781, 547) of the 800 x 600 picture scaled by 1.28.
    EXPECT_EQ(pointerAt(1000, 700), (SMessage{WM_MOUSEMOVE, 0, MAKELPARAM(781, 547)}));
    EXPECT_FALSE(recorder.mouseOutside);
    EXPECT_EQ(pointerAt(10, 10), (SMessage{WM_MOUSEMOVE, 0, MAKELPARAM(8, 8)}));

    ASSERT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    PumpAll();
    // The screen's pointer at (300, 200) is over the 320 x 240 window again, 1:1.
    EXPECT_EQ(pointerAt(300, 200), (SMessage{WM_MOUSEMOVE, 0, MAKELPARAM(300, 200)}));
    // And (1000, 700) is off it.
    recorder.messages.clear();
    SDL_WarpMouseGlobal(1000, 700);
    EXPECT_TRUE(Tests::WaitFor([&] {
        PumpAll();
        return recorder.mouseOutside;
    }));
}

TEST_F(XvfbTest, StylesAndTopmostReachTheXWindow)
{
    SRecorder& recorder = m_recorder;
    HWND window = CreateRecordingWindow(recorder, 0, 0, 160, 120, u"Recording Window X11");
    ASSERT_NE(window, nullptr);
    SDL_Window* sdl = Platform::GetSdlWindow(window);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS); // WS_POPUP
    SetWindowLongW(window, GWL_STYLE, 0x10CA0000);                // caption: bordered, fixed size
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS);
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_RESIZABLE);
    ASSERT_TRUE(SetWindowPos(window, HWND_TOPMOST, 30, 40, 200, 100, SWP_SHOWWINDOW));
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_ALWAYS_ON_TOP);
    ASSERT_TRUE(SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_ALWAYS_ON_TOP);
    SetWindowLongW(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_BORDERLESS);
}

LRESULT PlainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(XvfbTest, WindowsOfTheGLClassesAreGLCapableAndOthersAreNot)
{
    const char16_t* const names[] = {u"Direct3D8 Rendering Class", u"OpenGL Rendering Class", u"Software Rendering Class"};
    const bool gl[] = {true, true, false};
    for (int i = 0; i < 3; ++i)
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &PlainProcedure;
        windowClass.cbWndExtra = 4;
        windowClass.lpszClassName = names[i];
        RegisterClassW(&windowClass);
        HWND window = CreateWindowExW(0, names[i], u"", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr) << i << ": " << SDL_GetError();
        EXPECT_EQ((SDL_GetWindowFlags(Platform::GetSdlWindow(window)) & SDL_WINDOW_OPENGL) != 0, gl[i]) << i;
        DestroyWindow(window);
    }
    // Windows of the GL classes without a context leave the rendering driver loaded, as it was
    // loaded before them: nothing is unloaded under the program's tests.
    Platform::ShutdownUserInterface();
    EXPECT_FALSE(Platform::LoadedRenderingDrivers().empty());
}

std::u16string ReadUnicodeClipboard()
{
    std::u16string text;
    if (!OpenClipboard(nullptr))
        return u"<not opened>";
    if (IsClipboardFormatAvailable(CF_UNICODETEXT))
    {
        HANDLE block = GetClipboardData(CF_UNICODETEXT);
        if (const auto* units = static_cast<const char16_t*>(GlobalLock(block)))
        {
            text = units;
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

std::string ReadAnsiClipboard()
{
    std::string text;
    if (!OpenClipboard(nullptr))
        return "<not opened>";
    HANDLE block = GetClipboardData(CF_TEXT);
    if (const auto* bytes = static_cast<const char*>(GlobalLock(block)))
    {
        text = bytes;
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

// What the engine's SetClipboardText does: both formats, each in a block of its own.
void WriteClipboard(const std::u16string& text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL wide = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (text.size() + 1) * sizeof(char16_t));
    memcpy(GlobalLock(wide), text.c_str(), (text.size() + 1) * sizeof(char16_t));
    GlobalUnlock(wide);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, wide), wide);
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    HGLOBAL narrow = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<SIZE_T>(bytes));
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, static_cast<char*>(GlobalLock(narrow)), bytes, nullptr, nullptr);
    GlobalUnlock(narrow);
    EXPECT_EQ(SetClipboardData(CF_TEXT, narrow), narrow);
    EXPECT_EQ(GlobalFree(wide), wide); // the clipboard owns it now
    ASSERT_TRUE(CloseClipboard());
}

TEST_F(XvfbTest, ClipboardTextRoundTripsInBothForms)
{
    const std::u16string text = u"Zo\u00eb \u20ac 5 \U0001F600";
    WriteClipboard(text);
    EXPECT_EQ(ReadUnicodeClipboard(), text);
    EXPECT_EQ(ReadAnsiClipboard(), "Zo\xC3\xAB \xE2\x82\xAC 5 \xF0\x9F\x98\x80");
    // What the X server holds is what other programs see.
    char* seen = SDL_GetClipboardText();
    EXPECT_STREQ(seen, "Zo\xC3\xAB \xE2\x82\xAC 5 \xF0\x9F\x98\x80");
    SDL_free(seen);

    // Text put by another program arrives in both forms.
    SDL_SetClipboardText("from elsewhere");
    EXPECT_EQ(ReadUnicodeClipboard(), u"from elsewhere");
    EXPECT_EQ(ReadAnsiClipboard(), "from elsewhere");

    // Emptied, there is no text in either form.
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(CloseClipboard());
}

TEST_F(XvfbTest, AScreenIsMissingOnlyWhenSdlFellBackToADriverWithoutOneUnasked)
{
    const std::string server = std::getenv("DISPLAY");
    const struct
    {
        const char* m_pName;
        const char* m_pDisplay;
        const char* m_pDriver;
        const char* m_pProblem; // the start of the reason, null: there is a screen
    } cases[] = {
        {"the server, chosen by SDL", server.c_str(), nullptr, nullptr},
        {"the server, named", server.c_str(), "x11", nullptr},
        {"no display, no driver named", nullptr, nullptr,
         "DISPLAY and WAYLAND_DISPLAY are not set; start the program in a desktop session"},
        {"a display that cannot be opened", ":97", nullptr, "the display that DISPLAY or WAYLAND_DISPLAY names"},
        {"no display, x11 named", nullptr, "x11", "no video driver starts: "},
        {"no display, a screenless driver named", nullptr, "dummy", nullptr},
    };
    CScopedEnvironment noWayland("WAYLAND_DISPLAY", nullptr);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        Platform::ShutdownUserInterface();
        CScopedEnvironment display("DISPLAY", c.m_pDisplay);
        CScopedEnvironment driver("SDL_VIDEODRIVER", c.m_pDriver);
        const char* problem = Platform::GetDisplayProblem();
        if (!c.m_pProblem)
            EXPECT_EQ(problem, nullptr) << problem;
        else
            EXPECT_EQ(std::string(problem ? problem : "").rfind(c.m_pProblem, 0), 0u) << (problem ? problem : "null");
    }
    Platform::ShutdownUserInterface();
}

// A window shown, its messages handled, and closed; false when it could not be made.
bool ShowAWindow()
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.lpszClassName = "Shown Window Class";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "Shown Window Class", "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr, nullptr,
                                  nullptr, nullptr);
    if (!window)
        return false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    DestroyWindow(window);
    return true;
}

// Without a session bus the video starts, and a window shows, with the bus address in the
// environment as it was before: none stays none, an address stays that address.
TEST_F(XvfbTest, StartingTheVideoLeavesTheBusAddressAsItWas)
{
    ForEachBusAddressWithoutABus([](const char* address) {
        ASSERT_STREQ(Platform::GetVideoDriverName(), "x11") << SDL_GetError();
        ASSERT_TRUE(ShowAWindow());
        EXPECT_EQ(BusAddress(), address ? address : "(none)");
    });
}

// SDL looks for the session bus once per process, at its first video start: what that start does
// is seen in a process of its own, which runs the child half below (disabled in ordinary runs).
TEST_F(XvfbTest, TheFirstVideoStartWithoutASessionBusForksNothing)
{
    CTestFolder runtime; // no "bus" socket in it
    CScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", runtime.Path().c_str());
    CScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    EXPECT_EQ(Tests::RunProgram({"/proc/self/exe", "--gtest_filter=BusChild.DISABLED_FirstVideoStart",
                                 "--gtest_also_run_disabled_tests"}),
              0)
        << "run the test BusChild.DISABLED_FirstVideoStart alone (with --gtest_also_run_disabled_tests) for its "
           "output";
}

// The child half: the process's first video start and a window shown, counting every fork of the
// process from the start of the test.
std::atomic<int> g_Forks{0};
TEST(BusChild, DISABLED_FirstVideoStart)
{
    ASSERT_EQ(pthread_atfork([] { ++g_Forks; }, nullptr, nullptr), 0);
    ASSERT_STREQ(Platform::GetVideoDriverName(), "x11") << SDL_GetError();
    ASSERT_TRUE(ShowAWindow());
    EXPECT_EQ(g_Forks.load(), 0);
    EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    Platform::ShutdownUserInterface();
}
}
}
