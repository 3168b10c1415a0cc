#pragma once
// Inside platform/: the objects behind HWND and window classes, the window table, the SDL video
// start, and the hooks between the window calls, the message queue, the input translation,
// cursors and GDI. Engine code never includes this; the graphics stand-ins of platform/ and the
// tests use GetSdlWindow.

#include "platform/kernel/TextHelpers.h"
#include "platform/windows/Windowing.h"

#include <SDL.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Platform
{
struct SWindowClass
{
    std::string name; // as registered (UTF-8)
    UINT style = 0;
    WNDPROC procedure = nullptr;
    int windowExtraBytes = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    bool unicode = false;
    bool openGL = false; // its windows need SDL_WINDOW_OPENGL
    std::atomic<int> windows{0}; // live windows of the class
};

// A dialog run by DialogBoxParam: its items and its end.
struct SDialogItem
{
    int id;
    std::string text;
    HICON icon = nullptr;
};

struct SDialogState
{
    DLGPROC procedure = nullptr;
    std::vector<SDialogItem> items;
    bool ended = false;
    INT_PTR result = 0;
};

class CWindowObject
{
public:
    HWND m_handle = nullptr;
    std::shared_ptr<SWindowClass> m_class;
    WNDPROC m_procedure = nullptr;
    HWND m_parent = nullptr;
    SDL_Window* m_sdlWindow = nullptr;
    Uint32 m_sdlId = 0;
    std::atomic<DWORD> m_style{0};
    std::atomic<DWORD> m_exStyle{0};
    std::vector<LONG_PTR> m_extra; // one pointer-sized word per 4 bytes of cbWndExtra
    LONG_PTR m_userData = 0;
    std::string m_title; // UTF-8
    bool m_unicode = false;
    bool m_destroying = false;

    // Client geometry as SDL last reported it (screen position of the client origin, size).
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;

    // Full screen in a display mode (EnterWindowMode): the mode's size, which the program sees as
    // its client area and its screen; 0 x 0 otherwise. The SDL window then covers the display and
    // shows the client area scaled to fit, its aspect kept.
    int m_modeWidth = 0;
    int m_modeHeight = 0;
    // Where the window goes back to when the mode ends: its place before, or what SetWindowPos
    // asked for meanwhile.
    SDL_Rect m_windowedRect{};
    // In a mode, the software presentation's copy of the client area (ARGB8888, the mode's size)
    // and the size of the window surface it was last scaled into.
    std::vector<uint32_t> m_modePixels;
    int m_scaledWidth = 0;
    int m_scaledHeight = 0;

    // Mouse: leave tracking and whether the pointer is over the client area.
    bool m_trackLeave = false;
    bool m_mouseInside = false;
    bool m_leavePending = false; // the mouse left while the window held the capture

    // The area awaiting WM_PAINT, as a bounding rectangle.
    bool m_needsPaint = false;
    RECT m_updateRect{};

    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
    HDC m_dc = nullptr; // made by the first GetDC

    std::unique_ptr<SDialogState> m_dialog; // set for dialogs of DialogBoxParam
};

// The registered class of that name (compared without case), or null.
std::shared_ptr<SWindowClass> FindWindowClass(const std::string& name);

// Mesa's rendering driver keeps the program's path (for its configuration) in process-wide data
// that it sets without a lock when the first GL screen is made; two threads making GL screens at
// once race on it, and one path is lost (a leak under the sanitizers). Every GL screen of the
// program is made under this lock: a window of a GL class when it is created, the GL driver
// load's own (platform/wgl/GLDriverLoad.h) while it loads.
std::mutex& GLScreenLock();

// Starts SDL's video subsystem (once until ShutdownUserInterface); false when no driver starts.
bool EnsureVideo();
// Starts SDL's event subsystem only (enough for GetMessage to wait); false when it cannot start.
bool EnsureEvents();
// Whether the video subsystem is running.
bool IsVideoRunning();

// Table of live windows (thread-safe).
HWND AddWindowObject(std::shared_ptr<CWindowObject> window);
std::shared_ptr<CWindowObject> FindWindowObject(HWND window);
std::shared_ptr<CWindowObject> FindWindowBySdlId(Uint32 id);
void RemoveWindowObject(HWND window);
std::vector<HWND> ListWindows();
// The most recently created live top-level window with an SDL window, or NULL.
HWND GetMainWindow();

// The SDL window behind a window handle, or null (child windows and dialogs have none).
SDL_Window* GetSdlWindow(HWND window);

// Window focus as the event pump saw it (read from any thread).
void SetFocusWindow(HWND window);
HWND GetFocusWindow();

// Queue hooks used by the input translation and the window calls.
void QueueMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool atFront = false);
// Removes every queued message (ShutdownUserInterface).
void ClearMessageQueue();
// Turns one SDL event into messages (posted, and WM_SETCURSOR sent); defined with the input
// translation.
void TranslateSdlEvent(const SDL_Event& event);
// The private message that carries one character of SDL text input to TranslateMessage:
// wParam = the code point, lParam = 1 when Alt without Ctrl was held.
constexpr UINT WM_PLATFORM_TEXT = 0x03F0;

// The Windows virtual key of an SDL key (0 when it has none), with its PC set-1 scan code and the
// extended-key flag of the key messages' lParam. Letters and digits follow the keyboard layout,
// as Windows' do; the other keys follow their position on a US keyboard.
struct SKeyCode
{
    WORD virtualKey = 0;
    BYTE scanCode = 0;
    bool extended = false;
};
SKeyCode LookupVirtualKey(const SDL_Keysym& key);

// Mouse state kept by the input translation and the cursor calls.
void SetLastCursorPosition(int x, int y);
// Sends WM_MOUSELEAVE held back while the window had the capture.
void OnCaptureReleased(const std::shared_ptr<CWindowObject>& window);
// Forgets a window's capture and tracking when it goes.
void ForgetMouseWindow(HWND window);
// Applies the show counter and current cursor to SDL (after video starts).
void ApplyCursorState();
// Frees the SDL cursors (ShutdownUserInterface).
void ReleaseCursors();
// Clears the key and mouse-button state of the input translation (ShutdownUserInterface).
void ResetInputState();
// Clears capture, the show counter and the current cursor (ShutdownUserInterface).
void ResetCursorState();
// The screen position of a window's client origin and its client size (SDL for top-level windows).
void GetClientGeometry(const CWindowObject& window, int& x, int& y, int& width, int& height);
// Marks the whole client area for painting.
void InvalidateWhole(CWindowObject& window);
// Calls the procedure of a window (dialogs: their dialog procedure first) and returns its result.
LRESULT CallWindowProcedure(const std::shared_ptr<CWindowObject>& window, UINT message, WPARAM wParam, LPARAM lParam);

// Global memory hooks for the clipboard: marks a block as the clipboard's (GlobalFree refuses it)
// or frees one it owns; makes a block holding `bytes`.
bool SetGlobalOwnedByClipboard(HGLOBAL block, bool owned);
void FreeClipboardGlobal(HGLOBAL block);
HGLOBAL MakeGlobalBlock(const void* bytes, size_t size);
// Copies a block's bytes (empty for a bad handle).
bool ReadGlobalBlock(HGLOBAL block, std::vector<uint8_t>& bytes);

// The SDL surface of the program's icon 101, made once; null before video starts.
SDL_Surface* ApplicationIconSurface();
// Whether an icon handle is the program's icon.
bool IsApplicationIcon(HICON icon);
// Frees the icon surface (ShutdownUserInterface).
void ReleaseIcons();

// GL windows: the attributes every window of a GL-capable class offers (WGL's one pixel format).
constexpr BYTE WindowColourBits = 32;
constexpr BYTE WindowChannelBits = 8;
constexpr BYTE WindowDepthBits = 24;
constexpr BYTE WindowStencilBits = 8;
// Sets SDL's GL attributes for the next window of a GL-capable class; called by window creation,
// once the video subsystem runs.
void SetGLWindowAttributes();

// Display modes shown by a window (ModePicture.cpp). EnterWindowMode moves the SDL window over its
// display, makes it as large and full screen on the desktop, and gives the program a client area
// of width x height; false when SDL refuses (the window is left as it was). LeaveWindowMode ends
// full screen and puts the window back at m_windowedRect; false when SDL refuses.
bool EnterWindowMode(HWND window, int width, int height);
bool LeaveWindowMode(HWND window);
// Where a picture of width x height lies in an area of outerWidth x outerHeight: as large as fits
// with its aspect kept, centred.
SDL_Rect FitPicture(int width, int height, int outerWidth, int outerHeight);
// A point in the SDL window of a window in a mode, in its client coordinates: the bars beside the
// picture count as its nearest edge. Other windows' points are left as they are.
void WindowPointToClient(const CWindowObject& window, int& x, int& y);
// Scales the client-area rectangle `area` of m_modePixels into the window surface and presents
// it; the whole picture, with black bars, when the surface is new or of another size.
void PresentModePixels(CWindowObject& window, SDL_Surface* surface, const SDL_Rect& area);

// GDI hooks: the window's DC goes with it.
void ReleaseWindowDC(HDC dc);
// Returns the window to the desktop mode (ShutdownUserInterface, window destruction).
void ForgetDisplayWindow(HWND window);
}
