/*
 * Evaluates cubic Bezier segments from knot positions and absolute handles. UpdateLengthTable
 * samples each segment into a cumulative length table normalised to 1, which the arc-length
 * lookups read in both directions; the table stays as built until UpdateLengthTable is called
 * again. The nearest-point search narrows a sampling grid per segment, and Tessellate subdivides
 * each segment evenly until its chords fit.
 */
#include "engine/core/Spline.h"

#include "engine/core/Exception.h"

#include <algorithm>
#include <cmath>

namespace Engine
{
namespace Geometry
{

namespace
{
// 1/16 is exact in binary, so sixteen additions bring t to exactly 1.
constexpr float LENGTH_STEP = 1.0f / CSpline::LENGTH_SAMPLES;
constexpr int NEAREST_ITERATIONS = 10;
constexpr int NEAREST_SAMPLES = 6;
constexpr float NEAREST_STEP_FRACTION = 0.2f;
constexpr float NEAREST_SETTLED = 0.0001f;

CVector3 Add(const CVector3& a, const CVector3& b) { return CVector3(a.x + b.x, a.y + b.y, a.z + b.z); }
CVector3 Sub(const CVector3& a, const CVector3& b) { return CVector3(a.x - b.x, a.y - b.y, a.z - b.z); }
CVector3 Scale(const CVector3& a, float s) { return CVector3(a.x * s, a.y * s, a.z * s); }

float DistanceSquared(const CVector3& a, const CVector3& b)
{
    const CVector3 d = Sub(a, b);
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// 0 for not-a-number, else the value limited to [0, 1].
float ClampUnit(float value)
{
    // This is written as a negated >= so that not-a-number, which fails every comparison, becomes
    // 0.
    if (!(value >= 0.0f))
        return 0.0f;
    return std::min(value, 1.0f);
}
} // namespace

int CSpline::GetSegmentCount() const
{
    const int knots = GetKnotCount();
    if (knots == 0)
        return 0;
    return m_bClosed ? knots : knots - 1;
}

void CSpline::GetSegmentControls(int segment, CVector3 (&c)[4]) const
{
    if (segment < 0 || segment >= GetSegmentCount())
        throw CException("CSpline::GetSegmentControls(...) : FAILED : segment %d of %d", segment, GetSegmentCount());
    const CSplineKnot& from = m_Knots[static_cast<size_t>(segment)];
    // For the closing segment of a closed spline, segment + 1 equals the knot count, and the
    // modulo picks knot 0.
    const CSplineKnot& to = m_Knots[static_cast<size_t>((segment + 1) % GetKnotCount())];
    c[0] = from.position;
    c[1] = from.outHandle;
    c[2] = to.inHandle;
    c[3] = to.position;
}

CVector3 CSpline::GetSegmentPoint(int segment, float t) const
{
    CVector3 c[4];
    GetSegmentControls(segment, c);
    const float s = 1.0f - t;
    // Bernstein weights; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8, and they sum to 1.
    const float w0 = s * s * s;
    const float w1 = 3.0f * t * s * s;
    const float w2 = 3.0f * t * t * s;
    const float w3 = t * t * t;
    return Add(Add(Scale(c[0], w0), Scale(c[1], w1)), Add(Scale(c[2], w2), Scale(c[3], w3)));
}

CVector3 CSpline::GetSegmentTangent(int segment, float t) const
{
    CVector3 c[4];
    GetSegmentControls(segment, c);
    // The derivative as a quadratic in t, a + 2bt + 3dt², where a comes from the first handle's
    // offset and d is the cubic coefficient.
    const CVector3 a = Scale(Sub(c[1], c[0]), 3.0f);
    const CVector3 b = Scale(Add(Sub(c[0], Scale(c[1], 2.0f)), c[2]), 3.0f);
    const CVector3 d = Add(Sub(Scale(c[1], 3.0f), c[0]), Sub(c[3], Scale(c[2], 3.0f)));
    return Add(Add(a, Scale(b, 2.0f * t)), Scale(d, 3.0f * t * t));
}

void CSpline::UpdateLengthTable()
{
    const int segments = GetSegmentCount();
    // The table is sized by knots rather than segments and filled with 1, so an open spline's
    // unused last sixteen entries read as the end.
    m_LengthTable.assign(static_cast<size_t>(GetKnotCount()) * LENGTH_SAMPLES, 1.0f);
    float total = 0.0f;
    for (int i = 0; i < segments; ++i)
    {
        CVector3 previous = m_Knots[static_cast<size_t>(i)].position;
        float t = 0.0f;
        for (int k = 1; k <= LENGTH_SAMPLES; ++k)
        {
            t += LENGTH_STEP;
            const CVector3 point = GetSegmentPoint(i, t);
            total += std::sqrt(DistanceSquared(point, previous));
            // Each entry holds the running total over all earlier segments as well, so the table
            // rises across the whole spline.
            m_LengthTable[static_cast<size_t>(i * LENGTH_SAMPLES + k - 1)] = total;
            previous = point;
        }
    }
    m_fLength = total;
    const int entries = segments * LENGTH_SAMPLES;
    // When there is no usable total, for example when all knots coincide, an even ramp is written
    // instead: for 2 segments that is 32 entries of 1/32, 2/32, up to 32/32.
    if (total > 0.0f && std::isfinite(total))
    {
        for (int k = 0; k < entries; ++k)
            m_LengthTable[static_cast<size_t>(k)] /= total;
    }
    else
    {
        // Nothing to measure by: lengths follow the parameter evenly.
        for (int k = 0; k < entries; ++k)
            m_LengthTable[static_cast<size_t>(k)] = static_cast<float>(k + 1) / static_cast<float>(entries);
    }
}

CSplineParam CSpline::GetSegmentParamAtLength(float s) const
{
    const int segments = GetSegmentCount();
    if (segments == 0)
        return CSplineParam();
    if (m_bClosed)
    {
        // fmod keeps the sign of s, so -0.25 stays -0.25 and the correction turns it into 0.75.
        s = std::fmod(s, 1.0f);
        if (s < 0.0f)
            s += 1.0f;
    }
    else
        s = std::clamp(s, 0.0f, 1.0f);

    const int entries = segments * LENGTH_SAMPLES;
    // A table shorter than the segments need falls back to the uniform split rather than reading
    // past its end.
    if (static_cast<int>(m_LengthTable.size()) < entries)
        return GetSegmentParamUniform(s); // no table for these knots yet

    int k = 0;
    // Scans linearly for the first entry at or above s; the last entry ends the scan even when s
    // exceeds it.
    while (k < entries - 1 && !(s <= m_LengthTable[static_cast<size_t>(k)]))
        ++k;
    const float e = m_LengthTable[static_cast<size_t>(k)];
    const float d = k > 0 ? m_LengthTable[static_cast<size_t>(k - 1)] : 0.0f;
    // Equal entries (a chord of length 0) or an s past the table's end would divide badly: the
    // fraction within the sixteenth stays in [0, 1].
    const float fraction = e > d ? ClampUnit((s - d) / (e - d)) : 0.0f;
    CSplineParam param;
    param.segment = k / LENGTH_SAMPLES;
    // Entry k lies in segment k / 16 at sixteenth k % 16: k = 19 with fraction 0.5 gives segment 1
    // and t = 3.5 / 16.
    param.t = fraction / LENGTH_SAMPLES + static_cast<float>(k % LENGTH_SAMPLES) / LENGTH_SAMPLES;
    return param;
}

float CSpline::GetLengthAtSegmentParam(int segment, float t) const
{
    const int segments = GetSegmentCount();
    if (segment < 0 || segment >= segments || static_cast<int>(m_LengthTable.size()) < segments * LENGTH_SAMPLES)
        return 0.0f;
    t = ClampUnit(t);
    // t = 1 reads the segment's last entry in full rather than the next segment's first entry.
    const int k = std::min(static_cast<int>(std::floor(t * LENGTH_SAMPLES)), LENGTH_SAMPLES - 1);
    const float fraction = t * LENGTH_SAMPLES - static_cast<float>(k);
    const int index = segment * LENGTH_SAMPLES + k;
    // Index 0 starts from 0; for later segments index - 1 is the previous segment's last entry, so
    // lengths carry on across segments.
    const float previous = index > 0 ? m_LengthTable[static_cast<size_t>(index - 1)] : 0.0f;
    return previous + (m_LengthTable[static_cast<size_t>(index)] - previous) * fraction;
}

CVector3 CSpline::GetPointAtLength(float s) const
{
    const CSplineParam param = GetSegmentParamAtLength(s);
    if (param.segment < 0)
        return m_Knots.empty() ? CVector3() : m_Knots.front().position;
    return GetSegmentPoint(param.segment, param.t);
}

CSplineParam CSpline::GetSegmentParamUniform(float u) const
{
    const int segments = GetSegmentCount();
    if (segments == 0)
        return CSplineParam();
    // With 3 segments, u = 0.7 gives x = 2.1, segment 2 and t ≈ 0.1; u = 1 gives x = 3, which
    // stays in segment 2 with t = 1.
    const float x = u * static_cast<float>(segments);
    int segment = 0;
    if (x >= 0.0f)
        segment = x < static_cast<float>(segments) ? static_cast<int>(std::floor(x)) : segments - 1;
    CSplineParam param;
    param.segment = segment;
    param.t = std::isfinite(x) ? x - static_cast<float>(segment) : 0.0f;
    return param;
}

float CSpline::FindNearestParam(int segment, const CVector3& point) const
{
    float lo = 0.0f;
    float hi = 1.0f;
    float best = 0.0f;
    float previousDistance = 0.0f;
    for (int iteration = 0; iteration < NEAREST_ITERATIONS; ++iteration)
    {
        // Six samples a fifth apart cover the window from end to end, and the next window is the
        // best sample ± one step, clamped to [0, 1]: from [0, 1] with a best of 0.4 it becomes
        // [0.2, 0.6].
        const float step = (hi - lo) * NEAREST_STEP_FRACTION;
        float bestDistance = 0.0f;
        for (int k = 0; k < NEAREST_SAMPLES; ++k)
        {
            const float t = lo + static_cast<float>(k) * step;
            const float distance = DistanceSquared(GetSegmentPoint(segment, t), point);
            if (k == 0 || distance < bestDistance)
            {
                bestDistance = distance;
                best = t;
            }
        }
        lo = std::max(best - step, 0.0f);
        hi = std::min(best + step, 1.0f);
        // The search stops once the best squared distance changes by at most 0.0001 between
        // passes; previousDistance starts at 0, so a first pass already within 0.0001 ends at
        // once.
        if (std::fabs(bestDistance - previousDistance) <= NEAREST_SETTLED)
            break;
        previousDistance = bestDistance;
    }
    return best;
}

CSplineParam CSpline::FindNearestSegment(const CVector3& point) const
{
    CSplineParam nearest;
    float nearestDistance = 0.0f;
    for (int segment = 0; segment < GetSegmentCount(); ++segment)
    {
        const float t = FindNearestParam(segment, point);
        const float distance = DistanceSquared(GetSegmentPoint(segment, t), point);
        // Segment -1 marks that nothing is chosen yet, so the first segment is taken
        // unconditionally.
        if (nearest.segment < 0 || distance < nearestDistance)
        {
            nearest.segment = segment;
            nearest.t = t;
            nearestDistance = distance;
        }
    }
    return nearest;
}

void CSpline::Transform(const CMatrix34& matrix)
{
    for (CSplineKnot& knot : m_Knots)
    {
        knot.position = matrix.TransformPoint(knot.position);
        knot.inHandle = matrix.TransformPoint(knot.inHandle);
        knot.outHandle = matrix.TransformPoint(knot.outHandle);
    }
}

void CSpline::Tessellate(float tolerance, std::vector<CVector3>& points) const
{
    points.clear();
    const int segments = GetSegmentCount();
    // A tolerance of 0 or below asks for an exact fit, which only a straight segment gives at once;
    // anything else stops at MAX_SUBDIVISIONS.
    const float limit = tolerance > 0.0f ? tolerance * tolerance : 0.0f;
    std::vector<CVector3> candidates;
    for (int segment = 0; segment < segments; ++segment)
    {
        const CVector3 start = m_Knots[static_cast<size_t>(segment)].position;
        const CVector3 end = m_Knots[static_cast<size_t>((segment + 1) % GetKnotCount())].position;
        // n is the number of equal parameter steps, tried as 1, 2, 3 and so on until the error
        // fits.
        for (int n = 1;; ++n)
        {
            candidates.assign(1, start);
            for (int j = 1; j < n; ++j)
                candidates.push_back(GetSegmentPoint(segment, static_cast<float>(j) / static_cast<float>(n)));
            candidates.push_back(end);

            float error = 0.0f;
            for (int k = 1; k <= n; ++k)
            {
                // The parameter halfway through sub-interval k; for n = 2 these are 1/4 and 3/4,
                // each compared with its chord's midpoint.
                const float t = static_cast<float>(2 * k - 1) / static_cast<float>(2 * n);
                const CVector3 chordMiddle = Scale(Add(candidates[static_cast<size_t>(k - 1)], candidates[static_cast<size_t>(k)]), 0.5f);
                error += DistanceSquared(GetSegmentPoint(segment, t), chordMiddle);
            }
            if (error > limit && n < MAX_SUBDIVISIONS)
                continue;
            // The end point is left out so that the next segment's start is not repeated.
            points.insert(points.end(), candidates.begin(), candidates.end() - 1);
            break;
        }
    }
    // Only an open spline adds its last knot; a closed spline's final end is knot 0, which is
    // already first in the list.
    if (!m_bClosed && segments > 0)
        points.push_back(m_Knots.back().position);
}

} // namespace Geometry
} // namespace Engine
