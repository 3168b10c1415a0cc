// Windows: creation and destruction, window words and styles, placement, titles, painting and the
// default window procedure.
#include "platform/kernel/Kernel.h"
#include "platform/windows/WindowObject.h"

#include <algorithm>
#include <cstring>

namespace Platform
{
// These attributes apply to the next GL window SDL creates, so Create sets them while holding
// GLScreenLock. That keeps another thread from changing them before SDL_CreateWindow reads them.
void SetGLWindowAttributes()
{
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, WindowChannelBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, WindowChannelBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, WindowChannelBits);
    // No alpha channel is requested for the window's colour buffer.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, WindowDepthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, WindowStencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Version 2.1 with the compatibility profile asks for the newest context that still has the
    // fixed-function pipeline.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
}

// A function-local static: it is constructed on the first call, and every caller shares the same
// mutex.
std::mutex& GLScreenLock()
{
    static std::mutex lock;
    return lock;
}

namespace
{
// The client size used when the caller passes CW_USEDEFAULT for width or height.
constexpr int DefaultWidth = 640;
constexpr int DefaultHeight = 480;

// Sets ERROR_INVALID_WINDOW_HANDLE for unknown handles, so callers only have to return their
// failure value.
std::shared_ptr<CWindowObject> LiveWindow(HWND window)
{
    std::shared_ptr<CWindowObject> object = FindWindowObject(window);
    if (!object)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return object;
}

// WS_POPUP wins over WS_CAPTION: a popup with a caption is still borderless, and a window needs
// the caption bits to get a border.
bool IsBordered(DWORD style)
{
    return !(style & WS_POPUP) && (style & WS_CAPTION) != 0;
}

// Showing always happens; raising and taking focus happen only when activation is asked for.
void ShowSdlWindow(CWindowObject& window, bool activate)
{
    if (!window.m_sdlWindow)
        return;
    SDL_ShowWindow(window.m_sdlWindow);
    if (!activate)
        return;
    SDL_RaiseWindow(window.m_sdlWindow);
    // A shown window of the program that has no focus yet takes it, as the foreground program's
    // new window does; without a window manager nobody else would hand it over.
    if (!GetFocusWindow())
        SDL_SetWindowInputFocus(window.m_sdlWindow);
}

// The window's big icon (else its small one) on the SDL window when it is the program's icon.
void ApplyIcon(CWindowObject& window)
{
    // Only the program's own icon is mapped to an SDL surface; any other icon leaves the SDL
    // window's icon unchanged.
    HICON icon = window.m_bigIcon ? window.m_bigIcon : window.m_smallIcon;
    if (window.m_sdlWindow && IsApplicationIcon(icon))
    {
        if (SDL_Surface* surface = ApplicationIconSurface())
            SDL_SetWindowIcon(window.m_sdlWindow, surface);
    }
}

// Top-level windows get a hidden SDL window, while child windows only keep their position relative
// to the parent. The handle is registered before WM_CREATE, so the procedure can already use it,
// and WS_VISIBLE is applied only after WM_CREATE succeeds.
HWND Create(DWORD exStyle, const std::string& className, const std::string& title, DWORD style, int x, int y,
            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param, LPCWSTR wideClass,
            LPCWSTR wideTitle, LPCSTR narrowClass, LPCSTR narrowTitle, bool wide)
{
    std::shared_ptr<SWindowClass> windowClass = FindWindowClass(className);
    if (!windowClass)
    {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    if (parent && !IsWindow(parent))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    auto window = std::make_shared<CWindowObject>();
    window->m_class = windowClass;
    window->m_procedure = windowClass->procedure;
    window->m_parent = parent;
    // Visibility, minimised and maximised bits are dropped here; the first follows the real
    // showing below, and the other two follow later ShowWindow calls.
    window->m_style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    window->m_exStyle = exStyle;
    // Extra bytes are rounded up to four-byte slots: 6 bytes give (6 + 3) / 4 = 2 slots, and 0
    // bytes give none.
    window->m_extra.assign(static_cast<size_t>((windowClass->windowExtraBytes + 3) / 4), 0);
    window->m_title = title;
    window->m_unicode = windowClass->unicode;
    window->m_bigIcon = windowClass->icon;
    // Sizes other than CW_USEDEFAULT are clamped to at least 1, so 0 or -5 become 1.
    const int clientWidth = width == CW_USEDEFAULT ? DefaultWidth : std::max(width, 1);
    const int clientHeight = height == CW_USEDEFAULT ? DefaultHeight : std::max(height, 1);
    // WS_CHILD without a parent falls to the top-level branch and gets its own SDL window.
    const bool child = (style & WS_CHILD) && parent;
    if (child)
    {
        window->m_x = x == CW_USEDEFAULT ? 0 : x;
        window->m_y = y == CW_USEDEFAULT ? 0 : y;
        window->m_width = clientWidth;
        window->m_height = clientHeight;
    }
    else
    {
        // A video subsystem that cannot start is reported as ERROR_NOT_ENOUGH_MEMORY.
        if (!EnsureVideo())
        {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        Uint32 flags = SDL_WINDOW_HIDDEN;
        // A GL window's creation loads the GL library and makes the display's GL screen.
        std::unique_lock<std::mutex> screen(GLScreenLock(), std::defer_lock);
        if (windowClass->openGL)
        {
            screen.lock();
            flags |= SDL_WINDOW_OPENGL;
            SetGLWindowAttributes();
        }
        if (!IsBordered(style))
            flags |= SDL_WINDOW_BORDERLESS;
        if (exStyle & WS_EX_TOPMOST)
            flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        // CW_USEDEFAULT positions let SDL centre the window on the display.
        const int left = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : x;
        const int top = y == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : y;
        window->m_sdlWindow = SDL_CreateWindow(title.c_str(), left, top, clientWidth, clientHeight, flags);
        // Released as soon as SDL_CreateWindow returns, so the rest of creation and WM_CREATE run
        // without holding the GL screen lock.
        if (screen.owns_lock())
            screen.unlock();
        if (!window->m_sdlWindow)
        {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        window->m_sdlId = SDL_GetWindowID(window->m_sdlWindow);
        // Read back from SDL so the stored geometry is what SDL actually placed, not what was
        // asked for.
        SDL_GetWindowPosition(window->m_sdlWindow, &window->m_x, &window->m_y);
        SDL_GetWindowSize(window->m_sdlWindow, &window->m_width, &window->m_height);
        window->m_mouseInside = false; // a hidden window is under no pointer
        ApplyIcon(*window);
    }
    // Counted before WM_CREATE; DestroyWindow decrements it, so the -1 path below stays balanced.
    ++windowClass->windows;
    HWND handle = AddWindowObject(window);

    LRESULT created;
    if (wide)
    {
        // CREATESTRUCT lists height before width and y before x. It carries the caller's original
        // style, WS_VISIBLE included, even though m_style does not have that bit yet.
        CREATESTRUCTW create{param, instance, menu, parent, clientHeight, clientWidth, window->m_y, window->m_x,
                             static_cast<LONG>(style), wideTitle, wideClass, exStyle};
        created = CallWindowProcedure(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create));
    }
    else
    {
        CREATESTRUCTA create{param, instance, menu, parent, clientHeight, clientWidth, window->m_y, window->m_x,
                             static_cast<LONG>(style), narrowTitle, narrowClass, exStyle};
        created = CallWindowProcedure(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create));
    }
    // A procedure answering -1 refuses creation, and the half-made window is torn down through the
    // normal DestroyWindow path.
    if (created == -1)
    {
        DestroyWindow(handle);
        return nullptr;
    }
    // The procedure may have called DestroyWindow itself during WM_CREATE, so the handle is
    // checked again before it is used.
    if (!IsWindow(handle))
        return nullptr; // destroyed by its own procedure
    // Showing with activation here may also give the window input focus when the program has none.
    if (style & WS_VISIBLE)
    {
        window->m_style |= WS_VISIBLE;
        ShowSdlWindow(*window, true);
        InvalidateWhole(*window);
    }
    return handle;
}

// Works from a snapshot of handles; each DestroyWindow call recurses into its own children.
// Handles destroyed earlier in the loop are skipped because FindWindowObject no longer finds them.
void DestroyChildren(HWND parent)
{
    for (HWND handle : ListWindows())
    {
        std::shared_ptr<CWindowObject> window = FindWindowObject(handle);
        if (window && window->m_parent == parent)
            DestroyWindow(handle);
    }
}

void ApplyStyle(CWindowObject& window, DWORD style)
{
    // The minimised and maximised bits follow the window's state, not the caller.
    const DWORD state = window.m_style & (WS_MINIMIZE | WS_MAXIMIZE);
    // The old style comes back from the exchange, so visibility changes are judged against what
    // was there before.
    const DWORD previous = window.m_style.exchange((style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | state);
    if (!window.m_sdlWindow)
        return;
    // The border follows the new style on every call, even when visibility does not change.
    SDL_SetWindowBordered(window.m_sdlWindow, IsBordered(style) ? SDL_TRUE : SDL_FALSE);
    if ((style & WS_VISIBLE) && !(previous & WS_VISIBLE))
    {
        ShowSdlWindow(window, false);
        InvalidateWhole(window);
    }
    else if (!(style & WS_VISIBLE) && (previous & WS_VISIBLE))
        SDL_HideWindow(window.m_sdlWindow);
}

// Returns the old value and sets ERROR_SUCCESS, so a caller can tell a stored 0 from a failure,
// which returns 0 with another error code.
LONG_PTR SetLong(HWND handle, int index, LONG_PTR value)
{
    std::shared_ptr<CWindowObject> window = LiveWindow(handle);
    if (!window)
        return 0;
    LONG_PTR previous = 0;
    switch (index)
    {
    case GWL_STYLE:
        // Read before ApplyStyle replaces the style, so the caller gets the old bits, state bits
        // included.
        previous = static_cast<LONG>(window->m_style.load());
        ApplyStyle(*window, static_cast<DWORD>(value));
        break;
    case GWL_EXSTYLE:
        previous = static_cast<LONG>(window->m_exStyle.exchange(static_cast<DWORD>(value)));
        break;
    case GWL_USERDATA:
        previous = window->m_userData;
        window->m_userData = value;
        break;
    case GWL_WNDPROC:
        previous = reinterpret_cast<LONG_PTR>(window->m_procedure);
        // A null procedure is refused with ERROR_INVALID_PARAMETER and the current procedure is
        // kept.
        if (!value)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        window->m_procedure = reinterpret_cast<WNDPROC>(value);
        break;
    default:
        // Extra slots take byte offsets that are non-negative multiples of 4 inside the class's
        // extra bytes. With 2 slots, 0 and 4 work, while 2 or 8 fail with ERROR_INVALID_INDEX.
        if (index < 0 || index % 4 != 0 || static_cast<size_t>(index / 4) >= window->m_extra.size())
        {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        previous = window->m_extra[static_cast<size_t>(index / 4)];
        window->m_extra[static_cast<size_t>(index / 4)] = value;
        break;
    }
    SetLastError(ERROR_SUCCESS);
    return previous;
}

// Reads the same fields and slots as SetLong, with the same index rules. A successful read leaves
// the last error as it was.
LONG_PTR GetLong(HWND handle, int index)
{
    std::shared_ptr<CWindowObject> window = LiveWindow(handle);
    if (!window)
        return 0;
    switch (index)
    {
    case GWL_STYLE:
        return static_cast<LONG>(window->m_style.load());
    case GWL_EXSTYLE:
        return static_cast<LONG>(window->m_exStyle.load());
    case GWL_USERDATA:
        return window->m_userData;
    case GWL_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window->m_procedure);
    default:
        if (index < 0 || index % 4 != 0 || static_cast<size_t>(index / 4) >= window->m_extra.size())
        {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        return window->m_extra[static_cast<size_t>(index / 4)];
    }
}

// Keeps the title even for child windows, which have no SDL window, so WM_GETTEXT still returns
// it.
BOOL SetTitle(HWND handle, const std::string& title)
{
    std::shared_ptr<CWindowObject> window = LiveWindow(handle);
    if (!window)
        return FALSE;
    window->m_title = title;
    if (window->m_sdlWindow)
        SDL_SetWindowTitle(window->m_sdlWindow, title.c_str());
    return TRUE;
}

// WM_GETTEXT into a buffer of `size` units of T; returns the units copied, terminator excluded.
template <class T>
LRESULT CopyText(const std::basic_string<T>& text, WPARAM size, LPARAM buffer)
{
    // With size 5 and text "window", count is min(6, 4) = 4: "wind" is copied, the terminator goes
    // into out[4], and 4 is returned. A null buffer or a size of 0 writes nothing.
    T* out = reinterpret_cast<T*>(buffer);
    if (!out || size == 0)
        return 0;
    const size_t count = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(count), out);
    out[count] = 0;
    return static_cast<LRESULT>(count);
}

// Handles the messages listed below; any other message answers 0. `wide` selects UTF-16 or narrow
// text for the text messages.
LRESULT DefaultProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam, bool wide)
{
    std::shared_ptr<CWindowObject> window = FindWindowObject(handle);
    if (!window)
        return 0;
    switch (message)
    {
    case WM_NCCREATE:
    case WM_ERASEBKGND:
        return TRUE;
    // A dialog turns a close into an IDCANCEL command for its own procedure; any other window is
    // destroyed.
    case WM_CLOSE:
        if (window->m_dialog)
            return SendMessageA(handle, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        DestroyWindow(handle);
        return 0;
    case WM_PAINT:
    {
        // BeginPaint clears the pending update, so a later UpdateWindow does not send WM_PAINT
        // again.
        PAINTSTRUCT paint;
        BeginPaint(handle, &paint);
        EndPaint(handle, &paint);
        return 0;
    }
    case WM_SETCURSOR:
        // The class cursor is set only for the client-area hit-test code; anything else answers
        // FALSE.
        if (LOWORD(lParam) == HTCLIENT && window->m_class && window->m_class->cursor)
        {
            SetCursor(window->m_class->cursor);
            return TRUE;
        }
        return FALSE;
    case WM_CANCELMODE:
        if (GetCapture() == handle)
            ReleaseCapture();
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 becomes SC_CLOSE, which turns into WM_CLOSE below and so ends in destruction or
        // IDCANCEL.
        if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT))
            SendMessageA(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are masked off before it is compared with the SC_
        // values.
        switch (wParam & 0xFFF0)
        {
        case SC_CLOSE:
            SendMessageA(handle, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            ShowWindow(handle, SW_MINIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(handle, SW_RESTORE);
            break;
        default:
            break;
        }
        return 0;
    case WM_SETTEXT:
        // Wide text is turned into the UTF-8 title; narrow null text becomes an empty title.
        if (wide)
            return SetTitle(handle, Utf16ToUtf8(WideString(reinterpret_cast<LPCWSTR>(lParam))));
        return SetTitle(handle, lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
    case WM_GETTEXT:
        if (wide)
            return CopyText(Utf8ToUtf16(window->m_title), wParam, lParam);
        return CopyText(window->m_title, wParam, lParam);
    case WM_GETTEXTLENGTH:
        // The length is counted in the same units CopyText copies: UTF-16 units for wide callers
        // and bytes for narrow ones.
        return static_cast<LRESULT>(wide ? Utf8ToUtf16(window->m_title).size() : window->m_title.size());
    case WM_SETICON:
    {
        // Any wParam other than ICON_BIG selects the small-icon slot.
        HICON& slot = wParam == ICON_BIG ? window->m_bigIcon : window->m_smallIcon;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        // The SDL window's icon is updated right away, since either slot can decide which icon is
        // used.
        ApplyIcon(*window);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? window->m_bigIcon : window->m_smallIcon);
    default:
        return 0;
    }
}
}

// A window in a display mode reports the origin and the mode's size. A top-level window reports
// its SDL position and size. A child adds its stored offset to its parent's client origin,
// recursively; for example, a child at 10,20 in a window at 100,50 reports 110,70.
void GetClientGeometry(const CWindowObject& window, int& x, int& y, int& width, int& height)
{
    if (window.m_modeWidth > 0)
    {
        // The mode is the whole screen to the program, and the window covers it.
        x = 0;
        y = 0;
        width = window.m_modeWidth;
        height = window.m_modeHeight;
        return;
    }
    if (window.m_sdlWindow)
    {
        SDL_GetWindowPosition(window.m_sdlWindow, &x, &y);
        SDL_GetWindowSize(window.m_sdlWindow, &width, &height);
        return;
    }
    x = window.m_x;
    y = window.m_y;
    width = window.m_width;
    height = window.m_height;
    if (std::shared_ptr<CWindowObject> parent = FindWindowObject(window.m_parent))
    {
        int parentX, parentY, parentWidth, parentHeight;
        GetClientGeometry(*parent, parentX, parentY, parentWidth, parentHeight);
        x += parentX;
        y += parentY;
    }
}

// The update area is in client coordinates, so only the size from the geometry is used.
void InvalidateWhole(CWindowObject& window)
{
    int x, y, width, height;
    GetClientGeometry(window, x, y, width, height);
    window.m_needsPaint = true;
    window.m_updateRect = RECT{0, 0, width, height};
}

// Dialog windows go through the dialog procedure first and then the default handling; any other
// window goes only to its current procedure.
LRESULT CallWindowProcedure(const std::shared_ptr<CWindowObject>& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window->m_dialog)
    {
        // A dialog procedure answers TRUE for what it handled; the rest gets the default handling.
        const INT_PTR handled = window->m_dialog->procedure(window->m_handle, message, wParam, lParam);
        // A dialog procedure answering 0 leaves the message to DefaultProcedure, with text handled
        // as UTF-16 or narrow to match the window.
        if (handled)
            return handled;
        return DefaultProcedure(window->m_handle, message, wParam, lParam, window->m_unicode);
    }
    return window->m_procedure(window->m_handle, message, wParam, lParam);
}
}

// A null class name, or an integer resource value in place of one, fails with
// ERROR_CANNOT_FIND_WND_CLASS before any lookup.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    if (!className || IS_INTRESOURCE(className))
    {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    return Platform::Create(exStyle, className, windowName ? windowName : "", style, x, y, width, height, parent,
                            menu, instance, param, nullptr, nullptr, className, windowName, false);
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    if (!className || IS_INTRESOURCE(className))
    {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // The class and title are converted to UTF-8 for the lookup and the stored title. The wide
    // pointers go along unchanged for CREATESTRUCTW.
    return Platform::Create(exStyle, Platform::Utf16ToUtf8(Platform::WideString(className)),
                            Platform::Utf16ToUtf8(Platform::WideString(windowName)), style, x, y, width, height,
                            parent, menu, instance, param, className, windowName, nullptr, nullptr, true);
}

// WM_DESTROY comes before the children are destroyed and WM_NCDESTROY after. Then mouse and
// display references are dropped, the DC is released, the handle is removed, the SDL window is
// destroyed and the class count goes down.
BOOL DestroyWindow(HWND handle)
{
    std::shared_ptr<Platform::CWindowObject> window = Platform::LiveWindow(handle);
    if (!window)
        return FALSE;
    if (window->m_destroying)
        return TRUE;
    // Set before any message is sent, so a DestroyWindow called again from WM_DESTROY or from a
    // child returns TRUE without repeating the teardown.
    window->m_destroying = true;
    Platform::CallWindowProcedure(window, WM_DESTROY, 0, 0);
    Platform::DestroyChildren(handle);
    Platform::CallWindowProcedure(window, WM_NCDESTROY, 0, 0);
    Platform::ForgetMouseWindow(handle);
    Platform::ForgetDisplayWindow(handle);
    if (window->m_dc)
        Platform::ReleaseWindowDC(window->m_dc);
    Platform::RemoveWindowObject(handle);
    if (window->m_sdlWindow)
        SDL_DestroyWindow(window->m_sdlWindow);
    window->m_sdlWindow = nullptr;
    --window->m_class->windows;
    return TRUE;
}

BOOL IsWindowUnicode(HWND handle)
{
    std::shared_ptr<Platform::CWindowObject> window = Platform::FindWindowObject(handle);
    return window && window->m_unicode ? TRUE : FALSE;
}

LONG_PTR SetWindowLongA(HWND window, int index, LONG_PTR value)
{
    return Platform::SetLong(window, index, value);
}

LONG_PTR SetWindowLongW(HWND window, int index, LONG_PTR value)
{
    return Platform::SetLong(window, index, value);
}

LONG_PTR GetWindowLongA(HWND window, int index)
{
    return Platform::GetLong(window, index);
}

LONG_PTR GetWindowLongW(HWND window, int index)
{
    return Platform::GetLong(window, index);
}

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    return Platform::SetTitle(window, text ? text : "");
}

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    return Platform::SetTitle(window, Platform::Utf16ToUtf8(Platform::WideString(text)));
}

// The rectangle is left as it is: sizes go straight to SDL, which treats them as client-area
// sizes, so window and client rectangles are the same.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD, BOOL, DWORD)
{
    if (!rect)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    std::shared_ptr<Platform::CWindowObject> window = Platform::LiveWindow(handle);
    if (!window)
        return FALSE;
    SDL_Window* sdl = window->m_sdlWindow;
    // A window showing a display mode covers the screen until the mode ends; where it is to be
    // then is kept.
    SDL_Rect* const windowed = window->m_modeWidth > 0 ? &window->m_windowedRect : nullptr;
    // Only HWND_TOPMOST and HWND_NOTOPMOST change anything; any other insertAfter value leaves the
    // stacking order alone.
    if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST))
    {
        const bool topmost = insertAfter == HWND_TOPMOST;
        if (topmost)
            window->m_exStyle |= WS_EX_TOPMOST;
        else
            window->m_exStyle &= ~WS_EX_TOPMOST;
        if (sdl)
            SDL_SetWindowAlwaysOnTop(sdl, topmost ? SDL_TRUE : SDL_FALSE);
    }
    const bool sized = !(flags & SWP_NOSIZE);
    const bool moved = !(flags & SWP_NOMOVE);
    // Sizes are clamped to at least 1 even when SWP_NOSIZE is set, though they are then unused.
    width = std::max(width, 1);
    height = std::max(height, 1);
    // While a display mode is shown, the new size or position goes into the saved windowed
    // rectangle, which LeaveWindowMode applies later.
    if (windowed)
    {
        if (sized)
            *windowed = SDL_Rect{windowed->x, windowed->y, width, height};
        if (moved)
            *windowed = SDL_Rect{x, y, windowed->w, windowed->h};
    }
    else
    {
        if (sized && sdl)
            SDL_SetWindowSize(sdl, width, height);
        if (moved && sdl)
            SDL_SetWindowPosition(sdl, x, y);
        // The stored fields are what child windows report, so they are kept up to date even when
        // no SDL window exists.
        window->m_width = sized ? width : window->m_width;
        window->m_height = sized ? height : window->m_height;
        window->m_x = moved ? x : window->m_x;
        window->m_y = moved ? y : window->m_y;
    }
    // Any resize marks the whole client area for repainting.
    if (sized)
        Platform::InvalidateWhole(*window);
    if (flags & SWP_SHOWWINDOW)
    {
        // A window that was hidden and becomes visible is repainted in full.
        if (!(window->m_style & WS_VISIBLE))
            Platform::InvalidateWhole(*window);
        window->m_style |= WS_VISIBLE;
        Platform::ShowSdlWindow(*window, !(flags & SWP_NOACTIVATE));
    }
    else if (flags & SWP_HIDEWINDOW)
    {
        window->m_style &= ~WS_VISIBLE;
        if (sdl)
            SDL_HideWindow(sdl);
    }
    return TRUE;
}

// Returns whether the window was visible before the call, not whether the command succeeded.
BOOL ShowWindow(HWND handle, int command)
{
    std::shared_ptr<Platform::CWindowObject> window = Platform::LiveWindow(handle);
    if (!window)
        return FALSE;
    SDL_Window* sdl = window->m_sdlWindow;
    const DWORD previous = window->m_style;
    switch (command)
    {
    case SW_HIDE:
        window->m_style &= ~WS_VISIBLE;
        if (sdl)
            SDL_HideWindow(sdl);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        // Minimising clears the maximised bit, and maximising below clears the minimised one, so
        // at most one of them is set.
        window->m_style = (window->m_style & ~WS_MAXIMIZE) | WS_MINIMIZE | WS_VISIBLE;
        if (sdl)
        {
            SDL_ShowWindow(sdl);
            SDL_MinimizeWindow(sdl);
        }
        break;
    case SW_SHOWMAXIMIZED:
        window->m_style = (window->m_style & ~WS_MINIMIZE) | WS_MAXIMIZE | WS_VISIBLE;
        if (sdl)
        {
            Platform::ShowSdlWindow(*window, true);
            SDL_MaximizeWindow(sdl);
        }
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        window->m_style = (window->m_style & ~(WS_MINIMIZE | WS_MAXIMIZE)) | WS_VISIBLE;
        if (sdl)
        {
            // SDL is asked to restore only when the window was minimised or maximised before.
            if (previous & (WS_MINIMIZE | WS_MAXIMIZE))
                SDL_RestoreWindow(sdl);
            Platform::ShowSdlWindow(*window, true);
        }
        break;
    // Any other command also shows the window, and only SW_SHOW activates it.
    default: // SW_SHOW, SW_SHOWNA, SW_SHOWNOACTIVATE
        window->m_style |= WS_VISIBLE;
        Platform::ShowSdlWindow(*window, command == SW_SHOW);
        break;
    }
    // A newly visible window is invalidated in full so that it gets painted.
    if ((window->m_style & WS_VISIBLE) && !(previous & WS_VISIBLE))
        Platform::InvalidateWhole(*window);
    return (previous & WS_VISIBLE) ? TRUE : FALSE;
}

// WM_PAINT is sent directly to the procedure, and only when an update is pending.
BOOL UpdateWindow(HWND handle)
{
    std::shared_ptr<Platform::CWindowObject> window = Platform::LiveWindow(handle);
    if (!window)
        return FALSE;
    if (window->m_needsPaint)
        Platform::CallWindowProcedure(window, WM_PAINT, 0, 0);
    return TRUE;
}

// Always starts at 0,0; while a display mode is shown, the size is the mode's size rather than the
// window's.
BOOL GetClientRect(HWND handle, LPRECT rect)
{
    std::shared_ptr<Platform::CWindowObject> window = Platform::LiveWindow(handle);
    if (!window || !rect)
        return FALSE;
    int x, y, width, height;
    Platform::GetClientGeometry(*window, x, y, width, height);
    *rect = RECT{0, 0, width, height};
    return TRUE;
}

// Adds the client origin from GetClientGeometry; in a display mode that origin is 0,0, so the
// point is unchanged.
BOOL ClientToScreen(HWND handle, LPPOINT point)
{
    std::shared_ptr<Platform::CWindowObject> window = Platform::LiveWindow(handle);
    if (!window || !point)
        return FALSE;
    int x, y, width, height;
    Platform::GetClientGeometry(*window, x, y, width, height);
    point->x += x;
    point->y += y;
    return TRUE;
}

BOOL ScreenToClient(HWND handle, LPPOINT point)
{
    std::shared_ptr<Platform::CWindowObject> window = Platform::LiveWindow(handle);
    if (!window || !point)
        return FALSE;
    int x, y, width, height;
    Platform::GetClientGeometry(*window, x, y, width, height);
    point->x -= x;
    point->y -= y;
    return TRUE;
}

// An empty or inverted rectangle changes nothing. Otherwise the update area grows to the bounding
// box: (0,0,10,10) plus (20,5,30,15) gives (0,0,30,15).
BOOL InvalidateRect(HWND handle, LPCRECT rect, BOOL)
{
    std::shared_ptr<Platform::CWindowObject> window = Platform::LiveWindow(handle);
    if (!window)
        return FALSE;
    if (!rect)
    {
        Platform::InvalidateWhole(*window);
        return TRUE;
    }
    if (rect->left >= rect->right || rect->top >= rect->bottom)
        return TRUE;
    if (!window->m_needsPaint)
        window->m_updateRect = *rect;
    else
    {
        RECT& area = window->m_updateRect;
        area = RECT{std::min(area.left, rect->left), std::min(area.top, rect->top), std::max(area.right, rect->right),
                    std::max(area.bottom, rect->bottom)};
    }
    window->m_needsPaint = true;
    return TRUE;
}

// Validation clears the pending update only for a null rectangle or one that covers the whole
// update area; a partial rectangle leaves it as it is.
BOOL ValidateRect(HWND handle, LPCRECT rect)
{
    std::shared_ptr<Platform::CWindowObject> window = Platform::LiveWindow(handle);
    if (!window)
        return FALSE;
    const RECT& area = window->m_updateRect;
    if (!rect || (rect->left <= area.left && rect->top <= area.top && rect->right >= area.right &&
                  rect->bottom >= area.bottom))
    {
        window->m_needsPaint = false;
        window->m_updateRect = RECT{};
    }
    return TRUE;
}

// rcPaint is empty when nothing was pending. The update is cleared here rather than in EndPaint.
HDC BeginPaint(HWND handle, LPPAINTSTRUCT paint)
{
    std::shared_ptr<Platform::CWindowObject> window = Platform::LiveWindow(handle);
    if (!window || !paint)
        return nullptr;
    *paint = PAINTSTRUCT{};
    paint->hdc = GetDC(handle);
    paint->rcPaint = window->m_needsPaint ? window->m_updateRect : RECT{};
    window->m_needsPaint = false;
    window->m_updateRect = RECT{};
    return paint->hdc;
}

// Does nothing and reports success.
BOOL EndPaint(HWND, const PAINTSTRUCT*)
{
    return TRUE;
}

// The procedure is called at once on the calling thread, and its answer is returned.
LRESULT SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<Platform::CWindowObject> window = Platform::LiveWindow(handle);
    if (!window)
        return 0;
    return Platform::CallWindowProcedure(window, message, wParam, lParam);
}

// Takes the same path as SendMessageA, with the parameters passed as they are.
LRESULT SendMessageW(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessageA(handle, message, wParam, lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Platform::DefaultProcedure(window, message, wParam, lParam, false);
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Platform::DefaultProcedure(window, message, wParam, lParam, true);
}
