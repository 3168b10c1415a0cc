#pragma once
// The animatable place objects' contribution to the registration pass (stage
// REGISTRATION_ANIMATABLE_OBJECTS): the modifier list, the nine place-object wrapper classes and
// the eight mesh-modifier wrapper classes, each declared under its class name with its ref_ptr
// form, the conversion from an untyped pointer, its reflected base (Engine::Scene::CAnimatable for
// the list, CAniPlaceBaseObject and CAniMeshBaseModifier, which are not creatable; those two bases
// for the others), the constructor from an animation target ("pTarget"), and its properties as
// "Set"/"Get" pairs in their fixed order. Once registered, place objects and modifiers make their
// wrappers by these names, a mesh modifier's new wrapper joins the list of its mesh object's
// wrapper, and a morph target's new wrapper joins its morph modifier's wrapper.

#include "engine/reflection/Registration.h"

// Declares the classes in the order CAniMeshBaseModifier, CAniMeshMorphModifierTarget,
// CAniMeshSplineNoiseModifier, CAniMeshMorphModifier, CAniMeshEditableMeshModifier,
// CAniMeshHotelFlagModifier, CAniMeshModifierList, CAniPlaceBaseObject, CAniPlaceObject,
// CAniGroupObject, CAniSplineObject, CAniPointObject, CAniMeshObject, CAniCameraObject,
// CAniMeshSplineHighlightModifier, CAniMeshSplineRayModifier, CAniSpriteObject, CAniZeltObject,
// and installs the hooks that join new modifier and target wrappers to their parents.
void RegisterAnimatablePlaceObjects();

// Adds RegisterAnimatablePlaceObjects to a program's registration list.
Engine::Reflection::CRegistrationList& AddAnimatablePlaceObjectRegistrations(Engine::Reflection::CRegistrationList& registrations);
