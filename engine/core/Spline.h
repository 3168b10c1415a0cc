#pragma once
// Cubic Bezier splines with absolute handles: points and tangents of segments, a normalised
// arc-length table for moving along the curve at even speed, nearest-point search, transformation
// and flattening into a point list. Place-document splines and masks and the spline mesh modifiers
// are built on it.

#include "engine/core/GeometryTypes.h"
#include "engine/core/Matrix.h"

#include <cstdint>
#include <vector>

namespace Engine
{
namespace Geometry
{

// A knot: its position and the absolute positions of the handles before and after it. The two
// modes belong to the owner (place splines); nothing here reads them.
struct CSplineKnot
{
    CVector3 position;
    CVector3 inHandle;
    CVector3 outHandle;
    int32_t inMode = 0;
    int32_t outMode = 0;
};

// A place on the spline: segment index and curve parameter within it. Segment -1 when the spline
// has no segment.
struct CSplineParam
{
    int segment = -1;
    float t = 0.0f;
};

class CSpline
{
public:
    // Entries of the arc-length table per knot (one per sixteenth of a segment).
    static constexpr int LENGTH_SAMPLES = 16;
    // Most sub-intervals Tessellate tries on one segment; reached only with a tolerance of 0 or
    // below, or one too small for float arithmetic.
    static constexpr int MAX_SUBDIVISIONS = 256;

    std::vector<CSplineKnot>& GetKnots() { return m_Knots; }
    const std::vector<CSplineKnot>& GetKnots() const { return m_Knots; }
    int GetKnotCount() const { return static_cast<int>(m_Knots.size()); }
    bool IsClosed() const { return m_bClosed; }
    void SetClosed(bool closed) { m_bClosed = closed; }
    // Total length measured by the last UpdateLengthTable.
    float GetLength() const { return m_fLength; }
    // Cumulative lengths divided by the total, 16 entries per knot (see UpdateLengthTable).
    const std::vector<float>& GetLengthTable() const { return m_LengthTable; }

    // The knot count when closed, one less when open (0 for an empty spline).
    int GetSegmentCount() const;

    // Segment i runs from knot i through its out-handle and knot i + 1's in-handle to knot i + 1;
    // the segment after the last knot of a closed spline ends at knot 0. Segments out of range throw.
    CVector3 GetSegmentPoint(int segment, float t) const;
    // The derivative (not normalised) of the segment at t.
    CVector3 GetSegmentTangent(int segment, float t) const;

    // Measures each segment by 16 chords and stores the running total after each chord, divided by
    // the total length, so the table rises to 1. A spline of length 0 gets an even ramp instead.
    void UpdateLengthTable();
    // Normalised arc length to (segment, t): closed splines wrap s into [0, 1), open ones clamp it.
    CSplineParam GetSegmentParamAtLength(float s) const;
    // (segment, t) to normalised arc length, linear between the table's sixteenths.
    float GetLengthAtSegmentParam(int segment, float t) const;
    // The point at normalised arc length s; knot 0 (or the origin) when there is no segment.
    CVector3 GetPointAtLength(float s) const;
    // u times the segment count, split into segment and remainder (segment clamped to the range).
    CSplineParam GetSegmentParamUniform(float u) const;

    // The parameter of the segment's point nearest to `point`, by a narrowing grid search.
    float FindNearestParam(int segment, const CVector3& point) const;
    // The segment whose nearest point lies nearest (the first on ties) and that parameter.
    CSplineParam FindNearestSegment(const CVector3& point) const;

    // Transforms every position and handle; the length table and total stay as they were.
    void Transform(const CMatrix34& matrix);

    // Flattens the spline into `points` (cleared first): per segment the fewest equal parameter
    // steps whose chords stay within `tolerance` (summed squared midpoint deviation at most
    // tolerance^2); an open spline ends with its last knot, a closed one does not repeat its first.
    void Tessellate(float tolerance, std::vector<CVector3>& points) const;

private:
    void GetSegmentControls(int segment, CVector3 (&c)[4]) const;

    std::vector<CSplineKnot> m_Knots;
    float m_fLength = 0.0f;
    std::vector<float> m_LengthTable;
    bool m_bClosed = false;
};

} // namespace Geometry
} // namespace Engine
