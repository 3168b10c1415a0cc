// One frame of the play screen on a 128 x 128 level built by the level builder, on the software
// driver (SDL's dummy video driver, drawing into memory): the controls' update, the screen's
// Update and its Draw between the scene's begin and end, as one iteration (the goal is well under
// 16 ms a frame; "frames" counts frames a second):
//  - quiet: the level in play with the field at rest;
//  - cascades: whenever the field has come to rest, vertical runs of three are laid into every
//    fifth column, every 16 rows, outside the timing; the frames time the removals, the scores and
//    the falls that follow. On screen: the runs of the cells shown (the 20 x 20 cells of the
//    screen, as a move sets off); whole field: the runs of all 128 x 128 cells at once (the worst
//    case, as the field's tick benchmark lays them).
// The files are the play-screen tests' (tests/support/PlayScreenFiles.h), written into a scratch
// folder.
#include "bench/GameBenchApplication.h"
#include "engine/sound/SampleBank.h"
#include "game/field/FieldItem.h"
#include "game/field/GameState.h"
#include "game/screens/PartGame.h"
#include "tests/support/PlayScreenFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using Engine::ref_ptr;

constexpr int SIZE = CGameState::FIELD_SIZE;
constexpr double STEP = 1.0 / 60.0;

// The screen's sound part plays nothing.
class CSilentEffects : public Engine::Sound::IFXCallHook
{
public:
    void OnPlayFX(const char*, float, float, float, bool) override {}
    void OnStopFX(const char*) override {}
    bool OnIsFXPlaying(const char*) override { return false; }
};

// A board of dealt cells with the way's start in one corner and its finish, holding the relic's
// piece, out of the walker's reach in the other: the level is never won.
std::vector<std::string> LargeBoard()
{
    std::vector<std::string> rows(SIZE, std::string(SIZE, '.'));
    rows[1][1] = 'S';
    rows[SIZE - 2][SIZE - 2] = 'F';
    return rows;
}

class CPlayBenchApplication : public BenchSupport::CGameBenchApplication
{
public:
    CPlayBenchApplication() : CGameBenchApplication("Play screen benchmark")
    {
        try
        {
            Prepare();
        }
        catch (const Engine::CException& error)
        {
            m_Error = error.GetMessage().GetString();
        }
    }
    // The screen goes while its silent sound part's hook still lives.
    ~CPlayBenchApplication() override
    {
        m_pCurrentPart.Reset();
        m_pScreen.Reset();
    }

    const std::string& GetError() const { return m_Error; }
    CPartGame& Screen() { return *m_pScreen; }

    void Frame()
    {
        GetGameControlsManager()->Update(m_fTime, STEP);
        m_pScreen->Update(m_fTime, STEP);
        Software().gBeginScene();
        m_pScreen->Draw();
        Software().gEndScene();
        m_fTime += STEP;
    }

    // Runs of three of the first figure down every fifth column, every 16 rows; with `onScreen`
    // only where the cells are shown.
    void LayRuns(bool onScreen)
    {
        CGameState& state = *m_pScreen->m_pGameState;
        const Engine::Geometry::CRect shown = state.GetVisibleCells();
        for (int x = 0; x < state.fieldWidth; x += 5)
            for (int y = 0; y < state.fieldHeight; ++y)
            {
                if (onScreen && (x < shown.left || x >= shown.right || y < shown.top || y >= shown.bottom))
                    continue;
                const ref_ptr<CFieldItem> old = state.items[CGameState::CellIndex({x, y})];
                if (y % 16 >= 3 || !old || !CFieldItem::IsFigureKind(old->m_nKind))
                    continue;
                ref_ptr<CFieldItem> item = new CFieldItem(0, &state, state.figuresSprites.Get());
                item->m_fPosX = old->m_fPosX;
                item->m_fPosY = old->m_fPosY;
                state.SetItem(x, y, item.Get());
            }
    }

private:
    // The files written, the screen made on the pack's level and played up to the field at rest.
    void Prepare()
    {
        PlayScreenTest::WriteScreenFiles(Data());
        Data().Write("Locale.xml", PlayScreenTest::ScreenLocale());
        m_LevelPacks.push_back(PlayScreenTest::WritePack(Data(), {LargeBoard()}, {1.0e6f}));
        if (!SetUp())
        {
            m_Error = "the software driver could not be made";
            return;
        }
        for (const auto& [name, value] : PlayScreenTest::ScreenSettings())
            m_Settings.InsertFloat(name.c_str(), value);
        m_Settings.InsertInt("fall_new_items", 2);
        // Every hint has been seen: no hint dialog holds the field.
        CPlayerProfile& player = *GetCurrentProfile();
        std::fill(std::begin(player.m_HintShown), std::end(player.m_HintShown), true);

        m_pScreen = new CPartGame();
        m_pScreen->Init(this);
        m_pScreen->m_pSoundPart = new Engine::Sound::CSampleBankPart(&m_Silent);
        m_pCurrentPart = m_pScreen;
        LoadDelayedResources(false, 0.0);
        // The level comes in, the ready word goes and the first falls settle.
        for (int n = 0; n < 60 * 20 && !(m_pScreen->m_bReadyDone && m_pScreen->IsFieldIdle()); ++n)
            Frame();
        if (!m_pScreen->m_bReadyDone || !m_pScreen->IsFieldIdle())
            m_Error = "the level did not come to play";
    }

    CSilentEffects m_Silent;
    ref_ptr<CPartGame> m_pScreen;
    double m_fTime = 0.0;
    std::string m_Error;
};

enum class ECascade
{
    NONE,
    ON_SCREEN,
    WHOLE_FIELD,
};

// Runs the frames, laying new runs whenever the field rests unless `cascade` is NONE.
void RunFrames(benchmark::State& run, ECascade cascade)
{
    CPlayBenchApplication application;
    if (!application.GetError().empty())
    {
        run.SkipWithError(application.GetError().c_str());
        return;
    }
    int idle = 0;
    for (auto _ : run)
    {
        if (cascade != ECascade::NONE && application.Screen().IsFieldIdle())
        {
            run.PauseTiming();
            application.LayRuns(cascade == ECascade::ON_SCREEN);
            ++idle;
            run.ResumeTiming();
        }
        application.Frame();
        benchmark::ClobberMemory();
    }
    run.counters["frames"] = benchmark::Counter(double(run.iterations()), benchmark::Counter::kIsRate);
    if (cascade != ECascade::NONE)
        run.counters["cascades"] = idle;
}

void BM_PlayScreenFrameQuiet(benchmark::State& run)
{
    RunFrames(run, ECascade::NONE);
}
BENCHMARK(BM_PlayScreenFrameQuiet)->Unit(benchmark::kMillisecond);

void BM_PlayScreenFrameCascadeOnScreen(benchmark::State& run)
{
    RunFrames(run, ECascade::ON_SCREEN);
}
BENCHMARK(BM_PlayScreenFrameCascadeOnScreen)->Unit(benchmark::kMillisecond);

void BM_PlayScreenFrameCascadeWholeField(benchmark::State& run)
{
    RunFrames(run, ECascade::WHOLE_FIELD);
}
BENCHMARK(BM_PlayScreenFrameCascadeWholeField)->Unit(benchmark::kMillisecond);

} // namespace
