#pragma once
// The ordered-dither threshold matrices of the pixel converter. Every entry is a 6-bit threshold
// (0..63); a converter that drops n bits of a channel compares the entry shifted right by 6 - n
// with the dropped bits.

#include <array>
#include <cstdint>

namespace Engine
{
namespace Graphics
{

// Dither modes of a texture description: one for the colour channels and one for alpha.
enum EDitherMode
{
    DITHER_NONE = 0,
    DITHER_ORDERED_4X4 = 1,  // the 4 x 4 Bayer matrix
    DITHER_ORDERED_128 = 2,  // the 128 x 128 matrix
};

constexpr int DITHER_MATRIX_SMALL_SIZE = 4;
constexpr int DITHER_MATRIX_LARGE_SIZE = 128;

// Mode 1: the 4 x 4 Bayer matrix scaled to 6 bits.
extern const std::array<std::array<uint8_t, DITHER_MATRIX_SMALL_SIZE>, DITHER_MATRIX_SMALL_SIZE> g_DitherMatrix4x4;
// Mode 2: 128 x 128 thresholds, row-major; each value 0..63 occurs exactly 256 times.
extern const std::array<std::array<uint8_t, DITHER_MATRIX_LARGE_SIZE>, DITHER_MATRIX_LARGE_SIZE> g_DitherMatrix128;

// A square matrix whose size is a power of two; rows and columns wrap around.
struct CDitherMatrix
{
    const uint8_t* m_pValues = nullptr; // row-major, null for no dithering
    int m_nSize = 0;

    uint8_t At(uint32_t row, uint32_t column) const
    {
        const uint32_t wrap = static_cast<uint32_t>(m_nSize) - 1;
        return m_pValues[(row & wrap) * static_cast<uint32_t>(m_nSize) + (column & wrap)];
    }
};

// The matrix of a dither mode; an empty one (no values) for mode 0 and for any unknown mode.
CDitherMatrix GetDitherMatrix(int mode);

} // namespace Graphics
} // namespace Engine
