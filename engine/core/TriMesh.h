#pragma once
// Planar triangle-mesh refinement (the glmesh2 library): a triangulated outline, as the polygon
// tessellation makes it, is improved by a list of operations - barycentre insertion, Delaunay
// refinement with off-centres and encroached-edge splitting, Delaunay edge swaps, and smoothing of
// free vertices. The spline mesh modifiers run it before they deform a mesh.
//
// While a call runs the mesh lives in one set of process-wide arrays that every routine works on
// by index: one call at a time. Diagnostics go to the standard output. A malformed mesh or a failed
// allocation prints its message, frees the arrays and throws Engine::CException with that message.

#include "engine/core/Tessellation.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Engine
{
namespace Geometry
{
namespace TriMesh
{

// One pass over the mesh of the running ProcessMesh call.
class CTriMeshBaseOperation
{
public:
    virtual ~CTriMeshBaseOperation() = default;
    // Throws when no ProcessMesh call is running.
    virtual void Execute() = 0;
};

// Inserts the barycentre of every triangle inside the refinement region.
class CTriMeshRefineBarycentersOperation : public CTriMeshBaseOperation
{
public:
    void Execute() override;
};

// Delaunay refinement: off-centres of bad triangles and splits of encroached boundary edges, at
// most about 300 new points a pass.
class CTriMeshDelaunayRefinementOperation : public CTriMeshBaseOperation
{
public:
    void Execute() override;
};

// Up to four passes of Delaunay edge swaps over the interior edges.
class CTriMeshDelaunayEdgeSwapsOperation : public CTriMeshBaseOperation
{
public:
    void Execute() override;
};

// Moves every free vertex towards the centroid of its neighbourhood (boundary vertices along the
// boundary), only where it stays well inside its star.
class CTriMeshVoronoiTessellationOperation : public CTriMeshBaseOperation
{
public:
    void Execute() override;
};

// Reads x, y, u and v of every vertex and the triangles (three 16-bit indices each, counter-
// clockwise), runs the operations in order and writes the new mesh: vertices with z 0, w 0,
// tag -1 and the interpolated u, v; indices three per triangle. No indices give empty outputs.
void ProcessMesh(std::span<const CTessVertex> vertices, std::span<const uint16_t> indices,
                 std::span<CTriMeshBaseOperation* const> operations, std::vector<CTessVertex>& outVertices,
                 std::vector<uint16_t>& outIndices);

} // namespace TriMesh
} // namespace Geometry
} // namespace Engine
