#pragma once
// The animatable place objects (placesdk/ani): the scene wrappers through which a place file's
// scene animates its objects and mesh modifiers. It holds CAniPlaceBaseObject with the nine
// properties every object has (AniBaseObject.h), the wrappers of the eight object kinds with their
// own properties (AniPlaceObjects.h: sprite frame, offset, tile, opacity and flips; mesh opacity
// and its modifier list; camera field of view; the Zelt emitter's time, emitting flag and tint),
// the wrappers of the six modifiers and of morph targets (AniMeshModifiers.h, AniMeshModifierList.h),
// their unit conversions, the archive form that binds a wrapper read from a scene to its object by
// ID or to its modifier by index, and their reflection (AniReflection.h, stage
// REGISTRATION_ANIMATABLE_OBJECTS).
// Uses placesdk, placesdk/modifiers, the engine core, reflection and scene. Used by engine/app
// (registration) and tools/. Start reading at AniBaseObject.h. This header declares nothing:
// include the header of what you use.
