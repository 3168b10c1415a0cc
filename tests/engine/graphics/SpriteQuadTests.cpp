// The quad of a command: size and texture coordinates from the texture or the piece, source
// rectangles, mirroring, centring, rotation, matrices, culling, clipping, colours, the sprite
// transform and the driver's pixel centre.
#include "RenderQueueTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine::Graphics;
using QueueTest::CFakeAnimation;
using QueueTest::CQueueGraphics;

namespace
{

// x, y, u, v of the four corners, top-left, top-right, bottom-right, bottom-left.
struct SCorners
{
    // Indexed first by corner, then by x, y, u, v in that order; the corner order is the same as
    // in SQuad::v.
    float c[4][4];
};

// Positions get a 1e-4 tolerance and texture coordinates 1e-6 because rotation and scaling give
// inexact floats. Each corner is also checked for z 0 and rhw 1, so every built quad here is flat
// screen-space geometry.
void ExpectCorners(const SQuad& quad, const SCorners& expected, const char* name)
{
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(quad.v[i].x, expected.c[i][0], 1e-4) << name << " corner " << i;
        EXPECT_NEAR(quad.v[i].y, expected.c[i][1], 1e-4) << name << " corner " << i;
        EXPECT_NEAR(quad.v[i].u, expected.c[i][2], 1e-6) << name << " corner " << i;
        EXPECT_NEAR(quad.v[i].v, expected.c[i][3], 1e-6) << name << " corner " << i;
        EXPECT_EQ(quad.v[i].z, 0.0f);
        EXPECT_EQ(quad.v[i].rhw, 1.0f);
    }
}

// Every test starts from a 32 x 16 texture held by a plain sprite. The sprite's command template
// supplies the defaults that the cases then change.
class SpriteQuad : public ::testing::Test
{
protected:
    CQueueGraphics graphics;
    CTexture* texture = graphics.MakeTexture("t", 32, 16);
    CPlainSprite sprite{&graphics, texture};

    // Returns a fresh copy on each call, so edits made for one case never carry into the next.
    CDrawCommand Command() const { return sprite.GetCommandTemplate(); }
    // Returns false when the quad is culled or clipped away entirely; the quad's contents are then
    // not checked.
    bool Build(const CDrawCommand& command, SQuad& quad) { return BuildSpriteQuad(graphics, quad, command); }
};

} // namespace

TEST_F(SpriteQuad, PlacementOfATextureWithoutAnimation)
{
    struct SCase
    {
        const char* name;
        void (*setup)(CDrawCommand&);
        SCorners corners;
    } cases[] = {
        {"plain", [](CDrawCommand& c) { c.m_fX = 10, c.m_fY = 20; },
         {{{10, 20, 0, 0}, {42, 20, 1, 0}, {42, 36, 1, 1}, {10, 36, 0, 1}}}},
        {"centred", [](CDrawCommand& c) { c.m_fX = 100, c.m_fY = 100, c.m_bCentered = 1; },
         {{{84, 92, 0, 0}, {116, 92, 1, 0}, {116, 108, 1, 1}, {84, 108, 0, 1}}}},
        {"scaled", [](CDrawCommand& c) { c.m_fScaleX = 2, c.m_fScaleY = 0.5f; },
         {{{0, 0, 0, 0}, {64, 0, 1, 0}, {64, 8, 1, 1}, {0, 8, 0, 1}}}},
        {"centred and scaled", [](CDrawCommand& c) { c.m_fX = 100, c.m_fY = 100, c.m_bCentered = 1, c.m_fScaleX = 2; },
         {{{68, 92, 0, 0}, {132, 92, 1, 0}, {132, 108, 1, 1}, {68, 108, 0, 1}}}},
        {"source rectangle",
         [](CDrawCommand& c) { c.m_fSourceX = 8, c.m_fSourceY = 4, c.m_fSourceWidth = 16, c.m_fSourceHeight = 8; },
         {{{0, 0, 0.25f, 0.25f}, {16, 0, 0.75f, 0.25f}, {16, 8, 0.75f, 0.75f}, {0, 8, 0.25f, 0.75f}}}},
        {"whole frame when the width is negative", [](CDrawCommand& c) { c.m_fSourceX = 8, c.m_fSourceWidth = -1; },
         {{{0, 0, 0.25f, 0}, {32, 0, 1.25f, 0}, {32, 16, 1.25f, 1}, {0, 16, 0.25f, 1}}}},
        {"mirrored", [](CDrawCommand& c) { c.m_nFlags = DRAW_MIRROR_X | DRAW_MIRROR_Y; },
         {{{0, 0, 1, 1}, {32, 0, 0, 1}, {32, 16, 0, 0}, {0, 16, 1, 0}}}},
        {"translated", [](CDrawCommand& c) { c.m_fTranslationX = 5, c.m_fTranslationY = -5; },
         {{{5, -5, 0, 0}, {37, -5, 1, 0}, {37, 11, 1, 1}, {5, 11, 0, 1}}}},
        {"rotated a quarter turn about the centre",
         [](CDrawCommand& c) { c.m_fX = 100, c.m_fY = 100, c.m_bCentered = 1, c.m_fAngle = float(M_PI / 2); },
         {{{108, 84, 0, 0}, {108, 116, 1, 0}, {92, 116, 1, 1}, {92, 84, 0, 1}}}},
        {"matrix",
         [](CDrawCommand& c) {
             // Centring is applied before the matrix. The corner (-16, -8) maps to 2 * -16 + 50 =
             // 18 and 3 * -8 + 60 = 36, so the translation sits in the third and sixth entries.
             c.m_bCentered = 1, c.m_nFlags = DRAW_MATRIX;
             const float m[6] = {2, 0, 50, 0, 3, 60};
             std::copy(m, m + 6, c.m_Matrix);
         },
         {{{18, 36, 0, 0}, {82, 36, 1, 0}, {82, 84, 1, 1}, {18, 84, 0, 1}}}},
        {"clipped, texture coordinates cut in proportion",
         [](CDrawCommand& c) {
             // Unclipped, the quad spans x -8 to 24 and y 0 to 16. The clip keeps x 0 to 16 and y
             // 4 to 16, so u runs from (0 + 8) / 32 = 0.25 to (16 + 8) / 32 = 0.75 and v starts at
             // 4 / 16 = 0.25.
             c.m_fX = -8, c.m_bClip = true, c.m_fClipX = 0, c.m_fClipY = 4, c.m_fClipWidth = 16, c.m_fClipHeight = 100;
         },
         {{{0, 4, 0.25f, 0.25f}, {16, 4, 0.75f, 0.25f}, {16, 16, 0.75f, 1}, {0, 16, 0.25f, 1}}}},
    };
    // Worked values: centring subtracts half the scaled size, 100 - 16 = 84 and 100 - 8 = 92. A
    // negative source width takes the full width 32, so u runs from 8 / 32 = 0.25 to 40 / 32 =
    // 1.25. A quarter turn takes the corner (-16, -8) to (8, -16).
    for (const SCase& c : cases)
    {
        CDrawCommand command = Command();
        c.setup(command);
        SQuad quad;
        // ASSERT stops at the first case that builds nothing, because its corners would mean
        // nothing.
        ASSERT_TRUE(Build(command, quad)) << c.name;
        ExpectCorners(quad, c.corners, c.name);
    }
}

TEST_F(SpriteQuad, CullingAndClippingDropWhatCannotBeSeen)
{
    struct SCase
    {
        const char* name;
        float x, y, angle;
        bool clip;
        bool visible;
    } cases[] = {
        {"on screen", 10, 10, 0, false, true},
        {"right of the screen", 801, 10, 0, false, false},
        {"touching the right edge", 800, 10, 0, false, true},
        {"left of the screen", -33, 10, 0, false, false},
        {"below the screen", 10, 601, 0, false, false},
        {"above the screen", 10, -17, 0, false, false},
        {"rotated far away", 5000, 5000, 0.3f, false, true},
        {"outside the clip rectangle", 100, 10, 0, true, false},
        {"inside the clip rectangle", 10, 10, 0, true, true},
    };
    // The screen here is 800 x 600 and the quad 32 x 16. An edge lying exactly on the border still
    // counts as visible (x 800), but one pixel past it is dropped: x 801, or x -33, whose right
    // edge is -1. Any non-zero angle skips the test entirely, so (5000, 5000) passes.
    for (const SCase& c : cases)
    {
        CDrawCommand command = Command();
        command.m_fX = c.x;
        command.m_fY = c.y;
        command.m_fAngle = c.angle;
        command.m_bClip = c.clip;
        // The clip size is set in every case, but it only matters when m_bClip is true.
        command.m_fClipWidth = 64;
        command.m_fClipHeight = 64;
        SQuad quad;
        EXPECT_EQ(Build(command, quad), c.visible) << c.name;
    }
}

TEST_F(SpriteQuad, TheSpriteTransformMapsCornersAndMovesTheCullingArea)
{
    // The transform doubles and shifts by (100, 50) after the command's own translation. So x = 10
    // + 5 = 15 becomes 130, and the right edge 47 becomes 194.
    graphics.SetSpriteTransform(Engine::Geometry::CMatrix23(2, 0, 100, 0, 2, 50));
    CDrawCommand command = Command();
    command.m_fX = 10;
    command.m_fY = 10;
    command.m_fTranslationX = 5;
    SQuad quad;
    ASSERT_TRUE(Build(command, quad));
    EXPECT_EQ(quad.v[0].x, 2 * 15.0f + 100);
    EXPECT_EQ(quad.v[0].y, 2 * 10.0f + 50);
    EXPECT_EQ(quad.v[2].x, 2 * 47.0f + 100);

    // The screen shows (-50, -25) to (350, 275) of the untransformed picture.
    command.m_fX = 340;
    // The culling area is the screen mapped back through the transform, (0 - 100) / 2 = -50 to
    // (800 - 100) / 2 = 350. At x 340 the quad starts at 345, inside the area; at 350 it starts at
    // 355 and is culled.
    EXPECT_TRUE(Build(command, quad));
    command.m_fX = 350;
    EXPECT_FALSE(Build(command, quad));
    // A transform that turns the picture culls nothing.
    graphics.SetSpriteTransform(Engine::Geometry::CMatrix23(0, 1, 0, -1, 0, 0));
    command.m_fX = 5000;
    // With a transform that rotates, the quad is never culled, even at 5000.
    EXPECT_TRUE(Build(command, quad));
}

TEST_F(SpriteQuad, ColoursFollowTheDriversByteOrderTheGlobalAlphaAndThePixelCentre)
{
    CDrawCommand command = Command();
    // The colours are written by corner name, but the quad stores them top-left, top-right,
    // bottom-right, bottom-left. So bottom-right lands in v[2] and bottom-left in v[3].
    command.m_Colors[CDrawCommand::TOP_LEFT] = 0xFF0000FFu;
    command.m_Colors[CDrawCommand::TOP_RIGHT] = 0x80FF0000u;
    command.m_Colors[CDrawCommand::BOTTOM_LEFT] = 0x4000FF00u;
    command.m_Colors[CDrawCommand::BOTTOM_RIGHT] = 0x00FFFFFFu;
    SQuad quad;
    ASSERT_TRUE(Build(command, quad));
    // Quad order: top-left, top-right, bottom-right, bottom-left.
    EXPECT_EQ(quad.v[0].color, 0xFF0000FFu);
    EXPECT_EQ(quad.v[1].color, 0x80FF0000u);
    EXPECT_EQ(quad.v[2].color, 0x00FFFFFFu);
    EXPECT_EQ(quad.v[3].color, 0x4000FF00u);

    // Clearing the flag swaps the red and blue bytes. The global alpha scales the alpha byte and
    // truncates: 255 * 0.5 = 127.5 gives 0x7F, and 0x80 * 0.5 gives 0x40. The pixel offset moves
    // every position, so 0 becomes -0.5 and 16 becomes 15.5.
    graphics.swappedRedBlue = false;
    graphics.SetGlobalAlpha(0.5f);
    graphics.pixelOffset = -0.5f;
    ASSERT_TRUE(Build(command, quad));
    EXPECT_EQ(quad.v[0].color, 0x7FFF0000u) << "red and blue exchanged, alpha 255 becomes 127";
    EXPECT_EQ(quad.v[1].color, 0x400000FFu);
    EXPECT_EQ(quad.v[0].x, -0.5f);
    EXPECT_EQ(quad.v[2].y, 15.5f);

    // Above 1 the alpha stays a byte.
    graphics.SetGlobalAlpha(2.0f);
    ASSERT_TRUE(Build(command, quad));
    // 255 * 2 and 0x80 * 2 = 256 both clamp to 255 instead of wrapping into the red byte.
    EXPECT_EQ(quad.v[0].color >> 24, 255u);
    EXPECT_EQ(quad.v[1].color >> 24, 255u);
}

TEST_F(SpriteQuad, AnUntexturedQuadIsOnePixelOrItsSourceSize)
{
    // Without a texture the quad is 1 x 1, with u and v running 0 to 1. A source size replaces
    // that size, so 800 x 600 placed at x 3 ends at 803.
    CPlainSprite empty(&graphics);
    CDrawCommand command = empty.GetCommandTemplate();
    command.m_fX = 3;
    SQuad quad;
    ASSERT_TRUE(Build(command, quad));
    ExpectCorners(quad, {{{3, 0, 0, 0}, {4, 0, 1, 0}, {4, 1, 1, 1}, {3, 1, 0, 1}}}, "one pixel");
    command.m_fSourceWidth = 800;
    command.m_fSourceHeight = 600;
    ASSERT_TRUE(Build(command, quad));
    EXPECT_EQ(quad.v[2].x, 803.0f);
    EXPECT_EQ(quad.v[2].y, 600.0f);
}

TEST_F(SpriteQuad, PiecesArePlacedAtTheirOffsetsAndCutToTheSource)
{
    // A 100 x 50 frame holding one 30 x 20 piece at (10, 5), cut from (40, 0) of a 128 x 64 atlas.
    CFakeAnimation animation;
    // A single frame on a 128 x 64 atlas, so a piece edge at texel 40 becomes u = 40 / 128.
    animation.AddFrame(texture, 128, 64, true);
    SSpritePiece& piece = animation.frames[0][0];
    piece.m_nX0 = 40;
    piece.m_nX1 = 70;
    piece.m_nY0 = 0;
    piece.m_nY1 = 20;
    piece.m_nOffsetX = 10;
    piece.m_nOffsetY = 5;
    piece.m_nFrameWidth = 100;
    piece.m_nFrameHeight = 50;
    const float du = 1.0f / 128, dv = 1.0f / 64;

    struct SCase
    {
        const char* name;
        void (*setup)(CDrawCommand&);
        bool visible;
        float left = 0, top = 0, right = 0, bottom = 0, uLeft = 0, uRight = 0;
    } cases[] = {
        {"placed", [](CDrawCommand&) {}, true, 10, 5, 40, 25, 40 * du, 70 * du},
        {"mirrored: placed from the right", [](CDrawCommand& c) { c.m_nFlags = DRAW_MIRROR_X; }, true, 60, 5, 90,
         25, 70 * du, 40 * du},
        {"centred", [](CDrawCommand& c) { c.m_bCentered = 1, c.m_fX = 50, c.m_fY = 25; }, true, 10, 5, 40, 25,
         40 * du, 70 * du},
        {"source starting inside the piece loses its left part",
         [](CDrawCommand& c) { c.m_fSourceX = 20, c.m_fSourceWidth = 50, c.m_fSourceHeight = 50; }, true, 0, 5, 20,
         25, 50 * du, 70 * du},
        {"source starting before the piece ends at its width",
         [](CDrawCommand& c) { c.m_fSourceX = 5, c.m_fSourceWidth = 20, c.m_fSourceHeight = 50; }, true, 5, 5, 20,
         25, 40 * du, 55 * du},
        {"source past the piece", [](CDrawCommand& c) { c.m_fSourceX = 40, c.m_fSourceWidth = 20; }, false, 0, 0, 0,
         0, 0, 0},
        {"source ending before the piece",
         [](CDrawCommand& c) { c.m_fSourceX = 0, c.m_fSourceWidth = 10, c.m_fSourceHeight = 50; }, false, 0, 0, 0, 0,
         0, 0},
        {"not placed: drawn at the position",
         [](CDrawCommand& c) { c.m_bPlacePiece = false, c.m_fX = 200, c.m_fY = 100; }, true, 200, 100, 230, 120,
         40 * du, 70 * du},
    };
    // Placed: the 30 x 20 piece sits at its offset, 10 to 40 and 5 to 25. Mirrored: it is placed
    // from the frame's right edge, 100 - 10 - 30 = 60 to 90, with u reversed. Centring at (50, 25)
    // subtracts half the frame and lands on the placed result. A source of 20 to 70 cuts the piece
    // to 20..40 and shifts it by -20 to 0..20, moving the left u by 10 texels to 50. A source of 5
    // to 25 gives 10..25, shifted to 5..20, with u 40 to 55. A source that only touches the piece
    // builds nothing.
    for (const SCase& c : cases)
    {
        CDrawCommand command = animation.GetCommandTemplate();
        c.setup(command);
        SQuad quad;
        ASSERT_EQ(Build(command, quad), c.visible) << c.name;
        if (!c.visible)
            continue;
        // v always runs from 0 to 20 / 64, the piece's rows, because no case cuts vertically.
        const float vBottom = 20 * dv;
        ExpectCorners(quad,
                      {{{c.left, c.top, c.uLeft, 0},
                        {c.right, c.top, c.uRight, 0},
                        {c.right, c.bottom, c.uRight, vBottom},
                        {c.left, c.bottom, c.uLeft, vBottom}}},
                      c.name);
    }
}
