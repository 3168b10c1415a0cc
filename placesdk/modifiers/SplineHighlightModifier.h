#pragma once
// The spline highlight modifier: a textured strip of constant half-width along the mesh object's
// spline, cut into segments and clipped to the pieces of the sprite's first frame, each vertex
// knowing its place along the spline (normalised arc length). Apply copies the strip into the mesh
// object and fades each vertex in a window that starts at Offset and is Length long.
//
// Chunk 0x2CF5 version 0x103: u32 sprite ID, f32 Length, Offset, Width, i32 Segments, u32 flags
// (bit 0 NormalizeSpline, bit 1 BothDirections; older chunks hold one byte, NormalizeSpline), u32
// piece count P and P i32 triangle counts, u32 vertex count V and V records (x, y, z, u32 colour,
// u, v, spline position), u32 index count I and I u16 indices. The stored strip is taken as read.

#include "engine/core/Spline.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlaceModifier.h"

#include <vector>

namespace PlaceSDK
{

class CPlaceMeshSplineHighlightModifier : public CPlaceBaseMeshModifier
{
public:
    static constexpr uint32_t CHUNK_ID = 0x2CF5;
    static constexpr uint32_t CHUNK_VERSION = 0x103;
    // A strip never holds more vertices than 16-bit indices reach.
    static constexpr int MAX_STRIP_VERTICES = 65536;
    // A segment that shows adds at least one triangle of its own three vertices: more segments than
    // could each do so count as none (the strip is built once per segment, also where a segment
    // adds nothing, so the count alone must not decide how long a build takes).
    static constexpr int MAX_SEGMENTS = MAX_STRIP_VERTICES / 3;

    // Measures the spline's arc length (when there is one) and builds the strip.
    explicit CPlaceMeshSplineHighlightModifier(CPlaceMeshObject* meshObject);

    void EnumSprites(SprSDK::CSprSpriteVisitor& visitor) override;
    // Reading throws Engine::CException "Can't read modifier chunk" for another chunk id, for counts
    // the rest of the stream cannot hold, for a negative triangle count or more triangles than the
    // indices give, and for an index that is not below the vertex count.
    void Serialize(Engine::CArchive& archive, uint32_t version) override;
    // The strip into the mesh object with each vertex's opacity from the window (arguments unused).
    void Apply(double time, double step) override;
    void Invalidate() override { BuildStrip(); }
    void OnSplineChanged() override;
    Engine::ref_ptr<Engine::Scene::CAnimatable> NewAnimatable() override
    {
        return NewAnimatableByName("CAniMeshSplineHighlightModifier");
    }

    // Generates the strip: empty without a usable spline, with Segments <= 0 or above MAX_SEGMENTS,
    // or when a segment would take it past MAX_STRIP_VERTICES vertices. A first frame with a side
    // of 0 covers nothing: each of its pieces gets no triangles.
    void BuildStrip();

    // The window's opacity (0 to 1) of a vertex at spline position `position`.
    float GetOpacity(float position, bool closed) const;
    // The alpha byte of an opacity: trunc(a x 255.5); 0 for not-a-number.
    static uint32_t OpacityToAlpha(float opacity);
    // 0 to 1 in single precision, easing in and out.
    static float EaseInOutQuad(float x);

    // Sprite and Segments rebuild when changed, Width when unequal; the others only store.
    void SetSprite(SprSDK::CSprSprite* value);
    SprSDK::CSprSprite* GetSprite() const { return m_pSprite; }
    void SetSegments(int value);
    int GetSegments() const { return m_nSegments; }
    void SetOffset(float value) { m_fOffset = value; }
    float GetOffset() const { return m_fOffset; }
    void SetLength(float value) { m_fLength = value; }
    float GetLength() const { return m_fLength; }
    void SetWidth(float value);
    float GetWidth() const { return m_fWidth; }
    void SetNormalizeSpline(bool value) { m_bNormalizeSpline = value; }
    bool GetNormalizeSpline() const { return m_bNormalizeSpline; }
    void SetBothDirections(bool value) { m_bBothDirections = value; }
    bool GetBothDirections() const { return m_bBothDirections; }

    // The generated strip.
    const std::vector<uint16_t>& GetIndices() const { return m_Indices; }
    const std::vector<SPlaceMeshVertex>& GetVertices() const { return m_Vertices; }
    const std::vector<float>& GetSplinePositions() const { return m_SplinePositions; }
    const std::vector<int32_t>& GetTriangleCounts() const { return m_TriangleCounts; }
    int GetIndexCapacity() const { return m_nIndexCapacity; }
    int GetVertexCapacity() const { return m_nVertexCapacity; }

private:
    // Counts of 0 free the arrays; larger ones grow the capacity by doubling from 2.
    void SetIndexCount(int count);
    void SetVertexCount(int count);
    void ClearStrip();
    // Segments in 1 to MAX_SEGMENTS.
    bool HasSegments() const { return m_nSegments > 0 && m_nSegments <= MAX_SEGMENTS; }
    void ComputeSplinePositions(const Engine::Geometry::CSpline& spline, float aspect);

    float m_fWidth = 0.02f;
    float m_fLength = 0.5f;
    float m_fOffset = 0.0f;
    int m_nSegments = 10;
    bool m_bNormalizeSpline = true;
    bool m_bBothDirections = true;
    SprSDK::CSprSprite* m_pSprite = nullptr;
    std::vector<uint16_t> m_Indices;
    std::vector<SPlaceMeshVertex> m_Vertices;
    std::vector<float> m_SplinePositions;
    std::vector<int32_t> m_TriangleCounts;
    int m_nIndexCapacity = 0;
    int m_nVertexCapacity = 0;
    // The last BuildStrip refused a strip beyond 16-bit indices: Apply shows the empty mesh.
    bool m_bStripRefused = false;
};

} // namespace PlaceSDK
