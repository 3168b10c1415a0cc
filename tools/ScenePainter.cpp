/*
 * Paints the story's scenes as vector pictures on a CCanvas. PaintScene picks one of nine named
 * scenes and builds it back to front from small private painters (sky, ridges, water, buildings,
 * props). Every position and size goes through the area's X, Y and S, and each later call covers
 * the earlier ones. Every scene but "title" places the heroes through Heroes, which paints a
 * shadow, then PaintLlama, then PaintGirl. Both figure painters work in their own frame of shares
 * of a height, mirrored when facing left. IsScene accepts the same nine names, and PaintScene
 * throws on any other name.
 */
#include "tools/ScenePainter.h"

#include "engine/core/Exception.h"

#include <algorithm>
#include <cmath>

namespace Paint
{
namespace
{

// The dark outline colour shared by Limb and both figure painters.
const SColour INK = Hex(0x2a1a10);
const float PI = 3.14159265f;

// A silhouette from the left to the right edge of the area: a base height v (0 top .. 1 bottom)
// with waves of the given amplitude, closed along the bottom of the area.
std::vector<SPoint> Ridge(const SArea& area, float v, float amplitude, float waves, float phase, bool jagged = false)
{
    std::vector<SPoint> points;
    // Jagged ridges take 14 steps for sharp peaks; smooth ones take 48 for a soft curve.
    const int steps = jagged ? 14 : 48;
    for (int i = 0; i <= steps; ++i)
    {
        const float u = float(i) / float(steps);
        // The two sines are weighted 0.6 and 0.4, so height stays within -1..1 and amplitude is
        // the furthest the edge strays from v.
        float height = std::sin(u * waves * 2 * PI + phase) * 0.6f + std::sin(u * waves * 5.3f + phase * 2.1f) * 0.4f;
        if (jagged)
            height = (i % 2 ? 1.0f : -0.6f) * (0.6f + 0.4f * std::sin(u * 7.0f + phase));
        // v grows downwards, so a positive height raises the point.
        points.push_back({area.X(u), area.Y(v - amplitude * height)});
    }
    // The two bottom corners close the polygon along the area's bottom edge. Each ridge's fill
    // therefore reaches all the way down, and a nearer ridge painted later covers the farther
    // ones.
    points.push_back({area.X(1), area.Y(1)});
    points.push_back({area.X(0), area.Y(1)});
    return points;
}

void Sky(CCanvas& canvas, const SArea& area, unsigned top, unsigned horizon, float horizonV = 0.7f)
{
    // The whole area is filled, with the gradient's stops at the top edge and at horizonV. A
    // horizonV of 1.0, as in the woods, spreads the gradient over the full height.
    canvas.Rectangle(area.X(0), area.Y(0), area.X(1), area.Y(1),
                     Vertical(area.Y(0), Hex(top), area.Y(horizonV), Hex(horizon)));
}

void Sun(CCanvas& canvas, float x, float y, float r, unsigned colour)
{
    // A halo 2.2 times the radius fades from 45% opacity to clear. The disc goes on top, with its
    // highlight set up and to the left of centre.
    canvas.Ellipse(x, y, r * 2.2f, r * 2.2f, Radial(x, y, r * 2.2f, Hex(colour, 0.45f), Hex(colour, 0.0f)));
    canvas.Ellipse(x, y, r, r, Radial(x - r * 0.3f, y - r * 0.3f, r * 1.3f, Hex(0xfffff0), Hex(colour)));
}

void Cloud(CCanvas& canvas, float x, float y, float size, float alpha)
{
    // The three overlapping ellipses share one gradient, so the puffs blend into one shape, and
    // alpha fades the whole cloud.
    const SColour white = Hex(0xffffff, alpha);
    const Colouring fill = Vertical(y - size, white, y + size * 0.6f, Hex(0xd8e0f0, alpha));
    canvas.Ellipse(x, y, size * 1.4f, size * 0.55f, fill);
    canvas.Ellipse(x - size * 0.5f, y - size * 0.25f, size * 0.6f, size * 0.5f, fill);
    canvas.Ellipse(x + size * 0.35f, y - size * 0.4f, size * 0.7f, size * 0.6f, fill);
}

void Stars(CCanvas& canvas, const SArea& area, float until, unsigned seed)
{
    // Each of the 70 stars takes its position and size from Noise under the seeds seed, seed + 1
    // and seed + 2. v is multiplied by until, which keeps the stars higher in the castle (0.45)
    // than at home (0.7).
    for (int i = 0; i < 70; ++i)
    {
        const float u = Noise(float(i) * 13.7f, 3.1f, 1.0f, seed);
        const float v = Noise(7.3f, float(i) * 11.9f, 1.0f, seed + 1) * until;
        const float r = area.S(0.002f + 0.004f * Noise(float(i), float(i), 1.0f, seed + 2));
        // Adding 0.4 to the radius keeps every star above zero size even in a small area.
        canvas.Ellipse(area.X(u), area.Y(v), r + 0.4f, r + 0.4f, Solid(Hex(0xfff8e0, 0.9f)));
    }
}

void Pine(CCanvas& canvas, float x, float y, float height, unsigned colour)
{
    canvas.Rectangle(x - height * 0.04f, y - height * 0.25f, x + height * 0.04f, y, Solid(Hex(0x4a3020)));
    // Layer 0 is the top tier: its tip is at full height, its half width is 0.18 and its base is
    // at 0.49 of the height. Layer 2 is the lowest: tip at 0.6, half width 0.32, base at 0.05.
    // Each later tier covers the base of the one before.
    for (int layer = 0; layer < 3; ++layer)
    {
        const float top = y - height * (1.0f - 0.2f * float(layer));
        const float bottom = y - height * (0.15f + 0.22f * float(2 - layer)) + height * 0.1f;
        const float half = height * (0.18f + 0.07f * float(layer));
        // Every tier is lighter on its left and darker on its right.
        canvas.Polygon({{x, top}, {x + half, bottom}, {x - half, bottom}},
                       Horizontal(x - half, Shade(Hex(colour), 1.25f), x + half, Shade(Hex(colour), 0.7f)), 0.8f);
    }
}

void RoundTree(CCanvas& canvas, float x, float y, float height, unsigned colour)
{
    // The trunk rises to 0.45 of the height. The crown is centred at 0.65 with radius 0.32, so it
    // tops out at 0.97.
    canvas.Line(x, y, x, y - height * 0.45f, height * 0.1f, Solid(Hex(0x5a3a22)));
    const float r = height * 0.32f;
    canvas.Ellipse(x, y - height * 0.65f, r, r * 0.95f,
                   Radial(x - r * 0.4f, y - height * 0.65f - r * 0.4f, r * 1.6f, Shade(Hex(colour), 1.35f),
                          Shade(Hex(colour), 0.65f)),
                   0.8f);
}

void House(CCanvas& canvas, float x, float y, float width, unsigned wall, unsigned roof, bool lit)
{
    // x is the left edge and y the ground line. The roof overhangs the wall by a tenth of the
    // width on each side and peaks 0.45 of the width above the wall.
    const float height = width * 0.7f;
    canvas.Rectangle(x, y - height, x + width, y, Vertical(y - height, Hex(wall), y, Shade(Hex(wall), 0.75f)));
    canvas.Polygon({{x - width * 0.1f, y - height}, {x + width * 0.5f, y - height - width * 0.45f},
                    {x + width * 1.1f, y - height}},
                   Vertical(y - height - width * 0.45f, Hex(roof), y - height, Shade(Hex(roof), 0.7f)), 0.8f);
    const SColour window = lit ? Hex(0xffd870) : Hex(0x304050);
    canvas.Rectangle(x + width * 0.15f, y - height * 0.7f, x + width * 0.38f, y - height * 0.4f, Solid(window));
    // The door stands on the right side and reaches the ground.
    canvas.Rectangle(x + width * 0.58f, y - height * 0.55f, x + width * 0.82f, y, Solid(Hex(0x5a3420)));
}

void Castle(CCanvas& canvas, float x, float y, float width, const SColour& stone, bool glowing)
{
    const float h = width * 0.55f;
    // Each tower is a shaded shaft down to the ground with three merlons on top, then a red
    // pennant. Its pole is painted last, so it lies over the pennant's edge.
    auto tower = [&](float left, float w, float top) {
        canvas.Rectangle(left, top, left + w, y, Horizontal(left, Shade(stone, 1.15f), left + w, Shade(stone, 0.7f)));
        for (int i = 0; i < 3; ++i)
            canvas.Rectangle(left + w * (0.05f + 0.35f * float(i)), top - w * 0.18f, left + w * (0.25f + 0.35f * float(i)),
                             top, Solid(Shade(stone, 0.95f)));
        canvas.Polygon({{left + w / 2, top - w * 0.9f}, {left + w * 0.62f, top - w * 0.75f}, {left + w / 2, top - w * 0.6f}},
                       Solid(Hex(0xc03030)));
        canvas.Line(left + w / 2, top - w * 0.18f, left + w / 2, top - w * 0.9f, std::max(1.0f, w * 0.04f),
                    Solid(Hex(0x302018)));
    };
    canvas.Rectangle(x + width * 0.1f, y - h, x + width * 0.9f, y,
                     Vertical(y - h, Shade(stone, 1.05f), y, Shade(stone, 0.6f)));
    // Six merlons run along the top of the keep.
    for (int i = 0; i < 6; ++i)
        canvas.Rectangle(x + width * (0.12f + 0.13f * float(i)), y - h - width * 0.05f, x + width * (0.19f + 0.13f * float(i)),
                         y - h, Solid(stone));
    // The two side towers (1.5 h tall) and the middle one (1.9 h) are each 0.2 of the width wide.
    // Painted after the keep, the side towers cover its ends.
    tower(x, width * 0.2f, y - h * 1.5f);
    tower(x + width * 0.8f, width * 0.2f, y - h * 1.5f);
    tower(x + width * 0.4f, width * 0.2f, y - h * 1.9f);
    canvas.RoundedRectangle(x + width * 0.43f, y - h * 0.45f, x + width * 0.57f, y, width * 0.06f, Solid(Hex(0x2a1a12)));
    const SColour window = glowing ? Hex(0xffe080) : Hex(0x283040);
    // Each window is centred in a tower: 0.07..0.13 in the one at 0..0.2, and 0.47..0.53 in the
    // middle one.
    for (float u : {0.07f, 0.47f, 0.87f})
        canvas.RoundedRectangle(x + width * u, y - h * 1.2f, x + width * (u + 0.06f), y - h * 1.0f, width * 0.02f,
                                Solid(window));
    if (glowing)
        canvas.Ellipse(x + width / 2, y - h, width * 0.9f, width * 0.7f,
                       Radial(x + width / 2, y - h, width * 0.9f, Hex(0xffe890, 0.35f), Hex(0xffe890, 0.0f)));
}

void Web(CCanvas& canvas, float x, float y, float r)
{
    const Colouring silk = Solid(Hex(0xf0f0ff, 0.75f));
    // The spokes are 45 degrees apart. The three rings are 9-point polylines whose last point
    // repeats the first, at r/3.2, 2r/3.2 and 3r/3.2, so the outer ring stops just short of the
    // spoke ends.
    for (int i = 0; i < 8; ++i)
    {
        const float a = float(i) * PI / 4;
        canvas.Line(x, y, x + std::cos(a) * r, y + std::sin(a) * r, 1.0f, silk);
    }
    for (int ring = 1; ring <= 3; ++ring)
    {
        std::vector<SPoint> points;
        for (int i = 0; i <= 8; ++i)
        {
            const float a = float(i) * PI / 4;
            points.push_back({x + std::cos(a) * r * float(ring) / 3.2f, y + std::sin(a) * r * float(ring) / 3.2f});
        }
        canvas.Polyline(points, 0.9f, silk);
    }
}

void Statue(CCanvas& canvas, float x, float y, float height)
{
    // The plinth, tapering body and head share one horizontal shading, with a gold cap painted
    // last.
    const SColour stone = Hex(0xa89880);
    const Colouring body = Horizontal(x - height * 0.2f, Shade(stone, 1.2f), x + height * 0.2f, Shade(stone, 0.65f));
    canvas.Rectangle(x - height * 0.22f, y - height * 0.15f, x + height * 0.22f, y, body);
    canvas.Polygon({{x - height * 0.15f, y - height * 0.15f}, {x - height * 0.1f, y - height * 0.7f},
                    {x + height * 0.1f, y - height * 0.7f}, {x + height * 0.15f, y - height * 0.15f}},
                   body, 1.0f);
    canvas.Ellipse(x, y - height * 0.8f, height * 0.1f, height * 0.11f, body, 1.0f);
    canvas.Polygon({{x - height * 0.12f, y - height * 0.86f}, {x, y - height}, {x + height * 0.12f, y - height * 0.86f}},
                   Solid(Hex(0xd0a030)), 0.8f);
}

void Relics(CCanvas& canvas, float x, float y, float size)
{
    const unsigned colours[] = {0x40d0ff, 0xff5060, 0x60ff80};
    // Three gems, 1.6 sizes apart and centred on x, each a fading glow with a diamond drawn over
    // it.
    for (int i = 0; i < 3; ++i)
    {
        const float cx = x + (float(i) - 1) * size * 1.6f;
        canvas.Ellipse(cx, y, size * 1.6f, size * 1.6f, Radial(cx, y, size * 1.6f, Hex(colours[i], 0.5f), Hex(colours[i], 0)));
        canvas.Polygon({{cx, y - size}, {cx + size * 0.7f, y}, {cx, y + size}, {cx - size * 0.7f, y}},
                       Radial(cx - size * 0.2f, y - size * 0.3f, size, Hex(0xffffff), Hex(colours[i])), 0.8f);
    }
}

void Raft(CCanvas& canvas, float x, float y, float width)
{
    // The six planks sit 1/6 of the width apart but are only 1/6.2 wide, leaving thin gaps between
    // them.
    for (int i = 0; i < 6; ++i)
    {
        const float left = x + width * float(i) / 6.0f;
        canvas.RoundedRectangle(left, y - width * 0.06f, left + width / 6.2f, y + width * 0.04f, width * 0.03f,
                                Vertical(y - width * 0.06f, Hex(0xb08050), y + width * 0.04f, Hex(0x6a4424)), 0.7f);
    }
}

void Torch(CCanvas& canvas, float x, float y, float height)
{
    canvas.Line(x, y, x + height * 0.1f, y - height * 0.6f, height * 0.08f, Solid(Hex(0x5a3a20)));
    // The flame's centre lies just past the tip of the leaning handle. The glow is painted first,
    // so the flame sits on it.
    const float fx = x + height * 0.11f, fy = y - height * 0.72f;
    canvas.Ellipse(fx, fy, height * 0.5f, height * 0.5f, Radial(fx, fy, height * 0.5f, Hex(0xffc060, 0.5f), Hex(0xffc060, 0)));
    canvas.Polygon({{fx, fy - height * 0.3f}, {fx + height * 0.1f, fy}, {fx, fy + height * 0.08f}, {fx - height * 0.1f, fy}},
                   Vertical(fy - height * 0.3f, Hex(0xfff0a0), fy + height * 0.08f, Hex(0xff6010)));
}

void Water(CCanvas& canvas, const SArea& area, float top, float bottom, unsigned near, unsigned far)
{
    // top and bottom are v shares of the area, with the far colour at the top and the near colour
    // at the bottom.
    canvas.Rectangle(area.X(0), area.Y(top), area.X(1), area.Y(bottom), Vertical(area.Y(top), Hex(far), area.Y(bottom), Hex(near)));
    for (int i = 0; i < 14; ++i)
    {
        const float v = top + (bottom - top) * (0.1f + 0.85f * Noise(float(i) * 5.1f, 1.0f, 1.0f, 41));
        const float u = Noise(1.0f, float(i) * 7.7f, 1.0f, 43);
        // The half-length grows from 0.05 to 0.13 of the size towards the bottom, so the ripples
        // nearer the viewer look longer.
        const float length = area.S(0.05f + 0.08f * (v - top) / (bottom - top));
        canvas.Line(area.X(u) - length, area.Y(v), area.X(u) + length, area.Y(v), area.S(0.006f) + 0.6f,
                    Solid(Hex(0xe0f4ff, 0.5f)));
    }
}

void Heroes(CCanvas& canvas, const SArea& area, float u, float v, float size, bool left = false)
{
    // size is a share of the area through S. The llama and girl stand either side of u on one
    // ground line, swapped when left is set. The llama is painted first, so the girl stands in
    // front where they overlap.
    const float girl = area.S(size);
    canvas.Ellipse(area.X(u), area.Y(v), girl * 0.9f, girl * 0.06f, Solid(Hex(0x000000, 0.25f)));
    PaintLlama(canvas, area.X(u) + (left ? -1.0f : 1.0f) * girl * 0.35f, area.Y(v), girl * 1.25f, left);
    PaintGirl(canvas, area.X(u) - (left ? -1.0f : 1.0f) * girl * 0.4f, area.Y(v), girl, left);
}

// A limb: a line outlined in ink.
void Limb(CCanvas& canvas, float x0, float y0, float x1, float y1, float width, float outline, const Colouring& fill)
{
    // The ink line is 2 * outline wider than the fill line, so after the fill, outline's width of
    // ink shows on each side.
    canvas.Line(x0, y0, x1, y1, width + 2 * outline, Solid(INK));
    canvas.Line(x0, y0, x1, y1, width, fill);
}

} // namespace

// x, y is the point between her feet on the ground, and height is her full height to the top of
// her hair (Y(0.99)). The parts are painted back to front.
void PaintGirl(CCanvas& canvas, float x, float y, float height, bool left)
{
    // u forward and v up from the feet, in shares of the height.
    auto X = [=](float u) { return x + (left ? -u : u) * height; };
    auto Y = [=](float v) { return y - v * height; };
    // The outline width scales with the height but never drops below 0.8, so small figures keep
    // their ink.
    const float outline = std::max(0.8f, height * 0.015f);
    const Colouring ink = Solid(INK);
    const SColour skin = Hex(0xf0c8a0);
    // Legs and shoes.
    for (float u : {-0.06f, 0.06f})
    {
        Limb(canvas, X(u), Y(0.04f), X(u), Y(0.32f), height * 0.06f, outline, Solid(skin));
        canvas.Ellipse(X(u + 0.03f), Y(0.02f), height * 0.06f, height * 0.03f, Solid(Hex(0x6a2a1a)), outline);
    }
    // The dress, lit from the left.
    const std::vector<SPoint> dress = {{X(-0.08f), Y(0.72f)}, {X(0.08f), Y(0.72f)}, {X(0.2f), Y(0.28f)}, {X(-0.2f), Y(0.28f)}};
    // The dress is painted in ink with the outline width, then again in its fill, the same
    // layering Limb uses.
    canvas.Polygon(dress, ink, outline);
    canvas.Polygon(dress, Horizontal(X(-0.2f), Hex(0x30a0a0), X(0.2f), Hex(0x1a6070)));
    // min and max keep the belt's left corner first whichever way she faces.
    canvas.Rectangle(std::min(X(-0.13f), X(0.13f)), Y(0.52f), std::max(X(-0.13f), X(0.13f)), Y(0.48f), Solid(Hex(0xe0b030)));
    // Arms: one waving forward.
    Limb(canvas, X(0.06f), Y(0.68f), X(0.22f), Y(0.5f), height * 0.05f, outline, Solid(skin));
    Limb(canvas, X(-0.06f), Y(0.68f), X(-0.16f), Y(0.46f), height * 0.05f, outline, Solid(skin));
    // Head with hair and a ponytail.
    const float r = height * 0.12f;
    // The ponytail is painted before the head, so the head covers where they join.
    canvas.Ellipse(X(-0.13f), Y(0.82f), r * 0.55f, r * 0.8f, Solid(Hex(0x5a2a14)), outline);
    canvas.Ellipse(X(0), Y(0.84f), r, r, ink, outline);
    canvas.Ellipse(X(0), Y(0.84f), r, r, Radial(X(-0.03f), Y(0.88f), r * 1.4f, Hex(0xfce0c0), skin));
    canvas.Polygon({{X(-0.12f), Y(0.84f)}, {X(-0.1f), Y(0.96f)}, {X(0.06f), Y(0.99f)}, {X(0.12f), Y(0.9f)}, {X(0.02f), Y(0.92f)}},
                   Solid(Hex(0x6a3418)));
    // Adding 0.5 keeps the eye visible on a small figure.
    canvas.Ellipse(X(0.05f), Y(0.85f), height * 0.012f + 0.5f, height * 0.018f + 0.5f, ink);
    canvas.Ellipse(X(0.07f), Y(0.8f), height * 0.025f, height * 0.014f, Solid(Hex(0xf08080, 0.6f)));
}

// This uses the same frame as PaintGirl, with u forward and v up in shares of height. The ears
// reach Y(1.08), so the llama stands slightly taller than height.
void PaintLlama(CCanvas& canvas, float x, float y, float height, bool left)
{
    const float facing = left ? -1.0f : 1.0f;
    const float outline = std::max(0.8f, height * 0.012f);
    auto X = [=](float u) { return x + facing * u * height; };
    auto Y = [=](float v) { return y - v * height; };
    const Colouring ink = Solid(INK);
    const SColour wool = Hex(0xf4e6c8);
    const Colouring body = Radial(X(-0.05f), Y(0.65f), height * 0.45f, Shade(wool, 1.05f), Shade(wool, 0.72f));
    // Legs behind and in front, with dark hooves.
    for (float u : {-0.22f, -0.12f, 0.1f, 0.2f})
    {
        // The four legs share the body's shading, and each hoof is drawn over the foot of its leg.
        Limb(canvas, X(u), Y(0.03f), X(u), Y(0.45f), height * 0.06f, outline, body);
        canvas.Ellipse(X(u), Y(0.02f), height * 0.035f, height * 0.022f, Solid(Hex(0x3a2a20)));
    }
    // Tail, body, blanket.
    canvas.Ellipse(X(-0.3f), Y(0.58f), height * 0.05f, height * 0.07f, body, outline);
    canvas.Ellipse(X(0), Y(0.55f), height * 0.3f, height * 0.14f, ink, outline);
    canvas.Ellipse(X(0), Y(0.55f), height * 0.3f, height * 0.14f, body);
    // The blanket is painted twice, as ink with a thinner outline and then its gradient. Three
    // gold diamonds follow on top.
    const std::vector<SPoint> blanket = {{X(-0.12f), Y(0.69f)}, {X(0.1f), Y(0.69f)}, {X(0.12f), Y(0.47f)}, {X(-0.14f), Y(0.47f)}};
    canvas.Polygon(blanket, Solid(Hex(0xc03838)), outline * 0.6f);
    canvas.Polygon(blanket, Vertical(Y(0.69f), Hex(0xd84848), Y(0.47f), Hex(0x902828)));
    for (float u : {-0.08f, 0.0f, 0.08f})
        canvas.Polygon({{X(u), Y(0.62f)}, {X(u + 0.03f), Y(0.57f)}, {X(u), Y(0.52f)}, {X(u - 0.03f), Y(0.57f)}},
                       Solid(Hex(0xf0c040)));
    // Neck and head with ears and a dark eye.
    Limb(canvas, X(0.2f), Y(0.58f), X(0.27f), Y(0.92f), height * 0.11f, outline, body);
    for (float u : {0.22f, 0.28f})
    {
        const std::vector<SPoint> ear = {{X(u), Y(0.98f)}, {X(u + 0.03f), Y(1.08f)}, {X(u + 0.05f), Y(0.97f)}};
        canvas.Polygon(ear, ink, outline);
        canvas.Polygon(ear, body);
    }
    canvas.Ellipse(X(0.31f), Y(0.93f), height * 0.1f, height * 0.06f, ink, outline);
    canvas.Ellipse(X(0.31f), Y(0.93f), height * 0.1f, height * 0.06f, body);
    canvas.Ellipse(X(0.39f), Y(0.92f), height * 0.035f, height * 0.03f, Solid(Hex(0xd8b898)));
    canvas.Ellipse(X(0.3f), Y(0.95f), height * 0.016f + 0.5f, height * 0.016f + 0.5f, ink);
}

bool IsScene(const std::string& scene)
{
    // These are the same nine names PaintScene handles, so checking with IsScene first avoids its
    // exception.
    for (const char* name : {"title", "village", "road", "river", "woods", "mountains", "temple", "castle", "home"})
        if (scene == name)
            return true;
    return false;
}

void PaintScene(CCanvas& canvas, const SArea& a, const std::string& scene)
{
    // a is the area the scene fills, and each branch paints far to near. A name outside the nine
    // reaches the final else and throws.
    if (scene == "village")
    {
        Sky(canvas, a, 0x6a8ed8, 0xffc890);
        Sun(canvas, a.X(0.78f), a.Y(0.42f), a.S(0.07f), 0xffd070);
        Cloud(canvas, a.X(0.25f), a.Y(0.2f), a.S(0.06f), 0.8f);
        canvas.Polygon(Ridge(a, 0.55f, 0.05f, 1.5f, 0.3f), Vertical(a.Y(0.45f), Hex(0x8aa0b8), a.Y(1), Hex(0x6a8098)));
        canvas.Polygon(Ridge(a, 0.66f, 0.04f, 2.0f, 1.7f), Vertical(a.Y(0.6f), Hex(0x78b060), a.Y(1), Hex(0x3a7030)));
        House(canvas, a.X(0.08f), a.Y(0.68f), a.S(0.14f), 0xe8d8b0, 0xb04030, true);
        House(canvas, a.X(0.3f), a.Y(0.66f), a.S(0.11f), 0xd8c8a0, 0x804028, true);
        RoundTree(canvas, a.X(0.55f), a.Y(0.68f), a.S(0.2f), 0x3a8030);
        canvas.Polygon(Ridge(a, 0.8f, 0.02f, 1.0f, 0.5f), Vertical(a.Y(0.75f), Hex(0x60a040), a.Y(1), Hex(0x2a6020)));
        canvas.Polygon({{a.X(0.35f), a.Y(1)}, {a.X(0.5f), a.Y(0.8f)}, {a.X(0.56f), a.Y(0.8f)}, {a.X(0.75f), a.Y(1)}},
                       Vertical(a.Y(0.8f), Hex(0xc8a870), a.Y(1), Hex(0xa08050)));
        Heroes(canvas, a, 0.55f, 0.95f, 0.26f);
    }
    else if (scene == "road")
    {
        Sky(canvas, a, 0x3a78d0, 0xb8e0ff);
        Cloud(canvas, a.X(0.2f), a.Y(0.15f), a.S(0.07f), 0.9f);
        Cloud(canvas, a.X(0.7f), a.Y(0.25f), a.S(0.05f), 0.8f);
        canvas.Polygon(Ridge(a, 0.5f, 0.08f, 1.0f, 2.0f), Vertical(a.Y(0.4f), Hex(0x7090a8), a.Y(1), Hex(0x506878)));
        // The castle stands at 0.46 on the far ridge, and the nearer ridge at 0.65, painted next,
        // covers its base.
        Castle(canvas, a.X(0.66f), a.Y(0.46f), a.S(0.16f), Hex(0x606878), false);
        canvas.Polygon(Ridge(a, 0.65f, 0.05f, 1.5f, 0.9f), Vertical(a.Y(0.55f), Hex(0x90c060), a.Y(1), Hex(0x4a8030)));
        // The road narrows from the bottom edge towards 0.62, near the castle.
        canvas.Polygon({{a.X(0.2f), a.Y(1)}, {a.X(0.62f), a.Y(0.62f)}, {a.X(0.66f), a.Y(0.62f)}, {a.X(0.6f), a.Y(1)}},
                       Vertical(a.Y(0.62f), Hex(0xd8c090), a.Y(1), Hex(0xb09060)));
        // A signpost on the right: a post with a pointed board.
        canvas.Line(a.X(0.82f), a.Y(0.9f), a.X(0.82f), a.Y(0.68f), a.S(0.015f), Solid(Hex(0x5a3a20)));
        canvas.Polygon({{a.X(0.78f), a.Y(0.7f)}, {a.X(0.9f), a.Y(0.7f)}, {a.X(0.93f), a.Y(0.73f)}, {a.X(0.9f), a.Y(0.76f)},
                        {a.X(0.78f), a.Y(0.76f)}},
                       Solid(Hex(0xa07848)), 0.8f);
        // Nine flowers alternate yellow and pink by parity along a gently wavy line.
        for (int i = 0; i < 9; ++i)
            canvas.Ellipse(a.X(0.05f + 0.1f * float(i)), a.Y(0.93f + 0.02f * std::sin(float(i))), a.S(0.012f), a.S(0.012f),
                           Solid(Hex(i % 2 ? 0xf0e040 : 0xff70a0)));
        Heroes(canvas, a, 0.36f, 0.9f, 0.28f);
    }
    else if (scene == "river")
    {
        // The horizon sits at 0.45 because the water starts at 0.47.
        Sky(canvas, a, 0x4a88e0, 0xd0ecff, 0.45f);
        Cloud(canvas, a.X(0.75f), a.Y(0.14f), a.S(0.06f), 0.9f);
        canvas.Polygon(Ridge(a, 0.42f, 0.03f, 3.0f, 0.4f), Vertical(a.Y(0.35f), Hex(0x3a7040), a.Y(0.6f), Hex(0x20502a)));
        // Eight pines line the far bank, their sizes cycling 0.14, 0.17, 0.20.
        for (int i = 0; i < 8; ++i)
            Pine(canvas, a.X(0.05f + 0.13f * float(i)), a.Y(0.47f), a.S(0.14f + 0.03f * float(i % 3)), 0x2a6a38);
        Water(canvas, a, 0.47f, 1.0f, 0x1a5aa0, 0x60a8d8);
        Raft(canvas, a.X(0.3f), a.Y(0.8f), a.S(0.5f));
        // The heroes' ground line at 0.79 puts them on the raft, whose top is at 0.8.
        Heroes(canvas, a, 0.45f, 0.79f, 0.24f);
        // The near bank is painted after the heroes, so it lies in front of them.
        canvas.Polygon({{a.X(0.75f), a.Y(1)}, {a.X(0.85f), a.Y(0.82f)}, {a.X(1), a.Y(0.78f)}, {a.X(1), a.Y(1)}},
                       Vertical(a.Y(0.78f), Hex(0x70a050), a.Y(1), Hex(0x3a6a28)));
    }
    else if (scene == "woods")
    {
        // With horizonV 1.0 the dark gradient spans the whole height. The seven trunks hang from
        // the top down to 0.85.
        Sky(canvas, a, 0x0e2a24, 0x2a5a40, 1.0f);
        for (int i = 0; i < 7; ++i)
        {
            const float u = 0.05f + 0.15f * float(i);
            canvas.Rectangle(a.X(u), a.Y(0), a.X(u) + a.S(0.05f), a.Y(0.85f),
                             Horizontal(a.X(u), Hex(0x3a3024), a.X(u) + a.S(0.05f), Hex(0x1a140e)));
        }
        canvas.Polygon(Ridge(a, 0.18f, 0.06f, 2.5f, 0.2f), Solid(Hex(0x123a22, 0.9f)));
        canvas.Rectangle(a.X(0), a.Y(0), a.X(1), a.Y(0.12f), Solid(Hex(0x0a2018)));
        canvas.Polygon(Ridge(a, 0.82f, 0.02f, 2.0f, 1.0f), Vertical(a.Y(0.78f), Hex(0x2a5a30), a.Y(1), Hex(0x14301a)));
        Web(canvas, a.X(0.82f), a.Y(0.35f), a.S(0.16f));
        Web(canvas, a.X(0.14f), a.Y(0.3f), a.S(0.11f));
        // Twelve fireflies: soft glows placed by Noise between 0.2 and 0.8 of the height.
        for (int i = 0; i < 12; ++i)
        {
            const float x = a.X(Noise(float(i) * 3.3f, 0.5f, 1.0f, 5)), y = a.Y(0.2f + 0.6f * Noise(0.5f, float(i) * 4.1f, 1.0f, 6));
            canvas.Ellipse(x, y, a.S(0.025f), a.S(0.025f), Radial(x, y, a.S(0.025f), Hex(0xe0ff80, 0.8f), Hex(0xe0ff80, 0)));
        }
        Heroes(canvas, a, 0.42f, 0.93f, 0.28f);
        // The torch is painted after the heroes, near the girl, so it shows in front of her.
        Torch(canvas, a.X(0.36f), a.Y(0.8f), a.S(0.16f));
    }
    else if (scene == "mountains")
    {
        Sky(canvas, a, 0x5078c0, 0xe0f0ff, 0.6f);
        // Two jagged snow ridges, the farther one painted first.
        canvas.Polygon(Ridge(a, 0.4f, 0.16f, 1.0f, 0.3f, true), Vertical(a.Y(0.2f), Hex(0xf0f4ff), a.Y(0.7f), Hex(0x8090b0)));
        canvas.Polygon(Ridge(a, 0.55f, 0.12f, 1.0f, 2.3f, true), Vertical(a.Y(0.4f), Hex(0xc8d4e8), a.Y(0.9f), Hex(0x607090)));
        // Two cliffs leave a gorge between 0.38..0.42 on the left and 0.58..0.62 on the right.
        canvas.Polygon({{a.X(0), a.Y(0.7f)}, {a.X(0.38f), a.Y(0.68f)}, {a.X(0.42f), a.Y(1)}, {a.X(0), a.Y(1)}},
                       Vertical(a.Y(0.68f), Hex(0x8a7a68), a.Y(1), Hex(0x4a3e34)));
        canvas.Polygon({{a.X(0.62f), a.Y(0.7f)}, {a.X(1), a.Y(0.66f)}, {a.X(1), a.Y(1)}, {a.X(0.58f), a.Y(1)}},
                       Vertical(a.Y(0.66f), Hex(0x8a7a68), a.Y(1), Hex(0x4a3e34)));
        // The rope bridge over the gorge.
        std::vector<SPoint> rope;
        for (int i = 0; i <= 12; ++i)
        {
            const float t = float(i) / 12.0f;
            // The rope has 13 points from 0.38 to 0.62. It sags from 0.7 at the ends to 0.75 in
            // the middle, where sin(t * PI) reaches 1.
            rope.push_back({a.X(0.38f + 0.24f * t), a.Y(0.7f + 0.05f * std::sin(t * PI))});
        }
        canvas.Polyline(rope, a.S(0.012f), Solid(Hex(0x6a4a28)));
        // Posts stand on every other rope point, seven in all.
        for (size_t i = 0; i < rope.size(); i += 2)
            canvas.Line(rope[i].x, rope[i].y, rope[i].x, rope[i].y - a.S(0.06f), 1.2f, Solid(Hex(0x8a6a40)));
        // Four steps climb the right cliff, each one 0.06 further right and 0.04 higher.
        for (int i = 0; i < 4; ++i)
            canvas.Rectangle(a.X(0.66f + 0.06f * float(i)), a.Y(0.7f - 0.04f * float(i)), a.X(0.72f + 0.06f * float(i)),
                             a.Y(0.74f - 0.04f * float(i)), Solid(Hex(0x9a8a78)));
        Heroes(canvas, a, 0.2f, 0.7f, 0.24f);
    }
    else if (scene == "temple")
    {
        Sky(canvas, a, 0xe06a40, 0xffd880);
        // The sun sits at the centre, behind where the temple is painted next.
        Sun(canvas, a.X(0.5f), a.Y(0.5f), a.S(0.1f), 0xffb040);
        canvas.Polygon(Ridge(a, 0.62f, 0.05f, 1.2f, 0.8f), Vertical(a.Y(0.55f), Hex(0xe0a860), a.Y(1), Hex(0xb07838)));
        // The temple: steps, columns and a roof.
        const SColour sand = Hex(0xd8c098);
        // A platform, five shaded columns and a triangular pediment, in that order.
        canvas.Rectangle(a.X(0.3f), a.Y(0.62f), a.X(0.7f), a.Y(0.67f), Solid(Shade(sand, 0.8f)));
        for (int i = 0; i < 5; ++i)
            canvas.Rectangle(a.X(0.33f + 0.075f * float(i)), a.Y(0.4f), a.X(0.36f + 0.075f * float(i)), a.Y(0.62f),
                             Horizontal(a.X(0.33f + 0.075f * float(i)), Shade(sand, 1.1f), a.X(0.36f + 0.075f * float(i)),
                                        Shade(sand, 0.7f)));
        canvas.Polygon({{a.X(0.28f), a.Y(0.4f)}, {a.X(0.5f), a.Y(0.3f)}, {a.X(0.72f), a.Y(0.4f)}},
                       Vertical(a.Y(0.3f), sand, a.Y(0.4f), Shade(sand, 0.75f)), 0.8f);
        canvas.Polygon(Ridge(a, 0.85f, 0.03f, 1.0f, 2.2f), Vertical(a.Y(0.8f), Hex(0xf0c078), a.Y(1), Hex(0xc08848)));
        // Two statues flank the temple on the near ground.
        Statue(canvas, a.X(0.15f), a.Y(0.86f), a.S(0.3f));
        Statue(canvas, a.X(0.85f), a.Y(0.86f), a.S(0.3f));
        Heroes(canvas, a, 0.48f, 0.92f, 0.24f);
    }
    else if (scene == "castle" || scene == "title")
    {
        // "title" and "castle" share this picture. The title has its own sky colours, dark castle
        // windows, and no relics or heroes.
        const bool title = scene == "title";
        Sky(canvas, a, title ? 0x1a1040 : 0x20184a, title ? 0xd07890 : 0x8a5aa0);
        Stars(canvas, a, 0.45f, 11);
        canvas.Ellipse(a.X(0.85f), a.Y(0.15f), a.S(0.05f), a.S(0.05f), Solid(Hex(0xfff4d0)));
        canvas.Polygon(Ridge(a, 0.62f, 0.07f, 0.8f, 1.2f), Vertical(a.Y(0.5f), Hex(0x3a3060), a.Y(1), Hex(0x1a1430)));
        Castle(canvas, a.X(0.32f), a.Y(0.58f), a.S(0.5f), Hex(0x8a80a8), !title);
        canvas.Polygon(Ridge(a, 0.86f, 0.03f, 1.3f, 0.1f), Vertical(a.Y(0.8f), Hex(0x2a2448), a.Y(1), Hex(0x120e22)));
        if (!title)
        {
            Relics(canvas, a.X(0.5f), a.Y(0.3f), a.S(0.035f));
            Heroes(canvas, a, 0.2f, 0.95f, 0.22f);
        }
    }
    else if (scene == "home")
    {
        Sky(canvas, a, 0x0a1030, 0x30407a, 0.8f);
        Stars(canvas, a, 0.7f, 23);
        canvas.Ellipse(a.X(0.2f), a.Y(0.2f), a.S(0.07f), a.S(0.07f), Solid(Hex(0xfff0c0)));
        // A dark disc offset up and to the right over the pale one leaves a crescent moon.
        canvas.Ellipse(a.X(0.23f), a.Y(0.18f), a.S(0.06f), a.S(0.06f), Solid(Hex(0x101838)));
        canvas.Polygon(Ridge(a, 0.7f, 0.03f, 1.4f, 0.5f), Vertical(a.Y(0.62f), Hex(0x203050), a.Y(1), Hex(0x101828)));
        House(canvas, a.X(0.6f), a.Y(0.72f), a.S(0.14f), 0x506080, 0x402838, true);
        House(canvas, a.X(0.8f), a.Y(0.73f), a.S(0.1f), 0x4a5870, 0x3a2430, true);
        canvas.Polygon(Ridge(a, 0.85f, 0.02f, 1.0f, 1.5f), Vertical(a.Y(0.8f), Hex(0x1a2a30), a.Y(1), Hex(0x0a1218)));
        Heroes(canvas, a, 0.3f, 0.93f, 0.22f);
    }
    else
        throw Engine::CException("unknown scene '%s'", scene.c_str());
}

} // namespace Paint
