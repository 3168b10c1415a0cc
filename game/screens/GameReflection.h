#pragma once
// The game's dialog and control classes declared to the reflection registry, so that the controls
// builder creates them by the class names the place layouts give: 28 classes, each with its base,
// the conversions of its pointers, a constructor without arguments and, for the five controls, a
// default style of the child flag alone. They form the game stage of the registration pass, which
// runs before the engine's controls are declared; the type infos of those bases are completed by
// the controls stage afterwards.

#include "engine/reflection/Registration.h"

// Declares the 28 classes in their fixed order; a name already held by another type throws the
// registry's duplicate-name exception.
void RegisterGameClasses();
// Adds RegisterGameClasses to the game stage of a program's registration list.
Engine::Reflection::CRegistrationList& AddGameRegistrations(Engine::Reflection::CRegistrationList& registrations);
