/*
 * Maintains the handle modes of place splines and reads and writes their chunk. RecomputeSegment
 * places linear handles a third of the way along a straight segment. RecomputeHandles runs that
 * and the smooth mirroring knot by knot. Serialize calls RecomputeHandles after loading, so the
 * stored handles of linear and smooth knots are replaced. ConvertFromDocumentCoordinates maps
 * knots from document space into the unit space of a given transform record.
 */
#include "placesdk/PlaceSpline.h"

#include "engine/core/Archive.h"
#include "placesdk/PlaceFormat.h"
#include "placesdk/PlaceRect.h"

namespace PlaceSDK
{

using Engine::CArchive;
using Engine::Geometry::CMatrix34;
using Engine::Geometry::CSplineKnot;
using Engine::Geometry::CVector3;

namespace
{
// Knots of chunks up to this version store two coordinates per point.
constexpr uint32_t SPLINE_VERSION_FLAT = 0x101;
// The smallest knot: six f32 and two modes.
constexpr uint64_t MIN_KNOT_BYTES = 32;

// The third float of a non-flat point is read and dropped, so a loaded z is 0 either way.
void ReadPoint(CArchive& archive, CVector3& point, bool flat)
{
    point.x = archive.ReadFloat();
    point.y = archive.ReadFloat();
    if (!flat)
        archive.ReadFloat();
    point.z = 0.0f;
}

// The point one third of the way from near to far: near 0 and far 3 give (3 + 0) / 3 = 1.
CVector3 Third(const CVector3& far, const CVector3& near)
{
    return CVector3((far.x + 2.0f * near.x) / 3.0f, (far.y + 2.0f * near.y) / 3.0f, (far.z + 2.0f * near.z) / 3.0f);
}
} // namespace

CPlaceSpline::~CPlaceSpline() = default;

CSplineKnot& CPlaceSpline::AddKnot()
{
    CSplineKnot knot;
    knot.inMode = HANDLE_SMOOTH;
    knot.outMode = HANDLE_SMOOTH;
    m_Spline.GetKnots().push_back(knot);
    return m_Spline.GetKnots().back();
}

void CPlaceSpline::RecomputeSegment(int j)
{
    std::vector<CSplineKnot>& knots = m_Spline.GetKnots();
    const int n = static_cast<int>(knots.size());
    if (j < 0 || j >= n)
        return;
    int k = j + 1;
    // For the last knot the next one is knot 0 on a closed spline; on an open spline k equals j,
    // and the check below ends the call.
    if (k == n)
        k = m_Spline.IsClosed() ? 0 : n - 1;
    // An open spline has no segment after its last knot: "from it to itself" would pull that knot's
    // linear in-handle onto the knot.
    if (k == j)
        return;
    CSplineKnot& from = knots[size_t(j)];
    CSplineKnot& to = knots[size_t(k)];
    // The in-handle of `to` goes a third of the way back toward `from`, and the out-handle of
    // `from` a third of the way toward `to`.
    if (to.inMode == HANDLE_LINEAR)
        to.inHandle = Third(from.position, to.position);
    if (from.outMode == HANDLE_LINEAR)
        from.outHandle = Third(to.position, from.position);
}

void CPlaceSpline::RecomputeHandles()
{
    std::vector<CSplineKnot>& knots = m_Spline.GetKnots();
    const int n = static_cast<int>(knots.size());
    for (int i = 0; i < n; ++i)
    {
        if (knots[size_t(i)].inMode == HANDLE_LINEAR)
            RecomputeSegment(i > 0 ? i - 1 : (m_Spline.IsClosed() ? n - 1 : 0));
        if (knots[size_t(i)].outMode == HANDLE_LINEAR)
            RecomputeSegment(i);
        CSplineKnot& knot = knots[size_t(i)];
        // Smooth on either side mirrors the in-handle through the knot: position 2 and in-handle 1
        // give out-handle 3. This runs after the linear steps, so it overwrites a linear
        // out-handle when the in-mode is smooth.
        if (knot.inMode == HANDLE_SMOOTH || knot.outMode == HANDLE_SMOOTH)
            knot.outHandle = CVector3(2.0f * knot.position.x - knot.inHandle.x, 2.0f * knot.position.y - knot.inHandle.y,
                                      2.0f * knot.position.z - knot.inHandle.z);
    }
}

bool CPlaceSpline::ConvertFromDocumentCoordinates(const CPlaceRect& rect)
{
    // The rectangle's scaled size; every unit coordinate is divided by it.
    const float unitX = rect.m_Size.x * rect.m_Scale.x;
    const float unitY = rect.m_Size.y * rect.m_Scale.y;
    if (unitX == 0.0f || unitY == 0.0f)
        return false;
    CMatrix34 toPivot;
    toPivot.m[0][3] = -rect.m_Position.x;
    toPivot.m[1][3] = -rect.m_Position.y;
    toPivot.m[2][3] = -rect.m_Position.z;
    CMatrix34 matrix;
    // The matrix combines a translation by minus the position, a rotation by minus the angle, a
    // shift by pivot times scaled size, and a division by the scaled size on x and y.
    matrix.SetRotationZ(-rect.m_fAngle);
    matrix.Multiply(matrix, toPivot);
    matrix.m[0][3] += rect.m_Pivot.x * rect.m_Size.x * rect.m_Scale.x;
    matrix.m[1][3] += rect.m_Pivot.y * rect.m_Size.y * rect.m_Scale.y;
    matrix.m[2][3] += rect.m_Pivot.z * rect.m_Size.z * rect.m_Scale.z;
    matrix.Scale(1.0f / unitX, 1.0f / unitY, 1.0f);
    m_Spline.Transform(matrix);
    return true;
}

void CPlaceSpline::Serialize(CArchive& archive)
{
    std::vector<CSplineKnot>& knots = m_Spline.GetKnots();
    if (archive.IsStoring())
    {
        archive.BeginChunk(SPLINE_CHUNK_ID, SPLINE_CHUNK_VERSION);
        archive.WriteDWord(static_cast<uint32_t>(knots.size()));
        archive.WriteBool(m_Spline.IsClosed());
        // The reserved chunk is written empty so that readers can skip it by its size.
        archive.BeginChunk(SPLINE_RESERVED_CHUNK_ID, 1);
        archive.EndChunk();
        for (const CSplineKnot& knot : knots)
        {
            archive.WriteVector3(knot.inHandle);
            archive.WriteVector3(knot.outHandle);
            archive.WriteVector3(knot.position);
            archive.WriteDWord(static_cast<uint32_t>(knot.inMode));
            archive.WriteDWord(static_cast<uint32_t>(knot.outMode));
        }
        archive.EndChunk();
        return;
    }

    const CArchive::CChunkHeader header = ReadChunk(archive, SPLINE_CHUNK_ID);
    const bool flat = header.m_nVersion <= SPLINE_VERSION_FLAT;
    const uint32_t count = archive.ReadDWord();
    m_Spline.SetClosed(archive.ReadBool());
    CArchive::CChunkHeader reserved;
    archive.ReadChunkHeader(reserved);
    SkipChunkPayload(archive, reserved);
    CheckCount(archive, count, MIN_KNOT_BYTES, "spline knots");
    // Loaded knots are appended to any already held; they do not replace them.
    knots.reserve(knots.size() + count);
    for (uint32_t i = 0; i < count; ++i)
    {
        CSplineKnot knot;
        ReadPoint(archive, knot.inHandle, flat);
        ReadPoint(archive, knot.outHandle, flat);
        ReadPoint(archive, knot.position, flat);
        knot.inMode = static_cast<int32_t>(archive.ReadDWord());
        knot.outMode = static_cast<int32_t>(archive.ReadDWord());
        knots.push_back(knot);
    }
    RecomputeHandles();
}

} // namespace PlaceSDK
