#pragma once
// The player of the recording runs: it looks at the level being played through the game-state
// record, as a test reads it, and answers with the mouse only, frame by frame, as a player at the
// screen could: swaps dragged from cell to cell, found by a move search over the cells the view
// shows (those that clear "locks" ground first when the level must be cleared, then the bonuses
// whose tool a waiting walker needs); the collected super bonuses and tools clicked in the bar and
// then on their targets; the room wall puzzle solved by tile exchanges.

#include "game/field/GameState.h"

#include <deque>
#include <set>
#include <string>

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
};

// The move search: of the swaps the field offers within the cells the view shows, the one whose
// runs clear the most "locks" cells (with `preferLocks`), then take the most items of the wanted
// kinds, then the most cells, then the lowest row. False, the swap untouched, when no visible
// swap makes a run.
bool FindSwap(const CGameState& state, bool preferLocks, const std::set<int>& wantedKinds, SSwap& swap);

// The item kinds whose runs fill the slots of the tools the walkers wait for and do not have.
std::set<int> WantedBonusKinds(const CGameState& state);

// One frame of the mouse.
struct SMouse
{
    int m_nX = 0;
    int m_nY = 0;
    bool m_bLeft = false;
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

    std::deque<SMouse> m_Gesture;
    SMouse m_Last;
    int m_nMoves = 0;
    // Tools clicked in this level (by their object), each tried once; the last one clicked, to see
    // whether the game took it (compared, never used).
    std::set<const void*> m_TriedTools;
    const CCollectedTool* m_pClickedTool = nullptr;
    CCell m_ClickedTarget{-1, -1};
    std::string m_Notes;
};

} // namespace RecordingPlay
