/*
 * Draws the volume slider as its place picture with a sprite thumb on top. SetThumbSprite stores
 * the file and the sprite name that Draw looks the thumb up by each frame, and sizes the manager's
 * slider metrics from that sprite.
 */
#include "game/screens/PuzzleSliders.h"

#include "engine/controls/ControlsDrawContext.h"
#include "engine/controls/ControlsManager.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/sprites/SprFile.h"
#include "engine/sprites/Sprite.h"

namespace
{
constexpr uint32_t OPAQUE_WHITE = 0xFFFFFFFFu;
} // namespace

CPuzzleVolumeSlider::~CPuzzleVolumeSlider()
{
    m_pThumbSprites.Reset();
}

void CPuzzleVolumeSlider::SetThumbSprite(Engine::Graphics::SprFile::CSprFile* file, const char* name)
{
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> hold = file;
    m_pThumbSprites = file;
    m_sThumbName = name;
    int width = 0;
    int height = 0;
    // Only the frame's width is used, as the thumb length: a 24 x 32 frame gives 24.
    file->GetSprite(name)->GetFrameSize(width, height);
    // Without a controls manager the file and name are still kept, but the metrics stay unchanged.
    if (m_pManager)
    {
        m_pManager->m_nScrollThumbSize = width;
        m_pManager->m_nScrollArrowSize = 0;
    }
}

void CPuzzleVolumeSlider::Draw(Engine::Controls::CControlsDrawContext& context)
{
    context.EnableAlphaBlend();
    if (m_pPlaceObject)
    {
        // Drawn at offset 0, 0 and scale 1, then flushed before the thumb is drawn.
        context.DrawPlaceObject(*m_pPlaceObject, 0, 0, 1.0f);
        context.Flush();
    }
    if (!m_pThumbSprites)
        return;
    Engine::Graphics::CSprite* thumb = m_pThumbSprites->GetSpriteByString(m_sThumbName);
    // The thumb's left is the client left plus the thumb offset (for example, 10 + 35 = 45); its
    // top is the client top.
    context.GetSpriteBatch().DrawColored(OPAQUE_WHITE, thumb, float(m_rcClient.left + m_nThumbOffset),
                                         float(m_rcClient.top));
    context.Flush();
}
