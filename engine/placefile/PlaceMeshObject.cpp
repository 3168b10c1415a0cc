/*
 * Draws a place mesh through vertex and index buffers that are kept between frames and made again
 * only when the mesh's vertex or index count changes. Each draw writes the vertices with the
 * object colour folded into their own colours. It sets a world matrix that combines the screen's
 * sprite transform with the object's unit rectangle, then issues one indexed triangle list per
 * subset with that subset's bitmap texture. Afterwards the world matrix and the alpha blend pair
 * are set back for later drawing.
 */
#include "engine/placefile/PlaceMeshObject.h"

#include "engine/graphics/Graphics.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/sprites/SprFile.h"

#include <cstring>

namespace Engine
{
namespace Graphics
{
namespace PlaceFile
{

namespace
{

// Channel-by-channel product of two packed colours.
uint32_t MultiplyColors(uint32_t a, uint32_t b)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        // Each 8-bit channel is multiplied and scaled back to 0..255, so no product spills into
        // the next channel: 0x80 and 0x80 give 16384 / 255 = 64, and 0xFF leaves the other channel
        // unchanged.
        const uint32_t product = ((a >> shift) & 0xFF) * ((b >> shift) & 0xFF) / 255;
        result |= product << shift;
    }
    return result;
}

} // namespace

void CPlaceMeshObject::SetupModifiers()
{
    GetMeshObject()->InvalidateModifiers();
}

void CPlaceMeshObject::Update(double time, double elapsed)
{
    GetMeshObject()->ApplyModifiers(time, elapsed);
}

bool CPlaceMeshObject::PrepareBuffers(int vertexCount, int indexCount)
{
    CGraphics* graphics = GetPlaceFile()->GetGraphics();
    // A buffer is made again whenever the count differs, whether smaller or larger; a failed
    // creation stores a capacity of 0, so the next call tries again.
    if (!m_pVertices || m_nVertexCapacity != vertexCount)
    {
        m_pVertices = graphics->CreateVertexBuffer(vertexCount, VERTEX_STRIDE, VERTEX_FORMAT, true);
        m_nVertexCapacity = m_pVertices ? vertexCount : 0;
    }
    if (!m_pIndices || m_nIndexCapacity != indexCount)
    {
        m_pIndices = graphics->CreateIndexBuffer(2, indexCount, true);
        m_nIndexCapacity = m_pIndices ? indexCount : 0;
    }
    return m_pVertices && m_pIndices;
}

void CPlaceMeshObject::Draw(float x, float y, bool ignoreHidden, float alpha)
{
    if (!ignoreHidden && IsHidden())
        return;
    PlaceSDK::CPlaceMeshObject& object = *GetMeshObject();
    PlaceSDK::SPlaceMesh& mesh = object.GetMesh();
    if (mesh.m_Indices.empty() || mesh.m_Vertices.empty())
        return;
    const int vertexCount = static_cast<int>(mesh.m_Vertices.size());
    const int indexCount = static_cast<int>(mesh.m_Indices.size());
    if (!PrepareBuffers(vertexCount, indexCount))
        return;
    CGraphics* graphics = GetPlaceFile()->GetGraphics();

    // The screen's 2-D transform after the object's unit rectangle in the document.
    Geometry::CMatrix34 unit = object.GetUnitRectToWorldMatrix();
    // The draw offset is added before the screen transform is applied, so that transform scales it
    // like the document coordinates.
    unit.m[0][3] += x;
    unit.m[1][3] += y;
    const Geometry::CMatrix23& screen = graphics->GetSpriteTransform().m_Matrix;
    // Only the 2-D terms of the sprite transform are copied; the other entries keep what the
    // constructor gave them.
    Geometry::CMatrix34 screen34;
    screen34.m[0][0] = screen.a;
    screen34.m[0][1] = screen.b;
    screen34.m[0][3] = screen.tx;
    screen34.m[1][0] = screen.c;
    screen34.m[1][1] = screen.d;
    screen34.m[1][3] = screen.ty;
    Geometry::CMatrix34 world;
    world.Multiply(screen34, unit);
    graphics->SetWorldMatrix(&world.m[0][0]);

    CColor tint = object.m_Color;
    // The tint's alpha becomes its own alpha times the global alpha times `alpha`; the colour
    // channels are untouched.
    tint.a *= graphics->GetGlobalAlpha() * alpha;
    const uint32_t color = tint.PackRGBA();

    // Each vertex fills one 24-byte stride: position at bytes 0 to 11, packed colour at 12,
    // texture coordinates at 16.
    m_pVertices->Lock(0, vertexCount * VERTEX_STRIDE, true);
    auto* out = static_cast<uint8_t*>(m_pVertices->GetLockedPointer());
    for (const PlaceSDK::SPlaceMeshVertex& vertex : mesh.m_Vertices)
    {
        // Opaque white would leave every channel unchanged, so the multiply is skipped.
        const uint32_t vertexColor = color == COLOR_OPAQUE_WHITE ? vertex.color : MultiplyColors(vertex.color, color);
        const float position[3] = {vertex.x, vertex.y, vertex.z};
        const float uv[2] = {vertex.u, vertex.v};
        std::memcpy(out, position, sizeof(position));
        std::memcpy(out + 12, &vertexColor, sizeof(vertexColor));
        std::memcpy(out + 16, uv, sizeof(uv));
        out += VERTEX_STRIDE;
    }
    m_pVertices->Unlock();
    if (m_pIndices->Lock())
    {
        std::memcpy(m_pIndices->GetLockedPointer(), mesh.m_Indices.data(), mesh.m_Indices.size() * sizeof(uint16_t));
        m_pIndices->Unlock();
    }

    const uint32_t flags = (object.m_bMeshFlagA ? DRAW_SMOOTH : 0u) | BlendModeDrawFlags(object.m_nBlendMode);
    int first = 0;
    // Subsets use consecutive runs of the shared index buffer: with subsets of 2 and 3 triangles,
    // the first starts at index 0 and the second at index 6, passed as 6 / 3 = 2.
    for (const PlaceSDK::SPlaceMeshSubset& subset : mesh.m_Subsets)
    {
        const int count = subset.m_nTriangles * 3;
        // A subset with no triangles, or one that runs past the index count, ends the loop, and no
        // later subset is drawn.
        if (count <= 0 || first + count > indexCount)
            break;
        const auto* bitmap = dynamic_cast<const SprFile::CAnimSDKBitmap*>(subset.m_pBitmap);
        graphics->SetTextureFromTexture(0, bitmap ? bitmap->GetTexture() : nullptr);
        graphics->ApplyDrawFlags(flags);
        graphics->DrawPrimitive(PRIM_TRIANGLE_LIST, m_pVertices, first / 3, subset.m_nTriangles, m_pIndices);
        // The texture and, for smooth drawing, point filtering are set back after every subset, so
        // each draw starts from the same state.
        graphics->SetTextureFromTexture(0, nullptr);
        if (flags & DRAW_SMOOTH)
            graphics->ResetFilterToPoint();
        first += count;
    }

    // Resetting the world matrix and blend pair keeps later sprite drawing from inheriting this
    // mesh's transform or blend.
    const Geometry::CMatrix34 identity;
    graphics->SetWorldMatrix(&identity.m[0][0]);
    graphics->SetBlendPair(BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA);
}

} // namespace PlaceFile
} // namespace Graphics
} // namespace Engine
