/*
 * Builds and shows a textured strip along the mesh object's spline. BuildStrip splits the spline
 * into Segments equal parameter steps and clips each step's quad to the rectangle of each piece of
 * the sprite's first frame. It appends the tessellated result to the modifier's own vertex and
 * index arrays and records how many triangles each piece received. It then gives every vertex its
 * length position on the spline. Apply copies that strip into the mesh object, with one subset per
 * piece carrying that piece's bitmap, and sets each vertex's alpha from the fade window. Serialize
 * stores or restores the built strip as it is, so reading never calls BuildStrip. m_bStripRefused
 * tells Apply that the last build was refused.
 */
#include "placesdk/modifiers/SplineHighlightModifier.h"

#include "animsdk/AnimSprite.h"
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/Matrix.h"
#include "engine/core/Tessellation.h"
#include "placesdk/SprSpriteLib.h"
#include "placesdk/modifiers/ModifierMesh.h"
#include "placesdk/modifiers/SplineStrip.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace PlaceSDK
{

using Engine::CArchive;
using Engine::Geometry::CSpline;
using Engine::Geometry::CTessellation;
using Engine::Geometry::CTessVertex;
using Engine::Geometry::CVector3;

namespace
{
const char* const CHUNK_ERROR = "Can't read modifier chunk";
constexpr uint32_t FLAG_NORMALIZE = 1;
constexpr uint32_t FLAG_BOTH_DIRECTIONS = 2;
constexpr uint32_t VERSION_FLAGS_WORD = 0x103;
// Each stored vertex record has seven 4-byte fields (x, y, z, colour, u, v, spline position),
// giving 7 x 4 = 28 bytes. CountFits uses this size to check a vertex count against the bytes left
// in the stream.
constexpr uint64_t RECORD_BYTES = 28;
// Every built vertex gets this colour. Apply later replaces each vertex's colour with white RGB
// plus its own alpha.
constexpr int32_t WHITE = -1; // the colour word 0xFFFFFFFF

// The capacity for `count` entries: 0 grows to 2, then doubles until it holds them.
int GrownCapacity(int capacity, int count)
{
    if (count <= capacity)
        return capacity;
    int64_t grown = capacity > 0 ? capacity : 2;
    while (grown < count)
        grown *= 2;
    return static_cast<int>(std::min<int64_t>(grown, INT32_MAX));
}

template <class T>
void SetGrownCount(std::vector<T>& array, int& capacity, int count)
{
    // Swapping with an empty vector releases the storage, which clear alone would keep.
    if (count <= 0)
    {
        std::vector<T>().swap(array);
        capacity = 0;
        return;
    }
    const int grown = GrownCapacity(capacity, count);
    if (grown != capacity)
    {
        array.reserve(static_cast<size_t>(grown));
        capacity = grown;
    }
    array.resize(static_cast<size_t>(count));
}

// A piece of the strip's texture: its rectangle in the mesh object's unit space and its texture
// rectangle.
struct SPieceArea
{
    float x0 = 0.0f, y0 = 0.0f, x1 = 1.0f, y1 = 1.0f;
    float uA = 0.0f, vA = 0.0f, uB = 0.0f, vB = 0.0f;
};

// Maps the point's unit-space position linearly from the piece's rectangle onto its texture
// rectangle. Example: x0 = 0, x1 = 0.5, uA = 0, uB = 1 and point.x = 0.25 give u = 0.5. z is
// copied from the spline point.
CTessVertex StripPoint(const CVector3& point, const SPieceArea& area)
{
    CTessVertex vertex;
    vertex.x = point.x;
    vertex.y = point.y;
    vertex.z = point.z;
    vertex.tag = WHITE;
    vertex.u = (point.x - area.x0) / (area.x1 - area.x0) * (area.uB - area.uA) + area.uA;
    vertex.v = (point.y - area.y0) / (area.y1 - area.y0) * (area.vB - area.vA) + area.vA;
    return vertex;
}

CTessVertex CornerPoint(float x, float y, float u, float v)
{
    CTessVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.tag = WHITE;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}
} // namespace

// This uses the same order as OnSplineChanged: the spline's length table is updated first, then
// the strip is built.
CPlaceMeshSplineHighlightModifier::CPlaceMeshSplineHighlightModifier(CPlaceMeshObject* meshObject)
    : CPlaceBaseMeshModifier(meshObject)
{
    SplineStrip::UpdateLengthTable(*meshObject);
    BuildStrip();
}

void CPlaceMeshSplineHighlightModifier::EnumSprites(SprSDK::CSprSpriteVisitor& visitor)
{
    ModifierMesh::OfferSprite(visitor, m_pSprite, this);
}

void CPlaceMeshSplineHighlightModifier::OnSplineChanged()
{
    SplineStrip::UpdateLengthTable(*GetMeshObject());
    BuildStrip();
}

void CPlaceMeshSplineHighlightModifier::SetSprite(SprSDK::CSprSprite* value)
{
    // The new value is compared with the old one before it is stored, so setting an equal value
    // skips the rebuild.
    const bool changed = value != m_pSprite;
    m_pSprite = value;
    if (changed)
        BuildStrip();
}

void CPlaceMeshSplineHighlightModifier::SetSegments(int value)
{
    const bool changed = value != m_nSegments;
    m_nSegments = value;
    if (changed)
        BuildStrip();
}

void CPlaceMeshSplineHighlightModifier::SetWidth(float value)
{
    // A NaN width never compares equal, so setting it always rebuilds.
    const bool changed = value != m_fWidth;
    m_fWidth = value;
    if (changed)
        BuildStrip();
}

void CPlaceMeshSplineHighlightModifier::SetIndexCount(int count)
{
    SetGrownCount(m_Indices, m_nIndexCapacity, count);
}

// Both arrays must reach the same capacity from the same start. The first call works on a copy, so
// m_nVertexCapacity is still unchanged when the second call grows it.
void CPlaceMeshSplineHighlightModifier::SetVertexCount(int count)
{
    // The vertices and their spline positions share one capacity.
    int shared = m_nVertexCapacity;
    SetGrownCount(m_Vertices, shared, count);
    SetGrownCount(m_SplinePositions, m_nVertexCapacity, count);
}

void CPlaceMeshSplineHighlightModifier::ClearStrip()
{
    SetIndexCount(0);
    SetVertexCount(0);
}

void CPlaceMeshSplineHighlightModifier::BuildStrip()
{
    // GetUsableSpline writes the aspect through this reference. It scales the strip's width in
    // GetStripEdgePoints and the y axis in ComputeSplinePositions.
    float aspect = 1.0f;
    const CSpline* spline = SplineStrip::GetUsableSpline(*GetMeshObject(), aspect);
    if (!spline || !HasSegments())
    {
        // No pieces either, so that the strip is written as one a reader takes.
        ClearStrip();
        m_TriangleCounts.clear();
        return;
    }

    std::vector<SPieceArea> areas;
    size_t pieceCount = 1;
    // Without a sprite or a frame there is one default area: the unit square with every texture
    // coordinate at 0. With a first frame there is one area per piece. Example: a frame 64 wide
    // and a piece at m_nX 16 spanning 32 pixels give x0 = 0.25 and x1 = 0.75.
    const AnimSDK::CAnimSprite* animSprite = m_pSprite ? m_pSprite->GetAnimSprite() : nullptr;
    if (animSprite && animSprite->GetFrameCount() >= 1)
    {
        const AnimSDK::CAnimFrame& frame = animSprite->m_Frames[0];
        const float width = float(frame.m_nWidth), height = float(frame.m_nHeight);
        pieceCount = frame.m_Pieces.size();
        // A frame without area maps its pieces nowhere in the unit space: they get no triangles.
        if (frame.m_nWidth != 0 && frame.m_nHeight != 0)
        {
            for (const AnimSDK::CAnimFramePiece& piece : frame.m_Pieces)
            {
                SPieceArea area;
                area.x0 = float(piece.m_nX) / width;
                area.y0 = float(piece.m_nY) / height;
                area.x1 = float(piece.m_nX + piece.m_nRight - piece.m_nLeft) / width;
                area.y1 = float(piece.m_nY + piece.m_nBottom - piece.m_nTop) / height;
                piece.GetTexCoords(area.uA, area.vA, area.uB, area.vB);
                areas.push_back(area);
            }
        }
    }
    else
        areas.emplace_back();
    // There is one count per piece, even when a zero-sized frame left `areas` empty. In that case
    // every count stays 0.
    m_TriangleCounts.assign(pieceCount, 0);
    ClearStrip();

    CTessellation tessellation;
    tessellation.Init();
    // This winding rule keeps only the region where the strip quad and the piece rectangle both
    // add to the winding, with an absolute total of at least two, which is where they overlap with
    // the same orientation.
    tessellation.SetWindingRule(GLU_TESS_WINDING_ABS_GEQ_TWO);
    // With 10 segments the step is 0.1, and segment j covers t from j x 0.1 to j x 0.1 + 0.1.
    const float step = 1.0f / float(m_nSegments);
    for (size_t p = 0; p < areas.size(); ++p)
    {
        const SPieceArea& area = areas[p];
        int pieceIndices = 0;
        for (int j = 0; j < m_nSegments; ++j)
        {
            const float t0 = float(j) * step;
            const float t1 = t0 + step;
            // Resetting for every segment makes each tessellation's indices start at 0. They are
            // shifted by firstVertex when appended.
            tessellation.Reset();
            tessellation.BeginPolygon();
            tessellation.BeginContour();
            CVector3 left0, right0, left1, right1;
            SplineStrip::GetStripEdgePoints(*spline, t0, m_bNormalizeSpline, m_fWidth, aspect, left0, right0);
            SplineStrip::GetStripEdgePoints(*spline, t1, m_bNormalizeSpline, m_fWidth, aspect, left1, right1);
            for (const CVector3& point : {right0, left0, left1, right1})
                tessellation.AddVertex(StripPoint(point, area));
            tessellation.EndContour();
            tessellation.BeginContour();
            tessellation.AddVertex(CornerPoint(area.x0, area.y0, area.uA, area.vA));
            tessellation.AddVertex(CornerPoint(area.x1, area.y0, area.uB, area.vA));
            tessellation.AddVertex(CornerPoint(area.x1, area.y1, area.uB, area.vB));
            tessellation.AddVertex(CornerPoint(area.x0, area.y1, area.uA, area.vB));
            tessellation.EndContour();
            tessellation.EndPolygon();
            tessellation.RemoveUnusedVertices();

            const std::vector<CTessVertex>& vertices = tessellation.GetVertices();
            const std::vector<uint16_t>& indices = tessellation.GetIndices();
            const int firstVertex = static_cast<int>(m_Vertices.size());
            const int firstIndex = static_cast<int>(m_Indices.size());
            // The check runs before the arrays grow. Example: 65530 vertices already built plus 8
            // new ones exceed 65536, so the whole strip is dropped and Apply is told through
            // m_bStripRefused.
            if (int64_t(firstVertex) + int64_t(vertices.size()) > MAX_STRIP_VERTICES)
            {
                // Beyond what 16-bit indices reach: no strip at all.
                ClearStrip();
                m_TriangleCounts.clear();
                m_bStripRefused = true;
                return;
            }
            SetVertexCount(firstVertex + static_cast<int>(vertices.size()));
            SetIndexCount(firstIndex + static_cast<int>(indices.size()));
            for (size_t i = 0; i < vertices.size(); ++i)
            {
                const CTessVertex& source = vertices[i];
                SPlaceMeshVertex& vertex = m_Vertices[size_t(firstVertex) + i];
                vertex.x = source.x;
                vertex.y = source.y;
                vertex.z = source.z;
                vertex.color = static_cast<uint32_t>(source.tag);
                vertex.u = source.u;
                vertex.v = source.v;
            }
            for (size_t i = 0; i < indices.size(); ++i)
                m_Indices[size_t(firstIndex) + i] = static_cast<uint16_t>(indices[i] + firstVertex);
            pieceIndices += static_cast<int>(indices.size());
        }
        // A piece's triangles are appended consecutively in piece order. Apply depends on this
        // when it assigns these counts to subsets in the same order.
        m_TriangleCounts[p] = pieceIndices / 3;
    }
    tessellation.DeleteTessellator();
    tessellation.Free();
    // The flag is cleared only when a build finishes. An early return for a missing spline or bad
    // Segments leaves it unchanged.
    m_bStripRefused = false;
    ComputeSplinePositions(*spline, aspect);
}

void CPlaceMeshSplineHighlightModifier::ComputeSplinePositions(const CSpline& spline, float aspect)
{
    // The spline and each vertex's y are both divided by the aspect before the nearest-point
    // search. Example: with aspect 2, a vertex at y 1.0 is looked up at y 0.5.
    CSpline scaled = spline;
    Engine::Geometry::CMatrix34 scale;
    scale.m[1][1] = 1.0f / aspect;
    scaled.Transform(scale);
    for (size_t i = 0; i < m_Vertices.size(); ++i)
    {
        const SPlaceMeshVertex& vertex = m_Vertices[i];
        const Engine::Geometry::CSplineParam nearest =
            scaled.FindNearestSegment(CVector3(vertex.x, vertex.y / aspect, vertex.z));
        m_SplinePositions[i] = scaled.GetLengthAtSegmentParam(nearest.segment, nearest.t);
    }
}

// Example: x = 0.25 gives 0.125, and x = 0.75 gives 0.875. The curve is symmetric about 0.5.
float CPlaceMeshSplineHighlightModifier::EaseInOutQuad(float x)
{
    const float s = 2.0f * x;
    if (s < 1.0f)
        return 0.5f * s * s;
    const float r = s - 1.0f;
    return -0.5f * (r * (r - 2.0f) - 1.0f);
}

float CPlaceMeshSplineHighlightModifier::GetOpacity(float position, bool closed) const
{
    // The distance from Offset is measured in window lengths. On a closed spline the distance is
    // first wrapped with SplineStrip::WrapUnit.
    const float k = 1.0f / m_fLength;
    float d = position - m_fOffset;
    if (closed)
        d = SplineStrip::WrapUnit(d);
    const float e = d * k;
    // Both directions gives a hump that is 0 at the window's ends and 1 at its middle. Example: e
    // = 0.25 gives f = 0.5 and an opacity of 0.75. One direction eases from 0 to 1 across the
    // window and stays at 1 beyond it.
    if (m_bBothDirections)
    {
        if (e < 0.0f || e > 1.0f)
            return 0.0f;
        const float f = e <= 0.5f ? 2.0f * e : 2.0f - 2.0f * e;
        return f * (2.0f - f);
    }
    if (e < 0.0f)
        return 0.0f;
    if (e >= 1.0f)
        return 1.0f;
    return EaseInOutQuad(e);
}

uint32_t CPlaceMeshSplineHighlightModifier::OpacityToAlpha(float opacity)
{
    // Example: opacity 1 gives 255.5, clamped to 255, so the alpha is 0xFF000000. Opacity 0.5
    // gives 127.75, truncated to 127. Negative values and NaN fail the test and give 0.
    const float scaled = opacity * 255.5f;
    if (!(scaled >= 0.0f))
        return 0;
    return (static_cast<uint32_t>(std::min(scaled, 255.0f)) & 0xFF) << 24;
}

void CPlaceMeshSplineHighlightModifier::Apply(double, double)
{
    SPlaceMesh& mesh = GetMeshObject()->GetMesh();
    float aspect = 1.0f;
    const CSpline* spline = SplineStrip::GetUsableSpline(*GetMeshObject(), aspect);
    // The spline is checked again because it may have become unusable since the strip was built.
    // The fallback is one empty subset and empty arrays.
    if (!spline || !HasSegments() || m_bStripRefused)
    {
        mesh.m_Subsets.assign(1, SPlaceMeshSubset());
        ModifierMesh::SetMeshVertexCount(mesh, 0);
        ModifierMesh::SetMeshIndexCount(mesh, 0);
        return;
    }
    ModifierMesh::SetMeshVertexCount(mesh, static_cast<int>(m_Vertices.size()));
    ModifierMesh::SetMeshIndexCount(mesh, static_cast<int>(m_Indices.size()));
    std::copy(m_Vertices.begin(), m_Vertices.end(), mesh.m_Vertices.begin());
    std::copy(m_Indices.begin(), m_Indices.end(), mesh.m_Indices.begin());

    mesh.m_Subsets.resize(m_TriangleCounts.size());
    const AnimSDK::CAnimSprite* animSprite = m_pSprite ? m_pSprite->GetAnimSprite() : nullptr;
    const std::vector<AnimSDK::CAnimFramePiece>* pieces =
        animSprite && animSprite->GetFrameCount() >= 1 ? &animSprite->m_Frames[0].m_Pieces : nullptr;
    for (size_t i = 0; i < m_TriangleCounts.size(); ++i)
    {
        mesh.m_Subsets[i].m_nTriangles = m_TriangleCounts[i];
        // A piece index beyond the current sprite's first-frame pieces gets no bitmap. This can
        // happen after the sprite changed or after a strip was read from a chunk.
        mesh.m_Subsets[i].m_pBitmap = pieces && pieces->size() > i ? (*pieces)[i].m_pBitmap : nullptr;
    }

    const bool closed = spline->IsClosed();
    for (size_t i = 0; i < mesh.m_Vertices.size(); ++i)
    {
        const uint32_t alpha = OpacityToAlpha(GetOpacity(m_SplinePositions[i], closed));
        mesh.m_Vertices[i].color = 0x00FFFFFFu | alpha;
    }
}

void CPlaceMeshSplineHighlightModifier::Serialize(CArchive& archive, uint32_t)
{
    if (archive.IsStoring())
    {
        archive.BeginChunk(CHUNK_ID, CHUNK_VERSION);
        ModifierMesh::WriteSpriteID(archive, this, m_pSprite);
        archive.WriteFloat(m_fLength);
        archive.WriteFloat(m_fOffset);
        archive.WriteFloat(m_fWidth);
        archive.WriteDWord(static_cast<uint32_t>(m_nSegments));
        archive.WriteDWord((m_bNormalizeSpline ? FLAG_NORMALIZE : 0) | (m_bBothDirections ? FLAG_BOTH_DIRECTIONS : 0));
        archive.WriteDWord(static_cast<uint32_t>(m_TriangleCounts.size()));
        for (int32_t count : m_TriangleCounts)
            archive.WriteDWord(static_cast<uint32_t>(count));
        archive.WriteDWord(static_cast<uint32_t>(m_Vertices.size()));
        for (size_t i = 0; i < m_Vertices.size(); ++i)
        {
            ModifierMesh::WriteVertex(archive, m_Vertices[i]);
            archive.WriteFloat(m_SplinePositions[i]);
        }
        ModifierMesh::WriteIndices(archive, m_Indices);
        archive.EndChunk();
        return;
    }

    // The sprite, length, offset, width, Segments and flags are assigned as soon as they are read.
    // The strip and triangle counts are validated in locals first, so a throw after this point
    // leaves the old strip in place.
    const uint32_t version = ModifierMesh::ReadModifierChunk(archive, CHUNK_ID);
    m_pSprite = ModifierMesh::ReadSpriteID(archive, this);
    m_fLength = archive.ReadFloat();
    m_fOffset = archive.ReadFloat();
    m_fWidth = archive.ReadFloat();
    m_nSegments = static_cast<int32_t>(archive.ReadDWord());
    if (version >= VERSION_FLAGS_WORD)
    {
        const uint32_t flags = archive.ReadDWord();
        m_bNormalizeSpline = (flags & FLAG_NORMALIZE) != 0;
        m_bBothDirections = (flags & FLAG_BOTH_DIRECTIONS) != 0;
    }
    else
        m_bNormalizeSpline = archive.ReadByte() != 0;

    const uint32_t pieceCount = archive.ReadDWord();
    // Each count takes 4 bytes. Checking it against the rest of the stream keeps a corrupt count
    // from sizing the vector.
    if (!ModifierMesh::CountFits(archive, pieceCount, 4))
        throw Engine::CException(CHUNK_ERROR);
    std::vector<int32_t> triangleCounts(pieceCount);
    int64_t triangles = 0;
    for (int32_t& count : triangleCounts)
    {
        count = static_cast<int32_t>(archive.ReadDWord());
        if (count < 0)
            throw Engine::CException(CHUNK_ERROR);
        triangles += count;
    }
    const uint32_t vertexCount = archive.ReadDWord();
    if (!ModifierMesh::CountFits(archive, vertexCount, RECORD_BYTES))
        throw Engine::CException(CHUNK_ERROR);
    std::vector<SPlaceMeshVertex> vertices(vertexCount);
    std::vector<float> positions(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        ModifierMesh::ReadVertex(archive, vertices[i]);
        positions[i] = archive.ReadFloat();
    }
    const std::vector<uint16_t> indices = ModifierMesh::ReadIndices(archive, vertexCount);
    // Example: triangle counts of 2 and 4 need 18 indices, so a chunk holding only 12 throws.
    if (3 * triangles > int64_t(indices.size()))
        throw Engine::CException(CHUNK_ERROR);

    m_TriangleCounts = std::move(triangleCounts);
    SetVertexCount(static_cast<int>(vertexCount));
    std::copy(vertices.begin(), vertices.end(), m_Vertices.begin());
    std::copy(positions.begin(), positions.end(), m_SplinePositions.begin());
    SetIndexCount(static_cast<int>(indices.size()));
    std::copy(indices.begin(), indices.end(), m_Indices.begin());
    // A strip read from a chunk is shown as it is, even if an earlier build had been refused.
    m_bStripRefused = false;
}

} // namespace PlaceSDK
