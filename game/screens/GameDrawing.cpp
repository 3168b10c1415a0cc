/*
 * Builds packed grey colours with an opacity and queues single sprite draw commands into a batch.
 * Each command starts as a copy of the sprite's own template, and then its position, scale,
 * colour, flags and centring are overwritten.
 */
#include "game/screens/GameDrawing.h"

#include "engine/core/Color.h"
#include "engine/graphics/SpriteSource.h"

namespace
{
// The same value goes into all three channels, so 1 gives white and 0 gives black; clamping keeps
// an alpha such as 1.5 at 1 before packing.
uint32_t Packed(float value, float alpha)
{
    Engine::CColor color(value, value, value, alpha);
    color.Clamp();
    return color.PackRGBA();
}
} // namespace

uint32_t WhiteWithAlpha(float alpha)
{
    return Packed(1.0f, alpha);
}

uint32_t BlackWithAlpha(float alpha)
{
    return Packed(0.0f, alpha);
}

void QueueSprite(Engine::Graphics::CSpriteBatch& batch, Engine::Graphics::ISpriteSource* sprite, float x, float y,
                 float scaleX, float scaleY, uint32_t color, uint32_t flags, bool centred)
{
    if (!sprite)
        return;
    Engine::Graphics::CDrawCommand* command = batch.AllocCommand();
    // When the batch gives no command slot, the sprite is dropped without a commit.
    if (!command)
        return;
    *command = sprite->GetCommandTemplate();
    command->m_fX = x;
    command->m_fY = y;
    command->m_fScaleX = scaleX;
    command->m_fScaleY = scaleY;
    command->SetColor(color);
    command->m_nFlags = flags;
    command->m_bCentered = centred ? 1 : 0;
    batch.CommitCommand();
}
