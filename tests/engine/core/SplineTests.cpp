/*
 * Tests CSpline, a chain of cubic Bezier segments built from knots that each hold an in-handle, a
 * position and an out-handle. Segment k runs from knot k's position, through its out-handle and
 * the next knot's in-handle, to the next knot's position, wrapping to knot 0 when the spline is
 * closed. UpdateLengthTable fills a table of cumulative lengths normalised to 0..1.
 * GetPointAtLength, GetSegmentParamAtLength and GetLengthAtSegmentParam convert through that
 * table. Expected values come from hand-worked Bezier formulas, dense chord sampling of the curve
 * and degenerate layouts.
 */
#include "engine/core/Exception.h"
#include "engine/core/Spline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Engine::Geometry;

namespace
{
// Builds a knot in the order in-handle, position, out-handle.
CSplineKnot Knot(const CVector3& in, const CVector3& position, const CVector3& out)
{
    CSplineKnot knot;
    knot.inHandle = in;
    knot.position = position;
    knot.outHandle = out;
    return knot;
}

// A straight open spline from a to b with handles at a third and two thirds: evenly parametrised.
CSpline StraightSpline(const CVector3& a, const CVector3& b)
{
    // Handles at one and two thirds make the Bezier linear in t, so a fraction of length equals
    // the parameter.
    const CVector3 d((b.x - a.x) / 3, (b.y - a.y) / 3, (b.z - a.z) / 3);
    CSpline spline;
    spline.GetKnots().push_back(Knot(a, a, CVector3(a.x + d.x, a.y + d.y, a.z + d.z)));
    // The first knot's in-handle and the last knot's out-handle equal their positions; an open
    // two-knot spline uses neither.
    spline.GetKnots().push_back(Knot(CVector3(b.x - d.x, b.y - d.y, b.z - d.z), b, b));
    spline.UpdateLengthTable();
    return spline;
}

// A closed, curved spline of three knots around the origin.
CSpline Loop()
{
    CSpline spline;
    // Closed, so three knots give three segments, the last running from knot 2 back to knot 0.
    spline.SetClosed(true);
    spline.GetKnots().push_back(Knot(CVector3(-2, -1, 0), CVector3(0, -2, 0), CVector3(2, -3, 0)));
    spline.GetKnots().push_back(Knot(CVector3(4, -1, 0), CVector3(3, 2, 0), CVector3(2, 4, 0)));
    spline.GetKnots().push_back(Knot(CVector3(-1, 5, 0), CVector3(-3, 1, 0), CVector3(-4, -1, 0)));
    spline.UpdateLengthTable();
    return spline;
}

void ExpectPoint(const CVector3& p, float x, float y, float z, float tolerance, const char* what)
{
    EXPECT_NEAR(p.x, x, tolerance) << what;
    EXPECT_NEAR(p.y, y, tolerance) << what;
    EXPECT_NEAR(p.z, z, tolerance) << what;
}

bool Finite(const CVector3& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

TEST(Spline, SegmentPointAndTangentFollowTheBezierPolynomial)
{
    CSpline spline;
    spline.GetKnots().push_back(Knot(CVector3(), CVector3(0, 0, 0), CVector3(1, 2, 0)));
    spline.GetKnots().push_back(Knot(CVector3(3, 2, 0), CVector3(4, 0, 1), CVector3()));
    // (P0 + 3 P1 + 3 P2 + P3) / 8 and 0.75 (P3 + P2 - P1 - P0) at t = 1/2; 3 (P1 - P0) at 0.
    ExpectPoint(spline.GetSegmentPoint(0, 0.5f), 2.0f, 1.5f, 0.125f, 1e-6f, "point at 1/2");
    ExpectPoint(spline.GetSegmentTangent(0, 0.5f), 4.5f, 0.0f, 0.75f, 1e-6f, "tangent at 1/2");
    ExpectPoint(spline.GetSegmentTangent(0, 0.0f), 3.0f, 6.0f, 0.0f, 1e-6f, "tangent at 0");
    // At t = 1 the tangent is 3 (P3 - P2) = 3 ((4,0,1) - (3,2,0)) = (3,-6,3).
    ExpectPoint(spline.GetSegmentTangent(0, 1.0f), 3.0f, -6.0f, 3.0f, 1e-6f, "tangent at 1");
    ExpectPoint(spline.GetSegmentPoint(0, 1.0f), 4.0f, 0.0f, 1.0f, 1e-6f, "end");
    // Only segment 0 exists with two open knots, and an index outside the valid range throws
    // CException.
    EXPECT_THROW(spline.GetSegmentPoint(1, 0.5f), Engine::CException);
    EXPECT_THROW(spline.GetSegmentPoint(-1, 0.5f), Engine::CException);
}

TEST(Spline, ClosedSplineWrapsToItsFirstKnot)
{
    const CSpline loop = Loop();
    EXPECT_EQ(loop.GetSegmentCount(), 3);
    // At t = 1, segment 2 of the loop reaches knot 0's position, (0,-2,0).
    ExpectPoint(loop.GetSegmentPoint(2, 1.0f), 0.0f, -2.0f, 0.0f, 1e-6f, "last segment ends at knot 0");
    CSpline open = loop;
    open.SetClosed(false);
    // Opening drops the wrapping segment: n knots give n segments when closed and n - 1 when open.
    EXPECT_EQ(open.GetSegmentCount(), 2);
}

TEST(Spline, StraightTwoKnotSpline)
{
    const CSpline spline = StraightSpline(CVector3(1, 1, 0), CVector3(9, 7, 0));
    // The chord from (1,1) to (9,7) is sqrt(64 + 36) = 10.
    EXPECT_NEAR(spline.GetLength(), 10.0f, 1e-5f);
    // On this constant-speed segment the table holds 16 entries, and entry k is the fraction
    // reached after k + 1 equal steps.
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(spline.GetLengthTable()[size_t(k)], (k + 1) / 16.0f, 1e-6f) << k;
    ExpectPoint(spline.GetPointAtLength(0.5f), 5.0f, 4.0f, 0.0f, 1e-5f, "middle");
    // Three tenths of the way is (1,1) + 0.3 (8,6) = (3.4, 2.8).
    ExpectPoint(spline.GetPointAtLength(0.3f), 3.4f, 2.8f, 0.0f, 1e-5f, "three tenths");

    for (float tolerance : {1.0f, 0.01f, 1e-6f})
    {
        // The vector starts non-empty, so a size of 2 afterwards shows Tessellate clears it first.
        std::vector<CVector3> points = {CVector3(99, 99, 99)};
        spline.Tessellate(tolerance, points);
        // A straight segment is flat at any tolerance, so only the two knot positions are emitted.
        ASSERT_EQ(points.size(), 2u) << tolerance;
        ExpectPoint(points[0], 1, 1, 0, 0.0f, "first knot");
        ExpectPoint(points[1], 9, 7, 0, 0.0f, "last knot");
    }
}

TEST(Spline, ParamAtLengthWrapsWhenClosedAndClampsWhenOpen)
{
    const CSpline loop = Loop();
    struct Case
    {
        float s, same;
    };
    // A closed spline wraps the length: 1.25 and -0.75 both map to 0.25, 3.5 maps to 0.5, and 1.0
    // maps to the start.
    for (const Case c : {Case{1.25f, 0.25f}, Case{-0.75f, 0.25f}, Case{3.5f, 0.5f}, Case{1.0f, 0.0f}})
    {
        const CSplineParam a = loop.GetSegmentParamAtLength(c.s);
        const CSplineParam b = loop.GetSegmentParamAtLength(c.same);
        EXPECT_EQ(a.segment, b.segment) << c.s;
        EXPECT_NEAR(a.t, b.t, 1e-5f) << c.s;
    }
    CSpline open = Loop();
    open.SetClosed(false);
    // The table is rebuilt after opening, because the closed table covered a third segment.
    open.UpdateLengthTable();
    const CSplineParam end = open.GetSegmentParamAtLength(1.0f);
    // Lengths past 1 clamp to the end of the last segment, and negative lengths clamp to the start
    // of segment 0.
    const CSplineParam past = open.GetSegmentParamAtLength(1.25f);
    EXPECT_EQ(past.segment, end.segment);
    EXPECT_EQ(past.t, end.t);
    EXPECT_EQ(end.segment, 1);
    EXPECT_NEAR(end.t, 1.0f, 1e-6f);
    const CSplineParam before = open.GetSegmentParamAtLength(-3.0f);
    EXPECT_EQ(before.segment, 0);
    EXPECT_EQ(before.t, 0.0f);
}

TEST(Spline, LengthAndParameterConvertBothWays)
{
    const CSpline loop = Loop();
    // Arc length measured independently with fine chords.
    double total = 0.0;
    std::vector<double> atKnot = {0.0};
    for (int segment = 0; segment < 3; ++segment)
    {
        CVector3 previous = loop.GetSegmentPoint(segment, 0.0f);
        for (int k = 1; k <= 4000; ++k)
        {
            const CVector3 p = loop.GetSegmentPoint(segment, k / 4000.0f);
            // Sums 4000 chords per segment in double precision. z is zero throughout the loop, so
            // only x and y count.
            total += std::sqrt(double(p.x - previous.x) * (p.x - previous.x) + double(p.y - previous.y) * (p.y - previous.y));
            previous = p;
        }
        atKnot.push_back(total);
    }
    // Allows a difference of 0.1 percent from the sampled total.
    EXPECT_NEAR(loop.GetLength(), total, total * 1e-3);
    // Each segment's start, as a fraction of the total, must match the chord sum reached at that
    // knot.
    for (int segment = 0; segment < 3; ++segment)
        EXPECT_NEAR(loop.GetLengthAtSegmentParam(segment, 0.0f), atKnot[size_t(segment)] / total, 2e-3) << segment;
    // The last segment's end reads its own last entry.
    EXPECT_NEAR(loop.GetLengthAtSegmentParam(2, 1.0f), 1.0f, 1e-6f);

    for (float s : {0.0f, 0.1f, 0.33f, 0.5f, 0.77f, 0.999f})
    {
        const CSplineParam param = loop.GetSegmentParamAtLength(s);
        ASSERT_GE(param.segment, 0);
        ASSERT_LT(param.segment, 3);
        // Converting a length to a parameter and back must return the same length within 1e-5.
        EXPECT_NEAR(loop.GetLengthAtSegmentParam(param.segment, param.t), s, 1e-5f) << s;
    }
}

TEST(Spline, DegenerateSplinesGiveFiniteValues)
{
    // All knots and handles in one place: length 0.
    CSpline point;
    for (int i = 0; i < 3; ++i)
        point.GetKnots().push_back(Knot(CVector3(2, 3, 0), CVector3(2, 3, 0), CVector3(2, 3, 0)));
    point.UpdateLengthTable();
    // A spline of zero length must still give finite table entries, parameters and points.
    EXPECT_EQ(point.GetLength(), 0.0f);
    for (float entry : point.GetLengthTable())
        EXPECT_TRUE(std::isfinite(entry));
    for (float s : {0.0f, 0.5f, 1.0f})
    {
        const CSplineParam param = point.GetSegmentParamAtLength(s);
        EXPECT_TRUE(std::isfinite(param.t)) << s;
        EXPECT_TRUE(Finite(point.GetPointAtLength(s))) << s;
    }

    // A first segment of length 0 makes equal table entries at the start.
    CSpline stalled;
    stalled.GetKnots().push_back(Knot(CVector3(0, 0, 0), CVector3(0, 0, 0), CVector3(0, 0, 0)));
    stalled.GetKnots().push_back(Knot(CVector3(0, 0, 0), CVector3(0, 0, 0), CVector3(1, 0, 0)));
    stalled.GetKnots().push_back(Knot(CVector3(2, 0, 0), CVector3(3, 0, 0), CVector3(3, 0, 0)));
    stalled.UpdateLengthTable();
    // Segment 0 does not move, so the table begins with entries of 0.
    EXPECT_EQ(stalled.GetLengthTable()[0], 0.0f);
    const CSplineParam start = stalled.GetSegmentParamAtLength(0.0f);
    EXPECT_EQ(start.segment, 0);
    // With several equal entries at 0, length 0 must map to the very start, not to the end of the
    // still segment.
    EXPECT_EQ(start.t, 0.0f);
    // All the movement is on segment 1, from (0,0) to (3,0) with handles at 1 and 2, so half the
    // length lands at x = 1.5.
    ExpectPoint(stalled.GetPointAtLength(0.5f), 1.5f, 0.0f, 0.0f, 1e-5f, "middle of the moving segment");
    // Even a NaN length must yield a finite parameter.
    EXPECT_TRUE(std::isfinite(stalled.GetSegmentParamAtLength(NAN).t));

    // Tolerance 0 or below still ends, at the most sub-intervals a segment may have.
    const CSpline loop = Loop();
    for (float tolerance : {0.0f, -1.0f})
    {
        std::vector<CVector3> points;
        loop.Tessellate(tolerance, points);
        // Each of the 3 segments is split into MAX_SUBDIVISIONS pieces, and a closed spline emits
        // one point per piece.
        EXPECT_EQ(points.size(), 3u * CSpline::MAX_SUBDIVISIONS) << tolerance;
        for (const CVector3& p : points)
            ASSERT_TRUE(Finite(p));
    }
}

TEST(Spline, TessellateStaysWithinTheTolerance)
{
    const CSpline loop = Loop();
    std::vector<CVector3> dense;
    // Dense samples of the true curve for the distance check below.
    for (int segment = 0; segment < 3; ++segment)
        for (int k = 0; k < 4000; ++k)
            dense.push_back(loop.GetSegmentPoint(segment, k / 4000.0f));
    size_t previousCount = 0;
    for (float tolerance : {0.5f, 0.1f, 0.01f})
    {
        std::vector<CVector3> points;
        loop.Tessellate(tolerance, points);
        // A smaller tolerance must give strictly more points.
        EXPECT_GT(points.size(), previousCount) << tolerance;
        previousCount = points.size();
        // Knots come first in their segments; a closed spline does not repeat knot 0.
        ExpectPoint(points.front(), 0, -2, 0, 0.0f, "knot 0");
        // The last point is not knot 0 again, because the closing chord back to it is implied.
        EXPECT_FALSE(points.back().x == 0.0f && points.back().y == -2.0f);
        // Every chord stays near the curve: its midpoint is within the tolerance of the curve.
        for (size_t i = 0; i < points.size(); ++i)
        {
            const CVector3& a = points[i];
            // The index wraps, so the closing chord from the last point back to knot 0 is checked
            // too.
            const CVector3& b = points[(i + 1) % points.size()];
            const CVector3 middle((a.x + b.x) / 2, (a.y + b.y) / 2, 0);
            float nearest = 1e9f;
            for (const CVector3& c : dense)
                nearest = std::min(nearest, std::hypot(c.x - middle.x, c.y - middle.y));
            // One percent slack covers the discrete sampling of the curve.
            EXPECT_LE(nearest, tolerance * 1.01f) << tolerance;
        }
    }

    CSpline open = Loop();
    open.SetClosed(false);
    std::vector<CVector3> points;
    open.Tessellate(0.1f, points);
    // The open loop ends at knot 2's position, (-3,1,0), with no closing segment.
    ExpectPoint(points.back(), -3, 1, 0, 0.0f, "an open spline ends with its last knot");
}

TEST(Spline, NearestSegmentAndParameter)
{
    CSpline one;
    one.GetKnots().push_back(Knot(CVector3(), CVector3(1, 1, 0), CVector3()));
    // With fewer than two knots there is no segment, and the result carries segment -1.
    EXPECT_EQ(one.FindNearestSegment(CVector3(0, 0, 0)).segment, -1);
    EXPECT_EQ(CSpline().FindNearestSegment(CVector3(0, 0, 0)).segment, -1);

    // Two straight segments (0,0)-(10,0)-(10,10).
    CSpline corner = StraightSpline(CVector3(0, 0, 0), CVector3(10, 0, 0));
    // Handles at one and two thirds make segment 1 a straight, constant-speed line from (10,0) to
    // (10,10).
    corner.GetKnots()[1].outHandle = CVector3(10, 10.0f / 3, 0);
    corner.GetKnots().push_back(Knot(CVector3(10, 20.0f / 3, 0), CVector3(10, 10, 0), CVector3(10, 10, 0)));
    // (3,2) projects onto segment 0 at x = 3, which is t = 0.3.
    EXPECT_NEAR(corner.FindNearestParam(0, CVector3(3, 2, 0)), 0.3f, 0.01f);
    const CSplineParam nearest = corner.FindNearestSegment(CVector3(12, 7, 0));
    EXPECT_EQ(nearest.segment, 1);
    // (12,7) is nearest to (10,7) on segment 1, which is t = 0.7.
    EXPECT_NEAR(nearest.t, 0.7f, 0.01f);
    // On a tie the earlier segment wins.
    EXPECT_EQ(corner.FindNearestSegment(CVector3(10, 0, 0)).segment, 0);
}

TEST(Spline, UniformParamAndTransform)
{
    const CSpline loop = Loop();
    struct Case
    {
        float u;
        int segment;
        float t;
    };
    // u is spread evenly over the 3 segments: 0.5 gives 1.5, so segment 1 at t = 0.5. u = 1 stays
    // on segment 2 at t = 1, and -0.2 gives t = -0.6 on segment 0 without clamping.
    for (const Case c : {Case{0.5f, 1, 0.5f}, Case{1.0f, 2, 1.0f}, Case{0.0f, 0, 0.0f}, Case{-0.2f, 0, -0.6f}})
    {
        const CSplineParam param = loop.GetSegmentParamUniform(c.u);
        EXPECT_EQ(param.segment, c.segment) << c.u;
        EXPECT_NEAR(param.t, c.t, 1e-5f) << c.u;
    }

    CSpline moved = Loop();
    CMatrix34 m;
    // As knot 1's expected values show, starting from the default matrix this moves x by 5 and
    // doubles y, so (3,2,0) becomes (8,4,0).
    m.m[0][3] = 5.0f;
    m.m[1][1] = 2.0f;
    moved.Transform(m);
    const CSplineKnot& k = moved.GetKnots()[1];
    ExpectPoint(k.position, 8, 4, 0, 0.0f, "position");
    ExpectPoint(k.inHandle, 9, -2, 0, 0.0f, "in-handle");
    ExpectPoint(k.outHandle, 7, 8, 0, 0.0f, "out-handle");
    // Length and table are compared exactly with the untouched loop's, with no new
    // UpdateLengthTable call.
    EXPECT_EQ(moved.GetLength(), loop.GetLength());
    EXPECT_EQ(moved.GetLengthTable(), loop.GetLengthTable());
}
