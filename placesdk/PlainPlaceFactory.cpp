/*
 * Implements the plain place factory: each Create method allocates, with new, an object of exactly
 * the named class, whether a layer or one place-object kind. It passes only the given document to
 * the constructor and returns the new object unchanged. Kinds set in constructors, such as sprite
 * and Zelt, therefore start with their default kind.
 */
#include "placesdk/PlainPlaceFactory.h"

#include "placesdk/PlaceCameraObject.h"
#include "placesdk/PlaceGroupObject.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlaceSpriteObject.h"
#include "placesdk/PlaceZeltObject.h"

namespace PlaceSDK
{

// A layer is made the same way as the objects, bound to the given document.
CPlaceLayer* CPlainPlaceFactory::CreateLayer(CPlaceDoc* document)
{
    return new CPlaceLayer(document);
}

CPlaceSpriteObject* CPlainPlaceFactory::CreateSpriteObject(CPlaceDoc* document)
{
    return new CPlaceSpriteObject(document);
}

CPlaceSplineObject* CPlainPlaceFactory::CreateSplineObject(CPlaceDoc* document)
{
    return new CPlaceSplineObject(document);
}

CPlaceGroupObject* CPlainPlaceFactory::CreateGroupObject(CPlaceDoc* document)
{
    return new CPlaceGroupObject(document);
}

CPlacePointObject* CPlainPlaceFactory::CreatePointObject(CPlaceDoc* document)
{
    return new CPlacePointObject(document);
}

CPlaceCameraObject* CPlainPlaceFactory::CreateCameraObject(CPlaceDoc* document)
{
    return new CPlaceCameraObject(document);
}

CPlaceZeltObject* CPlainPlaceFactory::CreateZeltObject(CPlaceDoc* document)
{
    return new CPlaceZeltObject(document);
}

CPlaceMeshObject* CPlainPlaceFactory::CreateMeshObject(CPlaceDoc* document)
{
    return new CPlaceMeshObject(document);
}

} // namespace PlaceSDK
