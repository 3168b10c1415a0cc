#pragma once
// The user-interface half of the Windows stand-in: window classes, windows, the message queue,
// window procedures and the WM_* messages, keyboard and mouse input, capture, mouse-leave
// tracking, cursors and icons. Built over SDL2's video subsystem, which it starts on first use
// (SDL_VIDEODRIVER chooses the driver; "dummy" runs without a screen). SDL events become the
// messages a Windows window procedure receives, with Windows' parameter packing; the window
// procedure runs inside DispatchMessage and SendMessage, on the thread that pumps messages (one
// user-interface thread per process). Including this header also brings display modes
// (DisplayModes.h), the clipboard (Clipboard.h), message boxes and dialogs (Dialogs.h) and GDI
// (DeviceContext.h). Depends on the kernel half and nothing else of ours.
// Front door of platform/windows. Uses platform/kernel. Used by platform/wgl, platform/d3d8,
// platform/sound, platform/directx, the graphics drivers, engine/sound, engine/app and the game's
// screens. Start reading here, then WindowObject.h and MessageQueue.cpp.

#include "platform/kernel/Types.h"

#include "platform/windows/Clipboard.h"
#include "platform/windows/DeviceContext.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/DisplayModes.h"

typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Resource names and ids: a number below 0x10000 in the place of a name.
#define MAKEINTRESOURCEA(id) (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id))))
#define MAKEINTRESOURCEW(id) (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id))))
#define MAKEINTRESOURCE(id) MAKEINTRESOURCEA(id)
#define IS_INTRESOURCE(name) ((reinterpret_cast<ULONG_PTR>(name) >> 16) == 0)

// Message parameters.
#define MAKELONG(low, high) (static_cast<LONG>((static_cast<WORD>(low)) | (static_cast<DWORD>(static_cast<WORD>(high)) << 16)))
#define MAKEWPARAM(low, high) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(low, high))))
#define MAKELPARAM(low, high) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(low, high))))
#define MAKELRESULT(low, high) (static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(low, high))))
// Signed client coordinates of a mouse message (negative when left of or above the client area).
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<short>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<short>(HIWORD(lp))))
// The signed wheel delta of WM_MOUSEWHEEL: a multiple of WHEEL_DELTA per notch.
#define GET_WHEEL_DELTA_WPARAM(wp) (static_cast<short>(HIWORD(wp)))
#define GET_KEYSTATE_WPARAM(wp) (LOWORD(wp))
constexpr int WHEEL_DELTA = 120;

// ---------------------------------------------------------------------------------------------
// Messages

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_GETICON = 0x007F;
constexpr UINT WM_SETICON = 0x0080;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_ENTERMENULOOP = 0x0211;
constexpr UINT WM_EXITMENULOOP = 0x0212;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_POWERBROADCAST = 0x0218;
constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
constexpr UINT WM_EXITSIZEMOVE = 0x0232;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// WM_SETCURSOR: hit-test code in the low word of lParam.
constexpr WORD HTCLIENT = 1;
// WM_SETICON / WM_GETICON.
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;
// WM_SYSCOMMAND commands.
constexpr WPARAM SC_SIZE = 0xF000;
constexpr WPARAM SC_MOVE = 0xF010;
constexpr WPARAM SC_MINIMIZE = 0xF020;
constexpr WPARAM SC_MAXIMIZE = 0xF030;
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_RESTORE = 0xF120;
constexpr WPARAM SC_MONITORPOWER = 0xF170;
// WM_POWERBROADCAST events.
constexpr WPARAM PBT_APMQUERYSUSPEND = 0x0000;
constexpr WPARAM PBT_APMRESUMESUSPEND = 0x0007;
// Key-state bits in wParam of the mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// lParam bits of the key messages: bits 0-15 repeat count (always 1), 16-23 the PC (set 1) scan
// code, 24 extended key, 29 Alt held (the context code), 30 key was down before, 31 key going up.
constexpr LPARAM KF_EXTENDED_BIT = 1 << 24;
constexpr LPARAM KF_ALTDOWN_BIT = 1 << 29;
constexpr LPARAM KF_REPEAT_BIT = 1 << 30;
constexpr LPARAM KF_UP_BIT = static_cast<LPARAM>(1u << 31);

// ---------------------------------------------------------------------------------------------
// Virtual-key codes (those the SDL keyboard produces; Windows values)

constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_CLEAR = 0x0C;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_SHIFT = 0x10;
constexpr WORD VK_CONTROL = 0x11;
constexpr WORD VK_MENU = 0x12;
constexpr WORD VK_PAUSE = 0x13;
constexpr WORD VK_CAPITAL = 0x14;
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_SPACE = 0x20;
constexpr WORD VK_PRIOR = 0x21;
constexpr WORD VK_NEXT = 0x22;
constexpr WORD VK_END = 0x23;
constexpr WORD VK_HOME = 0x24;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_SNAPSHOT = 0x2C;
constexpr WORD VK_INSERT = 0x2D;
constexpr WORD VK_DELETE = 0x2E;
// '0'-'9' are 0x30-0x39 and 'A'-'Z' are 0x41-0x5A, as their ASCII codes.
constexpr WORD VK_LWIN = 0x5B;
constexpr WORD VK_RWIN = 0x5C;
constexpr WORD VK_APPS = 0x5D;
constexpr WORD VK_NUMPAD0 = 0x60; // to VK_NUMPAD9 0x69
constexpr WORD VK_MULTIPLY = 0x6A;
constexpr WORD VK_ADD = 0x6B;
constexpr WORD VK_SUBTRACT = 0x6D;
constexpr WORD VK_DECIMAL = 0x6E;
constexpr WORD VK_DIVIDE = 0x6F;
constexpr WORD VK_F1 = 0x70; // to VK_F24 0x87
constexpr WORD VK_F4 = 0x73;
constexpr WORD VK_F10 = 0x79;
constexpr WORD VK_NUMLOCK = 0x90;
constexpr WORD VK_SCROLL = 0x91;
// Left/right modifier codes: Windows reports them only to low-level input, never in key
// messages, which carry VK_SHIFT, VK_CONTROL and VK_MENU. Declared for the engine's key table.
constexpr WORD VK_LSHIFT = 0xA0;
constexpr WORD VK_RSHIFT = 0xA1;
constexpr WORD VK_LCONTROL = 0xA2;
constexpr WORD VK_RCONTROL = 0xA3;
constexpr WORD VK_LMENU = 0xA4;
constexpr WORD VK_RMENU = 0xA5;
constexpr WORD VK_OEM_1 = 0xBA;      // ';' on a US keyboard
constexpr WORD VK_OEM_PLUS = 0xBB;   // '='
constexpr WORD VK_OEM_COMMA = 0xBC;
constexpr WORD VK_OEM_MINUS = 0xBD;
constexpr WORD VK_OEM_PERIOD = 0xBE;
constexpr WORD VK_OEM_2 = 0xBF;      // '/'
constexpr WORD VK_OEM_3 = 0xC0;      // '`'
constexpr WORD VK_OEM_4 = 0xDB;      // '['
constexpr WORD VK_OEM_5 = 0xDC;      // '\'
constexpr WORD VK_OEM_6 = 0xDD;      // ']'
constexpr WORD VK_OEM_7 = 0xDE;      // '''
constexpr WORD VK_OEM_102 = 0xE2;    // the extra key of ISO keyboards

// ---------------------------------------------------------------------------------------------
// Window classes

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;

struct WNDCLASSA
{
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct WNDCLASSW
{
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

// Registers a class (names compared without case) and returns its atom; 0 with
// ERROR_CLASS_ALREADY_EXISTS when the name is taken, ERROR_INVALID_PARAMETER without a name or
// procedure or with negative extra sizes. Windows of the classes "Direct3D8 Rendering Class" and
// "OpenGL Rendering Class" get GL-capable SDL windows (the visual is fixed at creation); all
// other classes plain ones. Menus and class extra bytes are not kept (cbClsExtra must be 0).
ATOM RegisterClassA(const WNDCLASSA* windowClass);
// The same, and windows of the class are Unicode windows (WM_CHAR carries UTF-16 units).
ATOM RegisterClassW(const WNDCLASSW* windowClass);
// Removes a class that no window uses; FALSE with ERROR_CLASS_DOES_NOT_EXIST or
// ERROR_CLASS_HAS_WINDOWS.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);

// ---------------------------------------------------------------------------------------------
// Windows

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// What WM_CREATE's lParam points to.
struct CREATESTRUCTA
{
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

struct CREATESTRUCTW
{
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};

// Creates a window of a registered class and, before returning, sends it WM_CREATE with a
// CREATESTRUCT whose lpCreateParams is `param`; a WM_CREATE result of -1 destroys the window and
// gives NULL. A top-level window is an SDL window of client size `width` x `height` at (x, y)
// (CW_USEDEFAULT: centred): WS_POPUP makes it borderless, a caption bordered; never resizable;
// hidden unless WS_VISIBLE; always on top with WS_EX_TOPMOST. A WS_CHILD window (with a parent) has
// no SDL window of its own. Differs: there is no frame, so the client size is the window size;
// menus are ignored; WM_NCCREATE and the sizing messages are not sent. NULL with
// ERROR_CANNOT_FIND_WND_CLASS for an unknown class, ERROR_INVALID_WINDOW_HANDLE for a bad parent,
// ERROR_NOT_ENOUGH_MEMORY when SDL cannot make the window (no video driver; a GL class without GL).
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// The same with UTF-16 names; WM_CREATE gets a CREATESTRUCTW.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Sends WM_DESTROY and WM_NCDESTROY (children first get theirs), then closes the SDL window;
// releases the capture, the leave tracking and the window's DC. Messages still queued for it are
// dropped by DispatchMessage. FALSE with ERROR_INVALID_WINDOW_HANDLE for a window that is gone.
BOOL DestroyWindow(HWND window);
// Whether the handle names a live window. Safe from any thread (the sound mixer asks).
BOOL IsWindow(HWND window);
// Whether the window's class was registered with RegisterClassW.
BOOL IsWindowUnicode(HWND window);

constexpr int GWL_WNDPROC = -4;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
constexpr int GWLP_WNDPROC = GWL_WNDPROC;
constexpr int GWLP_USERDATA = GWL_USERDATA;

// Stores a window value and returns the previous one. Index 0, 4, ... below the class's
// cbWndExtra addresses the window's extra words. Differs: every extra word is pointer-sized, so
// the pointer a window procedure keeps at offset 0 survives on 64-bit (each index from 0 in steps
// of 4 is its own word); the result type is LONG_PTR. GWL_STYLE applies the new style at once
// (WS_POPUP borderless, a caption bordered, WS_VISIBLE shows or hides); GWL_EXSTYLE only records
// it (SetWindowPos changes the stacking). 0 with ERROR_INVALID_INDEX or ERROR_INVALID_WINDOW_HANDLE.
LONG_PTR SetWindowLongA(HWND window, int index, LONG_PTR value);
LONG_PTR SetWindowLongW(HWND window, int index, LONG_PTR value);
// Reads a window value. GWL_STYLE carries WS_MINIMIZE while the window is minimised and
// WS_VISIBLE while shown; reading the style is safe from any thread (the sound mixer asks).
LONG_PTR GetWindowLongA(HWND window, int index);
LONG_PTR GetWindowLongW(HWND window, int index);
inline LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value)
{
    return SetWindowLongA(window, index, value);
}
inline LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    return SetWindowLongW(window, index, value);
}
inline LONG_PTR GetWindowLongPtrA(HWND window, int index)
{
    return GetWindowLongA(window, index);
}
inline LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    return GetWindowLongW(window, index);
}

// Sets the title from UTF-8; NULL means empty. FALSE for a window that is gone.
BOOL SetWindowTextA(HWND window, LPCSTR text);
// Sets the title from UTF-16; NULL means empty.
BOOL SetWindowTextW(HWND window, LPCWSTR text);

// Grows a client rectangle to the window rectangle for a style. Differs: SDL windows have no frame
// the program can measure, so the rectangle stays as it is; TRUE.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);

#define HWND_TOP (reinterpret_cast<HWND>(0))
#define HWND_BOTTOM (reinterpret_cast<HWND>(1))
#define HWND_TOPMOST (reinterpret_cast<HWND>(-1))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(-2))
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Moves and sizes the window (client size, see CreateWindowExA) and, with HWND_TOPMOST or
// HWND_NOTOPMOST, sets or clears always-on-top (and WS_EX_TOPMOST); SWP_SHOWWINDOW shows it. A
// window showing a display mode (DisplayModes.h) stays over the screen: the place and size are
// where it goes when the mode ends.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// Shows, hides, minimises (WS_MINIMIZE is set at once) or restores the window; returns whether it
// was visible before. Showing a window marks its client area for painting.
BOOL ShowWindow(HWND window, int command);
// Sends WM_PAINT at once when part of the window awaits painting.
BOOL UpdateWindow(HWND window);

// The client rectangle: (0, 0, width, height); the mode's size for a window showing a display
// mode, whose mouse messages carry points of that size too.
BOOL GetClientRect(HWND window, LPRECT rect);
// Client to screen coordinates, from the window position SDL reports (a window showing a mode is at
// the origin of the mode's screen).
BOOL ClientToScreen(HWND window, LPPOINT point);
// Screen to client coordinates.
BOOL ScreenToClient(HWND window, LPPOINT point);

// The window that has the keyboard focus (SDL focus events), or NULL. Safe from any thread (the
// sound mixer asks); see Platform::SetForegroundOverride.
HWND GetForegroundWindow();
// The same window: there is one user-interface thread.
HWND GetActiveWindow();

// ---------------------------------------------------------------------------------------------
// Painting

struct PAINTSTRUCT
{
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// Adds a rectangle (NULL: the whole client area) to the area awaiting WM_PAINT; the area is kept
// as its bounding rectangle. `erase` is ignored (nothing is drawn behind the program's back).
BOOL InvalidateRect(HWND window, LPCRECT rect, BOOL erase);
// Removes a rectangle (NULL: everything) from the area awaiting painting; a rectangle that does not
// cover the whole awaiting area leaves it awaiting.
BOOL ValidateRect(HWND window, LPCRECT rect);
// Starts painting: fills rcPaint with the awaiting area (the whole client area after an SDL
// exposure) and hdc with the window's DC, and validates the area.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
// Ends painting; TRUE.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// ---------------------------------------------------------------------------------------------
// Messages and the message queue

struct MSG
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time; // timeGetTime when queued
    POINT pt;   // cursor position (screen) when queued
};
typedef MSG* LPMSG;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// Calls the window's procedure at once and returns its result; 0 for a window that is gone.
// Only from the user-interface thread.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Appends a message to the queue; a NULL window makes it a message of the thread (as
// PostThreadMessage). Safe from any thread: a blocked GetMessage wakes. This is also how tests
// inject the messages SDL never produces (WM_SYSCOMMAND, WM_POWERBROADCAST, the menu and size-move
// loops, WM_CANCELMODE). FALSE with ERROR_INVALID_WINDOW_HANDLE for a window that is gone.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues WM_QUIT with the exit code in wParam.
void PostQuitMessage(int exitCode);

// Takes the next message for `window` (NULL: any) within [first, last] (0, 0: any), waiting
// without limit (SDL_WaitEvent) when there is none. Order: queued messages, then SDL events turned
// into messages (one event at a time, so WM_SETCURSOR is sent just before its mouse message), then
// WM_PAINT for a window awaiting painting. Returns 0 for WM_QUIT, else non-zero; -1 with
// ERROR_INVALID_WINDOW_HANDLE for a filter window that is gone.
BOOL GetMessageA(LPMSG message, HWND window, UINT first, UINT last);
BOOL GetMessageW(LPMSG message, HWND window, UINT first, UINT last);
// The same without waiting: FALSE when nothing is there. PM_REMOVE takes the message out.
BOOL PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT flags);
BOOL PeekMessageW(LPMSG message, HWND window, UINT first, UINT last, UINT flags);
// Makes character messages for a key-down: WM_KEYDOWN of Backspace, Tab, Enter and Escape gives
// WM_CHAR 8, 9, 13 and 27; the text SDL reports (SDL_TEXTINPUT, which arrives as a message of
// its own that only this call understands) gives one WM_CHAR per UTF-16 unit to a Unicode window,
// one per UTF-8 byte (the "ANSI" code page) to another, or WM_SYSCHAR while Alt without Ctrl is
// held. The characters are queued in front, so they are the next messages taken. Returns whether
// it made any. Differs: Ctrl+letter control characters and dead-key messages are not made.
BOOL TranslateMessage(const MSG* message);
// Calls the procedure of the message's window and returns its result. Thread messages, messages of
// windows that are gone and the text messages for TranslateMessage go to no procedure (result 0).
LRESULT DispatchMessageA(const MSG* message);
LRESULT DispatchMessageW(const MSG* message);

// The default handling: WM_CLOSE destroys the window; WM_PAINT validates; WM_SETCURSOR over the
// client area sets the class cursor (TRUE); WM_SYSKEYDOWN of Alt+F4 sends WM_SYSCOMMAND SC_CLOSE,
// which sends WM_CLOSE; WM_SETTEXT sets the title; WM_SETICON / WM_GETICON keep the window's
// icons (the big one becomes the SDL window icon); WM_NCCREATE and WM_ERASEBKGND give TRUE; every
// other message 0. Differs: no menu, size-move or activation handling.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------------------------
// Mouse: capture, leave tracking, cursor position

// Sends all mouse input to the window, also outside it (SDL_CaptureMouse where the driver can);
// returns the window that held the capture. The window losing it gets WM_CAPTURECHANGED.
HWND SetCapture(HWND window);
// Ends the capture; TRUE. A mouse that left the window meanwhile gives WM_MOUSELEAVE now when
// tracking is armed.
BOOL ReleaseCapture();
// The window holding the capture, or NULL.
HWND GetCapture();

constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;

struct TRACKMOUSEEVENT
{
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};
typedef TRACKMOUSEEVENT* LPTRACKMOUSEEVENT;

// TME_LEAVE arms one-shot leave tracking: when the mouse leaves the client area (SDL leave event,
// held back while the window has the capture) WM_MOUSELEAVE is posted and tracking ends until armed
// again. When the mouse is not over the window already, WM_MOUSELEAVE is posted at once, as Windows
// does. TME_CANCEL | TME_LEAVE disarms. Differs: hover tracking is not offered (FALSE with
// ERROR_INVALID_PARAMETER for TME_HOVER, as for a wrong cbSize or a window that is gone).
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track);
// Common controls need no start-up here.
void InitCommonControls();

// The cursor position in screen coordinates: the last mouse position the event pump saw (window
// position plus the event's client position), or SDL's global mouse state before any event.
BOOL GetCursorPos(LPPOINT point);

// ---------------------------------------------------------------------------------------------
// Cursors and icons

// System cursor ids (MAKEINTRESOURCE values).
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_UPARROW MAKEINTRESOURCEA(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_HAND MAKEINTRESOURCEA(32649)
#define IDC_APPSTARTING MAKEINTRESOURCEA(32650)
#define IDC_HELP MAKEINTRESOURCEA(32651)

// A system cursor (instance NULL): the same handle on every call, mapped to SDL's system cursors
// (up-arrow and help show the arrow; arrow+hourglass the SDL "wait arrow"). The SDL cursor is made
// when first set, so this works before any window exists. NULL with
// ERROR_RESOURCE_NAME_NOT_FOUND for other ids and for any instance: the program has no cursor
// resources of its own.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// Makes the cursor current and returns the previous one; NULL hides the cursor while it is current.
HCURSOR SetCursor(HCURSOR cursor);
// The current cursor (NULL at first).
HCURSOR GetCursor();
// Adds 1 (show) or -1 to the display counter and returns the new count; the cursor is shown while
// the count is 0 or more (and a cursor is current or none was ever set). The counter starts at 0.
// Differs: one counter for the process, not one per thread.
int ShowCursor(BOOL show);

#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_ERROR IDI_HAND
#define IDI_INFORMATION IDI_ASTERISK

// The program's icon resource 101 (any instance but NULL; a built-in 32 x 32 picture, set as the
// SDL window icon of windows whose class or WM_SETICON names it) or, with a NULL instance, a
// system icon (IDI_*): the same handle on every call. NULL with ERROR_RESOURCE_NAME_NOT_FOUND
// otherwise.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);

namespace Platform
{
// The resource id of the program's icon.
constexpr WORD ApplicationIconId = 101;

// Test switch: GetForegroundWindow and GetActiveWindow report the most recently created live
// top-level window whether or not it has the focus (a headless X server without a window manager
// may never give it). Off by default.
void SetForegroundOverride(bool forced);

// Destroys every window (each gets WM_DESTROY), empties the message queue, ends the capture and
// the cursor's state, returns to the desktop display mode and shuts SDL's video subsystem down,
// so that the next call starts it again, possibly with another SDL_VIDEODRIVER or DISPLAY.
// Window classes stay registered. For tests, and for the program's end.
void ShutdownUserInterface();

// The name of the SDL video driver in use ("x11", "dummy", ...), starting the video subsystem if
// needed; empty when no driver can start.
const char* GetVideoDriverName();

// Why the program's windows cannot reach a screen, or null when they can. A screen is missing when
// no video driver starts, or when SDL fell back to a driver without one ("offscreen", "dummy")
// that SDL_VIDEODRIVER did not name: such a window is never shown and never becomes active. A
// driver without a screen that SDL_VIDEODRIVER names was asked for (tests, headless runs) and
// counts as a display. Starts the video subsystem if needed; the text lives until the next call.
const char* GetDisplayProblem();
}
