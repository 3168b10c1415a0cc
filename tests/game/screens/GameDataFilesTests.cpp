// The game's data files read through the file manager: "xml/game.xml" into the settings and
// "xml/levels.xml" into the level packs, with the messages of every failure.
#include "ScreenTestSupport.h"

#include "game/screens/GameDataFiles.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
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
        m_Folder.Write("xml/game.xml", document);
        return Tests::ThrownMessage([&] { LoadGameSettings(settings); });
    }
};

TEST_F(DataFiles, SettingsAreTypedByTheirTextAndOnlyTheFirstChildIsRead)
{
    CGameSettings settings;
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
    for (const SFloat& f : {SFloat{"swapping_time", 0.3f}, SFloat{"row_step", 0.25f}, SFloat{"level_fade_time", 1.0f},
                            SFloat{"half", -0.5f}})
        EXPECT_EQ(settings.GetFloat(f.name), f.value) << f.name;
    struct SInt
    {
        const char* name;
        int value;
    };
    for (const SInt& i : {SInt{"fall_new_items", 2}, SInt{"Fall_New_Items", 5}, SInt{"big", 1}, SInt{"empty", 0},
                          SInt{"text", 0}})
        EXPECT_EQ(settings.GetInt(i.name), i.value) << i.name;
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
    ASSERT_EQ(Settings("<game><settings good=\"0.5\" count=\"3\" spaced=\" 2 \" slow=\"slow\" dotted=\"a.b\""
                       " tail=\"1.5s\" big=\"1e3\" empty=\"\"/></game>",
                       settings),
              "<nothing thrown>");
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
    EXPECT_EQ(settings.GetFloat("tail"), 1.5f);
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
        EXPECT_TRUE(settings.GetFloats().empty());
        EXPECT_TRUE(settings.GetInts().empty());
    }
}

TEST_F(DataFiles, TheFirstValueOfANameWinsAtTheInsert)
{
    CGameSettings settings;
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
    std::string text = "<sub-level music=\"m1\" relics=\"2\" time=\"90.5\" need_clear=\"1\"";
    for (int t = 1; t <= 8; ++t)
        text += " tool" + std::to_string(t) + "_count=\"" + std::to_string(t) + "\"";
    return text + " fig1=\"red\" fig2=\"blue\"" + extra + "/>";
}

// A "level" element with its attributes, levels and history.
std::string Pack(const std::string& attributes, const std::string& body)
{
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
    std::vector<CLevelPackDesc> packs(1);
    packs[0].m_nCorners = 99;
    ASSERT_EQ(Tests::ThrownMessage([&] { LoadLevelPacks(packs); }), "<nothing thrown>");
    ASSERT_EQ(packs.size(), 3u);
    EXPECT_EQ(packs[0].m_nCorners, 99);
    const CLevelPackDesc& first = packs[1];
    EXPECT_EQ(first.m_nCorners, 3);
    EXPECT_EQ(first.m_dToolHintPeriod, 12.5);
    EXPECT_EQ(std::string(first.m_sAnimFx.GetString()), "fanfare");
    EXPECT_EQ(first.m_Pages, (std::vector<int>{12, 0, 7}));
    ASSERT_EQ(first.m_Levels.size(), 2u);
    EXPECT_EQ(first.m_Levels[1].m_FigureNames.size(), 2u);
    EXPECT_EQ(first.m_Levels[0].m_fTime, 90.5f);
    EXPECT_EQ(first.m_Levels[0].m_ToolCounts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(first.m_Levels[0].m_Bonuses.size(), 16u);
    EXPECT_TRUE(packs[2].m_Levels.empty());
    EXPECT_TRUE(packs[2].m_Pages.empty());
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
        EXPECT_EQ(packs.size(), c.packs);
        if (c.packs > 0)
        {
            EXPECT_EQ(packs[0].m_Levels.size(), 1u);
        }
    }
}

} // namespace
