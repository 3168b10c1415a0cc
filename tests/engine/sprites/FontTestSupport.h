#pragma once
// Fonts for the font and text tests: a sprite file made in memory whose animated sprite has one
// frame per glyph (no bitmaps: the frames only give sizes), and font descriptions of a list of
// characters.

#include "engine/sprites/Font.h"
#include "engine/sprites/FontDesc.h"
#include "engine/graphics/Graphics.h"
#include "engine/sprites/SprFile.h"
#include "tests/animsdk/SprTestSupport.h"

#include <string>
#include <utility>
#include <vector>

namespace FontTest
{

using Engine::ref_ptr;
using Engine::Graphics::CFont;
using Engine::Graphics::CFontDesc;
using Engine::Graphics::SprFile::CSprFile;

// A sprite file holding the sprite `name` with one frame of each size (width, height).
inline ref_ptr<CSprFile> MakeGlyphFile(Engine::Graphics::CGraphics* graphics, const char* name,
                                       const std::vector<std::pair<int, int>>& sizes)
{
    ref_ptr<CSprFile> file = new CSprFile("spr/font.spr", graphics);
    std::vector<AnimSDK::CAnimFramePiece> pieces;
    for (const auto& [width, height] : sizes)
        pieces.push_back(SprTest::Piece(nullptr, 0, 0, width, height));
    SprTest::AddSprite(file->GetDocument(), name, pieces);
    return file;
}

// `count` frames of the same size.
inline std::vector<std::pair<int, int>> SameSizes(size_t count, int width, int height)
{
    return std::vector<std::pair<int, int>>(count, std::make_pair(width, height));
}

// One glyph per character in order, advances not given, offsets 0, height from the sprite.
inline CFontDesc Describe(const std::u16string& characters, const char* sprite = "glyphs")
{
    CFontDesc description;
    for (char16_t character : characters)
    {
        CFontDesc::SChar glyph;
        glyph.m_nChar = character;
        description.m_Chars.push_back(glyph);
    }
    description.m_strSprite = sprite;
    return description;
}

} // namespace FontTest
