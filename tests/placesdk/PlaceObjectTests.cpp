// Place objects and the document model around them: sprite frames clamped and wrapped, the kind
// that follows the sprite, camera aspects reduced (0:0 kept), the grouping rules, destruction with
// what points at the destroyed object, transform parents refusing loops, the object walk into
// closed groups, the matrices on a worked example, the text naming the users of a sprite, copies
// across documents, and the emitter time rule.
#include "PlaceDocTestSupport.h"

#include "engine/core/Random.h"
#include "placesdk/ObjectIterator.h"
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

#include <climits>
#include <numbers>

namespace
{

using Engine::Geometry::CMatrix34;
using Engine::Geometry::CVector3;
using namespace PlaceSDK;
using PlaceTest::SDocument;
using PlaceTest::ThrownMessage;

class PlaceObjects : public ::testing::Test
{
protected:
    CPlaceDoc& Doc() { return m_Document.m_Document; }
    CPlaceFileFactory& Factory() { return m_Document.m_Factory; }
    template <class T>
    T* Add(int32_t kind, CPlaceLayer* layer, const char* name)
    {
        T* object = static_cast<T*>(Doc().CreateObjectOfKind(kind));
        object->m_Name = name;
        Factory().InsertIntoLayer(object, layer, -1);
        return object;
    }
    std::vector<std::string> WalkNames(CObjectIterator&& walk)
    {
        std::vector<std::string> names;
        while (CPlaceObject* object = walk.Next())
            names.push_back(object->m_Name.GetString());
        return names;
    }

    SDocument m_Document;
};

TEST_F(PlaceObjects, FramesClampedAndWrapped)
{
    CPlaceLayer* layer = Doc().AddLayer();
    auto* sprite = Add<CPlaceSpriteObject>(KIND_SPRITE, layer, "sprite");
    EXPECT_EQ(sprite->GetFrameCount(), -1);
    sprite->SetSprite(m_Document.AddSprite("spr/a.spr", "five", 5));
    ASSERT_EQ(sprite->GetFrameCount(), 5);
    struct SCase
    {
        int m_nIndex;
        int m_nClamped;
        int m_nWrapped;
    };
    const SCase cases[] = {{7, 4, 2}, {-3, 0, 2}, {2, 2, 2}, {5, 4, 0}, {-1, 0, 4}, {-5, 0, 0}, {-6, 0, 4},
                           {INT_MIN, 0, 2}, {INT_MAX, 4, 2}};
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.m_nIndex);
        sprite->SetFrameClamped(test.m_nIndex);
        EXPECT_EQ(sprite->GetFrame(), test.m_nClamped);
        sprite->SetFrameWrapped(test.m_nIndex);
        EXPECT_EQ(sprite->GetFrame(), test.m_nWrapped);
    }
    // Without frames (a sprite of none, or no sprite) both give frame 0.
    for (SprSDK::CSprSprite* none : {m_Document.AddSprite("spr/a.spr", "empty", 0), static_cast<SprSDK::CSprSprite*>(nullptr)})
    {
        sprite->SetSprite(none);
        for (int index : {-2, 0, 3})
        {
            sprite->SetFrame(9);
            sprite->SetFrameClamped(index);
            EXPECT_EQ(sprite->GetFrame(), 0);
            sprite->SetFrame(9);
            sprite->SetFrameWrapped(index);
            EXPECT_EQ(sprite->GetFrame(), 0);
        }
    }
}

TEST_F(PlaceObjects, SpriteDecidesTheKindWritten)
{
    CPlaceLayer* layer = Doc().AddLayer();
    layer->m_Name = "main";
    auto* sprite = Add<CPlaceSpriteObject>(KIND_SPRITE, layer, "sprite");
    SprSDK::CSprSprite* reference = m_Document.AddSprite("spr/a.spr", "gem", 3);
    sprite->SetSprite(reference);
    EXPECT_EQ(sprite->GetKind(), KIND_SPRITE);
    sprite->SetSprite(nullptr);
    EXPECT_EQ(sprite->GetKind(), KIND_SPRITE_WITHOUT_SPRITE);
    ASSERT_TRUE(m_Document.Read(m_Document.Write()));
    CPlaceObject* read = Doc().GetLayer(0)->GetObject(0);
    EXPECT_EQ(read->GetKind(), KIND_SPRITE_WITHOUT_SPRITE);
    static_cast<CPlaceSpriteObject*>(read)->SetSprite(reference);
    EXPECT_EQ(read->GetKind(), KIND_SPRITE);
    ASSERT_TRUE(m_Document.Read(m_Document.Write()));
    read = Doc().GetLayer(0)->GetObject(0);
    EXPECT_EQ(read->GetKind(), KIND_SPRITE);
    EXPECT_EQ(static_cast<CPlaceSpriteObject*>(read)->GetSprite(), reference);
}

TEST_F(PlaceObjects, CameraAspectsReduced)
{
    auto* camera = Add<CPlaceCameraObject>(KIND_CAMERA, Doc().AddLayer(), "camera");
    EXPECT_EQ(camera->GetAspectNumerator(), 4);
    EXPECT_EQ(camera->GetAspectDenominator(), 3);
    EXPECT_TRUE(camera->m_bFlipY);
    struct SCase
    {
        int32_t m_nNumerator, m_nDenominator, m_nReducedNumerator, m_nReducedDenominator;
    };
    const SCase cases[] = {{16, 12, 4, 3},  {-6, 4, -3, 2},  {0, 5, 0, 1},       {5, 0, 1, 0},
                           {0, 0, 0, 0},    {7, 7, 1, 1},    {6, -4, 3, -2},     {INT_MIN, 2, INT_MIN / 2, 1},
                           {INT_MIN, INT_MIN, -1, -1}};
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.m_nNumerator << ":" << test.m_nDenominator);
        camera->SetAspect(test.m_nNumerator, test.m_nDenominator);
        EXPECT_EQ(camera->GetAspectNumerator(), test.m_nReducedNumerator);
        EXPECT_EQ(camera->GetAspectDenominator(), test.m_nReducedDenominator);
    }
}

TEST_F(PlaceObjects, GroupingRules)
{
    CPlaceLayer* first = Doc().AddLayer();
    CPlaceLayer* second = Doc().AddLayer();
    auto* group = Add<CPlaceGroupObject>(KIND_GROUP, first, "group");
    auto* a = Add<CPlaceObject>(KIND_POINT, first, "a");
    auto* b = Add<CPlaceObject>(KIND_POINT, second, "b");

    // Into a group: out of the layer, owning layer cleared.
    Factory().InsertIntoGroup(a, group, -1);
    EXPECT_EQ(a->GetOwningGroup(), group);
    EXPECT_EQ(a->GetOwningLayer(), nullptr);
    EXPECT_EQ(a->GetTopLayer(), first);
    EXPECT_EQ(first->GetObjects(), std::vector<CPlaceObject*>{group});
    // At an index; inserting again where it is changes nothing.
    Factory().InsertIntoGroup(b, group, 0);
    Factory().InsertIntoGroup(b, group, 1);
    EXPECT_EQ(group->GetChildren(), (std::vector<CPlaceObject*>{b, a}));
    EXPECT_TRUE(second->GetObjects().empty());
    // Back into a layer at an index: out of the group.
    Factory().InsertIntoLayer(a, second, 0);
    EXPECT_EQ(a->GetOwningGroup(), nullptr);
    EXPECT_EQ(a->GetOwningLayer(), second);
    EXPECT_EQ(group->GetChildren(), std::vector<CPlaceObject*>{b});
    Factory().InsertIntoLayer(a, second, -1);
    EXPECT_EQ(second->GetObjects(), std::vector<CPlaceObject*>{a});
    // From one layer to another.
    Factory().InsertIntoLayer(a, first, 0);
    EXPECT_EQ(first->GetObjects(), (std::vector<CPlaceObject*>{a, group}));
    EXPECT_TRUE(second->GetObjects().empty());
    // Hidden through the owning group.
    group->m_bHidden = true;
    EXPECT_TRUE(b->IsHiddenInTree());
    EXPECT_FALSE(a->IsHiddenInTree());
}

TEST_F(PlaceObjects, DestructionClearsWhatPointsAtTheObject)
{
    CPlaceLayer* layer = Doc().AddLayer();
    CPlaceLayer* other = Doc().AddLayer();
    auto* group = Add<CPlaceGroupObject>(KIND_GROUP, layer, "group");
    auto* inner = Add<CPlaceGroupObject>(KIND_GROUP, layer, "inner");
    Factory().InsertIntoGroup(inner, group, -1);
    auto* child = Add<CPlaceObject>(KIND_POINT, layer, "child");
    Factory().InsertIntoGroup(child, inner, -1);
    auto* follower = Add<CPlaceObject>(KIND_POINT, layer, "follower");
    follower->SetTransformParent(child);
    auto* camera = Add<CPlaceCameraObject>(KIND_CAMERA, layer, "camera");
    camera->GetLayers() = {other, layer, other};
    Doc().GetView().SetCamera(camera);

    Factory().DestroyObject(group);
    EXPECT_EQ(layer->GetObjects(), (std::vector<CPlaceObject*>{follower, camera}));
    EXPECT_EQ(follower->GetTransformParent(), nullptr);

    // Removing a layer takes it out of every camera's list.
    Doc().RemoveFirstLayer();
    ASSERT_EQ(Doc().GetLayerCount(), 1);
    // The camera went with the first layer; the view forgot it.
    EXPECT_EQ(Doc().GetView().GetCamera(), nullptr);
    auto* second = Add<CPlaceCameraObject>(KIND_CAMERA, other, "second");
    CPlaceLayer* third = Doc().AddLayer();
    second->GetLayers() = {third, other, third};
    Factory().InsertLayer(&Doc(), Doc().AddLayer(), 0);
    Doc().RemoveFirstLayer();
    EXPECT_EQ(second->GetLayers(), (std::vector<CPlaceLayer*>{third, other, third}));
    Doc().RemoveFirstLayer();
    EXPECT_EQ(Doc().GetLayers(), std::vector<CPlaceLayer*>{third});
}

TEST_F(PlaceObjects, TransformParentLoopsRefused)
{
    CPlaceLayer* layer = Doc().AddLayer();
    auto* a = Add<CPlaceObject>(KIND_POINT, layer, "a");
    auto* b = Add<CPlaceObject>(KIND_POINT, layer, "b");
    auto* c = Add<CPlaceObject>(KIND_POINT, layer, "c");
    b->SetTransformParent(a);
    c->SetTransformParent(b);
    const std::string loop = "PlaceSDK::CPlaceObject::SetTransformParent(...) : FAILED : Unable to set transform "
                             "parent: reference loop found";
    EXPECT_FALSE(a->CanSetTransformParent(c));
    EXPECT_EQ(ThrownMessage<CPlaceException>([&] { a->SetTransformParent(c); }), loop);
    EXPECT_EQ(ThrownMessage<CPlaceException>([&] { a->SetTransformParent(a); }), loop);
    EXPECT_EQ(a->GetTransformParent(), nullptr);
    // The current parent again, none, and a sibling are accepted.
    EXPECT_TRUE(c->CanSetTransformParent(b));
    EXPECT_TRUE(c->CanSetTransformParent(nullptr));
    auto* d = Add<CPlaceObject>(KIND_POINT, layer, "d");
    d->SetTransformParent(c);
    EXPECT_TRUE(b->CanSetTransformParent(a));
    EXPECT_FALSE(b->CanSetTransformParent(d));
}

TEST_F(PlaceObjects, WalkDescendsClosedGroups)
{
    CPlaceLayer* first = Doc().AddLayer();
    CPlaceLayer* second = Doc().AddLayer();
    auto* group = Add<CPlaceGroupObject>(KIND_GROUP, first, "group");
    group->m_bGroupOpen = false;
    auto* inner = Add<CPlaceGroupObject>(KIND_GROUP, first, "inner");
    Factory().InsertIntoGroup(inner, group, -1);
    Factory().InsertIntoGroup(Add<CPlaceObject>(KIND_POINT, first, "deep"), inner, -1);
    Factory().InsertIntoGroup(Add<CPlaceObject>(KIND_POINT, first, "child"), group, -1);
    Add<CPlaceGroupObject>(KIND_GROUP, first, "empty");
    Add<CPlaceObject>(KIND_POINT, first, "after");
    Add<CPlaceObject>(KIND_POINT, second, "second");
    EXPECT_EQ(WalkNames(CObjectIterator(Doc())),
              (std::vector<std::string>{"group", "inner", "deep", "child", "empty", "after", "second"}));
    CObjectIterator::SOptions openOnly;
    openOnly.m_bAllGroups = false;
    openOnly.m_bSingleLayer = true;
    EXPECT_EQ(WalkNames(CObjectIterator(Doc(), openOnly)), (std::vector<std::string>{"group", "empty", "after"}));
    EXPECT_EQ(WalkNames(CObjectIterator(*group, CObjectIterator::SOptions())), (std::vector<std::string>{"inner", "deep", "child"}));
}

TEST_F(PlaceObjects, MatricesOnAWorkedExample)
{
    CPlaceLayer* layer = Doc().AddLayer();
    auto* parent = Add<CPlaceObject>(KIND_POINT, layer, "parent");
    parent->GetRect().m_Position = CVector3(10, 20, 0);
    parent->GetRect().m_fAngle = std::numbers::pi_v<float> / 2;
    auto* object = Add<CPlaceObject>(KIND_POINT, layer, "object");
    CPlaceRect& rect = object->GetRect();
    rect.m_Size = CVector3(4, 2, 0);
    rect.m_Position = CVector3(1, 0, 0);
    rect.m_Scale = CVector3(2, 3, 0);
    object->SetTransformParent(parent);
    // Unit point (1, 1): size and pivot give (2, 1), the scale (4, 3), the own position (5, 3); the
    // parent turns that by 90 degrees to (-3, 5) and moves it to (7, 25).
    const CVector3 world = object->GetUnitRectToWorldMatrix().TransformPoint(CVector3(1, 1, 0));
    EXPECT_NEAR(world.x, 7.0f, 1e-4f);
    EXPECT_NEAR(world.y, 25.0f, 1e-4f);
    // The z scale of 0 counts as 1, and a size of 0 in the unit matrix too.
    const CVector3 depth = object->GetUnitRectToWorldMatrix().TransformPoint(CVector3(0, 0, 1));
    EXPECT_NEAR(depth.z, 1.0f, 1e-5f);
    // A scale orientation turned by 90 degrees about z applies the scale along the turned axes.
    rect.m_ScaleOrientation = Engine::Geometry::CAXYZ(std::numbers::pi_v<float> / 2, 0, 0, 1).ToQuaternion();
    object->SetTransformParent(nullptr);
    const CVector3 local = object->GetLocalMatrix().TransformPoint(CVector3(1, 0, 0));
    EXPECT_NEAR(local.x, 1.0f + 3.0f, 1e-4f);
    EXPECT_NEAR(local.y, 0.0f, 1e-4f);
    const CMatrix34 world2 = object->GetWorldMatrix();
    const CMatrix34 local2 = object->GetLocalMatrix();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(world2.m[r][c], local2.m[r][c]);
}

TEST_F(PlaceObjects, DescribeSpriteUsersNamesLayersAndObjects)
{
    CPlaceLayer* layer = Doc().AddLayer();
    layer->m_Name = "back";
    CPlaceLayer* front = Doc().AddLayer();
    front->m_Name = "front";
    SprSDK::CSprSprite* gem = m_Document.AddSprite("spr/a.spr", "gem", 1);
    SprSDK::CSprSprite* unused = m_Document.AddSprite("spr/a.spr", "unused", 1);
    Add<CPlaceSpriteObject>(KIND_SPRITE, layer, "first")->SetSprite(gem);
    Add<CPlaceSpriteObject>(KIND_SPRITE, layer, "other")->SetSprite(unused);
    auto* group = Add<CPlaceGroupObject>(KIND_GROUP, front, "group");
    auto* nested = Add<CPlaceSpriteObject>(KIND_SPRITE, front, "nested");
    nested->SetSprite(gem);
    Factory().InsertIntoGroup(nested, group, -1);
    EXPECT_STREQ(Doc().DescribeSpriteUsers(gem).GetString(),
                 "(Layer: 'back', Object: 'first') (Layer: 'front', Object: 'nested')");
    // An empty name prints as empty.
    SprSDK::CSprSprite* lone = m_Document.AddSprite("spr/a.spr", "lone", 1);
    Add<CPlaceSpriteObject>(KIND_SPRITE, layer, "")->SetSprite(lone);
    EXPECT_STREQ(Doc().DescribeSpriteUsers(lone).GetString(), "(Layer: 'back', Object: '')");
    // A visitor removing the sprite clears it from the objects.
    SprSDK::CSprSpritesRemoveSpriteVisitor remove(unused);
    Doc().EnumSprites(remove);
    EXPECT_EQ(static_cast<CPlaceSpriteObject*>(layer->GetObject(1))->GetSprite(), nullptr);
    EXPECT_STREQ(Doc().DescribeSpriteUsers(m_Document.AddSprite("spr/a.spr", "new", 1)).GetString(), "");
}

TEST_F(PlaceObjects, ZeltCopyAddsTheFileToTheOtherDocument)
{
    CZeltFile* file = Doc().GetZeltLibrary()->GetOrAddFile("zelt/Fire.zelt");
    auto* zelt = Add<CPlaceZeltObject>(KIND_ZELT, Doc().AddLayer(), "fire");
    zelt->SetEmitter(Factory().CreateEmitter(file, "flame"));
    zelt->GetEmitter()->m_TintColor = Engine::CColor(1, 0, 0, 1);
    zelt->m_bMultipleEmitters = true;
    zelt->m_nEmitterLimit = 7;

    SDocument target;
    target.m_Document.GetZeltLibrary()->GetOrAddFile("zelt/smoke.zelt");
    auto* copy = static_cast<CPlaceZeltObject*>(target.m_Document.CreateObjectOfKind(KIND_ZELT));
    target.m_Factory.InsertIntoLayer(copy, target.m_Document.AddLayer(), -1);
    zelt->CopyTo(*copy);
    ASSERT_NE(copy->GetEmitter(), nullptr);
    EXPECT_NE(copy->GetEmitter(), zelt->GetEmitter());
    EXPECT_STREQ(copy->GetEmitter()->GetName().GetString(), "flame");
    EXPECT_EQ(copy->GetEmitter()->GetFile(), target.m_Document.GetZeltLibrary()->FindFile("ZELT/FIRE.ZELT"));
    EXPECT_EQ(target.m_Document.GetZeltLibrary()->GetFiles().size(), 2u);
    EXPECT_EQ(copy->GetEmitter()->m_TintColor, Engine::CColor(1, 0, 0, 1));
    EXPECT_TRUE(copy->m_bMultipleEmitters);
    EXPECT_EQ(copy->m_nEmitterLimit, 7);
    EXPECT_STREQ(copy->m_Name.GetString(), "fire");
    // A second copy reuses the file.
    zelt->CopyTo(*copy);
    EXPECT_EQ(target.m_Document.GetZeltLibrary()->GetFiles().size(), 2u);
    // Destroying the library's file takes the emitter from the object.
    target.m_Document.GetZeltLibrary()->DestroyFile(copy->GetEmitter()->GetFile());
    EXPECT_EQ(copy->GetEmitter(), nullptr);
}

TEST_F(PlaceObjects, IDsAfterTheLargestAreTheLowestFreeOnes)
{
    CPlaceLayer* layer = Doc().AddLayer();
    auto* first = Add<CPlaceObject>(KIND_POINT, layer, "first");
    EXPECT_EQ(Add<CPlaceObject>(KIND_POINT, layer, "second")->GetID(), first->GetID() + 1);
    // An ID read as the largest there is: the next ones fill the gaps from 1, never 0. Here 1 and 3
    // are held (and the largest), so 2 and then 4 come.
    first->SetID(1);
    layer->GetObject(1)->SetID(3);
    Doc().NoteID(UINT32_MAX);
    layer->SetID(UINT32_MAX);
    EXPECT_EQ(Add<CPlaceObject>(KIND_POINT, layer, "a")->GetID(), 2u);
    EXPECT_EQ(Add<CPlaceObject>(KIND_POINT, layer, "b")->GetID(), 4u);
}

TEST_F(PlaceObjects, EmitterTimeRule)
{
    auto* zelt = Add<CPlaceZeltObject>(KIND_ZELT, Doc().AddLayer(), "fire");
    zelt->m_fLoopStart = 1.0f;
    zelt->m_fIdleDelay = 0.5f;
    zelt->m_fLoopLength = 2.0f;
    struct SStep
    {
        bool m_bLoopOnIdle;
        bool m_bNoLoop;
        float m_fTime;
        bool m_bLive;
        float m_fResult;
    };
    // Steps run in order on one object, so the idle stamp carries from one to the next.
    const SStep steps[] = {
        {true, false, 0.4f, true, 0.4f},   // live: the stamp follows
        {true, false, 0.95f, false, 0.95f}, // idle long enough but before the loop start
        {true, false, 1.2f, true, 1.2f},   // live again
        {true, false, 1.6f, false, 1.6f},  // 0.4 s idle: not yet
        {true, false, 1.71f, false, 0.0f}, // 0.51 s idle after the loop start: restart
        {false, false, 1.9f, true, 1.9f},  // fixed loop: below the length
        {false, false, 2.0f, true, 0.0f},  // at the length
        {false, true, 5.0f, false, 5.0f},  // no loop: never restarted
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.m_fTime);
        zelt->m_bLoopOnIdle = step.m_bLoopOnIdle;
        zelt->m_bNoLoop = step.m_bNoLoop;
        float time = step.m_fTime;
        zelt->ApplyTimeRule(time, step.m_bLive);
        EXPECT_FLOAT_EQ(time, step.m_fResult);
    }
}

TEST_F(PlaceObjects, EmitterShapeFromTheMask)
{
    auto* zelt = Add<CPlaceZeltObject>(KIND_ZELT, Doc().AddLayer(), "fire");
    zelt->GetRect().m_Size = CVector3(100, 50, 0);
    zelt->GetRect().m_Position = CVector3(300, 200, 0);
    CPlaceSpline* mask = zelt->CreateMask();
    for (const CVector3& corner : {CVector3(0, 0, 0), CVector3(1, 0, 0), CVector3(1, 1, 0), CVector3(0, 1, 0)})
    {
        auto& knot = mask->AddKnot();
        knot.position = knot.inHandle = knot.outHandle = corner;
        knot.inMode = knot.outMode = HANDLE_LINEAR;
    }
    mask->RecomputeHandles();
    zelt->Rebuild();
    EXPECT_EQ(zelt->GetShape().GetCount(), 0);
    Engine::CRandom random(5);
    const CVector3 centre(300, 200, 0);
    EXPECT_FLOAT_EQ(zelt->GetParticleStartOffset(random, centre).x, 0.0f);

    zelt->m_bEmitFromMask = true;
    zelt->Rebuild();
    EXPECT_EQ(zelt->GetShape().GetCount(), 2);
    EXPECT_NEAR(zelt->GetShape().GetTotalArea(), 1.0f, 1e-4f);
    // Points of the unit square taken to the document lie within the object's 100 x 50 about its
    // centre; measured from the centre, within half of that each way.
    for (int i = 0; i < 50; ++i)
    {
        const CVector3 offset = zelt->GetParticleStartOffset(random, centre);
        EXPECT_GE(offset.x, -50.0f - 1e-3f);
        EXPECT_LE(offset.x, 50.0f + 1e-3f);
        EXPECT_GE(offset.y, -25.0f - 1e-3f);
        EXPECT_LE(offset.y, 25.0f + 1e-3f);
    }
    // On the line: the point at the shape offset, a quarter around the square from (0, 0), that is
    // the corner (1, 0) at (350, 175).
    zelt->m_bFillMask = false;
    zelt->m_fShapeOffset = 0.25f;
    zelt->Rebuild();
    EXPECT_EQ(zelt->GetShape().GetCount(), 0);
    const CVector3 onLine = zelt->GetParticleStartOffset(random, CVector3());
    EXPECT_NEAR(onLine.x, 350.0f, 0.5f);
    EXPECT_NEAR(onLine.y, 175.0f, 0.5f);
}

} // namespace
