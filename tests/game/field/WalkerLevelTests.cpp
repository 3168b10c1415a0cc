// A level of the walker alone, played through the field's tick only: she walks her way, picks up
// the relic's one piece, the piece flies to the tool bar, the relic flies to its place and lands,
// and the level reaches the state the play screen takes as won (no relic waits, every assembled
// relic has arrived). The sample data set's levels, built from their boards, rest from the deal on:
// nothing falls and nothing is destroyed while nobody plays.
#include "LevelFixture.h"

using namespace BoardTest;

namespace
{

// The settings the full tick reads, with the move hint out of reach, and every tip seen.
void PrepareFullTick(CGameSettings& settings, CGameState& state)
{
    for (const char* name : {"level_move_highlight_fps", "level_item_hover_fps", "swapping_time", "item_destroy_time",
                             "relic_flying_time"})
        settings.InsertFloat(name, 1.0f);
    settings.InsertFloat("level_think_time", 100.0f);
    settings.InsertFloat("fall_acceleration", 2000.0f);
    settings.InsertInt("fall_new_items", 2);
    for (CHintSlot& slot : state.hintSlots)
        slot.shown = true;
}

// Full ticks of the field with no input, until `done` holds (at most `limit` seconds); whether it
// held.
template <class DONE>
bool PlayAlone(CGameState& state, ref_ptr<CTimeObject>& root, double& time, double limit, DONE done)
{
    for (int n = 0; n < static_cast<int>(limit / TICK); ++n)
    {
        time += TICK;
        root->Update(time, TICK);
        state.Update(root, 0, 0, time, TICK);
        if (done())
            return true;
    }
    return false;
}

// The level is won as the play screen sees it: no relic waits, every assembled relic has arrived.
bool Won(const CGameState& state)
{
    return state.pendingRelics.empty() &&
           std::all_of(state.assembledRelics.begin(), state.assembledRelics.end(),
                       [](const ref_ptr<CCollectedRelic>& relic) { return relic->m_bArrived; });
}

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
        PrepareFullTick(m_Settings, *m_pState);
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
        return PlayAlone(*m_pState, m_pRoot, m_fTime, 25.0, [this] { return Won(); }) ? m_fTime : -1.0;
    }
    bool Won() const { return ::Won(*m_pState); }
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

class SampleLevel : public LevelFixture
{
public:
    void SetUp() override
    {
        LevelFixture::SetUp();
        // The level build's layout with the statue tip's place and the bottom bar.
        m_pState->gamePlace = LoadPlace("layer scroll\n"
                                        "object sprite inner_scroll sprite=glass at=400,300 size=800,600\n"
                                        "object sprite outer_scroll sprite=glass at=400,300 size=200,150\n"
                                        "layer top_menu\n"
                                        "object sprite tool_pos sprite=glass at=400,10 size=40,30\n"
                                        "object sprite budda sprite=glass at=700,10 size=40,30\n"
                                        "layer bottom_menu\n"
                                        "layer room\n"
                                        "object sprite tiles sprite=glass at=100,100 size=40,30\n"
                                        "object sprite preview sprite=glass at=600,100 size=40,30\n");
        PrepareFullTick(m_Settings, *m_pState);
    }
    // The field's cells: which item each holds.
    std::vector<const CFieldItem*> Cells() const
    {
        const CGameState& state = *m_pState;
        std::vector<const CFieldItem*> cells;
        for (int y = 0; y < state.fieldHeight; ++y)
            for (int x = 0; x < state.fieldWidth; ++x)
                cells.push_back(state.GetItem(CCell(x, y)).Get());
        return cells;
    }
};

// Nobody plays: the walker crosses the test variant's 1-1 and 1-4 and wins them, and waits at the
// web of 1-2 (the shipped levels all wait for the player). The dealt field holds no run and fills
// every cell an item may fall into, so from the first tick on nothing falls, nothing is matched,
// destroyed or scored, and every item stays in its cell.
TEST_F(SampleLevel, TheDealtFieldRestsWhileTheWalkerAloneCrossesIt)
{
    const struct
    {
        const char* board;
        bool won;
    } levels[] = {
        {"test/levels/level1-1.txt", true},
        {"test/levels/level1-2.txt", false},
        {"test/levels/level1-4.txt", true},
    };
    for (const auto& level : levels)
    {
        for (uint32_t seed = 1; seed <= 4; ++seed)
        {
            SetUp();
            Engine::CRandom::GetInstance().Seed(seed);
            ASSERT_NO_FATAL_FAILURE(BuildSample(level.board));
            CGameState& state = *m_pState;
            ASSERT_FALSE(state.walkers.empty()) << level.board;
            const std::vector<const CFieldItem*> dealt = Cells();
            const bool won = PlayAlone(state, m_pRoot, m_fTime, 20.0, [&] { return Won(state); });
            EXPECT_EQ(won, level.won) << level.board << " seed " << seed;
            EXPECT_EQ(state.destroyedItemCount, 0) << level.board << " seed " << seed;
            EXPECT_TRUE(state.destroyingItems.empty()) << level.board << " seed " << seed;
            EXPECT_TRUE(state.fallingColumns.empty()) << level.board << " seed " << seed;
            EXPECT_EQ(state.score, 0) << level.board << " seed " << seed;
            EXPECT_TRUE(Cells() == dealt) << level.board << " seed " << seed;
        }
    }
}

} // namespace
