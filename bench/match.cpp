// The match rules on the largest field, 128 x 128 cells of five figure kinds (goal: a tick within
// 1 ms):
//  - FindRuns over the whole field without a run (items per second);
//  - the possible-move search listing every move of the whole field;
//  - one cascade: a row of one kind matched, the matched items removed and the columns above
//    them falling with the refill from the top until they have landed; the counter "ticks" is the
//    number of ticks it takes, so a tick costs the time divided by it.
#include "engine/scene/TimeObjects.h"
#include "game/field/GameApplicationBase.h"
#include "game/field/GameState.h"
#include "game/field/PartGameBase.h"
#include "tests/animsdk/SprTestSupport.h"
#include "tests/support/NullGraphics.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr int SIZE = CGameState::FIELD_SIZE;
constexpr int KINDS = 5;

// The graphics object, the figures' sprites, the level and the settings, made once.
struct SWorld
{
    Tests::CNullGraphics graphics;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> sprites;
    CPartGameBase screen;
    CGameApplicationBase application;
    CGameSettings settings;
    CLevelDesc level;

    SWorld()
    {
        sprites = new Engine::Graphics::SprFile::CSprFile("spr/bench.spr", &graphics);
        for (const char* name : {"red", "red_h", "red_v", "red_g", "red_g2", "stone"})
            SprTest::AddSprite(sprites->GetDocument(), name, {SprTest::Piece(nullptr, 0, 0, 40, 30)});
        level.m_FigureNames = std::vector<Engine::CString>(KINDS, Engine::CString("red"));
        settings.InsertFloat("item_destroy_time", 0.4f);
        settings.InsertFloat("fall_acceleration", 2000.0f);
        settings.InsertInt("fall_new_items", 2);
        settings.InsertFloat("score_fly_time", 2.0f);
        settings.InsertFloat("score_fly_distance", 60.0f);
    }

    static SWorld& Get()
    {
        static SWorld world;
        return world;
    }
};

// A 128 x 128 field: neighbours in a row differ by one kind, in a column by two, so nothing runs.
std::unique_ptr<CGameState> MakeField()
{
    SWorld& world = SWorld::Get();
    auto state = std::make_unique<CGameState>(&world.screen, &world.application, world.sprites.Get(),
                                              world.sprites.Get(), world.sprites.Get(), 0, &world.settings);
    state->levelDesc = &world.level;
    state->fieldWidth = SIZE;
    state->fieldHeight = SIZE;
    state->cellWidth = 40.0f;
    state->cellHeight = 30.0f;
    for (int y = 0; y < SIZE; ++y)
    {
        for (int x = 0; x < SIZE; ++x)
        {
            Engine::ref_ptr<CFieldStaticItem> ground =
                new CFieldStaticItem(state.get(), world.sprites.Get(), nullptr, nullptr);
            ground->m_fPosX = x * 40.0f;
            ground->m_fPosY = y * 30.0f;
            state->SetStaticItem(x, y, ground.Get());
            Engine::ref_ptr<CFieldItem> item = new CFieldItem((x + 2 * y) % KINDS, state.get(), world.sprites.Get());
            item->m_fPosX = x * 40.0f;
            item->m_fPosY = y * 30.0f;
            state->SetItem(x, y, item.Get());
        }
    }
    return state;
}

void BM_FindRuns(benchmark::State& run)
{
    std::unique_ptr<CGameState> state = MakeField();
    for (auto _ : run)
        benchmark::DoNotOptimize(state->FindRuns(-1));
    run.SetItemsProcessed(run.iterations() * SIZE * SIZE);
}
BENCHMARK(BM_FindRuns)->Unit(benchmark::kMicrosecond);

void BM_FindPossibleMoves(benchmark::State& run)
{
    std::unique_ptr<CGameState> state = MakeField();
    // Every tenth row turns into pairs, which gives moves all over the field.
    for (int y = 0; y < SIZE; y += 10)
        for (int x = 0; x < SIZE; x += 3)
        {
            state->GetItem(CGameState::CCell(x, y))->m_nKind = state->GetItem(CGameState::CCell(x + 1, y))->m_nKind;
            state->ForgetItemCell(CGameState::CCell(x, y));
        }
    std::vector<CMoveRecord> moves;
    for (auto _ : run)
    {
        state->FindPossibleMoves(moves, false, false, -1);
        benchmark::DoNotOptimize(moves.data());
    }
    run.counters["moves"] = static_cast<double>(moves.size());
    run.SetItemsProcessed(run.iterations() * SIZE * SIZE);
}
BENCHMARK(BM_FindPossibleMoves)->Unit(benchmark::kMicrosecond);

void BM_MatchFallRefillCascade(benchmark::State& run)
{
    std::unique_ptr<CGameState> state = MakeField();
    Engine::ref_ptr<CTimeObject> root = new Engine::KeyFramer::CEndlessTimeSpan(nullptr, 0.0);
    double time = 0.0;
    int ticks = 0;
    for (auto _ : run)
    {
        run.PauseTiming();
        state->destroyingItems.clear();
        state->flyingScores.clear();
        for (int x = 0; x < SIZE; ++x)
        {
            state->GetItem(CGameState::CCell(x, SIZE / 2))->m_nKind = 0;
            state->ForgetItemCell(CGameState::CCell(x, SIZE / 2));
        }
        run.ResumeTiming();
        state->FindRuns(-1);
        bool found = false;
        state->ResolveMatches(root.Get(), false, found, time);
        ticks = 1;
        while (!state->fallingColumns.empty())
        {
            time += 1.0 / 60.0;
            root->Update(time, 1.0 / 60.0);
            state->UpdateFallingColumns(root.Get());
            ++ticks;
        }
    }
    run.counters["ticks"] = ticks;
}
BENCHMARK(BM_MatchFallRefillCascade)->Unit(benchmark::kMillisecond);

} // namespace
