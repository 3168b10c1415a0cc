/*
 * Builds and animates a noise-displaced mesh over the area enclosed by the mesh object's spline.
 * Apply builds the rest mesh once through GenerateMesh (spline tessellation, triangulation, then
 * the passes from MakeOperations) and keeps it in m_SourceVertices and m_SourceIndices. Later
 * calls copy that rest mesh into the mesh object, then overwrite each vertex's x, y, u and v from
 * noise and the sprite rectangle. Invalidate drops the rest mesh but keeps m_Weights, so the next
 * Apply rebuilds it and reuses the weights by index. The nested weights class reads and writes the
 * owner's arrays directly, and Serialize stores the rest mesh itself.
 */
#include "placesdk/modifiers/SplineNoiseModifier.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Noise.h"
#include "engine/core/Tessellation.h"
#include "engine/core/TriMesh.h"
#include "placesdk/PlaceSpline.h"
#include "placesdk/modifiers/ModifierMesh.h"

#include <algorithm>

namespace PlaceSDK
{

using Engine::CArchive;
using Engine::Geometry::Noise1;
using Engine::Geometry::Noise3;
namespace TriMesh = Engine::Geometry::TriMesh;

namespace
{
const char* const CHUNK_ERROR = "Can't read modifier chunk";
// Read-side thresholds: each field group below is read only when the chunk version is at least its
// constant, otherwise the member keeps its current value.
constexpr uint32_t VERSION_PASSES = 0x102;
constexpr uint32_t VERSION_TWO_STRENGTHS = 0x103;
constexpr uint32_t VERSION_3D_FLAG = 0x104;
constexpr uint32_t VERSION_WEIGHT_LIST = 0x105;
constexpr int MIN_KNOTS = 3;
// Offsets of the noise's time coordinate that decorrelate the y displacement from the x one.
constexpr float OFFSET_3D = 77.0f;
constexpr float OFFSET_1D = 577.0f;
} // namespace

int32_t CPlaceMeshSplineNoiseModifier::CMeshSplineNoiseVertexWeights::GetVertexCount()
{
    // The weight accessors below index the owner's vectors without bounds checks; the interface
    // leaves keeping i in range to the caller.
    return static_cast<int32_t>(m_pOwner->m_SourceVertices.size());
}

void CPlaceMeshSplineNoiseModifier::CMeshSplineNoiseVertexWeights::GetVertex(float (&position)[3], int32_t i)
{
    const SPlaceMeshVertex& vertex = m_pOwner->m_SourceVertices[size_t(i)];
    position[0] = vertex.x;
    position[1] = vertex.y;
    position[2] = vertex.z;
}

float CPlaceMeshSplineNoiseModifier::CMeshSplineNoiseVertexWeights::GetWeight(int32_t i)
{
    return m_pOwner->m_Weights[size_t(i)];
}

void CPlaceMeshSplineNoiseModifier::CMeshSplineNoiseVertexWeights::SetWeight(int32_t i, float weight)
{
    m_pOwner->m_Weights[size_t(i)] = weight;
}

void CPlaceMeshSplineNoiseModifier::EnumSprites(SprSDK::CSprSpriteVisitor& visitor)
{
    ModifierMesh::OfferSprite(visitor, m_pSprite, this);
}

void CPlaceMeshSplineNoiseModifier::Invalidate()
{
    // Swapping with empty vectors releases the capacity as well, which clear would keep; an empty
    // m_SourceVertices is what makes Apply call GenerateMesh again.
    std::vector<SPlaceMeshVertex>().swap(m_SourceVertices);
    std::vector<uint16_t>().swap(m_SourceIndices);
}

void CPlaceMeshSplineNoiseModifier::ResizeWeights(int n)
{
    // Negative n counts as 0; resize keeps the first entries and fills new ones with 1.0, so
    // weights survive a rebuild by vertex index.
    const size_t size = n > 0 ? size_t(n) : 0;
    if (size != m_Weights.size())
        m_Weights.resize(size, 1.0f);
}

std::vector<std::unique_ptr<TriMesh::CTriMeshBaseOperation>> CPlaceMeshSplineNoiseModifier::MakeOperations() const
{
    std::vector<std::unique_ptr<TriMesh::CTriMeshBaseOperation>> operations;
    // std::min caps the pass count without changing the stored value; a count of 0 or below adds
    // no passes.
    for (int i = 0; i < std::min(m_nMeshRefinements, MAX_REFINEMENTS); ++i)
    {
        operations.push_back(std::make_unique<TriMesh::CTriMeshRefineBarycentersOperation>());
        operations.push_back(std::make_unique<TriMesh::CTriMeshDelaunayRefinementOperation>());
    }
    for (int i = 0; i < std::min(m_nMeshOptimizations, MAX_OPTIMIZATIONS); ++i)
    {
        operations.push_back(std::make_unique<TriMesh::CTriMeshDelaunayEdgeSwapsOperation>());
        operations.push_back(std::make_unique<TriMesh::CTriMeshVoronoiTessellationOperation>());
    }
    return operations;
}

void CPlaceMeshSplineNoiseModifier::CopySourceToMesh()
{
    // The counts are set before copying, so the mesh object's arrays are sized to the source mesh
    // when std::copy writes into them.
    SPlaceMesh& mesh = GetMeshObject()->GetMesh();
    ModifierMesh::SetMeshVertexCount(mesh, static_cast<int>(m_SourceVertices.size()));
    ModifierMesh::SetMeshIndexCount(mesh, static_cast<int>(m_SourceIndices.size()));
    std::copy(m_SourceVertices.begin(), m_SourceVertices.end(), mesh.m_Vertices.begin());
    std::copy(m_SourceIndices.begin(), m_SourceIndices.end(), mesh.m_Indices.begin());
}

void CPlaceMeshSplineNoiseModifier::GenerateMesh()
{
    std::vector<Engine::Geometry::CVector3> points;
    // The spline is sampled into a polygon, one point about every m_fSplineSubdivideDistance, and
    // that polygon becomes the tessellated contour.
    GetMeshObject()->GetMask()->GetSpline().Tessellate(m_fSplineSubdivideDistance, points);
    Engine::Geometry::CTessellation tessellation;
    tessellation.Init();
    tessellation.TessellateContour(points);
    // The tessellator is released after the contour is triangulated and before unused vertices are
    // removed from the result.
    tessellation.DeleteTessellator();
    tessellation.RemoveUnusedVertices();

    // operations owns the passes; list holds raw pointers for ProcessMesh, which stay valid only
    // while operations is alive in this function.
    const auto operations = MakeOperations();
    std::vector<TriMesh::CTriMeshBaseOperation*> list;
    for (const auto& operation : operations)
        list.push_back(operation.get());
    std::vector<Engine::Geometry::CTessVertex> vertices;
    std::vector<uint16_t> indices;
    TriMesh::ProcessMesh(tessellation.GetVertices(), tessellation.GetIndices(), list, vertices, indices);

    m_SourceVertices.assign(vertices.size(), SPlaceMeshVertex());
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        SPlaceMeshVertex& vertex = m_SourceVertices[i];
        vertex.x = vertices[i].x;
        vertex.y = vertices[i].y;
        vertex.z = vertices[i].z;
        // Texture coordinates start as the rest x and y; Apply later scales them into the sprite
        // rectangle.
        vertex.color = 0xFFFFFFFF;
        vertex.u = vertex.x;
        vertex.v = vertex.y;
    }
    ResizeWeights(static_cast<int>(vertices.size()));
    // Only whole triangles are kept; for example, 10 indices become 9.
    m_SourceIndices.assign(indices.begin(), indices.begin() + ptrdiff_t(indices.size() / 3 * 3));
    CopySourceToMesh();
}

void CPlaceMeshSplineNoiseModifier::Apply(double time, double)
{
    float rect[4];
    SPlaceMesh& mesh = GetMeshObject()->GetMesh();
    mesh.m_Subsets.resize(1);
    ModifierMesh::GetSpriteTexRect(m_pSprite, rect, this, 0);
    const CPlaceSpline* spline = GetMeshObject()->GetMask();
    // The rest mesh is generated only when none exists and the spline has at least MIN_KNOTS
    // knots. Otherwise a kept rest mesh is copied, and with neither the mesh object is left as it
    // was.
    if (spline && spline->GetKnotCount() >= MIN_KNOTS && m_SourceVertices.empty())
        GenerateMesh();
    else if (!m_SourceVertices.empty())
        CopySourceToMesh();
    // The triangle count comes from the mesh object's index count, which the copy above has just
    // set.
    mesh.m_Subsets[0].m_nTriangles = static_cast<int32_t>(mesh.m_Indices.size() / 3);

    // Noise time grows linearly with time: speed 0.15 at time 10 gives t = 1.5.
    const float t = static_cast<float>(double(m_fSpeed) * time);
    const float du = rect[2] - rect[0];
    const float dv = rect[3] - rect[1];
    for (size_t i = 0; i < m_SourceVertices.size(); ++i)
    {
        const SPlaceMeshVertex& rest = m_SourceVertices[i];
        SPlaceMeshVertex& vertex = mesh.m_Vertices[i];
        // A weight list shorter than the vertices counts the missing weights as 1.0.
        const float weight = i < m_Weights.size() ? m_Weights[i] : 1.0f;
        const float wx = weight * m_fStrenghtX;
        const float wy = m_fStrenghtY * weight;
        const float fx = m_fFrequency * rest.x;
        const float fy = m_fFrequency * rest.y;
        // The z coordinate is never changed; only x and y are displaced.
        if (m_b3DNoise)
        {
            // A zero strength skips sampling and leaves the rest coordinate exactly.
            vertex.x = wx != 0.0f ? rest.x + Noise3(fx, fy, t) * wx : rest.x;
            vertex.y = wy != 0.0f ? rest.y + Noise3(fx, fy, t + OFFSET_3D) * wy : rest.y;
        }
        else
        {
            // In 1D mode x depends only on rest.x and time, and y only on rest.y and time, so
            // vertices on a common vertical or horizontal line move together on that axis.
            vertex.x = wx != 0.0f ? rest.x + Noise1(t + fx) * wx : rest.x;
            vertex.y = wy != 0.0f ? rest.y + Noise1(fy + t + OFFSET_1D) * wy : rest.y;
        }
        // Rest u and v are mapped linearly into the sprite rectangle: with rect u from 0.25 to
        // 0.75, rest u 0.5 becomes 0.25 + 0.5 × 0.5 = 0.5.
        vertex.u = rest.u * du + rect[0];
        vertex.v = rest.v * dv + rect[1];
        vertex.color = rest.color;
    }
}

void CPlaceMeshSplineNoiseModifier::Serialize(CArchive& archive, uint32_t)
{
    if (archive.IsStoring())
    {
        archive.BeginChunk(CHUNK_ID, CHUNK_VERSION);
        ModifierMesh::WriteSpriteID(archive, this, m_pSprite);
        archive.WriteFloat(m_fStrenghtX);
        archive.WriteFloat(m_fStrenghtY);
        archive.WriteFloat(m_fSpeed);
        archive.WriteFloat(m_fFrequency);
        archive.WriteDWord(static_cast<uint32_t>(m_nMeshRefinements));
        archive.WriteDWord(static_cast<uint32_t>(m_nMeshOptimizations));
        archive.WriteFloat(m_fSplineSubdivideDistance);
        archive.WriteDWord(m_b3DNoise ? 1 : 0);
        // New chunks store weights as a separate list after all vertices, which is the
        // VERSION_WEIGHT_LIST layout that the reader expects.
        archive.WriteDWord(static_cast<uint32_t>(m_SourceVertices.size()));
        for (const SPlaceMeshVertex& vertex : m_SourceVertices)
            ModifierMesh::WriteVertex(archive, vertex);
        archive.WriteDWord(static_cast<uint32_t>(m_Weights.size()));
        for (float weight : m_Weights)
            archive.WriteFloat(weight);
        ModifierMesh::WriteIndices(archive, m_SourceIndices);
        archive.EndChunk();
        return;
    }

    const uint32_t version = ModifierMesh::ReadModifierChunk(archive, CHUNK_ID);
    m_pSprite = ModifierMesh::ReadSpriteID(archive, this);
    m_fStrenghtX = archive.ReadFloat();
    // Before VERSION_TWO_STRENGTHS one strength served both axes, so y copies x.
    m_fStrenghtY = version >= VERSION_TWO_STRENGTHS ? archive.ReadFloat() : m_fStrenghtX;
    m_fSpeed = archive.ReadFloat();
    m_fFrequency = archive.ReadFloat();
    if (version >= VERSION_PASSES)
    {
        m_nMeshRefinements = static_cast<int32_t>(archive.ReadDWord());
        m_nMeshOptimizations = static_cast<int32_t>(archive.ReadDWord());
        m_fSplineSubdivideDistance = archive.ReadFloat();
    }
    if (version >= VERSION_3D_FLAG)
        m_b3DNoise = (archive.ReadDWord() & 1) != 0;

    const bool weightList = version >= VERSION_WEIGHT_LIST;
    const uint32_t vertexCount = archive.ReadDWord();
    // Bytes per vertex record are 24 (x, y, z, colour, u, v at 4 bytes each), or 28 in older
    // chunks where each vertex is followed by its weight. A count the remaining stream cannot hold
    // throws before anything is allocated.
    if (!ModifierMesh::CountFits(archive, vertexCount, weightList ? 24 : 28))
        throw Engine::CException(CHUNK_ERROR);
    // Vertices are read into a local vector so that a throw before the assignment at the end
    // leaves the old rest vertices in place.
    std::vector<SPlaceMeshVertex> vertices(vertexCount);
    if (!weightList)
        ResizeWeights(static_cast<int>(vertexCount));
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        ModifierMesh::ReadVertex(archive, vertices[i]);
        if (!weightList)
            m_Weights[i] = archive.ReadFloat();
    }
    if (weightList)
    {
        const uint32_t weightCount = archive.ReadDWord();
        if (!ModifierMesh::CountFits(archive, weightCount, 4))
            throw Engine::CException(CHUNK_ERROR);
        // A stored list longer than the vertex count is kept whole; a shorter one is padded with
        // 1.0 just below.
        ResizeWeights(static_cast<int>(weightCount));
        for (float& weight : m_Weights)
            weight = archive.ReadFloat();
        // Every stored vertex has a weight: missing ones are 1.0.
        if (weightCount < vertexCount)
            ResizeWeights(static_cast<int>(vertexCount));
    }
    // Indices are checked against vertexCount, the count of the vertices just read, not against
    // the current m_SourceVertices.
    m_SourceIndices = ModifierMesh::ReadIndices(archive, vertexCount);
    m_SourceVertices = std::move(vertices);
    // A loaded chunk with vertices fills the mesh object immediately, and Apply then copies it
    // instead of generating one.
    CopySourceToMesh();
}

} // namespace PlaceSDK
