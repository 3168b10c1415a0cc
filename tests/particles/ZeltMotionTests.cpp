// Particle life and motion: ageing, death in two stages with sub-emitters, over-life curves,
// colours, shape frames, and the motion step (speed, wind, weight, noise, orbit, attraction,
// deflectors).

#include "tests/particles/EmitterFixture.h"

#include "engine/core/Noise.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZeltParticles;
using namespace ZeltTest;

namespace
{

using EC = CZeltParticleEmitter;

// A burst of `count` particles at the first Move, with the given life.
ZeltWrite::SEmitter Single(float life = 50, uint32_t count = 1)
{
    // Flags are replaced, not or-ed, so the first layer ends up with FLAG_BURST and nothing else.
    ZeltWrite::SEmitter emitter = PlainEmitter();
    FirstLayer(emitter).m_nFlags = CZeltLayer::FLAG_BURST;
    FirstLayer(emitter).m_nBurstCount = count;
    // The tests read life as 50 to the second: Single(25) lives half a second and Single(5) a
    // tenth.
    FirstLayer(emitter).m_Curves[CZeltLayer::LIFE] = ZeltWrite::Constant(life);
    return emitter;
}

// A particle of half a second's life carrying `sub` (named `name`, started by `trigger`).
ZeltWrite::SEmitter Carrying(ZeltWrite::SEmitter sub, const char* name, uint32_t trigger)
{
    // The sub-emitter is taken by value and copied into the layer's list, so the caller's SEmitter
    // is left as it was.
    sub.m_Name = name;
    sub.m_nTrigger = trigger;
    // A life of 25 gives a carrier that dies half a second after its birth, which the sub-emitter
    // tests time their steps against.
    ZeltWrite::SEmitter emitter = Single(25);
    FirstLayer(emitter).m_SubEmitters.push_back(sub);
    return emitter;
}

// Places every new particle at (x, y) relative to the origin, pointing along +x.
struct CPlace
{
    float m_fX, m_fY;
    // Matches the creation-callback signature. `context` is the CPlace given to
    // SetCreationCallback, so that object must outlive every Move that can create particles.
    static void Callback(ParticleCreationRecord* record, void* context)
    {
        auto* place = static_cast<CPlace*>(context);
        // The offsets are added to the record's origin, so a moved emitter still places the
        // particle relative to itself.
        record->m_Position[0] = record->m_Origin[0] + place->m_fX;
        record->m_Position[1] = record->m_Origin[1] + place->m_fY;
        // A unit +x direction and a zero angle let the motion tests predict the position from
        // speed, wind and step alone.
        record->m_Direction[0] = 1;
        record->m_Direction[1] = record->m_Direction[2] = 0;
        record->m_fAngle = 0;
    }
};

} // namespace

TEST(ZeltLife, AParticleDiesAtTheEndOfItsLifeAndGoesAtTheNextUpdate)
{
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({Single(25)});
    // Born at 1 s with a life of half a second, so its end falls at exactly 1.5 s.
    e.Move(1, 1, 0, 0, 0, true); // born at 1 s, half a second to live
    ASSERT_EQ(e.GetParticleCount(), 1);
    CZeltParticle* p = f.Particles()[0];
    e.Move(1.49f, 0.01f, 0, 0, 0, false);
    EXPECT_TRUE(p->m_bAlive);
    // At 1.5 s the age equals the life, so the particle dies in this update but stays in the list
    // and is still counted.
    e.Move(1.5f, 0.01f, 0, 0, 0, false);
    EXPECT_FALSE(p->m_bAlive);
    EXPECT_EQ(e.GetParticleCount(), 1); // dead, still counted
    EXPECT_TRUE(e.HasParticles());
    // Removal waits for the update after death, so this is where the count first drops to 0.
    e.Move(1.51f, 0.01f, 0, 0, 0, false);
    EXPECT_EQ(e.GetParticleCount(), 0);
    EXPECT_FALSE(e.HasParticles());
}

TEST(ZeltLife, ALifeOfZeroEndsAtTheFirstUpdate)
{
    ZeltWrite::SEmitter emitter = Single(0);
    // The life is 0 and only its variation is 0.5: the particle is still created, and it is
    // already dead when the creating update ends.
    FirstLayer(emitter).m_Curves[CZeltLayer::LIFE_VARIATION] = ZeltWrite::Constant(0.5f); // still emits
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({emitter});
    e.Move(0, 1, 0, 0, 0, true);
    ASSERT_EQ(e.GetParticleCount(), 1);
    EXPECT_FALSE(f.Particles()[0]->m_bAlive);
    // One more update removes the dead particle, the same two-stage rule as above.
    e.Move(1, 0.5f, 0, 0, 0, false);
    EXPECT_EQ(e.GetParticleCount(), 0);
}

TEST(ZeltLife, OnDeathSubEmitterHoldsItsParticleUntilItIsDone)
{
    // Three sparks of a tenth of a second.
    ZeltWrite::SEmitter emitter = Carrying(Single(5, 3), "sparks", CZeltParticleEmitter::TRIGGER_ON_DEATH);
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({emitter});
    e.Move(1, 1, 0, 0, 0, true);
    CZeltParticle* p = f.Particles()[0];
    EXPECT_TRUE(p->m_Attached.empty()); // nothing attached while it lives
    // The emitter moves to x = 4 in the death update. On-death sub-emitters are attached only
    // here, with the update's time (1.5) as their attach time.
    e.Move(1.5f, 0.05f, 4, 0, 0, false);
    ASSERT_FALSE(p->m_bAlive);
    ASSERT_EQ(p->m_Attached.size(), 1u);
    CZeltParticleEmitter* sparks = p->m_Attached[0].m_pEmitter;
    EXPECT_EQ(p->m_Attached[0].m_fAttachTime, 1.5f);
    // A sub-emitter reports the top emitter as its root, and the root's count includes the
    // sub-emitter's particles: 1 + 3 = 4.
    EXPECT_EQ(&sparks->GetRoot(), &e);
    EXPECT_EQ(sparks->GetParticleCount(), 3); // burst at once, where the particle is
    EXPECT_EQ(e.GetParticleCount(), 4);
    // The sparks die at 1.6 and go at 1.65, after their particle has looked at them: the
    // particle goes at the update after that.
    for (float time : {1.55f, 1.6f, 1.65f})
    {
        // The sparks are born at 1.5 and die at 1.6 (a tenth of a second later), and they are
        // removed at 1.65. The carrier checks its attached emitter before they are removed, so it
        // is still listed after each of these three updates.
        e.Move(time, 0.05f, 0, 0, 0, false);
        EXPECT_EQ(f.Particles().size(), 1u) << time;
    }
    EXPECT_EQ(e.GetParticleCount(), 1);
    // Only at 1.7, after its sparks have gone, is the carrier itself removed.
    e.Move(1.7f, 0.05f, 0, 0, 0, false);
    EXPECT_EQ(e.GetParticleCount(), 0);
    EXPECT_FALSE(e.HasParticles());
}

TEST(ZeltLife, WhileAliveSubEmitterStopsAtDeathAndItsParticleWaits)
{
    ZeltWrite::SEmitter sub = Single(5);
    // Clearing the flags drops the burst, so the trail emits at its rate instead: 20 a second is
    // one spark per 0.05 s step.
    FirstLayer(sub).m_nFlags = 0;
    FirstLayer(sub).m_Curves[CZeltLayer::RATE] = ZeltWrite::Constant(20); // one a step of 0.05 s
    ZeltWrite::SEmitter emitter = Carrying(sub, "trail", CZeltParticleEmitter::TRIGGER_WHILE_ALIVE);
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({emitter});
    // A while-alive sub-emitter is attached at birth and moved in that same update, so it already
    // holds one spark.
    e.Move(1, 0.05f, 0, 0, 0, true);
    CZeltParticle* p = f.Particles()[0];
    ASSERT_EQ(p->m_Attached.size(), 1u);
    CZeltParticleEmitter* trail = p->m_Attached[0].m_pEmitter;
    EXPECT_TRUE(trail->IsEmitting());
    EXPECT_EQ(trail->GetParticleCount(), 1); // moved with the particle in the same update
    e.Move(1.25f, 0.05f, 0, 0, 0, false);
    EXPECT_GT(trail->GetParticleCount(), 0);
    // The root's count is the carrier plus every trail spark.
    EXPECT_EQ(e.GetParticleCount(), 1 + trail->GetParticleCount());
    // The carrier's death stops the trail's emission, but the trail's existing sparks live on.
    e.Move(1.5f, 0.05f, 0, 0, 0, false); // death: the trail stops emitting
    EXPECT_FALSE(p->m_bAlive);
    EXPECT_FALSE(trail->IsEmitting());
    int count = e.GetParticleCount();
    e.Move(1.55f, 0.05f, 0, 0, 0, false);
    EXPECT_LE(e.GetParticleCount(), count); // no new sparks
    // Its sparks live a tenth of a second: then the trail is empty and the particle goes.
    e.Move(1.7f, 0.05f, 0, 0, 0, false);
    e.Move(1.75f, 0.05f, 0, 0, 0, false);
    e.Move(1.8f, 0.05f, 0, 0, 0, false);
    EXPECT_EQ(e.GetParticleCount(), 0);
}

TEST(ZeltLife, ADeadParticleWaitsATenthOfASecondForAnEmitterAttachedAtItsDeath)
{
    // The sub-emitter emits nothing.
    ZeltWrite::SEmitter emitter = Carrying(PlainEmitter(), "quiet", CZeltParticleEmitter::TRIGGER_ON_DEATH);
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({emitter});
    e.Move(1, 1, 0, 0, 0, true);
    // The quiet emitter never has particles. Even so, the dead carrier is held until a tenth of a
    // second after the 1.5 attach time: still counted at 1.59, gone at 1.61.
    e.Move(1.5f, 0.01f, 0, 0, 0, false); // death, the emitter attached at 1.5
    EXPECT_EQ(e.GetParticleCount(), 1);
    e.Move(1.59f, 0.01f, 0, 0, 0, false);
    EXPECT_EQ(e.GetParticleCount(), 1);
    e.Move(1.61f, 0.01f, 0, 0, 0, false);
    EXPECT_EQ(e.GetParticleCount(), 0);
}

TEST(ZeltLife, OverLifeCurvesAndColourFollowTheAge)
{
    // A life of 100 is two seconds, so age 0.5 s is a quarter of the life.
    ZeltWrite::SEmitter emitter = Single(100); // two seconds
    ZeltWrite::SLayer& layer = FirstLayer(emitter);
    layer.m_Curves[CZeltLayer::SIZE] = ZeltWrite::Constant(2);
    layer.m_Curves[CZeltLayer::SPEED] = ZeltWrite::Constant(3);
    layer.m_Curves[CZeltLayer::SPIN] = ZeltWrite::Constant(4);
    layer.m_Curves[CZeltLayer::OPACITY] = ZeltWrite::Constant(0.8f);
    for (int c : {CZeltLayer::SIZE_OVER_LIFE, CZeltLayer::SPEED_OVER_LIFE, CZeltLayer::SPIN_OVER_LIFE,
                  CZeltLayer::OPACITY_OVER_LIFE})
        layer.m_Curves[c] = {{{0, 1}, {1, 0}}, false};
    // The colour runs from opaque red to transparent blue over the life.
    layer.m_Color.m_Keys = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 0}}};
    emitter.m_Curves[EC::PARTICLE_ZOOM] = ZeltWrite::Constant(1.5f);
    ZeltWrite::SEmitter immortal = emitter;
    FirstLayer(immortal).m_nFlags |= CZeltLayer::FLAG_IMMORTAL;
    struct
    {
        const char* m_pName;
        ZeltWrite::SEmitter m_Emitter;
        float m_fCurveAt; // where the over-life curves are read at age 0.5 s
    } cases[] = {{"mortal", emitter, 0.25f}, {"immortal", immortal, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({c.m_Emitter});
        e.Move(0, 1, 0, 0, 0, true);
        e.Move(0.5f, 0.1f, 0, 0, 0, false);
        ASSERT_EQ(e.GetParticleCount(), 1);
        CZeltParticle* p = f.Particles()[0];
        float k = 1 - c.m_fCurveAt;
        // Size also carries the emitter's particle zoom: for the mortal case 1.5 x 2 x 0.75 =
        // 2.25.
        EXPECT_FLOAT_EQ(p->m_fSize, 1.5f * 2 * k);
        EXPECT_FLOAT_EQ(p->m_fSpeed, 3 * k);
        EXPECT_FLOAT_EQ(p->m_fSpin, 4 * k);
        EXPECT_FLOAT_EQ(p->m_fOpacity, 0.8f * k);
        // The colour follows age over life in both.
        EXPECT_FLOAT_EQ(p->m_Color[0], 0.75f);
        EXPECT_FLOAT_EQ(p->m_Color[2], 0.25f);
        e.Move(5, 0.1f, 0, 0, 0, false);
        e.Move(6, 0.1f, 0, 0, 0, false);
        // By 5 s and 6 s the two-second particle has died and been removed, while the immortal one
        // is still there.
        EXPECT_EQ(e.GetParticleCount(), c.m_fCurveAt == 0 ? 1 : 0); // immortal ones stay
    }
}

TEST(ZeltLife, RandomStartColourIsChosenOnce)
{
    ZeltWrite::SEmitter emitter = Single();
    FirstLayer(emitter).m_Color.m_Keys = {{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}}};
    FirstLayer(emitter).m_Color.m_bRandomStart = true;
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({emitter});
    // The generator is seeded to replay the draws the test expects the emitter to make, in the
    // same order.
    CSeededGenerator generator(99);
    e.Move(0, 1, 0, 0, 0, true);
    generator.Next(); // spread
    generator.Next(); // noise phase
    // The third draw, scaled to [0, 1), picks the start point on the black-to-white curve, so red
    // equals that value.
    float start = generator.Unit();
    CZeltParticle* p = f.Particles()[0];
    EXPECT_FLOAT_EQ(p->m_Color[0], start);
    e.Move(0.5f, 0.1f, 0, 0, 0, false);
    // Half a second later red is unchanged: the random start is picked once at birth and does not
    // move with age.
    EXPECT_FLOAT_EQ(p->m_Color[0], start);
}

TEST(ZeltLife, ShapeFrames)
{
    struct
    {
        const char* m_pName;
        int m_nFrames;
        float m_fRate;
        uint32_t m_nLoops;
        bool m_bReverse, m_bPingPong;
        // At 10 frames a second, sample i lands in the middle of frame slot i, away from the frame
        // edges.
        std::vector<uint32_t> m_Expected; // at 0.05, 0.15, 0.25, ... seconds
    } cases[] = {
        {"loop twice", 4, 10, 2, false, false, {0, 1, 2, 3, 0, 1, 2, 3, 0, 0, 0}},
        {"endless", 3, 10, 0, false, false, {0, 1, 2, 0, 1, 2, 0}},
        {"reversed", 4, 10, 0, true, false, {3, 2, 1, 0, 3}},
        {"ping-pong", 3, 10, 0, false, true, {0, 1, 2, 1, 0, 1, 2, 1, 0}},
        {"ping-pong once", 3, 10, 1, false, true, {0, 1, 2, 1, 0, 0}},
        {"ping-pong reversed", 3, 10, 0, true, true, {2, 1, 0, 1, 2}},
        {"negative rate", 4, -10, 0, false, false, {0, 0, 0}},
        {"rate beyond 32 bits", 4, 1e30f, 0, false, false, {3, 3}},
        {"one frame", 1, 10, 0, false, false, {0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        CZeltShape shape;
        // The frames are only default-constructed, so GetFrameAt here depends on their count, the
        // rate, the loop count and the two flags.
        shape.m_Frames.resize(size_t(c.m_nFrames));
        shape.m_fFrameRate = c.m_fRate;
        shape.m_nLoopCount = c.m_nLoops;
        shape.m_bReverse = c.m_bReverse;
        shape.m_bPingPong = c.m_bPingPong;
        for (size_t i = 0; i < c.m_Expected.size(); ++i)
            EXPECT_EQ(shape.GetFrameAt(0.05f + 0.1f * float(i)), c.m_Expected[i]) << i;
    }
}

TEST(ZeltLife, ParticlesShowTheFrameOfTheirAge)
{
    // Shape 8 has four frames, and DrawShape links the layer to that id.
    ZeltWrite::SShape shape = Shape(8, std::vector<ZeltWrite::SFrame>(4, {"image", 64, 64}));
    shape.m_fFrameRate = 10;
    shape.m_nLoopCount = 2;
    // A life of 1000 (20 s) keeps the particle alive through all ten samples.
    ZeltWrite::SEmitter emitter = Single(1000);
    DrawShape(emitter, 8);
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({emitter}, {shape});
    e.Move(1, 1, 0, 0, 0, true);
    CZeltParticle* p = f.Particles()[0];
    const uint32_t expected[] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 0};
    for (int i = 0; i < 10; ++i)
    {
        // Born at 1 s, the particle is aged 0.05 + 0.1 i at sample i, so it must show the "loop
        // twice" frame sequence.
        e.Move(1.05f + 0.1f * float(i), 0.1f, 0, 0, 0, false);
        EXPECT_EQ(p->m_nFrame, expected[i]) << i;
    }
}

TEST(ZeltMotion, SpeedWindAndWeight)
{
    ZeltWrite::SEmitter emitter = Single(1000);
    FirstLayer(emitter).m_Curves[CZeltLayer::SPEED] = ZeltWrite::Constant(100);
    FirstLayer(emitter).m_Curves[CZeltLayer::WIND_FACTOR] = ZeltWrite::Constant(2);
    FirstLayer(emitter).m_Curves[CZeltLayer::WEIGHT] = ZeltWrite::Constant(0.5f);
    emitter.m_Curves[EC::PARTICLE_ZOOM] = ZeltWrite::Constant(2);
    emitter.m_Wind[0] = 5;
    ZeltWrite::SEmitter threeD = emitter;
    // A non-zero 3D flag makes Is3D true, which moves the weight's effect from y to -z.
    threeD.m_n3DFlags = 1;
    struct
    {
        const char* m_pName;
        ZeltWrite::SEmitter m_Emitter;
    } cases[] = {{"flat", emitter}, {"three-dimensional", threeD}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({c.m_Emitter});
        CPlace place{0, 0};
        e.SetCreationCallback(&CPlace::Callback, &place);
        e.Move(0, 1, 0, 0, 0, true); // the weight turns the direction: 0.5 x 25 x 50 x 0.02
        CZeltParticle* p = f.Particles()[0];
        bool flat = !e.Is3D();
        EXPECT_FLOAT_EQ(flat ? p->m_Direction[1] : -p->m_Direction[2], 0.5f * 25 * 50);
        // With y and z cleared the direction is (1, 0, 0), so the position checks below depend
        // only on speed and wind.
        p->m_Direction[1] = p->m_Direction[2] = 0;
        e.Prepare(0, 0.1f);
        // (speed x direction + wind x wind factor) x step x zoom
        EXPECT_FLOAT_EQ(p->m_Position[0], (100 + 5 * 2) * 0.1f * 2);
        EXPECT_FLOAT_EQ(p->m_Position[1], 0);
        // SetWind replaces the emitter's wind, so x now gets only the speed term (100 x 0.1 x 2 =
        // 20) and y gets -1 x 2 x 0.1 x 2 = -0.4.
        e.SetWind(0, -1, 0);
        e.Prepare(0.1f, 0.1f);
        EXPECT_FLOAT_EQ(p->m_Position[0], (100 + 5 * 2) * 0.1f * 2 + 100 * 0.1f * 2);
        EXPECT_FLOAT_EQ(p->m_Position[1], -2 * 0.1f * 2);
    }
}

TEST(ZeltMotion, StillParticlesStayWithoutOrbitOrAttraction)
{
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({Single()});
    CPlace place{3, 4};
    e.SetCreationCallback(&CPlace::Callback, &place);
    e.SetWind(10, 10, 10); // wind factor 0
    // The origin is (1, 1), so the particle is born at (1 + 3, 1 + 4) = (4, 5).
    e.Move(0, 1, 1, 1, 0, true);
    CZeltParticle* p = f.Particles()[0];
    for (int i = 0; i < 5; ++i)
        e.Prepare(0.1f * float(i), 0.1f);
    // Single() sets no speed, and the wind factor is 0, so five steps leave the position exactly
    // as it was.
    EXPECT_EQ(p->m_Position[0], 4);
    EXPECT_EQ(p->m_Position[1], 5);
}

TEST(ZeltMotion, OrbitTurnsAndAttractionPullsAroundTheOrigin)
{
    struct
    {
        const char* m_pName;
        float m_fOrbit, m_fAttraction;
        int m_nOrientationMode;
        int m_nSteps;
        float m_fX, m_fY; // offset from the origin after the steps of 0.1 s, from (10, 0)
        float m_fAngle;
    } cases[] = {
        {"half a turn a second", 3.14159f, 0, 0, 10, -10, 0, 3.14159f},
        {"a quarter", 3.14159f, 0, 0, 5, 0, 10, 3.14159f / 2},
        {"orientation mode 1 keeps the angle", 3.14159f, 0, 1, 5, 0, 10, 0},
        {"5 % a step", 0, 0.5f, 0, 1, 9.5f, 0, 0},
        {"both", 3.14159f, 0.5f, 0, 5, 0, 10 * std::pow(0.95f, 5), 3.14159f / 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        ZeltWrite::SEmitter emitter = Single(1000);
        FirstLayer(emitter).m_Curves[CZeltLayer::ORBIT] = ZeltWrite::Constant(c.m_fOrbit);
        FirstLayer(emitter).m_Curves[CZeltLayer::ATTRACTION] = ZeltWrite::Constant(c.m_fAttraction);
        FirstLayer(emitter).m_nOrientationMode = c.m_nOrientationMode;
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({emitter});
        CPlace place{10, 0};
        e.SetCreationCallback(&CPlace::Callback, &place);
        // The origin at (5, 5) is why the expected offsets below subtract 5.
        e.Move(0, 1, 5, 5, 0, true);
        CZeltParticle* p = f.Particles()[0];
        // The values are their own variation: fix them to the layer's.
        p->m_fOrbit = p->m_fBirthOrbit = c.m_fOrbit;
        p->m_fAttraction = p->m_fBirthAttraction = c.m_fAttraction;
        for (int i = 0; i < c.m_nSteps; ++i)
            e.Prepare(0.1f * float(i), 0.1f);
        EXPECT_NEAR(p->m_Position[0] - 5, c.m_fX, 1e-3f);
        EXPECT_NEAR(p->m_Position[1] - 5, c.m_fY, 1e-3f);
        EXPECT_NEAR(p->m_fAngle, c.m_fAngle, 1e-4f);
    }
}

TEST(ZeltMotion, OrbitAndAttractionVaryByThemselves)
{
    ZeltWrite::SEmitter emitter = Single(1000, 100);
    FirstLayer(emitter).m_Curves[CZeltLayer::ORBIT] = ZeltWrite::Constant(2);
    FirstLayer(emitter).m_Curves[CZeltLayer::ATTRACTION] = ZeltWrite::Constant(0.5f);
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({emitter});
    e.Move(0, 1, 0, 0, 0, true);
    // All 100 burst particles are checked, so the ranges hold across many variation draws.
    for (CZeltParticle* p : f.Particles())
    {
        EXPECT_GE(p->m_fBirthOrbit, 0);
        EXPECT_LE(p->m_fBirthOrbit, 8); // 2 varied by 2: up to 2 x 2 x 2
        EXPECT_GE(p->m_fBirthAttraction, 0.25f);
        EXPECT_LE(p->m_fBirthAttraction, 0.75f);
    }
}

TEST(ZeltMotion, NoiseMovesByTheIntegralOfTheNoise)
{
    ZeltWrite::SEmitter flat = Single(1000);
    // Noise 300 shows up below as a factor of 3 on the noise integrals.
    FirstLayer(flat).m_Curves[CZeltLayer::NOISE] = ZeltWrite::Constant(300);
    ZeltWrite::SEmitter threeD = flat;
    threeD.m_n3DFlags = 1;
    for (const ZeltWrite::SEmitter& emitter : {flat, threeD})
    {
        SCOPED_TRACE(emitter.m_n3DFlags);
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({emitter});
        CSeededGenerator generator(31337);
        CPlace place{0, 0};
        e.SetCreationCallback(&CPlace::Callback, &place);
        e.Move(0, 1, 0, 0, 0, true);
        generator.Next();                                        // spread
        // Only three-dimensional emitters make the extra spread draw, so the phase is the third
        // draw for them and the second otherwise.
        if (emitter.m_n3DFlags)
            generator.Next();                                    // three-dimensional spread
        // The phase is the low 15 bits of the draw times 0.1432. The assertion below checks that
        // the emitter matched this replay.
        float phase = float(generator.Next() & 0x7FFF) * 0.1432f; // noise phase
        CZeltParticle* p = f.Particles()[0];
        ASSERT_FLOAT_EQ(p->m_fNoisePhase, phase);
        // The noise offset adds to the time step the velocity moves by: give the particle one.
        p->m_fSpeed = 10;
        p->m_Direction[0] = p->m_Direction[1] = 1;
        p->m_Direction[2] = emitter.m_n3DFlags ? 1.0f : 0.0f;
        e.Prepare(2, 0.1f);
        // The noise is sampled at the phase plus time x 50 x 0.05 (2 gives 5), over a width of
        // step x 50 x 0.05 = 0.25.
        float x = phase + 2 * 50 * 0.05f, w = 0.1f * 50 * 0.05f;
        // Each axis reads the same noise, shifted by 450 for y and 940 for z. z gets none on flat
        // emitters.
        float n[3] = {3 * Engine::Geometry::Noise1Integral(x, x + w),
                      3 * Engine::Geometry::Noise1Integral(x + 450, x + 450 + w),
                      emitter.m_n3DFlags ? 3 * Engine::Geometry::Noise1Integral(x + 940, x + 940 + w) : 0};
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p->m_Position[c], c < 2 || emitter.m_n3DFlags ? (0.1f + n[c]) * 10 : 0, 1e-5f) << c;
        // A zero integral would let the check pass without any noise, so the test requires it to
        // be non-zero.
        EXPECT_NE(n[0], 0);
    }
}

namespace
{

// A wall at x = m_fX that turns the x velocity round.
struct CWall : IZeltDeflector
{
    float m_fX;
    int m_nCalls = 0;
    // The wall is a plane x = m_fX. m_nCalls counts how often the emitter asks it.
    explicit CWall(float x) : m_fX(x) {}
    bool Collide(const float position[3], const float velocity[3], const float direction[3], float time,
                 CZeltCollision& hit) override
    {
        ++m_nCalls;
        // Zero x velocity runs parallel to the wall and can never hit it.
        if (velocity[0] == 0)
            return false;
        // The time at which x reaches the wall. A hit counts only if it falls within [0, time], so
        // walls behind the motion are ignored.
        float at = (m_fX - position[0]) / velocity[0];
        if (at < 0 || at > time)
            return false;
        hit.m_fTime = at;
        for (int c = 0; c < 3; ++c)
        {
            hit.m_Position[c] = position[c] + velocity[c] * at;
            // Only the x parts of velocity and direction are reversed, making the hit a mirror
            // bounce.
            hit.m_Velocity[c] = c == 0 ? -velocity[c] : velocity[c];
            hit.m_Direction[c] = c == 0 ? -direction[c] : direction[c];
        }
        return true;
    }
};

// Always hits at once: two of them would hold a particle forever.
struct CTrap : IZeltDeflector
{
    bool Collide(const float position[3], const float velocity[3], const float direction[3], float,
                 CZeltCollision& hit) override
    {
        // The trap reports a hit at time 0 and changes nothing, so the particle never gets past
        // it.
        hit.m_fTime = 0;
        for (int c = 0; c < 3; ++c)
        {
            hit.m_Position[c] = position[c];
            hit.m_Velocity[c] = velocity[c];
            hit.m_Direction[c] = direction[c];
        }
        return true;
    }
};

} // namespace

TEST(ZeltMotion, DeflectorsCutTheStepAtTheEarliestHit)
{
    ZeltWrite::SEmitter emitter = Single(1000);
    FirstLayer(emitter).m_Curves[CZeltLayer::SPEED] = ZeltWrite::Constant(100);
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({emitter});
    CPlace place{0, 0};
    e.SetCreationCallback(&CPlace::Callback, &place);
    // The particle starts at 0 moving +x at 100 a second. In a 0.1 s step the wall at 5 is reached
    // at 0.05 s, before the one at 8 at 0.08 s. The wall at -20 gives a negative time and is
    // skipped.
    CWall far(8), near(5), behind(-20);
    e.AddDeflector(&far);
    e.AddDeflector(&near);
    e.AddDeflector(&behind);
    e.Move(0, 1, 0, 0, 0, true);
    CZeltParticle* p = f.Particles()[0];
    // The particle bounces at 5, the remaining 0.05 s carries it back to 0, and the direction is
    // now -1.
    e.Prepare(0, 0.1f); // 10 units: bounce at 5 (after 0.05 s), back to 0
    EXPECT_NEAR(p->m_Position[0], 0, 1e-4f);
    EXPECT_FLOAT_EQ(p->m_Direction[0], -1);
    // Moving -x, the walls at 5 and 8 lie behind it and -20 is not reached, so it simply travels
    // to -10.
    e.Prepare(0.1f, 0.1f);
    EXPECT_NEAR(p->m_Position[0], -10, 1e-4f);
    // It travels 10 units to the wall at -20, bounces, and comes back 10 units to -10 with
    // direction +1.
    e.Prepare(0.2f, 0.2f); // 20 units: bounce off the wall behind at -20, back to -10
    EXPECT_NEAR(p->m_Position[0], -10, 1e-4f);
    EXPECT_FLOAT_EQ(p->m_Direction[0], 1);

    // Deflectors that keep hitting at no time end the step where the particle is instead of
    // looping.
    CTrap first, second;
    e.AddDeflector(&first);
    e.AddDeflector(&second);
    // The counter snapshot shows that the step asked the deflectors at least three more times,
    // that is, more than one round, before it gave up and left the particle at -10.
    int asked = far.m_nCalls;
    e.Prepare(0.4f, 0.1f);
    EXPECT_NEAR(p->m_Position[0], -10, 1e-4f);
    EXPECT_GT(far.m_nCalls, asked + 2);
}
