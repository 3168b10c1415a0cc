// The triangle-mesh library's passes: barycentre insertion, Delaunay refinement, edge swaps and
// smoothing.
#include "engine/core/TriMeshState.h"

#include <algorithm>
#include <cmath>
#include <new>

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
// A refinement adds no further point once it has added this many.
constexpr int MAX_ADDED_POINTS = 300;
// The most sweeps delaunaySwaps makes over its edge list; it stops earlier after a sweep with no
// swap.
constexpr int DELAUNAY_PASSES = 4;
// A smoothed vertex must stay this far inside its star (cross product against every star edge).
constexpr double STAR_MARGIN = 0.0001;
// Boundary neighbours closer than this (times the width scale) leave a boundary vertex alone.
constexpr double MIN_BOUNDARY_SPAN = 0.001;

size_t Index(int i)
{
    return static_cast<size_t>(i);
}

// Worst (largest squared cosine) on top.
bool HeapOrder(const CBadTriangle& a, const CBadTriangle& b)
{
    return a.quality < b.quality;
}

void PushBad(const CBadTriangle& record)
{
    std::vector<CBadTriangle>& heap = g_Mesh.badTriangles;
    if (heap.size() == heap.capacity())
        heap.reserve(std::max<size_t>(heap.capacity() * 2, 16));
    heap.push_back(record);
    std::push_heap(heap.begin(), heap.end(), HeapOrder);
}

CBadTriangle PopWorst()
{
    std::vector<CBadTriangle>& heap = g_Mesh.badTriangles;
    // The heap must not be empty. pop_heap moves the worst record to the back, where it is copied
    // and dropped.
    std::pop_heap(heap.begin(), heap.end(), HeapOrder);
    const CBadTriangle record = heap.back();
    heap.pop_back();
    return record;
}

// Queues the triangle when it is bad.
void QueueIfBad(int t)
{
    const CQuality q = triangleQuality(t);
    if (q.bad)
        PushBad({t, {V(t, 0), V(t, 1), V(t, 2)}, q.shortestEdge, q.quality});
}

bool StillSame(const CBadTriangle& record)
{
    const int t = record.triangle;
    // Swaps, splits and removals rewrite or move slots. A popped record is therefore used only if
    // its slot still exists and holds the same corners in the same order.
    return t >= 0 && t < g_Mesh.nt && V(t, 0) == record.v[0] && V(t, 1) == record.v[1] && V(t, 2) == record.v[2];
}

void PushRefinementLevel()
{
    try
    {
        // Records the vertex count at the start of a refinement pass; a failed allocation is
        // reported through Fail.
        g_Mesh.rstack.push_back(g_Mesh.nv);
    }
    catch (const std::bad_alloc&)
    {
        Fail("glmesh2:  Unable to allocate sufficient memory for rstack.\n");
    }
}

// The ends of edge e as they stand in its triangle.
void EdgeEnds(int e, int& a, int& b)
{
    // The ends follow the orientation in edgeTriangle[e], so the same edge can report them in
    // either order after the mesh changes.
    const int t = g_Mesh.edgeTriangle[Index(e)];
    const int k = EdgeLocal(t, e);
    a = V(t, Next3(k));
    b = V(t, Prev3(k));
}

// The triangle beside boundary edge e has another boundary edge at one of e's ends (an outline
// corner): returns 0 for the first end, 1 for the second, -1 for neither.
int CornerEnd(int e)
{
    // t = (c, a, b) with e running from a to b. The side opposite Prev3(k) meets e at a, and the
    // side opposite Next3(k) meets it at b. When both are boundary sides, a wins.
    const int t = g_Mesh.edgeTriangle[Index(e)];
    const int k = EdgeLocal(t, e);
    if (N(t, Prev3(k)) < 0)
        return 0; // the edge into the first end
    if (N(t, Next3(k)) < 0)
        return 1; // the edge out of the second end
    return -1;
}
} // namespace

void QueueEdge(int e)
{
    int a = 0;
    int b = 0;
    EdgeEnds(e, a, b);
    // The ends are stored with the id because swaps reuse edge ids and RemoveEdge relabels them.
    // splitEdges skips an entry whose id no longer joins these two vertices.
    g_Mesh.edgeQueue.push_back({e, a, b});
}

int restoreDelaunay(int v, bool requeue)
{
    CMeshState& m = g_Mesh;
    // Walks v's star as StarTriangles does, examining the side opposite v in each triangle.
    const int start = m.vertexTriangle[Index(v)];
    if (start < 0)
        return 0;
    int swaps = 0;
    int t = start;
    // Every swap adds a triangle to the star; the limit only guards against a broken mesh.
    for (int steps = 0; steps <= 4 * m.nt + 16; ++steps)
    {
        const int p = LocalIndex(t, v);
        const int e = E(t, p);
        const int neighbour = N(t, p);
        const int a = V(t, Next3(p));
        const int b = V(t, Prev3(p));
        if (neighbour < 0)
        {
            // A boundary side with both ends in the region and v inside its diametral circle is
            // queued for splitting rather than swapped.
            if (m.region[Index(a)] && m.region[Index(b)] && isEncroached(e))
                QueueEdge(e);
        }
        else
        {
            const int q = V(neighbour, EdgeLocal(neighbour, e));
            // swap(e, t) keeps v in slot t as (v, a, q), so continuing without moving on tests t's
            // new opposite side a-q. Each swap is recorded in swapMemory so that unswap can
            // reverse it.
            if (swapTest(a, b, v, q) && swap(e, t))
            {
                m.swapMemory.push_back(e);
                ++swaps;
                continue; // the same triangle, now with a new opposite edge
            }
        }
        // With requeue set, each star triangle is checked for quality once its opposite side needs
        // no swap.
        if (requeue && IsRegionTriangle(t))
            QueueIfBad(t);
        const int next = N(t, Next3(p));
        if (next < 0 || next == start)
            break;
        t = next;
    }
    return swaps;
}

// Picks the point to insert for triangle t from its shortest side PQ, which lies opposite corner
// r. The candidate is the point on PQ's bisector at offCenterFactor·|PQ| from the midpoint; the
// circumcentre is used instead when it is no farther from P. Example: P=(0,0), Q=(2,0) and factor
// f give midpoint (1,0), length 2 and off-centre point (1, 2f).
void offCenter(int t, int shortestEdge, double& x, double& y)
{
    const CMeshState& m = g_Mesh;
    const int r = V(t, shortestEdge);
    const int p = V(t, Next3(shortestEdge));
    const int q = V(t, Prev3(shortestEdge));
    const double mx = 0.5 * (X(p) + X(q));
    const double my = 0.5 * (Y(p) + Y(q));
    const double dx = X(q) - X(p);
    const double dy = Y(q) - Y(p);
    const double length = std::sqrt(dx * dx + dy * dy);
    // The point on the bisector at the off-centre distance, on the triangle's side of PQ.
    const double distance = m.offCenterFactor * length;
    // (-dy, dx)/length points left of P to Q, the side where r lies when the area below is
    // positive. A zero-length side leaves the point at the midpoint.
    const double ox = length > 0.0 ? mx - dy / length * distance : mx;
    const double oy = length > 0.0 ? my + dx / length * distance : my;
    const double area2 = OrientVertices(r, p, q);
    // d below is twice this area, so a non-positive area keeps the off-centre point and skips the
    // circumcentre division.
    if (area2 <= 0.0)
    {
        Print("\n  offCenter:  triangle %d has non-positive signed area.\n", t);
        x = ox;
        y = oy;
        return;
    }
    const double ax = X(q) - X(p), ay = Y(q) - Y(p);
    const double bx = X(r) - X(p), by = Y(r) - Y(p);
    const double a2 = ax * ax + ay * ay;
    const double b2 = bx * bx + by * by;
    const double d = 2.0 * (ax * by - ay * bx);
    // The circumcentre of P, Q, R offset from P, with A = Q − P and B = R − P.
    const double cx = X(p) + (by * a2 - ay * b2) / d;
    const double cy = Y(p) + (ax * b2 - bx * a2) / d;
    const double circumDistance2 = (cx - X(p)) * (cx - X(p)) + (cy - Y(p)) * (cy - Y(p));
    const double offDistance2 = (ox - X(p)) * (ox - X(p)) + (oy - Y(p)) * (oy - Y(p));
    // Both points lie on PQ's bisector, so comparing their squared distances to P compares their
    // distances from the midpoint.
    if (circumDistance2 > offDistance2)
    {
        x = ox;
        y = oy;
    }
    else
    {
        x = cx;
        y = cy;
    }
}

void splitEdges(bool requeue)
{
    CMeshState& m = g_Mesh;
    while (!m.edgeQueue.empty() && m.addedPoints < MAX_ADDED_POINTS)
    {
        const CQueuedEdge queued = m.edgeQueue.pop_front();
        // Stale entries are skipped: an id at or past ne, or an edge whose ends differ from those
        // recorded in either order.
        if (queued.edge < 0 || queued.edge >= m.ne)
            continue;
        int a = 0;
        int b = 0;
        EdgeEnds(queued.edge, a, b);
        if (!((a == queued.a && b == queued.b) || (a == queued.b && b == queued.a)))
            continue;
        EnsureRoom(1);

        double s = 0.5;
        double t = 0.5;
        const int corner = CornerEnd(queued.edge);
        const double dx = X(b) - X(a);
        const double dy = Y(b) - Y(a);
        const double length = std::sqrt(dx * dx + dy * dy);
        const double h = 0.5 * length;
        // Example: length 3 gives h = 1.5 and power = 1. Since h is not above 1.5, the split lies
        // 1 from the corner, so fromCorner = 1/3; with corner 0 this gives t = 1/3 and s = 2/3.
        // Length 3.2 gives h = 1.6 > 1.5, a distance of 2 and fromCorner = 0.625.
        if (corner >= 0 && h > 0.0 && std::isfinite(h))
        {
            // Splits near an outline corner fall at powers of two from it, so that splits of the
            // two edges at the corner meet on common circles.
            const double power = std::ldexp(1.0, std::ilogb(h));
            const double fromCorner = (h > 1.5 * power ? 2.0 * power : power) / length;
            t = corner == 0 ? fromCorner : 1.0 - fromCorner;
            s = 1.0 - t;
        }
        int secondHalf = -1;
        const int mid = splitEdge(queued.edge, s, t, secondHalf);
        ++m.addedPoints;
        // Restoring Delaunay around the new point may queue more boundary edges and, with requeue,
        // bad triangles.
        restoreDelaunay(mid, requeue);
        // The original id now holds the half a-mid and secondHalf holds mid-b; each is retested
        // against the reshaped mesh.
        for (int half : {queued.edge, secondHalf})
            if (isEncroached(half))
                QueueEdge(half);
    }
}

void refineBarycenters()
{
    CMeshState& m = g_Mesh;
    PushRefinementLevel();
    int count = 0;
    for (int t = 0; t < m.nt; ++t)
        if (IsRegionTriangle(t))
            ++count;
    // Room for one new vertex per region triangle is requested at once.
    EnsureRoom(count);
    // nt is captured first, so the triangles insertPoint appends are never split again, and each
    // slot t is visited once.
    const int triangles = m.nt;
    for (int t = 0; t < triangles; ++t)
        if (IsRegionTriangle(t))
            insertPoint(t, 1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0);
}

void delaunaySwaps()
{
    CMeshState& m = g_Mesh;
    m.work.clear();
    // Each interior edge between two region triangles is listed once, from its lower-numbered
    // triangle.
    for (int t = 0; t < m.nt; ++t)
        for (int k = 0; k < 3; ++k)
        {
            const int neighbour = N(t, k);
            if (neighbour > t && IsRegionTriangle(t) && IsRegionTriangle(neighbour))
                m.work.push_back(E(t, k));
        }
    for (int pass = 0; pass < DELAUNAY_PASSES; ++pass)
    {
        int swapped = 0;
        for (int e : m.work)
        {
            // Swaps keep edge ids but change which triangles hold them, so each edge's triangles
            // are looked up afresh on every sweep.
            const int t1 = m.edgeTriangle[Index(e)];
            const int k1 = EdgeLocal(t1, e);
            const int t2 = N(t1, k1);
            if (t2 < 0)
                continue;
            const int q = V(t2, EdgeLocal(t2, e));
            // The same test as restoreDelaunay uses, with t1's corner opposite e as p.
            if (swapTest(V(t1, Next3(k1)), V(t1, Prev3(k1)), V(t1, k1), q) && swap(e, t1))
                ++swapped;
        }
        if (swapped == 0)
            break;
    }
}

void smoothVertices()
{
    CMeshState& m = g_Mesh;
    std::vector<int> star;
    std::vector<int> ring;
    // Vertices are moved in place in id order, so later vertices see the new positions of earlier
    // ones; fixed and non-region vertices stay put.
    for (int v = 0; v < m.nv; ++v)
    {
        if (!m.region[Index(v)] || m.fixed[Index(v)])
            continue;
        bool boundary = false;
        StarTriangles(v, star, boundary);
        if (star.empty())
            continue;
        ring.clear();
        // ring lists v's neighbours in walk order. For a boundary vertex the last triangle's other
        // neighbour is appended, so front and back are the two boundary neighbours.
        for (int t : star)
            ring.push_back(V(t, Next3(LocalIndex(t, v))));
        if (boundary)
        {
            const int last = star.back();
            ring.push_back(V(last, Prev3(LocalIndex(last, v))));
        }

        double x;
        double y;
        double u;
        double w;
        if (boundary)
        {
            // Along the boundary: the midpoint of the two boundary neighbours.
            const int next = ring.front();
            const int previous = ring.back();
            const double dx = X(next) - X(previous);
            const double dy = Y(next) - Y(previous);
            if (std::sqrt(dx * dx + dy * dy) < MIN_BOUNDARY_SPAN * m.widthScale)
                continue;
            x = 0.5 * (X(next) + X(previous));
            y = 0.5 * (Y(next) + Y(previous));
            u = 0.5 * (TU(next) + TU(previous));
            w = 0.5 * (TV(next) + TV(previous));
        }
        else
        {
            // The area-weighted centroid of the star polygon, summed over the fan from v; u and v
            // take the same weights.
            double area = 0.0;
            double sx = 0.0, sy = 0.0, su = 0.0, sv = 0.0;
            const size_t n = ring.size();
            for (size_t i = 0; i < n; ++i)
            {
                const int a = ring[i];
                const int b = ring[(i + 1) % n];
                // Each fan triangle (v, a, b) adds its centroid (v + a + b)/3 weighted by its
                // doubled area, so dividing the sums by 3·area gives the star polygon's centroid.
                const double part = OrientVertices(v, a, b);
                area += part;
                sx += part * (X(v) + X(a) + X(b));
                sy += part * (Y(v) + Y(a) + Y(b));
                su += part * (TU(v) + TU(a) + TU(b));
                sv += part * (TV(v) + TV(a) + TV(b));
            }
            if (area == 0.0)
                continue;
            x = sx / (3.0 * area);
            y = sy / (3.0 * area);
            u = su / (3.0 * area);
            w = sv / (3.0 * area);
        }

        // A boundary ring has no closing edge from back to front.
        const size_t edges = boundary ? ring.size() - 1 : ring.size();
        bool inside = true;
        // With more than two ring edges, the new position must lie at least STAR_MARGIN left of
        // every ring edge. The margin is measured as an Orient value, which is twice an area
        // rather than a distance.
        if (edges > 2)
        {
            for (size_t i = 0; i < edges && inside; ++i)
            {
                const int a = ring[i];
                const int b = ring[(i + 1) % ring.size()];
                inside = Orient(X(a), Y(a), X(b), Y(b), x, y) >= STAR_MARGIN;
            }
        }
        if (!inside)
            continue;
        X(v) = x;
        Y(v) = y;
        TU(v) = u;
        TV(v) = w;
    }
}

void refineRd()
{
    CMeshState& m = g_Mesh;
    PushRefinementLevel();
    m.addedPoints = 0;
    // The pass first swaps region edges to Delaunay and then splits encroached boundary edges.
    // After that it inserts the off-centre points of the worst triangles one at a time.
    delaunaySwaps();
    m.edgeQueue.clear();

    // Encroached boundary edges first.
    for (int t = 0; t < m.nt; ++t)
        for (int k = 0; k < 3; ++k)
            if (N(t, k) < 0 && m.region[Index(V(t, Next3(k)))] && m.region[Index(V(t, Prev3(k)))] && isEncroached(E(t, k)))
                QueueEdge(E(t, k));
    splitEdges(false);
    if (!m.edgeQueue.empty())
        Print("\n  splitEdges aborted with neq = %d\n", static_cast<int>(m.edgeQueue.size()));

    m.badTriangles.clear();
    m.badTriangles.reserve(Index(m.nt));
    for (int t = 0; t < m.nt; ++t)
        if (IsRegionTriangle(t))
            QueueIfBad(t);

    while (!m.badTriangles.empty() && m.addedPoints <= MAX_ADDED_POINTS)
    {
        const CBadTriangle worst = PopWorst();
        if (!StillSame(worst))
            continue;
        double x = 0.0;
        double y = 0.0;
        offCenter(worst.triangle, worst.shortestEdge, x, y);
        // The point is located by walking from the bad triangle itself.
        const CFindResult found = trfind(worst.triangle, x, y);
        if (found.result == 1)
        {
            // Any negative weight stops refinement, and so does a NaN, which fails every
            // comparison.
            if (!(found.b[0] >= 0.0 && found.b[1] >= 0.0 && found.b[2] >= 0.0))
            {
                Print("\n  trfind:  b1 = %e, b2 = %e, b3 = %e\n", found.b[0], found.b[1], found.b[2]);
                break;
            }
            EnsureRoom(1);
            const size_t queuedBefore = m.edgeQueue.size();
            const int v = insertPoint(found.triangle, found.b[0], found.b[1], found.b[2]);
            ++m.addedPoints;
            // Cleared so that swapMemory holds only this insertion's swaps.
            m.swapMemory.clear();
            restoreDelaunay(v, false);
            // restoreDelaunay adds to edgeQueue only for encroached boundary sides, so growth
            // means the new point encroaches.
            if (m.edgeQueue.size() > queuedBefore)
            {
                // The new point encroaches on the boundary: take it back and split the edges.
                unswap(m.swapMemory);
                m.swapMemory.clear();
                // After unswap the new vertex again has the three triangles insertPoint made, the
                // interior case deleteVertex handles; a failure here is fatal.
                if (!deleteVertex(v))
                    Fail("glmesh2:  Failure to reverse a vertex insertion in refineRd.\n");
                --m.addedPoints;
            }
            else
                restoreDelaunay(v, true);
        }
        else if (found.result == 2)
            break;
        else
            QueueEdge(found.edge);

        // The worst triangle is pushed back so it can be retried after the splits, and StillSame
        // drops it if a split changed it. The splits run with requeue so that new bad triangles
        // enter the heap.
        if (!m.edgeQueue.empty())
        {
            PushBad(worst);
            splitEdges(true);
            if (!m.edgeQueue.empty())
            {
                Print("\n  splitEdges aborted with neq = %d\n", static_cast<int>(m.edgeQueue.size()));
                break;
            }
        }
    }
    // A non-empty queue here means the point budget or a stop in the loop ended the pass.
    if (!m.edgeQueue.empty() || !m.badTriangles.empty())
        Print("\n  refineRd aborted with neq = %d, ntq = %d\n", static_cast<int>(m.edgeQueue.size()),
              static_cast<int>(m.badTriangles.size()));
}

} // namespace Detail
} // namespace TriMesh
} // namespace Geometry
} // namespace Engine
