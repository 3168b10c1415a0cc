#pragma once
// A file factory that makes the plain place classes on the heap: the factory of documents read or
// written outside the engine (tests, fuzzing, the place-file builder of tools/).

#include "placesdk/PlaceFileFactory.h"

namespace PlaceSDK
{

class CPlainPlaceFactory : public CPlaceFileFactory
{
public:
    CPlaceLayer* CreateLayer(CPlaceDoc* document) override;
    CPlaceSpriteObject* CreateSpriteObject(CPlaceDoc* document) override;
    CPlaceSplineObject* CreateSplineObject(CPlaceDoc* document) override;
    CPlaceGroupObject* CreateGroupObject(CPlaceDoc* document) override;
    CPlacePointObject* CreatePointObject(CPlaceDoc* document) override;
    CPlaceCameraObject* CreateCameraObject(CPlaceDoc* document) override;
    CPlaceZeltObject* CreateZeltObject(CPlaceDoc* document) override;
    CPlaceMeshObject* CreateMeshObject(CPlaceDoc* document) override;
};

} // namespace PlaceSDK
