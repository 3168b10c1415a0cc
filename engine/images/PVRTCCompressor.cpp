// The PVRTC compressor. It estimates a smooth low-pass image, splits the detail along each block's
// principal colour axis into the colour images A and B, then alternates between choosing the
// per-pixel modulation weights and fitting A and B by least squares, and finally moves A and B
// step by step onto colours the block format can hold, ending with A and B rebuilt exactly as the
// decoder will rebuild them before the last modulation choice.

#include "engine/images/PVRTCCompressor.h"

#include "engine/images/CodecSupport.h"
#include "engine/images/PVRTC.h"
#include "engine/images/PVRTCEndpoints.h"
#include "engine/images/PVRTCImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace CBitmapIO;
using namespace CBitmapIO::PVRTC;

namespace
{
// Punch-through preparation (4 bits per pixel with alpha): pixels this transparent take the colour
// of their neighbours, and become candidates for punch-through pixels.
constexpr int NEARLY_TRANSPARENT = 8;
// Neighbours at least this opaque count ten times in the colour average given to a nearly
// transparent pixel.
constexpr int OPAQUE_NEIGHBOUR = 216;
constexpr int OPAQUE_NEIGHBOUR_WEIGHT = 10;
// A candidate is flagged when more than this many of the 80 other pixels of the 9 x 9 square
// around it are more than faintly visible.
constexpr int MASK_RADIUS = 4;
constexpr int MASK_VISIBLE_ALPHA = 64;
constexpr int MASK_MIN_VISIBLE = 2;
// LowPass repeats its punch-through correction this many times.
constexpr int LOW_PASS_PUNCH_THROUGH_ROUNDS = 3;

// The bound box of a block: the input's range over a window of 7 rows and 2 x block width - 1
// columns around the block's centre, widened by 8; a channel is flat below a range of 2.
constexpr int BOX_HALF_ROWS = 3;
constexpr float BOX_MARGIN = 8.0f;
constexpr float FLAT_RANGE = 2.0f;

// Below this largest entry DominantAxis treats the matrix as zero.
constexpr float TINY_MATRIX = 1e-20f;
constexpr float MIN_AXIS_COMPONENT = 0.0001f;
// Four squarings raise the matrix to the 16th power before the power iteration, so the dominant
// direction stands out after few steps.
constexpr int POWER_SQUARINGS = 4;
constexpr int POWER_ITERATIONS = 40;
constexpr float POWER_TOLERANCE = 0.005f;
// Each block's axis gets this share of the unit global axis added.
constexpr float GLOBAL_AXIS_SHARE = 1.0f / 32.0f;

// MIN_DIRECTION bounds |B - A|^2 for projecting a weight; MIN_WEIGHT_SUM and MIN_DETERMINANT
// decide when the 2 x 2 least-squares system is solved; MAX_CORRECTION caps one step of A or B per
// channel.
constexpr float MIN_DIRECTION = 0.0001f;
constexpr float MIN_WEIGHT_SUM = 0.00001f;
constexpr float MIN_DETERMINANT = 1e-10f;
constexpr float MAX_CORRECTION = 200.0f;

// Passes of the two loops in Compress; FULL_RELAX is the factor from which Relax rebuilds A and B
// from the codes instead of enlarging the grid.
constexpr int FIRST_PASSES = 8;
constexpr int FINAL_PASSES = 9;
constexpr float FIRST_RELAX = 0.1f;
constexpr float FULL_RELAX = 0.999f;

// Modulation in eighths: the standard levels and the punch-through levels.
constexpr int STANDARD_EIGHTHS[4] = {0, 3, 5, 8};
// Punch-through level indices: 0 is A, 3 is B, 1 is half way, and 2 is half way and transparent.
constexpr int PUNCH_THROUGH_LEVEL_HALF = 1;
constexpr int PUNCH_THROUGH_LEVEL_TRANSPARENT = 2;

// Block modes: at 4 bits per pixel standard or punch-through; at 2 bits direct or one of the
// interpolated modes. The mode flag of the colour word is set for every mode but the first.
enum EBlockMode
{
    // The values overlap: 0 and 1 mean standard and punch-through at 4 bits per pixel, but direct
    // and both directions at 2; m_bTwoBits tells which.
    MODE_STANDARD = 0,
    MODE_PUNCH_THROUGH = 1,
    MODE_DIRECT = 0,
    MODE_BOTH = 1,
    MODE_HORIZONTAL = 2,
    MODE_VERTICAL = 3,
};

// Per-block state: the axis from ComputeAxes, the bound box from ComputeBoxes, the quantised
// colour codes from SetCodesFromGrid or Relax, and the mode from ChooseModulation; Pack reads the
// codes and the mode.
struct CBlockRecord
{
    float m_Axis[4] = {};
    float m_BoxLow[4] = {};
    float m_BoxHigh[4] = {};
    bool m_Flat[4] = {};
    uint16_t m_nCodeA = 0;
    uint16_t m_nCodeB = 0;
    int m_nMode = 0;
};

// The standard level index nearest to a weight.
int SnapStandard(float w)
{
    // The thresholds are the midpoints between 0, 3/8, 5/8 and 1 (1.5/8, 4/8 and 6.5/8): a weight
    // of 0.6 gives index 2.
    return w < 0.1875f ? 0 : w < 0.5f ? 1 : w < 0.8125f ? 2 : 3;
}

// The punch-through level index (0, 1/2 or 1) nearest to a weight.
int SnapHalves(float w)
{
    // Index 2 is never returned here: it is kept for transparent pixels, which ChooseModulation4
    // assigns.
    return w > 0.75f ? 3 : w > 0.25f ? PUNCH_THROUGH_LEVEL_HALF : 0;
}

float HalvesValue(int index)
{
    return index == 3 ? 1.0f : index == 0 ? 0.0f : 0.5f;
}

// The dominant eigenvector of a symmetric 4 x 4 matrix by power iteration, scaled by the square
// root of its eigenvalue; false when the matrix is all but zero.
bool DominantAxis(const double m[4][4], float axis[4])
{
    // Scaling by the largest entry keeps the repeated squaring in range.
    double largest = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            largest = std::max(largest, std::fabs(m[i][j]));
    if (largest <= TINY_MATRIX)
        return false;
    double p[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            p[i][j] = m[i][j] / largest;
    // Each round squares p and divides by its largest entry, so after the loop p is proportional
    // to m to the 16th power.
    for (int round = 0; round < POWER_SQUARINGS; ++round)
    {
        double q[4][4] = {};
        double top = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
            {
                for (int k = 0; k < 4; ++k)
                    q[i][j] += p[i][k] * p[k][j];
                top = std::max(top, std::fabs(q[i][j]));
            }
        if (top <= 0)
            break;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                p[i][j] = q[i][j] / top;
    }
    // The longest row of p starts the iteration; it is nonzero unless p is zero.
    int start = 0;
    double startLength = -1;
    for (int i = 0; i < 4; ++i)
    {
        const double length = p[i][0] * p[i][0] + p[i][1] * p[i][1] + p[i][2] * p[i][2] + p[i][3] * p[i][3];
        if (length > startLength)
        {
            startLength = length;
            start = i;
        }
    }
    double v[4] = {p[start][0], p[start][1], p[start][2], p[start][3]};
    auto normalise = [](double x[4]) {
        const double length = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3]);
        if (length > 0)
            for (int i = 0; i < 4; ++i)
                x[i] /= length;
        return length > 0;
    };
    if (!normalise(v))
        return false;
    // At most 40 steps, ending once the unit vector moves less than 0.005.
    for (int iteration = 0; iteration < POWER_ITERATIONS; ++iteration)
    {
        double next[4] = {};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                next[i] += p[i][j] * v[j];
        if (!normalise(next))
            break;
        double change = 0;
        for (int i = 0; i < 4; ++i)
            change += (next[i] - v[i]) * (next[i] - v[i]);
        std::copy(next, next + 4, v);
        if (std::sqrt(change) < POWER_TOLERANCE)
            break;
    }
    // The Rayleigh quotient with the unscaled matrix gives the eigenvalue; a negative one is taken
    // as 0, which gives the axis length 0.
    double eigenvalue = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            eigenvalue += v[i] * m[i][j] * v[j];
    const double scale = std::sqrt(std::max(0.0, eigenvalue));
    for (int i = 0; i < 4; ++i)
        axis[i] = float(v[i] * scale);
    return true;
}

// A symmetric 4 x 4 matrix from its 10 distinct entries (rr, rg, rb, ra, gg, gb, ga, bb, ba, aa).
void MatrixOf(const float* entries, double m[4][4])
{
    // Entries come in row order of the upper triangle, the order in which ComputeAxes writes them.
    int k = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = i; j < 4; ++j, ++k)
            m[i][j] = m[j][i] = entries[k];
}
constexpr int MATRIX_ENTRIES = 10;

// Compresses one level: construct it with the pixels, then call Compress once; Compress runs every
// step in order, and each step fills per-pixel weights and levels or per-block records that later
// steps read.
class CPVRTCCompressor
{
public:
    // `rgba`: width x height pixels, bytes red, green, blue, alpha; the sides are powers of two
    // and at least one 2 x 2 block grid.
    CPVRTCCompressor(const uint8_t* rgba, int width, int height, bool hasAlpha, bool twoBits);
    // Writes the grid's blocks, in twiddled order, to `output`.
    void Compress(uint8_t* output);

private:
    size_t PixelIndex(int x, int y) const { return size_t(y) * size_t(m_nWidth) + size_t(x); }
    // Takes pixel coordinates and returns the record of the block holding that pixel.
    CBlockRecord& BlockOf(int x, int y) { return m_Blocks[size_t(y / PVRTC_BLOCK_HEIGHT) * size_t(m_nGridWidth) + size_t(x / m_nBlockWidth)]; }
    float InputAt(size_t pixel, int channel) const { return float(m_Input[pixel * 4 + size_t(channel)]); }

    void PreparePunchThrough();
    CPVRTCImage InputImage() const;
    CPVRTCImage LowPass(const CPVRTCImage& input) const;
    void ComputeAxes(const CPVRTCImage& detail);
    void FirstSplit(const CPVRTCImage& detail);
    void SmoothEndpoints();
    void ComputeBoxes(const CPVRTCImage& detail);
    void ComputeWeights(float low, float high);
    void ChooseModulation();
    void ChooseModulation4(int bx, int by);
    void ChooseModulation2(int bx, int by);
    float FitInterpolated(int bx, int by, int mode, int levels[PVRTC_BLOCK_HEIGHT][8]) const;
    // A and B are enlarged afterwards unless the caller rebuilds them itself.
    void FitLeastSquares(bool enlarge = true);
    void KeepInBoxes();
    void SetCodesFromGrid();
    void Relax(float factor);
    void RebuildFromCodes();
    void EnlargeEndpoints();
    void Pack(uint8_t* output) const;

    int m_nWidth;
    int m_nHeight;
    bool m_bTwoBits;
    bool m_bPunchThrough;
    int m_nBlockWidth;
    // Width / block width with no minimum: the sides given must already cover at least 2 x 2
    // blocks, as RepeatToGrid ensures.
    int m_nGridWidth;
    int m_nGridHeight;
    // Set by ComputeBoxes; before that FitLeastSquares does not clamp to the boxes.
    bool m_bBoxes = false;
    std::vector<uint8_t> m_Input;   // red, green, blue, alpha per pixel
    // 1 marks a punch-through pixel: set from the neighbourhood in PreparePunchThrough, then
    // decided again per pixel by ComputeWeights.
    std::vector<uint8_t> m_Mask;    // punch-through pixels
    std::vector<float> m_Weights;   // the modulation weight of every pixel, 0 at A and 1 at B
    // In interpolated 2-bits-per-pixel blocks the rebuilt pixels hold 0 here.
    std::vector<uint8_t> m_Levels;  // the chosen level index of every pixel
    std::vector<CBlockRecord> m_Blocks;
    float m_GlobalAxis[4] = {};
    // m_GridA and m_GridB hold one colour per block; m_FullA and m_FullB hold their per-pixel
    // upscalings, which the weight and fit steps read.
    CPVRTCImage m_GridA;
    CPVRTCImage m_GridB;
    CPVRTCImage m_FullA;
    CPVRTCImage m_FullB;
    // Work areas of the least-squares fit, kept from one pass to the next.
    CPVRTCImage m_Across;
    CPVRTCImage m_Sums;
    std::vector<float> m_Row;
    CReductionScratch m_Scratch;
};

// Punch-through applies only at 4 bits per pixel with alpha.
CPVRTCCompressor::CPVRTCCompressor(const uint8_t* rgba, int width, int height, bool hasAlpha, bool twoBits)
    : m_nWidth(width), m_nHeight(height), m_bTwoBits(twoBits), m_bPunchThrough(!twoBits && hasAlpha),
      m_nBlockWidth(PVRTCBlockWidth(twoBits)), m_nGridWidth(width / PVRTCBlockWidth(twoBits)),
      m_nGridHeight(height / PVRTC_BLOCK_HEIGHT),
      m_Input(rgba, rgba + size_t(width) * size_t(height) * 4), m_Mask(size_t(width) * size_t(height), 0),
      m_Weights(size_t(width) * size_t(height), 0.0f), m_Levels(size_t(width) * size_t(height), 0),
      m_Blocks(size_t(m_nGridWidth) * size_t(m_nGridHeight))
{
    // Without alpha every alpha byte is forced to 255 whatever the caller passed.
    if (!hasAlpha)
        for (size_t i = 3; i < m_Input.size(); i += 4)
            m_Input[i] = 255;
}

void CPVRTCCompressor::PreparePunchThrough()
{
    // The averages read this copy, so pixels filled earlier do not feed later ones.
    const std::vector<uint8_t> original = m_Input;
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
        {
            uint8_t* p = &m_Input[PixelIndex(x, y) * 4];
            if (p[3] > NEARLY_TRANSPARENT)
                continue;
            int sum[3] = {};
            int total = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    if (dx == 0 && dy == 0)
                        continue;
                    // Neighbours wrap around the edges, as the texture does.
                    const int nx = (x + dx + m_nWidth) % m_nWidth;
                    const int ny = (y + dy + m_nHeight) % m_nHeight;
                    const uint8_t* n = &original[PixelIndex(nx, ny) * 4];
                    const int weight = n[3] >= OPAQUE_NEIGHBOUR ? OPAQUE_NEIGHBOUR_WEIGHT : 1;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += weight * n[c];
                    total += weight;
                }
            // Rounded weighted mean: two opaque neighbours with red 200 and six others with red 0
            // give (4000 + 13) / 26 = 154.
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t((sum[c] + total / 2) / total);
            p[3] = 0;
        }

    // Pixels that stay nearly transparent among visible ones.
    std::vector<int> across(size_t(m_nWidth) * size_t(m_nHeight));
    // The 9 x 9 count is separable: first count visible pixels in 9-wide rows, then sum 9 of those
    // row counts down the column.
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
        {
            int count = 0;
            // Adding width x radius keeps the operand of % non-negative.
            for (int dx = -MASK_RADIUS; dx <= MASK_RADIUS; ++dx)
                count += m_Input[PixelIndex((x + dx + m_nWidth * MASK_RADIUS) % m_nWidth, y) * 4 + 3] > MASK_VISIBLE_ALPHA;
            across[PixelIndex(x, y)] = count;
        }
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
        {
            // Every pixel filled above now has alpha 0 and is tested here.
            if (m_Input[PixelIndex(x, y) * 4 + 3] >= NEARLY_TRANSPARENT)
                continue;
            int count = 0;
            for (int dy = -MASK_RADIUS; dy <= MASK_RADIUS; ++dy)
                count += across[PixelIndex(x, (y + dy + m_nHeight * MASK_RADIUS) % m_nHeight)];
            // Three visible pixels in the square flag the pixel; two do not.
            m_Mask[PixelIndex(x, y)] = count > MASK_MIN_VISIBLE ? 1 : 0;
        }
}

CPVRTCImage CPVRTCCompressor::InputImage() const
{
    CPVRTCImage image(m_nWidth, m_nHeight, 4);
    for (size_t i = 0; i < m_Input.size(); ++i)
        image.m_Data[i] = float(m_Input[i]);
    return image;
}

CPVRTCImage CPVRTCCompressor::LowPass(const CPVRTCImage& input) const
{
    CPVRTCImage low = Reduce(input, m_nBlockWidth, PVRTC_BLOCK_HEIGHT, REDUCTION_FILTER);
    ClampWithSpreading(low);
    // Without punch-through pixels the single reduction is the result.
    if (std::find(m_Mask.begin(), m_Mask.end(), 1) == m_Mask.end())
        return low;
    // Punch-through pixels will be transparent whatever A and B hold, so their alpha must not
    // pull the low-pass alpha down: they take the enlarged alpha instead, a few times over.
    for (int round = 0; round < LOW_PASS_PUNCH_THROUGH_ROUNDS; ++round)
    {
        // Each round, masked pixels keep the enlarged low-pass alpha while every other channel and
        // pixel takes the input, and the mixture is reduced again.
        CPVRTCImage mixed = Enlarge(low, m_nBlockWidth, PVRTC_BLOCK_HEIGHT);
        for (size_t i = 0; i < m_Mask.size(); ++i)
            for (int c = 0; c < 4; ++c)
                if (c < 3 || !m_Mask[i])
                    mixed.m_Data[i * 4 + size_t(c)] = input.m_Data[i * 4 + size_t(c)];
        low = Reduce(mixed, m_nBlockWidth, PVRTC_BLOCK_HEIGHT, REDUCTION_WAVELET);
        ClampWithSpreading(low);
    }
    return low;
}

// Builds, for each block, the filtered mean of the outer products of the detail (10 distinct
// entries per pixel, reduced across rows, then down columns), and the mean over the whole image
// for the global axis.
void CPVRTCCompressor::ComputeAxes(const CPVRTCImage& detail)
{
    CPVRTCImage across(m_nGridWidth, m_nHeight, MATRIX_ENTRIES);
    std::vector<float> row(size_t(m_nWidth) * MATRIX_ENTRIES);
    double mean[MATRIX_ENTRIES] = {};
    CReductionScratch scratch;
    for (int y = 0; y < m_nHeight; ++y)
    {
        for (int x = 0; x < m_nWidth; ++x)
        {
            const float* d = detail.At(x, y);
            float* out = &row[size_t(x) * MATRIX_ENTRIES];
            int k = 0;
            for (int i = 0; i < 4; ++i)
                for (int j = i; j < 4; ++j, ++k)
                {
                    out[k] = d[i] * d[j];
                    mean[k] += out[k];
                }
        }
        ReduceRow(row.data(), m_nWidth, MATRIX_ENTRIES, m_nBlockWidth, REDUCTION_FILTER, across.Row(y), scratch);
    }
    const CPVRTCImage grid = ReduceColumns(across, PVRTC_BLOCK_HEIGHT, REDUCTION_FILTER);

    double global[4][4];
    float meanEntries[MATRIX_ENTRIES];
    for (int k = 0; k < MATRIX_ENTRIES; ++k)
        meanEntries[k] = float(mean[k] / double(size_t(m_nWidth) * size_t(m_nHeight)));
    MatrixOf(meanEntries, global);
    float* g = m_GlobalAxis;
    auto length = [](const float v[4]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]); };
    // No dominant direction falls back to grey with a small alpha share.
    if (!DominantAxis(global, g) || !(length(g) > 0))
    {
        g[0] = g[1] = g[2] = 1.0f;
        g[3] = 0.01f;
    }
    auto normalise = [&](float v[4]) {
        const float l = length(v);
        for (int i = 0; i < 4; ++i)
            v[i] /= l;
    };
    normalise(g);
    // Components below 0.0001 are set to plus or minus 0.0001, keeping their sign, so that after
    // renormalising none is exactly 0.
    for (int i = 0; i < 4; ++i)
        if (std::fabs(g[i]) < MIN_AXIS_COMPONENT)
            g[i] = std::signbit(g[i]) ? -MIN_AXIS_COMPONENT : MIN_AXIS_COMPONENT;
    normalise(g);
    // Orients the global axis so that alpha, weighted 100, plus red, green and blue is
    // non-negative.
    if (g[3] * 100.0f + g[0] + g[1] + g[2] < 0)
        for (int i = 0; i < 4; ++i)
            g[i] = -g[i];

    for (int by = 0; by < m_nGridHeight; ++by)
        for (int bx = 0; bx < m_nGridWidth; ++bx)
        {
            double m[4][4];
            MatrixOf(grid.At(bx, by), m);
            float* axis = m_Blocks[size_t(by) * size_t(m_nGridWidth) + size_t(bx)].m_Axis;
            if (!DominantAxis(m, axis))
            {
                // When a block has no dominant direction, a tiny grey axis stands in.
                axis[0] = axis[1] = axis[2] = 1e-5f;
                axis[3] = 1e-8f;
            }
            // A block axis pointing against the global one, by this channel-weighted dot product,
            // is flipped, so the side that FirstSplit assigns to B agrees between neighbouring
            // blocks, whose A and B the decoder interpolates.
            const float agreement = 10.0f * axis[3] * g[3] + 1.5f * axis[1] * g[1] + 1.0f * axis[0] * g[0] +
                                    0.7f * axis[2] * g[2];
            for (int i = 0; i < 4; ++i)
                axis[i] = (agreement < 0 ? -axis[i] : axis[i]) + g[i] * GLOBAL_AXIS_SHARE;
        }
}

// Weight 1 (B) where the detail projects non-negatively onto the block's axis, 0 (A) otherwise.
void CPVRTCCompressor::FirstSplit(const CPVRTCImage& detail)
{
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
        {
            const float* d = detail.At(x, y);
            const float* axis = BlockOf(x, y).m_Axis;
            const float dot = d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2] + d[3] * axis[3];
            m_Weights[PixelIndex(x, y)] = dot >= 0 ? 1.0f : 0.0f;
        }
}

void CPVRTCCompressor::EnlargeEndpoints()
{
    EnlargeInto(m_GridA, m_nBlockWidth, PVRTC_BLOCK_HEIGHT, m_FullA);
    EnlargeInto(m_GridB, m_nBlockWidth, PVRTC_BLOCK_HEIGHT, m_FullB);
}

// Clamps the full-resolution ends, reduces them back to block colours by the wavelet reduction,
// and enlarges again, so m_FullA and m_FullB end up as the upscalings of m_GridA and m_GridB.
void CPVRTCCompressor::SmoothEndpoints()
{
    for (CPVRTCImage* full : {&m_FullA, &m_FullB})
        ClampWithSpreading(*full);
    m_GridA = Reduce(m_FullA, m_nBlockWidth, PVRTC_BLOCK_HEIGHT, REDUCTION_WAVELET);
    m_GridB = Reduce(m_FullB, m_nBlockWidth, PVRTC_BLOCK_HEIGHT, REDUCTION_WAVELET);
    ClampWithSpreading(m_GridA);
    ClampWithSpreading(m_GridB);
    EnlargeEndpoints();
    ClampWithSpreading(m_FullA);
    ClampWithSpreading(m_FullB);
}

// The box is the input's range over the window, widened by the margin; a channel is flat when
// either the input's or the detail's range there is below 2.
void CPVRTCCompressor::ComputeBoxes(const CPVRTCImage& detail)
{
    // At 4 bits per pixel, block (1, 0) has centre (6, 2), so columns 3 to 9 and rows -1 to 5,
    // wrapped.
    const int halfColumns = m_nBlockWidth - 1;
    for (int by = 0; by < m_nGridHeight; ++by)
        for (int bx = 0; bx < m_nGridWidth; ++bx)
        {
            const int cx = bx * m_nBlockWidth + m_nBlockWidth / 2;
            const int cy = by * PVRTC_BLOCK_HEIGHT + PVRTC_BLOCK_HEIGHT / 2;
            float low[4], high[4], detailLow[4], detailHigh[4];
            std::fill(low, low + 4, 255.0f);
            std::fill(high, high + 4, 0.0f);
            std::fill(detailLow, detailLow + 4, 1e30f);
            std::fill(detailHigh, detailHigh + 4, -1e30f);
            for (int dy = -BOX_HALF_ROWS; dy <= BOX_HALF_ROWS; ++dy)
                for (int dx = -halfColumns; dx <= halfColumns; ++dx)
                {
                    // The double modulo maps negative coordinates into range.
                    const int x = ((cx + dx) % m_nWidth + m_nWidth) % m_nWidth;
                    const int y = ((cy + dy) % m_nHeight + m_nHeight) % m_nHeight;
                    const size_t pixel = PixelIndex(x, y);
                    const float* d = detail.At(x, y);
                    for (int c = 0; c < 4; ++c)
                    {
                        low[c] = std::min(low[c], InputAt(pixel, c));
                        high[c] = std::max(high[c], InputAt(pixel, c));
                        detailLow[c] = std::min(detailLow[c], d[c]);
                        detailHigh[c] = std::max(detailHigh[c], d[c]);
                    }
                }
            CBlockRecord& block = m_Blocks[size_t(by) * size_t(m_nGridWidth) + size_t(bx)];
            for (int c = 0; c < 4; ++c)
            {
                // An input range of 100 to 120 gives a box of 92 to 128, held within 0 to 255.
                block.m_BoxLow[c] = std::max(0.0f, low[c] - BOX_MARGIN);
                block.m_BoxHigh[c] = std::min(255.0f, high[c] + BOX_MARGIN);
                block.m_Flat[c] = high[c] - low[c] < FLAT_RANGE || detailHigh[c] - detailLow[c] < FLAT_RANGE;
            }
        }
    m_bBoxes = true;
}

// Projects each input pixel onto the segment from A to B: w = (p - A)·(B - A) / |B - A|^2, clamped
// to [low, high]. With A = (0, 0, 0, 255), B = (100, 100, 100, 255) and p = (50, 50, 50, 255), w =
// 15000 / 30000 = 0.5.
void CPVRTCCompressor::ComputeWeights(float low, float high)
{
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x)
        {
            const size_t pixel = PixelIndex(x, y);
            const float* a = m_FullA.At(x, y);
            const float* b = m_FullB.At(x, y);
            float dd = 0, ed = 0;
            for (int c = 0; c < 4; ++c)
            {
                const float d = b[c] - a[c];
                dd += d * d;
                ed += (InputAt(pixel, c) - a[c]) * d;
            }
            // When A and B almost coincide, the weight alternates 0 and 1 in a checkerboard.
            float w = dd >= MIN_DIRECTION ? ed / dd : float((x + y) & 1);
            w = std::clamp(w, low, high);
            if (m_bPunchThrough)
            {
                // Transparent when that is no worse than the best blend: alpha 0 and the mean of A and B.
                float blendError = 0, transparentError = 0;
                for (int c = 0; c < 4; ++c)
                {
                    const float p = InputAt(pixel, c);
                    const float blended = a[c] + w * (b[c] - a[c]);
                    blendError += (p - blended) * (p - blended);
                    const float transparent = c < 3 ? 0.5f * (a[c] + b[c]) : 0.0f;
                    transparentError += (p - transparent) * (p - transparent);
                }
                // The mask is decided again on every call; a punch-through pixel gets weight 0.5,
                // the half level the decoder uses for it.
                m_Mask[pixel] = blendError >= transparentError ? 1 : 0;
                if (m_Mask[pixel])
                    w = 0.5f;
            }
            m_Weights[pixel] = w;
        }
}

void CPVRTCCompressor::ChooseModulation()
{
    for (int by = 0; by < m_nGridHeight; ++by)
        for (int bx = 0; bx < m_nGridWidth; ++bx)
        {
            if (m_bTwoBits)
                ChooseModulation2(bx, by);
            else
                ChooseModulation4(bx, by);
        }
}

// Chooses punch-through when any pixel of the block is masked, since only that mode can make it
// transparent, or when snapping to halves costs less than snapping to the standard levels, each
// pixel weighted by |B - A|^2. Then it stores each pixel's level and replaces its weight by the
// value that level decodes to.
void CPVRTCCompressor::ChooseModulation4(int bx, int by)
{
    const int left = bx * m_nBlockWidth;
    const int top = by * PVRTC_BLOCK_HEIGHT;
    CBlockRecord& block = m_Blocks[size_t(by) * size_t(m_nGridWidth) + size_t(bx)];
    bool transparent = false;
    float standardError = 0, halvesError = 0;
    for (int y = top; y < top + PVRTC_BLOCK_HEIGHT; ++y)
        for (int x = left; x < left + m_nBlockWidth; ++x)
        {
            const size_t pixel = PixelIndex(x, y);
            transparent = transparent || (m_bPunchThrough && m_Mask[pixel]);
            const float* a = m_FullA.At(x, y);
            const float* b = m_FullB.At(x, y);
            float importance = 0;
            for (int c = 0; c < 4; ++c)
                importance += (b[c] - a[c]) * (b[c] - a[c]);
            const float w = m_Weights[pixel];
            const float standard = float(STANDARD_EIGHTHS[SnapStandard(w)]) / 8.0f;
            const float halves = HalvesValue(SnapHalves(w));
            standardError += importance * (w - standard) * (w - standard);
            halvesError += importance * (w - halves) * (w - halves);
        }
    block.m_nMode = transparent || halvesError < standardError ? MODE_PUNCH_THROUGH : MODE_STANDARD;
    for (int y = top; y < top + PVRTC_BLOCK_HEIGHT; ++y)
        for (int x = left; x < left + m_nBlockWidth; ++x)
        {
            const size_t pixel = PixelIndex(x, y);
            int level;
            float value;
            if (block.m_nMode == MODE_STANDARD)
            {
                level = SnapStandard(m_Weights[pixel]);
                value = float(STANDARD_EIGHTHS[level]) / 8.0f;
            }
            else if (m_bPunchThrough && m_Mask[pixel])
            {
                level = PUNCH_THROUGH_LEVEL_TRANSPARENT;
                value = 0.5f;
            }
            else
            {
                level = SnapHalves(m_Weights[pixel]);
                value = HalvesValue(level);
            }
            m_Levels[pixel] = uint8_t(level);
            // From here on the weights are what the decoder will produce, so the next
            // least-squares fit works on them.
            m_Weights[pixel] = value;
        }
}

// Fits the stored pixels of an interpolated 2-bits-per-pixel block so that the pixels the decoder
// rebuilds from them come close to their weights; returns the error, each pixel weighted by
// |A - B|^2. Stored pixels outside the block count with their weights snapped to the levels.
float CPVRTCCompressor::FitInterpolated(int bx, int by, int mode, int levels[PVRTC_BLOCK_HEIGHT][8]) const
{
    const int left = bx * m_nBlockWidth;
    const int top = by * PVRTC_BLOCK_HEIGHT;
    const bool horizontal = mode != MODE_VERTICAL;
    const bool vertical = mode != MODE_HORIZONTAL;
    // A rebuilt pixel draws on four stored pixels in the both-directions mode and two in a
    // one-direction mode, so its pull on each is shared this many ways.
    const int share = horizontal && vertical ? 4 : 2;
    float importance[PVRTC_BLOCK_HEIGHT][8];
    for (int y = 0; y < PVRTC_BLOCK_HEIGHT; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const float* a = m_FullA.At(left + x, top + y);
            const float* b = m_FullB.At(left + x, top + y);
            float sum = 0;
            for (int c = 0; c < 4; ++c)
                sum += (b[c] - a[c]) * (b[c] - a[c]);
            importance[y][x] = sum;
        }
    // Coordinates wrap, so neighbours in other blocks can be read.
    auto weightAt = [&](int x, int y) {
        return m_Weights[PixelIndex((left + x + m_nWidth) % m_nWidth, (top + y + m_nHeight) % m_nHeight)];
    };

    // Each stored pixel aims at its own weight and those of the rebuilt pixels beside it.
    for (int y = 0; y < PVRTC_BLOCK_HEIGHT; ++y)
        for (int x = 0; x < 8; ++x)
        {
            if ((x + y) & 1)
                continue;
            float sum = importance[y][x] * weightAt(x, y);
            float total = importance[y][x];
            const int neighbours[4][3] = {{x - 1, y, horizontal}, {x + 1, y, horizontal}, {x, y - 1, vertical}, {x, y + 1, vertical}};
            for (const auto& n : neighbours)
            {
                // Only rebuilt pixels inside the block, along the mode's directions, add to a
                // stored pixel's target.
                if (!n[2] || n[0] < 0 || n[0] >= 8 || n[1] < 0 || n[1] >= PVRTC_BLOCK_HEIGHT)
                    continue;
                sum += importance[n[1]][n[0]] * weightAt(n[0], n[1]) / float(share);
                total += importance[n[1]][n[0]] / float(share);
            }
            // total is 0 only when A and B coincide at all these pixels; then the pixel's own
            // weight is taken.
            const float target = total > 0 ? sum / total : weightAt(x, y);
            // The first stored pixel, and in the one-direction modes the one at row 2, column 4,
            // give one of their bits to the mode and hold only 0 or 1.
            const bool restricted = (x == 0 && y == 0) || (mode != MODE_BOTH && x == 4 && y == 2);
            levels[y][x] = restricted ? (target >= 0.5f ? 3 : 0) : SnapStandard(target);
        }

    // Outside the block, the neighbour's own weight snapped to a standard level stands in for the
    // level it will get.
    auto eighthsAt = [&](int x, int y) {
        if (x >= 0 && x < 8 && y >= 0 && y < PVRTC_BLOCK_HEIGHT)
            return STANDARD_EIGHTHS[levels[y][x]];
        return STANDARD_EIGHTHS[SnapStandard(weightAt(x, y))];
    };
    float error = 0;
    for (int y = 0; y < PVRTC_BLOCK_HEIGHT; ++y)
        for (int x = 0; x < 8; ++x)
        {
            int eighths;
            if (((x + y) & 1) == 0)
                eighths = STANDARD_EIGHTHS[levels[y][x]];
            else if (mode == MODE_HORIZONTAL)
                eighths = (eighthsAt(x - 1, y) + eighthsAt(x + 1, y) + 1) / 2;
            else if (mode == MODE_VERTICAL)
                eighths = (eighthsAt(x, y - 1) + eighthsAt(x, y + 1) + 1) / 2;
            else
                eighths = (eighthsAt(x - 1, y) + eighthsAt(x + 1, y) + eighthsAt(x, y - 1) + eighthsAt(x, y + 1) + 2) / 4;
            const float difference = weightAt(x, y) - float(eighths) / 8.0f;
            error += importance[y][x] * difference * difference;
            // ChooseModulation2 reads these entries as eighths, not as level indices.
            if ((x + y) & 1)
                levels[y][x] = eighths; // rebuilt pixels keep their value in eighths
        }
    return error;
}

// Starts from the direct mode's error, with each weight snapped to 0 or 1, then keeps any
// interpolated mode with strictly lower error, tried in the order both, horizontal, vertical, so
// ties keep the earlier mode. Then writes levels and decoded weights for every pixel.
void CPVRTCCompressor::ChooseModulation2(int bx, int by)
{
    const int left = bx * m_nBlockWidth;
    const int top = by * PVRTC_BLOCK_HEIGHT;
    CBlockRecord& block = m_Blocks[size_t(by) * size_t(m_nGridWidth) + size_t(bx)];

    float best = 0;
    for (int y = 0; y < PVRTC_BLOCK_HEIGHT; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const float* a = m_FullA.At(left + x, top + y);
            const float* b = m_FullB.At(left + x, top + y);
            float importance = 0;
            for (int c = 0; c < 4; ++c)
                importance += (b[c] - a[c]) * (b[c] - a[c]);
            const float w = m_Weights[PixelIndex(left + x, top + y)];
            const float snapped = w >= 0.5f ? 1.0f : 0.0f;
            best += importance * (w - snapped) * (w - snapped);
        }
    int bestMode = MODE_DIRECT;
    int bestLevels[PVRTC_BLOCK_HEIGHT][8] = {};
    for (int mode : {MODE_BOTH, MODE_HORIZONTAL, MODE_VERTICAL})
    {
        int levels[PVRTC_BLOCK_HEIGHT][8];
        const float error = FitInterpolated(bx, by, mode, levels);
        if (error < best)
        {
            best = error;
            bestMode = mode;
            memcpy(bestLevels, levels, sizeof(levels));
        }
    }
    block.m_nMode = bestMode;
    for (int y = 0; y < PVRTC_BLOCK_HEIGHT; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const size_t pixel = PixelIndex(left + x, top + y);
            if (bestMode == MODE_DIRECT)
            {
                const bool one = m_Weights[pixel] >= 0.5f;
                // Level 3 or 0; Pack stores level >> 1 as one bit.
                m_Levels[pixel] = one ? 3 : 0;
                m_Weights[pixel] = one ? 1.0f : 0.0f;
            }
            else if (((x + y) & 1) == 0)
            {
                m_Levels[pixel] = uint8_t(bestLevels[y][x]);
                m_Weights[pixel] = float(STANDARD_EIGHTHS[bestLevels[y][x]]) / 8.0f;
            }
            else
            {
                // Rebuilt pixels store no level; their weight is the rebuilt value in eighths.
                m_Levels[pixel] = 0;
                m_Weights[pixel] = float(bestLevels[y][x]) / 8.0f;
            }
        }
}

// Solves, per block, for the corrections to A and B that minimise the squared residuals p - ((1 -
// w)A + wB), summed onto the grid by the wavelet reduction. The 2 x 2 normal equations give ΔA =
// (sbb ra - sab rb) / det and ΔB = (saa rb - sab ra) / det, each channel capped at plus or minus
// 200.
void CPVRTCCompressor::FitLeastSquares(bool enlarge)
{
    // Per pixel: (1-w)^2, (1-w)w, w^2, then (1-w) and w times the residual of each channel.
    constexpr int SUMS = 11;
    CPVRTCImage& across = m_Across;
    // The work images are allocated on the first call only.
    if (across.m_nChannels != SUMS)
        across = CPVRTCImage(m_nGridWidth, m_nHeight, SUMS);
    std::vector<float>& row = m_Row;
    row.resize(size_t(m_nWidth) * SUMS);
    CReductionScratch& scratch = m_Scratch;
    for (int y = 0; y < m_nHeight; ++y)
    {
        for (int x = 0; x < m_nWidth; ++x)
        {
            const size_t pixel = PixelIndex(x, y);
            const float w = m_Weights[pixel];
            const float v = 1.0f - w;
            const float* a = m_FullA.At(x, y);
            const float* b = m_FullB.At(x, y);
            float* out = &row[size_t(x) * SUMS];
            out[0] = v * v;
            out[1] = v * w;
            out[2] = w * w;
            for (int c = 0; c < 4; ++c)
            {
                // A punch-through pixel's alpha is 0 whatever A and B hold.
                const float residual =
                    c == 3 && m_bPunchThrough && m_Mask[pixel] ? 0.0f : InputAt(pixel, c) - (v * a[c] + w * b[c]);
                out[3 + c] = v * residual;
                out[7 + c] = w * residual;
            }
        }
        ReduceRow(row.data(), m_nWidth, SUMS, m_nBlockWidth, REDUCTION_WAVELET, across.Row(y), scratch);
    }
    CPVRTCImage& sums = m_Sums;
    ReduceColumnsInto(across, PVRTC_BLOCK_HEIGHT, REDUCTION_WAVELET, scratch, sums);

    for (int by = 0; by < m_nGridHeight; ++by)
        for (int bx = 0; bx < m_nGridWidth; ++bx)
        {
            const float* s = sums.At(bx, by);
            float* a = m_GridA.At(bx, by);
            float* b = m_GridB.At(bx, by);
            const float saa = s[0], sab = s[1], sbb = s[2];
            const float determinant = saa * sbb - sab * sab;
            if (saa + sbb >= MIN_WEIGHT_SUM && determinant >= MIN_DETERMINANT)
            {
                for (int c = 0; c < 4; ++c)
                {
                    const float ra = s[3 + c], rb = s[7 + c];
                    a[c] += std::clamp((sbb * ra - sab * rb) / determinant, -MAX_CORRECTION, MAX_CORRECTION);
                    b[c] += std::clamp((saa * rb - sab * ra) / determinant, -MAX_CORRECTION, MAX_CORRECTION);
                }
                continue;
            }
            // Too little spread in the weights to tell A from B: move both by the mean residual.
            const float total = saa + 2.0f * sab + sbb;
            if (total < MIN_WEIGHT_SUM)
                continue;
            for (int c = 0; c < 4; ++c)
            {
                const float shift = (s[3 + c] + s[7 + c]) / total;
                a[c] = std::clamp(a[c] + shift, 0.0f, 255.0f);
                b[c] = std::clamp(b[c] + shift, 0.0f, 255.0f);
            }
        }
    ClampWithSpreading(m_GridA);
    ClampWithSpreading(m_GridB);
    // Boxes apply once ComputeBoxes has run, that is, in every fit after the first.
    if (m_bBoxes)
        KeepInBoxes();
    if (enlarge)
        EnlargeEndpoints();
}

void CPVRTCCompressor::KeepInBoxes()
{
    for (int by = 0; by < m_nGridHeight; ++by)
        for (int bx = 0; bx < m_nGridWidth; ++bx)
        {
            const CBlockRecord& block = m_Blocks[size_t(by) * size_t(m_nGridWidth) + size_t(bx)];
            float* a = m_GridA.At(bx, by);
            float* b = m_GridB.At(bx, by);
            for (int c = 0; c < 4; ++c)
            {
                a[c] = std::clamp(a[c], block.m_BoxLow[c], block.m_BoxHigh[c]);
                b[c] = std::clamp(b[c], block.m_BoxLow[c], block.m_BoxHigh[c]);
                // Nothing varies in a flat channel: both ends take the same value.
                if (block.m_Flat[c])
                    a[c] = b[c] = 0.5f * (a[c] + b[c]);
            }
        }
}

void CPVRTCCompressor::SetCodesFromGrid()
{
    for (int by = 0; by < m_nGridHeight; ++by)
        for (int bx = 0; bx < m_nGridWidth; ++bx)
        {
            // QuantiseEndpoints gives the codes stored for Pack; the grid colours stay as they
            // are.
            const CEndpointPair pair = QuantiseEndpoints(m_GridA.At(bx, by), m_GridB.At(bx, by));
            CBlockRecord& block = m_Blocks[size_t(by) * size_t(m_nGridWidth) + size_t(bx)];
            block.m_nCodeA = pair.m_nCodeA;
            block.m_nCodeB = pair.m_nCodeB;
        }
}

// First pushes apart any channel where A equals B, by the magnitude of the block axis in that
// channel, within 0 to 255. With factor > 0 it quantises the pair, stores the codes, and moves A
// and B that fraction of the way onto the quantised colours. At FULL_RELAX or above the
// full-resolution ends are rebuilt from the codes as the decoder does; otherwise they are enlarged
// from the grid.
void CPVRTCCompressor::Relax(float factor)
{
    for (int by = 0; by < m_nGridHeight; ++by)
        for (int bx = 0; bx < m_nGridWidth; ++bx)
        {
            CBlockRecord& block = m_Blocks[size_t(by) * size_t(m_nGridWidth) + size_t(bx)];
            float* a = m_GridA.At(bx, by);
            float* b = m_GridB.At(bx, by);
            for (int c = 0; c < 4; ++c)
                if (a[c] == b[c])
                {
                    const float push = std::fabs(block.m_Axis[c]);
                    a[c] = std::max(0.0f, a[c] - push);
                    b[c] = std::min(255.0f, b[c] + push);
                }
            // Factor 0 leaves the codes from the last quantisation.
            if (factor <= 0)
                continue;
            const CEndpointPair pair = QuantiseEndpoints(a, b);
            block.m_nCodeA = pair.m_nCodeA;
            block.m_nCodeB = pair.m_nCodeB;
            for (int c = 0; c < 4; ++c)
            {
                a[c] += factor * (pair.m_A[c] - a[c]);
                b[c] += factor * (pair.m_B[c] - b[c]);
            }
        }
    if (factor >= FULL_RELAX)
        RebuildFromCodes();
    else
        EnlargeEndpoints();
}

// Uses the same arithmetic as DecompressPVRTC, but with the blocks in row order rather than
// twiddled and with % instead of masks; the result is what the decoder will interpolate for A and
// B.
void CPVRTCCompressor::RebuildFromCodes()
{
    std::vector<int> colours(m_Blocks.size() * 8);
    // The colour word holds code A in the low half and code B in the high; A's bit 0, the mode
    // flag, does not enter the colours.
    for (size_t i = 0; i < m_Blocks.size(); ++i)
        PVRTCUnpackColours(uint32_t(m_Blocks[i].m_nCodeA) | (uint32_t(m_Blocks[i].m_nCodeB) << 16), &colours[i * 8],
                           &colours[i * 8 + 4]);
    const int bw = m_nBlockWidth;
    for (int y = 0; y < m_nHeight; ++y)
    {
        // Adding the height keeps the % operand non-negative, matching the decoder's mask for
        // power-of-two sides.
        const int by = ((y - 2 + m_nHeight) % m_nHeight) / PVRTC_BLOCK_HEIGHT;
        const int by1 = (by + 1) % m_nGridHeight;
        const int v = PVRTCOffsetV(y);
        for (int x = 0; x < m_nWidth; ++x)
        {
            const int bx = ((x - bw / 2 + m_nWidth) % m_nWidth) / bw;
            const int bx1 = (bx + 1) % m_nGridWidth;
            const int* corners[4] = {&colours[(size_t(by) * size_t(m_nGridWidth) + size_t(bx)) * 8],
                                     &colours[(size_t(by) * size_t(m_nGridWidth) + size_t(bx1)) * 8],
                                     &colours[(size_t(by1) * size_t(m_nGridWidth) + size_t(bx)) * 8],
                                     &colours[(size_t(by1) * size_t(m_nGridWidth) + size_t(bx1)) * 8]};
            const int u = PVRTCOffsetU(x, bw);
            int a[4], b[4];
            PVRTCInterpolate(corners[0], corners[1], corners[2], corners[3], u, v, m_bTwoBits, a);
            PVRTCInterpolate(corners[0] + 4, corners[1] + 4, corners[2] + 4, corners[3] + 4, u, v, m_bTwoBits, b);
            float* fullA = m_FullA.At(x, y);
            float* fullB = m_FullB.At(x, y);
            for (int c = 0; c < 4; ++c)
            {
                fullA[c] = float(a[c]);
                fullB[c] = float(b[c]);
            }
        }
    }
}

// Builds each block's modulation word from the pixel levels, lowest bits first in row order: two
// bits per pixel at 4 bits per pixel, one bit (level >> 1) in direct 2-bit blocks, and two bits
// per stored pixel in interpolated ones.
void CPVRTCCompressor::Pack(uint8_t* output) const
{
    for (int by = 0; by < m_nGridHeight; ++by)
        for (int bx = 0; bx < m_nGridWidth; ++bx)
        {
            const CBlockRecord& block = m_Blocks[size_t(by) * size_t(m_nGridWidth) + size_t(bx)];
            const int left = bx * m_nBlockWidth;
            const int top = by * PVRTC_BLOCK_HEIGHT;
            uint32_t modulation = 0;
            int bit = 0;
            for (int y = 0; y < PVRTC_BLOCK_HEIGHT; ++y)
                for (int x = 0; x < m_nBlockWidth; ++x)
                {
                    const uint32_t level = m_Levels[PixelIndex(left + x, top + y)];
                    if (!m_bTwoBits)
                    {
                        modulation |= level << bit;
                        bit += 2;
                    }
                    else if (block.m_nMode == MODE_DIRECT)
                    {
                        modulation |= (level >> 1) << bit;
                        bit += 1;
                    }
                    else if (((x + y) & 1) == 0)
                    {
                        modulation |= level << bit;
                        bit += 2;
                    }
                }
            if (m_bTwoBits && block.m_nMode != MODE_DIRECT)
            {
                // Bit 0 tells both directions from one; bit 20 tells vertical from horizontal.
                modulation = block.m_nMode == MODE_BOTH ? modulation & ~1u : modulation | 1u;
                if (block.m_nMode == MODE_VERTICAL)
                    modulation |= 1u << 20;
                else if (block.m_nMode == MODE_HORIZONTAL)
                    modulation &= ~(1u << 20);
            }
            // Code A's bit 0 gives way to the mode flag, which is set for every mode but 0.
            const uint32_t colours = (uint32_t(block.m_nCodeB) << 16) | (uint32_t(block.m_nCodeA) & 0xFFFE) |
                                     (block.m_nMode != 0 ? 1u : 0u);
            // Blocks are written at their twiddled index, the order in which the decoder reads
            // them.
            uint8_t* out = output + size_t(PVRTCTwiddle(uint32_t(bx), uint32_t(by), uint32_t(m_nGridWidth),
                                                        uint32_t(m_nGridHeight))) * PVRTC_BLOCK_BYTES;
            Detail::WriteLE32(out, modulation);
            Detail::WriteLE32(out + 4, colours);
        }
}

void CPVRTCCompressor::Compress(uint8_t* output)
{
    // Runs before the low-pass image, so the refilled colours and the mask feed into it.
    if (m_bPunchThrough)
        PreparePunchThrough();

    // Low-pass image, detail, principal axes.
    CPVRTCImage detail = InputImage();
    const CPVRTCImage low = LowPass(detail);
    const CPVRTCImage lowFull = Enlarge(low, m_nBlockWidth, PVRTC_BLOCK_HEIGHT);
    // The detail is the input minus the enlarged low-pass image.
    for (size_t i = 0; i < detail.m_Data.size(); ++i)
        detail.m_Data[i] -= lowFull.m_Data[i];
    // Punch-through pixels add nothing to the alpha of the detail.
    for (size_t i = 0; i < m_Mask.size(); ++i)
        if (m_Mask[i])
            detail.m_Data[i * 4 + 3] = 0.0f;
    ComputeAxes(detail);

    // First split along the axes, then A and B by least squares from the low-pass image.
    FirstSplit(detail);
    // A and B both start at the low pass; the fit with the first split's 0 and 1 weights moves
    // them apart.
    m_GridA = low;
    m_GridB = low;
    m_FullA = lowFull;
    m_FullB = lowFull;
    FitLeastSquares();
    SmoothEndpoints();
    ComputeBoxes(detail);
    // The detail is not needed again; releasing it frees a full-size float image.
    detail = CPVRTCImage();

    // Weights may run from -0.75 to 1.75 here, beyond the decodable 0 to 1.
    for (int pass = 0; pass < FIRST_PASSES; ++pass)
    {
        ComputeWeights(-0.75f, 1.75f);
        ChooseModulation();
        FitLeastSquares();
    }

    // Block colours are taken again from the full-resolution ends before the first quantisation.
    m_GridA = Reduce(m_FullA, m_nBlockWidth, PVRTC_BLOCK_HEIGHT, REDUCTION_WAVELET);
    m_GridB = Reduce(m_FullB, m_nBlockWidth, PVRTC_BLOCK_HEIGHT, REDUCTION_WAVELET);
    ClampWithSpreading(m_GridA);
    ClampWithSpreading(m_GridB);
    SetCodesFromGrid();
    // A first, small step toward quantised colours, then weights against the moved colours.
    Relax(FIRST_RELAX);
    ComputeWeights(-0.75f, 1.75f);

    for (int pass = 0; pass < FINAL_PASSES; ++pass)
    {
        const float j = float(FINAL_PASSES - 1 - pass);
        // Pass 0 gives 0.25, pass 1 gives 0.71875, and pass 2 onward reach 1, so from the third
        // pass on Relax rebuilds A and B exactly from the codes.
        const float factor = std::clamp((1.0f - j / 8.0f) * 3.75f + 0.25f, 0.0f, 1.0f);
        ChooseModulation();
        FitLeastSquares(false); // relaxing works on the block colours and rebuilds A and B
        Relax(factor);
        ComputeWeights(-0.25f, 1.25f);
    }
    // The last pass rebuilt A and B from the codes, so this choice sees the colours the decoder
    // will see.
    ChooseModulation();
    Pack(output);
}

// The next mip-map level: each side halved (not below 1), every pixel the rounded mean of 2 x 2
// pixels of the level before, which repeats where a side was 1.
std::vector<uint8_t> NextLevel(const std::vector<uint8_t>& level, int width, int height, int& nextWidth, int& nextHeight)
{
    // A 4 x 1 level becomes 2 x 1: both rows of each 2 x 2 square are row 0, so pixels 1 and 2,
    // each counted twice, give (2 + 6) / 4 = 2.
    nextWidth = std::max(1, width / 2);
    nextHeight = std::max(1, height / 2);
    std::vector<uint8_t> next(size_t(nextWidth) * size_t(nextHeight) * 4);
    for (int y = 0; y < nextHeight; ++y)
        for (int x = 0; x < nextWidth; ++x)
            for (int c = 0; c < 4; ++c)
            {
                int sum = 2;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += level[(size_t((2 * y + dy) % height) * size_t(width) + size_t((2 * x + dx) % width)) * 4 + size_t(c)];
                next[(size_t(y) * size_t(nextWidth) + size_t(x)) * 4 + size_t(c)] = uint8_t(sum / 4);
            }
    return next;
}

// The level repeated up to the smallest block grid (a side that is already large enough stays).
std::vector<uint8_t> RepeatToGrid(const std::vector<uint8_t>& level, int width, int height, bool twoBits, int& gridWidth,
                                  int& gridHeight)
{
    // A 4 x 4 level at 2 bits per pixel, for instance, is tiled to 16 x 8.
    gridWidth = std::max(width, PVRTC_MIN_GRID * PVRTCBlockWidth(twoBits));
    gridHeight = std::max(height, PVRTC_MIN_GRID * PVRTC_BLOCK_HEIGHT);
    if (gridWidth == width && gridHeight == height)
        return level;
    std::vector<uint8_t> repeated(size_t(gridWidth) * size_t(gridHeight) * 4);
    for (int y = 0; y < gridHeight; ++y)
        for (int x = 0; x < gridWidth; ++x)
            memcpy(&repeated[(size_t(y) * size_t(gridWidth) + size_t(x)) * 4],
                   &level[(size_t(y % height) * size_t(width) + size_t(x % width)) * 4], 4);
    return repeated;
}

// Bytes of one level: at 4 bits per pixel width x height / 2 with each side at least 8; at 2 bits
// width x height / 4 with width at least 16 and height at least 8. Both minimums give 32 bytes,
// the 2 x 2 block grid.
int64_t LevelDataSize(int width, int height, bool twoBitMode)
{
    const int64_t w = width;
    const int64_t h = height;
    return twoBitMode ? std::max<int64_t>(w, 16) * std::max<int64_t>(h, 8) / 4
                      : std::max<int64_t>(w, 8) * std::max<int64_t>(h, 8) / 2;
}
} // namespace

// For 16 x 16 at 4 bits with mip maps: 128 + 32 + 32 + 32 + 32 = 256 bytes.
int64_t PVRTCGetDataSize(int width, int height, bool mipMaps, bool twoBitMode)
{
    if (width < 1 || height < 1)
        return 0;
    int64_t total = LevelDataSize(width, height, twoBitMode);
    while (mipMaps && (width > 1 || height > 1))
    {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        total += LevelDataSize(width, height, twoBitMode);
    }
    return total;
}

bool PVRTCCompress(const uint8_t* pixels, uint8_t* output, int width, int height, bool mipMaps, bool hasAlpha,
                   bool allowNonSquare, bool twoBitMode)
{
    if (!pixels || !output || !PVRTCValidSize(width, height) || width > PVRTC_MAX_SIDE || height > PVRTC_MAX_SIDE ||
        (!allowNonSquare && width != height))
        return false;
    // The caller's output must hold PVRTCGetDataSize bytes for these arguments; all of it is
    // zeroed first.
    memset(output, 0, size_t(PVRTCGetDataSize(width, height, mipMaps, twoBitMode)));

    // The compressor's own order is red, green, blue, alpha.
    std::vector<uint8_t> level(size_t(width) * size_t(height) * 4);
    // Input bytes 0 and 2 swap, so pixels arrive as blue, green, red, alpha.
    for (size_t i = 0; i < level.size(); i += 4)
    {
        level[i] = pixels[i + 2];
        level[i + 1] = pixels[i + 1];
        level[i + 2] = pixels[i];
        level[i + 3] = pixels[i + 3];
    }
    uint8_t* out = output;
    for (;;)
    {
        int gridWidth = 0, gridHeight = 0;
        const std::vector<uint8_t> repeated = RepeatToGrid(level, width, height, twoBitMode, gridWidth, gridHeight);
        // Each level gets its own compressor, and the tiled image's block grid fills exactly
        // LevelDataSize bytes: 4 x 4 at 4 bits is tiled to 8 x 8, which is 2 x 2 blocks, 32 bytes.
        CPVRTCCompressor(repeated.data(), gridWidth, gridHeight, hasAlpha, twoBitMode).Compress(out);
        out += LevelDataSize(width, height, twoBitMode);
        if (!mipMaps || (width == 1 && height == 1))
            break;
        int nextWidth = 0, nextHeight = 0;
        // The next level is halved from the untiled level.
        level = NextLevel(level, width, height, nextWidth, nextHeight);
        width = nextWidth;
        height = nextHeight;
    }
    return true;
}
