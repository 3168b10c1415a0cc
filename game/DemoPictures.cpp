// Draws the pictures of the sprite demo's library (data/demo/sprites.xml) as PNG files:
// a turning gem in eight frames, a stone tile, a ribbon and a cursor arrow. Run by the build:
//   demopictures <folder>
#include "engine/images/BitmapIO.h"
#include "engine/images/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace
{

struct SColour
{
    float r, g, b, a;
};

uint8_t Byte(float value)
{
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Writes the picture of the pixel function as PNG with its alpha, through the engine's writer.
bool WritePng(const std::string& path, int width, int height, const std::function<SColour(int, int)>& pixel)
{
    const size_t bytes = size_t(width) * size_t(height) * 4;
    uint8_t* pixels = static_cast<uint8_t*>(std::malloc(bytes));
    if (!pixels)
        return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const SColour c = pixel(x, y);
            uint8_t* p = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = Byte(c.a);
        }
    CBitmapIO::CImage image;
    image.Assign(width, height, pixels, bytes, Engine::Graphics::g_PixelFormatStandard32);
    void* block = nullptr;
    int size = 0;
    if (!CBitmapIO::SavePNG(image, block, size, true, CBitmapIO::CHANNEL_COLOUR))
        return false;
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(block), size);
    std::free(block);
    return bool(out);
}

// A six-sided gem turned by `turn` (0 to 1 is a sixth of a revolution), lit from the top left.
SColour Gem(float x, float y, float turn)
{
    const float dx = x - 15.5f, dy = y - 15.5f;
    const float radius = std::sqrt(dx * dx + dy * dy);
    const float angle = std::atan2(dy, dx) + turn * 1.0472f;
    // Distance to the hexagon's edge in this direction.
    const float sector = std::fmod(angle + 31.416f, 1.0472f) - 0.5236f;
    const float edge = 14.0f * 0.866f / std::cos(sector);
    const float alpha = std::clamp(edge - radius + 0.5f, 0.0f, 1.0f);
    const float facet = 0.55f + 0.45f * std::cos(angle - 2.4f);
    const float inner = radius < 6.0f ? 1.15f : 1.0f;
    return {0.25f * facet * inner, 0.75f * facet * inner, 0.55f + 0.4f * facet, alpha};
}

SColour Stone(int x, int y)
{
    // Four slabs with mortar between them and a little grain.
    const bool mortar = x % 32 < 2 || y % 32 < 2;
    const float grain = 0.04f * float((x * 7 + y * 13) % 5);
    const float slab = 0.30f + 0.05f * float(((x / 32) + (y / 32) * 2) % 3);
    return mortar ? SColour{0.18f, 0.16f, 0.14f, 1} : SColour{slab + grain, slab * 0.9f + grain, slab * 0.75f, 1};
}

// Ends (x below 32 and from 96) with rounded corners; a middle of red and gold stripes.
SColour Ribbon(int x, int y)
{
    const bool end = x < 32 || x >= 96;
    if (end)
    {
        const float cx = x < 32 ? 31.5f : 96.5f;
        const float dx = std::fabs(float(x) - cx), dy = std::fabs(float(y) - 31.5f);
        const float alpha = std::clamp(31.5f - std::sqrt(dx * dx * 0.25f + dy * dy) + 0.5f, 0.0f, 1.0f);
        return {0.55f, 0.12f, 0.10f, alpha};
    }
    const bool gold = y < 6 || y >= 58;
    const float shade = 0.75f + 0.25f * std::sin(float(y) * 0.1f);
    return gold ? SColour{0.9f, 0.75f, 0.25f, 1} : SColour{0.7f * shade, 0.15f * shade, 0.12f * shade, 1};
}

SColour Arrow(int x, int y)
{
    const bool inside = x <= y && x + y / 2 < 14;
    const bool rim = inside && (x == 0 || x == y || x + y / 2 >= 12);
    if (!inside)
        return {0, 0, 0, 0};
    return rim ? SColour{0, 0, 0, 1} : SColour{1, 1, 1, 1};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: demopictures <folder>\n");
        return 1;
    }
    const std::string folder = argv[1];
    bool written = WritePng(folder + "/gems.png", 256, 32, [](int x, int y) {
        return Gem(float(x % 32), float(y), float(x / 32) / 8.0f);
    });
    written = WritePng(folder + "/floor.png", 64, 64, Stone) && written;
    written = WritePng(folder + "/banner.png", 128, 64, Ribbon) && written;
    written = WritePng(folder + "/cursor.png", 16, 16, Arrow) && written;
    if (!written)
    {
        std::fprintf(stderr, "demopictures: cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
