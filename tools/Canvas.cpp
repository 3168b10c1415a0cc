/*
 * Paints the builders' pictures in floating point. Shapes are signed distance functions: negative
 * inside, positive outside, zero on the edge. They are built by Circle, Box, Segment and the rest,
 * and combined by Union, Difference and Turned. CCanvas maps pixel points into shape space through
 * its view in Distance, finds the pixels near a shape block by block in Distances, and Fill turns
 * distance into anti-aliased cover. The pixels are premultiplied RGBA floats, mixed by Blend, and
 * CopyInto turns them into straight-alpha bytes. Shadow, Glow, Behind and Light each sweep the
 * whole canvas. CPixelText draws pixel-font glyphs, with their cover found by 4 x 4 samples per
 * pixel.
 */
#include "tools/Canvas.h"

#include "engine/core/Exception.h"
#include "tools/FontBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Paint
{

// 0xFF8000 gives r 1, g 128/255 (about 0.502) and b 0, with alpha passed through.
SColour Hex(unsigned rgb, float alpha)
{
    return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f, alpha};
}

SColour ParseColour(const std::string& text, int line)
{
    // Exactly six hex digits are required, so "#ff0000" and "fff" are both rejected; the strtoul
    // call after this check cannot fail.
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw Engine::CException("line %d: colour '%s' is not rrggbb", line, text.c_str());
    return Hex(unsigned(std::strtoul(text.c_str(), nullptr, 16)));
}

SColour Mix(const SColour& from, const SColour& to, float t)
{
    // t is clamped so a gradient keeps its end colours beyond its two ends.
    t = std::clamp(t, 0.0f, 1.0f);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

SColour Shade(const SColour& colour, float factor)
{
    // Only r, g and b are scaled. Factors above 1 can push them past 1, which Fill clamps
    // afterwards.
    return {colour.r * factor, colour.g * factor, colour.b * factor, colour.a};
}

SColour WithAlpha(const SColour& colour, float alpha)
{
    return {colour.r, colour.g, colour.b, alpha};
}

Colouring Solid(const SColour& colour)
{
    return [colour](float, float) { return colour; };
}

Colouring Vertical(float y0, const SColour& top, float y1, const SColour& bottom)
{
    // The 1e-3 floor keeps a gradient with y0 equal to y1 from dividing by zero; it becomes a
    // sharp step instead.
    return [=](float, float y) { return Mix(top, bottom, (y - y0) / std::max(1e-3f, y1 - y0)); };
}

Colouring Horizontal(float x0, const SColour& left, float x1, const SColour& right)
{
    return [=](float x, float) { return Mix(left, right, (x - x0) / std::max(1e-3f, x1 - x0)); };
}

Colouring Radial(float cx, float cy, float radius, const SColour& centre, const SColour& edge)
{
    return [=](float x, float y) {
        // t is the distance from the centre over the radius, so points beyond the radius get the
        // edge colour.
        return Mix(centre, edge, std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / std::max(1e-3f, radius));
    };
}

namespace
{

float Hash(int x, int y, unsigned seed)
{
    // Multiplying and xor-shifting the lattice point gives a repeatable value in [0, 1] for each
    // (x, y, seed).
    unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float SmoothStep(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

float Length(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

// Towards the light, from the top left.
const float LIGHT_X = -0.6f;
// The vector (-0.6, -0.8) has length 1. A dot product with it is positive on the top-left side of
// a centre and negative on the bottom-right side.
const float LIGHT_Y = -0.8f;

} // namespace

float Noise(float x, float y, float cell, unsigned seed)
{
    // Value noise: random values sit at lattice points `cell` apart and are blended with
    // smoothstep weights. For x = 2.5 * cell, i is 2 and fu is SmoothStep(0.5) = 0.5.
    const float u = x / cell, v = y / cell;
    const int i = int(std::floor(u)), j = int(std::floor(v));
    const float fu = SmoothStep(u - float(i)), fv = SmoothStep(v - float(j));
    const float top = Hash(i, j, seed) + (Hash(i + 1, j, seed) - Hash(i, j, seed)) * fu;
    const float bottom = Hash(i, j + 1, seed) + (Hash(i + 1, j + 1, seed) - Hash(i, j + 1, seed)) * fu;
    return top + (bottom - top) * fv;
}

Shape Circle(float x, float y, float r)
{
    return [=](float px, float py) { return Length(px - x, py - y) - r; };
}

Shape Ellipse(float x, float y, float rx, float ry)
{
    const float small = std::min(rx, ry);
    // The distance of the unit circle is scaled back by the smaller radius. It is exact for a
    // circle, only close for a flat ellipse, and always has the right sign.
    return [=](float px, float py) { return (Length((px - x) / rx, (py - y) / ry) - 1.0f) * small; };
}

Shape Box(float x, float y, float hx, float hy, float r)
{
    // The corner radius is capped at the shorter half side. qx and qy are how far past the inner,
    // unrounded box the point lies, so inside points give the larger of the two, a negative
    // number.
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
        // t projects the point onto the segment and is clamped to its ends. A zero-length segment
        // measures from its first point.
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
        // j trails i, so the loop visits every edge, including the closing one from the last point
        // to the first. CCanvas::Polygon only calls this with three or more points.
        for (size_t i = 0, j = n - 1; i < n; j = i++)
        {
            const float xi = points[2 * i], yi = points[2 * i + 1], xj = points[2 * j], yj = points[2 * j + 1];
            const float ex = xj - xi, ey = yj - yi;
            const float length = ex * ex + ey * ey;
            const float t = length > 0 ? std::clamp(((px - xi) * ex + (py - yi) * ey) / length, 0.0f, 1.0f) : 0.0f;
            best = std::min(best, Length(px - xi - t * ex, py - yi - t * ey));
            // Even-odd rule: each edge crossed by a ray from the point towards +x flips inside.
            // The edge's ends lie on opposite sides of py, so ey is never zero here.
            if ((yi > py) != (yj > py) && px < xi + (py - yi) * ex / ey)
                inside = !inside;
        }
        // The distance to the nearest edge takes its sign from the crossing count; r then grows or
        // shrinks the outline.
        return (inside ? -best : best) - r;
    };
}

Shape Ring(float x, float y, float r, float thickness)
{
    // The distance to the circle line becomes a band `thickness` wide, centred on radius r.
    return [=](float px, float py) { return std::fabs(Length(px - x, py - y) - r) - thickness * 0.5f; };
}

Shape Union(std::vector<Shape> shapes)
{
    return [shapes = std::move(shapes)](float px, float py) {
        // The nearest of all distances forms the union; an empty list gives 1e9 everywhere and so
        // draws nothing.
        float d = 1e9f;
        for (const Shape& shape : shapes)
            d = std::min(d, shape(px, py));
        return d;
    };
}

Shape Intersection(const Shape& a, const Shape& b)
{
    // The larger distance forms the intersection. Difference takes the intersection with b
    // negated, which is everything outside b.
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
        // The point is turned back by `angle` about (x, y), so the shape appears turned by
        // `angle`.
        return shape(x + dx * c + dy * s, y - dx * s + dy * c);
    };
}

Shape Mirrored(const Shape& shape)
{
    // Mirrors about x = 0 of the shape's own coordinates, not about the shape's centre.
    return [=](float px, float py) { return shape(-px, py); };
}

Shape Grown(const Shape& shape, float r)
{
    // Subtracting r moves the edge outwards by r; a negative r shrinks the shape.
    return [=](float px, float py) { return shape(px, py) - r; };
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
    : m_nWidth(width), m_nHeight(height), m_Pixels(size_t(width) * size_t(height) * 4, 0.0f)
{
}

CCanvas CCanvas::Frame(int width, int height)
{
    CCanvas canvas(width, height);
    canvas.m_fUnit = std::max(0.5f, float(std::min(width, height)) * 0.5f);
    canvas.m_fOriginX = float(width) * 0.5f;
    canvas.m_fOriginY = float(height) * 0.5f;
    return canvas;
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
    // The pixel point is moved into shape space: the origin is subtracted, the result is divided
    // by the unit, the view offset is removed, it is turned, and it is divided by the scale. The
    // result is multiplied by scale times unit, so the returned distance is in pixels.
    float u = (x - m_fOriginX) / m_fUnit - m_fDx;
    float v = (y - m_fOriginY) / m_fUnit - m_fDy;
    if (m_fAngle != 0)
    {
        const float c = std::cos(m_fAngle), s = std::sin(m_fAngle);
        const float tu = u * c + v * s;
        v = -u * s + v * c;
        u = tu;
    }
    return shape(u / m_fScale, v / m_fScale) * m_fScale * m_fUnit;
}

CCanvas::SDistances CCanvas::Distances(const Shape& shape, float feather) const
{
    // Block by block: a block whose centre lies farther outside than its half diagonal is left out.
    const int block = 8;
    // Blocks are 8 x 8. A pixel lies at most about 5.7 pixels from its block's centre. A centre
    // more than 6 + feather outside therefore leaves every pixel of that block beyond the feather,
    // assuming the distance grows no faster than one pixel per pixel.
    const int columns = (m_nWidth + block - 1) / block, rows = (m_nHeight + block - 1) / block;
    std::vector<char> near(size_t(columns) * size_t(rows), 0);
    int left = columns, top = rows, right = -1, bottom = -1;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
        {
            const float centre = Distance(shape, float(column * block) + block * 0.5f, float(row * block) + block * 0.5f);
            if (centre > block * 0.75f + feather)
                continue;
            near[size_t(row) * size_t(columns) + size_t(column)] = 1;
            left = std::min(left, column), right = std::max(right, column);
            top = std::min(top, row), bottom = std::max(bottom, row);
        }
    SDistances distances;
    // When no block lies near the shape, a default SDistances comes back with no values.
    if (right < 0)
        return distances;
    distances.m_nLeft = left * block;
    distances.m_nTop = top * block;
    distances.m_nRight = std::min(m_nWidth, (right + 1) * block);
    distances.m_nBottom = std::min(m_nHeight, (bottom + 1) * block);
    // Pixels of skipped blocks inside the bounding box keep 1e9 and read as far outside.
    distances.m_Values.assign(size_t(distances.m_nRight - distances.m_nLeft) *
                                  size_t(distances.m_nBottom - distances.m_nTop),
                              1e9f);
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column)
            if (near[size_t(row) * size_t(columns) + size_t(column)])
                for (int y = row * block; y < std::min((row + 1) * block, m_nHeight); ++y)
                    for (int x = column * block; x < std::min((column + 1) * block, m_nWidth); ++x)
                        distances.m_Values[size_t(y - distances.m_nTop) * size_t(distances.m_nRight - distances.m_nLeft) +
                                           size_t(x - distances.m_nLeft)] =
                            Distance(shape, float(x) + 0.5f, float(y) + 0.5f);
    return distances;
}

void CCanvas::Blend(int x, int y, const SColour& colour, float cover)
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return;
    // The cover is clamped to [0, 1] and weighted by the colour's own alpha; nothing at all is
    // drawn at zero.
    const float alpha = std::clamp(cover, 0.0f, 1.0f) * colour.a;
    if (alpha <= 0)
        return;
    float* p = &m_Pixels[(size_t(y) * size_t(m_nWidth) + size_t(x)) * 4];
    const float keep = 1.0f - alpha;
    // Premultiplied "over": the new pixel is the source times alpha plus the old pixel times (1 -
    // alpha), alpha channel included.
    p[0] = colour.r * alpha + p[0] * keep;
    p[1] = colour.g * alpha + p[1] * keep;
    p[2] = colour.b * alpha + p[2] * keep;
    p[3] = alpha + p[3] * keep;
}

SColour CCanvas::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return {0, 0, 0, 0};
    const float* p = &m_Pixels[(size_t(y) * size_t(m_nWidth) + size_t(x)) * 4];
    if (p[3] <= 0)
        return {0, 0, 0, 0};
    // The colour is divided by alpha to undo the premultiplication. A fully clear pixel returns
    // transparent black rather than dividing by zero.
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

void CCanvas::Fill(const Shape& shape, const SStyle& style)
{
    // The feather is the width of the edge ramp. With m_fSoft at 0, cover 0.5 - d gives half cover
    // on the edge and full cover 0.5 pixels inside; soft edges spread the ramp wider.
    const float feather = 1.0f + 2.0f * style.m_fSoft;
    const SDistances distances = Distances(shape, feather);
    // The box of the pixels inside the shape: the light and the gloss follow it.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    // The light and the gloss are placed from the box of pixels that lie inside the shape. An
    // empty shape falls back to the canvas centre so the numbers stay finite.
    for (int y = distances.m_nTop; y < distances.m_nBottom; ++y)
        for (int x = distances.m_nLeft; x < distances.m_nRight; ++x)
            if (distances.At(x, y) < 0)
            {
                left = std::min(left, float(x));
                right = std::max(right, float(x + 1));
                top = std::min(top, float(y));
                bottom = std::max(bottom, float(y + 1));
            }
    if (left > right)
    {
        left = right = float(m_nWidth) * 0.5f;
        top = bottom = float(m_nHeight) * 0.5f;
    }
    const float cx = (left + right) * 0.5f, cy = (top + bottom) * 0.5f;
    // reach is half the larger side, so the gradient term runs from about -m_fGradient to
    // +m_fGradient across the shape along the light's direction.
    const float reach = std::max(1.0f, std::max(right - left, bottom - top) * 0.5f);
    // The gloss spot: towards the light from the centre.
    const float gx = cx + LIGHT_X * 0.38f * (right - left) * 0.5f;
    const float gy = cy + LIGHT_Y * 0.42f * (bottom - top) * 0.5f;
    const float grx = std::max(1.0f, 0.36f * (right - left) * 0.5f);
    const float gry = std::max(1.0f, 0.26f * (bottom - top) * 0.5f);
    const SColour shine = Mix(style.m_Colour, SColour{1, 1, 1}, 0.7f);
    for (int y = distances.m_nTop; y < distances.m_nBottom; ++y)
        for (int x = distances.m_nLeft; x < distances.m_nRight; ++x)
        {
            const float d = distances.At(x, y);
            const float coverage = std::clamp(0.5f - d / feather, 0.0f, 1.0f);
            if (coverage <= 0)
                continue;
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float inner = -d;
            float shade = 1.0f + style.m_fGradient * ((px - cx) * LIGHT_X + (py - cy) * LIGHT_Y) / reach;
            // The bevel applies only within m_fBevelWidth of the edge. The outward normal comes
            // from central differences of the distance. Rim is 1 at the edge and falls to 0 at the
            // bevel width, so edges that face the light brighten and the others darken.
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
            SColour colour = Shade(style.m_Colour, shade);
            if (style.m_fGloss > 0)
            {
                const float q = Length((px - gx) / grx, (py - gy) / gry);
                const float spot = std::clamp((1.0f - q) / 0.6f, 0.0f, 1.0f);
                // The spot's strength is eased by smoothstep before the colour is mixed towards
                // white.
                colour = Mix(colour, shine, style.m_fGloss * spot * spot * (3.0f - 2.0f * spot));
            }
            if (style.m_fOutline > 0)
                colour = Mix(colour, style.m_Edge, std::clamp(style.m_fOutline + 0.5f - inner, 0.0f, 1.0f));
            // The shading and bevel can push channels outside [0, 1], so they are clamped before
            // blending.
            colour = {std::clamp(colour.r, 0.0f, 1.0f), std::clamp(colour.g, 0.0f, 1.0f),
                      std::clamp(colour.b, 0.0f, 1.0f), colour.a};
            Blend(x, y, colour, coverage * style.m_fAlpha);
        }
}

void CCanvas::Fill(const Shape& shape, const SColour& colour, float alpha)
{
    // Lit with no gradient, bevel or gloss gives a flat fill.
    SStyle style = Lit(colour, 0, 0, 1);
    style.m_fAlpha = alpha;
    Fill(shape, style);
}

void CCanvas::Fill(const Shape& shape, const Colouring& colouring)
{
    Fill(shape, colouring, 0, 0, float(m_nWidth), float(m_nHeight));
}

void CCanvas::Fill(const Shape& shape, const Colouring& colouring, float left, float top, float right, float bottom)
{
    // The region is widened by 1 to 2 pixels because edge pixels just outside the bounds still get
    // partial cover.
    const SDistances distances = Distances(shape, 1.0f);
    const int x0 = std::max(distances.m_nLeft, int(std::floor(left)) - 1);
    const int x1 = std::min(distances.m_nRight, int(std::ceil(right)) + 2);
    const int y0 = std::max(distances.m_nTop, int(std::floor(top)) - 1);
    const int y1 = std::min(distances.m_nBottom, int(std::ceil(bottom)) + 2);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            // Cover is 0.5 minus the distance, so a pixel centred on the edge gets half. Blend
            // clamps values above 1.
            const float cover = 0.5f - distances.At(x, y);
            if (cover > 0)
                Blend(x, y, colouring(float(x) + 0.5f, float(y) + 0.5f), cover);
        }
}

namespace
{

// The alpha of the pixels blurred by a box of `radius` pixels, twice (rows, then columns).
std::vector<float> Blurred(const std::vector<float>& alpha, int width, int height, int radius)
{
    // Each pass is a separable box blur, rows then columns, and two passes smooth it into a
    // bell-like fall-off. Pixels beyond the border count as zero, so alpha fades towards the
    // edges.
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
            // Sampling at the point minus the offset moves the shadow by (dx, dy). Alpha runs from
            // full at blur inside the edge to zero at blur outside, and is half on the edge.
            const float d = Distance(shape, float(x) + 0.5f - dx, float(y) + 0.5f - dy);
            const float a = alpha * std::clamp((blur - d) / (2.0f * blur), 0.0f, 1.0f);
            if (a > 0)
                Blend(x, y, SColour{0, 0, 0}, a);
        }
}

void CCanvas::Glow(const Shape& shape, const SColour& colour, float radius, float alpha)
{
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
        {
            const float d = Distance(shape, float(x) + 0.5f, float(y) + 0.5f);
            // Full inside the shape, then fading by the square of 1 - d/radius to nothing at
            // radius pixels out.
            const float t = std::clamp(1.0f - d / radius, 0.0f, 1.0f);
            if (t > 0)
                Blend(x, y, colour, alpha * t * t);
        }
}

void CCanvas::Behind(const SColour& colour, float alpha, float grow, float dx, float dy, int blur)
{
    const int w = m_nWidth, h = m_nHeight;
    std::vector<float> cover(size_t(w) * size_t(h), 0.0f);
    // The outline is the canvas's own alpha, dilated by `grow` pixels and moved by the rounded
    // (dx, dy).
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
        // The factor (1 - p[3]) lays the colour under what is already drawn, leaving opaque pixels
        // unchanged.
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
        // from and to are fractions of the height. Outside them t is clamped, and between them
        // smoothstep eases the mix.
        const float t = std::clamp(((float(y) + 0.5f) / float(m_nHeight) - from) / std::max(to - from, 1e-3f), 0.0f, 1.0f);
        const SColour c = Mix(top, bottom, t * t * (3 - 2 * t));
        for (int x = 0; x < m_nWidth; ++x)
            Blend(x, y, c, 1);
    }
}

void CCanvas::Light(const std::function<float(float x, float y)>& factor)
{
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
        {
            float* p = &m_Pixels[(size_t(y) * size_t(m_nWidth) + size_t(x)) * 4];
            const float f = factor(float(x) + 0.5f, float(y) + 0.5f);
            // Colours are capped at alpha so that the premultiplied value, divided by alpha, still
            // stays at or below 1.
            for (size_t c = 0; c < 3; ++c)
                p[c] = std::min(p[c] * f, p[3]);
        }
}

// Outside a straight edge the distance is exact; past the corners it is the larger side distance,
// which keeps the corners square.
void CCanvas::Rectangle(float left, float top, float right, float bottom, const Colouring& colouring)
{
    // Square corners: the distance is the larger of the two sides'.
    Fill([=](float x, float y) { return std::max(std::max(left - x, x - right), std::max(top - y, y - bottom)); },
         colouring, left, top, right, bottom);
}

void CCanvas::RoundedRectangle(float left, float top, float right, float bottom, float radius, const Colouring& colouring,
                               float grow)
{
    Fill(Grown(Box((left + right) / 2, (top + bottom) / 2, (right - left) / 2, (bottom - top) / 2, radius), grow),
         colouring, left - grow, top - grow, right + grow, bottom + grow);
}

void CCanvas::Ellipse(float cx, float cy, float rx, float ry, const Colouring& colouring, float grow)
{
    // The box keeps a flat ellipse's ends, where its distance is short, from running on.
    Fill(Paint::Ellipse(cx, cy, rx + grow, ry + grow), colouring, cx - rx - grow, cy - ry - grow, cx + rx + grow,
         cy + ry + grow);
}

namespace
{

std::vector<float> Coordinates(const std::vector<SPoint>& points)
{
    std::vector<float> coordinates;
    for (const SPoint& point : points)
        coordinates.insert(coordinates.end(), {point.x, point.y});
    return coordinates;
}

} // namespace

void CCanvas::Polygon(const std::vector<SPoint>& points, const Colouring& colouring, float grow)
{
    // Fewer than three points make no area, so nothing is drawn.
    if (points.size() >= 3)
        Fill(Paint::Polygon(Coordinates(points), grow), colouring);
}

void CCanvas::Line(float x0, float y0, float x1, float y1, float width, const Colouring& colouring)
{
    Fill(Segment(x0, y0, x1, y1, width / 2), colouring);
}

void CCanvas::Polyline(const std::vector<SPoint>& points, float width, const Colouring& colouring)
{
    std::vector<Shape> segments;
    for (size_t i = 1; i < points.size(); ++i)
        segments.push_back(Segment(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, width / 2));
    if (!segments.empty())
        Fill(Union(std::move(segments)), colouring);
}

void CCanvas::Draw(const CCanvas& other, int left, int top)
{
    // Only the overlap is visited. The other canvas's premultiplied pixels go over these with the
    // same "over" rule Blend uses.
    for (int y = std::max(0, -top); y < std::min(other.m_nHeight, m_nHeight - top); ++y)
        for (int x = std::max(0, -left); x < std::min(other.m_nWidth, m_nWidth - left); ++x)
        {
            const float* q = &other.m_Pixels[(size_t(y) * size_t(other.m_nWidth) + size_t(x)) * 4];
            float* p = &m_Pixels[(size_t(top + y) * size_t(m_nWidth) + size_t(left + x)) * 4];
            for (size_t c = 0; c < 4; ++c)
                p[c] = q[c] + p[c] * (1.0f - q[3]);
        }
}

void CCanvas::Erase(float left, float top, float right, float bottom)
{
    // A pixel is cleared to transparent when its centre lies in [left, right) x [top, bottom).
    for (int y = std::max(0, int(top)); y < std::min(m_nHeight, int(std::ceil(bottom))); ++y)
        for (int x = std::max(0, int(left)); x < std::min(m_nWidth, int(std::ceil(right))); ++x)
            if (float(x) + 0.5f >= left && float(x) + 0.5f < right && float(y) + 0.5f >= top && float(y) + 0.5f < bottom)
                std::fill_n(&m_Pixels[(size_t(y) * size_t(m_nWidth) + size_t(x)) * 4], 4, 0.0f);
}

void CCanvas::CopyInto(SPicture& picture, int left, int top) const
{
    auto byte = [](float value) { return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
        {
            const int px = left + x, py = top + y;
            if (px < 0 || py < 0 || px >= picture.m_nWidth || py >= picture.m_nHeight)
                continue;
            const float* p = &m_Pixels[(size_t(y) * size_t(m_nWidth) + size_t(x)) * 4];
            uint8_t* q = &picture.m_Pixels[(size_t(py) * size_t(picture.m_nWidth) + size_t(px)) * 4];
            // Alpha is rounded to a byte first. A pixel that rounds to 0 is written as all zeros;
            // the others are un-premultiplied before rounding.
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

std::u16string Decode(const std::string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned code = c;
        size_t length = 1;
        // A lead byte of 0xE0 or above reads three bytes, and 0xC0 or above reads two; "é" (C3 A9)
        // gives 0xE9. When too few bytes follow, the byte is taken alone.
        if (c >= 0xE0 && i + 2 < text.size())
            code = ((c & 0x0Fu) << 12) | ((unsigned(text[i + 1]) & 0x3Fu) << 6) | (unsigned(text[i + 2]) & 0x3Fu), length = 3;
        else if (c >= 0xC0 && i + 1 < text.size())
            code = ((c & 0x1Fu) << 6) | (unsigned(text[i + 1]) & 0x3Fu), length = 2;
        out.push_back(char16_t(code));
        i += length;
    }
    return out;
}

CPixelText::CPixelText(const std::string& pixelFont)
{
    std::vector<FontBuild::SPixelFont> fonts;
    FontBuild::ParsePixelFonts(pixelFont, "text.font", fonts);
    if (fonts.empty())
        return;
    // The glyphs' pictures less the room around their cells, which a glyph such as a capital
    // umlaut reaches into.
    const FontBuild::SPixelFont& font = fonts.front();
    const Engine::Geometry::CRect& room = font.m_Metrics.m_rcTexturePadding;
    // A glyph's rows include padding around the cell. The cell width and height leave that padding
    // out, and set() adds the room back when reading rows.
    m_nCellWidth = font.m_nCellWidth - room.left - room.right;
    m_nCellHeight = font.m_nCellHeight - room.top - room.bottom;
    m_nRoomLeft = room.left;
    m_nRoomTop = room.top;
    m_nRoomRight = room.right;
    m_nRoomBottom = room.bottom;
    for (const FontBuild::SGlyph& glyph : font.m_Glyphs)
        m_Glyphs[glyph.m_nChar] = glyph.m_Rows;
}

float CPixelText::Width(const std::string& text, float scale) const
{
    // The last cell's blank column does not count.
    const size_t count = Decode(text).size();
    // The count is in decoded characters, not bytes. Three characters with a 6-pixel cell at scale
    // 2 give (18 - 1) * 2 = 34 pixels.
    return count ? (float(count * size_t(m_nCellWidth)) - 1.0f) * scale : 0.0f;
}

bool CPixelText::Covers(const std::string& text) const
{
    for (char16_t c : Decode(text))
        if (!m_Glyphs.count(c))
            return false;
    return true;
}

std::vector<std::string> CPixelText::Wrap(const std::string& text, float width, float scale) const
{
    std::vector<std::string> lines;
    std::string line;
    std::string word;
    // Greedy wrapping: a word moves to a new line only when the line already has words, so a word
    // wider than `width` sits alone on its own line.
    auto flushWord = [&] {
        if (word.empty())
            return;
        const std::string joined = line.empty() ? word : line + " " + word;
        if (!line.empty() && Width(joined, scale) > width)
        {
            lines.push_back(line);
            line = word;
        }
        else
            line = joined;
        word.clear();
    };
    for (size_t i = 0; i <= text.size(); ++i)
    {
        const bool end = i == text.size();
        // Runs of spaces collapse because empty words are skipped. Each '\n' and the end of the
        // text close a line, so empty text gives one empty line.
        if (end || text[i] == ' ' || text[i] == '\n')
        {
            flushWord();
            if (end || text[i] == '\n')
            {
                lines.push_back(line);
                line.clear();
            }
        }
        else
            word += text[i];
    }
    return lines;
}

void CPixelText::Draw(CCanvas& canvas, const std::string& text, float x, float y, float scale, const SColour& ink,
                      float outline, const SColour& outlineInk) const
{
    // Each pixel's cover is the share of its 4 x 4 samples that fall on the glyph (or within the
    // outline's reach of it), so that neighbouring glyph pixels join without seams at any scale.
    const int samples = 4;
    const std::u16string characters = Decode(text);
    // The outline pass runs first so the ink lands on top of it; without an outline only the ink
    // pass runs.
    for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass)
    {
        const float grow = pass == 0 ? outline : 0.0f;
        // reach is how many glyph cells around a sample are searched for a pixel within the
        // outline's width.
        const int reach = int(std::ceil(grow / scale));
        for (size_t i = 0; i < characters.size(); ++i)
        {
            const auto glyph = m_Glyphs.find(characters[i]);
            if (glyph == m_Glyphs.end())
                continue;
            const std::vector<std::string>& rows = glyph->second;
            // Rows and columns of the cell; the picture's room around it lies at negative ones
            // and beyond the cell.
            auto set = [&rows, this](int row, int column) {
                row += m_nRoomTop;
                column += m_nRoomLeft;
                return row >= 0 && column >= 0 && size_t(row) < rows.size() && size_t(column) < rows[size_t(row)].size() &&
                       rows[size_t(row)][size_t(column)] == '#';
            };
            // Characters step by the cell width. The pixel box also takes in the room around the
            // cell and the outline's grow.
            const float left = x + float(i * size_t(m_nCellWidth)) * scale;
            const int x0 = int(std::floor(left - float(m_nRoomLeft) * scale - grow));
            const int x1 = int(std::ceil(left + float(m_nCellWidth + m_nRoomRight) * scale + grow));
            const int y0 = int(std::floor(y - float(m_nRoomTop) * scale - grow));
            const int y1 = int(std::ceil(y + float(m_nCellHeight + m_nRoomBottom) * scale + grow));
            for (int py = y0; py < y1; ++py)
                for (int px = x0; px < x1; ++px)
                {
                    int hits = 0;
                    for (int sy = 0; sy < samples; ++sy)
                        for (int sx = 0; sx < samples; ++sx)
                        {
                            const float u = (float(px) + (float(sx) + 0.5f) / samples - left) / scale;
                            const float v = (float(py) + (float(sy) + 0.5f) / samples - y) / scale;
                            const int column = int(std::floor(u)), row = int(std::floor(v));
                            bool inside = set(row, column);
                            for (int dr = -reach; !inside && dr <= reach; ++dr)
                                for (int dc = -reach; !inside && dc <= reach; ++dc)
                                    if (set(row + dr, column + dc))
                                    {
                                        // ex and ey measure the sample's distance to the nearest
                                        // point of that set glyph pixel's square. Scaled to screen
                                        // pixels, a distance within grow counts as outline.
                                        const float ex = std::max(0.0f, std::max(float(column + dc) - u, u - float(column + dc + 1)));
                                        const float ey = std::max(0.0f, std::max(float(row + dr) - v, v - float(row + dr + 1)));
                                        inside = std::sqrt(ex * ex + ey * ey) * scale <= grow;
                                    }
                            hits += inside ? 1 : 0;
                        }
                    if (hits)
                        canvas.Blend(px, py, pass == 0 ? outlineInk : ink, float(hits) / float(samples * samples));
                }
        }
    }
}

void CPixelText::DrawCentred(CCanvas& canvas, const std::string& text, float cx, float y, float scale,
                             const SColour& ink, float outline, const SColour& outlineInk) const
{
    // Width already leaves out the last blank column, so the text is centred on its inked width.
    Draw(canvas, text, cx - Width(text, scale) / 2, y, scale, ink, outline, outlineInk);
}

} // namespace Paint
