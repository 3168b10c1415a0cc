#pragma once
// The painter's canvas: a float RGBA picture on which the screen painter (ScreenPainter.h) lays
// anti-aliased shapes (rectangles, ellipses, polygons, thick lines) filled with a colour or a
// gradient, one over the other, and text in the project's pixel font at any size.
//
// Coordinates are pixels from the top-left corner, the centre of pixel (x, y) lying at
// (x + 0.5, y + 0.5). Each shape is given by its signed distance (negative inside): a pixel's cover
// is 0.5 minus the distance at its centre, clamped to 0 .. 1, which smooths every edge over one pixel.

#include "tools/DataGenerator.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Paint
{

struct SColour
{
    float r = 0, g = 0, b = 0, a = 1;
};

// rrggbb as a colour.
SColour Hex(unsigned rgb, float alpha = 1.0f);
SColour Mix(const SColour& from, const SColour& to, float t);
// The colour's channels times the factor (the alpha kept).
SColour Shade(const SColour& colour, float factor);
SColour WithAlpha(const SColour& colour, float alpha);

struct SPoint
{
    float x = 0, y = 0;
};

// A fill: the colour at a point.
typedef std::function<SColour(float x, float y)> Fill;
Fill Solid(const SColour& colour);
// From `top` at y0 to `bottom` at y1, held beyond.
Fill Vertical(float y0, const SColour& top, float y1, const SColour& bottom);
Fill Horizontal(float x0, const SColour& left, float x1, const SColour& right);
// From `centre` at (cx, cy) to `edge` at the radius, held beyond.
Fill Radial(float cx, float cy, float radius, const SColour& centre, const SColour& edge);

// Smooth value noise in 0 .. 1 from a seed, over cells of the given size.
float Noise(float x, float y, float cell, unsigned seed);

class CCanvas
{
public:
    CCanvas(int width, int height);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

    // Lays the colour over the pixel with the cover (0 .. 1) times its alpha.
    void Blend(int x, int y, const SColour& colour, float cover);
    SColour At(int x, int y) const;

    // Fills the box (left, top, right, bottom) wherever the distance function is below 0.5.
    void Shape(float left, float top, float right, float bottom, const std::function<float(float x, float y)>& distance,
               const Fill& fill);

    // Each shape may grow by `grow` pixels all round (an outline drawn first, then the shape).
    void Rectangle(float left, float top, float right, float bottom, const Fill& fill);
    void RoundedRectangle(float left, float top, float right, float bottom, float radius, const Fill& fill,
                          float grow = 0);
    void Ellipse(float cx, float cy, float rx, float ry, const Fill& fill, float grow = 0);
    // A closed polygon (even-odd rule).
    void Polygon(const std::vector<SPoint>& points, const Fill& fill, float grow = 0);
    // A line of the width with round ends; a polyline joins its segments with round joins.
    void Line(float x0, float y0, float x1, float y1, float width, const Fill& fill);
    void Polyline(const std::vector<SPoint>& points, float width, const Fill& fill);
    // The other canvas laid over this one with its top-left corner at (left, top).
    void Draw(const CCanvas& other, int left, int top);
    // Pixels whose centres lie in the box become clear.
    void Erase(float left, float top, float right, float bottom);
    // The whole canvas: each pixel darkened or lit by the function's factor (1 keeps it).
    void Tint(const std::function<float(float x, float y)>& factor);

    // The canvas into the picture with its top-left corner at (left, top), as 8-bit RGBA.
    void CopyInto(DataGen::SPicture& picture, int left, int top) const;

private:
    int m_nWidth;
    int m_nHeight;
    std::vector<SColour> m_Pixels;
};

// Text in the project's pixel font (data/fonts/text.font): UTF-8 text, glyph pixels drawn as squares
// of `scale` pixels with smooth edges.
class CPixelText
{
public:
    explicit CPixelText(const std::string& pixelFont);

    // The advance of one character cell at scale 1 and the glyph height.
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
};

// The characters of UTF-8 text (one 16-bit unit each; no surrogates).
std::u16string Decode(const std::string& text);

} // namespace Paint
