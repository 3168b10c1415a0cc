#pragma once
// The painter of the classic 3-D look: edges, raised and sunken frames, push-button faces, the
// caption gradient and frame controls (caption boxes, scroll arrows, check and radio indicators),
// drawn as filled one-pixel rectangles through the draw context and as glyphs of the manager's
// symbol font. Coordinates are relative to the context's origin; colours are ARGB words.

#include "engine/core/Rect.h"

namespace Engine
{
namespace Controls
{

class CControlsDrawContext;
class CControlsManager;

// Frame-control types and state bits of DrawFrameControl.
constexpr int DFC_CAPTION = 1;
constexpr int DFC_SCROLL = 3;
constexpr int DFC_BUTTON = 4;
constexpr int DFCS_BUTTONRADIO = 4;
constexpr int DFCS_INACTIVE = 0x100;
constexpr int DFCS_PUSHED = 0x200;
constexpr int DFCS_CHECKED = 0x400;
constexpr int DFCS_TRANSPARENT = 0x800;
constexpr int DFCS_MEASURE = 0x2000;
constexpr int DFCS_FLAT = 0x4000;
constexpr int DFCS_MONO = 0x8000;

// Edge types and flags of DrawEdge.
constexpr int EDGE_RAISED = 5;
constexpr int EDGE_SUNKEN = 10;
constexpr int BF_LEFT = 1;
constexpr int BF_TOP = 2;
constexpr int BF_RIGHT = 4;
constexpr int BF_BOTTOM = 8;
constexpr int BF_RECT = 0xF;
constexpr int BF_MIDDLE = 0x800;
constexpr int BF_SOFT = 0x1000;
constexpr int BF_ADJUST = 0x2000;
constexpr int BF_FLAT = 0x4000;
constexpr int BF_MONO = 0x8000;

// Colours the painter uses directly.
constexpr uint32_t COLOR_BLACK = 0xFF000000u;
constexpr uint32_t COLOR_WHITE = 0xFFFFFFFFu;
constexpr uint32_t COLOR_SHADOW = 0xFF808080u;
constexpr uint32_t COLOR_FACE = 0xFFC8D0D4u;

class CControlsDrawing
{
public:
    // The reflected states of frame controls.
    enum CFrameControlDrawingFlags : int
    {
        C_DFCS_CAPTIONCLOSE = 0,
    };

    virtual ~CControlsDrawing() = default;
    virtual void DrawEdge(CControlsDrawContext& context, int left, int top, int right, int bottom, int edge,
                          int flags) = 0;
    // The caption gradient; the last argument is not used.
    virtual void DrawRect(CControlsDrawContext& context, int left, int top, int right, int bottom, int unused) = 0;
    virtual void DrawButton(CControlsDrawContext& context, int left, int top, int right, int bottom,
                            bool pressed) = 0;
    virtual void DrawFrame3D(CControlsDrawContext& context, int left, int top, int right, int bottom,
                             bool sunken) = 0;
    // With DFCS_MEASURE only the size is computed: the rectangle becomes (0, 0, width, height).
    virtual void DrawFrameControl(CControlsDrawContext& context, Geometry::CRect& rect, int type, int state) = 0;
};

class CStdControlsDrawing : public CControlsDrawing
{
public:
    explicit CStdControlsDrawing(CControlsManager* manager) : m_pManager(manager) {}

    void DrawEdge(CControlsDrawContext& context, int left, int top, int right, int bottom, int edge,
                  int flags) override;
    void DrawRect(CControlsDrawContext& context, int left, int top, int right, int bottom, int unused) override;
    void DrawButton(CControlsDrawContext& context, int left, int top, int right, int bottom, bool pressed) override;
    void DrawFrame3D(CControlsDrawContext& context, int left, int top, int right, int bottom, bool sunken) override;
    void DrawFrameControl(CControlsDrawContext& context, Geometry::CRect& rect, int type, int state) override;

    // The glyph of a frame control, -1 for none (type 4 has layers instead).
    static int GetFrameControlGlyph(int type, int state);

private:
    void DrawFrameLines(CControlsDrawContext& context, int left, int top, int right, int bottom,
                        uint32_t outerTopLeft, uint32_t innerTopLeft, uint32_t outerBottomRight,
                        uint32_t innerBottomRight);
    void DrawCheckLayers(CControlsDrawContext& context, Geometry::CRect& rect, int state);
    uint32_t Color(int index) const;

    CControlsManager* m_pManager;
};

} // namespace Controls
} // namespace Engine
