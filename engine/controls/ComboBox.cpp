/*
 * Runs the combo box: each entry pairs with a row of the drop-down CList and draws and measures
 * itself in the box's item font. The list is created as a top-level control at drop time and
 * destroyed at close, with m_bDropped recording which. OnEvent drives both: a press over the arrow
 * area drops the list, and the list's selection-change or kill-focus notification closes it. On a
 * selection change m_pSelected is refreshed from the list's selection before the close.
 */
#include "engine/controls/ComboBox.h"

#include "engine/controls/ControlsManager.h"
#include "engine/sprites/Font.h"

namespace Engine
{
namespace Controls
{

namespace
{
// Fill behind the selected item's text.
constexpr uint32_t SELECTED_COLOR = 0xFF6A240A;
// Arrow and bar size used when there is no manager.
constexpr int DEFAULT_METRIC = 16;
} // namespace

// ---------------------------------------------------------------------------------------------
// Items.

CString CComboBox::CComboBoxItem::GetText() const
{
    return m_pRow ? m_pRow->m_strText : CString();
}

void CComboBox::CComboBoxItem::Draw(CControlsDrawContext& context)
{
    ref_ptr<Graphics::CFont> font = m_pBox->GetItemFont();
    // Compared with the box's selection, so at most one item is highlighted.
    const bool selected = m_pBox->GetSelected() == this;
    if (selected)
        context.FillRect(SELECTED_COLOR, float(m_rcItem.left), float(m_rcItem.top),
                         float(m_rcItem.right - m_rcItem.left), float(m_rcItem.bottom - m_rcItem.top));
    if (font)
        context.DrawText(font.Get(), UTF8ToWide(GetText().GetString()), float(m_rcItem.left), float(m_rcItem.top), 0.0f,
                         0.0f, selected ? COLOR_WHITE : COLOR_BLACK, 0);
    context.Flush();
}

void CComboBox::CComboBoxItem::Measure(int& width, int& height)
{
    ref_ptr<Graphics::CFont> font = m_pBox->GetItemFont();
    // The text width at scale 1.0, truncated to whole pixels.
    width = font ? static_cast<int>(CControlsDrawContext::GetTextWidth(font.Get(), GetText(), 1.0f)) : 0;
    height = font ? font->GetLineHeight() : 0;
}

CList::CListItem* CComboBox::CComboBoxList::CreateItem()
{
    // An item factory, when set, makes the rows; otherwise a plain CComboBoxListItem.
    if (m_pItemFactory)
        return m_pItemFactory->CreateItem(this);
    return new CComboBoxListItem(this);
}

// ---------------------------------------------------------------------------------------------
// The box.

CComboBox::CComboBox() : m_pList(new CComboBoxList())
{
}

CComboBox::~CComboBox()
{
    // The box owns its items as raw pointers; m_pSelected pointed into them, so it is cleared.
    DeleteAllPointers(m_Items);
    m_pSelected = nullptr;
    m_pList.Reset();
}

CComboBox::CComboBoxItem* CComboBox::CreateItem()
{
    return new CComboBoxItem(this);
}

ref_ptr<Graphics::CFont> CComboBox::GetItemFont() const
{
    ref_ptr<Graphics::CFont> font = m_pList->GetFont();
    return font ? font : GetFont();
}

void CComboBox::Create(CControlsManager* manager, CBaseControl* parent, int x, int y, int width, int height,
                       const char* text, uint32_t style, int id)
{
    // The requested height is kept as the list's height, and the box's own height is replaced
    // below.
    m_nDropHeight = height;
    m_pManager = manager;
    m_dwStyle = style;
    Geometry::CRect insets(0, 0, 0, 0);
    // Adjusting an empty rectangle leaves the frame insets: 2 pixels above and below with a
    // 16-pixel arrow make the box 20 high.
    AdjustWindowRect(insets);
    const int arrow = manager ? manager->m_nScrollArrowSize : DEFAULT_METRIC;
    CBaseControl::Create(manager, parent, x, y, width, arrow + (insets.bottom - insets.top), text, style, id);
}

void CComboBox::DropDown()
{
    if (m_bDropped)
        return;
    // Screen coordinates, since the list is a top-level window.
    const Geometry::CRect screen = GetScreenRect();
    const int offset = m_pManager ? m_pManager->m_nScrollBarWidth : DEFAULT_METRIC;
    // Not a child: the point search finds the list wherever the box and its ancestors lie.
    m_pList->Create(m_pManager, this, screen.left, screen.top + offset, screen.right - screen.left, m_nDropHeight, "",
                    DROP_LIST_STYLE, -1);
    // With the focus in the list, its losing the focus later sends the kill-focus that closes it.
    m_pList->SetFocus();
    // The list opens on the current item's row, or with no selection.
    m_pList->SetSelection(m_pSelected ? m_pSelected->m_pRow : nullptr);
    m_bDropped = 1;
}

void CComboBox::CloseUp()
{
    // Cleared first: destroying the list sends its kill-focus notification back here.
    m_bDropped = 0;
    m_pList->Destroy();
}

CComboBox::CComboBoxItem* CComboBox::FindSelectedItem() const
{
    // No selection gives a null row, which matches no item, not even items without a row.
    const CList::CListItem* row = m_pList->GetSelection();
    for (CComboBoxItem* item : m_Items)
        if (item->m_pRow == row && row)
            return item;
    return nullptr;
}

void CComboBox::Draw(CControlsDrawContext& context)
{
    ref_ptr<Graphics::CFont> font = GetItemFont();
    const int width = m_rcClient.right - m_rcClient.left;
    const int height = m_rcClient.bottom - m_rcClient.top;
    const int arrow = m_pManager ? m_pManager->m_nScrollArrowSize : DEFAULT_METRIC;
    const int bar = m_pManager ? m_pManager->m_nScrollBarWidth : DEFAULT_METRIC;
    context.EnableAlphaBlend();
    // A white strip one bar width high behind the selected text at the top-left.
    context.FillRect(COLOR_WHITE, 0.0f, 0.0f, float(width), float(bar));
    if (m_pSelected && font)
        context.DrawText(font.Get(), UTF8ToWide(m_pSelected->GetText().GetString()), 0.0f, 0.0f, 0.0f, 0.0f,
                         COLOR_BLACK, 0);
    context.Flush();
    if (CControlsDrawing* painter = m_pManager ? m_pManager->GetPainter() : nullptr)
    {
        Geometry::CRect button(width - arrow, 0, width, height);
        // The arrow button spans the full height at the right edge and looks pushed while
        // m_bPressed is set.
        painter->DrawFrameControl(context, button, DFC_SCROLL, 1 | (m_bPressed ? DFCS_PUSHED : 0));
    }
    context.DisableAlphaBlend();
    CBaseControl::Draw(context);
}

bool CComboBox::OnEvent(CControlEvent& event)
{
    // Closing the list and sending notifications may release the last reference to the box.
    ref_ptr<CBaseControl> hold = this;
    switch (event.m_nKind)
    {
    case EVENT_NOTIFY:
        // Only the list's selection-change and kill-focus notifications are taken; anything else
        // goes to the base class.
        if (event.m_pControl != m_pList.Get() ||
            (event.m_nNotifyCode != LIST_NOTIFY_SELCHANGE && event.m_nNotifyCode != LIST_NOTIFY_KILLFOCUS))
            break;
        if (event.m_nNotifyCode == LIST_NOTIFY_SELCHANGE)
            m_pSelected = FindSelectedItem();
        // Closing clears m_bDropped first, so the kill-focus that destroying the list sends finds
        // the box closed and does not close again.
        if (m_bDropped)
            CloseUp();
        // Unless m_pExtra is this box, a kill-focus has the manager send LIST_NOTIFY_SELCHANGE
        // with the box as source.
        if (event.m_nNotifyCode == LIST_NOTIFY_KILLFOCUS && event.m_pExtra != static_cast<CReferenced*>(this) &&
            m_pManager)
            m_pManager->SendNotifyCode(this, this, LIST_NOTIFY_SELCHANGE);
        return true;
    case EVENT_LBUTTONDOWN:
    {
        const int arrow = m_pManager ? m_pManager->m_nScrollArrowSize : DEFAULT_METRIC;
        // The arrow area is the rightmost arrow width of the window: width 120 and arrow 16 take x
        // from 104.
        if (event.m_x >= m_rcWindow.right - m_rcWindow.left - arrow)
        {
            // The capture brings the button-up back here to clear m_bPressed.
            if (m_pManager)
                m_pManager->SetCaptureControl(this);
            m_bPressed = 1;
            DropDown();
        }
        break;
    }
    case EVENT_LBUTTONUP:
        if (m_pManager && m_pManager->GetCapture() == this)
        {
            m_pManager->ReleaseCapture();
            m_bPressed = 0;
        }
        break;
    case EVENT_KILLFOCUS:
        // Focus moving into the box's own list, as DropDown does, is ignored; any other loss sends
        // the notification and is not passed on.
        if (event.m_pControl == m_pList.Get())
            break;
        if (m_pManager)
            m_pManager->SendNotifyCode(this, this, LIST_NOTIFY_SELCHANGE);
        return true;
    default:
        break;
    }
    return CBaseControl::OnEvent(event);
}

} // namespace Controls
} // namespace Engine
