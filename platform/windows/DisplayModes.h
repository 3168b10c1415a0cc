#pragma once
// Display modes: the list and the current mode of the first display (SDL display 0), and the
// full-screen switch, which applies to the program's window. The monitor's own mode is never
// changed: a program in a mode gets a full-screen window as large as the desktop, which shows its
// client area (the mode's size to the program) scaled to fit with its aspect kept. Test switches
// replace the list and the desktop mode and make a change fail, so the engine's fall-back paths
// can be run.

#include "platform/kernel/Types.h"

#include <vector>

constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;
constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;
constexpr DWORD ENUM_CURRENT_SETTINGS = 0xFFFFFFFF;
constexpr DWORD ENUM_REGISTRY_SETTINGS = 0xFFFFFFFE;

constexpr DWORD CDS_UPDATEREGISTRY = 0x00000001;
constexpr DWORD CDS_TEST = 0x00000002;
constexpr DWORD CDS_FULLSCREEN = 0x00000004;

constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_RESTART = 1;
constexpr LONG DISP_CHANGE_FAILED = -1;
constexpr LONG DISP_CHANGE_BADMODE = -2;
constexpr LONG DISP_CHANGE_BADFLAGS = -4;
constexpr LONG DISP_CHANGE_BADPARAM = -5;

// The display fields of the mode record (the printer fields of Windows' union are left out).
struct DEVMODEA
{
    BYTE dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    POINT dmPosition;
    DWORD dmDisplayOrientation;
    DWORD dmDisplayFixedOutput;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    BYTE dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
};
typedef DEVMODEA* LPDEVMODEA;

// Fills width, height, bits per pixel and refresh (with their dmFields bits) of mode `index` of
// display 0 (`device` must be NULL), or of the current mode for ENUM_CURRENT_SETTINGS (and
// ENUM_REGISTRY_SETTINGS): the full-screen mode set by ChangeDisplaySettingsA, else the desktop.
// The modes are the usual sizes that fit on the desktop (640 x 480, 800 x 600, 1024 x 768,
// 1280 x 720, ...) and the desktop's own, by width and then height, each at the desktop's bits per
// pixel and refresh. Bits per pixel are the bytes per pixel x 8, so 24-bit-depth XRGB desktops read
// 32 as on Windows; the refresh is 0 when unknown. FALSE past the last mode or when no video driver
// can start; no modes when the desktop cannot be read.
BOOL EnumDisplaySettingsA(LPCSTR device, DWORD index, LPDEVMODEA mode);

// With a mode: checks it against the list (width and height, bits per pixel when DM_BITSPERPEL is
// in dmFields, refresh when DM_DISPLAYFREQUENCY is and it is not 0), and unless CDS_TEST shows the
// program's window (the most recently created live top-level window) full screen in that mode.
// With NULL: the window leaves full screen and goes back where it was (or where SetWindowPos put
// it meanwhile). Differs: not a change of the whole screen; without a window the mode only becomes
// the current one. DISP_CHANGE_SUCCESSFUL, DISP_CHANGE_BADMODE for a mode not in the list,
// DISP_CHANGE_FAILED when SDL refuses or the test switch says so.
LONG ChangeDisplaySettingsA(LPDEVMODEA mode, DWORD flags);

namespace Platform
{
// One mode for the test switches.
struct SDisplayMode
{
    DWORD width;
    DWORD height;
    DWORD bitsPerPixel;
    DWORD refresh;
};

// Test switch: EnumDisplaySettingsA reports `modes` instead of those made from the desktop, and
// ChangeDisplaySettingsA checks against them and then only records the current mode (no window is
// touched). The desktop is
// the first mode unless SetDesktopDisplayMode says otherwise.
void SetDisplayModeList(const std::vector<SDisplayMode>& modes);
// Test switch: the desktop mode reported for the current settings.
void SetDesktopDisplayMode(const SDisplayMode& mode);
// Test switch: ChangeDisplaySettingsA fails with DISP_CHANGE_FAILED (a NULL mode too) until
// cleared.
void SetDisplayChangeFails(bool fails);
// Clears the three switches and forgets the recorded mode.
void ResetDisplaySwitches();

// ChangeDisplaySettingsA's full-screen switch for a given window (the Direct3D stand-in's device
// window): the same checks and results.
LONG ShowWindowInDisplayMode(HWND window, const DEVMODEA& mode);
// Ends the mode when `window` is the one showing it (any window for NULL); DISP_CHANGE_SUCCESSFUL
// when there is nothing to end.
LONG ReturnWindowToDesktop(HWND window);
}
