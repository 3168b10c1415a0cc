// Reflection costs beside the direct calls they stand for: writing and reading a float property
// through its property info (what scene controllers do every frame), and creating an object by
// class name (what the scene reader and the controls builder do per object).

#include "engine/reflection/Reflection.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Engine;
using namespace Engine::Reflection;

namespace
{

class CBenchObject : public CReferenced
{
public:
    float GetOpacity() const { return m_fOpacity; }
    void SetOpacity(float opacity) { m_fOpacity = opacity; }

private:
    float m_fOpacity = 1.0f;
};

void RegisterBenchClasses()
{
    // The name given here is the one BM_CreateInstanceByName searches for, and "Opacity" is the
    // name the property benchmarks pass to FindProperty; the setter comes before the getter.
    Declare<CBenchObject>("Bench::CBenchObject", REFLECT_REF_PTR)
        .Base<CReferenced>()
        .DefaultConstructor()
        .Property("Opacity", &CBenchObject::SetOpacity, &CBenchObject::GetOpacity);
}

void Register()
{
    // Each reflection benchmark calls this before its timed loop, so registration cost stays out
    // of the measured time.
    RegisterAll(CRegistrationList().Add(REGISTRATION_GAME_CLASSES, &RegisterBenchClasses));
}

void BM_DirectSetGet(benchmark::State& state)
{
    CBenchObject object;
    float value = 0.0f;
    for (auto _ : state)
    {
        // The value grows every iteration, so each pass stores a new number; DoNotOptimize and
        // ClobberMemory keep the store and the read from being dropped.
        value += 0.5f;
        object.SetOpacity(value);
        benchmark::DoNotOptimize(object.GetOpacity());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DirectSetGet);

void BM_PropertySetValue(benchmark::State& state)
{
    Register();
    CBenchObject object;
    CValue self(&object);
    // The property is looked up once, outside the loop, so only SetValue is timed and not the
    // search by name.
    const CPropertyInfo* property = TypeOf<CBenchObject>()->FindProperty("Opacity");
    CValue value(0.5f);
    for (auto _ : state)
    {
        property->SetValue(self, value);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PropertySetValue);

void BM_PropertyGetValue(benchmark::State& state)
{
    Register();
    CBenchObject object;
    CValue self(&object);
    const CPropertyInfo* property = TypeOf<CBenchObject>()->FindProperty("Opacity");
    for (auto _ : state)
        benchmark::DoNotOptimize(property->GetValue(self).GetValue<float>());
}
BENCHMARK(BM_PropertyGetValue);

void BM_DirectNew(benchmark::State& state)
{
    for (auto _ : state)
    {
        // The unique_ptr deletes the object at the end of each iteration, so every pass times one
        // allocation and one deletion.
        std::unique_ptr<CBenchObject> object(new CBenchObject());
        benchmark::DoNotOptimize(object.get());
    }
}
BENCHMARK(BM_DirectNew);

void BM_CreateInstanceByName(benchmark::State& state)
{
    Register();
    CTypeRegistry& registry = GetTypeRegistry();
    for (auto _ : state)
    {
        // Unlike the property benchmarks, the lookup by name sits inside the loop, so each pass
        // times the name search, construction from an empty argument list and deletion.
        CTypeInfo* type = registry.FindTypeByName("Bench::CBenchObject");
        std::unique_ptr<CBenchObject> object(type->CreateObject<CBenchObject>(CValueList()));
        benchmark::DoNotOptimize(object.get());
    }
}
BENCHMARK(BM_CreateInstanceByName);

} // namespace
