#pragma once
// Small process-wide helpers of the application: the module instance handle and the application
// icon that the entry point stores, looking a function up by a wide name, and deleting one
// character from an engine string.

#include "engine/core/String.h"
#include "platform/kernel/Types.h"

namespace Engine
{

// The instance handle the entry point received (the executable's handle until it is set).
HINSTANCE GetInstanceHandle();
void SetInstanceHandle(HINSTANCE instance);
// Icon 101 of the module, shared by every window class; null until the entry point loads it.
HICON GetApplicationIcon();
void SetApplicationIcon(HICON icon);

// GetProcAddress with a wide name: the name is converted to the ANSI code page into 512 bytes, so
// at most its first 511 characters are looked up.
FARPROC GetProcAddressW(const char16_t* name, HMODULE module);

// Removes the character at `index` (a negative index counts as 0; an index past the end changes
// nothing) and returns the length before.
int DeleteChar(CString& text, int index);

} // namespace Engine
