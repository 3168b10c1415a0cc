// Sprites of a sprite file drawn through the render queue on the recording driver: frames of
// several pieces, mirroring of placed pieces, tiling over a source area, frame selection, the
// immediate drawing variants and the matrix-mode command.
#include "tests/engine/graphics/RenderQueueTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"

#include "engine/core/FileManager.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/AnimSprite.h"
#include "engine/sprites/SprFile.h"
#include "engine/sprites/SprFileManager.h"
#include "tests/animsdk/SprTestSupport.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

using namespace Engine::Graphics;
using Engine::ref_ptr;
using QueueTest::SDraw;

namespace
{

// Expected vertex colour for every case that gives no colour of its own; all four bytes set.
constexpr uint32_t WHITE = 0xFFFFFFFFu;
// One texel of the 64 x 32 picture in u and in v, so N * DU is column N, e.g. 32 * DU = 0.5 for
// the right half's left edge.
constexpr float DU = 1.0f / 64, DV = 1.0f / 32;

// The queue's recording driver with textures of the bitmaps' sizes.
class CSpriteGraphics : public QueueTest::CQueueGraphics
{
public:
    ref_ptr<CHardwareTexture> CreateHardwareTexture(const STextureDescription& description) override
    {
        // Texture creation goes through the shared fake, which logs into the same calls list that
        // SetUp clears and that the filtering check later searches.
        return GraphicsTest::CreateFakeTexture(this, description, calls);
    }
};

// One frame of the given size holding the pieces.
void AddFrame(AnimSDK::CAnimSprite* sprite, int width, int height, const std::vector<AnimSDK::CAnimFramePiece>& pieces)
{
    // The frame is built here and copied into the sprite's frame list by push_back, so changes to
    // it after that line would not reach the sprite.
    AnimSDK::CAnimFrame frame(sprite);
    frame.m_nWidth = width;
    frame.m_nHeight = height;
    frame.m_Pieces = pieces;
    sprite->m_Frames.push_back(frame);
}

// "spr/draw.spr": one opaque 64 x 32 picture, cut by
//   "one":    a 32 x 16 frame of one piece, (0, 0, 32, 16);
//   "two":    a 64 x 32 frame of the left and right halves;
//   "placed": a 100 x 50 frame of a 30 x 20 piece at (10, 0) and a 20 x 20 piece at (50, 5);
//   "four":   four frames.
std::string Library()
{
    // The library is built in memory and serialised to bytes, which are returned as a string so
    // SetUp can write them into the test folder.
    AnimSDK::CAnimFile document;
    AnimSDK::CCompressionProfile* profile = SprTest::AddLosslessProfile(document);
    // Each texel gets its own colour from its position: x up to 63 gives 252 and y up to 31 gives
    // 248, so both stay within a byte.
    AnimSDK::CAnimBitmap* bitmap = SprTest::AddBitmap(
        document, SprTest::MakeImage(64, 32, [](int x, int y) { return SprTest::RGBA(x * 4, y * 8, 90); }), profile);
    using SprTest::Piece;
    // With four numbers a piece is a source rectangle (left, top, right, bottom); the two extra
    // numbers on later lines place it in the frame.
    SprTest::AddSprite(document, "one", {Piece(bitmap, 0, 0, 32, 16)});
    // Created with no pieces so that AddFrame can give it one frame of the two halves, the right
    // half placed at x 32.
    AnimSDK::CAnimSprite* two = SprTest::AddSprite(document, "two", {});
    AddFrame(two, 64, 32, {Piece(bitmap, 0, 0, 32, 32, 0, 0), Piece(bitmap, 32, 0, 64, 32, 32, 0)});
    AnimSDK::CAnimSprite* placed = SprTest::AddSprite(document, "placed", {});
    AddFrame(placed, 100, 50, {Piece(bitmap, 0, 0, 30, 20, 10, 0), Piece(bitmap, 30, 0, 50, 20, 50, 5)});
    // One frame per piece here, as the frame count of 4 checked in the wrapping test shows; each
    // frame is an 8 x 8 square on the top row.
    SprTest::AddSprite(document, "four",
                       {Piece(bitmap, 0, 0, 8, 8), Piece(bitmap, 8, 0, 16, 8), Piece(bitmap, 16, 0, 24, 8),
                        Piece(bitmap, 24, 0, 32, 8)});
    const SprTest::Bytes bytes = SprTest::WriteLibrary(document);
    return std::string(bytes.begin(), bytes.end());
}

// x0, y0, x1, y1 of a quad's top-left and bottom-right corners, and u, v of the top-left one.
struct SBox
{
    float left, top, right, bottom, u, v;
};

// Only corners 0 and 2 and the first corner's texture coordinates are checked; the tolerances
// allow float rounding in positions and coordinates.
void ExpectBox(const SQuadVertex* quad, const SBox& box, const std::string& name)
{
    EXPECT_NEAR(quad[0].x, box.left, 1e-4) << name;
    EXPECT_NEAR(quad[0].y, box.top, 1e-4) << name;
    EXPECT_NEAR(quad[2].x, box.right, 1e-4) << name;
    EXPECT_NEAR(quad[2].y, box.bottom, 1e-4) << name;
    EXPECT_NEAR(quad[0].u, box.u, 1e-6) << name;
    EXPECT_NEAR(quad[0].v, box.v, 1e-6) << name;
}

class SpriteDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file is written before the file manager is pointed at the folder, and the manager is
        // cleared first so no folder from another test is searched.
        m_Folder.Write("spr/draw.spr", Library());
        Engine::CFileManager& files = Engine::CFileManager::GetInstance();
        files.Clear();
        files.SetDataFolderMode(true);
        files.AddFolder(m_Folder.GetPath().c_str());
        // The queue is set up before loading, since the file is loaded through the graphics
        // object's sprite file manager.
        m_Graphics.SetUpQueue();
        m_pFile = m_Graphics.GetSprFileManager()->LoadSprFile("spr/draw.spr", false);
        ASSERT_TRUE(m_pFile);
        // Submission order: the runs are not sorted.
        m_Graphics.dirtyRects = true;
        // Calls made while loading, such as texture creation, are dropped so each test sees only
        // its own.
        m_Graphics.calls.clear();
    }
    void TearDown() override
    {
        // The sprite file is released before the file manager is cleared, so every test loads its
        // own copy in SetUp.
        m_pFile.Reset();
        Engine::CFileManager::GetInstance().Clear();
    }
    CSprite* Sprite(const char* name) { return m_pFile->GetSprite(name); }
    // Every quad drawn so far, in drawing order.
    std::vector<const SQuadVertex*> Quads() const
    {
        // Vertices are taken four at a time; a trailing group of fewer than four is skipped, never
        // read past.
        std::vector<const SQuadVertex*> quads;
        for (const SDraw& draw : m_Graphics.draws)
            for (size_t i = 0; i + 3 < draw.vertices.size(); i += 4)
                quads.push_back(&draw.vertices[i]);
        return quads;
    }
    void ExpectQuads(const std::vector<SBox>& boxes, const std::string& name) const
    {
        const std::vector<const SQuadVertex*> quads = Quads();
        // An ASSERT in a helper leaves only this helper, so the calling test carries on after a
        // wrong quad count.
        ASSERT_EQ(quads.size(), boxes.size()) << name;
        for (size_t i = 0; i < boxes.size(); ++i)
            ExpectBox(quads[i], boxes[i], name + " quad " + std::to_string(i));
    }

    Tests::CTestFolder m_Folder;
    CSpriteGraphics m_Graphics;
    ref_ptr<SprFile::CSprFile> m_pFile;
};

} // namespace

TEST_F(SpriteDrawing, AFrameOfTwoPiecesGivesTwoQueuedCommandsAndTwoQuads)
{
    CSprite* sprite = Sprite("two");
    ASSERT_EQ(sprite->GetPieceCount(), 2);
    CSpriteBatch batch(&m_Graphics);
    // At (10, 20) the left half spans 10 to 42 and the right half 42 to 74, both 20 to 52, the
    // right one starting at texture column 32.
    batch.DrawColored(WHITE, sprite, 10, 20);
    EXPECT_EQ(m_Graphics.Queue().GetQueuedCount(), 2);
    batch.FlushIfBatching();
    ASSERT_EQ(m_Graphics.draws.size(), 1u) << "one texture, one draw";
    EXPECT_EQ(m_Graphics.draws[0].count, 2);
    ExpectQuads({{10, 20, 42, 52, 0, 0}, {42, 20, 74, 52, 32 * DU, 0}}, "queued");

    // Drawn at once: one draw per piece, in the queue's buffer.
    m_Graphics.draws.clear();
    // The same sprite drawn straight away yields one draw per piece instead of one shared draw.
    sprite->Draw(10, 20);
    ASSERT_EQ(m_Graphics.draws.size(), 2u);
    ExpectQuads({{10, 20, 42, 52, 0, 0}, {42, 20, 74, 52, 32 * DU, 0}}, "immediate");
}

TEST_F(SpriteDrawing, MirroringPlacesEachPieceFromTheFramesOtherSide)
{
    // A 100-wide frame: the 30-wide piece at 10 lands at 60, the 20-wide piece at 50 at 30.
    CSprite* sprite = Sprite("placed");
    CSpriteBatch batch(&m_Graphics);
    // Mirrored in x a piece lands at frame width minus x minus width: 100 - 10 - 30 = 60 and 100 -
    // 50 - 20 = 30, and its top-left corner takes the piece's right texel column.
    batch.DrawColoredWithFlags(WHITE, sprite, 0, 0, DRAW_MIRROR_X);
    batch.DrawColoredWithFlags(WHITE, sprite, 0, 100, DRAW_MIRROR_Y);
    batch.FlushIfBatching();
    ExpectQuads({{60, 0, 90, 20, 30 * DU, 0},
                 {30, 5, 50, 25, 50 * DU, 0},
                 // Mirrored vertically in a 50-high frame: rows 0-20 land at 30-50, rows 5-25 at 25-45.
                 {10, 130, 40, 150, 0, 20 * DV},
                 {50, 125, 70, 145, 30 * DU, 20 * DV}},
                "mirrored");

    // A one-piece frame goes to the quad builder directly and lands at the same place.
    m_Graphics.draws.clear();
    // The second piece is removed through the file's animation data, which the sprite reads too,
    // as the piece count of 1 confirms.
    sprite->GetTemplate().m_nFrame = 0;
    AnimSDK::CAnimFrame& frame = m_pFile->FindAnimSprite("placed").GetAnimSprite().m_Frames[0];
    frame.m_Pieces.pop_back();
    ASSERT_EQ(sprite->GetPieceCount(), 1);
    sprite->DrawColoredWithFlags(WHITE, 0, 0, DRAW_MIRROR_X);
    ExpectQuads({{60, 0, 90, 20, 30 * DU, 0}}, "one piece");
}

TEST_F(SpriteDrawing, TilingRepeatsTheFrameOverTheSourceAreaFromItsPhase)
{
    // The 32 x 16 frame over an 80-wide area starting 8 pixels into it, at (100, 50).
    CSprite* sprite = Sprite("one");
    // In each case the source width is the area to cover and the source x its phase; texture names
    // are reduced to "tex" or "none" for comparison.
    struct SCase
    {
        const char* name;
        uint32_t flags;
        float source[4];
        std::vector<SBox> quads;
        std::vector<std::string> textures;
    } cases[] = {
        {"tiled from the phase", DRAW_TILE_X, {8, 0, 80, 16},
         // Frame columns 8-32, then 0-32, then 0-24.
         {{100, 50, 124, 66, 8 * DU, 0}, {124, 50, 156, 66, 0, 0}, {156, 50, 180, 66, 0, 0}},
         {"tex", "tex", "tex"}},
        {"tiled both ways", DRAW_TILE_X | DRAW_TILE_Y, {0, 0, 40, 20},
         {{100, 50, 132, 66, 0, 0}, {132, 50, 140, 66, 0, 0}, {100, 66, 132, 70, 0, 0}, {132, 66, 140, 70, 0, 0}},
         {"tex", "tex", "tex", "tex"}},
        {"only the origin tile", DRAW_TILE_X | DRAW_ORIGIN_TILE_ONLY, {0, 0, 80, 16},
         {{100, 50, 132, 66, 0, 0}},
         {"tex"}},
        {"the other tiles filled with the colour", DRAW_TILE_X | DRAW_FILL_OTHER_TILES, {0, 0, 80, 16},
         {{100, 50, 132, 66, 0, 0}, {132, 50, 164, 66, 0, 0}, {164, 50, 180, 66, 0, 0}},
         {"tex", "none", "none"}},
    };
    for (const SCase& c : cases)
    {
        m_Graphics.draws.clear();
        // Queued by hand: the builder that takes a source rectangle centres the sprite.
        CSpriteBatch batch(&m_Graphics);
        // A copy of the sprite's template is committed with its position and source fields
        // overwritten; CommitCommand must follow AllocCommand before the flush.
        CDrawCommand* command = batch.AllocCommand();
        ASSERT_NE(command, nullptr);
        *command = sprite->GetCommandTemplate();
        command->m_fX = 100;
        command->m_fY = 50;
        command->m_fSourceX = c.source[0];
        command->m_fSourceY = c.source[1];
        command->m_fSourceWidth = c.source[2];
        command->m_fSourceHeight = c.source[3];
        command->m_nFlags = c.flags;
        batch.CommitCommand();
        batch.FlushIfBatching();
        ExpectQuads(c.quads, c.name);
        std::vector<std::string> textures;
        for (const SDraw& draw : m_Graphics.draws)
            for (int i = 0; i < draw.count; ++i)
                textures.push_back(draw.texture == "none" ? "none" : "tex");
        EXPECT_EQ(textures, c.textures) << c.name;
    }
}

TEST_F(SpriteDrawing, AWrappedFrameIndexCountsCyclesBothWays)
{
    CSprite* sprite = Sprite("four");
    ASSERT_EQ(sprite->GetFrameCount(), 4);
    const struct
    {
        int index, frame, cycles;
    } cases[] = {{-1, 3, 1}, {-4, 0, 1}, {-5, 3, 2}, {0, 0, 0}, {3, 3, 0}, {5, 1, 1}, {9, 1, 2},
                 {INT_MIN, 0, 536870912}, {INT_MAX, 3, 536870911}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(sprite->SetFrameWrapped(c.index), c.cycles) << c.index;
        EXPECT_EQ(sprite->GetFrame(), c.frame) << c.index;
    }
    sprite->SelectLastFrame();
    EXPECT_EQ(sprite->GetFrame(), 3);

    // A sprite without animation has its one frame.
    CSprite plain(&m_Graphics);
    // With one frame every index maps to 0 and the count is the index's size: -3 gives 3.
    EXPECT_EQ(plain.SetFrameWrapped(-3), 3);
    EXPECT_EQ(plain.GetFrame(), 0);
}

TEST_F(SpriteDrawing, EachImmediateVariantSetsItsFields)
{
    // The 32 x 16 frame: centred variants put its centre (16, 8) on the point.
    CSprite* sprite = Sprite("one");
    // Kept outside the cases because the lambdas capture them by reference.
    const float at[2] = {5, 6};
    const int point[2] = {5, 6};
    const float pivot[2] = {0, 0};
    struct SCase
    {
        const char* name;
        std::function<void(CSprite&)> draw;
        SBox box;
        bool smooth;
        uint32_t color = WHITE;
    } cases[] = {
        {"Draw", [](CSprite& s) { s.Draw(5, 6); }, {5, 6, 37, 22, 0, 0}, false},
        {"DrawSmooth", [](CSprite& s) { s.DrawSmooth(5, 6); }, {5, 6, 37, 22, 0, 0}, true},
        {"DrawColored", [](CSprite& s) { s.DrawColored(0x80402010u, 5, 6); }, {5, 6, 37, 22, 0, 0}, false,
         0x80402010u},
        {"DrawColoredWithFlags: additive", [](CSprite& s) { s.DrawColoredWithFlags(WHITE, 5, 6, DRAW_BLEND_ADD); },
         {5, 6, 37, 22, 0, 0}, false},
        {"DrawRegionFromRowAt", [](CSprite& s) { s.DrawRegionFromRowAt(5, 6, 4, 10, 8); }, {5, 6, 15, 14, 0, 4 * DV},
         false},
        {"DrawColoredScaledCenteredWithFlags: smooth",
         [](CSprite& s) { s.DrawColoredScaledCenteredWithFlags(WHITE, 50, 60, 2, 1, DRAW_SMOOTH); },
         {18, 52, 82, 68, 0, 0}, true},
        {"DrawRotatedRegionFromRow: no turn", [](CSprite& s) { s.DrawRotatedRegionFromRow(50, 60, 0, 4, 10, 8); },
         {45, 56, 55, 64, 0, 4 * DV}, false},
        {"DrawColoredAt", [&](CSprite& s) { s.DrawColoredAt(0xFF00FF00u, at); }, {5, 6, 37, 22, 0, 0}, false,
         0xFF00FF00u},
        {"DrawColoredRegionAt", [&](CSprite& s) { s.DrawColoredRegionAt(WHITE, at, 10, 8); }, {5, 6, 15, 14, 0, 0},
         false},
        {"DrawColoredInt", [](CSprite& s) { s.DrawColoredInt(WHITE, 5, 6); }, {5, 6, 37, 22, 0, 0}, false},
        {"DrawRegionFromRow", [](CSprite& s) { s.DrawRegionFromRow(5, 6, 4, 10, 8); }, {5, 6, 15, 14, 0, 4 * DV},
         false},
        {"DrawColoredScaledCenteredSmoothInt",
         [](CSprite& s) { s.DrawColoredScaledCenteredSmoothInt(WHITE, 50, 60, 2, 3); }, {18, 36, 82, 84, 0, 0}, true},
        {"DrawAtPoint", [&](CSprite& s) { s.DrawAtPoint(point); }, {5, 6, 37, 22, 0, 0}, false},
        {"DrawScaledCenteredSmooth", [](CSprite& s) { s.DrawScaledCenteredSmooth(50, 60, 2, 3); },
         {18, 36, 82, 84, 0, 0}, true},
        {"DrawColoredScaledFloat", [](CSprite& s) { s.DrawColoredScaledFloat(WHITE, 5, 6, 2, 1); },
         {5, 6, 69, 22, 0, 0}, false},
        {"DrawRegionAt", [&](CSprite& s) { s.DrawRegionAt(at, 10, 8); }, {5, 6, 15, 14, 0, 0}, false},
        {"DrawInt", [](CSprite& s) { s.DrawInt(5, 6); }, {5, 6, 37, 22, 0, 0}, false},
        {"DrawRegion", [](CSprite& s) { s.DrawRegion(5, 6, 10.0f, 8.0f); }, {5, 6, 15, 14, 0, 0}, false},
        {"DrawRegionFromColumnSmooth", [](CSprite& s) { s.DrawRegionFromColumnSmooth(5, 6, 4, 10, 8); },
         {5, 6, 15, 14, 4 * DU, 0}, true},
        {"DrawColoredCenteredInt", [](CSprite& s) { s.DrawColoredCenteredInt(WHITE, 50, 60); },
         {34, 52, 66, 68, 0, 0}, false},
        {"DrawColoredScaledAtOrigin", [](CSprite& s) { s.DrawColoredScaledAtOrigin(WHITE, 2, 2); },
         {0, 0, 64, 32, 0, 0}, true},
        {"DrawColoredSizedAtOrigin", [](CSprite& s) { s.DrawColoredSizedAtOrigin(WHITE, 1, 2); },
         {0, 0, 32, 32, 0, 0}, false},
        {"DrawCenteredAtPoint", [&](CSprite& s) { s.DrawCenteredAtPoint(point); }, {-11, -2, 21, 14, 0, 0}, false},
        {"DrawColoredAtPoint", [&](CSprite& s) { s.DrawColoredAtPoint(WHITE, point); }, {5, 6, 37, 22, 0, 0},
         false},
        {"DrawTransformedAtPoint: no turn", [&](CSprite& s) { s.DrawTransformedAtPoint(point, 0, 1, 1, pivot); },
         {-11, -2, 21, 14, 0, 0}, true},
    };
    for (const SCase& c : cases)
    {
        m_Graphics.draws.clear();
        m_Graphics.calls.clear();
        c.draw(*sprite);
        ExpectQuads({c.box}, c.name);
        // Guards the index below: the quad check may have failed without stopping the loop.
        if (m_Graphics.draws.empty())
            continue;
        EXPECT_EQ(m_Graphics.draws[0].vertices[0].color, c.color) << c.name;
        // A smooth draw is recognised by its texture-filtering call in the log, which is why the
        // calls are cleared before each case.
        EXPECT_EQ(!m_Graphics.Starting("SetTextureFiltering(0,2,2").empty(), c.smooth) << c.name;
    }

    // A turned quad: centred on the point, its corners on a circle through the frame's corners.
    m_Graphics.draws.clear();
    // A quarter turn maps the corner (-16, -8) to (8, -16) and (16, 8) to (-8, 16) around the
    // point (5, 6).
    sprite->DrawRotatedAtPoint(point, float(M_PI / 2));
    ASSERT_EQ(Quads().size(), 1u);
    const SQuadVertex* quad = Quads()[0];
    EXPECT_NEAR(quad[0].x, 5 + 8, 1e-4);
    EXPECT_NEAR(quad[0].y, 6 - 16, 1e-4);
    EXPECT_NEAR(quad[2].x, 5 - 8, 1e-4);
    EXPECT_NEAR(quad[2].y, 6 + 16, 1e-4);
}

TEST_F(SpriteDrawing, AMatrixCommandPlacesTheFrameThroughItsMatrix)
{
    CSprite* sprite = Sprite("one");
    CDrawCommand command;
    // Twice as wide, moved to (200, 100).
    sprite->InitWithMatrix(command, Engine::Geometry::CMatrix23(2, 0, 200, 0, 1, 100), 0, 0, -1, -1, 0xFF00FF00u,
                           DRAW_BLEND_ADD);
    // The matrix variant adds DRAW_MATRIX to the flags it is given and marks the command centred.
    EXPECT_EQ(command.m_nFlags, DRAW_BLEND_ADD | DRAW_MATRIX);
    EXPECT_EQ(command.m_bCentered, 1);
    EXPECT_EQ(command.m_pSource, sprite);
    // Drawn at once from the command, without queuing it.
    m_Graphics.Queue().DrawQuadNow(command);
    // The frame's corners (-16, -8) and (16, 8) around the position (0, 0), through the matrix.
    ExpectQuads({{168, 92, 232, 108, 0, 0}}, "matrix");
}
