// The composed pictures of the sprite painter: tools, obstacles, way cells, relics, statues, the
// walker and the scenery, each put together from lit shapes in units of half the frame's shorter
// side, centred on the frame. Fixed materials (steel, wood, skin) keep every tool recognisable;
// the statement's colour is the picture's own (a badge, a dress, a stone).
#include "tools/SpritePainter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace DataGen
{

using namespace Paint;

namespace
{

const float PI = 3.14159265f;

const SColour STEEL = {0.78f, 0.8f, 0.85f};
const SColour IRON = {0.32f, 0.33f, 0.36f};
const SColour WOOD = {0.62f, 0.42f, 0.22f};
const SColour DARK_WOOD = {0.4f, 0.25f, 0.12f};
const SColour GOLD = {0.98f, 0.78f, 0.2f};
const SColour SKIN = {0.97f, 0.8f, 0.66f};
const SColour HAIR = {0.45f, 0.24f, 0.1f};
const SColour WHITE = {1, 1, 1};
const SColour BLACK = {0, 0, 0};
const SColour INK = {0.12f, 0.08f, 0.06f};

// The frame being painted and what it is painted from.
struct SFrame
{
    CCanvas& canvas;
    const SSpriteStatement& sprite;
    int index;
    // 0 .. 1 over the animation.
    float phase;
    // A pixel in units, and the frame's half sides.
    float px;
    float hw, hh;

    void Part(const Shape& shape, const SColour& colour, float gloss = 0, float bevel = 0.35f) const
    {
        canvas.Fill(shape, Lit(colour, 0.2f, bevel, std::max(2.0f, canvas.Unit() * 0.15f), gloss));
    }
    void Flat(const Shape& shape, const SColour& colour, float alpha = 1) const { canvas.Fill(shape, colour, alpha); }
    void Soft(const Shape& shape, const SColour& colour, float soft, float alpha = 1, float gradient = 0) const
    {
        SStyle style = Lit(colour, gradient, 0, 1);
        style.m_fAlpha = alpha;
        style.m_fSoft = soft;
        canvas.Fill(shape, style);
    }
    // The dark outline round everything painted and its drop shadow, unless the statement says
    // otherwise.
    void Finish(float outline, bool shadow) const
    {
        const float width = sprite.m_fOutline >= 0 ? sprite.m_fOutline : outline;
        if (width > 0)
            canvas.Behind(sprite.m_bEdge ? sprite.m_Edge : INK, 1, width);
        if (sprite.m_nShadow >= 0 ? sprite.m_nShadow == 1 : shadow)
            canvas.Behind(BLACK, 0.35f, 0, 1.5f, 2.0f, 1);
    }
    // A position given in pixels from the frame's top-left corner, in units.
    float PixelX(float pixels) const { return -hw + pixels * px; }
    float PixelY(float pixels) const { return -hh + pixels * px; }
    // A wave over the animation, started off its peaks so that no two neighbouring frames match.
    float Wave(float cycles = 1, float offset = 0.07f) const { return std::sin(2 * PI * (phase * cycles + offset)); }
};

// A flame: a drop pointing up from a round foot, its tip moved by `lean`.
Shape Flame(float x, float y, float r, float lean)
{
    return Union({Circle(x, y, r), Polygon({x - r * 0.92f, y - r * 0.35f, x + r * 0.92f, y - r * 0.35f, x + lean, y - r * 2.6f},
                                           r * 0.08f)});
}

// A spoked wheel rim: a ring with `spokes` spokes turned by `turn`.
Shape Wheel(float r, float thickness, int spokes, float turn)
{
    std::vector<Shape> parts = {Ring(0, 0, r, thickness)};
    for (int k = 0; k < spokes; ++k)
    {
        const float a = turn + float(k) * PI / float(spokes);
        parts.push_back(Segment(-r * std::cos(a), -r * std::sin(a), r * std::cos(a), r * std::sin(a), thickness * 0.35f));
    }
    return Union(parts);
}

// ---- tools, each drawn about the centre within a radius of about 0.8 ----

void Machete(const SFrame& f)
{
    f.Part(Segment(-0.66f, 0.62f, -0.3f, 0.26f, 0.13f), DARK_WOOD);
    f.Part(Segment(-0.42f, 0.14f, -0.14f, 0.42f, 0.06f), IRON);
    f.Part(Polygon({-0.26f, 0.2f, 0.5f, -0.62f, 0.78f, -0.68f, 0.64f, -0.36f, -0.12f, 0.36f}, 0.02f), STEEL, 0.6f);
}

void Key(const SFrame& f)
{
    f.Part(Ring(-0.42f, 0, 0.27f, 0.16f), GOLD, 0.5f);
    f.Part(Union({Box(0.2f, 0, 0.44f, 0.08f, 0.03f), Box(0.46f, 0.16f, 0.06f, 0.13f), Box(0.62f, 0.13f, 0.06f, 0.1f)}),
           GOLD, 0.4f);
}

void Raft(const SFrame& f)
{
    for (int k = 0; k < 4; ++k)
    {
        const float y = -0.42f + 0.28f * float(k);
        f.Part(Segment(-0.75f, y, 0.75f, y, 0.14f), k % 2 ? WOOD : Shade(WOOD, 0.85f));
    }
    for (float x : {-0.45f, 0.45f})
        f.Part(Box(x, 0, 0.06f, 0.58f, 0.03f), {0.85f, 0.75f, 0.5f});
}

// The raft she rides over water, as the walker's drawing lays it: the frame 3 pixels left of the
// cell and its last 25 rows below the bottom of the cell she stands in, her feet 5 to 8 rows above
// that bottom. The raft stays within the cell, so that the field's figures round a raft moored
// at the end of its stretch are not covered: its deck of logs fills the cell's columns from the
// frame's top row down to the logs' sides just above the cell's bottom, and the rest of the frame
// stays clear. A frame 40 rows high lays the deck in the cell's lower half; one 55 rows high over
// the whole cell, so that she steps onto it as soon as she steps from the bank above onto the
// water.
void RaftRide(const SFrame& f)
{
    const float below = 25, inset = 3;
    const float width = float(f.canvas.Width()), middle = width / 2;
    const float bottom = std::max(float(f.canvas.Height()) - below, 4.0f);
    // The deck from above the top row, so that the top row is planks, down to the logs' sides,
    // which end with their outline above the cell's last row.
    const float top = -0.5f, sides = bottom - 3.5f;
    const float outline = 1;
    const int logs = std::max(2, int(std::lround((sides - top) / 3.5f)));
    const float pitch = (sides - top) / float(logs), radius = pitch * 0.5f;
    // The logs' cut ends with their outline on the cell's first and last columns.
    const float left = inset + outline, right = width - inset - outline;
    CCanvas raft = CCanvas::Frame(f.canvas.Width(), f.canvas.Height());
    const SFrame r{raft, f.sprite, f.index, f.phase, f.px, f.hw, f.hh};
    const SColour wood = f.sprite.m_Colour;
    // The logs' sides, then the logs across the deck with their cut ends, and two lashings.
    r.Part(Box(f.PixelX(middle), f.PixelY(sides), (right - middle) * f.px, 1 * f.px, 1 * f.px), Shade(wood, 0.6f), 0,
           0.1f);
    for (int k = 0; k < logs; ++k)
    {
        const float row = f.PixelY(top + pitch * (float(k) + 0.5f));
        const SColour log = k % 2 ? wood : Shade(wood, 0.85f);
        r.Part(Box(f.PixelX(middle), row, (right - middle) * f.px, radius * f.px, radius * 0.6f * f.px), log, 0.1f,
               0.3f);
        r.Flat(Circle(f.PixelX(right - radius), row, pitch * 0.3f * f.px), Mix(wood, WHITE, 0.35f));
    }
    for (float at : {0.28f, 0.72f})
        r.Part(Box(f.PixelX(left + (right - left) * at), f.PixelY((top + sides) / 2), 1.2f * f.px,
                   (sides - top) / 2 * f.px, 0.4f * f.px),
               {0.85f, 0.75f, 0.5f}, 0, 0.2f);
    r.Finish(outline, false);
    f.canvas.Draw(raft, 0, 0);
}

void Planks(const SFrame& f, bool gap, float span)
{
    for (float y : {-0.5f, 0.5f})
        f.Part(Segment(-span, y, span, y, 0.05f), {0.8f, 0.68f, 0.45f});
    for (int k = 0; k < 5; ++k)
    {
        const float x = (-0.8f + 0.4f * float(k)) * std::min(1.0f, span / 1.0f);
        if (gap && k > 0 && k < 4)
            continue;
        f.Part(Box(x, 0, 0.15f, 0.46f, 0.04f), k % 2 ? WOOD : Shade(WOOD, 0.88f));
    }
}

// The stone kerbs along the walker's way, where a flight of steps lies between them: the top and
// bottom rows of the kerbs and of the treads, in pixels.
constexpr float KERB_TOP = 4, TREADS_TOP = 7, TREADS_BOTTOM = 23, KERB_BOTTOM = 26;

// The kerbs across the whole frame, running on into the next cell's.
void Kerbs(const SFrame& f, const SColour& stone)
{
    for (const auto& [top, bottom] : {std::pair(KERB_TOP, TREADS_TOP), std::pair(TREADS_BOTTOM, KERB_BOTTOM)})
        f.Part(Box(0, f.PixelY((top + bottom) / 2), f.hw + 0.5f, (bottom - top) / 2 * f.px), Shade(stone, 0.8f), 0,
               0.25f);
}

// A flight of stone steps along the frame between its kerbs, four treads to a frame, each a shade
// lighter the higher it lies, its side below the near kerb as high as the tread: they climb over
// the first half of the frames and go down over the second, so that a run of stairs whose cells
// are each a frame further on joins into flights up and down, whatever frame it starts at.
void Flight(const SFrame& f)
{
    const SColour stone = f.sprite.m_Colour;
    const int treads = 4, frames = std::max(2, f.sprite.m_nFrames), half = frames / 2;
    const float width = float(f.canvas.Width()) / float(treads);
    const bool climbing = f.index % frames < half;
    const int highest = half * treads;
    const float middle = (TREADS_TOP + TREADS_BOTTOM) / 2, halfHeight = (TREADS_BOTTOM - TREADS_TOP) / 2 * f.px;
    Kerbs(f, stone);
    for (int k = 0; k < treads; ++k)
    {
        const int step = f.index % half * treads + k + 1;
        const float height = float(climbing ? step : highest + 1 - step) / float(highest);
        const float left = width * float(k), centre = left + width / 2;
        // The side of the step under the near kerb, then its tread.
        const float side = KERB_BOTTOM + 4 * height;
        f.Part(Box(f.PixelX(centre), f.PixelY((TREADS_BOTTOM + side) / 2), width / 2 * f.px,
                   (side - TREADS_BOTTOM) / 2 * f.px, 0.3f * f.px),
               Shade(stone, 0.45f + 0.2f * height), 0, 0.2f);
        f.Part(Box(f.PixelX(centre), f.PixelY(middle), width / 2 * f.px, halfHeight, 0.5f * f.px),
               Shade(stone, 0.65f + 0.5f * height), 0, 0.3f);
        // The tread's nosing on the side it steps down from, its shadow on the lower tread.
        f.Flat(Box(f.PixelX(climbing ? left + width - 1.5f : left + 1.5f), f.PixelY(middle), 0.75f * f.px, halfHeight),
               Mix(stone, WHITE, 0.5f), 0.85f);
        f.Flat(Box(f.PixelX(climbing ? left + 1.0f : left + width - 1.0f), f.PixelY(middle), 1.0f * f.px, halfHeight),
               Shade(stone, 0.3f), 0.75f);
    }
}

// The gap a flight of steps fills, before it is built: its kerbs and the drop between them.
void Ledges(const SFrame& f)
{
    const SColour stone = f.sprite.m_Colour;
    f.Soft(Box(0, f.PixelY((TREADS_TOP + TREADS_BOTTOM) / 2), f.hw + 0.5f, (TREADS_BOTTOM - TREADS_TOP) / 2 * f.px),
           Shade(stone, 0.25f), 0, 0.9f, 0.5f);
    Kerbs(f, stone);
}

void ArchedBridge(const SFrame& f)
{
    const Shape arch = Difference(Intersection(Ellipse(0, 0.5f, 0.85f, 0.7f), Box(0, 0.1f, 1, 0.4f)), Ellipse(0, 0.62f, 0.55f, 0.45f));
    f.Part(arch, {0.72f, 0.66f, 0.58f}, 0.2f);
    std::vector<Shape> rail;
    for (int k = -2; k <= 2; ++k)
    {
        const float x = 0.3f * float(k);
        const float y = 0.5f - 0.7f * std::sqrt(std::max(0.0f, 1 - x * x / (0.85f * 0.85f)));
        rail.push_back(Segment(x, y, x, y - 0.28f, 0.04f));
    }
    rail.push_back(Intersection(Ring(0, 0.78f, 0.95f, 0.07f), Box(0, -0.3f, 0.72f, 0.3f)));
    f.Part(Union(rail), WOOD);
}

void Extinguisher(const SFrame& f)
{
    f.Part(Box(0, 0.14f, 0.3f, 0.6f, 0.26f), {0.85f, 0.12f, 0.1f}, 0.55f);
    f.Part(Box(0, 0.16f, 0.3f, 0.1f), {0.95f, 0.92f, 0.85f}, 0, 0.1f);
    f.Part(Box(0, -0.5f, 0.13f, 0.09f, 0.03f), IRON);
    f.Part(Union({Segment(0.05f, -0.56f, 0.42f, -0.64f, 0.06f), Segment(0.42f, -0.64f, 0.56f, -0.36f, 0.05f)}), INK, 0, 0);
}

void Torch(const SFrame& f, float flicker)
{
    f.Part(Segment(-0.12f, 0.8f, 0.06f, 0.05f, 0.1f), WOOD);
    f.Part(Box(0.07f, 0.0f, 0.17f, 0.1f, 0.04f), IRON);
    f.Part(Flame(0.08f, -0.28f, 0.22f, 0.08f + flicker), {1, 0.45f, 0.05f}, 0, 0.2f);
    f.Part(Flame(0.08f, -0.24f, 0.12f, 0.05f + flicker * 0.6f), {1, 0.9f, 0.3f}, 0, 0);
}

void Stairs(const SFrame& f, const SColour& stone)
{
    f.Part(Polygon({-0.75f, 0.62f, -0.75f, 0.3f, -0.38f, 0.3f, -0.38f, 0, 0, 0, 0, -0.3f, 0.38f, -0.3f, 0.38f, -0.62f,
                    0.75f, -0.62f, 0.75f, 0.62f},
                   0.03f),
           stone);
    for (int k = 0; k < 4; ++k)
        f.Flat(Box(-0.565f + 0.375f * float(k), 0.3f - 0.3f * float(k) + 0.02f, 0.18f, 0.03f), Shade(stone, 1.25f), 0.8f);
}

void Pickaxe(const SFrame& f)
{
    f.Part(Segment(-0.58f, 0.68f, 0.28f, -0.34f, 0.09f), WOOD);
    f.Part(Union({Segment(0.3f, -0.36f, -0.28f, -0.64f, 0.09f), Segment(0.3f, -0.36f, 0.7f, 0.04f, 0.09f),
                  Circle(0.3f, -0.36f, 0.14f)}),
           STEEL, 0.5f);
}

// The bomb: a round black shell with a glossy top, a collar to the upper right and a lit fuse
// curling out of it, its spark turning over the animation.
void Bomb(const SFrame& f)
{
    const SColour shell = {0.17f, 0.17f, 0.21f};
    f.Part(Circle(-0.14f, 0.16f, 0.6f), shell, 0.75f, 0.45f);
    f.Part(Turned(Box(0.3f, -0.28f, 0.12f, 0.1f, 0.02f), 0.3f, -0.28f, -PI / 4), {0.5f, 0.5f, 0.56f}, 0.4f);
    f.Part(Union({Segment(0.36f, -0.36f, 0.46f, -0.56f, 0.045f), Segment(0.46f, -0.56f, 0.64f, -0.64f, 0.045f)}),
           {0.88f, 0.76f, 0.52f}, 0, 0.1f);
    f.canvas.Glow(Circle(0.68f, -0.66f, 0.07f), {1, 0.7f, 0.2f}, 4, 0.9f);
    std::vector<float> spark;
    for (int k = 0; k < 16; ++k)
    {
        const float a = f.phase * PI / 2 + float(k) * PI / 8;
        const float r = k % 2 ? 0.09f : 0.26f;
        spark.push_back(0.68f + r * std::cos(a));
        spark.push_back(-0.66f + r * std::sin(a));
    }
    f.Flat(Polygon(spark), {1, 0.95f, 0.6f});
}

void Lightning(const SFrame& f)
{
    f.Part(Polygon({0.2f, -0.86f, -0.46f, 0.1f, -0.06f, 0.1f, -0.28f, 0.86f, 0.48f, -0.22f, 0.06f, -0.22f, 0.34f, -0.86f},
                   0.02f),
           {1, 0.9f, 0.2f}, 0.6f);
}

// The wildcard: a ball of the six figure colours with a white star.
void Joker(const SFrame& f)
{
    const SColour colours[] = {{0.82f, 0.19f, 0.19f}, {0.94f, 0.5f, 0.12f}, {0.88f, 0.75f, 0.13f},
                               {0.19f, 0.69f, 0.25f}, {0.19f, 0.31f, 0.88f}, {0.63f, 0.25f, 0.82f}};
    for (int k = 0; k < 6; ++k)
    {
        const float a0 = float(k) * PI / 3 - PI / 2 + f.phase * 2 * PI, a1 = a0 + PI / 3;
        f.Part(Intersection(Circle(0, 0, 0.72f), Polygon({0, 0, 2 * std::cos(a0), 2 * std::sin(a0), 2 * std::cos((a0 + a1) / 2),
                                                          2 * std::sin((a0 + a1) / 2), 2 * std::cos(a1), 2 * std::sin(a1)})),
               colours[k], 0, 0.3f);
    }
    std::vector<float> star;
    for (int k = 0; k < 10; ++k)
    {
        const float a = -PI / 2 + float(k) * PI / 5;
        const float r = k % 2 ? 0.17f : 0.4f;
        star.push_back(r * std::cos(a));
        star.push_back(r * std::sin(a));
    }
    f.Part(Polygon(star, 0.02f), WHITE, 0, 0.2f);
}

// The tool's parts about the centre, without outline or shadow.
void ToolParts(const SFrame& f, const std::string& tool)
{
    if (tool == "machete")
        Machete(f);
    else if (tool == "key")
        Key(f);
    else if (tool == "raft")
        Raft(f);
    else if (tool == "bridge")
        ArchedBridge(f);
    else if (tool == "extinguisher")
        Extinguisher(f);
    else if (tool == "torch")
        Torch(f, 0.06f * f.Wave());
    else if (tool == "stairs")
        Stairs(f, {0.72f, 0.68f, 0.62f});
    else if (tool == "pickaxe")
        Pickaxe(f);
    else if (tool == "bomb")
        Bomb(f);
    else if (tool == "lightning")
        Lightning(f);
    else if (tool == "joker")
        Joker(f);
}

// A tool picture, on its round badge in the statement's colour when `badge`.
void Tool(const SFrame& f, const std::string& tool, bool badge)
{
    if (badge)
    {
        f.canvas.Fill(Circle(0, 0, 0.9f), Lit(f.sprite.m_Colour, 0.4f, 0.35f, 3, 0.35f));
        f.canvas.Fill(Ring(0, 0, 0.86f, 0.08f), Shade(f.sprite.m_Colour, 1.35f), 0.7f);
    }
    ToolParts(f, tool);
    f.Finish(1.0f, true);
}

// A tool slot of the heads-up display: a well in a bronze rim with its tool inside. Frame 0 is
// the slot empty (the well dark, the tool a dim shadow in it), frame 1 filled (the well bright in
// the statement's colour, the tool in its own colours), frame 2 the same pressed, frame 3 full
// (lit brighter in a glowing golden rim). The display shows the empty frame above the fill level
// and the filled one below it: every frame has the same outline, and the two rows at the top and
// at the bottom are left clear.
void Slot(const SFrame& f)
{
    const int state = f.index;
    const bool filled = state > 0;
    const float margin = 2 * f.px;
    const Shape well = Box(0, 0, f.hw - f.px, f.hh - margin - f.px, 6 * f.px);
    const Shape inside = Grown(well, -3 * f.px);
    const SColour bronze = {0.72f, 0.54f, 0.26f};
    if (state == 3)
        f.canvas.Glow(well, {1, 0.9f, 0.45f}, 3, 0.8f);
    f.canvas.Fill(well, Edged(Lit(state == 3 ? GOLD : bronze, 0.3f, 0.45f, 2), 1, INK));
    const SColour colour = f.sprite.m_Colour;
    if (!filled)
        f.canvas.Fill(inside, Lit({0.1f, 0.08f, 0.07f}, -0.2f, -0.3f, 2));
    else
        f.canvas.Fill(inside, Lit(state == 3 ? Mix(colour, WHITE, 0.3f) : state == 2 ? Shade(colour, 0.75f) : colour,
                                  0.35f, -0.2f, 2, 0.3f));
    // The tool on a canvas of its own: outlined when the slot holds it, a dim shadow when not.
    CCanvas tool = CCanvas::Frame(f.canvas.Width(), f.canvas.Height());
    tool.SetView(0, 0.8f, 0, 0);
    const SFrame t{tool, f.sprite, 0, 0.0f, f.px, f.hw, f.hh};
    ToolParts(t, f.sprite.m_Tool);
    if (filled)
        tool.Behind(INK, 1, 1.0f);
    else
        tool.Light([](float, float) { return 0.3f; });
    f.canvas.Draw(tool, 0, 0);
    const float w = float(f.canvas.Width()), h = float(f.canvas.Height());
    f.canvas.Erase(0, 0, w, 2);
    f.canvas.Erase(0, h - 2, w, h);
}

// The fill level of a tool slot: a bright line with a soft glow, clear at its ends where the
// display lays it over the slot's rim (it spans the slot's width and two columns on each side).
void FillLine(const SFrame& f)
{
    // Five columns clear on the left, four on the right: the display draws the picture from two
    // columns left of the slot and leaves out its columns 41 to 41 + (width - 45).
    const Shape line = Box(0.5f * f.px, 0, f.hw - 4.5f * f.px, std::max(f.px, f.hh * 0.3f), f.px);
    f.canvas.Glow(line, {1, 0.95f, 0.7f}, 2, 0.7f);
    f.canvas.Fill(line, Lit({1, 0.97f, 0.85f}, 0.2f, 0, 1));
}

// ---- obstacles ----

void Web(const SFrame& f)
{
    const float w = 0.045f;
    std::vector<Shape> threads;
    const int spokes = 8;
    for (int k = 0; k < spokes; ++k)
    {
        const float a = float(k) * 2 * PI / spokes + 0.2f;
        threads.push_back(Segment(0, 0, 1.6f * std::cos(a), 1.6f * std::sin(a), w));
    }
    for (float r : {0.28f, 0.55f, 0.85f})
        for (int k = 0; k < spokes; ++k)
        {
            const float a0 = float(k) * 2 * PI / spokes + 0.2f, a1 = float(k + 1) * 2 * PI / spokes + 0.2f;
            threads.push_back(Segment(r * 1.2f * std::cos(a0), r * std::sin(a0), r * 1.2f * std::cos(a1), r * std::sin(a1), w));
        }
    const Shape web = Intersection(Union(threads), Box(0, 0, f.hw - f.px, f.hh - f.px));
    f.canvas.Fill(Grown(web, 0.8f * f.px), Shade(f.sprite.m_Colour, 0.3f), 0.35f);
    f.Flat(web, f.sprite.m_Colour, 0.95f);
}

void Fire(const SFrame& f)
{
    const float lean = 0.12f * f.Wave();
    const float foot = 0.32f;
    f.Part(Union({Flame(0, foot, 0.5f, lean), Flame(-0.45f, 0.45f, 0.3f, -0.1f + lean), Flame(0.45f, 0.45f, 0.3f, 0.1f + lean)}),
           {0.9f, 0.22f, 0.05f}, 0, 0.2f);
    f.Part(Union({Flame(0, foot + 0.08f, 0.36f, lean * 0.8f), Flame(-0.42f, 0.5f, 0.18f, lean)}), {1, 0.55f, 0.08f}, 0, 0.1f);
    f.Part(Flame(0, foot + 0.18f, 0.2f, lean * 0.5f), {1, 0.92f, 0.45f}, 0, 0);
    f.Finish(0, false);
}

std::vector<float> Lump(float rx, float ry, const float* bumps, int n)
{
    std::vector<float> points;
    for (int k = 0; k < n; ++k)
    {
        const float a = float(k) * 2 * PI / float(n);
        points.push_back(rx * bumps[k] * std::cos(a));
        points.push_back(ry * bumps[k] * std::sin(a));
    }
    return points;
}

void Rock(const SFrame& f, float turn)
{
    const float bumps[] = {1, 0.9f, 0.97f, 0.86f, 1, 0.93f, 0.88f, 0.98f, 0.9f};
    const Shape rock = Turned(Polygon(Lump(std::min(f.hw, 1.2f) - 0.1f, 0.84f, bumps, 9), 0.08f), 0, 0, turn);
    f.canvas.Fill(rock, Lit(f.sprite.m_Colour, 0.45f, 0.3f, 3, 0.25f));
    const Shape cracks = Turned(Union({Segment(-0.3f, -0.5f, -0.05f, -0.1f, 0.03f), Segment(-0.05f, -0.1f, -0.25f, 0.3f, 0.03f),
                                       Segment(0.35f, 0.1f, 0.6f, 0.4f, 0.03f), Circle(0.3f, -0.35f, 0.07f)}),
                                0, 0, turn);
    f.Flat(cracks, Shade(f.sprite.m_Colour, 0.5f), 0.8f);
    f.Finish(1.0f, true);
}

void Dynamite(const SFrame& f)
{
    f.Part(Segment(0, -0.45f, 0.3f, -0.78f, 0.035f), {0.85f, 0.8f, 0.7f});
    for (float x : {-0.38f, 0.38f, 0.0f})
        f.Part(Box(x, 0.12f, 0.18f, 0.58f, 0.08f), f.sprite.m_Colour, 0.35f);
    f.Part(Box(0, 0.16f, 0.6f, 0.09f, 0.03f), DARK_WOOD);
    f.canvas.Glow(Circle(0.32f, -0.8f, 0.05f), {1, 0.9f, 0.3f}, 4, 0.9f);
    f.Finish(1.0f, true);
}

void Lattice(const SFrame& f)
{
    std::vector<Shape> bars;
    for (float x : {-0.95f, -0.32f, 0.32f, 0.95f})
        bars.push_back(Box(x, 0, 0.08f, f.hh));
    for (float y : {-0.55f, 0.55f})
        bars.push_back(Box(0, y, f.hw, 0.08f));
    f.Part(Union(bars), f.sprite.m_Colour, 0.2f, 0.5f);
    for (float x : {-0.95f, -0.32f, 0.32f, 0.95f})
        for (float y : {-0.55f, 0.55f})
            f.Part(Circle(x, y, 0.11f), Shade(f.sprite.m_Colour, 1.6f), 0.5f);
}

// The soil of a cell in the colour, a few lighter spots in it.
void Ground(const SFrame& f, const SColour& colour, bool rounded)
{
    f.Part(Box(0, 0, f.hw, f.hh, rounded ? 0.15f : 0), colour, 0, rounded ? 0.3f : 0.15f);
    const float spots[][3] = {{-0.8f, 0.4f, 0.1f}, {0.3f, 0.55f, 0.08f}, {0.85f, 0.1f, 0.09f}, {-0.2f, -0.1f, 0.07f}};
    for (const auto& s : spots)
        f.Soft(Ellipse(s[0], s[1], s[2] * 1.4f, s[2]), Shade(colour, 1.4f), 0.5f, 0.6f);
}

void Soil(const SFrame& f, bool grass)
{
    Ground(f, f.sprite.m_Colour, grass);
    if (!grass)
        return;
    const SColour green = f.sprite.m_bLit ? f.sprite.m_Lit : SColour{0.3f, 0.7f, 0.2f};
    std::vector<Shape> blades;
    for (int k = 0; k < 9; ++k)
    {
        const float x = -f.hw + 0.15f + float(k) * (2 * f.hw - 0.3f) / 8.0f;
        const float tall = 0.5f + 0.25f * float((k * 5) % 3);
        const float lean = 0.18f * float((k * 7) % 3 - 1);
        blades.push_back(Polygon({x - 0.13f, 0.1f, x + 0.13f, 0.1f, x + lean, 0.1f - tall}, 0.01f));
    }
    blades.push_back(Box(0, 0.22f, f.hw, 0.16f, 0.08f));
    f.Part(Intersection(Union(blades), Box(0, 0, f.hw, f.hh)), green, 0.2f);
}

void Door(const SFrame& f)
{
    // The leaf narrows towards its hinge as it opens over the frames.
    const float open = f.sprite.m_nFrames > 1 ? f.phase : 0;
    const float width = 0.62f * (1 - 0.75f * open);
    const float left = -0.62f;
    const float cx = left + width;
    const Shape arch = Union({Box(0, 0.25f, 0.72f, 0.75f, 0.05f), Ellipse(0, -0.45f, 0.72f, 0.45f)});
    f.Part(arch, {0.35f, 0.3f, 0.28f});
    const Shape opening = Union({Box(0, 0.3f, 0.62f, 0.7f), Ellipse(0, -0.4f, 0.62f, 0.4f)});
    f.Flat(opening, {0.08f, 0.06f, 0.05f});
    const Shape leaf = Intersection(opening, Box(cx - width, 0.1f, width, 1.2f));
    f.Part(leaf, f.sprite.m_Colour, 0.1f);
    for (int k = 1; k < 3; ++k)
        f.Flat(Intersection(leaf, Box(left + width * 2 * float(k) / 3, 0, 0.018f, 1.2f)), Shade(f.sprite.m_Colour, 0.6f));
    f.Part(Circle(left + width * 1.7f, 0.25f, 0.07f), GOLD, 0.5f);
    f.Finish(1.0f, false);
}

// A swirl of light: arms turning with the frames inside a glowing ring.
void Vortex(const SFrame& f, float r, bool arch)
{
    const SColour c = f.sprite.m_Colour;
    if (arch)
        f.Part(Union({Box(0, 0.25f, 0.72f, 0.75f, 0.05f), Ellipse(0, -0.45f, 0.72f, 0.45f)}), {0.45f, 0.42f, 0.5f});
    f.Soft(Ellipse(0, arch ? 0.05f : 0, r, r * (arch ? 1.15f : 0.95f)), Shade(c, 0.45f), 1);
    std::vector<Shape> arms;
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s < 6; ++s)
        {
            const float t = float(s) / 6.0f;
            const float a = float(k) * 2 * PI / 3 + t * 2.4f + f.phase * 2 * PI;
            arms.push_back(Circle(std::cos(a) * r * (1 - t) * 0.9f, std::sin(a) * r * (1 - t) * 0.9f + (arch ? 0.05f : 0),
                                  0.05f + 0.07f * (1 - t)));
        }
    f.Soft(Union(arms), Mix(c, WHITE, 0.45f), 0.5f, 0.9f);
    f.canvas.Glow(Ring(0, arch ? 0.05f : 0, r, 0.06f), Mix(c, WHITE, 0.3f), 3, 0.6f);
    f.Finish(arch ? 1.0f : 0.0f, false);
}

void Water(const SFrame& f)
{
    f.canvas.Fill(Box(0, 0, f.hw, f.hh), Lit(f.sprite.m_Colour, 0.25f, 0, 1));
    // Crests that tile across the cell and run with the frames.
    for (int k = 0; k < 3; ++k)
    {
        const float y0 = -0.6f + 0.6f * float(k);
        const float hw = f.hw;
        const float offset = f.phase + 0.33f * float(k);
        Shape crest = [=](float x, float y) {
            const float a = 2 * PI * (x / (2 * hw) + offset);
            const float slope = 0.12f * PI / hw * std::cos(a);
            return (std::fabs(y - y0 - 0.12f * std::sin(a)) - 0.05f) / std::sqrt(1 + slope * slope);
        };
        f.Flat(crest, Mix(f.sprite.m_Colour, WHITE, 0.45f), 0.7f);
    }
}

void Glass(const SFrame& f)
{
    const Shape cube = Box(0, 0, f.hh * 0.92f, f.hh * 0.9f, 0.16f);
    SStyle style = Edged(Lit(f.sprite.m_Colour, 0.35f, 0.6f, 3), 1, Mix(f.sprite.m_Colour, WHITE, 0.5f));
    style.m_fAlpha = 0.55f;
    f.canvas.Fill(cube, style);
    f.Flat(Intersection(cube, Segment(-0.55f, 0.2f, 0.1f, -0.6f, 0.09f)), WHITE, 0.55f);
    f.Flat(Intersection(cube, Segment(-0.25f, 0.45f, 0.45f, -0.35f, 0.04f)), WHITE, 0.4f);
}

// What stands beside the walker's way, outlined and shadowed; standing on the soil of the lit
// colour over the whole cell when the statement gives one, so that the cell shows it and not what
// lies behind the field.
void OnSoil(const SFrame& f, const std::function<void(const SFrame&)>& paint)
{
    if (!f.sprite.m_bLit)
    {
        paint(f);
        f.Finish(1.0f, true);
        return;
    }
    Ground(f, f.sprite.m_Lit, false);
    CCanvas standing = CCanvas::Frame(f.canvas.Width(), f.canvas.Height());
    const SFrame s{standing, f.sprite, f.index, f.phase, f.px, f.hw, f.hh};
    paint(s);
    s.Finish(1.0f, true);
    f.canvas.Draw(standing, 0, 0);
}

// A lever on its base, pulled over the frames; a single frame leans its handle towards the side
// ends= gives (the way she pulls it from), else to the left.
void Lever(const SFrame& f)
{
    const float lean = f.sprite.m_Ends.find('r') != std::string::npos ? 0.5f : -0.5f;
    const float a = f.sprite.m_nFrames > 1 ? -0.7f + 1.4f * float(f.index) / float(f.sprite.m_nFrames - 1) : lean;
    // Standing on the soil, the lever reaches up towards her hand.
    const float length = f.sprite.m_bLit ? 1.2f : 0.85f, knob = f.sprite.m_bLit ? 0.2f : 0.16f;
    OnSoil(f, [a, length, knob](const SFrame& s) {
        const float bx = 0, by = 0.6f;
        s.Part(Segment(bx, by, bx + length * std::sin(a), by - length * std::cos(a), 0.08f), STEEL, 0.4f);
        s.Part(Circle(bx + (length + 0.05f) * std::sin(a), by - (length + 0.05f) * std::cos(a), knob), s.sprite.m_Colour,
               0.6f);
        s.Part(Box(0, 0.72f, 0.55f, 0.16f, 0.06f), IRON);
    });
}

void Valve(const SFrame& f)
{
    const float turn = f.sprite.m_nFrames > 1 ? f.phase * PI / 2 : 0;
    OnSoil(f, [turn](const SFrame& s) {
        s.Part(Box(0, 0.55f, 0.12f, 0.4f), IRON);
        s.Part(Wheel(0.62f, 0.16f, 2, turn), s.sprite.m_Colour, 0.4f);
        s.Part(Circle(0, 0, 0.17f), STEEL, 0.5f);
    });
}

void Spring(const SFrame& f)
{
    const float squeeze = f.sprite.m_nFrames > 1 ? 0.45f * std::fabs(f.Wave(0.5f)) : 0;
    const float top = -0.7f + squeeze, bottom = 0.72f;
    std::vector<Shape> coil;
    const int turns = 5;
    for (int k = 0; k < turns; ++k)
    {
        const float y0 = bottom - (bottom - top) * float(k) / turns;
        const float y1 = bottom - (bottom - top) * (float(k) + 0.5f) / turns;
        const float y2 = bottom - (bottom - top) * float(k + 1) / turns;
        coil.push_back(Segment(-0.5f, y0, 0.5f, y1, 0.07f));
        coil.push_back(Segment(0.5f, y1, -0.5f, y2, 0.07f));
    }
    f.Part(Union(coil), f.sprite.m_Colour, 0.3f);
    f.Part(Box(0, bottom + 0.08f, 0.65f, 0.1f, 0.04f), IRON);
    f.Part(Box(0, top - 0.08f, 0.65f, 0.1f, 0.04f), IRON);
    f.Finish(1.0f, false);
}

// A stone block of the field, cracking further over its frames.
void Block(const SFrame& f)
{
    const Shape block = Box(0, 0, f.hw - 2 * f.px, f.hh - 2 * f.px, 0.18f);
    f.canvas.Fill(block, Lit(f.sprite.m_Colour, 0.3f, 0.55f, 4));
    const Shape cracks[] = {Segment(-0.2f, -0.8f, 0.05f, -0.2f, 0.035f), Segment(0.05f, -0.2f, -0.3f, 0.4f, 0.035f),
                            Segment(0.05f, -0.2f, 0.7f, 0.1f, 0.035f)};
    for (int k = 0; k < std::min(f.index, 3); ++k)
        f.Flat(cracks[k], Shade(f.sprite.m_Colour, 0.4f), 0.9f);
    f.Finish(1.0f, true);
}

// ---- the walker's way ----

void Path(const SFrame& f)
{
    const std::string& ends = f.sprite.m_Ends;
    const float r = 0.5f;
    std::vector<Shape> parts = {Circle(0, 0, r)};
    if (ends.find('l') != std::string::npos)
        parts.push_back(Box(-f.hw * 0.5f - 0.1f, 0, f.hw * 0.5f + 0.1f, r));
    if (ends.find('r') != std::string::npos)
        parts.push_back(Box(f.hw * 0.5f + 0.1f, 0, f.hw * 0.5f + 0.1f, r));
    if (ends.find('t') != std::string::npos)
        parts.push_back(Box(0, -f.hh * 0.5f - 0.1f, r * f.hw / f.hh, f.hh * 0.5f + 0.1f));
    if (ends.find('b') != std::string::npos)
        parts.push_back(Box(0, f.hh * 0.5f + 0.1f, r * f.hw / f.hh, f.hh * 0.5f + 0.1f));
    const Shape path = Union(parts);
    f.canvas.Fill(path, Edged(Lit(f.sprite.m_Colour, 0.1f, -0.3f, 3), 1, Shade(f.sprite.m_Colour, 0.6f)));
    for (const auto& p : {std::pair<float, float>{-0.25f, 0.2f}, {0.3f, -0.15f}, {0.05f, 0.3f}})
        f.Part(Intersection(path, Ellipse(p.first, p.second, 0.08f, 0.06f)), Shade(f.sprite.m_Colour, 1.25f), 0, 0.2f);
}

void Flag(const SFrame& f)
{
    const float wave = 0.08f * f.Wave();
    f.Part(Ellipse(0, 0.7f, 0.55f, 0.2f), {0.45f, 0.35f, 0.22f});
    f.Part(Segment(-0.25f, 0.72f, -0.25f, -0.85f, 0.06f), WOOD);
    f.Part(Polygon({-0.2f, -0.85f, 0.7f, -0.6f + wave, -0.2f, -0.3f}, 0.02f), f.sprite.m_Colour, 0.3f);
    f.Finish(1.0f, true);
}

// A field border piece of a cell outside the field: a pair of stones along each side that
// borders a field cell and a pebble at each corner that touches one diagonally. The field turns a
// piece by quarter turns about the cell's centre to serve the other sides, so a cell's wider sides
// take the place of its narrower ones: every stone lies where a turn keeps it at its edge. Across
// a side the stones reach the frame's wider half side (turned onto a narrower side, the part
// beyond the cell lies under the field cell there, which is drawn over the piece); along a side
// and at the corners they keep within the frame's narrower half side, so that no turn carries
// them past the cell into the outside cells beside it.
void Border(const SFrame& f)
{
    const std::string& mask = f.sprite.m_Mask;
    auto on = [&](int k) { return mask.size() == 8 && mask[size_t(k)] == '1'; };
    const float narrow = std::min(f.hw, f.hh), wide = std::max(f.hw, f.hh);
    const float across = 0.4f * narrow, along = 0.43f * narrow;
    const float reach = wide - across, spacing = 0.5f * narrow;
    std::vector<Shape> stones;
    // A side by its outward direction.
    auto side = [&](float nx, float ny) {
        for (float t : {-spacing, spacing})
        {
            const float x = nx != 0 ? nx * reach : t, y = ny != 0 ? ny * reach : t;
            const float hx = nx != 0 ? across : along, hy = nx != 0 ? along : across;
            stones.push_back(Box(x, y, hx, hy, 0.8f * across));
        }
    };
    if (on(0))
        side(-1, 0);
    if (on(4))
        side(1, 0);
    if (on(2))
        side(0, -1);
    if (on(6))
        side(0, 1);
    const float corner = narrow - 0.35f * narrow;
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int c = 0; c < 4; ++c)
        if (on(1 + 2 * c))
            stones.push_back(Circle(signs[c][0] * corner, signs[c][1] * corner, 0.33f * narrow));
    if (stones.empty())
        return;
    f.canvas.Fill(Intersection(Union(stones), Box(0, 0, f.hw, f.hh)),
                  Edged(Lit(f.sprite.m_Colour, 0.35f, 0.5f, 2, 0.2f), 1,
                        f.sprite.m_bEdge ? f.sprite.m_Edge : Shade(f.sprite.m_Colour, 0.5f)));
}

// ---- relics, statues and the idle figure ----

void Relic(const SFrame& f)
{
    // A medallion, or the part of it a piece number chooses when it is made of parts: a sector
    // turned as it lies in the whole, moved to the middle of the frame and grown to fill it.
    const int parts = std::max(1, f.sprite.m_nParts);
    const int part = f.sprite.m_nPiece > 0 ? (f.sprite.m_nPiece - 1) % parts : -1;
    const float r = 0.86f;
    Shape disc = Circle(0, 0, r);
    if (part >= 0 && parts > 1)
    {
        const float a0 = float(part) * 2 * PI / float(parts) - PI / 2, a1 = a0 + 2 * PI / float(parts);
        const float gap = 0.04f;
        std::vector<float> points = {gap * std::cos((a0 + a1) / 2), gap * std::sin((a0 + a1) / 2)};
        float left = points[0], right = points[0], top = points[1], bottom = points[1];
        for (int k = 0; k <= 16; ++k)
        {
            const float a = a0 + (a1 - a0) * float(k) / 16;
            left = std::min(left, r * std::cos(a));
            right = std::max(right, r * std::cos(a));
            top = std::min(top, r * std::sin(a));
            bottom = std::max(bottom, r * std::sin(a));
            if (k % 4 == 0)
            {
                points.push_back(2 * std::cos(a));
                points.push_back(2 * std::sin(a));
            }
        }
        disc = Intersection(disc, Polygon(points));
        const float grow = std::min(1.5f * f.hw / (right - left), 1.5f * f.hh / (bottom - top));
        f.canvas.SetView(0, grow, -grow * (left + right) / 2, -grow * (top + bottom) / 2);
    }
    f.canvas.Fill(disc, Lit(f.sprite.m_Colour, 0.35f, 0.5f, std::max(2.0f, f.canvas.Unit() * 0.12f), 0.4f));
    const Shape inner = Intersection(disc, Ring(0, 0, 0.58f, 0.06f));
    f.Flat(inner, Shade(f.sprite.m_Colour, 0.6f), 0.8f);
    const SColour gem = f.sprite.m_bLit ? f.sprite.m_Lit : SColour{0.2f, 0.75f, 0.6f};
    f.Part(Intersection(disc, Polygon({0, -0.3f, 0.26f, 0, 0, 0.3f, -0.26f, 0})), gem, 0.7f);
    f.Finish(1.0f, true);
    // A relic of two frames shows the first in flight, haloed, and rests on the second.
    if (f.sprite.m_nFrames > 1 && f.index == 0)
        f.canvas.Behind(Mix(f.sprite.m_Colour, WHITE, 0.6f), 0.7f, 3.0f, 0, 0, 2);
}

// The stone breaker found on the way: a sledgehammer over the chips of a broken stone.
void Breaker(const SFrame& f)
{
    const SColour stone = f.sprite.m_Colour;
    for (const auto& chip : {std::pair<float, float>{-0.55f, 0.62f}, {0.5f, 0.66f}, {0.1f, 0.72f}})
        f.Part(Polygon({chip.first - 0.16f, chip.second + 0.1f, chip.first - 0.06f, chip.second - 0.12f,
                        chip.first + 0.15f, chip.second - 0.05f, chip.first + 0.12f, chip.second + 0.12f},
                       0.02f),
               stone, 0.1f);
    f.Part(Segment(-0.62f, 0.5f, 0.3f, -0.42f, 0.08f), WOOD);
    f.Part(Turned(Box(0.34f, -0.46f, 0.42f, 0.22f, 0.05f), 0.34f, -0.46f, -PI / 4), IRON, 0.5f);
    f.Part(Turned(Union({Box(0.34f - 0.42f, -0.46f, 0.06f, 0.24f, 0.03f), Box(0.34f + 0.42f, -0.46f, 0.06f, 0.24f, 0.03f)}),
                  0.34f, -0.46f, -PI / 4),
           STEEL, 0.6f);
    f.Finish(1.0f, true);
}

// The match stick found on the way: a stick with its red head alight.
void Match(const SFrame& f)
{
    const float flicker = 0.05f * f.Wave();
    f.Part(Segment(-0.6f, 0.62f, 0.32f, -0.3f, 0.07f), {0.9f, 0.78f, 0.55f});
    f.Part(Circle(0.36f, -0.34f, 0.13f), {0.75f, 0.12f, 0.08f}, 0.4f);
    f.Part(Flame(0.42f, -0.5f, 0.16f, 0.06f + flicker), {1, 0.55f, 0.1f}, 0, 0.2f);
    f.Part(Flame(0.42f, -0.48f, 0.08f, 0.04f + flicker), {1, 0.92f, 0.4f}, 0, 0);
    f.Finish(1.0f, true);
}

// A seated figure of stone on a plinth, its hands in its lap.
void SeatedFigure(const SFrame& f, const SColour& stone, float raise)
{
    f.Part(Box(0, 0.78f, 0.95f, 0.14f, 0.04f), Shade(stone, 0.8f));
    f.Part(Box(0, 0.6f, 0.8f, 0.08f, 0.03f), Shade(stone, 0.9f));
    f.Part(Ellipse(0, 0.38f, 0.8f, 0.22f), stone, 0.1f);
    f.Part(Polygon({-0.42f, 0.35f, 0.42f, 0.35f, 0.3f, -0.3f, -0.3f, -0.3f}, 0.12f), stone, 0.2f);
    f.Part(Union({Segment(-0.4f, -0.2f, -0.45f - raise * 0.2f, 0.15f - raise, 0.1f),
                  Segment(0.4f, -0.2f, 0.45f + raise * 0.2f, 0.15f - raise, 0.1f)}),
           Shade(stone, 0.95f));
    f.Part(Ellipse(0, 0.25f, 0.22f, 0.1f), Shade(stone, 1.1f));
    f.Part(Circle(0, -0.58f, 0.26f), stone, 0.35f);
    f.Part(Circle(0, -0.9f, 0.09f), stone, 0.3f);
    f.Part(Union({Ellipse(-0.26f, -0.55f, 0.06f, 0.13f), Ellipse(0.26f, -0.55f, 0.06f, 0.13f)}), Shade(stone, 0.9f));
    f.Flat(Union({Segment(-0.14f, -0.6f, -0.05f, -0.6f, 0.02f), Segment(0.05f, -0.6f, 0.14f, -0.6f, 0.02f)}),
           Shade(stone, 0.45f));
}

void Statue(const SFrame& f, bool idle)
{
    const SColour stone = f.sprite.m_Colour;
    if (idle)
    {
        // The idle figure of the heads-up display breathes in a halo.
        const float glow = 0.5f + 0.5f * f.Wave();
        const SColour halo = f.sprite.m_bLit ? f.sprite.m_Lit : SColour{1, 0.85f, 0.4f};
        f.Soft(Circle(0, -0.4f, 0.48f + 0.06f * glow), halo, 2, 0.35f + 0.3f * glow);
        SeatedFigure(f, stone, 0.2f * glow);
    }
    else
    {
        f.Soft(Circle(0, -0.45f, 0.42f), f.sprite.m_bLit ? f.sprite.m_Lit : Mix(stone, GOLD, 0.6f), 1.5f, 0.5f);
        SeatedFigure(f, stone, 0);
    }
    f.Finish(1.0f, true);
}

// ---- the walker ----

// A girl with a head, a dress, arms and legs, seen from the front, the back or the side (facing
// left, mirrored for the right), posed by the frame. She turns a lever or a valve facing left, her
// hand reaching out to it: the field mirrors her for one on her right.
void Walker(const SFrame& f)
{
    const std::string& pose = f.sprite.m_Pose;
    const bool turning = pose == "lever" || pose == "valve";
    const bool side = pose == "left" || pose == "right" || turning;
    const bool mirror = pose == "right";
    const bool back = pose == "up";
    const float w = f.Wave();
    const SColour dress = f.sprite.m_Colour;
    const SColour edge = f.sprite.m_bEdge ? f.sprite.m_Edge : INK;
    auto draw = [&](const Shape& shape, const SColour& colour, float gloss = 0) {
        f.canvas.Fill(mirror ? Mirrored(shape) : shape, Edged(Lit(colour, 0.25f, 0.3f, 2, gloss), 1, edge));
    };
    float lift = 0;
    if (pose == "happy")
        lift = 0.2f * std::fabs(w);
    else if (pose == "idle" || pose == "idle2" || pose == "idle3")
        lift = 0.02f * (w + 1);
    f.Soft(Ellipse(0, 1.38f, 0.5f - 0.2f * lift, 0.12f), BLACK, 1, 0.3f);
    const float y = -lift;
    const SColour legs = Shade(dress, 0.45f);
    const SColour shoes = {0.35f, 0.2f, 0.12f};
    if (side)
    {
        const float swing = turning ? 0.15f * w : 0.45f * w;
        for (float s : {-1.0f, 1.0f})
        {
            const float a = s * swing;
            const float fx = 0.78f * std::sin(a), fy = 0.45f + 0.8f * std::cos(a);
            draw(Segment(0, 0.45f + y, fx, fy + y, 0.11f), s < 0 ? Shade(legs, 0.8f) : legs);
            draw(Ellipse(fx - 0.08f, fy + 0.06f + y, 0.17f, 0.09f), shoes);
        }
        draw(Polygon({-0.24f, -0.42f + y, 0.24f, -0.42f + y, 0.44f, 0.58f + y, -0.44f, 0.58f + y}, 0.05f), dress, 0.2f);
        float hx, hy;
        if (pose == "lever")
        {
            // Her arm outstretched to the lever's knob.
            hx = -0.76f;
            hy = 0.05f + 0.3f * w;
        }
        else if (pose == "valve")
        {
            // Round the wheel's rim at arm's length.
            const float a = f.phase * 2 * PI;
            hx = -0.58f + 0.14f * std::cos(a);
            hy = -0.02f + 0.14f * std::sin(a);
        }
        else
        {
            hx = 0.6f * std::sin(-0.6f * w);
            hy = -0.28f + 0.6f * std::cos(0.6f * w);
        }
        draw(Segment(0, -0.28f + y, hx, hy + y, 0.12f), SKIN);
        draw(Circle(0, -0.86f + y, 0.42f), SKIN);
        draw(Union({Difference(Circle(0.06f, -0.92f + y, 0.46f), Circle(-0.2f, -0.74f + y, 0.34f)),
                    Ellipse(0.46f, -0.66f + y + 0.04f * w, 0.14f, 0.3f)}),
             HAIR, 0.3f);
        const Shape eye = Circle(-0.24f, -0.84f + y, 0.06f);
        f.Flat(mirror ? Mirrored(eye) : eye, INK);
        return;
    }
    // Front and back.
    const bool walking = pose == "down" || back;
    const float liftL = walking ? 0.16f * std::max(0.0f, w) : 0;
    const float liftR = walking ? 0.16f * std::max(0.0f, -w) : 0;
    for (float s : {-1.0f, 1.0f})
    {
        const float lx = 0.2f * s, footY = 1.26f - (s < 0 ? liftL : liftR);
        draw(Segment(lx, 0.45f + y, lx * 1.15f, footY + y, 0.11f), legs);
        draw(Ellipse(lx * 1.2f, footY + 0.06f + y, 0.14f, 0.09f), shoes);
    }
    draw(Polygon({-0.3f, -0.42f + y, 0.3f, -0.42f + y, 0.56f, 0.58f + y, -0.56f, 0.58f + y}, 0.05f), dress, 0.2f);
    f.Flat(Box(0, 0.02f + y, 0.4f, 0.045f), Shade(dress, 0.7f));
    for (float s : {-1.0f, 1.0f})
    {
        float hx = 0.58f * s, hy = 0.28f;
        if (walking)
            hy += 0.12f * w * s;
        if (pose == "happy")
        {
            hx = 0.66f * s;
            hy = -1.0f + 0.1f * w;
        }
        if (pose == "idle3" && s > 0)
        {
            hx = 0.66f + 0.14f * w;
            hy = -0.95f;
        }
        draw(Segment(0.32f * s, -0.3f + y, hx, hy + y, 0.12f), SKIN);
    }
    draw(Circle(0, -0.86f + y, 0.42f), SKIN);
    if (back)
    {
        draw(Union({Circle(0, -0.9f + y, 0.46f), Ellipse(0, -0.42f + y + 0.03f * w, 0.15f, 0.28f)}), HAIR, 0.3f);
        return;
    }
    draw(Union({Difference(Circle(0, -0.94f + y, 0.47f), Box(0, -0.62f + y, 0.34f, 0.24f, 0.15f)),
                Circle(-0.46f, -0.72f + y, 0.15f), Circle(0.46f, -0.72f + y, 0.15f)}),
         HAIR, 0.3f);
    const float look = pose == "idle2" ? (w > 0 ? 0.08f : -0.08f) : 0;
    const bool blink = pose == "idle" && f.index == f.sprite.m_nFrames / 2;
    for (float s : {-1.0f, 1.0f})
    {
        if (blink)
            f.Flat(Segment(0.15f * s - 0.05f, -0.8f + y, 0.15f * s + 0.05f, -0.8f + y, 0.025f), INK);
        else
            f.Flat(Circle(0.15f * s + look, -0.8f + y, 0.065f), INK);
        f.Soft(Circle(0.26f * s, -0.66f + y, 0.07f), {1, 0.45f, 0.45f}, 0.5f, 0.5f);
    }
    f.Flat(pose == "happy" ? Ellipse(0, -0.6f + y, 0.1f, 0.07f) : Segment(-0.07f, -0.61f + y, 0.07f, -0.61f + y, 0.025f),
           {0.6f, 0.15f, 0.15f});
}

// ---- the clock, panels and scenery ----

void Clock(const SFrame& f)
{
    const SColour rim = f.sprite.m_Colour;
    f.Part(Circle(0, 0, 0.86f), rim, 0.4f, 0.45f);
    f.Part(Circle(0, 0, 0.68f), Mix(rim, WHITE, 0.85f), 0, -0.3f);
    for (int k = 0; k < 12; ++k)
    {
        const float a = float(k) * PI / 6;
        const float r0 = k % 3 ? 0.54f : 0.46f;
        f.Flat(Segment(r0 * std::cos(a), r0 * std::sin(a), 0.62f * std::cos(a), 0.62f * std::sin(a), 0.03f), INK);
    }
    const float a = f.phase * 2 * PI - PI / 2;
    f.Flat(Segment(0, 0, 0.5f * std::cos(a), 0.5f * std::sin(a), 0.05f), Shade(rim, 0.5f));
    f.Part(Circle(0, 0, 0.09f), Shade(rim, 0.7f), 0.5f);
    f.Finish(1.0f, true);
}

// A dialog's panel: a rounded board lit from above with a bevelled rim and a fine inner line.
void Panel(const SFrame& f)
{
    const bool shadow = f.sprite.m_nShadow == 1;
    const float margin = (shadow ? 4 : 0) * f.px;
    const float radius = std::min(12 * f.px, std::min(f.hw, f.hh) * 0.5f);
    const Shape board = Box(-margin * 0.5f, -margin * 0.5f, f.hw - margin * 0.5f, f.hh - margin * 0.5f, radius);
    if (shadow)
        f.canvas.Shadow(board, 3, 4, 3, 0.4f);
    f.canvas.Fill(board, Edged(Lit(f.sprite.m_Colour, 0.25f, 0.45f, 5), f.sprite.m_fOutline >= 0 ? f.sprite.m_fOutline : 2,
                               f.sprite.m_Edge));
    const float inset = 7 * f.px;
    const Shape line = Difference(Grown(board, -inset), Grown(board, -inset - 1.2f * f.px));
    f.Flat(line, Mix(f.sprite.m_Colour, f.sprite.m_Edge, 0.6f), 0.8f);
}

// A speech bubble's piece, cut from a bubble whose body is rounded and edged on the sides named
// by `ends` and runs on into the next piece on the others. The bubble's drawing stretches the
// pieces between the corners, so those are a pixel long in the direction they are stretched in
// (the top and bottom pieces a pixel wide, the side pieces a pixel high, the centre one pixel).
// The bottom pieces keep their last `tail=` rows below the body, where the bottom-left corner
// draws the tail out of the body down to its own bottom-left corner; the drawing mirrors that
// corner to the side of the cell the bubble is about.
void Bubble(const SFrame& f)
{
    const std::string& ends = f.sprite.m_Ends;
    auto has = [&](char c) { return ends.find(c) != std::string::npos; };
    const float width = float(f.canvas.Width()), height = float(f.canvas.Height());
    const float tail = float(f.sprite.m_nTail);
    const float beyond = 64, radius = 8, rim = 2;
    const float left = has('l') ? 0.5f : -beyond;
    const float right = has('r') ? width - 0.5f : width + beyond;
    const float top = has('t') ? 0.5f : -beyond;
    const float bottom = has('b') ? height - tail - 0.5f : height + beyond;
    Shape body = Box(f.PixelX((left + right) / 2), f.PixelY((top + bottom) / 2), (right - left) / 2 * f.px,
                     (bottom - top) / 2 * f.px, radius * f.px);
    if (has('l') && has('b') && tail > 0)
    {
        // Down the body's left side to a point in the corner, and back up into the body's bottom.
        body = Union({body, Polygon({f.PixelX(left), f.PixelY(bottom - radius), f.PixelX(left + 0.5f), f.PixelY(height - 1),
                                     f.PixelX(left + 2 * radius), f.PixelY(bottom - rim)},
                                    0.5f * f.px)});
    }
    f.canvas.Fill(body, Edged(Lit(f.sprite.m_Colour, 0, 0, 1), rim, f.sprite.m_Edge));
}

// Far scenery: a sky from the statement's colour at the top to its lit colour at the horizon, a
// low sun, hazy mountains and hills; soft edges only, which every driver scales alike.
void Sky(const SFrame& f)
{
    const SColour top = f.sprite.m_Colour;
    const SColour horizon = f.sprite.m_bLit ? f.sprite.m_Lit : Mix(top, WHITE, 0.5f);
    f.canvas.Gradient(top, horizon, 0.0f, 0.62f);
    const float soft = 3.0f;
    f.Soft(Circle(0.75f, -0.35f, 0.35f), Mix(horizon, {1, 0.95f, 0.7f}, 0.6f), 40, 0.35f);
    f.Soft(Circle(0.75f, -0.35f, 0.1f), {1, 0.97f, 0.82f}, soft);
    const SColour far = Mix(horizon, {0.3f, 0.4f, 0.6f}, 0.45f);
    f.Soft(Polygon({-2, 1, -2, 0.05f, -1.5f, -0.25f, -1.05f, 0.0f, -0.6f, -0.32f, -0.1f, 0.05f, 0.35f, -0.18f, 0.8f,
                    0.08f, 1.2f, -0.22f, 2, 0.1f, 2, 1}),
           far, soft, 0.85f, 0.1f);
    const SColour hills = f.sprite.m_bEdge ? f.sprite.m_Edge : SColour{0.22f, 0.45f, 0.25f};
    f.Soft(Union({Ellipse(-0.9f, 0.75f, 1.0f, 0.55f), Ellipse(0.55f, 0.85f, 1.1f, 0.55f), Box(0, 1.0f, 2, 0.2f)}),
           Mix(hills, far, 0.35f), soft, 1, 0.15f);
    f.Soft(Union({Ellipse(-0.3f, 1.15f, 1.3f, 0.45f), Ellipse(1.2f, 1.05f, 0.6f, 0.4f)}), hills, soft, 1, 0.2f);
    // Trees at the sides, on trunks.
    for (const auto& tree : {std::pair<float, float>{-1.2f, 0.55f}, {-1.05f, 0.62f}, {1.15f, 0.6f}, {1.02f, 0.7f}})
    {
        f.Soft(Box(tree.first, tree.second + 0.12f, 0.018f, 0.12f), DARK_WOOD, 1.5f);
        f.Soft(Circle(tree.first, tree.second, 0.09f), Shade(hills, 0.8f), 2, 1, 0.2f);
    }
}

// The front hill of the main menu: grass over the lower part, the sky left clear.
void Hills(const SFrame& f)
{
    const SColour grass = f.sprite.m_Colour;
    f.Soft(Union({Ellipse(-0.55f, 1.05f, 1.25f, 0.72f), Ellipse(0.8f, 1.15f, 1.0f, 0.62f), Box(0, 1.0f, 2, 0.12f)}), grass,
           2.5f, 1, 0.25f);
    for (const auto& bush : {std::pair<float, float>{-1.1f, 0.5f}, {-0.95f, 0.55f}, {1.05f, 0.62f}, {0.4f, 0.72f}})
        f.Soft(Circle(bush.first, bush.second, 0.07f), Shade(grass, 0.75f), 2, 1, 0.3f);
    f.Soft(Union({Ellipse(-0.2f, 1.25f, 1.6f, 0.3f)}), Shade(grass, 0.8f), 3, 0.6f);
}

// A drifting cloud: round puffs, the middle ones the tallest, crowded on a flat bottom, in the
// statement's colour and shaded towards the bottom in its lit colour; piece= varies the puffs. Soft
// edges only, which every driver scales alike.
void Cloud(const SFrame& f)
{
    const SColour top = f.sprite.m_Colour;
    const SColour under = f.sprite.m_bLit ? f.sprite.m_Lit : Mix(top, {0.55f, 0.62f, 0.75f}, 0.5f);
    const int variant = std::max(1, f.sprite.m_nPiece);
    const float w = f.hw - 4 * f.px, h = f.hh - 3 * f.px;
    const float bottom = 0.8f * h;
    const int puffs = 4 + variant % 3;
    std::vector<Shape> parts = {Box(0, bottom - 0.25f * h, 0.8f * w, 0.25f * h, 0.24f * h)};
    for (int i = 0; i < puffs; ++i)
    {
        const float t = 2 * (float(i) + 0.5f) / float(puffs) - 1;
        const float jitter = 0.08f * std::sin(float(variant * 7 + i * 3));
        const float r = h * (0.5f + 0.42f * (1 - std::pow(std::fabs(t), 1.5f)) + jitter);
        parts.push_back(Circle(t * (0.9f * w - r), bottom - 0.62f * r, r));
    }
    const Shape cloud = Intersection(Union(parts), Box(0, 0, w, bottom));
    f.Soft(cloud, top, 2.5f, 0.95f, 0.15f);
    f.Soft(Intersection(cloud, Box(0, bottom, w, 0.5f * h)), under, 10.0f, 0.8f, 0);
}

void Butterfly(const SFrame& f)
{
    const float open = 0.25f + 0.75f * std::fabs(std::cos(PI * f.phase * 2));
    const float bob = 0.08f * f.Wave();
    const SColour wing = f.sprite.m_Colour;
    for (float s : {-1.0f, 1.0f})
    {
        f.Part(Ellipse(s * 0.3f * open, -0.12f + bob, 0.3f * open, 0.26f), wing, 0.3f);
        f.Part(Ellipse(s * 0.22f * open, 0.2f + bob, 0.2f * open, 0.18f), Shade(wing, 0.8f), 0.2f);
        f.Flat(Circle(s * 0.34f * open, -0.14f + bob, 0.06f * open), Mix(wing, WHITE, 0.6f));
        f.Flat(Segment(0, -0.3f + bob, s * 0.15f, -0.5f + bob, 0.015f), INK);
    }
    f.Part(Segment(0, -0.28f + bob, 0, 0.32f + bob, 0.05f), INK);
    f.Finish(0.8f, false);
}

// The painters of the composed pictures by shape.
const std::map<std::string, std::function<void(const SFrame&)>>& Painters()
{
    auto tool = [](const char* name) { return [name](const SFrame& f) { Tool(f, name, f.sprite.m_Shade != "flat"); }; };
    static const std::map<std::string, std::function<void(const SFrame&)>> painters = {
        {"machete", tool("machete")},
        {"key", tool("key")},
        {"raft", tool("raft")},
        {"bridge", tool("bridge")},
        {"extinguisher", tool("extinguisher")},
        {"torch", tool("torch")},
        {"stairs", tool("stairs")},
        {"pickaxe", tool("pickaxe")},
        {"bomb", tool("bomb")},
        {"lightning", tool("lightning")},
        {"joker", tool("joker")},
        {"web", Web},
        {"fire", Fire},
        {"rock", [](const SFrame& f) { Rock(f, 0); }},
        {"boulder", [](const SFrame& f) { Rock(f, f.phase * 2 * PI); }},
        {"dynamite", Dynamite},
        {"lattice", Lattice},
        {"grass", [](const SFrame& f) { Soil(f, true); }},
        {"soil", [](const SFrame& f) { Soil(f, false); }},
        {"door", Door},
        {"teleport", [](const SFrame& f) { Vortex(f, 0.55f, true); }},
        {"portal", [](const SFrame& f) { Vortex(f, 0.85f, false); }},
        {"water", Water},
        {"glass", Glass},
        {"lever", Lever},
        {"valve", Valve},
        {"spring", Spring},
        {"block", Block},
        {"planks",
         [](const SFrame& f) {
             Planks(f, f.index >= std::max(1, f.sprite.m_nFrames / 2), f.hw);
             f.Finish(0.8f, false);
         }},
        {"steps",
         [](const SFrame& f) {
             Flight(f);
             f.Finish(0.8f, false);
         }},
        {"ledges",
         [](const SFrame& f) {
             Ledges(f);
             f.Finish(0.8f, false);
         }},
        {"logs", RaftRide},
        {"path", Path},
        {"flag", Flag},
        {"relic", Relic},
        {"breaker", Breaker},
        {"match", Match},
        {"statue", [](const SFrame& f) { Statue(f, false); }},
        {"idol", [](const SFrame& f) { Statue(f, true); }},
        {"walker",
         [](const SFrame& f) {
             Walker(f);
             f.Finish(0, false);
         }},
        {"clock", Clock},
        {"slot", Slot},
        {"fill_line", FillLine},
        {"border", Border},
        {"panel", Panel},
        {"bubble", Bubble},
        {"sky", Sky},
        {"hills", Hills},
        {"butterfly", Butterfly},
        {"cloud", Cloud},
    };
    return painters;
}

SFrame FrameOf(CCanvas& canvas, const SSpriteStatement& sprite, int frame)
{
    return SFrame{canvas, sprite, frame, float(frame) / float(std::max(1, sprite.m_nFrames)), 1.0f / canvas.Unit(),
                  canvas.HalfWidth(), canvas.HalfHeight()};
}

} // namespace

const std::vector<std::string>& PictureShapes()
{
    static const std::vector<std::string> shapes = [] {
        std::vector<std::string> names;
        for (const auto& painter : Painters())
            names.push_back(painter.first);
        return names;
    }();
    return shapes;
}

void PaintPicture(CCanvas& canvas, const SSpriteStatement& sprite, int frame)
{
    const auto painter = Painters().find(sprite.m_Shape);
    if (painter != Painters().end())
        painter->second(FrameOf(canvas, sprite, frame));
}

void PaintCover(CCanvas& canvas, const SSpriteStatement& sprite, int frame)
{
    const SFrame f = FrameOf(canvas, sprite, frame);
    // Later frames show the cover breaking.
    const int stage = frame;
    if (sprite.m_Cover == "ice")
    {
        const Shape block = Box(0, 0, f.hw - 1.5f * f.px, f.hh - 1.5f * f.px, 0.2f);
        SStyle style = Edged(Lit({0.7f, 0.88f, 1}, 0.3f, 0.5f, 3), 1, {0.85f, 0.95f, 1});
        style.m_fAlpha = 0.55f;
        canvas.Fill(block, style);
        f.Flat(Intersection(block, Segment(-0.8f, -0.2f, -0.3f, -0.75f, 0.06f)), WHITE, 0.6f);
        const Shape cracks[] = {Segment(0.2f, -0.9f, 0.0f, -0.1f, 0.03f), Segment(0.0f, -0.1f, 0.5f, 0.6f, 0.03f),
                                Segment(0.0f, -0.1f, -0.6f, 0.5f, 0.03f), Segment(0.5f, 0.6f, 1.1f, 0.4f, 0.03f),
                                Segment(-0.6f, 0.5f, -1.1f, 0.1f, 0.03f)};
        for (int k = 0; k < std::min(stage, 5); ++k)
            f.Flat(cracks[k], {0.3f, 0.45f, 0.6f}, 0.9f);
        return;
    }
    // Chains across the diagonals, their middle links gone as they break.
    for (float s : {-1.0f, 1.0f})
        for (int k = -4; k <= 4; ++k)
        {
            if (std::abs(k) < stage)
                continue;
            const float t = float(k) / 4.5f;
            const float x = t * (f.hw - 0.2f), y = s * t * (f.hh - 0.15f);
            const float a = std::atan2(s * (f.hh - 0.15f), f.hw - 0.2f) + (k % 2 ? PI / 2 : 0);
            const Shape link = Turned(Difference(Ellipse(x, y, 0.2f, 0.11f), Ellipse(x, y, 0.11f, 0.04f)), x, y, -a);
            canvas.Fill(link, Edged(Lit(STEEL, 0.2f, 0.4f, 2), 0.8f, IRON));
        }
    if (stage == 0)
    {
        f.Part(Box(0, 0.12f, 0.22f, 0.18f, 0.05f), GOLD, 0.4f);
        f.Part(Difference(Ring(0, -0.08f, 0.13f, 0.06f), Box(0, 0.1f, 0.3f, 0.12f)), STEEL);
    }
}

} // namespace DataGen
