#pragma once
// Triangle lists with areas, from which random points are drawn evenly over a shape (particle
// emitters filling a mask).

#include "engine/core/GeometryTypes.h"

#include <vector>

namespace Engine
{
class CRandom;

namespace Geometry
{

struct CTriangle
{
    CVector3 v[3];
    float area = 0.0f;
};

class CTriangleList
{
public:
    void Clear()
    {
        m_Triangles.clear();
        m_fTotalArea = 0.0f;
    }
    void Add(const CTriangle& triangle) { m_Triangles.push_back(triangle); }
    int GetCount() const { return static_cast<int>(m_Triangles.size()); }
    const std::vector<CTriangle>& GetTriangles() const { return m_Triangles; }
    float GetTotalArea() const { return m_fTotalArea; }

    // Each triangle's area over x and y (z is ignored).
    void ComputeAreas();
    // The total is the sum of the areas.
    void UpdateTotalArea();
    // A point drawn evenly over the triangles (by area); the origin, drawing nothing, when empty.
    CVector3 GetRandomPoint(CRandom& random) const;

private:
    std::vector<CTriangle> m_Triangles;
    float m_fTotalArea = 0.0f;
};

// A point drawn evenly over the triangle; draws two numbers.
CVector3 RandomPointInTriangle(CRandom& random, const CTriangle& triangle);

} // namespace Geometry
} // namespace Engine
