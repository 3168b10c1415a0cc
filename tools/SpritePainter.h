#pragma once
// The sprite painter of the data generator: parses a "sprite" statement (the keys are listed in
// DataGenerator.h) and draws its frames. Shapes are distances to their edge, so every edge is
// anti-aliased from the share of the pixel the shape covers, and each shape is lit from the top
// left: a gradient across it, a lit and a shaded rim, on request a gloss, an outline and a drop
// shadow. The composed pictures (figures, tools, obstacles, the walker, statues, scenery) are put
// together from the same shapes (SpritePictures.cpp).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace DataGen
{

// A picture of the sprite statement's frames side by side (RGBA, rows top to bottom, colours not
// premultiplied by alpha).
struct SPicture
{
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<uint8_t> m_Pixels;
};

struct SColour
{
    float r = 1, g = 1, b = 1;
};

SColour ParseColour(const std::string& text, int line);

// The glyph rows of the pixel font by character (first font of the source).
typedef std::map<char16_t, std::vector<std::string>> GlyphMap;
GlyphMap Glyphs(const std::string& pixelFont);

struct SSpriteStatement
{
    std::string m_Name;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFrames = 1;
    std::string m_Shape = "rect";
    SColour m_Colour;
    SColour m_Edge = {0.1f, 0.1f, 0.1f};
    bool m_bEdge = false;
    // A toggle's face while it is on; the second colour of a composed picture.
    SColour m_Lit = {0.2f, 0.65f, 0.35f};
    bool m_bLit = false;
    std::string m_Label;
    int m_nFps = 10;
    int m_nLoops = 0;
    // The texture upload may free the decoded pixels; a sprite the game renders into a bitmap
    // (the wallpapers) keeps them.
    bool m_bFreePixels = true;
    // Lighting: "flat", "soft" (the default) or "ball" (with a gloss).
    std::string m_Shade = "soft";
    // Outline width in pixels (-1: the shape's own default) and the drop shadow (-1: default).
    float m_fOutline = -1;
    int m_nShadow = -1;
    // How frames after the first differ (empty: the shape's own way).
    std::string m_Anim;
    // A cover over the picture ("ice", "chain") and the sides a path or a bubble piece opens to.
    std::string m_Cover;
    std::string m_Ends;
    // The walker's pose, and which of a set a picture is (a relic's piece, a mural's view).
    std::string m_Pose;
    int m_nPiece = 0;
    // A field border's neighbours: digit k set when neighbour k (left, top left, top, top right,
    // right, bottom right, bottom, bottom left) belongs to the field.
    std::string m_Mask;
};

SSpriteStatement ParseSprite(const std::vector<std::string>& words, int line);

// Frames a row of the sprite's picture holds.
int Columns(const SSpriteStatement& sprite);

SPicture Draw(const SSpriteStatement& sprite, const GlyphMap& glyphs);

namespace Paint
{

// A shape as the signed distance of a point to its edge (negative inside), in units of half the
// frame's shorter side, from the frame's centre (x to the right, y down).
typedef std::function<float(float, float)> Shape;

Shape Circle(float x, float y, float r);
Shape Ellipse(float x, float y, float rx, float ry);
// A box of half sizes (hx, hy) with corners rounded by r.
Shape Box(float x, float y, float hx, float hy, float r = 0);
// A stroke from (ax, ay) to (bx, by), r thick on each side.
Shape Segment(float ax, float ay, float bx, float by, float r);
// A polygon of points x0, y0, x1, y1, ..., its corners rounded by r (outwards).
Shape Polygon(std::vector<float> points, float r = 0);
Shape Ring(float x, float y, float r, float thickness);
Shape Union(std::vector<Shape> shapes);
Shape Intersection(const Shape& a, const Shape& b);
Shape Difference(const Shape& a, const Shape& b);
// Turned by `angle` radians (clockwise on screen) about (x, y).
Shape Turned(const Shape& shape, float x, float y, float angle);
Shape Mirrored(const Shape& shape);
Shape Grown(const Shape& shape, float r);

SColour Mix(const SColour& a, const SColour& b, float t);
SColour Times(const SColour& c, float factor);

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

// One frame being painted: premultiplied colour in floats, composed shape by shape.
class CCanvas
{
public:
    CCanvas(int width, int height);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    // Pixels in a unit, and the frame's half sides in units.
    float Unit() const { return m_fUnit; }
    float HalfWidth() const { return float(m_nWidth) * 0.5f / m_fUnit; }
    float HalfHeight() const { return float(m_nHeight) * 0.5f / m_fUnit; }

    // The frame's view of every following shape: turned about the centre, scaled, moved (units).
    void SetView(float angle, float scale, float dx, float dy);

    void Fill(const Shape& shape, const SStyle& style);
    void Fill(const Shape& shape, const SColour& colour, float alpha = 1);
    // A blurred dark copy of the shape moved by (dx, dy) pixels.
    void Shadow(const Shape& shape, float dx = 1.5f, float dy = 2.0f, float blur = 1.5f, float alpha = 0.35f);
    // A halo of `radius` pixels round the shape.
    void Glow(const Shape& shape, const SColour& colour, float radius, float alpha);
    // Puts behind what is painted a copy of its coverage grown by `grow` pixels, moved by (dx, dy)
    // pixels and blurred over `blur` pixels: an outline round the silhouette, its drop shadow or
    // a halo.
    void Behind(const SColour& colour, float alpha, float grow, float dx = 0, float dy = 0, int blur = 0);
    // A full-frame vertical gradient from `top` at the frame's share `from` to `bottom` at `to`.
    void Gradient(const SColour& top, const SColour& bottom, float from, float to);
    // Multiplies every channel (brightness).
    void Light(float factor);

    void CopyTo(SPicture& picture, int left, int top) const;

private:
    float Distance(const Shape& shape, float x, float y) const;
    void Blend(size_t at, const SColour& colour, float alpha);

    int m_nWidth;
    int m_nHeight;
    float m_fUnit;
    float m_fAngle = 0, m_fScale = 1, m_fDx = 0, m_fDy = 0;
    std::vector<float> m_Pixels;
};

// The shapes of the composed pictures, and the painting of one frame of them.
const std::vector<std::string>& PictureShapes();
void PaintPicture(CCanvas& canvas, const SSpriteStatement& sprite, int frame);
// Paints the statement's cover over what the frame shows.
void PaintCover(CCanvas& canvas, const SSpriteStatement& sprite, int frame);

} // namespace Paint

} // namespace DataGen
