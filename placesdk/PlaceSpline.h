#pragma once
// The splines of place documents: spline objects hold one, other objects may hold one as their
// mask. A place spline is a geometry spline (closed unless told otherwise) whose knots carry handle
// modes: 1 linear (the handle lies a third of the way along the straight segment), 2 smooth (the
// out-handle mirrors the in-handle through the knot); other values leave the handles as they are.
// Knots are in object-unit space (0..1 across the owning object's rectangle).
//
// Spline chunk 0xCACA, version 0x102: u32 knot count n, bool32 closed, an empty reserved chunk
// 0x100 (skipped by its size when read), then n knots: in-handle, out-handle, position (three f32
// each; two, without z, in chunks of version 0x101 and older), u32 in-mode, u32 out-mode. Loaded
// z values are always 0.

#include "engine/core/Spline.h"
#include "engine/core/String.h"

namespace Engine
{
class CArchive;
}

namespace PlaceSDK
{

class CPlaceRect;

enum EHandleMode : int32_t
{
    HANDLE_LINEAR = 1,
    HANDLE_SMOOTH = 2,
};

class CPlaceSpline
{
public:
    // Empty and closed.
    CPlaceSpline() { m_Spline.SetClosed(true); }
    // Knots, closed flag, length table and total length.
    CPlaceSpline(const CPlaceSpline&) = default;
    CPlaceSpline& operator=(const CPlaceSpline&) = default;
    virtual ~CPlaceSpline();

    // Reads the chunk (knots appended in file order, then the handles recomputed) or writes it.
    // Another chunk id throws PlaceSDK::CPlaceException with an empty message.
    void Serialize(Engine::CArchive& archive);

    // Appends a knot of zeros with both modes smooth.
    Engine::Geometry::CSplineKnot& AddKnot();
    // Recomputes the handles of linear and smooth knots, knot by knot in order.
    void RecomputeHandles();
    // Places the linear handles of segment j (from knot j to the next one; after the last knot of an
    // open spline there is no segment, and nothing changes).
    void RecomputeSegment(int j);

    // Turns knots stored in document coordinates into object-unit coordinates of the object whose
    // transform record is given. An object whose size times scale is 0 on x or y has no unit
    // space: the spline is left as it is and the answer is false.
    bool ConvertFromDocumentCoordinates(const CPlaceRect& rect);

    Engine::Geometry::CSpline& GetSpline() { return m_Spline; }
    const Engine::Geometry::CSpline& GetSpline() const { return m_Spline; }
    int GetKnotCount() const { return m_Spline.GetKnotCount(); }

    // Not stored.
    Engine::CString m_Name;

private:
    Engine::Geometry::CSpline m_Spline;
};

} // namespace PlaceSDK
