// The shell folder, COM and DPI calls of the start-up.
#include "platform/kernel/Kernel.h"

#include <cstring>
#include <string>

HRESULT SHGetFolderPathA(HWND, int folder, HANDLE, DWORD, LPSTR path)
{
    // The flag bits are masked off first, so CSIDL_APPDATA | CSIDL_FLAG_CREATE is still accepted.
    const int which = folder & ~CSIDL_FLAG_MASK;
    if (!path || (which != CSIDL_COMMON_APPDATA && which != CSIDL_APPDATA && which != CSIDL_LOCAL_APPDATA))
        return E_INVALIDARG;
    const std::string data = Platform::GetUserFolder(Platform::EUserFolder::Data, (folder & CSIDL_FLAG_CREATE) != 0);
    // The folder must fit with its terminator: a path of MAX_PATH characters or more fails.
    if (data.empty() || data.size() >= MAX_PATH)
        return E_FAIL;
    memcpy(path, data.c_str(), data.size() + 1);
    return S_OK;
}

HRESULT CoInitialize(LPVOID)
{
    return S_OK;
}

void CoUninitialize()
{
}

BOOL SetProcessDPIAware()
{
    return TRUE;
}
