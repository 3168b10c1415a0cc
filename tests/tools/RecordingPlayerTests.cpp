// The recording player's move search on small boards: the swaps it takes lie in the view with both
// centres on the screen, those that clear "locks" ground come first when the level needs clearing,
// the bonuses a waiting walker needs come next, a run that breaks a glass cube before a longer one,
// and a board without a swap gives none. Its search for a way on over the items known. Its note on
// a tool it clicked that the game did not take.
#include "tests/game/field/BoardFixture.h"
#include "tests/tools/RecordingPlayer.h"

#include "engine/scene/TimeObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using RecordingPlay::CCell;

// The screen row of the boards' top edge: the field shows between the heads-up display's bar (64
// pixels) and the bottom bar (from 536 down).
constexpr float FIELD_TOP = 100.0f;

struct SSwapCase
{
    const char* m_pName;
    std::vector<std::string> m_Rows;
    // The view's left edge in cells (the field scrolled by that many cells, a part of a cell
    // leaving a sliver of the column on the screen).
    float m_fViewLeft;
    // Cells with ground left to clear.
    std::vector<CCell> m_Locks;
    RecordingPlay::SWishes m_Wishes;
    // The two cells of the swap expected; none for (-1, -1).
    CCell m_ExpectedA;
    CCell m_ExpectedB;
    // Where the field's top edge lies on the screen: below the heads-up display's bar unless a
    // case moves it.
    float m_fFieldTop = FIELD_TOP;
};

class RecordingPlayerSwaps : public BoardTest::BoardFixture, public ::testing::WithParamInterface<SSwapCase>
{
};

TEST_P(RecordingPlayerSwaps, TakesTheSwapTheViewShowsAndTheLevelNeeds)
{
    const SSwapCase& test = GetParam();
    Board(test.m_Rows);
    m_pState->scrollOffset = Engine::Geometry::CVector2(-BoardTest::CELL_WIDTH * test.m_fViewLeft, test.m_fFieldTop);
    for (const CCell& cell : test.m_Locks)
        Ground(cell.x, cell.y).m_nClearCount = 1;
    RecordingPlay::SSwap swap;
    const bool found = RecordingPlay::FindSwap(*m_pState, test.m_Wishes, swap);
    if (test.m_ExpectedA.x < 0)
    {
        EXPECT_FALSE(found) << swap.m_From.x << "," << swap.m_From.y << " - " << swap.m_To.x << "," << swap.m_To.y;
        return;
    }
    ASSERT_TRUE(found);
    const std::set<std::pair<int, int>> cells = {{swap.m_From.x, swap.m_From.y}, {swap.m_To.x, swap.m_To.y}};
    const std::set<std::pair<int, int>> expected = {{test.m_ExpectedA.x, test.m_ExpectedA.y},
                                                    {test.m_ExpectedB.x, test.m_ExpectedB.y}};
    EXPECT_EQ(cells, expected);
}

// Each board holds a few patterns on empty cells, which no swap reaches. "rbrr" over ".r.." is a
// run of four by a vertical swap at its second cell; "rbr" over ".r." a run of three.
INSTANTIATE_TEST_SUITE_P(
    Boards, RecordingPlayerSwaps,
    ::testing::Values(
        // The run of four lies left of the view: the three the view shows is taken.
        SSwapCase{"VisibleOnly",
                  {".r.............b..........", "rbrr..........brb........."},
                  4,
                  {},
                  {},
                  CCell(15, 0),
                  CCell(15, 1)},
        // Scrolled back, the view shows the run of four, which clears more.
        SSwapCase{"LargestRunInView",
                  {".r.............b..........", "rbrr..........brb........."},
                  0,
                  {},
                  {},
                  CCell(1, 0),
                  CCell(1, 1)},
        // The run of three lies on ground to clear: it goes before the run of four.
        SSwapCase{"LocksFirst",
                  {".r........r.........", "rbrr.....rbr........"},
                  0,
                  {CCell(9, 1), CCell(10, 1), CCell(11, 1)},
                  {{}, true, {}},
                  CCell(10, 0),
                  CCell(10, 1)},
        // The same board on a level that needs no clearing: the run of four.
        SSwapCase{"LocksIgnoredWithoutNeedClear",
                  {".r........r.........", "rbrr.....rbr........"},
                  0,
                  {CCell(9, 1), CCell(10, 1), CCell(11, 1)},
                  {},
                  CCell(1, 0),
                  CCell(1, 1)},
        // A run of the bonus whose tool the walker waits for goes before a longer run.
        SSwapCase{"WantedBonus",
                  {".r........B.........", "rbrr.....BrB........"},
                  0,
                  {},
                  {{}, false, {ITEM_BONUS_FIRST}},
                  CCell(10, 0),
                  CCell(10, 1)},
        // The walker's way ahead has ground left under the run of three: it goes before the run
        // of four even on a level that needs no clearing.
        SSwapCase{"WayGroundFirst",
                  {".r........r.........", "rbrr.....rbr........"},
                  0,
                  {CCell(11, 1)},
                  {{{11, 1}}, false, {}},
                  CCell(10, 0),
                  CCell(10, 1)},
        // No swap reaches the ground that holds the walker: the run below it, whose clearing makes
        // the items around it fall, goes before the longer run far from it.
        SSwapCase{"NearTheHoldingGround",
                  {".r...........b......", "rbrr........brb....."},
                  0,
                  {CCell(13, 0)},
                  {{{13, 0}}, false, {}, CCell(13, 0)},
                  CCell(13, 0),
                  CCell(13, 1)},
        // No swap reaches the ground at (5, 4): the one whose run lets the "b" above fall beside
        // it, so that the next swap lines up three over it, goes before the longer run.
        SSwapCase{"SetsUpTheHoldingGround",
                  {"rbrr......", ".r........", "......b...", "....rrBr..", "....bbC...", ".........."},
                  0,
                  {CCell(5, 4)},
                  {{{5, 4}}, false, {}, CCell(5, 4)},
                  CCell(6, 3),
                  CCell(7, 3)},
        // No swap lines up the bonus the walker's tool needs: the run in row 2 lets the "B" above
        // it fall to (5, 2), from where the next swap makes "BBB" in row 3; it goes before the run
        // of four.
        SSwapCase{"SetsUpTheWantedBonus",
                  {"..........r..", ".....Br..rbrr", "....rrb......", "...BBb.......", "............."},
                  0,
                  {},
                  {{}, false, {ITEM_BONUS_FIRST}},
                  CCell(6, 1),
                  CCell(6, 2)},
        // Nothing reaches the ground that holds the walker, nor moves the items around it: the run
        // closest to its column goes before the longer one farther off.
        SSwapCase{"ClosestToTheHoldingGround",
                  {".r......r.....", "rbrr...rbr....", "..............", "............b."},
                  0,
                  {CCell(12, 3)},
                  {{{12, 3}}, false, {}, CCell(12, 3)},
                  CCell(8, 0),
                  CCell(8, 1)},
        // A run of the bonus whose tool the waiting walker lacks goes before one over the ground
        // ahead of her: she cannot reach that ground before the tool has cleared her obstacle.
        SSwapCase{"WantedBonusBeforeWayGround",
                  {".r........B.........", "rbr......BrB........"},
                  0,
                  {CCell(1, 1)},
                  {{{1, 1}}, false, {ITEM_BONUS_FIRST}, CCell(1, 1)},
                  CCell(10, 0),
                  CCell(10, 1)},
        // The vertical run of three right above the glass cube at (10, 3) breaks it (what falls
        // on it falls three rows): it goes before the run of four.
        SSwapCase{"BreaksTheGlass",
                  {".r........r...", "rbrr......r...", "..........br..", ".............."},
                  0,
                  {},
                  {{}, false, {}, CCell(-1, -1), {{10, 3}}},
                  CCell(10, 2),
                  CCell(11, 2)},
        // A run along the row above the glass cube at (11, 2) clears one cell over it, and what
        // falls one row leaves it whole: the run of four is taken.
        SSwapCase{"ARowAboveTheGlassLeavesIt",
                  {".r.........r..", "rbrr......rbr.", ".............."},
                  0,
                  {},
                  {{}, false, {}, CCell(-1, -1), {{11, 2}}},
                  CCell(1, 0),
                  CCell(1, 1)},
        // The view's range takes column 0 with one pixel on the screen: the lower run, swapped
        // in that column, would be dragged from a point off the screen; the run above is taken.
        SSwapCase{"CentreOffTheLeftEdge",
                  {".r..................", "rbr.................", "r...................",
                   "brr................."},
                  39.0f / BoardTest::CELL_WIDTH,
                  {},
                  {},
                  CCell(1, 0),
                  CCell(1, 1)},
        // Column 20 shows one pixel at the right edge: the run of four its swap makes is left for
        // the run of three the screen shows whole.
        SSwapCase{"CentreOffTheRightEdge",
                  {".r..................r.", "rbr...............rrbr"},
                  1.0f / BoardTest::CELL_WIDTH,
                  {},
                  {},
                  CCell(1, 0),
                  CCell(1, 1)},
        // The lower run's swap would start from a cell whose centre lies under the bottom bar: the
        // run above is taken.
        SSwapCase{"CentreUnderTheBottomBar",
                  {".r......", "rbr.....", "....r...", "...rbr.."},
                  0.0f,
                  {},
                  {},
                  CCell(1, 0),
                  CCell(1, 1),
                  470.0f},
        // The run of four would take a cell under the heads-up display's bar: the run of three
        // below it is taken.
        SSwapCase{"CentreUnderTheTopBar",
                  {"....r....", "...rbrr..", ".r.......", "rbr......"},
                  0.0f,
                  {},
                  {},
                  CCell(1, 2),
                  CCell(1, 3),
                  40.0f},
        // Pairs that no swap lines up into three.
        SSwapCase{"NoMove", {"rb.rb.", "br.br."}, 0, {}, {{}, true, {}}, CCell(-1, -1), CCell(-1, -1)}),
    [](const ::testing::TestParamInfo<SSwapCase>& info) { return std::string(info.param.m_pName); });

// The search for a way on looks over the items known, a swap and the fall of the items above its
// runs at a time: the shortest sequence that makes the run wanted, within the depth given.
TEST(RecordingPlayerSearch, FindsTheShortestSequenceOverTheItemsKnown)
{
    const auto board = [](const std::vector<std::string>& rows)
    {
        Tests::CKindBoard kinds(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
        for (size_t y = 0; y < rows.size(); ++y)
            for (size_t x = 0; x < rows[y].size(); ++x)
                kinds[Tests::CBoardCell(static_cast<int>(x), static_cast<int>(y))] = BoardTest::BoardFixture::KindOf(rows[y][x]);
        return kinds;
    };
    const auto exchanges = [](const Tests::CKindBoard& kinds)
    {
        Tests::CExchanges all;
        for (int y = 0; y < kinds.Height(); ++y)
            for (int x = 0; x < kinds.Width(); ++x)
                for (const Tests::CBoardCell other : {Tests::CBoardCell(x + 1, y), Tests::CBoardCell(x, y + 1)})
                    if (kinds.At(x, y) >= 0 && kinds.At(other.x, other.y) >= 0)
                        all.emplace_back(Tests::CBoardCell(x, y), other);
        return all;
    };
    Tests::SSwapWishes bonus;
    bonus.m_WantedKinds = {ITEM_BONUS_FIRST};
    Tests::SSwapWishes ground;
    ground.m_Hold = Tests::CBoardCell(5, 4);
    typedef std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>> CSequence;
    const struct
    {
        const char* m_pName;
        std::vector<std::string> m_Rows;
        Tests::SSwapWishes m_Wishes;
        int m_nDepth;
        CSequence m_Expected;
    } cases[] = {
        // The run in row 2 brings the "B" down beside the two in row 3, the next swap lines them up.
        {"bonus in two", {"..........r..", ".....Br..rbrr", "....rrb......", "...BBb.......", "............."}, bonus, 3,
         {{{6, 1}, {6, 2}}, {{5, 2}, {5, 3}}}},
        {"bonus beyond one", {"..........r..", ".....Br..rbrr", "....rrb......", "...BBb.......", "............."}, bonus,
         1, {}},
        // The run that lets the "b" above (6, 3) fall beside the two over the holding ground.
        {"ground in two", {"rbrr......", ".r........", "......b...", "....rrBr..", "....bbC...", ".........."}, ground, 2,
         {{{6, 3}, {7, 3}}, {{6, 3}, {6, 4}}}},
        // Pairs that no swap lines up: nothing, however deep.
        {"nothing", {"rb.rb.", "br.br."}, bonus, 3, {}},
    };
    for (const auto& c : cases)
    {
        const Tests::CKindBoard kinds = board(c.m_Rows);
        CSequence found;
        for (const auto& [from, to] : Tests::SearchSequence(kinds, exchanges(kinds), c.m_Wishes, c.m_nDepth))
            found.push_back({{from.x, from.y}, {to.x, to.y}});
        EXPECT_EQ(found, c.m_Expected) << c.m_pName;
    }
}

// A tool clicked in the bar and then on its target: the player notes it when the game left it in
// the bar, and only then. The game starts a chosen tool on a valid target as soon as the mouse
// comes over it, before the click, so a tool may already be at work when the gesture ends.
class RecordingPlayerTools : public BoardTest::BoardFixture
{
};

TEST_F(RecordingPlayerTools, NotesAClickedToolOnlyWhenTheGameLeftItInTheBar)
{
    const struct
    {
        const char* m_pName;
        // What the game made of the clicks.
        std::function<void(CCollectedTool&)> m_Taken;
        bool m_bNoted;
    } cases[] = {
        {"untouched", [](CCollectedTool&) {}, true},
        {"in hand", [](CCollectedTool& tool) { tool.m_bInHand = true; }, false},
        {"at work", [](CCollectedTool& tool) { tool.m_pActionCurve = new Engine::KeyFramer::CEndlessTimeSpan(nullptr, 0.0); },
         false},
        {"ordered to work", [](CCollectedTool& tool) { tool.m_bUseOrder = true; }, false},
        {"used up", [](CCollectedTool& tool) { tool.m_bSpent = true; }, false},
    };
    for (const auto& c : cases)
    {
        // No swap on the board: the player's only gesture is the tool's.
        Board({"rb..", "....", "...."});
        Ground(2, 1).m_bStone = true;
        CGameState& state = *m_pState;
        state.scrollOffset = Engine::Geometry::CVector2(0.0f, FIELD_TOP);
        Engine::ref_ptr<CCollectedTool> tool = new CCollectedTool(nullptr, &state, TOOL_PLAIN, 0, 400.0f, 10.0f, 400.0f, 10.0f);
        tool->m_bArrived = true;
        tool->m_bPointerHidden = false;
        state.collectedTools = {tool};
        RecordingPlay::CFieldPlayer player;
        player.StartLevel();
        const RecordingPlay::CFieldPlayer::SScreen screen{true, false};
        RecordingPlay::SMouse mouse;
        ASSERT_TRUE(player.Play(state, screen, mouse)) << c.m_pName;
        bool pressed = false;
        for (int frame = 0; frame < 40; ++frame)
        {
            if (frame == 10)
                c.m_Taken(*tool);
            pressed = player.Play(state, screen, mouse) && mouse.m_bLeft ? true : pressed;
        }
        EXPECT_TRUE(pressed) << c.m_pName;
        EXPECT_EQ(player.GetMoves(), 1) << c.m_pName;
        const std::string notes = player.TakeNotes();
        EXPECT_EQ(notes, c.m_bNoted ? "tool 55 not taken by clicks on it and on 2,1\n" : "") << c.m_pName;
        state.collectedTools.clear();
    }
}

} // namespace
