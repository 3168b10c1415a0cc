// The level start: the cells appearing diagonal by diagonal, the relics of earlier levels, and
// the tick that runs only the animations.
#include "LevelFixture.h"
#include "MatchFixture.h"

using namespace BoardTest;

namespace
{

class LevelStart : public MatchFixture
{
};

} // namespace

TEST_F(LevelStart, CellsAppearDiagonalByDiagonal)
{
    // 10 x 8 cells, "row_appear_time" 0.5, "row_appear_step" 0.05: the whole takes 1.3.
    Field(std::vector<std::string>(8, "0101010101"));
    CGameState& state = *m_pState;
    state.UpdateRowAppear(0.2f);
    for (int y = 0; y < 8; ++y)
    {
        for (int x = 0; x < 10; ++x)
        {
            const float expected = x + y == 0 ? 0.52f : x + y == 5 ? 0.02f : x + y >= 6 ? 0.0f : -1.0f;
            if (expected < 0.0f)
                continue;
            EXPECT_NEAR(Item(x, y).m_fAlpha, expected, 1e-5) << x << "," << y;
            EXPECT_NEAR(Ground(x, y).m_fAlpha, expected, 1e-5) << x << "," << y;
        }
    }
    EXPECT_NEAR(Item(1, 1).m_fAlpha, 0.32f, 1e-5);
    state.UpdateRowAppear(1.0f);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_FLOAT_EQ(Item(x, y).m_fAlpha, 1.0f) << x << "," << y;
}

TEST_F(LevelStart, FadeTimesNotAboveTheStep)
{
    struct SCase
    {
        float time;
        float x;
        float corner;
        float far;
    } cases[] = {
        // Fade 0.05 = step: total 0.05 x 3, the last diagonal opaque before x = 1.
        {0.05f, 0.9f, 1.0f, 0.7f},
        // No fade time: a cell shows as soon as its diagonal starts.
        {0.0f, 0.0f, 1.0f, 0.0f},
        {0.0f, 0.5f, 1.0f, 0.0f},
        {0.0f, 0.7f, 1.0f, 1.0f},
        {-1.0f, 0.7f, 1.0f, 1.0f},
    };
    for (const SCase& c : cases)
    {
        SetUp();
        m_Settings.m_Floats["row_appear_time"] = c.time;
        Field({"01", "10"});
        m_pState->UpdateRowAppear(c.x);
        EXPECT_NEAR(Item(0, 0).m_fAlpha, c.corner, 1e-5) << c.time << " " << c.x;
        EXPECT_NEAR(Item(1, 1).m_fAlpha, c.far, 1e-5) << c.time << " " << c.x;
    }
}

namespace
{

class AnimationsOnly : public LevelFixture
{
public:
    // One tick of the screen's time line and the animations.
    void Step(double dt)
    {
        m_fTime += dt;
        m_pRoot->Update(m_fTime, dt);
        m_pState->UpdateAnimationsOnly(m_pRoot, m_fTime, dt);
    }
};

} // namespace

TEST_F(AnimationsOnly, EarlierRelicsRestArrivedAtTheirPlaces)
{
    CGameState& state = *m_pState;
    m_Settings.InsertFloat("relic_flying_time", 1.0f);
    m_Settings.InsertFloat("item_destroy_time", 0.4f);
    state.relicDoneCentre = Engine::Geometry::CVector2(7.0f, 8.0f);
    EXPECT_EQ(state.CreateCollectedRelics(2), 2);
    EXPECT_EQ(state.relicCount, 2);
    ASSERT_EQ(state.assembledRelics.size(), 2u);
    // Sorted by their place in "relic_tiles": "relic2" comes first there.
    EXPECT_EQ(state.assembledRelics[0]->m_nIndex, 0);
    EXPECT_EQ(state.assembledRelics[1]->m_nIndex, 1);
    for (const ref_ptr<CCollectedRelic>& relic : state.assembledRelics)
    {
        EXPECT_TRUE(relic->m_bArrived);
        EXPECT_FALSE(relic->m_bFlying);
    }
    EXPECT_FLOAT_EQ(state.assembledRelics[1]->m_fTargetX, 10.0f);
    m_Sounds.Take();
    for (int tick = 0; tick < 30; ++tick)
        Step(0.1);
    // No flight and none of its sounds for relics that already rest.
    for (const std::string& call : m_Sounds.Take())
        EXPECT_EQ(call.find("amulet"), std::string::npos) << call;
    EXPECT_FLOAT_EQ(state.relicDoneFade, 0.0f);
    EXPECT_FLOAT_EQ(state.relicDoneScale, 1.0f);
    EXPECT_FLOAT_EQ(state.relicDonePos.x, 7.0f);
    EXPECT_FLOAT_EQ(state.relicDonePos.y, 8.0f);

    EXPECT_EQ(state.CreateCollectedRelics(0), 0);
    EXPECT_EQ(state.relicCount, 0);
    EXPECT_THROW(state.CreateCollectedRelics(3), Engine::CException);
}

TEST_F(AnimationsOnly, PassesRunFlightsScoresAndDestructions)
{
    CGameState& state = *m_pState;
    m_Settings.InsertFloat("relic_flying_time", 1.0f);
    m_Settings.InsertFloat("item_destroy_time", 0.4f);
    Board({"rr"});
    ref_ptr<CCollectedRelic> relic = new CCollectedRelic(m_Settings, &state, Sprite("relic1"), nullptr, 0, 0.0f, 0.0f,
                                                         100.0f, 50.0f);
    state.assembledRelics.push_back(relic);
    state.flyingScores.push_back(new CFlyingScore(m_Settings, m_pRoot.Get(), 3, nullptr, 0.0f, 0.0f));
    ref_ptr<CFieldItem> removed = state.GetItem(CCell(0, 0));
    state.SetItemRemoved(removed, CCell(0, 0), 0.0);
    state.SetItem(0, 0, nullptr);
    m_Sounds.Take();
    Step(0.0);
    // The relic flights run before the tool slots.
    EXPECT_EQ(m_Sounds.Take(), (std::vector<std::string>{"play amulet_piece_fly", "stop bonus_fly_akcent"}));
    for (int tick = 0; tick < 25; ++tick)
    {
        Step(0.1);
    }
    EXPECT_TRUE(relic->m_bArrived);
    EXPECT_TRUE(state.flyingScores.empty());
    EXPECT_TRUE(state.destroyingItems.empty());
    EXPECT_EQ(state.destroyedItemCount, 1);
}
