/*
 * Draws solid rectangles, textured rectangles and affine-textured triangles into a 32-bit target
 * by turning float corners into clipped pixel ranges and handing runs of pixels to the span loops
 * of the active kernel set. Each entry point first checks both records and that every coordinate
 * is finite. It then maps edges to pixels with PixelIndex and clips them to the target. The
 * textured routines use StepRange to keep only pixels whose texel lies inside the texture, so the
 * inner loops index texels with no per-pixel test. Texel coordinates are 16.16 fixed point:
 * computed in floating point, truncated and clamped to 64 bits, then narrowed to 32 bits for
 * stepping.
 */
#include "engine/graphics/software/Rasteriser.h"

#include "engine/graphics/software/SpanKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace Engine
{
namespace Graphics
{
namespace
{

// Pixel indices are kept within +-2^30 and targets below 2^28 pixels a side, so that index sums
// and differences never overflow.
constexpr float PIXEL_LIMIT = 1073741824.0f;
constexpr int MAX_TARGET_SIZE = 1 << 28;
// Wide texel coordinates (16.16 in 64 bits) are kept within +-2^61.
constexpr double FIXED_LIMIT = 2305843009213693952.0;
// One texel in 16.16 fixed point; a pixel distance times this is the texel offset of a one-to-one
// blit.
constexpr double ONE_TEXEL = 65536.0;
// Texels gathered for one call of a blend loop.
constexpr int GATHER_PIXELS = 256;

// The integer pixel of coordinate c: ceil(c - 0.5) in single precision.
inline int PixelIndex(float c)
{
    // The first pixel whose centre (index + 0.5) is at or past c: c = 2.5 gives ceil(2.0) = 2,
    // whose centre 2.5 is covered; c = 2.6 gives 3. This is the [a, b) coverage rule shared by
    // every routine.
    const float index = std::ceil(c - 0.5f);
    // Clamping before the cast keeps the float-to-int conversion defined for huge but finite
    // coordinates.
    return static_cast<int>(std::clamp(index, -PIXEL_LIMIT, PIXEL_LIMIT));
}

// A value truncated towards zero, clamped to the wide coordinate range.
inline int64_t TruncateWide(double value)
{
    // Truncation goes towards zero, so -1.5 becomes -1; the clamp keeps the conversion defined.
    return static_cast<int64_t>(std::clamp(value, -FIXED_LIMIT, FIXED_LIMIT));
}

// A single-precision value truncated towards zero, clamped to the 32-bit range.
inline int64_t Truncate(float value)
{
    // The upper bound 2^31 is not an int32 but fits the int64 result exactly.
    return static_cast<int64_t>(std::clamp(value, -2147483648.0f, 2147483648.0f));
}

inline int64_t FloorDiv(int64_t a, int64_t b) // b > 0
{
    // C++ division truncates towards zero, so negative numerators are negated and rounded up
    // instead: a = -7, b = 2 gives -((7 + 1) / 2) = -4 = floor(-3.5).
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

inline int64_t CeilDiv(int64_t a, int64_t b) // b > 0
{
    // ceil(a / b) = -floor(-a / b): a = 7, b = 2 gives -FloorDiv(-7, 2) = 4.
    return -FloorDiv(-a, b);
}

// True when no value is infinite or NaN; an empty list is true.
bool Finite(std::initializer_list<float> values)
{
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// The steps i in [first, end) of 0 .. count - 1 for which lo <= start + i step <= hi. The steps
// form a line, so those inside are one run: the leading steps outside are skipped and the trailing
// ones dropped. Operands stay within +-2^62.
struct CStepRange
{
    int64_t first = 0;
    int64_t end = 0;

    // A range with end at or before first holds no steps.
    bool Empty() const { return end <= first; }
};

CStepRange StepRange(int64_t start, int64_t step, int64_t lo, int64_t hi, int64_t count)
{
    // No steps, or no value that could lie in [lo, hi].
    if (count <= 0 || lo > hi)
        return {};
    int64_t first = 0;
    int64_t last = count - 1;
    if (step == 0)
    {
        // With no step every value equals start, so either all steps are inside or none.
        if (start < lo || start > hi)
            return {};
    }
    else if (step > 0)
    {
        // Rising values: the first step at or above lo is ceil((lo - start) / step), the last at
        // or below hi is floor((hi - start) / step). start = -3, step = 2, lo = 0, hi = 5, count =
        // 10 gives first 2 (value 1) and last 4 (value 5), so [2, 5).
        first = std::max(first, CeilDiv(lo - start, step));
        last = std::min(last, FloorDiv(hi - start, step));
    }
    else
    {
        // Falling values: the first inside is the first at or below hi, the last the last at or
        // above lo; the step is negated so the divisors stay positive.
        first = std::max(first, CeilDiv(start - hi, -step));
        last = std::min(last, FloorDiv(start - lo, -step));
    }
    if (first > last)
        return {};
    return {first, last + 1};
}

int ModeIndex(EBlendMode mode)
{
    const int index = static_cast<int>(mode);
    // An out-of-range mode falls back to index 0 (Copy), so the kernel tables are never indexed
    // outside their five entries.
    return index >= 0 && index < BLEND_MODE_COUNT ? index : 0;
}

inline uint32_t* TargetRow(const CRasterTarget& target, int y)
{
    // The row offset is widened before multiplying, so y times a large or negative pitch does not
    // overflow int.
    return reinterpret_cast<uint32_t*>(target.pBits + static_cast<ptrdiff_t>(y) * target.nPitch);
}

// The pixels of a rectangle after coverage and the clip to the target.
struct CPixelRect
{
    int x0, y0, x1, y1;
};

bool CoverRect(const CRasterTarget& target, float x0, float y0, float x1, float y1, CPixelRect& rect)
{
    // x0 = 0.4, x1 = 0.6 gives pixels 0 and 1, so one pixel (centre 0.5); x0 = 0.6, x1 = 0.9 gives
    // 1 and 1, so none.
    rect = {PixelIndex(x0), PixelIndex(y0), PixelIndex(x1), PixelIndex(y1)};
    // Rejected when rounding leaves no pixel or the rectangle lies wholly off the target;
    // otherwise the sides are clipped to [0, width) x [0, height).
    if (rect.x0 >= rect.x1 || rect.y0 >= rect.y1 || rect.x1 <= 0 || rect.y1 <= 0 || rect.x0 >= target.nWidth ||
        rect.y0 >= target.nHeight)
        return false;
    rect.x0 = std::max(rect.x0, 0);
    rect.y0 = std::max(rect.y0, 0);
    rect.x1 = std::min(rect.x1, target.nWidth);
    rect.y1 = std::min(rect.y1, target.nHeight);
    return true;
}

// Asks for the target pixels of the next row of a rectangle while this row is drawn: rows lie a
// pitch apart, too far for the processor to guess, and small sprites are all row starts.
inline void PrefetchRow(const uint32_t* row, int count)
{
    const char* p = reinterpret_cast<const char*>(row);
    // One prefetch per 64 bytes (16 pixels), asked for with the write hint since the row will be
    // stored to.
    for (int offset = 0; offset < count * 4; offset += 64)
        __builtin_prefetch(p + offset, 1);
}

// Draws `count` texels of one texel row, column u >> 16 stepping by `step`, into `target`.
void DrawSampledSpan(uint32_t* target, const uint32_t* texelRow, uint32_t u, uint32_t step, int count,
                     BlendSpanFunction blend, uint32_t colour)
{
    // Copy writes texels straight into the target; the other loops need a contiguous source, so
    // texels are gathered first.
    if (blend == &CopySpan)
    {
        for (int i = 0; i < count; ++i, u += step)
            target[i] = texelRow[u >> 16];
        return;
    }
    uint32_t gathered[GATHER_PIXELS];
    // Chunks of at most 256 bound the stack buffer, and u keeps stepping across them: count = 600
    // draws 256, 256, then 88.
    for (int done = 0; done < count;)
    {
        const int n = std::min(GATHER_PIXELS, count - done);
        for (int i = 0; i < n; ++i, u += step)
            gathered[i] = texelRow[u >> 16];
        blend(target + done, gathered, n, colour);
        done += n;
    }
}

} // namespace

bool CRasterTarget::IsValid() const
{
    const ptrdiff_t rowBytes = ptrdiff_t(nWidth) * 4;
    // Each side at most 2^28 keeps index sums in int; a pitch at least a row long in either
    // direction keeps rows from overlapping, which a single-row target does not need.
    return pBits != nullptr && nWidth > 0 && nHeight > 0 && nWidth <= MAX_TARGET_SIZE && nHeight <= MAX_TARGET_SIZE &&
           reinterpret_cast<uintptr_t>(pBits) % 4 == 0 && nPitch % 4 == 0 &&
           (nPitch >= rowBytes || -nPitch >= rowBytes || nHeight == 1);
}

bool CRasterTexture::IsValid() const
{
    // The strict bound keeps width x 65536 - 1 below 2^31, so every 16.16 coordinate inside fits
    // 32 bits.
    return pTexels != nullptr && nWidth > 0 && nHeight > 0 && nWidth < MAX_TEXTURE_SIZE && nHeight < MAX_TEXTURE_SIZE;
}

void FillRect(const CRasterTarget& target, float x0, float y0, float x1, float y1, EBlendMode mode,
              uint32_t colour)
{
    if (!target.IsValid() || !Finite({x0, y0, x1, y1}) || !(x1 > x0) || !(y1 > y0))
        return;
    CPixelRect rect;
    if (!CoverRect(target, x0, y0, x1, y1, rect))
        return;
    // The fill loop is chosen once per call, not per row.
    const FillSpanFunction fill = GetActiveSpanKernels().Fill[ModeIndex(mode)];
    const int count = rect.x1 - rect.x0;
    for (int y = rect.y0; y < rect.y1; ++y)
    {
        if (y + 1 < rect.y1)
            PrefetchRow(TargetRow(target, y + 1) + rect.x0, count);
        fill(TargetRow(target, y) + rect.x0, count, colour);
    }
}

void BlitRect(const CRasterTarget& target, const CRasterTexture& texture, float x0, float y0, float x1, float y1,
              int32_t u0, int32_t v0, EBlendMode mode, uint32_t colour)
{
    if (!target.IsValid() || !texture.IsValid() || !Finite({x0, y0, x1, y1}) || !(x1 > x0) || !(y1 > y0))
        return;
    CPixelRect rect;
    if (!CoverRect(target, x0, y0, x1, y1, rect))
        return;
    // The first pixel's texel; finer fractions are dropped here, once.
    const int64_t column = TruncateWide(u0 + (rect.x0 + 0.5 - x0) * ONE_TEXEL) >> 16;
    const int64_t row = TruncateWide(v0 + (rect.y0 + 0.5 - y0) * ONE_TEXEL) >> 16;
    // Only pixels whose texel lies inside the texture are drawn.
    const CStepRange columns = StepRange(column, 1, 0, texture.nWidth - 1, rect.x1 - rect.x0);
    const CStepRange rows = StepRange(row, 1, 0, texture.nHeight - 1, rect.y1 - rect.y0);
    if (columns.Empty() || rows.Empty())
        return;

    // The second index picks the modulated loop when a colour other than RASTER_NO_MODULATION is
    // given.
    const BlendRowsFunction blend =
        GetActiveSpanKernels().BlendRows[ModeIndex(mode)][colour != RASTER_NO_MODULATION];
    // Starts at the first texel actually drawn, which StepRange keeps inside the texture.
    const uint32_t* source = texture.pTexels + (row + rows.first) * texture.nWidth + column + columns.first;
    const int x = rect.x0 + static_cast<int>(columns.first);
    // The texture width is the source pitch because texture rows are packed.
    blend(TargetRow(target, rect.y0 + static_cast<int>(rows.first)) + x, target.nPitch, source, texture.nWidth,
          static_cast<int>(columns.end - columns.first), static_cast<int>(rows.end - rows.first), colour);
}

void StretchRect(const CRasterTarget& target, const CRasterTexture& texture, float x0, float y0, float x1, float y1,
                 int32_t u0, int32_t v0, int32_t u1, int32_t v1, EBlendMode mode, uint32_t colour)
{
    if (!target.IsValid() || !texture.IsValid() || !Finite({x0, y0, x1, y1}) || !(x1 > x0) || !(y1 > y0))
        return;
    // Draws nothing when both edges of either axis fall in the same 1/65536 step, before width and
    // height are divided by.
    if (TruncateWide(x0 * ONE_TEXEL) >= TruncateWide(x1 * ONE_TEXEL) ||
        TruncateWide(y0 * ONE_TEXEL) >= TruncateWide(y1 * ONE_TEXEL))
        return;
    CPixelRect rect;
    if (!CoverRect(target, x0, y0, x1, y1, rect))
        return;

    const double width = double(x1) - x0;
    const double height = double(y1) - y0;
    const double spanU = double(u1) - u0;
    const double spanV = double(v1) - v0;
    // The 16.16 texel step per pixel: u0 = 0, u1 = 16 x 65536 over a width of 32 gives 32768, half
    // a texel per pixel.
    const int64_t stepU = TruncateWide(spanU / width);
    const int64_t stepV = TruncateWide(spanV / height);
    // Sampled at the centre of the first covered pixel, like BlitRect but scaled.
    const int64_t startU = TruncateWide(u0 + spanU * (rect.x0 + 0.5 - x0) / width);
    const int64_t startV = TruncateWide(v0 + spanV * (rect.y0 + 0.5 - y0) / height);

    // Only pixels whose texel lies inside the texture are drawn; the columns are the same on
    // every row.
    const CStepRange columns =
        StepRange(startU, stepU, 0, int64_t(texture.nWidth) * 65536 - 1, rect.x1 - rect.x0);
    const CStepRange rows = StepRange(startV, stepV, 0, int64_t(texture.nHeight) * 65536 - 1, rect.y1 - rect.y0);
    if (columns.Empty() || rows.Empty())
        return;

    const BlendSpanFunction blend = GetActiveSpanKernels().Blend[ModeIndex(mode)][colour != RASTER_NO_MODULATION];
    const int count = static_cast<int>(columns.end - columns.first);
    const int x = rect.x0 + static_cast<int>(columns.first);
    // Every texel coordinate used lies in [0, 2^31); 32-bit steps wrap on the way past the last.
    const uint32_t u = static_cast<uint32_t>(startU + columns.first * stepU);
    // A negative step keeps its two's-complement bit pattern, so unsigned addition still moves
    // backwards.
    const uint32_t du = static_cast<uint32_t>(stepU);
    uint32_t v = static_cast<uint32_t>(startV + rows.first * stepV);
    const uint32_t dv = static_cast<uint32_t>(stepV);
    // The last texel row and target row drawn, for reuse by the next row.
    const uint32_t* previousRow = nullptr;
    uint32_t* previousTarget = nullptr;
    for (int64_t j = rows.first; j < rows.end; ++j, v += dv)
    {
        // The row base comes from v's integer part, found afresh on each row.
        const uint32_t* texelRow = texture.pTexels + static_cast<ptrdiff_t>(v >> 16) * texture.nWidth;
        uint32_t* out = TargetRow(target, rect.y0 + static_cast<int>(j)) + x;
        if (j + 1 < rows.end)
            PrefetchRow(TargetRow(target, rect.y0 + static_cast<int>(j) + 1) + x, count);
        // An enlarged copy repeats the row it drew last.
        if (texelRow == previousRow && blend == &CopySpan)
            std::memcpy(out, previousTarget, static_cast<size_t>(count) * sizeof(uint32_t));
        else
            DrawSampledSpan(out, texelRow, u, du, count, blend, colour);
        previousRow = texelRow;
        previousTarget = out;
    }
}

void DrawTriangle(const CRasterTarget& target, const CRasterTexture& texture, const CRasterPoint& p0,
                  const CRasterPoint& p1, const CRasterPoint& p2, EBlendMode mode, uint32_t colour)
{
    if (!target.IsValid() || !texture.IsValid() ||
        !Finite({p0.x, p0.y, p0.u, p0.v, p1.x, p1.y, p1.u, p1.v, p2.x, p2.y, p2.u, p2.v}))
        return;
    // Three compare-swaps leave v[0].y <= v[1].y <= v[2].y.
    CRasterPoint v[3] = {p0, p1, p2};
    if (v[1].y < v[0].y)
        std::swap(v[0], v[1]);
    if (v[2].y < v[0].y)
        std::swap(v[0], v[2]);
    if (v[2].y < v[1].y)
        std::swap(v[1], v[2]);

    const int top = PixelIndex(v[0].y);
    const int bottom = PixelIndex(v[2].y);
    // When top equals bottom no pixel centre lies in [v[0].y, v[2].y).
    if (bottom < 0 || top >= target.nHeight || top == bottom)
        return;
    for (CRasterPoint& p : v)
    {
        // Texture coordinates are turned into 16.16 once, in float, so row interpolation gives
        // fixed-point values directly.
        p.u *= 65536.0f;
        p.v *= 65536.0f;
    }
    // A flat short edge gets 0: with v[1].y == v[0].y every drawn row has yc >= v[1].y, and with
    // v[2].y == v[1].y every drawn row has yc < v[1].y, so the zero is never used. r02 needs no
    // test because top != bottom.
    const float r01 = v[1].y - v[0].y != 0.0f ? 1.0f / (v[1].y - v[0].y) : 0.0f;
    const float r12 = v[2].y - v[1].y != 0.0f ? 1.0f / (v[2].y - v[1].y) : 0.0f;
    const float r02 = 1.0f / (v[2].y - v[0].y);

    // Row starts come from a table, so a texel fetch needs no multiply by the width; a texture
    // taller than the table draws nothing.
    const uint32_t* const* rowTable = FillTextureRowTable(texture.pTexels, texture.nWidth, texture.nHeight);
    if (rowTable == nullptr)
        return;
    const BlendSpanFunction blend = GetActiveSpanKernels().Blend[ModeIndex(mode)][colour != RASTER_NO_MODULATION];
    // The last 16.16 coordinate inside the texture on each axis.
    const int64_t maxU = int64_t(texture.nWidth) * 65536 - 1;
    const int64_t maxV = int64_t(texture.nHeight) * 65536 - 1;
    uint32_t gathered[GATHER_PIXELS];

    const int rowEnd = std::min(bottom, target.nHeight);
    // Only rows on the target are walked, each sampled at its centre yc.
    for (int y = std::max(top, 0); y < rowEnd; ++y)
    {
        const float yc = static_cast<float>(y) + 0.5f;
        // a on the short edges, b on the long edge.
        float xa, ua, va;
        // Rows above the middle vertex lie on edge v0-v1, the rest on v1-v2.
        if (yc < v[1].y)
        {
            const float t = (yc - v[0].y) * r01;
            xa = v[0].x + t * (v[1].x - v[0].x);
            ua = v[0].u + t * (v[1].u - v[0].u);
            va = v[0].v + t * (v[1].v - v[0].v);
        }
        else
        {
            const float t = (yc - v[1].y) * r12;
            xa = v[1].x + t * (v[2].x - v[1].x);
            ua = v[1].u + t * (v[2].u - v[1].u);
            va = v[1].v + t * (v[2].v - v[1].v);
        }
        const float t = (yc - v[0].y) * r02;
        float xb = v[0].x + t * (v[2].x - v[0].x);
        float ub = v[0].u + t * (v[2].u - v[0].u);
        float vb = v[0].v + t * (v[2].v - v[0].v);
        // The endpoints are ordered so a is on the left; u and v move with x.
        if (xb < xa)
        {
            std::swap(xa, xb);
            std::swap(ua, ub);
            std::swap(va, vb);
        }
        // Interpolating extreme but finite inputs can still overflow to infinity; such rows are
        // skipped.
        if (!Finite({xa, xb, ua, ub, va, vb}))
            continue;

        int left = PixelIndex(xa);
        const int right = PixelIndex(xb);
        int64_t count = int64_t(right) - left;
        if (count <= 0 || left >= target.nWidth || right <= 0)
            continue;
        const float span = xb - xa;
        // s is the fraction of the span at the first pixel's centre, so u and w are the
        // coordinates there.
        const float s = (static_cast<float>(left) + 0.5f - xa) / span;
        int64_t u = Truncate(ua + (ub - ua) * s);
        int64_t w = Truncate(va + (vb - va) * s);
        const int64_t du = Truncate((ub - ua) / span);
        const int64_t dw = Truncate((vb - va) / span);
        // A span starting left of the target is advanced -left pixels: left = -3 adds 3 du to u
        // and drops 3 from count.
        if (left < 0)
        {
            u -= du * left;
            w -= dw * left;
            count += left;
            left = 0;
        }
        if (right > target.nWidth)
            count -= right - target.nWidth;

        // Keep the coordinates between the span's ends and inside the texture: U first, then V.
        const int64_t ua0 = Truncate(ua), ub0 = Truncate(ub);
        const int64_t va0 = Truncate(va), vb0 = Truncate(vb);
        // U is clipped first; V is then clipped within U's run, starting at its first step. Both
        // are linear, so the two runs meet in one run starting at alongU.first + alongV.first.
        const CStepRange alongU =
            StepRange(u, du, std::max<int64_t>(std::min(ua0, ub0), 0), std::min(std::max(ua0, ub0), maxU), count);
        if (alongU.Empty())
            continue;
        const CStepRange alongV = StepRange(w + alongU.first * dw, dw, std::max<int64_t>(std::min(va0, vb0), 0),
                                            std::min(std::max(va0, vb0), maxV), alongU.end - alongU.first);
        if (alongV.Empty())
            continue;
        const int64_t first = alongU.first + alongV.first;
        const int n = static_cast<int>(alongV.end - alongV.first);

        uint32_t* out = TargetRow(target, y) + left + first;
        // The kept coordinates lie in [0, 2^31), so narrowing to 32 bits loses nothing.
        uint32_t su = static_cast<uint32_t>(u + first * du);
        uint32_t sv = static_cast<uint32_t>(w + first * dw);
        const uint32_t stepU = static_cast<uint32_t>(du);
        const uint32_t stepV = static_cast<uint32_t>(dw);
        if (blend == &CopySpan)
        {
            for (int i = 0; i < n; ++i, su += stepU, sv += stepV)
                out[i] = rowTable[sv >> 16][su >> 16];
            continue;
        }
        // Non-Copy modes gather texels into chunks of at most 256, as DrawSampledSpan does.
        for (int done = 0; done < n;)
        {
            const int chunk = std::min(GATHER_PIXELS, n - done);
            for (int i = 0; i < chunk; ++i, su += stepU, sv += stepV)
                gathered[i] = rowTable[sv >> 16][su >> 16];
            blend(out + done, gathered, chunk, colour);
            done += chunk;
        }
    }
}

} // namespace Graphics
} // namespace Engine
