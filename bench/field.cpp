// The game field's cell searches on the largest field, 128 x 128 cells, in cells per second:
//  - CollectDynamiteCells: a field of charges, all connected, collected from the middle (what the
//    lever's explosion and the match stick do);
//  - CollectConnectedCells over every second row, so the search runs along rows joined at one end.
#include "game/field/GameState.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr int SIZE = CGameState::FIELD_SIZE;

// A record of a 128 x 128 field whose static items pass the test `charged` (x, y).
template <class CHARGED>
std::unique_ptr<CGameState> MakeField(CHARGED charged)
{
    static CPartGame screen;
    static CGameApplication application;
    static CGameSettings settings;
    auto state = std::make_unique<CGameState>(&screen, &application, nullptr, nullptr, nullptr, 0, &settings);
    state->fieldWidth = SIZE;
    state->fieldHeight = SIZE;
    for (int y = 0; y < SIZE; ++y)
    {
        for (int x = 0; x < SIZE; ++x)
        {
            Engine::ref_ptr<CFieldStaticItem> ground = new CFieldStaticItem(state.get(), nullptr, nullptr, nullptr);
            ground->m_bDynamite = charged(x, y);
            state->SetStaticItem(x, y, ground.Get());
        }
    }
    return state;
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

} // namespace
