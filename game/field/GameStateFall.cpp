// Falling columns: built from the field after a match, started together, each falling with one
// bounce in the same time whatever its distance, refilled with new items from the top, landed
// into the cell layer.

#include "game/field/GameState.h"

#include "engine/core/String.h"

#include <algorithm>

using Engine::ref_ptr;

namespace
{

// Curve list that runs one column's fall and bounce curves; the column keeps it in m_pCurveList.
typedef Engine::KeyFramer::COneTimeCurveList<float> CCurveList;
typedef Engine::KeyFramer::COneTimeFallingCurve<float> CFallCurve;

// One per map layer named bonus1 to bonus9.
constexpr int BONUS_LAYERS = 9;

// UpdateFallingColumns stores a CCurveList in m_pCurveList when it starts a column, and this cast
// relies on that.
CCurveList* CurveListOf(const CFallingColumn& column)
{
    return static_cast<CCurveList*>(column.m_pCurveList.Get());
}

// A column runs from its start until its curve list dies; a column with no list yet waits to be
// started.
bool IsRunning(const CFallingColumn& column)
{
    return IsLive(column.m_pCurveList);
}

} // namespace

// A barrier splits a column into stretches that fall separately. A cell off the field counts as
// one, so the scans need no edge checks of their own. A live item blocks when IsKind3000 holds for
// it or it is being swapped, encased or on earth; any other cell, empty or not, leaves the answer
// to its ground.
bool CGameState::IsFallBarrier(const CCell& cell) const
{
    if (!IsInField(cell))
        return true;
    // From the item cells: the fall pass asks this for every cell of the gap columns.
    const SItemCell& item = ItemCellAt(CellIndex(cell));
    if (item.Has(SItemCell::LIVE) && (CFieldItem::IsKind3000(item.m_nKind) || item.Has(SItemCell::IN_SWAP) ||
                                      item.Has(SItemCell::ENCASED) || item.Has(SItemCell::ON_EARTH)))
        return true;
    return IsGroundFallBarrierAt(CellIndex(cell));
}

// A missing or dead ground piece never blocks; otherwise any one of the listed flags, or a door
// offset of 0 or more, makes the cell a barrier.
bool CGameState::IsGroundFallBarrier(const CFieldStaticItem* ground)
{
    if (!Engine::IsLiveObject(ground))
        return false;
    // A hole is no part of the field, and a wall or ground the map lays nothing on holds no item:
    // nothing falls into any of them. A door cell is one whose door offset is set.
    return ground->m_bHole || ground->m_bWall || ground->m_bNoFigures || ground->m_bStone || ground->m_bRock ||
           ground->m_bDynamite || ground->m_bLattice || ground->m_bFire || ground->m_bWeb || ground->m_bOccupied ||
           ground->m_nDoorDX >= 0;
}

// Turns every gap in the field into falling columns, one for each run of items above a gap inside
// a barrier-bounded stretch. When matchedCells is not null, the live matched cells are appended to
// it in row-major order. A gap with no items above it still gets a column, with m_nCount 0, that
// only brings new items. Each column starts with m_bRefill set so UpdateFallingColumns gives it
// new items. gapColumns is indexed by x, so fieldWidth must not exceed FIELD_SIZE.
void CGameState::BuildFallingColumns(std::vector<CCell>* matchedCells)
{
    // A column without an empty or matched cell outside its barriers has no gap to fill (holes
    // and walls stay empty for good). Found for every column in one pass along the rows, which
    // reads the items in the order they lie in memory.
    CheckItemCells();
    bool gapColumns[FIELD_SIZE] = {};
    for (int y = 0; y < fieldHeight; ++y)
    {
        for (int x = 0; x < fieldWidth; ++x)
        {
            const SItemCell& item = ItemCellAt(CellIndex(CCell(x, y)));
            const bool live = item.Has(SItemCell::LIVE);
            const bool matched = item.Has(SItemCell::MATCHED);
            if (live && matched && matchedCells)
                matchedCells->push_back(CCell(x, y));
            // A cell that is empty or matched and not a barrier marks its column; once a column is
            // marked, the barrier check is skipped for its later cells.
            if (!gapColumns[x] && (!live || matched) && !IsFallBarrier(CCell(x, y)))
                gapColumns[x] = true;
        }
    }
    for (int x = 0; x < fieldWidth; ++x)
    {
        if (!gapColumns[x])
            continue;
        std::vector<ref_ptr<CFallingColumn>> found;
        // Records count items starting at row top that fall drop rows into the gap right below
        // them.
        auto record = [&](int top, int count, int drop) {
            ref_ptr<CFallingColumn> column = new CFallingColumn();
            column->m_nColumn = x;
            column->m_nTopRow = top;
            column->m_nCount = count;
            column->m_nDrop = drop;
            column->m_bRefill = true;
            found.push_back(column);
        };
        // items counts the run of live unmatched cells above the current gap and gap counts the
        // empty or matched cells under it; a barrier resets both.
        int items = 0;
        int gap = 0;
        for (int y = 0; y < fieldHeight; ++y)
        {
            const CCell cell(x, y);
            if (IsFallBarrier(cell))
            {
                // The stretch ends at the barrier, and the items and gap above it form one column.
                // E.g. items at rows 0-1, gap at 2-3, barrier at 4: top 4-2-2 = 0, count 2, drop
                // 2.
                if (gap > 0)
                    record(y - items - gap, items, gap);
                items = gap = 0;
            }
            else if (const SItemCell& item = ItemCellAt(CellIndex(cell));
                     !item.Has(SItemCell::LIVE) || item.Has(SItemCell::MATCHED))
            {
                ++gap;
                // A gap reaching the bottom row is closed here because no barrier follows; the +1
                // counts this row. E.g. height 8, items at 4-5, gap at 6-7: top 7-2-2+1 = 4.
                if (y == fieldHeight - 1)
                    record(y - items - gap + 1, items, gap);
            }
            else
            {
                if (gap > 0)
                {
                    // An item under a gap closes the column above it and starts a new run with
                    // this item. E.g. item at 0, gap at 1-2, item at 3: column top 0, count 1,
                    // drop 2, after which items is 1.
                    record(y - items - gap, items, gap);
                    items = 0;
                }
                gap = 0;
                ++items;
            }
        }
        // The lowest column first.
        for (auto column = found.rbegin(); column != found.rend(); ++column)
        {
            // found holds the columns top-down, in the order the scan met them, so the reverse
            // walk hands over the lowest one first.
            AddFallingColumn(*column);
            ReserveFallingColumn(*column);
        }
    }
}

// Draws a figure kind from the level's figure names and throws when the level names none. With
// avoidKind set below n, and with DrawBelow(m) yielding 0 to m - 1, a draw offset by avoidKind + 1
// modulo n can give every kind except avoidKind. E.g. n 5, avoidKind 2: draws 0 to 3 give 3, 4, 0,
// 1.
ref_ptr<CFieldItem> CGameState::CreateRefillItem(int avoidKind)
{
    const int n = levelDesc ? static_cast<int>(levelDesc->m_FigureNames.size()) : 0;
    if (n < 1)
        throw Engine::CException("CGameState::CreateRefillItem(...) : FAILED : The level names no figure");
    int kind;
    if (avoidKind < 0)
        kind = DrawBelow(n);
    else
        kind = (DrawBelow(n - 1) + avoidKind + 1) % n;
    return new CFieldItem(kind, this, figuresSprites.Get());
}

namespace
{

// The bonus layers of the map that have a tile at the cell, as bonus indexes 0 to 8.
std::vector<int> BonusLayersAt(const CGameState& state, int x, int y)
{
    std::vector<int> result;
    if (!state.map)
        return result;
    for (int i = 0; i < BONUS_LAYERS; ++i)
    {
        const MapSDK::CMapLayer* layer = state.map->FindLayer(Engine::CString::Format("bonus%d", i + 1).GetString());
        if (CGameState::GetMapCell(layer, x, y) != nullptr)
            result.push_back(i);
    }
    return result;
}

} // namespace

// Works in phases. When no column is running, it starts every waiting column at once, first giving
// each refill-marked column a companion column of new items. On every tick it moves the items of
// running columns along their curves. A column whose curve list has passed its end is written into
// the item layer and removed. Returns true when a landing breaks an IsKind3000 item under it.
bool CGameState::UpdateFallingColumns(CTimeObject* parent)
{
    // The number of rows above its own start from which a top column's new items begin to fall.
    const float fallNew = static_cast<float>(settings->GetFallNewItems());
    const bool anyRunning =
        std::any_of(fallingColumns.begin(), fallingColumns.end(),
                    [](const ref_ptr<CFallingColumn>& column) { return IsRunning(*column); });
    // Starting waits until every column has landed, so each new batch starts together.
    if (!anyRunning)
    {
        const float acceleration = settings->GetFloat("fall_acceleration");
        // i is advanced by hand: erasing a column leaves i on the next one, and refill columns
        // pushed onto the end are reached by this same loop.
        for (size_t i = 0; i < fallingColumns.size();)
        {
            ref_ptr<CFallingColumn> column = fallingColumns[i];
            if (IsRunning(*column))
            {
                ++i;
                continue;
            }
            const int x = column->m_nColumn;
            const int top = column->m_nTopRow;
            const int drop = column->m_nDrop;
            // Only a column with new items and its top at row 0 or above the field starts fallNew
            // rows higher.
            const int extra = (top <= 0 && !column->m_NewItems.empty()) ? static_cast<int>(fallNew) : 0;
            // A refill column reached later in this loop already has new items, so it never
            // refills again.
            if (column->m_bRefill && column->m_NewItems.empty())
            {
                ref_ptr<CFallingColumn> refill = new CFallingColumn();
                refill->m_nColumn = x;
                refill->m_nTopRow = top;
                refill->m_nDrop = drop;
                const int figureCount = static_cast<int>(levelDesc->m_FigureNames.size());
                // The first new item lands right above this cell, so its kind is avoided; each
                // later item avoids the kind drawn just before it.
                ref_ptr<CFieldItem> below = GetItem(CCell(x, std::max(top, 0) + drop));
                int avoid = IsLive(below) && CFieldItem::IsFigureKind(below->m_nKind) ? below->m_nKind : -1;
                for (int k = 0; k < drop; ++k)
                {
                    ref_ptr<CFieldItem> item = CreateRefillItem(avoid);
                    item->m_fPosX = x * cellWidth;
                    // Item k lands in row top + drop - k - 1 (k 0 is the lowest), so the bonus
                    // layers of that row decide its bonus.
                    const std::vector<int> layers = BonusLayersAt(*this, x, top + drop - k - 1);
                    const int c = static_cast<int>(layers.size());
                    if (c > 0)
                    {
                        // Each bonus layer weighs as much as one figure kind. E.g. two layers and
                        // six figures draw from eight, and only draws 0 and 1 pick a bonus, of
                        // kind ITEM_BONUS_FIRST plus the layer index.
                        const int r = DrawBelow(c + figureCount);
                        if (r < c)
                        {
                            item->m_nKind = ITEM_BONUS_FIRST + layers[size_t(r)];
                            SetBonusSprites(layers[size_t(r)], item);
                        }
                    }
                    avoid = item->m_nKind;
                    refill->m_NewItems.push_back(item);
                }
                column->m_bRefill = false;
                fallingColumns.push_back(refill);
                // A column with no items of its own only opened the gap; its refill does the
                // filling, so the column is dropped.
                if (column->m_nCount == 0)
                {
                    fallingColumns.erase(fallingColumns.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
            }
            // Positions in pixels: the fall starts at the top row less any extra rows and lands
            // drop rows lower.
            const float startY = (top - extra) * cellHeight;
            const float landingY = (top + drop) * cellHeight;
            // rate scales with the rows to fall; e.g. acceleration 10 and a two-row drop give 20.
            const double rate = acceleration * (drop + extra);
            // The bounce peaks 5% of the fall short of the landing; e.g. start 0 and landing 200
            // give mid 190.
            const float mid = startY + 0.95f * (landingY - startY);
            ref_ptr<CCurveList> list = new CCurveList(parent, 0.0);
            column->m_pCurveList = list.Get();
            // The three curves run back to back: the bounce up starts when the fall ends, and the
            // bounce down starts when the bounce up ends.
            ref_ptr<CFallCurve> fall = new CFallCurve(list.Get(), startY, landingY, false, 0.0, rate);
            ref_ptr<CFallCurve> up =
                new CFallCurve(list.Get(), landingY, mid, true, fall->GetDuration(), -rate);
            ref_ptr<CFallCurve> down =
                new CFallCurve(list.Get(), mid, landingY, false, fall->GetDuration() + up->GetDuration(), rate);
            column->m_pFallCurve = fall.Get();
            column->m_pBounceUpCurve = up.Get();
            column->m_pBounceDownCurve = down.Get();
            ++i;
        }
    }

    // Moving phase: v is the current curve value, the y of the column's top row; a list with no
    // current curve gives 0.
    for (const ref_ptr<CFallingColumn>& column : fallingColumns)
    {
        if (!IsRunning(*column))
            continue;
        const Engine::KeyFramer::CBaseOneTimeCurve<float>* curve = CurveListOf(*column)->GetCurrentCurve();
        const float v = curve ? curve->GetValue() : 0.0f;
        for (size_t i = 0; i < column->m_NewItems.size(); ++i)
        {
            CFieldItem& item = *column->m_NewItems[i];
            // New item i sits i + 1 cells above the column's top, so item 0 is the lowest. E.g.
            // with fallNew 2 and cells 50 high, an item at y -100 gets alpha 0 and one at -50 gets
            // 0.5.
            item.m_fPosY = v - static_cast<float>(i + 1) * cellHeight;
            // Items above the field fade in over the rows the new items start above it; with no
            // such rows they show at once.
            item.SetAlpha(fallNew >= 1.0f ? item.m_fPosY / (fallNew * cellHeight) + 1.0f : 1.0f);
        }
        // Existing items keep their rows in the layer until landing; only their drawn position
        // follows the curve.
        for (int i = 0; i < column->m_nCount; ++i)
        {
            ref_ptr<CFieldItem> item = GetItem(CCell(column->m_nColumn, column->m_nTopRow + i));
            if (IsLive(item))
                item->m_fPosY = v + i * cellHeight;
        }
    }

    bool broke = false;
    // Landing phase: index moves on past columns that are not started, still running or not yet
    // past their end.
    for (size_t index = 0; index < fallingColumns.size();)
    {
        ref_ptr<CFallingColumn> column = fallingColumns[index];
        const CCurveList* list = IsRunning(*column) ? CurveListOf(*column) : nullptr;
        if (list == nullptr || !(list->GetCurrentTime() > list->GetStart() + list->GetDuration()))
        {
            ++index;
            continue;
        }
        const int x = column->m_nColumn;
        const int top = column->m_nTopRow;
        const int count = column->m_nCount;
        const int drop = column->m_nDrop;
        auto unblock = [this, x](int y) { SetCellBlocked(CCell(x, y), false); };
        // Items move from the bottom up so each target row has already given up its item. E.g.
        // count 3, drop 1: row 2 moves to 3 before row 1 moves into 2.
        for (int i = count - 1; i >= 0; --i)
        {
            SetItem(x, top + i + drop, GetItem(CCell(x, top + i)).Get());
            unblock(top + i);
        }
        if (!column->m_NewItems.empty())
        {
            // The rows vacated at the top take the new items, the lowest row getting new item 0,
            // which matches their drawn order.
            for (int i = drop - 1; i >= 0; --i)
            {
                const size_t k = static_cast<size_t>(drop - 1 - i);
                SetItem(x, top + i, k < column->m_NewItems.size() ? column->m_NewItems[k].Get() : nullptr);
                unblock(top + i);
            }
            column->m_NewItems.clear();
        }
        else
        {
            // Without new items, the vacated rows are emptied.
            for (int i = 0; i < drop; ++i)
            {
                SetItem(x, top + i, nullptr);
                unblock(top + i);
            }
        }
        // This is the cell right under the landed stack. A fall of two rows or more onto an
        // IsKind3000 item removes that item and leaves its cell blocked.
        const CCell under(x, top + count + drop);
        ref_ptr<CFieldItem> heavy = GetItem(under);
        if (IsInField(under) && IsLive(heavy) && heavy->IsKind3000() && drop >= 2)
        {
            SetItemRemoved(heavy, under, GetElapsedTime(parent));
            SetItem(under.x, under.y, nullptr);
            SetCellBlocked(under, true);
            PlayFieldSound("glass2");
            broke = true;
        }
        // Clears the blocked flag on every row the column touched, from its old top to its new
        // bottom.
        for (int y = top; y < top + count + drop; ++y)
            unblock(y);
        fallingColumns.erase(fallingColumns.begin() + static_cast<std::ptrdiff_t>(index));
        // The collision sound plays once, when the last column lands.
        if (fallingColumns.empty())
            PlayFieldSound("collision");
    }
    return broke;
}
