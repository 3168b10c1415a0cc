/*
 * Provides the helpers the mesh modifiers share: resizing a mesh's arrays exactly, finding the
 * texture rectangle and bitmap of a sprite's first piece, and setting up one subset. It also lays
 * grid vertices and indices, writes and reads sprite ids, vertices, indices and chunk headers, and
 * checks that a count fits the unread bytes before anything is allocated. Read failures throw
 * Engine::CException "Can't read modifier chunk".
 */
#include "placesdk/modifiers/ModifierMesh.h"

#include "animsdk/AnimSprite.h"
#include "engine/core/Archive.h"
#include "engine/core/AbstractFile.h"
#include "engine/core/Exception.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceModifier.h"
#include "placesdk/SprSpriteLib.h"

namespace PlaceSDK::ModifierMesh
{

namespace
{
template <class T>
void SetExactCount(std::vector<T>& array, int count)
{
    // A negative count is treated as 0. A count of 0 swaps in an empty vector, and other changes
    // resize and shrink capacity. Resizing keeps the existing elements and value-initialises the
    // new ones.
    const size_t size = count > 0 ? size_t(count) : 0;
    if (array.size() == size)
        return;
    if (size == 0)
    {
        std::vector<T>().swap(array);
        return;
    }
    array.resize(size);
    array.shrink_to_fit();
}
} // namespace

void SetMeshIndexCount(SPlaceMesh& mesh, int count)
{
    SetExactCount(mesh.m_Indices, count);
}

void SetMeshVertexCount(SPlaceMesh& mesh, int count)
{
    SetExactCount(mesh.m_Vertices, count);
}

void ClearMesh(SPlaceMesh& mesh)
{
    std::vector<uint16_t>().swap(mesh.m_Indices);
    std::vector<SPlaceMeshVertex>().swap(mesh.m_Vertices);
    std::vector<SPlaceMeshSubset>().swap(mesh.m_Subsets);
}

void GetSpriteTexRect(const SprSDK::CSprSprite* sprite, float* rect, CPlaceBaseModifier* modifier, int entry)
{
    // Falls back to the full 0..1 rectangle and a null bitmap when there is no sprite, no anim
    // sprite, no frame, or a first frame with no pieces.
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    AnimSDK::CAnimBitmap* bitmap = nullptr;
    const AnimSDK::CAnimSprite* animSprite = sprite ? sprite->GetAnimSprite() : nullptr;
    if (animSprite && animSprite->GetFrameCount() >= 1 && !animSprite->m_Frames[0].m_Pieces.empty())
    {
        const AnimSDK::CAnimFramePiece& piece = animSprite->m_Frames[0].m_Pieces[0];
        bitmap = piece.m_pBitmap;
        piece.GetTexCoords(u0, v0, u1, v1);
    }
    if (rect)
    {
        rect[0] = u0;
        rect[1] = v0;
        rect[2] = u1;
        rect[3] = v1;
    }
    // The mesh object's subset at `entry` must already exist; `rect` may be null.
    modifier->GetMeshObject()->GetMesh().m_Subsets[size_t(entry)].m_pBitmap = bitmap;
}

void SetupSingleBatch(const SprSDK::CSprSprite* sprite, float* rect, CPlaceBaseModifier* modifier, int indexCount)
{
    std::vector<SPlaceMeshSubset>& subsets = modifier->GetMeshObject()->GetMesh().m_Subsets;
    // Made one subset before the lookup, so that subset 0 exists for GetSpriteTexRect.
    subsets.resize(1);
    GetSpriteTexRect(sprite, rect, modifier, 0);
    subsets[0].m_nTriangles = indexCount / 3;
}

void BuildGridIndices(SPlaceMesh& mesh, int rows, int columns)
{
    if (rows <= 0 || columns <= 0)
        return;
    size_t n = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            // Vertices are row-major with columns + 1 per row, and b is the vertex below a. With 2
            // columns, cell (0, 0) gives triangles (0, 4, 3) and (0, 1, 4). m_Indices must already
            // hold 6 * rows * columns entries.
            const int a = r * (columns + 1) + c;
            const int b = a + columns + 1;
            const int cell[6] = {a, b + 1, b, a, a + 1, b + 1};
            for (int index : cell)
                mesh.m_Indices[n++] = static_cast<uint16_t>(index);
        }
}

bool BuildGrid(SPlaceMesh& mesh, float width, float height, int columns, int rows, float x0, float y0, float u0, float v0,
               float u1, float v1)
{
    // Computed in 64 bits so that large segment counts cannot overflow before the limit test. The
    // limit also keeps 6 * columns * rows within int.
    const int64_t vertices = (int64_t(columns) + 1) * (int64_t(rows) + 1);
    if (columns < 0 || rows < 0 || vertices > MAX_GRID_VERTICES)
    {
        SetMeshVertexCount(mesh, 0);
        SetMeshIndexCount(mesh, 0);
        return false;
    }
    SetMeshVertexCount(mesh, int(vertices));
    SetMeshIndexCount(mesh, 6 * columns * rows);
    BuildGridIndices(mesh, rows, columns);

    // A zero count gives zero steps, so 0 columns lays one column of vertices at x0 and u0 instead
    // of dividing by zero.
    const float du = columns ? (u1 - u0) / float(columns) : 0.0f;
    const float dv = rows ? (v1 - v0) / float(rows) : 0.0f;
    const float dx = columns ? width / float(columns) : 0.0f;
    const float dy = rows ? height / float(rows) : 0.0f;
    size_t n = 0;
    float y = y0, v = v0;
    for (int r = 0; r <= rows; ++r)
    {
        float x = x0, u = u0;
        for (int c = 0; c <= columns; ++c)
        {
            SPlaceMeshVertex& vertex = mesh.m_Vertices[n++];
            vertex.x = x;
            vertex.y = y;
            vertex.z = 0.0f;
            vertex.color = 0xFFFFFFFF;
            vertex.u = u;
            vertex.v = v;
            x = x + dx;
            u = u + du;
        }
        y = y + dy;
        v = v + dv;
    }
    return true;
}

void WriteSpriteID(Engine::CArchive& archive, const CPlaceBaseModifier* modifier, const SprSDK::CSprSprite* sprite)
{
    // A missing sprite is written as id 0, and ReadSpriteID turns 0 back into null without a
    // lookup.
    archive.WriteDWord(sprite ? modifier->GetMeshObject()->GetDocument()->GetWriteID(sprite) : 0);
}

SprSDK::CSprSprite* ReadSpriteID(Engine::CArchive& archive, const CPlaceBaseModifier* modifier)
{
    const uint32_t id = archive.ReadDWord();
    return id ? modifier->GetMeshObject()->GetDocument()->FindSpriteByID(id) : nullptr;
}

void OfferSprite(SprSDK::CSprSpriteVisitor& visitor, SprSDK::CSprSprite*& sprite, CPlaceBaseModifier* modifier)
{
    if (sprite)
        visitor.Visit(sprite, modifier);
}

uint32_t ReadModifierChunk(Engine::CArchive& archive, uint32_t id)
{
    Engine::CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    if (header.m_nID != id)
        throw Engine::CException("Can't read modifier chunk");
    return header.m_nVersion;
}

void WriteVertex(Engine::CArchive& archive, const SPlaceMeshVertex& vertex)
{
    archive.WriteFloat(vertex.x);
    archive.WriteFloat(vertex.y);
    archive.WriteFloat(vertex.z);
    archive.WriteDWord(vertex.color);
    archive.WriteFloat(vertex.u);
    archive.WriteFloat(vertex.v);
}

void ReadVertex(Engine::CArchive& archive, SPlaceMeshVertex& vertex)
{
    vertex.x = archive.ReadFloat();
    vertex.y = archive.ReadFloat();
    vertex.z = archive.ReadFloat();
    vertex.color = archive.ReadDWord();
    vertex.u = archive.ReadFloat();
    vertex.v = archive.ReadFloat();
}

std::vector<uint16_t> ReadIndices(Engine::CArchive& archive, uint32_t vertexCount)
{
    const uint32_t count = archive.ReadDWord();
    if (!CountFits(archive, count, 2))
        throw Engine::CException("Can't read modifier chunk");
    std::vector<uint16_t> indices(count);
    for (uint16_t& index : indices)
    {
        index = archive.ReadWord();
        // Every index must be below the vertex count, so an index of 5 with 5 vertices throws.
        if (index >= vertexCount)
            throw Engine::CException("Can't read modifier chunk");
    }
    return indices;
}

void WriteIndices(Engine::CArchive& archive, const std::vector<uint16_t>& indices)
{
    archive.WriteDWord(static_cast<uint32_t>(indices.size()));
    for (uint16_t index : indices)
        archive.WriteWord(index);
}

bool CountFits(Engine::CArchive& archive, uint64_t count, uint64_t recordBytes)
{
    const int64_t left = archive.GetFile().GetBytesLeft();
    // Divides instead of multiplying, so count * recordBytes cannot overflow. With 100 bytes left
    // and 24-byte records, at most 4 fit. A negative byte count fails, and a record size of 0
    // always fits.
    return left >= 0 && (recordBytes == 0 || count <= uint64_t(left) / recordBytes);
}

} // namespace PlaceSDK::ModifierMesh
