// The walker's path built from the two way layers of a level map: the pieces and their open
// sides, the key points, the trace through edges, gaps and loops, the bridge and stairs frames,
// the lever steps and a path across the whole 128 x 128 field.
#include "WayFixture.h"

#include "tests/support/ThrownMessage.h"

using namespace BoardTest;

namespace
{

class WalkerPath : public WayFixture
{
};

std::vector<CCell> Row(int y, int from, int to)
{
    std::vector<CCell> cells;
    for (int x = from; x <= to; ++x)
        cells.push_back(CCell(x, y));
    return cells;
}

} // namespace

TEST_F(WalkerPath, PiecesOpenTheirTwoSidesWithOrWithoutTheSuffixTwo)
{
    // Row 0 stays empty, so the walker (start and finish (0, 0) without key points) stands still
    // and the pieces of rows 1 and 2 keep their sides as drawn.
    BuildWay({"...........", "<^>v-|7rJLx", "=X........."}, {"...........", "...........", "..........."});
    struct SCase
    {
        int x, y;
        int exit1X, exit1Y, exit2X, exit2Y;
        bool piece;
    } cases[] = {
        {0, 1, -1, 0, 1, 0, true}, {1, 1, 0, -1, 0, 1, true}, {2, 1, 1, 0, -1, 0, true}, {3, 1, 0, 1, 0, -1, true},
        {4, 1, -1, 0, 1, 0, true}, {5, 1, 0, -1, 0, 1, true}, {6, 1, -1, 0, 0, 1, true}, {7, 1, 1, 0, 0, 1, true},
        {8, 1, -1, 0, 0, -1, true}, {9, 1, 1, 0, 0, -1, true},
        {10, 1, 0, 0, 0, 0, false}, // another name: a way cell without sides or piece sprite
        {0, 2, -1, 0, 1, 0, true},  // "way_left_right2"
        {1, 2, 0, 0, 0, 0, false},  // "way_left_right2x" is no piece
    };
    for (const SCase& c : cases)
    {
        const CWayCell& way = Way(c.x, c.y);
        EXPECT_TRUE(way.m_bWay) << c.x << ", " << c.y;
        EXPECT_EQ(way.m_nExit1X, c.exit1X) << c.x << ", " << c.y;
        EXPECT_EQ(way.m_nExit1Y, c.exit1Y) << c.x << ", " << c.y;
        EXPECT_EQ(way.m_nExit2X, c.exit2X) << c.x << ", " << c.y;
        EXPECT_EQ(way.m_nExit2Y, c.exit2Y) << c.x << ", " << c.y;
        EXPECT_EQ(way.m_pSprite != nullptr, c.piece) << c.x << ", " << c.y;
        EXPECT_FALSE(way.m_bVisited) << c.x << ", " << c.y;
    }
    EXPECT_FALSE(Way(5, 0).m_bWay);
    EXPECT_EQ(Steps(), std::vector<CCell>{CCell(0, 0)});
}

TEST_F(WalkerPath, KeyPointsSetTheFlagsAndTheSecondSprite)
{
    BuildWay({"------"}, {"SHWBTF"});
    struct SCase
    {
        int x;
        bool start, hidden, water, bridge, stairs, finish, passable, placed, secondSprite;
    } cases[] = {
        {0, true, false, false, false, false, false, true, true, false},
        {1, false, true, false, false, false, false, true, true, true},
        {2, false, false, true, false, false, false, false, true, true},
        {3, false, false, false, true, false, false, true, false, false},
        {4, false, false, false, false, true, false, true, false, false},
        {5, false, false, false, false, false, true, true, true, false},
    };
    for (const SCase& c : cases)
    {
        const CWayCell& way = Way(c.x, 0);
        EXPECT_EQ(way.m_bStart, c.start) << c.x;
        EXPECT_EQ(way.m_bHidden, c.hidden) << c.x;
        EXPECT_EQ(way.m_bWater, c.water) << c.x;
        EXPECT_EQ(way.m_bBridge, c.bridge) << c.x;
        EXPECT_EQ(way.m_bStairs, c.stairs) << c.x;
        EXPECT_EQ(way.m_bFinish, c.finish) << c.x;
        EXPECT_EQ(way.m_bPassable, c.passable) << c.x;
        EXPECT_EQ(way.m_bPiecePlaced, c.placed) << c.x;
        EXPECT_EQ(way.m_pSprite2 != nullptr, c.secondSprite) << c.x;
        EXPECT_FALSE(way.m_bUsePieceFrame) << c.x;
        EXPECT_TRUE(way.m_bVisited) << c.x;
    }
    EXPECT_EQ(Steps(), Row(0, 0, 5));
}

TEST_F(WalkerPath, TheWalkerRecordTakesTheLastStartAndFinishItsNameAndSprites)
{
    // Two starts and two finishes: the later ones in row order count.
    BuildWay({"---", "---"}, {"S.F", "FS."});
    CWalker& walker = Walker();
    EXPECT_EQ(m_pState->walkers.size(), 1u);
    EXPECT_EQ(walker.m_pOwner, m_pState.get());
    EXPECT_EQ(CCell(walker.m_nStartX, walker.m_nStartY), CCell(1, 1));
    EXPECT_EQ(CCell(walker.m_nFinishX, walker.m_nFinishY), CCell(0, 1));
    EXPECT_EQ(walker.m_sName, Engine::CString("girl"));
    EXPECT_EQ(Steps(), (std::vector<CCell>{CCell(1, 1), CCell(0, 1)}));
    const std::pair<CSprite*, const char*> sprites[] = {
        {walker.m_pLeft, "girl_left"},   {walker.m_pHappy, "girl_happy"},
        {walker.m_pRight, "girl_right"}, {walker.m_pUp, "girl_up"},
        {walker.m_pDown, "girl_down"},   {walker.m_pIdle, "girl_idle"},
        {walker.m_pIdle2, "girl_idle2"}, {walker.m_pIdle3, "girl_idle3"},
        {walker.m_pTurnLever, "girl_turn_lever"}, {walker.m_pTurnDrosel, "girl_turn_drosel"},
        {walker.m_pLever, "lever"},      {walker.m_pDrosel, "drosel"},
    };
    for (const auto& sprite : sprites)
        EXPECT_EQ(sprite.first, Sprite(sprite.second)) << sprite.second;

    // A new path replaces the walker.
    m_pState->BuildWalkerPath(m_pState->wayLayer, m_pState->wayKeyPointsLayer, m_pFigures.Get(), "girl");
    EXPECT_EQ(m_pState->walkers.size(), 1u);
}

TEST_F(WalkerPath, AWalkerWithoutItsSpritesIsRefused)
{
    Open(FigureSprites());
    Board({"rr"});
    EXPECT_EQ(Tests::ThrownMessage([&] { m_pState->BuildWalkerPath(nullptr, nullptr, m_pFigures.Get(), "girl"); }),
              "Can't find anim sprite 'girl_left'");
}

TEST_F(WalkerPath, TheTraceFollowsTheDrawnPieces)
{
    struct SCase
    {
        const char* what;
        std::vector<std::string> way;
        std::vector<std::string> keyPoints;
        std::vector<CCell> steps;
        bool finishReached;
    } cases[] = {
        // The first side points off the field: the default record there is no way cell.
        {"edge start", {"<---"}, {"S..F"}, Row(0, 0, 3), true},
        // Without a finish it stays (0, 0): a start there is its own finish.
        {"start is finish", {"----"}, {"S..."}, {CCell(0, 0)}, true},
        {"finish left out", {"----"}, {".S.."}, {CCell(1, 0), CCell(0, 0)}, true},
        // A gap ends the path at the last reachable cell.
        {"gap", {"--.--"}, {"S...F"}, Row(0, 0, 1), false},
        // The first side is taken when it leads to an unvisited way cell.
        {"turns", {"r7.", "|L7", "L-J"}, {"S..", "...", "..F"},
         {CCell(0, 0), CCell(1, 0), CCell(1, 1), CCell(2, 1), CCell(2, 2)}, true},
        // Around a loop once: both sides of the last cell are visited.
        {"loop", {"r-7.", "|.|.", "L-J."}, {"S...", "....", "...F"},
         {CCell(0, 0), CCell(1, 0), CCell(2, 0), CCell(2, 1), CCell(2, 2), CCell(1, 2), CCell(0, 2), CCell(0, 1)},
         false},
    };
    for (const SCase& c : cases)
    {
        BuildWay(c.way, c.keyPoints);
        EXPECT_EQ(Steps(), c.steps) << c.what;
        const CWalker& walker = Walker();
        EXPECT_EQ(Steps().back() == CCell(walker.m_nFinishX, walker.m_nFinishY), c.finishReached) << c.what;
        // Every cell of the path once; the second side of each cell but the last leads on.
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const CCell cell = c.steps[i];
            EXPECT_TRUE(Way(cell.x, cell.y).m_bVisited || !Way(cell.x, cell.y).m_bWay) << c.what;
            if (i + 1 < c.steps.size())
            {
                EXPECT_EQ(CCell(cell.x + Way(cell.x, cell.y).m_nExit2X, cell.y + Way(cell.x, cell.y).m_nExit2Y),
                          c.steps[i + 1])
                    << c.what << " step " << i;
            }
        }
    }
}

TEST_F(WalkerPath, BridgeAndStairsFramesFollowTheRuns)
{
    // Stairs at step 7, two bridges after them, three bridges in a row, a single bridge.
    BuildWay({"-----------------"}, {"S......TBB.BBB.BF"});
    struct SCase
    {
        int x;
        int frame;
    } cases[] = {{7, 7}, {8, 1}, {9, 2}, {10, 0}, {11, 0}, {12, 1}, {13, 2}, {15, 2}, {16, 0}};
    for (const SCase& c : cases)
        EXPECT_EQ(Way(c.x, 0).m_nPieceFrame, c.frame) << c.x;
    EXPECT_EQ(Steps(), Row(0, 0, 16));
}

TEST_F(WalkerPath, LeversAndValvesMarkTheirStepsByNameWithinTheField)
{
    // A path down column 1 with levers and valves beside it; on the board two columns wide the
    // layer's column 2 lies beyond the field and is not read.
    const std::vector<std::string> way = {"q|.", ".|p", "b|.", ".|q", "d|.", ".|."};
    const std::vector<std::string> keyPoints = {".S.", "...", "...", "...", "...", ".F."};
    struct SFlags
    {
        bool left, right, drosel;
    };
    struct SCase
    {
        int width;
        std::vector<SFlags> steps;
    } cases[] = {
        {3, {{true, false, false}, {false, true, false}, {false, true, true}, {true, false, false},
             {true, false, true}, {false, false, false}}},
        {2, {{true, false, false}, {false, false, false}, {false, true, true}, {false, false, false},
             {true, false, true}, {false, false, false}}},
    };
    for (const SCase& c : cases)
    {
        Board(std::vector<std::string>(way.size(), std::string(size_t(c.width), 'r')));
        m_pMap = LoadWayMap(way, keyPoints);
        ASSERT_TRUE(m_pMap);
        m_pState->BuildWalkerPath(m_pMap->FindLayer("way"), m_pMap->FindLayer("way_key_points"), m_pFigures.Get(),
                                  "girl");
        ASSERT_EQ(Walker().m_Steps.size(), c.steps.size()) << c.width;
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const CWalkerStep& step = Walker().m_Steps[i];
            EXPECT_EQ(CCell(step.m_nX, step.m_nY), CCell(1, static_cast<int>(i)));
            EXPECT_EQ(step.m_bLeverLeft, c.steps[i].left) << c.width << " step " << i;
            EXPECT_EQ(step.m_bLeverRight, c.steps[i].right) << c.width << " step " << i;
            EXPECT_EQ(step.m_bDrosel, c.steps[i].drosel) << c.width << " step " << i;
            EXPECT_EQ(step.m_fTurn, 0.0f);
        }
    }
}

TEST_F(WalkerPath, APathAcrossTheWholeFieldIsTracedStepByStep)
{
    // A snake over all 128 x 128 cells: right along even rows, left along odd ones.
    const int size = CGameState::FIELD_SIZE;
    std::vector<std::string> way(size_t(size), std::string(size_t(size), '-'));
    std::vector<std::string> keyPoints(size_t(size), std::string(size_t(size), '.'));
    for (int y = 0; y < size; ++y)
    {
        const bool even = y % 2 == 0;
        if (y > 0)
            way[size_t(y)][even ? 0 : size - 1] = even ? 'L' : 'J';
        if (y + 1 < size)
            way[size_t(y)][even ? size - 1 : 0] = even ? '7' : 'r';
    }
    way[0][0] = '<';
    keyPoints[0][0] = 'S';
    keyPoints[size_t(size - 1)][0] = 'F';
    BuildWay(way, keyPoints);
    const std::vector<CWalkerStep>& steps = Walker().m_Steps;
    ASSERT_EQ(steps.size(), size_t(CGameState::CELL_COUNT));
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const int y = static_cast<int>(i) / size;
        const int column = static_cast<int>(i) % size;
        const CCell expected(y % 2 == 0 ? column : size - 1 - column, y);
        ASSERT_EQ(CCell(steps[i].m_nX, steps[i].m_nY), expected) << i;
    }
}

TEST_F(WalkerPath, CellsOutsideTheFieldReadAsTheDefaultRecord)
{
    BuildWay({"---"}, {"S.F"});
    const CGameState& state = *m_pState;
    for (const CCell& cell : {CCell(-1, 0), CCell(0, -1), CCell(3, 0), CCell(0, 1), CCell(200, 200)})
    {
        const CWayCell& way = state.GetWayCell(cell.y, cell.x, 0);
        EXPECT_FALSE(way.m_bWay);
        EXPECT_FALSE(way.m_bVisited);
        EXPECT_TRUE(way.m_bPassable);
        EXPECT_TRUE(way.m_bPiecePlaced);
        EXPECT_EQ(way.m_nExit1X, 0);
    }
    EXPECT_TRUE(state.GetWayCell(0, 2, 0).m_bFinish);
    EXPECT_FALSE(state.GetWayCell(0, 2, 4).m_bFinish);
}
