#pragma once
// Steps that several flows share: reaching the main menu, reading its welcome line, turning the
// story book's pages, waiting for a level's end. Each waits on what the game shows (signatures,
// the saved file, the process) and returns false (or fails the test) with the flow's report when
// the game does not get there within the flow's limit. A click whose effect does not show is
// given again: the game takes input only once a dialog has faded in, which a busy machine delays,
// and it sees a press only when it polls its input while the button is down.

#include "tests/e2e/FlowHarness.h"

#include <functional>
#include <string>

namespace E2E
{

// Seconds a step waits for the effect of one click before it looks whether to click again
// (ClickUntil): far beyond what a click takes to show on a machine ten times slower than a
// developer's. It paces the presses only, never decides whether a step succeeds.
constexpr double CLICK_EFFECT_SECONDS = 15;

// The main menu has come in: its backdrop and its dialog show their signature colours.
bool ReachMainMenu(CFlow& flow);

// The horizontal extent, in logical pixels, of the white text of the menu's welcome line (the
// manifest's region where the line names the player), once two captures in a row agree on it and
// show some; 0 when nothing is written there until the flow's limit. The menu's font draws a
// character in a 6-pixel cell, so "WELCOME!" spans under 8 cells and a greeting with a name of four
// letters over 13.
int WelcomeLineWidth(CFlow& flow);
constexpr int MENU_FONT_CELL = 6;

// The story book's pager: its buttons' ids.
constexpr int PAGER_PREVIOUS = 1000;
constexpr int PAGER_NEXT = 1001;
constexpr int PAGER_BACK = 1002;
constexpr int PAGER_PLAY = 1003;
constexpr int PAGER_FINISH = 1004;
// More pages than any chapter of the data sets has, the map included.
constexpr int MOST_CHAPTER_PAGES = 12;

// The story book's page picture (the manifest's region of the "history" screen that changes with
// the page).
SRect PageRect(CFlow& flow);
// The share of a rectangle's points (every second one) whose colours differ between two captures.
double Difference(CFlow& flow, const CScreenShot& a, const CScreenShot& b, const SRect& rect);

// Pictures that differ: a page against the map or another screen differs in far more than
// PAGE_DIFFERENT of the page, a page against the next (the same book, another picture and other
// words) in more than PAGE_TURNED; a page at rest (or the map, whose stop blinks) changes less than
// PAGE_AT_REST between captures.
constexpr double PAGE_DIFFERENT = 0.2;
constexpr double PAGE_TURNED = 0.08;
constexpr double PAGE_AT_REST = 0.05;

// Watches the captures of the book, one at a time, for a page that has come to rest with its pager
// shown and, when `other` is given, differs from it: the turned page.
class CPageWatch
{
public:
    CPageWatch(CFlow& flow, const CScreenShot* other);
    // True once `shot` and the capture before it show the same page at rest.
    bool Rests(const CScreenShot& shot);
    // The capture at rest, once `Rests` held.
    const CScreenShot& Rest() const { return m_Rest; }
    // What the last capture lacked.
    const std::string& Why() const { return m_Why; }

private:
    CFlow& m_Flow;
    SRect m_Page;
    CScreenShot m_Other;
    CScreenShot m_Previous;
    CScreenShot m_Rest;
    std::string m_Why;
};

// Waits for a capture of the book whose page has come to rest (differing from `other` when one is
// given), told by captures of frames the game drew one after the other (WaitForFrames); an empty
// shot at the limit or after `seconds` (0: the flow's limit).
CScreenShot RestingPage(CFlow& flow, const CScreenShot* other, double seconds = 0, std::string* why = nullptr);
// Presses "next" until the page starts to change from `from` (never again after that, which would
// turn a page further), then waits for the new page at rest; an empty shot when none came.
CScreenShot TurnPage(CFlow& flow, const CScreenShot& from, std::string* why = nullptr);
// The pager shows the button `id` in a capture of the book at rest.
bool PagerOffers(CFlow& flow, const CScreenShot& shot, int id);
// The fewest columns of white a shown pager button's caption covers.
constexpr int CAPTION_COLUMNS = 8;

// From the main menu's Play with a current profile at the first level of a pack: the story book
// comes in, its pages are turned with "next" up to the map (the page whose pager offers "play"),
// and "play" is pressed there. Every step waits for the page it brings to come to rest; `map`, when
// given, receives the map at rest.
bool ReadStoryBookAndPlay(CFlow& flow, CScreenShot* map = nullptr);

// The game draws its own cursor only while a screen takes input: on the main menu from the end of
// its opening (the fade from black over, the hill up with the dialog in its place). Parked at the
// window's corner (CFlow::Park, and after every click), the arrow's white shows at the screen's
// left edge: the game has seen the mouse leave the control it pressed. `place` is the parking
// place (CFlow::Park).
bool ShowsParkedCursor(CFlow& flow, const CScreenShot& shot, int place = 0);

// A capture of a frame the game drew after it had seen all input given before the call, and so
// after every capture taken before it: the mouse moves to a parking place it has not been at since
// the last such frame (CFlow::ParkForFrame), and the capture shows the game's cursor there and at
// no other. Two captures alike tell a still screen only so: a busy machine can hold the game's
// frame for longer than the captures take. An empty shot at the limit, after `seconds` (0: no cap)
// or when the game ended (or on a screen that draws no cursor until then).
CScreenShot NextFrame(CFlow& flow, double seconds = 0);
// Polls like CFlow::WaitForScreen, each capture a NextFrame at least `pause` seconds after the one
// before: for a test that compares a capture with the one before it.
bool WaitForFrames(CFlow& flow, const std::function<bool(const CScreenShot&)>& test, double seconds = 0,
                   double pause = 0.2);

// The play screen shows its signature colour.
bool ReachPlayScreen(CFlow& flow);

// From the idle main menu with a current profile that has progress: Play, then "continue" in the
// continue dialog, up to the play screen.
bool ContinueToPlay(CFlow& flow);

// Opens the game menu from the play screen with the top menu's button, pressed again every few
// seconds until the menu shows: the game takes it only while the field is at rest and drops it while
// a level ends, and a press while the menu is open does nothing. A level's clock stands still while
// the menu is open, so a flow on a level that may run out of time opens it this way soon after the
// level starts.
bool OpenGameMenu(CFlow& flow);

// Whether a press is still wanted, judged on a fresh capture (see ClickUntil).
typedef std::function<bool(const CScreenShot&)> PressWanted;

// Presses a control until `done` holds, or the flow's limit passes. A press whose effect has not
// shown `seconds` after it may have been lost (the game saw the button up at each of its input
// polls) and is given again, but only while the game shows the press still wanted in two frames
// it drew after it had seen the press (NextFrame): `again` holds for both (without `again`, the
// pressed dialog still shows its signature colour, where the manifest gives one: nothing has come
// over it), and `done` still fails. `seconds` paces the presses and decides nothing: a press the
// game took is never given again because the game was slow to show it. Where the game takes a press
// once it has faded in, a press given again is harmless anyway; one whose repetition would do more
// than the first (turn a page further, delete another player, toggle back) passes an `again` that
// the screen as it was before the press alone satisfies.
bool ClickUntil(CFlow& flow, const std::string& dialog, int id, const std::function<bool()>& done,
                const PressWanted& again = nullptr, double seconds = CLICK_EFFECT_SECONDS);
// Presses a control until `shown` (a signature name) appears.
bool ClickUntilShown(CFlow& flow, const std::string& dialog, int id, const std::string& shown);
// Presses a control of a dialog until the dialog's signature has gone.
bool ClickUntilGone(CFlow& flow, const std::string& dialog, int id);

// A capture of the play screen whose lives counter has come to rest (two captures in a row agree on
// it); an empty shot at the limit or when the game ended.
CScreenShot SteadyLives(CFlow& flow);
// Waits on the play screen until its lives counter shows, in two captures in a row, the number
// `shown` (a capture of another start, say, taken by SteadyLives) shows. `skip` sees every capture
// first (to close a tip, say) and leaves out those it returns true for. False at the limit or when
// the game ended.
// A level's clock runs in the game's time whatever the flow does, so a flow that waits for a
// time-out waits for the number it expects, never for a change from the first number it sees: on a
// busy machine the first capture of the play screen can come after a short clock has run out.
bool WaitForLives(CFlow& flow, const CScreenShot& shown, const std::function<bool(const CScreenShot&)>& skip = nullptr);
// The share of the lives counter's points that two captures of one number may differ in (two
// numbers, a 2 against a 3, differ in 2.5 % of its every second point; two captures of one number
// in none).
constexpr double LIVES_ALIKE = 0.004;

// Quits from the idle main menu and waits for the end: the exit status.
int QuitFromMainMenu(CFlow& flow);

// From the play screen: the game menu opened and confirmed, back at the main menu, the quit there
// ending the game with status 0.
bool LeaveLevelAndQuit(CFlow& flow);

// Types `text` into the edit control `id` of a dialog once the dialog shows, and waits until the
// control shows white text (the keys reach the game as messages, which it keeps until it reads them).
bool TypeInto(CFlow& flow, const std::string& dialog, int id, const std::string& text);

// A profile statement block for the configuration tool's text.
std::string ProfileText(const std::string& name, int pack, int level, int lives, int score = 0, int completion = 0);

} // namespace E2E
