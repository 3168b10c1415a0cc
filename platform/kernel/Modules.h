#pragma once
// The in-process library table behind LoadLibraryA and GetProcAddress. There are no DLLs on
// Linux: every library the engine loads by name ("user32.dll", "dsound.dll", ...) is a table
// entry of exported functions, registered by the layer of platform/ that stands in for it (or by
// a test). Names are compared without case and without folder; "dsound" means "dsound.dll".
// Built-in entries: "shell32.dll" and "shfolder.dll" (SHGetFolderPathA), "advapi32.dll" (with no
// exports, so the security-descriptor call is reported missing), "user32.dll"
// (SetProcessDPIAware). "Crash.dll" is absent. Test switches hide a library or one export.

#include "platform/kernel/Types.h"

#include <initializer_list>

// Loads a library of the table and counts the load. NULL with ERROR_MOD_NOT_FOUND when the table
// has no such name or a test marked it missing. Differs: nothing is read from disk.
HMODULE LoadLibraryA(LPCSTR name);
inline HMODULE LoadLibrary(LPCSTR name)
{
    return LoadLibraryA(name);
}
// Undoes one load; the handle stays answerable while loads remain. FALSE with
// ERROR_INVALID_HANDLE when the library is not loaded. The executable's handle frees without effect.
BOOL FreeLibrary(HMODULE module);
// An exported function by its exact (case-sensitive) name. NULL with ERROR_PROC_NOT_FOUND when the
// library lacks it, a test marked it missing, or `name` is an ordinal (there are none);
// ERROR_MOD_NOT_FOUND when the library is not loaded.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// The handle of a loaded library without counting a load; a NULL name gives the executable's
// handle (the instance handle WinMain receives). NULL with ERROR_MOD_NOT_FOUND when not loaded.
HMODULE GetModuleHandleA(LPCSTR name);
inline HMODULE GetModuleHandle(LPCSTR name)
{
    return GetModuleHandleA(name);
}

namespace Platform
{
// One exported function of a registered library; made from any function pointer.
struct SExport
{
    template <class Result, class... Arguments>
    SExport(const char* exportName, Result (*function)(Arguments...))
        : name(exportName), proc(reinterpret_cast<FARPROC>(function))
    {
    }

    const char* name;
    FARPROC proc;
};

// Adds a library to the table, or adds (and replaces) exports of one already there; the names are
// copied. Safe at any time, also from static initialisers: the table is built on first use.
// Example: Platform::RegisterLibrary("dsound.dll", {{"DirectSoundCreate", &DirectSoundCreate}}).
void RegisterLibrary(const char* name, std::initializer_list<SExport> exports);

// Test switch: LoadLibraryA of `name` fails as if the library were absent (whether registered or
// not). Handles already loaded keep working.
void SetLibraryMissing(const char* name, bool missing);
// Test switch: GetProcAddress of `exportName` in library `name` fails as if it were absent.
void SetExportMissing(const char* name, const char* exportName, bool missing);
// Clears every missing-library and missing-export switch.
void ResetLibrarySwitches();
// How many loads of the library are outstanding (0 when not loaded or unknown).
int GetLibraryLoadCount(const char* name);
}
