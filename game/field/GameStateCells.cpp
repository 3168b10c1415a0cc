// Cell geometry, the pair and triple tests, the cell predicates, doors and the swap's
// cancellation.

#include "game/field/GameState.h"

#include <algorithm>
#include <cmath>

using Engine::ref_ptr;
using Engine::Geometry::CRect;
using Engine::Geometry::CRectF;
using Engine::Geometry::CVector2;

CRectF CGameState::GetCellRect(float x, float y) const
{
    const float left = x + scrollOffset.x;
    const float top = y + scrollOffset.y;
    return CRectF(left, top, left + cellWidth, top + cellHeight);
}

CRectF CGameState::GetItemRect(const CFieldItem& item) const
{
    return GetCellRect(item.m_fPosX, item.m_fPosY);
}

CRectF CGameState::GetStaticItemRect(const CFieldStaticItem& item) const
{
    return GetCellRect(item.m_fPosX, item.m_fPosY);
}

CRectF CGameState::GetItemRectAt(const CCell& cell) const
{
    ref_ptr<CFieldItem> item = GetItem(cell);
    return item ? GetItemRect(*item) : CRectF();
}

CRectF CGameState::GetStaticItemRectAt(const CCell& cell) const
{
    ref_ptr<CFieldStaticItem> item = GetStaticItem(cell);
    return item ? GetStaticItemRect(*item) : CRectF();
}

namespace
{

// A cell bound from a floor or ceil of a float quotient, saturated so that a far scroll or a
// record without a cell size (infinite or undefined quotients) gives a bound instead of an
// undefined conversion.
int CellBound(float value)
{
    constexpr float LIMIT = 1.0e9f;
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, -LIMIT, LIMIT));
}

// The hit of the row scan: the lowest row that holds a qualifying cell, and in that row the
// leftmost one. Cells may be offered in any order and more than once.
class CHitChoice
{
public:
    void Offer(const CGameState::CCell& cell)
    {
        if (!m_bFound || cell.y > m_Cell.y || (cell.y == m_Cell.y && cell.x < m_Cell.x))
            m_Cell = cell;
        m_bFound = true;
    }
    bool Take(CGameState::CCell& cell) const
    {
        if (m_bFound)
            cell = m_Cell;
        return m_bFound;
    }

private:
    bool m_bFound = false;
    CGameState::CCell m_Cell;
};

// The layer's object in the cell is live and its rectangle holds the point.
template <class ITEM>
bool Qualifies(const CGameState& state, const ref_ptr<ITEM>* layer, const CGameState::CCell& cell,
               const CVector2& point)
{
    const ref_ptr<ITEM>& object = layer[CGameState::CellIndex(cell)];
    return IsLive(object) && state.GetCellRect(object->m_fPosX, object->m_fPosY).Contains(point);
}

// Every cell of the field offered in turn: for a record whose geometry cannot place a point.
template <class ITEM>
void OfferEveryCell(const CGameState& state, const ref_ptr<ITEM>* layer, const CVector2& point, CHitChoice& hit)
{
    for (int row = 0; row < state.fieldHeight; ++row)
    {
        for (int column = 0; column < state.fieldWidth; ++column)
        {
            if (Qualifies(state, layer, CGameState::CCell(column, row), point))
                hit.Offer(CGameState::CCell(column, row));
        }
    }
}

// The cells have a finite size and the scroll is small enough beside it that the rounding of a
// rectangle's edges stays far below a cell: a point then lies in the cells around the one its
// position divides into.
bool HasCellGeometry(const CGameState& state)
{
    constexpr float CELLS = 1048576.0f;
    return state.cellWidth > 0.0f && state.cellHeight > 0.0f && std::isfinite(state.cellWidth) &&
           std::isfinite(state.cellHeight) && std::fabs(state.scrollOffset.x) <= CELLS * state.cellWidth &&
           std::fabs(state.scrollOffset.y) <= CELLS * state.cellHeight;
}

// The cells within two of the point's cell, clamped to the field (right and bottom exclusive).
// An object that stands in its cell, up to the rounding of its position, or at most one cell away
// from it (an item of a swap, or one a cancelled swap left on its way) holds the point only when
// its cell lies in here.
CRect HitWindow(const CGameState& state, const CVector2& point)
{
    constexpr int MARGIN = 2;
    const int column = CellBound(std::floor((point.x - state.scrollOffset.x) / state.cellWidth));
    const int row = CellBound(std::floor((point.y - state.scrollOffset.y) / state.cellHeight));
    return CRect(std::max(0, column - MARGIN), std::max(0, row - MARGIN),
                 std::min(state.fieldWidth, column + MARGIN + 1), std::min(state.fieldHeight, row + MARGIN + 1));
}

template <class ITEM>
void OfferWindow(const CGameState& state, const ref_ptr<ITEM>* layer, const CRect& window, const CVector2& point,
                 CHitChoice& hit)
{
    for (int row = window.top; row < window.bottom; ++row)
    {
        for (int column = window.left; column < window.right; ++column)
        {
            if (Qualifies(state, layer, CGameState::CCell(column, row), point))
                hit.Offer(CGameState::CCell(column, row));
        }
    }
}

} // namespace

bool CGameState::FindItemAt(float x, float y, CCell& cell) const
{
    const CVector2 point(x, y);
    CHitChoice hit;
    if (!HasCellGeometry(*this))
    {
        OfferEveryCell(*this, items, point, hit);
        return hit.Take(cell);
    }
    const CRect window = HitWindow(*this, point);
    OfferWindow(*this, items, window, point, hit);
    auto offer = [&](const CCell& candidate) {
        if (IsInField(candidate) && Qualifies(*this, items, candidate, point))
            hit.Offer(candidate);
    };
    // The items of the falling columns move down their own column by any number of rows.
    for (const ref_ptr<CFallingColumn>& column : fallingColumns)
    {
        if (!column || column->m_nColumn < window.left || column->m_nColumn >= window.right)
            continue;
        for (int i = 0; i < column->m_nCount; ++i)
            offer(CCell(column->m_nColumn, column->m_nTopRow + i));
    }
    return hit.Take(cell);
}

bool CGameState::FindStaticItemAt(float x, float y, CCell& cell) const
{
    // Static items never leave their cells.
    const CVector2 point(x, y);
    CHitChoice hit;
    if (HasCellGeometry(*this))
        OfferWindow(*this, staticItems, HitWindow(*this, point), point, hit);
    else
        OfferEveryCell(*this, staticItems, point, hit);
    return hit.Take(cell);
}

CRect CGameState::GetVisibleCells() const
{
    CRect range;
    range.left = std::max(0, CellBound(std::floor(-scrollOffset.x / cellWidth)));
    range.top = std::max(0, CellBound(std::floor(-scrollOffset.y / cellHeight)));
    range.right = std::min(fieldWidth, CellBound(std::ceil((SCREEN_WIDTH - scrollOffset.x) / cellWidth)));
    range.bottom = std::min(fieldHeight, CellBound(std::ceil((SCREEN_HEIGHT - scrollOffset.y) / cellHeight)));
    return range;
}

CVector2 CGameState::GetItemScreenPosition(const CFieldItem& item) const
{
    return CVector2(item.m_fPosX + scrollOffset.x, item.m_fPosY + scrollOffset.y);
}

// ---------------------------------------------------------------------------------------------
// Pair and triple tests.

bool CGameState::CanItemCellsMatch3(const SItemCell& a, const SItemCell& b, const SItemCell& c, bool refuseEncased)
{
    auto isWildcard = [](const SItemCell& cell) {
        return cell.Has(SItemCell::LIVE) && CFieldItem::IsWildcard(cell.m_nKind);
    };
    if (!isWildcard(a) && !isWildcard(b) && !isWildcard(c))
        return CanItemCellsMatch(a, b, refuseEncased, false) && CanItemCellsMatch(a, c, refuseEncased, false);
    return CanItemCellsMatch(a, b, refuseEncased, false) || CanItemCellsMatch(a, c, refuseEncased, false) ||
           CanItemCellsMatch(b, c, refuseEncased, false);
}

bool CGameState::CanItemsMatch3(const ref_ptr<CFieldItem>& a, const ref_ptr<CFieldItem>& b,
                                const ref_ptr<CFieldItem>& c, bool refuseEncased)
{
    return CanItemCellsMatch3(ReadItemCell(a), ReadItemCell(b), ReadItemCell(c), refuseEncased);
}

bool CGameState::CanSwapCells(const CCell& a, const CCell& b) const
{
    for (const CCell& cell : {a, b})
    {
        ref_ptr<CFieldStaticItem> ground = GetStaticItem(cell);
        if (IsCellBlocked(cell) || (IsLive(ground) && ground->m_bHole))
            return false;
    }
    ref_ptr<CFieldItem> itemA = GetItem(a);
    ref_ptr<CFieldItem> itemB = GetItem(b);
    if (!IsLive(itemA) || !IsLive(itemB))
        return false;
    for (const CFieldItem* item : {itemA.Get(), itemB.Get()})
    {
        if (item->m_bInSwap || CFieldItem::IsKind3000(item->m_nKind) || CFieldItem::IsBonus(item->m_nKind) ||
            item->m_bOnEarth || item->m_bEncased)
            return false;
    }
    return true;
}

namespace
{

// The cells' conditions of the cell tests: no hole, and the area when one is given.
bool CellsMayMatch(const CGameState& state, std::initializer_list<CGameState::CCell> cells, int area)
{
    for (const CGameState::CCell& cell : cells)
    {
        ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(cell);
        if (IsLive(ground) && ground->m_bHole)
            return false;
    }
    if (area < 0)
        return true;
    for (const CGameState::CCell& cell : cells)
    {
        ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(cell);
        if (!ground || ground->m_nArea != area)
            return false;
    }
    return true;
}

} // namespace

bool CGameState::CanCellsMatch(const CCell& a, const CCell& b, int area) const
{
    return CellsMayMatch(*this, {a, b}, area) && CanItemsMatch(GetItem(a), GetItem(b), false, false);
}

bool CGameState::CanCellsMatch3(const CCell& a, const CCell& b, const CCell& c, int area) const
{
    return CellsMayMatch(*this, {a, b, c}, area) && CanItemsMatch3(GetItem(a), GetItem(b), GetItem(c), false);
}

// ---------------------------------------------------------------------------------------------
// Cell predicates.

bool CGameState::IsRelicPieceCell(const CGameState& state, const CCell& cell, int)
{
    ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(cell);
    return ground && ground->m_nClearCount == 0 && ground->m_nRelicPiece != 0;
}

bool CGameState::IsClearedWayCell(const CGameState& state, const CCell& cell, int)
{
    ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(cell);
    return ground && ground->m_nClearCount == 0 && ground->m_Way[0].m_bWay && !ground->m_Way[0].m_bStart;
}

namespace
{

// A flag of the cell's live static item.
bool StaticFlag(const CGameState& state, const CGameState::CCell& cell, bool CFieldStaticItem::*flag)
{
    ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(cell);
    return IsLive(ground) && (*ground).*flag;
}

// A flag of the cell's live item.
bool ItemFlag(const CGameState& state, const CGameState::CCell& cell, bool CFieldItem::*flag)
{
    ref_ptr<CFieldItem> item = state.GetItem(cell);
    return IsLive(item) && (*item).*flag;
}

} // namespace

bool CGameState::IsGlassCubeCell(const CGameState& state, const CCell& cell, int)
{
    ref_ptr<CFieldItem> item = state.GetItem(cell);
    return IsLive(item) && CFieldItem::IsKind3000(item->m_nKind);
}

bool CGameState::IsEncasedItemCell(const CGameState& state, const CCell& cell, int)
{
    return ItemFlag(state, cell, &CFieldItem::m_bEncased);
}

bool CGameState::IsSuperBonusCell(const CGameState& state, const CCell& cell, int extra)
{
    ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(cell);
    return ground && ground->m_nSuperBonus == extra;
}

bool CGameState::IsStoneCell(const CGameState& state, const CCell& cell, int)
{
    return StaticFlag(state, cell, &CFieldStaticItem::m_bStone);
}

bool CGameState::IsEarthCell(const CGameState& state, const CCell& cell, int)
{
    return ItemFlag(state, cell, &CFieldItem::m_bOnEarth);
}

bool CGameState::IsWebCell(const CGameState& state, const CCell& cell, int)
{
    return StaticFlag(state, cell, &CFieldStaticItem::m_bWeb);
}

bool CGameState::IsFireCell(const CGameState& state, const CCell& cell, int)
{
    return StaticFlag(state, cell, &CFieldStaticItem::m_bFire);
}

bool CGameState::IsDynamiteCell(const CGameState& state, const CCell& cell, int)
{
    return StaticFlag(state, cell, &CFieldStaticItem::m_bDynamite);
}

CGameState::CCell& CGameState::FindNearestVisibleCell(CCell& out, CCellPredicate predicate, int extra) const
{
    out = CCell(-1, -1);
    const CRect range = GetVisibleCells();
    if (range.left >= range.right || range.top >= range.bottom)
        return out;
    const int cx = (range.left + range.right) / 2;
    const int cy = (range.top + range.bottom) / 2;
    // Square rings about the middle, outwards: every cell of ring r lies at least r * r from the
    // middle, so the search ends at the first ring farther than the best cell found, and a target
    // near the middle is found after a few tests. Among equal distances the upper row, then the
    // left column wins, as a scan of the rows meets them.
    const int rings = std::max(std::max(cx - range.left, range.right - 1 - cx),
                               std::max(cy - range.top, range.bottom - 1 - cy));
    long long best = -1;
    auto test = [&](int x, int y) {
        if (x < range.left || x >= range.right || y < range.top || y >= range.bottom)
            return;
        const long long d = static_cast<long long>(x - cx) * (x - cx) + static_cast<long long>(y - cy) * (y - cy);
        if (best >= 0 && (d > best || (d == best && (y > out.y || (y == out.y && x > out.x)))))
            return;
        if (!predicate(*this, CCell(x, y), extra))
            return;
        best = d;
        out = CCell(x, y);
    };
    for (int r = 0; r <= rings && (best < 0 || static_cast<long long>(r) * r <= best); ++r)
    {
        for (int y = cy - r; y <= cy + r; ++y)
        {
            if (y == cy - r || y == cy + r)
            {
                for (int x = cx - r; x <= cx + r; ++x)
                    test(x, y);
            }
            else
            {
                test(cx - r, y);
                test(cx + r, y);
            }
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Doors and statues.

bool CGameState::FindDoorAnchor(const CCell& cell, CCell& anchor) const
{
    ref_ptr<CFieldStaticItem> ground = GetStaticItem(cell);
    if (!ground || ground->m_nDoorDX < 0)
        return false;
    anchor = CCell(cell.x - ground->m_nDoorDX, cell.y - ground->m_nDoorDY);
    return GetStaticItem(anchor) != nullptr;
}

bool CGameState::IsDoorCell(const CCell& cell) const
{
    ref_ptr<CFieldStaticItem> ground = GetStaticItem(cell);
    return ground && ground->m_nDoorDX >= 0;
}

bool CGameState::IsStatueCell(const CCell& cell) const
{
    ref_ptr<CFieldStaticItem> ground = GetStaticItem(cell);
    return ground && ground->m_nStatueDX >= 0;
}

bool CGameState::IsDoorClosed(const CCell& cell) const
{
    CCell anchor;
    return FindDoorAnchor(cell, anchor) && GetStaticItem(anchor)->m_bDoorClosed;
}

bool CGameState::IsTeleportDoor(const CCell& cell) const
{
    CCell anchor;
    return FindDoorAnchor(cell, anchor) && GetStaticItem(anchor)->m_bTeleport;
}

bool CGameState::IsTeleportDest(const CCell& cell) const
{
    CCell anchor;
    return FindDoorAnchor(cell, anchor) && GetStaticItem(anchor)->m_bTeleportDest;
}

void CGameState::OpenDoor(const CCell& cell)
{
    CCell anchor;
    if (FindDoorAnchor(cell, anchor))
        GetStaticItem(anchor)->m_bDoorClosed = false;
}

void CGameState::SetDoorOpening(float value, const CCell& cell)
{
    CCell anchor;
    if (FindDoorAnchor(cell, anchor))
        GetStaticItem(anchor)->m_fDoorOpen = value;
}

void CGameState::CancelSwapAt(const CCell& cell)
{
    if (!swapRunning)
        return;
    auto drop = [this, &cell]() {
        ref_ptr<CFieldItem> item = GetItem(cell);
        if (IsLive(item))
            item->m_bInSwap = false;
        ForgetItemCell(cell);
        swapCellA = CCell(-1, -1);
        swapCellB = CCell(-1, -1);
        swapBack = false;
        cellSelected = false;
        swapCurve.Reset();
    };
    if (cell == swapCellA)
        drop();
    if (swapRunning && cell == swapCellB)
        drop();
}
