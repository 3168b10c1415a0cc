// Falling columns on small boards: the columns the builder records, the fall and bounce taking
// the same time for every distance, the refill avoiding kinds and dealing bonuses on the cells of
// the map's bonus layers, the landing into the cell layer and the glass cube a long fall breaks.
#include "MatchFixture.h"

#include "engine/mapfile/MapFileManager.h"
#include "tools/MapBuilder.h"

#include <cmath>
#include <functional>

using namespace BoardTest;

namespace
{

class Falls : public MatchFixture
{
public:
    // Marks the cells written 'x' as matched and empties them, as the match resolution does.
    void RemoveMarked(const std::vector<std::string>& marks)
    {
        for (size_t y = 0; y < marks.size(); ++y)
        {
            for (size_t x = 0; x < marks[y].size(); ++x)
            {
                if (marks[y][x] == 'x')
                    Item(int(x), int(y)).m_bMatched = true;
            }
        }
        m_pState->BuildFallingColumns();
        for (size_t y = 0; y < marks.size(); ++y)
        {
            for (size_t x = 0; x < marks[y].size(); ++x)
            {
                if (marks[y][x] == 'x')
                    m_pState->SetItem(int(x), int(y), nullptr);
            }
        }
    }

    // Ticks of 1/60 s until nothing falls (at most five seconds); the ticks taken.
    int Fall(bool* broke = nullptr)
    {
        int ticks = 0;
        while (!m_pState->fallingColumns.empty() && ticks < 300)
        {
            Advance(1.0 / 60.0);
            const bool b = m_pState->UpdateFallingColumns(m_pRoot.Get());
            if (broke)
                *broke = *broke || b;
            ++ticks;
        }
        return ticks;
    }

    std::vector<std::vector<int>> Columns() const
    {
        std::vector<std::vector<int>> result;
        for (const ref_ptr<CFallingColumn>& c : m_pState->fallingColumns)
            result.push_back({c->m_nColumn, c->m_nTopRow, c->m_nCount, c->m_nDrop});
        return result;
    }

    // A map of the size with the named bonus layers covering every cell.
    void BonusMap(int width, int height, const std::vector<int>& layers)
    {
        std::string description = "file " + LibraryPath() + "\nsprite way\n";
        for (int k : layers)
        {
            description += "layer bonus" + std::to_string(k) + " " + std::to_string(width) + " " +
                           std::to_string(height) + " 40 30\n";
            for (int y = 0; y < height; ++y)
            {
                description += "row";
                for (int x = 0; x < width; ++x)
                    description += " way";
                description += "\n";
            }
        }
        const std::vector<uint8_t> bytes = MapBuild::BuildMap(description);
        const std::string name = "map/bonus" + std::to_string(++m_nMaps) + ".map";
        m_Folder.Write(name, std::string(bytes.begin(), bytes.end()));
        m_pState->map = m_Graphics.GetMapFileManager()->GetMapFile(name.c_str());
        ASSERT_TRUE(m_pState->map);
    }

    int m_nMaps = 0;
};

} // namespace

TEST_F(Falls, BuilderRecordsRunsGapsAndBarriersLowestFirst)
{
    struct SCase
    {
        const char* name;
        std::vector<std::string> rows;
        std::vector<std::string> marks;
        std::vector<std::vector<int>> columns;
    } cases[] = {
        {"three matched in a column", {"0", "1", "2", "2", "2", "3"}, {".", ".", "x", "x", "x", "."}, {{0, 0, 2, 3}}},
        {"gap at the bottom row", {"0", "2", "2"}, {".", "x", "x"}, {{0, 0, 1, 2}}},
        {"gap at the top", {"2", "1"}, {"x", "."}, {{0, 0, 0, 1}}},
        {"two gaps, lowest first", {"0", "2", "1", "2"}, {".", "x", ".", "x"}, {{0, 2, 1, 1}, {0, 0, 1, 1}}},
        {"glass cube holds the run above", {"0", "2", "G", "1"}, {".", "x", ".", "."}, {{0, 0, 1, 1}}},
        {"gap under a glass cube", {"G", "2", "1"}, {".", "x", "."}, {{0, 1, 0, 1}}},
        {"a hole stays empty", {"0", "#", "1"}, {".", ".", "."}, {}},
        {"a wall stays empty", {"0", "=", "1"}, {".", ".", "."}, {}},
        {"holes and walls at the edges", {"#0=", "010", "=0#"}, {"...", "...", "..."}, {}},
        {"hole holds the run above", {"0", "2", "#", "1"}, {".", "x", ".", "."}, {{0, 0, 1, 1}}},
        {"gap under a hole", {"#", "2", "1"}, {".", "x", "."}, {{0, 1, 0, 1}}},
        {"gap under a wall", {"0", "=", "2"}, {".", ".", "x"}, {{0, 2, 0, 1}}},
        {"a cell without a figures area stays empty", {"0", "_", "1"}, {".", ".", "."}, {}},
        {"a cell without a figures area holds the run above", {"0", "2", "_", "1"}, {".", "x", ".", "."},
         {{0, 0, 1, 1}}},
        {"gap under a cell without a figures area", {"0", "_", "2"}, {".", ".", "x"}, {{0, 2, 0, 1}}},
        {"nothing free", {"0", "1"}, {".", "."}, {}},
        {"two field columns", {"02", "20"}, {".x", "x."}, {{0, 0, 1, 1}, {1, 0, 0, 1}}},
    };
    for (const SCase& c : cases)
    {
        SetUp();
        Field(c.rows);
        RemoveMarked(c.marks);
        EXPECT_EQ(Columns(), c.columns) << c.name;
        for (const ref_ptr<CFallingColumn>& column : m_pState->fallingColumns)
        {
            EXPECT_TRUE(column->m_bRefill) << c.name;
            for (int y = column->m_nTopRow; y < column->m_nTopRow + column->m_nCount + column->m_nDrop; ++y)
                EXPECT_TRUE(Blocked(column->m_nColumn, y)) << c.name << " row " << y;
        }
    }
}

TEST_F(Falls, BarriersStopTheFall)
{
    struct SCase
    {
        const char* name;
        std::function<void(Falls&)> change;
    } cases[] = {
        {"stone", [](Falls& t) { t.Ground(0, 1).m_bStone = true; }},
        {"rock", [](Falls& t) { t.Ground(0, 1).m_bRock = true; }},
        {"dynamite", [](Falls& t) { t.Ground(0, 1).m_bDynamite = true; }},
        {"lattice", [](Falls& t) { t.Ground(0, 1).m_bLattice = true; }},
        {"fire", [](Falls& t) { t.Ground(0, 1).m_bFire = true; }},
        {"web", [](Falls& t) { t.Ground(0, 1).m_bWeb = true; }},
        {"reserved", [](Falls& t) { t.Block(0, 1); }},
        {"occupied", [](Falls& t) { t.Ground(0, 1).m_bOccupied = true; }},
        {"door", [](Falls& t) { t.Ground(0, 1).m_nDoorDX = 0; }},
        {"item in a swap", [](Falls& t) { t.Item(0, 1).m_bInSwap = true; }},
        {"encased item", [](Falls& t) { t.Item(0, 1).m_bEncased = true; }},
        {"item in earth", [](Falls& t) { t.Item(0, 1).m_bOnEarth = true; }},
    };
    for (const SCase& c : cases)
    {
        SetUp();
        Field({"0", "1", "2"});
        c.change(*this);
        RemoveMarked({".", ".", "x"});
        // The barrier's cell stays; only the gap under it refills.
        EXPECT_EQ(Columns(), (std::vector<std::vector<int>>{{0, 2, 0, 1}})) << c.name;
    }
}

// A column's reservation belongs to its cell: a ground read again (it changed while the column
// held the cell) leaves it; the column freeing the cell, a new ground in the cell or new grounds
// for the field clear it; a cell without a ground has none.
TEST_F(Falls, AReservationStaysWithItsCellUntilTheColumnFreesIt)
{
    Field({"0", "1", "2"});
    Block(0, 1);
    Ground(0, 1).m_bFire = true;
    Ground(0, 1).m_bFire = false;
    EXPECT_TRUE(Blocked(0, 1));
    RemoveMarked({".", ".", "x"});
    EXPECT_EQ(Columns(), (std::vector<std::vector<int>>{{0, 2, 0, 1}}));
    EXPECT_TRUE(m_pState->IsGroundFallBarrierAt(CGameState::CellIndex(CCell(0, 1))));

    m_pState->SetCellBlocked(CCell(0, 1), false);
    EXPECT_FALSE(Blocked(0, 1));
    EXPECT_FALSE(m_pState->IsGroundFallBarrierAt(CGameState::CellIndex(CCell(0, 1))));

    Block(0, 0);
    m_pState->ForgetGroundCells(true);
    EXPECT_FALSE(Blocked(0, 0));
    Block(0, 2);
    m_pState->SetStaticItem(0, 2, new CFieldStaticItem(m_pState.get(), m_pFigures.Get(), nullptr, nullptr));
    EXPECT_FALSE(Blocked(0, 2));

    m_pState->SetStaticItem(0, 0, nullptr);
    Block(0, 0);
    EXPECT_FALSE(Blocked(0, 0));
}

// Holes are no part of the field and walls hold no item: a run falls onto them, not into them,
// the cells under them refill from their own row, and they stay empty for good.
TEST_F(Falls, HolesAndWallsStayEmptyAndHoldTheRunsAbove)
{
    // Column 0: a run of three over a hole; column 1: the same over a wall; column 2: a hole and
    // a wall with a gap under each.
    Field({"01#", "102", "23.", "23=", "23.", "#=1", "342"});
    ref_ptr<CFieldItem> top[2] = {m_pState->GetItem(CCell(0, 0)), m_pState->GetItem(CCell(1, 0))};
    ref_ptr<CFieldItem> second[2] = {m_pState->GetItem(CCell(0, 1)), m_pState->GetItem(CCell(1, 1))};
    ref_ptr<CFieldItem> bottom[3] = {m_pState->GetItem(CCell(0, 6)), m_pState->GetItem(CCell(1, 6)),
                                     m_pState->GetItem(CCell(2, 6))};
    RemoveMarked({"...", "...", "xx.", "xx.", "xx.", "...", "..."});
    EXPECT_EQ(Columns(), (std::vector<std::vector<int>>{{0, 0, 2, 3}, {1, 0, 2, 3}, {2, 4, 0, 1}, {2, 1, 1, 1}}));
    Fall();
    ASSERT_TRUE(m_pState->fallingColumns.empty());
    for (int x = 0; x < 2; ++x)
    {
        EXPECT_EQ(m_pState->GetItem(CCell(x, 3)), top[x]) << x;
        EXPECT_EQ(m_pState->GetItem(CCell(x, 4)), second[x]) << x;
        for (int y = 0; y < 3; ++y)
            EXPECT_TRUE(IsLive(m_pState->GetItem(CCell(x, y)))) << x << "," << y;
    }
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(m_pState->GetItem(CCell(x, 6)), bottom[x]) << x;
    for (const CCell& empty : {CCell(0, 5), CCell(1, 5), CCell(2, 0), CCell(2, 3)})
        EXPECT_FALSE(m_pState->GetItem(empty)) << empty.x << "," << empty.y;
    for (const CCell& refilled : {CCell(2, 1), CCell(2, 2), CCell(2, 4), CCell(2, 5)})
        EXPECT_TRUE(IsLive(m_pState->GetItem(refilled))) << refilled.x << "," << refilled.y;

    // The field at rest: the next tick's builder finds nothing to fill.
    m_pState->BuildFallingColumns();
    EXPECT_TRUE(m_pState->fallingColumns.empty());
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_FALSE(Blocked(x, y)) << x << "," << y;
}

TEST_F(Falls, ThreeMatchedItemsFallThreeRowsAndThreeNewItemsFadeIn)
{
    Field({"0", "1", "2", "2", "2", "3"});
    ref_ptr<CFieldItem> top = m_pState->GetItem(CCell(0, 0));
    ref_ptr<CFieldItem> second = m_pState->GetItem(CCell(0, 1));
    ref_ptr<CFieldItem> bottom = m_pState->GetItem(CCell(0, 5));
    RemoveMarked({".", ".", "x", "x", "x", "."});
    CGameState& state = *m_pState;

    Advance(0.0);
    state.UpdateFallingColumns(m_pRoot.Get());
    // The run and a refill column of three new items, both running.
    ASSERT_EQ(state.fallingColumns.size(), 2u);
    const CFallingColumn& refill = *state.fallingColumns[1];
    ASSERT_EQ(refill.m_NewItems.size(), 3u);
    // New items start two rows above the field ("fall_new_items") and fade in from there.
    EXPECT_FLOAT_EQ(refill.m_NewItems[0]->m_fPosY, -3 * CELL_HEIGHT);
    EXPECT_FLOAT_EQ(refill.m_NewItems[0]->m_fAlpha, 0.0f);
    ref_ptr<CFieldItem> lowestNew = refill.m_NewItems[0];

    m_Sounds.Take();
    Fall();
    EXPECT_TRUE(state.fallingColumns.empty());
    // One "collision", when the last column lands.
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play collision"});
    EXPECT_EQ(state.GetItem(CCell(0, 3)), top);
    EXPECT_EQ(state.GetItem(CCell(0, 4)), second);
    EXPECT_EQ(state.GetItem(CCell(0, 5)), bottom);
    EXPECT_EQ(state.GetItem(CCell(0, 2)), lowestNew);
    for (int y = 0; y < 6; ++y)
    {
        EXPECT_TRUE(IsLive(state.GetItem(CCell(0, y)))) << y;
        EXPECT_FALSE(Blocked(0, y)) << y;
    }
    EXPECT_FLOAT_EQ(top->m_fPosY, 3 * CELL_HEIGHT);
    EXPECT_FLOAT_EQ(lowestNew->m_fPosY, 2 * CELL_HEIGHT);
    EXPECT_FLOAT_EQ(lowestNew->m_fAlpha, 1.0f);
    // Each new item avoids the kind of the one created before it.
    for (int y = 0; y < 2; ++y)
        EXPECT_NE(Item(0, y).m_nKind, Item(0, y + 1).m_nKind) << y;
}

TEST_F(Falls, EveryFallTakesTheSameTime)
{
    std::vector<double> durations;
    for (int drop : {1, 6})
    {
        SetUp();
        std::vector<std::string> rows(7, "1");
        std::vector<std::string> marks(7, ".");
        for (int k = 0; k < drop; ++k)
            marks[size_t(6 - k)] = "x";
        Field(rows);
        RemoveMarked(marks);
        Advance(0.0);
        m_pState->UpdateFallingColumns(m_pRoot.Get());
        for (const ref_ptr<CFallingColumn>& column : m_pState->fallingColumns)
            durations.push_back(static_cast<Engine::KeyFramer::CBaseTimeSpan*>(column->m_pCurveList.Get())->GetDuration());
    }
    ASSERT_EQ(durations.size(), 4u);
    for (double d : durations)
        EXPECT_NEAR(d, durations[0], 1e-9);
    // A fall of sqrt(2 x 30 / 2000) s and a bounce of 5 % of the way up and down.
    const double fall = std::sqrt(2.0 * CELL_HEIGHT / 2000.0);
    EXPECT_NEAR(durations[0], fall * (1.0 + 2.0 * std::sqrt(0.05)), 1e-6);
}

TEST_F(Falls, GlassCubeBreaksUnderALongFallOnly)
{
    for (int drop : {1, 2})
    {
        SetUp();
        std::vector<std::string> rows = {"0", "2", "2", "G"};
        std::vector<std::string> marks = {".", ".", ".", "."};
        for (int k = 0; k < drop; ++k)
            marks[size_t(2 - k)] = "x";
        Field(rows);
        ref_ptr<CFieldItem> glass = m_pState->GetItem(CCell(0, 3));
        RemoveMarked(marks);
        bool broke = false;
        m_Sounds.Take();
        Fall(&broke);
        EXPECT_EQ(broke, drop == 2) << drop;
        EXPECT_EQ(m_Sounds.Take(), drop == 2 ? (std::vector<std::string>{"play glass2", "play collision"})
                                             : std::vector<std::string>{"play collision"})
            << drop;
        EXPECT_EQ(IsLive(m_pState->GetItem(CCell(0, 3))), drop == 1) << drop;
        EXPECT_EQ(Blocked(0, 3), drop == 2) << drop;
        if (drop == 2)
        {
            ASSERT_EQ(m_pState->destroyingItems.size(), 1u);
            EXPECT_EQ(m_pState->destroyingItems[0], glass);
            // The cube leaves with its own cell, which the destruction step frees.
            EXPECT_EQ(glass->m_nLastCellX, 0);
            EXPECT_EQ(glass->m_nLastCellY, 3);
        }
    }
}

TEST_F(Falls, RefillNeverTakesTheAvoidedKind)
{
    CGameState& state = *m_pState;
    for (int avoid = 0; avoid < 5; ++avoid)
    {
        int seen[5] = {};
        for (int i = 0; i < 500; ++i)
        {
            const int kind = state.CreateRefillItem(avoid)->m_nKind;
            ASSERT_GE(kind, 0);
            ASSERT_LT(kind, 5);
            ++seen[kind];
        }
        for (int k = 0; k < 5; ++k)
        {
            if (k == avoid)
                EXPECT_EQ(seen[k], 0) << avoid;
            else
                EXPECT_GT(seen[k], 80) << avoid << " " << k;
        }
    }
    int any[5] = {};
    for (int i = 0; i < 500; ++i)
        ++any[state.CreateRefillItem(-1)->m_nKind];
    for (int k = 0; k < 5; ++k)
        EXPECT_GT(any[k], 60) << k;
}

TEST_F(Falls, TwoBonusLayersGiveABonusTwoTimesInSeven)
{
    // One column of six cells under "bonus2" and "bonus5": each refill item becomes bonus 1 or 4
    // with probability 2 / (2 + 5).
    int bonuses = 0;
    int items = 0;
    int kinds[2] = {};
    for (int round = 0; round < 100; ++round)
    {
        SetUp();
        Engine::CRandom::GetInstance().Seed(1000u + uint32_t(round));
        Field({"0", "1", "2", "3", "4", "0"});
        BonusMap(1, 6, {2, 5});
        RemoveMarked({"x", "x", "x", "x", "x", "x"});
        Advance(0.0);
        m_pState->UpdateFallingColumns(m_pRoot.Get());
        for (const ref_ptr<CFallingColumn>& column : m_pState->fallingColumns)
        {
            for (const ref_ptr<CFieldItem>& item : column->m_NewItems)
            {
                ++items;
                if (!item->IsBonus())
                    continue;
                ++bonuses;
                ASSERT_TRUE(item->m_nKind == 2001 || item->m_nKind == 2004) << item->m_nKind;
                ++kinds[item->m_nKind == 2004 ? 1 : 0];
                EXPECT_EQ(item->m_pSprite, Sprite(item->m_nKind == 2001 ? "bonus2" : "bonus5"));
            }
        }
    }
    ASSERT_EQ(items, 600);
    EXPECT_NEAR(double(bonuses) / items, 2.0 / 7.0, 0.05);
    EXPECT_GT(kinds[0], 40);
    EXPECT_GT(kinds[1], 40);
}

TEST_F(Falls, NoNewRowsAboveTheFieldShowNewItemsAtOnce)
{
    m_Settings.m_Ints["fall_new_items"] = 0;
    Field({"0", "2"});
    RemoveMarked({".", "x"});
    Advance(0.0);
    m_pState->UpdateFallingColumns(m_pRoot.Get());
    ASSERT_EQ(m_pState->fallingColumns.size(), 2u);
    const CFieldItem& fresh = *m_pState->fallingColumns[1]->m_NewItems[0];
    EXPECT_FLOAT_EQ(fresh.m_fAlpha, 1.0f);
    Fall();
    EXPECT_TRUE(IsLive(m_pState->GetItem(CCell(0, 0))));
}
