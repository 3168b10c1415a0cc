// The registration pass of this test program (once per process): the registrations the place
// document tests share (with the place documents' test modifier and a test wrapper for it), the
// mesh modifiers and the animatable place objects.
#include "tests/placesdk/PlaceTestClasses.h"

#include "placesdk/ani/AniReflection.h"
#include "placesdk/modifiers/ModifierReflection.h"

#include <gtest/gtest.h>

namespace
{

class CRegistration : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Engine::Reflection::CRegistrationList list;
        AddAnimatablePlaceObjectRegistrations(PlaceTest::AddPlaceTestRegistrations(list))
            .Add(Engine::Reflection::REGISTRATION_MESH_MODIFIERS, &PlaceSDK::RegisterMeshModifiers);
        Engine::Reflection::RegisterAll(list);
    }
};
[[maybe_unused]] ::testing::Environment* const g_pRegistration = ::testing::AddGlobalTestEnvironment(new CRegistration());

} // namespace
