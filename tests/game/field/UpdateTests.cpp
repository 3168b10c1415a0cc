// The play tick through CGameState::Update on small boards with a scripted mouse and a clock the
// tests move: the right-button cancel, the idle clock and the move hint, hover and highlight
// frames, pieces leaving at the bottom, a swap, its match, the falls and the refill, and a quiet
// field whose change anywhere is matched or filled in the next tick.
#include "MatchFixture.h"
#include "ScriptedMouse.h"

#include "engine/app/CallbackInputDrivers.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

using namespace BoardTest;

namespace
{

// A binary fraction: the clock's sums stay exact.
constexpr double STEP = 0.125;

class Update : public MatchFixture
{
public:
    void SetUp() override
    {
        MatchFixture::SetUp();
        m_Settings.InsertFloat("level_move_highlight_fps", 10.0f);
        m_Settings.InsertFloat("level_item_hover_fps", 20.0f);
        m_Settings.InsertFloat("level_think_time", 2.0f);
        m_Application.m_pMouseInput = &m_Input.Get();
        m_Screen.m_bAcceptInput = true;
        // The first level's two hint dialogs have been seen.
        m_pState->hintSlots[1].shown = true;
        m_pState->hintSlots[2].shown = true;
    }
    void TearDown() override
    {
        m_Application.m_pMouseInput = nullptr;
        MatchFixture::TearDown();
    }
    // One tick of STEP with the mouse over the cell's middle (or at the point) and the buttons.
    void Tick(float x, float y, bool left = false, bool right = false)
    {
        m_Input.Poll(static_cast<int>(x), static_cast<int>(y), left, right);
        Advance(STEP);
        m_pState->Update(m_pRoot, static_cast<int>(x), static_cast<int>(y), m_dTime, STEP);
    }
    void TickAtCell(int cx, int cy, bool left = false, bool right = false)
    {
        Tick(cx * CELL_WIDTH + CELL_WIDTH / 2, cy * CELL_HEIGHT + CELL_HEIGHT / 2, left, right);
    }
    // A tool of kind 46 resting in the bar.
    ref_ptr<CCollectedTool> RestingTool()
    {
        ref_ptr<CCollectedTool> tool = new CCollectedTool(Sprite("special"), m_pState.get(), 46, 0, 0.0f, 0.0f, 0.0f, 0.0f);
        tool->m_bArrived = true;
        return tool;
    }
    ref_ptr<CCollectedBonus> HeldBonus()
    {
        ref_ptr<CFieldItem> item = new CFieldItem(2043, m_pState.get(), m_pFigures.Get());
        ref_ptr<CCollectedBonus> bonus = new CCollectedBonus(m_Settings, m_pState.get(), item.Get(), nullptr, 0, 0, 10, 10);
        bonus->Finish();
        return bonus;
    }

    // The field's sounds since the last call, without the tool bar's accent stopping on every tick.
    std::vector<std::string> Sounds()
    {
        std::vector<std::string> sounds;
        for (const std::string& sound : m_Sounds.Take())
            if (sound != "stop bonus_fly_akcent")
                sounds.push_back(sound);
        return sounds;
    }

    // The board, without what an earlier case left in the lists and the score.
    void FieldAfresh(const std::vector<std::string>& rows)
    {
        Field(rows);
        m_pState->fallingColumns.clear();
        m_pState->destroyingItems.clear();
        m_pState->flyingScores.clear();
        m_pState->score = 0;
    }
    // While the item cells are trusted, every entry marked read holds its cell's item's values
    // and every ground read its ground's; the number of entries compared.
    int ItemCellsInStep(const std::string& when)
    {
        typedef CGameState::SItemCell SItemCell;
        const CGameState& state = *m_pState;
        if (!state.itemCellsCurrent)
            return 0;
        int read = 0;
        for (int y = 0; y < state.fieldHeight; ++y)
        {
            for (int x = 0; x < state.fieldWidth; ++x)
            {
                const SItemCell& cell = state.itemCells[CGameState::CellIndex(CCell(x, y))];
                if (!cell.Has(SItemCell::READ))
                    continue;
                ++read;
                const SItemCell item = CGameState::ReadItemCell(state.GetItem(CCell(x, y)));
                EXPECT_EQ(cell.m_nFlags, item.m_nFlags) << when << ", cell " << x << "," << y;
                EXPECT_EQ(cell.m_nKind, item.m_nKind) << when << ", cell " << x << "," << y;
                EXPECT_EQ(cell.m_nRunH, item.m_nRunH) << when << ", cell " << x << "," << y;
                EXPECT_EQ(cell.m_nRunV, item.m_nRunV) << when << ", cell " << x << "," << y;
                if (cell.m_nGround & SItemCell::GROUND_READ)
                {
                    EXPECT_EQ((cell.m_nGround & SItemCell::GROUND_BARRIER) != 0,
                              CGameState::IsGroundFallBarrier(state.GetStaticItem(CCell(x, y)).Get()))
                        << when << ", ground " << x << "," << y;
                }
            }
        }
        return read;
    }

    CMouseScript m_Input;
    // An item a case holds on to.
    ref_ptr<CFieldItem> m_pChanged;
};

// A board without a run and with one possible move: the 0 at (2, 1) up completes row 0.
const std::vector<std::string> QUIET = {"0012", "3403", "1234", "4321"};

TEST_F(Update, TheRightButtonsPressCancelsTheChoiceAndSoundsOnlyForAToolOrABonus)
{
    struct
    {
        const char* name;
        bool selection;
        bool tool;
        bool bonus;
        std::vector<std::string> sounds;
    } cases[] = {
        {"selection only", true, false, false, {}},
        {"tool in the bar", false, true, false, {"play bonus_cancel"}},
        {"held bonus", false, false, true, {"play bonus_cancel"}},
        {"all three", true, true, true, {"play bonus_cancel"}},
    };
    for (const auto& c : cases)
    {
        Field(QUIET);
        CGameState& state = *m_pState;
        state.cellSelected = c.selection;
        state.swapCellA = c.selection ? CCell(1, 1) : CCell(-1, -1);
        state.selectedTool = c.tool ? RestingTool() : nullptr;
        state.heldBonus = c.bonus ? HeldBonus() : nullptr;
        Sounds();
        // The mouse rests away from the field.
        Tick(700.0f, 500.0f, false, true);
        EXPECT_FALSE(state.cellSelected) << c.name;
        EXPECT_EQ(state.swapCellA, CCell(-1, -1)) << c.name;
        EXPECT_FALSE(state.selectedTool) << c.name;
        EXPECT_FALSE(state.heldBonus) << c.name;
        EXPECT_EQ(Sounds(), c.sounds) << c.name;
        // The button goes up before the next case.
        Tick(700.0f, 500.0f);
    }
}

TEST_F(Update, OnlyThePressEdgeOfTheRightButtonCancelsAndABonusOnItsWayStays)
{
    Field(QUIET);
    CGameState& state = *m_pState;
    Tick(700.0f, 500.0f, false, true);
    // The button still held: no edge.
    state.heldBonus = HeldBonus();
    Tick(700.0f, 500.0f, false, true);
    EXPECT_TRUE(state.heldBonus);
    // A bonus whose motion runs is kept on the next press.
    state.heldBonus->m_pCurve1 = new CEasyCurve(m_pRoot.Get(), 0.0f, 1.0f, 0.0, 5.0, 0.0, 0.0);
    Tick(700.0f, 500.0f, false, false);
    Tick(700.0f, 500.0f, false, true);
    EXPECT_TRUE(state.heldBonus);
    Sounds();
}

TEST_F(Update, TheIdleClockRestartsAtZeroAndTheMoveHintComesStrictlyAfterTheThinkTime)
{
    Field(QUIET);
    CGameState& state = *m_pState;
    // The player acted in this tick: the first idle tick counts from 0.
    state.thinkTime = -1.0;
    Tick(700.0f, 500.0f);
    EXPECT_DOUBLE_EQ(state.thinkTime, STEP);

    // At exactly the think time nothing is highlighted yet.
    state.thinkTime = 2.0;
    Sounds();
    Tick(700.0f, 500.0f);
    EXPECT_FALSE(state.moveHintShown);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_DOUBLE_EQ(state.thinkTime, 2.0 + STEP);
    Tick(700.0f, 500.0f);
    EXPECT_TRUE(state.moveHintShown);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"play hint_match"});
    int shimmering = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            shimmering += Item(x, y).m_bShimmer ? 1 : 0;
    EXPECT_EQ(shimmering, 2);

    // The highlight frame follows the hint's time line at 10 frames a second: 5 after 0.5 s.
    for (int n = 0; n < 4; ++n)
        Tick(700.0f, 500.0f);
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 4; ++x)
        {
            if (Item(x, y).m_bShimmer)
            {
                EXPECT_EQ(Item(x, y).m_nHTick, 5) << x << "," << y;
            }
        }
    }

    // Reset in a tick: the highlight goes in that tick.
    state.thinkTime = -1.0;
    Tick(700.0f, 500.0f);
    EXPECT_FALSE(state.moveHintShown);
    EXPECT_FALSE(state.moveHintTimeline);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_FALSE(Item(x, y).m_bShimmer);
    EXPECT_DOUBLE_EQ(state.thinkTime, STEP);
}

TEST_F(Update, TheItemUnderTheMouseStartsItsHoverAndEveryItemTakesItsHoverFrame)
{
    Field(QUIET);
    TickAtCell(1, 2);
    const double start = m_dTime;
    EXPECT_EQ(Item(1, 2).m_dHoverStart, start);
    EXPECT_EQ(Item(1, 2).m_nVFrame, 0);
    EXPECT_EQ(Item(0, 0).m_nVFrame, -1);
    // The mouse moves on; the hovered item keeps counting its frames at 20 a second.
    TickAtCell(3, 3);
    TickAtCell(3, 3);
    EXPECT_EQ(Item(1, 2).m_dHoverStart, start);
    EXPECT_EQ(Item(1, 2).m_nVFrame, static_cast<int>(std::floor((m_dTime - start) * 20.0)));
    EXPECT_GE(Item(3, 3).m_dHoverStart, 0.0);
    // Without field input nothing starts to hover.
    m_Screen.m_bAcceptInput = false;
    TickAtCell(0, 1);
    EXPECT_LT(Item(0, 1).m_dHoverStart, 0.0);
    EXPECT_EQ(Item(0, 1).m_nVFrame, -1);
}

TEST_F(Update, AHighlightedItemUnderTheMouseStartsItsHoverAgainEveryTick)
{
    Field(QUIET);
    CGameState& state = *m_pState;
    state.moveHintTimeline = new Engine::KeyFramer::CEndlessTimeSpan(m_pRoot.Get(), 0.0);
    Item(1, 2).m_bShimmer = true;
    Item(2, 2).m_bShimmer = true;
    Item(2, 2).m_dHoverStart = 0.0;
    // The highlight clears the hover start first; the mouse then starts it again at this tick.
    for (int n = 0; n < 3; ++n)
    {
        TickAtCell(1, 2);
        EXPECT_EQ(Item(1, 2).m_dHoverStart, m_dTime) << n;
        EXPECT_EQ(Item(1, 2).m_nVFrame, 0) << n;
        EXPECT_EQ(Item(1, 2).m_nHTick, Item(2, 2).m_nHTick) << n;
        EXPECT_LT(Item(2, 2).m_dHoverStart, 0.0) << n;
        EXPECT_EQ(Item(2, 2).m_nVFrame, -1) << n;
    }
    // An item that hovers without the highlight keeps its start.
    Item(1, 2).m_bShimmer = false;
    const double start = m_dTime;
    TickAtCell(3, 3);
    TickAtCell(3, 3);
    EXPECT_EQ(Item(1, 2).m_dHoverStart, start);
    EXPECT_EQ(Item(1, 2).m_nVFrame, static_cast<int>(std::floor((m_dTime - start) * 20.0)));
}

TEST_F(Update, PiecesLeaveAtTheBottomOrAboveACellWithoutGroundWhileNothingMoves)
{
    // 'S' are kind 1000 pieces: one on the bottom row, one above a cell without ground, one above
    // ground.
    Board({"rbS", "bSr", "Srb", "rbr"});
    CGameState& state = *m_pState;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            Ground(x, y).m_pUnder = Sprite("under");
    Ground(1, 2).m_pUnder = nullptr;
    // The bottom row holds one.
    ref_ptr<CFieldItem> bottom = new CFieldItem(1000, &state, m_pFigures.Get());
    state.SetItem(2, 3, bottom.Get());
    state.walkers.emplace_back(&state);

    Tick(700.0f, 500.0f);
    EXPECT_FALSE(state.GetItem(CCell(2, 3)));
    EXPECT_FALSE(state.GetItem(CCell(1, 1)));
    EXPECT_TRUE(state.GetItem(CCell(2, 0)));
    EXPECT_TRUE(state.GetItem(CCell(0, 2)));
    EXPECT_TRUE(state.walkers[0].m_bPieceArrived);
}

TEST_F(Update, ASwapMatchesFallsAndRefillsThroughTheTickAlone)
{
    Field(QUIET);
    CGameState& state = *m_pState;
    // Press on the 0 at (2, 1) and drag it onto (2, 0).
    TickAtCell(2, 1, true);
    EXPECT_TRUE(state.cellSelected);
    TickAtCell(2, 0, true);
    EXPECT_TRUE(state.swapRunning);
    std::vector<std::string> sounds;
    bool matched = false;
    for (int n = 0; n < 200; ++n)
    {
        TickAtCell(3, 3, false);
        for (const std::string& sound : Sounds())
        {
            sounds.push_back(sound);
            matched = matched || sound == "play match";
        }
        if (matched && state.fallingColumns.empty() && state.destroyingItems.empty() && !state.swapRunning)
            break;
    }
    EXPECT_TRUE(matched);
    EXPECT_TRUE(state.fallingColumns.empty());
    EXPECT_TRUE(state.destroyingItems.empty());
    EXPECT_GT(state.score, 0);
    // Every cell holds an item again, and none of the board's runs is left.
    for (const std::string& row : Kinds())
        EXPECT_EQ(row.find('.'), std::string::npos) << row;
    EXPECT_FALSE(state.FindMatchedRuns(-1));
}

TEST_F(Update, AChangeAnywhereOnAQuietFieldIsMatchedOrFilledInTheNextTick)
{
    CGameState& state = *m_pState;
    // Kinds (x + 2 y) mod 5: no run, and three cells of one kind in a row or column make exactly
    // one run.
    auto deal = [&] {
        std::vector<std::string> rows;
        for (int y = 0; y < 8; ++y)
        {
            std::string row;
            for (int x = 0; x < 8; ++x)
                row += static_cast<char>('0' + (x + 2 * y) % 5);
            rows.push_back(row);
        }
        Field(rows);
        // What the last case removed is gone with its field.
        state.fallingColumns.clear();
        state.destroyingItems.clear();
        state.flyingScores.clear();
        for (int n = 0; n < 3; ++n)
            Tick(-100.0f, -100.0f);
        ASSERT_TRUE(state.fallingColumns.empty());
        ASSERT_EQ(state.score, 0);
    };
    auto columns = [&] {
        std::set<int> found;
        for (const ref_ptr<CFallingColumn>& column : state.fallingColumns)
            found.insert(column->m_nColumn);
        return found;
    };
    struct
    {
        std::vector<CCell> cells;
        // The kind is written into the items themselves, or the cells are emptied.
        bool empty;
        std::set<int> falling;
    } cases[] = {
        {{{0, 0}, {1, 0}, {2, 0}}, false, {0, 1, 2}},
        {{{5, 7}, {6, 7}, {7, 7}}, false, {5, 6, 7}},
        {{{7, 0}, {7, 1}, {7, 2}}, false, {7}},
        {{{3, 3}, {3, 4}, {3, 5}}, false, {3}},
        {{{6, 4}}, true, {6}},
        {{{0, 7}}, true, {0}},
    };
    for (const auto& c : cases)
    {
        deal();
        for (const CCell& cell : c.cells)
        {
            if (c.empty)
                state.SetItem(cell.x, cell.y, nullptr);
            else
            {
                // Changed in place, as the field forgets a cell whose item it changes.
                Item(cell.x, cell.y).m_nKind = 4;
                state.ForgetItemCell(cell);
            }
        }
        Tick(-100.0f, -100.0f);
        for (const CCell& cell : c.cells)
            EXPECT_FALSE(IsLive(state.GetItem(cell))) << cell.x << "," << cell.y;
        EXPECT_EQ(columns(), c.falling) << c.cells[0].x << "," << c.cells[0].y;
        EXPECT_EQ(state.score > 0, !c.empty);
        state.score = 0;
    }
}

// The item cells the tick's passes read stay in step with the items through every way an item
// moves or changes during the passes: a swap there and back, a swap that matches (removal, falls
// and refill), an encased item freed by its run, a piece leaving at the bottom. After every tick
// each entry still marked read holds its cell's item's values, and the field ends as the
// operation leaves it.
TEST_F(Update, TheItemCellsStayInStepWithItemsThatMoveFallAreSwappedRemovedOrReplaced)
{
    CGameState& state = *m_pState;
    auto inStep = [&](const std::string& name, int tick) { return ItemCellsInStep(name + ", tick " + std::to_string(tick)); };
    struct
    {
        const char* name;
        std::vector<std::string> board;
        std::function<void(Update&)> prepare;
        // Cells pressed and dragged to (none: -1), then released.
        CCell press;
        CCell drag;
        std::function<void(Update&)> check;
    } cases[] = {
        {"swap there and back", QUIET, nullptr, CCell(0, 2), CCell(1, 2),
         [](Update& t) { EXPECT_EQ(t.Kinds(), QUIET); }},
        {"swap, match, fall and refill", QUIET, nullptr, CCell(2, 1), CCell(2, 0),
         [](Update& t) {
             EXPECT_GT(t.m_pState->score, 0);
             for (const std::string& row : t.Kinds())
                 EXPECT_EQ(row.find('.'), std::string::npos) << row;
         }},
        {"encased item freed", {"1112", "3403", "1234", "4321"},
         [](Update& t) {
             t.Item(1, 0).m_bEncased = true;
             t.Item(1, 0).m_nGFrame = 1;
             // Its tip has been seen.
             t.m_pState->hintSlots[7].shown = true;
         },
         CCell(-1, -1), CCell(-1, -1),
         [](Update& t) {
             EXPECT_GT(t.m_pState->score, 0);
             for (const std::string& row : t.Kinds())
                 EXPECT_EQ(row.find('.'), std::string::npos) << row;
             for (int y = 0; y < t.m_pState->fieldHeight; ++y)
                 for (int x = 0; x < t.m_pState->fieldWidth; ++x)
                     EXPECT_FALSE(t.Item(x, y).m_bEncased) << x << "," << y;
         }},
        {"piece leaving at the bottom", QUIET,
         [](Update& t) {
             ref_ptr<CFieldItem> piece = new CFieldItem(1000, t.m_pState.get(), t.m_pFigures.Get());
             t.m_pState->SetItem(3, 3, piece.Get());
         },
         CCell(-1, -1), CCell(-1, -1),
         [](Update& t) {
             for (const std::string& row : t.Kinds())
                 EXPECT_EQ(row.find('?'), std::string::npos) << row;
         }},
    };
    for (const auto& c : cases)
    {
        FieldAfresh(c.board);
        if (c.prepare)
            c.prepare(*this);
        int tick = 0;
        if (c.press.x >= 0)
        {
            TickAtCell(c.press.x, c.press.y, true);
            EXPECT_GT(inStep(c.name, tick++), 0) << c.name;
            TickAtCell(c.drag.x, c.drag.y, true);
            EXPECT_GT(inStep(c.name, tick++), 0) << c.name;
            EXPECT_TRUE(state.swapRunning) << c.name;
        }
        for (int n = 0; n < 200; ++n)
        {
            Tick(-100.0f, -100.0f);
            EXPECT_GT(inStep(c.name, tick++), 0) << c.name;
            if (n > 2 && !state.swapRunning && state.fallingColumns.empty() && state.destroyingItems.empty())
                break;
        }
        c.check(*this);
    }
}

// The item cells stay trusted from one tick to the next, and the frames' pass visits only the
// items marked animated and the one under the mouse: whatever changes an item or a cell between
// two ticks (or before the frames' pass of a tick) has to forget its cell, and whatever changes
// a ground the falls have read its ground. Each case changes the field of a rested, trusted record
// through the game's own operation, then ticks on: the change shows in the first tick, and the
// entries stay in step with the items and grounds.
TEST_F(Update, TheItemCellsFollowWhatChangesTheItemsBetweenTicks)
{
    CGameState& state = *m_pState;
    struct
    {
        const char* name;
        std::vector<std::string> board;
        std::function<void(Update&)> change;
        std::function<void(Update&)> check;
        // Done to the board before it rests.
        std::function<void(Update&)> prepare;
    } cases[] = {
        // The hovered item's animation runs; removed, it loses its "_v" frame in the next tick.
        {"item removed", QUIET,
         [](Update& t) {
             t.m_pChanged = t.m_pState->GetItem(CCell(1, 2));
             t.m_pState->SetItemRemoved(t.m_pChanged, CCell(1, 2), t.m_dTime);
         },
         [](Update& t) { EXPECT_EQ(t.m_pChanged->m_nVFrame, -1); }, nullptr},
        // The hint shown between ticks: the frames' pass visits the shimmering items from then on.
        {"move hint shown", QUIET,
         [](Update& t) {
             CCell cell;
             ASSERT_TRUE(t.m_pState->ShowMoveHint(cell));
         },
         [](Update& t) {
             int shimmering = 0;
             for (int y = 0; y < 4; ++y)
                 for (int x = 0; x < 4; ++x)
                     if (t.Item(x, y).m_bShimmer)
                     {
                         ++shimmering;
                         EXPECT_GT(t.Item(x, y).m_nHTick, 0) << x << "," << y;
                     }
             EXPECT_EQ(shimmering, 2);
         },
         nullptr},
        {"move hint shown and cleared", QUIET,
         [](Update& t) {
             CCell cell;
             ASSERT_TRUE(t.m_pState->ShowMoveHint(cell));
             t.TickAtCell(3, 3);
             t.m_pState->ClearHintHighlight();
         },
         nullptr, nullptr},
        // A swap running when a tool cancels it at its first cell.
        {"swap cancelled", QUIET,
         [](Update& t) {
             t.TickAtCell(2, 1, true);
             t.TickAtCell(2, 0, true);
             ASSERT_TRUE(t.m_pState->swapRunning);
             t.m_pState->CancelSwapAt(t.m_pState->swapCellA);
         },
         nullptr, nullptr},
        // The hovered item moved to another cell, and another item in its place: the moved item
        // goes on counting its frames where it lies now, the new one rests.
        {"items moved", QUIET,
         [](Update& t) {
             ref_ptr<CFieldItem> hovered = t.m_pState->GetItem(CCell(1, 2));
             ref_ptr<CFieldItem> other = t.m_pState->GetItem(CCell(3, 3));
             t.m_pState->SetItem(3, 3, hovered.Get());
             t.m_pState->SetItem(1, 2, other.Get());
         },
         [](Update& t) {
             EXPECT_GT(t.Item(3, 3).m_nVFrame, 0);
             EXPECT_EQ(t.Item(1, 2).m_nVFrame, -1);
         },
         nullptr},
        // The level cleared and a smaller one laid with items only where it has them: the cells
        // the last level filled and this one leaves empty hold no item for the passes.
        {"level cleared and laid again", QUIET,
         [](Update& t) {
             CGameState& s = *t.m_pState;
             s.ClearLevel();
             s.fieldWidth = 3;
             s.fieldHeight = 3;
             for (int y = 0; y < 3; ++y)
             {
                 for (int x = 0; x < 3; ++x)
                 {
                     ref_ptr<CFieldStaticItem> ground = new CFieldStaticItem(&s, t.m_pFigures.Get(), nullptr, nullptr);
                     ground->m_fPosX = x * CELL_WIDTH;
                     ground->m_fPosY = y * CELL_HEIGHT;
                     s.SetStaticItem(x, y, ground.Get());
                 }
             }
             for (int x = 0; x < 3; ++x)
             {
                 ref_ptr<CFieldItem> item = new CFieldItem(x == 1 ? 1 : 0, &s, t.m_pFigures.Get());
                 item->m_fPosX = x * CELL_WIDTH;
                 s.SetItem(x, 2, item.Get());
             }
         },
         [](Update& t) {
             // Every column's empty cells fall full.
             std::set<int> columns;
             for (const ref_ptr<CFallingColumn>& column : t.m_pState->fallingColumns)
                 columns.insert(column->m_nColumn);
             EXPECT_EQ(columns, (std::set<int>{0, 1, 2}));
         },
         nullptr},
        // The lattice at (3, 1) stopped the fall into (3, 2) while the field came to rest; a
        // lever opens it, and the gap then made below takes the whole column down.
        {"lattice opened", {"0012", "3403", "123.", "4321"},
         [](Update& t) {
             CGameState& s = *t.m_pState;
             s.walkers.emplace_back(&s);
             s.PullLever(s.walkers[0], t.m_pRoot, 3, 1, t.m_dTime);
             ASSERT_FALSE(s.GetStaticItem(CCell(3, 1))->m_bLattice);
             s.SetItem(3, 3, nullptr);
         },
         [](Update& t) {
             int count = 0;
             for (const ref_ptr<CFallingColumn>& column : t.m_pState->fallingColumns)
                 if (column->m_nColumn == 3)
                     count = std::max(count, column->m_nCount);
             EXPECT_EQ(count, 3);
         },
         [](Update& t) { t.Ground(3, 1).m_bLattice = true; }},
    };
    for (const auto& c : cases)
    {
        FieldAfresh(c.board);
        if (c.prepare)
            c.prepare(*this);
        // The field rests under the mouse at (1, 2), whose item's hover animation runs.
        for (int n = 0; n < 12 && (n < 3 || !state.fallingColumns.empty()); ++n)
            TickAtCell(1, 2);
        ASSERT_TRUE(state.fallingColumns.empty()) << c.name;
        ASSERT_TRUE(state.itemCellsCurrent) << c.name;
        ASSERT_GE(Item(1, 2).m_dHoverStart, 0.0) << c.name;
        c.change(*this);
        // Fewer ticks than the think time: the tick's own move hint stays away.
        for (int n = 0; n < 10; ++n)
        {
            TickAtCell(0, 2);
            if (n == 0 && c.check)
                c.check(*this);
            EXPECT_GT(ItemCellsInStep(std::string(c.name) + ", tick " + std::to_string(n)), 0) << c.name;
        }
        m_pChanged.Reset();
    }
}

TEST_F(Update, AQuietFieldWithHolesAndWallsRestsTickAfterTick)
{
    CGameState& state = *m_pState;
    // No run; holes ('#') and walls ('=') at the top, inside and at the bottom of columns.
    Field({"#1=34", "30#21", "1=340", "40#0=", "#2403"});
    const std::vector<std::string> dealt = Kinds();
    for (int n = 0; n < 8; ++n)
    {
        Tick(-100.0f, -100.0f);
        ASSERT_TRUE(state.fallingColumns.empty()) << "tick " << n;
    }
    EXPECT_EQ(Kinds(), dealt);
    EXPECT_EQ(state.score, 0);
    EXPECT_TRUE(state.destroyingItems.empty());
}

} // namespace

namespace
{

// Taps through the window-message mouse driver, each press and release arriving between two polls:
// the first selects a figure, the second its neighbour, and the exchange, which makes no run, goes
// there and back and ends with "mismatch".
TEST_F(Update, TapsBetweenPollsSelectAndSwapAndARefusedSwapGoesThereAndBack)
{
    Field(QUIET);
    CGameState& state = *m_pState;
    Engine::Input::CInputManager input(nullptr);
    auto* driver = new Engine::Input::Drivers::Callback::CMouse(&input.GetMouse());
    input.GetMouse().SetDriver(driver);
    input.GetMouse().SetScreenSize(800, 600);
    m_Application.m_pMouseInput = &input;
    auto tick = [&] {
        input.GetMouse().Poll();
        Advance(STEP);
        m_pState->Update(m_pRoot, input.GetMouse().GetX(), input.GetMouse().GetY(), m_dTime, STEP);
    };
    auto tap = [&](int cx, int cy) {
        driver->OnMove(static_cast<int>(cx * CELL_WIDTH + CELL_WIDTH / 2), static_cast<int>(cy * CELL_HEIGHT + CELL_HEIGHT / 2));
        driver->OnButtonDown(0);
        driver->OnButtonUp(0);
        tick();
    };
    ref_ptr<CFieldItem> left = state.GetItem(CCell(0, 2));
    ref_ptr<CFieldItem> right = state.GetItem(CCell(1, 2));
    tap(0, 2);
    EXPECT_TRUE(state.cellSelected);
    EXPECT_EQ(state.swapCellA, CCell(0, 2));
    EXPECT_EQ(Sounds(), std::vector<std::string>{"play select"});
    tick();
    tap(1, 2);
    ASSERT_TRUE(state.swapRunning);
    EXPECT_TRUE(Sounds().empty());
    float furthest = 0.0f;
    std::vector<std::string> sounds;
    for (int n = 0; n < 100 && state.swapRunning; ++n)
    {
        tick();
        furthest = std::max(furthest, left->m_fPosX);
        for (const std::string& sound : Sounds())
        {
            EXPECT_FALSE(state.swapRunning) << sound << " before the swap ended";
            sounds.push_back(sound);
        }
    }
    EXPECT_FALSE(state.swapRunning);
    EXPECT_EQ(sounds, std::vector<std::string>{"play mismatch"});
    EXPECT_FLOAT_EQ(furthest, CELL_WIDTH) << "the figure reached its neighbour's place";
    EXPECT_FLOAT_EQ(left->m_fPosX, 0.0f);
    EXPECT_FLOAT_EQ(right->m_fPosX, CELL_WIDTH);
    EXPECT_EQ(state.GetItem(CCell(0, 2)), left);
    EXPECT_EQ(state.GetItem(CCell(1, 2)), right);
    m_Application.m_pMouseInput = &m_Input.Get();
}

} // namespace
