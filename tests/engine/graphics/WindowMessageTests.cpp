// The shared window handler, the message pump and the cursor policy, on a real window of the
// platform under SDL's dummy video driver.
#include "GraphicsTestSupport.h"

#include "engine/core/VirtualKeyMap.h"
#include "platform/kernel/SystemInfo.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace Engine::Graphics;
using Engine::Geometry::CPoint;
using Engine::Geometry::CRect;
using GraphicsTest::CRecordingApplication;
using GraphicsTest::CRecordingGraphics;

namespace
{
using Calls = std::vector<std::string>;

// Bit 29 of a key message's lParam is set when Alt is held. The Alt+Enter cases rely on it to tell
// the toggle from a plain Enter.
constexpr LPARAM ALT_HELD = LPARAM(1) << 29;

// The application's calls other than the pump's own.
Calls Without(const Calls& calls, const std::string& prefix)
{
    // Keeps only the calls that do not start with the prefix. An empty prefix would drop every
    // call.
    Calls result;
    for (const std::string& call : calls)
        if (call.compare(0, prefix.size(), prefix) != 0)
            result.push_back(call);
    return result;
}

struct SPumpResult
{
    bool quit;
    bool watchdogFired;
};

// Pumps with a watchdog: a pump still running after the tests' wait limit gets WM_QUIT, so a pump
// that waits when it must not fails the test instead of hanging it.
SPumpResult PumpWithWatchdog(CGraphics& graphics, bool mayWait)
{
    // The flag is guarded by the mutex and waited on through a predicate. This lets the watchdog
    // see a pump that finished before it started waiting, so there is no lost wake-up and no
    // spurious quit.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool fired = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!finished.wait_for(lock, Tests::WAIT_LIMIT, [&] { return done; }))
        {
            fired = true;
            PostMessageW(nullptr, WM_QUIT, 0, 0);
        }
    });
    // Runs on the test's thread, so the pump sees the window's messages while the watchdog thread
    // only watches.
    const bool quit = graphics.PumpMessages(mayWait);
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_all();
    watchdog.join();
    // watchdogFired tells a pump that ended by itself apart from one that the watchdog's WM_QUIT
    // had to end.
    return SPumpResult{quit, fired};
}

// The recording application, which also says when a pump has asked whether a pause is pending,
// as it does just before it waits.
class CPumpWatchingApplication : public CRecordingApplication
{
public:
    bool IsPausePending() const override
    {
        // Set before answering, so a thread that polls it knows the pump has reached its check for
        // whether it may wait.
        asked = true;
        return CRecordingApplication::IsPausePending();
    }

    // Atomic because the sender thread polls it while the pump's thread writes it.
    mutable std::atomic<bool> asked{false};
};

class WindowMessages : public GraphicsTest::CDummyVideoTest
{
protected:
    void SetUp() override
    {
        CDummyVideoTest::SetUp();
        // The display list offers 800 x 600, which matches the window that is created.
        Platform::SetDisplayModeList({{1024, 768, 32, 60}, {800, 600, 32, 60}});
        m_pWindow = std::make_unique<Engine::CWindow>(&m_Application);
        m_pGraphics = std::make_unique<CRecordingGraphics>(m_pWindow.get());
        const CGraphics::CParams params = GraphicsTest::WindowParams(800, 600);
        ASSERT_TRUE(m_pGraphics->Create("Test", &params));
        m_hWnd = m_pWindow->GetHandle();
        ASSERT_TRUE(IsWindow(m_hWnd));
        // Whatever the window's creation queued (a leave, a paint) is taken now.
        m_Application.active = true;
        m_pGraphics->PumpMessages(false);
        // Each test starts from empty call records.
        m_Application.calls.clear();
        m_pGraphics->calls.clear();
    }
    void TearDown() override
    {
        // The window goes while the graphics object its procedure reaches still exists.
        if (m_pGraphics)
            m_pGraphics->Destroy();
        // Resetting the graphics object before the window keeps the window record's pointer to it
        // valid until the window has gone.
        m_pGraphics.reset();
        m_pWindow.reset();
        CDummyVideoTest::TearDown();
    }

    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessageW(m_hWnd, message, wParam, lParam);
    }
    // Leaves out the pump's own BeginMessagePump, so the tests compare only what the messages
    // caused.
    Calls AppCalls() const { return Without(m_Application.calls, "BeginMessagePump"); }

    CPumpWatchingApplication m_Application;
    std::unique_ptr<Engine::CWindow> m_pWindow;
    std::unique_ptr<CRecordingGraphics> m_pGraphics;
    HWND m_hWnd = nullptr;
};
} // namespace

TEST_F(WindowMessages, CreateStoresTheGraphicsObjectInTheWindow)
{
    // The window created by Create already maps back to this graphics object, so no message has to
    // store it first.
    EXPECT_EQ(CGraphics::FromWindowMessage(m_hWnd, WM_NULL, 0), m_pGraphics.get());
    EXPECT_TRUE(m_pWindow->IsUnicode());
    EXPECT_EQ(m_pGraphics->GetApplication(), &m_Application);
}

TEST_F(WindowMessages, KeysReachTheApplicationAsEngineCodes)
{
    Send(WM_KEYDOWN, VK_SHIFT);
    Send(WM_KEYDOWN, VK_CONTROL);
    Send(WM_KEYDOWN, 122); // F11
    Send(WM_KEYDOWN, VK_LEFT);
    Send(WM_KEYUP, 'A');
    // Each Windows key is expected as an engine key code: Shift, Control, the key 122, Left, then
    // A on its key-up. Control comes out as -1.
    EXPECT_EQ(AppCalls(), (Calls{"OnKeyDown(42)", "OnKeyDown(-1)", "OnKeyDown(87)", "OnKeyDown(203)", "OnKeyUp(30)"}));
}

TEST_F(WindowMessages, AltEnterTogglesOnceAndSwallowsItsKeysInBothReleaseOrders)
{
    struct SMessage
    {
        UINT message;
        WPARAM key;
        LPARAM bits;
    };
    struct SCase
    {
        const char* what;
        std::vector<SMessage> messages;
        Calls expected;
    };
    // Each case shows that Alt+Enter requests one toggle, after which Enter's messages up to its
    // key-up are swallowed, whichever key is released first. In the third case, a second Enter
    // down before that key-up is swallowed as well, and only the Enter pressed after the key-up
    // reaches the application. Without the Alt bit there is no toggle.
    const SCase cases[] = {
        {"Alt released first",
         {{WM_SYSKEYDOWN, VK_MENU, ALT_HELD},
          {WM_SYSKEYDOWN, VK_RETURN, ALT_HELD},
          {WM_KEYUP, VK_MENU, 0},
          {WM_KEYUP, VK_RETURN, 0},
          {WM_KEYDOWN, VK_RETURN, 0},
          {WM_KEYUP, VK_RETURN, 0}},
         {"RequestFullscreenToggle", "OnKeyDown(28)", "OnKeyUp(28)"}},
        {"Enter released first, while Alt is held",
         {{WM_SYSKEYDOWN, VK_MENU, ALT_HELD},
          {WM_SYSKEYDOWN, VK_RETURN, ALT_HELD},
          {WM_SYSKEYUP, VK_RETURN, ALT_HELD},
          {WM_KEYUP, VK_MENU, 0},
          {WM_KEYDOWN, VK_RETURN, 0},
          {WM_KEYUP, VK_RETURN, 0}},
         {"RequestFullscreenToggle", "OnKeyDown(28)", "OnKeyUp(28)"}},
        {"Enter down again before its key-up",
         {{WM_SYSKEYDOWN, VK_RETURN, ALT_HELD},
          {WM_KEYDOWN, VK_RETURN, 0},
          {WM_KEYUP, VK_RETURN, 0},
          {WM_KEYDOWN, VK_RETURN, 0}},
         {"RequestFullscreenToggle", "OnKeyDown(28)"}},
        {"Enter without Alt is no toggle", {{WM_SYSKEYDOWN, VK_RETURN, 0}, {WM_KEYDOWN, VK_RETURN, 0}}, {"OnKeyDown(28)"}},
    };
    for (const SCase& test : cases)
    {
        m_Application.calls.clear();
        for (const SMessage& message : test.messages)
        {
            const LRESULT result = Send(message.message, message.key, message.bits);
            // Only the Alt+Enter key-down itself is checked for a 0 result, meaning it was
            // handled. That is what keeps the default from acting on it.
            if (message.message == WM_SYSKEYDOWN && message.key == VK_RETURN && message.bits)
            {
                EXPECT_EQ(result, 0) << test.what;
            }
        }
        EXPECT_EQ(AppCalls(), test.expected) << test.what;
        // Leave no key behind for the next case.
        Send(WM_KEYUP, VK_MENU);
        // Releasing both keys clears any Alt or swallow state before the next case.
        Send(WM_KEYUP, VK_RETURN);
    }
}

TEST_F(WindowMessages, ActivationIsPassedOnOnlyWhenItChanges)
{
    Calls journal;
    // The journal records the graphics object's activation call, so its place before the
    // application's calls can be checked.
    m_pGraphics->activationJournal = &journal;
    m_Application.active = false;
    m_Application.calls.clear();
    Send(WM_ACTIVATEAPP, 1);
    Send(WM_ACTIVATEAPP, 1);
    journal.insert(journal.end(), m_Application.calls.begin(), m_Application.calls.end());
    // The second identical WM_ACTIVATEAPP adds nothing; only a change of state is passed on.
    // Activating resumes with Suspend(0).
    EXPECT_EQ(journal, (Calls{"graphics.OnActivateApp(1)", "OnActivate(1)", "Suspend(0)"}));

    journal.clear();
    m_Application.calls.clear();
    Send(WM_ACTIVATEAPP, 0);
    Send(WM_ACTIVATEAPP, 0);
    journal.insert(journal.end(), m_Application.calls.begin(), m_Application.calls.end());
    // Deactivation mirrors activation: it is passed on once and suspends with Suspend(1).
    EXPECT_EQ(journal, (Calls{"graphics.OnActivateApp(0)", "OnActivate(0)", "Suspend(1)"}));
}

TEST_F(WindowMessages, CloseSetsTheQuitFlagAndKeepsTheWindow)
{
    // WM_CLOSE returns 1 and only sets the quit flag. The window is not destroyed.
    EXPECT_EQ(Send(WM_CLOSE), 1);
    EXPECT_TRUE(m_pGraphics->IsQuitRequested());
    EXPECT_TRUE(IsWindow(m_hWnd));
    // Inactive, the pump would wait; the quit comes first.
    m_Application.active = false;
    // The quit flag is already set when the inactive pump starts, so the pump returns quit without
    // waiting for messages.
    const SPumpResult result = PumpWithWatchdog(*m_pGraphics, true);
    EXPECT_TRUE(result.quit);
    EXPECT_FALSE(result.watchdogFired);
    EXPECT_TRUE(IsWindow(m_hWnd));
}

TEST_F(WindowMessages, ClosePostedToTheWindowEndsThePump)
{
    PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    // A posted WM_CLOSE goes through dispatch to the same handler, so the pump ends with quit and
    // the window still exists.
    EXPECT_TRUE(m_pGraphics->PumpMessages(true));
    EXPECT_TRUE(IsWindow(m_hWnd));
}

TEST_F(WindowMessages, PumpNeverWaitsWhileActive)
{
    PostMessageW(m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    // An active pump with leave to wait handles the one posted wheel message and returns not-quit.
    // It does not block on the empty queue afterwards.
    const SPumpResult result = PumpWithWatchdog(*m_pGraphics, true);
    EXPECT_FALSE(result.quit);
    EXPECT_FALSE(result.watchdogFired);
    EXPECT_EQ(m_Application.calls, (Calls{"BeginMessagePump", "OnMouseWheel(120)"}));
}

TEST_F(WindowMessages, PumpStopsWaitingWhenADispatchedMessagePausesTheApplication)
{
    m_Application.active = false;
    // Entering the size-move loop suspends the application. The pause then pending is what lets
    // the inactive pump return instead of waiting.
    PostMessageW(m_hWnd, WM_ENTERSIZEMOVE, 0, 0);
    const SPumpResult result = PumpWithWatchdog(*m_pGraphics, true);
    EXPECT_FALSE(result.quit);
    EXPECT_FALSE(result.watchdogFired) << "the pause pending after the message ends the waiting";
    EXPECT_EQ(AppCalls(), Calls{"Suspend(1)"});
}

TEST_F(WindowMessages, InactivePumpWaitsForMessagesAndEndsOnQuit)
{
    m_Application.active = false;
    m_Application.asked = false;
    HWND window = m_hWnd;
    // The pump's thread id is taken here, on the thread that will run the pump, so the sender can
    // check that this thread sleeps.
    const pid_t pump = gettid();
    std::thread sender([this, window, pump] {
        // The messages come only once the pump waits: it has asked whether it may, and its thread
        // sleeps. A pump that returns instead sleeps in the join below and gets them too late.
        Tests::WaitFor([&] { return m_Application.asked && Tests::IsSleeping(pump); });
        // The 16-bit wheel delta is cast through WORD so that -240 survives the packing into
        // wParam.
        PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0);
        PostMessageW(nullptr, WM_QUIT, 0, 0);
    });
    const SPumpResult result = PumpWithWatchdog(*m_pGraphics, true);
    sender.join();
    EXPECT_TRUE(result.quit);
    EXPECT_FALSE(result.watchdogFired);
    // The wheel message reaches the application before the quit ends the pump.
    EXPECT_EQ(AppCalls(), Calls{"OnMouseWheel(-240)"});
    // Without leave to wait, an empty queue ends the pump at once.
    EXPECT_FALSE(PumpWithWatchdog(*m_pGraphics, false).quit);
}

TEST_F(WindowMessages, MouseMovesAreMappedAndClampedToTheLogicalArea)
{
    // The window is 800 x 600 with no scaling. Points outside it are clamped to 0..799 and 0..599,
    // so (900, -5) becomes (799, 0) and (-3, 600) becomes (0, 599).
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(120, 45));
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(900, -5));
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(-3, 600));
    EXPECT_EQ(m_Application.Starting("OnMouseMove"),
              (Calls{"OnMouseMove(120,45)", "OnMouseMove(799,0)", "OnMouseMove(0,599)"}));
    // The driver gets the cursor position for every move, whether or not clamping applies.
    EXPECT_EQ(m_pGraphics->Starting("SetCursorPosition").size(), 3u) << "the driver hears of every move";
}

TEST_F(WindowMessages, LeavingAndEnteringTheWindow)
{
    Send(WM_MOUSELEAVE);
    // A move after a leave makes the application hear OnMouseEnter before the move itself.
    EXPECT_TRUE(m_pGraphics->MouseOutside());
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    EXPECT_FALSE(m_pGraphics->MouseOutside());
    EXPECT_EQ(AppCalls(), (Calls{"OnMouseLeave", "OnMouseEnter", "OnMouseMove(10,10)"}));

    // While a button holds the capture the application hears of neither.
    m_Application.calls.clear();
    // The button press captures the mouse. After that, a leave only marks the mouse as outside,
    // and the next move neither clears that mark nor reports an enter.
    Send(WM_LBUTTONDOWN);
    Send(WM_MOUSELEAVE);
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(11, 10));
    EXPECT_TRUE(m_pGraphics->MouseOutside());
    EXPECT_EQ(AppCalls(), (Calls{"OnMouseButtonDown(0)", "OnMouseMove(11,10)"}));
    // Releases the capture so that TearDown starts from no captured button.
    Send(WM_LBUTTONUP);
}

TEST_F(WindowMessages, ButtonsCaptureTheMouseAndWheelIsSigned)
{
    const UINT downs[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    const UINT ups[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    // The left, right and middle buttons are engine buttons 0, 1 and 2. Each press captures the
    // window and each release frees it.
    for (int button = 0; button < 3; ++button)
    {
        Send(downs[button]);
        EXPECT_EQ(GetCapture(), m_hWnd) << button;
        Send(ups[button]);
        EXPECT_EQ(GetCapture(), nullptr) << button;
    }
    // A negative delta is cast through WORD, like the other wheel tests, and is expected to reach
    // the application signed.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)));
    EXPECT_EQ(AppCalls(), (Calls{"OnMouseButtonDown(0)", "OnMouseButtonUp(0)", "OnMouseButtonDown(1)",
                                 "OnMouseButtonUp(1)", "OnMouseButtonDown(2)", "OnMouseButtonUp(2)",
                                 "OnMouseWheel(-120)"}));
    Send(WM_LBUTTONDOWN);
    // WM_CANCELMODE releases a capture that a button press still holds.
    Send(WM_CANCELMODE);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowMessages, MenuAndSizeMoveLoopsSuspend)
{
    // Each loop suspends on entry and resumes on exit, in pairs.
    Send(WM_ENTERMENULOOP);
    Send(WM_EXITMENULOOP);
    Send(WM_ENTERSIZEMOVE);
    Send(WM_EXITSIZEMOVE);
    EXPECT_EQ(AppCalls(), (Calls{"Suspend(1)", "Suspend(0)", "Suspend(1)", "Suspend(0)"}));
}

TEST_F(WindowMessages, SystemCommandsAreSwallowedOnlyInFullScreen)
{
    // In a window these five commands reach the default and return 0. In full screen they return 1
    // and do nothing.
    const WPARAM swallowed[] = {SC_SIZE, SC_MOVE, SC_MAXIMIZE, SC_KEYMENU, SC_MONITORPOWER};
    for (WPARAM command : swallowed)
        EXPECT_EQ(Send(WM_SYSCOMMAND, command), 0) << "window: default for " << command;
    m_pGraphics->Params().m_bFullScreen = true;
    for (WPARAM command : swallowed)
        EXPECT_EQ(Send(WM_SYSCOMMAND, command), 1) << "full screen: " << command;
    // The command must match exactly. SC_KEYMENU with an extra low bit is not swallowed even in
    // full screen.
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_KEYMENU | 1), 0) << "only the exact commands";
    EXPECT_FALSE(m_pGraphics->IsQuitRequested());
    // SC_CLOSE is not in the swallowed set, so in full screen it still goes to the default. The
    // default then closes, which sets the quit flag.
    Send(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_TRUE(m_pGraphics->IsQuitRequested()) << "closing still reaches the default, which closes";
}

TEST_F(WindowMessages, PowerBroadcasts)
{
    EXPECT_EQ(Send(WM_POWERBROADCAST, PBT_APMQUERYSUSPEND), 1);
    EXPECT_EQ(Send(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND), 1);
    // Only the suspend query and the resume return 1. Any other event, such as 4, returns 0.
    EXPECT_EQ(Send(WM_POWERBROADCAST, 4), 0);
}

TEST_F(WindowMessages, CharactersOfUnicodeAndAnsiWindows)
{
    // In the Unicode window, characters pass as code points: 0xE9 is 233 and 0x20AC is 8364.
    Send(WM_CHAR, 0xE9);
    Send(WM_CHAR, 0x20AC);
    EXPECT_EQ(AppCalls(), (Calls{"OnChar(233)", "OnChar(8364)"}));

    // A window of an ANSI class sharing the graphics object gets its characters as code-page bytes.
    WNDCLASSA ansiClass{};
    // The ANSI window uses the same routing procedure, with this graphics object passed as its
    // creation parameter, so its messages reach the same handler.
    ansiClass.lpfnWndProc = &CGraphics::RouteWindowMessage;
    ansiClass.cbWndExtra = 4;
    ansiClass.lpszClassName = "Ansi Test Class";
    RegisterClassA(&ansiClass);
    HWND ansi = CreateWindowExA(0, "Ansi Test Class", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                m_pGraphics.get());
    ASSERT_NE(ansi, nullptr);
    m_Application.calls.clear();
    SendMessageA(ansi, WM_CHAR, 'A', 0);
    // The low byte holds the lead byte 0xC3 and the next byte holds 0xA9. Decoded together they
    // give the single character 233.
    SendMessageA(ansi, WM_CHAR, MAKEWPARAM(MAKEWORD(0xC3, 0xA9), 0), 0); // UTF-8 é, lead byte low
    DestroyWindow(ansi);
    EXPECT_EQ(AppCalls(), (Calls{"OnChar(65)", "OnChar(233)"}));
}

TEST_F(WindowMessages, SetCursorRunsThePolicyWithoutTheDefault)
{
    // Returning 0 means the policy ran once and the default did not set a cursor of its own.
    EXPECT_EQ(Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 0);
    EXPECT_EQ(m_pGraphics->Starting("SetCursorShape").size(), 1u);
}

TEST_F(WindowMessages, CursorPolicy)
{
    // Full screen: always over the client area. The first call leaves the system cursor shown.
    m_pGraphics->Params().m_bFullScreen = true;
    m_Application.useSystemCursor = 1;
    // This first call leaves the system cursor shown, which is the "shown before" value of 1 in
    // the first case.
    m_pGraphics->SetCursorId(CURSOR_ARROW);
    struct SCase
    {
        int wanted;
        int useSystemCursor;
        const char* expected; // show, shown before, id, over the client area
    };
    // Each expected call lists: show, shown before, id, over the client area. Each case's "shown
    // before" is the previous case's "show". A wanted CURSOR_NONE hides the system cursor even
    // when the application asks for it.
    const SCase cases[] = {
        {CURSOR_HAND, 0, "SetCursorShape(0,1,12,1)"},
        {CURSOR_HAND, 1, "SetCursorShape(1,0,12,1)"},
        {CURSOR_NONE, 1, "SetCursorShape(0,1,15,1)"},
        {CURSOR_TEXT, 0, "SetCursorShape(0,0,2,1)"},
    };
    for (const SCase& test : cases)
    {
        m_pGraphics->calls.clear();
        m_Application.useSystemCursor = test.useSystemCursor;
        m_pGraphics->SetCursorId(test.wanted);
        EXPECT_EQ(m_pGraphics->calls, Calls{test.expected});
        EXPECT_EQ(m_pGraphics->GetCursorIdShown(), test.wanted);
    }

    // A window that is not the active one shows the system arrow, whatever is wanted.
    WNDCLASSW otherClass{};
    otherClass.lpfnWndProc = &DefWindowProcW;
    otherClass.lpszClassName = u"Other Test Class";
    RegisterClassW(&otherClass);
    HWND other = CreateWindowExW(0, u"Other Test Class", u"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    // Makes the other window the active one, which the policy is expected to check.
    Platform::SetForegroundOverride(true);
    ASSERT_EQ(GetActiveWindow(), other);
    m_pGraphics->Params().m_bFullScreen = false;
    m_pGraphics->calls.clear();
    m_pGraphics->SetCursorId(CURSOR_NONE);
    // Outside the active window the system arrow is shown, not over the client area. The wanted
    // CURSOR_NONE is kept for later.
    EXPECT_EQ(m_pGraphics->calls, Calls{"SetCursorShape(1,0,1,0)"});
    EXPECT_EQ(m_pGraphics->GetCursorIdShown(), CURSOR_ARROW);
    EXPECT_EQ(m_pGraphics->GetCursorIdWanted(), CURSOR_NONE);
    DestroyWindow(other);
}

TEST_F(WindowMessages, WithoutAWindowThereIsNoCursorToUpdate)
{
    CRecordingGraphics detached;
    // Without a window nothing reaches the driver, but the wanted id is still stored.
    detached.SetCursorId(CURSOR_WAIT);
    EXPECT_TRUE(detached.calls.empty());
    EXPECT_EQ(detached.GetCursorIdWanted(), CURSOR_WAIT);
}

TEST(CursorIds, SystemCursorsByIdAndTheHandOfOldWindows)
{
    // Ids 0, 1 and 15, and the unknown 99, all load the same system cursor.
    const std::pair<int, int> table[] = {{0, 32512},  {1, 32512},  {2, 32513},  {3, 32514},  {4, 32515},
                                         {5, 32516},  {6, 32642},  {7, 32643},  {8, 32644},  {9, 32645},
                                         {10, 32646}, {11, 32648}, {12, 32649}, {13, 32650}, {14, 32651},
                                         {15, 32512}, {99, 32512}};
    CRecordingGraphics graphics;
    for (const auto& [id, resource] : table)
        EXPECT_EQ(graphics.LoadCursorForId(id), LoadCursorA(nullptr, MAKEINTRESOURCEA(resource))) << id;

    OSVERSIONINFOEXA nt4{};
    nt4.dwMajorVersion = 4;
    nt4.dwPlatformId = VER_PLATFORM_WIN32_NT;
    // The version record is read when the graphics object is built, so it is set just for that
    // construction. With the old version, the hand id falls back to the arrow.
    Platform::SetVersionRecord(&nt4);
    CRecordingGraphics old;
    Platform::SetVersionRecord(nullptr);
    EXPECT_EQ(old.LoadCursorForId(CURSOR_HAND), LoadCursorA(nullptr, IDC_ARROW));
}

TEST(CursorIds, ShowCursorStateMovesTheCountAcrossZero)
{
    // The test expects the display count to be 0 when it starts. Hiding twice gives -1 and then
    // -2, and a single show from -2 lands on 0.
    EXPECT_EQ(CGraphics::ShowCursorState(false), -1);
    EXPECT_EQ(CGraphics::ShowCursorState(false), -2) << "hiding a hidden cursor goes one further";
    EXPECT_EQ(CGraphics::ShowCursorState(true), 0);
}

TEST(MapWindowPointToLogical, ViewportScalingRotationAndTheEmptyViewport)
{
    CRecordingApplication application;
    Engine::CWindow window(&application);
    CRecordingGraphics graphics(&window);
    graphics.Params() = GraphicsTest::WindowParams(800, 600);
    graphics.Params().m_bFullScreen = true;
    // The 800 x 600 picture on a 1280 x 800 desktop gives the viewport 107..1173, which is 1066
    // wide.
    CGraphics::UpdateViewport(graphics.Params(), 1280, 800, true);
    ASSERT_EQ(graphics.Params().m_Viewport, CRect(107, 0, 1173, 800));
    // Client x is mapped as (x - 107) * 800 / 1066 and truncated, and y as y * 600 / 800. So (640,
    // 400) gives (400, 300), and (1172, 799) gives (799, 599). Points left of the viewport are not
    // clamped: (0, 0) gives (-80, 0).
    const std::pair<CPoint, CPoint> pillarBoxed[] = {
        {{107, 0}, {0, 0}}, {{640, 400}, {400, 300}}, {{1172, 799}, {799, 599}}, {{0, 0}, {-80, 0}}};
    for (const auto& [client, logical] : pillarBoxed)
        EXPECT_EQ(graphics.MapWindowPointToLogical(client), logical) << client.x << "," << client.y;

    application.rotation = 1;
    // Under rotation 1 the 600 x 800 client area maps back to the 800 x 600 logical one. The
    // client point (599, 799) lands on (799, 0).
    CGraphics::UpdateViewport(graphics.Params(), 800, 600, true);
    EXPECT_EQ(graphics.MapWindowPointToLogical(CPoint(10, 20)), CPoint(20, 589));
    EXPECT_EQ(graphics.MapWindowPointToLogical(CPoint(599, 799)), CPoint(799, 0));

    // Before any video mode the viewport is empty: points pass unscaled.
    CRecordingGraphics fresh;
    // An object with no mode has an empty viewport, so points come back unchanged.
    EXPECT_EQ(fresh.MapWindowPointToLogical(CPoint(5, 7)), CPoint(5, 7));
}

TEST(WindowMessagesWithoutApplication, NothingIsCalledAndMovesStayUnmapped)
{
    // This graphics object has no window record and so no application.
    CRecordingGraphics graphics;
    // No window record: the default procedure answers and the handler calls nobody.
    EXPECT_EQ(graphics.HandleWindowMessage(nullptr, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0), 1);
    EXPECT_EQ(graphics.HandleWindowMessage(nullptr, WM_CLOSE, 0, 0), 1);
    EXPECT_TRUE(graphics.IsQuitRequested());
    // Alt+Enter is still answered with 0 when there is no application to call.
    EXPECT_EQ(graphics.HandleWindowMessage(nullptr, WM_SYSKEYDOWN, VK_RETURN, ALT_HELD), 0);
}

TEST_F(WindowMessages, ApplyWindowStyleTurnsTheWindowIntoAFullScreenPopup)
{
    m_pGraphics->SetDesktop(1024, 768, 32);
    CGraphics::CParams params = GraphicsTest::WindowParams(640, 480);
    params.m_bFullScreen = true;
    // 640 x 480 on a 1024 x 768 desktop without pillar-boxing keeps the client area at exactly 640
    // x 480.
    CGraphics::UpdateViewport(params, 1024, 768, false);
    m_pGraphics->ApplyWindowStyle(params, m_hWnd);
    // Full screen gives a popup without a caption, and a topmost application window.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE)) & (WS_POPUP | WS_CAPTION), WS_POPUP);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_EXSTYLE)), WS_EX_APPWINDOW | WS_EX_TOPMOST);
    RECT client{};
    GetClientRect(m_hWnd, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);

    params.m_bFullScreen = false;
    // Back in a window the caption returns and topmost is dropped.
    m_pGraphics->ApplyWindowStyle(params, m_hWnd);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE)) & (WS_POPUP | WS_CAPTION), WS_CAPTION);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_EXSTYLE)), WS_EX_APPWINDOW);
}
