#pragma once
// Small drawing helpers shared by the game's dialogs and screens.

#include "engine/graphics/DrawCommand.h"
#include "engine/graphics/SpriteBatch.h"

namespace Engine
{
namespace Graphics
{
class ISpriteSource;
}
} // namespace Engine

// White at the opacity, clamped to 0 .. 1 and packed.
uint32_t WhiteWithAlpha(float alpha);
// Black at the opacity, clamped to 0 .. 1 and packed.
uint32_t BlackWithAlpha(float alpha);

// Queues one command of the sprite's current frame at (x, y) (its centre when `centred`), scaled,
// in the colour and with the draw flags given. A null sprite queues nothing.
void QueueSprite(Engine::Graphics::CSpriteBatch& batch, Engine::Graphics::ISpriteSource* sprite, float x, float y,
                 float scaleX, float scaleY, uint32_t color, uint32_t flags, bool centred);
