#include "engine/images/DitherMatrix.h"

namespace Engine
{
namespace Graphics
{

namespace
{
using CLargeMatrix = std::array<std::array<uint8_t, DITHER_MATRIX_LARGE_SIZE>, DITHER_MATRIX_LARGE_SIZE>;

constexpr int LARGE_CELLS = DITHER_MATRIX_LARGE_SIZE * DITHER_MATRIX_LARGE_SIZE;
constexpr int LEVELS = 64;

// The large matrix's first row is fixed to begin with these thresholds.
constexpr uint8_t FIRST_ROW_START[16] = {0, 41, 23, 5, 17, 39, 7, 15, 62, 23, 40, 51, 31, 47, 9, 32};

// The rest comes from a rank-1 lattice on the 128 x 128 torus: cell (x, y) gets the rank
// (4992 x + 7297 y) mod 16384. Since 4992 is 128 times an odd number and 7297 is odd, the ranks
// are a permutation of 0..16383, so the top six bits give each threshold exactly 256 cells. The
// two factors were picked by a search for the largest smallest distance between cells below
// every threshold, which keeps each level's dots evenly spread and the pattern seamless when tiled.
constexpr uint32_t LATTICE_X = 4992;
constexpr uint32_t LATTICE_Y = 7297;

constexpr int TorusDistance(int a, int b)
{
    const int d = a > b ? a - b : b - a;
    return d < DITHER_MATRIX_LARGE_SIZE - d ? d : DITHER_MATRIX_LARGE_SIZE - d;
}

constexpr CLargeMatrix BuildLargeMatrix()
{
    CLargeMatrix m{};
    for (uint32_t y = 0; y < DITHER_MATRIX_LARGE_SIZE; ++y)
        for (uint32_t x = 0; x < DITHER_MATRIX_LARGE_SIZE; ++x)
            m[y][x] = static_cast<uint8_t>(((LATTICE_X * x + LATTICE_Y * y) % LARGE_CELLS) >> 8);

    // Bring the fixed values into the first row by swapping each with the nearest cell that holds
    // it outside the fixed run. Swaps move values without changing how often each occurs, and the
    // run may repeat a value (23 appears twice), since every value has 256 cells to give.
    constexpr int fixedCount = static_cast<int>(sizeof(FIRST_ROW_START));
    for (int column = 0; column < fixedCount; ++column)
    {
        const uint8_t wanted = FIRST_ROW_START[column];
        if (m[0][column] == wanted)
            continue;
        int bestX = -1, bestY = -1, bestDistance = 0;
        for (int y = 0; y < DITHER_MATRIX_LARGE_SIZE; ++y)
            for (int x = 0; x < DITHER_MATRIX_LARGE_SIZE; ++x)
            {
                if ((y == 0 && x < fixedCount) || m[y][x] != wanted)
                    continue;
                const int dx = TorusDistance(x, column);
                const int dy = TorusDistance(y, 0);
                const int distance = dx * dx + dy * dy;
                if (bestX < 0 || distance < bestDistance)
                {
                    bestX = x;
                    bestY = y;
                    bestDistance = distance;
                }
            }
        m[bestY][bestX] = m[0][column];
        m[0][column] = wanted;
    }
    return m;
}

constexpr bool HasEqualFrequencies(const CLargeMatrix& m)
{
    int counts[LEVELS] = {};
    for (const auto& row : m)
        for (uint8_t value : row)
        {
            if (value >= LEVELS)
                return false;
            ++counts[value];
        }
    for (int count : counts)
        if (count != LARGE_CELLS / LEVELS)
            return false;
    return true;
}

constexpr bool BeginsWithFixedRow(const CLargeMatrix& m)
{
    for (int i = 0; i < static_cast<int>(sizeof(FIRST_ROW_START)); ++i)
        if (m[0][i] != FIRST_ROW_START[i])
            return false;
    return true;
}

constexpr CLargeMatrix LARGE_MATRIX = BuildLargeMatrix();
static_assert(HasEqualFrequencies(LARGE_MATRIX), "every threshold occurs equally often");
static_assert(BeginsWithFixedRow(LARGE_MATRIX), "the first row begins with the fixed thresholds");
} // namespace

constinit const std::array<std::array<uint8_t, DITHER_MATRIX_SMALL_SIZE>, DITHER_MATRIX_SMALL_SIZE>
    g_DitherMatrix4x4 = {{
        {0, 32, 8, 40},
        {48, 16, 56, 24},
        {12, 44, 4, 36},
        {60, 28, 52, 20},
    }};

constinit const CLargeMatrix g_DitherMatrix128 = LARGE_MATRIX;

static_assert(sizeof(g_DitherMatrix4x4) == DITHER_MATRIX_SMALL_SIZE * DITHER_MATRIX_SMALL_SIZE, "rows follow each other");
static_assert(sizeof(g_DitherMatrix128) == LARGE_CELLS, "rows follow each other");

CDitherMatrix GetDitherMatrix(int mode)
{
    switch (mode)
    {
    case DITHER_ORDERED_4X4: return {g_DitherMatrix4x4.front().data(), DITHER_MATRIX_SMALL_SIZE};
    case DITHER_ORDERED_128: return {g_DitherMatrix128.front().data(), DITHER_MATRIX_LARGE_SIZE};
    default: return {};
    }
}

} // namespace Graphics
} // namespace Engine
