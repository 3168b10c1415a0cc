// The possible-move search: every swap of two side neighbours that would make a line of three.

#include "game/field/GameState.h"

namespace
{

using CCell = CGameState::CCell;

// Which side of the field a try needs room on.
enum ECondition
{
    ROW_ABOVE,      // y > 0
    ROW_BELOW,      // y < H - 1
    COLUMN_LEFT,    // x > 0
    COLUMN_RIGHT,   // x < W - 1
    TWO_LEFT,       // x > 1
    TWO_RIGHT,      // x + 2 < W
    TWO_ABOVE,      // y > 1
    TWO_BELOW,      // y + 2 < H
};

// Offsets from the loop position (x, y); the mover is written as the index 3 of the triple.
struct STry
{
    ECondition condition;
    int moverX, moverY;
    int dir;
    // Offsets of A, B, C; MOVER stands for the mover's cell.
    int cells[3][2];
};

constexpr int MOVER = 99;

// A group: its loop ranges (offsets into the range) and its tries in order.
struct SGroup
{
    // x from x0 + xFirst to x1 - xLast (exclusive), y likewise.
    int xFirst, xLast, yFirst, yLast;
    std::vector<STry> tries;
};

const std::vector<SGroup>& Groups()
{
    static const std::vector<SGroup> groups = {
        {1, 1, 0, 0,
         {{ROW_ABOVE, 0, -1, 3, {{-1, 0}, {MOVER, 0}, {1, 0}}}, {ROW_BELOW, 0, 1, 2, {{-1, 0}, {MOVER, 0}, {1, 0}}}}},
        {0, 0, 1, 1,
         {{COLUMN_LEFT, -1, 0, 1, {{0, -1}, {MOVER, 0}, {0, 1}}},
          {COLUMN_RIGHT, 1, 0, 0, {{0, -1}, {MOVER, 0}, {0, 1}}}}},
        {0, 2, 0, 0,
         {{ROW_ABOVE, 2, -1, 3, {{0, 0}, {1, 0}, {MOVER, 0}}},
          {ROW_BELOW, 2, 1, 2, {{0, 0}, {1, 0}, {MOVER, 0}}},
          {ROW_ABOVE, 0, -1, 3, {{MOVER, 0}, {1, 0}, {2, 0}}},
          {ROW_BELOW, 0, 1, 2, {{MOVER, 0}, {1, 0}, {2, 0}}}}},
        {0, 0, 1, 1,
         {{COLUMN_LEFT, -1, 1, 1, {{0, -1}, {0, 0}, {MOVER, 0}}},
          {COLUMN_RIGHT, 1, 1, 0, {{0, -1}, {0, 0}, {MOVER, 0}}},
          {COLUMN_LEFT, -1, -1, 1, {{MOVER, 0}, {0, 0}, {0, 1}}},
          {COLUMN_RIGHT, 1, -1, 0, {{MOVER, 0}, {0, 0}, {0, 1}}}}},
        {1, 1, 0, 0,
         {{TWO_LEFT, -2, 0, 1, {{MOVER, 0}, {0, 0}, {1, 0}}}, {TWO_RIGHT, 2, 0, 0, {{-1, 0}, {0, 0}, {MOVER, 0}}}}},
        {0, 0, 1, 1,
         {{TWO_ABOVE, 0, -2, 3, {{MOVER, 0}, {0, 0}, {0, 1}}}, {TWO_BELOW, 0, 2, 2, {{0, -1}, {0, 0}, {MOVER, 0}}}}},
    };
    return groups;
}

bool Holds(ECondition condition, int x, int y, int width, int height)
{
    switch (condition)
    {
    case ROW_ABOVE: return y > 0;
    case ROW_BELOW: return y < height - 1;
    case COLUMN_LEFT: return x > 0;
    case COLUMN_RIGHT: return x < width - 1;
    case TWO_LEFT: return x > 1;
    case TWO_RIGHT: return x + 2 < width;
    case TWO_ABOVE: return y > 1;
    case TWO_BELOW: return y + 2 < height;
    }
    return false;
}

// The kind of a cell's live item, -1 without one.
int KindAt(const CGameState& state, const CCell& cell)
{
    if (!CGameState::IsInArray(cell))
        return -1;
    const CFieldItem* item = state.items[CGameState::CellIndex(cell)].Get();
    return Engine::IsLiveObject(item) ? item->m_nKind : -1;
}

// What the triple test needs at least, from the kinds alone: without a joker all three equal,
// with one some two live items of equal kind. Skips most tries without the full tests.
bool MayMatch3(const CGameState& state, const CCell (&triple)[3])
{
    const int a = KindAt(state, triple[0]);
    const int b = KindAt(state, triple[1]);
    const int c = KindAt(state, triple[2]);
    if (!CFieldItem::IsWildcard(a) && !CFieldItem::IsWildcard(b) && !CFieldItem::IsWildcard(c))
        return a >= 0 && a == b && a == c;
    return (a >= 0 && (a == b || a == c)) || (b >= 0 && b == c);
}

} // namespace

Engine::Geometry::CPoint GetDirectionOffset(int code)
{
    switch (code)
    {
    case 0: return Engine::Geometry::CPoint(-1, 0);
    case 1: return Engine::Geometry::CPoint(1, 0);
    case 2: return Engine::Geometry::CPoint(0, -1);
    case 3: return Engine::Geometry::CPoint(0, 1);
    default: return Engine::Geometry::CPoint(0, 0);
    }
}

bool CGameState::FindPossibleMoves(std::vector<CMoveRecord>& moves, bool stopAtFirst, bool visibleOnly, int area) const
{
    moves.clear();
    const Engine::Geometry::CRect range =
        visibleOnly ? GetVisibleCells() : Engine::Geometry::CRect(0, 0, fieldWidth, fieldHeight);
    for (const SGroup& group : Groups())
    {
        for (int y = range.top + group.yFirst; y < range.bottom - group.yLast; ++y)
        {
            for (int x = range.left + group.xFirst; x < range.right - group.xLast; ++x)
            {
                for (const STry& attempt : group.tries)
                {
                    if (!Holds(attempt.condition, x, y, fieldWidth, fieldHeight))
                        continue;
                    const CCell mover(x + attempt.moverX, y + attempt.moverY);
                    CCell triple[3];
                    for (int i = 0; i < 3; ++i)
                    {
                        const int* offset = attempt.cells[i];
                        triple[i] = offset[0] == MOVER ? mover : CCell(x + offset[0], y + offset[1]);
                    }
                    if (!MayMatch3(*this, triple))
                        continue;
                    const Engine::Geometry::CPoint step = GetDirectionOffset(attempt.dir);
                    if (!CanSwapCells(mover, CCell(mover.x + step.x, mover.y + step.y)))
                        continue;
                    if (!CanCellsMatch3(triple[0], triple[1], triple[2], area))
                        continue;
                    if (stopAtFirst)
                        return true;
                    moves.push_back(CMoveRecord{mover.x, mover.y, attempt.dir});
                }
            }
        }
    }
    return false;
}

bool CGameState::AreaHasMove(bool visibleOnly, int area) const
{
    std::vector<CMoveRecord> moves;
    return FindPossibleMoves(moves, true, visibleOnly, area);
}

void CGameState::GetAreasWithoutMoves(std::vector<int>& out, bool visibleOnly, std::vector<int> areas) const
{
    for (int area : areas)
    {
        if (!AreaHasMove(visibleOnly, area))
            out.push_back(area);
    }
}
