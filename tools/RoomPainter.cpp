#include "tools/RoomPainter.h"

#include "tools/ScenePainter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace Paint
{
namespace
{

const float PI = 3.14159265f;
const SColour MORTAR = Hex(0x2a2018);
const SColour GOLD_LIGHT = Hex(0xf8dc80);
const SColour GOLD_DARK = Hex(0x8a6018);

// The room's masonry at a point: blocks of warm stone in courses, each of its own shade, with
// dark joints between them.
SColour Masonry(float x, float y)
{
    const float course = 36, block = 78;
    const int row = int(std::floor(y / course));
    const float shift = (row % 2) * block / 2;
    const int column = int(std::floor((x + shift) / block));
    const float bx = x + shift - float(column) * block, by = y - float(row) * course;
    const float joint = std::min({bx, block - bx, by, course - by});
    const float tone = Noise(float(column) * 7.3f, float(row) * 3.1f, 1.0f, 61);
    const float grain = 0.55f * Noise(x, y, 9.0f, 62) + 0.45f * Noise(x, y, 3.0f, 63);
    SColour stone = Mix(Hex(0x8a7460), Hex(0x6a5844), tone);
    stone = Shade(stone, 0.88f + 0.2f * grain);
    // The joint's edge: a lit top-left lip and a shaded bottom-right one.
    if (by < 2.5f || bx < 2.5f)
        stone = Shade(stone, 1.12f);
    else if (course - by < 3.0f || block - bx < 3.0f)
        stone = Shade(stone, 0.8f);
    return Mix(MORTAR, stone, std::clamp(joint - 0.8f, 0.0f, 1.0f));
}

// A box of the canvas in pixels lit from the top left: a lighter top and left edge, a darker
// bottom and right edge, each `bevel` pixels wide.
void BevelBox(CCanvas& canvas, float left, float top, float right, float bottom, float bevel, const SColour& colour,
              float radius = 0)
{
    canvas.RoundedRectangle(left, top, right, bottom, radius, Solid(Shade(colour, 0.62f)));
    canvas.RoundedRectangle(left, top, right - bevel, bottom - bevel, radius, Solid(Shade(colour, 1.22f)));
    canvas.RoundedRectangle(left + bevel, top + bevel, right - bevel, bottom - bevel, std::max(0.0f, radius - bevel),
                            Vertical(top, Shade(colour, 1.06f), bottom, Shade(colour, 0.9f)));
}

void Flame(CCanvas& canvas, float x, float y, float size)
{
    canvas.Ellipse(x, y, size * 3.2f, size * 3.2f, Radial(x, y, size * 3.2f, Hex(0xffc060, 0.35f), Hex(0xffc060, 0)));
    canvas.Polygon({{x - size * 0.55f, y + size * 0.2f},
                    {x, y - size * 1.4f},
                    {x + size * 0.55f, y + size * 0.2f},
                    {x, y + size * 0.7f}},
                   Vertical(y - size * 1.4f, Hex(0xfff0a0), y + size * 0.7f, Hex(0xff7020)), 2.0f);
}

// A torch in its iron holder on the wall, its light on the stones round it.
void WallTorch(CCanvas& canvas, float x, float y)
{
    canvas.Light([x, y](float px, float py) {
        const float d = std::hypot(px - x, py - y);
        return 1.0f + 0.35f * std::exp(-d * d / (2 * 70.0f * 70.0f));
    });
    canvas.Polygon({{x - 9, y + 6}, {x + 9, y + 6}, {x + 4, y + 44}, {x - 4, y + 44}},
                   Horizontal(x - 9, Hex(0x6a4a2a), x + 9, Hex(0x3a2614)), 1.0f);
    canvas.RoundedRectangle(x - 12, y + 2, x + 12, y + 10, 2, Vertical(y + 2, Hex(0x6a6a70), y + 10, Hex(0x2a2a30)));
    canvas.RoundedRectangle(x - 4, y + 40, x + 4, y + 60, 2, Solid(Hex(0x3a3a40)));
    Flame(canvas, x, y - 2, 9);
}

// The doorway she came in by: a dark arch in a frame of dressed stone, a step at its foot.
void Doorway(CCanvas& canvas, float left, float top, float right, float bottom)
{
    const float cx = (left + right) / 2, r = (right - left) / 2;
    const Shape arch = Union({Box(cx, (top + r + bottom) / 2, r, (bottom - top - r) / 2), Ellipse(cx, top + r, r, r)});
    canvas.Fill(Grown(arch, 12), Lit(Hex(0x9a8670), 0.15f, 0.4f, 3));
    canvas.Fill(arch, Vertical(top, Hex(0x1a120c), bottom, Hex(0x3a2a1c)));
    canvas.Rectangle(left - 18, bottom - 4, right + 18, bottom + 8,
                     Vertical(bottom - 4, Hex(0xa8967e), bottom + 8, Hex(0x6a5a48)));
}

// The room's floor of flagstones below the wall: rows that grow deeper towards the front, their
// joints running towards the middle of the back wall, darker towards the front.
void Floor(CCanvas& canvas, float top)
{
    const float w = float(canvas.Width()), h = float(canvas.Height());
    canvas.Rectangle(0, top, w, h, [top, w, h](float x, float y) {
        const float depth = (y - top) / (h - top);
        // Rows: 0 .. 3 from the back, each deeper than the one before.
        const float row = 4.0f * depth * (0.6f + 0.4f * depth);
        const float across = (x - w / 2) / (0.55f + 0.45f * depth) / 110.0f + 0.5f * std::floor(row);
        const float rowEdge = std::min(row - std::floor(row), std::ceil(row) - row) * (h - top) / 4;
        const float columnEdge = std::min(across - std::floor(across), std::ceil(across) - across) * 110.0f;
        const float grain = Noise(x, y, 11.0f, 64);
        const SColour stone = Shade(Mix(Hex(0x6a5848), Hex(0x2e241c), depth), 0.9f + 0.2f * grain);
        return rowEdge < 1.0f || columnEdge < 1.2f ? Shade(stone, 0.6f) : stone;
    });
    canvas.Rectangle(0, top - 6, w, top, Vertical(top - 6, Hex(0x8a7a66), top, Hex(0x4a3c2e)));
}

// The symbols of the medallions round a picture: each unlike the others in shape and colour.
struct SSymbol
{
    SColour m_Colour;
    std::function<Shape(float x, float y, float r)> m_Shape;
};

std::vector<SSymbol> Symbols()
{
    auto star = [](float x, float y, float r, int points, float inner) {
        std::vector<float> p;
        for (int i = 0; i < points * 2; ++i)
        {
            const float a = -PI / 2 + float(i) * PI / float(points), rr = i % 2 ? r * inner : r;
            p.push_back(x + std::cos(a) * rr);
            p.push_back(y + std::sin(a) * rr);
        }
        return Polygon(p);
    };
    return {
        // A sun with its rays.
        {Hex(0xffc830),
         [star](float x, float y, float r) {
             return Union({Circle(x, y, r * 0.5f), star(x, y, r, 12, 0.62f)});
         }},
        // A crescent moon.
        {Hex(0xd8e4ff),
         [](float x, float y, float r) {
             return Difference(Circle(x, y, r * 0.85f), Circle(x + r * 0.4f, y - r * 0.2f, r * 0.7f));
         }},
        // A flower of five petals.
        {Hex(0xff78b0),
         [](float x, float y, float r) {
             std::vector<Shape> petals = {Circle(x, y, r * 0.3f)};
             for (int i = 0; i < 5; ++i)
             {
                 const float a = float(i) * 2 * PI / 5;
                 petals.push_back(Circle(x + std::sin(a) * r * 0.5f, y - std::cos(a) * r * 0.5f, r * 0.36f));
             }
             return Union(petals);
         }},
        // A leaf.
        {Hex(0x70d048),
         [](float x, float y, float r) { return Turned(Ellipse(x, y, r * 0.45f, r * 0.9f), x, y, 0.7f); }},
        // A fish.
        {Hex(0x50a8ff),
         [](float x, float y, float r) {
             return Union({Ellipse(x - r * 0.15f, y, r * 0.6f, r * 0.38f),
                           Polygon({x + r * 0.35f, y, x + r * 0.9f, y - r * 0.45f, x + r * 0.9f, y + r * 0.45f})});
         }},
        // A heart.
        {Hex(0xf03838),
         [](float x, float y, float r) {
             return Union({Circle(x - r * 0.36f, y - r * 0.2f, r * 0.42f),
                           Circle(x + r * 0.36f, y - r * 0.2f, r * 0.42f),
                           Polygon({x - r * 0.74f, y - r * 0.05f, x + r * 0.74f, y - r * 0.05f, x, y + r * 0.85f})});
         }},
        // A five-pointed star.
        {Hex(0xfff4b0), [star](float x, float y, float r) { return star(x, y + r * 0.08f, r * 0.95f, 5, 0.45f); }},
        // A drop of water.
        {Hex(0x40e0e0),
         [](float x, float y, float r) {
             return Union({Circle(x, y + r * 0.25f, r * 0.5f),
                           Polygon({x - r * 0.45f, y + r * 0.1f, x, y - r * 0.85f, x + r * 0.45f, y + r * 0.1f})});
         }},
        // A crown.
        {Hex(0xffa020),
         [](float x, float y, float r) {
             return Polygon({x - r * 0.8f, y + r * 0.55f, x - r * 0.8f, y - r * 0.55f, x - r * 0.4f, y, x,
                             y - r * 0.75f, x + r * 0.4f, y, x + r * 0.8f, y - r * 0.55f, x + r * 0.8f, y + r * 0.55f});
         }},
        // A bird in flight.
        {Hex(0xf8f8f8),
         [](float x, float y, float r) {
             return Union({Segment(x - r * 0.85f, y - r * 0.35f, x, y + r * 0.2f, r * 0.16f),
                           Segment(x, y + r * 0.2f, x + r * 0.85f, y - r * 0.35f, r * 0.16f)});
         }},
        // A diamond.
        {Hex(0xc070ff),
         [](float x, float y, float r) {
             return Polygon({x, y - r * 0.85f, x + r * 0.6f, y, x, y + r * 0.85f, x - r * 0.6f, y});
         }},
        // A bell.
        {Hex(0xd09050),
         [](float x, float y, float r) {
             return Union({Polygon({x - r * 0.35f, y - r * 0.55f, x + r * 0.35f, y - r * 0.55f, x + r * 0.7f,
                                    y + r * 0.45f, x - r * 0.7f, y + r * 0.45f}),
                           Circle(x, y - r * 0.55f, r * 0.35f), Circle(x, y + r * 0.6f, r * 0.18f)});
         }},
    };
}

// A medallion: an enamel disc of the symbol's colour in a rim of the border's light colour, the
// symbol on it in dark relief.
void Medallion(CCanvas& canvas, float x, float y, float r, const SColour& rim, const SSymbol& symbol)
{
    canvas.Fill(Circle(x, y, r), Lit(Shade(rim, 1.2f), 0.2f, 0.45f, std::max(1.0f, r * 0.15f)));
    canvas.Fill(Circle(x, y, r * 0.82f),
                Radial(x - r * 0.3f, y - r * 0.3f, r * 1.2f, Mix(symbol.m_Colour, Hex(0xffffff), 0.35f),
                       Shade(symbol.m_Colour, 0.75f)));
    canvas.Fill(symbol.m_Shape(x, y, r * 0.6f),
                Lit(Shade(symbol.m_Colour, 0.3f), 0.1f, 0.3f, std::max(1.0f, r * 0.08f)));
}

} // namespace

void PaintRoom(CCanvas& canvas, const SBox& wall, const SBox& preview, const SBox& bar, const SBox& plaque)
{
    const float w = float(canvas.Width()), h = float(canvas.Height());
    const float floorTop = h - 92;
    canvas.Rectangle(0, 0, w, floorTop, Masonry);
    // The light falls on the picture in the middle; the corners lie in the dark.
    const float cx = wall.x + wall.w / 2, cy = wall.y + wall.h / 2;
    canvas.Light([cx, cy](float x, float y) {
        const float u = (x - cx) / 520.0f, v = (y - cy) / 420.0f;
        return 1.05f - 0.55f * (u * u + v * v);
    });
    Floor(canvas, floorTop);
    Doorway(canvas, 56, 300, 196, floorTop);
    WallTorch(canvas, 126, 160);
    WallTorch(canvas, preview.x + preview.w / 2, preview.y + preview.h + 70);

    // The picture's frame of carved stone, its top holding the clock bar's slot.
    const float frameLeft = wall.x - 16, frameRight = wall.x + wall.w + 16;
    const float frameTop = std::min(wall.y, bar.y) - 14, frameBottom = wall.y + wall.h + 12;
    canvas.RoundedRectangle(frameLeft + 4, frameTop + 6, frameRight + 8, frameBottom + 10, 6,
                            Solid(Hex(0x000000, 0.45f)));
    BevelBox(canvas, frameLeft, frameTop, frameRight, frameBottom, 4, Hex(0xb8a488), 5);
    canvas.Rectangle(wall.x - 3, wall.y - 3, wall.x + wall.w + 3, wall.y + wall.h + 3, Solid(Hex(0x2a1c12)));
    // A keystone over the slot.
    canvas.Polygon({{cx - 16, frameTop - 6}, {cx + 16, frameTop - 6}, {cx + 10, frameTop + 6}, {cx - 10, frameTop + 6}},
                   Vertical(frameTop - 6, Hex(0xd0bea0), frameTop + 6, Hex(0x8a765c)), 1.0f);
    canvas.RoundedRectangle(bar.x - 4, bar.y - 4, bar.x + bar.w + 4, bar.y + bar.h + 4, 4, Solid(Hex(0x5a4a38)));
    canvas.RoundedRectangle(bar.x - 2, bar.y - 2, bar.x + bar.w + 2, bar.y + bar.h + 2, 3,
                            Vertical(bar.y - 2, Hex(0x0a0806), bar.y + bar.h + 2, Hex(0x2a221a)));

    // The preview in a gilt frame, hung by a cord from a nail.
    const float pcx = preview.x + preview.w / 2;
    canvas.Polyline(
        {{preview.x + 14, preview.y - 8}, {pcx, preview.y - 44}, {preview.x + preview.w - 14, preview.y - 8}}, 2.0f,
        Solid(Hex(0x3a2a1a)));
    canvas.Ellipse(pcx, preview.y - 45, 4, 4, Radial(pcx - 1, preview.y - 46, 5, Hex(0xc0c0c8), Hex(0x404048)));
    canvas.RoundedRectangle(preview.x - 8, preview.y - 6, preview.x + preview.w + 16, preview.y + preview.h + 16, 4,
                            Solid(Hex(0x000000, 0.4f)));
    BevelBox(canvas, preview.x - 12, preview.y - 12, preview.x + preview.w + 12, preview.y + preview.h + 12, 4,
             Hex(0xd8a840), 3);
    canvas.Rectangle(preview.x - 6, preview.y - 6, preview.x + preview.w + 6, preview.y + preview.h + 6,
                     Vertical(preview.y, GOLD_DARK, preview.y + preview.h, Hex(0x5a3a10)));
    canvas.Rectangle(preview.x - 2, preview.y - 2, preview.x + preview.w + 2, preview.y + preview.h + 2,
                     Solid(Hex(0x2a1a08)));

    // The score's plaque: dark, in a gilt rim, for light letters.
    canvas.RoundedRectangle(plaque.x - 6, plaque.y - 4, plaque.x + plaque.w + 6, plaque.y + plaque.h + 4, 7,
                            Vertical(plaque.y - 4, GOLD_LIGHT, plaque.y + plaque.h + 4, GOLD_DARK));
    canvas.RoundedRectangle(plaque.x - 3, plaque.y - 1, plaque.x + plaque.w + 3, plaque.y + plaque.h + 1, 5,
                            Vertical(plaque.y, Hex(0x2a1c12), plaque.y + plaque.h, Hex(0x140c06)));

    canvas.Erase(wall.x, wall.y, wall.x + wall.w, wall.y + wall.h);
    canvas.Erase(preview.x, preview.y, preview.x + preview.w, preview.y + preview.h);
}

void PaintMural(CCanvas& canvas, const std::string& scene, bool mirrored, const SColour& border, int columns, int rows,
                bool gilt, int paintedSize)
{
    if (paintedSize > 0 && (paintedSize != canvas.Width() || paintedSize != canvas.Height()))
    {
        // Painted at the wall's size and shrunk, every pixel the mean of those it covers: the
        // preview shows just what the solved wall shows.
        CCanvas large(paintedSize, paintedSize);
        PaintMural(large, scene, mirrored, border, columns, rows, gilt, 0);
        const float sx = float(paintedSize) / float(canvas.Width()), sy = float(paintedSize) / float(canvas.Height());
        canvas.Rectangle(0, 0, float(canvas.Width()), float(canvas.Height()), [&large, sx, sy](float x, float y) {
            const int x0 = int(std::floor(x) * sx), x1 = std::max(x0 + 1, int((std::floor(x) + 1) * sx));
            const int y0 = int(std::floor(y) * sy), y1 = std::max(y0 + 1, int((std::floor(y) + 1) * sy));
            SColour sum{0, 0, 0, 0};
            for (int py = y0; py < y1; ++py)
                for (int px = x0; px < x1; ++px)
                {
                    const SColour p = large.At(px, py);
                    sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b, sum.a + p.a};
                }
            const float n = float((x1 - x0) * (y1 - y0));
            return SColour{sum.r / n, sum.g / n, sum.b / n, sum.a / n};
        });
        return;
    }
    if (gilt)
    {
        // The picture a little smaller inside a gilt frame.
        const float g = std::round(float(std::min(canvas.Width(), canvas.Height())) * 0.07f);
        const float w = float(canvas.Width()), h = float(canvas.Height());
        BevelBox(canvas, 0, 0, w, h, std::max(1.0f, g * 0.35f), Hex(0xd8a840));
        canvas.Rectangle(g - 1, g - 1, w - g + 1, h - g + 1, Solid(Hex(0x3a2208)));
        CCanvas inner(canvas.Width() - 2 * int(g), canvas.Height() - 2 * int(g));
        PaintMural(inner, scene, mirrored, border, columns, rows, false, 0);
        canvas.Draw(inner, int(g), int(g));
        return;
    }
    const float w = float(canvas.Width()), h = float(canvas.Height());
    const float side = std::min(w, h);
    const float b = std::round(side * 0.055f);
    // The border: the colour lit from the top left with a fine light line inside.
    BevelBox(canvas, 0, 0, w, h, std::max(1.0f, side * 0.012f), border);
    canvas.Rectangle(b - side * 0.012f, b - side * 0.012f, w - b + side * 0.012f, h - b + side * 0.012f,
                     Solid(Shade(border, 1.45f)));
    // The scene on a canvas of its own, which keeps it inside the border.
    CCanvas picture(int(w - 2 * b), int(h - 2 * b));
    PaintScene(picture, SArea{0, 0, w - 2 * b, h - 2 * b}, scene);
    if (mirrored)
        canvas.Rectangle(b, b, w - b, h - b, [&picture, b](float x, float y) {
            return picture.At(std::clamp(picture.Width() - 1 - int(x - b), 0, picture.Width() - 1),
                              std::clamp(int(y - b), 0, picture.Height() - 1));
        });
    else
        canvas.Draw(picture, int(b), int(b));
    // The light of the room falls on the picture from the top left.
    canvas.Light([w, h](float x, float y) { return 1.18f - 0.36f * (0.6f * x / w + 0.4f * y / h); });

    // A medallion over each tile along the edges: in the corner of a corner tile, else in the
    // middle of the tile's outer side.
    const std::vector<SSymbol> symbols = Symbols();
    const float tileWidth = w / float(columns), tileHeight = h / float(rows);
    const float r = side * 0.05f, inset = r + side * 0.006f;
    std::vector<SPoint> places;
    for (int c = 0; c < columns; ++c)
        places.push_back({c == 0 ? inset : c == columns - 1 ? w - inset : (float(c) + 0.5f) * tileWidth, inset});
    for (int row = 1; row < rows - 1; ++row)
        places.push_back({w - inset, (float(row) + 0.5f) * tileHeight});
    for (int c = columns - 1; c >= 0; --c)
        places.push_back({c == 0 ? inset : c == columns - 1 ? w - inset : (float(c) + 0.5f) * tileWidth, h - inset});
    for (int row = rows - 2; row >= 1; --row)
        places.push_back({inset, (float(row) + 0.5f) * tileHeight});
    for (size_t i = 0; i < places.size(); ++i)
        Medallion(canvas, places[i].x, places[i].y, r, border, symbols[i % symbols.size()]);
}

void PaintTileFrame(CCanvas& canvas, bool chosen)
{
    const float w = float(canvas.Width()), h = float(canvas.Height());
    auto ring = [w, h](float outer, float inner) {
        return Difference(Box(w / 2, h / 2, w / 2 - outer, h / 2 - outer),
                          Box(w / 2, h / 2, w / 2 - inner, h / 2 - inner));
    };
    if (!chosen)
    {
        // A loose tile: a dark joint round it and a faint lit edge inside.
        canvas.Fill(ring(0, 2), Hex(0x140c06, 0.95f));
        canvas.Fill(Difference(Box(w / 2 - 1, h / 2 - 1, w / 2 - 2, h / 2 - 2),
                               Box(w / 2 + 1, h / 2 + 1, w / 2 - 3, h / 2 - 3)),
                    Hex(0xfff0d0, 0.55f));
        return;
    }
    // The chosen tile: a glowing golden frame with brackets at its corners.
    canvas.Fill(ring(0, 1.5f), Hex(0x201000));
    canvas.Fill(ring(1.5f, 6), [w, h](float x, float y) {
        const float edge = std::min({x, y, w - x, h - y});
        return Mix(Hex(0xffe868), Hex(0xe89000), (edge - 1.5f) / 4.5f);
    });
    canvas.Fill(ring(6, 7), Hex(0x402000, 0.8f));
    canvas.Fill(ring(7, 11), [w, h](float x, float y) {
        const float edge = std::min({x, y, w - x, h - y});
        return Hex(0xffe060, 0.55f * (1 - (edge - 7) / 4));
    });
    const float c = 14;
    for (int corner = 0; corner < 4; ++corner)
    {
        const float x = corner % 2 ? w - 4 : 4, y = corner / 2 ? h - 4 : 4;
        const float dx = corner % 2 ? -1.0f : 1.0f, dy = corner / 2 ? -1.0f : 1.0f;
        canvas.Fill(Union({Segment(x, y, x + dx * c, y, 2.2f), Segment(x, y, x, y + dy * c, 2.2f)}), Hex(0xfffce0));
    }
}

} // namespace Paint
