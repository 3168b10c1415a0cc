// The registration pass of this test program: the place documents' test registrations, the mesh
// modifiers, and stand-in wrappers for the sprite and mesh objects and for the modifiers.
#include "ModifierTestSupport.h"

#include "engine/reflection/Reflector.h"
#include "engine/reflection/Registration.h"
#include "placesdk/modifiers/ModifierReflection.h"

#include <gtest/gtest.h>

namespace ModifierTest
{

namespace
{
template <class W>
void DeclareWrapper(const char* name)
{
    using namespace Engine::Reflection;
    Declare<W>(name, REFLECT_REF_PTR).template Base<Engine::Scene::CAnimatable>().template Constructor<Engine::Scene::IAnimatableTarget*>("pTarget");
}

void RegisterStandInWrappers()
{
    DeclareWrapper<PlaceTest::CSpriteWrapper>("CAniSpriteObject");
    DeclareWrapper<PlaceTest::CMeshWrapper>("CAniMeshObject");
    DeclareWrapper<CMorphWrapper>("CAniMeshMorphModifier");
    DeclareWrapper<CTargetWrapper>("CAniMeshMorphModifierTarget");
    DeclareWrapper<CEditableWrapper>("CAniMeshEditableMeshModifier");
    DeclareWrapper<CFlagWrapper>("CAniMeshHotelFlagModifier");
}

class CRegistration : public ::testing::Environment
{
public:
    void SetUp() override
    {
        using namespace Engine::Reflection;
        CRegistrationList list;
        PlaceTest::AddPlaceTestRegistrations(list)
            .Add(REGISTRATION_MESH_MODIFIERS, &PlaceSDK::RegisterMeshModifiers)
            .Add(REGISTRATION_MESH_MODIFIERS, &RegisterStandInWrappers);
        RegisterAll(list);
    }
};
[[maybe_unused]] ::testing::Environment* const g_pRegistration = ::testing::AddGlobalTestEnvironment(new CRegistration());
} // namespace

} // namespace ModifierTest
