// The README's run command, as a new user types it, with MORAVEL_BUILD naming this test build
// tree (built already, so the script builds nothing): the game starts on the shipped data set and
// the driver the engine's order chose, and reaches the main menu. A build folder that another
// CMake generator configured is used as it is.
#include "tests/e2e/FlowSteps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace E2E
{

TEST(Flow, RunCommandReachesTheMainMenu)
{
    // The shipped "Settings.xml" names no driver: the engine tries Direct3D 8 first, which starts
    // slowest of the three under the sanitizers.
    CFlow flow(FlowLimit(60));
    flow.StartCommand({"./run.sh"}, CFlow::SourceFolder(), {"MORAVEL_BUILD=" MORAVEL_BUILD_PATH});
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();

    // The log names each driver it tries; the one the window was made with is the last named before
    // the graphics were created.
    const std::string log = flow.Log();
    const size_t created = log.find("OnGraphicsCreate");
    ASSERT_NE(created, std::string::npos) << flow.Report();
    const std::string before = log.substr(0, created);
    const std::regex tried("Initializing Graphic Driver '([^']+)'");
    std::string chosen;
    for (auto match = std::sregex_iterator(before.begin(), before.end(), tried); match != std::sregex_iterator(); ++match)
        chosen = (*match)[1];
    EXPECT_TRUE(chosen == "Direct3D 8" || chosen == "OpenGL" || chosen == "Software Emulation") << chosen;

    // Both signatures of the idle menu in one capture.
    const CScreenShot shot = flow.Capture();
    EXPECT_TRUE(flow.ShowsSignature(shot, "mainmenu")) << flow.Report();
    EXPECT_TRUE(flow.ShowsSignature(shot, "mainmenu_dlg")) << flow.Report();
    flow.Kill();
}

// A folder configured by "Unix Makefiles" whose game is built and newer than every source: the
// script neither configures it for Ninja nor builds, and starts its game in its run folder.
TEST(Flow, RunCommandTakesAFolderOfAnotherGenerator)
{
    CFlow flow(FlowLimit(40));
    namespace fs = std::filesystem;
    const std::string build = flow.Folder() + "/makefiles";
    fs::create_directories(build + "/game");
    std::ofstream(build + "/CMakeCache.txt") << "CMAKE_GENERATOR:INTERNAL=Unix Makefiles\n"
                                             << "CMAKE_HOME_DIRECTORY:INTERNAL=" << CFlow::SourceFolder() << "\n";
    std::ofstream(build + "/Makefile") << "all:\n";
    fs::create_symlink(MORAVEL_GAME_PATH, build + "/game/moravel");
    fs::copy(flow.GameFolder(), build + "/game/run", fs::copy_options::recursive);
    std::ofstream(build + "/.run-built");
    flow.StartCommand({"./run.sh"}, CFlow::SourceFolder(), {"MORAVEL_BUILD=" + build});
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    EXPECT_NE(flow.Log().find("OnGraphicsCreate"), std::string::npos) << flow.Report();
    EXPECT_EQ(flow.Output().find("Does not match the generator"), std::string::npos) << flow.Output();
    flow.Kill();
}

} // namespace E2E
