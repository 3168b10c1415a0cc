// Cursors, the show counter, capture and mouse-leave tracking, icons.
#include "tests/platform/windows/UiTestSupport.h"

#include "platform/kernel/Kernel.h"

namespace PlatformTest
{
namespace
{
class CursorTest : public CDummyVideoTest
{
};

TEST_F(CursorTest, ShowCursorCountsAndShowsTheCursorFromZeroUp)
{
    // The engine's ShowCursorState: loop until the count is below 0, then until it is 0 or more.
    const int counts[] = {-1, -2, -1, 0, 1};
    const BOOL shows[] = {FALSE, FALSE, TRUE, TRUE, TRUE};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(ShowCursor(shows[i]), counts[i]);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), counts[i] >= 0 ? SDL_ENABLE : SDL_DISABLE) << "after call " << i;
    }
    // A NULL cursor hides it whatever the count.
    SetCursor(nullptr);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(CursorTest, SystemCursorsAreSharedHandlesAndUnknownOnesFail)
{
    const WORD ids[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643, 32644, 32645, 32646, 32648, 32649, 32650, 32651};
    for (WORD id : ids)
    {
        HCURSOR cursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(id));
        ASSERT_NE(cursor, nullptr) << id;
        EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(id)), cursor) << id;
        SetCursor(cursor);
        EXPECT_EQ(GetCursor(), cursor);
    }
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(32517)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // The program has no cursor resources: its hand cursor falls back to the system's.
    EXPECT_EQ(LoadCursorA(GetModuleHandleA(nullptr), IDC_HAND), nullptr);
    HCURSOR previous = GetCursor();
    EXPECT_EQ(SetCursor(reinterpret_cast<HCURSOR>(0x1234)), nullptr);
    EXPECT_EQ(GetCursor(), previous);
}

TEST_F(CursorTest, IconsOfTheProgramAndTheSystem)
{
    HICON application = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101));
    ASSERT_NE(application, nullptr);
    EXPECT_EQ(LoadIconW(GetModuleHandleA(nullptr), MAKEINTRESOURCEW(101)), application);
    HICON warning = LoadIconA(nullptr, IDI_WARNING);
    ASSERT_NE(warning, nullptr);
    EXPECT_NE(warning, application);
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(102)), nullptr);

    // Set as a window's icon, it is kept and handed back.
    SRecorder& recorder = m_recorder;
    HWND window = CreateRecordingWindow(recorder, 0, 0, 50, 50);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(application)), 0);
    EXPECT_EQ(SendMessageW(window, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(application));
}

TEST_F(CursorTest, CaptureAndLeaveTrackingFollowWindowsRules)
{
    SRecorder& first = m_recorder;
    SRecorder& second = m_other;
    HWND one = CreateRecordingWindow(first, 0, 0, 100, 100);
    HWND two = CreateRecordingWindow(second, 200, 0, 100, 100);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    PumpAll();

    EXPECT_EQ(SetCapture(one), nullptr);
    EXPECT_EQ(SetCapture(two), one); // the first one hears it lost the capture
    EXPECT_EQ(first.Only({WM_CAPTURECHANGED}), (std::vector<SMessage>{{WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(two)}}));
    EXPECT_EQ(GetCapture(), two);
    // WM_CANCELMODE's default handling ends it; so does destroying the window.
    SendMessageW(two, WM_CANCELMODE, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    SetCapture(two);
    DestroyWindow(two);
    EXPECT_EQ(GetCapture(), nullptr);

    // Tracking a window the pointer is not over answers at once; over it, the leave answers.
    first.messages.clear();
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, one, 0};
    ASSERT_TRUE(TrackMouseEvent(&track));
    PumpAll();
    EXPECT_EQ(first.Only({WM_MOUSELEAVE}).size(), 1u);
    PushWindowEvent(one, SDL_WINDOWEVENT_ENTER);
    PumpAll();
    first.messages.clear();
    ASSERT_TRUE(TrackMouseEvent(&track));
    PumpAll();
    EXPECT_TRUE(first.Only({WM_MOUSELEAVE}).empty());
    // Cancelled, a leave says nothing.
    TRACKMOUSEEVENT cancel{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_CANCEL, one, 0};
    ASSERT_TRUE(TrackMouseEvent(&cancel));
    PushWindowEvent(one, SDL_WINDOWEVENT_LEAVE);
    PumpAll();
    EXPECT_TRUE(first.Only({WM_MOUSELEAVE}).empty());

    TRACKMOUSEEVENT hover{sizeof(TRACKMOUSEEVENT), TME_HOVER, one, HOVER_DEFAULT};
    EXPECT_FALSE(TrackMouseEvent(&hover));
    TRACKMOUSEEVENT badSize{4, TME_LEAVE, one, 0};
    EXPECT_FALSE(TrackMouseEvent(&badSize));
    TRACKMOUSEEVENT gone{sizeof(TRACKMOUSEEVENT), TME_LEAVE, two, 0};
    EXPECT_FALSE(TrackMouseEvent(&gone));
}
}
}
