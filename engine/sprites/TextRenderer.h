#pragma once
// Text layout and drawing with bitmap fonts (Font.h). CTextRenderer lays UTF-16 text out in a box
// with horizontal and vertical alignment, optional word wrapping by the Unicode line-breaking rules
// (LineBreak.h) and optional justification, and queues one sprite command per glyph into a
// CSpriteBatch. The same layout measures text without drawing it, or collects the glyphs it would
// draw for the caller to place itself.
//
// Main thread only: the break codes, segments and pieces of a wrapped layout live in buffers that
// every renderer shares and reuses.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/graphics/SpriteBatch.h"

#include <cstdint>
#include <vector>

namespace Engine
{
namespace Graphics
{

class CFont;
class CGraphics;
class CSprite;

// Layout flags of CTextRenderer::DrawText.
enum ETextLayoutFlags : uint32_t
{
    // Each line centred in the box width.
    TEXT_CENTER = 0x1,
    // Each line against the box's right edge.
    TEXT_RIGHT = 0x2,
    // Wrapped lines spread over the box width (with TEXT_WORD_WRAP).
    TEXT_JUSTIFY = 0x4,
    // The block against the bottom of the box height.
    TEXT_BOTTOM = 0x10,
    // The block centred in the box height (as is any value of TEXT_VERTICAL_MASK but TEXT_BOTTOM).
    TEXT_VCENTER = 0x20,
    TEXT_WORD_WRAP = 0x40,
    // Nothing is queued; the measured size grows to the largest right and bottom edges reached.
    TEXT_MEASURE = 0x100,
};
constexpr uint32_t TEXT_HORIZONTAL_MASK = 0x7;
constexpr uint32_t TEXT_VERTICAL_MASK = 0x30;

class CTextRenderer
{
public:
    // A glyph as the layout would queue it, collected instead of drawn.
    struct SGlyphRecord
    {
        float m_fX;
        float m_fY;
        float m_fScaleX;
        float m_fScaleY;
        // The middle of the glyph's advance and of the line.
        float m_fCenterX;
        float m_fCenterY;
        float m_fReserved;
        ref_ptr<CSprite> m_pSprite;
        int m_nFrame;
        char16_t m_nChar;
        uint32_t m_nColor;
        uint32_t m_nDrawFlags;
    };

    // Queues into a batch of its own.
    explicit CTextRenderer(CGraphics* graphics);
    // Queues into the caller's batch, which must outlive the renderer.
    explicit CTextRenderer(CSpriteBatch* batch);
    // Draws what the batches hold.
    ~CTextRenderer();
    CTextRenderer(const CTextRenderer&) = delete;
    CTextRenderer& operator=(const CTextRenderer&) = delete;

    // No font, drawing (not collecting), opaque white, pen (0, 0), pixel snap on, tab width 16,
    // line height 0, no extra spacing.
    void Reset();
    // Keeps a reference; a live font gives the line height.
    void SetFont(CFont* font);
    CFont* GetFont() const { return m_pFont.Get(); }

    // Lays `length` characters of the text (-1: up to the terminating zero) out in the box whose
    // top-left corner is (x, y) and queues its glyphs (or measures or collects them). A box width
    // or height only counts for the flags that use it. Null or empty text, or no font, does nothing.
    void DrawText(float x, float y, const char16_t* text, int length, float boxWidth, float boxHeight, float scaleX,
                  float scaleY, uint32_t layoutFlags, uint32_t drawFlags);
    // The same for UTF-8 text; `length` counts bytes.
    void DrawTextUTF8(float x, float y, const char* text, int length, float boxWidth, float boxHeight, float scaleX,
                      float scaleY, uint32_t layoutFlags, uint32_t drawFlags);
    // In the box (x1, y1)-(x2, y2) at scale 1.
    void DrawTextInRect(const char16_t* text, float x1, float y1, float x2, float y2, uint32_t layoutFlags,
                        uint32_t drawFlags);
    // Each line centred in `width` from x.
    void DrawTextCentered(const char16_t* text, float x, float y, float width);
    void DrawTextAt(const char16_t* text, float x, float y);
    void DrawTextString(const CString& text, float x, float y, float boxWidth, float boxHeight, float scaleX,
                        float scaleY, uint32_t layoutFlags);
    void DrawTextW(const CWideString& text, float x, float y, float boxWidth, float boxHeight, float scaleX,
                   float scaleY, uint32_t drawFlags);
    // The size of UTF-8 text wrapped and centred in `width` at (0, 0): the right edge of its widest
    // line and the bottom of its last one.
    void MeasureTextUTF8(const char* text, float width, float& measuredWidth, float& measuredHeight);

    // Lays one line out from (x, y) without alignment: queues, measures or collects its glyphs.
    // Returns how far the pen moved.
    float DrawLine(float x, float y, const char16_t* text, int count, float scaleX, float scaleY,
                   uint32_t layoutFlags, uint32_t drawFlags);

    // ---------------------------------------------------------------------------------------
    // State.

    // Packed colour of the glyphs.
    void SetColor(uint32_t color) { m_nColor = color; }
    uint32_t GetColor() const { return m_nColor; }
    void SetTabWidth(float width) { m_fTabWidth = width; }
    float GetTabWidth() const { return m_fTabWidth; }
    // Added to the font's letter spacing and line spacing.
    void SetExtraLetterSpacing(float spacing) { m_fExtraLetterSpacing = spacing; }
    void SetExtraLineSpacing(float spacing) { m_fExtraLineSpacing = spacing; }
    float GetLineHeight() const { return m_fLineHeight; }
    // Centring offsets and justified positions rounded down to whole pixels.
    void SetPixelSnap(bool snap) { m_bPixelSnap = snap; }
    // Glyphs go to the glyph list instead of the batch; the caller empties the list.
    void SetCollect(bool collect) { m_nCollect = collect ? 1 : 0; }
    std::vector<SGlyphRecord>& GetGlyphs() { return m_Glyphs; }
    float GetMeasuredWidth() const { return m_fMeasuredWidth; }
    float GetMeasuredHeight() const { return m_fMeasuredHeight; }
    void ResetMeasuredSize()
    {
        m_fMeasuredWidth = 0.0f;
        m_fMeasuredHeight = 0.0f;
    }
    CSpriteBatch* GetBatch() const { return m_pBatch; }

private:
    void DrawUnwrapped(float x, float y, const char16_t* text, int count, float boxWidth, float boxHeight,
                       float scaleX, float scaleY, uint32_t layoutFlags, uint32_t drawFlags);
    void DrawWrapped(float x, float y, const char16_t* text, int count, float boxWidth, float boxHeight, float scaleX,
                     float scaleY, uint32_t layoutFlags, uint32_t drawFlags);
    // The distance from one line's top to the next.
    float LineAdvance(float scaleY) const;
    // The vertical move of the block of `lines` lines for the flags.
    float VerticalOffset(int lines, float boxHeight, float scaleY, uint32_t layoutFlags) const;
    float Snap(float value) const;

    std::vector<SGlyphRecord> m_Glyphs;
    int m_nCollect;
    ref_ptr<CFont> m_pFont;
    float m_fTabWidth;
    uint32_t m_nColor;
    float m_fExtraLetterSpacing;
    float m_fExtraLineSpacing;
    float m_fPenX;
    float m_fPenY;
    float m_fLineStartX;
    float m_fLineHeight;
    CSpriteBatch m_OwnBatch;
    CSpriteBatch* m_pBatch;
    bool m_bPixelSnap;
    float m_fMeasuredWidth;
    float m_fMeasuredHeight;
};

} // namespace Graphics
} // namespace Engine
