// The combo box (dropping its list, choosing, dropping again) and the popup menu (placement and
// columns, choosing and cancelling, the submenu timer, Escape and the keyboard steps), driven
// through the manager's input.
#include "ControlsTestSupport.h"

#include "engine/controls/ComboBox.h"
#include "engine/controls/Menu.h"

#include <gtest/gtest.h>

namespace
{
using namespace ControlsTest;
using namespace Engine::Controls;
using Strings = std::vector<std::string>;

class PopupTest : public ParentFixture
{
protected:
    PopupTest() { m_pFont = MakeSymbolFont(&m_Graphics, u" abcdefghijklmnopqrstuvwxyz0123456789", 8, 20); }

    void Click(int x, int y)
    {
        Frame(x, y, true);
        Frame(x, y, false);
    }
    void Key(int kind, int key)
    {
        m_Input.Key(kind, key);
        m_Manager.ProcessInput();
    }

    // ---------------------------------------------------------------------------------------------
    // Menus: a window over the whole desktop; items "item00", "item01", ... (48 pixels wide, 20
    // high) with ids 100, 101, ...

    static void AddItems(CMenu* menu, int count, int firstId)
    {
        for (int i = 0; i < count; ++i)
        {
            CMenu::CMenuItem* item = menu->CreateItem();
            item->m_strText = Text("item%02d", i).c_str();
            item->m_nID = firstId + i;
            menu->GetItems().push_back(item);
        }
    }
    ref_ptr<CMenu> MakeMenu(int count)
    {
        m_pMenu = new CMenu();
        m_pMenu->Create(&m_Manager, m_pParent.Get(), 0, 0, 800, 600, "", 0, 9);
        m_pMenu->SetFont(m_pFont.Get(), false);
        AddItems(m_pMenu.Get(), count, 100);
        return m_pMenu;
    }
    // A submenu of three items (ids 200...) on item `index` of the menu.
    ref_ptr<CMenu> AddSubMenu(CMenu* menu, int index)
    {
        ref_ptr<CMenu> submenu = new CMenu();
        submenu->Create(&m_Manager, menu, 0, 0, 800, 600, "", STYLE_CHILD, 10);
        AddItems(submenu.Get(), 3, 200);
        menu->GetItems()[size_t(index)]->m_pSubMenu = submenu;
        return submenu;
    }

    ref_ptr<Engine::Graphics::CFont> m_pFont;
    ref_ptr<CMenu> m_pMenu;
};

// ---------------------------------------------------------------------------------------------
// The combo box.

class ComboBoxTest : public PopupTest
{
protected:
    // A box at desktop (100, 100), 150 wide, with a list of 100 and the entries alpha, beta, gamma.
    ref_ptr<CComboBox> MakeBox() { return MakeBox(m_pParent.Get(), 100, 100); }
    // The same box in `parent` at (x, y) of its client area.
    ref_ptr<CComboBox> MakeBox(CBaseControl* parent, int x, int y)
    {
        ref_ptr<CComboBox> box = new CComboBox();
        box->Create(&m_Manager, parent, x, y, 150, 100, "", STYLE_CHILD | STYLE_VISIBLE, 4);
        // The list takes the box's font once it is dropped under the box.
        box->SetFont(m_pFont.Get(), false);
        const char* texts[] = {"alpha", "beta", "gamma"};
        for (int i = 0; i < 3; ++i)
        {
            CComboBox::CComboBoxItem* item = box->CreateItem();
            item->m_pRow = box->GetList()->AddItem(texts[i], i, 0);
            box->GetItems().push_back(item);
        }
        return box;
    }
};

TEST_F(ComboBoxTest, TheBoxIsOneArrowHighAndDropsItsListUnderItself)
{
    ref_ptr<CComboBox> box = MakeBox();
    EXPECT_EQ(box->GetWindowRect(), CRect(100, 100, 250, 116));
    EXPECT_EQ(box->GetDropHeight(), 100);
    // A press left of the arrow does not drop.
    Click(100 + 100, 105);
    EXPECT_FALSE(box->IsDropped());
    Frame(100 + 140, 105, true);
    EXPECT_TRUE(box->IsDropped());
    EXPECT_TRUE(box->IsPressed());
    EXPECT_EQ(m_Manager.GetCapture(), box.Get());
    CComboBox::CComboBoxList* list = box->GetList();
    EXPECT_EQ(list->GetParent().Get(), box.Get());
    EXPECT_EQ(list->GetWindowRect(), CRect(100, 116, 250, 216));
    EXPECT_EQ(list->GetStyle(), CComboBox::DROP_LIST_STYLE);
    EXPECT_EQ(m_Manager.GetFocus(), list);
    Frame(100 + 140, 105, false);
    EXPECT_FALSE(box->IsPressed());
    EXPECT_EQ(m_Manager.GetCapture(), nullptr);
    // Pressing again while it is open: the list loses the focus to the box and closes, and the
    // press drops it anew.
    Frame(100 + 140, 105, true);
    EXPECT_EQ(box->GetList()->GetParent().Get(), box.Get());
    EXPECT_EQ(box->GetChildCount(), 1);
    Frame(100 + 140, 105, false);
}

TEST_F(ComboBoxTest, ChoosingARowSelectsItsItemClosesTheListAndTellsTheParent)
{
    ref_ptr<CComboBox> box = MakeBox();
    Click(100 + 140, 105);
    TakeNotes();
    // The list has a border: row 1 lies 20 + 1 below its top at 116.
    Click(110, 116 + 1 + 20 + 5);
    EXPECT_EQ(box->GetSelected(), box->GetItems()[1]);
    EXPECT_FALSE(box->IsDropped());
    EXPECT_EQ(box->GetList()->GetParent().Get(), nullptr) << "the list is out of the tree";
    EXPECT_EQ(box->GetChildCount(), 0);
    EXPECT_EQ(TakeNotes(), (Strings{"notify 0 from 4"}));
    EXPECT_EQ(m_Manager.GetFocus(), box.Get());

    // The second drop creates the list again with the selection on the chosen row.
    Click(100 + 140, 105);
    ASSERT_TRUE(box->IsDropped());
    EXPECT_EQ(box->GetList()->GetParent().Get(), box.Get());
    EXPECT_EQ(box->GetList()->GetSelection(), box->GetItems()[1]->m_pRow);
    EXPECT_TRUE(box->GetList()->GetScrollBar()->GetParent().Get() == box->GetList());
    Click(110, 116 + 1 + 40 + 5);
    EXPECT_EQ(box->GetSelected(), box->GetItems()[2]);
    EXPECT_EQ(TakeNotes(), (Strings{"notify 0 from 4"}));

    EXPECT_FALSE(box->HasStyle(STYLE_UNCLIPPEDHIT));

    // A click elsewhere takes the focus from the open list: it closes, the selection stays. (The
    // parent hears of it twice: for the focus going elsewhere, and for the list giving it up as
    // it is destroyed.)
    Click(100 + 140, 105);
    TakeNotes();
    Click(500, 500);
    EXPECT_FALSE(box->IsDropped());
    EXPECT_EQ(box->GetSelected(), box->GetItems()[2]);
    EXPECT_EQ(TakeNotes(), (Strings{"notify 0 from 4", "notify 0 from 4"}));
    EXPECT_EQ(box->GetChildCount(), 0);
    EXPECT_EQ(m_Manager.GetFocus(), m_pParent.Get());
}

TEST_F(ComboBoxTest, TheListDroppedOutOfAClippedPanelTakesTheClick)
{
    // A panel at (50, 50), 300 x 80: the box at (100, 100) of the desktop fits in it, its list
    // (116 to 216) reaches beyond the panel's bottom at 130.
    ref_ptr<CBaseControl> panel = new CBaseControl();
    panel->Create(&m_Manager, m_pParent.Get(), 50, 50, 300, 80, "", STYLE_CHILD | STYLE_VISIBLE, 3);
    ref_ptr<CComboBox> box = MakeBox(panel.Get(), 50, 50);
    ASSERT_EQ(box->GetScreenRect(), CRect(100, 100, 250, 116));
    Click(100 + 140, 105);
    ASSERT_TRUE(box->IsDropped());
    EXPECT_EQ(box->GetList()->GetParent().Get(), box.Get()) << "the list keeps the box as its parent";
    TakeNotes();
    // Row 2, below the panel.
    EXPECT_EQ(m_Manager.ControlFromPoint(110, 116 + 1 + 40 + 5).Get(), box->GetList());
    Click(110, 116 + 1 + 40 + 5);
    EXPECT_EQ(box->GetSelected(), box->GetItems()[2]);
    EXPECT_FALSE(box->IsDropped());
    EXPECT_EQ(TakeNotes(), (Strings{"notify 0 from 4"})) << "the panel passes the box's notification on";
    EXPECT_FALSE(box->HasStyle(STYLE_UNCLIPPEDHIT));
    // Row 0, inside the panel.
    Click(100 + 140, 105);
    Click(110, 116 + 1 + 5);
    EXPECT_EQ(box->GetSelected(), box->GetItems()[0]);
}

TEST_F(ComboBoxTest, TheBoxShowsTheSelectedTextBesideItsDropButton)
{
    ref_ptr<CComboBox> box = MakeBox();
    box->SetSelected(box->GetItems()[0]);
    m_Graphics.draws.clear();
    m_Manager.DrawControl(box.Get(), nullptr);
    const std::vector<SQuadRecord> quads = m_Graphics.Quads();
    ASSERT_GE(quads.size(), 7u);
    EXPECT_EQ(quads[0].Describe(), "(100,100 150x16) FFFFFFFF");
    // "alpha": five glyphs at the box's top-left, cut at its height.
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(quads[size_t(i)].m_Rect, CRect(100 + 8 * (i - 1), 100, 108 + 8 * (i - 1), 116)) << i;
    // Then the drop button's frame over the last 16 pixels.
    EXPECT_EQ(quads[6].m_Rect.left, 234);
}

// ---------------------------------------------------------------------------------------------
// The menu.

class MenuTest : public PopupTest
{
};

TEST_F(MenuTest, APopupNearTheCornerOpensUpAndToTheLeft)
{
    ref_ptr<CMenu> menu = MakeMenu(10);
    menu->TrackPopup(nullptr, 790, 590);
    // 48 + 8 wide, 10 x 20 + 8 high.
    EXPECT_EQ(menu->GetPopupRect(), CRect(790 - 56, 590 - 208, 790, 590));
    EXPECT_EQ(menu->GetColumns(), 1);
    EXPECT_EQ(menu->GetItemWidth(), 48);
    EXPECT_EQ(menu->GetItems()[0]->m_rcItem, CRect(738, 386, 786, 406));
    EXPECT_EQ(menu->GetItems()[9]->m_rcItem, CRect(738, 566, 786, 586));
    EXPECT_TRUE(menu->HasStyle(STYLE_VISIBLE));
    EXPECT_EQ(m_Manager.GetModalControl(), menu.Get());
    EXPECT_EQ(m_Manager.GetFocus(), menu.Get());
    EXPECT_EQ(m_Manager.GetCapture(), menu.Get());
    EXPECT_EQ(menu->GetCurrent(), nullptr);
}

TEST_F(MenuTest, AColumnEndsAfterTheItemThatPasses592)
{
    struct SCase
    {
        int items;
        int columns;
        int height;
        int firstOfSecondColumn; // -1: none
    };
    // 30 items reach 600: the thirtieth ends the column.
    const SCase cases[] = {{40, 2, 608, 30}, {29, 1, 588, -1}, {30, 2, 608, -1}, {70, 3, 608, 30}};
    for (const SCase& c : cases)
    {
        ref_ptr<CMenu> menu = MakeMenu(c.items);
        menu->TrackPopup(nullptr, 0, 0);
        EXPECT_EQ(menu->GetColumns(), c.columns) << c.items;
        EXPECT_EQ(menu->GetPopupRect(), CRect(0, 0, c.columns * 56, c.height)) << c.items;
        EXPECT_EQ(menu->GetItems()[28]->m_rcItem, CRect(4, 564, 52, 584)) << c.items;
        if (c.firstOfSecondColumn >= 0)
        {
            EXPECT_EQ(menu->GetItems()[size_t(c.firstOfSecondColumn)]->m_rcItem, CRect(60, 4, 108, 24)) << c.items;
        }
        menu->CloseMenu(false);
        menu->Destroy();
    }
}

TEST_F(MenuTest, ClickingAnItemChoosesItAndClickingElsewhereCancels)
{
    ref_ptr<CMenu> menu = MakeMenu(5);
    menu->TrackPopup(nullptr, 100, 100);
    // Item 3 spans 164..184 below the popup's top at 100 + 4.
    Click(110, 170);
    EXPECT_EQ(TakeNotes(), (Strings{"command 103 from 9"}));
    EXPECT_FALSE(menu->HasStyle(STYLE_VISIBLE));
    EXPECT_EQ(m_Manager.GetModalControl(), nullptr);
    EXPECT_EQ(m_Manager.GetCapture(), nullptr);
    EXPECT_EQ(m_Manager.GetFocus(), nullptr);

    menu->TrackPopup(nullptr, 100, 100);
    Click(400, 300);
    EXPECT_EQ(TakeNotes(), (Strings{"cancel from 9"}));
    EXPECT_FALSE(menu->HasStyle(STYLE_VISIBLE));
    EXPECT_EQ(m_Manager.GetModalControl(), nullptr);
}

TEST_F(MenuTest, EscapeAndChoosingWithoutAnItemCloseWithoutAChoice)
{
    ref_ptr<CMenu> menu = MakeMenu(5);
    menu->TrackPopup(nullptr, 100, 100);
    Key(KEY_RECORD_DOWN, CMenu::KEY_ESCAPE);
    EXPECT_EQ(TakeNotes(), (Strings{"cancel from 9"}));
    EXPECT_FALSE(menu->HasStyle(STYLE_VISIBLE));

    // Enter as a character record that carries the key, with no item highlighted.
    menu->TrackPopup(nullptr, 100, 100);
    CControlEvent event;
    event.m_nKind = EVENT_CHAR;
    event.m_nKey = KEY_ENTER;
    CControlEvent::Deliver(event, menu.Get());
    EXPECT_EQ(TakeNotes(), (Strings{"cancel from 9"}));
    EXPECT_EQ(m_Manager.GetModalControl(), nullptr);
}

TEST_F(MenuTest, ASubmenuOpensHalfASecondAfterItsItemIsHighlighted)
{
    ref_ptr<CMenu> menu = MakeMenu(5);
    ref_ptr<CMenu> submenu = AddSubMenu(menu.Get(), 2);
    menu->TrackPopup(nullptr, 100, 100);
    const int timers = m_Manager.GetTimerCount();
    Frame(110, 104 + 40 + 5, false); // over item 2
    EXPECT_EQ(menu->GetCurrent(), menu->GetItems()[2]);
    ASSERT_NE(menu->GetOpenTimer(), nullptr);
    EXPECT_EQ(m_Manager.GetTimerCount(), timers + 1);
    m_Manager.Update(10.0, 0.0); // the timer starts
    m_Manager.Update(10.49, 0.49);
    EXPECT_FALSE(submenu->HasStyle(STYLE_VISIBLE));
    m_Manager.Update(10.5, 0.01);
    EXPECT_TRUE(submenu->HasStyle(STYLE_VISIBLE));
    EXPECT_EQ(menu->GetOpenTimer(), nullptr);
    EXPECT_EQ(m_Manager.GetTimerCount(), timers);
    EXPECT_EQ(menu->GetOpenItem(), menu->GetItems()[2]);
    // Beside its item: left + the item width, 4 above the item's top.
    EXPECT_EQ(submenu->GetPopupRect(), CRect(152, 140, 208, 208));
    EXPECT_EQ(m_Manager.GetFocus(), submenu.Get());

    // Moving to another item and back: a new timer each time, removed when the item changes.
    Frame(110, 104 + 5, false);
    EXPECT_NE(menu->GetOpenTimer(), nullptr);
    Frame(110, 104 + 40 + 5, false);
    EXPECT_EQ(menu->GetOpenTimer(), nullptr) << "the open item needs no timer";
    EXPECT_EQ(m_Manager.GetTimerCount(), timers);

    // A click on the submenu's item chooses it for the top menu's parent.
    Click(160, 144 + 20 + 5);
    EXPECT_EQ(TakeNotes(), (Strings{"command 201 from 9"}));
    EXPECT_FALSE(menu->HasStyle(STYLE_VISIBLE));
}

TEST_F(MenuTest, AClickOnAnItemWithASubmenuOpensItAtOnce)
{
    ref_ptr<CMenu> menu = MakeMenu(5);
    ref_ptr<CMenu> submenu = AddSubMenu(menu.Get(), 1);
    menu->TrackPopup(nullptr, 100, 100);
    Click(110, 104 + 20 + 5);
    EXPECT_TRUE(submenu->HasStyle(STYLE_VISIBLE));
    EXPECT_TRUE(menu->HasStyle(STYLE_VISIBLE));
    EXPECT_TRUE(TakeNotes().empty());
    // Another item closes the open submenu.
    Frame(110, 104 + 60 + 5, false);
    Click(110, 104 + 60 + 5);
    EXPECT_FALSE(submenu->HasStyle(STYLE_VISIBLE));
    EXPECT_EQ(TakeNotes(), (Strings{"command 103 from 9"}));
}

TEST_F(MenuTest, KeyboardStepsRunForCharacterRecordsThatCarryAKey)
{
    ref_ptr<CMenu> menu = MakeMenu(3);
    ref_ptr<CMenu> submenu = AddSubMenu(menu.Get(), 0);
    menu->TrackPopup(nullptr, 100, 100);
    const auto step = [](CMenu* target, int key) {
        CControlEvent event;
        event.m_nKind = EVENT_CHAR;
        event.m_nKey = key;
        return CControlEvent::Deliver(event, target);
    };
    struct SCase
    {
        int key;
        int current;
    };
    const SCase cases[] = {{KEY_DOWN, 0}, {KEY_DOWN, 1}, {KEY_DOWN, 2}, {KEY_DOWN, 0}, {KEY_UP, 2}, {KEY_UP, 1},
                           {KEY_UP, 0}};
    for (const SCase& c : cases)
    {
        EXPECT_TRUE(step(menu.Get(), c.key));
        EXPECT_EQ(menu->GetCurrent(), menu->GetItems()[size_t(c.current)]) << c.key;
    }
    // Right opens the submenu with its first item highlighted; Left closes it again.
    step(menu.Get(), KEY_RIGHT);
    EXPECT_TRUE(submenu->HasStyle(STYLE_VISIBLE));
    EXPECT_EQ(submenu->GetCurrent(), submenu->GetItems()[0]);
    step(submenu.Get(), KEY_LEFT);
    EXPECT_FALSE(submenu->HasStyle(STYLE_VISIBLE));
    EXPECT_EQ(m_Manager.GetFocus(), menu.Get());
    // Enter chooses the highlighted item.
    step(menu.Get(), KEY_DOWN);
    step(menu.Get(), KEY_ENTER);
    EXPECT_EQ(TakeNotes(), (Strings{"command 101 from 9"}));
}

TEST_F(MenuTest, ThePopupIsAButtonFrameWithTheCurrentItemHighlighted)
{
    ref_ptr<CMenu> menu = MakeMenu(2);
    menu->TrackPopup(nullptr, 100, 100);
    menu->SetCurrent(menu->GetItems()[1]);
    m_Graphics.draws.clear();
    m_Manager.DrawControl(menu.Get(), nullptr);
    const std::vector<SQuadRecord> quads = m_Graphics.Quads();
    ASSERT_FALSE(quads.empty());
    // The button's face inside its two-pixel lines.
    EXPECT_EQ(quads[0].Describe(), "(102,102 52x44) FFC8D0D4");
    Strings highlight;
    for (const SQuadRecord& quad : quads)
        if (quad.m_nColor == 0xFF6A240Au)
            highlight.push_back(quad.Describe());
    EXPECT_EQ(highlight, (Strings{"(104,124 48x20) FF6A240A"}));
}

} // namespace
