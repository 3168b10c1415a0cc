// Reads the input as a whole ".place" file on the document side: the place document (plain
// factory, sprite library), the gap of two u32 and a chunk header, and the scene with the document
// published, so that the animatable wrappers read from the scene bind to their objects by ID. Bad
// input may only throw Engine::CException (the place SDK's exceptions derive from it) or the
// integer 1 of the scene and reflection refusals. A file that reads is evaluated at a few scene
// times; then it goes as a place file goes: the scene's links are cut and its sub-scenes removed,
// then the document (whose objects unbind their wrappers). What the scene graph holds in cycles
// of its own is cut as the scene target cuts it; nothing may be left alive (LeakSanitizer), and no
// wrapper may reach an object that has gone (AddressSanitizer).

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "engine/reflection/Registration.h"
#include "placesdk/modifiers/ModifierReflection.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneReflection.h"
#include "placesdk/CustomPropertyReflection.h"
#include "placesdk/ObjectIterator.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceModifier.h"
#include "placesdk/PlaceObject.h"
#include "placesdk/PlainPlaceFactory.h"
#include "placesdk/ani/AniPlaceObjects.h"
#include "placesdk/ani/AniReflection.h"
#include "tools/PlaceBuilder.h"

#include "FuzzSceneGraph.h"

#include <vector>

namespace
{

using Engine::ref_ptr;
using Engine::Scene::CAnimatable;

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

struct SPlace
{
    SPlace() : m_Library(&m_Document), m_Document(&m_Factory, nullptr), m_pScene(new Engine::Scene::CScene()) {}

    // True when the whole file was read.
    bool Read(const uint8_t* data, size_t size)
    {
        m_Document.SetSpriteLib(&m_Library);
        std::vector<uint8_t> copy(data, data + size);
        Engine::CMemoryFile file(copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()));
        try
        {
            Engine::CArchive archive(file, false);
            PlaceBuild::ReadPlace(archive, m_Document, *m_pScene);
            return file.GetBytesLeft() == 0;
        }
        catch (const Engine::CException&)
        {
        }
        catch (int)
        {
        }
        return false;
    }

    // Every wrapper bound to a place object is that object's wrapper.
    void Verify()
    {
        PlaceSDK::CObjectIterator objects(m_Document);
        while (PlaceSDK::CPlaceObject* object = objects.Next())
        {
            ref_ptr<CAnimatable> wrapper = object->GetAnimatable();
            if (auto* place = dynamic_cast<CAniPlaceBaseObject*>(wrapper.Get()))
                Check(place->GetPlaceObject() == nullptr || place->GetPlaceObject() == object);
        }
    }

    void Evaluate()
    {
        try
        {
            m_pScene->SetSubScenesTime(0.0);
            for (double time : {0.5, 3.25, -2.0, 1.0e9})
                m_pScene->SetTime(time);
        }
        catch (const Engine::CException&)
        {
        }
        catch (int)
        {
        }
    }

    // The scene goes first, as in a place file, then the document: no place wrapper may still
    // point to an object afterwards. Then the cycles the scene graph holds of its own are cut.
    void Destroy()
    {
        const std::vector<ref_ptr<CAnimatable>> all = FuzzScene::ReachableObjects(m_pScene.Get());
        m_pScene->ClearItems();
        m_pScene->DeleteAllReferences();
        m_pScene.Reset();
        m_Document.Clear();
        for (const ref_ptr<CAnimatable>& object : all)
        {
            if (const auto* wrapper = dynamic_cast<const CAniPlaceBaseObject*>(object.Get()))
                Check(wrapper->GetTarget() == nullptr);
            object->DeleteAllReferences();
        }
    }

    PlaceSDK::CPlainPlaceFactory m_Factory;
    SprSDK::CSprSpriteLib m_Library;
    PlaceSDK::CPlaceDoc m_Document;
    ref_ptr<Engine::Scene::CScene> m_pScene;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace Engine::Reflection;
    CRegistrationList registrations;
    Engine::Scene::AddSceneRegistrations(registrations);
    AddAnimatablePlaceObjectRegistrations(registrations);
    registrations.Add(REGISTRATION_PLACE_PROPERTIES, &PlaceSDK::RegisterCustomPropertyValueTypes)
        .Add(REGISTRATION_MESH_MODIFIERS, &PlaceSDK::RegisterModifierBases)
        .Add(REGISTRATION_MESH_MODIFIERS, &PlaceSDK::RegisterMeshModifiers);
    RegisterAll(registrations);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SPlace place;
    if (place.Read(data, size))
        place.Evaluate();
    place.Verify();
    place.Destroy();
    return 0;
}
