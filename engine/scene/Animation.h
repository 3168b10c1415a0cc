#pragma once
// Engine::Scene and Engine::KeyFramer: animated scenes and one-shot time curves.
//  - KeyFramer (TimeObjects.h, OneTimeCurves.h): trees of timed objects fed by the game tick, with
//    spans, events, eased and falling curves and curve lists; used by the game for its own motions.
//  - Scene: reference targets with their two-way links and change messages (ReferenceTarget.h),
//    animatable objects whose reflected properties are bound to controllers (Animatable.h), the
//    controllers (Controller.h), the class directory with the object-graph archives and the
//    default controllers by value type (ClassDir.h), and the reflection declarations of the scene
//    classes (SceneReflection.h).
// It depends on the engine core (counted objects, strings, archives, geometry, noise) and on the
// reflection system, through which objects are created by class name and properties written.
// The place documents and the place-file layer read and play scenes; the game uses the curves.
// This header declares nothing: include the header of what you use.
