#pragma once
// The animation-target part of place objects and mesh modifiers: it holds the one animatable
// wrapper (an Engine::Scene::CAnimatable of the wrapper classes, which live with the animatable
// place objects) that exposes the owner's properties to the scene's controllers. Wrappers are made
// by their reflected class name with the target as the constructor's one argument ("pTarget"), so
// nothing here links to the wrapper classes; while a class of that name is not registered an owner
// has no wrapper.

#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/scene/Animatable.h"

namespace PlaceSDK
{

// The place SDK's side of an animation target.
class IPlaceAnimatableTarget
{
public:
    virtual ~IPlaceAnimatableTarget() {}
};

class CPlaceAnimatableTarget : public IPlaceAnimatableTarget, public Engine::Scene::IAnimatableTarget
{
public:
    CPlaceAnimatableTarget() = default;
    // ReleaseAnimatable when the held wrapper is alive; then the reference goes.
    ~CPlaceAnimatableTarget() override;
    CPlaceAnimatableTarget(const CPlaceAnimatableTarget&) = delete;
    CPlaceAnimatableTarget& operator=(const CPlaceAnimatableTarget&) = delete;

    // Holds a new wrapper from NewAnimatable (releasing the one held before).
    virtual void CreateAnimatable();
    // The held wrapper (a new reference), or null.
    virtual Engine::ref_ptr<Engine::Scene::CAnimatable> GetAnimatable() const { return m_pAnimatable; }
    // A new wrapper bound to this target, or null when none can be made.
    virtual Engine::ref_ptr<Engine::Scene::CAnimatable> NewAnimatable() = 0;
    // The held wrapper drops its references and bindings (and lets go of this target), then the
    // reference goes.
    virtual void ReleaseAnimatable();

    // Holds the wrapper (a wrapper binding itself to this target calls it), releasing the one held
    // before.
    void SetAnimatable(Engine::Scene::CAnimatable* wrapper) { m_pAnimatable = wrapper; }

    // A new wrapper of the reflected class `className` constructed with this target, or null when
    // no class bears the name. A class that is not an animatable throws Engine::CException.
    Engine::ref_ptr<Engine::Scene::CAnimatable> NewAnimatableByName(const char* className);

private:
    Engine::ref_ptr<Engine::Scene::CAnimatable> m_pAnimatable;
};

// The animation-target part of place objects: NewAnimatable makes the wrapper class of the
// object's kind ("CAniSpriteObject" for sprite objects, ...), named by GetAnimatableClassName.
class CPlaceObjectAnimatableTarget : public CPlaceAnimatableTarget
{
public:
    Engine::ref_ptr<Engine::Scene::CAnimatable> NewAnimatable() override
    {
        return NewAnimatableByName(GetAnimatableClassName());
    }
    // "CAniPlaceObject" for plain objects; each kind names its own.
    virtual const char* GetAnimatableClassName() const { return "CAniPlaceObject"; }
};

} // namespace PlaceSDK
