/*
 * Turns one "painting" statement into a sprite sheet: Paint reads the sprite's name, size and
 * kind, sorts the remaining key=value words into frame settings and painting keys, then paints
 * each frame on a fresh canvas and copies it into its cell of the sheet. SStatement carries the
 * parsed keys, the optional at= screen offset, the line for error messages and a borrowed map of
 * strings, and its helpers parse lists, numbers, rectangles, scenes and strings, failing with a
 * CException. Each kind has its own painter: the open book, its pages, the map and its path and
 * stops, the play screen's bars, clocks and gauge, wallpapers, rooms and murals. The book and the
 * pages share one paper function in screen coordinates, so pages placed at at= continue the book's
 * paper.
 */
#include "tools/ScreenPainter.h"

#include "engine/core/Exception.h"
#include "tools/BuilderText.h"
#include "tools/Canvas.h"
#include "tools/RoomPainter.h"
#include "tools/ScenePainter.h"

#include <algorithm>
#include <cmath>
#include <functional>

using Engine::CException;

namespace ScreenPaint
{
namespace
{

using namespace Paint;

const float PI = 3.14159265f;
// The book's paper on the screen; the pages continue it.
const float PAPER_LEFT = 50, PAPER_TOP = 30, PAPER_RIGHT = 750, PAPER_BOTTOM = 470, GUTTER = 400;
// The paper's margin around the pages, over which it turns into the cover.
const float PAPER_MARGIN = 10;

// A rectangle read from "x,y,w,h": top-left corner plus width and height, so its right edge is x +
// w.
struct SRect
{
    float x = 0, y = 0, w = 0, h = 0;
};

// One painting being painted: the sprite fields, the kind word, the keys left after frame keys are
// taken out, the statement's line, the at= offset and the strings map, which is borrowed from
// Paint's caller and only read during Paint.
struct SStatement
{
    SPainting m_Painting;
    std::string m_Kind;
    std::map<std::string, std::string> m_Keys;
    int m_nLine = 0;
    SPoint m_At;
    const std::map<std::string, std::string>* m_pStrings = nullptr;

    // Every parse or fit error goes through here, so messages always name the line and the
    // painting; being noreturn, callers need no return after it.
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw CException("line %d: painting '%s': %s", m_nLine, m_Painting.m_Sprite.m_Name.c_str(), what.c_str());
    }
    // A missing key fails instead of yielding an empty value; the returned reference points into
    // m_Keys.
    const std::string& Key(const std::string& key) const
    {
        const auto found = m_Keys.find(key);
        if (found == m_Keys.end())
            Fail("needs " + key + "=");
        return found->second;
    }
    // Splitting keeps the piece after the last separator because the loop runs while start <=
    // size: "a;b" gives "a" (end 1, start 2) then "b" (end clamped to 3, start 4). An empty value
    // gives one empty item, and "a;b;" gives a third, empty item.
    std::vector<std::string> List(const std::string& key, char separator = ';') const
    {
        std::vector<std::string> items;
        const std::string& text = Key(key);
        for (size_t start = 0; start <= text.size();)
        {
            const size_t end = std::min(text.find(separator, start), text.size());
            items.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return items;
    }
    // Splits on commas like List and reads each piece with BuildText::Real; a trailing comma adds
    // an empty piece that is also passed to Real, and it counts towards `count`.
    std::vector<float> Numbers(const std::string& text, size_t count) const
    {
        std::vector<float> numbers;
        for (size_t start = 0; start <= text.size();)
        {
            const size_t end = std::min(text.find(',', start), text.size());
            numbers.push_back(float(BuildText::Real(text.substr(start, end - start), m_nLine, "coordinate")));
            start = end + 1;
        }
        if (numbers.size() != count)
            Fail("'" + text + "' is not " + std::to_string(count) + " numbers");
        return numbers;
    }
    // Exactly four numbers, taken in the order x, y, w, h.
    SRect Rect(const std::string& text) const
    {
        const std::vector<float> n = Numbers(text, 4);
        return {n[0], n[1], n[2], n[3]};
    }
    // The scene of the frame of scenes=a,b,... (one a frame).
    std::string Scene(int frame) const
    {
        // The list is parsed again on every call. Requiring one name per frame is what keeps
        // scenes[frame] in range, since Paint only passes frames below m_nFrames.
        const std::vector<std::string> scenes = List("scenes", ',');
        if (scenes.size() != size_t(m_Painting.m_Sprite.m_nFrames))
            Fail("needs one scene a frame");
        if (!IsScene(scenes[size_t(frame)]))
            Fail("unknown scene '" + scenes[size_t(frame)] + "'");
        return scenes[size_t(frame)];
    }
    // The string of the id ("%d" standing for the number).
    std::string String(const std::string& key, int number) const
    {
        std::string id = Key(key);
        const size_t at = id.find("%d");
        if (at != std::string::npos)
            id.replace(at, 2, std::to_string(number));
        const auto found = m_pStrings->find(id);
        if (found == m_pStrings->end())
            Fail("no string '" + id + "'" + (m_pStrings->empty() ? " (a language's library is painted below lang/)" : ""));
        return found->second;
    }
};

// A stop's mark on the map.
const SColour STOP_MARK = Hex(0x5a3018);
// The book's cover where the paper meets it.
const SColour COVER = Hex(0x6a1c18);

// The book's paper at a point of the screen: warm, faintly mottled, shaded towards the gutter and
// turning into the cover's colour over its last pixels.
SColour Paper(float x, float y)
{
    // Two noise octaves at scales 37 and 7 are blended 60/40 to mottle the paper between two warm
    // tones.
    const float mottle = 0.6f * Noise(x, y, 37.0f, 3) + 0.4f * Noise(x, y, 7.0f, 4);
    SColour paper = Mix(Hex(0xf4ead0), Hex(0xe6d6b0), mottle);
    const float gutter = std::fabs(x - GUTTER);
    // Darkening falls off from the gutter: at x = 400 the paper is shaded by 0.78, 18 pixels away
    // by about 0.92, and it is near 1 once past roughly 60 pixels.
    paper = Shade(paper, 1.0f - 0.22f * std::exp(-gutter / 18.0f));
    // Distance to the nearest of the four paper edges; divided by the 10-pixel margin it is 0 on
    // the edge (pure cover) and reaches 1 ten pixels in.
    const float edge = std::min(std::min(x - PAPER_LEFT, PAPER_RIGHT - x), std::min(y - PAPER_TOP, PAPER_BOTTOM - y));
    return Mix(COVER, paper, edge / PAPER_MARGIN);
}

// Shifting by `at` samples the paper at screen coordinates, so a sprite drawn at `at` matches the
// book's paper beneath it.
void PaperFill(CCanvas& canvas, SPoint at)
{
    canvas.Rectangle(0, 0, float(canvas.Width()), float(canvas.Height()),
                     [at](float x, float y) { return Paper(x + at.x, y + at.y); });
}

// A rounded box whose edge fades out over `soft` pixels.
void SoftBox(CCanvas& canvas, float left, float top, float right, float bottom, float radius, float soft, const Colouring& fill)
{
    // Box is given the centre and half sizes of the left..right, top..bottom span.
    const Shape box = Box((left + right) / 2, (top + bottom) / 2, (right - left) / 2, (bottom - top) / 2, radius);
    // Scaled so that the cover's 0 .. 1 ramp spans the soft edge.
    canvas.Fill([box, soft](float x, float y) { return box(x, y) / soft; }, fill);
}

// The open book on its desk. The drivers sample a picture drawn 1:1 a little differently (one
// filters by half a pixel), so the book's edges are soft ramps rather than sharp lines.
void Book(CCanvas& canvas)
{
    // The desk fills the whole 800 by 600 screen, darkening away from y = 260: shaded by 1 there,
    // by about 0.83 at the top and about 0.77 at the bottom.
    canvas.Rectangle(0, 0, 800, 600, [](float x, float y) {
        const float grain = Noise(x * 0.15f, y * 2.0f, 6.0f, 8) * 0.5f + Noise(x, y, 40.0f, 9) * 0.5f;
        return Shade(Mix(Hex(0x5a3a22), Hex(0x3a2214), grain), 1.0f - 0.4f * std::fabs(y - 260) / 600.0f);
    });
    // Layers are drawn back to front: a drop shadow reaching 10 pixels lower than the cover, the
    // cover, the gilt band, the inner cover and finally the paper, each over the last.
    SoftBox(canvas, 30, 20, 770, 492, 16, 10, Solid(Hex(0x000000, 0.45f)));
    SoftBox(canvas, 30, 16, 770, 482, 12, 4, Vertical(16, Hex(0x8a2a24), 482, Hex(0x5a1814)));
    // A faint gilt band along the cover.
    SoftBox(canvas, 38, 22, 762, 476, 9, 4, Solid(Hex(0xd8b050, 0.18f)));
    SoftBox(canvas, 42, 26, 758, 472, 8, 4, Vertical(26, Hex(0x7a2420), 472, COVER));
    // Paper receives this canvas's own coordinates unshifted, which places the paper at its screen
    // position when the book canvas is drawn at the screen's origin.
    canvas.Rectangle(PAPER_LEFT, PAPER_TOP, PAPER_RIGHT, PAPER_BOTTOM, Paper);
}

// Lays out a spread for one frame: the frame's scene in a gilt frame on the left page, the frame's
// title, an ornamented rule and the wrapped body text on the right page, and a page number; any
// text that does not fit fails the build.
void Pages(CCanvas& canvas, const SStatement& statement, int frame, const CPixelText& text)
{
    const std::string sceneName = statement.Scene(frame);
    PaperFill(canvas, statement.m_At);
    const float w = float(canvas.Width()), h = float(canvas.Height());
    // The gutter in this canvas's coordinates: with at.x = 50 it is 350.
    const float gutter = GUTTER - statement.m_At.x;
    // The picture on the left page in a gilt frame.
    const SArea picture{16, 18, std::floor(gutter - 36), h - 40};
    canvas.RoundedRectangle(picture.m_fLeft - 6, picture.m_fTop - 6, picture.X(1) + 6, picture.Y(1) + 6, 5,
                            Vertical(0, Hex(0xe8c060), h, Hex(0x9a7028)));
    canvas.Rectangle(picture.m_fLeft - 2, picture.m_fTop - 2, picture.X(1) + 2, picture.Y(1) + 2, Solid(Hex(0x4a3018)));
    // The scene on a canvas of its own, which keeps it inside its frame.
    CCanvas scene(int(picture.m_fWidth), int(picture.m_fHeight));
    PaintScene(scene, SArea{0, 0, picture.m_fWidth, picture.m_fHeight}, sceneName);
    canvas.Draw(scene, int(picture.m_fLeft), int(picture.m_fTop));
    // The title and the text on the right page.
    const float left = gutter + 26, right = w - 18, centre = (left + right) / 2;
    const SColour ink = Hex(0x3a2414), red = Hex(0x8a2018);
    const std::string title = statement.String("title", frame);
    // The scale at which the title fills the page width, capped at 3: a title 120 pixels wide at
    // scale 1 on a 300-pixel column gets 2.5. The max with 1 avoids dividing by zero for an empty
    // title.
    const float titleScale = std::min(3.0f, (right - left) / std::max(1.0f, text.Width(title, 1.0f)));
    if (!text.Covers(title) || titleScale < 1.5f)
        statement.Fail("the title of page " + std::to_string(frame) + " does not fit or lacks glyphs");
    text.DrawCentred(canvas, title, centre, 24, titleScale, red);
    // The rule sits under the title by an amount that grows with its scale: at scale 2.5 it is at
    // y = 24 + 20 + 10 = 54.
    const float rule = 24 + 8 * titleScale + 10;
    canvas.Line(left + 30, rule, right - 30, rule, 1.5f, Solid(Hex(0xa07830)));
    canvas.Polygon({{centre, rule - 4}, {centre + 4, rule}, {centre, rule + 4}, {centre - 4, rule}}, Solid(Hex(0xa07830)));
    const std::string body = statement.String("text", frame);
    if (!text.Covers(body))
        statement.Fail("the text of page " + std::to_string(frame) + " has a character without a glyph");
    const float scale = 2.0f, lineHeight = 21.0f;
    // Lines are wrapped at scale 2 to the column width, then each is checked on its own, since a
    // single word wider than the column cannot be wrapped.
    const std::vector<std::string> lines = text.Wrap(body, right - left, scale);
    float y = rule + 16;
    for (const std::string& line : lines)
        if (text.Width(line, scale) > right - left)
            statement.Fail("a word of page " + std::to_string(frame) + " does not fit its line");
    // The lines advance 21 pixels each from 16 below the rule and must end 30 pixels above the
    // bottom: with the rule at 54 and a page 440 high, at most 16 lines fit.
    if (y + float(lines.size()) * lineHeight > h - 30)
        statement.Fail("the text of page " + std::to_string(frame) + " does not fit (" + std::to_string(lines.size()) + " lines)");
    for (const std::string& line : lines)
    {
        text.Draw(canvas, line, left, y, scale, ink);
        y += lineHeight;
    }
    // Frame 0 gets no page number; every later frame shows its own frame number.
    if (frame > 0)
        text.DrawCentred(canvas, std::to_string(frame), centre, h - 22, 1.5f, Hex(0x8a6a48));
}

// The map's land, sea, woods, mountains, river, the village and the castle, a compass and a frame,
// and a mark at every stop: the game draws a reached stop over its mark and blinks the current one
// over it, so every stop shows on every frame.
void Map(CCanvas& canvas, const SStatement& statement, const CPixelText& text)
{
    // Parchment that darkens towards the border: the shade rises from 0.7 on the edge to 1 at 60
    // pixels in and stays there.
    canvas.Rectangle(0, 0, 800, 600, [](float x, float y) {
        const float mottle = 0.55f * Noise(x, y, 60.0f, 21) + 0.45f * Noise(x, y, 9.0f, 22);
        const float edge = std::min(std::min(x, 800 - x), std::min(y, 600 - y));
        return Shade(Mix(Hex(0xe8d4a0), Hex(0xcfb680), mottle), 0.7f + 0.3f * std::min(1.0f, edge / 60.0f));
    });
    const std::vector<SPoint> sea = {{0, 0},     {340, 0},   {320, 40},  {280, 80},  {230, 120},
                                     {160, 150}, {100, 190}, {40, 210},  {0, 240}};
    // The sea is drawn twice: a translucent pass with the extra argument 3, then the radial blue
    // fill over it.
    canvas.Polygon(sea, Solid(Hex(0x5a7a8a, 0.6f)), 3);
    canvas.Polygon(sea, Radial(0, 0, 340, Hex(0x6a98b0), Hex(0x9ab8c0)));
    for (int i = 0; i < 9; ++i)
    {
        // Nine wave marks on a 3 by 3 grid, each row 45 pixels lower and 20 pixels further right:
        // i = 4 sits at (140, 75).
        const float x = 40 + float(i % 3) * 80 + float(i / 3) * 20, y = 30 + float(i / 3) * 45;
        canvas.Polyline({{x, y}, {x + 8, y - 5}, {x + 16, y}, {x + 24, y - 5}}, 1.6f, Solid(Hex(0xe8f4f8, 0.8f)));
    }
    const Colouring river = Solid(Hex(0x5a88a8));
    canvas.Polyline({{330, 60}, {345, 130}, {375, 200}, {360, 270}, {400, 380}, {450, 460}, {470, 600}}, 5, river);
    // Woods around the second stop.
    for (int i = 0; i < 26; ++i)
    {
        // Tree positions come from Noise sampled along i with seeds 31 and 32, so the woods are
        // spread by the noise rather than on a grid.
        const float x = 200 + 150 * Noise(float(i) * 3.1f, 2.0f, 1.0f, 31), y = 215 + 110 * Noise(2.0f, float(i) * 2.7f, 1.0f, 32);
        canvas.Line(x, y + 9, x, y + 3, 2, Solid(Hex(0x5a4028)));
        canvas.Ellipse(x, y, 7, 7, Radial(x - 2, y - 2, 9, Hex(0x6a9a50), Hex(0x2a5a28)), 0.9f);
    }
    // Mountains between the third stop and the castle.
    for (int i = 0; i < 9; ++i)
    {
        // Nine peaks step 30 pixels right, nudged by noise, with heights cycling through three
        // levels 28 pixels apart.
        const float x = 440 + float(i) * 30 + 12 * Noise(float(i), 1.0f, 1.0f, 33), y = 300 - float(i % 3) * 28 + float(i) * 2;
        const float s = 22 + 10 * Noise(1.0f, float(i), 1.0f, 34);
        // Each peak is an outline, then a lit left face and a shaded right face meeting at x, then
        // a snow cap over the top 0.4 of its height.
        canvas.Polygon({{x - s, y}, {x, y - s * 1.3f}, {x + s, y}}, Solid(Hex(0x5a4a38)), 1.2f);
        canvas.Polygon({{x - s, y}, {x, y - s * 1.3f}, {x, y}}, Solid(Hex(0xb0a088)));
        canvas.Polygon({{x, y - s * 1.3f}, {x + s, y}, {x, y}}, Solid(Hex(0x7a6a58)));
        canvas.Polygon({{x - s * 0.3f, y - s * 0.9f}, {x, y - s * 1.3f}, {x + s * 0.3f, y - s * 0.9f}}, Solid(Hex(0xf8f8f0)));
    }
    // The village by the first stop and the old castle by the last.
    for (int i = 0; i < 3; ++i)
    {
        // Three houses 22 pixels apart, the middle one raised by 8.
        const float x = 90 + float(i) * 22, y = 458 - float(i % 2) * 8;
        canvas.Rectangle(x, y - 12, x + 16, y, Solid(Hex(0xe0c8a0)));
        canvas.Polygon({{x - 3, y - 12}, {x + 8, y - 22}, {x + 19, y - 12}}, Solid(Hex(0xa04030)), 0.8f);
    }
    const SColour stone = Hex(0x8a8078);
    // The castle's keep sits between two taller towers at x = 660 and 700, with a red flag on a
    // pole above it.
    canvas.Rectangle(665, 130, 715, 165, Vertical(130, stone, 165, Shade(stone, 0.6f)));
    for (float x : {660.0f, 700.0f})
        canvas.Rectangle(x, 112, x + 20, 165, Vertical(112, Shade(stone, 1.2f), 165, Shade(stone, 0.7f)));
    canvas.Polygon({{690, 96}, {702, 102}, {690, 108}}, Solid(Hex(0xc03030)));
    canvas.Line(690, 96, 690, 130, 1.5f, Solid(Hex(0x302018)));
    // The compass.
    const float cx = 730, cy = 420;
    canvas.Ellipse(cx, cy, 30, 30, Solid(Hex(0x7a5a38, 0.7f)));
    canvas.Ellipse(cx, cy, 28, 28, Solid(Hex(0xf0e0b8)));
    for (int i = 0; i < 4; ++i)
    {
        // sin for x and minus cos for y put a = 0 straight up, so the first, red, point is north
        // and the rest follow clockwise; b and a - PI/4 give the narrow waist on either side.
        const float a = float(i) * PI / 2, b = a + PI / 4;
        canvas.Polygon({{cx + std::sin(a) * 26, cy - std::cos(a) * 26}, {cx + std::sin(b) * 6, cy - std::cos(b) * 6},
                        {cx, cy}, {cx + std::sin(a - PI / 4) * 6, cy - std::cos(a - PI / 4) * 6}},
                       Solid(Hex(i == 0 ? 0xa02020 : 0x4a3420)));
    }
    text.DrawCentred(canvas, "N", cx, cy - 46, 1.5f, Hex(0x4a3420));
    // The title cartouche and the frame.
    canvas.RoundedRectangle(560, 24, 776, 72, 10, Solid(Hex(0x6a4a28)));
    canvas.RoundedRectangle(563, 27, 773, 69, 8, Vertical(27, Hex(0xf4e4c0), 69, Hex(0xd8c090)));
    text.DrawCentred(canvas, "MORAVEL", 668, 36, 3.0f, Hex(0x6a2418));
    canvas.Rectangle(6, 6, 794, 10, Solid(Hex(0x6a4a28)));
    canvas.Rectangle(6, 590, 794, 594, Solid(Hex(0x6a4a28)));
    canvas.Rectangle(6, 6, 10, 594, Solid(Hex(0x6a4a28)));
    canvas.Rectangle(790, 6, 794, 594, Solid(Hex(0x6a4a28)));
    // Stops are plain "x,y" pairs in this canvas's coordinates with no at= shift, unlike Path's
    // points; each gets a light ring, a dark mark and a light centre.
    for (const std::string& point : statement.List("stops"))
    {
        const std::vector<float> n = statement.Numbers(point, 2);
        canvas.Ellipse(n[0], n[1], 7, 7, Solid(Hex(0xfff4d8, 0.9f)), 2.0f);
        canvas.Ellipse(n[0], n[1], 7, 7, Solid(STOP_MARK));
        canvas.Ellipse(n[0], n[1], 4, 4, Solid(Hex(0xf0e0b8)));
    }
}

// The points from the start of the polyline to the length `from` .. `to` along it.
std::vector<SPoint> Stretch(const std::vector<SPoint>& points, float from, float to)
{
    // Walks the segments keeping the running length in `walked` and clips each to from .. to. For
    // (0,0), (10,0), (10,10) with from 5 and to 15: the first segment yields (5,0) and (10,0), the
    // second, starting at 10, adds (10,5). Zero-length segments are skipped, and from >= to gives
    // an empty result.
    std::vector<SPoint> out;
    float walked = 0;
    for (size_t i = 1; i < points.size(); ++i)
    {
        const SPoint& a = points[i - 1];
        const SPoint& b = points[i];
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        const float s0 = std::max(from, walked), s1 = std::min(to, walked + length);
        if (s1 > s0 && length > 0)
        {
            const float t0 = (s0 - walked) / length, t1 = (s1 - walked) / length;
            if (out.empty())
                out.push_back({a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0});
            out.push_back({a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1});
        }
        walked += length;
    }
    return out;
}

// Draws the route along points= as a dashed line that grows over the frames, with a dot at its
// leading end.
void Path(CCanvas& canvas, const SStatement& statement, int frame)
{
    std::vector<SPoint> points;
    for (const std::string& point : statement.List("points"))
    {
        const std::vector<float> n = statement.Numbers(point, 2);
        // Points are screen coordinates, moved into this sprite's own by subtracting at=.
        points.push_back({n[0] - statement.m_At.x, n[1] - statement.m_At.y});
    }
    if (points.size() < 2)
        statement.Fail("a path needs two points or more");
    float length = 0;
    for (size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    const int frames = statement.m_Painting.m_Sprite.m_nFrames;
    // The shown length grows linearly from 0 at frame 0 to the whole path at the last frame: with
    // 5 frames and a 400-pixel path, frame 2 shows 200. A single frame shows the whole path.
    const float shown = frames > 1 ? length * float(frame) / float(frames - 1) : length;
    const float dash = 11, gap = 7;
    // Dashes of 11 pixels every 18, the last cut short at the shown length; each is drawn wide and
    // dark first and then narrower and red on top, giving it an outline.
    for (float s = 0; s < shown; s += dash + gap)
    {
        const std::vector<SPoint> piece = Stretch(points, s, std::min(s + dash, shown));
        canvas.Polyline(piece, 6.5f, Solid(Hex(0x3a1a10, 0.8f)));
        canvas.Polyline(piece, 4.0f, Solid(Hex(0xc83828)));
    }
    if (shown > 0)
    {
        // The last half pixel of the shown stretch yields the point where the dot goes.
        const std::vector<SPoint> tip = Stretch(points, std::max(0.0f, shown - 0.5f), shown);
        if (!tip.empty())
            canvas.Ellipse(tip.back().x, tip.back().y, 4, 4, Solid(Hex(0xe84830)), 1.2f);
    }
}

void Stop(CCanvas& canvas, bool current)
{
    // Half the width serves as the centre on both axes, so the mark is centred only on a square
    // sprite; r keeps 2 pixels clear of the edge.
    const float c = float(canvas.Width()) / 2, r = c - 2;
    if (current)
    {
        // The current stop is a fading red glow, a white ring, a red disc and a white centre; it
        // returns early so none of the plain mark is drawn.
        canvas.Ellipse(c, c, c, c, Radial(c, c, c, Hex(0xff4020, 0.7f), Hex(0xff4020, 0.0f)));
        canvas.Ellipse(c, c, r * 0.62f, r * 0.62f, Solid(Hex(0xffffff)), 1.5f);
        canvas.Ellipse(c, c, r * 0.5f, r * 0.5f, Radial(c - 2, c - 2, r * 0.6f, Hex(0xff8060), Hex(0xc01810)));
        canvas.Ellipse(c, c, r * 0.16f, r * 0.16f, Solid(Hex(0xffffff)));
        return;
    }
    canvas.Ellipse(c, c, r, r, Solid(Hex(0x4a3018)));
    canvas.Ellipse(c, c, r - 2, r - 2, Radial(c - r * 0.3f, c - r * 0.3f, r * 1.4f, Hex(0xfff0a0), Hex(0xb08020)));
    canvas.Ellipse(c, c, r * 0.35f, r * 0.35f, Solid(Hex(0x6a4018)));
}

// A bar of the play screen: grained wood with a gold rim along the edge that faces the field (the
// bottom of the top bar, the top of the bottom bar), labels over the gauges, clear holes for what
// is drawn beneath and dark niches for what is drawn over it.
void Bar(CCanvas& canvas, const SStatement& statement, const CPixelText& text, bool top)
{
    // Paints one of the two play bars; `top` selects which edge carries the rim and which way the
    // wood darkens.
    const float w = float(canvas.Width()), h = float(canvas.Height());
    // The wood lies between the outer edge and the rim: y0 .. y1, the rim beyond y1 (top bar) or
    // before y0 (bottom bar).
    const float y0 = top ? 0 : 6, y1 = top ? h - 4 : h;
    canvas.Rectangle(0, y0, w, y1, [h, top](float x, float y) {
        const float grain = Noise(x * 0.2f, y * 3.0f, 5.0f, top ? 51 : 52);
        // The wood darkens towards the field: down the top bar, up the bottom bar.
        const float depth = top ? y / h : 1 - y / h;
        return Shade(Mix(Hex(0x5a3e26), Hex(0x3a2616), depth), 0.9f + 0.2f * grain);
    });
    if (top)
    {
        // Top bar: a light line on the outer edge, the gold rim from h-6 to h-3, and a dark shadow
        // in the last 3 pixels. The bottom bar mirrors this with the shadow at 0..3 and the rim at
        // 3..6.
        canvas.Rectangle(0, 0, w, 2, Solid(Hex(0x8a6a44)));
        canvas.Rectangle(0, h - 6, w, h - 3, Vertical(h - 6, Hex(0xf0d070), h - 3, Hex(0xa07828)));
        canvas.Rectangle(0, h - 3, w, h, Solid(Hex(0x1a0e06, 0.8f)));
    }
    else
    {
        canvas.Rectangle(0, 0, w, 3, Solid(Hex(0x1a0e06, 0.8f)));
        canvas.Rectangle(0, 3, w, 6, Vertical(3, Hex(0xf0d070), 6, Hex(0xa07828)));
        canvas.Rectangle(0, h - 2, w, h, Solid(Hex(0x2a1a10)));
    }
    // Gauge recesses end just short of the rim: at h-8 above the top bar's rim, at h-2 in the
    // bottom bar.
    const float gaugeBottom = top ? h - 8 : h - 2;
    // Each list may be left out.
    auto list = [&](const char* key) { return statement.m_Keys.count(key) ? statement.List(key) : std::vector<std::string>(); };
    // Rectangles on the screen, the picture's top-left corner at at=x,y.
    auto rect = [&](const std::string& text) {
        // Subtracting at= turns the screen rectangle into this bar's coordinates.
        SRect box = statement.Rect(text);
        box.x -= statement.m_At.x;
        box.y -= statement.m_At.y;
        return box;
    };
    for (const std::string& item : list("labels"))
    {
        // The id before '@' is looked up in the strings as it stands, with no "%d" replacement.
        const size_t at = item.find('@');
        if (at == std::string::npos)
            statement.Fail("a label is written ID@x,y,w,h");
        const SRect box = rect(item.substr(at + 1));
        const auto found = statement.m_pStrings->find(item.substr(0, at));
        if (found == statement.m_pStrings->end())
            statement.Fail("no string '" + item.substr(0, at) + "'");
        const std::string& words = found->second;
        // The gauge's recess from the label down to the bar's rim, the label on top.
        canvas.RoundedRectangle(box.x - 2, box.y - 1, box.x + box.w + 2, gaugeBottom, 5, Solid(Hex(0x1a1008, 0.55f)));
        canvas.RoundedRectangle(box.x - 1, box.y, box.x + box.w + 1, gaugeBottom - 1, 4,
                                Vertical(box.y, Hex(0x2a1a10), h, Hex(0x3a281a)));
        // The label's scale is the least of 2, the width fit and the height fit: a box 80 by 20
        // with words 50 wide at scale 1 and a cell height of 8 gets min(2, 1.6, 2.5) = 1.6.
        const float scale = std::min({2.0f, box.w / std::max(1.0f, text.Width(words, 1.0f)), box.h / float(text.CellHeight())});
        if (scale < 1.0f || !text.Covers(words))
            statement.Fail("the label '" + words + "' does not fit its rectangle or lacks glyphs");
        // Vertical centring takes 7 pixels per unit of scale as the text's height: at box height
        // 20 and scale 1.6 the text starts 4.4 pixels down.
        text.DrawCentred(canvas, words, box.x + box.w / 2, box.y + (box.h - 7 * scale) / 2, scale, Hex(0xf8d868), 1.0f,
                         Hex(0x1a0e06));
    }
    for (const std::string& item : list("niches"))
    {
        const SRect box = rect(item);
        // A niche is a gold frame 3 pixels wide around a dark, radially shaded hollow.
        canvas.RoundedRectangle(box.x - 3, box.y - 3, box.x + box.w + 3, box.y + box.h + 3, 6, Solid(Hex(0xd8b050)));
        canvas.RoundedRectangle(box.x, box.y, box.x + box.w, box.y + box.h, 4,
                                Radial(box.x + box.w / 2, box.y + box.h / 2, box.w * 0.7f, Hex(0x3a2818), Hex(0x140a04)));
    }
    for (const std::string& item : list("holes"))
    {
        const SRect box = rect(item);
        canvas.RoundedRectangle(box.x - 3, box.y - 3, box.x + box.w + 3, box.y + box.h + 3, 5, Solid(Hex(0xd8b050)));
        // Holes are drawn last, so erasing leaves each hole's inside empty whatever labels or
        // niches were painted there.
        canvas.Erase(box.x, box.y, box.x + box.w, box.y + box.h);
    }
}

// Handles the four clock kinds, which reach here because Paint validates the kind and sends every
// kind it does not name itself to this function.
void Clock(CCanvas& canvas, const SStatement& statement, int frame, const std::string& kind)
{
    const int frames = statement.m_Painting.m_Sprite.m_nFrames;
    if (kind == "clock_spark")
    {
        // The spark turns by PI/8 per frame and its outer radius pulses with sin(frame * PI/4):
        // 0.75c at frame 0, c at frame 2, 0.5c at frame 6.
        const float c = float(canvas.Width()) / 2, turn = float(frame) * PI / 8;
        const float r = c * (0.75f + 0.25f * std::sin(float(frame) * PI / 4));
        canvas.Ellipse(c, c, c, c, Radial(c, c, c, Hex(0xffffa0, 0.7f), Hex(0xffffa0, 0)));
        std::vector<SPoint> star;
        for (int i = 0; i < 8; ++i)
        {
            // Even points reach r and odd points 0.35r, so the eight points form a four-pointed
            // star.
            const float a = turn + float(i) * PI / 4, rr = i % 2 ? r * 0.35f : r;
            star.push_back({c + std::cos(a) * rr, c + std::sin(a) * rr});
        }
        canvas.Polygon(star, Radial(c, c, r, Hex(0xffffff), Hex(0xffd040)));
        return;
    }
    // The remaining kinds need fill=; the tube's outline lies 3 pixels outside that rectangle.
    const SRect fill = statement.Rect(statement.Key("fill"));
    const float left = fill.x - 3, top = fill.y - 3, right = fill.x + fill.w + 3, bottom = fill.y + fill.h + 3;
    if (kind == "clock_fill")
    {
        // clock_fill paints only the liquid and four bubbles, with no tube around them.
        canvas.RoundedRectangle(fill.x, fill.y, fill.x + fill.w, fill.y + fill.h, 4,
                                Horizontal(fill.x, Hex(0x70e0ff), fill.x + fill.w, Hex(0x1870c0)));
        for (int i = 0; i < 4; ++i)
        {
            const float y = fill.y + fill.h * (0.2f + 0.2f * float(i)), x = fill.x + fill.w * (0.3f + 0.15f * float(i % 2));
            canvas.Ellipse(x, y, 1.6f, 1.6f, Solid(Hex(0xffffff, 0.6f)));
        }
        return;
    }
    const bool low = kind == "clock_low";
    // A four-frame pulse: 1, 0.5, 0 and 0.5 for frames 0 to 3; it stays 0 unless the kind is
    // clock_low.
    const float pulse = low ? 0.5f + 0.5f * std::cos(2 * PI * float(frame) / 4.0f) : 0.0f;
    if (low)
        canvas.RoundedRectangle(left - 4, top - 4, right + 4, bottom + 4, 10,
                                Solid(Hex(0xff3020, 0.25f + 0.45f * pulse)));
    // The brass caps, the glass and its shine.
    canvas.RoundedRectangle(left - 4, top - 3, right + 4, top + 3, 3, Vertical(top - 3, Hex(0xf0d070), top + 3, Hex(0x8a6020)));
    canvas.RoundedRectangle(left - 4, bottom - 3, right + 4, bottom + 3, 3,
                            Vertical(bottom - 3, Hex(0xf0d070), bottom + 3, Hex(0x8a6020)));
    canvas.RoundedRectangle(left, top + 2, right, bottom - 2, 5, Solid(Hex(0x1a1008)));
    canvas.RoundedRectangle(left + 1.5f, top + 3.5f, right - 1.5f, bottom - 3.5f, 4,
                            Solid(low ? Mix(Hex(0x502020), Hex(0x902020), pulse) : Hex(0x203040)));
    canvas.Line(left + 4, top + 6, left + 4, bottom - 6, 2, Solid(Hex(0xffffff, 0.35f)));
    // The glint sweeps down the tube in the frames before the last.
    if (!low && frame < frames - 1)
    {
        // The glint runs from the top at frame 0 to the bottom at frame frames-2; with 6 frames
        // frame 2 is halfway. The max with 1 avoids dividing by zero with 2 frames, and with a
        // single frame the condition above is never met.
        const float y = top + (bottom - top) * float(frame) / float(std::max(1, frames - 2));
        canvas.Polygon({{left + 2, y - 5}, {right - 2, y - 9}, {right - 2, y - 5}, {left + 2, y - 1}}, Solid(Hex(0xffffff, 0.5f)));
    }
    // Tick marks of the quarters beside the tube.
    for (int i = 1; i < 4; ++i)
    {
        // Ticks at one, two and three quarters of the fill's height, just right of the tube.
        const float y = fill.y + fill.h * float(i) / 4;
        canvas.Line(right + 2, y, right + 6, y, 1.5f, Solid(Hex(0xe0c060)));
    }
}

void RelicGauge(CCanvas& canvas, int frame)
{
    // A five-sided gem: a flat top, wide shoulders at 35% of the height and a point at the bottom.
    const float w = float(canvas.Width()), h = float(canvas.Height()), cx = w / 2;
    const std::vector<SPoint> gem = {{cx - w * 0.22f, 2},     {cx + w * 0.22f, 2},     {cx + w * 0.42f, h * 0.35f},
                                     {cx, h - 2},             {cx - w * 0.42f, h * 0.35f}};
    canvas.Polygon(gem, Solid(Hex(0x1a1008)), 1.5f);
    // Frame 0 is the empty, dark gem; every other frame is lit gold with a pale facet on its upper
    // left.
    if (frame == 0)
        canvas.Polygon(gem, Vertical(0, Hex(0x4a4050), h, Hex(0x2a2430)));
    else
    {
        canvas.Polygon(gem, Radial(cx - 3, h * 0.3f, h * 0.8f, Hex(0xfff6b0), Hex(0xe09a10)));
        canvas.Polygon({{cx - w * 0.22f, 2}, {cx, h * 0.35f}, {cx - w * 0.42f, h * 0.35f}}, Solid(Hex(0xffffff, 0.35f)));
    }
    canvas.Line(cx - w * 0.42f, h * 0.35f, cx + w * 0.42f, h * 0.35f, 1, Solid(Hex(0x1a1008, 0.6f)));
}

void Wallpaper(CCanvas& canvas, const SStatement& statement, int frame)
{
    const float w = float(canvas.Width()), h = float(canvas.Height());
    PaintScene(canvas, SArea{0, 0, w, h}, statement.Scene(frame));
    // A soft vignette.
    canvas.Light([w, h](float x, float y) {
        const float u = x / w - 0.5f, v = y / h - 0.5f;
        return 1.0f - 0.45f * (u * u + v * v);
    });
}

// The room behind a door and its wall puzzle's pictures (RoomPainter.h).
void Room(CCanvas& canvas, const SStatement& statement)
{
    // Room rectangles are taken as given, with no at= shift, and each key must be present.
    auto box = [&](const char* key) {
        const SRect rect = statement.Rect(statement.Key(key));
        return SBox{rect.x, rect.y, rect.w, rect.h};
    };
    PaintRoom(canvas, box("wall"), box("preview"), box("bar"), box("plaque"));
}

void Mural(CCanvas& canvas, const SStatement& statement, int frame)
{
    const std::string& scene = statement.Key("scene");
    if (!IsScene(scene))
        statement.Fail("unknown scene '" + scene + "'");
    const std::vector<float> grid = statement.Numbers(statement.Key("grid"), 2);
    // Each side of the grid must lie from 2 to 6 tiles before both numbers are truncated to ints.
    if (grid[0] < 2 || grid[1] < 2 || grid[0] > 6 || grid[1] > 6)
        statement.Fail("a grid of 2 to 6 tiles a side");
    const auto mirror = statement.m_Keys.find("mirror");
    const auto gilt = statement.m_Keys.find("gilt");
    // The mirror flag holds only for mirror=1, and only the frame whose number equals gilt= is
    // gilded: gilt=1 gilds frame 1. painted= is optional, from 16 to 2048, and 0 when left out.
    PaintMural(canvas, scene, mirror != statement.m_Keys.end() && mirror->second == "1",
               ParseColour(statement.Key("border"), statement.m_nLine), int(grid[0]), int(grid[1]),
               gilt != statement.m_Keys.end() && gilt->second == std::to_string(frame),
               statement.m_Keys.count("painted")
                   ? int(BuildText::Number(statement.Key("painted"), statement.m_nLine, 16, 2048, "painted size"))
                   : 0);
}

} // namespace

bool IsPainting(const std::vector<std::string>& words)
{
    return !words.empty() && words[0] == "painting";
}

// The words are: painting, name, width, height, kind, then key=value pairs.
SPainting Paint(const std::vector<std::string>& words, int line, const std::string& pixelFont,
                const std::map<std::string, std::string>& strings)
{
    // BuildText::Arguments is given the bounds 4 and 16 before words[1] .. words[4] are read.
    BuildText::Arguments(words, 4, 16, line);
    SStatement statement;
    statement.m_nLine = line;
    statement.m_pStrings = &strings;
    DataGen::SSpriteStatement& sprite = statement.m_Painting.m_Sprite;
    sprite.m_Name = words[1];
    sprite.m_nWidth = int(BuildText::Number(words[2], line, 1, 2048, "width"));
    sprite.m_nHeight = int(BuildText::Number(words[3], line, 1, 2048, "height"));
    statement.m_Kind = words[4];
    for (size_t i = 5; i < words.size(); ++i)
    {
        const size_t equals = words[i].find('=');
        if (equals == std::string::npos)
            statement.Fail("'" + words[i] + "' is no key=value");
        const std::string key = words[i].substr(0, equals), value = words[i].substr(equals + 1);
        // Frame settings go to the sprite; every other key lands in m_Keys, where a repeated key
        // keeps its last value.
        if (!DataGen::ParseFramesKey(sprite, key, value, line))
            statement.m_Keys[key] = value;
    }
    if (statement.m_Keys.count("at"))
    {
        // at= is parsed before any painting, so a malformed value fails even for kinds that never
        // use it.
        const std::vector<float> at = statement.Numbers(statement.m_Keys["at"], 2);
        statement.m_At = {at[0], at[1]};
    }
    // Validating the kind up front fails an unknown kind before anything is painted and leaves
    // only the four clock kinds for the final else below.
    static const char* const kinds[] = {"book",        "pages",      "map",   "path",      "stop",       "stop_current",
                                        "hud",         "bottom_bar", "clock", "clock_low", "clock_fill", "clock_spark",
                                        "relic_gauge", "wallpapers", "room",  "mural",     "tile_frame"};
    if (std::find(std::begin(kinds), std::end(kinds), statement.m_Kind) == std::end(kinds))
        statement.Fail("unknown kind '" + statement.m_Kind + "'");

    SPicture& picture = statement.m_Painting.m_Picture;
    picture = DataGen::Blank(sprite);
    // Frames fill the sheet row by row: with 4 columns, frame 5 lands in column 1 of row 1, at
    // (width, height).
    const int columns = DataGen::Columns(sprite);
    // The pixel font is built once and shared by every frame.
    const CPixelText text(pixelFont);
    for (int frame = 0; frame < sprite.m_nFrames; ++frame)
    {
        // A fresh canvas per frame, so nothing painted in one frame carries into the next.
        CCanvas canvas(sprite.m_nWidth, sprite.m_nHeight);
        const std::string& kind = statement.m_Kind;
        if (kind == "book")
            Book(canvas);
        else if (kind == "pages")
            Pages(canvas, statement, frame, text);
        else if (kind == "map")
            Map(canvas, statement, text);
        else if (kind == "path")
            Path(canvas, statement, frame);
        else if (kind == "stop" || kind == "stop_current")
            Stop(canvas, kind == "stop_current");
        else if (kind == "hud" || kind == "bottom_bar")
            Bar(canvas, statement, text, kind == "hud");
        else if (kind == "relic_gauge")
            RelicGauge(canvas, frame);
        else if (kind == "wallpapers")
            Wallpaper(canvas, statement, frame);
        else if (kind == "room")
            Room(canvas, statement);
        else if (kind == "mural")
            Mural(canvas, statement, frame);
        else if (kind == "tile_frame")
            PaintTileFrame(canvas, frame == 0);
        else
            Clock(canvas, statement, frame, kind);
        canvas.CopyInto(picture, (frame % columns) * sprite.m_nWidth, (frame / columns) * sprite.m_nHeight);
    }
    // The painting is returned by value, so the borrowed strings map only needs to outlive this
    // call.
    return statement.m_Painting;
}

} // namespace ScreenPaint
