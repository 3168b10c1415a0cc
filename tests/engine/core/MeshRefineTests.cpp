/*
 * Tests ProcessMesh, which applies a list of triangle-mesh operations (barycentre splits, Delaunay
 * refinement, Delaunay edge swaps, smoothing) to vertices with 16-bit indices and returns a new
 * mesh. Helpers build meshes by hand, as grids or from outlines triangulated by CTessellation, run
 * operation strings through RunQuiet, and capture the text the library prints on stdout.
 * ExpectValidDisk checks a result as a counter-clockwise planar disk of the input's area. Faulty
 * inputs are expected to throw Engine::CException with a message also printed, and
 * FirstFaultByPairs gives the first connecting fault by brute force to compare against. Later
 * tests cover the 300-point refinement cap, the 65535 index limit, recovery after a throw and
 * refusal of nested calls.
 */
#include "engine/core/Exception.h"
#include "engine/core/Tessellation.h"
#include "engine/core/TriMesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace Engine::Geometry;
using namespace Engine::Geometry::TriMesh;

namespace
{
// The library's messages, compared whole, newlines included.
const char* const SAME_EDGE = "glmesh2:  Two or more triangles have the same pair of adjacent vertex indices.\n";
const char* const BOTH_ORDERS = "glmesh2:  The same triple of vertex indices occurs\n with both cyclical orderings.\n";
const char* const DUPLICATE = "glmesh2:  Duplicate vertex index triples.\n";
constexpr double PI = 3.14159265358979323846;

// Vertices plus a flat list of index triples, the form ProcessMesh takes and returns.
struct CMesh
{
    std::vector<CTessVertex> vertices;
    std::vector<uint16_t> indices;
};

// u and v start equal to x and y, so tests can check that texture coordinates are interpolated
// like positions.
CTessVertex Vertex(double x, double y)
{
    CTessVertex v;
    v.x = static_cast<float>(x);
    v.y = static_cast<float>(y);
    v.u = v.x;
    v.v = v.y;
    return v;
}

CMesh Make(const std::vector<std::array<double, 2>>& points, const std::vector<std::array<int, 3>>& triangles)
{
    CMesh mesh;
    for (const auto& p : points)
        mesh.vertices.push_back(Vertex(p[0], p[1]));
    for (const auto& t : triangles)
        for (int i : t)
            mesh.indices.push_back(static_cast<uint16_t>(i));
    return mesh;
}

// cols x rows squares of the given size, each split into two counter-clockwise triangles.
CMesh Grid(int cols, int rows, double size)
{
    CMesh mesh;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= cols; ++x)
            mesh.vertices.push_back(Vertex(x * size, y * size));
    // Vertex (x, y) sits at y * (cols + 1) + x; with cols = 2, vertex (1, 1) is index 4.
    auto at = [cols](int x, int y) { return static_cast<uint16_t>(y * (cols + 1) + x); };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
        {
            // Each square is cut along its (x, y) to (x + 1, y + 1) diagonal into two
            // counter-clockwise triangles.
            mesh.indices.insert(mesh.indices.end(), {at(x, y), at(x + 1, y), at(x + 1, y + 1)});
            mesh.indices.insert(mesh.indices.end(), {at(x, y), at(x + 1, y + 1), at(x, y + 1)});
        }
    return mesh;
}

// The outline triangulated by the tessellator, as the spline modifiers do it.
CMesh FromOutline(const std::vector<CVector3>& outline)
{
    CTessellation tessellation;
    tessellation.Init();
    tessellation.TessellateContour(outline);
    tessellation.DeleteTessellator();
    // Drops vertices no triangle uses, which ProcessMesh would otherwise reject as inconsistent
    // counts.
    tessellation.RemoveUnusedVertices();
    CMesh mesh;
    mesh.vertices = tessellation.GetVertices();
    mesh.indices = tessellation.GetIndices();
    for (CTessVertex& v : mesh.vertices)
    {
        v.u = v.x;
        v.v = v.y;
    }
    return mesh;
}

// A star-shaped outline with random radii around the origin.
std::vector<CVector3> RandomStar(std::mt19937& random, int points, double radius)
{
    // Radii range from 0.45 to 1.0 times radius at evenly spaced angles, so the outline never
    // crosses itself and is star-shaped about the origin.
    std::uniform_real_distribution<double> spread(0.45, 1.0);
    std::vector<CVector3> outline;
    for (int i = 0; i < points; ++i)
    {
        const double angle = 2.0 * PI * i / points;
        const double r = radius * spread(random);
        outline.push_back(CVector3(static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle)), 0.0f));
    }
    return outline;
}

// Operations by letter: B barycentres, R Delaunay refinement, S edge swaps, V smoothing.
CMesh RunQuiet(const CMesh& input, const std::string& operations)
{
    // owned keeps the operations alive through the call; list holds the raw pointers ProcessMesh
    // takes. Any letter other than B, R or S gives a smoothing operation.
    std::vector<std::unique_ptr<CTriMeshBaseOperation>> owned;
    std::vector<CTriMeshBaseOperation*> list;
    for (char c : operations)
    {
        if (c == 'B')
            owned.push_back(std::make_unique<CTriMeshRefineBarycentersOperation>());
        else if (c == 'R')
            owned.push_back(std::make_unique<CTriMeshDelaunayRefinementOperation>());
        else if (c == 'S')
            owned.push_back(std::make_unique<CTriMeshDelaunayEdgeSwapsOperation>());
        else
            owned.push_back(std::make_unique<CTriMeshVoronoiTessellationOperation>());
        list.push_back(owned.back().get());
    }
    CMesh out;
    ProcessMesh(input.vertices, input.indices, list, out.vertices, out.indices);
    return out;
}

// Runs and returns what was printed.
std::string RunPrinting(const CMesh& input, const std::string& operations, CMesh* out = nullptr)
{
    testing::internal::CaptureStdout();
    CMesh result;
    try
    {
        result = RunQuiet(input, operations);
    }
    catch (...)
    {
        // The capture is ended before rethrowing, so a later CaptureStdout does not start while
        // this one is still active.
        testing::internal::GetCapturedStdout();
        throw;
    }
    if (out)
        *out = result;
    return testing::internal::GetCapturedStdout();
}

// Runs, dropping what is printed.
CMesh RunMesh(const CMesh& input, const std::string& operations)
{
    CMesh out;
    RunPrinting(input, operations, &out);
    return out;
}

// The message thrown (and the output printed) for a failing call; "" when it succeeds.
std::string FailureOf(const CMesh& input, const std::string& operations, std::string* printed = nullptr)
{
    // Only CException is caught; a call that returns normally leaves message empty.
    testing::internal::CaptureStdout();
    std::string message;
    try
    {
        RunQuiet(input, operations);
    }
    catch (const Engine::CException& e)
    {
        message = e.GetMessage().GetString();
    }
    const std::string output = testing::internal::GetCapturedStdout();
    if (printed)
        *printed = output;
    return message;
}

// Twice the signed area, the cross product (b - a) x (c - a): positive for counter-clockwise, so
// (0,0), (3,0), (0,3) gives 9. It is computed in double to limit rounding.
double SignedArea2(const CMesh& mesh, size_t t)
{
    const CTessVertex& a = mesh.vertices[mesh.indices[3 * t]];
    const CTessVertex& b = mesh.vertices[mesh.indices[3 * t + 1]];
    const CTessVertex& c = mesh.vertices[mesh.indices[3 * t + 2]];
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

double TotalArea(const CMesh& mesh)
{
    double area = 0.0;
    // Clockwise triangles subtract, so mixed orientations cannot add up to the input's area.
    for (size_t t = 0; t * 3 < mesh.indices.size(); ++t)
        area += 0.5 * SignedArea2(mesh, t);
    return area;
}

// A planar triangulation of a disk: counter-clockwise triangles of positive area, every directed
// edge once, every vertex used, V - E + T = 1, and the area of the input.
void ExpectValidDisk(const CMesh& mesh, double area, const char* what)
{
    ASSERT_EQ(mesh.indices.size() % 3, 0u) << what;
    const size_t triangles = mesh.indices.size() / 3;
    std::set<std::pair<int, int>> directed;
    std::set<std::pair<int, int>> undirected;
    std::vector<bool> used(mesh.vertices.size(), false);
    for (size_t t = 0; t < triangles; ++t)
    {
        EXPECT_GT(SignedArea2(mesh, t), 0.0) << what << ": triangle " << t;
        for (int k = 0; k < 3; ++k)
        {
            const int a = mesh.indices[3 * t + k];
            const int b = mesh.indices[3 * t + (k + 1) % 3];
            // Stops before used is indexed out of range.
            ASSERT_LT(size_t(a), mesh.vertices.size()) << what;
            used[size_t(a)] = true;
            // A directed edge met twice means two triangles lie on the same side of one edge,
            // overlapping or turned apart.
            EXPECT_TRUE(directed.insert({a, b}).second) << what << ": edge " << a << "-" << b << " twice";
            undirected.insert({std::min(a, b), std::max(a, b)});
        }
    }
    for (size_t v = 0; v < used.size(); ++v)
        EXPECT_TRUE(used[v]) << what << ": vertex " << v << " unused";
    // For a disk V - E + T = 1; the two-triangle square gives 4 - 5 + 2 = 1.
    EXPECT_EQ(int(mesh.vertices.size()) - int(undirected.size()) + int(triangles), 1) << what;
    // The tolerance is relative for areas above 1 and 1e-4 below.
    EXPECT_NEAR(TotalArea(mesh), area, 1e-4 * std::max(1.0, area)) << what;
}

bool HasVertexAt(const CMesh& mesh, float x, float y)
{
    // Exact comparison, since vertices that must stay are expected bit-for-bit unchanged.
    for (const CTessVertex& v : mesh.vertices)
        if (v.x == x && v.y == y)
            return true;
    return false;
}

// The smallest angle of each triangle, in degrees.
std::vector<double> SmallestAngles(const CMesh& mesh)
{
    std::vector<double> angles;
    for (size_t t = 0; t * 3 < mesh.indices.size(); ++t)
    {
        double smallest = 180.0;
        for (int k = 0; k < 3; ++k)
        {
            const CTessVertex& p = mesh.vertices[mesh.indices[3 * t + k]];
            const CTessVertex& a = mesh.vertices[mesh.indices[3 * t + (k + 1) % 3]];
            const CTessVertex& b = mesh.vertices[mesh.indices[3 * t + (k + 2) % 3]];
            const double ax = a.x - p.x, ay = a.y - p.y, bx = b.x - p.x, by = b.y - p.y;
            // atan2 of the cross product's size and the dot product gives the angle at p from 0 to
            // 180 degrees and stays accurate near both ends.
            const double angle = std::atan2(std::fabs(ax * by - ay * bx), ax * bx + ay * by) * 180.0 / PI;
            smallest = std::min(smallest, angle);
        }
        angles.push_back(smallest);
    }
    return angles;
}

// What a comparison of every pair of triangles (i < j) meets first; "" for no fault.
std::string FirstFaultByPairs(const std::vector<std::array<int, 3>>& triangles)
{
    // Pairs are taken in order (0,1), (0,2), ..., (1,2), ... and the first fault returns. Same
    // vertex set: a duplicate if some rotation of b equals a, else both orders. Otherwise a shared
    // directed edge: (0,1,2) with (0,1,3) share 0 to 1.
    for (size_t i = 0; i < triangles.size(); ++i)
        for (size_t j = i + 1; j < triangles.size(); ++j)
        {
            const auto& a = triangles[i];
            const auto& b = triangles[j];
            std::array<int, 3> sa = a, sb = b;
            std::sort(sa.begin(), sa.end());
            std::sort(sb.begin(), sb.end());
            if (sa == sb)
            {
                bool same = false;
                for (int r = 0; r < 3; ++r)
                    same = same || (a[0] == b[r] && a[1] == b[(r + 1) % 3] && a[2] == b[(r + 2) % 3]);
                return same ? DUPLICATE : BOTH_ORDERS;
            }
            for (int ka = 0; ka < 3; ++ka)
                for (int kb = 0; kb < 3; ++kb)
                    if (a[ka] == b[kb] && a[(ka + 1) % 3] == b[(kb + 1) % 3])
                        return SAME_EDGE;
        }
    return "";
}
} // namespace

TEST(MeshRefine, NoIndicesGiveEmptyOutputs)
{
    // Vertices without triangles also give empty outputs, for all four operations.
    CMesh mesh = Make({{0, 0}, {1, 0}, {0, 1}}, {});
    const CMesh out = RunMesh(mesh, "BRSV");
    EXPECT_TRUE(out.vertices.empty());
    EXPECT_TRUE(out.indices.empty());
}

TEST(MeshRefine, SingleTriangleSplitsIntoThreeAtItsBarycentre)
{
    // Area 4.5 and barycentre (1, 1); setting u of vertex 1 to 6 makes the centre's u (0 + 6 + 0)
    // / 3 = 2 while v stays (0 + 0 + 3) / 3 = 1.
    CMesh mesh = Make({{0, 0}, {3, 0}, {0, 3}}, {{0, 1, 2}});
    mesh.vertices[1].u = 6.0f;
    CMesh out;
    const std::string printed = RunPrinting(mesh, "B", &out);
    ASSERT_EQ(out.vertices.size(), 4u);
    ASSERT_EQ(out.indices.size(), 9u);
    ExpectValidDisk(out, 4.5, "single triangle");
    const CTessVertex& centre = out.vertices[3];
    EXPECT_FLOAT_EQ(centre.x, 1.0f);
    EXPECT_FLOAT_EQ(centre.y, 1.0f);
    EXPECT_FLOAT_EQ(centre.u, 2.0f); // (0 + 6 + 0) / 3
    EXPECT_FLOAT_EQ(centre.v, 1.0f);
    // Every output vertex has z = 0 and tag -1.
    for (const CTessVertex& v : out.vertices)
    {
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.tag, -1);
    }
    // The lone triangle has three boundary edges; the walk reports it once and goes on.
    EXPECT_EQ(printed, "glmesh2:  WARNING:  Triangle 0 has two boundary edges.\n");
}

TEST(MeshRefine, SquareKeepsItsCornersThroughRefinement)
{
    const CMesh square = Make({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1, 2}, {0, 2, 3}});
    // Repeated passes must keep the four corners exactly and leave no vertex outside the square.
    for (const char* operations : {"BR", "BRSV", "BRBRSVSV"})
    {
        CMesh out;
        RunPrinting(square, operations, &out);
        EXPECT_GT(out.vertices.size(), 4u) << operations;
        ExpectValidDisk(out, 1.0, operations);
        for (auto [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}})
            EXPECT_TRUE(HasVertexAt(out, x, y)) << operations << ": corner " << x << ", " << y;
        for (const CTessVertex& v : out.vertices)
        {
            EXPECT_TRUE(v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f) << operations;
            EXPECT_FLOAT_EQ(v.u, v.x) << operations; // u = x on the input, and u is interpolated like x
            EXPECT_FLOAT_EQ(v.v, v.y) << operations;
        }
    }
}

TEST(MeshRefine, EdgeSwapsTurnTheLongDiagonal)
{
    // A flat rhombus split along its long diagonal 0-2: both opposite angles are obtuse.
    const CMesh rhombus = Make({{0, 0}, {2, -1}, {4, 0}, {2, 1}}, {{0, 1, 2}, {0, 2, 3}});
    // The rhombus's diagonals are 4 and 2, so its area is 4; sets are compared so that the order
    // of vertices within the triangles does not matter.
    const CMesh out = RunMesh(rhombus, "S");
    ExpectValidDisk(out, 4.0, "rhombus");
    std::set<std::set<int>> triangles;
    for (size_t t = 0; t < 2; ++t)
        triangles.insert({out.indices[3 * t], out.indices[3 * t + 1], out.indices[3 * t + 2]});
    EXPECT_EQ(triangles, (std::set<std::set<int>>{{0, 1, 3}, {1, 2, 3}}));
}

TEST(MeshRefine, SmoothingMovesAnInteriorVertexToTheCentroidOfItsStar)
{
    // The inner vertex (3, 3) is surrounded by the square, whose centroid (5, 5) it moves to; u
    // and v move with it and the corners stay.
    const CMesh mesh = Make({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {3, 3}},
                            {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}});
    const CMesh out = RunMesh(mesh, "V");
    ASSERT_EQ(out.vertices.size(), 5u);
    EXPECT_NEAR(out.vertices[4].x, 5.0f, 1e-5);
    EXPECT_NEAR(out.vertices[4].y, 5.0f, 1e-5);
    EXPECT_NEAR(out.vertices[4].u, 5.0f, 1e-5);
    EXPECT_NEAR(out.vertices[4].v, 5.0f, 1e-5);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(out.vertices[size_t(i)].x, mesh.vertices[size_t(i)].x);
        EXPECT_EQ(out.vertices[size_t(i)].y, mesh.vertices[size_t(i)].y);
    }
}

TEST(MeshRefine, SmoothingMovesFreeBoundaryVerticesAlongTheBoundary)
{
    // A square whose bottom edge carries two unevenly placed points.
    const CMesh mesh = FromOutline({CVector3(0, 0, 0), CVector3(1, 0, 0), CVector3(8, 0, 0), CVector3(10, 0, 0),
                                    CVector3(10, 10, 0), CVector3(0, 10, 0)});
    const CMesh out = RunMesh(mesh, "SVSVSV");
    ExpectValidDisk(out, 100.0, "bottom edge");
    std::vector<float> bottom;
    for (const CTessVertex& v : out.vertices)
        if (v.y == 0.0f)
            bottom.push_back(v.x);
    std::sort(bottom.begin(), bottom.end());
    ASSERT_EQ(bottom.size(), 4u);
    EXPECT_EQ(bottom.front(), 0.0f);
    EXPECT_EQ(bottom.back(), 10.0f);
    // Both free points moved towards the even spacing 10/3, 20/3.
    EXPECT_GT(bottom[1], 1.0f);
    EXPECT_LT(bottom[2], 8.0f);
}

TEST(MeshRefine, SmoothingTakesTheCentroidOnlyWhenItLiesInsideTheStar)
{
    // Fans around one inner vertex with random ring points: the ring is all corners, so only the
    // inner vertex may move - to the star polygon's centroid when that lies inside the star.
    std::mt19937 random(4711);
    std::uniform_real_distribution<double> radius(1.0, 10.0);
    // The jitter keeps each ring point inside its own angular slot, so the ring runs
    // counter-clockwise around the origin.
    std::uniform_real_distribution<double> jitter(0.1, 0.9);
    int moved = 0;
    int kept = 0;
    for (int round = 0; round < 300; ++round)
    {
        // Rings of 5 to 9 points; the inner vertex is index k at the origin, with fan triangles
        // (k, i, i + 1).
        const int k = 5 + round % 5;
        std::vector<std::array<double, 2>> points;
        std::vector<std::array<int, 3>> triangles;
        for (int i = 0; i < k; ++i)
        {
            const double angle = 2.0 * PI * (i + jitter(random)) / k;
            const double r = radius(random);
            points.push_back({r * std::cos(angle), r * std::sin(angle)});
            triangles.push_back({k, i, (i + 1) % k});
        }
        points.push_back({0.0, 0.0});
        const CMesh mesh = Make(points, triangles);
        const CMesh out = RunMesh(mesh, "V");
        ExpectValidDisk(out, TotalArea(mesh), "fan");

        // The shoelace centroid of the ring.
        double a = 0.0, cx = 0.0, cy = 0.0;
        for (int i = 0; i < k; ++i)
        {
            const CTessVertex& p = mesh.vertices[size_t(i)];
            const CTessVertex& q = mesh.vertices[size_t((i + 1) % k)];
            const double cross = double(p.x) * q.y - double(q.x) * p.y;
            a += cross;
            cx += (double(p.x) + q.x) * cross;
            cy += (double(p.y) + q.y) * cross;
        }
        cx /= 3.0 * a;
        cy /= 3.0 * a;
        bool inside = true;
        for (int i = 0; i < k; ++i)
        {
            const CTessVertex& p = mesh.vertices[size_t(i)];
            const CTessVertex& q = mesh.vertices[size_t((i + 1) % k)];
            // The centroid must lie left of every ring edge by more than 0.0001; anything closer
            // counts as outside, where the vertex is expected to stay at the origin.
            inside = inside && (double(q.x) - p.x) * (cy - p.y) - (double(q.y) - p.y) * (cx - p.x) >= 0.0001;
        }
        const CTessVertex& centre = out.vertices[size_t(k)];
        if (inside)
        {
            ++moved;
            EXPECT_NEAR(centre.x, cx, 1e-4) << "round " << round;
            EXPECT_NEAR(centre.y, cy, 1e-4) << "round " << round;
        }
        else
        {
            ++kept;
            EXPECT_EQ(centre.x, 0.0f) << "round " << round;
            EXPECT_EQ(centre.y, 0.0f) << "round " << round;
        }
    }
    // Both outcomes must occur often in the 300 rounds, so neither branch goes untested.
    EXPECT_GT(moved, 20);
    EXPECT_GT(kept, 20);
}

TEST(MeshRefine, SmoothingNeverMovesAVertexOutOfItsStar)
{
    std::mt19937 random(20240617);
    int moved = 0;
    for (int round = 0; round < 12; ++round)
    {
        const CMesh mesh = FromOutline(RandomStar(random, 12 + round * 3, 20.0));
        const double area = TotalArea(mesh);
        // Smoothing and swaps add no vertices, so the "BB" result lines up index by index with the
        // smoothed one and shows which inner vertices moved.
        const CMesh refined = RunMesh(mesh, "BB");
        const CMesh smoothed = RunMesh(mesh, "BBVSVSVV");
        const std::string what = "star " + std::to_string(round);
        ExpectValidDisk(smoothed, area, what.c_str());
        ASSERT_EQ(smoothed.vertices.size(), refined.vertices.size());
        // The outline's vertices are all corners and stay; inner ones move.
        for (size_t v = 0; v < mesh.vertices.size(); ++v)
        {
            EXPECT_EQ(smoothed.vertices[v].x, mesh.vertices[v].x) << what;
            EXPECT_EQ(smoothed.vertices[v].y, mesh.vertices[v].y) << what;
        }
        // Counts inner vertices whose position changed; at least one must over the 12 stars.
        for (size_t v = mesh.vertices.size(); v < smoothed.vertices.size(); ++v)
            if (smoothed.vertices[v].x != refined.vertices[v].x || smoothed.vertices[v].y != refined.vertices[v].y)
                ++moved;
    }
    EXPECT_GT(moved, 0);
}

TEST(MeshRefine, DelaunayRefinementLeavesNoBadTriangleAwayFromOutlineCorners)
{
    // A 6 x 1 rectangle; refinement finishes well inside its 300 points.
    const CMesh strip = Make({{0, 0}, {6, 0}, {6, 1}, {0, 1}}, {{0, 1, 2}, {0, 2, 3}});
    CMesh out;
    const std::string printed = RunPrinting(strip, "R", &out);
    EXPECT_EQ(printed.find("aborted"), std::string::npos) << printed;
    ExpectValidDisk(out, 6.0, "strip");
    // Every triangle's smallest angle must reach 20 degrees, with 1e-3 allowed for rounding.
    for (double angle : SmallestAngles(out))
        EXPECT_GE(angle, 20.0 - 1e-3);
    EXPECT_GT(out.vertices.size(), 4u);
}

TEST(MeshRefine, RefinementStopsAfterThreeHundredPoints)
{
    // A long thin strip: splitting its encroached edges alone would take more than 300 points.
    const CMesh strip = Make({{0, 0}, {400, 0}, {400, 1}, {0, 1}}, {{0, 1, 2}, {0, 2, 3}});
    // A finely divided circle: its bad triangles would take more than 300 off-centres.
    std::vector<CVector3> outline;
    // 600 points on a radius-10 circle.
    for (int i = 0; i < 600; ++i)
        outline.push_back(CVector3(static_cast<float>(10.0 * std::cos(2.0 * PI * i / 600)),
                                   static_cast<float>(10.0 * std::sin(2.0 * PI * i / 600)), 0.0f));
    const CMesh circle = FromOutline(outline);

    for (const CMesh* mesh : {&strip, &circle})
    {
        const double area = TotalArea(*mesh);
        CMesh out;
        const std::string printed = RunPrinting(*mesh, "R", &out);
        // Refinement stops after 300 added points, or 301 when the last step adds two, and prints
        // the abort message.
        const size_t added = out.vertices.size() - mesh->vertices.size();
        EXPECT_GE(added, 300u);
        EXPECT_LE(added, 301u);
        EXPECT_NE(printed.find("\n  refineRd aborted with neq = "), std::string::npos) << printed;
        ExpectValidDisk(out, area, "one pass");

        // Every pass counts afresh.
        CMesh twice;
        // A second pass starts its own count, so it adds more but at most 301 more.
        RunPrinting(*mesh, "RR", &twice);
        EXPECT_GT(twice.vertices.size(), out.vertices.size());
        EXPECT_LE(twice.vertices.size(), out.vertices.size() + 301);
        ExpectValidDisk(twice, area, "two passes");
    }
}

TEST(MeshRefine, GeneratedOutlinesRefineIntoValidMeshes)
{
    std::mt19937 random(17);
    for (int round = 0; round < 8; ++round)
    {
        // 9 to 23 points; odd rounds pull every second point in to 0.3 of its radius, giving a
        // non-convex outline.
        std::vector<CVector3> outline = RandomStar(random, 9 + round * 2, 5.0);
        if (round % 2 == 1)
        {
            // Deep notches.
            for (size_t i = 1; i < outline.size(); i += 2)
            {
                outline[i].x *= 0.3f;
                outline[i].y *= 0.3f;
            }
        }
        const CMesh mesh = FromOutline(outline);
        const double area = TotalArea(mesh);
        CMesh out;
        RunPrinting(mesh, "BRSVSV", &out);
        const std::string what = "outline " + std::to_string(round);
        ExpectValidDisk(out, area, what.c_str());
        // Every input vertex must still be present at its exact position.
        for (size_t v = 0; v < mesh.vertices.size(); ++v)
            EXPECT_TRUE(HasVertexAt(out, mesh.vertices[v].x, mesh.vertices[v].y)) << what;
    }
}

TEST(MeshRefine, MisshapenMeshesEndWithoutHarm)
{
    // Meshes that connect and count correctly but are not what the library expects: turned the
    // wrong way, flat, or with coincident points. Each call must end - normally or with its
    // exception - and hand out only indices of its own vertices.
    std::vector<CMesh> meshes;
    // Negating x turns every grid triangle clockwise.
    CMesh mirrored = Grid(6, 4, 1.0);
    for (CTessVertex& v : mirrored.vertices)
        v.x = -v.x;
    meshes.push_back(mirrored);
    // Three collinear points, zero area; the next meshes have two coincident points and all points
    // at the origin.
    meshes.push_back(Make({{0, 0}, {1, 0}, {2, 0}}, {{0, 1, 2}}));
    meshes.push_back(Make({{0, 0}, {1, 0}, {1, 0}, {0, 1}}, {{0, 1, 2}, {0, 2, 3}}));
    meshes.push_back(Make({{0, 0}, {0, 0}, {0, 0}, {0, 0}}, {{0, 1, 2}, {0, 2, 3}}));
    CMesh squashed = Grid(5, 5, 1.0);
    for (CTessVertex& v : squashed.vertices)
        v.y *= 1e-9f;
    meshes.push_back(squashed);
    // A spacing of 1e30 gives coordinates up to 3e30, whose products exceed float range.
    CMesh huge = Grid(3, 3, 1e30);
    meshes.push_back(huge);
    for (size_t i = 0; i < meshes.size(); ++i)
        for (const char* operations : {"BRSVSV", "RR", "VVV"})
        {
            testing::internal::CaptureStdout();
            try
            {
                // Only the index range of a result is checked; a thrown CException also counts as
                // ending the call.
                const CMesh out = RunQuiet(meshes[i], operations);
                for (uint16_t index : out.indices)
                    EXPECT_LT(index, out.vertices.size()) << i << " " << operations;
            }
            catch (const Engine::CException&)
            {
            }
            testing::internal::GetCapturedStdout();
        }
}

TEST(MeshRefine, ConnectingFaultsEndTheCallWithTheirMessage)
{
    struct Case
    {
        const char* name;
        std::vector<std::array<int, 3>> triangles;
        const char* message;
    };
    const std::vector<std::array<double, 2>> points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}};
    // In the fourth case pair (0, 1) shares edge 0 to 1 and is met before the duplicate pair (0,
    // 2); in the fifth, pair (0, 1) is a rotation. In the last, (0, 2, 3) and (3, 2, 0) hold the
    // same vertices, but no rotation matches.
    const Case cases[] = {
        {"shared edge listed the same way", {{0, 1, 2}, {0, 1, 3}}, SAME_EDGE},
        {"both cyclic orders", {{0, 1, 2}, {0, 2, 1}}, BOTH_ORDERS},
        {"same triple twice", {{0, 1, 2}, {1, 2, 0}}, DUPLICATE},
        // Two faults: the pair met first (0, 1) decides, though (0, 2) is a duplicate.
        {"first of two faults", {{0, 1, 2}, {0, 1, 3}, {2, 0, 1}}, SAME_EDGE},
        {"first of two faults, other order", {{0, 1, 2}, {1, 2, 0}, {0, 1, 3}}, DUPLICATE},
        {"fault between later triangles", {{0, 1, 4}, {0, 2, 3}, {4, 1, 2}, {3, 2, 0}}, BOTH_ORDERS},
    };
    for (const Case& c : cases)
    {
        std::string printed;
        // The thrown message and the printed text must both equal the expected message.
        EXPECT_EQ(FailureOf(Make(points, c.triangles), "B", &printed), c.message) << c.name;
        EXPECT_EQ(printed, c.message) << c.name;
    }
}

TEST(MeshRefine, EdgeMapFindsTheSameFirstFaultAsComparingEveryPair)
{
    std::mt19937 random(99);
    std::uniform_int_distribution<int> vertex(0, 5);
    std::uniform_int_distribution<int> count(2, 7);
    const std::vector<std::array<double, 2>> points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 0}, {2, 2}};
    int faults = 0;
    for (int round = 0; round < 400; ++round)
    {
        std::vector<std::array<int, 3>> triangles;
        // 2 to 7 triangles over 6 vertices, each with three different indices, so about a quarter
        // of the rounds or more hold a fault.
        const int n = count(random);
        while (static_cast<int>(triangles.size()) < n)
        {
            const std::array<int, 3> t = {vertex(random), vertex(random), vertex(random)};
            if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2])
                triangles.push_back(t);
        }
        const std::string expected = FirstFaultByPairs(triangles);
        // With no operations the fault check still runs when the call starts.
        const std::string message = FailureOf(Make(points, triangles), "");
        if (expected.empty())
        {
            // Without a connecting fault the call may still fail for other reasons, so only these
            // three messages are excluded.
            EXPECT_NE(message, SAME_EDGE);
            EXPECT_NE(message, BOTH_ORDERS);
            EXPECT_NE(message, DUPLICATE);
        }
        else
        {
            ++faults;
            EXPECT_EQ(message, expected) << "round " << round;
        }
    }
    // Enough faulty rounds for the comparison to mean something.
    EXPECT_GT(faults, 100);
}

TEST(MeshRefine, BrokenBoundariesAndCountsEndTheCall)
{
    // Two triangles meeting in one vertex: two curves, and the counts do not add up.
    const CMesh bowtie = Make({{0, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}}, {{0, 1, 2}, {0, 3, 4}});
    // The exact text, counts included, is compared.
    EXPECT_EQ(FailureOf(bowtie, "B"),
              "glmesh2:  Inconsistent counts:  nv = 5, nb = 6, nc = 2, nt = 2, ne = 6\n");
    // A vertex no triangle uses.
    const CMesh extra = Make({{0, 0}, {1, 0}, {0, 1}, {5, 5}}, {{0, 1, 2}});
    EXPECT_EQ(FailureOf(extra, "B"), "glmesh2:  Inconsistent counts:  nv = 4, nb = 3, nc = 1, nt = 1, ne = 3\n");
    // A square ring whose triangular hole touches the outline in vertex 0: one boundary walk of
    // seven edges over six vertices.
    const CMesh pinched = Make({{0, 0}, {3, 0}, {3, 3}, {0, 3}, {2, 1}, {1, 2}},
                               {{0, 1, 4}, {1, 2, 4}, {4, 2, 5}, {2, 3, 5}, {3, 0, 5}});
    std::string printed;
    EXPECT_EQ(FailureOf(pinched, "B", &printed), "glmesh2:  Open boundary curve.\n");
    EXPECT_NE(printed.find("glmesh2:  Open boundary curve.\n"), std::string::npos);
}

TEST(MeshRefine, BadInputIsRefusedWithAMessage)
{
    const std::vector<std::array<double, 2>> points = {{0, 0}, {1, 0}, {0, 1}};
    CMesh partial = Make(points, {{0, 1, 2}});
    partial.indices.pop_back();
    // Two indices left after the pop.
    EXPECT_EQ(FailureOf(partial, "B"), "glmesh2:  Index count 2 is not a multiple of 3.\n");
    // Index 3 with only three vertices.
    EXPECT_EQ(FailureOf(Make(points, {{0, 1, 3}}), "B"), "glmesh2:  Triangle 0 has a vertex index out of range.\n");
    EXPECT_EQ(FailureOf(Make(points, {{0, 1, 1}}), "B"), "glmesh2:  Triangle 0 repeats a vertex index.\n");
    CMesh notFinite = Make(points, {{0, 1, 2}});
    // A NaN coordinate is refused before any operation runs.
    notFinite.vertices[2].y = NAN;
    EXPECT_EQ(FailureOf(notFinite, "B"), "glmesh2:  Vertex 2 has a coordinate that is not finite.\n");
}

TEST(MeshRefine, MoreVerticesThanSixteenBitIndicesThrow)
{
    // 101 x 101 vertices; two barycentre passes would need 90,201.
    const CMesh grid = Grid(100, 100, 1.0);
    // 10201 vertices and 20000 triangles; one pass adds a vertex per triangle and triples the
    // triangles, to 30201 and 60000, and a second pass would reach 90201.
    const std::string message = FailureOf(grid, "BB");
    EXPECT_EQ(message, "glmesh2:  More than 65536 vertices; 16-bit indices end at 65535.\n");
    // One pass fits.
    const CMesh once = RunMesh(grid, "B");
    EXPECT_EQ(once.vertices.size(), 101u * 101u + 20000u);
}

TEST(MeshRefine, ACallAfterAThrownErrorStartsClean)
{
    // The same input run before and after two failed calls must give identical output, so no state
    // may carry over from a throw.
    const CMesh square = Make({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1, 2}, {0, 2, 3}});
    CMesh before;
    RunPrinting(square, "BRSV", &before);

    EXPECT_EQ(FailureOf(Make({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1, 2}, {0, 1, 3}}), "BR"), SAME_EDGE);
    EXPECT_FALSE(FailureOf(Grid(100, 100, 1.0), "BB").empty()); // fails in the middle of a pass

    CMesh after;
    RunPrinting(square, "BRSV", &after);
    ASSERT_EQ(after.vertices.size(), before.vertices.size());
    ASSERT_EQ(after.indices, before.indices);
    for (size_t v = 0; v < after.vertices.size(); ++v)
    {
        EXPECT_EQ(after.vertices[v].x, before.vertices[v].x);
        EXPECT_EQ(after.vertices[v].y, before.vertices[v].y);
    }
}

namespace
{
// An operation that tries to start a call of its own.
class CNestedCall : public CTriMeshBaseOperation
{
public:
    void Execute() override
    {
        // Runs ProcessMesh from inside a running call, which the test expects to be refused.
        const CMesh square = Make({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1, 2}, {0, 2, 3}});
        std::vector<CTessVertex> vertices;
        std::vector<uint16_t> indices;
        ProcessMesh(square.vertices, square.indices, {}, vertices, indices);
    }
};
} // namespace

TEST(MeshRefine, OperationsRunOnlyInsideACall)
{
    CTriMeshDelaunayEdgeSwapsOperation swaps;
    // Execute outside any ProcessMesh call throws.
    EXPECT_THROW(swaps.Execute(), Engine::CException);

    CNestedCall nested;
    std::vector<CTriMeshBaseOperation*> list = {&nested};
    const CMesh square = Make({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 1, 2}, {0, 2, 3}});
    std::vector<CTessVertex> vertices;
    std::vector<uint16_t> indices;
    testing::internal::CaptureStdout();
    try
    {
        ProcessMesh(square.vertices, square.indices, list, vertices, indices);
        // The capture is ended before FAIL returns from the test, so it does not stay active.
        testing::internal::GetCapturedStdout();
        FAIL() << "a nested call must throw";
    }
    catch (const Engine::CException& e)
    {
        testing::internal::GetCapturedStdout();
        EXPECT_STREQ(e.GetMessage().GetString(), "ProcessMesh(...) : FAILED : called from an operation of a running call");
    }
    // A refused call leaves the output vectors untouched.
    EXPECT_TRUE(vertices.empty());
    // A normal call still works after the refusal: two swapped triangles keep 6 indices.
    EXPECT_EQ(RunMesh(square, "S").indices.size(), 6u);
}
