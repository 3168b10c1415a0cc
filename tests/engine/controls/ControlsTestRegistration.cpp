// The registration pass of this test program (once per process): the place-file builder's stages,
// the engine's controls, and the test's game classes in the game stage, which runs first and so
// reaches the engine's control types before they are declared.
#include "ControlsTestClasses.h"

#include "engine/controls/ControlsReflection.h"
#include "engine/reflection/Reflector.h"
#include "tools/PlaceBuilder.h"

#include <gtest/gtest.h>

namespace ControlsTest
{

namespace
{

void RegisterGameClasses()
{
    using namespace Engine::Reflection;
    Declare<CJournalDialog>("ControlsTest::CJournalDialog", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Base<Engine::Controls::CDialog>()
        .DefaultConstructor();
    Declare<CGameButton>("ControlsTest::CGameButton", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Base<Engine::Controls::CButton>()
        .DefaultConstructor();
    Declare<CGameEdit>("ControlsTest::CGameEdit", REFLECT_REF_PTR)
        .VoidPointerConverter()
        .Base<Engine::Controls::CEditBase>()
        .DefaultConstructor();
}

class CRegistration : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Engine::Reflection::CRegistrationList list;
        PlaceBuild::AddRegistrations(list);
        Engine::Controls::AddControlsRegistrations(list).Add(Engine::Reflection::REGISTRATION_GAME_CLASSES,
                                                             &RegisterGameClasses);
        Engine::Reflection::RegisterAll(list);
    }
};
[[maybe_unused]] ::testing::Environment* const g_pRegistration = ::testing::AddGlobalTestEnvironment(new CRegistration());

} // namespace

} // namespace ControlsTest
