// Collected bonuses: the flight to the slot and the arrival of each kind, the caps on owned bombs
// and lightnings, the bomb and the cross lightning on the field, and the record's pass over a list
// whose bonuses take themselves out.
#include "HudFixture.h"

#include <functional>

using namespace BoardTest;

namespace
{

class CollectedBonuses : public HudBoard
{
public:
    // A collected bonus carrying the item of the cell (the cell keeps it), flying to (200, 10).
    ref_ptr<CCollectedBonus> Collect(int x, int y, int kind)
    {
        ref_ptr<CFieldItem> item = m_pState->GetItem(CCell(x, y));
        item->m_nKind = kind;
        item->m_pSprite = Sprite("bonus1");
        return new CCollectedBonus(m_Settings, m_pState.get(), item.Get(), m_pState->fieldEffects.Get(), 200, 10, 230,
                                   30);
    }
    // A bonus that has arrived and is owned, of the kind.
    ref_ptr<CCollectedBonus> Owned(int kind)
    {
        ref_ptr<CFieldItem> item = new CFieldItem(kind, m_pState.get(), m_pFigures.Get());
        ref_ptr<CCollectedBonus> bonus =
            new CCollectedBonus(m_Settings, m_pState.get(), item.Get(), nullptr, 0, 0, 10, 10);
        bonus->m_bFlying = false;
        bonus->m_bDone = true;
        return bonus;
    }
    bool Step(const ref_ptr<CCollectedBonus>& bonus, double time, bool selected = false)
    {
        At(time);
        return bonus->Update(m_pClock, selected, false, time, 0.0);
    }
    // The bonus, arrived, held and ordered to work on the cell from the time on.
    void Activate(const ref_ptr<CCollectedBonus>& bonus, int x, int y, double time)
    {
        bonus->m_bFlying = false;
        bonus->m_bDone = true;
        bonus->m_bActivationOrder = true;
        bonus->m_nTargetCellX = x;
        bonus->m_nTargetCellY = y;
        m_pState->collectedBonuses.push_back(bonus);
        m_pState->heldBonus = bonus;
        At(time);
        m_pState->UpdateCollectedBonuses(m_pClock, time, 0.0);
    }
};

} // namespace

TEST_F(CollectedBonuses, ABonusFliesFromItsCellOnTheScreenToTheSlotAndFeedsTheSlot)
{
    Board({"rB"});
    CGameState& state = *m_pState;
    state.scrollOffset = Engine::Geometry::CVector2(5.0f, 7.0f);
    state.toolSlots[1].capacity = 2;
    state.toolSlots[1].count = 1;
    ref_ptr<CCollectedBonus> bonus = Collect(1, 0, 2001);
    state.collectedBonuses = {bonus};
    const CFieldItem& item = *bonus->m_pItem;

    EXPECT_FALSE(Step(bonus, 0.0));
    EXPECT_EQ(item.m_fPosX, 45.0f);
    EXPECT_EQ(item.m_fPosY, 7.0f);
    ASSERT_EQ(TakeEffects(), std::vector<std::string>{"bonus_fly at 55,15 from 0"});
    EXPECT_TRUE(m_Sounds.Take().empty()) << "no super bonus";

    Step(bonus, 0.5);
    EXPECT_FLOAT_EQ(item.m_fPosX, 122.5f) << "eased in and out: half way at half time";
    const auto& trail = *state.fieldEffects->GetEmitters()[0];
    EXPECT_EQ(trail.GetPosition()[0], item.m_fPosX + 10.0f);
    EXPECT_EQ(trail.GetPosition()[1], item.m_fPosY + 8.0f);

    Step(bonus, 1.0);
    EXPECT_EQ(item.m_fPosX, 200.0f);
    EXPECT_EQ(item.m_fPosY, 10.0f);
    EXPECT_FALSE(bonus->m_bDone) << "the flight ends after its last moment";
    Step(bonus, 1.01);
    EXPECT_TRUE(bonus->m_bDone);
    EXPECT_FALSE(bonus->m_bFlying);
    EXPECT_TRUE(bonus->m_bExpired);
    EXPECT_FALSE(bonus->m_pCurve1);
    EXPECT_FALSE(trail.IsEmitting());
    EXPECT_EQ(state.toolSlots[1].count, 2);

    // A second bonus for the full slot is consumed and the count stays.
    Board({"rB"});
    ref_ptr<CCollectedBonus> late = Collect(1, 0, 2001);
    state.collectedBonuses.push_back(late);
    At(2.0);
    state.UpdateCollectedBonuses(m_pClock, 2.0, 0.0);
    ASSERT_EQ(state.collectedBonuses.size(), 1u) << "the first one left the list";
    At(3.5);
    EXPECT_FALSE(state.UpdateCollectedBonuses(m_pClock, 3.5, 0.0));
    EXPECT_TRUE(state.collectedBonuses.empty());
    EXPECT_EQ(state.toolSlots[1].count, 2);
}

TEST_F(CollectedBonuses, SuperBonusesOwnedUpToTheirCapAndTheExtraLife)
{
    struct SCase
    {
        int kind;
        int owned;
        bool kept;
        std::vector<std::string> sounds;
    } cases[] = {
        {2043, 19, true, {"play bonus_fly3"}},
        {2043, 20, false, {"play bonus_fly3"}},
        {2044, 14, true, {"play bonus_fly3"}},
        {2044, 15, false, {"play bonus_fly3"}},
        {2045, 0, false, {"play bonus_fly3", "play bonus_life"}},
    };
    for (const SCase& c : cases)
    {
        SetUp();
        Board({"rBr"});
        CGameState& state = *m_pState;
        for (int i = 0; i < c.owned; ++i)
            state.collectedBonuses.push_back(Owned(c.kind));
        // A bonus of another kind does not count.
        state.collectedBonuses.push_back(Owned(c.kind == 2043 ? 2044 : 2043));
        ref_ptr<CCollectedBonus> bonus = Collect(1, 0, c.kind);
        // An ordinary bonus flying behind it must not lose its tick when this one goes.
        ref_ptr<CCollectedBonus> behind = Collect(2, 0, 2000);
        state.collectedBonuses.push_back(bonus);
        state.collectedBonuses.push_back(behind);
        At(0.0);
        state.UpdateCollectedBonuses(m_pClock, 0.0, 0.0);
        TakeEffects();
        At(1.5);
        behind->m_pCurve1.Reset();
        behind->m_pCurve2.Reset();
        state.UpdateCollectedBonuses(m_pClock, 1.5, 0.0);
        const auto& list = state.collectedBonuses;
        EXPECT_EQ(std::find(list.begin(), list.end(), bonus) != list.end(), c.kept) << c.kind << " " << c.owned;
        EXPECT_TRUE(behind->m_pCurve1) << "the bonus behind was stepped in the same tick";
        EXPECT_EQ(m_Sounds.Take(), c.sounds) << c.kind;
        if (c.kind == 2045)
        {
            const std::vector<std::string> effects = TakeEffects();
            EXPECT_NE(std::find(effects.begin(), effects.end(), "win_life at 210,18 from 1.5"), effects.end());
        }
        TearDown();
    }
}

TEST_F(CollectedBonuses, FreeCellsRunFromTheStartToTheFirstWallOrTheEdge)
{
    Board({"rrrrr", "#rrr#", "rrrrr"});
    ref_ptr<CCollectedBonus> bonus = Collect(1, 1, 2044);
    struct SCase
    {
        int x, y, dx, dy, count;
    } cases[] = {
        {1, 1, -1, 0, 1}, // a wall beside: only the start cell
        {1, 1, 1, 0, 3},  {1, 1, 0, -1, 2}, {1, 1, 0, 1, 2},
        {0, 1, 1, 0, 0},  // a wall start
        {0, 0, 1, 0, 5},  // to the edge
        {4, 2, -1, -1, 3}, // diagonally up to the top edge
    };
    for (const SCase& c : cases)
        EXPECT_EQ(bonus->CountFreeCells(c.x, c.y, c.dx, c.dy), c.count) << c.x << "," << c.y << " " << c.dx << "," << c.dy;
}

TEST_F(CollectedBonuses, TheBombDestroysItsCellHalfASecondAfterItsStart)
{
    Board({"rrr", "rrr", "rBr"});
    CGameState& state = *m_pState;
    Ground(1, 0).m_nClearCount = 2;
    ref_ptr<CCollectedBonus> bomb = Collect(1, 2, 2043);
    ref_ptr<CFieldItem> target = state.GetItem(CCell(1, 0));
    Activate(bomb, 1, 0, 2.0);
    ASSERT_TRUE(bomb->m_pLink);
    EXPECT_TRUE(state.AreCollectedBonusesBusy());
    At(2.49);
    EXPECT_TRUE(state.UpdateCollectedBonuses(m_pClock, 2.49, 0.0));
    EXPECT_EQ(state.GetItem(CCell(1, 0)).Get(), target.Get());
    At(2.5);
    EXPECT_FALSE(state.UpdateCollectedBonuses(m_pClock, 2.5, 0.0));
    EXPECT_FALSE(state.GetItem(CCell(1, 0)));
    EXPECT_TRUE(target->m_bRemoved);
    EXPECT_EQ(target->m_dRemoveTime, 2.5);
    EXPECT_EQ(target->m_nLastCellX, 1);
    EXPECT_EQ(target->m_nLastCellY, 0);
    ASSERT_EQ(state.destroyingItems.size(), 1u);
    EXPECT_EQ(Ground(1, 0).m_nClearCount, 1);
    ASSERT_TRUE(state.itemDestroyCurve);
    EXPECT_EQ(state.itemDestroyCurve->GetStart(), 2.5);
    EXPECT_FALSE(bomb->m_pLink);
    EXPECT_FALSE(state.heldBonus);
    EXPECT_TRUE(state.collectedBonuses.empty());
}

TEST_F(CollectedBonuses, AnEndingBombLetsTheBonusBehindItStepInTheSameTick)
{
    Board({"rBB", "rrr"});
    CGameState& state = *m_pState;
    ref_ptr<CCollectedBonus> bomb = Collect(1, 0, 2043);
    ref_ptr<CCollectedBonus> behind = Collect(2, 0, 2000);
    Activate(bomb, 0, 1, 0.0);
    state.collectedBonuses.push_back(behind);
    At(0.5);
    state.UpdateCollectedBonuses(m_pClock, 0.5, 0.0);
    EXPECT_FALSE(state.GetItem(CCell(0, 1)));
    ASSERT_EQ(state.collectedBonuses.size(), 1u);
    EXPECT_EQ(state.collectedBonuses[0].Get(), behind.Get());
    EXPECT_TRUE(behind->m_pCurve1);
    EXPECT_EQ(bomb->GetRefCount(), 1) << "only the test holds the bomb now";
}

TEST_F(CollectedBonuses, TheCrossLightningGrowsAlongItsRaysAndEndsAtTwoThirdsOfASecond)
{
    // Target (2, 2): a wall at (1, 2), the field's edge to the right; above it a special item at
    // (2, 1) and an item under grass at (2, 0) that the ray passes; below it a web at (2, 3).
    Board({"rrrrrr", "rrSrrr", "r#rrrr", "rrrrrr", "rrBrrr"});
    CGameState& state = *m_pState;
    Item(2, 0).m_bOnEarth = true;
    Ground(2, 3).m_bWeb = true;
    ref_ptr<CCollectedBonus> lightning = Collect(2, 4, 2044);
    state.SetItem(2, 4, nullptr);
    Activate(lightning, 2, 2, 10.0);
    // Counts: left 1, right 4, up 3, down 3 (the bonus's own cell is empty now).
    auto removed = [&]() {
        std::string cells;
        for (const ref_ptr<CFieldItem>& item : state.destroyingItems)
            cells += std::to_string(item->m_nLastCellX) + "," + std::to_string(item->m_nLastCellY) + " ";
        return cells;
    };
    EXPECT_EQ(removed(), "") << "nothing at s = 0";
    At(10.4);
    EXPECT_TRUE(state.UpdateCollectedBonuses(m_pClock, 10.4, 0.0));
    // s = 0.6: left 0, right 2, up 1, down 1.
    EXPECT_EQ(removed(), "2,2 3,2 ");
    EXPECT_TRUE(Ground(3, 2).m_bOccupied);
    At(10.66);
    EXPECT_TRUE(state.UpdateCollectedBonuses(m_pClock, 10.66, 0.0));
    EXPECT_TRUE(lightning->m_pLink) << "s = 0.99";
    // Right 3; up 2 reaches the special item and down 2 the web's cell, which both stay.
    EXPECT_EQ(removed(), "2,2 3,2 4,2 ");
    EXPECT_TRUE(state.GetItem(CCell(2, 1)));
    EXPECT_TRUE(state.GetItem(CCell(2, 3)));
    At(10.67);
    EXPECT_FALSE(state.UpdateCollectedBonuses(m_pClock, 10.67, 0.0));
    // The full rays: right to the edge; the item under grass stays.
    EXPECT_EQ(removed(), "2,2 3,2 4,2 5,2 ");
    EXPECT_TRUE(state.GetItem(CCell(2, 0)));
    EXPECT_TRUE(state.GetItem(CCell(1, 1)));
    for (int x = 2; x < 6; ++x)
        EXPECT_FALSE(Ground(x, 2).m_bOccupied) << "the passed flags are cleared at the end";
    EXPECT_FALSE(lightning->m_pLink);
    EXPECT_FALSE(state.heldBonus);
    EXPECT_TRUE(state.collectedBonuses.empty());
    ASSERT_TRUE(state.itemDestroyCurve);
    EXPECT_EQ(state.itemDestroyCurve->GetStart(), 10.67);
}

TEST_F(CollectedBonuses, TheLightningSparesCellsItCannotHit)
{
    struct SCase
    {
        const char* name;
        std::function<void(CollectedBonuses&)> change;
    } cases[] = {
        {"an item in a swap", [](CollectedBonuses& t) { t.Item(1, 0).m_bInSwap = true; }},
        {"rock", [](CollectedBonuses& t) { t.Ground(1, 0).m_bRock = true; }},
        {"an inner wall", [](CollectedBonuses& t) { t.Ground(1, 0).m_bWall = true; }},
        {"a stone guard", [](CollectedBonuses& t) { t.Block(1, 0); }},
        {"a special item", [](CollectedBonuses& t) { t.Item(1, 0).m_nKind = 1000; }},
    };
    for (const SCase& c : cases)
    {
        SetUp();
        Board({"rrr", "rBr"});
        ref_ptr<CCollectedBonus> lightning = Collect(1, 1, 2044);
        c.change(*this);
        m_pState->heldBonus = lightning;
        lightning->m_SweptCells.clear();
        At(0.0);
        EXPECT_TRUE(lightning->BlastLine(m_pClock.Get(), 3, 0, 0, 1, 0)) << c.name;
        EXPECT_TRUE(m_pState->GetItem(CCell(1, 0))) << c.name;
        EXPECT_FALSE(m_pState->GetItem(CCell(2, 0))) << c.name;
        EXPECT_EQ(lightning->m_SweptCells.size(), 2u) << c.name;
        TearDown();
    }
}

TEST_F(CollectedBonuses, TheLightningIsDrawnAlongItsRaysGrowingWithItsTime)
{
    Board({"rrrrrr", "rrrrrr", "rrrrrr", "rrrrrr", "rrBrrr"});
    CGameState& state = *m_pState;
    m_Application.m_pGraphics = &m_Graphics;
    ref_ptr<CCollectedBonus> lightning = Collect(2, 4, 2044);
    Sprite("bonus1")->SetFrame(1);
    Activate(lightning, 2, 2, 10.0);
    // Counts from (2, 2): left 3, right 4, up 3, down 3; the centre (100, 75); e = 0.3 s.
    At(10.3);
    m_Graphics.draws.clear();
    lightning->Draw(false);
    std::vector<std::pair<float, float>> corners;
    for (const QueueTest::SDraw& draw : m_Graphics.draws)
    {
        for (size_t q = 0; q + 3 < draw.vertices.size(); q += 4)
        {
            float x = 1e9f, y = 1e9f;
            for (size_t v = q; v < q + 4; ++v)
            {
                x = std::min(x, draw.vertices[v].x);
                y = std::min(y, draw.vertices[v].y);
            }
            corners.emplace_back(x, y);
        }
    }
    const std::vector<std::pair<float, float>> expected = {{64.0f, 75.0f}, {148.0f, 75.0f}, {100.0f, 48.0f},
                                                           {100.0f, 102.0f}, {80.0f, 120.0f}};
    ASSERT_EQ(corners.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(corners[i].first, expected[i].first, 1e-3) << i;
        EXPECT_NEAR(corners[i].second, expected[i].second, 1e-3) << i;
    }
    EXPECT_EQ(Sprite("bonus1")->GetFrame(), 1) << "the frame is given back";
    // Without the activation only the item is drawn.
    state.heldBonus = lightning;
    lightning->m_pLink.Reset();
    m_Graphics.draws.clear();
    lightning->Draw(false);
    size_t quads = 0;
    for (const QueueTest::SDraw& draw : m_Graphics.draws)
        quads += draw.vertices.size() / 4;
    EXPECT_EQ(quads, 1u);
    m_Application.m_pGraphics = nullptr;
}

TEST_F(CollectedBonuses, AStartedBombOrLightningEndsThoughTheRightButtonComesWhileItWorksAndOthersFly)
{
    // A super bonus flies to the bar while the chosen one works on the field; a right-button press
    // in the middle of the work neither drops the working bonus nor keeps the field busy for good.
    for (int kind : {2043, 2044})
    {
        SetUp();
        Board({"rrrr", "rrrr", "rBrB"});
        CGameState& state = *m_pState;
        ref_ptr<CCollectedBonus> working = Collect(1, 2, kind);
        state.SetItem(1, 2, nullptr);
        ref_ptr<CCollectedBonus> flying = Collect(3, 2, 2044);
        state.SetItem(3, 2, nullptr);
        Activate(working, 1, 1, 0.0);
        state.collectedBonuses.push_back(flying);
        At(0.25);
        EXPECT_TRUE(state.UpdateCollectedBonuses(m_pClock, 0.25, 0.0)) << kind;
        m_Sounds.Take();
        state.CancelWithRightButton();
        EXPECT_EQ(state.heldBonus.Get(), working.Get()) << kind;
        EXPECT_TRUE(m_Sounds.Take().empty()) << kind;
        bool busy = true;
        for (double t = 0.375; t <= 3.0; t += 0.125)
        {
            At(t);
            busy = state.UpdateCollectedBonuses(m_pClock, t, 0.0) || state.AreCollectedBonusesBusy();
        }
        EXPECT_FALSE(busy) << kind;
        EXPECT_FALSE(working->m_pLink) << kind;
        EXPECT_FALSE(state.heldBonus) << kind;
        EXPECT_FALSE(state.GetItem(CCell(1, 1))) << kind << ": its target cell was hit";
        const auto& list = state.collectedBonuses;
        EXPECT_EQ(std::find(list.begin(), list.end(), working), list.end()) << kind;
        ASSERT_NE(std::find(list.begin(), list.end(), flying), list.end()) << kind;
        EXPECT_TRUE(flying->m_bDone) << kind;
        TearDown();
    }
}

TEST_F(CollectedBonuses, ALightningWhoseChoiceIsTakenAwayStillEndsAndLeavesTheList)
{
    // Whatever takes the choice away from a lightning at work (another bonus chosen, a new level's
    // list), it ends at two thirds of a second and takes itself out; the chosen bonus stays chosen.
    Board({"rrrr", "rrrr", "rBrB"});
    CGameState& state = *m_pState;
    ref_ptr<CCollectedBonus> lightning = Collect(1, 2, 2044);
    state.SetItem(1, 2, nullptr);
    Activate(lightning, 1, 1, 0.0);
    ref_ptr<CCollectedBonus> other = Owned(2043);
    state.collectedBonuses.push_back(other);
    state.heldBonus = other;
    At(0.25);
    EXPECT_TRUE(state.UpdateCollectedBonuses(m_pClock, 0.25, 0.0));
    At(0.75);
    EXPECT_FALSE(state.UpdateCollectedBonuses(m_pClock, 0.75, 0.0));
    EXPECT_FALSE(lightning->m_pLink);
    EXPECT_EQ(state.heldBonus.Get(), other.Get());
    ASSERT_EQ(state.collectedBonuses.size(), 1u);
    EXPECT_EQ(state.collectedBonuses[0].Get(), other.Get());
}
