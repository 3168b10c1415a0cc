// Selection and swap on small boards: presses and drags of the left button, the partners a swap
// accepts, the forward exchange that matches and the one that goes back.
#include "MatchFixture.h"

#include <functional>

using namespace BoardTest;

namespace
{

class Swaps : public MatchFixture
{
public:
    void SetUp() override
    {
        MatchFixture::SetUp();
        m_Screen.m_bAcceptInput = true;
        m_bDown = false;
    }

    // One poll of the left button over the centre of a cell.
    bool Mouse(bool down, int x, int y)
    {
        const bool wasDown = m_bDown;
        m_bDown = down;
        return m_pState->UpdateSelection(down, wasDown, x * CELL_WIDTH + CELL_WIDTH / 2, y * CELL_HEIGHT + CELL_HEIGHT / 2,
                                         false);
    }

    // Ticks of 1/60 s of the swap until it ends (at most two seconds).
    int RunSwap()
    {
        int ticks = 0;
        while (m_pState->swapRunning && ticks < 120)
        {
            m_dTime += 1.0 / 60.0;
            m_pState->UpdateSwap(m_dTime, 1.0 / 60.0);
            ++ticks;
        }
        return ticks;
    }

    bool m_bDown = false;
};

} // namespace

TEST_F(Swaps, PressSelectsAndDragOntoANeighbourStartsTheSwap)
{
    Field({"012", "120"});
    CGameState& state = *m_pState;
    EXPECT_TRUE(Mouse(true, 0, 0));
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play select"});
    EXPECT_TRUE(state.cellSelected);
    EXPECT_EQ(state.swapCellA, CCell(0, 0));
    EXPECT_EQ(state.thinkTime, -1.0);
    EXPECT_FALSE(state.swapRunning);
    // Still held, over the right neighbour: the swap starts with both items flagged.
    Mouse(true, 1, 0);
    EXPECT_TRUE(state.swapRunning);
    EXPECT_FALSE(state.cellSelected);
    EXPECT_EQ(state.swapCellB, CCell(1, 0));
    EXPECT_TRUE(Item(0, 0).m_bInSwap);
    EXPECT_TRUE(Item(1, 0).m_bInSwap);
    EXPECT_TRUE(m_Sounds.Take().empty());
}

TEST_F(Swaps, SelectionFollowsTheHeldButtonAndSoundsOnThePressOnly)
{
    Field({"012", "120"});
    CGameState& state = *m_pState;
    Mouse(true, 0, 0);
    // Held over a cell two columns on, then diagonally back: each is no partner and is selected
    // silently; a new press sounds again.
    Mouse(true, 2, 0);
    EXPECT_EQ(state.swapCellA, CCell(2, 0));
    Mouse(true, 1, 1);
    EXPECT_EQ(state.swapCellA, CCell(1, 1));
    EXPECT_FALSE(state.swapRunning);
    Mouse(false, 1, 1);
    Mouse(true, 2, 0);
    EXPECT_EQ(m_Sounds.Take(), (std::vector<std::string>{"play select", "play select"}));
}

TEST_F(Swaps, NonPartnersAreSelectedInstead)
{
    struct SCase
    {
        const char* name;
        CCell target;
        std::function<void(Swaps&)> change;
    } cases[] = {
        {"diagonal neighbour", CCell(1, 1), nullptr},
        {"two cells away", CCell(2, 0), nullptr},
        {"reserved by a falling column", CCell(1, 0), [](Swaps& t) { t.Block(1, 0); }},
        {"selected cell reserved", CCell(1, 0), [](Swaps& t) { t.Block(0, 0); }},
        {"an object rests on the target", CCell(1, 0), [](Swaps& t) { t.Ground(1, 0).m_bOccupied = true; }},
        {"item in earth", CCell(1, 0), [](Swaps& t) { t.Item(1, 0).m_bOnEarth = true; }},
        {"encased item", CCell(1, 0), [](Swaps& t) { t.Item(0, 0).m_bEncased = true; }},
        {"glass cube", CCell(1, 0), [](Swaps& t) { t.Item(1, 0).m_nKind = 3000; }},
    };
    for (const SCase& c : cases)
    {
        SetUp();
        Field({"012", "120"});
        Mouse(true, 0, 0);
        Mouse(false, 0, 0);
        if (c.change)
            c.change(*this);
        Mouse(true, c.target.x, c.target.y);
        CGameState& state = *m_pState;
        EXPECT_FALSE(state.swapRunning) << c.name;
        EXPECT_TRUE(state.cellSelected) << c.name;
        EXPECT_EQ(state.swapCellA, c.target) << c.name;
    }
}

TEST_F(Swaps, NothingIsSelectedWithoutFieldInputOrWhileABonusWorks)
{
    Field({"012", "120"});
    CGameState& state = *m_pState;
    m_Screen.m_bAcceptInput = false;
    EXPECT_FALSE(Mouse(true, 0, 0));
    EXPECT_FALSE(state.cellSelected);
    Mouse(false, 0, 0);
    // A bonus at work keeps the button held for the field but selects nothing.
    SetUp();
    Field({"012", "120"});
    EXPECT_TRUE(m_pState->UpdateSelection(true, false, 20.0f, 15.0f, true));
    EXPECT_FALSE(m_pState->cellSelected);
}

TEST_F(Swaps, MatchingExchangeEndsAfterTheForwardMove)
{
    Field({"010", "101"});
    CGameState& state = *m_pState;
    ref_ptr<CFieldItem> upper = state.GetItem(CCell(1, 0));
    ref_ptr<CFieldItem> lower = state.GetItem(CCell(1, 1));
    Mouse(true, 1, 0);
    Mouse(true, 1, 1);
    ASSERT_TRUE(state.swapRunning);
    // Half way the items pass each other but keep their cells.
    m_dTime = 0.0;
    state.UpdateSwap(0.0, 0.0);
    EXPECT_TRUE(state.waitForRelease);
    state.UpdateSwap(0.125, 0.125);
    EXPECT_EQ(state.GetItem(CCell(1, 0)), upper);
    EXPECT_NEAR(upper->m_fPosY, CELL_HEIGHT / 2, 0.01);
    EXPECT_NEAR(lower->m_fPosY, CELL_HEIGHT / 2, 0.01);
    m_dTime = 0.125;
    RunSwap();
    EXPECT_FALSE(state.swapRunning);
    EXPECT_FALSE(state.swapBack);
    EXPECT_EQ(state.GetItem(CCell(1, 0)), lower);
    EXPECT_EQ(state.GetItem(CCell(1, 1)), upper);
    EXPECT_FLOAT_EQ(lower->m_fPosY, 0.0f);
    EXPECT_FLOAT_EQ(upper->m_fPosY, CELL_HEIGHT);
    EXPECT_FALSE(upper->m_bInSwap);
    EXPECT_FALSE(lower->m_bInSwap);
    EXPECT_TRUE(lower->m_bMatched);
    EXPECT_EQ(state.swapCellA, CCell(-1, -1));
    EXPECT_FALSE(state.swapCurve);
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play select"});
}

TEST_F(Swaps, ExchangeWithoutAMatchGoesBack)
{
    Field({"012", "120"});
    CGameState& state = *m_pState;
    ref_ptr<CFieldItem> left = state.GetItem(CCell(0, 0));
    ref_ptr<CFieldItem> right = state.GetItem(CCell(1, 0));
    Mouse(true, 0, 0);
    Mouse(true, 1, 0);
    // The forward move ends: the items go back into their own cells and turn round.
    while (!state.swapBack && m_dTime < 2.0)
    {
        m_dTime += 1.0 / 60.0;
        state.UpdateSwap(m_dTime, 1.0 / 60.0);
    }
    ASSERT_TRUE(state.swapBack);
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play select"});
    EXPECT_TRUE(state.swapRunning);
    EXPECT_EQ(state.GetItem(CCell(0, 0)), left);
    EXPECT_FLOAT_EQ(left->m_fPosX, CELL_WIDTH);
    EXPECT_TRUE(left->m_bInSwap);
    RunSwap();
    EXPECT_FALSE(state.swapRunning);
    EXPECT_FALSE(state.swapBack);
    EXPECT_EQ(state.GetItem(CCell(0, 0)), left);
    EXPECT_EQ(state.GetItem(CCell(1, 0)), right);
    EXPECT_FLOAT_EQ(left->m_fPosX, 0.0f);
    EXPECT_FLOAT_EQ(right->m_fPosX, CELL_WIDTH);
    EXPECT_FALSE(left->m_bInSwap);
    // "mismatch" only when the way back has ended.
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play mismatch"});
}

TEST_F(Swaps, HeldButtonAfterADragSelectsNothingUntilReleased)
{
    Field({"012", "120"});
    CGameState& state = *m_pState;
    Mouse(true, 0, 0);
    Mouse(true, 1, 0);
    RunSwap();
    ASSERT_FALSE(state.swapRunning);
    EXPECT_TRUE(state.waitForRelease);
    EXPECT_FALSE(Mouse(true, 2, 1));
    EXPECT_FALSE(state.cellSelected);
    Mouse(false, 2, 1);
    EXPECT_FALSE(state.waitForRelease);
    EXPECT_TRUE(Mouse(true, 2, 1));
    EXPECT_EQ(state.swapCellA, CCell(2, 1));
}

TEST_F(Swaps, SwapEndsQuietlyWhenAnItemGoes)
{
    Field({"012", "120"});
    CGameState& state = *m_pState;
    Mouse(true, 0, 0);
    Mouse(true, 1, 0);
    state.SetItem(1, 0, nullptr);
    state.UpdateSwap(0.1, 0.1);
    EXPECT_FALSE(state.swapRunning);
    EXPECT_EQ(state.swapCellA, CCell(-1, -1));
    EXPECT_EQ(state.swapCellB, CCell(-1, -1));
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play select"});
}
