#pragma once
// The draw context of a control tree: a sprite batch, a text renderer that queues into it and a
// line drawer, all placed at the current origin (the desktop position of what is being drawn) and
// clipped to the current clip rectangle, which is kept relative to the origin. The tree pass
// (CBaseControl::Draw) moves the origin and clip from control to control; PushClip and PopClip
// nest changes on a stack. Every change of origin or clip first draws what is queued, so that
// queued commands are drawn where they were meant to be.

#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/graphics/LineBatch.h"
#include "engine/graphics/SpriteBatch.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/sprites/TextRenderer.h"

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
}
} // namespace Graphics

namespace Controls
{

class CControlsManager;

class CControlsDrawContext
{
public:
    // One PushClip: the origin and clip it set, and the state saved before it.
    struct SClipEntry
    {
        Geometry::CPoint m_ptOrigin;
        Geometry::CRect m_rcClip;
        Geometry::CPoint m_ptSavedOrigin;
        Geometry::CRect m_rcSavedClip;
        bool m_bSavedClip;
    };

    CControlsDrawContext(Graphics::CGraphics* graphics, CControlsManager* manager);
    ~CControlsDrawContext();
    CControlsDrawContext(const CControlsDrawContext&) = delete;
    CControlsDrawContext& operator=(const CControlsDrawContext&) = delete;

    // Empties the clip stack, switches clipping off and puts the origins at (0, 0).
    void Reset();
    // With clipping on, the origin moves by (dx, dy) and the clip becomes the rectangle (relative
    // to the new origin) within the old clip; with clipping off the origin becomes (dx, dy) and the
    // clip keeps its values. Clipping is on afterwards.
    void PushClip(int dx, int dy, int left, int top, int right, int bottom);
    // Restores the state saved by the last PushClip and removes its entry; false (nothing
    // changes) when the stack is empty.
    bool PopClip();
    int GetClipDepth() const { return static_cast<int>(m_ClipStack.size()); }

    // Sets origin, clip (relative to the origin) and clip flag, and applies them.
    void SetState(const Geometry::CPoint& origin, const Geometry::CRect& clip, bool clipOn);
    const Geometry::CPoint& GetOrigin() const { return m_ptOrigin; }
    const Geometry::CRect& GetClip() const { return m_rcClip; }
    bool IsClipOn() const { return m_bClip; }
    // The clip in desktop coordinates.
    Geometry::CRect GetScreenClip() const;
    const Geometry::CPoint& GetParentOrigin() const { return m_ptParentOrigin; }
    void SetParentOrigin(const Geometry::CPoint& origin) { m_ptParentOrigin = origin; }

    // Blending on the graphics object: on (with source alpha, inverse source alpha) or off.
    void EnableAlphaBlend();
    void DisableAlphaBlend();
    void SetAlphaBlendFactors();

    // A solid rectangle relative to the origin.
    void FillRect(uint32_t color, float x, float y, float width, float height);
    void FillRectWithFlags(uint32_t color, float x, float y, float width, float height, uint32_t flags);
    // The caption gradient over a rectangle.
    void FillGradient(int x, int y, int width, int height);
    // Draws what is queued.
    void Flush();
    // Queues a place object into the batch so that its rounded top-left corner lands on (x, y)
    // relative to the origin, at the alpha. An object hidden in its layout is drawn all the same:
    // the control shows it.
    void DrawPlaceObject(Graphics::PlaceFile::CPlaceObject& object, int x, int y, float alpha);

    // The width of UTF-8 text in a font at a scale; 0 without a font.
    static float GetTextWidth(const Graphics::CFont* font, const CString& text, float scale);
    // The width of the first `count` wide characters in a font at scale 1; 0 without a font.
    static float GetTextWidthW(const Graphics::CFont* font, const CWideString& text, int count);
    // Wide text through the text renderer, relative to the origin.
    void DrawText(Graphics::CFont* font, const CWideString& text, float x, float y, float width, float height,
                  uint32_t color, uint32_t alignment);

    Graphics::CGraphics* GetGraphics() const { return m_pGraphics; }
    CControlsManager* GetManager() const { return m_pManager; }
    Graphics::CSpriteBatch& GetSpriteBatch() { return m_Batch; }
    Graphics::CTextRenderer& GetTextRenderer() { return m_TextRenderer; }
    Graphics::CLineDrawer& GetLineDrawer() { return m_LineDrawer; }

private:
    void Apply();

    Graphics::CGraphics* m_pGraphics;
    CControlsManager* m_pManager;
    Graphics::CSpriteBatch m_Batch;
    Graphics::CTextRenderer m_TextRenderer;
    Graphics::CLineDrawer m_LineDrawer;
    // The untextured source of solid rectangles.
    ref_ptr<Graphics::CPlainSprite> m_pSolid;
    Geometry::CPoint m_ptOrigin;
    Geometry::CPoint m_ptParentOrigin;
    Geometry::CRect m_rcClip;
    bool m_bClip;
    std::vector<SClipEntry> m_ClipStack;
};

} // namespace Controls
} // namespace Engine
