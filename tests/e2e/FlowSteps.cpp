#include "tests/e2e/FlowSteps.h"

#include <sstream>

namespace E2E
{

bool ReachMainMenu(CFlow& flow)
{
    // The dialog's colour shows only once the scene has brought it to its place.
    if (!flow.WaitForSignature("mainmenu_dlg") || !flow.ShowsSignature("mainmenu"))
        return false;
    // The dialog takes input once the scene has ended; the signature shows a little before.
    flow.Pause(1.0);
    return true;
}

int WelcomeLineWidth(CFlow& flow)
{
    SRect line;
    for (const CManifest::SRegion& region : flow.Manifest().Regions("mainmenu"))
        if (region.note.find("welcome") != std::string::npos)
            line = region.rect;
    const CScreenShot shot = flow.Capture();
    int left = -1, right = -1;
    for (int x = line.x; x < line.x + line.w; ++x)
        for (int y = line.y; y < line.y + line.h; ++y)
            if (SameColour(flow.LogicalPixel(shot, x, y), 0xFFFFFF, 16))
            {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
    return left < 0 ? 0 : right - left + 1;
}

bool ReadStoryBookAndPlay(CFlow& flow, int pages)
{
    if (!flow.WaitForSignature("history") || !flow.WaitForSignature("pager_dlg"))
        return false;
    // The pager takes input once the fade from black has ended.
    flow.Pause(1.0);
    for (int page = 0; page < pages; ++page)
    {
        flow.Click("pager_dlg", 1001);
        flow.Pause(0.5);
    }
    // The map is shown: "play" leads to the level after the fade to black.
    flow.Pause(1.0);
    flow.Click("pager_dlg", 1003);
    return ReachPlayScreen(flow);
}

bool ReachPlayScreen(CFlow& flow)
{
    return flow.WaitForSignature("game");
}

bool ContinueToPlay(CFlow& flow)
{
    if (!ClickUntilShown(flow, "mainmenu_dlg", 1001, "continue_dlg"))
        return false;
    flow.Pause(1.0);
    flow.Click("continue_dlg", 1002);
    return ReachPlayScreen(flow);
}

bool OpenGameMenu(CFlow& flow)
{
    return ClickUntilShown(flow, "top_menu_dlg", 1001, "gamemenu_dlg", 6);
}

bool ClickUntilShown(CFlow& flow, const std::string& dialog, int id, const std::string& shown, int tries)
{
    for (int attempt = 0; attempt < tries; ++attempt)
    {
        flow.Click(dialog, id);
        if (flow.WaitForSignature(shown, 4))
            return true;
    }
    return false;
}

int QuitFromMainMenu(CFlow& flow)
{
    flow.Click("mainmenu_dlg", 1005);
    return flow.WaitForExit();
}

std::string ProfileText(const std::string& name, int pack, int level, int lives, int score, int completion)
{
    std::ostringstream text;
    text << "profile " << name << "\n  pack " << pack << "\n  level " << level << "\n  lives " << lives
         << "\n  score " << score << "\n  completion " << completion << "\n";
    return text.str();
}

} // namespace E2E
