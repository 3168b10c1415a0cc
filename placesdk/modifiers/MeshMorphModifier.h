#pragma once
// The morph modifier: a fixed triangle list whose vertex positions are the weighted mean of several
// target shapes. Each target is an animation target of its own, so that a wrapper can drive its
// weight.
//
// Chunk 0x28F3 version 257: u32 sprite ID, u32 vertex count N, N vertices (u32 colour, f32 s, f32
// t), u32 index count M, M u16 indices, u32 target count K, then K target chunks 0x28F4 version 257
// (f32 weight, N positions of three f32).

#include "engine/core/GeometryTypes.h"
#include "placesdk/PlaceModifier.h"

#include <memory>
#include <vector>

namespace PlaceSDK
{

class CPlaceMeshMorphModifier : public CPlaceBaseMeshModifier
{
public:
    static constexpr uint32_t CHUNK_ID = 0x28F3;
    static constexpr uint32_t TARGET_CHUNK_ID = 0x28F4;
    static constexpr uint32_t CHUNK_VERSION = 257;

    // A vertex: packed ARGB colour and its place (s, t) in the sprite's texture rectangle.
    struct SMorphVertex
    {
        uint32_t color = 0xFFFFFFFF;
        float s = 0.0f;
        float t = 0.0f;
    };

    class CMorphTarget : public CPlaceAnimatableTarget, public CUserDataProvider
    {
    public:
        explicit CMorphTarget(CPlaceMeshMorphModifier* owner) : m_pOwner(owner) {}

        // Only while the owner's wrapper is live: a new wrapper, joined to the owner's wrapper
        // through the attach function when one is set.
        void CreateAnimatable() override;
        Engine::ref_ptr<Engine::Scene::CAnimatable> NewAnimatable() override
        {
            return NewAnimatableByName("CAniMeshMorphModifierTarget");
        }
        // One position (0, 0, 0) per vertex of the owner.
        void AllocatePositions();
        // Reading throws PlaceSDK::CPlaceException "Unable to deserialize morph modifier" for
        // another chunk id.
        void Serialize(Engine::CArchive& archive, uint32_t version);

        CPlaceMeshMorphModifier* GetOwner() const { return m_pOwner; }
        float m_fWeight = 1.0f;
        std::vector<Engine::Geometry::CVector3> m_Positions;

    private:
        CPlaceMeshMorphModifier* m_pOwner;
    };

    // Joins a target's new wrapper to the morph modifier's wrapper (filled by the animatable place
    // objects).
    typedef void (*AttachTargetFunction)(Engine::Scene::CAnimatable* modifierWrapper, Engine::Scene::CAnimatable* targetWrapper);
    static void SetAttachTargetFunction(AttachTargetFunction function) { s_pAttachTarget = function; }

    explicit CPlaceMeshMorphModifier(CPlaceMeshObject* meshObject) : CPlaceBaseMeshModifier(meshObject) {}
    // Removes the targets one by one (RemoveFirstTarget).
    ~CPlaceMeshMorphModifier() override;

    void EnumSprites(SprSDK::CSprSpriteVisitor& visitor) override;
    // Reading throws PlaceSDK::CPlaceException "Unable to deserialize morph modifier" for another
    // chunk id, for counts the rest of the stream cannot hold and for an index that is not below
    // the vertex count.
    void Serialize(Engine::CArchive& archive, uint32_t version) override;
    // The positions blended by the normalised weights (none when they sum to exactly 0).
    void Apply(double time, double step) override;
    void Invalidate() override {}
    void OnSplineChanged() override {}
    Engine::ref_ptr<Engine::Scene::CAnimatable> NewAnimatable() override
    {
        return NewAnimatableByName("CAniMeshMorphModifier");
    }

    // A target of weight 1 without positions at the end of the list; a live wrapper of this
    // modifier hears message 19.
    CMorphTarget* AddTarget();
    // Takes the first target out (a live wrapper of this modifier hears message 18), releases its
    // live wrapper and destroys it.
    void RemoveFirstTarget();

    void SetSprite(SprSDK::CSprSprite* sprite) { m_pSprite = sprite; }
    SprSDK::CSprSprite* GetSprite() const { return m_pSprite; }

    std::vector<uint16_t>& GetIndices() { return m_Indices; }
    std::vector<SMorphVertex>& GetVertices() { return m_Vertices; }
    const std::vector<std::unique_ptr<CMorphTarget>>& GetTargets() const { return m_Targets; }

private:
    std::vector<uint16_t> m_Indices;
    SprSDK::CSprSprite* m_pSprite = nullptr;
    std::vector<SMorphVertex> m_Vertices;
    std::vector<std::unique_ptr<CMorphTarget>> m_Targets;

    static inline AttachTargetFunction s_pAttachTarget = nullptr;
};

} // namespace PlaceSDK
