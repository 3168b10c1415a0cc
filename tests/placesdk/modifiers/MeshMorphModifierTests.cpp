// The morph modifier: the weighted blend of its targets, its nested chunks written and read back,
// the chunks it refuses, and the messages its wrapper hears as targets come and go.
#include "ModifierTestSupport.h"

#include "engine/scene/ReferenceTarget.h"
#include "placesdk/PlaceException.h"
#include "placesdk/modifiers/MeshMorphModifier.h"

#include <gtest/gtest.h>

namespace
{

using namespace PlaceSDK;
using Engine::Geometry::CVector3;
using ModifierTest::Bytes;
using ModifierTest::SMeshDocument;
using SprTest::CRawWriter;
// A morph vertex holds a colour and an (s, t) pair; its position comes from the targets.
typedef CPlaceMeshMorphModifier::SMorphVertex SMorphVertex;

// Two vertices, one triangle (0, 1, 1), and a target per weight: the first at A, the others at B.
const CVector3 A[2] = {CVector3(4, 8, 0), CVector3(-2, 2, 1)};
const CVector3 B[2] = {CVector3(8, 0, 4), CVector3(2, -2, 5)};

// The vertices are set before the targets, and AllocatePositions runs before m_Positions is
// indexed. The triangle (0, 1, 1) is degenerate, and Apply passes it through as stored.
void Fill(CPlaceMeshMorphModifier& modifier, const std::vector<float>& weights)
{
    modifier.GetVertices() = {SMorphVertex{0xFF00FF00, 0.0f, 1.0f}, SMorphVertex{0x80808080, 0.5f, 0.5f}};
    modifier.GetIndices() = {0, 1, 1};
    for (size_t i = 0; i < weights.size(); ++i)
    {
        CPlaceMeshMorphModifier::CMorphTarget* target = modifier.AddTarget();
        target->m_fWeight = weights[i];
        target->AllocatePositions();
        for (size_t v = 0; v < 2; ++v)
            target->m_Positions[v] = i == 0 ? A[v] : B[v];
    }
}

// Each position is the sum of weight × target position, divided by the sum of the weights. For
// weights 1 and 3 that gives 0.25A + 0.75B. For -1 and 2 the sum is 1, so the result is -A + 2B:
// signed weights, not their absolute values.
TEST(MeshMorphModifier, BlendsTheTargetsByNormalisedWeights)
{
    struct SCase
    {
        const char* m_Name;
        std::vector<float> m_Weights;
        float m_fA, m_fB;  // the share of A and of B in the result
    };
    const SCase cases[] = {
        {"one target of weight 2", {2.0f}, 1.0f, 0.0f},
        {"weights 1 and 3", {1.0f, 3.0f}, 0.25f, 0.75f},
        {"weights cancelling to 0", {1.0f, -1.0f}, 0.0f, 0.0f},
        {"no target", {}, 0.0f, 0.0f},
        {"a target of weight 0 skipped", {0.0f, 5.0f}, 0.0f, 1.0f},
        {"negative weight", {-1.0f, 2.0f}, -1.0f, 2.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        SMeshDocument document;
        auto* modifier = document.AddModifier<CPlaceMeshMorphModifier>();
        Fill(*modifier, c.m_Weights);
        modifier->Apply(0.0, 0.0);
        const SPlaceMesh& mesh = document.Mesh()->GetMesh();
        ASSERT_EQ(mesh.m_Vertices.size(), 2u);
        EXPECT_EQ(mesh.m_Indices, (std::vector<uint16_t>{0, 1, 1}));
        ASSERT_EQ(mesh.m_Subsets.size(), 1u);
        EXPECT_EQ(mesh.m_Subsets[0].m_nTriangles, 1);
        EXPECT_EQ(mesh.m_Subsets[0].m_pBitmap, nullptr);
        for (size_t v = 0; v < 2; ++v)
        {
            EXPECT_FLOAT_EQ(mesh.m_Vertices[v].x, c.m_fA * A[v].x + c.m_fB * B[v].x) << v;
            EXPECT_FLOAT_EQ(mesh.m_Vertices[v].y, c.m_fA * A[v].y + c.m_fB * B[v].y) << v;
            EXPECT_FLOAT_EQ(mesh.m_Vertices[v].z, c.m_fA * A[v].z + c.m_fB * B[v].z) << v;
        }
        // Colours and (s, t) as texture coordinates, whatever the weights.
        EXPECT_EQ(mesh.m_Vertices[0].color, 0xFF00FF00u);
        EXPECT_EQ(mesh.m_Vertices[1].color, 0x80808080u);
        // s becomes u and t becomes v; with no sprite they are unmapped, so vertex 0's t of 1
        // stays 1.
        EXPECT_EQ(mesh.m_Vertices[0].v, 1.0f);
        EXPECT_EQ(mesh.m_Vertices[1].u, 0.5f);
    }
}

// The same piece sprite as in the editable mesh tests. Vertex 1's (0.5, 0.5) maps to (0.5, 0.25),
// and vertex 0's s of 0 maps to u 0.25.
TEST(MeshMorphModifier, MapsTexturePositionsIntoThePiece)
{
    SMeshDocument document;
    auto* modifier = document.AddModifier<CPlaceMeshMorphModifier>();
    Fill(*modifier, {1.0f});
    modifier->SetSprite(document.AddPieceSprite("piece", 8, 4, 2, 0, 6, 2));
    modifier->Apply(0.0, 0.0);
    const SPlaceMesh& mesh = document.Mesh()->GetMesh();
    EXPECT_EQ(mesh.m_Vertices[1].u, 0.5f);
    EXPECT_EQ(mesh.m_Vertices[1].v, 0.25f);
    EXPECT_EQ(mesh.m_Vertices[0].u, 0.25f);
    EXPECT_NE(mesh.m_Subsets[0].m_pBitmap, nullptr);
}

TEST(MeshMorphModifier, ChunkRoundTrip)
{
    SMeshDocument document;
    auto* source = document.AddModifier<CPlaceMeshMorphModifier>();
    Fill(*source, {1.0f, 3.0f});
    const Bytes bytes = ModifierTest::WriteModifier(*source);
    // Morph chunk: header, sprite, N, 2 x 12, M, 3 x 2, K, then two targets of header, weight and
    // 2 x 12; its size word covers the targets.
    const size_t target = 12 + 4 + 24;
    // A target chunk takes 12 + 4 + 24 = 40 bytes. The body is 4 + 4 + 24 + 4 + 6 + 4 + 80 = 126
    // bytes.
    const size_t body = 4 + 4 + 24 + 4 + 6 + 4 + 2 * target;
    ASSERT_EQ(bytes.size(), 12 + body);
    // The outer size word, read little-endian from bytes 8 to 11, counts the nested target chunks
    // as part of the body.
    const uint32_t size = uint32_t(bytes[8]) | uint32_t(bytes[9]) << 8 | uint32_t(bytes[10]) << 16 | uint32_t(bytes[11]) << 24;
    EXPECT_EQ(size, body);
    // The first target chunk starts 80 bytes before the end, and its id is 0x28F4.
    EXPECT_EQ(bytes[12 + body - 2 * target], 0xF4);
    EXPECT_EQ(bytes[12 + body - 2 * target + 1], 0x28);

    CPlaceMeshMorphModifier read(document.Mesh());
    ASSERT_TRUE(ModifierTest::ReadModifier(read, bytes));
    ASSERT_EQ(read.GetVertices().size(), 2u);
    EXPECT_EQ(read.GetVertices()[1].color, 0x80808080u);
    EXPECT_EQ(read.GetVertices()[1].s, 0.5f);
    EXPECT_EQ(read.GetIndices(), source->GetIndices());
    ASSERT_EQ(read.GetTargets().size(), 2u);
    EXPECT_EQ(read.GetTargets()[1]->m_fWeight, 3.0f);
    // Each target read back is owned by the modifier that read it.
    EXPECT_EQ(read.GetTargets()[1]->GetOwner(), &read);
    ASSERT_EQ(read.GetTargets()[1]->m_Positions.size(), 2u);
    EXPECT_EQ(read.GetTargets()[1]->m_Positions[1].z, 5.0f);
    EXPECT_EQ(read.GetTargets()[0]->m_Positions[0].y, 8.0f);
}

// A morph chunk with `vertices` vertices (counted as `vertexCount`), the indices, and targets of
// the given chunk ids, each with weight 1 and `vertices` positions.
Bytes RawMorph(uint32_t id, uint32_t vertexCount, uint32_t vertices, const std::vector<uint16_t>& indices,
               const std::vector<uint32_t>& targets, uint32_t targetCount)
{
    CRawWriter writer;
    writer.ChunkHeader(id, 257);
    writer.DWord(0);
    writer.DWord(vertexCount);
    for (uint32_t i = 0; i < vertices * 3; ++i)
        writer.DWord(0);
    writer.DWord(uint32_t(indices.size()));
    for (uint16_t index : indices)
        writer.Word(index);
    writer.DWord(targetCount);
    for (uint32_t target : targets)
    {
        writer.ChunkHeader(target, 257);
        writer.Float(1.0f);
        for (uint32_t i = 0; i < vertices * 3; ++i)
            writer.Float(0.0f);
    }
    return writer.Take();
}

TEST(MeshMorphModifier, RefusedChunks)
{
    SMeshDocument document;
    // Every refusal throws CPlaceException with this one message.
    const char* const error = "Unable to deserialize morph modifier";
    struct SCase
    {
        const char* m_Name;
        Bytes m_Bytes;
    };
    // The cases are: the outer id replaced by the target id, a second target carrying the morph
    // id, index 3 against three vertices, 0x20000000 vertices at 12 bytes each, and 0x10000000
    // targets with none present.
    const SCase cases[] = {
        {"wrong id", RawMorph(0x28F4, 3, 3, {0, 1, 2}, {0x28F4}, 1)},
        {"wrong target id", RawMorph(0x28F3, 3, 3, {0, 1, 2}, {0x28F4, 0x28F3}, 2)},
        {"index equal to N", RawMorph(0x28F3, 3, 3, {0, 3, 2}, {}, 0)},
        {"vertex count beyond the stream", RawMorph(0x28F3, 0x20000000, 1, {}, {}, 0)},
        {"target count beyond the stream", RawMorph(0x28F3, 3, 3, {0, 1, 2}, {}, 0x10000000)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        CPlaceMeshMorphModifier modifier(document.Mesh());
        EXPECT_EQ(PlaceTest::ThrownMessage<CPlaceException>([&] { ModifierTest::ReadModifier(modifier, c.m_Bytes); }), error);
    }
    CPlaceMeshMorphModifier good(document.Mesh());
    // The same builder with valid ids and counts reads successfully, so each refusal comes from
    // its altered field.
    EXPECT_TRUE(ModifierTest::ReadModifier(good, RawMorph(0x28F3, 3, 3, {0, 1, 2}, {0x28F4, 0x28F4}, 2)));
    EXPECT_EQ(good.GetTargets().size(), 2u);
}

using PlaceTest::CListener;

TEST(MeshMorphModifier, TargetsTellTheLiveWrapperAndReleaseTheirOwn)
{
    SMeshDocument document;
    auto* modifier = document.AddModifier<CPlaceMeshMorphModifier>();
    // Without a live mesh wrapper nothing is made.
    modifier->CreateAnimatable();
    // The modifier's CreateAnimatable makes no wrapper until the mesh object has one.
    EXPECT_FALSE(modifier->GetAnimatable());

    document.Mesh()->CreateAnimatable();
    modifier->CreateAnimatable();
    Engine::ref_ptr<Engine::Scene::CAnimatable> wrapper = modifier->GetAnimatable();
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(static_cast<ModifierTest::CMorphWrapper*>(wrapper.Get())->m_pTarget,
              static_cast<Engine::Scene::IAnimatableTarget*>(modifier));

    Engine::ref_ptr<CListener> listener(new CListener);
    ASSERT_TRUE(listener->AddReference(wrapper.Get(), 0));

    // Static, because the captureless lambda below has to be passed as a function, and clearing it
    // keeps entries from an earlier run out of this one.
    static std::vector<std::pair<Engine::Scene::CAnimatable*, Engine::Scene::CAnimatable*>> attached;
    attached.clear();
    CPlaceMeshMorphModifier::SetAttachTargetFunction(
        [](Engine::Scene::CAnimatable* owner, Engine::Scene::CAnimatable* target) { attached.emplace_back(owner, target); });
    CPlaceMeshMorphModifier::CMorphTarget* target = modifier->AddTarget();
    target->CreateAnimatable();
    // The hook is cleared again at once, so it is not called outside this test.
    CPlaceMeshMorphModifier::SetAttachTargetFunction(nullptr);
    Engine::ref_ptr<Engine::Scene::CAnimatable> targetWrapper = target->GetAnimatable();
    ASSERT_TRUE(targetWrapper);
    // Creating the target's wrapper calls the hook once, with the modifier's wrapper as owner and
    // the new wrapper as target.
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0].first, wrapper.Get());
    EXPECT_EQ(attached[0].second, targetWrapper.Get());

    // Removing the target cuts its wrapper loose; destroying the mesh object cuts the modifier's.
    modifier->RemoveFirstTarget();
    EXPECT_TRUE(modifier->GetTargets().empty());
    // The listener on the modifier's wrapper hears the target added, then deleted, in that order.
    EXPECT_EQ(listener->m_Heard, (std::vector<int>{Engine::Scene::REFMSG_ADDED, Engine::Scene::REFMSG_DELETED}));
    EXPECT_EQ(static_cast<ModifierTest::CTargetWrapper*>(targetWrapper.Get())->m_pTarget, nullptr);
    // After removal only the local ref_ptr still holds the target's wrapper.
    EXPECT_EQ(targetWrapper->GetRefCount(), 1);
    // The listener drops its reference first, so the count checked after destroying the mesh
    // object is the local ref_ptr alone.
    listener->DeleteAllReferences();
    document.m_Factory.DestroyObject(document.Mesh());
    EXPECT_EQ(static_cast<ModifierTest::CMorphWrapper*>(wrapper.Get())->m_pTarget, nullptr);
    EXPECT_EQ(wrapper->GetRefCount(), 1);

    // Without a live wrapper targets come and go silently.
    SMeshDocument quiet;
    // This document never creates a mesh wrapper, so adding and removing targets raises no
    // messages.
    auto* lone = quiet.AddModifier<CPlaceMeshMorphModifier>();
    lone->AddTarget();
    lone->AddTarget();
    lone->RemoveFirstTarget();
    EXPECT_EQ(lone->GetTargets().size(), 1u);
    // A target gets no wrapper while its modifier has none.
    lone->GetTargets()[0]->CreateAnimatable();
    EXPECT_FALSE(lone->GetTargets()[0]->GetAnimatable());
}

} // namespace
