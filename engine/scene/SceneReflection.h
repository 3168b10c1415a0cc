#pragma once
// The scene's contributions to the one registration pass (Registration.h): the scene classes in
// stage REGISTRATION_SCENE and the float and bool controllers in REGISTRATION_SCENE_CONTROLLERS.
// The registered type names are part of the scene file format.

#include "engine/reflection/Registration.h"

namespace Engine
{
namespace Scene
{

// The scene classes, in their fixed order.
void RegisterSceneClasses();
// The float and bool key controllers and the noise controller, in their fixed order.
void RegisterSceneControllers();
// Adds both to a program's registration list.
Reflection::CRegistrationList& AddSceneRegistrations(Reflection::CRegistrationList& registrations);

} // namespace Scene
} // namespace Engine
