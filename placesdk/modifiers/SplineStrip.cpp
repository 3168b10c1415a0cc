/*
 * Shared helpers for spline strips: finding a spline the modifiers can use, the rect's aspect,
 * mapping a unit position to a spline segment, and the point, direction and edge points there.
 */
#include "placesdk/modifiers/SplineStrip.h"

#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlaceRect.h"
#include "placesdk/PlaceSpline.h"

#include <cmath>

namespace PlaceSDK::SplineStrip
{

using Engine::Geometry::CSpline;
using Engine::Geometry::CSplineParam;
using Engine::Geometry::CVector3;

float GetAspect(const CPlaceMeshObject& meshObject)
{
    const CPlaceRect& rect = meshObject.GetRect();
    // Scaled width over scaled height: size 200 by 100 at scale 1 gives 2.
    return (rect.m_Size.x * rect.m_Scale.x) / (rect.m_Size.y * rect.m_Scale.y);
}

const CSpline* GetUsableSpline(const CPlaceMeshObject& meshObject, float& aspect)
{
    const CPlaceSpline* spline = meshObject.GetMask();
    if (!spline || spline->GetKnotCount() <= 1)
        return nullptr;
    // aspect is written before the check, so the caller gets the value even when null is returned.
    // A zero height gives infinity or NaN, which is rejected, and so is a zero width.
    aspect = GetAspect(meshObject);
    if (!std::isfinite(aspect) || aspect == 0.0f)
        return nullptr;
    return &spline->GetSpline();
}

void UpdateLengthTable(CPlaceMeshObject& meshObject)
{
    if (CPlaceSpline* spline = meshObject.GetMask())
        spline->GetSpline().UpdateLengthTable();
}

CSplineParam MapToSegment(const CSpline& spline, float t, bool normalized)
{
    // Arc-length mapping relies on the table that UpdateLengthTable builds.
    return normalized ? spline.GetSegmentParamAtLength(t) : spline.GetSegmentParamUniform(t);
}

void GetPointAndDirection(const CSpline& spline, CSplineParam param, CVector3& point, CVector3& direction)
{
    point = spline.GetSegmentPoint(param.segment, param.t);
    direction = spline.GetSegmentTangent(param.segment, param.t);
    // A unit direction makes width an exact distance along the normal.
    direction.Normalize();
}

void GetStripEdgePoints(const CSpline& spline, float t, bool normalized, float width, float aspect, CVector3& left,
                        CVector3& right)
{
    CVector3 point, direction;
    GetPointAndDirection(spline, MapToSegment(spline, t, normalized), point, direction);
    const CVector3 normal(-direction.y, direction.x * aspect, direction.z);
    left = CVector3(point.x - width * normal.x, point.y - width * normal.y, point.z - width * normal.z);
    right = CVector3(point.x + width * normal.x, point.y + width * normal.y, point.z + width * normal.z);
}

float WrapUnit(float x)
{
    // fmod keeps the sign of x, so negative values are shifted up: -0.25 becomes 0.75, and 1.0
    // becomes 0.
    float wrapped = std::fmod(x, 1.0f);
    if (wrapped < 0.0f)
        wrapped += 1.0f;
    return wrapped;
}

} // namespace PlaceSDK::SplineStrip
