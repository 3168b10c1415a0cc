#pragma once
// The transform record of a place object: the base size of its rectangle, the position of its
// pivot, the pivot as fractions of the size, the scale along the axes of a scale orientation, and a
// rotation by an angle about an axis. Its local matrix (CPlaceObject::GetLocalMatrix) combines them.

#include "engine/core/GeometryTypes.h"

namespace Engine
{
class CArchive;
}

namespace PlaceSDK
{

class CPlaceRect
{
public:
    CPlaceRect() = default;
    CPlaceRect(const CPlaceRect&) = default;
    CPlaceRect& operator=(const CPlaceRect&) = default;
    virtual ~CPlaceRect();

    // Size (right - left, bottom - top, 0), position at the rectangle's centre, pivot at the
    // centre; the other fields stay.
    virtual void SetRect(int left, int top, int right, int bottom);

    // Reads or writes the record in the form of document format version `version`.
    void Serialize(Engine::CArchive& archive, uint32_t version);

    Engine::Geometry::CVector3 m_Size;
    Engine::Geometry::CVector3 m_Position;
    Engine::Geometry::CVector3 m_Pivot{0.5f, 0.5f, 0.0f};
    // A z scale of 0 counts as 1.
    Engine::Geometry::CVector3 m_Scale{1.0f, 1.0f, 1.0f};
    Engine::Geometry::CQuaternion m_ScaleOrientation;
    // Radians.
    float m_fAngle = 0.0f;
    Engine::Geometry::CVector3 m_RotationAxis{0.0f, 0.0f, 1.0f};
};

} // namespace PlaceSDK
