#pragma once
// The place-file builder: turns a text description of layers and objects into a ".place" file (the
// place document followed by its scene) through the engine's own writers, and describes a place
// file in the same statements.
//
// Description (statements as in BuilderText.h: "file" and "sprite" fill the sprite library):
//   zelt zelt/fire.zelt                 a particle file of the document's Zelt library
//   declare speed float                 a custom property: name and type (string int float bool
//   declare mode enum one,two           point link color enum flags object layer file scene
//                                       interval); enum and flags take their item text
//   value speed 2.5                     a value of the current element: the document before the
//                                       first layer, then the last layer or object (its text in
//                                       the type's text form)
//   layer back [sort]                   a layer
//   object <kind> <name> [key=value ... | flag ...]
//                                       an object of kind sprite, spline, group, point, zelt,
//                                       camera or mesh; keys: at=x,y[,z] size=w,h pivot=x,y
//                                       angle=radians scale=x,y color=r,g,b,a parent=<object>;
//                                       flags: hidden opaque flipx flipy open (a group open in the
//                                       editor); sprites: sprite=<reference> frame=n blend=n
//                                       tile=x,y offset=x,y listed filter; Zelt objects:
//                                       emitter=<file>:<emitter> frommask line limit=n; cameras:
//                                       layers=<layer>,... aspect=n:d fov=radians; splines:
//                                       closed=0|1
//   end                                 closes the last group (objects go into a group until then)
//   modifier <flag|editable|morph|highlight|ray|noise> [key=value ...]
//                                       a modifier of the last object, a mesh; every kind:
//                                       sprite=<reference>, and its reflected int, float, bool
//                                       and sprite properties by name (Length=0.3, 3DNoise=1,
//                                       ShowParticle=1, ParticleSprite=<reference>); flags:
//                                       segments=x,y size=w,h start=x,y angles=x,y (radians)
//                                       wave=x,y amp=a speed=s fix=top,left,right,bottom|none;
//                                       editable meshes: vertices=x,y,u,v;... indices=i,j,k,...;
//                                       morphs: vertices=s,t;... indices=i,j,k,...
//   target <weight> x,y;x,y;...         a target of the last morph: one position a vertex
//   knot x y [in-mode out-mode]         a knot of the last spline object, or of the last object's
//                                       mask (modes 1 linear, 2 smooth; 1 when left out)
//   scene <name> [start end [forward|reverse|pingpong] [endless]]
//                                       the scene's name and playback block (one scene per file)
//   subscene <name> [off]               a sub-scene of the scene
//   controller <linear|step|bezier|const> t:v ...
//                                       a float controller with its keys in the last sub-scene
//   animate <object> <property> <linear|step|bezier|const> t:v[,v...] ...
//                                       a property of the object's animatable wrapper (made for
//                                       it, of the class of its kind, and listed in the last
//                                       sub-scene) bound to a controller of the kind: float
//                                       properties take one value a key, bool properties step
//                                       keys of 0 or 1, vector properties (Position, Zoom, Size,
//                                       Color, ...) a value for each component, each component
//                                       with a controller of its own; <mesh>#i names the
//                                       wrapper of modifier i of a mesh object and <mesh>#i#k
//                                       that of target k of that morph modifier (the mesh
//                                       object's wrapper, which stores them, is listed)
// Names hold no blanks; numbers are decimal (floats where the key takes them).

#include "engine/reflection/Registration.h"
#include "placesdk/PlaceDoc.h"

#include <functional>
#include <string>
#include <vector>

namespace Engine
{
class CArchive;
namespace Scene
{
class CScene;
}
} // namespace Engine

namespace PlaceBuild
{

// The registration pass the builder needs (scene classes, custom property values, modifier bases
// and modifiers),
// once per process; a program that runs its own pass calls nothing.
void RegisterTypes();
// The same stages added to a program's own registration list.
Engine::Reflection::CRegistrationList& AddRegistrations(Engine::Reflection::CRegistrationList& list);

// Fills an empty document (whose sprite library is set) and scene (a counted object, held by the
// caller's reference). Throws Engine::CException
// "line %d: ..." naming what is wrong.
void BuildDocument(const std::string& description, PlaceSDK::CPlaceDoc& document, Engine::Scene::CScene& scene);

// What a caller changes in the built document and scene before they are written (modifiers, wrappers
// and other parts the description has no statement for).
typedef std::function<void(PlaceSDK::CPlaceDoc& document, Engine::Scene::CScene& scene)> PlaceEdit;

// The bytes of a ".place" file: the document, two u32 and a chunk header (all 0), then the scene.
std::vector<uint8_t> BuildPlace(const std::string& description, const PlaceEdit& edit = nullptr);

// Reads a ".place" file on the document side as the place-file layer reads it: the document, the
// gap, and the scene with the document published (so that its wrappers find their objects by
// ID); then the objects' references are resolved. Read errors propagate.
void ReadPlace(Engine::CArchive& archive, PlaceSDK::CPlaceDoc& document, Engine::Scene::CScene& scene);

// Reads a whole ".place" file as DescribePlace does and hands the document and scene to `visit`
// (read errors propagate; they live only during the call).
typedef std::function<void(const PlaceSDK::CPlaceDoc& document, const Engine::Scene::CScene& scene)> PlaceVisit;
void VisitPlace(const std::vector<uint8_t>& bytes, const PlaceVisit& visit);

// The description of a ".place" file read by the engine's readers (their errors propagate): the
// sprite library, the Zelt files, the layers and objects with their kinds, places, flags, sprites,
// emitters, parents, camera layers and knots, and the scene with its sub-scenes, controllers and
// animated properties.
// Custom property values and the other object settings are not listed.
std::string DescribePlace(const std::vector<uint8_t>& bytes);

} // namespace PlaceBuild
