/*
 * Exposes a mesh wrapper's modifier wrappers as its sub-anims. The modifier at each index is
 * looked up from the mesh object on every call, so the count and order always follow the mesh
 * object's current modifier vector. Serialize hands the entry format to AniModifierEntries,
 * resolving an index to the modifier at that position.
 */
#include "placesdk/ani/AniMeshModifierList.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"
#include "engine/scene/ClassDir.h"
#include "placesdk/PlaceMeshObject.h"
#include "placesdk/PlaceModifier.h"
#include "placesdk/ani/AniMeshModifiers.h"
#include "placesdk/ani/AniPlaceObjects.h"

#include <typeinfo>

using Engine::CString;
using Engine::ref_ptr;
using Engine::Scene::CAnimatable;
using Engine::Scene::CReferenceTarget;

CAniMeshModifierList::CAniMeshModifierList(CAniMeshObject* owner) : m_pOwner(owner)
{
    // The same two steps as AniFinishConstruction, written out here.
    SetSelfValue(Engine::Reflection::CValue(this));
    CreateSubAnims();
}

CAniMeshModifierList::~CAniMeshModifierList() = default;

CString CAniMeshModifierList::GetName() const
{
    return CString("Modifiers");
}

PlaceSDK::CPlaceMeshObject* CAniMeshModifierList::GetMeshObject() const
{
    return m_pOwner ? m_pOwner->GetMeshObject() : nullptr;
}

PlaceSDK::CPlaceBaseMeshModifier* CAniMeshModifierList::GetModifier(int index) const
{
    PlaceSDK::CPlaceMeshObject* mesh = GetMeshObject();
    // A missing mesh, a negative index or an index past the end each give null, which the sub-anim
    // getters turn into empty results.
    if (!mesh || index < 0 || index >= static_cast<int>(mesh->GetModifiers().size()))
        return nullptr;
    return mesh->GetModifiers()[static_cast<size_t>(index)];
}

int CAniMeshModifierList::GetSubAnimCount() const
{
    const PlaceSDK::CPlaceMeshObject* mesh = GetMeshObject();
    return mesh ? static_cast<int>(mesh->GetModifiers().size()) : 0;
}

ref_ptr<CAnimatable> CAniMeshModifierList::GetSubAnim(int index) const
{
    PlaceSDK::CPlaceBaseMeshModifier* modifier = GetModifier(index);
    return modifier ? modifier->GetAnimatable() : ref_ptr<CAnimatable>();
}

CString CAniMeshModifierList::GetSubAnimName(int index) const
{
    PlaceSDK::CPlaceBaseMeshModifier* modifier = GetModifier(index);
    if (!modifier)
        return CString();
    // The name comes from the modifier's dynamic type, not from its wrapper.
    return CString(Engine::Reflection::TypeOf(typeid(*modifier))->GetShortName());
}

void CAniMeshModifierList::AttachModifier(CAnimatable* wrapper)
{
    // Holding a strong reference keeps a wrapper that has no other owner alive while it is added.
    const ref_ptr<CAnimatable> held(wrapper);
    AddReference(held.Get(), 0);
    NotifyDependents(Engine::Scene::REFMSG_ADDED, true);
}

bool CAniMeshModifierList::Serialize(Engine::CArchive& archive, uint32_t version)
{
    if (archive.IsStoring())
    {
        AniModifierEntries::Store(archive, version, GetSubAnimCount(), [this](int i) { return GetSubAnim(i); });
        return true;
    }
    AniModifierEntries::Load(archive, version, *this, "modifier", [this](uint32_t index) -> PlaceSDK::CPlaceAnimatableTarget* {
        // An index above INT32_MAX would turn negative in the cast; it maps to null, so Load
        // throws for it.
        return index <= static_cast<uint32_t>(INT32_MAX) ? GetModifier(static_cast<int>(index)) : nullptr;
    });
    return true;
}
