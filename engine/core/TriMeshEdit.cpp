// The triangle-mesh library's local operations: adjacency walks, edge swaps, point insertion, edge
// splits, vertex deletion, point location and the triangle tests.
#include "engine/core/TriMeshState.h"

#include <algorithm>
#include <cmath>

namespace Engine
{
namespace Geometry
{
namespace TriMesh
{
namespace Detail
{

namespace
{
// Below this the combined sine of the two opposite angles counts as negative (their sum exceeds
// 180 degrees) rather than as round-off.
constexpr double SWAP_TOLERANCE = 2.2e-15;

// Points the side of t that carries edge e at neighbour. A negative t (no triangle across a
// boundary side) or a t that does not carry e leaves everything unchanged.
void ReplaceNeighbour(int t, int e, int neighbour)
{
    if (t < 0)
        return;
    const int k = EdgeLocal(t, e);
    if (k >= 0)
        N(t, k) = neighbour;
}

size_t Index(int i)
{
    return static_cast<size_t>(i);
}

// Fills slot nv and raises the count without growing any array, so callers call EnsureRoom first,
// as insertPoint and splitEdge do.
int NewVertex(double x, double y, double u, double v, bool inRegion)
{
    CMeshState& m = g_Mesh;
    const int n = m.nv++;
    X(n) = x;
    Y(n) = y;
    TU(n) = u;
    TV(n) = v;
    m.fixed[Index(n)] = 0;
    m.region[Index(n)] = inRegion ? 1 : 0;
    // -1 marks a vertex with no triangle yet; StarTriangles and Adjacent give an empty star or
    // false for it until the caller sets a triangle.
    m.vertexTriangle[Index(n)] = -1;
    return n;
}

void SetTriangle(int t, int v0, int v1, int v2)
{
    V(t, 0) = v0;
    V(t, 1) = v1;
    V(t, 2) = v2;
}

// Side k is the side opposite corner k, running from V(t, Next3(k)) to V(t, Prev3(k)). N holds the
// triangle across it (-1 on the boundary) and E holds its edge id.
void SetSide(int t, int k, int neighbour, int edge)
{
    N(t, k) = neighbour;
    E(t, k) = edge;
}

// Moves the last triangle into slot t, which nothing refers to any more.
void RemoveTriangle(int t)
{
    CMeshState& m = g_Mesh;
    const int last = m.nt - 1;
    if (t != last)
    {
        // The whole 9-int record of the last triangle is copied. Its three neighbours still name
        // slot last until the loop below repoints them.
        std::copy_n(&m.triangles[Index(9 * last)], 9, &m.triangles[Index(9 * t)]);
        for (int k = 0; k < 3; ++k)
        {
            const int neighbour = N(t, k);
            const int e = E(t, k);
            // The neighbour's side is found by edge id, so this works even though that side still
            // names last.
            ReplaceNeighbour(neighbour, e, t);
            // edgeTriangle holds the larger of an edge's two triangles, or the only one on the
            // boundary, where neighbour -1 makes max give t.
            m.edgeTriangle[Index(e)] = std::max(t, neighbour);
            if (m.vertexTriangle[Index(V(t, k))] == last)
                m.vertexTriangle[Index(V(t, k))] = t;
        }
    }
    --m.nt;
}

// Moves the last edge into slot e, which nothing refers to any more.
void RemoveEdge(int e)
{
    CMeshState& m = g_Mesh;
    const int last = m.ne - 1;
    if (e != last)
    {
        // edgeTriangle[last] gives one triangle that holds the moved edge and N gives the other,
        // so neither relabel needs a search.
        const int t = m.edgeTriangle[Index(last)];
        const int k = EdgeLocal(t, last);
        E(t, k) = e;
        const int neighbour = N(t, k);
        if (neighbour >= 0)
            E(neighbour, EdgeLocal(neighbour, last)) = e;
        m.edgeTriangle[Index(e)] = t > neighbour ? t : neighbour;
    }
    --m.ne;
}

// Moves the last vertex into slot v, which no triangle uses any more.
void RemoveVertex(int v)
{
    CMeshState& m = g_Mesh;
    const int last = m.nv - 1;
    if (v != last)
    {
        X(v) = X(last);
        Y(v) = Y(last);
        TU(v) = TU(last);
        TV(v) = TV(last);
        m.fixed[Index(v)] = m.fixed[Index(last)];
        m.region[Index(v)] = m.region[Index(last)];
        m.vertexTriangle[Index(v)] = m.vertexTriangle[Index(last)];
        // A vertex id can appear in any triangle, so all nt triangles and both lists are scanned
        // for each removal.
        for (int t = 0; t < m.nt; ++t)
            for (int k = 0; k < 3; ++k)
                if (V(t, k) == last)
                    V(t, k) = v;
        for (int& c : m.corners)
            if (c == last)
                c = v;
        for (int& b : m.boundary)
            if (b == last)
                b = v;
    }
    --m.nv;
}

// A spoke v-w between star triangles (v, wp, w) and (v, w, wn) may be swapped away when the
// quadrilateral is strictly convex and wp, wn are not joined yet.
bool CanRemoveSpoke(int v, int wp, int w, int wn)
{
    // The two orientation tests are the signed areas of the triangles the swap would create, (wp,
    // w, wn) and (v, wp, wn), and both must be positive. Adjacent rules out an existing edge
    // wp-wn, which swap would refuse.
    return wp != wn && OrientVertices(wp, w, wn) > 0.0 && OrientVertices(v, wp, wn) > 0.0 && !Adjacent(wp, wn);
}
} // namespace

double Orient(double ax, double ay, double bx, double by, double cx, double cy)
{
    // Twice the signed area of a, b, c, positive when c lies left of the line from a to b.
    // Example: a=(0,0), b=(1,0), c=(0,1) gives 1·1 − 0·0 = 1, and exchanging b and c gives −1.
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

double OrientVertices(int a, int b, int c)
{
    return Orient(X(a), Y(a), X(b), Y(b), X(c), Y(c));
}

// Linear search of the three corners; returns -1 when v is not a corner of t.
int LocalIndex(int t, int v)
{
    for (int k = 0; k < 3; ++k)
        if (V(t, k) == v)
            return k;
    return -1;
}

// Linear search of the three edge ids; returns -1 when t does not carry e.
int EdgeLocal(int t, int e)
{
    for (int k = 0; k < 3; ++k)
        if (E(t, k) == e)
            return k;
    return -1;
}

bool IsRegionTriangle(int t)
{
    const std::vector<uint8_t>& region = g_Mesh.region;
    return region[Index(V(t, 0))] && region[Index(V(t, 1))] && region[Index(V(t, 2))];
}

void StarTriangles(int v, std::vector<int>& star, bool& boundary)
{
    star.clear();
    boundary = false;
    // The walk starts at vertexTriangle[v] and moves one way only. For a boundary vertex it covers
    // the whole star only when that slot holds the first triangle in this direction, so the edit
    // functions keep it on the triangle holding the same outgoing side.
    const int first = g_Mesh.vertexTriangle[Index(v)];
    if (first < 0)
        return;
    int t = first;
    // Capping the star at nt+1 entries ends the loop on a mesh whose links never lead back to
    // first.
    while (static_cast<int>(star.size()) <= g_Mesh.nt)
    {
        star.push_back(t);
        // Crosses the spoke from v to V(t, Prev3(p)), the side opposite Next3 of v's corner, into
        // the next triangle around v.
        const int next = N(t, Next3(LocalIndex(t, v)));
        if (next < 0)
        {
            boundary = true;
            return;
        }
        if (next == first)
            return;
        t = next;
    }
}

bool Adjacent(int a, int b)
{
    // Walks a's star the same way StarTriangles does and tests both other corners of each
    // triangle. Every neighbour of a is therefore seen whenever the walk covers the star; nt+1
    // steps bound it.
    const int first = g_Mesh.vertexTriangle[Index(a)];
    if (first < 0)
        return false;
    int t = first;
    for (int steps = 0; steps <= g_Mesh.nt; ++steps)
    {
        const int p = LocalIndex(t, a);
        if (V(t, Next3(p)) == b || V(t, Prev3(p)) == b)
            return true;
        const int next = N(t, Next3(p));
        if (next < 0 || next == first)
            return false;
        t = next;
    }
    return false;
}

bool NextBoundaryEdge(int t, int k, int& nextT, int& nextK)
{
    // w is the end of boundary side k at corner Prev3(k). The loop turns around w, crossing w's
    // other side in each triangle, until that side has no neighbour, and returns it as the
    // boundary side that follows. The result is false when the walk exceeds nt steps or meets a
    // triangle without w.
    const int w = V(t, Prev3(k));
    int p = Prev3(k);
    int kk = Prev3(p);
    for (int steps = 0; N(t, kk) != -1; ++steps)
    {
        if (steps > g_Mesh.nt)
            return false;
        t = N(t, kk);
        p = LocalIndex(t, w);
        if (p < 0)
            return false;
        kk = Prev3(p);
    }
    nextT = t;
    nextK = kk;
    return true;
}

bool swapTest(int a, int b, int p, int q)
{
    // Decides whether q lies strictly inside the circle through p, a, b, using the quadrilateral's
    // angles at p and q. Orient gives each sine and the dot product gives each cosine, both scaled
    // by the same positive length product. The sign of sinP·cosQ + cosP·sinQ = sin(P+Q) therefore
    // survives, and a negative value means P+Q exceeds 180 degrees.
    const double sinP = OrientVertices(p, a, b);
    const double cosP = (X(a) - X(p)) * (X(b) - X(p)) + (Y(a) - Y(p)) * (Y(b) - Y(p));
    const double sinQ = OrientVertices(q, b, a);
    const double cosQ = (X(b) - X(q)) * (X(a) - X(q)) + (Y(b) - Y(q)) * (Y(a) - Y(q));
    // When both angles are at most 90 degrees, their sum cannot exceed 180. Example: p=(0,0),
    // a=(1,0), b=(0,1), q=(1,1) gives cosP = cosQ = 0; the four points lie on one circle and the
    // result is false.
    if (cosP >= 0.0 && cosQ >= 0.0)
        return false;
    // When both angles are obtuse, their sum exceeds 180 and the swap is always wanted.
    if (cosP < 0.0 && cosQ < 0.0)
        return true;
    return sinP * cosQ + cosP * sinQ < -SWAP_TOLERANCE;
}

bool swap(int e, int first)
{
    CMeshState& m = g_Mesh;
    const int t1 = first;
    const int k1 = EdgeLocal(t1, e);
    if (k1 < 0)
        return false;
    const int t2 = N(t1, k1);
    if (t2 < 0)
        return false;
    // t1 = (p, a, b) with e = a-b opposite p. t2 holds the same edge in reverse, with q opposite
    // it.
    const int p = V(t1, k1);
    const int a = V(t1, Next3(k1));
    const int b = V(t1, Prev3(k1));
    const int k2 = EdgeLocal(t2, e);
    const int q = V(t2, k2);
    // The swap adds the diagonal p-q. If p and q are already joined, that would duplicate an edge,
    // so the call fails and leaves the mesh unchanged.
    if (Adjacent(p, q))
    {
        Print("swap:  WARNING:  Failed attempt to connect vertices that are already adjacent.\n");
        return false;
    }
    // All four outer sides are read before either triangle is rewritten; each name gives that
    // side's ends.
    const int nBP = N(t1, Next3(k1)), eBP = E(t1, Next3(k1));
    const int nPA = N(t1, Prev3(k1)), ePA = E(t1, Prev3(k1));
    const int nAQ = N(t2, Next3(k2)), eAQ = E(t2, Next3(k2));
    const int nQB = N(t2, Prev3(k2)), eQB = E(t2, Prev3(k2));

    // Edge id e is reused for the new diagonal p-q, so its edgeTriangle entry (the larger of t1
    // and t2) stays valid. ePA stays in t1 and eQB stays in t2; only eAQ and eBP change triangle.
    SetTriangle(t1, p, a, q);
    SetSide(t1, 0, nAQ, eAQ);
    SetSide(t1, 1, t2, e);
    SetSide(t1, 2, nPA, ePA);
    SetTriangle(t2, p, q, b);
    SetSide(t2, 0, nQB, eQB);
    SetSide(t2, 1, nBP, eBP);
    SetSide(t2, 2, t1, e);

    ReplaceNeighbour(nAQ, eAQ, t1);
    ReplaceNeighbour(nBP, eBP, t2);
    m.edgeTriangle[Index(eAQ)] = std::max(t1, nAQ);
    m.edgeTriangle[Index(eBP)] = std::max(t2, nBP);
    // a has left t2 and b has left t1. Each is pointed at the triangle that now holds its old
    // outgoing side (a-q, b-p).
    if (m.vertexTriangle[Index(a)] == t2)
        m.vertexTriangle[Index(a)] = t1;
    if (m.vertexTriangle[Index(b)] == t1)
        m.vertexTriangle[Index(b)] = t2;
    return true;
}

bool swap(int e)
{
    // Uses the triangle stored in edgeTriangle as the first triangle.
    return swap(e, g_Mesh.edgeTriangle[Index(e)]);
}

void unswap(const std::vector<int>& swapped)
{
    // Swapping an edge twice gives its quadrilateral back its first diagonal, so replaying the
    // recorded edges newest first reverses a run of swaps. Each replay finds its triangle through
    // edgeTriangle, which the later swaps kept current.
    for (auto it = swapped.rbegin(); it != swapped.rend(); ++it)
        swap(*it);
}

int insertPoint(int t, double b1, double b2, double b3)
{
    // Splits t into three around a new point whose position and u, v are the sums of corners v0,
    // v1, v2 weighted by b1, b2, b3. Returns the new vertex id.
    EnsureRoom(1);
    CMeshState& m = g_Mesh;
    const int v0 = V(t, 0), v1 = V(t, 1), v2 = V(t, 2);
    const int n0 = N(t, 0), e0 = E(t, 0);
    const int n1 = N(t, 1), e1 = E(t, 1);
    const int n2 = N(t, 2), e2 = E(t, 2);
    const bool inRegion = m.region[Index(v0)] && m.region[Index(v1)] && m.region[Index(v2)];
    const int n = NewVertex(b1 * X(v0) + b2 * X(v1) + b3 * X(v2), b1 * Y(v0) + b2 * Y(v1) + b3 * Y(v2),
                            b1 * TU(v0) + b2 * TU(v1) + b3 * TU(v2), b1 * TV(v0) + b2 * TV(v1) + b3 * TV(v2), inRegion);
    // The two new triangles and three spokes take the highest slots, so t1 and t2 are larger than
    // t. That is why the spokes' edgeTriangle entries below are written without max.
    const int t1 = m.nt++;
    const int t2 = m.nt++;
    const int s0 = m.ne++; // n-v0
    const int s1 = m.ne++; // n-v1
    const int s2 = m.ne++; // n-v2

    // Slot t keeps side v0-v1 (e2, neighbour n2), t1 takes v1-v2 (e0) and t2 takes v2-v0 (e1). The
    // spokes s0, s1, s2 join the three triangles to each other.
    SetTriangle(t, v0, v1, n);
    SetSide(t, 0, t1, s1);
    SetSide(t, 1, t2, s0);
    SetSide(t, 2, n2, e2);
    SetTriangle(t1, v1, v2, n);
    SetSide(t1, 0, t2, s2);
    SetSide(t1, 1, t, s1);
    SetSide(t1, 2, n0, e0);
    SetTriangle(t2, v2, v0, n);
    SetSide(t2, 0, t, s0);
    SetSide(t2, 1, t1, s2);
    SetSide(t2, 2, n1, e1);

    // Only n0 and n1 now face a new triangle. n2 still faces slot t, so e2 needs no update.
    ReplaceNeighbour(n0, e0, t1);
    ReplaceNeighbour(n1, e1, t2);
    m.edgeTriangle[Index(e0)] = std::max(t1, n0);
    m.edgeTriangle[Index(e1)] = std::max(t2, n1);
    m.edgeTriangle[Index(s0)] = t2;
    m.edgeTriangle[Index(s1)] = t1;
    m.edgeTriangle[Index(s2)] = t2;
    m.vertexTriangle[Index(n)] = t;
    // v1 and v2 now reach their old outgoing sides, v1-v2 and v2-v0, through t1 and t2. v0's side
    // v0-v1 stays in t.
    if (m.vertexTriangle[Index(v1)] == t)
        m.vertexTriangle[Index(v1)] = t1;
    if (m.vertexTriangle[Index(v2)] == t)
        m.vertexTriangle[Index(v2)] = t2;
    return n;
}

// Splits edge e at s·a + tw·b, where a and b are its ends as they run in edgeTriangle[e]. Example:
// s = tw = 0.5 gives the midpoint, and s = 0.75, tw = 0.25 gives the point a quarter of the way
// from a. e keeps the half a-mid, and secondHalf receives the id of mid-b.
int splitEdge(int e, double s, double tw, int& secondHalf)
{
    EnsureRoom(1);
    CMeshState& m = g_Mesh;
    // T = (c, a, b) with e = a-b opposite c. U is the triangle across e, or -1 on the boundary.
    const int T = m.edgeTriangle[Index(e)];
    const int k = EdgeLocal(T, e);
    const int c = V(T, k);
    const int a = V(T, Next3(k));
    const int b = V(T, Prev3(k));
    const int U = N(T, k);
    const int nTA = N(T, Next3(k)), eTA = E(T, Next3(k)); // b-c
    const int nTB = N(T, Prev3(k)), eTB = E(T, Prev3(k)); // c-a

    // The new vertex is in the region only when both ends are.
    const int mid = NewVertex(s * X(a) + tw * X(b), s * Y(a) + tw * Y(b), s * TU(a) + tw * TU(b), s * TV(a) + tw * TV(b),
                              m.region[Index(a)] && m.region[Index(b)]);
    const int T2 = m.nt++;
    const int ec = m.ne++; // mid-c
    const int e2 = m.ne++; // mid-b
    secondHalf = e2;

    SetTriangle(T, c, a, mid);
    // The sides across the split edge start as -1 and are linked to U's halves below when U
    // exists; on the boundary they stay -1.
    SetSide(T, 0, -1, e);
    SetSide(T, 1, T2, ec);
    SetSide(T, 2, nTB, eTB);
    SetTriangle(T2, c, mid, b);
    SetSide(T2, 0, -1, e2);
    SetSide(T2, 1, nTA, eTA);
    SetSide(T2, 2, T, ec);
    ReplaceNeighbour(nTA, eTA, T2);
    m.edgeTriangle[Index(eTA)] = std::max(T2, nTA);
    m.edgeTriangle[Index(ec)] = T2;

    // U = (d, b, a) becomes (d, b, mid), and the new U2 = (d, mid, a). T2 then faces U across
    // mid-b (e2), and T faces U2 across a-mid (e).
    if (U >= 0)
    {
        const int kU = EdgeLocal(U, e);
        const int d = V(U, kU);
        const int nUB = N(U, Next3(kU)), eUB = E(U, Next3(kU)); // a-d
        const int nUA = N(U, Prev3(kU)), eUA = E(U, Prev3(kU)); // d-b
        const int U2 = m.nt++;
        const int ed = m.ne++; // mid-d

        SetTriangle(U, d, b, mid);
        SetSide(U, 0, T2, e2);
        SetSide(U, 1, U2, ed);
        SetSide(U, 2, nUA, eUA);
        SetTriangle(U2, d, mid, a);
        SetSide(U2, 0, T, e);
        SetSide(U2, 1, nUB, eUB);
        SetSide(U2, 2, U, ed);
        ReplaceNeighbour(nUB, eUB, U2);
        m.edgeTriangle[Index(eUB)] = std::max(U2, nUB);
        N(T, 0) = U2;
        N(T2, 0) = U;
        m.edgeTriangle[Index(e)] = std::max(T, U2);
        m.edgeTriangle[Index(e2)] = std::max(T2, U);
        m.edgeTriangle[Index(ed)] = U2;
        // In the interior case mid's star walk starts at T. In the boundary case it starts at T2,
        // whose side mid-b is the boundary side leaving mid.
        m.vertexTriangle[Index(mid)] = T;
        if (m.vertexTriangle[Index(a)] == U)
            m.vertexTriangle[Index(a)] = U2;
    }
    else
    {
        m.edgeTriangle[Index(e)] = T;
        m.edgeTriangle[Index(e2)] = T2;
        m.vertexTriangle[Index(mid)] = T2;
        // One boundary side became two, so nb grows by one; deleteVertex lowers it by one when it
        // drops a boundary vertex.
        ++m.nb;
    }
    // In both cases b's outgoing side b-c moved from T to T2.
    if (m.vertexTriangle[Index(b)] == T)
        m.vertexTriangle[Index(b)] = T2;
    return mid;
}

bool deleteVertex(int v)
{
    CMeshState& m = g_Mesh;
    // Fixed vertices, out-of-range ids and meshes of three or fewer vertices are refused. A later
    // false can follow spoke swaps that already happened, since this function does not undo them.
    if (v < 0 || v >= m.nv || m.fixed[Index(v)] || m.nv <= 3)
        return false;
    std::vector<int> star;
    bool boundary = false;
    // Swap spokes away until the star is minimal: three triangles inside, one on the boundary.
    for (;;)
    {
        StarTriangles(v, star, boundary);
        // An interior star of three triangles, or a boundary star of one, can be removed without
        // any new edge.
        const size_t minimal = boundary ? 1 : 3;
        if (star.size() < minimal)
            return false;
        if (star.size() == minimal)
            break;
        // A boundary star of k triangles has k-1 inner spokes, each lying between star[i] and
        // star[i+1]. An interior star has one spoke per triangle and wraps from last to first.
        const size_t spokes = boundary ? star.size() - 1 : star.size();
        bool reduced = false;
        for (size_t i = 0; i < spokes && !reduced; ++i)
        {
            const int ti = star[i];
            const int tj = star[(i + 1) % star.size()];
            const int pi = LocalIndex(ti, v);
            const int wp = V(ti, Next3(pi));
            const int w = V(ti, Prev3(pi));
            const int wn = V(tj, Prev3(LocalIndex(tj, v)));
            // ti = (v, wp, w) and tj = (v, w, wn). Swapping spoke v-w, side E(ti, Next3(pi)),
            // leaves v with one triangle fewer, so each round either shrinks the star or ends with
            // false.
            if (CanRemoveSpoke(v, wp, w, wn))
                reduced = swap(E(ti, Next3(pi)), ti);
        }
        if (!reduced)
            return false;
    }

    int deadTriangles[2] = {-1, -1};
    int deadEdges[3] = {-1, -1, -1};
    if (boundary)
    {
        // t = (v, x, y) is the whole star, and its sides v-x and y-v are boundary sides. Dropping
        // t turns x-y into a boundary side of outer.
        const int t = star[0];
        const int p = LocalIndex(t, v);
        const int x = V(t, Next3(p));
        const int y = V(t, Prev3(p));
        const int outer = N(t, p);
        const int outerEdge = E(t, p);
        if (outer < 0)
            return false; // a lone triangle
        deadTriangles[0] = t;
        deadEdges[0] = E(t, Next3(p));
        deadEdges[1] = E(t, Prev3(p));
        ReplaceNeighbour(outer, outerEdge, -1);
        m.edgeTriangle[Index(outerEdge)] = outer;
        m.vertexTriangle[Index(y)] = outer; // y now starts the boundary edge y-x
        if (m.vertexTriangle[Index(x)] == t)
            m.vertexTriangle[Index(x)] = outer;
        // v leaves the boundary, so list entries naming v pass to x.
        for (int& start : m.boundary)
            if (start == v)
                start = x;
        // Two boundary sides become one.
        --m.nb;
    }
    else
    {
        // In star order t0 = (v, a, b), t1 = (v, b, c) and t2 = (v, c, a). t0 is rewritten as (a,
        // b, c) with the three outer sides, while t1, t2 and the three spokes die.
        const int t0 = star[0], t1 = star[1], t2 = star[2];
        const int p0 = LocalIndex(t0, v), p1 = LocalIndex(t1, v), p2 = LocalIndex(t2, v);
        const int a = V(t0, Next3(p0)), b = V(t0, Prev3(p0)), c = V(t1, Prev3(p1));
        const int n0 = N(t0, p0), e0 = E(t0, p0); // a-b
        const int n1 = N(t1, p1), e1 = E(t1, p1); // b-c
        const int n2 = N(t2, p2), e2 = E(t2, p2); // c-a
        deadTriangles[0] = t1;
        deadTriangles[1] = t2;
        deadEdges[0] = E(t0, Next3(p0));
        deadEdges[1] = E(t0, Prev3(p0));
        deadEdges[2] = E(t1, Next3(p1));
        SetTriangle(t0, a, b, c);
        SetSide(t0, 0, n1, e1);
        SetSide(t0, 1, n2, e2);
        SetSide(t0, 2, n0, e0);
        ReplaceNeighbour(n1, e1, t0);
        ReplaceNeighbour(n2, e2, t0);
        m.edgeTriangle[Index(e1)] = std::max(t0, n1);
        m.edgeTriangle[Index(e2)] = std::max(t0, n2);
        // Any corner whose star started in a dead triangle moves to t0, which now holds all three
        // outer sides.
        for (int corner : {a, b, c})
        {
            int& vt = m.vertexTriangle[Index(corner)];
            if (vt == t1 || vt == t2)
                vt = t0;
        }
    }

    // Removing from the highest slot down never moves a dead slot into a live one. Example: with
    // dead triangles 3 and 5 and nt = 6, slot 5 goes by a plain decrement, then slot 4 moves into
    // 3.
    std::sort(std::begin(deadTriangles), std::end(deadTriangles), std::greater<int>());
    for (int t : deadTriangles)
        if (t >= 0)
            RemoveTriangle(t);
    std::sort(std::begin(deadEdges), std::end(deadEdges), std::greater<int>());
    for (int e : deadEdges)
        if (e >= 0)
            RemoveEdge(e);
    // By now v is a corner of no triangle, which RemoveVertex requires.
    RemoveVertex(v);
    return true;
}

CFindResult trfind(int start, double x, double y)
{
    const CMeshState& m = g_Mesh;
    // Result codes as used here: 1 means found, with barycentric weights in b. 0 means the point
    // lies beyond boundary side found.edge of found.triangle. 2 means a null result. The defaults
    // are 2 with equal weights.
    CFindResult found = {2, start, -1, {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0}};
    int t = start;
    // entered stays -1 in the first triangle, so all three sides are tested there. After that the
    // entry side is never retested.
    int entered = -1; // the local index opposite the edge the walk came in through
    // A walk through a mesh that is not Delaunay could circle; it is given up as a null result.
    for (int steps = 0; steps <= 4 * m.nt + 4; ++steps)
    {
        double o[3];
        // o[k] is twice the signed area of side k with the point; a negative value means the point
        // lies beyond that side.
        for (int k = 0; k < 3; ++k)
            o[k] = Orient(X(V(t, Next3(k))), Y(V(t, Next3(k))), X(V(t, Prev3(k))), Y(V(t, Prev3(k))), x, y);
        int exit = -1;
        if (entered < 0)
        {
            for (int k = 0; k < 3 && exit < 0; ++k)
                if (o[k] < 0.0)
                    exit = k;
        }
        else
        {
            // The line from the entry edge's end through the apex tells which side to test first.
            const int first = Prev3(entered);
            const int second = Next3(entered);
            // The walk exits across the first side with the point beyond it. A point lying on a
            // side (o = 0) stays in this triangle.
            if (o[first] < 0.0)
                exit = first;
            else if (o[second] < 0.0)
                exit = second;
        }
        if (exit < 0)
        {
            found.triangle = t;
            const double sum = o[0] + o[1] + o[2];
            // The three o values always sum to twice t's own area, so a zero sum means t is
            // degenerate and no weights can be formed.
            if (sum == 0.0)
            {
                Print("\n  trfind:  insertion at barycenter of null triangle %d.\n", t);
                found.result = 2;
                return found;
            }
            found.result = 1;
            // Example: t = (0,0), (1,0), (0,1) and point (0.25, 0.25) give o = 0.5, 0.25, 0.25
            // with sum 1, so b = (0.5, 0.25, 0.25). Applying these weights to the corners gives
            // the point back.
            for (int k = 0; k < 3; ++k)
                found.b[k] = o[k] / sum;
            return found;
        }
        // The point lies beyond a boundary side, so it is outside the mesh there.
        const int next = N(t, exit);
        if (next < 0)
        {
            found.result = 0;
            found.triangle = t;
            found.edge = E(t, exit);
            return found;
        }
        entered = EdgeLocal(next, E(t, exit));
        t = next;
    }
    // Reached only when the step limit runs out.
    found.result = 2;
    return found;
}

CQuality triangleQuality(int t)
{
    const CMeshState& m = g_Mesh;
    double length2[3];
    // length2[k] is the squared length of the side opposite corner k, so shortestEdge is a corner
    // index naming the side across from it.
    for (int k = 0; k < 3; ++k)
    {
        const int a = V(t, Next3(k));
        const int b = V(t, Prev3(k));
        const double dx = X(b) - X(a);
        const double dy = Y(b) - Y(a);
        length2[k] = dx * dx + dy * dy;
    }
    CQuality q = {0.0, 0, false};
    for (int k = 1; k < 3; ++k)
        if (length2[k] < length2[q.shortestEdge])
            q.shortestEdge = k;
    // A zero-length side always marks the triangle bad with the worst quality, even at an outline
    // corner.
    if (length2[0] == 0.0 || length2[1] == 0.0 || length2[2] == 0.0)
    {
        q.quality = 1.0;
        q.bad = true;
        return q;
    }
    int worst = 0;
    for (int k = 0; k < 3; ++k)
    {
        const int apex = V(t, k);
        const int a = V(t, Next3(k));
        const int b = V(t, Prev3(k));
        const double dot = (X(a) - X(apex)) * (X(b) - X(apex)) + (Y(a) - Y(apex)) * (Y(b) - Y(apex));
        // Gives the squared cosine at corner k from the two sides meeting there, capped at 1
        // against round-off. It is 0 for a right angle and near 1 for angles near 0 or 180
        // degrees; an equilateral triangle gives 0.25 at every corner.
        const double cos2 = std::min(dot * dot / (length2[Next3(k)] * length2[Prev3(k)]), 1.0);
        // Keeps the largest value, so quality describes the worst angle and worst holds its
        // corner.
        if (k == 0 || cos2 > q.quality)
        {
            q.quality = cos2;
            worst = k;
        }
    }
    // A corner of the outline (both edges at the angle on the boundary) cannot be improved.
    const bool outlineCorner = N(t, Next3(worst)) < 0 && N(t, Prev3(worst)) < 0;
    q.bad = q.quality > m.angleThreshold && !outlineCorner;
    return q;
}

bool isEncroached(int e)
{
    // Tests only the corner opposite e in edgeTriangle[e], which is the single triangle of a
    // boundary edge. A non-positive dot product means the angle there is at least 90 degrees, so
    // that corner lies in or on the circle with e as diameter.
    const int t = g_Mesh.edgeTriangle[Index(e)];
    const int k = EdgeLocal(t, e);
    const int c = V(t, k);
    const int a = V(t, Next3(k));
    const int b = V(t, Prev3(k));
    return (X(a) - X(c)) * (X(b) - X(c)) + (Y(a) - Y(c)) * (Y(b) - Y(c)) <= 0.0;
}

} // namespace Detail
} // namespace TriMesh
} // namespace Geometry
} // namespace Engine
