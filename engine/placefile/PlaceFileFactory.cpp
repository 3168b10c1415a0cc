/*
 * Builds each place document element together with its engine partner, and counts live layers,
 * objects, transform records and splines in m_nLiveCount. Their creates raise the count and their
 * destroys lower it. Destroys delete the partner first, then let the base factory free the
 * element. Document errors are forwarded to the log, and engine Zelt emitters are made here too.
 */
#include "engine/placefile/PlaceFileFactory.h"

#include "engine/core/Log.h"
#include "engine/placefile/PlaceMeshObject.h"
#include "engine/placefile/PlaceObjects.h"
#include "engine/placefile/PlaceZeltObject.h"
#include "placesdk/PlaceCameraObject.h"
#include "placesdk/PlaceGroupObject.h"

#include <memory>

namespace Engine
{
namespace Graphics
{
namespace PlaceFile
{

// The element stays in a unique_ptr until its partner is built, so a throwing partner constructor
// frees it. The partner is not kept here; DestroyObject reaches it through
// CPlaceObject::FromElement.
template <class ELEMENT, class PARTNER>
ELEMENT* CPlaceSDKFileFactory::Make(PlaceSDK::CPlaceDoc* document)
{
    auto element = std::make_unique<ELEMENT>(document);
    new PARTNER(element.get());
    ++m_nLiveCount;
    return element.release();
}

void CPlaceSDKFileFactory::ZeltObjectLoaded(PlaceSDK::CPlaceZeltObject* object)
{
    // An element with no partner yields null and is skipped.
    if (auto* partner = static_cast<CPlaceZeltObject*>(CPlaceObject::FromElement(object)))
        partner->RegisterDelegates();
}

PlaceSDK::CPlaceLayer* CPlaceSDKFileFactory::CreateLayer(PlaceSDK::CPlaceDoc* document)
{
    auto layer = std::make_unique<PlaceSDK::CPlaceLayer>(document);
    new CPlaceLayer(m_pFile, layer.get());
    ++m_nLiveCount;
    return layer.release();
}

void CPlaceSDKFileFactory::DestroyLayer(PlaceSDK::CPlaceLayer* layer)
{
    // The partner is deleted before the base factory frees the layer it points to.
    delete static_cast<CPlaceLayer*>(layer->GetUserData());
    PlaceSDK::CPlaceFileFactory::DestroyLayer(layer);
    --m_nLiveCount;
}

void CPlaceSDKFileFactory::DestroyObject(PlaceSDK::CPlaceObject* object)
{
    delete CPlaceObject::FromElement(object);
    PlaceSDK::CPlaceFileFactory::DestroyObject(object);
    --m_nLiveCount;
}

PlaceSDK::CPlaceSpriteObject* CPlaceSDKFileFactory::CreateSpriteObject(PlaceSDK::CPlaceDoc* document)
{
    return Make<CPlaceSDKSpriteObject, CPlaceSpriteObject>(document);
}

PlaceSDK::CPlaceSplineObject* CPlaceSDKFileFactory::CreateSplineObject(PlaceSDK::CPlaceDoc* document)
{
    return Make<PlaceSDK::CPlaceSplineObject, CPlaceSplineObject>(document);
}

PlaceSDK::CPlaceGroupObject* CPlaceSDKFileFactory::CreateGroupObject(PlaceSDK::CPlaceDoc* document)
{
    return Make<PlaceSDK::CPlaceGroupObject, CPlaceGroupObject>(document);
}

PlaceSDK::CPlacePointObject* CPlaceSDKFileFactory::CreatePointObject(PlaceSDK::CPlaceDoc* document)
{
    return Make<PlaceSDK::CPlacePointObject, CPlacePointObject>(document);
}

PlaceSDK::CPlaceCameraObject* CPlaceSDKFileFactory::CreateCameraObject(PlaceSDK::CPlaceDoc* document)
{
    return Make<PlaceSDK::CPlaceCameraObject, CPlaceCameraObject>(document);
}

PlaceSDK::CPlaceZeltObject* CPlaceSDKFileFactory::CreateZeltObject(PlaceSDK::CPlaceDoc* document)
{
    return Make<PlaceSDK::CPlaceZeltObject, CPlaceZeltObject>(document);
}

PlaceSDK::CPlaceMeshObject* CPlaceSDKFileFactory::CreateMeshObject(PlaceSDK::CPlaceDoc* document)
{
    return Make<PlaceSDK::CPlaceMeshObject, CPlaceMeshObject>(document);
}

void CPlaceSDKFileFactory::ReportError(const char* text)
{
    CLog::GetInstance().WriteLine("%s", text ? text : "");
}

PlaceSDK::CPlaceRect* CPlaceSDKFileFactory::CreateTransformRecord()
{
    ++m_nLiveCount;
    return PlaceSDK::CPlaceFileFactory::CreateTransformRecord();
}

void CPlaceSDKFileFactory::DestroyTransformRecord(PlaceSDK::CPlaceRect* record)
{
    // Only non-null records lower the count, so destroying null leaves it unchanged.
    if (record)
        --m_nLiveCount;
    PlaceSDK::CPlaceFileFactory::DestroyTransformRecord(record);
}

PlaceSDK::CZeltEmitter* CPlaceSDKFileFactory::CreateEmitter(PlaceSDK::CZeltFile* file, const Engine::CString& emitterName)
{
    // Emitters are made without touching m_nLiveCount.
    return new CZeltEmitter(file, emitterName);
}

PlaceSDK::CPlaceSpline* CPlaceSDKFileFactory::CreateSpline()
{
    ++m_nLiveCount;
    return PlaceSDK::CPlaceFileFactory::CreateSpline();
}

void CPlaceSDKFileFactory::DestroySpline(PlaceSDK::CPlaceSpline* spline)
{
    // As with transform records, a null spline leaves the count unchanged.
    if (spline)
        --m_nLiveCount;
    PlaceSDK::CPlaceFileFactory::DestroySpline(spline);
}

} // namespace PlaceFile
} // namespace Graphics
} // namespace Engine
