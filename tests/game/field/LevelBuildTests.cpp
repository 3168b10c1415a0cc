// The level build from boards the level builder writes: the deal (no run and a move, over many
// seeds), the cells' kinds of area, covers, glass cubes and walls, bonus layers smaller than the
// field, obstacles, doors, statues, stones and relic pieces, lock groups, the view centred on the
// walker's start, the level's relic and room, the refusals with their messages and the corners.
#include "LevelFixture.h"

#include "tests/support/ThrownMessage.h"

using namespace BoardTest;

namespace
{

class LevelBuilds : public LevelFixture
{
};

// Seven by five cells around a straight way in the middle row.
std::vector<std::string> PlainRows()
{
    return {".......", ".......", "S-----F", ".......", "......."};
}

} // namespace

TEST_F(LevelBuilds, DealHoldsNoRunAndAMoveOverManySeeds)
{
    for (uint32_t seed = 1; seed <= 40; ++seed)
    {
        SetUp();
        Engine::CRandom::GetInstance().Seed(seed);
        Build("", PlainRows());
        CGameState& state = *m_pState;
        ASSERT_EQ(state.fieldWidth, 7);
        ASSERT_EQ(state.fieldHeight, 5);
        EXPECT_FALSE(state.FindRuns(-1)) << seed;
        std::vector<CMoveRecord> moves;
        EXPECT_TRUE(state.FindPossibleMoves(moves, true, false, -1)) << seed;
        for (int y = 0; y < 5; ++y)
        {
            for (int x = 0; x < 7; ++x)
            {
                ref_ptr<CFieldItem> item = state.GetItem(CCell(x, y));
                EXPECT_EQ(IsLive(item), y != 2) << seed << " " << x << "," << y;
                if (!item)
                    continue;
                EXPECT_GE(item->m_nKind, 0);
                EXPECT_LT(item->m_nKind, 3);
                EXPECT_EQ(item->m_pSprite, Sprite(item->m_nKind == 1 ? "blue" : "red"));
                EXPECT_FLOAT_EQ(item->m_fPosX, x * 40.0f);
                EXPECT_FLOAT_EQ(item->m_fPosY, y * 30.0f);
            }
        }
    }
}

TEST_F(LevelBuilds, CellsTakeTheirAreaCoverGlassAndWall)
{
    Build("", {".egw#..", "s......", "S-----F", ".......", "......."});
    CGameState& state = *m_pState;
    EXPECT_FALSE(Item(0, 0).m_bEncased);
    EXPECT_TRUE(Item(1, 0).m_bEncased);
    EXPECT_EQ(Item(1, 0).m_nUseG2, 0);
    EXPECT_EQ(Item(1, 0).m_nGFrame, 1);
    EXPECT_TRUE(Item(0, 1).m_bEncased);
    EXPECT_EQ(Item(0, 1).m_nUseG2, 1);
    EXPECT_EQ(Item(0, 1).m_nGFrame, 2);
    EXPECT_EQ(Item(2, 0).m_nKind, 3000);
    EXPECT_TRUE(IsTile(Item(2, 0).m_pSprite, "glass_cube"));
    EXPECT_FALSE(IsLive(state.GetItem(CCell(3, 0))));
    EXPECT_TRUE(Ground(3, 0).m_bWall);
    EXPECT_TRUE(IsTile(Ground(3, 0).m_pWallTile, "wall_rock"));
    EXPECT_FALSE(IsLive(state.GetItem(CCell(4, 0))));
    EXPECT_TRUE(Ground(4, 0).m_bHole);
    EXPECT_FALSE(Ground(5, 0).m_bHole);
    EXPECT_TRUE(IsTile(Ground(5, 0).m_pUnder, "ground"));
    EXPECT_EQ(Ground(5, 0).m_pSelectionSprite, Sprite("selection"));
    EXPECT_EQ(state.selectionSprite, Sprite("selection"));
    for (int k = 0; k < CGameState::STATUES; ++k)
        EXPECT_EQ(state.statueSprites[k], Sprite(("statue" + std::to_string(k + 1)).c_str()));
    // The level records and the tool slots' capacities from "tool%d_count".
    EXPECT_EQ(state.levelDesc, &m_Level);
    EXPECT_EQ(state.packDesc, &m_Pack);
    EXPECT_EQ(state.toolSlots[0].capacity, 3);
    EXPECT_EQ(state.toolSlots[2].capacity, 1);
    EXPECT_EQ(state.toolSlots[7].capacity, 2);
    EXPECT_DOUBLE_EQ(state.thinkTime, 1.0);
}

TEST_F(LevelBuilds, BonusLayersDealOnlyInsideThemselves)
{
    // "bonus3" covers the whole field; "bonus5" only its first cell, though the field is larger.
    const std::string text = Description("legend b background=ground figures=figures_area bonus3=ground\n",
                                         {"bbbbbbb", "bbbbbbb", "S-----F", "bbbbbbb", "bbbbbbb"});
    LevelBuild::SLevel level = LevelBuild::BuildLevel(text);
    std::string map = level.mapDescription + "layer bonus5 1 1 40 30\nrow ground\n";
    int bonus3 = 0;
    int bonus5 = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed)
    {
        SetUp();
        Engine::CRandom::GetInstance().Seed(seed);
        const std::string described =
            map.replace(map.find("file ") + 5, map.find('\n') - map.find("file ") - 5, LibraryPath());
        ref_ptr<Engine::Graphics::MapFile::CMapFile> file = LoadMap(MapBuild::BuildMap(described), level.subLevel);
        m_pState->BuildLevel(&m_Pack, &m_Level, file, 0.0f, 0.0f);
        for (int y = 0; y < 5; ++y)
        {
            for (int x = 0; x < 7; ++x)
            {
                ref_ptr<CFieldItem> item = m_pState->GetItem(CCell(x, y));
                if (!item || !item->IsBonus())
                    continue;
                if (item->m_nKind == 2002)
                {
                    ++bonus3;
                    EXPECT_EQ(item->m_pSprite, Sprite("bonus3"));
                    EXPECT_EQ(item->m_pSpriteV, Sprite("bonus3_v"));
                }
                else
                {
                    EXPECT_EQ(item->m_nKind, 2004);
                    EXPECT_EQ(CCell(x, y), CCell(0, 0));
                    ++bonus5;
                }
            }
        }
    }
    EXPECT_GT(bonus3, 100);
    EXPECT_GT(bonus5, 0);
}

TEST_F(LevelBuilds, ItemsLayerSetsObstaclesDoorsStonesAndRelicPieces)
{
    Build("legend W background=ground figures=figures_area items=web\n"
          "legend R background=ground figures=figures_area items=rock_a\n"
          "legend f background=ground figures=figures_area items=fire\n"
          "legend d background=ground figures=figures_area items=dynamite\n"
          "legend t background=ground figures=figures_area items=stone\n"
          "legend E background=ground figures=figures_area items=earth_1\n"
          "legend D background=ground figures=figures_area items=door\n"
          "legend X background=ground figures=figures_area items=door_teleport_dest\n"
          "legend p background=ground figures=figures_area items=spring\n"
          "legend 1 background=ground figures=figures_area items=stone1_right\n"
          "legend 2 background=ground figures=figures_area items=stone0_left\n"
          "legend P background=ground figures=figures_area items=relic1-20\n"
          "legend l background=ground figures=figures_area relic_area=lattice\n"
          "legend B background=ground figures=figures_area bonus=sbonus3_m\n",
          {"WRfdtEl", "D.p1.2P", "S-----F", "X....B.", "......."});
    CGameState& state = *m_pState;
    EXPECT_TRUE(Ground(0, 0).m_bWeb);
    EXPECT_TRUE(IsTile(Ground(0, 0).m_pWebTile, "web"));
    EXPECT_TRUE(Ground(1, 0).m_bRock);
    EXPECT_TRUE(IsTile(Ground(1, 0).m_pRockTile, "rock_a"));
    EXPECT_TRUE(Ground(2, 0).m_bFire);
    EXPECT_TRUE(IsTile(Ground(2, 0).m_pFireTile, "fire"));
    EXPECT_TRUE(Ground(3, 0).m_bDynamite);
    EXPECT_TRUE(Ground(4, 0).m_bStone);
    EXPECT_TRUE(Item(5, 0).m_bOnEarth);
    EXPECT_TRUE(IsTile(Item(5, 0).m_pEarthSprite, "earth_1"));
    EXPECT_FALSE(Item(4, 0).m_bOnEarth);
    EXPECT_TRUE(Ground(6, 0).m_bLattice);
    // A door's tile is the bottom-left of its two by two block.
    EXPECT_TRUE(Ground(0, 1).m_bDoorPart);
    EXPECT_TRUE(Ground(0, 1).m_bDoorClosed);
    EXPECT_FALSE(Ground(0, 1).m_bTeleport);
    for (const CCell& cell : {CCell(0, 0), CCell(1, 0), CCell(0, 1), CCell(1, 1)})
    {
        EXPECT_EQ(Ground(cell.x, cell.y).m_nDoorDX, cell.x) << cell.x << "," << cell.y;
        EXPECT_EQ(Ground(cell.x, cell.y).m_nDoorDY, cell.y - 1) << cell.x << "," << cell.y;
    }
    EXPECT_TRUE(state.IsDoorClosed(CCell(1, 0)));
    EXPECT_TRUE(Ground(0, 3).m_bTeleportDest);
    EXPECT_FALSE(Ground(0, 3).m_bDoorClosed);
    // A small stone with a spring behind it gets the spring; the large one does not.
    ASSERT_EQ(state.stones.size(), 2u);
    const CStone& small = *state.stones[0];
    EXPECT_EQ(small.m_nSizeX, 1);
    EXPECT_EQ(small.m_nCellX, 3);
    EXPECT_EQ(small.m_nDirX, 1);
    EXPECT_EQ(small.m_pSprite, Sprite("stone1"));
    EXPECT_EQ(small.m_pSpringSprite, Sprite("spring"));
    const CStone& large = *state.stones[1];
    EXPECT_EQ(large.m_nSizeX, 2);
    EXPECT_EQ(large.m_nDirX, -1);
    EXPECT_EQ(large.m_pSprite, Sprite("stone0"));
    EXPECT_EQ(large.m_pSpringSprite, nullptr);
    // Pieces of the relic count; a code above 45 is a tool on the path.
    EXPECT_EQ(Ground(6, 2).m_nRelicPiece, 34);
    EXPECT_EQ(Ground(6, 1).m_nRelicPiece, 51);
    EXPECT_EQ(state.relicPieceCount, 1);
    EXPECT_EQ(Ground(5, 3).m_nSuperBonus, 45);
    EXPECT_EQ(Ground(5, 3).m_pSuperBonusSprite, Sprite("sbonus3_m"));
    // The door brings the room's pictures of level 1.
    EXPECT_EQ(state.roomPicture, Sprite("room_tiles1"));
    EXPECT_EQ(state.roomPreviewPicture, Sprite("room_tiles_preview1"));
}

// Falls and refills on a built level: the ground the map lays nothing on stays empty, while the
// cells of the obstacles the level clears fill again once they are gone.
class LevelFalls : public LevelBuilds
{
public:
    void SetUp() override
    {
        LevelBuilds::SetUp();
        m_Settings.InsertFloat("fall_acceleration", 2000.0f);
        m_Settings.InsertInt("fall_new_items", 2);
    }

    // The field's rows: 'x' where an item lies, '.' elsewhere.
    std::vector<std::string> Items() const
    {
        const CGameState& state = *m_pState;
        std::vector<std::string> rows;
        for (int y = 0; y < state.fieldHeight; ++y)
        {
            std::string row;
            for (int x = 0; x < state.fieldWidth; ++x)
                row += IsLive(state.GetItem(CCell(x, y))) ? 'x' : '.';
            rows.push_back(row);
        }
        return rows;
    }

    // The rows of a full field (every cell 'x') but for the cells given.
    std::vector<std::string> FullBut(const std::vector<CCell>& empty) const
    {
        std::vector<std::string> rows(size_t(m_pState->fieldHeight), std::string(size_t(m_pState->fieldWidth), 'x'));
        for (const CCell& cell : empty)
            rows[size_t(cell.y)][size_t(cell.x)] = '.';
        return rows;
    }

    // The falling columns built, ticked (1/60 s a tick) until all have landed.
    void Fall()
    {
        CGameState& state = *m_pState;
        for (int tick = 0; tick < 300 && !state.fallingColumns.empty(); ++tick)
        {
            m_fTime += 1.0 / 60.0;
            m_pRoot->Update(m_fTime, 1.0 / 60.0);
            state.UpdateFallingColumns(m_pRoot.Get());
        }
        EXPECT_TRUE(state.fallingColumns.empty());
    }

    // A match along the bottom row, of its items that no fall passes by: every column falls, the
    // runs over the gaps and the new items.
    void MatchBottomRow()
    {
        CGameState& state = *m_pState;
        const int bottom = state.fieldHeight - 1;
        std::vector<CCell> matched;
        for (int x = 0; x < state.fieldWidth; ++x)
        {
            const CCell cell(x, bottom);
            if (IsLive(state.GetItem(cell)) && !CGameState::IsGroundFallBarrier(state.GetStaticItem(cell).Get()))
                matched.push_back(cell);
        }
        for (const CCell& cell : matched)
        {
            Item(cell.x, cell.y).m_bMatched = true;
            state.ForgetItemCell(cell);
        }
        state.BuildFallingColumns();
        for (const CCell& cell : matched)
            state.SetItem(cell.x, cell.y, nullptr);
        Fall();
    }

    // Every stone of the level rolls its run, one after the other.
    void RollStones()
    {
        CGameState& state = *m_pState;
        for (const ref_ptr<CStone>& stone : state.stones)
        {
            stone->m_bStartRoll = true;
            for (int tick = 0; tick < 600 && !(stone->m_bRolled && !state.AreStonesBusy()); ++tick)
            {
                m_fTime += 1.0 / 60.0;
                m_pRoot->Update(m_fTime, 1.0 / 60.0);
                state.UpdateStones(m_pRoot, m_fTime);
            }
            ASSERT_TRUE(stone->m_bRolled);
        }
    }
};

// The spring behind a small stone and the pieces of a way are ground the map lays nothing on: dealt
// nothing, and nothing falls or is refilled into them. A block of stone and a web lie where the map
// lays no figures either, but once the stone has rolled over the block and the web is burnt, their
// cells fill as any other; so does a hole that a blast opens.
TEST_F(LevelFalls, GroundTheMapLaysNothingOnStaysEmptyWhileClearedObstaclesFillAgain)
{
    Build("legend z background=ground items=spring\n"
          "legend R background=ground figures=figures_area items=stone1_right\n"
          "legend O background=ground items=stone\n"
          "legend W background=ground way=way_left_right items=web\n",
          {"......", "zR.O..", ".....#", "S-W--F", "......"});
    CGameState& state = *m_pState;
    ASSERT_EQ(state.stones.size(), 1u);
    ASSERT_EQ(state.stones[0]->m_pSpringSprite, Sprite("spring"));
    const std::vector<std::string> dealt = {"xxxxxx", ".xx.xx", "xxxxx.", "......", "xxxxxx"};
    ASSERT_EQ(Items(), dealt);
    MatchBottomRow();
    EXPECT_EQ(Items(), dealt) << "after a match";

    // The stone rolls from its spring to the last column, over the block, and crushes its row.
    ASSERT_NO_FATAL_FAILURE(RollStones());
    EXPECT_FALSE(Ground(3, 1).m_bStone);
    EXPECT_EQ(Items()[1], "......");
    // The torch burns the web; a blast opens the hole.
    Ground(2, 3).m_bWeb = false;
    Ground(5, 2).m_bHole = false;
    state.ForgetGroundCell(CCell(2, 3));
    state.ForgetGroundCell(CCell(5, 2));
    state.BuildFallingColumns();
    Fall();
    const std::vector<std::string> cleared = {"xxxxxx", ".xxxxx", "xxxxxx", "..x...", "xxxxxx"};
    EXPECT_EQ(Items(), cleared) << "after the stone's run, the web and the blast";
    MatchBottomRow();
    EXPECT_EQ(Items(), cleared) << "after another match";
}

// Level 2-4 as shipped: the spring behind the small stone and the cells of the levers and the
// valve stay empty through every fall, and the two blocks of stone on the way, which the map lays
// no figures on, fill with figures once the stones have crushed them, as every other cell of the
// field.
TEST_F(LevelFalls, OnTheShippedLevel2_4TheSpringAndTheLeversStayEmptyAndTheCrushedBlocksFillAgain)
{
    ASSERT_NO_FATAL_FAILURE(BuildSample("levels/level2-4.txt"));
    CGameState& state = *m_pState;
    const std::vector<CCell> empty = {CCell(0, 5), CCell(5, 2), CCell(3, 7), CCell(5, 8)};
    const std::vector<CCell> blocks = {CCell(4, 5), CCell(10, 9)};
    ASSERT_EQ(state.stones.size(), 2u);
    for (const CCell& block : blocks)
        ASSERT_TRUE(Ground(block.x, block.y).m_bStone) << block.x << "," << block.y;
    std::vector<CCell> emptyAndBlocks = empty;
    emptyAndBlocks.insert(emptyAndBlocks.end(), blocks.begin(), blocks.end());
    const std::vector<std::string> dealt = FullBut(emptyAndBlocks);
    ASSERT_EQ(Items(), dealt);
    MatchBottomRow();
    EXPECT_EQ(Items(), dealt) << "after a match";

    // The small stone rolls along its row from the spring, the big one falls down its two columns.
    ASSERT_NO_FATAL_FAILURE(RollStones());
    for (const CCell& block : blocks)
        EXPECT_FALSE(Ground(block.x, block.y).m_bStone) << block.x << "," << block.y;
    state.BuildFallingColumns();
    Fall();
    EXPECT_EQ(Items(), FullBut(empty)) << "after the stones' runs";
    MatchBottomRow();
    EXPECT_EQ(Items(), FullBut(empty)) << "after another match";
}

TEST_F(LevelBuilds, StatueBlockCoversThreeByThreeCells)
{
    Build("legend T background=ground figures=figures2_statue_area statue=statue2_m\n",
          {".......", ".......", "S-----F", ".T.....", "......."});
    for (int i = 0; i < 3; ++i)
    {
        for (int row = -2; row <= 0; ++row)
        {
            EXPECT_EQ(Ground(1 + i, 3 + row).m_nStatueDX, i);
            EXPECT_EQ(Ground(1 + i, 3 + row).m_nStatueDY, row);
        }
    }
    EXPECT_EQ(Ground(1, 3).m_nStatue, 1);
    EXPECT_EQ(Ground(0, 3).m_nStatueDX, -1);
    EXPECT_TRUE(m_pState->IsStatueCell(CCell(3, 1)));
}

TEST_F(LevelBuilds, RelicWaitsHiddenAndTheRoomIsShuffled)
{
    Build("", PlainRows());
    CGameState& state = *m_pState;
    ASSERT_EQ(state.pendingRelics.size(), 1u);
    const CCollectedRelic& relic = *state.pendingRelics[0];
    EXPECT_FALSE(relic.m_bVisible);
    EXPECT_EQ(relic.m_pSprite, Sprite("relic1"));
    // Index of "relic1" in "relic_tiles"; from the tool bar's centre to its place.
    EXPECT_EQ(relic.m_nIndex, 1);
    EXPECT_FLOAT_EQ(relic.m_fStartX, 400.0f);
    EXPECT_FLOAT_EQ(relic.m_fStartY, 10.0f);
    EXPECT_FLOAT_EQ(relic.m_fTargetX, 10.0f);
    EXPECT_FLOAT_EQ(relic.m_fTargetY, 10.0f);
    EXPECT_EQ(state.roomColumns, 4);
    EXPECT_EQ(state.roomRows, 4);
    EXPECT_EQ(state.roomTileSprite, Sprite("room_tile"));
    EXPECT_EQ(state.roomTileWidth, 40);
    EXPECT_EQ(state.roomTileHeight, 30);
    EXPECT_FALSE(state.IsRoomSolved());
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NE(state.GetRoomTile(column, row), CCell(column, row));
    EXPECT_EQ(state.roomPicture, nullptr);
    ASSERT_EQ(state.walkers.size(), 1u);
    EXPECT_EQ(state.walkers[0].m_nStartX, 0);
    EXPECT_EQ(state.walkers[0].m_nStartY, 2);
}

TEST_F(LevelBuilds, PastThePacksEndTheRelicAndTheRoomPicturesAreThePacksLastLevels)
{
    // The play screen plays the pack's last level record for a profile past the pack's end (its
    // first for one before its start); the relic that waits and the room's pictures are that
    // level's.
    m_Pack.m_Levels.resize(2);
    CFieldProfiles profiles;
    CPlayerProfile* profile = static_cast<CPlayerProfile*>(profiles.CreateProfile());
    profiles.AddProfile(profile);
    profiles.SetCurrentProfile(profile);
    m_Application.m_pProfiles = &profiles;
    struct
    {
        int levelIndex;
        const char* relic;
        int tileIndex; // its place in "relic_tiles"
        const char* picture;
        const char* preview;
    } cases[] = {{0, "relic1", 1, "room_tiles1", "room_tiles_preview1"},
                 {1, "relic2", 0, "room_tiles2", "room_tiles_preview2"},
                 {2, "relic2", 0, "room_tiles2", "room_tiles_preview2"},
                 {7, "relic2", 0, "room_tiles2", "room_tiles_preview2"},
                 {-3, "relic1", 1, "room_tiles1", "room_tiles_preview1"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.levelIndex);
        profile->SetLevelIndex(c.levelIndex);
        m_pState->pendingRelics.clear();
        m_pState->roomPicture = m_pState->roomPreviewPicture = nullptr;
        // The door brings the room.
        Build("legend D background=ground figures=figures_area items=door\n",
              {".......", "D......", "S-----F", ".......", "......."});
        ASSERT_EQ(m_pState->pendingRelics.size(), 1u);
        EXPECT_EQ(m_pState->pendingRelics[0]->m_pSprite, Sprite(c.relic));
        EXPECT_EQ(m_pState->pendingRelics[0]->m_nIndex, c.tileIndex);
        EXPECT_EQ(m_pState->roomPicture, Sprite(c.picture));
        EXPECT_EQ(m_pState->roomPreviewPicture, Sprite(c.preview));
    }
    m_Application.m_pProfiles = nullptr;
}

TEST_F(LevelBuilds, ViewCentresTheBestWindowAroundTheStart)
{
    // The outer rectangle is 200 x 150: five by five cells, a half of (2, 2). Windows around the
    // start (0, 2) count the play cells; the best lies two columns right (dx + dy ties broken
    // towards the smaller sum).
    Build("", PlainRows());
    CGameState& state = *m_pState;
    EXPECT_EQ(state.outerViewHalf, Engine::Geometry::CPoint(2, 2));
    EXPECT_FLOAT_EQ(state.viewRect[0], 0.0f);
    EXPECT_FLOAT_EQ(state.viewRect[2], 800.0f);
    EXPECT_FLOAT_EQ(state.scrollOffset.x, std::floor(400.0f - (0 + 2 + 0.5f) * 40.0f));
    EXPECT_FLOAT_EQ(state.scrollOffset.y, std::floor(300.0f - (2 + 0 + 0.5f) * 30.0f));

    // With a half of (0, 0) the view is centred on the start cell itself.
    state.outerViewHalf = Engine::Geometry::CPoint(0, 0);
    state.CentreViewOnCell(3, 1);
    EXPECT_FLOAT_EQ(state.scrollOffset.x, 400.0f - 3.5f * 40.0f);
    EXPECT_FLOAT_EQ(state.scrollOffset.y, 300.0f - 1.5f * 30.0f);
}

TEST_F(LevelBuilds, LockGroupsOfFourOrMoreKeepTheirNumber)
{
    // Locks: a group of five at the top left, a pair at the top right.
    Build("", {"kkk..kk", "kk.....", "S-----F", ".......", "......."});
    EXPECT_EQ(Ground(0, 0).m_nClearCount, 2);
    EXPECT_TRUE(IsTile(Ground(0, 0).m_pGround, "lock2"));
    const int first = Ground(0, 0).m_nArea;
    EXPECT_EQ(first, 0);
    for (const CCell& cell : {CCell(1, 0), CCell(2, 0), CCell(0, 1), CCell(1, 1)})
        EXPECT_EQ(Ground(cell.x, cell.y).m_nArea, first) << cell.x << "," << cell.y;
    // The pair started from (4, 0), a cell without locks, and is too small; the number is used up.
    EXPECT_EQ(Ground(4, 0).m_nArea, -1);
    EXPECT_EQ(Ground(5, 0).m_nArea, -1);
    EXPECT_EQ(Ground(6, 0).m_nArea, -1);
    EXPECT_EQ(Ground(3, 0).m_nArea, -1);
}

TEST_F(LevelBuilds, RefusedLevelsNameTheMapAndCell)
{
    struct SCase
    {
        const char* name;
        std::string extra;
        std::vector<std::string> rows;
        std::string level;
        std::string message;
        bool builderRefuses = true;
    } cases[] = {
        {"one figure", "", PlainRows(), LevelStatement("fig1=red"), "the level names 1 figures"},
        {"two figures without bonuses", "", PlainRows(), LevelStatement("fig1=red fig2=blue"),
         "2 kinds to deal at cell (0, 0)"},
        {"door under the top edge", "legend D background=ground figures=figures_area items=door\n",
         {"..D....", ".......", "S-----F"}, LevelStatement(), "a door block leaves the field at cell (2, 0)"},
        {"door at the right edge", "legend D background=ground figures=figures_area items=door_teleport\n",
         {".......", "......D", "S-----F"}, LevelStatement(), "a door block leaves the field at cell (6, 1)"},
        {"statue under the top edge", "legend T background=ground figures=figures_area statue=statue1_m\n",
         {".......", ".T.....", "S-----F"}, LevelStatement(), "a statue block leaves the field at cell (1, 1)"},
        {"statue at the right edge", "legend T background=ground figures=figures_area statue=statue5_m\n",
         {".......", ".......", "S----TF"}, LevelStatement(), "a statue block leaves the field at cell (5, 2)"},
        {"no deal with a move", "", {"..", "SF"}, LevelStatement(),
         "no deal without a run and with a move in 1000 tries at cell (0, 0)", false},
    };
    for (const SCase& c : cases)
    {
        SetUp();
        // The builder refuses these boards too; its unchecked map goes to the game.
        if (c.builderRefuses)
        {
            EXPECT_THROW(LevelBuild::BuildLevel(Description(c.extra, c.rows, c.level)), Engine::CException) << c.name;
        }
        const LevelBuild::SLevel level = LevelBuild::BuildLevel(Description(c.extra, c.rows, c.level), false);
        ref_ptr<Engine::Graphics::MapFile::CMapFile> map = LoadMap(level.map, level.subLevel);
        ASSERT_TRUE(map);
        const std::string message = Tests::ThrownMessage([&] { m_pState->BuildLevel(&m_Pack, &m_Level, map, 0, 0); });
        const std::string expected = "CGameState::BuildLevel(...) : FAILED : Map '" +
                                     std::string(map->GetResourceName().GetString()) + "': " + c.message;
        EXPECT_EQ(message, expected) << c.name;
    }
}

TEST_F(LevelBuilds, MissingLayersAndLayoutsThrow)
{
    const LevelBuild::SLevel level = LevelBuild::BuildLevel(Description("", PlainRows()));
    std::string withoutLocks = level.mapDescription;
    const size_t locks = withoutLocks.find("layer locks");
    withoutLocks.erase(locks, withoutLocks.find("layer", locks + 1) - locks);
    ref_ptr<Engine::Graphics::MapFile::CMapFile> map = LoadMap(MapBuild::BuildMap(withoutLocks), level.subLevel);
    EXPECT_NE(Tests::ThrownMessage([&] { m_pState->BuildLevel(&m_Pack, &m_Level, map, 0, 0); })
                  .find("Can't find layer 'locks'"),
              std::string::npos);
    map = LoadMap(level.map, "");
    m_pState->gamePlace = LoadPlace("layer top_menu\nobject sprite tool_pos sprite=glass at=400,10 size=40,30\n");
    EXPECT_NE(Tests::ThrownMessage([&] { m_pState->BuildLevel(&m_Pack, &m_Level, map, 0, 0); })
                  .find("Can't find layer 'scroll'"),
              std::string::npos);
}
