// Runs of matching items, the score of a match, the move hint and the handling of areas left
// without a possible move.

#include "game/field/GameState.h"

#include "engine/core/Random.h"

#include <optional>
#include <set>

using Engine::ref_ptr;
using Engine::Geometry::CRect;

namespace
{

// Both cells lie in the area (-1: any).
bool InArea(const CGameState& state, const CGameState::CCell& a, const CGameState::CCell& b, int area)
{
    if (area < 0)
        return true;
    for (const CGameState::CCell& cell : {a, b})
    {
        ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(cell);
        if (!ground || ground->m_nArea != area)
            return false;
    }
    return true;
}

typedef CGameState::SItemCell SItemCell;

// One axis of the run search: the entry's run length and its item's.
struct SRunAxis
{
    int dx;
    int dy;
    int16_t SItemCell::*cell;
    int CFieldItem::*item;
};
constexpr SRunAxis VERTICAL{0, 1, &SItemCell::m_nRunV, &CFieldItem::m_nRunV};
constexpr SRunAxis HORIZONTAL{1, 0, &SItemCell::m_nRunH, &CFieldItem::m_nRunH};

// A run length of the live item in the cell (by index) and of its entry, the item written only
// when it changes: on a settled field the pass then leaves the items' cache lines clean.
void StoreRun(CGameState& state, int index, const SRunAxis& axis, int length)
{
    SItemCell& cell = state.itemCells[index];
    if (cell.*axis.cell == length)
        return;
    cell.*axis.cell = static_cast<int16_t>(length);
    (*state.items[index]).*axis.item = length;
}

void StoreMatched(CGameState& state, int index, bool matched)
{
    SItemCell& cell = state.itemCells[index];
    if (cell.Has(SItemCell::MATCHED) == matched)
        return;
    cell.Set(SItemCell::MATCHED, matched);
    state.items[index]->m_bMatched = matched;
}

// The run length along one axis of the item at (x, y), given that it and its neighbour before it
// (this pass's entry) may stand in a run: one more than the neighbour's when their kinds pair (the
// wildcard too) and both lie in the area, else 1.
inline int RunLength(const CGameState& state, int area, int x, int y, const SItemCell& cell, const SRunAxis& axis)
{
    const CGameState::CCell before(x - axis.dx, y - axis.dy);
    const SItemCell& previous = state.itemCells[CGameState::CellIndex(before)];
    if (CGameState::AreRunKinds(cell.m_nKind, previous.m_nKind, true) &&
        (area < 0 || InArea(state, CGameState::CCell(x, y), before, area)))
        return previous.*axis.cell + 1;
    return 1;
}

// The flagging of one run that ends at (x, y): every matching triple of it is matched and all
// its items take the run's length. True for a run of three or more.
bool FlagRun(CGameState& state, int x, int y, const SRunAxis& axis)
{
    const int length = state.itemCells[CGameState::CellIndex(CGameState::CCell(x, y))].*axis.cell;
    if (length < 3)
        return false;
    // A run of `length` ending here lies inside the field, and its items all live.
    auto at = [&](int j) { return CGameState::CellIndex(CGameState::CCell(x - j * axis.dx, y - j * axis.dy)); };
    for (int k = 0; k <= length - 3; ++k)
    {
        const int triple[3] = {at(k + 2), at(k + 1), at(k)};
        if (!CGameState::CanItemCellsMatch3(state.itemCells[triple[0]], state.itemCells[triple[1]],
                                            state.itemCells[triple[2]], false))
            continue;
        for (int index : triple)
            StoreMatched(state, index, true);
    }
    for (int j = 0; j < length; ++j)
    {
        if (state.itemCells[at(j)].Has(SItemCell::LIVE))
            StoreRun(state, at(j), axis, length);
    }
    return true;
}

bool IsFigureOrBonus(const ref_ptr<CFieldItem>& item)
{
    return item->m_nKind < ITEM_SPECIAL_FIRST || item->IsBonus();
}

} // namespace

bool CGameState::FindRuns(int area, std::vector<CCell>* pieceCells)
{
    CheckItemCells();
    // Both lengths in one pass, rows from the top: the item above and the item to the left have
    // theirs already. Without a length of three nothing is flagged.
    // Only a cell whose length reached three ends a run: flagging writes lengths only into the
    // cells before the end, so the ends are known after this pass, and flagging them row by row
    // keeps each row's and each column's order.
    std::vector<CCell> runEnds;
    // Whether the cell above, and the cell to the left, may stand in a run.
    bool aboveInRun[FIELD_SIZE] = {};
    for (int y = 0; y < fieldHeight; ++y)
    {
        bool leftInRun = false;
        for (int x = 0; x < fieldWidth; ++x)
        {
            const int index = CellIndex(CCell(x, y));
            SItemCell& cell = ItemCellAt(index);
            const bool inRun = MayStandInRun(cell);
            const bool pairsAbove = inRun && aboveInRun[x];
            const bool pairsLeft = inRun && leftInRun;
            aboveInRun[x] = leftInRun = inRun;
            if (!cell.Has(SItemCell::LIVE))
                continue;
            if (pieceCells && CFieldItem::IsKind1000(cell.m_nKind))
                pieceCells->push_back(CCell(x, y));
            StoreRun(*this, index, VERTICAL, pairsAbove ? RunLength(*this, area, x, y, cell, VERTICAL) : 1);
            StoreRun(*this, index, HORIZONTAL, pairsLeft ? RunLength(*this, area, x, y, cell, HORIZONTAL) : 1);
            StoreMatched(*this, index, false);
            if (!cell.Has(SItemCell::NO_GROUP))
            {
                cell.Set(SItemCell::NO_GROUP, true);
                items[index]->m_nMatchGroup = -1;
            }
            if (cell.m_nRunV >= 3 || cell.m_nRunH >= 3)
                runEnds.push_back(CCell(x, y));
        }
    }
    for (const CCell& end : runEnds)
    {
        FlagRun(*this, end.x, end.y, HORIZONTAL);
        FlagRun(*this, end.x, end.y, VERTICAL);
    }
    // Every cell of the field has just been read.
    TrustItemCells();
    return !runEnds.empty();
}

bool CGameState::FindMatchedRuns(int area)
{
    if (!FindRuns(area))
        return false;
    for (int y = 0; y < fieldHeight; ++y)
    {
        for (int x = 0; x < fieldWidth; ++x)
        {
            const SItemCell& cell = itemCells[CellIndex(CCell(x, y))];
            if (cell.Has(SItemCell::LIVE) && cell.Has(SItemCell::MATCHED))
                return true;
        }
    }
    return false;
}

int CGameState::GetMatchScore(const CFieldItem& item, bool groundWore)
{
    const int m = std::max(item.m_nRunH, item.m_nRunV);
    const int base = m >= 3 ? 2 * m - 6 : 0;
    return base + (groundWore ? 5 : 3);
}

std::vector<int> CGameState::GetVisibleAreas() const
{
    const CRect range = GetVisibleCells();
    std::set<int> areas;
    for (int y = range.top + 3; y <= range.bottom - 3; ++y)
    {
        for (int x = range.left + 3; x <= range.right - 3; ++x)
        {
            ref_ptr<CFieldStaticItem> ground = GetStaticItem(CCell(x, y));
            if (IsLive(ground) && ground->m_nArea >= 0)
                areas.insert(ground->m_nArea);
        }
    }
    return std::vector<int>(areas.begin(), areas.end());
}

bool CGameState::TestConversion(const CCell& c, const CCell& a, const CCell& b, CConversion& record, int area,
                                int pass) const
{
    if (pass == 0)
    {
        CCell first;
        CCell second;
        CCell odd;
        if (CanCellsMatch(a, b, area))
            first = a, second = b, odd = c;
        else if (CanCellsMatch(a, c, area))
            first = a, second = c, odd = b;
        else if (CanCellsMatch(b, c, area))
            first = b, second = c, odd = a;
        else
            return false;
        ref_ptr<CFieldStaticItem> ground = GetStaticItem(odd);
        if (IsLive(ground) && ground->m_bHole && !IsCellBlocked(odd))
            return false;
        ref_ptr<CFieldItem> oddItem = GetItem(odd);
        if (!IsLive(oddItem) || oddItem->m_bInSwap || !IsFigureOrBonus(oddItem))
            return false;
        // The pair passed the pair test, so both of its items live.
        if (!IsFigureOrBonus(GetItem(first)) || !IsFigureOrBonus(GetItem(second)))
            return false;
        record.m_nX1 = odd.x;
        record.m_nY1 = odd.y;
        record.m_nKind = GetItem(first)->m_nKind;
        return true;
    }
    if (area >= 0)
    {
        for (const CCell& cell : {a, b, c})
        {
            ref_ptr<CFieldStaticItem> ground = GetStaticItem(cell);
            if (!ground || ground->m_nArea != area)
                return false;
        }
    }
    for (const CCell& cell : {a, b, c})
    {
        ref_ptr<CFieldItem> item = GetItem(cell);
        if (!IsLive(item) || !IsFigureOrBonus(item))
            return false;
    }
    record = CConversion{a.x, a.y, c.x, c.y, GetItem(b)->m_nKind, 2};
    return true;
}

int CGameState::FindConversions(std::vector<CConversion>& list, int area) const
{
    const CRect r = GetVisibleCells();
    CConversion record{0, 0, 0, 0, -1, 1};
    // The strict pass always runs; the relaxed one only when the list is still empty after it.
    for (int pass = 0; pass < 2 && (pass == 0 || list.empty()); ++pass)
    {
        for (int y = r.top; y < r.bottom; ++y)
        {
            for (int x = r.left; x <= r.right - 3; ++x)
            {
                if (TestConversion(CCell(x + 2, y), CCell(x, y), CCell(x + 1, y), record, area, pass))
                    list.push_back(record);
            }
        }
        for (int y = r.top; y <= r.bottom - 3; ++y)
        {
            for (int x = r.left; x < r.right; ++x)
            {
                if (TestConversion(CCell(x, y + 2), CCell(x, y), CCell(x, y + 1), record, area, pass))
                    list.push_back(record);
            }
        }
    }
    return static_cast<int>(list.size());
}

bool CGameState::ShowMoveHint(CCell& out)
{
    std::vector<CMoveRecord> moves;
    FindPossibleMoves(moves, false, true, -1);
    auto acceptable = [this](const CCell& cell) {
        ref_ptr<CFieldItem> item = GetItem(cell);
        return !IsLive(item) || !item->IsKind1000();
    };
    CCell p1(-1, -1);
    CCell p2(-1, -1);
    for (const CMoveRecord& move : moves)
    {
        const CCell mover(move.x, move.y);
        const Engine::Geometry::CPoint step = GetDirectionOffset(move.m_nDir);
        const CCell target(mover.x + step.x, mover.y + step.y);
        if (!acceptable(mover) || !acceptable(target))
            continue;
        p1 = mover;
        p2 = target;
        if (p2.y < p1.y || (p2.y == p1.y && p2.x < p1.x))
            std::swap(p1, p2);
        out = p1;
        break;
    }
    for (int y = 0; y < fieldHeight; ++y)
    {
        for (int x = 0; x < fieldWidth; ++x)
        {
            ref_ptr<CFieldItem> item = GetItem(CCell(x, y));
            const bool shimmer = CCell(x, y) == p1 || CCell(x, y) == p2;
            if (IsLive(item) && item->m_bShimmer != shimmer)
            {
                item->m_bShimmer = shimmer;
                ForgetItemCell(CCell(x, y));
            }
        }
    }
    return !moves.empty();
}

bool CGameState::ResolveStuckAreas()
{
    std::vector<int> stuck;
    GetAreasWithoutMoves(stuck, true, GetVisibleAreas());
    bool converted = false;
    for (int area : stuck)
    {
        // Only a run whose items match counts: a run of kinds the joker joins but no triple
        // matches would leave the area stuck.
        if (FindMatchedRuns(area))
            continue;
        fallingColumns.clear();
        std::vector<CConversion> candidates;
        FindConversions(candidates, area);
        if (candidates.empty())
        {
            noMoves = true;
            continue;
        }
        while (!candidates.empty())
        {
            const size_t index = static_cast<size_t>(DrawBelow(static_cast<int>(candidates.size())));
            const CConversion candidate = candidates[index];
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
            std::vector<CCell> cells = {CCell(candidate.m_nX1, candidate.m_nY1)};
            if (candidate.m_nCells >= 2)
                cells.push_back(CCell(candidate.m_nX2, candidate.m_nY2));
            for (const CCell& cell : cells)
            {
                ref_ptr<CFieldItem> item = GetItem(cell);
                if (!IsLive(item))
                    continue;
                item->m_nKind = candidate.m_nKind;
                ForgetItemCell(cell);
                if (candidate.m_nKind >= ITEM_SPECIAL_FIRST)
                    SetBonusSprites(candidate.m_nKind - ITEM_BONUS_FIRST, item);
                else
                    item->ChooseSprites();
                converted = true;
            }
            if (FindMatchedRuns(area))
                break;
        }
    }
    return converted;
}

double CGameState::GetElapsedTime(const CTimeObject* parent)
{
    return parent ? parent->GetCurrentTime() - parent->GetStart() : 0.0;
}

void CGameState::StartFieldEffect(const char* name, double time, float x, float y)
{
    if (!fieldEffects)
        return;
    ref_ptr<Engine::Particles::CZeltParticleEmitter> emitter = fieldEffects->CreateEmitter(name, float(time));
    if (emitter)
        emitter->SetPosition(x, y, 0.0f);
}

void CGameState::ResolveMatches(CTimeObject* parent, bool hold, bool& found, double time)
{
    if (!((hold && matchCheckPending) || (!hold && fallingColumns.empty())) || AreStonesBusy())
        return;
    if (matchCheckPending)
    {
        matchCheckPending = false;
        FindRuns(-1);
    }
    // The matched cells come from the falls' pass over the field: the removal below changes only
    // the cell it handles, so the list holds what a scan of the rows would meet.
    std::vector<CCell> matchedCells;
    BuildFallingColumns(&matchedCells);
    const double removeTime = GetElapsedTime(parent);
    bool visible = false;
    // Looked up at the first score of the pass, so a pass without one reads no setting.
    std::optional<CFlyingScore::SFlight> flight;
    for (const CCell& cell : matchedCells)
    {
        const int x = cell.x;
        const int y = cell.y;
        if (!IsLive(items[CellIndex(cell)]) || !items[CellIndex(cell)]->m_bMatched)
            continue;
        ref_ptr<CFieldItem> item = items[CellIndex(cell)];
        ref_ptr<CFieldStaticItem> ground = GetStaticItem(cell);
        bool groundWore = false;
        bool freed = false;
        if (!item->m_bEncased && IsLive(ground) && ground->m_nClearCount > 0)
        {
            --ground->m_nClearCount;
            groundWore = true;
        }
        if (item->m_bEncased)
        {
            if (--item->m_nGFrame == 0)
            {
                PlayFieldSound("match_unlock");
                if (IsStatueCell(cell))
                {
                    SetItemRemoved(item, cell, removeTime);
                    SetItem(x, y, nullptr);
                    ground->m_bHole = true;
                    ForgetGroundCell(cell);
                }
                else
                {
                    freed = true;
                }
                item->m_bEncased = false;
                ForgetItemCell(cell);
                item->m_bUnlocked = true;
                matchCheckPending = true;
                found = true;
            }
        }
        else
        {
            SetItemRemoved(item, cell, removeTime);
            SetItem(x, y, nullptr);
            found = true;
        }
        const float cx = scrollOffset.x + item->m_fPosX + cellWidth * 0.5f;
        const float cy = scrollOffset.y + item->m_fPosY + cellHeight * 0.5f;
        if (freed)
            StartFieldEffect("dirty", time, cx, cy);
        else if (groundWore)
            StartFieldEffect("match", time, cx, cy);
        if (cx >= -cellWidth && cx <= SCREEN_WIDTH + cellWidth && cy >= -cellHeight &&
            cy <= SCREEN_HEIGHT + cellHeight)
            visible = true;
        const int points = GetMatchScore(*item, groundWore);
        if (!flight)
            flight = CFlyingScore::FlightOf(*settings);
        flyingScores.push_back(new CFlyingScore(*flight, parent, points, scoreFont.Get(), cx, cy));
        score += points;
    }
    if (visible)
        PlayFieldSound("match");
}

int DrawBelow(int n)
{
    if (n <= 1)
        return 0;
    return static_cast<int>(Engine::CRandom::GetInstance().Next() % static_cast<uint32_t>(n));
}

void CGameState::PlayFieldSound(const char* id)
{
    ref_ptr<Engine::Sound::CSampleBankPart> part = GetSoundPart();
    if (part)
        part->PlayFX(id);
}
