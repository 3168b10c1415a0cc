// The spline ray modifier: the ribbon and the particle quad on open and closed splines, the
// segments kept, the particle's place, texture positions without sprites, the empty cases and the
// chunk in both versions.
#include "ModifierTestSupport.h"

#include "placesdk/modifiers/SplineRayModifier.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace PlaceSDK;
using Engine::Geometry::CVector2;
using ModifierTest::Bytes;
using ModifierTest::SMeshDocument;
using SprTest::CRawWriter;

typedef CPlaceMeshSplineRayModifier R;

const std::vector<CVector2> LINE = {CVector2(0.0f, 0.5f), CVector2(1.0f, 0.5f)};
const std::vector<CVector2> SQUARE = {CVector2(0.25f, 0.25f), CVector2(0.75f, 0.25f), CVector2(0.75f, 0.75f),
                                      CVector2(0.25f, 0.75f)};

struct SRay : SMeshDocument
{
    explicit SRay(const std::vector<CVector2>& points = LINE, bool closed = false)
    {
        m_pRay = AddModifier<R>();
        if (!points.empty())
            SetSpline(points, closed);
    }
    const SPlaceMesh& Applied()
    {
        m_pRay->Apply(0.0, 0.0);
        return Mesh()->GetMesh();
    }
    R* m_pRay;
};

// The mid-point of the ribbon's sample i (its two edge vertices).
CVector2 Sample(const SPlaceMesh& mesh, int i)
{
    const SPlaceMeshVertex& a = mesh.m_Vertices[size_t(2 * i)];
    const SPlaceMeshVertex& b = mesh.m_Vertices[size_t(2 * i + 1)];
    return CVector2((a.x + b.x) / 2, (a.y + b.y) / 2);
}

TEST(SplineRayModifier, DefaultRayOnAnOpenSpline)
{
    SRay ray;
    const SPlaceMesh& mesh = ray.Applied();
    ASSERT_EQ(mesh.m_Vertices.size(), 26u);
    ASSERT_EQ(mesh.m_Indices.size(), 66u);
    ASSERT_EQ(mesh.m_Subsets.size(), 2u);
    EXPECT_EQ(mesh.m_Subsets[0].m_nTriangles, 20);
    EXPECT_EQ(mesh.m_Subsets[1].m_nTriangles, 0);
    EXPECT_EQ(std::vector<uint16_t>(mesh.m_Indices.begin(), mesh.m_Indices.begin() + 6), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    // The particle's indices always follow: b = 2S + 2.
    EXPECT_EQ(std::vector<uint16_t>(mesh.m_Indices.end() - 6, mesh.m_Indices.end()), (std::vector<uint16_t>{22, 23, 24, 24, 22, 25}));
    // Samples every 0.05 of the spline from 0 to 0.5, edges at -+ Width along N = (0, 1).
    for (int i = 0; i <= 10; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Sample(mesh, i).x, 0.05f * float(i), 1e-5f);
        EXPECT_NEAR(mesh.m_Vertices[size_t(2 * i)].y, 0.48f, 1e-6f);
        EXPECT_NEAR(mesh.m_Vertices[size_t(2 * i + 1)].y, 0.52f, 1e-6f);
        // Without sprites: u from 0 to 1 over the samples, v 0 and 1 on the two edges.
        EXPECT_FLOAT_EQ(mesh.m_Vertices[size_t(2 * i)].u, float(i) / 10.0f);
        EXPECT_EQ(mesh.m_Vertices[size_t(2 * i)].v, 0.0f);
        EXPECT_EQ(mesh.m_Vertices[size_t(2 * i + 1)].v, 1.0f);
        EXPECT_EQ(mesh.m_Vertices[size_t(2 * i)].color, 0xFFFFFFFFu);
    }
    // The hidden particle sits at the origin; its corners take the full texture rectangle.
    const float corners[4][4] = {{0.02f, 0.02f, 0, 0}, {-0.02f, 0.02f, 1, 0}, {-0.02f, -0.02f, 1, 1}, {0.02f, -0.02f, 0, 1}};
    for (int k = 0; k < 4; ++k)
    {
        const SPlaceMeshVertex& vertex = mesh.m_Vertices[size_t(22 + k)];
        EXPECT_EQ(vertex.x, corners[k][0]);
        EXPECT_EQ(vertex.y, corners[k][1]);
        EXPECT_EQ(vertex.u, corners[k][2]);
        EXPECT_EQ(vertex.v, corners[k][3]);
    }
    EXPECT_EQ(ray.m_pRay->GetIndexCount(), 66);
    EXPECT_EQ(ray.m_pRay->GetIndexBuffer().size(), 66u);
}

TEST(SplineRayModifier, SegmentsBeyondAnOpenSplineAreDropped)
{
    SRay ray;
    ray.m_pRay->SetOffset(0.82f);
    const SPlaceMesh& mesh = ray.Applied();
    // Near ends 0.82 to 0.97 are kept; from 1.02 on the segments lie beyond the end.
    EXPECT_EQ(mesh.m_Subsets[0].m_nTriangles, 8);
    EXPECT_EQ(mesh.m_Indices.size(), 30u);
    EXPECT_EQ(mesh.m_Vertices.size(), 26u);
    // Samples past the end are clamped to it.
    EXPECT_NEAR(Sample(mesh, 3).x, 0.97f, 1e-5f);
    for (int i = 4; i <= 10; ++i)
        EXPECT_NEAR(Sample(mesh, i).x, 1.0f, 1e-6f) << i;

    // Before the start: a segment is kept while its far end reaches 0.
    ray.m_pRay->SetOffset(-0.12f);
    EXPECT_EQ(ray.Applied().m_Subsets[0].m_nTriangles, 16);
}

TEST(SplineRayModifier, ClosedSplinesWrap)
{
    std::vector<std::vector<float>> shapes;
    for (float offset : {0.25f, 1.25f, 0.75f, -0.25f, 0.9f})
    {
        SRay ray(SQUARE, true);
        ray.m_pRay->SetOffset(offset);
        const SPlaceMesh& mesh = ray.Applied();
        // Every segment is used on a closed spline.
        EXPECT_EQ(mesh.m_Subsets[0].m_nTriangles, 20) << offset;
        std::vector<float> shape;
        for (const SPlaceMeshVertex& vertex : mesh.m_Vertices)
        {
            shape.push_back(vertex.x);
            shape.push_back(vertex.y);
        }
        shapes.push_back(shape);
    }
    EXPECT_EQ(shapes[0], shapes[1]);
    EXPECT_EQ(shapes[2], shapes[3]);
    EXPECT_NE(shapes[0], shapes[2]);
}

TEST(SplineRayModifier, ParticlePlace)
{
    struct SCase
    {
        const char* m_Name;
        float m_fOffset;
        float m_fParticleOffset;
        bool m_bClosed;
        bool m_bShown;
        CVector2 m_Centre;
    };
    const SCase cases[] = {
        {"at the ray's end", 0.0f, 0.0f, false, true, CVector2(0.5f, 0.5f)},
        {"at the ray's start", 0.0f, 1.0f, false, true, CVector2(0.0f, 0.5f)},
        {"half way", 0.2f, 0.5f, false, true, CVector2(0.45f, 0.5f)},
        {"beyond an open spline's end", 0.8f, 0.0f, false, false, CVector2(0.0f, 0.0f)},
        {"before an open spline's start", -0.8f, 0.0f, false, false, CVector2(0.0f, 0.0f)},
        // Offset 0.8 + Length 0.5 wraps to 0.3 of the square: the top edge's knot at (0.75, 0.25)
        // is at 0.25, the next 0.05 runs down the right edge.
        {"wrapped on a closed spline", 0.8f, 0.0f, true, true, CVector2(0.75f, 0.35f)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        SRay ray(c.m_bClosed ? SQUARE : LINE, c.m_bClosed);
        ray.m_pRay->SetShowParticle(true);
        ray.m_pRay->SetOffset(c.m_fOffset);
        ray.m_pRay->SetParticleOffset(c.m_fParticleOffset);
        ray.m_pRay->SetParticleSize(0.1f);
        const SPlaceMesh& mesh = ray.Applied();
        EXPECT_EQ(mesh.m_Subsets[1].m_nTriangles, c.m_bShown ? 2 : 0);
        const SPlaceMeshVertex& first = mesh.m_Vertices[22];
        const SPlaceMeshVertex& third = mesh.m_Vertices[24];
        EXPECT_NEAR((first.x + third.x) / 2, c.m_Centre.x, 1e-5f);
        EXPECT_NEAR((first.y + third.y) / 2, c.m_Centre.y, 1e-5f);
        EXPECT_NEAR(first.x - third.x, 0.2f, 1e-6f);
    }
    // A rectangle twice as wide as high: the quad is half as wide in x as in y units.
    SRay wide;
    wide.Mesh()->GetRect().m_Size.x = 200.0f;
    wide.m_pRay->SetShowParticle(true);
    const SPlaceMesh& mesh = wide.Applied();
    EXPECT_NEAR(mesh.m_Vertices[22].y - mesh.m_Vertices[24].y, 0.08f, 1e-6f);
    EXPECT_NEAR(mesh.m_Vertices[22].x - mesh.m_Vertices[24].x, 0.04f, 1e-6f);
}

TEST(SplineRayModifier, EmptyRays)
{
    struct SCase
    {
        const char* m_Name;
        std::vector<CVector2> m_Points;
        int m_nSegments;
        float m_fHeight;
    };
    const SCase cases[] = {
        {"no spline", {}, 10, 100.0f},
        {"one knot", {CVector2(0.5f, 0.5f)}, 10, 100.0f},
        {"no segments", LINE, 0, 100.0f},
        {"negative segments", LINE, -4, 100.0f},
        // 2 x 32766 + 6 vertices are more than 16-bit indices reach.
        {"segments beyond 16-bit indices", LINE, 32766, 100.0f},
        {"a rectangle without height", LINE, 10, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        SRay ray(c.m_Points);
        ray.Mesh()->GetRect().m_Size.y = c.m_fHeight;
        ray.m_pRay->SetSegments(c.m_nSegments);
        const SPlaceMesh& mesh = ray.Applied();
        EXPECT_TRUE(mesh.m_Vertices.empty());
        EXPECT_TRUE(mesh.m_Indices.empty());
        ASSERT_EQ(mesh.m_Subsets.size(), 2u);
        EXPECT_EQ(mesh.m_Subsets[0].m_nTriangles, 0);
        EXPECT_EQ(mesh.m_Subsets[1].m_nTriangles, 0);
    }
    // The largest ray 16-bit indices reach is built.
    SRay largest;
    largest.m_pRay->SetSegments(R::MAX_SEGMENTS);
    EXPECT_EQ(largest.Applied().m_Vertices.size(), 65536u);
    EXPECT_EQ(largest.Mesh()->GetMesh().m_Indices.back(), 65535);
    largest.m_pRay->Invalidate();
    EXPECT_TRUE(largest.m_pRay->GetVertexBuffer().empty());
    EXPECT_EQ(largest.m_pRay->GetIndexCount(), 0);
}

TEST(SplineRayModifier, SpritesGiveTheEntriesTheirPieces)
{
    SRay ray;
    SprSDK::CSprSprite* ribbon = ray.AddPieceSprite("ribbon", 8, 4, 2, 0, 6, 2);
    SprSDK::CSprSprite* particle = ray.AddPieceSprite("particle", 4, 4, 0, 2, 4, 4);
    ray.m_pRay->SetSprite(ribbon);
    ray.m_pRay->SetParticleSprite(particle);
    const SPlaceMesh& mesh = ray.Applied();
    EXPECT_EQ(mesh.m_Subsets[0].m_pBitmap, ribbon->m_pAnimSprite->m_Frames[0].m_Pieces[0].m_pBitmap);
    EXPECT_EQ(mesh.m_Subsets[1].m_pBitmap, particle->m_pAnimSprite->m_Frames[0].m_Pieces[0].m_pBitmap);
    EXPECT_EQ(mesh.m_Vertices[0].u, 0.25f);
    EXPECT_EQ(mesh.m_Vertices[20].u, 0.75f);
    EXPECT_EQ(mesh.m_Vertices[1].v, 0.5f);
    EXPECT_EQ(mesh.m_Vertices[22].v, 0.5f);
    EXPECT_EQ(mesh.m_Vertices[24].v, 1.0f);
    EXPECT_EQ(mesh.m_Vertices[23].u, 1.0f);
}

TEST(SplineRayModifier, ChunkRoundTripsAndOlderVersion)
{
    SRay source;
    source.m_pRay->SetSegments(7);
    source.m_pRay->SetLength(0.3f);
    source.m_pRay->SetOffset(-0.5f);
    source.m_pRay->SetWidth(0.01f);
    source.m_pRay->SetShowParticle(true);
    source.m_pRay->SetNormalizeSpline(false);
    source.m_pRay->SetParticleOffset(0.25f);
    source.m_pRay->SetParticleSize(0.04f);
    const Bytes bytes = ModifierTest::WriteModifier(*source.m_pRay);
    SRay read;
    ASSERT_TRUE(ModifierTest::ReadModifier(*read.m_pRay, bytes));
    EXPECT_EQ(ModifierTest::WriteModifier(*read.m_pRay), bytes);
    EXPECT_EQ(read.m_pRay->GetSegments(), 7);
    EXPECT_FALSE(read.m_pRay->GetNormalizeSpline());
    EXPECT_TRUE(read.m_pRay->GetShowParticle());
    EXPECT_EQ(read.m_pRay->GetParticleSize(), 0.04f);
    // The flags byte: bit 0 ShowParticle, bit 1 when NormalizeSpline is false.
    EXPECT_EQ(bytes[12 + 24], 3);

    // Version 0x101 ends after Width: the particle fields keep their defaults.
    CRawWriter old;
    old.ChunkHeader(R::CHUNK_ID, 0x101);
    old.DWord(0);
    old.Int(5);
    old.Float(0.4f);
    old.Float(0.1f);
    old.Float(0.03f);
    SRay older;
    older.m_pRay->SetShowParticle(false);
    ASSERT_TRUE(ModifierTest::ReadModifier(*older.m_pRay, old.Take()));
    EXPECT_EQ(older.m_pRay->GetSegments(), 5);
    EXPECT_EQ(older.m_pRay->GetWidth(), 0.03f);
    EXPECT_FALSE(older.m_pRay->GetShowParticle());
    EXPECT_TRUE(older.m_pRay->GetNormalizeSpline());
    EXPECT_EQ(older.m_pRay->GetParticleSize(), 0.02f);
    EXPECT_EQ(PlaceTest::ThrownMessage([&] {
                  CRawWriter wrong;
                  wrong.ChunkHeader(0x29F5, 0x102);
                  ModifierTest::ReadModifier(*older.m_pRay, wrong.Take());
              }),
              "Can't read modifier chunk");
}

} // namespace
