// The field's drawing through the recording driver: a statue whose block reaches into the view is
// drawn though its anchor lies left of it, a statue numbered on the first rows is skipped, walls
// are drawn once a frame whatever the number of walkers, the walkers' door leaves stand beside
// their cells, the passes keep their stacking order; the heads-up display's relic gauge and
// percentage stop at the expected count, the tool slot buttons show their fill with its line, and
// only the last done bonus of a number is drawn, with the count beside it.
#include "DrawingFixture.h"

#include "game/field/FieldDrawing.h"

#include "engine/mapfile/MapFileManager.h"
#include "tools/MapBuilder.h"

#include <algorithm>
#include <tuple>

using namespace BoardTest;

namespace
{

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
    for (const SQuad& quad : QuadsOf(60, 45, [&] { state.DrawField(&m_Graphics); }))
        corners.push_back({quad.left, quad.top});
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
    for (const SQuad& quad : Quads([&] { state.DrawField(&m_Graphics); }))
        if (quad.Is(37, 27) || quad.Is(20, 16) || quad.Is(33, 20) || quad.Is(40, 30))
            order.push_back({quad.width, quad.height});
    auto first = [&](std::pair<int, int> size) {
        return std::find(order.begin(), order.end(), size) - order.begin();
    };
    ASSERT_LT(first({37, 27}), static_cast<std::ptrdiff_t>(order.size()));
    ASSERT_LT(first({33, 20}), static_cast<std::ptrdiff_t>(order.size()));
    EXPECT_LT(first({37, 27}), first({40, 30}));
    EXPECT_LT(first({40, 30}), first({20, 16}));
    EXPECT_LT(first({20, 16}), first({33, 20}));
}

// A cell's ground lies over its under tile on every driver: the driver sorts what one flush draws by
// texture and state, and here both pieces lie on one sheet, the under tile opaque (drawn without
// blending) and the ground blended, which the sort would put first.
TEST_F(FieldDrawing, TheGroundStaysOverTheUnderTileWhateverTheirStates)
{
    // One picture, opaque but for its columns from 40 on: a piece 38 wide is opaque, one 44 wide
    // is not.
    const std::string path = "spr/layers.spr";
    m_Folder.Write(path, PieceLibrary({{"under_tile", 1, 38, 29}, {"ground_tile", 2, 44, 30}}, 64, 64, [](int x, int y) {
                       return SprTest::RGBA(uint32_t(x * 4), uint32_t(y * 4), 90, x < 40 ? 255 : 128);
                   }));
    ref_ptr<Engine::Graphics::SprFile::CSprFile> layers = m_Graphics.GetSprFileManager()->LoadSprFile(path.c_str(), false);
    ASSERT_TRUE(layers);
    Board({"..", ".."});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
        {
            CFieldStaticItem& ground = Ground(x, y);
            ground.m_pUnder = layers->GetSprite("under_tile");
            ground.m_pGround = layers->GetSprite("ground_tile");
            ground.m_nClearCount = 2;
        }
    // Each cell's ground after its under tile (the tiles keep to their cells).
    std::vector<std::pair<float, float>> under, covered;
    for (const SQuad& quad : Quads([&] { m_pState->DrawField(&m_Graphics); }))
    {
        if (quad.Is(38, 29))
            under.push_back({quad.left, quad.top});
        else if (quad.Is(44, 30))
        {
            EXPECT_NE(std::find(under.begin(), under.end(), std::make_pair(quad.left, quad.top)), under.end())
                << "the ground at " << quad.left << ", " << quad.top << " came before its under tile";
            covered.push_back({quad.left, quad.top});
        }
    }
    EXPECT_EQ(under.size(), 4u);
    EXPECT_EQ(covered.size(), 4u);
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
    EXPECT_EQ(Text(draw), "75%");
    // Without expected pieces the gauge is empty.
    state.relicPieceCount = 0;
    EXPECT_EQ(CountDrawn(22, 40, draw), 1);
    EXPECT_EQ(Text(draw), "0%");
    state.relicPieceCount = 4;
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

TEST_F(FieldDrawing, TheWalkersDoorLeavesStandBesideTheirCellsAndOpenWithTheirFraction)
{
    CGameState& state = *m_pState;
    Plain(6, 4);
    state.scrollOffset = Engine::Geometry::CVector2(5.0f, 7.0f);
    Ground(2, 1).m_fAlpha = 0.5f;
    state.walkers.emplace_back(&state);
    CWalker& walker = state.walkers.back();
    walker.m_pDoorSprite = Sprite("leaf");
    walker.m_pDoorSprite2 = Sprite("leaf2");
    auto draw = [&] { state.DrawField(&m_Graphics); };
    // The cell (2, 1) has its top-left at (85, 37): a left leaf stands a cell left of it, a
    // right leaf (mirrored) ends a cell right of it.
    struct
    {
        bool left;
        bool right;
        bool second;
        float opening;
        int frame;
        std::vector<std::pair<float, bool>> leaves;
    } cases[] = {
        {true, false, false, 0.0f, 0, {{45.0f, false}}},
        {false, true, true, 0.5f, 2, {{151.0f, true}}},
        {true, true, false, 0.3f, 1, {{45.0f, false}, {147.0f, true}}},
        {true, true, false, 1.0f, 3, {{45.0f, false}, {147.0f, true}}},
        {true, true, true, -0.5f, 0, {{45.0f, false}, {151.0f, true}}},
    };
    for (const auto& c : cases)
    {
        CDoorLeaf leaf;
        leaf.m_nX = 2;
        leaf.m_nY = 1;
        leaf.m_bLeft = c.left;
        leaf.m_bRight = c.right;
        leaf.m_bSecondSprite = c.second;
        leaf.m_fOpening = c.opening;
        walker.m_DoorLeaves = {leaf};
        const int width = c.second ? 14 : 18;
        std::vector<std::pair<float, bool>> leaves;
        for (const SQuad& quad : QuadsOf(width, 26, draw))
        {
            leaves.push_back({quad.left, quad.mirrored});
            EXPECT_EQ(quad.top, 37.0f);
            EXPECT_EQ(quad.color, FieldColor(0.5f));
        }
        EXPECT_EQ(leaves, c.leaves) << c.opening;
        EXPECT_EQ(Sprite(c.second ? "leaf2" : "leaf")->GetFrame(), c.frame) << c.opening;
    }

    // Between the walls and the doors.
    walker.m_DoorLeaves[0].m_bSecondSprite = false;
    Ground(0, 0).m_bWall = true;
    Ground(0, 0).m_pWallTile = Sprite("wall");
    Ground(4, 2).m_bDoorPart = true;
    std::vector<std::pair<int, int>> order;
    for (const SQuad& quad : Quads(draw))
        if (quad.Is(37, 27) || quad.Is(18, 26) || quad.Is(50, 50))
            order.push_back({quad.width, quad.height});
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{37, 27}, {18, 26}, {18, 26}, {50, 50}}));

    // A leaf outside the field, or one whose sprite the walker lacks, is not drawn.
    walker.m_DoorLeaves[0].m_nX = 6;
    EXPECT_EQ(CountDrawn(18, 26, draw), 0);
    walker.m_DoorLeaves[0].m_nX = 2;
    walker.m_pDoorSprite = nullptr;
    EXPECT_EQ(CountDrawn(18, 26, draw), 0);
    state.walkers.clear();
}

TEST_F(FieldDrawing, AToolSlotButtonShowsItsFillAndALineBetweenEmptyAndFull)
{
    CGameState& state = *m_pState;
    Plain(2, 2);
    Engine::Geometry::CRect rect;
    state.GetBonusButtonRect(rect, 1, false);
    ASSERT_EQ(rect.left, 100);
    ASSERT_EQ(rect.top, 10);
    auto draw = [&] { state.DrawHud(); };
    // A 44-row button: e = (1 - fill) x 40; frame 0 shows rows 0 to e + 1, the normal (or active)
    // frame the rest below it; the line's middle piece is 39 columns at (x0, y0) with its two
    // ends of 2 beside it.
    struct
    {
        float fill;
        bool active;
        int split;
        bool line;
    } cases[] = {
        {0.5f, false, 22, true},
        {0.5f, true, 22, true},
        {1.0f, false, 2, false},
        {0.0f, false, 42, false},
        {0.25f, true, 32, true},
    };
    for (const auto& c : cases)
    {
        state.toolSlots[1].fill = c.fill;
        state.toolSlots[1].full = c.active;
        std::vector<SQuad> button;
        std::vector<std::tuple<float, float, int>> line;
        std::vector<std::pair<float, float>> glow;
        for (const SQuad& quad : Quads(draw))
        {
            if (quad.width == 30 && quad.left == 100.0f)
                button.push_back(quad);
            if (quad.height == 4)
                line.push_back({quad.left, quad.top, quad.width});
            if (quad.Is(20, 16))
                glow.push_back({quad.left, quad.top});
        }
        ASSERT_EQ(button.size(), 2u) << c.fill;
        EXPECT_EQ(button[0].top, 10.0f);
        EXPECT_EQ(button[0].height, c.split);
        EXPECT_EQ(button[0].firstRow, 0);
        EXPECT_EQ(button[0].endRow, c.split);
        EXPECT_EQ(button[1].top, 10.0f + c.split);
        EXPECT_EQ(button[1].height, 44 - c.split);
        EXPECT_EQ(button[1].firstRow, c.split);
        EXPECT_EQ(button[1].endRow, 44);
        EXPECT_EQ(Sprite("bonus_b1")->GetFrame(), c.active ? 3 : 1) << c.fill;
        // y0 = top + e - 4 / 2 + 2.
        const float y0 = 10.0f + static_cast<float>(c.split - 2);
        const std::vector<std::tuple<float, float, int>> expected =
            c.line ? std::vector<std::tuple<float, float, int>>{{95.0f, y0, 39}, {93.0f, y0, 2}, {134.0f, y0, 2}}
                   : std::vector<std::tuple<float, float, int>>{};
        EXPECT_EQ(line, expected) << c.fill;
        // The active slot's glow is centred on its second button.
        const std::vector<std::pair<float, float>> glowAt =
            c.active ? std::vector<std::pair<float, float>>{{155.0f, 42.0f}} : std::vector<std::pair<float, float>>{};
        EXPECT_EQ(glow, glowAt) << c.fill;
    }
    state.toolSlots[1] = CToolSlot();
}

TEST_F(FieldDrawing, OnlyTheLastDoneBonusOfANumberIsDrawnWithTheCountBesideIt)
{
    CGameState& state = *m_pState;
    Plain(2, 2);
    auto draw = [&] { state.DrawHud(); };
    // Bonuses of number 5 at x = 300, 340, 380, ...
    auto bonus = [&](int index, bool done) {
        ref_ptr<CFieldItem> item = new CFieldItem(2005, &state, m_pFigures.Get());
        item->m_pSprite = Sprite("bonus6");
        item->m_fPosX = 300.0f + 40.0f * index;
        item->m_fPosY = 200.0f;
        ref_ptr<CCollectedBonus> made = new CCollectedBonus(m_Settings, &state, item.Get(), nullptr, 0, 0, 30, 20);
        made->m_bFlying = false;
        made->m_bDone = done;
        return made;
    };
    auto drawnBonuses = [&] {
        std::vector<float> lefts;
        for (const SQuad& quad : QuadsOf(20, 16, draw))
            if (quad.top == 200.0f)
                lefts.push_back(quad.left);
        return lefts;
    };
    struct
    {
        std::vector<bool> done;
        int selected;
        std::vector<float> drawn;
        std::string text;
    } cases[] = {
        // Three done: the last with "x3".
        {{true, true, true}, -1, {380.0f}, "0%x3"},
        // One is still on its way: no count.
        {{true, true, true, false}, -1, {380.0f}, "0%"},
        // The selected one stands in for the number, the count shows the others.
        {{true, true, true}, 0, {300.0f}, "0%x2"},
        // A single one shows no count.
        {{true}, -1, {300.0f}, "0%"},
        // Two of three selected-away: one left, no count.
        {{true, true}, 1, {340.0f}, "0%"},
    };
    for (const auto& c : cases)
    {
        state.collectedBonuses.clear();
        for (size_t i = 0; i < c.done.size(); ++i)
            state.collectedBonuses.push_back(bonus(static_cast<int>(i), c.done[i]));
        state.heldBonus = c.selected >= 0 ? state.collectedBonuses[size_t(c.selected)] : nullptr;
        EXPECT_EQ(drawnBonuses(), c.drawn) << c.text;
        EXPECT_EQ(Text(draw), c.text);
    }
    state.heldBonus.Reset();
    state.collectedBonuses.clear();
}

TEST_F(FieldDrawing, ThePointerPictureHoldsTheMenuInactiveAndLetsGoOnlyOfItsOwnHold)
{
    CGameState& state = *m_pState;
    Plain(2, 2);
    ref_ptr<Engine::Controls::CBaseControl> menu = new Engine::Controls::CBaseControl();
    m_Screen.m_pTopMenuDlg = menu.Get();
    auto inactive = [&] { return menu->HasStyle(Engine::Controls::STATE_INACTIVE); };
    auto setInactive = [&](bool on) {
        menu->ModifyStyle(Engine::Controls::STATE_INACTIVE, on ? Engine::Controls::STATE_INACTIVE : 0);
    };
    ref_ptr<CCollectedTool> tool = new CCollectedTool(Sprite("pointer"), &state, 47, 0, 0.0f, 0.0f, 0.0f, 0.0f);
    auto picture = [&](bool shown) { state.selectedTool = shown ? tool : nullptr; };

    // The picture's own hold comes and goes with it.
    picture(true);
    state.DrawHud();
    EXPECT_TRUE(inactive());
    picture(false);
    state.DrawHud();
    EXPECT_FALSE(inactive());

    // The screen's inactive menu (its game menu open, its exit fade) outlasts every frame, with a
    // picture coming and going too.
    setInactive(true);
    state.DrawHud();
    EXPECT_TRUE(inactive());
    picture(true);
    state.DrawHud();
    picture(false);
    state.DrawHud();
    EXPECT_TRUE(inactive());

    // The screen lets its menu go while the picture stays: the picture takes the menu over.
    picture(true);
    state.DrawHud();
    setInactive(false);
    state.DrawHud();
    EXPECT_TRUE(inactive());
    picture(false);
    state.DrawHud();
    EXPECT_FALSE(inactive());

    // A new menu control is not let go of for the old one's hold.
    picture(true);
    state.DrawHud();
    ref_ptr<Engine::Controls::CBaseControl> next = new Engine::Controls::CBaseControl();
    next->ModifyStyle(0, Engine::Controls::STATE_INACTIVE);
    m_Screen.m_pTopMenuDlg = next.Get();
    picture(false);
    state.DrawHud();
    EXPECT_TRUE(next->HasStyle(Engine::Controls::STATE_INACTIVE));
    m_Screen.m_pTopMenuDlg = nullptr;
}

TEST_F(FieldDrawing, TheBlendFactorsAfterTheRelicPiecesGoToTheRecordingPassOrElseToTheWantedStates)
{
    using namespace Engine::Graphics;
    CGameState& state = *m_pState;
    Plain(2, 2);
    const std::pair<int, int> alpha(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
    m_Graphics.SetBlendPair(BLEND_ONE, BLEND_ONE);
    state.DrawField(&m_Graphics);
    EXPECT_EQ(m_Graphics.WantedBlend(), alpha);

    // While the recorder runs, the pass's recorded state takes them and the wanted ones stay.
    m_Graphics.SetBlendPair(BLEND_ONE, BLEND_ONE);
    m_Graphics.EnableDirtyRects();
    m_Graphics.SetBlendPair(BLEND_ONE, BLEND_ONE);
    state.DrawField(&m_Graphics);
    const CBufferedSpritesContainer::SState recorded = m_Graphics.GetRecordedState();
    EXPECT_EQ(std::make_pair(recorded.m_nBlendSource, recorded.m_nBlendDest), alpha);
    EXPECT_EQ(m_Graphics.WantedBlend(), std::make_pair(int(BLEND_ONE), int(BLEND_ONE)));
    m_Graphics.DisableDirtyRects();
}

} // namespace
