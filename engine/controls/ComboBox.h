#pragma once
// The combo box: a one-line box showing the selected entry with a drop-down button. Pressing the
// button opens its list (a CList) as a top-level window under the box; choosing a row, or the
// list losing the focus, closes it again and tells the box's parent with notification code 0.
// Code that uses the box fills its entries: items from CreateItem, each with its row in the list
// (GetList()->AddItem), appended to GetItems().

#include "engine/controls/List.h"

#include <vector>

namespace Engine
{
namespace Controls
{

class CComboBox : public CBaseControl
{
public:
    class CComboBoxItem
    {
    public:
        explicit CComboBoxItem(CComboBox* box) : m_pBox(box) {}
        virtual ~CComboBoxItem() = default;
        CComboBoxItem(const CComboBoxItem&) = delete;
        CComboBoxItem& operator=(const CComboBoxItem&) = delete;

        // The text at the rectangle's top-left in the box's font, on the highlight when selected.
        virtual void Draw(CControlsDrawContext& context);
        // The text width and the line height in the box's font.
        virtual void Measure(int& width, int& height);
        // The text of its row (empty without one).
        CString GetText() const;

        CList::CListItem* m_pRow = nullptr;
        CComboBox* m_pBox;
        Geometry::CRect m_rcItem;
    };

    // A row of the drop-down list.
    class CComboBoxListItem : public CList::CListItem
    {
    public:
        using CListItem::CListItem;
    };

    // The drop-down list: a CList whose rows are CComboBoxListItem.
    class CComboBoxList : public CList
    {
    public:
        CListItem* CreateItem() override;
    };

    // Style of the open list: visible, hit outside its parent, border, hot-tracking; not a child,
    // so it floats above the dialog.
    static constexpr uint32_t DROP_LIST_STYLE = STYLE_VISIBLE | STYLE_UNCLIPPEDHIT | STYLE_BORDER | LIST_HOTTRACK;

    CComboBox();
    // Deletes the items and releases the list.
    ~CComboBox() override;

    // The box is one arrow length high (plus the frame); `height` is kept for the list.
    void Create(CControlsManager* manager, CBaseControl* parent, int x, int y, int width, int height, const char* text,
                uint32_t style, int id) override;
    void Draw(CControlsDrawContext& context) override;
    bool OnEvent(CControlEvent& event) override;
    // A new item owned by this box, with no row.
    virtual CComboBoxItem* CreateItem();

    // Opens the list under the box (nothing when it is open).
    void DropDown();
    // Closes the open list.
    void CloseUp();
    // The item whose row is the list's selection, or null.
    CComboBoxItem* FindSelectedItem() const;

    CComboBoxList* GetList() const { return m_pList.Get(); }
    std::vector<CComboBoxItem*>& GetItems() { return m_Items; }
    CComboBoxItem* GetSelected() const { return m_pSelected; }
    void SetSelected(CComboBoxItem* item) { m_pSelected = item; }
    bool IsPressed() const { return m_bPressed != 0; }
    bool IsDropped() const { return m_bDropped != 0; }
    int GetDropHeight() const { return m_nDropHeight; }

protected:
    // The list's font, else the box's (the list has no parent before its first drop).
    ref_ptr<Graphics::CFont> GetItemFont() const;

    ref_ptr<CComboBoxList> m_pList;
    std::vector<CComboBoxItem*> m_Items;
    CComboBoxItem* m_pSelected = nullptr;
    BYTE m_bPressed = 0;
    BYTE m_bDropped = 0;
    int m_nDropHeight = 0;
};

} // namespace Controls
} // namespace Engine
