// The screen switcher: each screen class with each exit code, the order in which a creator
// releases the old screen and builds the new one, the profile's changes and the engine timer
// across a slow creator.
#include "game/screens/GameApplication.h"

#include "engine/app/SystemTimer.h"
#include "engine/core/Exception.h"
#include "game/screens/GameConfigFile.h"
#include "game/screens/PartGame.h"
#include "game/screens/PartHistory.h"
#include "game/screens/PartMainMenu.h"
#include "game/screens/PartSplash.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using Engine::ref_ptr;

namespace
{

// Screens and the application both append to this list. Fixtures and RunFrame clear it, so each
// check sees only one frame's events.
std::vector<std::string> g_Events;
// The fake millisecond clock behind the system timer. Screen construction advances it, and only
// the slow-creator test moves it by hand.
DWORD g_Clock = 5000;
// Milliseconds the next screen's construction takes.
DWORD g_BuildTime = 0;

// SetUp hands this function to CSystemTimer::SetClock, so the timer reads g_Clock rather than the
// real clock.
DWORD Clock()
{
    return g_Clock;
}

// Screens that write their construction and destruction into the event list.
template <class BASE>
class CRecorded : public BASE
{
public:
    // The clock advances by g_BuildTime before the event is logged, so building a screen appears
    // to take that many milliseconds of timer time.
    explicit CRecorded(const char* name) : m_Name(name)
    {
        g_Clock += g_BuildTime;
        g_Events.push_back("make " + m_Name);
    }
    // Logging "free" as well as "make" shows the order of the swap: the table expects "free old"
    // before "make menu".
    ~CRecorded() override { g_Events.push_back("free " + m_Name); }

    std::string m_Name;
};

// Answers only the strings put into m_Strings. FindString uses at(), which throws
// std::out_of_range for an id that HasString reports absent.
class CLocale : public Engine::ILocaleService
{
public:
    void Load(const char*) override {}
    Engine::CString GetDefaultLocale() override { return "EN"; }
    bool HasLocale(const char*) override { return true; }
    void SetActiveLocale(const char*) override {}
    void FreeInactiveLocales() override {}
    int GetLocaleCount() override { return 1; }
    bool HasString(const char* id) override { return m_Strings.count(id) > 0; }
    Engine::CString FindString(const char* id) override { return m_Strings.at(id).c_str(); }

    std::map<std::string, std::string> m_Strings;
};

// The application without a window: its screens are the recorded ones, its quit and the load
// after the splash are written into the event list, and no delayed files exist.
class CSwitcherApplication : public CGameApplication
{
public:
    CSwitcherApplication()
    {
        // The locale manager owns the stub; the raw pointer is kept so RunFrame can set
        // "start_level".
        CStdGameApplication::m_pLocaleManager.reset(m_pLocale = new CLocale());
        CGameApplicationBase::m_pProfiles = &m_Profiles;
        m_pProfile = new CPlayerProfile();
        m_Profiles.AddProfile(m_pProfile);
        m_Profiles.SetCurrentProfile(m_pProfile);
        // Three packs of six levels and a closing chapter without levels.
        m_LevelPacks.resize(4);
        for (size_t pack = 0; pack < 3; ++pack)
            m_LevelPacks[pack].m_Levels.resize(6);
    }

    void SetCurrentPart(CGamePart* part) { m_pCurrentPart = part; }
    Engine::SGraphicsObjectManagers GetGraphicsObjectManagers() override { return {}; }
    Engine::Sound::ISoundManagerService* GetSoundManager() override { return nullptr; }
    // Logged rather than loaded; the table expects it after "make menu" when the splash ends with
    // code 1.
    void LoadGameResources() override { g_Events.push_back("load game resources"); }

    CLocale* m_pLocale;
    CGamePlayerProfiles m_Profiles;
    CPlayerProfile* m_pProfile;

protected:
    void Quit() override { g_Events.push_back("quit"); }
    // Each kind returns a recorded screen named after its class. Any kind the switch does not list
    // gets null.
    ref_ptr<CGamePart> MakePart(EPart kind) override
    {
        switch (kind)
        {
        case PART_SPLASH:
            return new CRecorded<CPartSplash>("splash");
        case PART_MAIN_MENU:
            return new CRecorded<CPartMainMenu>("menu");
        case PART_HISTORY:
            return new CRecorded<CPartHistory>("history");
        case PART_GAME:
            return new CRecorded<CPartGame>("game");
        }
        return nullptr;
    }
};

// A screen of the class with the exit code, made current.
template <class T>
CGamePart* Current(CSwitcherApplication& application, int code)
{
    // Logs "make old", which RunFrame clears. The application's current-screen pointer holds the
    // screen, and the returned raw pointer is only compared for identity.
    CRecorded<T>* part = new CRecorded<T>("old");
    part->m_nExitCode = code;
    application.SetCurrentPart(part);
    return part;
}

class Switcher : public ::testing::Test
{
protected:
    // Each test starts with an empty event list, no construction delay and the fake clock.
    void SetUp() override
    {
        g_Events.clear();
        g_BuildTime = 0;
        Engine::CSystemTimer::SetClock(&Clock);
    }
    // Stops the timer and restores the real clock so that later tests do not read the fake one.
    void TearDown() override
    {
        Engine::CSystemTimer::GetInstance().Done();
        Engine::CSystemTimer::SetClock(nullptr);
    }
};

// What one frame's switcher did: its events, the class name of the screen current afterwards
// ("old" when it stayed) and the profile's pack, level, lives and score.
struct SOutcome
{
    std::vector<std::string> events;
    std::string current;
    int pack, level, lives, score;
};

enum EClass
{
    SPLASH,
    MENU,
    HISTORY,
    GAME,
};

// Lives -1 and score 700 are sentinels, so any change the switcher makes to them shows in the
// outcome. Exactly one OnBeforeTicks runs, and the outcome reports the profile as it stands
// afterwards.
SOutcome RunFrame(EClass screen, int code, int level, const char* startLevel, int pack = 1)
{
    g_Events.clear();
    CSwitcherApplication application;
    if (startLevel)
        application.m_pLocale->m_Strings["start_level"] = startLevel;
    application.m_pProfile->SetPackIndex(pack);
    application.m_pProfile->SetLevelIndex(level);
    application.m_pProfile->SetLives(-1);
    application.m_pProfile->SetScore(700);
    CGamePart* old = nullptr;
    switch (screen)
    {
    case SPLASH:
        old = Current<CPartSplash>(application, code);
        break;
    case MENU:
        old = Current<CPartMainMenu>(application, code);
        break;
    case HISTORY:
        old = Current<CPartHistory>(application, code);
        break;
    case GAME:
        old = Current<CPartGame>(application, code);
        break;
    }
    g_Events.clear();
    application.OnBeforeTicks(1.0, 0.01);
    SOutcome outcome;
    outcome.events = g_Events;
    ref_ptr<CGamePart> now = application.GetCurrentPart();
    // Identity shows whether the screen stayed. No case expects a new splash, so it is not cast
    // for here, and an unmatched screen leaves current empty.
    if (now.Get() == old)
        outcome.current = "old";
    else if (auto* recorded = dynamic_cast<CRecorded<CPartMainMenu>*>(now.Get()))
        outcome.current = recorded->m_Name;
    else if (auto* history = dynamic_cast<CRecorded<CPartHistory>*>(now.Get()))
        outcome.current = history->m_Name;
    else if (auto* game = dynamic_cast<CRecorded<CPartGame>*>(now.Get()))
        outcome.current = game->m_Name;
    outcome.pack = application.m_pProfile->GetPackIndex();
    outcome.level = application.m_pProfile->GetLevelIndex();
    outcome.lives = application.m_pProfile->GetLives();
    outcome.score = application.m_pProfile->GetScore();
    return outcome;
}

typedef std::vector<std::string> Events;

TEST_F(Switcher, EachScreenAndCodeLeadsWhereTheTransitionTableSays)
{
    struct SCase
    {
        EClass screen;
        int code;
        int level;             // the profile's level index
        const char* startLevel; // the locale's "start_level", null when absent
        Events events;
        const char* current;
        int pack;  // the profile's pack afterwards (1 before)
        int lives; // -1 before
    };
    const Events toMenu = {"free old", "make menu"};
    const Events toHistory = {"free old", "make history"};
    const Events toGame = {"free old", "make game"};
    // Code 0 always keeps the screen. Menu code 2 opens the story at level 0 and the game at level
    // 5. A "start_level" of "3", "2" or "zero" sets the pack to 3, 2 or 0, while "4" and "-1" fall
    // outside the four packs and leave it at 1.
    const SCase cases[] = {
        {SPLASH, 0, 0, nullptr, {}, "old", 1, -1},
        {SPLASH, 1, 0, nullptr, {"free old", "make menu", "load game resources"}, "menu", 1, -1},
        {SPLASH, 2, 0, nullptr, {}, "old", 1, -1},
        {MENU, 0, 0, nullptr, {}, "old", 1, -1},
        {MENU, 1, 0, nullptr, {"quit"}, "old", 1, -1},
        {MENU, 2, 0, nullptr, toHistory, "history", 1, -1},
        {MENU, 2, 5, nullptr, toGame, "game", 1, -1},
        {MENU, 2, 0, "3", toHistory, "history", 3, -1},
        {MENU, 2, 5, "2", toGame, "game", 2, -1},
        {MENU, 2, 0, "zero", toHistory, "history", 0, -1},
        // Packs the list does not hold are ignored.
        {MENU, 2, 0, "4", toHistory, "history", 1, -1},
        {MENU, 2, 0, "-1", toHistory, "history", 1, -1},
        {MENU, 3, 0, nullptr, {}, "old", 1, -1},
        {MENU, 7, 0, nullptr, {}, "old", 1, -1},
        {HISTORY, 0, 0, nullptr, {}, "old", 1, -1},
        {HISTORY, 1, 0, nullptr, toMenu, "menu", 1, -1},
        {HISTORY, 2, 0, nullptr, toGame, "game", 1, -1},
        {HISTORY, 3, 0, nullptr, {}, "old", 1, -1},
        {GAME, 0, 0, nullptr, {}, "old", 1, -1},
        {GAME, 1, 4, nullptr, toHistory, "history", 1, -1},
        // Game over at pack 1: lives 3, level 0, score 0, the pack kept.
        {GAME, 2, 4, nullptr, toMenu, "menu", 1, 3},
        {GAME, 3, 4, nullptr, toMenu, "menu", 1, -1},
        {GAME, 7, 4, nullptr, {}, "old", 1, -1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "screen " << c.screen << " code " << c.code << " level " << c.level
                                        << " start_level " << (c.startLevel ? c.startLevel : "(none)"));
        const SOutcome outcome = RunFrame(c.screen, c.code, c.level, c.startLevel);
        EXPECT_EQ(outcome.events, c.events);
        EXPECT_EQ(outcome.current, c.current);
        EXPECT_EQ(outcome.pack, c.pack);
        EXPECT_EQ(outcome.lives, c.lives);
        // Only game over resets the level and score (to 0). Every other case must leave both as
        // RunFrame set them.
        const bool gameOver = c.screen == GAME && c.code == 2;
        EXPECT_EQ(outcome.level, gameOver ? 0 : c.level);
        EXPECT_EQ(outcome.score, gameOver ? 0 : 700);
    }
}

// Each case runs menu code 2, so the corrected level picks the screen: level 0 opens the story and
// any other opens the game. Pack -1 becomes 0 and keeps level 2; level -1 becomes 0.
TEST_F(Switcher, ADamagedProfileGoesOnFromWhatTheLevelDataHas)
{
    struct SCase
    {
        int pack, level;                // the profile's before
        int expectedPack, expectedLevel; // after
        const char* current;
    } cases[] = {
        // Past the last pack: the closing chapter, which has no levels, from its story.
        {4, 0, 3, 0, "history"},
        {9, 3, 3, 0, "history"},
        {-1, 2, 0, 2, "game"},
        {1, -1, 1, 0, "history"},
        {1, 99, 1, 5, "game"},
        // In range: nothing changes and nothing is logged.
        {2, 5, 2, 5, "game"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pack " << c.pack << " level " << c.level);
        Tests::CLogCapture log;
        const SOutcome outcome = RunFrame(MENU, 2, c.level, nullptr, c.pack);
        EXPECT_EQ(outcome.current, c.current);
        EXPECT_EQ(outcome.pack, c.expectedPack);
        EXPECT_EQ(outcome.level, c.expectedLevel);
        // The expected line carries the profile's original values and is required only when the
        // pack or level was changed.
        const std::string line = "level pack index " + std::to_string(c.pack) + ", level index " +
                                 std::to_string(c.level) + " outside the level data";
        EXPECT_EQ(log.Contains(line), c.pack != c.expectedPack || c.level != c.expectedLevel) << log.Text();
    }
}

// With no current screen, a whole frame creates nothing and logs nothing.
TEST_F(Switcher, WithoutAScreenNothingHappens)
{
    CSwitcherApplication application;
    application.OnBeforeTicks(1.0, 0.01);
    application.OnTick(1.0, 0.01);
    EXPECT_EQ(g_Events, Events{});
    EXPECT_EQ(application.GetCurrentPart().Get(), nullptr);
}

// Codes 0, 4 and -1 mean nothing to a game screen, so twelve frames keep it. The only event is
// Current's own "make old", which is never cleared here.
TEST_F(Switcher, AScreenStaysCurrentForAnyNumberOfFramesWhileItsCodeMeansNothing)
{
    CSwitcherApplication application;
    CGamePart* old = Current<CPartGame>(application, 0);
    for (int code : {0, 4, -1, 0})
    {
        static_cast<CPartGame*>(old)->m_nExitCode = code;
        for (int frame = 0; frame < 3; ++frame)
            application.OnBeforeTicks(frame, 0.01);
    }
    EXPECT_EQ(application.GetCurrentPart().Get(), old);
    EXPECT_EQ(g_Events, Events{"make old"});
}

// History code 2 builds a game screen whose construction advances the clock by 2000 ms. A running
// timer's base moves forward by the same 2 000 000 µs, so its elapsed time is unchanged. A stopped
// timer keeps its base.
TEST_F(Switcher, ASlowCreatorLeavesTheRunningClockWhereItWas)
{
    Engine::CSystemTimer& timer = Engine::CSystemTimer::GetInstance();
    for (bool running : {true, false})
    {
        SCOPED_TRACE(running);
        CSwitcherApplication application;
        Current<CPartHistory>(application, 2);
        if (running)
            timer.Init();
        else
            timer.Done();
        // This moves the clock before the samples are taken, so only the creator's 2000 ms fall
        // between them.
        g_Clock += 1500;
        const int64_t before = timer.GetMicroseconds();
        const int64_t base = timer.GetBase();
        g_BuildTime = 2000;
        application.OnBeforeTicks(1.0, 0.01);
        g_BuildTime = 0;
        EXPECT_EQ(timer.GetMicroseconds(), before);
        EXPECT_EQ(timer.GetBase(), running ? base + 2000000 : base);
        EXPECT_NE(dynamic_cast<CPartGame*>(application.GetCurrentPart().Get()), nullptr);
    }
}

} // namespace
