#pragma once
// What the spline highlight and spline ray modifiers share: the spline of their mesh object when it
// can carry a strip, the aspect of the mesh object's rectangle, and the two edge points of a strip
// of constant half-width at a place along the spline.

#include "engine/core/GeometryTypes.h"
#include "engine/core/Spline.h"

namespace PlaceSDK
{

class CPlaceMeshObject;

namespace SplineStrip
{

// (width x horizontal scale) / (height x vertical scale) of the mesh object's rectangle.
float GetAspect(const CPlaceMeshObject& meshObject);

// The mesh object's spline when it holds more than one knot and the rectangle's aspect is finite
// and not 0 (a rectangle without width or height, or scaled to nothing, has no strip); else null.
const Engine::Geometry::CSpline* GetUsableSpline(const CPlaceMeshObject& meshObject, float& aspect);

// Has the mesh object's spline, when it has one, measure its arc-length table.
void UpdateLengthTable(CPlaceMeshObject& meshObject);

// t (0 to 1 over the whole spline) to a segment and parameter: by arc length when `normalized`,
// else evenly in the spline parameter.
Engine::Geometry::CSplineParam MapToSegment(const Engine::Geometry::CSpline& spline, float t, bool normalized);

// The point at the place and the derivative there scaled to unit length (left as it is when 0.00001
// long or shorter).
void GetPointAndDirection(const Engine::Geometry::CSpline& spline, Engine::Geometry::CSplineParam param,
                          Engine::Geometry::CVector3& point, Engine::Geometry::CVector3& direction);

// The strip's left and right edge points at t: P -+ width x N with N = (-T.y, T.x x aspect, T.z).
void GetStripEdgePoints(const Engine::Geometry::CSpline& spline, float t, bool normalized, float width, float aspect,
                        Engine::Geometry::CVector3& left, Engine::Geometry::CVector3& right);

// x modulo 1.0 (the remainder keeps the sign), plus 1.0 when negative: into [0, 1).
float WrapUnit(float x);

} // namespace SplineStrip

} // namespace PlaceSDK
