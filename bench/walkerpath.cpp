// The walker's path trace on the largest path: a snake over all 128 x 128 cells (right along the
// even rows, left along the odd ones), traced from its start, in steps per second. The way
// records are laid once; each iteration clears the visited flags and the steps first (untimed).
#include "game/field/GameState.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr int SIZE = CGameState::FIELD_SIZE;

std::unique_ptr<CGameState> MakeSnake()
{
    static CPartGame screen;
    static CGameApplication application;
    static CGameSettings settings;
    auto state = std::make_unique<CGameState>(&screen, &application, nullptr, nullptr, nullptr, 0, &settings);
    state->fieldWidth = SIZE;
    state->fieldHeight = SIZE;
    for (int y = 0; y < SIZE; ++y)
    {
        const int along = y % 2 == 0 ? 1 : -1;
        for (int x = 0; x < SIZE; ++x)
        {
            Engine::ref_ptr<CFieldStaticItem> ground = new CFieldStaticItem(state.get(), nullptr, nullptr, nullptr);
            CWayCell& way = ground->m_Way[0];
            way.m_bWay = true;
            // Entered from the previous cell of the snake, left towards the next one.
            const bool rowEnd = x == (along > 0 ? SIZE - 1 : 0);
            const bool rowStart = x == (along > 0 ? 0 : SIZE - 1);
            way.m_nExit1X = rowStart ? 0 : -along;
            way.m_nExit1Y = rowStart ? -1 : 0;
            way.m_nExit2X = rowEnd ? 0 : along;
            way.m_nExit2Y = rowEnd ? 1 : 0;
            state->SetStaticItem(x, y, ground.Get());
        }
    }
    CWalker walker(state.get());
    walker.m_nFinishX = 0;
    walker.m_nFinishY = SIZE - 1;
    state->walkers.push_back(walker);
    return state;
}

void BM_TraceWalkerPathAcrossTheField(benchmark::State& run)
{
    std::unique_ptr<CGameState> state = MakeSnake();
    size_t steps = 0;
    for (auto _ : run)
    {
        run.PauseTiming();
        for (int i = 0; i < CGameState::CELL_COUNT; ++i)
            state->staticItems[i]->m_Way[0].m_bVisited = false;
        state->walkers[0].m_Steps.clear();
        run.ResumeTiming();
        state->TraceWalkerPath(0, 0, 0);
        steps = state->walkers[0].m_Steps.size();
        benchmark::DoNotOptimize(state->walkers[0].m_Steps.data());
    }
    if (steps != size_t(CGameState::CELL_COUNT))
        run.SkipWithError("the trace did not cover the field");
    run.SetItemsProcessed(run.iterations() * std::int64_t(steps));
}
BENCHMARK(BM_TraceWalkerPathAcrossTheField);

} // namespace
