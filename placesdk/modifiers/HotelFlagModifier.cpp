/*
 * Holds the settings of a waving flag, writes and reads them as one versioned chunk, and on Apply
 * rebuilds the mesh object's mesh. It lays a flat grid, lifts each vertex by a sine wave, then
 * turns and projects it. The wave phase comes from the mesh object's world and scale-rotation
 * matrices, so the same flag placed elsewhere waves out of step.
 */
#include "placesdk/modifiers/HotelFlagModifier.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Matrix.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/modifiers/ModifierMesh.h"

#include <cmath>

namespace PlaceSDK
{

using Engine::CArchive;
using Engine::Geometry::CMatrix34;
using Engine::Geometry::CVector3;

namespace
{
// One bit per held edge in the stored flags word; GetFlagsWord and SetFlagsWord must agree on
// them.
constexpr uint32_t FLAG_LEFT = 1;
constexpr uint32_t FLAG_RIGHT = 2;
constexpr uint32_t FLAG_TOP = 4;
constexpr uint32_t FLAG_BOTTOM = 8;
} // namespace

void CPlaceMeshHotelFlagModifier::EnumSprites(SprSDK::CSprSpriteVisitor& visitor)
{
    ModifierMesh::OfferSprite(visitor, m_pSprite, this);
}

// For example, FixTop and FixLeft set give 4 | 1 = 5.
uint32_t CPlaceMeshHotelFlagModifier::GetFlagsWord() const
{
    return (m_bFixLeft ? FLAG_LEFT : 0) | (m_bFixRight ? FLAG_RIGHT : 0) | (m_bFixTop ? FLAG_TOP : 0) |
           (m_bFixBottom ? FLAG_BOTTOM : 0);
}

void CPlaceMeshHotelFlagModifier::SetFlagsWord(uint32_t flags)
{
    m_bFixLeft = (flags & FLAG_LEFT) != 0;
    m_bFixRight = (flags & FLAG_RIGHT) != 0;
    m_bFixTop = (flags & FLAG_TOP) != 0;
    m_bFixBottom = (flags & FLAG_BOTTOM) != 0;
}

void CPlaceMeshHotelFlagModifier::Serialize(CArchive& archive, uint32_t)
{
    if (archive.IsStoring())
    {
        archive.BeginChunk(CHUNK_ID, CHUNK_VERSION);
        ModifierMesh::WriteSpriteID(archive, this, m_pSprite);
        archive.WriteDWord(static_cast<uint32_t>(m_Segments.x));
        archive.WriteDWord(static_cast<uint32_t>(m_Segments.y));
        archive.WriteFloat(m_fXAngle);
        archive.WriteFloat(m_fYAngle);
        archive.WriteFloat(m_Size.x);
        archive.WriteFloat(m_Size.y);
        archive.WriteFloat(m_Start.x);
        archive.WriteFloat(m_Start.y);
        archive.WriteFloat(m_fWaveAmp);
        archive.WriteFloat(m_WaveDir.x);
        archive.WriteFloat(m_WaveDir.y);
        archive.WriteDWord(GetFlagsWord());
        archive.WriteFloat(m_fSpeed);
        archive.EndChunk();
        return;
    }

    // The returned chunk version gates the later fields. A version-256 chunk stops after Start,
    // and a version-257 chunk lacks only Speed.
    const uint32_t version = ModifierMesh::ReadModifierChunk(archive, CHUNK_ID);
    m_pSprite = ModifierMesh::ReadSpriteID(archive, this);
    m_Segments.x = static_cast<int32_t>(archive.ReadDWord());
    m_Segments.y = static_cast<int32_t>(archive.ReadDWord());
    m_fXAngle = archive.ReadFloat();
    m_fYAngle = archive.ReadFloat();
    m_Size.x = archive.ReadFloat();
    m_Size.y = archive.ReadFloat();
    m_Start.x = archive.ReadFloat();
    m_Start.y = archive.ReadFloat();
    if (version >= 257)
    {
        m_fWaveAmp = archive.ReadFloat();
        m_WaveDir.x = archive.ReadFloat();
        m_WaveDir.y = archive.ReadFloat();
        SetFlagsWord(archive.ReadDWord());
    }
    if (version >= 258)
        m_fSpeed = archive.ReadFloat();
}

void CPlaceMeshHotelFlagModifier::Apply(double time, double)
{
    CPlaceMeshObject* meshObject = GetMeshObject();
    SPlaceMesh& mesh = meshObject->GetMesh();
    mesh.m_Subsets.resize(1);
    float rect[4];
    ModifierMesh::GetSpriteTexRect(m_pSprite, rect, this, 0);
    // Segments.x is the column count and Segments.y the row count. A 10 by 10 grid gives 121
    // vertices and 600 indices, so 200 triangles below.
    ModifierMesh::BuildGrid(mesh, m_Size.x, m_Size.y, m_Segments.x, m_Segments.y, m_Start.x, m_Start.y, rect[0], rect[1],
                            rect[2], rect[3]);
    mesh.m_Subsets[0].m_nTriangles = static_cast<int32_t>(mesh.m_Indices.size() / 3);

    CMatrix34 projection;
    projection.m[0][0] = 1.0f;
    projection.m[0][1] = -1.0f;
    projection.m[0][2] = 0.0f;
    projection.m[1][0] = 0.5f;
    projection.m[1][1] = 0.5f;
    projection.m[1][2] = -1.0f;
    projection.m[2][2] = 0.0f;
    CMatrix34 rotationX, rotationY, rotation, shape, world, wave;
    rotationX.SetRotationX(m_fXAngle);
    rotationY.SetRotationY(m_fYAngle);
    rotation.Multiply(rotationX, rotationY);
    // Maps a flag-space point, with its lift as z, through the two angle rotations and then the
    // fixed projection.
    shape.Multiply(projection, rotation);
    world.Multiply(meshObject->GetWorldMatrixNoOffset(), meshObject->GetScaleRotationMatrix());
    // Used only to find each vertex's world position for the wave phase.
    wave.Multiply(world, projection);

    for (SPlaceMeshVertex& vertex : mesh.m_Vertices)
    {
        const float x = vertex.x, y = vertex.y, z = vertex.z;
        const float px = wave.m[0][0] * x + wave.m[0][1] * y + wave.m[0][2] * z + wave.m[0][3];
        const float py = wave.m[1][0] * x + wave.m[1][1] * y + wave.m[1][2] * z + wave.m[1][3];
        float amplitude = m_fWaveAmp;
        // Each held edge multiplies the amplitude by the distance from it, so the lift is zero
        // there. For example, with FixTop, amp 0.03 and y 0.5, the amplitude is 0.015, and 0 at y
        // 0.
        if (m_bFixTop)
            amplitude = amplitude * y;
        if (m_bFixLeft)
            amplitude = amplitude * x;
        if (m_bFixRight)
            amplitude = amplitude * (m_Size.x - x);
        if (m_bFixBottom)
            amplitude = amplitude * (m_Size.y - y);
        // With px 10, py 5, WaveDir (0.08, 0.04), speed 1 and time 2, the phase is 0.8 + 2 + 0.2 =
        // 3.0. Its sine, about 0.141, scales the amplitude.
        const float phase = static_cast<float>(px * m_WaveDir.x + m_fSpeed * time + py * m_WaveDir.y);
        const float sine = static_cast<float>(std::sin(static_cast<double>(phase)));
        const float lift = sine * amplitude;
        const CVector3 position = shape.TransformPoint(CVector3(x, y, lift));
        vertex.x = position.x;
        vertex.y = position.y;
        vertex.z = position.z;
    }
}

} // namespace PlaceSDK
