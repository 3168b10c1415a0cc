#pragma once
// The static item of a field cell: the cell's ground and the tile under it, its way records for
// the walkers, its locks, doors, statues and obstacles. Every cell of a built field has one.

#include "engine/core/GeometryTypes.h"
#include "engine/core/Referenced.h"
#include "engine/sprites/SprFile.h"
#include "engine/sprites/Sprite.h"

class CGameState;

namespace Engine
{
namespace Graphics
{
class CSprite;
class CSpriteBatch;
} // namespace Graphics
namespace Particles
{
class CZeltParticleEmitter;
}
} // namespace Engine

// One walker's way record of a cell.
struct CWayCell
{
    Engine::Graphics::CSprite* m_pSprite = nullptr;
    Engine::Graphics::CSprite* m_pSprite2 = nullptr;
    bool m_bWay = false;
    int m_nStretch = 0;
    bool m_bHidden = false;
    bool m_bStart = false;
    bool m_bFinish = false;
    bool m_bWater = false;
    bool m_bPassable = true;
    bool m_bBridge = false;
    bool m_bStairs = false;
    bool m_bPiecePlaced = true;
    bool m_bUsePieceFrame = false;
    int m_nPieceFrame = 0;
    int m_nDir = 0;
    bool m_bVisited = false;
    int m_nExit1X = 0;
    int m_nExit1Y = 0;
    int m_nExit2X = 0;
    int m_nExit2Y = 0;
};

// An entry of the record's border-corner table, indexed by a cell's neighbour mask.
struct CCornerEntry
{
    Engine::Graphics::CSprite* sprite = nullptr;
    int rotation = 0;
    bool mirrorX = false;
    bool mirrorY = false;
    bool isBase = false;
};

class CFieldStaticItem : public Engine::CReferenced
{
public:
    typedef Engine::Graphics::CSprite CSprite;
    static constexpr int WAY_RECORDS = 4;

    // m_nClearCount = the ground's frame count (0 without a ground sprite).
    CFieldStaticItem(CGameState* owner, Engine::Graphics::SprFile::CSprFile* sprites, CSprite* ground, CSprite* under);
    ~CFieldStaticItem() override;

    // The cell's two layers, the under tile below the ground.
    enum ELayer
    {
        LAYER_UNDER = 1,
        LAYER_GROUND = 2,
        LAYER_BOTH = LAYER_UNDER | LAYER_GROUND,
    };

    // The under tile and the ground at its clearing stage (frame m_nClearCount - 1, none once
    // cleared), or one of them; nothing on a cleared way cell, whose path pieces show instead.
    void Draw(Engine::Graphics::CSpriteBatch& batch, ELayer layers = LAYER_BOTH);
    // The corner entry's sprite, turned and mirrored, when there is one.
    void DrawOverlay(Engine::Graphics::CSpriteBatch& batch);
    // The two pieces of way record k; the first only when it is not the walker's current sprite.
    void DrawWay(int k, const CSprite* walkerSprite, Engine::Graphics::CSpriteBatch& batch);

    Engine::ref_ptr<Engine::Particles::CZeltParticleEmitter> GetFireEmitter() const;
    void SetFireEmitter(Engine::Particles::CZeltParticleEmitter* emitter);

    // The cell's top-left corner plus the scroll offset plus half a cell.
    Engine::Geometry::CVector2 GetScreenCenter() const;

    // Read by the passes over the whole field: kept together just after the reference counts.
    bool m_bFire = false;
    bool m_bHole = false;
    bool m_bWall = false;
    bool m_bStone = false;
    bool m_bRock = false;
    bool m_bDynamite = false;
    bool m_bLattice = false;
    bool m_bWeb = false;
    bool m_bOccupied = false;
    // The level's map lays neither a figures area nor an obstacle on this ground of the field (a
    // spring behind its stone, a piece of a door's frame): no item is dealt there, and none ever
    // falls or is refilled into it. An obstacle's cell is not one: once the obstacle is gone, it is
    // free ground that figures fall into, as is a hole that a blast opened.
    bool m_bNoFigures = false;
    int m_nDoorDX = -1;
    int m_nStatueDX = -1;
    int m_nArea = -1;
    int m_nClearCount = 0;
    CSprite* m_pUnder = nullptr;
    CSprite* m_pSelectionSprite = nullptr;
    Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> m_pSprites;
    float m_fPosX = 0.0f;
    float m_fPosY = 0.0f;
    float m_fAlpha = 1.0f;
    CSprite* m_pGround = nullptr;
    CWayCell m_Way[WAY_RECORDS];
    int m_nRelicPiece = 0;
    bool m_bDoorPart = false;
    bool m_bDoorClosed = false;
    bool m_bTeleport = false;
    bool m_bTeleportDest = false;
    float m_fDoorOpen = 0.0f;
    CSprite* m_pFireTile = nullptr;
    CSprite* m_pWallTile = nullptr;
    CSprite* m_pWebTile = nullptr;
    // Into the record's corner table; not owned.
    CCornerEntry* m_pOverlay = nullptr;
    bool m_bBurning = false;
    Engine::ref_ptr<Engine::Particles::CZeltParticleEmitter> m_pFireEmitter;
    CGameState* m_pOwner = nullptr;
    int m_nDoorDY = -1;
    CSprite* m_pRockTile = nullptr;
    int m_nStatue = -1;
    int m_nStatueDY = -1;
    bool m_bStatueUsed = false;
    CSprite* m_pSuperBonusSprite = nullptr;
    int m_nSuperBonus = -1;
};
