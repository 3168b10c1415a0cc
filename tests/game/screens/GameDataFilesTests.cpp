// The game's data files read through the file manager: "xml/game.xml" into the settings and
// "xml/levels.xml" into the level packs, with the messages of every failure.
#include "ScreenTestSupport.h"

#include "game/screens/GameDataFiles.h"
#include "tests/support/LogCapture.h"
#include "tools/GameDataBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{

class DataFiles : public ScreenTest::CDataFolderFixture
{
protected:
    // Writes the document under the name and reads it into fresh settings; the message thrown,
    // or "<nothing thrown>".
    std::string Settings(const std::string& document, CGameSettings& settings)
    {
        // The file is written into the fixture's data folder under the name the loader reads.
        m_Folder.Write("xml/game.xml", document);
        // The loader fills the settings passed in, so a caller can look at what was read even
        // after a message.
        return Tests::ThrownMessage([&] { LoadGameSettings(settings); });
    }
};

TEST_F(DataFiles, SettingsAreTypedByTheirTextAndOnlyTheFirstChildIsRead)
{
    CGameSettings settings;
    // A value with a '.' is read as a float, any other as an int; names are case-sensitive, so
    // Fall_New_Items is a second setting, and only the first child of the root is read.
    ASSERT_EQ(Settings("<game>"
                       "<settings swapping_time=\"0.3\" fall_new_items=\"2\" Fall_New_Items=\"5\" big=\"1e3\""
                       " row_step=\"  .25\" empty=\"\" level_fade_time=\"1.\" half=\"-0.5x\" text=\"abc\"/>"
                       "<more ignored=\"1.5\"/>"
                       "</game>",
                       settings),
              "<nothing thrown>");
    struct SFloat
    {
        const char* name;
        float value;
    };
    // Floats read leading spaces and stop at trailing text: "  .25" gives 0.25, "1." gives 1 and
    // "-0.5x" gives -0.5.
    for (const SFloat& f : {SFloat{"swapping_time", 0.3f}, SFloat{"row_step", 0.25f}, SFloat{"level_fade_time", 1.0f},
                            SFloat{"half", -0.5f}})
        EXPECT_EQ(settings.GetFloat(f.name), f.value) << f.name;
    struct SInt
    {
        const char* name;
        int value;
    };
    // Ints stop at the first character that is not a digit: "1e3" gives 1, while "" and "abc" give
    // 0.
    for (const SInt& i : {SInt{"fall_new_items", 2}, SInt{"Fall_New_Items", 5}, SInt{"big", 1}, SInt{"empty", 0},
                          SInt{"text", 0}})
        EXPECT_EQ(settings.GetInt(i.name), i.value) << i.name;
    // Four floats and five ints: exactly the ten attributes of the first child less the text one,
    // which lands among the ints, so nothing from the "more" element was added.
    EXPECT_EQ(settings.GetFloats().size(), 4u);
    EXPECT_EQ(settings.GetInts().size(), 5u);
    // A value is found only in the map its text chose; the second child is not read.
    EXPECT_EQ(Tests::ThrownMessage([&] { settings.GetInt("swapping_time"); }), "Can't find setting 'swapping_time'");
    EXPECT_EQ(Tests::ThrownMessage([&] { settings.GetFloat("fall_new_items"); }),
              "Can't find setting 'fall_new_items'");
    EXPECT_EQ(Tests::ThrownMessage([&] { settings.GetFloat("ignored"); }), "Can't find setting 'ignored'");
}

TEST_F(DataFiles, EveryValueThatDoesNotParseAsItsTypeIsLoggedWithTheSettingAndTheFile)
{
    CGameSettings settings;
    Tests::CLogCapture log;
    // A value that parses, even with spaces around it as " 2 ", logs nothing; the others are
    // logged but still stored.
    ASSERT_EQ(Settings("<game><settings good=\"0.5\" count=\"3\" spaced=\" 2 \" slow=\"slow\" dotted=\"a.b\""
                       " tail=\"1.5s\" big=\"1e3\" empty=\"\"/></game>",
                       settings),
              "<nothing thrown>");
    // Each warning starts with this prefix, the setting's name and the file, then the folder,
    // whose path is not fixed, then the reason.
    const std::string prefix = "CGameSettings::Load(...) : WARNING : Setting '";
    const std::string file = "' of 'xml/game.xml' in folder '";
    for (const auto& [name, rest] : std::vector<std::pair<std::string, std::string>>{
             {"slow", "' : 'slow' does not parse as an int"},
             {"dotted", "' : 'a.b' does not parse as a float"},
             {"tail", "' : '1.5s' does not parse as a float"},
             {"big", "' : '1e3' does not parse as an int"},
             {"empty", "' : '' does not parse as an int"}})
    {
        bool found = false;
        for (const std::string& line : log.Lines())
            found = found || (line.rfind(prefix + name + file, 0) == 0 && line.find(rest) != std::string::npos);
        EXPECT_TRUE(found) << name << "\n" << log.Text();
    }
    for (const char* quiet : {"'good'", "'count'", "'spaced'"})
        EXPECT_FALSE(log.Contains(quiet)) << log.Text();
    // The values stay as the reading gives them.
    EXPECT_EQ(settings.GetFloat("dotted"), 0.0f);
    EXPECT_EQ(settings.GetInt("slow"), 0);
    // "1.5s" is logged, yet the float read from its start, 1.5, is kept.
    EXPECT_EQ(settings.GetFloat("tail"), 1.5f);
}

// The line the reader logs for a setting outside its range, up to the range.
std::string OutOfRangeLine(const std::string& name)
{
    // The folder's path follows this text, so callers match it at the start of a line and look for
    // the range after it.
    return "CGameSettings::Load(...) : WARNING : Setting '" + name + "' of 'xml/game.xml' in folder '";
}

TEST_F(DataFiles, EveryFloatSettingAtZeroOrMinusOneIsLoggedAndHeldOnlyWhereItsRangeEnds)
{
    // The value the game uses for 0.0 and for -1.0: a duration or a start time is not negative,
    // a divisor (the removal's progress, the cells' fade-in, the fall's duration) and the shown
    // score's step are above 0, frame rates and opacities are not negative; a flying score may
    // sink as well as rise.
    const float divisor = 0.001f;
    struct SCase
    {
        const char* name;
        float zeroUsed;
        float minusOneUsed;
    };
    // Eleven settings with their own lower ends; score_fly_distance keeps -1 and only the divisors
    // change 0.
    std::vector<SCase> cases = {
        {"item_destroy_time", divisor, divisor},   {"row_appear_time", divisor, divisor},
        {"fall_acceleration", divisor, divisor},   {"level_score_update_speed", divisor, divisor},
        {"level_move_highlight_fps", 0.0f, 0.0f},  {"level_item_hover_fps", 0.0f, 0.0f},
        {"level_fade_alpha", 0.0f, 0.0f},          {"mainmenu_dialog_appear_bg_alpha", 0.0f, 0.0f},
        {"score_fly_distance", 0.0f, -1.0f},       {"level_think_time", 0.0f, 0.0f},
        {"row_appear_step", 0.0f, 0.0f},
    };
    // Twenty durations and start times, each raised to 0 from -1 and left at 0.
    for (const char* duration :
         {"swapping_time", "score_fly_time", "relic_flying_time", "bonus_flying_time", "level_background_appear_time",
          "level_field_alpha_appear_start_time", "level_field_alpha_appear_time",
          "level_field_alpha_disappear_start_time", "level_field_alpha_disappear_time",
          "level_items_appear_start_time", "level_items_appear_time", "level_items_disappear_start_time",
          "level_items_disappear_time", "level_relic_appear_start_time", "level_relic_appear_time", "level_fade_time",
          "mainmenu_appear_duration", "mainmenu_disappear_start_time", "mainmenu_disappear_duration",
          "mainmenu_dialog_appear_bg_alpha_duration"})
        cases.push_back({duration, 0.0f, 0.0f});
    // 11 + 20 = 31 float settings.
    ASSERT_EQ(cases.size(), 31u) << "every float setting the game reads";
    for (const char* written : {"0.0", "-1.0"})
    {
        SCOPED_TRACE(written);
        // The int setting is written at 2, inside its range of 1 to 128, so every out-of-range
        // line here comes from the floats.
        std::string description = "int fall_new_items 2\n";
        for (const SCase& c : cases)
            description += std::string("float ") + c.name + " " + written + "\n";
        CGameSettings settings;
        Tests::CLogCapture log;
        // The builder turns the description's "type name value" lines into the settings document.
        ASSERT_EQ(Settings(GameDataBuild::BuildGameSettings(description), settings), "<nothing thrown>");
        // "0.0" gives 0 and "-1.0" gives -1.
        const float value = static_cast<float>(std::atof(written));
        for (const SCase& c : cases)
        {
            const float used = value == 0.0f ? c.zeroUsed : c.minusOneUsed;
            EXPECT_EQ(settings.GetFloat(c.name), used) << c.name;
            const std::string line = OutOfRangeLine(c.name);
            bool logged = false;
            for (const std::string& text : log.Lines())
                logged = logged || (text.rfind(line, 0) == 0 && text.find(std::string(" : '") + written +
                                                                              "' out of range [") != std::string::npos);
            // A line is logged exactly when the value used differs from the one written:
            // fall_acceleration at 0 becomes 0.001 and is logged, level_fade_alpha at 0 stays 0
            // and is not.
            EXPECT_EQ(logged, used != value) << c.name << "\n" << log.Text();
        }
    }
}

TEST_F(DataFiles, ACountOrAnEndlessValueOutsideItsRangeIsLoggedWithTheValueReadAndUsed)
{
    struct SCase
    {
        const char* statement; // the builder's line; "INF" stands for a text it would not write
        const char* text;      // the value's text in the file
        const char* line;      // logged after the setting and the file, empty: nothing
        double used;
    };
    const SCase cases[] = {
        {"int fall_new_items 100000000", "100000000", "'100000000' out of range [1, 128] : 128 used", 128},
        {"int fall_new_items -5", "-5", "'-5' out of range [1, 128] : 1 used", 1},
        {"int fall_new_items 0", "0", "'0' out of range [1, 128] : 1 used", 1},
        {"int fall_new_items 128", "128", "", 128},
        {"float fall_acceleration INF", "1.0e999", "'1.0e999' out of range [0.001, 3.40282e+38] : 3.40282e+38 used",
         std::numeric_limits<float>::max()},
        // Above 0 is all a fall's acceleration and the shown score's step need, fractions included.
        {"float fall_acceleration 0.5", "0.5", "", 0.5},
        {"float level_score_update_speed 0.5", "0.5", "", 0.5},
        {"float level_score_update_speed INF", "0.0005", "'0.0005' out of range [0.001, 3.40282e+38] : 0.001 used",
         0.001},
        {"float swapping_time INF", "-1.0e999", "'-1.0e999' out of range [0, 3.40282e+38] : 0 used", 0.0},
        {"float level_fade_alpha 1.5", "1.5", "'1.5' out of range [0, 1] : 1 used", 1.0},
        {"float level_item_hover_fps 2000.0", "2000.0", "'2000.0' out of range [0, 1000] : 1000 used", 1000.0},
        {"float row_appear_time INF", "nan.0", "'nan.0' out of range [0.001, 3.40282e+38] : 0.001 used", 0.001},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.statement);
        std::string statement = c.statement;
        // For a text the builder would not write, it is given "7.0" instead, and the "7.0" in the
        // built document is then replaced with the case's text, e.g. "float swapping_time INF"
        // ends with swapping_time="-1.0e999".
        const size_t inf = statement.find("INF");
        if (inf != std::string::npos)
            statement.replace(inf, 3, "7.0");
        std::string document = GameDataBuild::BuildGameSettings(statement);
        if (inf != std::string::npos)
            document.replace(document.find("\"7.0\""), 5, std::string("\"") + c.text + "\"");
        // This check fails the case if the replacement did not reach the document.
        ASSERT_NE(document.find(std::string("\"") + c.text + "\""), std::string::npos) << document;
        CGameSettings settings;
        Tests::CLogCapture log;
        ASSERT_EQ(Settings(document, settings), "<nothing thrown>");
        // The name lies between the statement's first and last spaces: "int fall_new_items 128"
        // gives "fall_new_items".
        const std::string name = statement.substr(statement.find(' ') + 1, statement.rfind(' ') - statement.find(' ') - 1);
        // The statement's type word says which map holds the value.
        if (statement.rfind("int", 0) == 0)
            EXPECT_EQ(settings.GetInt(name.c_str()), static_cast<int>(c.used));
        else
            EXPECT_FLOAT_EQ(settings.GetFloat(name.c_str()), static_cast<float>(c.used));
        const std::string prefix = OutOfRangeLine(name);
        bool logged = false;
        for (const std::string& text : log.Lines())
            logged = logged || (text.rfind(prefix, 0) == 0 && *c.line && text.find(c.line) != std::string::npos);
        EXPECT_EQ(logged, *c.line != '\0') << log.Text();
        if (!*c.line)
        {
            // For a value in range, no out-of-range line may be logged at all.
            EXPECT_FALSE(log.Contains("out of range")) << log.Text();
        }
    }
}

TEST_F(DataFiles, AFloatSettingWrittenAsAnIntIsNamedAtLoadAndAgainWhenItsLookupFails)
{
    std::string document = GameDataBuild::BuildGameSettings("float mainmenu_appear_duration 1.0\nint fall_new_items 2\n");
    // The 14 characters of duration="1.0" are replaced, so the float setting is written as "slow",
    // without a '.', and read as an int.
    document.replace(document.find("duration=\"1.0\""), 14, "duration=\"slow\"");
    CGameSettings settings;
    Tests::CLogCapture log;
    ASSERT_EQ(Settings(document, settings), "<nothing thrown>");
    EXPECT_TRUE(log.Contains("CGameSettings::Load(...) : WARNING : Setting 'mainmenu_appear_duration' of 'xml/game.xml' "
                             "in folder '"))
        << log.Text();
    EXPECT_TRUE(log.Contains("' : 'slow' is written without a '.', so it is read as an int, but the game reads a float "
                             ": the setting is missing"))
        << log.Text();
    // The lookup keeps its message; the line before it names the setting and the file.
    EXPECT_EQ(Tests::ThrownMessage([&] { settings.GetFloat("mainmenu_appear_duration"); }),
              "Can't find setting 'mainmenu_appear_duration'");
    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    // The failed lookup logs one more line, naming the setting and the file, before its message is
    // thrown.
    EXPECT_EQ(lines.back().rfind("CGameSettings::GetFloat(...) : FAILED : Setting 'mainmenu_appear_duration' : "
                                 "'xml/game.xml' in folder '",
                                 0),
              0u)
        << log.Text();
    EXPECT_NE(lines.back().find("' holds no float under that name (it holds the int 0, written without a '.')"),
              std::string::npos)
        << log.Text();
    // Settings made in memory have no file to name.
    CGameSettings made;
    Tests::CLogCapture quiet;
    EXPECT_EQ(Tests::ThrownMessage([&] { made.GetInt("fall_new_items"); }), "Can't find setting 'fall_new_items'");
    EXPECT_FALSE(quiet.Contains("FAILED")) << quiet.Text();
}

TEST_F(DataFiles, SettingsFilesThatCannotBeReadSayWhy)
{
    struct SCase
    {
        const char* document; // null: no file
        const char* message;
    };
    const SCase cases[] = {
        {nullptr, "CFileManager::CFile::Open(...) : FAILED : Can't open file 'xml/game.xml'"},
        {"", "CXMLFile::Parse(...) : FAILED : Can't parse xml file"},
        {"settings", "CXMLFile::Parse(...) : FAILED : Can't parse xml file"},
        {"<game/>", "CGameSettings::Load(...) : FAILED : The root of 'xml/game.xml' has no settings element"},
        {"<game>text only</game>",
         "CGameSettings::Load(...) : FAILED : The root of 'xml/game.xml' has no settings element"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.document ? c.document : "(no file)");
        CGameSettings settings;
        std::string message;
        if (c.document)
            message = Settings(c.document, settings);
        else
            message = Tests::ThrownMessage([&] { LoadGameSettings(settings, "xml/none.xml"); });
        if (!c.document)
            EXPECT_EQ(message, "CFileManager::CFile::Open(...) : FAILED : Can't open file 'xml/none.xml'");
        else
            EXPECT_EQ(message, c.message);
        // On any failure here both maps stay empty.
        EXPECT_TRUE(settings.GetFloats().empty());
        EXPECT_TRUE(settings.GetInts().empty());
    }
}

TEST_F(DataFiles, TheFirstValueOfANameWinsAtTheInsert)
{
    CGameSettings settings;
    // Floats and ints live in separate maps, so one name can hold one of each, and a second insert
    // under a name already in that map is refused and keeps the first value.
    EXPECT_TRUE(settings.InsertFloat("swapping_time", 0.3f));
    EXPECT_FALSE(settings.InsertFloat("swapping_time", 0.9f));
    EXPECT_TRUE(settings.InsertInt("swapping_time", 4));
    EXPECT_FALSE(settings.InsertInt("swapping_time", 7));
    EXPECT_EQ(settings.GetFloat("swapping_time"), 0.3f);
    EXPECT_EQ(settings.GetInt("swapping_time"), 4);
}

// A "sub-level" element with every mandatory attribute, and extra attributes.
std::string SubLevel(const std::string& extra = "")
{
    // The four mandatory attributes; the eight tool counts follow with counts 1 to 8.
    std::string text = "<sub-level music=\"m1\" relics=\"2\" time=\"90.5\" need_clear=\"1\"";
    for (int t = 1; t <= 8; ++t)
        text += " tool" + std::to_string(t) + "_count=\"" + std::to_string(t) + "\"";
    // Extra attributes go after the two figures, before the element closes.
    return text + " fig1=\"red\" fig2=\"blue\"" + extra + "/>";
}

// A "level" element with its attributes, levels and history.
std::string Pack(const std::string& attributes, const std::string& body)
{
    // The body holds the sub-levels and the history whose pages are read.
    return "<level " + attributes + ">" + body + "</level>";
}

const char* const PACK_ATTRIBUTES = "corners=\"3\" tool_hint_period=\"12.5\" anim_fx=\"fanfare\"";

TEST_F(DataFiles, LevelPacksAreAppendedInFileOrder)
{
    m_Folder.Write("xml/levels.xml",
                   "<levels>" +
                       Pack(PACK_ATTRIBUTES, SubLevel() + SubLevel(" fig4=\"gold\"") +
                                                 "<history><page>12x</page><page></page><page> 7</page></history>") +
                       "<other/>" + Pack("corners=\"0\" tool_hint_period=\"1\" anim_fx=\"\"", "<history/>") +
                       "</levels>");
    // The list already holds one pack with corners 99; loading appends to it rather than replacing
    // it.
    std::vector<CLevelPackDesc> packs(1);
    packs[0].m_nCorners = 99;
    ASSERT_EQ(Tests::ThrownMessage([&] { LoadLevelPacks(packs); }), "<nothing thrown>");
    // The earlier pack plus the file's two packs; the "other" element is skipped.
    ASSERT_EQ(packs.size(), 3u);
    EXPECT_EQ(packs[0].m_nCorners, 99);
    const CLevelPackDesc& first = packs[1];
    EXPECT_EQ(first.m_nCorners, 3);
    EXPECT_EQ(first.m_dToolHintPeriod, 12.5);
    EXPECT_EQ(std::string(first.m_sAnimFx.GetString()), "fanfare");
    // Each page is read as an int from its text: "12x" gives 12, an empty page 0 and " 7" gives 7.
    EXPECT_EQ(first.m_Pages, (std::vector<int>{12, 0, 7}));
    ASSERT_EQ(first.m_Levels.size(), 2u);
    // fig4 without a fig3 adds no third figure name.
    EXPECT_EQ(first.m_Levels[1].m_FigureNames.size(), 2u);
    EXPECT_EQ(first.m_Levels[0].m_fTime, 90.5f);
    EXPECT_EQ(first.m_Levels[0].m_ToolCounts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Sixteen bonuses, though no bonus attribute was given.
    EXPECT_EQ(first.m_Levels[0].m_Bonuses.size(), 16u);
    EXPECT_TRUE(packs[2].m_Levels.empty());
    EXPECT_TRUE(packs[2].m_Pages.empty());
}

TEST_F(DataFiles, LevelValuesOutsideWhatTheGameCanPlayAreLoggedWithTheLevelAndHeld)
{
    const std::string tools = " tool1_count=1 tool2_count=1 tool3_count=1 tool4_count=1 tool5_count=1 tool6_count=1"
                              " tool7_count=1 tool8_count=1";
    const std::string figures = " fig1=red fig2=blue fig3=green";
    // A level of the pack: its attributes as the builder takes them, with `extra` replacing the
    // ones it names.
    const auto level = [&](const std::string& extra) {
        // Attributes here are in the builder's form, without quotes.
        std::string attributes = "music=m relics=1 time=60 need_clear=0" + tools + figures;
        std::istringstream words(extra);
        for (std::string word; words >> word;)
        {
            const std::string name = " " + word.substr(0, word.find('=') + 1);
            // The search runs on the text with a space in front, so a match at its start is found,
            // and the index it returns is where the word begins in attributes; " fig1=" does not
            // match " fig10=".
            const size_t at = (" " + attributes).find(name);
            if (at == std::string::npos)
                attributes += " " + word;
            else
                attributes.replace(at, attributes.find(' ', at) == std::string::npos
                                           ? std::string::npos
                                           : attributes.find(' ', at) - at,
                                   word);
        }
        return "level " + attributes + "\n";
    };
    struct SCase
    {
        std::string extra;                // the second level's changed attributes
        std::vector<std::string> logged;  // after "... : level 1-2 : "
        std::function<void(const CLevelDesc&)> check;
    };
    const std::vector<SCase> cases = {
        {"", {}, [](const CLevelDesc& l) { EXPECT_EQ(l.m_fTime, 60.0f); }},
        {"time=-50", {"time -50 out of range (0, 86400] : 150 used"}, [](const CLevelDesc& l) { EXPECT_EQ(l.m_fTime, 150.0f); }},
        {"time=0", {"time 0 out of range (0, 86400] : 150 used"}, [](const CLevelDesc& l) { EXPECT_EQ(l.m_fTime, 150.0f); }},
        {"time=100000", {"time 100000 out of range (0, 86400] : 86400 used"},
         [](const CLevelDesc& l) { EXPECT_EQ(l.m_fTime, 86400.0f); }},
        {"tool3_count=2000000000 tool5_count=-4",
         {"tool3_count 2000000000 out of range [0, 1000] : 1000 used", "tool5_count -4 out of range [0, 1000] : 0 used"},
         [](const CLevelDesc& l) { EXPECT_EQ(l.m_ToolCounts, (std::vector<int>{1, 1, 1000, 1, 0, 1, 1, 1})); }},
        {"bonus5_prob=1e30 bonus2_prob=-0.5",
         {"bonus5_prob 1e+30 out of range [0, 1] : 1 used", "bonus2_prob -0.5 out of range [0, 1] : 0 used"},
         [](const CLevelDesc& l) {
             EXPECT_EQ(l.m_Bonuses[5].m_fProb, 1.0f);
             EXPECT_EQ(l.m_Bonuses[2].m_fProb, 0.0f);
         }},
        {"relics=1000000", {"relics 1000000 out of range [0, 1000] : 1000 used"},
         [](const CLevelDesc& l) { EXPECT_EQ(l.m_nRelics, 1000); }},
        {"fig4=yellow fig5=purple fig6=orange fig7=red fig8=blue fig9=green fig10=yellow fig11=purple fig12=orange",
         {"12 figure kinds, at most 1000 of distinct names : left out (a name given before or past the last kind): "
          "fig7 'red', fig8 'blue', fig9 'green', fig10 'yellow', fig11 'purple', fig12 'orange' : 6 kinds used"},
         [](const CLevelDesc& l) {
             ASSERT_EQ(l.m_FigureNames.size(), 6u);
             EXPECT_STREQ(l.m_FigureNames[5].GetString(), "orange");
         }},
        // Repeated names beyond the twentieth are counted, not listed.
        {[] {
             std::string names;
             for (int k = 4; k <= 28; ++k)
                 names += " fig" + std::to_string(k) + "=red";
             return names;
         }(),
         {[] {
             std::string line = "28 figure kinds, at most 1000 of distinct names : left out (a name given before or "
                                "past the last kind):";
             for (int k = 4; k <= 23; ++k)
                 line += std::string(k > 4 ? "," : "") + " fig" + std::to_string(k) + " 'red'";
             return line + " and 5 more : 3 kinds used";
         }()},
         [](const CLevelDesc& l) { EXPECT_EQ(l.m_FigureNames.size(), 3u); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.extra);
        // One pack with one page; the first level is unchanged and the second carries the case's
        // changes, so the log names it as level 1-2.
        m_Folder.Write("xml/levels.xml", GameDataBuild::BuildLevels("pack corners=1 tool_hint_period=10 anim_fx=end\n"
                                                                    "page 1\n" +
                                                                    level("") + level(c.extra)));
        std::vector<CLevelPackDesc> packs;
        Tests::CLogCapture log;
        ASSERT_EQ(Tests::ThrownMessage([&] { LoadLevelPacks(packs); }), "<nothing thrown>");
        ASSERT_EQ(packs.size(), 1u);
        ASSERT_EQ(packs[0].m_Levels.size(), 2u);
        c.check(packs[0].m_Levels[1]);
        const std::string prefix = "CLevelDesc::Load(...) : WARNING : 'xml/levels.xml' in folder '";
        for (const std::string& line : c.logged)
        {
            bool found = false;
            for (const std::string& text : log.Lines())
                found = found || (text.rfind(prefix, 0) == 0 && text.find("' : level 1-2 : " + line) != std::string::npos);
            EXPECT_TRUE(found) << line << "\n" << log.Text();
        }
        // Any warning at all appears only in cases that expect lines; the unchanged case logs
        // nothing.
        EXPECT_EQ(log.Contains("WARNING"), !c.logged.empty()) << log.Text();
    }

    // A file without packs says so when it is read.
    m_Folder.Write("xml/levels.xml", GameDataBuild::BuildLevels(""));
    std::vector<CLevelPackDesc> packs;
    Tests::CLogCapture log;
    // Not wrapped in ThrownMessage: a file with no packs must not throw, and an exception would
    // fail the test.
    LoadLevelPacks(packs);
    EXPECT_TRUE(packs.empty());
    EXPECT_TRUE(log.Contains("CLevelPackDesc::Load(...) : 'xml/levels.xml' in folder '")) << log.Text();
    EXPECT_TRUE(log.Contains("' holds no 'level' element : there is no level to play")) << log.Text();
}

TEST_F(DataFiles, ALevelFileThatFailsKeepsThePacksReadBeforeAndSaysWhy)
{
    const std::string good = Pack(PACK_ATTRIBUTES, SubLevel() + "<history/>");
    struct SCase
    {
        std::string document; // empty: no file
        size_t packs;         // packs in the list afterwards (one read, one failed)
        const char* message;
    };
    const SCase cases[] = {
        {"", 0, "CFileManager::CFile::Open(...) : FAILED : Can't open file 'xml/levels.xml'"},
        {"<?xml version=\"1.0\"?>", 0, "CXMLFile::Parse(...) : FAILED : Can't parse xml file"},
        {"<levels>" + good + Pack(PACK_ATTRIBUTES, SubLevel()) + "</levels>", 2,
         "CXMLElement : FindChildSafe(...) : FAILED : Can't find child 'history'"},
        {"<levels>" + good + Pack("corners=\"3\" anim_fx=\"a\"", "<history/>") + "</levels>", 2,
         "CXMLAttrList : FAILED : Can't find attribute 'tool_hint_period'"},
        {"<levels>" + good + Pack("corners=\"3x\" tool_hint_period=\"1\" anim_fx=\"a\"", "<history/>") + "</levels>",
         2, "CXMLAttr : GetIntValue() : FAILED : Can't parse '3x' as int value"},
        {"<levels>" + good + Pack("corners=\"3\" tool_hint_period=\"fast\" anim_fx=\"a\"", "<history/>") +
             "</levels>",
         2, "CXMLAttr : GetDoubleValue() : FAILED : Can't parse 'fast' as double value"},
        {"<levels>" + good + Pack(PACK_ATTRIBUTES, "<sub-level relics=\"1\" time=\"1\" need_clear=\"0\"/><history/>") +
             "</levels>",
         2, "CXMLAttrList : FAILED : Can't find attribute 'music'"},
        {"<levels>" + good +
             Pack(PACK_ATTRIBUTES, "<sub-level music=\"m\" relics=\"1\" time=\"soon\" need_clear=\"0\"/><history/>") +
             "</levels>",
         2, "CXMLAttr : GetFloatValue() : FAILED : Can't parse 'soon' as float value"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.document);
        if (c.document.empty())
            std::filesystem::remove(m_Folder / "xml/levels.xml");
        else
            m_Folder.Write("xml/levels.xml", c.document);
        std::vector<CLevelPackDesc> packs;
        EXPECT_EQ(Tests::ThrownMessage([&] { LoadLevelPacks(packs); }), c.message);
        // In the later cases the first pack is read and the second fails, and the failed pack
        // still stays in the list, giving two.
        EXPECT_EQ(packs.size(), c.packs);
        if (c.packs > 0)
        {
            // The first pack keeps its one sub-level.
            EXPECT_EQ(packs[0].m_Levels.size(), 1u);
        }
    }
}

} // namespace
