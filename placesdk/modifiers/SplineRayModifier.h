#pragma once
// The spline ray modifier: a textured ribbon of constant half-width along the mesh object's spline
// from Offset for a stretch of Length (fractions of the whole spline), optionally tipped by a
// square particle quad. Each Apply generates the mesh from the current parameters; nothing is kept
// between applications but the two buffers. Sub-mesh entry 0 is the ribbon, entry 1 the particle.
//
// Chunk 0x29F4 version 0x102: u32 sprite ID, i32 Segments, f32 Length, Offset, Width; from version
// 0x102 u32 particle sprite ID, u8 flags (bit 0 ShowParticle, bit 1 set when NormalizeSpline is
// false), f32 ParticleOffset, ParticleSize.

#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlaceModifier.h"

#include <vector>

namespace PlaceSDK
{

class CPlaceMeshSplineRayModifier : public CPlaceBaseMeshModifier
{
public:
    static constexpr uint32_t CHUNK_ID = 0x29F4;
    static constexpr uint32_t CHUNK_VERSION = 0x102;
    // The most segments whose 2 x Segments + 6 vertices 16-bit indices reach; more count as none.
    static constexpr int MAX_SEGMENTS = 32765;

    // Measures the spline's arc length when there is one; generates nothing.
    explicit CPlaceMeshSplineRayModifier(CPlaceMeshObject* meshObject);

    void EnumSprites(SprSDK::CSprSpriteVisitor& visitor) override;
    // Reading throws Engine::CException "Can't read modifier chunk" for another chunk id.
    void Serialize(Engine::CArchive& archive, uint32_t version) override;
    // Generates the ribbon and the particle quad into the mesh object (arguments unused).
    void Apply(double time, double step) override;
    // Frees both buffers.
    void Invalidate() override;
    void OnSplineChanged() override;
    Engine::ref_ptr<Engine::Scene::CAnimatable> NewAnimatable() override
    {
        return NewAnimatableByName("CAniMeshSplineRayModifier");
    }

    // Setters only store: the mesh follows at the next Apply.
    void SetSegments(int value) { m_nSegments = value; }
    int GetSegments() const { return m_nSegments; }
    void SetSprite(SprSDK::CSprSprite* value) { m_pSprite = value; }
    SprSDK::CSprSprite* GetSprite() const { return m_pSprite; }
    void SetLength(float value) { m_fLength = value; }
    float GetLength() const { return m_fLength; }
    void SetOffset(float value) { m_fOffset = value; }
    float GetOffset() const { return m_fOffset; }
    void SetWidth(float value) { m_fWidth = value; }
    float GetWidth() const { return m_fWidth; }
    void SetShowParticle(bool value) { m_bShowParticle = value; }
    bool GetShowParticle() const { return m_bShowParticle; }
    void SetParticleSprite(SprSDK::CSprSprite* value) { m_pParticleSprite = value; }
    SprSDK::CSprSprite* GetParticleSprite() const { return m_pParticleSprite; }
    void SetParticleOffset(float value) { m_fParticleOffset = value; }
    float GetParticleOffset() const { return m_fParticleOffset; }
    void SetParticleSize(float value) { m_fParticleSize = value; }
    float GetParticleSize() const { return m_fParticleSize; }
    void SetNormalizeSpline(bool value) { m_bNormalizeSpline = value; }
    bool GetNormalizeSpline() const { return m_bNormalizeSpline; }

    // The buffers of the last Apply.
    const std::vector<uint16_t>& GetIndexBuffer() const { return m_Indices; }
    const std::vector<SPlaceMeshVertex>& GetVertexBuffer() const { return m_Vertices; }
    int GetIndexCount() const { return m_nIndexCount; }

private:
    // Replaces a buffer by one of exactly `size` entries when the size differs.
    template <class T>
    static void ReplaceBuffer(std::vector<T>& buffer, size_t size);

    SprSDK::CSprSprite* m_pSprite = nullptr;
    SprSDK::CSprSprite* m_pParticleSprite = nullptr;
    std::vector<uint16_t> m_Indices;
    std::vector<SPlaceMeshVertex> m_Vertices;
    int m_nIndexCount = 0;
    int m_nSegments = 10;
    float m_fLength = 0.5f;
    float m_fOffset = 0.0f;
    float m_fParticleOffset = 0.0f;
    float m_fWidth = 0.02f;
    float m_fParticleSize = 0.02f;
    bool m_bShowParticle = false;
    bool m_bNormalizeSpline = true;
};

} // namespace PlaceSDK
