#pragma once
// The process-wide arrays of the triangle-mesh library and the routines that work on them (private
// to TriMesh*.cpp). Triangles hold nine ints: vertices V0, V1, V2 counter-clockwise, the neighbour
// across the edge opposite each vertex (-1 on the boundary), and that edge's index.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine
{
namespace Geometry
{
namespace TriMesh
{
namespace Detail
{

// A bad triangle waiting for refinement, with its vertices when it was queued.
struct CBadTriangle
{
    int triangle;
    int v[3];
    int shortestEdge;
    double quality;
};

// An edge waiting to be split, with its end vertices when it was queued.
struct CQueuedEdge
{
    int edge;
    int a;
    int b;
};

// First in, first out; the vector keeps its taken entries until the queue runs empty.
class CEdgeQueue
{
public:
    bool empty() const { return m_nHead == m_Items.size(); }
    std::size_t size() const { return m_Items.size() - m_nHead; }
    void push_back(const CQueuedEdge& edge) { m_Items.push_back(edge); }
    CQueuedEdge pop_front()
    {
        const CQueuedEdge edge = m_Items[m_nHead++];
        if (empty())
            clear();
        return edge;
    }
    void clear()
    {
        m_Items.clear();
        m_nHead = 0;
    }

private:
    std::vector<CQueuedEdge> m_Items;
    std::size_t m_nHead = 0;
};

struct CMeshState
{
    int nv = 0; // vertices
    int nt = 0; // triangles
    int ne = 0; // edges
    int nb = 0; // boundary nodes
    int nc = 0; // boundary curves
    int vertexCapacity = 0;
    int triangleCapacity = 0;
    int edgeCapacity = 0;

    std::vector<double> points;       // x, y
    std::vector<double> texture;      // u, v
    std::vector<int> vertexTriangle;  // a triangle holding the vertex; on the boundary one where it starts a boundary edge
    std::vector<int> triangles;       // nine ints each
    std::vector<int> edgeTriangle;    // the larger index of the edge's triangles
    std::vector<int> corners;         // fixed boundary vertices
    std::vector<int> boundary;        // one start vertex per boundary curve
    std::vector<int> work;
    std::vector<uint8_t> fixed;
    std::vector<uint8_t> region;

    // Refinement state.
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    double widthScale = 0, heightScale = 0, centreX = 0, centreY = 0;
    std::vector<double> regionPolygon; // x, y; at most 100 points
    double angleThreshold = 0;         // cos^2 of the smallest good angle
    double offCenterFactor = 0;
    std::vector<CBadTriangle> badTriangles; // heap, worst on top
    CEdgeQueue edgeQueue;
    std::vector<int> rstack; // vertex count at the start of each refinement
    int addedPoints = 0;
    std::vector<int> swapMemory; // edges swapped by the last restoreDelaunay
};

extern CMeshState g_Mesh;

inline int& V(int t, int k) { return g_Mesh.triangles[static_cast<std::size_t>(9 * t + k)]; }
inline int& N(int t, int k) { return g_Mesh.triangles[static_cast<std::size_t>(9 * t + 3 + k)]; }
inline int& E(int t, int k) { return g_Mesh.triangles[static_cast<std::size_t>(9 * t + 6 + k)]; }
inline double& X(int v) { return g_Mesh.points[static_cast<std::size_t>(2 * v)]; }
inline double& Y(int v) { return g_Mesh.points[static_cast<std::size_t>(2 * v + 1)]; }
inline double& TU(int v) { return g_Mesh.texture[static_cast<std::size_t>(2 * v)]; }
inline double& TV(int v) { return g_Mesh.texture[static_cast<std::size_t>(2 * v + 1)]; }
inline int Next3(int k) { return k == 2 ? 0 : k + 1; }
inline int Prev3(int k) { return k == 0 ? 2 : k - 1; }

// Twice the signed area of (a, b, c): positive when counter-clockwise.
double Orient(double ax, double ay, double bx, double by, double cx, double cy);
double OrientVertices(int a, int b, int c);

// Prints the message on the standard output and throws it as Engine::CException; the call's
// guard frees the arrays.
[[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints a diagnostic on the standard output.
void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Room for `extra` more vertices (two triangles and three edges each); grows by growArrays.
void EnsureRoom(int extra);
void growArrays(int n);
void FreeArrays();

// Topology.
int LocalIndex(int t, int v);
int EdgeLocal(int t, int e);
bool IsRegionTriangle(int t);
// The triangles around v, counter-clockwise from vertexTriangle[v]; `boundary` tells whether the
// fan ends at the boundary.
void StarTriangles(int v, std::vector<int>& star, bool& boundary);
bool Adjacent(int a, int b);
// The boundary edge after the one opposite vertex k of triangle t, as (triangle, k); false when
// the rotation does not end.
bool NextBoundaryEdge(int t, int k, int& nextT, int& nextK);

bool swapTest(int a, int b, int p, int q);
// Swaps edge e for the other diagonal of its quadrilateral; `first` is the triangle that keeps the
// vertex opposite e on its side (it becomes (p, a, q) and the other (p, q, b)).
bool swap(int e, int first);
bool swap(int e);
void unswap(const std::vector<int>& swapped);
int insertPoint(int t, double b1, double b2, double b3);
// Splits edge e (ends as they stand in its triangle) at s * first + t * second end; returns the new
// vertex and the index of the half beyond it.
int splitEdge(int e, double s, double t, int& secondHalf);
bool deleteVertex(int v);

struct CFindResult
{
    int result;   // 0 outside (edge crossed), 1 inside, 2 null triangle
    int triangle;
    int edge;
    double b[3];
};
CFindResult trfind(int start, double x, double y);

struct CQuality
{
    double quality;
    int shortestEdge;
    bool bad;
};
CQuality triangleQuality(int t);
bool isEncroached(int e);
void QueueEdge(int e);
int restoreDelaunay(int v, bool requeue);
void offCenter(int t, int shortestEdge, double& x, double& y);
void splitEdges(bool requeue);

void refineBarycenters();
void refineRd();
void delaunaySwaps();
void smoothVertices();

} // namespace Detail
} // namespace TriMesh
} // namespace Geometry
} // namespace Engine
