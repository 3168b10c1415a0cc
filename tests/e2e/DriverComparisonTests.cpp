// The three graphics drivers named in "Settings.xml" ("D3D8", "OpenGL" and the software driver
// "SFTW") compared on the same screens of the game: the idle main menu, the story book's first
// page, the story book's map before the third pack, and the play screen of level 1-2 once its walker
// has stopped at the web, with the game menu over it. Each driver runs the game in turn on the
// flow's Xvfb server from the same "Moravel.cfg"; the pictures are compared pairwise on the logical
// 800 x 600 screen with what may rightly differ masked.
//
// Tolerance: a pixel differs when one of its channels differs by more than CHANNEL_TOLERANCE; a
// pair passes while the differing pixels stay within a share of the compared ones. The drivers
// blend on different paths (the software rasteriser's fixed-point spans, Mesa behind the OpenGL and
// Direct3D 8 drivers), which moves a blended channel by a step or two: 8 of 255 allows that and
// still catches a wrong colour, a missing blend or swapped channels, which move a channel by far
// more. Every sprite library lies on square sheets whose side is a power of two, which both
// hardware drivers upload as they are: all three drivers draw the sheets' own pixels, and every
// screen compared comes out alike to the channel tolerance (no pixel of the menu, the page, the map
// or the play screen differs; SHARE: 0.1 %). Before the sheets, the hardware drivers resampled every
// picture whose sides were not powers of two and the edges of text and thin frames came out softer:
// 0.5 to 0.9 % of the menu's compared pixels and 0.8 % of the page's differed. A picture missing,
// misplaced, drawn in a wrong colour or under what it should lie over adds its whole area: the
// tool bar's background is 15 % of the play screen's compared pixels and one tool button's picture
// 2.8 %; the main dialog's panel is near 20 % of the menu's; the stops and paths that the map lost
// when its sheets were drawn in the order of their textures, 0.4 % of the map's.
#include "tests/e2e/DriverComparison.h"
#include "tests/e2e/FlowSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <map>

namespace E2E
{
namespace
{

// Each test starts the game three times under the sanitizers, twice on Mesa's software OpenGL.
constexpr int FLOW_TYPICAL_SECONDS = 120;

constexpr int CHANNEL_TOLERANCE = 8;
// The pages of each chapter of the shipped data (data/game/levels.txt).
constexpr int SHIPPED_CHAPTER_PAGES = 2;
constexpr double SHARE = 0.001;

// The driver's name in the log line of its start.
const std::map<std::string, std::string> LONG_NAMES = {
    {"D3D8", "Direct3D 8"}, {"OpenGL", "OpenGL"}, {"SFTW", "Software Emulation"}};

// Starts the game on the driver from the profile's configuration and waits for the main menu.
void StartOn(CFlow& flow, const std::string& driver, const std::string& config)
{
    flow.WriteSettings(DriverGraphics(driver));
    flow.WriteConfig(config);
    flow.Start();
    ASSERT_TRUE(ReachMainMenu(flow)) << driver << "\n" << flow.Report();
    EXPECT_NE(flow.Log().find("Initializing Graphic Driver '" + LONG_NAMES.at(driver) + "'"), std::string::npos)
        << flow.Report();
}

// Parks the mouse and waits until two captures in a row agree outside the mask: the screen has
// settled (fades and scenes ended, the ready word gone, the walker standing, the view no longer
// gliding). Each capture is of a frame the game drew at least half a second after the one before
// (NextFrame): two captures of one frame that a busy machine held would tell nothing. The last
// picture, kept beside the other captures for a failing check; an empty one when the screen kept
// changing until the flow's limit or the game ended.
CLogicalPicture WaitUntilStill(CFlow& flow, const CMask& mask, const std::string& name)
{
    CLogicalPicture last, still;
    WaitForFrames(flow, [&](const CScreenShot& shot) {
        CLogicalPicture now(flow, shot);
        if (!now.IsEmpty() && !last.IsEmpty() && Compare(last, now, mask, 0).differing == 0)
        {
            flow.Keep(shot, "drivers-" + name);
            still = now;
            return true;
        }
        last = now;
        return false;
    }, 0, 0.5);
    return still;
}

// The pixels of a rectangle of the logical screen that differ between two pictures.
int DifferingIn(const CLogicalPicture& a, const CLogicalPicture& b, const SRect& rect)
{
    int differing = 0;
    for (int y = std::max(rect.y, 0); y < std::min(rect.y + rect.h, CLogicalPicture::HEIGHT); ++y)
        for (int x = std::max(rect.x, 0); x < std::min(rect.x + rect.w, CLogicalPicture::WIDTH); ++x)
            differing += a.Pixel(x, y) != b.Pixel(x, y) ? 1 : 0;
    return differing;
}

// Captures the still screen until the blinking rectangle has shown itself otherwise than in `still`
// and a few captures have passed: every one of them equals `still` outside the mask, so that nothing
// but what blinks comes and goes from frame to frame. However long a busy machine takes for them,
// up to the flow's limit.
void ExpectOnlyTheBlinkChanges(CFlow& flow, const CLogicalPicture& still, const CMask& mask, const SRect& blinking)
{
    constexpr int FEWEST_CAPTURES = 6;
    int captures = 0;
    bool blinked = false;
    const bool seen = flow.WaitForScreen([&](const CScreenShot& shot) {
        const CLogicalPicture now(flow, shot);
        if (now.IsEmpty())
            return false;
        ++captures;
        const SDifference elsewhere = Compare(still, now, mask, 0);
        EXPECT_EQ(elsewhere.differing, 0) << "capture " << captures << ": " << Describe(elsewhere, still, now);
        blinked = blinked || DifferingIn(still, now, blinking) > 0;
        return blinked && captures >= FEWEST_CAPTURES;
    });
    EXPECT_TRUE(seen) << (blinked ? "too few captures" : "the blinking part never changed") << "\n" << flow.Report();
}

// The bottom bar's niche (its layout's rectangle, the gold ring around the well included) holds a
// picture: the empty well is dark, no channel above 0x3a, and the waiting relic lights a good part
// of it. Told by what the niche shows, not by a change from an earlier capture, which a busy
// machine can take after the relic has come.
bool NicheHoldsAPicture(const CLogicalPicture& picture, const SRect& niche)
{
    constexpr int RING = 8;
    constexpr uint32_t LIT = 0x60;
    int points = 0, lit = 0;
    for (int y = niche.y + RING; y < niche.y + niche.h - RING; ++y)
        for (int x = niche.x + RING; x < niche.x + niche.w - RING; ++x, ++points)
        {
            const uint32_t colour = picture.Pixel(x, y);
            lit += std::max({colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF}) > LIT ? 1 : 0;
        }
    return points > 0 && lit > points / 8;
}

// Every pair of drivers within the tolerance.
void ExpectAlike(const std::array<CLogicalPicture, 3>& pictures, const CMask& mask, double share,
                 const std::string& screen)
{
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
        {
            SCOPED_TRACE(screen + ": " + DRIVERS[a] + " against " + DRIVERS[b]);
            ASSERT_FALSE(pictures[a].IsEmpty() || pictures[b].IsEmpty());
            const SDifference difference = Compare(pictures[a], pictures[b], mask, CHANNEL_TOLERANCE);
            // The figures of a passing run too, for the tolerance's bounds.
            std::cout << screen << ": " << DRIVERS[a] << " against " << DRIVERS[b] << ": "
                      << Describe(difference, pictures[a], pictures[b]) << std::endl;
            EXPECT_LE(difference.Share(), share) << Describe(difference, pictures[a], pictures[b]);
            // The mask leaves a good part of the screen to compare.
            EXPECT_GT(difference.compared, CLogicalPicture::WIDTH * CLogicalPicture::HEIGHT / 8);
        }
}

TEST(Drivers, IdleMainMenuAndStoryBookPageLookAlike)
{
    CFlow flow{FlowLimit(FLOW_TYPICAL_SECONDS)};
    // A player at the first level: Play opens the story book.
    const std::string config = ProfileText("ANNA", 0, 0, 3) + "current 0\n";
    CMask menuMask;
    menuMask.AddManifestRegions(flow.Manifest(), "mainmenu", "differs");
    menuMask.AddParkedCursor();
    // The page's picture fades in slowly and differently far on each run.
    CMask bookMask;
    bookMask.AddManifestRegions(flow.Manifest(), "history", "animated");
    bookMask.AddParkedCursor();
    std::array<CLogicalPicture, 3> menus, pages;
    for (int d = 0; d < 3; ++d)
    {
        SCOPED_TRACE(DRIVERS[d]);
        ASSERT_NO_FATAL_FAILURE(StartOn(flow, DRIVERS[d], config));
        // Two captures alike tell a still screen only of a game that drew between them: a busy
        // machine can hold a frame of the opening for longer. The cursor tells that it has ended.
        flow.Park();
        ASSERT_TRUE(flow.WaitForScreen([&](const CScreenShot& shot) { return ShowsParkedCursor(flow, shot); }))
            << "the menu's opening never ended\n" << flow.Report();
        menus[d] = WaitUntilStill(flow, menuMask, std::string("menu-") + DRIVERS[d]);
        ASSERT_FALSE(menus[d].IsEmpty()) << "the menu never stood still\n" << flow.Report();
        ASSERT_TRUE(ClickUntilShown(flow, "mainmenu_dlg", 1001, "history") && flow.WaitForSignature("pager_dlg"))
            << flow.Report();
        // The book fades in from black.
        pages[d] = WaitUntilStill(flow, bookMask, std::string("book-") + DRIVERS[d]);
        ASSERT_FALSE(pages[d].IsEmpty()) << "the book never stood still\n" << flow.Report();
        flow.Kill();
    }
    ExpectAlike(menus, menuMask, SHARE, "the idle main menu");
    ExpectAlike(pages, bookMask, SHARE, "the story book's first page");
}

// A player who has finished the second pack: the third pack's chapter ends on the map of the journey
// so far, the paths of packs 1 and 2 drawn over the map, the stops passed over them and the current
// stop blinking. The map, the paths and the stops lie on different sheets of the book's library and
// one batch queues them: every driver stacks them as queued. The current stop is masked from the
// comparison; on each driver it comes and goes while the rest of the map stands.
TEST(Drivers, StoryBookMapBeforeTheThirdPackLooksAlikeAndOnlyItsCurrentStopBlinks)
{
    // The shipped data: three packs, each with its chapter and path.
    CFlow flow{FlowLimit(FLOW_TYPICAL_SECONDS), EDataSet::Shipped};
    const std::string config = ProfileText("ANNA", 2, 0, 3) + "current 0\n";
    const SRect current = Grown(LayoutRect("history.txt", "points2", "point3"), 2);
    CMask mask;
    mask.Add(current, "the current stop, which blinks");
    mask.AddParkedCursor();
    std::array<CLogicalPicture, 3> maps;
    for (int d = 0; d < 3; ++d)
    {
        SCOPED_TRACE(DRIVERS[d]);
        ASSERT_NO_FATAL_FAILURE(StartOn(flow, DRIVERS[d], config));
        // Play asks whether to continue; the pack's first level opens its chapter.
        ASSERT_TRUE(ClickUntilShown(flow, "mainmenu_dlg", 1001, "continue_dlg")) << flow.Report();
        ASSERT_TRUE(ClickUntil(flow, "continue_dlg", 1002, [&] { return flow.WaitForSignature("history", 1); }))
            << flow.Report();
        // The chapter's two pages, then the map.
        std::string why;
        ASSERT_TRUE(flow.WaitForSignature("pager_dlg")) << flow.Report();
        CScreenShot page = RestingPage(flow, nullptr, 0, &why);
        for (int turn = 0; turn < SHIPPED_CHAPTER_PAGES && !page.IsEmpty(); ++turn)
            page = TurnPage(flow, page, &why);
        ASSERT_FALSE(page.IsEmpty()) << why << "\n" << flow.Report();
        // The paths draw themselves one after the other, then the map stands.
        maps[d] = WaitUntilStill(flow, mask, std::string("map3-") + DRIVERS[d]);
        ASSERT_FALSE(maps[d].IsEmpty()) << "the map never stood still\n" << flow.Report();
        ExpectOnlyTheBlinkChanges(flow, maps[d], mask, current);
        flow.Kill();
    }
    ExpectAlike(maps, mask, SHARE, "the story book's map before the third pack");
}

// The masks of the play screen of 1-2 but for its field: what the drivers rightly draw otherwise and
// what animates.
void AddPlayScreenMasks(CFlow& flow, CMask& mask)
{
    mask.AddManifestRegions(flow.Manifest(), "game", "differs");
    // The idle figure is centred on its place and larger than it.
    mask.Add(Grown(LayoutRect("game.txt", "top_menu", "budda"), 8), "the heads-up display's idle figure");
    // The clock's picture turns, the time bar falls with the sand running over it and the time
    // line's particles rise from it; the line is drawn from the clock's left to the screen's edge.
    const SRect clock = LayoutRect("game.txt", "top_menu", "time_indicator");
    mask.Add({clock.x - 8, 0, CLogicalPicture::WIDTH - (clock.x - 8), clock.y + clock.h + 16},
             "time_indicator, time_anim, the time bar and its particles");
    mask.Add(Grown(LayoutRect("game.txt", "top_menu", "score_area"), 2), "the score");
    // The level's fire burns at the bottom-left corner of the screen.
    const SRect fire = LayoutRect("level1.txt", "anim", "fire");
    mask.Add(Grown(fire, 80), "the level's fire");
    mask.AddParkedCursor();
}

// 1-2 of the test data: the walker finds the relic's first piece on her way and stops at the web,
// which nothing burns; the piece behind the web never comes. The play screen once it stands: over
// the bottom bar the relic waits in its niche for that piece, the heads-up display shows the relic's
// gauge half full; the field is masked (its deal is random). Then the game menu over the field: its
// panel, question and buttons over the dimmed screen, the field around it masked.
TEST(Drivers, PlayScreenOfLevel1_2WithARelicWaitingInTheBarAndTheGameMenuOverTheFieldLookAlike)
{
    CFlow flow{FlowLimit(FLOW_TYPICAL_SECONDS)};
    // A player at 1-2.
    const std::string config = ProfileText("ANNA", 0, 1, 3) + "current 0\n";
    // The field where the view centred it on the walker's start cell: the ten columns of 1-2 have
    // no middle one, and the centre of the window it chose puts the field half a cell (cells are 40
    // pixels wide) right of the view's rectangle. The view holds still while she walks inside it.
    // A few pixels more on each side for the smoothed edges of what stands on its border cells.
    constexpr int HALF_CELL = 20;
    constexpr int EDGE = 4;
    const SRect view = LayoutRect("game.txt", "scroll", "outer_scroll");
    const SRect field = {view.x + HALF_CELL - EDGE, view.y, view.w + 2 * EDGE, view.h};
    CMask play;
    AddPlayScreenMasks(flow, play);
    play.Add(field, "the field (the deal is random), the walker and her way, the web and its blinking stop");
    const SRect menu = LayoutRect("game.txt", "gamemenu_dlg", "gamemenu_dlg");
    CMask overField;
    AddPlayScreenMasks(flow, overField);
    constexpr int CORNER = 12;
    for (const int x : {menu.x, menu.x + menu.w - CORNER})
        for (const int y : {menu.y, menu.y + menu.h - CORNER})
            overField.Add({x, y, CORNER, CORNER}, "the panel's rounded corner over the field");
    // The field's parts beside and below the panel, whose picture leaves a few pixels of its
    // rectangle clear at its edges.
    constexpr int PANEL_EDGE = 6;
    overField.Add({field.x, field.y, menu.x + PANEL_EDGE - field.x, field.h}, "the field left of the game menu");
    overField.Add({menu.x + menu.w - PANEL_EDGE, field.y, field.x + field.w - menu.x - menu.w + PANEL_EDGE, field.h},
                  "the field right of the game menu");
    overField.Add({field.x, menu.y + menu.h - PANEL_EDGE, field.w, field.y + field.h - menu.y - menu.h + PANEL_EDGE},
                  "the field below the game menu");
    // The relic's niche in the bottom bar.
    const SRect niche = LayoutRect("game.txt", "top_menu", "tool_pos");
    std::array<CLogicalPicture, 3> plays, menus;
    for (int d = 0; d < 3; ++d)
    {
        SCOPED_TRACE(DRIVERS[d]);
        ASSERT_NO_FATAL_FAILURE(StartOn(flow, DRIVERS[d], config));
        // Play asks whether to continue at 1-2.
        ASSERT_TRUE(ContinueToPlay(flow)) << flow.Report();
        ASSERT_TRUE(flow.WaitForScreen([&](const CScreenShot& shot) {
            const CLogicalPicture now(flow, shot);
            return !now.IsEmpty() && NicheHoldsAPicture(now, niche);
        })) << "no relic came to the bottom bar\n" << flow.Report();
        plays[d] = WaitUntilStill(flow, play, std::string("play-") + DRIVERS[d]);
        ASSERT_FALSE(plays[d].IsEmpty()) << "the play screen never stood still\n" << flow.Report();
        ASSERT_TRUE(OpenGameMenu(flow)) << flow.Report();
        menus[d] = WaitUntilStill(flow, overField, std::string("gamemenu-") + DRIVERS[d]);
        ASSERT_FALSE(menus[d].IsEmpty()) << "the game menu never stood still\n" << flow.Report();
        flow.Kill();
    }
    ExpectAlike(plays, play, SHARE, "the play screen of 1-2");
    ExpectAlike(menus, overField, SHARE, "the game menu over the field of 1-2");
}

} // namespace
} // namespace E2E
