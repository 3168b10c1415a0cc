// Cell operations of the game-state record on boards built from text rows: the pair and triple
// tests with every condition that refuses a match or a swap, cells outside the 128 x 128 arrays,
// the hit tests on cell edges, the visible range, the nearest qualifying cell, the cell
// predicates, doors with their anchors and the cancellation of a running swap.
#include "BoardFixture.h"

#include "tests/support/ThrownMessage.h"

#include <functional>
#include <random>
#include <tuple>

using namespace BoardTest;

namespace
{

// Fixture for the cell tests. Its Swap helper fakes a running swap by writing the record's swap
// fields and the items' positions directly, so no swap logic runs. Tests that loop over cases call
// SetUp and TearDown themselves to get a fresh library and record for each case.
class CellOperations : public BoardFixture
{
public:
    // A running swap of the items of a and b, each drawn away from its cell by the given cells.
    void Swap(const CCell& a, const CCell& b, float ax, float ay, float bx, float by)
    {
        CGameState& state = *m_pState;
        state.swapRunning = true;
        state.swapCellA = a;
        state.swapCellB = b;
        // Each tuple pairs a swapped cell with the offset, in cells, at which its item is drawn.
        for (const auto& [cell, dx, dy] : {std::tuple(a, ax, ay), std::tuple(b, bx, by)})
        {
            // Offsets are in cells, not pixels: cell (1, 1) with dx 0.5 gets m_fPosX = 1.5 * 40 =
            // 60.
            Item(cell.x, cell.y).m_fPosX = (static_cast<float>(cell.x) + dx) * CELL_WIDTH;
            Item(cell.x, cell.y).m_fPosY = (static_cast<float>(cell.y) + dy) * CELL_HEIGHT;
        }
    }
};

} // namespace

// Table-driven. Each case replaces row 0 with its own row and may change one flag afterwards. The
// row "rbr" under it gives the board a second row.
TEST_F(CellOperations, PairTripleSwapAndCellTestsAgreeWithEveryCondition)
{
    // Cells (0, 0), (1, 0), (2, 0) are a, b, c; every static item is of area 1 unless the case
    // changes it. Columns: CanItemsMatch (a, b) plain / with jokers / refusing encased items
    // (jokers allowed), CanItemsMatch3 (a, b, c), CanSwapCells (a, b), CanCellsMatch3 in any
    // area and in area 1.
    struct SCase
    {
        const char* name;
        const char* row;
        std::function<void(CellOperations&)> change;
        // Same order as the columns in the comment above: the three CanItemsMatch variants,
        // CanItemsMatch3, CanSwapCells, then CanCellsMatch3 in any area and in area 1.
        bool pair, pairJoker, pairRefuse, triple, swap, cells, cellsInArea;
    } cases[] = {
        {"three equal figures", "rrr", nullptr, true, true, true, true, true, true, true},
        {"different figures", "rbr", nullptr, false, false, false, false, true, false, false},
        {"a is in a swap", "rrr", [](CellOperations& t) { t.Item(0, 0).m_bInSwap = true; },
         false, false, false, false, false, false, false},
        {"b is removed", "rrr", [](CellOperations& t) { t.Item(1, 0).m_bRemoved = true; },
         false, false, false, false, true, false, false},
        {"items of kind 1000", "SSS", nullptr, false, false, false, false, true, false, false},
        {"glass cubes", "GGG", nullptr, false, false, false, false, false, false, false},
        {"a lies in earth", "rrr", [](CellOperations& t) { t.Item(0, 0).m_bOnEarth = true; },
         false, false, false, false, false, false, false},
        {"a is encased", "rrr", [](CellOperations& t) { t.Item(0, 0).m_bEncased = true; },
         true, true, false, true, false, true, true},
        {"c is encased", "rrr", [](CellOperations& t) { t.Item(2, 0).m_bEncased = true; },
         true, true, true, true, true, true, true},
        {"b's cell is a hole", "rrr", [](CellOperations& t) { t.Ground(1, 0).m_bHole = true; },
         true, true, true, true, false, false, false},
        {"a's cell is blocked", "rrr", [](CellOperations& t) { t.Block(0, 0); },
         true, true, true, true, false, true, true},
        {"c lies in another area", "rrr", [](CellOperations& t) { t.Ground(2, 0).m_nArea = 2; },
         true, true, true, true, true, true, false},
        {"b is empty", "r.r", nullptr, false, false, false, false, false, false, false},
        {"joker between figures", "rJr", nullptr, false, true, true, true, false, true, true},
        {"joker first", "Jrr", nullptr, false, true, true, true, false, true, true},
        {"joker last", "rrJ", nullptr, true, true, true, true, true, true, true},
        {"joker between different figures", "rJb", nullptr, false, true, true, false, false, false, false},
        {"two jokers", "JJr", nullptr, true, true, true, true, false, true, true},
        {"joker and glass cube", "JGr", nullptr, false, false, false, false, false, false, false},
        {"joker and kind 1000", "JSr", nullptr, false, false, false, false, false, false, false},
        {"joker and bonus", "JBr", nullptr, false, true, true, false, false, false, false},
        {"joker and removed figure", "Jrr", [](CellOperations& t) { t.Item(1, 0).m_bRemoved = true; },
         false, false, false, false, false, false, false},
        {"equal bonuses", "BBB", nullptr, true, true, true, true, false, true, true},
        {"different bonuses", "BCB", nullptr, false, false, false, false, false, false, false},
        {"figure and bonus", "rBr", nullptr, false, false, false, false, false, false, false},
    };
    for (const SCase& c : cases)
    {
        // Open resets the record and loads the library under a new file name, so a flag changed by
        // one case cannot carry into the next. The first pass repeats the SetUp that gtest already
        // ran, which Open tolerates because it resets first.
        SetUp();
        Board({c.row, "rbr"});
        // Sets every row-0 ground to area 1 so that CanCellsMatch3 with area 1 succeeds unless a
        // case moves a cell. The change runs afterwards, so "c lies in another area" can override
        // it.
        for (int x = 0; x < 3; ++x)
            Ground(x, 0).m_nArea = 1;
        if (c.change)
            c.change(*this);
        CGameState& state = *m_pState;
        const CCell a(0, 0), b(1, 0), cc(2, 0);
        // The third argument refuses encased items and the fourth allows jokers. "a is encased"
        // shows the difference: the plain pair matches, but the refusing pair does not.
        EXPECT_EQ(CGameState::CanItemsMatch(state.GetItem(a), state.GetItem(b), false, false), c.pair) << c.name;
        EXPECT_EQ(CGameState::CanItemsMatch(state.GetItem(a), state.GetItem(b), false, true), c.pairJoker) << c.name;
        EXPECT_EQ(CGameState::CanItemsMatch(state.GetItem(a), state.GetItem(b), true, true), c.pairRefuse) << c.name;
        EXPECT_EQ(CGameState::CanItemsMatch3(state.GetItem(a), state.GetItem(b), state.GetItem(cc), false), c.triple)
            << c.name;
        EXPECT_EQ(state.CanSwapCells(a, b), c.swap) << c.name;
        // An area of -1 means any area, and 1 limits the triple to area 1. Only "c lies in another
        // area" separates the two columns.
        EXPECT_EQ(state.CanCellsMatch3(a, b, cc, -1), c.cells) << c.name;
        EXPECT_EQ(state.CanCellsMatch3(a, b, cc, 1), c.cellsInArea) << c.name;
        // CanCellsMatch has no column of its own. It is expected to equal the plain pair result
        // unless b's ground is a hole, e.g. "b's cell is a hole" has pair true but expects false
        // here.
        EXPECT_EQ(state.CanCellsMatch(a, b, -1), c.pair && !state.GetStaticItem(b)->m_bHole) << c.name;
        // Drops the record and the library and clears the file manager before the next case's
        // SetUp.
        TearDown();
    }
}

// The item and ground arrays are always 128 cells wide, whatever the field's width. Bounds are
// checked against the arrays, not against the field.
TEST_F(CellOperations, CellsAreAddressedInTheFullArraysAndNeverOutsideThem)
{
    Board({"rrbbr", "brbrb"});
    CGameState& state = *m_pState;
    // A level 5 columns wide still keeps cell (0, 1) at index 128.
    EXPECT_EQ(state.items[128].Get(), state.GetItem(CCell(0, 1)).Get());
    // Kind 1 is 'b', the first character of row 1.
    EXPECT_EQ(state.items[128]->m_nKind, 1);
    EXPECT_EQ(state.items[5].Get(), nullptr);

    // Negative coordinates, the first index past the arrays (128) and a mix of both. Every reader
    // returns null or false here, and both setters throw.
    for (const CCell& outside : {CCell(-1, 0), CCell(0, -1), CCell(128, 0), CCell(0, 128), CCell(-5, 200)})
    {
        EXPECT_EQ(state.GetItem(outside).Get(), nullptr);
        EXPECT_EQ(state.GetStaticItem(outside).Get(), nullptr);
        EXPECT_FALSE(state.CanSwapCells(CCell(0, 0), outside));
        EXPECT_FALSE(state.CanCellsMatch3(CCell(0, 0), CCell(1, 0), outside, -1));
        EXPECT_FALSE(state.IsDoorClosed(outside));
        EXPECT_FALSE(CGameState::IsRelicPieceCell(state, outside, 0));
        EXPECT_FALSE(CGameState::IsSuperBonusCell(state, outside, -1));
        // The expected message spells the cell as "(x, y)", e.g. "(-5, 200)".
        const std::string cell = "(" + std::to_string(outside.x) + ", " + std::to_string(outside.y) + ")";
        EXPECT_EQ(Tests::ThrownMessage([&] { state.SetItem(outside.x, outside.y, nullptr); }),
                  "CGameState::SetItem(...) : FAILED : Cell " + cell + " lies outside the field");
        EXPECT_EQ(Tests::ThrownMessage([&] { state.SetStaticItem(outside.x, outside.y, nullptr); }),
                  "CGameState::SetStaticItem(...) : FAILED : Cell " + cell + " lies outside the field");
    }
    // The last cell of the arrays is writable.
    ref_ptr<CFieldItem> corner = new CFieldItem(0, &state, m_pFigures.Get());
    // (127, 127) lies far outside the 5 x 2 field but inside the arrays, so the write is accepted.
    // Its slot is 127 * 128 + 127, the last one.
    state.SetItem(127, 127, corner.Get());
    EXPECT_EQ(state.items[CGameState::CELL_COUNT - 1].Get(), corner.Get());
}

// Cells are 40 x 30, so this 6 x 4 board spans 240 x 120. Rectangles include their edges, and a
// point on a shared edge is given to the lower row or the left column.
TEST_F(CellOperations, HitTestsGiveTheLowerRowAndTheLeftColumnOnSharedEdges)
{
    Board({"rrrrrr", "rrrrrr", "rrrrrr", "rr.rrr"});
    CGameState& state = *m_pState;
    struct SCase
    {
        float x, y;
        bool found;
        CCell cell;
    } cases[] = {
        {20.0f, 90.0f, true, CCell(0, 3)},    // edge between rows 2 and 3
        {200.0f, 15.0f, true, CCell(4, 0)},   // edge between columns 4 and 5
        {200.0f, 90.0f, true, CCell(4, 3)},   // corner of four cells
        {0.0f, 0.0f, true, CCell(0, 0)},      // the field's top-left corner
        {240.0f, 120.0f, true, CCell(5, 3)},  // its bottom-right corner
        {240.5f, 10.0f, false, CCell(9, 9)},  // right of the field
        {100.0f, 90.0f, true, CCell(2, 2)},   // the empty cell (2, 3) below is passed over
    };
    for (const SCase& c : cases)
    {
        CCell cell(9, 9);
        EXPECT_EQ(state.FindItemAt(c.x, c.y, cell), c.found) << c.x << "," << c.y;
        EXPECT_EQ(cell, c.cell) << c.x << "," << c.y;
    }
    // The ground layer is not passed over: (2, 3) has no item but does have a static item, and 105
    // is row 3.5.
    CCell ground(9, 9);
    EXPECT_TRUE(state.FindStaticItemAt(100.0f, 105.0f, ground));
    EXPECT_EQ(ground, CCell(2, 3));

    // The scroll offset moves every rectangle; the draw offset moves none.
    state.scrollOffset = Engine::Geometry::CVector2(-10.0f, 5.0f);
    Item(1, 1).m_fOffsetX = 300.0f;
    CCell cell(9, 9);
    EXPECT_TRUE(state.FindItemAt(45.0f, 50.0f, cell));
    EXPECT_EQ(cell, CCell(1, 1));
    const Engine::Geometry::CRectF rect = state.GetItemRectAt(CCell(1, 1));
    EXPECT_EQ(rect.left, 30.0f);
    EXPECT_EQ(rect.top, 35.0f);
    EXPECT_EQ(rect.right, 70.0f);
    EXPECT_EQ(rect.bottom, 65.0f);
}

namespace
{

// The hit test as a scan of the whole layer: rows from the top, in each the first column whose
// live object's rectangle holds the point; a later row's hit replaces it.
template <class ITEM>
bool ScanForHit(const CGameState& state, const ref_ptr<ITEM>* layer, float x, float y, CCell& cell)
{
    // Reference implementation for the hit tests. A point on a shared edge lies in two closed
    // rectangles, and the scan order decides which cell wins.
    bool found = false;
    for (int row = 0; row < state.fieldHeight; ++row)
    {
        for (int column = 0; column < state.fieldWidth; ++column)
        {
            // The rectangle comes from the object's own position, not from its cell. An item drawn
            // away from its cell is therefore hit where it is drawn, but reported under the cell
            // that holds it.
            const ref_ptr<ITEM>& object = layer[CGameState::CellIndex(CCell(column, row))];
            if (IsLive(object) && state.GetCellRect(object->m_fPosX, object->m_fPosY)
                                      .Contains(Engine::Geometry::CVector2(x, y)))
            {
                cell = CCell(column, row);
                found = true;
                // Leaves the row at its first hit, so the left column wins within a row. The rows
                // keep going, so a hit in a lower row replaces an upper one.
                break;
            }
        }
    }
    return found;
}

} // namespace

// Compares FindItemAt and FindStaticItemAt with ScanForHit at every quarter-cell point, from one
// cell before the field to one cell past it.
TEST_F(CellOperations, HitTestsAgreeWithTheScanOfTheWholeLayer)
{
    // Every point of a grid of quarter cells over the field and one cell around it (cell centres,
    // shared edges, corners, outside), on both layers, in states where items are drawn away from
    // their cells. The chosen cell is checked where the case names one.
    struct SCase
    {
        const char* name;
        std::function<void(CellOperations&, CGameState&)> change;
        float x, y;  // a point whose item cell is known (x < 0: none)
        CCell expected;
    } cases[] = {
        {"items in their cells", nullptr, 100.0f, 90.0f, CCell(2, 2)},
        {"a scroll of fractions and cells of 37.3 x 29.7",
         [](CellOperations&, CGameState& state) {
             // Odd cell sizes and a fractional scroll. The chosen point lies on the shared corner
             // of (2, 2) and the cells right of it and above it, and the lower-row and left-column
             // rules pick (2, 2).
             state.cellWidth = 37.3f;
             state.cellHeight = 29.7f;
             state.scrollOffset = Engine::Geometry::CVector2(-10.25f, 5.5f);
             for (int y = 0; y < state.fieldHeight; ++y)
             {
                 for (int x = 0; x < state.fieldWidth; ++x)
                 {
                     if (ref_ptr<CFieldItem> item = state.GetItem(CCell(x, y)))
                     {
                         item->m_fPosX = static_cast<float>(x) * state.cellWidth;
                         item->m_fPosY = static_cast<float>(y) * state.cellHeight;
                     }
                     ref_ptr<CFieldStaticItem> ground = state.GetStaticItem(CCell(x, y));
                     ground->m_fPosX = static_cast<float>(x) * state.cellWidth;
                     ground->m_fPosY = static_cast<float>(y) * state.cellHeight;
                 }
             }
         },
         3.0f * 37.3f - 10.25f, 2.0f * 29.7f + 5.5f, CCell(2, 2)},
        {"a falling column: the items of (4, 0) and (4, 1) drawn 4.5 rows down",
         [](CellOperations& t, CGameState& state) {
             // Cells (4, 2) to (4, 6) are emptied and the column's two items are drawn at rows 4.5
             // and 5.5. The point y 174 falls in (4, 1)'s drawn span 165 to 195, not in (4, 0)'s
             // span 135 to 165.
             ref_ptr<CFallingColumn> column = new CFallingColumn();
             column->m_nColumn = 4;
             column->m_nTopRow = 0;
             column->m_nCount = 2;
             column->m_nDrop = 5;
             state.fallingColumns.push_back(column);
             for (int y = 2; y < 7; ++y)
                 state.SetItem(4, y, nullptr);
             t.Item(4, 0).m_fPosY = 4.5f * CELL_HEIGHT;
             t.Item(4, 1).m_fPosY = 5.5f * CELL_HEIGHT;
         },
         170.0f, 5.8f * CELL_HEIGHT, CCell(4, 1)},
        {"a swap half way between (1, 1) and (2, 1)",
         [](CellOperations& t, CGameState&) { t.Swap(CCell(1, 1), CCell(2, 1), 0.5f, 0.0f, -0.5f, 0.0f); },
         2.2f * CELL_WIDTH, 1.5f * CELL_HEIGHT, CCell(1, 1)},
        {"a swap back at its start: (2, 5) and (2, 6) drawn in each other's cell, (2, 7) empty",
         [](CellOperations& t, CGameState& state) {
             // (2, 5)'s item is drawn in row 6, 180 to 210. The point y 210 is that span's lower
             // edge, and (2, 7) is empty, so no lower row takes it.
             t.Swap(CCell(2, 5), CCell(2, 6), 0.0f, 1.0f, 0.0f, -1.0f);
             state.swapBack = true;
         },
         2.5f * CELL_WIDTH, 7.0f * CELL_HEIGHT, CCell(2, 5)},
        {"the partner of a swap cancelled by a tool, left 0.9 cells up",
         [](CellOperations& t, CGameState& state) {
             // (5, 2)'s item is drawn from y 33 to 63, which holds y 36. Its partner's cell is
             // emptied after the cancel, leaving only (5, 2) to be hit.
             t.Swap(CCell(5, 2), CCell(5, 1), 0.0f, -0.9f, 0.0f, 0.9f);
             state.CancelSwapAt(CCell(5, 1));
             state.SetItem(5, 1, nullptr);
         },
         5.5f * CELL_WIDTH, 1.2f * CELL_HEIGHT, CCell(5, 2)},
        {"cells without a size", [](CellOperations&, CGameState& state) { state.cellWidth = 0.0f; }, -1.0f, 0.0f,
         CCell()},
        {"a scroll far away", [](CellOperations&, CGameState& state) {
             // At 1e30 a float no longer changes by adding a few hundred, so every rectangle
             // collapses onto the same point and holds it. The last row and first column win,
             // giving (0, 7).
             state.scrollOffset = Engine::Geometry::CVector2(1.0e30f, 1.0e30f);
         }, 1.0e30f, 1.0e30f, CCell(0, 7)},
    };
    for (const SCase& c : cases)
    {
        // The record is reused across cases, so size, scroll, falling columns and swap fields are
        // restored before Board rebuilds every cell.
        CGameState& state = *m_pState;
        state.cellWidth = CELL_WIDTH;
        state.cellHeight = CELL_HEIGHT;
        state.scrollOffset = Engine::Geometry::CVector2(0.0f, 0.0f);
        state.fallingColumns.clear();
        state.swapRunning = state.swapBack = false;
        state.swapCellA = state.swapCellB = CCell(-1, -1);
        Board({"rrrrrr", "rbrrrr", "rrrbrr", "rr.rrr", "rrrrrr", "rbrrrr", "rrrbrr", "rr.rrr"});
        if (c.change)
            c.change(*this, state);
        // With a zero cell width the grid would have no step in x, so the fixture's width is used
        // for the points instead.
        const float width = state.cellWidth > 0.0f ? state.cellWidth : CELL_WIDTH;
        const float height = state.cellHeight;
        int compared = 0;
        for (int i = -4; i <= 4 * (state.fieldWidth + 1); ++i)
        {
            for (int j = -4; j <= 4 * (state.fieldHeight + 1); ++j)
            {
                const float x = state.scrollOffset.x + static_cast<float>(i) * width / 4.0f;
                const float y = state.scrollOffset.y + static_cast<float>(j) * height / 4.0f;
                // Both cells start at (-7, -7). On a miss the two functions must also agree on
                // leaving the cell as it was.
                CCell expected(-7, -7), found(-7, -7);
                // ASSERT stops at the first disagreement rather than reporting it once for each of
                // the many remaining points.
                ASSERT_EQ(state.FindItemAt(x, y, found), ScanForHit(state, state.items, x, y, expected))
                    << c.name << ": item layer at " << x << "," << y;
                ASSERT_EQ(found, expected) << c.name << ": item layer at " << x << "," << y;
                ASSERT_EQ(state.FindStaticItemAt(x, y, found), ScanForHit(state, state.staticItems, x, y, expected))
                    << c.name << ": static layer at " << x << "," << y;
                ASSERT_EQ(found, expected) << c.name << ": static layer at " << x << "," << y;
                ++compared;
            }
        }
        // Shows that the grid loop ran: a 6 x 8 board gives 33 * 41 = 1353 points.
        EXPECT_GT(compared, 500) << c.name;
        if (c.x >= 0.0f)
        {
            CCell cell(-7, -7);
            EXPECT_TRUE(state.FindItemAt(c.x, c.y, cell)) << c.name;
            EXPECT_EQ(cell, c.expected) << c.name;
        }
    }
}

TEST_F(CellOperations, TheVisibleRangeFollowsTheScrollAndStopsAtTheField)
{
    struct SCase
    {
        float scrollX, scrollY;
        int width, height;
        Engine::Geometry::CRect range;
    } cases[] = {
        {-10.0f, 0.0f, 30, 25, Engine::Geometry::CRect(0, 0, 21, 20)},
        {-45.0f, -31.0f, 30, 25, Engine::Geometry::CRect(1, 1, 22, 22)},
        {100.0f, 20.0f, 10, 8, Engine::Geometry::CRect(0, 0, 10, 8)},
        {-4000.0f, 0.0f, 30, 25, Engine::Geometry::CRect(100, 0, 30, 20)},
    };
    for (const SCase& c : cases)
    {
        m_pState->scrollOffset = Engine::Geometry::CVector2(c.scrollX, c.scrollY);
        m_pState->fieldWidth = c.width;
        m_pState->fieldHeight = c.height;
        EXPECT_EQ(m_pState->GetVisibleCells(), c.range) << c.scrollX << "," << c.scrollY;
    }
    // A scroll far beyond the int range, and a record whose cells have no size yet, show nothing.
    for (float scroll : {1.0e30f, -1.0e30f})
    {
        m_pState->scrollOffset = Engine::Geometry::CVector2(scroll, scroll);
        const Engine::Geometry::CRect range = m_pState->GetVisibleCells();
        // Only emptiness is required here, whatever bounds come out of a scroll that no int can
        // hold.
        EXPECT_TRUE(range.left >= range.right && range.top >= range.bottom) << scroll;
    }
    m_pState->scrollOffset = Engine::Geometry::CVector2(0.0f, 0.0f);
    m_pState->cellWidth = m_pState->cellHeight = 0.0f;
    m_pState->fieldWidth = m_pState->fieldHeight = 0;
    EXPECT_EQ(m_pState->GetVisibleCells(), Engine::Geometry::CRect(0, 0, 0, 0));
    CCell out(5, 5);
    // With an empty range the search finds nothing and returns (-1, -1).
    EXPECT_EQ(m_pState->FindNearestVisibleCell(out, &CGameState::IsFireCell, 0), CCell(-1, -1));
}

TEST_F(CellOperations, TheNearestVisibleCellPrefersTheUpperRowAmongEquals)
{
    Board({"rrrrr", "rrrrr", "rrrrr", "rrrrr", "rrrrr"});
    CGameState& state = *m_pState;
    CCell out(7, 7);
    // With nothing qualifying, the search writes (-1, -1) into its output as well as returning it.
    EXPECT_EQ(state.FindNearestVisibleCell(out, &CGameState::IsRelicPieceCell, 0), CCell(-1, -1));
    EXPECT_EQ(out, CCell(-1, -1));

    // With the whole 5 x 5 field visible, the middle is (2, 2). (0, 2) and (2, 0) are both at
    // squared distance 4 and (4, 4) is at 8, so the upper row decides the tie for (2, 0).
    Ground(0, 2).m_nRelicPiece = 33;
    Ground(2, 0).m_nRelicPiece = 32;
    Ground(4, 4).m_nRelicPiece = 34;
    EXPECT_EQ(state.FindNearestVisibleCell(out, &CGameState::IsRelicPieceCell, 0), CCell(2, 0));
    // A piece still under ground does not count.
    Ground(2, 0).m_nClearCount = 1;
    EXPECT_EQ(state.FindNearestVisibleCell(out, &CGameState::IsRelicPieceCell, 0), CCell(0, 2));

    // The extra value reaches the predicate unchanged.
    Ground(4, 3).m_nSuperBonus = 44;
    EXPECT_EQ(state.FindNearestVisibleCell(out, &CGameState::IsSuperBonusCell, 44), CCell(4, 3));
    // With -1 the middle cell (2, 2) itself qualifies, since no ground here had its super bonus
    // set.
    EXPECT_EQ(state.FindNearestVisibleCell(out, &CGameState::IsSuperBonusCell, -1), CCell(2, 2));
    EXPECT_EQ(state.FindNearestVisibleCell(out, &CGameState::IsSuperBonusCell, 43), CCell(-1, -1));

    // Only visible cells are searched.
    state.scrollOffset = Engine::Geometry::CVector2(-80.0f, 0.0f);
    Ground(2, 0).m_nClearCount = 0;
    EXPECT_EQ(state.FindNearestVisibleCell(out, &CGameState::IsRelicPieceCell, 0), CCell(2, 0));
}

// The search from the middle outwards finds what a scan of the visible rows finds: the least
// distance to the middle, then the upper row, then the left column, also where the visible range
// is cut by the field's edge (the middle then lies off the range's centre).
TEST_F(CellOperations, TheNearestVisibleCellIsTheOneARowScanFinds)
{
    std::vector<std::string> rows(26, std::string(31, 'r'));
    Board(rows);
    CGameState& state = *m_pState;
    // Brute-force reference: the squared distance to the range's middle, kept only when strictly
    // smaller. The row-major order then prefers the upper row, and after that the left column,
    // among equals.
    auto scan = [&state](int extra) {
        const Engine::Geometry::CRect range = state.GetVisibleCells();
        const int cx = (range.left + range.right) / 2;
        const int cy = (range.top + range.bottom) / 2;
        CCell best(-1, -1);
        int bestDistance = -1;
        for (int y = range.top; y < range.bottom; ++y)
            for (int x = range.left; x < range.right; ++x)
            {
                const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                if (state.GetStaticItem(CCell(x, y))->m_nSuperBonus == extra && (bestDistance < 0 || d < bestDistance))
                    best = CCell(x, y), bestDistance = d;
            }
        return best;
    };
    // A fixed seed makes the random layouts the same on every run.
    std::mt19937 random(57);
    // The scrolls include a positive one and large negative ones, where the field's edge cuts the
    // visible range and its middle moves off the view's centre.
    const Engine::Geometry::CVector2 scrolls[] = {{0.0f, 0.0f}, {-200.0f, -90.0f}, {-560.0f, -420.0f},
                                                  {-15.0f, -7.0f}, {120.0f, 60.0f}};
    for (const Engine::Geometry::CVector2& scroll : scrolls)
    {
        state.scrollOffset = scroll;
        const Engine::Geometry::CRect range = state.GetVisibleCells();
        // Every scroll must leave some cells visible, or the ties below would have no middle to
        // sit around.
        ASSERT_LT(range.left, range.right);
        const int cx = (range.left + range.right) / 2;
        const int cy = (range.top + range.bottom) / 2;
        // Ties about the middle: the upper row, and the left of two in one row.
        const std::vector<std::vector<CCell>> ties = {
            {CCell(cx - 1, cy), CCell(cx + 1, cy), CCell(cx, cy - 1), CCell(cx, cy + 1)},
            {CCell(cx + 2, cy + 1), CCell(cx - 2, cy + 1), CCell(cx + 1, cy + 2)},
            {CCell(cx + 3, cy - 4), CCell(cx - 4, cy + 3), CCell(cx - 3, cy - 4)},
            {CCell(range.right - 1, range.bottom - 1), CCell(range.left, range.top)}};
        std::vector<std::vector<CCell>> layouts = ties;
        for (int trial = 0; trial < 40; ++trial)
        {
            std::vector<CCell> cells;
            const int count = 1 + static_cast<int>(random() % 4);
            for (int k = 0; k < count; ++k)
                cells.push_back(CCell(static_cast<int>(random() % 31), static_cast<int>(random() % 26)));
            layouts.push_back(cells);
        }
        // The empty layout expects (-1, -1).
        layouts.push_back({});
        for (const std::vector<CCell>& cells : layouts)
        {
            // Clears every mark first, because any leftover 43 from the previous layout would
            // change the answer.
            for (int y = 0; y < state.fieldHeight; ++y)
                for (int x = 0; x < state.fieldWidth; ++x)
                    Ground(x, y).m_nSuperBonus = -1;
            for (const CCell& cell : cells)
                if (state.IsInField(cell))
                    Ground(cell.x, cell.y).m_nSuperBonus = 43;
            // The output must equal the returned cell in every case, including (-1, -1).
            CCell out;
            const CCell expected = scan(43);
            EXPECT_EQ(state.FindNearestVisibleCell(out, &CGameState::IsSuperBonusCell, 43), expected)
                << "scroll " << scroll.x << "," << scroll.y << ", " << cells.size() << " cells";
            EXPECT_EQ(out, expected);
        }
    }
}

TEST_F(CellOperations, EachPredicateTestsItsOwnFlag)
{
    struct SCase
    {
        const char* name;
        CCellPredicate predicate;
        std::function<void(CellOperations&)> set;
    } cases[] = {
        {"relic piece", &CGameState::IsRelicPieceCell, [](CellOperations& t) { t.Ground(1, 1).m_nRelicPiece = 32; }},
        {"cleared way", &CGameState::IsClearedWayCell, [](CellOperations& t) { t.Ground(1, 1).m_Way[0].m_bWay = true; }},
        {"glass cube", &CGameState::IsGlassCubeCell,
         [](CellOperations& t) { t.m_pState->SetItem(1, 1, new CFieldItem(3999, t.m_pState.get(), nullptr)); }},
        {"encased", &CGameState::IsEncasedItemCell, [](CellOperations& t) { t.Item(1, 1).m_bEncased = true; }},
        {"stone", &CGameState::IsStoneCell, [](CellOperations& t) { t.Ground(1, 1).m_bStone = true; }},
        {"earth", &CGameState::IsEarthCell, [](CellOperations& t) { t.Item(1, 1).m_bOnEarth = true; }},
        {"web", &CGameState::IsWebCell, [](CellOperations& t) { t.Ground(1, 1).m_bWeb = true; }},
        {"fire", &CGameState::IsFireCell, [](CellOperations& t) { t.Ground(1, 1).m_bFire = true; }},
        {"dynamite", &CGameState::IsDynamiteCell, [](CellOperations& t) { t.Ground(1, 1).m_bDynamite = true; }},
    };
    for (const SCase& c : cases)
    {
        // A fresh record for each predicate, so each case starts with only its own flag set on (1,
        // 1).
        SetUp();
        Board({"rrr", "rrr", "rrr"});
        EXPECT_FALSE(c.predicate(*m_pState, CCell(1, 1), 0)) << c.name;
        c.set(*this);
        EXPECT_TRUE(c.predicate(*m_pState, CCell(1, 1), 0)) << c.name;
        // The neighbouring cell stays false: each predicate reads the flag of the cell it is
        // given.
        EXPECT_FALSE(c.predicate(*m_pState, CCell(0, 1), 0)) << c.name;
        TearDown();
    }
    // The way's start is not a cleared way cell; an empty cell holds no glass cube.
    SetUp();
    Board({"r.", "rr"});
    Ground(0, 0).m_Way[0].m_bWay = true;
    Ground(0, 0).m_Way[0].m_bStart = true;
    // A way cell that is also the way's start is expected not to count as cleared.
    EXPECT_FALSE(CGameState::IsClearedWayCell(*m_pState, CCell(0, 0), 0));
    // (1, 0) is '.', so it has no item. Predicates that read the item return false there.
    EXPECT_FALSE(CGameState::IsGlassCubeCell(*m_pState, CCell(1, 0), 0));
    EXPECT_FALSE(CGameState::IsEarthCell(*m_pState, CCell(1, 0), 0));
}

TEST_F(CellOperations, DoorsAreReadAndWrittenOnTheirAnchorAndCellsOutsideDoorsAreLeftAlone)
{
    Board({"rrrr", "rrrr", "rrrr", "rrrr"});
    CGameState& state = *m_pState;
    // A door over columns 0-1 and rows 0-1: its anchor is the lower-left cell (0, 1).
    const CCell door[] = {CCell(0, 0), CCell(1, 0), CCell(0, 1), CCell(1, 1)};
    for (const CCell& cell : door)
    {
        // Each door cell stores its offset from the anchor. (0, 0) gets (0, -1), so the anchor is
        // (0, 0) - (0, -1) = (0, 1).
        Ground(cell.x, cell.y).m_nDoorDX = cell.x;
        Ground(cell.x, cell.y).m_nDoorDY = cell.y - 1;
    }
    // The closed and teleport flags are set only on the anchor. The loop below shows that all four
    // cells read them through it.
    Ground(0, 1).m_bDoorClosed = true;
    Ground(0, 1).m_bTeleport = true;
    // A flag on a cell outside the door, one down and right of (2, 2).
    Ground(3, 3).m_bDoorClosed = true;
    Ground(3, 3).m_bTeleportDest = true;

    for (const CCell& cell : door)
    {
        EXPECT_TRUE(state.IsDoorCell(cell));
        EXPECT_TRUE(state.IsDoorClosed(cell));
        EXPECT_TRUE(state.IsTeleportDoor(cell));
        EXPECT_FALSE(state.IsTeleportDest(cell));
    }
    EXPECT_FALSE(state.IsDoorCell(CCell(2, 2)));
    EXPECT_FALSE(state.IsDoorClosed(CCell(2, 2)));
    EXPECT_FALSE(state.IsTeleportDest(CCell(2, 2)));

    // Writing through (1, 0) lands on the anchor (0, 1), which is where the 0.5 is read back.
    state.SetDoorOpening(0.5f, CCell(1, 0));
    EXPECT_EQ(Ground(0, 1).m_fDoorOpen, 0.5f);
    // Opening through one cell opens the whole door, as the read at (0, 0) shows.
    state.OpenDoor(CCell(1, 1));
    EXPECT_FALSE(state.IsDoorClosed(CCell(0, 0)));

    // A key or an opening on a cell outside every door writes nowhere.
    state.OpenDoor(CCell(2, 2));
    state.SetDoorOpening(0.7f, CCell(2, 2));
    state.OpenDoor(CCell(3, 3));
    EXPECT_TRUE(Ground(3, 3).m_bDoorClosed);
    EXPECT_EQ(Ground(3, 3).m_fDoorOpen, 0.0f);
    EXPECT_EQ(Ground(2, 2).m_fDoorOpen, 0.0f);

    // A door offset that leads out of the arrays reads as no door.
    Ground(0, 3).m_nDoorDX = 1;
    Ground(0, 3).m_nDoorDY = 0;
    EXPECT_FALSE(state.IsDoorClosed(CCell(0, 3)));
    state.OpenDoor(CCell(0, 3));

    // A statue offset of 0 marks (2, 2) as a statue cell. The untouched (2, 1) is not one.
    Ground(2, 2).m_nStatueDX = 0;
    EXPECT_TRUE(state.IsStatueCell(CCell(2, 2)));
    EXPECT_FALSE(state.IsStatueCell(CCell(2, 1)));
}

TEST_F(CellOperations, CancellingASwapDropsTheSelectionOfThatCellOnly)
{
    Board({"rbr", "brb"});
    CGameState& state = *m_pState;
    // Sets up a running swap of (0, 0) and (1, 0) with selection, swap-back and a curve, all
    // written directly so each cancel starts from the same state.
    auto start = [&] {
        state.swapRunning = true;
        state.cellSelected = true;
        state.swapBack = true;
        state.swapCellA = CCell(0, 0);
        state.swapCellB = CCell(1, 0);
        state.swapCurve = new CEasyCurve(nullptr, 0.0f, 1.0f, 0.0, 1.0, 0.0, 0.0);
        Item(0, 0).m_bInSwap = true;
        Item(1, 0).m_bInSwap = true;
    };
    start();
    // A cell outside the swap leaves every field as it was.
    state.CancelSwapAt(CCell(2, 1));
    EXPECT_EQ(state.swapCellA, CCell(0, 0));
    EXPECT_EQ(state.swapCellB, CCell(1, 0));
    EXPECT_TRUE(state.cellSelected);
    EXPECT_TRUE(state.swapCurve);

    // Cancelling at A clears only A's in-swap flag. It drops both swap cells, the selection,
    // swap-back and the curve, but swapRunning stays set.
    state.CancelSwapAt(CCell(0, 0));
    EXPECT_FALSE(Item(0, 0).m_bInSwap);
    EXPECT_TRUE(Item(1, 0).m_bInSwap);
    EXPECT_EQ(state.swapCellA, CCell(-1, -1));
    EXPECT_EQ(state.swapCellB, CCell(-1, -1));
    EXPECT_FALSE(state.cellSelected);
    EXPECT_FALSE(state.swapBack);
    EXPECT_FALSE(state.swapCurve);
    EXPECT_TRUE(state.swapRunning);

    start();
    state.CancelSwapAt(CCell(1, 0));
    EXPECT_FALSE(Item(1, 0).m_bInSwap);
    EXPECT_TRUE(Item(0, 0).m_bInSwap);
    EXPECT_EQ(state.swapCellA, CCell(-1, -1));

    // An emptied cell is dropped all the same.
    start();
    state.SetItem(0, 0, nullptr);
    state.CancelSwapAt(CCell(0, 0));
    EXPECT_EQ(state.swapCellA, CCell(-1, -1));

    // Without a running swap nothing changes.
    Board({"rbr", "brb"});
    start();
    state.swapRunning = false;
    state.CancelSwapAt(CCell(0, 0));
    EXPECT_EQ(state.swapCellA, CCell(0, 0));
    EXPECT_TRUE(Item(0, 0).m_bInSwap);
}

TEST_F(CellOperations, ThePossibleMoveSearchFindsEachSwapThatMakesALineOfThree)
{
    struct SCase
    {
        // Each expected move is (x, y, direction), with the codes of GetDirectionOffset: 0 left, 1
        // right, 2 up, 3 down.
        std::vector<std::string> rows;
        std::vector<std::tuple<int, int, int>> moves;
    } cases[] = {
        {{"rrbr"}, {{3, 0, 0}}},
        {{"r", "r", "b", "r"}, {{0, 3, 2}}},
        {{"rbr", ".r."}, {{1, 1, 2}}},
        {{"rbr"}, {}},
        // A bonus, a glass cube or an encased item never moves.
        {{"rrBr"}, {}},
        // A move that makes two lines is listed once for each.
        {{"rbrr", "GrGG"}, {{1, 1, 2}, {1, 1, 2}, {0, 0, 1}}},
    };
    for (const SCase& c : cases)
    {
        SetUp();
        Board(c.rows);
        // Starts with three stale records to show that the listing call replaces the contents
        // rather than appending to them.
        std::vector<CMoveRecord> moves(3);
        // In listing mode the call is expected to return false even when it lists moves.
        EXPECT_FALSE(m_pState->FindPossibleMoves(moves, false, false, -1));
        std::vector<std::tuple<int, int, int>> found;
        for (const CMoveRecord& move : moves)
            found.emplace_back(move.x, move.y, move.m_nDir);
        EXPECT_EQ(found, c.moves) << c.rows[0];
        // With the second argument true, the call only reports whether a move exists and hands the
        // vector back empty.
        EXPECT_EQ(m_pState->FindPossibleMoves(moves, true, false, -1), !c.moves.empty()) << c.rows[0];
        EXPECT_TRUE(moves.empty());
        EXPECT_EQ(m_pState->AreaHasMove(false, -1), !c.moves.empty()) << c.rows[0];
        TearDown();
    }
}

TEST_F(CellOperations, AreasWithoutMovesAreListedInTheirOrder)
{
    // Columns 0 to 3 are area 1 and columns 4 and 5 are area 2. Only area 1 holds a move.
    Board({"rrbrbb", "brbrrb"});
    for (int x = 0; x < 6; ++x)
    {
        for (int y = 0; y < 2; ++y)
            Ground(x, y).m_nArea = x < 4 ? 1 : 2;
    }
    EXPECT_TRUE(m_pState->AreaHasMove(false, 1));
    EXPECT_FALSE(m_pState->AreaHasMove(false, 2));
    std::vector<int> out = {7};
    // Appends after the 7 that is already there and walks the list in its order. Area 3 has no
    // cells and so no move, and the repeated 2 is listed twice.
    m_pState->GetAreasWithoutMoves(out, false, {2, 1, 3, 2});
    EXPECT_EQ(out, (std::vector<int>{7, 2, 3, 2}));
    // Over the visible cells only: the move of area 1 lies off the screen.
    m_pState->scrollOffset = Engine::Geometry::CVector2(-160.0f, 0.0f);
    EXPECT_TRUE(m_pState->AreaHasMove(false, 1));
    EXPECT_FALSE(m_pState->AreaHasMove(true, 1));
}

// Codes 0 to 3 give one step left, right, up and down. Any other code, negative included, gives no
// step.
TEST(DirectionOffsets, CodesGiveTheirStepAndOthersNone)
{
    EXPECT_EQ(GetDirectionOffset(0), Engine::Geometry::CPoint(-1, 0));
    EXPECT_EQ(GetDirectionOffset(1), Engine::Geometry::CPoint(1, 0));
    EXPECT_EQ(GetDirectionOffset(2), Engine::Geometry::CPoint(0, -1));
    EXPECT_EQ(GetDirectionOffset(3), Engine::Geometry::CPoint(0, 1));
    EXPECT_EQ(GetDirectionOffset(4), Engine::Geometry::CPoint(0, 0));
    EXPECT_EQ(GetDirectionOffset(-1), Engine::Geometry::CPoint(0, 0));
}
