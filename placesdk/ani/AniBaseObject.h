#pragma once
// The animatable wrappers of place objects: each place object's animation-target part holds one
// wrapper, an Engine::Scene::CAnimatable whose reflected properties are thin accessors over the
// object's fields, so that the controllers of a scene move, turn, scale, colour and hide it.
//
// CAniBaseObject binds a wrapper to its target: the wrapper keeps a plain pointer, the target the
// one strong reference that keeps the wrapper alive. CAniPlaceBaseObject is the reflected base of
// the place-object wrappers (AniPlaceObjects.h): the nine properties every place object has, its
// name, and the archive form that binds a wrapper read from a scene to its place object by ID.
//
// Units seen by controllers: percent (the float 0.01 in, 100 out) and degrees (the float
// 0.01745329 in, the float 57.29578 out); each product is formed in double and rounded once to
// float. An unbound wrapper's accessors do nothing and answer zeros.
//
// Archive form (scene versions 261 on: the animatable's own part first; a wrapper met again in the
// same archive writes or reads nothing more): chunk 0x4545 version 257 holding the u32 ID of the
// place object (0 for none). Reading looks the ID up in the document being loaded
// (g_pLoadingPlaceDoc): PlaceSDK::CPlaceException "Can't find object by ID : '%d'" for an ID it
// does not hold or while no document is being loaded, and "Object with ID '%d' can't be animated
// by '%s'" for an object of a kind the wrapper does not serve. A second wrapper read for the same
// object takes it over; the first is left unbound.

#include "engine/core/GeometryTypes.h"
#include "engine/reflection/Value.h"
#include "engine/scene/Animatable.h"

#include <cstdint>

namespace PlaceSDK
{
class CPlaceObject;
}

class CAniBaseObject : public Engine::Scene::CAnimatable
{
public:
    // Binds the wrapper to the target (may be null): a place animation target is handed the strong
    // reference to it, releasing the wrapper it held before, which lets go of the target.
    explicit CAniBaseObject(Engine::Scene::IAnimatableTarget* pTarget);
    ~CAniBaseObject() override;

    Engine::Scene::IAnimatableTarget* GetTarget() const { return m_pTarget; }

protected:
    // Points the wrapper at the target and hands a place animation target the strong reference.
    void BindTarget(Engine::Scene::IAnimatableTarget* target);

    Engine::Scene::IAnimatableTarget* m_pTarget = nullptr;
};

class CAniPlaceBaseObject : public CAniBaseObject
{
public:
    // Archive chunks.
    static constexpr uint32_t CHUNK_OBJECT_ID = 0x4545;
    static constexpr uint32_t CHUNK_OBJECT_ID_VERSION = 257;
    // Scene versions from this one on carry the animatable's own part before the wrapper's.
    static constexpr uint32_t VERSION_ANIMATABLE_PART = 261;

    using CAniBaseObject::CAniBaseObject;
    ~CAniPlaceBaseObject() override;

    // The animatable's links and bindings go, and the wrapper lets go of its place object.
    void DeleteAllReferences() override;
    // The place object's name; "" when there is none.
    Engine::CString GetName() const override;
    bool Serialize(Engine::CArchive& archive, uint32_t version) override;

    // The wrapped place object, or null.
    PlaceSDK::CPlaceObject* GetPlaceObject() const;

    // The common properties.
    void SetAngle(float degrees);
    float GetAngle() const;
    void SetPosition(Engine::Geometry::CVector2 position);
    Engine::Geometry::CVector2 GetPosition() const;
    void SetPosition3D(Engine::Geometry::CVector3 position);
    Engine::Geometry::CVector3 GetPosition3D() const;
    void SetRotation3D(Engine::Geometry::CAXYZ rotation);
    Engine::Geometry::CAXYZ GetRotation3D() const;
    void SetZoom(Engine::Geometry::CVector2 percent);
    Engine::Geometry::CVector2 GetZoom() const;
    void SetZoom3D(Engine::Geometry::CVector3 percent);
    Engine::Geometry::CVector3 GetZoom3D() const;
    void SetSize(Engine::Geometry::CVector2 size);
    Engine::Geometry::CVector2 GetSize() const;
    void SetColor(Engine::Geometry::CVector4 percent);
    Engine::Geometry::CVector4 GetColor() const;
    void SetHide(bool hide);
    bool GetHide() const;

protected:
    // Whether the wrapper serves an object of this class; all of them here.
    virtual bool Accepts(const PlaceSDK::CPlaceObject&) const { return true; }
    // Opacity of the sprite, mesh and Zelt wrappers: the alpha of the object's colour in percent,
    // quantised to 8 bits through the packed colour like the other channels.
    void SetObjectOpacity(float percent);
    float GetObjectOpacity() const;
};

// The last steps of every wrapper constructor: the self value holding the wrapper, then one
// binding per reflected property.
template <class T>
void AniFinishConstruction(T* wrapper)
{
    wrapper->SetSelfValue(Engine::Reflection::CValue(wrapper));
    wrapper->CreateSubAnims();
}

// The unit conversions of the wrappers: the product (or quotient) formed in double, rounded once.
namespace AniUnits
{
constexpr float PERCENT_IN = 0.01f;
constexpr float DEGREES_IN = 0.01745329f;
constexpr float DEGREES_OUT = 57.29578f;

inline float Scale(float value, float factor)
{
    return static_cast<float>(static_cast<double>(value) * static_cast<double>(factor));
}
inline float PercentIn(float value)
{
    return Scale(value, PERCENT_IN);
}
inline float PercentOut(float value)
{
    return static_cast<float>(static_cast<double>(value) * 100.0);
}
inline float HundredthOf(float value)
{
    return static_cast<float>(static_cast<double>(value) / 100.0);
}
// floor(x) as an int: saturated at the ends of the int range, 0 for NaN.
int FloorToInt(double value);
} // namespace AniUnits
