// SDL events to window messages: keys with Windows' virtual keys and lParam bits, text, mouse
// moves, buttons and wheel, enter and leave, focus, exposure, minimising and closing.
#include "platform/kernel/Kernel.h"
#include "platform/windows/WindowObject.h"

#include <cmath>

namespace Platform
{
namespace
{
// Only touched by the user-interface thread.
Uint16 s_modifiers = KMOD_NONE; // as the last key event left them
// Cleared by any other key going down while Alt is held. It decides whether Alt's release is a
// system key.
bool s_altAlone = false;        // Alt is down and no other key went down since
// Set and cleared by TranslateButton and read by KeyState.
WPARAM s_buttons = 0;           // MK_*BUTTON bits of the buttons held

// The window with the SDL id, else the focus window, else the main window; null when none of these
// exists.
std::shared_ptr<CWindowObject> TargetWindow(Uint32 sdlId)
{
    if (std::shared_ptr<CWindowObject> window = FindWindowBySdlId(sdlId))
        return window;
    if (HWND focus = GetFocusWindow())
    {
        if (std::shared_ptr<CWindowObject> window = FindWindowObject(focus))
            return window;
    }
    return FindWindowObject(GetMainWindow());
}

bool AltHeld(Uint16 modifiers)
{
    // Ctrl+Alt (and AltGr) is not a system key combination on Windows.
    return (modifiers & KMOD_ALT) && !(modifiers & KMOD_CTRL) && !(modifiers & KMOD_MODE);
}

// The wParam of mouse messages: held buttons plus MK_SHIFT and MK_CONTROL, as the last key event
// left the modifiers.
WPARAM KeyState()
{
    WPARAM state = s_buttons;
    if (s_modifiers & KMOD_SHIFT)
        state |= MK_SHIFT;
    if (s_modifiers & KMOD_CTRL)
        state |= MK_CONTROL;
    return state;
}

// Buttons other than left, right and middle give 0, and TranslateButton drops them.
WPARAM ButtonBit(Uint8 button)
{
    switch (button)
    {
    case SDL_BUTTON_LEFT:
        return MK_LBUTTON;
    case SDL_BUTTON_RIGHT:
        return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE:
        return MK_MBUTTON;
    default:
        return 0;
    }
}

void TranslateKey(const SDL_KeyboardEvent& event)
{
    std::shared_ptr<CWindowObject> window = TargetWindow(event.windowID);
    const SKeyCode code = LookupVirtualKey(event.keysym);
    const bool down = event.type == SDL_KEYDOWN;
    // Recorded before the early return, so keys with no virtual key or no window still update the
    // modifiers.
    s_modifiers = event.keysym.mod;
    if (!window || code.virtualKey == 0)
        return;
    const bool altKey = code.virtualKey == VK_MENU;
    bool system;
    bool altBit;
    if (altKey)
    {
        // Alt alone is a system key both ways; after another key went down with it, its release
        // is a plain key-up, as on Windows.
        const bool ctrl = (s_modifiers & KMOD_CTRL) != 0;
        if (down)
        {
            if (!event.repeat)
                s_altAlone = true;
            // Alt pressed with Ctrl held is a plain WM_KEYDOWN.
            system = !ctrl;
        }
        else
        {
            // Alt down then Alt up gives WM_SYSKEYUP. Alt down, F down, Alt up gives WM_KEYUP,
            // because F's press cleared s_altAlone.
            system = s_altAlone && !ctrl;
            s_altAlone = false;
        }
        altBit = system;
    }
    else
    {
        if (down && (s_modifiers & KMOD_ALT))
            s_altAlone = false;
        const bool alt = AltHeld(s_modifiers);
        // F10 is a system key even without Alt, but only Alt sets the Alt bit in lParam.
        system = alt || code.virtualKey == VK_F10;
        altBit = alt;
    }
    // Repeat count 1 in the low word and the scan code from bit 16.
    LPARAM lParam = 1 | (static_cast<LPARAM>(code.scanCode) << 16);
    if (code.extended)
        lParam |= KF_EXTENDED_BIT;
    if (altBit)
        lParam |= KF_ALTDOWN_BIT;
    // A release always carries the previous-state and transition bits; a repeated press carries
    // only the previous-state bit.
    if (!down)
        lParam |= KF_REPEAT_BIT | KF_UP_BIT;
    else if (event.repeat)
        lParam |= KF_REPEAT_BIT;
    const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    QueueMessage(window->m_handle, message, code.virtualKey, lParam);
}

void TranslateText(const SDL_TextInputEvent& event)
{
    std::shared_ptr<CWindowObject> window = TargetWindow(event.windowID);
    if (!window)
        return;
    // Left Alt without Ctrl marks the text as system text; TranslateMessage then turns it into
    // WM_SYSCHAR rather than WM_CHAR.
    const LPARAM system = (s_modifiers & KMOD_LALT) && !(s_modifiers & KMOD_CTRL) ? 1 : 0;
    // strnlen keeps the read within SDL's fixed-size text buffer.
    const std::u16string text = Utf8ToUtf16(std::string(event.text, strnlen(event.text, sizeof(event.text))));
    for (size_t i = 0; i < text.size(); ++i)
    {
        char32_t codePoint = text[i];
        // A surrogate pair becomes one code point: 0xD83D, 0xDE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. A high surrogate at the end of the text is sent alone.
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < text.size())
        {
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            ++i;
        }
        QueueMessage(window->m_handle, WM_PLATFORM_TEXT, codePoint, system);
    }
}

// Where a mouse event at client point (x, y) of `window` goes: the capture window when one holds
// it (with the point moved into its client coordinates), else the window when the point is inside.
std::shared_ptr<CWindowObject> MouseTarget(std::shared_ptr<CWindowObject> window, int& x, int& y, bool& inside)
{
    int left, top, width, height;
    GetClientGeometry(*window, left, top, width, height);
    // The recorded cursor is the client point shifted by the client area's left and top.
    SetLastCursorPosition(left + x, top + y);
    inside = x >= 0 && y >= 0 && x < width && y < height;
    if (inside)
        window->m_mouseInside = true;
    HWND capture = GetCapture();
    if (capture && capture != window->m_handle)
    {
        std::shared_ptr<CWindowObject> holder = FindWindowObject(capture);
        if (!holder)
            return nullptr;
        int holderLeft, holderTop, holderWidth, holderHeight;
        GetClientGeometry(*holder, holderLeft, holderTop, holderWidth, holderHeight);
        // The point moves into the holder's client coordinates: client left 100, holder left 40
        // and x = 5 give x = 65.
        x += left - holderLeft;
        y += top - holderTop;
        return holder;
    }
    // With no capture, a point outside the client area (x = -3, say) is dropped; the capturing
    // window itself still gets it.
    if (!inside && capture != window->m_handle)
        return nullptr;
    return window;
}

// Windows sends WM_SETCURSOR before a mouse message over the client area while no window holds
// the capture; the message's id rides in the high word.
void SendSetCursor(const std::shared_ptr<CWindowObject>& window, bool inside, UINT mouseMessage)
{
    if (inside && !GetCapture())
        CallWindowProcedure(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window->m_handle),
                            MAKELPARAM(HTCLIENT, mouseMessage));
}

void TranslateMotion(const SDL_MouseMotionEvent& event)
{
    std::shared_ptr<CWindowObject> window = FindWindowBySdlId(event.windowID);
    if (!window)
        return;
    int x = event.x;
    int y = event.y;
    // SDL reports window coordinates; the client origin may differ.
    WindowPointToClient(*window, x, y);
    bool inside;
    std::shared_ptr<CWindowObject> target = MouseTarget(window, x, y, inside);
    if (!target)
        return;
    SendSetCursor(target, inside, WM_MOUSEMOVE);
    // The WM_SETCURSOR handler that was just called may have destroyed the window, so it is
    // checked again before queuing.
    if (IsWindow(target->m_handle))
        QueueMessage(target->m_handle, WM_MOUSEMOVE, KeyState(), MAKELPARAM(x, y));
}

void TranslateButton(const SDL_MouseButtonEvent& event)
{
    const WPARAM bit = ButtonBit(event.button);
    std::shared_ptr<CWindowObject> window = FindWindowBySdlId(event.windowID);
    if (!bit || !window)
        return;
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    // The held buttons are updated before any early return, so KeyState stays right even when the
    // message is dropped.
    if (down)
        s_buttons |= bit;
    else
        s_buttons &= ~bit;
    int x = event.x;
    int y = event.y;
    WindowPointToClient(*window, x, y);
    bool inside;
    std::shared_ptr<CWindowObject> target = MouseTarget(window, x, y, inside);
    if (!target)
        return;
    UINT message;
    if (bit == MK_LBUTTON)
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    else if (bit == MK_RBUTTON)
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    else
        message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    SendSetCursor(target, inside, message);
    if (IsWindow(target->m_handle))
        QueueMessage(target->m_handle, message, KeyState(), MAKELPARAM(x, y));
}

void TranslateWheel(const SDL_MouseWheelEvent& event)
{
    std::shared_ptr<CWindowObject> window = TargetWindow(event.windowID);
    if (!window)
        return;
    // Fractional (smooth) scrolling gives deltas below one notch, as high-resolution wheels do.
    float notches = event.preciseY != 0.0f ? event.preciseY : static_cast<float>(event.y);
    if (event.direction == SDL_MOUSEWHEEL_FLIPPED)
        notches = -notches;
    long delta = std::lround(notches * WHEEL_DELTA);
    if (delta == 0)
        return;
    // Clamped to the range of the 16-bit high word of wParam.
    delta = std::max(-32768L, std::min(32767L, delta));
    POINT cursor;
    // The wheel message carries the cursor from GetCursorPos, not a point from the event.
    GetCursorPos(&cursor);
    QueueMessage(window->m_handle, WM_MOUSEWHEEL, MAKEWPARAM(KeyState(), static_cast<short>(delta)),
                 MAKELPARAM(cursor.x, cursor.y));
}

void TranslateWindowEvent(const SDL_WindowEvent& event)
{
    std::shared_ptr<CWindowObject> window = FindWindowBySdlId(event.windowID);
    if (!window)
        return;
    const HWND handle = window->m_handle;
    switch (event.event)
    {
    case SDL_WINDOWEVENT_SHOWN:
        window->m_style |= WS_VISIBLE;
        break;
    case SDL_WINDOWEVENT_HIDDEN:
        window->m_style &= ~WS_VISIBLE;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        InvalidateWhole(*window);
        break;
    case SDL_WINDOWEVENT_MOVED:
        // Moves and size changes update only the recorded geometry; no WM_MOVE or WM_SIZE is
        // queued here.
        window->m_x = event.data1;
        window->m_y = event.data2;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        window->m_width = event.data1;
        window->m_height = event.data2;
        InvalidateWhole(*window);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        window->m_style = (window->m_style & ~WS_MAXIMIZE) | WS_MINIMIZE;
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        window->m_style = (window->m_style & ~WS_MINIMIZE) | WS_MAXIMIZE;
        break;
    case SDL_WINDOWEVENT_RESTORED:
        window->m_style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
        break;
    case SDL_WINDOWEVENT_ENTER:
        window->m_mouseInside = true;
        // Entering again cancels a leave that was held back.
        window->m_leavePending = false;
        break;
    case SDL_WINDOWEVENT_LEAVE:
        window->m_mouseInside = false;
        // WM_MOUSELEAVE is sent only while tracking was asked for. While this window holds the
        // capture it is held back in m_leavePending; once sent, tracking ends.
        if (window->m_trackLeave)
        {
            if (GetCapture() == handle)
                window->m_leavePending = true;
            else
            {
                window->m_trackLeave = false;
                QueueMessage(handle, WM_MOUSELEAVE, 0, 0);
            }
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // The program becomes active when the focus comes from outside it.
        if (!GetFocusWindow())
            QueueMessage(handle, WM_ACTIVATEAPP, TRUE, 0);
        SetFocusWindow(handle);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Only the window that holds the focus ends activation, so a focus loss reported for
        // another window changes nothing.
        if (GetFocusWindow() == handle)
        {
            SetFocusWindow(nullptr);
            QueueMessage(handle, WM_ACTIVATEAPP, FALSE, 0);
        }
        break;
    case SDL_WINDOWEVENT_CLOSE:
        QueueMessage(handle, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}
}

// Event types not listed here are ignored.
void TranslateSdlEvent(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key);
        break;
    case SDL_TEXTINPUT:
        TranslateText(event.text);
        break;
    case SDL_MOUSEMOTION:
        TranslateMotion(event.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateButton(event.button);
        break;
    case SDL_MOUSEWHEEL:
        TranslateWheel(event.wheel);
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window);
        break;
    case SDL_QUIT:
        // A termination signal: ask the program's window to close, as the close button does.
        if (HWND main = GetMainWindow())
            QueueMessage(main, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

// Forgets held modifiers, the Alt-alone state and held buttons, so none of them lingers into later
// events.
void ResetInputState()
{
    s_modifiers = KMOD_NONE;
    s_altAlone = false;
    s_buttons = 0;
}
}
