#pragma once
// A movable item of the field's item layer: a figure, a bonus (the joker and the super bonuses
// among them), an item of the 1000 range or a glass cube, with the state of its animations and its
// sprites from the field's sprite file. Held through references by the game-state record's cells
// and lists; it keeps a plain pointer to its record.

#include "engine/core/GeometryTypes.h"
#include "engine/core/ObjectManager.h"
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
} // namespace Engine

// Kind codes of CFieldItem.
enum EItemKind
{
    ITEM_FIGURE_LAST = 999,
    ITEM_SPECIAL_FIRST = 1000,
    ITEM_SPECIAL_LAST = 1999,
    ITEM_BONUS_FIRST = 2000,
    ITEM_BONUS_LAST = 2999,
    ITEM_JOKER = 2008,
    ITEM_GLASS_FIRST = 3000,
    ITEM_GLASS_LAST = 3999,
};

class CFieldItem : public Engine::CReferenced
{
public:
    typedef Engine::Graphics::SprFile::CSprFile CSprFile;
    typedef Engine::Graphics::CSprite CSprite;

    // Cycle of the shimmer: the "_h" frames and then this many ticks of the chosen sprite.
    static constexpr int SHIMMER_REST_TICKS = 5;

    // An item of the kind over the field's sprite file; runs Init (which draws three random
    // values and chooses a figure's sprites: it throws when the file lacks one).
    CFieldItem(int kind, CGameState* owner, CSprFile* sprites);
    ~CFieldItem() override;

    // Takes the construction values again for the fields an item reuses, draws the removal
    // scatter from the process-wide generator (spin, fall, drift in this order) and chooses the
    // sprites.
    void Init(CSprFile* sprites, int kind);
    // For a figure: its sprites from the level's figure name (name, "_h", "_v", "_g", "_g2")
    // and "stone"; other kinds are left alone. Throws what the sprite file throws for a missing
    // name, and Engine::CException when the record has no level or no figure of the kind.
    void ChooseSprites();

    static bool IsFigureKind(int kind) { return kind >= 0 && kind <= ITEM_FIGURE_LAST; }
    static bool IsKind1000(int kind) { return kind >= ITEM_SPECIAL_FIRST && kind <= ITEM_SPECIAL_LAST; }
    static bool IsBonus(int kind) { return kind >= ITEM_BONUS_FIRST && kind <= ITEM_BONUS_LAST; }
    static bool IsKind3000(int kind) { return kind >= ITEM_GLASS_FIRST && kind <= ITEM_GLASS_LAST; }
    bool IsKind1000() const { return IsKind1000(m_nKind); }
    bool IsBonus() const { return IsBonus(m_nKind); }
    bool IsKind3000() const { return IsKind3000(m_nKind); }
    // The joker: kind 2008 only.
    static bool IsWildcard(int kind) { return kind == ITEM_JOKER; }
    // What the joker pairs with: figures and every kind from 2000 to 2999.
    static bool IsWildcardMatchable(int kind) { return kind < ITEM_SPECIAL_FIRST || IsBonus(kind); }

    // m_fAlpha = a clamped into [0, 1].
    void SetAlpha(float alpha);
    // False without a "_v" sprite; else whether m_nVFrame has reached its frame count.
    bool IsVDone() const;
    // Queues the item into the batch.
    void Draw(Engine::Graphics::CSpriteBatch& batch);

    // Position plus the record's scroll offset (plus half a cell for the centre).
    Engine::Geometry::CVector2 GetScreenPosition() const;
    Engine::Geometry::CVector2 GetScreenCenter() const;

    // Read by the passes over the whole field: kept together just after the reference counts,
    // so that a pass touches one or two cache lines of an item.
    int m_nKind = 0;
    bool m_bRemoved = false;
    bool m_bInSwap = false;
    bool m_bEncased = false;
    bool m_bOnEarth = false;
    bool m_bMatched = false;
    bool m_bShimmer = false;
    int m_nVFrame = -1;
    double m_dHoverStart = -1.0;
    int m_nRunH = 0;
    int m_nRunV = 0;
    int m_nMatchGroup = 0;
    int m_nHTick = 0;
    float m_fOffsetX = 0.0f;
    float m_fOffsetY = 0.0f;
    int m_nLastCellX = 0;
    int m_nLastCellY = 0;
    float m_fScatterY = 0.0f;
    float m_fScatterSpin = 0.0f;
    float m_fScatterX = 0.0f;
    // While set the removal animation leaves the item alone.
    bool m_bHold = false;
    bool m_bHold2 = false;
    float m_fAngle = 0.0f;
    CSprite* m_pSprite = nullptr;
    CSprite* m_pSpriteH = nullptr;
    CSprite* m_pSpriteV = nullptr;
    CSprite* m_pSpriteG = nullptr;
    CSprite* m_pSpriteG2 = nullptr;
    CSprite* m_pEarthSprite = nullptr;
    CSprite* m_pStoneSprite = nullptr;
    Engine::ref_ptr<Engine::CReferenced> m_pEffect;
    float m_fPosX = 0.0f;
    float m_fPosY = 0.0f;
    float m_fAlpha = 1.0f;
    float m_fAlphaFactor = 1.0f;
    float m_fScale = 1.0f;
    double m_dRemoveTime = 0.0;
    Engine::ref_ptr<CSprFile> m_pSprites;
    CGameState* m_pOwner = nullptr;
    int m_nUseG2 = 0;
    int m_nGFrame = 1;
    int m_nFrame = 0;
    bool m_bUnlocked = false;

private:
    // The sprite the item shows this frame, and its frame selected (figures and bonuses).
    CSprite* ChooseDrawnSprite();
};

// Whether a reference holds an object that still lives.
template <class T>
bool IsLive(const Engine::ref_ptr<T>& object)
{
    return Engine::IsLiveObject(object.Get());
}
