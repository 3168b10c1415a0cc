#pragma once
// The editable mesh modifier: a complete triangle mesh made in the editing tool, copied into the
// mesh object when applied, its texture positions mapped into the first piece of its sprite.
//
// Chunk 0x21F3 version 257: u32 sprite ID, u32 vertex count N, N vertices of six words (x, y, z,
// colour, u, v), u32 index count M, M u16 indices.

#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlaceModifier.h"

#include <vector>

namespace PlaceSDK
{

class CPlaceEditableMeshModifier : public CPlaceBaseMeshModifier
{
public:
    static constexpr uint32_t CHUNK_ID = 0x21F3;
    static constexpr uint32_t CHUNK_VERSION = 257;

    explicit CPlaceEditableMeshModifier(CPlaceMeshObject* meshObject) : CPlaceBaseMeshModifier(meshObject) {}

    void EnumSprites(SprSDK::CSprSpriteVisitor& visitor) override;
    // Reading throws Engine::CException "Can't read modifier chunk" for another chunk id, and for
    // counts the rest of the stream cannot hold or an index that is not below the vertex count.
    void Serialize(Engine::CArchive& archive, uint32_t version) override;
    // Copies the mesh into the mesh object; the stored mesh stays as it is.
    void Apply(double time, double step) override;
    void Invalidate() override {}
    void OnSplineChanged() override {}
    Engine::ref_ptr<Engine::Scene::CAnimatable> NewAnimatable() override
    {
        return NewAnimatableByName("CAniMeshEditableMeshModifier");
    }

    void SetSprite(SprSDK::CSprSprite* sprite) { m_pSprite = sprite; }
    SprSDK::CSprSprite* GetSprite() const { return m_pSprite; }

    std::vector<SPlaceMeshVertex>& GetVertices() { return m_Vertices; }
    std::vector<uint16_t>& GetIndices() { return m_Indices; }

private:
    std::vector<uint16_t> m_Indices;
    std::vector<SPlaceMeshVertex> m_Vertices;
    SprSDK::CSprSprite* m_pSprite = nullptr;
};

} // namespace PlaceSDK
