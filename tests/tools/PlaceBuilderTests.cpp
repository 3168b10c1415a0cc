// The place-file builder: a file built from a description read back through the engine's document
// and scene readers, with its objects, values, emitters, parents, camera layers, masks, scene and
// controllers in place; and what it refuses before anything is written.
#include "tools/PlaceBuilder.h"

#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "engine/reflection/Value.h"
#include "engine/scene/Controller.h"
#include "engine/scene/Scene.h"
#include "placesdk/PlaceCameraObject.h"
#include "placesdk/PlaceGroupObject.h"
#include "placesdk/PlaceLayer.h"
#include "placesdk/PlaceRect.h"
#include "placesdk/PlaceSpline.h"
#include "placesdk/PlaceSpriteObject.h"
#include "placesdk/PlaceZeltObject.h"
#include "placesdk/PlainPlaceFactory.h"
#include "placesdk/ZeltLibrary.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

namespace
{

using namespace PlaceSDK;

class PlaceBuilder : public ::testing::Test
{
protected:
    // Registers PlaceBuild's types once, before the suite's first test, so neither test has to
    // register them itself.
    static void SetUpTestSuite() { PlaceBuild::RegisterTypes(); }
};

// Builds one description that uses every statement kind, reads the bytes back in the order they
// were written (document, five zero words, scene), then checks what each statement produced.
TEST_F(PlaceBuilder, OutputReadsBackThroughTheEngineReaders)
{
    // Each 'value' goes to the owner opened most recently: speed to the document, mode to layer
    // back, class to logo. Knot lines go to the object just above them, and the group holds play
    // and anchor until 'end'.
    const std::vector<uint8_t> bytes = PlaceBuild::BuildPlace(R"(
file spr/menu.spr
sprite button
sprite logo 3 4
zelt zelt/sparks.zelt
declare class string
declare speed float
declare mode enum slow,fast
value speed 2.5
layer back sort
value mode 1
object sprite logo at=400,100,2 size=256,64 sprite=logo frame=2 blend=2 tile=2,3 offset=0.5,0.25 listed filter color=1,0.5,0,1
value class Logo
object zelt sparks at=400,120 emitter=zelt/sparks.zelt:glow frommask line limit=7
knot 0 0
knot 1 0
knot 1 1
object group buttons open
object sprite play at=400,300 size=128,32 pivot=0,0 scale=2,1 angle=0.5 sprite=button hidden opaque flipx
object point anchor at=10,10 parent=play
end
layer front
object camera view layers=back,front aspect=16:12 fov=1
object spline path closed=0
knot 0 0 2 2
knot 0.5 1 1 1
object mesh cloth
scene menu 0 10 pingpong endless
subscene intro
controller linear 0:0 2:1
controller bezier 0:3 1:4
subscene idle off
controller const 0:5
)");

    // The library goes after the document, which empties it; the scene's links are cut at the end.
    struct SPlaceFile
    {
        // Members are built in declaration order, so m_Document exists only after m_Library.
        // SetSpriteLib runs in the body, once both exist.
        SPlaceFile() : m_Library(&m_Document), m_Document(&m_Factory, nullptr) { m_Document.SetSpriteLib(&m_Library); }
        ~SPlaceFile()
        {
            // The body runs before any member is destroyed, so the document and library are still
            // alive while the scene is emptied. m_pScene is released right after, before the
            // document.
            m_pScene->ClearItems();
            m_pScene->DeleteAllReferences();
        }
        CPlainPlaceFactory m_Factory;
        SprSDK::CSprSpriteLib m_Library;
        CPlaceDoc m_Document;
        Engine::ref_ptr<Engine::Scene::CScene> m_pScene{new Engine::Scene::CScene()};
    } place;
    CPlaceDoc& document = place.m_Document;
    SprSDK::CSprSpriteLib& library = place.m_Library;
    Engine::ref_ptr<Engine::Scene::CScene>& scene = place.m_pScene;
    // The view over bytes stays valid because bytes lives for the whole test.
    Engine::CMemoryFile file(const_cast<uint8_t*>(bytes.data()), int(bytes.size()));
    Engine::CArchive archive(file, false);
    // The document is read first because the builder writes it first.
    document.Serialize(archive);
    // Between the document and the scene: two u32 and a chunk header, written as zeros.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(archive.ReadDWord(), 0u);
    {
        // The scope lasts only for the scene read and closes before ResolveAfterScene.
        CLoadingPlaceDocScope published(&document);
        ASSERT_TRUE(scene->SerializeScene(archive));
    }
    document.ResolveAfterScene();
    // Nothing may follow the scene: every written byte has been consumed.
    EXPECT_EQ(file.GetBytesLeft(), 0);

    EXPECT_FLOAT_EQ(document.GetPropertyValues().FindValue<float>("speed")->GetValue(), 2.5f);
    ASSERT_EQ(library.GetFiles().size(), 1u);
    EXPECT_EQ(library.GetFiles()[0]->FindSprite("logo")->m_nValue2, 4);
    ASSERT_EQ(document.GetLayerCount(), 2);
    CPlaceLayer* back = document.GetLayer(0);
    EXPECT_TRUE(back->m_bSort);
    EXPECT_EQ(back->GetPropertyValues().FindValue<CPlaceCustomPropertyEnum>("mode")->GetValue().m_nIndex, 1);

    // The object was declared as 'logo', so finding it as "LOGO" checks that name lookup ignores
    // case.
    auto* logo = dynamic_cast<CPlaceSpriteObject*>(back->FindObject("LOGO"));
    ASSERT_NE(logo, nullptr);
    EXPECT_STREQ(logo->GetSprite()->GetName().GetString(), "logo");
    EXPECT_EQ(logo->GetFrame(), 2);
    EXPECT_EQ(logo->m_nBlendMode, 2);
    EXPECT_FLOAT_EQ(logo->m_fTileY, 3.0f);
    EXPECT_FLOAT_EQ(logo->m_fOffsetX, 0.5f);
    EXPECT_TRUE(logo->m_bListed && logo->m_bFilter);
    // at=400,100,2 gives z 2 from its third number. color=1,0.5,0,1 packs from the high byte as
    // alpha FF, blue 00, green 7F and red FF.
    EXPECT_FLOAT_EQ(logo->GetRect().m_Position.z, 2.0f);
    EXPECT_FLOAT_EQ(logo->GetRect().m_Size.x, 256.0f);
    // 0.5 x 255.5 truncated is 0x7F.
    EXPECT_EQ(logo->GetPackedColor(), 0xFF007FFFu);
    EXPECT_STREQ(logo->GetPropertyValues().FindValue<Engine::CString>("class")->GetValue().GetString(), "Logo");

    // emitter=zelt/sparks.zelt:glow names an emitter inside a file declared earlier by 'zelt'.
    // frommask sets only EmitFromMask, and the three knots below the object form its mask.
    auto* sparks = dynamic_cast<CPlaceZeltObject*>(back->FindObject("sparks"));
    ASSERT_NE(sparks, nullptr);
    ASSERT_NE(sparks->GetEmitter(), nullptr);
    EXPECT_STREQ(sparks->GetEmitter()->GetName().GetString(), "glow");
    EXPECT_TRUE(sparks->m_bEmitFromMask);
    EXPECT_FALSE(sparks->m_bFillMask);
    EXPECT_EQ(sparks->m_nEmitterLimit, 7);
    ASSERT_NE(sparks->GetMask(), nullptr);
    EXPECT_EQ(sparks->GetMask()->GetKnotCount(), 3);

    // 'open' keeps the group open. anchor's parent=play resolves to its sibling inside the same
    // group.
    auto* buttons = dynamic_cast<CPlaceGroupObject*>(back->FindObject("buttons"));
    ASSERT_NE(buttons, nullptr);
    EXPECT_TRUE(buttons->m_bGroupOpen);
    ASSERT_EQ(buttons->GetChildCount(), 2);
    CPlaceObject* play = buttons->GetChild(0);
    EXPECT_TRUE(play->m_bHidden && play->m_bOpaque && play->m_bFlipX);
    EXPECT_FLOAT_EQ(play->GetRect().m_Scale.x, 2.0f);
    EXPECT_FLOAT_EQ(play->GetRect().m_fAngle, 0.5f);
    EXPECT_EQ(buttons->GetChild(1)->GetTransformParent(), play);

    CPlaceLayer* front = document.GetLayer(1);
    auto* camera = dynamic_cast<CPlaceCameraObject*>(front->FindObject("view"));
    ASSERT_NE(camera, nullptr);
    // layers=back,front resolves the names to layers in the given order. aspect=16:12 is kept
    // reduced to 4:3, so the numerator is 4.
    EXPECT_EQ(camera->GetLayers(), (std::vector<CPlaceLayer*>{back, front}));
    EXPECT_EQ(camera->GetAspectNumerator(), 4);
    EXPECT_FLOAT_EQ(camera->m_fFieldOfView, 1.0f);
    // closed=0 leaves the spline open. Both numbers after the position on the second knot are 1,
    // so either one could set inMode.
    auto* path = dynamic_cast<CPlaceSplineObject*>(front->FindObject("path"));
    ASSERT_NE(path, nullptr);
    EXPECT_FALSE(path->GetSpline().GetSpline().IsClosed());
    EXPECT_EQ(path->GetSpline().GetSpline().GetKnots()[1].inMode, 1);
    // A mesh given no properties is still created with its kind.
    EXPECT_EQ(front->FindObject("cloth")->GetKind(), KIND_MESH);

    // 'scene menu 0 10 pingpong endless' gives the range 0 to 10, ping-pong mode and the endless
    // flag.
    EXPECT_STREQ(scene->GetNameText(), "menu");
    EXPECT_EQ(scene->m_PlaybackTime.m_nMode, Engine::Scene::CPlaybackTime::MODE_PING_PONG);
    EXPECT_TRUE(scene->m_PlaybackTime.m_bEndless);
    EXPECT_DOUBLE_EQ(scene->m_PlaybackTime.m_fRangeEnd, 10.0);
    // Controllers go to the latest sub-scene: intro gets linear and bezier, idle gets const. 'off'
    // disables idle.
    ASSERT_EQ(scene->GetSubAnimCount(), 2);
    Engine::Scene::CSubScene* intro = scene->GetSubScene(0);
    EXPECT_TRUE(intro->IsEnabled());
    EXPECT_FALSE(scene->GetSubScene(1)->IsEnabled());
    ASSERT_EQ(intro->GetSubAnimCount(), 2);
    auto* linear = dynamic_cast<Engine::Scene::CController*>(intro->GetSubAnim(0).Get());
    ASSERT_NE(linear, nullptr);
    EXPECT_STREQ(linear->GetClassName().GetString(), "Engine::Scene::CLinearFloatCtrl");
    Engine::Reflection::CValue value;
    // The keys 0:0 and 2:1 give 0.5 at time 1, halfway between them.
    linear->GetValue(1.0, value);
    EXPECT_FLOAT_EQ(value.GetValue<float>(), 0.5f);
    EXPECT_STREQ(intro->GetSubAnim(1)->GetClassName().GetString(), "Engine::Scene::CBezierFloatCtrl");
}

TEST_F(PlaceBuilder, RefusedDescriptions)
{
    struct SCase
    {
        const char* m_Description;
        const char* m_Message;
    };
    const SCase cases[] = {
        {"object point p", "line 1: object 'p' before any layer"},
        {"layer a\nobject cube c", "line 2: unknown object kind 'cube'"},
        {"layer a\nobject group g\nobject point p", "line 4: group 'g' has no 'end'"},
        {"layer a\nend", "line 2: 'end' without a group"},
        {"layer a\nobject point p parent=q\nobject point q parent=p", "line 3: 'p' as parent of 'q' makes a loop"},
        {"layer a\nobject point p parent=p", "line 2: 'p' as parent of 'p' makes a loop"},
        {"layer a\nobject point p frame=2", "line 2: 'frame=2' is no property of a point object"},
        {"layer a\nobject point p at=1", "line 2: position '1' needs 2 to 3 numbers"},
        {"layer a\nobject sprite s blend=16", "line 2: blend mode '16' is not a number from 0 to 15"},
        {"layer a\nobject zelt z emitter=x.zelt:e", "line 2: no zelt file 'x.zelt'"},
        {"value n 1", "line 1: property 'n' is not declared"},
        {"declare n number", "line 1: unknown property type 'number'"},
        {"declare n int\ndeclare n int", "line 2: property 'n' is declared twice"},
        {"declare n int\nvalue n 1\nvalue n 2", "line 3: property 'n' has a value already"},
        {"knot 0 0", "line 1: knot before any object"},
        {"scene s\nscene t", "line 2: a second scene"},
        {"scene s 0 1 sideways", "line 1: unknown playback word 'sideways'"},
        {"controller linear 0:1", "line 1: controller before any sub-scene"},
        {"subscene s\ncontroller const 0:1 2:3", "line 2: a const controller takes one key"},
        {"subscene s\ncontroller linear 01", "line 2: key '01' is not time:value"},
        {"layer a\nobject camera c aspect=4", "line 2: aspect '4' is not n:d"},
        {"bogus", "line 1: unknown statement 'bogus'"},
    };
    for (const SCase& test : cases)
    {
        // Labels any failure with the description that caused it.
        SCOPED_TRACE(test.m_Description);
        // The message is compared whole, so both the line number and the wording must match.
        EXPECT_EQ(Tests::ThrownMessage([&] { PlaceBuild::BuildPlace(test.m_Description); }), test.m_Message);
    }
}

} // namespace
