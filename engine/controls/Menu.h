#pragma once
// The popup menu: items laid out in columns of at most about 592 pixels on the 800 x 600 screen,
// with submenus that open when an item stays highlighted for half a second (or at once on a
// click). Choosing an item sends EVENT_COMMAND with its id to the top menu's parent; closing
// without a choice sends EVENT_MENUCANCEL. A menu's window covers the desktop, and its popup is
// the rectangle GetPopupRect within it; a submenu is a child of its owner menu and lets the mouse
// fall through outside its popup. Code that uses a menu fills its items (CreateItem, texts, ids,
// submenus, appended to GetItems()).

#include "engine/controls/BaseControl.h"
#include "engine/controls/Timer.h"

#include <vector>

namespace Engine
{
namespace Controls
{

class CMenu : public CBaseControl
{
public:
    class CMenuItem
    {
    public:
        explicit CMenuItem(CMenu* menu) : m_pMenu(menu) {}
        virtual ~CMenuItem() = default;
        CMenuItem(const CMenuItem&) = delete;
        CMenuItem& operator=(const CMenuItem&) = delete;

        // The text at the rectangle's top-left in the menu's font, on the highlight when current.
        virtual void Draw(CControlsDrawContext& context);
        // The text width at scale 1 and the line height in the menu's font.
        virtual void Measure(int& width, int& height);

        CString m_strText;
        int m_nID = -1;
        Geometry::CRect m_rcItem;
        ref_ptr<CMenu> m_pSubMenu;
        CMenu* m_pMenu;
    };

    class IMenuItemFactory
    {
    public:
        virtual CMenuItem* CreateItem(CMenu* menu) = 0;
        virtual ~IMenuItemFactory() = default;
    };

    // A column ends after the item that takes it past this height.
    static constexpr int COLUMN_LIMIT = 592;
    static constexpr int SCREEN_WIDTH = 800;
    static constexpr int SCREEN_HEIGHT = 600;
    // Seconds an item stays highlighted before its submenu opens.
    static constexpr double OPEN_DELAY = 0.5;
    static constexpr int KEY_ESCAPE = 1;

    // Deletes the items.
    ~CMenu() override;

    void Draw(CControlsDrawContext& context) override;
    bool OnEvent(CControlEvent& event) override;
    // Outside its popup a submenu lets the point through to its owner.
    int HitTestTransparent(int x, int y) override;
    virtual CMenuItem* CreateItem();

    // Lays the items out and opens the popup at the desktop point; a top menu (no owner) becomes
    // the modal control with the focus and the capture, a submenu takes the focus.
    void TrackPopup(CMenu* owner, int x, int y);
    // Hides the top menu and tells its parent: the command of the current item when chosen (and
    // there is one), else EVENT_MENUCANCEL. Focus, capture and modal control are cleared.
    void CloseMenu(bool chosen);
    // Opens the current item's submenu (closing other open ones).
    void OpenSubMenu();
    // The item under a point: this menu's, else one of an open submenu's.
    CMenuItem* ItemFromPoint(int x, int y) const;

    std::vector<CMenuItem*>& GetItems() { return m_Items; }
    int GetColumns() const { return m_nColumns; }
    int GetItemWidth() const { return m_nItemWidth; }
    const Geometry::CRect& GetPopupRect() const { return m_rcPopup; }
    CMenuItem* GetCurrent() const { return m_pCurrent; }
    void SetCurrent(CMenuItem* item) { m_pCurrent = item; }
    CMenuItem* GetOpenItem() const { return m_pOpenItem; }
    CTimer* GetOpenTimer() const { return m_pOpenTimer.Get(); }
    void SetItemFactory(IMenuItemFactory* factory) { m_pItemFactory = factory; }

protected:
    void RemoveOpenTimer();
    void HideChildren();
    // The keyboard steps (Enter, Up, Down, Left, Right); false for other keys.
    // They ride on character records, as the toolkit always had them: the key of those is 0, so
    // the steps run only for records that carry a key.
    bool OnKeyStep(int key);
    // The item after (step 1) or before (step -1) the current one, wrapping; null without items.
    CMenuItem* StepItem(int step) const;

    std::vector<CMenuItem*> m_Items;
    int m_nColumns = 0;
    int m_nItemWidth = 0;
    // The popup's frame in the menu's client area.
    Geometry::CRect m_rcPopup;
    CMenuItem* m_pCurrent = nullptr;
    CMenuItem* m_pOpenItem = nullptr;
    IMenuItemFactory* m_pItemFactory = nullptr;
    ref_ptr<CTimer> m_pOpenTimer;
};

} // namespace Controls
} // namespace Engine
