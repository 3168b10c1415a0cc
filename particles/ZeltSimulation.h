#pragma once
// The per-layer work of Move and Prepare: spawning, the birth of particles, their update over
// their life, death in two stages, and motion.

#include "particles/ZeltEmitter.h"

namespace ZeltParticles
{

// Random draws of the particle system, all from the engine's process-wide generator.
namespace ZeltRandom
{
uint32_t Next();
// In [0, 1].
float Unit();
// In [-1, 1].
float Signed();
// `value` varied by `variation` (nothing drawn when the variation is 0): within value ± w·value
// for w up to 1, between 0 and 2·w·value above.
float Vary(float value, float variation);
// The same, keeping the sign of a negative value.
float VarySigned(float value, float variation);
} // namespace ZeltRandom

class CZeltLayerSimulation
{
public:
    // Spawns (when the emitter emits) and updates every particle of the layer.
    static void Step(CZeltLayer& layer, float time, float timeStep, bool emit);
    // Moves every particle of the layer by the time step.
    static void Prepare(CZeltLayer& layer, float time, float timeStep);
    // The billboard rotation of a layer of a three-dimensional emitter.
    static void ComputeOrientation(CZeltLayer& layer);

    // The values a layer gives its new particles at one step.
    struct CBirthValues;

private:

    static void Spawn(CZeltLayer& layer, float time, float timeStep, bool emit);
    static void Birth(CZeltLayer& layer, const CBirthValues& values, int index, float time);
    static void ChooseMesh(const CZeltLayer& layer, CZeltParticle& particle);
    static void AttachSubEmitters(CZeltLayer& layer, CZeltParticle& particle, uint32_t trigger, float time);
    static void Update(CZeltLayer& layer, float time, float timeStep);
    static void Remove(CZeltLayer& layer, CZeltParticle* particle);
    static void Advance(const CZeltLayer& layer, CZeltParticle& particle, float time, float timeStep);
};

} // namespace ZeltParticles
