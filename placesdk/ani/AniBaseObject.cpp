/*
 * Binds wrappers to place objects and implements the accessors they share. Every accessor finds
 * its place object again on each call through GetPlaceObject, which gives null for an unbound or
 * non-place target, converts between controller units and stored units with AniUnits, and reads or
 * writes the object's rect or packed colour. BindTarget runs when a wrapper is constructed and
 * again when Serialize reads a wrapper from a scene. Serialize stores the object's ID, and on
 * reading looks that ID up in the document being loaded. DeleteAllReferences is what unbinds a
 * wrapper during teardown.
 */
#include "placesdk/ani/AniBaseObject.h"

#include "engine/core/Archive.h"
#include "engine/core/Color.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceException.h"
#include "placesdk/PlaceObject.h"
#include "placesdk/PlaceRect.h"

#include <climits>
#include <cmath>

using Engine::CString;
using Engine::Geometry::CAXYZ;
using Engine::Geometry::CVector2;
using Engine::Geometry::CVector3;
using Engine::Geometry::CVector4;
using PlaceSDK::CPlaceObject;

namespace AniUnits
{

// Example: -2.5 gives -3, 3e10 gives INT_MAX and -3e10 gives INT_MIN. The range checks come before
// the cast because converting an out-of-range double to int is undefined behaviour.
int FloorToInt(double value)
{
    // NaN fails both range comparisons below, so without this check it would reach the cast.
    if (std::isnan(value))
        return 0;
    const double floored = std::floor(value);
    if (floored <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (floored >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(floored);
}

} // namespace AniUnits

using namespace AniUnits;

namespace
{

// The four channels of a packed colour as fractions, each quotient rounded to float.
CVector4 UnpackFractions(uint32_t packed)
{
    // The lowest byte becomes x and the highest becomes w. Example: a byte of 0x80 gives 128 /
    // 255.0 = 0.50196…, rounded to float.
    auto channel = [packed](int shift) { return static_cast<float>(((packed >> shift) & 0xFF) / 255.0); };
    return CVector4(channel(0), channel(8), channel(16), channel(24));
}

} // namespace

// -------------------------------------------------------------------------------------------------
// CAniBaseObject

CAniBaseObject::CAniBaseObject(Engine::Scene::IAnimatableTarget* pTarget)
{
    BindTarget(pTarget);
}

CAniBaseObject::~CAniBaseObject() = default;

void CAniBaseObject::BindTarget(Engine::Scene::IAnimatableTarget* target)
{
    m_pTarget = target;
    // A target that is not a place animation target only gets the plain pointer; nothing hands it
    // this wrapper.
    auto* place = dynamic_cast<PlaceSDK::CPlaceAnimatableTarget*>(target);
    if (!place)
        return;
    // A wrapper the target held before is no longer its wrapper: the target will not unbind it
    // when it goes, so it lets go of the target now instead of keeping a pointer that would dangle.
    const Engine::ref_ptr<Engine::Scene::CAnimatable> previous = place->GetAnimatable();
    auto* replaced = dynamic_cast<CAniBaseObject*>(previous.Get());
    // The old wrapper is cleared only if it still points at this same target, so a wrapper already
    // rebound elsewhere keeps its own binding.
    if (replaced && replaced != this && replaced->m_pTarget == target)
        replaced->m_pTarget = nullptr;
    place->SetAnimatable(this);
}

// -------------------------------------------------------------------------------------------------
// CAniPlaceBaseObject

CAniPlaceBaseObject::~CAniPlaceBaseObject() = default;

void CAniPlaceBaseObject::DeleteAllReferences()
{
    // After the base teardown the pointer is cleared, so GetPlaceObject returns null and every
    // accessor becomes a no-op.
    Engine::Scene::CAnimatable::DeleteAllReferences();
    m_pTarget = nullptr;
}

CString CAniPlaceBaseObject::GetName() const
{
    const CPlaceObject* object = GetPlaceObject();
    // An object whose name holds a null string also reports "".
    return object ? CString(object->m_Name.GetString() ? object->m_Name.GetString() : "") : CString("");
}

CPlaceObject* CAniPlaceBaseObject::GetPlaceObject() const
{
    return dynamic_cast<CPlaceObject*>(m_pTarget);
}

bool CAniPlaceBaseObject::Serialize(Engine::CArchive& archive, uint32_t version)
{
    // Scenes older than version 261 have no base part, so it is skipped for them; a false result
    // from the base stops this wrapper here.
    if (version >= VERSION_ANIMATABLE_PART && !Engine::Scene::CAnimatable::Serialize(archive, version))
        return false;
    if (archive.IsStoring())
    {
        const CPlaceObject* object = GetPlaceObject();
        archive.BeginChunk(CHUNK_OBJECT_ID, CHUNK_OBJECT_ID_VERSION);
        // An unbound wrapper writes ID 0, which reads back as unbound.
        archive.WriteDWord(object ? object->GetID() : 0);
        archive.EndChunk();
        return true;
    }
    Engine::CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    const uint32_t id = archive.ReadDWord();
    CPlaceObject* object = nullptr;
    // ID 0 skips the lookup and leaves object null, so BindTarget below unbinds the wrapper.
    if (id != 0)
    {
        if (!g_pLoadingPlaceDoc)
            throw PlaceSDK::CPlaceException(CString::Format("Can't find object by ID : '%d'", static_cast<int>(id)));
        object = g_pLoadingPlaceDoc->GetObjectByID(id);
    }
    // The accessors of the sprite, Zelt and camera wrappers write fields of their own kind.
    if (object && !Accepts(*object))
        throw PlaceSDK::CPlaceException(CString::Format("Object with ID '%d' can't be animated by '%s'",
                                                        static_cast<int>(id), GetClassName().GetString()));
    BindTarget(object);
    return true;
}

void CAniPlaceBaseObject::SetAngle(float degrees)
{
    if (CPlaceObject* object = GetPlaceObject())
        object->GetRect().m_fAngle = Scale(degrees, DEGREES_IN);
}

float CAniPlaceBaseObject::GetAngle() const
{
    const CPlaceObject* object = GetPlaceObject();
    return object ? Scale(object->GetRect().m_fAngle, DEGREES_OUT) : 0.0f;
}

void CAniPlaceBaseObject::SetPosition(CVector2 position)
{
    if (CPlaceObject* object = GetPlaceObject())
        object->GetRect().m_Position = CVector3(position.x, position.y, 0.0f);
}

CVector2 CAniPlaceBaseObject::GetPosition() const
{
    const CPlaceObject* object = GetPlaceObject();
    return object ? CVector2(object->GetRect().m_Position.x, object->GetRect().m_Position.y) : CVector2();
}

void CAniPlaceBaseObject::SetPosition3D(CVector3 position)
{
    if (CPlaceObject* object = GetPlaceObject())
        object->GetRect().m_Position = position;
}

CVector3 CAniPlaceBaseObject::GetPosition3D() const
{
    const CPlaceObject* object = GetPlaceObject();
    return object ? object->GetRect().m_Position : CVector3();
}

void CAniPlaceBaseObject::SetRotation3D(CAXYZ rotation)
{
    if (CPlaceObject* object = GetPlaceObject())
    {
        // Unlike SetAngle, the 3D angle is stored without conversion from degrees.
        object->GetRect().m_fAngle = rotation.angle;
        object->GetRect().m_RotationAxis = CVector3(rotation.x, rotation.y, rotation.z);
    }
}

CAXYZ CAniPlaceBaseObject::GetRotation3D() const
{
    const CPlaceObject* object = GetPlaceObject();
    if (!object)
        return CAXYZ(0.0f, 0.0f, 0.0f, 0.0f);
    const PlaceSDK::CPlaceRect& rect = object->GetRect();
    return CAXYZ(rect.m_fAngle, rect.m_RotationAxis.x, rect.m_RotationAxis.y, rect.m_RotationAxis.z);
}

void CAniPlaceBaseObject::SetZoom(CVector2 percent)
{
    if (CPlaceObject* object = GetPlaceObject())
        object->GetRect().m_Scale = CVector3(PercentIn(percent.x), PercentIn(percent.y), 0.0f);
}

CVector2 CAniPlaceBaseObject::GetZoom() const
{
    const CPlaceObject* object = GetPlaceObject();
    if (!object)
        return CVector2();
    return CVector2(PercentOut(object->GetRect().m_Scale.x), PercentOut(object->GetRect().m_Scale.y));
}

void CAniPlaceBaseObject::SetZoom3D(CVector3 percent)
{
    if (CPlaceObject* object = GetPlaceObject())
        object->GetRect().m_Scale = CVector3(PercentIn(percent.x), PercentIn(percent.y), PercentIn(percent.z));
}

CVector3 CAniPlaceBaseObject::GetZoom3D() const
{
    const CPlaceObject* object = GetPlaceObject();
    if (!object)
        return CVector3();
    const CVector3& scale = object->GetRect().m_Scale;
    return CVector3(PercentOut(scale.x), PercentOut(scale.y), PercentOut(scale.z));
}

void CAniPlaceBaseObject::SetSize(CVector2 size)
{
    if (CPlaceObject* object = GetPlaceObject())
        object->GetRect().m_Size = CVector3(size.x, size.y, 0.0f);
}

CVector2 CAniPlaceBaseObject::GetSize() const
{
    const CPlaceObject* object = GetPlaceObject();
    return object ? CVector2(object->GetRect().m_Size.x, object->GetRect().m_Size.y) : CVector2();
}

void CAniPlaceBaseObject::SetColor(CVector4 percent)
{
    CPlaceObject* object = GetPlaceObject();
    if (!object)
        return;
    // All four channels are written, so this setter also replaces the opacity. Example: 50 becomes
    // 0.5.
    float red = PercentIn(percent.x), green = PercentIn(percent.y), blue = PercentIn(percent.z), alpha = PercentIn(percent.w);
    Engine::CColor::Clamp(red, green, blue, alpha);
    object->SetPackedColor(Engine::CColor::PackRGBA(red, green, blue, alpha));
}

CVector4 CAniPlaceBaseObject::GetColor() const
{
    const CPlaceObject* object = GetPlaceObject();
    if (!object)
        return CVector4();
    // Example: a byte of 0xFF reads as 100 and a byte of 0x80 reads as about 50.196.
    const CVector4 fractions = UnpackFractions(object->GetPackedColor());
    return CVector4(PercentOut(fractions.x), PercentOut(fractions.y), PercentOut(fractions.z), PercentOut(fractions.w));
}

void CAniPlaceBaseObject::SetHide(bool hide)
{
    if (CPlaceObject* object = GetPlaceObject())
        object->m_bHidden = hide;
}

bool CAniPlaceBaseObject::GetHide() const
{
    const CPlaceObject* object = GetPlaceObject();
    // An unbound wrapper reports not hidden.
    return object && object->m_bHidden;
}

void CAniPlaceBaseObject::SetObjectOpacity(float percent)
{
    CPlaceObject* object = GetPlaceObject();
    if (!object)
        return;
    // The other three channels are unpacked and repacked unchanged as fractions; only alpha takes
    // the new value. Example: 50 percent becomes 0.5 through a division in double.
    const CVector4 fractions = UnpackFractions(object->GetPackedColor());
    object->SetPackedColor(Engine::CColor::PackRGBA(fractions.x, fractions.y, fractions.z, HundredthOf(percent)));
}

float CAniPlaceBaseObject::GetObjectOpacity() const
{
    const CPlaceObject* object = GetPlaceObject();
    return object ? PercentOut(UnpackFractions(object->GetPackedColor()).w) : 0.0f;
}
