/*
 * Draws one field cell's static layers and keeps its fire emitter. Draw puts the under tile and
 * the ground sprite at the cell's position, DrawOverlay puts the corner entry's sprite, and
 * DrawWay puts the pieces of one way record. All three take the colour from FieldColor(m_fAlpha)
 * and the position from m_pOwner->scrollOffset plus m_fPosX/m_fPosY, so m_pOwner must be set
 * before any of them or GetScreenCenter is called. Setting an emitter also raises the owner's
 * fireEmitterSet flag.
 */
#include "game/field/FieldStaticItem.h"

#include "engine/graphics/SpriteBatch.h"
#include "engine/particles/ZeltParticleEmitter.h"
#include "game/field/FieldDrawing.h"
#include "game/field/GameState.h"

#include <algorithm>

using Engine::Graphics::CSpriteBatch;

CFieldStaticItem::CFieldStaticItem(CGameState* owner, Engine::Graphics::SprFile::CSprFile* sprites, CSprite* ground,
                                   CSprite* under)
    : m_nClearCount(ground ? ground->GetFrameCount() : 0), m_pUnder(under), m_pSprites(sprites), m_pGround(ground),
      m_pOwner(owner)
{
}

CFieldStaticItem::~CFieldStaticItem() = default;

void CFieldStaticItem::Draw(CSpriteBatch& batch, ELayer layers)
{
    // Only a fully cleared cell that belongs to some walker's way is skipped, and then neither
    // layer is drawn; a cleared cell outside every way still draws its under tile.
    if (m_nClearCount == 0)
    {
        for (const CWayCell& way : m_Way)
        {
            if (way.m_bWay)
                return;
        }
    }
    const uint32_t color = FieldColor(m_fAlpha);
    const float x = m_pOwner->scrollOffset.x + m_fPosX;
    const float y = m_pOwner->scrollOffset.y + m_fPosY;
    if (m_pUnder != nullptr && (layers & LAYER_UNDER))
        batch.DrawColoredWithFlags(color, m_pUnder, x, y, Engine::Graphics::DRAW_SMOOTH);
    // The count is the layers of ground left: the untouched ground shows its last frame, each
    // clearing one frame less, a cleared cell none.
    if (m_pGround != nullptr && m_nClearCount > 0 && (layers & LAYER_GROUND))
    {
        // The min keeps the frame in range if the count ever exceeds the frames: with 2 frames, a
        // count of 3 or 2 gives frame 1 and a count of 1 gives frame 0.
        m_pGround->SetFrame(std::min(m_nClearCount, m_pGround->GetFrameCount()) - 1);
        batch.DrawColoredWithFlags(color, m_pGround, x, y, Engine::Graphics::DRAW_SMOOTH);
    }
}

void CFieldStaticItem::DrawOverlay(CSpriteBatch& batch)
{
    if (m_pOverlay == nullptr || m_pOverlay->sprite == nullptr)
        return;
    CSprite* sprite = m_pOverlay->sprite;
    const uint32_t flags = (m_pOverlay->mirrorX ? Engine::Graphics::DRAW_MIRROR_X : 0u) |
                           (m_pOverlay->mirrorY ? Engine::Graphics::DRAW_MIRROR_Y : 0u);
    int width = 0, height = 0;
    sprite->GetFrameSize(width, height);
    // The centre is the top-left corner plus half the sprite's own frame, so the rotation turns
    // the sprite about its middle.
    const float centre[2] = {m_pOwner->scrollOffset.x + m_fPosX + width / 2.0f,
                             m_pOwner->scrollOffset.y + m_fPosY + height / 2.0f};
    batch.DrawColoredRotated(FieldColor(m_fAlpha), sprite, centre, m_pOverlay->rotation * 1.5707964f, flags);
}

void CFieldStaticItem::DrawWay(int k, const CSprite* walkerSprite, CSpriteBatch& batch)
{
    // A record index outside 0 .. WAY_RECORDS - 1 draws nothing.
    if (k < 0 || k >= WAY_RECORDS)
        return;
    const CWayCell& way = m_Way[k];
    const uint32_t color = FieldColor(m_fAlpha);
    const float x = m_pOwner->scrollOffset.x + m_fPosX;
    const float y = m_pOwner->scrollOffset.y + m_fPosY;
    // The first piece is skipped when the walker is drawing that same sprite itself, so it does
    // not appear twice.
    if (way.m_pSprite != nullptr && way.m_pSprite != walkerSprite)
        batch.DrawColored(color, way.m_pSprite, x, y);
    if (way.m_pSprite2 != nullptr)
        batch.DrawColored(color, way.m_pSprite2, x, y);
}

Engine::ref_ptr<Engine::Particles::CZeltParticleEmitter> CFieldStaticItem::GetFireEmitter() const
{
    return m_pFireEmitter;
}

void CFieldStaticItem::SetFireEmitter(Engine::Particles::CZeltParticleEmitter* emitter)
{
    m_pFireEmitter = emitter;
    // A null emitter leaves the owner's flag as it was; it is only ever raised here.
    if (emitter && m_pOwner)
        m_pOwner->fireEmitterSet = true;
}

Engine::Geometry::CVector2 CFieldStaticItem::GetScreenCenter() const
{
    // This uses the owner's cell size, not the size of any sprite, unlike DrawOverlay.
    return Engine::Geometry::CVector2(m_fPosX + m_pOwner->scrollOffset.x + m_pOwner->cellWidth / 2.0f,
                                      m_fPosY + m_pOwner->scrollOffset.y + m_pOwner->cellHeight / 2.0f);
}
