// What screens and dialogs lay themselves out by: the rounded rectangle of place objects, their
// kinds, objects found by name in layers and layers in files, and custom property values read by
// type.
#include "PlaceFileTestSupport.h"

#include "engine/core/Exception.h"
#include "engine/placefile/PlaceObjects.h"
#include "placesdk/PlaceRect.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

using Engine::Graphics::PlaceFile::CPlaceLayer;
using Engine::Graphics::PlaceFile::CPlaceObject;
using PlaceFileTest::CPlaceFile;
using PlaceFileTest::ref_ptr;

// A place file whose document is built from a description, without graphics or files.
ref_ptr<CPlaceFile> Built(const std::string& description, const char* name = "place/test.place")
{
    // No graphics and no file: the document and scene are built straight from the description, so
    // these tests cover the object wrappers alone.
    ref_ptr<CPlaceFile> file = new CPlaceFile(nullptr, name, nullptr);
    PlaceBuild::BuildDocument(description, file->GetDocument(), *file->GetScene());
    return file;
}

TEST(PlaceGeometry, RectanglesRoundEachEdgeOnTheFloatValuesAndKeepWidthsExact)
{
    // The inputs are the float rectangle, scale and pivot; the outputs are the rounded edges, the
    // sizes and the integer centre.
    const struct
    {
        float x, y, w, h, sx, sy, px, py;
        int left, top, width, height, centreX, centreY;
    } cases[] = {
        // x = 10.4, w = 21, pivot 0.5: left R(-0.1) = 0, width 21, centre 0 + 10.
        {10.4f, 0.0f, 21.0f, 4.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0, -2, 21, 4, 10, 0},
        // Pivot 0 puts the top-left corner at the position.
        {7.0f, 9.0f, 30.0f, 20.0f, 1.0f, 1.0f, 0.0f, 0.0f, 7, 9, 30, 20, 22, 19},
        // Halves round up (floor of v + 0.5), also below zero.
        {-2.5f, 3.5f, 3.0f, 5.0f, 1.0f, 1.0f, 0.0f, 0.0f, -2, 4, 3, 5, -1, 6},
        // Scale multiplies the size; pivot 1 puts the right edge at the position.
        {100.0f, 50.0f, 10.0f, 10.0f, 2.5f, 0.5f, 1.0f, 1.0f, 75, 45, 25, 5, 87, 47},
        // Odd widths: the centre rounds the half down.
        {0.0f, 0.0f, 5.0f, 7.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0, 0, 5, 7, 2, 3},
        // Widths round by themselves, not as the difference of rounded edges.
        {0.6f, 0.6f, 10.8f, 10.8f, 1.0f, 1.0f, 0.0f, 0.0f, 1, 1, 11, 11, 6, 6},
    };
    for (const auto& c : cases)
    {
        // Each case gets a fresh file, so no rectangle from an earlier case carries over.
        ref_ptr<CPlaceFile> file = Built("layer main\nobject point p\n");
        PlaceSDK::CPlaceObject* element = file->GetDocument().GetLayer(0)->GetObject(0);
        PlaceSDK::CPlaceRect& rect = element->GetRect();
        rect.m_Position = {c.x, c.y, 0.0f};
        rect.m_Size = {c.w, c.h, 0.0f};
        rect.m_Scale = {c.sx, c.sy, 1.0f};
        rect.m_Pivot = {c.px, c.py, 0.0f};
        // FromElement leads from the document element back to the engine object wrapping it.
        const CPlaceObject& object = *CPlaceObject::FromElement(element);
        SCOPED_TRACE(testing::Message() << "x " << c.x << " w " << c.w << " sx " << c.sx << " px " << c.px);
        EXPECT_EQ(object.GetLeft(), c.left);
        EXPECT_EQ(object.GetTop(), c.top);
        EXPECT_EQ(object.GetWidth(), c.width);
        EXPECT_EQ(object.GetHeight(), c.height);
        // The rectangle's right and bottom are the rounded left and top plus the rounded sizes,
        // not separately rounded edges.
        EXPECT_EQ(object.GetRect(), Engine::Geometry::CRect(c.left, c.top, c.left + c.width, c.top + c.height));
        EXPECT_EQ(object.GetPosition(), Engine::Geometry::CPoint(c.left, c.top));
        EXPECT_EQ(object.GetCenterX(), c.centreX);
        EXPECT_EQ(object.GetCenterY(), c.centreY);

        // The float bounds are left unrounded: left is x - px x width and right is x + (1 - px) x
        // width.
        const float width = c.w * c.sx;
        const float height = c.h * c.sy;
        const Engine::Geometry::CRectF bounds = Engine::Graphics::PlaceFile::CalcPlaceObjectBounds(rect);
        EXPECT_FLOAT_EQ(bounds.left, c.x - c.px * width);
        EXPECT_FLOAT_EQ(bounds.right, c.x - (c.px - 1.0f) * width);
        EXPECT_FLOAT_EQ(bounds.top, c.y - c.py * height);
        EXPECT_FLOAT_EQ(bounds.bottom, c.y - (c.py - 1.0f) * height);
        // The float centre is the unrounded left plus half the width.
        const Engine::Geometry::CVector2 centre = object.GetCenterF();
        EXPECT_FLOAT_EQ(centre.x, (c.x - c.px * width) + width * 0.5f);
        EXPECT_FLOAT_EQ(centre.y, (c.y - c.py * height) + height * 0.5f);
    }
}

TEST(PlaceGeometry, CoordinatesOutsideTheBoundAreHeldAtItAndNaNGivesZero)
{
    using Engine::Graphics::PlaceFile::PLACE_COORDINATE_BOUND;
    using Engine::Graphics::PlaceFile::RoundPlaceCoordinate;
    const float infinity = std::numeric_limits<float>::infinity();
    const struct
    {
        float m_Value;
        int m_nRounded;
    } cases[] = {
        {8388607.0f, 8388607},
        {-8388607.0f, -8388607},
        {16777216.0f, PLACE_COORDINATE_BOUND},
        {1.0e9f, PLACE_COORDINATE_BOUND},
        {1.329e38f, PLACE_COORDINATE_BOUND},
        {-1.0e9f, -PLACE_COORDINATE_BOUND},
        {-3.4e38f, -PLACE_COORDINATE_BOUND},
        {infinity, PLACE_COORDINATE_BOUND},
        {-infinity, -PLACE_COORDINATE_BOUND},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_Value);
        EXPECT_EQ(RoundPlaceCoordinate(c.m_Value), c.m_nRounded);
    }

    // An object of a huge size far off: its right and bottom edges are still sums inside int.
    ref_ptr<CPlaceFile> file = Built("layer main\nobject point p\n");
    PlaceSDK::CPlaceObject* element = file->GetDocument().GetLayer(0)->GetObject(0);
    PlaceSDK::CPlaceRect& rect = element->GetRect();
    // x 3.0e38 is held at the bound and y -infinity at the negative bound.
    rect.m_Position = {3.0e38f, -infinity, 0.0f};
    // Width 2.0e38 is held at the bound, so right = 2 x bound must still fit in int; height 1.0e30
    // gives bottom = -bound + bound = 0.
    rect.m_Size = {2.0e38f, 1.0e30f, 0.0f};
    rect.m_Pivot = {0.0f, 0.0f, 0.0f};
    const CPlaceObject& object = *CPlaceObject::FromElement(element);
    EXPECT_EQ(object.GetRect(), Engine::Geometry::CRect(PLACE_COORDINATE_BOUND, -PLACE_COORDINATE_BOUND,
                                                        2 * PLACE_COORDINATE_BOUND, 0));
}

TEST(PlaceGeometry, OnlySpriteObjectsWithASpriteAreSpriteObjects)
{
    ref_ptr<CPlaceFile> file = Built("file spr/tiles.spr\nsprite wall\nlayer main\nobject sprite shown sprite=wall\n"
                                     "object sprite empty\nobject point mark\nobject group box\nend\n");
    CPlaceLayer& layer = file->GetLayer("main");
    // AsSpriteObject hands back the same object when it is a sprite object with a sprite.
    EXPECT_EQ(&layer.GetObject("shown").AsSpriteObject(), &layer.GetObject("shown"));
    for (const char* name : {"empty", "mark", "box"})
    {
        // A sprite object without a sprite, a point and a group are all refused with the same
        // message.
        EXPECT_EQ(Tests::ThrownMessage([&] { layer.GetObject(name).AsSpriteObject(); }),
                  std::string("Incompatible region type in '") + name + "', SpriteObject requested");
    }
}

TEST(PlaceGeometry, ObjectsAreFoundByNameIgnoringCaseAmongTheTopLevelObjectsOnly)
{
    ref_ptr<CPlaceFile> file =
        Built("layer Back\nobject point First\nobject group box\nobject point inner\nend\n"
              "layer other\nobject point first\n");
    CPlaceLayer* back = file->FindLayer("BACK");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(file->FindLayer("back"), back);
    EXPECT_EQ(&file->GetLayer("bAcK"), back);
    // Object names match without regard to case, and the object wraps the document's first
    // element.
    EXPECT_EQ(back->FindObject("FIRST"), &back->GetObject("first"));
    EXPECT_EQ(back->FindObject("FIRST")->GetObject(), file->GetDocument().GetLayer(0)->GetObject(0));
    // "inner" lies inside group "box", so looking in the layer's top level does not find it.
    EXPECT_EQ(back->FindObject("inner"), nullptr);
    // The message uses the layer's own spelling "Back", not the spelling it was looked up by.
    EXPECT_EQ(Tests::ThrownMessage([&] { back->GetObject("inner"); }), "Can't find object 'inner' in place layer 'Back'");
    EXPECT_EQ(file->FindLayer("front"), nullptr);
    EXPECT_EQ(Tests::ThrownMessage([&] { file->GetLayer("front"); }),
              "Can't find layer 'front' in place file 'place/test.place'");
}

TEST(PlaceGeometry, AnUnnamedObjectOrLayerMatchesOnlyANullName)
{
    ref_ptr<CPlaceFile> file = Built("layer main\nobject point named\nobject point spare\n");
    PlaceSDK::CPlaceDoc& document = file->GetDocument();
    // The second object is given an empty name.
    document.GetLayer(0)->GetObject(1)->m_Name = "";
    CPlaceLayer* layer = file->FindLayer("main");
    // An empty string finds nothing, while a null name finds the object whose name is empty.
    EXPECT_EQ(layer->FindObject(""), nullptr);
    ASSERT_NE(layer->FindObject(nullptr), nullptr);
    EXPECT_EQ(layer->FindObject(nullptr)->GetObject(), document.GetLayer(0)->GetObject(1));
    // Before its name is emptied, the layer does not match a null name.
    EXPECT_EQ(file->FindLayer(nullptr), nullptr);
    document.GetLayer(0)->m_Name = "";
    EXPECT_EQ(file->FindLayer(""), nullptr);
    EXPECT_EQ(file->FindLayer(nullptr), layer);
}

TEST(PlaceGeometry, TheBackFrontObjectIsFoundInTheFirstBackLayer)
{
    // Two layers match "back" without regard to case; the first, "BACK" at index 0, supplies the
    // object.
    ref_ptr<CPlaceFile> with = Built("layer BACK\nobject point Back_Front\nlayer back\nobject point back_front\n",
                                     "place/with.place");
    EXPECT_EQ(with->FindBackFrontObject()->GetObject(), with->GetDocument().GetLayer(0)->GetObject(0));
    EXPECT_EQ(&with->GetBackFrontObject(), with->FindBackFrontObject());

    ref_ptr<CPlaceFile> without = Built("layer front\nobject point back_front\n", "place/without.place");
    // With no back layer, Find returns null while Get throws a message naming the file.
    EXPECT_EQ(without->FindBackFrontObject(), nullptr);
    EXPECT_EQ(Tests::ThrownMessage([&] { without->GetBackFrontObject(); }),
              "Can't find object 'back_front' in place file 'place/without.place'");
}

TEST(PlaceCustomProperties, GettersReadTheirTypesAndRefuseValuesOfOtherTypes)
{
    // count and title are set on the layer; speed, on, mode and style on the object.
    ref_ptr<CPlaceFile> file = Built("declare count int\ndeclare speed float\ndeclare title string\ndeclare on bool\n"
                                     "declare mode enum one,two,three\ndeclare style flags a,b,c\n"
                                     "layer main\nvalue count -7\nvalue title Hello\n"
                                     "object point p\nvalue speed 2.5\nvalue on true\nvalue mode 1\nvalue style 5\n");
    CPlaceLayer& layer = file->GetLayer("main");
    CPlaceObject& object = layer.GetObject("p");

    // HasProperty is true only for a value set on that holder: speed is declared but set on the
    // object.
    EXPECT_TRUE(layer.HasProperty("count"));
    EXPECT_FALSE(layer.HasProperty("speed"));
    EXPECT_FALSE(layer.HasProperty("undeclared"));
    EXPECT_EQ(layer.GetIntProperty("count"), -7);
    EXPECT_EQ(layer.GetStringProperty("title"), Engine::CString("Hello"));
    EXPECT_FLOAT_EQ(object.GetFloatProperty("speed"), 2.5f);
    EXPECT_TRUE(object.GetBoolProperty("on"));
    // The enum and the flags values are read as ints: mode 1 and style 5.
    EXPECT_EQ(object.GetIntProperty("mode"), 1);
    EXPECT_EQ(object.GetIntProperty("style"), 5);

    const struct
    {
        std::function<void()> m_Read;
        const char* m_pMessage;
    } refused[] = {
        {[&] { object.GetFloatProperty("on"); }, "Property 'on' is not of type float"},
        {[&] { object.GetIntProperty("speed"); }, "Property 'speed' is not of type int"},
        {[&] { layer.GetIntProperty("title"); }, "Property 'title' is not of type int"},
        {[&] { object.GetBoolProperty("mode"); }, "Property 'mode' is not of type bool"},
        {[&] { layer.GetStringProperty("count"); }, "Property 'count' is not of type string"},
        {[&] { object.GetIntProperty("count"); }, "Can't find setting named 'count'"},
        {[&] { object.GetStringProperty("missing"); }, "Can't find setting named 'missing'"},
    };
    // A wrong type is refused by name and type, and "count", set only on the layer, is not found
    // on the object.
    for (const auto& entry : refused)
        EXPECT_EQ(Tests::ThrownMessage(entry.m_Read), entry.m_pMessage);
}

} // namespace
