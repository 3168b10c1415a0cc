// The lever and the obstacles it breaks: the stone or charge it chooses, the blast of connected
// charges over their 3 x 3 blocks, the lattices it opens, and the fire emitters that follow the
// scroll.
#include "EffectsFixture.h"

#include <algorithm>

using namespace BoardTest;

namespace
{

// Board fixture for the lever tests. Each test gets a clock whose elapsed time is 3.0 and a walker
// whose start delay the lever sets.
class Obstacles : public EffectsBoard
{
public:
    void SetUp() override
    {
        EffectsBoard::SetUp();
        m_Settings.InsertFloat("item_destroy_time", 0.4f);
        // The clock is advanced to 3.0 in one step of 0.1. Removed items take this elapsed time as
        // their removal time, while every pull passes 7.0 as the time that effects and the removal
        // curve start from.
        m_pClock = new Engine::KeyFramer::CEndlessTimeSpan(nullptr, 0.0);
        m_pClock->Update(3.0, 0.1);
        // The walker is rebuilt so that a start delay left by an earlier case does not carry over.
        // The table test calls SetUp once per case.
        m_Walker = CWalker(nullptr);
    }
    void TearDown() override
    {
        m_pClock.Reset();
        EffectsBoard::TearDown();
    }

    // A resting stone at the cell, appended to the record's list.
    ref_ptr<CStone> AddStone(int x, int y)
    {
        ref_ptr<CStone> stone = new CStone(1, m_pState.get(), 1, nullptr, 1, 0, x, y);
        m_pState->stones.push_back(stone);
        return stone;
    }
    // Every pull is made at time 7.0 with the fixture's walker and clock. The stones, charges and
    // lattices it acts on are found by the state itself.
    void Pull(int x, int y) { m_pState->PullLever(m_Walker, m_pClock, x, y, 7.0); }
    // A cell counts as removed when the state holds no item for it. A cell that was empty from the
    // start therefore also reads as removed.
    bool Removed(int x, int y) const { return !m_pState->GetItem(CCell(x, y)); }

    ref_ptr<CTimeObject> m_pClock;
    CWalker m_Walker{nullptr};
};

} // namespace

TEST_F(Obstacles, TheLeverChoosesTheNearestRestingStoneUnlessAChargeIsStrictlyNearer)
{
    // Stones are listed in the order they are appended, because a tie in distance is broken by
    // that order in favour of the later stone.
    struct SCase
    {
        const char* name;
        std::vector<CCell> stones;      // in list order
        std::vector<bool> resting;      // per stone: neither rolled nor ordered
        std::vector<CCell> charges;
        int startedStone;               // index of the stone ordered to roll, -1 none
        bool exploded;
    } cases[] = {
        {"stone and charge at the same distance", {CCell(0, 2)}, {true}, {CCell(4, 2)}, 0, false},
        {"charge one cell nearer", {CCell(0, 2)}, {true}, {CCell(3, 2)}, -1, true},
        {"two stones at the same distance: the later one", {CCell(1, 1), CCell(3, 1)}, {true, true}, {}, 1, false},
        {"the nearer stone", {CCell(0, 0), CCell(2, 1)}, {true, true}, {}, 1, false},
        {"a rolled or ordered stone is passed over", {CCell(0, 0), CCell(2, 1)}, {true, false}, {}, 0, false},
        {"no resting stone: the charge far away", {CCell(2, 1)}, {false}, {CCell(0, 0)}, -1, true},
    };
    for (const SCase& c : cases)
    {
        // Each case rebuilds the fixture, so no stone, charge, sound or walker delay from the
        // previous case remains.
        SetUp();
        Board({"rrrrr", "rrrrr", "rrrrr"});
        std::vector<ref_ptr<CStone>> stones;
        for (size_t i = 0; i < c.stones.size(); ++i)
        {
            stones.push_back(AddStone(c.stones[i].x, c.stones[i].y));
            // A stone that isn't resting is marked as rolled at an even index and as ordered to
            // roll at an odd one. Both kinds of passed-over stone therefore occur across the
            // cases.
            stones.back()->m_bRolled = !c.resting[i] && i % 2 == 0;
            stones.back()->m_bStartRoll = !c.resting[i] && i % 2 == 1;
        }
        for (const CCell& charge : c.charges)
            Ground(charge.x, charge.y).m_bDynamite = true;
        // Pulled from (2, 2). In the first case the stone at (0, 2) and the charge at (4, 2) are
        // both two cells away, so the stone wins the tie. Moving the charge to (3, 2) makes it
        // strictly nearer, and it explodes instead.
        Pull(2, 2);
        for (size_t i = 0; i < stones.size(); ++i)
        {
            // Only resting stones are checked, because a non-resting stone at an odd index already
            // had its roll flag set by the setup.
            if (c.resting[i])
            {
                EXPECT_EQ(stones[i]->m_bStartRoll, int(i) == c.startedStone) << c.name << " stone " << i;
            }
        }
        for (const CCell& charge : c.charges)
            EXPECT_EQ(Ground(charge.x, charge.y).m_bDynamite, !c.exploded) << c.name;
        EXPECT_EQ(m_Sounds.Take(), c.exploded ? std::vector<std::string>{"play dynamite_explosion"}
                                              : std::vector<std::string>{})
            << c.name;
        // The walker waits 0.5 after an explosion and 1.0 after a stone is set rolling.
        EXPECT_EQ(m_Walker.m_fStartDelay, c.exploded ? 0.5f : 1.0f) << c.name;
        TearDown();
    }
}

TEST_F(Obstacles, ALeverWithNothingToPullChangesNothingAndLetsTheClockGo)
{
    Board({"rrr", "rrr"});
    // The clock's reference count is taken before the pull. An equal count afterwards shows the
    // state kept no reference to the clock when it found nothing to act on.
    const auto before = m_pClock->GetRefCount();
    Pull(1, 1);
    EXPECT_EQ(m_pClock->GetRefCount(), before);
    EXPECT_TRUE(m_Sounds.Take().empty());
    EXPECT_TRUE(TakeEffects().empty());
    EXPECT_TRUE(m_pState->destroyingItems.empty());
    // With no item removed, no removal curve is created.
    EXPECT_FALSE(m_pState->itemDestroyCurve);
}

TEST_F(Obstacles, ConnectedChargesClearTheirBlocksOnceAndSpareBonusesAndSpecialItems)
{
    // Charges at (1, 1) and (2, 1); a bonus on earth at (3, 0), a special item at (0, 2), a glass
    // cube at (3, 2); cell (0, 0) a hole with two layers left, (3, 1) a stone block and a lattice;
    // column 4 lies outside both blocks.
    Board({"#rrBr", "rrrrr", "SrrGr", "rrrrr"});
    // The two charges' 3 x 3 blocks cover columns 0 to 2 and 1 to 3 of rows 0 to 2, twelve cells
    // together. Columns 1 and 2 lie in both blocks.
    Ground(1, 1).m_bDynamite = true;
    Ground(2, 1).m_bDynamite = true;
    Item(3, 0).m_bOnEarth = true;
    Item(1, 2).m_bOnEarth = true;
    Ground(0, 0).m_nClearCount = 2;
    Ground(3, 1).m_bStone = true;
    Ground(3, 1).m_bLattice = true;
    // The item at (2, 0) lies in both blocks and is kept here to check that it is queued for
    // removal only once.
    const ref_ptr<CFieldItem> overlap = m_pState->GetItem(CCell(2, 0));
    Pull(1, 3);

    EXPECT_EQ(m_Walker.m_fStartDelay, 0.5f);
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 5; ++x)
        {
            // inBlock is the union of both blocks. kept marks the bonus at (3, 0) and the special
            // item at (0, 2), the two items a blast spares.
            const bool inBlock = x <= 3 && y <= 2;
            const bool kept = (x == 3 && y == 0) || (x == 0 && y == 2);
            EXPECT_EQ(Removed(x, y), (inBlock && !kept) || (x == 0 && y == 0)) << x << "," << y;
        }
    }
    // The bonus stays but loses its earth, which gives the earth effect at (3, 0). The hole's
    // clear count drops from 2 to 1, and the cell is no longer a hole.
    EXPECT_TRUE(Item(3, 0).IsBonus());
    EXPECT_FALSE(Item(3, 0).m_bOnEarth);
    EXPECT_FALSE(Ground(0, 0).m_bHole);
    EXPECT_EQ(Ground(0, 0).m_nClearCount, 1);
    EXPECT_FALSE(Ground(3, 1).m_bStone);
    // The blast clears the lattice on the stone block, yet the effect and sound lists below
    // contain no lattice entry.
    EXPECT_FALSE(Ground(3, 1).m_bLattice);
    EXPECT_FALSE(Ground(1, 1).m_bDynamite);
    EXPECT_FALSE(Ground(2, 1).m_bDynamite);

    // Each removed item once, with the clock's elapsed time and the cell it left.
    const auto& removed = m_pState->destroyingItems;
    // Twelve covered cells, less the two spared items and the itemless hole at (0, 0), leave nine
    // removed items.
    EXPECT_EQ(removed.size(), 9u);
    EXPECT_EQ(std::count(removed.begin(), removed.end(), overlap), 1);
    for (const ref_ptr<CFieldItem>& item : removed)
    {
        EXPECT_TRUE(item->m_bRemoved);
        EXPECT_EQ(item->m_dRemoveTime, 3.0);
    }
    EXPECT_EQ(overlap->m_nLastCellX, 2);
    EXPECT_EQ(overlap->m_nLastCellY, 0);
    ASSERT_TRUE(m_pState->itemDestroyCurve);
    // The removal curve starts at the pull time, 7.0, not at the clock's elapsed 3.0.
    EXPECT_EQ(m_pState->itemDestroyCurve->GetStart(), 7.0);

    // The first charge's block row by row, then the second's.
    EXPECT_EQ(TakeEffects(), (std::vector<std::string>{"dynamite at 60,45 from 7", "earth at 60,75 from 7",
                                                       "dynamite at 100,45 from 7", "earth at 140,15 from 7",
                                                       "stone at 140,45 from 7"}));
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play dynamite_explosion"});
}

TEST_F(Obstacles, ABlastAtTheCornerTouchesOnlyTheFourCellsInside)
{
    Board({"rrr", "rrr", "rrr"});
    Ground(2, 2).m_bDynamite = true;
    // A charge at the corner (2, 2) reaches only columns and rows 1 to 2. That makes four cells,
    // the charge's own included, and all four items are removed.
    Pull(0, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Removed(x, y), x >= 1 && y >= 1) << x << "," << y;
    EXPECT_EQ(m_pState->destroyingItems.size(), 4u);
}

TEST_F(Obstacles, ABlastOfOnlySparedItemsStartsNoRemovalCurve)
{
    Board({"BSB"});
    // The charge's block covers all three cells, and each holds a bonus or a special item. Nothing
    // is removed, but the explosion sound still plays.
    Ground(1, 0).m_bDynamite = true;
    Pull(1, 0);
    EXPECT_TRUE(m_pState->destroyingItems.empty());
    EXPECT_FALSE(m_pState->itemDestroyCurve);
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play dynamite_explosion"});
}

TEST_F(Obstacles, EveryPullOpensTheFirstLatticeOfEachRow)
{
    Board({"rrrr", "rrrr", "rrrr"});
    for (const CCell& cell : {CCell(1, 0), CCell(3, 0), CCell(2, 2)})
        Ground(cell.x, cell.y).m_bLattice = true;
    // A pull with no stone or charge still opens lattices. In row 0 it opens (1, 0) and leaves (3,
    // 0); in row 2 it opens (2, 2).
    Pull(0, 0);
    EXPECT_FALSE(Ground(1, 0).m_bLattice);
    EXPECT_TRUE(Ground(3, 0).m_bLattice);
    EXPECT_FALSE(Ground(2, 2).m_bLattice);
    EXPECT_EQ(TakeEffects(), (std::vector<std::string>{"lattice at 60,15 from 7", "lattice at 100,75 from 7"}));
    EXPECT_EQ(m_Sounds.Take(), (std::vector<std::string>{"play lattice", "play lattice"}));
    EXPECT_EQ(m_Sounds.lastPlay.volume, 1.0f);
    EXPECT_FALSE(m_Sounds.lastPlay.loop);
    // The second pull finds (3, 0) now first in row 0 and opens it.
    Pull(0, 0);
    EXPECT_FALSE(Ground(3, 0).m_bLattice);
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play lattice"});
}

TEST_F(Obstacles, CellEffectsStartAtTheCellCentreOnTheScreen)
{
    Board({"rrr", "rrr"});
    // Cells are 40 x 30. With scroll (-10, 4), cell (0, 0)'s centre (20, 15) is drawn at (10, 19),
    // and cell (2, 1)'s centre (100, 45) at (90, 49).
    m_pState->scrollOffset = Engine::Geometry::CVector2(-10.0f, 4.0f);
    m_pState->PlayWebOffEffect(0, 0, 1.0);
    m_pState->PlayGrassOffEffect(1, 0, 2.0);
    m_pState->PlayFireOffEffect(2, 1, 3.0);
    m_pState->PlayEarthEffect(0, 1, 4.0);
    m_pState->PlayStoneEffect(1, 1, 5.0);
    EXPECT_EQ(TakeEffects(),
              (std::vector<std::string>{"web_off at 10,19 from 1", "travka_off at 50,19 from 2",
                                        "fire_off at 90,49 from 3", "earth at 10,49 from 4",
                                        "stone at 50,49 from 5"}));
}

TEST_F(Obstacles, FireEmittersOfBurningCellsTakeTheScrollOffset)
{
    Board({"rrr"});
    // Three emitters are set up: one on a burning cell, one on a cell that isn't burning, and one
    // on a burning cell whose emitter is removed from the field effects before the pass.
    ref_ptr<Engine::Particles::CZeltParticleEmitter> burning = m_pState->fieldEffects->CreateEmitter("fire", 0.0f);
    ref_ptr<Engine::Particles::CZeltParticleEmitter> out = m_pState->fieldEffects->CreateEmitter("fire", 0.0f);
    ref_ptr<Engine::Particles::CZeltParticleEmitter> gone = m_pState->fieldEffects->CreateEmitter("fire", 0.0f);
    Ground(0, 0).m_bFire = true;
    Ground(0, 0).SetFireEmitter(burning.Get());
    Ground(1, 0).SetFireEmitter(out.Get());
    Ground(2, 0).m_bFire = true;
    Ground(2, 0).SetFireEmitter(gone.Get());
    m_pState->fieldEffects->RemoveEmitter(gone);
    m_pState->scrollOffset = Engine::Geometry::CVector2(-25.0f, 12.0f);
    m_pState->PlaceFireEmitters();
    // z starts at 1 so that reading 0 back shows the pass set the depth to zero.
    float x = 0, y = 0, z = 1;
    burning->GetEmitter()->GetOffset(x, y, z);
    EXPECT_EQ(x, -25.0f);
    EXPECT_EQ(y, 12.0f);
    EXPECT_EQ(z, 0.0f);
    // The emitter of the cell that isn't burning keeps its zero offset.
    out->GetEmitter()->GetOffset(x, y, z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

// The pass skips a record none of whose static items was given an emitter: a cell that receives a
// static item already burning, made for no record, still counts.
TEST_F(Obstacles, AStaticItemPlacedWithItsFireEmitterTakesTheScrollOffset)
{
    Board({"rr"});
    ref_ptr<Engine::Particles::CZeltParticleEmitter> fire = m_pState->fieldEffects->CreateEmitter("fire", 0.0f);
    ref_ptr<CFieldStaticItem> burning = new CFieldStaticItem(nullptr, m_pFigures.Get(), nullptr, nullptr);
    burning->m_bFire = true;
    burning->SetFireEmitter(fire.Get());
    m_pState->scrollOffset = Engine::Geometry::CVector2(-25.0f, 12.0f);
    m_pState->PlaceFireEmitters();
    float x = 0, y = 0, z = 1;
    fire->GetEmitter()->GetOffset(x, y, z);
    EXPECT_EQ(x, 0.0f);
    // Once placed at (1, 0) while burning, the item's emitter is reached by the pass and takes the
    // scroll offset.
    m_pState->SetStaticItem(1, 0, burning.Get());
    m_pState->PlaceFireEmitters();
    fire->GetEmitter()->GetOffset(x, y, z);
    EXPECT_EQ(x, -25.0f);
    EXPECT_EQ(y, 12.0f);
}
