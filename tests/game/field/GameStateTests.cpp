// The game-state record as a whole: a fresh record's slots and counters, the hint dialogs it
// closes when it goes, the room puzzle's tile grid with its shuffle, and the border-corner cell
// test over the way layers of a level map.
#include "BoardFixture.h"

#include "engine/controls/ControlsManager.h"
#include "engine/controls/Desktop.h"
#include "engine/mapfile/MapFileManager.h"
#include "tests/support/ThrownMessage.h"
#include "tools/MapBuilder.h"

#include <set>

using namespace BoardTest;

namespace
{

class GameState : public BoardFixture
{
};

} // namespace

TEST_F(GameState, AFreshRecordHasNoFieldFullToolSlotsEmptyHintsAndTheRoomClock)
{
    const CGameState& state = *m_pState;
    EXPECT_EQ(state.fieldWidth, 0);
    EXPECT_EQ(state.fieldHeight, 0);
    for (int k = 0; k < CGameState::TOOL_SLOTS; ++k)
    {
        EXPECT_EQ(state.toolSlots[k].capacity, 3);
        EXPECT_EQ(state.toolSlots[k].count, 0);
        EXPECT_EQ(state.toolSlots[k].index, k);
        EXPECT_EQ(state.toolSlots[k].owner, &state);
        EXPECT_FALSE(state.toolSlots[k].tool);
    }
    for (int h = 0; h < CGameState::HINT_SLOTS; ++h)
    {
        for (const CHintSlot* slot : {&state.hintSlots[h], &state.hintSlotsAtStart[h]})
        {
            EXPECT_FALSE(slot->dialog);
            EXPECT_FALSE(slot->shown);
            EXPECT_FALSE(slot->pending);
            EXPECT_EQ(slot->time, 0.0);
        }
    }
    EXPECT_EQ(state.roomTimeLeft, 240.0);
    EXPECT_EQ(state.roomTimeTotal, 240.0);
    EXPECT_EQ(state.roomWinDelay, 1.0);
    EXPECT_EQ(state.relicDoneScale, 1.0f);
    EXPECT_EQ(state.thinkTime, 0.0);
    EXPECT_EQ(state.swapCellA, CCell(-1, -1));
    EXPECT_EQ(state.roomPickB, CCell(-1, -1));
    for (int i = 0; i < CGameState::CELL_COUNT; ++i)
    {
        ASSERT_FALSE(state.items[i]) << i;
        ASSERT_FALSE(state.staticItems[i]) << i;
    }
    EXPECT_EQ(state.figuresSprites.Get(), m_pFigures.Get());
    EXPECT_EQ(state.gameScreen, &m_Screen);
    EXPECT_EQ(state.settings, &m_Settings);

    // A walker waits a second before its first step and is on no stretch.
    const CWalker walker(m_pState.get());
    EXPECT_EQ(walker.m_fStartDelay, 1.0f);
    EXPECT_EQ(walker.m_nWaterStretch, -1);
    EXPECT_EQ(walker.m_nBridgeStretch, -1);
    EXPECT_EQ(walker.m_pOwner, m_pState.get());
}

TEST_F(GameState, ABonusThatEndsItsFlightRestsOnItsButton)
{
    Board({"B"});
    ref_ptr<CFieldItem> item = m_pState->GetItem(CCell(0, 0));
    ref_ptr<CCollectedBonus> bonus = new CCollectedBonus(m_Settings, m_pState.get(), item.Get(), nullptr, 12, 34, 60, 80);
    // Clearing the fixture's floats after the bonus is built shows that it reads from its own
    // copy: "score_fly_time" still gives 2.0 afterwards.
    m_Settings.m_Floats.clear();
    // The bonus keeps its own copy of the settings.
    EXPECT_FLOAT_EQ(bonus->m_Settings.GetFloat("score_fly_time"), 2.0f);
    // A curve is attached so that Finish has one to release; the check below expects the pointer
    // to be null afterwards.
    bonus->m_pCurve1 = new CEasyCurve(nullptr, 0.0f, 1.0f, 0.0, 1.0, 0.0, 0.0);
    EXPECT_TRUE(bonus->m_bFlying);
    // Of the constructor's numbers, 12 and 34 come back as the item's resting position and 80 as
    // m_nTargetBottom once the flight is finished.
    bonus->Finish();
    EXPECT_FALSE(bonus->m_bFlying);
    EXPECT_TRUE(bonus->m_bDone);
    EXPECT_FALSE(bonus->m_pCurve1);
    EXPECT_EQ(item->m_fPosX, 12.0f);
    EXPECT_EQ(item->m_fPosY, 34.0f);
    EXPECT_EQ(bonus->m_nTargetBottom, 80);
}

TEST_F(GameState, DestroyingTheRecordReleasesItsFilesAndItemsAndClosesOpenHintDialogs)
{
    Board({"rb", "br"});
    ref_ptr<CFieldItem> kept = m_pState->GetItem(CCell(0, 0));
    // The count is read after Board has dealt the field, so any drop after the reset comes from
    // the record letting go of the library.
    const LONG filesBefore = m_pFigures->GetRefCount();

    Engine::Controls::CControlsManager manager(&m_Graphics);
    // The manager has to be created before it has a desktop to parent the dialog on.
    manager.Create(&m_Graphics);
    ref_ptr<Engine::Controls::CDesktop> desktop = manager.GetDesktop();
    ref_ptr<Engine::Controls::CBaseControl> dialog = new Engine::Controls::CBaseControl();
    dialog->Create(&manager, desktop.Get(), 10, 10, 100, 50, "hint", 0, 7);
    ASSERT_TRUE(dialog->IsDescendantOf(desktop.Get()));
    // The test keeps its own reference to the dialog, so the dialog outlives the record and can be
    // asked afterwards whether it is still on the desktop.
    m_pState->hintDialog = dialog;

    m_pState.reset();
    EXPECT_LT(m_pFigures->GetRefCount(), filesBefore);
    // A count of one means `kept` is the only holder left once the record has released its item
    // arrays.
    EXPECT_EQ(kept->GetRefCount(), 1);
    EXPECT_FALSE(dialog->IsDescendantOf(desktop.Get()));
}

TEST_F(GameState, TheRoomGridIsShuffledWithNoTileAtHome)
{
    CGameState& state = *m_pState;
    struct SCase
    {
        int columns, rows;
    } cases[] = {{2, 2}, {1, 2}, {2, 1}, {4, 4}, {6, 6}, {3, 1}};
    for (const SCase& c : cases)
    {
        state.roomColumns = c.columns;
        state.roomRows = c.rows;
        // The shuffle is random, so each size is drawn twenty times, and every draw must leave
        // every tile away from home.
        for (int round = 0; round < 20; ++round)
        {
            state.ShuffleRoomTiles();
            EXPECT_FALSE(state.IsRoomSolved()) << c.columns << "x" << c.rows;
            std::set<std::pair<int, int>> homes;
            for (int r = 0; r < c.rows; ++r)
            {
                for (int col = 0; col < c.columns; ++col)
                {
                    const CCell tile = state.GetRoomTile(col, r);
                    EXPECT_NE(tile, CCell(col, r)) << c.columns << "x" << c.rows;
                    homes.insert({tile.x, tile.y});
                }
            }
            // A permutation: every home once.
            EXPECT_EQ(homes.size(), size_t(c.columns * c.rows));
        }
    }
    // With two tiles the only shuffle that moves both is the swap, so the result is fixed whatever
    // the generator returns.
    state.roomColumns = 1;
    state.roomRows = 2;
    state.ShuffleRoomTiles();
    EXPECT_EQ(state.GetRoomTile(0, 0), CCell(0, 1));
    EXPECT_EQ(state.GetRoomTile(0, 1), CCell(0, 0));
    // After this call both positions hold home (0, 0). The grid is solved only when every position
    // holds its own home, so it takes the second call to solve it.
    state.SetRoomTile(0, 0, 0, 0);
    EXPECT_FALSE(state.IsRoomSolved());
    state.SetRoomTile(0, 1, 0, 1);
    EXPECT_TRUE(state.IsRoomSolved());
}

TEST_F(GameState, TheShuffleDrawsFromTheSharedGeneratorWithoutReseedingIt)
{
    CGameState& state = *m_pState;
    state.roomColumns = 4;
    state.roomRows = 4;
    // Reseeding with the same value must give the same permutation and then the same next draw.
    // That holds only if the shuffle took the same number of draws from the shared generator and
    // did not seed it itself.
    Engine::CRandom::GetInstance().Seed(77);
    state.ShuffleRoomTiles();
    std::vector<CCell> first(state.roomPermutation, state.roomPermutation + 16);
    const uint32_t after = Engine::CRandom::GetInstance().Next();
    Engine::CRandom::GetInstance().Seed(77);
    state.ShuffleRoomTiles();
    EXPECT_EQ(std::vector<CCell>(state.roomPermutation, state.roomPermutation + 16), first);
    EXPECT_EQ(Engine::CRandom::GetInstance().Next(), after);
    // For 4 x 4 a different seed is expected to give a different arrangement.
    Engine::CRandom::GetInstance().Seed(78);
    state.ShuffleRoomTiles();
    EXPECT_NE(std::vector<CCell>(state.roomPermutation, state.roomPermutation + 16), first);
}

TEST_F(GameState, GridsOfFewerThanTwoTilesStaySolvedAndOversizedGridsAndCellsAreRefused)
{
    CGameState& state = *m_pState;
    // With zero or one tile there is nothing to move, so the grid stays solved after a shuffle.
    for (int columns : {0, 1})
    {
        state.roomColumns = columns;
        state.roomRows = 1;
        state.ShuffleRoomTiles();
        EXPECT_TRUE(state.IsRoomSolved()) << columns;
    }
    // 7 x 6 is 42 tiles, past the 36-tile limit; both the shuffle and the solved check refuse it
    // with the same message.
    state.roomColumns = 7;
    state.roomRows = 6;
    EXPECT_EQ(Tests::ThrownMessage([&] { state.ShuffleRoomTiles(); }),
              "CGameState : FAILED : A room grid of 7 x 6 tiles is larger than 36 tiles");
    EXPECT_EQ(Tests::ThrownMessage([&] { state.IsRoomSolved(); }),
              "CGameState : FAILED : A room grid of 7 x 6 tiles is larger than 36 tiles");
    state.roomColumns = 4;
    state.roomRows = 4;
    struct SCase
    {
        int column, row;
    } outside[] = {{4, 0}, {0, 4}, {-1, 0}, {0, -1}};
    for (const SCase& c : outside)
    {
        const std::string message = "CGameState : FAILED : Room tile (" + std::to_string(c.column) + ", " +
                                    std::to_string(c.row) + ") lies outside the 4 x 4 grid";
        EXPECT_EQ(Tests::ThrownMessage([&] { state.GetRoomTile(c.column, c.row); }), message);
        // SetRoomTile checks the position before it uses the home (0, 0), so it gives the same
        // message as GetRoomTile.
        EXPECT_EQ(Tests::ThrownMessage([&] { state.SetRoomTile(c.column, c.row, 0, 0); }), message);
    }
}

TEST_F(GameState, CornerCellsFollowTheWayKeyPointsAndTheBackground)
{
    // Key points: a bridge at (0, 0), a hidden way at (1, 0); the way at (2, 0); both layers
    // are 4 cells wide, so cell (4, 0) of the 5-cell field lies beyond them.
    m_Folder.Write("map/corners.map", [] {
        // The map is built in memory. Layer "way" has its way sprite at column 2, and
        // "way_key_points" has the bridge at column 0 and the hidden way at column 1.
        const std::vector<uint8_t> bytes = MapBuild::BuildMap("file spr/figures1.spr\n"
                                                              "sprite bridge\nsprite hidden_way\nsprite way\n"
                                                              "layer way 4 1 40 30\nrow . . way .\n"
                                                              "layer way_key_points 4 1 40 30\nrow bridge hidden_way . .\n");
        return std::string(bytes.begin(), bytes.end());
    }());
    ref_ptr<Engine::Graphics::MapFile::CMapFile> map = m_Graphics.GetMapFileManager()->GetMapFile("map/corners.map");
    ASSERT_TRUE(map);
    Board({"rrrrr"});
    CGameState& state = *m_pState;
    state.map = map;
    state.wayLayer = map->FindLayer("way");
    state.wayKeyPointsLayer = map->FindLayer("way_key_points");

    // The hole is the background's state, layers is the obstacle's clear count, and outside is the
    // expected result of IsCornerOutside.
    struct SCase
    {
        int x;
        bool hole;
        int layers;
        bool outside;
    } cases[] = {
        {0, false, 0, true},  // a bridge frames its gap even over the background
        {0, true, 0, true},   {0, false, 2, false}, // an obstacle's layers come first
        {1, true, 0, true},   // a hidden way is outside exactly off the background
        {1, false, 0, false}, {2, true, 0, false}, // the way is inside
        {3, true, 0, true},   {3, false, 0, false},
        {4, true, 0, true},   {4, false, 0, false}, // beyond the layers: the background decides
    };
    for (const SCase& c : cases)
    {
        // The same ground cell is reused from case to case, so each case sets both fields before
        // the check.
        Ground(c.x, 0).m_bHole = c.hole;
        Ground(c.x, 0).m_nClearCount = c.layers;
        EXPECT_EQ(state.IsCornerOutside(c.x, 0), c.outside) << c.x << " hole " << c.hole << " layers " << c.layers;
    }
    // Without way layers only the background counts.
    state.wayLayer = nullptr;
    state.wayKeyPointsLayer = nullptr;
    Ground(0, 0).m_bHole = false;
    Ground(0, 0).m_nClearCount = 0;
    EXPECT_FALSE(state.IsCornerOutside(0, 0));
    Ground(2, 0).m_bHole = true;
    EXPECT_TRUE(state.IsCornerOutside(2, 0));
    // Cells outside the arrays have no static item and lie on no layer.
    EXPECT_FALSE(state.IsCornerOutside(-1, 0));
    // GetMapCell is static and takes the layer directly: column 9 lies past the 4-cell layer and
    // gives null, and so does a null layer.
    EXPECT_EQ(CGameState::GetMapCell(map->FindLayer("way"), 2, 0)->GetName(), Engine::CString("way"));
    EXPECT_EQ(CGameState::GetMapCell(map->FindLayer("way"), 9, 0), nullptr);
    EXPECT_EQ(CGameState::GetMapCell(nullptr, 0, 0), nullptr);
}
