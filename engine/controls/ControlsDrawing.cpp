/*
 * A classic 3D painter that draws frames, buttons, edges and indicators. Lines and fills are solid
 * rectangles queued into the draw context's batch, and symbols are glyphs of the manager's symbol
 * font. Colours come either as fixed constants or as indexes into the manager's m_Colors table.
 * DrawEdge maps an edge type and flags through EDGE_TABLES to four colour indexes, draws the outer
 * lines and then the inner ones, and may shrink the rectangle and fill the middle.
 * DrawFrameControl builds on DrawEdge and adds a centred glyph. With DFCS_MEASURE set, the needed
 * size is written into the rectangle instead of drawing.
 */
#include "engine/controls/ControlsDrawing.h"

#include "engine/controls/ControlsDrawContext.h"
#include "engine/controls/ControlsManager.h"
#include "engine/sprites/Font.h"
#include "engine/sprites/Sprite.h"

namespace Engine
{
namespace Controls
{

namespace
{

// Colour-table indexes of the edges by edge type (bits 1 raised outer, 2 sunken outer, 4 raised
// inner, 8 sunken inner); -1: no line.
enum EEdgeTable
{
    TABLE_LT_INNER = 0,
    TABLE_LT_OUTER = 1,
    TABLE_RB_INNER = 2,
    TABLE_RB_OUTER = 3,
    TABLE_LT_INNER_SOFT = 4,
    TABLE_LT_OUTER_SOFT = 5,
    TABLE_OUTER_MONO = 6,
    TABLE_INNER_MONO = 7,
    TABLE_OUTER_FLAT = 8,
    TABLE_INNER_FLAT = 9,
};
// Indexed as [EEdgeTable row][edge & 15]. Each entry is an index into the manager's colour table,
// or -1.
constexpr int EDGE_TABLES[10][16] = {
    {-1, -1, -1, -1, -1, 20, 20, -1, -1, 21, 21, -1, -1, -1, -1, -1},
    {-1, 22, 16, -1, 20, 22, 16, -1, 21, 22, 16, -1, -1, 22, 16, -1},
    {-1, -1, -1, -1, -1, 16, 16, -1, -1, 22, 22, -1, -1, -1, -1, -1},
    {-1, 21, 20, -1, 16, 21, 20, -1, 22, 21, 20, -1, -1, 21, 20, -1},
    {-1, -1, -1, -1, -1, 22, 22, -1, -1, 16, 16, -1, -1, -1, -1, -1},
    {-1, 20, 21, -1, 22, 20, 21, -1, 16, 20, 21, -1, -1, 20, 21, -1},
    {-1, 6, 6, 6, 5, 6, 6, 6, 5, 6, 6, 6, 5, 6, 6, 6},
    {-1, -1, -1, -1, -1, 5, 5, 5, -1, 5, 5, 5, -1, 5, 5, 5},
    {-1, 16, 16, 16, 15, 16, 16, 16, 15, 16, 16, 16, 15, 16, 16, 16},
    {-1, -1, -1, -1, -1, 15, 15, 15, -1, 15, 15, 15, -1, 15, 15, 15},
};

// Colour-table entries the painter fills with.
constexpr int COLOR_INDEX_WINDOW = 5;
// Used for flat inner lines and for the middle fill of non-mono edges.
constexpr int COLOR_INDEX_BUTTON_FACE = 15;

// The layers of the check and radio indicators, and the indicator glyph.
constexpr int RADIO_GLYPHS[6] = {110, 106, 107, 108, 109, 105};
// Entries 0 to 4 are the layers drawn in order; entry 5 is the mark, drawn only when checked.
constexpr int CHECK_GLYPHS[6] = {103, 99, 100, 101, 102, 98};
// One colour per layer, matching glyph entries 0 to 4.
constexpr uint32_t LAYER_COLORS[5] = {COLOR_WHITE, COLOR_SHADOW, COLOR_WHITE, COLOR_BLACK, COLOR_FACE};

// The glyph size of a frame control without a usable symbol font.
constexpr int DEFAULT_GLYPH_SIZE = 10;

void Line(CControlsDrawContext& context, int x, int y, int width, int height, uint32_t color)
{
    context.FillRect(color, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                     static_cast<float>(height));
}

// A line whose colour-table index may be -1 (none).
void IndexedLine(CControlsDrawContext& context, int x, int y, int width, int height, int index,
                 const CControlsManager* manager)
{
    if (index >= 0)
        Line(context, x, y, width, height, manager->m_Colors[index]);
}

// Queues one glyph of the font at (x, y).
void DrawGlyph(CControlsDrawContext& context, Graphics::CFont* font, int character, int x, int y, uint32_t color)
{
    // A missing glyph, a negative frame or a font without a glyph sprite draws nothing. Otherwise
    // the font's shared glyph sprite is switched to this glyph's frame.
    const Graphics::CFont::SGlyph* glyph = font->FindGlyph(static_cast<char16_t>(character));
    Graphics::CSprite* sprite = font->GetGlyphSprite();
    if (!glyph || glyph->m_nFrame < 0 || !sprite)
        return;
    sprite->SetFrame(glyph->m_nFrame);
    context.GetSpriteBatch().DrawColored(color, sprite, static_cast<float>(x), static_cast<float>(y));
}

} // namespace

uint32_t CStdControlsDrawing::Color(int index) const
{
    return m_pManager->m_Colors[index];
}

int CStdControlsDrawing::GetFrameControlGlyph(int type, int state)
{
    // Only the low byte of `state` picks the glyph; any other type gives -1.
    const int kind = state & 0xFF;
    if (type == DFC_CAPTION)
    {
        static constexpr int CAPTION_GLYPHS[5] = {114, 50, 49, 48, 115};
        return kind <= 4 ? CAPTION_GLYPHS[kind] : -1;
    }
    if (type == DFC_SCROLL)
    {
        // Kind 4 has no scroll glyph.
        static constexpr int SCROLL_GLYPHS[6] = {53, 54, 51, 52, -1, 55};
        return kind <= 5 ? SCROLL_GLYPHS[kind] : -1;
    }
    return -1;
}

void CStdControlsDrawing::DrawFrameLines(CControlsDrawContext& context, int left, int top, int right, int bottom,
                                         uint32_t outerTopLeft, uint32_t innerTopLeft, uint32_t outerBottomRight,
                                         uint32_t innerBottomRight)
{
    const int w = right - left;
    const int h = bottom - top;
    // The outer ring is drawn first, then the inner ring. The top and left lines stop short, so
    // the right and bottom lines cover the corners. Example for (0, 0, 10, 6): outer top at (0, 0)
    // width 9, outer right at (9, 0) height 6.
    Line(context, left, top, w - 1, 1, outerTopLeft);
    Line(context, left, top + 1, 1, h - 2, outerTopLeft);
    Line(context, left + 1, top + 1, w - 2, 1, innerTopLeft);
    Line(context, left + 1, top + 2, 1, h - 3, innerTopLeft);
    Line(context, left, top + h - 1, w - 1, 1, outerBottomRight);
    Line(context, left + w - 1, top, 1, h, outerBottomRight);
    Line(context, left + 1, top + h - 2, w - 3, 1, innerBottomRight);
    Line(context, left + w - 2, top + 1, 1, h - 2, innerBottomRight);
}

void CStdControlsDrawing::DrawFrame3D(CControlsDrawContext& context, int left, int top, int right, int bottom,
                                      bool sunken)
{
    // Sunken swaps the light and dark sides: dark colours go top-left, light colours bottom-right.
    if (sunken)
        DrawFrameLines(context, left, top, right, bottom, COLOR_SHADOW, COLOR_BLACK, COLOR_WHITE, COLOR_FACE);
    else
        DrawFrameLines(context, left, top, right, bottom, COLOR_FACE, COLOR_WHITE, COLOR_BLACK, COLOR_SHADOW);
    context.Flush();
}

void CStdControlsDrawing::DrawButton(CControlsDrawContext& context, int left, int top, int right, int bottom,
                                     bool pressed)
{
    // The face fills the inside of the 2-pixel frame. Pressing changes only the top-left colours.
    Line(context, left + 2, top + 2, right - left - 4, bottom - top - 4, COLOR_FACE);
    DrawFrameLines(context, left, top, right, bottom, pressed ? COLOR_BLACK : COLOR_FACE,
                   pressed ? COLOR_SHADOW : COLOR_WHITE, COLOR_BLACK, COLOR_SHADOW);
    context.Flush();
}

void CStdControlsDrawing::DrawRect(CControlsDrawContext& context, int left, int top, int right, int bottom, int)
{
    context.FillGradient(left, top, right - left, bottom - top);
    context.Flush();
}

void CStdControlsDrawing::DrawEdge(CControlsDrawContext& context, int left, int top, int right, int bottom, int edge,
                                   int flags)
{
    // Only the low four bits select the table column.
    const int type = edge & 15;
    const bool mono = (flags & BF_MONO) != 0;
    const bool flat = (flags & BF_FLAT) != 0;
    const bool soft = (flags & BF_SOFT) != 0;
    int ltInner, ltOuter, rbInner, rbOuter;
    // Mono takes precedence over flat, and flat over soft; soft changes only the top-left rows.
    if (mono)
    {
        ltInner = rbInner = EDGE_TABLES[TABLE_INNER_MONO][type];
        ltOuter = rbOuter = EDGE_TABLES[TABLE_OUTER_MONO][type];
    }
    else if (flat)
    {
        ltOuter = rbOuter = EDGE_TABLES[TABLE_OUTER_FLAT][type];
        // Flat inner lines use the button face wherever the table has a line.
        ltInner = rbInner = EDGE_TABLES[TABLE_INNER_FLAT][type] != -1 ? COLOR_INDEX_BUTTON_FACE : -1;
    }
    else
    {
        ltInner = EDGE_TABLES[soft ? TABLE_LT_INNER_SOFT : TABLE_LT_INNER][type];
        ltOuter = EDGE_TABLES[soft ? TABLE_LT_OUTER_SOFT : TABLE_LT_OUTER][type];
        rbInner = EDGE_TABLES[TABLE_RB_INNER][type];
        rbOuter = EDGE_TABLES[TABLE_RB_OUTER][type];
    }

    const bool l = (flags & BF_LEFT) != 0;
    const bool t = (flags & BF_TOP) != 0;
    const bool r = (flags & BF_RIGHT) != 0;
    const bool b = (flags & BF_BOTTOM) != 0;
    // Each corner flag is 1 when both sides meeting at that corner are drawn. The inner lines are
    // shortened there so they stop at the outer lines. Example: all four sides with w = 10 give an
    // inner top from left + 1 of width 8.
    const int a = l && b ? 1 : 0;
    const int bb = t && r ? 1 : 0;
    const int c = r && b ? 1 : 0;
    const int d = l && t ? 1 : 0;
    const int w = right - left;
    const int h = bottom - top;
    const CControlsManager* manager = m_pManager;

    if (t)
        IndexedLine(context, left, top, w, 1, ltOuter, manager);
    if (l)
        IndexedLine(context, left, top, 1, h, ltOuter, manager);
    if (b)
        IndexedLine(context, left - 1, bottom - 1, w, 1, rbOuter, manager);
    if (r)
        IndexedLine(context, right - 1, top, 1, h, rbOuter, manager);

    if (t)
        IndexedLine(context, left + d, top + 1, w - bb - d, 1, ltInner, manager);
    if (l)
        IndexedLine(context, left + 1, top + d, 1, h - d - a, ltInner, manager);
    if (b)
        IndexedLine(context, left + a - 1, bottom - 2, w - c - a, 1, rbInner, manager);
    if (r)
        IndexedLine(context, right - 2, top + bb, 1, h - c - bb, rbInner, manager);

    const bool middle = (flags & BF_MIDDLE) != 0;
    const bool adjust = (flags & BF_ADJUST) != 0;
    // A type with both outer bits or both inner bits set is filled only when flat or mono.
    // Example: type 3 with BF_MIDDLE alone is not filled.
    const bool fillable = !((type & 3) == 3 || (type & 12) == 12) || flat || mono;
    if ((middle && fillable) || adjust)
    {
        // n counts the rings present (0 to 2) and shrinks each drawn side by it. These are local
        // copies, so they move only the middle fill.
        const int n = (EDGE_TABLES[TABLE_OUTER_MONO][type] != -1 ? 1 : 0) +
                      (EDGE_TABLES[TABLE_INNER_MONO][type] != -1 ? 1 : 0);
        if (l)
            left += n;
        if (t)
            top += n;
        if (r)
            right -= n;
        if (b)
            bottom -= n;
        if (middle && fillable)
            Line(context, left, top, right - left, bottom - top,
                 Color(mono ? COLOR_INDEX_WINDOW : COLOR_INDEX_BUTTON_FACE));
    }
    // With BF_ADJUST the lines stay queued for a later flush.
    if (!adjust)
        context.Flush();
}

void CStdControlsDrawing::DrawCheckLayers(CControlsDrawContext& context, Geometry::CRect& rect, int state)
{
    Graphics::CFont* font = m_pManager->GetSymbolFont();
    if (!font)
        return;
    // Radio glyphs when the low byte is DFCS_BUTTONRADIO, check glyphs otherwise.
    const int* glyphs = (state & 0xFF) == DFCS_BUTTONRADIO ? RADIO_GLYPHS : CHECK_GLYPHS;
    const int boxWidth = font->GetCharWidth(static_cast<char16_t>(glyphs[0]));
    const int boxHeight = font->GetLineHeight();
    if (state & DFCS_MEASURE)
    {
        // The size is the first layer's glyph width by the font's line height.
        rect = Geometry::CRect(0, 0, boxWidth, boxHeight);
        return;
    }
    // Centred with integer division. Example: a rect 20 wide with a box of 13 gives x = left + 3.
    const int x = rect.left + (rect.right - rect.left - boxWidth) / 2;
    const int y = rect.top + (rect.bottom - rect.top - boxHeight) / 2;
    context.EnableAlphaBlend();
    for (int layer = 0; layer < 5; ++layer)
    {
        // An inactive indicator skips layer 0.
        if (layer == 0 && (state & DFCS_INACTIVE))
            continue;
        DrawGlyph(context, font, glyphs[layer], x, y, LAYER_COLORS[layer]);
    }
    if (state & DFCS_CHECKED)
        DrawGlyph(context, font, glyphs[5], x, y, COLOR_BLACK);
    // Flushed before blending is switched off, so the queued glyphs draw with blending.
    context.Flush();
    context.DisableAlphaBlend();
}

void CStdControlsDrawing::DrawFrameControl(CControlsDrawContext& context, Geometry::CRect& rect, int type, int state)
{
    if (type == DFC_BUTTON)
    {
        // Every button kind goes to the check layers, measuring included.
        DrawCheckLayers(context, rect, state);
        return;
    }
    const bool measure = (state & DFCS_MEASURE) != 0;
    if (!measure)
    {
        // Pushed, checked or flat state gives a sunken edge.
        const int edge = (state & (DFCS_PUSHED | DFCS_CHECKED | DFCS_FLAT)) ? EDGE_SUNKEN : EDGE_RAISED;
        int flags;
        // The mono and checked cases set no BF_MIDDLE, so no fill; otherwise the middle is filled
        // unless DFCS_TRANSPARENT.
        if (state & DFCS_MONO)
            flags = BF_MONO | BF_ADJUST | BF_RECT;
        else if (state & DFCS_CHECKED)
            flags = (state & DFCS_FLAT) | BF_SOFT | BF_ADJUST | BF_RECT;
        else
            flags = ((state & DFCS_TRANSPARENT) ? 0 : BF_MIDDLE) | (state & DFCS_FLAT) | BF_RECT;
        DrawEdge(context, rect.left, rect.top, rect.right, rect.bottom, edge, flags);
    }
    const int glyph = GetFrameControlGlyph(type, state);
    if (glyph < 0)
        return;
    Graphics::CFont* font = m_pManager->GetSymbolFont();
    // The default size applies only to measuring; drawing stops without a font.
    int glyphWidth = DEFAULT_GLYPH_SIZE;
    int glyphHeight = DEFAULT_GLYPH_SIZE;
    if (font)
    {
        glyphWidth = font->GetCharWidth(static_cast<char16_t>(glyph));
        glyphHeight = font->GetLineHeight();
    }
    if (measure)
    {
        // Example: an 8 by 12 glyph measures (0, 0, 14, 15).
        rect = Geometry::CRect(0, 0, glyphWidth + 6, glyphHeight + 3);
        return;
    }
    if (!font)
        return;
    // A pushed state shifts the glyph one pixel right and down.
    const int pushed = (state & DFCS_PUSHED) ? 1 : 0;
    DrawGlyph(context, font, glyph, rect.left + (rect.right - rect.left - glyphWidth) / 2 + pushed,
              rect.top + (rect.bottom - rect.top - glyphHeight) / 2 + pushed, COLOR_BLACK);
    context.Flush();
}

} // namespace Controls
} // namespace Engine
