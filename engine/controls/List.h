#pragma once
// The list control: rows of text in columns, an optional tree indentation with expand boxes, one
// selected row and a vertical scroll bar (a CSlider child). Rows are CListItem objects that may
// own further cells (CListSubItem) filling the following columns. The layout is recomputed from
// the items at every draw, so code may change items freely between frames.
//
// Scroll positions count visible rows: m_TopRowByPosition gives the row shown at the top for each
// position and m_PositionByRow the position that shows each row at the top.

#include "engine/controls/BaseControl.h"
#include "engine/controls/Slider.h"

#include <vector>

namespace Engine
{
namespace Controls
{

// Style bits of the low word.
constexpr uint32_t LIST_HOTTRACK = 0x1;
constexpr uint32_t LIST_GRIDLINES = 0x4;
constexpr uint32_t LIST_TREE = 0x10;

// Notification codes to the parent.
constexpr int LIST_NOTIFY_SELCHANGE = 0;
constexpr int LIST_NOTIFY_ENTER = 1;
constexpr int LIST_NOTIFY_KILLFOCUS = 2;

// Row states.
constexpr uint32_t ITEM_COLLAPSED = 1;
constexpr uint32_t ITEM_HASCHILDREN = 2;

class CList : public CBaseControl
{
public:
    class CListItem;
    class CListItemBase;
    class CListSubItem;

    // An object attached to an item by a click (see CListItemBase::CreateSubObject).
    class IListSubObject
    {
    public:
        virtual ~IListSubObject() = default;
        virtual void Attach(CListItemBase* item) = 0;
    };
    class IListSubObjectFactory
    {
    public:
        virtual IListSubObject* CreateSubObject() = 0;
        virtual ~IListSubObjectFactory() = default;
    };

    // The common part of rows and cells.
    class CListItemBase
    {
    public:
        explicit CListItemBase(CList* list) : m_pList(list) {}
        // Releases the sub-object.
        virtual ~CListItemBase();
        CListItemBase(const CListItemBase&) = delete;
        CListItemBase& operator=(const CListItemBase&) = delete;

        // The text in the list's font at the context's origin, on the highlight when this item is
        // the selection.
        virtual void Draw(CControlsDrawContext& context);
        // The text width in the list's font at scale 1 and the font's line height; 0 x 0 without
        // a font.
        virtual void Measure(int& width, int& height);
        virtual int IsSelectable() { return 1; }
        // Asks the factory for an object, keeps it (releasing an older one) and attaches it.
        virtual void CreateSubObject();
        virtual void ReleaseSubObject();

        int GetWidth() const { return m_rcItem.right - m_rcItem.left; }
        int GetHeight() const { return m_rcItem.bottom - m_rcItem.top; }

        // In list layout coordinates, set by the layout.
        Geometry::CRect m_rcItem;
        CList* m_pList;
        CString m_strText;
        int m_nSpan = 1;
        // The row the item belongs to (a row points to itself).
        CListItem* m_pRow = nullptr;
        IListSubObject* m_pSubObject = nullptr;
        IListSubObjectFactory* m_pSubObjectFactory = nullptr;
    };

    // A cell after the row's own.
    class CListSubItem : public CListItemBase
    {
    public:
        using CListItemBase::CListItemBase;
        CListSubItem* m_pNext = nullptr;
    };

    // A row: owns its cells.
    class CListItem : public CListItemBase
    {
    public:
        using CListItemBase::CListItemBase;
        // Deletes the cells.
        ~CListItem() override;

        // The tree indentation and expand box, the highlight of the selection and the text.
        void Draw(CControlsDrawContext& context) override;
        // The number of rows on the parent chain.
        int GetDepth() const;
        // The next item of the row's chain after `item` (the row, then its cells), or null.
        CListItemBase* NextInChain(const CListItemBase* item) const;

        int m_nData = -1;
        uint32_t m_dwState = 0;
        CListSubItem* m_pFirstSubItem = nullptr;
        CListItem* m_pParent = nullptr;
    };

    // Makes the list's rows and cells when set.
    class IListItemFactory
    {
    public:
        virtual ~IListItemFactory() = default;
        virtual CListItem* CreateItem(CList* list) = 0;
        virtual CListSubItem* CreateSubItem(CListItem* row) = 0;
    };

    struct CColumn
    {
        int m_nWidth = 10000;
        CString m_strTitle;
    };

    // Key codes of the keyboard steps.
    static constexpr int KEY_HOME = 199;
    static constexpr int KEY_END = 207;
    static constexpr int KEY_PAGEUP = 201;
    static constexpr int KEY_PAGEDOWN = 209;

    // Makes the scroll bar.
    CList();
    // Deletes every row, frees the position tables and the columns, releases the scroll bar.
    ~CList() override;

    void CreateChildControls() override;
    void Draw(CControlsDrawContext& context) override;
    void OnSize(int width, int height) override;
    bool OnEvent(CControlEvent& event) override;
    virtual CListItem* CreateItem();
    virtual CListSubItem* CreateSubItem(CListItem* row);

    CListItem* AddItem(const char* text, int data, uint32_t state);
    // Out-of-range indexes change nothing.
    void DeleteItem(int index);
    int FindItem(const CListItemBase* row) const;
    CListItem* NextRow(const CListItem* row) const;
    CListItem* PrevRow(const CListItem* row) const;
    // The row index at the scroll position (see RecalcLayout for the range it stays in).
    int GetTopRow() const;
    // Out-of-range indexes change nothing.
    void SetTopRow(int index);
    bool IsRowVisible(const CListItem* row) const;
    // The item under a client point, or null.
    CListItemBase* ItemFromPoint(int x, int y) const;
    // The row whose expand box is under a client point, or null; only with LIST_TREE.
    CListItem* ExpandBoxFromPoint(int x, int y) const;
    void RecalcLayout();
    // No row on its parent chain is collapsed.
    static bool IsRowShown(const CListItem* row);

    int GetRowCount() const { return static_cast<int>(m_Rows.size()); }
    CListItem* GetRow(int index) const { return m_Rows[size_t(index)]; }
    CListItem* GetSelection() const { return m_pSelection; }
    void SetSelection(CListItem* row) { m_pSelection = row; }
    CSlider* GetScrollBar() const { return m_pScrollBar.Get(); }
    std::vector<CColumn*>& GetColumns() { return m_Columns; }
    const std::vector<int>& GetTopRowByPosition() const { return m_TopRowByPosition; }
    const std::vector<int>& GetPositionByRow() const { return m_PositionByRow; }
    void SetItemFactory(IListItemFactory* factory) { m_pItemFactory = factory; }
    bool IsSmooth() const { return m_bSmooth != 0; }
    void SetSmooth(bool smooth) { m_bSmooth = smooth ? 1 : 0; }
    // The colour entry of the manager's table (the classic defaults without a manager).
    uint32_t Color(int index) const;

protected:
    // The row `step` places from `row`, held at the first and last; null for a row not in the list.
    CListItem* NeighbourRow(const CListItem* row, int step) const;
    // Makes sure the column exists.
    void EnsureColumn(int index);
    // The top edge of the row at the scroll position, 0 for an empty list.
    int TopEdge() const;
    // The keyboard steps (Enter, Home, End, arrows, page keys); false for other keys.
    // They ride on character records, as the toolkit always had them: the key of those is 0, so
    // the steps run only for records that carry a key.
    bool OnKeyStep(int key);
    // Moves the scroll position until the row is visible, stopping where it cannot become so.
    void ScrollIntoView(const CListItem* row);

    BYTE m_bSmooth = 0;
    CListItem* m_pSelection = nullptr;
    std::vector<CColumn*> m_Columns;
    std::vector<int> m_TopRowByPosition;
    std::vector<int> m_PositionByRow;
    std::vector<CListItem*> m_Rows;
    IListItemFactory* m_pItemFactory = nullptr;
    ref_ptr<CSlider> m_pScrollBar;
    // Rows that ended above the client height in the last layout (a page of the keyboard steps).
    int m_nFittingRows = 0;
};

} // namespace Controls
} // namespace Engine
