/*
 * Implements the file factory's default operations: moving objects between groups and layers, and
 * tearing down layers and objects. Removals go through RemoveFromGroup or RemoveFromLayer, which
 * erase the object from its list and clear its owner pointer. The destroy loops depend on that,
 * since they keep taking the first or last entry until the list is empty.
 */
#include "placesdk/PlaceFileFactory.h"

#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceGroupObject.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlaceRect.h"
#include "placesdk/PlaceSpline.h"
#include "placesdk/ZeltLibrary.h"

#include <algorithm>

namespace PlaceSDK
{

namespace
{
template <class T>
void InsertAt(std::vector<T*>& list, T* element, int index)
{
    // In a list of 3, index 2 inserts before the third element, while index 3, 5 or -1 appends.
    if (index < 0 || size_t(index) > list.size())
        list.push_back(element);
    else
        list.insert(list.begin() + index, element);
}

template <class T>
void Erase(std::vector<T*>& list, const T* element)
{
    // Erases every occurrence; an absent element leaves the list unchanged.
    list.erase(std::remove(list.begin(), list.end(), element), list.end());
}
} // namespace

CPlaceFileFactory::~CPlaceFileFactory() = default;

void CPlaceFileFactory::ZeltObjectLoaded(CPlaceZeltObject*)
{
}

void CPlaceFileFactory::ReportError(const char*)
{
}

void CPlaceFileFactory::AddModifier(CPlaceMeshObject* mesh, CPlaceBaseMeshModifier* modifier)
{
    mesh->GetModifiers().push_back(modifier);
}

void CPlaceFileFactory::RemoveModifier(CPlaceMeshObject* mesh, CPlaceBaseMeshModifier* modifier)
{
    Erase(mesh->GetModifiers(), modifier);
}

void CPlaceFileFactory::InsertLayer(CPlaceDoc* document, CPlaceLayer* layer, int index)
{
    InsertAt(document->m_Layers, layer, index);
}

void CPlaceFileFactory::DestroyLayer(CPlaceLayer* layer)
{
    // Each DestroyObject erases the object from this list, which is what ends the loop.
    while (!layer->m_Objects.empty())
        DestroyObject(layer->m_Objects.front());
    layer->GetDocument()->ForgetLayer(layer);
    delete layer;
}

void CPlaceFileFactory::DestroyObject(CPlaceObject* object)
{
    if (CPlaceGroupObject* group = dynamic_cast<CPlaceGroupObject*>(object))
    {
        // Children go from the last one, and each removes itself from m_Children on its way out.
        while (!group->m_Children.empty())
            DestroyObject(group->m_Children.back());
    }
    object->GetDocument()->ForgetObject(object);
    // The animation wrapper is released only while it is still live.
    if (Engine::Scene::CReferenceTarget::IsLive(object->GetAnimatable().Get()))
        object->ReleaseAnimatable();
    // An object in a group has no owning layer, so the group is checked first.
    if (object->m_pOwningGroup)
        RemoveFromGroup(object);
    else if (object->m_pOwningLayer)
        RemoveFromLayer(object);
    delete object;
}

void CPlaceFileFactory::InsertIntoGroup(CPlaceObject* object, CPlaceGroupObject* group, int index)
{
    if (object->m_pOwningGroup == group)
        return;
    if (object->m_pOwningGroup)
        RemoveFromGroup(object);
    else if (object->m_pOwningLayer)
        RemoveFromLayer(object);
    // Clears the layer even when the object had none, keeping the rule that a grouped object has
    // no owning layer.
    object->m_pOwningLayer = nullptr;
    InsertAt(group->m_Children, object, index);
    object->m_pOwningGroup = group;
}

void CPlaceFileFactory::InsertIntoLayer(CPlaceObject* object, CPlaceLayer* layer, int index)
{
    if (object->m_pOwningLayer == layer && !object->m_pOwningGroup)
        return;
    if (object->m_pOwningGroup)
        RemoveFromGroup(object);
    else if (object->m_pOwningLayer)
        RemoveFromLayer(object);
    // An object already in the target layer's list is not listed twice.
    if (std::find(layer->m_Objects.begin(), layer->m_Objects.end(), object) != layer->m_Objects.end())
        return;
    object->m_pOwningLayer = layer;
    InsertAt(layer->m_Objects, object, index);
}

void CPlaceFileFactory::RemoveFromGroup(CPlaceObject* object)
{
    if (CPlaceGroupObject* group = object->m_pOwningGroup)
        Erase(group->m_Children, object);
    object->m_pOwningGroup = nullptr;
}

void CPlaceFileFactory::RemoveFromLayer(CPlaceObject* object)
{
    // The layer comes from GetTopLayer, the layer of the topmost owning group, not directly from
    // m_pOwningLayer.
    if (CPlaceLayer* layer = object->GetTopLayer())
        Erase(layer->m_Objects, object);
    object->m_pOwningLayer = nullptr;
}

CPlaceRect* CPlaceFileFactory::CreateTransformRecord()
{
    return new CPlaceRect();
}

void CPlaceFileFactory::DestroyTransformRecord(CPlaceRect* record)
{
    delete record;
}

CZeltEmitter* CPlaceFileFactory::CreateEmitter(CZeltFile* file, const Engine::CString& emitterName)
{
    return new CZeltEmitter(file, emitterName);
}

CPlaceSpline* CPlaceFileFactory::CreateSpline()
{
    return new CPlaceSpline();
}

void CPlaceFileFactory::DestroySpline(CPlaceSpline* spline)
{
    delete spline;
}

} // namespace PlaceSDK
