#include "tests/e2e/FlowSteps.h"

#include "tests/e2e/DriverComparison.h"

#include <sstream>

namespace E2E
{
namespace
{

// The columns of a logical rectangle that show near-white pixels in a capture.
int WhiteColumns(CFlow& flow, const CScreenShot& shot, const SRect& rect)
{
    int columns = 0;
    for (int x = rect.x; x < rect.x + rect.w; ++x)
        for (int y = rect.y; y < rect.y + rect.h; ++y)
            if (SameColour(flow.LogicalPixel(shot, x, y), 0xFFFFFF, 16))
            {
                ++columns;
                break;
            }
    return columns;
}

} // namespace

bool ReachMainMenu(CFlow& flow)
{
    // The dialog's colour shows only once the scene has brought it to its place; the steps after
    // it press again what the dialog does not take while the scene ends.
    return flow.WaitForSignature("mainmenu_dlg") && flow.ShowsSignature("mainmenu");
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

bool ReadStoryBookAndPlay(CFlow& flow)
{
    if (!flow.WaitForSignature("history") || !flow.WaitForSignature("pager_dlg"))
        return false;
    // "play" shows on the map, the chapter's last page; before it "next" turns the pages. A press
    // of "play" that took leaves the book: the pager fades out towards the level.
    constexpr int TRIES = 12;
    for (int attempt = 0; attempt < TRIES && !flow.TimedOut(); ++attempt)
    {
        flow.Click("pager_dlg", 1003);
        if (flow.WaitForScreen([&](const CScreenShot& shot) {
                return !flow.ShowsSignature(shot, "pager_dlg") || flow.ShowsSignature(shot, "game");
            }, 5))
            return ReachPlayScreen(flow);
        flow.Click("pager_dlg", 1001);
    }
    return false;
}

bool ReachPlayScreen(CFlow& flow)
{
    return flow.WaitForSignature("game");
}

bool ContinueToPlay(CFlow& flow)
{
    if (!ClickUntilShown(flow, "mainmenu_dlg", 1001, "continue_dlg"))
        return false;
    if (!ClickUntil(flow, "continue_dlg", 1002, [&] {
            return flow.WaitForScreen([&](const CScreenShot& shot) {
                return !flow.ShowsSignature(shot, "continue_dlg") || flow.ShowsSignature(shot, "game");
            }, 1);
        }))
        return false;
    return ReachPlayScreen(flow);
}

bool OpenGameMenu(CFlow& flow)
{
    return ClickUntilShown(flow, "top_menu_dlg", 1001, "gamemenu_dlg", 6);
}

bool ClickUntil(CFlow& flow, const std::string& dialog, int id, const std::function<bool()>& done, int tries,
                double seconds)
{
    for (int attempt = 0; attempt < tries && !flow.TimedOut(); ++attempt)
    {
        flow.Click(dialog, id);
        const double until = flow.Elapsed() + seconds;
        while (flow.Elapsed() < until && !flow.TimedOut() && flow.IsRunning())
        {
            if (done())
                return true;
            flow.Pause(0.2);
        }
        if (!flow.IsRunning())
            return done();
    }
    return false;
}

bool ClickUntilShown(CFlow& flow, const std::string& dialog, int id, const std::string& shown, int tries)
{
    return ClickUntil(flow, dialog, id, [&] { return flow.WaitForSignature(shown, 1); }, tries);
}

bool ClickUntilGone(CFlow& flow, const std::string& dialog, int id, int tries)
{
    return ClickUntil(flow, dialog, id, [&] {
        return flow.WaitForScreen([&](const CScreenShot& shot) { return !flow.ShowsSignature(shot, dialog); }, 1);
    }, tries);
}

bool ClockRunsLow(CFlow& flow, const CScreenShot& shot)
{
    const SRect clock = LayoutRect("game.txt", "top_menu", "time_indicator");
    for (int y = clock.y; y < clock.y + clock.h; ++y)
        for (int x = clock.x; x < clock.x + clock.w; ++x)
        {
            const uint32_t colour = flow.LogicalPixel(shot, x, y);
            if (int(colour >> 16 & 0xFF) > 160 && int(colour >> 8 & 0xFF) < 110 && int(colour & 0xFF) < 110)
                return true;
        }
    return false;
}

int QuitFromMainMenu(CFlow& flow)
{
    ClickUntil(flow, "mainmenu_dlg", 1005, [&] { return !flow.IsRunning(); });
    return flow.WaitForExit();
}

bool LeaveLevelAndQuit(CFlow& flow)
{
    return OpenGameMenu(flow) && ClickUntilGone(flow, "gamemenu_dlg", 1001) && ReachMainMenu(flow) &&
           QuitFromMainMenu(flow) == 0;
}

bool TypeInto(CFlow& flow, const std::string& dialog, int id, const std::string& text)
{
    if (!flow.WaitForSignature(dialog))
        return false;
    const SRect edit = flow.Manifest().Control(dialog, id);
    flow.Type(text);
    return flow.WaitForScreen([&](const CScreenShot& shot) { return WhiteColumns(flow, shot, edit) > 0; },
                              CLICK_EFFECT_SECONDS);
}

std::string ProfileText(const std::string& name, int pack, int level, int lives, int score, int completion)
{
    std::ostringstream text;
    text << "profile " << name << "\n  pack " << pack << "\n  level " << level << "\n  lives " << lives
         << "\n  score " << score << "\n  completion " << completion << "\n";
    return text.str();
}

} // namespace E2E
