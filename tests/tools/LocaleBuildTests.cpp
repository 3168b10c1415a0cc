// The locale and font builders: sources written into locale files that the engine's locale
// manager reads back with every text, font and language as written; the sources they refuse with
// the line at fault; fonts drawn into a sprite library whose glyph frames and pixels follow the
// pixel-font source, glyphs reaching above their cells included.
#include "tools/Canvas.h"
#include "tools/FontBuilder.h"
#include "tools/LocaleBuilder.h"

#include "engine/controls/LocaleManager.h"
#include "engine/images/BitmapIO.h"
#include "tests/animsdk/SprTestSupport.h"
#include "tests/support/DataFolder.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// The fixture's data folder holds each source as sourceN.txt, along with the built Locale.xml.
class LocaleBuilder : public ::testing::Test
{
protected:
    // The sources built into "Locale.xml" and loaded by a locale manager.
    void BuildAndLoad(const std::vector<std::string>& sources, Engine::CLocaleManager& manager)
    {
        // The paths keep the order of the sources, so the builder gets source0 first and then the
        // rest in turn.
        std::vector<std::string> paths;
        for (size_t i = 0; i < sources.size(); ++i)
        {
            paths.push_back(m_Folder.File("source" + std::to_string(i) + ".txt"));
            m_Folder.Write("source" + std::to_string(i) + ".txt", sources[i]);
        }
        LocaleBuild::BuildFile(paths, m_Folder.File("Locale.xml"));
        manager.Load("Locale.xml");
    }

    Tests::CDataFolder m_Folder;
};

// "active DE" chooses the locale that starts active; the font before the first [XX] line is shared
// by every language, while "own" follows [DE] and so belongs to DE only.
TEST_F(LocaleBuilder, TextsFontsAndLanguagesReadBackAsWritten)
{
    // Values are trimmed of outer blanks; the \s escapes let leading blanks survive, and a line
    // written as "font = ..." is read as a string whose id is "font", not as a font statement.
    const std::string texts = "# texts\n"
                              "active DE\n"
                              "font shared shared_glyphs ascent=5 letter_padding_right=1\n"
                              "char A\n"
                              "char U+00DC 1 -2 7\n"
                              "kern A U+00DC -1\n"
                              "[EN]\n"
                              "WINDOW_TITLE = Moravel\n"
                              "MARKUP =   <b> & \"quotes\" 'too'  \n"
                              "BLANKS = \\s\\stwo lines\\nand a tab\\t\\\\\n"
                              "font = a string named like a keyword\n"
                              "[DE]\n"
                              "WINDOW_TITLE = Moravel \xE2\x80\x93 \xC3\x9C" "bung\n"
                              "font own own_glyphs ascent=3 height=9 texture_padding_top=2\n"
                              "char \xC3\x9F\n";
    // The second source declares no language, so its font "records" goes to every language; U+0042
    // in it reads back as 'B'.
    const std::string records = "font records record_glyphs ascent=4\nchar U+0042 0 0 -1\n";
    Engine::CLocaleManager manager;
    BuildAndLoad({texts, records}, manager);

    // The two sources together give two locales, EN and DE.
    EXPECT_EQ(manager.GetLocaleCount(), 2);
    EXPECT_STREQ(manager.GetActiveLocaleName().GetString(), "DE");
    // The title's multi-byte UTF-8 is written and read back unchanged.
    EXPECT_STREQ(manager.FindString("WINDOW_TITLE").GetString(), "Moravel \xE2\x80\x93 \xC3\x9C" "bung");
    // Fonts before the first language of a source go to every language; own fonts to theirs.
    for (const char* id : {"shared", "own", "records"})
        EXPECT_TRUE(manager.HasFont(id)) << id;
    const Engine::CLocaleManager::CFontDesc& own = manager.FindFont("own");
    EXPECT_EQ(own.m_nHeight, 9);
    EXPECT_EQ(own.m_rcTexturePadding.top, 2);
    ASSERT_EQ(own.m_Chars.size(), 1u);
    EXPECT_EQ(own.m_Chars[0].m_nChar, u'\u00DF');

    manager.SetActiveLocale("EN");
    EXPECT_STREQ(manager.FindString("MARKUP").GetString(), "<b> & \"quotes\" 'too'");
    EXPECT_STREQ(manager.FindString("BLANKS").GetString(), "  two lines\nand a tab\t\\");
    EXPECT_STREQ(manager.FindString("font").GetString(), "a string named like a keyword");
    // Once EN is active, the DE-only font "own" is absent.
    EXPECT_FALSE(manager.HasFont("own"));
    const Engine::CLocaleManager::CFontDesc& shared = manager.FindFont("shared");
    EXPECT_STREQ(shared.m_strSprite.GetString(), "shared_glyphs");
    EXPECT_EQ(shared.m_nAscent, 5);
    // A font that gives no height keeps -1.
    EXPECT_EQ(shared.m_nHeight, -1);
    EXPECT_EQ(shared.m_rcLetterPadding.right, 1);
    // Chars keep the order they are written in: "char A" with no numbers is entry 0, and U+00DC
    // with x 1, y -2 and advance 7 is entry 1.
    ASSERT_EQ(shared.m_Chars.size(), 2u);
    EXPECT_EQ(shared.m_Chars[1].m_nChar, u'\u00DC');
    EXPECT_EQ(shared.m_Chars[1].m_nOffsetX, 1);
    EXPECT_EQ(shared.m_Chars[1].m_nOffsetY, -2);
    EXPECT_EQ(shared.m_Chars[1].m_nAdvance, 7);
    ASSERT_EQ(shared.m_KerningPairs.size(), 1u);
    EXPECT_EQ(shared.m_KerningPairs[0].m_nAmount, -1);
    EXPECT_EQ(manager.FindFont("records").m_Chars[0].m_nChar, u'B');
}

// Messages take the form "file:line: text" with the name passed to ParseSource; the last case
// checks that a valid source yields ThrownMessage's "<nothing thrown>".
TEST_F(LocaleBuilder, SourcesItRefuseNameTheLine)
{
    // U+12345 is refused for having more than four hex digits, and a raw multi-byte character in
    // kern hits the same surrogate check as U+D800.
    const struct
    {
        const char* m_pSource;
        const char* m_pMessage;
    } cases[] = {
        {"A = text\n", "texts.txt:1: a string before any language"},
        {"[EN]\nA = 1\nA = 2\n", "texts.txt:3: repeats a string id of its language"},
        {"[EN]\n = text\n", "texts.txt:2: a string needs an id"},
        {"[EN]\nA = bad \\q escape\n", "texts.txt:2: knows the escapes \\n, \\t, \\s and \\\\ only"},
        {"[EN]\nA = ends \\\n", "texts.txt:2: ends with a lone backslash"},
        {"[EN\n", "texts.txt:1: a language is written [XX]"},
        {"just words\n", "texts.txt:1: is neither a string (id = text) nor one of active, [XX], font, char, kern"},
        {"char A\n", "texts.txt:1: char before any font"},
        {"font f s ascent=x\n", "texts.txt:1: expects a whole number"},
        {"font f s weight=3\n", "texts.txt:1: names an unknown font attribute"},
        {"font f s\nchar AB\n", "texts.txt:2: expects one character"},
        {"font f s\nchar U+12345\n", "texts.txt:2: expects U+ and at most four hexadecimal digits"},
        {"font f s\nchar U+D800\n", "texts.txt:2: a character of the surrogate range has no form in XML"},
        {"font f s\nkern A \xED\xA0\x80 1\n", "texts.txt:2: a character of the surrogate range has no form in XML"},
        {"font f s\nchar A 1 2\n", "texts.txt:2: char takes a character and optionally x, y and advance"},
        {"font f s\nkern A B\n", "texts.txt:2: kern takes two characters and an amount"},
        {"[EN]\nA = fine\n", "<nothing thrown>"},
    };
    for (const auto& c : cases)
    {
        // Each case gets a fresh source, so no earlier case's fonts or language carry over into
        // it.
        LocaleBuild::SLocaleSource source;
        EXPECT_EQ(Tests::ThrownMessage([&] { LocaleBuild::ParseSource(c.m_pSource, "texts.txt", source); }),
                  c.m_pMessage)
            << c.m_pSource;
    }
}

// Rows of '.' and '#' follow their glyph line and fill the cell from its top-left corner; the
// space glyph has no rows and gives a blank frame.
TEST_F(LocaleBuilder, FontsAreDrawnIntoASpriteLibraryWithMatchingRecords)
{
    const std::string source = "font small cell=4x3 ascent=3 letter_padding_right=1\n"
                               "glyph U+0020\n"
                               "glyph A\n"
                               ".#\n"
                               "#.#\n"
                               "###\n"
                               "glyph \xC3\x9C\n"
                               "#..#\n";
    std::vector<FontBuild::SPixelFont> fonts;
    FontBuild::ParsePixelFonts(source, "small.font", fonts);
    // A record's id and sprite name both take the font's name, and its chars follow the source's
    // glyph order, so U+00DC is the third.
    const std::vector<LocaleBuild::SFont> records = FontBuild::BuildFonts(fonts, m_Folder.GetPath(), m_Folder.File("fonts.spr"));

    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_Id, "small");
    EXPECT_STREQ(records[0].m_Desc.m_strSprite.GetString(), "small");
    EXPECT_EQ(records[0].m_Desc.m_nAscent, 3);
    EXPECT_EQ(records[0].m_Desc.m_rcLetterPadding.right, 1);
    ASSERT_EQ(records[0].m_Desc.m_Chars.size(), 3u);
    EXPECT_EQ(records[0].m_Desc.m_Chars[2].m_nChar, u'\u00DC');

    const std::string bytes = Tests::CTestFolder::Read(m_Folder.File("fonts.spr"));
    SprTest::CByteStream stream(SprTest::Bytes(bytes.begin(), bytes.end()));
    AnimSDK::CAnimFile document;
    SprTest::ReadLibrary(stream, document);
    AnimSDK::CAnimSprite* sprite = document.FindSprite("small");
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->GetFrameCount(), 3) << "one frame per glyph";
    // Frames sit side by side in one bitmap in glyph order, so frame f starts at x = 4 * f: the
    // space at 0, A at 4 and the umlaut at 8.
    for (int f = 0; f < 3; ++f)
    {
        EXPECT_EQ(sprite->m_Frames[size_t(f)].m_nWidth, 4);
        EXPECT_EQ(sprite->m_Frames[size_t(f)].m_nHeight, 3);
        EXPECT_EQ(sprite->m_Frames[size_t(f)].m_Pieces[0].m_nLeft, 4 * f);
    }
    AnimSDK::CAnimBitmap& bitmap = *document.GetBitmap(0);
    // The bitmap's pixels are read from the same stream that the library was read from, then
    // converted to a standard 32-bit layout before the check.
    bitmap.LoadImageFromSprFile(stream.File());
    CBitmapIO::CImage image = bitmap.GetImage().Clone();
    ASSERT_TRUE(AnimSDK::ConvertToStandard32(image));
    ASSERT_EQ(image.m_nWidth, 12);
    ASSERT_EQ(image.m_nHeight, 3);
    // Set pixels are opaque white, the rest transparent: the glyphs' rows in their cells.
    const char* expected[3] = {".....#..#..#", "....#.#.....", "....###....."};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 12; ++x)
        {
            uint32_t pixel;
            // Each row is 12 pixels of 4 bytes, so the pixel at (x, y) starts at byte (y * 12 + x)
            // * 4; memcpy reads it without any alignment assumption.
            std::memcpy(&pixel, image.m_pPixels + (size_t(y) * 12 + size_t(x)) * 4, 4);
            EXPECT_EQ(pixel, expected[y][x] == '#' ? 0xFFFFFFFFu : 0u) << x << "," << y;
        }
}

// Messages use "f.font:line:"; "has no glyphs" carries no line number because it is found only at
// the end of the source.
TEST_F(LocaleBuilder, PixelFontSourcesItRefuseNameTheLine)
{
    const struct
    {
        const char* m_pSource;
        const char* m_pMessage;
    } cases[] = {
        {"glyph A\n", "f.font:1: a glyph before any font"},
        {"font f ascent=1\n", "f.font:1: a font needs cell and ascent"},
        {"font f cell=2x2 ascent=1\nglyph A\n###\n", "f.font:3: the glyph does not fit its cell"},
        {"font f cell=2x1 ascent=1\nglyph A\n#\n#\n", "f.font:4: the glyph does not fit its cell"},
        {"font f cell=2x2 ascent=1\nglyph A\nglyph A\n", "f.font:3: repeats a glyph of its font"},
        {"font f cell=2x2 ascent=1\n#.\n", "f.font:2: a row before any glyph"},
        {"font f cell=2x2 ascent=1\n", "f.font: font 'f' has no glyphs"},
        {"font f cell=2 ascent=1\n", "f.font:1: cell is written WIDTHxHEIGHT"},
        {"font f cell=2x2 ascent=1\nglyph U+DFFF\n", "f.font:2: a character of the surrogate range has no form in XML"},
        {"font f cell=2x2 ascent=1\nglyph A\n.x\n", "f.font:3: is neither font, glyph nor a row of '.' and '#'"},
        {"font f cell=2x2 ascent=1 texture_padding_top=1\nglyph A above=2\n",
         "f.font:2: the glyph reaches above the room its font's texture_padding_top leaves"},
        {"font f cell=2x2 ascent=1\nglyph A low=1\n", "f.font:2: a glyph takes no attribute but above=n"},
        {"font f cell=2x2 ascent=1 texture_padding_top=1\nglyph A above=1\n#\n#\n#\n#\n", "f.font:6: the glyph does not fit its cell"},
    };
    for (const auto& c : cases)
    {
        std::vector<FontBuild::SPixelFont> fonts;
        EXPECT_EQ(Tests::ThrownMessage([&] { FontBuild::ParsePixelFonts(c.m_pSource, "f.font", fonts); }),
                  c.m_pMessage)
            << c.m_pSource;
    }
}

} // namespace

// With texture_padding_top=2 the parsed cell grows from 3 to 5 rows: A gets two empty rows on top,
// and the umlaut with above=2 fills those two rows with its own.
TEST(FontBuilder, AGlyphReachesAboveItsCellIntoTheRoomOfItsPictureWhichTextSetsOff)
{
    // A capital umlaut's dots above its cell: every glyph's picture holds the room, the record
    // tells the renderer to set it off, and painted text stands on the cells.
    const std::string source = "font f cell=4x3 ascent=3 texture_padding_top=2\n"
                               "glyph A\n.#\n#.#\n###\n"
                               "glyph \xC3\x84 above=2\n#.#\n.\n.#\n#.#\n###\n";
    std::vector<FontBuild::SPixelFont> fonts;
    FontBuild::ParsePixelFonts(source, "f.font", fonts);
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].m_nCellWidth, 4);
    EXPECT_EQ(fonts[0].m_nCellHeight, 5);
    EXPECT_EQ(fonts[0].m_Metrics.m_rcTexturePadding.top, 2);
    EXPECT_EQ(fonts[0].m_Glyphs[0].m_Rows, (std::vector<std::string>{"", "", ".#", "#.#", "###"}));
    EXPECT_EQ(fonts[0].m_Glyphs[1].m_Rows, (std::vector<std::string>{"#.#", ".", ".#", "#.#", "###"}));
    // Scaling by 2 with outline 1 gives a cell height of 5 * 2 + 2 = 12, and the padding doubles
    // from 2 to 4.
    const FontBuild::SPixelFont big = FontBuild::Scaled(fonts[0], 2, 1);
    EXPECT_EQ(big.m_nCellHeight, 5 * 2 + 2);
    EXPECT_EQ(big.m_Metrics.m_rcTexturePadding.top, 4);

    // The painter keeps the source's own 3-row cell, and y = 6 is the top row of the cells: A's
    // rows fall at 6 to 8, the umlaut's dots at y = 4 and its blank row at y = 5.
    const Paint::CPixelText text(source);
    EXPECT_EQ(text.CellWidth(), 4);
    EXPECT_EQ(text.CellHeight(), 3);
    Paint::CCanvas canvas(8, 12);
    text.Draw(canvas, "A\xC3\x84", 0, 6, 1, Paint::Hex(0xffffff));
    std::vector<std::string> drawn;
    for (int y = 0; y < 12; ++y)
    {
        std::string row;
        for (int x = 0; x < 8; ++x)
            row += canvas.At(x, y).a > 0.5f ? '#' : '.';
        drawn.push_back(row);
    }
    EXPECT_EQ(drawn, (std::vector<std::string>{"........", "........", "........", "........", "....#.#.", "........",
                                               ".#...#..", "#.#.#.#.", "###.###.", "........", "........", "........"}));
}

// With scale 2 and outline 1, the 3-pixel cell becomes 3 * 2 + 2 = 8 each way, and ascent 2
// becomes 2 * 2 + 1 = 5.
TEST(FontBuilder, AScaledFontGrowsItsGlyphsCellAndMetricsAndRingsThemWithItsOutline)
{
    std::vector<FontBuild::SPixelFont> fonts;
    FontBuild::ParsePixelFonts("font small cell=3x3 ascent=2 letter_padding_right=1\nglyph L\n#\n##\nglyph U+0020\n",
                               "small.font", fonts);
    ASSERT_EQ(fonts.size(), 1u);
    const FontBuild::SPixelFont big = FontBuild::Scaled(fonts[0], 2, 1);
    EXPECT_EQ(big.m_nCellWidth, 8);
    EXPECT_EQ(big.m_nCellHeight, 8);
    EXPECT_EQ(big.m_Metrics.m_nAscent, 5);
    // The outlines of neighbouring letters overlap: the padding loses the outline's width.
    EXPECT_EQ(big.m_Metrics.m_rcLetterPadding.right, 2 - 1);
    // An outline one pixel wide reaches the four neighbours of the glyph's pixels.
    const std::vector<std::string> expected = {".oo.....", "o##o....", "o##oo...", "o####o..",
                                               "o####o..", ".oooo...", "........", "........"};
    EXPECT_EQ(big.m_Glyphs[0].m_Rows, expected);
    // The blank stays clear.
    EXPECT_TRUE(big.m_Glyphs[1].m_Rows.empty());
    EXPECT_ANY_THROW(FontBuild::Scaled(fonts[0], 0, 0));
}
