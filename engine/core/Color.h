#pragma once
// The engine's colour: four float channels red, green, blue, alpha (nominally 0 to 1, not
// enforced), and its packed 32-bit form with red in bits 0-7, green 8-15, blue 16-23 and alpha
// 24-31 (bytes red, green, blue, alpha in memory). Graphics, controls, scenes and place documents
// hand colours to the render queue and the drivers in the packed form. The reflection of the
// colour lives with the reflection system.

#include "platform/kernel/Types.h"

#include <array>

namespace Engine
{

class CColor
{
public:
    // Transparent black.
    CColor() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    CColor(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    // The packed form: each channel times 255.5, truncated toward zero and saturated to 0..255
    // (a channel that is not a number gives 0). The channels are taken as they are; callers that
    // want the colour brought into range clamp a copy first.
    DWORD PackRGBA() const { return PackRGBA(r, g, b, a); }
    static DWORD PackRGBA(float red, float green, float blue, float alpha);

    // Brings every channel into [0, 1]; a channel that is not a number is left as it is.
    void Clamp();
    static void Clamp(float& red, float& green, float& blue, float& alpha);

    // Channel-wise equality as floats: a channel that is not a number is unequal to everything.
    bool operator==(const CColor& other) const
    {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
    bool operator!=(const CColor& other) const { return !(*this == other); }
    // Channel-wise sum and difference, not clamped.
    CColor operator+(const CColor& other) const { return CColor(r + other.r, g + other.g, b + other.b, a + other.a); }
    CColor operator-(const CColor& other) const { return CColor(r - other.r, g - other.g, b - other.b, a - other.a); }

    // Entry [i][j] is the integer part of i * j / 255: the product of two 8-bit channels, used to
    // multiply packed colours channel by channel. It holds its values from the start of the
    // process; InitModulationTable fills it again the same way.
    static std::array<std::array<BYTE, 256>, 256> ModulationTable;
    static void InitModulationTable();

    float r;
    float g;
    float b;
    float a;
};

// The colour whose channels are the bytes of a packed colour divided by 255 (red from bits 0-7).
CColor CColorFromPacked(DWORD packed);

} // namespace Engine
