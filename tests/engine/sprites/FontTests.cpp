// Bitmap fonts: the glyph table built from the description over the glyph sprite, the checks of
// the sprite's frames, the line height and monospace width, and the width of text with tabs,
// kerning and letter spacing.
#include "FontTestSupport.h"
#include "tests/engine/graphics/GraphicsTestSupport.h"

#include "engine/core/Exception.h"
#include "engine/sprites/Sprite.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
using namespace FontTest;
using Engine::CException;

// Fixture whose recording graphics both backs the glyph files made by MakeGlyphFile and builds the
// fonts under test.
class Fonts : public ::testing::Test
{
protected:
    // Builds a font and returns the exception's message, or "" when none was thrown.
    std::string Failure(CSprFile* file, const CFontDesc& description)
    {
        // The font lives only inside the try block, so a description that builds without throwing
        // is released at once and reads as "".
        try
        {
            ref_ptr<CFont> font = m_Graphics.CreateFont(file, description);
        }
        catch (const CException& exception)
        {
            return exception.GetMessage().GetString();
        }
        return "";
    }

    GraphicsTest::CRecordingGraphics m_Graphics;
};

TEST_F(Fonts, TheSpriteMustHaveOneFrameOfEqualHeightPerCharacter)
{
    std::u16string ninetySix;
    // Characters 32 to 127 make 96 entries, one more than the 95 frames of short95, which gives
    // the frame-count message.
    for (char16_t c = 32; c < 128; ++c)
        ninetySix += c;
    ref_ptr<CSprFile> short95 = MakeGlyphFile(&m_Graphics, "glyphs", SameSizes(95, 8, 12));
    EXPECT_EQ(Failure(short95.Get(), Describe(ninetySix)),
              "CFont::CheckForValidSprite(...) : Invalid number of frames (95 - found, 96 - should be, "
              "sprite = glyphs)");

    // The third frame is one pixel taller than the other two, so deriving the height from the
    // frames fails.
    ref_ptr<CSprFile> uneven = MakeGlyphFile(&m_Graphics, "glyphs", {{8, 12}, {8, 12}, {8, 13}});
    EXPECT_EQ(Failure(uneven.Get(), Describe(u"abc")),
              "CFont::CheckForValidSprite(...) : Font characters must have same height");
    // A height given by the description does not ask the frames for theirs.
    CFontDesc withHeight = Describe(u"abc");
    withHeight.m_nHeight = 14;
    EXPECT_EQ(Failure(uneven.Get(), withHeight), "");

    // The file exists but holds no sprite of that name; with no file at all the constructor fails
    // before any sprite is looked up.
    EXPECT_EQ(Failure(short95.Get(), Describe(u"a", "missing")), "Can't find anim sprite 'missing'");
    EXPECT_EQ(Failure(nullptr, Describe(u"a")), "CFont::CFont(...) : FAILED : No sprite file for sprite 'glyphs'");
}

TEST_F(Fonts, GlyphsTakeTheirFrameAndAdvanceFromTheDescriptionOrTheFrameWidth)
{
    // Frame widths 10, 14, 9 and 11; "abca" maps a, b, c and a again to frames 0 to 3.
    ref_ptr<CSprFile> file = MakeGlyphFile(&m_Graphics, "glyphs", {{10, 12}, {14, 12}, {9, 12}, {11, 12}});
    CFontDesc description = Describe(u"abca");
    description.m_Chars[1].m_nAdvance = 20;
    description.m_Chars[1].m_nOffsetX = 3;
    description.m_Chars[1].m_nOffsetY = -2;
    description.m_rcTexturePadding = Engine::Geometry::CRect(1, 0, 2, 0);
    description.m_rcLetterPadding = Engine::Geometry::CRect(4, 0, 5, 0);
    ref_ptr<CFont> font = m_Graphics.CreateFont(file.Get(), description);

    // 'a' is listed twice: its second entry (frame 3, 11 wide) wins.
    ASSERT_NE(font->FindGlyph(u'a'), nullptr);
    EXPECT_EQ(font->FindGlyph(u'a')->m_nFrame, 3);
    // A derived advance is the frame width less the left and right texture paddings: 11 - 1 - 2 =
    // 8.
    EXPECT_EQ(font->FindGlyph(u'a')->m_nAdvance, 11 - 1 - 2);
    const CFont::SGlyph& b = *font->FindGlyph(u'b');
    EXPECT_EQ(std::vector<int>({b.m_nAdvance, b.m_nFrame, b.m_nOffsetX, b.m_nOffsetY}),
              std::vector<int>({20, 1, 3, -2}));
    EXPECT_EQ(font->FindGlyph(u'c')->m_nAdvance, 9 - 1 - 2);
    EXPECT_EQ(font->FindGlyph(u'z'), nullptr);
    // Three glyphs, because the repeated 'a' replaces its earlier entry rather than adding one.
    EXPECT_EQ(font->GetGlyphCount(), 3);

    // The advance and the letter paddings; nothing for a character without glyph.
    EXPECT_EQ(font->GetCharWidth(u'b'), 20 + 4 + 5);
    EXPECT_EQ(font->GetCharWidth(u'z'), 0);
    // The frame widths differ, so there is no monospace width and -1 is returned.
    EXPECT_EQ(font->GetMonospaceWidth(), -1);
    // The font has an instance of its own and keeps the file alive.
    EXPECT_NE(font->GetGlyphSprite(), file->GetSprite("glyphs"));
    EXPECT_EQ(font->GetGlyphSprite()->GetFrameCount(), 4);
    EXPECT_EQ(font->GetSprFile(), file.Get());
}

TEST_F(Fonts, TheLineHeightAddsTheLetterPaddingsAndFromTheSpriteLosesTheTexturePaddings)
{
    ref_ptr<CSprFile> file = MakeGlyphFile(&m_Graphics, "glyphs", SameSizes(2, 10, 30));
    CFontDesc description = Describe(u"ab");
    description.m_nAscent = 17;
    description.m_rcTexturePadding = Engine::Geometry::CRect(0, 2, 0, 3);
    description.m_rcLetterPadding = Engine::Geometry::CRect(0, 4, 0, 5);

    ref_ptr<CFont> fromSprite = m_Graphics.CreateFont(file.Get(), description);
    // From the sprite, the line height is 30 + 4 + 5 - 2 - 3 = 34: frame height plus the letter
    // paddings, less the top and bottom texture paddings.
    EXPECT_EQ(fromSprite->GetLineHeight(), 30 + 4 + 5 - 2 - 3);
    // Both frames are 10 wide, so the font is monospaced at the frame width.
    EXPECT_EQ(fromSprite->GetMonospaceWidth(), 10);
    EXPECT_EQ(fromSprite->GetAscent(), 17);

    description.m_nHeight = 24;
    ref_ptr<CFont> given = m_Graphics.CreateFont(file.Get(), description);
    // A given height gets the letter paddings added but does not lose the texture paddings: 24 + 4
    // + 5 = 33.
    EXPECT_EQ(given->GetLineHeight(), 24 + 4 + 5);
    EXPECT_EQ(given->GetMonospaceWidth(), 10);
}

TEST_F(Fonts, MetricsBeyondTheirBoundAreHeldToItAndLogged)
{
    ref_ptr<CSprFile> file = MakeGlyphFile(&m_Graphics, "glyphs", SameSizes(2, 10, 30));
    CFontDesc description = Describe(u"ab");
    description.m_nAscent = 5000000;
    description.m_nHeight = -7;
    description.m_rcLetterPadding = Engine::Geometry::CRect(0, -100000, 0, 0);
    description.m_Chars[0].m_nAdvance = 99999;
    description.m_Chars[1].m_nOffsetY = INT_MIN;
    description.m_KerningPairs.push_back({u'a', u'b', 2000});
    Tests::CLogCapture log;
    ref_ptr<CFont> font = m_Graphics.CreateFont(file.Get(), description);
    // Each value outside [-1024, 1024] is held to the nearer bound, as the log lines show.
    EXPECT_EQ(font->GetAscent(), CFont::MAX_METRIC);
    EXPECT_EQ(font->GetLetterPadding().top, -CFont::MAX_METRIC);
    EXPECT_EQ(font->FindGlyph(u'a')->m_nAdvance, CFont::MAX_METRIC);
    EXPECT_EQ(font->FindGlyph(u'b')->m_nOffsetY, -CFont::MAX_METRIC);
    EXPECT_EQ(font->GetKerning(u'a', u'b'), CFont::MAX_METRIC);
    // A height below -1 reads as "from the sprite".
    EXPECT_EQ(font->GetLineHeight(), 30 - CFont::MAX_METRIC);
    for (const char* line : {"CFont::CFont(...) : font 'glyphs' : ascent 5000000 out of range [-1024, 1024] : 1024 used",
                             "font 'glyphs' : height -7 out of range [-1, 1024] : -1 used",
                             "font 'glyphs' : letter padding -100000 out of range [-1024, 1024] : -1024 used",
                             "font 'glyphs' : advance 99999 out of range [-1024, 1024] : 1024 used",
                             "font 'glyphs' : offset y -2147483648 out of range [-1024, 1024] : -1024 used",
                             "font 'glyphs' : kerning 2000 out of range [-1024, 1024] : 1024 used"})
        EXPECT_TRUE(log.Contains(line)) << line << "\n" << log.Text();
    // One line for each held value and nothing else; only the first line carries the constructor's
    // prefix.
    EXPECT_EQ(log.Lines().size(), 6u) << log.Text();
}

TEST_F(Fonts, TextWidthCountsTabsAtTheScaleAndKerningAndSpacingBetweenCharacters)
{
    // Each glyph is 10 wide plus letter paddings 1 and 1, so each character measures 12.
    ref_ptr<CSprFile> file = MakeGlyphFile(&m_Graphics, "glyphs", SameSizes(3, 10, 12));
    CFontDesc description = Describe(u"AVx");
    description.m_rcLetterPadding = Engine::Geometry::CRect(1, 0, 1, 0);
    description.m_KerningPairs.push_back({u'A', u'V', -3});
    description.m_KerningPairs.push_back({u'V', u'A', -2});
    ref_ptr<CFont> font = m_Graphics.CreateFont(file.Get(), description);
    EXPECT_EQ(font->GetKerning(u'A', u'V'), -3);
    EXPECT_EQ(font->GetKerning(u'A', u'x'), 0);

    struct SCase
    {
        const char16_t* text;
        int count;
        float scale;
        float spacing;
        float width;
    };
    // Traced: "AVA" is 36 less kerning 3 and 2 = 31; "A\tx" at scale 2 is 2 * (12 + 16 + 12) = 80;
    // "x?x" keeps both spacings around the glyphless '?' for 26; a count of 2 measures only "AV"
    // of "AVAV" = 21; a count of 0 measures nothing.
    const SCase cases[] = {
        {u"A", -1, 1, 0, 12},
        {u"AV", -1, 1, 0, 12 + 12 - 3},
        {u"AVA", -1, 1, 0, 36 - 3 - 2},
        // A tab counts the scaled tab width and nothing else.
        {u"A\tx", -1, 2, 0, 2 * (12 + 16 + 12)},
        {u"\t", -1, 2, 0, 32},
        // Letter spacing between characters only; a character without glyph adds no advance.
        {u"xx", -1, 1, 1.5f, 12 + 1.5f + 12},
        {u"x?x", -1, 1, 1.0f, 12 + 1 + 1 + 12},
        {u"AVAV", 2, 1, 0, 21},
        {u"AV", 0, 1, 0, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(Engine::WideToUTF8(c.text).GetString());
        // The spacing stays on the font between calls, so every case sets its own.
        font->SetLetterSpacing(c.spacing);
        EXPECT_FLOAT_EQ(font->GetTextWidthW(c.text, 16.0f, c.count, c.scale), c.width);
    }
    // Reset so that the narrow-text check below uses no letter spacing; with a null text both
    // overloads return 0.
    font->SetLetterSpacing(0);
    EXPECT_EQ(font->GetTextWidthW(nullptr, 16.0f, -1, 1.0f), 0.0f);
    // The narrow overload measures the same as the wide one at scale 2: 80.
    EXPECT_FLOAT_EQ(font->GetTextWidth("A\tV", 16.0f, 2.0f), 2 * (12 + 16 + 12));
    EXPECT_EQ(font->GetTextWidth(nullptr, 16.0f, 1.0f), 0.0f);
}

} // namespace
