// Searches for cells connected to a start cell.

#include "game/field/GameState.h"

#include <deque>

std::vector<CGameState::CCell> CGameState::CollectConnectedCells(const CCell& start, CCellPredicate predicate) const
{
    std::vector<CCell> result;
    // Marked when a cell joins the queue; the first time a cell is queued fixes its place.
    std::vector<bool> seen(CELL_COUNT, false);
    std::deque<CCell> queue;
    queue.push_back(start);
    if (IsInArray(start))
        seen[size_t(CellIndex(start))] = true;
    static const CCell NEIGHBOURS[] = {CCell(1, 0), CCell(-1, 0), CCell(0, 1), CCell(0, -1)};
    while (!queue.empty())
    {
        const CCell cell = queue.front();
        queue.pop_front();
        result.push_back(cell);
        for (const CCell& step : NEIGHBOURS)
        {
            const CCell next(cell.x + step.x, cell.y + step.y);
            if (!IsInField(next) || !IsInArray(next) || seen[size_t(CellIndex(next))] || !predicate(*this, next, 0))
                continue;
            seen[size_t(CellIndex(next))] = true;
            queue.push_back(next);
        }
    }
    return result;
}

void CGameState::CollectDynamiteCells(const CCell& start, std::vector<CCell>& cells) const
{
    cells = CollectConnectedCells(start, &CGameState::IsDynamiteCell);
}
