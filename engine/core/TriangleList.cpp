/*
 * Area-weighted sampling of points over a list of triangles. ComputeAreas fills each triangle's
 * area, UpdateTotalArea sums them, and GetRandomPoint uses both to pick a triangle before
 * RandomPointInTriangle places the point inside it.
 */
#include "engine/core/TriangleList.h"

#include "engine/core/Random.h"

#include <cmath>

namespace Engine
{
namespace Geometry
{

namespace
{
// Dividing a uint32_t draw by this maps it into [0, 1], both ends included.
constexpr double UNIT_DIVISOR = 4294967295.0;
}

void CTriangleList::ComputeAreas()
{
    for (CTriangle& t : m_Triangles)
    {
        const CVector3* v = t.v;
        t.area = 0.5f * std::fabs(v[0].x * (v[1].y - v[2].y) + v[1].x * (v[2].y - v[0].y) + v[2].x * (v[0].y - v[1].y));
    }
}

void CTriangleList::UpdateTotalArea()
{
    m_fTotalArea = 0.0f;
    for (const CTriangle& t : m_Triangles)
        m_fTotalArea += t.area;
}

CVector3 CTriangleList::GetRandomPoint(CRandom& random) const
{
    if (m_Triangles.empty())
        return CVector3();
    float target = m_fTotalArea * static_cast<float>(random.Next() / UNIT_DIVISOR);
    size_t chosen = 0;
    // Walks the areas, subtracting each skipped one from target. The last triangle takes whatever
    // remains, so float rounding cannot run past the end. For areas 2 and 3 with target 2.5, index
    // 1 is chosen.
    while (chosen + 1 < m_Triangles.size() && !(m_Triangles[chosen].area > target))
    {
        target -= m_Triangles[chosen].area;
        ++chosen;
    }
    return RandomPointInTriangle(random, m_Triangles[chosen]);
}

CVector3 RandomPointInTriangle(CRandom& random, const CTriangle& triangle)
{
    const uint32_t r1 = random.Next();
    const uint32_t r2 = random.Next();
    float c = static_cast<float>(r1 / UNIT_DIVISOR);
    float b = static_cast<float>(r2 / UNIT_DIVISOR);
    // Folds the pair back across the diagonal, so the three weights stay non-negative and sum to
    // one.
    if (b + c > 1.0f)
    {
        c = 1.0f - c;
        b = 1.0f - b;
    }
    const float m = 1.0f - c - b;
    const CVector3* v = triangle.v;
    return CVector3(c * v[0].x + b * v[1].x + m * v[2].x, c * v[0].y + b * v[1].y + m * v[2].y,
                    c * v[0].z + b * v[1].z + m * v[2].z);
}

} // namespace Geometry
} // namespace Engine
