/*
 * Keeps the control tree's shared state (desktop, focus, capture, hover, modal control and caret
 * owner) and changes each role by telling the control that loses it and the one that gains it.
 * Update advances the caret blink, fires due timers, drains the event queue and then updates the
 * tree under the desktop. Destroy tears a subtree down depth-first and clears every role its
 * controls hold, and only then moves the focus to the parent. Drawing marks which controls take
 * part in a paint pass and hands the desktop a draw context clipped to its rectangle.
 */
#include "engine/controls/ControlsManager.h"

#include "engine/controls/Desktop.h"
#include "engine/graphics/Graphics.h"
#include "engine/sprites/Font.h"

#include <cmath>

namespace Engine
{
namespace Controls
{

namespace
{
constexpr uint32_t DEFAULT_COLORS[CControlsManager::COLOR_COUNT] = {
    0xFFC8D0D4, 0xFFA56E3A, 0xFF6A240A, 0xFF808080, 0xFFC8D0D4, 0xFFFFFFFF, 0xFF000000,
    0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFC8D0D4, 0xFFC8D0D4, 0xFF808080, 0xFF6A240A,
    0xFFFFFFFF, 0xFFC8D0D4, 0xFF808080, 0xFF808080, 0xFF000000, 0xFFC8D0D4, 0xFFFFFFFF,
    0xFF404040, 0xFFC8D0D4, 0xFF000000, 0xFFE1FFFF, 0xFFB5B5B5, 0xFF800000, 0xFFF0CAA6,
};

// Alive-or-null comparison: a dead control counts as null.
bool SameControl(const CBaseControl* a, const CBaseControl* b)
{
    return (CBaseControl::IsAlive(a) ? a : nullptr) == (CBaseControl::IsAlive(b) ? b : nullptr);
}

CBaseControl* LiveOrNull(CBaseControl* control)
{
    return CBaseControl::IsAlive(control) ? control : nullptr;
}

// Delivers a record of `kind` whose related control is `related`.
bool DeliverKind(int kind, CBaseControl* target, CBaseControl* related)
{
    // A dead related control is sent as null, and the handler's result is returned to the caller.
    CControlEvent event;
    event.m_nKind = kind;
    event.m_pControl = LiveOrNull(related);
    return CControlEvent::Deliver(event, target);
}
} // namespace

CTimer::~CTimer() = default;

// Fires only once the interval has passed, and restarts from the current time rather than the due
// time. With interval 0.5 and last 1.0, a time of 1.4 does nothing, while 1.6 fires and sets last
// to 1.6.
void CTimer::Tick(double time)
{
    if (time < m_dLastTime + m_dInterval)
        return;
    m_dLastTime = time;
    // Keeps the timer alive if its own handler removes it from the manager.
    ref_ptr<CTimer> hold = this;
    CControlEvent event;
    event.m_nKind = EVENT_TIMER;
    event.m_pTimer = this;
    CControlEvent::Deliver(event, m_pControl.Get());
}

// m_bCaretRestart starts set so the first Update anchors the blink phase. The mouse transform
// starts as identity.
CControlsManager::CControlsManager(Graphics::CGraphics* graphics)
    : m_dCaretStart(0.0), m_pGraphics(graphics), m_bCaretRestart(1), m_bCaretOn(0), m_nCursor(Graphics::CURSOR_ARROW),
      m_pOldest(nullptr), m_pNewest(nullptr), m_pFreeNodes(nullptr), m_nQueued(0), m_pPainter(nullptr),
      m_bOwnsPainter(1), m_nTimerWalk(-1), m_DrawContext(graphics, this)
{
    SetDefaults();
    const float identity[6] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    std::copy(identity, identity + 6, m_MouseTransform);
    m_Input.m_pManager = this;
    m_pPainter = new CStdControlsDrawing(this);
}

CControlsManager::~CControlsManager()
{
    // The desktop tree is destroyed first, while focus, capture, timers and the queue still exist
    // for its destroy handlers.
    if (m_pDesktop && m_pDesktop->GetRefCount() > 0)
        Destroy(m_pDesktop.Get());
    if (m_bOwnsPainter)
        delete m_pPainter;
    m_pPainter = nullptr;
    m_AllowedChars.clear();
    m_Timers.clear();
    FreeQueue();
    m_pDesktop.Reset();
    m_pCapture.Reset();
    m_pFocus.Reset();
    m_pHover.Reset();
    m_pModal.Reset();
    m_pCaretOwner.Reset();
}

void CControlsManager::SetDefaults()
{
    m_dRepeatDelay = 0.5;
    m_dRepeatInterval = 0.04;
    m_dCaretPeriod = 0.4;
    m_clrCaret = 0xFF000000u;
    m_clrFocusFrame = 0xFF000000u;
    m_nScrollThumbSize = 16;
    m_nScrollArrowSize = 16;
    m_nScrollBarWidth = 16;
    m_nCaptionHeight = 18;
    std::copy(DEFAULT_COLORS, DEFAULT_COLORS + COLOR_COUNT, m_Colors);
}

// Focus starts on the desktop, which takes the graphics size, or 0 by 0 without graphics.
// SetDefaults runs again, so settings changed before Create are reset. The result is always true.
bool CControlsManager::Create(Graphics::CGraphics* graphics)
{
    m_pGraphics = graphics;
    m_pDesktop = new CDesktop();
    m_pFocus = m_pDesktop.Get();
    m_pModal.Reset();
    const int width = graphics ? graphics->GetParams().m_nWidth : 0;
    const int height = graphics ? graphics->GetParams().m_nHeight : 0;
    m_pDesktop->Create(this, nullptr, 0, 0, width, height, "", STYLE_VISIBLE, -1);
    SetDefaults();
    return true;
}

ref_ptr<CDesktop> CControlsManager::GetDesktop() const
{
    return m_pDesktop;
}

// ---------------------------------------------------------------------------------------------
// Roles.

bool CControlsManager::SetFocus(CBaseControl* control)
{
    CBaseControl* old = m_pFocus.Get();
    // Re-setting the current focus does nothing and reports false. So does passing a dead control
    // while the focus is already null or dead.
    if (SameControl(old, control))
        return false;
    ref_ptr<CBaseControl> holdOld = old;
    ref_ptr<CBaseControl> holdNew = LiveOrNull(control);
    // The old focus can veto the change by returning false from its kill-focus handler.
    if (CBaseControl::IsAlive(old) && !DeliverKind(EVENT_KILLFOCUS, old, control))
        return false;
    if (!CBaseControl::IsAlive(control))
    {
        m_pFocus = nullptr;
        return true;
    }
    CControlEvent event;
    event.m_nKind = EVENT_SETFOCUS;
    event.m_pControl = control;
    if (CControlEvent::Deliver(event, control))
    {
        m_pFocus = LiveOrNull(event.m_pControl);
        return true;
    }
    // On refusal, m_pFocus is unchanged and the old control is told it has the focus again, with
    // itself as the related control.
    if (CBaseControl::IsAlive(old))
        DeliverKind(EVENT_SETFOCUS, old, old);
    return false;
}

void CControlsManager::SetCapture(CBaseControl* control, bool cancel)
{
    CBaseControl* old = m_pCapture.Get();
    if (SameControl(old, control))
        return;
    ref_ptr<CBaseControl> holdNew = LiveOrNull(control);
    if (CBaseControl::IsAlive(old))
        DeliverKind(cancel ? EVENT_CAPTURECANCELLED : EVENT_CAPTURERELEASED, old, control);
    if (CBaseControl::IsAlive(control))
    {
        // The capture is stored before the capture-set event so the handler sees itself as the
        // capture. The store afterwards drops a control that died during delivery.
        m_pCapture = control;
        DeliverKind(EVENT_CAPTURESET, control, control);
    }
    m_pCapture = LiveOrNull(control);
}

void CControlsManager::SetHover(CBaseControl* control)
{
    CBaseControl* old = m_pHover.Get();
    if (SameControl(old, control))
        return;
    ref_ptr<CBaseControl> holdNew = LiveOrNull(control);
    // Same order as SetCapture: the old control gets leave, the new hover is stored before its
    // enter event and stored again afterwards.
    if (CBaseControl::IsAlive(old))
        DeliverKind(EVENT_MOUSELEAVE, old, control);
    if (CBaseControl::IsAlive(control))
    {
        m_pHover = control;
        DeliverKind(EVENT_MOUSEENTER, control, control);
    }
    m_pHover = LiveOrNull(control);
}

ref_ptr<CBaseControl> CControlsManager::ControlFromPoint(int x, int y)
{
    if (!m_pDesktop || m_pDesktop->GetRefCount() <= 0)
        return nullptr;
    return m_pDesktop->ControlFromPoint(x, y);
}

// ---------------------------------------------------------------------------------------------
// Events.

bool CControlsManager::SendCommand(CBaseControl* target, CBaseControl* source, int code)
{
    CControlEvent event;
    event.m_nKind = EVENT_COMMAND;
    // A null source gives ID 0, and the source goes into m_pControl only while alive.
    event.m_nCommandID = source ? source->GetID() : 0;
    event.m_nCommandCode = code;
    event.m_pControl = LiveOrNull(source);
    return CControlEvent::Deliver(event, target);
}

bool CControlsManager::SendNotify(CBaseControl* target, CBaseControl* source, int code, CReferenced* extra)
{
    CControlEvent event;
    event.m_nKind = EVENT_NOTIFY;
    event.m_nNotifyCode = code;
    event.m_nNotifyID = source ? source->GetID() : 0;
    event.m_pControl = LiveOrNull(source);
    // Extra data is attached only while its reference count is above zero.
    event.m_pExtra = extra && extra->GetRefCount() > 0 ? extra : nullptr;
    return CControlEvent::Deliver(event, target);
}

// ---------------------------------------------------------------------------------------------
// Timers.

ref_ptr<CTimer> CControlsManager::AddTimer(CBaseControl* control, double interval)
{
    ref_ptr<CTimer> timer = new CTimer(this, control, interval);
    m_Timers.push_back(timer);
    return timer;
}

void CControlsManager::RemoveTimerAt(size_t index)
{
    ref_ptr<CTimer> hold = m_Timers[index];
    m_Timers.erase(m_Timers.begin() + static_cast<long>(index));
    // Keeps a running UpdateTimers walk on track. Removing an entry at or before the walk's
    // position moves the position back one. At position 2, removing index 1 sets it to 1, so the
    // next step visits the old index 3 at its new index 2.
    if (m_nTimerWalk >= 0 && static_cast<long>(index) <= m_nTimerWalk)
        --m_nTimerWalk;
}

void CControlsManager::RemoveTimer(CTimer* timer)
{
    for (size_t i = 0; i < m_Timers.size(); ++i)
        if (m_Timers[i].Get() == timer)
        {
            RemoveTimerAt(i);
            return;
        }
}

void CControlsManager::RemoveTimersOf(CBaseControl* control)
{
    // Walks backwards so erasures do not shift entries still to be visited. The size check
    // re-reads the count in case a removal changed it further.
    for (size_t i = m_Timers.size(); i-- > 0;)
        if (i < m_Timers.size() && m_Timers[i]->m_pControl.Get() == control)
        {
            ref_ptr<CTimer> timer = m_Timers[i];
            RemoveTimerAt(i);
            timer->m_pControl.Reset();
        }
}

void CControlsManager::UpdateTimers(double time)
{
    // A tick may add or remove timers: the walk re-reads the count, and a removal before the
    // walk's position moves it back.
    const long outer = m_nTimerWalk;
    for (m_nTimerWalk = 0; m_nTimerWalk < static_cast<long>(m_Timers.size()); ++m_nTimerWalk)
    {
        ref_ptr<CTimer> timer = m_Timers[size_t(m_nTimerWalk)];
        // A timer's first update only records its start time. It fires from a later update once
        // the interval has passed.
        if (timer->m_dLastTime == 0.0)
            timer->m_dLastTime = time;
        else
            timer->Tick(time);
    }
    m_nTimerWalk = outer;
}

bool CControlsManager::IsCharAllowed(char16_t character) const
{
    // An empty set allows every character.
    return m_AllowedChars.empty() || m_AllowedChars.count(character) != 0;
}

// ---------------------------------------------------------------------------------------------
// Update.

void CControlsManager::Update(double time, double elapsed)
{
    if (m_bCaretRestart)
    {
        m_bCaretRestart = 0;
        m_dCaretStart = time;
    }
    if (m_pCaretOwner.Get())
        m_bCaretOn = std::fmod(time - m_dCaretStart, m_dCaretPeriod) <= m_dCaretPeriod * 0.67 ? 1 : 0;
    UpdateTimers(time);
    DispatchQueuedEvents();
    if (m_pDesktop && m_pDesktop->GetRefCount() > 0)
        UpdateControlTree(m_pDesktop.Get(), time, elapsed);
}

// ---------------------------------------------------------------------------------------------
// Tree operations.

Geometry::CRect CControlsManager::GetScreenRect(const CBaseControl* control) const
{
    // Adds window offsets up the parent chain, plus the client origin of each child-style parent,
    // and stops at the first control without STYLE_CHILD. That control's client origin counts only
    // when the starting control is a child. A child at (5, 5, 45, 25) inside a top control at
    // (100, 50) with client origin (3, 20) gives (108, 75, 148, 95).
    int x = 0, y = 0;
    const bool child = control->HasStyle(STYLE_CHILD);
    const CBaseControl* c = control;
    while (CBaseControl::IsAlive(c))
    {
        const Geometry::CRect& window = c->GetWindowRect();
        x += window.left;
        y += window.top;
        if (!c->HasStyle(STYLE_CHILD))
        {
            if (child)
            {
                x += c->GetClientOrigin().x;
                y += c->GetClientOrigin().y;
            }
            break;
        }
        const CBaseControl* parent = c->m_pParent.Get();
        if (CBaseControl::IsAlive(parent) && parent->HasStyle(STYLE_CHILD))
        {
            x += parent->GetClientOrigin().x;
            y += parent->GetClientOrigin().y;
        }
        c = parent;
    }
    const Geometry::CRect& window = control->GetWindowRect();
    return Geometry::CRect(x, y, x + window.right - window.left, y + window.bottom - window.top);
}

void CControlsManager::RemoveChild(CBaseControl* parent, CBaseControl* child)
{
    std::vector<ref_ptr<CBaseControl>>& children = parent->m_Children;
    for (size_t i = 0; i < children.size(); ++i)
        if (SameControl(children[i].Get(), child))
        {
            // The reference keeps the child alive until the erase has finished.
            ref_ptr<CBaseControl> hold = children[i];
            children.erase(children.begin() + static_cast<long>(i));
            return;
        }
}

void CControlsManager::Destroy(CBaseControl* control)
{
    if (!CBaseControl::IsAlive(control))
        return;
    ref_ptr<CBaseControl> hold = control;
    ref_ptr<CBaseControl> parent = control->m_pParent;
    bool focusFlag = false;
    DestroyBody(control, focusFlag);
    // Focus moves to the parent only once, after the whole subtree is gone, and only if some
    // control in it held the focus.
    if (focusFlag)
        SetFocus(parent.Get());
}

void CControlsManager::DestroyBody(CBaseControl* control, bool& focusFlag)
{
    ref_ptr<CBaseControl> hold = control;
    CControlEvent destroy;
    destroy.m_nKind = EVENT_DESTROY;
    // The destroy event goes out first, while the control still has its children, parent and
    // roles.
    CControlEvent::Deliver(destroy, control);
    control->m_pFont.Reset();
    if (m_pCaretOwner.Get() == control)
        m_pCaretOwner = nullptr;
    if (m_pHover.Get() == control)
        SetHover(nullptr);
    if (m_pCapture.Get() == control)
        SetCapture(nullptr, false);
    if (m_pModal.Get() == control)
        SetModalControl(nullptr);
    if (m_pFocus.Get() == control)
    {
        focusFlag = true;
        SetFocus(nullptr);
    }
    RemoveTimersOf(control);
    while (!control->m_Children.empty())
    {
        ref_ptr<CBaseControl> child = control->m_Children.front();
        const size_t before = control->m_Children.size();
        DestroyBody(child.Get(), focusFlag);
        // A child that was not detached (no longer alive, or its parent link changed) would
        // stop the loop from ending: it is taken out here.
        if (control->m_Children.size() == before && !control->m_Children.empty() &&
            control->m_Children.front() == child)
            control->m_Children.erase(control->m_Children.begin());
    }
    // The control leaves its parent's list only after its children are gone, and its style is
    // zeroed.
    ref_ptr<CBaseControl> parent = control->m_pParent;
    if (CBaseControl::IsAlive(parent.Get()))
        RemoveChild(parent.Get(), control);
    control->m_Children.clear();
    control->m_pParent.Reset();
    control->m_dwStyle = 0;
}

// ---------------------------------------------------------------------------------------------
// Drawing.

void CControlsManager::DrawControl(CBaseControl* top, CBaseControl* excluded)
{
    std::vector<CBaseControl*> list;
    if (CBaseControl::IsAlive(excluded))
        list.push_back(excluded);
    DrawControls(top, list);
}

void CControlsManager::DrawControls(CBaseControl* top, const std::vector<CBaseControl*>& excluded)
{
    if (!m_pDesktop || m_pDesktop->GetRefCount() <= 0)
        return;
    ref_ptr<CDesktop> desktop = m_pDesktop;
    if (CBaseControl::IsAlive(top))
    {
        if (!top->HasStyle(STYLE_VISIBLE))
            return;
        // When drawing one control, the desktop is left out of the pass, the control joins it, and
        // its siblings are marked hidden for this pass.
        desktop->SetPaintPass(false);
        top->SetPaintPass(true);
        ref_ptr<CBaseControl> parent = top->m_pParent;
        if (CBaseControl::IsAlive(parent.Get()))
            for (const ref_ptr<CBaseControl>& sibling : parent->m_Children)
                if (sibling.Get() != top)
                    sibling->m_bHiddenInPass = 1;
    }
    else
    {
        desktop->SetPaintPass(true);
    }
    // Excluded controls are hidden for this pass on top of that.
    for (CBaseControl* control : excluded)
        if (CBaseControl::IsAlive(control))
            control->m_bHiddenInPass = 1;
    const Geometry::CRect& window = desktop->GetWindowRect();
    // The context is reset and clipped to the desktop's window rectangle before the desktop draws
    // the tree.
    m_DrawContext.Reset();
    m_DrawContext.PushClip(window.left, window.top, window.left, window.top, window.right, window.bottom);
    m_DrawContext.SetState(m_DrawContext.GetOrigin(), window, true);
    desktop->Draw(m_DrawContext);
}

} // namespace Controls
} // namespace Engine
