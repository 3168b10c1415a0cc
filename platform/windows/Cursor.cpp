// The mouse: capture, leave tracking, cursor position, system cursors and the show counter.
#include "platform/kernel/Kernel.h"
#include "platform/windows/WindowObject.h"

namespace Platform
{
namespace
{
// A cursor handle from LoadCursorA/W is the address of its entry here, so FindCursor recognises
// handles by address; the SDL cursor is created lazily by ApplyCursorState and freed by
// ReleaseCursors, while the handle stays valid throughout.
struct SSystemCursor
{
    // The integer name that LoadSystemCursor compares with the one given to LoadCursorA/W.
    WORD id;
    SDL_SystemCursor shape;
    SDL_Cursor* cursor; // made when first set
};

// Up-arrow and help have no SDL shape of their own: they show the arrow.
SSystemCursor s_cursors[] = {
    {32512, SDL_SYSTEM_CURSOR_ARROW, nullptr},     {32513, SDL_SYSTEM_CURSOR_IBEAM, nullptr},
    {32514, SDL_SYSTEM_CURSOR_WAIT, nullptr},      {32515, SDL_SYSTEM_CURSOR_CROSSHAIR, nullptr},
    {32516, SDL_SYSTEM_CURSOR_ARROW, nullptr},     {32642, SDL_SYSTEM_CURSOR_SIZENWSE, nullptr},
    {32643, SDL_SYSTEM_CURSOR_SIZENESW, nullptr},  {32644, SDL_SYSTEM_CURSOR_SIZEWE, nullptr},
    {32645, SDL_SYSTEM_CURSOR_SIZENS, nullptr},    {32646, SDL_SYSTEM_CURSOR_SIZEALL, nullptr},
    {32648, SDL_SYSTEM_CURSOR_NO, nullptr},        {32649, SDL_SYSTEM_CURSOR_HAND, nullptr},
    {32650, SDL_SYSTEM_CURSOR_WAITARROW, nullptr}, {32651, SDL_SYSTEM_CURSOR_ARROW, nullptr},
};

// Only touched by the user-interface thread.
HWND s_capture = nullptr;
// ShowCursor adds or subtracts one without bound; the cursor shows only while the count is 0 or
// more, so two hides and one show leave -1 and it stays hidden.
int s_showCount = 0;
// NULL after SetCursor(NULL) hides the cursor; it only counts once s_cursorSet is true.
HCURSOR s_current = nullptr;
bool s_cursorSet = false; // SetCursor was called (before that SDL's own cursor shows)
bool s_havePosition = false;
POINT s_position{};

// Matches the handle against each entry's address; any other value, NULL included, gives nullptr.
SSystemCursor* FindCursor(HCURSOR cursor)
{
    for (SSystemCursor& entry : s_cursors)
    {
        if (reinterpret_cast<HCURSOR>(&entry) == cursor)
            return &entry;
    }
    return nullptr;
}

// Only a NULL instance is looked up in the table; any instance, or an id not in the table, fails
// with ERROR_RESOURCE_NAME_NOT_FOUND.
HCURSOR LoadSystemCursor(HINSTANCE instance, ULONG_PTR id)
{
    if (!instance)
    {
        for (SSystemCursor& entry : s_cursors)
        {
            if (entry.id == id)
                return reinterpret_cast<HCURSOR>(&entry);
        }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}
}

// Does nothing while video is not running; the statics keep the state until a later call applies
// it.
void ApplyCursorState()
{
    if (!IsVideoRunning())
        return;
    if (SSystemCursor* entry = FindCursor(s_current))
    {
        // Created once per entry and reused; if SDL returns null, the current SDL cursor stays and
        // a later call tries again.
        if (!entry->cursor)
            entry->cursor = SDL_CreateSystemCursor(entry->shape); // null where the driver has none
        if (entry->cursor)
            SDL_SetCursor(entry->cursor);
    }
    // Visible needs a count of 0 or more and either a cursor set or no SetCursor call yet: after
    // SetCursor(NULL) with count 0 it is hidden.
    const bool visible = s_showCount >= 0 && (s_current || !s_cursorSet);
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// Clears each pointer after freeing it, so the next ApplyCursorState makes a fresh SDL cursor for
// the same handle.
void ReleaseCursors()
{
    for (SSystemCursor& entry : s_cursors)
    {
        if (entry.cursor)
            SDL_FreeCursor(entry.cursor);
        entry.cursor = nullptr;
    }
}

// Releases SDL's capture only if a window held it; s_position is kept, but with s_havePosition
// false the next GetCursorPos asks SDL again.
void ResetCursorState()
{
    if (s_capture && IsVideoRunning())
        SDL_CaptureMouse(SDL_FALSE);
    s_capture = nullptr;
    s_showCount = 0;
    s_current = nullptr;
    s_cursorSet = false;
    s_havePosition = false;
}

void SetLastCursorPosition(int x, int y)
{
    s_position = POINT{x, y};
    s_havePosition = true;
}

// A leave deferred while the window held the capture is posted now, but only if it is still
// tracked and the mouse is outside; tracking ends with it, and the pending flag is cleared in
// every case.
void OnCaptureReleased(const std::shared_ptr<CWindowObject>& window)
{
    if (window->m_leavePending && window->m_trackLeave && !window->m_mouseInside)
    {
        window->m_trackLeave = false;
        QueueMessage(window->m_handle, WM_MOUSELEAVE, 0, 0);
    }
    window->m_leavePending = false;
}

// Drops the capture held by this window without sending WM_CAPTURECHANGED.
void ForgetMouseWindow(HWND window)
{
    if (s_capture == window)
    {
        s_capture = nullptr;
        if (IsVideoRunning())
            SDL_CaptureMouse(SDL_FALSE);
    }
}
}

// The capture is stored before WM_CAPTURECHANGED is sent, so the old holder's handler sees
// GetCapture() return the new window, which it also gets in lParam; no message goes out when the
// same window captures again.
HWND SetCapture(HWND window)
{
    if (!IsWindow(window))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    HWND previous = Platform::s_capture;
    Platform::s_capture = window;
    if (Platform::IsVideoRunning())
        SDL_CaptureMouse(SDL_TRUE); // refused by drivers that cannot; the messages follow the capture anyway
    if (previous && previous != window)
        SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return previous;
}

// Succeeds even when nothing holds the capture.
BOOL ReleaseCapture()
{
    HWND previous = Platform::s_capture;
    if (!previous)
        return TRUE;
    Platform::s_capture = nullptr;
    if (Platform::IsVideoRunning())
        SDL_CaptureMouse(SDL_FALSE);
    SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
    // Looked up after the message, so when the handler destroyed the window no deferred leave is
    // posted.
    if (std::shared_ptr<Platform::CWindowObject> window = Platform::FindWindowObject(previous))
        Platform::OnCaptureReleased(window);
    return TRUE;
}

HWND GetCapture()
{
    return Platform::s_capture;
}

// Hover is refused; without TME_LEAVE the call succeeds and changes nothing.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track)
{
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT) || (track->dwFlags & TME_HOVER))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<Platform::CWindowObject> window = Platform::FindWindowObject(track->hwndTrack);
    if (!window)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!(track->dwFlags & TME_LEAVE))
        return TRUE;
    if (track->dwFlags & TME_CANCEL)
    {
        window->m_trackLeave = false;
        return TRUE;
    }
    // With the mouse already outside and no capture, the leave is queued at once instead of being
    // tracked.
    if (window->m_mouseInside || GetCapture() == track->hwndTrack)
        window->m_trackLeave = true;
    else
        Platform::QueueMessage(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
    return TRUE;
}

void InitCommonControls()
{
}

// Returns the point last recorded by SetLastCursorPosition; before any, SDL's global mouse state
// is read once and remembered, and with video off the zero point is returned.
BOOL GetCursorPos(LPPOINT point)
{
    if (!point)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!Platform::s_havePosition && Platform::IsVideoRunning())
    {
        int x = 0;
        int y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        Platform::SetLastCursorPosition(x, y);
    }
    *point = Platform::s_position;
    return TRUE;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    if (!IS_INTRESOURCE(name))
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return Platform::LoadSystemCursor(instance, reinterpret_cast<ULONG_PTR>(name));
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    if (!IS_INTRESOURCE(name))
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return Platform::LoadSystemCursor(instance, reinterpret_cast<ULONG_PTR>(name));
}

// NULL is accepted and hides the cursor; any call marks s_cursorSet, so SDL's own cursor no longer
// keeps it visible.
HCURSOR SetCursor(HCURSOR cursor)
{
    if (cursor && !Platform::FindCursor(cursor))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HCURSOR previous = Platform::s_current;
    Platform::s_current = cursor;
    Platform::s_cursorSet = true;
    Platform::ApplyCursorState();
    return previous;
}

HCURSOR GetCursor()
{
    return Platform::s_current;
}

// Returns the new count, e.g. -1 after one hide from the start.
int ShowCursor(BOOL show)
{
    Platform::s_showCount += show ? 1 : -1;
    Platform::ApplyCursorState();
    return Platform::s_showCount;
}
