// The dispatcher: blend modes from the driver's state, vertex layouts, the quad classification
// (fill, blit within 0.03 pixels, stretch, triangles), the coverage rule, index buffers by
// element size, and the end of a draw call at a triangle without a texture.
#include "RasterModel.h"
#include "RasterPaths.h"
#include "SpriteVertices.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/software/PrimitiveDispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Engine::Graphics;
using namespace RasterModel;

namespace
{

// Which pixels differ from the untouched value, as a bounding box "x0..x1 y0..y1" (inclusive).
std::string PaintedBox(const CImage& image)
{
    // The minimums start at 1 << 20, beyond any image used here, and the maximums at −1. So x1
    // still below 0 afterwards means no pixel was painted.
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    // 0xA5A5A5A5 is the value an untouched CImage pixel holds, as the later tests that read
    // unpainted pixels expect.
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (image.At(x, y) != 0xA5A5A5A5u)
            {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return "nothing";
    return std::to_string(x0) + ".." + std::to_string(x1) + " " + std::to_string(y0) + ".." + std::to_string(y1);
}

CTexels NoiseTexture(int width, int height, uint32_t seed)
{
    CRandom random(seed);
    // The texel count is multiplied as size_t rather than int, and each texel is the next CRandom
    // value from the given seed.
    CTexels texture{width, height, std::vector<uint32_t>(size_t(width) * height)};
    for (uint32_t& t : texture.texels)
        t = random.Next();
    return texture;
}

// With blending on, the mode is chosen by the exact source and destination factor pair. A pair not
// in the table, including the reversed 6, 5, gives Copy, and with blending off every pair gives
// Copy.
TEST(RasterDispatch, BlendModeComesFromTheSwitchAndTheFactorPair)
{
    struct
    {
        bool blending;
        int source, destination;
        EBlendMode mode;
    } const cases[] = {
        {true, 5, 6, EBlendMode::Alpha},
        {true, 2, 2, EBlendMode::Add},
        {true, 5, 2, EBlendMode::AddAlpha},
        {true, 2, 6, EBlendMode::PremultipliedAlpha},
        {true, 1, 2, EBlendMode::Copy},
        {true, 6, 5, EBlendMode::Copy},
        {false, 5, 6, EBlendMode::Copy},
        {false, 2, 2, EBlendMode::Copy},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlendModeFromState(c.blending, c.source, c.destination), c.mode)
            << c.blending << " " << c.source << " " << c.destination;
}

TEST(RasterDispatch, VertexLayoutFollowsTheFlagsInOrder)
{
    // Offsets accumulate in flag order. In the sprite layout the position takes bytes 0 to 15, the
    // colour 16 to 19 and the texture coordinates 20 to 27, so a vertex is 28 bytes.
    const CVertexLayout sprite = CVertexLayout::FromFlags(SPRITE_FLAGS);
    EXPECT_EQ(sprite.nPosition, 0);
    EXPECT_EQ(sprite.nColour, 16);
    EXPECT_EQ(sprite.nTexCoord, 20);
    EXPECT_EQ(sprite.nSize, 28);
    // The added flags put 8 more bytes before the colour, moving it to 24 and the texture
    // coordinates to 32, for 40 bytes in all.
    const CVertexLayout lit = CVertexLayout::FromFlags(0x1 | 0x4 | 0x8 | 0x10 | 0x20);
    EXPECT_EQ(lit.nColour, 24);
    EXPECT_EQ(lit.nTexCoord, 32);
    EXPECT_EQ(lit.nSize, 40);
    const CVertexLayout bare = CVertexLayout::FromFlags(0x1);
    // Attributes whose flags are absent report offset −1.
    EXPECT_EQ(bare.nColour, -1);
    EXPECT_EQ(bare.nTexCoord, -1);
}

// A pixel x is covered when its centre x + 0.5 lies in [from, to). From 0.5 to 10.5 covers 0 to 9,
// since 10.5 is excluded; starting at 0.6 loses pixel 0 and gains 10; 0.6 to 1.4 holds no centre;
// and −3 to 2.5 is clipped to pixels 0 and 1.
TEST(RasterDispatch, QuadsCoverThePixelsWhoseCentresTheyContain)
{
    struct
    {
        float from, to;
        const char* box;
    } const cases[] = {
        {0.0f, 10.0f, "0..9 0..9"},
        {0.5f, 10.5f, "0..9 0..9"},
        {0.6f, 10.6f, "1..10 1..10"},
        {0.6f, 1.4f, "nothing"},
        {-3.0f, 2.5f, "0..1 0..1"},
    };
    for (const auto& c : cases)
    {
        CImage image(16, 16);
        std::vector<CSpriteVertex> quad;
        AddQuad(quad, c.from, c.from, c.to, c.to, 0xFF102030u);
        // No texture is passed, so the quad is drawn as a fill of its colour.
        DrawPrimitives(image.Target(), nullptr, PRIM_QUAD_LIST, 0, 1, Buffers(quad), EBlendMode::Copy);
        EXPECT_EQ(PaintedBox(image), c.box) << c.from << " to " << c.to;
    }
}

TEST(RasterDispatch, QuadsWithinThreeHundredthsOfTheirTexelSizeAreBlitted)
{
    const CTexels texture = NoiseTexture(64, 32, 1);
    const CRasterTexture source = texture.Source();
    struct
    {
        float dx, dy;
        EQuadRoute route;
    } const cases[] = {
        {0.0f, 0.0f, EQuadRoute::Blit},         {0.0299f, 0.0f, EQuadRoute::Blit},
        {-0.0299f, 0.0299f, EQuadRoute::Blit},  {0.0301f, 0.0f, EQuadRoute::Stretch},
        {0.0f, -0.0301f, EQuadRoute::Stretch},  {0.5f, 0.5f, EQuadRoute::Stretch},
        {-32.0f, 0.0f, EQuadRoute::Stretch},
    };
    for (const auto& c : cases)
    {
        std::vector<CSpriteVertex> v;
        // The quad spans 64 × 32 pixels plus the offset, and u 0.25 to 1.25 with v 0.5 to 1.5
        // covers exactly 64 × 32 texels. Up to 0.0299 of a pixel off the texel size still blits,
        // 0.0301 stretches, and so does the half-width −32.
        AddQuad(v, 10, 20, 10 + 64 + c.dx, 20 + 32 + c.dy, 0x80FFFFFFu, 0.25f, 0.5f, 1.25f, 1.5f);
        // The sprite vertices are copied into the CRasterVertex form that RouteQuad reads:
        // position, texture coordinates and colour.
        const CRasterVertex quad[4] = {{v[0].x, v[0].y, v[0].u, v[0].v, v[0].colour},
                                       {v[1].x, v[1].y, v[1].u, v[1].v, v[1].colour},
                                       {v[2].x, v[2].y, v[2].u, v[2].v, v[2].colour},
                                       {v[3].x, v[3].y, v[3].u, v[3].v, v[3].colour}};
        const CQuadCall call = RouteQuad(quad, &source);
        EXPECT_EQ(call.eRoute, c.route) << c.dx << ", " << c.dy;
        // The call keeps the quad's own corners, offset included, whichever route it takes.
        EXPECT_EQ(call.x0, 10.0f);
        EXPECT_EQ(call.y0, 20.0f);
        EXPECT_EQ(call.x1, 10 + 64 + c.dx);
        EXPECT_EQ(call.y1, 20 + 32 + c.dy);
        EXPECT_EQ(call.u0, 16 << 16); // 0.25 of 64 texels
        EXPECT_EQ(call.v0, 16 << 16); // 0.5 of 32 texels
        EXPECT_EQ(call.colour, 0x80FFFFFFu);
        if (c.route == EQuadRoute::Stretch)
        {
            // Texel ends in 16.16 fixed point: 1.25 · 64 = 80 and 1.5 · 32 = 48.
            EXPECT_EQ(call.u1, 80 << 16);
            EXPECT_EQ(call.v1, 48 << 16);
        }
    }
}

TEST(RasterDispatch, QuadsThatAreNotAxisAlignedOrMirroredBecomeTriangles)
{
    const CTexels texture = NoiseTexture(8, 8, 2);
    const CRasterTexture source = texture.Source();
    // An 8 × 8 quad mapping u and v 0 to 1 over an 8 × 8 texture is a blit, or a fill when there
    // is no texture.
    const CRasterVertex aligned[4] = {{0, 0, 0, 0}, {8, 0, 1, 0}, {8, 8, 1, 1}, {0, 8, 0, 1}};
    EXPECT_EQ(RouteQuad(aligned, &source).eRoute, EQuadRoute::Blit);
    EXPECT_EQ(RouteQuad(aligned, nullptr).eRoute, EQuadRoute::Fill);
    const CRasterVertex skewed[4] = {{0, 0, 0, 0}, {8, 1, 1, 0}, {8, 8, 1, 1}, {0, 8, 0, 1}};
    EXPECT_EQ(RouteQuad(skewed, &source).eRoute, EQuadRoute::Triangles);
    EXPECT_EQ(RouteQuad(skewed, nullptr).eRoute, EQuadRoute::Triangles);
    // u runs from 1 to 0 across the quad, so a texture would be mirrored, and that sends the quad
    // to triangles.
    const CRasterVertex mirrored[4] = {{0, 0, 1, 0}, {8, 0, 0, 0}, {8, 8, 0, 1}, {0, 8, 1, 1}};
    EXPECT_EQ(RouteQuad(mirrored, &source).eRoute, EQuadRoute::Triangles);
    // Mirrored texture coordinates do not matter without a texture.
    EXPECT_EQ(RouteQuad(mirrored, nullptr).eRoute, EQuadRoute::Fill);
    // The vertices start on the bottom edge and go up, so even with no texture this quad is not a
    // fill.
    const CRasterVertex upsideDown[4] = {{0, 8, 0, 0}, {8, 8, 1, 0}, {8, 0, 1, 1}, {0, 0, 0, 1}};
    EXPECT_EQ(RouteQuad(upsideDown, nullptr).eRoute, EQuadRoute::Triangles);
}

TEST(RasterDispatch, DrawnQuadsAndTrianglesMatchTheRoutinesTheyAreSentTo)
{
    CPathGuard guard;
    const CTexels texture = NoiseTexture(16, 8, 3);
    for (const CPathCase& path : AvailablePaths())
    {
        path.Select();
        CImage image(48, 32);
        // Noise gives the alpha blend a different target at each pixel. The copy made next
        // receives the model's drawing of the same three primitives.
        image.FillNoise(4);
        CImage expected = image;
        std::vector<CSpriteVertex> v;
        // 16 × 8 pixels taking u, v 0 to 1 over the 16 × 8 texture matches the texel size exactly.
        AddQuad(v, 2, 3, 18, 11, 0xFFFFFFFFu);                               // blit
        // u 0.25 to 0.75 is texels 4 to 12, drawn over 24.5 × 28.75 pixels. The model receives
        // those ends as 4 << 16 and 12 << 16, and v 0 to 1 as 0 and 8 << 16.
        AddQuad(v, 20.5f, 1.25f, 45, 30, 0x80FF40FFu, 0.25f, 0, 0.75f, 1);  // stretch
        // The corners are given one by one so the top edge slopes from y 14 to 12 and the quad is
        // not axis-aligned.
        v.push_back({0, 14, 0, 1, 0xC0C0C0C0u, 0, 0});                      // skewed: triangles
        v.push_back({16, 12, 0, 1, 0xC0C0C0C0u, 1, 0});
        v.push_back({18, 30, 0, 1, 0xC0C0C0C0u, 1, 1});
        v.push_back({1, 31, 0, 1, 0xC0C0C0C0u, 0, 1});
        const CRasterTexture source = texture.Source();
        DrawPrimitives(image.Target(), &source, PRIM_QUAD_LIST, 0, 3, Buffers(v), EBlendMode::Alpha);

        // Mode 3 in the model is the alpha blend the draw used, and the model follows the rounding
        // of the selected path.
        RasterModel::BlitRect(expected, texture, 2, 3, 18, 11, 0, 0, 3, 0xFFFFFFFFu, path.eModelPath);
        RasterModel::StretchRect(expected, texture, 20.5f, 1.25f, 45, 30, 4 << 16, 0, 12 << 16, 8 << 16, 3,
                                 0x80FF40FFu, path.eModelPath);
        // The points carry texture coordinates in texels, u and v 0 to 1 scaled by 16 and 8. The
        // quad is split along its p0–p2 diagonal.
        const CRasterPoint p0{0, 14, 0, 0}, p1{16, 12, 16, 0}, p2{18, 30, 16, 8}, p3{1, 31, 0, 8};
        const CRasterPoint first[3] = {p0, p1, p2}, second[3] = {p0, p2, p3};
        RasterModel::DrawTriangle(expected, texture, first, 3, 0xC0C0C0C0u, path.eModelPath);
        RasterModel::DrawTriangle(expected, texture, second, 3, 0xC0C0C0C0u, path.eModelPath);
        // An empty string means no pixel differs.
        EXPECT_EQ(image.FirstDifference(expected), "") << path.name;
    }
}

TEST(RasterDispatch, ATriangleWithoutATextureEndsTheDrawCall)
{
    std::vector<CSpriteVertex> v;
    AddQuad(v, 0, 0, 4, 4, 0xFF0000FFu);
    AddQuad(v, 5, 0, 9, 4, 0xFF00FF00u);
    // v[5] is the second corner of the second quad. Lowering it sends that quad to triangles,
    // which need a texture.
    v[5].y = 1; // the second quad is not axis-aligned
    AddQuad(v, 10, 0, 14, 4, 0xFFFF0000u);
    CImage image(16, 8);
    DrawPrimitives(image.Target(), nullptr, PRIM_QUAD_LIST, 0, 3, Buffers(v), EBlendMode::Copy);
    // The quad before the triangle is drawn; the skewed one and the one after it are not.
    EXPECT_EQ(image.At(1, 1), 0xFF0000FFu);
    EXPECT_EQ(image.At(6, 2), 0xA5A5A5A5u);
    EXPECT_EQ(image.At(11, 1), 0xA5A5A5A5u) << "quads after the triangle are not drawn";

    // A triangle list draws nothing at all without a texture.
    CImage triangles(16, 8);
    const CImage untouched = triangles;
    // Count 4 reads the same vertices as triangles; with no texture none of them is drawn.
    DrawPrimitives(triangles.Target(), nullptr, PRIM_TRIANGLE_LIST, 0, 4, Buffers(v), EBlendMode::Copy);
    EXPECT_EQ(triangles.FirstDifference(untouched), "");
}

TEST(RasterDispatch, StartSkipsWholePrimitivesAndIndicesAreReadByTheirSize)
{
    std::vector<CSpriteVertex> v;
    AddQuad(v, 0, 0, 2, 2, 0xFF000001u);
    AddQuad(v, 4, 0, 6, 2, 0xFF000002u);
    AddQuad(v, 8, 0, 10, 2, 0xFF000003u);

    CImage started(12, 2);
    // Start 1 skips the first quad's four vertices, so only the second quad, at x 4 and 5, is
    // painted.
    DrawPrimitives(started.Target(), nullptr, PRIM_QUAD_LIST, 1, 1, Buffers(v), EBlendMode::Copy);
    EXPECT_EQ(PaintedBox(started), "4..5 0..1");

    // 32-bit indices naming the third quad; read as 16-bit values they would name other vertices.
    const uint32_t wide[] = {0, 0, 0, 0, 8, 9, 10, 11};
    CPrimitiveBuffers buffers = Buffers(v);
    buffers.pIndices = reinterpret_cast<const uint8_t*>(wide);
    buffers.nIndexCount = 8;
    buffers.nIndexSize = 4;
    CImage indexed(12, 2);
    // With indices, start 1 reads entries 4 to 7 of the index buffer, which hold 8 to 11 and so
    // name the third quad.
    DrawPrimitives(indexed.Target(), nullptr, PRIM_QUAD_LIST, 1, 1, buffers, EBlendMode::Copy);
    EXPECT_EQ(PaintedBox(indexed), "8..9 0..1");
    EXPECT_EQ(indexed.At(8, 0), 0xFF000003u);

    const uint16_t narrow[] = {4, 5, 6, 7, 0, 1, 2, 3};
    buffers.pIndices = reinterpret_cast<const uint8_t*>(narrow);
    buffers.nIndexSize = 2;
    CImage indexed16(12, 2);
    // Start 0 reads entries 0 to 3, which hold 4 to 7, so the second quad is drawn. The index
    // count is still 8 from before.
    DrawPrimitives(indexed16.Target(), nullptr, PRIM_QUAD_LIST, 0, 1, buffers, EBlendMode::Copy);
    EXPECT_EQ(PaintedBox(indexed16), "4..5 0..1");
}

TEST(RasterDispatch, PrimitivesOutsideTheBuffersAreNotRead)
{
    std::vector<CSpriteVertex> v;
    AddQuad(v, 0, 0, 2, 2, 0xFF000001u);
    AddQuad(v, 4, 0, 6, 2, 0xFF000002u);
    // An index naming vertex 99 skips its quad; the next one is drawn.
    const uint16_t indices[] = {0, 1, 99, 3, 4, 5, 6, 7};
    CPrimitiveBuffers buffers = Buffers(v);
    buffers.pIndices = reinterpret_cast<const uint8_t*>(indices);
    buffers.nIndexCount = 8;
    CImage image(8, 2);
    // The first quad names vertex 99 of only 8 and is skipped. The second, indices 4 to 7, is
    // drawn.
    DrawPrimitives(image.Target(), nullptr, PRIM_QUAD_LIST, 0, 2, buffers, EBlendMode::Copy);
    EXPECT_EQ(PaintedBox(image), "4..5 0..1");
    // More primitives than the buffers hold: the call stops at the end (ASan checks the reads).
    CImage more(8, 2);
    // Start 1 with 50 requested: only the second of the two quads exists to be drawn.
    DrawPrimitives(more.Target(), nullptr, PRIM_QUAD_LIST, 1, 50, Buffers(v), EBlendMode::Copy);
    EXPECT_EQ(PaintedBox(more), "4..5 0..1");
    buffers.nIndexCount = 6; // the second quad's indices run past the buffer
    CImage shortIndices(8, 2);
    DrawPrimitives(shortIndices.Target(), nullptr, PRIM_QUAD_LIST, 1, 1, buffers, EBlendMode::Copy);
    EXPECT_EQ(PaintedBox(shortIndices), "nothing");
    // A stride too small for the vertex format, or an unknown index size, draws nothing.
    CPrimitiveBuffers narrow = Buffers(v);
    // 20 bytes is less than the 28-byte sprite vertex.
    narrow.nStride = 20;
    CImage strided(8, 2);
    DrawPrimitives(strided.Target(), nullptr, PRIM_QUAD_LIST, 0, 2, narrow, EBlendMode::Copy);
    EXPECT_EQ(PaintedBox(strided), "nothing");
    buffers.nIndexSize = 3;
    // Index size 3 is neither of the sizes 2 and 4 used above, and the image is still the
    // untouched one from the stride check.
    DrawPrimitives(strided.Target(), nullptr, PRIM_QUAD_LIST, 0, 2, buffers, EBlendMode::Copy);
    EXPECT_EQ(PaintedBox(strided), "nothing");
}

TEST(RasterDispatch, ThirtyTwoBitIndicesReachBeyondSixtyFiveThousandVertices)
{
    // Every vertex starts at the origin, so a quad made of any of them contains no pixel centre
    // and paints nothing.
    std::vector<CSpriteVertex> v(70000, CSpriteVertex{0, 0, 0, 1, 0xFF000000u, 0, 0});
    std::vector<CSpriteVertex> quad;
    AddQuad(quad, 2, 0, 4, 2, 0xFF0000FFu);
    // The blue quad sits at vertices 69000 to 69003.
    std::copy(quad.begin(), quad.end(), v.begin() + 69000);
    AddQuad(quad, 6, 0, 8, 2, 0xFF00FF00u); // the same indices cut to 16 bits name vertices 3464..3467
    // AddQuad appended to the same vector, so quad.begin() + 4 copies just the green quad's four
    // vertices.
    std::copy(quad.begin() + 4, quad.end(), v.begin() + (69000 & 0xFFFF));
    const uint32_t indices[] = {69000, 69001, 69002, 69003};
    CPrimitiveBuffers buffers = Buffers(v);
    buffers.pIndices = reinterpret_cast<const uint8_t*>(indices);
    buffers.nIndexCount = 4;
    buffers.nIndexSize = 4;
    CImage image(10, 2);
    DrawPrimitives(image.Target(), nullptr, PRIM_QUAD_LIST, 0, 1, buffers, EBlendMode::Copy);
    // Only the blue quad at x 2 and 3 appears, so all 32 bits of each index were used.
    EXPECT_EQ(PaintedBox(image), "2..3 0..1");
}

} // namespace
