#pragma once
// Handing things to the desktop: opening a document or address with the user's program
// (xdg-open) and setting the wallpaper (GNOME's gsettings). Both start the program with
// posix_spawnp and an argument vector, never through a shell, so no text given to them is ever
// read as a command.

#include "platform/kernel/Types.h"

constexpr INT_PTR SE_ERR_FNF = 2;
constexpr INT_PTR SE_ERR_PNF = 3;
constexpr INT_PTR SE_ERR_ACCESSDENIED = 5;
constexpr INT_PTR SE_ERR_OOM = 8;
constexpr INT_PTR SE_ERR_NOASSOC = 31;

// With the verb "open" (any case) or NULL: starts "xdg-open <target>" from the folder `directory`
// (NULL: the current one) and returns a value above 32 once it is started; the program is not
// waited for. A target with a scheme ("https://...", "mailto:...") is passed as it is; any other
// is a path (backslashes accepted, relative to `directory`, matched without case) that must
// exist and is passed as an absolute path. SE_ERR_FNF when the file is missing, SE_ERR_NOASSOC for
// another verb, for parameters (not offered) or when xdg-open cannot be started. The window and
// show command are ignored. Differs: the result is not an instance handle (only compared with 32).
HINSTANCE ShellExecuteA(HWND window, LPCSTR verb, LPCSTR target, LPCSTR parameters, LPCSTR directory, INT show);

constexpr UINT SPI_SETDESKWALLPAPER = 0x0014;
constexpr UINT SPIF_UPDATEINIFILE = 0x0001;
constexpr UINT SPIF_SENDWININICHANGE = 0x0002;

// SPI_SETDESKWALLPAPER with the path of an existing picture (`parameter` is a char*): runs
// "gsettings set org.gnome.desktop.background picture-uri file://..." (and picture-uri-dark) and
// waits for it; TRUE when it succeeds. FALSE when the file is missing, gsettings is absent or
// fails (no GNOME desktop), and, with ERROR_INVALID_PARAMETER, for any other action.
BOOL SystemParametersInfoA(UINT action, UINT uiParameter, LPVOID parameter, UINT winIni);
