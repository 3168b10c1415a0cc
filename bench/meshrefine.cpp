// The triangle-mesh library on the meshes the spline modifiers hand it: a jittered grid of about
// 1,000 and 10,000 triangles, connected and checked alone, then connected and refined (barycentres
// followed by one Delaunay refinement pass, as one refinement step of a modifier), and connected
// and optimised (edge swaps and smoothing, twice, the modifiers' default). Figures are per call; the
// "triangles" counter gives input triangles per second. PairwiseNeighbours is the peer of Connect:
// neighbours found by comparing every pair of triangles edge by edge, which the library's sorted
// edge list replaces.
#include "engine/core/TriMesh.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <vector>

using namespace Engine::Geometry;
using namespace Engine::Geometry::TriMesh;

namespace
{
struct CMesh
{
    std::vector<CTessVertex> vertices;
    std::vector<uint16_t> indices;
};

// cols x rows unit squares, two triangles each, inner vertices moved by up to a quarter.
CMesh JitteredGrid(int cols, int rows)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> jitter(-0.25f, 0.25f);
    CMesh mesh;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= cols; ++x)
        {
            CTessVertex v;
            v.x = static_cast<float>(x);
            v.y = static_cast<float>(y);
            if (x > 0 && x < cols && y > 0 && y < rows)
            {
                v.x += jitter(random);
                v.y += jitter(random);
            }
            v.u = v.x;
            v.v = v.y;
            mesh.vertices.push_back(v);
        }
    auto at = [cols](int x, int y) { return static_cast<uint16_t>(y * (cols + 1) + x); };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
        {
            mesh.indices.insert(mesh.indices.end(), {at(x, y), at(x + 1, y), at(x + 1, y + 1)});
            mesh.indices.insert(mesh.indices.end(), {at(x, y), at(x + 1, y + 1), at(x, y + 1)});
        }
    return mesh;
}

// The library prints its diagnostics on the standard output; they would drown the figures.
class CQuietStdout
{
public:
    CQuietStdout()
    {
        std::fflush(stdout);
        m_nSaved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
        {
            dup2(null, STDOUT_FILENO);
            close(null);
        }
    }
    ~CQuietStdout()
    {
        std::fflush(stdout);
        if (m_nSaved >= 0)
        {
            dup2(m_nSaved, STDOUT_FILENO);
            close(m_nSaved);
        }
    }

private:
    int m_nSaved;
};

void Run(benchmark::State& state, std::vector<CTriMeshBaseOperation*> operations)
{
    const int side = static_cast<int>(state.range(0));
    const CMesh mesh = JitteredGrid(side, side);
    std::vector<CTessVertex> vertices;
    std::vector<uint16_t> indices;
    {
        CQuietStdout quiet;
        for (auto _ : state)
        {
            ProcessMesh(mesh.vertices, mesh.indices, operations, vertices, indices);
            benchmark::DoNotOptimize(indices.data());
        }
    }
    state.counters["triangles"] =
        benchmark::Counter(double(state.iterations()) * double(mesh.indices.size() / 3), benchmark::Counter::kIsRate);
    state.counters["output_vertices"] = double(vertices.size());
}

// 22 x 22 squares: 968 triangles; 71 x 71: 10,082.
void Connect(benchmark::State& state)
{
    Run(state, {});
}
BENCHMARK(Connect)->Arg(22)->Arg(71)->Unit(benchmark::kMillisecond);

void PairwiseNeighbours(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const CMesh mesh = JitteredGrid(side, side);
    const size_t triangles = mesh.indices.size() / 3;
    std::vector<int> neighbours(3 * triangles);
    for (auto _ : state)
    {
        std::fill(neighbours.begin(), neighbours.end(), -1);
        for (size_t i = 0; i < triangles; ++i)
            for (size_t j = i + 1; j < triangles; ++j)
                for (int ki = 0; ki < 3; ++ki)
                    for (int kj = 0; kj < 3; ++kj)
                        if (mesh.indices[3 * i + ki] == mesh.indices[3 * j + (kj + 1) % 3] &&
                            mesh.indices[3 * i + (ki + 1) % 3] == mesh.indices[3 * j + kj])
                        {
                            neighbours[3 * i + ki] = static_cast<int>(j);
                            neighbours[3 * j + kj] = static_cast<int>(i);
                        }
        benchmark::DoNotOptimize(neighbours.data());
    }
    state.counters["triangles"] =
        benchmark::Counter(double(state.iterations()) * double(triangles), benchmark::Counter::kIsRate);
}
BENCHMARK(PairwiseNeighbours)->Arg(22)->Arg(71)->Unit(benchmark::kMillisecond);

void ConnectAndRefine(benchmark::State& state)
{
    CTriMeshRefineBarycentersOperation barycentres;
    CTriMeshDelaunayRefinementOperation refinement;
    Run(state, {&barycentres, &refinement});
}
BENCHMARK(ConnectAndRefine)->Arg(22)->Arg(71)->Unit(benchmark::kMillisecond);

void ConnectAndOptimise(benchmark::State& state)
{
    CTriMeshDelaunayEdgeSwapsOperation swaps;
    CTriMeshVoronoiTessellationOperation smoothing;
    Run(state, {&swaps, &smoothing, &swaps, &smoothing});
}
BENCHMARK(ConnectAndOptimise)->Arg(22)->Arg(71)->Unit(benchmark::kMillisecond);
} // namespace
