// The registration pass of this test program (once per process), in the order the game's start
// runs it: the game's classes first, then the engine's controls and the place-file builder's stages.
#include "engine/controls/ControlsReflection.h"
#include "engine/reflection/Registration.h"
#include "game/screens/GameReflection.h"
#include "tools/PlaceBuilder.h"

#include <gtest/gtest.h>

namespace
{

class CRegistration : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Engine::Reflection::CRegistrationList list;
        PlaceBuild::AddRegistrations(list);
        AddGameRegistrations(list);
        Engine::Controls::AddControlsRegistrations(list);
        Engine::Reflection::RegisterAll(list);
    }
};
[[maybe_unused]] ::testing::Environment* const g_pRegistration = ::testing::AddGlobalTestEnvironment(new CRegistration());

} // namespace
