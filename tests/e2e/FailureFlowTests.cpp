// A data set that lacks a string the play screen needs: the game reports the error in its log and
// in its error box, and ends with status 255 once the box is answered. The set is the test variant
// rebuilt by the data generator (whose locale builder writes "Locale.xml") from a copy of the
// sources without "GAME_WIN", and packed by pakbuild.
#include "tests/e2e/FlowSteps.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace E2E
{
namespace
{

// The title of the box in which the game reports the error that ends it.
const char* const ERROR_BOX = "Application Error";

// The sources' texts without the lines that define `id`.
std::string WithoutString(const std::string& texts, const std::string& id)
{
    std::istringstream lines(texts);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(id + " ", 0) != 0 && line.rfind(id + "=", 0) != 0)
            kept += line + "\n";
    return kept;
}

} // namespace

TEST(Flow, MissingWinStringEndsWithTheErrorBox)
{
    // The limit counts the data set's regeneration too (the sanitized generator and packer), which
    // took two thirds of a limit of 1,000 s on a busy machine.
    CFlow flow(FlowLimit(140));
    namespace fs = std::filesystem;
    const std::string sources = flow.Folder() + "/sources";
    fs::copy(CFlow::SourceFolder() + "/data/game", sources, fs::copy_options::recursive);
    const std::string texts = Tests::CTestFolder::Read(sources + "/texts.txt");
    ASSERT_NE(texts.find("GAME_WIN"), std::string::npos);
    std::ofstream(sources + "/texts.txt", std::ios::trunc) << WithoutString(texts, "GAME_WIN");
    const std::string files = flow.Folder() + "/files";
    ASSERT_EQ(flow.RunX({MORAVEL_TOOLS_PATH "/datagen", "--test", sources, CFlow::SourceFolder() + "/data/fonts", files,
                         flow.Folder() + "/work"}),
              0);
    ASSERT_EQ(Tests::CTestFolder::Read(files + "/Locale.xml").find("GAME_WIN"), std::string::npos);
    ASSERT_EQ(flow.RunX({MORAVEL_TOOLS_PATH "/pakbuild", flow.GameFolder() + "/Moravel.pak", files}), 0);

    // 1-1 is won by the walker alone; the win message asks for the string.
    flow.WriteConfig("fullscreen 0\n" + ProfileText("ANNA", 0, 0, 3) + "current 0\n");
    flow.Start();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    ASSERT_TRUE(ClickUntilShown(flow, "mainmenu_dlg", 1001, "history")) << flow.Report();
    // The walker may win 1-1 and the error take the game's window away before a capture has shown
    // the play screen: the book's steps then find the error box instead of the window.
    const bool played = [&] {
        try
        {
            return ReadStoryBookAndPlay(flow);
        }
        catch (const std::runtime_error&)
        {
            return flow.FindWindow(ERROR_BOX) != 0;
        }
    }();
    ASSERT_TRUE(played) << flow.Report();
    ASSERT_TRUE(flow.WaitForLog("EXCEPTION FOUND: ")) << flow.Report();
    EXPECT_NE(flow.Log().find("GAME_WIN"), std::string::npos) << flow.Report();

    // Under Xvfb the platform is not headless: the box waits for its answer.
    bool shown = false;
    while (!shown && flow.IsRunning() && !flow.TimedOut())
    {
        shown = flow.FindWindow(ERROR_BOX) != 0;
        if (!shown)
            flow.Pause(0.2);
    }
    ASSERT_TRUE(shown) << flow.Report();
    EXPECT_TRUE(flow.IsRunning());
    // The box's window can be there before the box reads its keys: Return is given again until the
    // game ends (an answered box is gone, and the key with it).
    while (flow.IsRunning() && !flow.TimedOut())
    {
        flow.KeyInWindow(ERROR_BOX, "Return");
        for (const double sent = flow.Elapsed();
             flow.IsRunning() && !flow.TimedOut() && flow.Elapsed() < sent + CLICK_EFFECT_SECONDS;)
            flow.Pause(0.2);
    }
    EXPECT_EQ(flow.WaitForExit(), 255) << flow.Report();
}

} // namespace E2E
