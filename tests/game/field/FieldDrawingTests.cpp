// The field's drawing through the recording driver: a statue whose block reaches into the view is
// drawn though its anchor lies left of it, a statue numbered on the first rows is skipped, walls
// are drawn once a frame whatever the number of walkers, the passes keep their stacking order,
// and the relic gauge's fill and percentage stop at the expected count.
#include "HudFixture.h"

#include "engine/graphics/DrawCommand.h"
#include "engine/mapfile/MapFileManager.h"
#include "tools/MapBuilder.h"

#include <algorithm>

using namespace BoardTest;

namespace
{

class FieldDrawing : public HudBoard
{
public:
    std::vector<SSpriteSpec> Sprites() const override
    {
        std::vector<SSpriteSpec> specs = HudBoard::Sprites();
        // Sizes no other sprite has, so that a drawn quad tells its sprite.
        for (const SSpriteSpec& spec : std::vector<SSpriteSpec>{{"statue", 1, 60, 45},  {"wall", 1, 37, 27},
                                                                {"water", 2, 40, 30},   {"bridge2", 2, 40, 30}, {"stairs", 2, 40, 30},
                                                                {"door", 2, 50, 50},    {"door_teleport", 2, 50, 50},
                                                                {"door_teleport_dest", 2, 50, 50},
                                                                {"fire", 1, 40, 30},    {"dynamite", 1, 40, 30},
                                                                {"tool_indicator", 2, 22, 40},
                                                                {"bonus_b_line", 1, 44, 4},
                                                                {"pointer", 1, 26, 18}})
            specs.push_back(spec);
        return specs;
    }
    void SetUp() override
    {
        HudBoard::SetUp();
        std::string description = "file spr/figures" + std::to_string(m_nLibraries) + ".spr\nsprite glass\n"
                                  "sprite tool_indicator\nlayer canvas\nlayer bottom_menu\nlayer top_menu\n"
                                  "object sprite tool_indicator sprite=tool_indicator at=10,300 size=22,40 pivot=0,0\n"
                                  "object point tool_indicator_percent at=10,350 size=22,10 pivot=0,0\n";
        // The bar's buttons as the heads-up display's fixture lays them out.
        for (int k = 0; k < 11; ++k)
            description += "object sprite bonus" + std::to_string(k + 1) + " sprite=glass at=" + std::to_string(100 * k) +
                           ",10 size=30,20 pivot=0,0\n";
        for (int k = 0; k < 8; ++k)
            description += "object sprite bonus" + std::to_string(k + 1) + "_a sprite=glass at=" +
                           std::to_string(100 * k + 50) + ",40 size=30,20 pivot=0,0\n";
        const std::vector<uint8_t> bytes = PlaceBuild::BuildPlace(description);
        const std::string path = "place/field" + std::to_string(m_nLibraries) + ".place";
        m_Folder.Write(path, std::string(bytes.begin(), bytes.end()));
        m_pState->gamePlace = m_Graphics.GetPlaceFileManager()->LoadPlaceFile(path.c_str());
        ASSERT_TRUE(m_pState->gamePlace);
        m_Application.m_pGraphics = &m_Graphics;
        m_pState->statueSprites[0] = Sprite("statue");
    }
    void TearDown() override
    {
        m_Application.m_pGraphics = nullptr;
        HudBoard::TearDown();
    }
    // The size of each quad the driver drew during `draw`, in drawing order, one list per draw
    // call.
    template <class DRAW>
    std::vector<std::vector<std::pair<int, int>>> Drawn(DRAW draw)
    {
        m_Graphics.draws.clear();
        draw();
        std::vector<std::vector<std::pair<int, int>>> calls;
        for (const QueueTest::SDraw& call : m_Graphics.draws)
        {
            std::vector<std::pair<int, int>> quads;
            for (size_t q = 0; q + 4 <= call.vertices.size(); q += 4)
            {
                float left = call.vertices[q].x, right = left, top = call.vertices[q].y, bottom = top;
                for (size_t v = q; v < q + 4; ++v)
                {
                    left = std::min(left, call.vertices[v].x);
                    right = std::max(right, call.vertices[v].x);
                    top = std::min(top, call.vertices[v].y);
                    bottom = std::max(bottom, call.vertices[v].y);
                }
                quads.push_back({static_cast<int>(right - left + 0.5f), static_cast<int>(bottom - top + 0.5f)});
            }
            calls.push_back(quads);
        }
        return calls;
    }
    // How many quads of the size were drawn.
    template <class DRAW>
    int CountDrawn(int width, int height, DRAW draw)
    {
        int count = 0;
        for (const auto& call : Drawn(draw))
            count += static_cast<int>(std::count(call.begin(), call.end(), std::make_pair(width, height)));
        return count;
    }
    // A field of `rows` x `columns` red cells.
    void Plain(int columns, int rows)
    {
        Board(std::vector<std::string>(size_t(rows), std::string(size_t(columns), 'r')));
    }
};

TEST_F(FieldDrawing, AStatueReachingIntoTheViewIsDrawnAndOneOnTheFirstRowsIsSkipped)
{
    CGameState& state = *m_pState;
    Plain(30, 24);
    // Two columns scrolled off the left edge: the view starts at column 2.
    state.scrollOffset = Engine::Geometry::CVector2(-80.0f, 0.0f);
    ASSERT_EQ(state.GetVisibleCells().left, 2);
    auto draw = [&] { state.DrawField(&m_Graphics); };

    // The block of columns 1 to 3 and rows 3 to 5, anchored left of the view.
    Ground(1, 5).m_nStatue = 0;
    EXPECT_EQ(CountDrawn(60, 45, draw), 1);
    // An anchor whose block lies wholly left of the view, and one on the second row: not drawn.
    Ground(1, 5).m_nStatue = -1;
    Ground(0, 10).m_nStatue = -1;
    Ground(4, 1).m_nStatue = 0;
    EXPECT_EQ(CountDrawn(60, 45, draw), 0);
    // Below the view: the block's top row still shows (20 rows of 30 pixels fill the screen).
    Ground(4, 1).m_nStatue = -1;
    Ground(5, 21).m_nStatue = 0;
    ASSERT_EQ(state.GetVisibleCells().bottom, 20);
    EXPECT_EQ(CountDrawn(60, 45, draw), 1);
}

TEST_F(FieldDrawing, TheMapsObjectsAreDrawnAtTheirCellsCorners)
{
    CGameState& state = *m_pState;
    Plain(3, 2);
    const std::string description = "file spr/figures" + std::to_string(m_nLibraries) +
                                    ".spr\nsprite statue\nlayer objects 3 2 40 30\nrow . statue .\nrow . . statue\n";
    const std::vector<uint8_t> bytes = MapBuild::BuildMap(description);
    m_Folder.Write("map/objects.map", std::string(bytes.begin(), bytes.end()));
    state.map = m_Graphics.GetMapFileManager()->GetMapFile("map/objects.map");
    ASSERT_TRUE(state.map);
    state.scrollOffset = Engine::Geometry::CVector2(5.0f, 7.0f);
    std::vector<std::pair<float, float>> corners;
    m_Graphics.draws.clear();
    state.DrawField(&m_Graphics);
    for (const QueueTest::SDraw& call : m_Graphics.draws)
    {
        for (size_t q = 0; q + 4 <= call.vertices.size(); q += 4)
        {
            float left = call.vertices[q].x, top = call.vertices[q].y, right = left, bottom = top;
            for (size_t v = q; v < q + 4; ++v)
            {
                left = std::min(left, call.vertices[v].x);
                top = std::min(top, call.vertices[v].y);
                right = std::max(right, call.vertices[v].x);
                bottom = std::max(bottom, call.vertices[v].y);
            }
            if (static_cast<int>(right - left + 0.5f) == 60 && static_cast<int>(bottom - top + 0.5f) == 45)
                corners.push_back({left, top});
        }
    }
    EXPECT_EQ(corners, (std::vector<std::pair<float, float>>{{45.0f, 7.0f}, {85.0f, 37.0f}}));
    state.map.Reset();
}

TEST_F(FieldDrawing, WallsAreDrawnOnceAFrameWithAnyNumberOfWalkers)
{
    CGameState& state = *m_pState;
    Plain(4, 3);
    for (int x : {0, 2, 3})
    {
        Ground(x, 1).m_bWall = true;
        Ground(x, 1).m_pWallTile = Sprite("wall");
    }
    auto draw = [&] { state.DrawField(&m_Graphics); };
    EXPECT_EQ(CountDrawn(37, 27, draw), 3);
    state.walkers.emplace_back(&state);
    state.walkers.emplace_back(&state);
    EXPECT_EQ(CountDrawn(37, 27, draw), 3);
    state.walkers.clear();
}

TEST_F(FieldDrawing, TheRoomViewDrawsNoCellAndTheRoomReplacesTheField)
{
    CGameState& state = *m_pState;
    Plain(4, 3);
    Ground(1, 1).m_bWall = true;
    Ground(1, 1).m_pWallTile = Sprite("wall");
    auto draw = [&] { state.DrawField(&m_Graphics); };
    ASSERT_EQ(CountDrawn(37, 27, draw), 1);
    m_Screen.m_bPackEndScene = true;
    EXPECT_EQ(CountDrawn(40, 30, draw) + CountDrawn(37, 27, draw), 0);
    m_Screen.m_bPackEndScene = false;
}

TEST_F(FieldDrawing, ThePassesStackGroundFiguresBonusesAndGlassInThisOrder)
{
    CGameState& state = *m_pState;
    // A bonus left of a figure: the figure is still drawn first; glass comes after both.
    Board({"Br", "Gr"});
    Item(0, 0).m_pSprite = Sprite("bonus1");
    Item(0, 1).m_pSprite = Sprite("relic");
    Ground(0, 0).m_bWall = true;
    Ground(0, 0).m_pWallTile = Sprite("wall");
    std::vector<std::pair<int, int>> order;
    for (const auto& call : Drawn([&] { state.DrawField(&m_Graphics); }))
        for (const auto& quad : call)
            if (quad == std::make_pair(37, 27) || quad == std::make_pair(20, 16) || quad == std::make_pair(33, 20) ||
                quad == std::make_pair(40, 30))
                order.push_back(quad);
    auto first = [&](std::pair<int, int> size) {
        return std::find(order.begin(), order.end(), size) - order.begin();
    };
    ASSERT_LT(first({37, 27}), static_cast<std::ptrdiff_t>(order.size()));
    ASSERT_LT(first({33, 20}), static_cast<std::ptrdiff_t>(order.size()));
    EXPECT_LT(first({37, 27}), first({40, 30}));
    EXPECT_LT(first({40, 30}), first({20, 16}));
    EXPECT_LT(first({20, 16}), first({33, 20}));
}

TEST_F(FieldDrawing, TheDisplayShowsTheGaugeAndLetsThePointerPictureDecideTheCursor)
{
    CGameState& state = *m_pState;
    Plain(2, 2);
    auto draw = [&] { state.DrawHud(); };
    // 3 of 4 pieces in a 40-row gauge: 10 empty rows above 30 full ones.
    state.relicPieceCount = 4;
    state.collectedPieceCount = 3;
    EXPECT_EQ(CountDrawn(22, 10, draw), 1);
    EXPECT_EQ(CountDrawn(22, 30, draw), 1);
    // Without a picture at the mouse the game's cursor shows.
    m_Screen.m_bShowCursor = false;
    EXPECT_EQ(CountDrawn(26, 18, draw), 0);
    EXPECT_TRUE(m_Screen.m_bShowCursor);

    struct
    {
        int kind;
        bool pointerHidden;
        int pictures;
    } cases[] = {
        // The raft, the bridge and the stairs show no picture, yet the cursor hides.
        {48, false, 0},
        {49, false, 0},
        {52, false, 0},
        // The machete, the fire extinguisher and the pickaxe while they fly.
        {46, true, 0},
        {46, false, 1},
        {47, false, 1},
    };
    for (const auto& c : cases)
    {
        ref_ptr<CCollectedTool> tool = new CCollectedTool(Sprite("pointer"), &state, c.kind, 0, 0.0f, 0.0f, 0.0f, 0.0f);
        tool->m_bPointerHidden = c.pointerHidden;
        state.selectedTool = tool;
        m_Screen.m_bShowCursor = true;
        EXPECT_EQ(CountDrawn(26, 18, draw), c.pictures) << c.kind;
        EXPECT_FALSE(m_Screen.m_bShowCursor) << c.kind;
    }
    state.selectedTool.Reset();
}

TEST_F(FieldDrawing, TheRelicGaugeStopsAtTheExpectedCount)
{
    struct
    {
        int expected;
        int arrived;
        int fill;
        int percent;
    } cases[] = {
        {4, 3, 30, 75},
        {0, 0, 0, 0},
        {0, 2, 0, 0},
        // Arrivals past the expected count fill the gauge and read 100.
        {4, 6, 40, 100},
        {3, 1, 13, 33},
    };
    for (const auto& c : cases)
    {
        m_pState->relicPieceCount = c.expected;
        m_pState->collectedPieceCount = c.arrived;
        int fill = -1;
        int percent = -1;
        m_pState->GetRelicGauge(40, fill, percent);
        EXPECT_EQ(fill, c.fill) << c.expected << " " << c.arrived;
        EXPECT_EQ(percent, c.percent) << c.expected << " " << c.arrived;
    }
}

} // namespace
