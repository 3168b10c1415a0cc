#pragma once
// A picture drawn at a display mode's size and read back from a screen that shows it scaled: a
// grid of cells of distinct colours, and the check of a screen against it. Header-only.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace Tests
{

// Where a picture lies on the screen.
struct SScreenArea
{
    int x;
    int y;
    int width;
    int height;
};

// A picture of width x height in columns x rows cells.
struct SCellGrid
{
    int width;
    int height;
    int columns = 8;
    int rows = 6;

    // The colour of a cell as 0x00RRGGBB: every cell of a grid up to 8 x 8 has its own.
    static uint32_t CellColour(int column, int row)
    {
        const uint32_t red = static_cast<uint32_t>(40 + column * 25);
        const uint32_t green = static_cast<uint32_t>(40 + row * 25);
        const uint32_t blue = static_cast<uint32_t>(230 - (column * 3 + row * 7) % 190);
        return red << 16 | green << 8 | blue;
    }
    int CellLeft(int column) const { return column * width / columns; }
    int CellTop(int row) const { return row * height / rows; }
    // The colour of picture pixel (x, y).
    uint32_t At(int x, int y) const
    {
        int column = 0;
        while (column + 1 < columns && x >= CellLeft(column + 1))
            ++column;
        int row = 0;
        while (row + 1 < rows && y >= CellTop(row + 1))
            ++row;
        return CellColour(column, row);
    }
};

namespace Detail
{
// Whether source coordinate `at` (in pixels, fractional) lies within a pixel of a cell edge.
inline bool NearEdge(double at, int length, int cells)
{
    for (int i = 1; i < cells; ++i)
    {
        const double edge = double(i * length / cells);
        if (at > edge - 1.0 && at < edge + 1.0)
            return true;
    }
    return at < 1.0 || at > double(length) - 1.0;
}
}

// Compares a screen of screenWidth x screenHeight pixels (0x00RRGGBB, rows from the top) with the
// grid shown scaled into `area`: the rest of the screen must be black, and each screen pixel whose
// centre, taken back into the picture, lies more than a pixel from a cell's edge must have that
// cell's colour. An empty text when all hold, else the first differences.
inline std::string CompareScaled(const SCellGrid& grid, const std::vector<uint32_t>& screen, int screenWidth,
                                 int screenHeight, const SScreenArea& area)
{
    std::ostringstream out;
    if (screen.size() != size_t(screenWidth) * size_t(screenHeight))
        return "the screen holds " + std::to_string(screen.size()) + " pixels";
    int wrong = 0;
    for (int y = 0; y < screenHeight && wrong < 5; ++y)
    {
        for (int x = 0; x < screenWidth && wrong < 5; ++x)
        {
            const uint32_t seen = screen[size_t(y) * size_t(screenWidth) + size_t(x)] & 0xFFFFFF;
            const bool inside = x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
            uint32_t expected = 0;
            if (inside)
            {
                const double sourceX = (x - area.x + 0.5) * grid.width / area.width;
                const double sourceY = (y - area.y + 0.5) * grid.height / area.height;
                if (Detail::NearEdge(sourceX, grid.width, grid.columns) ||
                    Detail::NearEdge(sourceY, grid.height, grid.rows))
                    continue;
                expected = grid.At(int(sourceX), int(sourceY));
            }
            if (seen != expected)
            {
                ++wrong;
                out << "screen pixel (" << x << ", " << y << ") is 0x" << std::hex << seen << ", expected 0x"
                    << expected << std::dec << "\n";
            }
        }
    }
    return out.str();
}

}
