/*
 * Implements the place-object wrappers. Each constructor hands its target to CAniPlaceBaseObject
 * and then calls AniFinishConstruction. Each accessor casts m_pTarget to the kind it serves, so an
 * unbound wrapper, or one bound to another kind, does nothing and answers zero. The sprite and
 * Zelt wrappers write or read their own chunk after the common part. The mesh wrapper owns a
 * modifier list that it exposes as its last sub-anim. Values pass through the AniUnits helpers
 * between the scene's units and the stored ones.
 */
#include "placesdk/ani/AniPlaceObjects.h"

#include "engine/core/Archive.h"
#include "engine/core/Color.h"
#include "engine/core/Exception.h"
#include "engine/reflection/Value.h"
#include "engine/scene/Controller.h"
#include "placesdk/PlaceCameraObject.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlaceSpriteObject.h"
#include "placesdk/PlaceZeltObject.h"
#include "placesdk/ZeltLibrary.h"
#include "placesdk/ani/AniMeshModifierList.h"

using Engine::CString;
using Engine::ref_ptr;
using Engine::Geometry::CVector2;
using Engine::Geometry::CVector4;
using namespace AniUnits;

namespace
{


// Reads a chunk header and refuses another id.
void ReadOwnChunk(Engine::CArchive& archive, uint32_t id)
{
    // Reading the header moves the archive past it, so the chunk's body, if any, follows directly.
    Engine::CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    // A wrong id stops the load here, before a wrapper could read another kind's fields as its
    // own.
    if (header.m_nID != id)
        throw Engine::CException("Invalid chunk");
}

// The emitter record of a Zelt object, or null.
PlaceSDK::CZeltEmitter* EmitterOf(const CAniZeltObject& wrapper)
{
    // Null when the wrapper is unbound or bound to another kind; every emitter accessor relies on
    // this to do nothing.
    const PlaceSDK::CPlaceZeltObject* zelt = wrapper.GetZeltObject();
    return zelt ? zelt->GetEmitter() : nullptr;
}

} // namespace

CAniPlaceObject::CAniPlaceObject(Engine::Scene::IAnimatableTarget* pTarget) : CAniPlaceBaseObject(pTarget)
{
    AniFinishConstruction(this);
}

CAniGroupObject::CAniGroupObject(Engine::Scene::IAnimatableTarget* pTarget) : CAniPlaceBaseObject(pTarget)
{
    AniFinishConstruction(this);
}

CAniPointObject::CAniPointObject(Engine::Scene::IAnimatableTarget* pTarget) : CAniPlaceBaseObject(pTarget)
{
    AniFinishConstruction(this);
}

CAniSplineObject::CAniSplineObject(Engine::Scene::IAnimatableTarget* pTarget) : CAniPlaceBaseObject(pTarget)
{
    AniFinishConstruction(this);
}

// -------------------------------------------------------------------------------------------------
// Cameras

CAniCameraObject::CAniCameraObject(Engine::Scene::IAnimatableTarget* pTarget) : CAniPlaceBaseObject(pTarget)
{
    AniFinishConstruction(this);
}

PlaceSDK::CPlaceCameraObject* CAniCameraObject::GetCameraObject() const
{
    // Null for an unbound wrapper or a target of another kind; SetFOV and GetFOV test it before
    // use.
    return dynamic_cast<PlaceSDK::CPlaceCameraObject*>(m_pTarget);
}

bool CAniCameraObject::Accepts(const PlaceSDK::CPlaceObject& object) const
{
    return dynamic_cast<const PlaceSDK::CPlaceCameraObject*>(&object) != nullptr;
}

void CAniCameraObject::SetFOV(float degrees)
{
    // DEGREES_IN converts to the camera's stored unit, and GetFOV converts back with DEGREES_OUT.
    if (PlaceSDK::CPlaceCameraObject* camera = GetCameraObject())
        camera->m_fFieldOfView = Scale(degrees, DEGREES_IN);
}

float CAniCameraObject::GetFOV() const
{
    const PlaceSDK::CPlaceCameraObject* camera = GetCameraObject();
    return camera ? Scale(camera->m_fFieldOfView, DEGREES_OUT) : 0.0f;
}

// -------------------------------------------------------------------------------------------------
// Sprites

CAniSpriteObject::CAniSpriteObject(Engine::Scene::IAnimatableTarget* pTarget) : CAniPlaceBaseObject(pTarget)
{
    AniFinishConstruction(this);
}

PlaceSDK::CPlaceSpriteObject* CAniSpriteObject::GetSpriteObject() const
{
    return dynamic_cast<PlaceSDK::CPlaceSpriteObject*>(m_pTarget);
}

bool CAniSpriteObject::Accepts(const PlaceSDK::CPlaceObject& object) const
{
    return dynamic_cast<const PlaceSDK::CPlaceSpriteObject*>(&object) != nullptr;
}

bool CAniSpriteObject::Serialize(Engine::CArchive& archive, uint32_t version)
{
    // The common part comes first on both storing and loading, so the two orders match. A failure
    // there returns false before any sprite chunk is touched.
    if (!CAniPlaceBaseObject::Serialize(archive, version))
        return false;
    if (archive.IsStoring())
    {
        archive.BeginChunk(CHUNK_SPRITE, CHUNK_SPRITE_VERSION);
        // Bit 0 is set for percent frames, and bit 1 is set for wrapping. So the defaults
        // (percent, clamp) write 1, and index with wrap writes 2.
        archive.WriteDWord((m_bFrameInPercent ? 1u : 0u) | (m_bClampFrame ? 0u : 2u));
        archive.EndChunk();
        return true;
    }
    ReadOwnChunk(archive, CHUNK_SPRITE);
    const uint32_t flags = archive.ReadDWord();
    m_bFrameInPercent = (flags & 1u) != 0;
    // A clear bit 1 means clamp, so the reader inverts what the writer inverted.
    m_bClampFrame = (flags & 2u) == 0;
    return true;
}

void CAniSpriteObject::SetFrame(float frame)
{
    PlaceSDK::CPlaceSpriteObject* sprite = GetSpriteObject();
    if (!sprite)
        return;
    // In percent mode the frame is scaled by the frame count and PERCENT_IN, then rounded to
    // float. With 10 frames and 25 percent (PERCENT_IN being the header's 0.01), that gives 2.5,
    // which floors to index 2.
    double x = frame;
    if (m_bFrameInPercent)
        x = static_cast<float>(static_cast<double>(sprite->GetFrameCount()) * static_cast<double>(PERCENT_IN) * x);
    // Flooring, not truncating, sends -0.5 to -1, so the clamp or wrap sees the frame just before
    // 0.
    const int index = FloorToInt(x);
    if (m_bClampFrame)
        sprite->SetFrameClamped(index);
    else
        sprite->SetFrameWrapped(index);
}

float CAniSpriteObject::GetFrame()
{
    const PlaceSDK::CPlaceSpriteObject* sprite = GetSpriteObject();
    if (!sprite)
        return 0.0f;
    // In percent mode the frame is divided by the count and passed to PercentOut. Frame 2 of 10
    // gives 0.2, which comes back as 20 percent. With no frames the raw frame is returned, which
    // avoids dividing by zero.
    const float frame = static_cast<float>(sprite->GetFrame());
    const int count = sprite->GetFrameCount();
    if (m_bFrameInPercent && count > 0)
        return PercentOut(static_cast<float>(static_cast<double>(frame) / count));
    return frame;
}

void CAniSpriteObject::SetSpriteOffset(CVector2 percent)
{
    if (PlaceSDK::CPlaceSpriteObject* sprite = GetSpriteObject())
    {
        // The setter converts with HundredthOf, and GetSpriteOffset converts back with PercentOut.
        sprite->m_fOffsetX = HundredthOf(percent.x);
        sprite->m_fOffsetY = HundredthOf(percent.y);
    }
}

CVector2 CAniSpriteObject::GetSpriteOffset()
{
    const PlaceSDK::CPlaceSpriteObject* sprite = GetSpriteObject();
    return sprite ? CVector2(PercentOut(sprite->m_fOffsetX), PercentOut(sprite->m_fOffsetY)) : CVector2();
}

void CAniSpriteObject::SetSpriteTile(CVector2 tile)
{
    if (PlaceSDK::CPlaceSpriteObject* sprite = GetSpriteObject())
    {
        // The tile is stored exactly as given, with no unit conversion.
        sprite->m_fTileX = tile.x;
        sprite->m_fTileY = tile.y;
    }
}

CVector2 CAniSpriteObject::GetSpriteTile()
{
    const PlaceSDK::CPlaceSpriteObject* sprite = GetSpriteObject();
    return sprite ? CVector2(sprite->m_fTileX, sprite->m_fTileY) : CVector2();
}

void CAniSpriteObject::SetOpacity(float percent)
{
    // Opacity goes through the base helper that the Zelt and mesh wrappers share.
    SetObjectOpacity(percent);
}

float CAniSpriteObject::GetOpacity()
{
    return GetObjectOpacity();
}

void CAniSpriteObject::SetFlipX(bool flip)
{
    // The flips are fields of the common place object, reached through the base's GetPlaceObject.
    if (PlaceSDK::CPlaceObject* object = GetPlaceObject())
        object->m_bFlipX = flip;
}

bool CAniSpriteObject::GetFlipX()
{
    const PlaceSDK::CPlaceObject* object = GetPlaceObject();
    return object && object->m_bFlipX;
}

void CAniSpriteObject::SetFlipY(bool flip)
{
    if (PlaceSDK::CPlaceObject* object = GetPlaceObject())
        object->m_bFlipY = flip;
}

bool CAniSpriteObject::GetFlipY()
{
    const PlaceSDK::CPlaceObject* object = GetPlaceObject();
    return object && object->m_bFlipY;
}

// -------------------------------------------------------------------------------------------------
// Zelt objects

CAniZeltObject::CAniZeltObject(Engine::Scene::IAnimatableTarget* pTarget) : CAniPlaceBaseObject(pTarget)
{
    AniFinishConstruction(this);
}

PlaceSDK::CPlaceZeltObject* CAniZeltObject::GetZeltObject() const
{
    return dynamic_cast<PlaceSDK::CPlaceZeltObject*>(m_pTarget);
}

bool CAniZeltObject::Accepts(const PlaceSDK::CPlaceObject& object) const
{
    return dynamic_cast<const PlaceSDK::CPlaceZeltObject*>(&object) != nullptr;
}

bool CAniZeltObject::Serialize(Engine::CArchive& archive, uint32_t version)
{
    if (!CAniPlaceBaseObject::Serialize(archive, version))
        return false;
    if (archive.IsStoring())
    {
        archive.BeginChunk(CHUNK_ZELT, CHUNK_ZELT_VERSION);
        // The chunk has no body; it is written only so that the reader finds its id.
        archive.EndChunk();
        return true;
    }
    // Only the header is checked, since the chunk carries no data.
    ReadOwnChunk(archive, CHUNK_ZELT);
    return true;
}

void CAniZeltObject::SetTime(float time)
{
    // The time is stored unconverted; GetTime answers the same value.
    if (PlaceSDK::CZeltEmitter* emitter = EmitterOf(*this))
        emitter->m_fTime = time;
}

float CAniZeltObject::GetTime()
{
    const PlaceSDK::CZeltEmitter* emitter = EmitterOf(*this);
    return emitter ? emitter->m_fTime : 0.0f;
}

void CAniZeltObject::SetIsEmitting(bool emitting)
{
    if (PlaceSDK::CZeltEmitter* emitter = EmitterOf(*this))
        emitter->m_bEmitting = emitting;
}

bool CAniZeltObject::GetIsEmitting()
{
    const PlaceSDK::CZeltEmitter* emitter = EmitterOf(*this);
    return emitter && emitter->m_bEmitting;
}

void CAniZeltObject::SetTintColor(CVector4 color)
{
    if (PlaceSDK::CZeltEmitter* emitter = EmitterOf(*this))
    {
        // The components are clamped into 0..1 before the color is built. For example, (1.5, -0.2,
        // 0.5, 1) is stored as (1, 0, 0.5, 1).
        Engine::CColor::Clamp(color.x, color.y, color.z, color.w);
        emitter->m_TintColor = Engine::CColor(color.x, color.y, color.z, color.w);
    }
}

CVector4 CAniZeltObject::GetTintColor()
{
    const PlaceSDK::CZeltEmitter* emitter = EmitterOf(*this);
    if (!emitter)
        return CVector4();
    const Engine::CColor& tint = emitter->m_TintColor;
    // The stored components come back unchanged, so a read after a clamped write shows the clamped
    // values.
    return CVector4(tint.r, tint.g, tint.b, tint.a);
}

void CAniZeltObject::SetOpacity(float percent)
{
    SetObjectOpacity(percent);
}

float CAniZeltObject::GetOpacity()
{
    return GetObjectOpacity();
}

void CAniZeltObject::SetEmitterShapeOffset(float percent)
{
    // The offset is stored through PercentIn, and GetEmitterShapeOffset undoes it with PercentOut.
    if (PlaceSDK::CPlaceZeltObject* zelt = GetZeltObject())
        zelt->m_fShapeOffset = PercentIn(percent);
}

float CAniZeltObject::GetEmitterShapeOffset()
{
    const PlaceSDK::CPlaceZeltObject* zelt = GetZeltObject();
    return zelt ? PercentOut(zelt->m_fShapeOffset) : 0.0f;
}

void CAniZeltObject::SetNumMultipleEmitters(float count)
{
    // The rate is stored as given, without the percent conversion the shape offset gets.
    if (PlaceSDK::CPlaceZeltObject* zelt = GetZeltObject())
        zelt->m_fEmitterRate = count;
}

float CAniZeltObject::GetNumMultipleEmitters()
{
    const PlaceSDK::CPlaceZeltObject* zelt = GetZeltObject();
    return zelt ? zelt->m_fEmitterRate : 0.0f;
}

// -------------------------------------------------------------------------------------------------
// Meshes

CAniMeshObject::CAniMeshObject(Engine::Scene::IAnimatableTarget* pTarget) : CAniPlaceBaseObject(pTarget)
{
    // The list is built with this wrapper as its owner and held both by m_pModifierList and as
    // reference 0. All of this happens before AniFinishConstruction runs, so the list already
    // exists when construction completes.
    m_pModifierList = ref_ptr<CAniMeshModifierList>(new CAniMeshModifierList(this));
    AddReference(m_pModifierList.Get(), 0);
    AniFinishConstruction(this);
}

CAniMeshObject::~CAniMeshObject()
{
    // The strong reference is dropped in the mesh wrapper's own destructor, before its base part
    // is destroyed.
    m_pModifierList = nullptr;
}

PlaceSDK::CPlaceMeshObject* CAniMeshObject::GetMeshObject() const
{
    return dynamic_cast<PlaceSDK::CPlaceMeshObject*>(m_pTarget);
}

bool CAniMeshObject::Serialize(Engine::CArchive& archive, uint32_t version)
{
    if (!CAniPlaceBaseObject::Serialize(archive, version))
        return false;
    // Scenes older than VERSION_ANIMATABLE_PART carry no list entries, so the list keeps what it
    // held at construction.
    if (version >= VERSION_ANIMATABLE_PART)
        m_pModifierList->Serialize(archive, version);
    return true;
}

void CAniMeshObject::SetSubController(Engine::Scene::CController* controller, int index)
{
    // An index equal to the binding count or above it (the modifier list) takes no controller;
    // lower indices go to the base.
    if (index < GetBindingCount())
        CAniPlaceBaseObject::SetSubController(controller, index);
}

ref_ptr<Engine::Scene::CAnimatable> CAniMeshObject::GetSubAnim(int index) const
{
    // The list follows the bindings. With 5 bindings, indices 0 to 4 are properties, index 5 is
    // the list, and GetSubAnimCount answers 6.
    if (index == GetBindingCount())
        return ref_ptr<Engine::Scene::CAnimatable>(m_pModifierList.Get());
    return CAniPlaceBaseObject::GetSubAnim(index);
}

CString CAniMeshObject::GetSubAnimName(int index) const
{
    if (index == GetBindingCount())
        return CString("ModifierList");
    return CAniPlaceBaseObject::GetSubAnimName(index);
}

void CAniMeshObject::SetOpacity(float percent)
{
    SetObjectOpacity(percent);
}

float CAniMeshObject::GetOpacity()
{
    return GetObjectOpacity();
}
