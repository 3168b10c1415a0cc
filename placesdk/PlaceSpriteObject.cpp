/*
 * Implements sprite objects. The sprite pointer decides the object kind, and the frame setters
 * bring an index into the sprite's frame range. CopyTo copies the sprite fields after the base
 * ones. Serialize follows the base block with the sprite chunk, storing the sprite by the
 * document's write ID and resolving it by ID when reading.
 */
#include "placesdk/PlaceSpriteObject.h"

#include "engine/core/Archive.h"
#include "placesdk/PlaceDoc.h"

#include <algorithm>

namespace PlaceSDK
{

using Engine::CArchive;

namespace
{
// Sprite chunks older than this version carry the object colour.
constexpr uint32_t SPRITE_VERSION_NO_COLOR = 2;
} // namespace

CPlaceSpriteObject::CPlaceSpriteObject(CPlaceDoc* document) : CPlaceObject(document)
{
    SetKind(KIND_SPRITE);
}

void CPlaceSpriteObject::SetSprite(SprSDK::CSprSprite* sprite)
{
    m_pSprite = sprite;
    // The kind follows the pointer on every call, including the one made at the end of loading.
    SetKind(sprite ? KIND_SPRITE : KIND_SPRITE_WITHOUT_SPRITE);
}

void CPlaceSpriteObject::EnumSprites(SprSDK::CSprSpriteVisitor& visitor)
{
    if (m_pSprite)
        visitor.Visit(m_pSprite, this);
}

int CPlaceSpriteObject::GetFrameCount() const
{
    const SprSDK::CSprSprite* sprite = GetSprite();
    // -1 tells no sprite apart from a sprite of 0 frames; both make the frame setters choose frame
    // 0.
    return sprite ? sprite->GetFrameCount() : -1;
}

void CPlaceSpriteObject::SetFrameClamped(int index)
{
    const int count = GetFrameCount();
    if (count <= 0)
        SetFrame(0);
    else
        SetFrame(index < count ? std::max(index, 0) : count - 1);
}

void CPlaceSpriteObject::SetFrameWrapped(int index)
{
    const int count = GetFrameCount();
    if (count <= 0)
    {
        SetFrame(0);
        return;
    }
    // In 64 bits, so that the index nearest to the lowest int does not overflow.
    const int64_t n = count;
    const int64_t i = index;
    // Negative case, with n 5: i -1 gives 4 - (5 % 5) = 4, and i -5 gives 4 - (9 % 5) = 0. With
    // INT_MIN, n - 1 - i would not fit in 32 bits.
    SetFrame(static_cast<int>(i >= 0 ? i % n : n - 1 - ((n - 1 - i) % n)));
}

void CPlaceSpriteObject::CopyTo(CPlaceObject& destination) const
{
    CPlaceObject::CopyTo(destination);
    // The destination must be a CPlaceSpriteObject; the cast does not check.
    CPlaceSpriteObject& sprite = static_cast<CPlaceSpriteObject&>(destination);
    sprite.m_nFrame = m_nFrame;
    sprite.m_bTileX = m_bTileX;
    sprite.m_bTileY = m_bTileY;
    sprite.m_fTileX = m_fTileX;
    sprite.m_fTileY = m_fTileY;
    sprite.m_fOffsetX = m_fOffsetX;
    sprite.m_fOffsetY = m_fOffsetY;
    sprite.m_bFilter = m_bFilter;
    sprite.m_bSpriteFlag = m_bSpriteFlag;
    sprite.m_nBlendMode = m_nBlendMode;
    sprite.m_bListed = m_bListed;
    // The pointer is assigned directly, so the sprite is shared and SetKind is not called here.
    sprite.m_pSprite = m_pSprite;
}

void CPlaceSpriteObject::Serialize(CArchive& archive, uint32_t version)
{
    CPlaceObject::Serialize(archive, version);
    if (archive.IsStoring())
    {
        archive.BeginChunk(SPRITE_CHUNK_ID, SPRITE_CHUNK_VERSION);
        // ID 0 marks no sprite when the chunk is read back.
        archive.WriteDWord(m_pSprite ? GetDocument()->GetWriteID(m_pSprite) : 0);
        archive.WriteFloat(m_fOffsetX);
        archive.WriteFloat(m_fOffsetY);
        archive.WriteBool(m_bTileX);
        archive.WriteBool(m_bTileY);
        archive.WriteFloat(m_fTileX);
        archive.WriteFloat(m_fTileY);
        archive.WriteDWord(static_cast<uint32_t>(m_nFrame));
        // Listed is bit 0, filter bit 1, and the low four bits of the blend mode go to bits 8-11:
        // listed, filter and blend 2 give 0x203.
        archive.WriteDWord((m_bListed ? 1u : 0u) | (m_bFilter ? 2u : 0u) | ((static_cast<uint32_t>(m_nBlendMode) & 0xF) << 8));
        archive.EndChunk();
        return;
    }

    const CArchive::CChunkHeader header = ReadChunk(archive, SPRITE_CHUNK_ID);
    const uint32_t spriteID = archive.ReadDWord();
    m_fOffsetX = archive.ReadFloat();
    m_fOffsetY = archive.ReadFloat();
    m_bTileX = archive.ReadBool();
    m_bTileY = archive.ReadBool();
    m_fTileX = archive.ReadFloat();
    m_fTileY = archive.ReadFloat();
    // Only chunks older than version 2 hold the colour; newer ones go straight to the frame.
    if (header.m_nVersion < SPRITE_VERSION_NO_COLOR)
        SetPackedColor(archive.ReadDWord());
    m_nFrame = static_cast<int32_t>(archive.ReadDWord());
    const uint32_t flags = archive.ReadDWord();
    m_bListed = (flags & 1) != 0;
    m_bFilter = (flags & 2) != 0;
    m_nBlendMode = static_cast<int32_t>((flags >> 8) & 0xF);
    SetSprite(spriteID ? GetDocument()->FindSpriteByID(spriteID) : nullptr);
}

} // namespace PlaceSDK
