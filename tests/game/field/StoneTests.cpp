// Rolling stones: how far a sideways stone rolls, the start a lever orders (with and without a
// spring), the sweep over the cells it covers, a fall of 15 cells and the frames it draws.
#include "HudFixture.h"

using namespace BoardTest;

namespace
{

class Stones : public HudBoard
{
public:
    // The stone is added to the record's stones list, which is where UpdateStones finds it. Its
    // sprite is "red_h"; dx and dy give its direction and (x, y) its cell.
    ref_ptr<CStone> AddStone(int size, int dx, int dy, int x, int y)
    {
        ref_ptr<CStone> stone = new CStone(size, m_pState.get(), size, Sprite("red_h"), dx, dy, x, y);
        m_pState->stones.push_back(stone);
        return stone;
    }
    // Moves the fixture's clock to the given time before the stones update, so both read the same
    // moment.
    void Tick(double time)
    {
        At(time);
        m_pState->UpdateStones(m_pClock, time);
    }
};

} // namespace

TEST_F(Stones, ASidewaysStoneRollsOntoTheFirstWallOrToTheEdge)
{
    // row is used for both rows of a two-row board, x is the stone's starting column, and run is
    // the expected CountFreeRun. For example, "rrr#rr" from column 0 gives 3, the wall's column,
    // while a wall in the last column stops the stone in front of it.
    struct SCase
    {
        const char* name;
        const char* row;
        int size, dx, x, run;
    } cases[] = {
        {"a wall beside, a cell behind it", "r#rrrr", 1, 1, 0, 1},
        {"a wall in the last column beside", "rrrrr#", 1, 1, 4, 0},
        {"a wall further on, before the last column", "rrr#rr", 1, 1, 0, 3},
        {"a wall in the last column further on", "rrrrr#", 1, 1, 1, 3},
        {"no wall: to the last column", "rrrrrr", 1, 1, 1, 4},
        {"no wall leftwards: to the first column", "rrrrrr", 1, -1, 4, 4},
        {"a wall leftwards", "r#rrrr", 1, -1, 4, 3},
        {"at the edge already", "rrrrrr", 1, 1, 5, 0},
        {"a large stone tests from one column beyond its neighbour", "rrrrrrrr", 2, 1, 0, 5},
        {"a large stone whose last block reaches beyond the field", "rrrrrrr#", 2, 1, 0, 4},
        {"a large stone before a two-cell wall", "rrrr##rr", 2, 1, 0, 3},
        {"a single wall cell does not stop a large stone", "rrrr#rrr", 2, 1, 0, 5},
    };
    for (const SCase& c : cases)
    {
        // Each case gets a fresh board and record.
        SetUp();
        const std::string row = c.row;
        Board({row, row});
        ref_ptr<CStone> stone = AddStone(c.size, c.dx, 0, c.x, 0);
        EXPECT_EQ(stone->CountFreeRun(), c.run) << c.name;
        TearDown();
    }
}

TEST_F(Stones, AReleasedStoneRunsInOneSecondSweepingWhatItCovers)
{
    // A small stone at (0, 1) rolling right over a special item, an item under grass, a stone
    // block with two layers and an empty cell, to the wall at (5, 1).
    Board({"rrrrrr", "rSrr.#", "rrrrrr"});
    CGameState& state = *m_pState;
    // The item at (2, 1) lies under grass, and the block at (3, 1) has two layers of stone.
    Item(2, 1).m_bOnEarth = true;
    Ground(3, 1).m_bStone = true;
    Ground(3, 1).m_nClearCount = 2;
    ref_ptr<CStone> stone = AddStone(1, 1, 0, 0, 1);
    ref_ptr<CFieldItem> special = state.GetItem(CCell(1, 1));
    ref_ptr<CFieldItem> grass = state.GetItem(CCell(2, 1));
    // The special item is being swapped: the stone passing over it drops the swap.
    state.swapRunning = true;
    state.swapCellA = CCell(1, 1);
    state.swapCellB = CCell(1, 0);
    special->m_bInSwap = true;

    // Without m_bStartRoll the stone does nothing, makes no sound and is not busy.
    Tick(1.0);
    EXPECT_TRUE(m_Sounds.Take().empty());
    EXPECT_FALSE(state.AreStonesBusy());
    stone->m_bStartRoll = true;
    Tick(2.0);
    EXPECT_FALSE(stone->m_bStartRoll);
    // The run of 4 from column 0 stops in front of the wall at (5, 1).
    EXPECT_EQ(stone->m_nRunLength, 4) << "in front of the wall in the last column";
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play stone_roll"});
    EXPECT_TRUE(state.AreStonesBusy());
    // The first sweep covers the stone's own cell.
    EXPECT_FALSE(state.GetItem(CCell(0, 1)));
    EXPECT_TRUE(Ground(0, 1).m_bOccupied);

    Tick(2.5);
    // Four cells in one second: half a second after the start the stone has covered 2 cells.
    EXPECT_FLOAT_EQ(stone->m_fProgress, 2.0f);
    EXPECT_EQ(state.GetItem(CCell(1, 1)).Get(), special.Get());
    EXPECT_EQ(state.GetItem(CCell(2, 1)).Get(), grass.Get());
    EXPECT_FALSE(special->m_bInSwap);
    EXPECT_EQ(state.swapCellA, CCell(-1, -1));
    EXPECT_TRUE(Ground(3, 1).m_bStone) << "not reached yet";

    Tick(3.0);
    EXPECT_FALSE(state.GetItem(CCell(3, 1)));
    EXPECT_FALSE(Ground(3, 1).m_bStone);
    // The sweep removes one layer of the two and clears the stone flag.
    EXPECT_EQ(Ground(3, 1).m_nClearCount, 1);
    EXPECT_TRUE(state.GetItem(CCell(3, 0))) << "the row above is not covered";
    EXPECT_FALSE(stone->m_bRolled) << "the run ends after its last moment";
    Tick(3.1);
    // The stone counts as rolled only after the full second, at 3.1 and not at 3.0.
    EXPECT_TRUE(stone->m_bRolled);
    EXPECT_FALSE(state.AreStonesBusy());
    // The path holds only the start cell and the end cell of the run.
    EXPECT_EQ(stone->m_Path, (std::vector<CCell>{CCell(0, 1), CCell(3, 1)}));
    for (int x = 0; x < 6; ++x)
        EXPECT_FALSE(Ground(x, 1).m_bOccupied) << x;
    // Only the cells that held something broken show the stone effect.
    EXPECT_EQ(TakeEffects(), (std::vector<std::string>{"stone at 20,45 from 2", "stone at 140,45 from 3"}));
    // Once arrived it does not sweep again.
    state.SetItem(5, 1, new CFieldItem(0, &state, m_pFigures.Get()));
    Tick(4.0);
    EXPECT_TRUE(state.GetItem(CCell(5, 1)));
}

TEST_F(Stones, AFallRunsFifteenCellsAndSkipsCellsOutsideTheField)
{
    Board({"rrr", "rrr", "rrr", "rrr"});
    CGameState& state = *m_pState;
    ref_ptr<CStone> stone = AddStone(1, 0, 1, 1, 0);
    // The blocked cell (1, 2) is the one the fall leaves untouched.
    Block(1, 2);
    stone->m_bStartRoll = true;
    Tick(0.0);
    // A fall always counts 15 cells, even on a four-row board; the cells beyond the field are
    // skipped.
    EXPECT_EQ(stone->m_nRunLength, 15);
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play stone_fly"});
    Tick(0.5);
    Tick(1.5);
    EXPECT_TRUE(stone->m_bRolled);
    for (int y = 0; y < 4; ++y)
    {
        EXPECT_EQ(!state.GetItem(CCell(1, y)), y != 2) << "the stone guard keeps row " << y;
        EXPECT_TRUE(state.GetItem(CCell(0, y)));
        EXPECT_TRUE(state.GetItem(CCell(2, y)));
    }
    // A fallen stone is not drawn.
    m_Application.m_pGraphics = &m_Graphics;
    // The frame is set to 7 before drawing; because it stays at 7, the fallen stone drew nothing.
    Sprite("red_h")->SetFrame(7);
    stone->Draw();
    EXPECT_EQ(Sprite("red_h")->GetFrame(), 7);
    m_Application.m_pGraphics = nullptr;
}

TEST_F(Stones, ASpringKicksTheStoneOffHalfASecondLate)
{
    Board({"rrrrr"});
    ref_ptr<CStone> stone = AddStone(1, 1, 0, 0, 0);
    stone->m_pSpringSprite = Sprite("spring");
    stone->m_bStartRoll = true;
    Tick(0.0);
    EXPECT_EQ(m_Sounds.Take(), (std::vector<std::string>{"play stone_roll", "play spring"}));
    ASSERT_TRUE(stone->m_pSpringCurve);
    Tick(0.25);
    // During the spring's half second the curve runs while the stone has not moved yet.
    EXPECT_FLOAT_EQ(stone->m_pSpringCurve->GetValue(), 2.0f);
    EXPECT_EQ(stone->m_fProgress, 0.0f);
    Tick(1.0);
    // Half a second into the roll, at four cells per second, the stone is at 2 cells.
    EXPECT_FLOAT_EQ(stone->m_fProgress, 2.0f);
    Tick(1.5);
    EXPECT_FALSE(stone->m_bRolled);
    // The roll started half a second late, so it ends after 1.5 s.
    Tick(1.6);
    EXPECT_TRUE(stone->m_bRolled);
}

TEST_F(Stones, TheRollingFrameFollowsTheRunAndARunOfNoCellsShowsTheFirstFrame)
{
    Board({"rrrr#", "rrrrr"});
    m_Application.m_pGraphics = &m_Graphics;
    CSprite* sprite = Sprite("red_h");
    ref_ptr<CStone> stone = AddStone(1, 1, 0, 0, 1);
    stone->m_bStartRoll = true;
    Tick(0.0);
    // Run 4: at t = 1 cell the frame is (1 - 1/4) x 14 = 10.5, taken as 10 (of 10 frames: 0).
    Tick(0.25);
    stone->Draw();
    EXPECT_EQ(sprite->GetFrame(), 0);
    Tick(0.5);
    stone->Draw();
    // Two cells into the run of 4, the same rule gives (1 - 2/4) x 14 = 7.
    EXPECT_EQ(sprite->GetFrame(), 7);

    // At (3, 0) the stone stands in front of the wall at (4, 0), so its run is 0 cells.
    ref_ptr<CStone> stuck = AddStone(1, 1, 0, 3, 0);
    stuck->m_bStartRoll = true;
    Tick(2.0);
    EXPECT_EQ(stuck->m_nRunLength, 0);
    // The frame is set to 5 so that drawing visibly resets it to 0.
    sprite->SetFrame(5);
    Tick(2.5);
    stuck->Draw();
    EXPECT_EQ(sprite->GetFrame(), 0);
    // The stone started at 2.0, so it counts as rolled at 3.1, one full second later.
    Tick(3.1);
    EXPECT_TRUE(stuck->m_bRolled) << "a run of no cells still takes its second";
    m_Application.m_pGraphics = nullptr;
}
