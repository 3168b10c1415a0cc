// Relic pieces: the codes read from tile names and the sprite names made back from them, the
// uncovered pieces drawn under the bottom menu, the arrivals that show the waiting relic and send
// it flying, and the relic tiles' places.
#include "WayFixture.h"

#include "game/field/FieldDrawing.h"

#include <algorithm>

using namespace BoardTest;

namespace
{

class RelicPieces : public WayFixture
{
public:
    // A relic with the given index, no effects and the glass sprite, added to no list.
    ref_ptr<CCollectedRelic> Relic(int index)
    {
        return new CCollectedRelic(m_Settings, m_pState.get(), Sprite("glass"), nullptr, index, 0.0f, 0.0f, 10.0f,
                                   10.0f);
    }
    ref_ptr<CCollectedTool> Piece(int kind)
    {
        // A collected piece of the given kind, appended to collectedTools; an arrival removes it
        // from there.
        ref_ptr<CCollectedTool> tool = new CCollectedTool(Sprite("glass"), m_pState.get(), kind, 0, 0.0f, 0.0f,
                                                          0.0f, 0.0f);
        m_pState->collectedTools.push_back(tool);
        return tool;
    }
};

} // namespace

TEST_F(RelicPieces, CodesAreReadFromTileNamesAndNamesMadeBackFromThem)
{
    struct SCase
    {
        const char* name;
        int code;
    } cases[] = {
        {"relic2-3", 34}, {"relic1-1", 32},  {"relic1-14", 45}, {"relic3-25", 56}, {"relic2", 0},
        {"stone", 0},     {"relic-1", 0},    {"relicx-1", 0},   {"relic1-", 0},    {"relic1-99999999999", 0},
        {nullptr, 0},
    };
    // The code is 31 plus the number after the dash, and the pack number is ignored: "relic2-3"
    // gives 34 and "relic3-25" gives 56. A missing or non-numeric part, a number too large, or
    // null gives 0.
    for (const SCase& c : cases)
        EXPECT_EQ(CGameState::ParseRelicPieceCode(c.name), c.code) << (c.name ? c.name : "null");

    CGameState& state = *m_pState;
    EXPECT_EQ(state.GetRelicSpriteName(0), Engine::CString(""));
    // Without a profile the first pack's pieces.
    EXPECT_EQ(state.GetRelicSpriteName(34), Engine::CString("relic1-3"));
    CFieldProfiles profiles;
    CPlayerProfile* profile = new CPlayerProfile();
    // Pack index 2 names the pieces of pack 3.
    profile->SetPackIndex(2);
    profiles.AddProfile(profile);
    profiles.SetCurrentProfile(profile);
    m_Application.m_pProfiles = &profiles;
    EXPECT_EQ(state.GetRelicSpriteName(34), Engine::CString("relic3-3"));
    EXPECT_EQ(state.GetRelicSpriteName(56), Engine::CString("relic3-25"));
    // Cleared before the local profiles go out of scope, so the application holds no pointer to
    // them.
    m_Application.m_pProfiles = nullptr;

    // Only 32 to 45 are piece kinds. 56 parses and names back but is not one.
    for (int kind : {31, 32, 45, 46})
        EXPECT_EQ(CGameState::IsRelicPieceKind(kind), kind >= 32 && kind <= 45) << kind;
}

TEST_F(RelicPieces, OnlyUncoveredPiecesAreDrawnUnderTheBottomMenu)
{
    Board({"rrrr", "rrrr"});
    CGameState& state = *m_pState;
    state.scrollOffset = Engine::Geometry::CVector2(5.0f, 7.0f);
    Ground(0, 0).m_nRelicPiece = 32;
    Ground(1, 0).m_nRelicPiece = 33;
    // A clear count of 2 leaves this cell's piece covered, so it is not drawn.
    Ground(1, 0).m_nClearCount = 2;
    Ground(3, 1).m_nRelicPiece = 56;
    Ground(3, 1).m_fAlpha = 0.5f;
    // The frame is set to 3 beforehand; drawing leaves the sprite at frame 0.
    Sprite("relic1-1")->SetFrame(3);
    m_Graphics.draws.clear();
    {
        // The batch lives in its own block so its draws reach the graphics before they are read.
        Engine::Graphics::CSpriteBatch batch(&m_Graphics);
        state.DrawRelicPieces(batch);
    }
    EXPECT_EQ(Sprite("relic1-1")->GetFrame(), 0);
    // The quads drawn, as left, top, right, bottom and the top-left corner's colour.
    std::vector<std::vector<float>> quads;
    for (const QueueTest::SDraw& draw : m_Graphics.draws)
    {
        // Each run of four vertices is one quad, with vertices 0 and 2 taken as opposite corners
        // and the alpha from the colour's top byte.
        for (size_t q = 0; q + 3 < draw.vertices.size(); q += 4)
            quads.push_back({draw.vertices[q].x, draw.vertices[q].y, draw.vertices[q + 2].x, draw.vertices[q + 2].y,
                             static_cast<float>(draw.vertices[q].color >> 24)});
    }
    // Two pieces centred on their cells (40 x 30 pictures; the flush orders them its own way), the
    // second at half opacity, then, after them, the bottom menu's panel (placed by its centre).
    ASSERT_GE(quads.size(), 2u);
    // Only the two pieces are sorted; the menu panel stays last.
    std::sort(quads.begin(), quads.begin() + 2);
    // Cell (0, 0) plus offset (5, 7) spans 5 to 45 by 7 to 37. Cell (3, 1) starts at (120, 30), so
    // it spans 125 to 165 by 37 to 67. Half opacity gives alpha 127.
    const std::vector<std::vector<float>> expected = {
        {5.0f, 7.0f, 45.0f, 37.0f, 255.0f}, {125.0f, 37.0f, 165.0f, 67.0f, 127.0f}, {-20.0f, 545.0f, 20.0f, 575.0f, 255.0f}};
    ASSERT_EQ(quads.size(), expected.size());
    for (size_t i = 0; i < quads.size(); ++i)
    {
        for (size_t k = 0; k < 5; ++k)
            EXPECT_NEAR(quads[i][k], expected[i][k], 1.0f) << "quad " << i << " value " << k;
    }
}

TEST_F(RelicPieces, ArrivalsShowTheWaitingRelicAndSendItFlying)
{
    CGameState& state = *m_pState;
    // Two pieces make a relic.
    state.relicPieceCount = 2;
    ref_ptr<CCollectedRelic> first = Relic(3);
    ref_ptr<CCollectedRelic> second = Relic(1);
    first->m_bVisible = false;
    state.pendingRelics = {first, second};
    state.assembledRelics = {Relic(5), Relic(3), Relic(0)};

    ref_ptr<CCollectedTool> a = Piece(32);
    ref_ptr<CCollectedTool> b = Piece(33);
    ref_ptr<CCollectedTool> c = Piece(34);
    // The first arrival removes piece a from the collected list and starts and shows the first
    // waiting relic, which stays waiting.
    state.OnRelicPieceArrived(a);
    EXPECT_EQ(state.collectedTools, (std::vector<ref_ptr<CCollectedTool>>{b, c}));
    EXPECT_TRUE(first->m_bStarted);
    EXPECT_TRUE(first->m_bVisible);
    EXPECT_FALSE(second->m_bStarted);
    EXPECT_EQ(state.collectedPieceCount, 1);
    EXPECT_EQ(state.pendingRelics.size(), 2u);
    EXPECT_TRUE(m_Sounds.Take().empty());

    // The second arrival reaches the count of 2. It plays the sound and moves the first relic from
    // the waiting list into the assembled list.
    state.OnRelicPieceArrived(b);
    EXPECT_EQ(state.collectedPieceCount, 2);
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>{"play relic_piece_fly2"});
    EXPECT_EQ(state.pendingRelics, std::vector<ref_ptr<CCollectedRelic>>{second});
    // Sorted by index, equal indexes keeping their order.
    ASSERT_EQ(state.assembledRelics.size(), 4u);
    std::vector<int> order;
    for (const auto& relic : state.assembledRelics)
        order.push_back(relic->m_nIndex);
    EXPECT_EQ(order, (std::vector<int>{0, 3, 3, 5}));
    // The moved relic lands after the relic that already had index 3, so the insertion keeps equal
    // indexes in their order.
    EXPECT_EQ(state.assembledRelics[2], first);

    // A third arrival passes the expected count: it only counts.
    state.OnRelicPieceArrived(c);
    EXPECT_EQ(state.collectedPieceCount, 3);
    EXPECT_TRUE(m_Sounds.Take().empty());
    // The extra arrival starts no relic, though its piece still leaves the collected list.
    EXPECT_FALSE(second->m_bStarted);
    EXPECT_EQ(state.pendingRelics.size(), 1u);
    EXPECT_TRUE(state.collectedTools.empty());
}

TEST_F(RelicPieces, WithoutAWaitingRelicArrivalsOnlyCount)
{
    CGameState& state = *m_pState;
    state.relicPieceCount = 1;
    // The count of 1 is reached with no relic waiting, so nothing is assembled and no sound plays.
    state.OnRelicPieceArrived(Piece(32));
    EXPECT_EQ(state.collectedPieceCount, 1);
    EXPECT_TRUE(state.assembledRelics.empty());
    EXPECT_TRUE(m_Sounds.Take().empty());
}

TEST_F(RelicPieces, RelicTilesArePlacedByTheirOrderInTheLayer)
{
    const CGameState& state = *m_pState;
    struct SCase
    {
        const char* layer;
        const char* object;
        int index;
    } cases[] = {{"relic_tiles", "tile_a", 0}, {"relic_tiles", "tile_b", 1}, {"other", "tile_c", 0}};
    // The index is the object's position in the "relic_tiles" layer. An object of another layer,
    // or null, gives 0.
    for (const SCase& c : cases)
        EXPECT_EQ(state.GetRelicTileIndex(&state.levelPlace->GetLayer(c.layer).GetObject(c.object)), c.index)
            << c.object;
    EXPECT_EQ(state.GetRelicTileIndex(nullptr), 0);
    // A strict order by index, so equal indexes compare false.
    EXPECT_TRUE(CGameState::CompareRelicOrder(Relic(1), Relic(2)));
    EXPECT_FALSE(CGameState::CompareRelicOrder(Relic(2), Relic(2)));
}
