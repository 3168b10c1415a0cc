// The wrappers of mesh modifiers and morph targets: their percent properties, the morph wrapper's
// sub-anims, wrappers made while the mesh wrapper lives and joined below it, wrappers outliving
// their modifiers, and the entries of the list and of the morph wrapper in scene archives.
#include "AniTestSupport.h"

#include "engine/scene/Controller.h"
#include "engine/scene/FloatControllers.h"
#include "engine/scene/ReferenceTarget.h"
#include "placesdk/ani/AniMeshModifiers.h"

#include <gtest/gtest.h>

namespace AniTest
{
namespace
{

using PlaceTest::CRawWriter;
using PlaceTest::ThrownMessage;
using namespace PlaceSDK;

// A mesh object with its live wrapper and modifiers of the given classes, each with its wrapper.
struct SWrappedMesh
{
    SWrappedMesh()
    {
        // Wrapped fills m_pMesh with the new mesh object and returns its wrapper; m_Held keeps a
        // counted reference to that wrapper for as long as the struct lives, and the destructor
        // passes it to Release.
        m_pWrapper = m_Layout.Wrapped<CAniMeshObject>(KIND_MESH, &m_pMesh, "mesh");
        m_Held = m_pWrapper;
    }
    ~SWrappedMesh() { Release(m_Held); }

    template <class M>
    M* Add()
    {
        // The modifier joins the mesh through the factory before CreateAnimatable, so its wrapper
        // is made while the mesh already lists it and the mesh wrapper is live;
        // WrappersJoinOnlyALiveMeshWrapper shows that without a mesh wrapper no modifier wrapper
        // is made.
        M* modifier = new M(m_pMesh);
        m_Layout.m_Factory.AddModifier(m_pMesh, modifier);
        modifier->CreateAnimatable();
        return modifier;
    }

    SLayout m_Layout;
    CPlaceMeshObject* m_pMesh = nullptr;
    CAniMeshObject* m_pWrapper = nullptr;
    ref_ptr<CAnimatable> m_Held;
};

using PlaceTest::CListener;

template <class W>
W* WrapperOf(CPlaceAnimatableTarget* target)
{
    // dynamic_cast yields null when the target has no wrapper or a wrapper of another class, which
    // is why callers assert on the result before using it.
    return dynamic_cast<W*>(target->GetAnimatable().Get());
}

TEST(AniMeshModifiers, PercentPropertiesStoreFractions)
{
    SWrappedMesh mesh;
    auto* ray = mesh.Add<CPlaceMeshSplineRayModifier>();
    auto* highlight = mesh.Add<CPlaceMeshSplineHighlightModifier>();
    auto* morph = mesh.Add<CPlaceMeshMorphModifier>();
    CPlaceMeshMorphModifier::CMorphTarget* target = morph->AddTarget();
    target->CreateAnimatable();
    auto* rayWrapper = WrapperOf<CAniMeshSplineRayModifier>(ray);
    auto* highlightWrapper = WrapperOf<CAniMeshSplineHighlightModifier>(highlight);
    auto* targetWrapper = WrapperOf<CAniMeshMorphModifierTarget>(target);
    ASSERT_NE(rayWrapper, nullptr);
    ASSERT_NE(highlightWrapper, nullptr);
    ASSERT_NE(targetWrapper, nullptr);

    struct SCase
    {
        // Each case sets the wrapper property to m_fPercent, expects m_fStored in the modifier's
        // own field and m_fReadBack from the wrapper's getter; for example Weight 50 is stored as
        // 0.5 and reads back as 50.
        const char* m_Name;
        std::function<void(float)> m_Set;
        std::function<float()> m_Field;
        std::function<float()> m_Get;
        float m_fPercent;
        float m_fStored;
        float m_fReadBack;
    };
    const SCase cases[] = {
        {"morph target Weight", [&](float v) { targetWrapper->SetWeight(v); }, [&] { return target->m_fWeight; },
         [&] { return targetWrapper->GetWeight(); }, 50.0f, 0.5f, 50.0f},
        {"ray Length", [&](float v) { rayWrapper->SetLength(v); }, [&] { return ray->GetLength(); },
         [&] { return rayWrapper->GetLength(); }, 150.0f, 1.5f, 150.0f},
        // The product with the float 0.01 rounded to float does not come back as it went in.
        {"ray Offset", [&](float v) { rayWrapper->SetOffset(v); }, [&] { return ray->GetOffset(); },
         [&] { return rayWrapper->GetOffset(); }, -20.0f, -0.199999988f, -19.999998f},
        {"ray Width", [&](float v) { rayWrapper->SetWidth(v); }, [&] { return ray->GetWidth(); },
         [&] { return rayWrapper->GetWidth(); }, 4.0f, 0.04f, 4.0f},
        {"highlight Length", [&](float v) { highlightWrapper->SetLength(v); }, [&] { return highlight->GetLength(); },
         [&] { return highlightWrapper->GetLength(); }, 25.0f, 0.25f, 25.0f},
        {"highlight Offset", [&](float v) { highlightWrapper->SetOffset(v); }, [&] { return highlight->GetOffset(); },
         [&] { return highlightWrapper->GetOffset(); }, 90.0f, 0.9f, 90.0f},
    };
    for (const SCase& c : cases)
    {
        // SCOPED_TRACE adds the case name to any failure inside this iteration, since all rows
        // share the same two checks.
        SCOPED_TRACE(c.m_Name);
        c.m_Set(c.m_fPercent);
        // Both checks compare through Bits, so each expected value must match exactly, rounding
        // included, as the Offset row with -0.199999988 and -19.999998 shows.
        EXPECT_EQ(Bits(c.m_Field()), Bits(c.m_fStored));
        EXPECT_EQ(Bits(c.m_Get()), Bits(c.m_fReadBack));
    }
    // Setting a parameter leaves the mesh as it is.
    EXPECT_TRUE(mesh.m_pMesh->GetMesh().m_Vertices.empty());

    // The bindings: one per property; the morph modifier's own wrapper has none.
    EXPECT_EQ(targetWrapper->GetBindingCount(), 1);
    // The morph target's single binding is named Weight, matching its one row in the table.
    EXPECT_STREQ(targetWrapper->GetSubAnimName(0).GetString(), "Weight");
    // Three bindings for Length, Offset and Width, and two for the highlight's Length and Offset,
    // one per percent row above.
    EXPECT_EQ(rayWrapper->GetBindingCount(), 3);
    EXPECT_EQ(highlightWrapper->GetBindingCount(), 2);
    EXPECT_EQ(WrapperOf<CAniMeshMorphModifier>(morph)->GetBindingCount(), 0);
}

TEST(AniMeshModifiers, MorphWrapperListsItsTargets)
{
    SWrappedMesh mesh;
    auto* morph = mesh.Add<CPlaceMeshMorphModifier>();
    auto* wrapper = WrapperOf<CAniMeshMorphModifier>(morph);
    ASSERT_NE(wrapper, nullptr);
    // A morph wrapper with no targets has no sub-anims; its count follows the modifier's target
    // list.
    EXPECT_EQ(wrapper->GetSubAnimCount(), 0);

    ref_ptr<CListener> listener(new CListener);
    // The listener holds the morph wrapper as its reference 0, so it hears the messages the
    // wrapper sends while targets are added.
    ASSERT_TRUE(listener->AddReference(wrapper, 0));
    // This target never gets a wrapper, yet it still takes sub-anim slot 0, which reads back as
    // null.
    morph->AddTarget();
    morph->AddTarget()->CreateAnimatable();
    ASSERT_EQ(wrapper->GetSubAnimCount(), 2);
    EXPECT_FALSE(wrapper->GetSubAnim(0));
    EXPECT_EQ(wrapper->GetSubAnim(1), morph->GetTargets()[1]->GetAnimatable());
    // Reference 0 is the second target's wrapper, not slot 0's missing one, so references and
    // sub-anim indices differ here.
    EXPECT_EQ(wrapper->GetReference(0), morph->GetTargets()[1]->GetAnimatable());
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_STREQ(wrapper->GetSubAnimName(i).GetString(), ("Target " + std::to_string(i)).c_str());
        EXPECT_EQ(wrapper->GetSubAnimValueType(i), Engine::Reflection::TypeOf<float>());
    }
    // Added twice (each target), attached once.
    EXPECT_EQ(listener->m_Heard, (std::vector<int>{Engine::Scene::REFMSG_ADDED, Engine::Scene::REFMSG_ADDED,
                                                   Engine::Scene::REFMSG_ADDED}));
    listener->DeleteAllReferences();

    // Controllers handed to the morph wrapper or to the list are dropped.
    for (CAnimatable* holder : {static_cast<CAnimatable*>(wrapper), static_cast<CAnimatable*>(mesh.m_pWrapper->GetModifierList())})
    {
        ref_ptr<Engine::Scene::CController> controller(new Engine::Scene::CConstFloatController());
        // The count is taken before the call; an unchanged count afterwards shows the holder took
        // no reference to the controller.
        const int references = controller->GetRefCount();
        holder->SetSubController(controller.Get(), 0);
        EXPECT_FALSE(holder->GetSubController(0));
        EXPECT_EQ(controller->GetRefCount(), references);
        // Drops the controller's own references before the ref_ptr releases it.
        controller->DeleteAllReferences();
    }
}

TEST(AniMeshModifiers, WrappersJoinOnlyALiveMeshWrapper)
{
    // Without a mesh wrapper nothing is made.
    SLayout layout;
    auto* bare = layout.Add<CPlaceMeshObject>(KIND_MESH);
    // The bare mesh was added without a wrapper, so the modifier's CreateAnimatable has no mesh
    // wrapper to join and leaves GetAnimatable empty.
    auto* lone = new CPlaceMeshSplineRayModifier(bare);
    layout.m_Factory.AddModifier(bare, lone);
    lone->CreateAnimatable();
    EXPECT_FALSE(lone->GetAnimatable());

    SWrappedMesh mesh;
    ref_ptr<CListener> listener(new CListener);
    CAniMeshModifierList* list = mesh.m_pWrapper->GetModifierList();
    // Listening on the list checks that adding a modifier wrapper sends exactly one ADDED message.
    ASSERT_TRUE(listener->AddReference(list, 0));
    auto* ray = mesh.Add<CPlaceMeshSplineRayModifier>();
    ref_ptr<CAnimatable> wrapper = ray->GetAnimatable();
    ASSERT_NE(dynamic_cast<CAniMeshSplineRayModifier*>(wrapper.Get()), nullptr);
    EXPECT_EQ(list->GetSubAnim(0), wrapper);
    // The list names each sub-anim after the modifier's class name.
    EXPECT_STREQ(list->GetSubAnimName(0).GetString(), "CPlaceMeshSplineRayModifier");
    EXPECT_EQ(list->GetReference(0), wrapper);
    EXPECT_EQ(listener->m_Heard, (std::vector<int>{Engine::Scene::REFMSG_ADDED}));
    listener->DeleteAllReferences();

    // A destroyed modifier leaves its wrapper targetless, without bindings or sub-anims.
    auto* morph = mesh.Add<CPlaceMeshMorphModifier>();
    morph->AddTarget()->CreateAnimatable();
    ref_ptr<CAnimatable> morphWrapper = morph->GetAnimatable();
    // Destroying the mesh object takes its modifiers with it, while both ref_ptrs keep the
    // wrappers alive to be checked.
    mesh.m_Layout.m_Factory.DestroyObject(mesh.m_pMesh);
    for (CAnimatable* held : {wrapper.Get(), morphWrapper.Get()})
    {
        // static_cast to the common base is valid because both held wrappers are modifier
        // wrappers.
        auto* modifierWrapper = static_cast<CAniMeshBaseModifier*>(held);
        EXPECT_EQ(modifierWrapper->GetTarget(), nullptr);
        EXPECT_EQ(modifierWrapper->GetBindingCount(), 0);
        EXPECT_EQ(modifierWrapper->GetSubAnimCount(), 0);
    }
    auto* orphan = static_cast<CAniMeshSplineRayModifier*>(wrapper.Get());
    // With no modifier behind it, the setter has nothing to write, so the getter still returns 0
    // instead of 50.
    orphan->SetOffset(50.0f);
    EXPECT_EQ(orphan->GetOffset(), 0.0f);
}

TEST(AniMeshModifiers, EntriesRoundTripBelowTheMeshWrapper)
{
    SWrappedMesh source;
    // Modifier order fixes list indices: noise 0, ray 1, morph 2.
    source.Add<CPlaceMeshSplineNoiseModifier>();
    auto* ray = source.Add<CPlaceMeshSplineRayModifier>();
    auto* morph = source.Add<CPlaceMeshMorphModifier>();
    // The first target stays unwrapped, so the morph wrapper's slot 0 must read back empty and
    // slot 1 must hold the weighted target.
    morph->AddTarget();
    morph->AddTarget()->CreateAnimatable();
    static_cast<CAniMeshSplineRayModifier*>(ray->GetAnimatable().Get())->SetOffset(30.0f);
    static_cast<CAniMeshMorphModifierTarget*>(morph->GetTargets()[1]->GetAnimatable().Get())->SetWeight(20.0f);
    // The noise modifier's wrapper is dropped: the list stores the other two.
    source.m_pMesh->GetModifiers()[0]->ReleaseAnimatable();
    // The layout document holds the place objects; the scene archive below holds only the wrappers
    // that bind to them.
    const Bytes document = source.m_Layout.Write();
    // The ray's wrapper a second time in the same archive: only its reference.
    const Bytes scene = WriteWrappers({source.m_pWrapper, ray->GetAnimatable().Get()});

    SLayout target;
    ASSERT_TRUE(target.Read(document));
    // left starts at -1, so the check passes only if ReadWrappers sets it to 0.
    int64_t left = -1;
    std::vector<ref_ptr<CAnimatable>> read = ReadWrappers(scene, 2, &target.m_Document, SCENE_VERSION, &left);
    EXPECT_EQ(left, 0);
    auto* mesh = static_cast<CPlaceMeshObject*>(target.m_Document.GetLayer(0)->GetObject(0));
    ASSERT_EQ(mesh->GetModifiers().size(), 3u);
    CAniMeshModifierList* list = static_cast<CAniMeshObject*>(read[0].Get())->GetModifierList();
    // Slot 0 is empty because the noise modifier's wrapper was released before writing.
    EXPECT_FALSE(list->GetSubAnim(0));
    auto* readRay = dynamic_cast<CAniMeshSplineRayModifier*>(list->GetSubAnim(1).Get());
    auto* readMorph = dynamic_cast<CAniMeshMorphModifier*>(list->GetSubAnim(2).Get());
    ASSERT_NE(readRay, nullptr);
    ASSERT_NE(readMorph, nullptr);
    EXPECT_EQ(readRay->GetTarget(), static_cast<Engine::Scene::IAnimatableTarget*>(mesh->GetModifiers()[1]));
    // The second entry in the archive resolves to the same object already read under the list, not
    // a copy.
    EXPECT_EQ(read[1].Get(), static_cast<CAnimatable*>(readRay));
    // The modifier's stored offset is the converted 30 percent, so the value passed through the
    // archive and into the loaded modifier.
    EXPECT_EQ(static_cast<CPlaceMeshSplineRayModifier*>(mesh->GetModifiers()[1])->GetOffset(), AniUnits::PercentIn(30.0f));
    ASSERT_EQ(readMorph->GetSubAnimCount(), 2);
    EXPECT_FALSE(readMorph->GetSubAnim(0));
    auto* readTarget = dynamic_cast<CAniMeshMorphModifierTarget*>(readMorph->GetSubAnim(1).Get());
    ASSERT_NE(readTarget, nullptr);
    // The weight is compared after a full convert-in and convert-out, since that round trip may
    // round away from 20 exactly.
    EXPECT_EQ(readTarget->GetWeight(), AniUnits::PercentOut(AniUnits::PercentIn(20.0f)));
    // As before, reference 0 is the wrapped target in slot 1.
    EXPECT_EQ(readMorph->GetReference(0), readMorph->GetSubAnim(1));
    // The read mesh wrapper is handed to Release at the end, just as the fixture does with its
    // own.
    Release(read[0]);
}

TEST(AniMeshModifiers, EntriesThatDoNotFitAreRefused)
{
    // Wrappers of another document, written as the entries' object references.
    SWrappedMesh other;
    ref_ptr<CAnimatable> rayWrapper = other.Add<CPlaceMeshSplineRayModifier>()->GetAnimatable();
    auto* otherMorph = other.Add<CPlaceMeshMorphModifier>();
    otherMorph->AddTarget()->CreateAnimatable();
    ref_ptr<CAnimatable> targetWrapper = otherMorph->GetTargets()[0]->GetAnimatable();
    ref_ptr<CAnimatable> emptyMorphWrapper = other.Add<CPlaceMeshMorphModifier>()->GetAnimatable();
    // A sprite wrapper with no place object serves only as a wrapper of an unrelated class to
    // write into an entry.
    ref_ptr<CAnimatable> spriteWrapper(new CAniSpriteObject(nullptr));
    // One entry (count 1, the index, the wrapper), after a morph wrapper's own part when given.
    auto entry = [&](const ref_ptr<CAnimatable>& wrapper, uint32_t index, bool inMorph) {
        CRawWriter writer;
        Engine::Scene::CClassDir::CArchiveScope scope;
        if (inMorph)
        {
            // A morph wrapper without targets ends with its count 0, which the entry replaces.
            CRawWriter morphPart;
            emptyMorphWrapper->Serialize(morphPart.Archive(), SCENE_VERSION);
            Bytes own = morphPart.Take();
            // The last four bytes are the empty morph wrapper's target count of 0; cutting them
            // lets the appended count 1, index and wrapper take its place.
            own.resize(own.size() - 4);
            writer.Raw(own);
        }
        // An entry is a count, then for each item its index followed by the serialized wrapper.
        writer.DWord(1);
        writer.DWord(index);
        wrapper->Serialize(writer.Archive(), SCENE_VERSION);
        return writer.Take();
    };
    // Read by the holder, or as an object reference whose target is `target`.
    auto read = [](CAnimatable* holder, Engine::Scene::IAnimatableTarget* target, const Bytes& bytes) {
        // ThrownMessage returns the thrown text, or "<nothing thrown>" when reading succeeds, so
        // every case compares a single string.
        return ThrownMessage([&] {
            SprTest::CByteStream stream(bytes);
            Engine::CArchive archive(stream.File(), false);
            Engine::Scene::CClassDir::CArchiveScope scope;
            PlaceSDK::CLoadingPlaceDocScope published(nullptr);
            // With a holder, the bytes are read as that holder's own data; otherwise the class
            // directory reads them as an object reference bound to target.
            if (holder)
                holder->Serialize(archive, SCENE_VERSION);
            else
                Engine::Scene::CClassDir::GetInstance().ReadAnimatableReference(archive, SCENE_VERSION, target);
        });
    };

    SWrappedMesh mesh;
    auto* morph = mesh.Add<CPlaceMeshMorphModifier>();
    morph->AddTarget();
    ref_ptr<CAnimatable> morphWrapper = morph->GetAnimatable();
    CAnimatable* list = mesh.m_pWrapper->GetModifierList();
    // A ray wrapper on a morph modifier would write ray fields into it: refused, and the modifier
    // keeps its own wrapper.
    EXPECT_EQ(read(list, nullptr, entry(rayWrapper, 0, false)),
              "CAniMeshModifierList::Serialize(...) : FAILED : 'CAniMeshSplineRayModifier' can't animate modifier 0");
    // The refused entry leaves the morph modifier with its existing wrapper, still targeting the
    // morph.
    EXPECT_EQ(morph->GetAnimatable(), morphWrapper);
    EXPECT_EQ(static_cast<CAniMeshMorphModifier*>(morphWrapper.Get())->GetTarget(),
              static_cast<Engine::Scene::IAnimatableTarget*>(morph));
    EXPECT_EQ(read(list, nullptr, entry(spriteWrapper, 0, false)),
              "CAniMeshModifierList::Serialize(...) : FAILED : 'CAniSpriteObject' can't animate modifier 0");

    // The morph wrapper's entries: an index below the target count, a target wrapper.
    EXPECT_EQ(read(nullptr, morph, entry(targetWrapper, 1, true)),
              "CAniMeshMorphModifier::Serialize(...) : FAILED : No morph target 1 of 1 to animate");
    EXPECT_EQ(read(nullptr, morph, entry(rayWrapper, 0, true)),
              "CAniMeshMorphModifier::Serialize(...) : FAILED : 'CAniMeshSplineRayModifier' can't animate morph target 0");
    // A target wrapper at index 0 fits and is accepted.
    EXPECT_EQ(read(nullptr, morph, entry(targetWrapper, 0, true)), "<nothing thrown>");
    // After the successful read, the morph's wrapper is the one that was read, and its single slot
    // holds a target wrapper.
    ref_ptr<CAnimatable> readMorph = morph->GetAnimatable();
    ASSERT_EQ(readMorph->GetSubAnimCount(), 1);
    EXPECT_NE(dynamic_cast<CAniMeshMorphModifierTarget*>(readMorph->GetSubAnim(0).Get()), nullptr);
    // The sprite wrapper is released explicitly, like the other wrappers the tests create
    // directly.
    Release(spriteWrapper);
}

} // namespace
} // namespace AniTest
