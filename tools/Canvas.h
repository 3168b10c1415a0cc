#pragma once
// The painter of the data generator's pictures, shared by the sprite painter (SpritePainter.h) and
// the screen painter (ScreenPainter.h): colours, shapes given as their signed distance (negative
// inside), a float canvas that lays them one over the other, and text in the project's pixel font.
//
// A canvas measures in pixels from its top-left corner, the centre of pixel (x, y) lying at
// (x + 0.5, y + 0.5), or, as a sprite's frame, in units of half the frame's shorter side from its
// centre. A pixel's cover is 0.5 minus the shape's distance at its centre in pixels, clamped to
// 0 .. 1, which smooths every edge over one pixel. A filled shape is lit from the top left on
// request: lighter there across the shape, a lit and a shaded rim, a gloss, an outline.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Paint
{

// A picture of frames side by side (RGBA, rows top to bottom, colours not premultiplied by alpha).
struct SPicture
{
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<uint8_t> m_Pixels;
};

struct SColour
{
    float r = 0, g = 0, b = 0, a = 1;
};

// rrggbb as a colour.
SColour Hex(unsigned rgb, float alpha = 1.0f);
// rrggbb as written in a source; throws Engine::CException "line %d: ..." for anything else.
SColour ParseColour(const std::string& text, int line);
// From `from` at 0 to `to` at 1, held beyond.
SColour Mix(const SColour& from, const SColour& to, float t);
// The colour's channels times the factor, the alpha kept (a channel may pass 1 until drawn).
SColour Shade(const SColour& colour, float factor);
SColour WithAlpha(const SColour& colour, float alpha);

struct SPoint
{
    float x = 0, y = 0;
};

// A colouring: the colour at a point of the canvas in pixels.
typedef std::function<SColour(float x, float y)> Colouring;
Colouring Solid(const SColour& colour);
// From `top` at y0 to `bottom` at y1, held beyond.
Colouring Vertical(float y0, const SColour& top, float y1, const SColour& bottom);
Colouring Horizontal(float x0, const SColour& left, float x1, const SColour& right);
// From `centre` at (cx, cy) to `edge` at the radius, held beyond.
Colouring Radial(float cx, float cy, float radius, const SColour& centre, const SColour& edge);

// Smooth value noise in 0 .. 1 from a seed, over cells of the given size.
float Noise(float x, float y, float cell, unsigned seed);

// A shape as the signed distance of a point to its edge (negative inside).
typedef std::function<float(float, float)> Shape;

Shape Circle(float x, float y, float r);
Shape Ellipse(float x, float y, float rx, float ry);
// A box of half sizes (hx, hy) with corners rounded by r.
Shape Box(float x, float y, float hx, float hy, float r = 0);
// A stroke from (ax, ay) to (bx, by), r thick on each side.
Shape Segment(float ax, float ay, float bx, float by, float r);
// A polygon of points x0, y0, x1, y1, ... (even-odd rule), its corners rounded by r (outwards).
Shape Polygon(std::vector<float> points, float r = 0);
Shape Ring(float x, float y, float r, float thickness);
Shape Union(std::vector<Shape> shapes);
Shape Intersection(const Shape& a, const Shape& b);
Shape Difference(const Shape& a, const Shape& b);
// Turned by `angle` radians (clockwise on screen) about (x, y).
Shape Turned(const Shape& shape, float x, float y, float angle);
Shape Mirrored(const Shape& shape);
Shape Grown(const Shape& shape, float r);

struct SStyle
{
    SColour m_Colour;
    float m_fAlpha = 1;
    // The rim lit from the top left and shaded at the bottom right, in pixels wide.
    float m_fBevel = 0.35f;
    float m_fBevelWidth = 3;
    // Lighter towards the top left across the whole shape.
    float m_fGradient = 0.2f;
    // A gloss spot at the shape's top left.
    float m_fGloss = 0;
    // An outline inside the edge, in pixels.
    float m_fOutline = 0;
    SColour m_Edge = {0.1f, 0.1f, 0.1f};
    // Extra softness of the edge in pixels (scenery far away).
    float m_fSoft = 0;
};

// A style lit from the top left: `gradient` across the shape, a rim of `bevel` over `width`
// pixels, a gloss spot of `gloss`.
SStyle Lit(const SColour& colour, float gradient, float bevel, float width, float gloss = 0);
// The style with an outline of `width` pixels in `edge`.
SStyle Edged(SStyle style, float width, const SColour& edge);

class CCanvas
{
public:
    // A canvas measured in pixels from its top-left corner.
    CCanvas(int width, int height);
    // A sprite's frame, measured in units of half its shorter side from its centre.
    static CCanvas Frame(int width, int height);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    // Pixels in a unit, and the canvas's half sides in units.
    float Unit() const { return m_fUnit; }
    float HalfWidth() const { return float(m_nWidth) * 0.5f / m_fUnit; }
    float HalfHeight() const { return float(m_nHeight) * 0.5f / m_fUnit; }

    // The view of every following shape: turned about the origin, scaled, moved (units).
    void SetView(float angle, float scale, float dx, float dy);

    // Lays the colour over the pixel with the cover (0 .. 1) times its alpha.
    void Blend(int x, int y, const SColour& colour, float cover);
    SColour At(int x, int y) const;

    // The shape lit in the style.
    void Fill(const Shape& shape, const SStyle& style);
    void Fill(const Shape& shape, const SColour& colour, float alpha = 1);
    // The shape, each pixel in the colouring's colour at it.
    void Fill(const Shape& shape, const Colouring& colouring);
    // A blurred dark copy of the shape moved by (dx, dy) pixels.
    void Shadow(const Shape& shape, float dx = 1.5f, float dy = 2.0f, float blur = 1.5f, float alpha = 0.35f);
    // A halo of `radius` pixels round the shape.
    void Glow(const Shape& shape, const SColour& colour, float radius, float alpha);
    // Puts behind what is painted a copy of its coverage grown by `grow` pixels, moved by (dx, dy)
    // pixels and blurred over `blur` pixels: an outline round the silhouette, its drop shadow or
    // a halo.
    void Behind(const SColour& colour, float alpha, float grow, float dx = 0, float dy = 0, int blur = 0);
    // A full-canvas vertical gradient from `top` at the canvas's share `from` to `bottom` at `to`.
    void Gradient(const SColour& top, const SColour& bottom, float from, float to);
    // Each pixel darkened or lit by the factor at its centre in pixels (1 keeps it).
    void Light(const std::function<float(float x, float y)>& factor);

    // Shapes in pixels filled with a colouring; each may grow by `grow` pixels all round (an
    // outline drawn first, then the shape).
    void Rectangle(float left, float top, float right, float bottom, const Colouring& colouring);
    void RoundedRectangle(float left, float top, float right, float bottom, float radius, const Colouring& colouring,
                          float grow = 0);
    void Ellipse(float cx, float cy, float rx, float ry, const Colouring& colouring, float grow = 0);
    void Polygon(const std::vector<SPoint>& points, const Colouring& colouring, float grow = 0);
    // A line of the width with round ends; a polyline joins its segments with round joins.
    void Line(float x0, float y0, float x1, float y1, float width, const Colouring& colouring);
    void Polyline(const std::vector<SPoint>& points, float width, const Colouring& colouring);

    // The other canvas laid over this one with its top-left corner at (left, top).
    void Draw(const CCanvas& other, int left, int top);
    // Pixels whose centres lie in the box become clear.
    void Erase(float left, float top, float right, float bottom);

    // The canvas into the picture with its top-left corner at (left, top), as 8-bit RGBA.
    void CopyInto(SPicture& picture, int left, int top) const;

private:
    // The distances in pixels of the canvas's pixels to the shape's edge, worked out in blocks
    // near the shape only; pixels in the blocks left out stay far outside.
    struct SDistances
    {
        int m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
        std::vector<float> m_Values;
        float At(int x, int y) const
        {
            return m_Values[size_t(y - m_nTop) * size_t(m_nRight - m_nLeft) + size_t(x - m_nLeft)];
        }
    };
    SDistances Distances(const Shape& shape, float feather) const;
    // Only the pixels of the box grown by a pixel.
    void Fill(const Shape& shape, const Colouring& colouring, float left, float top, float right, float bottom);
    float Distance(const Shape& shape, float x, float y) const;

    int m_nWidth;
    int m_nHeight;
    // Pixels in a unit and the origin in pixels.
    float m_fUnit = 1;
    float m_fOriginX = 0, m_fOriginY = 0;
    float m_fAngle = 0, m_fScale = 1, m_fDx = 0, m_fDy = 0;
    // Premultiplied RGBA.
    std::vector<float> m_Pixels;
};

// Text in the project's pixel font (data/fonts/text.font): UTF-8 text, glyph pixels drawn as squares
// of `scale` pixels with smooth edges, placed and advanced by the glyphs' cells as the text
// renderer does (a glyph may reach above its cell, FontBuilder.h).
class CPixelText
{
public:
    explicit CPixelText(const std::string& pixelFont);

    // The advance of one character cell at scale 1 and the cell's height.
    int CellWidth() const { return m_nCellWidth; }
    int CellHeight() const { return m_nCellHeight; }
    float Width(const std::string& text, float scale) const;
    // Whether every character of the text has a glyph.
    bool Covers(const std::string& text) const;
    // The text broken into lines no wider than the width (at blanks; "\n" breaks a line).
    std::vector<std::string> Wrap(const std::string& text, float width, float scale) const;
    // The text with its top-left corner at (x, y); with an outline (width > 0) of its own colour
    // around every glyph pixel, drawn first.
    void Draw(CCanvas& canvas, const std::string& text, float x, float y, float scale, const SColour& ink,
              float outline = 0, const SColour& outlineInk = SColour()) const;
    // Centred horizontally on cx.
    void DrawCentred(CCanvas& canvas, const std::string& text, float cx, float y, float scale, const SColour& ink,
                     float outline = 0, const SColour& outlineInk = SColour()) const;

private:
    std::map<char16_t, std::vector<std::string>> m_Glyphs;
    int m_nCellWidth = 6;
    int m_nCellHeight = 8;
    // The room of the glyphs' pictures around their cells.
    int m_nRoomLeft = 0, m_nRoomTop = 0, m_nRoomRight = 0, m_nRoomBottom = 0;
};

// The characters of UTF-8 text (one 16-bit unit each; no surrogates).
std::u16string Decode(const std::string& text);

} // namespace Paint
