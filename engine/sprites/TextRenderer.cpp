/*
 * Lays out UTF-16 text with a CFont and draws each glyph as a frame of the font's glyph sprite
 * through a sprite batch, or instead measures the text or records the glyphs. The UTF-8, rectangle
 * and string wrappers all end in DrawText, which counts the characters and hands them to
 * DrawWrapped or DrawUnwrapped. The unwrapped path splits the text at line feeds, places each line
 * and draws it with DrawLine. Pen, color, spacing, tab width and measured size are members, so
 * they carry over between calls until Reset.
 */
#include "engine/sprites/TextRenderer.h"

#include "engine/sprites/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/sprites/Sprite.h"

#include <algorithm>
#include <cmath>

namespace Engine
{
namespace Graphics
{

namespace
{
constexpr char16_t TAB = u'\t';
constexpr char16_t LINE_FEED = u'\n';
// A tab moves the pen by this fixed width times scaleX, not to the next tab stop.
constexpr float DEFAULT_TAB_WIDTH = 16.0f;
} // namespace

CTextRenderer::CTextRenderer(CGraphics* graphics) : m_OwnBatch(graphics), m_pBatch(&m_OwnBatch)
{
    Reset();
}

// With an external batch, that batch's graphics object is used to build the own batch. With null,
// the renderer falls back to its own batch, built without graphics.
CTextRenderer::CTextRenderer(CSpriteBatch* batch)
    : m_OwnBatch(batch ? batch->GetGraphics() : nullptr), m_pBatch(batch ? batch : &m_OwnBatch)
{
    Reset();
}

CTextRenderer::~CTextRenderer()
{
    // Flushes queued glyphs of the batch in use and then of the own batch. Both are the same
    // object when no external batch was given.
    m_pBatch->FlushIfBatching();
    m_OwnBatch.FlushIfBatching();
}

void CTextRenderer::Reset()
{
    // With m_nCollect at 0, DrawLine draws glyphs instead of recording them in m_Glyphs.
    m_nCollect = 0;
    m_pFont.Reset();
    m_nColor = COLOR_OPAQUE_WHITE;
    m_fPenX = 0.0f;
    m_fPenY = 0.0f;
    m_fLineStartX = 0.0f;
    m_bPixelSnap = true;
    m_fTabWidth = DEFAULT_TAB_WIDTH;
    // Line height stays 0 until SetFont is given a font.
    m_fLineHeight = 0.0f;
    m_fExtraLetterSpacing = 0.0f;
    m_fExtraLineSpacing = 0.0f;
    m_fMeasuredWidth = 0.0f;
    m_fMeasuredHeight = 0.0f;
}

void CTextRenderer::SetFont(CFont* font)
{
    m_pFont = font;
    // The line height is only taken from a font with a positive reference count. A null font, or
    // one not yet referenced, keeps the line height already set.
    if (font && font->GetRefCount() > 0)
        m_fLineHeight = static_cast<float>(font->GetLineHeight());
}

float CTextRenderer::Snap(float value) const
{
    // With pixel snapping, 31.5 becomes 31 and -0.5 becomes -1, since floor rounds toward minus
    // infinity.
    return m_bPixelSnap ? std::floor(value) : value;
}

float CTextRenderer::LineAdvance(float scaleY) const
{
    // This needs a font to be set. With spacing 2, line height 14, extra 1 and scaleY 2, it gives
    // 2 * 17 = 34.
    return scaleY * (m_pFont->GetLineSpacing() + m_fLineHeight + m_fExtraLineSpacing);
}

float CTextRenderer::VerticalOffset(int lines, float boxHeight, float scaleY, uint32_t layoutFlags) const
{
    const uint32_t vertical = layoutFlags & TEXT_VERTICAL_MASK;
    if (vertical == 0)
        return 0.0f;
    // The spacing counts only between lines, while the line height counts for each line. For 3
    // lines of height 10, spacing 2 and scaleY 1, this gives 2 * 2 + 30 = 34. In a box of 100,
    // that yields 66 for TEXT_BOTTOM and 33 otherwise. The centred value is floored whether
    // snapping is on or not, and it is negative when the text is taller than the box.
    const float height =
        scaleY * ((m_pFont->GetLineSpacing() + m_fExtraLineSpacing) * float(lines - 1) + m_fLineHeight * float(lines));
    if (vertical == TEXT_BOTTOM)
        return boxHeight - height;
    return std::floor((boxHeight - height) / 2.0f);
}

// Draws, measures or records count characters of one line starting at pen x, and returns how far
// the pen moved. For example, two glyphs of advance 5 with padding 1 on each side, spacing 1, no
// kerning and scaleX 2 give 14 + 2 + 14 = 30.
float CTextRenderer::DrawLine(float x, float y, const char16_t* text, int count, float scaleX, float scaleY,
                              uint32_t layoutFlags, uint32_t drawFlags)
{
    if (!text || !m_pFont)
        return 0.0f;
    const CFont& font = *m_pFont;
    const Geometry::CRect& letter = font.GetLetterPadding();
    const Geometry::CRect& texture = font.GetTexturePadding();
    CSprite* sprite = font.GetGlyphSprite();
    float pen = x;
    for (int i = 0; i < count; ++i)
    {
        const char16_t character = text[i];
        if (character == TAB)
        {
            // Scaled like the width measurements that place the line.
            pen += scaleX * m_fTabWidth;
            continue;
        }
        // Kerning and spacing come before every character but the first, even one that has no
        // glyph. After a tab, the tab is the left neighbour for kerning.
        if (i > 0)
            pen += scaleX * (float(font.GetKerning(text[i - 1], character)) + font.GetLetterSpacing() +
                             m_fExtraLetterSpacing);
        const CFont::SGlyph* glyph = font.FindGlyph(character);
        // Characters without a glyph or frame draw nothing and add no width of their own.
        if (!glyph || glyph->m_nFrame < 0)
            continue;
        // The width includes the letter padding on both sides and is taken before scaling.
        const float width = float(glyph->m_nAdvance + letter.left + letter.right);
        const float glyphX = pen + scaleX * float(letter.left - texture.left + glyph->m_nOffsetX);
        const float glyphY = y + scaleY * float(letter.top + glyph->m_nOffsetY - texture.top);
        // Measuring draws nothing. It keeps the largest right and bottom edges reached as absolute
        // coordinates, not as sizes relative to x and y.
        if (layoutFlags & TEXT_MEASURE)
        {
            const float right = pen + scaleX * width;
            const float bottom = y + scaleY * float(font.GetLineHeight() + letter.top + letter.bottom);
            m_fMeasuredWidth = std::max(m_fMeasuredWidth, right);
            m_fMeasuredHeight = std::max(m_fMeasuredHeight, bottom);
        }
        else if (m_nCollect)
        {
            // The record holds the glyph's centre as well as its corner.
            m_Glyphs.push_back(SGlyphRecord{glyphX, glyphY, scaleX, scaleY, pen + scaleX * width / 2.0f,
                                            y + scaleY * (m_fLineHeight + float(letter.bottom + letter.top)) / 2.0f,
                                            0.0f, sprite, glyph->m_nFrame, character, m_nColor, drawFlags});
        }
        else if (sprite)
        {
            // The frame is set on the font's shared glyph sprite before each draw, so that sprite
            // is left on the last glyph's frame.
            sprite->SetFrame(glyph->m_nFrame);
            m_pBatch->DrawColoredScaledWithFlags(m_nColor, sprite, glyphX, glyphY, scaleX, scaleY, drawFlags);
        }
        pen += scaleX * width;
    }
    return pen - x;
}

void CTextRenderer::DrawText(float x, float y, const char16_t* text, int length, float boxWidth, float boxHeight,
                             float scaleX, float scaleY, uint32_t layoutFlags, uint32_t drawFlags)
{
    if (!text || !m_pFont)
        return;
    // A negative length means the text runs to its terminator. An empty text draws nothing.
    const int count = length >= 0 ? length : static_cast<int>(CWideStringFunctions::Length(text));
    if (count <= 0)
        return;
    if (layoutFlags & TEXT_WORD_WRAP)
        DrawWrapped(x, y, text, count, boxWidth, boxHeight, scaleX, scaleY, layoutFlags, drawFlags);
    else
        DrawUnwrapped(x, y, text, count, boxWidth, boxHeight, scaleX, scaleY, layoutFlags, drawFlags);
}

void CTextRenderer::DrawUnwrapped(float x, float y, const char16_t* text, int count, float boxWidth, float boxHeight,
                                  float scaleX, float scaleY, uint32_t layoutFlags, uint32_t drawFlags)
{
    CFont& font = *m_pFont;
    // The pen members are set here and updated line by line, so after the call they hold the last
    // line's position.
    m_fPenX = x;
    m_fPenY = y;
    m_fLineStartX = x;
    if (layoutFlags & TEXT_VERTICAL_MASK)
    {
        // The line count is the number of line feeds plus one, so a trailing line feed counts an
        // empty last line.
        const int lines = 1 + static_cast<int>(std::count(text, text + count, LINE_FEED));
        m_fPenY += VerticalOffset(lines, boxHeight, scaleY, layoutFlags);
    }
    int start = 0;
    while (start <= count)
    {
        int end = start;
        while (end < count && text[end] != LINE_FEED)
            ++end;
        const int characters = end - start;
        // Empty lines, including one after a trailing line feed, draw nothing but still move the
        // pen down.
        if (characters > 0)
        {
            m_fPenX = m_fLineStartX;
            if (layoutFlags & (TEXT_CENTER | TEXT_RIGHT))
            {
                const float letterSpacing = font.GetLetterSpacing();
                // The font's spacing is raised by the extra spacing only for the width
                // measurement. It is restored before DrawLine, which adds m_fExtraLetterSpacing
                // itself, so left raised it would count twice.
                font.SetLetterSpacing(letterSpacing + m_fExtraLetterSpacing);
                const float width = font.GetTextWidthW(text + start, m_fTabWidth, characters, scaleX);
                font.SetLetterSpacing(letterSpacing);
                // TEXT_CENTER wins when both flags are set. Centring is snapped and right
                // alignment is not. With a box of 100 and a width of 37, centring gives Snap(31.5)
                // = 31 and right alignment gives 63.
                m_fPenX += (layoutFlags & TEXT_CENTER) ? Snap((boxWidth - width) / 2.0f) : boxWidth - width;
            }
            DrawLine(m_fPenX, m_fPenY, text + start, characters, scaleX, scaleY, layoutFlags, drawFlags);
        }
        if (end >= count)
            break;
        m_fPenY += LineAdvance(scaleY);
        m_fPenX = m_fLineStartX;
        start = end + 1;
    }
}

// ---------------------------------------------------------------------------------------------
// Wrappers

void CTextRenderer::DrawTextUTF8(float x, float y, const char* text, int length, float boxWidth, float boxHeight,
                                 float scaleX, float scaleY, uint32_t layoutFlags, uint32_t drawFlags)
{
    if (!text)
        return;
    // With a length given, only the first length bytes are converted, through a CString made from
    // them.
    const CWideString wide = length < 0 ? UTF8ToWide(text) : UTF8ToWide(CString(length, text).GetString());
    DrawText(x, y, wide.GetString(), wide.GetLength(), boxWidth, boxHeight, scaleX, scaleY, layoutFlags, drawFlags);
}

void CTextRenderer::DrawTextInRect(const char16_t* text, float x1, float y1, float x2, float y2, uint32_t layoutFlags,
                                   uint32_t drawFlags)
{
    // The box runs between the two corners, at scale 1.
    DrawText(x1, y1, text, -1, x2 - x1, y2 - y1, 1.0f, 1.0f, layoutFlags, drawFlags);
}

void CTextRenderer::DrawTextCentered(const char16_t* text, float x, float y, float width)
{
    // There is no box height, so only the horizontal centring within width applies.
    DrawText(x, y, text, -1, width, 0.0f, 1.0f, 1.0f, TEXT_CENTER, 0);
}

void CTextRenderer::DrawTextAt(const char16_t* text, float x, float y)
{
    // No layout flags: the text is left-aligned from x, y at scale 1, and line feeds still start
    // new lines.
    DrawText(x, y, text, -1, 0.0f, 0.0f, 1.0f, 1.0f, 0, 0);
}

void CTextRenderer::DrawTextString(const CString& text, float x, float y, float boxWidth, float boxHeight,
                                   float scaleX, float scaleY, uint32_t layoutFlags)
{
    // The string ends in its terminator: no copy of the given length is needed.
    DrawTextUTF8(x, y, text.GetString(), -1, boxWidth, boxHeight, scaleX, scaleY, layoutFlags, 0);
}

void CTextRenderer::DrawTextW(const CWideString& text, float x, float y, float boxWidth, float boxHeight,
                              float scaleX, float scaleY, uint32_t drawFlags)
{
    // No layout flags are passed, so boxWidth and boxHeight have no effect on the unwrapped path.
    DrawText(x, y, text.GetString(), text.GetLength(), boxWidth, boxHeight, scaleX, scaleY, 0, drawFlags);
}

void CTextRenderer::MeasureTextUTF8(const char* text, float width, float& measuredWidth, float& measuredHeight)
{
    ResetMeasuredSize();
    // Wraps at width, centres, and draws nothing. Because the origin is 0,0, the results are the
    // largest right and bottom edges, including any offset the layout gave the lines.
    DrawTextUTF8(0.0f, 0.0f, text, -1, width, 0.0f, 1.0f, 1.0f, TEXT_MEASURE | TEXT_WORD_WRAP | TEXT_CENTER, 0);
    measuredWidth = m_fMeasuredWidth;
    measuredHeight = m_fMeasuredHeight;
}

} // namespace Graphics
} // namespace Engine
