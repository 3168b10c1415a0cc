// Text layout: glyphs queued through the sprite batch with the font's paddings and offsets,
// vertical and horizontal alignment, word wrapping by the line-breaking rules, justification,
// line ends, measuring and collecting. Most cases collect the glyphs and compare where they went.
#include "FontTestSupport.h"
#include "tests/engine/graphics/RenderQueueTestSupport.h"

#include "engine/graphics/LineBreak.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/TextRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace FontTest;
using Engine::Graphics::CTextRenderer;
using GraphicsTest::Text;
namespace G = Engine::Graphics;

const char16_t* const LETTERS = u"abcdefghijklmnopqrstuvwxyz ";

class TextLayout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Graphics.SetUpQueue();
        m_pFile = MakeGlyphFile(&m_Graphics, "glyphs", SameSizes(27, 10, 20));
        m_pFont = m_Graphics.CreateFont(m_pFile.Get(), Describe(LETTERS));
        m_pRenderer = std::make_unique<CTextRenderer>(&m_Graphics);
        m_pRenderer->SetFont(m_pFont.Get());
        m_pRenderer->SetCollect(true);
    }
    void TearDown() override
    {
        m_pRenderer.reset();
        m_pFont.Reset();
        m_pFile.Reset();
    }

    // Lays the text out at (0, 0) and returns its glyphs as "c@x,y".
    std::vector<std::string> Layout(const char16_t* text, float boxWidth, float boxHeight, uint32_t flags,
                                    float scale = 1.0f)
    {
        m_pRenderer->GetGlyphs().clear();
        m_pRenderer->DrawText(0, 0, text, -1, boxWidth, boxHeight, scale, scale, flags, 0);
        std::vector<std::string> placed;
        for (const CTextRenderer::SGlyphRecord& glyph : m_pRenderer->GetGlyphs())
            placed.push_back(Text("%c@%g,%g", char(glyph.m_nChar), double(glyph.m_fX), double(glyph.m_fY)));
        return placed;
    }

    QueueTest::CQueueGraphics m_Graphics;
    ref_ptr<CSprFile> m_pFile;
    ref_ptr<CFont> m_pFont;
    std::unique_ptr<CTextRenderer> m_pRenderer;
};

using Placed = std::vector<std::string>;

TEST_F(TextLayout, EachGlyphIsQueuedAsAScaledCommandOfItsFrameAndTheBatchIsDrawnAtTheEnd)
{
    CFontDesc description = Describe(u"ab");
    description.m_rcTexturePadding = Engine::Geometry::CRect(1, 2, 1, 0);
    description.m_rcLetterPadding = Engine::Geometry::CRect(2, 3, 1, 4);
    description.m_Chars[1].m_nOffsetX = 1;
    description.m_Chars[1].m_nOffsetY = -1;
    ref_ptr<CSprFile> file = MakeGlyphFile(&m_Graphics, "glyphs", SameSizes(2, 10, 20));
    ref_ptr<CFont> font = m_Graphics.CreateFont(file.Get(), description);
    {
        CTextRenderer renderer(&m_Graphics);
        renderer.SetFont(font.Get());
        renderer.SetColor(0x80112233u);
        renderer.DrawText(5, 7, u"ab", -1, 0, 0, 2, 2, 0, G::DRAW_SMOOTH);
        G::CRenderQueue& queue = m_Graphics.Queue();
        ASSERT_EQ(queue.GetQueuedCount(), 2);
        // 'a' at pen 5: x = 5 + 2 (2 - 1 + 0), y = 7 + 2 (3 + 0 - 2); its advance 2 (8 + 2 + 1).
        // 'b' at pen 27 with its offset (1, -1).
        const float expected[2][3] = {{0, 7, 9}, {1, 31, 7}};
        for (int i = 0; i < 2; ++i)
        {
            const G::CDrawCommand& command = *queue.GetCommand(i);
            SCOPED_TRACE(i);
            EXPECT_EQ(command.m_pSource, font->GetGlyphSprite());
            EXPECT_EQ(command.m_nFrame, int(expected[i][0]));
            EXPECT_EQ(command.m_fX, expected[i][1]);
            EXPECT_EQ(command.m_fY, expected[i][2]);
            EXPECT_EQ(command.m_fScaleX, 2.0f);
            EXPECT_EQ(command.m_fScaleY, 2.0f);
            EXPECT_EQ(command.m_Colors[3], 0x80112233u);
            EXPECT_EQ(command.m_nFlags, G::DRAW_SMOOTH | G::DRAW_BLEND_ALPHA);
        }
        EXPECT_TRUE(m_Graphics.draws.empty());
    }
    // The renderer's end drew what it had queued.
    EXPECT_EQ(m_Graphics.Queue().GetQueuedCount(), 0);
    ASSERT_EQ(m_Graphics.draws.size(), 1u);
    EXPECT_EQ(m_Graphics.draws[0].count, 2);
}

TEST_F(TextLayout, CollectedGlyphsCarryTheirCentresAndNothingIsQueued)
{
    m_pRenderer->SetColor(0xFF00FF00u);
    m_pRenderer->DrawText(3, 4, u"ab", -1, 0, 0, 2, 1, 0, G::DRAW_BLEND_ADD);
    ASSERT_EQ(m_pRenderer->GetGlyphs().size(), 2u);
    const CTextRenderer::SGlyphRecord& b = m_pRenderer->GetGlyphs()[1];
    EXPECT_EQ(std::vector<float>({b.m_fX, b.m_fY, b.m_fScaleX, b.m_fScaleY, b.m_fCenterX, b.m_fCenterY}),
              std::vector<float>({23, 4, 2, 1, 33, 14}));
    EXPECT_EQ(b.m_pSprite.Get(), m_pFont->GetGlyphSprite());
    EXPECT_EQ(b.m_nFrame, 1);
    EXPECT_EQ(b.m_nChar, u'b');
    EXPECT_EQ(b.m_nColor, 0xFF00FF00u);
    EXPECT_EQ(b.m_nDrawFlags, G::DRAW_BLEND_ADD);
    EXPECT_EQ(m_Graphics.Queue().GetQueuedCount(), 0);
}

TEST_F(TextLayout, NothingIsLaidOutWithoutTextOrFont)
{
    EXPECT_TRUE(Layout(u"", 100, 100, 0x21).empty());
    EXPECT_TRUE(Layout(nullptr, 100, 100, 0x61).empty());
    m_pRenderer->SetFont(nullptr);
    EXPECT_TRUE(Layout(u"abc", 100, 100, 0).empty());
}

TEST_F(TextLayout, TheBlockIsAlignedVerticallyByItsLineCount)
{
    struct SCase
    {
        uint32_t flags;
        float lineSpacing;
        float extraLineSpacing;
        Placed placed;
    };
    const SCase cases[] = {
        // Two lines of 20: block 40, centred in 100.
        {0x20, 0, 0, {"a@0,30", "b@0,50"}},
        {0x30, 0, 0, {"a@0,30", "b@0,50"}},
        {0x10, 0, 0, {"a@0,60", "b@0,80"}},
        {0x00, 0, 0, {"a@0,0", "b@0,20"}},
        // Spacing between the lines: block 48, centred at 26, the second line 28 lower.
        {0x20, 5, 3, {"a@0,26", "b@0,54"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(Text("flags %#x", c.flags));
        m_pFont->SetLineSpacing(c.lineSpacing);
        m_pRenderer->SetExtraLineSpacing(c.extraLineSpacing);
        EXPECT_EQ(Layout(u"a\nb", 0, 100, c.flags), c.placed);
        // The same with word wrap.
        EXPECT_EQ(Layout(u"a\nb", 100, 100, c.flags | 0x40), c.placed);
    }
}

TEST_F(TextLayout, LinesAreCentredOrRightAlignedByTheirMeasuredWidth)
{
    EXPECT_EQ(Layout(u"ab", 25, 0, 0x1), (Placed{"a@2,0", "b@12,0"}));
    EXPECT_EQ(Layout(u"ab", 25, 0, 0x2), (Placed{"a@5,0", "b@15,0"}));
    EXPECT_EQ(Layout(u"ab\nabc", 40, 0, 0x2), (Placed{"a@20,0", "b@30,0", "a@10,20", "b@20,20", "c@30,20"}));
    m_pRenderer->SetPixelSnap(false);
    EXPECT_EQ(Layout(u"ab", 25, 0, 0x1), (Placed{"a@2.5,0", "b@12.5,0"}));
    // Extra letter spacing widens the line it centres.
    m_pRenderer->SetExtraLetterSpacing(3);
    EXPECT_EQ(Layout(u"ab", 25, 0, 0x1), (Placed{"a@1,0", "b@14,0"}));
    // A character without glyph takes the spacing before it and no more, as the line is measured:
    // 10 + 3 + 3 + 10 = 26, so the right-aligned line ends on the box's edge.
    EXPECT_EQ(Layout(u"a?b", 100, 0, 0x2), (Placed{"a@74,0", "b@90,0"}));
}

TEST_F(TextLayout, ATabAtScaleTwoMovesThePenAsFarAsTheLineIsMeasured)
{
    // Measured: 2 x (10 + 16 + 10) = 72, so the line starts at 28 and ends on the box's edge.
    EXPECT_EQ(Layout(u"a\tb", 100, 0, 0x2, 2.0f), (Placed{"a@28,0", "b@80,0"}));
    // Wrapping measures a tab inside a word the same way.
    EXPECT_EQ(Layout(u"a\tb", 100, 0, 0x42, 2.0f), (Placed{"a@28,0", "b@80,0"}));
    m_pRenderer->SetTabWidth(4);
    EXPECT_EQ(Layout(u"\tb", 0, 0, 0), (Placed{"b@4,0"}));
}

TEST_F(TextLayout, ACarriageReturnAndLineFeedBreakOnce)
{
    // The carriage return has no break after it (the line feed follows); the pair still ends the line.
    std::vector<uint8_t> codes;
    G::ComputeLineBreaks(u"ab\r\ncd", 6, codes);
    EXPECT_EQ(codes[2], G::LINE_BREAK_NONE);
    EXPECT_EQ(codes[3], G::LINE_BREAK_FORCED);
    const Placed twoLines = {"a@0,0", "b@10,0", "c@0,20", "d@10,20"};
    EXPECT_EQ(Layout(u"ab\r\ncd", 100, 0, 0x40), twoLines);
    EXPECT_EQ(Layout(u"ab\r\n\r\ncd", 100, 0, 0x40), (Placed{"a@0,0", "b@10,0", "c@0,40", "d@10,40"}));
    // Without wrapping the carriage return is an ordinary character: this font has no glyph for it.
    EXPECT_EQ(Layout(u"ab\r\ncd", 0, 0, 0), twoLines);

    ref_ptr<CSprFile> file = MakeGlyphFile(&m_Graphics, "glyphs", SameSizes(5, 10, 20));
    ref_ptr<CFont> withReturn = m_Graphics.CreateFont(file.Get(), Describe(u"abcd\r"));
    m_pRenderer->SetFont(withReturn.Get());
    EXPECT_EQ(Layout(u"ab\r\ncd", 0, 0, 0), (Placed{"a@0,0", "b@10,0", "\r@20,0", "c@0,20", "d@10,20"}));
    EXPECT_EQ(Layout(u"ab\r\ncd", 100, 0, 0x40), twoLines);
}

TEST_F(TextLayout, SpacesBelongToTheWordBeforeThemSoAWrappedLineEndsWithItsSpace)
{
    // After a letter followed by a space, and after a space followed by a space, there is no break.
    std::vector<uint8_t> codes;
    G::ComputeLineBreaks(u"a  b", 4, codes);
    EXPECT_EQ(codes, (std::vector<uint8_t>{G::LINE_BREAK_NONE, G::LINE_BREAK_NONE, G::LINE_BREAK_ALLOWED,
                                           G::LINE_BREAK_FORCED}));
    // "aa " and "bb " (30 each) fit in 70, "cc" does not; right-aligned, the first line's trailing
    // space ends on the box's right edge.
    EXPECT_EQ(Layout(u"aa bb cc", 70, 0, 0x42),
              (Placed{"a@10,0", "a@20,0", " @30,0", "b@40,0", "b@50,0", " @60,0", "c@50,20", "c@60,20"}));
    EXPECT_EQ(Layout(u"aa bb cc", 70, 0, 0x41),
              (Placed{"a@5,0", "a@15,0", " @25,0", "b@35,0", "b@45,0", " @55,0", "c@25,20", "c@35,20"}));
}

TEST_F(TextLayout, AWordWiderThanTheBoxStaysOnItsOwnLineAndOverflows)
{
    EXPECT_EQ(Layout(u"abcdefgh ij", 50, 0, 0x40), (Placed{"a@0,0", "b@10,0", "c@20,0", "d@30,0", "e@40,0", "f@50,0",
                                                          "g@60,0", "h@70,0", " @80,0", "i@0,20", "j@10,20"}));
    EXPECT_EQ(Layout(u"ab cdefgh", 50, 0, 0x40),
              (Placed{"a@0,0", "b@10,0", " @20,0", "c@0,20", "d@10,20", "e@20,20", "f@30,20", "g@40,20", "h@50,20"}));
}

TEST_F(TextLayout, DegenerateBoxesAndScalesStillPlaceEveryGlyphOnceInOrder)
{
    // Characters without glyph (tab, carriage return, both halves of a surrogate pair, a lone low
    // surrogate), blank lines and a word far wider than any box.
    const std::u16string word(500, u'w');
    const std::u16string texts[] = {u"ab cd\r\nef\n\ngh i", u"\xD83D\xDE00x y\xDE00\tz", word + u" a " + word};
    const float nan = std::nanf("");
    const float boxes[] = {0, -40, 15, nan, INFINITY};
    const float scales[] = {0, -1, 1, 1e-30f, nan};
    for (const std::u16string& text : texts)
    {
        std::string expected;
        for (char16_t c : text)
            if (c == u' ' || (c >= u'a' && c <= u'z'))
                expected += char(c);
        for (float box : boxes)
            for (float scale : scales)
                for (uint32_t flags : {0x0u, 0x21u, 0x12u, 0x40u, 0x41u, 0x42u, 0x44u, 0x64u})
                {
                    SCOPED_TRACE(Text("box %g scale %g flags %#x", double(box), double(scale), flags));
                    m_pRenderer->GetGlyphs().clear();
                    m_pRenderer->DrawText(0, 0, text.c_str(), int(text.size()), box, box, scale, scale, flags, 0);
                    std::string drawn;
                    for (const CTextRenderer::SGlyphRecord& glyph : m_pRenderer->GetGlyphs())
                        drawn += char(glyph.m_nChar);
                    EXPECT_EQ(drawn, expected);
                    // Measuring the same collects nothing.
                    m_pRenderer->DrawText(0, 0, text.c_str(), int(text.size()), box, box, scale, scale,
                                          flags | G::TEXT_MEASURE, 0);
                    EXPECT_EQ(m_pRenderer->GetGlyphs().size(), expected.size());
                }
    }
}

TEST_F(TextLayout, WrappedLinesAreJustifiedButNotTheLastOfAParagraph)
{
    // 75 wide: "aa bb" then "cc dd" (ended by the line feed), "ee ff", "gg hh" (ended by the text).
    const Placed placed = Layout(u"aa bb cc dd\nee ff gg hh", 75, 0, 0x44);
    EXPECT_EQ(placed, (Placed{"a@0,0",   "a@10,0",  " @20,0",  "b@45,0",  "b@55,0",  " @65,0",  "c@0,20",
                              "c@10,20", " @20,20", "d@30,20", "d@40,20", "e@0,40",  "e@10,40", " @20,40",
                              "f@45,40", "f@55,40", " @65,40", "g@0,60",  "g@10,60", " @20,60", "h@30,60",
                              "h@40,60"}));
    // Justified positions are rounded down with pixel snap: three words of 90 in 95 leave gaps of 2.5.
    EXPECT_EQ(Layout(u"ab cd ef gh", 95, 0, 0x44), (Placed{"a@0,0", "b@10,0", " @20,0", "c@32,0", "d@42,0", " @52,0",
                                                          "e@65,0", "f@75,0", " @85,0", "g@0,20", "h@10,20"}));
}

TEST_F(TextLayout, MeasuringAWordGivesItsRightEdgeAndTheLineHeightWithTheLetterPaddings)
{
    CFontDesc description = Describe(LETTERS);
    description.m_rcLetterPadding = Engine::Geometry::CRect(1, 3, 2, 4);
    ref_ptr<CFont> padded = m_Graphics.CreateFont(m_pFile.Get(), description);
    ASSERT_EQ(padded->GetLineHeight(), 20 + 3 + 4);
    m_pRenderer->SetFont(padded.Get());
    m_pRenderer->SetCollect(false);

    m_pRenderer->DrawText(0, 0, u"abc", -1, 0, 0, 1, 1, G::TEXT_MEASURE, 0);
    EXPECT_EQ(m_pRenderer->GetMeasuredWidth(), 3 * 13.0f);
    EXPECT_EQ(m_pRenderer->GetMeasuredHeight(), 27.0f + 3 + 4);
    EXPECT_EQ(m_Graphics.Queue().GetQueuedCount(), 0);

    float width = 0, height = 0;
    m_pRenderer->MeasureTextUTF8("abc", 39, width, height);
    EXPECT_EQ(std::vector<float>({width, height}), std::vector<float>({39, 34}));
    // The text is centred in the width given: the right edge lies past the text's own width.
    m_pRenderer->MeasureTextUTF8("abc", 60, width, height);
    EXPECT_EQ(std::vector<float>({width, height}), std::vector<float>({10 + 39, 34}));
    // Two wrapped lines: the wider one and the bottom of the second.
    m_pRenderer->MeasureTextUTF8("abc ab", 52, width, height);
    EXPECT_EQ(std::vector<float>({width, height}), std::vector<float>({52, 27 + 34}));
}

TEST_F(TextLayout, TheWrappersPassTheirBoxesScalesAndFlagsOn)
{
    m_pRenderer->GetGlyphs().clear();
    m_pRenderer->DrawTextInRect(u"ab", 10, 10, 35, 50, 0x21, 0);
    m_pRenderer->DrawTextCentered(u"a", 0, 100, 30);
    m_pRenderer->DrawTextAt(u"b", 7, 8);
    m_pRenderer->DrawTextUTF8(0, 200, "ab\xC3\xA9", 2, 0, 0, 1, 1, 0, 0);
    m_pRenderer->DrawTextString(Engine::CString("ba"), 0, 300, 40, 0, 2, 2, 0x2);
    m_pRenderer->DrawTextW(Engine::UTF8ToWide("c"), 1, 400, 0, 0, 1, 1, G::DRAW_MIRROR_X);
    Placed placed;
    for (const CTextRenderer::SGlyphRecord& glyph : m_pRenderer->GetGlyphs())
        placed.push_back(Text("%c@%g,%g*%g", char(glyph.m_nChar), double(glyph.m_fX), double(glyph.m_fY),
                              double(glyph.m_fScaleX)));
    EXPECT_EQ(placed, (Placed{"a@12,20*1", "b@22,20*1", "a@10,100*1", "b@7,8*1", "a@0,200*1", "b@10,200*1",
                              "b@0,300*2", "a@20,300*2", "c@1,400*1"}));
    EXPECT_EQ(m_pRenderer->GetGlyphs().back().m_nDrawFlags, G::DRAW_MIRROR_X);
}

} // namespace
