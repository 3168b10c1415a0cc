// The lists of the game-state record: cells connected to a start cell, items leaving play with
// the removal curve, falling columns, the list edits and passes, the busy tests and the display
// slot numbers.
#include "BoardFixture.h"

#include <utility>

using namespace BoardTest;

namespace
{

// The fixture adds a helper that builds a board of blank cells and marks some of them as charges.
class FieldLists : public BoardFixture
{
public:
    // Marks the cells of the rows whose character is 'D' as dynamite charges.
    void Charges(const std::vector<std::string>& rows)
    {
        // Every row is taken to be as wide as the first, and rows must not be empty, because
        // rows[0] sets the width.
        Board(std::vector<std::string>(rows.size(), std::string(rows[0].size(), '.')));
        for (int y = 0; y < int(rows.size()); ++y)
            for (int x = 0; x < int(rows[size_t(y)].size()); ++x)
                Ground(x, y).m_bDynamite = rows[size_t(y)][size_t(x)] == 'D';
    }
};

// A predicate that accepts every cell, as long as the extra value passed with it is 0.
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
    // Each cell appears once even though most of them can be reached from more than one neighbour.
    EXPECT_EQ(m_pState->CollectConnectedCells(CCell(1, 1), &AnyCell),
              (std::vector<CCell>{CCell(1, 1), CCell(2, 1), CCell(0, 1), CCell(1, 2), CCell(1, 0), CCell(2, 2),
                                  CCell(2, 0), CCell(0, 2), CCell(0, 0)}));

    // There are two groups of charges: the left group is joined through (1, 1) and (1, 2), and the
    // right group is (4, 1) with (4, 2).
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
        // The (9, 9) placed in the vector first is absent from every expected list, so the call
        // clears the vector before filling it.
        std::vector<CCell> cells = {CCell(9, 9)};
        m_pState->CollectDynamiteCells(c.start, cells);
        EXPECT_EQ(cells, c.cells) << c.start.x << "," << c.start.y;
    }
}

TEST_F(FieldLists, ARingOfChargesIsCollectedOnceAroundFromBothSides)
{
    // Both arms of the ring reach (2, 2), but it is collected only once, from the arm that gets
    // there first.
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
    // A null item is skipped and does not enter the list.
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
    // With a destroy time of 0.4 s the curve rises by 0.25 every 0.1 s from its start.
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
    // A second start replaces the curve; the old one's count falls to 1, the test's own reference,
    // so the state no longer holds it.
    state.StartRemoveCurve(11.0);
    EXPECT_NE(state.itemDestroyCurve.Get(), first.Get());
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(state.itemDestroyCurve->GetStart(), 11.0);

    CGameSettings empty;
    // Settings without "item_destroy_time" make the start throw.
    state.settings = &empty;
    EXPECT_THROW(state.StartRemoveCurve(12.0), Engine::CException);
}

TEST_F(FieldLists, SlotNumbersReuseGivenBackNumbersOldestFirstAndIgnoreNumbersNotInUse)
{
    CGameState& state = *m_pState;
    EXPECT_EQ(state.AllocateSlotNumber(), 0);
    EXPECT_EQ(state.AllocateSlotNumber(), 1);
    EXPECT_EQ(state.AllocateSlotNumber(), 2);
    state.ReleaseSlotNumber(1);
    // A released number is handed out again before any new one.
    EXPECT_EQ(state.AllocateSlotNumber(), 1);
    state.ReleaseSlotNumber(2);
    state.ReleaseSlotNumber(0);
    // Numbers given back are reused in the order they were released, 2 then 0, and only then does
    // counting go on at 3.
    EXPECT_EQ(state.AllocateSlotNumber(), 2);
    EXPECT_EQ(state.AllocateSlotNumber(), 0);
    EXPECT_EQ(state.AllocateSlotNumber(), 3);

    // A number released twice, or never handed out, is not handed out twice later.
    state.ReleaseSlotNumber(3);
    state.ReleaseSlotNumber(3);
    state.ReleaseSlotNumber(7);
    // A second release of 3 and a release of 7, which was never handed out, both leave 3 as the
    // only free number.
    EXPECT_EQ(state.freeToolBarSlots, std::vector<int>{3});
    std::vector<int> handed = {state.AllocateSlotNumber(), state.AllocateSlotNumber(), state.AllocateSlotNumber()};
    EXPECT_EQ(handed, (std::vector<int>{3, 4, 5}));

    // Clearing forgets both lists, so numbering starts again at 0.
    state.ClearSlotNumbers();
    EXPECT_TRUE(state.freeToolBarSlots.empty());
    EXPECT_TRUE(state.usedToolBarSlots.empty());
    EXPECT_EQ(state.AllocateSlotNumber(), 0);
}

TEST_F(FieldLists, AFallingColumnGuardsTheCellsItWillPass)
{
    Board({"rrr", "rrr", "rrr", "rrr", "rrr", "rrr", "rrr"});
    ref_ptr<CFallingColumn> column = new CFallingColumn();
    column->m_nColumn = 1;
    column->m_nTopRow = 1;
    column->m_nCount = 2;
    column->m_nDrop = 3;
    // Reserving blocks the column from its top row through the rows it will fall: top 1 + count 2
    // + drop 3 − 1 = row 5; other columns stay open.
    m_pState->ReserveFallingColumn(column);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Blocked(x, y), x == 1 && y >= 1 && y <= 5) << x << "," << y;
    // Adding is a separate step that only appends the column to the list.
    m_pState->AddFallingColumn(column);
    ASSERT_EQ(m_pState->fallingColumns.size(), 1u);
    EXPECT_EQ(m_pState->fallingColumns[0].Get(), column.Get());
}

TEST_F(FieldLists, ListEditsEraseTheSameObjectAndKeepTheOrder)
{
    CGameState& state = *m_pState;
    auto tool = [&](int kind) { return ref_ptr<CCollectedTool>(new CCollectedTool(nullptr, &state, kind, 0, 0, 0, 0, 0)); };
    ref_ptr<CCollectedTool> a = tool(46), b = tool(47), c = tool(48), stranger = tool(49);
    for (const auto& t : {a, b, c})
        state.AddCollectedTool(t);
    // A tool that is not in the list, and null when no empty element is present, both leave the
    // list unchanged.
    state.RemoveCollectedTool(stranger);
    state.RemoveCollectedTool(nullptr);
    EXPECT_EQ(state.collectedTools.size(), 3u);
    state.RemoveCollectedTool(b);
    ASSERT_EQ(state.collectedTools.size(), 2u);
    EXPECT_EQ(state.collectedTools[0].Get(), a.Get());
    EXPECT_EQ(state.collectedTools[1].Get(), c.Get());
    // An empty element is what an empty argument takes out.
    state.collectedTools.insert(state.collectedTools.begin() + 1, ref_ptr<CCollectedTool>());
    state.RemoveCollectedTool(nullptr);
    EXPECT_EQ(state.collectedTools.size(), 2u);
    EXPECT_EQ(state.collectedTools[1].Get(), c.Get());

    Board({"BCB"});
    auto bonus = [&](int x) {
        return ref_ptr<CCollectedBonus>(
            new CCollectedBonus(m_Settings, &state, state.GetItem(CCell(x, 0)).Get(), nullptr, 0, 0, 10, 10));
    };
    ref_ptr<CCollectedBonus> first = bonus(0), held = bonus(1), last = bonus(2);
    state.collectedBonuses = {first, held, last};
    // Releasing the used bonus drops the held one from the list, keeping the others in order, and
    // clears the held reference.
    state.heldBonus = held;
    state.ReleaseUsedBonus();
    EXPECT_FALSE(state.heldBonus);
    ASSERT_EQ(state.collectedBonuses.size(), 2u);
    EXPECT_EQ(state.collectedBonuses[0].Get(), first.Get());
    EXPECT_EQ(state.collectedBonuses[1].Get(), last.Get());
    state.RemoveCollectedBonus(first);
    ASSERT_EQ(state.collectedBonuses.size(), 1u);
    EXPECT_EQ(state.collectedBonuses[0].Get(), last.Get());

    // The bonus's rectangle is its item's cell in field pixels, whatever the scroll.
    state.scrollOffset = Engine::Geometry::CVector2(100.0f, 100.0f);
    last->m_pItem->m_fPosX = 13.0f;
    last->m_pItem->m_fPosY = 7.0f;
    // The rectangle is the item's position plus a 40 by 30 cell, and the scroll of 100 is not
    // added.
    const Engine::Geometry::CRectF rect = state.GetCollectedBonusRect(last);
    EXPECT_EQ(std::vector<float>({rect.left, rect.top, rect.right, rect.bottom}),
              std::vector<float>({13.0f, 7.0f, 53.0f, 37.0f}));
}

TEST_F(FieldLists, BusyTestsAnswerForTheFirstObjectStillAtWork)
{
    CGameState& state = *m_pState;
    // With empty lists, every busy test is false.
    EXPECT_FALSE(state.AreCollectedToolsBusy());
    EXPECT_FALSE(state.AreCollectedBonusesBusy());
    EXPECT_FALSE(state.AreStonesBusy());
    EXPECT_FALSE(state.IsHintOpen());

    ref_ptr<CTimeObject> clock = new Engine::KeyFramer::CEndlessTimeSpan(nullptr, 0.0);
    // A tool counts as busy if it has an action curve, is applied, or is acting; any one of these
    // is enough.
    struct SToolCase
    {
        const char* name;
        bool curve, applied, acting, busy;
    } tools[] = {{"resting", false, false, false, false},
                 {"with its action curve", true, false, false, true},
                 {"applied", false, true, false, true},
                 {"acting", false, false, true, true}};
    for (const SToolCase& c : tools)
    {
        ref_ptr<CCollectedTool> tool = new CCollectedTool(nullptr, &state, 46, 0, 0, 0, 0, 0);
        if (c.curve)
            tool->m_pActionCurve = new Engine::KeyFramer::CEndlessTimeSpan(clock.Get(), 0.0);
        tool->m_bApplied = c.applied;
        tool->m_bActing = c.acting;
        // A resting tool is placed first in the list, so the answer has to come from the second
        // tool.
        state.collectedTools = {new CCollectedTool(nullptr, &state, 47, 0, 0, 0, 0, 0), tool};
        EXPECT_EQ(state.AreCollectedToolsBusy(), c.busy) << c.name;
    }

    Board({"B"});
    ref_ptr<CCollectedBonus> bonus = new CCollectedBonus(m_Settings, &state, &Item(0, 0), nullptr, 0, 0, 1, 1);
    state.collectedBonuses = {bonus};
    EXPECT_FALSE(state.AreCollectedBonusesBusy());
    // A bonus is busy once it has a link.
    bonus->m_pLink = new Engine::KeyFramer::CEndlessTimeSpan(clock.Get(), 0.0);
    EXPECT_TRUE(state.AreCollectedBonusesBusy());

    // A stone is busy while its run group has children that have not ended.
    ref_ptr<CStone> stone = new CStone(1, &state, 1, nullptr, 1, 0, 0, 0);
    state.stones = {stone};
    EXPECT_FALSE(state.AreStonesBusy());
    // A run group with no children is not busy.
    stone->m_pAnimGroup = new Engine::KeyFramer::CEndlessTimeSpan(clock.Get(), 0.0);
    EXPECT_FALSE(state.AreStonesBusy());
    // Giving the group a child curve makes the stone busy, until the clock passes that curve's end
    // at 1.5.
    ref_ptr<CEasyCurve> run = new CEasyCurve(stone->m_pAnimGroup.Get(), 0.0f, 1.0f, 0.0, 1.0, 0.0, 0.0);
    EXPECT_TRUE(state.AreStonesBusy());
    clock->Update(1.5, 1.5);
    EXPECT_FALSE(state.AreStonesBusy());
}

TEST_F(FieldLists, FinishedScoresLeaveTheListTogetherAndOneEndingNowStaysATick)
{
    CGameState& state = *m_pState;
    ref_ptr<CTimeObject> clock = new Engine::KeyFramer::CEndlessTimeSpan(nullptr, 0.0);
    auto score = [&](double at) {
        // The clock is moved to the start time before each score is made, so each score starts at
        // its own time.
        clock->Update(at, 0.0);
        return ref_ptr<CFlyingScore>(new CFlyingScore(m_Settings, clock.Get(), 10, nullptr, 0.0f, 100.0f));
    };
    // Scores take 2 s ("score_fly_time"): two started at 0, one at 1, one at 0.5.
    ref_ptr<CFlyingScore> a = score(0.0), b = score(0.0), c = score(1.0), d = score(0.5);
    state.flyingScores = {a, b, c, d};
    // The list is updated at 2.5: a and b, which started at 0, ended at 2.0 and leave together; d,
    // started at 0.5, ends exactly now.
    clock->Update(2.5, 0.0);
    state.UpdateFlyingScores(clock, 2.5);
    // a and b ended at 2.0; d ends exactly now and stays.
    ASSERT_EQ(state.flyingScores.size(), 2u);
    EXPECT_EQ(state.flyingScores[0].Get(), c.Get());
    EXPECT_EQ(state.flyingScores[1].Get(), d.Get());
    // c started at 1, so at 2.5 it has used 1.5 of its 2 s and risen 0.75 × 60 pixels.
    EXPECT_NEAR(c->m_fY, 100.0f - 60.0f * 0.75f, 1e-3);
    EXPECT_LT(c->m_fAlpha, 1.0f);
    // d has just ended and stands at the full rise: 100 − 60 = 40.
    EXPECT_EQ(d->m_fY, 40.0f);
    clock->Update(3.0, 0.0);
    // At 3.0, d is past its end and leaves; c ends at that very moment and stays for this tick.
    state.UpdateFlyingScores(clock, 3.0);
    ASSERT_EQ(state.flyingScores.size(), 1u);
    EXPECT_EQ(state.flyingScores[0].Get(), c.Get());
}
