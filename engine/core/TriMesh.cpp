/*
 * Runs the glmesh2 pipeline on the process-wide state g_Mesh. It checks the input, copies it into
 * arrays sized with spare room, links neighbouring triangles and numbers their edges, walks the
 * boundary curves and checks the counts. It then sets up the bounding-box scales, corners and
 * region flags before the caller's operations run and the mesh is copied out. ProcessMesh admits
 * one call at a time through a mutex and a thread-local flag, and its scope object frees the
 * arrays however the call ends. Fail prints and throws; EnsureRoom and growArrays widen the arrays
 * for routines that add vertices.
 */
#include "engine/core/TriMesh.h"

#include "engine/core/Exception.h"
#include "engine/core/TriMeshState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>

namespace Engine
{
namespace Geometry
{
namespace TriMesh
{
namespace Detail
{

CMeshState g_Mesh;

namespace
{
constexpr double PI = 3.14159265358979323846;
// Bad triangles have an angle below 20 degrees.
constexpr double MIN_ANGLE_DEGREES = 20.0;
// Off-centres stay a little inside the distance that would just give the minimum angle.
constexpr double OFF_CENTER_SCALE = 0.48;
// The width and height scales are 1.2 times the bounding-box extents; a box 10 wide gives a width
// scale of 12.
constexpr double SCALE_MARGIN = 1.2;
// The region polygon is the bounding box widened on each side by 5% of its width and height.
constexpr double REGION_MARGIN = 0.05;
// A boundary vertex farther than this (times the width scale) from the chord of its neighbours
// is a corner.
constexpr double CORNER_TOLERANCE = 1e-7;

// Shared by growArrays and ProcessMesh for any failed allocation.
const char* const MESSAGE_NO_MEMORY = "glmesh2:  Unable to allocate sufficient memory.\n";

std::string FormatMessage(const char* format, va_list args)
{
    char buffer[512];
    // Longer messages are cut at 511 characters; vsnprintf still terminates the buffer.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    return buffer;
}

uint64_t EdgeKey(int a, int b)
{
    // Packs the ordered pair with a in the high half. Swapping the halves gives the key of the
    // reverse edge (b, a), which ConnectTriangles uses to find the triangle across an edge.
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

// True when triangle j lists the vertices of triangle i in the same cyclic order.
bool SameCyclicOrder(int i, int j)
{
    // k is where triangle j holds the first vertex of i; i's other two must sit at the next and
    // previous positions after it.
    const int k = LocalIndex(j, V(i, 0));
    return k >= 0 && V(j, Next3(k)) == V(i, 1) && V(j, Prev3(k)) == V(i, 2);
}

// Connects the triangles across shared edges. The first fault is the one a comparison of every
// pair (i < j, in increasing i, then j) would meet first; a sorted edge list finds it without
// comparing every pair.
void ConnectTriangles()
{
    CMeshState& m = g_Mesh;
    struct CDirected
    {
        uint64_t key;
        int triangle;
        int k;
    };
    std::vector<CDirected> directed;
    // Edge k of a triangle is the one opposite corner k, directed from corner Next3(k) to corner
    // Prev3(k).
    directed.reserve(static_cast<size_t>(3 * m.nt));
    for (int t = 0; t < m.nt; ++t)
        for (int k = 0; k < 3; ++k)
            directed.push_back({EdgeKey(V(t, Next3(k)), V(t, Prev3(k))), t, k});
    auto byKey = [](const CDirected& a, const CDirected& b) {
        return a.key != b.key ? a.key < b.key : a.triangle < b.triangle;
    };
    // Sorting by key, then by triangle, puts equal directed edges next to each other with the
    // lower triangle first. The first two entries of a run are therefore the smallest pair sharing
    // that edge.
    std::sort(directed.begin(), directed.end(), byKey);

    int faultI = -1;
    int faultJ = -1;
    auto consider = [&](int i, int j) {
        // Keeps the pair that is smallest by (i, j), which matches the first fault an all-pairs
        // scan would meet.
        if (faultI < 0 || i < faultI || (i == faultI && j < faultJ))
        {
            faultI = i;
            faultJ = j;
        }
    };
    // Pairs holding the same directed edge.
    for (size_t i = 0; i + 1 < directed.size(); ++i)
        if (directed[i].key == directed[i + 1].key && (i == 0 || directed[i - 1].key != directed[i].key))
            consider(directed[i].triangle, directed[i + 1].triangle);
    // Pairs over the same three vertices (in either cyclic order).
    std::vector<std::array<int, 4>> triples;
    triples.reserve(static_cast<size_t>(m.nt));
    for (int t = 0; t < m.nt; ++t)
    {
        std::array<int, 4> r = {V(t, 0), V(t, 1), V(t, 2), t};
        std::sort(r.begin(), r.begin() + 3);
        triples.push_back(r);
    }
    // Each triple lists its sorted vertices first and its triangle last, so triangles over the
    // same vertices end up adjacent, lowest triangle first.
    std::sort(triples.begin(), triples.end());
    for (size_t i = 0; i + 1 < triples.size(); ++i)
    {
        const bool same = std::equal(triples[i].begin(), triples[i].begin() + 3, triples[i + 1].begin());
        // Only the first two entries of a run are compared, since they form the smallest pair for
        // that vertex set.
        const bool first = i == 0 || !std::equal(triples[i - 1].begin(), triples[i - 1].begin() + 3, triples[i].begin());
        if (same && first)
            consider(triples[i][3], triples[i + 1][3]);
    }
    if (faultI >= 0)
    {
        // When all three vertices are shared, the triple is repeated or reversed; otherwise the
        // two triangles only share a directed edge.
        if (LocalIndex(faultJ, V(faultI, 0)) >= 0 && LocalIndex(faultJ, V(faultI, 1)) >= 0 &&
            LocalIndex(faultJ, V(faultI, 2)) >= 0)
        {
            // Fail throws, so the reversed-order message is reached only when the cyclic orders
            // differ.
            if (SameCyclicOrder(faultI, faultJ))
                Fail("glmesh2:  Duplicate vertex index triples.\n");
            Fail("glmesh2:  The same triple of vertex indices occurs\n with both cyclical orderings.\n");
        }
        Fail("glmesh2:  Two or more triangles have the same pair of adjacent vertex indices.\n");
    }

    // Without faults every edge has at most one triangle on its other side.
    struct CPair
    {
        int i, j, ki, kj;
    };
    std::vector<CPair> pairs;
    for (const CDirected& d : directed)
    {
        // Without faults each directed key occurs at most once, so the reverse key finds at most
        // one entry.
        const uint64_t reverse = (d.key << 32) | (d.key >> 32);
        // The triangle index -1 makes lower_bound land on the first entry with the reverse key.
        auto found = std::lower_bound(directed.begin(), directed.end(), CDirected{reverse, -1, 0}, byKey);
        if (found == directed.end() || found->key != reverse)
            continue;
        // Both directed entries of a shared edge pass through here, so both triangles get their
        // neighbour.
        N(d.triangle, d.k) = found->triangle;
        // Each shared edge is recorded once, from its lower triangle.
        if (d.triangle < found->triangle)
            pairs.push_back({d.triangle, found->triangle, d.k, found->k});
    }
    // Interior edges are numbered 0, 1, ... in order of (lower, upper) triangle. Boundary edges
    // take the numbers after them in WalkBoundary.
    std::sort(pairs.begin(), pairs.end(), [](const CPair& a, const CPair& b) {
        return a.i != b.i ? a.i < b.i : a.j < b.j;
    });
    for (const CPair& p : pairs)
    {
        E(p.i, p.ki) = m.ne;
        E(p.j, p.kj) = m.ne;
        ++m.ne;
    }
}

// Walks every boundary curve, numbering its edges; returns the start edge of each curve.
std::vector<std::array<int, 2>> WalkBoundary()
{
    CMeshState& m = g_Mesh;
    std::vector<std::array<int, 2>> starts;
    std::vector<uint8_t> warned(static_cast<size_t>(m.nt), 0);
    for (int t = 0; t < m.nt; ++t)
    {
        for (int k = 0; k < 3; ++k)
        {
            // Only an edge with no neighbour and no number yet starts a new curve; the edges of
            // curves already walked carry numbers.
            if (N(t, k) != -1 || E(t, k) != -1)
                continue;
            ++m.nc;
            // The boundary list receives the first vertex of each curve.
            m.boundary.push_back(V(t, Next3(k)));
            starts.push_back({t, k});
            int ct = t;
            int ck = k;
            for (int steps = 0;; ++steps)
            {
                E(ct, ck) = m.ne++;
                ++m.nb;
                int nt = 0;
                int nk = 0;
                if (!NextBoundaryEdge(ct, ck, nt, nk))
                    Fail("glmesh2:  Open boundary curve.\n");
                // Meeting the same triangle again means two of its edges lie on the boundary; the
                // warning is printed once per triangle.
                if (nt == ct && !warned[static_cast<size_t>(ct)])
                {
                    warned[static_cast<size_t>(ct)] = 1;
                    Print("glmesh2:  WARNING:  Triangle %d has two boundary edges.\n", ct);
                }
                // Back at the starting edge, the curve is closed.
                if (nt == t && nk == k)
                    break;
                // The walk would take more edges than there are vertices.
                if (E(nt, nk) != -1 || steps + 2 > m.nv)
                    Fail("glmesh2:  Open boundary curve.\n");
                ct = nt;
                ck = nk;
            }
        }
    }
    return starts;
}

void CheckCounts()
{
    const CMeshState& m = g_Mesh;
    // The region has nc boundary curves, so its Euler characteristic is 2 - nc, and each triangle
    // has three edge sides, giving 3nt = 2ne - nb. Every curve also needs at least three edges. A
    // single triangle has nv 3, nb 3, nc 1, nt 1 and ne 3: 9 + 3 = 3 + 3 + 6 and 3 + 1 = 2 * 2. A
    // vertex that no triangle uses breaks these counts.
    if (m.nb < 3 * m.nc || 3 * m.nv + 3 * m.nc != m.nb + m.ne + 6 || m.nb + m.nt != 2 * (m.nc + m.nv - 2))
        Fail("glmesh2:  Inconsistent counts:  nv = %d, nb = %d, nc = %d, nt = %d, ne = %d\n", m.nv, m.nb, m.nc, m.nt,
             m.ne);
}

void FillVertexAndEdgeTriangles()
{
    CMeshState& m = g_Mesh;
    for (int t = 0; t < m.nt; ++t)
        for (int k = 0; k < 3; ++k)
        {
            // Any triangle holding the vertex will do. The second pass then points each boundary
            // vertex at the triangle whose boundary edge starts at it.
            m.vertexTriangle[static_cast<size_t>(V(t, k))] = t;
            m.edgeTriangle[static_cast<size_t>(E(t, k))] = t;
        }
    for (int t = 0; t < m.nt; ++t)
        for (int k = 0; k < 3; ++k)
            if (N(t, k) < 0)
                m.vertexTriangle[static_cast<size_t>(V(t, Next3(k)))] = t;
}

void SetUpRefinement()
{
    CMeshState& m = g_Mesh;
    // At least one vertex exists here, because CheckInput has already checked every index of the
    // non-empty triangle list against the vertex count.
    m.xmin = m.xmax = X(0);
    m.ymin = m.ymax = Y(0);
    for (int v = 1; v < m.nv; ++v)
    {
        m.xmin = std::min(m.xmin, X(v));
        m.xmax = std::max(m.xmax, X(v));
        m.ymin = std::min(m.ymin, Y(v));
        m.ymax = std::max(m.ymax, Y(v));
    }
    const double width = m.xmax - m.xmin;
    const double height = m.ymax - m.ymin;
    m.widthScale = SCALE_MARGIN * width;
    m.heightScale = SCALE_MARGIN * height;
    m.centreX = 0.5 * (m.xmin + m.xmax);
    m.centreY = 0.5 * (m.ymin + m.ymax);
    const double dx = REGION_MARGIN * width;
    const double dy = REGION_MARGIN * height;
    // The corners run counterclockwise from the lower left. A box of 0..10 by 0..4 gives (-0.5,
    // -0.2), (10.5, -0.2), (10.5, 4.2) and (-0.5, 4.2).
    m.regionPolygon = {m.xmin - dx, m.ymin - dy, m.xmax + dx, m.ymin - dy, m.xmax + dx, m.ymax + dy, m.xmin - dx, m.ymax + dy};
    const double c = std::cos(MIN_ANGLE_DEGREES * PI / 180.0);
    // The threshold is the squared cosine of 20 degrees, about 0.883.
    m.angleThreshold = c * c;
    // sqrt((1 + c) / (1 - c)) is the cotangent of 10 degrees, about 5.671, so the factor comes to
    // about 2.722.
    m.offCenterFactor = OFF_CENTER_SCALE * std::sqrt((1.0 + c) / (1.0 - c));
}

void fixCorners(const std::vector<std::array<int, 2>>& starts)
{
    CMeshState& m = g_Mesh;
    std::vector<int> curve;
    for (const std::array<int, 2>& start : starts)
    {
        curve.clear();
        int t = start[0];
        int k = start[1];
        do
        {
            // Collects the starting vertex of each boundary edge in walking order, so neighbours
            // in the list are neighbours on the curve.
            curve.push_back(V(t, Next3(k)));
            int nt = 0;
            int nk = 0;
            NextBoundaryEdge(t, k, nt, nk);
            t = nt;
            k = nk;
        } while ((t != start[0] || k != start[1]) && static_cast<int>(curve.size()) <= m.nb);
        const size_t n = curve.size();
        for (size_t i = 0; i < n; ++i)
        {
            const int v = curve[i];
            const int p = curve[(i + n - 1) % n];
            const int q = curve[(i + 1) % n];
            const double dx = X(q) - X(p);
            const double dy = Y(q) - Y(p);
            const double length2 = dx * dx + dy * dy;
            bool corner = true;
            if (length2 > 0.0)
            {
                const double along = ((X(v) - X(p)) * dx + (Y(v) - Y(p)) * dy) / length2;
                const double distance = std::fabs(Orient(X(p), Y(p), X(q), Y(q), X(v), Y(v))) / std::sqrt(length2);
                // A vertex counts as a straight-through point only if it projects between its two
                // neighbours and lies within the tolerance of their chord. With a width scale of
                // 12, that tolerance is 1.2e-6. A zero-length chord always makes a corner.
                corner = along < 0.0 || along > 1.0 || distance > CORNER_TOLERANCE * m.widthScale;
            }
            // A vertex is listed in the corners once, even if several curves reach it.
            if (corner && !m.fixed[static_cast<size_t>(v)])
            {
                m.fixed[static_cast<size_t>(v)] = 1;
                m.corners.push_back(v);
            }
        }
    }
}

void flagRegion()
{
    CMeshState& m = g_Mesh;
    const int count = static_cast<int>(m.regionPolygon.size() / 2);
    for (int v = 0; v < m.nv; ++v)
    {
        bool inside = false;
        if (count >= 3)
        {
            const double x = X(v);
            const double y = Y(v);
            // An even-odd crossing test counts the polygon edges that a horizontal ray to the
            // right of the vertex crosses.
            for (int i = 0, j = count - 1; i < count; j = i++)
            {
                const double xi = m.regionPolygon[static_cast<size_t>(2 * i)];
                const double yi = m.regionPolygon[static_cast<size_t>(2 * i + 1)];
                const double xj = m.regionPolygon[static_cast<size_t>(2 * j)];
                const double yj = m.regionPolygon[static_cast<size_t>(2 * j + 1)];
                // (yi > y) != (yj > y) rules out horizontal edges, so the division never has a
                // zero denominator.
                if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                    inside = !inside;
            }
        }
        m.region[static_cast<size_t>(v)] = inside ? 1 : 0;
    }
}

void CheckInput(std::span<const CTessVertex> vertices, std::span<const uint16_t> indices)
{
    if (indices.size() % 3 != 0)
        Fail("glmesh2:  Index count %d is not a multiple of 3.\n", static_cast<int>(indices.size()));
    // The vertex limit is 65,536, because every index must fit 16 bits.
    if (vertices.size() > static_cast<size_t>(MAX_MESH_INDEX) + 1)
        Fail("glmesh2:  More than %d vertices; 16-bit indices end at %d.\n", MAX_MESH_INDEX + 1, MAX_MESH_INDEX);
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        const CTessVertex& v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y))
            Fail("glmesh2:  Vertex %d has a coordinate that is not finite.\n", static_cast<int>(i));
    }
    for (size_t t = 0; t * 3 < indices.size(); ++t)
    {
        const uint16_t* tri = &indices[3 * t];
        for (int k = 0; k < 3; ++k)
            if (tri[k] >= vertices.size())
                Fail("glmesh2:  Triangle %d has a vertex index out of range.\n", static_cast<int>(t));
        // A triangle that repeats an index has no area and is refused.
        if (tri[0] == tri[1] || tri[1] == tri[2] || tri[2] == tri[0])
            Fail("glmesh2:  Triangle %d repeats a vertex index.\n", static_cast<int>(t));
    }
}

void glmesh2(std::span<const CTessVertex> vertices, std::span<const uint16_t> indices,
             std::span<CTriMeshBaseOperation* const> operations, std::vector<CTessVertex>& outVertices,
             std::vector<uint16_t>& outIndices)
{
    CMeshState& m = g_Mesh;
    outVertices.clear();
    outIndices.clear();
    // With no triangles the outputs stay empty and nothing is checked.
    if (indices.empty())
        return;
    CheckInput(vertices, indices);

    // 1. Arrays and input.
    const int inputVertices = static_cast<int>(vertices.size());
    const int inputTriangles = static_cast<int>(indices.size() / 3);
    // Example: 100 vertices and 150 triangles give room for 400 vertices, 800 triangles and 1,200
    // edges, with nine ints per triangle slot.
    m.vertexCapacity = 4 * inputVertices;
    m.triangleCapacity = std::max(8 * inputVertices, inputTriangles);
    m.edgeCapacity = std::max(12 * inputVertices, 3 * inputTriangles);
    m.points.resize(static_cast<size_t>(2 * m.vertexCapacity));
    m.texture.resize(static_cast<size_t>(2 * m.vertexCapacity));
    // assign rather than resize, so every slot starts at -1 or 0 whatever the state held before.
    m.vertexTriangle.assign(static_cast<size_t>(m.vertexCapacity), -1);
    m.fixed.assign(static_cast<size_t>(m.vertexCapacity), 0);
    m.region.assign(static_cast<size_t>(m.vertexCapacity), 0);
    m.triangles.resize(static_cast<size_t>(9 * m.triangleCapacity));
    m.edgeTriangle.assign(static_cast<size_t>(m.edgeCapacity), -1);
    m.nv = inputVertices;
    m.nt = inputTriangles;
    for (int v = 0; v < m.nv; ++v)
    {
        X(v) = vertices[static_cast<size_t>(v)].x;
        Y(v) = vertices[static_cast<size_t>(v)].y;
        TU(v) = vertices[static_cast<size_t>(v)].u;
        TV(v) = vertices[static_cast<size_t>(v)].v;
    }
    for (int t = 0; t < m.nt; ++t)
        for (int k = 0; k < 3; ++k)
        {
            V(t, k) = indices[static_cast<size_t>(3 * t + k)];
            // N and E at -1 mean no neighbour and no edge number yet; ConnectTriangles and
            // WalkBoundary depend on that start.
            N(t, k) = -1;
            E(t, k) = -1;
        }

    // 2 to 4. Connectivity, boundary and the counts.
    ConnectTriangles();
    // The order matters: WalkBoundary numbers only the edges ConnectTriangles left unpaired, and
    // CheckCounts needs the totals from both.
    const std::vector<std::array<int, 2>> starts = WalkBoundary();
    CheckCounts();

    // 5. Look-ups and refinement state.
    FillVertexAndEdgeTriangles();
    SetUpRefinement();
    fixCorners(starts);
    flagRegion();

    // 6. The operations.
    for (CTriMeshBaseOperation* operation : operations)
        if (operation)
            operation->Execute();

    // 7. Output.
    if (m.nv > MAX_MESH_INDEX + 1)
        Fail("glmesh2:  More than %d vertices; 16-bit indices end at %d.\n", MAX_MESH_INDEX + 1, MAX_MESH_INDEX);
    // Whatever the input held, output vertices take z 0, w 0 and tag -1; only x, y, u and v come
    // through, narrowed to float.
    outVertices.resize(static_cast<size_t>(m.nv));
    for (int v = 0; v < m.nv; ++v)
    {
        CTessVertex& out = outVertices[static_cast<size_t>(v)];
        out.x = static_cast<float>(X(v));
        out.y = static_cast<float>(Y(v));
        out.z = 0.0f;
        out.w = 0.0f;
        out.tag = -1;
        out.u = static_cast<float>(TU(v));
        out.v = static_cast<float>(TV(v));
    }
    // The vertex check above keeps every index within 16 bits.
    outIndices.resize(static_cast<size_t>(3 * m.nt));
    for (int t = 0; t < m.nt; ++t)
        for (int k = 0; k < 3; ++k)
            outIndices[static_cast<size_t>(3 * t + k)] = static_cast<uint16_t>(V(t, k));
}

} // namespace

// Never returns. It prints the message to standard output and throws it as CException.
void Fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string message = FormatMessage(format, args);
    va_end(args);
    // fputs adds no newline; each message carries its own.
    std::fputs(message.c_str(), stdout);
    std::fflush(stdout);
    // Passing the text through "%s" keeps any "%" inside the message from being read as a format.
    throw CException("%s", message.c_str());
}

void Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::fflush(stdout);
}

void growArrays(int n)
{
    CMeshState& m = g_Mesh;
    try
    {
        // Grows to 10% above n vertices, with twice and three times that many triangles and edges.
        // Capacities never shrink, and the resizes fill only new slots. Example: n = 405 gives 446
        // vertices, at least 892 triangles and at least 1,338 edges.
        const int vertices = std::max(m.vertexCapacity, static_cast<int>(std::ceil(1.1 * n)));
        m.vertexCapacity = vertices;
        m.triangleCapacity = std::max(m.triangleCapacity, 2 * vertices);
        m.edgeCapacity = std::max(m.edgeCapacity, 3 * vertices);
        m.points.resize(static_cast<size_t>(2 * m.vertexCapacity));
        m.texture.resize(static_cast<size_t>(2 * m.vertexCapacity));
        m.vertexTriangle.resize(static_cast<size_t>(m.vertexCapacity), -1);
        m.fixed.resize(static_cast<size_t>(m.vertexCapacity), 0);
        m.region.resize(static_cast<size_t>(m.vertexCapacity), 0);
        m.triangles.resize(static_cast<size_t>(9 * m.triangleCapacity));
        m.edgeTriangle.resize(static_cast<size_t>(m.edgeCapacity), -1);
    }
    catch (const std::bad_alloc&)
    {
        // An allocation failure becomes the no-memory Fail.
        Fail("%s", MESSAGE_NO_MEMORY);
    }
}

void EnsureRoom(int extra)
{
    const CMeshState& m = g_Mesh;
    // Checks the 16-bit limit before growing, so no room is allocated for vertices that could not
    // be indexed.
    if (m.nv + extra > MAX_MESH_INDEX + 1)
        Fail("glmesh2:  More than %d vertices; 16-bit indices end at %d.\n", MAX_MESH_INDEX + 1, MAX_MESH_INDEX);
    if (m.nv + extra > m.vertexCapacity || m.nt + 2 * extra > m.triangleCapacity || m.ne + 3 * extra > m.edgeCapacity)
        growArrays(std::max({m.nv + extra, (m.nt + 2 * extra + 1) / 2, (m.ne + 3 * extra + 2) / 3}));
}

void FreeArrays()
{
    // Moving empty members in frees the arrays without allocating.
    g_Mesh = CMeshState();
}

} // namespace Detail

using namespace Detail;

namespace
{
// One call at a time: other threads wait, and an operation that starts a call of its own fails.
std::mutex g_CallLock;
// Set only while this thread is inside ProcessMesh.
thread_local bool t_bInCall = false;

void RequireCall()
{
    if (!t_bInCall)
        throw CException("CTriMeshBaseOperation::Execute() : FAILED : no mesh is being processed");
}

// Marks the call as running and frees the arrays however it ends.
class CCallScope
{
public:
    // Built after the lock is taken, so the destructor frees the arrays before the lock is
    // released.
    CCallScope() { t_bInCall = true; }
    ~CCallScope()
    {
        FreeArrays();
        t_bInCall = false;
    }
};
} // namespace

void CTriMeshRefineBarycentersOperation::Execute()
{
    // The routines work on g_Mesh, which holds a mesh only during a call, so each operation first
    // checks that a call is running.
    RequireCall();
    refineBarycenters();
}

void CTriMeshDelaunayRefinementOperation::Execute()
{
    RequireCall();
    refineRd();
}

void CTriMeshDelaunayEdgeSwapsOperation::Execute()
{
    RequireCall();
    delaunaySwaps();
}

void CTriMeshVoronoiTessellationOperation::Execute()
{
    RequireCall();
    smoothVertices();
}

void ProcessMesh(std::span<const CTessVertex> vertices, std::span<const uint16_t> indices,
                 std::span<CTriMeshBaseOperation* const> operations, std::vector<CTessVertex>& outVertices,
                 std::vector<uint16_t>& outIndices)
{
    // Checked before locking, since a nested call would otherwise try to lock the mutex this
    // thread already holds.
    if (t_bInCall)
        throw CException("ProcessMesh(...) : FAILED : called from an operation of a running call");
    std::lock_guard<std::mutex> lock(g_CallLock);
    CCallScope scope;
    try
    {
        glmesh2(vertices, indices, operations, outVertices, outIndices);
    }
    catch (const std::bad_alloc&)
    {
        // Both outputs are emptied before Fail turns the allocation failure into the no-memory
        // CException.
        outVertices.clear();
        outIndices.clear();
        Fail("%s", MESSAGE_NO_MEMORY);
    }
    catch (...)
    {
        // Every other exception, including those from Fail, leaves empty outputs and passes on
        // unchanged.
        outVertices.clear();
        outIndices.clear();
        throw;
    }
}

} // namespace TriMesh
} // namespace Geometry
} // namespace Engine
