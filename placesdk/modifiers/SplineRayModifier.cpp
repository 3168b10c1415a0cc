/*
 * Generates a textured ribbon along the mesh object's spline, plus an optional quad at the
 * ribbon's tip, on every Apply. Positions along the spline are fractions in [0, 1], wrapped on
 * closed splines and clamped or culled on open ones. They are turned into points either by arc
 * length or by uniform segment parameter through the SplineStrip helpers. The helpers need the
 * spline's length table, which the constructor and OnSplineChanged rebuild. The generated vertices
 * and indices stay in m_Vertices and m_Indices between calls and are then copied into the mesh
 * object.
 */
#include "placesdk/modifiers/SplineRayModifier.h"

#include "engine/core/Archive.h"
#include "placesdk/modifiers/ModifierMesh.h"
#include "placesdk/modifiers/SplineStrip.h"

#include <algorithm>

namespace PlaceSDK
{

using Engine::CArchive;
using Engine::Geometry::CSpline;
using Engine::Geometry::CVector3;

namespace
{
constexpr uint8_t FLAG_SHOW_PARTICLE = 1;
// Stored inverted, so a flags byte of 0 means normalized spline mapping.
constexpr uint8_t FLAG_NOT_NORMALIZED = 2;
constexpr uint32_t VERSION_PARTICLE = 0x102;

SPlaceMeshVertex RayVertex(float x, float y, float z, float u, float v)
{
    SPlaceMeshVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    vertex.color = 0xFFFFFFFF;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}
} // namespace

CPlaceMeshSplineRayModifier::CPlaceMeshSplineRayModifier(CPlaceMeshObject* meshObject) : CPlaceBaseMeshModifier(meshObject)
{
    // The arc-length lookup used by MapToSegment with normalization needs the length table, so it
    // is built at construction.
    SplineStrip::UpdateLengthTable(*meshObject);
}

void CPlaceMeshSplineRayModifier::EnumSprites(SprSDK::CSprSpriteVisitor& visitor)
{
    ModifierMesh::OfferSprite(visitor, m_pSprite, this);
    ModifierMesh::OfferSprite(visitor, m_pParticleSprite, this);
}

void CPlaceMeshSplineRayModifier::OnSplineChanged()
{
    // A spline change only needs a new length table, because Apply rebuilds the whole mesh each
    // time.
    SplineStrip::UpdateLengthTable(*GetMeshObject());
}

void CPlaceMeshSplineRayModifier::Invalidate()
{
    std::vector<uint16_t>().swap(m_Indices);
    std::vector<SPlaceMeshVertex>().swap(m_Vertices);
    m_nIndexCount = 0;
}

template <class T>
void CPlaceMeshSplineRayModifier::ReplaceBuffer(std::vector<T>& buffer, size_t size)
{
    // When the size is unchanged the old contents are kept, and Apply overwrites every entry it
    // copies out.
    if (buffer.size() != size)
        std::vector<T>(size).swap(buffer);
}

void CPlaceMeshSplineRayModifier::Apply(double, double)
{
    CPlaceMeshObject* meshObject = GetMeshObject();
    SPlaceMesh& mesh = meshObject->GetMesh();
    mesh.m_Subsets.resize(2);
    float ribbon[4], particle[4];
    ModifierMesh::GetSpriteTexRect(m_pSprite, ribbon, this, 0);
    ModifierMesh::GetSpriteTexRect(m_pParticleSprite, particle, this, 1);

    float aspect = 1.0f;
    const CSpline* spline = SplineStrip::GetUsableSpline(*meshObject, aspect);
    // An unusable spline or a segment count outside 1 to MAX_SEGMENTS empties both sub-meshes and
    // the mesh object.
    if (!spline || m_nSegments <= 0 || m_nSegments > MAX_SEGMENTS)
    {
        mesh.m_Subsets[0].m_nTriangles = 0;
        mesh.m_Subsets[1].m_nTriangles = 0;
        ModifierMesh::SetMeshVertexCount(mesh, 0);
        ModifierMesh::SetMeshIndexCount(mesh, 0);
        return;
    }

    const int segments = m_nSegments;
    // Each segment needs 6 indices and the particle quad 6 more. The vertices are segments + 1
    // pairs plus 4 particle corners: 10 segments give 66 indices and 26 vertices, with the quad at
    // 22 to 25.
    ReplaceBuffer(m_Indices, size_t(6 * segments + 6));
    ReplaceBuffer(m_Vertices, size_t(2 * segments + 6));
    // Length 0.5 over 10 segments gives a step of 0.05 of the spline.
    const float step = m_fLength / float(segments);
    const bool closed = spline->IsClosed();
    const float start = closed ? SplineStrip::WrapUnit(m_fOffset) : m_fOffset;

    int indexCount = 0, used = 0;
    for (int i = 0; i < segments; ++i)
    {
        // On an open spline a segment is skipped only when it lies wholly outside [0, 1]. With
        // start -0.2 and step 0.05, segment 0 spans -0.2 to -0.15 and is dropped, while segment 3
        // ends at 0 and is kept.
        if (!closed && !(start + step * float(i + 1) >= 0.0f && start + step * float(i) <= 1.0f))
            continue;
        const int a = 2 * i;
        for (int index : {a, a + 1, a + 2, a + 2, a + 1, a + 3})
            m_Indices[size_t(indexCount++)] = static_cast<uint16_t>(index);
        ++used;
    }
    mesh.m_Subsets[0].m_nTriangles = 2 * used;

    for (int i = 0; i <= segments; ++i)
    {
        float s = start + step * float(i);
        // Clamping piles vertices past either end of an open spline onto the end point, which
        // gives zero-width triangles that the culling above leaves out.
        s = closed ? SplineStrip::WrapUnit(s) : std::clamp(s, 0.0f, 1.0f);
        CVector3 point, direction;
        SplineStrip::GetPointAndDirection(*spline, SplineStrip::MapToSegment(*spline, s, m_bNormalizeSpline), point,
                                          direction);
        // Perpendicular to the unit tangent in x and y, with the y-side term scaled by the aspect;
        // the ribbon edges sit ±m_fWidth along it.
        const CVector3 normal(-direction.y, direction.x * aspect, direction.z);
        // u runs linearly across the ribbon's sprite rectangle; the left edge takes its top v and
        // the right edge its bottom v.
        const float u = ribbon[0] + float(i) * (ribbon[2] - ribbon[0]) / float(segments);
        m_Vertices[size_t(2 * i)] = RayVertex(point.x - m_fWidth * normal.x, point.y - m_fWidth * normal.y,
                                              point.z - m_fWidth * normal.z, u, ribbon[1]);
        m_Vertices[size_t(2 * i + 1)] = RayVertex(point.x + m_fWidth * normal.x, point.y + m_fWidth * normal.y,
                                                  point.z + m_fWidth * normal.z, u, ribbon[3]);
    }

    // ParticleOffset is a fraction of the ribbon back from its end. Offset 0.2, length 0.5 and
    // particle offset 0.2 place it at 0.2 + 0.5 − 0.1 = 0.6.
    float position = m_fOffset + m_fLength - m_fParticleOffset * m_fLength;
    bool shown = m_bShowParticle;
    if (closed)
        position = SplineStrip::WrapUnit(position);
    else
        shown = shown && position >= 0.0f && position <= 1.0f;
    // Subset 1 draws nothing when the particle is off, or lies off an open spline.
    mesh.m_Subsets[1].m_nTriangles = shown ? 2 : 0;

    const int b = 2 * segments + 2;
    // The quad's indices and vertices are written even when it is hidden, so the buffers always
    // have their full size.
    for (int index : {b, b + 1, b + 2, b + 2, b, b + 3})
        m_Indices[size_t(indexCount++)] = static_cast<uint16_t>(index);
    m_nIndexCount = indexCount;

    CVector3 centre;
    if (shown)
    {
        CVector3 direction;
        SplineStrip::GetPointAndDirection(*spline, SplineStrip::MapToSegment(*spline, position, m_bNormalizeSpline),
                                          centre, direction);
    }
    const float hx = m_fParticleSize;
    // The y half-size carries the aspect like the ribbon normal does: size 0.02 at aspect 2 gives
    // hx 0.02 and hy 0.04.
    const float hy = m_fParticleSize * aspect;
    m_Vertices[size_t(b)] = RayVertex(centre.x + hx, centre.y + hy, centre.z, particle[0], particle[1]);
    m_Vertices[size_t(b + 1)] = RayVertex(centre.x - hx, centre.y + hy, centre.z, particle[2], particle[1]);
    m_Vertices[size_t(b + 2)] = RayVertex(centre.x - hx, centre.y - hy, centre.z, particle[2], particle[3]);
    m_Vertices[size_t(b + 3)] = RayVertex(centre.x + hx, centre.y - hy, centre.z, particle[0], particle[3]);

    ModifierMesh::SetMeshVertexCount(mesh, static_cast<int>(m_Vertices.size()));
    ModifierMesh::SetMeshIndexCount(mesh, indexCount);
    std::copy(m_Vertices.begin(), m_Vertices.end(), mesh.m_Vertices.begin());
    // Only indexCount indices are copied, leaving out the slots of culled segments.
    std::copy(m_Indices.begin(), m_Indices.begin() + indexCount, mesh.m_Indices.begin());
}

void CPlaceMeshSplineRayModifier::Serialize(CArchive& archive, uint32_t)
{
    if (archive.IsStoring())
    {
        archive.BeginChunk(CHUNK_ID, CHUNK_VERSION);
        ModifierMesh::WriteSpriteID(archive, this, m_pSprite);
        archive.WriteDWord(static_cast<uint32_t>(m_nSegments));
        archive.WriteFloat(m_fLength);
        archive.WriteFloat(m_fOffset);
        archive.WriteFloat(m_fWidth);
        ModifierMesh::WriteSpriteID(archive, this, m_pParticleSprite);
        archive.WriteByte(static_cast<uint8_t>((m_bShowParticle ? FLAG_SHOW_PARTICLE : 0) |
                                               (m_bNormalizeSpline ? 0 : FLAG_NOT_NORMALIZED)));
        archive.WriteFloat(m_fParticleOffset);
        archive.WriteFloat(m_fParticleSize);
        archive.EndChunk();
        return;
    }

    const uint32_t version = ModifierMesh::ReadModifierChunk(archive, CHUNK_ID);
    m_pSprite = ModifierMesh::ReadSpriteID(archive, this);
    m_nSegments = static_cast<int32_t>(archive.ReadDWord());
    m_fLength = archive.ReadFloat();
    m_fOffset = archive.ReadFloat();
    m_fWidth = archive.ReadFloat();
    if (version < VERSION_PARTICLE)
        return;
    m_pParticleSprite = ModifierMesh::ReadSpriteID(archive, this);
    const uint8_t flags = archive.ReadByte();
    m_bShowParticle = (flags & FLAG_SHOW_PARTICLE) != 0;
    m_bNormalizeSpline = (flags & FLAG_NOT_NORMALIZED) == 0;
    m_fParticleOffset = archive.ReadFloat();
    m_fParticleSize = archive.ReadFloat();
}

} // namespace PlaceSDK
