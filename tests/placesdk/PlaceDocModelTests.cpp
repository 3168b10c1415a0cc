// A whole document: every object kind and every custom property type written and read back (with
// the wrappers of its objects in the scene read after it, as the place file reads them), element IDs kept across writes, mesh objects with their modifiers read,
// ordered, enumerated, invalidated and applied, and the wrappers held by the animation targets.
#include "PlaceDocTestSupport.h"
#include "PlaceTestClasses.h"

#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/Scene.h"
#include "placesdk/CustomPropertyClasses.h"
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

namespace
{

using Engine::CString;
using Engine::ref_ptr;
using Engine::Geometry::CVector2;
using Engine::Geometry::CVector3;
using Engine::Scene::CAnimatable;
using namespace PlaceSDK;
using PlaceTest::Bytes;
using PlaceTest::CMeshWrapper;
using PlaceTest::CModifierWrapper;
using PlaceTest::CSpriteWrapper;
using PlaceTest::CTestMeshModifier;
using PlaceTest::SDocument;

// Declares one property of every type code, "p0" to "p13", and gives the container a value of
// each with contents other than the default (the integers shifted by `shift`).
void FillProperties(CPlaceDoc& document, CCustomPropertyValues& values, int shift)
{
    // The declarations belong to the document, not to `values`, so every container filled with the
    // same document shares the names "p0" to "p13". That holds for the document, the layer and the
    // sprite in BuildEverything.
    CPlaceCustomPropertiesDescFactory& declarations = document.GetDeclarations().GetFactory();
    // Code `code` becomes property "p<code>", so the names follow the type codes one to one and
    // ExpectProperties can look each one up by the same name.
    for (int code = 0; code < PROPERTY_TYPE_COUNT; ++code)
    {
        const CString name = CString::Format("p%d", code);
        // A later call on the same document finds the names already declared and only adds values.
        // Without this guard the second and third calls would declare each name again.
        if (!declarations.HasSetting(name))
            declarations.AddSettingDesc(name, FindPropertyTypeByCode(code));
        // Each container gets its own value for every declared name, even when the declaration
        // came from an earlier call.
        values.AddSetting(name.GetString());
    }
    // The enum and flag properties get their names before their values are set, so index 2
    // ("three") and bits 5 (binary 101, "a" and "c") both fall inside the declared names.
    declarations.SetSettingEnumNames("p7", "one,two,three");
    declarations.SetSettingEnumNames("p8", "a,b,c,d");
    // Only the text, the integer, the link ID and the vector's y depend on `shift`. With shift 1
    // the text is "text 1", p1 is -6 and the link ID is 4.
    values.FindValue<CString>("p0")->SetValue(CString::Format("text %d", shift));
    values.FindValue<int32_t>("p1")->SetValue(-7 + shift);
    values.FindValue<float>("p2")->SetValue(2.5f);
    values.FindValue<bool>("p3")->SetValue(true);
    values.FindValue<CVector2>("p4")->SetValue(CVector2(4.0f, float(shift)));
    values.FindValue<Engine::CColor>("p6")->SetValue(Engine::CColor(1.0f, 0.0f, 1.0f, 1.0f));
    CPlaceCustomPropertyLink link;
    link.m_nID = 3 + shift;
    link.m_IDs = {1, 2};
    values.FindValue<CPlaceCustomPropertyLink>("p5")->SetValue(link);
    // These types are changed in place through the reference GetValue returns, not through
    // SetValue.
    values.FindValue<CPlaceCustomPropertyEnum>("p7")->GetValue().m_nIndex = 2;
    values.FindValue<CPlaceCustomPropertyFlags>("p8")->GetValue().m_nBits = 5;
    CPlaceCustomPropertyObject& object = values.FindValue<CPlaceCustomPropertyObject>("p9")->GetValue();
    object.m_FileName = "place/a.place";
    object.m_LayerName = "front";
    object.m_ObjectNames = {"one", "two"};
    values.FindValue<CPlaceCustomPropertyLayer>("p10")->GetValue().m_LayerName = "back";
    values.FindValue<CPlaceCustomPropertyFile>("p11")->GetValue().m_FileName = "spr/x.spr";
    values.FindValue<CPlaceCustomPropertyScene>("p12")->GetValue().m_SceneName = "intro";
    values.FindValue<CPlaceCustomPropertySceneInterval>("p13")->GetValue().m_IntervalName = "loop";
}

void ExpectProperties(const CCustomPropertyValues& values, int shift)
{
    // The count is checked first, so a container that gained or lost a declaration fails before
    // any lookup.
    ASSERT_EQ(values.GetCount(), PROPERTY_TYPE_COUNT);
    EXPECT_STREQ(values.FindValue<CString>("p0")->GetValue().GetString(), CString::Format("text %d", shift).GetString());
    EXPECT_EQ(values.FindValue<int32_t>("p1")->GetValue(), -7 + shift);
    EXPECT_FLOAT_EQ(values.FindValue<float>("p2")->GetValue(), 2.5f);
    EXPECT_TRUE(values.FindValue<bool>("p3")->GetValue());
    EXPECT_FLOAT_EQ(values.FindValue<CVector2>("p4")->GetValue().y, float(shift));
    EXPECT_EQ(values.FindValue<CPlaceCustomPropertyLink>("p5")->GetValue().m_nID, 3 + shift);
    EXPECT_EQ(values.FindValue<CPlaceCustomPropertyLink>("p5")->GetValue().m_IDs, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(values.FindValue<Engine::CColor>("p6")->GetValue(), Engine::CColor(1.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(values.FindValue<CPlaceCustomPropertyEnum>("p7")->GetValue().m_nIndex, 2);
    EXPECT_EQ(values.FindValue<CPlaceCustomPropertyFlags>("p8")->GetValue().m_nBits, 5u);
    EXPECT_EQ(values.FindValue<CPlaceCustomPropertyObject>("p9")->GetValue().m_ObjectNames.size(), 2u);
    EXPECT_STREQ(values.FindValue<CPlaceCustomPropertyLayer>("p10")->GetValue().m_LayerName.GetString(), "back");
    EXPECT_STREQ(values.FindValue<CPlaceCustomPropertyFile>("p11")->GetValue().m_FileName.GetString(), "spr/x.spr");
    EXPECT_STREQ(values.FindValue<CPlaceCustomPropertyScene>("p12")->GetValue().m_SceneName.GetString(), "intro");
    EXPECT_STREQ(values.FindValue<CPlaceCustomPropertySceneInterval>("p13")->GetValue().m_IntervalName.GetString(), "loop");
}

// Creates an object of `kind` through the document, names it and appends it to `layer` through the
// factory. The cast to T is only as sound as the kind the caller passes.
template <class T>
T* Add(SDocument& document, int32_t kind, CPlaceLayer* layer, const char* name)
{
    T* object = static_cast<T*>(document.m_Document.CreateObjectOfKind(kind));
    object->m_Name = name;
    // Position -1 puts the objects in insertion order, which the kinds list of the first test
    // expects.
    document.m_Factory.InsertIntoLayer(object, layer, -1);
    return object;
}

// The modifier is built against its mesh and then registered through the factory, so the mesh's
// list of modifiers keeps the order of these calls.
CTestMeshModifier* AddModifier(SDocument& document, CPlaceMeshObject* mesh, int index, float value, SprSDK::CSprSprite* sprite)
{
    auto* modifier = new CTestMeshModifier(mesh);
    modifier->m_nIndex = index;
    modifier->m_fValue = value;
    modifier->m_pSprite = sprite;
    document.m_Factory.AddModifier(mesh, modifier);
    return modifier;
}

// Every kind, every property type, a parent, a camera of the view with its layers, an emitter, a
// mask, a closed group, a mesh with two modifiers, rulers (one transient) and strings.
void BuildEverything(SDocument& document)
{
    CPlaceDoc& doc = document.m_Document;
    // The document's own values come first and use shift 0. The layer "back" uses 1 and the sprite
    // uses 2, so a value read back into the wrong container shows up as a wrong shift.
    FillProperties(doc, doc.GetPropertyValues(), 0);
    SprSDK::CSprSprite* gem = document.AddSprite("spr/items.spr", "gem", 4);
    SprSDK::CSprSprite* wall = document.AddSprite("spr/room.spr", "wall", 1);
    // The Zelt file is registered in the document's library before the emitter is made from it in
    // the factory call further down.
    CZeltFile* fire = doc.GetZeltLibrary()->GetOrAddFile("zelt/fire.zelt");

    CPlaceLayer* back = doc.AddLayer();
    back->m_Name = "back";
    back->m_bSort = true;
    back->m_bFlagE = false;
    FillProperties(doc, back->GetPropertyValues(), 1);
    CPlaceLayer* front = doc.AddLayer();
    front->m_Name = "front";

    auto* sprite = Add<CPlaceSpriteObject>(document, KIND_SPRITE, back, "sprite");
    sprite->SetSprite(gem);
    sprite->SetFrame(3);
    sprite->m_bTileX = true;
    sprite->m_fTileX = 2.0f;
    sprite->m_fOffsetY = 0.25f;
    sprite->m_nBlendMode = CPlaceSpriteObject::BLEND_ADDITIVE;
    sprite->m_bListed = true;
    sprite->m_Color = Engine::CColor(1.0f, 1.0f, 1.0f, 0.0f);
    // The test expects a position x of 30 after reading, the midpoint of 10 and 50.
    sprite->GetRect().SetRect(10, 20, 50, 40);
    FillProperties(doc, sprite->GetPropertyValues(), 2);
    // The sprite-less kind carries only the opaque flag, which the read checks through IsOpaque.
    Add<CPlaceSpriteObject>(document, KIND_SPRITE_WITHOUT_SPRITE, back, "plain")->m_bOpaque = true;

    auto* spline = Add<CPlaceSplineObject>(document, KIND_SPLINE, back, "path");
    // Three knots on y = x², each in-handle 0.1 to the left. After RecomputeHandles the last
    // out-handle is expected at x 1.1, the in-handle 0.9 mirrored about 1.0.
    for (float x : {0.0f, 0.5f, 1.0f})
    {
        auto& knot = spline->GetSpline().AddKnot();
        knot.position = CVector3(x, x * x, 0);
        knot.inHandle = CVector3(x - 0.1f, x * x, 0);
        knot.inMode = 2;
    }
    spline->GetSpline().RecomputeHandles();

    auto* group = Add<CPlaceGroupObject>(document, KIND_GROUP, front, "group");
    group->m_bGroupOpen = false;
    auto* child = Add<CPlaceObject>(document, KIND_POINT, front, "child");
    // The child and the nested sprite move from the front layer into the group. They are therefore
    // absent from the layer's object list and from the kinds list when read.
    document.m_Factory.InsertIntoGroup(child, group, -1);
    auto* nested = Add<CPlaceSpriteObject>(document, KIND_SPRITE, front, "nested");
    nested->SetSprite(wall);
    document.m_Factory.InsertIntoGroup(nested, group, -1);
    // The transform parent lies in the other layer. The read must link it back to the read sprite,
    // not to the source object.
    child->SetTransformParent(sprite);

    auto* zelt = Add<CPlaceZeltObject>(document, KIND_ZELT, front, "fire");
    zelt->SetEmitter(document.m_Factory.CreateEmitter(fire, "flame"));
    zelt->GetEmitter()->m_TintColor = Engine::CColor(0.0f, 1.0f, 0.0f, 1.0f);
    zelt->m_bEmitFromMask = true;
    zelt->m_nEmitterLimit = 12;
    zelt->GetRect().m_Size = CVector3(10, 10, 0);
    // Three corners with linear handles form the one mask shape. The read expects GetShape() to
    // hold one entry after Rebuild.
    for (const CVector3& corner : {CVector3(0, 0, 0), CVector3(1, 0, 0), CVector3(0, 1, 0)})
    {
        auto& knot = zelt->CreateMask()->AddKnot();
        knot.position = knot.inHandle = knot.outHandle = corner;
        knot.inMode = knot.outMode = HANDLE_LINEAR;
    }
    zelt->Rebuild();

    auto* camera = Add<CPlaceCameraObject>(document, KIND_CAMERA, front, "camera");
    // The aspect 16:10 is expected back as 8:5, both terms divided by their common factor 2.
    camera->SetAspect(16, 10);
    // The camera lists the layers front-first, the reverse of document order. The read keeps that
    // order.
    camera->GetLayers() = {front, back};
    camera->m_fFieldOfView = 1.25f;
    doc.GetView().SetCamera(camera);
    doc.GetView().m_nValueC = 17;

    auto* mesh = Add<CPlaceMeshObject>(document, KIND_MESH, front, "mesh");
    mesh->m_nBlendMode = 2;
    // The first modifier points at "wall" and the second at "gem". The read checks the first's
    // sprite name and the second's value.
    AddModifier(document, mesh, 1, 10.0f, wall);
    AddModifier(document, mesh, 2, 20.0f, gem);

    doc.GetSnap().m_nStep = 25;
    doc.GetSnap().AddRuler()->m_fPosition = 120.0f;
    // The transient ruler is not expected back; only the ruler at 120 survives the round trip.
    CPlaceRuler* transient = doc.GetSnap().AddRuler();
    transient->m_bTransient = true;
    doc.GetStringList() = {CString("alpha"), CString("beta")};
}

// A scene whose one sub-scene holds the given wrappers; the links between scene, sub-scene and
// items are cut when it goes.
struct SScene
{
    SScene() : m_pScene(new Engine::Scene::CScene()) {}
    ~SScene()
    {
        // The items are cleared before DeleteAllReferences, so the scene lets go of the wrappers
        // before its own references are cut.
        m_pScene->ClearItems();
        m_pScene->DeleteAllReferences();
    }
    ref_ptr<Engine::Scene::CScene> m_pScene;
};

// The wrappers as the items of the scene written after the document.
Bytes WriteScene(const std::vector<CAnimatable*>& wrappers)
{
    SScene scene;
    // The one sub-scene named "objects" is the layout ReadScene expects. Any other count of
    // sub-scenes makes it return no wrappers.
    ref_ptr<Engine::Scene::CSubScene> subScene(new Engine::Scene::CSubScene());
    subScene->SetName("objects");
    scene.m_pScene->AddSubScene(subScene.Get());
    // Each wrapper's position in the sub-scene is its index in the list ReadScene returns.
    for (CAnimatable* wrapper : wrappers)
        subScene->AddAnimatable(wrapper);
    PlaceTest::CRawWriter writer;
    scene.m_pScene->SerializeScene(writer.Archive());
    // The wrappers stay with their objects.
    subScene->ClearItems();
    // The writer's bytes are taken after the sub-scene is emptied, so the written stream is
    // unaffected but the objects keep sole hold of the wrappers.
    return writer.Take();
}

// The scene read with the document published, as the place file reads it after the document; the
// items of its one sub-scene. The scene keeps them bound while it lives.
std::vector<ref_ptr<CAnimatable>> ReadScene(CPlaceDoc& document, const Bytes& bytes, SScene& scene)
{
    SprTest::CByteStream stream(bytes);
    // The `false` opens the archive for reading, as SDocument::Read does.
    Engine::CArchive archive(stream.File(), false);
    {
        // While this scope lives the read document is published, so wrappers read from the scene
        // can find their objects in it. Once the block closes, the first test expects
        // g_pLoadingPlaceDoc to be null again.
        CLoadingPlaceDocScope published(&document);
        scene.m_pScene->SerializeScene(archive);
    }
    // Every byte of the scene must be consumed. A wrapper reading too little or too much fails
    // here.
    EXPECT_EQ(stream.File().GetBytesLeft(), 0);
    std::vector<ref_ptr<CAnimatable>> wrappers;
    // A scene without exactly one sub-scene yields an empty list, so the size assertion in the
    // caller fails instead of an index going out of range.
    if (scene.m_pScene->GetSubAnimCount() != 1)
        return wrappers;
    Engine::Scene::CSubScene* subScene = scene.m_pScene->GetSubScene(0);
    for (int i = 0; i < subScene->GetSubAnimCount(); ++i)
        wrappers.push_back(subScene->GetSubAnim(i));
    return wrappers;
}

TEST(PlaceDocModel, EveryKindAndPropertyTypeWrittenAndReadBack)
{
    SDocument source;
    BuildEverything(source);
    CPlaceDoc& doc = source.m_Document;
    CPlaceSpriteObject* sprite = static_cast<CPlaceSpriteObject*>(doc.GetLayer(0)->GetObject(0));
    CPlaceObject* mesh = doc.GetLayer(1)->GetObject(3);
    const uint32_t spriteID = sprite->GetID();
    // The wrappers must exist before writing so WriteScene can place them in the scene. Writing
    // the document must not change the sprite's ID, which the next check confirms.
    sprite->CreateAnimatable();
    mesh->CreateAnimatable();
    const Bytes bytes = source.Write();
    EXPECT_EQ(sprite->GetID(), spriteID);
    // The wrappers go into a stream of their own, read only after the document, in the order
    // sprite then mesh.
    const Bytes wrappers = WriteScene({sprite->GetAnimatable().Get(), mesh->GetAnimatable().Get()});

    SDocument target;
    ASSERT_TRUE(target.Read(bytes));
    CPlaceDoc& read = target.m_Document;
    SScene scene;
    // The scene is read after the document and before ResolveAfterScene. The wrappers need the
    // published document, and resolving comes once they exist.
    const std::vector<ref_ptr<CAnimatable>> readWrappers = ReadScene(read, wrappers, scene);
    read.ResolveAfterScene();

    ExpectProperties(read.GetPropertyValues(), 0);
    ASSERT_EQ(read.GetLayerCount(), 2);
    CPlaceLayer* back = read.GetLayer(0);
    CPlaceLayer* front = read.GetLayer(1);
    EXPECT_STREQ(back->m_Name.GetString(), "back");
    EXPECT_TRUE(back->m_bSort);
    EXPECT_FALSE(back->m_bFlagE);
    ExpectProperties(back->GetPropertyValues(), 1);

    std::vector<int32_t> kinds;
    for (CPlaceLayer* layer : read.GetLayers())
        for (CPlaceObject* object : layer->GetObjects())
            kinds.push_back(object->GetKind());
    // Seven entries: back holds sprite, plain and path; front holds group, Zelt, camera and mesh.
    // The group's two children are not listed on the layer.
    EXPECT_EQ(kinds, (std::vector<int32_t>{KIND_SPRITE, KIND_SPRITE_WITHOUT_SPRITE, KIND_SPLINE, KIND_GROUP, KIND_ZELT, KIND_CAMERA, KIND_MESH}));

    auto* readSprite = static_cast<CPlaceSpriteObject*>(back->GetObject(0));
    EXPECT_EQ(readSprite->GetID(), spriteID);
    ASSERT_NE(readSprite->GetSprite(), nullptr);
    EXPECT_STREQ(readSprite->GetSprite()->GetName().GetString(), "gem");
    EXPECT_EQ(readSprite->GetFrame(), 3);
    EXPECT_TRUE(readSprite->m_bTileX);
    EXPECT_FLOAT_EQ(readSprite->m_fTileX, 2.0f);
    EXPECT_EQ(readSprite->m_nBlendMode, CPlaceSpriteObject::BLEND_ADDITIVE);
    EXPECT_TRUE(readSprite->m_bListed);
    EXPECT_FLOAT_EQ(readSprite->m_Color.a, 0.0f);
    // 30 is the midpoint of the rectangle's left 10 and right 50 set in BuildEverything.
    EXPECT_FLOAT_EQ(readSprite->GetRect().m_Position.x, 30.0f);
    ExpectProperties(readSprite->GetPropertyValues(), 2);
    EXPECT_TRUE(back->GetObject(1)->IsOpaque());

    auto* spline = static_cast<CPlaceSplineObject*>(back->GetObject(2));
    ASSERT_EQ(spline->GetSpline().GetKnotCount(), 3);
    // The last knot is at x 1.0 with its in-handle at 0.9, so its out-handle is expected at 1.1.
    EXPECT_FLOAT_EQ(spline->GetSpline().GetSpline().GetKnots()[2].outHandle.x, 1.1f);

    auto* group = static_cast<CPlaceGroupObject*>(front->GetObject(0));
    EXPECT_FALSE(group->m_bGroupOpen);
    ASSERT_EQ(group->GetChildCount(), 2);
    // The transform parent points at the object read in the other layer, found again by its kept
    // ID.
    EXPECT_EQ(group->GetChild(0)->GetTransformParent(), readSprite);
    EXPECT_STREQ(static_cast<CPlaceSpriteObject*>(group->GetChild(1))->GetSprite()->GetName().GetString(), "wall");

    auto* zelt = static_cast<CPlaceZeltObject*>(front->GetObject(1));
    ASSERT_NE(zelt->GetEmitter(), nullptr);
    EXPECT_STREQ(zelt->GetEmitter()->GetFile()->GetName().GetString(), "zelt/fire.zelt");
    EXPECT_STREQ(zelt->GetEmitter()->GetName().GetString(), "flame");
    EXPECT_EQ(zelt->GetEmitter()->m_TintColor, Engine::CColor(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(zelt->m_nEmitterLimit, 12);
    // One shape, from the three mask corners added before Rebuild.
    EXPECT_EQ(zelt->GetShape().GetCount(), 1);

    auto* camera = static_cast<CPlaceCameraObject*>(front->GetObject(2));
    EXPECT_EQ(read.GetView().GetCamera(), camera);
    EXPECT_EQ(read.GetView().m_nValueC, 17);
    // 16:10 reduced by their common factor 2.
    EXPECT_EQ(camera->GetAspectNumerator(), 8);
    EXPECT_EQ(camera->GetAspectDenominator(), 5);
    EXPECT_FLOAT_EQ(camera->m_fFieldOfView, 1.25f);
    EXPECT_TRUE(camera->m_bFlipY);
    EXPECT_EQ(camera->GetLayers(), (std::vector<CPlaceLayer*>{front, back}));

    auto* readMesh = static_cast<CPlaceMeshObject*>(front->GetObject(3));
    EXPECT_EQ(readMesh->m_nBlendMode, 2);
    // Both modifiers are read in the order they were added, each bound back to the read mesh.
    ASSERT_EQ(readMesh->GetModifiers().size(), 2u);
    auto* first = static_cast<CTestMeshModifier*>(readMesh->GetModifiers()[0]);
    auto* second = static_cast<CTestMeshModifier*>(readMesh->GetModifiers()[1]);
    EXPECT_EQ(first->m_nIndex, 1);
    EXPECT_FLOAT_EQ(second->m_fValue, 20.0f);
    EXPECT_STREQ(first->m_pSprite->GetName().GetString(), "wall");
    EXPECT_EQ(first->GetMeshObject(), readMesh);

    EXPECT_EQ(read.GetSnap().m_nStep, 25);
    // Two rulers were added but the transient one is not read back.
    ASSERT_EQ(read.GetSnap().GetRulers().size(), 1u);
    EXPECT_FLOAT_EQ(read.GetSnap().GetRulers()[0]->m_fPosition, 120.0f);
    EXPECT_EQ(read.GetStringList().size(), 2u);

    // The wrappers found their objects through the published document.
    ASSERT_EQ(readWrappers.size(), 2u);
    EXPECT_EQ(readSprite->GetAnimatable(), readWrappers[0]);
    EXPECT_EQ(static_cast<CSpriteWrapper*>(readWrappers[0].Get())->m_pTarget, static_cast<Engine::Scene::IAnimatableTarget*>(readSprite));
    EXPECT_EQ(readMesh->GetAnimatable(), readWrappers[1]);
    EXPECT_EQ(g_pLoadingPlaceDoc, nullptr);

    // Written again it has the same size (the declarations renumber their identifiers in name
    // order when read); read and written once more, the same bytes: IDs, values and order are kept.
    const Bytes again = target.Write();
    // Only the size is compared here, since identifiers may be renumbered on read. The third
    // document's exact byte match shows the form is stable from then on.
    EXPECT_EQ(again.size(), bytes.size());
    SDocument third;
    ASSERT_TRUE(third.Read(again));
    EXPECT_EQ(third.Write(), again);
    // Elements made after the read count on above the largest ID read.
    uint32_t largest = 0;
    // The largest ID is taken over the read layers only.
    for (CPlaceLayer* layer : read.GetLayers())
        largest = std::max(largest, layer->GetID());
    // Both a new object and a new layer must get an ID above it, so a new element does not reuse
    // an ID already read.
    EXPECT_GT(Add<CPlaceObject>(target, KIND_POINT, back, "new")->GetID(), largest);
    EXPECT_GT(read.AddLayer()->GetID(), largest);
}

TEST(PlaceDocModel, EnumeratesPropertyContainersInOrder)
{
    SDocument source;
    BuildEverything(source);
    struct SCounter : IPlaceCustomPropertyVisitor
    {
        // Records only how many values each visited container holds, so the order of the list
        // stands for the visiting order.
        void Visit(CCustomPropertyValues& values) override { m_Counts.push_back(values.GetCount()); }
        std::vector<int> m_Counts;
    } counter;
    // Only the layer "back" and the sprite were filled, so they are the two containers with 14
    // values. Every other container visited holds none.
    source.m_Document.EnumPropertyContainers(counter);
    // Layer back, its sprite, plain and path; layer front, the group, its two children, the Zelt
    // object, camera and mesh. The document's own values are not handed over.
    EXPECT_EQ(counter.m_Counts, (std::vector<int>{14, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(PlaceDocModel, MeshModifiersOrderedEnumeratedInvalidatedAndApplied)
{
    SDocument source;
    CPlaceLayer* layer = source.m_Document.AddLayer();
    auto* mesh = Add<CPlaceMeshObject>(source, KIND_MESH, layer, "mesh");
    SprSDK::CSprSprite* a = source.AddSprite("spr/a.spr", "a", 1);
    SprSDK::CSprSprite* b = source.AddSprite("spr/a.spr", "b", 1);
    AddModifier(source, mesh, 1, 10.0f, a);
    AddModifier(source, mesh, 2, 20.0f, nullptr);
    AddModifier(source, mesh, 3, 30.0f, b);
    Add<CPlaceMeshObject>(source, KIND_MESH, layer, "empty");
    const Bytes bytes = source.Write();

    // The static log is cleared so it holds only what this document's modifiers record.
    CTestMeshModifier::Log().clear();
    {
        SDocument target;
        ASSERT_TRUE(target.Read(bytes));
        auto* read = static_cast<CPlaceMeshObject*>(target.m_Document.GetLayer(0)->GetObject(0));
        ASSERT_EQ(read->GetModifiers().size(), 3u);
        EXPECT_TRUE(static_cast<CPlaceMeshObject*>(target.m_Document.GetLayer(0)->GetObject(1))->GetModifiers().empty());
        // The source's three modifiers are still alive beside the three read ones. After the block
        // closes, only the source's three remain.
        EXPECT_EQ(CTestMeshModifier::s_nAlive, 3 + 3);

        // The sprite references of the modifiers, in order, each with its modifier as container.
        struct SCollect : SprSDK::CSprSpriteVisitor
        {
            // Gets the sprite pointer by reference together with the container that holds it.
            void Visit(SprSDK::CSprSprite*& sprite, SprSDK::ISprSpritesContainer* container) override
            {
                m_Names.push_back(sprite->GetName().GetString());
                m_Containers.push_back(container);
            }
            std::vector<std::string> m_Names;
            std::vector<SprSDK::ISprSpritesContainer*> m_Containers;
        } collect;
        target.m_Document.EnumSprites(collect);
        // The second modifier has no sprite and is passed over, so only "a" and "b" are collected.
        EXPECT_EQ(collect.m_Names, (std::vector<std::string>{"a", "b"}));
        // Since the middle modifier was skipped, the second entry belongs to the third modifier,
        // index 2.
        EXPECT_EQ(collect.m_Containers[1], static_cast<SprSDK::ISprSpritesContainer*>(read->GetModifiers()[2]));
        // The layer was never named, so its name shows as empty quotes.
        EXPECT_STREQ(target.m_Document.DescribeSpriteUsers(read->GetModifiers()[0] ? static_cast<CTestMeshModifier*>(read->GetModifiers()[0])->m_pSprite : nullptr).GetString(),
                     "(Layer: '', Object: 'mesh')");

        // The mesh objects are set up before the modifiers are applied.
        target.m_Document.SetupMeshObjects();
        // A subset with a non-null bitmap marker is added before Rebuild. The test later expects
        // one subset with a null bitmap, so this subset does not survive the rebuild.
        read->GetMesh().m_Subsets.push_back(SPlaceMeshSubset{5, reinterpret_cast<AnimSDK::CAnimBitmap*>(&collect)});
        // The log below expects every modifier invalidated first, then all of them applied with
        // these two arguments, then the spline steps, each pass in modifier order.
        read->ApplyModifiers(0.0, 0.0);
        read->Rebuild();
        EXPECT_EQ(CTestMeshModifier::Log(),
                  (std::vector<std::string>{"1 invalidate", "2 invalidate", "3 invalidate", "1 apply 0.000000 0.000000",
                                            "2 apply 0.000000 0.000000", "3 apply 0.000000 0.000000", "1 spline", "2 spline",
                                            "3 spline"}));
        // The last modifier's mesh is what stays.
        ASSERT_EQ(read->GetMesh().m_Vertices.size(), 3u);
        // 30 is the third modifier's value. Each modifier replaces the mesh, so the last one's
        // result is what remains.
        EXPECT_FLOAT_EQ(read->GetMesh().m_Vertices[0].x, 30.0f);
        ASSERT_EQ(read->GetMesh().m_Subsets.size(), 1u);
        EXPECT_EQ(read->GetMesh().m_Subsets[0].m_pBitmap, nullptr);

        // Removing a modifier the mesh does not hold changes nothing.
        CTestMeshModifier stranger(read);
        // The stranger is bound to the read mesh but was never added, so the list keeps its three
        // entries.
        target.m_Factory.RemoveModifier(read, &stranger);
        EXPECT_EQ(read->GetModifiers().size(), 3u);
    }
    // Leaving the block destroys the read document and its three modifiers.
    EXPECT_EQ(CTestMeshModifier::s_nAlive, 3);
}

TEST(PlaceDocModel, AnimationTargetsHoldTheirWrappers)
{
    SDocument document;
    CPlaceLayer* layer = document.m_Document.AddLayer();
    auto* sprite = Add<CPlaceSpriteObject>(document, KIND_SPRITE, layer, "sprite");
    auto* point = Add<CPlaceObject>(document, KIND_POINT, layer, "point");
    auto* mesh = Add<CPlaceMeshObject>(document, KIND_MESH, layer, "mesh");
    CTestMeshModifier* modifier = AddModifier(document, mesh, 1, 1.0f, nullptr);

    // A kind whose wrapper class is not registered has none.
    point->CreateAnimatable();
    // A point has no registered wrapper class, so creating one leaves it without a wrapper.
    EXPECT_FALSE(point->GetAnimatable());

    sprite->CreateAnimatable();
    ref_ptr<CAnimatable> wrapper = sprite->GetAnimatable();
    ASSERT_TRUE(wrapper);
    // The wrapper class counts live instances; exactly one exists here.
    EXPECT_EQ(CSpriteWrapper::s_nAlive, 1);
    EXPECT_EQ(static_cast<CSpriteWrapper*>(wrapper.Get())->m_pTarget, static_cast<Engine::Scene::IAnimatableTarget*>(sprite));
    // The target and this test hold it.
    EXPECT_EQ(wrapper->GetRefCount(), 2);
    // A new one replaces it; the old one lives on through this test's reference only.
    sprite->CreateAnimatable();
    // The second call makes a fresh wrapper instead of reusing the first.
    EXPECT_NE(sprite->GetAnimatable(), wrapper);
    // The target dropped its reference to the old wrapper, leaving only the test's. The test then
    // moves its own reference to the new one.
    EXPECT_EQ(wrapper->GetRefCount(), 1);
    wrapper = sprite->GetAnimatable();

    // A modifier gets a wrapper only while its mesh object has a live one, and joins it through the
    // attach function.
    static std::vector<std::pair<CAnimatable*, CAnimatable*>> attached;
    // The list is static so the lambda needs no capture, and it is cleared in case the test runs
    // again.
    attached.clear();
    // The factory is called with the mesh's wrapper and the modifier's wrapper whenever a modifier
    // gets one.
    CPlaceBaseMeshModifier::SetAttachWrapperFunction([](CAnimatable* meshWrapper, CAnimatable* modifierWrapper) {
        attached.emplace_back(meshWrapper, modifierWrapper);
    });
    modifier->CreateAnimatable();
    // The mesh has no wrapper yet, so the modifier gets none and the attach function is not
    // called.
    EXPECT_FALSE(modifier->GetAnimatable());
    mesh->CreateAnimatable();
    modifier->CreateAnimatable();
    ASSERT_TRUE(modifier->GetAnimatable());
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0].first, mesh->GetAnimatable().Get());
    EXPECT_EQ(attached[0].second, modifier->GetAnimatable().Get());
    // The attach function is reset so later code does not call into this test's lambda.
    CPlaceBaseMeshModifier::SetAttachWrapperFunction(nullptr);

    // Destroying the object detaches the wrapper, which outlives it only through this test.
    document.m_Factory.DestroyObject(sprite);
    // Destroying the sprite clears the wrapper's target pointer rather than leaving it pointing at
    // a destroyed object.
    EXPECT_EQ(static_cast<CSpriteWrapper*>(wrapper.Get())->m_pTarget, nullptr);
    EXPECT_EQ(wrapper->GetRefCount(), 1);
    // Dropping the last reference destroys the wrapper, taking the live count to zero.
    wrapper = nullptr;
    EXPECT_EQ(CSpriteWrapper::s_nAlive, 0);
    // The mesh and its modifier take theirs with them.
    document.m_Factory.DestroyObject(mesh);
    // The mesh's wrapper and the modifier's wrapper have no outside references, so destroying the
    // mesh leaves none of either alive.
    EXPECT_EQ(CMeshWrapper::s_nAlive, 0);
    EXPECT_EQ(CModifierWrapper::s_nAlive, 0);
}

TEST(PlaceDocModel, ApplicationReferenceHoldsTheRegistry)
{
    // The cell holds the engine's type registry. Repeated calls return the same cell.
    Engine::Reflection::CTypeRegistry** cell = PlaceSDK::CPlaceApplicationReference::GetApplicationReference();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(*cell, &Engine::Reflection::GetTypeRegistry());
    EXPECT_EQ(PlaceSDK::CPlaceApplicationReference::GetApplicationReference(), cell);
    // The base mesh modifier is registered by this full name, as the reflection lookup finds it.
    EXPECT_NE((*cell)->FindTypeByName("PlaceSDK::CPlaceBaseMeshModifier"), nullptr);
}

} // namespace
