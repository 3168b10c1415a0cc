#pragma once
// Small drawing helpers shared by the game's dialogs and screens.

#include "engine/core/Referenced.h"
#include "engine/graphics/DrawCommand.h"
#include "engine/graphics/SpriteBatch.h"

#include <initializer_list>

namespace Engine
{
class CLocaleManager;
namespace Graphics
{
class CFont;
class ISpriteSource;
namespace SprFile
{
class CSprFile;
}
} // namespace Graphics
} // namespace Engine

// White at the opacity, clamped to 0 .. 1 and packed.
uint32_t WhiteWithAlpha(float alpha);
// Black at the opacity, clamped to 0 .. 1 and packed.
uint32_t BlackWithAlpha(float alpha);

// Queues one command of the sprite's current frame at (x, y) (its centre when `centred`), scaled,
// in the colour and with the draw flags given. A null sprite queues nothing.
void QueueSprite(Engine::Graphics::CSpriteBatch& batch, Engine::Graphics::ISpriteSource* sprite, float x, float y,
                 float scaleX, float scaleY, uint32_t color, uint32_t flags, bool centred);

// A black rectangle at the opacity over the whole screen of the driver, drawn with `blank`.
void FillScreen(Engine::Graphics::CGraphics& graphics, Engine::Graphics::ISpriteSource* blank, float alpha);

// A font of the locale's font record of that name over the sprite library, made into its slot.
struct SLocaleFont
{
    Engine::ref_ptr<Engine::Graphics::CFont>* m_pSlot;
    const char* m_pName;
    Engine::Graphics::SprFile::CSprFile* m_pSprites;
};
// The fonts in the order given; Engine::CException naming `owner` without a locale manager.
void CreateLocaleFonts(Engine::Graphics::CGraphics& graphics, Engine::CLocaleManager* locale,
                       std::initializer_list<SLocaleFont> fonts, const char* owner);
