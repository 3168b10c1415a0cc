// Apply of the three mesh modifiers on meshes of about 10,000 vertices: a morph blending four
// targets, an editable mesh copied and mapped into its sprite's rectangle, and a waving flag of
// 99 x 99 cells. Figures are per Apply; the "vertices" counter gives vertices per second.
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlainPlaceFactory.h"
#include "placesdk/modifiers/EditableMeshModifier.h"
#include "placesdk/modifiers/HotelFlagModifier.h"
#include "placesdk/modifiers/MeshMorphModifier.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace PlaceSDK;

constexpr int VERTICES = 10000;

struct SMeshDocument
{
    SMeshDocument() : m_Document(&m_Factory, nullptr)
    {
        CPlaceLayer* layer = m_Document.AddLayer();
        m_pMesh = static_cast<CPlaceMeshObject*>(m_Document.CreateObjectOfKind(KIND_MESH));
        m_Factory.InsertIntoLayer(m_pMesh, layer, -1);
    }
    template <class T>
    T* Add()
    {
        T* modifier = new T(m_pMesh);
        m_Factory.AddModifier(m_pMesh, modifier);
        return modifier;
    }

    CPlainPlaceFactory m_Factory;
    CPlaceDoc m_Document;
    CPlaceMeshObject* m_pMesh = nullptr;
};

// A strip of triangles over the vertices.
std::vector<uint16_t> Strip()
{
    std::vector<uint16_t> indices;
    for (int i = 0; i + 2 < VERTICES; ++i)
        indices.insert(indices.end(), {uint16_t(i), uint16_t(i + 1), uint16_t(i + 2)});
    return indices;
}

void Finish(benchmark::State& state, size_t vertices)
{
    state.counters["vertices"] = benchmark::Counter(double(vertices) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MorphApply(benchmark::State& state)
{
    SMeshDocument document;
    auto* morph = document.Add<CPlaceMeshMorphModifier>();
    morph->GetVertices().resize(VERTICES);
    morph->GetIndices() = Strip();
    for (int t = 0; t < 4; ++t)
    {
        CPlaceMeshMorphModifier::CMorphTarget* target = morph->AddTarget();
        target->m_fWeight = float(t + 1);
        target->AllocatePositions();
        for (int i = 0; i < VERTICES; ++i)
            target->m_Positions[size_t(i)] = Engine::Geometry::CVector3(float(i), float(t), 0.0f);
    }
    for (auto _ : state)
    {
        morph->Apply(0.0, 0.0);
        benchmark::DoNotOptimize(document.m_pMesh->GetMesh().m_Vertices.data());
    }
    Finish(state, VERTICES);
}
BENCHMARK(BM_MorphApply);

void BM_EditableApply(benchmark::State& state)
{
    SMeshDocument document;
    auto* editable = document.Add<CPlaceEditableMeshModifier>();
    editable->GetVertices().resize(VERTICES);
    editable->GetIndices() = Strip();
    for (auto _ : state)
    {
        editable->Apply(0.0, 0.0);
        benchmark::DoNotOptimize(document.m_pMesh->GetMesh().m_Vertices.data());
    }
    Finish(state, VERTICES);
}
BENCHMARK(BM_EditableApply);

void BM_FlagApply(benchmark::State& state)
{
    SMeshDocument document;
    auto* flag = document.Add<CPlaceMeshHotelFlagModifier>();
    flag->SetSegments(Engine::Geometry::CPoint(99, 99));
    for (auto _ : state)
    {
        flag->Apply(0.0, 0.0);
        benchmark::DoNotOptimize(document.m_pMesh->GetMesh().m_Vertices.data());
    }
    Finish(state, VERTICES);
}
BENCHMARK(BM_FlagApply);

} // namespace
