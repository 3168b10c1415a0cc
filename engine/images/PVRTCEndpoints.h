#pragma once
// Quantising a block's colour pair (A, B) to what the PVRTC colour word can hold: colour B 5-5-5
// opaque or 4-4-4 with 3 bits of alpha, colour A 5-5-4 opaque or 4-4-3 with 3 bits of alpha.

#include <cstdint>

namespace CBitmapIO
{
namespace PVRTC
{

// A quantised pair: the 16-bit fields as the colour word holds them (colour A's lowest bit, the
// mode flag, clear) and the 8-bit colours (red, green, blue, alpha) the decoder rebuilds from them.
struct CEndpointPair
{
    uint16_t m_nCodeA = 0;
    uint16_t m_nCodeB = 0;
    float m_A[4] = {};
    float m_B[4] = {};
};

// The candidate pair with the smallest summed squared error, among the codes just below and just
// above each value. A pair is passed over when it reverses the order of A and B in a channel or
// pulls either end towards the other by more than |B - A| / 8 (when |B - A| exceeds 32, else 4),
// unless every pair does.
CEndpointPair QuantiseEndpoints(const float a[4], const float b[4]);

// The 8-bit colours of a colour field (A or B), as the decoder rebuilds them at a block's centre.
void ExpandColourA(uint32_t field, float colour[4]);
void ExpandColourB(uint32_t field, float colour[4]);

} // namespace PVRTC
} // namespace CBitmapIO
