#pragma once
// The file factory of a place file's document: every layer and object is made with its engine
// partner (PlaceObjects.h, PlaceZeltObject.h, PlaceMeshObject.h) and goes with it; Zelt emitters
// are the engine's running ones; reports go to the log. The factory counts what it has made and
// not yet destroyed (layers, objects, transform records and splines).

#include "placesdk/PlaceFileFactory.h"

namespace Engine
{
namespace Graphics
{
namespace PlaceFile
{

class CPlaceFile;

class CPlaceSDKFileFactory : public PlaceSDK::CPlaceFileFactory
{
public:
    explicit CPlaceSDKFileFactory(CPlaceFile* file) : m_pFile(file) {}

    // The Zelt object's emitter takes the object's delegates.
    void ZeltObjectLoaded(PlaceSDK::CPlaceZeltObject* object) override;
    PlaceSDK::CPlaceLayer* CreateLayer(PlaceSDK::CPlaceDoc* document) override;
    void DestroyLayer(PlaceSDK::CPlaceLayer* layer) override;
    void DestroyObject(PlaceSDK::CPlaceObject* object) override;
    PlaceSDK::CPlaceSpriteObject* CreateSpriteObject(PlaceSDK::CPlaceDoc* document) override;
    PlaceSDK::CPlaceSplineObject* CreateSplineObject(PlaceSDK::CPlaceDoc* document) override;
    PlaceSDK::CPlaceGroupObject* CreateGroupObject(PlaceSDK::CPlaceDoc* document) override;
    PlaceSDK::CPlacePointObject* CreatePointObject(PlaceSDK::CPlaceDoc* document) override;
    PlaceSDK::CPlaceCameraObject* CreateCameraObject(PlaceSDK::CPlaceDoc* document) override;
    PlaceSDK::CPlaceZeltObject* CreateZeltObject(PlaceSDK::CPlaceDoc* document) override;
    PlaceSDK::CPlaceMeshObject* CreateMeshObject(PlaceSDK::CPlaceDoc* document) override;
    // One line of the application log.
    void ReportError(const char* text) override;
    PlaceSDK::CPlaceRect* CreateTransformRecord() override;
    void DestroyTransformRecord(PlaceSDK::CPlaceRect* record) override;
    PlaceSDK::CZeltEmitter* CreateEmitter(PlaceSDK::CZeltFile* file, const Engine::CString& emitterName) override;
    PlaceSDK::CPlaceSpline* CreateSpline() override;
    void DestroySpline(PlaceSDK::CPlaceSpline* spline) override;

    int GetLiveCount() const { return m_nLiveCount; }
    CPlaceFile* GetPlaceFile() const { return m_pFile; }

private:
    template <class ELEMENT, class PARTNER>
    ELEMENT* Make(PlaceSDK::CPlaceDoc* document);

    CPlaceFile* m_pFile;
    int m_nLiveCount = 0;
};

} // namespace PlaceFile
} // namespace Graphics
} // namespace Engine
