// The lists of the game-state record: cells connected to a start cell, items leaving play with
// the removal curve, falling columns, the list edits and passes, the busy tests and the display
// slot numbers.
#include "BoardFixture.h"

#include <utility>

using namespace BoardTest;

namespace
{

class FieldLists : public BoardFixture
{
public:
    // Marks the cells of the rows whose character is 'D' as dynamite charges.
    void Charges(const std::vector<std::string>& rows)
    {
        Board(std::vector<std::string>(rows.size(), std::string(rows[0].size(), '.')));
        for (int y = 0; y < int(rows.size()); ++y)
            for (int x = 0; x < int(rows[size_t(y)].size()); ++x)
                Ground(x, y).m_bDynamite = rows[size_t(y)][size_t(x)] == 'D';
    }
};

bool AnyCell(const CGameState&, const CCell&, int extra)
{
    return extra == 0;
}

} // namespace

TEST_F(FieldLists, ConnectedCellsComeBreadthFirstFromTheStartEachOnce)
{
    // Every cell qualifies: from the centre of a 3 x 3 field the neighbours come right, left,
    // down, up, then theirs in the same order.
    Board({"...", "...", "..."});
    EXPECT_EQ(m_pState->CollectConnectedCells(CCell(1, 1), &AnyCell),
              (std::vector<CCell>{CCell(1, 1), CCell(2, 1), CCell(0, 1), CCell(1, 2), CCell(1, 0), CCell(2, 2),
                                  CCell(2, 0), CCell(0, 2), CCell(0, 0)}));

    Charges({".DD..", ".D..D", "DDD.D", "....."});
    struct SCase
    {
        CCell start;
        std::vector<CCell> cells;
    } cases[] = {
        // A charge: its group in breadth-first order; the group on the right stays.
        {CCell(1, 1), {CCell(1, 1), CCell(1, 2), CCell(1, 0), CCell(2, 2), CCell(0, 2), CCell(2, 0)}},
        // The start cell is not tested: a plain cell beside charges reaches them.
        {CCell(3, 1), {CCell(3, 1), CCell(4, 1), CCell(4, 2)}},
        {CCell(3, 3), {CCell(3, 3)}},
        // A corner start reaches only cells inside the field.
        {CCell(4, 2), {CCell(4, 2), CCell(4, 1)}},
    };
    for (const SCase& c : cases)
    {
        std::vector<CCell> cells = {CCell(9, 9)};
        m_pState->CollectDynamiteCells(c.start, cells);
        EXPECT_EQ(cells, c.cells) << c.start.x << "," << c.start.y;
    }
}

TEST_F(FieldLists, ARingOfChargesIsCollectedOnceAroundFromBothSides)
{
    Charges({"DDD", "D.D", "DDD"});
    std::vector<CCell> cells;
    m_pState->CollectDynamiteCells(CCell(0, 0), cells);
    EXPECT_EQ(cells, (std::vector<CCell>{CCell(0, 0), CCell(1, 0), CCell(0, 1), CCell(2, 0), CCell(0, 2),
                                         CCell(2, 1), CCell(1, 2), CCell(2, 2)}));
}

TEST_F(FieldLists, ARemovedItemKeepsItsCellAndTimeAndJoinsTheListInOrder)
{
    Board({"rb", "br"});
    CGameState& state = *m_pState;
    ref_ptr<CFieldItem> first = state.GetItem(CCell(1, 0));
    ref_ptr<CFieldItem> second = state.GetItem(CCell(0, 1));
    state.SetItemRemoved(first, CCell(1, 0), 2.5);
    state.SetItemRemoved(nullptr, CCell(0, 0), 3.0);
    state.SetItemRemoved(second, CCell(0, 1), 3.25);
    ASSERT_EQ(state.destroyingItems.size(), 2u);
    EXPECT_EQ(state.destroyingItems[0].Get(), first.Get());
    EXPECT_EQ(state.destroyingItems[1].Get(), second.Get());
    EXPECT_TRUE(first->m_bRemoved);
    EXPECT_EQ(first->m_dRemoveTime, 2.5);
    EXPECT_EQ(std::make_pair(first->m_nLastCellX, first->m_nLastCellY), std::make_pair(1, 0));
    EXPECT_EQ(std::make_pair(second->m_nLastCellX, second->m_nLastCellY), std::make_pair(0, 1));
    EXPECT_EQ(second->m_dRemoveTime, 3.25);
    // The cell itself is the caller's to empty.
    EXPECT_EQ(state.GetItem(CCell(1, 0)).Get(), first.Get());
}

TEST_F(FieldLists, TheRemovalCurveRampsOverTheDestroyTimeAndANewOneReplacesIt)
{
    m_Settings.InsertFloat("item_destroy_time", 0.4f);
    CGameState& state = *m_pState;
    state.StartRemoveCurve(10.0);
    ref_ptr<CTimeObject> first = state.itemDestroyCurve;
    ASSERT_TRUE(first);
    auto* curve = dynamic_cast<CEasyCurve*>(first.Get());
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetParent(), nullptr);
    struct SPoint
    {
        double time;
        float value;
    } points[] = {{9.0, 0.0f}, {10.0, 0.0f}, {10.1, 0.25f}, {10.2, 0.5f}, {10.3, 0.75f}, {10.5, 1.0f}};
    for (const SPoint& p : points)
    {
        curve->Update(p.time, 0.0);
        EXPECT_NEAR(curve->GetValue(), p.value, 1e-5) << p.time;
    }
    state.StartRemoveCurve(11.0);
    EXPECT_NE(state.itemDestroyCurve.Get(), first.Get());
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(state.itemDestroyCurve->GetStart(), 11.0);

    CGameSettings empty;
    state.settings = &empty;
    EXPECT_THROW(state.StartRemoveCurve(12.0), Engine::CException);
}
