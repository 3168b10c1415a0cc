// Drawing particles: batching through the shared vertex buffer, texture switches, the quads'
// corners, colours and texture coordinates, limits, blending and three-dimensional billboards.

#include "particles/ZeltRender.h"

#include "tests/particles/EmitterFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace ZeltParticles;
using namespace ZeltTest;

namespace
{

using EC = CZeltParticleEmitter;
using CCall = CFakeDevice::CCall;

// Matches the 28-byte vertex the library writes: x, y, z, rhw, a packed colour, then u and v.
struct CVertex
{
    float m_fX, m_fY, m_fZ, m_fRhw;
    uint32_t m_nColor;
    float m_fU, m_fV;
};

std::vector<CVertex> Drawn(const CFakeDevice& device)
{
    // The recorded bytes are rounded down to whole vertices. With nothing drawn the memcpy is
    // skipped and the result is empty.
    std::vector<CVertex> vertices(device.m_Drawn.size() / sizeof(CVertex));
    if (!vertices.empty())
        std::memcpy(vertices.data(), device.m_Drawn.data(), vertices.size() * sizeof(CVertex));
    return vertices;
}

// A burst of `count` particles that live long and stand still.
ZeltWrite::SEmitter Burst(uint32_t count)
{
    ZeltWrite::SEmitter emitter = PlainEmitter();
    FirstLayer(emitter).m_nFlags = CZeltLayer::FLAG_BURST;
    FirstLayer(emitter).m_nBurstCount = count;
    // A life of 1000 outlives every test here, and no speed is set, so the particles stay where
    // they were placed.
    FirstLayer(emitter).m_Curves[CZeltLayer::LIFE] = ZeltWrite::Constant(1000);
    return emitter;
}

// Places the n-th new particle at (n, 0), angle 0.
struct CCounter
{
    int m_nBorn = 0;
    static void Callback(ParticleCreationRecord* record, void* context)
    {
        auto* counter = static_cast<CCounter*>(context);
        // x records the birth order. With size 0 every corner of a quad sits at that x, which lets
        // a test read back which particle was drawn.
        record->m_Position[0] = float(counter->m_nBorn++);
        record->m_Position[1] = record->m_Position[2] = 0;
        record->m_fAngle = 0;
    }
};

std::string MessageOf(const CZeltException& e) { return e.GetExceptionMessage() ? e.GetExceptionMessage() : ""; }

// One quad is 4 vertices x 28 bytes = 112 bytes.
constexpr int QUAD_BYTES = 4 * CZeltParticleLibrary::VERTEX_STRIDE;

} // namespace

TEST(ZeltRender, SixHundredParticlesGoOutAs512And88Quads)
{
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({Burst(600)});
    e.Move(0, 0.1f, 0, 0, 0, true);
    EXPECT_EQ(e.RenderAll(), 600);
    auto draws = f.m_Device.CallsOf(CCall::DRAW);
    ASSERT_EQ(draws.size(), 2u);
    // With 512 quads to a batch, 600 particles make a full batch from 0 and then a second batch of
    // 88 that starts over at 0.
    EXPECT_EQ(draws[0].m_nA, 0);
    EXPECT_EQ(draws[0].m_nB, 512);
    EXPECT_EQ(draws[1].m_nA, 0);
    EXPECT_EQ(draws[1].m_nB, 88);
    const auto& writes = f.m_Device.m_Buffers[0]->m_Writes;
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].m_nOffset, 0);
    EXPECT_EQ(writes[0].m_nCount, 512 * QUAD_BYTES);
    // Each batch that starts at the front of the buffer discards its old contents.
    EXPECT_TRUE(writes[0].m_bDiscard);
    EXPECT_EQ(writes[1].m_nOffset, 0);
    EXPECT_EQ(writes[1].m_nCount, 88 * QUAD_BYTES);
    EXPECT_TRUE(writes[1].m_bDiscard);
    // The write position counts vertices: 88 quads x 4 = 352.
    EXPECT_EQ(f.m_Library.WritePosition(), 352);
    EXPECT_EQ(f.m_Device.CallsOf(CCall::TEXTURE).size(), 1u); // one frame: one texture setting
}

TEST(ZeltRender, RendersAppendBehindEachOtherUntilTheBufferIsFull)
{
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({Burst(20)});
    e.Move(0, 0.1f, 0, 0, 0, true);
    e.RenderAll();
    e.RenderAll();
    // 2000 vertices is 500 quads, which leaves room for 12 of the 20.
    f.m_Library.WritePosition() = 2000; // 500 quads in: 12 fit
    e.RenderAll();
    auto draws = f.m_Device.CallsOf(CCall::DRAW);
    const auto& writes = f.m_Device.m_Buffers[0]->m_Writes;
    struct
    {
        int m_nFirst, m_nCount;
        bool m_bDiscard;
    } expected[] = {{0, 20, true}, {20, 20, false}, {500, 12, false}, {0, 8, true}};
    ASSERT_EQ(draws.size(), 4u);
    ASSERT_EQ(writes.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(draws[i].m_nA, expected[i].m_nFirst);
        EXPECT_EQ(draws[i].m_nB, expected[i].m_nCount);
        EXPECT_EQ(writes[i].m_nOffset, expected[i].m_nFirst * QUAD_BYTES);
        EXPECT_EQ(writes[i].m_nCount, expected[i].m_nCount * QUAD_BYTES);
        EXPECT_EQ(writes[i].m_bDiscard, expected[i].m_bDiscard);
    }
    EXPECT_EQ(f.m_Library.WritePosition(), 32);
}

TEST(ZeltRender, EveryChangeOfFrameFlushesAndSwitchesTheTexture)
{
    ZeltWrite::SShape shape = Shape(2, {{"frame0", 64, 64}, {"frame1", 64, 64}});
    ZeltWrite::SEmitter emitter = Burst(4);
    DrawShape(emitter, 2);
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({emitter}, {shape});
    e.Move(0, 0.1f, 0, 0, 0, true);
    auto particles = f.Particles();
    for (size_t i = 0; i < particles.size(); ++i)
        particles[i]->m_nFrame = i % 2 ? 0 : 1; // oldest first: 1, 0, 1, 0
    // The calls recorded by Load and Move are cleared, so only this render's calls are counted.
    f.m_Device.m_Calls.clear();
    EXPECT_EQ(e.RenderAll(), 4);
    std::vector<int> textures, draws;
    for (const CCall& call : f.m_Device.m_Calls)
        if (call.m_eKind == CCall::TEXTURE)
            textures.push_back(call.m_nA);
        else if (call.m_eKind == CCall::DRAW)
            draws.push_back(call.m_nB);
    // Each change of frame flushes the batch and sets the new texture, which gives four texture
    // calls and four one-quad draws.
    EXPECT_EQ(textures, (std::vector<int>{1, 0, 1, 0})); // the fake device's textures in creation order
    EXPECT_EQ(draws, (std::vector<int>{1, 1, 1, 1}));
    // The draw of a particle comes after the texture it needs.
    EXPECT_EQ(f.m_Device.m_Calls[1].m_eKind, CCall::TEXTURE);
}

TEST(ZeltRender, FaintAndDeadParticlesAreNotDrawn)
{
    struct
    {
        float m_fOpacity;
        bool m_bAlive;
        bool m_bDrawn;
    } cases[] = {{0.01f, true, false}, {0.0101f, true, true}, {0, true, false}, {1, false, false}, {1, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_fOpacity);
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({Burst(1)});
        e.Move(0, 0.1f, 0, 0, 0, true);
        f.Particles()[0]->m_fOpacity = c.m_fOpacity;
        f.Particles()[0]->m_bAlive = c.m_bAlive;
        EXPECT_EQ(e.RenderAll(), c.m_bDrawn ? 1 : 0);
        EXPECT_EQ(f.m_Device.CallsOf(CCall::DRAW).size(), c.m_bDrawn ? 1u : 0u);
    }
}

TEST(ZeltRender, ColoursPackedForBothChannelOrdersAndClamped)
{
    struct
    {
        float m_Color[4];
        uint32_t m_nStandard; // a r g b from the high byte
        uint32_t m_nSwapped;  // a b g r
    } cases[] = {
        {{1, 0, 0, 1}, 0xFFFF0000, 0xFF0000FF},
        {{0, 0.5f, 0.25f, 0.5f}, 0x80008040, 0x80408000},
        {{0.999f, 0.001f, 0.002f, 0}, 0x00FF0001, 0x000100FF}, // rounding to the nearest byte
        {{2, 1, 1, 1}, 0xFFFFFFFF, 0xFFFFFFFF},                // above 1: no spill into alpha
        {{1.5f, 0, 3, 0.5f}, 0x80FF00FF, 0x80FF00FF},
        {{-1, 0.5f, -0.2f, -3}, 0x00008000, 0x00008000}, // below 0: 0, no borrow
        {{NAN, 0, 0, 1}, 0xFF000000, 0xFF000000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_nStandard);
        EXPECT_EQ(CZeltLayerRenderer::PackColor(c.m_Color, false), c.m_nStandard);
        EXPECT_EQ(CZeltLayerRenderer::PackColor(c.m_Color, true), c.m_nSwapped);
    }
}

TEST(ZeltRender, DrawnColourMixesTheTintAndTheMultiplier)
{
    struct
    {
        const char* m_pName;
        float m_fTintBlend;
        float m_Multiplier[4];
        float m_fOpacity;
        bool m_bSwapped;
        uint32_t m_nExpected;
    } cases[] = {
        // curve red, tint blue: (0.75, 0, 0.25, 1)
        {"a quarter of the tint", 0.25f, {1, 1, 1, 1}, 1, false, 0xFFBF0040},
        {"the same, red low", 0.25f, {1, 1, 1, 1}, 1, true, 0xFF4000BF},
        {"curve colour", 0, {1, 1, 1, 1}, 1, false, 0xFFFF0000},
        {"tint colour", 1, {1, 1, 1, 1}, 1, false, 0xFF0000FF},
        {"opacity scales alpha", 0, {1, 1, 1, 1}, 0.5f, false, 0x80FF0000},
        {"a multiplier above 1 saturates", 0.25f, {4, 1, 8, 1}, 1, false, 0xFFFF00FF},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        ZeltWrite::SEmitter emitter = Burst(1);
        FirstLayer(emitter).m_Color.m_Keys = {{0, {1, 0, 0, 1}}};
        emitter.m_Curves[EC::TINT_BLEND] = ZeltWrite::Constant(c.m_fTintBlend);
        emitter.m_Tint[0] = 0;
        emitter.m_Tint[1] = 0;
        CEmitterFixture f;
        // The device's red-blue order decides which packing the emitter uses.
        f.m_Device.m_bSwappedRedBlue = c.m_bSwapped;
        CZeltParticleEmitter& e = f.Load({emitter});
        e.SetColorMultiplier(c.m_Multiplier[0], c.m_Multiplier[1], c.m_Multiplier[2], c.m_Multiplier[3]);
        e.Move(0, 0.1f, 0, 0, 0, true);
        // Opacity scales alpha only: 0.5 gives 0x80.
        f.Particles()[0]->m_fOpacity = c.m_fOpacity;
        e.RenderAll();
        auto vertices = Drawn(f.m_Device);
        ASSERT_EQ(vertices.size(), 4u);
        for (const CVertex& v : vertices)
            EXPECT_EQ(v.m_nColor, c.m_nExpected);
    }
}

TEST(ZeltRender, QuadCornersAndTextureCoordinates)
{
    struct
    {
        const char* m_pName;
        float m_fAngle;
        float m_Pivot[2];
        bool m_bFlipU, m_bFlipV;
        float m_fScale;
        float m_Offset[3];
        float m_fTranslate; // the output transform moves x by this
        float m_Corners[4][2];
        float m_UV[4][2];
    } cases[] = {
        {"plain", 0, {0, 0}, false, false, 1, {0, 0, 0}, 0,
         {{68, 34}, {132, 34}, {132, 66}, {68, 66}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"pivot", 0, {0.5f, -1}, false, false, 1, {0, 0, 0}, 0,
         {{52, 50}, {116, 50}, {116, 82}, {52, 82}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"flipped", 0, {0, 0}, true, true, 1, {0, 0, 0}, 0,
         {{68, 34}, {132, 34}, {132, 66}, {68, 66}}, {{1, 1}, {0, 1}, {0, 0}, {1, 0}}},
        {"turned a quarter", 1.5707964f, {0, 0}, false, false, 1, {0, 0, 0}, 0,
         {{116, 18}, {116, 82}, {84, 82}, {84, 18}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"scaled and offset", 0, {0, 0}, false, false, 2, {10, 20, 3}, 0,
         {{146, 88}, {274, 88}, {274, 152}, {146, 152}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"transformed", 0, {0, 0}, false, false, 1, {0, 0, 0}, 1000,
         {{1068, 34}, {1132, 34}, {1132, 66}, {1068, 66}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
    };
    ZeltWrite::SShape shape = Shape(1, {{"frame", 64, 32}});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        ZeltWrite::SEmitter emitter = Burst(1);
        DrawShape(emitter, 1);
        ZeltWrite::SLayer& layer = FirstLayer(emitter);
        layer.m_Curves[CZeltLayer::SIZE] = ZeltWrite::Constant(0.5f); // half extents 32 x 16
        layer.m_Pivot[0] = c.m_Pivot[0];
        layer.m_Pivot[1] = c.m_Pivot[1];
        layer.m_bFlipU = c.m_bFlipU;
        layer.m_bFlipV = c.m_bFlipV;
        // A fixed rotation of 0 leaves the angle set on the particle below to decide how the quad
        // turns.
        layer.m_nRotationMode = CZeltLayer::ROTATE_FIXED;
        layer.m_nRotationAngle = 0;
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({emitter}, {shape});
        e.Move(0, 0.1f, 100, 50, 0, true);
        f.Particles()[0]->m_fAngle = c.m_fAngle;
        e.SetScale(c.m_fScale);
        e.SetOffset(c.m_Offset[0], c.m_Offset[1], c.m_Offset[2]);
        // A 3 x 4 matrix whose last column translates. Only x moves here.
        const float transform[3][4] = {{1, 0, 0, c.m_fTranslate}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        e.SetTransform(transform);
        EXPECT_EQ(e.RenderAll(), 1);
        auto vertices = Drawn(f.m_Device);
        ASSERT_EQ(vertices.size(), 4u);
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR(vertices[size_t(i)].m_fX, c.m_Corners[i][0], 1e-3f);
            EXPECT_NEAR(vertices[size_t(i)].m_fY, c.m_Corners[i][1], 1e-3f);
            EXPECT_EQ(vertices[size_t(i)].m_fZ, c.m_Offset[2]);
            EXPECT_EQ(vertices[size_t(i)].m_fRhw, 1);
            EXPECT_EQ(vertices[size_t(i)].m_fU, c.m_UV[i][0]);
            EXPECT_EQ(vertices[size_t(i)].m_fV, c.m_UV[i][1]);
        }
    }
}

TEST(ZeltRender, AttachFactorPullsQuadsToTheMovingEmitter)
{
    struct
    {
        float m_fFactor;
        float m_fX; // the particle stays at 10, the emitter moves from 0 to 40
    } cases[] = {{0, 10}, {1, 50}, {0.5f, 30}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_fFactor);
        ZeltWrite::SEmitter emitter = Burst(1);
        FirstLayer(emitter).m_fAttachFactor = c.m_fFactor;
        // Size 0 puts corner 0 exactly on the particle's drawn position.
        FirstLayer(emitter).m_Curves[CZeltLayer::SIZE] = ZeltWrite::Constant(0);
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({emitter});
        CCounter counter;
        counter.m_nBorn = 10;
        e.SetCreationCallback(&CCounter::Callback, &counter);
        e.Move(0, 0.1f, 0, 0, 0, true); // born 10 from the emitter
        e.Move(0.1f, 0.1f, 40, 0, 0, true);
        e.RenderAll();
        auto vertices = Drawn(f.m_Device);
        ASSERT_EQ(vertices.size(), 4u);
        EXPECT_FLOAT_EQ(vertices[0].m_fX, c.m_fX);
    }
}

TEST(ZeltRender, ALimitDrawsTheNewestOrARandomShare)
{
    struct
    {
        const char* m_pName;
        bool m_bNewestFirst, m_bAdditive;
        int m_nLimit;
        std::vector<float> m_Expected; // the particles' birth numbers in drawing order
    } cases[] = {
        {"all, oldest first", false, false, -1, {0, 1, 2, 3, 4, 5}},
        {"all, newest first", true, false, -1, {5, 4, 3, 2, 1, 0}},
        {"additive layers draw oldest first", true, true, -1, {0, 1, 2, 3, 4, 5}},
        {"the newest three, oldest first", false, false, 3, {3, 4, 5}},
        {"the newest three, newest first", true, false, 3, {5, 4, 3}},
        {"a limit above the count", false, false, 50, {0, 1, 2, 3, 4, 5}},
        {"none", false, false, 0, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        ZeltWrite::SEmitter emitter = Burst(6);
        FirstLayer(emitter).m_bDrawNewestFirst = c.m_bNewestFirst;
        FirstLayer(emitter).m_bAdditive = c.m_bAdditive;
        FirstLayer(emitter).m_Curves[CZeltLayer::SIZE] = ZeltWrite::Constant(0);
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({emitter});
        CCounter counter;
        e.SetCreationCallback(&CCounter::Callback, &counter);
        e.Move(0, 0.1f, 0, 0, 0, true);
        // The second argument false selects the ordered limit rather than a random share.
        EXPECT_EQ(e.Render(c.m_nLimit, false), int(c.m_Expected.size()));
        auto vertices = Drawn(f.m_Device);
        std::vector<float> order;
        for (size_t v = 0; v < vertices.size(); v += 4)
            order.push_back(vertices[v].m_fX);
        EXPECT_EQ(order, c.m_Expected);
    }

    // A random share: each particle drawn when a draw of the engine's generator modulo the count
    // is below the limit.
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({Burst(40)});
    e.Move(0, 0.1f, 0, 0, 0, true);
    // The seed replays the engine generator's draws, one per particle in order.
    CSeededGenerator generator(5);
    int expected = 0;
    for (int i = 0; i < 40; ++i)
        expected += generator.Next() % 40 < 10 ? 1 : 0;
    EXPECT_EQ(e.Render(10, true), expected);
    EXPECT_EQ(e.Render(40, true), 40); // a limit not below the count draws everything
}

TEST(ZeltRender, BlendFactorsByLayer)
{
    struct
    {
        bool m_bAdditive, m_bSourceAlpha;
        int m_nSource, m_nDestination;
    } cases[] = {
        {false, false, ZeltGraphics::BLEND_ONE, ZeltGraphics::BLEND_INV_SRC_ALPHA},
        {true, false, ZeltGraphics::BLEND_ONE, ZeltGraphics::BLEND_ONE},
        {false, true, ZeltGraphics::BLEND_SRC_ALPHA, ZeltGraphics::BLEND_INV_SRC_ALPHA},
        {true, true, ZeltGraphics::BLEND_SRC_ALPHA, ZeltGraphics::BLEND_ONE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_nSource * 10 + c.m_nDestination);
        ZeltWrite::SEmitter emitter = Burst(1);
        FirstLayer(emitter).m_bAdditive = c.m_bAdditive;
        FirstLayer(emitter).m_bSourceAlpha = c.m_bSourceAlpha;
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({emitter});
        e.Move(0, 0.1f, 0, 0, 0, true);
        e.RenderAll();
        auto blends = f.m_Device.CallsOf(CCall::BLEND_FUNC);
        ASSERT_EQ(blends.size(), 1u);
        EXPECT_EQ(blends[0].m_nA, c.m_nSource);
        EXPECT_EQ(blends[0].m_nB, c.m_nDestination);
        EXPECT_FALSE(f.m_Device.m_bBlendOff);
        // Blending stays on, with alpha blending set, for every combination.
        EXPECT_TRUE(f.m_Device.m_bBlendAlpha);
    }
}

TEST(ZeltRender, AttachedEmittersDrawFirstAndShareTheLimit)
{
    ZeltWrite::SEmitter sub = Burst(3);
    sub.m_Name = "sub";
    FirstLayer(sub).m_Curves[CZeltLayer::SIZE] = ZeltWrite::Constant(0);
    ZeltWrite::SEmitter emitter = Burst(1);
    // The sub-emitter is given no trigger, yet its three particles exist right after the first
    // Move alongside the carrier.
    FirstLayer(emitter).m_SubEmitters.push_back(sub);
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({emitter});
    e.Move(0, 0.1f, 0, 0, 0, true);
    ASSERT_EQ(e.GetParticleCount(), 4);
    EXPECT_EQ(e.RenderAll(), 4);
    auto vertices = Drawn(f.m_Device);
    ASSERT_EQ(vertices.size(), 16u);
    // Size 0 collapses the sub-emitter's quads, so their first and fourth corners match. The
    // carrier's quad, drawn last, has width.
    EXPECT_EQ(vertices[0].m_fX, vertices[3].m_fX); // the sub-emitter's quads of size 0 come first
    EXPECT_NE(vertices[12].m_fX, vertices[13].m_fX);
    // A limit of 2 over 4 particles: the attached emitter gets 2 x 3 / 4 = 1.
    EXPECT_EQ(e.Render(2, false), 2);
    EXPECT_EQ(e.Render(0, false), 0);
    // A dead particle is not drawn; its attached emitter is.
    f.Particles()[0]->m_bAlive = false;
    EXPECT_EQ(e.RenderAll(), 3);
}

TEST(ZeltRender, DrawingFailuresAreReported)
{
    {
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({Burst(2)});
        e.Move(0, 0.1f, 0, 0, 0, true);
        // The buffer's write fails with -7.
        f.m_Device.m_Buffers[0]->m_nWriteResult = -7;
        try
        {
            e.RenderAll();
            ADD_FAILURE() << "drawn";
        }
        catch (const ZeltGraphics::CZeltGraphicsException& error)
        {
            EXPECT_EQ(MessageOf(error), "Can't copy data to particles vertex buffer");
            EXPECT_EQ(error.GetResultCode(), -7);
        }
        // The failed write stops the render before any draw call.
        EXPECT_TRUE(f.m_Device.CallsOf(CCall::DRAW).empty());
    }
    {
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({Burst(2)});
        e.Move(0, 0.1f, 0, 0, 0, true);
        // After Done the library has no vertex buffer, so rendering throws.
        f.m_Library.Done();
        EXPECT_THROW(e.RenderAll(), CZeltException);
    }
}

TEST(ZeltRender, ThreeDimensionalBillboardsFollowTheLayerOrientation)
{
    // The matrix sends x to -y and y to x.
    const float turned[3][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}}; // a quarter turn about z
    struct
    {
        const char* m_pName;
        int m_nMode;
        float m_Angles[3];
        float m_U[3], m_V[3]; // unit axes of the quad
    } cases[] = {
        {"mode 1 without own orientation: the matrix", 1, {0, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
        {"own orientation alone", 0, {0, 0, 1.5707964f}, {0, -1, 0}, {1, 0, 0}},
        {"own orientation times the matrix", 1, {0, 0, 1.5707964f}, {1, 0, 0}, {0, 1, 0}},
        {"own orientation about x", 0, {1.5707964f, 0, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        ZeltWrite::SEmitter emitter = Burst(1);
        emitter.m_n3DFlags = 1;
        ZeltWrite::SLayer& layer = FirstLayer(emitter);
        layer.m_nOrientationMode = c.m_nMode;
        std::copy(c.m_Angles, c.m_Angles + 3, layer.m_Orientation);
        layer.m_nRotationMode = CZeltLayer::ROTATE_FIXED;
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({emitter});
        e.SetMatrix(turned);
        e.Move(0, 0.1f, 0, 0, 0, true);
        e.RenderAll();
        auto vertices = Drawn(f.m_Device);
        ASSERT_EQ(vertices.size(), 4u);
        // Corner 2 - corner 1 = 2U, corner 4 - corner 1 = 2V; half extents 64.
        float u[3] = {vertices[1].m_fX - vertices[0].m_fX, vertices[1].m_fY - vertices[0].m_fY,
                      vertices[1].m_fZ - vertices[0].m_fZ};
        float v[3] = {vertices[3].m_fX - vertices[0].m_fX, vertices[3].m_fY - vertices[0].m_fY,
                      vertices[3].m_fZ - vertices[0].m_fZ};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(u[i], 128 * c.m_U[i], 1e-3f) << i;
            EXPECT_NEAR(v[i], 128 * c.m_V[i], 1e-3f) << i;
        }
        EXPECT_EQ(vertices[0].m_fV, 1); // three-dimensional layers turn v over
    }
}

TEST(ZeltRender, MeshParticlesSetTheirTransform)
{
    ZeltWrite::SFile file;
    ZeltWrite::SGeomObject object;
    object.m_nID = 1;
    file.m_Objects.push_back(object);
    // Mesh reference 10 points at object 1 and carries the scale (1, 2, 3) used below.
    file.m_MeshReferences = {{10, 1, {1, 2, 3}}};
    ZeltWrite::SEmitter emitter = Burst(1);
    emitter.m_n3DFlags = 1;
    FirstLayer(emitter).m_nOrientationMode = 1;
    FirstLayer(emitter).m_Meshes = {{10, 1, 2, false}};
    FirstLayer(emitter).m_Curves[CZeltLayer::SIZE] = ZeltWrite::Constant(0);
    file.m_Emitters = {emitter};
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load(file);
    // The burst particle is born at the emitter origin (7, 8, 9), which becomes the translation
    // column.
    e.Move(0, 0.1f, 7, 8, 9, true);
    e.RenderAll();
    auto transforms = f.m_Device.CallsOf(CCall::TRANSFORM);
    ASSERT_EQ(transforms.size(), 2u);
    // No random orientation: scaled by 2 x (1, 2, 3), placed at the particle.
    const float expected[3][4] = {{2, 0, 0, 7}, {0, 4, 0, 8}, {0, 0, 6, 9}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(transforms[0].m_Matrix[r][c], expected[r][c], 1e-5f) << r << c;
    // A second transform follows the mesh, with 1 on the diagonal and no translation.
    EXPECT_EQ(transforms[1].m_Matrix[0][0], 1);
    EXPECT_EQ(transforms[1].m_Matrix[0][3], 0);
    EXPECT_EQ(Drawn(f.m_Device).size(), 4u); // and its quad
}
