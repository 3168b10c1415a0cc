#pragma once
// The PVRTC compressor's floating-point images and the operations that move them between pixel
// size and block-grid size. Every operation wraps around the edges, as PVRTC textures do, except
// the error spreading of ClampWithSpreading, which stops at them.

#include <cstddef>
#include <vector>

namespace CBitmapIO
{
namespace PVRTC
{

// Width x height samples of `channels` floats (0 to 255 for colours), rows from the top.
class CPVRTCImage
{
public:
    CPVRTCImage() = default;
    CPVRTCImage(int width, int height, int channels)
        : m_nWidth(width), m_nHeight(height), m_nChannels(channels), m_Data(size_t(width) * size_t(height) * size_t(channels))
    {
    }

    float* At(int x, int y) { return &m_Data[(size_t(y) * size_t(m_nWidth) + size_t(x)) * size_t(m_nChannels)]; }
    const float* At(int x, int y) const { return &m_Data[(size_t(y) * size_t(m_nWidth) + size_t(x)) * size_t(m_nChannels)]; }
    float* Row(int y) { return At(0, y); }
    const float* Row(int y) const { return At(0, y); }

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nChannels = 0;
    std::vector<float> m_Data;
};

// How an image is brought down to the block grid, one factor of 2 at a time.
enum EReduction
{
    // [1, 2, 1] / 4: every kept sample stays a positive mean (low-pass images, product matrices).
    REDUCTION_FILTER,
    // The 5/3 lifting wavelet, whose inverse with zero detail is linear interpolation, so that a
    // reduced image enlarges back to itself.
    REDUCTION_WAVELET,
};

// Work buffers of the reductions, kept by a caller that reduces many rows.
struct CReductionScratch
{
    std::vector<float> m_A;
    std::vector<float> m_B;
    std::vector<float> m_Detail;
};

// Reduces one row of `width` samples by `factor` (a power of two up to the width) into
// width / factor samples at `out`. The row is first rotated towards its start by factor / 2, so
// that every kept sample stands for the centre of its block.
void ReduceRow(const float* row, int width, int channels, int factor, EReduction kind, float* out,
               CReductionScratch& scratch);
// Reduces the columns of an image by `factor` the same way.
CPVRTCImage ReduceColumns(const CPVRTCImage& image, int factor, EReduction kind);
// The same into `result`, reusing its storage and the scratch buffers.
void ReduceColumnsInto(const CPVRTCImage& image, int factor, EReduction kind, CReductionScratch& scratch,
                       CPVRTCImage& result);
// Both directions: by `factorX` across and `factorY` down.
CPVRTCImage Reduce(const CPVRTCImage& image, int factorX, int factorY, EReduction kind);

// Bilinear enlargement by `factorX` x `factorY`, each grid sample standing at the centre of its
// block and the image wrapping: the float form of the PVRTC decoder's colour interpolation.
CPVRTCImage Enlarge(const CPVRTCImage& grid, int factorX, int factorY);
// The same into an image whose storage is reused when it has the size already.
void EnlargeInto(const CPVRTCImage& grid, int factorX, int factorY, CPVRTCImage& result);

// Clamps every value to [0, 255]; a clamped value's excess goes, a quarter each, to its left,
// right, upper and lower neighbours (coordinates clamped to the image), after which the image is
// clamped once more without spreading.
void ClampWithSpreading(CPVRTCImage& image);

} // namespace PVRTC
} // namespace CBitmapIO
