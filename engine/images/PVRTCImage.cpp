/*
 * Moves the compressor's float images between pixel size and block-grid size. A reduction rotates
 * each line by half the factor, then halves it once per factor of 2 with either a [1, 2, 1] / 4
 * filter or a 5/3 lifting step, ping-ponging between the buffers of a CReductionScratch. Columns
 * are reduced by treating each whole row as one sample of width x channels floats. Enlargement
 * interpolates bilinearly with wrapping, along rows first and then between rows.
 * ClampWithSpreading bounds values to 0..255 and pushes each clipped excess into the neighbours.
 */
#include "engine/images/PVRTCImage.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace CBitmapIO
{
namespace PVRTC
{

namespace
{
// Halves `n` samples of `k` floats each (n even), wrapping at the ends. `detail` holds n / 2
// samples for the wavelet's odd coefficients.
void HalveLine(const float* in, int n, int k, EReduction kind, float* out, float* detail)
{
    // `n` must be even; each call keeps n / 2 samples.
    const int m = n / 2;
    const size_t stride = size_t(k);
    if (kind == REDUCTION_FILTER)
    {
        for (int i = 0; i < m; ++i)
        {
            const float* even = in + size_t(2 * i) * stride;
            // The left neighbour wraps: for i = 0 it is sample n - 1.
            const float* before = in + size_t((2 * i - 1 + n) % n) * stride;
            const float* after = in + size_t(2 * i + 1) * stride;
            float* o = out + size_t(i) * stride;
            for (int c = 0; c < k; ++c)
                o[c] = 0.5f * even[c] + 0.25f * (before[c] + after[c]);
        }
        return;
    }
    for (int i = 0; i < m; ++i)
    {
        const float* even = in + size_t(2 * i) * stride;
        const float* odd = in + size_t(2 * i + 1) * stride;
        // The right even neighbour wraps, so the last odd sample is predicted from samples n - 2
        // and 0.
        const float* next = in + size_t((2 * i + 2) % n) * stride;
        float* d = detail + size_t(i) * stride;
        for (int c = 0; c < k; ++c)
            d[c] = odd[c] - 0.5f * (even[c] + next[c]);
    }
    // This pass must follow the whole detail pass, because i = 0 reads detail[m - 1], which that
    // pass writes last.
    for (int i = 0; i < m; ++i)
    {
        const float* even = in + size_t(2 * i) * stride;
        const float* dBefore = detail + size_t((i - 1 + m) % m) * stride;
        const float* d = detail + size_t(i) * stride;
        float* o = out + size_t(i) * stride;
        for (int c = 0; c < k; ++c)
            o[c] = even[c] + 0.25f * (dBefore[c] + d[c]);
    }
}

// Rotates `n` samples of `k` floats by factor / 2 towards the start and halves them until
// n / factor remain; the result is left at the start of `a`.
void ReduceLine(CReductionScratch& scratch, const float* in, int n, int k, int factor, EReduction kind)
{
    std::vector<float>& a = scratch.m_A;
    std::vector<float>& b = scratch.m_B;
    std::vector<float>& detail = scratch.m_Detail;
    const size_t stride = size_t(k);
    // For factor 4 and n = 8, the rotated line holds the original samples 2..7, then 0 and 1.
    const int shift = factor / 2;
    // `b` and `detail` need only n / 2 samples, since each pass writes half of its input.
    a.resize(size_t(n) * stride);
    b.resize(size_t(n / 2) * stride);
    detail.resize(size_t(n / 2) * stride);
    memcpy(a.data(), in + size_t(shift) * stride, size_t(n - shift) * stride * sizeof(float));
    memcpy(a.data() + size_t(n - shift) * stride, in, size_t(shift) * stride * sizeof(float));
    // Runs log2(factor) passes: for n = 8 and factor 4, at lengths 8 and 4, leaving 2 samples. The
    // swap leaves each pass's output in `a`.
    for (int length = n; length > n / factor; length /= 2)
    {
        HalveLine(a.data(), length, k, kind, b.data(), detail.data());
        std::swap(a, b);
    }
}

// Where an enlarged sample falls between two grid samples: the first one and the weight of the next.
struct CTap
{
    int m_nFirst;
    int m_nNext;
    float m_fWeight;
};

CTap TapOf(int position, int factor, int gridSize)
{
    const int size = gridSize * factor;
    // The position is moved back by factor / 2, and the double modulo keeps a negative remainder
    // inside [0, size).
    const int offset = ((position - factor / 2) % size + size) % size;
    // For factor 4 and grid 2, position 0 gives offset 6: first 1, next 0 (wrapped), weight 0.5.
    // Position 2 gives offset 0 and weight 0, exactly grid sample 0.
    return {offset / factor, (offset / factor + 1) % gridSize, float(offset % factor) / float(factor)};
}
} // namespace

void ReduceRow(const float* row, int width, int channels, int factor, EReduction kind, float* out,
               CReductionScratch& scratch)
{
    if (factor <= 1)
    {
        // A factor of 1 or less copies the row unchanged.
        memcpy(out, row, size_t(width) * size_t(channels) * sizeof(float));
        return;
    }
    ReduceLine(scratch, row, width, channels, factor, kind);
    memcpy(out, scratch.m_A.data(), size_t(width / factor) * size_t(channels) * sizeof(float));
}

CPVRTCImage ReduceColumns(const CPVRTCImage& image, int factor, EReduction kind)
{
    CReductionScratch scratch;
    CPVRTCImage result;
    ReduceColumnsInto(image, factor, kind, scratch, result);
    return result;
}

void ReduceColumnsInto(const CPVRTCImage& image, int factor, EReduction kind, CReductionScratch& scratch,
                       CPVRTCImage& result)
{
    result.m_nWidth = image.m_nWidth;
    result.m_nHeight = image.m_nHeight / factor;
    result.m_nChannels = image.m_nChannels;
    // The factor-1 branch below then replaces this buffer with a full copy.
    result.m_Data.resize(size_t(result.m_nWidth) * size_t(result.m_nHeight) * size_t(result.m_nChannels));
    if (factor <= 1)
    {
        result.m_Data = image.m_Data;
        return;
    }
    // Each row counts as one sample of width x channels floats, so one line pass reduces every
    // column at once.
    ReduceLine(scratch, image.m_Data.data(), image.m_nHeight, image.m_nWidth * image.m_nChannels, factor, kind);
    // Only the first width x height / factor floats are the result; `a` may be longer.
    std::copy(scratch.m_A.begin(), scratch.m_A.begin() + ptrdiff_t(result.m_Data.size()), result.m_Data.begin());
}

CPVRTCImage Reduce(const CPVRTCImage& image, int factorX, int factorY, EReduction kind)
{
    // Rows are reduced first, then the columns of that narrower image.
    CPVRTCImage across(image.m_nWidth / factorX, image.m_nHeight, image.m_nChannels);
    CReductionScratch scratch;
    for (int y = 0; y < image.m_nHeight; ++y)
        ReduceRow(image.Row(y), image.m_nWidth, image.m_nChannels, factorX, kind, across.Row(y), scratch);
    return ReduceColumns(across, factorY, kind);
}

CPVRTCImage Enlarge(const CPVRTCImage& grid, int factorX, int factorY)
{
    CPVRTCImage result;
    EnlargeInto(grid, factorX, factorY, result);
    return result;
}

void EnlargeInto(const CPVRTCImage& grid, int factorX, int factorY, CPVRTCImage& result)
{
    const int width = grid.m_nWidth * factorX;
    const int height = grid.m_nHeight * factorY;
    const int channels = grid.m_nChannels;
    // Across first: every grid row becomes a full row.
    CPVRTCImage across(width, grid.m_nHeight, channels);
    for (int x = 0; x < width; ++x)
    {
        // The tap depends only on x, so it is computed once per column.
        const CTap tap = TapOf(x, factorX, grid.m_nWidth);
        for (int j = 0; j < grid.m_nHeight; ++j)
        {
            const float* p = grid.At(tap.m_nFirst, j);
            const float* q = grid.At(tap.m_nNext, j);
            float* o = across.At(x, j);
            for (int c = 0; c < channels; ++c)
                o[c] = p[c] + tap.m_fWeight * (q[c] - p[c]);
        }
    }
    result.m_nWidth = width;
    result.m_nHeight = height;
    result.m_nChannels = channels;
    // `resize` keeps the existing storage when the size already matches.
    result.m_Data.resize(size_t(width) * size_t(height) * size_t(channels));
    const size_t rowFloats = size_t(width) * size_t(channels);
    for (int y = 0; y < height; ++y)
    {
        const CTap tap = TapOf(y, factorY, grid.m_nHeight);
        const float* p = across.Row(tap.m_nFirst);
        const float* q = across.Row(tap.m_nNext);
        float* o = result.Row(y);
        for (size_t i = 0; i < rowFloats; ++i)
            o[i] = p[i] + tap.m_fWeight * (q[i] - p[i]);
    }
}

void ClampWithSpreading(CPVRTCImage& image)
{
    const int width = image.m_nWidth;
    const int height = image.m_nHeight;
    const int channels = image.m_nChannels;
    // When every value is already in range, no excess buffer is allocated.
    if (std::all_of(image.m_Data.begin(), image.m_Data.end(), [](float value) { return value >= 0.0f && value <= 255.0f; }))
        return;
    std::vector<float> excess(image.m_Data.size(), 0.0f);
    for (size_t i = 0; i < image.m_Data.size(); ++i)
    {
        const float value = image.m_Data[i];
        const float bounded = std::clamp(value, 0.0f, 255.0f);
        // The excess is signed: values below 0 give a negative excess that lowers the neighbours.
        excess[i] = value - bounded;
        image.m_Data[i] = bounded;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The excess is read from the saved copy, so spreading runs one pass from the first
            // clamp only.
            const float* e = &excess[(size_t(y) * size_t(width) + size_t(x)) * size_t(channels)];
            // At an edge the clamped coordinate is the pixel itself, so an edge pixel gets back a
            // quarter of its own excess, and a corner pixel half.
            const int neighbours[4][2] = {{std::max(x - 1, 0), y},
                                          {std::min(x + 1, width - 1), y},
                                          {x, std::max(y - 1, 0)},
                                          {x, std::min(y + 1, height - 1)}};
            for (int c = 0; c < channels; ++c)
            {
                if (e[c] == 0.0f)
                    continue;
                for (const auto& n : neighbours)
                    image.At(n[0], n[1])[c] += 0.25f * e[c];
            }
        }
    // Neighbours raised or lowered by spreading may be out of range again; they are clamped
    // without further spreading.
    for (float& value : image.m_Data)
        value = std::clamp(value, 0.0f, 255.0f);
}

} // namespace PVRTC
} // namespace CBitmapIO
