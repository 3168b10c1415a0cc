// The registration pass of this test program (once per process): the reflection of the core, the
// scene, the custom property values, the modifier bases, and the test-only classes.
#include "PlaceTestClasses.h"

#include "engine/reflection/Reflector.h"
#include "engine/reflection/Registration.h"
#include "engine/scene/SceneReflection.h"
#include "placesdk/CustomPropertyReflection.h"
#include "placesdk/PlaceDoc.h"
#include "placesdk/PlaceMeshObject.h"

#include <gtest/gtest.h>

namespace PlaceTest
{

namespace
{
void RegisterTestClasses()
{
    using namespace Engine::Reflection;
    Declare<CTestMeshModifier>("PlaceTest::CTestMeshModifier")
        .Base<PlaceSDK::CPlaceBaseMeshModifier>()
        .Constructor<PlaceSDK::CPlaceMeshObject*>("pMeshObject");
    Declare<CNotAModifier>("PlaceTest::CNotAModifier").Constructor<PlaceSDK::CPlaceMeshObject*>("pMeshObject");
    Declare<CSpriteWrapper>("CAniSpriteObject", REFLECT_REF_PTR)
        .Base<Engine::Scene::CAnimatable>()
        .Constructor<Engine::Scene::IAnimatableTarget*>("pTarget");
    Declare<CMeshWrapper>("CAniMeshObject", REFLECT_REF_PTR)
        .Base<Engine::Scene::CAnimatable>()
        .Constructor<Engine::Scene::IAnimatableTarget*>("pTarget");
    Declare<CModifierWrapper>("PlaceTest::CModifierWrapper", REFLECT_REF_PTR)
        .Base<Engine::Scene::CAnimatable>()
        .Constructor<Engine::Scene::IAnimatableTarget*>("pTarget");
}

class CRegistration : public ::testing::Environment
{
public:
    void SetUp() override
    {
        using namespace Engine::Reflection;
        CRegistrationList list;
        Engine::Scene::AddSceneRegistrations(list);
        list.Add(REGISTRATION_PLACE_PROPERTIES, &PlaceSDK::RegisterCustomPropertyValueTypes)
            .Add(REGISTRATION_MESH_MODIFIERS, &PlaceSDK::RegisterModifierBases)
            .Add(REGISTRATION_MESH_MODIFIERS, &RegisterTestClasses);
        RegisterAll(list);
    }
};
[[maybe_unused]] ::testing::Environment* const g_pRegistration = ::testing::AddGlobalTestEnvironment(new CRegistration());
} // namespace

} // namespace PlaceTest
