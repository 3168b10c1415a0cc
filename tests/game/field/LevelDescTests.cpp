// Level records read from `sub-level` and `level` elements: defaults, the figure list that stops at
// its first gap, the sixteen bonus settings, the tool counts, the mandatory attributes with their
// messages, the pages of the story, and the game settings' lookups.
#include "game/field/GameSettings.h"
#include "game/field/LevelDesc.h"

#include "engine/core/MemoryFile.h"
#include "engine/core/XMLFile.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// The attributes every `sub-level` needs.
const std::string MANDATORY = "music=\"m.ogg\" relics=\"2\" time=\"90.5\" need_clear=\"1\" tool1_count=\"1\" "
                              "tool2_count=\"2\" tool3_count=\"3\" tool4_count=\"4\" tool5_count=\"5\" "
                              "tool6_count=\"6\" tool7_count=\"7\" tool8_count=\"8\"";

// Parses a document; the root is the element read.
std::unique_ptr<Engine::CXMLFile> Parse(const std::string& text)
{
    // The file is returned in a unique_ptr so the element tree stays alive while callers read from
    // GetRoot() after Parse returns.
    auto file = std::make_unique<Engine::CXMLFile>();
    // A non-const copy is made because the memory stream is given copy.data(); the copy stays in
    // scope until Parse below has run.
    std::string copy = text;
    Engine::CMemoryFile stream(copy.data(), static_cast<int>(copy.size()));
    file->Parse(stream);
    // A document that yields no root is reported along with its text, but EXPECT lets the function
    // go on and still return the file.
    EXPECT_NE(file->GetRoot(), nullptr) << text;
    return file;
}

// Wraps the attributes in a self-closing sub-level element and loads one level from it; anything
// Load throws reaches the caller.
CLevelDesc LoadLevel(const std::string& attributes)
{
    std::unique_ptr<Engine::CXMLFile> file = Parse("<sub-level " + attributes + "/>");
    CLevelDesc level;
    // Load reads from the root while file is still alive; file is released only after the level
    // has been copied out for return.
    level.Load(*file->GetRoot());
    return level;
}

std::string LevelError(const std::string& attributes)
{
    // Gives back the text of what LoadLevel throws, so the error tests can compare messages
    // exactly.
    return Tests::ThrownMessage([&] { LoadLevel(attributes); });
}

} // namespace

// With only the mandatory attributes, the tool counts come out in the order tool1 to tool8, the
// bonus list still has sixteen entries, and the figure list is empty.
TEST(LevelDesc, ReadsTheMandatoryAttributesTheToolCountsAndSixteenDefaultBonuses)
{
    const CLevelDesc level = LoadLevel(MANDATORY);
    EXPECT_STREQ(level.m_sMusic.GetString(), "m.ogg");
    EXPECT_EQ(level.m_nRelics, 2);
    EXPECT_FLOAT_EQ(level.m_fTime, 90.5f);
    EXPECT_TRUE(level.m_bNeedClear);
    EXPECT_EQ(level.m_ToolCounts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(level.m_Bonuses.size(), 16u);
    // No bonusN attribute is given, so each of the sixteen settings keeps probability 0, start 0
    // and max count 0.
    for (const CLevelBonusDesc& bonus : level.m_Bonuses)
    {
        EXPECT_EQ(bonus.m_fProb, 0.0f);
        EXPECT_EQ(bonus.m_nStart, 0);
        EXPECT_EQ(bonus.m_nMaxCount, 0);
    }
    EXPECT_TRUE(level.m_FigureNames.empty());
}

// Figures are read as fig1, fig2 and so on until one is absent or empty. With fig5 missing, fig6
// "f" is dropped; without fig1 nothing is read even though fig2 exists; an empty fig2 stops the
// list after "a".
TEST(LevelDesc, FiguresStopAtTheFirstMissingOrEmptyNumber)
{
    struct SCase
    {
        const char* attributes;
        std::vector<std::string> names;
    } cases[] = {
        {"fig1=\"a\" fig2=\"b\" fig3=\"c\" fig4=\"d\" fig6=\"f\"", {"a", "b", "c", "d"}},
        {"", {}},
        {"fig2=\"b\"", {}},
        {"fig1=\"a\" fig2=\"\" fig3=\"c\"", {"a"}},
    };
    for (const SCase& c : cases)
    {
        const CLevelDesc level = LoadLevel(MANDATORY + " " + c.attributes);
        std::vector<std::string> names;
        // The names are converted from Engine::CString to std::string so whole vectors can be
        // compared with EXPECT_EQ.
        for (const Engine::CString& name : level.m_FigureNames)
            names.push_back(name.GetString());
        EXPECT_EQ(names, c.names) << c.attributes;
    }
}

// Bonus indices run from 0 to 15, so bonus16_start adds nothing. An unparsable value such as
// bonus1_start="x" leaves the default 0 instead of throwing. Probability, start and max count are
// read separately: bonus3 sets only its probability, so its start and max count stay 0.
TEST(LevelDesc, BonusAttributesFillTheirSettingAndNeverFail)
{
    const CLevelDesc level = LoadLevel(MANDATORY +
                                       " bonus3_prob=\"0.25\" bonus0_start=\"4\" bonus0_max_count=\"7\""
                                       " bonus1_start=\"x\" bonus15_max_count=\"9\" bonus16_start=\"5\"");
    ASSERT_EQ(level.m_Bonuses.size(), 16u);
    EXPECT_FLOAT_EQ(level.m_Bonuses[3].m_fProb, 0.25f);
    EXPECT_EQ(level.m_Bonuses[3].m_nStart, 0);
    EXPECT_EQ(level.m_Bonuses[3].m_nMaxCount, 0);
    EXPECT_EQ(level.m_Bonuses[0].m_nStart, 4);
    EXPECT_EQ(level.m_Bonuses[0].m_nMaxCount, 7);
    EXPECT_EQ(level.m_Bonuses[1].m_nStart, 0);
    EXPECT_EQ(level.m_Bonuses[15].m_nMaxCount, 9);
}

// need_clear is parsed as an int and becomes true only when it is greater than 0, so -1 gives
// false just as 0 does.
TEST(LevelDesc, NeedClearIsTrueOnlyAbove0)
{
    struct SCase
    {
        const char* text;
        bool value;
    } cases[] = {{"2", true}, {"1", true}, {"0", false}, {"-1", false}};
    for (const SCase& c : cases)
    {
        std::string attributes = MANDATORY;
        // 14 is the length of the found text need_clear="1": ten letters, the equals sign, two
        // quotes and the digit.
        attributes.replace(attributes.find("need_clear=\"1\""), 14, std::string("need_clear=\"") + c.text + "\"");
        EXPECT_EQ(LoadLevel(attributes).m_bNeedClear, c.value) << c.text;
    }
}

// Each case removes one mandatory attribute, renames it, or gives it unparsable text. Renaming
// tool8 to tool9, or tool1 to tool0, shows that the counts are looked up by the exact names tool1
// to tool8. The int parser rejects trailing text such as "2x" and fractions such as "3.5".
TEST(LevelDesc, AMissingOrUnparsableMandatoryAttributeThrowsItsMessage)
{
    struct SCase
    {
        const char* find;
        const char* replace;
        const char* message;
    } cases[] = {
        {"music=\"m.ogg\"", "", "CXMLAttrList : FAILED : Can't find attribute 'music'"},
        {"relics=\"2\"", "", "CXMLAttrList : FAILED : Can't find attribute 'relics'"},
        {"time=\"90.5\"", "", "CXMLAttrList : FAILED : Can't find attribute 'time'"},
        {"need_clear=\"1\"", "", "CXMLAttrList : FAILED : Can't find attribute 'need_clear'"},
        {"tool8_count=\"8\"", "tool9_count=\"8\"", "CXMLAttrList : FAILED : Can't find attribute 'tool8_count'"},
        {"tool1_count=\"1\"", "tool0_count=\"1\"", "CXMLAttrList : FAILED : Can't find attribute 'tool1_count'"},
        {"need_clear=\"1\"", "need_clear=\"yes\"", "CXMLAttr : GetIntValue() : FAILED : Can't parse 'yes' as int value"},
        {"relics=\"2\"", "relics=\"2x\"", "CXMLAttr : GetIntValue() : FAILED : Can't parse '2x' as int value"},
        {"tool3_count=\"3\"", "tool3_count=\"3.5\"", "CXMLAttr : GetIntValue() : FAILED : Can't parse '3.5' as int value"},
        {"time=\"90.5\"", "time=\"soon\"", "CXMLAttr : GetFloatValue() : FAILED : Can't parse 'soon' as float value"},
    };
    for (const SCase& c : cases)
    {
        std::string attributes = MANDATORY;
        // Every find text occurs in MANDATORY; if one did not, find would return npos and
        // std::string::replace would throw std::out_of_range.
        attributes.replace(attributes.find(c.find), std::string(c.find).size(), c.replace);
        EXPECT_EQ(LevelError(attributes), c.message) << c.find;
    }
}

// Kinds are zero-based, so kind 2 names fig3, "green". A kind at or past the figure count (3 of 3,
// or 999) or a negative kind throws, and the message names that kind and the count.
TEST(LevelDesc, GetFigureNameNamesKindsOfTheLevelAndRefusesOthers)
{
    const CLevelDesc level = LoadLevel(MANDATORY + " fig1=\"red\" fig2=\"blue\" fig3=\"green\"");
    EXPECT_STREQ(level.GetFigureName(2).GetString(), "green");
    EXPECT_STREQ(level.GetFigureName(0).GetString(), "red");
    for (int kind : {3, 999, -1})
        EXPECT_EQ(Tests::ThrownMessage([&] { level.GetFigureName(kind); }),
                  "CLevelDesc::GetFigureName(...) : FAILED : No figure of kind " + std::to_string(kind) + " among 3")
            << kind;
}

// Sub-levels are taken in document order. Other elements, such as other and the history between
// the two sub-levels, do not end the list. Only page children give pages: note 9 is skipped,
// "12abc" yields 12 from its leading digits, "abc" yields 0, " -4" yields -4, and an empty page
// yields 0.
TEST(LevelPackDesc, ReadsLevelsInOrderPagesAndPackAttributes)
{
    std::unique_ptr<Engine::CXMLFile> file =
        Parse("<level tool_hint_period=\"12.5\" corners=\"3\" anim_fx=\"fx\">"
              "<sub-level " + MANDATORY + " fig1=\"first\"/><other/>"
              "<history><page>3</page><note>9</note><page>12abc</page><page>abc</page><page> -4</page><page/></history>"
              "<sub-level " + MANDATORY + " fig1=\"second\"/></level>");
    CLevelPackDesc pack;
    pack.Load(*file->GetRoot());
    ASSERT_EQ(pack.m_Levels.size(), 2u);
    EXPECT_STREQ(pack.m_Levels[0].GetFigureName(0).GetString(), "first");
    EXPECT_STREQ(pack.m_Levels[1].GetFigureName(0).GetString(), "second");
    // A page without text reads as 0.
    EXPECT_EQ(pack.m_Pages, (std::vector<int>{3, 12, 0, -4, 0}));
    EXPECT_DOUBLE_EQ(pack.m_dToolHintPeriod, 12.5);
    EXPECT_EQ(pack.m_nCorners, 3);
    EXPECT_STREQ(pack.m_sAnimFx.GetString(), "fx");
}

TEST(LevelPackDesc, AHistoryWithoutSubLevelsGivesAPackWithoutLevels)
{
    std::unique_ptr<Engine::CXMLFile> file =
        Parse("<level tool_hint_period=\"1\" corners=\"0\" anim_fx=\"\"><history/></level>");
    CLevelPackDesc pack;
    pack.Load(*file->GetRoot());
    EXPECT_TRUE(pack.m_Levels.empty());
    EXPECT_TRUE(pack.m_Pages.empty());
}

// The first case throws for the missing history but still holds one level, so sub-levels are read
// before history is looked up. The last case shows that the child name is matched
// case-sensitively.
TEST(LevelPackDesc, FailuresNameWhatIsMissingAfterTheLevelsWereRead)
{
    struct SCase
    {
        std::string document;
        size_t levelsRead;
        const char* message;
    } cases[] = {
        {"<level tool_hint_period=\"1\" corners=\"0\" anim_fx=\"a\"><sub-level " + MANDATORY + "/></level>", 1,
         "CXMLElement : FindChildSafe(...) : FAILED : Can't find child 'history'"},
        {"<level corners=\"0\" anim_fx=\"a\"><history/></level>", 0,
         "CXMLAttrList : FAILED : Can't find attribute 'tool_hint_period'"},
        {"<level tool_hint_period=\"often\" corners=\"0\" anim_fx=\"a\"><history/></level>", 0,
         "CXMLAttr : GetDoubleValue() : FAILED : Can't parse 'often' as double value"},
        {"<level tool_hint_period=\"1\" corners=\"x\" anim_fx=\"a\"><history/></level>", 0,
         "CXMLAttr : GetIntValue() : FAILED : Can't parse 'x' as int value"},
        {"<level tool_hint_period=\"1\" corners=\"0\"><history/></level>", 0,
         "CXMLAttrList : FAILED : Can't find attribute 'anim_fx'"},
        {"<level tool_hint_period=\"1\" corners=\"0\" anim_fx=\"a\"><History/></level>", 0,
         "CXMLElement : FindChildSafe(...) : FAILED : Can't find child 'history'"},
    };
    for (const SCase& c : cases)
    {
        std::unique_ptr<Engine::CXMLFile> file = Parse(c.document);
        CLevelPackDesc pack;
        EXPECT_EQ(Tests::ThrownMessage([&] { pack.Load(*file->GetRoot()); }), c.message) << c.document;
        // The pack is inspected after the throw, so any levels loaded before the failure remain in
        // m_Levels.
        EXPECT_EQ(pack.m_Levels.size(), c.levelsRead) << c.document;
    }
}

// Values beyond the int range clamp to its limits. A leading plus sign is accepted, reading stops
// at the first non-digit, so "+7 pages" gives 7, and an empty string gives 0.
TEST(LevelPackDesc, PageNumbersSaturateAtTheIntRange)
{
    EXPECT_EQ(ParsePageNumber("99999999999999999999"), 2147483647);
    // The minimum is written as -2147483647 - 1 because the literal 2147483648 does not fit in an
    // int.
    EXPECT_EQ(ParsePageNumber("-99999999999999999999"), -2147483647 - 1);
    EXPECT_EQ(ParsePageNumber("+7 pages"), 7);
    EXPECT_EQ(ParsePageNumber(""), 0);
}

TEST(GameSettings, LookupsCompareNamesExactlyAndNameWhatIsMissing)
{
    CGameSettings settings;
    EXPECT_TRUE(settings.InsertFloat("swapping_time", 0.25f));
    // A second insert under an existing name returns false and keeps the first value, which is why
    // 0.25 is read back below.
    EXPECT_FALSE(settings.InsertFloat("swapping_time", 9.0f));
    EXPECT_TRUE(settings.InsertInt("fall_new_items", 3));
    EXPECT_FLOAT_EQ(settings.GetFloat("swapping_time"), 0.25f);
    EXPECT_EQ(settings.GetFallNewItems(), 3);
    EXPECT_EQ(Tests::ThrownMessage([&] { settings.GetFloat("Swapping_time"); }),
              "Can't find setting 'Swapping_time'");
    // The two maps are apart: an integer is not a float.
    EXPECT_EQ(Tests::ThrownMessage([&] { settings.GetFloat("fall_new_items"); }),
              "Can't find setting 'fall_new_items'");
    CGameSettings empty;
    EXPECT_EQ(Tests::ThrownMessage([&] { empty.GetFallNewItems(); }), "Can't find setting 'fall_new_items'");

    // Clearing the copy's floats leaves the original's lookup working, so a copied CGameSettings
    // holds maps of its own.
    CGameSettings copy = settings;
    copy.m_Floats.clear();
    EXPECT_FLOAT_EQ(settings.GetFloat("swapping_time"), 0.25f);
}

TEST(GameSettings, DurationFactorHalvesWithoutTheFirstFlagAndDoublesWithTheSecond)
{
    // Each factor starts at 0.5 and is doubled once for each true flag, so both flags give 0.5 × 2
    // × 2 = 2.0. Exact equality holds because these values are exactly representable as doubles.
    EXPECT_EQ(DurationFactor(false, false), 0.5);
    EXPECT_EQ(DurationFactor(true, false), 1.0);
    EXPECT_EQ(DurationFactor(false, true), 1.0);
    EXPECT_EQ(DurationFactor(true, true), 2.0);
}
