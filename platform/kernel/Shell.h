#pragma once
// The shell, COM and desktop calls of the start-up: the common application-data folder, COM
// initialisation and the DPI switch. The engine reaches SHGetFolderPathA and SetProcessDPIAware
// through LoadLibraryA/GetProcAddress ("shell32.dll"/"shfolder.dll", "user32.dll"); they are
// declared here so the library table can export them.

#include "platform/kernel/Types.h"

constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr int CSIDL_FLAG_MASK = 0xFF00;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;

constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);

// Writes into `path` (MAX_PATH bytes) the folder for CSIDL_COMMON_APPDATA, CSIDL_APPDATA or
// CSIDL_LOCAL_APPDATA: all three are the user's XDG data folder ($XDG_DATA_HOME, else
// ~/.local/share), since Linux has no folder shared by all users that a game may write. With
// CSIDL_FLAG_CREATE a missing folder is created (mode 0700). S_OK; E_FAIL when the folder is
// missing (and not to be created), cannot be made or does not fit; E_INVALIDARG for other folders.
// The window, token and flags are ignored.
HRESULT SHGetFolderPathA(HWND window, int folder, HANDLE token, DWORD flags, LPSTR path);

// COM needs no start-up here: S_OK, also when called again.
HRESULT CoInitialize(LPVOID reserved);
// Ends a CoInitialize; nothing to do.
void CoUninitialize();

// Exported by "user32.dll": the process is always DPI-aware under SDL; TRUE.
BOOL SetProcessDPIAware();
