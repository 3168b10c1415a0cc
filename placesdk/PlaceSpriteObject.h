#pragma once
// Sprite objects (kind 1 with a sprite, 3 without): a sprite of the document's sprite library shown
// at a frame, tiled or offset, with a filter flag, a blend mode and a listed flag.
//
// Sprite block, chunk 0x40 version 2: u32 sprite ID (0 none), f32 offset x, y, bool32 tile X,
// tile Y, f32 tile size x, y, (version below 2: colour32 object colour), i32 frame, u32 flags
// (bit 0 listed, bit 1 filter, bits 8-11 blend mode). An ID the sprite library does not know
// leaves the object without a sprite.

#include "placesdk/PlaceObject.h"

namespace PlaceSDK
{

class CPlaceSpriteObject : public CPlaceObject
{
public:
    // Blend modes.
    enum : int32_t
    {
        BLEND_ALPHA = 0,
        BLEND_ALPHA_ADDITIVE = 1,
        BLEND_ADDITIVE = 2,
        BLEND_PREMULTIPLIED = 3,
        BLEND_NONE = 4,
    };

    // Kind 1 until a sprite is set or cleared.
    explicit CPlaceSpriteObject(CPlaceDoc* document);

    void CopyTo(CPlaceObject& destination) const override;
    void Serialize(Engine::CArchive& archive, uint32_t version) override;
    // Its sprite, when set.
    void EnumSprites(SprSDK::CSprSpriteVisitor& visitor) override;
    const char* GetAnimatableClassName() const override { return "CAniSpriteObject"; }

    virtual SprSDK::CSprSprite* GetSprite() const { return m_pSprite; }
    // Also the kind: 1 with a sprite, 3 without.
    virtual void SetSprite(SprSDK::CSprSprite* sprite);
    virtual int GetFrame() const { return m_nFrame; }
    virtual void SetFrame(int frame) { m_nFrame = frame; }

    // -1 without a sprite, else the sprite's number of frames (0 when it has none).
    int GetFrameCount() const;
    // With n frames: an index below n sets max(index, 0), any other n - 1. Without frames (no
    // sprite, or a sprite of none) the frame becomes 0.
    void SetFrameClamped(int index);
    // With n frames: the index modulo n, negative indexes counted from the end (-1 is n - 1, -n is
    // 0). Without frames the frame becomes 0.
    void SetFrameWrapped(int index);

    bool m_bTileX = false;
    bool m_bTileY = false;
    float m_fTileX = 1.0f;
    float m_fTileY = 1.0f;
    float m_fOffsetX = 0.0f;
    float m_fOffsetY = 0.0f;
    bool m_bFilter = false;
    // Not stored.
    bool m_bSpriteFlag = true;
    // 0..15.
    int32_t m_nBlendMode = BLEND_ALPHA;
    bool m_bListed = false;

private:
    int32_t m_nFrame = 0;
    SprSDK::CSprSprite* m_pSprite = nullptr;
};

} // namespace PlaceSDK
