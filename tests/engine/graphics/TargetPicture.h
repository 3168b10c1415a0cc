#pragma once
// The picture the render-target tests of the hardware drivers draw into a 64 x 32 target: blue, a
// red block at the top left, a green one at the bottom right.

#include <cstdint>

namespace TargetPicture
{

constexpr uint32_t RED = 0xFF0000;
constexpr uint32_t GREEN = 0x00FF00;
constexpr uint32_t BLUE = 0x0000FF;
constexpr int WIDTH = 64;
constexpr int HEIGHT = 32;

struct SBlock
{
    float left, top, right, bottom;
    uint32_t rgb;
};
// In drawing order.
constexpr SBlock BLOCKS[] = {{0, 0, 64, 32, BLUE}, {0, 0, 8, 4, RED}, {60, 28, 64, 32, GREEN}};

// The colour (0xRRGGBB) of pixel (x, y).
constexpr uint32_t At(int x, int y)
{
    if (x < 8 && y < 4)
        return RED;
    if (x >= 60 && y >= 28)
        return GREEN;
    return BLUE;
}

} // namespace TargetPicture
