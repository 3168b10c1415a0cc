// Scene evaluation: a scene of 1,000 animated float properties (100 objects of ten properties,
// each bound to a key controller of three keys) played frame by frame, the controller evaluation
// alone, and the property writes alone. Items are animated properties, so items per second are
// property values computed (and written) per second.

#include "engine/reflection/Reflector.h"
#include "engine/scene/BezierController.h"
#include "engine/scene/FloatControllers.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneReflection.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Engine;
using namespace Engine::Scene;
using Engine::Reflection::CValue;

namespace
{

// OBJECTS times PROPERTIES gives the 1,000 items each benchmark reports per iteration.
constexpr int OBJECTS = 100;
constexpr int PROPERTIES = 10;

// An animatable with ten float properties, as a place object's wrapper has.
class CBenchAnimatable : public CAnimatable
{
public:
    CBenchAnimatable()
    {
        // BM_PropertyWrites passes this self value as the target of every property write.
        SetSelfValue(CValue(this));
        CreateSubAnims();
    }
    // The index is fixed at compile time, so each of the ten registered properties gets its own
    // setter and getter over one slot of m_fValues.
    template <int I>
    void Set(float value)
    {
        m_fValues[I] = value;
    }
    template <int I>
    float Get() const
    {
        return m_fValues[I];
    }

    float m_fValues[PROPERTIES] = {};
};

void RegisterBenchClasses()
{
    // The benchmarks refer to these ten properties by index 0 to 9 when they attach controllers
    // and write values.
    Reflection::Declare<CBenchAnimatable>("Bench::CBenchAnimatable", Reflection::REFLECT_REF_PTR)
        .Base<CAnimatable>()
        .Property("P0", &CBenchAnimatable::Set<0>, &CBenchAnimatable::Get<0>)
        .Property("P1", &CBenchAnimatable::Set<1>, &CBenchAnimatable::Get<1>)
        .Property("P2", &CBenchAnimatable::Set<2>, &CBenchAnimatable::Get<2>)
        .Property("P3", &CBenchAnimatable::Set<3>, &CBenchAnimatable::Get<3>)
        .Property("P4", &CBenchAnimatable::Set<4>, &CBenchAnimatable::Get<4>)
        .Property("P5", &CBenchAnimatable::Set<5>, &CBenchAnimatable::Get<5>)
        .Property("P6", &CBenchAnimatable::Set<6>, &CBenchAnimatable::Get<6>)
        .Property("P7", &CBenchAnimatable::Set<7>, &CBenchAnimatable::Get<7>)
        .Property("P8", &CBenchAnimatable::Set<8>, &CBenchAnimatable::Get<8>)
        .Property("P9", &CBenchAnimatable::Set<9>, &CBenchAnimatable::Get<9>);
}

void Register()
{
    Reflection::CRegistrationList registrations;
    // Scene registrations go into the list first, and the bench class is added after them under
    // the animatable-objects group; RegisterAll then runs the whole list.
    AddSceneRegistrations(registrations).Add(Reflection::REGISTRATION_ANIMATABLE_OBJECTS, &RegisterBenchClasses);
    Reflection::RegisterAll(registrations);
}

// The scene of 1,000 animated properties with controllers of class C.
template <class C>
struct SBenchScene
{
    ref_ptr<CScene> m_pScene;
    // Holds the attached controllers in object-major order, with object i's property p at index 10
    // * i + p, so BM_ControllerEvaluation can run them without going through the scene.
    std::vector<ref_ptr<CController>> m_Controllers;

    SBenchScene() : m_pScene(new CScene())
    {
        Register();
        ref_ptr<CSubScene> subScene(new CSubScene());
        m_pScene->AddSubScene(subScene.Get());
        m_pScene->m_PlaybackTime.m_nMode = CPlaybackTime::MODE_PING_PONG;
        for (int i = 0; i < OBJECTS; ++i)
        {
            ref_ptr<CBenchAnimatable> object(new CBenchAnimatable());
            for (int p = 0; p < PROPERTIES; ++p)
            {
                ref_ptr<C> controller(new C());
                // Three keys per controller: 0 at time 0, p + 1 at time 20 and -1 at time 50.
                // Property 2, for example, reaches 3 at time 20.
                controller->SetValue(0.0, CValue(0.0f), 0);
                controller->SetValue(20.0, CValue(static_cast<float>(p + 1)), 0);
                controller->SetValue(50.0, CValue(-1.0f), 0);
                controller->SetORT(ORT_REPEAT, ORT_AFTER);
                object->AttachController(p, controller.Get());
                m_Controllers.push_back(ref_ptr<CController>(controller.Get()));
            }
            subScene->AddAnimatable(object.Get());
        }
    }
    ~SBenchScene() { m_pScene->ClearItems(); }
};

template <class C>
void BM_SceneFrame(benchmark::State& state)
{
    SBenchScene<C> bench;
    double time = 0.0;
    for (auto _ : state)
    {
        // Each iteration moves the scene forward by one 60 Hz frame, so 60 iterations cover one
        // unit of time.
        time += 1.0 / 60.0;
        bench.m_pScene->SetTime(time);
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS * PROPERTIES);
}
BENCHMARK_TEMPLATE(BM_SceneFrame, CLinearFloatCtrl);
BENCHMARK_TEMPLATE(BM_SceneFrame, CBezierFloatCtrl);

template <class C>
void BM_ControllerEvaluation(benchmark::State& state)
{
    SBenchScene<C> bench;
    double time = 0.0;
    CValue value;
    for (auto _ : state)
    {
        // Time goes up by 0.37 per pass. After 136 passes it is 50.32, past the last key at 50,
        // and every later pass evaluates outside the keyed range.
        time += 0.37;
        for (const ref_ptr<CController>& controller : bench.m_Controllers)
            controller->GetValue(time, value);
        // The same CValue is reused for every controller, so only the last result is kept live
        // against optimization.
        benchmark::DoNotOptimize(value.GetBox());
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS * PROPERTIES);
}
BENCHMARK_TEMPLATE(BM_ControllerEvaluation, CLinearFloatCtrl);
BENCHMARK_TEMPLATE(BM_ControllerEvaluation, CBezierFloatCtrl);

void BM_PropertyWrites(benchmark::State& state)
{
    SBenchScene<CLinearFloatCtrl> bench;
    // Sub-scene 0 is the only one SBenchScene adds, and it holds all 100 objects.
    CSubScene* subScene = bench.m_pScene->GetSubScene(0);
    CValue value(0.5f);
    for (auto _ : state)
    {
        for (int i = 0; i < subScene->GetSubAnimCount(); ++i)
        {
            ref_ptr<CAnimatable> object = subScene->GetSubAnim(i);
            for (int p = 0; p < PROPERTIES; ++p)
                object->GetSubAnimInfo(p)->SetValue(object->GetSelfValue(), value);
        }
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS * PROPERTIES);
}
BENCHMARK(BM_PropertyWrites);

} // namespace
