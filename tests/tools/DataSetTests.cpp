// The game's data set written by the data generator from data/game, read by the content checker,
// the game's own readers and the manifest: the sample set lacks nothing, each name taken out of
// it (one of every kind, and names the data itself names) is reported alone, broken rules are
// reported (those of a level's play in DataSetLevelRuleTests.cpp), the test variant differs from
// the shipped set where the end-to-end flows need it, and the pictures tell their figures and
// button states apart.
#include "tools/ContentChecker.h"
#include "tools/DataGenerator.h"
#include "tools/LevelBuilder.h"
#include "tools/MapBuilder.h"
#include "tools/PlaceBuilder.h"
#include "tools/SprLibraryBuilder.h"

#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/XMLFile.h"
#include "engine/images/Bitmap.h"
#include "game/field/GameState.h"
#include "game/field/LevelDesc.h"
#include "game/screens/GameDataFiles.h"
#include "game/screens/PuzzleButton.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceObject.h"
#include "placesdk/PlaceRect.h"
#include "tests/animsdk/SprTestSupport.h"
#include "tests/support/TestFolder.h"
#include "tests/tools/DataSetFixture.h"
#include "tests/tools/DrawnPictures.h"
#include "tests/tools/ShippedTips.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace
{

using DataSetFiles::Bytes;
using DataSetFiles::DataSet;
using DataSetFiles::ReadFile;
using DataSetFiles::WriteFile;

// Replaces every occurrence; fails the test when there is none.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "'" << from << "' not found";
    while (at != std::string::npos)
    {
        text.replace(at, from.size(), to);
        at = text.find(from, at + to.size());
    }
    return text;
}

// Every line holding `needle` removed.
std::string WithoutLines(const std::string& text, const std::string& needle)
{
    std::istringstream in(text);
    std::string out;
    bool removed = false;
    for (std::string line; std::getline(in, line);)
    {
        if (line.find(needle) != std::string::npos)
            removed = true;
        else
            out += line + "\n";
    }
    EXPECT_TRUE(removed) << "no line holds '" << needle << "'";
    return out;
}

// Every stretch from `start` to the end of the next `end` removed.
std::string WithoutElements(std::string text, const std::string& start, const std::string& end)
{
    size_t at = text.find(start);
    EXPECT_NE(at, std::string::npos) << "'" << start << "' not found";
    while (at != std::string::npos)
    {
        text.erase(at, text.find(end, at) + end.size() - at);
        at = text.find(start, at);
    }
    return text;
}

TEST_F(DataSet, TheSampleSetAndItsTestVariantLackNothing)
{
    // The test variant's levels serve the flows, not play: its check leaves the rules of play out.
    for (const char* language : {"EN", "DE"})
    {
        EXPECT_EQ(ContentCheck::Check(Reader(Folder(), language)), std::vector<std::string>()) << language;
        EXPECT_EQ(ContentCheck::Check(Reader(Folder(true), language), false), std::vector<std::string>()) << language;
    }
}

TEST_F(DataSet, EachLanguagesPakHoldsTheSplashInItsOwnWords)
{
    // The splash's pictures write words: the set holds none, each language's folder its own.
    EXPECT_FALSE(std::ifstream(Folder() + "/spr/splash.spr").good());
    for (const char* language : {"EN", "DE"})
        EXPECT_TRUE(std::ifstream(Folder() + "." + language + "/spr/splash.spr").good()) << language;
    // The game's name is the same in both; the other words are not.
    const auto drawn = [](const std::string& language, const std::string& picture) {
        return DrawnPictures::Drawn(Work() + "/" + language + "/splash_" + picture + ".png").m_Pixels;
    };
    EXPECT_EQ(drawn("EN", "splashb"), drawn("DE", "splashb"));
    for (const char* picture : {"splash0", "splash1"})
        EXPECT_NE(drawn("EN", picture), drawn("DE", picture)) << picture;
    // A language's pak without them lacks them: the set has none to stand in.
    const ContentCheck::Reader german = ContentCheck::FolderReader(Folder() + ".DE");
    const ContentCheck::Reader withoutSplash = [german](const std::string& name, std::string& bytes) {
        return name != "spr/splash.spr" && german(name, bytes);
    };
    EXPECT_EQ(ContentCheck::Check(ContentCheck::ChainReader({withoutSplash, ContentCheck::FolderReader(Folder())})),
              std::vector<std::string>{"Moravel.pak: file 'spr/splash.spr'"});
}

TEST_F(DataSet, EachNameTakenOutIsReportedAlone)
{
    const struct
    {
        const char* m_pKind;
        Changes m_Changes;
        std::string m_Expected;
    } cases[] = {
        {"file", {{"zelt/game_back.ezelt", std::nullopt}}, "Moravel.pak: file 'zelt/game_back.ezelt'"},
        {"layer",
         {{"place/mainmenu.place", Place("mainmenu", [](const std::string& s) { return Replaced(s, "layer front2", "layer front3"); })}},
         "place/mainmenu.place: layer 'front2'"},
        {"object",
         {{"place/loading.place", Place("loading", [](const std::string& s) { return Replaced(s, "point line_bg1", "point line_bg9"); })}},
         "place/loading.place: object 'line_bg/line_bg1'"},
        {"sprite",
         {{"spr/common.spr", Library("common", [](const std::string& s) { return WithoutSprite(s, "cursor"); })}},
         "spr/common.spr: sprite 'cursor'"},
        {"sound", {{"sound.xml", WithoutLines(SampleFile("sound.xml"), "id=\"window_open\"")}}, "sound.xml: sound 'mainmenu:window_open'"},
        {"string", {{"Locale.xml", WithoutLines(SampleFile("Locale.xml"), "id=\"LOADING_LINE\"")}}, "Locale.xml: string 'LOADING_LINE'"},
        {"font",
         {{"Locale.xml", WithoutElements(SampleFile("Locale.xml"), "<font id=\"game_hint_font\"", "</font>")}},
         "Locale.xml: font 'game_hint_font'"},
        {"setting", {{"xml/game.xml", Replaced(SampleFile("xml/game.xml"), "level_fade_alpha=", "level_fade_alphb=")}},
         "xml/game.xml: setting 'level_fade_alpha'"},
        {"emitter", {{"zelt/game.ezelt", Replaced(SampleFile("zelt/game.ezelt"), "time_line", "time_lime")}},
         "zelt/game.ezelt: emitter 'time_line'"},
        {"dialog class",
         {{"place/game.place", Place("game", [](const std::string& s) { return Replaced(s, "value class CGameStatDlg", "value class CGameDlg"); })}},
         "place/game.place: class 'stat_dlg/CGameStatDlg'"},
        {"dialog control",
         {{"place/mainmenu.place", Place("mainmenu", [](const std::string& s) { return Replaced(s, "value class CPuzzleEdit", "value class CPuzzleStatic"); })}},
         "place/mainmenu.place: control 'editname_dlg/1003:CPuzzleEdit'"},
        // Names the data names: a level's music, a layout's text and particle emitter, a
        // level's figure, a font record's glyph sprite.
        {"music of a level", {{"sound.xml", WithoutLines(SampleFile("sound.xml"), "id=\"level_music2\"")}}, "sound.xml: sound 'game:level_music2'"},
        {"text of a control", {{"Locale.xml", WithoutLines(SampleFile("Locale.xml"), "id=\"MENU_WALLPAPER3\"")}}, "Locale.xml: string 'MENU_WALLPAPER3'"},
        {"emitter of a particle layer", {{"zelt/mainmenu.ezelt", Replaced(SampleFile("zelt/mainmenu.ezelt"), "hole", "hale")}},
         "zelt/mainmenu.ezelt: emitter 'hole'"},
        {"figure of a level",
         {{"spr/figures.spr", Library("figures", [](const std::string& s) { return WithoutSprite(s, "yellow_g2"); })}},
         "spr/figures.spr: sprite 'yellow_g2'"},
        {"glyphs of a font",
         {{"spr/game.spr", Library("game", [](const std::string& s) { return WithoutSprite(s, "game_dlg_font"); })}},
         "spr/game.spr: sprite 'game_dlg_font'"},
        {"level file", {{"map/levels/level1-3.map", std::nullopt}}, "Moravel.pak: file 'map/levels/level1-3.map'"},
        {"sound part", {{"sound.xml", Replaced(SampleFile("sound.xml"), "name=\"history\"", "name=\"histories\"")}},
         "sound.xml: sound part 'history'"},
        {"sample of the bank", {{"ogg/music/menu.ogg", std::nullopt}}, "Moravel.pak: file 'ogg/music/menu.ogg'"},
        {"corner tile of a pack",
         {{"spr/figures.spr", Library("figures", [](const std::string& s) { return WithoutSprite(s, "corner_1_10000000"); })}},
         "spr/figures.spr: sprite 'corner_1_10000000'"},
        {"picture of a relic piece a map lays",
         {{"spr/figures.spr", Library("figures", [](const std::string& s) { return WithoutSprite(s, "relic1-1"); })}},
         "spr/figures.spr: sprite 'relic1-1'"},
        {"tile a map names",
         {{"spr/figures.spr", Library("figures", [](const std::string& s) { return WithoutSprite(s, "lock2"); })}},
         "spr/figures.spr: sprite 'lock2'"},
        // The trail of a tool flying to its target, which every level with an obstacle but a web
        // shows.
        {"effect of a level's tools", {{"zelt/game.ezelt", Replaced(SampleFile("zelt/game.ezelt"), "bonus2_fly", "bonus2_fli")}},
         "zelt/game.ezelt: emitter 'bonus2_fly'"},
        // The cross lightning of a statue (2-4) or of the way (2-5) flies to its slot in the bar.
        {"slot of a super bonus a map lays",
         {{"place/game.place", Place("game", [](const std::string& s) { return Replaced(s, "object sprite bonus10 ", "object sprite bonus12 "); })}},
         "place/game.place: sprite object 'top_menu/bonus10'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckChanged(c.m_Changes), std::vector<std::string>{c.m_Expected}) << c.m_pKind;
}

// Level 1-1 with its relic piece moved from the way's end onto a figure cell.
std::string RelicOffTheWay()
{
    std::string board = Replaced(ReadFile(std::string(MORAVEL_SOURCE_DIR) + "/data/game/levels/level1-1.txt"),
                                 " items=relic1-1", "");
    const size_t row = board.find("row ..........");
    board.replace(row, 5, "row R");
    board.insert(board.find("row "), "legend R background=ground figures=figures_area items=relic1-1\n");
    return Bytes(LevelBuild::BuildLevel(board, false).map);
}

// The locale with the letter 'q' taken out of the first record of the menu's small font.
std::string WithoutSmallQ(std::string locale)
{
    const size_t font = locale.find("<font id=\"main_menu_small_font\"");
    const std::string q = "<char symbol=\"q\"/>";
    const size_t at = font == std::string::npos ? font : locale.find(q, font);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        locale.erase(at, q.size());
    return locale;
}

TEST_F(DataSet, BrokenRulesAreReported)
{
    const std::string levels = SampleFile("xml/levels.xml");
    const std::string pack2 = levels.substr(levels.rfind("<level "));
    const struct
    {
        const char* m_pRule;
        Changes m_Changes;
        std::string m_Expected;
    } cases[] = {
        {"tool hint period",
         {{"xml/levels.xml", levels.substr(0, levels.rfind("<level ")) +
                                 Replaced(pack2, "tool_hint_period=\"12.0\"", "tool_hint_period=\"0.0\"")}},
         "xml/levels.xml: rule 'tool_hint_period > 0' (pack 4)"},
        {"page",
         {{"xml/levels.xml", levels.substr(0, levels.rfind("<level ")) + WithoutLines(pack2, "<page>")}},
         "xml/levels.xml: rule 'a page in every pack' (pack 4)"},
        {"float",
         {{"xml/game.xml", Replaced(SampleFile("xml/game.xml"), "level_fade_alpha=\"0.6\"", "level_fade_alpha=\"1\"")}},
         "xml/game.xml: rule 'a float written with a point' (level_fade_alpha)"},
        {"finite scene",
         {{"place/mainmenu.place", Place("mainmenu",
                                         [](const std::string& s) {
                                             return Replaced(s, "scene main 0 1 forward",
                                                             "scene main 0 1 forward endless");
                                         })}},
         "place/mainmenu.place: rule 'a finite scene'"},
        {"scene range",
         {{"place/history.place", Place("history",
                                        [](const std::string& s) {
                                            return Replaced(s, "scene main 0 1 forward", "scene main 1 1 forward");
                                        })}},
         "place/history.place: rule 'a scene speed and range above 0'"},
        {"book alpha",
         {{"place/history.place",
           Place("history",
                 [](const std::string& s) { return Replaced(s, "color=255,255,255,128", "color=255,255,255,0"); })}},
         "place/history.place: rule ''book_fade_end' alpha > 0'"},
        {"wallpapers",
         {{"spr/mainmenu.spr", Library("mainmenu",
                                       [](std::string s) {
                                           // The sprite's first frame taken out.
                                           const size_t frame =
                                               s.find("<frame ", s.find("<sprite name=\"wallpapers\""));
                                           EXPECT_NE(frame, std::string::npos);
                                           return frame == std::string::npos
                                                      ? s
                                                      : s.erase(frame, s.find("</frame>", frame) + 8 - frame);
                                       })}},
         "spr/mainmenu.spr: rule 'at least 6 'wallpapers' frames'"},
        {"page frames",
         {{"xml/levels.xml", Replaced(levels, "<page>8</page>", "<page>9</page>")}},
         "spr/locale.spr: rule 'a 'frames' frame for every page number' (page 9)"},
        {"relic piece",
         {{"map/levels/level1-1.map",
           Bytes(LevelBuild::BuildLevel(Replaced(Source("levels/level1-1.txt"), " items=relic1-1", ""), false).map)}},
         "map/levels/level1-1.map: rule 'a relic piece on the level's way' (level 1-1)"},
        {"relic piece off the way",
         {{"map/levels/level1-1.map", RelicOffTheWay()}},
         "map/levels/level1-1.map: rule 'a relic piece on the level's way' (level 1-1)"},
        {"start level",
         {{"Locale.xml", Replaced(SampleFile("Locale.xml"), "<string id=\"COPYRIGHT\">",
                                  "<string id=\"start_level\">1</string><string id=\"COPYRIGHT\">")}},
         "Locale.xml: rule 'no 'start_level' string'"},
        {"splash picture",
         {{"spr/splash.spr", Library("EN/splash",
                                     [](const std::string& s) {
                                         return WithoutSprite(WithoutSprite(WithoutSprite(s, "splashb"), "splash0"),
                                                              "splash1");
                                     })}},
         "spr/splash.spr: rule 'a splash picture'"},
        {"welcome",
         {{"Locale.xml", Replaced(SampleFile("Locale.xml"), "<string id=\"MENU_WELCOME\">WELCOME, </string>",
                                  "<string id=\"MENU_WELCOME\">WELCOME, %s!</string>")}},
         "Locale.xml: rule 'no conversion in 'MENU_WELCOME''"},
        // A German string left as the English one, but for words German writes elsewhere.
        {"translation",
         {{"Locale.xml", Replaced(SampleFile("Locale.xml"), "<string id=\"HISTORY_PLAY\">SPIELEN</string>",
                                  "<string id=\"HISTORY_PLAY\">PLAY</string>")}},
         "Locale.xml: rule 'every string translated' (DE HISTORY_PLAY 'PLAY')"},
        {"translation of a word shared",
         {{"Locale.xml", Replaced(SampleFile("Locale.xml"), "<string id=\"GAME_STAT_TITLE\">LEVEL GESCHAFFT</string>",
                                  "<string id=\"GAME_STAT_TITLE\">LEVEL DONE</string>")}},
         "Locale.xml: rule 'every string translated' (DE GAME_STAT_TITLE 'DONE')"},
        {"loading fill",
         {{"place/loading.place", Place("loading",
                                        [](const std::string& s) {
                                            return Replaced(
                                                s, "object sprite fill at=200,500 size=400,24 pivot=0,0 sprite=line",
                                                "object point fill at=200,500 size=400,24 pivot=0,0");
                                        })}},
         "place/loading.place: sprite object 'line_bg/*'"},
        // A name typed in small letters would be refused letter by letter.
        {"small letters",
         {{"Locale.xml", WithoutSmallQ(SampleFile("Locale.xml"))}},
         "Locale.xml: rule 'every small letter in the name edit's fonts' (main_menu_small_font 'q')"},
        // The room's done dialog without a class on the point of its picture: the dialog's
        // builder throws when the wall is won.
        {"object without a class",
         {{"place/game.place",
           Place("game",
                 [](const std::string& s) {
                     return Replaced(
                         s, "object point wallpaper at=336,198 size=128,128 pivot=0,0\nvalue class CPuzzleStatic\n",
                         "object point wallpaper at=336,198 size=128,128 pivot=0,0\n");
                 })}},
         "place/game.place: rule 'a class on every object of a dialog layer' (room_done_dlg/wallpaper)"},
        // A cloud without its speed, and one that is no sprite: the menu and the play screen
        // would throw as they draw them.
        {"cloud without a speed",
         {{"place/mainmenu.place", Place("mainmenu",
                                         [](const std::string& s) {
                                             return Replaced(s, "sprite=cloud2\nvalue velocity 6.0\n",
                                                             "sprite=cloud2\n");
                                         })}},
         "place/mainmenu.place: rule 'a sprite object with a float 'velocity' for every cloud' (clouds/cloud2)"},
        {"cloud of no sprite",
         {{"place/level2.place", Place("level2",
                                       [](const std::string& s) {
                                           return Replaced(
                                               s, "object sprite cloud3 at=620,84 size=150,44 pivot=0,0 sprite=cloud3",
                                               "object point cloud3 at=620,84 size=150,44 pivot=0,0");
                                       })}},
         "place/level2.place: rule 'a sprite object with a float 'velocity' for every cloud' (clouds/cloud3)"},
        // The name dialog's edit built hidden: no field to type the name into.
        {"hidden control",
         {{"place/mainmenu.place", Place("mainmenu",
                                         [](const std::string& s) {
                                             return Replaced(s, "value class CPuzzleEdit\nvalue visible true\n",
                                                             "value class CPuzzleEdit\n");
                                         })}},
         "place/mainmenu.place: rule 'a 'visible' value on every control created hidden' (editname_dlg/1003)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckChanged(c.m_Changes), std::vector<std::string>{c.m_Expected}) << c.m_pRule;
}

TEST_F(DataSet, ALevelWithoutTimeAndAPackWithoutLevelsBeforeTheLastAreReported)
{
    std::string levels = SampleFile("xml/levels.xml");
    levels = Replaced(levels, "time=\"150.0\" need_clear", "time=\"0.0\" need_clear");
    EXPECT_EQ(CheckChanged({{"xml/levels.xml", levels}}),
              (std::vector<std::string>{"xml/levels.xml: rule 'time > 0' (level 1-1)",
                                        "xml/levels.xml: rule 'time > 0' (level 1-2)",
                                        "xml/levels.xml: rule 'time > 0' (level 3-5)"}));
    // The closing chapter moved first: the pack before the last has no level.
    const std::string original = SampleFile("xml/levels.xml");
    const size_t first = original.find("<level ");
    const size_t second = original.rfind("<level ");
    const size_t end = original.rfind("</level>") + 8;
    const std::string swapped = original.substr(0, first) + original.substr(second, end - second) + "\n" +
                                original.substr(first, second - first) + original.substr(end);
    const std::vector<std::string> lines = CheckChanged({{"xml/levels.xml", swapped}});
    EXPECT_NE(std::find(lines.begin(), lines.end(), "xml/levels.xml: rule 'levels in every pack but the last' (pack 1)"),
              lines.end());
}

// The level packs as the game reads them.
std::vector<CLevelPackDesc> Packs(const std::string& folder)
{
    std::string document = ReadFile(folder + "/xml/levels.xml");
    Engine::CMemoryFile memory(document.data(), static_cast<int>(document.size()));
    Engine::CXMLFile file;
    file.Parse(memory);
    std::vector<CLevelPackDesc> packs;
    LoadLevelPacks(packs, *file.GetRoot());
    return packs;
}

TEST_F(DataSet, TheTestVariantHidesTheTipsAndTimesOutOnlyWhereAFlowMeansIt)
{
    const std::vector<CLevelPackDesc> shipped = Packs(Folder());
    const std::vector<CLevelPackDesc> test = Packs(Folder(true));
    // Three packs of levels and the closing chapter, two story pages each; the test variant's
    // pack of four levels and its closing chapter.
    ASSERT_EQ(shipped.size(), 4u);
    ASSERT_EQ(test.size(), 2u);
    EXPECT_EQ(shipped[0].m_Levels.size(), 5u);
    EXPECT_EQ(shipped[1].m_Levels.size(), 5u);
    EXPECT_EQ(shipped[2].m_Levels.size(), 6u);
    EXPECT_TRUE(shipped[3].m_Levels.empty());
    ASSERT_EQ(test[0].m_Levels.size(), 4u);
    EXPECT_TRUE(test[1].m_Levels.empty());
    for (size_t pack = 0; pack < shipped.size(); ++pack)
        EXPECT_EQ(shipped[pack].m_Pages, (std::vector<int>{int(2 * pack + 1), int(2 * pack + 2)})) << pack;
    auto dealt = [](const CLevelDesc& level) {
        int count = 0;
        for (const CLevelBonusDesc& bonus : level.m_Bonuses)
            count += bonus.m_fProb > 0;
        return count;
    };
    // Four, five and six kinds by pack; the first two packs' clocks give ten minutes at least.
    double firstTwo = 0.0;
    for (size_t pack = 0; pack < 3; ++pack)
        for (const CLevelDesc& level : shipped[pack].m_Levels)
        {
            EXPECT_EQ(level.m_FigureNames.size(), 4u + pack);
            firstTwo += pack < 2 ? level.m_fTime : 0.0;
        }
    EXPECT_GE(firstTwo, 600.0);
    EXPECT_EQ(dealt(shipped[0].m_Levels[1]), 1);
    for (const CLevelDesc& level : test[0].m_Levels)
        EXPECT_EQ(level.m_FigureNames.size(), 4u);
    // 1-2 goes on for an hour, longer than any flow on a slow machine; 1-3 times out after 15
    // seconds; neither deals a bonus, so the web stays.
    EXPECT_GE(test[0].m_Levels[1].m_fTime, 3600.0f);
    EXPECT_EQ(test[0].m_Levels[2].m_fTime, 15.0f);
    EXPECT_EQ(dealt(test[0].m_Levels[1]), 0);
    EXPECT_EQ(dealt(test[0].m_Levels[2]), 0);
    // Its first and last levels are won by the walker alone, which no shipped level is; its
    // middle ones are never won.
    const std::vector<std::string> play = ContentCheck::Check(ContentCheck::FolderReader(Folder(true)));
    for (const char* level : {"1-1", "1-4"})
        EXPECT_NE(std::find(play.begin(), play.end(),
                            "map/levels/level" + std::string(level) +
                                ".map: rule 'three moves of the player's before the last relic piece' (level " + level + ")"),
                  play.end())
            << level;
    for (const char* level : {"1-2", "1-3"})
        EXPECT_NE(std::find(play.begin(), play.end(),
                            "map/levels/level" + std::string(level) + ".map: rule 'a tool for every obstacle on the way' (level " +
                                level + " (4, 3))"),
                  play.end())
            << level;

    EXPECT_EQ(SampleFile("Locale.xml").find("\"hide_hints\""), std::string::npos);
    EXPECT_NE(ReadFile(Folder(true) + "/Locale.xml").find("\"hide_hints\""), std::string::npos);
    // Level 1-2's map deals bonus 6 in the shipped set only.
    EXPECT_NE(SampleFile("map/levels/level1-2.map").find("bonus6"), std::string::npos);
    for (const char* level : {"level1-2", "level1-3"})
        EXPECT_EQ(ReadFile(Folder(true) + "/map/levels/" + level + ".map").find("bonus6"), std::string::npos) << level;
}

// The words of the first line of the described layout that starts with `start`.
std::vector<std::string> DescribedLine(const std::string& place, const std::string& start)
{
    std::istringstream lines(PlaceBuild::DescribePlace(std::vector<uint8_t>(place.begin(), place.end())));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(start, 0) == 0)
        {
            std::istringstream in(line);
            std::vector<std::string> words;
            for (std::string word; in >> word;)
                words.push_back(word);
            return words;
        }
    ADD_FAILURE() << "no line starts with '" << start << "'";
    return {};
}

// The two numbers of "key=a,b".
std::pair<int, int> Pair(const std::vector<std::string>& words, const std::string& key)
{
    for (const std::string& word : words)
        if (word.rfind(key + "=", 0) == 0)
        {
            const std::string value = word.substr(key.size() + 1);
            return {std::atoi(value.c_str()), std::atoi(value.substr(value.find(',') + 1).c_str())};
        }
    ADD_FAILURE() << "no " << key;
    return {0, 0};
}

TEST_F(DataSet, TheStoryBookOpensToFullOpacity)
{
    // The scene's colour keys are percents: the book's opacity at the scene's end is the last
    // key's alpha.
    const std::vector<std::string> words = DescribedLine(SampleFile("place/history.place"), "animate book_fade_end Color");
    ASSERT_FALSE(words.empty());
    const std::string last = words.back();
    EXPECT_EQ(last.substr(last.rfind(',') + 1), "100") << last;
}

// A layer's objects of a generated layout: name, class, id, text id, whether it shows a sprite, and
// its rectangle.
struct SDialogObject
{
    std::string m_Name, m_Class, m_TextId;
    int m_nId = -1;
    bool m_bSprite = false;
    float m_fLeft = 0, m_fTop = 0, m_fWidth = 0, m_fHeight = 0;
};

std::vector<SDialogObject> DialogObjects(const std::string& place, const std::string& dialog)
{
    std::vector<SDialogObject> objects;
    PlaceBuild::VisitPlace(std::vector<uint8_t>(place.begin(), place.end()),
                           [&](const PlaceSDK::CPlaceDoc& document, const Engine::Scene::CScene&) {
                               for (const PlaceSDK::CPlaceLayer* layer : document.GetLayers())
                                   if (layer->m_Name == dialog.c_str())
                                       for (const PlaceSDK::CPlaceObject* object : layer->GetObjects())
                                       {
                                           const PlaceSDK::CCustomPropertyValues& values = object->GetPropertyValues();
                                           SDialogObject entry;
                                           entry.m_Name = object->m_Name.GetString();
                                           if (const auto* type = values.FindValue<Engine::CString>("class"))
                                               entry.m_Class = type->GetValue().GetString();
                                           if (const auto* id = values.FindValue<int>("id"))
                                               entry.m_nId = id->GetValue();
                                           if (const auto* text = values.FindValue<Engine::CString>("text_id"))
                                               entry.m_TextId = text->GetValue().GetString();
                                           entry.m_bSprite = object->GetKind() == PlaceSDK::KIND_SPRITE;
                                           const PlaceSDK::CPlaceRect& rect = object->GetRect();
                                           entry.m_fLeft = rect.m_Position.x;
                                           entry.m_fTop = rect.m_Position.y;
                                           entry.m_fWidth = rect.m_Size.x;
                                           entry.m_fHeight = rect.m_Size.y;
                                           objects.push_back(entry);
                                       }
                           });
    return objects;
}

TEST_F(DataSet, TheGameMenuAsksItsQuestionAsTextAboveItsAnswers)
{
    // The play screen reads 1001 as the confirmation and 1002 as the cancel; it shows 1003 when the
    // menu asks about the room's action and 1004 when it asks about leaving the level, one of them
    // at a time: the questions are text in one place, above the answers, which are buttons.
    const std::map<int, std::string> expected = {
        {1001, "OK"}, {1002, "CANCEL"}, {1003, "GAME_MENU_END_ROOM"}, {1004, "GAME_MENU_QUIT"}};
    std::map<int, std::string> labels;
    std::map<int, SDialogObject> controls;
    for (const SDialogObject& object : DialogObjects(SampleFile("place/game.place"), "gamemenu_dlg"))
        if (object.m_nId > 0)
        {
            labels[object.m_nId] = object.m_TextId;
            controls[object.m_nId] = object;
        }
    EXPECT_EQ(labels, expected);
    ASSERT_EQ(controls.size(), 4u);
    for (int question : {1003, 1004})
    {
        const SDialogObject& text = controls[question];
        EXPECT_EQ(text.m_Class, "CPuzzleStatic") << question;
        EXPECT_FALSE(text.m_bSprite) << question << " is drawn on a picture";
        EXPECT_TRUE(text.m_fLeft == controls[1003].m_fLeft && text.m_fTop == controls[1003].m_fTop) << question;
        for (int answer : {1001, 1002})
        {
            EXPECT_EQ(controls[answer].m_Class, "CPuzzleButton") << answer;
            EXPECT_LE(text.m_fTop + text.m_fHeight, controls[answer].m_fTop) << question << " below " << answer;
        }
    }
}

TEST_F(DataSet, TheContinueDialogLabelsTheScoreAndTheLevel)
{
    // The screen writes the total score into 1011 and the level into 1012: each has a label on its
    // row, before it, in both languages.
    const std::vector<SDialogObject> objects = DialogObjects(SampleFile("place/mainmenu.place"), "continue_dlg");
    const std::string locale = SampleFile("Locale.xml");
    for (int value : {1011, 1012})
    {
        const auto number = std::find_if(objects.begin(), objects.end(), [&](const SDialogObject& o) { return o.m_nId == value; });
        ASSERT_NE(number, objects.end()) << value;
        const auto label = std::find_if(objects.begin(), objects.end(), [&](const SDialogObject& o) {
            return o.m_nId < 0 && o.m_Class == "CPuzzleStatic" && !o.m_TextId.empty() && o.m_fTop == number->m_fTop &&
                   o.m_fLeft + o.m_fWidth <= number->m_fLeft;
        });
        ASSERT_NE(label, objects.end()) << value << " has no label";
        for (const char* language : {"EN", "DE"})
        {
            const size_t start = locale.find("<locale lang=\"" + std::string(language) + "\"");
            ASSERT_NE(start, std::string::npos) << language;
            const size_t end = locale.find("</locale>", start);
            EXPECT_NE(locale.substr(start, end - start).find("<string id=\"" + label->m_TextId + "\">"), std::string::npos)
                << label->m_TextId << " in " << language;
        }
    }
}

TEST_F(DataSet, ThePlayersListShowsEveryPlayerOnARowOfItsOwn)
{
    // A row of the list is as high as a line of the menu's font: the glyph cell of the pixel font
    // and the letter paddings above and below. Rows stand apart when the glyphs have room above
    // and below them, and the four players fit the list.
    const std::string font = ReadFile(std::string(MORAVEL_SOURCE_DIR) + "/data/fonts/text.font");
    std::smatch cell;
    ASSERT_TRUE(std::regex_search(font, cell, std::regex("cell=([0-9]+)x([0-9]+)")));
    const int glyphs = std::stoi(cell[2]);
    const std::string locale = SampleFile("Locale.xml");
    std::smatch record;
    ASSERT_TRUE(std::regex_search(locale, record, std::regex("<font id=\"main_menu_font\"[^>]*>")));
    auto padding = [&](const std::string& side) {
        std::smatch value;
        const std::string text = record[0];
        return std::regex_search(text, value, std::regex("letter_padding_" + side + "=\"([0-9]+)\"")) ? std::stoi(value[1]) : 0;
    };
    const int top = padding("top"), bottom = padding("bottom");
    EXPECT_GE(top, 2);
    EXPECT_GE(bottom, 2);
    const std::vector<SDialogObject> objects = DialogObjects(SampleFile("place/mainmenu.place"), "players_dlg");
    const auto list = std::find_if(objects.begin(), objects.end(), [](const SDialogObject& o) { return o.m_Class == "CPlayersList"; });
    ASSERT_NE(list, objects.end());
    EXPECT_LE(4 * (glyphs + top + bottom), int(list->m_fHeight)) << "four players do not fit the list";
}

TEST_F(DataSet, TheJourneysStopsLieOnTheStoryBooksMap)
{
    // The map is drawn at the screen's origin in its own size; the stops are drawn on it.
    const std::string book = SampleFile("place/history.place");
    const auto [width, height] = Pair(DescribedLine(book, "object sprite map "), "size");
    for (const char* stop : {"object sprite point1 ", "object sprite point2 "})
    {
        const std::vector<std::string> words = DescribedLine(book, stop);
        const auto [x, y] = Pair(words, "at");
        const auto [w, h] = Pair(words, "size");
        EXPECT_TRUE(x + w / 2 < width && y + h / 2 < height) << stop << "on a map of " << width << "x" << height;
    }
}

TEST_F(DataSet, EveryLevelFitsTheViewOfThePlayScreen)
{
    // The level build centres the view on the walker's start, choosing among the windows of the
    // outer view's size the one that holds the most field cells: a window larger than the field
    // lets the choice drift the field off the screen. The field, centred on the inner view,
    // stays between the heads-up display and the bottom bar.
    const std::string game = SampleFile("place/game.place");
    const auto [innerLeft, innerTop] = Pair(DescribedLine(game, "object point inner_scroll "), "at");
    const auto [innerWidth, innerHeight] = Pair(DescribedLine(game, "object point inner_scroll "), "size");
    const auto [outerWidth, outerHeight] = Pair(DescribedLine(game, "object point outer_scroll "), "size");
    // Fields that fit the play area are centred in it; wider ones scroll after the walker, and
    // one of them is at least 60 cells wide.
    int widest = 0;
    const std::vector<CLevelPackDesc> packs = Packs(Folder());
    for (size_t pack = 0; pack < packs.size(); ++pack)
    {
        for (size_t index = 0; index < packs[pack].m_Levels.size(); ++index)
        {
            const std::string level = "level" + std::to_string(pack + 1) + "-" + std::to_string(index + 1);
            const DataSetFiles::SBoardSize board = DataSetFiles::BoardSize(Source("levels/" + level + ".txt"));
            const int cellWidth = board.m_nCellWidth, cellHeight = board.m_nCellHeight;
            const int columns = board.m_nColumns, rows = board.m_nRows;
            ASSERT_GT(cellWidth * cellHeight, 0) << level;
            EXPECT_LE(int(std::floor(double(outerWidth) / cellWidth + 0.5)), columns) << level;
            EXPECT_LE(int(std::floor(double(outerHeight) / cellHeight + 0.5)), rows) << level;
            widest = std::max(widest, columns);
            if (columns * cellWidth > 800 || rows * cellHeight > 536 - 64)
                continue;
            const int left = innerLeft + innerWidth / 2 - columns * cellWidth / 2;
            const int top = innerTop + innerHeight / 2 - rows * cellHeight / 2;
            EXPECT_TRUE(left >= 0 && left + columns * cellWidth <= 800 && top >= 64 && top + rows * cellHeight <= 536)
                << level << " at " << left << ", " << top;
        }
    }
    EXPECT_GE(widest, 60);
}

TEST_F(DataSet, ThePublisherLogoLeavesTheCopyrightLineUncovered)
{
    // The line is drawn right- and bottom-aligned on (786, 586) in the pixel font's cells, and
    // the logo over it.
    const std::string font = ReadFile(std::string(MORAVEL_SOURCE_DIR) + "/data/fonts/text.font");
    const size_t cell = font.find("cell=");
    ASSERT_NE(cell, std::string::npos);
    const int cellWidth = std::atoi(font.c_str() + cell + 5);
    const int cellHeight = std::atoi(font.c_str() + font.find('x', cell) + 1);
    const std::string locale = SampleFile("Locale.xml");
    const std::string open = "<string id=\"COPYRIGHT\">";
    const size_t at = locale.find(open);
    ASSERT_NE(at, std::string::npos);
    const size_t length = locale.find('<', at + open.size()) - (at + open.size());
    const int left = 786 - int(length) * cellWidth;
    const int top = 586 - cellHeight;
    const std::vector<std::string> logo = DescribedLine(SampleFile("place/mainmenu.place"), "object sprite publisher_logo");
    const auto [x, y] = Pair(logo, "at");
    const auto [w, h] = Pair(logo, "size");
    const bool apart = x + w <= left || x >= 786 || y + h <= top || y >= 586;
    EXPECT_TRUE(apart) << "logo " << x << "," << y << " " << w << "x" << h << "; line from " << left << "," << top;
}

TEST_F(DataSet, TheManifestPlacesEveryControlInsideItsDialogOnTheScreen)
{
    std::istringstream manifest(ReadFile(Folder() + "-manifest.txt"));
    struct SRect
    {
        int left = 0, top = 0, width = 0, height = 0;
    };
    std::map<std::string, SRect> dialogs;
    std::map<std::string, std::vector<SRect>> controlRects;
    std::vector<std::pair<std::string, std::pair<int, int>>> points;
    std::set<std::string> signatures;
    std::set<std::string> colours;
    int controls = 0;
    for (std::string line; std::getline(manifest, line);)
    {
        std::istringstream words(line);
        std::string keyword, name;
        words >> keyword >> name;
        if (keyword == "dialog" || keyword == "bubble")
        {
            std::string place, cls;
            SRect& rect = dialogs[name];
            words >> place >> cls >> rect.left >> rect.top >> rect.width >> rect.height;
            // A bubble's rectangle is its offset from the point it opens at: small enough to
            // stand beside the point on the screen.
            if (keyword == "dialog")
                EXPECT_TRUE(rect.left >= 0 && rect.top >= 0 && rect.left + rect.width <= 800 &&
                            rect.top + rect.height <= 600)
                    << line;
            else
                EXPECT_TRUE(rect.width <= 400 && rect.height <= 300 && rect.top + rect.height <= 0 &&
                            rect.left >= 0 && rect.left < 50)
                    << line;
        }
        else if (keyword == "control" || keyword == "bubble_control")
        {
            ASSERT_TRUE(dialogs.count(name)) << line;
            const SRect& dialog = dialogs[name];
            int id = 0;
            SRect rect;
            words >> id >> rect.left >> rect.top >> rect.width >> rect.height;
            EXPECT_TRUE(rect.left >= dialog.left && rect.top >= dialog.top &&
                        rect.left + rect.width <= dialog.left + dialog.width &&
                        rect.top + rect.height <= dialog.top + dialog.height)
                << line;
            controlRects[name].push_back(rect);
            ++controls;
        }
        else if (keyword == "signature")
        {
            int x = -1, y = -1;
            std::string colour;
            words >> x >> y >> colour;
            EXPECT_TRUE(x >= 0 && y >= 0 && x < 800 && y < 600) << line;
            EXPECT_EQ(colour.size(), 6u) << line;
            signatures.insert(name);
            points.push_back({name, {x, y}});
            // Screens and dialogs are told apart by their colours.
            EXPECT_TRUE(colours.insert(colour).second) << line;
        }
    }
    EXPECT_GT(controls, 0);
    // No control covers its dialog's signature point.
    for (const auto& [name, point] : points)
        for (const SRect& rect : controlRects[name])
            EXPECT_FALSE(point.first >= rect.left && point.first < rect.left + rect.width && point.second >= rect.top &&
                         point.second < rect.top + rect.height)
                << name << " at " << point.first << ", " << point.second;
    for (const char* screen : {"splash", "loading", "mainmenu", "history", "game"})
        EXPECT_TRUE(signatures.count(screen)) << screen;
    // Every dialog but the heads-up menu and the two small field dialogs has a signature.
    const std::set<std::string> unsigned_ = {"top_menu_dlg", "hint_dlg", "room_done_dlg"};
    for (const auto& dialog : dialogs)
    {
        if (!unsigned_.count(dialog.first))
        {
            EXPECT_TRUE(signatures.count(dialog.first)) << dialog.first;
        }
    }
}

// A picture the generator drew for the set, read back from its scratch folder.
using DrawnPictures::SDrawn;

SDrawn Drawn(const std::string& work, const std::string& bitmap)
{
    return DrawnPictures::Drawn(work + "/" + bitmap + ".png");
}

// The opaque pixels of a frame as 0xRRGGBB.
std::vector<uint32_t> Opaque(const std::vector<uint8_t>& frame)
{
    std::vector<uint32_t> colours;
    for (size_t i = 0; i + 3 < frame.size(); i += 4)
        if (frame[i + 3] != 0)
            colours.push_back(uint32_t(frame[i]) << 16 | uint32_t(frame[i + 1]) << 8 | frame[i + 2]);
    return colours;
}

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// The sprite statements of a library's source: name -> width and frame count.
std::map<std::string, std::pair<int, int>> SpriteStatements(const std::string& source)
{
    std::map<std::string, std::pair<int, int>> sprites;
    for (const auto& [name, statement] : DrawnPictures::Statements(source))
        sprites[name] = {statement.m_nWidth, statement.m_nFrames};
    return sprites;
}

TEST_F(DataSet, AHoveredFigureRestsOnItsPlainLookAndTheMoveHintLooksUnlikeTheSelection)
{
    // An item the mouse has passed over keeps showing its "_v" sprite at frame 0 once the
    // animation has run: that frame is the plain item's picture.
    const std::map<std::string, std::pair<int, int>> sprites = SpriteStatements(Source("spr/figures.txt"));
    int hovered = 0;
    for (const auto& [name, shape] : sprites)
    {
        if (name.size() < 3 || name.compare(name.size() - 2, 2, "_v") != 0)
            continue;
        const std::string plain = name.substr(0, name.size() - 2);
        if (!sprites.count(plain))
            continue;
        ++hovered;
        EXPECT_EQ(Drawn(Work(), "figures_" + name).Frame(0, shape.first),
                  Drawn(Work(), "figures_" + plain).Frame(0, sprites.at(plain).first))
            << name << " rests on another picture than " << plain;
    }
    EXPECT_GE(hovered, 4);

    // The move hint's "_h" frames show the figure changed (the hint is seen), in none of the
    // colours that mark the selection: white and the selection frame's edge.
    const SDrawn selection = Drawn(Work(), "figures_selection");
    const std::vector<uint32_t> selectionEdge = Opaque(selection.Frame(0, 40));
    ASSERT_FALSE(selectionEdge.empty());
    const uint32_t edge = selectionEdge.front();
    int hints = 0;
    for (const auto& [name, shape] : sprites)
    {
        if (name.size() < 3 || name.compare(name.size() - 2, 2, "_h") != 0)
            continue;
        ++hints;
        const std::string plain = name.substr(0, name.size() - 2);
        const SDrawn hint = Drawn(Work(), "figures_" + name);
        bool changed = false;
        for (int frame = 0; frame < shape.second; ++frame)
        {
            const std::vector<uint8_t> pixels = hint.Frame(frame, shape.first);
            changed = changed || pixels != Drawn(Work(), "figures_" + plain).Frame(0, sprites.at(plain).first);
            int marked = 0;
            for (uint32_t colour : Opaque(pixels))
                marked += Near(colour, 0xFFFFFF, 40) || Near(colour, edge, 24);
            EXPECT_EQ(marked, 0) << name << " frame " << frame << " shows the selection's colours";
        }
        EXPECT_TRUE(changed) << name;
    }
    // Six kinds of figures: pack 2 deals a fifth, pack 3 a sixth.
    EXPECT_EQ(hints, 6);
}

TEST_F(DataSet, TheBonusesLookUnlikeTheFiguresAndWhatTheWayHoldsUnlikeEachOther)
{
    // A bonus on the field reads as a tool on a badge, never as a figure: the mean colour of each
    // bonus's picture lies far from that of every figure kind (the red extinguisher on a pale
    // badge against the red figure, the lit torch on a dark one against the orange figure).
    const std::map<std::string, std::pair<int, int>> sprites = SpriteStatements(Source("spr/figures.txt"));
    // Over the solid pixels, leaving out the soft edges and the shadow.
    auto mean = [&](const std::string& name) {
        const std::vector<uint8_t> frame = Drawn(Work(), "figures_" + name).Frame(0, sprites.at(name).first);
        double sum[3] = {0, 0, 0};
        int count = 0;
        for (size_t i = 0; i + 3 < frame.size(); i += 4)
            if (frame[i + 3] >= 200)
            {
                for (size_t c = 0; c < 3; ++c)
                    sum[c] += double(frame[i + c]);
                ++count;
            }
        for (double& channel : sum)
            channel /= double(std::max(1, count));
        return std::vector<double>(sum, sum + 3);
    };
    for (int bonus = 1; bonus <= 8; ++bonus)
    {
        const std::vector<double> tool = mean("bonus" + std::to_string(bonus));
        for (const char* figure : {"red", "blue", "green", "yellow", "purple", "orange"})
        {
            const std::vector<double> kind = mean(figure);
            const double distance = std::sqrt((tool[0] - kind[0]) * (tool[0] - kind[0]) + (tool[1] - kind[1]) * (tool[1] - kind[1]) +
                                              (tool[2] - kind[2]) * (tool[2] - kind[2]));
            EXPECT_GT(distance, 60.0) << "bonus" << bonus << " looks like the " << figure << " figure";
        }
    }

    // What the walker picks up from her way in the levels of a pack (relic pieces, the tools found
    // there, the super bonuses) is told apart at a glance, but the pieces of one relic: laid one
    // over the other where they match best, no two agree in outline and colour on a quarter of
    // what they cover.
    std::map<std::string, std::set<std::string>> packs;
    const std::regex onTheWay(" items=(relic[^ ]*)| bonus=([^ ]*)"), piece("relic([0-9]+)-([0-9]+)");
    for (const auto& entry : std::filesystem::directory_iterator(std::string(MORAVEL_SOURCE_DIR) + "/data/game/levels"))
    {
        const std::string file = entry.path().filename().string();
        std::istringstream lines(ReadFile(entry.path().string()));
        for (std::string line; std::getline(lines, line);)
            for (std::sregex_iterator m(line.begin(), line.end(), onTheWay); m != std::sregex_iterator(); ++m)
                if (line.rfind("legend ", 0) == 0 && line.find(" way=") != std::string::npos)
                    packs[file.substr(5, file.find('-') - 5)].insert((*m)[(*m)[1].matched ? 1 : 2]);
    }
    ASSERT_FALSE(packs.empty());
    const auto relic = [&](const std::string& name) {
        std::smatch m;
        return std::regex_match(name, m, piece) && std::stoi(m[2]) <= 14 ? m[1].str() : name;
    };
    // Each a cell's picture: the frames are of one size.
    const auto frame = [&](const std::string& name) { return Drawn(Work(), "figures_" + name).Frame(0, 40); };
    for (const auto& [pack, things] : packs)
        for (auto a = things.begin(); a != things.end(); ++a)
            for (auto b = std::next(a); b != things.end(); ++b)
            {
                if (relic(*a) == relic(*b))
                    continue;
                EXPECT_LT(DrawnPictures::Likeness(frame(*a), frame(*b), 40, 30, 4, 60), 0.25)
                    << "pack " << pack << ": " << *a << " looks like " << *b;
            }
}

TEST_F(DataSet, TheOptionsDecideTheScreenModeAndTheirTogglesShowOnApartFromOff)
{
    // The shipped settings name no screen mode, so the one saved from the options opens; they keep
    // the window's size for the windowed mode.
    std::string settings = Source("Settings.xml");
    Engine::CMemoryFile memory(settings.data(), static_cast<int>(settings.size()));
    Engine::CXMLFile file;
    ASSERT_TRUE(file.Parse(memory));
    const Engine::CXMLElement* graphics = file.GetRoot()->FindChild("graphics");
    ASSERT_NE(graphics, nullptr);
    EXPECT_LT(graphics->GetAttributes().FindAttribute("fullscreen"), 0);
    EXPECT_EQ(graphics->GetAttributes().GetValue("window_width"), "800");
    EXPECT_EQ(graphics->GetAttributes().GetValue("window_height"), "600");

    // A ticked toggle shows its picture's pressed frame: it is lit, unlike a pressed button, which
    // is drawn darker; off and on differ on the face away from the label.
    const std::string menu = SampleFile("place/mainmenu.place");
    auto spriteOf = [&](const std::string& object) {
        for (const std::string& word : DescribedLine(menu, "object sprite " + object + " "))
            if (word.rfind("sprite=", 0) == 0)
                return word.substr(7);
        ADD_FAILURE() << object << " names no sprite";
        return std::string();
    };
    auto luminance = [](const std::vector<uint8_t>& frame) {
        double sum = 0;
        for (size_t i = 0; i + 3 < frame.size(); i += 4)
            sum += 0.3 * frame[i] + 0.59 * frame[i + 1] + 0.11 * frame[i + 2];
        return sum / double(frame.size() / 4);
    };
    const std::map<std::string, std::pair<int, int>> common = SpriteStatements(Source("spr/common.txt"));
    const std::string push = spriteOf("options_dlg_1002");
    ASSERT_TRUE(common.count(push)) << push;
    const SDrawn button = Drawn(Work(), "common_" + push);
    const std::vector<uint8_t> pressed = button.Frame(CPuzzleButton::FRAME_PRESSED, common.at(push).first);
    for (const char* toggle : {"options_dlg_1003", "options_dlg_1004"})
    {
        const std::string sprite = spriteOf(toggle);
        ASSERT_TRUE(common.count(sprite)) << sprite;
        const int width = common.at(sprite).first;
        const SDrawn picture = Drawn(Work(), "common_" + sprite);
        const std::vector<uint8_t> off = picture.Frame(CPuzzleButton::FRAME_NORMAL, width);
        const std::vector<uint8_t> on = picture.Frame(CPuzzleButton::FRAME_PRESSED, width);
        EXPECT_GT(luminance(on), luminance(off) + 4) << toggle << " is drawn darker when on";
        const size_t face = (size_t(8) * size_t(width) + 8) * 4;
        const uint32_t offFace = uint32_t(off[face]) << 16 | uint32_t(off[face + 1]) << 8 | off[face + 2];
        const uint32_t onFace = uint32_t(on[face]) << 16 | uint32_t(on[face + 1]) << 8 | on[face + 2];
        const size_t pushFace = (size_t(8) * size_t(common.at(push).first) + 8) * 4;
        const uint32_t pressedFace =
            uint32_t(pressed[pushFace]) << 16 | uint32_t(pressed[pushFace + 1]) << 8 | pressed[pushFace + 2];
        EXPECT_FALSE(Near(onFace, offFace, 24)) << toggle;
        EXPECT_FALSE(Near(onFace, pressedFace, 24)) << toggle << " looks like a pressed button when on";
        // The box at the left end: empty and dark while off, ticked while on (a dark tick on a
        // light ground).
        const int height = DrawnPictures::Statements(Source("spr/common.txt")).at(sprite).m_nHeight;
        const int box = std::max(4, std::min(height - 12, 16));
        auto light = [&](const std::vector<uint8_t>& frame, int x, int y) {
            const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
            return 0.3 * frame[at] + 0.59 * frame[at + 1] + 0.11 * frame[at + 2];
        };
        int offLight = 0, onLight = 0, onDark = 0;
        for (int y = (height - box) / 2 + 3; y < (height + box) / 2 - 3; ++y)
            for (int x = 8 + 3; x < 8 + box - 3; ++x)
            {
                offLight += light(off, x, y) > 120 ? 1 : 0;
                onLight += light(on, x, y) > 200 ? 1 : 0;
                onDark += light(on, x, y) < 110 ? 1 : 0;
            }
        EXPECT_EQ(offLight, 0) << toggle << ": the box is not empty while off";
        EXPECT_GT(onLight, 4) << toggle << ": the box is not lit while on";
        EXPECT_GT(onDark, 4) << toggle << ": the box shows no tick while on";
    }
}

// Which texts a tip's words make a claim about, in English and German: a text must name what
// each thing it can point at requires, and may name a thing only when that is true of every
// thing it can point at. Super bonuses are read before bonuses, whose word they hold.
struct SClaim
{
    std::string m_Name;
    std::vector<std::string> m_Words;
    std::function<bool(const ShippedTips::SMeaning&)> m_Requires;
    std::function<bool(const ShippedTips::SMeaning&)> m_Allows;
};

std::vector<SClaim> TipClaims()
{
    using namespace ShippedTips;
    const auto is = [](std::initializer_list<EMeaning> kinds) {
        const std::set<EMeaning> set(kinds);
        return [set](const SMeaning& meaning) { return set.count(meaning.m_eKind) > 0; };
    };
    const auto superBonus = [](int n) {
        return [n](const SMeaning& meaning) { return meaning.m_eKind == MEANING_SUPER_BONUS && meaning.m_nIndex == n; };
    };
    const auto never = [](const SMeaning&) { return false; };
    const auto always = [](const SMeaning&) { return true; };
    std::vector<SClaim> claims = {
        {"the statue", {"STATUE"}, is({MEANING_STATUE}),
         [](const SMeaning& meaning) { return meaning.m_eKind == MEANING_STATUE || meaning.m_bFromStatue; }},
        {"a super bonus", {"SUPER BONUS", "SUPERBONUS"}, is({MEANING_SUPER_BONUS_CELL}),
         is({MEANING_SUPER_BONUS_CELL, MEANING_SUPER_BONUS})},
        {"a bonus", {"BONUS"}, is({MEANING_BONUS}), is({MEANING_BONUS, MEANING_TOOL_SLOT})},
        {"a tool", {"TOOL", "WERKZEUG"}, is({MEANING_TOOL_SLOT}), is({MEANING_TOOL_SLOT, MEANING_BONUS, MEANING_WAY_TOOL})},
        {"a relic", {"RELIC", "RELIKT"}, is({MEANING_RELIC_PIECE}), is({MEANING_RELIC_PIECE, MEANING_STATUE})},
        {"glass", {"GLAS"}, is({MEANING_GLASS}), is({MEANING_GLASS})},
        {"a caught figure", {"CAUGHT", "GEFANGEN"}, is({MEANING_CAUGHT}), is({MEANING_CAUGHT})},
        {"the bomb", {"BOMB"}, superBonus(1), superBonus(1)},
        {"the lightning", {"LIGHTNING", "BLITZ"}, superBonus(2), superBonus(2)},
        {"a life", {"LIFE", "LEBEN"}, superBonus(3), superBonus(3)},
        {"a swap", {"SWAP", "TAUSCH"}, is({MEANING_MOVE}), is({MEANING_MOVE, MEANING_ROOM})},
        {"the room's tiles", {"TILES", "KACHELN"}, is({MEANING_ROOM}), is({MEANING_ROOM})},
        {"the ground", {"GROUND", "BODEN"}, is({MEANING_CLEARED_WAY}), is({MEANING_CLEARED_WAY})},
        {"her way", {"WAY", "WEG"}, is({MEANING_CLEARED_WAY}), always}};
    // The tools by their slot: a text names one only when it points at that slot or its bonus.
    const std::vector<std::vector<std::string>> tools = {
        {"MACHETE"}, {"KEY", "SCHLÜSSEL"},  {"RAFT", "FLOSS"},     {"BRIDGE", "BRÜCKE"},
        {"EXTINGUISHER", "LÖSCHER"}, {"TORCH", "FACKEL"}, {"STAIRS", "TREPPE"}, {"PICKAXE", "SPITZHACKE"}};
    for (size_t slot = 0; slot < tools.size(); ++slot)
        claims.push_back({"the " + tools[slot][0], tools[slot], never, [slot](const SMeaning& meaning) {
                              return (meaning.m_eKind == MEANING_TOOL_SLOT || meaning.m_eKind == MEANING_BONUS) &&
                                     meaning.m_nIndex == int(slot);
                          }});
    return claims;
}

// The strings of each language of the set's locale: language -> id -> text.
std::map<std::string, std::map<std::string, std::string>> LocaleStrings(std::string locale)
{
    std::map<std::string, std::map<std::string, std::string>> languages;
    Engine::CMemoryFile memory(locale.data(), static_cast<int>(locale.size()));
    Engine::CXMLFile file;
    if (!file.Parse(memory))
        return languages;
    for (int l = 0; l < file.GetRoot()->GetChildCount(); ++l)
    {
        const Engine::CXMLElement* language = file.GetRoot()->GetChild(l);
        const Engine::CXMLElement* strings = language->FindChild("strings");
        if (language->GetName() != "locale" || !strings)
            continue;
        auto& texts = languages[language->GetAttributes().GetValue("lang").GetString()];
        for (int s = 0; s < strings->GetChildCount(); ++s)
            texts[strings->GetChild(s)->GetAttributes().GetValue("id").GetString()] =
                strings->GetChild(s)->GetText().GetString();
    }
    return languages;
}

TEST_F(DataSet, EveryTipAShippedLevelCanShowExplainsWhatItPointsAt)
{
    // Tool slots 5-7 share their tips' ids with bonus kinds 2000-2002, and the statues of packs
    // 0-4 with bonus kinds 2003-2007; a tip shows once a profile. Played in order, a tip can point
    // at whatever it points at where it may first open: its text must be true of each of them.
    const std::vector<ShippedTips::SLevel> levels =
        ShippedTips::PlayThrough([](const std::string& name) { return SampleFile(name); });
    std::map<int, std::set<ShippedTips::SMeaning>> meanings;
    std::map<int, std::set<std::string>> where;
    std::string openings;
    for (const ShippedTips::SLevel& level : levels)
    {
        int tips = 0;
        openings += level.m_Name + ":";
        for (const ShippedTips::STip& tip : level.m_Opening)
        {
            openings += " " + std::to_string(tip.m_nId) + (tip.m_bSure ? "" : "?");
            // The first level's two hint dialogs introduce the game on top of its tips.
            tips += tip.m_nId != 1 && tip.m_nId != 2;
        }
        openings += "\n";
        // A level opens with at most two tips before the player's first move.
        EXPECT_LE(tips, 2) << level.m_Name;
        for (const auto* list : {&level.m_Opening, &level.m_Later})
            for (const ShippedTips::STip& tip : *list)
            {
                meanings[tip.m_nId].insert(tip.m_Meaning);
                where[tip.m_nId].insert(level.m_Name + " " + ShippedTips::Describe(tip.m_Meaning));
            }
    }
    // Every shipped level is modelled; a new player's first level opens with the statue of the
    // first pack and then the first hint dialog among its tips.
    ASSERT_EQ(levels.size(), 16u);
    ASSERT_FALSE(levels[0].m_Opening.empty());
    EXPECT_EQ(levels[0].m_Opening.front().m_nId, CGameState::STATUE_TIP) << openings;
    EXPECT_TRUE(std::any_of(levels[0].m_Opening.begin(), levels[0].m_Opening.end(),
                            [](const ShippedTips::STip& tip) { return tip.m_Meaning.m_eKind == ShippedTips::MEANING_MOVE; }))
        << openings;

    const std::vector<SClaim> claims = TipClaims();
    const auto languages = LocaleStrings(SampleFile("Locale.xml"));
    EXPECT_EQ(languages.size(), 2u);
    for (const auto& [language, texts] : languages)
        for (const auto& [id, can] : meanings)
        {
            const auto found = texts.find("HINT" + std::to_string(id));
            ASSERT_NE(found, texts.end()) << language << " HINT" << id;
            std::string text = found->second;
            std::string places;
            for (const std::string& place : where[id])
                places += "\n  " + place;
            for (const SClaim& claim : claims)
            {
                bool says = false;
                for (const std::string& word : claim.m_Words)
                    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word))
                    {
                        says = true;
                        // A word read is gone: "SUPER BONUS" makes no claim about a bonus.
                        text.replace(at, word.size(), std::string(word.size(), '_'));
                    }
                for (const ShippedTips::SMeaning& meaning : can)
                {
                    EXPECT_FALSE(claim.m_Requires(meaning) && !says)
                        << language << " HINT" << id << " '" << found->second << "' does not name " << claim.m_Name
                        << " it points at; it opens for" << places;
                    EXPECT_FALSE(says && !claim.m_Allows(meaning))
                        << language << " HINT" << id << " '" << found->second << "' names " << claim.m_Name
                        << ", untrue of the " << ShippedTips::Describe(meaning) << " it may point at; it opens for"
                        << places;
                }
            }
        }
}

TEST_F(DataSet, TheTipsCapitalsStandAsTallAsTheTopBarsLabels)
{
    // The pixel font's capitals fill its ascent, and the tips' font is the pixel font scaled.
    const std::string locale = SampleFile("Locale.xml");
    const size_t record = locale.find("<font id=\"game_hint_font\"");
    ASSERT_NE(record, std::string::npos);
    const size_t ascent = locale.find("ascent=\"", record);
    ASSERT_LT(ascent, locale.find('>', record));
    const int capitals = std::atoi(locale.c_str() + ascent + 8);
    // The labels of the top bar as each language's painting has them: the rows of their boxes in
    // which the light letters lie on the dark bar.
    std::string hud;
    std::istringstream lines(Source("lang/spr/locale.txt"));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("painting hud ", 0) == 0)
            hud = line;
    const size_t labels = hud.find("labels=");
    ASSERT_NE(labels, std::string::npos) << hud;
    std::istringstream boxes(hud.substr(labels + 7, hud.find(' ', labels) - labels - 7));
    int measured = 0;
    for (const char* language : {"EN", "DE"})
    {
        const SDrawn bar = Drawn(Work() + "/" + language, "locale_hud");
        boxes.clear();
        boxes.seekg(0);
        for (std::string box; std::getline(boxes, box, ';');)
        {
            int x = 0, y = 0, w = 0, h = 0;
            ASSERT_EQ(std::sscanf(box.c_str() + box.find('@') + 1, "%d,%d,%d,%d", &x, &y, &w, &h), 4) << box;
            int top = -1, bottom = -1;
            for (int row = y; row < y + h; ++row)
                for (int column = x; column < x + w; ++column)
                {
                    const uint8_t* pixel = bar.At(0, bar.m_nWidth, bar.m_nHeight, column, row);
                    if (pixel[0] + pixel[1] + pixel[2] > 3 * 160)
                    {
                        top = top < 0 ? row : top;
                        bottom = row;
                    }
                }
            ASSERT_GE(top, 0) << language << " " << box;
            measured = std::max(measured, bottom - top + 1);
            EXPECT_GE(capitals, bottom - top + 1) << language << " " << box;
        }
    }
    // The labels are no smaller than the pixel font.
    EXPECT_GE(measured, 7);
}

// Every sprite library of the sets and of their languages lies on square sheets whose side is a
// power of two: neither hardware driver resamples a sheet, and Direct3D 8, which squares a
// texture's sides, pays for one no more than OpenGL, which rounds each side up to a power of two.
// The frames fill at least 40% of a library's sheets: a picture of the screen's size (800 x 600)
// alone on the smallest sheet that holds it (1024 x 1024) fills 46%, which no layout can better,
// so a library that fills less wastes more than its largest pictures force. Libraries whose sheets
// take 256 x 256 pixels in all or less are not held to it.
TEST_F(DataSet, EveryLibraryLiesOnSquarePowerOfTwoSheetsThatItsFramesFill)
{
    int libraries = 0;
    for (bool test : {false, true})
        for (const std::string& folder : {Folder(test), Folder(test) + ".EN", Folder(test) + ".DE"})
            for (const auto& entry : std::filesystem::directory_iterator(folder + "/spr"))
            {
                const std::string name = entry.path().string();
                const std::string bytes = ReadFile(name);
                SprTest::CByteStream stream(SprTest::Bytes(bytes.begin(), bytes.end()));
                AnimSDK::CAnimFile document;
                SprTest::ReadLibrary(stream, document);
                int64_t sheets = 0, frames = 0;
                for (int b = 0; b < document.GetBitmapCount(); ++b)
                {
                    AnimSDK::CAnimBitmap& bitmap = *document.GetBitmap(b);
                    bitmap.LoadImageFromSprFile(stream.File());
                    const int side = bitmap.GetImage().m_nWidth;
                    EXPECT_TRUE(side == bitmap.GetImage().m_nHeight && side > 0 && (side & (side - 1)) == 0)
                        << name << ": bitmap " << b << " is " << side << " x " << bitmap.GetImage().m_nHeight;
                    sheets += int64_t(side) * side;
                }
                for (int s = 0; s < document.GetSpriteCount(); ++s)
                    for (const AnimSDK::CAnimFrame& frame : document.GetSprite(s)->m_Frames)
                        for (const AnimSDK::CAnimFramePiece& piece : frame.m_Pieces)
                            frames += int64_t(piece.m_nRight - piece.m_nLeft) * (piece.m_nBottom - piece.m_nTop);
                if (sheets > 256 * 256)
                {
                    EXPECT_GE(double(frames), 0.4 * double(sheets))
                        << name << ": " << frames << " pixels of frames on " << sheets << " of sheets";
                }
                ++libraries;
            }
    EXPECT_GT(libraries, 20);
}

// The colour of a pixel of frame `frame` of a drawn sprite, as r, g, b, a.
std::vector<int> Pixel(const DataGen::SPicture& picture, int width, int frame, int x, int y)
{
    const size_t at = (size_t(y) * size_t(picture.m_nWidth) + size_t(frame * width + x)) * 4;
    return {picture.m_Pixels[at], picture.m_Pixels[at + 1], picture.m_Pixels[at + 2], picture.m_Pixels[at + 3]};
}

TEST(DataGenerator, FiguresDifferByShapeAndColourAndButtonsByFrame)
{
    const std::string font = ReadFile(std::string(MORAVEL_SOURCE_DIR) + "/data/fonts/text.font");
    // The four figures of the sample set: their masks (which pixels they cover) and their centre
    // colours differ pairwise.
    const char* const figures[] = {"sprite red 40 30 shape=ellipse color=d03030",
                                   "sprite blue 40 30 shape=diamond color=3050e0",
                                   "sprite green 40 30 shape=triangle color=30b040",
                                   "sprite yellow 40 30 shape=star color=e0c020"};
    std::vector<std::vector<bool>> masks;
    std::vector<std::vector<int>> centres;
    for (const char* figure : figures)
    {
        std::istringstream in(figure);
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        const DataGen::SPicture picture = DataGen::DrawSprite(words, 1, font);
        ASSERT_EQ(picture.m_nWidth, 40);
        ASSERT_EQ(picture.m_nHeight, 30);
        std::vector<bool> mask;
        for (size_t i = 3; i < picture.m_Pixels.size(); i += 4)
            mask.push_back(picture.m_Pixels[i] != 0);
        masks.push_back(mask);
        centres.push_back(Pixel(picture, 40, 0, 20, 16));
    }
    for (size_t a = 0; a < masks.size(); ++a)
        for (size_t b = a + 1; b < masks.size(); ++b)
        {
            EXPECT_NE(masks[a], masks[b]) << a << " " << b;
            EXPECT_NE(centres[a], centres[b]) << a << " " << b;
        }

    // A button: four frames, each different; the disabled one grey; its label written in white
    // in the pixel font over the normal frame.
    const DataGen::SPicture button = DataGen::DrawSprite({"sprite", "ok", "80", "30", "shape=button", "color=3060a0", "label=OK"}, 1, font);
    ASSERT_EQ(button.m_nWidth, 320);
    std::vector<std::vector<int>> frames;
    for (int frame = 0; frame < 4; ++frame)
        frames.push_back(Pixel(button, 80, frame, 5, 20));
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_NE(frames[size_t(a)], frames[size_t(b)]) << a << " " << b;
    EXPECT_EQ(frames[3][0], frames[3][1]);
    EXPECT_EQ(frames[3][1], frames[3][2]);
    int white = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
            white += Pixel(button, 80, 0, x, y) == std::vector<int>{255, 255, 255, 255};
    EXPECT_GT(white, 20);
}

TEST(DataGenerator, BadSpriteStatementsAreRefusedWithTheirLine)
{
    const struct
    {
        std::vector<std::string> m_Words;
        const char* m_pMessage;
    } cases[] = {
        {{"sprite", "a", "10", "10", "shape=blob"}, "line 7: unknown shape 'blob'"},
        {{"sprite", "a", "10", "10", "color=12345"}, "line 7: colour '12345' is not rrggbb"},
        {{"sprite", "a", "10", "10", "glow=1"}, "line 7: unknown key 'glow'"},
        {{"sprite", "a", "10", "10", "frames"}, "line 7: 'frames' is no key=value"},
        {{"picture", "a", "10", "10"}, "line 7: unknown statement 'picture'"},
        {{"sprite", "a", "10", "10", "shade=shiny"}, "line 7: unknown shade 'shiny'"},
        {{"sprite", "a", "10", "10", "anim=wobble"}, "line 7: unknown anim 'wobble'"},
        {{"sprite", "a", "10", "10", "pose=sit"}, "line 7: unknown pose 'sit'"},
        {{"sprite", "a", "10", "10", "cover=glue"}, "line 7: unknown cover 'glue'"},
        {{"sprite", "a", "10", "10", "ends=lx"}, "line 7: unknown ends 'lx'"},
        {{"sprite", "a", "10", "10", "shadow=2"}, "line 7: shadow '2' is not a number from 0 to 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tests::ThrownMessage([&] { DataGen::DrawSprite(c.m_Words, 7, ""); }), c.m_pMessage) << c.m_pMessage;
}

} // namespace
