/*
 * Keyboard navigation and default-button handling for a dialog's direct children, built on the
 * base control's tab-item walks and the manager's focus. OnEvent turns Tab, arrow and Enter
 * records into focus moves or a delivery to the default button. It also gives the focus to a newly
 * created tab-stop child when no child holds it yet. Draw flushes what is pending, draws the
 * layout's sprite and then the children.
 */
#include "engine/controls/Dialog.h"

#include "engine/controls/Button.h"
#include "engine/controls/ControlsDrawContext.h"
#include "engine/controls/ControlsManager.h"
#include "engine/placefile/PlaceObjects.h"

namespace Engine
{
namespace Controls
{

ref_ptr<CBaseControl> CDialog::GetDefaultButton() const
{
    // Walks the tab items from the first one (a null start) until the walk returns null.
    for (ref_ptr<CBaseControl> item = GetNextTabItem(nullptr, false); item; item = GetNextTabItem(item.Get(), false))
        if (item->GetDlgCode() & DLGCODE_DEFPUSHBUTTON)
            return item;
    return nullptr;
}

CBaseControl* CDialog::GetChildFocus() const
{
    CBaseControl* focus = m_pManager ? m_pManager->GetFocus() : nullptr;
    // Only a direct child counts. A focused grandchild gives null, so navigation then restarts
    // from the first or last tab item.
    if (!IsAlive(focus) || focus->GetParent().Get() != this)
        return nullptr;
    return focus;
}

void CDialog::FocusTabStop(bool forward)
{
    if (!m_pManager)
        return;
    auto step = [this, forward](const CBaseControl* from) {
        return forward ? GetNextTabItem(from, false) : GetPrevTabItem(from, false);
    };
    ref_ptr<CBaseControl> target;
    if (CBaseControl* focus = GetChildFocus())
        target = step(focus);
    // Reached when the focus is not a child here or the step ran past the end. The walk then
    // restarts from the first (forward) or last item, and with no tab items SetFocus gets null.
    if (!target)
        target = step(nullptr);
    m_pManager->SetFocus(target.Get());
}

void CDialog::PressDefaultButton(CControlEvent& event)
{
    ref_ptr<CBaseControl> button = GetDefaultButton();
    // A disabled or inactive default button ignores Enter. Otherwise the record itself is handed
    // over unchanged.
    if (IsAlive(button.Get()) && !button->HasStyle(STYLE_DISABLED) && !button->IsInactive())
        CControlEvent::Deliver(event, button.Get());
}

void CDialog::Draw(CControlsDrawContext& context)
{
    if (Graphics::PlaceFile::CPlaceSpriteObject* picture = GetPlaceSpriteObject())
    {
        // The picture goes through a batch of its own, in desktop coordinates: what the context
        // holds is drawn first, in its place.
        context.Flush();
        context.EnableAlphaBlend();
        picture->Draw(static_cast<float>(m_ptMoveOffset.x), static_cast<float>(m_ptMoveOffset.y), true, 1.0f);
    }
    CBaseControl::Draw(context);
}

bool CDialog::OnEvent(CControlEvent& event)
{
    // Keeps the dialog alive while the handlers reached from here run, since they may destroy it.
    ref_ptr<CBaseControl> hold = this;
    switch (event.m_nKind)
    {
    case EVENT_CHILDCREATED:
    {
        CBaseControl* child = event.m_pControl;
        CBaseControl* focus = m_pManager ? m_pManager->GetFocus() : nullptr;
        const bool focusHere = IsAlive(focus) && focus->GetParent().Get() == this;
        // This only happens when no child of this dialog holds the focus, so the first tab stop
        // created keeps it and later ones leave it.
        if (!focusHere && IsAlive(child) && child->HasStyle(STYLE_TABSTOP) && m_pManager)
            m_pManager->SetFocus(child);
        return true;
    }
    case EVENT_KEYDOWN:
        switch (event.m_nKey)
        {
        case KEY_TAB:
            if (event.m_nFlags & MODIFIER_SHIFT)
                FocusPrevTabStop();
            else
                FocusNextTabStop();
            return true;
        case KEY_ENTER:
            PressDefaultButton(event);
            return true;
        case KEY_UP:
        case KEY_LEFT:
        case KEY_RIGHT:
        case KEY_DOWN:
        {
            CBaseControl* focus = GetChildFocus();
            // Arrows are consumed even with no focused child, so they never climb past the dialog.
            if (!focus)
                return true;
            ref_ptr<CBaseControl> target;
            if (event.m_nKey == KEY_UP)
                target = FindTabItemAbove(focus);
            else if (event.m_nKey == KEY_LEFT)
                target = FindTabItemLeft(focus);
            else if (event.m_nKey == KEY_RIGHT)
                target = FindTabItemRight(focus);
            else
                target = FindTabItemBelow(focus);
            if (target)
                m_pManager->SetFocus(target.Get());
            return true;
        }
        default:
            return CBaseControl::OnEvent(event);
        }
    case EVENT_CHAR:
        // Character records carry no key code, so this only answers a record made with one.
        if (event.m_nKey == KEY_ENTER)
        {
            PressDefaultButton(event);
            return true;
        }
        return CBaseControl::OnEvent(event);
    case EVENT_KILLFOCUS:
    // Focus changes are consumed here and never reach the base handling.
    case EVENT_SETFOCUS:
        return true;
    default:
        return CBaseControl::OnEvent(event);
    }
}

} // namespace Controls
} // namespace Engine
