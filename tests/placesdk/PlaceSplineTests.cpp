// Place splines: the handles of linear and smooth knots recomputed after reading, the two chunk
// forms (two or three coordinates, z never kept), the write-read round trip, and the conversion of
// splines stored in document coordinates, with objects whose size times scale is 0.
#include "PlaceDocTestSupport.h"

#include "placesdk/PlaceException.h"
#include "placesdk/PlaceRect.h"
#include "placesdk/PlaceSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{

using Engine::Geometry::CSplineKnot;
using Engine::Geometry::CVector3;
using PlaceSDK::CPlaceSpline;
using PlaceTest::Bytes;
using PlaceTest::CRawWriter;
using PlaceTest::SRawKnot;
using PlaceTest::ThrownMessage;

CPlaceSpline ReadSpline(const Bytes& bytes)
{
    SprTest::CByteStream stream(bytes);
    Engine::CArchive archive(stream.File(), false);
    CPlaceSpline spline;
    spline.Serialize(archive);
    EXPECT_EQ(stream.File().Tell(), stream.File().GetSize());
    return spline;
}

void ExpectPoint(const CVector3& point, float x, float y, float z = 0.0f)
{
    EXPECT_NEAR(point.x, x, 1e-5f);
    EXPECT_NEAR(point.y, y, 1e-5f);
    EXPECT_NEAR(point.z, z, 1e-5f);
}

TEST(PlaceSpline, ReadingRecomputesLinearAndSmoothHandles)
{
    struct SCase
    {
        const char* m_Name;
        std::vector<SRawKnot> m_Knots;
        bool m_bClosed;
        // Expected (in-handle, out-handle) of every knot.
        std::vector<std::pair<CVector3, CVector3>> m_Handles;
    };
    const SCase cases[] = {
        // A smooth knot mirrors its in-handle: one unit left becomes one unit right.
        {"smooth knot", {{{5, 5, 0}, {4, 5, 0}, 2, 2}}, false, {{{4, 5, 0}, {6, 5, 0}}}},
        // Two linear knots of an open spline: straight handles at a third and two thirds; the handles
        // outside the one segment keep what was stored.
        {"open linear pair",
         {{{0, 0, 0}, {9, 9, 0}, 1, 1}, {{3, 6, 0}, {9, 9, 0}, 1, 1}},
         false,
         {{{9, 9, 0}, {1, 2, 0}}, {{2, 4, 0}, {9, 9, 0}}}},
        // Closed: knot 0's in-handle comes from the segment from the last knot back to knot 0.
        {"closed linear triangle",
         {{{0, 0, 0}, {9, 9, 0}, 1, 1}, {{3, 0, 0}, {9, 9, 0}, 1, 1}, {{3, 3, 0}, {9, 9, 0}, 1, 1}},
         true,
         {{{1, 1, 0}, {1, 0, 0}}, {{2, 0, 0}, {3, 1, 0}}, {{3, 2, 0}, {2, 2, 0}}}},
        // Other modes leave the stored handles alone.
        {"free knot", {{{1, 1, 0}, {7, 8, 0}, 0, 5}}, true, {{{7, 8, 0}, {7, 8, 0}}}},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.m_Name);
        CRawWriter writer;
        PlaceTest::WriteRawSpline(writer, test.m_Knots, test.m_bClosed);
        const CPlaceSpline spline = ReadSpline(writer.Take());
        ASSERT_EQ(spline.GetKnotCount(), int(test.m_Handles.size()));
        EXPECT_EQ(spline.GetSpline().IsClosed(), test.m_bClosed);
        for (size_t i = 0; i < test.m_Handles.size(); ++i)
        {
            const CSplineKnot& knot = spline.GetSpline().GetKnots()[i];
            ExpectPoint(knot.inHandle, test.m_Handles[i].first.x, test.m_Handles[i].first.y);
            ExpectPoint(knot.outHandle, test.m_Handles[i].second.x, test.m_Handles[i].second.y);
        }
    }
}

TEST(PlaceSpline, BothChunkFormsLoadWithoutZ)
{
    const std::vector<SRawKnot> knots = {{{1, 2, 5}, {0, 2, 5}, 7, 8}, {{4, 6, 5}, {3, 6, 5}, 7, 8}};
    for (uint32_t version : {0x101u, 0x102u})
    {
        SCOPED_TRACE(version);
        CRawWriter writer;
        PlaceTest::WriteRawSpline(writer, knots, false, version);
        const Bytes bytes = writer.Take();
        // Header, count, closed flag, reserved chunk, then 32 or 44 bytes per knot.
        EXPECT_EQ(bytes.size(), 12u + 8u + 12u + 2u * (version == 0x101 ? 32u : 44u));
        const CPlaceSpline spline = ReadSpline(bytes);
        ASSERT_EQ(spline.GetKnotCount(), 2);
        const CSplineKnot& second = spline.GetSpline().GetKnots()[1];
        ExpectPoint(second.position, 4, 6);
        ExpectPoint(second.inHandle, 3, 6);
        EXPECT_EQ(second.inMode, 7);
        EXPECT_EQ(second.outMode, 8);
    }
}

TEST(PlaceSpline, WriteAndReadBack)
{
    CPlaceSpline spline;
    spline.GetSpline().SetClosed(false);
    CSplineKnot& first = spline.AddKnot();
    EXPECT_EQ(first.inMode, PlaceSDK::HANDLE_SMOOTH);
    first.position = CVector3(1, 2, 0);
    first.inHandle = CVector3(0, 1, 0);
    first.outHandle = CVector3(2, 3, 0);
    CSplineKnot& second = spline.AddKnot();
    second.position = CVector3(10, 2, 0);
    second.inHandle = CVector3(9, 0, 0);
    second.outHandle = CVector3(11, 4, 0);
    second.inMode = second.outMode = 3;
    CRawWriter writer;
    spline.Serialize(writer.Archive());
    const CPlaceSpline read = ReadSpline(writer.Take());
    EXPECT_FALSE(read.GetSpline().IsClosed());
    ASSERT_EQ(read.GetKnotCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        const CSplineKnot& a = spline.GetSpline().GetKnots()[size_t(i)];
        const CSplineKnot& b = read.GetSpline().GetKnots()[size_t(i)];
        ExpectPoint(b.position, a.position.x, a.position.y);
        ExpectPoint(b.inHandle, a.inHandle.x, a.inHandle.y);
        ExpectPoint(b.outHandle, a.outHandle.x, a.outHandle.y);
        EXPECT_EQ(b.inMode, a.inMode);
        EXPECT_EQ(b.outMode, a.outMode);
    }
}

TEST(PlaceSpline, RefusedChunks)
{
    CRawWriter wrong;
    wrong.ChunkHeader(0xCACB, 0x102);
    wrong.DWord(0);
    EXPECT_EQ(ThrownMessage<PlaceSDK::CPlaceException>([&] { ReadSpline(wrong.Take()); }), "");
    // A knot count the stream cannot hold is refused before anything is reserved for it.
    CRawWriter huge;
    huge.ChunkHeader(PlaceSDK::SPLINE_CHUNK_ID, 0x102);
    huge.DWord(0x40000000);
    huge.Bool(true);
    huge.ChunkHeader(0x100, 1, 0);
    EXPECT_NE(ThrownMessage([&] { ReadSpline(huge.Take()); }).find("spline knots"), std::string::npos);
    // A reserved chunk whose size runs past the end.
    CRawWriter skip;
    skip.ChunkHeader(PlaceSDK::SPLINE_CHUNK_ID, 0x102);
    skip.DWord(0);
    skip.Bool(true);
    skip.ChunkHeader(0x100, 1, 1000);
    EXPECT_EQ(ThrownMessage([&] { ReadSpline(skip.Take()); }), "Archive serialization error: Cannot read 1000 bytes, 0 readed");
}

TEST(PlaceSpline, ConvertsDocumentCoordinatesToObjectUnits)
{
    // An object of 40 x 20 scaled by 2 x 1 at (100, 50), pivot at its centre, turned by 90 degrees:
    // its rectangle covers 80 x 20 units around the pivot before the turn.
    PlaceSDK::CPlaceRect rect;
    rect.m_Size = CVector3(40, 20, 0);
    rect.m_Scale = CVector3(2, 1, 1);
    rect.m_Position = CVector3(100, 50, 0);
    rect.m_fAngle = std::numbers::pi_v<float> / 2;
    struct SCase
    {
        CVector3 m_Document;
        CVector3 m_Unit;
    };
    // Back-turned by -90 degrees: (x, y) relative to the pivot becomes (y, -x); then + (40, 10) and
    // divided by (80, 20).
    const SCase cases[] = {
        {{100, 50, 0}, {0.5f, 0.5f, 0}},
        {{100, 10, 0}, {0.0f, 0.5f, 0}},
        {{110, 90, 0}, {1.0f, 0.0f, 0}},
    };
    CPlaceSpline spline;
    for (const SCase& test : cases)
    {
        CSplineKnot& knot = spline.AddKnot();
        knot.position = knot.inHandle = knot.outHandle = test.m_Document;
    }
    ASSERT_TRUE(spline.ConvertFromDocumentCoordinates(rect));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        const CSplineKnot& knot = spline.GetSpline().GetKnots()[i];
        ExpectPoint(knot.position, cases[i].m_Unit.x, cases[i].m_Unit.y);
        ExpectPoint(knot.inHandle, cases[i].m_Unit.x, cases[i].m_Unit.y);
        ExpectPoint(knot.outHandle, cases[i].m_Unit.x, cases[i].m_Unit.y);
    }
}

TEST(PlaceSpline, ObjectsWithoutUnitSpaceKeepTheirSpline)
{
    struct SCase
    {
        const char* m_Name;
        CVector3 m_Size;
        CVector3 m_Scale;
    };
    const SCase cases[] = {
        {"width 0", {0, 20, 0}, {1, 1, 1}},
        {"height 0", {40, 0, 0}, {1, 1, 1}},
        {"x scale 0", {40, 20, 0}, {0, 1, 1}},
        {"y scale 0", {40, 20, 0}, {1, 0, 1}},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.m_Name);
        PlaceSDK::CPlaceRect rect;
        rect.m_Size = test.m_Size;
        rect.m_Scale = test.m_Scale;
        rect.m_Position = CVector3(5, 5, 0);
        CPlaceSpline spline;
        spline.AddKnot().position = CVector3(7, 9, 0);
        EXPECT_FALSE(spline.ConvertFromDocumentCoordinates(rect));
        const CVector3& position = spline.GetSpline().GetKnots()[0].position;
        EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y));
        ExpectPoint(position, 7, 9);
    }
}

} // namespace
