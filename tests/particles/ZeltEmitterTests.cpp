// Running emitters made from definitions: what they copy, what they share, their settings and the
// bounding radius of a definition.

#include "tests/particles/EmitterFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace ZeltParticles;
using namespace ZeltTest;

namespace
{

using EC = CZeltParticleEmitter;

// Returns an empty string when the exception carries no message, so no std::string is built from a
// null pointer.
std::string MessageOf(const CZeltException& e) { return e.GetExceptionMessage() ? e.GetExceptionMessage() : ""; }

} // namespace

// Lookup is exact: a different case, a trailing space, an empty name or format directives all
// miss, and each is echoed literally in the message.
TEST(ZeltEmitter, CreateEmitterFindsTheDefinitionByExactName)
{
    ZeltWrite::SEmitter emitter = PlainEmitter();
    emitter.m_Name = "Smoke";
    emitter.m_Tint[1] = 0.25f;
    emitter.m_Wind[0] = 3;
    emitter.m_fTimeOffset = 1.5f;
    CEmitterFixture f;
    f.Load({emitter});
    const IZeltFile& file = *f.m_pFile;
    for (const char* missing : {"smoke", "Smoke ", "", "%s%s%n"})
    {
        try
        {
            // The temporary unique_ptr deletes any emitter that is unexpectedly returned before
            // the failure is reported.
            std::unique_ptr<IZeltParticleEmitter>(f.m_pFile->CreateEmitter(missing));
            ADD_FAILURE() << missing;
        }
        catch (const CZeltException& e)
        {
            EXPECT_EQ(MessageOf(e), std::string("Unable to find Zelt emitter '") + missing + "'");
        }
    }
    CZeltParticleEmitter& instance = f.Emitter();
    const IZeltParticleEmitter* definition = file.GetEmitter(0);
    EXPECT_EQ(&instance.Def(), definition);
    // The instance reports a null name while its definition answers "Smoke".
    EXPECT_EQ(instance.GetName(), nullptr);
    EXPECT_STREQ(definition->GetName(), "Smoke");
    EXPECT_EQ(instance.GetTimeOffset(), 1.5f);
    EXPECT_EQ(instance.GetTimeScale(), 50);
    float r, g, b, a;
    instance.GetColor(r, g, b, a);
    EXPECT_EQ(g, 0.25f);
    instance.GetColorMultiplier(r, g, b, a);
    // The multiplier starts at 1 in each of the four channels, so the sum is 4.
    EXPECT_EQ(r + g + b + a, 4);
    float x, y, z;
    instance.GetWind(x, y, z);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(z, 0);
    // An instance's settings are its own.
    instance.SetColor(1, 0, 0, 1);
    instance.SetWind(0, 9, 0);
    definition->GetColor(r, g, b, a);
    EXPECT_EQ(g, 0.25f);
    definition->GetWind(x, y, z);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(instance.GetLayerCount(), 1);
    // The instance's layer refers back to the definition's layer object instead of a copy of it.
    EXPECT_EQ(&instance.GetLayer(0).Def(), static_cast<const EC*>(definition)->m_Layers[0].get());
}

TEST(ZeltEmitter, SettingsReadBack)
{
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({PlainEmitter()});
    e.SetOffset(1, 2, 3);
    float x, y, z;
    e.GetOffset(x, y, z);
    // The weights put each axis in its own digit: 1 + 2×10 + 3×100 = 321, so swapped axes would
    // show.
    EXPECT_EQ(x + y * 10 + z * 100, 321);
    EXPECT_EQ(e.GetOffsetVector().z, 3);
    e.SetScale(2.5f);
    EXPECT_EQ(e.GetScale(), 2.5f);
    e.SetUserData(0xDEADBEEF);
    EXPECT_EQ(e.GetUserData(), 0xDEADBEEFu);
    e.SetColorMultiplier(0.5f, 1, 1, 0.25f);
    float r, g, b, a;
    e.GetColorMultiplier(r, g, b, a);
    EXPECT_EQ(r, 0.5f);
    EXPECT_EQ(a, 0.25f);

    const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    const float moved[3][4] = {{1, 0, 0, 5}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    EXPECT_TRUE(e.HasIdentityTransform());
    e.SetTransform(moved);
    EXPECT_FALSE(e.HasIdentityTransform());
    e.SetTransform(identity);
    EXPECT_TRUE(e.HasIdentityTransform());

    // The plain emitter's rate is 0, so no layer is active before anything moves.
    EXPECT_FALSE(e.AnyLayerActive());
    ZeltWrite::SEmitter immortal = PlainEmitter();
    immortal.m_Layers.push_back(immortal.m_Layers[0]);
    immortal.m_Layers[1].m_nFlags = CZeltLayer::FLAG_IMMORTAL;
    // The second layer carries FLAG_IMMORTAL, which alone makes the freshly loaded instance report
    // an active layer.
    EXPECT_TRUE(f.Load({immortal}).AnyLayerActive());
}

TEST(ZeltEmitter, SetMatrixReachesTheEmittersAttachedToParticles)
{
    ZeltWrite::SEmitter emitter = PlainEmitter();
    // A rate of 1 lets a single Move give birth to the particle that carries the sub-emitter.
    FirstLayer(emitter).m_Curves[CZeltLayer::RATE] = ZeltWrite::Constant(1);
    ZeltWrite::SEmitter sub = PlainEmitter();
    sub.m_Name = "sub";
    FirstLayer(emitter).m_SubEmitters.push_back(sub);
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({emitter});
    e.Move(0, 1, 0, 0, 0, true);
    ASSERT_EQ(f.Particles()[0]->m_Attached.size(), 1u);
    // The 3×3 part is a quarter-turn about z and the last column is a translation; only the 3×3
    // part is compared against GetRotation.
    const float matrix[3][4] = {{0, 1, 0, 9}, {-1, 0, 0, 9}, {0, 0, 1, 9}};
    e.SetMatrix(matrix);
    const CZeltParticleEmitter* attached = f.Particles()[0]->m_Attached[0].m_pEmitter;
    for (const CZeltParticleEmitter* target : {static_cast<const CZeltParticleEmitter*>(&e), attached})
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(target->GetRotation()[r][c], matrix[r][c]);
}

namespace
{

// A deflector that never reports a hit; it is used only to test registration.
struct CWall : IZeltDeflector
{
    bool Collide(const float*, const float*, const float*, float, CZeltCollision&) override { return false; }
};

} // namespace

TEST(ZeltEmitter, DeflectorsOfAnInstanceLeaveTheDefinitionAlone)
{
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({PlainEmitter()});
    CWall walls[5];
    for (CWall& wall : walls)
        e.AddDeflector(&wall);
    // All five are kept, in the order they were added.
    ASSERT_EQ(e.GetDeflectors().size(), 5u);
    EXPECT_EQ(e.GetDeflectors()[4], &walls[4]);
    // The definition's own list stays empty.
    EXPECT_TRUE(e.Def().GetDeflectors().empty());
}

// The bounding radius of a definition: the spawn shape's extent plus the largest particle size
// times its largest scale, in units of the frame.
TEST(ZeltEmitter, BoundingRadiusOfADefinition)
{
    // Frame 0 is 16 by 40, so its larger side is 40; frame 1, at 100 by 100, must play no part.
    // Without a shape the expected values use 64.
    ZeltWrite::SShape shape = Shape(5, {{"", 16, 40}, {"", 100, 100}}); // frame 0 gives the size
    struct
    {
        const char* m_pName;
        int m_nShapeType;
        float m_fShapeSize; // largest key of two
        float m_fSize, m_fSizeVariation, m_fSizeOverLife, m_fSizeScale, m_fZoom;
        bool m_bShape;
        float m_fExpected;
    } cases[] = {
        {"point, default frame", EC::SHAPE_POINT, 30, 1, 0, 1, 1, 1, false, 64},
        {"line", EC::SHAPE_LINE, 30, 1, 0, 1, 1, 1, false, 30 + 64},
        {"circle of negative size", EC::SHAPE_CIRCLE, -30, 1, 0, 1, 1, 1, false, 30 + 64},
        {"scales multiply", EC::SHAPE_POINT, 0, 0.5f, 0, 2, 3, 0.5f, false, 0.5f * 2 * 3 * 0.5f * 64},
        {"variation up to 1", EC::SHAPE_POINT, 0, 1, 0.5f, 1, 1, 1, false, 1.5f * 64},
        {"variation above 1", EC::SHAPE_POINT, 0, 1, 3, 1, 1, 1, false, 6 * 64},
        {"the shape's larger side", EC::SHAPE_CIRCLE, 10, 2, 0, 1, 1, 1, true, 10 + 2 * 40},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        ZeltWrite::SEmitter emitter = PlainEmitter();
        emitter.m_nShapeType = c.m_nShapeType;
        // The keys sit at half and full size, so the radius takes the larger magnitude. For -30
        // the keys are -15 and -30, which counts as 30.
        emitter.m_Curves[EC::SHAPE_SIZE] = {{{0, c.m_fShapeSize / 2}, {10, c.m_fShapeSize}}, false};
        // Keys at full and a quarter of the scale, so the full scale is what counts.
        emitter.m_Curves[EC::SIZE_SCALE] = {{{0, c.m_fSizeScale}, {10, c.m_fSizeScale / 4}}, false};
        emitter.m_Curves[EC::PARTICLE_ZOOM] = ZeltWrite::Constant(c.m_fZoom);
        ZeltWrite::SLayer& layer = FirstLayer(emitter);
        layer.m_Curves[CZeltLayer::SIZE] = ZeltWrite::Constant(c.m_fSize);
        layer.m_Curves[CZeltLayer::SIZE_VARIATION] = ZeltWrite::Constant(c.m_fSizeVariation);
        layer.m_Curves[CZeltLayer::SIZE_OVER_LIFE] = {{{0, c.m_fSizeOverLife}, {1, 0}}, false};
        layer.m_bHasShape = c.m_bShape;
        layer.m_nShapeID = 5;
        // A second, smaller layer does not add to the radius.
        ZeltWrite::SLayer small = layer;
        small.m_Curves[CZeltLayer::SIZE] = ZeltWrite::Constant(c.m_fSize / 10);
        emitter.m_Layers.push_back(small);
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({emitter}, {shape});
        // Both the definition and the instance give the same radius. For the last case: a shape
        // extent of 10 plus size 2 × side 40 = 90.
        EXPECT_FLOAT_EQ(f.m_pFile->GetEmitter(0)->GetBoundingRadius(), c.m_fExpected);
        EXPECT_FLOAT_EQ(e.GetBoundingRadius(), c.m_fExpected);
    }
}
