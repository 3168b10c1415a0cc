// The locale manager over locale files written into a scratch data folder: every document error
// with its message, what a document that loads holds (texts with their blanks, fonts with their
// defaults, several languages and the active one), the missing-string report, loads after a failed
// one, lookups without an active language, texts that outlive their language, and a font made
// from a loaded description.
#include "ControlsTestSupport.h"

#include "engine/controls/LocaleManager.h"
#include "engine/sprites/Font.h"
#include "tests/support/DataFolder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
using Engine::CLocaleManager;
using Engine::CString;
using Engine::CWideString;
using Engine::ref_ptr;
using Tests::ThrownMessage;

// Fixture for the loading tests. Every load reads the same file name in the scratch folder
// m_Files, so the document most recently written is the one a manager reads.
class Locale : public ::testing::Test
{
protected:
    // The message of loading `document`; "" when it loads.
    std::string LoadMessage(CLocaleManager& manager, const std::string& document)
    {
        // The manager takes a file name, not text, so the document goes through the data folder
        // before each load.
        m_Files.Write("Locale.xml", document);
        // ThrownMessage runs the load and returns the text of what it threw, or its "<nothing
        // thrown>" marker when the load succeeds.
        const std::string message = ThrownMessage([&] { manager.Load("Locale.xml"); });
        // Turning the marker into "" lets a case expect a clean load with an empty message and
        // compare every outcome the same way.
        return message == "<nothing thrown>" ? "" : message;
    }

    // Scratch data folder that LoadMessage writes "Locale.xml" into before each load.
    Tests::CDataFolder m_Files;
};

// A document of one "EN" locale holding `inside`.
std::string English(const std::string& inside, const std::string& root = "<locales>")
{
    // The caller can replace the root opening tag, for example "<locales active=\"DE\">", and the
    // closing "</locales>" stays. English("") with the default root gives the declaration followed
    // by "<locales><locale lang=\"EN\"></locale></locales>".
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + root + "<locale lang=\"EN\">" + inside +
           "</locale></locales>";
}

// The attributes are pasted in as given and `inside` becomes the font's children. For example,
// Font("sprite=\"s\"") yields "<fonts><font sprite=\"s\"></font></fonts>".
std::string Font(const std::string& attributes, const std::string& inside = "")
{
    return "<fonts><font " + attributes + ">" + inside + "</font></fonts>";
}

// Holds the id, ascent and sprite a font must have, so cases that use it can put the error they
// test in the font's children instead.
const char* const FONT_ATTRIBUTES = "id=\"f\" ascent=\"7\" sprite=\"glyphs\"";

// Table of documents and the exact message each load gives. Parser-level failures (bad XML,
// unknown elements, missing attributes) have short messages, while checks the manager makes after
// reading carry the "Engine::CLocaleManager::Load(...)" prefix.
TEST_F(Locale, DocumentsLoadOrStopWithTheirMessage)
{
    // Builds the message for an element that isn't allowed where it stands. The cases use it for a
    // wrong root, unknown children, nesting inside leaf elements such as string, char, doc and
    // layer, and a name that differs only in letter case.
    auto unexpectedElement = [&](const char* name) { return "Unable to parse '" + std::string(name) + "' element in locale file"; };
    // Each case has a trace name, a document and the expected message, with "" for a load that
    // succeeds. The case with neither ascent nor id expects the 'ascent' message, so ascent is
    // checked before id. A missing lang is a parser error, but an empty lang reaches the manager's
    // own "undefined" check.
    const struct
    {
        const char* m_pName;
        std::string m_Document;
        std::string m_Message;
    } cases[] = {
        {"a complete document", English("<strings><string id=\"a\">A</string></strings>" + Font(FONT_ATTRIBUTES)), ""},
        {"an empty root", "<locales/>", ""},
        {"the editor's elements with any attributes",
         "<locales x=\"1\"><google_docs key=\"k\"><doc url=\"u\"/></google_docs><fonts_strings a=\"b\"><font_strings "
         "c=\"d\"><font_string e=\"f\"/></font_strings></fonts_strings><images g=\"h\"><image i=\"j\"><layer "
         "k=\"l\"/></image></images></locales>",
         ""},
        {"not XML", "this is not a locale file", "Unable to parse locale file"},
        {"an empty file", "", "Unable to parse locale file"},
        {"truncated inside a string", "<locales><locale lang=\"EN\"><strings><string id=\"a\">tex",
         "Unable to parse locale file"},
        {"truncated after a language", "<locales><locale lang=\"EN\"></locale>", "Unable to parse locale file"},
        {"mismatched tags", "<locales><locale lang=\"EN\"></strings></locales>", "Unable to parse locale file"},
        {"another root", "<strings/>", unexpectedElement("strings")},
        {"unknown in the root", "<locales><locale lang=\"EN\"/><extra/></locales>", unexpectedElement("extra")},
        {"unknown in a locale", English("<texts/>"), unexpectedElement("texts")},
        {"unknown in strings", English("<strings><font/></strings>"), unexpectedElement("font")},
        {"an element inside a string", English("<strings><string id=\"a\">x<b>y</b></string></strings>"),
         unexpectedElement("b")},
        {"unknown in a font", English(Font(FONT_ATTRIBUTES, "<glyph/>")), unexpectedElement("glyph")},
        {"an element inside a char", English(Font(FONT_ATTRIBUTES, "<char symbol=\"a\"><char symbol=\"b\"/></char>")),
         unexpectedElement("char")},
        {"an element inside a doc", "<locales><google_docs><doc><doc/></doc></google_docs></locales>",
         unexpectedElement("doc")},
        {"an element inside a layer", "<locales><images><image><layer><x/></layer></image></images></locales>",
         unexpectedElement("x")},
        {"strings outside a locale", "<locales><strings/></locales>", unexpectedElement("strings")},
        {"names in other letter case", English("<strings><String id=\"a\"/></strings>"), unexpectedElement("String")},
        {"a locale without lang", "<locales><locale/></locales>", "Unable to find attribute 'lang'"},
        {"an empty lang", "<locales><locale lang=\"\"/></locales>",
         "Engine::CLocaleManager::Load(...) : FAILED : Attribute 'lang' is undefined"},
        {"a string without id", English("<strings><string>x</string></strings>"), "Unable to find attribute 'id'"},
        {"a repeated string id", English("<strings><string id=\"a\"/><string id=\"a\"/></strings>"),
         "Engine::CLocaleManager::Load(...) : FAILED : Duplicate string has been found for 'EN' locale, id = 'a'"},
        {"a font without ascent and id", English(Font("sprite=\"s\"")), "Unable to find attribute 'ascent'"},
        {"a font without sprite", English(Font("id=\"f\" ascent=\"1\"")), "Unable to find attribute 'sprite'"},
        {"a font without id", English(Font("ascent=\"1\" sprite=\"s\"")), "Unable to find attribute 'id'"},
        {"a repeated font id",
         English("<fonts><font " + std::string(FONT_ATTRIBUTES) + "/><font " + FONT_ATTRIBUTES + "/></fonts>"),
         "Engine::CLocaleManager::Load(...) : FAILED : Duplicate font has been found for 'EN' locale, id = 'f'"},
        {"a char without symbol", English(Font(FONT_ATTRIBUTES, "<char/>")), "Unable to find attribute 'symbol'"},
        {"a symbol of two characters", English(Font(FONT_ATTRIBUTES, "<char symbol=\"ab\"/>")),
         "Font symbol is invalid (id = 'f')"},
        {"an empty symbol", English(Font(FONT_ATTRIBUTES, "<char symbol=\"\"/>")), "Font symbol is invalid (id = 'f')"},
        {"a kerning pair of two characters",
         English(Font(FONT_ATTRIBUTES, "<kern_pair first=\"a\" second=\"bc\" amount=\"1\"/>")),
         "Font kerning pair is invalid (id = 'f')"},
        {"a kerning pair without second", English(Font(FONT_ATTRIBUTES, "<kern_pair first=\"a\" amount=\"1\"/>")),
         "Unable to find attribute 'second'"},
        {"a kerning pair without amount", English(Font(FONT_ATTRIBUTES, "<kern_pair first=\"a\" second=\"b\"/>")),
         "Unable to find attribute 'amount'"},
        {"an active language the file lacks", English("", "<locales active=\"DE\">"),
         "CLocaleManager::SetActiveLocale(...) : FAILED : Can't find 'DE' locale"},
    };
    // The cases run in one test body, and SCOPED_TRACE tags any failure with the case name.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        // A fresh manager for each case, so locales kept from an earlier case can't cause
        // duplicates or change an active-language result.
        CLocaleManager manager;
        EXPECT_EQ(LoadMessage(manager, c.m_Document), c.m_Message);
    }
    // A file that doesn't exist fails before any parsing, and the message includes the requested
    // name.
    CLocaleManager manager;
    EXPECT_EQ(ThrownMessage([&] { manager.Load("Missing.xml"); }),
              "Engine::CLocaleManager::Load(...) : FAILED : Can't open 'Missing.xml' for reading");
}

// Checks that string text is stored as written: blanks, empty bodies, decoded entities, an empty
// id, and multibyte UTF-8 in both the narrow and the wide form.
TEST_F(Locale, StringsKeepTheirContentExactly)
{
    CLocaleManager manager;
    // The "blanks" text keeps its two leading spaces and trailing newline. "closed" is
    // self-closing with no body. id="" is an ordinary id, and the two escaped runs are two- and
    // four-byte UTF-8 sequences.
    ASSERT_EQ(LoadMessage(manager, "<locales active=\"EN\"><locale lang=\"EN\"><strings>"
                                   "<string id=\"blanks\">  two words\n</string>"
                                   "<string id=\"empty\"></string><string id=\"closed\"/>"
                                   "<string id=\"entities\">a &lt;b&gt; &amp; &#x4E2D;</string>"
                                   "<string id=\"\">no id</string>"
                                   "<string id=\"wide\">Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC</string>"
                                   "<string id=\"astral\">\xF0\x9D\x84\x9E</string>"
                                   "</strings></locale></locales>"),
              "");
    // Each case gives the expected narrow text as UTF-8 bytes and the expected wide text as UTF-16
    // units. For example, &#x4E2D; decodes to the three bytes E4 B8 AD narrow and to the single
    // unit U+4E2D wide.
    const struct
    {
        const char* m_pId;
        const char* m_pText;
        std::u16string m_Wide;
    } cases[] = {
        {"blanks", "  two words\n", u"  two words\n"},
        {"empty", "", u""},
        {"closed", "", u""},
        {"entities", "a <b> & \xE4\xB8\xAD", u"a <b> & \u4E2D"},
        {"", "no id", u"no id"},
        {"wide", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", u"Gr\u00FC\u00DFe \u20AC"},
        // Four-byte sequences keep the low 16 bits of their code point (U+1D11E).
        {"astral", "\xF0\x9D\x84\x9E", u"\xD11E"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pId);
        EXPECT_TRUE(manager.HasString(c.m_pId));
        // The narrow lookup returns UTF-8 text, so the multibyte cases compare byte for byte.
        EXPECT_STREQ(manager.FindString(c.m_pId).GetString(), c.m_pText);
        const CWideString& wide = manager.FindStringW(c.m_pId);
        // The u16string is built from GetLength rather than from a terminator, so a wide text that
        // is too long or too short fails even if its first units match.
        EXPECT_EQ(std::u16string(wide.GetString(), size_t(wide.GetLength())), c.m_Wide);
    }
    // The shared empty id is the empty id; a null id is no id at all.
    EXPECT_STREQ(Engine::WideToUTF8(manager.FindStringWByString(CString())).GetString(), "no id");
    EXPECT_FALSE(manager.HasString(nullptr));
    EXPECT_FALSE(manager.HasString("missing"));
    // A missing id throws, and the message quotes the id.
    EXPECT_EQ(ThrownMessage([&] { manager.FindString("missing"); }),
              "Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for 'missing'");
    // The lookup by CString reports under the FindString name, the same message the plain lookup
    // gives.
    EXPECT_EQ(ThrownMessage([&] { manager.FindStringWByString(CString("nope")); }),
              "Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for 'nope'");
    // This document has no fonts, so a font lookup throws its own message instead of returning an
    // empty description.
    EXPECT_EQ(ThrownMessage([&] { manager.FindFont("f"); }),
              "Engine::CLocaleManager::FindFont(...) : FAILED: Can't find font 'f'");
}

// Font attributes are read leniently: leading blanks and signs are accepted, trailing junk is
// ignored, values are clamped, and missing attributes get defaults.
TEST_F(Locale, FontsTakeTheirAttributesAndDefaults)
{
    CLocaleManager manager;
    // " -3x" reads as -3, "tall" reads as 0, and the eleven-digit ascents overflow int in both
    // directions. The char list repeats A, and the kern pair refers to chars by their UTF-8
    // symbol.
    ASSERT_EQ(LoadMessage(manager,
                          "<locales active=\"EN\"><locale lang=\"EN\"><fonts>"
                          "<font id=\"full\" ascent=\" -3x\" height=\"12\" sprite=\"glyphs\" texture_padding_left=\"1\" "
                          "texture_padding_top=\"2\" texture_padding_right=\"3\" texture_padding_bottom=\"4\" "
                          "letter_padding_left=\"5\" letter_padding_top=\"6\" letter_padding_right=\"7\" "
                          "letter_padding_bottom=\"8\">"
                          "<char symbol=\"A\" bitmap_offset_x=\"-1\" bitmap_offset_y=\"2\" horz_advance=\"9\"/>"
                          "<char symbol=\"\xC3\x9C\"/><char symbol=\"\xF0\x9D\x84\x9E\"/><char symbol=\"A\"/>"
                          "<kern_pair first=\"A\" second=\"\xC3\x9C\" amount=\"-2\"/></font>"
                          "<font id=\"plain\" ascent=\"99999999999\" height=\"tall\" sprite=\"s\"/>"
                          "<font id=\"low\" ascent=\"-99999999999\" sprite=\"s\"/>"
                          "</fonts></locale></locales>"),
              "");
    const CLocaleManager::CFontDesc& full = manager.FindFont("full");
    EXPECT_EQ(full.m_nAscent, -3);
    EXPECT_EQ(full.m_nHeight, 12);
    EXPECT_STREQ(full.m_strSprite.GetString(), "glyphs");
    // The four texture_padding_* values 1, 2, 3 and 4 fill CRect in left, top, right, bottom
    // order. The letter paddings 5 to 8 below follow the same order.
    EXPECT_EQ(full.m_rcTexturePadding, Engine::Geometry::CRect(1, 2, 3, 4));
    EXPECT_EQ(full.m_rcLetterPadding, Engine::Geometry::CRect(5, 6, 7, 8));
    // The repeated 'A' is a separate entry. Chars aren't deduplicated or sorted.
    ASSERT_EQ(full.m_Chars.size(), 4u) << "in file order, repeats kept";
    const struct
    {
        char16_t m_nChar;
        int m_nX, m_nY, m_nAdvance;
    } chars[] = {{u'A', -1, 2, 9}, {u'\u00DC', 0, 0, -1}, {u'\xD11E', 0, 0, -1}, {u'A', 0, 0, -1}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(full.m_Chars[i].m_nChar, chars[i].m_nChar) << i;
        EXPECT_EQ(full.m_Chars[i].m_nOffsetX, chars[i].m_nX) << i;
        EXPECT_EQ(full.m_Chars[i].m_nOffsetY, chars[i].m_nY) << i;
        EXPECT_EQ(full.m_Chars[i].m_nAdvance, chars[i].m_nAdvance) << i;
    }
    ASSERT_EQ(full.m_KerningPairs.size(), 1u);
    // First and second are stored as UTF-16 units, so the UTF-8 bytes C3 9C become U+00DC.
    EXPECT_EQ(full.m_KerningPairs[0].m_nFirst, u'A');
    EXPECT_EQ(full.m_KerningPairs[0].m_nSecond, u'\u00DC');
    EXPECT_EQ(full.m_KerningPairs[0].m_nAmount, -2);

    const CLocaleManager::CFontDesc& plain = manager.FindFont("plain");
    // A height that doesn't parse gives 0, which is distinct from the -1 a missing height gives
    // below.
    EXPECT_EQ(plain.m_nHeight, 0) << "a height that is not a number";
    EXPECT_EQ(plain.m_nAscent, Engine::Graphics::CFont::MAX_METRIC) << "digits beyond int, held to the font's bound";
    // Padding attributes that are absent default to an all-zero rectangle.
    EXPECT_EQ(plain.m_rcTexturePadding, Engine::Geometry::CRect(0, 0, 0, 0));
    // Overflow downward clamps to the negated bound, mirroring the upward clamp on "plain".
    EXPECT_EQ(manager.FindFont("low").m_nAscent, -Engine::Graphics::CFont::MAX_METRIC);
    EXPECT_EQ(manager.FindFont("low").m_nHeight, -1) << "no height";
    EXPECT_TRUE(manager.HasFont("low"));
    EXPECT_FALSE(manager.HasFont("high"));
}

// Several locales in one manager: duplicate names, the active locale and how it is chosen, freeing
// inactive locales, adding a second file, and Clear.
TEST_F(Locale, LanguagesTheActiveOneAndFreeingTheOthers)
{
    CLocaleManager manager;
    // Despite its name, twoEnglish holds three locales: two named EN with different text for "x",
    // and one DE.
    const std::string twoEnglish = "<locales><locale lang=\"EN\"><strings><string id=\"x\">first</string></strings>"
                                   "</locale><locale lang=\"EN\"><strings><string id=\"x\">second</string></strings>"
                                   "</locale><locale lang=\"DE\"><strings><string id=\"x\">dritte</string></strings>"
                                   "</locale></locales>";
    ASSERT_EQ(LoadMessage(manager, twoEnglish), "");
    // Locales with the same name aren't merged, so all three are counted.
    EXPECT_EQ(manager.GetLocaleCount(), 3);
    // Without an "active" attribute no locale becomes active, and string lookups fail as if the id
    // were missing.
    EXPECT_EQ(manager.GetActiveLocale(), nullptr) << "no \"active\": none";
    EXPECT_TRUE(manager.GetActiveLocaleName().IsEmpty());
    EXPECT_FALSE(manager.HasString("x"));
    EXPECT_EQ(ThrownMessage([&] { manager.FindStringW("x"); }),
              "Engine::CLocaleManager::FindString(...) : FAILED: Can't find string for 'x'");
    // Asking about an empty name doesn't match any locale.
    EXPECT_FALSE(manager.HasLocale(""));
    EXPECT_TRUE(manager.HasLocale("DE"));

    // With two EN locales, activating EN picks the one that appears first in the file, so "x"
    // reads "first".
    manager.SetActiveLocale("EN");
    EXPECT_STREQ(manager.FindString("x").GetString(), "first") << "the first of the name";
    EXPECT_STREQ(manager.GetActiveLocaleName().GetString(), "EN");
    // Only the active locale survives: the second EN and the DE are dropped, going from 3 to 1.
    manager.FreeInactiveLocales();
    ASSERT_EQ(manager.GetLocaleCount(), 1);
    EXPECT_EQ(manager.GetLocale(0), manager.GetActiveLocale());
    EXPECT_STREQ(manager.FindString("x").GetString(), "first");

    // A second file adds its languages.
    ASSERT_EQ(LoadMessage(manager, "<locales active=\"FR\"><locale lang=\"FR\"/></locales>"), "");
    // Loading adds to the existing locales (1 + 1 = 2), and the new file's "active" attribute
    // switches the active locale to FR.
    EXPECT_EQ(manager.GetLocaleCount(), 2);
    EXPECT_STREQ(manager.GetActiveLocaleName().GetString(), "FR");

    // Clear empties the manager, so the next load starts from nothing.
    manager.Clear();
    EXPECT_EQ(manager.GetLocaleCount(), 0);
    ASSERT_EQ(LoadMessage(manager, twoEnglish), "");
    manager.FreeInactiveLocales();
    // The reload has no "active", so freeing inactive locales drops all three.
    EXPECT_EQ(manager.GetLocaleCount(), 0) << "no active language: nothing kept";
}

// Load compares the first locale's string ids against the other locales and logs a warning for
// each id that another locale lacks.
TEST_F(Locale, StringsTheFirstLanguageHasAndAnotherLacksAreLogged)
{
    Tests::CLogCapture log;
    CLocaleManager manager;
    // EN has X, Z and A. DE has only Z, so A and X are reported for DE. FR has every EN id plus Y,
    // and nothing is logged for Y because only ids from the first locale are checked. The report
    // lists A before X even though EN lists X first.
    ASSERT_EQ(LoadMessage(manager, "<locales><locale lang=\"EN\"><strings><string id=\"X\"/><string id=\"Z\"/>"
                                   "<string id=\"A\"/></strings></locale>"
                                   "<locale lang=\"DE\"><strings><string id=\"Z\"/></strings></locale>"
                                   "<locale lang=\"FR\"><strings><string id=\"A\"/><string id=\"X\"/><string id=\"Z\"/>"
                                   "<string id=\"Y\"/></strings></locale></locales>"),
              "");
    std::vector<std::string> warnings;
    // Only WARNING lines are compared, so other log output from the load doesn't affect the
    // result.
    for (const std::string& line : log.Lines())
        if (line.find("WARNING") != std::string::npos)
            warnings.push_back(line);
    EXPECT_EQ(warnings,
              (std::vector<std::string>{
                  "Engine::CLocaleManager::Load(...) : WARNING : String 'A' not found in 'DE' locale",
                  "Engine::CLocaleManager::Load(...) : WARNING : String 'X' not found in 'DE' locale"}));
}

// Checks a document that fails partway through: the locales finished before the error stay, and
// the next load starts from a clean state.
TEST_F(Locale, ALoadAfterAFailedOneStartsClean)
{
    // Each failing document has a complete EN locale and then breaks inside DE. The three cases
    // cover a manager check (the two-character symbol), truncation, and an unknown element.
    const struct
    {
        const char* m_pName;
        std::string m_Failing;
    } cases[] = {
        {"stopped inside a font of a second language",
         "<locales><locale lang=\"EN\"/><locale lang=\"DE\"><fonts><font id=\"f\" ascent=\"1\" sprite=\"s\">"
         "<char symbol=\"ab\"/></font></fonts></locale></locales>"},
        {"truncated inside a string of a second language",
         "<locales><locale lang=\"EN\"/><locale lang=\"DE\"><strings><string id=\"a\">half"},
        {"an unknown element in a second language",
         "<locales><locale lang=\"EN\"/><locale lang=\"DE\"><strings><string id=\"a\"><x/>"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        CLocaleManager manager;
        // Only the failure is checked here; the exact messages are covered in the document-error
        // test.
        EXPECT_NE(LoadMessage(manager, c.m_Failing), "");
        // The language completed before the error stays; the half-read one is not added.
        ASSERT_EQ(manager.GetLocaleCount(), 1);
        EXPECT_STREQ(manager.GetLocale(0)->m_strName.GetString(), "EN");
        // The next document is read from its root, not from where the failed one stopped.
        ASSERT_EQ(LoadMessage(manager, "<locales active=\"DE\"><locale lang=\"DE\"><strings><string id=\"a\">ganz"
                                       "</string></strings></locale></locales>"),
                  "");
        // The kept EN plus the new DE gives 2. The half-read DE from the failed load wasn't added,
        // so "a" comes from the new file.
        EXPECT_EQ(manager.GetLocaleCount(), 2);
        EXPECT_STREQ(manager.FindString("a").GetString(), "ganz");
    }
}

// Copies of texts taken from the manager must stay readable after Clear and after the manager is
// destroyed.
TEST_F(Locale, TextsOutliveTheirLanguageAndTheManager)
{
    // These copies are declared outside the block so they are still in scope after the manager's
    // destructor runs.
    CString text;
    CWideString wide;
    CString title;
    {
        CLocaleManager manager;
        ASSERT_EQ(LoadMessage(manager, "<locales active=\"EN\"><locale lang=\"EN\"><strings>"
                                       "<string id=\"WINDOW_TITLE\">A window title longer than a small block</string>"
                                       "<string id=\"t\">Gr\xC3\xBC\xC3\x9F" "e</string>"
                                       "</strings></locale></locales>"),
                  "");
        title = manager.FindString("WINDOW_TITLE");
        text = manager.FindString("t");
        wide = manager.FindStringW("t");
        // Clear runs while the copies are still held, so reading them afterwards shows they don't
        // depend on the cleared locale.
        manager.Clear();
        EXPECT_STREQ(title.GetString(), "A window title longer than a small block") << "after Clear";
    }
    // Read after the manager is gone (AddressSanitizer reports a freed block).
    EXPECT_STREQ(title.GetString(), "A window title longer than a small block");
    EXPECT_STREQ(text.GetString(), "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(std::u16string(wide.GetString(), size_t(wide.GetLength())), u"Gr\u00FC\u00DFe");
}

// Uses the controls fixture, which provides m_Graphics and m_Manager for building fonts and
// drawing text.
class LocaleFont : public ControlsTest::ControlsFixture
{
protected:
    Tests::CDataFolder m_Files;
};

// A font built from a loaded description has to behave the same as one built from a description
// filled in by hand with the same values.
TEST_F(LocaleFont, AFontMadeFromALoadedDescriptionMeasuresLikeOneDescribedInCode)
{
    // The font has ascent 8, left and right letter paddings 1 and 2, an advance of 6 on A, a y
    // offset of -2 on U+00DC, and kerning of -3 for the pair A then U+00DC. The char b keeps its
    // defaults.
    m_Files.Write("Locale.xml", "<locales active=\"EN\"><locale lang=\"EN\"><fonts>"
                                "<font id=\"text\" ascent=\"8\" sprite=\"glyphs\" letter_padding_left=\"1\" "
                                "letter_padding_right=\"2\"><char symbol=\"A\" horz_advance=\"6\"/>"
                                "<char symbol=\"\xC3\x9C\" bitmap_offset_y=\"-2\"/><char symbol=\"b\"/>"
                                "<kern_pair first=\"A\" second=\"\xC3\x9C\" amount=\"-3\"/>"
                                "</font></fonts></locale></locales>");
    CLocaleManager manager;
    // Load is called directly, so if the document were rejected the exception would fail the test.
    manager.Load("Locale.xml");

    // Entries 0 and 1 of the hand-made chars are then adjusted as A and U+00DC, mirroring the
    // file's settings.
    Engine::Graphics::CFontDesc described = FontTest::Describe(u"A\u00DCb");
    described.m_nAscent = 8;
    // In CRect's left, top, right, bottom order, this is left 1 and right 2, matching
    // letter_padding_left and letter_padding_right.
    described.m_rcLetterPadding = Engine::Geometry::CRect(1, 0, 2, 0);
    described.m_Chars[0].m_nAdvance = 6;
    described.m_Chars[1].m_nOffsetY = -2;
    described.m_KerningPairs.push_back({u'A', u'\u00DC', -3});

    // The glyph file is registered under "glyphs", the sprite name the loaded description refers
    // to.
    ref_ptr<FontTest::CSprFile> file = FontTest::MakeGlyphFile(&m_Graphics, "glyphs", {{7, 10}, {8, 10}, {5, 10}});
    ref_ptr<Engine::Graphics::CFont> loaded = m_Graphics.CreateFont(file.Get(), manager.FindFont("text"));
    // Both fonts share one glyph file, so any difference between them can only come from their
    // descriptions.
    ref_ptr<Engine::Graphics::CFont> reference = m_Graphics.CreateFont(file.Get(), described);
    // The texts cover single chars, the kerned pair, and a sequence that repeats A and uses the
    // pair again.
    for (const char16_t* text : {u"A", u"\u00DC", u"A\u00DCb", u"bA\u00DCA"})
        EXPECT_EQ(loaded->GetTextWidthW(text, 0.0f, -1, 1.0f), reference->GetTextWidthW(text, 0.0f, -1, 1.0f));
    EXPECT_EQ(loaded->GetCharWidth(u'A'), 9) << "advance 6 with paddings 1 and 2";
    EXPECT_EQ(loaded->GetKerning(u'A', u'\u00DC'), -3);
    EXPECT_EQ(loaded->GetAscent(), 8);
    EXPECT_EQ(loaded->GetLineHeight(), reference->GetLineHeight());
    // Each char must map to the same frame and y offset in both fonts, not just produce the same
    // total width.
    for (char16_t c : std::u16string(u"A\u00DCb"))
    {
        ASSERT_NE(loaded->FindGlyph(c), nullptr);
        EXPECT_EQ(loaded->FindGlyph(c)->m_nFrame, reference->FindGlyph(c)->m_nFrame);
        EXPECT_EQ(loaded->FindGlyph(c)->m_nOffsetY, reference->FindGlyph(c)->m_nOffsetY);
    }

    // Drawn through the controls' text renderer, both fonts queue the same glyph rectangles.
    auto drawn = [this](Engine::Graphics::CFont* font) {
        m_Graphics.draws.clear();
        Engine::Controls::CControlsDrawContext context(&m_Graphics, &m_Manager);
        context.SetState(Engine::Geometry::CPoint(0, 0), Engine::Geometry::CRect(), false);
        context.DrawText(font, CWideString(u"A\u00DCb"), 10.0f, 20.0f, 200.0f, 50.0f, 0xFF000000u, 0);
        context.Flush();
        return m_Graphics.Described();
    };
    const std::vector<std::string> quads = drawn(loaded.Get());
    // One rectangle for each of the three characters in the drawn text.
    EXPECT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads, drawn(reference.Get()));
}

} // namespace
