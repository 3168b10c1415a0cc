#include "tools/Canvas.h"

#include "tools/FontBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Paint
{

SColour Hex(unsigned rgb, float alpha)
{
    return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f, alpha};
}

SColour Mix(const SColour& from, const SColour& to, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}

SColour Shade(const SColour& colour, float factor)
{
    return {std::min(1.0f, colour.r * factor), std::min(1.0f, colour.g * factor), std::min(1.0f, colour.b * factor),
            colour.a};
}

SColour WithAlpha(const SColour& colour, float alpha)
{
    return {colour.r, colour.g, colour.b, alpha};
}

Fill Solid(const SColour& colour)
{
    return [colour](float, float) { return colour; };
}

Fill Vertical(float y0, const SColour& top, float y1, const SColour& bottom)
{
    return [=](float, float y) { return Mix(top, bottom, (y - y0) / std::max(1e-3f, y1 - y0)); };
}

Fill Horizontal(float x0, const SColour& left, float x1, const SColour& right)
{
    return [=](float x, float) { return Mix(left, right, (x - x0) / std::max(1e-3f, x1 - x0)); };
}

Fill Radial(float cx, float cy, float radius, const SColour& centre, const SColour& edge)
{
    return [=](float x, float y) {
        return Mix(centre, edge, std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / std::max(1e-3f, radius));
    };
}

namespace
{

float Hash(int x, int y, unsigned seed)
{
    unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float SmoothStep(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

// The distance from p to the segment a-b.
float SegmentDistance(float px, float py, const SPoint& a, const SPoint& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = dx * dx + dy * dy;
    const float t = length > 0 ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / length, 0.0f, 1.0f) : 0.0f;
    const float ex = a.x + t * dx - px, ey = a.y + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

// The box (left, top, right, bottom) around the points, at least one.
std::array<float, 4> Bounds(const std::vector<SPoint>& points)
{
    std::array<float, 4> box = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (const SPoint& p : points)
        box = {std::min(box[0], p.x), std::min(box[1], p.y), std::max(box[2], p.x), std::max(box[3], p.y)};
    return box;
}

} // namespace

float Noise(float x, float y, float cell, unsigned seed)
{
    const float u = x / cell, v = y / cell;
    const int i = int(std::floor(u)), j = int(std::floor(v));
    const float fu = SmoothStep(u - float(i)), fv = SmoothStep(v - float(j));
    const float top = Hash(i, j, seed) + (Hash(i + 1, j, seed) - Hash(i, j, seed)) * fu;
    const float bottom = Hash(i, j + 1, seed) + (Hash(i + 1, j + 1, seed) - Hash(i, j + 1, seed)) * fu;
    return top + (bottom - top) * fv;
}

CCanvas::CCanvas(int width, int height)
    : m_nWidth(width), m_nHeight(height), m_Pixels(size_t(width) * size_t(height), SColour{0, 0, 0, 0})
{
}

void CCanvas::Blend(int x, int y, const SColour& colour, float cover)
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return;
    const float a = std::clamp(cover, 0.0f, 1.0f) * colour.a;
    if (a <= 0)
        return;
    SColour& pixel = m_Pixels[size_t(y) * size_t(m_nWidth) + size_t(x)];
    const float out = a + pixel.a * (1 - a);
    if (out <= 0)
        return;
    pixel.r = (colour.r * a + pixel.r * pixel.a * (1 - a)) / out;
    pixel.g = (colour.g * a + pixel.g * pixel.a * (1 - a)) / out;
    pixel.b = (colour.b * a + pixel.b * pixel.a * (1 - a)) / out;
    pixel.a = out;
}

SColour CCanvas::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return {0, 0, 0, 0};
    return m_Pixels[size_t(y) * size_t(m_nWidth) + size_t(x)];
}

void CCanvas::Shape(float left, float top, float right, float bottom,
                    const std::function<float(float x, float y)>& distance, const Fill& fill)
{
    const int x0 = std::max(0, int(std::floor(left)) - 1), x1 = std::min(m_nWidth - 1, int(std::ceil(right)) + 1);
    const int y0 = std::max(0, int(std::floor(top)) - 1), y1 = std::min(m_nHeight - 1, int(std::ceil(bottom)) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const float cover = 0.5f - distance(px, py);
            if (cover > 0)
                Blend(x, y, fill(px, py), cover);
        }
}

void CCanvas::Rectangle(float left, float top, float right, float bottom, const Fill& fill)
{
    Shape(left, top, right, bottom,
          [=](float x, float y) { return std::max(std::max(left - x, x - right), std::max(top - y, y - bottom)); }, fill);
}

void CCanvas::RoundedRectangle(float left, float top, float right, float bottom, float radius, const Fill& fill,
                               float grow)
{
    left -= grow, top -= grow, right += grow, bottom += grow, radius += grow;
    const float cx = (left + right) / 2, cy = (top + bottom) / 2;
    const float hx = (right - left) / 2 - radius, hy = (bottom - top) / 2 - radius;
    Shape(left, top, right, bottom,
          [=](float x, float y) {
              const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
              const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
              return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
          },
          fill);
}

void CCanvas::Ellipse(float cx, float cy, float rx, float ry, const Fill& fill, float grow)
{
    rx += grow, ry += grow;
    const float scale = std::min(rx, ry);
    Shape(cx - rx, cy - ry, cx + rx, cy + ry,
          [=](float x, float y) {
              const float u = (x - cx) / rx, v = (y - cy) / ry;
              return (std::sqrt(u * u + v * v) - 1.0f) * scale;
          },
          fill);
}

void CCanvas::Polygon(const std::vector<SPoint>& points, const Fill& fill, float grow)
{
    if (points.size() < 3)
        return;
    const auto [left, top, right, bottom] = Bounds(points);
    Shape(left - grow, top - grow, right + grow, bottom + grow,
          [&points, grow](float x, float y) {
              float nearest = 1e9f;
              bool inside = false;
              for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
              {
                  const SPoint& a = points[i];
                  const SPoint& b = points[j];
                  nearest = std::min(nearest, SegmentDistance(x, y, a, b));
                  if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                      inside = !inside;
              }
              return (inside ? -nearest : nearest) - grow;
          },
          fill);
}

void CCanvas::Line(float x0, float y0, float x1, float y1, float width, const Fill& fill)
{
    const float half = width / 2;
    const SPoint a{x0, y0}, b{x1, y1};
    Shape(std::min(x0, x1) - half, std::min(y0, y1) - half, std::max(x0, x1) + half, std::max(y0, y1) + half,
          [=](float x, float y) { return SegmentDistance(x, y, a, b) - half; }, fill);
}

void CCanvas::Polyline(const std::vector<SPoint>& points, float width, const Fill& fill)
{
    if (points.size() < 2)
        return;
    const auto [left, top, right, bottom] = Bounds(points);
    const float half = width / 2;
    Shape(left - half, top - half, right + half, bottom + half,
          [&points, half](float x, float y) {
              float nearest = 1e9f;
              for (size_t i = 1; i < points.size(); ++i)
                  nearest = std::min(nearest, SegmentDistance(x, y, points[i - 1], points[i]));
              return nearest - half;
          },
          fill);
}

void CCanvas::Draw(const CCanvas& other, int left, int top)
{
    for (int y = 0; y < other.m_nHeight; ++y)
        for (int x = 0; x < other.m_nWidth; ++x)
            Blend(left + x, top + y, other.m_Pixels[size_t(y) * size_t(other.m_nWidth) + size_t(x)], 1.0f);
}

void CCanvas::Erase(float left, float top, float right, float bottom)
{
    for (int y = std::max(0, int(top)); y < std::min(m_nHeight, int(std::ceil(bottom))); ++y)
        for (int x = std::max(0, int(left)); x < std::min(m_nWidth, int(std::ceil(right))); ++x)
            if (float(x) + 0.5f >= left && float(x) + 0.5f < right && float(y) + 0.5f >= top && float(y) + 0.5f < bottom)
                m_Pixels[size_t(y) * size_t(m_nWidth) + size_t(x)] = SColour{0, 0, 0, 0};
}

void CCanvas::Tint(const std::function<float(float x, float y)>& factor)
{
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
        {
            SColour& pixel = m_Pixels[size_t(y) * size_t(m_nWidth) + size_t(x)];
            pixel = Shade(pixel, factor(float(x) + 0.5f, float(y) + 0.5f));
        }
}

void CCanvas::CopyInto(DataGen::SPicture& picture, int left, int top) const
{
    auto byte = [](float value) { return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
        {
            const int px = left + x, py = top + y;
            if (px < 0 || py < 0 || px >= picture.m_nWidth || py >= picture.m_nHeight)
                continue;
            const SColour& c = m_Pixels[size_t(y) * size_t(m_nWidth) + size_t(x)];
            uint8_t* p = &picture.m_Pixels[(size_t(py) * size_t(picture.m_nWidth) + size_t(px)) * 4];
            p[0] = byte(c.r);
            p[1] = byte(c.g);
            p[2] = byte(c.b);
            p[3] = byte(c.a);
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
    m_nCellWidth = fonts.front().m_nCellWidth;
    m_nCellHeight = fonts.front().m_nCellHeight;
    for (const FontBuild::SGlyph& glyph : fonts.front().m_Glyphs)
        m_Glyphs[glyph.m_nChar] = glyph.m_Rows;
}

float CPixelText::Width(const std::string& text, float scale) const
{
    // The last cell's blank column does not count.
    const size_t count = Decode(text).size();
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
    for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass)
    {
        const float grow = pass == 0 ? outline : 0.0f;
        const int reach = int(std::ceil(grow / scale));
        for (size_t i = 0; i < characters.size(); ++i)
        {
            const auto glyph = m_Glyphs.find(characters[i]);
            if (glyph == m_Glyphs.end())
                continue;
            const std::vector<std::string>& rows = glyph->second;
            auto set = [&rows](int row, int column) {
                return row >= 0 && column >= 0 && size_t(row) < rows.size() && size_t(column) < rows[size_t(row)].size() &&
                       rows[size_t(row)][size_t(column)] == '#';
            };
            const float left = x + float(i * size_t(m_nCellWidth)) * scale;
            const int x0 = int(std::floor(left - grow)), x1 = int(std::ceil(left + float(m_nCellWidth) * scale + grow));
            const int y0 = int(std::floor(y - grow)), y1 = int(std::ceil(y + float(m_nCellHeight) * scale + grow));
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
    Draw(canvas, text, cx - Width(text, scale) / 2, y, scale, ink, outline, outlineInk);
}

} // namespace Paint
