// The controls manager's input step: once per frame the keyboard and mouse state of the input
// layer becomes control events. Focus, hover and cursor changes are delivered at once; key, button
// and move records are queued and delivered in the order they were generated when the step ends.

#include "engine/controls/ControlsManager.h"

#include "engine/controls/Desktop.h"

#include <cmath>

namespace Engine
{
namespace Controls
{

namespace
{
bool IsAlive(const CBaseControl* control)
{
    return CBaseControl::IsAlive(control);
}

// Alive-or-null comparison.
bool Same(const CBaseControl* a, const CBaseControl* b)
{
    // A dead pointer compares as null, so a dead capture and no capture count as the same.
    return (IsAlive(a) ? a : nullptr) == (IsAlive(b) ? b : nullptr);
}

// Every control is within a null or dead modal control.
bool IsWithin(const CBaseControl* control, const CBaseControl* modal)
{
    return IsAlive(control) && control->IsDescendantOf(modal);
}

// The scan codes of the modifier keys.
constexpr int KEY_LSHIFT = 42;
constexpr int KEY_RSHIFT = 54;
constexpr int KEY_LALT = 56;
constexpr int KEY_RALT = 184;
constexpr int KEY_LCTRL = 29;
constexpr int KEY_RCTRL = 157;
} // namespace

// Either key of a left/right pair sets its flag, and any nonzero key byte counts as down: left
// Shift with right Ctrl gives MODIFIER_SHIFT | MODIFIER_CTRL.
int CInputSnapshot::GetModifierFlags() const
{
    int flags = 0;
    if (m_Keys[KEY_LSHIFT] || m_Keys[KEY_RSHIFT])
        flags |= MODIFIER_SHIFT;
    if (m_Keys[KEY_LALT] || m_Keys[KEY_RALT])
        flags |= MODIFIER_ALT;
    if (m_Keys[KEY_LCTRL] || m_Keys[KEY_RCTRL])
        flags |= MODIFIER_CTRL;
    return flags;
}

void CControlsManager::ProcessInput()
{
    // The snapshot must come first, because every generator reads this frame's buttons and
    // position from it. Key records are queued before mouse records, so a frame's keys are
    // dispatched ahead of its clicks. The cursor query is delivered at once, and the queue is
    // drained last.
    SnapshotInput();
    CBaseControl* capture = m_pCapture.Get();
    CBaseControl* focus = m_pFocus.Get();
    // Key records are held back while the focus lies outside a modal control and nothing holds
    // the capture.
    if (!(IsAlive(focus) && !IsAlive(capture) && !IsWithin(focus, m_pModal.Get())))
        GenerateKeyboardEvents(KeyboardTarget(capture, focus));
    GenerateMouseEvents();
    GenerateCursorEvents();
    DispatchQueuedEvents();
}

CBaseControl* CControlsManager::KeyboardTarget(CBaseControl* capture, CBaseControl* focus)
{
    // The capture wins over the focus. With neither alive there is no target.
    if (IsAlive(capture))
        return capture;
    return IsAlive(focus) ? focus : nullptr;
}

// Applies the 2x3 affine transform held row-major in m_MouseTransform and rounds half up. With m =
// {0.5, 0, 0, 0, 1, 0}, x = 5 maps to 2.5 and becomes 3, while x = -5 maps to -2.5, and
// floor(-2.0) gives -2.
Geometry::CPoint CControlsManager::MapMousePoint(int x, int y) const
{
    const float* m = m_MouseTransform;
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    const float mx = m[0] * fx + m[1] * fy + m[2];
    const float my = m[3] * fx + m[4] * fy + m[5];
    return Geometry::CPoint(static_cast<int>(std::floor(mx + 0.5f)), static_cast<int>(std::floor(my + 0.5f)));
}

// Fills m_Input once per frame: the key bytes, the three buttons with their press and release
// edges, and the mouse point in mapped coordinates.
void CControlsManager::SnapshotInput()
{
    CInputSnapshot& input = m_Input;
    IControlsInputSource* source = FindInputSource(m_pGraphics);
    if (!source)
    {
        // No input layer: nothing is down, nothing moves.
        for (int b = 0; b < 3; ++b)
        {
            input.m_PreviousButtons[b] = input.m_CurrentButtons[b] = 0;
            input.m_Pressed[b] = input.m_Released[b] = 0;
        }
        input.m_ptPrevious = input.m_ptCurrent;
        input.m_ptDelta = Geometry::CPoint(0, 0);
        return;
    }
    const BYTE* keys = source->GetKeyTable();
    for (int k = 0; k < 256; ++k)
        input.m_Keys[k] = keys ? keys[k] : 0;
    for (int b = 0; b < 3; ++b)
    {
        const bool previous = source->WasMouseButtonDown(b);
        const bool current = source->IsMouseButtonDown(b);
        input.m_PreviousButtons[b] = previous ? 1 : 0;
        input.m_CurrentButtons[b] = current ? 1 : 0;
        // Pressed and released are edges, so a button held through both frames gives neither.
        input.m_Pressed[b] = current && !previous ? 1 : 0;
        input.m_Released[b] = previous && !current ? 1 : 0;
    }
    int x = 0, y = 0, dx = 0, dy = 0;
    source->GetMousePosition(x, y);
    source->GetMouseMovement(dx, dy);
    input.m_ptCurrent = MapMousePoint(x, y);
    // The delta is taken between two mapped points, so it includes the transform's scale. With a
    // scale of 2, x = 10 and dx = 3 give current 20, before 14 and delta 6.
    const Geometry::CPoint before = MapMousePoint(x - dx, y - dy);
    input.m_ptDelta = Geometry::CPoint(input.m_ptCurrent.x - before.x, input.m_ptCurrent.y - before.y);
    // Previous therefore equals the mapped point before the move, and a zero delta means no
    // movement event.
    input.m_ptPrevious = Geometry::CPoint(input.m_ptCurrent.x - input.m_ptDelta.x, input.m_ptCurrent.y - input.m_ptDelta.y);
}

void CControlsManager::GenerateKeyboardEvents(CBaseControl* target)
{
    // Without a target or a source, the records stay in the source uncleared.
    if (!IsAlive(target))
        return;
    IControlsInputSource* source = FindInputSource(m_pGraphics);
    if (!source)
        return;
    // Every record of the frame gets the snapshot's modifier state, not the state at the moment
    // that key was typed.
    const int flags = m_Input.GetModifierFlags();
    const int count = source->GetKeyRecordCount();
    for (int i = 0; i < count; ++i)
    {
        const SKeyRecord record = source->GetKeyRecord(i);
        CControlEvent event;
        switch (record.m_nKind)
        {
        case KEY_RECORD_DOWN:
            event.m_nKind = EVENT_KEYDOWN;
            event.m_nKey = record.m_nKey;
            break;
        case KEY_RECORD_UP:
            event.m_nKind = EVENT_KEYUP;
            event.m_nKey = record.m_nKey;
            break;
        case KEY_RECORD_CHAR:
            event.m_nKind = EVENT_CHAR;
            event.m_wChar = record.m_Char;
            break;
        default:
            continue;
        }
        event.m_nFlags = flags;
        event.m_pTarget = target;
        CEventQueueNode* node = PushEvent();
        node->m_Event = event;
        node->m_pTarget = target;
    }
    // Clearing after the walk keeps the same records from being queued again next frame.
    source->ClearKeyRecords();
}

void CControlsManager::PushMouseEvent(int kind, const Geometry::CPoint& position, const Geometry::CRect& window,
                                      int hitX, int hitY, CBaseControl* target)
{
    CControlEvent event;
    event.m_nKind = kind;
    event.m_x = position.x;
    event.m_y = position.y;
    // The hit code is computed from the absolute point made relative to the target's screen
    // window, whatever coordinates the event itself carries.
    event.m_nHitCode = target->HitTest(hitX - window.left, hitY - window.top);
    event.m_nFlags = m_Input.GetModifierFlags();
    event.m_pTarget = target;
    CEventQueueNode* node = PushEvent();
    node->m_Event = event;
    node->m_pTarget = target;
}

void CControlsManager::GenerateMouseEvents()
{
    const Geometry::CPoint P = m_Input.m_ptCurrent;
    ref_ptr<CBaseControl> hitRef = ControlFromPoint(P.x, P.y);
    weak_ptr<CBaseControl> hit = hitRef.Get();
    hitRef.Reset();
    if (!hit.Get())
        return;
    // Without a capture, a point outside the modal control produces nothing this frame, not even a
    // hover change.
    if (!IsAlive(m_pCapture.Get()) && !IsWithin(hit.Get(), m_pModal.Get()))
        return;

    // While a control holds the capture, hover is that control when it is under the mouse and
    // nothing otherwise.
    if (IsAlive(m_pCapture.Get()))
        SetHover(Same(hit.Get(), m_pCapture.Get()) ? hit.Get() : nullptr);
    else
        SetHover(hit.Get());

    auto inClient = [&P](const Geometry::CRect& client) { return client.Contains(P); };

    // Releases.
    const bool released = m_Input.m_Released[0] || m_Input.m_Released[1] || m_Input.m_Released[2];
    // A release goes to the capture, or else to the hit control only if it has the focus. Pressing
    // on A and releasing over B with no capture sends no release at all, because the press gave A
    // the focus.
    if (released && (Same(m_pFocus.Get(), hit.Get()) || IsAlive(m_pCapture.Get())))
    {
        ref_ptr<CBaseControl> target = IsAlive(m_pCapture.Get()) ? m_pCapture.Get() : hit.Get();
        if (IsAlive(target.Get()))
        {
            const Geometry::CRect W = GetScreenRect(target.Get());
            const Geometry::CRect Q = target->WindowToClientRect(W);
            // The capture always counts as inside, so its release kind is the client one even off
            // its client area. Release positions are relative to the window either way.
            const bool inside = IsAlive(m_pCapture.Get()) || inClient(Q);
            for (int b = 0; b < 3; ++b)
                if (m_Input.m_Released[b])
                    PushMouseEvent(MouseButtonKind(b, true, inside), Geometry::CPoint(P.x - W.left, P.y - W.top), W,
                                   P.x, P.y, target.Get());
        }
    }

    // Presses go to the control under the mouse, also while another holds the capture.
    const bool pressed = m_Input.m_Pressed[0] || m_Input.m_Pressed[1] || m_Input.m_Pressed[2];
    if (pressed && hit.Get())
    {
        ref_ptr<CBaseControl> target = hit.Get();
        // W is computed before the focus change. The alive check after it is needed because focus
        // handlers run in between.
        const Geometry::CRect W = GetScreenRect(target.Get());
        if (!Same(m_pFocus.Get(), target.Get()))
            SetFocus(target.Get());
        if (IsAlive(target.Get()))
        {
            const Geometry::CRect Q = target->WindowToClientRect(W);
            // Inside presses carry client coordinates and outside presses carry window
            // coordinates.
            const bool inside = Same(m_pCapture.Get(), target.Get()) || inClient(Q);
            for (int b = 0; b < 3; ++b)
                if (m_Input.m_Pressed[b])
                {
                    const Geometry::CPoint at =
                        inside ? Geometry::CPoint(P.x - Q.left, P.y - Q.top) : Geometry::CPoint(P.x - W.left, P.y - W.top);
                    PushMouseEvent(MouseButtonKind(b, false, inside), at, W, P.x, P.y, target.Get());
                }
        }
    }

    // Movement.
    if ((hit.Get() || IsAlive(m_pCapture.Get())) && m_Input.m_ptCurrent != m_Input.m_ptPrevious)
    {
        // Moves need a changed mapped point. The capture receives them wherever the mouse is,
        // always as client moves; without a capture, a point outside the client area becomes
        // EVENT_NCMOUSEMOVE.
        ref_ptr<CBaseControl> target = IsAlive(m_pCapture.Get()) ? m_pCapture.Get() : hit.Get();
        if (IsAlive(target.Get()))
        {
            const Geometry::CRect W = GetScreenRect(target.Get());
            const Geometry::CRect Q = target->WindowToClientRect(W);
            const bool inside = IsAlive(m_pCapture.Get()) || inClient(Q);
            const Geometry::CPoint at =
                inside ? Geometry::CPoint(P.x - Q.left, P.y - Q.top) : Geometry::CPoint(P.x - W.left, P.y - W.top);
            PushMouseEvent(inside ? EVENT_MOUSEMOVE : EVENT_NCMOUSEMOVE, at, W, P.x, P.y, target.Get());
        }
    }
}

// Asks the controls under the mouse, innermost first, to set the cursor, delivering at once
// instead of queueing. The first visible control whose handler returns true ends the walk, and
// leaving the modal control's subtree ends it with no answer.
void CControlsManager::GenerateCursorEvents()
{
    const Geometry::CPoint P = m_Input.m_ptCurrent;
    ref_ptr<CBaseControl> c = ControlFromPoint(P.x, P.y);
    while (IsAlive(c.Get()))
    {
        CBaseControl* modal = m_pModal.Get();
        if (IsAlive(modal) && !c->IsDescendantOf(modal))
            return;
        if (c->IsVisible(true))
        {
            CControlEvent event;
            event.m_nKind = EVENT_SETCURSOR;
            if (CControlEvent::Deliver(event, c.Get()))
                return;
        }
        c = c->GetParent();
    }
}

// Takes a node from the free list, which is chained through m_pOlder, or allocates one. It clears
// the node and appends it at the newest end, so oldest-first dispatch keeps the order of
// generation.
CEventQueueNode* CControlsManager::PushEvent()
{
    CEventQueueNode* node = m_pFreeNodes;
    if (node)
        m_pFreeNodes = node->m_pOlder;
    else
        node = new CEventQueueNode();
    node->m_Event = CControlEvent();
    node->m_pTarget.Reset();
    node->m_pOlder = m_pNewest;
    node->m_pNewer = nullptr;
    if (m_pNewest)
        m_pNewest->m_pNewer = node;
    else
        m_pOldest = node;
    m_pNewest = node;
    ++m_nQueued;
    return node;
}

void CControlsManager::DispatchQueuedEvents()
{
    // Each node is unlinked and recycled before its event is delivered, since the event and target
    // were copied out first. Handlers may therefore push new records, and this same loop delivers
    // them.
    while (CEventQueueNode* node = m_pOldest)
    {
        CControlEvent event = node->m_Event;
        CBaseControl* target = node->m_pTarget.Get();
        m_pOldest = node->m_pNewer;
        if (m_pOldest)
            m_pOldest->m_pOlder = nullptr;
        else
            m_pNewest = nullptr;
        node->m_pTarget.Reset();
        node->m_pNewer = nullptr;
        node->m_pOlder = m_pFreeNodes;
        m_pFreeNodes = node;
        --m_nQueued;

        const bool key = event.m_nKind == EVENT_KEYDOWN || event.m_nKind == EVENT_KEYUP || event.m_nKind == EVENT_CHAR;
        if (key)
        {
            // An earlier record of the frame may have moved the focus or the capture: a key
            // record goes where the keyboard points now.
            target = KeyboardTarget(m_pCapture.Get(), m_pFocus.Get());
        }
        // A mouse record whose target died after queueing is dropped, and so is a key record when
        // neither capture nor focus is alive.
        if (!IsAlive(target))
            continue;
        event.m_pTarget = target;
        CControlEvent::Deliver(event, target);
    }
}

void CControlsManager::FreeQueue()
{
    // The queue is walked forward through m_pNewer and the free list through m_pOlder, the link
    // each list is chained by.
    for (CEventQueueNode* list : {m_pOldest, m_pFreeNodes})
    {
        const bool forward = list == m_pOldest;
        while (list)
        {
            CEventQueueNode* next = forward ? list->m_pNewer : list->m_pOlder;
            delete list;
            list = next;
        }
    }
    m_pOldest = m_pNewest = m_pFreeNodes = nullptr;
    m_nQueued = 0;
}

} // namespace Controls
} // namespace Engine
