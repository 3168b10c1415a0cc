#pragma once
// The spline noise modifier: the area inside the mesh object's spline, flattened, triangulated and
// improved by the planar mesh library, whose vertices each Apply pushes in x and y by gradient
// noise of their rest position and of time, scaled per axis and per vertex (editable weights, kept
// by vertex index when the mesh is generated again). The sprite's first piece is laid over the
// mesh by rest position, so the picture moves with the vertices.
//
// Chunk 0x22F4 version 0x105: u32 sprite ID, f32 StrenghtX (before 0x103 the one strength of both
// axes), from 0x103 f32 StrenghtY, f32 Speed, Frequency, from 0x102 i32 MeshRefinements,
// MeshOptimizations and f32 SplineSubdivideDistance, from 0x104 u32 3DNoise, u32 vertex count V
// and V vertices (x, y, z, u32 colour, u, v; up to 0x104 each followed by its f32 weight), from
// 0x105 u32 weight count W and W f32 weights, u32 index count I and I u16 indices.

#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlaceModifier.h"

#include <memory>
#include <vector>

namespace Engine::Geometry::TriMesh
{
class CTriMeshBaseOperation;
}

namespace PlaceSDK
{

// Per-vertex weights of a modifier, for tools that paint them. Callers keep the index below the
// vertex count.
class IPlaceMeshVertexWeights
{
public:
    virtual ~IPlaceMeshVertexWeights() = default;
    virtual int32_t GetVertexCount() = 0;
    // x, y, z of vertex i at rest.
    virtual void GetVertex(float (&position)[3], int32_t i) = 0;
    virtual float GetWeight(int32_t i) = 0;
    virtual void SetWeight(int32_t i, float weight) = 0;
};

class CPlaceMeshSplineNoiseModifier : public CPlaceBaseMeshModifier
{
public:
    static constexpr uint32_t CHUNK_ID = 0x22F4;
    static constexpr uint32_t CHUNK_VERSION = 0x105;
    // Pass counts beyond these count as these when the mesh is generated (the stored values stay).
    static constexpr int MAX_REFINEMENTS = 8;
    static constexpr int MAX_OPTIMIZATIONS = 16;

    class CMeshSplineNoiseVertexWeights : public IPlaceMeshVertexWeights
    {
    public:
        explicit CMeshSplineNoiseVertexWeights(CPlaceMeshSplineNoiseModifier* owner) : m_pOwner(owner) {}
        int32_t GetVertexCount() override;
        void GetVertex(float (&position)[3], int32_t i) override;
        float GetWeight(int32_t i) override;
        void SetWeight(int32_t i, float weight) override;

    private:
        CPlaceMeshSplineNoiseModifier* m_pOwner;
    };

    explicit CPlaceMeshSplineNoiseModifier(CPlaceMeshObject* meshObject)
        : CPlaceBaseMeshModifier(meshObject), m_VertexWeights(this)
    {
    }

    void EnumSprites(SprSDK::CSprSpriteVisitor& visitor) override;
    // Reading throws Engine::CException "Can't read modifier chunk" for another chunk id, for counts
    // the rest of the stream cannot hold and for an index that is not below the vertex count; it
    // copies the stored mesh into the mesh object.
    void Serialize(Engine::CArchive& archive, uint32_t version) override;
    // Generates the mesh when there is none and the spline has at least 3 knots, then writes the
    // displaced vertices at `time` (seconds) into the mesh object.
    void Apply(double time, double step) override;
    // Frees the generated mesh; the weights stay.
    void Invalidate() override;
    void OnSplineChanged() override { Invalidate(); }
    Engine::ref_ptr<Engine::Scene::CAnimatable> NewAnimatable() override
    {
        return NewAnimatableByName("CAniMeshSplineNoiseModifier");
    }

    // The mesh library's passes in their order: MeshRefinements times barycentre and Delaunay
    // refinement, then MeshOptimizations times edge swaps and smoothing (counts bounded as above).
    std::vector<std::unique_ptr<Engine::Geometry::TriMesh::CTriMeshBaseOperation>> MakeOperations() const;
    // Weight i of the first n kept, the new ones 1.0.
    void ResizeWeights(int n);

    void SetSprite(SprSDK::CSprSprite* value) { m_pSprite = value; }
    SprSDK::CSprSprite* GetSprite() const { return m_pSprite; }
    // The setter ignores its value and invalidates.
    void SetVertexWeights(IPlaceMeshVertexWeights*) { Invalidate(); }
    IPlaceMeshVertexWeights* GetVertexWeights() { return &m_VertexWeights; }
    void SetFrequency(float value) { m_fFrequency = value; }
    float GetFrequency() const { return m_fFrequency; }
    void SetSpeed(float value) { m_fSpeed = value; }
    float GetSpeed() const { return m_fSpeed; }
    void SetStrenghtX(float value) { m_fStrenghtX = value; }
    float GetStrenghtX() const { return m_fStrenghtX; }
    void SetStrenghtY(float value) { m_fStrenghtY = value; }
    float GetStrenghtY() const { return m_fStrenghtY; }
    void SetMeshRefinements(int value) { m_nMeshRefinements = value; }
    int GetMeshRefinements() const { return m_nMeshRefinements; }
    void SetMeshOptimizations(int value) { m_nMeshOptimizations = value; }
    int GetMeshOptimizations() const { return m_nMeshOptimizations; }
    void SetSplineSubdivideDistance(float value) { m_fSplineSubdivideDistance = value; }
    float GetSplineSubdivideDistance() const { return m_fSplineSubdivideDistance; }
    void Set3DNoise(bool value) { m_b3DNoise = value; }
    bool Get3DNoise() const { return m_b3DNoise; }

    // The mesh at rest and the weights.
    const std::vector<uint16_t>& GetSourceIndices() const { return m_SourceIndices; }
    const std::vector<SPlaceMeshVertex>& GetSourceVertices() const { return m_SourceVertices; }
    const std::vector<float>& GetWeights() const { return m_Weights; }

private:
    void GenerateMesh();
    // The mesh object's arrays sized to the source mesh, which is copied into them.
    void CopySourceToMesh();

    SprSDK::CSprSprite* m_pSprite = nullptr;
    std::vector<uint16_t> m_SourceIndices;
    std::vector<SPlaceMeshVertex> m_SourceVertices;
    float m_fSplineSubdivideDistance = 0.1f;
    int m_nMeshRefinements = 0;
    int m_nMeshOptimizations = 2;
    float m_fSpeed = 0.15f;
    float m_fFrequency = 2.0f;
    float m_fStrenghtX = 0.2f;
    float m_fStrenghtY = 0.2f;
    std::vector<float> m_Weights;
    bool m_b3DNoise = false;
    CMeshSplineNoiseVertexWeights m_VertexWeights;
};

} // namespace PlaceSDK
