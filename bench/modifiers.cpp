// Apply of the mesh modifiers on meshes of about 10,000 vertices: a morph blending four targets, an
// editable mesh copied and mapped into its sprite's rectangle, a waving flag of 99 x 99 cells; the
// spline highlight's strip built and applied, a spline ray generated, and the spline noise
// modifier's mesh generated and displaced. Figures are per call; the "vertices" counter gives
// vertices per second, "mesh vertices" the size of the mesh made.
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlainPlaceFactory.h"
#include "placesdk/modifiers/EditableMeshModifier.h"
#include "placesdk/modifiers/HotelFlagModifier.h"
#include "placesdk/modifiers/MeshMorphModifier.h"
#include "placesdk/modifiers/SplineHighlightModifier.h"
#include "placesdk/modifiers/SplineNoiseModifier.h"
#include "placesdk/modifiers/SplineRayModifier.h"
#include "placesdk/PlaceRect.h"
#include "placesdk/PlaceSpline.h"

#include <cmath>

#include <benchmark/benchmark.h>

namespace
{

using namespace PlaceSDK;

constexpr int VERTICES = 10000;

// Members are built in declaration order, so m_Factory exists before m_Document's constructor
// receives its address, and m_Document is destroyed before the factory it points to.
struct SMeshDocument
{
    SMeshDocument() : m_Document(&m_Factory, nullptr)
    {
        CPlaceLayer* layer = m_Document.AddLayer();
        // The object made for KIND_MESH is cast straight to CPlaceMeshObject with no check, and
        // every benchmark reaches the mesh through m_pMesh.
        m_pMesh = static_cast<CPlaceMeshObject*>(m_Document.CreateObjectOfKind(KIND_MESH));
        m_Factory.InsertIntoLayer(m_pMesh, layer, -1);
    }
    // Each call builds a modifier of type T on the document's mesh and passes it to the factory's
    // AddModifier. The caller keeps the raw pointer to configure and apply it, and no benchmark
    // here deletes it.
    template <class T>
    T* Add()
    {
        T* modifier = new T(m_pMesh);
        m_Factory.AddModifier(m_pMesh, modifier);
        return modifier;
    }

    // A closed spline round the middle of a square rectangle: knots on a circle with handles along
    // its tangents.
    void SetRound(int knots)
    {
        m_pMesh->GetRect().m_Size = Engine::Geometry::CVector3(100.0f, 100.0f, 0.0f);
        CPlaceSpline* spline = m_pMesh->CreateMask();
        const float radius = 0.4f;
        // This is the usual cubic Bézier circle approximation, radius × 4/3 × tan(π / 2n). For the
        // 8 knots used here, tan(π/16) ≈ 0.1989, so the handle ≈ 0.4 × 1.333 × 0.1989 ≈ 0.106.
        const float handle = radius * 4.0f / 3.0f * std::tan(3.14159265f / float(2 * knots));
        for (int i = 0; i < knots; ++i)
        {
            // Knots are spaced evenly round the circle, 45 degrees apart when there are 8.
            const float angle = 6.2831853f * float(i) / float(knots);
            const float c = std::cos(angle), s = std::sin(angle);
            Engine::Geometry::CSplineKnot& knot = spline->AddKnot();
            knot.inMode = knot.outMode = 0;
            // Knot positions lie between 0.1 and 0.9 on both axes, around (0.5, 0.5).
            knot.position = Engine::Geometry::CVector3(0.5f + radius * c, 0.5f + radius * s, 0.0f);
            // (-s, c) is the direction of travel as the angle grows, so the in-handle sits behind
            // the knot and the out-handle ahead of it. For i = 0 the knot is at (0.9, 0.5), the
            // in-handle at (0.9, 0.394) and the out-handle at (0.9, 0.606).
            knot.inHandle = Engine::Geometry::CVector3(knot.position.x + handle * s, knot.position.y - handle * c, 0.0f);
            knot.outHandle = Engine::Geometry::CVector3(knot.position.x - handle * s, knot.position.y + handle * c, 0.0f);
        }
        // The length table is updated only once all knots are placed, and the mesh is rebuilt
        // after that.
        spline->GetSpline().UpdateLengthTable();
        m_pMesh->Rebuild();
    }

    CPlainPlaceFactory m_Factory;
    CPlaceDoc m_Document;
    CPlaceMeshObject* m_pMesh = nullptr;
};

// A strip of triangles over the vertices.
std::vector<uint16_t> Strip()
{
    std::vector<uint16_t> indices;
    // For 10,000 vertices this gives 9,998 overlapping triangles, 29,994 indices. The highest
    // index is 9,999, which fits in uint16_t.
    for (int i = 0; i + 2 < VERTICES; ++i)
        indices.insert(indices.end(), {uint16_t(i), uint16_t(i + 1), uint16_t(i + 2)});
    return indices;
}

void Finish(benchmark::State& state, size_t vertices)
{
    // The counter is vertices per call times calls, divided by the run's time as a rate.
    state.counters["vertices"] = benchmark::Counter(double(vertices) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MorphApply(benchmark::State& state)
{
    SMeshDocument document;
    auto* morph = document.Add<CPlaceMeshMorphModifier>();
    // The base vertices are left value-initialised; only the target positions get values.
    morph->GetVertices().resize(VERTICES);
    morph->GetIndices() = Strip();
    for (int t = 0; t < 4; ++t)
    {
        CPlaceMeshMorphModifier::CMorphTarget* target = morph->AddTarget();
        // The four targets carry weights 1 to 4, so every target contributes to the blend.
        target->m_fWeight = float(t + 1);
        target->AllocatePositions();
        for (int i = 0; i < VERTICES; ++i)
            target->m_Positions[size_t(i)] = Engine::Geometry::CVector3(float(i), float(t), 0.0f);
    }
    for (auto _ : state)
    {
        // Every call uses the same arguments, so each iteration repeats identical work.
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
    // The flag's counter is reported with VERTICES rather than a size read back from the mesh.
    flag->SetSegments(Engine::Geometry::CPoint(99, 99));
    for (auto _ : state)
    {
        flag->Apply(0.0, 0.0);
        benchmark::DoNotOptimize(document.m_pMesh->GetMesh().m_Vertices.data());
    }
    Finish(state, VERTICES);
}
BENCHMARK(BM_FlagApply);

// About 2,500 segments of four vertices each.
constexpr int HIGHLIGHT_SEGMENTS = 2500;

void BM_HighlightBuildStrip(benchmark::State& state)
{
    SMeshDocument document;
    auto* highlight = document.Add<CPlaceMeshSplineHighlightModifier>();
    // The mask spline is made after the modifier is added, and SetSegments follows it.
    document.SetRound(8);
    highlight->SetSegments(HIGHLIGHT_SEGMENTS);
    for (auto _ : state)
    {
        // Only the strip is built here, without Apply; BM_HighlightApply measures the full Apply
        // on the same setup.
        highlight->BuildStrip();
        benchmark::DoNotOptimize(highlight->GetVertices().data());
    }
    // Both counters read the vertex count left by the last build, so the rate follows the real
    // strip size rather than HIGHLIGHT_SEGMENTS.
    Finish(state, highlight->GetVertices().size());
    state.counters["mesh vertices"] = double(highlight->GetVertices().size());
}
BENCHMARK(BM_HighlightBuildStrip)->Unit(benchmark::kMillisecond);

void BM_HighlightApply(benchmark::State& state)
{
    SMeshDocument document;
    auto* highlight = document.Add<CPlaceMeshSplineHighlightModifier>();
    document.SetRound(8);
    highlight->SetSegments(HIGHLIGHT_SEGMENTS);
    for (auto _ : state)
    {
        highlight->Apply(0.0, 0.0);
        benchmark::DoNotOptimize(document.m_pMesh->GetMesh().m_Vertices.data());
    }
    Finish(state, highlight->GetVertices().size());
    state.counters["mesh vertices"] = double(highlight->GetVertices().size());
}
BENCHMARK(BM_HighlightApply);

void BM_RayApply(benchmark::State& state)
{
    SMeshDocument document;
    auto* ray = document.Add<CPlaceMeshSplineRayModifier>();
    document.SetRound(8);
    // 2 x 4997 + 6 = 10,000 vertices.
    ray->SetSegments(4997);
    // The particle is switched on, and the vertex count in the comment above includes it.
    ray->SetShowParticle(true);
    for (auto _ : state)
    {
        ray->Apply(0.0, 0.0);
        benchmark::DoNotOptimize(document.m_pMesh->GetMesh().m_Vertices.data());
    }
    Finish(state, VERTICES);
}
BENCHMARK(BM_RayApply);

// A round spline flattened finely and refined four times: about 9,000 vertices.
CPlaceMeshSplineNoiseModifier* NoiseOf(SMeshDocument& document)
{
    auto* noise = document.Add<CPlaceMeshSplineNoiseModifier>();
    document.SetRound(8);
    // A subdivide distance of 0.001 together with four mesh refinements is what yields the roughly
    // 9,000 source vertices.
    noise->SetSplineSubdivideDistance(0.001f);
    noise->SetMeshRefinements(4);
    return noise;
}

void BM_NoiseGenerate(benchmark::State& state)
{
    SMeshDocument document;
    CPlaceMeshSplineNoiseModifier* noise = NoiseOf(document);
    for (auto _ : state)
    {
        // Invalidate comes before every Apply so that each iteration includes generating the mesh.
        // BM_NoiseApply leaves it out.
        noise->Invalidate();
        noise->Apply(0.0, 0.0);
        benchmark::DoNotOptimize(document.m_pMesh->GetMesh().m_Vertices.data());
    }
    Finish(state, noise->GetSourceVertices().size());
    state.counters["mesh vertices"] = double(noise->GetSourceVertices().size());
}
BENCHMARK(BM_NoiseGenerate)->Unit(benchmark::kMillisecond);

void BM_NoiseApply(benchmark::State& state)
{
    SMeshDocument document;
    CPlaceMeshSplineNoiseModifier* noise = NoiseOf(document);
    // This first Apply runs before timing starts, so the measured calls only displace the mesh
    // already made.
    noise->Apply(0.0, 0.0);
    double time = 0.0;
    for (auto _ : state)
    {
        noise->Apply(time, 0.0);
        // Time moves on by 0.02 per call, so each Apply sees a new time, 50 calls per unit of
        // time.
        time += 0.02;
        benchmark::DoNotOptimize(document.m_pMesh->GetMesh().m_Vertices.data());
    }
    Finish(state, noise->GetSourceVertices().size());
    state.counters["mesh vertices"] = double(noise->GetSourceVertices().size());
}
BENCHMARK(BM_NoiseApply);

} // namespace
