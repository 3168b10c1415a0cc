// Spawning: counts from rates and bursts, placement on the emitter shape, directions, the random
// variation of birth values and the creation callback.

#include "particles/ZeltSimulation.h"

#include "tests/particles/EmitterFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace ZeltParticles;
using namespace ZeltTest;

namespace
{

using EC = CZeltParticleEmitter;

// Tests the emitter's spawning by building emitters with the ZeltWrite structures, loading them
// through CEmitterFixture and stepping them with Move(time, step, x, y, z, emit), then reading
// particle counts, the first layer's spawn remainder and each particle's birth fields.
// RateEmitter, the common base, is a PlainEmitter whose first layer has a constant rate in births
// per second. The checks cover fractions of a birth carried between steps, bursts and Reset,
// placement on line and circle shapes, 2D and 3D directions, random variation matched draw by draw
// against a seeded generator, the creation callback, mesh choice by weight, and caps per step, per
// emitter and per process. Pool and generator are process-wide, so several tests measure against
// their state before the test.
ZeltWrite::SEmitter RateEmitter(float rate)
{
    ZeltWrite::SEmitter emitter = PlainEmitter();
    FirstLayer(emitter).m_Curves[CZeltLayer::RATE] = ZeltWrite::Constant(rate);
    return emitter;
}

// An evenly spaced shape emitting one pulse at the first Move of a second.
ZeltWrite::SEmitter PulseEmitter(int shape, int perPulse, float shapeSize, float shapeAngle = 0)
{
    // A rate of 1 with a one-second Move yields exactly one pulse, so each test below sees a
    // single pulse of m_nParticlesPerPulse particles.
    ZeltWrite::SEmitter emitter = RateEmitter(1);
    emitter.m_nShapeType = shape;
    // Even spacing makes positions exact, which lets the tests compute every expected coordinate
    // instead of checking ranges.
    emitter.m_bEvenlySpaced = true;
    emitter.m_nParticlesPerPulse = perPulse;
    emitter.m_Curves[EC::SHAPE_SIZE] = ZeltWrite::Constant(shapeSize);
    emitter.m_Curves[EC::SHAPE_ANGLE] = ZeltWrite::Constant(shapeAngle);
    return emitter;
}

} // namespace

TEST(ZeltSpawn, RateRemainderCarriesFromStepToStep)
{
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({RateEmitter(10)});
    // 10 a second in steps of 0.025 s: one birth every fourth step.
    const int expected[] = {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3};
    // Each Move gets the time at the start of its step; at 10 a second a 0.025 s step adds a
    // quarter birth to the remainder.
    for (int step = 0; step < 12; ++step)
    {
        e.Move(0.025f * float(step), 0.025f, 0, 0, 0, true);
        EXPECT_EQ(e.GetParticleCount(), expected[step]) << step;
    }
    // Twelve quarter births make exactly three, so nothing is left over.
    EXPECT_NEAR(f.Layer().GetSpawnRemainder(), 0, 1e-5f);
    // One more step adds a quarter birth, which is carried rather than rounded into a particle.
    e.Move(0.3f, 0.025f, 0, 0, 0, true);
    EXPECT_NEAR(f.Layer().GetSpawnRemainder(), 0.25f, 1e-5f);
}

TEST(ZeltSpawn, NoBirthsWithoutEmitOrLifeButTheRemainderStillAdvances)
{
    // With life 0 and no life variation, births are dropped, yet the rate is still counted.
    ZeltWrite::SEmitter lifeless = RateEmitter(10);
    FirstLayer(lifeless).m_Curves[CZeltLayer::LIFE] = ZeltWrite::Constant(0);
    struct
    {
        const char* m_pName;
        ZeltWrite::SEmitter m_Emitter;
        bool m_bEmit;
    } cases[] = {
        {"emit flag clear", RateEmitter(10), false},
        {"life and life variation 0", lifeless, true},
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({c.m_Emitter});
        // 0.25 s at 10 a second is 2.5 births: the two whole ones are not born, but the half is
        // kept.
        e.Move(0, 0.25f, 0, 0, 0, c.m_bEmit);
        EXPECT_EQ(e.GetParticleCount(), 0);
        EXPECT_NEAR(f.Layer().GetSpawnRemainder(), 0.5f, 1e-6f);
        // The kept 0.5 plus another 2.5 makes 3.0, so the fraction returns to zero.
        e.Move(0.25f, 0.25f, 0, 0, 0, c.m_bEmit);
        EXPECT_EQ(e.GetParticleCount(), 0);
        EXPECT_NEAR(f.Layer().GetSpawnRemainder(), 0, 1e-6f);
    }
}

TEST(ZeltSpawn, MoveWithoutEmittingStillUpdatesTheParticles)
{
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({RateEmitter(10)});
    // 0.1 s at 10 a second is exactly one birth.
    e.Move(0, 0.1f, 0, 0, 0, true);
    ASSERT_EQ(e.GetParticleCount(), 1);
    e.Move(2, 0.1f, 0, 0, 0, false); // past the particle's life of one second
    // A dead particle stays in the list for the rest of the Move in which it died.
    EXPECT_FALSE(f.Particles()[0]->m_bAlive);
    // It is removed only at the following update.
    e.Move(2.1f, 0.1f, 0, 0, 0, false);
    EXPECT_EQ(e.GetParticleCount(), 0);
}

TEST(ZeltSpawn, BurstLayerEmitsOnceUntilReset)
{
    // The rate would give 100 births in 0.1 s; the burst count of 12 wins instead.
    ZeltWrite::SEmitter emitter = RateEmitter(1000);
    FirstLayer(emitter).m_nFlags = CZeltLayer::FLAG_BURST;
    FirstLayer(emitter).m_nBurstCount = 12;
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({emitter});
    e.Move(0, 0.1f, 0, 0, 0, true);
    EXPECT_EQ(e.GetParticleCount(), 12);
    EXPECT_TRUE(f.Layer().IsBurstDone());
    // Once the burst is done, further Moves with the emit flag set add nothing.
    e.Move(0.1f, 0.1f, 0, 0, 0, true);
    e.Move(0.2f, 0.1f, 0, 0, 0, true);
    EXPECT_EQ(e.GetParticleCount(), 12);
    // Reset clears both the particles and the burst-done state, which is why the next Move bursts
    // again.
    e.Reset();
    EXPECT_EQ(e.GetParticleCount(), 0);
    EXPECT_FALSE(e.HasParticles());
    e.Move(0.3f, 0.1f, 0, 0, 0, true);
    EXPECT_EQ(e.GetParticleCount(), 12);
}

TEST(ZeltSpawn, EvenlySpacedLinePlacesAPulseAlongTheLine)
{
    struct
    {
        float m_fAngle;
        int m_nPerPulse;
        std::vector<float> m_Along; // offsets along the line's direction, in birth order
    } cases[] = {
        {0, 5, {-10, -5, 0, 5, 10}},
        {1.5707964f, 3, {-10, 0, 10}},
        {0, 1, {-10}}, // one a pulse: the line's start
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_nPerPulse);
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({PulseEmitter(EC::SHAPE_LINE, c.m_nPerPulse, 10, c.m_fAngle)});
        // The emitter sits at (100, 200, 7); a shape size of 10 spans offsets -10 to 10 along the
        // line's angle.
        e.Move(0, 1, 100, 200, 7, true);
        auto particles = f.Particles();
        ASSERT_EQ(particles.size(), c.m_Along.size());
        for (size_t i = 0; i < particles.size(); ++i)
        {
            // For five per pulse the spacing is 20 / 4 = 5, giving -10, -5, 0, 5, 10; with angle
            // pi/2 the offsets run along y instead.
            EXPECT_NEAR(particles[i]->m_Position[0], 100 + std::cos(c.m_fAngle) * c.m_Along[i], 1e-3f);
            EXPECT_NEAR(particles[i]->m_Position[1], 200 + std::sin(c.m_fAngle) * c.m_Along[i], 1e-3f);
            EXPECT_EQ(particles[i]->m_Position[2], 7);
            // The offset is measured from the emitter, while the origin stays at the emitter's own
            // position.
            EXPECT_NEAR(particles[i]->m_Offset[0], std::cos(c.m_fAngle) * c.m_Along[i], 1e-3f);
            EXPECT_EQ(particles[i]->m_Origin[0], 100);
            // Emitted across the line.
            EXPECT_NEAR(particles[i]->m_Direction[0], std::cos(c.m_fAngle + 1.57075f), 1e-4f);
            EXPECT_NEAR(particles[i]->m_Direction[1], std::sin(c.m_fAngle + 1.57075f), 1e-4f);
        }
    }
}

TEST(ZeltSpawn, EvenlySpacedCirclePlacesAPulseAroundTheCircle)
{
    CEmitterFixture f;
    ZeltWrite::SEmitter emitter = PulseEmitter(EC::SHAPE_CIRCLE, 4, 10, 0.5f);
    // The emission angle turns each outward direction, as checked below.
    emitter.m_Curves[EC::EMISSION_ANGLE] = ZeltWrite::Constant(0.25f);
    CZeltParticleEmitter& e = f.Load({emitter});
    e.Move(0, 1, 1, 2, 0, true);
    auto particles = f.Particles();
    ASSERT_EQ(particles.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        // Each particle sits a quarter turn after the last, starting at the shape angle 0.5; for i
        // = 1 that is 0.25 * 6.283 + 0.5 = 2.07075.
        float c = float(i) / 4 * 6.283f + 0.5f;
        EXPECT_NEAR(particles[i]->m_Position[0], 1 + 10 * std::cos(c), 1e-3f) << i;
        EXPECT_NEAR(particles[i]->m_Position[1], 2 + 10 * std::sin(c), 1e-3f) << i;
        // Outwards, turned by the emission angle.
        EXPECT_NEAR(particles[i]->m_Direction[0], std::cos(c + 0.25f), 1e-4f) << i;
        EXPECT_NEAR(particles[i]->m_Direction[1], std::sin(c + 0.25f), 1e-4f) << i;
        EXPECT_NEAR(particles[i]->m_fAngle, c + 0.25f, 1e-4f) << i; // rotation along the emission
    }
}

TEST(ZeltSpawn, BothDirectionsAlternateWithinAnEvenlySpacedPulse)
{
    CEmitterFixture f;
    ZeltWrite::SEmitter emitter = PulseEmitter(EC::SHAPE_LINE, 3, 10);
    // With both flags set, each spaced position is used twice: once unreversed and once reversed.
    emitter.m_bReverseDirection = true;
    emitter.m_bBothDirections = true;
    CZeltParticleEmitter& e = f.Load({emitter});
    e.Move(0, 1, 0, 0, 0, true);
    auto particles = f.Particles();
    ASSERT_EQ(particles.size(), 6u); // twice the particles per pulse
    for (size_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        // For i = 2 and 3, i / 2 = 1 gives (0.5 - 0.5) * 20 = 0; i = 0 gives -10 and i = 4 gives
        // 10.
        float along = (float(i / 2) / 2 - 0.5f) * 2 * 10; // index pairs share a position
        EXPECT_NEAR(particles[i]->m_Position[0], along, 1e-4f);
        float sign = i % 2 ? -1.0f : 1.0f; // odd indices reversed
        // The line's normal at angle 0 points along +y, so even indices point up and odd ones
        // down.
        EXPECT_NEAR(particles[i]->m_Direction[1], sign * std::sin(1.57075f), 1e-4f);
    }
}

TEST(ZeltSpawn, ReverseDirectionAloneTurnsEveryParticle)
{
    CEmitterFixture f;
    ZeltWrite::SEmitter emitter = RateEmitter(1);
    emitter.m_bReverseDirection = true;
    // Emission angle 0 gives direction (1, 0), so reversing makes x equal to -1.
    emitter.m_Curves[EC::EMISSION_ANGLE] = ZeltWrite::Constant(0);
    CZeltParticleEmitter& e = f.Load({emitter});
    // Three seconds at rate 1 gives three particles, and every one is checked.
    e.Move(0, 3, 0, 0, 0, true);
    for (CZeltParticle* p : f.Particles())
        EXPECT_FLOAT_EQ(p->m_Direction[0], -1);
}

TEST(ZeltSpawn, ThreeDimensionalDirectionsLieBetweenTheSpreadBounds)
{
    struct
    {
        float m_fA, m_fB; // spread bounds in either order
    } cases[] = {{0.5f, 0.5f}, {1.0f, 0.2f}, {0.2f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_fA);
        ZeltWrite::SEmitter emitter = RateEmitter(40);
        // Setting the 3D flags is what gives directions a z part driven by the layer's spread
        // curves.
        emitter.m_n3DFlags = 1;
        emitter.m_Curves[EC::EMISSION_ANGLE] = ZeltWrite::Constant(0.3f);
        FirstLayer(emitter).m_Curves[CZeltLayer::SPREAD_3D_MIN] = ZeltWrite::Constant(c.m_fA);
        FirstLayer(emitter).m_Curves[CZeltLayer::SPREAD_3D_MAX] = ZeltWrite::Constant(c.m_fB);
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({emitter});
        e.Move(0, 1, 0, 0, 0, true);
        ASSERT_EQ(e.GetParticleCount(), 40);
        // Bounds are given in either order, so each case checks against their min and max.
        float lo = std::min(c.m_fA, c.m_fB), hi = std::max(c.m_fA, c.m_fB);
        for (CZeltParticle* p : f.Particles())
        {
            // z = -cos(3.1415 - spread)
            float spread = 3.1415f - std::acos(-p->m_Direction[2]);
            EXPECT_GE(spread, lo - 1e-3f);
            EXPECT_LE(spread, hi + 1e-3f);
            float horizontal = std::hypot(p->m_Direction[0], p->m_Direction[1]);
            // The horizontal part, normalised, keeps the emission angle of 0.3 whatever the
            // spread.
            EXPECT_NEAR(std::atan2(p->m_Direction[1] / horizontal, p->m_Direction[0] / horizontal), 0.3f, 1e-3f);
        }
    }
}

// The birth values come from the engine's process-wide generator: seeded there, every draw of a
// birth is predicted by a generator of the same seed.
TEST(ZeltSpawn, VariationDrawsFromTheEnginesGenerator)
{
    struct
    {
        float m_fVariation;
        float m_fLow, m_fHigh;
    } cases[] = {{2, 0, 20}, {0.5f, 2.5f, 7.5f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_fVariation);
        ZeltWrite::SEmitter emitter = RateEmitter(200);
        FirstLayer(emitter).m_Curves[CZeltLayer::SIZE] = ZeltWrite::Constant(5);
        FirstLayer(emitter).m_Curves[CZeltLayer::SIZE_VARIATION] = ZeltWrite::Constant(c.m_fVariation);
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({emitter});
        // From here on, its sequence should match the engine's draws for the births of the next
        // Move.
        CSeededGenerator generator(4242);
        e.Move(0, 1, 0, 0, 0, true);
        auto particles = f.Particles();
        ASSERT_EQ(particles.size(), 200u);
        float low = 1e9f, high = -1e9f;
        for (CZeltParticle* p : particles)
        {
            // Each birth takes three draws in this order (spread, noise phase, size variation),
            // and the loop mirrors that order, so another draw in the birth path would shift every
            // later expectation.
            generator.Next(); // the spread around the emission angle
            uint32_t phase = generator.Next();
            float s = generator.Signed();
            // Variation 0.5: s = -1 gives 2.5 and s = 1 gives 7.5. Variation 2: 5 + (1 + 2s) * 5
            // runs from 0 to 20. These are the case bounds.
            float expected = c.m_fVariation <= 1 ? 5 * (1 + c.m_fVariation * s)
                                                 : 5 + ((c.m_fVariation - 1) + c.m_fVariation * s) * 5;
            ASSERT_FLOAT_EQ(p->m_fBirthSize, expected);
            // The noise phase uses only the low 15 bits of its draw.
            ASSERT_FLOAT_EQ(p->m_fNoisePhase, float(phase & 0x7FFF) * 0.1432f);
            low = std::min(low, p->m_fBirthSize);
            high = std::max(high, p->m_fBirthSize);
        }
        EXPECT_GE(low, c.m_fLow);
        EXPECT_LE(high, c.m_fHigh);
        // Two hundred draws come near both ends.
        EXPECT_LT(low, c.m_fLow + (c.m_fHigh - c.m_fLow) * 0.1f);
        EXPECT_GT(high, c.m_fHigh - (c.m_fHigh - c.m_fLow) * 0.1f);
    }
}

TEST(ZeltSpawn, VariationRule)
{
    CSeededGenerator generator(7);
    for (int i = 0; i < 50; ++i)
    {
        float s = generator.Signed();
        // A variation of 1 or less scales the value by 1 + v * s, using one signed draw.
        EXPECT_FLOAT_EQ(ZeltRandom::Vary(5, 0.5f), 5 * (1 + 0.5f * s));
        s = generator.Signed();
        // Above 1, the value is offset by (v - 1 + v * s) times the value; for v = 2 that is 1 +
        // 2s.
        EXPECT_FLOAT_EQ(ZeltRandom::Vary(5, 2), 5 + (1 + 2 * s) * 5);
        // The sign-preserving form keeps a negative value negative.
        s = generator.Signed();
        EXPECT_FLOAT_EQ(ZeltRandom::VarySigned(-4, 0.5f), -(4 * (1 + 0.5f * s)));
        // A variation of 0 consumes no draw, so the sequences stay aligned for the next pass.
        EXPECT_EQ(ZeltRandom::Vary(3, 0), 3); // draws nothing
    }
    // After 150 draws the engine and the generator still agree: each varied call took one draw and
    // each zero-variation call took none.
    EXPECT_EQ(Engine::CRandom::GetInstance().Next(), generator.Next());
}

TEST(ZeltSpawn, BirthValuesAreTheLayerCurvesTimesTheEmitterScales)
{
    ZeltWrite::SEmitter emitter = RateEmitter(1);
    struct
    {
        int m_nLayerCurve, m_nScale;
        float CZeltParticle::*m_pBirth;
    } cases[] = {
        {CZeltLayer::LIFE, EC::LIFE_SCALE, &CZeltParticle::m_fLife},
        {CZeltLayer::OPACITY, EC::OPACITY_SCALE, &CZeltParticle::m_fBirthOpacity},
        {CZeltLayer::SPIN, EC::SPIN_SCALE, &CZeltParticle::m_fBirthSpin},
        {CZeltLayer::MESH_SPIN, EC::MESH_SPIN_SCALE, &CZeltParticle::m_fBirthMeshSpin},
        {CZeltLayer::SPEED, EC::SPEED_SCALE, &CZeltParticle::m_fBirthSpeed},
        {CZeltLayer::SIZE, EC::SIZE_SCALE, &CZeltParticle::m_fBirthSize},
        {CZeltLayer::WEIGHT, EC::WEIGHT_SCALE, &CZeltParticle::m_fBirthWeight},
        {CZeltLayer::NOISE, EC::NOISE_SCALE, &CZeltParticle::m_fBirthNoise},
        {CZeltLayer::WIND_FACTOR, EC::WIND_SCALE, &CZeltParticle::m_fBirthWindFactor},
    };
    // Curves get 2, 3, 4 … and scales one more, so for example life is 2 * 3 = 6 and opacity is 3
    // * 4 = 12.
    float value = 2;
    for (const auto& c : cases)
    {
        FirstLayer(emitter).m_Curves[c.m_nLayerCurve] = ZeltWrite::Constant(value);
        emitter.m_Curves[c.m_nScale] = ZeltWrite::Constant(value + 1);
        value += 1;
    }
    // Curves over the emitter's time are read in fiftieths of a second.
    emitter.m_Curves[EC::PARTICLE_ZOOM] = {{{0, 0}, {100, 4}}, false};
    emitter.m_Curves[EC::TINT_BLEND] = ZeltWrite::Constant(0.75f);
    emitter.m_Tint[0] = 0.5f;
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({emitter});
    // At time 1 the emitter's curve time is 50, so the zoom curve from 0 at 0 to 4 at 100 reads 2.
    e.Move(1, 1, 0, 0, 0, true);
    ASSERT_EQ(e.GetParticleCount(), 1);
    CZeltParticle* p = f.Particles()[0];
    value = 2;
    for (const auto& c : cases)
    {
        // A pointer to member selects which birth field each case reads.
        EXPECT_FLOAT_EQ(p->*c.m_pBirth, value * (value + 1)) << c.m_nLayerCurve;
        value += 1;
    }
    EXPECT_FLOAT_EQ(p->m_fZoom, 2); // at 50 of 100
    EXPECT_FLOAT_EQ(p->m_fTintBlend, 0.75f);
    EXPECT_FLOAT_EQ(p->m_Tint[0], 0.5f);
    EXPECT_FLOAT_EQ(p->m_fBirthTime, 50);
}

TEST(ZeltSpawn, RotationModes)
{
    struct
    {
        int m_nMode;
        int m_nAngle;
        float m_fExpected; // < 0: random in [0, 2 pi]
    } cases[] = {
        {CZeltLayer::ROTATE_FIXED, 90, 90 * 0.0174533f},
        {CZeltLayer::ROTATE_ALONG_EMISSION, 90, 0.5f + 90 * 0.0174533f},
        {CZeltLayer::ROTATE_RANDOM, 90, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_nMode);
        ZeltWrite::SEmitter emitter = RateEmitter(20);
        emitter.m_Curves[EC::EMISSION_ANGLE] = ZeltWrite::Constant(0.5f);
        FirstLayer(emitter).m_nRotationMode = c.m_nMode;
        FirstLayer(emitter).m_nRotationAngle = c.m_nAngle;
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({emitter});
        e.Move(0, 1, 0, 0, 0, true);
        // Bounds track the spread of random angles; for fixed modes they are filled but not
        // checked.
        float low = 100, high = -100;
        for (CZeltParticle* p : f.Particles())
        {
            if (c.m_fExpected >= 0)
            {
                EXPECT_NEAR(p->m_fAngle, c.m_fExpected, 1e-5f);
            }
            low = std::min(low, p->m_fAngle);
            high = std::max(high, p->m_fAngle);
        }
        if (c.m_fExpected < 0)
        {
            EXPECT_GE(low, 0);
            EXPECT_LE(high, 6.2832f);
            EXPECT_GT(high - low, 1); // not one angle for all
        }
    }
}

namespace
{

// Counts its calls and rewrites the creation record, so the test can see which record edits reach
// the particle.
struct CCallbackLog
{
    int m_nCalls = 0;
    // It is static and takes the log through the void context, to match the callback's plain
    // function signature.
    static void Shift(ParticleCreationRecord* record, void* context)
    {
        auto* log = static_cast<CCallbackLog*>(context);
        ++log->m_nCalls;
        // The record's origin arrives as the emitter position passed to Move.
        EXPECT_EQ(record->m_Origin[0], 10);
        record->m_Position[0] += 3;
        record->m_Direction[0] = 0;
        record->m_Direction[1] = -1;
        record->m_fAngle = 2;
        record->m_Origin[1] = 50;
    }
};

} // namespace

TEST(ZeltSpawn, CreationCallbackChangesTheNewParticle)
{
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({RateEmitter(1)});
    CCallbackLog log;
    // The log's address is the context given back on each call.
    e.SetCreationCallback(&CCallbackLog::Shift, &log);
    e.Move(0, 1, 10, 20, 0, true);
    ASSERT_EQ(log.m_nCalls, 1);
    CZeltParticle* p = f.Particles()[0];
    EXPECT_EQ(p->m_Position[0], 13);
    EXPECT_EQ(p->m_Direction[1], -1);
    EXPECT_EQ(p->m_fAngle, 2);
    EXPECT_EQ(p->m_Origin[1], 50);
    // The callback moved the position by 3 in x and changed origin y, yet the offset reflects only
    // the position change, measured from the emitter.
    EXPECT_EQ(p->m_Offset[0], 3); // from the emitter's position, not the callback's origin
    EXPECT_EQ(p->m_Offset[1], 0);
    // A null callback stops the calls, but births still happen.
    e.SetCreationCallback(nullptr, &log);
    e.Move(1, 1, 10, 20, 0, true);
    EXPECT_EQ(log.m_nCalls, 1);
    EXPECT_EQ(e.GetParticleCount(), 2);
}

TEST(ZeltSpawn, MeshesChosenByWeight)
{
    ZeltWrite::SFile file;
    ZeltWrite::SGeomObject object;
    object.m_nID = 1;
    file.m_Objects.push_back(object);
    // Three references with ids 10 to 12, each pointing to geometry object 1.
    file.m_MeshReferences = {{10, 1, {1, 1, 1}}, {11, 1, {2, 2, 2}}, {12, 1, {3, 3, 3}}};
    ZeltWrite::SEmitter emitter = RateEmitter(30);
    // Only the middle entry has weight, so every draw picks it along with its scale of 2.5.
    FirstLayer(emitter).m_Meshes = {{10, 0, 1, false}, {11, 5, 2.5f, true}, {12, 0, 1, false}};
    file.m_Emitters = {emitter};
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load(file);
    e.Move(0, 1, 0, 0, 0, true);
    ASSERT_EQ(e.GetParticleCount(), 30);
    const CZeltMeshReference* second = f.m_pFile->GetScene().m_MeshReferences[1].get();
    for (CZeltParticle* p : f.Particles())
    {
        EXPECT_EQ(p->m_pMesh, second); // the only entry with weight
        EXPECT_EQ(p->m_fMeshScale, 2.5f);
        // The mesh axis is drawn as a unit vector, and the mesh angle falls within one turn.
        float length = std::sqrt(p->m_MeshAxis[0] * p->m_MeshAxis[0] + p->m_MeshAxis[1] * p->m_MeshAxis[1] +
                                 p->m_MeshAxis[2] * p->m_MeshAxis[2]);
        EXPECT_NEAR(length, 1, 1e-5f);
        EXPECT_GE(p->m_fMeshAngle, 0);
        EXPECT_LE(p->m_fMeshAngle, 6.2832f);
    }
}

TEST(ZeltSpawn, BirthsAreCappedPerStepAndPerEmitter)
{
    struct
    {
        const char* m_pName;
        float m_fRate;
        uint32_t m_nBurst; // 0: not a burst layer
    } cases[] = {
        {"huge rate", 1e30f, 0},
        {"infinite rate", INFINITY, 0},
        {"huge burst", 0, 0xFFFFFFFFu},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        ZeltWrite::SEmitter emitter = RateEmitter(c.m_fRate);
        if (c.m_nBurst)
        {
            FirstLayer(emitter).m_nFlags = CZeltLayer::FLAG_BURST;
            FirstLayer(emitter).m_nBurstCount = c.m_nBurst;
        }
        // A very long life keeps every particle alive over all eight steps, so counts only grow.
        FirstLayer(emitter).m_Curves[CZeltLayer::LIFE] = ZeltWrite::Constant(1e6f);
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({emitter});
        e.Move(0, 1, 0, 0, 0, true);
        // However large or infinite the count, one step gives at most MAX_BIRTHS_PER_STEP, and the
        // excess is not carried.
        EXPECT_EQ(e.GetParticleCount(), EC::MAX_BIRTHS_PER_STEP);
        EXPECT_EQ(f.Layer().GetSpawnRemainder(), 0);
        for (int step = 1; step < 8; ++step)
            e.Move(float(step), 1, 0, 0, 0, true);
        // Rate layers keep adding until MAX_PARTICLES; a burst fires once and stays at the
        // per-step cap.
        EXPECT_EQ(e.GetParticleCount(), c.m_nBurst ? EC::MAX_BIRTHS_PER_STEP : EC::MAX_PARTICLES);
    }
}

TEST(ZeltSpawn, AnUndefinedRateGivesNoBirthsAndNoRemainder)
{
    // NaN, negative infinity and large negative rates each leave the count and the remainder at
    // zero rather than carrying NaN.
    for (float rate : {NAN, -INFINITY, -1e30f})
    {
        SCOPED_TRACE(rate);
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({RateEmitter(rate)});
        e.Move(0, 1, 0, 0, 0, true);
        e.Move(1, 1, 0, 0, 0, true);
        EXPECT_EQ(e.GetParticleCount(), 0);
        EXPECT_EQ(f.Layer().GetSpawnRemainder(), 0);
    }
}

TEST(ZeltSpawn, PoolBlocksAreGivenBackWhenTheirParticlesGo)
{
    // The pool is shared by the process, so blocks and used slots are measured against their
    // values before the test.
    CZeltParticlePool& pool = CZeltParticlePool::GetInstance();
    int blocksBefore = pool.GetBlockCount();
    int usedBefore = pool.GetUsedCount();
    {
        CEmitterFixture f;
        CZeltParticleEmitter& e = f.Load({RateEmitter(3000)});
        e.Move(0, 1, 0, 0, 0, true);
        EXPECT_EQ(pool.GetUsedCount(), usedBefore + 3000);
        // Each BLOCK_SIZE particles need at least one more block.
        EXPECT_GE(pool.GetBlockCount(), blocksBefore + 3000 / CZeltParticlePool::BLOCK_SIZE);
        // Life runs out: the particles go at the update after their death.
        e.Move(2, 0.1f, 0, 0, 0, false);
        e.Move(2.1f, 0.1f, 0, 0, 0, false);
        EXPECT_EQ(e.GetParticleCount(), 0);
        EXPECT_EQ(pool.GetUsedCount(), usedBefore);
        // Once the particles are gone, at most one spare block stays allocated.
        EXPECT_LE(pool.GetBlockCount(), blocksBefore + 1);
        // And the memory is there again for the next births.
        e.Move(3, 0.01f, 0, 0, 0, true);
        EXPECT_EQ(e.GetParticleCount(), 30);
    }
    // Destroying the fixture returns the pool to its starting use.
    EXPECT_EQ(pool.GetUsedCount(), usedBefore);
    EXPECT_LE(pool.GetBlockCount(), blocksBefore + 1);
}

TEST(ZeltSpawn, SubEmittersCannotMultiplyBeyondTheProcessCap)
{
    // 4096 particles a step, each with an emitter bursting 4096 at once: 16 million unchecked.
    ZeltWrite::SEmitter sub = RateEmitter(0);
    sub.m_Name = "sub";
    FirstLayer(sub).m_nFlags = CZeltLayer::FLAG_BURST;
    FirstLayer(sub).m_nBurstCount = 4096;
    ZeltWrite::SEmitter emitter = RateEmitter(4096);
    FirstLayer(emitter).m_SubEmitters.push_back(sub);
    CZeltParticlePool& pool = CZeltParticlePool::GetInstance();
    int before = pool.GetUsedCount();
    CEmitterFixture f;
    CZeltParticleEmitter& e = f.Load({emitter});
    e.Move(0, 1, 0, 0, 0, true);
    // Sub-emitter bursts stop at the process cap, not at their unchecked product.
    EXPECT_EQ(pool.GetUsedCount(), EC::MAX_PROCESS_PARTICLES);
    // This emitter holds whatever part of the cap other users had not taken before the test.
    EXPECT_EQ(e.GetParticleCount(), EC::MAX_PROCESS_PARTICLES - before);
    e.Move(0.1f, 0.1f, 0, 0, 0, true);
    // A further step still stays at the cap.
    EXPECT_EQ(pool.GetUsedCount(), EC::MAX_PROCESS_PARTICLES);
}
