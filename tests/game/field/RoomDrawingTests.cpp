// The room's drawing and the room view's layers through the recording driver: the preview, the
// wall, the tiles away from home with their frames (the chosen ones over the others), the
// background and the clock bar, which shrinks with the time left and is not drawn at the
// time-out; the room view draws the screen's two animation layers around the arrived relics, then
// the field's canvas, the relic pieces and the two bottom layers.
#include "DrawingFixture.h"

using namespace BoardTest;

namespace
{

class RoomDrawing : public FieldDrawing
{
public:
    void SetUp() override
    {
        FieldDrawing::SetUp();
        CGameState& state = *m_pState;
        state.roomLayer = &state.gamePlace->GetLayer("room");
        state.roomTilesObject = &state.roomLayer->GetObject("tiles");
        state.roomPreviewObject = &state.roomLayer->GetObject("preview");
        state.roomTimeIndicator = &state.roomLayer->GetObject("room_time_indicator").AsSpriteObject();
        state.roomPicture = Sprite("room_tiles1");
        state.roomTileSprite = Sprite("room_tile");
        state.roomPreviewPicture = Sprite("room_tiles_preview1");
        state.roomColumns = 2;
        state.roomRows = 2;
        state.roomTileWidth = 20;
        state.roomTileHeight = 20;
        // The upper two tiles are exchanged, the lower two at home.
        state.SetRoomTile(0, 0, 1, 0);
        state.SetRoomTile(1, 0, 0, 0);
        state.SetRoomTile(0, 1, 0, 1);
        state.SetRoomTile(1, 1, 1, 1);
    }

    // The room's quads that tell its parts: preview, wall, tile pieces, tile frames, background
    // and clock bar, as "name@x,y".
    std::vector<std::string> RoomQuads()
    {
        std::vector<std::string> parts;
        for (const SQuad& quad : Quads([&] { m_pState->DrawRoom(&m_Graphics); }))
        {
            const char* name = quad.Is(24, 18)   ? "preview"
                               : quad.Is(40, 40) ? "wall"
                               : quad.Is(20, 20) ? "tile"
                               : quad.Is(22, 22) ? "frame"
                               : quad.Is(46, 34) ? "background"
                               : quad.height == 6 ? "bar"
                                                  : nullptr;
            if (name)
                parts.push_back(std::string(name) + (quad.height == 6 ? std::to_string(quad.width) : "") + "@" +
                                std::to_string(static_cast<int>(quad.left)) + "," +
                                std::to_string(static_cast<int>(quad.top)));
        }
        return parts;
    }
};

TEST_F(RoomDrawing, TheRoomDrawsItsPreviewWallTilesAwayFromHomeBackgroundAndClockBar)
{
    CGameState& state = *m_pState;
    state.roomTimeLeft = 120.0;
    EXPECT_EQ(RoomQuads(), (std::vector<std::string>{"preview@600,100", "wall@100,100", "tile@100,100", "tile@120,100",
                                                     "frame@100,100", "frame@120,100", "background@300,400",
                                                     "bar25@600,20"}));
    EXPECT_EQ(Sprite("room_tile")->GetFrame(), 1);
    EXPECT_EQ(Sprite("room_tiles1")->GetFrame(), 1);

    // The first chosen tile is drawn in a pass of its own over the others, with the frame of a
    // choice while nothing moves.
    state.roomPickA = CCell(0, 0);
    EXPECT_EQ(RoomQuads(), (std::vector<std::string>{"preview@600,100", "wall@100,100", "tile@120,100",
                                                     "frame@120,100", "tile@100,100", "frame@100,100",
                                                     "background@300,400", "bar25@600,20"}));
    EXPECT_EQ(Sprite("room_tile")->GetFrame(), 0);
    state.roomPickA = CCell(-1, -1);

    // A solved wall shows no tile.
    state.SetRoomTile(0, 0, 0, 0);
    state.SetRoomTile(1, 0, 1, 0);
    EXPECT_EQ(RoomQuads(), (std::vector<std::string>{"preview@600,100", "wall@100,100", "background@300,400",
                                                     "bar25@600,20"}));
}

TEST_F(RoomDrawing, TheClockBarShrinksWithTheTimeLeftAndIsNotDrawnAtTheTimeOut)
{
    CGameState& state = *m_pState;
    // A 50-pixel bar over 240 s.
    struct
    {
        double left;
        const char* bar;
    } cases[] = {
        {240.0, "bar50@600,20"}, {120.0, "bar25@600,20"}, {100.0, "bar20@600,20"},
        // Under one pixel, none, and after the time-out.
        {4.0, nullptr},          {0.0, nullptr},          {-0.5, nullptr},
    };
    for (const auto& c : cases)
    {
        state.roomTimeLeft = c.left;
        std::vector<std::string> bars;
        for (const std::string& part : RoomQuads())
            if (part.rfind("bar", 0) == 0)
                bars.push_back(part);
        EXPECT_EQ(bars, c.bar ? std::vector<std::string>{c.bar} : std::vector<std::string>{}) << c.left;
    }
}

TEST_F(RoomDrawing, TheRoomViewDrawsTheScreensLayersAroundTheRelicsThenTheCanvasPiecesAndBottomLayers)
{
    CGameState& state = *m_pState;
    Plain(2, 2);
    Ground(1, 1).m_nRelicPiece = 32;
    ref_ptr<CCollectedRelic> relic =
        new CCollectedRelic(m_Settings, &state, Sprite("relic"), nullptr, 0, 0.0f, 0.0f, 200.0f, 200.0f);
    relic->SetArrived();
    state.assembledRelics.push_back(relic);
    m_Screen.m_bPackEndScene = true;
    // The arrived relics show except in the packs of play phases 0, 4 and 5.
    for (int pack : {1, 0, 4, 5, 3})
    {
        state.packIndex = pack;
        std::vector<std::string> order;
        for (const SQuad& quad : Quads([&] { state.DrawField(&m_Graphics); }))
        {
            const char* name = quad.Is(56, 10)   ? "anim"
                               : quad.Is(33, 20) ? "relic"
                               : quad.Is(60, 10) ? "anim2"
                               : quad.Is(62, 9)  ? "canvas"
                               : quad.Is(16, 14) ? "piece"
                               : quad.Is(48, 10) ? "bottom_menu"
                               : quad.Is(52, 10) ? "bottom_menu2"
                                                 : "other";
            order.push_back(name);
        }
        const bool relicShown = pack != 0 && pack != 4 && pack != 5;
        std::vector<std::string> expected = {"anim", "relic", "anim2", "canvas", "piece", "bottom_menu", "bottom_menu2"};
        if (!relicShown)
            expected.erase(expected.begin() + 1);
        EXPECT_EQ(order, expected) << pack;
    }
    m_Screen.m_bPackEndScene = false;
    state.assembledRelics.clear();
}

} // namespace
