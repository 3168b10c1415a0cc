// The game started by a new user: the first frame's set-up, the splash, the main menu that greets
// nobody, and the quit that saves an empty configuration.
#include "tests/e2e/FlowSteps.h"

#include <gtest/gtest.h>

namespace E2E
{

TEST(Flow, FirstStart)
{
    CFlow flow(std::chrono::seconds(100));
    ASSERT_FALSE(flow.HasConfig());
    flow.Start();
    ASSERT_TRUE(flow.WaitForLog("OnCreateFrame")) << flow.Report();
    ASSERT_TRUE(flow.WaitForSignature("splash")) << flow.Report();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();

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

} // namespace E2E
