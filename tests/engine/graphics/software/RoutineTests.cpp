// The four routines against the pixel-by-pixel model over random cases: every mode, modulated or
// not, on every path; then the clipping and guard cases by hand. Textures and targets are sized
// exactly, so ASan reports any texel read outside a texture.
#include "RasterModel.h"
#include "RasterPaths.h"

#include "engine/graphics/software/Rasteriser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

using namespace Engine::Graphics;
using namespace RasterModel;

namespace
{

// Each trial gets its own seed, so a failing case can be replayed from the trial number in the
// message.
constexpr int TRIALS = 24;

CTexels NoiseTexture(CRandom& random, int width, int height)
{
    CTexels texture{width, height, std::vector<uint32_t>(size_t(width) * height)};
    for (uint32_t& t : texture.texels)
    {
        t = random.Next();
        // Opaque and clear texels are the edges of every alpha formula.
        const int kind = random.Range(0, 3);
        // Range(0, 3) gives four kinds: about a quarter of the texels are made opaque, a quarter
        // clear, and half keep random alpha.
        if (kind == 0)
            t |= 0xFF000000u;
        else if (kind == 1)
            t &= 0x00FFFFFFu;
    }
    return texture;
}

uint32_t RandomColour(CRandom& random)
{
    // About a quarter unmodulated, a quarter opaque random colours, and half fully random colours
    // including alpha.
    switch (random.Range(0, 3))
    {
    case 0:
        return RASTER_NO_MODULATION;
    case 1:
        return random.Next() | 0xFF000000u;
    default:
        return random.Next();
    }
}

// Runs `draw` (the routine on the image) and `model` (the model on a copy) for every path, mode
// and trial, and compares the pictures.
template <class Case>
void CompareWithModel(const char* routine, uint32_t seed, Case makeAndDraw)
{
    // The guard restores the selection after every path has been selected in turn.
    CPathGuard guard;
    for (const CPathCase& path : AvailablePaths())
    {
        path.Select();
        for (int mode = 0; mode < BLEND_MODE_COUNT; ++mode)
            for (int trial = 0; trial < TRIALS; ++trial)
            {
                // The seed depends only on the test's seed, the trial and the mode, not on the
                // path, so every path draws exactly the same cases against the model.
                CRandom random(seed + 7919u * uint32_t(trial) + 104729u * uint32_t(mode));
                std::ostringstream description;
                // The case builds its own image and texture from random, writes its parameters
                // into description, and returns FirstDifference, which is empty on a match.
                const std::string difference = makeAndDraw(random, mode, path.eModelPath, description);
                // ASSERT returns from this function on the first mismatch, ending every loop, so
                // only the first failing case is reported.
                ASSERT_EQ(difference, "") << routine << " on " << path.name << ", mode " << mode << ", trial " << trial
                                          << ": " << description.str();
            }
    }
}

TEST(RasterRoutines, FillRectMatchesTheModel)
{
    CompareWithModel("FillRect", 11, [](CRandom& r, int mode, EPath path, std::ostringstream& what) {
        CImage image(r.Range(1, 40), r.Range(1, 12));
        image.FillNoise(r.Next());
        // Coordinates are multiples of 1/16, so edges fall off pixel centres, and the ranges reach
        // past the target on all sides.
        const float x0 = r.Coordinate(-8, 45), y0 = r.Coordinate(-8, 15);
        // Each extent may be as low as -2, so empty and reversed rectangles come up as well.
        const float x1 = x0 + r.Coordinate(-2, 40), y1 = y0 + r.Coordinate(-2, 14);
        const uint32_t colour = r.Next();
        what << "(" << x0 << ", " << y0 << ") - (" << x1 << ", " << y1 << ") colour " << std::hex << colour;
        // The model draws on a copy taken before the routine runs, so both start from the same
        // noise.
        CImage expected = image;
        RasterModel::FillRect(expected, x0, y0, x1, y1, mode, colour, path);
        Engine::Graphics::FillRect(image.Target(), x0, y0, x1, y1, EBlendMode(mode), colour);
        return image.FirstDifference(expected);
    });
}

TEST(RasterRoutines, BlitRectMatchesTheModel)
{
    CompareWithModel("BlitRect", 23, [](CRandom& r, int mode, EPath path, std::ostringstream& what) {
        CImage image(r.Range(1, 40), r.Range(1, 12));
        image.FillNoise(r.Next());
        // The texture size is drawn first so that the ranges of texel corners can scale with it.
        const CTexels texture = NoiseTexture(r, r.Range(1, 24), r.Range(1, 10));
        const float x0 = r.Coordinate(-8, 45), y0 = r.Coordinate(-8, 15);
        const float x1 = x0 + r.Coordinate(-2, 40), y1 = y0 + r.Coordinate(-2, 14);
        // Texel corners from well before to well after the texture, with fractions.
        const int32_t u0 = int32_t(r.Range(-8 * 65536, (texture.nWidth + 4) * 65536));
        const int32_t v0 = int32_t(r.Range(-6 * 65536, (texture.nHeight + 4) * 65536));
        const uint32_t colour = RandomColour(r);
        what << "(" << x0 << ", " << y0 << ") - (" << x1 << ", " << y1 << ") u0 " << u0 << " v0 " << v0
             << " texture " << texture.nWidth << "x" << texture.nHeight << " colour " << std::hex << colour;
        CImage expected = image;
        RasterModel::BlitRect(expected, texture, x0, y0, x1, y1, u0, v0, mode, colour, path);
        Engine::Graphics::BlitRect(image.Target(), texture.Source(), x0, y0, x1, y1, u0, v0, EBlendMode(mode), colour);
        return image.FirstDifference(expected);
    });
}

// Rows of every length from one pixel to past two registers of the widest instruction set, cut
// from inside a wider texture: clipped by the left edge, at an odd column inside, and up to the
// right edge, with the first row clipped and the last one left out. Every tail of the row loops
// meets the model, and so do the pixels right after each row and below the last.
TEST(RasterRoutines, BlitRowsOfEveryShortLengthMatchTheModel)
{
    CPathGuard guard;
    CRandom random(4242);
    const CTexels texture = NoiseTexture(random, 48, 5);
    constexpr int WIDTH = 40;
    for (const CPathCase& path : AvailablePaths())
    {
        path.Select();
        for (int mode = 0; mode < BLEND_MODE_COUNT; ++mode)
            for (const uint32_t colour : {RASTER_NO_MODULATION, 0xC0FF8040u})
                for (int count = 1; count <= 35; ++count)
                    for (const float x0 : {-3.0f, 5.0f, float(WIDTH - count)})
                    {
                        CImage image(WIDTH, 4);
                        // Fresh noise for each case, so the pixels right of each row and below the
                        // last hold values that the routine must not overwrite.
                        image.FillNoise(random.Next());
                        CImage expected = image;
                        const float x1 = x0 + float(count);
                        // v runs from y = -1, so the first row is clipped; y ends at 3 in a 4-row
                        // image, so the last row stays out. The corner u0 = 7 << 16 is texel
                        // column 7, so 7 + 35 = 42 columns stay inside the 48-wide texture.
                        RasterModel::BlitRect(expected, texture, x0, -1, x1, 3, 7 << 16, 0, mode, colour,
                                              path.eModelPath);
                        Engine::Graphics::BlitRect(image.Target(), texture.Source(), x0, -1, x1, 3, 7 << 16, 0,
                                                   EBlendMode(mode), colour);
                        ASSERT_EQ(image.FirstDifference(expected), "")
                            << path.name << ", mode " << mode << ", colour " << std::hex << colour << std::dec
                            << ", " << count << " pixels from x " << x0;
                    }
    }
}

TEST(RasterRoutines, StretchRectMatchesTheModel)
{
    CompareWithModel("StretchRect", 37, [](CRandom& r, int mode, EPath path, std::ostringstream& what) {
        // Some targets are wider than the texels gathered for one blend call.
        const bool wide = r.Range(0, 7) == 0;
        // Wide targets run 260 to 600 pixels, past the texels gathered for one blend call.
        CImage image(wide ? r.Range(260, 600) : r.Range(1, 40), r.Range(1, 12));
        image.FillNoise(r.Next());
        const CTexels texture = NoiseTexture(r, r.Range(1, 24), r.Range(1, 10));
        const float x0 = r.Coordinate(-8, 45), y0 = r.Coordinate(-8, 15);
        // Wide cases let x1 reach about 700 beyond x0, so the right edge is clipped as well.
        const float x1 = x0 + r.Coordinate(-2, wide ? 700 : 40), y1 = y0 + r.Coordinate(-2, 14);
        // Texel rectangles inside, across and outside the texture, enlarged, reduced and mirrored.
        const int32_t u0 = int32_t(r.Range(-8 * 65536, (texture.nWidth + 4) * 65536));
        const int32_t v0 = int32_t(r.Range(-6 * 65536, (texture.nHeight + 4) * 65536));
        const int32_t u1 = int32_t(r.Range(-8 * 65536, (texture.nWidth + 4) * 65536));
        const int32_t v1 = int32_t(r.Range(-6 * 65536, (texture.nHeight + 4) * 65536));
        const uint32_t colour = RandomColour(r);
        what << "(" << x0 << ", " << y0 << ") - (" << x1 << ", " << y1 << ") texels (" << u0 << ", " << v0
             << ") - (" << u1 << ", " << v1 << ") texture " << texture.nWidth << "x" << texture.nHeight << " colour "
             << std::hex << colour;
        CImage expected = image;
        RasterModel::StretchRect(expected, texture, x0, y0, x1, y1, u0, v0, u1, v1, mode, colour, path);
        Engine::Graphics::StretchRect(image.Target(), texture.Source(), x0, y0, x1, y1, u0, v0, u1, v1,
                                      EBlendMode(mode), colour);
        return image.FirstDifference(expected);
    });
}

TEST(RasterRoutines, DrawTriangleMatchesTheModel)
{
    CompareWithModel("DrawTriangle", 53, [](CRandom& r, int mode, EPath path, std::ostringstream& what) {
        const bool wide = r.Range(0, 7) == 0;
        CImage image(wide ? r.Range(260, 600) : r.Range(1, 40), r.Range(1, 30));
        image.FillNoise(r.Next());
        const CTexels texture = NoiseTexture(r, r.Range(1, 24), r.Range(1, 24));
        // Corners reach 10 pixels before the target, and past its right edge and bottom (y up to
        // 40 against a height of at most 30).
        const float reach = wide ? 700.0f : 50.0f;
        CRasterPoint points[3];
        for (CRasterPoint& p : points)
        {
            p.x = r.Coordinate(-10, reach);
            p.y = r.Coordinate(-10, 40);
            // Texel coordinates reaching past the texture on both sides.
            p.u = r.Coordinate(-0.5f * texture.nWidth, 1.5f * texture.nWidth);
            p.v = r.Coordinate(-0.5f * texture.nHeight, 1.5f * texture.nHeight);
        }
        // Now and then two corners share a row.
        if (r.Range(0, 5) == 0)
            points[1].y = points[0].y;
        const uint32_t colour = RandomColour(r);
        for (const CRasterPoint& p : points)
            what << "(" << p.x << ", " << p.y << " : " << p.u << ", " << p.v << ") ";
        what << "texture " << texture.nWidth << "x" << texture.nHeight << " colour " << std::hex << colour;
        CImage expected = image;
        // The model takes the corners as an array, the routine takes them one by one; both get the
        // same three points.
        RasterModel::DrawTriangle(expected, texture, points, mode, colour, path);
        Engine::Graphics::DrawTriangle(image.Target(), texture.Source(), points[0], points[1], points[2],
                                       EBlendMode(mode), colour);
        return image.FirstDifference(expected);
    });
}

// A texture whose texel (x, y) reads 0xFF00yyxx.
CTexels IndexTexture(int width, int height)
{
    CTexels texture{width, height, std::vector<uint32_t>(size_t(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            texture.texels[size_t(y) * width + x] = 0xFF000000u | uint32_t(y << 8) | uint32_t(x);
    return texture;
}

constexpr uint32_t TEXEL_NONE = 0xA5A5A5A5u; // the pictures' untouched value

TEST(RasterClipping, BlitPartlyAboveAndLeftDrawsTheTexelsThatBelongThere)
{
    const CTexels texture = IndexTexture(6, 5);
    CImage image(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.At(x, y) = TEXEL_NONE;
    // 6 x 5 texels drawn at (-2, -1): pixel (0, 0) shows texel (2, 1).
    BlitRect(image.Target(), texture.Source(), -2, -1, 4, 4, 0, 0, EBlendMode::Copy, RASTER_NO_MODULATION);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // Pixel (x, y) shows texel (x + 2, y + 1); pixel (3, 3) shows texel (5, 4), the last
            // of the 6 x 5 texture.
            const uint32_t texel = 0xFF000000u | uint32_t((y + 1) << 8) | uint32_t(x + 2);
            // The blit covers x from -2 to 4 and y from -1 to 4, so only pixels below 4 in both
            // directions are drawn.
            const uint32_t expected = x < 4 && y < 4 ? texel : TEXEL_NONE;
            EXPECT_EQ(image.At(x, y), expected) << x << ", " << y;
        }
}

TEST(RasterClipping, QuadsReachingTheRightAndBottomEdgesDrawTheLastColumnAndRow)
{
    const CTexels texture = IndexTexture(4, 4);
    CImage image(6, 5);
    // The blit from (4, 3) to (8, 7) runs past the 6 x 5 target; pixel (5, 4) still shows texel
    // (1, 1), 0xFF000101.
    BlitRect(image.Target(), texture.Source(), 4, 3, 8, 7, 0, 0, EBlendMode::Copy, RASTER_NO_MODULATION);
    EXPECT_EQ(image.At(5, 4), 0xFF000101u);
    EXPECT_EQ(image.At(4, 3), 0xFF000000u);
    // Four texels stretched over six columns and five rows: the last pixel (5, 4) still lands on
    // texel 3 in both directions.
    StretchRect(image.Target(), texture.Source(), 0, 0, 6, 5, 0, 0, 4 * 65536, 4 * 65536, EBlendMode::Copy,
                RASTER_NO_MODULATION);
    EXPECT_EQ(image.At(5, 4), 0xFF000303u);
    CImage filled(6, 5);
    // Worked: the centre of column 2 is 2.5, before 2.6, and the centre of row 1 is 1.5, before
    // 1.6, so the fill covers columns from 3 and rows from 2, up to the clipped far edges.
    FillRect(filled.Target(), 2.6f, 1.6f, 100, 100, EBlendMode::Copy, 0x01020304u);
    EXPECT_EQ(filled.At(5, 4), 0x01020304u);
    EXPECT_EQ(filled.At(3, 2), 0x01020304u);
    EXPECT_EQ(filled.At(2, 2), TEXEL_NONE) << "pixel 2's centre lies before 2.6";
    EXPECT_EQ(filled.At(3, 1), TEXEL_NONE);
    // Nothing outside the target changed (the margins).
    for (int x = -image.Margin(); x < 6 + image.Margin(); ++x)
        EXPECT_EQ(image.At(x, 5), 0xA5A5A5A5u);
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(image.At(6, y), 0xA5A5A5A5u);
}

TEST(RasterClipping, BlitAndStretchDrawOnlyPixelsWhoseTexelIsInsideTheTexture)
{
    // Texels asked from (-2, -1) on: the first two columns and the first row lie outside.
    const CTexels texture = IndexTexture(3, 2);
    CImage image(8, 4);
    BlitRect(image.Target(), texture.Source(), 0, 0, 8, 4, -2 * 65536, -1 * 65536, EBlendMode::Copy,
             RASTER_NO_MODULATION);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // Pixel x reads texel x - 2 and pixel y reads texel y - 1, so columns 2 to 4 hold the
            // three texel columns and rows 1 and 2 the two texel rows.
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(image.At(x, y), inside ? 0xFF000000u | uint32_t((y - 1) << 8) | uint32_t(x - 2) : TEXEL_NONE)
                << x << ", " << y;
        }
    // Twice enlarged from texel -1: pixels 0 and 1 fall on texel -1.
    CImage stretched(8, 1);
    // Texels -1 to 3 over 8 pixels: four texels across eight pixels, two pixels each, and the
    // first texel lies outside.
    StretchRect(stretched.Target(), texture.Source(), 0, 0, 8, 1, -65536, 0, 3 * 65536, 65536, EBlendMode::Copy,
                RASTER_NO_MODULATION);
    const uint32_t row[8] = {TEXEL_NONE, TEXEL_NONE, 0xFF000000u, 0xFF000000u,
                             0xFF000001u, 0xFF000001u, 0xFF000002u, 0xFF000002u};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(stretched.At(x, 0), row[x]) << x;
}

TEST(RasterClipping, OwnSizeAndPitchOfARenderTargetBoundTheDrawing)
{
    // A 5 x 3 target inside a wider buffer: nothing beyond its width or height is written.
    const CTexels texture = IndexTexture(16, 16);
    // A margin of 0, so At covers exactly the 12 x 6 buffer.
    CImage buffer(12, 6, 0);
    CRasterTarget target = buffer.Target();
    // Only the width and height are narrowed; every other field keeps the value Target() gave for
    // the 12-wide buffer.
    target.nWidth = 5;
    target.nHeight = 3;
    FillRect(target, -4, -4, 40, 40, EBlendMode::Add, 0x01010101u);
    BlitRect(target, texture.Source(), -1, -1, 20, 20, 0, 0, EBlendMode::Alpha, RASTER_NO_MODULATION);
    StretchRect(target, texture.Source(), -1, -1, 20, 20, 0, 0, 16 << 16, 16 << 16, EBlendMode::Copy, 0x80808080u);
    DrawTriangle(target, texture.Source(), {-5, -5, 0, 0}, {40, -5, 16, 0}, {-5, 40, 0, 16}, EBlendMode::Copy,
                 RASTER_NO_MODULATION);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
        {
            const bool outside = x >= 5 || y >= 3;
            // Every pixel inside the 5 x 3 area must differ from the untouched value, and every
            // pixel outside must keep it.
            EXPECT_EQ(buffer.At(x, y) == 0xA5A5A5A5u, outside) << x << ", " << y;
        }
}

TEST(RasterTriangles, TheGuardKeepsEveryTexelInsideTheTextureAndTheSpan)
{
    // Texture coordinates running exactly to the texture's far edge: without the guard the last
    // pixels of a row would step onto texel column 4 (outside), which ASan would report.
    const CTexels texture = IndexTexture(4, 4);
    CPathGuard guard;
    for (const CPathCase& path : AvailablePaths())
    {
        path.Select();
        CImage image(64, 64);
        CImage expected = image;
        // u runs from 0 to 4 across and v from 0 to 4 down, exactly to the far edge of the 4 x 4
        // texture, with corners set off pixel centres.
        const CRasterPoint points[3] = {{0.3f, 0.2f, 0, 0}, {63.7f, 0.2f, 4, 0}, {0.3f, 63.9f, 0, 4}};
        RasterModel::DrawTriangle(expected, texture, points, 0, RASTER_NO_MODULATION, path.eModelPath);
        DrawTriangle(image.Target(), texture.Source(), points[0], points[1], points[2], EBlendMode::Copy,
                     RASTER_NO_MODULATION);
        // Matching the model on every path shows that the guard clamps sampling the same way in
        // each set of kernels.
        EXPECT_EQ(image.FirstDifference(expected), "") << path.name;
        // A triangle whose coordinates lie wholly left of the texture draws nothing.
        CImage outside(16, 16);
        const CImage untouched = outside;
        // u runs only from -9 to -5, wholly before texel column 0.
        DrawTriangle(outside.Target(), texture.Source(), {0, 0, -9, 0}, {16, 0, -5, 0}, {0, 16, -9, 4},
                     EBlendMode::Copy, RASTER_NO_MODULATION);
        EXPECT_EQ(outside.FirstDifference(untouched), "") << path.name;
    }
}

TEST(RasterTriangles, FlatTrianglesDrawNothingAndAFlatTopUsesTheLowerHalf)
{
    const CTexels texture = IndexTexture(8, 8);
    CImage image(16, 16);
    const CImage untouched = image;
    DrawTriangle(image.Target(), texture.Source(), {0, 5, 0, 0}, {15, 5, 8, 0}, {7, 5.4f, 8, 8}, EBlendMode::Copy,
                 RASTER_NO_MODULATION);
    EXPECT_EQ(image.FirstDifference(untouched), "") << "all corners on one pixel row";

    // y0 = y1: a triangle pointing down from the row at y = 2 to y = 10.
    DrawTriangle(image.Target(), texture.Source(), {2, 2, 0, 0}, {14, 2, 8, 0}, {8, 10, 4, 8}, EBlendMode::Copy,
                 RASTER_NO_MODULATION);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(image.At(x, 1), 0xA5A5A5A5u);
    EXPECT_NE(image.At(8, 2), 0xA5A5A5A5u);
    EXPECT_NE(image.At(8, 8), 0xA5A5A5A5u);
    EXPECT_EQ(image.At(8, 9), 0xA5A5A5A5u) << "row 9's span ends before it starts";
    EXPECT_EQ(image.At(8, 10), 0xA5A5A5A5u);
    EXPECT_EQ(image.At(2, 9), 0xA5A5A5A5u) << "the lower rows narrow towards the bottom corner";
}

TEST(RasterRoutines, BadInputDrawsNothing)
{
    const CTexels texture = IndexTexture(4, 4);
    CImage image(8, 8);
    const CImage untouched = image;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    CRasterTarget target = image.Target();
    // A NaN corner, an infinite corner and a reversed rectangle.
    FillRect(target, nan, 0, 4, 4, EBlendMode::Copy, 0);
    FillRect(target, 0, 0, inf, 4, EBlendMode::Copy, 0);
    FillRect(target, 4, 0, 2, 4, EBlendMode::Copy, 0);
    BlitRect(target, texture.Source(), 0, nan, 4, 4, 0, 0, EBlendMode::Copy, RASTER_NO_MODULATION);
    // A null texel pointer and a zero width are refused before any texel is read.
    BlitRect(target, CRasterTexture{nullptr, 4, 4}, 0, 0, 4, 4, 0, 0, EBlendMode::Copy, RASTER_NO_MODULATION);
    BlitRect(target, CRasterTexture{texture.texels.data(), 0, 4}, 0, 0, 4, 4, 0, 0, EBlendMode::Copy,
             RASTER_NO_MODULATION);
    // A rectangle 1e-6 wide covers no pixel centre.
    StretchRect(target, texture.Source(), 0, 0, 1e-6f, 4, 0, 0, 65536, 65536, EBlendMode::Copy, RASTER_NO_MODULATION);
    DrawTriangle(target, texture.Source(), {0, 0, 0, 0}, {8, 0, 4, 0}, {0, 8, 0, nan}, EBlendMode::Copy,
                 RASTER_NO_MODULATION);
    DrawTriangle(target, texture.Source(), {0, 0, 0, 0}, {-inf, 0, 4, 0}, {0, 8, 0, 4}, EBlendMode::Copy,
                 RASTER_NO_MODULATION);
    target.pBits += 1; // misaligned
    // With pBits moved one byte, a drawn fill would change bytes of the image; the final
    // comparison shows that nothing was written.
    FillRect(target, 0, 0, 4, 4, EBlendMode::Copy, 0);
    EXPECT_EQ(image.FirstDifference(untouched), "");
}

TEST(RasterRoutines, HugeCoordinatesAreClippedNotOverflowed)
{
    const CTexels texture = IndexTexture(4, 4);
    CImage image(8, 8);
    const CRasterTarget target = image.Target();
    // Float and int32 extremes in every argument; the loop below checks only that nothing lands
    // outside the target.
    StretchRect(target, texture.Source(), -3e38f, -3e38f, 3e38f, 3e38f, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX,
                EBlendMode::Alpha, 0x12345678u);
    // A target span of 1/65536 pixel over INT32_MAX texel units gives an enormous step per pixel.
    StretchRect(target, texture.Source(), 0.25f, 0, 0.25f + 1.0f / 65536, 8, 0, 0, INT32_MAX, 65536,
                EBlendMode::Copy, RASTER_NO_MODULATION);
    BlitRect(target, texture.Source(), -3e38f, -3e38f, 3e38f, 3e38f, INT32_MIN, INT32_MAX, EBlendMode::Add,
             RASTER_NO_MODULATION);
    FillRect(target, -3e38f, -3e38f, 3e38f, 3e38f, EBlendMode::Add, 0x01010101u);
    DrawTriangle(target, texture.Source(), {-3e38f, -1e30f, 3e38f, -3e38f}, {3e38f, 5, -3e38f, 3e38f},
                 {0, 3e38f, 1e30f, 0}, EBlendMode::Alpha, 0x12345678u);
    DrawTriangle(target, texture.Source(), {-1e9f, 0, 0, 0}, {1e9f, 0.5f, 4, 0}, {0, 8, 2, 4}, EBlendMode::Copy,
                 RASTER_NO_MODULATION);
    // Only the margins are checked; the pixels inside may hold anything.
    for (int y = -image.Margin(); y < 8 + image.Margin(); ++y)
        for (int x = -image.Margin(); x < 8 + image.Margin(); ++x)
        {
            if (x < 0 || y < 0 || x >= 8 || y >= 8)
            {
                ASSERT_EQ(image.At(x, y), TEXEL_NONE) << x << ", " << y;
            }
        }
}

TEST(RasterTriangles, TheSameTexelsSeenWithAnotherWidthUseTheirOwnRows)
{
    // Rows start width texels apart: a texture drawn again with the same texels at another width
    // must not reuse the rows of the first.
    CTexels texture = IndexTexture(4, 4);
    CImage first(8, 8), second(8, 8);
    const CRasterPoint a{0, 0, 0, 0}, b{16, 0, 16, 0}, c{0, 16, 0, 16};
    DrawTriangle(first.Target(), texture.Source(), a, b, c, EBlendMode::Copy, RASTER_NO_MODULATION);
    // narrow is 2 wide and 8 high and holds a copy of the same 16 texel values.
    const CTexels narrow{2, 8, texture.texels};
    CRasterTexture same = narrow.Source();
    // Pointing at texture's own buffer makes both draws use one texel address with two different
    // widths.
    same.pTexels = texture.texels.data();
    DrawTriangle(second.Target(), same, a, b, c, EBlendMode::Copy, RASTER_NO_MODULATION);
    CImage expected(8, 8);
    const CRasterPoint points[3] = {a, b, c};
    // The model reads narrow's copy, which holds the same values in the 2-wide layout.
    RasterModel::DrawTriangle(expected, narrow, points, 0, RASTER_NO_MODULATION, EPath::Packed);
    EXPECT_EQ(second.FirstDifference(expected), "");
    // Worked: index 3 x 2 + 1 = 7 is texel (1, 3) in the 2-wide layout, but texel (3, 1) in the
    // 4-wide one used by the first draw.
    EXPECT_EQ(second.At(1, 3), texture.texels[3 * 2 + 1]);
}

} // namespace
