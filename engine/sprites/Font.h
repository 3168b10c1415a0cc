#pragma once
// Bitmap fonts: every glyph is one frame of an animated sprite of a sprite file, and a font
// description (FontDesc.h) maps characters to those frames with their metrics and kerning pairs.
// CFont joins the two and measures text; laying text out and drawing it is CTextRenderer's
// (TextRenderer.h). A font keeps its sprite file alive.

#include "engine/core/Rect.h"
#include "engine/core/Referenced.h"
#include "engine/sprites/FontDesc.h"

#include <map>
#include <unordered_map>
#include <utility>

namespace Engine
{
namespace Graphics
{

class CGraphics;
class CSprite;

namespace SprFile
{
class CSprFile;
}

class CFont : public CReferenced
{
public:
    // The bound of every metric of the description (offsets, advances, kerning, ascent, height,
    // paddings) in pixels: one beyond it is held to it, with a log line.
    static constexpr int MAX_METRIC = 1024;
    // The least height: a negative one takes the height of the glyph sprite.
    static constexpr int MIN_HEIGHT = -1;

    struct SGlyph
    {
        int m_nAdvance = 0;
        // The frame of the glyph sprite.
        int m_nFrame = -1;
        int m_nOffsetX = 0;
        int m_nOffsetY = 0;
    };

    // Builds the glyph table from the description over the named animated sprite of the file.
    // Throws Engine::CException for a name the file lacks, a frame count that differs from the
    // character count, and glyph frames of unequal height when the height comes from the sprite,
    // after a log line naming the font, the file that described it and the sprite file.
    CFont(CGraphics* graphics, SprFile::CSprFile* sprFile, const char* spriteName, const CFontDesc& description);
    ~CFont() override;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // Checks the glyph sprite against `glyphCount` characters and takes the monospace width and,
    // when `heightFromSprite`, the line height from its frames.
    void CheckForValidSprite(int glyphCount, bool heightFromSprite);

    // The advance with the letter paddings; 0 for a character without glyph.
    int GetCharWidth(char16_t character) const;
    // The width of UTF-8 text; see GetTextWidthW.
    float GetTextWidth(const char* text, float tabWidth, float scale) const;
    // The width of `count` characters (-1: up to the terminating zero) at the scale: a tab counts
    // scale x the tab width; every other character its advance with the letter paddings, and
    // after the first one the kerning with its predecessor and the letter spacing. 0 for a null
    // text or a count of 0.
    float GetTextWidthW(const char16_t* text, float tabWidth, int count, float scale) const;

    // Null for a character without glyph.
    const SGlyph* FindGlyph(char16_t character) const;
    // The kerning amount of the pair, 0 when the font has none.
    int GetKerning(char16_t first, char16_t second) const;

    CGraphics* GetGraphics() const { return m_pGraphics; }
    // The common width of all glyph frames, -1 when they differ.
    int GetMonospaceWidth() const { return m_nMonospaceWidth; }
    int GetLineHeight() const { return m_nLineHeight; }
    int GetAscent() const { return m_nAscent; }
    const Geometry::CRect& GetLetterPadding() const { return m_rcLetterPadding; }
    const Geometry::CRect& GetTexturePadding() const { return m_rcTexturePadding; }
    int GetGlyphCount() const { return static_cast<int>(m_Glyphs.size()); }
    float GetLetterSpacing() const { return m_fLetterSpacing; }
    void SetLetterSpacing(float spacing) { m_fLetterSpacing = spacing; }
    float GetLineSpacing() const { return m_fLineSpacing; }
    void SetLineSpacing(float spacing) { m_fLineSpacing = spacing; }
    // The sprite whose frames are the glyphs; its frame is set before each glyph is queued.
    CSprite* GetGlyphSprite() const { return m_pGlyphSprite.Get(); }
    SprFile::CSprFile* GetSprFile() const { return m_pSprFile.Get(); }

private:
    // The constructor's work: the glyph sprite, the glyph table, the kerning and the line height.
    void BuildGlyphs(SprFile::CSprFile* sprFile, const char* spriteName, const CFontDesc& description);
    // The size of a glyph frame (of the texture's bitmap without animation); 0 x 0 for a frame
    // the sprite lacks.
    void GetGlyphFrameSize(int frame, int& width, int& height) const;

    CGraphics* m_pGraphics;
    int m_nMonospaceWidth;
    int m_nLineHeight;
    std::unordered_map<char16_t, SGlyph> m_Glyphs;
    int m_nAscent;
    Geometry::CRect m_rcLetterPadding;
    Geometry::CRect m_rcTexturePadding;
    std::map<std::pair<char16_t, char16_t>, int> m_Kerning;
    float m_fLetterSpacing;
    float m_fLineSpacing;
    ref_ptr<CSprite> m_pGlyphSprite;
    ref_ptr<SprFile::CSprFile> m_pSprFile;
};

} // namespace Graphics
} // namespace Engine
