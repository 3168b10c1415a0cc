// The registration pass of this test program (once per process): the registrations the place
// document tests share, and stand-in wrappers for sprite and mesh objects.
#include "PlaceTestClasses.h"

#include "engine/reflection/Reflector.h"
#include "engine/reflection/Registration.h"

#include <gtest/gtest.h>

namespace PlaceTest
{

namespace
{
// Stand-ins registered under the names the sprite and mesh objects ask for.
void RegisterStandInWrappers()
{
    using namespace Engine::Reflection;
    Declare<CSpriteWrapper>("CAniSpriteObject", REFLECT_REF_PTR)
        .Base<Engine::Scene::CAnimatable>()
        .Constructor<Engine::Scene::IAnimatableTarget*>("pTarget");
    Declare<CMeshWrapper>("CAniMeshObject", REFLECT_REF_PTR)
        .Base<Engine::Scene::CAnimatable>()
        .Constructor<Engine::Scene::IAnimatableTarget*>("pTarget");
}

class CRegistration : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Engine::Reflection::CRegistrationList list;
        AddPlaceTestRegistrations(list).Add(Engine::Reflection::REGISTRATION_MESH_MODIFIERS, &RegisterStandInWrappers);
        Engine::Reflection::RegisterAll(list);
    }
};
[[maybe_unused]] ::testing::Environment* const g_pRegistration = ::testing::AddGlobalTestEnvironment(new CRegistration());
} // namespace

} // namespace PlaceTest
