/*
 * Writes the process's current folder into the registry for the game, and keeps the standard
 * application's sound-volume behaviour unchanged.
 */
#include "engine/app/StdGameApplication.h"

#include "platform/kernel/Kernel.h"
#include "platform/kernel/Registry.h"

namespace Engine
{

void CStdGameApplication::RegisterStartupPath()
{
    WCHAR folder[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    // Zero means the query failed, and MAX_PATH or more is the size the folder would need, so a
    // truncated path is never stored.
    if (length == 0 || length >= MAX_PATH)
        return;
    const CWideString key = UTF8ToWide(GetRegistryPath().GetString());
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.GetString(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &handle, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(handle, u"StartupPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder), length * 2);
    RegCloseKey(handle);
}

void CStdGameApplication::ApplySoundVolumes()
{
    CStdApplication::ApplySoundVolumes();
}

} // namespace Engine
