// The shipped scenery's drifting clouds on a hardware driver (OpenGL, which draws them; the software
// driver draws none and the driver comparison masks them): on the idle main menu the clouds move and
// nothing else does, and on the play screen they move over the sky between the top bar and the field,
// where the pack's relic stands still once it has come in.
#include "tests/e2e/DriverComparison.h"
#include "tests/e2e/FlowSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace E2E
{
namespace
{

// One start of the game under the sanitizers on Mesa's software OpenGL, the menu and a level's start.
constexpr int FLOW_TYPICAL_SECONDS = 90;
// A drawn channel moves by a step or two between two frames of the same picture.
constexpr int CHANNEL_TOLERANCE = 8;
// Pixels of the clouds' regions that must change before the clouds count as moved: a cloud moves
// by a pixel in a tenth of a second or so, and changes a few hundred of its pixels with it.
constexpr int MOVED_PIXELS = 200;

// The pixels of the rectangles that differ between two pictures by more than the tolerance.
int DifferingIn(const CLogicalPicture& a, const CLogicalPicture& b, const std::vector<SRect>& rects)
{
    int differing = 0;
    for (int y = 0; y < CLogicalPicture::HEIGHT; ++y)
        for (int x = 0; x < CLogicalPicture::WIDTH; ++x)
        {
            const bool inside = std::any_of(rects.begin(), rects.end(), [&](const SRect& rect) {
                return x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
            });
            if (inside && !SameColour(a.Pixel(x, y), b.Pixel(x, y), CHANNEL_TOLERANCE))
                ++differing;
        }
    return differing;
}

// The manifest's regions of a screen that the clouds drift in, and the mask over its other regions
// that differ by driver.
std::vector<SRect> CloudRegions(CFlow& flow, const std::string& screen, CMask* others)
{
    std::vector<SRect> clouds;
    for (const CManifest::SRegion& region : flow.Manifest().Regions(screen))
    {
        if (region.kind != "differs")
            continue;
        if (region.note.find("clouds") != std::string::npos)
            clouds.push_back(region.rect);
        else if (others && (region.rect.w < CLogicalPicture::WIDTH || region.rect.h < CLogicalPicture::HEIGHT))
            others->Add(region.rect, region.note);
    }
    return clouds;
}

} // namespace

TEST(Flow, ShippedCloudsDriftOnTheMainMenuAndOverThePlayScreensSkyOnOpenGL)
{
    CFlow flow{FlowLimit(FLOW_TYPICAL_SECONDS), EDataSet::Shipped};
    // A player at 1-2: Play asks whether to continue there.
    flow.WriteSettings(DriverGraphics("OpenGL"));
    flow.WriteConfig(ProfileText("ANNA", 0, 1, 3) + "current 0\n");
    flow.Start();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();

    // The idle menu: once its opening has ended (the game draws its parked cursor), the captures
    // differ from the first inside the clouds' regions and nowhere else.
    CMask others;
    const std::vector<SRect> menuClouds = CloudRegions(flow, "mainmenu", &others);
    ASSERT_FALSE(menuClouds.empty()) << "the manifest has no clouds on the main menu";
    others.AddParkedCursor();
    CMask still = others;
    for (const SRect& rect : menuClouds)
        still.Add(rect, "the clouds");
    flow.Park();
    ASSERT_TRUE(flow.WaitForScreen([&](const CScreenShot& shot) { return ShowsParkedCursor(flow, shot); }))
        << "the menu's opening never ended\n" << flow.Report();
    const CScreenShot firstShot = flow.Capture();
    const CLogicalPicture first(flow, firstShot);
    ASSERT_FALSE(first.IsEmpty()) << flow.Report();
    flow.Keep(firstShot, "clouds-menu-first");
    int captures = 0;
    CScreenShot moved;
    const bool drifted = flow.WaitForScreen([&](const CScreenShot& shot) {
        const CLogicalPicture now(flow, shot);
        if (now.IsEmpty())
            return false;
        ++captures;
        const SDifference elsewhere = Compare(first, now, still, CHANNEL_TOLERANCE);
        EXPECT_EQ(elsewhere.differing, 0) << "capture " << captures << ": " << Describe(elsewhere, first, now);
        if (DifferingIn(first, now, menuClouds) < MOVED_PIXELS)
            return false;
        moved = shot;
        return true;
    });
    ASSERT_TRUE(drifted) << "the menu's clouds never moved\n" << flow.Report();
    flow.Keep(moved, "clouds-menu-moved");

    // The play screen of 1-2: once the level has opened (the relic in, the screen come up from
    // black), the sky between the top bar and the field changes as the clouds drift over it. The
    // relic stands there and the tips open at the statue in the top bar's right: the left half of
    // the sky beside the relic is watched.
    ASSERT_TRUE(ContinueToPlay(flow)) << flow.Report();
    const std::vector<SRect> playClouds = CloudRegions(flow, "game", nullptr);
    ASSERT_EQ(playClouds.size(), 1u) << "the manifest's clouds of the play screen";
    const SRect relic = LayoutRect("level1.txt", "relic", "relic");
    const SRect sky = playClouds[0];
    const std::vector<SRect> watched = {{relic.x + relic.w, sky.y, CLogicalPicture::WIDTH / 2 - (relic.x + relic.w), sky.h}};
    // The bottom bar's window of 1-1's relic holds still from one capture to the next once the
    // level has come up from black (the relic's own place does not: the clouds show through its
    // corners as they pass behind it).
    const std::vector<SRect> settled = {LayoutRect("level1.txt", "relic_tiles", "relic1")};
    CLogicalPicture open;
    ASSERT_TRUE(flow.WaitForScreen([&](const CScreenShot& shot) {
        const CLogicalPicture now(flow, shot);
        const bool opened = !now.IsEmpty() && !open.IsEmpty() && DifferingIn(open, now, settled) == 0;
        open = now;
        return opened && flow.ShowsSignature(shot, "game");
    })) << "the level never opened\n" << flow.Report();
    ASSERT_TRUE(flow.WaitForScreen([&](const CScreenShot& shot) {
        const CLogicalPicture now(flow, shot);
        if (now.IsEmpty() || DifferingIn(open, now, watched) < MOVED_PIXELS)
            return false;
        flow.Keep(shot, "clouds-play-moved");
        return true;
    })) << "the play screen's clouds never moved\n" << flow.Report();
}

} // namespace E2E
