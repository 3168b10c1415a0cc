// The game's data builders read back by the game's and the engine's readers: "xml/game.xml" into
// the settings, "xml/levels.xml" into the level packs, and "Moravel.cfg" printed and written as
// text.
#include "tools/ConfigText.h"
#include "tools/GameDataBuilder.h"

#include "engine/core/ConfigFile.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/XMLFile.h"
#include "game/field/PlayerProfile.h"
#include "game/screens/GameConfigFile.h"
#include "game/screens/GameDataFiles.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// The root of a parsed document (kept alive by `file`).
const Engine::CXMLElement& Root(Engine::CXMLFile& file, std::string document)
{
    Engine::CMemoryFile memory(document.data(), static_cast<int>(document.size()));
    file.Parse(memory);
    if (!file.GetRoot())
        throw Engine::CException("no root");
    return *file.GetRoot();
}

// The '#' line is a comment and adds no setting, so exactly four floats and two ints must come
// back, each under its own name and with its declared type.
TEST(GameDataBuild, SettingsComeBackWithTheirTypes)
{
    // Each statement is one line of type, name and value; the builder turns them into the XML that
    // LoadGameSettings reads back.
    const std::string document = GameDataBuild::BuildGameSettings("# tuning\n"
                                                                   "float swapping_time 0.3\n"
                                                                   "float level_fade_time 2\n"
                                                                   "float big 1e20\n"
                                                                   "float small -0.000125\n"
                                                                   "int fall_new_items 2\n"
                                                                   "int negative -7\n");
    Engine::CXMLFile file;
    CGameSettings settings;
    LoadGameSettings(settings, Root(file, document), "xml/game.xml");
    // The comparisons are exact, so the written text has to parse back to the very float the
    // literal gives, including 1e20 and -0.000125.
    EXPECT_EQ(settings.GetFloat("swapping_time"), 0.3f);
    EXPECT_EQ(settings.GetFloat("level_fade_time"), 2.0f);
    EXPECT_EQ(settings.GetFloat("big"), 1e20f);
    EXPECT_EQ(settings.GetFloat("small"), -0.000125f);
    EXPECT_EQ(settings.GetInt("fall_new_items"), 2);
    EXPECT_EQ(settings.GetInt("negative"), -7);
    // The counts show that each setting landed only in the list of its own type.
    EXPECT_EQ(settings.GetFloats().size(), 4u);
    EXPECT_EQ(settings.GetInts().size(), 2u);
}

// FloatText must always write a '.', even for whole values such as 2.0 or 1e20, and the text must
// read back to the same float.
TEST(GameDataBuild, FloatsAlwaysCarryAPoint)
{
    // 16777217 is one past 2^24, the first whole number a float cannot hold exactly, so both sides
    // are rounded to float before they are compared.
    for (double value : {0.0, 2.0, -3.0, 0.3, 1e20, 1e-9, 123456789.0, 16777217.0})
    {
        const std::string text = GameDataBuild::FloatText(value);
        EXPECT_NE(text.find('.'), std::string::npos) << text;
        EXPECT_EQ(static_cast<float>(std::atof(text.c_str())), static_cast<float>(value)) << text;
    }
}

// A "pack" line opens a pack, and the "page" and "level" lines after it belong to that pack until
// the next "pack" line.
TEST(GameDataBuild, LevelsComeBackAsPacks)
{
    // Every level must give all eight tool counts (see the 'tool1_count' missing case below), so
    // each level line appends this string.
    const std::string tools = "tool1_count=1 tool2_count=2 tool3_count=3 tool4_count=4 tool5_count=5 "
                              "tool6_count=6 tool7_count=7 tool8_count=8";
    // anim_fx=fan<fare> carries angle brackets, which must be escaped in the XML and come back
    // intact.
    const std::string document =
        GameDataBuild::BuildLevels("pack corners=3 tool_hint_period=12 anim_fx=fan<fare>\n"
                                   "page 12\npage 7\n"
                                   "level music=m1 relics=2 time=90 need_clear=1 " + tools +
                                   " fig1=red fig2=blue bonus3_prob=0.25 bonus3_start=4 bonus15_max_count=9\n"
                                   "level music=m2 relics=0 time=45.5 need_clear=0 " + tools + "\n"
                                   "pack corners=0 tool_hint_period=1.5 anim_fx=end\n");
    // The whole-number time 90 is written as "90.0", which follows the same point rule that
    // FloatText keeps.
    EXPECT_NE(document.find("time=\"90.0\""), std::string::npos);
    Engine::CXMLFile file;
    std::vector<CLevelPackDesc> packs;
    LoadLevelPacks(packs, Root(file, document));
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[0].m_nCorners, 3);
    EXPECT_EQ(packs[0].m_dToolHintPeriod, 12.0);
    EXPECT_STREQ(packs[0].m_sAnimFx.GetString(), "fan<fare>");
    EXPECT_EQ(packs[0].m_Pages, (std::vector<int>{12, 7}));
    ASSERT_EQ(packs[0].m_Levels.size(), 2u);
    const CLevelDesc& level = packs[0].m_Levels[0];
    EXPECT_STREQ(level.m_sMusic.GetString(), "m1");
    EXPECT_EQ(level.m_nRelics, 2);
    EXPECT_EQ(level.m_fTime, 90.0f);
    EXPECT_TRUE(level.m_bNeedClear);
    EXPECT_EQ(level.m_ToolCounts, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(level.m_FigureNames.size(), 2u);
    EXPECT_STREQ(level.m_FigureNames[1].GetString(), "blue");
    // The number in a bonusN_ key picks the slot in m_Bonuses, so bonus3 lands in slot 3 and
    // bonus15 in slot 15; bonus16 is refused below.
    EXPECT_EQ(level.m_Bonuses[3].m_fProb, 0.25f);
    EXPECT_EQ(level.m_Bonuses[3].m_nStart, 4);
    EXPECT_EQ(level.m_Bonuses[15].m_nMaxCount, 9);
    EXPECT_EQ(packs[0].m_Levels[1].m_fTime, 45.5f);
    // A pack with no page or level lines loads with empty lists and raises no error.
    EXPECT_TRUE(packs[1].m_Levels.empty());
    EXPECT_TRUE(packs[1].m_Pages.empty());
}

// Each case names the builder, the source and the exact message; the line number counts from 1 and
// points at the statement at fault.
TEST(GameDataBuild, BadSourcesAreRefusedWithTheirLine)
{
    // The leading space lets each case append this string straight after its last attribute.
    const std::string tools = " tool1_count=1 tool2_count=2 tool3_count=3 tool4_count=4 tool5_count=5"
                              " tool6_count=6 tool7_count=7 tool8_count=8";
    const std::string pack = "pack corners=1 tool_hint_period=1 anim_fx=a\n";
    struct SCase
    {
        bool levels;
        std::string source;
        const char* message;
    };
    // "int a 1.5" fails the integer range check, which rejects fractions; "int a 1" followed by
    // "float a 2" shows that a name may be used once across both types.
    const SCase cases[] = {
        {false, "float a\n", "line 1: 'float' takes 2 to 2 arguments"},
        {false, "int a 1.5\n", "line 1: a '1.5' is not a number from -2147483648 to 2147483647"},
        {false, "float a x\n", "line 1: a 'x' is not a number"},
        {false, "int a 1\nfloat a 2\n", "line 2: setting 'a' given twice"},
        {false, "double a 1\n", "line 1: unknown statement 'double'"},
        {true, "page 1\n", "line 1: 'page' before the first pack"},
        {true, "pack corners=1 anim_fx=a\n", "line 1: attribute 'tool_hint_period' missing"},
        {true, pack + "level music=m relics=1 time=1 need_clear=1\n", "line 2: attribute 'tool1_count' missing"},
        {true, pack + "level music=m relics=1 time=1 need_clear=1 colour=red" + tools + "\n",
         "line 2: unknown attribute 'colour'"},
        {true, pack + "level music=m relics=1 time=1 need_clear=1 bonus16_prob=1" + tools + "\n",
         "line 2: unknown attribute 'bonus16_prob'"},
        {true, pack + "level music=m relics=1 time=1 need_clear=1 corners=1" + tools + "\n",
         "line 2: unknown attribute 'corners'"},
        {true, pack + "level music=m relics=x time=1 need_clear=1" + tools + "\n",
         "line 2: relics 'x' is not a number from -2147483648 to 2147483647"},
        {true, pack + "level music=m music=n relics=1 time=1 need_clear=1" + tools + "\n",
         "line 2: attribute 'music' given twice"},
    };
    // The pack-only key 'corners' is unknown on a level line, so pack and level attributes are
    // checked as separate sets.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.source);
        // ThrownMessage returns the text of the exception the lambda throws; the result of the
        // conditional is discarded.
        EXPECT_EQ(Tests::ThrownMessage([&] {
                      c.levels ? GameDataBuild::BuildLevels(c.source) : GameDataBuild::BuildGameSettings(c.source);
                  }),
                  c.message);
    }
}

// The configuration record with the game's profile store.
struct SConfig
{
    // The profile store is attached before any Parse or Load, so profiles read from text or from
    // the binary image land in it.
    SConfig() { config.SetPlayerProfiles(&profiles); }
    CGameConfigFile config;
    CGamePlayerProfiles profiles;
};

// The round trip goes from text to the config, to a binary image, then into a fresh SConfig, and
// back to text, which must equal the source byte for byte; the source is therefore written in
// exactly the printer's layout.
TEST(ConfigText, AWrittenFilePrintsAsItsSource)
{
    const std::string source = "fullscreen 0\n"
                               "spare_flag 1\n"
                               "color32 1\n"
                               "sound_volume 0.25\n"
                               "music_volume 0.75\n"
                               "counter 42\n"
                               "profile Ann Lee\n"
                               "  pack 1\n"
                               "  level 4\n"
                               "  lives 2\n"
                               "  score 1500\n"
                               "  completion 0\n"
                               "  super_bonuses 0 0 0 2 0 0 0 0 0 0 0 0 0 0 0 7\n"
                               "  hints 1 5 63\n"
                               "profile Bob\n"
                               "  pack 0\n"
                               "  level 0\n"
                               "  lives 3\n"
                               "  score 0\n"
                               "  completion 1\n"
                               "  super_bonuses 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
                               "  hints\n"
                               "current 1\n";
    // Profile lines are indented two spaces under their "profile" line, and "Ann Lee" checks that
    // a name may contain a space; Bob's empty "hints" line checks a profile with no hints.
    SConfig written;
    ConfigText::Parse(source, written.config, written.profiles);
    Engine::CMemoryFile image;
    ASSERT_TRUE(Engine::CConfigFile::SaveToMemory(image, written.config));

    SConfig read;
    // The image's bytes are copied into a string of their own, so the reader works from a separate
    // buffer.
    std::string bytes(reinterpret_cast<const char*>(image.GetBuffer()), size_t(image.GetSize()));
    Engine::CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(Engine::CConfigFile::LoadFromMemory(file, read.config));
    EXPECT_EQ(ConfigText::Print(read.config, read.profiles), source);
    // Profile 0 is Ann, and index 15 is the last of the sixteen super_bonuses values, which is 7.
    const CPlayerProfile* ann = dynamic_cast<const CPlayerProfile*>(read.profiles.GetProfile(0));
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->GetSuperBonus(15), 7);
}

// Each case starts from a store that holds one profile; after the failure, the store must still
// hold exactly that profile pointer and nothing else.
TEST(ConfigText, BadTextIsRefusedAndChangesNoProfile)
{
    struct SCase
    {
        const char* source;
        const char* message;
    };
    // "current 1" with one profile is out of range because profiles are numbered from 0; its
    // message has no line number, since it is checked after all the lines are read.
    const SCase cases[] = {
        {"pack 1\n", "line 1: 'pack' before the first profile"},
        {"profile A\nhints 64\n", "line 2: hint '64' is not a number from 0 to 63"},
        {"profile A\nsuper_bonuses 1 2\n", "line 2: 'super_bonuses' takes 16 to 16 arguments"},
        {"fullscreen 2\n", "line 1: fullscreen '2' is not a number from 0 to 1"},
        {"profile A\ncurrent 1\n", "current profile 1 of 1 profiles"},
        {"volume 1\n", "line 1: unknown statement 'volume'"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.source);
        SConfig s;
        CPlayerProfile* kept = new CPlayerProfile();
        s.profiles.AddProfile(kept);
        EXPECT_EQ(Tests::ThrownMessage([&] { ConfigText::Parse(c.source, s.config, s.profiles); }), c.message);
        ASSERT_EQ(s.profiles.GetProfileCount(), 1);
        EXPECT_EQ(s.profiles.GetProfile(0), kept);
    }
}

} // namespace
