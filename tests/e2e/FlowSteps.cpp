#include "tests/e2e/FlowSteps.h"

#include "tests/e2e/DriverComparison.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace E2E
{
namespace
{

// Seconds between the presses of the game menu's button, which the game drops while the field is
// busy or a level ends.
constexpr double GAME_MENU_PRESS_SECONDS = 3;

// The log's line as the game begins to tear itself down.
const char* const TEAR_DOWN_LINE = "[Destroying Standard Application begin]";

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

// Waits for a capture of the play screen whose lives counter agrees with the capture before it and
// passes `test`, which sees every capture of the play screen; `skip` as for WaitForLives.
bool WaitForSteadyLives(CFlow& flow, const std::function<bool(const CScreenShot&)>& skip,
                        const std::function<bool(const CScreenShot&)>& test)
{
    const SRect lives = LayoutRect("game.txt", "top_menu", "life_count");
    CScreenShot previous;
    return WaitForFrames(flow, [&](const CScreenShot& shot) {
        if ((skip && skip(shot)) || !flow.ShowsSignature(shot, "game"))
        {
            previous = CScreenShot();
            return false;
        }
        const bool passes = test(shot);
        const bool steady = !previous.IsEmpty() && Difference(flow, previous, shot, lives) < LIVES_ALIKE;
        previous = shot;
        return passes && steady;
    });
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
    const auto width = [&](const CScreenShot& shot) {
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
    };
    // The line is written as the menu comes in, which need not be the frame its dialog first shows.
    int previous = 0, steady = 0;
    WaitForFrames(flow, [&](const CScreenShot& shot) {
        const int now = width(shot);
        steady = now > 0 && now == previous ? now : 0;
        previous = now;
        return steady > 0;
    });
    return steady;
}

SRect PageRect(CFlow& flow)
{
    for (const CManifest::SRegion& region : flow.Manifest().Regions("history"))
        if (region.note.find("page") != std::string::npos)
            return region.rect;
    throw std::runtime_error("the manifest has no page region of the story book");
}

double Difference(CFlow& flow, const CScreenShot& a, const CScreenShot& b, const SRect& rect)
{
    int points = 0, differing = 0;
    for (int y = rect.y; y < rect.y + rect.h; y += 2)
        for (int x = rect.x; x < rect.x + rect.w; x += 2)
        {
            ++points;
            if (!SameColour(flow.LogicalPixel(a, x, y), flow.LogicalPixel(b, x, y), 24))
                ++differing;
        }
    return points == 0 ? 0 : double(differing) / points;
}

CPageWatch::CPageWatch(CFlow& flow, const CScreenShot* other) : m_Flow(flow), m_Page(PageRect(flow))
{
    if (other)
        m_Other = *other;
}

bool CPageWatch::Rests(const CScreenShot& shot)
{
    if (shot.IsEmpty())
        return false;
    const double moved = m_Previous.IsEmpty() ? 1 : Difference(m_Flow, m_Previous, shot, m_Page);
    const double turned = m_Other.IsEmpty() ? 1 : Difference(m_Flow, m_Other, shot, m_Page);
    const bool pager = m_Flow.ShowsSignature(shot, "pager_dlg");
    m_Previous = shot;
    m_Why = "moved " + std::to_string(moved) + ", turned " + std::to_string(turned) + ", pager " +
            std::to_string(pager);
    if (moved >= PAGE_AT_REST || !pager || turned < PAGE_TURNED)
        return false;
    m_Rest = shot;
    return true;
}

CScreenShot RestingPage(CFlow& flow, const CScreenShot* other, double seconds, std::string* why)
{
    CPageWatch watch(flow, other);
    const bool rests = WaitForFrames(flow, [&](const CScreenShot& shot) { return watch.Rests(shot); }, seconds);
    if (why)
        *why = watch.Why();
    return rests ? watch.Rest() : CScreenShot();
}

CScreenShot TurnPage(CFlow& flow, const CScreenShot& from, std::string* why)
{
    // A press that took shows at once as the page starts to glide towards the next. The pager takes
    // "next" while the page glides, so a press is given again only while the page shows as it was,
    // the pager over it: a second press the game took would turn a page further. The page then
    // comes to rest in its own time.
    const SRect page = PageRect(flow);
    const bool pressed = ClickUntil(
        flow, "pager_dlg", PAGER_NEXT,
        [&] {
            const CScreenShot shot = flow.Capture();
            return !shot.IsEmpty() && Difference(flow, from, shot, page) >= PAGE_TURNED;
        },
        [&](const CScreenShot& shot) {
            return flow.ShowsSignature(shot, "pager_dlg") && Difference(flow, from, shot, page) < PAGE_AT_REST;
        });
    if (!pressed)
    {
        if (why)
            *why = "the page did not change";
        return CScreenShot();
    }
    return RestingPage(flow, &from, 0, why);
}

bool PagerOffers(CFlow& flow, const CScreenShot& shot, int id)
{
    // A shown button carries its white caption; a hidden one leaves the pager's plain panel.
    return WhiteColumns(flow, shot, flow.Manifest().Control("pager_dlg", id)) >= CAPTION_COLUMNS;
}

bool ReadStoryBookAndPlay(CFlow& flow, CScreenShot* map)
{
    if (!flow.WaitForSignature("history") || !flow.WaitForSignature("pager_dlg"))
        return false;
    // A page at rest shows which buttons the pager offers: "next" turns to the following page (or
    // the map), "play" shows on the map alone. Each press waits for its page to come to rest.
    CScreenShot page = RestingPage(flow, nullptr);
    for (int turned = 0; turned <= MOST_CHAPTER_PAGES && !page.IsEmpty(); ++turned)
    {
        if (PagerOffers(flow, page, PAGER_PLAY))
        {
            if (map)
                *map = page;
            // A press that took leaves the book: the pager fades out towards the level.
            return ClickUntil(flow, "pager_dlg", PAGER_PLAY, [&] {
                       const CScreenShot shot = flow.Capture();
                       return !shot.IsEmpty() &&
                              (!flow.ShowsSignature(shot, "pager_dlg") || flow.ShowsSignature(shot, "game"));
                   }) &&
                   ReachPlayScreen(flow);
        }
        if (!PagerOffers(flow, page, PAGER_NEXT))
            return false;
        page = TurnPage(flow, page);
    }
    return false;
}

bool ShowsParkedCursor(CFlow& flow, const CScreenShot& shot, int place)
{
    const int top = place * CFlow::PARK_STEP;
    for (int y = top; y < top + 24; ++y)
        for (int x = 0; x < 4; ++x)
            if (SameColour(flow.LogicalPixel(shot, x, y), 0xFFFFFF, 16))
                return true;
    return false;
}

CScreenShot NextFrame(CFlow& flow, double seconds)
{
    const int place = flow.ParkForFrame();
    CScreenShot frame;
    flow.WaitForScreen([&](const CScreenShot& shot) {
        for (int other = 0; other < CFlow::PARKING_PLACES; ++other)
            if (ShowsParkedCursor(flow, shot, other) != (other == place))
                return false;
        frame = shot;
        return true;
    }, seconds);
    return frame;
}

bool WaitForFrames(CFlow& flow, const std::function<bool(const CScreenShot&)>& test, double seconds, double pause)
{
    const double until = seconds > 0 ? flow.Elapsed() + seconds : 0;
    while (!flow.TimedOut() && flow.IsRunning() && (until == 0 || flow.Elapsed() < until))
    {
        const CScreenShot shot = NextFrame(flow, until == 0 ? 0 : std::max(until - flow.Elapsed(), 0.01));
        if (!shot.IsEmpty() && test(shot))
            return true;
        flow.Pause(pause);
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
    // The button is pressed again whatever shows: a press while the menu is open does nothing.
    return ClickUntil(
        flow, "top_menu_dlg", 1001, [&] { return flow.WaitForSignature("gamemenu_dlg", 1); },
        [](const CScreenShot&) { return true; }, GAME_MENU_PRESS_SECONDS);
}

bool ClickUntil(CFlow& flow, const std::string& dialog, int id, const std::function<bool()>& done,
                const PressWanted& again, double seconds)
{
    const bool hasSignature = flow.Manifest().HasSignature(dialog);
    const auto wanted = [&](const CScreenShot& shot) {
        if (shot.IsEmpty())
            return false;
        if (again)
            return again(shot);
        return !hasSignature || flow.ShowsSignature(shot, dialog);
    };
    // Two frames the game drew after it had seen the press, a fifth of a second apart, that still
    // want it: the game has not acted on the press (a busy machine's frame held since the press
    // would show the screen before it).
    const auto stillWanted = [&] {
        for (int frame = 0; frame < 2; ++frame)
        {
            if (frame > 0)
                flow.Pause(0.2);
            if (!wanted(NextFrame(flow, seconds)))
                return false;
        }
        return true;
    };
    while (!flow.TimedOut() && flow.IsRunning())
    {
        flow.Click(dialog, id);
        const double pressed = flow.Elapsed();
        for (bool pressAgain = false; !pressAgain;)
        {
            if (flow.TimedOut() || !flow.IsRunning())
                return done();
            // The frames that want the press again come before the last look for its effect.
            pressAgain = flow.Elapsed() >= pressed + seconds && stillWanted();
            if (done())
                return true;
            if (!pressAgain)
                flow.Pause(0.2);
        }
    }
    return done();
}

bool ClickUntilShown(CFlow& flow, const std::string& dialog, int id, const std::string& shown)
{
    return ClickUntil(flow, dialog, id, [&] { return flow.WaitForSignature(shown, 1); });
}

bool ClickUntilGone(CFlow& flow, const std::string& dialog, int id)
{
    return ClickUntil(flow, dialog, id, [&] {
        return flow.WaitForScreen([&](const CScreenShot& shot) { return !flow.ShowsSignature(shot, dialog); }, 1);
    });
}

CScreenShot SteadyLives(CFlow& flow)
{
    CScreenShot steady;
    WaitForSteadyLives(flow, nullptr, [&](const CScreenShot& shot) {
        steady = shot;
        return true;
    });
    return steady;
}

bool WaitForLives(CFlow& flow, const CScreenShot& shown, const std::function<bool(const CScreenShot&)>& skip)
{
    const SRect lives = LayoutRect("game.txt", "top_menu", "life_count");
    return WaitForSteadyLives(flow, skip, [&](const CScreenShot& shot) {
        return Difference(flow, shown, shot, lives) < LIVES_ALIKE;
    });
}

int QuitFromMainMenu(CFlow& flow)
{
    // The quit has taken once the game tears itself down; a busy machine can then take longer than
    // a click's wait to end the process (the leak checker runs last), and a second press would find
    // no window.
    const auto tearDowns = [&] {
        const std::string log = flow.Log();
        size_t count = 0;
        for (size_t at = log.find(TEAR_DOWN_LINE); at != std::string::npos; at = log.find(TEAR_DOWN_LINE, at + 1))
            ++count;
        return count;
    };
    const size_t before = tearDowns();
    ClickUntil(flow, "mainmenu_dlg", 1005, [&] { return !flow.IsRunning() || tearDowns() > before; });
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
    return flow.WaitForScreen([&](const CScreenShot& shot) { return WhiteColumns(flow, shot, edit) > 0; });
}

std::string ProfileText(const std::string& name, int pack, int level, int lives, int score, int completion)
{
    std::ostringstream text;
    text << "profile " << name << "\n  pack " << pack << "\n  level " << level << "\n  lives " << lives
         << "\n  score " << score << "\n  completion " << completion << "\n";
    return text.str();
}

} // namespace E2E
