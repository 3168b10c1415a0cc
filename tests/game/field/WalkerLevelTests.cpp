// A level of the walker alone, played through the field's tick only: she walks her way, picks up
// the relic's one piece, the piece flies to the tool bar, the relic flies to its place and lands,
// and the level reaches the state the play screen takes as won (no relic waits, every assembled
// relic has arrived).
#include "WayFixture.h"

using namespace BoardTest;

namespace
{

class WalkerLevel : public WayFixture
{
public:
    void SetUp() override
    {
        WayFixture::SetUp();
        m_pState->gamePlace = LoadPlace("layer top_menu\n"
                                        "object sprite tool_pos sprite=glass at=400,10 size=40,30\n"
                                        "object sprite budda sprite=glass at=700,10 size=40,30\n"
                                        "layer bottom_menu\n");
        for (const char* name : {"level_move_highlight_fps", "level_item_hover_fps", "swapping_time",
                                 "item_destroy_time", "relic_flying_time"})
            m_Settings.InsertFloat(name, 1.0f);
        m_Settings.InsertFloat("level_think_time", 100.0f);
        m_Settings.InsertFloat("fall_acceleration", 2000.0f);
        m_Settings.InsertInt("fall_new_items", 2);
        // Every tip has been seen.
        for (CHintSlot& slot : m_pState->hintSlots)
            slot.shown = true;
    }
    // No item on the field (the walker's level), the relic's one piece on cell (x, 0).
    ref_ptr<CCollectedRelic> WalkerLevelWithOnePiece(int x)
    {
        CGameState& state = *m_pState;
        for (int x = 0; x < state.fieldWidth; ++x)
            state.SetItem(x, 0, nullptr);
        Ground(x, 0).m_nRelicPiece = 32;
        state.relicPieceCount = 1;
        ref_ptr<CCollectedRelic> relic =
            new CCollectedRelic(m_Settings, &state, Sprite("glass"), nullptr, 0, 0.0f, 0.0f, 10.0f, 10.0f);
        state.pendingRelics = {relic};
        EXPECT_FALSE(Won());
        return relic;
    }
    // Full ticks of the field until the level is won (at most 25 s); the time then, or -1.
    double PlayUntilWon()
    {
        for (int n = 0; n < 200; ++n)
        {
            m_fTime += TICK;
            m_pRoot->Update(m_fTime, TICK);
            m_pState->Update(m_pRoot, 0, 0, m_fTime, TICK);
            if (Won())
                return m_fTime;
        }
        return -1.0;
    }
    bool Won() const
    {
        const CGameState& state = *m_pState;
        return state.pendingRelics.empty() &&
               std::all_of(state.assembledRelics.begin(), state.assembledRelics.end(),
                           [](const ref_ptr<CCollectedRelic>& relic) { return relic->m_bArrived; });
    }
};

TEST_F(WalkerLevel, TheWalkerAloneWinsTheLevelThroughTheTick)
{
    BuildWay({"-----"}, {"S...F"});
    CGameState& state = *m_pState;
    ref_ptr<CCollectedRelic> relic = WalkerLevelWithOnePiece(2);

    const double won = PlayUntilWon();
    ASSERT_GT(won, 0.0);
    EXPECT_EQ(state.collectedPieceCount, 1);
    EXPECT_EQ(state.assembledRelics, std::vector<ref_ptr<CCollectedRelic>>{relic});
    EXPECT_TRUE(relic->m_bArrived);
    EXPECT_TRUE(state.collectedTools.empty());
    EXPECT_EQ(Ground(2, 0).m_nRelicPiece, 0);
}

// A web blocks the way; the torch's slot has filled from matched bonuses and made its tool in
// the bar. The waiting walker takes the torch, it burns the web, and the level is won with the
// field at rest: the tool made in its slot never flew, so nothing may wait for its flight.
TEST_F(WalkerLevel, TheTorchMadeInItsSlotBurnsTheWebAndTheLevelIsWon)
{
    m_pState->gamePlace = LoadPlace("layer top_menu\n"
                                    "object sprite tool_pos sprite=glass at=400,10 size=40,30\n"
                                    "object sprite budda sprite=glass at=700,10 size=40,30\n"
                                    "object sprite bonus6 sprite=glass at=500,10 size=40,30\n"
                                    "object sprite bonus6_a sprite=glass at=500,40 size=40,30\n"
                                    "layer bottom_menu\n");
    BuildWay({"-------"}, {"S.....F"});
    CGameState& state = *m_pState;
    // The piece lies beyond the web.
    ref_ptr<CCollectedRelic> relic = WalkerLevelWithOnePiece(5);
    Ground(3, 0).m_bWeb = true;
    CToolSlot& torchSlot = state.toolSlots[5];
    torchSlot.capacity = 3;
    torchSlot.count = 3;

    const double won = PlayUntilWon();
    ASSERT_GT(won, 0.0) << "walker at step " << Walker().m_nCurrentStep << ", blocked by web "
                        << Walker().m_bBlockedByWeb << ", tools " << state.collectedTools.size();
    EXPECT_FALSE(Ground(3, 0).m_bWeb);
    EXPECT_FALSE(Walker().m_bBlockedByWeb);
    // The torch is used up: its slot starts again, and nothing keeps the field busy.
    EXPECT_TRUE(state.collectedTools.empty());
    EXPECT_FALSE(state.selectedTool);
    EXPECT_FALSE(torchSlot.tool);
    EXPECT_EQ(torchSlot.count, 0);
    EXPECT_FALSE(state.AreCollectedToolsBusy());
    EXPECT_TRUE(relic->m_bArrived);
}

} // namespace
