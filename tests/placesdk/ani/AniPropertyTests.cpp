// The wrappers' properties driven by name through their reflected property infos, as a scene's
// controllers drive them: unit conversions rounded once, the colour and opacity quantised through
// the packed colour, the sprite frame in percent or as an index with clamping or wrapping, the
// Zelt emitter record, and the unbound wrapper.
#include "AniTestSupport.h"

#include "engine/reflection/Members.h"
#include "placesdk/PlaceCameraObject.h"
#include "placesdk/PlaceSpriteObject.h"
#include "placesdk/PlaceZeltObject.h"
#include "placesdk/ZeltLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace AniTest
{
namespace
{

using Engine::Geometry::CAXYZ;
using Engine::Geometry::CVector2;
using Engine::Geometry::CVector3;
using Engine::Geometry::CVector4;
using Engine::Reflection::CValue;
using namespace PlaceSDK;

// Looks the name up in the wrapper's sub-anim list. An unknown name fails the test, with the name
// in the message, and gives null, so Set and Get skip the call instead of dereferencing it.
Engine::Reflection::CPropertyInfo* Property(CAnimatable& wrapper, const char* name)
{
    const int index = wrapper.FindSubAnimByName(name);
    EXPECT_GE(index, 0) << name;
    return index < 0 ? nullptr : wrapper.GetSubAnimInfo(index);
}

template <class V>
void Set(CAnimatable& wrapper, const char* name, V value)
{
    // Writes the way a controller does: through the property info, against the wrapper's own self
    // value, with the new value boxed in a CValue. If the name was not found, nothing happens
    // beyond the failure already recorded.
    if (auto* property = Property(wrapper, name))
        property->SetValue(wrapper.GetSelfValue(), CValue(value));
}

template <class V>
V Get(CAnimatable& wrapper, const char* name)
{
    auto* property = Property(wrapper, name);
    // A missing property reads as a value-initialised V, so the comparisons that follow still run
    // and report against that default.
    return property ? property->GetValue(wrapper.GetSelfValue()).GetValue<V>() : V();
}

void ExpectVector(const CVector4& actual, const CVector4& expected)
{
    // Each component is compared through Bits, so values that differ only in their last bits still
    // fail. The streamed decimals are only there to make a failure readable.
    EXPECT_EQ(Bits(actual.x), Bits(expected.x)) << actual.x << " " << expected.x;
    EXPECT_EQ(Bits(actual.y), Bits(expected.y)) << actual.y << " " << expected.y;
    EXPECT_EQ(Bits(actual.z), Bits(expected.z)) << actual.z << " " << expected.z;
    EXPECT_EQ(Bits(actual.w), Bits(expected.w)) << actual.w << " " << expected.w;
}

CVector4 ColorOf(const CPlaceObject& object)
{
    // Copies the packed colour's channels in r, g, b, a order, so ExpectVector can check what a
    // colour or opacity setter stored.
    return CVector4(object.m_Color.r, object.m_Color.g, object.m_Color.b, object.m_Color.a);
}

// Scalar properties: the value set by name, the field it lands in, and the value read back by
// name, all compared bit for bit.
struct SScalarCase
{
    const char* m_Name;
    // Object kind handed to SLayout::Wrapped, which chooses the place object and its wrapper.
    int32_t m_nKind;
    const char* m_Property;
    // Value written through the property, in the property's own units (degrees, percent or raw).
    float m_fIn;
    // Reads the object field the write should land in. It casts to the concrete object class where
    // the field lives there.
    std::function<float(CPlaceObject&)> m_Field;
    // Expected bit pattern of that field after the write.
    uint32_t m_nStored;
    // Expected bit pattern read back through the same property. It can differ from the input
    // because each conversion rounds.
    uint32_t m_nOut;
};

TEST(AniProperties, ScalarConversionsRoundOnce)
{
    // Worked case, opacity 50: 50 percent becomes 0.5, which the packed colour stores as 127/255.
    // It reads back as 127/255 x 100 = 49.80392, not 50. Opacity 150 clamps to 1 and reads 100;
    // -10 clamps to 0. The shape offset times 0.01 ends one bit away from the texture offset's
    // division by 100 checked later. The emitter rate passes 2.5 through both ways untouched.
    const SScalarCase cases[] = {
        {"angle in degrees", KIND_POINT, "Angle", 90.0f, [](CPlaceObject& o) { return o.GetRect().m_fAngle; }, 0x3FC90FD9,
         0x42B3FFFF},
        {"field of view", KIND_CAMERA, "FOV", 45.0f,
         [](CPlaceObject& o) { return dynamic_cast<CPlaceCameraObject&>(o).m_fFieldOfView; }, 0x3F490FD9, 0x4233FFFF},
        {"opacity 50 of white", KIND_SPRITE, "Opacity", 50.0f, [](CPlaceObject& o) { return o.m_Color.a; },
         Bits(127.0f / 255.0f), Bits(49.80392f)},
        {"opacity above 100", KIND_MESH, "Opacity", 150.0f, [](CPlaceObject& o) { return o.m_Color.a; }, Bits(1.0f), Bits(100.0f)},
        {"opacity below 0", KIND_ZELT, "Opacity", -10.0f, [](CPlaceObject& o) { return o.m_Color.a; }, Bits(0.0f), Bits(0.0f)},
        {"shape offset times the float 0.01", KIND_ZELT, "EmitterShapeOffset", -20.0f,
         [](CPlaceObject& o) { return dynamic_cast<CPlaceZeltObject&>(o).m_fShapeOffset; }, 0xBE4CCCCC, Bits(-19.999998f)},
        {"emitter rate unconverted", KIND_ZELT, "NumMultipleEmitters", 2.5f,
         [](CPlaceObject& o) { return dynamic_cast<CPlaceZeltObject&>(o).m_fEmitterRate; }, Bits(2.5f), Bits(2.5f)},
    };
    for (const SScalarCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        // A fresh layout per case, so no case sees an object another case has changed. Wrapped
        // returns the wrapper and hands the wrapped object back through its last argument.
        SLayout layout;
        CPlaceObject* object = nullptr;
        CAniPlaceBaseObject* wrapper = layout.Wrapped<CAniPlaceBaseObject>(c.m_nKind, &object);
        ASSERT_NE(wrapper, nullptr);
        Set(*wrapper, c.m_Property, c.m_fIn);
        // The stored field is checked first, so a wrong read-back cannot hide a wrong write, or
        // the reverse.
        EXPECT_EQ(Bits(c.m_Field(*object)), c.m_nStored) << c.m_Field(*object);
        // Reads back through the getter. A conversion that is not an exact inverse shows up here
        // as a bit pattern different from m_fIn.
        EXPECT_EQ(Bits(Get<float>(*wrapper, c.m_Property)), c.m_nOut) << Get<float>(*wrapper, c.m_Property);
    }
}

TEST(AniProperties, DefaultFieldOfViewReadsAs45Degrees)
{
    SLayout layout;
    CPlaceCameraObject* camera = nullptr;
    auto* wrapper = layout.Wrapped<CAniCameraObject>(KIND_CAMERA, &camera);
    // The camera's stored default is in radians. The FOV property converts it, and EXPECT_FLOAT_EQ
    // accepts the few units of rounding left after the conversion to degrees.
    EXPECT_EQ(Bits(camera->m_fFieldOfView), Bits(0.7853982f));
    EXPECT_FLOAT_EQ(Get<float>(*wrapper, "FOV"), 45.0f);
}

TEST(AniProperties, VectorsColourAndTint)
{
    SLayout layout;
    CPlaceSpriteObject* sprite = nullptr;
    auto* wrapper = layout.Wrapped<CAniSpriteObject>(KIND_SPRITE, &sprite);
    CPlaceRect& rect = sprite->GetRect();

    // Zoom is in percent: (50, 200) stores a scale of (0.5, 2) with z at 0, and reads back as (50,
    // 200).
    Set(*wrapper, "Zoom", CVector2(50, 200));
    EXPECT_EQ(F(rect.m_Scale), F(CVector3(0.5f, 2.0f, 0.0f)));
    EXPECT_EQ(F(Get<CVector2>(*wrapper, "Zoom")), F(CVector2(50, 200)));
    Set(*wrapper, "Zoom3D", CVector3(25, 50, 300));
    // Zoom3D divides all three components by 100: (25, 50, 300) gives (0.25, 0.5, 3).
    EXPECT_EQ(F(rect.m_Scale), F(CVector3(0.25f, 0.5f, 3.0f)));

    // Position after Position3D drops z; Size sets no depth.
    Set(*wrapper, "Position3D", CVector3(1, 2, 3));
    // Position3D round-trips all three components unchanged. The 2D Position that follows writes z
    // as 0.
    EXPECT_EQ(F(Get<CVector3>(*wrapper, "Position3D")), F(CVector3(1, 2, 3)));
    Set(*wrapper, "Position", CVector2(4, 5));
    EXPECT_EQ(F(rect.m_Position), F(CVector3(4, 5, 0)));
    // Seeds a depth of 7 so the next check shows that Size writes z as 0 rather than keeping the
    // old depth.
    rect.m_Size.z = 7;
    Set(*wrapper, "Size", CVector2(30, 40));
    EXPECT_EQ(F(rect.m_Size), F(CVector3(30, 40, 0)));

    // Rotation3D is raw radians about its axis; Angle keeps the axis.
    Set(*wrapper, "Rotation3D", CAXYZ(0.5f, 0, 1, 0));
    EXPECT_EQ(Bits(rect.m_fAngle), Bits(0.5f));
    EXPECT_EQ(F(rect.m_RotationAxis), F(CVector3(0, 1, 0)));
    Set(*wrapper, "Angle", 90.0f);
    EXPECT_EQ(F(rect.m_RotationAxis), F(CVector3(0, 1, 0)));
    // After Angle 90, Rotation3D shows the converted radians with the same bit pattern as the
    // scalar table's angle case, and the axis still at y = 1.
    const CAXYZ rotation = Get<CAXYZ>(*wrapper, "Rotation3D");
    EXPECT_EQ(Bits(rotation.angle), 0x3FC90FD9u);
    EXPECT_EQ(rotation.y, 1.0f);

    // Colour in percent, 8 bits a channel, clamped.
    Set(*wrapper, "Color", CVector4(100, 50, 0, 100));
    // Percent (100, 50, 0, 100) stores (1, 127/255, 0, 1). The 50 reads back as 49.80392 because
    // it went through an 8-bit channel.
    ExpectVector(ColorOf(*sprite), CVector4(1.0f, 127.0f / 255.0f, 0.0f, 1.0f));
    ExpectVector(Get<CVector4>(*wrapper, "Color"), CVector4(100.0f, 49.80392f, 0.0f, 100.0f));
    // Out-of-range channels clamp to [0, 1]: 250 gives 1 and -40 gives 0.
    Set(*wrapper, "Color", CVector4(250, -40, 100, 0));
    ExpectVector(ColorOf(*sprite), CVector4(1.0f, 0.0f, 1.0f, 0.0f));

    // Opacity keeps the other channels at their 8-bit values.
    sprite->m_Color = Engine::CColor(0.3f, 0.6f, 0.9f, 1.0f);
    Set(*wrapper, "Opacity", 50.0f);
    // The other channels are requantised too: 0.3 x 255 = 76.5 is stored as 76/255, 0.6 as 153/255
    // and 0.9 as 229/255, while opacity 50 gives 127/255.
    ExpectVector(ColorOf(*sprite), CVector4(76.0f / 255.0f, 153.0f / 255.0f, 229.0f / 255.0f, 127.0f / 255.0f));

    // The texture offset divides by 100.0: -20 is the float nearest -0.2, unlike the shape offset.
    Set(*wrapper, "SpriteOffset", CVector2(-20, 25));
    EXPECT_EQ(Bits(sprite->m_fOffsetX), 0xBE4CCCCDu);
    EXPECT_EQ(sprite->m_fOffsetY, 0.25f);
    // SpriteTile has no unit conversion: 3 and 0.5 are stored and read back as given.
    Set(*wrapper, "SpriteTile", CVector2(3, 0.5f));
    EXPECT_EQ(sprite->m_fTileX, 3.0f);
    EXPECT_EQ(F(Get<CVector2>(*wrapper, "SpriteTile")), F(CVector2(3, 0.5f)));

    Set(*wrapper, "Hide", true);
    Set(*wrapper, "FlipX", true);
    Set(*wrapper, "FlipY", true);
    // The three boolean properties map straight onto the sprite's hidden and flip flags.
    EXPECT_TRUE(sprite->m_bHidden && sprite->m_bFlipX && sprite->m_bFlipY);
    EXPECT_TRUE(Get<bool>(*wrapper, "Hide"));
}

TEST(AniProperties, ZeltEmitterRecord)
{
    SLayout layout;
    CPlaceZeltObject* zelt = nullptr;
    auto* wrapper = layout.Wrapped<CAniZeltObject>(KIND_ZELT, &zelt);

    // Without an emitter the record's properties change nothing and read as zeros.
    Set(*wrapper, "Time", 3.0f);
    Set(*wrapper, "IsEmitting", true);
    Set(*wrapper, "TintColor", CVector4(1, 1, 1, 1));
    // Until SetEmitter runs, the object has no emitter, so Time, IsEmitting and TintColor read as
    // defaults whatever was written.
    EXPECT_EQ(Get<float>(*wrapper, "Time"), 0.0f);
    EXPECT_FALSE(Get<bool>(*wrapper, "IsEmitting"));
    EXPECT_EQ(F(Get<CVector4>(*wrapper, "TintColor")), F(CVector4()));

    // Gets or adds a file record in the document's Zelt library, then the layout's factory creates
    // an emitter named "flame" from it for the object.
    CZeltFile* file = layout.m_Document.GetZeltLibrary()->GetOrAddFile("zelt/fire.zelt");
    zelt->SetEmitter(layout.m_Factory.CreateEmitter(file, "flame"));
    CZeltEmitter* emitter = zelt->GetEmitter();
    Set(*wrapper, "Time", 1.75f);
    EXPECT_EQ(emitter->m_fTime, 1.75f);
    Set(*wrapper, "IsEmitting", false);
    EXPECT_FALSE(emitter->m_bEmitting);
    // The tint is not in percent. Each channel clamps to [0, 1], so 2 becomes 1 and -1 becomes 0,
    // and the stored colour reads back unscaled.
    Set(*wrapper, "TintColor", CVector4(2, 0.5f, -1, 0.25f));
    EXPECT_EQ(emitter->m_TintColor, Engine::CColor(1.0f, 0.5f, 0.0f, 0.25f));
    EXPECT_EQ(F(Get<CVector4>(*wrapper, "TintColor")), F(CVector4(1.0f, 0.5f, 0.0f, 0.25f)));
}

// Frame selection on a sprite of `m_nFrames` frames (-1: no sprite), starting at frame 4.
struct SFrameCase
{
    const char* m_Name;
    // Frame count passed to SLayout::Sprite; -1 adds a sprite object through Add instead.
    int m_nFrames;
    // Copied into the wrapper's m_bFrameInPercent: the input is a percent of the frame count
    // rather than an index.
    bool m_bPercent;
    // Copied into m_bClampFrame: clamp to [0, count - 1], or wrap modulo the count when false.
    bool m_bClamp;
    float m_fIn;
    // Frame expected afterwards. Each case starts at frame 4, so a 0 means the frame was really
    // rewritten.
    int m_nFrame;
};

TEST(AniProperties, FrameSelection)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Traces at 10 frames. Percent 55 gives 10 x 0.01 x 55 = 5.5 and selects frame 5. Percent 100
    // gives 10: clamped to 9, wrapped to 0. Percent -5 gives -0.5, which rounds down to -1:
    // clamped to 0, wrapped to 9. Index 1e30 saturates at 2147483647, which wraps to 7. NaN
    // selects 0.
    const SFrameCase cases[] = {
        {"percent, clamp 55", 10, true, true, 55.0f, 5},
        {"percent, clamp 100 is the last", 10, true, true, 100.0f, 9},
        {"percent, clamp -5 is the first", 10, true, true, -5.0f, 0},
        {"percent, wrap 100", 10, true, false, 100.0f, 0},
        {"percent, wrap -5", 10, true, false, -5.0f, 9},
        {"index 3.7", 10, false, true, 3.7f, 3},
        // One rounding of count x 0.01 x value: 0.99999998 and 4.9999999 round to 1 and 5.
        {"percent 10", 10, true, true, 10.0f, 1},
        {"percent 50", 10, true, true, 50.0f, 5},
        {"no frames, wrap", 0, false, false, -5.0f, 0},
        {"no frames, clamp", 0, false, true, -5.0f, 0},
        {"no sprite, wrap", -1, true, false, 50.0f, 0},
        {"no sprite, clamp", -1, true, true, 50.0f, 0},
        {"NaN", 10, false, true, nan, 0},
        {"beyond the ints, clamp", 10, false, true, 1e30f, 9},
        {"below the ints, clamp", 10, false, true, -1e30f, 0},
        {"beyond the ints, wrap", 10, false, false, 1e30f, 2147483647 % 10},
    };
    for (const SFrameCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        SLayout layout;
        // With no frames, both policies land on frame 0 rather than dividing by a zero count or
        // keeping frame 4.
        CPlaceSpriteObject* sprite = c.m_nFrames >= 0 ? layout.Sprite(c.m_nFrames) : layout.Add<CPlaceSpriteObject>(KIND_SPRITE);
        sprite->CreateAnimatable();
        auto* wrapper = dynamic_cast<CAniSpriteObject*>(sprite->GetAnimatable().Get());
        ASSERT_NE(wrapper, nullptr);
        // The flags are set directly on the wrapper, not through properties, since neither is a
        // registered property.
        wrapper->m_bFrameInPercent = c.m_bPercent;
        wrapper->m_bClampFrame = c.m_bClamp;
        sprite->SetFrame(4);
        Set(*wrapper, "Frame", c.m_fIn);
        EXPECT_EQ(sprite->GetFrame(), c.m_nFrame);
    }
}

TEST(AniProperties, FrameReadBack)
{
    SLayout layout;
    CPlaceSpriteObject* sprite = layout.Sprite(10);
    sprite->CreateAnimatable();
    CAnimatable& wrapper = *sprite->GetAnimatable();
    // Percent is the default mode here. 55 percent of 10 frames selects frame 5, which reads back
    // as 5 / 10 x 100 = 50, not 55.
    Set(wrapper, "Frame", 55.0f);
    EXPECT_EQ(Get<float>(wrapper, "Frame"), 50.0f);
    static_cast<CAniSpriteObject&>(wrapper).m_bFrameInPercent = false;
    // The same frame read in index mode gives 5.
    EXPECT_EQ(Get<float>(wrapper, "Frame"), 5.0f);

    // A sprite without frames reads its raw index, even in percent.
    CPlaceSpriteObject* empty = layout.Sprite(0);
    empty->CreateAnimatable();
    empty->SetFrame(3);
    // No frames means no percent base, so the getter returns the raw index 3.
    EXPECT_EQ(Get<float>(*empty->GetAnimatable(), "Frame"), 3.0f);

    // No round trip: 5 of 6 frames reads as 83.33333, which selects frame 4.
    CPlaceSpriteObject* six = layout.Sprite(6);
    six->CreateAnimatable();
    six->SetFrame(5);
    CAnimatable& sixWrapper = *six->GetAnimatable();
    // 5 / 6 x 100 = 83.33333.
    const float percent = Get<float>(sixWrapper, "Frame");
    EXPECT_EQ(Bits(percent), Bits(83.33333f));
    // Writing that back computes 6 x 0.01 x 83.33333, which lands just below 5 and rounds down to
    // frame 4.
    Set(sixWrapper, "Frame", percent);
    EXPECT_EQ(six->GetFrame(), 4);
}

TEST(AniProperties, UnboundWrapperIgnoresSettersAndReadsZeros)
{
    // Each wrapper is built with a null target. Every setter below changes nothing, every getter
    // returns zeros, and the name is empty.
    ref_ptr<CAnimatable> sprite(new CAniSpriteObject(nullptr));
    ref_ptr<CAnimatable> zelt(new CAniZeltObject(nullptr));
    ref_ptr<CAnimatable> camera(new CAniCameraObject(nullptr));
    Set(*sprite, "Color", CVector4(100, 100, 100, 100));
    Set(*sprite, "Frame", 50.0f);
    Set(*zelt, "EmitterShapeOffset", 10.0f);
    Set(*camera, "FOV", 10.0f);
    EXPECT_EQ(F(Get<CVector4>(*sprite, "Color")), F(CVector4()));
    EXPECT_EQ(Get<float>(*sprite, "Opacity"), 0.0f);
    EXPECT_EQ(Get<float>(*sprite, "Frame"), 0.0f);
    EXPECT_EQ(F(Get<CAXYZ>(*sprite, "Rotation3D")), F(CAXYZ(0, 0, 0, 0)));
    EXPECT_EQ(Get<float>(*zelt, "EmitterShapeOffset"), 0.0f);
    EXPECT_EQ(Get<float>(*camera, "FOV"), 0.0f);
    EXPECT_STREQ(sprite->GetName().GetString(), "");
}

TEST(AniProperties, NameIsTheObjectsName)
{
    SLayout layout;
    CPlaceObject* object = nullptr;
    // The optional last argument of Wrapped names the object.
    auto* wrapper = layout.Wrapped<CAniPointObject>(KIND_POINT, &object, "anchor");
    EXPECT_STREQ(wrapper->GetName().GetString(), "anchor");
    // The wrapper's name follows the object's current name, not one taken when the wrapper was
    // made: changing the object's field changes what GetName returns.
    object->m_Name = "";
    EXPECT_STREQ(wrapper->GetName().GetString(), "");
}

} // namespace
} // namespace AniTest
