/*
 * Holds the one reference-counted wrapper of an animation target and makes wrappers by reflected
 * class name. CreateAnimatable replaces the held wrapper with one from NewAnimatable.
 * ReleaseAnimatable has the wrapper drop all its references before the held one is let go. The
 * destructor releases only a wrapper that is still live.
 */
#include "placesdk/PlaceAnimatableTarget.h"

#include "engine/core/Exception.h"
#include "engine/reflection/Members.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"
#include "engine/scene/ReferenceTarget.h"

namespace PlaceSDK
{

using Engine::ref_ptr;
using Engine::Scene::CAnimatable;

CPlaceAnimatableTarget::~CPlaceAnimatableTarget()
{
    // A wrapper that is no longer live is not asked to drop its references; it is just let go.
    if (Engine::Scene::CReferenceTarget::IsLive(m_pAnimatable.Get()))
        ReleaseAnimatable();
    m_pAnimatable = nullptr;
}

void CPlaceAnimatableTarget::CreateAnimatable()
{
    m_pAnimatable = NewAnimatable();
}

void CPlaceAnimatableTarget::ReleaseAnimatable()
{
    // The local reference keeps the wrapper alive while DeleteAllReferences runs, even if
    // m_pAnimatable changes during the call.
    const ref_ptr<CAnimatable> wrapper = m_pAnimatable;
    if (wrapper)
        wrapper->DeleteAllReferences();
    m_pAnimatable = nullptr;
}

ref_ptr<CAnimatable> CPlaceAnimatableTarget::NewAnimatableByName(const char* className)
{
    using namespace Engine::Reflection;
    const CTypeInfo* type = GetTypeRegistry().FindTypeByName(className);
    if (!type)
        return nullptr;
    CValueList arguments;
    // The target is the wrapper constructor's only argument.
    arguments.push_back(CValue(static_cast<Engine::Scene::IAnimatableTarget*>(this)));
    CAnimatable* wrapper = nullptr;
    try
    {
        wrapper = type->CreateObject<CAnimatable>(arguments);
    }
    catch (int)
    {
        // The reflection core's failure value: not an animatable, or no constructor from a target.
    }
    // An unknown name has already returned null above; a failure thrown as int, or a null result,
    // ends here as Engine::CException.
    if (!wrapper)
        throw Engine::CException("Can't create animatable of type '%s'", className);
    return ref_ptr<CAnimatable>(wrapper);
}

} // namespace PlaceSDK
