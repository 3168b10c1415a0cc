/*
 * Runs a particle effect over time. Emitters evaluate their curves and drive each layer; layers
 * spawn particles and update their values over life; a separate pass moves the particles. Move
 * stores the emitter's position and current curve values and recomputes its direction matrix. It
 * then steps every layer: for 3D emitters the orientation first, then Spawn and Update. Spawn
 * turns curves into a CBirthValues snapshot through the BIRTH_CURVES table and decides how many
 * particles to create; Birth links each new one at the newest end of the layer's doubly linked
 * list, places it by the emitter's shape and attaches sub-emitters. Prepare calls Advance to move
 * positions by speed, noise, wind, deflectors, orbit and attraction, and recurses into attached
 * emitters.
 */
#include "particles/ZeltSimulation.h"

#include "engine/core/Noise.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>

namespace ZeltParticles
{

namespace ZeltRandom
{

uint32_t Next() { return Engine::CRandom::GetInstance().Next(); }

float Unit() { return Engine::CRandom::GetInstance().NextUnitFloat(); }

// Twice Unit() minus one, so a draw of 0 to 1 from Unit becomes -1 to 1.
float Signed() { return Unit() * 2 - 1; }

// Returns value unchanged when variation is 0. Up to 1, value is scaled by 1 + variation × s for a
// signed draw s: value 10 with variation 0.5 gives 5 to 15 for s from -1 to 1. Above 1 the formula
// reduces to value × variation × (1 + s), whose low end stays at 0: value 10 with variation 2
// gives 0 to 40.
float Vary(float value, float variation)
{
    if (variation == 0)
        return value;
    float s = Signed();
    if (variation <= 1)
        return value * (1 + variation * s);
    return value + ((variation - 1) + variation * s) * value;
}

// Applies Vary to the magnitude and puts the sign back.
float VarySigned(float value, float variation)
{
    return value < 0 ? -Vary(-value, variation) : Vary(value, variation);
}

} // namespace ZeltRandom

namespace
{

constexpr float TWO_PI = 6.2831853f;
constexpr float DEGREES = 0.0174533f;
// Dead particles wait this long (seconds) for the emitters attached to them before they go.
constexpr float ATTACH_GRACE = 0.1f;
constexpr int MAX_DEFLECTIONS = 16;

using EC = CZeltParticleEmitter;
using LC = CZeltLayer;

} // namespace

// The layer values shared by every particle of one Spawn call. Each layer curve is already
// multiplied by its emitter scale, while variations stay unscaled. The 3D spread bounds are filled
// by Spawn outside the table.
struct CZeltLayerSimulation::CBirthValues
{
    float m_fLife, m_fLifeVariation, m_fRate, m_fRateVariation, m_fOpacity, m_fSpin, m_fSpinVariation, m_fMeshSpin,
        m_fMeshSpinVariation, m_fSpeed, m_fSpeedVariation, m_fSize, m_fSizeVariation, m_fWeight, m_fWeightVariation,
        m_fNoise, m_fNoiseVariation, m_fWindFactor, m_fWindFactorVariation, m_fOrbit, m_fAttraction, m_fSpreadLow,
        m_fSpreadHigh;
};

namespace
{

// A layer curve read at birth, the emitter curve that scales it and its variation curve.
struct CBirthCurve
{
    // Pointers to members let a single loop in Spawn fill every field the table names.
    float CZeltLayerSimulation::CBirthValues::*m_pValue;
    int m_nCurve;
    int m_nScale;
    float CZeltLayerSimulation::CBirthValues::*m_pVariation; // null: none
    int m_nVariationCurve;
};

using V = CZeltLayerSimulation::CBirthValues;
// Each row reads one layer curve, multiplies it by the emitter's current value of the scale curve
// and, when a variation member is given, reads the variation curve unscaled.
const CBirthCurve BIRTH_CURVES[] = {
    {&V::m_fLife, LC::LIFE, EC::LIFE_SCALE, &V::m_fLifeVariation, LC::LIFE_VARIATION},
    {&V::m_fRate, LC::RATE, EC::RATE_SCALE, &V::m_fRateVariation, LC::RATE_VARIATION},
    {&V::m_fOpacity, LC::OPACITY, EC::OPACITY_SCALE, nullptr, 0},
    {&V::m_fSpin, LC::SPIN, EC::SPIN_SCALE, &V::m_fSpinVariation, LC::SPIN_VARIATION},
    {&V::m_fMeshSpin, LC::MESH_SPIN, EC::MESH_SPIN_SCALE, &V::m_fMeshSpinVariation, LC::MESH_SPIN_VARIATION},
    {&V::m_fSpeed, LC::SPEED, EC::SPEED_SCALE, &V::m_fSpeedVariation, LC::SPEED_VARIATION},
    {&V::m_fSize, LC::SIZE, EC::SIZE_SCALE, &V::m_fSizeVariation, LC::SIZE_VARIATION},
    {&V::m_fWeight, LC::WEIGHT, EC::WEIGHT_SCALE, &V::m_fWeightVariation, LC::WEIGHT_VARIATION},
    {&V::m_fNoise, LC::NOISE, EC::NOISE_SCALE, &V::m_fNoiseVariation, LC::NOISE_VARIATION},
    {&V::m_fWindFactor, LC::WIND_FACTOR, EC::WIND_SCALE, &V::m_fWindFactorVariation, LC::WIND_FACTOR_VARIATION},
    {&V::m_fOrbit, LC::ORBIT, EC::ORBIT_SCALE, nullptr, 0},
    {&V::m_fAttraction, LC::ATTRACTION, EC::ATTRACTION_SCALE, nullptr, 0},
};

} // namespace

void CZeltParticleEmitter::Move(float time, float timeStep, float x, float y, float z, bool emit)
{
    m_Position[0] = x;
    m_Position[1] = y;
    m_Position[2] = z;
    const CZeltParticleEmitter& def = Def();
    // Curves are keyed on time × TIME_SCALE. A curve with a single key takes that key's value
    // directly, without Evaluate.
    float keyTime = time * TIME_SCALE;
    for (int c = 0; c < CURVE_COUNT; ++c)
    {
        const CZeltCurve& curve = def.m_Curves[c];
        m_Current[c] = curve.m_Keys.size() == 1 ? curve.m_Keys[0].m_fValue : curve.Evaluate(keyTime);
    }
    // Done before the layers step, so this step's emission angle is already in the direction
    // matrix.
    ComputeDirectionMatrix();
    for (auto& layer : m_Layers)
        CZeltLayerSimulation::Step(*layer, time, timeStep, emit);
}

// Moves the particles of every layer. Move only spawns and updates values; positions change here.
void CZeltParticleEmitter::Prepare(float time, float timeStep)
{
    for (auto& layer : m_Layers)
        CZeltLayerSimulation::Prepare(*layer, time, timeStep);
}

// The emission direction as a rotation of (1, 0, 0): azimuth by the emission angle about z, no
// elevation. Rows: the emission direction, its left normal, z.
void CZeltParticleEmitter::ComputeDirectionMatrix()
{
    float angle = m_Current[EMISSION_ANGLE];
    float c = std::cos(angle), s = std::sin(angle);
    float rows[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
    std::copy(&rows[0][0], &rows[0][0] + 9, &m_DirectionMatrix[0][0]);
}

// All-zero orientation angles give the root emitter's rotation unchanged. Otherwise r is the
// rotation about z by c, y by b and x by a (Rz·Ry·Rx). Mode 1 multiplies r by the root rotation,
// mode 2 by the root's direction matrix, with r on the left; any other mode uses r alone.
void CZeltLayerSimulation::ComputeOrientation(CZeltLayer& layer)
{
    const CZeltLayer& def = layer.Def();
    const CZeltParticleEmitter& root = layer.m_pEmitter->GetRoot();
    float a = def.m_Orientation[0], b = def.m_Orientation[1], c = def.m_Orientation[2];
    layer.m_bOwnOrientation = a != 0 || b != 0 || c != 0;
    const float(*base)[3] = root.GetRotation();
    if (!layer.m_bOwnOrientation)
    {
        std::copy(&base[0][0], &base[0][0] + 9, &layer.m_Billboard[0][0]);
        return;
    }
    float sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b), sc = std::sin(c), cc = std::cos(c);
    float r[3][3] = {{cc * cb, cc * sb * sa - sc * ca, sc * sa + cc * sb * ca},
                     {cb * sc, cc * ca + sc * sb * sa, sc * sb * ca - cc * sa},
                     {-sb, cb * sa, cb * ca}};
    const float(*other)[3] = def.m_nOrientationMode == 1   ? base
                             : def.m_nOrientationMode == 2 ? root.GetDirectionMatrix()
                                                           : nullptr;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            layer.m_Billboard[i][j] =
                other ? r[i][0] * other[0][j] + r[i][1] * other[1][j] + r[i][2] * other[2][j] : r[i][j];
}

void CZeltLayerSimulation::Step(CZeltLayer& layer, float time, float timeStep, bool emit)
{
    if (layer.m_pEmitter->Is3D())
        ComputeOrientation(layer);
    const CZeltLayer& def = layer.Def();
    // A burst layer spawns once: Spawn sets m_bBurstDone, which stops later spawns. Update runs
    // even when nothing spawns, so existing particles keep ageing.
    bool burst = (def.m_nFlags & LC::FLAG_BURST) != 0;
    if (layer.m_pEmitter->IsEmitting() && !(burst && layer.m_bBurstDone))
        Spawn(layer, time, timeStep, emit);
    Update(layer, time, timeStep);
}

void CZeltLayerSimulation::Spawn(CZeltLayer& layer, float time, float timeStep, bool emit)
{
    const CZeltLayer& def = layer.Def();
    CZeltParticleEmitter& emitter = *layer.m_pEmitter;
    const CZeltParticleEmitter& emitterDef = emitter.Def();
    float keyTime = time * EC::TIME_SCALE;
    auto at = [&](int curve) { return def.m_Curves[curve].Evaluate(keyTime); };
    auto scale = [&](int curve) { return emitter.GetCurrentValue(static_cast<EC::ECurve>(curve)); };

    // The spin's sign is drawn on the layer's value, before the emitter's scale.
    bool negateSpin = (def.m_nFlags & LC::FLAG_RANDOM_SPIN_SIGN) && at(LC::SPIN) != 0 && (ZeltRandom::Next() & 1);
    CBirthValues v;
    for (const CBirthCurve& curve : BIRTH_CURVES)
    {
        v.*curve.m_pValue = at(curve.m_nCurve) * scale(curve.m_nScale);
        if (curve.m_pVariation)
            v.*curve.m_pVariation = at(curve.m_nVariationCurve);
    }
    if (negateSpin)
        v.m_fSpin = -v.m_fSpin;
    float spreadA = at(LC::SPREAD_3D_MIN), spreadB = at(LC::SPREAD_3D_MAX);
    // Ordering the two curve values gives a valid range whichever way round the min and max curves
    // are set.
    v.m_fSpreadLow = std::min(spreadA, spreadB);
    v.m_fSpreadHigh = std::max(spreadA, spreadB);

    // The count of pulses. A count from the file beyond the cap (or not a number) is cut to the
    // cap and leaves no remainder behind.
    int64_t count = 0;
    if (def.m_nFlags & LC::FLAG_BURST)
    {
        count = std::min<int64_t>(def.m_nBurstCount, EC::MAX_BIRTHS_PER_STEP);
        layer.m_bBurstDone = true;
    }
    else
    {
        // Fractional births carry across steps. Example: rate 30 with no variation, step 0.05 and
        // remainder 0.4 give a = 1.9, so count 1 and remainder 0.9.
        float a = ZeltRandom::Vary(v.m_fRate, v.m_fRateVariation) * timeStep + layer.m_fSpawnRemainder;
        if (std::isnan(a))
            layer.m_fSpawnRemainder = 0;
        else if (std::fabs(a) >= EC::MAX_BIRTHS_PER_STEP + 1.0f)
        {
            count = a > 0 ? EC::MAX_BIRTHS_PER_STEP : 0;
            layer.m_fSpawnRemainder = 0;
        }
        else
        {
            // The cast truncates toward zero: a = -0.5 gives count 0 and keeps -0.5 as the
            // remainder.
            count = static_cast<int64_t>(a);
            layer.m_fSpawnRemainder = a - static_cast<float>(count);
        }
    }
    // The remainder was already updated, so steps with emit false still accumulate it. A zero life
    // with zero variation creates nothing.
    if (!emit || (v.m_fLife == 0 && v.m_fLifeVariation == 0) || count <= 0)
        return;

    int64_t pulse = 1;
    // Evenly spaced non-point shapes emit m_nParticlesPerPulse particles per counted birth. This
    // is doubled when going both ways, so each slot gets one forward and one reversed particle; i
    // is the index Birth reads.
    if (emitterDef.m_nShapeType != EC::SHAPE_POINT && emitterDef.m_bEvenlySpaced)
    {
        pulse = emitterDef.m_nParticlesPerPulse;
        if (emitterDef.m_bReverseDirection && emitterDef.m_bBothDirections)
            pulse *= 2;
    }
    if (pulse <= 0)
        return;
    const CZeltParticlePool& pool = CZeltParticlePool::GetInstance();
    int births = 0;
    for (int64_t p = 0; p < count; ++p)
        for (int64_t i = 0; i < pulse; ++i)
        {
            // Stops at the first cap reached: births in this call, the emitter's own particle
            // count, or used entries in the shared pool.
            if (births == EC::MAX_BIRTHS_PER_STEP || emitter.GetOwnParticleCount() >= EC::MAX_PARTICLES ||
                pool.GetUsedCount() >= EC::MAX_PROCESS_PARTICLES)
                return;
            Birth(layer, v, static_cast<int>(i), time);
            ++births;
        }
}

void CZeltLayerSimulation::Birth(CZeltLayer& layer, const CBirthValues& v, int index, float time)
{
    const CZeltLayer& def = layer.Def();
    CZeltParticleEmitter& emitter = *layer.m_pEmitter;
    const CZeltParticleEmitter& emitterDef = emitter.Def();
    auto current = [&](EC::ECurve curve) { return emitter.GetCurrentValue(curve); };
    const float* at = emitter.GetPosition();

    // The new particle becomes m_pNewest, and m_pNext points toward older particles. m_pOldest is
    // set only when the list was empty.
    CZeltParticle& p = *CZeltParticlePool::GetInstance().Allocate();
    p.m_pPrev = nullptr;
    p.m_pNext = layer.m_pNewest;
    if (layer.m_pNewest)
        layer.m_pNewest->m_pPrev = &p;
    else
        layer.m_pOldest = &p;
    layer.m_pNewest = &p;

    // Placement by the emitter's shape.
    bool reversed = emitterDef.m_bReverseDirection;
    // Evenly spaced both-way pulses alternate: odd i is reversed and i is halved, so i = 0, 1, 2,
    // 3 gives slots 0, 0, 1, 1 as forward, reversed, forward, reversed. Without even spacing it is
    // a coin flip.
    if (emitterDef.m_bReverseDirection && emitterDef.m_bBothDirections)
    {
        if (emitterDef.m_bEvenlySpaced)
        {
            reversed = (index & 1) != 0;
            index /= 2;
        }
        else
            reversed = (ZeltRandom::Next() & 1) != 0;
    }
    // The spread is a full width: half a spread times a signed draw puts the angle up to half the
    // spread on either side.
    float baseAngle = current(EC::EMISSION_ANGLE) + current(EC::EMISSION_SPREAD) * ZeltRandom::Signed() * 0.5f;
    ParticleCreationRecord record;
    std::copy(at, at + 3, record.m_Position);
    float shapeAngle = current(EC::SHAPE_ANGLE), shapeSize = current(EC::SHAPE_SIZE);
    int perPulse = emitterDef.m_nParticlesPerPulse;
    if (emitterDef.m_nShapeType == EC::SHAPE_LINE)
    {
        // u runs 0 to 1 and k runs -1 to 1, so points lie up to shapeSize either side of the
        // emitter along shapeAngle. Evenly spaced with perPulse 3 gives k = -1, 0, 1; perPulse 1
        // puts every particle at the k = -1 end.
        float u = !emitterDef.m_bEvenlySpaced ? ZeltRandom::Unit()
                  : perPulse > 1              ? static_cast<float>(index) / static_cast<float>(perPulse - 1)
                                              : 0.0f;
        float k = (u - 0.5f) * 2;
        record.m_Position[0] += std::cos(shapeAngle) * shapeSize * k;
        record.m_Position[1] += std::sin(shapeAngle) * shapeSize * k;
        baseAngle = shapeAngle + 1.57075f + baseAngle;
    }
    else if (emitterDef.m_nShapeType != EC::SHAPE_POINT)
    {
        // Points lie at distance shapeSize around the emitter. Even spacing divides by perPulse
        // rather than perPulse - 1, so perPulse 4 gives u = 0, 0.25, 0.5, 0.75 and the last point
        // does not repeat the first. The emission angle is turned by the point's angle.
        float u = emitterDef.m_bEvenlySpaced ? static_cast<float>(index) / static_cast<float>(perPulse)
                                             : ZeltRandom::Unit();
        float c = u * 6.283f + shapeAngle;
        record.m_Position[0] += std::cos(c) * shapeSize;
        record.m_Position[1] += std::sin(c) * shapeSize;
        baseAngle += c;
    }
    float rotation = static_cast<float>(def.m_nRotationAngle) * DEGREES;
    // A fixed rotation is in degrees from the file; along-emission adds the emission angle; any
    // other mode draws a random angle.
    record.m_fAngle = def.m_nRotationMode == LC::ROTATE_FIXED           ? rotation
                      : def.m_nRotationMode == LC::ROTATE_ALONG_EMISSION ? baseAngle + rotation
                                                                         : ZeltRandom::Unit() * TWO_PI;
    if (emitter.Is3D())
    {
        // The elevation comes from a draw between the ordered spread bounds. The direction has
        // unit length in both branches.
        float e = 3.1415f - (v.m_fSpreadLow + (v.m_fSpreadHigh - v.m_fSpreadLow) * ZeltRandom::Unit());
        record.m_Direction[0] = std::cos(baseAngle) * std::sin(e);
        record.m_Direction[1] = std::sin(baseAngle) * std::sin(e);
        record.m_Direction[2] = -std::cos(e);
    }
    else
    {
        record.m_Direction[0] = std::cos(baseAngle);
        record.m_Direction[1] = std::sin(baseAngle);
        record.m_Direction[2] = 0;
    }
    if (reversed)
        for (float& d : record.m_Direction)
            d = -d;
    std::copy(at, at + 3, record.m_Origin);
    // The callback may change the record. The particle takes its position, origin, direction and
    // angle, and m_Offset is measured from the emitter position, so a moved position shows in the
    // offset.
    if (ParticleCreationCallback callback = emitter.GetCreationCallback())
        callback(&record, emitter.GetCreationContext());

    ++layer.m_nLiveCount;
    p.m_bAlive = true;
    p.m_bColored = false;
    p.m_Attached.clear();
    for (int c = 0; c < 3; ++c)
    {
        p.m_Position[c] = record.m_Position[c];
        p.m_Offset[c] = record.m_Position[c] - at[c];
        p.m_Origin[c] = record.m_Origin[c];
        p.m_Direction[c] = record.m_Direction[c];
    }
    p.m_fAngle = record.m_fAngle;
    p.m_fZoom = current(EC::PARTICLE_ZOOM);
    p.m_fNoisePhase = static_cast<float>(ZeltRandom::Next() & 0x7FFF) * 0.1432f;
    std::copy(emitter.GetTint(), emitter.GetTint() + 4, p.m_Tint);
    p.m_fTintBlend = current(EC::TINT_BLEND);

    // Each birth value is varied separately for each particle.
    p.m_fLife = ZeltRandom::Vary(v.m_fLife, v.m_fLifeVariation);
    p.m_fBirthTime = time * EC::TIME_SCALE;
    p.m_fBirthOpacity = v.m_fOpacity;
    p.m_fBirthSpin = def.m_nFlags & LC::FLAG_RANDOM_SPIN_SIGN ? ZeltRandom::VarySigned(v.m_fSpin, v.m_fSpinVariation)
                                                             : ZeltRandom::Vary(v.m_fSpin, v.m_fSpinVariation);
    p.m_fBirthMeshSpin = ZeltRandom::Vary(v.m_fMeshSpin, v.m_fMeshSpinVariation);
    p.m_fBirthSpeed = ZeltRandom::Vary(v.m_fSpeed, v.m_fSpeedVariation);
    p.m_fBirthSize = ZeltRandom::Vary(v.m_fSize, v.m_fSizeVariation);
    p.m_fBirthWeight = ZeltRandom::Vary(v.m_fWeight, v.m_fWeightVariation);
    p.m_fBirthNoise = ZeltRandom::Vary(v.m_fNoise, v.m_fNoiseVariation);
    p.m_fBirthWindFactor = ZeltRandom::Vary(v.m_fWindFactor, v.m_fWindFactorVariation);
    p.m_fBirthOrbit = ZeltRandom::Vary(v.m_fOrbit, v.m_fOrbit);
    p.m_fBirthAttraction = ZeltRandom::Vary(v.m_fAttraction, v.m_fAttraction);
    // Current values as at birth until the update of this step.
    p.m_fSpeed = p.m_fBirthSpeed;
    p.m_fSize = p.m_fZoom * p.m_fBirthSize;
    p.m_fSpin = p.m_fBirthSpin;
    p.m_fMeshSpin = p.m_fBirthMeshSpin;
    p.m_fNoise = p.m_fBirthNoise;
    p.m_fWindFactor = p.m_fBirthWindFactor;
    p.m_fOrbit = p.m_fBirthOrbit;
    p.m_fAttraction = p.m_fBirthAttraction;
    p.m_fOpacity = p.m_fBirthOpacity;
    std::fill(p.m_Color, p.m_Color + 4, 1.0f);
    p.m_nFrame = 0;
    ChooseMesh(layer, p);
    // While-alive sub-emitters start at birth; on-death ones are attached by Update.
    AttachSubEmitters(layer, p, EC::TRIGGER_WHILE_ALIVE, time);
}

// Resets the mesh fields first (no mesh, axis z, angle 0, scale 1), so a layer without meshes
// leaves no values from a pooled particle's earlier use.
void CZeltLayerSimulation::ChooseMesh(const CZeltLayer& layer, CZeltParticle& particle)
{
    const CZeltLayer& def = layer.Def();
    particle.m_pMesh = nullptr;
    particle.m_MeshAxis[0] = particle.m_MeshAxis[1] = 0;
    particle.m_MeshAxis[2] = 1;
    particle.m_fMeshAngle = 0;
    particle.m_fMeshScale = 1;
    if (def.m_Meshes.empty())
        return;
    size_t chosen = 0;
    if (def.m_Meshes.size() > 1)
    {
        if (def.m_nMeshWeight != 0)
        {
            // Weighted pick: r, below m_nMeshWeight, is walked down the entries' weights, and the
            // last entry takes whatever is left without its weight being read. Example: weights 1
            // and 3 with total 4: r = 0 picks entry 0, r = 1 to 3 picks entry 1. A total of 0
            // picks uniformly.
            uint32_t r = ZeltRandom::Next() % def.m_nMeshWeight;
            chosen = def.m_Meshes.size() - 1;
            for (size_t e = 0; e + 1 < def.m_Meshes.size(); ++e)
            {
                if (r < def.m_Meshes[e].m_nWeight)
                {
                    chosen = e;
                    break;
                }
                r -= def.m_Meshes[e].m_nWeight;
            }
        }
        else
            chosen = ZeltRandom::Next() % def.m_Meshes.size();
    }
    const CZeltMeshEntry& entry = def.m_Meshes[chosen];
    particle.m_pMesh = entry.m_pMesh;
    particle.m_fMeshScale = entry.m_fScale;
    if (!entry.m_bRandomOrientation)
        return;
    float x, y, z, length2;
    // Redraws until the squared length is at least 0.1, so normalising never divides by a value
    // near zero.
    do
    {
        x = ZeltRandom::Signed();
        y = ZeltRandom::Signed();
        z = ZeltRandom::Signed();
        length2 = x * x + y * y + z * z;
    } while (length2 < 0.1f);
    float length = std::sqrt(length2);
    particle.m_MeshAxis[0] = x / length;
    particle.m_MeshAxis[1] = y / length;
    particle.m_MeshAxis[2] = z / length;
    particle.m_fMeshAngle = ZeltRandom::Unit() * TWO_PI;
}

// Makes one new instance per sub-emitter definition with this trigger, parented to the layer's
// emitter and recorded with the attach time. Releasing only after push_back frees the instance if
// push_back throws. From then on m_Attached holds the raw pointer, which Remove deletes.
void CZeltLayerSimulation::AttachSubEmitters(CZeltLayer& layer, CZeltParticle& particle, uint32_t trigger, float time)
{
    for (const auto& sub : layer.Def().m_SubEmitters)
    {
        if (sub->m_nTrigger != trigger)
            continue;
        auto instance = std::make_unique<CZeltParticleEmitter>(*sub);
        instance->SetParent(layer.m_pEmitter);
        particle.m_Attached.push_back({time, instance.get()});
        instance.release();
    }
}

// Deletes the attached emitters, then unlinks p by pointing past it either the neighbour's link
// or, at an end, the layer's end pointer, and returns p to the pool.
void CZeltLayerSimulation::Remove(CZeltLayer& layer, CZeltParticle* p)
{
    for (const CZeltAttachedEmitter& attached : p->m_Attached)
        delete attached.m_pEmitter;
    p->m_Attached.clear();
    (p->m_pPrev ? p->m_pPrev->m_pNext : layer.m_pNewest) = p->m_pNext;
    (p->m_pNext ? p->m_pNext->m_pPrev : layer.m_pOldest) = p->m_pPrev;
    CZeltParticlePool::GetInstance().Free(p);
    --layer.m_nLiveCount;
}

void CZeltLayerSimulation::Update(CZeltLayer& layer, float time, float timeStep)
{
    const CZeltLayer& def = layer.Def();
    bool immortal = (def.m_nFlags & LC::FLAG_IMMORTAL) != 0;
    bool is3D = layer.m_pEmitter->Is3D();
    const CZeltShape* shape = def.m_pShape;
    bool animated = shape && shape->m_Frames.size() > 1;
    CZeltParticle* next = nullptr;
    // Walks from newest to oldest; next is saved first because Remove frees p.
    for (CZeltParticle* p = layer.m_pNewest; p; p = next)
    {
        next = p->m_pNext;
        float age = time * EC::TIME_SCALE - p->m_fBirthTime;
        // An immortal particle keeps t at 0, so it never dies and its over-life curves are read at
        // their start. A life of 0 gives an infinite or NaN t, and !(t < 1) catches both, so such
        // a particle dies at once.
        float t = immortal ? 0 : age / p->m_fLife;
        if (!immortal && !(t < 1))
        {
            // Death takes two stages. The first step past its life stops while-alive emitters,
            // attaches on-death emitters and marks the particle dead. It stays in the list, still
            // updated, until every attached emitter is ATTACH_GRACE past its attach time and has
            // no particles.
            if (p->m_bAlive)
            {
                for (const CZeltAttachedEmitter& attached : p->m_Attached)
                    if (attached.m_pEmitter->Def().m_nTrigger == EC::TRIGGER_WHILE_ALIVE)
                        attached.m_pEmitter->SetEmitting(false);
                AttachSubEmitters(layer, *p, EC::TRIGGER_ON_DEATH, time);
                p->m_bAlive = false;
            }
            else
            {
                bool waiting = false;
                for (const CZeltAttachedEmitter& attached : p->m_Attached)
                    if (time - attached.m_fAttachTime < ATTACH_GRACE || attached.m_pEmitter->HasParticles())
                        waiting = true;
                if (!waiting)
                {
                    Remove(layer, p);
                    continue;
                }
            }
        }
        auto overLife = [&](int curve) { return def.m_Curves[curve].Evaluate(t); };
        // A random-start colour is read once, at a random point; otherwise it is re-evaluated
        // every step at age over life.
        if (!def.m_ColorCurve.m_bRandomStart || !p->m_bColored)
        {
            p->m_bColored = true;
            float x = def.m_ColorCurve.m_bRandomStart ? ZeltRandom::Unit() : age / p->m_fLife;
            def.m_ColorCurve.Evaluate(x, p->m_Color);
        }
        p->m_fSpeed = p->m_fBirthSpeed * overLife(LC::SPEED_OVER_LIFE);
        p->m_fSpin = p->m_fBirthSpin * overLife(LC::SPIN_OVER_LIFE);
        p->m_fMeshSpin = p->m_fBirthMeshSpin * overLife(LC::MESH_SPIN_OVER_LIFE);
        p->m_fSize = p->m_fZoom * p->m_fBirthSize * overLife(LC::SIZE_OVER_LIFE);
        p->m_fNoise = p->m_fBirthNoise * overLife(LC::NOISE_OVER_LIFE);
        p->m_fWindFactor = p->m_fBirthWindFactor * overLife(LC::WIND_FACTOR_OVER_LIFE);
        p->m_fOpacity = p->m_fBirthOpacity * overLife(LC::OPACITY_OVER_LIFE);
        p->m_fOrbit = p->m_fBirthOrbit * overLife(LC::ORBIT_OVER_LIFE);
        p->m_fAttraction = p->m_fBirthAttraction * overLife(LC::ATTRACTION_OVER_LIFE);
        p->m_nFrame = animated ? shape->GetFrameAt(age / EC::TIME_SCALE) : 0;
        // Weight adds to the direction each step, downward in z for 3D and along +y in 2D, growing
        // with the step length.
        float g = p->m_fBirthWeight * overLife(LC::WEIGHT_OVER_LIFE) * 25 * (timeStep * EC::TIME_SCALE);
        if (is3D)
            p->m_Direction[2] -= g;
        else
            p->m_Direction[1] += g;
        // Attached emitters follow the particle, with their time counted from attachment, and keep
        // emitting while the particle lingers dead.
        for (const CZeltAttachedEmitter& attached : p->m_Attached)
            attached.m_pEmitter->Move(time - attached.m_fAttachTime, timeStep, p->m_Position[0], p->m_Position[1],
                                      p->m_Position[2], true);
    }
}

// Walks the list without removing anything. Each particle advances before its attached emitters
// are prepared.
void CZeltLayerSimulation::Prepare(CZeltLayer& layer, float time, float timeStep)
{
    for (CZeltParticle* p = layer.m_pNewest; p; p = p->m_pNext)
    {
        Advance(layer, *p, time, timeStep);
        for (const CZeltAttachedEmitter& attached : p->m_Attached)
            attached.m_pEmitter->Prepare(time - attached.m_fAttachTime, timeStep);
    }
}

void CZeltLayerSimulation::Advance(const CZeltLayer& layer, CZeltParticle& p, float time, float timeStep)
{
    const CZeltParticleEmitter& emitter = *layer.m_pEmitter;
    float noise[3] = {};
    // Integrates the noise over this step's window, starting at the particle's own phase. The y
    // and z axes read the same noise at shifted positions, so the axes differ.
    if (p.m_fNoise != 0)
    {
        float amplitude = p.m_fNoise * 0.01f;
        float x = p.m_fNoisePhase + time * EC::TIME_SCALE * 0.05f;
        float width = timeStep * EC::TIME_SCALE * 0.05f;
        noise[0] = amplitude * Engine::Geometry::Noise1Integral(x, x + width);
        noise[1] = amplitude * Engine::Geometry::Noise1Integral(x + 450, x + 450 + width);
        if (emitter.Is3D())
            noise[2] = amplitude * Engine::Geometry::Noise1Integral(x + 940, x + 940 + width);
    }
    float wind[3];
    emitter.GetWind(wind[0], wind[1], wind[2]);
    float velocity[3];
    for (int c = 0; c < 3; ++c)
        velocity[c] = p.m_fSpeed * p.m_Direction[c] + wind[c] * p.m_fWindFactor;

    const std::vector<IZeltDeflector*>& own = emitter.GetDeflectors();
    const std::vector<IZeltDeflector*>& shared = emitter.Def().GetDeflectors();
    if (own.empty() && shared.empty())
    {
        // Without deflectors, the noise lengthens or shortens the step separately for each axis.
        for (int c = 0; c < 3; ++c)
            p.m_Position[c] += (timeStep + noise[c]) * velocity[c] * p.m_fZoom;
    }
    else
    {
        // The step is cut at collisions: the earliest hit of a pass is taken and the pass repeats
        // with the remaining time, leaving out the deflector just hit. Deflectors that keep
        // hitting at no time (a particle caught between two) end the step where the particle is
        // after MAX_DEFLECTIONS passes.
        for (float& v : velocity)
            v *= p.m_fZoom;
        float remaining = timeStep;
        const IZeltDeflector* last = nullptr;
        for (int pass = 0; remaining > 0; ++pass)
        {
            if (pass == MAX_DEFLECTIONS)
            {
                remaining = 0;
                break;
            }
            CZeltCollision earliest{};
            const IZeltDeflector* hitBy = nullptr;
            auto ask = [&](const std::vector<IZeltDeflector*>& list)
            {
                for (IZeltDeflector* deflector : list)
                {
                    CZeltCollision hit{};
                    if (deflector == last ||
                        !deflector->Collide(p.m_Position, velocity, p.m_Direction, remaining, hit))
                        continue;
                    if (!hitBy || hit.m_fTime < earliest.m_fTime)
                    {
                        earliest = hit;
                        hitBy = deflector;
                    }
                }
            };
            ask(own);
            // Skips asking the same list twice when the emitter's and the definition's lists are
            // one object.
            if (&shared != &own)
                ask(shared);
            if (!hitBy)
                break;
            std::copy(earliest.m_Position, earliest.m_Position + 3, p.m_Position);
            std::copy(earliest.m_Velocity, earliest.m_Velocity + 3, velocity);
            std::copy(earliest.m_Direction, earliest.m_Direction + 3, p.m_Direction);
            // Negative hit times count as 0, so remaining never grows.
            remaining -= std::max(0.0f, earliest.m_fTime);
            last = hitBy;
        }
        if (remaining > 0)
            for (int c = 0; c < 3; ++c)
                p.m_Position[c] += remaining * velocity[c];
    }

    // Orbit and attraction act only on x and y around the particle's origin; z is left as it is.
    if (p.m_fOrbit != 0 || p.m_fAttraction != 0)
    {
        float dx = p.m_Position[0] - p.m_Origin[0], dy = p.m_Position[1] - p.m_Origin[1];
        if (p.m_fOrbit != 0)
        {
            // Rotates the offset from the origin by timeStep × orbit radians.
            float b = timeStep * p.m_fOrbit;
            float c = std::cos(b), s = std::sin(b);
            float x = dx * c - dy * s;
            dy = dy * c + dx * s;
            dx = x;
            // In orientation mode 1 the particle's own angle is left unturned.
            if (layer.Def().m_nOrientationMode != 1)
                p.m_fAngle += b;
        }
        if (p.m_fAttraction != 0)
        {
            // Shrinks the offset toward the origin: attraction 2 with step 0.1 scales it by 0.8.
            float k = 1 - timeStep * p.m_fAttraction;
            dx *= k;
            dy *= k;
        }
        p.m_Position[0] = p.m_Origin[0] + dx;
        p.m_Position[1] = p.m_Origin[1] + dy;
    }
    p.m_fAngle += timeStep * p.m_fSpin;
    p.m_fMeshAngle += timeStep * p.m_fMeshSpin;
}

} // namespace ZeltParticles
