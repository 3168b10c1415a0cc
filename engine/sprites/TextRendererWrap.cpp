// Word-wrapped layout: the text is cut into segments (a gap of breakable white space, then a word
// that ends where a break is allowed), the segments are placed into lines of the box width, and
// the lines are aligned or justified and drawn piece by piece.
#include "engine/sprites/Font.h"
#include "engine/graphics/LineBreak.h"
#include "engine/sprites/TextRenderer.h"

#include <vector>

namespace Engine
{
namespace Graphics
{

namespace
{
constexpr char16_t TAB = u'\t';
constexpr char16_t LINE_FEED = u'\n';
constexpr char16_t CARRIAGE_RETURN = u'\r';
constexpr char16_t SPACE = u' ';

// White space before a word that a line may break in, or the line break that ends it.
struct SGap
{
    float m_fWidth;
    int m_nChars;
    int m_nCharsBeforeBreak;
    bool m_bLineBreak;
};

// The characters up to and including the first one after which a break is allowed.
struct SWord
{
    float m_fWidth;
    int m_nChars;
};

struct SSegment
{
    SGap m_Gap;
    SWord m_Word;
};

// A word placed on a line, or a line break.
struct SPiece
{
    // The word's first character in the text.
    int m_nStart;
    int m_nChars;
    // From the line start, including the gap before the word unless the line was just broken.
    float m_fOffset;
    float m_fWidth;
    float m_fGap;
    bool m_bLineBreak;
    // The break was made by wrapping, not by a line feed.
    bool m_bWrapped;
};

// Shared by every renderer and reused by every layout, so that laying text out allocates only
// when a text needs more than any before it.
struct SLayoutBuffers
{
    std::vector<uint8_t> m_Codes;
    std::vector<SSegment> m_Segments;
    std::vector<SPiece> m_Pieces;
};

SLayoutBuffers& LayoutBuffers()
{
    static SLayoutBuffers s_Buffers;
    return s_Buffers;
}

bool IsLineEnd(char16_t character)
{
    return character == LINE_FEED || character == CARRIAGE_RETURN;
}

// What the segments are measured with.
struct SMeasure
{
    const CFont* m_pFont;
    float m_fScaleX;
    float m_fTabWidth;
    float m_fExtraLetterSpacing;
};

void SplitIntoWords(const char16_t* text, int count, const std::vector<uint8_t>& codes, const SMeasure& measure,
                    std::vector<SSegment>& segments)
{
    const CFont& font = *measure.m_pFont;
    const float scaleX = measure.m_fScaleX;
    const float spacing = font.GetLetterSpacing() + measure.m_fExtraLetterSpacing;
    segments.clear();
    int position = 0;
    while (position < count)
    {
        SSegment segment{{0.0f, 0, 0, false}, {0.0f, 0}};
        SGap& gap = segment.m_Gap;
        // Line ends always break: a carriage return before a line feed has no break of its own
        // after it, yet the pair ends the line once.
        while (position < count &&
               (IsLineEnd(text[position]) ||
                ((text[position] == TAB || text[position] == SPACE) && codes[size_t(position)] != LINE_BREAK_NONE)))
        {
            const char16_t character = text[position];
            if (IsLineEnd(character))
            {
                gap.m_nCharsBeforeBreak = gap.m_nChars;
                gap.m_bLineBreak = true;
                gap.m_fWidth = 0.0f;
                const int length =
                    character == CARRIAGE_RETURN && position + 1 < count && text[position + 1] == LINE_FEED ? 2 : 1;
                gap.m_nChars += length;
                position += length;
                break;
            }
            if (character == TAB)
                gap.m_fWidth += scaleX * measure.m_fTabWidth;
            else
                gap.m_fWidth += scaleX * (spacing + float(font.GetCharWidth(SPACE)));
            ++gap.m_nChars;
            ++position;
        }
        SWord& word = segment.m_Word;
        const int wordStart = position;
        while (position < count && !IsLineEnd(text[position]))
        {
            const char16_t character = text[position];
            if (character == TAB)
            {
                // As the line draws it.
                word.m_fWidth += scaleX * measure.m_fTabWidth;
            }
            else
            {
                const int kerning = position > wordStart ? font.GetKerning(text[position - 1], character) : 0;
                word.m_fWidth += scaleX * (float(font.GetCharWidth(character)) + spacing + float(kerning));
            }
            ++word.m_nChars;
            const uint8_t code = codes[size_t(position)];
            ++position;
            if (code == LINE_BREAK_FORCED || code == LINE_BREAK_ALLOWED)
                break;
        }
        segments.push_back(segment);
    }
}
} // namespace

void CTextRenderer::DrawWrapped(float x, float y, const char16_t* text, int count, float boxWidth, float boxHeight,
                                float scaleX, float scaleY, uint32_t layoutFlags, uint32_t drawFlags)
{
    SLayoutBuffers& buffers = LayoutBuffers();
    ComputeLineBreaks(text, count, buffers.m_Codes);
    SplitIntoWords(text, count, buffers.m_Codes, SMeasure{m_pFont.Get(), scaleX, m_fTabWidth, m_fExtraLetterSpacing},
                   buffers.m_Segments);

    // Lines: segments go onto the line while they fit; a segment that does not fit starts the
    // next line without its gap, and one wider than the box stays alone on its line.
    m_fPenX = x;
    m_fPenY = y;
    m_fLineStartX = x;
    std::vector<SPiece>& pieces = buffers.m_Pieces;
    pieces.clear();
    const float lineAdvance = LineAdvance(scaleY);
    float penX = x;
    int lines = 1;
    bool wrapped = false;
    int position = 0;
    for (size_t index = 0; index < buffers.m_Segments.size();)
    {
        const SSegment& segment = buffers.m_Segments[index];
        if (segment.m_Gap.m_bLineBreak && !wrapped)
        {
            pieces.push_back(SPiece{position, 0, 0.0f, 0.0f, 0.0f, true, false});
            penX = m_fLineStartX;
            ++lines;
            wrapped = true;
        }
        else if (!wrapped)
        {
            const float width = segment.m_Gap.m_fWidth + segment.m_Word.m_fWidth;
            if (penX != m_fLineStartX && penX + width > m_fLineStartX + boxWidth)
            {
                pieces.push_back(SPiece{position, 0, 0.0f, 0.0f, 0.0f, true, true});
                penX = m_fLineStartX;
                ++lines;
                wrapped = true;
                continue;
            }
        }
        const float gap = wrapped ? 0.0f : segment.m_Gap.m_fWidth;
        const int wordStart = position + segment.m_Gap.m_nChars;
        pieces.push_back(SPiece{wordStart, segment.m_Word.m_nChars, penX - m_fLineStartX + gap,
                                segment.m_Word.m_fWidth, gap, false, false});
        penX += gap + segment.m_Word.m_fWidth;
        wrapped = false;
        position = wordStart + segment.m_Word.m_nChars;
        ++index;
    }

    const float top = y + VerticalOffset(lines, boxHeight, scaleY, layoutFlags);
    const uint32_t horizontal = layoutFlags & TEXT_HORIZONTAL_MASK;
    float lineY = top;
    float lineX = m_fLineStartX;
    bool lineBegins = true;
    for (size_t index = 0; index < pieces.size(); ++index)
    {
        SPiece& piece = pieces[index];
        if (piece.m_bLineBreak)
        {
            lineY += lineAdvance;
            lineX = m_fLineStartX;
            lineBegins = true;
            continue;
        }
        if (lineBegins && horizontal != 0)
        {
            size_t end = index;
            float total = 0.0f;
            for (; end < pieces.size() && !pieces[end].m_bLineBreak; ++end)
                total += pieces[end].m_fWidth + ((horizontal & TEXT_JUSTIFY) ? 0.0f : pieces[end].m_fGap);
            const size_t inLine = end - index;
            const bool endedByWrap = end < pieces.size() && pieces[end].m_bWrapped;
            if ((horizontal & TEXT_JUSTIFY) && inLine > 1 && endedByWrap)
            {
                const float gap = (boxWidth - total) / float(inLine - 1);
                float running = piece.m_fOffset;
                for (size_t k = index; k < end; ++k)
                {
                    pieces[k].m_fGap = gap;
                    pieces[k].m_fOffset = Snap(running);
                    running += pieces[k].m_fWidth + gap;
                }
            }
            if (horizontal == TEXT_CENTER)
                lineX = m_fLineStartX + Snap((boxWidth - total) / 2.0f);
            else if (horizontal == TEXT_RIGHT)
                lineX = m_fLineStartX + boxWidth - total;
            else if (horizontal == TEXT_JUSTIFY)
                lineX = m_fLineStartX;
        }
        lineBegins = false;
        DrawLine(lineX + piece.m_fOffset, lineY, text + piece.m_nStart, piece.m_nChars, scaleX, scaleY, layoutFlags,
                 drawFlags);
    }
}

} // namespace Graphics
} // namespace Engine
