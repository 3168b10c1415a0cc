/*
 * Builds and stores the transform record of a place object. SetRect turns integer rectangle edges
 * into a size, a centre position and a centred pivot. Serialize writes every field in the current
 * form, or reads the form of an older document version: it defaults only the rotation axis, and
 * leaves scale and scale orientation untouched when they are absent.
 */
#include "placesdk/PlaceRect.h"

#include "engine/core/Archive.h"
#include "placesdk/PlaceFormat.h"

namespace PlaceSDK
{

using Engine::CArchive;
using Engine::Geometry::CVector3;

CPlaceRect::~CPlaceRect() = default;

void CPlaceRect::SetRect(int left, int top, int right, int bottom)
{
    // The size comes from int differences, so right below left gives a negative size. Example:
    // left 10, top 0, right 30, bottom 50 gives size (20, 50) and position (20, 25).
    const float width = static_cast<float>(right - left);
    const float height = static_cast<float>(bottom - top);
    m_Size = CVector3(width, height, 0.0f);
    m_Position = CVector3(width * 0.5f + static_cast<float>(left), height * 0.5f + static_cast<float>(top), 0.0f);
    m_Pivot = CVector3(0.5f, 0.5f, 0.0f);
}

namespace
{
// x and y of a vector stored without z; z becomes 0.
void ReadFlatVector(CArchive& archive, CVector3& vector)
{
    vector.x = archive.ReadFloat();
    vector.y = archive.ReadFloat();
    vector.z = 0.0f;
}
} // namespace

void CPlaceRect::Serialize(CArchive& archive, uint32_t version)
{
    if (archive.IsStoring())
    {
        archive.WriteVector3(m_Size);
        archive.WriteVector3(m_Position);
        archive.WriteVector3(m_Pivot);
        archive.WriteVector3(m_RotationAxis);
        archive.WriteFloat(m_fAngle);
        archive.WriteVector3(m_Scale);
        archive.WriteFloat(m_ScaleOrientation.w);
        archive.WriteFloat(m_ScaleOrientation.x);
        archive.WriteFloat(m_ScaleOrientation.y);
        archive.WriteFloat(m_ScaleOrientation.z);
        return;
    }

    // Records up to DOCUMENT_VERSION_FLOAT_RECT store the size as two 32-bit integers and the
    // position and pivot as x, y floats; later records store three floats for each.
    if (version > DOCUMENT_VERSION_FLOAT_RECT)
    {
        archive.ReadVector3(m_Size);
        archive.ReadVector3(m_Position);
        archive.ReadVector3(m_Pivot);
    }
    else
    {
        // Going through int32_t keeps the sign of a negative stored size.
        m_Size.x = static_cast<float>(static_cast<int32_t>(archive.ReadDWord()));
        m_Size.y = static_cast<float>(static_cast<int32_t>(archive.ReadDWord()));
        m_Size.z = 0.0f;
        ReadFlatVector(archive, m_Position);
        ReadFlatVector(archive, m_Pivot);
    }
    // Older records have no axis, so they rotate about z, as the field's default does.
    if (version > DOCUMENT_VERSION_ROTATION_AXIS)
        archive.ReadVector3(m_RotationAxis);
    else
        m_RotationAxis = CVector3(0.0f, 0.0f, 1.0f);
    m_fAngle = archive.ReadFloat();
    // Without these fields, m_Scale and m_ScaleOrientation keep whatever they held before the
    // call; the quaternion is read in the same w, x, y, z order it is written.
    if (version >= DOCUMENT_VERSION_SCALE)
        archive.ReadVector3(m_Scale);
    if (version >= DOCUMENT_VERSION_SCALE_ORIENTATION)
    {
        m_ScaleOrientation.w = archive.ReadFloat();
        m_ScaleOrientation.x = archive.ReadFloat();
        m_ScaleOrientation.y = archive.ReadFloat();
        m_ScaleOrientation.z = archive.ReadFloat();
    }
}

} // namespace PlaceSDK
