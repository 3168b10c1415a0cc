/*
 * Implements the archive helpers shared by lists of sub-anim wrappers and the modifier wrappers'
 * accessors. Store writes only live wrappers, each with its original index. Load maps each stored
 * index back to a target, reads the wrapper through the class directory, checks that it fits, and
 * links it to both the target and the holder. Parameter accessors convert controller percent to
 * the modifier's fractions and back, and do nothing or answer 0 when unbound. The morph wrapper
 * lists its targets' wrappers as float sub-anims and stores them with the same helpers.
 */
#include "placesdk/ani/AniMeshModifiers.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/reflection/Value.h"
#include "engine/scene/ClassDir.h"
#include "engine/scene/Controller.h"
#include "engine/scene/ReferenceTarget.h"
#include "placesdk/modifiers/EditableMeshModifier.h"
#include "placesdk/modifiers/HotelFlagModifier.h"
#include "placesdk/modifiers/SplineHighlightModifier.h"
#include "placesdk/modifiers/SplineNoiseModifier.h"
#include "placesdk/modifiers/SplineRayModifier.h"

#include <vector>

using Engine::CString;
using Engine::ref_ptr;
using Engine::Scene::CAnimatable;
using Engine::Scene::CReferenceTarget;
using namespace AniUnits;

// -------------------------------------------------------------------------------------------------
// Entries of live sub-anim wrappers

namespace AniModifierEntries
{

void Store(Engine::CArchive& archive, uint32_t version, int count, const std::function<ref_ptr<CAnimatable>(int)>& wrapperAt)
{
    // Live wrappers are collected first because their count must be written before any entry.
    // Example: live wrappers at 0 and 2 with none at 1 give a count of 2 and entries 0 and 2.
    std::vector<std::pair<uint32_t, ref_ptr<CAnimatable>>> live;
    for (int i = 0; i < count; ++i)
    {
        ref_ptr<CAnimatable> wrapper = wrapperAt(i);
        if (CReferenceTarget::IsLive(wrapper.Get()))
            live.emplace_back(static_cast<uint32_t>(i), wrapper);
    }
    archive.WriteDWord(static_cast<uint32_t>(live.size()));
    for (const auto& [index, wrapper] : live)
    {
        archive.WriteDWord(index);
        wrapper->Serialize(archive, version);
    }
}

void Load(Engine::CArchive& archive, uint32_t version, CAnimatable& holder, const char* what,
          const std::function<PlaceSDK::CPlaceAnimatableTarget*(uint32_t)>& targetAt)
{
    Engine::Scene::CClassDir& directory = Engine::Scene::CClassDir::GetInstance();
    const uint32_t count = archive.ReadDWord();
    for (uint32_t entry = 0; entry < count; ++entry)
    {
        const uint32_t index = archive.ReadDWord();
        PlaceSDK::CPlaceAnimatableTarget* target = targetAt(index);
        // An index with no target aborts the whole read; entries after it are not read.
        if (!target)
            throw Engine::CException("%s::Serialize(...) : FAILED : No %s %u of %d to animate",
                                     holder.GetClassName().GetString(), what, index, holder.GetSubAnimCount());
        ref_ptr<CAnimatable> wrapper = directory.ReadAnimatableReference(archive, version, target);
        // A null reference is skipped, and the target keeps whatever wrapper it already had.
        if (!wrapper)
            continue;
        // A wrapper of ours made for another class would write its fields into this target.
        auto* ours = dynamic_cast<CAniBaseObject*>(wrapper.Get());
        auto* modifierWrapper = dynamic_cast<CAniMeshBaseModifier*>(ours);
        // Wrappers that do not derive from CAniBaseObject pass unchecked. Ours must be modifier
        // wrappers whose Fits accepts this target.
        if (ours && (!modifierWrapper || !modifierWrapper->Fits(target)))
            throw Engine::CException("%s::Serialize(...) : FAILED : '%s' can't animate %s %u",
                                     holder.GetClassName().GetString(), wrapper->GetClassName().GetString(), what, index);
        // The target receives the wrapper and the holder references it at slot 0, which mirrors
        // AttachModifier and AttachTarget.
        target->SetAnimatable(wrapper.Get());
        holder.AddReference(wrapper.Get(), 0);
    }
}

} // namespace AniModifierEntries

// -------------------------------------------------------------------------------------------------
// CAniMeshBaseModifier

CAniMeshBaseModifier::~CAniMeshBaseModifier() = default;

void CAniMeshBaseModifier::DeleteAllReferences()
{
    // Clearing the pointer after the base teardown makes GetWrapped return null, so the accessors
    // stop touching the modifier.
    CAnimatable::DeleteAllReferences();
    m_pTarget = nullptr;
}

// -------------------------------------------------------------------------------------------------
// The spline modifiers' wrappers

CAniMeshSplineHighlightModifier::CAniMeshSplineHighlightModifier(Engine::Scene::IAnimatableTarget* pTarget)
    : CAniMeshModifierOf(pTarget)
{
    AniFinishConstruction(this);
}

void CAniMeshSplineHighlightModifier::SetLength(float percent)
{
    if (auto* modifier = GetWrapped())
        modifier->SetLength(PercentIn(percent));
}

float CAniMeshSplineHighlightModifier::GetLength()
{
    const auto* modifier = GetWrapped();
    return modifier ? PercentOut(modifier->GetLength()) : 0.0f;
}

void CAniMeshSplineHighlightModifier::SetOffset(float percent)
{
    if (auto* modifier = GetWrapped())
        modifier->SetOffset(PercentIn(percent));
}

float CAniMeshSplineHighlightModifier::GetOffset()
{
    const auto* modifier = GetWrapped();
    return modifier ? PercentOut(modifier->GetOffset()) : 0.0f;
}

CAniMeshSplineRayModifier::CAniMeshSplineRayModifier(Engine::Scene::IAnimatableTarget* pTarget) : CAniMeshModifierOf(pTarget)
{
    AniFinishConstruction(this);
}

void CAniMeshSplineRayModifier::SetLength(float percent)
{
    if (auto* modifier = GetWrapped())
        modifier->SetLength(PercentIn(percent));
}

float CAniMeshSplineRayModifier::GetLength()
{
    const auto* modifier = GetWrapped();
    return modifier ? PercentOut(modifier->GetLength()) : 0.0f;
}

void CAniMeshSplineRayModifier::SetOffset(float percent)
{
    if (auto* modifier = GetWrapped())
        modifier->SetOffset(PercentIn(percent));
}

float CAniMeshSplineRayModifier::GetOffset()
{
    const auto* modifier = GetWrapped();
    return modifier ? PercentOut(modifier->GetOffset()) : 0.0f;
}

void CAniMeshSplineRayModifier::SetWidth(float percent)
{
    if (auto* modifier = GetWrapped())
        modifier->SetWidth(PercentIn(percent));
}

float CAniMeshSplineRayModifier::GetWidth()
{
    const auto* modifier = GetWrapped();
    return modifier ? PercentOut(modifier->GetWidth()) : 0.0f;
}

// -------------------------------------------------------------------------------------------------
// Wrappers without parameters

CAniMeshSplineNoiseModifier::CAniMeshSplineNoiseModifier(Engine::Scene::IAnimatableTarget* pTarget)
    : CAniMeshModifierOf(pTarget)
{
    AniFinishConstruction(this);
}

CAniMeshEditableMeshModifier::CAniMeshEditableMeshModifier(Engine::Scene::IAnimatableTarget* pTarget)
    : CAniMeshModifierOf(pTarget)
{
    AniFinishConstruction(this);
}

CAniMeshHotelFlagModifier::CAniMeshHotelFlagModifier(Engine::Scene::IAnimatableTarget* pTarget) : CAniMeshModifierOf(pTarget)
{
    AniFinishConstruction(this);
}

// -------------------------------------------------------------------------------------------------
// The morph modifier and its targets

CAniMeshMorphModifierTarget::CAniMeshMorphModifierTarget(Engine::Scene::IAnimatableTarget* pTarget)
    : CAniMeshModifierOf(pTarget)
{
    AniFinishConstruction(this);
}

void CAniMeshMorphModifierTarget::SetWeight(float percent)
{
    if (auto* target = GetWrapped())
        target->m_fWeight = PercentIn(percent);
}

float CAniMeshMorphModifierTarget::GetWeight()
{
    const auto* target = GetWrapped();
    return target ? PercentOut(target->m_fWeight) : 0.0f;
}

CAniMeshMorphModifier::CAniMeshMorphModifier(Engine::Scene::IAnimatableTarget* pTarget) : CAniMeshModifierOf(pTarget)
{
    AniFinishConstruction(this);
}

ref_ptr<Engine::Scene::CController> CAniMeshMorphModifier::GetSubController(int) const
{
    // The morph wrapper hands out no controller for any sub-anim index.
    return ref_ptr<Engine::Scene::CController>();
}

int CAniMeshMorphModifier::GetSubAnimCount() const
{
    const PlaceSDK::CPlaceMeshMorphModifier* modifier = GetWrapped();
    return modifier ? static_cast<int>(modifier->GetTargets().size()) : 0;
}

ref_ptr<CAnimatable> CAniMeshMorphModifier::GetSubAnim(int index) const
{
    // Checking against GetSubAnimCount also covers an unbound wrapper, whose count is 0, before
    // GetWrapped is dereferenced.
    if (index < 0 || index >= GetSubAnimCount())
        return ref_ptr<CAnimatable>();
    // A target that has no wrapper yields an empty reference.
    return GetWrapped()->GetTargets()[static_cast<size_t>(index)]->GetAnimatable();
}

CString CAniMeshMorphModifier::GetSubAnimName(int index) const
{
    // Names depend only on the index, for example "Target 0" and "Target 1".
    return CString::Format("Target %d", index);
}

Engine::Reflection::CTypeInfo* CAniMeshMorphModifier::GetSubAnimValueType(int) const
{
    return Engine::Reflection::TypeOf<float>();
}

void CAniMeshMorphModifier::AttachTarget(CAnimatable* wrapper)
{
    const ref_ptr<CAnimatable> held(wrapper);
    AddReference(held.Get(), 0);
    NotifyDependents(Engine::Scene::REFMSG_ADDED, true);
}

bool CAniMeshMorphModifier::Serialize(Engine::CArchive& archive, uint32_t version)
{
    // Unlike the place-object wrappers, the base part is read or written for every scene version.
    if (!CAnimatable::Serialize(archive, version))
        return false;
    if (archive.IsStoring())
    {
        AniModifierEntries::Store(archive, version, GetSubAnimCount(), [this](int i) { return GetSubAnim(i); });
        return true;
    }
    AniModifierEntries::Load(archive, version, *this, "morph target",
                             [this](uint32_t index) -> PlaceSDK::CPlaceAnimatableTarget* {
                                 // The unsigned comparison sends any index at or beyond the target
                                 // count to null, so Load throws for it.
                                 if (index >= static_cast<uint32_t>(GetSubAnimCount()))
                                     return nullptr;
                                 // A plain pointer is handed out; the modifier keeps ownership of
                                 // the target.
                                 return GetWrapped()->GetTargets()[index].get();
                             });
    return true;
}
