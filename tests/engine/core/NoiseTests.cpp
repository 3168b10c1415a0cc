/*
 * Checks the engine's noise functions against values rebuilt from the shared tables that
 * GetNoiseTables returns. Cell and Gradient1 repeat the lookup the noise code is expected to make:
 * offset by 10000, wrap into 512 cells, permute, then read a gradient. That lets each test predict
 * exact outputs, while IntegrateNumerically gives a Simpson's-rule reference for the closed-form
 * integral. The tests cover the random generator, the table contents, Noise1 and Noise3 on lattice
 * points and cell centres, and the integral's symmetry and additivity; none of them write to the
 * tables.
 */
#include "engine/core/Noise.h"
#include "engine/core/RuntimeRand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

using namespace Engine;
using namespace Engine::Geometry;

namespace
{
// The lattice cell of x as the noise functions find it (x offset by 10000).
int Cell(float x)
{
    // The & 511 also wraps negatives, e.g. x = -10001 floors to -1, giving 511; x = 3.5 floors to
    // 10003, giving 275.
    return static_cast<int>(std::floor(x + 10000.0f)) & 511;
}

double Gradient1(int cell)
{
    const CNoiseTables& tables = GetNoiseTables();
    // Masking again lets a caller pass cell + 1 for cell 511 and get cell 0's permuted gradient.
    return tables.g1[tables.p[cell & 511]];
}

// Simpson's rule over Noise1, for comparison with the closed form.
double IntegrateNumerically(double a, double b, int steps)
{
    // Simpson's rule needs an even step count; the weights run 1, 4, 2, 4, ..., 4, 1.
    const double h = (b - a) / steps;
    double sum = Noise1(static_cast<float>(a)) + Noise1(static_cast<float>(b));
    for (int i = 1; i < steps; ++i)
        sum += (i % 2 ? 4.0 : 2.0) * Noise1(static_cast<float>(a + i * h));
    return sum * h / 3.0;
}
} // namespace

TEST(Noise, RuntimeRandFollowsTheWindowsSequence)
{
    CRuntimeRand rand;
    for (int expected : {41, 18467, 6334, 26500, 19169})
        EXPECT_EQ(rand.Next(), expected);
    rand.Seed(548485);
    for (int expected : {21687, 23748, 29499, 8495, 3004, 21896})
        EXPECT_EQ(rand.Next(), expected);
}

TEST(Noise, TablesComeFromTheFixedSeed)
{
    const CNoiseTables& tables = GetNoiseTables();
    // The first draws after srand(548485) are 21687, then 23748, 29499, 8495 for g3[0]:
    // (21687 % 1024 - 512) / 512 = -329 / 512, and (-316, 315, -209) / 512 normalised.
    EXPECT_EQ(tables.g1[0], -329.0f / 512.0f);
    const double length = std::sqrt(316.0 * 316.0 + 315.0 * 315.0 + 209.0 * 209.0);
    EXPECT_NEAR(tables.g3[0][0], -316.0 / length, 1e-6);
    EXPECT_NEAR(tables.g3[0][1], 315.0 / length, 1e-6);
    EXPECT_NEAR(tables.g3[0][2], -209.0 / length, 1e-6);

    // Sorting the first SIZE entries and matching 0..SIZE-1 proves p is a permutation with no
    // repeats or gaps.
    std::vector<int> permutation(tables.p, tables.p + CNoiseTables::SIZE);
    std::sort(permutation.begin(), permutation.end());
    for (int i = 0; i < CNoiseTables::SIZE; ++i)
        ASSERT_EQ(permutation[size_t(i)], i);
    EXPECT_NE(tables.p[511], 511); // shuffled
    // The tail past SIZE repeats the head so that sums such as p[x] + y can index without
    // wrapping.
    for (int i = 0; i < CNoiseTables::EXTENDED - CNoiseTables::SIZE; ++i)
    {
        EXPECT_EQ(tables.p[CNoiseTables::SIZE + i], tables.p[i]);
        EXPECT_EQ(tables.g1[CNoiseTables::SIZE + i], tables.g1[i]);
    }
    for (int i = 0; i < CNoiseTables::SIZE; ++i)
    {
        const float* g = tables.g3[i];
        EXPECT_NEAR(g[0] * g[0] + g[1] * g[1] + g[2] * g[2], 1.0f, 1e-5f) << i;
        // A value of (n % 1024 - 512) / 512 lies between -512/512 and 511/512, hence the half-open
        // range.
        EXPECT_TRUE(tables.g1[i] >= -1.0f && tables.g1[i] < 1.0f) << i;
    }
    // Past 511 the three-dimensional gradients are zero.
    for (int i = CNoiseTables::SIZE; i < CNoiseTables::EXTENDED; ++i)
        EXPECT_TRUE(tables.g3[i][0] == 0.0f && tables.g3[i][1] == 0.0f && tables.g3[i][2] == 0.0f) << i;
}

TEST(Noise, Noise1IsZeroAtWholeNumbersAndPeriodic)
{
    // At a whole number both distances to the cell's ends vanish or the blend weight is 0, so the
    // result is exactly 0; -10001 checks the wrap below the offset.
    for (float x : {0.0f, 1.0f, -1.0f, 7.0f, 511.0f, 512.0f, -9999.0f, -10001.0f, 123456.0f})
        EXPECT_EQ(Noise1(x), 0.0f) << x;
    for (float x : {0.25f, 3.5f, -2.75f, 100.125f, 400.625f})
    {
        // Cell wraps modulo 512, so shifts by 512 or -1024 land in the same cell at the same
        // fraction.
        EXPECT_EQ(Noise1(x), Noise1(x + 512.0f)) << x;
        EXPECT_EQ(Noise1(x), Noise1(x - 1024.0f)) << x;
    }
}

TEST(Noise, Noise1BlendsTheTwoGradientsOfItsCell)
{
    // At the middle of a cell s = 1/2, so the value is (g0 * 0.5 + g1 * -0.5) / 2.
    for (float x : {0.5f, 3.5f, -7.5f, 200.5f})
    {
        const int i = Cell(x);
        EXPECT_NEAR(Noise1(x), 0.25 * (Gradient1(i) - Gradient1(i + 1)), 1e-6) << x;
    }
    // A quarter in: u = g0 / 4, v = -3 g1 / 4, s = 5 / 32.
    const int i = Cell(10.25f);
    const double u = Gradient1(i) * 0.25;
    const double v = Gradient1(i + 1) * -0.75;
    // The blend weight is 3t^2 - 2t^3; at t = 1/4 that is 3/16 - 1/32 = 5/32.
    EXPECT_NEAR(Noise1(10.25f), u + (v - u) * 5.0 / 32.0, 1e-6);

    float largest = 0.0f;
    for (int k = 0; k < 20000; ++k)
        largest = std::max(largest, std::fabs(Noise1(k * 0.0517f - 300.0f)));
    // Over 20000 samples the magnitude stays within one half yet is not flat.
    EXPECT_LE(largest, 0.5f);
    EXPECT_GT(largest, 0.1f);
}

TEST(Noise, Noise3IsZeroOnTheLatticeAndUsesZeroGradientsPastTheTable)
{
    for (float x : {0.0f, 1.0f, -3.0f})
        for (float y : {0.0f, 2.0f, -5.0f})
            EXPECT_EQ(Noise3(x, y, 17.0f), 0.0f);

    // A cell whose eight corner lookups all land past entry 511 reads zero gradients only.
    const CNoiseTables& tables = GetNoiseTables();
    bool found = false;
    // The search stops at the first cell whose eight corners all index the zero tail of g3.
    for (int ix = 0; ix < 512 && !found; ++ix)
        for (int iy = 0; iy < 512 && !found; ++iy)
            for (int iz = 0; iz < 512 && !found; ++iz)
            {
                bool allPast = true;
                for (int c = 0; c < 8 && allPast; ++c)
                {
                    const int x = (ix + (c & 1)) & 511, y = (iy + ((c >> 1) & 1)) & 511, z = (iz + (c >> 2)) & 511;
                    // A sum of 512 or more lands in the entries checked above to be zero vectors.
                    allPast = tables.p[tables.p[x] + y] + z >= 512;
                }
                if (!allPast)
                    continue;
                found = true;
                // Adding 0.375 keeps floor on ix after the 10000 offset, so the point lies inside
                // the found cell.
                const float x = static_cast<float>(ix) - 10000.0f + 0.375f;
                const float y = static_cast<float>(iy) - 10000.0f + 0.5f;
                const float z = static_cast<float>(iz) - 10000.0f + 0.625f;
                ASSERT_EQ(Cell(x), ix);
                EXPECT_EQ(Noise3(x, y, z), 0.0f);
            }
    EXPECT_TRUE(found);
}

TEST(Noise, Noise3BlendsTheCornerGradients)
{
    // At the centre of a cell every blend weight is 1/2: the mean of the eight corner terms.
    const CNoiseTables& tables = GetNoiseTables();
    const std::array<float, 3> points[] = {{0.5f, 0.5f, 0.5f}, {3.5f, -7.5f, 11.5f}, {100.5f, 200.5f, 300.5f}};
    for (const std::array<float, 3>& point : points)
    {
        const int ix = Cell(point[0]), iy = Cell(point[1]), iz = Cell(point[2]);
        double sum = 0.0;
        for (int c = 0; c < 8; ++c)
        {
            const int dx = c & 1, dy = (c >> 1) & 1, dz = c >> 2;
            const int index = tables.p[tables.p[(ix + dx) & 511] + ((iy + dy) & 511)] + ((iz + dz) & 511);
            const float* g = tables.g3[index];
            // At the centre each offset is 0.5 minus the corner's bit, so it is +0.5 or -0.5.
            sum += g[0] * (0.5 - dx) + g[1] * (0.5 - dy) + g[2] * (0.5 - dz);
        }
        EXPECT_NEAR(Noise3(point[0], point[1], point[2]), sum / 8.0, 1e-6);
    }
}

TEST(Noise, IntegralIsSymmetricAndExact)
{
    struct Case
    {
        float a, b;
    };
    const Case cases[] = {{2.2f, 2.7f}, {-3.3f, 7.8f}, {0.0f, 1.0f}, {5.0f, 5.5f}, {-0.25f, 0.25f}, {40.1f, 44.9f}};
    for (const Case& c : cases)
    {
        // Swapping the bounds must give the identical value, not its negative.
        EXPECT_EQ(Noise1Integral(c.a, c.b), Noise1Integral(c.b, c.a)) << c.a << ", " << c.b;
        // Noise1 itself works in floats (steps of about 0.001 at the offset 10000).
        EXPECT_NEAR(Noise1Integral(c.a, c.b), IntegrateNumerically(c.a, c.b, 4000), 1e-4) << c.a << ", " << c.b;
    }
    // A whole cell gives 0.15 (g0 - g1).
    for (float x : {0.0f, 6.0f, -4.0f, 300.0f})
    {
        const int i = Cell(x);
        // With 0.15 (g0 - g1) per cell, summing over 512 cells cancels pairwise, which the
        // whole-period check below relies on.
        EXPECT_NEAR(Noise1Integral(x, x + 1.0f), 0.15 * (Gradient1(i) - Gradient1(i + 1)), 1e-6) << x;
    }
    EXPECT_EQ(Noise1Integral(3.3f, 3.3f), 0.0f);
    // Pieces add up, and a whole period of 512 cells integrates to 0.
    EXPECT_NEAR(Noise1Integral(-2.5f, 9.25f), Noise1Integral(-2.5f, 1.75f) + Noise1Integral(1.75f, 9.25f), 1e-6);
    EXPECT_NEAR(Noise1Integral(10.5f, 522.5f), 0.0f, 1e-6);
    // A span of billions of cells must not overflow or turn into NaN.
    EXPECT_TRUE(std::isfinite(Noise1Integral(-1e9f, 1e9f)));
}
