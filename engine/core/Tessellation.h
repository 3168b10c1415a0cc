#pragma once
// Tessellation of closed outlines into indexed triangle meshes through the GLU polygon tessellator.
// GLU's callbacks are C code: nothing may be thrown through them, so a callback that fails records
// the failure, and the call that entered GLU deletes the tessellator and throws once GLU returns.

#include "engine/core/GeometryTypes.h"

#include <cstdint>
#include <exception>
#include <span>
#include <vector>

struct GLUtesselator;

namespace Engine
{
namespace Geometry
{

// A tessellation vertex: seven 32-bit fields. Input points have w 1, tag 0, u and v 0; vertices
// made at crossings copy w and the tag of their first source and weigh u and v.
struct CTessVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
    int32_t tag = 0;
    float u = 0.0f;
    float v = 0.0f;
};

// Indices are 16-bit: a mesh holds at most 65,536 vertices.
constexpr int MAX_MESH_INDEX = 65535;

class CTessellation
{
public:
    CTessellation() = default;
    // Deletes the tessellator and frees both arrays.
    ~CTessellation();
    CTessellation(const CTessellation&) = delete;
    CTessellation& operator=(const CTessellation&) = delete;

    // Creates the tessellator (deleting one made before): boundary only off, winding rule odd,
    // normal (0, 0, 1), and the callbacks that fill the arrays.
    void Init();
    // Deletes the tessellator; the arrays stay.
    void DeleteTessellator();
    bool HasTessellator() const { return m_pTess != nullptr; }

    // A GLU winding rule (GLU_TESS_WINDING_ODD, ..._NONZERO, ..._ABS_GEQ_TWO, ...).
    void SetWindingRule(unsigned int rule);
    // Empties both arrays, keeping their room.
    void Reset();
    void BeginPolygon();
    void BeginContour();
    // Appends the vertex and hands (x, y, 0) to the tessellator with its index. Coordinates must be
    // finite and the index must fit 16 bits.
    void AddVertex(const CTessVertex& vertex);
    void EndContour();
    // The triangles are in the index array afterwards, three indices each.
    void EndPolygon();

    // Empties the arrays, sets the non-zero winding rule and tessellates the outline as one closed
    // contour (each point with w 1, tag 0, u and v 0).
    void TessellateContour(std::span<const CVector3> outline);
    // Keeps only the vertices some index uses, in their order, and renumbers the indices.
    void RemoveUnusedVertices();
    // Frees both arrays.
    void Free();

    const std::vector<CTessVertex>& GetVertices() const { return m_Vertices; }
    const std::vector<uint16_t>& GetIndices() const { return m_Indices; }

private:
    static void OnBegin(unsigned int type, void* self);
    static void OnVertex(void* vertexData, void* self);
    static void OnEnd(void* self);
    static void OnCombine(double coords[3], void* vertexData[4], float weights[4], void** outData, void* self);
    static void OnError(unsigned int code, void* self);

    void Begin(unsigned int type);
    void Vertex(int index);
    void End();
    int Combine(const double coords[3], void* const vertexData[4], const float weights[4]);
    // Appends a vertex and returns its index; throws past the 16-bit limit.
    int AppendVertex(const CTessVertex& vertex);
    // After every GLU call: a failure recorded by a callback deletes the tessellator and is thrown.
    void ThrowPendingFailure();
    GLUtesselator* RequireTessellator(const char* operation);

    GLUtesselator* m_pTess = nullptr;
    std::vector<CTessVertex> m_Vertices;
    std::vector<uint16_t> m_Indices;
    // The primitive being received.
    int m_nPrimitiveType = -1;
    int m_nReceived = -1;
    int m_nFirstVertex = -1;
    // The first failure inside a callback, thrown when GLU has returned.
    std::exception_ptr m_PendingFailure;
};

// Tessellates the outline (non-zero winding) and appends its triangles, vertices in index order,
// to `triangles`, then brings the areas and the total up to date.
class CTriangleList;
void TessellatePolygonToMesh(std::span<const CVector3> outline, CTriangleList& triangles);

} // namespace Geometry
} // namespace Engine
