#pragma once
// Helpers the field objects share when they queue sprites.

#include "engine/core/Color.h"
#include "engine/sprites/Sprite.h"

#include <algorithm>
#include <cstdint>

// Opaque white with the opacity clamped into [0, 1], packed.
inline uint32_t FieldColor(float alpha)
{
    return Engine::CColor::PackRGBA(1.0f, 1.0f, 1.0f, std::clamp(alpha, 0.0f, 1.0f));
}

// The frame clamped into the sprite's frames.
inline int ClampFrame(int frame, const Engine::Graphics::CSprite& sprite)
{
    return std::clamp(frame, 0, std::max(sprite.GetFrameCount() - 1, 0));
}
