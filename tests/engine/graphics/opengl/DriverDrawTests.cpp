// Drawing through the OpenGL driver on Mesa, read back from the back buffer: the clear, opaque and
// textured quads, the blend modes, every primitive type, indexed draws with 16-bit and 32-bit
// indices and their offsets, vertex formats other than the render queue's, and the draws the
// driver refuses because they reach beyond their buffers.
#include "OpenGLTestSupport.h"

#include <cmath>
#include <cstring>

using namespace OpenGLTest;
using namespace Engine::Graphics;

namespace
{

// Tests the OpenGL driver's drawing on a 200 x 150 window cleared to black, reading pixels back as
// 0xRRGGBB values. The fixture fills untextured quads, builds six side-by-side triangles and
// probes one pixel per triangle to tell which were drawn. The tests combine these helpers to check
// clears, texturing and colour modulation, blend formulas, primitive types, indexed draws and
// their offsets, refused out-of-range draws, and vertex layouts other than the sprite one.
// Expected blends and modulations round as (x * y + 127) / 255, and Near lets each channel differ
// by one level to absorb the driver's own rounding.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return (r << 16) | (g << 8) | b;
}

// Every channel within `tolerance` levels.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    // Only blue, green and red are compared; the top byte is ignored. For example, 0x102030 and
    // 0x112030 differ by 1 in red and pass with tolerance 1.
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Each test starts from a fresh window cleared to opaque black, so any unlit pixel reads back as
// 0.
class OpenGLDraw : public COpenGLDriverTest
{
protected:
    void SetUp() override
    {
        COpenGLDriverTest::SetUp();
        // A fatal failure here makes gtest skip the test body, so no test runs without a window.
        ASSERT_TRUE(Start(WindowParams32(200, 150)));
        Use2DProjection();
        m_pGraphics->SetClearColor(Engine::CColor(0.0f, 0.0f, 0.0f, 1.0f));
        // The black clear is what lets TrianglesShown and the `0u` checks treat any nonzero pixel
        // as drawn.
        m_pGraphics->gClear(CLEAR_COLOR);
    }

    // Colours are packed by VertexColour for this graphics object, while Rgb builds the read-back
    // layout; the two are not interchangeable.
    uint32_t Colour(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return VertexColour(*m_pGraphics, a, r, g, b); }

    void Fill(float x0, float y0, float x1, float y1, uint32_t colour)
    {
        std::vector<CSpriteVertex> quad;
        AddQuad(quad, x0, y0, x1, y1, colour);
        // Unbinding unit 0 makes the quad show its vertex colour alone. This also leaves unit 0
        // unbound for whatever the test draws next.
        m_pGraphics->SetTextureFromTexture(0, nullptr);
        m_pGraphics->DrawPrimitive(PRIM_QUAD_LIST, Vertices(quad), 0, 1, nullptr);
    }

    // Triangles numbered 0 to 5, each a 20 x 20 square's upper-left half, side by side along y = 100.
    std::vector<CSpriteVertex> SixTriangles()
    {
        std::vector<CSpriteVertex> vertices;
        for (int i = 0; i < 6; ++i)
        {
            // The left edges fall at x = 10, 40, 70, 100, 130 and 160, leaving 10-pixel gaps
            // between the squares.
            const float x = 10.0f + 30.0f * float(i);
            const uint32_t colour = Colour(0xFF, 255, 255, 255);
            vertices.push_back({x, 100, 0, 1, colour, 0, 0});
            vertices.push_back({x + 20, 100, 0, 1, colour, 0, 0});
            vertices.push_back({x, 120, 0, 1, colour, 0, 0});
        }
        return vertices;
    }

    // Which of the six triangles show (their squares' top-left pixel lit).
    std::vector<bool> TrianglesShown()
    {
        std::vector<bool> shown;
        for (int i = 0; i < 6; ++i)
            shown.push_back(WindowPixel(11 + 30 * i, 101) != 0);
        return shown;
    }
};

TEST_F(OpenGLDraw, TheClearColourIsQuantisedToEightBits)
{
    m_pGraphics->SetClearColor(Engine::CColor(0.2f, 0.4f, 0.6f, 1.0f));
    m_pGraphics->gClear(CLEAR_COLOR);
    // Each channel becomes 0.2, 0.4 or 0.6 times 255, giving 51, 102 and 153.
    EXPECT_EQ(WindowPixel(0, 0), Rgb(51, 102, 153));
    EXPECT_EQ(WindowPixel(199, 149), Rgb(51, 102, 153));
    // No flag: nothing is cleared.
    m_pGraphics->SetClearColor(Engine::CColor(1.0f, 1.0f, 1.0f, 1.0f));
    m_pGraphics->gClear(0);
    EXPECT_EQ(WindowPixel(100, 100), Rgb(51, 102, 153));
}

TEST_F(OpenGLDraw, OpaqueQuadsCoverExactlyTheirPixels)
{
    Fill(10, 10, 30, 20, Colour(0xFF, 255, 0, 0));
    Fill(30, 10, 31, 11, Colour(0xFF, 0, 255, 0));
    // The 23 x 12 area starting at (9, 9) has a one-pixel border around both quads, so any spill
    // past an edge is caught.
    const std::vector<uint32_t> area = ReadWindow(9, 9, 23, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 23; ++x)
        {
            const int px = 9 + x;
            const int py = 9 + y;
            uint32_t expected = 0;
            // Coverage is half-open. The quad (10,10)-(30,20) lights x 10..29 and y 10..19, and
            // the 1 x 1 quad at (30,10) lights exactly that one pixel.
            if (px >= 10 && px < 30 && py >= 10 && py < 20)
                expected = Rgb(255, 0, 0);
            else if (px == 30 && py == 10)
                expected = Rgb(0, 255, 0);
            EXPECT_EQ(area[size_t(y) * 23 + x], expected) << px << ", " << py;
        }
}

TEST_F(OpenGLDraw, ATextureDrawnOneToOneShowsEveryTexel)
{
    CTexture* texture = PatternTexture(32, 16);
    std::vector<CSpriteVertex> quad;
    AddQuad(quad, 40, 30, 72, 46, Colour(0xFF, 255, 255, 255));
    m_pGraphics->SetTextureFromTexture(0, texture);
    m_pGraphics->DrawPrimitive(PRIM_QUAD_LIST, Vertices(quad), 0, 1, nullptr);
    // The quad is 32 x 16 pixels for a 32 x 16 texture, so pixel (x, y) of the area should show
    // texel (x, y).
    const std::vector<uint32_t> area = ReadWindow(40, 30, 32, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(area[size_t(y) * 32 + x], PatternTexel(x, y) & 0xFFFFFF) << x << ", " << y;

    // The vertex colour modulates the texels; unbinding draws the vertex colour alone.
    quad.clear();
    AddQuad(quad, 100, 30, 132, 46, Colour(0xFF, 128, 255, 0));
    // The texture bound before the first quad is still bound here, so this quad is textured and
    // tinted by its vertex colour.
    m_pGraphics->DrawPrimitive(PRIM_QUAD_LIST, Vertices(quad), 0, 1, nullptr);
    const uint32_t texel = PatternTexel(5, 7);
    // The quad starts at (100, 30), so pixel (105, 37) shows texel (5, 7). Red is scaled by
    // 128/255 with rounding, green is multiplied by 255 and so unchanged, and blue is multiplied
    // by 0.
    const uint32_t modulated = Rgb((((texel >> 16) & 0xFF) * 128 + 127) / 255, (texel >> 8) & 0xFF, 0);
    EXPECT_TRUE(Near(WindowPixel(105, 37), modulated, 1)) << std::hex << WindowPixel(105, 37);
    m_pGraphics->SetTextureFromTexture(0, nullptr);
    EXPECT_TRUE(m_pGraphics->IsUnitWithoutTexture(0));
    m_pGraphics->DrawPrimitive(PRIM_QUAD_LIST, Vertices(quad), 0, 1, nullptr);
    EXPECT_EQ(WindowPixel(105, 37), Rgb(128, 255, 0));
}

TEST_F(OpenGLDraw, BlendModesFollowTheirFormulas)
{
    struct SCase
    {
        int source, dest;
        // The result for a source colour s with alpha a over the destination d, per channel.
        int (*formula)(int s, int a, int d);
    };
    // Each case gives a source factor, a destination factor and the per-channel result; the
    // additive cases clamp at 255.
    const SCase cases[] = {
        {BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA, [](int s, int a, int d) { return (s * a + d * (255 - a) + 127) / 255; }},
        {BLEND_ONE, BLEND_ONE, [](int s, int, int d) { return std::min(s + d, 255); }},
        {BLEND_SRC_ALPHA, BLEND_ONE, [](int s, int a, int d) { return std::min((s * a + 127) / 255 + d, 255); }},
        {BLEND_DEST_COLOR, BLEND_ZERO, [](int s, int, int d) { return (s * d + 127) / 255; }},
        {BLEND_ZERO, BLEND_INV_SRC_COLOR, [](int s, int, int d) { return (d * (255 - s) + 127) / 255; }},
        {BLEND_ONE, BLEND_ZERO, [](int s, int, int) { return s; }},
    };
    const int background[3] = {100, 180, 40};
    const int source[3] = {200, 30, 90};
    // With alpha 0x60 = 96, the first case's red channel is (200*96 + 100*159 + 127) / 255 = 138.
    const int alpha = 0x60;
    float x = 0;
    for (const SCase& c : cases)
    {
        // The background is drawn with blending off. Blending is then enabled only for the source
        // quad and disabled again, so the next case's background is not blended.
        Fill(x, 0, x + 10, 10, Colour(0xFF, background[0], background[1], background[2]));
        m_pGraphics->gSwitch(RS_ALPHA_BLEND, true);
        m_pGraphics->SetBlendFunc(c.source, c.dest, 0);
        Fill(x, 0, x + 10, 10, Colour(alpha, source[0], source[1], source[2]));
        m_pGraphics->gSwitch(RS_ALPHA_BLEND, false);
        const uint32_t expected = Rgb(c.formula(source[0], alpha, background[0]), c.formula(source[1], alpha, background[1]),
                                      c.formula(source[2], alpha, background[2]));
        const uint32_t shown = WindowPixel(int(x) + 5, 5);
        EXPECT_TRUE(Near(shown, expected, 1)) << c.source << "/" << c.dest << ": " << std::hex << shown << " "
                                              << expected;
        // The 10-wide squares are 12 apart and each is sampled at its centre, (x + 5, 5).
        x += 12;
    }
}

TEST_F(OpenGLDraw, EveryPrimitiveTypeDrawsItsElements)
{
    const uint32_t white = Colour(0xFF, 255, 255, 255);
    // Two triangles of a strip and of a fan, each making a 10 x 10 square.
    const std::vector<CSpriteVertex> strip = {
        {10, 10, 0, 1, white, 0, 0}, {20, 10, 0, 1, white, 0, 0}, {10, 20, 0, 1, white, 0, 0}, {20, 20, 0, 1, white, 0, 0}};
    const std::vector<CSpriteVertex> fan = {
        {30, 10, 0, 1, white, 0, 0}, {40, 10, 0, 1, white, 0, 0}, {40, 20, 0, 1, white, 0, 0}, {30, 20, 0, 1, white, 0, 0}};
    // Two primitives of a four-vertex strip or fan cover a whole square; a wrong triangle count
    // would leave one half dark.
    m_pGraphics->DrawPrimitive(PRIM_TRIANGLE_STRIP, Vertices(strip), 0, 2, nullptr);
    m_pGraphics->DrawPrimitive(PRIM_TRIANGLE_FAN, Vertices(fan), 0, 2, nullptr);
    // The samples take the left edge, centre and last pixel of each square in both directions.
    for (int x : {10, 15, 19, 30, 35, 39})
        for (int y : {10, 15, 19})
            EXPECT_EQ(WindowPixel(x, y), Rgb(255, 255, 255)) << x << ", " << y;

    // A line list of two lines (the second one drawn), a strip of three lines, points.
    const std::vector<CSpriteVertex> lines = {{50, 5.5f, 0, 1, white, 0, 0},  {60, 5.5f, 0, 1, white, 0, 0},
                                              {50, 30.5f, 0, 1, white, 0, 0}, {60, 30.5f, 0, 1, white, 0, 0},
                                              {70.5f, 30, 0, 1, white, 0, 0}, {70.5f, 40, 0, 1, white, 0, 0},
                                              {80.5f, 40, 0, 1, white, 0, 0}, {80.5f, 50, 0, 1, white, 0, 0}};
    m_pGraphics->DrawPrimitive(PRIM_LINE_LIST, Vertices(lines), 1, 1, nullptr);
    EXPECT_EQ(WindowPixel(55, 5), 0u);
    EXPECT_EQ(WindowPixel(55, 30), Rgb(255, 255, 255));
    // Starting at vertex 4, two strip lines run down x = 70 from y 30 to 40 and then along y = 40
    // to x 80. Vertex 7's segment is outside the count.
    m_pGraphics->DrawPrimitive(PRIM_LINE_STRIP, Vertices(lines), 4, 2, nullptr);
    EXPECT_EQ(WindowPixel(70, 35), Rgb(255, 255, 255));
    EXPECT_EQ(WindowPixel(75, 40), Rgb(255, 255, 255));
    EXPECT_EQ(WindowPixel(80, 45), 0u); // the third line is not drawn
    const std::vector<CSpriteVertex> points = {{90.5f, 60.5f, 0, 1, white, 0, 0}, {95.5f, 60.5f, 0, 1, white, 0, 0}};
    // Start 1 with count 1 draws only the second point.
    m_pGraphics->DrawPrimitive(PRIM_POINT_LIST, Vertices(points), 1, 1, nullptr);
    EXPECT_EQ(WindowPixel(90, 60), 0u);
    EXPECT_EQ(WindowPixel(95, 60), Rgb(255, 255, 255));
}

TEST_F(OpenGLDraw, IndexedTrianglesStartAtTheirFirstIndexInEitherIndexSize)
{
    for (int format : {INDEX_FORMAT_16, INDEX_FORMAT_32})
    {
        SCOPED_TRACE(format);
        m_pGraphics->gClear(CLEAR_COLOR);
        // The indices name the triangles backwards: index triangle k draws vertex triangle 5 - k.
        ref_ptr<CIndexBuffer> indices = m_pGraphics->CreateIndexBuffer(format, 18, false);
        ASSERT_TRUE(indices->Lock());
        for (int k = 0; k < 6; ++k)
            for (int corner = 0; corner < 3; ++corner)
            {
                // Entry k * 3 + corner holds vertex (5 - k) * 3 + corner; for example, entry 0
                // holds 15.
                const uint32_t index = uint32_t((5 - k) * 3 + corner);
                if (format == INDEX_FORMAT_16)
                {
                    const uint16_t small = uint16_t(index);
                    // Indices are copied byte-wise at 2 bytes each for 16-bit buffers and 4 bytes
                    // each for 32-bit ones.
                    std::memcpy(static_cast<uint8_t*>(indices->GetLockedPointer()) + (k * 3 + corner) * 2, &small, 2);
                }
                else
                {
                    std::memcpy(static_cast<uint8_t*>(indices->GetLockedPointer()) + (k * 3 + corner) * 4, &index, 4);
                }
            }
        indices->Unlock();
        // (4, buffer, 2, 3): index triangles 2 to 4, the indices from the 6th on.
        m_pGraphics->DrawPrimitive(PRIM_TRIANGLE_LIST, Vertices(SixTriangles()), 2, 3, indices);
        // Index triangles 2, 3 and 4 name vertex triangles 3, 2 and 1, so only squares 1 to 3
        // light.
        EXPECT_EQ(TrianglesShown(), (std::vector<bool>{false, true, true, true, false, false}));
    }
}

TEST_F(OpenGLDraw, DrawsBeyondTheirBuffersAreRefused)
{
    const ref_ptr<CVertexBuffer> vertices = Vertices(SixTriangles());
    // A triangle list of 6 triangles fits; from triangle 4 on, 3 do not.
    m_pGraphics->DrawPrimitive(PRIM_TRIANGLE_LIST, vertices, 4, 3, nullptr);
    // A negative start, a zero count, a type value of 9 and a null vertex buffer are each expected
    // to draw nothing.
    m_pGraphics->DrawPrimitive(PRIM_TRIANGLE_LIST, vertices, -1, 2, nullptr);
    m_pGraphics->DrawPrimitive(PRIM_TRIANGLE_LIST, vertices, 0, 0, nullptr);
    m_pGraphics->DrawPrimitive(9, vertices, 0, 1, nullptr);
    m_pGraphics->DrawPrimitive(PRIM_TRIANGLE_LIST, nullptr, 0, 1, nullptr);
    EXPECT_EQ(TrianglesShown(), std::vector<bool>(6, false));

    // Indices that name vertices the buffer does not have, or more indices than there are.
    ref_ptr<CIndexBuffer> indices = m_pGraphics->CreateIndexBuffer(INDEX_FORMAT_16, 6, false);
    // Index 18 is one past the last of the buffer's 18 vertices (0..17).
    const uint16_t values[6] = {0, 1, 2, 3, 4, 18};
    std::memcpy(indices->GetLockedPointer(), values, sizeof(values));
    // Two triangles read index 5, which is 18. Starting at triangle 1 with a count of 2 needs
    // entries 3 to 8 of a 6-entry buffer.
    m_pGraphics->DrawPrimitive(PRIM_TRIANGLE_LIST, vertices, 0, 2, indices);
    m_pGraphics->DrawPrimitive(PRIM_TRIANGLE_LIST, vertices, 1, 2, indices);
    EXPECT_EQ(TrianglesShown(), std::vector<bool>(6, false));
    // One triangle uses only indices 0, 1 and 2, so vertex triangle 0 appears.
    m_pGraphics->DrawPrimitive(PRIM_TRIANGLE_LIST, vertices, 0, 1, indices);
    EXPECT_EQ(TrianglesShown(), (std::vector<bool>{true, false, false, false, false, false}));

    // A stride shorter than the format's fields.
    ref_ptr<CVertexBuffer> narrow = m_pGraphics->CreateVertexBuffer(6, 20, VERTEX_FORMAT_SPRITE, false);
    m_pGraphics->DrawPrimitive(PRIM_TRIANGLE_LIST, narrow, 0, 1, nullptr);

    // While a lock is open, the draw reads from the locked part.
    m_pGraphics->gClear(CLEAR_COLOR);
    // At 28 bytes per sprite vertex, offset 252 is vertex 9, the first vertex of triangle 3. The
    // draws below count triangles from there.
    vertices->Lock(3 * 3 * 28, 28 * 3, false);
    m_pGraphics->DrawPrimitive(PRIM_TRIANGLE_LIST, vertices, 0, 1, nullptr);
    m_pGraphics->DrawPrimitive(PRIM_TRIANGLE_LIST, vertices, 3, 1, nullptr); // only 3 triangles from there
    vertices->Unlock();
    // Only triangle 3 is drawn. Triangle 0 of the locked part is triangle 3 of the buffer, and the
    // draw from triangle 3 on is refused.
    EXPECT_EQ(TrianglesShown(), (std::vector<bool>{false, false, false, true, false, false}));
}

TEST_F(OpenGLDraw, OtherVertexFormatsFindTheirFields)
{
    // Position, normal, diffuse, specular, two coordinate sets: the diffuse colour must be read at
    // its own offset (28) and the specular one ignored without colour sum.
    struct SVertex
    {
        float x, y, z;
        float nx, ny, nz;
        uint32_t diffuse, specular;
        // The record is 48 bytes: two float triples, two packed colours and four texture
        // coordinates, with no padding.
        float u0, v0, u1, v1;
    };
    const int flags = VERTEX_POSITION | VERTEX_NORMAL | VERTEX_DIFFUSE | VERTEX_SPECULAR | VERTEX_TEXCOORD0 |
                      VERTEX_TEXCOORD1;
    const uint32_t diffuse = Colour(0xFF, 20, 140, 220);
    const uint32_t specular = Colour(0xFF, 255, 0, 0);
    const SVertex quad[4] = {{20, 20, 0, 0, 0, 1, diffuse, specular, 0, 0, 0, 0},
                             {40, 20, 0, 0, 0, 1, diffuse, specular, 1, 0, 1, 0},
                             {40, 40, 0, 0, 0, 1, diffuse, specular, 1, 1, 1, 1},
                             {20, 40, 0, 0, 0, 1, diffuse, specular, 0, 1, 0, 1}};
    ref_ptr<CVertexBuffer> buffer = m_pGraphics->CreateVertexBuffer(4, sizeof(SVertex), flags, false);
    buffer->Lock(0, sizeof(quad), true);
    std::memcpy(buffer->GetLockedPointer(), quad, sizeof(quad));
    buffer->Unlock();
    m_pGraphics->DrawPrimitive(PRIM_QUAD_LIST, buffer, 0, 1, nullptr);
    // The pixel must carry the diffuse colour alone, with no red from the specular field.
    EXPECT_EQ(WindowPixel(30, 30), Rgb(20, 140, 220));

    // Without a colour array, vertices draw white.
    struct SPlain
    {
        float x, y, z;
    };
    const SPlain plain[4] = {{50, 20, 0}, {70, 20, 0}, {70, 40, 0}, {50, 40, 0}};
    // This buffer declares only a position, so its 12-byte stride holds nothing but x, y and z.
    ref_ptr<CVertexBuffer> white = m_pGraphics->CreateVertexBuffer(4, sizeof(SPlain), VERTEX_POSITION, false);
    std::memcpy(white->GetLockedPointer(), plain, sizeof(plain));
    m_pGraphics->DrawPrimitive(PRIM_QUAD_LIST, white, 0, 1, nullptr);
    EXPECT_EQ(WindowPixel(60, 30), Rgb(255, 255, 255));
}

TEST_F(OpenGLDraw, ADepthClearWorksWhileDepthWritingIsOff)
{
    // The window from SetUp is replaced with a 64 x 64 one that requests 24 depth bits.
    Stop();
    m_pWindow = std::make_unique<Engine::CWindow>(&m_Application);
    m_pGraphics = std::make_unique<CGraphics_OGL>(m_pWindow.get());
    CParams params = WindowParams32(64, 64);
    params.m_nDepthBits = 24;
    ASSERT_TRUE(Start(params));
    // The depth mask is enabled before the raw clear, because glClear honours it. Filling depth
    // with 0.25 makes a working gClear show as 1.0.
    glDepthMask(GL_TRUE);
    glClearDepth(0.25);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    // gClear has to clear depth even though depth writing is off here.
    m_pGraphics->gSwitch(RS_DEPTH_WRITE, false);
    m_pGraphics->gClear(CLEAR_DEPTH);
    float depth = 0.0f;
    glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_FLOAT_EQ(depth, 1.0f);
    GLboolean writing = GL_TRUE;
    // Afterwards the write mask must still be off, so the clear must not leave depth writing
    // switched on.
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writing);
    EXPECT_EQ(writing, GL_FALSE);
}

} // namespace
