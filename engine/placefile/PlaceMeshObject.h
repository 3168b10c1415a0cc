#pragma once
// The engine partner of mesh objects (kind 8): it updates the mesh through the object's modifiers
// and draws it as indexed triangle lists, one per subset, through vertex and index buffers that are
// made again only when the mesh's vertex or index count changes.

#include "engine/graphics/VertexBuffer.h"
#include "engine/placefile/PlaceObjects.h"
#include "placesdk/PlaceMeshObject.h"

namespace Engine
{
namespace Graphics
{
namespace PlaceFile
{

class CPlaceMeshObject : public CPlaceObject
{
public:
    // Vertices of 24 bytes: x, y, z, colour, u, v.
    static constexpr int VERTEX_FORMAT = VERTEX_POSITION | VERTEX_DIFFUSE | VERTEX_TEXCOORD0;
    static constexpr int VERTEX_STRIDE = 24;

    explicit CPlaceMeshObject(PlaceSDK::CPlaceMeshObject* object) : CPlaceObject(object) {}

    // The modifiers' set-up after loading (their derived data made anew).
    void SetupModifiers();
    // Every subset's sprite cleared, then every modifier applied at the time (minus the start time
    // 0) with the elapsed time, in order.
    void Update(double time, double elapsed);
    // Nothing when hidden (unless ignored) or without indices; else every subset with its
    // bitmap's texture, the object colour (alpha times the global alpha and `alpha`) multiplying
    // the vertex colours unless it is opaque white.
    void Draw(float x, float y, bool ignoreHidden, float alpha) override;

    PlaceSDK::CPlaceMeshObject* GetMeshObject() const { return static_cast<PlaceSDK::CPlaceMeshObject*>(m_pObject); }
    bool HasModifiers() const { return !GetMeshObject()->GetModifiers().empty(); }

private:
    // Buffers of the mesh's sizes; false when the device gives none.
    bool PrepareBuffers(int vertexCount, int indexCount);

    ref_ptr<CVertexBuffer> m_pVertices;
    int m_nVertexCapacity = 0;
    ref_ptr<CIndexBuffer> m_pIndices;
    int m_nIndexCapacity = 0;
};

} // namespace PlaceFile
} // namespace Graphics
} // namespace Engine
