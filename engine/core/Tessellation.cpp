/*
 * Turns polygon contours into an indexed triangle list by driving a GLU tessellator: AddVertex
 * stores each vertex and passes GLU its index, and the callbacks turn GLU's triangles, fans and
 * strips into plain triangles of 16-bit indices, adding a vertex for each intersection GLU
 * combines. Exceptions raised in callbacks are caught there, stored in m_PendingFailure and
 * rethrown once the GLU call returns, after the tessellator is deleted. Calls run Init, then per
 * polygon Reset, BeginPolygon, BeginContour, AddVertex, EndContour and EndPolygon; after any
 * failure Init is needed again.
 */
#include "engine/core/Tessellation.h"

#include "engine/core/Exception.h"
#include "engine/core/TriangleList.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdint>

namespace Engine
{
namespace Geometry
{

namespace
{
// Init reserves this only when a vector holds less, so a reused object keeps larger buffers.
constexpr size_t INITIAL_CAPACITY = 16;

// Vertex data handed to GLU: the vertex index plus one, so that index 0 is not a null pointer
// (a null result from the combine callback means "no vertex" to GLU).
void* IndexToData(int index)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(index) + 1);
}

int DataToIndex(void* data)
{
    return static_cast<int>(reinterpret_cast<uintptr_t>(data) - 1);
}

// Casts a typed callback to GLU's generic pointer type; GLU calls it with the arguments of the
// kind it was registered for.
template <typename F>
_GLUfuncptr Callback(F* function)
{
    return reinterpret_cast<_GLUfuncptr>(function);
}

// The object whose GLU call is running on this thread. GLU hands callbacks a null polygon data
// when it recovers from a missing gluTessBeginPolygon by beginning one itself; the callbacks then
// find their object here.
thread_local CTessellation* t_pActive = nullptr;

// Saves the active object and restores it on exit, so nested scopes unwind to the outer object.
class CActiveScope
{
public:
    explicit CActiveScope(CTessellation* tessellation) : m_pPrevious(t_pActive) { t_pActive = tessellation; }
    ~CActiveScope() { t_pActive = m_pPrevious; }
    CActiveScope(const CActiveScope&) = delete;
    CActiveScope& operator=(const CActiveScope&) = delete;

private:
    CTessellation* m_pPrevious;
};

// Prefers the polygon data GLU passes; null falls back to the object whose call is running, which
// may itself be null.
CTessellation* Target(void* self)
{
    return self ? static_cast<CTessellation*>(self) : t_pActive;
}
} // namespace

CTessellation::~CTessellation()
{
    DeleteTessellator();
}

// Deleting first lets Init be called again, including after a failure; the vertex and index
// vectors are left as they are.
void CTessellation::Init()
{
    DeleteTessellator();
    m_pTess = gluNewTess();
    if (!m_pTess)
        throw CException("CTessellation::Init() : FAILED : gluNewTess");
    m_PendingFailure = nullptr;
    // Full triangles rather than boundaries, odd winding until SetWindingRule, and a fixed +z
    // normal for the xy-plane input.
    gluTessProperty(m_pTess, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);
    gluTessProperty(m_pTess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessNormal(m_pTess, 0.0, 0.0, 1.0);
    gluTessCallback(m_pTess, GLU_TESS_BEGIN_DATA, Callback(&OnBegin));
    gluTessCallback(m_pTess, GLU_TESS_END_DATA, Callback(&OnEnd));
    // The data form of the error callback, so that the error reaches this object.
    gluTessCallback(m_pTess, GLU_TESS_ERROR_DATA, Callback(&OnError));
    gluTessCallback(m_pTess, GLU_TESS_VERTEX_DATA, Callback(&OnVertex));
    gluTessCallback(m_pTess, GLU_TESS_COMBINE_DATA, Callback(&OnCombine));
    if (m_Vertices.capacity() < INITIAL_CAPACITY)
        m_Vertices.reserve(INITIAL_CAPACITY);
    if (m_Indices.capacity() < INITIAL_CAPACITY)
        m_Indices.reserve(INITIAL_CAPACITY);
}

void CTessellation::DeleteTessellator()
{
    if (m_pTess)
    {
        // Deleting in the middle of a polygon makes GLU report the missing ends; those reports
        // are dropped.
        const std::exception_ptr kept = m_PendingFailure;
        {
            // Made active so that callbacks GLU makes during deletion find this object.
            CActiveScope active(this);
            gluDeleteTess(m_pTess);
        }
        m_pTess = nullptr;
        // Restoring the failure saved before the call discards whatever OnError stored during
        // gluDeleteTess.
        m_PendingFailure = kept;
    }
}

GLUtesselator* CTessellation::RequireTessellator(const char* operation)
{
    if (!m_pTess)
        throw CException("CTessellation::%s(...) : FAILED : no tessellator (Init not called, or deleted after an error)", operation);
    return m_pTess;
}

void CTessellation::ThrowPendingFailure()
{
    if (!m_PendingFailure)
        return;
    // Cleared before deleting, so DeleteTessellator restores an empty failure and the object holds
    // none after the rethrow.
    std::exception_ptr failure = m_PendingFailure;
    m_PendingFailure = nullptr;
    DeleteTessellator();
    std::rethrow_exception(failure);
}

void CTessellation::SetWindingRule(unsigned int rule)
{
    GLUtesselator* tess = RequireTessellator("SetWindingRule");
    {
        CActiveScope active(this);
        // A rule GLU rejects arrives through OnError and is thrown below.
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, rule);
    }
    ThrowPendingFailure();
}

// Keeps capacity; needed before each new polygon since Vertex and Combine only append.
void CTessellation::Reset()
{
    m_Vertices.clear();
    m_Indices.clear();
}

void CTessellation::BeginPolygon()
{
    GLUtesselator* tess = RequireTessellator("BeginPolygon");
    {
        CActiveScope active(this);
        // Passing this makes it the self argument of every data callback for this polygon.
        gluTessBeginPolygon(tess, this);
    }
    ThrowPendingFailure();
}

void CTessellation::BeginContour()
{
    GLUtesselator* tess = RequireTessellator("BeginContour");
    {
        CActiveScope active(this);
        gluTessBeginContour(tess);
    }
    ThrowPendingFailure();
}

void CTessellation::AddVertex(const CTessVertex& vertex)
{
    GLUtesselator* tess = RequireTessellator("AddVertex");
    // A non-finite coordinate ends the tessellator as a failure does; the message gives the index
    // the vertex would have had.
    if (!std::isfinite(vertex.x) || !std::isfinite(vertex.y))
    {
        DeleteTessellator();
        throw CException("CTessellation::AddVertex(...) : FAILED : vertex %d has a coordinate that is not finite",
                         static_cast<int>(m_Vertices.size()));
    }
    int index;
    try
    {
        // Stored before GLU sees it, so the index is valid whenever a callback refers to it.
        index = AppendVertex(vertex);
    }
    catch (...)
    {
        DeleteTessellator();
        throw;
    }
    // GLU gets z as 0; the stored vertex keeps its own z.
    double coords[3] = {vertex.x, vertex.y, 0.0};
    {
        CActiveScope active(this);
        gluTessVertex(tess, coords, IndexToData(index));
    }
    ThrowPendingFailure();
}

void CTessellation::EndContour()
{
    GLUtesselator* tess = RequireTessellator("EndContour");
    {
        CActiveScope active(this);
        gluTessEndContour(tess);
    }
    ThrowPendingFailure();
}

void CTessellation::EndPolygon()
{
    GLUtesselator* tess = RequireTessellator("EndPolygon");
    {
        CActiveScope active(this);
        gluTessEndPolygon(tess);
    }
    ThrowPendingFailure();
}

void CTessellation::TessellateContour(std::span<const CVector3> outline)
{
    Reset();
    // Nonzero winding keeps regions the outline circles twice filled, where odd winding would
    // leave them as holes.
    SetWindingRule(GLU_TESS_WINDING_NONZERO);
    BeginPolygon();
    BeginContour();
    for (const CVector3& point : outline)
    {
        CTessVertex vertex;
        vertex.x = point.x;
        vertex.y = point.y;
        vertex.z = point.z;
        AddVertex(vertex);
    }
    EndContour();
    EndPolygon();
}

void CTessellation::RemoveUnusedVertices()
{
    // Marks used vertices with 0, then packs them in order and records new indices: four vertices
    // with indices 0, 2, 3 give newIndex 0, -1, 1, 2 and indices 0, 1, 2.
    std::vector<int> newIndex(m_Vertices.size(), -1);
    for (uint16_t index : m_Indices)
        newIndex[index] = 0;
    int kept = 0;
    for (size_t i = 0; i < m_Vertices.size(); ++i)
    {
        if (newIndex[i] < 0)
            continue;
        newIndex[i] = kept;
        m_Vertices[static_cast<size_t>(kept)] = m_Vertices[i];
        ++kept;
    }
    m_Vertices.resize(static_cast<size_t>(kept));
    for (uint16_t& index : m_Indices)
        index = static_cast<uint16_t>(newIndex[index]);
}

void CTessellation::Free()
{
    // Swapping with empty vectors releases the memory that clear in Reset keeps.
    std::vector<CTessVertex>().swap(m_Vertices);
    std::vector<uint16_t>().swap(m_Indices);
}

int CTessellation::AppendVertex(const CTessVertex& vertex)
{
    const int index = static_cast<int>(m_Vertices.size());
    // The index is the current size, so a full mesh throws before the push and leaves the vector
    // unchanged; indices run 0 to MAX_MESH_INDEX.
    if (index > MAX_MESH_INDEX)
        throw CException("CTessellation::AddVertex(...) : FAILED : more than %d vertices; 16-bit indices end at %d",
                         MAX_MESH_INDEX + 1, MAX_MESH_INDEX);
    m_Vertices.push_back(vertex);
    return index;
}

// GLU callbacks: each catches everything and leaves it for ThrowPendingFailure; once one has
// failed, the others only keep GLU going.

void CTessellation::OnBegin(unsigned int type, void* self)
{
    CTessellation* tessellation = Target(self);
    if (!tessellation)
        return;
    if (tessellation->m_PendingFailure)
        return;
    tessellation->Begin(type);
}

void CTessellation::OnVertex(void* vertexData, void* self)
{
    CTessellation* tessellation = Target(self);
    if (!tessellation)
        return;
    if (tessellation->m_PendingFailure)
        return;
    try
    {
        tessellation->Vertex(DataToIndex(vertexData));
    }
    catch (...)
    {
        tessellation->m_PendingFailure = std::current_exception();
    }
}

void CTessellation::OnEnd(void* self)
{
    // Runs even with a failure pending, since it only resets the primitive state.
    if (CTessellation* tessellation = Target(self))
        tessellation->End();
}

void CTessellation::OnCombine(double coords[3], void* vertexData[4], float weights[4], void** outData, void* self)
{
    // Should the new vertex fail, the first source stands in for it so that GLU can go on.
    *outData = vertexData[0];
    CTessellation* tessellation = Target(self);
    if (!tessellation || tessellation->m_PendingFailure)
        return;
    try
    {
        *outData = IndexToData(tessellation->Combine(coords, vertexData, weights));
    }
    catch (...)
    {
        tessellation->m_PendingFailure = std::current_exception();
    }
}

void CTessellation::OnError(unsigned int code, void* self)
{
    CTessellation* tessellation = Target(self);
    if (!tessellation)
        return;
    if (tessellation->m_PendingFailure)
        return;
    try
    {
        const char* text = reinterpret_cast<const char*>(gluErrorString(code));
        // Thrown and caught at once to turn the CException into an exception_ptr; a null error
        // string becomes empty.
        throw CException("TessError(...) : FAILED : '%s'", text ? text : "");
    }
    catch (...)
    {
        tessellation->m_PendingFailure = std::current_exception();
    }
}

void CTessellation::Begin(unsigned int type)
{
    m_nReceived = 0;
    m_nFirstVertex = -1;
    m_nPrimitiveType = static_cast<int>(type);
}

void CTessellation::Vertex(int index)
{
    const uint16_t value = static_cast<uint16_t>(index);
    // Anything but a fan or strip is taken as separate triangles and copied as is; a fan or strip
    // copies its first three vertices as its first triangle.
    if (m_nPrimitiveType != GL_TRIANGLE_FAN && m_nPrimitiveType != GL_TRIANGLE_STRIP)
        m_Indices.push_back(value);
    else if (m_nReceived < 3)
    {
        if (m_nReceived == 0)
            m_nFirstVertex = index;
        m_Indices.push_back(value);
    }
    else
    {
        // Each later vertex adds a whole triangle. Fan 0, 1, 2, 3 gives 0, 1, 2 then 0, 2, 3.
        // Strip 0, 1, 2, 3, 4 gives 0, 1, 2, then 2, 1, 3 with the pair swapped to keep the
        // winding, then 2, 3, 4.
        const size_t count = m_Indices.size();
        const uint16_t last = m_Indices[count - 1];
        uint16_t a;
        uint16_t b;
        if (m_nPrimitiveType == GL_TRIANGLE_FAN)
        {
            a = static_cast<uint16_t>(m_nFirstVertex);
            b = last;
        }
        else if (m_nReceived % 2 == 1)
        {
            a = last;
            b = m_Indices[count - 2];
        }
        else
        {
            a = m_Indices[count - 3];
            b = last;
        }
        m_Indices.push_back(a);
        m_Indices.push_back(b);
        m_Indices.push_back(value);
    }
    ++m_nReceived;
}

void CTessellation::End()
{
    // -1 marks that no primitive is open.
    m_nReceived = -1;
    m_nPrimitiveType = -1;
    m_nFirstVertex = -1;
}

int CTessellation::Combine(const double coords[3], void* const vertexData[4], const float weights[4])
{
    const CTessVertex& first = m_Vertices[static_cast<size_t>(DataToIndex(vertexData[0]))];
    CTessVertex vertex;
    vertex.x = static_cast<float>(coords[0]);
    vertex.y = static_cast<float>(coords[1]);
    vertex.z = static_cast<float>(coords[2]);
    // w and tag come from the first source; only u and v are blended, so weights 0.5 and 0.5 over
    // u of 0 and 1 give u 0.5.
    vertex.w = first.w;
    vertex.tag = first.tag;
    vertex.u = 0.0f;
    vertex.v = 0.0f;
    for (int k = 0; k < 4; ++k)
    {
        // Sources past the first two are absent (null) when GLU merges two coincident vertices.
        if (!vertexData[k])
            continue;
        const CTessVertex& source = m_Vertices[static_cast<size_t>(DataToIndex(vertexData[k]))];
        vertex.u += weights[k] * source.u;
        vertex.v += weights[k] * source.v;
    }
    return AppendVertex(vertex);
}

void TessellatePolygonToMesh(std::span<const CVector3> outline, CTriangleList& triangles)
{
    // An exception from TessellateContour leaves through here, and the destructor deletes the
    // tessellator.
    CTessellation tessellation;
    tessellation.Init();
    tessellation.TessellateContour(outline);
    const std::vector<CTessVertex>& vertices = tessellation.GetVertices();
    const std::vector<uint16_t>& indices = tessellation.GetIndices();
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        CTriangle triangle;
        for (int k = 0; k < 3; ++k)
        {
            const CTessVertex& v = vertices[indices[i + static_cast<size_t>(k)]];
            triangle.v[k] = CVector3(v.x, v.y, v.z);
        }
        triangles.Add(triangle);
    }
    // The GLU object is dropped once the triangles are copied; Free then releases the vertex and
    // index vectors.
    tessellation.DeleteTessellator();
    triangles.ComputeAreas();
    triangles.UpdateTotalArea();
    tessellation.Free();
}

} // namespace Geometry
} // namespace Engine
