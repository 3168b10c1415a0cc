#pragma once
// PlaceSDK (placesdk/): the documents of screen layouts. It holds place documents (PlaceDoc.h):
// layers (PlaceLayer.h) of the eight kinds of place object (PlaceObject.h and a header a kind:
// sprite, mesh, Zelt emitter, camera, group, point, rectangle and spline objects) with their
// transform records, splines and masks, the Zelt library, view, snap settings and rulers, the file factory and the
// stored form (PlaceFormat.h); the mesh-modifier bases (PlaceModifier.h) and the animation
// targets that hold scene wrappers (PlaceAnimatableTarget.h); sprite-reference and map documents
// (MapDoc.h); custom properties (CustomDocProperty.h and CustomProperty*.h).
// Uses the engine core, reflection, scene and animsdk. Used by placesdk/modifiers, placesdk/ani,
// engine/sprites, engine/mapfile, engine/placefile, engine/controls, engine/app, game/ and
// tools/. Start reading at PlaceDoc.h. This header declares nothing: include the header of what
// you use.
