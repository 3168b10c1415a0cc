// The engine's window wrapper and the version tests.
#include "GraphicsTestSupport.h"

#include "platform/kernel/SystemInfo.h"
#include "platform/windows/WindowObject.h"

#include <gtest/gtest.h>

#include <SDL.h>

namespace
{
// Record that NotingProcedure fills during WM_CREATE, so the test can see what the window
// procedure received at creation.
struct SCreated
{
    // Set to the record's own address on WM_CREATE, so comparing it with &created shows that the
    // pointer passed to Create reached the procedure.
    void* param = nullptr;
    bool unicodeRecord = false;
};

// Notes the creation parameter and whether the window is Unicode on WM_CREATE, and leaves every
// message, WM_CREATE included, to DefWindowProcW.
LRESULT NotingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
    {
        // On WM_CREATE, lParam points at the creation record; its lpCreateParams is the last
        // argument given to Create, here an SCreated.
        auto* created = static_cast<SCreated*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        created->param = created;
        created->unicodeRecord = IsWindowUnicode(window) != FALSE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Reads a title back from the SDL window behind the handle, whichever call set it.
const char* Title(HWND window)
{
    return SDL_GetWindowTitle(Platform::GetSdlWindow(window));
}

class WindowWrapper : public GraphicsTest::CDummyVideoTest
{
};
} // namespace

TEST(VersionTests, NtFamilyOfWindowsSevenAndTheCache)
{
    EXPECT_FALSE(Engine::IsWindows9x());
    EXPECT_TRUE(Engine::IsWindowsVistaOrLater());
    EXPECT_EQ(Engine::GetWindowsMajorVersion(), 6);

    // Once answered, the tests keep their answers for the process.
    OSVERSIONINFOEXA windows98{};
    windows98.dwMajorVersion = 4;
    windows98.dwMinorVersion = 10;
    windows98.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    // After the override, the two predicates keep the answers they first gave, while the major
    // version follows the new record and becomes 4.
    Platform::SetVersionRecord(&windows98);
    EXPECT_FALSE(Engine::IsWindows9x());
    EXPECT_TRUE(Engine::IsWindowsVistaOrLater());
    EXPECT_EQ(Engine::GetWindowsMajorVersion(), 4);
    // Clears the override so that later tests see the real record.
    Platform::SetVersionRecord(nullptr);
}

TEST_F(WindowWrapper, RegistersWideCreatesAndTitles)
{
    Engine::CWindow window;
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &NotingProcedure;
    windowClass.cbWndExtra = 4;
    windowClass.lpszClassName = "Wrapper Test Class \xC3\xA9";
    // The class is described in ANSI, yet the wrapper reports it as Unicode.
    EXPECT_NE(window.RegisterClass(windowClass), 0);
    EXPECT_TRUE(window.IsUnicode());

    SCreated created;
    ASSERT_TRUE(window.Create(WS_EX_APPWINDOW, windowClass.lpszClassName, WS_POPUP, 0, 0, 64, 48, nullptr, nullptr,
                              nullptr, &created));
    HWND handle = window.GetHandle();
    EXPECT_EQ(created.param, &created) << "WM_CREATE carries the creation parameter";
    EXPECT_TRUE(created.unicodeRecord);
    EXPECT_TRUE(window.IsUnicodeWindow(handle));

    window.SetTitle(handle, "Moravel \xE2\x80\x94 \xC3\xA9t\xC3\xA9");
    // The escaped bytes must come back from SDL unchanged, and so must an empty title.
    EXPECT_STREQ(Title(handle), "Moravel \xE2\x80\x94 \xC3\xA9t\xC3\xA9");
    window.SetTitle(handle, "");
    EXPECT_STREQ(Title(handle), "");

    // Another window counts by its own class: an ANSI one gets its title through the ANSI call.
    WNDCLASSA ansiClass{};
    ansiClass.lpfnWndProc = &DefWindowProcA;
    ansiClass.lpszClassName = "Wrapper Ansi Class";
    RegisterClassA(&ansiClass);
    HWND ansi = CreateWindowExA(0, "Wrapper Ansi Class", "", WS_POPUP, 0, 0, 32, 32, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(ansi, nullptr);
    // SetTitle goes by the target window's own class, not by the wrapper's class.
    EXPECT_FALSE(window.IsUnicodeWindow(ansi));
    window.SetTitle(ansi, "\xC3\xA9t\xC3\xA9");
    EXPECT_STREQ(Title(ansi), "\xC3\xA9t\xC3\xA9");
    DestroyWindow(ansi);

    window.Destroy();
    // Destroy clears the stored handle and also destroys the window itself.
    EXPECT_EQ(window.GetHandle(), nullptr);
    EXPECT_FALSE(IsWindow(handle));
    // Classes outlive the test; the next run registers this one afresh.
    EXPECT_TRUE(UnregisterClassA(windowClass.lpszClassName, nullptr));
}

TEST_F(WindowWrapper, TooLongAClassNameIsRefused)
{
    Engine::CWindow window;
    const std::string name(200, 'x');
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.lpszClassName = name.c_str();
    // A 200-character name is refused: registration returns 0.
    EXPECT_EQ(window.RegisterClass(windowClass), 0);
}

TEST_F(WindowWrapper, UnknownClassCreatesNothing)
{
    Engine::CWindow window;
    EXPECT_FALSE(window.Create(0, "No Such Class", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
    // Create fails for a class that was never registered, and the handle stays null.
    EXPECT_EQ(window.GetHandle(), nullptr);
}
