// Display modes of display 0 and the full-screen switch of the program's window.
#include "platform/kernel/Kernel.h"
#include "platform/windows/WindowObject.h"

#include <cstring>
#include <optional>

namespace Platform
{
namespace
{
struct SModeList
{
    std::vector<SDisplayMode> modes;
    std::vector<SDL_DisplayMode> sdlModes; // parallel to `modes` when they come from SDL
    SDisplayMode desktop{};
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
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
        {
            list.modes.push_back(FromSdl(mode));
            list.sdlModes.push_back(mode);
        }
    }
    SDL_DisplayMode desktop;
    if (s_testDesktop)
        list.desktop = *s_testDesktop;
    else if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
        list.desktop = FromSdl(desktop);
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

LONG LeaveFullScreen()
{
    if (!s_testModes && s_fullScreenWindow)
    {
        if (SDL_Window* window = GetSdlWindow(s_fullScreenWindow))
        {
            if (SDL_SetWindowFullscreen(window, 0) != 0)
                return DISP_CHANGE_FAILED;
        }
    }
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
    Platform::SModeList list;
    if (!Platform::ListModes(list))
        return DISP_CHANGE_FAILED;
    size_t found = list.modes.size();
    for (size_t i = 0; i < list.modes.size() && found == list.modes.size(); ++i)
    {
        if (Platform::Matches(list.modes[i], *mode))
            found = i;
    }
    if (found == list.modes.size())
        return DISP_CHANGE_BADMODE;
    if (flags & CDS_TEST)
        return DISP_CHANGE_SUCCESSFUL;
    HWND main = Platform::GetMainWindow();
    if (!Platform::s_testModes && main)
    {
        SDL_Window* window = Platform::GetSdlWindow(main);
        if (SDL_SetWindowDisplayMode(window, &list.sdlModes[found]) != 0 ||
            SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0)
            return DISP_CHANGE_FAILED;
        Platform::s_fullScreenWindow = main;
    }
    Platform::s_current = list.modes[found];
    return DISP_CHANGE_SUCCESSFUL;
}
