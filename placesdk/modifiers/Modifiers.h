#pragma once
// The mesh modifiers (placesdk/modifiers): what bends a place file's mesh objects. It holds the
// mesh helpers the modifiers share (ModifierMesh.h: array sizes, the texture rectangle of a
// sprite's first piece, the grid builder; SplineStrip.h: the strip edges along a spline), the six
// modifiers (the morph modifier with its targets, the editable mesh, the waving flag, the spline
// highlight, the spline ray and the spline noise), their chunks, and their reflection with the
// editing-grid attributes (ModifierReflection.h, stage REGISTRATION_MESH_MODIFIERS).
// Uses placesdk (the modifier bases), animsdk, the engine core, reflection and scene. Used by
// placesdk/ani, engine/app (registration) and tools/. Start reading at ModifierMesh.h, then one
// modifier. This header declares nothing: include the header of what you use.
