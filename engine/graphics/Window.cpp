/*
 * Caches Windows version queries and wraps one window whose class and window are made through the
 * ANSI calls on Windows 9x and the wide calls elsewhere. RegisterClass records in m_bUnicode which
 * set of calls it used, and Create then sets m_hWnd. IsUnicodeWindow answers from that record for
 * m_hWnd and asks the system for any other window. SetTitle takes UTF-8 text and converts it to
 * whatever the window expects.
 */
#include "engine/graphics/Window.h"

#include "platform/kernel/Kernel.h"
#include "platform/kernel/SystemInfo.h"

#include <vector>

namespace Engine
{

namespace
{
// Class and menu names are converted into buffers of this many units (terminating zero included).
constexpr int CLASS_NAME_UNITS = 128;

// The extended record first, then the basic one.
bool QueryVersion(OSVERSIONINFOEXA& info)
{
    // The record is zeroed before each try. Systems that refuse the extended size are asked again
    // with the basic one.
    info = OSVERSIONINFOEXA{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    if (GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&info)))
        return true;
    info = OSVERSIONINFOEXA{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    return GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&info)) != FALSE;
}

// -1 until a query succeeds, then 0 or 1.
int g_nIsWindows9x = -1;
int g_nIsVistaOrLater = -1;

// Converts an ANSI name into `buffer`; integer resources pass through unchanged. Null when the
// name does not fit.
LPCWSTR ConvertName(LPCSTR name, WCHAR (&buffer)[CLASS_NAME_UNITS])
{
    if (!name || IS_INTRESOURCE(name))
        return reinterpret_cast<LPCWSTR>(name);
    // With length -1 the terminator is converted too, so any name longer than 127 units fails.
    if (MultiByteToWideChar(CP_ACP, 0, name, -1, buffer, CLASS_NAME_UNITS) == 0)
        return nullptr;
    return buffer;
}

std::vector<WCHAR> Utf8ToWide(const char* text)
{
    // The result always holds at least one zero unit. Null, empty or unconvertible text gives just
    // that single zero.
    std::vector<WCHAR> wide(1, 0);
    if (!text || !*text)
        return wide;
    const int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (units <= 0)
        return wide;
    wide.assign(static_cast<size_t>(units), 0);
    if (MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), units) == 0)
        wide.assign(1, 0);
    return wide;
}
} // namespace

bool IsWindows9x()
{
    if (g_nIsWindows9x < 0)
    {
        OSVERSIONINFOEXA info;
        // A failed query is not cached: false is returned now and the query is tried again on the
        // next call.
        if (!QueryVersion(info))
            return false;
        g_nIsWindows9x = info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? 1 : 0;
    }
    return g_nIsWindows9x != 0;
}

bool IsWindowsVistaOrLater()
{
    if (g_nIsVistaOrLater < 0)
    {
        OSVERSIONINFOEXA info;
        if (!QueryVersion(info))
            return false;
        // Major versions above 5 count as Vista or later.
        g_nIsVistaOrLater = info.dwMajorVersion > 5 ? 1 : 0;
    }
    return g_nIsVistaOrLater != 0;
}

// The version is queried on every call and is not cached. A failure gives 0, which sends
// EnumVideoModes to the registry path.
int GetWindowsMajorVersion()
{
    OSVERSIONINFOEXA info;
    if (!QueryVersion(info))
        return 0;
    return static_cast<int>(info.dwMajorVersion);
}

CWindow::CWindow(Graphics::IApplicationEvents* application)
    : m_hWnd(nullptr), m_bUnicode(false), m_pApplication(application)
{
}

ATOM CWindow::RegisterClass(const WNDCLASSA& windowClass)
{
    if (IsWindows9x())
    {
        // m_bUnicode records whether the class was registered as ANSI or wide, and IsUnicodeWindow
        // later answers from it.
        m_bUnicode = false;
        return RegisterClassA(&windowClass);
    }
    m_bUnicode = true;
    WCHAR className[CLASS_NAME_UNITS] = {};
    WCHAR menuName[CLASS_NAME_UNITS] = {};
    WNDCLASSW wide{};
    wide.style = windowClass.style;
    wide.lpfnWndProc = windowClass.lpfnWndProc;
    wide.cbClsExtra = windowClass.cbClsExtra;
    wide.cbWndExtra = windowClass.cbWndExtra;
    wide.hInstance = windowClass.hInstance;
    wide.hIcon = windowClass.hIcon;
    wide.hCursor = windowClass.hCursor;
    wide.hbrBackground = windowClass.hbrBackground;
    wide.lpszClassName = ConvertName(windowClass.lpszClassName, className);
    wide.lpszMenuName = ConvertName(windowClass.lpszMenuName, menuName);
    // A name that was given but could not be converted makes registration fail with 0, as a
    // refused RegisterClass would.
    if ((windowClass.lpszClassName && !wide.lpszClassName) || (windowClass.lpszMenuName && !wide.lpszMenuName))
        return 0;
    return RegisterClassW(&wide);
}

bool CWindow::Create(DWORD exStyle, const char* className, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
    if (IsWindows9x())
    {
        m_hWnd = CreateWindowExA(exStyle, className, "", style, x, y, width, height, parent, menu, instance, param);
    }
    else
    {
        // Outside Windows 9x the class name is read as UTF-8. The window text starts empty in both
        // forms.
        const std::vector<WCHAR> wideClass = Utf8ToWide(className);
        m_hWnd = CreateWindowExW(exStyle, wideClass.data(), u"", style, x, y, width, height, parent, menu, instance,
                                 param);
    }
    return m_hWnd != nullptr;
}

void CWindow::Destroy()
{
    if (m_hWnd)
        DestroyWindow(m_hWnd);
    // m_hWnd is cleared, so calling Destroy again does nothing.
    m_hWnd = nullptr;
}

void CWindow::SetTitle(HWND window, const char* text) const
{
    const std::vector<WCHAR> wide = Utf8ToWide(text);
    // Null, empty and unconvertible titles all come out as a single zero unit and are treated as
    // an empty title.
    const bool empty = wide[0] == 0;
    if (IsUnicodeWindow(window))
    {
        // A wide window gets the UTF-8 text directly as UTF-16. An ANSI window gets it converted
        // again into the ANSI code page, and any failed step leaves the old title.
        SetWindowTextW(window, empty ? nullptr : wide.data());
        return;
    }
    if (empty)
    {
        SetWindowTextA(window, "");
        return;
    }
    const int bytes = WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return;
    std::vector<char> ansi(static_cast<size_t>(bytes), 0);
    if (WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, ansi.data(), bytes, nullptr, nullptr) == 0)
        return;
    SetWindowTextA(window, ansi.data());
}

bool CWindow::IsUnicodeWindow(HWND window) const
{
    // The object's own window answers from how its class was registered. Any other window,
    // including null, is asked of the system.
    if (window && window == m_hWnd)
        return m_bUnicode;
    return IsWindowUnicode(window) != FALSE;
}

} // namespace Engine
