// The shipped data set played by input like a new player meets it: the story book's first chapter,
// the map, level 1-1 started, its tip closed and won by the flow's own swaps; a level of the first
// pack running out of time; the closing chapter with its finish. The captures of the screens must
// differ where their pictures do.
#include "game/field/PlayerProfile.h"
#include "tests/e2e/FieldReader.h"
#include "tests/e2e/FlowSteps.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace E2E
{
namespace
{

// The book's pages from the one showing on: `count` pages at rest, each turned with "next" and kept
// as <name><n>.png; fewer when a page does not come.
std::vector<CScreenShot> ReadPages(CFlow& flow, int count, const std::string& name)
{
    std::vector<CScreenShot> pages;
    while (int(pages.size()) < count)
    {
        std::string why;
        const CScreenShot shot = pages.empty() ? RestingPage(flow, nullptr, 0, &why) : TurnPage(flow, pages.back(), &why);
        if (shot.IsEmpty())
        {
            ADD_FAILURE() << "page " << pages.size() + 1 << " did not come to rest: " << why;
            break;
        }
        flow.Keep(shot, name + std::to_string(pages.size() + 1));
        pages.push_back(shot);
    }
    return pages;
}

// Closes an open tip with its OK; true when one was open.
bool CloseTip(CFlow& flow, const CFieldReader& field, const CScreenShot& shot)
{
    int x = 0, y = 0;
    if (!field.FindTipButton(shot, x, y))
        return false;
    flow.ClickAt(x, y);
    return true;
}

// Sees every capture a step takes while it waits on the screen (null: none).
typedef std::function<void(const CScreenShot&)> Watch;

// The field read twice alike, the figures at rest, in two frames the game drew one after the other
// (WaitForFrames); false at `seconds`.
bool FieldAtRest(CFlow& flow, CFieldReader& field, double seconds, const Watch& watch = nullptr)
{
    std::string previous;
    return WaitForFrames(flow, [&](const CScreenShot& shot) {
        if (watch)
            watch(shot);
        if (flow.ShowsSignature(shot, "stat_dlg"))
            return true;
        const std::string now = field.Read(shot) ? field.Text() : std::string();
        const bool same = !now.empty() && now == previous;
        previous = now;
        return same;
    }, seconds);
}

// Frames a swap's clicks are given to move the field before the flow takes the swap as not begun:
// the game starts it at its next tick. Each frame counted is one the game drew after it had seen
// the clicks, the second a fifth of a second or more after the first (WaitForFrames).
constexpr int SWAP_START_FRAMES = 2;

// What came of a swap's clicks.
struct SSwapMade
{
    // The swap's cells show other figures, or are covered (the walker went on over them): the
    // swap was made.
    bool m_bMade = false;
    // Both show other figures: no cell is left selected.
    bool m_bSeen = false;
};

// A swap made by two clicks, the right button first when the last swap may have left a cell
// selected (a click beside a selected cell exchanges with that cell). Waits until the field reads
// otherwise than before the clicks (or SWAP_START_FRAMES have passed) and then twice alike, for
// CLICK_EFFECT_SECONDS at most (a cascade that goes on longer is read again by the caller);
// `rest` is the last capture (the statistics, when they came).
SSwapMade MakeSwap(CFlow& flow, CFieldReader& field, const SSwap& swap, bool dropSelection, CScreenShot& rest,
                   const Watch& watch = nullptr)
{
    const int fromX = field.CentreX(swap.m_From.x), fromY = field.CentreY(swap.m_From.y);
    const int toX = field.CentreX(swap.m_To.x), toY = field.CentreY(swap.m_To.y);
    const int from = field.Kind(swap.m_From.x, swap.m_From.y);
    const int to = field.Kind(swap.m_To.x, swap.m_To.y);
    const std::string before = field.Text();
    if (dropSelection)
        flow.ClickAt(fromX, fromY, 3);
    flow.ClickAt(fromX, fromY);
    flow.ClickAt(toX, toY);
    int frames = 0;
    bool changed = false;
    std::string previous;
    const bool settled = WaitForFrames(flow, [&](const CScreenShot& shot) {
        if (watch)
            watch(shot);
        rest = shot;
        if (flow.ShowsSignature(shot, "stat_dlg"))
            return true;
        const std::string now = field.Read(shot) ? field.Text() : std::string();
        changed = changed || now != before || ++frames >= SWAP_START_FRAMES;
        const bool same = changed && !now.empty() && now == previous;
        previous = now;
        return same;
    }, CLICK_EFFECT_SECONDS);
    SSwapMade made;
    if (!settled || flow.ShowsSignature(rest, "stat_dlg"))
    {
        made.m_bMade = made.m_bSeen = settled;
        return made;
    }
    const int fromNow = field.Kind(swap.m_From.x, swap.m_From.y);
    const int toNow = field.Kind(swap.m_To.x, swap.m_To.y);
    made.m_bMade = fromNow != from || toNow != to;
    made.m_bSeen = made.m_bMade && fromNow >= 0 && toNow >= 0;
    return made;
}

// One player, MIRA, at `level` of `pack`, in a window. With `tipsSeen` every tip is marked as shown,
// as for a player who has met them all: none opens over what the flow watches.
std::string OneProfile(int pack, int level, int lives, int score = 0, bool tipsSeen = false)
{
    std::string hints;
    if (tipsSeen)
    {
        hints = "  hints";
        for (int id = 0; id < CPlayerProfile::HINT_COUNT; ++id)
            hints += " " + std::to_string(id);
        hints += "\n";
    }
    return "fullscreen 0\n" + ProfileText("MIRA", pack, level, lives, score) + hints + "current 0\n";
}

// What came of playing by swaps.
struct SPlay
{
    int m_nTips = 0;
    int m_nSwaps = 0;
    int m_nMade = 0;
    // A line a swap, for a report.
    std::string m_Played;
    CScreenShot m_FirstTip;
};

// Plays the level on the screen like a player: closes the tips, makes the swap the field reader
// chooses, and again, until the statistics show, `done` holds after the capture it last saw (it
// sees every capture the play takes), the game ends or the flow's limit has passed. The first tip
// is kept as `firstTipName` (if one is given) as it comes, whatever comes of the level.
SPlay PlayBySwaps(CFlow& flow, CFieldReader& field, const std::function<bool(const CScreenShot&)>& done,
                  const std::string& firstTipName = std::string())
{
    SPlay play;
    bool selected = false, finished = false, waitShown = false;
    double quietSince = flow.Elapsed();
    const Watch watch = [&](const CScreenShot& seen) { finished = done(seen) || finished; };
    CScreenShot shot;
    while (!flow.TimedOut() && flow.IsRunning())
    {
        if (shot.IsEmpty())
        {
            shot = flow.Capture();
            watch(shot);
        }
        if (flow.ShowsSignature(shot, "stat_dlg") || finished)
            break;
        if (CloseTip(flow, field, shot))
        {
            if (play.m_nTips++ == 0)
            {
                play.m_FirstTip = shot;
                if (!firstTipName.empty())
                    flow.Keep(shot, firstTipName);
            }
            shot = CScreenShot();
            continue;
        }
        SSwap swap;
        const bool read = field.Read(shot);
        if (!read || !field.ChooseSwap(swap))
        {
            // A wait without a swap is told every ten seconds, so that a report shows where the
            // time went; the first time with the field as read and the capture it was read from.
            if (flow.Elapsed() >= quietSince + 10.0)
            {
                std::ostringstream line;
                line << int(flow.Elapsed()) << " s: " << (read ? "no swap to choose" : "no field read") << " since "
                     << int(quietSince) << " s\n";
                if (!waitShown)
                {
                    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
                    line << field.Text() << "  read from "
                         << flow.Keep(shot, std::string(test ? test->name() : "play") + "-wait-" +
                                                std::to_string(int(flow.Elapsed())))
                         << "\n";
                    waitShown = true;
                }
                play.m_Played += line.str();
                std::cout << line.str() << std::flush;
                quietSince = flow.Elapsed();
            }
            FieldAtRest(flow, field, CLICK_EFFECT_SECONDS, watch);
            shot = CScreenShot();
            continue;
        }
        const double start = flow.Elapsed();
        const std::string chosenOn = field.Text();
        const bool hinted = field.ChoseHint();
        const SSwapMade result = MakeSwap(flow, field, swap, selected, shot, watch);
        quietSince = flow.Elapsed();
        waitShown = false;
        const bool made = result.m_bMade;
        selected = !result.m_bSeen;
        ++play.m_nSwaps;
        play.m_nMade += made ? 1 : 0;
        std::ostringstream line;
        line << int(start) << " s: " << swap.m_From.x << "," << swap.m_From.y << "-" << swap.m_To.x << ","
             << swap.m_To.y
             << (hinted                 ? " shown by the game's hint"
                 : swap.m_bHold         ? " over the holding ground"
                 : swap.m_bSetsUpHold   ? " setting up the holding ground"
                 : swap.m_nUrgent > 0   ? " over the way's ground"
                                        : "")
             << (made ? "" : " (not made)") << ", " << int(flow.Elapsed() - start) << " s\n";
        if (!made)
            line << "  chosen on\n" << chosenOn << "  then\n" << field.Text();
        play.m_Played += line.str();
        std::cout << line.str() << std::flush;
    }
    return play;
}

// The rectangle of an object of the play screen's layout source (data/game/place/game.txt).
SRect LayoutRect(const std::string& object)
{
    const std::string source = Tests::CTestFolder::Read(CFlow::SourceFolder() + "/data/game/place/game.txt");
    std::smatch match;
    if (!std::regex_search(source, match,
                           std::regex("object (?:sprite|point) " + object + " at=([0-9]+),([0-9]+) size=([0-9]+),([0-9]+)")))
        throw std::runtime_error("place/game.txt has no object " + object);
    return SRect{std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4])};
}

// The mean brightness of a rectangle of the logical screen in a capture.
double Brightness(const CScreenShot& shot, const SRect& rect)
{
    double sum = 0;
    int count = 0;
    for (int y = rect.y; y < rect.y + rect.h; ++y)
        for (int x = rect.x; x < rect.x + rect.w; ++x, ++count)
        {
            const uint32_t colour = shot.LogicalPixel(x, y);
            sum += 0.3 * double(colour >> 16 & 0xFF) + 0.59 * double(colour >> 8 & 0xFF) + 0.11 * double(colour & 0xFF);
        }
    return count > 0 ? sum / count : 0;
}

} // namespace

// A new player: the name typed, the first chapter's two pages and the map, 1-1 started, its tip
// closed, and the level won by swaps the flow reads off the screen, aiming at the ground on the
// walker's way; the statistics closed save the progress at 1-2.
TEST(Flow, ShippedStoryBookMapAndFirstWinByInput)
{
    CFlow flow(FlowLimit(180), EDataSet::Shipped);
    flow.Start();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    const CScreenShot menu = flow.Capture();
    ASSERT_TRUE(ClickUntilShown(flow, "mainmenu_dlg", 1001, "editname_dlg")) << flow.Report();
    ASSERT_TRUE(TypeInto(flow, "editname_dlg", 1003, "mira")) << flow.Report();
    ASSERT_TRUE(ClickUntilGone(flow, "editname_dlg", 1002)) << flow.Report();

    // The first chapter: two pages, then the map.
    ASSERT_TRUE(flow.WaitForSignature("pager_dlg")) << flow.Report();
    const std::vector<CScreenShot> pages = ReadPages(flow, 3, "ShippedChapter1-");
    ASSERT_EQ(pages.size(), 3u) << flow.Report();
    const CScreenShot& page1 = pages[0];
    const CScreenShot& page2 = pages[1];
    const CScreenShot& map = pages[2];
    const SRect page = PageRect(flow);
    EXPECT_TRUE(flow.ShowsSignature(page1, "history"));
    EXPECT_GT(Difference(flow, page1, menu, page), PAGE_DIFFERENT);
    EXPECT_GT(Difference(flow, page2, page1, page), PAGE_TURNED);
    EXPECT_GT(Difference(flow, map, page1, page), PAGE_DIFFERENT);
    EXPECT_GT(Difference(flow, map, page2, page), PAGE_DIFFERENT);
    EXPECT_FALSE(flow.ShowsSignature(page1, "game"));

    // "play" on the map starts 1-1.
    ASSERT_TRUE(ClickUntil(flow, "pager_dlg", 1003, [&] { return flow.WaitForSignature("game", 2); })) << flow.Report();
    CFieldReader field(CFlow::SourceFolder() + "/data/game", 1, 1);
    ASSERT_TRUE(flow.WaitForScreen([&](const CScreenShot& shot) { return field.Read(shot); })) << flow.Report();
    const CScreenShot play = flow.Capture();
    flow.Keep(play, "ShippedPlay");
    EXPECT_FALSE(flow.ShowsSignature(play, "history"));
    EXPECT_GT(Difference(flow, play, map, page), PAGE_DIFFERENT);

    const double playing = flow.Elapsed();
    const SPlay play1 = PlayBySwaps(flow, field, [](const CScreenShot&) { return false; }, "ShippedTip");
    const int swaps = play1.m_nSwaps, made = play1.m_nMade, tips = play1.m_nTips;
    const std::string& played = play1.m_Played;
    ASSERT_TRUE(flow.ShowsSignature("stat_dlg")) << swaps << " swaps\n" << played << field.Text() << flow.Report();
    std::cout << "level 1-1 won " << int(flow.Elapsed() - playing) << " s after its start, by " << swaps
              << " swaps (" << made << " made)" << std::endl;
    // A tip came up and was closed; the level took the player's swaps (its ground holds the
    // walker until they clear it; how few matches a level may take is the recording test's).
    EXPECT_GE(tips, 1);
    EXPECT_GE(swaps, 3) << played;
    EXPECT_GE(made, 1) << played;

    ASSERT_TRUE(ClickUntilGone(flow, "stat_dlg", 1010)) << flow.Report();
    ASSERT_TRUE(flow.WaitForConfig([](const SConfigState& saved) {
        return saved.profiles.size() == 1 && saved.profiles[0].level == 1;
    })) << flow.Report();
    const SConfigState config = flow.ReadConfig();
    EXPECT_EQ(config.profiles[0].name, "MIRA");
    EXPECT_EQ(config.profiles[0].pack, 0);
    EXPECT_EQ(config.profiles[0].lives, 3) << config.text;
    flow.Kill();
}

// 1-5 played by input from a profile there that has met every tip (the bubbles open where the
// display changes, over the gauges and the slots), the heads-up display watched: the pickaxe bonuses
// that the falls line up fill the pickaxe's slot (its well shows the slot's colour from the bottom
// up), and the walker finds the first of the relic's three pieces, whose relic then waits for the
// others in the bottom bar's niche, clear of every gauge. The captures of the display are kept:
// at the start, with the slot filling, with the relic found.
TEST(Flow, ShippedHeadsUpDisplayShowsAFillingSlotAndAFoundRelicPiece)
{
    CFlow flow(FlowLimit(180), EDataSet::Shipped);
    flow.WriteConfig(OneProfile(0, 4, 3, 40, true));
    CFieldReader field(CFlow::SourceFolder() + "/data/game", 1, 5);
    flow.Start();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    ASSERT_TRUE(ContinueToPlay(flow)) << flow.Report();
    ASSERT_TRUE(flow.WaitForScreen([&](const CScreenShot& shot) { return field.Read(shot); })) << flow.Report();
    const CScreenShot start = flow.Capture();
    flow.Keep(start, "ShippedHud-start");

    // The bottom of the pickaxe slot's well, dark while the slot is empty and in the slot's colour
    // once it fills; the rim below it, which turns from bronze to gold when the slot is full; and
    // the middle of the niche. Captures with a tip open are passed over: the tip may cover them.
    const SRect slot = LayoutRect("bonus8");
    const SRect well{slot.x + 8, slot.y + slot.h - 14, slot.w - 16, 6};
    const SRect rim{slot.x + 10, slot.y + slot.h - 6, slot.w - 20, 2};
    const SRect pos = LayoutRect("tool_pos");
    const SRect niche{pos.CentreX() - 12, pos.CentreY() - 12, 24, 24};
    const double empty = Brightness(start, well), bronze = Brightness(start, rim), bare = Brightness(start, niche);
    CScreenShot filling, found;
    const SPlay play = PlayBySwaps(flow, field, [&](const CScreenShot& shot) {
        int x = 0, y = 0;
        if (!flow.ShowsSignature(shot, "game") || field.FindTipButton(shot, x, y))
            return false;
        if (filling.IsEmpty() && Brightness(shot, well) > empty + 40 && Brightness(shot, rim) < bronze + 25)
            filling = shot;
        if (found.IsEmpty() && Brightness(shot, niche) > bare + 50)
            found = shot;
        return !filling.IsEmpty() && !found.IsEmpty();
    });
    if (!filling.IsEmpty())
        flow.Keep(filling, "ShippedHud-filling");
    if (!found.IsEmpty())
        flow.Keep(found, "ShippedHud-relic");
    EXPECT_FALSE(filling.IsEmpty()) << "the pickaxe's slot never showed its fill; " << play.m_nSwaps << " swaps\n"
                                    << play.m_Played << flow.Report();
    EXPECT_FALSE(found.IsEmpty()) << "no relic waited in the niche; " << play.m_nSwaps << " swaps\n" << play.m_Played
                                  << flow.Report();
    // The machete's slot stays empty meanwhile (no machete is dealt): what changed in the pickaxe's
    // is its own fill.
    const SRect machete = LayoutRect("bonus1");
    const SRect other{machete.x + 8, machete.y + machete.h - 14, machete.w - 16, 6};
    if (!filling.IsEmpty())
    {
        EXPECT_LT(Brightness(filling, other), Brightness(start, other) + 20);
    }
    flow.Kill();
}

// 1-2's clock runs out while the flow only watches, for a player who has met every tip (a tip's
// bubble, fading in over the lives, would read as another number): the game's timer runs four
// times as fast ("timer_multiplier" of the flow's own "Settings.xml"; the shipped level is as it
// is), so the retry that follows has 75 seconds of its clock for the flow to open the game menu in.
// The quit through the game menu saves the profile a life lower.
// The flow waits for the number of lives the time-out leaves, whichever try it first sees: a busy
// machine can show the play screen after the first try's 37.5 seconds. That number is read first
// from the test variant's 1-2, whose clock outlasts the flow, for a player of two lives: the top
// bar is the shipped set's.
TEST(Flow, ShippedLevelTimesOut)
{
    CScreenShot twoLives;
    {
        CFlow variant(FlowLimit(40));
        variant.WriteConfig(OneProfile(0, 1, 2, 40, true));
        variant.Start();
        ASSERT_TRUE(ReachMainMenu(variant)) << variant.Report();
        ASSERT_TRUE(ContinueToPlay(variant)) << variant.Report();
        twoLives = SteadyLives(variant);
        ASSERT_FALSE(twoLives.IsEmpty()) << variant.Report();
    }
    CFlow flow(FlowLimit(90), EDataSet::Shipped);
    flow.WriteSettings(CFlow::DefaultGraphics(), "timer_multiplier=\"4\"");
    flow.WriteConfig(OneProfile(0, 1, 3, 40, true));
    CFieldReader field(CFlow::SourceFolder() + "/data/game", 1, 2);
    flow.Start();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    ASSERT_TRUE(ContinueToPlay(flow)) << flow.Report();
    ASSERT_TRUE(WaitForLives(flow, twoLives, [&](const CScreenShot& shot) { return CloseTip(flow, field, shot); }))
        << flow.Keep(twoLives, "ShippedLevelTimesOut-two") << "\n" << flow.Report();
    ASSERT_TRUE(LeaveLevelAndQuit(flow)) << flow.Report();
    const SConfigState config = flow.ReadConfig();
    ASSERT_EQ(config.profiles.size(), 1u) << config.text;
    EXPECT_EQ(config.profiles[0].lives, 2) << config.text;
    EXPECT_EQ(config.profiles[0].level, 1) << config.text;
}

// A profile at the last pack, the closing chapter without levels (written by the game's own
// profile writer): Play opens its two pages, the second with the finish, which marks the game
// complete and leads back to the main menu.
TEST(Flow, ShippedClosingChapterAndFinish)
{
    CFlow flow(FlowLimit(90), EDataSet::Shipped);
    flow.WriteConfig(OneProfile(3, 0, 3, 900));
    flow.Start();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    const CScreenShot menu = flow.Capture();
    // Play, and "continue" when the game asks.
    bool asked = false;
    ASSERT_TRUE(ClickUntil(flow, "mainmenu_dlg", 1001, [&] {
        return flow.WaitForScreen([&](const CScreenShot& shot) {
            asked = flow.ShowsSignature(shot, "continue_dlg");
            return asked || flow.ShowsSignature(shot, "pager_dlg");
        }, 1);
    })) << flow.Report();
    if (asked)
    {
        ASSERT_TRUE(ClickUntil(flow, "continue_dlg", 1002, [&] { return flow.WaitForSignature("pager_dlg", 1); }))
            << flow.Report();
    }
    const std::vector<CScreenShot> pages = ReadPages(flow, 2, "ShippedClosingChapter-");
    ASSERT_EQ(pages.size(), 2u) << flow.Report();
    const CScreenShot& closing = pages[0];
    const CScreenShot& last = pages[1];
    const SRect page = PageRect(flow);
    EXPECT_TRUE(flow.ShowsSignature(closing, "history"));
    EXPECT_GT(Difference(flow, closing, menu, page), PAGE_DIFFERENT);
    EXPECT_GT(Difference(flow, last, closing, page), PAGE_TURNED);
    EXPECT_FALSE(flow.ShowsSignature(closing, "game"));

    ASSERT_TRUE(ClickUntil(flow, "pager_dlg", 1004, [&] {
        return flow.WaitForConfig([](const SConfigState& saved) { return saved.profiles.at(0).completion == 1; }, 1);
    })) << flow.ReadConfig().text << flow.Report();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    EXPECT_EQ(QuitFromMainMenu(flow), 0) << flow.Report();
}

} // namespace E2E
