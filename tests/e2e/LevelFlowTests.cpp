// The levels of the first pack played from profiles prepared with the configuration tool: 1-1 won
// by the walker alone, 1-2 of the test data timing out, the game over at no lives left, the game
// menu cancelled and confirmed.
#include "tests/e2e/FlowSteps.h"

#include <gtest/gtest.h>

namespace E2E
{
namespace
{

// The level time of 1-1 in the test data (xml/levels.xml).
constexpr int LEVEL_1_1_TIME = 120;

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
    CFlow flow(std::chrono::seconds(200));
    flow.WriteConfig(OneProfile(0, 0, 3));
    flow.Start();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    // The current profile is greeted by name: "WELCOME, ANNA!" is fourteen cells wide.
    EXPECT_GT(WelcomeLineWidth(flow), 13 * MENU_FONT_CELL - MENU_FONT_CELL);

    // At pack 0, level 0 Play starts the game at once, through the story book's first chapter.
    flow.Click("mainmenu_dlg", 1001);
    ASSERT_TRUE(ReadStoryBookAndPlay(flow, 2)) << flow.Report();
    ASSERT_TRUE(flow.WaitForSignature("stat_dlg")) << flow.Report();
    // The counting ends before the dialog is closed.
    flow.Pause(3.0);
    flow.Click("stat_dlg", 1010);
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

} // namespace E2E
