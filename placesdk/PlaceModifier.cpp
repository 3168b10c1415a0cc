/*
 * Gives mesh modifiers an animatable wrapper tied to their mesh object's wrapper, and declares the
 * two abstract modifier bases to reflection.
 */
#include "placesdk/PlaceModifier.h"

#include "engine/reflection/Reflector.h"
#include "placesdk/PlaceMeshObject.h"

namespace PlaceSDK
{

CPlaceBaseModifier::~CPlaceBaseModifier() = default;

void CPlaceBaseMeshModifier::CreateAnimatable()
{
    const Engine::ref_ptr<Engine::Scene::CAnimatable> meshWrapper = GetMeshObject()->GetAnimatable();
    // Without a live mesh-object wrapper no wrapper is made, and any previous one is left as it
    // is.
    if (!Engine::Scene::CReferenceTarget::IsLive(meshWrapper.Get()))
        return;
    CPlaceBaseModifier::CreateAnimatable();
    const Engine::ref_ptr<Engine::Scene::CAnimatable> wrapper = GetAnimatable();
    // The attach step is skipped when no function is set or the base made no wrapper.
    if (s_pAttachWrapper && wrapper)
        s_pAttachWrapper(meshWrapper.Get(), wrapper.Get());
}

void RegisterModifierBases()
{
    using Engine::Reflection::Declare;
    using Engine::Reflection::REFLECT_ABSTRACT;
    Declare<CPlaceBaseModifier>("PlaceSDK::CPlaceBaseModifier", REFLECT_ABSTRACT);
    Declare<CPlaceBaseMeshModifier>("PlaceSDK::CPlaceBaseMeshModifier", REFLECT_ABSTRACT).Base<CPlaceBaseModifier>();
}

} // namespace PlaceSDK
