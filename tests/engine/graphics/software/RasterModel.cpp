/*
 * Computes, pixel by pixel with plain arithmetic, what rectangle fills, one-to-one blits,
 * stretched blits and textured triangles should leave in a CImage, for each blend mode on the
 * Packed and the Table path. Every drawing function decides coverage by pixel centres through
 * Covers and sends each covered pixel through Blend; texel coordinates travel in 16.16 fixed point
 * and are floored with FloorDiv. CImage surrounds its picture with a margin of 0xA5A5A5A5 that
 * Target hides from the rasteriser but FirstDifference still compares, so writes outside the
 * picture show up.
 */
#include "RasterModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace RasterModel
{
namespace
{

// Channel k counted from the low byte; Blend treats k = 3 as alpha.
int Byte(uint32_t pixel, int k)
{
    return int((pixel >> (8 * k)) & 0xFF);
}

// Clamps only the top; the sums passed in are never negative.
int Min255(int value)
{
    return value > 255 ? 255 : value;
}

// Division rounding towards minus infinity.
int64_t FloorDiv(int64_t a, int64_t b)
{
    // Division truncates towards zero, so a non-zero remainder with differing signs needs one step
    // down: FloorDiv(-3, 2) gives -1, then -2. Negative 16.16 coordinates rely on this.
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// P(a, b) of the table path.
int P(int a, int b)
{
    // Scales a by (b + 1) / 256: P(255, 255) = 255 * 256 >> 8 = 255, and P(a, 0) = 0 for any a
    // below 256.
    return (a * (b + 1)) >> 8;
}

// The pixel i lies in the span [a, b) when its centre does.
bool Covers(int i, float a, float b)
{
    // Half-open: [1.5, 3.5) covers pixels 1 and 2 but not 3, whose centre 3.5 is the end.
    const double centre = i + 0.5;
    return a <= centre && centre < b;
}

// The first covered pixel inside [0, size), or -1.
int FirstCovered(int size, float a, float b)
{
    for (int i = 0; i < size; ++i)
        if (Covers(i, a, b))
            return i;
    return -1;
}

} // namespace

uint32_t Blend(uint32_t d, uint32_t s, int mode, uint32_t colour, bool modulate, EPath path)
{
    // Opaque white would leave the source as it is, so modulation is skipped; otherwise each
    // channel becomes s * (c + 1) >> 8.
    const bool modulated = modulate && colour != 0xFFFFFFFFu;
    if (path == EPath::Table && mode == 0)
        return s; // the table path's Copy ignores the colour
    int m[4], t[4], r[4];
    for (int k = 0; k < 4; ++k)
    {
        m[k] = modulated ? (Byte(s, k) * (Byte(colour, k) + 1)) >> 8 : Byte(s, k);
        t[k] = Byte(d, k);
    }
    const int a = m[3];
    for (int k = 0; k < 4; ++k)
    {
        // Packed: 0 copies, 1 adds with saturation, 2 adds the source to the target scaled by 256
        // - alpha, 3 moves every channel, alpha too, from target towards source by (alpha + 1) /
        // 256, any other mode adds the source scaled by alpha + 1.
        if (path == EPath::Packed)
        {
            switch (mode)
            {
            case 0:
                r[k] = m[k];
                break;
            case 1:
                r[k] = Min255(t[k] + m[k]);
                break;
            case 2:
                r[k] = Min255(m[k] + ((t[k] * (256 - a)) >> 8));
                break;
            case 3:
                // Floored so a negative difference rounds down: m 0, t 255, alpha 128 gives 255 +
                // floor(-255 * 129 / 256) = 255 - 129 = 126.
                r[k] = t[k] + int(FloorDiv(int64_t(m[k] - t[k]) * (a + 1), 256));
                break;
            default:
                r[k] = Min255(t[k] + ((m[k] * (a + 1)) >> 8));
                break;
            }
        }
        else
        {
            // Table: the same modes built from P, mode 3 mixing only colour and writing the source
            // alpha; for m 0, t 255, alpha 128 it gives P(0, 128) + P(255, 127) = 0 + 127, one
            // above Packed.
            switch (mode)
            {
            case 1:
                r[k] = Min255(t[k] + m[k]);
                break;
            case 2:
                r[k] = Min255(P(t[k], 255 - a) + m[k]);
                break;
            case 3:
                r[k] = k < 3 ? P(m[k], a) + P(t[k], 255 - a) : a;
                break;
            default:
                r[k] = Min255(P(m[k], a) + t[k]);
                break;
            }
        }
    }
    return Pixel(uint32_t(r[0]), uint32_t(r[1]), uint32_t(r[2]), uint32_t(r[3]));
}

// The buffer holds the picture plus the margin on every side; 10 x 8 with margin 2 gives 14 x 12
// pixels.
CImage::CImage(int width, int height, int margin)
    : m_nWidth(width), m_nHeight(height), m_nMargin(margin),
      m_Pixels(size_t(width + 2 * margin) * size_t(height + 2 * margin), 0xA5A5A5A5u)
{
}

Engine::Graphics::CRasterTarget CImage::Target()
{
    Engine::Graphics::CRasterTarget target;
    // Starts at picture pixel (0, 0), inside the margin, with the pitch of a full padded row, (10
    // + 2 * 2) * 4 = 56 bytes in that example, while the size is the picture alone.
    target.pBits = reinterpret_cast<uint8_t*>(&At(0, 0));
    target.nPitch = ptrdiff_t(m_nWidth + 2 * m_nMargin) * 4;
    target.nWidth = m_nWidth;
    target.nHeight = m_nHeight;
    return target;
}

std::string CImage::FirstDifference(const CImage& other) const
{
    // Reads other at the same coordinates, so both need the same size and margin; an empty string
    // means none differs.
    for (int y = -m_nMargin; y < m_nHeight + m_nMargin; ++y)
        for (int x = -m_nMargin; x < m_nWidth + m_nMargin; ++x)
            if (At(x, y) != other.At(x, y))
            {
                char text[96];
                std::snprintf(text, sizeof text, "pixel (%d, %d): %08X, expected %08X", x, y, At(x, y),
                              other.At(x, y));
                return text;
            }
    return {};
}

void CImage::FillNoise(uint32_t seed)
{
    // Deterministic per seed; only the picture is filled, the margin keeps its pattern.
    CRandom random(seed);
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
            At(x, y) = random.Next();
}

void FillRect(CImage& image, float x0, float y0, float x1, float y1, int mode, uint32_t colour, EPath path)
{
    // The negated test also draws nothing for NaN bounds.
    if (!(x1 > x0) || !(y1 > y0))
        return;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (Covers(x, x0, x1) && Covers(y, y0, y1))
                image.At(x, y) = Blend(image.At(x, y), colour, mode, colour, false, path);
}

void BlitRect(CImage& image, const CTexels& texture, float x0, float y0, float x1, float y1, int32_t u0, int32_t v0,
              int mode, uint32_t colour, EPath path)
{
    if (!(x1 > x0) || !(y1 > y0))
        return;
    const int firstX = FirstCovered(image.Width(), x0, x1);
    const int firstY = FirstCovered(image.Height(), y0, y1);
    if (firstX < 0 || firstY < 0)
        return;
    // The first drawn pixel's texel, truncated to whole 16.16 units, then whole texels.
    const int64_t column = FloorDiv(int64_t(u0 + (firstX + 0.5 - x0) * 65536.0), 65536);
    const int64_t row = FloorDiv(int64_t(v0 + (firstY + 0.5 - y0) * 65536.0), 65536);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
        {
            if (!Covers(x, x0, x1) || !Covers(y, y0, y1))
                continue;
            const int64_t tx = column + (x - firstX);
            const int64_t ty = row + (y - firstY);
            // Texels outside the texture are skipped, neither clamped nor wrapped.
            if (tx < 0 || ty < 0 || tx >= texture.nWidth || ty >= texture.nHeight)
                continue;
            image.At(x, y) = Blend(image.At(x, y), texture.At(int(tx), int(ty)), mode, colour, true, path);
        }
}

void StretchRect(CImage& image, const CTexels& texture, float x0, float y0, float x1, float y1, int32_t u0,
                 int32_t v0, int32_t u1, int32_t v1, int mode, uint32_t colour, EPath path)
{
    if (!(x1 > x0) || !(y1 > y0))
        return;
    // Spans that collapse once scaled to 16.16 draw nothing.
    if (!(int64_t(double(x0) * 65536) < int64_t(double(x1) * 65536)) ||
        !(int64_t(double(y0) * 65536) < int64_t(double(y1) * 65536)))
        return;
    const int firstX = FirstCovered(image.Width(), x0, x1);
    const int firstY = FirstCovered(image.Height(), y0, y1);
    if (firstX < 0 || firstY < 0)
        return;
    const double w = double(x1) - double(x0);
    const double h = double(y1) - double(y0);
    // The step is truncated towards zero, so its error grows along the span.
    const int64_t du = int64_t((double(u1) - u0) / w);
    const int64_t dv = int64_t((double(v1) - v0) / h);
    // u0 0, u1 4 * 65536 over x0 0 to x1 8: du 32768, startU 16384, so pixels 0 and 1 take texel
    // 0, pixels 2 and 3 texel 1.
    const int64_t startU = int64_t(u0 + (double(u1) - u0) * (firstX + 0.5 - x0) / w);
    const int64_t startV = int64_t(v0 + (double(v1) - v0) * (firstY + 0.5 - y0) / h);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
        {
            if (!Covers(x, x0, x1) || !Covers(y, y0, y1))
                continue;
            const int64_t tx = FloorDiv(startU + (x - firstX) * du, 65536);
            const int64_t ty = FloorDiv(startV + (y - firstY) * dv, 65536);
            if (tx < 0 || ty < 0 || tx >= texture.nWidth || ty >= texture.nHeight)
                continue;
            image.At(x, y) = Blend(image.At(x, y), texture.At(int(tx), int(ty)), mode, colour, true, path);
        }
}

void DrawTriangle(CImage& image, const CTexels& texture, const Engine::Graphics::CRasterPoint (&points)[3], int mode,
                  uint32_t colour, EPath path)
{
    // After sorting, p0 is the top and p2 the bottom; p1 splits the two short edges from the long
    // edge p0 to p2.
    Engine::Graphics::CRasterPoint p0 = points[0], p1 = points[1], p2 = points[2];
    if (p1.y < p0.y)
        std::swap(p0, p1);
    if (p2.y < p0.y)
        std::swap(p0, p2);
    if (p2.y < p1.y)
        std::swap(p1, p2);
    // Rows whose centres lie in [p0.y, p2.y) are drawn; when none does nothing is drawn, which
    // also keeps r02 from dividing by zero.
    const int Y0 = int(std::ceil(p0.y - 0.5f));
    const int Y2 = int(std::ceil(p2.y - 0.5f));
    if (Y2 < 0 || Y0 >= image.Height() || Y0 == Y2)
        return;
    for (auto* p : {&p0, &p1, &p2})
    {
        p->u *= 65536;
        p->v *= 65536;
    }
    // A horizontal edge gets a zero reciprocal; no row ever interpolates along it.
    const float r01 = (p1.y - p0.y) == 0 ? 0.0f : 1 / (p1.y - p0.y);
    const float r12 = (p2.y - p1.y) == 0 ? 0.0f : 1 / (p2.y - p1.y);
    const float r02 = 1 / (p2.y - p0.y);
    // The last 16.16 coordinate still inside the texture.
    const int64_t maxU = int64_t(texture.nWidth) * 65536 - 1;
    const int64_t maxV = int64_t(texture.nHeight) * 65536 - 1;

    for (int Y = std::max(Y0, 0); Y < std::min(Y2, image.Height()); ++Y)
    {
        const float yc = float(Y) + 0.5f;
        float xa, ua, va;
        // Above p1 one end follows edge p0-p1, below it edge p1-p2; the other always follows
        // p0-p2, and the swap puts a on the left.
        if (yc < p1.y)
        {
            xa = p0.x + (yc - p0.y) * r01 * (p1.x - p0.x);
            ua = p0.u + (yc - p0.y) * r01 * (p1.u - p0.u);
            va = p0.v + (yc - p0.y) * r01 * (p1.v - p0.v);
        }
        else
        {
            xa = p1.x + (yc - p1.y) * r12 * (p2.x - p1.x);
            ua = p1.u + (yc - p1.y) * r12 * (p2.u - p1.u);
            va = p1.v + (yc - p1.y) * r12 * (p2.v - p1.v);
        }
        float xb = p0.x + (yc - p0.y) * r02 * (p2.x - p0.x);
        float ub = p0.u + (yc - p0.y) * r02 * (p2.u - p0.u);
        float vb = p0.v + (yc - p0.y) * r02 * (p2.v - p0.v);
        if (xb < xa)
        {
            std::swap(xa, xb);
            std::swap(ua, ub);
            std::swap(va, vb);
        }
        // Pixels XA to XB - 1 have centres in [xa, xb); s is where the first centre lies along the
        // span.
        int XA = int(std::ceil(xa - 0.5f));
        const int XB = int(std::ceil(xb - 0.5f));
        int64_t n = XB - XA;
        if (n == 0 || XA >= image.Width() || XB <= 0)
            continue;
        const float s = (float(XA) + 0.5f - xa) / (xb - xa);
        int64_t U = int64_t(ua + (ub - ua) * s);
        int64_t V = int64_t(va + (vb - va) * s);
        const int64_t dU = int64_t((ub - ua) / (xb - xa));
        const int64_t dV = int64_t((vb - va) / (xb - xa));
        // Clipping at the left edge advances U and V past the skipped pixels.
        if (XA < 0)
        {
            U -= dU * XA;
            V -= dV * XA;
            n += XA;
            XA = 0;
        }
        if (XB > image.Width())
            n -= XB - image.Width();

        int x = XA;
        // U and V are held between their span-end values and within the texture: pixels are
        // trimmed from the front while the start is out of range, then from the back while the
        // last one is, for U, then V.
        const int64_t loU = std::max<int64_t>(std::min(int64_t(ua), int64_t(ub)), 0);
        const int64_t hiU = std::min(std::max(int64_t(ua), int64_t(ub)), maxU);
        const int64_t loV = std::max<int64_t>(std::min(int64_t(va), int64_t(vb)), 0);
        const int64_t hiV = std::min(std::max(int64_t(va), int64_t(vb)), maxV);
        while (n > 0 && (U < loU || U > hiU))
        {
            U += dU;
            V += dV;
            ++x;
            --n;
        }
        while (n > 0 && (U + (n - 1) * dU < loU || U + (n - 1) * dU > hiU))
            --n;
        while (n > 0 && (V < loV || V > hiV))
        {
            U += dU;
            V += dV;
            ++x;
            --n;
        }
        while (n > 0 && (V + (n - 1) * dV < loV || V + (n - 1) * dV > hiV))
            --n;
        for (; n > 0; --n, ++x, U += dU, V += dV)
            image.At(x, Y) = Blend(image.At(x, Y), texture.At(int(FloorDiv(U, 65536)), int(FloorDiv(V, 65536))), mode,
                                   colour, true, path);
    }
}

} // namespace RasterModel
