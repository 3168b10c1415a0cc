/*
 * Draws, lays out and drives the list control and its rows and cells. RecalcLayout measures every
 * shown item, places it in layout coordinates from the column widths and rebuilds the two scroll
 * tables and the scroll bar range. Draw runs the layout at every frame. The hit tests, visibility
 * checks and drawing then subtract TopEdge, the top of the row at the scroll position, to turn
 * layout coordinates into client coordinates. OnEvent turns character records, mouse presses,
 * hover and focus loss into selection changes, collapse toggles, scrolling and notifications to
 * the parent.
 */
#include "engine/controls/List.h"

#include "engine/controls/ControlsManager.h"
#include "engine/graphics/LineBatch.h"
#include "engine/sprites/Font.h"

#include <algorithm>

namespace Engine
{
namespace Controls
{

namespace
{
// Indentation of one tree level, and the expand box within it.
constexpr int TREE_INDENT = 12;
// Indexes into the manager's colour table, read through CList::Color; the selected-cell fill below
// is a fixed colour rather than a table entry.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_GRID = 15;
constexpr uint32_t SELECTED_CELL_COLOR = 0xFF6A240A;
// Style of the scroll bar: child, visible, vertical.
constexpr uint32_t SCROLLBAR_STYLE = STYLE_CHILD | STYLE_VISIBLE | SLIDER_VERTICAL;

// Text of an item drawn in the list's font at (x, 0) of the context; no alignment.
void DrawItemText(CControlsDrawContext& context, Graphics::CFont* font, const CString& text, int x, int width,
                  int height, uint32_t color)
{
    // The text is converted from UTF-8 at every draw and laid out in a box of the item's full
    // width and height.
    context.DrawText(font, UTF8ToWide(text.GetString()), float(x), 0.0f, float(width), float(height), color, 0);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Items.

CList::CListItemBase::~CListItemBase()
{
    // For a row, ~CListItem has already deleted the cells, and each cell released its own
    // sub-object the same way.
    ReleaseSubObject();
}

void CList::CListItemBase::Draw(CControlsDrawContext& context)
{
    ref_ptr<Graphics::CFont> font = m_pList->GetFont();
    // m_pSelection is a row pointer, so only a row can match here; a cell drawn by this method
    // always shows unselected.
    const bool selected = m_pList->GetSelection() == this;
    context.EnableAlphaBlend();
    if (selected)
        context.FillRect(SELECTED_CELL_COLOR, 0.0f, 0.0f, float(GetWidth()), float(GetHeight()));
    if (font)
        DrawItemText(context, font.Get(), m_strText, 0, GetWidth(), GetHeight(), selected ? COLOR_WHITE : COLOR_BLACK);
    // Flushing here draws the queued fill and text while the clip that CList::Draw pushed for this
    // item is still in place.
    context.Flush();
}

void CList::CListItemBase::Measure(int& width, int& height)
{
    ref_ptr<Graphics::CFont> font = m_pList->GetFont();
    if (!font)
    {
        width = height = 0;
        return;
    }
    // Measured at scale 1, with the fractional width dropped by the cast.
    width = static_cast<int>(CControlsDrawContext::GetTextWidth(font.Get(), m_strText, 1.0f));
    height = font->GetLineHeight();
}

void CList::CListItemBase::CreateSubObject()
{
    // Without a factory nothing changes, and an existing sub-object stays attached.
    if (!m_pSubObjectFactory)
        return;
    IListSubObject* object = m_pSubObjectFactory->CreateSubObject();
    if (!object)
        return;
    // The older object is released only once the factory has produced a new one; a null result
    // keeps the old one.
    ReleaseSubObject();
    m_pSubObject = object;
    object->Attach(this);
}

void CList::CListItemBase::ReleaseSubObject()
{
    delete m_pSubObject;
    m_pSubObject = nullptr;
}

CList::CListItem::~CListItem()
{
    // The cells form a singly linked chain through m_pNext and belong to the row, so each one is
    // deleted here.
    for (CListSubItem* cell = m_pFirstSubItem; cell;)
    {
        CListSubItem* next = cell->m_pNext;
        delete cell;
        cell = next;
    }
    m_pFirstSubItem = nullptr;
}

int CList::CListItem::GetDepth() const
{
    int depth = 0;
    // Counts ancestors: a top-level row has depth 0 and a child of a top-level row has depth 1.
    for (const CListItem* parent = m_pParent; parent; parent = parent->m_pParent)
        ++depth;
    return depth;
}

CList::CListItemBase* CList::CListItem::NextInChain(const CListItemBase* item) const
{
    // The chain is the row, then m_pFirstSubItem, then each m_pNext. Any item other than the row
    // is treated as a CListSubItem.
    if (item == this)
        return m_pFirstSubItem;
    return item ? static_cast<const CListSubItem*>(item)->m_pNext : nullptr;
}

void CList::CListItem::Draw(CControlsDrawContext& context)
{
    const int height = GetHeight();
    int indent = 0;
    if (m_pList->HasStyle(LIST_TREE))
    {
        // Each level adds a grid-coloured strip of TREE_INDENT pixels, so depth 2 gives a 24-pixel
        // strip left of the row.
        indent = TREE_INDENT * GetDepth();
        if (indent > 0)
            context.FillRect(m_pList->Color(COLOR_GRID), 0.0f, 0.0f, float(indent), float(height));
        if (m_dwState & ITEM_HASCHILDREN)
        {
            const float x = float(indent);
            // The box spans x+2 to x+10 and m-4 to m+4. With a row height of 17, m is 8 through
            // integer division. The horizontal stroke is always drawn, and the vertical one only
            // for a collapsed row, which turns the minus into a plus.
            const float m = float(height / 2);
            Graphics::CLineDrawer& lines = context.GetLineDrawer();
            lines.Begin(Graphics::LINE_MODE_LOOP);
            lines.AddVertex(x + 2, m - 4, 0.0f);
            lines.AddVertex(x + 10, m - 4, 0.0f);
            lines.AddVertex(x + 10, m + 4, 0.0f);
            lines.AddVertex(x + 2, m + 4, 0.0f);
            lines.End();
            lines.Begin(Graphics::LINE_MODE_PAIRS);
            lines.AddVertex(x + 4, m, 0.0f);
            lines.AddVertex(x + 9, m, 0.0f);
            if (m_dwState & ITEM_COLLAPSED)
            {
                lines.AddVertex(x + 6, m - 2, 0.0f);
                lines.AddVertex(x + 6, m + 3, 0.0f);
            }
            lines.End();
            // The highlight and text start past the expand box, one more indent level to the
            // right.
            indent += TREE_INDENT;
        }
    }
    const bool selected = m_pList->GetSelection() == this;
    if (selected)
        context.FillRect(m_pList->Color(COLOR_HIGHLIGHT), float(indent), 0.0f, float(GetWidth() - indent),
                         float(height));
    ref_ptr<Graphics::CFont> font = m_pList->GetFont();
    if (font)
        DrawItemText(context, font.Get(), m_strText, indent, GetWidth(), height, selected ? COLOR_WHITE : COLOR_BLACK);
    context.Flush();
    // Lines take the offset and clip of the drawer that flushes them: this row's.
    context.GetLineDrawer().Flush();
}

// ---------------------------------------------------------------------------------------------
// The list.

CList::CList() : m_pScrollBar(new CSlider())
{
}

CList::~CList()
{
    // Deleting each row also deletes its cells through ~CListItem.
    DeleteAllPointers(m_Rows);
    m_pSelection = nullptr;
    m_TopRowByPosition.clear();
    m_PositionByRow.clear();
    DeleteAllPointers(m_Columns);
    m_pScrollBar.Reset();
}

uint32_t CList::Color(int index) const
{
    // Without a manager every index gives white.
    return m_pManager ? m_pManager->m_Colors[index] : COLOR_WHITE;
}

CList::CListItem* CList::CreateItem()
{
    if (m_pItemFactory)
        return m_pItemFactory->CreateItem(this);
    return new CListItem(this);
}

CList::CListSubItem* CList::CreateSubItem(CListItem* row)
{
    if (m_pItemFactory)
        return m_pItemFactory->CreateSubItem(row);
    CListSubItem* cell = new CListSubItem(row->m_pList);
    cell->m_pRow = row;
    return cell;
}

void CList::CreateChildControls()
{
    // Without a manager the scroll bar is 16 pixels wide.
    const int arrow = m_pManager ? m_pManager->m_nScrollArrowSize : 16;
    const int width = m_rcClient.right - m_rcClient.left;
    const int height = m_rcClient.bottom - m_rcClient.top;
    // The scroll bar sits on the client area's right edge at full height.
    m_pScrollBar->Create(m_pManager, this, width - arrow, 0, arrow, height, "", SCROLLBAR_STYLE, -1);
}

void CList::OnSize(int width, int height)
{
    const int arrow = m_pManager ? m_pManager->m_nScrollArrowSize : 16;
    m_pScrollBar->MoveWindow(width - arrow, 0, width, height);
}

CList::CListItem* CList::AddItem(const char* text, int data, uint32_t state)
{
    CListItem* row = CreateItem();
    // A null text becomes empty. The row's m_pRow points to itself, so hit tests on the row itself
    // resolve to it, and a new row has no parent.
    row->m_strText = text ? text : "";
    row->m_nData = data;
    row->m_dwState = state;
    row->m_pRow = row;
    m_Rows.push_back(row);
    // The layout is recomputed right away so the new row has its rectangle and position entries.
    RecalcLayout();
    return row;
}

void CList::DeleteItem(int index)
{
    if (index < 0 || index >= GetRowCount())
        return;
    CListItem* row = m_Rows[size_t(index)];
    m_Rows.erase(m_Rows.begin() + index);
    // The selection is cleared so that it does not point at the row deleted below.
    if (m_pSelection == row)
        m_pSelection = nullptr;
    // Children of the row move up to its parent rather than keep a pointer to a deleted row.
    for (CListItem* other : m_Rows)
        if (other->m_pParent == row)
            other->m_pParent = row->m_pParent;
    // Deleting the row also deletes its cells. The position tables are rebuilt by the next
    // RecalcLayout, which every Draw runs.
    delete row;
}

int CList::FindItem(const CListItemBase* row) const
{
    // A linear search by pointer identity; it works for any item pointer, but only rows are in
    // m_Rows.
    for (size_t i = 0; i < m_Rows.size(); ++i)
        if (m_Rows[i] == row)
            return static_cast<int>(i);
    return -1;
}

CList::CListItem* CList::NeighbourRow(const CListItem* row, int step) const
{
    const int index = FindItem(row);
    if (index < 0)
        return nullptr;
    // Clamped at both ends: with 5 rows, NextRow of index 4 gives min(5, 4) = 4, the same row. The
    // step counts every row, shown or not.
    return m_Rows[size_t(std::max(0, std::min(index + step, GetRowCount() - 1)))];
}

CList::CListItem* CList::NextRow(const CListItem* row) const
{
    return NeighbourRow(row, 1);
}

CList::CListItem* CList::PrevRow(const CListItem* row) const
{
    return NeighbourRow(row, -1);
}

bool CList::IsRowShown(const CListItem* row)
{
    // Only ancestors are checked, so a collapsed row stays shown itself and hides only its
    // descendants.
    for (const CListItem* parent = row->m_pParent; parent; parent = parent->m_pParent)
        if (parent->m_dwState & ITEM_COLLAPSED)
            return false;
    return true;
}

void CList::EnsureColumn(int index)
{
    // New columns take the default width of 10000, so a row with no set widths gets one very wide
    // column.
    while (static_cast<int>(m_Columns.size()) <= index)
        m_Columns.push_back(new CColumn());
}

void CList::RecalcLayout()
{
    const size_t rows = m_Rows.size();
    // Grown to the row count first so that indexing by position, which never exceeds the row
    // index, stays in range. It is cut down to the visible count later.
    if (m_TopRowByPosition.size() < rows)
        m_TopRowByPosition.resize(rows, 0);
    m_PositionByRow.resize(rows, 0);
    const bool grid = HasStyle(LIST_GRIDLINES);
    const int clientHeight = m_rcClient.bottom - m_rcClient.top;

    for (CListItem* row : m_Rows)
    {
        // Hidden rows are not measured and keep the rectangles of their last layout.
        if (!IsRowShown(row))
            continue;
        for (CListItemBase* item = row; item; item = row->NextInChain(item))
        {
            int width = 0, height = 0;
            item->Measure(width, height);
            // A temporary rectangle holding only the measured size; the second pass moves it into
            // place.
            item->m_rcItem = Geometry::CRect(0, 0, width, height);
        }
    }

    int y = 0;
    int position = 0;
    int fitting = 0;
    for (size_t i = 0; i < rows; ++i)
    {
        // A hidden row gets the position of the next shown row. For rows A, B (hidden) and C the
        // positions are 0, 1, 1 and m_TopRowByPosition is [0, 2].
        m_PositionByRow[i] = position;
        CListItem* row = m_Rows[i];
        if (!IsRowShown(row))
            continue;
        m_TopRowByPosition[size_t(position)] = static_cast<int>(i);
        int x = 0;
        int column = 0;
        for (CListItemBase* item = row; item; item = row->NextInChain(item))
        {
            int width = 0;
            // An item's width is the sum of the widths of the columns it spans, not its measured
            // width. Only the measured height is kept.
            for (int c = column; c < column + item->m_nSpan; ++c)
            {
                EnsureColumn(c);
                width += m_Columns[size_t(c)]->m_nWidth;
            }
            const Geometry::CRect measured = item->m_rcItem;
            // With gridlines, every item after the first column starts one pixel further right,
            // leaving the pixel for the vertical line. The measured top and bottom are shifted
            // down by the running y.
            item->m_rcItem = Geometry::CRect(x + (column > 0 && grid ? 1 : 0), measured.top + y, x + width,
                                             measured.bottom + y);
            x += width;
            column += item->m_nSpan;
        }
        // Gridlines add one pixel below each row.
        y += row->GetHeight() + (grid ? 1 : 0);
        ++position;
        // Counts rows whose bottom, including any gridline pixel, still lies above the client
        // height. With a client height of 50 and rows 20 high without grid, y reaches 20, 40 and
        // then 60, so fitting is 2.
        if (y < clientHeight)
            ++fitting;
    }
    // One entry per visible row: entries left from an earlier, longer layout go.
    m_TopRowByPosition.resize(size_t(position));
    m_nFittingRows = fitting;

    CSlider* scroll = m_pScrollBar.Get();
    if (fitting < position)
    {
        // For 5 visible rows of which 2 fit, the range is 0 to 3 and the bar is shown; when all
        // rows fit, the bar is hidden.
        scroll->SetRange(0, position - fitting);
        scroll->ModifyStyle(0, STYLE_VISIBLE);
    }
    else
    {
        scroll->ModifyStyle(STYLE_VISIBLE, 0);
    }
    // The scroll position stays within 0 .. max(0, min(p - f, p - 1)) for p visible rows of which
    // f end above the client height: at most the last row at the top, also when a first row as
    // tall as the list makes f = 0 and the scroll bar's range 0 .. p.
    const int last = std::max(0, std::min(position - fitting, position - 1));
    if (scroll->GetPosition() < 0 || scroll->GetPosition() > last)
        scroll->SetPositionRaw(std::max(0, std::min(scroll->GetPosition(), last)));
}

int CList::GetTopRow() const
{
    // The entry at the scroll position, read at most at the last of the p entries (the layout
    // keeps exactly p); 0 when there are none.
    const int entries = static_cast<int>(m_TopRowByPosition.size());
    if (entries == 0)
        return 0;
    // Clamped again because the scroll bar's position can differ from what the last layout
    // allowed.
    const int position = std::max(0, std::min(m_pScrollBar->GetPosition(), entries - 1));
    return m_TopRowByPosition[size_t(position)];
}

void CList::SetTopRow(int index)
{
    // The index must fall within both the rows and the position table of the last layout. A hidden
    // row's position scrolls the next shown row to the top.
    if (index < 0 || index >= GetRowCount() || index >= static_cast<int>(m_PositionByRow.size()))
        return;
    m_pScrollBar->SetPosition(m_PositionByRow[size_t(index)]);
}

int CList::TopEdge() const
{
    const int top = GetTopRow();
    // The top of the scroll-position row in layout coordinates. Subtracting it from an item's
    // rectangle gives client coordinates.
    return top < GetRowCount() ? m_Rows[size_t(top)]->m_rcItem.top : 0;
}

bool CList::IsRowVisible(const CListItem* row) const
{
    const int top = TopEdge();
    // True only when the whole row fits. With a top edge of 40, a client height of 50 and a row
    // spanning 60 to 80: 80 - 40 = 40 is at most 50, and 60 - 40 = 20 is at least 0, so the row is
    // visible.
    return row->m_rcItem.bottom - top <= m_rcClient.bottom - m_rcClient.top && row->m_rcItem.top - top >= 0;
}

CList::CListItemBase* CList::ItemFromPoint(int x, int y) const
{
    const int c = TopEdge();
    for (int i = GetTopRow(); i < GetRowCount(); ++i)
    {
        CListItem* row = m_Rows[size_t(i)];
        if (!IsRowShown(row) || !IsRowVisible(row))
            continue;
        CListItemBase* last = row;
        for (CListItemBase* item = row; item; item = row->NextInChain(item))
            last = item;
        const Geometry::CRect& r = row->m_rcItem;
        // The row's band runs from the row's left edge to its last cell's right edge. A point
        // inside the band but in no cell, such as the gridline pixel between cells, gives null
        // instead of trying later rows.
        if (x < r.left || x >= last->m_rcItem.right || y < r.top - c || y >= r.bottom - c)
            continue;
        for (CListItemBase* item = row; item; item = row->NextInChain(item))
        {
            const Geometry::CRect& rect = item->m_rcItem;
            if (x >= rect.left && x < rect.right && y >= rect.top - c && y < rect.bottom - c)
                return item;
        }
        return nullptr;
    }
    return nullptr;
}

CList::CListItem* CList::ExpandBoxFromPoint(int x, int y) const
{
    if (!HasStyle(LIST_TREE))
        return nullptr;
    const int c = TopEdge();
    const int grid = HasStyle(LIST_GRIDLINES) ? 1 : 0;
    for (CListItem* row : m_Rows)
    {
        if (!IsRowShown(row) || !(row->m_dwState & ITEM_HASCHILDREN))
            continue;
        const int left = row->GetDepth() * TREE_INDENT;
        // This mirrors the box drawn by CListItem::Draw, measured from the row's top in client
        // coordinates. Rows scrolled out of view are tested as well.
        const int mid = row->m_rcItem.top - c + (row->GetHeight() + grid) / 2;
        if (x >= left + 2 && x < left + 10 && y >= mid - 4 && y < mid + 4)
            return row;
    }
    return nullptr;
}

void CList::Draw(CControlsDrawContext& context)
{
    // The layout is rebuilt at every frame, so changes made to items between frames take effect
    // here.
    RecalcLayout();
    context.EnableAlphaBlend();
    const int width = m_rcClient.right - m_rcClient.left;
    const int height = m_rcClient.bottom - m_rcClient.top;
    context.FillRect(Color(COLOR_WINDOW), 0.0f, 0.0f, float(width), float(height));
    context.Flush();
    const bool grid = HasStyle(LIST_GRIDLINES);
    const int top = GetTopRow();
    const int c = TopEdge();
    // Pass 0 draws every item inside its own clip. Pass 1 runs only with gridlines and draws the
    // lines over the items.
    for (int pass = 0; pass < (grid ? 2 : 1); ++pass)
    {
        // h is the client y of the current row. Rows stop being drawn once it reaches the client
        // height.
        int h = 0;
        for (int i = top; i < GetRowCount() && h < height; ++i)
        {
            CListItem* row = m_Rows[size_t(i)];
            if (!IsRowShown(row))
                continue;
            const int rowHeight = row->GetHeight();
            for (CListItemBase* item = row; item; item = row->NextInChain(item))
            {
                const Geometry::CRect& r = item->m_rcItem;
                if (pass == 0)
                {
                    // The clip is the item's rectangle moved up by the top edge, so the item draws
                    // at its own origin.
                    context.PushClip(r.left, r.top - c, 0, 0, r.right - r.left, r.bottom - r.top);
                    item->Draw(context);
                    context.PopClip();
                }
                else
                {
                    // The vertical line lies one pixel left of each item; for the first item this
                    // is x = -1.
                    context.FillRect(Color(COLOR_GRID), float(r.left - 1), float(h), 1.0f, float(rowHeight));
                }
            }
            if (pass == 1)
            {
                // The line goes under the row, and the extra pixel added to h matches the gridline
                // pixel the layout adds to each row.
                context.FillRect(Color(COLOR_GRID), 0.0f, float(h + rowHeight), float(width), 1.0f);
                ++h;
            }
            h += rowHeight;
        }
    }
    context.Flush();
    // The base control draws after the rows and lines, so anything it draws lies over them.
    CBaseControl::Draw(context);
}

// ---------------------------------------------------------------------------------------------
// Events.

void CList::ScrollIntoView(const CListItem* row)
{
    if (!row || IsRowVisible(row))
        return;
    const int entries = static_cast<int>(m_TopRowByPosition.size());
    // The direction is chosen once, by comparing the row's top with the current top edge.
    const int direction = row->m_rcItem.top < TopEdge() ? -1 : 1;
    // One direction only: a row taller than the client area is never visible, and the walk ends
    // when the row would pass above the top or the position cannot move.
    while (!IsRowVisible(row))
    {
        const int next = m_pScrollBar->GetPosition() + direction;
        if (next < 0 || next >= entries)
            break;
        const int index = m_TopRowByPosition[size_t(next)];
        // Moving down stops once the row at the next position would start below the target row.
        if (index >= GetRowCount() || (direction > 0 && row->m_rcItem.top < m_Rows[size_t(index)]->m_rcItem.top))
            break;
        if (!m_pScrollBar->SetPosition(next))
            break;
    }
}

bool CList::OnKeyStep(int key)
{
    CListItem* row = m_pSelection;
    switch (key)
    {
    case KEY_ENTER:
        // Enter is treated as handled even when there is no selection or no live parent, and no
        // notification is sent in that case.
        if (m_pSelection && m_pManager && IsAlive(m_pParent.Get()))
            m_pManager->SendNotifyCode(m_pParent.Get(), this, LIST_NOTIFY_ENTER);
        return true;
    case KEY_HOME:
        row = m_Rows.empty() ? nullptr : m_Rows.front();
        break;
    case KEY_END:
        row = m_Rows.empty() ? nullptr : m_Rows.back();
        break;
    case KEY_UP:
        // With no selection, Up and Down both select the first row. The steps go through every
        // row, including hidden ones.
        row = row ? PrevRow(row) : (m_Rows.empty() ? nullptr : m_Rows.front());
        break;
    case KEY_DOWN:
        row = row ? NextRow(row) : (m_Rows.empty() ? nullptr : m_Rows.front());
        break;
    case KEY_PAGEUP:
    case KEY_PAGEDOWN:
        // A page is the number of fitting rows, with a minimum of 1. Because NeighbourRow clamps,
        // the row becomes null only when the selection is not in the list, and then the first row
        // is taken.
        for (int step = 0; row && step < std::max(1, m_nFittingRows); ++step)
            row = key == KEY_PAGEUP ? PrevRow(row) : NextRow(row);
        if (!row && !m_Rows.empty())
            row = m_Rows.front();
        break;
    default:
        return false;
    }
    // Keyboard steps change the selection without sending LIST_NOTIFY_SELCHANGE. Home or End on an
    // empty list clears it.
    m_pSelection = row;
    ScrollIntoView(row);
    return true;
}

bool CList::OnEvent(CControlEvent& event)
{
    // The reference keeps the list alive for the whole call, even if a notification handler
    // releases it.
    ref_ptr<CBaseControl> hold = this;
    if (event.m_nKind == EVENT_CHAR && OnKeyStep(event.m_nKey))
        return true;
    switch (event.m_nKind)
    {
    case EVENT_CREATE:
        RecalcLayout();
        return true;
    case EVENT_MOUSEMOVE:
        if (!HasStyle(LIST_HOTTRACK))
            break;
        if (CListItemBase* item = ItemFromPoint(event.m_x, event.m_y))
            m_pSelection = item->m_pRow;
        return true;
    case EVENT_LBUTTONDOWN:
    {
        if (CListItem* row = ExpandBoxFromPoint(event.m_x, event.m_y))
        {
            // A click on an expand box only toggles the collapse state; the selection stays, and
            // the next draw's layout hides or shows the children.
            row->m_dwState ^= ITEM_COLLAPSED;
            return true;
        }
        CListItemBase* item = ItemFromPoint(event.m_x, event.m_y);
        if (!item)
            break;
        CListItem* row = item->m_pRow;
        m_pSelection = row;
        // The parent is told of the new selection before any sub-object is created.
        if (m_pManager && IsAlive(m_pParent.Get()))
            m_pManager->SendNotifyCode(m_pParent.Get(), this, LIST_NOTIFY_SELCHANGE);
        // The parent may have deleted the row while it handled the notification.
        if (FindItem(row) >= 0)
            item->CreateSubObject();
        break;
    }
    case EVENT_KILLFOCUS:
        // Loss of focus is reported to the list itself, and the control carried by the event is
        // passed along.
        if (m_pManager)
            m_pManager->SendNotify(this, this, LIST_NOTIFY_KILLFOCUS, event.m_pControl);
        return true;
    default:
        break;
    }
    return CBaseControl::OnEvent(event);
}

} // namespace Controls
} // namespace Engine
