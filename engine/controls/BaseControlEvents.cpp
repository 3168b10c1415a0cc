// CBaseControl::OnEvent: the dispatch of an event record to the virtual handlers, the base
// behaviour of records no handler claims (caption drag, border sizing, caption boxes, the caret
// owner on focus changes), and the climb to the parent.

#include "engine/controls/BaseControl.h"

#include "engine/controls/ControlsManager.h"

namespace Engine
{
namespace Controls
{

namespace
{

// The one drag, sizing or caption-box press of the program: the capture keeps the mouse on the
// control that started it.
struct STrackingState
{
    // Set while a caption press drags the whole window; TrackStep then shifts all four edges by
    // the pointer's offset from the press point.
    bool m_bMoving = false;
    // Set while a border press resizes; StartTracking clears it on every new press, and only the
    // left-button-up branch of TrackStep clears it otherwise.
    bool m_bSizing = false;
    // -1 moves the left edge, 1 the right edge, 0 leaves the width alone; taken from DIRECTIONS by
    // hit code.
    int m_nDirectionX = 0;
    int m_nDirectionY = 0;
    // The event's x and y at the press; each step measures the pointer against it.
    Geometry::CPoint m_ptPress;
    // The window rectangle at the press; every sizing step starts from it, so the steps do not add
    // up.
    Geometry::CRect m_rcPress;
    // Refilled with these defaults before each GetMinMaxInfo, so one control's limits never carry
    // over to the next sizing.
    SMinMaxInfo m_Limits = {64, 0, 10000, 10000};
    // The caption box bit that was pressed; followBox shows the box pressed only while the pointer
    // is over this same box.
    int m_nPressedBox = 0;
};
// One state shared by every control, so only one drag, sizing or box press can run at a time; the
// capture stops other controls from receiving its records.
STrackingState g_Tracking;

// The caption box of a hit code as a bit of m_nPressedCaptionButtons.
int CaptionBoxOf(int hitCode)
{
    // Maps the three boxes to distinct bits (1, 2, 4); any other hit code gives 0, which followBox
    // uses to clear the pressed box.
    switch (hitCode)
    {
    case HIT_CLOSEBOX:
        return 1;
    case HIT_SECONDBOX:
        return 2;
    case HIT_THIRDBOX:
        return 4;
    default:
        return 0;
    }
}

// A new reference to a record's related control; null when it is not alive.
ref_ptr<CBaseControl> LiveRef(CBaseControl* control)
{
    // Handlers receive a related control only while it still holds a strong reference; otherwise
    // they receive null.
    return CBaseControl::IsAlive(control) ? ref_ptr<CBaseControl>(control) : ref_ptr<CBaseControl>();
}

} // namespace

// Returns false without calling anything for a dead control. The local reference keeps the control
// alive through OnEvent even if a handler drops the last other reference.
bool CControlEvent::Deliver(CControlEvent& event, CBaseControl* control)
{
    if (!CBaseControl::IsAlive(control))
        return false;
    ref_ptr<CBaseControl> hold = control;
    const int tracking = control->GetTracking();
    if (!tracking)
        return control->OnEvent(event);
    // While a control is tracking, every record is sent as the tracking kind (EVENT_NCTRACKING),
    // and its real kind is kept in m_nOriginalKind for TrackStep; both are restored afterwards.
    event.m_nOriginalKind = event.m_nKind;
    event.m_nKind = tracking;
    const bool handled = control->OnEvent(event);
    event.m_nKind = event.m_nOriginalKind;
    event.m_nOriginalKind = 0;
    return handled;
}

bool InvokeHandlers(const CControlEventHandlers& handlers, CBaseControl* control, CEventControlParams* params)
{
    // Every handler runs even after one claims the record; the result is true when any of them
    // returned true.
    bool handled = false;
    for (size_t i = 0; i < handlers.size(); ++i)
        if (handlers[i]->Invoke(ref_ptr<CBaseControl>(control), params))
            handled = true;
    return handled;
}

// ---------------------------------------------------------------------------------------------
// Default handlers.

bool CBaseControl::OnSetCursor()
{
    // A set-cursor record carries no data, so the handlers receive empty params.
    CEventControlParams params;
    return InvokeHandlers(m_SetCursorHandlers, this, &params);
}

bool CBaseControl::OnSetFocus(bool* refuse)
{
    // The params carry the refuse flag, so a handler can turn the focus down by setting it.
    CSetFocusControlParams params(refuse);
    return InvokeHandlers(m_SetFocusHandlers, this, &params);
}

// Defines the fourteen mouse handlers: each packs x, y, flags and hit code into params and runs
// its own handler list.
#define MORAVEL_MOUSE_HANDLER(NAME, LIST)                                                                              \
    bool CBaseControl::NAME(int x, int y, int flags, int hitCode)                                                      \
    {                                                                                                                  \
        CMouseEventControlParams params(x, y, flags, hitCode);                                                         \
        return InvokeHandlers(LIST, this, &params);                                                                    \
    }
MORAVEL_MOUSE_HANDLER(OnLButtonDown, m_LButtonDownHandlers)
MORAVEL_MOUSE_HANDLER(OnRButtonDown, m_RButtonDownHandlers)
MORAVEL_MOUSE_HANDLER(OnMButtonDown, m_MButtonDownHandlers)
MORAVEL_MOUSE_HANDLER(OnLButtonUp, m_LButtonUpHandlers)
MORAVEL_MOUSE_HANDLER(OnRButtonUp, m_RButtonUpHandlers)
MORAVEL_MOUSE_HANDLER(OnMButtonUp, m_MButtonUpHandlers)
MORAVEL_MOUSE_HANDLER(OnNcLButtonDown, m_NcLButtonDownHandlers)
MORAVEL_MOUSE_HANDLER(OnNcRButtonDown, m_NcRButtonDownHandlers)
MORAVEL_MOUSE_HANDLER(OnNcMButtonDown, m_NcMButtonDownHandlers)
MORAVEL_MOUSE_HANDLER(OnNcLButtonUp, m_NcLButtonUpHandlers)
MORAVEL_MOUSE_HANDLER(OnNcRButtonUp, m_NcRButtonUpHandlers)
MORAVEL_MOUSE_HANDLER(OnNcMButtonUp, m_NcMButtonUpHandlers)
MORAVEL_MOUSE_HANDLER(OnMouseMove, m_MouseMoveHandlers)
MORAVEL_MOUSE_HANDLER(OnNcMouseMove, m_NcMouseMoveHandlers)
#undef MORAVEL_MOUSE_HANDLER

// ---------------------------------------------------------------------------------------------
// The dispatcher.

bool CBaseControl::OnEvent(CControlEvent& event)
{
    // Keeps this control alive while handlers run, since one of them may release the last outside
    // reference.
    ref_ptr<CBaseControl> hold = this;
    const int x = event.m_x, y = event.m_y, flags = event.m_nFlags, hit = event.m_nHitCode;
    bool handled = false;
    switch (event.m_nKind)
    {
    case EVENT_COMMAND:
        handled = OnCommand(event.m_nCommandID, event.m_nCommandCode);
        break;
    case EVENT_CREATE:
        handled = OnCreate();
        break;
    case EVENT_DESTROY:
        handled = OnDestroy();
        break;
    case EVENT_CHILDCREATED:
        // The related control is passed only while it is alive (see LiveRef).
        handled = OnChildCreated(LiveRef(event.m_pControl));
        break;
    case EVENT_MOUSEMOVE:
        handled = OnMouseMove(x, y, flags, hit);
        break;
    case EVENT_NCMOUSEMOVE:
        handled = OnNcMouseMove(x, y, flags, hit);
        break;
    case EVENT_MOUSEENTER:
        handled = OnMouseEnter();
        break;
    case EVENT_MOUSELEAVE:
        handled = OnMouseLeave();
        break;
    case EVENT_LBUTTONDOWN:
        handled = OnLButtonDown(x, y, flags, hit);
        break;
    case EVENT_LBUTTONUP:
        handled = OnLButtonUp(x, y, flags, hit);
        break;
    case EVENT_RBUTTONDOWN:
        handled = OnRButtonDown(x, y, flags, hit);
        break;
    case EVENT_RBUTTONUP:
        handled = OnRButtonUp(x, y, flags, hit);
        break;
    case EVENT_MBUTTONDOWN:
        handled = OnMButtonDown(x, y, flags, hit);
        break;
    case EVENT_MBUTTONUP:
        handled = OnMButtonUp(x, y, flags, hit);
        break;
    case EVENT_NCLBUTTONDOWN:
        handled = OnNcLButtonDown(x, y, flags, hit);
        break;
    case EVENT_NCLBUTTONUP:
        handled = OnNcLButtonUp(x, y, flags, hit);
        break;
    case EVENT_NCRBUTTONDOWN:
        handled = OnNcRButtonDown(x, y, flags, hit);
        break;
    case EVENT_NCRBUTTONUP:
        handled = OnNcRButtonUp(x, y, flags, hit);
        break;
    case EVENT_NCMBUTTONDOWN:
        handled = OnNcMButtonDown(x, y, flags, hit);
        break;
    case EVENT_NCMBUTTONUP:
        handled = OnNcMButtonUp(x, y, flags, hit);
        break;
    case EVENT_KEYDOWN:
        handled = OnKeyDown(event.m_nKey, flags);
        break;
    case EVENT_KEYUP:
        handled = OnKeyUp(event.m_nKey, flags);
        break;
    case EVENT_CHAR:
        // The clipboard character codes go to OnCopy, OnPaste and OnCut instead of OnChar.
        if (event.m_wChar == CHAR_COPY)
            handled = OnCopy();
        else if (event.m_wChar == CHAR_PASTE)
            handled = OnPaste();
        else if (event.m_wChar == CHAR_CUT)
            handled = OnCut();
        else
            handled = OnChar(event.m_wChar, flags);
        break;
    case EVENT_CAPTURERELEASED:
        handled = OnCaptureReleased();
        break;
    case EVENT_CAPTURESET:
        handled = OnCaptureSet(LiveRef(event.m_pControl));
        break;
    case EVENT_CAPTURECANCELLED:
        handled = OnCaptureCancelled();
        break;
    case EVENT_KILLFOCUS:
        handled = OnKillFocus(LiveRef(event.m_pControl));
        break;
    case EVENT_SETFOCUS:
    {
        // A claimed set-focus returns whether the focus was accepted and skips OnUnhandledEvent,
        // so the caret owner is not set. An unclaimed one ignores refuse and goes on to the base
        // behaviour.
        bool refuse = false;
        if (OnSetFocus(&refuse))
            return !refuse;
        break;
    }
    case EVENT_SETCURSOR:
        handled = OnSetCursor();
        break;
    default:
        break;
    }
    if (handled)
        return true;
    // Any record not claimed by a handler, including EVENT_NCTRACKING and EVENT_NOTIFY, which the
    // switch does not name, goes to the base behaviour.
    return OnUnhandledEvent(event);
}

bool CBaseControl::OnUnhandledEvent(CControlEvent& event)
{
    switch (event.m_nKind)
    {
    // A tracking record is always consumed here and never climbs; kinds other than mouse move and
    // left button up do nothing while tracking.
    case EVENT_NCTRACKING:
        TrackStep(event);
        return true;
    // A notify record goes straight to a live parent's OnEvent, skipping PassToParent's capture
    // check; with a dead parent it falls through to PassToParent.
    case EVENT_NOTIFY:
        if (IsAlive(m_pParent.Get()))
        {
            ref_ptr<CBaseControl> parent = m_pParent;
            return parent->OnEvent(event);
        }
        break;
    case EVENT_NCLBUTTONDOWN:
        // Still climbs to the parent afterwards, unless StartTracking took the capture, in which
        // case PassToParent stops it here.
        StartTracking(event);
        break;
    case EVENT_CAPTURESET:
        return true;
    case EVENT_KILLFOCUS:
        // Losing the focus clears the caret owner, and gaining it (below) makes this control the
        // owner.
        if (m_pManager)
            m_pManager->SetCaretOwner(nullptr);
        return true;
    case EVENT_SETFOCUS:
        if (m_pManager)
            m_pManager->SetCaretOwner(this);
        return true;
    default:
        break;
    }
    return PassToParent(event);
}

bool CBaseControl::PassToParent(CControlEvent& event)
{
    // The control that holds the capture swallows what it leaves unhandled. A root or dead parent
    // also counts as handled, so the result is false only when the parent's OnEvent returns false.
    if (m_pManager && m_pManager->GetCapture() == this)
        return true;
    if (!IsAlive(m_pParent.Get()))
        return true;
    ref_ptr<CBaseControl> parent = m_pParent;
    return parent->OnEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Tracking.

void CBaseControl::StartTracking(const CControlEvent& event)
{
    STrackingState& tracking = g_Tracking;
    m_nPressedCaptionButtons = 0;
    tracking.m_bMoving = false;
    // A control destroyed while sizing leaves the flag behind: a new press starts clean.
    tracking.m_bSizing = false;
    const int hit = event.m_nHitCode;
    if (hit == HIT_CAPTION)
    {
        tracking.m_bMoving = true;
        tracking.m_ptPress = Geometry::CPoint(event.m_x, event.m_y);
    }
    else if (hit >= HIT_CLOSEBOX && hit <= HIT_THIRDBOX)
    {
        m_nPressedCaptionButtons = CaptionBoxOf(hit);
    }
    else if (hit >= HIT_LEFT && hit <= HIT_BOTTOMRIGHT)
    {
        // Indexed by hit code minus HIT_LEFT: for example HIT_TOPLEFT (16) gives entry 3, {-1,
        // -1}, which moves the left and top edges.
        static constexpr int DIRECTIONS[8][2] = {{-1, 0}, {1, 0},  {0, -1}, {-1, -1},
                                                 {1, -1}, {0, 1}, {-1, 1}, {1, 1}};
        tracking.m_nDirectionX = DIRECTIONS[hit - HIT_LEFT][0];
        tracking.m_nDirectionY = DIRECTIONS[hit - HIT_LEFT][1];
        tracking.m_ptPress = Geometry::CPoint(event.m_x, event.m_y);
        tracking.m_bSizing = true;
        // Reset before GetMinMaxInfo, so overrides start from the defaults.
        tracking.m_Limits = SMinMaxInfo{64, 0, 10000, 10000};
        GetMinMaxInfo(&tracking.m_Limits);
        tracking.m_rcPress = m_rcWindow;
        const Geometry::CRect client = WindowToClientRect(m_rcWindow);
        // Reports the client size, not the window size, at the start of the sizing.
        OnEnterSizeMove(client.right - client.left, client.bottom - client.top);
    }
    tracking.m_nPressedBox = m_nPressedCaptionButtons;
    // A client hit or any other code starts nothing: no capture, and m_nTracking stays as it was.
    if (m_nPressedCaptionButtons || tracking.m_bMoving || tracking.m_bSizing)
    {
        if (m_pManager)
            m_pManager->SetCaptureControl(this);
        // From here on Deliver rewrites each record to this kind, and OnUnhandledEvent sends it to
        // TrackStep.
        m_nTracking = EVENT_NCTRACKING;
    }
}

void CBaseControl::TrackStep(const CControlEvent& event)
{
    STrackingState& tracking = g_Tracking;
    // The box stays pressed only while the pointer is over the box first pressed: moving off
    // clears it, moving back sets it again.
    auto followBox = [this](int hitCode) {
        const int box = CaptionBoxOf(hitCode);
        m_nPressedCaptionButtons = box == g_Tracking.m_nPressedBox ? box : 0;
    };
    if (event.m_nOriginalKind == EVENT_MOUSEMOVE)
    {
        if (tracking.m_bMoving)
        {
            const int dx = event.m_x + m_ptClientOrigin.x - tracking.m_ptPress.x;
            const int dy = event.m_y + m_ptClientOrigin.y - tracking.m_ptPress.y;
            MoveWindow(m_rcWindow.left + dx, m_rcWindow.top + dy, m_rcWindow.right + dx, m_rcWindow.bottom + dy);
        }
        else if (tracking.m_bSizing)
        {
            int mx = (m_rcWindow.left + m_ptClientOrigin.x + event.m_x) - (tracking.m_rcPress.left + tracking.m_ptPress.x);
            int my = (m_rcWindow.top + m_ptClientOrigin.y + event.m_y) - (tracking.m_rcPress.top + tracking.m_ptPress.y);
            // The axis that is not being sized gets no offset; with direction 0 the else branch
            // below then adds 0 to right or bottom.
            if (tracking.m_nDirectionX == 0)
                mx = 0;
            if (tracking.m_nDirectionY == 0)
                my = 0;
            Geometry::CRect rect = tracking.m_rcPress;
            if (tracking.m_nDirectionX == -1)
                rect.left += mx;
            else
                rect.right += mx;
            if (tracking.m_nDirectionY == -1)
                rect.top += my;
            else
                rect.bottom += my;
            // The limits apply to the client size. For example, a client width of 50 after the
            // drag becomes 64 with the default minimum; min is applied before max, so max wins
            // when they conflict.
            Geometry::CRect client = WindowToClientRect(rect);
            SSize size{client.right - client.left, client.bottom - client.top};
            size.m_nWidth = std::max(size.m_nWidth, tracking.m_Limits.m_nMinWidth);
            size.m_nHeight = std::max(size.m_nHeight, tracking.m_Limits.m_nMinHeight);
            size.m_nWidth = std::min(size.m_nWidth, tracking.m_Limits.m_nMaxWidth);
            size.m_nHeight = std::min(size.m_nHeight, tracking.m_Limits.m_nMaxHeight);
            OnSizing(&size);
            // Keeps the client's left and top, and rebuilds right and bottom from the clamped size
            // that OnSizing may have changed.
            client = Geometry::CRect(client.left, client.top, client.left + size.m_nWidth, client.top + size.m_nHeight);
            // Grows the client rectangle back by the frame insets to get the new window rectangle.
            AdjustWindowRect(client);
            MoveWindow(client.left, client.top, client.right, client.bottom);
        }
        else
        {
            followBox(event.m_nHitCode);
        }
        return;
    }
    if (event.m_nOriginalKind == EVENT_LBUTTONUP)
    {
        if (!tracking.m_bMoving)
            followBox(event.m_nHitCode);
        // Reports the final client size when a sizing ends.
        if (tracking.m_bSizing)
        {
            const Geometry::CRect client = WindowToClientRect(m_rcWindow);
            OnExitSizeMove(client.right - client.left, client.bottom - client.top);
        }
        // Ends any kind of tracking: clears the boxes and flags, releases the capture and sets
        // m_nTracking to 0, so Deliver passes records through unchanged again.
        m_nPressedCaptionButtons = 0;
        tracking.m_bMoving = false;
        tracking.m_bSizing = false;
        if (m_pManager)
            m_pManager->ReleaseCapture();
        m_nTracking = 0;
    }
}

} // namespace Controls
} // namespace Engine
