#pragma once
// A player of the room's wall puzzle who goes by sight only: from the screen's pixels (0xRRGGBB a
// pixel, row by row) she reads, for every cell of the wall, which cell of the preview its piece
// shows, comparing the piece's inside (clear of the frame drawn on a tile out of place) with the
// preview's part of the same share, both shrunk to the same small grid of mean colours. Each piece
// goes to one preview cell, the pairs costing the least in all (the assignment's optimum).
// Header-only, without the test framework.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace RoomSight
{

// Where the wall and the preview lie on the screen.
struct SLayout
{
    int m_nScreenWidth = 800;
    // The wall's top-left, its tiles' size and its grid.
    int m_nLeft = 0, m_nTop = 0, m_nTileWidth = 0, m_nTileHeight = 0, m_nColumns = 0, m_nRows = 0;
    // The preview's top-left and size.
    int m_nPreviewLeft = 0, m_nPreviewTop = 0, m_nPreviewWidth = 0, m_nPreviewHeight = 0;
};

// The mean colours of a box of the screen (left, top inside, right, bottom outside, in float
// pixels) over a grid of `samples` by `samples` parts: three values a part.
inline std::vector<double> MeanGrid(const std::vector<uint32_t>& pixels, int screenWidth, double left, double top,
                                    double right, double bottom, int samples)
{
    std::vector<double> grid;
    grid.reserve(size_t(samples * samples * 3));
    const int screenHeight = screenWidth > 0 ? int(pixels.size() / size_t(screenWidth)) : 0;
    for (int sy = 0; sy < samples; ++sy)
        for (int sx = 0; sx < samples; ++sx)
        {
            const double x0 = left + (right - left) * sx / samples, x1 = left + (right - left) * (sx + 1) / samples;
            const double y0 = top + (bottom - top) * sy / samples, y1 = top + (bottom - top) * (sy + 1) / samples;
            double sum[3] = {0, 0, 0};
            int count = 0;
            for (int y = int(std::floor(y0)); y < int(std::ceil(y1)); ++y)
                for (int x = int(std::floor(x0)); x < int(std::ceil(x1)); ++x)
                {
                    if (x < 0 || y < 0 || x >= screenWidth || y >= screenHeight)
                        continue;
                    const uint32_t p = pixels[size_t(y) * size_t(screenWidth) + size_t(x)];
                    sum[0] += (p >> 16) & 0xFF;
                    sum[1] += (p >> 8) & 0xFF;
                    sum[2] += p & 0xFF;
                    ++count;
                }
            for (double s : sum)
                grid.push_back(count ? s / count : 0.0);
        }
    return grid;
}

inline double MeanDifference(const std::vector<double>& a, const std::vector<double>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += std::fabs(a[i] - b[i]);
    return a.empty() ? 0.0 : sum / double(a.size());
}

// The pairing of rows with columns of a square cost table that costs the least in all (the
// Hungarian method): for each row its column.
inline std::vector<int> CheapestAssignment(const std::vector<std::vector<double>>& cost)
{
    const int n = int(cost.size());
    const double infinity = std::numeric_limits<double>::infinity();
    std::vector<double> u(size_t(n + 1), 0), v(size_t(n + 1), 0), way(size_t(n + 1), 0);
    std::vector<int> p(size_t(n + 1), 0), from(size_t(n + 1), 0);
    for (int i = 1; i <= n; ++i)
    {
        p[0] = i;
        int j0 = 0;
        std::vector<double> least(size_t(n + 1), infinity);
        std::vector<bool> used(size_t(n + 1), false);
        do
        {
            used[size_t(j0)] = true;
            const int i0 = p[size_t(j0)];
            double delta = infinity;
            int j1 = 0;
            for (int j = 1; j <= n; ++j)
                if (!used[size_t(j)])
                {
                    const double current = cost[size_t(i0 - 1)][size_t(j - 1)] - u[size_t(i0)] - v[size_t(j)];
                    if (current < least[size_t(j)])
                    {
                        least[size_t(j)] = current;
                        from[size_t(j)] = j0;
                    }
                    if (least[size_t(j)] < delta)
                    {
                        delta = least[size_t(j)];
                        j1 = j;
                    }
                }
            for (int j = 0; j <= n; ++j)
                if (used[size_t(j)])
                {
                    u[size_t(p[size_t(j)])] += delta;
                    v[size_t(j)] -= delta;
                }
                else
                    least[size_t(j)] -= delta;
            j0 = j1;
        } while (p[size_t(j0)] != 0);
        do
        {
            const int j1 = from[size_t(j0)];
            p[size_t(j0)] = p[size_t(j1)];
            j0 = j1;
        } while (j0);
    }
    std::vector<int> result(size_t(n), -1);
    for (int j = 1; j <= n; ++j)
        if (p[size_t(j)] > 0)
            result[size_t(p[size_t(j)] - 1)] = j - 1;
    return result;
}

// What the player reads off the screen: for each wall cell (row by row) the preview cell
// (column + row x columns) its piece shows, and the cost of each pairing.
struct SReading
{
    std::vector<int> m_Homes;
    std::vector<std::vector<double>> m_Costs;
};

// The pieces' insides leave this share of a tile's side on each side to the frames over them.
constexpr double INSET = 0.16;
constexpr int SAMPLES = 6;

inline SReading Read(const std::vector<uint32_t>& pixels, const SLayout& layout)
{
    const int cells = layout.m_nColumns * layout.m_nRows;
    const double scaleX = double(layout.m_nPreviewWidth) / double(layout.m_nColumns * layout.m_nTileWidth);
    const double scaleY = double(layout.m_nPreviewHeight) / double(layout.m_nRows * layout.m_nTileHeight);
    std::vector<std::vector<double>> wall, preview;
    for (int cell = 0; cell < cells; ++cell)
    {
        const int c = cell % layout.m_nColumns, r = cell / layout.m_nColumns;
        const double insetX = INSET * layout.m_nTileWidth, insetY = INSET * layout.m_nTileHeight;
        const double left = c * layout.m_nTileWidth + insetX, right = (c + 1) * layout.m_nTileWidth - insetX;
        const double top = r * layout.m_nTileHeight + insetY, bottom = (r + 1) * layout.m_nTileHeight - insetY;
        wall.push_back(MeanGrid(pixels, layout.m_nScreenWidth, layout.m_nLeft + left, layout.m_nTop + top,
                                layout.m_nLeft + right, layout.m_nTop + bottom, SAMPLES));
        preview.push_back(MeanGrid(pixels, layout.m_nScreenWidth, layout.m_nPreviewLeft + left * scaleX,
                                   layout.m_nPreviewTop + top * scaleY, layout.m_nPreviewLeft + right * scaleX,
                                   layout.m_nPreviewTop + bottom * scaleY, SAMPLES));
    }
    SReading reading;
    reading.m_Costs.assign(size_t(cells), std::vector<double>(size_t(cells), 0.0));
    for (int a = 0; a < cells; ++a)
        for (int b = 0; b < cells; ++b)
            reading.m_Costs[size_t(a)][size_t(b)] = MeanDifference(wall[size_t(a)], preview[size_t(b)]);
    reading.m_Homes = CheapestAssignment(reading.m_Costs);
    return reading;
}

} // namespace RoomSight
