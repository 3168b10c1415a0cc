// The game started by a new user: the first frame's set-up, the splash, the main menu that greets
// nobody, and the quit that saves an empty configuration.
#include "tests/e2e/FlowSteps.h"

#include <gtest/gtest.h>

#include <string>

namespace E2E
{
namespace
{

// The log's lines as the splash's pictures load, and as the main menu starts (its report of the
// resources the screen before it left).
const char* const SPLASH_LINE = "File : spr/splash.spr";
const char* const MAIN_MENU_START_LINE = "[CApplication::ReportResources() begin]";

} // namespace

TEST(Flow, FirstStart)
{
    CFlow flow(FlowLimit(60));
    ASSERT_FALSE(flow.HasConfig());
    flow.Start();
    ASSERT_TRUE(flow.WaitForLog("OnCreateFrame")) << flow.Report();
    // The splash shows for seconds of the game's clock, which the captures of a busy machine can
    // miss altogether: its pictures loaded before the main menu's start tell that it came.
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    const std::string log = flow.Log();
    const size_t splash = log.find(SPLASH_LINE);
    ASSERT_NE(splash, std::string::npos) << flow.Report();
    EXPECT_LT(splash, log.find(MAIN_MENU_START_LINE)) << flow.Report();

    // No profile: the welcome line greets without a name ("WELCOME!", eight cells).
    const int welcome = WelcomeLineWidth(flow);
    EXPECT_GT(welcome, 0);
    EXPECT_LE(welcome, 8 * MENU_FONT_CELL);

    EXPECT_EQ(QuitFromMainMenu(flow), 0) << flow.Report();
    EXPECT_NE(flow.Log().find("OnCreateDestroy"), std::string::npos) << flow.Report();
    const SConfigState config = flow.ReadConfig();
    EXPECT_TRUE(config.profiles.empty()) << config.text;
    EXPECT_EQ(config.current, -1);
}

// A new player: Play asks for a name, "anna" typed in small letters becomes "ANNA", and play starts
// at once through the story book's first chapter (its pages, the map) into the first level, which
// the walker wins; the progress saved then is the new profile's.
TEST(Flow, NewProfileThroughTheStoryBookIntoPlay)
{
    CFlow flow(FlowLimit(100));
    flow.Start();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    ASSERT_TRUE(ClickUntilShown(flow, "mainmenu_dlg", 1001, "editname_dlg")) << flow.Report();
    ASSERT_TRUE(TypeInto(flow, "editname_dlg", 1003, "anna")) << flow.Report();
    ASSERT_TRUE(ClickUntilGone(flow, "editname_dlg", 1002)) << flow.Report();
    ASSERT_TRUE(ReadStoryBookAndPlay(flow)) << flow.Report();

    // The walker wins 1-1; closing the statistics saves the new profile's progress at 1-2.
    ASSERT_TRUE(flow.WaitForSignature("stat_dlg")) << flow.Report();
    ASSERT_TRUE(ClickUntilGone(flow, "stat_dlg", 1010)) << flow.Report();
    ASSERT_TRUE(flow.WaitForConfig([](const SConfigState& saved) { return !saved.profiles.empty(); })) << flow.Report();
    const SConfigState config = flow.ReadConfig();
    ASSERT_EQ(config.profiles.size(), 1u) << config.text;
    EXPECT_EQ(config.profiles[0].name, "ANNA");
    EXPECT_EQ(config.profiles[0].pack, 0);
    EXPECT_EQ(config.profiles[0].level, 1);
    EXPECT_EQ(config.current, 0);
    flow.Kill();
}

} // namespace E2E
