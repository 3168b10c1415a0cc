#pragma once
// Mesh objects (kind 8): a triangle mesh textured with pieces of sprite frames, built by an ordered
// list of mesh modifiers (PlaceModifier.h). The mesh object owns the modifiers and the mesh they
// fill; the engine draws it.
//
// Mesh block (no chunk): u32 mesh flags (bit 0 flag A: linear filtering, bit 1 flag B, bits 8-11
// blend mode; read from document format version 0x1022 on), u32 modifier count, then per modifier
// its reflected class name and its own chunk.

#include "placesdk/PlaceObject.h"

#include <vector>

namespace AnimSDK
{
class CAnimBitmap;
}

namespace PlaceSDK
{

class CPlaceBaseMeshModifier;

// A vertex of the mesh: position, packed ARGB colour (0xFFFFFFFF leaves texture and object colour
// as they are), texture coordinates in the bitmap of the entry that draws it.
struct SPlaceMeshVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint32_t color = 0xFFFFFFFF;
    float u = 0.0f;
    float v = 0.0f;
};

// One drawn batch: its number of triangles of the index array and its texture.
struct SPlaceMeshSubset
{
    int32_t m_nTriangles = 0;
    AnimSDK::CAnimBitmap* m_pBitmap = nullptr;
};

struct SPlaceMesh
{
    std::vector<uint16_t> m_Indices;
    std::vector<SPlaceMeshVertex> m_Vertices;
    std::vector<SPlaceMeshSubset> m_Subsets;

    void Clear()
    {
        m_Indices.clear();
        m_Vertices.clear();
        m_Subsets.clear();
    }
};

class CPlaceMeshObject : public CPlaceObject
{
public:
    explicit CPlaceMeshObject(CPlaceDoc* document);
    // Each modifier is taken out of the list through the factory and destroyed.
    ~CPlaceMeshObject() override;

    // Every modifier's Rebuild (OnSplineChanged), in order.
    void Rebuild() override;
    // Reading creates each modifier by its class name: Engine::CException "Can't find modifier by
    // type name '%s'" for a name no type bears; a type that is not a mesh modifier or cannot be made
    // from a mesh object makes the reflection core throw the integer 1 (and "Can't create modifier
    // of type '%s'" should it answer null); the modifier then reads its chunk, held until the
    // factory appends it.
    void Serialize(Engine::CArchive& archive, uint32_t version) override;
    // Each modifier's references, in order.
    void EnumSprites(SprSDK::CSprSpriteVisitor& visitor) override;
    const char* GetAnimatableClassName() const override { return "CAniMeshObject"; }

    // Invalidate on every modifier, in order.
    void InvalidateModifiers();
    // The bitmap of every subset set to none, then Apply (time, step) on every modifier in order.
    void ApplyModifiers(double time, double step);

    // The factory's list operations (AddModifier, RemoveModifier) act on this list.
    std::vector<CPlaceBaseMeshModifier*>& GetModifiers() { return m_Modifiers; }
    const std::vector<CPlaceBaseMeshModifier*>& GetModifiers() const { return m_Modifiers; }
    SPlaceMesh& GetMesh() { return m_Mesh; }

    uint32_t GetMeshFlagsWord() const;
    void SetMeshFlagsWord(uint32_t flags);

    bool m_bMeshFlagA = false;
    bool m_bMeshFlagB = false;
    int32_t m_nBlendMode = 0;

private:
    std::vector<CPlaceBaseMeshModifier*> m_Modifiers;
    SPlaceMesh m_Mesh;
};

} // namespace PlaceSDK
