// The levels of the first pack played from profiles prepared with the configuration tool: 1-1 won
// by the walker alone, 1-3 of the test data timing out, the game over at no lives left, the game
// menu cancelled and confirmed on 1-2, whose clock outlasts the flow.
#include "tests/e2e/FlowSteps.h"

#include <gtest/gtest.h>

#include <string>

namespace E2E
{
namespace
{

// The level time of 1-1 in the test data (xml/levels.xml).
constexpr int LEVEL_1_1_TIME = 120;
// The levels of the test data's first pack: 1-2 goes on until the flow ends it, 1-3 times out,
// 1-4 is the pack's last, won by the walker.
constexpr int LEVEL_PLAYED_ON = 1;
constexpr int LEVEL_TIMING_OUT = 2;
constexpr int LAST_LEVEL = 3;

std::string OneProfile(int pack, int level, int lives, int score = 0)
{
    return "fullscreen 0\n" + ProfileText("ANNA", pack, level, lives, score) + "current 0\n";
}

} // namespace

// 1-1 is won by the walker alone: the statistics are closed, 1-2 starts, and the file holds pack 0,
// level 1 with the final score: ten points per destroyed item (none, nobody played) plus a point
// per whole second left, so between 1 and the level's time.
TEST(Flow, FirstLevelWonByTheWalker)
{
    CFlow flow(FlowLimit(100));
    flow.WriteConfig(OneProfile(0, 0, 3));
    flow.Start();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    // The current profile is greeted by name: "WELCOME, ANNA!" is fourteen cells wide.
    EXPECT_GT(WelcomeLineWidth(flow), 13 * MENU_FONT_CELL - MENU_FONT_CELL);

    // At pack 0, level 0 Play starts the game at once, through the story book's first chapter.
    ASSERT_TRUE(ClickUntilShown(flow, "mainmenu_dlg", 1001, "history")) << flow.Report();
    ASSERT_TRUE(ReadStoryBookAndPlay(flow)) << flow.Report();
    ASSERT_TRUE(flow.WaitForSignature("stat_dlg")) << flow.Report();
    // The dialog takes its OK once the counting has ended.
    ASSERT_TRUE(ClickUntilGone(flow, "stat_dlg", 1010)) << flow.Report();
    // The statistics go and the next level starts on the same screen; its progress is saved.
    ASSERT_TRUE(flow.WaitForConfig([](const SConfigState& saved) {
        return saved.profiles.size() == 1 && saved.profiles[0].level == 1;
    })) << flow.Report();
    EXPECT_TRUE(flow.WaitForSignature("game")) << flow.Report();
    EXPECT_FALSE(flow.ShowsSignature("stat_dlg"));

    const SConfigState config = flow.ReadConfig();
    ASSERT_EQ(config.profiles.size(), 1u) << config.text;
    const SProfileState& anna = config.profiles[0];
    EXPECT_EQ(anna.name, "ANNA");
    EXPECT_EQ(anna.pack, 0);
    EXPECT_EQ(anna.level, 1);
    EXPECT_EQ(anna.lives, 3);
    EXPECT_GE(anna.score, 1) << config.text;
    EXPECT_LE(anna.score, LEVEL_1_1_TIME) << config.text;
    EXPECT_EQ(config.current, 0);
    flow.Kill();
}

// With German active, a new player's first level: the story book's map and the statistics of 1-1,
// won by the walker, kept as GermanMap.png and GermanStatistics.png beside the flows' captures
// (their words are the German ones: SPIELEN on the map; LEVEL GESCHAFFT, ZEIT, GESAMT on the
// statistics).
TEST(Flow, GermanMapAndStatistics)
{
    CFlow flow(FlowLimit(100));
    flow.WriteSettings(CFlow::DefaultGraphics(), "active_locale=\"DE\"");
    flow.WriteConfig(OneProfile(0, 0, 3));
    flow.Start();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    // The German pak is mounted in front of the set's.
    ASSERT_TRUE(flow.WaitForLog("MoravelDE.pak")) << flow.Report();
    ASSERT_TRUE(ClickUntilShown(flow, "mainmenu_dlg", 1001, "history")) << flow.Report();
    CScreenShot map;
    ASSERT_TRUE(ReadStoryBookAndPlay(flow, &map)) << flow.Report();
    ASSERT_FALSE(map.IsEmpty());
    flow.Keep(map, "GermanMap");
    ASSERT_TRUE(flow.WaitForSignature("stat_dlg")) << flow.Report();
    // The statistics at rest: their counting has ended when two captures of the dialog agree, each
    // of a frame drawn half a second or more after the one before.
    const SRect dialog = flow.Manifest().Dialog("stat_dlg");
    CScreenShot last, statistics;
    ASSERT_TRUE(WaitForFrames(flow, [&](const CScreenShot& shot) {
        const bool same = !last.IsEmpty() && flow.ShowsSignature(shot, "stat_dlg") &&
                          Difference(flow, shot, last, dialog) == 0;
        last = shot;
        if (same)
            statistics = shot;
        return same;
    }, 0, 0.5)) << flow.Report();
    flow.Keep(statistics, "GermanStatistics");
    flow.Kill();
}

// 1-3 of the test data runs out of time: a life goes, the same level starts again (nothing is
// saved for a retry, whose clock has 150 seconds more); the game menu's confirm leads back to the
// main menu, and the quit saves the profile one life lower.
TEST(Flow, LevelTimesOutThenQuitSavesALifeLess)
{
    CFlow flow(FlowLimit(130));
    // What the lives counter shows after the time-out, read first in a start of its own on 1-2, whose
    // clock outlasts the flow, with a profile of two lives: a busy machine can pass the whole of
    // 1-3's first try between two captures, and a number read there could already be the retry's.
    flow.WriteConfig(OneProfile(0, LEVEL_PLAYED_ON, 2, 40));
    flow.Start();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    ASSERT_TRUE(ContinueToPlay(flow)) << flow.Report();
    const CScreenShot twoLives = SteadyLives(flow);
    ASSERT_FALSE(twoLives.IsEmpty()) << flow.Report();
    flow.Kill();

    flow.WriteConfig(OneProfile(0, LEVEL_TIMING_OUT, 3, 40));
    flow.Start();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    ASSERT_TRUE(ContinueToPlay(flow)) << flow.Report();
    // The level's 15 seconds after its appearance and ready word run out: the lives counter goes
    // down to two. The game menu opened in the retry holds its clock.
    ASSERT_TRUE(WaitForLives(flow, twoLives)) << flow.Keep(twoLives, "LevelTimesOutThenQuitSavesALifeLess-two")
                                              << "\n" << flow.Report();
    // When each step was done, and the capture that showed the life gone, for a failing count.
    const std::string lost = "life seen lost at " + std::to_string(flow.Elapsed()) + " s: " +
                             flow.Keep(flow.Capture(), "LevelTimesOutThenQuitSavesALifeLess-lost") + "\n";
    EXPECT_EQ(flow.ReadConfig().profiles.at(0).lives, 3) << "a retry saved";
    ASSERT_TRUE(OpenGameMenu(flow)) << lost << flow.Report();
    const std::string menu = "game menu open at " + std::to_string(flow.Elapsed()) + " s\n";
    ASSERT_TRUE(ClickUntilGone(flow, "gamemenu_dlg", 1001) && ReachMainMenu(flow) && QuitFromMainMenu(flow) == 0)
        << flow.Report();
    const SConfigState config = flow.ReadConfig();
    ASSERT_EQ(config.profiles.size(), 1u) << config.text;
    EXPECT_EQ(config.profiles[0].lives, 2) << config.text << lost << menu << flow.Report();
    EXPECT_EQ(config.profiles[0].pack, 0);
    EXPECT_EQ(config.profiles[0].level, LEVEL_TIMING_OUT);
}

// At no lives left the time-out is the game over: the profile is reset and saved, and the game goes
// back to the main menu.
TEST(Flow, TimeOutWithoutLivesIsTheGameOver)
{
    CFlow flow(FlowLimit(60));
    flow.WriteConfig(OneProfile(0, LEVEL_TIMING_OUT, 0, 40));
    flow.Start();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    ASSERT_TRUE(ContinueToPlay(flow)) << flow.Report();
    ASSERT_TRUE(flow.WaitForConfig([](const SConfigState& saved) {
        return saved.profiles.size() == 1 && saved.profiles[0].level == 0;
    })) << flow.Report();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    const SConfigState config = flow.ReadConfig();
    EXPECT_EQ(config.profiles[0].name, "ANNA");
    EXPECT_EQ(config.profiles[0].pack, 0) << config.text;
    EXPECT_EQ(config.profiles[0].level, 0) << config.text;
    EXPECT_EQ(config.profiles[0].score, 0) << config.text;
    EXPECT_GE(config.profiles[0].lives, 0) << config.text;
    EXPECT_EQ(QuitFromMainMenu(flow), 0) << flow.Report();
}

// The game menu cancelled goes away and play goes on; confirmed, it leads back to the main menu
// without touching the profile, and the quit saves it unchanged.
TEST(Flow, GameMenuCancelledThenConfirmed)
{
    CFlow flow(FlowLimit(80));
    flow.WriteConfig(OneProfile(0, LEVEL_PLAYED_ON, 3, 40));
    const std::string prepared = flow.ReadConfig().text;
    flow.Start();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    ASSERT_TRUE(ContinueToPlay(flow)) << flow.Report();
    ASSERT_TRUE(OpenGameMenu(flow)) << flow.Report();
    ASSERT_TRUE(ClickUntilGone(flow, "gamemenu_dlg", 1002)) << flow.Report();
    // The screen the menu dimmed comes back as the menu fades out.
    EXPECT_TRUE(flow.WaitForSignature("game")) << flow.Report();
    ASSERT_TRUE(OpenGameMenu(flow)) << flow.Report();
    ASSERT_TRUE(ClickUntilGone(flow, "gamemenu_dlg", 1001)) << flow.Report();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    EXPECT_EQ(flow.ReadConfig().text, prepared);
    EXPECT_EQ(QuitFromMainMenu(flow), 0) << flow.Report();
    EXPECT_EQ(flow.ReadConfig().text, prepared);
}

// From the pack's last level: won by the walker, the statistics closed, the pack's closing scene,
// then the closing chapter of the story book; "finish" marks the game complete and goes back to
// the main menu, whose wallpaper dialog then offers all six wallpapers.
TEST(Flow, PackEndClosingChapterAndFinish)
{
    CFlow flow(FlowLimit(100));
    flow.WriteConfig(OneProfile(0, LAST_LEVEL, 3, 300));
    flow.Start();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    ASSERT_TRUE(ContinueToPlay(flow)) << flow.Report();
    ASSERT_TRUE(flow.WaitForSignature("stat_dlg")) << flow.Report();
    ASSERT_TRUE(ClickUntilGone(flow, "stat_dlg", 1010)) << flow.Report();
    // The pack's scene plays, then the book opens on the next pack's chapter of one page; the
    // progress was saved as the scene ended.
    ASSERT_TRUE(flow.WaitForSignature("history")) << flow.Report();
    ASSERT_TRUE(flow.WaitForSignature("pager_dlg")) << flow.Report();
    ASSERT_TRUE(flow.WaitForConfig([](const SConfigState& saved) { return saved.profiles.at(0).pack == 1; }))
        << flow.ReadConfig().text;
    ASSERT_TRUE(ClickUntil(flow, "pager_dlg", 1004, [&] {
        return flow.WaitForConfig([](const SConfigState& saved) { return saved.profiles.at(0).completion == 1; }, 1);
    })) << flow.ReadConfig().text << flow.Report();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    const SConfigState config = flow.ReadConfig();
    EXPECT_EQ(config.profiles[0].completion, 1) << config.text;

    // Completed: every wallpaper is enabled and the last one is chosen. An enabled radio button that
    // is not chosen shows the face of the dialog's close button; the chosen one is drawn pressed.
    ASSERT_TRUE(ClickUntilShown(flow, "mainmenu_dlg", 1003, "rules_dlg")) << flow.Report();
    const CScreenShot shot = flow.Capture();
    const auto face = [&](int id) {
        const SRect button = flow.Manifest().Control("rules_dlg", id);
        return flow.LogicalPixel(shot, button.x + 8, button.y + 8);
    };
    const uint32_t enabled = face(1002);
    for (int id = 1100; id <= 1104; ++id)
        EXPECT_TRUE(SameColour(face(id), enabled, 8)) << id << " " << ColourText(face(id)) << " " << ColourText(enabled);
    EXPECT_FALSE(SameColour(face(1105), enabled, 8)) << ColourText(face(1105));
    flow.Kill();
}

} // namespace E2E
