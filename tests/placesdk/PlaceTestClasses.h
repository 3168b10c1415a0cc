#pragma once
// Test-only classes of the place-document tests, registered with the reflection registry by the
// test program's registration pass (PlaceTestRegistration.cpp): a mesh modifier that fills a
// one-triangle mesh and logs its calls, a class that is reflected but no modifier, and animatable
// wrappers registered under the names the place objects ask for.

#include "engine/core/Archive.h"
#include "engine/reflection/Registration.h"
#include "engine/scene/Animatable.h"
#include "engine/scene/ReferenceTarget.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceModifier.h"
#include "placesdk/PlaceObject.h"

#include <string>
#include <vector>

namespace PlaceTest
{

// Chunk 0x7E57 version 1: u32 sprite ID, f32 value, i32 index.
class CTestMeshModifier : public PlaceSDK::CPlaceBaseMeshModifier
{
public:
    static constexpr uint32_t CHUNK_ID = 0x7E57;

    explicit CTestMeshModifier(PlaceSDK::CPlaceMeshObject* meshObject);
    ~CTestMeshModifier() override;

    void EnumSprites(SprSDK::CSprSpriteVisitor& visitor) override;
    // Another chunk id throws Engine::CException "Can't read modifier chunk".
    void Serialize(Engine::CArchive& archive, uint32_t version) override;
    // Replaces the mesh with one triangle whose x is the value, its subset textured by nothing.
    void Apply(double time, double step) override;
    void Invalidate() override;
    void OnSplineChanged() override;
    Engine::ref_ptr<Engine::Scene::CAnimatable> NewAnimatable() override { return NewAnimatableByName("PlaceTest::CModifierWrapper"); }

    float m_fValue = 0.0f;
    int32_t m_nIndex = 0;
    SprSDK::CSprSprite* m_pSprite = nullptr;

    // Every call of every test modifier: "<index> <operation>".
    static std::vector<std::string>& Log();
    static int s_nAlive;
};

// A reflected class that is not a modifier.
class CNotAModifier
{
public:
    explicit CNotAModifier(PlaceSDK::CPlaceMeshObject*) {}
};

// A wrapper of a target: it binds itself to a place target when made, and lets go of it when its
// references are cut. After its animatable body it stores the ID of its place object, which it
// finds again through the published document when read. N tells the registered classes apart.
template <int N>
class CTestWrapper : public Engine::Scene::CAnimatable
{
public:
    explicit CTestWrapper(Engine::Scene::IAnimatableTarget* target) : m_pTarget(target)
    {
        ++s_nAlive;
        if (auto* place = dynamic_cast<PlaceSDK::CPlaceAnimatableTarget*>(target))
            place->SetAnimatable(this);
    }
    ~CTestWrapper() override { --s_nAlive; }
    void DeleteAllReferences() override
    {
        m_pTarget = nullptr;
        Engine::Scene::CAnimatable::DeleteAllReferences();
    }
    bool Serialize(Engine::CArchive& archive, uint32_t version) override
    {
        if (!Engine::Scene::CAnimatable::Serialize(archive, version))
            return false;
        if (archive.IsStoring())
        {
            const auto* object = dynamic_cast<const PlaceSDK::CPlaceObject*>(m_pTarget);
            archive.WriteDWord(object ? object->GetID() : 0);
            return true;
        }
        PlaceSDK::CPlaceObject* object = g_pLoadingPlaceDoc->GetObjectByID(archive.ReadDWord());
        m_pTarget = object;
        if (object)
            object->SetAnimatable(this);
        return true;
    }

    Engine::Scene::IAnimatableTarget* m_pTarget;
    static inline int s_nAlive = 0;
};
// Registered as "CAniSpriteObject", "CAniMeshObject" and "PlaceTest::CModifierWrapper".
typedef CTestWrapper<0> CSpriteWrapper;
typedef CTestWrapper<1> CMeshWrapper;
typedef CTestWrapper<2> CModifierWrapper;

// A dependent of a reference target that records the messages it hears.
class CListener : public Engine::Scene::CReferenceTarget
{
public:
    int NotifyRefChanged(Engine::Scene::CReferenceTarget*, int message) override
    {
        m_Heard.push_back(message);
        return Engine::Scene::REF_CONTINUE;
    }
    std::vector<int> m_Heard;
};

// The registrations the place-document test programs share: the scene, the custom property values,
// the modifier bases, the test modifier, the class that is no modifier and the modifier's test
// wrapper ("PlaceTest::CModifierWrapper").
Engine::Reflection::CRegistrationList& AddPlaceTestRegistrations(Engine::Reflection::CRegistrationList& list);

} // namespace PlaceTest
