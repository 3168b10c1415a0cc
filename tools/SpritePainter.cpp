#include "tools/SpritePainter.h"

#include "engine/core/Exception.h"
#include "tools/BuilderText.h"
#include "tools/FontBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using Engine::CException;

namespace DataGen
{

SColour ParseColour(const std::string& text, int line)
{
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw CException("line %d: colour '%s' is not rrggbb", line, text.c_str());
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 16);
    return {float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f, float(value & 0xFF) / 255.0f};
}

GlyphMap Glyphs(const std::string& pixelFont)
{
    std::vector<FontBuild::SPixelFont> fonts;
    FontBuild::ParsePixelFonts(pixelFont, "text.font", fonts);
    GlyphMap glyphs;
    if (!fonts.empty())
        for (const FontBuild::SGlyph& glyph : fonts.front().m_Glyphs)
            glyphs[glyph.m_nChar] = glyph.m_Rows;
    return glyphs;
}

namespace
{

const char* const SHAPES[] = {"rect",  "ellipse", "diamond", "triangle", "star",  "hex",   "cross", "ring",
                              "frame", "arrow",   "bar",     "button",   "toggle", "glyph", "ground", "heart", "square"};
const char* const SHADES[] = {"flat", "soft", "ball"};
const char* const ANIMS[] = {"turn", "pulse", "bounce", "glow", "spin", "sway", "still"};
const char* const COVERS[] = {"ice", "chain"};
const char* const POSES[] = {"left", "right", "up", "down", "happy", "idle", "idle2", "idle3", "lever", "valve"};

template <size_t N> bool Among(const char* const (&names)[N], const std::string& name)
{
    return std::find_if(std::begin(names), std::end(names), [&](const char* n) { return name == n; }) != std::end(names);
}

} // namespace

SSpriteStatement ParseSprite(const std::vector<std::string>& words, int line)
{
    BuildText::Arguments(words, 3, 18, line);
    if (words[0] != "sprite")
        throw CException("line %d: unknown statement '%s'", line, words[0].c_str());
    SSpriteStatement sprite;
    sprite.m_Name = words[1];
    sprite.m_nWidth = int(BuildText::Number(words[2], line, 1, 4096, "width"));
    sprite.m_nHeight = int(BuildText::Number(words[3], line, 1, 4096, "height"));
    for (size_t i = 4; i < words.size(); ++i)
    {
        const size_t equals = words[i].find('=');
        if (equals == std::string::npos)
            throw CException("line %d: '%s' is no key=value", line, words[i].c_str());
        const std::string key = words[i].substr(0, equals);
        const std::string value = words[i].substr(equals + 1);
        if (key == "frames")
            sprite.m_nFrames = int(BuildText::Number(value, line, 1, 256, "frames"));
        else if (key == "shape")
            sprite.m_Shape = value;
        else if (key == "color")
            sprite.m_Colour = ParseColour(value, line);
        else if (key == "edge")
        {
            sprite.m_Edge = ParseColour(value, line);
            sprite.m_bEdge = true;
        }
        else if (key == "lit")
        {
            sprite.m_Lit = ParseColour(value, line);
            sprite.m_bLit = true;
        }
        else if (key == "label")
            sprite.m_Label = value;
        else if (key == "fps")
            sprite.m_nFps = int(BuildText::Number(value, line, 0, 1000, "fps"));
        else if (key == "loops")
            sprite.m_nLoops = int(BuildText::Number(value, line, 0, 1000, "loops"));
        else if (key == "free_pixels")
            sprite.m_bFreePixels = BuildText::Number(value, line, 0, 1, "free_pixels") != 0;
        else if (key == "shade" && Among(SHADES, value))
            sprite.m_Shade = value;
        else if (key == "outline")
            sprite.m_fOutline = float(BuildText::Real(value, line, "outline"));
        else if (key == "shadow")
            sprite.m_nShadow = int(BuildText::Number(value, line, 0, 1, "shadow"));
        else if (key == "anim" && Among(ANIMS, value))
            sprite.m_Anim = value;
        else if (key == "cover" && Among(COVERS, value))
            sprite.m_Cover = value;
        else if (key == "ends" && value.find_first_not_of("lrtb") == std::string::npos)
            sprite.m_Ends = value;
        else if (key == "pose" && Among(POSES, value))
            sprite.m_Pose = value;
        else if (key == "mask" && value.size() == 8 && value.find_first_not_of("01") == std::string::npos)
            sprite.m_Mask = value;
        else if (key == "piece")
            sprite.m_nPiece = int(BuildText::Number(value, line, 0, 9, "piece"));
        else if (key == "shade" || key == "anim" || key == "cover" || key == "ends" || key == "pose" ||
                 key == "mask")
            throw CException("line %d: unknown %s '%s'", line, key.c_str(), value.c_str());
        else
            throw CException("line %d: unknown key '%s'", line, key.c_str());
    }
    const std::vector<std::string>& pictures = Paint::PictureShapes();
    if (!Among(SHAPES, sprite.m_Shape) && std::find(pictures.begin(), pictures.end(), sprite.m_Shape) == pictures.end())
        throw CException("line %d: unknown shape '%s'", line, sprite.m_Shape.c_str());
    if (sprite.m_Shape == "button" || sprite.m_Shape == "toggle")
        sprite.m_nFrames = 4;
    return sprite;
}

int Columns(const SSpriteStatement& sprite)
{
    return std::clamp(2048 / sprite.m_nWidth, 1, sprite.m_nFrames);
}

namespace Paint
{

namespace
{

float Length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

// Towards the light, from the top left.
const float LIGHT_X = -0.6f;
const float LIGHT_Y = -0.8f;

} // namespace

Shape Circle(float x, float y, float r)
{
    return [=](float px, float py) { return Length(px - x, py - y) - r; };
}

Shape Ellipse(float x, float y, float rx, float ry)
{
    const float small = std::min(rx, ry);
    return [=](float px, float py) { return (Length((px - x) / rx, (py - y) / ry) - 1.0f) * small; };
}

Shape Box(float x, float y, float hx, float hy, float r)
{
    r = std::min(r, std::min(hx, hy));
    return [=](float px, float py) {
        const float qx = std::fabs(px - x) - hx + r;
        const float qy = std::fabs(py - y) - hy + r;
        return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
    };
}

Shape Segment(float ax, float ay, float bx, float by, float r)
{
    return [=](float px, float py) {
        const float dx = bx - ax, dy = by - ay;
        const float length = dx * dx + dy * dy;
        const float t = length > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length, 0.0f, 1.0f) : 0.0f;
        return Length(px - ax - t * dx, py - ay - t * dy) - r;
    };
}

Shape Polygon(std::vector<float> points, float r)
{
    return [points = std::move(points), r](float px, float py) {
        const size_t n = points.size() / 2;
        float best = 1e9f;
        bool inside = false;
        for (size_t i = 0, j = n - 1; i < n; j = i++)
        {
            const float xi = points[2 * i], yi = points[2 * i + 1], xj = points[2 * j], yj = points[2 * j + 1];
            const float ex = xj - xi, ey = yj - yi;
            const float length = ex * ex + ey * ey;
            const float t = length > 0 ? std::clamp(((px - xi) * ex + (py - yi) * ey) / length, 0.0f, 1.0f) : 0.0f;
            best = std::min(best, Length(px - xi - t * ex, py - yi - t * ey));
            if ((yi > py) != (yj > py) && px < xi + (py - yi) * ex / ey)
                inside = !inside;
        }
        return (inside ? -best : best) - r;
    };
}

Shape Ring(float x, float y, float r, float thickness)
{
    return [=](float px, float py) { return std::fabs(Length(px - x, py - y) - r) - thickness * 0.5f; };
}

Shape Union(std::vector<Shape> shapes)
{
    return [shapes = std::move(shapes)](float px, float py) {
        float d = 1e9f;
        for (const Shape& shape : shapes)
            d = std::min(d, shape(px, py));
        return d;
    };
}

Shape Intersection(const Shape& a, const Shape& b)
{
    return [=](float px, float py) { return std::max(a(px, py), b(px, py)); };
}

Shape Difference(const Shape& a, const Shape& b)
{
    return [=](float px, float py) { return std::max(a(px, py), -b(px, py)); };
}

Shape Turned(const Shape& shape, float x, float y, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return [=](float px, float py) {
        const float dx = px - x, dy = py - y;
        return shape(x + dx * c + dy * s, y - dx * s + dy * c);
    };
}

Shape Mirrored(const Shape& shape)
{
    return [=](float px, float py) { return shape(-px, py); };
}

Shape Grown(const Shape& shape, float r)
{
    return [=](float px, float py) { return shape(px, py) - r; };
}

SColour Mix(const SColour& a, const SColour& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

SColour Times(const SColour& c, float factor)
{
    return {c.r * factor, c.g * factor, c.b * factor};
}

SStyle Lit(const SColour& colour, float gradient, float bevel, float width, float gloss)
{
    SStyle style;
    style.m_Colour = colour;
    style.m_fGradient = gradient;
    style.m_fBevel = bevel;
    style.m_fBevelWidth = width;
    style.m_fGloss = gloss;
    return style;
}

SStyle Edged(SStyle style, float width, const SColour& edge)
{
    style.m_fOutline = width;
    style.m_Edge = edge;
    return style;
}

CCanvas::CCanvas(int width, int height)
    : m_nWidth(width), m_nHeight(height), m_fUnit(std::max(0.5f, float(std::min(width, height)) * 0.5f)),
      m_Pixels(size_t(width) * size_t(height) * 4, 0.0f)
{
}

void CCanvas::SetView(float angle, float scale, float dx, float dy)
{
    m_fAngle = angle;
    m_fScale = scale;
    m_fDx = dx;
    m_fDy = dy;
}

// The distance in pixels from the pixel point (x, y) to the shape's edge, through the view.
float CCanvas::Distance(const Shape& shape, float x, float y) const
{
    float u = (x - float(m_nWidth) * 0.5f) / m_fUnit - m_fDx;
    float v = (y - float(m_nHeight) * 0.5f) / m_fUnit - m_fDy;
    if (m_fAngle != 0)
    {
        const float c = std::cos(m_fAngle), s = std::sin(m_fAngle);
        const float tu = u * c + v * s;
        v = -u * s + v * c;
        u = tu;
    }
    return shape(u / m_fScale, v / m_fScale) * m_fScale * m_fUnit;
}

void CCanvas::Blend(size_t at, const SColour& colour, float alpha)
{
    float* p = &m_Pixels[at * 4];
    const float keep = 1.0f - alpha;
    p[0] = colour.r * alpha + p[0] * keep;
    p[1] = colour.g * alpha + p[1] * keep;
    p[2] = colour.b * alpha + p[2] * keep;
    p[3] = alpha + p[3] * keep;
}

void CCanvas::Fill(const Shape& shape, const SStyle& style)
{
    const float feather = 1.0f + 2.0f * style.m_fSoft;
    // The distances first, block by block: a block whose centre lies farther outside than its
    // half diagonal is left out.
    const int block = 8;
    std::vector<float> distance(size_t(m_nWidth) * size_t(m_nHeight), 1e9f);
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (int by = 0; by < m_nHeight; by += block)
        for (int bx = 0; bx < m_nWidth; bx += block)
        {
            const float centre = Distance(shape, float(bx) + block * 0.5f, float(by) + block * 0.5f);
            if (centre > block * 0.75f + feather)
                continue;
            for (int y = by; y < std::min(by + block, m_nHeight); ++y)
                for (int x = bx; x < std::min(bx + block, m_nWidth); ++x)
                {
                    const float d = Distance(shape, float(x) + 0.5f, float(y) + 0.5f);
                    distance[size_t(y) * size_t(m_nWidth) + size_t(x)] = d;
                    if (d < 0)
                    {
                        left = std::min(left, float(x));
                        right = std::max(right, float(x + 1));
                        top = std::min(top, float(y));
                        bottom = std::max(bottom, float(y + 1));
                    }
                }
        }
    if (left > right)
    {
        left = right = float(m_nWidth) * 0.5f;
        top = bottom = float(m_nHeight) * 0.5f;
    }
    const float cx = (left + right) * 0.5f, cy = (top + bottom) * 0.5f;
    const float reach = std::max(1.0f, std::max(right - left, bottom - top) * 0.5f);
    // The gloss spot: towards the light from the centre.
    const float gx = cx + LIGHT_X * 0.38f * (right - left) * 0.5f;
    const float gy = cy + LIGHT_Y * 0.42f * (bottom - top) * 0.5f;
    const float grx = std::max(1.0f, 0.36f * (right - left) * 0.5f);
    const float gry = std::max(1.0f, 0.26f * (bottom - top) * 0.5f);
    const SColour shine = Mix(style.m_Colour, SColour{1, 1, 1}, 0.7f);
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
        {
            const size_t at = size_t(y) * size_t(m_nWidth) + size_t(x);
            const float d = distance[at];
            const float coverage = std::clamp(0.5f - d / feather, 0.0f, 1.0f);
            if (coverage <= 0)
                continue;
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float inner = -d;
            float shade = 1.0f + style.m_fGradient * ((px - cx) * LIGHT_X + (py - cy) * LIGHT_Y) / reach;
            if (style.m_fBevel != 0 && inner < style.m_fBevelWidth)
            {
                const float nx = Distance(shape, px + 0.5f, py) - Distance(shape, px - 0.5f, py);
                const float ny = Distance(shape, px, py + 0.5f) - Distance(shape, px, py - 0.5f);
                const float length = Length(nx, ny);
                if (length > 1e-4f)
                {
                    const float rim = 1.0f - std::max(inner, 0.0f) / style.m_fBevelWidth;
                    shade += style.m_fBevel * rim * (nx * LIGHT_X + ny * LIGHT_Y) / length;
                }
            }
            SColour colour = Times(style.m_Colour, shade);
            if (style.m_fGloss > 0)
            {
                const float q = Length((px - gx) / grx, (py - gy) / gry);
                const float spot = std::clamp((1.0f - q) / 0.6f, 0.0f, 1.0f);
                colour = Mix(colour, shine, style.m_fGloss * spot * spot * (3.0f - 2.0f * spot));
            }
            if (style.m_fOutline > 0)
                colour = Mix(colour, style.m_Edge, std::clamp(style.m_fOutline + 0.5f - inner, 0.0f, 1.0f));
            colour = {std::clamp(colour.r, 0.0f, 1.0f), std::clamp(colour.g, 0.0f, 1.0f),
                      std::clamp(colour.b, 0.0f, 1.0f)};
            Blend(at, colour, coverage * style.m_fAlpha);
        }
}

void CCanvas::Fill(const Shape& shape, const SColour& colour, float alpha)
{
    SStyle style = Lit(colour, 0, 0, 1);
    style.m_fAlpha = alpha;
    Fill(shape, style);
}

namespace
{

// The alpha of the pixels blurred by a box of `radius` pixels, twice (rows, then columns).
std::vector<float> Blurred(const std::vector<float>& alpha, int width, int height, int radius)
{
    std::vector<float> a = alpha, b(alpha.size());
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    if (x + k >= 0 && x + k < width)
                        sum += a[size_t(y) * size_t(width) + size_t(x + k)];
                b[size_t(y) * size_t(width) + size_t(x)] = sum / float(2 * radius + 1);
            }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    if (y + k >= 0 && y + k < height)
                        sum += b[size_t(y + k) * size_t(width) + size_t(x)];
                a[size_t(y) * size_t(width) + size_t(x)] = sum / float(2 * radius + 1);
            }
    }
    return a;
}

} // namespace

void CCanvas::Shadow(const Shape& shape, float dx, float dy, float blur, float alpha)
{
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
        {
            const float d = Distance(shape, float(x) + 0.5f - dx, float(y) + 0.5f - dy);
            const float a = alpha * std::clamp((blur - d) / (2.0f * blur), 0.0f, 1.0f);
            if (a > 0)
                Blend(size_t(y) * size_t(m_nWidth) + size_t(x), SColour{0, 0, 0}, a);
        }
}

void CCanvas::Glow(const Shape& shape, const SColour& colour, float radius, float alpha)
{
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
        {
            const float d = Distance(shape, float(x) + 0.5f, float(y) + 0.5f);
            const float t = std::clamp(1.0f - d / radius, 0.0f, 1.0f);
            if (t > 0)
                Blend(size_t(y) * size_t(m_nWidth) + size_t(x), colour, alpha * t * t);
        }
}

void CCanvas::Behind(const SColour& colour, float alpha, float grow, float dx, float dy, int blur)
{
    const int w = m_nWidth, h = m_nHeight;
    std::vector<float> cover(size_t(w) * size_t(h), 0.0f);
    const int reach = int(std::ceil(grow + 0.5f));
    const int ox = int(std::lround(dx)), oy = int(std::lround(dy));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            float best = 0;
            for (int ky = -reach; ky <= reach; ++ky)
                for (int kx = -reach; kx <= reach; ++kx)
                {
                    const int sx = x - ox + kx, sy = y - oy + ky;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                        continue;
                    const float a = m_Pixels[(size_t(sy) * size_t(w) + size_t(sx)) * 4 + 3];
                    const float near =
                        kx == 0 && ky == 0 ? 1.0f : std::clamp(grow + 0.5f - Length(float(kx), float(ky)), 0.0f, 1.0f);
                    best = std::max(best, std::min(a, near));
                }
            cover[size_t(y) * size_t(w) + size_t(x)] = best;
        }
    if (blur > 0)
        cover = Blurred(cover, w, h, blur);
    for (size_t i = 0; i < cover.size(); ++i)
    {
        float* p = &m_Pixels[i * 4];
        const float a = cover[i] * alpha * (1.0f - p[3]);
        p[0] += colour.r * a;
        p[1] += colour.g * a;
        p[2] += colour.b * a;
        p[3] += a;
    }
}

void CCanvas::Gradient(const SColour& top, const SColour& bottom, float from, float to)
{
    for (int y = 0; y < m_nHeight; ++y)
    {
        const float t = std::clamp(((float(y) + 0.5f) / float(m_nHeight) - from) / std::max(to - from, 1e-3f), 0.0f, 1.0f);
        const SColour c = Mix(top, bottom, t * t * (3 - 2 * t));
        for (int x = 0; x < m_nWidth; ++x)
            Blend(size_t(y) * size_t(m_nWidth) + size_t(x), c, 1);
    }
}

void CCanvas::Light(float factor)
{
    for (size_t i = 0; i < m_Pixels.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            m_Pixels[i + c] = std::min(m_Pixels[i + c] * factor, m_Pixels[i + 3]);
}

void CCanvas::CopyTo(SPicture& picture, int left, int top) const
{
    auto byte = [](float value) { return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
        {
            const float* p = &m_Pixels[(size_t(y) * size_t(m_nWidth) + size_t(x)) * 4];
            uint8_t* q = &picture.m_Pixels[(size_t(top + y) * size_t(picture.m_nWidth) + size_t(left + x)) * 4];
            const uint8_t alpha = byte(p[3]);
            if (alpha == 0)
            {
                q[0] = q[1] = q[2] = q[3] = 0;
                continue;
            }
            q[0] = byte(p[0] / p[3]);
            q[1] = byte(p[1] / p[3]);
            q[2] = byte(p[2] / p[3]);
            q[3] = alpha;
        }
}

} // namespace Paint

namespace
{

using namespace Paint;

void Put(SPicture& picture, int x, int y, SColour c, float alpha)
{
    if (x < 0 || y < 0 || x >= picture.m_nWidth || y >= picture.m_nHeight)
        return;
    uint8_t* p = &picture.m_Pixels[(size_t(y) * size_t(picture.m_nWidth) + size_t(x)) * 4];
    auto byte = [](float value) { return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); };
    p[0] = byte(c.r);
    p[1] = byte(c.g);
    p[2] = byte(c.b);
    p[3] = byte(alpha);
}

// The label centred on the frame whose top-left corner is (left, top), white on a dark shadow.
void DrawLabel(SPicture& picture, const SSpriteStatement& sprite, int left, int top, int shift, const GlyphMap& glyphs,
               const SColour& ink)
{
    if (sprite.m_Label.empty())
        return;
    const int length = int(sprite.m_Label.size());
    const int scale = std::max(1, std::min(sprite.m_nHeight / 12, sprite.m_nWidth / (length * 6 + 4)));
    const int x0 = left + (sprite.m_nWidth - length * 6 * scale) / 2 + shift;
    const int y0 = top + (sprite.m_nHeight - 7 * scale) / 2 + shift;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < length; ++i)
        {
            const char c = sprite.m_Label[size_t(i)] == '_' ? ' ' : sprite.m_Label[size_t(i)];
            const auto glyph = glyphs.find(char16_t(uint8_t(c)));
            if (glyph == glyphs.end())
                continue;
            for (size_t row = 0; row < glyph->second.size(); ++row)
                for (size_t column = 0; column < glyph->second[row].size(); ++column)
                    if (glyph->second[row][column] == '#')
                        for (int dy = 0; dy < scale; ++dy)
                            for (int dx = 0; dx < scale; ++dx)
                                Put(picture, x0 + (i * 6 + int(column)) * scale + dx + (pass ? 0 : 1),
                                    y0 + int(row) * scale + dy + (pass ? 0 : 1), pass ? ink : SColour{0, 0, 0}, 1.0f);
        }
}

// The shape of a plain statement over the frame, its frames turned by `turn` (a quarter turn over
// the animation) in the frame's own proportions.
Shape PlainShape(const SSpriteStatement& sprite, const CCanvas& canvas, float turn)
{
    const float hw = canvas.HalfWidth(), hh = canvas.HalfHeight();
    const float px = 1.0f / canvas.Unit();
    const float m = 1.5f * px;
    const std::string& s = sprite.m_Shape;
    Shape shape;
    if (s == "ellipse")
        shape = Ellipse(0, 0, hw - m, hh - m);
    else if (s == "diamond")
        shape = Polygon({0, -hh + m, hw - m, 0, 0, hh - m, -hw + m, 0});
    else if (s == "triangle")
        shape = Polygon({0, -0.9f * hh + 2 * px, 0.9f * hw - 2 * px, 0.9f * hh - 2 * px, -0.9f * hw + 2 * px,
                         0.9f * hh - 2 * px},
                        1.5f * px);
    else if (s == "star")
    {
        std::vector<float> points;
        const float outer = std::min(hw, hh) - m;
        for (int k = 0; k < 10; ++k)
        {
            const float a = -1.5707963f + float(k) * 0.62831853f;
            const float r = k % 2 ? outer * 0.47f : outer;
            points.push_back(r * std::cos(a));
            points.push_back(r * std::sin(a) + 0.06f * outer);
        }
        shape = Polygon(points, px);
    }
    else if (s == "hex")
    {
        std::vector<float> points;
        for (int k = 0; k < 6; ++k)
        {
            const float a = -1.5707963f + float(k) * 1.0471976f;
            points.push_back((hw - m) * std::cos(a));
            points.push_back((hh - m) * std::sin(a));
        }
        shape = Polygon(points, 0.5f * px);
    }
    else if (s == "heart")
    {
        const float r = hh - m;
        shape = Union({Circle(-0.45f * r, -0.28f * r, 0.5f * r), Circle(0.45f * r, -0.28f * r, 0.5f * r),
                       Polygon({-0.9f * r, -0.12f * r, 0.9f * r, -0.12f * r, 0, 0.98f * r}, 0.04f * r)});
    }
    else if (s == "square")
        shape = Box(0, 0, 0.84f * (hh - m), 0.84f * (hh - m), 0.28f);
    else if (s == "cross")
        shape = Union({Box(0, 0, 0.3f * hw, 0.9f * hh, 2 * px), Box(0, 0, 0.9f * hw, 0.3f * hh, 2 * px)});
    else if (s == "ring")
        shape = Difference(Ellipse(0, 0, hw - m, hh - m), Ellipse(0, 0, 0.6f * hw, 0.6f * hh));
    else if (s == "arrow")
    {
        // A pointer whose tip is the frame's top-left corner.
        const std::vector<float> tip = {1, 1, 1, 19, 6, 14.5f, 9.5f, 22, 13, 20.5f, 9.5f, 13.5f, 16, 13.5f};
        std::vector<float> points;
        const float fit = float(canvas.Width()) / 24.0f;
        for (size_t i = 0; i < tip.size(); i += 2)
        {
            points.push_back((tip[i] * fit) * px - hw);
            points.push_back((tip[i + 1] * fit) * px - hh);
        }
        shape = Polygon(points, 0.3f * px);
    }
    else if (s == "ground")
        shape = Box(0, hh * 2.0f / 3.0f, hw, hh / 3.0f);
    else if (s == "glyph")
        shape = [](float, float) { return 1e9f; };
    else
    {
        // Boxes: full-screen pictures keep square corners; buttons and bars are rounded.
        float r = 0;
        if (s == "button" || s == "toggle")
            r = std::min(hh * 0.5f, 9.0f * px);
        else if (s == "bar")
            r = std::min(hh, 4.0f * px);
        else if (canvas.Width() < 256 || canvas.Height() < 256)
            r = std::min(std::min(hw, hh) * 0.25f, 6.0f * px);
        shape = Box(0, 0, hw, hh, r);
    }
    if (turn == 0)
        return shape;
    const float c = std::cos(turn), sn = std::sin(turn);
    return [=](float x, float y) {
        const float u = x / hw, v = y / hh;
        return shape((u * c + v * sn) * hw, (-u * sn + v * c) * hh);
    };
}

SStyle StyleOf(const SSpriteStatement& sprite, const SColour& colour)
{
    SStyle style;
    style.m_Colour = colour;
    if (sprite.m_Shade == "flat")
    {
        style.m_fBevel = 0;
        style.m_fGradient = 0;
    }
    else if (sprite.m_Shade == "ball")
    {
        style.m_fBevel = 0.3f;
        style.m_fBevelWidth = 4;
        style.m_fGradient = 0.45f;
        style.m_fGloss = 0.75f;
    }
    return style;
}

// A toggle's lamp at the left end of the frame: hollow and dark while off, filled bright and
// glowing while on.
void DrawLamp(CCanvas& canvas, const SSpriteStatement& sprite, bool on, const SColour& face)
{
    const float px = 1.0f / canvas.Unit();
    const float size = float(std::max(4, std::min(sprite.m_nHeight - 12, 16))) * px;
    const float x = -canvas.HalfWidth() + 8 * px + size * 0.5f;
    const Shape lamp = Box(x, 0, size * 0.5f, size * 0.5f, 3 * px);
    const SColour bright = {std::min(1.0f, face.r * 1.8f + 0.35f), std::min(1.0f, face.g * 1.8f + 0.35f),
                            std::min(1.0f, face.b * 1.8f + 0.35f)};
    if (on)
        canvas.Glow(lamp, bright, 4 * px * canvas.Unit(), 0.5f);
    SStyle style;
    style.m_Colour = on ? bright : Times(face, 0.25f);
    style.m_fOutline = 2;
    style.m_Edge = sprite.m_Edge;
    style.m_fBevel = on ? 0.3f : -0.3f;
    canvas.Fill(lamp, style);
}

// A plain statement's frame: its shape lit from the top left with its edge as outline; buttons
// and toggles in their four states.
void PaintPlain(CCanvas& canvas, const SSpriteStatement& sprite, int frame)
{
    const bool toggle = sprite.m_Shape == "toggle";
    const bool button = sprite.m_Shape == "button" || toggle;
    const float phase = float(frame) / float(sprite.m_nFrames);
    const float pi = 3.14159265f;
    // Buttons: normal, hovered (lighter), pressed (darker, sunk), disabled (grey); toggles: off,
    // off hovered, on (lit in their own colour), disabled; other plain sprites pulse and turn
    // through their frames unless their animation is named.
    const bool turning = !button && sprite.m_nFrames > 1 && sprite.m_Cover.empty() &&
                         (sprite.m_Anim.empty() || sprite.m_Anim == "turn");
    float light = turning ? 1.0f + 0.25f * std::sin(2.0f * pi * phase) : 1.0f;
    SColour colour = sprite.m_Colour;
    // A figure lit as a ball is edged in a darker shade of its own colour unless told otherwise.
    SColour edge = !sprite.m_bEdge && sprite.m_Shade == "ball" ? Times(colour, 0.42f) : sprite.m_Edge;
    bool sunk = false;
    if (button && frame == 1)
        light = 1.3f;
    if (button && frame == 2)
    {
        light = toggle ? 1.0f : 0.7f;
        sunk = !toggle;
    }
    if (toggle && frame == 2)
        colour = sprite.m_Lit;
    if (button && frame == 3)
    {
        const float grey = (colour.r + colour.g + colour.b) / 3.0f;
        colour = {grey, grey, grey};
        const float edgeGrey = (edge.r + edge.g + edge.b) / 3.0f;
        edge = {edgeGrey, edgeGrey, edgeGrey};
    }
    const Shape shape = PlainShape(sprite, canvas, turning ? 0.5f * pi * phase : 0.0f);
    SStyle style = StyleOf(sprite, Times(colour, light));
    // The move hint's frames keep to the figure's own colour and its edge: no gloss.
    if (sprite.m_Anim == "glow")
        style.m_fGloss = 0;
    style.m_Edge = edge;
    style.m_fOutline = sprite.m_fOutline >= 0 ? sprite.m_fOutline : 2.0f;
    if (button)
    {
        style.m_fBevel = sunk ? -0.45f : 0.45f;
        style.m_fBevelWidth = 4;
        style.m_fGradient = sunk ? -0.15f : 0.3f;
    }
    if (sprite.m_nShadow == 1)
        canvas.Shadow(shape);
    if (sprite.m_Shape == "frame")
    {
        // A translucent pane in a solid rim.
        SStyle pane = style;
        pane.m_fAlpha = 0.35f;
        pane.m_fOutline = 0;
        pane.m_fBevel = 0;
        canvas.Fill(shape, pane);
        const float rim = std::max(style.m_fOutline, 1.0f) / canvas.Unit();
        SStyle border = style;
        border.m_Colour = edge;
        border.m_fOutline = 0;
        border.m_fBevelWidth = 2;
        canvas.Fill(Difference(shape, Grown(shape, -rim)), border);
    }
    else
        canvas.Fill(shape, style);
    if (toggle)
        DrawLamp(canvas, sprite, frame == 2, colour);
}

// The named animation of frame `frame`: the view it sets, and its light afterwards.
float Animate(CCanvas& canvas, const SSpriteStatement& sprite, int frame)
{
    const float pi = 3.14159265f;
    const float phase = float(frame) / float(std::max(1, sprite.m_nFrames));
    // Started off the wave's peaks: no two neighbouring frames of a short animation match.
    const float wave = std::sin(2.0f * pi * (phase + 0.07f));
    const float hump = std::sin(pi * phase);
    const std::string& anim = sprite.m_Anim;
    if (anim == "pulse")
    {
        canvas.SetView(0, 1.0f + 0.08f * wave, 0, 0);
        return 1.0f + 0.2f * wave;
    }
    if (anim == "bounce")
    {
        canvas.SetView(0, 1.0f + 0.12f * hump, 0, -0.12f * hump);
        return 1.0f + 0.18f * hump;
    }
    if (anim == "spin")
        canvas.SetView(2.0f * pi * phase, 1, 0, 0);
    if (anim == "sway")
        canvas.SetView(0.45f * wave, 1, 0, 0);
    if (anim == "glow")
        canvas.SetView(0, 1.0f + 0.06f * hump, 0, 0);
    return 1.0f;
}

} // namespace

SPicture Draw(const SSpriteStatement& sprite, const GlyphMap& glyphs)
{
    const int columns = Columns(sprite);
    const int rows = (sprite.m_nFrames + columns - 1) / columns;
    SPicture picture;
    picture.m_nWidth = columns * sprite.m_nWidth;
    picture.m_nHeight = rows * sprite.m_nHeight;
    picture.m_Pixels.assign(size_t(picture.m_nWidth) * size_t(picture.m_nHeight) * 4, 0);
    const bool button = sprite.m_Shape == "button" || sprite.m_Shape == "toggle";
    const std::vector<std::string>& pictures = PictureShapes();
    const bool composed = std::find(pictures.begin(), pictures.end(), sprite.m_Shape) != pictures.end();
    for (int f = 0; f < sprite.m_nFrames; ++f)
    {
        const int left = (f % columns) * sprite.m_nWidth;
        const int top = (f / columns) * sprite.m_nHeight;
        CCanvas canvas(sprite.m_nWidth, sprite.m_nHeight);
        const float light = Animate(canvas, sprite, f);
        if (composed)
            PaintPicture(canvas, sprite, f);
        else
            PaintPlain(canvas, sprite, f);
        if (!sprite.m_Cover.empty())
        {
            canvas.SetView(0, 1, 0, 0);
            PaintCover(canvas, sprite, f);
        }
        if (light != 1.0f)
            canvas.Light(light);
        if (sprite.m_Anim == "glow")
        {
            const float hump = std::sin(3.14159265f * float(f) / float(sprite.m_nFrames));
            canvas.Behind(sprite.m_Edge, 0.45f + 0.4f * hump, 1.5f + 1.5f * hump, 0, 0, 1);
        }
        canvas.CopyTo(picture, left, top);
        DrawLabel(picture, sprite, left, top, button && sprite.m_Shape == "button" && f == 2 ? 1 : 0, glyphs,
                  button && f == 3 ? SColour{0.6f, 0.6f, 0.6f} : SColour{1, 1, 1});
    }
    return picture;
}

} // namespace DataGen
