/*
 * Base of the control tree. Each control holds its window rectangle in parent coordinates, a
 * client rectangle starting at 0,0, and the client origin inside the window, along with style
 * bits, text, font, children and a parent reference. Create sizes the client area from the frame
 * insets and caption, links the control into its parent and delivers the create and child-created
 * events. CreateFromPlaceObject takes the rectangle from a place object and then lets that
 * object's properties override style bits. Hit testing walks children from last to first so the
 * topmost wins; drawing walks them first to last, setting origin and clip on the shared draw
 * context and restoring them after each child.
 */
#include "engine/controls/BaseControl.h"

#include "engine/controls/ControlsManager.h"
#include "engine/controls/Desktop.h"
#include "engine/core/Exception.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/sprites/Font.h"

#include <iterator>

namespace Engine
{
namespace Controls
{

namespace
{
// The caption height of a control without a manager.
constexpr int DEFAULT_CAPTION_HEIGHT = 18;

void DeleteHandlers(CControlEventHandlers& handlers)
{
    DeleteAllPointers(handlers);
}

Geometry::CRect Offset(const Geometry::CRect& rect, const Geometry::CPoint& by)
{
    return Geometry::CRect(rect.left + by.x, rect.top + by.y, rect.right + by.x, rect.bottom + by.y);
}

// The keywords of the common style bits, in the order they are read.
constexpr SStyleKeyword BASE_KEYWORDS[] = {
    {"visible", STYLE_VISIBLE},       {"child", STYLE_CHILD},       {"checked", STYLE_CHECKED},
    {"tabstop", STYLE_TABSTOP},       {"group", STYLE_GROUP},       {"disabled", STYLE_DISABLED},
    {"border", STYLE_BORDER},         {"dlgframe", STYLE_DLGFRAME}, {"caption", STYLE_CAPTION},
    {"thickframe", STYLE_THICKFRAME}, {"clientedge", STYLE_CLIENTEDGE},
};
// Read apart from the style keywords because it sets m_bNoClip rather than a style bit.
constexpr const char* NO_CLIP_KEYWORD = "no_clip";
} // namespace

SPlaceObjectRect GetPlaceObjectRect(const Graphics::PlaceFile::CPlaceObject& object)
{
    return SPlaceObjectRect{object.GetLeft(), object.GetTop(), object.GetWidth(), object.GetHeight()};
}

// All flags start cleared; manager, place object and parent stay unset until Create.
CBaseControl::CBaseControl()
    : m_bHiddenInPass(0), m_bPaintInPass(0), m_dwStyle(0), m_nID(0), m_nPressedCaptionButtons(0), m_nTracking(0),
      m_bNoClip(0), m_pPlaceObject(nullptr), m_pManager(nullptr)
{
}

CBaseControl::~CBaseControl()
{
    // Deletes the handlers held by each of the sixteen event lists before the members go away.
    for (CControlEventHandlers* list :
         {&m_SetFocusHandlers, &m_SetCursorHandlers, &m_LButtonDownHandlers, &m_RButtonDownHandlers,
          &m_MButtonDownHandlers, &m_LButtonUpHandlers, &m_RButtonUpHandlers, &m_MButtonUpHandlers,
          &m_NcLButtonDownHandlers, &m_NcRButtonDownHandlers, &m_NcMButtonDownHandlers, &m_NcLButtonUpHandlers,
          &m_NcRButtonUpHandlers, &m_NcMButtonUpHandlers, &m_MouseMoveHandlers, &m_NcMouseMoveHandlers})
        DeleteHandlers(*list);
    m_pFont.Reset();
    m_strText.Empty();
    m_wstrText.Empty();
    m_Children.clear();
    m_pParent.Reset();
}

// ---------------------------------------------------------------------------------------------
// Text.

const CString& CBaseControl::GetText()
{
    // The narrow and wide texts cache each other: a setter fills one and empties the other, and
    // each getter converts the missing form on first use.
    if (m_strText.IsEmpty() && !m_wstrText.IsEmpty())
        m_strText = WideToUTF8(m_wstrText);
    return m_strText;
}

const CWideString& CBaseControl::GetTextW()
{
    if (m_wstrText.IsEmpty() && !m_strText.IsEmpty())
        m_wstrText = UTF8ToWide(m_strText.GetString());
    return m_wstrText;
}

void CBaseControl::SetText(const char* text)
{
    // A null text is stored as empty. Emptying the wide form makes GetTextW convert the new text
    // again.
    m_strText = text ? text : "";
    m_wstrText.Empty();
    OnTextChanged();
}

void CBaseControl::SetTextW(const CWideString& text)
{
    m_wstrText = text;
    m_strText.Empty();
    OnTextChanged();
}

// ---------------------------------------------------------------------------------------------
// The tree.

ref_ptr<CBaseControl> CBaseControl::FindChildByID(int id) const
{
    // Returns the first child with the id in child order, so a later child with the same id is
    // never found.
    for (const ref_ptr<CBaseControl>& child : m_Children)
        if (child->m_nID == id)
            return child;
    return nullptr;
}

ref_ptr<CBaseControl> CBaseControl::GetChildByID(int id) const
{
    ref_ptr<CBaseControl> child = FindChildByID(id);
    // Throws CException instead of returning null when no live child has the id.
    if (!IsAlive(child.Get()))
        throw CException("Controls::CBaseControl::GetChildByID(...) : FAILED : Can't find child by id '%d'", id);
    return child;
}

int CBaseControl::CountTopLevelChildren() const
{
    int count = 0;
    // Counts the children without STYLE_CHILD, which are the ones not placed in this control's
    // client area when drawn.
    for (const ref_ptr<CBaseControl>& child : m_Children)
        if (!child->HasStyle(STYLE_CHILD))
            ++count;
    return count;
}

bool CBaseControl::IsVisible(bool recursive) const
{
    if (!HasStyle(STYLE_VISIBLE))
        return false;
    const CBaseControl* parent = m_pParent.Get();
    // With recursive, every live ancestor must be visible too; a missing or dead parent ends the
    // walk and counts as visible.
    return !(recursive && IsAlive(parent) && !parent->IsVisible(true));
}

bool CBaseControl::IsInactive() const
{
    // A STYLE_CHILD parent passes the question on to its own ancestors; the first non-STYLE_CHILD
    // ancestor decides by its own inactive state alone.
    if (HasStyle(STATE_INACTIVE))
        return true;
    const CBaseControl* parent = m_pParent.Get();
    if (!IsAlive(parent))
        return false;
    if (parent->HasStyle(STYLE_CHILD))
        return parent->IsInactive();
    return parent->HasStyle(STATE_INACTIVE);
}

ref_ptr<Graphics::CFont> CBaseControl::GetFont() const
{
    // A font whose reference count has dropped to 0 is passed over for the parent's font; the
    // result is null when no ancestor has a usable one.
    if (m_pFont && m_pFont->GetRefCount() > 0)
        return m_pFont;
    if (IsAlive(m_pParent.Get()))
        return m_pParent->GetFont();
    return nullptr;
}

void CBaseControl::SetFont(Graphics::CFont* font, bool recursive)
{
    // With recursive, the whole subtree gets the font before this control does.
    if (recursive)
        for (const ref_ptr<CBaseControl>& child : m_Children)
            child->SetFont(font, true);
    m_pFont = font;
}

bool CBaseControl::IsDescendantOf(const CBaseControl* control) const
{
    for (const CBaseControl* c = this;; c = c->m_pParent.Get())
    {
        if (!IsAlive(control) || c == control)
            return true;
        if (!IsAlive(c->m_pParent.Get()))
            return false;
    }
}

ref_ptr<CBaseControl> CBaseControl::ControlFromPoint(int x, int y)
{
    if (!IsVisible(true))
        return nullptr;
    const Geometry::CPoint point(x, y);
    // Walks from last to first so the child drawn on top wins. The size check skips indexes that a
    // list shrunk by a nested call no longer has.
    for (size_t i = m_Children.size(); i-- > 0;)
    {
        if (i >= m_Children.size())
            continue;
        // Held by ref_ptr so the child stays alive during its own hit test.
        ref_ptr<CBaseControl> child = m_Children[i];
        ref_ptr<CBaseControl> found;
        // Top-level children and STYLE_UNCLIPPEDHIT children are searched everywhere. A clipped
        // child whose screen rectangle misses the point still has its top-level descendants
        // searched, since those may lie outside it.
        if (!child->HasStyle(STYLE_CHILD) || child->HasStyle(STYLE_UNCLIPPEDHIT))
            found = child->ControlFromPoint(x, y);
        else if (child->GetScreenRect().Contains(point))
            found = child->ControlFromPoint(x, y);
        else
            found = child->FloatingControlFromPoint(x, y);
        if (IsAlive(found.Get()))
            return found;
    }
    if (!HasStyle(STYLE_HITTRANSPARENT))
    {
        const Geometry::CRect screen = GetScreenRect();
        // A point inside the screen rectangle hits this control unless HitTestTransparent, given
        // coordinates local to that rectangle, returns 1.
        if (screen.Contains(point) && HitTestTransparent(x - screen.left, y - screen.top) != 1)
            return this;
    }
    return nullptr;
}

ref_ptr<CBaseControl> CBaseControl::FloatingControlFromPoint(int x, int y)
{
    // Checks only this control's own visible flag, not its ancestors'.
    if (!HasStyle(STYLE_VISIBLE))
        return nullptr;
    for (size_t i = m_Children.size(); i-- > 0;)
    {
        if (i >= m_Children.size())
            continue;
        ref_ptr<CBaseControl> child = m_Children[i];
        // Top-level children found here get a full hit test, while STYLE_CHILD children keep
        // searching only for their own top-level descendants.
        ref_ptr<CBaseControl> found =
            child->HasStyle(STYLE_CHILD) ? child->FloatingControlFromPoint(x, y) : child->ControlFromPoint(x, y);
        if (IsAlive(found.Get()))
            return found;
    }
    return nullptr;
}

void CBaseControl::SetPaintPass(bool paint)
{
    // Also clears the per-pass hidden flag; the children of a hidden control keep the flags they
    // had.
    m_bPaintInPass = paint ? 1 : 0;
    m_bHiddenInPass = 0;
    if (HasStyle(STYLE_VISIBLE))
        for (const ref_ptr<CBaseControl>& child : m_Children)
            child->SetPaintPass(paint);
}

void CBaseControl::CheckRadioButton(CBaseControl* button)
{
    ref_ptr<CBaseControl> start = GetGroupStart(button);
    ref_ptr<CBaseControl> end = GetGroupEnd(button);
    // Checks the button and unchecks every other sibling from the group start up to and including
    // the group end; nothing changes when either end is missing.
    if (!start || !end)
        return;
    for (ref_ptr<CBaseControl> c = start; c; c = GetNextChild(c.Get(), false))
    {
        if (c.Get() == button)
            c->m_dwStyle |= STYLE_CHECKED;
        else
            c->m_dwStyle &= ~STYLE_CHECKED;
        if (c == end)
            break;
    }
}

void CBaseControl::AddChild(CBaseControl* control)
{
    m_Children.push_back(control);
}

void UpdateControlTree(CBaseControl* control, double time, double elapsed)
{
    // Keeps the control alive even if its own update removes it from its parent.
    ref_ptr<CBaseControl> hold = control;
    control->Update(time, elapsed);
    // An update may change the child list: walk by index over what is there now.
    for (size_t i = 0; i < control->GetChildren().size(); ++i)
    {
        ref_ptr<CBaseControl> child = control->GetChildren()[i];
        UpdateControlTree(child.Get(), time, elapsed);
    }
}

Geometry::CRect IntersectRect(const Geometry::CRect& a, const Geometry::CRect& b)
{
    // When the rectangles do not meet, right can fall below left or bottom above top; the callers
    // test the result with IsRectEmpty.
    return Geometry::CRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                           std::min(a.bottom, b.bottom));
}

// ---------------------------------------------------------------------------------------------
// Geometry.

void CBaseControl::Create(CControlsManager* manager, CBaseControl* parent, int x, int y, int width, int height,
                          const char* text, uint32_t style, int id)
{
    // Manager and style are set first because AdjustWindowRect reads them for the insets.
    m_pManager = manager;
    m_dwStyle = style;
    Geometry::CRect insets(0, 0, 0, 0);
    // Applied to an empty rectangle, this gives the frame insets: negative left and top, positive
    // right and bottom. Example: border and an 18-pixel caption give (-1,-19,1,1), so the client
    // origin is (1,19) and a 100x60 control has a 98x40 client area.
    AdjustWindowRect(insets);
    m_ptClientOrigin = Geometry::CPoint(-insets.left, -insets.top);
    const int clientWidth = width + insets.left - insets.right;
    const int clientHeight = height + insets.top - insets.bottom;
    m_rcWindow = Geometry::CRect(x, y, x + width, y + height);
    m_rcClient = Geometry::CRect(0, 0, clientWidth, clientHeight);
    m_pParent = parent;
    m_strText = text ? text : "";
    m_wstrText.Empty();
    m_nID = id;
    m_pFont.Reset();
    m_rcCaret = Geometry::CRect(0, 0, 0, 0);
    // The control joins its parent before its children are created and before the events go out,
    // so handlers see it in the tree.
    if (IsAlive(parent))
        parent->AddChild(this);
    CreateChildControls();
    CControlEvent created;
    created.m_nKind = EVENT_CREATE;
    CControlEvent::Deliver(created, this);
    if (IsAlive(parent))
    {
        CControlEvent child;
        child.m_nKind = EVENT_CHILDCREATED;
        child.m_pControl = this;
        CControlEvent::Deliver(child, parent);
    }
}

void CBaseControl::CreateFromPlaceObject(CControlsManager* manager, CBaseControl* parent,
                                         Graphics::PlaceFile::CPlaceObject* object,
                                         Graphics::PlaceFile::CPlaceObject* relativeTo, const char* text,
                                         uint32_t style, int id)
{
    m_pManager = manager;
    SPlaceObjectRect rect = GetPlaceObjectRect(*object);
    m_pPlaceObject = object;
    // With relativeTo, the position is made relative to that object's top-left, while the size is
    // kept.
    if (relativeTo)
    {
        const SPlaceObjectRect origin = GetPlaceObjectRect(*relativeTo);
        rect.m_nLeft -= origin.m_nLeft;
        rect.m_nTop -= origin.m_nTop;
    }
    Create(manager, parent, rect.m_nLeft, rect.m_nTop, rect.m_nWidth, rect.m_nHeight, text, style, id);
    // The place object's style properties are read after Create, so they override the style
    // argument, but the client area was already sized with the argument's frame bits.
    ReadStyle();
}

void CBaseControl::ReadStyle()
{
    ReadStyleKeywords(BASE_KEYWORDS, std::size(BASE_KEYWORDS));
    if (m_pPlaceObject && m_pPlaceObject->HasProperty(NO_CLIP_KEYWORD))
        m_bNoClip = m_pPlaceObject->GetBoolProperty(NO_CLIP_KEYWORD) ? 1 : 0;
}

void CBaseControl::ReadStyleKeywords(const SStyleKeyword* keywords, size_t count)
{
    if (!m_pPlaceObject)
        return;
    for (size_t i = 0; i < count; ++i)
    {
        if (!m_pPlaceObject->HasProperty(keywords[i].m_pName))
            continue;
        // A present property sets its bits when true and clears them when false; absent keywords
        // leave the bits as they were.
        if (m_pPlaceObject->GetBoolProperty(keywords[i].m_pName))
            m_dwStyle |= keywords[i].m_nBits;
        else
            m_dwStyle &= ~keywords[i].m_nBits;
    }
}

Graphics::PlaceFile::CPlaceSpriteObject* CBaseControl::GetPlaceSpriteObject() const
{
    // Null unless the place object is a sprite object that has a sprite.
    if (!m_pPlaceObject || m_pPlaceObject->GetKind() != PlaceSDK::KIND_SPRITE)
        return nullptr;
    auto* object = &m_pPlaceObject->AsSpriteObject();
    return object->GetSprite() ? object : nullptr;
}

int CBaseControl::GetFrameInset() const
{
    // Each frame part adds its width on every side. Example: border with client edge gives 1 + 2 =
    // 3 pixels.
    return (HasStyle(STYLE_BORDER) ? 1 : 0) + (HasStyle(STYLE_CLIENTEDGE) ? 2 : 0) + (HasStyle(STYLE_THICKFRAME) ? 1 : 0) +
           (HasStyle(STYLE_DLGFRAME) ? 2 : 0);
}

void CBaseControl::AdjustWindowRect(Geometry::CRect& rect)
{
    const int inset = GetFrameInset();
    rect.left -= inset;
    rect.top -= inset;
    rect.right += inset;
    rect.bottom += inset;
    // The caption widens only the top edge, by the manager's caption height or 18 pixels without a
    // manager.
    if (HasStyle(STYLE_CAPTION))
        rect.top -= m_pManager ? m_pManager->m_nCaptionHeight : DEFAULT_CAPTION_HEIGHT;
}

Geometry::CRect CBaseControl::WindowToClientRect(const Geometry::CRect& rect)
{
    Geometry::CRect copy = rect;
    AdjustWindowRect(copy);
    // Applies the insets in reverse: each edge moves by the opposite of what AdjustWindowRect did.
    // Example: border and an 18-pixel caption turn (0,0,100,60) into (1,19,99,59).
    return Geometry::CRect(2 * rect.left - copy.left, 2 * rect.top - copy.top, 2 * rect.right - copy.right,
                           2 * rect.bottom - copy.bottom);
}

void CBaseControl::MoveWindow(int left, int top, int right, int bottom)
{
    // The move offset adds up every change of the top-left corner over all moves.
    m_ptMoveOffset.x += left - m_rcWindow.left;
    m_ptMoveOffset.y += top - m_rcWindow.top;
    m_rcWindow = Geometry::CRect(left, top, right, bottom);
    const Geometry::CRect client = WindowToClientRect(m_rcWindow);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // OnSize runs only when the client size differs from the previous one.
    const bool resized = width != m_rcClient.right || height != m_rcClient.bottom;
    m_rcClient = Geometry::CRect(0, 0, width, height);
    if (resized)
        OnSize(width, height);
}

Geometry::CRect CBaseControl::GetScreenRect() const
{
    // Without a manager, the window rectangle in parent coordinates is returned unchanged.
    if (m_pManager)
        return m_pManager->GetScreenRect(this);
    return m_rcWindow;
}

void CBaseControl::Destroy()
{
    if (m_pManager)
        m_pManager->Destroy(this);
}

int CBaseControl::HitTest(int x, int y)
{
    const int width = m_rcWindow.right - m_rcWindow.left;
    const int height = m_rcWindow.bottom - m_rcWindow.top;
    const int sum = GetFrameInset();
    // Inner edges of the frame, in window coordinates with 0,0 at the window's top-left.
    const int L = sum, T = sum, R = width - sum, B = height - sum;
    if (HasStyle(STYLE_CAPTIONBUTTONS) && m_pManager && m_pManager->GetPainter())
    {
        Geometry::CRect box;
        // The button size comes from the same DrawFrameControl call that DrawFrame uses, so the
        // hit boxes match the drawn buttons.
        m_pManager->GetPainter()->DrawFrameControl(m_pManager->GetDrawContext(), box, 1, 0x2000);
        const int w = box.right - box.left;
        const int h = box.bottom - box.top;
        // Buttons sit 2 pixels below the inner top edge and right-aligned. Example: w = 16 and R =
        // 100 give the close box at x 82..97, the second box at 64..79 and the third at 48..63.
        if (y >= T + 2 && y < T + 2 + h)
        {
            if (x >= R - w - 2 && x < R - 2)
                return HIT_CLOSEBOX;
            if (x >= R - 2 * w - 4 && x < R - w - 4)
                return HIT_SECONDBOX;
            if (x >= R - 3 * w - 4 && x < R - 2 * w - 4)
                return HIT_THIRDBOX;
        }
    }
    // Caption buttons are tested before the caption, and the caption before the frame edges.
    if (HasStyle(STYLE_CAPTION))
    {
        const int caption = m_pManager ? m_pManager->m_nCaptionHeight : DEFAULT_CAPTION_HEIGHT;
        if (x >= L && x < R && y >= T && y < T + caption)
            return HIT_CAPTION;
    }
    if (HasStyle(STYLE_THICKFRAME))
    {
        // With a thick frame, points beyond the inner edges are resize areas: a corner where both
        // coordinates are outside, an edge where one is.
        if (y < T)
            return x < L ? HIT_TOPLEFT : x < R ? HIT_TOP : HIT_TOPRIGHT;
        if (y >= B)
            return x < L ? HIT_BOTTOMLEFT : x < R ? HIT_BOTTOM : HIT_BOTTOMRIGHT;
        if (x < L)
            return HIT_LEFT;
        if (x >= R)
            return HIT_RIGHT;
        return HIT_CLIENT;
    }
    // Without a thick frame, every point counts as client area, frame and caption buttons
    // excepted.
    return HIT_CLIENT;
}

// ---------------------------------------------------------------------------------------------
// Drawing.

void CBaseControl::Draw(CControlsDrawContext& context)
{
    // By default a control draws only its children; painting controls override this.
    DrawChildren(context);
}

void CBaseControl::DrawChildren(CControlsDrawContext& context)
{
    if (!HasStyle(STYLE_VISIBLE))
        return;
    // The context state is saved once and restored after every child, so each child starts from
    // this control's state.
    const Geometry::CPoint savedOrigin = context.GetOrigin();
    const Geometry::CPoint savedParentOrigin = context.GetParentOrigin();
    const Geometry::CRect savedClip = context.GetClip();
    const bool savedClipOn = context.IsClipOn();
    // The clip of this control's client area in desktop coordinates.
    const Geometry::CRect currentClip = context.GetScreenClip();
    const Geometry::CPoint base = savedParentOrigin;
    CControlsManager* manager = m_pManager;

    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        // Held by ref_ptr so the child stays alive while it draws.
        ref_ptr<CBaseControl> child = m_Children[i];
        if (child->m_bHiddenInPass || !child->HasStyle(STYLE_VISIBLE))
            continue;
        Geometry::CPoint origin(0, 0);
        Geometry::CRect clip;
        if (child->HasStyle(STYLE_CHILD))
        {
            // STYLE_CHILD children sit in this control's client area: their origin is the parent
            // origin plus this window's top-left and client origin. They are clipped to the client
            // area, cut further by the current clip when clipping is on.
            origin = Geometry::CPoint(base.x + m_rcWindow.left + m_ptClientOrigin.x,
                                      base.y + m_rcWindow.top + m_ptClientOrigin.y);
            clip = Offset(m_rcClient, origin);
            if (savedClipOn)
                clip = IntersectRect(clip, currentClip);
        }
        else
        {
            const ref_ptr<CBaseControl> desktop = manager ? ref_ptr<CBaseControl>(manager->GetDesktop()) : nullptr;
            // Other children keep origin 0,0 and are clipped only to the desktop's window, or to
            // this control's window without a desktop.
            clip = desktop ? desktop->m_rcWindow : m_rcWindow;
        }
        const bool noClip = child->m_bNoClip != 0;
        const Geometry::CRect window = Offset(child->m_rcWindow, origin);
        const Geometry::CRect frameClip = IntersectRect(window, clip);
        const Geometry::CPoint windowTopLeft(window.left, window.top);
        // The frame is drawn only in a paint pass, with the clip given relative to the child's
        // top-left. A no_clip child draws even with an empty clip, and with clipping turned off.
        if ((noClip || !IsRectEmpty(frameClip)) && child->m_bPaintInPass)
        {
            context.SetState(windowTopLeft, Offset(frameClip, Geometry::CPoint(-window.left, -window.top)), !noClip);
            child->DrawFrame(context);
        }
        const Geometry::CPoint clientTopLeft(window.left + child->m_ptClientOrigin.x,
                                             window.top + child->m_ptClientOrigin.y);
        const Geometry::CRect client(clientTopLeft.x, clientTopLeft.y, clientTopLeft.x + child->m_rcClient.right,
                                     clientTopLeft.y + child->m_rcClient.bottom);
        const Geometry::CRect clientClip = IntersectRect(client, clip);
        if (noClip || !IsRectEmpty(clientClip))
        {
            const Geometry::CRect relative = Offset(clientClip, Geometry::CPoint(-clientTopLeft.x, -clientTopLeft.y));
            context.SetState(clientTopLeft, relative, !noClip);
            context.SetParentOrigin(origin);
            // Outside the paint pass, only its children are visited, so painting descendants of a
            // non-painting control are still drawn.
            if (child->m_bPaintInPass)
                child->Draw(context);
            else
                child->DrawChildren(context);
            // The caret is a filled rectangle in the owner's client coordinates, drawn over its
            // content while the manager shows it.
            if (manager && manager->GetCaretOwner() == child.Get() && manager->IsCaretOn() &&
                !IsRectEmpty(child->m_rcCaret))
            {
                context.SetState(clientTopLeft, relative, !noClip);
                const Geometry::CRect& caret = child->m_rcCaret;
                context.FillRect(manager->m_clrCaret, static_cast<float>(caret.left), static_cast<float>(caret.top),
                                 static_cast<float>(caret.right - caret.left),
                                 static_cast<float>(caret.bottom - caret.top));
                context.Flush();
            }
        }
        context.SetParentOrigin(savedParentOrigin);
        context.SetState(savedOrigin, savedClip, savedClipOn);
    }
    context.SetParentOrigin(savedParentOrigin);
    context.SetState(savedOrigin, savedClip, savedClipOn);
}

void CBaseControl::DrawFrame(CControlsDrawContext& context)
{
    // Nothing is drawn without a frame or caption style, or without a manager to supply the
    // painter.
    if (!HasStyle(STYLE_FRAME_MASK) || !m_pManager)
        return;
    CControlsDrawing* painter = m_pManager->GetPainter();
    const int width = m_rcWindow.right - m_rcWindow.left;
    const int height = m_rcWindow.bottom - m_rcWindow.top;
    Geometry::CRect r(0, 0, width, height);
    auto shrink = [&r](int n) {
        r.left += n;
        r.top += n;
        r.right -= n;
        r.bottom -= n;
    };
    // Each part draws inside the previous one and shrinks the rectangle by the width GetFrameInset
    // counts for it, so drawing and hit testing agree.
    if (HasStyle(STYLE_BORDER))
    {
        context.FillRect(COLOR_BLACK, 0.0f, 0.0f, float(width), 1.0f);
        context.FillRect(COLOR_BLACK, 0.0f, float(height - 1), float(width), 1.0f);
        context.FillRect(COLOR_BLACK, 0.0f, 1.0f, 1.0f, float(height - 2));
        context.FillRect(COLOR_BLACK, float(width - 1), 1.0f, 1.0f, float(height - 2));
        shrink(1);
    }
    if (HasStyle(STYLE_CLIENTEDGE))
    {
        painter->DrawFrame3D(context, r.left, r.top, r.right, r.bottom, true);
        shrink(2);
    }
    if (HasStyle(STYLE_DLGFRAME))
    {
        painter->DrawFrame3D(context, r.left, r.top, r.right, r.bottom, false);
        shrink(2);
    }
    if (HasStyle(STYLE_THICKFRAME))
    {
        const int w = r.right - r.left;
        const int h = r.bottom - r.top;
        context.FillRect(COLOR_FACE, float(r.left), float(r.top), float(w), 1.0f);
        context.FillRect(COLOR_FACE, float(r.left), float(r.bottom - 1), float(w), 1.0f);
        context.FillRect(COLOR_FACE, float(r.left), float(r.top), 1.0f, float(h));
        context.FillRect(COLOR_FACE, float(r.right - 1), float(r.top), 1.0f, float(h));
        shrink(1);
    }
    if (HasStyle(STYLE_CAPTION))
    {
        // The caption fills the inner rectangle's top band at the manager's caption height.
        painter->DrawRect(context, r.left, r.top, r.right, r.top + m_pManager->m_nCaptionHeight, 0);
        context.Flush();
    }
    if (HasStyle(STYLE_CAPTIONBUTTONS))
    {
        Geometry::CRect size;
        painter->DrawFrameControl(context, size, 1, 0x2000);
        const int bw = size.right - size.left;
        const int bh = size.bottom - size.top;
        // The three buttons match HitTest's boxes: the close box 2 pixels in from the right, the
        // second box one button plus 2 pixels further left, and the third one button further
        // still. Bits 1, 2 and 4 of the pressed mask each add 0x200 to their button's state.
        Geometry::CRect box(r.right - bw - 2, r.top + 2, r.right - 2, r.top + 2 + bh);
        painter->DrawFrameControl(context, box, 1, 0 | ((m_nPressedCaptionButtons & 1) ? 0x200 : 0));
        box = Geometry::CRect(box.left - bw - 2, box.top, box.right - bw - 2, box.bottom);
        Geometry::CRect second = box;
        painter->DrawFrameControl(context, second, 1, 2 | ((m_nPressedCaptionButtons & 2) ? 0x200 : 0));
        box = Geometry::CRect(box.left - bw, box.top, box.right - bw, box.bottom);
        painter->DrawFrameControl(context, box, 1, 3 | ((m_nPressedCaptionButtons & 4) ? 0x200 : 0));
    }
    // Flushes once more so everything queued for the frame is drawn before the content.
    context.Flush();
}

} // namespace Controls
} // namespace Engine
