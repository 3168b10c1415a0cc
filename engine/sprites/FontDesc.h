#pragma once
// The description of one bitmap font as the locale table gives it: which frame of the glyph
// sprite shows which character, with the glyphs' offsets and advances, the kerning pairs, the
// ascent and height and the paddings around the glyphs. CFont (Font.h) joins it to the sprite.

#include "engine/core/Rect.h"
#include "engine/core/String.h"

#include <vector>

namespace Engine
{
namespace Graphics
{

class CFontDesc
{
public:
    // A glyph: frame i of the glyph sprite shows the i-th character of the list.
    struct SChar
    {
        char16_t m_nChar = 0;
        // Where the glyph's bitmap is drawn relative to the pen.
        int m_nOffsetX = 0;
        int m_nOffsetY = 0;
        // How far the pen moves; -1: the frame's width less the texture paddings.
        int m_nAdvance = -1;
    };

    struct SKerningPair
    {
        char16_t m_nFirst = 0;
        char16_t m_nSecond = 0;
        // Added between the two characters.
        int m_nAmount = 0;
    };

    std::vector<SChar> m_Chars;
    std::vector<SKerningPair> m_KerningPairs;
    int m_nAscent = 0;
    // -1: the glyph frames' height.
    int m_nHeight = -1;
    // Empty space around each glyph inside its frame (left, top, right, bottom).
    Geometry::CRect m_rcTexturePadding;
    // Space added around each glyph when text is laid out (left, top, right, bottom).
    Geometry::CRect m_rcLetterPadding;
    // The animated sprite of the sprite file that holds one frame per character.
    CString m_strSprite;
    // Where the description comes from, for the log line of a font that cannot be made: the
    // font's id and the file that describes it (empty when not read from a file).
    CString m_strId;
    CString m_strFile;
};

} // namespace Graphics
} // namespace Engine
