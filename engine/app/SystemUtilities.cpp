/*
 * Keeps the instance handle and the application icon in file-level variables that the setters fill
 * and the getters read. It also looks up exported functions by a wide name, converting the name
 * into a fixed ANSI buffer, and deletes one character from an engine string.
 */
#include "engine/app/SystemUtilities.h"

#include "platform/kernel/Kernel.h"

namespace Engine
{

namespace
{
HINSTANCE s_hInstance = nullptr;
HICON s_hApplicationIcon = nullptr;

constexpr int PROC_NAME_BUFFER = 512;

size_t WideLength(const char16_t* text)
{
    size_t length = 0;
    while (text[length])
        ++length;
    return length;
}
} // namespace

HINSTANCE GetInstanceHandle()
{
    // Falls back to the executable's own module handle while no handle has been stored.
    return s_hInstance ? s_hInstance : GetModuleHandleA(nullptr);
}

void SetInstanceHandle(HINSTANCE instance)
{
    s_hInstance = instance;
}

HICON GetApplicationIcon()
{
    return s_hApplicationIcon;
}

void SetApplicationIcon(HICON icon)
{
    s_hApplicationIcon = icon;
}

FARPROC GetProcAddressW(const char16_t* name, HMODULE module)
{
    char buffer[PROC_NAME_BUFFER] = {};
    if (!name)
        return nullptr;
    // Converted character by character, so a long name is cut at the last whole character that fits.
    const int units = static_cast<int>(WideLength(name));
    int written = 0;
    for (int i = 0; i < units; ++i)
    {
        // A high surrogate with another unit after it is converted together with that unit, so a
        // pair is never split; a high surrogate as the last unit is converted alone.
        const int step = (name[i] >= 0xD800 && name[i] <= 0xDBFF && i + 1 < units) ? 2 : 1;
        // The first call only measures the bytes this character needs; the second writes them only
        // when they fit and leave room for the terminator.
        const int bytes = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(name + i), step, nullptr, 0,
                                              nullptr, nullptr);
        // A character that cannot be converted also ends the name here, so the lookup uses only
        // the part before it.
        if (bytes <= 0 || written + bytes > PROC_NAME_BUFFER - 1)
            break;
        WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(name + i), step, buffer + written, bytes, nullptr,
                            nullptr);
        written += bytes;
        // Skips the second unit of a pair that was just converted.
        i += step - 1;
    }
    // The buffer is terminated after the bytes written, so an empty or cut name is still a valid
    // string.
    buffer[written] = 0;
    return GetProcAddress(module, buffer);
}

int DeleteChar(CString& text, int index)
{
    const int length = text.GetLength();
    if (index < 0)
        index = 0;
    // Example: for "abc", index 5 leaves the text as it is and returns 3, while index -2 removes
    // the 'a'.
    if (index < length)
        text.Delete(index, 1);
    return length;
}

} // namespace Engine
