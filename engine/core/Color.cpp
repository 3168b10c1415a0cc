#include "engine/core/Color.h"

namespace Engine
{

namespace
{

// One channel's byte: truncation of channel * 255.5, saturated. The saturation is done in floating
// point before the conversion, because converting NaN, an infinity or anything outside the
// integer range is undefined; for every finite channel the result is that of truncating first.
DWORD PackChannel(float channel)
{
    double scaled = static_cast<double>(channel) * 255.5;
    if (!(scaled > 0.0))
        return 0;
    if (scaled >= 255.0)
        return 255;
    return static_cast<DWORD>(scaled);
}

float ClampChannel(float channel)
{
    if (channel < 0.0f)
        return 0.0f;
    if (channel > 1.0f)
        return 1.0f;
    return channel;
}

// Entry [i][j] and [j][i] receive i * j / 255 by integer division.
constexpr std::array<std::array<BYTE, 256>, 256> BuildModulationTable()
{
    std::array<std::array<BYTE, 256>, 256> table{};
    for (int i = 0; i < 256; ++i)
    {
        for (int j = 0; j <= i; ++j)
        {
            int product = i * j;
            table[i][j] = static_cast<BYTE>(product / 255);
            table[j][i] = static_cast<BYTE>(product / 255);
        }
    }
    return table;
}

} // namespace

// Constant-initialised, so code that runs before the registrations finds it filled.
constinit std::array<std::array<BYTE, 256>, 256> CColor::ModulationTable = BuildModulationTable();

DWORD CColor::PackRGBA(float red, float green, float blue, float alpha)
{
    return PackChannel(red) | (PackChannel(green) << 8) | (PackChannel(blue) << 16) | (PackChannel(alpha) << 24);
}

void CColor::Clamp()
{
    Clamp(r, g, b, a);
}

void CColor::Clamp(float& red, float& green, float& blue, float& alpha)
{
    red = ClampChannel(red);
    green = ClampChannel(green);
    blue = ClampChannel(blue);
    alpha = ClampChannel(alpha);
}

void CColor::InitModulationTable()
{
    ModulationTable = BuildModulationTable();
}

CColor CColorFromPacked(DWORD packed)
{
    auto unpack = [](DWORD byte) { return static_cast<float>(static_cast<double>(byte & 0xFF) / 255.0); };
    return CColor(unpack(packed), unpack(packed >> 8), unpack(packed >> 16), unpack(packed >> 24));
}

} // namespace Engine
