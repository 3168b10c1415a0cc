#include "engine/core/Noise.h"

#include "engine/core/RuntimeRand.h"

#include <cmath>
#include <cstring>

namespace Engine
{
namespace Geometry
{

namespace
{
constexpr uint32_t NOISE_SEED = 548485;
// Moves the lattice away from 0, so that small negative arguments fall in ordinary cells.
constexpr float LATTICE_OFFSET = 10000.0f;
constexpr int MASK = CNoiseTables::MASK;

float RandomGradientComponent(CRuntimeRand& rand)
{
    return static_cast<float>((rand.Next() % 1024) - 512) / 512.0f;
}

void BuildTables(CNoiseTables& tables)
{
    std::memset(&tables, 0, sizeof(tables));
    CRuntimeRand rand(NOISE_SEED);
    for (int i = 0; i < CNoiseTables::SIZE; ++i)
    {
        tables.p[i] = i;
        tables.g1[i] = RandomGradientComponent(rand);
        float v[3];
        float sum;
        do
        {
            for (float& c : v)
                c = RandomGradientComponent(rand);
            sum = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        } while (sum > 1.0f);
        const float length = std::sqrt(sum);
        for (int k = 0; k < 3; ++k)
            tables.g3[i][k] = v[k] / length;
    }
    for (int i = CNoiseTables::SIZE - 1; i > 0; --i)
    {
        const int j = rand.Next() % CNoiseTables::SIZE;
        const int kept = tables.p[i];
        tables.p[i] = tables.p[j];
        tables.p[j] = kept;
    }
    for (int i = 0; i < CNoiseTables::EXTENDED - CNoiseTables::SIZE; ++i)
    {
        tables.p[CNoiseTables::SIZE + i] = tables.p[i];
        tables.g1[CNoiseTables::SIZE + i] = tables.g1[i];
    }
}

// floor(t) & 511 for a whole number of any size; 0 when it is not finite.
int LatticeIndex(double cell)
{
    if (!std::isfinite(cell))
        return 0;
    return static_cast<int>(std::fmod(cell, 512.0)) & MASK;
}

float SCurve(float f)
{
    return (3.0f - 2.0f * f) * f * f;
}

float Lerp(float s, float a, float b)
{
    return a + (b - a) * s;
}

// One lattice axis: the cell index, the next one, and the offsets from both.
struct CAxis
{
    int i0, i1;
    float r0, r1;

    explicit CAxis(float x)
    {
        const float t = x + LATTICE_OFFSET;
        const float cell = std::floor(t);
        i0 = LatticeIndex(cell);
        i1 = (i0 + 1) & MASK;
        r0 = t - cell;
        r1 = r0 - 1.0f;
    }
};

float Dot(const float (&g)[3], float x, float y, float z)
{
    return g[0] * x + g[1] * y + g[2] * z;
}

// The integral of the noise polynomial of one cell, g0 f + (g1 (f - 1) - g0 f)(3 - 2f) f^2,
// from 0 to f.
double CellIntegral(double g0, double g1, double f)
{
    const double f2 = f * f;
    const double f3 = f2 * f;
    const double f4 = f3 * f;
    const double f5 = f4 * f;
    return g0 * f2 / 2.0 + g1 * (1.25 * f4 - 0.4 * f5 - f3) - g0 * (0.75 * f4 - 0.4 * f5);
}
} // namespace

const CNoiseTables& GetNoiseTables()
{
    static CNoiseTables tables;
    // Thread-safe one-time build: the first caller fills the tables, others wait for it.
    static const bool built = (BuildTables(tables), true);
    (void)built;
    return tables;
}

float Noise1(float x)
{
    const CNoiseTables& tables = GetNoiseTables();
    const CAxis a(x);
    const float u = tables.g1[tables.p[a.i0]] * a.r0;
    const float v = tables.g1[tables.p[a.i1]] * a.r1;
    return Lerp(SCurve(a.r0), u, v);
}

float Noise3(float x, float y, float z)
{
    const CNoiseTables& tables = GetNoiseTables();
    const CAxis ax(x);
    const CAxis ay(y);
    const CAxis az(z);

    const int i = tables.p[ax.i0];
    const int j = tables.p[ax.i1];
    const int b00 = tables.p[i + ay.i0];
    const int b10 = tables.p[j + ay.i0];
    const int b01 = tables.p[i + ay.i1];
    const int b11 = tables.p[j + ay.i1];

    const float sx = SCurve(ax.r0);
    const float sy = SCurve(ay.r0);
    const float sz = SCurve(az.r0);

    auto plane = [&](int iz, float rz) {
        const float a = Lerp(sx, Dot(tables.g3[b00 + iz], ax.r0, ay.r0, rz), Dot(tables.g3[b10 + iz], ax.r1, ay.r0, rz));
        const float b = Lerp(sx, Dot(tables.g3[b01 + iz], ax.r0, ay.r1, rz), Dot(tables.g3[b11 + iz], ax.r1, ay.r1, rz));
        return Lerp(sy, a, b);
    };
    const float c = plane(az.i0, az.r0);
    const float d = plane(az.i1, az.r1);
    return Lerp(sz, c, d);
}

float Noise1Integral(float a, float b)
{
    const CNoiseTables& tables = GetNoiseTables();
    if (b < a)
    {
        const float kept = a;
        a = b;
        b = kept;
    }
    // In double: the float offset would round the fractions to steps of about 0.001.
    const double ta = static_cast<double>(a) + LATTICE_OFFSET;
    const double tb = static_cast<double>(b) + LATTICE_OFFSET;
    const double cellA = std::floor(ta);
    const double cellB = std::floor(tb);
    const double fa = ta - cellA;
    const double fb = tb - cellB;
    auto gradient = [&](int index) { return static_cast<double>(tables.g1[tables.p[index]]); };

    const int ia = LatticeIndex(cellA);
    const int ib = LatticeIndex(cellB);
    const double ga0 = gradient(ia);
    const double ga1 = gradient((ia + 1) & MASK);
    if (cellA == cellB)
        return static_cast<float>(CellIntegral(ga0, ga1, fb) - CellIntegral(ga0, ga1, fa));

    const double gb0 = gradient(ib);
    const double gb1 = gradient((ib + 1) & MASK);
    // A whole cell contributes 0.15 (g0 - g1), and the next cell starts with this one's g1, so the
    // whole cells between the two ends sum to 0.15 (g1 of the first cell - g0 of the last cell).
    const double whole = 0.15 * (ga1 - gb0);
    const double first = CellIntegral(ga0, ga1, 1.0) - CellIntegral(ga0, ga1, fa);
    const double last = CellIntegral(gb0, gb1, fb);
    return static_cast<float>(first + whole + last);
}

} // namespace Geometry
} // namespace Engine
