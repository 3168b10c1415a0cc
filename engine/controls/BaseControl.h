#pragma once
// The node of the in-game widget tree and the base of every control: it owns its children, has a
// window and a client rectangle, a UTF-8 text with a wide twin, a style word, an id, an optional
// font and caret, and sixteen handler lists through which other code watches its mouse and focus
// events. The controls manager (ControlsManager.h) owns the root of the tree, turns input into
// events and holds the role references; OnEvent (BaseControlEvents.cpp) dispatches a record to the
// virtual handlers; navigation among children is in ControlNavigation.cpp.

#include "engine/controls/ControlEvent.h"
#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace Engine
{
namespace Graphics
{
class CFont;
namespace PlaceFile
{
class CPlaceObject;
class CPlaceSpriteObject;
} // namespace PlaceFile
} // namespace Graphics

namespace Controls
{

class CControlsManager;
class CControlsDrawContext;

// Style and state bits of m_dwStyle (the low 16 bits belong to the control class).
constexpr uint32_t STYLE_CHILD = 0x40000000;
constexpr uint32_t STYLE_VISIBLE = 0x20000000;
constexpr uint32_t STYLE_CHECKED = 0x10000000;
constexpr uint32_t STYLE_TABSTOP = 0x08000000;
constexpr uint32_t STYLE_GROUP = 0x04000000;
constexpr uint32_t STYLE_DISABLED = 0x02000000;
constexpr uint32_t STYLE_UNCLIPPEDHIT = 0x01000000;
constexpr uint32_t STYLE_BORDER = 0x00800000;
constexpr uint32_t STYLE_CLIENTEDGE = 0x00400000;
constexpr uint32_t STYLE_CAPTION = 0x00200000;
constexpr uint32_t STYLE_CAPTIONBUTTONS = 0x00100000;
constexpr uint32_t STYLE_DLGFRAME = 0x00080000;
constexpr uint32_t STYLE_THICKFRAME = 0x00040000;
constexpr uint32_t STATE_INACTIVE = 0x00020000;
constexpr uint32_t STYLE_HITTRANSPARENT = 0x00010000;
// The bits that give a control a frame or caption.
constexpr uint32_t STYLE_FRAME_MASK = 0x00FC0000;

// Hit codes of HitTest.
enum EHitCode
{
    HIT_CLIENT = 1,
    HIT_CAPTION = 2,
    HIT_CLOSEBOX = 3,
    HIT_SECONDBOX = 4,
    HIT_THIRDBOX = 5,
    HIT_LEFT = 13,
    HIT_RIGHT = 14,
    HIT_TOP = 15,
    HIT_TOPLEFT = 16,
    HIT_TOPRIGHT = 17,
    HIT_BOTTOM = 18,
    HIT_BOTTOMLEFT = 19,
    HIT_BOTTOMRIGHT = 20,
};

// The size limits of a sizing drag: GetMinMaxInfo receives them filled with 64, 0, 10000, 10000.
struct SMinMaxInfo
{
    int m_nMinWidth;
    int m_nMinHeight;
    int m_nMaxWidth;
    int m_nMaxHeight;
};

struct SSize
{
    int m_nWidth;
    int m_nHeight;
};

// A place object's rectangle in whole pixels: its rounded left and top edges and its rounded width
// and height, as the place files round them (PlaceObjects.h).
struct SPlaceObjectRect
{
    int m_nLeft;
    int m_nTop;
    int m_nWidth;
    int m_nHeight;
};
SPlaceObjectRect GetPlaceObjectRect(const Graphics::PlaceFile::CPlaceObject& object);

// A style keyword of place objects: a bool custom property of the name sets or clears the bits.
struct SStyleKeyword
{
    const char* m_pName;
    uint32_t m_nBits;
};

class CBaseControl : public CReferenced
{
public:
    CBaseControl();
    // Deletes the handlers, releases the font, the children and the parent.
    ~CBaseControl() override;
    CBaseControl(const CBaseControl&) = delete;
    CBaseControl& operator=(const CBaseControl&) = delete;

    // ---------------------------------------------------------------------------------------
    // Virtual operations.

    // Classes with built-in children create them here (Create, before EVENT_CREATE).
    virtual void CreateChildControls() {}
    // Reads the style keywords of the place object (none without one): "visible", "child",
    // "checked", "tabstop", "group", "disabled", "border", "dlgframe", "caption", "thickframe" and
    // "clientedge" set or clear their bits, "no_clip" the no-clip flag; absent keywords leave them.
    // Derived classes read the base keywords first, then their own.
    virtual void ReadStyle();
    virtual bool OnCreate() { return false; }
    virtual bool OnDestroy() { return false; }
    virtual bool OnChildCreated(const ref_ptr<CBaseControl>&) { return false; }
    virtual bool OnCopy() { return false; }
    virtual bool OnPaste() { return false; }
    virtual bool OnCut() { return false; }
    virtual bool OnTextChanged() { return false; }
    virtual bool OnCommand(int, int) { return false; }
    virtual bool OnMouseEnter() { return false; }
    virtual bool OnMouseLeave() { return false; }
    // Runs m_SetCursorHandlers.
    virtual bool OnSetCursor();
    virtual bool OnCaptureSet(const ref_ptr<CBaseControl>&) { return false; }
    virtual bool OnCaptureCancelled() { return false; }
    virtual bool OnCaptureReleased() { return false; }
    virtual bool OnKillFocus(const ref_ptr<CBaseControl>&) { return false; }
    // Runs m_SetFocusHandlers; a handler refuses the focus by setting *refuse.
    virtual bool OnSetFocus(bool* refuse);
    // The mouse handlers run the handler list of their name.
    virtual bool OnLButtonDown(int x, int y, int flags, int hitCode);
    virtual bool OnRButtonDown(int x, int y, int flags, int hitCode);
    virtual bool OnMButtonDown(int x, int y, int flags, int hitCode);
    virtual bool OnLButtonUp(int x, int y, int flags, int hitCode);
    virtual bool OnRButtonUp(int x, int y, int flags, int hitCode);
    virtual bool OnMButtonUp(int x, int y, int flags, int hitCode);
    virtual bool OnNcLButtonDown(int x, int y, int flags, int hitCode);
    virtual bool OnNcRButtonDown(int x, int y, int flags, int hitCode);
    virtual bool OnNcMButtonDown(int x, int y, int flags, int hitCode);
    virtual bool OnNcLButtonUp(int x, int y, int flags, int hitCode);
    virtual bool OnNcRButtonUp(int x, int y, int flags, int hitCode);
    virtual bool OnNcMButtonUp(int x, int y, int flags, int hitCode);
    virtual bool OnMouseMove(int x, int y, int flags, int hitCode);
    virtual bool OnNcMouseMove(int x, int y, int flags, int hitCode);
    virtual bool OnKeyDown(int, int) { return false; }
    virtual bool OnKeyUp(int, int) { return false; }
    virtual bool OnChar(char16_t, int) { return false; }
    virtual int GetDlgCode() { return 0; }
    // Window coordinates; 1 lets the point fall through to what lies below.
    virtual int HitTestTransparent(int, int) { return 0; }
    // Puts the control into the tree: rectangles from the frame insets of `style`, the parent's
    // child list, built-in children, then EVENT_CREATE to it and EVENT_CHILDCREATED to the parent.
    virtual void Create(CControlsManager* manager, CBaseControl* parent, int x, int y, int width, int height,
                        const char* text, uint32_t style, int id);
    // Create over the rectangle of a place object (relative to the top-left of `relativeTo` when
    // given), keeping the object, then ReadStyle. The frame insets come from `style`: keyword frame
    // bits change the client rectangle only at the next MoveWindow.
    virtual void CreateFromPlaceObject(CControlsManager* manager, CBaseControl* parent,
                                       Graphics::PlaceFile::CPlaceObject* object,
                                       Graphics::PlaceFile::CPlaceObject* relativeTo, const char* text,
                                       uint32_t style, int id);
    virtual void Update(double, double) {}
    // The control's own drawing; the base draws the children (the tree pass).
    virtual void Draw(CControlsDrawContext& context);
    // The frame and caption of the style, with the context's origin at the window's top-left.
    virtual void DrawFrame(CControlsDrawContext& context);
    // Window coordinates; a hit code.
    virtual int HitTest(int x, int y);
    // Grows a client rectangle by the frame insets.
    virtual void AdjustWindowRect(Geometry::CRect& rect);
    virtual void GetMinMaxInfo(SMinMaxInfo*) {}
    virtual void OnSize(int, int) {}
    virtual void ReservedHook(int, int) {}
    virtual void OnEnterSizeMove(int, int) {}
    virtual void OnSizing(SSize*) {}
    virtual void OnExitSizeMove(int, int) {}
    // The dispatcher: the handler of the kind, else the base behaviour, else up to the parent.
    virtual bool OnEvent(CControlEvent& event);

    // ---------------------------------------------------------------------------------------
    // Text.

    // The UTF-8 text, converted from the wide twin (and kept) when only that is set.
    const CString& GetText();
    // The wide text, converted from the UTF-8 text (and kept) when only that is set.
    const CWideString& GetTextW();
    // Sets the UTF-8 text, empties the wide twin, then OnTextChanged.
    void SetText(const char* text);
    // Sets the wide text, empties the UTF-8 twin, then OnTextChanged.
    void SetTextW(const CWideString& text);

    // ---------------------------------------------------------------------------------------
    // The tree.

    ref_ptr<CBaseControl> GetParent() const { return m_pParent; }
    ref_ptr<CBaseControl> GetChild(int index) const { return m_Children[size_t(index)]; }
    int GetChildCount() const { return static_cast<int>(m_Children.size()); }
    const std::vector<ref_ptr<CBaseControl>>& GetChildren() const { return m_Children; }
    // The first direct child of the id, or null.
    ref_ptr<CBaseControl> FindChildByID(int id) const;
    // Throws Engine::CException when there is none.
    ref_ptr<CBaseControl> GetChildByID(int id) const;
    int CountTopLevelChildren() const;
    bool IsVisible(bool recursive) const;
    bool IsInactive() const;
    // The own font while it lives, else the parent's.
    ref_ptr<Graphics::CFont> GetFont() const;
    void SetFont(Graphics::CFont* font, bool recursive);
    // True for a null or dead control, for this control and for every ancestor.
    bool IsDescendantOf(const CBaseControl* control) const;
    // The control under a point in desktop coordinates, searched in this subtree. A control without
    // STYLE_CHILD (a dropped list, a popup) floats above the dialog: it is searched wherever its
    // ancestors' rectangles lie.
    ref_ptr<CBaseControl> ControlFromPoint(int x, int y);
    void SetPaintPass(bool paint);
    // On the parent of a radio group: checks `button` and unchecks the rest of its group.
    void CheckRadioButton(CBaseControl* button);
    void AddChild(CBaseControl* control);
    // The width of the frame on each side: 1 for a border, 2 for a client edge, 1 for a thick
    // frame and 2 for a dialog frame, added up.
    int GetFrameInset() const;
    // Removes the frame insets from a window rectangle.
    Geometry::CRect WindowToClientRect(const Geometry::CRect& rect);
    // Sets the window rectangle, adds the move to m_ptMoveOffset, recomputes the client
    // rectangle and calls OnSize when the client size changed.
    void MoveWindow(int left, int top, int right, int bottom);
    // The window rectangle in desktop coordinates.
    Geometry::CRect GetScreenRect() const;
    // Closes the control and its subtree through the manager.
    void Destroy();

    // Navigation among the children (ControlNavigation.cpp); every result is a new reference or null.
    ref_ptr<CBaseControl> GetNextChild(const CBaseControl* child, bool wrap) const;
    ref_ptr<CBaseControl> GetPrevChild(const CBaseControl* child, bool wrap) const;
    ref_ptr<CBaseControl> GetNextTabItem(const CBaseControl* start, bool wrap) const;
    ref_ptr<CBaseControl> GetPrevTabItem(const CBaseControl* start, bool wrap) const;
    ref_ptr<CBaseControl> GetGroupStart(const CBaseControl* child) const;
    ref_ptr<CBaseControl> GetGroupEnd(const CBaseControl* child) const;
    typedef int64_t (*DistanceFunction)(const CBaseControl* current, const CBaseControl* candidate);
    ref_ptr<CBaseControl> FindNearestTabItem(const CBaseControl* current, DistanceFunction distance) const;
    ref_ptr<CBaseControl> FindTabItemLeft(const CBaseControl* current) const;
    ref_ptr<CBaseControl> FindTabItemRight(const CBaseControl* current) const;
    ref_ptr<CBaseControl> FindTabItemAbove(const CBaseControl* current) const;
    ref_ptr<CBaseControl> FindTabItemBelow(const CBaseControl* current) const;
    bool HasVisibleChild() const;
    bool HasFocus() const;
    bool IsMouseOver() const;
    bool SetFocus();

    // ---------------------------------------------------------------------------------------
    // Plain state.

    // Alive: not null and holding a strong reference.
    static bool IsAlive(const CBaseControl* control) { return control && control->GetRefCount() > 0; }

    CControlsManager* GetManager() const { return m_pManager; }
    uint32_t GetStyle() const { return m_dwStyle; }
    void SetStyle(uint32_t style) { m_dwStyle = style; }
    bool HasStyle(uint32_t bits) const { return (m_dwStyle & bits) != 0; }
    void ModifyStyle(uint32_t remove, uint32_t add) { m_dwStyle = (m_dwStyle & ~remove) | add; }
    int GetID() const { return m_nID; }
    void SetID(int id) { m_nID = id; }
    const Geometry::CRect& GetWindowRect() const { return m_rcWindow; }
    const Geometry::CRect& GetClientRect() const { return m_rcClient; }
    const Geometry::CPoint& GetClientOrigin() const { return m_ptClientOrigin; }
    const Geometry::CPoint& GetMoveOffset() const { return m_ptMoveOffset; }
    const Geometry::CRect& GetCaretRect() const { return m_rcCaret; }
    void SetCaretRect(const Geometry::CRect& rect) { m_rcCaret = rect; }
    int GetPressedCaptionButtons() const { return m_nPressedCaptionButtons; }
    int GetTracking() const { return m_nTracking; }
    bool GetNoClip() const { return m_bNoClip != 0; }
    void SetNoClip(bool noClip) { m_bNoClip = noClip ? 1 : 0; }
    bool IsHiddenInPass() const { return m_bHiddenInPass != 0; }
    void SetHiddenInPass(bool hidden) { m_bHiddenInPass = hidden ? 1 : 0; }
    bool IsPaintInPass() const { return m_bPaintInPass != 0; }
    Graphics::PlaceFile::CPlaceObject* GetPlaceObject() const { return m_pPlaceObject; }
    // The place object when it is a sprite object whose sprite is bound; else null.
    Graphics::PlaceFile::CPlaceSpriteObject* GetPlaceSpriteObject() const;

    CControlEventHandlers m_SetFocusHandlers;
    CControlEventHandlers m_SetCursorHandlers;
    CControlEventHandlers m_LButtonDownHandlers;
    CControlEventHandlers m_RButtonDownHandlers;
    CControlEventHandlers m_MButtonDownHandlers;
    CControlEventHandlers m_LButtonUpHandlers;
    CControlEventHandlers m_RButtonUpHandlers;
    CControlEventHandlers m_MButtonUpHandlers;
    CControlEventHandlers m_NcLButtonDownHandlers;
    CControlEventHandlers m_NcRButtonDownHandlers;
    CControlEventHandlers m_NcMButtonDownHandlers;
    CControlEventHandlers m_NcLButtonUpHandlers;
    CControlEventHandlers m_NcRButtonUpHandlers;
    CControlEventHandlers m_NcMButtonUpHandlers;
    CControlEventHandlers m_MouseMoveHandlers;
    CControlEventHandlers m_NcMouseMoveHandlers;

protected:
    friend class CControlsManager;

    // The base behaviour of OnEvent for a record no handler claimed (BaseControlEvents.cpp).
    bool OnUnhandledEvent(CControlEvent& event);
    // Step 3 of OnEvent: swallowed under the capture, else up to the parent.
    bool PassToParent(CControlEvent& event);
    void StartTracking(const CControlEvent& event);
    void TrackStep(const CControlEvent& event);
    // The tree pass over the children (the base Draw).
    void DrawChildren(CControlsDrawContext& context);
    // The point search in the floating controls of a subtree whose rectangle misses the point.
    ref_ptr<CBaseControl> FloatingControlFromPoint(int x, int y);
    // Sets or clears the bits of each keyword the place object carries.
    void ReadStyleKeywords(const SStyleKeyword* keywords, size_t count);

    BYTE m_bHiddenInPass;
    BYTE m_bPaintInPass;
    Geometry::CPoint m_ptMoveOffset;
    ref_ptr<CBaseControl> m_pParent;
    std::vector<ref_ptr<CBaseControl>> m_Children;
    Geometry::CRect m_rcWindow;
    Geometry::CRect m_rcClient;
    Geometry::CPoint m_ptClientOrigin;
    CString m_strText;
    CWideString m_wstrText;
    uint32_t m_dwStyle;
    int m_nID;
    ref_ptr<Graphics::CFont> m_pFont;
    Geometry::CRect m_rcCaret;
    int m_nPressedCaptionButtons;
    int m_nTracking;
    BYTE m_bNoClip;
    // The place-file object the control was built from; null for controls made by Create.
    Graphics::PlaceFile::CPlaceObject* m_pPlaceObject;
    CControlsManager* m_pManager;
};

// Update on the control, then on each child in order, visible or not.
void UpdateControlTree(CBaseControl* control, double time, double elapsed);

// (max of lefts, max of tops, min of rights, min of bottoms); may be empty or inverted.
Geometry::CRect IntersectRect(const Geometry::CRect& a, const Geometry::CRect& b);
inline bool IsRectEmpty(const Geometry::CRect& rect) { return rect.left >= rect.right || rect.top >= rect.bottom; }

// Distances of the arrow-key search: 0 when the candidate is not in that direction.
int64_t DistanceLeft(const CBaseControl* current, const CBaseControl* candidate);
int64_t DistanceRight(const CBaseControl* current, const CBaseControl* candidate);
int64_t DistanceUp(const CBaseControl* current, const CBaseControl* candidate);
int64_t DistanceDown(const CBaseControl* current, const CBaseControl* candidate);

} // namespace Controls
} // namespace Engine
