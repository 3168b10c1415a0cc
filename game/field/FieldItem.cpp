/*
 * Resets, fits with sprites and queues one field item. Init clears the state, draws the removal
 * scatter and calls ChooseSprites, which fills sprite pointers for figure kinds only. Draw
 * branches on the kind range: 1000-range items are centred in their cell, glass cubes go at the
 * record's item position, and figures and bonuses go through ChooseDrawnSprite, rotated about
 * their centre. Every draw reads the record's scroll offset and cell size through m_pOwner.
 */
#include "game/field/FieldItem.h"

#include "engine/core/Exception.h"
#include "engine/core/Random.h"
#include "engine/graphics/SpriteBatch.h"
#include "game/field/FieldDrawing.h"
#include "game/field/GameState.h"

#include <algorithm>

using Engine::Graphics::CSpriteBatch;
using Engine::Geometry::CVector2;


CFieldItem::CFieldItem(int kind, CGameState* owner, CSprFile* sprites) : m_nKind(kind), m_pOwner(owner)
{
    // Construction throws what ChooseSprites throws, so no figure exists without its sprites.
    Init(sprites, kind);
}

CFieldItem::~CFieldItem() = default;

void CFieldItem::Init(CSprFile* sprites, int kind)
{
    m_fScatterY = m_fScatterSpin = m_fScatterX = 0.0f;
    m_bHold = m_bHold2 = false;
    m_fAngle = 0.0f;
    m_pSprite = m_pSpriteH = m_pSpriteV = m_pSpriteG = m_pSpriteG2 = m_pEarthSprite = nullptr;
    m_nKind = kind;
    m_pEffect.Reset();
    m_fAlpha = m_fAlphaFactor = m_fScale = 1.0f;
    m_nHTick = 0;
    m_nVFrame = -1;
    m_bMatched = m_bShimmer = false;
    m_nMatchGroup = 0;
    m_bRemoved = false;
    m_dRemoveTime = 0.0;
    m_pSprites = sprites;
    m_dHoverStart = -1.0;
    m_nUseG2 = 0;
    // One-based: the cover shows frame m_nGFrame - 1, so 1 is its first frame.
    m_nGFrame = 1;
    m_bOnEarth = false;
    m_nFrame = 0;

    Engine::CRandom& random = Engine::CRandom::GetInstance();
    // With unit floats u the spin is 10u - 5, the fall 100u + 200 and the drift 140u - 70; u = 0.5
    // gives 0, 250 and 0.
    m_fScatterSpin = random.NextUnitFloat() * 10.0f - 5.0f;
    m_fScatterY = random.NextUnitFloat() * 100.0f + 200.0f;
    m_fScatterX = random.NextUnitFloat() * 140.0f - 70.0f;
    ChooseSprites();
}

void CFieldItem::ChooseSprites()
{
    // Tested before the owner checks, so the other kinds need no level or sprite file here.
    if (!IsFigureKind(m_nKind))
        return;
    if (m_pOwner == nullptr || m_pOwner->levelDesc == nullptr)
        throw Engine::CException("CFieldItem::ChooseSprites() : FAILED : No level names figure %d", m_nKind);
    if (!m_pSprites)
        throw Engine::CException("CFieldItem::ChooseSprites() : FAILED : No sprite file for figure %d", m_nKind);
    const Engine::CString name = m_pOwner->levelDesc->GetFigureName(m_nKind);
    auto sprite = [this, &name](const char* suffix) {
        return m_pSprites->GetSpriteByString(name + Engine::CString(suffix));
    };
    // A name the sprites lack comes from the level's record: the line before the refusal says
    // which attribute of which level gave it.
    RunNamingLevelValue("CFieldItem::ChooseSprites()",
                        [&] {
                            return m_pOwner->DescribeLevel() +
                                   Engine::CString::Format(" : fig%d '%s'", m_nKind + 1, name.GetString());
                        },
                        [&] {
                            m_pSprite = sprite("");
                            m_pSpriteH = sprite("_h");
                            m_pSpriteV = sprite("_v");
                            m_pSpriteG = sprite("_g");
                            m_pSpriteG2 = sprite("_g2");
                        });
    // Taken outside the naming wrapper, so a missing "stone" sprite is not reported with the level
    // line.
    m_pStoneSprite = m_pSprites->GetSprite("stone");
}

void CFieldItem::SetAlpha(float alpha)
{
    m_fAlpha = std::clamp(alpha, 0.0f, 1.0f);
}

bool CFieldItem::IsVDone() const
{
    // With 6 frames the animation is done from m_nVFrame 6 on; -1, not started, never is.
    return m_pSpriteV != nullptr && m_nVFrame >= m_pSpriteV->GetFrameCount();
}

CVector2 CFieldItem::GetScreenPosition() const
{
    return CVector2(m_fPosX + m_pOwner->scrollOffset.x, m_fPosY + m_pOwner->scrollOffset.y);
}

CVector2 CFieldItem::GetScreenCenter() const
{
    const CVector2 position = GetScreenPosition();
    return CVector2(position.x + m_pOwner->cellWidth / 2.0f, position.y + m_pOwner->cellHeight / 2.0f);
}

CFieldItem::CSprite* CFieldItem::ChooseDrawnSprite()
{
    // Each later test overrides the earlier choice: "_v" over the base sprite, an encased item's
    // cover over that, earth over all three, and a shimmering "_h" frame over everything.
    CSprite* chosen = m_pSprite;
    if (m_pSpriteV != nullptr && m_nVFrame >= 0)
    {
        m_pSpriteV->SetFrame(m_nVFrame >= m_pSpriteV->GetFrameCount() ? 0 : m_nVFrame);
        chosen = m_pSpriteV;
    }
    if (m_bEncased)
    {
        CSprite* cover = m_nUseG2 != 0 ? m_pSpriteG2 : m_pSpriteG;
        if (cover != nullptr)
            cover->SetFrame(ClampFrame(m_nGFrame - 1, *cover));
        chosen = cover;
    }
    if (m_bOnEarth)
        chosen = m_pEarthSprite;
    if (m_bRemoved && chosen != nullptr)
        chosen->SetFrameWrapped(m_nFrame);
    if (m_pSpriteH != nullptr)
    {
        const int frames = m_pSpriteH->GetFrameCount();
        // With 8 "_h" frames the cycle is 13 ticks: ticks 0 to 7 show "_h" while shimmering, ticks
        // 8 to 12 the chosen sprite, and tick 13 starts over.
        const int h = m_nHTick % (frames + SHIMMER_REST_TICKS);
        m_pSpriteH->SetFrameWrapped(h);
        if (m_bShimmer && h < frames)
            chosen = m_pSpriteH;
    }
    return chosen;
}

void CFieldItem::Draw(CSpriteBatch& batch)
{
    if (m_pSprite == nullptr)
        return;
    // Reset first: the 1000-range path draws this frame, and a base sprite chosen below keeps it
    // unless the item is removed.
    m_pSprite->SetFrame(0);
    const CVector2 origin(m_pOwner->scrollOffset.x, m_pOwner->scrollOffset.y);
    if (IsKind1000())
    {
        int width = 0, height = 0;
        m_pSprite->GetFrameSize(width, height);
        // A 48-pixel sprite in a 64-pixel cell lands 8 pixels in.
        batch.DrawColoredWithFlags(FieldColor(m_fAlpha), m_pSprite,
                                   origin.x + m_fPosX + (m_pOwner->cellWidth - width) * 0.5f,
                                   origin.y + m_fPosY + (m_pOwner->cellHeight - height) * 0.5f,
                                   Engine::Graphics::DRAW_SMOOTH);
        return;
    }
    if (IsKind3000())
    {
        m_pSprite->SetFrame(ClampFrame(m_nFrame, *m_pSprite));
        const CVector2 position = m_pOwner->GetItemScreenPosition(*this);
        batch.DrawColoredWithFlags(FieldColor(m_fAlpha), m_pSprite, position.x, position.y,
                                   Engine::Graphics::DRAW_SMOOTH);
        return;
    }
    CSprite* sprite = ChooseDrawnSprite();
    if (sprite == nullptr)
        return;
    // The size is read from frame 0 and then the frame is put back, so every frame turns about one
    // centre.
    const int frame = sprite->GetFrame();
    int width = 0, height = 0;
    sprite->SetFrame(0);
    sprite->GetFrameSize(width, height);
    sprite->SetFrame(frame);
    const float centre[2] = {origin.x + m_fPosX + m_fOffsetX + width / 2.0f,
                             origin.y + m_fPosY + m_fOffsetY + height / 2.0f};
    // Only this path multiplies in m_fAlphaFactor.
    batch.DrawColoredRotated(FieldColor(m_fAlphaFactor * m_fAlpha), sprite, centre, m_fAngle,
                             Engine::Graphics::DRAW_SMOOTH);
}
