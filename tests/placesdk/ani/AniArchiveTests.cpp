// The wrappers in scene archives: written with their objects' IDs and chunks and read back bound
// to the objects of the document being loaded; the older form, references met twice, the
// refusals; the mesh wrapper's modifier list and sub-anims; wrappers outliving their objects.
#include "AniTestSupport.h"

#include "engine/scene/Controller.h"
#include "engine/scene/ReferenceTarget.h"
#include "placesdk/PlaceException.h"
#include "placesdk/PlaceZeltObject.h"

#include <gtest/gtest.h>

namespace AniTest
{
namespace
{

using PlaceTest::CModifierWrapper;
using PlaceTest::CRawWriter;
using PlaceTest::CTestMeshModifier;
using PlaceTest::ThrownMessage;
using namespace PlaceSDK;

TEST(AniArchive, WrappersRoundTripBoundToTheReadDocument)
{
    SLayout source;
    CPlaceSpriteObject* sprite = source.Sprite(4);
    CPlaceZeltObject* zelt = source.Add<CPlaceZeltObject>(KIND_ZELT, "zelt");
    CPlaceMeshObject* mesh = source.Add<CPlaceMeshObject>(KIND_MESH, "mesh");
    CPlaceObject* point = source.Add(KIND_POINT, "point");
    for (int i = 0; i < 3; ++i)
        source.AddModifier(mesh, i);
    for (CPlaceObject* object : source.m_pLayer->GetObjects())
        object->CreateAnimatable();
    // Only the second modifier has a wrapper, which joins the mesh wrapper's list.
    mesh->GetModifiers()[1]->CreateAnimatable();
    auto* spriteWrapper = static_cast<CAniSpriteObject*>(sprite->GetAnimatable().Get());
    // Both flags are set to false so the round trip shows that the sprite wrapper stores them.
    spriteWrapper->m_bFrameInPercent = false;
    spriteWrapper->m_bClampFrame = false;
    // The document and the wrappers are written to separate streams. The target reads the document
    // first, so that reading the wrappers can find its objects by ID.
    const Bytes document = source.Write();
    const Bytes scene = WriteWrappers({sprite->GetAnimatable().Get(), zelt->GetAnimatable().Get(),
                                       mesh->GetAnimatable().Get(), point->GetAnimatable().Get()});

    SLayout target;
    ASSERT_TRUE(target.Read(document));
    int64_t left = -1;
    // left receives the number of unread bytes after reading, so 0 means the four wrappers used
    // the whole stream.
    const std::vector<ref_ptr<CAnimatable>> read = ReadWrappers(scene, 4, &target.m_Document, SCENE_VERSION, &left);
    EXPECT_EQ(left, 0);
    CPlaceLayer* layer = target.m_Document.GetLayer(0);
    ASSERT_EQ(layer->GetObjectCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        auto* wrapper = dynamic_cast<CAniPlaceBaseObject*>(read[size_t(i)].Get());
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(wrapper->GetPlaceObject(), layer->GetObject(i));
        EXPECT_EQ(layer->GetObject(i)->GetAnimatable(), read[size_t(i)]);
    }
    EXPECT_NE(dynamic_cast<CAniZeltObject*>(read[1].Get()), nullptr);
    EXPECT_NE(dynamic_cast<CAniPointObject*>(read[3].Get()), nullptr);
    auto* readSprite = static_cast<CAniSpriteObject*>(read[0].Get());
    EXPECT_FALSE(readSprite->m_bFrameInPercent);
    EXPECT_FALSE(readSprite->m_bClampFrame);

    // The mesh wrapper's list brought the modifier's wrapper and gave it to that modifier.
    auto* readMesh = static_cast<CAniMeshObject*>(read[2].Get());
    auto* meshObject = static_cast<CPlaceMeshObject*>(layer->GetObject(2));
    CAniMeshModifierList* list = readMesh->GetModifierList();
    // The list has one sub-anim slot per modifier (3), but only modifier 1 has a wrapper. Its only
    // reference, at index 0, is that wrapper.
    ASSERT_EQ(list->GetSubAnimCount(), 3);
    EXPECT_FALSE(list->GetSubAnim(0));
    ref_ptr<CAnimatable> modifierWrapper = list->GetSubAnim(1);
    ASSERT_NE(dynamic_cast<CModifierWrapper*>(modifierWrapper.Get()), nullptr);
    EXPECT_EQ(meshObject->GetModifiers()[1]->GetAnimatable(), modifierWrapper);
    EXPECT_EQ(list->GetReference(0), modifierWrapper);
    EXPECT_FALSE(list->GetSubAnim(2));
}

TEST(AniArchive, ListStoresOnlyModifiersWithWrappers)
{
    SLayout layout;
    CPlaceMeshObject* mesh = nullptr;
    auto* wrapper = layout.Wrapped<CAniMeshObject>(KIND_MESH, &mesh);
    for (int i = 0; i < 3; ++i)
        layout.AddModifier(mesh, i);
    // A modifier's new wrapper joins the list as its reference.
    mesh->GetModifiers()[1]->CreateAnimatable();
    EXPECT_EQ(wrapper->GetModifierList()->GetReference(0), mesh->GetModifiers()[1]->GetAnimatable());
    const Bytes bytes = WriteWrappers({wrapper->GetModifierList()});
    SprTest::CByteStream stream(bytes);
    Engine::CArchive archive(stream.File(), false);
    // The list stores its count of wrapped modifiers (1), then each one's modifier index (1), then
    // the wrapper's reference, which begins with its class name.
    EXPECT_EQ(archive.ReadDWord(), 1u);
    EXPECT_EQ(archive.ReadDWord(), 1u);
    Engine::CString name;
    archive.ReadString(name);
    EXPECT_STREQ(name.GetString(), "PlaceTest::CModifierWrapper");

    // Sub-anims of the list: the modifiers, named by their class; none takes a controller.
    CAniMeshModifierList* list = wrapper->GetModifierList();
    EXPECT_STREQ(list->GetName().GetString(), "Modifiers");
    EXPECT_STREQ(list->GetSubAnimName(1).GetString(), "CTestMeshModifier");
    EXPECT_EQ(list->GetSubAnimInfo(1), nullptr);
    EXPECT_EQ(list->GetSubAnimValueType(1), nullptr);
}

TEST(AniArchive, MeshWrapperSubAnims)
{
    SLayout layout;
    CPlaceMeshObject* mesh = nullptr;
    auto* wrapper = layout.Wrapped<CAniMeshObject>(KIND_MESH, &mesh);
    // The mesh wrapper's 10 bindings come first. The modifier list is added as sub-anim 10, giving
    // 11 sub-anims.
    ASSERT_EQ(wrapper->GetBindingCount(), 10);
    EXPECT_EQ(wrapper->GetSubAnimCount(), 11);
    EXPECT_STREQ(wrapper->GetSubAnimName(10).GetString(), "ModifierList");
    EXPECT_EQ(wrapper->GetSubAnim(10).Get(), wrapper->GetModifierList());
    EXPECT_EQ(wrapper->GetSubAnimInfo(10), nullptr);
    EXPECT_EQ(wrapper->GetSubAnimValueType(10), nullptr);
    EXPECT_EQ(wrapper->FindAnySubAnimByName("ModifierList"), 10);

    // A controller at the list's index is dropped; the list's own controllers too.
    Engine::Reflection::CTypeInfo* type = Engine::Scene::CClassDir::FindClass("Engine::Scene::CLinearFloatCtrl");
    ASSERT_NE(type, nullptr);
    ref_ptr<CAnimatable> controller = Engine::Scene::CClassDir::CreateObject(type, nullptr);
    auto* asController = dynamic_cast<Engine::Scene::CController*>(controller.Get());
    // Setting a controller at the list's index has no effect, and the list's own SetSubController
    // has none either.
    wrapper->SetSubController(asController, 10);
    EXPECT_FALSE(wrapper->GetSubController(10));
    wrapper->GetModifierList()->SetSubController(asController, 0);
    EXPECT_FALSE(wrapper->GetModifierList()->GetSubController(0));
    // Clears the controller's references so it can go when the last ref_ptr is released.
    controller->DeleteAllReferences();

    // A list whose owner wraps no mesh object has no sub-anims and stores none.
    ref_ptr<CAnimatable> unbound(new CAniMeshObject(nullptr));
    CAniMeshModifierList* unboundList = static_cast<CAniMeshObject*>(unbound.Get())->GetModifierList();
    EXPECT_EQ(unboundList->GetSubAnimCount(), 0);
    // An unbound list writes only its count of zero, which is four zero bytes.
    EXPECT_EQ(WriteWrappers({unboundList}), (Bytes{0, 0, 0, 0}));
    Release(unbound);
}

// The stream of one wrapper in the form before scene version 261: its reference header, the ID
// chunk and the chunk of its kind.
Bytes OldWrapper(const char* className, uint32_t objectID, uint32_t kindChunk = 0, uint32_t flags = 0)
{
    CRawWriter writer;
    writer.String(className);
    // 5000 is the serial ID of this reference in the stream. Another reference with the same
    // serial ID would be read as the same object, which is why a later test changes one byte of
    // it.
    writer.DWord(5000);
    writer.ChunkHeader(CAniPlaceBaseObject::CHUNK_OBJECT_ID, 257, 4);
    writer.DWord(objectID);
    if (kindChunk)
    {
        writer.ChunkHeader(kindChunk, 258, 4);
        writer.DWord(flags);
    }
    return writer.Take();
}

TEST(AniArchive, OlderFormHoldsOnlyTheIdChunk)
{
    SLayout layout;
    auto* sprite = layout.Sprite(4);
    // The wrapper finds its object through the document's ID map, so the object has to be mapped
    // first.
    layout.m_Document.MapObjectID(sprite->GetID(), sprite);
    int64_t left = -1;
    std::vector<ref_ptr<CAnimatable>> read = ReadWrappers(
        OldWrapper("CAniSpriteObject", sprite->GetID(), CAniSpriteObject::CHUNK_SPRITE, 3), 1, &layout.m_Document, 260, &left);
    EXPECT_EQ(left, 0);
    auto* wrapper = dynamic_cast<CAniSpriteObject*>(read[0].Get());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->GetSpriteObject(), sprite);
    EXPECT_TRUE(wrapper->m_bFrameInPercent);
    EXPECT_FALSE(wrapper->m_bClampFrame);

    // A mesh wrapper of that form reads no list entries; ID 0 leaves it unbound, with no document.
    read = ReadWrappers(OldWrapper("CAniMeshObject", 0), 1, nullptr, 260, &left);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(static_cast<CAniMeshObject*>(read[0].Get())->GetTarget(), nullptr);
    Release(read[0]);
}

TEST(AniArchive, SecondReferenceWritesOnlyTheHeader)
{
    SLayout layout;
    auto* wrapper = layout.Wrapped<CAniPointObject>(KIND_POINT);
    const Bytes once = WriteWrappers({wrapper});
    const Bytes twice = WriteWrappers({wrapper, wrapper});
    // One byte of length, the class name, the u32 serial ID.
    EXPECT_EQ(twice.size(), once.size() + 1 + std::string("CAniPointObject").size() + 4);
    EXPECT_TRUE(std::equal(once.begin(), once.end(), twice.begin()));

    // Unbound, it stores the ID 0, and reads back unbound.
    ref_ptr<CAnimatable> unbound(new CAniPointObject(nullptr));
    // A wrapper with no object writes ID 0 and reads back as an unbound wrapper of the same class.
    const std::vector<ref_ptr<CAnimatable>> read = ReadWrappers(WriteWrappers({unbound.Get()}), 1, nullptr);
    ASSERT_NE(dynamic_cast<CAniPointObject*>(read[0].Get()), nullptr);
    EXPECT_EQ(static_cast<CAniPointObject*>(read[0].Get())->GetTarget(), nullptr);
}

TEST(AniArchive, RefusedStreams)
{
    SLayout layout;
    auto* sprite = layout.Sprite(4);
    auto* bare = layout.Add<CPlaceSpriteObject>(KIND_SPRITE, "bare");
    auto* mesh = layout.Add<CPlaceMeshObject>(KIND_MESH, "mesh");
    auto* point = layout.Add(KIND_POINT, "point");
    auto* zelt = layout.Add<CPlaceZeltObject>(KIND_ZELT, "zelt");
    auto* camera = layout.Add(KIND_CAMERA, "camera");
    for (CPlaceObject* object : layout.m_pLayer->GetObjects())
        layout.m_Document.MapObjectID(object->GetID(), object);
    auto refused = [](uint32_t id, const char* wrapper) {
        return "Object with ID '" + std::to_string(id) + "' can't be animated by '" + wrapper + "'";
    };
    Bytes shortID = OldWrapper("CAniPointObject", 1);
    // Cutting two bytes leaves only 2 of the object ID's 4 bytes to read.
    shortID.resize(shortID.size() - 2);
    struct SCase
    {
        const char* m_Name;
        Bytes m_Bytes;
        bool m_bDocument;
        std::string m_Message;
    };
    const SCase cases[] = {
        {"unknown ID", OldWrapper("CAniPointObject", 999), true, "Can't find object by ID : '999'"},
        {"no document", OldWrapper("CAniPointObject", point->GetID()), false,
         "Can't find object by ID : '" + std::to_string(point->GetID()) + "'"},
        {"sprite chunk", OldWrapper("CAniSpriteObject", sprite->GetID(), 0x5051), true, "Invalid chunk"},
        {"Zelt chunk", OldWrapper("CAniZeltObject", zelt->GetID(), 0x5050), true, "Invalid chunk"},
        {"sprite on a mesh", OldWrapper("CAniSpriteObject", mesh->GetID(), 0x5050), true,
         refused(mesh->GetID(), "CAniSpriteObject")},
        {"Zelt on a sprite", OldWrapper("CAniZeltObject", sprite->GetID(), 0xACDC), true, refused(sprite->GetID(), "CAniZeltObject")},
        {"camera on a point", OldWrapper("CAniCameraObject", point->GetID()), true, refused(point->GetID(), "CAniCameraObject")},
        {"short ID", shortID, true,
         "Archive serialization error: Cannot read 4 bytes, 2 readed"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        auto read = [&] { ReadWrappers(c.m_Bytes, 1, c.m_bDocument ? &layout.m_Document : nullptr, 260); };
        EXPECT_EQ(ThrownMessage(read), c.m_Message);
        // The lookups and refusals of objects are the place SDK's exceptions.
        const bool byID = c.m_Message.find("ID") != std::string::npos;
        EXPECT_EQ(ThrownMessage<CPlaceException>(read) == c.m_Message, byID);
    }
    // Refused objects are not bound; a wrong chunk after the ID leaves what was read bound.
    EXPECT_EQ(point->GetAnimatable(), nullptr);
    EXPECT_EQ(mesh->GetAnimatable(), nullptr);
    EXPECT_NE(dynamic_cast<CAniSpriteObject*>(sprite->GetAnimatable().Get()), nullptr);

    // Accepted: a sprite object without a sprite for the sprite wrapper; any object for the others.
    const struct
    {
        const char* m_Class;
        CPlaceObject* m_pObject;
        uint32_t m_nChunk;
    } accepted[] = {{"CAniSpriteObject", bare, 0x5050}, {"CAniPlaceObject", camera, 0}, {"CAniMeshObject", point, 0},
                    {"CAniCameraObject", camera, 0}, {"CAniZeltObject", zelt, 0xACDC}};
    // Each accepted read binds the new wrapper to its object as that object's animatable.
    for (const auto& a : accepted)
    {
        SCOPED_TRACE(a.m_Class);
        std::vector<ref_ptr<CAnimatable>> read = ReadWrappers(OldWrapper(a.m_Class, a.m_pObject->GetID(), a.m_nChunk), 1,
                                                              &layout.m_Document, 260);
        EXPECT_EQ(a.m_pObject->GetAnimatable(), read[0]);
    }
}

TEST(AniArchive, ASecondWrapperOfAnObjectLeavesTheFirstUnbound)
{
    SLayout layout;
    auto* point = layout.Add(KIND_POINT, "point");
    layout.m_Document.MapObjectID(point->GetID(), point);
    CRawWriter twice;
    twice.Raw(OldWrapper("CAniPointObject", point->GetID()));
    Bytes second = OldWrapper("CAniPointObject", point->GetID());
    // This is the first byte of the serial ID, after the length byte and the class name. Changing
    // it makes the second reference a new wrapper rather than a repeat of the first.
    second[1 + std::string("CAniPointObject").size()] = 0x89; // another serial ID
    twice.Raw(second);
    std::vector<ref_ptr<CAnimatable>> read = ReadWrappers(twice.Take(), 2, &layout.m_Document, 260);
    ASSERT_NE(read[0], read[1]);
    auto* first = static_cast<CAniPointObject*>(read[0].Get());
    auto* taker = static_cast<CAniPointObject*>(read[1].Get());
    // The later wrapper takes the object, and the earlier one is left with no target.
    EXPECT_EQ(point->GetAnimatable(), read[1]);
    EXPECT_EQ(taker->GetPlaceObject(), point);
    EXPECT_EQ(first->GetTarget(), nullptr);
    // The object goes; neither wrapper points to it, and driving them writes nowhere.
    layout.m_Factory.DestroyObject(point);
    EXPECT_EQ(taker->GetTarget(), nullptr);
    first->SetPosition(Engine::Geometry::CVector2(1, 2));
    taker->SetPosition(Engine::Geometry::CVector2(1, 2));
}

TEST(AniArchive, ListRefusesEntriesWithoutTheirModifier)
{
    SLayout layout;
    CPlaceMeshObject* mesh = nullptr;
    auto* wrapper = layout.Wrapped<CAniMeshObject>(KIND_MESH, &mesh);
    layout.AddModifier(mesh, 0);
    auto entry = [](uint32_t index) {
        CRawWriter writer;
        // Each entry holds a count of 1, the modifier index, the wrapper's class name and the
        // serial ID 6000.
        writer.DWord(1);
        writer.DWord(index);
        writer.String("PlaceTest::CModifierWrapper");
        writer.DWord(6000);
        return writer.Take();
    };
    auto read = [](CAnimatable* list, const Bytes& bytes) {
        return ThrownMessage([&] {
            SprTest::CByteStream stream(bytes);
            Engine::CArchive archive(stream.File(), false);
            Engine::Scene::CClassDir::CArchiveScope scope;
            list->Serialize(archive, SCENE_VERSION);
        });
    };
    // Index 1 is past the mesh's single modifier. 0xFFFFFFFF appears in the message as an unsigned
    // number, and an unbound list has 0 modifiers.
    EXPECT_EQ(read(wrapper->GetModifierList(), entry(1)), "CAniMeshModifierList::Serialize(...) : FAILED : No modifier 1 of 1 to animate");
    EXPECT_EQ(read(wrapper->GetModifierList(), entry(0xFFFFFFFF)),
              "CAniMeshModifierList::Serialize(...) : FAILED : No modifier 4294967295 of 1 to animate");
    ref_ptr<CAnimatable> unbound(new CAniMeshObject(nullptr));
    EXPECT_EQ(read(static_cast<CAniMeshObject*>(unbound.Get())->GetModifierList(), entry(0)),
              "CAniMeshModifierList::Serialize(...) : FAILED : No modifier 0 of 0 to animate");
    Release(unbound);
    // After these refusals, no modifier wrapper is left alive.
    EXPECT_EQ(CModifierWrapper::s_nAlive, 0);
}

TEST(AniArchive, DestroyedObjectLeavesItsWrapperWithoutBindingsOrTarget)
{
    SLayout layout;
    CPlaceMeshObject* mesh = nullptr;
    auto* meshWrapper = layout.Wrapped<CAniMeshObject>(KIND_MESH, &mesh);
    layout.AddModifier(mesh, 0)->CreateAnimatable();
    CPlaceObject* sprite = nullptr;
    auto* spriteWrapper = layout.Wrapped<CAniSpriteObject>(KIND_SPRITE, &sprite);
    // Held as a scene would hold them.
    ref_ptr<CAnimatable> heldMesh(meshWrapper), heldSprite(spriteWrapper);
    EXPECT_EQ(CModifierWrapper::s_nAlive, 1);
    // Destroying the objects strips the wrappers of their target, bindings and references. The
    // modifier's wrapper goes with the mesh, but the ref_ptrs keep the object wrappers alive.
    layout.m_Factory.DestroyObject(sprite);
    layout.m_Factory.DestroyObject(mesh);
    for (CAniPlaceBaseObject* wrapper : {static_cast<CAniPlaceBaseObject*>(meshWrapper), static_cast<CAniPlaceBaseObject*>(spriteWrapper)})
    {
        EXPECT_EQ(wrapper->GetTarget(), nullptr);
        EXPECT_EQ(wrapper->GetBindingCount(), 0);
        EXPECT_EQ(wrapper->GetReferenceCount(), 0);
    }
    // The ref_ptr held here is the mesh wrapper's only remaining reference.
    EXPECT_EQ(heldMesh->GetRefCount(), 1);
    EXPECT_EQ(CModifierWrapper::s_nAlive, 0);
    // Driving them does nothing.
    heldSprite->SetTime(1.0);
    heldMesh->SetTime(1.0);
}

} // namespace
} // namespace AniTest
