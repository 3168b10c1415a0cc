#pragma once
// Smooth gradient noise in one and three dimensions, and the exact integral of the one-dimensional
// noise (a noisy speed integrated into a position). Used by the scene noise controllers, the
// particle emitters and the spline noise mesh modifier.
//
// The tables are process-wide, built once on first use from the fixed seed 548485 with the Windows
// run-time's rand sequence, so the same argument gives the same value on every run and platform.

namespace Engine
{
namespace Geometry
{

// Noise tables as the noise functions read them.
struct CNoiseTables
{
    static constexpr int SIZE = 512;
    static constexpr int MASK = SIZE - 1;
    // p and g1 repeat their first 514 entries after entry 511, so that p[i + 1] and p[p[i] + j]
    // need no wrap.
    static constexpr int EXTENDED = SIZE + SIZE + 2;

    int p[EXTENDED];
    float g1[EXTENDED];
    // Only the first 512 gradients are drawn. Noise3 reads indices up to 1022; those past 511 are
    // zero vectors, which is what they contribute there.
    float g3[EXTENDED][3];
};

// The tables, built on the first call.
const CNoiseTables& GetNoiseTables();

// One-dimensional gradient noise: 0 at whole numbers, period 512, between -0.5 and 0.5.
float Noise1(float x);
// Three-dimensional gradient noise: 0 at lattice points.
float Noise3(float x, float y, float z);
// The integral of Noise1 between a and b, the bounds taken in increasing order (so the order of the
// arguments does not change the sign).
float Noise1Integral(float a, float b);

} // namespace Geometry
} // namespace Engine
