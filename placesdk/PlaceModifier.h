#pragma once
// The abstract bases of the mesh modifiers: the objects that fill a mesh object's mesh geometry
// from data of their own (morph targets, editable meshes, waving flags, spline effects). A mesh
// object creates its modifiers by their reflected class name with itself as the one constructor
// argument ("pMeshObject") while it is read, and owns them. The concrete modifiers come with their
// own folder; a mesh object accepts only classes derived from CPlaceBaseMeshModifier.
//
// RegisterModifierBases declares the two bases to the reflection registry (stage
// REGISTRATION_MESH_MODIFIERS): "PlaceSDK::CPlaceBaseModifier" by its name only, and
// "PlaceSDK::CPlaceBaseMeshModifier" with that base and the pointer conversions between the two.

#include "placesdk/PlaceAnimatableTarget.h"
#include "placesdk/SprSpriteLib.h"
#include "placesdk/UserDataProvider.h"

#include <cstdint>

namespace Engine
{
class CArchive;
}

namespace PlaceSDK
{

class CPlaceMeshObject;

class CPlaceBaseModifier : public SprSDK::ISprSpritesContainer, public CPlaceAnimatableTarget, public CUserDataProvider
{
public:
    explicit CPlaceBaseModifier(CPlaceMeshObject* meshObject) : m_pMeshObject(meshObject) {}
    ~CPlaceBaseModifier() override;
    CPlaceBaseModifier(const CPlaceBaseModifier&) = delete;
    CPlaceBaseModifier& operator=(const CPlaceBaseModifier&) = delete;

    // Writes or reads the modifier's chunk; `version` is the document format version.
    virtual void Serialize(Engine::CArchive& archive, uint32_t version) = 0;
    // Fills the owning mesh object's mesh geometry (times in seconds).
    virtual void Apply(double time, double step) = 0;

    CPlaceMeshObject* GetMeshObject() const { return m_pMeshObject; }

private:
    CPlaceMeshObject* m_pMeshObject;
};

class CPlaceBaseMeshModifier : public CPlaceBaseModifier
{
public:
    // Joins a modifier's new wrapper to the wrapper of its mesh object (filled by the animatable
    // place objects, which own the list of modifier wrappers).
    typedef void (*AttachWrapperFunction)(Engine::Scene::CAnimatable* meshWrapper, Engine::Scene::CAnimatable* modifierWrapper);

    using CPlaceBaseModifier::CPlaceBaseModifier;

    // Only while the mesh object holds a live wrapper: a new wrapper (the previous one released),
    // joined to the mesh object's wrapper through the attach function when one is set.
    void CreateAnimatable() override;
    static void SetAttachWrapperFunction(AttachWrapperFunction function) { s_pAttachWrapper = function; }

    // Data derived from the mesh object has become stale.
    virtual void Invalidate() = 0;
    // The mesh object's spline has changed.
    virtual void OnSplineChanged() = 0;

private:
    static inline AttachWrapperFunction s_pAttachWrapper = nullptr;
};

void RegisterModifierBases();

} // namespace PlaceSDK
