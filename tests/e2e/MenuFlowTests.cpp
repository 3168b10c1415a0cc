// The main menu's options and players dialogs, and the game resumed after a quit.
#include "tests/e2e/FlowSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace E2E
{
namespace
{

// The volume sliders' thumb: the picture "slider" of the sample set is 24 pixels wide, and the
// game makes the slider's thumb as long as its picture (no arrows), so the track the thumb travels
// is the slider's width less 24.
constexpr int SLIDER_THUMB = 24;
constexpr uint32_t SLIDER_THUMB_COLOUR = 0xe0c040;

int TrackLength(const SRect& slider)
{
    return slider.w - SLIDER_THUMB;
}

// The left edge of a slider's thumb in logical pixels from the slider's left, or -1 when the
// thumb is not seen: the middle of the columns that show the thumb's colour (its diamond's
// outline is drawn in another colour) less half the thumb.
int ThumbOffset(CFlow& flow, const CScreenShot& shot, const SRect& slider)
{
    int first = -1, last = -1;
    for (int x = slider.x; x < slider.x + slider.w; ++x)
        for (int y = slider.y; y < slider.y + SLIDER_THUMB; ++y)
            if (SameColour(flow.LogicalPixel(shot, x, y), SLIDER_THUMB_COLOUR, 24))
            {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? -1 : (first + last + 1) / 2 - SLIDER_THUMB / 2 - slider.x;
}

// The thumb's offset once a capture shows it within a quarter of the thumb of `expected` (the
// position the slider puts it at), else, at the limit, the offset the last capture showed.
int ThumbOffsetNear(CFlow& flow, const SRect& slider, int expected)
{
    int offset = -1;
    flow.WaitForScreen([&](const CScreenShot& shot) {
        offset = ThumbOffset(flow, shot, slider);
        return offset >= 0 && std::abs(offset - expected) <= SLIDER_THUMB / 4;
    });
    return offset;
}

// The face of a toggle, away from its label and its lamp: what tells a ticked check box (drawn lit)
// from one that is not, in a capture that shows the game's cursor at a parking place, away from the
// toggle, whose hovered look differs from its plain one; 0 when it does not show it there.
uint32_t ButtonFace(CFlow& flow, const CScreenShot& shot, const SRect& button)
{
    for (int place = 0; place < CFlow::PARKING_PLACES; ++place)
        if (ShowsParkedCursor(flow, shot, place))
            return flow.LogicalPixel(shot, button.x + 8, button.y + 8);
    return 0;
}

// The face of the toggle once a capture shows the parked cursor; 0 when none does until the limit.
uint32_t ButtonFace(CFlow& flow, const SRect& button)
{
    uint32_t face = 0;
    flow.WaitForScreen([&](const CScreenShot& shot) { return (face = ButtonFace(flow, shot, button)) != 0; });
    return face;
}

std::string Profiles(const std::vector<std::string>& names, int current, int pack = 0, int level = 1)
{
    std::string text = "fullscreen 0\nmusic_volume 0.5\n";
    for (const std::string& name : names)
        text += ProfileText(name, pack, level, 3, 40);
    return text + "current " + std::to_string(current) + "\n";
}

} // namespace

// The music slider dragged to 29 of 100 and full screen ticked; OK saves 0.29 and full screen.
// Started again with a "Settings.xml" that leaves the screen mode to the options, the game comes up
// full screen on the 1024 x 768 desktop (its 800 x 600 picture scaled over the whole screen), and the
// options show the slider at 29 and the box ticked.
TEST(Flow, OptionsSavedAndShownAfterARestart)
{
    CFlow flow(FlowLimit(100));
    flow.WriteConfig(Profiles({"ANNA"}, 0));
    flow.Start();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    ASSERT_TRUE(ClickUntilShown(flow, "mainmenu_dlg", 1002, "options_dlg")) << flow.Report();

    const SRect music = flow.Manifest().Control("options_dlg", 1020);
    const SRect fullScreen = flow.Manifest().Control("options_dlg", 1003);
    const uint32_t unticked = ButtonFace(flow, fullScreen);
    // The thumb (the configuration's 0.5 puts its left edge at half the track) is pressed on the
    // track beside it, which takes it there by its middle, and dragged to where its left edge
    // starts position 29.
    const int track = TrackLength(music);
    // The thumb is seen by its diamond's colour, within a quarter of the thumb of where the slider
    // puts it; the saved volume is the exact check.
    EXPECT_NEAR(ThumbOffsetNear(flow, music, track * 50 / 100), track * 50 / 100, SLIDER_THUMB / 4) << flow.Report();
    const int target = (29 * track + 99) / 100;
    const int grip = music.x + SLIDER_THUMB / 2;
    // A drag the game missed (it saw the button up at each of its input polls) is made again: from
    // the track beside the thumb to the same point, it ends with the thumb at the target wherever
    // the thumb began.
    bool moved = false;
    while (!moved && !flow.TimedOut() && flow.IsRunning())
    {
        flow.DragAt(grip + target + 20, music.CentreY(), grip + target, music.CentreY());
        moved = flow.WaitForScreen([&](const CScreenShot& shot) {
            return std::abs(ThumbOffset(flow, shot, music) - target) <= SLIDER_THUMB / 4;
        }, CLICK_EFFECT_SECONDS);
    }
    EXPECT_TRUE(moved) << "the drag did not move the thumb\n" << flow.Report();
    // The toggle is pressed again only while the game, after the press, shows it as it was: a second
    // press it took would untick it.
    ASSERT_TRUE(ClickUntil(
        flow, "options_dlg", 1003, [&] { return !SameColour(ButtonFace(flow, fullScreen), unticked, 8); },
        [&](const CScreenShot& shot) {
            const uint32_t face = ButtonFace(flow, shot, fullScreen);
            return face != 0 && SameColour(face, unticked, 8);
        }))
        << ColourText(unticked) << "\n" << flow.Report();
    const uint32_t ticked = ButtonFace(flow, fullScreen);
    ASSERT_TRUE(ClickUntilGone(flow, "options_dlg", 1002)) << flow.Report();

    // OK saves at once; the display goes full screen.
    ASSERT_TRUE(flow.WaitForConfig(
        [](const SConfigState& saved) { return std::fabs(saved.musicVolume - 0.29f) < 1e-4f; }))
        << "thumb dragged to " << target << " of " << track << "\n"
        << (flow.HasConfig() ? flow.ReadConfig().text : std::string()) << flow.Report();
    SConfigState config = flow.ReadConfig();
    EXPECT_NEAR(config.musicVolume, 0.29f, 1e-4f) << config.text;
    EXPECT_TRUE(config.fullScreen);
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    EXPECT_EQ(QuitFromMainMenu(flow), 0) << flow.Report();
    config = flow.ReadConfig();
    EXPECT_NEAR(config.musicVolume, 0.29f, 1e-4f) << config.text;
    EXPECT_TRUE(config.fullScreen);

    // "Off" would override the options at each start; without the attribute they decide.
    flow.WriteSettings("driver=\"SFTW\" max_fps=\"60\" window_width=\"800\" window_height=\"600\"");
    flow.Start();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    const SWindow window = flow.Window();
    EXPECT_EQ(window.w, 1024);
    EXPECT_EQ(window.h, 768);
    ASSERT_TRUE(ClickUntilShown(flow, "mainmenu_dlg", 1002, "options_dlg")) << flow.Report();
    // Position 29 puts the thumb's left edge at 29 hundredths of the track (whole pixels).
    EXPECT_NEAR(ThumbOffsetNear(flow, music, 29 * track / 100), 29 * track / 100, SLIDER_THUMB / 4) << flow.Report();
    EXPECT_TRUE(SameColour(ButtonFace(flow, fullScreen), ticked, 8)) << flow.Report();
    ASSERT_TRUE(ClickUntilGone(flow, "options_dlg", 1001)) << flow.Report();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    EXPECT_EQ(QuitFromMainMenu(flow), 0) << flow.Report();
}

// Four players: a fifth is refused (no name dialog), a delete saves at once; the quit ends with
// status 0 and saves; started again, Play offers to continue, and continuing opens the saved level
// without the story book.
TEST(Flow, PlayersFullThenDeleteQuitAndResume)
{
    CFlow flow(FlowLimit(100));
    flow.WriteConfig(Profiles({"ANNA", "BERT", "CARL", "DORA"}, 3));
    flow.Start();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    ASSERT_TRUE(ClickUntilShown(flow, "mainmenu_dlg", 1004, "players_dlg")) << flow.Report();

    // The dialog's colour shows once it has faded in and takes input. "new" offers no fifth player:
    // the delete pressed after it takes effect, which it could not behind a name dialog (modal from
    // its first frame), so by then the game has answered "new" without one.
    flow.Click("players_dlg", 1006);
    bool named = false;
    // The current player, DORA, goes; the row above her becomes current, and the file is saved. The
    // delete is pressed again only while the file still holds four players (the game saves as it
    // deletes) under the players dialog: a second press it took would delete CARL too.
    ASSERT_TRUE(ClickUntil(
        flow, "players_dlg", 1002,
        [&] {
            named = named || flow.ShowsSignature("editname_dlg");
            return flow.WaitForConfig([](const SConfigState& saved) { return saved.profiles.size() == 3; }, 1);
        },
        [&](const CScreenShot& shot) {
            try
            {
                return flow.ShowsSignature(shot, "players_dlg") && flow.ReadConfig().profiles.size() == 4;
            }
            catch (const std::exception&)
            {
                return false; // read while the game writes it
            }
        }))
        << (named ? "a fifth player was offered\n" : "") << flow.Report();
    EXPECT_FALSE(named) << "a fifth player was offered\n" << flow.Report();
    EXPECT_TRUE(flow.ShowsSignature("players_dlg"));
    SConfigState config = flow.ReadConfig();
    ASSERT_EQ(config.profiles.size(), 3u);
    EXPECT_EQ(config.profiles[0].name, "ANNA");
    EXPECT_EQ(config.profiles[2].name, "CARL");
    EXPECT_EQ(config.current, 2) << config.text;

    ASSERT_TRUE(ClickUntilGone(flow, "players_dlg", 1001)) << flow.Report();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    EXPECT_EQ(QuitFromMainMenu(flow), 0) << flow.Report();
    EXPECT_NE(flow.Log().find("OnCreateDestroy"), std::string::npos) << flow.Report();
    config = flow.ReadConfig();
    EXPECT_EQ(config.profiles.size(), 3u) << config.text;
    EXPECT_EQ(config.current, 2) << config.text;

    // Resumed: CARL is at 1-2 with progress, so Play asks first; continue goes straight to the level.
    flow.Start();
    ASSERT_TRUE(ReachMainMenu(flow)) << flow.Report();
    ASSERT_TRUE(ClickUntilShown(flow, "mainmenu_dlg", 1001, "continue_dlg")) << flow.Report();
    ASSERT_TRUE(ClickUntilGone(flow, "continue_dlg", 1002)) << flow.Report();
    // The book is told by its picture and its pager together: one point's colour alone can come
    // by in a frame of the screens' fades.
    bool book = false;
    ASSERT_TRUE(flow.WaitForScreen([&](const CScreenShot& shot) {
        if (!book && flow.ShowsSignature(shot, "history") && flow.ShowsSignature(shot, "pager_dlg"))
        {
            book = true;
            flow.Keep(shot, "PlayersFullThenDeleteQuitAndResume-book");
        }
        return flow.ShowsSignature(shot, "game");
    })) << flow.Report();
    EXPECT_FALSE(book) << "the story book came before the saved level";
    config = flow.ReadConfig();
    EXPECT_EQ(config.profiles[2].pack, 0);
    EXPECT_EQ(config.profiles[2].level, 1);
    flow.Kill();
}

} // namespace E2E
