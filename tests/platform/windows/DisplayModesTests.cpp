// Display modes under the dummy driver: SDL's list, the test switches and ChangeDisplaySettings.
#include "tests/platform/windows/UiTestSupport.h"

namespace PlatformTest
{
namespace
{
class DisplayModesTest : public CDummyVideoTest
{
};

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

std::vector<SMode> Enumerate()
{
    std::vector<SMode> modes;
    DEVMODEA mode{};
    for (DWORD i = 0; EnumDisplaySettingsA(nullptr, i, &mode); ++i)
        modes.push_back(SMode{mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel, mode.dmDisplayFrequency});
    return modes;
}

SMode Current()
{
    DEVMODEA mode{};
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode))
        return SMode{};
    return SMode{mode.dmPelsWidth, mode.dmPelsHeight, mode.dmBitsPerPel, mode.dmDisplayFrequency};
}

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

TEST_F(DisplayModesTest, SdlModesOfFourBytesReadAs32Bits)
{
    // The dummy driver offers one XRGB mode of depth 24.
    const std::vector<SMode> modes = Enumerate();
    ASSERT_FALSE(modes.empty());
    for (const SMode& mode : modes)
        EXPECT_EQ(mode.bits, 32u);
    EXPECT_EQ(Current(), modes.front());
    DEVMODEA mode{};
    EXPECT_FALSE(EnumDisplaySettingsA("\\\\.\\DISPLAY2", 0, &mode));
}

TEST_F(DisplayModesTest, SwitchesSetTheListTheDesktopAndFailure)
{
    Platform::SetDisplayModeList({{800, 600, 16, 60}, {800, 600, 32, 75}, {800, 600, 32, 85}, {1024, 768, 32, 0}});
    Platform::SetDesktopDisplayMode({1280, 1024, 32, 60});
    EXPECT_EQ(Enumerate(), (std::vector<SMode>{{800, 600, 16, 60}, {800, 600, 32, 75}, {800, 600, 32, 85},
                                               {1024, 768, 32, 0}}));
    EXPECT_EQ(Current(), (SMode{1280, 1024, 32, 60}));

    DEVMODEA wanted = Wanted(800, 600, 32, 85);
    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, CDS_FULLSCREEN | CDS_TEST), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Current(), (SMode{1280, 1024, 32, 60})); // only tested
    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Current(), (SMode{800, 600, 32, 85}));
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Current(), (SMode{1280, 1024, 32, 60}));

    // A refresh of 0 takes the first mode of the size and depth.
    wanted = Wanted(800, 600, 32, 0);
    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(Current(), (SMode{800, 600, 32, 75}));

    const DEVMODEA unknown[] = {Wanted(1000, 700, 32), Wanted(1024, 768, 16), Wanted(800, 600, 32, 100)};
    for (DEVMODEA mode : unknown)
        EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, 0x40), DISP_CHANGE_BADFLAGS);

    Platform::SetDisplayChangeFails(true);
    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, CDS_FULLSCREEN), DISP_CHANGE_FAILED);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_FAILED);
    EXPECT_EQ(Current(), (SMode{800, 600, 32, 75}));
    Platform::SetDisplayChangeFails(false);

    // An empty list, as a machine whose modes cannot be read: no modes, a zero desktop.
    Platform::ResetDisplaySwitches();
    Platform::SetDisplayModeList({});
    EXPECT_TRUE(Enumerate().empty());
    EXPECT_EQ(Current(), (SMode{0, 0, 0, 0}));
}

TEST_F(DisplayModesTest, FullScreenAppliesToTheProgramsWindow)
{
    SRecorder& recorder = m_recorder;
    HWND window = CreateRecordingWindow(recorder, 0, 0, 320, 240);
    ASSERT_NE(window, nullptr);
    DEVMODEA mode{};
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, 0, &mode));
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_TRUE(SDL_GetWindowFlags(Platform::GetSdlWindow(window)) & SDL_WINDOW_FULLSCREEN);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_FALSE(SDL_GetWindowFlags(Platform::GetSdlWindow(window)) & SDL_WINDOW_FULLSCREEN);
}
}
}
