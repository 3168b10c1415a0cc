// The waving flag modifier: the waved grid against worked values, held edges, the flat and
// untwisted forms, grids it refuses to build, and its chunk in all its versions.
#include "ModifierTestSupport.h"

#include "placesdk/PlaceRect.h"
#include "placesdk/modifiers/HotelFlagModifier.h"

#include <gtest/gtest.h>

namespace
{

using namespace PlaceSDK;
using Engine::Geometry::CPoint;
using Engine::Geometry::CVector2;
using ModifierTest::Bytes;
using ModifierTest::SMeshDocument;
using SprTest::CRawWriter;

// A mesh object whose world matrix is the identity (no pivot, unit size, at the origin).
struct SFlagDocument : SMeshDocument
{
    // The rect is reset before the flag modifier is added. All tests read the flag's output
    // through Vertices.
    SFlagDocument()
    {
        CPlaceRect& rect = Mesh()->GetRect();
        rect.m_Pivot = Engine::Geometry::CVector3();
        rect.m_Size = Engine::Geometry::CVector3();
        rect.m_Position = Engine::Geometry::CVector3();
        m_pFlag = AddModifier<CPlaceMeshHotelFlagModifier>();
    }
    // Returns the mesh's live vertex array, so a reference taken here sees the result of later
    // Apply calls.
    const std::vector<SPlaceMeshVertex>& Vertices() const { return Mesh()->GetMesh().m_Vertices; }

    CPlaceMeshHotelFlagModifier* m_pFlag;
};

// Each case names a point of the 2 x 2 grid (3 x 3 = 9 vertices) and its waved position, within
// 1e-6. Vertex 2, in the held top row, stays at its unwaved (1, 0.5).
TEST(HotelFlagModifier, WavesTheGridAtWorkedPoints)
{
    struct SCase
    {
        const char* m_Name;
        size_t m_nVertex;  // on the 2 x 2 grid: row x 3 + column
        double m_dTime;
        float m_fX, m_fY;
    };
    const SCase cases[] = {
        {"(0.5, 0.5)", 4, 0.0, 0.49970004f, 0.75014997f},
        {"(1, 1)", 8, 0.0, 0.99880034f, 1.50059986f},
        {"(0, 1)", 6, 0.0, 0.00179896f, 0.99910057f},
        {"(1, 0), top edge held", 2, 0.0, 1.0f, 0.5f},
        {"(0, 0)", 0, 0.0, 0.0f, 0.0f},
        {"(1, 1) at time 1", 8, 1.0, 0.97412789f, 1.51293612f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        SFlagDocument document;
        document.m_pFlag->SetSegments(CPoint(2, 2));
        // At time 1 only the far corner's position shifts slightly, from (0.9988, 1.5006) to
        // (0.9741, 1.5129).
        document.m_pFlag->Apply(c.m_dTime, 0.0);
        ASSERT_EQ(document.Vertices().size(), 9u);
        const SPlaceMeshVertex& vertex = document.Vertices()[c.m_nVertex];
        EXPECT_NEAR(vertex.x, c.m_fX, 1e-6);
        EXPECT_NEAR(vertex.y, c.m_fY, 1e-6);
        // Whatever the wave, z stays 0 and every vertex is white.
        EXPECT_EQ(vertex.z, 0.0f);
        EXPECT_EQ(vertex.color, 0xFFFFFFFFu);
    }
}

// The default grid gives 121 vertices, 11 x 11, so 10 x 10 cells at two triangles each make 200
// triangles. Its first 11 vertices are the top row, held on the unwaved line at x = 0.1c, y =
// 0.5x.
TEST(HotelFlagModifier, DefaultGridHangsFromItsTopRow)
{
    SFlagDocument document;
    document.m_pFlag->Apply(0.0, 0.0);
    const SPlaceMesh& mesh = document.Mesh()->GetMesh();
    ASSERT_EQ(mesh.m_Vertices.size(), 121u);
    ASSERT_EQ(mesh.m_Subsets.size(), 1u);
    EXPECT_EQ(mesh.m_Subsets[0].m_nTriangles, 200);
    EXPECT_EQ(mesh.m_Subsets[0].m_pBitmap, nullptr);
    for (size_t c = 0; c <= 10; ++c)
    {
        const float x = float(c) * 0.1f;
        EXPECT_NEAR(mesh.m_Vertices[c].x, x, 1e-6) << c;
        EXPECT_NEAR(mesh.m_Vertices[c].y, 0.5f * x, 1e-6) << c;
    }
    // Texture coordinates as the grid set them.
    EXPECT_EQ(mesh.m_Vertices[120].u, mesh.m_Vertices[10].u);
    EXPECT_NEAR(mesh.m_Vertices[120].v, 1.0f, 1e-6);
}

// FixTop is already set by default (the flags word 4), so these three setters hold all four edges.
// The flag with amplitude 0 is the unwaved reference for each vertex.
TEST(HotelFlagModifier, HeldEdgesAndFlatForms)
{
    // All four edges held: the edges lie where the unwaved flag lies, the middle swings most.
    SFlagDocument held, flat;
    held.m_pFlag->SetFixLeft(true);
    held.m_pFlag->SetFixRight(true);
    held.m_pFlag->SetFixBottom(true);
    held.m_pFlag->SetWaveAmp(4.0f);
    flat.m_pFlag->SetWaveAmp(0.0f);
    held.m_pFlag->Apply(0.0, 0.0);
    flat.m_pFlag->Apply(0.0, 0.0);
    ASSERT_EQ(held.Vertices().size(), 121u);
    float largest = 0.0f;
    size_t largestAt = 0;
    for (size_t i = 0; i < 121; ++i)
    {
        // Row and column on the 11 x 11 grid. Vertex 60 is the centre, (5, 5).
        const size_t r = i / 11, c = i % 11;
        const float swing = std::abs(held.Vertices()[i].x - flat.Vertices()[i].x);
        if (r == 0 || r == 10 || c == 0 || c == 10)
        {
            EXPECT_NEAR(swing, 0.0f, 1e-6) << i;
            EXPECT_NEAR(held.Vertices()[i].y, flat.Vertices()[i].y, 1e-6) << i;
        }
        if (swing > largest)
        {
            largest = swing;
            largestAt = i;
        }
    }
    // Inside the held edges the flag swings (the phase leans the peak towards the far corner).
    EXPECT_GT(largest, 0.001f);
    // The centre must swing more than half as much as the largest swing, and the largest swing
    // must lie neither in the top row nor in the right column.
    EXPECT_GT(std::abs(held.Vertices()[60].x - flat.Vertices()[60].x), 0.5f * largest);
    EXPECT_NE(largestAt / 11, 0u);
    EXPECT_NE(largestAt % 11, 10u);

    // No turn and no wave: the isometric floor tile (x - y, 0.5 x + 0.5 y).
    SFlagDocument floor;
    floor.m_pFlag->SetXAngle(0.0f);
    floor.m_pFlag->SetYAngle(0.0f);
    floor.m_pFlag->SetWaveAmp(0.0f);
    floor.m_pFlag->SetSize(CVector2(2.0f, 1.0f));
    floor.m_pFlag->SetStart(CVector2(1.0f, 0.5f));
    floor.m_pFlag->SetSegments(CPoint(4, 2));
    floor.m_pFlag->Apply(0.0, 0.0);
    // A 4 x 2 grid has 5 x 3 = 15 vertices.
    ASSERT_EQ(floor.Vertices().size(), 15u);
    for (size_t i = 0; i < 15; ++i)
    {
        const float x = 1.0f + 0.5f * float(i % 5), y = 0.5f + 0.5f * float(i / 5);
        EXPECT_FLOAT_EQ(floor.Vertices()[i].x, x - y) << i;
        EXPECT_FLOAT_EQ(floor.Vertices()[i].y, 0.5f * x + 0.5f * y) << i;
    }
}

// These grids are refused: any negative side, 256 x 255 (257 x 256 = 65792 vertices, past what
// 16-bit indices address), and 0x7FFFFFFF wide.
TEST(HotelFlagModifier, GridsOutOfRangeStayEmpty)
{
    const CPoint cases[] = {CPoint(-2, -2), CPoint(-1, 3), CPoint(3, -1), CPoint(256, 255), CPoint(0x7FFFFFFF, 1)};
    for (const CPoint& segments : cases)
    {
        SCOPED_TRACE(testing::Message() << segments.x << " x " << segments.y);
        SFlagDocument document;
        // A valid 3 x 3 grid is built first, so the checks below show that a refused grid empties
        // the mesh rather than leaving the previous one.
        document.m_pFlag->SetSegments(CPoint(3, 3));
        document.m_pFlag->Apply(0.0, 0.0);
        document.m_pFlag->SetSegments(segments);
        document.m_pFlag->Apply(0.0, 0.0);
        const SPlaceMesh& mesh = document.Mesh()->GetMesh();
        EXPECT_TRUE(mesh.m_Vertices.empty());
        EXPECT_TRUE(mesh.m_Indices.empty());
        ASSERT_EQ(mesh.m_Subsets.size(), 1u);
        EXPECT_EQ(mesh.m_Subsets[0].m_nTriangles, 0);
        // The values stay as set.
        EXPECT_EQ(document.m_pFlag->GetSegments(), segments);
    }
    // The largest grid 16-bit indices reach is built.
    SFlagDocument largest;
    // 256 x 256 = 65536 vertices, so the indices reach 65535 exactly. The 255 x 255 cells give
    // 130050 triangles.
    largest.m_pFlag->SetSegments(CPoint(255, 255));
    largest.m_pFlag->Apply(0.0, 0.0);
    EXPECT_EQ(largest.Vertices().size(), 65536u);
    EXPECT_EQ(largest.Mesh()->GetMesh().m_Subsets[0].m_nTriangles, 2 * 255 * 255);
}

// Exact comparison, since values that pass through a chunk must come back bit for bit.
void ExpectVector(const CVector2& a, const CVector2& b)
{
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
}

void ExpectSameFields(const CPlaceMeshHotelFlagModifier& a, const CPlaceMeshHotelFlagModifier& b)
{
    EXPECT_EQ(a.GetSegments(), b.GetSegments());
    EXPECT_EQ(a.GetXAngle(), b.GetXAngle());
    EXPECT_EQ(a.GetYAngle(), b.GetYAngle());
    ExpectVector(a.GetSize(), b.GetSize());
    ExpectVector(a.GetStart(), b.GetStart());
    EXPECT_EQ(a.GetSprite(), b.GetSprite());
    EXPECT_EQ(a.GetFlagsWord(), b.GetFlagsWord());
    EXPECT_EQ(a.GetSpeed(), b.GetSpeed());
    ExpectVector(a.GetWaveDir(), b.GetWaveDir());
    EXPECT_EQ(a.GetWaveAmp(), b.GetWaveAmp());
}

// The flag bits are FixLeft 1, FixRight 2, FixTop 4 and FixBottom 8. Clearing FixTop and setting
// FixRight and FixBottom gives 0x0A.
TEST(HotelFlagModifier, ChunkVersions)
{
    SFlagDocument document;
    CPlaceMeshHotelFlagModifier& source = *document.m_pFlag;
    // Only FixTop: the flags word 4.
    EXPECT_EQ(source.GetFlagsWord(), 4u);
    source.SetFixTop(false);
    source.SetFixRight(true);
    source.SetFixBottom(true);
    source.SetSegments(CPoint(3, -4));
    source.SetXAngle(0.25f);
    source.SetYAngle(-0.5f);
    source.SetSize(CVector2(2.0f, 3.0f));
    source.SetStart(CVector2(-1.0f, 0.5f));
    source.SetSpeed(2.5f);
    source.SetWaveDir(CVector2(0.5f, 0.25f));
    source.SetWaveAmp(0.125f);
    const Bytes bytes = ModifierTest::WriteModifier(source);
    // The 14 dwords after the 12-byte header are: sprite, two segment sides, two angles, size,
    // start, wave amplitude, wave direction, flags and speed. That puts the flags in dword 12,
    // which is the offset checked below. Version 258 is 0x102, so byte 4 holds 2.
    ASSERT_EQ(bytes.size(), 12u + 14 * 4);
    EXPECT_EQ(bytes[4], 2);  // version 258
    EXPECT_EQ(bytes[12 + 12 * 4], 0x0A);  // flags: FixRight and FixBottom
    CPlaceMeshHotelFlagModifier read(document.Mesh());
    ASSERT_TRUE(ModifierTest::ReadModifier(read, bytes));
    ExpectSameFields(source, read);

    // Older versions: the fields they lack keep the defaults.
    const CPlaceMeshHotelFlagModifier defaults(document.Mesh());
    // Version 256 holds the first nine dwords only. Version 257 adds the amplitude, direction and
    // flags; speed exists only from 258, so both older versions read back speed 1.
    for (uint32_t version : {256u, 257u})
    {
        SCOPED_TRACE(version);
        CRawWriter writer;
        writer.ChunkHeader(CPlaceMeshHotelFlagModifier::CHUNK_ID, version);
        writer.DWord(0);
        writer.Int(4);
        writer.Int(6);
        for (float value : {0.1f, 0.2f, 3.0f, 4.0f, 5.0f, 6.0f})
            writer.Float(value);
        if (version >= 257)
        {
            writer.Float(0.5f);
            writer.Float(0.0f);
            writer.Float(1.0f);
            // Only the low four bits count, so 0xFFFFFFF3 reads as 3, FixLeft and FixRight.
            writer.DWord(0xFFFFFFF3);  // FixLeft, FixRight; other bits ignored
        }
        CPlaceMeshHotelFlagModifier old(document.Mesh());
        ASSERT_TRUE(ModifierTest::ReadModifier(old, writer.Take()));
        EXPECT_EQ(old.GetSegments(), CPoint(4, 6));
        ExpectVector(old.GetStart(), CVector2(5.0f, 6.0f));
        EXPECT_EQ(old.GetSpeed(), 1.0f);
        // Version 256 has no amplitude, direction or flags, so it reads back amplitude 0.03,
        // direction (0.08, 0.04) and FixTop alone.
        if (version == 256)
        {
            EXPECT_EQ(old.GetWaveAmp(), defaults.GetWaveAmp());
            ExpectVector(old.GetWaveDir(), CVector2(0.08f, 0.04f));
            EXPECT_EQ(old.GetFlagsWord(), 4u);
        }
        else
        {
            EXPECT_EQ(old.GetWaveAmp(), 0.5f);
            ExpectVector(old.GetWaveDir(), CVector2(0.0f, 1.0f));
            EXPECT_EQ(old.GetFlagsWord(), 3u);
        }
    }
    EXPECT_EQ(defaults.GetWaveAmp(), 0.03f);
    // -1.5707964f is -π/2 rounded to float.
    EXPECT_EQ(defaults.GetXAngle(), -1.5707964f);

    CRawWriter wrong;
    // A bare header whose id the reader refuses; the chunk message is thrown before any body is
    // read.
    wrong.ChunkHeader(0x2313, 258);
    CPlaceMeshHotelFlagModifier refused(document.Mesh());
    EXPECT_EQ(PlaceTest::ThrownMessage([&] { ModifierTest::ReadModifier(refused, wrong.Take()); }), "Can't read modifier chunk");
}

} // namespace
