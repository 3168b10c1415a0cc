// The registration pass of this test program (once per process): the core, the scene, the place
// documents' custom property values and modifier bases, the animatable place objects, and the
// place documents' test modifier with a test wrapper for it.
#include "tests/placesdk/PlaceTestClasses.h"

#include "engine/reflection/Reflector.h"
#include "engine/reflection/Registration.h"
#include "engine/scene/SceneReflection.h"
#include "placesdk/CustomPropertyReflection.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/ani/AniReflection.h"

#include <gtest/gtest.h>

namespace
{

void RegisterTestClasses()
{
    using namespace Engine::Reflection;
    Declare<PlaceTest::CTestMeshModifier>("PlaceTest::CTestMeshModifier")
        .Base<PlaceSDK::CPlaceBaseMeshModifier>()
        .Constructor<PlaceSDK::CPlaceMeshObject*>("pMeshObject");
    Declare<PlaceTest::CModifierWrapper>("PlaceTest::CModifierWrapper", REFLECT_REF_PTR)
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
        AddAnimatablePlaceObjectRegistrations(list);
        list.Add(REGISTRATION_PLACE_PROPERTIES, &PlaceSDK::RegisterCustomPropertyValueTypes)
            .Add(REGISTRATION_MESH_MODIFIERS, &PlaceSDK::RegisterModifierBases)
            .Add(REGISTRATION_MESH_MODIFIERS, &RegisterTestClasses);
        RegisterAll(list);
    }
};
[[maybe_unused]] ::testing::Environment* const g_pRegistration = ::testing::AddGlobalTestEnvironment(new CRegistration());

} // namespace
