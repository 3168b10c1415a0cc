/*
 * Keeps one fixed triangle list of colours and texture positions plus a list of owned targets,
 * each with a weight and one position per vertex. Serialize writes and reads the modifier chunk
 * with the target chunks nested inside. The vertices must be read before the targets, because a
 * target sizes its positions by the owner's vertex count. Adding and removing targets notifies the
 * modifier's live wrapper. Apply blends the target positions into the mesh object.
 */
#include "placesdk/modifiers/MeshMorphModifier.h"

#include "engine/core/Archive.h"
#include "engine/scene/ReferenceTarget.h"
#include "placesdk/PlaceException.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/modifiers/ModifierMesh.h"

#include <algorithm>

namespace PlaceSDK
{

using Engine::CArchive;
using Engine::Scene::CAnimatable;
using Engine::Scene::CReferenceTarget;

namespace
{
const char* const MORPH_ERROR = "Unable to deserialize morph modifier";
constexpr int MESSAGE_TARGET_REMOVED = 18;
constexpr int MESSAGE_TARGET_ADDED = 19;
// A stored vertex is a colour word and two floats, and a target position is three floats, all four
// bytes each.
constexpr uint64_t VERTEX_BYTES = 12;
constexpr uint64_t POSITION_BYTES = 12;
// A target chunk: its header and the weight.
constexpr uint64_t MIN_TARGET_BYTES = 16;

// Checks only the chunk id; the version in the header is not used.
void ReadChunkOrThrow(CArchive& archive, uint32_t id)
{
    CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    if (header.m_nID != id)
        throw CPlaceException(MORPH_ERROR);
}
} // namespace

void CPlaceMeshMorphModifier::CMorphTarget::CreateAnimatable()
{
    // Without a live owner wrapper there is nothing to join, so no target wrapper is made.
    const Engine::ref_ptr<CAnimatable> ownerWrapper = m_pOwner->GetAnimatable();
    if (!CReferenceTarget::IsLive(ownerWrapper.Get()))
        return;
    CPlaceAnimatableTarget::CreateAnimatable();
    const Engine::ref_ptr<CAnimatable> wrapper = GetAnimatable();
    if (s_pAttachTarget && wrapper)
        s_pAttachTarget(ownerWrapper.Get(), wrapper.Get());
}

void CPlaceMeshMorphModifier::CMorphTarget::AllocatePositions()
{
    // Resets every position to (0, 0, 0), sized to the owner's current vertex count.
    m_Positions.assign(m_pOwner->m_Vertices.size(), Engine::Geometry::CVector3());
}

void CPlaceMeshMorphModifier::CMorphTarget::Serialize(CArchive& archive, uint32_t)
{
    if (archive.IsStoring())
    {
        archive.BeginChunk(TARGET_CHUNK_ID, CHUNK_VERSION);
        archive.WriteFloat(m_fWeight);
        // Writes exactly one position per owner vertex, padding with zeros when the target has
        // fewer. This keeps the reader, which always reads N positions, in step with the stream.
        for (size_t i = 0; i < m_pOwner->m_Vertices.size(); ++i)
            archive.WriteVector3(i < m_Positions.size() ? m_Positions[i] : Engine::Geometry::CVector3());
        archive.EndChunk();
        return;
    }
    ReadChunkOrThrow(archive, TARGET_CHUNK_ID);
    m_fWeight = archive.ReadFloat();
    // Positions are read for the owner's vertex count, so the owner's vertices must already be
    // read.
    if (!ModifierMesh::CountFits(archive, m_pOwner->m_Vertices.size(), POSITION_BYTES))
        throw CPlaceException(MORPH_ERROR);
    AllocatePositions();
    for (Engine::Geometry::CVector3& position : m_Positions)
        archive.ReadVector3(position);
}

CPlaceMeshMorphModifier::~CPlaceMeshMorphModifier()
{
    // Going through RemoveFirstTarget lets the wrapper hear of each removal and releases each
    // target's wrapper.
    while (!m_Targets.empty())
        RemoveFirstTarget();
}

void CPlaceMeshMorphModifier::EnumSprites(SprSDK::CSprSpriteVisitor& visitor)
{
    ModifierMesh::OfferSprite(visitor, m_pSprite, this);
}

CPlaceMeshMorphModifier::CMorphTarget* CPlaceMeshMorphModifier::AddTarget()
{
    m_Targets.push_back(std::make_unique<CMorphTarget>(this));
    CMorphTarget* target = m_Targets.back().get();
    const Engine::ref_ptr<CAnimatable> wrapper = GetAnimatable();
    if (CReferenceTarget::IsLive(wrapper.Get()))
        wrapper->NotifyDependents(MESSAGE_TARGET_ADDED, true);
    return target;
}

void CPlaceMeshMorphModifier::RemoveFirstTarget()
{
    if (m_Targets.empty())
        return;
    // The target leaves the list before dependents are told, and its wrapper is released after
    // that. The target itself is destroyed at the end of this function.
    std::unique_ptr<CMorphTarget> target = std::move(m_Targets.front());
    m_Targets.erase(m_Targets.begin());
    const Engine::ref_ptr<CAnimatable> wrapper = GetAnimatable();
    if (CReferenceTarget::IsLive(wrapper.Get()))
        wrapper->NotifyDependents(MESSAGE_TARGET_REMOVED, true);
    const Engine::ref_ptr<CAnimatable> targetWrapper = target->GetAnimatable();
    if (CReferenceTarget::IsLive(targetWrapper.Get()))
        target->ReleaseAnimatable();
}

void CPlaceMeshMorphModifier::Serialize(CArchive& archive, uint32_t version)
{
    if (archive.IsStoring())
    {
        archive.BeginChunk(CHUNK_ID, CHUNK_VERSION);
        ModifierMesh::WriteSpriteID(archive, this, m_pSprite);
        archive.WriteDWord(static_cast<uint32_t>(m_Vertices.size()));
        for (const SMorphVertex& vertex : m_Vertices)
        {
            archive.WriteDWord(vertex.color);
            archive.WriteFloat(vertex.s);
            archive.WriteFloat(vertex.t);
        }
        archive.WriteDWord(static_cast<uint32_t>(m_Indices.size()));
        for (uint16_t index : m_Indices)
            archive.WriteWord(index);
        archive.WriteDWord(static_cast<uint32_t>(m_Targets.size()));
        for (const std::unique_ptr<CMorphTarget>& target : m_Targets)
            target->Serialize(archive, version);
        archive.EndChunk();
        return;
    }

    ReadChunkOrThrow(archive, CHUNK_ID);
    m_pSprite = ModifierMesh::ReadSpriteID(archive, this);
    const uint32_t vertexCount = archive.ReadDWord();
    if (!ModifierMesh::CountFits(archive, vertexCount, VERTEX_BYTES))
        throw CPlaceException(MORPH_ERROR);
    // Each target is checked later against this count of 12-byte vertices.
    m_Vertices.assign(vertexCount, SMorphVertex());
    for (SMorphVertex& vertex : m_Vertices)
    {
        vertex.color = archive.ReadDWord();
        vertex.s = archive.ReadFloat();
        vertex.t = archive.ReadFloat();
    }
    const uint32_t indexCount = archive.ReadDWord();
    if (!ModifierMesh::CountFits(archive, indexCount, 2))
        throw CPlaceException(MORPH_ERROR);
    m_Indices.assign(indexCount, 0);
    for (uint16_t& index : m_Indices)
    {
        index = archive.ReadWord();
        if (index >= vertexCount)
            throw CPlaceException(MORPH_ERROR);
    }
    const uint32_t targetCount = archive.ReadDWord();
    if (!ModifierMesh::CountFits(archive, targetCount, MIN_TARGET_BYTES))
        throw CPlaceException(MORPH_ERROR);
    // Read targets are appended after any targets already in the list. Each one notifies a live
    // wrapper as it is added.
    for (uint32_t i = 0; i < targetCount; ++i)
        AddTarget()->Serialize(archive, version);
}

void CPlaceMeshMorphModifier::Apply(double, double)
{
    float rect[4];
    ModifierMesh::SetupSingleBatch(m_pSprite, rect, this, int(m_Indices.size()));
    SPlaceMesh& mesh = GetMeshObject()->GetMesh();
    ModifierMesh::SetMeshVertexCount(mesh, int(m_Vertices.size()));
    ModifierMesh::SetMeshIndexCount(mesh, int(m_Indices.size()));
    std::copy(m_Indices.begin(), m_Indices.end(), mesh.m_Indices.begin());
    const float du = rect[2] - rect[0];
    const float dv = rect[3] - rect[1];
    for (size_t i = 0; i < m_Vertices.size(); ++i)
    {
        SPlaceMeshVertex& vertex = mesh.m_Vertices[i];
        // Positions start at the origin and are then built only from the weighted target
        // positions.
        vertex.x = vertex.y = vertex.z = 0.0f;
        vertex.color = m_Vertices[i].color;
        vertex.u = rect[0] + m_Vertices[i].s * du;
        vertex.v = rect[1] + m_Vertices[i].t * dv;
    }
    float sum = 0.0f;
    for (const std::unique_ptr<CMorphTarget>& target : m_Targets)
        sum = sum + target->m_fWeight;
    // Weights 1 and 3 sum to 4, giving 0.25 and 0.75, so a vertex becomes 0.25 * p1 + 0.75 * p2. A
    // sum of exactly 0, as with weights 1 and -1, leaves every vertex at the origin.
    const float scale = sum == 0.0f ? 0.0f : 1.0f / sum;
    for (const std::unique_ptr<CMorphTarget>& target : m_Targets)
    {
        const float w = target->m_fWeight * scale;
        if (w == 0.0f)
            continue;
        // A target with fewer positions, such as one from AddTarget with none allocated, adds to
        // only its first vertices.
        const size_t count = std::min(target->m_Positions.size(), mesh.m_Vertices.size());
        for (size_t i = 0; i < count; ++i)
        {
            SPlaceMeshVertex& vertex = mesh.m_Vertices[i];
            vertex.x = vertex.x + w * target->m_Positions[i].x;
            vertex.y = vertex.y + w * target->m_Positions[i].y;
            vertex.z = vertex.z + w * target->m_Positions[i].z;
        }
    }
}

} // namespace PlaceSDK
