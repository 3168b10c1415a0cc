// The list control: layout and scroll range, collapsed trees, deletion, grid lines, clicks and
// hot-tracking through the manager's input, expand boxes, the kill-focus notification, the top row
// after rows go and with a row taller than the list, the keyboard steps and the tree lines.
#include "ControlsTestSupport.h"

#include "engine/controls/List.h"

#include <gtest/gtest.h>

namespace
{
using namespace ControlsTest;
using namespace Engine::Controls;
using Strings = std::vector<std::string>;
using Ints = std::vector<int>;
using CListItem = CList::CListItem;

// Rows whose height is given instead of measured.
class CTallItem : public CListItem
{
public:
    // Reports a fixed width of 40 and the height given at construction instead of measuring the
    // row's text.
    CTallItem(CList* list, int height) : CListItem(list), m_nHeight(height) {}
    void Measure(int& width, int& height) override
    {
        width = 40;
        height = m_nHeight;
    }
    int m_nHeight;
};

class CTallItemFactory : public CList::IListItemFactory
{
public:
    // Each new row takes the next queued height, or 18 (the font's row height) once the queue is
    // empty.
    CListItem* CreateItem(CList* list) override { return new CTallItem(list, heights.empty() ? 18 : Next()); }
    CList::CListSubItem* CreateSubItem(CListItem* row) override { return new CList::CListSubItem(row->m_pList); }
    // Takes and removes the front height; the caller has to check that the queue is not empty, as
    // CreateItem does.
    int Next()
    {
        const int height = heights.front();
        heights.erase(heights.begin());
        return height;
    }
    Ints heights;
};

// Lists are made under the fixture's parent, which records what climbs out and the notifications
// they send; the lists use id 5, the "from 5" in the notes.
class ListTest : public ParentFixture
{
protected:
    ListTest()
    {
        // Glyphs 8 wide on rows of 18.
        m_pFont = MakeSymbolFont(&m_Graphics, u" abcdefghijklmnopqrstuvwxyz0123456789", 8, 18);
        // A second child of the parent with id 77, far from the lists, used as the control that
        // takes the focus in the kill-focus test.
        m_pOther = Make("other", 600, 500, 50, 50, STYLE_VISIBLE | STYLE_CHILD, m_pParent.Get(), 77);
    }

    // A list at desktop (50, 50), 200 x `height`, with `rows` rows "row0", "row1", ...
    ref_ptr<CList> MakeList(int rows, uint32_t style = 0, int height = 100)
    {
        ref_ptr<CList> list = new CList();
        // Id 5 identifies the list in every note the parent records.
        list->Create(&m_Manager, m_pParent.Get(), 50, 50, 200, height, "", STYLE_CHILD | STYLE_VISIBLE | style, 5);
        list->SetFont(m_pFont.Get(), false);
        for (int i = 0; i < rows; ++i)
            list->AddItem(Text("row%d", i).c_str(), i, 0);
        // Creation and row records are dropped so each test sees only what it does itself.
        Take();
        return list;
    }
    static int SelectedIndex(const CList& list) { return list.FindItem(list.GetSelection()); }
    // The list's keyboard steps come as character records carrying a key, not as key-downs.
    void KeyStep(CList* list, int key)
    {
        CControlEvent event;
        event.m_nKind = EVENT_CHAR;
        event.m_nKey = key;
        CControlEvent::Deliver(event, list);
    }

    ref_ptr<Engine::Graphics::CFont> m_pFont;
    ref_ptr<CProbe> m_pOther;
};

TEST_F(ListTest, RowsThatEndBelowTheListMakeTheScrollRange)
{
    ref_ptr<CList> list = MakeList(10);
    // Rows of 18 end at 18, 36, 54, 72, 90 and 108...; the five that end within 100 fit, so the
    // range is 10 - 5 = 5 and the 16-wide bar sits at the right edge, 184..200.
    CSlider* scroll = list->GetScrollBar();
    // Five rows end above 100 (18, 36, 54, 72, 90): positions 0 to 10 - 5.
    EXPECT_TRUE(scroll->HasStyle(STYLE_VISIBLE));
    EXPECT_EQ(scroll->GetMin(), 0);
    EXPECT_EQ(scroll->GetMax(), 5);
    EXPECT_EQ(scroll->GetWindowRect(), CRect(184, 0, 200, 100));
    EXPECT_EQ(list->GetTopRowByPosition(), (Ints{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Row 3's top is 3 * 18 = 54.
    EXPECT_EQ(list->GetRow(3)->m_rcItem, CRect(0, 54, 10000, 72)) << "an untouched list has one very wide column";
    ASSERT_EQ(list->GetColumns().size(), 1u);

    // Four rows fit: the scroll bar goes, keeping its range.
    for (int i = 9; i >= 4; --i)
        list->DeleteItem(i);
    list->RecalcLayout();
    EXPECT_FALSE(scroll->HasStyle(STYLE_VISIBLE));
    EXPECT_EQ(scroll->GetMax(), 5);
    // A taller list with the same rows, after a resize.
    list->MoveWindow(50, 50, 250, 60);
    EXPECT_EQ(scroll->GetWindowRect(), CRect(184, 0, 200, 10));
}

TEST_F(ListTest, CollapsedRowsLeaveTheLayoutAndRepeatTheNextPosition)
{
    ref_ptr<CList> list = MakeList(5, LIST_TREE);
    CListItem* rows[5];
    for (int i = 0; i < 5; ++i)
        rows[i] = list->GetRow(i);
    // Row 0 holds rows 1 and 3, row 1 holds row 2, row 4 is top-level. The fields are set
    // directly, so RecalcLayout must run before the layout reflects them.
    rows[0]->m_dwState = ITEM_HASCHILDREN;
    rows[1]->m_pParent = rows[0];
    rows[1]->m_dwState = ITEM_HASCHILDREN;
    rows[2]->m_pParent = rows[1];
    rows[3]->m_pParent = rows[0];
    list->RecalcLayout();
    EXPECT_EQ(list->GetPositionByRow(), (Ints{0, 1, 2, 3, 4}));
    struct SCase
    {
        uint32_t state0, state1;
        Ints topRows, positions;
        int row4Top;
    };
    // Collapsing row 0 hides rows 1..3: only rows 0 and 4 get positions, the hidden rows share row
    // 4's position 1 and row 4 moves up to 18. Collapsing row 1 hides only row 2, which shares
    // position 2 with row 3, and row 4 sits at 3 * 18 = 54.
    const SCase cases[] = {
        {ITEM_HASCHILDREN | ITEM_COLLAPSED, ITEM_HASCHILDREN, {0, 4}, {0, 1, 1, 1, 1}, 18},
        {ITEM_HASCHILDREN, ITEM_HASCHILDREN | ITEM_COLLAPSED, {0, 1, 3, 4}, {0, 1, 2, 2, 3}, 54},
        {ITEM_HASCHILDREN, ITEM_HASCHILDREN, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}, 72},
    };
    for (const SCase& c : cases)
    {
        rows[0]->m_dwState = c.state0;
        rows[1]->m_dwState = c.state1;
        list->RecalcLayout();
        EXPECT_EQ(list->GetTopRowByPosition(), c.topRows);
        EXPECT_EQ(list->GetPositionByRow(), c.positions);
        EXPECT_EQ(list->GetRow(4)->m_rcItem.top, c.row4Top);
    }
}

TEST_F(ListTest, DeletingRowsKeepsOrClearsTheSelection)
{
    ref_ptr<CList> list = MakeList(5);
    CListItem* selected = list->GetRow(3);
    list->SetSelection(selected);
    // The selection is kept by row, so deleting another row before it leaves it selected.
    list->DeleteItem(1);
    EXPECT_EQ(list->GetSelection(), selected);
    EXPECT_EQ(list->GetRowCount(), 4);
    // Indexes outside the table change nothing.
    list->DeleteItem(-1);
    // 4 equals the row count, just past the last index.
    list->DeleteItem(4);
    EXPECT_EQ(list->GetRowCount(), 4);
    // Index 2 is now the selected row (first added as row 3), so deleting it clears the selection.
    list->DeleteItem(2);
    EXPECT_EQ(list->GetSelection(), nullptr);
    EXPECT_EQ(list->GetRowCount(), 3);
    // Rows 0, 2 and 4 remain, so the last one carries data 4.
    EXPECT_EQ(list->GetRow(2)->m_nData, 4);
    // Stepping past either end returns the same row.
    EXPECT_EQ(list->NextRow(list->GetRow(2)), list->GetRow(2));
    EXPECT_EQ(list->PrevRow(list->GetRow(0)), list->GetRow(0));
    // Children of a deleted row move up to its parent.
    list->GetRow(2)->m_pParent = list->GetRow(1);
    list->GetRow(1)->m_pParent = list->GetRow(0);
    list->DeleteItem(1);
    EXPECT_EQ(list->GetRow(1)->m_pParent, list->GetRow(0));
}

TEST_F(ListTest, GridLinesShiftLaterCellsRightAndRowsApart)
{
    struct SCase
    {
        uint32_t style;
        CRect row, cell, secondRow;
    };
    // Columns of 50 and 40: without grid lines the cell starts at 50 and the second row at 18;
    // with them a 1-pixel line goes left of the cell (51) and below the row (19).
    const SCase cases[] = {
        {0, CRect(0, 0, 50, 18), CRect(50, 0, 90, 18), CRect(0, 18, 50, 36)},
        {LIST_GRIDLINES, CRect(0, 0, 50, 18), CRect(51, 0, 90, 18), CRect(0, 19, 50, 37)},
    };
    for (const SCase& c : cases)
    {
        ref_ptr<CList> list = MakeList(0, c.style);
        list->GetColumns().push_back(new CList::CColumn{50, ""});
        list->GetColumns().push_back(new CList::CColumn{40, ""});
        CListItem* row = list->AddItem("ab", 0, 0);
        // The cell is made through the list and hung on the row by hand; RecalcLayout then ties it
        // back to its row through m_pRow.
        CList::CListSubItem* cell = list->CreateSubItem(row);
        cell->m_strText = "cd";
        row->m_pFirstSubItem = cell;
        CListItem* second = list->AddItem("ef", 1, 0);
        list->RecalcLayout();
        EXPECT_EQ(row->m_rcItem, c.row) << c.style;
        EXPECT_EQ(cell->m_rcItem, c.cell) << c.style;
        EXPECT_EQ(second->m_rcItem, c.secondRow) << c.style;
        EXPECT_EQ(cell->m_pRow, row);
        NewParent();
    }
}

TEST_F(ListTest, GridLinesAreDrawnInTheGridColourBetweenCellsAndRows)
{
    ref_ptr<CList> list = MakeList(0, LIST_GRIDLINES);
    list->GetColumns().push_back(new CList::CColumn{50, ""});
    list->GetColumns().push_back(new CList::CColumn{40, ""});
    CListItem* row = list->AddItem("ab", 0, 0);
    row->m_pFirstSubItem = list->CreateSubItem(row);
    list->AddItem("ef", 1, 0);
    list->SetSelection(row);
    m_Graphics.draws.clear();
    m_Manager.DrawControl(list.Get(), nullptr);
    Strings grid, highlight;
    for (const SQuadRecord& quad : m_Graphics.Quads())
    {
        // Only 1-pixel lines in the grid colour count, so areas filled in that colour are not
        // taken for grid lines.
        if (quad.m_nColor == m_Manager.m_Colors[15] && (quad.m_Rect.right - quad.m_Rect.left == 1 || quad.m_Rect.bottom - quad.m_Rect.top == 1))
            grid.push_back(quad.Describe());
        if (quad.m_nColor == m_Manager.m_Colors[13])
            highlight.push_back(quad.Describe());
    }
    // Lines left of each cell (those of the first cells lie outside the list), below each row;
    // rows 19 apart.
    EXPECT_EQ(grid, (Strings{"(100,50 1x18) FFC8D0D4", "(50,68 200x1) FFC8D0D4", "(50,87 200x1) FFC8D0D4"}));
    // The selection highlight covers only the selected row's first cell, 50 x 18.
    EXPECT_EQ(highlight, (Strings{"(50,50 50x18) FF6A240A"}));
}

TEST_F(ListTest, ClicksSelectRowsNotifyAndPassOnBesideTheCells)
{
    ref_ptr<CList> list = MakeList(3);
    // Row 1 gets a second cell covering 50..90; rows 0 and 2 keep only the 0..50 cell.
    list->GetColumns()[0]->m_nWidth = 50;
    list->GetColumns().push_back(new CList::CColumn{40, ""});
    CListItem* row = list->GetRow(1);
    row->m_pFirstSubItem = list->CreateSubItem(row);
    list->RecalcLayout();
    // On the cell of row 1: the row is selected and the parent told.
    Frame(50 + 60, 50 + 20, true);
    Frame(50 + 60, 50 + 20, false);
    EXPECT_EQ(list->GetSelection(), row);
    EXPECT_EQ(TakeNotes(), (Strings{"notify 0 from 5"}));
    // Beside the last cell of row 1, and beside row 0: nothing selected, the press goes to the parent.
    list->SetSelection(nullptr);
    Take();
    // Local (95, 20) is right of row 1's last cell (90); local (55, 5) is right of row 0's only
    // cell (50). Both presses go to the parent, and the release in between ends the first.
    Frame(50 + 95, 50 + 20, true);
    Frame(50 + 55, 50 + 5, false);
    Frame(50 + 55, 50 + 5, true);
    EXPECT_EQ(list->GetSelection(), nullptr);
    EXPECT_TRUE(TakeNotes().empty());
    int presses = 0;
    for (const std::string& entry : Take())
        presses += entry.rfind("parent:ldown", 0) == 0;
    EXPECT_EQ(presses, 2);
}

TEST_F(ListTest, HotTrackingSelectsWithoutNotifying)
{
    ref_ptr<CList> plain = MakeList(3);
    // Without LIST_HOTTRACK, moving over row 2 selects nothing.
    Frame(60, 50 + 40, false);
    EXPECT_EQ(plain->GetSelection(), nullptr);
    plain->Destroy();
    ref_ptr<CList> list = MakeList(3, LIST_HOTTRACK);
    // Local y 40 lies in row 2 (36..54) and selects it without a note.
    Frame(61, 50 + 40, false);
    EXPECT_EQ(SelectedIndex(*list), 2);
    Frame(62, 50 + 1, false);
    EXPECT_EQ(SelectedIndex(*list), 0);
    // Three rows end at 54, so y 90 is below them all.
    Frame(63, 50 + 90, false); // below the rows: the selection stays
    EXPECT_EQ(SelectedIndex(*list), 0);
    EXPECT_TRUE(TakeNotes().empty());
}

TEST_F(ListTest, ExpandBoxesToggleTheirRow)
{
    ref_ptr<CList> list = MakeList(3, LIST_TREE);
    CListItem* parent = list->GetRow(0);
    CListItem* child = list->GetRow(1);
    parent->m_dwState = ITEM_HASCHILDREN;
    child->m_pParent = parent;
    child->m_dwState = ITEM_HASCHILDREN;
    list->GetRow(2)->m_pParent = child;
    list->RecalcLayout();
    struct SCase
    {
        int x, y;
        CListItem* row;
    };
    // Boxes at 2..10 (depth 0) and 14..22 (depth 1), 4 above and below the row's middle.
    const SCase cases[] = {{2, 5, parent}, {9, 12, parent}, {1, 9, nullptr}, {10, 9, nullptr}, {5, 13, nullptr},
                           {14, 18 + 9, child}, {5, 18 + 9, nullptr}, {17, 36 + 9, nullptr}};
    for (const SCase& c : cases)
        EXPECT_EQ(list->ExpandBoxFromPoint(c.x, c.y), c.row) << c.x << "," << c.y;
    // A click on row 0's box collapses it without selecting it; the layout, recalculated, shows
    // row 0 alone.
    Frame(50 + 5, 50 + 9, true);
    Frame(50 + 5, 50 + 9, false);
    EXPECT_TRUE(parent->m_dwState & ITEM_COLLAPSED);
    EXPECT_EQ(list->GetSelection(), nullptr);
    list->RecalcLayout();
    EXPECT_EQ(list->GetTopRowByPosition(), (Ints{0}));
    Frame(50 + 5, 50 + 9, true);
    Frame(50 + 5, 50 + 9, false);
    EXPECT_FALSE(parent->m_dwState & ITEM_COLLAPSED);
    // Without the tree style there are no boxes.
    list->ModifyStyle(LIST_TREE, 0);
    EXPECT_EQ(list->ExpandBoxFromPoint(5, 9), nullptr);
}

TEST_F(ListTest, LosingTheFocusTellsTheParentWhoHasItNow)
{
    ref_ptr<CList> list = MakeList(3);
    m_Manager.SetFocus(list.Get());
    m_Manager.SetFocus(m_pOther.Get());
    // Passing the focus to the control with id 77 sends notification 2 naming it; when the focus
    // goes to nobody, no id follows.
    EXPECT_EQ(TakeNotes(), (Strings{"notify 2 from 5 with 77"}));
    m_Manager.SetFocus(list.Get());
    m_Manager.SetFocus(nullptr);
    EXPECT_EQ(TakeNotes(), (Strings{"notify 2 from 5"}));
}

TEST_F(ListTest, TheTopRowStaysInTheTableWhenRowsGo)
{
    ref_ptr<CList> list = MakeList(10);
    // Row 9 is beyond the range of 10 - 5, so the top row and scroll position stop at 5.
    list->SetTopRow(9);
    EXPECT_EQ(list->GetScrollBar()->GetPosition(), 5);
    EXPECT_EQ(list->GetTopRow(), 5);
    list->SetTopRow(10); // outside the table: nothing
    list->SetTopRow(-1);
    EXPECT_EQ(list->GetTopRow(), 5);
    for (int i = 9; i >= 2; --i)
    {
        // Deleting from the end without a layout in between: the old table still keeps the top row
        // and hit-testing to rows that are in the list, and drawing rebuilds it to match the row
        // count.
        list->DeleteItem(i);
        // Between layouts the old table still answers within itself.
        EXPECT_LT(list->GetTopRow(), 10);
        EXPECT_EQ(list->ItemFromPoint(5, 5) == nullptr || list->FindItem(list->ItemFromPoint(5, 5)) >= 0, true);
        m_Manager.DrawControl(list.Get(), nullptr);
        EXPECT_LT(list->GetTopRow(), list->GetRowCount()) << i;
        EXPECT_EQ(list->GetTopRowByPosition().size(), size_t(list->GetRowCount()));
    }
    // Two rows fit, so the range shrinks to 0 and the position follows.
    EXPECT_EQ(list->GetScrollBar()->GetPosition(), 0);
    while (list->GetRowCount() > 0)
        list->DeleteItem(0);
    // Drawing an empty list leaves the top row at 0 and no row under any point.
    m_Manager.DrawControl(list.Get(), nullptr);
    EXPECT_EQ(list->GetTopRow(), 0);
    EXPECT_EQ(list->ItemFromPoint(5, 5), nullptr);
}

TEST_F(ListTest, ARowTallerThanTheListIsTheOnlyTopRowAndStopsTheScrolling)
{
    CTallItemFactory factory;
    factory.heights = {120, 18};
    ref_ptr<CList> list = new CList();
    // The factory is set before Create, and its first height of 120 is taller than the 100-high
    // list.
    list->SetItemFactory(&factory);
    list->Create(&m_Manager, m_pParent.Get(), 50, 50, 200, 100, "", STYLE_CHILD | STYLE_VISIBLE, 5);
    list->AddItem("tall", 0, 0);
    CSlider* scroll = list->GetScrollBar();
    // No row ends above 100: f = 0 and the range 0 .. 1, but the first row stays at the top.
    EXPECT_TRUE(scroll->HasStyle(STYLE_VISIBLE));
    EXPECT_EQ(scroll->GetMax(), 1);
    // The raw position moves the bar only; the top row stays 0, and drawing puts the position back
    // to 0.
    scroll->SetPositionRaw(1);
    EXPECT_EQ(list->GetTopRow(), 0);
    m_Manager.DrawControl(list.Get(), nullptr);
    EXPECT_EQ(scroll->GetPosition(), 0);
    EXPECT_EQ(list->GetTopRow(), 0);

    // The keyboard's scrolling ends although the tall row can never be visible.
    list->AddItem("short", 1, 0);
    // The first step with no selection selects row 0, which cannot be fully shown, and the
    // scrolling stops there.
    KeyStep(list.Get(), KEY_DOWN);
    EXPECT_EQ(SelectedIndex(*list), 0);
    EXPECT_FALSE(list->IsRowVisible(list->GetRow(0)));
    // End selects the short row and scrolls it to the top, the tall row's 120 pixels leaving no
    // room for both.
    KeyStep(list.Get(), CList::KEY_END);
    EXPECT_EQ(SelectedIndex(*list), 1);
    EXPECT_EQ(list->GetTopRow(), 1);
    KeyStep(list.Get(), CList::KEY_HOME);
    EXPECT_EQ(SelectedIndex(*list), 0);
    EXPECT_EQ(list->GetTopRow(), 0);
}

TEST_F(ListTest, KeyboardStepsRunForCharacterRecordsThatCarryAKey)
{
    ref_ptr<CList> list = MakeList(12);
    struct SCase
    {
        int key;
        int selected;
        int topRow;
    };
    // Five rows fit; paging moves by five and each step scrolls the selection into view.
    const SCase cases[] = {
        {KEY_DOWN, 0, 0},           {KEY_DOWN, 1, 0},          {CList::KEY_PAGEDOWN, 6, 2},
        {CList::KEY_PAGEDOWN, 11, 7}, {KEY_DOWN, 11, 7},       {CList::KEY_PAGEUP, 6, 6},
        {KEY_UP, 5, 5},             {CList::KEY_HOME, 0, 0},   {KEY_UP, 0, 0},
        {CList::KEY_END, 11, 7},
    };
    for (const SCase& c : cases)
    {
        KeyStep(list.Get(), c.key);
        EXPECT_EQ(SelectedIndex(*list), c.selected) << c.key;
        EXPECT_EQ(list->GetTopRow(), c.topRow) << c.key;
    }
    EXPECT_TRUE(TakeNotes().size() > 0) << "the scroll bar notifies as it moves";
    // Enter notifies with code 1 only while a row is selected.
    KeyStep(list.Get(), KEY_ENTER);
    EXPECT_EQ(TakeNotes(), (Strings{"notify 1 from 5"}));
    list->SetSelection(nullptr);
    KeyStep(list.Get(), KEY_ENTER);
    EXPECT_TRUE(TakeNotes().empty());
}

TEST_F(ListTest, TreeLinesAreRecordedAsLineSegmentsOfTheRow)
{
    // Lines are recorded only once enabled, as strings "x1,y1-x2,y2".
    m_Graphics.EnableLines();
    ref_ptr<CList> list = MakeList(4, LIST_TREE);
    // Row 0, collapsed, hides row 1; row 2 is expanded with child row 3, so three rows are drawn.
    list->GetRow(0)->m_dwState = ITEM_HASCHILDREN | ITEM_COLLAPSED;
    list->GetRow(1)->m_pParent = list->GetRow(0);
    list->GetRow(2)->m_dwState = ITEM_HASCHILDREN;
    list->GetRow(3)->m_pParent = list->GetRow(2);
    m_Graphics.draws.clear();
    m_Manager.DrawControl(list.Get(), nullptr);
    // Row 0 at desktop (50, 50), collapsed: box, minus and plus; row 2 (the second shown, at
    // y 68), expanded: box and minus.
    EXPECT_EQ(m_Graphics.lines,
              (Strings{"52,55-60,55", "60,55-60,63", "60,63-52,63", "52,63-52,55", "54,59-59,59", "56,57-56,62",
                       "52,73-60,73", "60,73-60,81", "60,81-52,81", "52,81-52,73", "54,77-59,77"}));
    // Row 3 is indented by one level, the indentation filled in the grid colour.
    bool indent = false;
    for (const SQuadRecord& quad : m_Graphics.Quads())
        indent = indent || quad.Describe() == "(50,86 12x18) FFC8D0D4";
    EXPECT_TRUE(indent);
}

} // namespace
