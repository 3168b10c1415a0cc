// The content checker's table of the names the code asks for, held against what the code really
// asks for: the game runs on the packed sample set in a copy of this program (software driver,
// SDL's dummy video and audio) with its input scripted, through every screen a player reaches, while
// the file, place, sprite, locale and sound lookups tell every name they are asked for. Each name
// must be one the checker looks for: in its table, or followed from the data (music, `anim_fx`,
// figures and level files, the layouts' sprites, texts and effects, font glyphs, corner tiles,
// relic pictures, samples), or one of its optional names, which the code does without.
//
// Four runs: the shipped set (the tips show), the test variant (its level 1-3 times out until the
// game is over, then a level of the run's own ends without a move to make), the shipped set with
// level 1-2 won by matches on a machine with too little memory for the full preload (the screens
// load behind the spinner), and the shipped set played through by the recording player
// (RecordingPlayer.h): every level of every pack won, the first level lost once by a time-out. The
// runs go on fixed ticks from a fixed seed: the game's clock is a counter that each frame moves on
// by the same step, whatever the machine's speed (the run through every level seeds each level's
// attempt anew). For a trial of other deals and paces the environment may name another seed
// ("MORAVEL_RECORDING_SEED"), the frames the player rests after each swap
// ("MORAVEL_RECORDING_SWAP_REST", 0 by default) and a file each run's report is added to
// ("MORAVEL_RECORDING_REPORT"). Between them the runs must ask for every name of the checker's
// table that a lookup tells: one test makes all four, side by side, so that it needs no run made
// before it.
#include "engine/app/SystemTimer.h"
#include "engine/controls/BaseControl.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/Desktop.h"
#include "engine/controls/InputSource.h"
#include "engine/core/NameObserver.h"
#include "engine/core/Random.h"
#include "game/field/GameState.h"
#include "game/screens/GameApplication.h"
#include "game/screens/HistoryPagerDlg.h"
#include "game/screens/LevelDlgs.h"
#include "game/screens/PartGame.h"
#include "game/screens/PartHistory.h"
#include "game/screens/PartMainMenu.h"
#include "game/screens/PartSplash.h"
#include "platform/windows/Windowing.h"
#include "tests/game/field/ScriptedMouse.h"
#include "tests/support/RunTool.h"
#include "tests/support/ScriptedInput.h"
#include "tests/support/TestFolder.h"
#include "tests/tools/RecordingPlayer.h"
#include "tests/tools/SamplePak.h"
#include "tests/tools/ShippedTips.h"
#include "tools/ContentChecker.h"
#include "tools/LevelBuilder.h"
#include "tools/PlaceBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <typeinfo>
#include <unistd.h>
#include <string>
#include <vector>

namespace
{

using Engine::Controls::CBaseControl;

const char* const RUN_VARIABLE = "MORAVEL_RECORDING_RUN_FOLDER";
const char* const VARIANT_VARIABLE = "MORAVEL_RECORDING_TEST_VARIANT";
// The run ends after this many frames whatever happens.
constexpr int MAX_FRAMES = 30000;
constexpr int TIMER_MULTIPLIER = 4;
// The clock's step each frame, in milliseconds before the timer multiplier: three ticks of play;
// and while the player waits for a level's clock to run out, a minute of play in 30 frames (60
// ticks a frame, within the frame loop's limit).
constexpr DWORD FRAME_MILLISECONDS = 25;
constexpr DWORD WAITING_FRAME_MILLISECONDS = 500;
// The runs' seed, unless the environment names another (a deal's trial over other seeds). What a
// run meets depends on its deals: on this seed the play-through breaks a glass cube by a fall (the
// one way to its sound) and wins every level at its first try, as it does on most seeds (README).
constexpr uint32_t RUN_SEED = 2;
const char* const SEED_VARIABLE = "MORAVEL_RECORDING_SEED";
// The frames the player rests after each swap in the run through every level, unless the
// environment names another count (a slower player's pace).
const char* const SWAP_REST_VARIABLE = "MORAVEL_RECORDING_SWAP_REST";
// A file the report of each run is copied to, when the environment names one.
const char* const REPORT_VARIABLE = "MORAVEL_RECORDING_REPORT";
// A whole number from the environment variable, or `fallback` when it is unset; a value that is no
// whole number from 0 to 1,000,000 fails the test that reads it.
uint32_t NumberFromEnvironment(const char* variable, uint32_t fallback)
{
    const char* text = getenv(variable);
    if (!text)
        return fallback;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (*text < '0' || *text > '9' || *end != '\0' || value > 1000000ul)
    {
        ADD_FAILURE() << variable << "=" << text << " is no whole number from 0 to 1000000";
        return fallback;
    }
    return static_cast<uint32_t>(value);
}

uint32_t RunSeed() { return NumberFromEnvironment(SEED_VARIABLE, RUN_SEED); }

// The frames (a minute of play) the player waits for a walker who does not move on.
constexpr int GIVE_UP_FRAMES = 600;
// How many swaps ahead the search for a way on looks when the player gives up.
constexpr int SEARCH_DEPTH = 3;
// The frames (ten minutes of play, twice the longest level's clock) after which the player leaves
// an attempt that has neither been won nor lost through the game menu.
constexpr int LEVEL_FRAMES = 6000;
// Frames the script waits for a tip's button to become reachable.
constexpr int HINT_PATIENCE = 200;
// The free memory of a machine too small for the game's full preload.
constexpr int64_t LOW_MEMORY = int64_t(128) << 20;

// Every distinct name asked for, as "kind scope name" with '?' after a probe's kind.
class CNameSet : public Engine::INameObserver
{
public:
    void OnNameAsked(const char* kind, const char* scope, const char* name, bool probe) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Names.insert(std::string(kind) + (probe ? "?" : "") + "\t" + scope + "\t" + name);
    }
    void Write(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::ofstream out(path);
        for (const std::string& name : m_Names)
            out << name << "\n";
    }

private:
    std::mutex m_Mutex;
    std::set<std::string> m_Names;
};

// The runs: the shipped set with its script, the test variant, the shipped set with level 1-2
// played by matches until it is won, and the shipped set played through by the player.
enum ERun
{
    RUN_SHIPPED,
    RUN_TEST_VARIANT,
    RUN_LEVEL_WON,
    RUN_EVERY_LEVEL,
    RUN_COUNT
};

CNameSet g_Names;
std::string g_Folder;
ERun g_Run = RUN_SHIPPED;

// The game's clock: the milliseconds the frames have moved it on.
std::atomic<DWORD> g_ClockMilliseconds{0};
DWORD FixedClock() { return g_ClockMilliseconds.load(); }

template <class T> T* Current(const CGameApplication& application)
{
    return dynamic_cast<T*>(application.GetCurrentPart().Get());
}

// The game with a scripted player: each frame the script's current step looks at the screens and
// either acts through the mouse and keyboard or waits; the steps reached are written to
// "report.txt" with their frame, the names asked for to "names.txt".
class CRecordingRun : public Tests::CScriptedInputApplication<CGameApplication>
{
public:
    typedef std::function<bool()> Step;

    CRecordingRun()
    {
        // A title of its own: the single-instance check would end a second run at the same time.
        SetTitle(("Moravel Recording Run " + std::to_string(getpid())).c_str());
        SetCompany("Vantaro");
        Engine::CSystemTimer::SetClock(&FixedClock);
        Engine::CRandom::GetInstance().Seed(RunSeed());
        m_Player.SetSwapRest(static_cast<int>(NumberFromEnvironment(SWAP_REST_VARIABLE, 0)));
        if (g_Run == RUN_TEST_VARIANT)
            GameOverScript();
        else if (g_Run == RUN_LEVEL_WON)
            LevelWonScript();
        else if (g_Run == RUN_EVERY_LEVEL)
            EveryLevelScript();
        else
            ShippedScript();
    }
    ~CRecordingRun() override
    {
        m_Notes << "frames " << m_nFrames << "\nswaps " << m_nSwaps << "\n";
        g_Names.Write(g_Folder + "/names.txt");
    }

    void OnCreateGame() override
    {
        CGameApplication::OnCreateGame();
        // No frame cap: the clock moves only from frame to frame, so a frame never waits for it.
        SetMaxFps(0);
        // SDL's dummy video never gives the window the focus: the window counts as active.
        OnActivate(true);
        // The run that wins level 1-2 plays on a machine with little memory: nothing is preloaded,
        // so each screen's files load behind the loading screen's spinner.
        if (g_Run == RUN_LEVEL_WON)
            SetAvailablePhysicalMemory(LOW_MEMORY);
        // The field reads the input manager's mouse: the script moves and presses it too.
        if (CGameApplicationBase::m_pMouseInput)
        {
            m_pFieldMouse = new BoardTest::CScriptedMouse();
            CGameApplicationBase::m_pMouseInput->GetMouse().SetDriver(m_pFieldMouse);
        }
    }

    void OnBeforeTicks(double time, double step) override
    {
        ++m_nFrames;
        if (g_Run == RUN_EVERY_LEVEL)
            SeedLevelStart();
        g_ClockMilliseconds += m_bWaitForClock ? WAITING_FRAME_MILLISECONDS : FRAME_MILLISECONDS;
        m_bWaitForClock = false;
        m_Input.Poll(m_nMouseX, m_nMouseY, m_bButton);
        if (m_pFieldMouse)
        {
            m_pFieldMouse->m_nX = m_nMouseX;
            m_pFieldMouse->m_nY = m_nMouseY;
            m_pFieldMouse->m_bLeft = m_bButton;
            m_pFieldMouse->m_bRight = m_bRightButton;
        }
        CGameApplication::OnBeforeTicks(time, step);
        HoldClock();
        NoteScreen();
        if (!DismissHint() && m_nStep < m_Steps.size() && m_Steps[m_nStep].second())
        {
            m_Notes << "step " << m_Steps[m_nStep].first << " " << m_nFrames << std::endl;
            ++m_nStep;
            // A click the step left half done (its screen went away) ends with it.
            m_nClick = 0;
            m_bButton = false;
        }
        if (m_nFrames == MAX_FRAMES)
        {
            m_Notes << "stopped at " << (m_nStep < m_Steps.size() ? m_Steps[m_nStep].first : std::string("the end"))
                    << "\n";
            DescribeDesktop();
            if (CPartGame* game = Current<CPartGame>(*this))
            {
                m_Notes << "play screen phase " << game->m_nPhase << " left " << game->m_dTimeLeft << " idle "
                        << game->IsFieldIdle() << " rest " << game->AreObjectsAtRest() << " accept "
                        << game->m_bAcceptInput << " lose " << (game->m_pLoseDlg != nullptr) << " click " << m_nClick
                        << " hintopen "
                        << game->m_pGameState->IsHintOpen() << " nomoves " << game->m_pGameState->noMoves
                        << " slot5 " << game->m_pGameState->toolSlots[5].count << "\n"
                        << RecordingPlay::DescribeField(*game->m_pGameState);
            }
            PostMessageA(GetWindow().GetHandle(), WM_CLOSE, 0, 0);
        }
    }


private:
    // The deal of a level depends on the random numbers drawn before it (particles on the menus
    // and the story book, over a number of frames the loading decides): the run through every
    // level seeds them again on every frame off the play screen and on the frame whose ticks start
    // a level, by the level and its attempt, so that each attempt is dealt and played alike from
    // run to run.
    void SeedLevelStart()
    {
        CPartGame* game = Current<CPartGame>(*this);
        const bool starting = !game || !IsLive(game->m_pRootTime) ||
                              (game->m_nPhase == CPartGame::PHASE_PLAY && !IsLive(game->m_pLevelTime) &&
                               !IsLive(game->m_pExitFadeCurve));
        CPlayerProfile* profile = CGameApplicationBase::GetCurrentProfile();
        if (!starting || !profile)
            return;
        const std::string level =
            std::to_string(profile->GetPackIndex() + 1) + "-" + std::to_string(profile->GetLevelIndex() + 1);
        const auto attempts = m_Attempts.find(level);
        const uint32_t tries = attempts == m_Attempts.end() ? 0u : static_cast<uint32_t>(attempts->second);
        Engine::CRandom::GetInstance().Seed(
            RunSeed() + 7919u * static_cast<uint32_t>(profile->GetPackIndex() * 16 + profile->GetLevelIndex()) +
            104729u * tries);
    }

    // The scripts wait on screens without playing to win in time: outside the runs that time out
    // or play every level, the clock is held above half the level's time, so that the level ends
    // only as the script plays it.
    void HoldClock()
    {
        CPartGame* game = Current<CPartGame>(*this);
        if (g_Run == RUN_TEST_VARIANT || g_Run == RUN_EVERY_LEVEL || !game || game->m_nPhase != CPartGame::PHASE_PLAY)
            return;
        game->m_dTimeLeft = std::max(game->m_dTimeLeft, 0.5 * double(game->GetLevelTime()));
    }

    // -------------------------------------------------------------------------------------------
    // The scripts.

    // The shipped set: the options, a new player through Play, the story book, level 1-1 won by
    // the player with its statistics, level 1-2 with its tips and the game menu, and then, moved on
    // to the last pack, the continue dialog, the closing chapter, the wallpapers and the quit.
    void ShippedScript()
    {
        Add("main menu", [this] { return MenuReady(); });
        Add("options", [this] { return ClickIn(MenuDialog(&CPartMainMenu::GetMainDialog), MENU_OPTIONS); });
        Add("options closed", [this] { return ClickIn(MenuDialog(&CPartMainMenu::GetOptionsDialog), OPTIONS_CLOSE); });
        Add("play", [this] { return MenuReady() && ClickIn(MenuDialog(&CPartMainMenu::GetMainDialog), MENU_PLAY); });
        AddNameEntry("Ann");
        AddStoryBook("story book");
        Add("level 1-1 won", [this] { return PlayToWin(); });
        Add("statistics", [this] { return ClickStatistics(); });
        Add("level 1-2", [this] { return LevelPlaying(1); });
        Add("game menu", [this] { return Wait(200) && ClickIn(GameTopMenu(), 1001); });
        Add("game menu cancelled", [this] { return ClickIn(GameMenu(), 1002); });
        Add("game menu again", [this] { return Wait(30) && ClickIn(GameTopMenu(), 1001); });
        Add("back to the menu", [this] { return ClickIn(GameMenu(), 1001); });
        Add("on to the closing chapter",
            [this]
            {
                if (!MenuReady())
                    return false;
                // The player has not won 1-2: the profile moves on to the last pack, the closing
                // chapter, as every level won would (the play-through run wins them).
                CGameApplicationBase::GetCurrentProfile()->SetPackIndex(static_cast<int>(m_LevelPacks.size()) - 1);
                CGameApplicationBase::GetCurrentProfile()->SetLevelIndex(0);
                return true;
            });
        Add("play again", [this] { return ClickIn(MenuDialog(&CPartMainMenu::GetMainDialog), MENU_PLAY); });
        Add("continue",
            [this]
            {
                return Current<CPartHistory>(*this) ||
                       ClickIn(MenuDialog(&CPartMainMenu::GetContinueDialog), CONTINUE_SAVED);
            });
        AddStoryBook("closing chapter");
        // The finished story opens the wallpapers.
        Add("wallpapers",
            [this] { return MenuReady() && ClickIn(MenuDialog(&CPartMainMenu::GetMainDialog), MENU_WALLPAPERS); });
        Add("wallpaper chosen",
            [this] { return ClickIn(MenuDialog(&CPartMainMenu::GetWallpaperDialog), WALLPAPER_FIRST); });
        Add("wallpaper preview",
            [this] { return ClickIn(MenuDialog(&CPartMainMenu::GetWallpaperDialog), WALLPAPER_PREVIEW); });
        // A click anywhere ends the preview.
        Add("wallpaper preview left", [this] { return Wait(60) && Press(); });
        Add("wallpapers closed",
            [this] { return ClickIn(MenuDialog(&CPartMainMenu::GetWallpaperDialog), WALLPAPER_CLOSE); });
        AddQuit();
    }

    // The test variant: a new player through the players dialog, moved on to level 1-3, which
    // times out; a retry from the game menu's view, and time-outs until every life is lost and the
    // game is over; then a second new player on level 1-2, whose field has no move (this run's own
    // level), back to the main menu through the game menu, and the quit.
    void GameOverScript()
    {
        AddLevelFromContinue("Bo", 2);
        Add("time-out", [this] { return WaitForLoss(); });
        Add("retry",
            [this]
            {
                CPartGame* game = Current<CPartGame>(*this);
                return game && !game->m_pLoseDlg && LevelPlaying(2);
            });
        Add("game menu", [this] { return Wait(100) && ClickIn(GameTopMenu(), 1001); });
        Add("game menu cancelled", [this] { return ClickIn(GameMenu(), 1002); });
        Add("game over",
            [this]
            {
                WaitForLoss();
                return m_bGameOver && MenuReady();
            });
        // A second player on this run's own level 1-2, whose field has no move to make.
        AddLevelFromContinue("Di", 1);
        Add("no moves",
            [this]
            {
                CPartGame* game = Current<CPartGame>(*this);
                if (!game || !game->m_pLoseDlg || !game->m_pGameState->noMoves)
                    return false;
                m_Notes << "no moves lives " << CGameApplicationBase::GetCurrentProfile()->GetLives() << std::endl;
                return true;
            });
        Add("game menu after no moves",
            [this]
            {
                CPartGame* game = Current<CPartGame>(*this);
                return game && !game->m_pLoseDlg && ClickIn(GameTopMenu(), 1001);
            });
        Add("back to the menu", [this] { return ClickIn(GameMenu(), 1001); });
        AddQuit();
    }

    // The clock runs fast while the level waits for its end; each loss is noted with the lives
    // left. True once a loss shows.
    bool WaitForLoss()
    {
        CPartGame* game = Current<CPartGame>(*this);
        if (!game || !game->m_pGameState)
            return false;
        m_bWaitForClock = game->m_nPhase == CPartGame::PHASE_PLAY && game->m_bReadyDone && !game->m_pGameMenuDlg;
        if (!game->m_pLoseDlg)
        {
            m_bLossNoted = false;
            return false;
        }
        if (!m_bLossNoted)
        {
            m_bLossNoted = true;
            const int lives = CGameApplicationBase::GetCurrentProfile()->GetLives();
            m_bGameOver = lives < 0;
            m_Notes << (m_bGameOver ? "game over" : "time-out") << " lives " << lives << std::endl;
        }
        return true;
    }

    // The shipped set played through by the player: a new player through Play, every story page,
    // every level of every pack won (the first one lost once by its clock while the player waits),
    // the closing chapter, and the quit.
    void EveryLevelScript()
    {
        Add("main menu", [this] { return MenuReady(); });
        Add("play", [this] { return ClickIn(MenuDialog(&CPartMainMenu::GetMainDialog), MENU_PLAY); });
        AddNameEntry("Dee");
        Add("every level played", [this] { return PlayThrough(); });
        AddQuit();
    }

    // The level on the play screen played by the player until it is won.
    bool PlayToWin()
    {
        if (CPartGame* game = Current<CPartGame>(*this))
            PlayLevel(*game);
        return GameWon();
    }

    // One frame of the play-through: the story book paged on, the statistics closed, a level
    // played; done when the main menu shows after the finish. A game over puts the player on the
    // level after the one lost, so that the run goes on through every level (the lost one fails
    // the test).
    bool PlayThrough()
    {
        if (CPartHistory* book = Current<CPartHistory>(*this))
        {
            for (int id : {CPartHistory::BUTTON_PLAY, CPartHistory::BUTTON_FINISH, CPartHistory::BUTTON_NEXT})
                if (m_nClick > 0 || Clickable(book->m_pPager.Get(), id))
                {
                    if (m_nClick == 0)
                        m_nBookButton = id;
                    if (ClickIn(book->m_pPager.Get(), id) && m_nBookButton == CPartHistory::BUTTON_FINISH &&
                        !m_bStoryFinished)
                    {
                        m_bStoryFinished = true;
                        m_Notes << "story finished " << m_nFrames << std::endl;
                    }
                    break;
                }
            return false;
        }
        if (CPartGame* game = Current<CPartGame>(*this))
        {
            if (m_nClick > 0 || (game->m_pStatDlg && Clickable(game->m_pStatDlg, CGameStatDlg::DONE_COMMAND)))
                ClickStatistics();
            else
                PlayLevel(*game);
            return false;
        }
        if (!Current<CPartMainMenu>(*this))
            return false;
        m_bAttempt = false;
        if (m_bStoryFinished)
            return MenuReady();
        if (m_nClick > 0 || Clickable(MenuDialog(&CPartMainMenu::GetContinueDialog), CONTINUE_SAVED))
        {
            ClickIn(MenuDialog(&CPartMainMenu::GetContinueDialog), CONTINUE_SAVED);
            return false;
        }
        if (!MenuReady())
            return false;
        if (m_nLostPack >= 0)
        {
            CPlayerProfile* profile = CGameApplicationBase::GetCurrentProfile();
            const bool lastOfPack = m_nLostLevel + 1 >= m_nPackLevels;
            profile->SetPackIndex(lastOfPack ? m_nLostPack + 1 : m_nLostPack);
            profile->SetLevelIndex(lastOfPack ? 0 : m_nLostLevel + 1);
            m_Notes << "on after the game over to " << profile->GetPackIndex() + 1 << "-" << profile->GetLevelIndex() + 1
                    << std::endl;
            m_nLostPack = -1;
        }
        ClickIn(MenuDialog(&CPartMainMenu::GetMainDialog), MENU_PLAY);
        return false;
    }

    // The level on the play screen: its start, its end (won or lost, with the player's moves) and
    // the player's mouse in between. The run's first level waits for its clock to run out on its
    // first attempt.
    void PlayLevel(CPartGame& game)
    {
        CPlayerProfile* profile = CGameApplicationBase::GetCurrentProfile();
        if (!game.m_pGameState || !profile)
            return;
        const CGameState& state = *game.m_pGameState;
        const std::string level = std::to_string(profile->GetPackIndex() + 1) + "-" +
                                  std::to_string(profile->GetLevelIndex() + 1);
        const bool playing = game.m_nPhase == CPartGame::PHASE_PLAY && game.m_bReadyDone && !game.m_pWinDlg &&
                             !game.m_pLoseDlg;
        if (playing && !m_bAttempt)
        {
            m_bAttempt = true;
            const int attempt = ++m_Attempts[level];
            // The run's first level waits for its clock on its first attempt. A level the player
            // gave up on is played again on its retry, which is dealt anew with more time, as a
            // person tries again.
            m_bWaiting = g_Run == RUN_EVERY_LEVEL && m_Attempts.size() == 1 && attempt == 1;
            m_Player.StartLevel();
            m_nWalkerStep = -1;
            m_nWalkerFrame = m_nFrames;
            m_nAttemptFrame = m_nFrames;
            m_Notes << "level " << level << " attempt " << attempt << " " << m_nFrames << std::endl;
        }
        if (m_bAttempt && (game.m_pWinDlg || game.m_pLoseDlg))
        {
            m_bAttempt = false;
            m_bButton = false;
            m_bRightButton = false;
            const char* end = game.m_pWinDlg ? "won" : profile->GetLives() < 0 ? "game over" : "lost";
            if (!game.m_pWinDlg && profile->GetLives() < 0)
            {
                m_nLostPack = profile->GetPackIndex();
                m_nLostLevel = profile->GetLevelIndex();
                m_nPackLevels = game.m_pLevelPack ? static_cast<int>(game.m_pLevelPack->m_Levels.size()) : 0;
            }
            m_Notes << m_Player.TakeNotes();
            if (!game.m_pWinDlg)
                m_Notes << RecordingPlay::DescribeField(state);
            m_Notes << end << " " << level << " moves " << m_Player.GetMoves() << " frame " << m_nFrames
                    << " time left " << game.m_dTimeLeft << std::endl;
            return;
        }
        if (!m_bAttempt)
            return;
        if (m_nFrames - m_nAttemptFrame >= LEVEL_FRAMES)
        {
            if (m_nFrames - m_nAttemptFrame == LEVEL_FRAMES)
            {
                m_Notes << "stuck at " << level << ": neither won nor lost after " << LEVEL_FRAMES << " frames"
                        << std::endl
                        << RecordingPlay::DescribeField(state) << std::flush;
                m_nLostPack = profile->GetPackIndex();
                m_nLostLevel = profile->GetLevelIndex();
                m_nPackLevels = game.m_pLevelPack ? static_cast<int>(game.m_pLevelPack->m_Levels.size()) : 0;
                m_bButton = false;
            }
            // Back to the main menu, as a player gives up, and on to the next level from there; the
            // run ends when the menu does not take the player back.
            if (m_nFrames - m_nAttemptFrame > LEVEL_FRAMES + HINT_PATIENCE)
            {
                m_Notes << "the game menu does not leave " << level << std::endl;
                PostMessageA(GetWindow().GetHandle(), WM_CLOSE, 0, 0);
                m_nAttemptFrame = m_nFrames;
            }
            else if (m_nClick > 0 || !game.m_pGameMenuDlg)
                ClickIn(game.m_pTopMenu.Get(), 1001);
            else
                ClickIn(game.m_pGameMenuDlg.Get(), 1001);
            return;
        }
        // A walker that has not moved on for a minute of play short of her way's end waits for
        // what the player cannot give her: the player gives up and lets the clock run out. The
        // room's wall puzzle, which has a clock of its own, holds her up by rule.
        const int step = state.walkers.empty() ? 0 : state.walkers[0].m_nCurrentStep;
        const bool underWay =
            !state.walkers.empty() && size_t(step + 1) < state.walkers[0].m_Steps.size();
        if (step != m_nWalkerStep || !underWay || state.exitSignal)
        {
            m_nWalkerStep = step;
            m_nWalkerFrame = m_nFrames;
        }
        else if (!m_bWaiting && m_nFrames - m_nWalkerFrame > GIVE_UP_FRAMES)
        {
            m_bWaiting = true;
            m_Notes << "player gives up at " << level << " " << m_nFrames << std::endl
                    << RecordingPlay::DescribeField(state) << RecordingPlay::SearchWayOn(state, SEARCH_DEPTH)
                    << std::flush;
        }
        if (m_bWaiting)
        {
            m_bWaitForClock = true;
            m_bButton = false;
            m_bRightButton = false;
            return;
        }
        if (CBaseControl* roomDone = dynamic_cast<CBaseControl*>(state.roomRef2.Get()))
        {
            ClickIn(roomDone, 1001);
            return;
        }
        RecordingPlay::CFieldPlayer::SScreen screen;
        screen.m_bFieldReady = playing && game.m_bAcceptInput && game.IsFieldIdle() && !state.swapRunning &&
                               !state.exitSignal;
        screen.m_bRoom = playing && state.exitSignal && state.roomTilesObject != nullptr;
        RecordingPlay::SMouse mouse;
        m_Player.Play(state, screen, mouse);
        m_nMouseX = mouse.m_nX;
        m_nMouseY = mouse.m_nY;
        m_bButton = mouse.m_bLeft;
        m_bRightButton = mouse.m_bRight;
    }

    // Level 1-2 from the continue dialog, played by matches: the walker waits at the web until the
    // torch's slot has filled from matched bonuses, the torch burns the web, she reaches the relic
    // piece and the level is won; then the statistics, and the game is closed.
    void LevelWonScript()
    {
        AddLevelFromContinue("Cy", 1);
        Add("level 1-2 won", [this] { return GameWon() || (PlayMatch(), false); });
        Add("statistics", [this] { return ClickStatistics(); });
        Add("quit",
            [this]
            {
                PostMessageA(GetWindow().GetHandle(), WM_CLOSE, 0, 0);
                return true;
            });
    }

    // One swap that makes a run, dragged from one cell onto its neighbour while the field is at
    // rest: the player's choice (a run of the torch's bonuses first while the walker waits at the
    // web).
    void PlayMatch()
    {
        CPartGame* game = Current<CPartGame>(*this);
        if (!game || !game->m_pGameState)
            return;
        const CGameState& state = *game->m_pGameState;
        if (m_nClick == 0)
        {
            if (!game->m_bAcceptInput || !game->IsFieldIdle() || state.swapRunning)
                return;
            RecordingPlay::SSwap swap;
            if (!RecordingPlay::FindSwap(state, RecordingPlay::CurrentWishes(state), swap))
                return;
            m_DragFrom = swap.m_From;
            m_DragTo = swap.m_To;
        }
        const CGameState::CCell cell = m_nClick < 2 ? m_DragFrom : m_DragTo;
        const Engine::Geometry::CRectF rect = state.GetItemRectAt(cell);
        m_nMouseX = static_cast<int>((rect.left + rect.right) / 2.0f);
        m_nMouseY = static_cast<int>((rect.top + rect.bottom) / 2.0f);
        // Down on the first cell, over onto the second with the button held, then up.
        ++m_nClick;
        m_bButton = m_nClick < 4;
        if (m_nClick == 5)
        {
            m_nClick = 0;
            ++m_nSwaps;
        }
    }

    void Add(const std::string& note, Step step) { m_Steps.emplace_back(note, std::move(step)); }

    // A new player of the name through the players dialog, moved on to the first pack's level of
    // the index and playing it from the continue dialog.
    void AddLevelFromContinue(const char* name, int level)
    {
        Add("main menu", [this] { return MenuReady(); });
        Add("players", [this] { return ClickIn(MenuDialog(&CPartMainMenu::GetMainDialog), MENU_PLAYERS); });
        Add("new player", [this] { return ClickIn(MenuDialog(&CPartMainMenu::GetPlayersDialog), PLAYERS_NEW); });
        AddNameEntry(name);
        Add("players closed",
            [this] { return Wait(60) && ClickIn(MenuDialog(&CPartMainMenu::GetPlayersDialog), PLAYERS_CLOSE); });
        const std::string number = "level 1-" + std::to_string(level + 1);
        Add("on to " + number,
            [this, level]
            {
                if (!MenuReady())
                    return false;
                CGameApplicationBase::GetCurrentProfile()->SetLevelIndex(level);
                return true;
            });
        Add("play", [this] { return ClickIn(MenuDialog(&CPartMainMenu::GetMainDialog), MENU_PLAY); });
        Add("continue", [this] { return ClickIn(MenuDialog(&CPartMainMenu::GetContinueDialog), CONTINUE_SAVED); });
        Add(number, [this, level] { return LevelPlaying(level); });
    }

    // The name dialog: the name typed, then OK.
    void AddNameEntry(const char* name)
    {
        Add("name dialog",
            [this, name]
            {
                CPuzzleDlg* dialog = MenuDialog(&CPartMainMenu::GetNameDialog);
                if (!Ready(dialog))
                    return false;
                for (const char* c = name; *c; ++c)
                    m_Input.Key(Engine::Controls::KEY_RECORD_CHAR, 0, static_cast<char16_t>(*c));
                return true;
            });
        Add("name taken", [this] { return Wait(10) && ClickIn(MenuDialog(&CPartMainMenu::GetNameDialog), NAME_OK); });
    }

    // The story book paged through to its end: the next page while there is one, then play, or
    // the finish after the last pack's last page; done once another screen is current.
    void AddStoryBook(const char* note)
    {
        Add(note, [this] { return Current<CPartHistory>(*this) != nullptr; });
        Add("story book left",
            [this]
            {
                CPartHistory* book = Current<CPartHistory>(*this);
                if (!book)
                    return true;
                for (int id : {CPartHistory::BUTTON_PLAY, CPartHistory::BUTTON_FINISH, CPartHistory::BUTTON_NEXT})
                    if (m_nClick > 0 || Clickable(book->m_pPager.Get(), id))
                    {
                        ClickIn(book->m_pPager.Get(), id);
                        break;
                    }
                return false;
            });
    }

    void AddQuit()
    {
        Add("quit", [this] { return MenuReady() && ClickIn(MenuDialog(&CPartMainMenu::GetMainDialog), MENU_QUIT); });
    }

    // -------------------------------------------------------------------------------------------
    // What the steps look at.

    bool MenuReady()
    {
        CPartMainMenu* menu = Current<CPartMainMenu>(*this);
        return menu && menu->GetMenuProgress() >= 1.0f && !menu->GetOpenDialog() && menu->GetMainDialog() &&
               !menu->GetMainDialog()->IsInactive();
    }

    template <class DIALOG> CPuzzleDlg* MenuDialog(DIALOG* (CPartMainMenu::*get)() const)
    {
        CPartMainMenu* menu = Current<CPartMainMenu>(*this);
        return menu ? (menu->*get)() : nullptr;
    }

    CBaseControl* GameTopMenu()
    {
        CPartGame* game = Current<CPartGame>(*this);
        return game && game->AreObjectsAtRest() ? game->m_pTopMenu.Get() : nullptr;
    }
    CBaseControl* GameMenu()
    {
        CPartGame* game = Current<CPartGame>(*this);
        return game ? game->m_pGameMenuDlg.Get() : nullptr;
    }

    // The play screen on the level of that index, past its ready message.
    bool LevelPlaying(int level)
    {
        CPartGame* game = Current<CPartGame>(*this);
        CPlayerProfile* profile = CGameApplicationBase::GetCurrentProfile();
        return game && profile && profile->GetLevelIndex() == level && game->m_bReadyDone &&
               game->m_nPhase == CPartGame::PHASE_PLAY;
    }
    bool GameWon()
    {
        CPartGame* game = Current<CPartGame>(*this);
        return game && game->m_pWinDlg;
    }
    bool ClickStatistics()
    {
        CPartGame* game = Current<CPartGame>(*this);
        return game && ClickIn(game->m_pStatDlg, CGameStatDlg::DONE_COMMAND);
    }

    // A tip shown on the play screen is closed by its button before the script goes on: true
    // while one shows whose button the mouse reaches, or may yet reach.
    bool DismissHint()
    {
        // A step's click ends first.
        if (m_nClick > 0 && !m_bHintClick)
            return false;
        CBaseControl* hint = nullptr;
        if (Current<CPartGame>(*this))
            for (const Engine::ref_ptr<CBaseControl>& dialog : GetGameControlsManager()->GetDesktop()->GetChildren())
                if (!hint && dynamic_cast<CGameHintDlg*>(dialog.Get()) && Ready(dialog.Get()))
                    hint = dialog.Get();
        if (!hint)
        {
            m_pHint.Reset();
            if (m_bHintClick)
            {
                m_nClick = 0;
                m_bButton = false;
                m_bHintClick = false;
            }
            return false;
        }
        if (hint != m_pHint.Get())
        {
            m_pHint = hint;
            m_nHintFrame = m_nFrames;
            // The tip's id and the player's moves in the attempt before it.
            int id = -1;
            if (CPartGame* game = Current<CPartGame>(*this))
                for (int h = 0; h < CGameState::HINT_SLOTS; ++h)
                    if (game->m_pGameState->hintSlots[h].dialog.Get() == hint)
                        id = h;
            m_Notes << "hint " << m_nFrames << " id " << id << " moves " << m_Player.GetMoves() << "\n";
        }
        // A bubble whose button lies off the screen is left to the game menu, which closes it.
        if (m_nClick == 0 && !Clickable(hint, 1001))
            return m_nFrames - m_nHintFrame < HINT_PATIENCE;
        m_bHintClick = !ClickIn(hint, 1001) && m_nClick > 0;
        return true;
    }

    // Counts the frames of a wait; true once `frames` have passed, and the count starts again.
    bool Wait(int frames)
    {
        if (++m_nWaited < frames)
            return false;
        m_nWaited = 0;
        return true;
    }

    static bool Ready(const CBaseControl* dialog)
    {
        return CBaseControl::IsAlive(dialog) && dialog->IsVisible(true) && !dialog->IsInactive();
    }

    // The control of the id in the dialog, when the mouse would reach it at its centre.
    bool Clickable(CBaseControl* dialog, int id)
    {
        if (!Ready(dialog))
            return false;
        Engine::ref_ptr<CBaseControl> control = dialog->FindChildByID(id);
        if (!control || !control->IsVisible(true) || control->HasStyle(Engine::Controls::STYLE_DISABLED))
            return false;
        const Engine::Geometry::CRect rect = control->GetScreenRect();
        const int x = (rect.left + rect.right) / 2;
        const int y = (rect.top + rect.bottom) / 2;
        Engine::ref_ptr<CBaseControl> hit = GetGameControlsManager()->GetDesktop()->ControlFromPoint(x, y);
        if (!hit || !hit->IsDescendantOf(control.Get()))
            return false;
        m_nMouseX = x;
        m_nMouseY = y;
        return true;
    }

    // A click on the control of the id: the mouse moves over it, presses and lets go on the
    // following frames. True on the frame the button goes up.
    bool ClickIn(CBaseControl* dialog, int id)
    {
        if (m_nClick == 0 && !Clickable(dialog, id))
            return false;
        return Press();
    }

    // A press and release of the left button where the mouse is.
    bool Press()
    {
        ++m_nClick;
        m_bButton = m_nClick == 2 || m_nClick == 3;
        if (m_nClick < 4)
            return false;
        m_nClick = 0;
        return true;
    }

    // What the desktop shows when the script stops: each dialog and its controls, with the control
    // the mouse would reach at each one's centre.
    void DescribeDesktop()
    {
        Engine::Controls::CControlsManager* controls = GetGameControlsManager();
        if (!controls)
            return;
        Engine::ref_ptr<CBaseControl> desktop = controls->GetDesktop();
        for (const Engine::ref_ptr<CBaseControl>& dialog : desktop->GetChildren())
        {
            m_Notes << "dialog " << typeid(*dialog).name() << " visible " << dialog->IsVisible(true) << " inactive "
                    << dialog->IsInactive() << "\n";
            for (const Engine::ref_ptr<CBaseControl>& control : dialog->GetChildren())
            {
                const Engine::Geometry::CRect rect = control->GetScreenRect();
                Engine::ref_ptr<CBaseControl> hit =
                    desktop->ControlFromPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
                m_Notes << "  control " << control->GetID() << " " << typeid(*control).name() << " at " << rect.left
                        << "," << rect.top << "," << rect.right << "," << rect.bottom << " visible "
                        << control->IsVisible(true) << " hit " << (hit ? hit->GetID() : -1) << "\n";
            }
        }
    }

    void NoteScreen()
    {
        const char* screen = Current<CPartSplash>(*this)     ? "splash"
                             : Current<CPartMainMenu>(*this) ? "main menu"
                             : Current<CPartHistory>(*this)  ? "story book"
                             : Current<CPartGame>(*this)     ? "play"
                                                             : "none";
        if (screen != m_pScreen)
        {
            m_pScreen = screen;
            m_Notes << "screen " << screen << " " << m_nFrames << std::endl;
        }
    }

    int m_nMouseX = 0;
    int m_nMouseY = 0;
    bool m_bButton = false;
    // The field's right button (the controls see the left one only).
    bool m_bRightButton = false;
    int m_nClick = 0;
    int m_nWaited = 0;
    // The tip last seen, held so that the next one, made after it is gone, cannot take its place in
    // memory and pass for it.
    Engine::ref_ptr<CBaseControl> m_pHint;
    bool m_bHintClick = false;
    int m_nHintFrame = 0;
    const char* m_pScreen = nullptr;
    BoardTest::CScriptedMouse* m_pFieldMouse = nullptr;
    // The clock moves on by the waiting step this frame.
    bool m_bWaitForClock = false;
    bool m_bLossNoted = false;
    bool m_bGameOver = false;
    // The play-through: the player, the attempts of each level, whether one is being played and
    // whether the player waits for its clock.
    RecordingPlay::CFieldPlayer m_Player;
    std::map<std::string, int> m_Attempts;
    bool m_bAttempt = false;
    bool m_bWaiting = false;
    // The walker's step and the frame it was reached, for the player to give up.
    int m_nWalkerStep = -1;
    int m_nWalkerFrame = 0;
    int m_nAttemptFrame = 0;
    // The level of the last game over (pack -1 for none) and its pack's level count.
    int m_nLostPack = -1;
    int m_nLostLevel = 0;
    int m_nPackLevels = 0;
    int m_nBookButton = 0;
    bool m_bStoryFinished = false;
    CGameState::CCell m_DragFrom;
    CGameState::CCell m_DragTo;
    int m_nSwaps = 0;
    std::vector<std::pair<std::string, Step>> m_Steps;
    size_t m_nStep = 0;
    // Written as it goes, so that a run that breaks off shows how far it came.
    std::ofstream m_Notes{g_Folder + "/report.txt", std::ios::out | std::ios::trunc};
    int m_nFrames = 0;
};

Engine::CStdApplication* MakeRecordingRun() { return new CRecordingRun(); }

// -------------------------------------------------------------------------------------------------
// The names held against the checker's.

std::string Normal(std::string path)
{
    for (char& c : path)
        c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return path;
}

// The checker's names with their files in normal form, and layer and object names too (the place
// files find those ignoring case).
std::set<ContentCheck::SAskedName> Normalised(const std::set<ContentCheck::SAskedName>& names)
{
    std::set<ContentCheck::SAskedName> normal;
    for (const ContentCheck::SAskedName& name : names)
    {
        const bool place = name.m_Kind == "layer" || name.m_Kind == "object" || name.m_Kind == "sprite object" ||
                           name.m_Kind == "class" || name.m_Kind == "control";
        normal.insert({Normal(name.m_File), name.m_Kind == "sprite object" ? "object" : name.m_Kind,
                       place || name.m_Kind == "file" ? Normal(name.m_Name) : name.m_Name});
    }
    return normal;
}

// Whether the checker looks for the recorded name ("kind\tscope\tname").
bool Known(const std::set<ContentCheck::SAskedName>& checked, const std::set<ContentCheck::SAskedName>& optional,
           const std::string& line)
{
    std::istringstream fields(line);
    std::string kind, scope, name;
    std::getline(fields, kind, '\t');
    std::getline(fields, scope, '\t');
    std::getline(fields, name);
    const bool probe = !kind.empty() && kind.back() == '?';
    if (probe)
        kind.pop_back();
    scope = Normal(scope);
    auto has = [&](const std::set<ContentCheck::SAskedName>& names, const std::string& file, const std::string& what,
                   const std::string& value) {
        return names.count({file, what, value}) != 0;
    };
    auto hasPrefix = [&](const std::string& file, const std::string& prefix, std::initializer_list<const char*> kinds)
    {
        return std::any_of(checked.begin(), checked.end(),
                           [&](const ContentCheck::SAskedName& entry)
                           {
                               return entry.m_File == file && entry.m_Name.rfind(prefix, 0) == 0 &&
                                      std::find_if(kinds.begin(), kinds.end(),
                                                   [&](const char* k) { return entry.m_Kind == k; }) != kinds.end();
                           });
    };
    if (has(optional, scope, kind,
            kind == Engine::AskedName::LAYER || kind == Engine::AskedName::OBJECT ? Normal(name) : name))
        return true;
    if (kind == Engine::AskedName::FILE)
        return has(checked, "moravel.pak", "file", Normal(name));
    if (kind == Engine::AskedName::LAYER)
        return has(checked, scope, "layer", Normal(name)) ||
               hasPrefix(scope, Normal(name) + "/", {"object", "class", "control"});
    if (kind == Engine::AskedName::OBJECT)
        return has(checked, scope, "object", Normal(name));
    if (kind == Engine::AskedName::SOUND_PART)
        return has(checked, scope, kind, name);
    if (kind == Engine::AskedName::SPRITE || kind == Engine::AskedName::SOUND || kind == Engine::AskedName::STRING ||
        kind == Engine::AskedName::FONT)
        return has(checked, scope, kind, name);
    return false;
}

struct SRun
{
    int m_nStatus = -1;
    std::string m_Report;
    std::string m_Log;
    std::vector<std::string> m_Names;
    std::set<ContentCheck::SAskedName> m_Checked;
    // The tips of the levels as worked out from the data set (the play-through's run only).
    std::vector<ShippedTips::SLevel> m_Tips;
};

// The test variant's run plays a level 1-2 of its own, a field without a move: a staircase of six
// cells of ground to clear, no three of them in a line, among cells outside the play area, so that no
// kind change makes a run either; the walker waits at the web. The map replaces the variant's
// 1-2 in this run's pak only.
void WriteNoMovesLevel(const std::string& root)
{
    const LevelBuild::SLevel level = LevelBuild::BuildLevel(R"(library spr/figures.spr
cell 40 30
floor ground
level music=level_music1 relics=1 time=3600 need_clear=0 tool1_count=3 tool2_count=3 tool3_count=3 tool4_count=3 tool5_count=3 tool6_count=3 tool7_count=3 tool8_count=3 fig1=red fig2=blue fig3=green fig4=yellow
legend . background=ground figures=figures_area
legend a background=ground figures=figures_area locks=lock1
legend S background=ground figures=figures_area way=way_start_right way_key_points=way_start
legend - background=ground figures=figures_area way=way_left_right
legend F background=ground figures=figures_area way=way_left_right way_key_points=way_finish items=relic2-1
legend W background=ground way=way_left_right items=web
row ##########
row ##########
row ###aa#####
row ####aa####
row #####aa###
row ##########
row .S--W--F..
)");
    std::ofstream(root + "/files/map/levels/level1-2.map", std::ios::binary)
        .write(reinterpret_cast<const char*>(level.map.data()), static_cast<std::streamsize>(level.map.size()));
    SampleRun::Pack(root + "/files", root + "/game/Moravel.pak");
}

const char* RunName(ERun kind)
{
    return kind == RUN_TEST_VARIANT  ? "TestVariant"
           : kind == RUN_LEVEL_WON   ? "LevelWonByMatches"
           : kind == RUN_EVERY_LEVEL ? "EveryLevelPlayed"
                                     : "Shipped";
}

// The runs side by side, each in a copy of this program running `test` on a folder of its own
// below `root`: the shipped set is written once and its game folder copied for each of its runs,
// the test variant with this run's own level 1-2. Each run's folder holds what the game reads and
// writes ("game", the user folders) and what the copy reports; "files" beside it the set's files.
std::vector<SRun> RunGames(const std::string& root, const std::string& test)
{
    namespace fs = std::filesystem;
    const std::string shipped = root + "/shipped-set", variant = root + "/" + RunName(RUN_TEST_VARIANT);
    SampleRun::WriteGame(shipped, false, TIMER_MULTIPLIER);
    SampleRun::WriteGame(variant, true, TIMER_MULTIPLIER);
    WriteNoMovesLevel(variant);
    std::vector<std::string> folders;
    std::vector<pid_t> copies;
    for (int kind = 0; kind < RUN_COUNT; ++kind)
    {
        const std::string folder = kind == RUN_TEST_VARIANT ? variant : root + "/" + RunName(ERun(kind));
        if (folder != variant)
        {
            fs::create_directories(folder + "/game");
            fs::copy(shipped + "/game", folder + "/game", fs::copy_options::recursive);
        }
        folders.push_back(folder);
        copies.push_back(Tests::StartProgram(
            {"/proc/self/exe", "--gtest_filter=" + test},
            {std::string(RUN_VARIABLE) + "=" + folder, std::string(VARIANT_VARIABLE) + "=" + std::to_string(kind)}));
    }
    PlaceBuild::RegisterTypes();
    std::vector<SRun> runs(RUN_COUNT);
    for (int kind = 0; kind < RUN_COUNT; ++kind)
    {
        SRun& run = runs[size_t(kind)];
        const std::string& folder = folders[size_t(kind)];
        const std::string files = (kind == RUN_TEST_VARIANT ? variant : shipped) + "/files";
        run.m_nStatus = Tests::WaitForProgram(copies[size_t(kind)]);
        run.m_Report = Tests::CTestFolder::Read(folder + "/report.txt");
        if (const char* copy = getenv(REPORT_VARIABLE))
            std::ofstream(copy, std::ios::app) << "run " << RunName(ERun(kind)) << " seed " << RunSeed() << "\n"
                                               << run.m_Report;
        run.m_Log = SampleRun::ReadLog(folder);
        std::istringstream names(Tests::CTestFolder::Read(folder + "/names.txt"));
        for (std::string line; std::getline(names, line);)
            run.m_Names.push_back(line);
        run.m_Checked = Normalised(ContentCheck::AskedNames(ContentCheck::FolderReader(files)));
        if (kind == RUN_EVERY_LEVEL)
            run.m_Tips = ShippedTips::PlayThrough(
                [&](const std::string& name) { return Tests::CTestFolder::Read(files + "/" + name); });
    }
    return runs;
}

// The checker's names, a "%d" in a file name standing for each pack's number, in normal form.
std::set<ContentCheck::SAskedName> ForEveryPack(const std::vector<ContentCheck::SName>& names)
{
    std::set<ContentCheck::SAskedName> expanded;
    for (const ContentCheck::SName& name : names)
        for (int pack = 1; pack <= 9; ++pack)
        {
            std::string file = name.m_pFile;
            if (const size_t at = file.find("%d"); at != std::string::npos)
                file.replace(at, 2, std::to_string(pack));
            expanded.insert({file, name.m_pKind, name.m_pName});
        }
    return Normalised(expanded);
}

// The names the lookups tell, in the checker's form ("file", "layer", "object", "sprite", "sound
// part", "sound", "string", "font"), for the names of the checker's table a run reaches.
std::set<ContentCheck::SAskedName> AskedInCheckerForm(const std::vector<std::string>& lines)
{
    std::set<ContentCheck::SAskedName> asked;
    for (const std::string& line : lines)
    {
        std::istringstream fields(line);
        std::string kind, scope, name;
        std::getline(fields, kind, '\t');
        std::getline(fields, scope, '\t');
        std::getline(fields, name);
        if (!kind.empty() && kind.back() == '?')
            kind.pop_back();
        scope = Normal(scope);
        if (kind == Engine::AskedName::FILE)
            asked.insert({"moravel.pak", "file", Normal(name)});
        else if (kind == Engine::AskedName::LAYER || kind == Engine::AskedName::OBJECT)
            asked.insert({scope, kind, Normal(name)});
        else
            asked.insert({scope, kind, name});
    }
    return asked;
}

// The lines of the player's report that end a level: "won 1-2 moves 7 ...", "lost 1-1 moves 0 ...".
struct SLevelEnd
{
    std::string m_End;
    std::string m_Level;
    int m_nMoves = 0;
};
std::vector<SLevelEnd> LevelEnds(const std::string& report)
{
    std::vector<SLevelEnd> ends;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        SLevelEnd end;
        std::string movesWord;
        if (line.rfind("game over ", 0) == 0)
        {
            std::string game;
            words >> game >> end.m_End;
            end.m_End = "game over";
        }
        else
            words >> end.m_End;
        if (end.m_End != "won" && end.m_End != "lost" && end.m_End != "game over")
            continue;
        if (words >> end.m_Level >> movesWord >> end.m_nMoves && movesWord == "moves")
            ends.push_back(end);
    }
    return ends;
}

// The tips each attempt of a level opened, from the report's lines "level 1-2 attempt 1 ..." and
// "hint <frame> id <id> ...": level -> one list of ids an attempt.
std::map<std::string, std::vector<std::vector<int>>> AttemptTips(const std::string& report)
{
    std::map<std::string, std::vector<std::vector<int>>> tips;
    std::vector<int>* attempt = nullptr;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string word, value, idWord;
        int frame = 0, id = 0;
        if (!(words >> word))
            continue;
        if (word == "level" && words >> value)
            attempt = &tips[value].emplace_back();
        else if (word == "hint" && attempt && words >> frame >> idWord >> id && idWord == "id")
            attempt->push_back(id);
    }
    return tips;
}

// Where the play-through's tips differ from what the data set's levels let open: each attempt
// of a level opens first the tips the level opens before the first move, in their order (those
// it surely opens, and those the profile may have seen before), then only tips the level may
// open later.
std::string TipsUnlikeTheLevels(const std::vector<ShippedTips::SLevel>& levels, const std::string& report)
{
    const auto played = AttemptTips(report);
    std::string faults;
    for (const ShippedTips::SLevel& level : levels)
    {
        const auto found = played.find(level.m_Name);
        if (found == played.end())
            continue;
        std::set<int> later;
        for (const ShippedTips::STip& tip : level.m_Later)
            later.insert(tip.m_nId);
        for (const std::vector<int>& attempt : found->second)
        {
            std::string seen;
            for (int id : attempt)
                seen += " " + std::to_string(id);
            size_t next = 0;
            for (const ShippedTips::STip& tip : level.m_Opening)
                if (next < attempt.size() && attempt[next] == tip.m_nId)
                    ++next;
                else if (tip.m_bSure)
                    faults +=
                        "  " + level.m_Name + " did not open with tip " + std::to_string(tip.m_nId) + ":" + seen + "\n";
            for (; next < attempt.size(); ++next)
                if (!later.count(attempt[next]))
                    faults += "  " + level.m_Name + " opened tip " + std::to_string(attempt[next]) +
                              ", which the level does not bring:" + seen + "\n";
        }
    }
    return faults;
}

// What one run must show: its script's end reached without a fault, the tips where its set shows
// them, its own ends of levels, and only names the checker looks for.
void ExpectRun(const SRun& run, ERun kind, const std::set<ContentCheck::SAskedName>& optional)
{
    ASSERT_EQ(run.m_nStatus, 0) << run.m_Report << run.m_Log;
    EXPECT_EQ(run.m_Log.find("EXCEPTION"), std::string::npos) << run.m_Log;
    // The script reached its end: every screen it drives was shown.
    EXPECT_NE(run.m_Report.find("step quit "), std::string::npos) << run.m_Report;
    EXPECT_EQ(run.m_Report.find("stopped at"), std::string::npos) << run.m_Report;
    // Hints show on the shipped set only.
    EXPECT_EQ(run.m_Report.find("hint ") != std::string::npos, kind != RUN_TEST_VARIANT) << run.m_Report;
    if (kind == RUN_LEVEL_WON)
    {
        EXPECT_NE(run.m_Report.find("step level 1-2 won "), std::string::npos) << run.m_Report;
    }
    if (kind == RUN_TEST_VARIANT)
    {
        // Three time-outs cost the three lives, the fourth ends the game.
        size_t timeOuts = 0;
        for (size_t at = run.m_Report.find("time-out lives "); at != std::string::npos;
             at = run.m_Report.find("time-out lives ", at + 1))
            ++timeOuts;
        EXPECT_EQ(timeOuts, size_t(CPlayerProfile::START_LIVES)) << run.m_Report;
        EXPECT_NE(run.m_Report.find("game over lives -1"), std::string::npos) << run.m_Report;
        // A field without a move ends the level without costing a life.
        EXPECT_NE(run.m_Report.find("no moves lives " + std::to_string(CPlayerProfile::START_LIVES)), std::string::npos)
            << run.m_Report;
    }
    if (kind == RUN_EVERY_LEVEL)
    {
        // Every level won by the player's moves, the first one lost once by its clock.
        EXPECT_NE(run.m_Report.find("step every level played "), std::string::npos) << run.m_Report;
        EXPECT_EQ(run.m_Report.find("stuck at "), std::string::npos) << "a level that neither ends nor lets the player on\n"
                                                                      << run.m_Report;
        std::string faults;
        std::set<std::string> won;
        int losses = 0;
        for (const SLevelEnd& end : LevelEnds(run.m_Report))
        {
            if (end.m_End == "won")
            {
                won.insert(end.m_Level);
                if (end.m_nMoves == 0)
                    faults += "  level " + end.m_Level + " won without player input\n";
                else if (end.m_nMoves < 3)
                    faults += "  level " + end.m_Level + " won after " + std::to_string(end.m_nMoves) +
                              " player moves (three at least)\n";
            }
            else if (end.m_End == "lost" && end.m_Level == "1-1" && end.m_nMoves == 0 && losses == 0)
                ++losses;
            else
                faults += "  level " + end.m_Level + " " + end.m_End + " after " + std::to_string(end.m_nMoves) +
                          " player moves\n";
        }
        EXPECT_EQ(faults, "") << run.m_Report;
        EXPECT_EQ(losses, 1) << "level 1-1 not lost by its clock while the player waited\n" << run.m_Report;
        std::istringstream lines(run.m_Report);
        std::string notWon;
        for (std::string line; std::getline(lines, line);)
        {
            std::istringstream words(line);
            std::string word, level;
            if (words >> word >> level && word == "level" && !won.count(level) && notWon.find(level) == std::string::npos)
                notWon += " " + level;
        }
        EXPECT_EQ(notWon, "") << "levels started and not won\n" << run.m_Report;
        // The tips the player met are those the levels' data lets open, the opening ones first.
        EXPECT_EQ(run.m_Tips.size(), won.size());
        EXPECT_EQ(TipsUnlikeTheLevels(run.m_Tips, run.m_Report), "") << run.m_Report;
    }
    ASSERT_FALSE(run.m_Names.empty());
    std::string unknown;
    for (const std::string& name : run.m_Names)
        if (!Known(run.m_Checked, optional, name))
            unknown += "  " + name + "\n";
    EXPECT_EQ(unknown, "") << "names asked for that the checker does not look for";
}

// The four runs side by side, each a copy of this program (the test with the run's folder in the
// environment runs the recording game there): the shipped set, the test variant, the shipped set
// with 1-2 won on a machine of little memory, the shipped set played through. Each run's names
// must be ones the checker looks for, and between them the runs must ask for every name of the
// checker's own table that the shipped set has and a lookup tells.
TEST(DataSetRecording, EveryNameTheScreensAskForIsOneTheCheckerLooksFor)
{
    if (const char* folder = getenv(RUN_VARIABLE))
    {
        // The copy: the recording game run in the folder the test names.
        g_Folder = folder;
        g_Run = static_cast<ERun>(std::atoi(getenv(VARIANT_VARIABLE) ? getenv(VARIANT_VARIABLE) : "0"));
        Engine::SetNameObserver(&g_Names);
        SampleRun::RunGame(folder, &MakeRecordingRun);
    }
    SCOPED_TRACE("seed " + std::to_string(RunSeed()));
    Tests::CTestFolder root;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::vector<SRun> runs = RunGames(root.Path(), std::string(test->test_suite_name()) + "." + test->name());
    const std::set<ContentCheck::SAskedName> optional = ForEveryPack(ContentCheck::OptionalNames());
    std::set<ContentCheck::SAskedName> asked, checked;
    for (int kind = 0; kind < RUN_COUNT; ++kind)
    {
        SCOPED_TRACE(RunName(ERun(kind)));
        const SRun& run = runs[size_t(kind)];
        ExpectRun(run, ERun(kind), optional);
        const std::set<ContentCheck::SAskedName> runAsked = AskedInCheckerForm(run.m_Names);
        asked.insert(runAsked.begin(), runAsked.end());
        if (kind != RUN_TEST_VARIANT)
            checked.insert(run.m_Checked.begin(), run.m_Checked.end());
    }
    if (HasFatalFailure())
        return;
    const std::set<ContentCheck::SAskedName> table = ForEveryPack(ContentCheck::FixedNames());
    const std::set<std::string> told = {"file", "layer", "object", "sprite", "sound part", "sound", "string", "font"};
    std::string unreached;
    for (const ContentCheck::SAskedName& name : table)
        if (checked.count(name) && told.count(name.m_Kind) && name.m_Name.find('*') == std::string::npos &&
            !optional.count(name) && !asked.count(name))
            unreached += "  " + name.m_File + ": " + name.m_Kind + " '" + name.m_Name + "'\n";
    EXPECT_EQ(unreached, "") << "names of the checker's table that no run reaches";
}

} // namespace
