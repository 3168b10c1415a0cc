// The window side of CGraphics: the shared handler every driver's window procedure ends in, which
// turns window messages into calls on the application; the message pump the frame loop runs; and
// the cursor policy.
#include "engine/graphics/Graphics.h"

#include "engine/core/VirtualKeyMap.h"
#include "engine/graphics/ApplicationEvents.h"
#include "engine/graphics/Window.h"
#include "platform/kernel/Kernel.h"

#include <algorithm>
#include <cstdint>

namespace Engine
{
namespace Graphics
{

namespace
{
// Bit 29 of a key message's lParam: Alt is held.
constexpr LPARAM KEY_ALT_HELD = LPARAM(1) << 29;

// System commands swallowed in full screen: size, move, maximise, key menu, monitor power.
bool IsSwallowedSystemCommand(WPARAM command)
{
    // Returning true for any of these makes HandleWindowMessage answer 1 without the default
    // procedure, so in full screen the window cannot be sized, moved or maximised and the key menu
    // does not open.
    return command == SC_SIZE || command == SC_MOVE || command == SC_MAXIMIZE || command == SC_KEYMENU ||
           command == SC_MONITORPOWER;
}

// Resources of the system cursors by cursor id; 0 where the hand cursor's resource is decided by
// the Windows version.
int CursorResource(int id, int handResource)
{
    // LoadCursorForId passes the result to LoadCursorA with no module, so each value names a
    // system cursor; CURSOR_HAND takes whatever value the graphics object keeps in
    // m_nHandCursorResource.
    switch (id)
    {
    case CURSOR_TEXT:
        return 32513;
    case CURSOR_WAIT:
        return 32514;
    case CURSOR_CROSS:
        return 32515;
    case CURSOR_UP_ARROW:
        return 32516;
    case CURSOR_SIZE_NWSE:
        return 32642;
    case CURSOR_SIZE_NESW:
        return 32643;
    case CURSOR_SIZE_WE:
        return 32644;
    case CURSOR_SIZE_NS:
        return 32645;
    case CURSOR_SIZE_ALL:
        return 32646;
    case CURSOR_NOT_ALLOWED:
        return 32648;
    case CURSOR_HAND:
        return handResource;
    case CURSOR_ARROW_WAIT:
        return 32650;
    case CURSOR_HELP:
        return 32651;
    default:
        // Any id not listed, CURSOR_ARROW included, ends here, so an unknown id still loads a
        // cursor.
        return 32512;
    }
}

// The character of an ANSI WM_CHAR: the low word's bytes (one, or two for a lead byte) converted
// from the ANSI code page, the first unit kept; 0 when they convert to nothing.
char16_t AnsiCharacter(WPARAM wParam)
{
    // The low byte is taken as the first byte of the character and the high byte as the second.
    const WORD word = LOWORD(wParam);
    const char bytes[2] = {static_cast<char>(LOBYTE(word)), static_cast<char>(HIBYTE(word))};
    // A zero high byte means a single byte: wParam 0x41 converts one byte, while a nonzero high
    // byte converts both bytes as one sequence.
    const int length = bytes[1] != 0 ? 2 : 1;
    WCHAR units[2] = {0, 0};
    // Two units of room let a conversion that yields two units succeed; a failed or empty
    // conversion returns 0, and HandleWindowMessage still passes that 0 to OnChar.
    if (MultiByteToWideChar(CP_ACP, 0, bytes, length, units, 2) <= 0)
        return 0;
    return units[0];
}
} // namespace

// The graphics object travels as the window's creation parameter: on WM_CREATE it is stored in the
// first extra window slot, and each later message reads it back from there. The ANSI or wide
// accessor follows IsWindows9x, the same test CWindow uses to choose its calls.
CGraphics* CGraphics::FromWindowMessage(HWND window, UINT message, LPARAM lParam)
{
    const bool ansi = IsWindows9x();
    if (message == WM_CREATE && lParam)
    {
        // Both forms of the creation record start with the creation parameter.
        void* param = reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams;
        if (ansi)
            SetWindowLongA(window, 0, reinterpret_cast<LONG_PTR>(param));
        else
            SetWindowLongW(window, 0, reinterpret_cast<LONG_PTR>(param));
    }
    // Before WM_CREATE the slot reads 0, which RouteWindowMessage treats as having no graphics
    // object.
    const LONG_PTR stored = ansi ? GetWindowLongA(window, 0) : GetWindowLongW(window, 0);
    return reinterpret_cast<CGraphics*>(stored);
}

// With no graphics object found, the message goes to the default procedure, whose character set is
// then chosen by the Windows version alone.
LRESULT CGraphics::RouteWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CGraphics* graphics = FromWindowMessage(window, message, lParam);
    if (!graphics)
        return DefaultWindowProc(nullptr, window, message, wParam, lParam);
    return graphics->HandleWindowMessage(window, message, wParam, lParam);
}

LRESULT CGraphics::DefaultWindowProc(const CGraphics* graphics, HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam)
{
    // Default processing must use the window's own character set: the flag recorded by CWindow is
    // preferred, and without a window wrapper the Windows version decides.
    bool unicode;
    if (graphics && graphics->m_pWindow)
        unicode = graphics->m_pWindow->IsUnicodeWindow(window);
    else
        unicode = !IsWindows9x();
    return unicode ? DefWindowProcW(window, message, wParam, lParam) : DefWindowProcA(window, message, wParam, lParam);
}

void CGraphics::TrackMouseLeave(HWND window, bool cancel) const
{
    // TME_LEAVE asks for one WM_MOUSELEAVE, after which tracking stops, so WM_MOUSEMOVE arms it
    // again when the cursor returns; with cancel, TME_CANCEL withdraws a pending request.
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(TRACKMOUSEEVENT);
    track.dwFlags = cancel ? (TME_CANCEL | TME_LEAVE) : TME_LEAVE;
    track.hwndTrack = window;
    track.dwHoverTime = 0;
    TrackMouseEvent(&track);
}

// Cases that return early (WM_CLOSE, WM_SETCURSOR, Alt+Enter, swallowed system commands and two
// power notifications) skip default processing; all other paths end in DefaultWindowProc below.
LRESULT CGraphics::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    IApplicationEvents* application = GetApplication();
    switch (message)
    {
    case WM_CREATE:
        InitCommonControls();
        // The cursor is assumed inside at creation and leave tracking starts, so the first
        // WM_MOUSELEAVE sets m_bMouseOutside and the next move reports OnMouseEnter.
        m_bMouseOutside = false;
        TrackMouseLeave(window, false);
        break;

    case WM_DESTROY:
        TrackMouseLeave(window, true);
        break;

    case WM_PAINT:
        // Validating the whole client area stops further WM_PAINT messages; no drawing is done
        // here.
        ValidateRect(window, nullptr);
        break;

    case WM_CLOSE:
        // The pump ends the program; the window stays until the driver destroys it.
        m_bQuit = true;
        // Returning here keeps WM_CLOSE from DefWindowProc, which would destroy the window;
        // m_bQuit stops PumpMessages' loop before its next message.
        return 1;

    case WM_ACTIVATEAPP:
    {
        const bool active = wParam != 0;
        // Acting only on a real change filters repeated notices; the graphics' handler runs first,
        // then the application is told and suspended on deactivation or resumed on activation.
        if (application && application->IsActive() != active)
        {
            OnActivateApp(active);
            application->OnActivate(active);
            application->Suspend(!active);
        }
        break;
    }

    case WM_SETCURSOR:
        // Returning 0 skips the default procedure, which would set the class cursor over
        // UpdateCursor's choice.
        UpdateCursor();
        return 0;

    case WM_CANCELMODE:
        // Capture taken on a button press is released only if this window holds it.
        if (GetCapture() == window)
            ReleaseCapture();
        break;

    case WM_KEYDOWN:
    {
        // m_SwallowedKeys holds keys used by Alt+Enter; their presses are hidden from the
        // application. Keys reach the application as scan codes, not virtual keys.
        const uint32_t key = LOWORD(wParam);
        if (application && m_SwallowedKeys.count(key) == 0)
            application->OnKeyDown(Input::VirtualKeyToScanCode(static_cast<int>(key)));
        break;
    }

    case WM_KEYUP:
    {
        const uint32_t key = LOWORD(wParam);
        if (application && m_SwallowedKeys.count(key) == 0)
            application->OnKeyUp(Input::VirtualKeyToScanCode(static_cast<int>(key)));
        // Erasing after the check ends swallowing at the first key-up, so a later press of the
        // same key reaches the application again.
        m_SwallowedKeys.erase(key);
        break;
    }

    case WM_SYSKEYUP:
        // Enter released before Alt after Alt+Enter comes as a system key-up: it ends the swallowing
        // too, so the next Enter is not lost. The application never saw its key-down.
        m_SwallowedKeys.erase(LOWORD(wParam));
        break;

    case WM_CHAR:
        if (application)
        {
            // A window made with the wide calls delivers UTF-16 units in wParam, so a character
            // outside the basic plane arrives as two WM_CHARs; an ANSI window's bytes are
            // converted.
            const char16_t character =
                m_pWindow && m_pWindow->IsUnicodeWindow(window) ? static_cast<char16_t>(LOWORD(wParam))
                                                                : AnsiCharacter(wParam);
            application->OnChar(character);
        }
        break;

    case WM_SYSKEYDOWN:
        // Bit 29 marks Alt held: Alt+Enter requests the toggle, and Enter and Alt stay swallowed
        // until their key-ups; returning 0 keeps the keystroke from the default procedure.
        if (wParam == VK_RETURN && (lParam & KEY_ALT_HELD) != 0)
        {
            if (application)
                application->RequestFullscreenToggle();
            m_SwallowedKeys.insert(VK_RETURN);
            m_SwallowedKeys.insert(VK_MENU);
            return 0;
        }
        break;

    case WM_SYSCOMMAND:
        // Only in full screen; in a window these commands reach the default procedure as usual.
        if (m_Params.m_bFullScreen && IsSwallowedSystemCommand(wParam))
            return 1;
        break;

    case WM_MOUSEMOVE:
    {
        // A move without capture after WM_MOUSELEAVE means the cursor came back: tracking is armed
        // again and the application told once. No enter is reported while capture is held.
        if (!GetCapture() && m_bMouseOutside)
        {
            m_bMouseOutside = false;
            TrackMouseLeave(window, false);
            if (application)
                application->OnMouseEnter();
        }
        if (application)
        {
            // Window coordinates are mapped to logical ones and clamped to 0..width-1 and
            // 0..height-1: for width 640 a mapped x of 700 becomes 639 and -5 becomes 0.
            Geometry::CPoint point = MapWindowPointToLogical(Geometry::CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            point.x = std::max(0, std::min(point.x, m_Params.m_nWidth - 1));
            point.y = std::max(0, std::min(point.y, m_Params.m_nHeight - 1));
            application->OnMouseMove(point.x, point.y);
        }
        // The position passed on here is read again from the cursor in client pixels, unmapped,
        // unlike the logical point given to the application.
        POINT cursor{0, 0};
        GetCursorPos(&cursor);
        ScreenToClient(window, &cursor);
        SetCursorPosition(cursor.x, cursor.y);
        break;
    }

    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (application)
            application->OnMouseButtonDown(message == WM_LBUTTONDOWN ? 0 : message == WM_RBUTTONDOWN ? 1 : 2);
        // Capture keeps moves and the button-up coming to this window while a press drags outside
        // it.
        SetCapture(window);
        break;

    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        if (application)
            application->OnMouseButtonUp(message == WM_LBUTTONUP ? 0 : message == WM_RBUTTONUP ? 1 : 2);
        if (GetCapture() == window)
            ReleaseCapture();
        break;

    case WM_MOUSEWHEEL:
        if (application)
            application->OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam));
        break;

    case WM_ENTERMENULOOP:
        // Menus and size/move run modal loops inside Windows; the application is suspended for
        // their length and resumed on exit.
        if (application)
            application->Suspend(true);
        break;

    case WM_EXITMENULOOP:
        if (application)
            application->Suspend(false);
        break;

    case WM_POWERBROADCAST:
        // These two power notifications are answered with 1 and kept from default processing.
        if (wParam == PBT_APMQUERYSUSPEND || wParam == PBT_APMRESUMESUSPEND)
            return 1;
        break;

    case WM_ENTERSIZEMOVE:
        if (application)
            application->Suspend(true);
        // The window is marked for repaint without erasing its background as the size/move loop
        // begins.
        InvalidateRect(window, nullptr, FALSE);
        break;

    case WM_EXITSIZEMOVE:
        if (application)
            application->Suspend(false);
        break;

    case WM_MOUSELEAVE:
        // The application hears of it only without capture; with capture the cursor may leave
        // while a drag goes on.
        m_bMouseOutside = true;
        if (application && !GetCapture())
            application->OnMouseLeave();
        break;

    default:
        break;
    }
    return DefaultWindowProc(this, window, message, wParam, lParam);
}

// Returns true when the loop ends by m_bQuit or WM_QUIT, false when the queue runs dry or
// GetMessage fails; with no application it never waits.
bool CGraphics::PumpMessages(bool mayWait)
{
    IApplicationEvents* application = GetApplication();
    if (application)
        application->BeginMessagePump();
    // Messages are read and dispatched with the character set the window was created with.
    const bool unicode = m_pWindow && m_pWindow->IsUnicode();
    while (!m_bQuit)
    {
        MSG message{};
        // Wait only while the application sleeps: inactive and no pause about to take effect (a
        // message dispatched in this loop may have set one).
        const bool wait = mayWait && application && !application->IsActive() && !application->IsPausePending();
        if (wait)
        {
            // GetMessage blocks until a message arrives, so an inactive application does not spin;
            // its 0 for WM_QUIT falls through to dispatch and the WM_QUIT check below.
            const BOOL result = unicode ? GetMessageW(&message, nullptr, 0, 0) : GetMessageA(&message, nullptr, 0, 0);
            if (result == -1)
                return false;
        }
        else
        {
            const BOOL taken = unicode ? PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)
                                       : PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
            // No message is left: false tells the caller the queue is empty while m_bQuit is still
            // unset.
            if (!taken)
                return false;
        }
        TranslateMessage(&message);
        if (unicode)
            DispatchMessageW(&message);
        else
            DispatchMessageA(&message);
        if (message.message == WM_QUIT)
            return true;
    }
    // Reached only once m_bQuit is set, before or during the loop, for example by WM_CLOSE.
    return true;
}

// Full screen counts everywhere as client. In a window an inactive window or a failed cursor read
// gives false; the client rectangle is half-open, so for a 640-wide client x 640 is outside.
bool CGraphics::IsCursorOverClient(HWND window) const
{
    if (m_Params.m_bFullScreen)
        return true;
    if (GetActiveWindow() != window)
        return false;
    POINT cursor{0, 0};
    if (!GetCursorPos(&cursor) || !ScreenToClient(window, &cursor))
        return false;
    RECT client{0, 0, 0, 0};
    GetClientRect(window, &client);
    return cursor.x >= client.left && cursor.x < client.right && cursor.y >= client.top && cursor.y < client.bottom;
}

void CGraphics::UpdateCursor()
{
    if (!m_pWindow || !m_pWindow->GetHandle())
        return;
    const bool overClient = IsCursorOverClient(m_pWindow->GetHandle());
    const IApplicationEvents* application = GetApplication();
    // The system cursor shows when the application asks for it or whenever the cursor is outside
    // the client; outside the arrow is forced, and CURSOR_NONE over the client hides it.
    bool showSystemCursor = (application && application->GetUseSystemCursor() != 0) || !overClient;
    int id = m_nCursorWanted;
    if (!overClient)
        id = CURSOR_ARROW;
    else if (id == CURSOR_NONE)
        showSystemCursor = false;
    // The previously shown state is passed in for comparison, and the members are updated only
    // after SetCursorShape returns.
    SetCursorShape(showSystemCursor, m_bSystemCursorShown, id, overClient);
    m_nCursorShown = id;
    m_bSystemCursorShown = showSystemCursor;
}

HCURSOR CGraphics::LoadCursorForId(int id) const
{
    return LoadCursorA(nullptr, MAKEINTRESOURCEA(CursorResource(id, m_nHandCursorResource)));
}

// ShowCursor moves a display counter and returns it; the cursor shows at 0 and above. Calls repeat
// until showing reaches 0 or more, or hiding drops below 0: from -3, showing takes three calls.
// The final count is returned.
int CGraphics::ShowCursorState(bool show)
{
    int count;
    do
        count = ShowCursor(show ? TRUE : FALSE);
    while (show ? count < 0 : count >= 0);
    return count;
}

// Rotation is undone first, then the viewport offset is removed and viewport pixels are scaled to
// the logical size in 64 bits: with viewport left 80, width 640 and logical width 320, x 400 gives
// (400-80)*320/640 = 160.
Geometry::CPoint CGraphics::MapWindowPointToLogical(const Geometry::CPoint& point) const
{
    const IApplicationEvents* application = GetApplication();
    const int rotation = application ? application->GetScreenRotation() : 0;
    const Geometry::CPoint size(m_Params.m_nPresentationWidth, m_Params.m_nPresentationHeight);
    const Geometry::CPoint turned = RotateScreenPoint(point, size, rotation);
    const Geometry::CRect& viewport = m_Params.m_Viewport;
    const int64_t viewportWidth = int64_t(viewport.right) - viewport.left;
    const int64_t viewportHeight = int64_t(viewport.bottom) - viewport.top;
    // An empty viewport (before the first video mode) maps without scaling.
    int64_t x = int64_t(turned.x) - viewport.left;
    int64_t y = int64_t(turned.y) - viewport.top;
    if (viewportWidth != 0)
        x = x * m_Params.m_nWidth / viewportWidth;
    if (viewportHeight != 0)
        y = y * m_Params.m_nHeight / viewportHeight;
    // Results are clamped to the 32-bit range before narrowing, so an extreme scale cannot wrap.
    return Geometry::CPoint(static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                            static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)));
}

} // namespace Graphics
} // namespace Engine
