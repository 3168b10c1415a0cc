#pragma once
// The animatable place objects' contribution to the registration pass (stage
// REGISTRATION_ANIMATABLE_OBJECTS): the modifier list and the nine place-object wrapper classes,
// each declared under its class name with its ref_ptr form, the conversion from an untyped pointer,
// its reflected base (Engine::Scene::CAnimatable for the list and CAniPlaceBaseObject, which is
// not creatable; CAniPlaceBaseObject for the others), the constructor from an animation target
// ("pTarget"), and its properties as "Set"/"Get" pairs in their fixed order. Once registered, place
// objects make their wrappers by these names, and a mesh modifier's new wrapper joins the list of
// its mesh object's wrapper.

#include "engine/reflection/Registration.h"

// Declares the classes in the order CAniMeshModifierList, CAniPlaceBaseObject, CAniPlaceObject,
// CAniGroupObject, CAniSplineObject, CAniPointObject, CAniMeshObject, CAniCameraObject,
// CAniSpriteObject, CAniZeltObject, and joins the modifiers' wrappers to their mesh wrappers.
void RegisterAnimatablePlaceObjects();

// Adds RegisterAnimatablePlaceObjects to a program's registration list.
Engine::Reflection::CRegistrationList& AddAnimatablePlaceObjectRegistrations(Engine::Reflection::CRegistrationList& registrations);
