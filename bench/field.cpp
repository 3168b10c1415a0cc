// The game field's cell searches on the largest field, 128 x 128 cells, in cells per second:
//  - CollectDynamiteCells: a field of charges, all connected, collected from the middle (what the
//    lever's explosion and the match stick do);
//  - CollectConnectedCells over every second row, so the search runs along rows joined at one end;
//  - TraceWalkerPath along a way over all 16,384 cells.
#include "game/field/GameState.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr int SIZE = CGameState::FIELD_SIZE;

// A record of a 128 x 128 field whose static items are made by `setup` (static item, x, y).
template <class SETUP>
std::unique_ptr<CGameState> MakeRecord(SETUP setup)
{
    static CPartGameBase screen;
    static CGameApplicationBase application;
    static CGameSettings settings;
    auto state = std::make_unique<CGameState>(&screen, &application, nullptr, nullptr, nullptr, 0, &settings);
    state->fieldWidth = SIZE;
    state->fieldHeight = SIZE;
    for (int y = 0; y < SIZE; ++y)
    {
        for (int x = 0; x < SIZE; ++x)
        {
            Engine::ref_ptr<CFieldStaticItem> ground = new CFieldStaticItem(state.get(), nullptr, nullptr, nullptr);
            setup(*ground, x, y);
            state->SetStaticItem(x, y, ground.Get());
        }
    }
    return state;
}

// A record of a 128 x 128 field whose static items pass the test `charged` (x, y).
template <class CHARGED>
std::unique_ptr<CGameState> MakeField(CHARGED charged)
{
    return MakeRecord([&](CFieldStaticItem& ground, int x, int y) { ground.m_bDynamite = charged(x, y); });
}

void BM_CollectDynamiteCells(benchmark::State& run)
{
    std::unique_ptr<CGameState> state = MakeField([](int, int) { return true; });
    std::vector<CGameState::CCell> cells;
    for (auto _ : run)
    {
        state->CollectDynamiteCells(CGameState::CCell(SIZE / 2, SIZE / 2), cells);
        benchmark::DoNotOptimize(cells.data());
    }
    run.SetItemsProcessed(run.iterations() * std::int64_t(cells.size()));
}
BENCHMARK(BM_CollectDynamiteCells);

void BM_CollectConnectedCellsAlongRows(benchmark::State& run)
{
    // Every even row, and the last column of every odd row joining it to the next: one long path.
    std::unique_ptr<CGameState> state =
        MakeField([](int x, int y) { return y % 2 == 0 || (y % 4 == 1 && x == SIZE - 1) || (y % 4 == 3 && x == 0); });
    std::vector<CGameState::CCell> cells;
    for (auto _ : run)
    {
        cells = state->CollectConnectedCells(CGameState::CCell(0, 0), &CGameState::IsDynamiteCell);
        benchmark::DoNotOptimize(cells.data());
    }
    run.SetItemsProcessed(run.iterations() * std::int64_t(cells.size()));
}
BENCHMARK(BM_CollectConnectedCellsAlongRows);

// A way over all cells: right along the even rows, left along the odd ones, each cell entered
// from the previous cell of the snake and left towards the next; walker 0 ends at its last cell.
std::unique_ptr<CGameState> MakeSnake()
{
    std::unique_ptr<CGameState> state = MakeRecord([](CFieldStaticItem& ground, int x, int y) {
        const int along = y % 2 == 0 ? 1 : -1;
        const bool rowStart = x == (along > 0 ? 0 : SIZE - 1);
        const bool rowEnd = x == (along > 0 ? SIZE - 1 : 0);
        CWayCell& way = ground.m_Way[0];
        way.m_bWay = true;
        way.m_nExit1X = rowStart ? 0 : -along;
        way.m_nExit1Y = rowStart ? -1 : 0;
        way.m_nExit2X = rowEnd ? 0 : along;
        way.m_nExit2Y = rowEnd ? 1 : 0;
    });
    CWalker walker(state.get());
    walker.m_nFinishX = 0;
    walker.m_nFinishY = SIZE - 1;
    state->walkers.push_back(walker);
    return state;
}

// The walker's path traced over the snake, in steps per second; each iteration clears the visited
// flags and the steps first (untimed).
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
