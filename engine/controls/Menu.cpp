/*
 * Lays out, draws and drives a popup menu whose items may open nested submenus. TrackPopup
 * measures the items, splits them into columns, keeps the popup on screen and shows it; a menu
 * opened with no owner becomes the modal, capturing control. Mouse and key events move m_pCurrent,
 * open the current item's submenu either at once or after an OPEN_DELAY timer, and CloseMenu hides
 * the root and sends a command or cancel event to the root's parent. m_pOpenItem records the item
 * whose submenu was last opened, so hovering it again starts no timer.
 */
#include "engine/controls/Menu.h"

#include "engine/controls/ControlsManager.h"
#include "engine/sprites/Font.h"

#include <algorithm>

namespace Engine
{
namespace Controls
{

namespace
{
constexpr uint32_t CURRENT_COLOR = 0xFF6A240A;
// The frame around the items on each side.
constexpr int FRAME = 4;
} // namespace

// ---------------------------------------------------------------------------------------------
// Items.

void CMenu::CMenuItem::Draw(CControlsDrawContext& context)
{
    // The current item is filled with the highlight colour and drawn in white; every other item is
    // drawn in black.
    ref_ptr<Graphics::CFont> font = m_pMenu->GetFont();
    const bool current = m_pMenu->GetCurrent() == this;
    context.EnableAlphaBlend();
    if (current)
        context.FillRect(CURRENT_COLOR, float(m_rcItem.left), float(m_rcItem.top),
                         float(m_rcItem.right - m_rcItem.left), float(m_rcItem.bottom - m_rcItem.top));
    if (font)
        context.DrawText(font.Get(), UTF8ToWide(m_strText.GetString()), float(m_rcItem.left), float(m_rcItem.top),
                         0.0f, 0.0f, current ? COLOR_WHITE : COLOR_BLACK, 0);
    context.Flush();
    context.DisableAlphaBlend();
}

void CMenu::CMenuItem::Measure(int& width, int& height)
{
    ref_ptr<Graphics::CFont> font = m_pMenu->GetFont();
    // Without a font an item measures 0 by 0.
    width = font ? static_cast<int>(CControlsDrawContext::GetTextWidth(font.Get(), m_strText, 1.0f)) : 0;
    height = font ? font->GetLineHeight() : 0;
}

// ---------------------------------------------------------------------------------------------
// The menu.

CMenu::~CMenu()
{
    DeleteAllPointers(m_Items);
    m_pCurrent = m_pOpenItem = nullptr;
}

CMenu::CMenuItem* CMenu::CreateItem()
{
    // A factory, when set, builds the items instead of the plain CMenuItem.
    if (m_pItemFactory)
        return m_pItemFactory->CreateItem(this);
    return new CMenuItem(this);
}

int CMenu::HitTestTransparent(int x, int y)
{
    const bool submenu = dynamic_cast<CMenu*>(m_pParent.Get()) != nullptr;
    // Only a submenu is see-through, and only outside its popup rectangle; the point is first
    // moved into client coordinates.
    return submenu && !m_rcPopup.Contains(Geometry::CPoint(x - m_ptClientOrigin.x, y - m_ptClientOrigin.y)) ? 1 : 0;
}

void CMenu::RemoveOpenTimer()
{
    if (m_pOpenTimer && m_pManager)
        m_pManager->RemoveTimer(m_pOpenTimer.Get());
    // The reference is dropped even when no manager exists to remove the timer from.
    m_pOpenTimer.Reset();
}

void CMenu::HideChildren()
{
    for (const ref_ptr<CBaseControl>& child : m_Children)
        child->ModifyStyle(STYLE_VISIBLE, 0);
}

void CMenu::TrackPopup(CMenu* owner, int x, int y)
{
    int itemWidth = 0;
    // First pass: each rectangle temporarily holds its size at the origin, so bottom is the item's
    // height.
    for (CMenuItem* item : m_Items)
    {
        int width = 0, height = 0;
        item->Measure(width, height);
        item->m_rcItem = Geometry::CRect(0, 0, width, height);
        itemWidth = std::max(itemWidth, width);
    }
    // Columns: the item that takes a column past the limit is its last.
    int columns = 1;
    int sum = 0;
    int tallest = 0;
    // The item whose height takes the running sum past COLUMN_LIMIT ends its column. With a limit
    // of 100 and four items 40 high, the sums are 40, 80 and 120, then 40 in a second column, so
    // columns is 2 and tallest is 120.
    for (CMenuItem* item : m_Items)
    {
        sum += item->m_rcItem.bottom;
        tallest = std::max(tallest, sum);
        if (sum > COLUMN_LIMIT)
        {
            sum = 0;
            ++columns;
        }
    }
    const int width = columns * (itemWidth + 2 * FRAME);
    const int height = 2 * FRAME + tallest;
    // A popup that would run off the right or bottom edge flips to the other side of the point,
    // never past 0.
    if (x + width > SCREEN_WIDTH)
        x = std::max(0, x - width);
    if (y + height > SCREEN_HEIGHT)
        y = std::max(0, y - height);
    int column = 0;
    int top = y + FRAME;
    sum = 0;
    for (CMenuItem* item : m_Items)
    {
        // Each column is itemWidth plus a frame on both sides wide.
        const int left = x + FRAME + (itemWidth + 2 * FRAME) * column;
        const int itemHeight = item->m_rcItem.bottom;
        item->m_rcItem = Geometry::CRect(left, top, left + itemWidth, top + itemHeight);
        top += itemHeight;
        sum += itemHeight;
        if (sum > COLUMN_LIMIT)
        {
            sum = 0;
            ++column;
            top = y + FRAME;
        }
    }
    m_rcPopup = Geometry::CRect(x, y, x + width, y + height);
    m_nColumns = columns;
    m_nItemWidth = itemWidth;
    if (m_pManager)
    {
        // Only a root menu takes modal state and capture; a submenu takes just the focus.
        if (!owner)
        {
            m_pManager->SetModalControl(this);
            SetFocus();
            m_pManager->SetCaptureControl(this);
        }
        else
        {
            SetFocus();
        }
    }
    // Submenus from an earlier popup are hidden, and no item starts current or open.
    HideChildren();
    ModifyStyle(0, STYLE_VISIBLE);
    m_pCurrent = m_pOpenItem = nullptr;
}

void CMenu::OpenSubMenu()
{
    RemoveOpenTimer();
    // Recorded even when null, so a later hover over the same item starts no new timer.
    m_pOpenItem = m_pCurrent;
    if (!m_pCurrent)
        return;
    HideChildren();
    if (CMenu* submenu = m_pCurrent->m_pSubMenu.Get())
        submenu->TrackPopup(this, m_pCurrent->m_rcItem.left + m_nItemWidth, m_pCurrent->m_rcItem.top - FRAME);
}

void CMenu::CloseMenu(bool chosen)
{
    // Keeps this menu alive while the event is delivered.
    ref_ptr<CBaseControl> hold = this;
    // Choosing needs an item to name: without one the menu closes as not chosen.
    if (!m_pCurrent)
        chosen = false;
    if (!m_pManager)
        return;
    // The modal control is the root menu; it is hidden and its parent is told, while the command
    // id comes from this menu's current item.
    ref_ptr<CBaseControl> top = m_pManager->GetModalControl();
    if (IsAlive(top.Get()) && top->HasStyle(STYLE_VISIBLE))
    {
        top->ModifyStyle(STYLE_VISIBLE, 0);
        ref_ptr<CBaseControl> parent = top->GetParent();
        CControlEvent event;
        event.m_nKind = chosen ? EVENT_COMMAND : EVENT_MENUCANCEL;
        event.m_nCommandID = chosen ? m_pCurrent->m_nID : 0;
        event.m_nCommandCode = 0;
        event.m_pControl = top.Get();
        CControlEvent::Deliver(event, parent.Get());
    }
    // Focus, capture and modal state are released even when the root was already hidden.
    m_pManager->SetFocus(nullptr);
    m_pManager->ReleaseCapture();
    m_pManager->SetModalControl(nullptr);
}

CMenu::CMenuItem* CMenu::ItemFromPoint(int x, int y) const
{
    const Geometry::CPoint point(x, y);
    for (CMenuItem* item : m_Items)
        if (item->m_rcItem.Contains(point))
            return item;
    // Items of open submenus are searched after this menu's own items, to any depth.
    for (CMenuItem* item : m_Items)
    {
        const CMenu* submenu = item->m_pSubMenu.Get();
        // Only an open submenu: a closed one keeps the places of its last popup.
        if (submenu && submenu->HasStyle(STYLE_VISIBLE))
            if (CMenuItem* found = submenu->ItemFromPoint(x, y))
                return found;
    }
    return nullptr;
}

CMenu::CMenuItem* CMenu::StepItem(int step) const
{
    if (m_Items.empty())
        return nullptr;
    const int count = static_cast<int>(m_Items.size());
    const auto found = std::find(m_Items.begin(), m_Items.end(), m_pCurrent);
    if (found == m_Items.end())
        return step > 0 ? m_Items.front() : m_Items.back();
    const int index = static_cast<int>(found - m_Items.begin());
    // Wraps both ways: with 3 items, index 0 and step -1 give (0 - 1 + 3) % 3 = 2.
    return m_Items[size_t((index + step + count) % count)];
}

bool CMenu::OnKeyStep(int key)
{
    switch (key)
    {
    case KEY_ENTER:
        CloseMenu(true);
        return true;
    case KEY_UP:
        m_pCurrent = StepItem(-1);
        return true;
    case KEY_DOWN:
        m_pCurrent = StepItem(1);
        return true;
    case KEY_LEFT:
        if (CMenu* owner = dynamic_cast<CMenu*>(m_pParent.Get()))
        {
            // Hides this submenu and hands the focus back to the menu that opened it.
            ModifyStyle(STYLE_VISIBLE, 0);
            owner->SetFocus();
        }
        return true;
    case KEY_RIGHT:
        if (m_pCurrent && m_pCurrent->m_pSubMenu)
        {
            // Held before OpenSubMenu, which reassigns the menu's timer and open item; TrackPopup
            // leaves the submenu with no current item, so StepItem(1) selects its first item.
            ref_ptr<CMenu> submenu = m_pCurrent->m_pSubMenu;
            OpenSubMenu();
            submenu->SetCurrent(submenu->StepItem(1));
        }
        return true;
    default:
        return false;
    }
}

bool CMenu::OnEvent(CControlEvent& event)
{
    ref_ptr<CBaseControl> hold = this;
    // Keys that OnKeyStep does not claim go on to the switch below.
    if (event.m_nKind == EVENT_CHAR && OnKeyStep(event.m_nKey))
        return true;
    switch (event.m_nKind)
    {
    case EVENT_TIMER:
        if (event.m_pTimer && event.m_pTimer == m_pOpenTimer.Get())
            OpenSubMenu();
        break;
    case EVENT_CREATE:
        return true;
    case EVENT_MOUSEMOVE:
    {
        CMenuItem* item = ItemFromPoint(event.m_x, event.m_y);
        if (!item)
        {
            // Outside every item, the event is left unhandled while a submenu is shown.
            if (HasVisibleChild())
                return false;
            break;
        }
        // An item belonging to a submenu is left to that submenu.
        if (item->m_pMenu != this)
            return false;
        if (item == m_pCurrent)
            break;
        m_pCurrent = item;
        RemoveOpenTimer();
        // Hovering a new item opens its submenu only after OPEN_DELAY, and starts no timer for the
        // item already open.
        if (item != m_pOpenItem && m_pManager)
            m_pOpenTimer = m_pManager->AddTimer(this, OPEN_DELAY);
        break;
    }
    case EVENT_LBUTTONDOWN:
    {
        CMenuItem* item = ItemFromPoint(event.m_x, event.m_y);
        if (!item)
        {
            // A click outside every item closes the whole menu without a choice.
            CloseMenu(false);
            return true;
        }
        if (item->m_pMenu != this)
            return false;
        m_pCurrent = item;
        RemoveOpenTimer();
        if (item != m_pOpenItem)
            OpenSubMenu();
        // Clicking an item without a submenu chooses it; clicking one with a submenu only opens
        // it.
        if (!item->m_pSubMenu)
        {
            CloseMenu(true);
            return true;
        }
        break;
    }
    case EVENT_KEYDOWN:
        if (event.m_nKey == KEY_ESCAPE)
        {
            CloseMenu(false);
            return true;
        }
        break;
    default:
        break;
    }
    return CBaseControl::OnEvent(event);
}

void CMenu::Draw(CControlsDrawContext& context)
{
    // The frame is drawn as a button over the popup rectangle, flushed before the items are drawn
    // on it, and the base then draws the child submenus.
    if (CControlsDrawing* painter = m_pManager ? m_pManager->GetPainter() : nullptr)
        painter->DrawButton(context, m_rcPopup.left, m_rcPopup.top, m_rcPopup.right, m_rcPopup.bottom, false);
    context.Flush();
    for (CMenuItem* item : m_Items)
        item->Draw(context);
    CBaseControl::Draw(context);
}

} // namespace Controls
} // namespace Engine
