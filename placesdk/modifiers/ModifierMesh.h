#pragma once
// The routines with which the mesh modifiers write the mesh geometry of their mesh object: sizing
// its arrays (each exactly its count, no spare capacity), the texture rectangle and bitmap of a
// sprite's first piece, the single-batch set-up that starts the Apply of the morph, editable and
// flag modifiers, and a grid builder. Also the sprite reference and bounded counts of the chunks.

#include "placesdk/PlaceMeshObject.h"

#include <cstdint>
#include <vector>

namespace Engine
{
class CArchive;
}

namespace SprSDK
{
class CSprSprite;
class CSprSpriteVisitor;
}

namespace PlaceSDK
{

class CPlaceBaseModifier;

namespace ModifierMesh
{

// The largest number of vertices that 16-bit indices reach.
constexpr int64_t MAX_GRID_VERTICES = 65536;

// Resize to exactly `count` entries (0 frees the storage); the first entries stay.
void SetMeshIndexCount(SPlaceMesh& mesh, int count);
void SetMeshVertexCount(SPlaceMesh& mesh, int count);
// Frees both arrays and the subset list.
void ClearMesh(SPlaceMesh& mesh);

// (0, 0, 1, 1) and no bitmap, or the texture rectangle and bitmap of the first piece of the first
// frame of the sprite. The bitmap goes into subset `entry` of the modifier's mesh object (which the
// caller has sized); `rect` may be null.
void GetSpriteTexRect(const SprSDK::CSprSprite* sprite, float* rect, CPlaceBaseModifier* modifier, int entry);
// The subset list of exactly one entry, its bitmap and the rectangle from the sprite, its triangle
// count indexCount / 3.
void SetupSingleBatch(const SprSDK::CSprSprite* sprite, float* rect, CPlaceBaseModifier* modifier, int indexCount);

// A grid of columns x rows cells from (x0, y0) over width x height, the texture rectangle spread
// over it, positions and texture coordinates as running single-precision sums, two triangles per
// cell in row order. A negative count or more than MAX_GRID_VERTICES vertices (counted in 64 bits)
// leaves both arrays empty. Returns false for such a grid.
bool BuildGrid(SPlaceMesh& mesh, float width, float height, int columns, int rows, float x0, float y0, float u0, float v0,
               float u1, float v1);
void BuildGridIndices(SPlaceMesh& mesh, int rows, int columns);

// Sprite references of the chunks: the document's write id, 0 for none; read back through the
// document, an unknown id giving none.
void WriteSpriteID(Engine::CArchive& archive, const CPlaceBaseModifier* modifier, const SprSDK::CSprSprite* sprite);
SprSDK::CSprSprite* ReadSpriteID(Engine::CArchive& archive, const CPlaceBaseModifier* modifier);

// Offers the modifier's sprite field to the visitor when it is set.
void OfferSprite(SprSDK::CSprSpriteVisitor& visitor, SprSDK::CSprSprite*& sprite, CPlaceBaseModifier* modifier);
// Reads a chunk header; another id throws Engine::CException "Can't read modifier chunk". Returns
// the chunk's version.
uint32_t ReadModifierChunk(Engine::CArchive& archive, uint32_t id);

// A mesh vertex as the chunks store it: x, y, z, u32 colour, u, v.
void WriteVertex(Engine::CArchive& archive, const SPlaceMeshVertex& vertex);
void ReadVertex(Engine::CArchive& archive, SPlaceMeshVertex& vertex);
// A u32 count and that many u16 indices. Reading throws Engine::CException "Can't read modifier chunk" for a count
// the rest of the stream cannot hold or an index that is not below `vertexCount`.
std::vector<uint16_t> ReadIndices(Engine::CArchive& archive, uint32_t vertexCount);
void WriteIndices(Engine::CArchive& archive, const std::vector<uint16_t>& indices);

// Whether `count` records of `recordBytes` each fit in what is left of the stream.
bool CountFits(Engine::CArchive& archive, uint64_t count, uint64_t recordBytes);

} // namespace ModifierMesh

} // namespace PlaceSDK
