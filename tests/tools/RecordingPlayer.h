#pragma once
// The player of the recording runs: it looks at the level being played through the game-state
// record, as a test reads it, and answers with the mouse only, frame by frame, as a player at the
// screen could: swaps dragged from cell to cell, found by a move search over the cells the view
// shows (those that clear "locks" ground first when the level must be cleared, then the bonuses
// whose tool a waiting walker needs); the collected super bonuses and tools clicked in the bar and
// then on their targets; the room wall puzzle solved by tile exchanges.

#include "game/field/GameState.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace RecordingPlay
{

typedef CGameState::CCell CCell;

// A swap of two side neighbours with what the runs it makes would clear.
struct SSwap
{
    CCell m_From{-1, -1};
    CCell m_To{-1, -1};
    // Cells with ground left to clear ("locks") under the runs.
    int m_nLocks = 0;
    // Items of a wanted kind in the runs.
    int m_nWanted = 0;
    // Cells in the runs.
    int m_nCells = 0;
    // Urgent cells in the runs.
    int m_nUrgent = 0;
    // Cells of the runs whose clearing changes the items around the ground that holds the walker.
    int m_nNear = 0;
    // The runs cover the ground that holds the walker.
    bool m_bHold = false;
    // After this swap's runs have gone and the items above have fallen, another swap's runs would
    // cover that ground.
    bool m_bSetsUpHold = false;
};

// What the player looks for in a swap, most wanted first.
struct SWishes
{
    // Cells whose ground holds the walker up: the way ahead of her with ground left.
    std::set<std::pair<int, int>> m_Urgent;
    // The level needs its ground cleared ("need_clear"): runs over "locks" cells.
    bool m_bPreferLocks = false;
    // Item kinds whose runs fill the slots of tools the walkers wait for.
    std::set<int> m_WantedKinds;
    // The ground cell the walker stops at next, or on a level that needs clearing with the way
    // clear the lowest ground left in the view ((-1, -1) for none): when no swap reaches it, the
    // runs that shake its neighbourhood up (at its side and below, where the items above fall
    // from) bring the next chance to clear it.
    CCell m_Hold{-1, -1};
};

// The move search: of the exchanges the field takes between neighbours the view shows, the one
// whose runs cover the most items of the wanted kinds while a walker waits for their tool, then
// the one that clears the holding ground, then one that sets up a swap that would, then the most
// urgent cells, then the most "locks" cells (when preferred), then the most cells near the holding
// ground, then the most cells, then the lowest row. False, the swap untouched, when no
// visible exchange makes a run.
bool FindSwap(const CGameState& state, const SWishes& wishes, SSwap& swap);

// The wishes of the level as it stands: the walkers' way ahead with ground left, the level's
// "need_clear", the bonus kinds of the tools the walkers wait for and do not have, the ground
// that holds the walker up.
SWishes CurrentWishes(const CGameState& state);

// Where the walkers stand and what holds them up, the tools in the bar and the slots' fill, the
// view: a few lines for a report.
std::string DescribeField(const CGameState& state);

// One frame of the mouse.
struct SMouse
{
    int m_nX = 0;
    int m_nY = 0;
    bool m_bLeft = false;
    bool m_bRight = false;
};

class CFieldPlayer
{
public:
    // What the play screen lets the player do this frame.
    struct SScreen
    {
        // The screen takes input and the field is at rest.
        bool m_bFieldReady = false;
        // The room wall puzzle runs.
        bool m_bRoom = false;
    };

    // A new level (or a new attempt): the counts start again.
    void StartLevel();
    // The mouse for this frame; false when the player has nothing to do (the mouse stays).
    bool Play(const CGameState& state, const SScreen& screen, SMouse& mouse);
    // The gestures made since the level started: swaps, clicks on bonuses, tools and their
    // targets, tile exchanges.
    int GetMoves() const { return m_nMoves; }
    // What the player did that the game did not take, one line each, emptied by the call.
    std::string TakeNotes();

private:
    // A note when the tool clicked last still waits in the bar, untouched.
    void CheckClickedTool(const CGameState& state);
    bool PlanRoom(const CGameState& state);
    bool PlanSuperBonus(const CGameState& state);
    bool PlanTool(const CGameState& state);
    bool PlanSwap(const CGameState& state);
    // A press and release at a screen point.
    void Click(float x, float y);
    // Frames with the mouse resting where the gesture left it, the buttons up.
    void Rest(int frames);

    std::deque<SMouse> m_Gesture;
    SMouse m_Last;
    int m_nMoves = 0;
    // The frames played in this level.
    int m_nFrame = 0;
    // Tools clicked in this level (by their object) with the frame of the last try: a tool the
    // game did not take (a tip that opened over the gesture, a target not yet ready) is tried
    // again a while later. The last one clicked, to see whether the game took it (compared, never
    // used).
    std::map<const void*, int> m_TriedTools;
    const CCollectedTool* m_pClickedTool = nullptr;
    CCell m_ClickedTarget{-1, -1};
    std::string m_Notes;
};

} // namespace RecordingPlay
