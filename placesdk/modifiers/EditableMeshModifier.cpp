/*
 * Stores a whole triangle mesh with its sprite, writes and reads it as one chunk through the
 * shared ModifierMesh helpers, and on Apply copies it into the mesh object. Each texture position
 * is remapped from 0..1 into the sprite's first piece.
 */
#include "placesdk/modifiers/EditableMeshModifier.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "placesdk/modifiers/ModifierMesh.h"

#include <algorithm>

namespace PlaceSDK
{

using Engine::CArchive;

namespace
{
const char* const CHUNK_ERROR = "Can't read modifier chunk";
// Bytes per stored vertex as WriteVertex writes it: five floats and the colour word, four bytes
// each. It lets Serialize reject a vertex count the stream cannot hold before allocating.
constexpr uint64_t VERTEX_BYTES = 24;
} // namespace

void CPlaceEditableMeshModifier::EnumSprites(SprSDK::CSprSpriteVisitor& visitor)
{
    ModifierMesh::OfferSprite(visitor, m_pSprite, this);
}

void CPlaceEditableMeshModifier::Serialize(CArchive& archive, uint32_t)
{
    if (archive.IsStoring())
    {
        archive.BeginChunk(CHUNK_ID, CHUNK_VERSION);
        ModifierMesh::WriteSpriteID(archive, this, m_pSprite);
        archive.WriteDWord(static_cast<uint32_t>(m_Vertices.size()));
        for (const SPlaceMeshVertex& vertex : m_Vertices)
            ModifierMesh::WriteVertex(archive, vertex);
        ModifierMesh::WriteIndices(archive, m_Indices);
        archive.EndChunk();
        return;
    }

    ModifierMesh::ReadModifierChunk(archive, CHUNK_ID);
    m_pSprite = ModifierMesh::ReadSpriteID(archive, this);
    const uint32_t vertexCount = archive.ReadDWord();
    if (!ModifierMesh::CountFits(archive, vertexCount, VERTEX_BYTES))
        throw Engine::CException(CHUNK_ERROR);
    std::vector<SPlaceMeshVertex> vertices(vertexCount);
    for (SPlaceMeshVertex& vertex : vertices)
        ModifierMesh::ReadVertex(archive, vertex);
    std::vector<uint16_t> indices = ModifierMesh::ReadIndices(archive, vertexCount);
    // The members are replaced only after both lists are read in full, so a throw leaves the
    // stored mesh as it was, although the sprite is already replaced.
    m_Vertices = std::move(vertices);
    m_Indices = std::move(indices);
}

void CPlaceEditableMeshModifier::Apply(double, double)
{
    float rect[4];
    ModifierMesh::SetupSingleBatch(m_pSprite, rect, this, int(m_Indices.size()));
    SPlaceMesh& mesh = GetMeshObject()->GetMesh();
    // The counts are set exactly before copying, so the copies fill the mesh with nothing left
    // over and no overrun.
    ModifierMesh::SetMeshVertexCount(mesh, int(m_Vertices.size()));
    ModifierMesh::SetMeshIndexCount(mesh, int(m_Indices.size()));
    std::copy(m_Vertices.begin(), m_Vertices.end(), mesh.m_Vertices.begin());
    std::copy(m_Indices.begin(), m_Indices.end(), mesh.m_Indices.begin());
    // Maps u and v linearly into the rectangle. With rect (0.5, 0, 1, 0.5), u 0.5 becomes 0.5 +
    // 0.5 * 0.5 = 0.75. With no usable sprite the rectangle is 0..1 and the values stay.
    const float du = rect[2] - rect[0];
    const float dv = rect[3] - rect[1];
    for (SPlaceMeshVertex& vertex : mesh.m_Vertices)
    {
        vertex.u = rect[0] + vertex.u * du;
        vertex.v = rect[1] + vertex.v * dv;
    }
}

} // namespace PlaceSDK
