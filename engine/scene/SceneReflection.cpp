#include "engine/scene/SceneReflection.h"

#include "engine/reflection/Reflector.h"
#include "engine/scene/Controller.h"
#include "engine/scene/KeyControl.h"

namespace Engine
{
namespace Scene
{

using Reflection::Declare;
using Reflection::REFLECT_REF_PTR;

void RegisterSceneClasses()
{
    Declare<IReflectionAnimObject>("Engine::Scene::IReflectionAnimObject").VoidPointerConverter().Base<CReferenceTarget>();
    Declare<IKeyControl>("Engine::Scene::IKeyControl").VoidPointerConverter();
    Declare<CReferenceTarget>("Engine::Scene::CReferenceTarget", REFLECT_REF_PTR).VoidPointerConverter();
    Declare<CAnimatable>("Engine::Scene::CAnimatable", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Base<IReflectionAnimObject>();
    Declare<CController>("Engine::Scene::CController").VoidPointerConverter().Base<CAnimatable>();
}

void RegisterSceneControllers() {}

Reflection::CRegistrationList& AddSceneRegistrations(Reflection::CRegistrationList& registrations)
{
    return registrations.Add(Reflection::REGISTRATION_SCENE, &RegisterSceneClasses)
        .Add(Reflection::REGISTRATION_SCENE_CONTROLLERS, &RegisterSceneControllers);
}

} // namespace Scene
} // namespace Engine
