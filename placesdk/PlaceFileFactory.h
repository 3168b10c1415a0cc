#pragma once
// The file factory of a place document: every layer, object, transform record, spline and emitter
// of the document is made and destroyed through it, and objects move between groups and layers
// through it. The engine's factory makes its drawable subclasses; CPlainPlaceFactory
// (PlainPlaceFactory.h) makes the plain classes. The operations besides the object creators do what
// the document model requires and may be extended by a subclass.
//
// Grouping rules: inserting into a group or a layer where the object already is does nothing;
// otherwise the object first leaves its group, or its layer when it has no group; an object in a
// group has no owning layer. Destroying an object clears every transform parent, view camera and
// ID-map entry pointing at it, releases its animation wrapper, takes it out of its group or layer
// and deletes it; a group destroys its children from the last to the first first, a layer its
// objects from the first.

#include "engine/core/String.h"

namespace PlaceSDK
{

class CPlaceBaseMeshModifier;
class CPlaceCameraObject;
class CPlaceDoc;
class CPlaceGroupObject;
class CPlaceLayer;
class CPlaceMeshObject;
class CPlaceObject;
class CPlacePointObject;
class CPlaceRect;
class CPlaceSpline;
class CPlaceSplineObject;
class CPlaceSpriteObject;
class CPlaceZeltObject;
class CZeltEmitter;
class CZeltFile;

class CPlaceFileFactory
{
public:
    virtual ~CPlaceFileFactory();

    // Told after a Zelt object has read its block (or lost its emitter); nothing here.
    virtual void ZeltObjectLoaded(CPlaceZeltObject* object);
    // Appends the modifier to the mesh's list / erases it from the list (nothing when it is not there).
    virtual void AddModifier(CPlaceMeshObject* mesh, CPlaceBaseMeshModifier* modifier);
    virtual void RemoveModifier(CPlaceMeshObject* mesh, CPlaceBaseMeshModifier* modifier);
    // A new, empty layer of the document (inserted afterwards with InsertLayer).
    virtual CPlaceLayer* CreateLayer(CPlaceDoc* document) = 0;
    virtual void DestroyLayer(CPlaceLayer* layer);
    virtual void DestroyObject(CPlaceObject* object);
    // A negative index, or one beyond the end, inserts at the end.
    virtual void InsertLayer(CPlaceDoc* document, CPlaceLayer* layer, int index);
    virtual CPlaceSpriteObject* CreateSpriteObject(CPlaceDoc* document) = 0;
    virtual CPlaceSplineObject* CreateSplineObject(CPlaceDoc* document) = 0;
    virtual CPlaceGroupObject* CreateGroupObject(CPlaceDoc* document) = 0;
    virtual CPlacePointObject* CreatePointObject(CPlaceDoc* document) = 0;
    virtual CPlaceCameraObject* CreateCameraObject(CPlaceDoc* document) = 0;
    virtual CPlaceZeltObject* CreateZeltObject(CPlaceDoc* document) = 0;
    virtual CPlaceMeshObject* CreateMeshObject(CPlaceDoc* document) = 0;
    // A message of the place SDK; nothing here.
    virtual void ReportError(const char* text);
    // Grouping rules above; a negative index, or one beyond the end, inserts at the end.
    virtual void InsertIntoGroup(CPlaceObject* object, CPlaceGroupObject* group, int index);
    virtual void InsertIntoLayer(CPlaceObject* object, CPlaceLayer* layer, int index);
    virtual void RemoveFromGroup(CPlaceObject* object);
    // Erases the object from the list of the layer of its topmost owning group.
    virtual void RemoveFromLayer(CPlaceObject* object);
    virtual CPlaceRect* CreateTransformRecord();
    virtual void DestroyTransformRecord(CPlaceRect* record);
    virtual CZeltEmitter* CreateEmitter(CZeltFile* file, const Engine::CString& emitterName);
    virtual CPlaceSpline* CreateSpline();
    virtual void DestroySpline(CPlaceSpline* spline);
};

} // namespace PlaceSDK
