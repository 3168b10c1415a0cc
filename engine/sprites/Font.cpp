/*
 * Builds bitmap fonts from a description and a glyph sprite, and measures text with them. The
 * constructor first holds every metric to its range through BoundMetric. BuildGlyphs then makes
 * the font's own sprite instance and fills the glyph and kerning maps. CheckForValidSprite checks
 * the sprite's frame count and frame heights, and takes the monospace width from the frames, plus
 * the line height when the description's height is negative. When building fails, the constructor
 * logs the refusal with the font, sprite and file before it rethrows. Measuring adds advances with
 * letter paddings, kerning and letter spacing.
 */
#include "engine/sprites/Font.h"

#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/graphics/Graphics.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/AnimSprite.h"
#include "engine/sprites/SprFile.h"

#include <algorithm>

namespace Engine
{
namespace Graphics
{

namespace
{
constexpr char16_t TAB = u'\t';

// Held to [minimum, CFont::MAX_METRIC] with a log line naming the font's sprite and the metric.
int BoundMetric(int value, int minimum, const char* spriteName, const char* metric)
{
    // Example: an ascent of 2000 with minimum -1024 becomes 1024 and is logged; a value within the
    // range returns unchanged with no log line.
    const int bounded = std::clamp(value, minimum, CFont::MAX_METRIC);
    if (bounded != value)
        CLog::GetInstance().WriteWarning("CFont::CFont(...) : font '%s' : %s %d out of range [%d, %d] : %d used",
                                         spriteName ? spriteName : "", metric, value, minimum, CFont::MAX_METRIC,
                                         bounded);
    return bounded;
}

Geometry::CRect BoundRect(const Geometry::CRect& rect, const char* spriteName, const char* metric)
{
    // Padding edges may be negative, down to the negative bound.
    const int least = -CFont::MAX_METRIC;
    return Geometry::CRect(BoundMetric(rect.left, least, spriteName, metric), BoundMetric(rect.top, least, spriteName, metric),
                           BoundMetric(rect.right, least, spriteName, metric),
                           BoundMetric(rect.bottom, least, spriteName, metric));
}
} // namespace

ref_ptr<CFont> CGraphics::CreateFont(SprFile::CSprFile* sprFile, const CFontDesc& description)
{
    // The sprite to use comes from the description itself.
    return new CFont(this, sprFile, description.m_strSprite.GetString(), description);
}

CFont::CFont(CGraphics* graphics, SprFile::CSprFile* sprFile, const char* spriteName, const CFontDesc& description)
    : m_pGraphics(graphics), m_nMonospaceWidth(-1), m_nLineHeight(0),
      m_nAscent(BoundMetric(description.m_nAscent, -MAX_METRIC, spriteName, "ascent")),
      m_rcLetterPadding(BoundRect(description.m_rcLetterPadding, spriteName, "letter padding")),
      m_rcTexturePadding(BoundRect(description.m_rcTexturePadding, spriteName, "texture padding")),
      m_fLetterSpacing(0.0f), m_fLineSpacing(0.0f), m_pSprFile(sprFile)
{
    try
    {
        BuildGlyphs(sprFile, spriteName, description);
    }
    catch (const CException& error)
    {
        // The instance goes before the file it was made from, as in the destructor.
        m_pGlyphSprite.Reset();
        // The refusal names the sprite, not the font nor where it was described: the line before
        // it does, with the sprite file and where that was found.
        const CFileManager& files = CFileManager::GetInstance();
        const char* name = spriteName ? spriteName : "";
        const char* sprites = sprFile ? sprFile->GetResourceName().GetString() : nullptr;
        CString fault = CString::Format("font '%s' : ", description.m_strId.GetString());
        // With no describing file only the sprite is named; otherwise the message also describes
        // the sprite file, or says that there is none.
        if (description.m_strFile.IsEmpty())
            fault += CString::Format("sprite '%s' : ", name);
        else if (sprites)
            fault += CString::Format("sprite '%s' of %s : ", name, files.DescribeFile(sprites).GetString());
        else
            fault += CString::Format("sprite '%s' without a sprite file : ", name);
        fault += error.GetMessage();
        // The refusal is logged against the describing file when there is one, else against the
        // sprite file.
        files.LogRefusal("CFont::CFont(...)", description.m_strFile.IsEmpty() ? sprites : description.m_strFile.GetString(),
                         fault.GetString());
        // The original exception reaches the caller unchanged.
        throw;
    }
}

void CFont::BuildGlyphs(SprFile::CSprFile* sprFile, const char* spriteName, const CFontDesc& description)
{
    if (!sprFile)
        throw CException("CFont::CFont(...) : FAILED : No sprite file for sprite '%s'", spriteName ? spriteName : "");
    // Throws for a name the file lacks. The font has an instance of its own: the renderer sets its
    // frame glyph by glyph.
    m_pGlyphSprite = sprFile->FindAnimSprite(spriteName).CreateSprite();

    const int count = static_cast<int>(description.m_Chars.size());
    for (int i = 0; i < count; ++i)
    {
        const CFontDesc::SChar& source = description.m_Chars[static_cast<size_t>(i)];
        // A glyph's frame is its position in the description, so character i draws frame i of the
        // sprite.
        SGlyph glyph{BoundMetric(source.m_nAdvance, -MAX_METRIC, spriteName, "advance"), i,
                     BoundMetric(source.m_nOffsetX, -MAX_METRIC, spriteName, "offset x"),
                     BoundMetric(source.m_nOffsetY, -MAX_METRIC, spriteName, "offset y")};
        // A negative advance is taken from the frame width without the horizontal texture
        // paddings: a width of 20 with paddings 2 and 3 gives 15.
        if (glyph.m_nAdvance < 0)
        {
            int width = 0;
            int height = 0;
            GetGlyphFrameSize(i, width, height);
            glyph.m_nAdvance = width - m_rcTexturePadding.left - m_rcTexturePadding.right;
        }
        // A character listed twice keeps its last entry, so the glyph count can be less than the
        // frame count that is checked.
        m_Glyphs[source.m_nChar] = glyph;
    }
    // A repeated pair keeps its last amount.
    for (const CFontDesc::SKerningPair& pair : description.m_KerningPairs)
        m_Kerning[std::make_pair(pair.m_nFirst, pair.m_nSecond)] =
            BoundMetric(pair.m_nAmount, -MAX_METRIC, spriteName, "kerning");

    m_nLineHeight = BoundMetric(description.m_nHeight, MIN_HEIGHT, spriteName, "height");
    // Only -1 can be negative here, because MIN_HEIGHT bounds the height from below.
    const bool heightFromSprite = m_nLineHeight < 0;
    CheckForValidSprite(count, heightFromSprite);
    // The paddings are applied after CheckForValidSprite, which may have replaced the height.
    // Example: a frame height of 30 with letter paddings 1 + 1 and texture paddings 2 + 2 gives 30
    // + 2 - 4 = 28.
    m_nLineHeight += m_rcLetterPadding.top + m_rcLetterPadding.bottom;
    if (heightFromSprite)
        m_nLineHeight -= m_rcTexturePadding.top + m_rcTexturePadding.bottom;
}

CFont::~CFont()
{
    // The instance goes before the file it was made from.
    m_pGlyphSprite.Reset();
    // The instance goes before the file it was made from.
    m_pSprFile.Reset();
}

void CFont::GetGlyphFrameSize(int frame, int& width, int& height) const
{
    width = 0;
    height = 0;
    if (!m_pGlyphSprite)
        return;
    // Without animation every frame reports the sprite's own frame size.
    if (!m_pGlyphSprite->HasAnimation())
    {
        m_pGlyphSprite->GetFrameSize(width, height);
        return;
    }
    if (const AnimSDK::CAnimFrame* record = m_pGlyphSprite->GetAnimFrame(frame))
    {
        width = record->m_nWidth;
        height = record->m_nHeight;
    }
}

void CFont::CheckForValidSprite(int glyphCount, bool heightFromSprite)
{
    const int frames = m_pGlyphSprite ? m_pGlyphSprite->GetFrameCount() : 0;
    // A missing glyph sprite counts as 0 frames, so it passes only when there are no characters.
    if (frames != glyphCount)
    {
        const SprFile::CAnimSprite* entry = m_pGlyphSprite ? m_pGlyphSprite->GetAnimSprite() : nullptr;
        throw CException("CFont::CheckForValidSprite(...) : Invalid number of frames (%d - found, %d - should be, "
                         "sprite = %s)",
                         frames, glyphCount, entry ? entry->GetAnimSprite().GetName().GetString() : "");
    }
    int width = 0;
    int height = 0;
    GetGlyphFrameSize(0, width, height);
    bool monospace = true;
    for (int frame = 1; frame < glyphCount; ++frame)
    {
        int frameWidth = 0;
        int frameHeight = 0;
        GetGlyphFrameSize(frame, frameWidth, frameHeight);
        // Unequal heights are rejected only when the line height comes from the sprite; differing
        // widths only rule out monospace.
        if (heightFromSprite && frameHeight != height)
            throw CException("CFont::CheckForValidSprite(...) : Font characters must have same height");
        if (frameWidth != width)
            monospace = false;
    }
    // Example: frames 12, 12 and 12 wide give 12; frames 12 and 10 wide give -1.
    m_nMonospaceWidth = monospace ? width : -1;
    if (heightFromSprite)
        m_nLineHeight = height;
}

const CFont::SGlyph* CFont::FindGlyph(char16_t character) const
{
    auto found = m_Glyphs.find(character);
    return found == m_Glyphs.end() ? nullptr : &found->second;
}

int CFont::GetKerning(char16_t first, char16_t second) const
{
    // Skips the lookup for fonts that have no kerning.
    if (m_Kerning.empty())
        return 0;
    auto found = m_Kerning.find(std::make_pair(first, second));
    return found == m_Kerning.end() ? 0 : found->second;
}

int CFont::GetCharWidth(char16_t character) const
{
    const SGlyph* glyph = FindGlyph(character);
    return glyph ? glyph->m_nAdvance + m_rcLetterPadding.left + m_rcLetterPadding.right : 0;
}

float CFont::GetTextWidth(const char* text, float tabWidth, float scale) const
{
    if (!text)
        return 0.0f;
    // The converted text is measured over its own length.
    const CWideString wide = UTF8ToWide(text);
    return GetTextWidthW(wide.GetString(), tabWidth, wide.GetLength(), scale);
}

float CFont::GetTextWidthW(const char16_t* text, float tabWidth, int count, float scale) const
{
    if (!text || count == 0)
        return 0.0f;
    float width = 0.0f;
    // A negative count runs until the terminating zero.
    for (int i = 0; count < 0 ? text[i] != 0 : i < count; ++i)
    {
        const char16_t character = text[i];
        // A tab adds no kerning or spacing of its own, but the character after it is still kerned
        // against it.
        if (character == TAB)
        {
            width += scale * tabWidth;
            continue;
        }
        // Example: "AB" at scale 2, with widths 10 and 12, kerning -1 and spacing 0.5, gives 20 -
        // 2 + 1 + 24 = 43.
        if (i > 0)
        {
            width += scale * static_cast<float>(GetKerning(text[i - 1], character));
            width += scale * m_fLetterSpacing;
        }
        // A character without a glyph adds a width of 0 but still adds kerning and spacing.
        width += scale * static_cast<float>(GetCharWidth(character));
    }
    return width;
}

} // namespace Graphics
} // namespace Engine
