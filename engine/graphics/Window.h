#pragma once
// The engine's window wrapper and the Windows version tests. The wrapper registers its class and
// creates its window through the ANSI calls on Windows 9x and through the wide calls elsewhere,
// and remembers which; it also carries the application that the window's messages are for. The
// graphics drivers create the game window through it.

#include "platform/windows/Windowing.h"

namespace Engine
{

namespace Graphics
{
class IApplicationEvents;
}

// The platform id of the version record is 1 (the Windows 9x family). Cached after the first
// successful query; false without caching when the version cannot be read.
bool IsWindows9x();
// The major version is above 5. Cached likewise.
bool IsWindowsVistaOrLater();
// The major version, or 0 when it cannot be read.
int GetWindowsMajorVersion();

class CWindow
{
public:
    explicit CWindow(Graphics::IApplicationEvents* application = nullptr);
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // Registers the class: on Windows 9x with RegisterClassA (Unicode flag cleared), elsewhere with
    // the names converted from the ANSI code page (at most 127 characters each) and RegisterClassW
    // (flag set). The class atom, 0 on failure.
    ATOM RegisterClass(const WNDCLASSA& windowClass);
    // Creates the window with an empty title (CreateWindowExA on Windows 9x, else CreateWindowExW
    // with the class name converted from UTF-8) and keeps its handle; true when there is one.
    bool Create(DWORD exStyle, const char* className, DWORD style, int x, int y, int width, int height, HWND parent,
                HMENU menu, HINSTANCE instance, void* param);
    // Destroys the window and forgets the handle.
    void Destroy();

    // Sets a window's title from UTF-8 through the wide call for a Unicode window, else through the
    // ANSI one.
    void SetTitle(HWND window, const char* text) const;
    // The recorded flag for this window, IsWindowUnicode for any other.
    bool IsUnicodeWindow(HWND window) const;

    HWND GetHandle() const { return m_hWnd; }
    bool IsUnicode() const { return m_bUnicode; }
    Graphics::IApplicationEvents* GetApplication() const { return m_pApplication; }
    void SetApplication(Graphics::IApplicationEvents* application) { m_pApplication = application; }

private:
    HWND m_hWnd;
    bool m_bUnicode;
    Graphics::IApplicationEvents* m_pApplication;
};

} // namespace Engine
