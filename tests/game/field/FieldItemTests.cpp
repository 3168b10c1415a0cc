// Field items and static items: the kind ranges and joker predicates, Init's random draws and
// resets, the figure sprites and their failures, the sprite each item state draws with its
// frame, place, angle and opacity, the ground's clearing frames, the flying score, the tool
// slot's release and the screen positions.
#include "BoardFixture.h"

#include "engine/scene/TimeObjects.h"
#include "tests/support/ThrownMessage.h"

#include <cmath>
#include <cstdio>
#include <functional>

using namespace BoardTest;
using Engine::Graphics::CDrawCommand;

namespace
{

class FieldItems : public BoardFixture
{
protected:
    // One queued command for drawing the item at (0, 0).
    CDrawCommand DrawItem()
    {
        // Queued hands the lambda a sprite batch and returns the commands drawn into it, so any
        // state that draws more or fewer than one command fails the size check here.
        std::vector<CDrawCommand> commands = Queued([this](Engine::Graphics::CSpriteBatch& batch) { Item(0, 0).Draw(batch); });
        EXPECT_EQ(commands.size(), 1u);
        // A default command is returned when nothing was queued so the caller's checks fail on
        // their values instead of indexing an empty vector.
        return commands.empty() ? CDrawCommand() : commands[0];
    }
};

// Reads the alpha byte of a command's first colour, which sits in bits 24 to 31; an item alpha of
// 0.5 reads back as 127 in the tests below.
int Alpha(const CDrawCommand& command)
{
    return static_cast<int>(command.m_Colors[0] >> 24);
}

} // namespace

// The rows pin both ends of each thousand so an off-by-one at a boundary shows up: 0 to 999 are
// figures, 1000 to 1999 and 3000 to 3999 are kinds that are never matchable, 2000 to 2999 are
// bonuses, and 4000 answers false to every predicate.
TEST(FieldItemKinds, RangesAndJokerPredicatesAreInclusive)
{
    // Each row is one kind and the answer expected from each of the six predicates, in the order
    // the loop checks them.
    struct SCase
    {
        int kind;
        bool figure, special, bonus, glass, wildcard, matchable;
    } cases[] = {
        {0, true, false, false, false, false, true},       {999, true, false, false, false, false, true},
        {1000, false, true, false, false, false, false},   {1999, false, true, false, false, false, false},
        {2000, false, false, true, false, false, true},    {2007, false, false, true, false, false, true},
        {2008, false, false, true, false, true, true},     {2009, false, false, true, false, false, true},
        {2043, false, false, true, false, false, true},    {2999, false, false, true, false, false, true},
        {3000, false, false, false, true, false, false},   {3999, false, false, false, true, false, false},
        {4000, false, false, false, false, false, false},
    };
    for (const SCase& c : cases)
    {
        // The kind is streamed into each check so a failure names the row it came from.
        EXPECT_EQ(CFieldItem::IsFigureKind(c.kind), c.figure) << c.kind;
        EXPECT_EQ(CFieldItem::IsKind1000(c.kind), c.special) << c.kind;
        EXPECT_EQ(CFieldItem::IsBonus(c.kind), c.bonus) << c.kind;
        EXPECT_EQ(CFieldItem::IsKind3000(c.kind), c.glass) << c.kind;
        EXPECT_EQ(CFieldItem::IsWildcard(c.kind), c.wildcard) << c.kind;
        EXPECT_EQ(CFieldItem::IsWildcardMatchable(c.kind), c.matchable) << c.kind;
    }
}

TEST_F(FieldItems, InitDrawsSpinFallAndDriftAndResetsWhatAnItemReuses)
{
    // A second generator with the board's seed replays the board's draws, so the expected values
    // are the first three unit floats in the order spin, fall, drift.
    Engine::CRandom expected(BOARD_SEED);
    Board({"r"});
    CFieldItem& item = Item(0, 0);
    // The scaling maps a unit float to a spin of -5 to 5, a fall of 200 to 300 and a drift of -70
    // to 70.
    EXPECT_FLOAT_EQ(item.m_fScatterSpin, expected.NextUnitFloat() * 10.0f - 5.0f);
    EXPECT_FLOAT_EQ(item.m_fScatterY, expected.NextUnitFloat() * 100.0f + 200.0f);
    EXPECT_FLOAT_EQ(item.m_fScatterX, expected.NextUnitFloat() * 140.0f - 70.0f);
    EXPECT_GE(item.m_fScatterSpin, -5.0f);
    EXPECT_LE(item.m_fScatterSpin, 5.0f);

    // Every field Init resets is first set to a value it cannot hold after Init, so a reset that
    // is skipped shows.
    item.m_bRemoved = true;
    item.m_nVFrame = 3;
    item.m_fAlpha = 0.2f;
    item.m_nGFrame = 3;
    item.m_nFrame = 9;
    item.m_bEncased = true;
    item.m_fPosX = 55.0f;
    item.Init(m_pFigures.Get(), 1);
    EXPECT_EQ(item.m_nKind, 1);
    EXPECT_EQ(item.m_pSprite, Sprite("blue"));
    EXPECT_FALSE(item.m_bRemoved);
    EXPECT_EQ(item.m_nVFrame, -1);
    EXPECT_EQ(item.m_fAlpha, 1.0f);
    // Init leaves the cover frame at 1, not 0.
    EXPECT_EQ(item.m_nGFrame, 1);
    EXPECT_EQ(item.m_nFrame, 0);
    EXPECT_EQ(item.m_dHoverStart, -1.0);
    // Fields outside Init keep their values.
    EXPECT_TRUE(item.m_bEncased);
    EXPECT_EQ(item.m_fPosX, 55.0f);
    // The fourth draw of the replaying generator is the new spin, which shows that Init draws
    // again from the same stream the board used.
    EXPECT_FLOAT_EQ(item.m_fScatterSpin, expected.NextUnitFloat() * 10.0f - 5.0f);
}

TEST_F(FieldItems, FiguresTakeTheirSpritesFromTheLevelsNameOfTheirKind)
{
    // Kind 2 is the third name, so naming it "blue" lets a direct construction of kind 2 resolve
    // to sprites that the fixture opens.
    m_Level.m_FigureNames = {"red", "blue", "blue"};
    Board({"r"});
    ref_ptr<CFieldItem> third = new CFieldItem(2, m_pState.get(), m_pFigures.Get());
    EXPECT_EQ(third->m_pSprite, Sprite("blue"));
    // The four state sprites are found by adding "_h", "_v", "_g" and "_g2" to the figure's name.
    EXPECT_EQ(third->m_pSpriteH, Sprite("blue_h"));
    EXPECT_EQ(third->m_pSpriteV, Sprite("blue_v"));
    EXPECT_EQ(third->m_pSpriteG, Sprite("blue_g"));
    EXPECT_EQ(third->m_pSpriteG2, Sprite("blue_g2"));
    // Every figure shares the one "stone" sprite rather than a name of its own.
    EXPECT_EQ(third->m_pStoneSprite, Sprite("stone"));
    // Other kinds keep the sprites they are given.
    ref_ptr<CFieldItem> bonus = new CFieldItem(2000, m_pState.get(), m_pFigures.Get());
    EXPECT_EQ(bonus->m_pSprite, nullptr);
    EXPECT_EQ(bonus->m_pStoneSprite, nullptr);
}

TEST_F(FieldItems, AFigureWithoutItsSpritesOrItsNameIsRefused)
{
    // Each case leaves one sprite out of the figure set, or none, and names the kind to build and
    // the exact text it must throw.
    struct SCase
    {
        const char* missing;
        int kind;
        const char* message;
    } cases[] = {
        {"red_g2", 0, "Can't find anim sprite 'red_g2'"},
        {"stone", 0, "Can't find anim sprite 'stone'"},
        {"red_h", 0, "Can't find anim sprite 'red_h'"},
        {nullptr, 2, "CLevelDesc::GetFigureName(...) : FAILED : No figure of kind 2 among 2"},
    };
    for (const SCase& c : cases)
    {
        std::vector<SSpriteSpec> specs;
        for (const SSpriteSpec& spec : FigureSprites())
        {
            // A null name keeps every spec, so that case differs from a good board only in the
            // kind.
            if (c.missing == nullptr || std::string(spec.name) != c.missing)
                specs.push_back(spec);
        }
        // Each case reopens the figures from its own reduced list before building the item.
        Open(specs);
        EXPECT_EQ(Tests::ThrownMessage([&] { ref_ptr<CFieldItem> item = new CFieldItem(c.kind, m_pState.get(), m_pFigures.Get()); }),
                  c.message)
            << (c.missing ? c.missing : "kind");
    }
    // Without a level description, even kind 0 fails in ChooseSprites before any sprite lookup.
    m_pState->levelDesc = nullptr;
    EXPECT_EQ(Tests::ThrownMessage([&] { ref_ptr<CFieldItem> item = new CFieldItem(0, m_pState.get(), m_pFigures.Get()); }),
              "CFieldItem::ChooseSprites() : FAILED : No level names figure 0");
}

TEST_F(FieldItems, AlphaIsClampedAndTheHoverAnimationEndsAtItsFrameCount)
{
    Board({"rS"});
    CFieldItem& item = Item(0, 0);
    // SetAlpha clamps to the range 0 to 1, and a value inside it is stored unchanged.
    item.SetAlpha(1.5f);
    EXPECT_EQ(item.m_fAlpha, 1.0f);
    item.SetAlpha(-0.2f);
    EXPECT_EQ(item.m_fAlpha, 0.0f);
    item.SetAlpha(0.4f);
    EXPECT_EQ(item.m_fAlpha, 0.4f);

    // A fresh item is not done, and the hover animation is done only from frame 4 on; frame 3 is
    // still running.
    EXPECT_FALSE(item.IsVDone());
    item.m_nVFrame = 3;
    EXPECT_FALSE(item.IsVDone());
    item.m_nVFrame = 4;
    EXPECT_TRUE(item.IsVDone());
    // The 'S' item at (1, 0) is not done even at frame 100.
    Item(1, 0).m_nVFrame = 100;
    EXPECT_FALSE(Item(1, 0).IsVDone());
}

// Every case draws with a cell of 40 by 30, so a centred figure at (0, 0) lands at (100 + 20, 50 +
// 15) = (120, 65).
TEST_F(FieldItems, EachItemStateDrawsItsSpriteFrameAndPlace)
{
    // The item is the red figure at cell (0, 0); the field's origin is (100, 50). A centred
    // command's place is the sprite's centre, the others' its top-left corner.
    struct SCase
    {
        const char* name;
        std::function<void(CFieldItem&, FieldItems&)> set;
        const char* sprite;
        int frame;
        float x, y;
        bool centred;
        int alpha;
    } cases[] = {
        {"plain figure", nullptr, "red", 0, 120.0f, 65.0f, true, 255},
        {"offset and faded", [](CFieldItem& i, FieldItems&) { i.m_fOffsetX = 5.0f; i.m_fOffsetY = -3.0f; i.m_fAlpha = 0.5f; i.m_fAlphaFactor = 0.5f; },
         "red", 0, 125.0f, 62.0f, true, 63},
        {"hover frame 2", [](CFieldItem& i, FieldItems&) { i.m_nVFrame = 2; }, "red_v", 2, 118.0f, 64.0f, true, 255},
        {"hover at its end", [](CFieldItem& i, FieldItems&) { i.m_nVFrame = 4; }, "red_v", 0, 118.0f, 64.0f, true, 255},
        {"encased", [](CFieldItem& i, FieldItems&) { i.m_bEncased = true; i.m_nGFrame = 2; }, "red_g", 1, 120.0f, 65.0f, true, 255},
        {"encased past its frames", [](CFieldItem& i, FieldItems&) { i.m_bEncased = true; i.m_nGFrame = 9; }, "red_g", 2, 120.0f, 65.0f, true, 255},
        {"encased, frame 0", [](CFieldItem& i, FieldItems&) { i.m_bEncased = true; i.m_nGFrame = 0; }, "red_g", 0, 120.0f, 65.0f, true, 255},
        {"encased in the second cover", [](CFieldItem& i, FieldItems&) { i.m_bEncased = true; i.m_nUseG2 = 1; i.m_nGFrame = 3; i.m_nVFrame = 1; },
         "red_g2", 2, 120.0f, 65.0f, true, 255},
        {"in earth", [](CFieldItem& i, FieldItems& t) { i.m_bOnEarth = true; i.m_bEncased = true; i.m_pEarthSprite = t.Sprite("earth_0"); },
         "earth_0", 0, 120.0f, 65.0f, true, 255},
        {"removed while hovering", [](CFieldItem& i, FieldItems&) { i.m_bRemoved = true; i.m_nVFrame = 2; i.m_nFrame = 5; }, "red_v", 1, 118.0f, 64.0f, true, 255},
        {"shimmer tick 9", [](CFieldItem& i, FieldItems&) { i.m_bShimmer = true; i.m_nHTick = 9; }, "red_h", 9, 120.0f, 65.0f, true, 255},
        {"shimmer tick 10", [](CFieldItem& i, FieldItems&) { i.m_bShimmer = true; i.m_nHTick = 10; }, "red", 0, 120.0f, 65.0f, true, 255},
        {"shimmer tick 14", [](CFieldItem& i, FieldItems&) { i.m_bShimmer = true; i.m_nHTick = 14; }, "red", 0, 120.0f, 65.0f, true, 255},
        {"shimmer tick 15", [](CFieldItem& i, FieldItems&) { i.m_bShimmer = true; i.m_nHTick = 15; }, "red_h", 0, 120.0f, 65.0f, true, 255},
        {"shimmer tick 17", [](CFieldItem& i, FieldItems&) { i.m_bShimmer = true; i.m_nHTick = 17; }, "red_h", 2, 120.0f, 65.0f, true, 255},
        {"tick without shimmer", [](CFieldItem& i, FieldItems&) { i.m_nHTick = 3; }, "red", 0, 120.0f, 65.0f, true, 255},
        {"kind 1000", [](CFieldItem& i, FieldItems& t) { i.Init(t.m_pFigures.Get(), 1000); i.m_pSprite = t.Sprite("special"); i.m_fAlpha = 2.0f; },
         "special", 0, 110.0f, 60.0f, false, 255},
        {"glass cube", [](CFieldItem& i, FieldItems& t) { i.Init(t.m_pFigures.Get(), 3000); i.m_pSprite = t.Sprite("glass"); i.m_nFrame = 7; i.m_fAlpha = 0.5f; },
         "glass", 3, 100.0f, 50.0f, false, 127},
        {"glass cube before its frames", [](CFieldItem& i, FieldItems& t) { i.Init(t.m_pFigures.Get(), 3999); i.m_pSprite = t.Sprite("glass"); i.m_nFrame = -2; },
         "glass", 0, 100.0f, 50.0f, false, 255},
    };
    for (const SCase& c : cases)
    {
        // Each case runs its own SetUp and TearDown so the board, the scroll and the item start
        // fresh every time.
        SetUp();
        Board({"r"});
        m_pState->scrollOffset = Engine::Geometry::CVector2(100.0f, 50.0f);
        if (c.set)
            c.set(Item(0, 0), *this);
        const CDrawCommand command = DrawItem();
        EXPECT_EQ(NameOf(command.m_pSource), c.sprite) << c.name;
        EXPECT_EQ(command.m_nFrame, c.frame) << c.name;
        EXPECT_FLOAT_EQ(command.m_fX, c.x) << c.name;
        EXPECT_FLOAT_EQ(command.m_fY, c.y) << c.name;
        EXPECT_EQ(command.m_bCentered != 0, c.centred) << c.name;
        EXPECT_EQ(Alpha(command), c.alpha) << c.name;
        // Every state is drawn with smoothing on.
        EXPECT_NE(command.m_nFlags & Engine::Graphics::DRAW_SMOOTH, 0u) << c.name;
        TearDown();
    }
}

TEST_F(FieldItems, TheDrawnFigureTurnsByItsAngle)
{
    Board({"r"});
    // The angle passes straight into the draw command.
    Item(0, 0).m_fAngle = 0.75f;
    EXPECT_FLOAT_EQ(DrawItem().m_fAngle, 0.75f);
    // An item without sprites draws nothing.
    ref_ptr<CFieldItem> bare = new CFieldItem(2001, m_pState.get(), m_pFigures.Get());
    EXPECT_TRUE(Queued([&](Engine::Graphics::CSpriteBatch& batch) { bare->Draw(batch); }).empty());
}

TEST_F(FieldItems, TheGroundShowsOneFrameLessForEachClearingStep)
{
    Board({"r"});
    m_pState->scrollOffset = Engine::Geometry::CVector2(10.0f, 20.0f);
    // The ground is built with its sprite and an under sprite, and it starts with three layers to
    // clear.
    ref_ptr<CFieldStaticItem> ground =
        new CFieldStaticItem(m_pState.get(), m_pFigures.Get(), Sprite("ground"), Sprite("under"));
    EXPECT_EQ(ground->m_nClearCount, 3);
    // The expected place is the position plus the scroll, drawn uncentred: (40 + 10, 0 + 20) =
    // (50, 20); the opacity of 0.5 reads back as 127.
    ground->m_fPosX = 40.0f;
    ground->m_fAlpha = 0.5f;
    struct SCase
    {
        int clearCount;
        std::vector<std::string> sprites;
        int groundFrame;
    } cases[] = {
        // The count is the layers left: untouched (3) shows the last frame, cleared (0) none.
        {3, {"under", "ground"}, 2},
        {2, {"under", "ground"}, 1},
        {1, {"under", "ground"}, 0},
        {0, {"under"}, -1},
        // A count above the frames shows the last one.
        {5, {"under", "ground"}, 2},
    };
    for (const SCase& c : cases)
    {
        ground->m_nClearCount = c.clearCount;
        std::vector<CDrawCommand> commands = Queued([&](Engine::Graphics::CSpriteBatch& batch) { ground->Draw(batch); });
        // The under sprite comes first, so the ground is drawn over it, and at a count of 0 only
        // the under sprite is left.
        ASSERT_EQ(commands.size(), c.sprites.size()) << c.clearCount;
        for (size_t i = 0; i < commands.size(); ++i)
        {
            EXPECT_EQ(NameOf(commands[i].m_pSource), c.sprites[i]) << c.clearCount;
            EXPECT_FLOAT_EQ(commands[i].m_fX, 50.0f);
            EXPECT_FLOAT_EQ(commands[i].m_fY, 20.0f);
            EXPECT_EQ(Alpha(commands[i]), 127);
        }
        if (c.groundFrame >= 0)
        {
            // The ground frame is the count minus one, held at the last of three frames, so a
            // count of 5 draws frame 2.
            EXPECT_EQ(commands.back().m_nFrame, c.groundFrame) << c.clearCount;
        }
    }
    // A cleared way cell gives way to the path pieces.
    ground->m_nClearCount = 0;
    // With a way at the cell and no layers left, nothing is drawn at all, but one layer left still
    // draws both sprites.
    ground->m_Way[2].m_bWay = true;
    EXPECT_TRUE(Queued([&](Engine::Graphics::CSpriteBatch& batch) { ground->Draw(batch); }).empty());
    ground->m_nClearCount = 1;
    EXPECT_EQ(Queued([&](Engine::Graphics::CSpriteBatch& batch) { ground->Draw(batch); }).size(), 2u);

    // A ground built without sprites has no layers to clear, and each of its markers is -1,
    // meaning not set.
    ref_ptr<CFieldStaticItem> bare = new CFieldStaticItem(m_pState.get(), m_pFigures.Get(), nullptr, nullptr);
    EXPECT_EQ(bare->m_nClearCount, 0);
    EXPECT_EQ(bare->m_nDoorDX, -1);
    EXPECT_EQ(bare->m_nStatue, -1);
    EXPECT_EQ(bare->m_nSuperBonus, -1);
    EXPECT_EQ(bare->m_nArea, -1);
}

TEST_F(FieldItems, OverlaysTurnAndMirrorAndWayPiecesSkipTheWalkersSprite)
{
    Board({"r"});
    ref_ptr<CFieldStaticItem> ground = new CFieldStaticItem(m_pState.get(), m_pFigures.Get(), nullptr, nullptr);
    // Without an overlay, DrawOverlay queues nothing.
    EXPECT_TRUE(Queued([&](Engine::Graphics::CSpriteBatch& batch) { ground->DrawOverlay(batch); }).empty());
    // The overlay points into the state's corner table, so the entry must outlive the ground that
    // refers to it.
    CCornerEntry& corner = m_pState->corners[17];
    corner.sprite = Sprite("corner");
    corner.rotation = 3;
    corner.mirrorX = true;
    corner.mirrorY = true;
    ground->m_pOverlay = &corner;
    ground->m_fPosX = 80.0f;
    std::vector<CDrawCommand> overlay = Queued([&](Engine::Graphics::CSpriteBatch& batch) { ground->DrawOverlay(batch); });
    ASSERT_EQ(overlay.size(), 1u);
    EXPECT_EQ(NameOf(overlay[0].m_pSource), "corner");
    // With a position of 80, the overlay is drawn at (92, 6).
    EXPECT_FLOAT_EQ(overlay[0].m_fX, 92.0f);
    EXPECT_FLOAT_EQ(overlay[0].m_fY, 6.0f);
    // The rotation counts quarter turns: 3 gives 3 × π/2 radians.
    EXPECT_FLOAT_EQ(overlay[0].m_fAngle, 3 * 1.5707964f);
    // The two mirror flags show up as the two low bits of the command flags.
    EXPECT_EQ(overlay[0].m_nFlags & 3u, 3u);

    ground->m_Way[1].m_pSprite = Sprite("way");
    ground->m_Way[1].m_pSprite2 = Sprite("bridge");
    // With no sprite to skip, a way cell draws its path piece and then its second piece.
    std::vector<CDrawCommand> way = Queued([&](Engine::Graphics::CSpriteBatch& batch) { ground->DrawWay(1, nullptr, batch); });
    ASSERT_EQ(way.size(), 2u);
    EXPECT_EQ(NameOf(way[0].m_pSource), "way");
    EXPECT_EQ(NameOf(way[1].m_pSource), "bridge");
    // A sprite equal to the piece's own is left out, so only the second piece is drawn.
    way = Queued([&](Engine::Graphics::CSpriteBatch& batch) { ground->DrawWay(1, Sprite("way"), batch); });
    ASSERT_EQ(way.size(), 1u);
    EXPECT_EQ(NameOf(way[0].m_pSource), "bridge");
    // Cell 0 has no pieces, so nothing is drawn for it.
    EXPECT_TRUE(Queued([&](Engine::Graphics::CSpriteBatch& batch) { ground->DrawWay(0, nullptr, batch); }).empty());
}

TEST_F(FieldItems, AFlyingScoreRisesByItsDistanceAndFadesOut)
{
    // The root is moved to time 0 before the score is made, so the score starts at 0.
    ref_ptr<Engine::KeyFramer::CEndlessTimeSpan> root = new Engine::KeyFramer::CEndlessTimeSpan(nullptr, 0.0);
    root->Update(0.0, 0.0);
    ref_ptr<CFlyingScore> score = new CFlyingScore(m_Settings, root.Get(), 150, nullptr, 200.0f, 300.0f);
    EXPECT_STREQ(score->m_szText, "+150");
    // The text is always "+" followed by printf's %d, checked for zero, negative numbers and both
    // int limits.
    for (int points : {0, 7, 15, -5, 2147483647, -2147483647 - 1})
    {
        char expected[32];
        std::snprintf(expected, sizeof(expected), "+%d", points);
        ref_ptr<CFlyingScore> other = new CFlyingScore(m_Settings, root.Get(), points, nullptr, 0, 0);
        EXPECT_STREQ(other->m_szText, expected);
    }
    // The score starts fully transparent.
    EXPECT_EQ(score->m_fAlpha, 0.0f);
    root->Update(1.0, 1.0);
    score->Update();
    // At 1 s of its 2 s flight the score has risen half its 60-pixel distance: 300 − 30 = 270, and
    // its alpha lies between 0 and 1.
    EXPECT_FLOAT_EQ(score->m_fY, 270.0f);
    EXPECT_GT(score->m_fAlpha, 0.0f);
    EXPECT_LT(score->m_fAlpha, 1.0f);
    EXPECT_FALSE(score->IsDone());
    // At 2.5 s the flight is over: the rise stays at the full 60 (Y 240), the alpha is back at 0
    // and the score reports done.
    root->Update(2.5, 1.5);
    score->Update();
    EXPECT_FLOAT_EQ(score->m_fY, 240.0f);
    EXPECT_EQ(score->m_fAlpha, 0.0f);
    EXPECT_TRUE(score->IsDone());

    for (const char* missing : {"score_fly_time", "score_fly_distance"})
    {
        // Each copy of the settings lacks one of the two values the score reads, and building the
        // score then throws and names that setting.
        CGameSettings settings = m_Settings;
        settings.m_Floats.erase(Engine::CString(missing));
        EXPECT_EQ(Tests::ThrownMessage([&] { ref_ptr<CFlyingScore> s = new CFlyingScore(settings, root.Get(), 1, nullptr, 0, 0); }),
                  std::string("Can't find setting '") + missing + "'");
    }
}

TEST_F(FieldItems, AToolSlotIsEmptiedOnlyByItsOwnToolOrByNoneForNone)
{
    CToolSlot& slot = m_pState->toolSlots[2];
    // The two tools differ only in their fourth argument, so the slot must compare the object
    // itself and not its kind.
    ref_ptr<CCollectedTool> mine = new CCollectedTool(nullptr, m_pState.get(), 48, 0, 10.0f, 20.0f, 1.0f, 2.0f);
    ref_ptr<CCollectedTool> other = new CCollectedTool(nullptr, m_pState.get(), 48, 1, 10.0f, 20.0f, 1.0f, 2.0f);
    auto fill = [&] {
        slot.tool = mine;
        slot.count = 3;
        slot.full = true;
        slot.fill = 1.0f;
    };
    fill();
    // Another tool, or null while a tool is held, leaves the slot as it was.
    slot.ReleaseIfObject(other);
    EXPECT_EQ(slot.tool.Get(), mine.Get());
    slot.ReleaseIfObject(nullptr);
    EXPECT_EQ(slot.count, 3);
    // Releasing its own tool empties the slot's count, full flag and fill, but keeps its capacity
    // of 3.
    slot.ReleaseIfObject(mine);
    EXPECT_EQ(slot.tool.Get(), nullptr);
    EXPECT_EQ(slot.count, 0);
    EXPECT_FALSE(slot.full);
    EXPECT_EQ(slot.fill, 0.0f);
    EXPECT_EQ(slot.capacity, 3);
    // A slot without a tool counts as holding none.
    slot.count = 2;
    slot.ReleaseIfObject(nullptr);
    EXPECT_EQ(slot.count, 0);

    // The tool's working point adds the rounded draw offset.
    mine->m_fX = 2.5f;
    mine->m_fY = -1.6f;
    mine->m_nOffsetX = 10;
    mine->m_nOffsetY = 20;
    EXPECT_EQ(mine->GetCellPoint(), Engine::Geometry::CPoint(13, 18));
    // The start X and the slot Y are the constructor's 1.0 and 20.0 arguments.
    EXPECT_EQ(mine->m_fStartX, 1.0f);
    EXPECT_EQ(mine->m_fSlotY, 20.0f);
    EXPECT_EQ(mine->m_nLastCellDone, -1);
    EXPECT_TRUE(mine->m_bPointerHidden);
}

TEST_F(FieldItems, ScreenPositionsAddTheScrollOffsetAndHalfACell)
{
    Board({"rr", "rr"});
    m_pState->scrollOffset = Engine::Geometry::CVector2(-15.0f, 7.0f);
    Item(1, 1).m_fOffsetX = 99.0f;
    // The offset of 99 is left out of the screen position: cell (1, 1) is at (40, 30), plus the
    // scroll (-15, 7), which gives (25, 37).
    const Engine::Geometry::CVector2 position = Item(1, 1).GetScreenPosition();
    EXPECT_FLOAT_EQ(position.x, 25.0f);
    EXPECT_FLOAT_EQ(position.y, 37.0f);
    // The centre adds half a cell, (20, 15), to that position.
    const Engine::Geometry::CVector2 centre = Item(1, 1).GetScreenCenter();
    EXPECT_FLOAT_EQ(centre.x, 45.0f);
    EXPECT_FLOAT_EQ(centre.y, 52.0f);
    // A ground cell uses the same rule: (40 + 20 − 15, 0 + 15 + 7) = (45, 22).
    const Engine::Geometry::CVector2 ground = Ground(1, 0).GetScreenCenter();
    EXPECT_FLOAT_EQ(ground.x, 45.0f);
    EXPECT_FLOAT_EQ(ground.y, 22.0f);
}
