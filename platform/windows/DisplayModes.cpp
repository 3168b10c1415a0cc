// Display modes of display 0 and the full-screen switch of the program's window. The monitor's
// own mode is never changed: a mode is shown by a full-screen window as large as the desktop, the
// picture of the mode's size scaled into it (ModePicture.cpp).
#include "platform/kernel/Kernel.h"
#include "platform/windows/WindowObject.h"

#include <algorithm>
#include <optional>

namespace Platform
{
namespace
{
struct SModeList
{
    std::vector<SDisplayMode> modes;
    SDisplayMode desktop{};
};

// The sizes programs usually ask for: the 4:3 and 5:4 ones and the wide ones of common screens.
// Those that fit on the desktop are offered beside the desktop's own.
constexpr struct
{
    DWORD width;
    DWORD height;
} UsualSizes[] = {
    {640, 480},   {720, 480},   {720, 576},   {800, 600},   {1024, 600},  {1024, 768},  {1152, 864},
    {1280, 720},  {1280, 768},  {1280, 800},  {1280, 960},  {1280, 1024}, {1360, 768},  {1366, 768},
    {1400, 1050}, {1440, 900},  {1600, 900},  {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200},
    {2048, 1152}, {2048, 1536}, {2560, 1080}, {2560, 1440}, {2560, 1600}, {3440, 1440}, {3840, 2160},
};

// Only touched by the user-interface thread.
std::optional<std::vector<SDisplayMode>> s_testModes;
std::optional<SDisplayMode> s_testDesktop;
bool s_changeFails = false;
std::optional<SDisplayMode> s_current; // the full-screen mode in force
HWND s_fullScreenWindow = nullptr;

// Windows counts the bytes of a pixel: an XRGB mode of depth 24 is a 32-bit mode.
SDisplayMode FromSdl(const SDL_DisplayMode& mode)
{
    return SDisplayMode{static_cast<DWORD>(mode.w), static_cast<DWORD>(mode.h),
                        static_cast<DWORD>(SDL_BYTESPERPIXEL(mode.format) * 8),
                        static_cast<DWORD>(mode.refresh_rate > 0 ? mode.refresh_rate : 0)};
}

bool ListModes(SModeList& list)
{
    if (s_testModes)
    {
        list.modes = *s_testModes;
        list.desktop = s_testDesktop ? *s_testDesktop : (list.modes.empty() ? SDisplayMode{} : list.modes.front());
        return true;
    }
    if (!EnsureVideo() || SDL_GetNumVideoDisplays() < 1)
        return false;
    SDL_DisplayMode desktop;
    if (s_testDesktop)
        list.desktop = *s_testDesktop;
    else if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
        list.desktop = FromSdl(desktop);
    else
        return true; // no desktop to show a mode on
    // Every mode at the desktop's depth and refresh, by width and then height; the desktop's own
    // size too when it is none of the usual ones.
    const SDisplayMode& screen = list.desktop;
    for (const auto& size : UsualSizes)
    {
        if (size.width <= screen.width && size.height <= screen.height)
            list.modes.push_back(SDisplayMode{size.width, size.height, screen.bitsPerPixel, screen.refresh});
    }
    const auto isDesktop = [&screen](const SDisplayMode& mode)
    { return mode.width == screen.width && mode.height == screen.height; };
    if (std::none_of(list.modes.begin(), list.modes.end(), isDesktop))
    {
        const auto after = std::find_if(list.modes.begin(), list.modes.end(), [&screen](const SDisplayMode& mode)
                                        { return mode.width > screen.width || (mode.width == screen.width && mode.height > screen.height); });
        list.modes.insert(after, screen);
    }
    return true;
}

void Fill(const SDisplayMode& source, DEVMODEA& mode)
{
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    mode.dmBitsPerPel = source.bitsPerPixel;
    mode.dmPelsWidth = source.width;
    mode.dmPelsHeight = source.height;
    mode.dmDisplayFrequency = source.refresh;
    mode.dmDisplayFlags = 0;
}

bool Matches(const SDisplayMode& candidate, const DEVMODEA& wanted)
{
    if (candidate.width != wanted.dmPelsWidth || candidate.height != wanted.dmPelsHeight)
        return false;
    if ((wanted.dmFields & DM_BITSPERPEL) && candidate.bitsPerPixel != wanted.dmBitsPerPel)
        return false;
    if ((wanted.dmFields & DM_DISPLAYFREQUENCY) && wanted.dmDisplayFrequency != 0 &&
        candidate.refresh != wanted.dmDisplayFrequency)
        return false;
    return true;
}

// DISP_CHANGE_SUCCESSFUL with the first listed mode that `wanted` describes, DISP_CHANGE_BADMODE
// when none does, DISP_CHANGE_FAILED when the modes cannot be read.
LONG FindListed(const DEVMODEA& wanted, SDisplayMode& found)
{
    SModeList list;
    if (!ListModes(list))
        return DISP_CHANGE_FAILED;
    const auto match = std::find_if(list.modes.begin(), list.modes.end(),
                                    [&wanted](const SDisplayMode& mode) { return Matches(mode, wanted); });
    if (match == list.modes.end())
        return DISP_CHANGE_BADMODE;
    found = *match;
    return DISP_CHANGE_SUCCESSFUL;
}

LONG LeaveFullScreen()
{
    if (!s_testModes && s_fullScreenWindow && !LeaveWindowMode(s_fullScreenWindow))
        return DISP_CHANGE_FAILED;
    s_current.reset();
    s_fullScreenWindow = nullptr;
    return DISP_CHANGE_SUCCESSFUL;
}
}

void SetDisplayModeList(const std::vector<SDisplayMode>& modes)
{
    s_testModes = modes;
    s_current.reset();
}

void SetDesktopDisplayMode(const SDisplayMode& mode)
{
    s_testDesktop = mode;
}

void SetDisplayChangeFails(bool fails)
{
    s_changeFails = fails;
}

void ResetDisplaySwitches()
{
    s_testModes.reset();
    s_testDesktop.reset();
    s_changeFails = false;
    s_current.reset();
}

LONG ShowWindowInDisplayMode(HWND window, const DEVMODEA& wanted)
{
    if (s_changeFails)
        return DISP_CHANGE_FAILED;
    SDisplayMode found{};
    const LONG listed = FindListed(wanted, found);
    if (listed != DISP_CHANGE_SUCCESSFUL)
        return listed;
    if (!s_testModes && window)
    {
        // One window at a time shows a mode.
        if (s_fullScreenWindow && s_fullScreenWindow != window && IsWindow(s_fullScreenWindow))
            LeaveWindowMode(s_fullScreenWindow);
        if (!EnterWindowMode(window, static_cast<int>(found.width), static_cast<int>(found.height)))
            return DISP_CHANGE_FAILED;
    }
    // With the test's list the window is only recorded, so that its mode ends with it.
    s_fullScreenWindow = window;
    s_current = found;
    return DISP_CHANGE_SUCCESSFUL;
}

LONG ReturnWindowToDesktop(HWND window)
{
    if (s_changeFails)
        return DISP_CHANGE_FAILED;
    if (window && window != s_fullScreenWindow)
        return DISP_CHANGE_SUCCESSFUL;
    return LeaveFullScreen();
}

void ForgetDisplayWindow(HWND window)
{
    if (!window || window == s_fullScreenWindow)
    {
        s_fullScreenWindow = nullptr;
        s_current.reset();
    }
}
}

BOOL EnumDisplaySettingsA(LPCSTR device, DWORD index, LPDEVMODEA mode)
{
    if (device || !mode)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Platform::SModeList list;
    if (!Platform::ListModes(list))
        return FALSE;
    if (index == ENUM_CURRENT_SETTINGS || index == ENUM_REGISTRY_SETTINGS)
    {
        Platform::Fill(index == ENUM_CURRENT_SETTINGS && Platform::s_current ? *Platform::s_current : list.desktop,
                       *mode);
        return TRUE;
    }
    if (index >= list.modes.size())
        return FALSE;
    Platform::Fill(list.modes[index], *mode);
    return TRUE;
}

LONG ChangeDisplaySettingsA(LPDEVMODEA mode, DWORD flags)
{
    if (Platform::s_changeFails)
        return DISP_CHANGE_FAILED;
    if (flags & ~(CDS_UPDATEREGISTRY | CDS_TEST | CDS_FULLSCREEN))
        return DISP_CHANGE_BADFLAGS;
    if (!mode)
        return (flags & CDS_TEST) ? DISP_CHANGE_SUCCESSFUL : Platform::LeaveFullScreen();
    if (flags & CDS_TEST)
    {
        Platform::SDisplayMode found{};
        return Platform::FindListed(*mode, found);
    }
    return Platform::ShowWindowInDisplayMode(Platform::GetMainWindow(), *mode);
}
