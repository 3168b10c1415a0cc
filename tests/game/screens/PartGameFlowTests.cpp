// The play screen's level flow over the real field: the level start, the ready word, the clock,
// the time-out with its retry and game over, the game menu and the exits, the low-time sound and
// the leak report.

#include "PlayScreenFixture.h"

#include "engine/app/MemoryLeakTracker.h"
#include "engine/controls/Desktop.h"
#include "engine/mapfile/MapFile.h"
#include "tests/game/field/ScriptedMouse.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ThrownMessage.h"

#include <algorithm>
#include <functional>

namespace
{
using namespace PlayScreenTest;
using Engine::Controls::STATE_INACTIVE;
using Engine::Controls::STYLE_VISIBLE;

// A level the walker cannot finish: no way leads from the start to the relic.
const std::vector<std::string> BLOCKED = {"......", "S....F", "......"};

class PlayScreenFlow : public PlayScreenFixture
{
protected:
    // Ticks until the ready word has gone and play runs.
    void UntilPlay()
    {
        ASSERT_TRUE(TickUntil([&] { return m_pScreen->m_bReadyDone; }, 10.0));
    }
    // Ticks until nothing moves on the field any more (the first pieces leave and the columns
    // above them fall in the first ticks of play): until the field is idle and still idle after
    // one more tick. A column that has just landed leaves the field idle until the next tick
    // matches the runs the landing made, and their items leave and the columns above them fall.
    void UntilIdle()
    {
        TickFor(1.0);
        bool wasIdle = false;
        ASSERT_TRUE(TickUntil(
            [&] {
                const bool idle = m_pScreen->IsFieldIdle();
                const bool rests = wasIdle && idle;
                wasIdle = idle;
                return rests;
            },
            10.0));
    }
    // A level of 300 s played until the field rests, the mouse the field reads scripted by the
    // test (`m_pMouse`).
    void PlayWithScriptedMouse()
    {
        WritePack({BLOCKED}, {300.0f});
        Open();
        UntilPlay();
        UntilIdle();
        m_pMouse = new BoardTest::CScriptedMouse();
        m_pInput->GetMouse().SetDriver(m_pMouse);
        m_pInput->GetMouse().SetScreenSize(800, 600);
    }

    BoardTest::CScriptedMouse* m_pMouse = nullptr;
};

TEST_F(PlayScreenFlow, TheFirstTickStartsTheProfilesLevelWithItsScoreHintsAndEarlierRelics)
{
    WritePack({BLOCKED, BLOCKED, BLOCKED}, {300.0f, 200.0f, 100.0f});
    m_App.m_LevelPacks[0].m_Levels[0].m_nRelics = 2;
    m_App.m_LevelPacks[0].m_Levels[1].m_nRelics = 3;
    m_pProfile->SetLevelIndex(2);
    m_pProfile->SetScore(420);
    m_pProfile->m_HintShown[5] = true;
    m_pProfile->m_HintTimes[5] = 7.5;
    Open();
    Tick();
    CPartGame& screen = *m_pScreen;
    ASSERT_TRUE(screen.m_pTopMenu);
    EXPECT_EQ(screen.m_pTopMenuDlg, screen.m_pTopMenu.Get());
    EXPECT_EQ(screen.m_pTopMenu->GetFont().Get(), screen.m_pTopMenuFont.Get());
    EXPECT_TRUE(screen.m_bFirstAppear);
    ASSERT_TRUE(screen.m_pLevelMap);
    EXPECT_STREQ(screen.m_pLevelMap->GetResourceName().GetString(),
                 Engine::MakeResourceName("map/levels/level1-3.map").GetString());
    const CGameState& state = *screen.m_pGameState;
    EXPECT_EQ(state.levelDesc, &m_App.m_LevelPacks[0].m_Levels[2]);
    EXPECT_EQ(state.relicCountAtStart, 5);
    EXPECT_EQ(state.score, 420);
    EXPECT_EQ(state.scoreAtStart, 420);
    EXPECT_EQ(screen.m_dShownScore, 420.0);
    EXPECT_TRUE(state.hintSlots[5].shown);
    EXPECT_EQ(state.hintSlots[5].time, 7.5);
    EXPECT_TRUE(state.hintSlotsAtStart[5].shown);
    EXPECT_DOUBLE_EQ(screen.m_dTimeLeft, 100.0);
    // The first level fades the background in from black.
    EXPECT_GT(screen.m_fBackgroundFade, 0.5f);
}

TEST_F(PlayScreenFlow, AProfileOutsideThePacksLevelsPlaysTheNearestLevel)
{
    struct SCase
    {
        int level;
        int played;
        const char* map;
        double time;
    } cases[] = {{5, 1, "map/levels/level1-2.map", 200.0}, {-1, 0, "map/levels/level1-1.map", 300.0}};
    WritePack({BLOCKED, BLOCKED}, {300.0f, 200.0f});
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.level);
        m_pProfile->SetLevelIndex(c.level);
        Open();
        Tick();
        ASSERT_TRUE(m_pScreen->m_pLevelMap);
        EXPECT_STREQ(m_pScreen->m_pLevelMap->GetResourceName().GetString(), Engine::MakeResourceName(c.map).GetString());
        EXPECT_EQ(m_pScreen->m_pGameState->levelDesc, &m_App.m_LevelPacks[0].m_Levels[size_t(c.played)]);
        EXPECT_EQ(m_pProfile->GetLevelIndex(), c.played);
        EXPECT_DOUBLE_EQ(m_pScreen->m_dTimeLeft, c.time);
        m_pScreen.Reset();
    }
}

// Values of the level packs' file that the level's start looks up elsewhere (a sprite, a layout
// object, a sound): the refusal keeps its message, and the line before it names the file, the
// level and the attribute that gave the name.
TEST_F(PlayScreenFlow, ALevelValueTheStartCannotUseIsNamedWithTheFileTheLevelAndTheAttribute)
{
    struct SCase
    {
        const char* name;
        std::function<void(CLevelPackDesc&)> damage;
        const char* where; // the line's start
        const char* what;  // after the file
        const char* message;
    };
    const SCase cases[] = {
        {"corners", [](CLevelPackDesc& pack) { pack.m_nCorners = 2000000000; }, "CPartGame::StartLevel()",
         "pack 1 : corners 2000000000", "Can't find anim sprite 'corner_2000000000_10000000'"},
        {"a figure", [](CLevelPackDesc& pack) { pack.m_Levels[1].m_FigureNames[1] = "mauve"; },
         "CFieldItem::ChooseSprites()", "level 1-2 : fig2 'mauve'", "'mauve'"},
        {"no figures", [](CLevelPackDesc& pack) { pack.m_Levels[1].m_FigureNames.clear(); },
         "CGameState::BuildLevel(...)", "level 1-2 : fig1 missing", "the level names 0 figures"},
        {"relics", [](CLevelPackDesc& pack) { pack.m_Levels[0].m_nRelics = 1000; }, "CPartGame::StartLevel()",
         "levels 1-1 to 1-1 : relics 1000 in all", "Can't find object 'relic7'"},
        {"music", [](CLevelPackDesc& pack) { pack.m_Levels[1].m_sMusic = "silence"; }, "CPartGame::StartLevel()",
         "level 1-2 : music 'silence'", "Can't find Music by id = 'silence'"},
    };
    // The sound bank's part for the play screen holds no music: the screen plays the level's
    // through it in the music's case, through the recording part in the others.
    m_App.SetSoundBank("<sounds><parts><part name='common'/><part name='game'/></parts></sounds>");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        WritePack({BLOCKED, BLOCKED}, {300.0f, 200.0f});
        c.damage(m_App.m_LevelPacks[0]);
        m_pProfile->SetLevelIndex(1);
        m_pScreen = new CPartGame();
        m_pScreen->Init(&m_App);
        if (std::string(c.name) != "music")
            m_pScreen->m_pSoundPart = new Engine::Sound::CSampleBankPart(&m_Sound);
        Tests::CLogCapture log;
        const std::string message = Tests::ThrownMessage([&] { m_pScreen->Update(m_dTime, TICK); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // The line before the refusal.
        const std::vector<std::string> lines = log.Lines();
        const auto line = std::find_if(lines.rbegin(), lines.rend(), [&](const std::string& text) {
            return text.rfind(std::string(c.where) + " : FAILED : 'xml/levels.xml' : ", 0) == 0;
        });
        ASSERT_NE(line, lines.rend()) << log.Text();
        EXPECT_EQ(*line, std::string(c.where) + " : FAILED : 'xml/levels.xml' : " + c.what + " : " + message)
            << log.Text();
        m_pScreen.Reset();
    }
}

TEST_F(PlayScreenFlow, TheClockWaitsForTheReadyWordAndRunsOnlyWithTheTopMenuAlone)
{
    WritePack({BLOCKED}, {300.0f});
    Open();
    Tick();
    EXPECT_EQ(m_Sound.Count("play get_ready"), 0);
    UntilPlay();
    EXPECT_EQ(m_Sound.Count("play get_ready"), 1);
    EXPECT_DOUBLE_EQ(m_pScreen->m_dTimeLeft, 300.0);
    TickFor(1.0);
    EXPECT_DOUBLE_EQ(m_pScreen->m_dTimeLeft, 299.0);
    // Another dialog on the desktop holds it.
    PressTopMenu(1002);
    Tick();
    ASSERT_TRUE(m_pScreen->m_pGameMenuDlg);
    const double held = m_pScreen->m_dTimeLeft;
    TickFor(1.0);
    EXPECT_DOUBLE_EQ(m_pScreen->m_dTimeLeft, held);
}

TEST_F(PlayScreenFlow, TheShownScoreMovesOneStepATickTowardsTheScore)
{
    WritePack({BLOCKED}, {300.0f});
    Open();
    UntilPlay();
    UntilIdle();
    struct SCase
    {
        double shown;
        int score;
        double next;
    };
    const SCase cases[] = {{95, 100, 100}, {80, 100, 90}, {100, 100, 100}, {130, 100, 120}, {105, 100, 100}};
    for (const SCase& c : cases)
    {
        UntilIdle();
        m_pScreen->m_dShownScore = c.shown;
        m_pScreen->m_pGameState->score = c.score;
        Tick();
        EXPECT_DOUBLE_EQ(m_pScreen->m_dShownScore, c.next) << c.shown << " -> " << c.score;
    }
}

TEST_F(PlayScreenFlow, ATimeOutCostsALifeAndRetriesTheLevelWithMoreTimeAndNoSave)
{
    WritePack({BLOCKED}, {15.0f});
    m_pProfile->SetLives(1);
    Open();
    UntilPlay();
    UntilIdle();
    // A hint seen in the failed attempt is undone by the retry.
    m_pScreen->m_pGameState->hintSlots[3].shown = true;
    m_pScreen->m_pGameState->hintSlots[3].time = 4.0;
    // Time exactly 0 is no time-out.
    m_pScreen->m_dTimeLeft = TICK;
    Tick();
    EXPECT_EQ(m_pScreen->m_dTimeLeft, 0.0);
    EXPECT_FALSE(m_pScreen->m_pLoseDlg);
    ASSERT_TRUE(TickUntil([&] { return m_pScreen->m_pLoseDlg; }, 5.0));
    EXPECT_STREQ(m_pScreen->m_pLoseDlg->m_sTextId.GetString(), "GAME_TIMEOUT");
    EXPECT_EQ(m_pProfile->GetLives(), 0);
    EXPECT_EQ(m_Sound.Count("play time_out"), 1);
    ASSERT_TRUE(TickUntil([&] { return m_pScreen->m_nPhase == CPartGame::PHASE_PLAY && m_pScreen->m_pLevelTime; }, 10));
    EXPECT_EQ(m_pScreen->m_pGameState->extraTimeCount, 1);
    EXPECT_FLOAT_EQ(m_pScreen->GetLevelTime(), 165.0f);
    EXPECT_DOUBLE_EQ(m_pScreen->m_dTimeLeft, 165.0);
    EXPECT_FALSE(m_pScreen->m_bFirstAppear);
    EXPECT_FALSE(m_pScreen->m_pGameState->hintSlots[3].shown);
    EXPECT_EQ(m_pScreen->m_pGameState->hintSlots[3].time, 0.0);
    EXPECT_EQ(ConfigBytes(), "");
}

TEST_F(PlayScreenFlow, AtNoLivesTheGameIsOverTheResetIsSavedAndTheScreenEndsWithCodeTwo)
{
    WritePack({BLOCKED, BLOCKED}, {15.0f, 15.0f});
    m_pProfile->SetLives(0);
    m_pProfile->SetLevelIndex(1);
    m_pProfile->SetScore(50);
    Open();
    UntilPlay();
    UntilIdle();
    m_pScreen->m_pGameState->score = 70;
    m_pScreen->m_dTimeLeft = 0.0;
    // The time-out waits for the field to come to rest.
    ASSERT_TRUE(TickUntil([&] { return m_pScreen->m_pLoseDlg; }, 5.0));
    EXPECT_STREQ(m_pScreen->m_pLoseDlg->m_sTextId.GetString(), "GAME_OVER");
    ASSERT_TRUE(TickUntil([&] { return m_pScreen->m_pExitFadeCurve; }, 10));
    // The game-over reset is what the file holds: the level's score is not written back over it.
    EXPECT_EQ(m_pProfile->GetScore(), 0);
    EXPECT_EQ(m_pProfile->GetLevelIndex(), 0);
    EXPECT_EQ(m_pProfile->GetLives(), CPlayerProfile::START_LIVES);
    const std::string saved = ConfigBytes();
    EXPECT_FALSE(saved.empty());
    // No level is built during the fade; the code comes when it has run its second.
    TickFor(0.5);
    EXPECT_FALSE(m_pScreen->m_pLevelMap);
    EXPECT_EQ(m_pScreen->m_nExitCode, 0);
    TickFor(0.75);
    EXPECT_EQ(m_pScreen->m_nExitCode, CPartGame::EXIT_GAME_OVER);
    EXPECT_FALSE(m_pScreen->m_pLevelMap);
    EXPECT_EQ(ConfigBytes(), saved);
}

TEST_F(PlayScreenFlow, TheGameMenuOpensDimsCancelsAndConfirmsTheQuit)
{
    WritePack({BLOCKED}, {300.0f});
    Open();
    UntilPlay();
    // Escape opens it at rest.
    m_pKeyboard->down = {1};
    Tick();
    m_pKeyboard->down.clear();
    ASSERT_TRUE(m_pScreen->m_pGameMenuDlg);
    EXPECT_FALSE(m_pScreen->m_pGameMenuDlg->FindChildByID(1003)->HasStyle(STYLE_VISIBLE));
    EXPECT_TRUE(m_pScreen->m_pGameMenuDlg->FindChildByID(1004)->HasStyle(STYLE_VISIBLE));
    EXPECT_EQ(m_Sound.Count("stop byr"), 1);
    TickFor(0.5);
    EXPECT_NEAR(m_pScreen->m_fDim, 0.6f, 1e-6);
    // Cancel.
    static_cast<CGameMenuDlg*>(m_pScreen->m_pGameMenuDlg.Get())->m_nCommand = 1002;
    Tick();
    EXPECT_FALSE(m_pScreen->m_pGameMenuDlg);
    EXPECT_FALSE(m_pScreen->m_pTopMenu->HasStyle(STATE_INACTIVE));
    TickFor(0.5);
    EXPECT_EQ(m_pScreen->m_fDim, 0.0f);
    // The room's command opens it with its own text; confirming it is the field's.
    PressTopMenu(1003);
    Tick();
    ASSERT_TRUE(m_pScreen->m_pGameMenuDlg);
    EXPECT_TRUE(m_pScreen->m_pGameMenuDlg->FindChildByID(1003)->HasStyle(STYLE_VISIBLE));
    static_cast<CGameMenuDlg*>(m_pScreen->m_pGameMenuDlg.Get())->m_nCommand = 1001;
    Tick();
    EXPECT_FALSE(m_pScreen->m_pGameMenuDlg);
    EXPECT_TRUE(m_pScreen->m_bActionConfirmed);
    // The menu's quit: code 3 after the fade, the file untouched.
    PressTopMenu(1001);
    Tick();
    ASSERT_TRUE(m_pScreen->m_pGameMenuDlg);
    static_cast<CGameMenuDlg*>(m_pScreen->m_pGameMenuDlg.Get())->m_nCommand = 1001;
    Tick();
    ASSERT_TRUE(m_pScreen->m_pExitFadeCurve);
    EXPECT_EQ(m_pScreen->m_nExitCode, 0);
    TickFor(1.25);
    EXPECT_EQ(m_pScreen->m_nExitCode, CPartGame::EXIT_MENU);
    EXPECT_EQ(ConfigBytes(), "");
}

} // namespace

namespace
{
using namespace PlayScreenTest;

// A level the walker finishes alone: the way leads from the start to the relic piece.
const std::vector<std::string> WALK = {"......", "S----F", "......"};

class PlayScreenLevelEnd : public PlayScreenFixture
{
protected:
    // Plays until the statistics count.
    void UntilStatistics()
    {
        ASSERT_TRUE(TickUntil([&] { return m_pScreen->m_pStatDlg != nullptr; }, 120.0));
    }
    // A frame with the mouse at the control's middle and the left button as given: the controls
    // take the input, then the screen ticks.
    void Frame(const Engine::Controls::CBaseControl& control, bool down)
    {
        const Engine::Geometry::CRect rect = control.GetScreenRect();
        m_App.m_Input.Poll((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2, down);
        m_App.Controls().ProcessInput();
        Tick();
    }
    void Click(const Engine::Controls::CBaseControl& control)
    {
        Frame(control, true);
        Frame(control, false);
    }
};

TEST_F(PlayScreenLevelEnd, AWalkedLevelIsWonCountedAndClosingTheStatisticsSavesTheNextLevel)
{
    WritePack({WALK, WALK}, {300.0f, 300.0f});
    m_pProfile->SetScore(40);
    Open();
    UntilStatistics();
    EXPECT_EQ(m_Sound.Count("play level_end"), 1);
    CGameStatDlg& statistics = *m_pScreen->m_pStatDlg;
    EXPECT_EQ(statistics.m_pGame, m_pScreen.Get());
    EXPECT_EQ(statistics.m_nDestroyed, m_pScreen->m_pGameState->destroyedItemCount);
    EXPECT_EQ(statistics.m_nSecondsLeft, static_cast<int>(m_pScreen->m_dTimeLeft));
    EXPECT_EQ(statistics.m_nSecondsUsed, 300 - static_cast<int>(std::ceil(m_pScreen->m_dTimeLeft)));
    EXPECT_EQ(statistics.m_nStartScore, 40);
    const int expected = statistics.m_nDestroyed * 10 + statistics.m_nSecondsLeft + statistics.m_nScore;
    TickFor(3.0);
    statistics.m_bDone = 1;
    Tick();
    EXPECT_EQ(m_pScreen->m_pStatDlg, nullptr);
    EXPECT_EQ(m_pProfile->GetLevelIndex(), 1);
    EXPECT_EQ(m_pProfile->GetScore(), expected);
    EXPECT_FALSE(ConfigBytes().empty());
    // The next level starts without the background fade.
    Tick();
    ASSERT_TRUE(m_pScreen->m_pLevelTime);
    EXPECT_EQ(m_pScreen->m_fBackgroundFade, 0.0f);
    EXPECT_EQ(m_pScreen->m_pGameState->scoreAtStart, expected);
}

// From the tick the end of a level is detected until the next level starts, neither Escape nor a
// command of the top menu opens the game menu: it would cover the statistics (or the retry) that
// come up under it and take no input.
TEST_F(PlayScreenLevelEnd, NoGameMenuOpensWhileTheLevelEndsAndTheStatisticsAnswerTheirOK)
{
    struct SCase
    {
        const char* name;
        bool won;
        std::function<void()> press;
    };
    auto clickTop = [this](int id) {
        return [this, id] { Click(*m_pScreen->m_pTopMenu->GetChildByID(id)); };
    };
    const SCase cases[] = {
        {"the MENU button after a win", true, clickTop(1001)},
        {"the restart button after a win", true, clickTop(1002)},
        {"Escape after a win",
         true,
         [this] {
             m_pKeyboard->down = {1};
             Tick();
             m_pKeyboard->down.clear();
         }},
        {"the room's button after a time-out", false, clickTop(1003)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.won)
            WritePack({WALK, WALK}, {300.0f, 300.0f});
        else
            WritePack({BLOCKED, BLOCKED}, {4.0f, 4.0f});
        m_pProfile->SetLevelIndex(0);
        m_pProfile->SetLives(3);
        Open();
        // The tick that detects the end.
        ASSERT_TRUE(TickUntil([&] { return m_pScreen->m_nPhase != CPartGame::PHASE_PLAY; }, 120.0));
        ASSERT_TRUE(c.won ? m_pScreen->m_pWinDlg : m_pScreen->m_pLoseDlg);
        c.press();
        EXPECT_FALSE(m_pScreen->m_pGameMenuDlg);
        // Pressed again while the level leaves.
        TickFor(1.0);
        c.press();
        EXPECT_FALSE(m_pScreen->m_pGameMenuDlg);
        if (c.won)
        {
            UntilStatistics();
            EXPECT_FALSE(m_pScreen->m_pGameMenuDlg);
            // The statistics take the clicks once faded in.
            ASSERT_TRUE(TickUntil([&] { return m_pScreen->m_pStatDlg->m_bFadedIn; }, 2.0));
            CGameStatDlg* statistics = m_pScreen->m_pStatDlg;
            c.press();
            EXPECT_FALSE(m_pScreen->m_pGameMenuDlg);
            Click(*statistics->GetChildByID(CGameStatDlg::DONE_COMMAND));
            EXPECT_EQ(m_pScreen->m_pStatDlg, nullptr);
            EXPECT_EQ(m_pProfile->GetLevelIndex(), 1);
        }
        // The next level (or the retry) starts, and no command given during the end opens the
        // menu over it.
        ASSERT_TRUE(TickUntil([&] { return m_pScreen->m_nPhase == CPartGame::PHASE_PLAY && m_pScreen->m_pLevelTime; },
                              30.0));
        TickFor(1.0);
        EXPECT_FALSE(m_pScreen->m_pGameMenuDlg);
        m_pScreen.Reset();
        for (const ref_ptr<Engine::Controls::CBaseControl>& child : m_App.Controls().GetDesktop()->GetChildren())
            child->Destroy();
        m_Sound.calls.clear();
    }
}

TEST_F(PlayScreenLevelEnd, TheFinalScoreAddsTenADestroyedItemAndTheWholeSecondsLeft)
{
    struct SCase
    {
        int destroyed;
        double left;
        int score;
        float levelTime;
        int used;
        int total;
    };
    const SCase cases[] = {{12, 37.9, 500, 300.0f, 262, 657}, {0, 0.4, 0, 300.0f, 299, 0}, {3, -2.0, 7, 60.0f, 60, 37}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.destroyed << " items, " << c.left << " s, " << c.score);
        WritePack({WALK, WALK}, {c.levelTime, c.levelTime});
        m_pProfile->SetLevelIndex(0);
        Open();
        ASSERT_TRUE(TickUntil([&] { return m_pScreen->m_pWinDlg; }, 120.0));
        // The level's end as the inputs of the table.
        m_pScreen->m_pGameState->destroyedItemCount = c.destroyed;
        m_pScreen->m_dTimeLeft = c.left;
        m_pScreen->m_pGameState->score = c.score;
        ASSERT_TRUE(TickUntil([&] { return m_pScreen->m_pStatDlg != nullptr; }, 30.0));
        CGameStatDlg& statistics = *m_pScreen->m_pStatDlg;
        EXPECT_EQ(statistics.m_nSecondsUsed, c.used);
        EXPECT_EQ(statistics.m_nSecondsLeft, static_cast<int>(std::max(c.left, 0.0)));
        statistics.m_bDone = 1;
        Tick();
        EXPECT_EQ(m_pProfile->GetScore(), c.total);
        m_pScreen.Reset();
        for (const ref_ptr<Engine::Controls::CBaseControl>& child : m_App.Controls().GetDesktop()->GetChildren())
            child->Destroy();
    }
}

} // namespace

namespace
{

TEST_F(PlayScreenLevelEnd, ThePacksLastLevelPlaysTheEndAndLeavesForTheStoryBookShowingTheFinishedLevel)
{
    WritePack({WALK}, {300.0f});
    m_App.m_LevelPacks[0].m_sAnimFx = "pack_fanfare";
    m_App.m_LevelPacks.emplace_back(m_App.m_LevelPacks[0]);
    Open();
    ASSERT_TRUE(TickUntil([&] { return m_pScreen->m_pWinDlg; }, 120.0));
    EXPECT_EQ(m_pScreen->m_nPhase, CPartGame::PHASE_PACK_WON);
    EXPECT_EQ(m_Sound.Count("play level_pack_end"), 1);
    UntilStatistics();
    m_pScreen->m_pStatDlg->m_bDone = 1;
    Tick();
    EXPECT_TRUE(m_pScreen->m_bPackEnd);
    EXPECT_TRUE(m_pScreen->m_bPackEndScene);
    EXPECT_EQ(m_Sound.Count("play pack_fanfare"), 1);
    ASSERT_TRUE(TickUntil([&] { return m_pScreen->m_pExitFadeCurve; }, 5.0));
    // The layout's scene (one second) has played to its end.
    EXPECT_NEAR(m_pScreen->m_dPackEndSceneTime, 0.999, 1e-9);
    EXPECT_EQ(m_pScreen->m_nShownPack, 0);
    EXPECT_EQ(m_pScreen->m_nShownLevel, 0);
    EXPECT_EQ(m_pProfile->GetPackIndex(), 1);
    EXPECT_EQ(m_pProfile->GetLevelIndex(), 0);
    EXPECT_FALSE(ConfigBytes().empty());
    TickFor(1.25);
    EXPECT_EQ(m_pScreen->m_nExitCode, CPartGame::EXIT_STORY);
    EXPECT_EQ(m_Sound.Count("play pack_fanfare"), 1);
}

} // namespace

namespace
{

TEST_F(PlayScreenFlow, TheLowTimeSoundComesEveryTwoSecondsOnlyWhilePlayRunsLow)
{
    WritePack({BLOCKED}, {100.0f});
    Open();
    Tick();
    // While the time bar fills (its first two seconds) the time is never low.
    for (int i = 0; i < 12; ++i)
    {
        m_pScreen->m_dTimeLeft = 5.0;
        Tick();
    }
    EXPECT_EQ(m_Sound.Count("play time_low"), 0);
    UntilPlay();
    UntilIdle();
    // Below a fifth of the level's time: every two seconds.
    m_pScreen->m_dTimeLeft = 19.0;
    std::vector<double> times;
    for (double t = 0; t < 9.0; t += TICK)
    {
        const int before = m_Sound.Count("play time_low");
        Tick();
        if (m_Sound.Count("play time_low") > before)
            times.push_back(m_dTime);
    }
    ASSERT_GE(times.size(), 4u);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_DOUBLE_EQ(times[i] - times[i - 1], 2.0);
    // After the time has run out: no more.
    m_pScreen->m_dTimeLeft = 0.0;
    ASSERT_TRUE(TickUntil([&] { return m_pScreen->m_pLoseDlg; }, 5.0));
    const int after = m_Sound.Count("play time_low");
    TickFor(4.0);
    EXPECT_EQ(m_Sound.Count("play time_low"), after);
}

// The low-time sound keeps to the screen's clock c, not to the moment the time turned low: the
// first plays on the first tick whose clock is past the odd second 2 floor(c / 2) + 1 (on that
// very tick when the clock is already past it), each next one on the first tick past the next odd
// second.
TEST_F(PlayScreenFlow, TheLowTimeSoundPlaysOnTheTicksPastTheClocksOddSeconds)
{
    WritePack({BLOCKED}, {100.0f});
    Open();
    UntilPlay();
    UntilIdle();
    struct SCase
    {
        // The clock's milliseconds into its two-second period on the tick the time turns low.
        int64_t phase;
        // Milliseconds from that tick to the tick of the first sound, and from that to the second.
        int64_t first;
        int64_t second;
    };
    // The phases keep clear of the odd second itself, where the clock's decimal seconds would
    // decide.
    const SCase cases[] = {{5, 1000, 2000}, {510, 500, 2000}, {995, 125, 2000}, {1005, 0, 2000},
                           {1510, 0, 1500}, {1870, 0, 1250}, {1995, 0, 1125}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "turning low at phase " << c.phase << " ms");
        m_pScreen->m_dTimeLeft = 50.0;
        Tick();
        ASSERT_FALSE(m_pScreen->m_pTimeLowEvent);
        // The clock moved ahead to the case's phase (and past 0, should an earlier screen have
        // started it later than this test's ticks).
        int64_t clock = ScreenClock();
        int64_t shift = clock < 0 ? (-clock + 1999) / 2000 * 2000 : 0;
        shift += ((c.phase - (clock + shift)) % 2000 + 2000) % 2000;
        ShiftClock(static_cast<DWORD>(shift));
        const int64_t low = ScreenClock();
        ASSERT_EQ(low % 2000, c.phase);
        m_pScreen->m_dTimeLeft = 19.0;
        std::vector<int64_t> sounds;
        for (int i = 0; i < 40 && sounds.size() < 2; ++i)
        {
            const int64_t now = ScreenClock();
            const int before = m_Sound.Count("play time_low");
            Tick();
            if (m_Sound.Count("play time_low") > before)
                sounds.push_back(now);
        }
        ASSERT_EQ(sounds.size(), 2u);
        EXPECT_EQ(sounds[0] - low, c.first);
        EXPECT_EQ(sounds[1] - sounds[0], c.second);
    }
}

// F4 writes the memory-leak report into the log on its press: a "Memory Leaks" section with a line
// for each block tracked since the last report's checkpoint; nothing while it is held down.
TEST_F(PlayScreenFlow, F4WritesTheLeakReportIntoTheLogWhenPressed)
{
    WritePack({BLOCKED}, {300.0f});
    Open();
    Tick();
    Engine::CMemoryLeakTracker& tracker = Engine::GetMemoryLeakTracker();
    const int earlier = 0, block = 0;
    tracker.Track(&earlier, "Earlier.cpp", 3, 16, 7);
    tracker.SetCheckpoint(tracker.GetNextSequence());
    tracker.Track(&block, "Level.cpp", 120, 64, 42);
    struct SUntrack
    {
        std::vector<const void*> blocks;
        ~SUntrack()
        {
            for (const void* tracked : blocks)
                Engine::GetMemoryLeakTracker().Untrack(tracked);
        }
    } untrack{{&earlier, &block}};
    Tests::CLogCapture log;
    auto reports = [&] {
        const std::vector<std::string> lines = log.Lines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("[Memory Leaks begin]") != std::string::npos;
        });
    };
    TickFor(0.5);
    EXPECT_EQ(reports(), 0);
    m_pKeyboard->down = {0x3E};
    Tick();
    ASSERT_EQ(reports(), 1) << log.Text();
    const std::string text = log.Text();
    const size_t begin = text.find("[Memory Leaks begin]");
    const size_t line = text.find("File : Level.cpp, Line : 120, Size : 64, Allocated : 42");
    const size_t end = text.find("[Memory Leaks end]");
    EXPECT_LT(begin, line) << text;
    EXPECT_LT(line, end) << text;
    EXPECT_EQ(text.find("Earlier.cpp"), std::string::npos) << text;
    // Held down: no second report; pressed again: one more.
    TickFor(0.5);
    EXPECT_EQ(reports(), 1);
    m_pKeyboard->down.clear();
    Tick();
    m_pKeyboard->down = {0x3E};
    Tick();
    m_pKeyboard->down.clear();
    EXPECT_EQ(reports(), 2);
}

} // namespace

namespace
{

class PlayScreenFrames : public PlayScreenFixture
{
protected:
    // The level layout with drifting clouds and one swinging decoration.
    void WriteScenery()
    {
        std::string layout = LevelLayout();
        layout.insert(layout.find("layer background\n"),
                      "declare velocity float\ndeclare angle_speed float\ndeclare angle_amp float\n");
        layout += "layer clouds\nobject sprite cloud sprite=glass at=100,100 size=40,30\nvalue velocity 10.0\n"
                  "layer active_background\nobject sprite leaf sprite=glass at=300,100 size=40,30\n"
                  "value angle_speed 1.0\nvalue angle_amp 10.0\n";
        WritePlace("place/level1.place", layout);
    }
    size_t Quads()
    {
        m_App.Graphics().draws.clear();
        m_pScreen->Draw();
        return GameWindowTest::DrawnQuads(m_App.Graphics()).size();
    }
};

TEST_F(PlayScreenFrames, TheSoftwareDriverDrawsNeitherCloudsNorSwingingDecorations)
{
    WriteScenery();
    WritePack({BLOCKED}, {300.0f});
    Open();
    Tick();
    m_App.Graphics().dirtyRects = false;
    const size_t accelerated = Quads();
    m_App.Graphics().dirtyRects = true;
    const size_t software = Quads();
    // The cloud's copy on the screen (the two a screen's width away fall outside it) and the
    // decoration.
    EXPECT_EQ(accelerated - software, 2u);
}

TEST_F(PlayScreenFrames, TheLevelNumbersTextIsRefusedUnlessItHoldsOnlyIntegerConversions)
{
    WritePack({BLOCKED}, {300.0f});
    struct SCase
    {
        const char* text;
        bool drawn;
    };
    const SCase cases[] = {{"%d-%d", true}, {"%02d.%d", true}, {"%s", false}, {"%n", false}, {"%d%d%d", false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string locale = ScreenLocale();
        const std::string standard = "<string id=\"GAME_LEVEL_NUMBER\">%d-%d</string>";
        locale.replace(locale.find(standard), standard.size(),
                       std::string("<string id=\"GAME_LEVEL_NUMBER\">") + c.text + "</string>");
        UseLocale(m_App, locale);
        m_pScreen.Reset();
        Open();
        m_pScreen->Update(0.0, TICK);
        const std::string message = Tests::ThrownMessage([&] { m_pScreen->Draw(); });
        if (c.drawn)
            EXPECT_EQ(message, "<nothing thrown>");
        else
            EXPECT_NE(message.find("GAME_LEVEL_NUMBER"), std::string::npos) << message;
        for (const ref_ptr<Engine::Controls::CBaseControl>& child : m_App.Controls().GetDesktop()->GetChildren())
            child->Destroy();
    }
}

} // namespace

namespace
{

// A screen opened on the profile's level, as the main menu's continue opens it, takes the
// player's clicks on the field: a press on a cell selects it.
TEST_F(PlayScreenFlow, AFreshScreenTakesClicksOnTheField)
{
    PlayWithScriptedMouse();
    CGameState& state = *m_pScreen->m_pGameState;
    const CGameState::CCell cell(2, 0);
    const Engine::Geometry::CRectF rect = state.GetItemRectAt(cell);
    ASSERT_LT(rect.left, rect.right);
    BoardTest::CScriptedMouse* mouse = m_pMouse;
    mouse->m_nX = static_cast<int>((rect.left + rect.right) / 2.0f);
    mouse->m_nY = static_cast<int>((rect.top + rect.bottom) / 2.0f);
    for (bool left : {false, true, false})
    {
        mouse->m_bLeft = left;
        m_pInput->GetMouse().Poll();
        Tick();
    }
    EXPECT_TRUE(state.cellSelected);
    EXPECT_EQ(state.swapCellA, cell);
}

// The click on a dialog's button over the field is the dialog's alone: the figure under the button
// is not selected, neither by the game menu's CANCEL nor by a button of a dialog the field plays
// under (a tip's OK).
TEST_F(PlayScreenFlow, AClickOnADialogsButtonOverAFigureSelectsNothing)
{
    PlayWithScriptedMouse();
    CGameState& state = *m_pScreen->m_pGameState;
    BoardTest::CScriptedMouse* mouse = m_pMouse;
    // A frame: both the input layer the field reads and the one the controls read poll the mouse
    // at (x, y), the controls take their input, the screen ticks.
    auto frame = [&](int x, int y, bool left) {
        mouse->m_nX = x;
        mouse->m_nY = y;
        mouse->m_bLeft = left;
        m_pInput->GetMouse().Poll();
        m_App.m_Input.Poll(x, y, left);
        m_App.Controls().ProcessInput();
        Tick();
    };
    const Engine::Geometry::CRectF cell = state.GetItemRectAt(CGameState::CCell(2, 1));
    const int x = static_cast<int>((cell.left + cell.right) / 2.0f);
    const int y = static_cast<int>((cell.top + cell.bottom) / 2.0f);
    // Moves the dialog's button over the figure.
    auto over = [&](Engine::Controls::CBaseControl& button) {
        const Engine::Geometry::CRect parent = button.GetParent()->GetScreenRect();
        button.MoveWindow(x - 30 - parent.left, y - 10 - parent.top, x + 30 - parent.left, y + 10 - parent.top);
    };
    auto click = [&] {
        frame(x, y, false);
        frame(x, y, true);
        frame(x, y, false);
        for (int n = 0; n < 4; ++n)
            frame(x, y, false);
    };

    m_pKeyboard->down = {1};
    Tick();
    m_pKeyboard->down.clear();
    ASSERT_TRUE(m_pScreen->m_pGameMenuDlg);
    over(*m_pScreen->m_pGameMenuDlg->GetChildByID(1002));
    click();
    EXPECT_FALSE(m_pScreen->m_pGameMenuDlg);
    EXPECT_FALSE(state.cellSelected) << "the game menu's CANCEL";

    // A dialog that stays while the field plays on, as a tip's bubble does.
    ref_ptr<Engine::Controls::CDialog> tip = m_App.Builder().CreateControlsFromPlaceLayer(
        m_App.Controls().GetDesktop().Get(), &m_pScreen->m_pGamePlace->GetLayer("gamemenu_dlg"), nullptr);
    ASSERT_TRUE(tip);
    over(*tip->GetChildByID(1002));
    click();
    EXPECT_EQ(dynamic_cast<CGameMenuDlg&>(*tip).m_nCommand, 1002) << "the dialog took the click";
    EXPECT_FALSE(state.cellSelected) << "a button of a dialog the field plays under";
    EXPECT_EQ(m_Sound.Count("play select"), 0);
    tip->Destroy();
    // A click on the figure itself selects it.
    click();
    EXPECT_TRUE(state.cellSelected);
}

TEST_F(PlayScreenFlow, EscapeWaitsForTheFieldToRestWhileTheTopMenusCommandsOpenTheMenuAtAnyTime)
{
    WritePack({BLOCKED}, {300.0f});
    Open();
    UntilPlay();
    UntilIdle();
    CGameState& state = *m_pScreen->m_pGameState;
    // A stone that rolls for a long while.
    ref_ptr<CStone> stone = new CStone(1, &state, 1, state.gameSprites->GetSprite("stone"), 1, 0, 0, 0);
    stone->m_pAnimGroup = new Engine::KeyFramer::CEndlessTimeSpan(m_pScreen->m_pRootTime.Get(), 0.0);
    ref_ptr<CPartGame::CCurve> roll = new CPartGame::CCurve(stone->m_pAnimGroup.Get(), 0.0f, 1.0f, 0.0, 100.0, 0.0, 0.0);
    state.stones.push_back(stone);
    auto closeMenu = [&] {
        static_cast<CGameMenuDlg*>(m_pScreen->m_pGameMenuDlg.Get())->m_nCommand = 1002;
        Tick();
        ASSERT_FALSE(m_pScreen->m_pGameMenuDlg);
    };
    m_pKeyboard->down = {1};
    Tick();
    m_pKeyboard->down.clear();
    Tick();
    EXPECT_FALSE(m_pScreen->m_pGameMenuDlg) << "Escape while a stone rolls";
    PressTopMenu(1001);
    Tick();
    EXPECT_FALSE(m_pScreen->m_pGameMenuDlg) << "the menu button while a stone rolls";
    PressTopMenu(1002);
    Tick();
    ASSERT_TRUE(m_pScreen->m_pGameMenuDlg) << "the restart button while a stone rolls";
    // Never opened twice: another press leaves the same menu.
    CPuzzleDlg* menu = m_pScreen->m_pGameMenuDlg.Get();
    PressTopMenu(1003);
    Tick();
    EXPECT_EQ(m_pScreen->m_pGameMenuDlg.Get(), menu);
    closeMenu();
    // At rest again, Escape opens it.
    state.stones.clear();
    PressTopMenu(0);
    m_pKeyboard->down = {1};
    Tick();
    m_pKeyboard->down.clear();
    EXPECT_TRUE(m_pScreen->m_pGameMenuDlg);
}

} // namespace

namespace
{

TEST_F(PlayScreenFlow, TheClockStandsStillWhileAHintIsOpenARelicFliesOrTheRoomRuns)
{
    WritePack({BLOCKED}, {300.0f});
    Open();
    UntilPlay();
    UntilIdle();
    CGameState& state = *m_pScreen->m_pGameState;
    ref_ptr<CCollectedRelic> relic = new CCollectedRelic(m_App.m_Settings, &state, state.gameSprites->GetSprite("glass"),
                                                         nullptr, 0, 0.0f, 0.0f, 10.0f, 10.0f);
    ref_ptr<Engine::Controls::CBaseControl> hint = new Engine::Controls::CBaseControl();
    const struct
    {
        const char* name;
        std::function<void(bool)> set;
    } holds[] = {
        {"a hint dialog", [&](bool on) { state.hintSlots[7].dialog = on ? hint : nullptr; }},
        {"a flying relic",
         [&](bool on) {
             relic->m_bFlying = on;
             state.assembledRelics = {relic};
         }},
        {"the room", [&](bool on) { state.exitRunning = on; }},
    };
    EXPECT_FALSE(m_pScreen->IsClockHeld());
    for (const auto& hold : holds)
    {
        hold.set(true);
        EXPECT_TRUE(m_pScreen->IsClockHeld()) << hold.name;
        EXPECT_FALSE(m_pScreen->IsFieldIdle() && hold.name != std::string("the room")) << hold.name;
        hold.set(false);
        EXPECT_FALSE(m_pScreen->IsClockHeld()) << hold.name;
    }
    state.assembledRelics.clear();
}

} // namespace
