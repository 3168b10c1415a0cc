// The registration pass of this test program (once per process), in the order the game's start
// runs it: the game's classes first, then the engine's controls and the place-file builder's
// stages. With CONTROLS_FIRST_VARIABLE set the engine's controls are declared first instead; with
// NO_REGISTRATION_VARIABLE set nothing is declared here.
#include "tests/game/screens/ScreensTestRegistration.h"

#include "engine/controls/ControlsReflection.h"
#include "engine/reflection/Registration.h"
#include "game/screens/GameReflection.h"
#include "tools/PlaceBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

class CRegistration : public ::testing::Environment
{
public:
    void SetUp() override
    {
        using namespace Engine::Reflection;
        if (getenv(NO_REGISTRATION_VARIABLE))
            return;
        CRegistrationList list;
        PlaceBuild::AddRegistrations(list);
        if (getenv(CONTROLS_FIRST_VARIABLE))
            list.Add(REGISTRATION_GAME_CLASSES, &Engine::Controls::RegisterFrameControlDrawingFlagsType)
                .Add(REGISTRATION_GAME_CLASSES, &Engine::Controls::RegisterControlClasses)
                .Add(REGISTRATION_GAME_CLASSES, &RegisterGameClasses);
        else
            Engine::Controls::AddControlsRegistrations(AddGameRegistrations(list));
        RegisterAll(list);
    }
};
[[maybe_unused]] ::testing::Environment* const g_pRegistration = ::testing::AddGlobalTestEnvironment(new CRegistration());

} // namespace
