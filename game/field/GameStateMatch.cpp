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

// The run length along one axis of the live item at (x, y): one more than its neighbour's before
// it when the two may match (in the area), else 1.
int RunLength(const CGameState& state, int area, int x, int y, int dx, int dy, int CFieldItem::*run)
{
    const CGameState::CCell before(x - dx, y - dy);
    if (before.x < 0 || before.y < 0)
        return 1;
    const ref_ptr<CFieldItem>& item = state.items[CGameState::CellIndex(CGameState::CCell(x, y))];
    const ref_ptr<CFieldItem>& previous = state.items[CGameState::CellIndex(before)];
    if (CGameState::CanItemsMatch(item, previous, false, true) && InArea(state, CGameState::CCell(x, y), before, area))
        return (*previous).*run + 1;
    return 1;
}

// The flagging of one run that ends at (x, y): every matching triple of it is matched and all
// its items take the run's length. True for a run of three or more.
bool FlagRun(CGameState& state, int x, int y, int dx, int dy, int CFieldItem::*run)
{
    const int length = (*state.items[CGameState::CellIndex(CGameState::CCell(x, y))]).*run;
    if (length < 3)
        return false;
    // A run of `length` ending here lies inside the field.
    auto at = [&](int j) -> const ref_ptr<CFieldItem>& {
        return state.items[CGameState::CellIndex(CGameState::CCell(x - j * dx, y - j * dy))];
    };
    for (int k = 0; k <= length - 3; ++k)
    {
        const ref_ptr<CFieldItem>* triple[3] = {&at(k + 2), &at(k + 1), &at(k)};
        if (!CGameState::CanItemsMatch3(*triple[0], *triple[1], *triple[2], false))
            continue;
        for (const ref_ptr<CFieldItem>* item : triple)
            (*item)->m_bMatched = true;
    }
    for (int j = 0; j < length; ++j)
    {
        const ref_ptr<CFieldItem>& item = at(j);
        if (IsLive(item))
            (*item).*run = length;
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
    // Both lengths in one pass, rows from the top: the item above and the item to the left have
    // theirs already. Without a length of three nothing is flagged.
    // Only a cell whose length reached three ends a run: flagging writes lengths only into the
    // cells before the end, so the ends are known after this pass, and flagging them row by row
    // keeps each row's and each column's order.
    std::vector<CCell> runEnds;
    for (int y = 0; y < fieldHeight; ++y)
    {
        for (int x = 0; x < fieldWidth; ++x)
        {
            const ref_ptr<CFieldItem>& item = items[CellIndex(CCell(x, y))];
            if (!IsLive(item))
                continue;
            if (pieceCells && item->IsKind1000())
                pieceCells->push_back(CCell(x, y));
            // Written only when they change: on a settled field the pass then leaves the items'
            // cache lines clean, with nothing to write back.
            StoreChanged(item->m_nRunV, RunLength(*this, area, x, y, 0, 1, &CFieldItem::m_nRunV));
            StoreChanged(item->m_nRunH, RunLength(*this, area, x, y, 1, 0, &CFieldItem::m_nRunH));
            StoreChanged(item->m_bMatched, false);
            StoreChanged(item->m_nMatchGroup, -1);
            if (item->m_nRunV >= 3 || item->m_nRunH >= 3)
                runEnds.push_back(CCell(x, y));
        }
    }
    for (const CCell& end : runEnds)
    {
        FlagRun(*this, end.x, end.y, 1, 0, &CFieldItem::m_nRunH);
        FlagRun(*this, end.x, end.y, 0, 1, &CFieldItem::m_nRunV);
    }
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
            ref_ptr<CFieldItem> item = GetItem(CCell(x, y));
            if (IsLive(item) && item->m_bMatched)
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
        if (IsLive(ground) && ground->m_bHole && !ground->m_bBlocked)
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
            if (IsLive(item))
                item->m_bShimmer = CCell(x, y) == p1 || CCell(x, y) == p2;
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
                }
                else
                {
                    freed = true;
                }
                item->m_bEncased = false;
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
