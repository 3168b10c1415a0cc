#pragma once
// The player of the recording runs: it looks at the level being played through the game-state
// record, as a test reads it, and answers with the mouse only, frame by frame, as a player at the
// screen could: swaps dragged from cell to cell, found by a move search over the cells the view
// shows (those that clear "locks" ground first when the level must be cleared, then the bonuses
// whose tool a waiting walker needs); the collected super bonuses and tools clicked in the bar and
// then on their targets; the room wall puzzle solved by tile exchanges.

#include "game/field/GameState.h"
#include "tests/support/SwapSearch.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace RecordingPlay
{

typedef CGameState::CCell CCell;

// A swap of two side neighbours with what the runs it makes would clear, and what the player
// looks for in one (the search shared with the flows that read the board off the screen).
typedef Tests::SSwapChoice SSwap;
typedef Tests::SSwapWishes SWishes;

// The move search (Tests::RankSwaps) over the exchanges the field takes between neighbours the
// view shows whose centres the player can see and click (on the screen between the heads-up
// display's bars, under no dialog), the ground left read from the field: the best one; when none
// makes or sets up the run the walker waits for, the first swap of the shortest sequence that gets
// there (Tests::SearchSequence, three swaps deep). False, the swap untouched, when no visible
// exchange makes a run.
bool FindSwap(const CGameState& state, const SWishes& wishes, SSwap& swap);

// The wishes of the level as it stands: the walkers' way ahead with ground left, the level's
// "need_clear", the bonus kinds of the tools the walkers wait for and do not have, the ground
// that holds the walker up.
SWishes CurrentWishes(const CGameState& state);

// The search for a way on from the field as it stands (Tests::SearchSequence over the cells the
// player can click): the shortest sequence of up to `depth` swaps over the items known whose last
// makes a run of a kind the walkers' tools need or over the ground that holds the walker up, as a
// line for a report.
std::string SearchWayOn(const CGameState& state, int depth);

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
    // The frames the player rests after each swap before looking for the next move (0 by default:
    // the next move once the field is at rest).
    void SetSwapRest(int frames) { m_nSwapRest = frames; }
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
    int m_nSwapRest = 0;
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
