// The stored form of place documents: every version rule as one table of byte streams built here,
// every failure of the reader with its message, and checks of counts and nesting against what the
// stream can hold.
#include "PlaceDocTestSupport.h"

#include "placesdk/PlaceCameraObject.h"
#include "placesdk/PlaceException.h"
#include "placesdk/PlaceGroupObject.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlaceRect.h"
#include "placesdk/PlaceSpline.h"
#include "placesdk/PlaceSpriteObject.h"
#include "placesdk/PlaceZeltObject.h"
#include "placesdk/ZeltLibrary.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using Engine::Geometry::CVector3;
using namespace PlaceSDK;
using PlaceTest::Bytes;
using PlaceTest::CPart;
using PlaceTest::CRawWriter;
using PlaceTest::OneLayer;
using PlaceTest::ReadError;
using PlaceTest::SDocument;
using PlaceTest::SRawDocument;
using PlaceTest::SRawKnot;
using PlaceTest::SRawLayer;
using PlaceTest::SRawObject;

// Kind blocks written raw.
CPart SpriteBlock(uint32_t version, uint32_t spriteID = 0, uint32_t color = 0, uint32_t id = SPRITE_CHUNK_ID)
{
    // The lambda captures every argument by value, so the block can be written later while the raw
    // document is being built. Passing another `id` gives a sprite chunk the reader must refuse,
    // as the failure table does with 0x41.
    return [=](CRawWriter& writer) {
        // The header's version picks the layout that follows. Version 1 carries a colour word and
        // version 2 does not.
        writer.ChunkHeader(id, version);
        writer.DWord(spriteID);
        writer.Float(0.25f);
        writer.Float(0.5f);
        writer.Bool(true);
        writer.Bool(false);
        writer.Float(2.0f);
        writer.Float(3.0f);
        // Only chunk version 1 stores the colour here. The 'sprite chunk 1' case reads 0xFF0000FF
        // back from this word. At version 2 the object keeps the colour from its own header
        // (0x80402010 in the object 0x102 case).
        if (version < 2)
            writer.DWord(color);
        // The 'sprite chunk 1' case expects frame 4 and blend mode 3 from the tail of this block.
        writer.Int(4);
        writer.DWord(0x301);
    };
}

// Writes a Zelt chunk and then a nested emitter reference chunk. `referenceID` defaults to the
// Zelt chunk ID; passing another value is how the failure table builds a bad reference chunk.
CPart ZeltBlock(uint32_t version, uint32_t emitterID, uint32_t id = ZELT_CHUNK_ID, uint32_t referenceID = ZELT_CHUNK_ID)
{
    return [=](CRawWriter& writer) {
        writer.ChunkHeader(id, version);
        // Settings exist only above 0x101. For a 0x101 chunk the reader falls back to defaults:
        // idle delay 0.2, loop length 3, rate 10 and limit 100, per the first Zelt case.
        if (version > 0x101)
        {
            writer.Float(1.5f);
            writer.Float(0.75f);
            writer.Float(6.0f);
            // From 0x103 on, the emitter rate is stored (5.0 here). The 0x103 case reads rate 5
            // with limit still at its default of 100.
            if (version >= 0x103)
                writer.Float(5.0f);
            // From 0x104 on, the emitter limit is stored too. The 0x104 case reads 9 for it.
            if (version >= 0x104)
                writer.Int(9);
            writer.DWord(0x1FF);
        }
        // The reference chunk always goes out at version 0x101, whatever version the Zelt chunk
        // has.
        writer.ChunkHeader(referenceID, 0x101);
        writer.DWord(emitterID);
        // An emitter ID of 0 means no emitter, and then nothing more is written. A nonzero ID must
        // be in the document's emitter table, or the read fails with "Can't find emitter by ID".
        if (emitterID)
        {
            // A single zero byte, which the library case reads back as m_bEmitting false. The 2.5
            // after it is the stored value that GetStoredValue returns.
            writer.Raw(std::vector<uint8_t>{0});
            writer.Float(2.5f);
            writer.DWord(0xFF0000FF);
        }
    };
}

// Writes a camera chunk and then a nested layers chunk. `id` and `layersID` let the failure table
// produce "Invalid camera chunk" and "Invalid camera layers chunk".
CPart CameraBlock(uint32_t version, uint32_t switches, std::vector<uint32_t> layers, uint32_t id = CAMERA_CHUNK_ID,
                  uint32_t layersID = CAMERA_LAYERS_CHUNK_ID)
{
    return [=](CRawWriter& writer) {
        writer.ChunkHeader(id, version);
        // The 0x100 camera case expects an aspect of 4 and 3 back from 16 and 12, that is, the
        // ratio in lowest terms.
        writer.Int(16);
        writer.Int(12);
        writer.DWord(switches);
        // Projection values are stored only above 0x100. Without them the 0x100 case reads a
        // distance of 100, and 0x101 reads the 250 written here.
        if (version > 0x100)
        {
            writer.Float(250.0f);
            writer.Float(0.5f);
            writer.Float(1.0f);
        }
        // The layer list sits in its own chunk at version 0x100, after the camera fields.
        writer.ChunkHeader(layersID, 0x100);
        // The count comes first and then one word per layer ID. Duplicates and zero are written as
        // given, so the 0x102 case can check how they resolve.
        writer.DWord(static_cast<uint32_t>(layers.size()));
        for (uint32_t layer : layers)
            writer.DWord(layer);
    };
}

// `v` is the format version used for the children, and it defaults to the newest (0x1030). `id`
// lets the failure table write a wrong group chunk.
CPart GroupBlock(std::vector<SRawObject> children, uint32_t v = 0x1030, uint32_t id = GROUP_CHUNK_ID)
{
    return [=](CRawWriter& writer) {
        writer.ChunkHeader(id, 0x101);
        // The child count is written before the reserved chunk, and the children come after it.
        writer.DWord(static_cast<uint32_t>(children.size()));
        // A reserved chunk with two filler bytes. Its last argument matches the two bytes written
        // next. The group case shows the reader skips this chunk whole.
        writer.ChunkHeader(0x100, 1, 2);
        writer.Raw("--", 2);
        // Each child is written through the shared object writer, so groups can nest. The deep
        // nesting test builds chains of them.
        for (const SRawObject& child : children)
            PlaceTest::WriteRawObject(writer, child, v);
    };
}

// A mesh block of modifiers (class name, chunk id) with the flags word when `withFlags`.
CPart MeshBlock(bool withFlags, std::vector<std::pair<std::string, uint32_t>> modifiers)
{
    // Layout: an optional flags word, a modifier count, then for each modifier its class name and
    // a chunk. The name selects the registered type, and the chunk ID must match what that type
    // reads ("Can't read modifier chunk" for 0x7E58).
    return [=](CRawWriter& writer) {
        // The flags word exists from format 0x1022 on. The 0x1021 case writes no word and reads
        // GetMeshFlagsWord as 0.
        if (withFlags)
            writer.DWord(0x303);
        writer.DWord(static_cast<uint32_t>(modifiers.size()));
        int index = 0;
        for (const auto& [name, chunk] : modifiers)
        {
            writer.String(name.c_str());
            writer.ChunkHeader(chunk, 1);
            writer.DWord(0);
            writer.Float(0.5f);
            // Pre-increment numbers the modifiers from 1, so each one's chunk differs.
            writer.Int(++index);
        }
    };
}

// Wraps the support spline writer so one knot list can serve as an object's mask or as a spline
// object's kind block.
CPart Mask(std::vector<SRawKnot> knots)
{
    return [=](CRawWriter& writer) { PlaceTest::WriteRawSpline(writer, knots, true); };
}

// The name is derived from the ID: ID 10 gives "object10", which the first version case checks. A
// null `blocks` writes no kind block.
SRawObject Object(uint32_t kind, uint32_t id, CPart blocks = nullptr)
{
    SRawObject object;
    object.m_nKind = kind;
    object.m_nID = id;
    object.m_Name = "object" + std::to_string(id);
    object.m_Blocks = std::move(blocks);
    return object;
}

// Returns the first object of the first layer. Every version case reads a single-layer document
// whose object of interest is first.
CPlaceObject* First(CPlaceDoc& document)
{
    return document.GetLayer(0)->GetObject(0);
}

// Entries are (emitter ID, file name, emitter name) triples, and `files` is the file list. The
// failure table shows that an entry must name a listed file byte for byte.
CPart ZeltLibrary(std::vector<SRawDocument::SEntry> entries, std::vector<std::string> files)
{
    return [=](CRawWriter& writer) { SRawDocument::WriteZelt(writer, entries, files); };
}

// Compares each component with gtest's float comparison, which allows a few units in the last
// place.
void ExpectVector(const CVector3& vector, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(vector.x, x);
    EXPECT_FLOAT_EQ(vector.y, y);
    EXPECT_FLOAT_EQ(vector.z, z);
}

// A table of documents, one per version rule. Each case is built, read and then checked. The read
// must throw nothing and must report that it read the whole stream.
TEST(PlaceDocFormat, VersionRules)
{
    // `m_Build` makes a fresh raw document each time it is called. `m_Check` inspects the result
    // after the read.
    struct SCase
    {
        const char* m_Name;
        std::function<SRawDocument()> m_Build;
        std::function<void(CPlaceDoc&)> m_Check;
    };
    // Sets the z parts, pivot x, axis, angle, scale x and orientation away from their defaults.
    // Each format case below can then see which of them its version stores and which fall back.
    const auto transform = [](uint32_t v) {
        SRawObject object = Object(KIND_POINT, 10);
        object.m_Rect.m_Size[2] = 3;
        object.m_Rect.m_Position[2] = 4;
        object.m_Rect.m_Pivot[0] = 0.25f;
        object.m_Rect.m_Axis[0] = 1;
        // Clearing axis z makes the stored axis (1,0,0) differ from the default (0,0,1). The
        // 0x1021 case reads it back, and older formats keep the default.
        object.m_Rect.m_Axis[2] = 0;
        object.m_Rect.m_fAngle = 0.5f;
        object.m_Rect.m_Scale[0] = 2;
        // Index 0 set to 0 and index 1 set to 1 come back as w 0 and x 1 in the 0x102E case, so
        // the raw order starts with w.
        object.m_Rect.m_Orientation[0] = 0;
        object.m_Rect.m_Orientation[1] = 1;
        return OneLayer({object}, v);
    };
    // Parent ID 99 names no object in the file, so each version must end with no parent rather
    // than a failure.
    const auto colored = [](uint32_t kind, uint32_t version, CPart blocks = nullptr) {
        SRawObject object = Object(kind, 10, std::move(blocks));
        object.m_nVersion = version;
        object.m_nParentID = 99;
        return OneLayer({object});
    };
    const SCase cases[] = {
        {"the plain magic is not checked",
         [] {
             // A magic value other than the default still reads. The name check shows that the
             // object after it was read normally.
             SRawDocument document = OneLayer({Object(KIND_POINT, 10)});
             document.m_nMagic = 0x12345678;
             return document;
         },
         [](CPlaceDoc& document) { EXPECT_STREQ(First(document)->m_Name.GetString(), "object10"); }},
        {"header 0x1030 reads, with its string list",
         [] { return SRawDocument(); },
         [](CPlaceDoc& document) {
             // The default raw document carries a list of two strings, the second being "second".
             ASSERT_EQ(document.GetStringList().size(), 2u);
             EXPECT_STREQ(document.GetStringList()[1].GetString(), "second");
             EXPECT_FLOAT_EQ(document.m_Display.m_fValue, 0.5f);
             EXPECT_EQ(document.m_Display.m_nColor2, 0x654321u);
         }},
        {"a header of -1 counts as below 0x1030 and has no string list",
         [] {
             SRawDocument document;
             // Read unsigned, this value would exceed 0x1030, which the failure table shows is
             // refused as outdated. The read succeeding shows that the header version is compared
             // signed.
             document.m_nHeaderVersion = 0xFFFFFFFF;
             return document;
         },
         [](CPlaceDoc& document) { EXPECT_TRUE(document.GetStringList().empty()); }},
        {"header 0x1024 has no string list even at format 0x1030",
         [] {
             SRawDocument document;
             // 0x1024 and 0x1025 bracket the rule: the string list starts at header 0x1025,
             // independent of the format version.
             document.m_nHeaderVersion = 0x1024;
             return document;
         },
         [](CPlaceDoc& document) { EXPECT_TRUE(document.GetStringList().empty()); }},
        {"header 0x1025 has one",
         [] {
             SRawDocument document;
             document.m_nHeaderVersion = 0x1025;
             return document;
         },
         [](CPlaceDoc& document) { EXPECT_EQ(document.GetStringList().size(), 2u); }},
        {"format 0x1010 has no Zelt library",
         [] { return OneLayer({}, 0x1010); },
         [](CPlaceDoc& document) {
             // The Zelt library starts at format 0x1011. At 0x1010 the library stays empty.
             EXPECT_EQ(document.GetFormatVersion(), 0x1010u);
             EXPECT_TRUE(document.GetZeltLibrary()->GetFiles().empty());
         }},
        {"format 0x1011 has one",
         [] {
             SRawDocument document = OneLayer({}, 0x1011);
             // The library is given only for format 0x1011 and above.
             document.m_Zelt = ZeltLibrary({}, {"zelt/a.zelt"});
             return document;
         },
         [](CPlaceDoc& document) { EXPECT_EQ(document.GetZeltLibrary()->GetFiles().size(), 1u); }},
        {"format 0x1011: integer size, flat position and pivot, default axis, scale and orientation",
         [&] { return transform(0x1011); },
         [](CPlaceDoc& document) {
             const CPlaceRect& rect = First(document)->GetRect();
             // At 0x1011 size and position have no z, so the 3 and 4 set in `transform` are lost.
             // The 0x1012 case with nine floats keeps them.
             ExpectVector(rect.m_Size, 40, 20, 0);
             ExpectVector(rect.m_Position, 100, 50, 0);
             ExpectVector(rect.m_Pivot, 0.25f, 0.5f, 0);
             // The axis written as (1,0,0) is ignored before 0x1021, so the default (0,0,1) stays.
             ExpectVector(rect.m_RotationAxis, 0, 0, 1);
             EXPECT_FLOAT_EQ(rect.m_fAngle, 0.5f);
             // Scale and scale orientation stay at identity before 0x1029 and 0x102E, even though
             // the raw object holds scale x 2.
             ExpectVector(rect.m_Scale, 1, 1, 1);
             EXPECT_FLOAT_EQ(rect.m_ScaleOrientation.w, 1);
         }},
        {"format 0x1012: nine floats",
         [&] { return transform(0x1012); },
         [](CPlaceDoc& document) {
             const CPlaceRect& rect = First(document)->GetRect();
             ExpectVector(rect.m_Size, 40, 20, 3);
             ExpectVector(rect.m_Position, 100, 50, 4);
             ExpectVector(rect.m_RotationAxis, 0, 0, 1);
         }},
        {"format 0x1021: the rotation axis",
         [&] { return transform(0x1021); },
         [](CPlaceDoc& document) {
             ExpectVector(First(document)->GetRect().m_RotationAxis, 1, 0, 0);
             ExpectVector(First(document)->GetRect().m_Scale, 1, 1, 1);
         }},
        {"format 0x1029: the scale",
         [&] { return transform(0x1029); },
         [](CPlaceDoc& document) {
             ExpectVector(First(document)->GetRect().m_Scale, 2, 1, 1);
             EXPECT_FLOAT_EQ(First(document)->GetRect().m_ScaleOrientation.w, 1);
         }},
        {"format 0x102E: the scale orientation",
         [&] { return transform(0x102E); },
         [](CPlaceDoc& document) {
             EXPECT_FLOAT_EQ(First(document)->GetRect().m_ScaleOrientation.w, 0);
             EXPECT_FLOAT_EQ(First(document)->GetRect().m_ScaleOrientation.x, 1);
         }},
        {"view 0x101: a leading word and two trailing ones; no camera, camera defaults",
         [] {
             // A camera object exists but the view names none, so GetCamera is null and the view
             // camera fields keep their defaults.
             SRawDocument document = OneLayer({Object(KIND_CAMERA, 10, CameraBlock(0x102, 0, {}))});
             document.m_nViewVersion = 0x101;
             return document;
         },
         [](CPlaceDoc& document) {
             CPlaceView& view = document.GetView();
             EXPECT_EQ(view.m_nValueA, 3);
             EXPECT_EQ(view.m_nValuesDG[3], 9);
             EXPECT_EQ(view.GetCamera(), nullptr);
             // Defaults without a camera: position (0,0,-100) and distance 100.
             ExpectVector(view.m_CameraPosition, 0, 0, -100);
             EXPECT_FLOAT_EQ(view.m_fCameraDistance, 100);
             // 0x4010: switch 1 and switch 11 set, switches 2, 3 and 6 to 10 on as their bits are clear.
             EXPECT_TRUE(view.m_Switches[0] && view.m_Switches[1] && view.m_Switches[10] && !view.m_Switches[3]);
         }},
        {"view camera naming a camera",
         [] {
             SRawDocument document = OneLayer({Object(KIND_CAMERA, 10, CameraBlock(0x102, 0, {}))});
             // Naming camera object 10 links it to the view. The camera position then becomes
             // (1,2,3) instead of the (0,0,-100) default.
             document.m_nCameraID = 10;
             return document;
         },
         [](CPlaceDoc& document) {
             EXPECT_EQ(document.GetView().GetCamera(), First(document));
             ExpectVector(document.GetView().m_CameraPosition, 1, 2, 3);
         }},
        {"view camera naming a point: none",
         [] {
             SRawDocument document = OneLayer({Object(KIND_POINT, 10)});
             // An ID that names a point gives no camera and no failure. An ID that names nothing
             // fails with "Can't find object by ID", as in the failure table.
             document.m_nCameraID = 10;
             return document;
         },
         [](CPlaceDoc& document) { EXPECT_EQ(document.GetView().GetCamera(), nullptr); }},
        {"a parent ID absent from the file: no parent",
         [] {
             SRawObject object = Object(KIND_POINT, 10);
             // An unknown parent ID is dropped silently, unlike an unknown view camera ID.
             object.m_nParentID = 77;
             return OneLayer({object});
         },
         [](CPlaceDoc& document) { EXPECT_EQ(First(document)->GetTransformParent(), nullptr); }},
        {"a parent read after its child",
         [] {
             SRawObject child = Object(KIND_POINT, 10);
             // The child names ID 11 before object 11 has been read, so the parent is linked only
             // once the later object exists.
             child.m_nParentID = 11;
             return OneLayer({child, Object(KIND_POINT, 11)});
         },
         [](CPlaceDoc& document) {
             EXPECT_EQ(First(document)->GetTransformParent(), document.GetLayer(0)->GetObject(1));
         }},
        {"snap 0x101: four single-byte switches",
         [] {
             SRawDocument document;
             // Only the snap version changes. The seven switches, step 7 and values come from the
             // defaults written by the support builder.
             document.m_nSnapVersion = 0x101;
             return document;
         },
         [](CPlaceDoc& document) {
             const bool* switches = document.GetSnap().m_Switches;
             EXPECT_EQ(std::vector<bool>(switches, switches + 7), (std::vector<bool>{false, true, false, true, true, false, false}));
             EXPECT_EQ(document.GetSnap().m_nStep, 7);
             EXPECT_EQ(document.GetSnap().m_Values[3], 4);
         }},
        {"snap 0x102: switch bits and rulers",
         [] {
             SRawDocument document;
             // Two rulers, each in its own ruler chunk holding an ID and a position of 10 times
             // that ID. The second ruler therefore reads 20.
             document.m_Rulers = [](CRawWriter& writer) {
                 writer.DWord(2);
                 for (uint32_t i : {1u, 2u})
                 {
                     writer.ChunkHeader(RULER_CHUNK_ID, 0x101);
                     writer.DWord(i);
                     writer.Float(10.0f * float(i));
                 }
             };
             return document;
         },
         [](CPlaceDoc& document) {
             const bool* switches = document.GetSnap().m_Switches;
             EXPECT_EQ(std::vector<bool>(switches, switches + 7), (std::vector<bool>{false, true, false, true, true, false, true}));
             ASSERT_EQ(document.GetSnap().GetRulers().size(), 2u);
             EXPECT_FLOAT_EQ(document.GetSnap().GetRulers()[1]->m_fPosition, 20.0f);
         }},
        {"object 0x101: no colour stored, white",
         [&] { return colored(KIND_POINT, 0x101); },
         [](CPlaceDoc& document) { EXPECT_EQ(First(document)->GetPackedColor(), 0xFFFFFFFFu); }},
        {"object 0x102: the colour of kinds but 1 is white",
         [&] { return colored(KIND_POINT, 0x102); },
         [](CPlaceDoc& document) { EXPECT_EQ(First(document)->GetPackedColor(), 0xFFFFFFFFu); }},
        {"object 0x102: a sprite keeps its colour",
         [&] { return colored(KIND_SPRITE, 0x102, SpriteBlock(2)); },
         [](CPlaceDoc& document) { EXPECT_EQ(First(document)->GetPackedColor(), 0x80402010u); }},
        {"object 0x103: every kind keeps its colour; no parent stored",
         [&] { return colored(KIND_POINT, 0x103); },
         [](CPlaceDoc& document) {
             // At 0x103 every kind keeps the colour from the object header, and the parent ID 99
             // set by `colored` is not stored at all.
             EXPECT_EQ(First(document)->GetPackedColor(), 0x80402010u);
             EXPECT_EQ(First(document)->GetTransformParent(), nullptr);
         }},
        {"a mask wrapper below 0x100 is skipped by its size",
         [] {
             SRawObject object = Object(KIND_POINT, 10);
             // A wrapper version below 0x100 is skipped by its size, so the object ends up with no
             // mask.
             object.m_nWrapperVersion = 0xFF;
             return OneLayer({object});
         },
         [](CPlaceDoc& document) { EXPECT_EQ(First(document)->GetMask(), nullptr); }},
        {"a mask chunk 0x100 holds document coordinates",
         [] {
             SRawObject object = Object(KIND_POINT, 10);
             object.m_nMaskVersion = 0x100;
             // Knots at (80,40) and (120,60) come back as (0,0) and (1,1). This fits the object's
             // 40 by 20 rect centred at (100,50): x maps to (x-80)/40 and y maps to (y-40)/20.
             object.m_Mask = Mask({{{80, 40, 0}, {80, 40, 0}, 0, 0}, {{120, 60, 0}, {120, 60, 0}, 0, 0}});
             return OneLayer({object});
         },
         [](CPlaceDoc& document) {
             const auto& knots = First(document)->GetMask()->GetSpline().GetKnots();
             ASSERT_EQ(knots.size(), 2u);
             ExpectVector(knots[0].position, 0, 0, 0);
             ExpectVector(knots[1].position, 1, 1, 0);
         }},
        {"a mask chunk 0x101 holds object units",
         [] {
             SRawObject object = Object(KIND_POINT, 10);
             object.m_Mask = Mask({{{0.5f, 0.25f, 0}, {0.5f, 0.25f, 0}, 0, 0}});
             return OneLayer({object});
         },
         [](CPlaceDoc& document) { ExpectVector(First(document)->GetMask()->GetSpline().GetKnots()[0].position, 0.5f, 0.25f, 0); }},
        {"format 0x1011: a spline object holds document coordinates",
         [] {
             // At 0x1011 the knot (100,50) is converted with the same mapping: (100-80)/40 = 0.5
             // and (50-40)/20 = 0.5.
             return OneLayer({Object(KIND_SPLINE, 10, Mask({{{100, 50, 0}, {100, 50, 0}, 0, 0}}))}, 0x1011);
         },
         [](CPlaceDoc& document) {
             auto* spline = static_cast<CPlaceSplineObject*>(First(document));
             ExpectVector(spline->GetSpline().GetSpline().GetKnots()[0].position, 0.5f, 0.5f, 0);
         }},
        {"format 0x1012: a spline object holds object units",
         [] {
             // From 0x1012 on, spline knots are stored in object units and read unchanged.
             return OneLayer({Object(KIND_SPLINE, 10, Mask({{{0.1f, 0.2f, 0}, {0.1f, 0.2f, 0}, 0, 0}}))}, 0x1012);
         },
         [](CPlaceDoc& document) {
             auto* spline = static_cast<CPlaceSplineObject*>(First(document));
             ExpectVector(spline->GetSpline().GetSpline().GetKnots()[0].position, 0.1f, 0.2f, 0);
         }},
        {"sprite chunk 1 carries the object colour",
         [] { return OneLayer({Object(KIND_SPRITE, 10, SpriteBlock(1, 0, 0xFF0000FF))}); },
         [](CPlaceDoc& document) {
             // The sprite block names sprite ID 0, which is not known, so the object's kind
             // changes after the read.
             auto* sprite = static_cast<CPlaceSpriteObject*>(First(document));
             EXPECT_EQ(sprite->GetPackedColor(), 0xFF0000FFu);
             EXPECT_EQ(sprite->GetFrame(), 4);
             EXPECT_TRUE(sprite->m_bListed);
             EXPECT_FALSE(sprite->m_bFilter);
             EXPECT_EQ(sprite->m_nBlendMode, 3);
             // An unknown sprite ID leaves it without a sprite: kind 3.
             EXPECT_EQ(sprite->GetKind(), KIND_SPRITE_WITHOUT_SPRITE);
         }},
        {"Zelt chunk 0x101: settings to their defaults, rate and limit kept",
         [] { return OneLayer({Object(KIND_ZELT, 10, ZeltBlock(0x101, 0))}); },
         [](CPlaceDoc& document) {
             // A 0x101 chunk has no settings, so the checks here all see the defaults. It also has
             // no emitter, because the ID is 0.
             auto* zelt = static_cast<CPlaceZeltObject*>(First(document));
             EXPECT_FLOAT_EQ(zelt->m_fIdleDelay, 0.2f);
             EXPECT_FLOAT_EQ(zelt->m_fLoopLength, 3.0f);
             EXPECT_FLOAT_EQ(zelt->m_fEmitterRate, 10.0f);
             EXPECT_EQ(zelt->m_nEmitterLimit, 100);
             EXPECT_TRUE(zelt->m_bLoopOnIdle && zelt->m_bFlagV && zelt->m_bFillMask);
             EXPECT_EQ(zelt->GetEmitter(), nullptr);
         }},
        {"Zelt chunk 0x103: the rate, not the limit",
         [] { return OneLayer({Object(KIND_ZELT, 10, ZeltBlock(0x103, 0))}); },
         [](CPlaceDoc& document) {
             auto* zelt = static_cast<CPlaceZeltObject*>(First(document));
             EXPECT_FLOAT_EQ(zelt->m_fEmitterRate, 5.0f);
             EXPECT_EQ(zelt->m_nEmitterLimit, 100);
             EXPECT_FLOAT_EQ(zelt->m_fLoopStart, 1.5f);
             // Flags 0x1FF: everything on, flag V and fill mask off (stored inverted).
             EXPECT_TRUE(zelt->m_bMultipleEmitters && zelt->m_bEmitFromMask && zelt->m_bNoLoop && zelt->m_bPauseWhenInvisible);
             EXPECT_FALSE(zelt->m_bFlagV || zelt->m_bFillMask);
         }},
        {"Zelt chunk 0x104 with an emitter of the library",
         [] {
             // The files list holds one name twice with different letter case, and the library
             // keeps them as a single file.
             SRawDocument document = OneLayer({Object(KIND_ZELT, 10, ZeltBlock(0x104, 500))});
             document.m_Zelt = ZeltLibrary({{500, "zelt/a.zelt", "sparks"}}, {"zelt/a.zelt", "ZELT/A.ZELT"});
             return document;
         },
         [](CPlaceDoc& document) {
             auto* zelt = static_cast<CPlaceZeltObject*>(First(document));
             EXPECT_EQ(zelt->m_nEmitterLimit, 9);
             ASSERT_NE(zelt->GetEmitter(), nullptr);
             EXPECT_EQ(zelt->GetEmitter()->GetID(), 500u);
             EXPECT_STREQ(zelt->GetEmitter()->GetName().GetString(), "sparks");
             EXPECT_FALSE(zelt->GetEmitter()->m_bEmitting);
             EXPECT_FLOAT_EQ(zelt->GetEmitter()->GetStoredValue(), 2.5f);
             // The same name twice (ignoring case) is one file.
             EXPECT_EQ(document.GetZeltLibrary()->GetFiles().size(), 1u);
             // New elements count on above the largest ID read.
             EXPECT_GT(document.AllocateID(), 500u);
         }},
        {"camera 0x100: no projection values, flip Y inverted",
         [] { return OneLayer({Object(KIND_CAMERA, 10, CameraBlock(0x100, 0x1F, {}))}); },
         [](CPlaceDoc& document) {
             // The object header sets no flag, yet flip Y reads true because versions below 0x102
             // store the flag inverted.
             auto* camera = static_cast<CPlaceCameraObject*>(First(document));
             EXPECT_TRUE(camera->m_bFlipY);
             EXPECT_FLOAT_EQ(camera->m_fDistance, 100.0f);
             EXPECT_EQ(camera->GetAspectNumerator(), 4);
             EXPECT_EQ(camera->GetAspectDenominator(), 3);
             EXPECT_EQ(std::vector<bool>(camera->m_Switches, camera->m_Switches + 5),
                       (std::vector<bool>{false, false, true, false, true}));
         }},
        {"camera 0x101: projection values, flip Y inverted",
         [] {
             SRawObject object = Object(KIND_CAMERA, 10, CameraBlock(0x101, 0, {}));
             // Flag 0x10 set on a 0x101 camera reads as flip Y false, the inverse of the 0x100
             // case. At 0x102 the same flag reads true.
             object.m_nFlags = 0x10;
             return OneLayer({object});
         },
         [](CPlaceDoc& document) {
             auto* camera = static_cast<CPlaceCameraObject*>(First(document));
             EXPECT_FALSE(camera->m_bFlipY);
             EXPECT_FLOAT_EQ(camera->m_fDistance, 250.0f);
         }},
        {"camera 0x102: flip Y as stored, layers kept as IDs until after the scene",
         [] {
             SRawObject object = Object(KIND_CAMERA, 10, CameraBlock(0x102, 0, {1, 0, 1}));
             object.m_nFlags = 0x10;
             return OneLayer({object});
         },
         [](CPlaceDoc& document) {
             auto* camera = static_cast<CPlaceCameraObject*>(First(document));
             EXPECT_TRUE(camera->m_bFlipY);
             // Right after the read the camera holds the raw IDs, including the 0 and the
             // duplicate 1.
             EXPECT_EQ(camera->GetLayerIDs(), (std::vector<uint32_t>{1, 0, 1}));
             document.ResolveAfterScene();
             // After resolution the 0 entry gives no layer, and both 1s give layer 0, so
             // duplicates are kept as separate entries.
             EXPECT_EQ(camera->GetLayers(), (std::vector<CPlaceLayer*>{document.GetLayer(0), document.GetLayer(0)}));
             EXPECT_THROW(document.GetObjectByID(10), CPlaceException);
         }},
        {"layer 0x101 has no ID",
         [] {
             SRawDocument document = OneLayer({});
             // A 0x101 layer stores no ID, so looking up ID 1 throws while the name and sort flag
             // still read.
             document.m_Layers[0].m_nVersion = 0x101;
             return document;
         },
         [](CPlaceDoc& document) {
             EXPECT_STREQ(document.GetLayer(0)->m_Name.GetString(), "layer");
             EXPECT_TRUE(document.GetLayer(0)->m_bSort);
             EXPECT_THROW(document.GetLayerByID(1), CPlaceException);
         }},
        {"format 0x1021: a mesh without flags word",
         [] { return OneLayer({Object(KIND_MESH, 10, MeshBlock(false, {}))}, 0x1021); },
         [](CPlaceDoc& document) { EXPECT_EQ(static_cast<CPlaceMeshObject*>(First(document))->GetMeshFlagsWord(), 0u); }},
        {"format 0x1022: a mesh with flags word",
         [] { return OneLayer({Object(KIND_MESH, 10, MeshBlock(true, {}))}, 0x1022); },
         [](CPlaceDoc& document) {
             // The 0x303 flags word written by MeshBlock turns on both mesh flags and gives blend
             // mode 3.
             auto* mesh = static_cast<CPlaceMeshObject*>(First(document));
             EXPECT_TRUE(mesh->m_bMeshFlagA && mesh->m_bMeshFlagB);
             EXPECT_EQ(mesh->m_nBlendMode, 3);
         }},
        {"a group skips its reserved chunk and owns its children",
         [] { return OneLayer({Object(KIND_GROUP, 10, GroupBlock({Object(KIND_POINT, 11), Object(KIND_POINT, 12)}))}); },
         [](CPlaceDoc& document) {
             // The children become members of the group rather than of the layer.
             auto* group = static_cast<CPlaceGroupObject*>(First(document));
             ASSERT_EQ(group->GetChildCount(), 2);
             EXPECT_EQ(group->GetChild(1)->GetOwningGroup(), group);
             // Children are registered by ID like top-level objects.
             EXPECT_EQ(document.GetObjectByID(12), group->GetChild(1));
             // An ID that names nothing gives null here instead of throwing.
             EXPECT_EQ(document.GetObjectByID(0), nullptr);
         }},
    };
    // SCOPED_TRACE adds the case name to any failure inside this iteration.
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.m_Name);
        SDocument document;
        bool whole = false;
        // The raw document is built inside the lambda, so an exception from building is reported
        // as a message too. A clean read compares equal to "<nothing thrown>".
        EXPECT_EQ(PlaceTest::ThrownMessage([&] { whole = document.Read(test.m_Build().Build()); }), "<nothing thrown>");
        EXPECT_TRUE(whole);
        // The check runs even when the read failed, and its ASSERTs stop only the current lambda.
        test.m_Check(document.m_Document);
    }
}

// Files already in the library survive a read only if the document names them, matched without
// regard to case. Others are destroyed.
TEST(PlaceDocFormat, ZeltFilesTheDocumentDoesNotNameAreDestroyed)
{
    SDocument document;
    CZeltLibrary& library = *document.m_Document.GetZeltLibrary();
    // The stored name differs in case from "zelt/kept.zelt" in the document, yet the read keeps
    // this same object.
    CZeltFile* kept = library.GetOrAddFile("zelt/Kept.zelt");
    library.GetOrAddFile("zelt/gone.zelt");
    SRawDocument raw;
    raw.m_Zelt = ZeltLibrary({}, {"zelt/new.zelt", "zelt/kept.zelt"});
    ASSERT_TRUE(document.Read(raw.Build()));
    ASSERT_EQ(library.GetFiles().size(), 2u);
    // The kept file stays first even though the document lists it second, and the new file follows
    // it.
    EXPECT_EQ(library.GetFiles()[0], kept);
    EXPECT_STREQ(library.GetFiles()[1]->GetName().GetString(), "zelt/new.zelt");
    EXPECT_EQ(library.FindFile("zelt/gone.zelt"), nullptr);
}

// Each case builds a stream that must fail and names the exact message expected. An empty message
// is expected for the wrong chunk ID cases.
TEST(PlaceDocFormat, Failures)
{
    struct SCase
    {
        const char* m_Name;
        std::function<Bytes()> m_Build;
        std::string m_Message;
    };
    // Starts each stream from the default raw document and applies one change, so only that change
    // can cause the failure.
    const auto document = [](std::function<void(SRawDocument&)> change) {
        return [change] {
            SRawDocument raw;
            change(raw);
            return raw.Build();
        };
    };
    // One layer of the given objects. The optional `change` alters the document around them, as
    // the view camera case does.
    const auto objects = [](std::vector<SRawObject> list, std::function<void(SRawDocument&)> change = nullptr) {
        return [list, change] {
            SRawDocument raw = OneLayer(list);
            if (change)
                change(raw);
            return raw.Build();
        };
    };
    // The object is taken by value, so each call edits its own copy.
    const auto changed = [](SRawObject object, std::function<void(SRawObject&)> change) {
        change(object);
        return object;
    };
    // All three parent loop cases expect this one message: a self-reference, a two-object cycle
    // and a three-object cycle.
    const std::string loop = "PlaceSDK::CPlaceObject::SetTransformParent(...) : FAILED : Unable to set transform "
                             "parent: reference loop found";
    const SCase cases[] = {
        {"header above 0x1030", document([](SRawDocument& raw) { raw.m_nHeaderVersion = 0x1031; }), "PlaceSDK is outdated"},
        {"document chunk", document([](SRawDocument& raw) { raw.m_nChunkID = 0x61636C71; }), ""},
        {"display chunk", document([](SRawDocument& raw) { raw.m_nDisplayID = 0xEBACC; }), ""},
        {"view chunk", document([](SRawDocument& raw) { raw.m_nViewID = 0xAAAB; }), ""},
        {"Zelt library chunk",
         document([](SRawDocument& raw) { raw.m_Zelt = [](CRawWriter& writer) { SRawDocument::WriteZelt(writer, {}, {}, 0xAB3); }; }), ""},
        {"an emitter of a file the library does not name",
         document([](SRawDocument& raw) { raw.m_Zelt = ZeltLibrary({{3, "b.zelt", "e"}}, {"a.zelt"}); }),
         "Unknown zelt filename 'b.zelt'"},
        {"file names compared byte for byte for the emitter table",
         document([](SRawDocument& raw) { raw.m_Zelt = ZeltLibrary({{3, "A.zelt", "e"}}, {"a.zelt"}); }),
         "Unknown zelt filename 'A.zelt'"},
        {"layer chunk", document([](SRawDocument& raw) { raw.m_Layers.resize(1); raw.m_Layers[0].m_nChunkID = 0x2223; }),
         " Layer Serialize:Error Chunk ! "},
        {"object chunk", objects({changed(Object(KIND_POINT, 10), [](SRawObject& o) { o.m_nChunkID = 0x1112; })}), ""},
        {"no mask chunk inside the wrapper",
         objects({changed(Object(KIND_POINT, 10), [](SRawObject& o) { o.m_nMaskChunkID = 0x7384; })}), "Can't find SplineMaskChunk"},
        {"mask spline chunk",
         objects({changed(Object(KIND_POINT, 10), [](SRawObject& o) {
             // A mask chunk with a wrong ID and nothing after the header.
             o.m_Mask = [](CRawWriter& writer) { writer.ChunkHeader(0xCACB, 0x102); };
         })}),
         ""},
        {"spline object's spline chunk", objects({Object(KIND_SPLINE, 10, [](CRawWriter& writer) { writer.ChunkHeader(0xCACB, 0x102); })}), ""},
        {"sprite chunk", objects({Object(KIND_SPRITE, 10, SpriteBlock(2, 0, 0, 0x41))}), ""},
        {"group chunk", objects({Object(KIND_GROUP, 10, GroupBlock({}, 0x1030, 0xABAC))}), ""},
        {"Zelt chunk", objects({Object(KIND_ZELT, 10, ZeltBlock(0x104, 0, 0x5152))}), ""},
        {"emitter reference chunk", objects({Object(KIND_ZELT, 10, ZeltBlock(0x104, 0, ZELT_CHUNK_ID, 0x5152))}), ""},
        {"emitter ID not in the table", objects({Object(KIND_ZELT, 10, ZeltBlock(0x104, 5))}), "Can't find emitter by ID '5'"},
        {"camera chunk", objects({Object(KIND_CAMERA, 10, CameraBlock(0x102, 0, {}, 0xCAAB))}), "Invalid camera chunk"},
        {"camera layers chunk", objects({Object(KIND_CAMERA, 10, CameraBlock(0x102, 0, {}, CAMERA_CHUNK_ID, 0xCAAE))}),
         "Invalid camera layers chunk"},
        {"transform parent loop",
         objects({changed(Object(KIND_POINT, 10), [](SRawObject& o) { o.m_nParentID = 11; }),
                  changed(Object(KIND_POINT, 11), [](SRawObject& o) { o.m_nParentID = 10; })}),
         loop},
        {"an object naming itself as parent", objects({changed(Object(KIND_POINT, 10), [](SRawObject& o) { o.m_nParentID = 10; })}), loop},
        {"an object naming its own descendant",
         objects({changed(Object(KIND_POINT, 10), [](SRawObject& o) { o.m_nParentID = 12; }),
                  changed(Object(KIND_POINT, 11), [](SRawObject& o) { o.m_nParentID = 10; }),
                  changed(Object(KIND_POINT, 12), [](SRawObject& o) { o.m_nParentID = 11; })}),
         loop},
        {"view camera not found", objects({Object(KIND_POINT, 10)}, [](SRawDocument& raw) { raw.m_nCameraID = 99; }),
         "Can't find object by ID : '99'"},
        {"snap chunk", document([](SRawDocument& raw) { raw.m_nSnapID = 0xA1A2; }), ""},
        {"ruler chunk",
         document([](SRawDocument& raw) {
             // The count promises one ruler, but its chunk has a wrong ID.
             raw.m_Rulers = [](CRawWriter& writer) {
                 writer.DWord(1);
                 writer.ChunkHeader(0x1516, 0x101);
                 writer.DWord(0);
                 writer.Float(0);
             };
         }),
         ""},
        {"kind 9", objects({Object(9, 10)}), "PlaceSDK::CPlaceDoc::CreateObjectOfKind() : FAILED : Unknown object kind 9"},
        {"kind 0", objects({Object(0, 10)}), "PlaceSDK::CPlaceDoc::CreateObjectOfKind() : FAILED : Unknown object kind 0"},
        {"kind 9 inside a group", objects({Object(KIND_GROUP, 10, GroupBlock({Object(9, 11)}))}),
         "PlaceSDK::CPlaceDoc::CreateObjectOfKind() : FAILED : Unknown object kind 9"},
        {"an unregistered modifier", objects({Object(KIND_MESH, 10, MeshBlock(true, {{"PlaceTest::CMissing", 0x7E57}}))}),
         "Can't find modifier by type name 'PlaceTest::CMissing'"},
        {"a modifier name of another letter case", objects({Object(KIND_MESH, 10, MeshBlock(true, {{"placetest::CTestMeshModifier", 0x7E57}}))}),
         "Can't find modifier by type name 'placetest::CTestMeshModifier'"},
        {"a modifier's own chunk", objects({Object(KIND_MESH, 10, MeshBlock(true, {{"PlaceTest::CTestMeshModifier", 0x7E58}}))}),
         "Can't read modifier chunk"},
        // Cut 30 bytes before the end: 13 bytes into the snap chunk's values.
        {"a stream cut in the snap settings",
         [] {
             Bytes bytes = SRawDocument().Build();
             bytes.resize(bytes.size() - 30);
             return bytes;
         },
         "Archive serialization error: Cannot read 4 bytes, 3 readed"},
        {"an empty stream", [] { return Bytes(); }, "Archive serialization error: Cannot read 4 bytes, 0 readed"},
        {"layers beyond the stream", document([](SRawDocument& raw) {
             // The layer list is emptied, and the Zelt part writes an empty library followed by
             // two hand-made chunks. The second ends in a layer count of 0x7FFFFFFF (2147483647).
             // The reader must refuse that count against the 109 bytes left rather than reserve
             // for it.
             raw.m_Layers.clear();
             raw.m_Zelt = [](CRawWriter& writer) {
                 SRawDocument::WriteZelt(writer, {}, {});
                 writer.ChunkHeader(0xC0C0, 0x1002);
                 writer.DWord(0);
                 PlaceTest::WriteEmptyValues(writer);
                 writer.ChunkHeader(0x9090, 0x1002);
                 writer.DWord(0);
                 writer.DWord(0x7FFFFFFF);
             };
         }),
         "PlaceSDK::CPlaceDoc::Serialize() : FAILED : 2147483647 layers need more than the 109 bytes left"},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.m_Name);
        // ReadError reads the bytes into a new document and returns the failure message for
        // comparison.
        EXPECT_EQ(ReadError(test.m_Build()), test.m_Message);
    }
}

// A modifier name that a registered type bears which is no mesh modifier (or cannot be made from a
// mesh object) stops the reading with the reflection core's failure value, the integer 1.
TEST(PlaceDocFormat, RegisteredClassesThatAreNoModifiersThrowTheReflectionFailure)
{
    // Each name is a registered type that cannot serve as a mesh modifier. The header comment
    // gives the reason for each one.
    for (const char* name : {"Engine::CColor", "PlaceTest::CNotAModifier", "PlaceSDK::CPlaceBaseMeshModifier"})
    {
        SCOPED_TRACE(name);
        const Bytes bytes = OneLayer({Object(KIND_MESH, 10, MeshBlock(true, {{name, 0x7E57}}))}).Build();
        // It stays 0 if nothing is thrown, and only an int is caught, so another exception type
        // escapes and fails the test.
        int thrown = 0;
        try
        {
            SDocument document;
            document.Read(bytes);
        }
        catch (int code)
        {
            thrown = code;
        }
        EXPECT_EQ(thrown, 1);
    }
}

// Counts that drive a reservation or a loop are checked against the bytes left before anything is
// made for them.
TEST(PlaceDocFormat, CountsBeyondTheStreamRefused)
{
    struct SCase
    {
        const char* m_Name;
        Bytes m_Bytes;
        const char* m_What;
    };
    // The default document with one layer is built first, and then its object count is overwritten
    // in place.
    const auto layerWithCount = [](uint32_t count) {
        CRawWriter writer;
        SRawDocument raw;
        raw.m_Layers.resize(1);
        Bytes bytes = raw.Build();
        // The object count is the last word of the layer, before the snap chunk (12 + 4 + 4 + 16
        // + 4 + 2 strings of 6 and 7 bytes).
        const size_t at = bytes.size() - (12 + 4 + 4 + 16 + 4 + 4 + 6 + 7) - 4;
        // The count word is replaced at offset `at`. That offset is 61 bytes before the end: the
        // 57 bytes of the fields after the count plus the count's own 4.
        std::memcpy(bytes.data() + at, &count, 4);
        return bytes;
    };
    const SCase cases[] = {
        {"objects", layerWithCount(0x20000000), "layer objects"},
        {"group children",
         OneLayer({Object(KIND_GROUP, 10, [](CRawWriter& writer) {
                      // The group promises 0x10000000 children, and the stream ends after the
                      // reserved chunk.
                      writer.ChunkHeader(GROUP_CHUNK_ID, 0x101);
                      writer.DWord(0x10000000);
                      writer.ChunkHeader(0x100, 1, 0);
                  })})
             .Build(),
         "group children"},
        {"emitter-table entries",
         [] {
             SRawDocument raw;
             raw.m_Zelt = [](CRawWriter& writer) {
                 // The library chunk holds zero files and then an emitter table count of
                 // 0x30000000, with no entries behind it.
                 writer.ChunkHeader(ZELT_LIBRARY_CHUNK_ID, 0x101);
                 writer.DWord(0);
                 writer.DWord(0x30000000);
             };
             return raw.Build();
         }(),
         "emitter-table entries"},
        {"rulers",
         [] {
             SRawDocument raw;
             // 1000 rulers are promised and none follow.
             raw.m_Rulers = [](CRawWriter& writer) { writer.DWord(1000); };
             return raw.Build();
         }(),
         "rulers"},
        {"camera layer IDs", OneLayer({Object(KIND_CAMERA, 10, [](CRawWriter& writer) {
                                 // Six zero words fill the 0x102 camera fields that CameraBlock
                                 // writes: two sizes, switches and three projection floats. The
                                 // layers chunk then claims 0xFFFFFFFF IDs.
                                 writer.ChunkHeader(CAMERA_CHUNK_ID, 0x102);
                                 for (int i = 0; i < 6; ++i)
                                     writer.DWord(0);
                                 writer.ChunkHeader(CAMERA_LAYERS_CHUNK_ID, 0x100);
                                 writer.DWord(0xFFFFFFFF);
                             })})
                                 .Build(),
         "camera layer IDs"},
        {"mesh modifiers", OneLayer({Object(KIND_MESH, 10, [](CRawWriter& writer) {
                               // A zero flags word and then 0x40000000 modifiers, with no names
                               // behind them.
                               writer.DWord(0);
                               writer.DWord(0x40000000);
                           })})
                               .Build(),
         "mesh modifiers"},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.m_Name);
        // Only parts of the message are matched: the name of the count and the shared "need more
        // than the" wording.
        const std::string message = ReadError(test.m_Bytes);
        EXPECT_NE(message.find(test.m_What), std::string::npos) << message;
        EXPECT_NE(message.find("need more than the"), std::string::npos) << message;
    }
}

TEST(PlaceDocFormat, DeepGroupNestingRefused)
{
    SRawObject innermost = Object(KIND_POINT, 1);
    // Each pass wraps the previous object in a new group, with the loop counter as a unique ID.
    // Depths 2 to 299 give 298 group levels around the point, more than the 256 allowed.
    for (uint32_t depth = 2; depth < 300; ++depth)
        innermost = Object(KIND_GROUP, depth, GroupBlock({innermost}));
    EXPECT_EQ(ReadError(OneLayer({innermost}).Build()),
              "PlaceSDK::CPlaceDoc::ReadObject() : FAILED : Groups nested deeper than 256");
    // 200 levels read.
    SRawObject shallow = Object(KIND_POINT, 1);
    // Depths 2 to 199 give 198 group levels, below the limit, and this document must read whole.
    for (uint32_t depth = 2; depth < 200; ++depth)
        shallow = Object(KIND_GROUP, depth, GroupBlock({shallow}));
    SDocument document;
    EXPECT_TRUE(document.Read(OneLayer({shallow}).Build()));
}

TEST(PlaceDocFormat, CameraLayerNotFoundAfterTheScene)
{
    SDocument document;
    // An unknown layer ID does not stop the read. It fails only when layer IDs are resolved after
    // the scene.
    ASSERT_TRUE(document.Read(OneLayer({Object(KIND_CAMERA, 10, CameraBlock(0x102, 0, {42}))}).Build()));
    EXPECT_EQ(PlaceTest::ThrownMessage<CPlaceException>([&] { document.m_Document.ResolveAfterScene(); }),
              "Can't find layer by ID : '42'");
}

} // namespace
