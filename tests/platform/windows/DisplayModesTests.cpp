// Display modes under the dummy driver: SDL's list, the test switches and ChangeDisplaySettings.
#include "tests/platform/windows/UiTestSupport.h"

namespace PlatformTest
{
namespace
{
// Adds nothing to the dummy-video fixture. CVideoTest::TearDown resets the display switches, so a
// list, desktop or failure set in one test does not reach the next.
class DisplayModesTest : public CDummyVideoTest
{
};

// The four DEVMODEA fields the tests check, compared field by field. PrintTo lets gtest print a
// mismatch as, for example, "800x600x32 75 Hz".
struct SMode
{
    DWORD width, height, bits, refresh;
    bool operator==(const SMode& other) const
    {
        return width == other.width && height == other.height && bits == other.bits && refresh == other.refresh;
    }
};

void PrintTo(const SMode& mode, std::ostream* out)
{
    *out << mode.width << "x" << mode.height << "x" << mode.bits << " " << mode.refresh << " Hz";
}

// Asks for mode 0, 1, 2 and so on until EnumDisplaySettingsA fails. The list therefore ends at the
// first missing index, and an empty list gives no modes. One DEVMODEA is reused for every call.
std::vector<SMode> Enumerate()
{
    std::vector<SMode> modes;
    DEVMODEA mode{};
    for (DWORD i = 0; EnumDisplaySettingsA(nullptr, i, &mode); ++i)
        modes.push_back(SMode{mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel, mode.dmDisplayFrequency});
    return modes;
}

// A failed query gives an all-zero SMode, which is what the empty-list case expects.
SMode Current()
{
    DEVMODEA mode{};
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode))
        return SMode{};
    return SMode{mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel, mode.dmDisplayFrequency};
}

// Flags all four fields as wanted. A refresh of 0 lets ChangeDisplaySettingsA take the first
// listed mode of that size and depth.
DEVMODEA Wanted(DWORD width, DWORD height, DWORD bits, DWORD refresh = 0)
{
    DEVMODEA mode{};
    mode.dmSize = sizeof(mode);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmBitsPerPel = bits;
    mode.dmDisplayFrequency = refresh;
    return mode;
}

TEST_F(DisplayModesTest, TheModesAreTheUsualSizesThatFitOnTheDesktopAtItsDepthAndRefresh)
{
    // The dummy driver's desktop is one XRGB mode of depth 24, which reads as 32 bits.
    const std::vector<SMode> modes = Enumerate();
    // Each usual size up to the 1024 x 768 desktop, all at its 32 bits and its refresh of 0. The
    // list ends with the desktop's own size.
    EXPECT_EQ(modes, (std::vector<SMode>{{640, 480, 32, 0},
                                         {720, 480, 32, 0},
                                         {720, 576, 32, 0},
                                         {800, 600, 32, 0},
                                         {1024, 600, 32, 0},
                                         {1024, 768, 32, 0}}));
    EXPECT_EQ(Current(), (SMode{1024, 768, 32, 0}));
    DEVMODEA mode{};
    // Only the default display is known, so a second display name enumerates nothing.
    EXPECT_FALSE(EnumDisplaySettingsA("\\\\.\\DISPLAY2", 0, &mode));

    struct SCase
    {
        SMode desktop;
        std::vector<SMode> modes;
    };
    // Each case gives a desktop and the list derived from it. At 1366 x 768 the wider usual sizes
    // up to the desktop join the list. At 1000 x 700 the 1024-wide sizes do not fit, so the list
    // stops after 800 x 600 and the desktop follows. At 600 x 400 no usual size fits, and the
    // desktop is the whole list. Every mode takes the desktop's depth and refresh.
    const SCase cases[] = {
        {{1366, 768, 32, 60},
         {{640, 480, 32, 60},
          {720, 480, 32, 60},
          {720, 576, 32, 60},
          {800, 600, 32, 60},
          {1024, 600, 32, 60},
          {1024, 768, 32, 60},
          {1280, 720, 32, 60},
          {1280, 768, 32, 60},
          {1360, 768, 32, 60},
          {1366, 768, 32, 60}}},
        // A desktop of no usual size is offered in its place among them.
        {{1000, 700, 16, 75}, {{640, 480, 16, 75}, {720, 480, 16, 75}, {720, 576, 16, 75}, {800, 600, 16, 75}, {1000, 700, 16, 75}}},
        {{600, 400, 32, 0}, {{600, 400, 32, 0}}},
    };
    for (const SCase& c : cases)
    {
        // Replaces the dummy desktop. The list is derived again from the new one.
        Platform::SetDesktopDisplayMode({c.desktop.width, c.desktop.height, c.desktop.bits, c.desktop.refresh});
        EXPECT_EQ(Enumerate(), c.modes);
        EXPECT_EQ(Current(), c.desktop);
    }
}

TEST_F(DisplayModesTest, SwitchesSetTheListTheDesktopAndFailure)
{
    // An explicit list replaces the derived one. The desktop need not be in it: 1280 x 1024 is
    // not, yet it is still reported as current.
    Platform::SetDisplayModeList({{800, 600, 16, 60}, {800, 600, 32, 75}, {800, 600, 32, 85}, {1024, 768, 32, 0}});
    Platform::SetDesktopDisplayMode({1280, 1024, 32, 60});
    EXPECT_EQ(Enumerate(), (std::vector<SMode>{{800, 600, 16, 60}, {800, 600, 32, 75}, {800, 600, 32, 85},
                                               {1024, 768, 32, 0}}));
    EXPECT_EQ(Current(), (SMode{1280, 1024, 32, 60}));

    DEVMODEA wanted = Wanted(800, 600, 32, 85);
    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, CDS_FULLSCREEN | CDS_TEST), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Current(), (SMode{1280, 1024, 32, 60})); // only tested
    // Without CDS_TEST the switch happens, and the current mode becomes the one asked for.
    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Current(), (SMode{800, 600, 32, 85}));
    // A null mode with no flags restores the desktop.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Current(), (SMode{1280, 1024, 32, 60}));

    // A refresh of 0 takes the first mode of the size and depth.
    wanted = Wanted(800, 600, 32, 0);
    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    // Refresh 0 for 800 x 600 x 32 matches the 75 Hz and 85 Hz entries, and list order picks 75.
    EXPECT_EQ(Current(), (SMode{800, 600, 32, 75}));

    // None of these is listed. 1000 x 700 is not a listed size, 1024 x 768 is listed only at 32
    // bits, and 800 x 600 x 32 has no 100 Hz entry. Each gives DISP_CHANGE_BADMODE.
    const DEVMODEA unknown[] = {Wanted(1000, 700, 32), Wanted(1024, 768, 16), Wanted(800, 600, 32, 100)};
    for (DEVMODEA mode : unknown)
        EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
    // The mode is listed, so the result comes from the flag alone: 0x40 is refused with
    // DISP_CHANGE_BADFLAGS.
    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, 0x40), DISP_CHANGE_BADFLAGS);

    Platform::SetDisplayChangeFails(true);
    // While the failure switch is on, both switching and restoring fail, and the mode set earlier
    // stays current.
    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, CDS_FULLSCREEN), DISP_CHANGE_FAILED);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_FAILED);
    EXPECT_EQ(Current(), (SMode{800, 600, 32, 75}));
    Platform::SetDisplayChangeFails(false);

    // An empty list, as a machine whose modes cannot be read: no modes, a zero desktop.
    Platform::ResetDisplaySwitches();
    // ResetDisplaySwitches first clears the failure switch and the earlier list and desktop. An
    // empty list then stands for modes that cannot be read.
    Platform::SetDisplayModeList({});
    EXPECT_TRUE(Enumerate().empty());
    EXPECT_EQ(Current(), (SMode{0, 0, 0, 0}));
}

// Switching to a mode changes no real screen. The SDL window goes full screen over the 1024 x 768
// desktop, while the Win32 side reports a client area of the mode's size whose origin is the
// screen origin.
TEST_F(DisplayModesTest, FullScreenAppliesToTheProgramsWindow)
{
    SRecorder& recorder = m_recorder;
    HWND window = CreateRecordingWindow(recorder, 10, 20, 320, 240);
    ASSERT_NE(window, nullptr);
    SDL_Window* sdl = Platform::GetSdlWindow(window);
    DEVMODEA mode = Wanted(800, 600, 32);
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Current(), (SMode{800, 600, 32, 0}));
    // The monitor keeps its mode: the window covers the desktop, and the program sees a client
    // area and a screen of the mode's size.
    EXPECT_EQ(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
    int width = 0, height = 0;
    SDL_GetWindowSize(sdl, &width, &height);
    // SDL reports the desktop's size, not the mode's 800 x 600.
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(window, &origin));
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    // Placing the window meanwhile says where it goes afterwards.
    ASSERT_TRUE(SetWindowPos(window, HWND_NOTOPMOST, 30, 40, 400, 300, SWP_SHOWWINDOW));
    SDL_GetWindowSize(sdl, &width, &height);
    EXPECT_EQ(width, 1024);
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 800);

    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    // Restoring the desktop clears SDL's full-screen flag along with returning the current mode to
    // 1024 x 768.
    EXPECT_FALSE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN);
    EXPECT_EQ(Current(), (SMode{1024, 768, 32, 0}));
    int x = 0, y = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    SDL_GetWindowSize(sdl, &width, &height);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
}

// Mouse positions in the window showing a mode come back in the mode's client coordinates: the
// picture scaled over the 1024 x 768 screen, or beside bars (1024 x 600 leaves 84 rows above and
// below), where the pointer counts as being on the picture's nearest edge.
TEST_F(DisplayModesTest, MousePositionsComeBackInTheModesClientArea)
{
    // A mode size, a pointer position in the 1024 x 768 SDL window, and the client position
    // expected from it. For example, 640 x 480 scales 160, 96 to 160·640/1024 = 100 and 96·480/768
    // = 60. 1023, 767 under 800 x 600 gives 799.2 and 599.2, reported as 799, 599. At 1024 x 600
    // there is no horizontal scaling; rows 84 to 683 hold the picture, and 20 and 760 clamp to
    // rows 0 and 599.
    struct SCase
    {
        DWORD width, height;
        int screenX, screenY;
        int clientX, clientY;
    };
    const SCase cases[] = {
        {800, 600, 0, 0, 0, 0},         {800, 600, 1023, 767, 799, 599}, {800, 600, 512, 384, 400, 300},
        {640, 480, 160, 96, 100, 60},   {1024, 600, 100, 84, 100, 0},    {1024, 600, 100, 683, 100, 599},
        {1024, 600, 100, 20, 100, 0},   {1024, 600, 100, 760, 100, 599},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.screenX) +
                     ", " + std::to_string(c.screenY));
        SRecorder& recorder = m_recorder;
        HWND window = CreateRecordingWindow(recorder, 0, 0, 320, 240);
        ASSERT_NE(window, nullptr);
        DEVMODEA mode = Wanted(c.width, c.height, 32);
        ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
        // Takes the messages of creation and of the mode switch, then forgets them, so only the
        // pushed input is compared.
        PumpAll();
        recorder.messages.clear();
        PushMotion(window, c.screenX, c.screenY);
        PushButton(window, true, SDL_BUTTON_LEFT, c.screenX, c.screenY);
        PushButton(window, false, SDL_BUTTON_LEFT, c.screenX, c.screenY);
        PumpAll();
        const LPARAM at = MAKELPARAM(c.clientX, c.clientY);
        EXPECT_EQ(recorder.Only({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}),
                  (std::vector<SMessage>{{WM_MOUSEMOVE, 0, at}, {WM_LBUTTONDOWN, MK_LBUTTON, at}, {WM_LBUTTONUP, 0, at}}));
        POINT cursor{};
        // The cursor position is reported in the same mode coordinates as the client positions,
        // because the mode's client area starts at the screen origin.
        ASSERT_TRUE(GetCursorPos(&cursor));
        EXPECT_EQ(cursor.x, c.clientX);
        EXPECT_EQ(cursor.y, c.clientY);
        // Each case restores the desktop and destroys its window, so the next case starts from the
        // desktop with a new window. The final PumpAll takes the destruction's messages.
        ASSERT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
        ASSERT_TRUE(DestroyWindow(window));
        PumpAll();
    }
}
}
}
