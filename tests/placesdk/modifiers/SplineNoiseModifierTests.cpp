// The spline noise modifier: its pass lists, the mesh generated inside a spline, the displacement
// against the noise formulas, weights (zero, set, kept by index), the chunk in its versions and the
// read copy that stays without a spline.
#include "ModifierTestSupport.h"

#include "engine/core/Noise.h"
#include "engine/core/TriMesh.h"
#include "placesdk/modifiers/EditableMeshModifier.h"
#include "placesdk/modifiers/SplineNoiseModifier.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace
{

using namespace PlaceSDK;
using Engine::Geometry::CVector2;
using Engine::Geometry::Noise1;
using Engine::Geometry::Noise3;
using ModifierTest::Bytes;
using ModifierTest::SMeshDocument;
using PlaceTest::ThrownMessage;
using SprTest::CRawWriter;
namespace TriMesh = Engine::Geometry::TriMesh;

typedef CPlaceMeshSplineNoiseModifier N;

// Three knots, the fewest that still give a generated mesh, all inside the unit square.
const std::vector<CVector2> TRIANGLE = {CVector2(0.1f, 0.1f), CVector2(0.9f, 0.1f), CVector2(0.5f, 0.9f)};
// The default spline of SNoise: the unit square's corners moved 0.1 inwards.
const std::vector<CVector2> SQUARE = {CVector2(0.1f, 0.1f), CVector2(0.9f, 0.1f), CVector2(0.9f, 0.9f), CVector2(0.1f, 0.9f)};

// A mesh document holding one noise modifier and, unless the points are empty, a closed spline
// through the points.
struct SNoise : SMeshDocument
{
    explicit SNoise(const std::vector<CVector2>& points = SQUARE)
    {
        // The modifier is added before the spline is set, so the Rebuild at the end of SetSpline
        // already reaches it.
        m_pNoise = AddModifier<N>();
        if (!points.empty())
            SetSpline(points, true);
    }
    // Returns the mesh object's own mesh by reference, so the next call to Applied overwrites what
    // an earlier reference shows.
    const SPlaceMesh& Applied(double time)
    {
        m_pNoise->Apply(time, 0.0);
        return Mesh()->GetMesh();
    }
    N* m_pNoise;
};

// The class names of the pass list.
std::vector<std::string> Passes(const N& modifier)
{
    // The four pass types are told apart by comparing each pass's type with typeid; passes of any
    // other type are skipped, so the list shows only these four kinds.
    std::vector<std::string> names;
    for (const auto& operation : modifier.MakeOperations())
    {
        const TriMesh::CTriMeshBaseOperation& pass = *operation;
        if (typeid(pass) == typeid(TriMesh::CTriMeshRefineBarycentersOperation))
            names.push_back("barycentres");
        else if (typeid(pass) == typeid(TriMesh::CTriMeshDelaunayRefinementOperation))
            names.push_back("refinement");
        else if (typeid(pass) == typeid(TriMesh::CTriMeshDelaunayEdgeSwapsOperation))
            names.push_back("swaps");
        else if (typeid(pass) == typeid(TriMesh::CTriMeshVoronoiTessellationOperation))
            names.push_back("smoothing");
    }
    return names;
}

TEST(SplineNoiseModifier, PassLists)
{
    SMeshDocument document;
    auto* modifier = document.AddModifier<N>();
    // The defaults give no refinement and two optimizations, each optimization being a pair of
    // swaps and smoothing.
    EXPECT_EQ(Passes(*modifier), (std::vector<std::string>{"swaps", "smoothing", "swaps", "smoothing"}));
    modifier->SetMeshRefinements(1);
    modifier->SetMeshOptimizations(0);
    // One refinement adds a barycentre pass and a refinement pass; zero optimizations add nothing.
    EXPECT_EQ(Passes(*modifier), (std::vector<std::string>{"barycentres", "refinement"}));
    modifier->SetMeshRefinements(-3);
    // A negative refinement count gives no passes, like zero.
    EXPECT_TRUE(Passes(*modifier).empty());
    // Counts beyond the bounds are used as the bounds; the stored values stay.
    modifier->SetMeshRefinements(1000000);
    modifier->SetMeshOptimizations(2000000000);
    // Each refinement and each optimization gives two passes, so the clamped counts give 2 x
    // MAX_REFINEMENTS + 2 x MAX_OPTIMIZATIONS.
    EXPECT_EQ(Passes(*modifier).size(), size_t(2 * N::MAX_REFINEMENTS + 2 * N::MAX_OPTIMIZATIONS));
    EXPECT_EQ(modifier->GetMeshRefinements(), 1000000);
}

TEST(SplineNoiseModifier, GeneratesInsideSplinesOfThreeKnotsOrMore)
{
    // Two knots enclose no area: the mesh has no vertices but still one subset, holding zero
    // triangles.
    SNoise two({CVector2(0.1f, 0.1f), CVector2(0.9f, 0.9f)});
    EXPECT_TRUE(two.Applied(0.0).m_Vertices.empty());
    ASSERT_EQ(two.Mesh()->GetMesh().m_Subsets.size(), 1u);
    EXPECT_EQ(two.Mesh()->GetMesh().m_Subsets[0].m_nTriangles, 0);

    SNoise three(TRIANGLE);
    // With both strengths 0 the applied positions must equal the rest positions exactly, so exact
    // float comparisons are used.
    three.m_pNoise->SetStrenghtX(0.0f);
    three.m_pNoise->SetStrenghtY(0.0f);
    const SPlaceMesh& mesh = three.Applied(0.0);
    const std::vector<SPlaceMeshVertex>& rest = three.m_pNoise->GetSourceVertices();
    ASSERT_GE(rest.size(), 3u);
    EXPECT_EQ(mesh.m_Vertices.size(), rest.size());
    EXPECT_EQ(mesh.m_Indices, three.m_pNoise->GetSourceIndices());
    EXPECT_EQ(mesh.m_Indices.size() % 3, 0u);
    EXPECT_EQ(mesh.m_Subsets[0].m_nTriangles, int(mesh.m_Indices.size() / 3));
    // Each generated vertex starts with weight 1.0.
    EXPECT_EQ(three.m_pNoise->GetWeights(), std::vector<float>(rest.size(), 1.0f));
    for (size_t i = 0; i < rest.size(); ++i)
    {
        // Texture positions are the rest position; without strength nothing moves.
        EXPECT_EQ(rest[i].u, rest[i].x);
        EXPECT_EQ(rest[i].v, rest[i].y);
        EXPECT_EQ(mesh.m_Vertices[i].u, rest[i].x);
        EXPECT_EQ(mesh.m_Vertices[i].x, rest[i].x);
        EXPECT_EQ(mesh.m_Vertices[i].y, rest[i].y);
        EXPECT_EQ(mesh.m_Vertices[i].color, 0xFFFFFFFFu);
    }
    for (uint16_t index : mesh.m_Indices)
        EXPECT_LT(index, rest.size());
}

// The expected position of each vertex is rebuilt from the noise functions and compared bit for
// bit, so the modifier must compute it the same way.
TEST(SplineNoiseModifier, DisplacementFollowsTheNoise)
{
    for (bool threeD : {false, true})
    {
        SCOPED_TRACE(threeD ? "3-D noise" : "1-D noise");
        SNoise noise;
        noise.m_pNoise->Set3DNoise(threeD);
        noise.m_pNoise->SetStrenghtY(0.1f);
        const double time = 3.5;
        const SPlaceMesh& mesh = noise.Applied(time);
        const std::vector<SPlaceMeshVertex>& rest = noise.m_pNoise->GetSourceVertices();
        ASSERT_FALSE(rest.empty());
        // The noise time is 0.15 times the time given: 3.5 gives t = 0.525.
        const float t = static_cast<float>(0.15f * time);
        bool moved = false;
        for (size_t i = 0; i < rest.size(); ++i)
        {
            // Noise is sampled at twice the rest position; x and y read different parts of the
            // noise, by the added 577 in 1-D or the third coordinate moved by 77 in 3-D.
            const float fx = 2.0f * rest[i].x, fy = 2.0f * rest[i].y;
            const float dx = threeD ? Noise3(fx, fy, t) : Noise1(t + fx);
            const float dy = threeD ? Noise3(fx, fy, t + 77.0f) : Noise1(fy + t + 577.0f);
            // x is scaled by 0.2 though only the y strength is set; y by the 0.1 set above.
            EXPECT_EQ(mesh.m_Vertices[i].x, rest[i].x + dx * 0.2f) << i;
            EXPECT_EQ(mesh.m_Vertices[i].y, rest[i].y + dy * 0.1f) << i;
            // Guards against a noise that is zero at every vertex, which would let the checks pass
            // without any movement.
            moved = moved || dx != 0.0f;
        }
        EXPECT_TRUE(moved);

        // Speed 0: the time given no longer matters.
        noise.m_pNoise->SetSpeed(0.0f);
        // Copied, because the second Applied overwrites the mesh that `second` refers to.
        std::vector<SPlaceMeshVertex> first = noise.Applied(1.0).m_Vertices;
        const std::vector<SPlaceMeshVertex>& second = noise.Applied(20.0).m_Vertices;
        for (size_t i = 0; i < first.size(); ++i)
        {
            EXPECT_EQ(first[i].x, second[i].x);
            EXPECT_EQ(first[i].y, second[i].y);
        }
    }
}

TEST(SplineNoiseModifier, Weights)
{
    SNoise noise;
    // Refined: points inside the square too.
    noise.m_pNoise->SetMeshRefinements(1);
    // Applying generates the source mesh; the count is taken only afterwards.
    noise.Applied(2.0);
    const size_t count = noise.m_pNoise->GetSourceVertices().size();
    ASSERT_GT(count, 4u);
    IPlaceMeshVertexWeights* weights = noise.m_pNoise->GetVertexWeights();
    EXPECT_EQ(weights->GetVertexCount(), int32_t(count));
    float position[3];
    // GetVertex fills the three floats with a vertex's position; x must match the source vertex.
    weights->GetVertex(position, 2);
    EXPECT_EQ(position[0], noise.m_pNoise->GetSourceVertices()[2].x);

    // Zero weights give the rest positions, also over a displaced mesh, in both noise forms.
    for (bool threeD : {false, true})
    {
        noise.m_pNoise->Set3DNoise(threeD);
        // All weights are set to zero inside the loop, so the positions stay at rest although time
        // 2.0 displaces them.
        for (size_t i = 0; i < count; ++i)
            weights->SetWeight(int32_t(i), 0.0f);
        const SPlaceMesh& mesh = noise.Applied(2.0);
        for (size_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(mesh.m_Vertices[i].x, noise.m_pNoise->GetSourceVertices()[i].x);
            EXPECT_EQ(mesh.m_Vertices[i].y, noise.m_pNoise->GetSourceVertices()[i].y);
        }
    }

    // One weight set: only that vertex moves.
    noise.m_pNoise->Set3DNoise(false);
    noise.m_pNoise->SetSpeed(1.0f);
    // The other weights are still zero from the loop above, so vertex 3 is the only one left free
    // to move.
    weights->SetWeight(3, 1.0f);
    const SPlaceMesh& mesh = noise.Applied(0.3);
    for (size_t i = 0; i < count; ++i)
    {
        const bool same = mesh.m_Vertices[i].x == noise.m_pNoise->GetSourceVertices()[i].x &&
                          mesh.m_Vertices[i].y == noise.m_pNoise->GetSourceVertices()[i].y;
        EXPECT_EQ(same, i != 3) << i;
    }

    // Generated again: the weights stay by index, vertices beyond them get 1.0.
    noise.m_pNoise->ResizeWeights(3);
    weights->SetWeight(1, 0.5f);
    noise.m_pNoise->Invalidate();
    EXPECT_TRUE(noise.m_pNoise->GetSourceVertices().empty());
    EXPECT_EQ(noise.m_pNoise->GetWeights().size(), 3u);
    noise.Applied(0.3);
    ASSERT_EQ(noise.m_pNoise->GetWeights().size(), count);
    EXPECT_EQ(noise.m_pNoise->GetWeights()[0], 0.0f);
    EXPECT_EQ(noise.m_pNoise->GetWeights()[1], 0.5f);
    // Index 3 is past the three kept weights, so generation gave it 1.0.
    EXPECT_EQ(noise.m_pNoise->GetWeights()[3], 1.0f);
    // The reflected setter only invalidates.
    noise.m_pNoise->SetVertexWeights(nullptr);
    EXPECT_TRUE(noise.m_pNoise->GetSourceVertices().empty());
    EXPECT_EQ(noise.m_pNoise->GetVertexWeights(), weights);
}

// The noise modifier's mesh is written whole whatever an earlier modifier of the mesh object left
// in its arrays.
TEST(SplineNoiseModifier, AnEarlierModifierDoesNotShrinkTheNoiseMesh)
{
    SNoise noise;
    noise.m_pNoise->SetMeshRefinements(1);
    noise.Applied(0.0);
    const std::vector<uint16_t> indices = noise.m_pNoise->GetSourceIndices();
    const size_t count = noise.m_pNoise->GetSourceVertices().size();
    ASSERT_GT(count, 3u);
    // An editable triangle first in the list: it leaves three vertices before the noise applies.
    auto* editable = new CPlaceEditableMeshModifier(noise.Mesh());
    editable->GetVertices().resize(3);
    editable->GetIndices() = {0, 1, 2};
    std::vector<CPlaceBaseMeshModifier*>& list = noise.Mesh()->GetModifiers();
    list.insert(list.begin(), editable);
    noise.Mesh()->ApplyModifiers(0.5, 0.0);
    const SPlaceMesh& mesh = noise.Mesh()->GetMesh();
    // The noise modifier writes its full vertex and index arrays regardless of the smaller mesh
    // left before it.
    EXPECT_EQ(mesh.m_Vertices.size(), count);
    EXPECT_EQ(mesh.m_Indices, indices);
    EXPECT_EQ(mesh.m_Subsets[0].m_nTriangles, int(indices.size() / 3));
}

// A chunk of the given version holding `vertices` vertices (x = i), `weights` weights (0.5 each;
// inside the records up to 0x104) and the indices.
Bytes NoiseChunk(uint32_t version, uint32_t vertices, uint32_t weights, const std::vector<uint16_t>& indices)
{
    // Layout at 0x105: header (12), a DWord, four floats, two ints and a float, the 3-D flag, then
    // vertices of 24 bytes, weights and indices; this puts the vertex count at byte 48.
    CRawWriter writer;
    writer.ChunkHeader(N::CHUNK_ID, version);
    writer.DWord(0);
    writer.Float(0.3f);
    // The separate y strength exists from 0x103 on; older chunks give y the x value, as the 0.3
    // expected in ChunkVersions shows.
    if (version >= 0x103)
        writer.Float(0.4f);
    writer.Float(0.5f);
    writer.Float(3.0f);
    if (version >= 0x102)
    {
        // Refinements, optimizations and subdivide distance, present from 0x102 on.
        writer.Int(1);
        writer.Int(4);
        writer.Float(0.05f);
    }
    if (version >= 0x104)
        writer.DWord(1);
    writer.DWord(vertices);
    for (uint32_t i = 0; i < vertices; ++i)
    {
        for (float value : {float(i), 0.0f, 0.0f})
            writer.Float(value);
        writer.DWord(0xFF00FF00);
        writer.Float(float(i));
        writer.Float(0.0f);
        // Before 0x105 each vertex record ends with its weight, making it 28 bytes instead of 24.
        if (version < 0x105)
            writer.Float(0.5f);
    }
    if (version >= 0x105)
    {
        writer.DWord(weights);
        for (uint32_t i = 0; i < weights; ++i)
            writer.Float(0.5f);
    }
    writer.DWord(static_cast<uint32_t>(indices.size()));
    for (uint16_t index : indices)
        writer.Word(index);
    return writer.Take();
}

TEST(SplineNoiseModifier, ChunkVersions)
{
    struct SCase
    {
        uint32_t m_nVersion;
        float m_fStrenghtY;
        int m_nRefinements;
        bool m_b3D;
    };
    // Versions before 0x102 read 0 refinements, 2 optimizations and 0.1 distance, and versions
    // before 0x104 read 2-D noise, since those fields are absent.
    const SCase cases[] = {{0x101, 0.3f, 0, false}, {0x102, 0.3f, 1, false}, {0x103, 0.4f, 1, false}, {0x104, 0.4f, 1, true},
                           {0x105, 0.4f, 1, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_nVersion);
        SMeshDocument document;
        auto* modifier = document.AddModifier<N>();
        ASSERT_TRUE(ModifierTest::ReadModifier(*modifier, NoiseChunk(c.m_nVersion, 3, 3, {0, 1, 2})));
        EXPECT_EQ(modifier->GetStrenghtX(), 0.3f);
        EXPECT_EQ(modifier->GetStrenghtY(), c.m_fStrenghtY);
        EXPECT_EQ(modifier->GetSpeed(), 0.5f);
        EXPECT_EQ(modifier->GetFrequency(), 3.0f);
        EXPECT_EQ(modifier->GetMeshRefinements(), c.m_nRefinements);
        EXPECT_EQ(modifier->GetMeshOptimizations(), c.m_nRefinements ? 4 : 2);
        EXPECT_EQ(modifier->GetSplineSubdivideDistance(), c.m_nRefinements ? 0.05f : 0.1f);
        EXPECT_EQ(modifier->Get3DNoise(), c.m_b3D);
        // 0.5 is read from the weight inside each record before 0x105 and from the separate array
        // from 0x105 on.
        EXPECT_EQ(modifier->GetWeights(), std::vector<float>(3, 0.5f));
        ASSERT_EQ(modifier->GetSourceVertices().size(), 3u);
        EXPECT_EQ(modifier->GetSourceVertices()[2].x, 2.0f);
        EXPECT_EQ(modifier->GetSourceVertices()[2].color, 0xFF00FF00u);
        // Reading copies the stored mesh to the mesh object.
        const SPlaceMesh& mesh = document.Mesh()->GetMesh();
        ASSERT_EQ(mesh.m_Vertices.size(), 3u);
        EXPECT_EQ(mesh.m_Vertices[1].x, 1.0f);
        EXPECT_EQ(mesh.m_Indices, (std::vector<uint16_t>{0, 1, 2}));
    }

    // Written at 0x105 and read back unchanged.
    SNoise source;
    source.m_pNoise->SetStrenghtY(0.7f);
    source.m_pNoise->Set3DNoise(true);
    source.Applied(0.0);
    source.m_pNoise->GetVertexWeights()->SetWeight(2, 0.25f);
    const Bytes bytes = ModifierTest::WriteModifier(*source.m_pNoise);
    SMeshDocument document;
    auto* read = document.AddModifier<N>();
    ASSERT_TRUE(ModifierTest::ReadModifier(*read, bytes));
    // Reading then writing gives the same bytes, so no field is lost or rewritten.
    EXPECT_EQ(ModifierTest::WriteModifier(*read), bytes);
    EXPECT_EQ(read->GetWeights(), source.m_pNoise->GetWeights());
    EXPECT_EQ(read->GetSourceIndices(), source.m_pNoise->GetSourceIndices());

    // Without a spline the loading passes leave the copy made while reading.
    const std::vector<SPlaceMeshVertex> copy = document.Mesh()->GetMesh().m_Vertices;
    const size_t indices = document.Mesh()->GetMesh().m_Indices.size();
    // Without a spline nothing is generated again: the mesh keeps the copy made while reading and
    // the source vertices stay empty.
    read->Invalidate();
    read->Apply(0.0, 0.0);
    const SPlaceMesh& mesh = document.Mesh()->GetMesh();
    ASSERT_EQ(mesh.m_Vertices.size(), copy.size());
    EXPECT_EQ(mesh.m_Vertices[2].x, copy[2].x);
    EXPECT_TRUE(read->GetSourceVertices().empty());
    EXPECT_EQ(mesh.m_Indices.size(), indices);
    EXPECT_EQ(mesh.m_Subsets[0].m_nTriangles, int(indices / 3));
}

TEST(SplineNoiseModifier, StoredMeshesAreChecked)
{
    struct SCase
    {
        const char* m_Name;
        Bytes m_Bytes;
        std::string m_Message;
    };
    Bytes wrongID = NoiseChunk(0x105, 3, 3, {0, 1, 2});
    // Changing the chunk's first byte gives another chunk id, which must be refused.
    wrongID[0] = 0xF5;
    const std::string refused = "Can't read modifier chunk";
    const SCase cases[] = {
        {"another chunk id", wrongID, refused},
        {"an index past the vertices", NoiseChunk(0x105, 3, 3, {0, 1, 3}), refused},
        {"an index past the vertices of an old chunk", NoiseChunk(0x101, 2, 0, {0, 1, 2}), refused},
        {"an empty mesh", NoiseChunk(0x105, 0, 0, {}), "<nothing thrown>"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        SMeshDocument document;
        auto* modifier = document.AddModifier<N>();
        EXPECT_EQ(ThrownMessage([&] { ModifierTest::ReadModifier(*modifier, c.m_Bytes); }), c.m_Message);
    }
    // Counts beyond the rest of the stream: vertices, weights, indices.
    for (size_t at : {size_t(12 + 36), size_t(12 + 40 + 3 * 24), size_t(12 + 44 + 3 * 24 + 3 * 4)})
    {
        SCOPED_TRACE(at);
        Bytes bytes = NoiseChunk(0x105, 3, 3, {0, 1, 2});
        // Changing this byte of the count makes it far larger than the bytes left in the stream.
        bytes[at + 3] = 0x40;
        SMeshDocument document;
        EXPECT_EQ(ThrownMessage([&] { ModifierTest::ReadModifier(*document.AddModifier<N>(), bytes); }), refused);
    }

    // Fewer weights than vertices: the others are 1.0, so every vertex has its weight.
    SMeshDocument document;
    auto* modifier = document.AddModifier<N>();
    // Four vertices but one stored weight: the three missing weights become 1.0.
    ASSERT_TRUE(ModifierTest::ReadModifier(*modifier, NoiseChunk(0x105, 4, 1, {0, 1, 2, 1, 2, 3})));
    EXPECT_EQ(modifier->GetWeights(), (std::vector<float>{0.5f, 1.0f, 1.0f, 1.0f}));
}

} // namespace
