#pragma once
// The animatable wrappers of mesh modifiers and morph targets: each exposes its modifier's (or
// target's) animatable parameters in percent (the float 0.01 in, 100 out) - the spline highlight's
// Length and Offset, the spline ray's Length, Offset and Width, a morph target's Weight - so that
// the controllers of a scene drive them. They hang below the mesh wrapper's modifier list; the
// morph modifier's wrapper has one sub-anim per target. Setters only store the parameter: the
// modifiers are applied once, when their place file has finished loading. Like the sprite
// wrapper's, the getters are not const: reflection reads them only through a writable wrapper.
//
// A modifier or target holds its wrapper's strong reference; the wrapper keeps a plain pointer.
// When the modifier goes its wrapper drops its references and bindings and lets go of it: a wrapper
// without target has no sub-anims and its accessors do nothing (and answer 0). A wrapper bound to a
// target of another class does the same.
//
// Archive form of the morph modifier's wrapper: the animatable's own part (any scene version), then
// the entries of its targets' live wrappers as the modifier list stores its modifiers' (u32 count,
// per entry u32 target index and the wrapper's object reference). Reading an entry whose index is
// not below the target count, or whose wrapper class does not serve that target, throws
// Engine::CException.

#include "engine/scene/Animatable.h"
#include "placesdk/ani/AniBaseObject.h"
#include "placesdk/modifiers/EditableMeshModifier.h"
#include "placesdk/modifiers/HotelFlagModifier.h"
#include "placesdk/modifiers/MeshMorphModifier.h"
#include "placesdk/modifiers/SplineHighlightModifier.h"
#include "placesdk/modifiers/SplineNoiseModifier.h"
#include "placesdk/modifiers/SplineRayModifier.h"

#include <functional>

class CAniMeshBaseModifier : public CAniBaseObject
{
public:
    using CAniBaseObject::CAniBaseObject;
    ~CAniMeshBaseModifier() override;

    // The animatable's links and bindings go, and the wrapper lets go of its target.
    void DeleteAllReferences() override;
    // Whether the wrapper serves this target's class.
    virtual bool Fits(const Engine::Scene::IAnimatableTarget* target) const = 0;
};

// A wrapper of targets of class M.
template <class M>
class CAniMeshModifierOf : public CAniMeshBaseModifier
{
public:
    // A target of another class is not bound (nor does it lose its own wrapper).
    explicit CAniMeshModifierOf(Engine::Scene::IAnimatableTarget* pTarget)
        : CAniMeshBaseModifier(dynamic_cast<M*>(pTarget) ? pTarget : nullptr)
    {
    }
    bool Fits(const Engine::Scene::IAnimatableTarget* target) const override
    {
        return dynamic_cast<const M*>(target) != nullptr;
    }
    // The wrapped target, or null (unbound, or of another class).
    M* GetWrapped() const { return dynamic_cast<M*>(m_pTarget); }
};

class CAniMeshSplineHighlightModifier : public CAniMeshModifierOf<PlaceSDK::CPlaceMeshSplineHighlightModifier>
{
public:
    explicit CAniMeshSplineHighlightModifier(Engine::Scene::IAnimatableTarget* pTarget);
    void SetLength(float percent);
    float GetLength();
    void SetOffset(float percent);
    float GetOffset();
};

class CAniMeshSplineRayModifier : public CAniMeshModifierOf<PlaceSDK::CPlaceMeshSplineRayModifier>
{
public:
    explicit CAniMeshSplineRayModifier(Engine::Scene::IAnimatableTarget* pTarget);
    void SetLength(float percent);
    float GetLength();
    void SetOffset(float percent);
    float GetOffset();
    void SetWidth(float percent);
    float GetWidth();
};

// The wrappers of modifiers without animatable parameters.
class CAniMeshSplineNoiseModifier : public CAniMeshModifierOf<PlaceSDK::CPlaceMeshSplineNoiseModifier>
{
public:
    explicit CAniMeshSplineNoiseModifier(Engine::Scene::IAnimatableTarget* pTarget);
};

class CAniMeshEditableMeshModifier : public CAniMeshModifierOf<PlaceSDK::CPlaceEditableMeshModifier>
{
public:
    explicit CAniMeshEditableMeshModifier(Engine::Scene::IAnimatableTarget* pTarget);
};

class CAniMeshHotelFlagModifier : public CAniMeshModifierOf<PlaceSDK::CPlaceMeshHotelFlagModifier>
{
public:
    explicit CAniMeshHotelFlagModifier(Engine::Scene::IAnimatableTarget* pTarget);
};

class CAniMeshMorphModifierTarget : public CAniMeshModifierOf<PlaceSDK::CPlaceMeshMorphModifier::CMorphTarget>
{
public:
    explicit CAniMeshMorphModifierTarget(Engine::Scene::IAnimatableTarget* pTarget);
    void SetWeight(float percent);
    float GetWeight();
};

class CAniMeshMorphModifier : public CAniMeshModifierOf<PlaceSDK::CPlaceMeshMorphModifier>
{
public:
    explicit CAniMeshMorphModifier(Engine::Scene::IAnimatableTarget* pTarget);

    bool Serialize(Engine::CArchive& archive, uint32_t version) override;
    // The wrapper takes no controllers.
    Engine::ref_ptr<Engine::Scene::CController> GetSubController(int index) const override;
    void SetSubController(Engine::Scene::CController*, int) override {}
    // One sub-anim per morph target: its wrapper (null when it has none), "Target %d", float.
    int GetSubAnimCount() const override;
    Engine::ref_ptr<Engine::Scene::CAnimatable> GetSubAnim(int index) const override;
    Engine::CString GetSubAnimName(int index) const override;
    Engine::Reflection::CTypeInfo* GetSubAnimValueType(int index) const override;

    // Lists a target's new wrapper and tells the dependents that a sub-anim was added.
    void AttachTarget(Engine::Scene::CAnimatable* wrapper);
};

// The entries of live sub-anim wrappers, shared by the modifier list and the morph wrapper.
namespace AniModifierEntries
{
// u32 count of the live wrappers among `count`, then per live one its u32 index and its Serialize.
void Store(Engine::CArchive& archive, uint32_t version, int count,
           const std::function<Engine::ref_ptr<Engine::Scene::CAnimatable>(int)>& wrapperAt);
// Reads the entries: the wrapper of the target at each index, handed to the target and added to
// `holder`'s references. `targetAt` answers null for an index without target; that, and a wrapper
// of the animatable place objects that is no modifier wrapper serving the target, throw
// Engine::CException naming `what`.
void Load(Engine::CArchive& archive, uint32_t version, Engine::Scene::CAnimatable& holder, const char* what,
          const std::function<PlaceSDK::CPlaceAnimatableTarget*(uint32_t)>& targetAt);
} // namespace AniModifierEntries
