// The spline highlight modifier: the window's opacity, the strip along a straight spline with and
// without a sprite of two pieces, the empty cases, the bound on Segments, which setters rebuild,
// its chunk in both versions, and the stored strips it refuses.
#include "ModifierTestSupport.h"

#include "placesdk/modifiers/SplineHighlightModifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using namespace PlaceSDK;
using Engine::Geometry::CVector2;
using ModifierTest::Bytes;
using ModifierTest::SMeshDocument;
using PlaceTest::ThrownMessage;
using SprTest::CRawWriter;

typedef CPlaceMeshSplineHighlightModifier H;

// The alpha byte a vertex at spline position `position` gets.
uint32_t Alpha(const H& modifier, float position, bool closed)
{
    return H::OpacityToAlpha(modifier.GetOpacity(position, closed)) >> 24;
}

TEST(SplineHighlightModifier, WindowOpacity)
{
    struct SCase
    {
        const char* m_Name;
        float m_fOffset;
        float m_fLength;
        bool m_bBothDirections;
        bool m_bClosed;
        float m_fPosition;
        uint32_t m_nAlpha;
    };
    const SCase cases[] = {
        {"middle of the window", 0.0f, 0.5f, true, false, 0.25f, 255},
        {"start of the window", 0.0f, 0.5f, true, false, 0.0f, 0},
        {"end of the window", 0.0f, 0.5f, true, false, 0.5f, 0},
        {"a quarter in", 0.0f, 0.5f, true, false, 0.125f, 191},
        {"three quarters in", 0.0f, 0.5f, true, false, 0.375f, 191},
        {"past the window", 0.0f, 0.5f, true, false, 0.6f, 0},
        {"fading in: a quarter", 0.0f, 0.5f, false, false, 0.125f, 31},
        {"fading in: three quarters", 0.0f, 0.5f, false, false, 0.375f, 223},
        {"fading in: past the window", 0.0f, 0.5f, false, false, 0.6f, 255},
        {"wrapped into the window", 0.9f, 0.5f, true, true, 0.1f, 245},
        {"wrapped, fading in", 0.9f, 0.5f, false, true, 0.1f, 81},
        {"before the window on an open spline", 0.9f, 0.5f, true, false, 0.1f, 0},
        {"just past the wrap", 0.9f, 0.5f, true, true, 0.95f, 91},
        // 0 x infinity is not a number: no opacity rather than an undefined conversion.
        {"a window of length 0 at its start", 0.0f, 0.0f, true, false, 0.0f, 0},
        {"a window of length 0 beyond it", 0.0f, 0.0f, true, false, 0.3f, 0},
        {"a window of not-a-number length", 0.0f, std::numeric_limits<float>::quiet_NaN(), true, false, 0.3f, 0},
    };
    SMeshDocument document;
    auto* modifier = document.AddModifier<H>();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        modifier->SetOffset(c.m_fOffset);
        modifier->SetLength(c.m_fLength);
        modifier->SetBothDirections(c.m_bBothDirections);
        EXPECT_EQ(Alpha(*modifier, c.m_fPosition, c.m_bClosed), c.m_nAlpha);
    }
    EXPECT_EQ(H::EaseInOutQuad(0.25f), 0.125f);
    EXPECT_EQ(H::EaseInOutQuad(0.5f), 0.5f);
    EXPECT_EQ(H::EaseInOutQuad(1.0f), 1.0f);
}

TEST(SplineHighlightModifier, StripAlongAStraightSpline)
{
    SMeshDocument document;
    auto* modifier = document.AddModifier<H>();
    document.SetSpline({CVector2(0.0f, 0.5f), CVector2(1.0f, 0.5f)}, false);
    // Ten quads of two triangles, each segment with its own four vertices.
    ASSERT_EQ(modifier->GetTriangleCounts(), (std::vector<int32_t>{20}));
    ASSERT_EQ(modifier->GetVertices().size(), 40u);
    ASSERT_EQ(modifier->GetIndices().size(), 60u);
    EXPECT_EQ(modifier->GetVertexCapacity(), 64);
    EXPECT_EQ(modifier->GetIndexCapacity(), 64);
    float low = 1.0f, high = 0.0f;
    for (size_t i = 0; i < modifier->GetVertices().size(); ++i)
    {
        const SPlaceMeshVertex& vertex = modifier->GetVertices()[i];
        SCOPED_TRACE(i);
        // Edges at P -+ Width x N, N = (0, 1).
        EXPECT_TRUE(std::fabs(vertex.y - 0.48f) < 1e-6f || std::fabs(vertex.y - 0.52f) < 1e-6f) << vertex.y;
        EXPECT_EQ(vertex.color, 0xFFFFFFFFu);
        EXPECT_EQ(vertex.u, 0.0f);
        EXPECT_EQ(vertex.v, 0.0f);
        // The place along the spline follows x.
        const float position = modifier->GetSplinePositions()[i];
        EXPECT_NEAR(position, vertex.x, 5e-3f);
        low = std::min(low, position);
        high = std::max(high, position);
    }
    EXPECT_EQ(low, 0.0f);
    EXPECT_NEAR(high, 1.0f, 1e-6f);
    for (uint16_t index : modifier->GetIndices())
        EXPECT_LT(index, 40);

    // Applied: the strip with the window's alphas; a vertex in the middle of the window is opaque.
    modifier->Apply(0.0, 0.0);
    SPlaceMesh& mesh = document.Mesh()->GetMesh();
    ASSERT_EQ(mesh.m_Vertices.size(), 40u);
    EXPECT_EQ(mesh.m_Indices, modifier->GetIndices());
    ASSERT_EQ(mesh.m_Subsets.size(), 1u);
    EXPECT_EQ(mesh.m_Subsets[0].m_nTriangles, 20);
    for (size_t i = 0; i < mesh.m_Vertices.size(); ++i)
    {
        const uint32_t expected = H::OpacityToAlpha(modifier->GetOpacity(modifier->GetSplinePositions()[i], false));
        EXPECT_EQ(mesh.m_Vertices[i].color, 0x00FFFFFFu | expected);
        if (std::fabs(mesh.m_Vertices[i].x - 0.25f) < 1e-6f)
        {
            EXPECT_GE(mesh.m_Vertices[i].color >> 24, 254u);
        }
    }
}

TEST(SplineHighlightModifier, PiecesSplitTheStrip)
{
    SMeshDocument document;
    auto* modifier = document.AddModifier<H>();
    // Two pieces side by side in a 100 x 100 frame, from a 200 x 100 bitmap.
    SprSDK::CSprSprite* sprite = document.AddPieceSprite("two", 200, 100, 0, 0, 50, 100);
    AnimSDK::CAnimFrame& frame = sprite->m_pAnimSprite->m_Frames[0];
    frame.m_nWidth = 100;
    frame.m_nHeight = 100;
    AnimSDK::CAnimFramePiece right = AnimSDK::CAnimFramePiece::Cut(frame.m_Pieces[0].m_pBitmap, 100, 0, 150, 100);
    right.m_nX = 50;
    frame.m_Pieces.push_back(right);
    document.SetSpline({CVector2(0.0f, 0.5f), CVector2(1.0f, 0.5f)}, false);
    modifier->SetSprite(sprite);
    // The five segments over each piece; the others touch it at most along an edge.
    ASSERT_EQ(modifier->GetTriangleCounts(), (std::vector<int32_t>{10, 10}));
    for (const SPlaceMeshVertex& vertex : modifier->GetVertices())
    {
        // Texture positions inside the piece the vertex lies in: the left piece is u 0 to 0.25.
        const bool left = vertex.x < 0.5f || (vertex.x == 0.5f && vertex.u <= 0.25f);
        EXPECT_NEAR(vertex.u, left ? vertex.x * 0.5f : 0.5f + (vertex.x - 0.5f) * 0.5f, 1e-6f);
        EXPECT_NEAR(vertex.v, vertex.y, 1e-6f);
    }
    modifier->Apply(0.0, 0.0);
    const SPlaceMesh& mesh = document.Mesh()->GetMesh();
    ASSERT_EQ(mesh.m_Subsets.size(), 2u);
    EXPECT_EQ(mesh.m_Subsets[0].m_nTriangles, 10);
    EXPECT_EQ(mesh.m_Subsets[1].m_nTriangles, 10);
    EXPECT_EQ(mesh.m_Subsets[0].m_pBitmap, frame.m_Pieces[0].m_pBitmap);
    EXPECT_EQ(mesh.m_Indices.size(), 60u);

    // A strip that misses the right piece adds nothing to it.
    document.SetSpline({CVector2(0.0f, 0.5f), CVector2(0.4f, 0.5f)}, false);
    EXPECT_EQ(modifier->GetTriangleCounts(), (std::vector<int32_t>{20, 0}));
}

TEST(SplineHighlightModifier, EmptyStrips)
{
    struct SCase
    {
        const char* m_Name;
        std::function<void(SMeshDocument&, H&)> m_Set;
        size_t m_nSubsets;
    };
    const std::vector<CVector2> line = {CVector2(0.0f, 0.5f), CVector2(1.0f, 0.5f)};
    // A sprite of one 4 x 4 piece in a first frame of the given size.
    const auto frameOf = [&](int width, int height) {
        return [&line, width, height](SMeshDocument& d, H& m) {
            d.SetSpline(line, false);
            SprSDK::CSprSprite* sprite = d.AddPieceSprite("piece", 4, 4, 0, 0, 4, 4);
            sprite->m_pAnimSprite->m_Frames[0].m_nWidth = width;
            sprite->m_pAnimSprite->m_Frames[0].m_nHeight = height;
            m.SetSprite(sprite);
        };
    };
    const SCase cases[] = {
        {"no spline", [](SMeshDocument&, H&) {}, 1},
        {"one knot", [](SMeshDocument& d, H&) { d.SetSpline({CVector2(0.5f, 0.5f)}, false); }, 1},
        {"no segments", [&](SMeshDocument& d, H& m) { d.SetSpline(line, false); m.SetSegments(0); }, 1},
        {"negative segments", [&](SMeshDocument& d, H& m) { d.SetSpline(line, false); m.SetSegments(-3); }, 1},
        {"a rectangle without height", [&](SMeshDocument& d, H& m) {
             d.SetSpline(line, false);
             d.Mesh()->GetRect().m_Size.y = 0.0f;
             m.Invalidate();
         }, 1},
        {"a rectangle scaled to nothing", [&](SMeshDocument& d, H& m) {
             d.SetSpline(line, false);
             d.Mesh()->GetRect().m_Scale.x = 0.0f;
             m.Invalidate();
         }, 1},
        // 20,000 segments of four vertices each: beyond 16-bit indices.
        {"more vertices than 16-bit indices reach", [&](SMeshDocument& d, H& m) {
             d.SetSpline(line, false);
             m.SetSegments(20000);
         }, 1},
        {"a first frame without pieces", [&](SMeshDocument& d, H& m) {
             d.SetSpline(line, false);
             m.SetSprite(d.AddSprite("spr/mesh.spr", "bare", 1));
         }, 0},
        // A frame without area covers nothing: its one piece keeps a sub-mesh of no triangles.
        {"a first frame without width", frameOf(0, 4), 1},
        {"a first frame without height", frameOf(4, 0), 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        SMeshDocument document;
        auto* modifier = document.AddModifier<H>();
        c.m_Set(document, *modifier);
        EXPECT_TRUE(modifier->GetVertices().empty());
        EXPECT_TRUE(modifier->GetIndices().empty());
        EXPECT_EQ(modifier->GetVertexCapacity(), 0);
        modifier->Apply(0.0, 0.0);
        const SPlaceMesh& mesh = document.Mesh()->GetMesh();
        EXPECT_TRUE(mesh.m_Vertices.empty());
        EXPECT_TRUE(mesh.m_Indices.empty());
        ASSERT_EQ(mesh.m_Subsets.size(), c.m_nSubsets);
        if (c.m_nSubsets)
        {
            EXPECT_EQ(mesh.m_Subsets[0].m_nTriangles, 0);
        }
    }
}

// The strip is built once per segment, also where a segment adds nothing: Segments above the bound
// build nothing, whatever the spline and the sprite, as do the counts a file may store.
TEST(SplineHighlightModifier, SegmentsAboveTheBoundCountAsNone)
{
    SMeshDocument document;
    auto* modifier = document.AddModifier<H>();
    // A piece one hundredth of the frame wide: most segments lie outside it and add no vertices.
    SprSDK::CSprSprite* sprite = document.AddPieceSprite("sliver", 1, 100, 0, 0, 1, 100);
    sprite->m_pAnimSprite->m_Frames[0].m_nWidth = 100;
    sprite->m_pAnimSprite->m_Frames[0].m_nHeight = 100;
    document.SetSpline({CVector2(0.0f, 0.5f), CVector2(1.0f, 0.5f)}, false);
    modifier->SetSprite(sprite);

    modifier->SetSegments(H::MAX_SEGMENTS);
    ASSERT_EQ(modifier->GetTriangleCounts().size(), 1u);
    EXPECT_GT(modifier->GetTriangleCounts()[0], 0);
    EXPECT_FALSE(modifier->GetVertices().empty());
    EXPECT_LT(modifier->GetVertices().size(), size_t(H::MAX_STRIP_VERTICES));

    modifier->SetSegments(H::MAX_SEGMENTS + 1);
    EXPECT_EQ(modifier->GetSegments(), H::MAX_SEGMENTS + 1);
    ASSERT_TRUE(modifier->GetVertices().empty());
    EXPECT_TRUE(modifier->GetIndices().empty());
    EXPECT_TRUE(modifier->GetTriangleCounts().empty());
    modifier->Apply(0.0, 0.0);
    const SPlaceMesh& mesh = document.Mesh()->GetMesh();
    EXPECT_TRUE(mesh.m_Vertices.empty());
    ASSERT_EQ(mesh.m_Subsets.size(), 1u);
    EXPECT_EQ(mesh.m_Subsets[0].m_nTriangles, 0);
    EXPECT_EQ(mesh.m_Subsets[0].m_pBitmap, nullptr);

    // The largest count a file can hold, read and then rebuilt as the end of loading does.
    modifier->SetSegments(std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(modifier->GetVertices().empty());
    const Bytes bytes = ModifierTest::WriteModifier(*modifier);
    SMeshDocument other;
    auto* read = other.AddModifier<H>();
    other.SetSpline({CVector2(0.0f, 0.5f), CVector2(1.0f, 0.5f)}, false);
    ASSERT_FALSE(read->GetVertices().empty());
    ASSERT_TRUE(ModifierTest::ReadModifier(*read, bytes));
    EXPECT_EQ(read->GetSegments(), std::numeric_limits<int32_t>::max());
    read->Invalidate();
    EXPECT_TRUE(read->GetVertices().empty());
    read->Apply(0.0, 0.0);
    EXPECT_TRUE(other.Mesh()->GetMesh().m_Vertices.empty());
    EXPECT_EQ(other.Mesh()->GetMesh().m_Subsets.size(), 1u);
}

TEST(SplineHighlightModifier, WhichSettersRebuild)
{
    SMeshDocument document;
    auto* modifier = document.AddModifier<H>();
    PlaceSDK::CPlaceSpline* spline = document.SetSpline({CVector2(0.0f, 0.5f), CVector2(1.0f, 0.5f)}, false);
    // The spline moves without telling the modifier: only a rebuild shows it.
    for (Engine::Geometry::CSplineKnot& knot : spline->GetSpline().GetKnots())
        knot.position.y = 0.25f;
    spline->RecomputeHandles();
    const auto stripAtHalf = [&] { return std::fabs(modifier->GetVertices()[0].y - 0.5f) < 0.05f; };

    modifier->SetWidth(modifier->GetWidth());
    modifier->SetOffset(0.3f);
    modifier->SetLength(0.2f);
    modifier->SetNormalizeSpline(false);
    modifier->SetBothDirections(false);
    EXPECT_TRUE(stripAtHalf());
    modifier->SetWidth(0.03f);
    EXPECT_FALSE(stripAtHalf());

    for (const auto& change : std::vector<std::function<void()>>{
             [&] { modifier->SetSegments(4); },
             [&] {
                 SprSDK::CSprSprite* sprite = document.AddPieceSprite("s", 4, 4, 0, 0, 4, 4);
                 sprite->m_pAnimSprite->m_Frames[0].m_nWidth = 4;
                 sprite->m_pAnimSprite->m_Frames[0].m_nHeight = 4;
                 modifier->SetSprite(sprite);
             }})
    {
        for (Engine::Geometry::CSplineKnot& knot : spline->GetSpline().GetKnots())
            knot.position.y = 0.5f;
        spline->RecomputeHandles();
        EXPECT_FALSE(stripAtHalf());
        change();
        EXPECT_TRUE(stripAtHalf());
        for (Engine::Geometry::CSplineKnot& knot : spline->GetSpline().GetKnots())
            knot.position.y = 0.25f;
        spline->RecomputeHandles();
        modifier->Invalidate();
    }
    EXPECT_EQ(modifier->GetVertices().size(), 16u);
}

TEST(SplineHighlightModifier, ChunkRoundTripsAndOlderFlags)
{
    SMeshDocument document;
    auto* source = document.AddModifier<H>();
    document.SetSpline({CVector2(0.0f, 0.5f), CVector2(1.0f, 0.5f)}, false);
    source->SetSegments(3);
    source->SetOffset(0.25f);
    source->SetLength(0.75f);
    source->SetNormalizeSpline(false);
    const Bytes bytes = ModifierTest::WriteModifier(*source);

    // Read into a modifier of a mesh without spline: the strip is taken as stored.
    SMeshDocument other;
    auto* read = other.AddModifier<H>();
    ASSERT_TRUE(ModifierTest::ReadModifier(*read, bytes));
    EXPECT_EQ(read->GetSegments(), 3);
    EXPECT_EQ(read->GetOffset(), 0.25f);
    EXPECT_EQ(read->GetLength(), 0.75f);
    EXPECT_EQ(read->GetWidth(), 0.02f);
    EXPECT_FALSE(read->GetNormalizeSpline());
    EXPECT_TRUE(read->GetBothDirections());
    EXPECT_EQ(read->GetTriangleCounts(), source->GetTriangleCounts());
    EXPECT_EQ(read->GetIndices(), source->GetIndices());
    EXPECT_EQ(read->GetSplinePositions(), source->GetSplinePositions());
    ASSERT_EQ(read->GetVertices().size(), source->GetVertices().size());
    EXPECT_EQ(read->GetVertices()[5].x, source->GetVertices()[5].x);
    EXPECT_EQ(ModifierTest::WriteModifier(*read), bytes);

    // Version 0x102: one flag byte, NormalizeSpline; BothDirections keeps its default.
    CRawWriter old;
    old.ChunkHeader(H::CHUNK_ID, 0x102);
    old.DWord(0);
    old.Float(0.5f);
    old.Float(0.1f);
    old.Float(0.05f);
    old.Int(6);
    old.Raw("\0", 1);
    old.DWord(0);
    old.DWord(0);
    old.DWord(0);
    SMeshDocument third;
    auto* older = third.AddModifier<H>();
    ASSERT_TRUE(ModifierTest::ReadModifier(*older, old.Take()));
    EXPECT_FALSE(older->GetNormalizeSpline());
    EXPECT_TRUE(older->GetBothDirections());
    EXPECT_EQ(older->GetSegments(), 6);
    EXPECT_EQ(older->GetWidth(), 0.05f);
}

TEST(SplineHighlightModifier, StoredStripsAreChecked)
{
    // A stored strip: pieces' triangle counts, vertices (28 bytes), indices.
    const auto chunk = [](uint32_t id, std::vector<int32_t> counts, uint32_t vertices, std::vector<uint16_t> indices,
                          uint32_t claimedIndices) {
        CRawWriter writer;
        writer.ChunkHeader(id, H::CHUNK_VERSION);
        writer.DWord(0);
        writer.Float(0.5f);
        writer.Float(0.0f);
        writer.Float(0.02f);
        writer.Int(10);
        writer.DWord(3);
        writer.DWord(static_cast<uint32_t>(counts.size()));
        for (int32_t count : counts)
            writer.Int(count);
        writer.DWord(vertices);
        for (uint32_t i = 0; i < vertices; ++i)
            for (int j = 0; j < 7; ++j)
                writer.Float(0.0f);
        writer.DWord(claimedIndices);
        for (uint16_t index : indices)
            writer.Word(index);
        return writer.Take();
    };
    struct SCase
    {
        const char* m_Name;
        Bytes m_Bytes;
        std::string m_Message;
    };
    const std::string refused = "Can't read modifier chunk";
    const SCase cases[] = {
        {"a good strip", chunk(H::CHUNK_ID, {1}, 3, {0, 1, 2}, 3), "<nothing thrown>"},
        {"another chunk id", chunk(0x2CF6, {1}, 3, {0, 1, 2}, 3), refused},
        {"an index past the vertices", chunk(H::CHUNK_ID, {1}, 3, {0, 1, 3}, 3), refused},
        {"a negative triangle count", chunk(H::CHUNK_ID, {2, -1}, 3, {0, 1, 2}, 3), refused},
        {"more triangles than indices", chunk(H::CHUNK_ID, {1, 1}, 3, {0, 1, 2}, 3), refused},
        {"more vertices than bytes", chunk(H::CHUNK_ID, {0}, 0, {}, 0x40000000), refused},
        {"more indices than bytes", chunk(H::CHUNK_ID, {0}, 3, {0, 1, 2}, 0x7FFFFFFF), refused},
        {"no pieces", chunk(H::CHUNK_ID, {}, 0, {}, 0), "<nothing thrown>"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        SMeshDocument document;
        auto* modifier = document.AddModifier<H>();
        EXPECT_EQ(ThrownMessage([&] { ModifierTest::ReadModifier(*modifier, c.m_Bytes); }), c.m_Message);
    }
    Bytes pieces = chunk(H::CHUNK_ID, {}, 0, {}, 0);
    // The piece count's word: after the header (12), the sprite and four fields (20) and flags (4).
    pieces[36] = 0xFF;
    pieces[37] = 0xFF;
    pieces[38] = 0xFF;
    pieces[39] = 0x0F;
    SMeshDocument document;
    EXPECT_EQ(ThrownMessage([&] { ModifierTest::ReadModifier(*document.AddModifier<H>(), pieces); }), refused);
}

} // namespace
