#pragma once
// The move search of the players the tests script, on a board of item kinds however it was read
// (the game's state, or the figures told apart on a capture of the screen): the exchanges of two
// neighbours whose runs of three or more clear the most of what the player wants, ranked as a
// player at the screen ranks them (RankSwaps): the kinds whose runs fill the tool a waiting walker
// needs, then her holding ground, then a swap whose runs and fall set up one that makes such a run
// or reaches that ground, then the ground on her way, then any ground when the level must be
// cleared, then what shakes up the holding ground's neighbourhood, then that of the items of the
// kinds she needs, then the runs closest to that ground, then the longest runs, then the lowest. SearchSequence looks further ahead: the
// shortest sequence of swaps over the items known that gets there.

#include "engine/core/GeometryTypes.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace Tests
{

typedef Engine::Geometry::CPoint CBoardCell;
typedef std::set<std::pair<int, int>> CBoardCells;

// The item kinds of a board's cells, row by row: -1 where no item takes part in a run a swap could
// make (none, one seen nowhere, an obstacle).
class CKindBoard
{
public:
    CKindBoard(int width, int height) : m_nWidth(width), m_nHeight(height), m_Kinds(size_t(width * height), -1) {}
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int At(int x, int y) const
    {
        return x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight ? -1 : m_Kinds[size_t(y * m_nWidth + x)];
    }
    int& operator[](const CBoardCell& cell) { return m_Kinds[size_t(cell.y * m_nWidth + cell.x)]; }
    void Exchange(const CBoardCell& a, const CBoardCell& b) { std::swap((*this)[a], (*this)[b]); }

    // The cells of the runs through either end of an exchange made on these kinds.
    CBoardCells RunsAfter(const CBoardCell& from, const CBoardCell& to)
    {
        Exchange(from, to);
        CBoardCells cells;
        for (const CBoardCell& end : {from, to})
        {
            const int kind = At(end.x, end.y);
            if (kind < 0)
                continue;
            for (const auto& [dx, dy] : {std::pair<int, int>{1, 0}, std::pair<int, int>{0, 1}})
            {
                int first = 0;
                int last = 0;
                while (At(end.x + (first - 1) * dx, end.y + (first - 1) * dy) == kind)
                    --first;
                while (At(end.x + (last + 1) * dx, end.y + (last + 1) * dy) == kind)
                    ++last;
                if (last - first + 1 >= 3)
                    for (int k = first; k <= last; ++k)
                        cells.insert({end.x + k * dx, end.y + k * dy});
            }
        }
        Exchange(from, to);
        return cells;
    }

    // The kinds after the exchange and the removal of its runs: in each column the items above a
    // cleared cell fall down to the next cell that holds none of the kinds searched (a hole, an
    // obstacle, an item that runs with nothing), and the cells they leave take unknown kinds.
    CKindBoard AfterFall(const CBoardCell& from, const CBoardCell& to, const CBoardCells& cleared) const
    {
        CKindBoard next = *this;
        next.Exchange(from, to);
        std::set<int> columns;
        for (const auto& [x, y] : cleared)
        {
            next[CBoardCell(x, y)] = CLEARED;
            columns.insert(x);
        }
        for (int x : columns)
        {
            // From the bottom: a stretch of cells that hold kinds or were cleared settles its kinds
            // at its foot.
            int write = m_nHeight - 1;
            for (int y = m_nHeight - 1; y >= -1; --y)
            {
                const int kind = y >= 0 ? next.At(x, y) : -1;
                if (kind == CLEARED)
                    continue;
                if (kind >= 0)
                {
                    next[CBoardCell(x, write)] = kind;
                    --write;
                    continue;
                }
                // The stretch ends: what it has not filled takes unknown kinds.
                for (; write > y; --write)
                    next[CBoardCell(x, write)] = -1;
                write = y - 1;
            }
        }
        return next;
    }

private:
    static constexpr int CLEARED = -3;
    int m_nWidth;
    int m_nHeight;
    std::vector<int> m_Kinds;
};

// What the player looks for in a swap, most wanted first.
struct SSwapWishes
{
    // Cells whose ground holds the walker up: the way ahead of her with ground left.
    CBoardCells m_Urgent;
    // The level needs its ground cleared ("need_clear"): runs over "locks" cells.
    bool m_bPreferLocks = false;
    // Item kinds whose runs fill the slots of tools the walkers wait for.
    std::set<int> m_WantedKinds;
    // The ground cell the walker stops at next, or on a level that needs clearing with the way
    // clear the lowest ground left in the view ((-1, -1) for none): when no swap reaches it, the
    // runs that shake its neighbourhood up (at its side and below, where the items above fall
    // from) bring the next chance to clear it.
    CBoardCell m_Hold{-1, -1};
    // Glass cubes in the view: what falls two rows or more onto one breaks it, so runs that clear
    // both cells straight above one do.
    CBoardCells m_Glass{};
};

// A swap of two side neighbours with what the runs it makes would clear.
struct SSwapChoice
{
    CBoardCell m_From{-1, -1};
    CBoardCell m_To{-1, -1};
    // Cells with ground left to clear ("locks") under the runs.
    int m_nLocks = 0;
    // Items of a wanted kind in the runs.
    int m_nWanted = 0;
    // Cells in the runs.
    int m_nCells = 0;
    // Urgent cells in the runs.
    int m_nUrgent = 0;
    // Glass cubes the runs break: both cells straight above each in the runs.
    int m_nGlass = 0;
    // Cells of the runs whose clearing changes the items around the ground that holds the walker.
    int m_nNear = 0;
    // The runs cover the ground that holds the walker.
    bool m_bHold = false;
    // After this swap's runs have gone and the items above have fallen, another swap's runs would
    // cover that ground.
    bool m_bSetsUpHold = false;
    // After this swap's runs and fall, another swap would make a run with an item of a wanted kind.
    bool m_bSetsUpWanted = false;
    // Cells of the runs whose clearing moves the items of the wanted kinds or those beside them.
    int m_nNearWanted = 0;
    // How many columns the runs' nearest cell lies from the holding ground's (without one, from
    // the nearest item of a wanted kind), negated; 0 with neither: when no run moves the items
    // around it, the runs closest to it bring that chance nearer (the items fall in their
    // columns, and a run made there later may reach over).
    int m_nCloseness = 0;
    // The cells of the runs.
    CBoardCells m_Cells;
};

typedef std::vector<std::pair<CBoardCell, CBoardCell>> CExchanges;

// A cleared cell that moves the items at the holding ground or beside it: in its column or the
// next two on either side, below it (the items above fall) or up to two rows above it.
inline bool IsNearHold(const CBoardCell& hold, int x, int y)
{
    constexpr int REACH = 2;
    return hold.x >= 0 && std::abs(x - hold.x) <= REACH && y >= hold.y - REACH;
}

// The items of the runs the exchange would make on `kinds` hold one of a wanted kind.
inline bool HoldsWanted(CKindBoard& kinds, const CBoardCell& from, const CBoardCell& to, const CBoardCells& cells,
                        const SSwapWishes& wishes)
{
    if (wishes.m_WantedKinds.empty())
        return false;
    kinds.Exchange(from, to);
    const bool found = std::any_of(cells.begin(), cells.end(), [&](const std::pair<int, int>& cell)
                                   { return wishes.m_WantedKinds.count(kinds.At(cell.first, cell.second)) != 0; });
    kinds.Exchange(from, to);
    return found;
}

// The exchanges of `exchanges` that make a run on `kinds`, best first (the order of `exchanges`
// among equals): the most items of the wanted kinds, then the holding ground covered, then set up
// (a person looks one move further when no swap makes a run of a wanted kind, or none reaches the
// holding ground), then the most urgent cells, then the most cells of `locks` (ground left) when
// preferred, then the most glass cubes broken, then the most cells near the holding ground, then
// near the items of a wanted kind, then the runs closest to the holding ground's column (or a
// wanted item's), then the most cells, then the lowest row.
inline std::vector<SSwapChoice> RankSwaps(const CKindBoard& board, const CExchanges& exchanges,
                                          const CBoardCells& locks, const SSwapWishes& wishes)
{
    CKindBoard kinds = board;
    std::vector<SSwapChoice> candidates;
    bool holdReached = false;
    bool wantedReached = false;
    // The items of the wanted kinds on the board.
    std::vector<CBoardCell> wantedItems;
    for (int y = 0; y < kinds.Height() && !wishes.m_WantedKinds.empty(); ++y)
        for (int x = 0; x < kinds.Width(); ++x)
            if (wishes.m_WantedKinds.count(kinds.At(x, y)))
                wantedItems.emplace_back(x, y);
    for (const auto& [from, to] : exchanges)
    {
        CBoardCells cells = kinds.RunsAfter(from, to);
        // An exchange without a run goes back: no move.
        if (cells.empty())
            continue;
        SSwapChoice candidate;
        candidate.m_From = from;
        candidate.m_To = to;
        kinds.Exchange(from, to);
        for (const auto& [x, y] : cells)
        {
            ++candidate.m_nCells;
            candidate.m_nLocks += locks.count({x, y}) ? 1 : 0;
            candidate.m_nWanted += wishes.m_WantedKinds.count(kinds.At(x, y)) ? 1 : 0;
            candidate.m_nUrgent += wishes.m_Urgent.count({x, y}) ? 1 : 0;
            candidate.m_nNear += IsNearHold(wishes.m_Hold, x, y) ? 1 : 0;
            candidate.m_nNearWanted += std::any_of(wantedItems.begin(), wantedItems.end(),
                                                   [&](const CBoardCell& item) { return IsNearHold(item, x, y); })
                                           ? 1
                                           : 0;
            candidate.m_bHold = candidate.m_bHold || CBoardCell(x, y) == wishes.m_Hold;
        }
        for (const auto& [x, y] : wishes.m_Glass)
            candidate.m_nGlass += cells.count({x, y - 1}) && cells.count({x, y - 2}) ? 1 : 0;
        // The columns the runs should come close to: the holding ground's, else those of the items
        // of the wanted kinds.
        const std::vector<CBoardCell> targets =
            wishes.m_Hold.x >= 0 ? std::vector<CBoardCell>{wishes.m_Hold} : wantedItems;
        if (!targets.empty())
        {
            candidate.m_nCloseness = -board.Width();
            for (const auto& [x, y] : cells)
                for (const CBoardCell& target : targets)
                    candidate.m_nCloseness = std::max(candidate.m_nCloseness, -std::abs(x - target.x));
        }
        kinds.Exchange(from, to);
        candidate.m_Cells = std::move(cells);
        holdReached = holdReached || candidate.m_bHold;
        wantedReached = wantedReached || candidate.m_nWanted > 0;
        candidates.push_back(std::move(candidate));
    }
    const bool seekHold = wishes.m_Hold.x >= 0 && !holdReached;
    const bool seekWanted = !wishes.m_WantedKinds.empty() && !wantedReached;
    if (seekHold || seekWanted)
        for (SSwapChoice& candidate : candidates)
        {
            CKindBoard next = kinds.AfterFall(candidate.m_From, candidate.m_To, candidate.m_Cells);
            for (const auto& [from, to] : exchanges)
            {
                if (candidate.m_bSetsUpHold == seekHold && candidate.m_bSetsUpWanted == seekWanted)
                    break;
                const CBoardCells runs = next.RunsAfter(from, to);
                candidate.m_bSetsUpHold = candidate.m_bSetsUpHold || (seekHold && runs.count({wishes.m_Hold.x, wishes.m_Hold.y}));
                candidate.m_bSetsUpWanted =
                    candidate.m_bSetsUpWanted || (seekWanted && HoldsWanted(next, from, to, runs, wishes));
            }
        }
    const auto rank = [&](const SSwapChoice& candidate) {
        return std::make_tuple(candidate.m_nWanted, int(candidate.m_bHold), int(candidate.m_bSetsUpWanted),
                               int(candidate.m_bSetsUpHold), candidate.m_nUrgent,
                               wishes.m_bPreferLocks ? candidate.m_nLocks : 0, candidate.m_nGlass, candidate.m_nNear,
                               candidate.m_nNearWanted, candidate.m_nCloseness, candidate.m_nCells,
                               std::max(candidate.m_From.y, candidate.m_To.y));
    };
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const SSwapChoice& a, const SSwapChoice& b) { return rank(a) > rank(b); });
    return candidates;
}

// The shortest sequence of at most `depth` exchanges of `exchanges`, each making a run, whose last
// one's runs cover the holding ground or hold an item of a wanted kind, the known items falling
// after each (the cells left at the top take unknown items, which make no run): a search over the
// board as it stands, for what a player could still reach without the luck of new items. Empty
// when there is none.
inline CExchanges SearchSequence(const CKindBoard& board, const CExchanges& exchanges, const SSwapWishes& wishes,
                                 int depth)
{
    CExchanges sequence;
    const std::function<bool(const CKindBoard&, int)> search = [&](const CKindBoard& kinds, int left)
    {
        CKindBoard work = kinds;
        for (const auto& [from, to] : exchanges)
        {
            const CBoardCells cells = work.RunsAfter(from, to);
            if (cells.empty())
                continue;
            sequence.emplace_back(from, to);
            if (cells.count({wishes.m_Hold.x, wishes.m_Hold.y}) || HoldsWanted(work, from, to, cells, wishes))
                return true;
            if (left > 1 && search(work.AfterFall(from, to, cells), left - 1))
                return true;
            sequence.pop_back();
        }
        return false;
    };
    for (int limit = 1; limit <= depth; ++limit)
        if (search(board, limit))
            return sequence;
    return {};
}

} // namespace Tests
