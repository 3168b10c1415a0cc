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

// Rows from the top, in each the first column that qualifies; a later row's hit replaces it.
template <class ITEM, class RECT>
bool FindCellAt(const CGameState& state, const ref_ptr<ITEM>* layer, RECT rectOf, float x, float y,
                CGameState::CCell& cell)
{
    bool found = false;
    const CVector2 point(x, y);
    for (int row = 0; row < state.fieldHeight; ++row)
    {
        for (int column = 0; column < state.fieldWidth; ++column)
        {
            const ref_ptr<ITEM>& object = layer[CGameState::CellIndex(CGameState::CCell(column, row))];
            if (IsLive(object) && rectOf(*object).Contains(point))
            {
                cell = CGameState::CCell(column, row);
                found = true;
                break;
            }
        }
    }
    return found;
}

} // namespace

bool CGameState::FindItemAt(float x, float y, CCell& cell) const
{
    return FindCellAt(*this, items, [this](const CFieldItem& item) { return GetItemRect(item); }, x, y, cell);
}

bool CGameState::FindStaticItemAt(float x, float y, CCell& cell) const
{
    return FindCellAt(*this, staticItems, [this](const CFieldStaticItem& item) { return GetStaticItemRect(item); },
                      x, y, cell);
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

} // namespace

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

bool CGameState::CanItemsMatch3(const ref_ptr<CFieldItem>& a, const ref_ptr<CFieldItem>& b,
                                const ref_ptr<CFieldItem>& c, bool refuseEncased)
{
    auto isWildcard = [](const ref_ptr<CFieldItem>& item) {
        return IsLive(item) && CFieldItem::IsWildcard(item->m_nKind);
    };
    if (!isWildcard(a) && !isWildcard(b) && !isWildcard(c))
        return CanItemsMatch(a, b, refuseEncased, false) && CanItemsMatch(a, c, refuseEncased, false);
    return CanItemsMatch(a, b, refuseEncased, false) || CanItemsMatch(a, c, refuseEncased, false) ||
           CanItemsMatch(b, c, refuseEncased, false);
}

bool CGameState::CanSwapCells(const CCell& a, const CCell& b) const
{
    for (const CCell& cell : {a, b})
    {
        ref_ptr<CFieldStaticItem> ground = GetStaticItem(cell);
        if (IsLive(ground) && (ground->m_bHole || ground->m_bBlocked))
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
    const int cx = (range.left + range.right) / 2;
    const int cy = (range.top + range.bottom) / 2;
    long long best = -1;
    for (int y = range.top; y < range.bottom; ++y)
    {
        for (int x = range.left; x < range.right; ++x)
        {
            if (!predicate(*this, CCell(x, y), extra))
                continue;
            const long long d = static_cast<long long>(x - cx) * (x - cx) + static_cast<long long>(y - cy) * (y - cy);
            if (best < 0 || d < best)
            {
                best = d;
                out = CCell(x, y);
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
