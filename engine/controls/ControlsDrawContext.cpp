/*
 * Keeps one origin and one clip rectangle, the clip held relative to the origin, and hands both to
 * the sprite batch and the line drawer. The text renderer queues through the same batch, so it
 * follows the same offset and clip. Every state change goes through SetState, which flushes the
 * queue before storing the new values and applying them. PushClip records the state it replaces so
 * that PopClip can restore it; Reset empties that stack. The fill, place-object and text helpers
 * only queue into the batch, and Flush or the next state change draws them.
 */
#include "engine/controls/ControlsDrawContext.h"

#include "engine/controls/BaseControl.h"
#include "engine/graphics/Graphics.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/sprites/Font.h"

namespace Engine
{
namespace Controls
{

namespace
{
// The tab width of text measured for the controls.
constexpr float TAB_WIDTH = 16.0f;
} // namespace

// The text renderer is built on m_Batch, which works because m_Batch is declared before it and so
// is constructed first.
CControlsDrawContext::CControlsDrawContext(Graphics::CGraphics* graphics, CControlsManager* manager)
    : m_pGraphics(graphics), m_pManager(manager), m_Batch(graphics, Graphics::BATCH_IN_ORDER), m_TextRenderer(&m_Batch),
      m_LineDrawer(graphics), m_pSolid(new Graphics::CPlainSprite(graphics)), m_bClip(false)
{
}

CControlsDrawContext::~CControlsDrawContext()
{
    m_ClipStack.clear();
}

void CControlsDrawContext::Reset()
{
    m_ClipStack.clear();
    // Only the origin is zeroed; the clip keeps its old values with clipping off. The parent
    // origin is reset separately.
    SetState(Geometry::CPoint(0, 0), m_rcClip, false);
    m_ptParentOrigin = Geometry::CPoint(0, 0);
}

void CControlsDrawContext::PushClip(int dx, int dy, int left, int top, int right, int bottom)
{
    SClipEntry entry;
    entry.m_ptSavedOrigin = m_ptOrigin;
    entry.m_rcSavedClip = m_rcClip;
    entry.m_bSavedClip = m_bClip;
    Geometry::CPoint origin;
    Geometry::CRect clip = m_rcClip;
    // Example: origin (10, 20), clip (0, 0, 100, 50), PushClip(5, 5, 0, 0, 200, 200). The origin
    // becomes (15, 25), the old clip seen from it is (-5, -5, 95, 45), and the intersection gives
    // (0, 0, 95, 45).
    if (m_bClip)
    {
        origin = Geometry::CPoint(m_ptOrigin.x + dx, m_ptOrigin.y + dy);
        const Geometry::CRect old(m_rcClip.left - dx, m_rcClip.top - dy, m_rcClip.right - dx, m_rcClip.bottom - dy);
        clip = IntersectRect(Geometry::CRect(left, top, right, bottom), old);
    }
    else
    {
        // Unlike the clipped case, (dx, dy) is taken as absolute. The given rectangle is ignored
        // and the previous clip values are kept.
        origin = Geometry::CPoint(dx, dy);
    }
    entry.m_ptOrigin = origin;
    entry.m_rcClip = clip;
    m_ClipStack.push_back(entry);
    SetState(origin, clip, true);
}

bool CControlsDrawContext::PopClip()
{
    if (m_ClipStack.empty())
        return false;
    // Copied before pop_back, which would otherwise leave a dangling reference.
    const SClipEntry entry = m_ClipStack.back();
    m_ClipStack.pop_back();
    SetState(entry.m_ptSavedOrigin, entry.m_rcSavedClip, entry.m_bSavedClip);
    return true;
}

void CControlsDrawContext::SetState(const Geometry::CPoint& origin, const Geometry::CRect& clip, bool clipOn)
{
    // Flushed first, so commands already queued draw with the old offset and clip.
    m_Batch.FlushIfBatching();
    m_ptOrigin = origin;
    m_rcClip = clip;
    m_bClip = clipOn;
    Apply();
}

Geometry::CRect CControlsDrawContext::GetScreenClip() const
{
    // Example: origin (15, 25) with clip (0, 0, 95, 45) gives (15, 25, 110, 70).
    return Geometry::CRect(m_rcClip.left + m_ptOrigin.x, m_rcClip.top + m_ptOrigin.y, m_rcClip.right + m_ptOrigin.x,
                           m_rcClip.bottom + m_ptOrigin.y);
}

void CControlsDrawContext::Apply()
{
    const float x = static_cast<float>(m_ptOrigin.x);
    const float y = static_cast<float>(m_ptOrigin.y);
    const float clipX = static_cast<float>(m_rcClip.left);
    const float clipY = static_cast<float>(m_rcClip.top);
    const float clipWidth = static_cast<float>(m_rcClip.right - m_rcClip.left);
    const float clipHeight = static_cast<float>(m_rcClip.bottom - m_rcClip.top);
    m_Batch.SetOffset(x, y);
    m_Batch.EnableClip(m_bClip);
    m_LineDrawer.SetOffset(x, y, 0.0f);
    m_LineDrawer.EnableClip(m_bClip);
    // The rectangle is passed as x, y, width and height, and only while clipping is on.
    if (m_bClip)
    {
        m_Batch.SetClipRect(clipX, clipY, clipWidth, clipHeight);
        m_LineDrawer.SetClipRect(clipX, clipY, clipWidth, clipHeight);
    }
}

void CControlsDrawContext::EnableAlphaBlend()
{
    // Without a graphics object, only SetAlphaBlendFactors runs, and it also checks for null.
    if (m_pGraphics)
        m_pGraphics->EnableAlphaBlend();
    SetAlphaBlendFactors();
}

void CControlsDrawContext::DisableAlphaBlend()
{
    if (m_pGraphics)
        m_pGraphics->DisableState(Graphics::RS_ALPHA_BLEND);
}

void CControlsDrawContext::SetAlphaBlendFactors()
{
    if (m_pGraphics)
        m_pGraphics->SetBlendPair(Graphics::BLEND_SRC_ALPHA, Graphics::BLEND_INV_SRC_ALPHA);
}

void CControlsDrawContext::FillRect(uint32_t color, float x, float y, float width, float height)
{
    // The plain sprite is scaled to the rectangle and tinted with `color`.
    m_Batch.DrawColoredScaled(color, m_pSolid.Get(), x, y, width, height);
}

void CControlsDrawContext::FillRectWithFlags(uint32_t color, float x, float y, float width, float height,
                                             uint32_t flags)
{
    m_Batch.DrawColoredScaledWithFlags(color, m_pSolid.Get(), x, y, width, height, flags);
}

void CControlsDrawContext::FillGradient(int x, int y, int width, int height)
{
    m_Batch.DrawWithGradient(m_pSolid.Get(), x, y, width, height);
}

void CControlsDrawContext::Flush()
{
    m_Batch.FlushIfBatching();
}

void CControlsDrawContext::DrawPlaceObject(Graphics::PlaceFile::CPlaceObject& object, int x, int y, float alpha)
{
    const SPlaceObjectRect rect = GetPlaceObjectRect(object);
    // The object's own top-left is subtracted, so its corner lands on (x, y) whatever its layout
    // position.
    object.DrawToBatch(m_Batch, static_cast<float>(x - rect.m_nLeft), static_cast<float>(y - rect.m_nTop), true, alpha);
}

float CControlsDrawContext::GetTextWidth(const Graphics::CFont* font, const CString& text, float scale)
{
    if (!font)
        return 0.0f;
    return font->GetTextWidth(text.GetString(), TAB_WIDTH, scale);
}

float CControlsDrawContext::GetTextWidthW(const Graphics::CFont* font, const CWideString& text, int count)
{
    if (!font)
        return 0.0f;
    // `count` limits the characters measured; the scale is fixed at 1.
    return font->GetTextWidthW(text.GetString(), TAB_WIDTH, count, 1.0f);
}

void CControlsDrawContext::DrawText(Graphics::CFont* font, const CWideString& text, float x, float y, float width,
                                    float height, uint32_t color, uint32_t alignment)
{
    // Font and colour are set on every call, because the renderer is shared through
    // GetTextRenderer.
    m_TextRenderer.SetFont(font);
    m_TextRenderer.SetColor(color);
    m_TextRenderer.DrawText(x, y, text.GetString(), text.GetLength(), width, height, 1.0f, 1.0f, alignment, 0);
}

} // namespace Controls
} // namespace Engine
