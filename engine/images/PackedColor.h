#pragma once
// Arithmetic on packed 32-bit vertex colours (alpha in the top byte) shared by the sprite quads
// and the line batch.
#include <algorithm>
#include <cstdint>

namespace Engine
{
namespace Graphics
{

// Exchanges the red and blue bytes, for drivers that take the other byte order.
inline uint32_t SwapColorRedBlue(uint32_t color)
{
    return (color & 0xFF00FF00u) | ((color >> 16) & 0xFFu) | ((color & 0xFFu) << 16);
}

// The alpha factor of the global alpha: the integer part of g x 256, kept to what a byte product
// can use (a global alpha above 1 would otherwise wrap the alpha byte).
inline int GlobalAlphaFactor(float globalAlpha)
{
    const float k = globalAlpha * 256.0f;
    if (!(k > 0.0f))
        return 0;
    return k >= 65536.0f ? 65536 : static_cast<int>(k);
}

// The alpha byte times factor / 256, kept to 0..255; the other bytes unchanged.
inline uint32_t ScaleAlphaByFactor(uint32_t color, int factor)
{
    const uint32_t alpha = std::min<uint32_t>(((color >> 24) * uint32_t(factor)) >> 8, 255u);
    return (color & 0x00FFFFFFu) | (alpha << 24);
}

} // namespace Graphics
} // namespace Engine
