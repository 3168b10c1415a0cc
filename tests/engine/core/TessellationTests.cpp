#include "engine/core/Exception.h"
#include "engine/core/Random.h"
#include "engine/core/Tessellation.h"
#include "engine/core/TriangleList.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace Engine::Geometry;

namespace
{
double SignedArea(const std::vector<CTessVertex>& v, const std::vector<uint16_t>& indices, size_t t)
{
    const CTessVertex& a = v[indices[3 * t]];
    const CTessVertex& b = v[indices[3 * t + 1]];
    const CTessVertex& c = v[indices[3 * t + 2]];
    return 0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x));
}

// Total area of the triangles, none of which may turn clockwise (GLU may leave a sliver of area 0
// where edges cross).
double CheckedArea(const CTessellation& tessellation)
{
    const std::vector<uint16_t>& indices = tessellation.GetIndices();
    EXPECT_EQ(indices.size() % 3, 0u);
    double total = 0.0;
    for (size_t t = 0; t * 3 < indices.size(); ++t)
    {
        const double area = SignedArea(tessellation.GetVertices(), indices, t);
        EXPECT_GE(area, 0.0) << "triangle " << t;
        total += area;
    }
    return total;
}

CTessVertex At(float x, float y)
{
    CTessVertex v;
    v.x = x;
    v.y = y;
    v.u = x;
    v.v = y;
    return v;
}

std::string MessageOf(const Engine::CException& e)
{
    return e.GetMessage().GetString();
}

std::string ErrorText(GLenum code)
{
    return "TessError(...) : FAILED : '" + std::string(reinterpret_cast<const char*>(gluErrorString(code))) + "'";
}
} // namespace

TEST(Tessellation, SquareBecomesTwoTriangles)
{
    // Clockwise on purpose: the non-zero rule fills it all the same.
    const std::vector<CVector3> square = {CVector3(0, 0, 0), CVector3(0, 2, 0), CVector3(2, 2, 0), CVector3(2, 0, 0)};
    CTessellation tessellation;
    tessellation.Init();
    tessellation.TessellateContour(square);
    ASSERT_EQ(tessellation.GetIndices().size(), 6u);
    EXPECT_NEAR(CheckedArea(tessellation), 4.0, 1e-9);
    ASSERT_EQ(tessellation.GetVertices().size(), 4u);
    for (const CTessVertex& v : tessellation.GetVertices())
    {
        EXPECT_EQ(v.w, 1.0f);
        EXPECT_EQ(v.tag, 0);
        EXPECT_EQ(v.u, 0.0f);
        EXPECT_EQ(v.v, 0.0f);
    }
    // Again with the same object: the arrays start empty.
    tessellation.TessellateContour(square);
    EXPECT_EQ(tessellation.GetIndices().size(), 6u);
    EXPECT_EQ(tessellation.GetVertices().size(), 4u);
}

TEST(Tessellation, FigureEightFillsBothLoopsWithACrossingVertex)
{
    // The two loops turn opposite ways; non-zero winding fills both.
    CTessellation tessellation;
    tessellation.Init();
    tessellation.SetWindingRule(GLU_TESS_WINDING_NONZERO);
    tessellation.BeginPolygon();
    tessellation.BeginContour();
    for (const CTessVertex& v : {At(0, 0), At(2, 2), At(2, 0), At(0, 2)})
    {
        CTessVertex tagged = v;
        tagged.w = 0.5f;
        tagged.tag = 7;
        tessellation.AddVertex(tagged);
    }
    tessellation.EndContour();
    tessellation.EndPolygon();
    EXPECT_NEAR(CheckedArea(tessellation), 2.0, 1e-6);
    EXPECT_EQ(tessellation.GetIndices().size(), 6u);
    ASSERT_EQ(tessellation.GetVertices().size(), 5u);
    // The crossing at (1, 1): u and v weighed from the sources (here u = x, v = y), w and tag copied.
    const CTessVertex& crossing = tessellation.GetVertices()[4];
    EXPECT_NEAR(crossing.x, 1.0f, 1e-6f);
    EXPECT_NEAR(crossing.y, 1.0f, 1e-6f);
    EXPECT_NEAR(crossing.u, 1.0f, 1e-6f);
    EXPECT_NEAR(crossing.v, 1.0f, 1e-6f);
    EXPECT_EQ(crossing.w, 0.5f);
    EXPECT_EQ(crossing.tag, 7);

    // The winding rule set at Init is odd: the same outline as one contour under the odd rule is the
    // same area, but TessellateContour always switches to non-zero.
    const std::vector<CVector3> eight = {CVector3(0, 0, 0), CVector3(2, 2, 0), CVector3(2, 0, 0), CVector3(0, 2, 0)};
    tessellation.TessellateContour(eight);
    EXPECT_NEAR(CheckedArea(tessellation), 2.0, 1e-6);
}

TEST(Tessellation, WindingRulesDecideWhatOverlapsFill)
{
    // Two squares overlapping in a unit square.
    const std::vector<CTessVertex> a = {At(0, 0), At(2, 0), At(2, 2), At(0, 2)};
    const std::vector<CTessVertex> b = {At(1, 1), At(3, 1), At(3, 3), At(1, 3)};
    struct Case
    {
        GLenum rule;
        double area;
    };
    for (const Case c : {Case{GLU_TESS_WINDING_ABS_GEQ_TWO, 1.0}, Case{GLU_TESS_WINDING_ODD, 6.0},
                         Case{GLU_TESS_WINDING_NONZERO, 7.0}})
    {
        CTessellation tessellation;
        tessellation.Init();
        tessellation.SetWindingRule(c.rule);
        tessellation.BeginPolygon();
        for (const auto* contour : {&a, &b})
        {
            tessellation.BeginContour();
            for (const CTessVertex& v : *contour)
                tessellation.AddVertex(v);
            tessellation.EndContour();
        }
        tessellation.EndPolygon();
        EXPECT_NEAR(CheckedArea(tessellation), c.area, 1e-6) << c.rule;

        if (c.rule == GLU_TESS_WINDING_ABS_GEQ_TWO)
        {
            // Only the overlap's corners stay, in their order, and the triangles keep their shape.
            tessellation.RemoveUnusedVertices();
            const std::vector<CTessVertex>& kept = tessellation.GetVertices();
            ASSERT_EQ(kept.size(), 4u);
            EXPECT_EQ(kept[0].x, 2.0f); // (2, 2) of the first square comes first
            EXPECT_EQ(kept[0].y, 2.0f);
            EXPECT_EQ(kept[1].x, 1.0f); // then (1, 1) of the second
            EXPECT_EQ(kept[1].y, 1.0f);
            std::set<std::pair<float, float>> corners;
            for (const CTessVertex& v : kept)
                corners.insert({v.x, v.y});
            EXPECT_EQ(corners, (std::set<std::pair<float, float>>{{1, 1}, {2, 1}, {2, 2}, {1, 2}}));
            EXPECT_NEAR(CheckedArea(tessellation), 1.0, 1e-6);
        }
    }
}

TEST(Tessellation, ErrorsDeleteTheTessellatorAndThrowAfterGlu)
{
    CTessellation tessellation;
    tessellation.Init();
    try
    {
        tessellation.BeginContour(); // no polygon begun
        FAIL() << "expected a tessellator error";
    }
    catch (const Engine::CException& e)
    {
        EXPECT_EQ(MessageOf(e), ErrorText(GLU_TESS_MISSING_BEGIN_POLYGON));
    }
    EXPECT_FALSE(tessellation.HasTessellator());
    try
    {
        tessellation.AddVertex(At(0, 0));
        FAIL() << "expected a missing-tessellator error";
    }
    catch (const Engine::CException& e)
    {
        EXPECT_EQ(MessageOf(e), "CTessellation::AddVertex(...) : FAILED : no tessellator (Init not called, or deleted after an error)");
    }
    // A new Init works as before.
    tessellation.Init();
    tessellation.TessellateContour(std::vector<CVector3>{CVector3(0, 0, 0), CVector3(1, 0, 0), CVector3(0, 1, 0)});
    EXPECT_EQ(tessellation.GetIndices().size(), 3u);

    // An error in the middle of a contour (a polygon begun twice) is thrown the same way.
    tessellation.BeginPolygon();
    tessellation.BeginContour();
    tessellation.AddVertex(At(0, 0));
    EXPECT_THROW(tessellation.BeginPolygon(), Engine::CException);
    EXPECT_FALSE(tessellation.HasTessellator());

    CTessellation notFinite;
    notFinite.Init();
    EXPECT_THROW(notFinite.TessellateContour(std::vector<CVector3>{CVector3(0, 0, 0), CVector3(NAN, 1, 0), CVector3(0, 1, 0)}),
                 Engine::CException);
    EXPECT_FALSE(notFinite.HasTessellator());
}

TEST(Tessellation, SixteenBitIndicesEndAtVertex65535)
{
    // A figure eight whose right side carries so many points that the crossing would be vertex
    // 65,536 (or 65,535 with one point less).
    auto eight = [](int extra) {
        std::vector<CVector3> outline = {CVector3(0, 0, 0), CVector3(2, 2, 0)};
        for (int i = 1; i <= extra; ++i)
            outline.push_back(CVector3(2, 2.0f - 2.0f * i / (extra + 1), 0));
        outline.push_back(CVector3(2, 0, 0));
        outline.push_back(CVector3(0, 2, 0));
        return outline;
    };
    const std::string limit = "CTessellation::AddVertex(...) : FAILED : more than 65536 vertices; 16-bit indices end at 65535";
    {
        CTessellation tessellation;
        tessellation.Init();
        tessellation.TessellateContour(eight(65531)); // 65,535 input points
        EXPECT_EQ(tessellation.GetVertices().size(), 65536u);
        EXPECT_NEAR(CheckedArea(tessellation), 2.0, 1e-4);
    }
    {
        // The crossing is made inside a GLU callback: the failure waits until GLU has returned.
        CTessellation tessellation;
        tessellation.Init();
        try
        {
            tessellation.TessellateContour(eight(65532));
            FAIL() << "expected the index limit";
        }
        catch (const Engine::CException& e)
        {
            EXPECT_EQ(MessageOf(e), limit);
        }
        EXPECT_FALSE(tessellation.HasTessellator());
    }
    {
        CTessellation tessellation;
        tessellation.Init();
        try
        {
            tessellation.TessellateContour(eight(65533)); // 65,537 input points
            FAIL() << "expected the index limit";
        }
        catch (const Engine::CException& e)
        {
            EXPECT_EQ(MessageOf(e), limit);
        }
    }
}

TEST(Tessellation, PolygonToMeshAppendsTrianglesWithAreas)
{
    CTriangleList list;
    CTriangle first;
    first.v[1] = CVector3(4, 0, 0);
    first.v[2] = CVector3(0, 1, 0);
    list.Add(first);
    TessellatePolygonToMesh(std::vector<CVector3>{CVector3(0, 0, 5), CVector3(3, 0, 5), CVector3(3, 3, 5), CVector3(0, 3, 5)},
                            list);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_FLOAT_EQ(list.GetTriangles()[0].area, 2.0f);
    EXPECT_FLOAT_EQ(list.GetTriangles()[1].area, 4.5f);
    EXPECT_FLOAT_EQ(list.GetTriangles()[2].area, 4.5f);
    EXPECT_FLOAT_EQ(list.GetTotalArea(), 11.0f);
    EXPECT_EQ(list.GetTriangles()[1].v[0].z, 5.0f);
}

TEST(TriangleList, AreasIgnoreZ)
{
    CTriangleList list;
    CTriangle t;
    t.v[0] = CVector3(1, 1, 9);
    t.v[1] = CVector3(1, 5, -3);
    t.v[2] = CVector3(4, 1, 0);
    list.Add(t);
    list.Add(t);
    list.ComputeAreas();
    list.UpdateTotalArea();
    EXPECT_FLOAT_EQ(list.GetTriangles()[0].area, 6.0f);
    EXPECT_FLOAT_EQ(list.GetTotalArea(), 12.0f);
}

TEST(TriangleList, RandomPointsFallEvenlyOverTheTriangles)
{
    CTriangleList list;
    Engine::CRandom random(5);
    Engine::CRandom twin(5);
    EXPECT_EQ(list.GetRandomPoint(random).x, 0.0f);
    EXPECT_EQ(random.Next(), twin.Next()); // nothing drawn for an empty list

    // Areas 1 and 3: a quarter of the points in the first.
    CTriangle small, large;
    small.v[0] = CVector3(0, 0, 0);
    small.v[1] = CVector3(2, 0, 0);
    small.v[2] = CVector3(0, 1, 0);
    large.v[0] = CVector3(10, 0, 0);
    large.v[1] = CVector3(13, 0, 0);
    large.v[2] = CVector3(10, 2, 0);
    list.Add(small);
    list.Add(large);
    list.ComputeAreas();
    list.UpdateTotalArea();
    const int count = 20000;
    int inSmall = 0;
    double sx = 0.0, sy = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const CVector3 p = list.GetRandomPoint(random);
        if (p.x < 5.0f)
        {
            ++inSmall;
            EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x / 2 + p.y <= 1.0001f);
        }
        else
        {
            EXPECT_TRUE(p.x >= 10 && p.y >= 0 && (p.x - 10) / 3 + p.y / 2 <= 1.0001f);
            sx += p.x;
            sy += p.y;
        }
    }
    EXPECT_NEAR(inSmall / double(count), 0.25, 0.015);
    // Even spread: the mean of the points is the centroid (11, 2/3).
    EXPECT_NEAR(sx / (count - inSmall), 11.0, 0.03);
    EXPECT_NEAR(sy / (count - inSmall), 2.0 / 3.0, 0.03);

    // A triangle of area 0 still gives a point of it.
    CTriangleList flat;
    CTriangle line;
    line.v[0] = CVector3(0, 0, 0);
    line.v[1] = CVector3(1, 1, 0);
    line.v[2] = CVector3(2, 2, 0);
    flat.Add(line);
    flat.ComputeAreas();
    flat.UpdateTotalArea();
    for (int i = 0; i < 50; ++i)
    {
        const CVector3 p = flat.GetRandomPoint(random);
        EXPECT_NEAR(p.x, p.y, 1e-6f);
        EXPECT_TRUE(p.x >= 0.0f && p.x <= 2.0f);
    }
}
