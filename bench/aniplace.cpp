// Animated place objects: a scene driving 1,000 sprite objects of a place document through their
// wrappers (position, opacity and frame of each, bound to linear key controllers by the place-file
// builder) played frame by frame, beside the same three fields written directly for every object.
// Items are objects, so items per second are objects animated per second.

#include "animsdk/AnimSprite.h"
#include "engine/scene/Scene.h"
#include "placesdk/ObjectIterator.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceRect.h"
#include "placesdk/PlaceSpriteObject.h"
#include "placesdk/PlainPlaceFactory.h"
#include "tools/PlaceBuilder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

constexpr int OBJECTS = 1000;
constexpr int FRAMES = 10;

// The name of object i: "o" and its number.
std::string Name(int i)
{
    std::string name("o");
    name += std::to_string(i);
    return name;
}

// A document of 1,000 sprite objects showing a sprite of ten frames, and its scene.
struct SBenchPlace
{
    SBenchPlace() : m_Library(&m_Document), m_Document(&m_Factory, nullptr), m_pScene(new Engine::Scene::CScene())
    {
        static const bool registered = (PlaceBuild::RegisterTypes(), true);
        benchmark::DoNotOptimize(registered);
        m_Document.SetSpriteLib(&m_Library);
        std::string description = "file spr/bench.spr\nsprite gem\nlayer objects\n";
        for (int i = 0; i < OBJECTS; ++i)
            description += "object sprite " + Name(i) + " size=16,16 sprite=gem\n";
        description += "scene bench 0 10\nsubscene all\n";
        for (int i = 0; i < OBJECTS; ++i)
        {
            const std::string name = Name(i);
            description += "animate " + name + " Position linear 0:0,0 5:" + std::to_string(i) + ",300 10:0,0\n";
            description += "animate " + name + " Opacity linear 0:0 5:100 10:0\n";
            description += "animate " + name + " Frame linear 0:0 10:100\n";
        }
        PlaceBuild::BuildDocument(description, m_Document, *m_pScene);
        m_Anim.m_Name = "gem";
        for (int i = 0; i < FRAMES; ++i)
            m_Anim.m_Frames.emplace_back(&m_Anim);
        m_Library.GetFiles()[0]->FindSprite("gem")->m_pAnimSprite = &m_Anim;
        PlaceSDK::CObjectIterator objects(m_Document);
        while (PlaceSDK::CPlaceObject* object = objects.Next())
            m_Objects.push_back(static_cast<PlaceSDK::CPlaceSpriteObject*>(object));
    }
    ~SBenchPlace()
    {
        m_pScene->ClearItems();
        m_pScene->DeleteAllReferences();
    }

    PlaceSDK::CPlainPlaceFactory m_Factory;
    AnimSDK::CAnimSprite m_Anim{nullptr};
    SprSDK::CSprSpriteLib m_Library;
    PlaceSDK::CPlaceDoc m_Document;
    Engine::ref_ptr<Engine::Scene::CScene> m_pScene;
    std::vector<PlaceSDK::CPlaceSpriteObject*> m_Objects;
};

void BM_WrappedObjectsSceneFrame(benchmark::State& state)
{
    SBenchPlace place;
    double time = 0.0;
    for (auto _ : state)
    {
        time += 1.0 / 60.0;
        place.m_pScene->SetTime(time);
    }
    benchmark::DoNotOptimize(place.m_Objects.back()->GetFrame());
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
BENCHMARK(BM_WrappedObjectsSceneFrame);

// The same three fields of every object written directly: what the wrappers' indirection costs
// beside it (controller evaluation not included).
void BM_DirectFieldWrites(benchmark::State& state)
{
    SBenchPlace place;
    float step = 0.0f;
    for (auto _ : state)
    {
        step += 1.0f / 60.0f;
        for (PlaceSDK::CPlaceSpriteObject* object : place.m_Objects)
        {
            object->GetRect().m_Position = Engine::Geometry::CVector3(step, 300.0f * step, 0.0f);
            object->m_Color.a = step;
            object->SetFrameClamped(static_cast<int>(step * FRAMES));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
BENCHMARK(BM_DirectFieldWrites);

} // namespace
