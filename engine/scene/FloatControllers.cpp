/*
 * Implements the plain key controllers on top of the shared key table. The linear controller
 * interpolates between the nearest earlier and later keys and adds an empty trailing chunk to its
 * file form. The bool controller keeps its keys as floats and turns them back into bools by
 * thresholds. The constant controller pins its table to one key by refusing insertion, key adding
 * and time mapping.
 */
#include "engine/scene/FloatControllers.h"

#include "engine/core/Archive.h"
#include "engine/reflection/TypeRegistry.h"

#include <algorithm>

namespace Engine
{
namespace Scene
{

namespace
{
constexpr uint32_t CHUNK_LINEAR = 0x1111;
constexpr uint32_t LINEAR_VERSION = 257;
} // namespace

CStepFloatCtrl::CStepFloatCtrl() {}

// -------------------------------------------------------------------------------------------------

CLinearFloatCtrl::CLinearFloatCtrl()
{
    // The qualified call names the key table's own insertion, so the first key goes in through the
    // table even though CConstFloatController refuses InsertKey.
    CLinearFloatCtrl::InsertKey(new ILinFloatKey());
}

float CLinearFloatCtrl::RawValue(double time) const
{
    // Both neighbours come from GetNearestKeyTime and are then found again by exact time; only an
    // empty table gives a missing index and so 0.
    double previous = 0.0, next = 0.0;
    GetNearestKeyTime(time, 0, previous);
    GetNearestKeyTime(time, 1, next);
    int a = FindKey(previous);
    int b = FindKey(next);
    if (a < 0 || b < 0)
        return 0.0f;
    const ILinFloatKey* first = m_Keys[static_cast<size_t>(a)];
    const ILinFloatKey* second = m_Keys[static_cast<size_t>(b)];
    // Previous key (0, 10), next key (10, 20), time 4: fraction (4-10)/(0-10) = 0.6, value 20 +
    // 0.6*(10-20) = 14. Outside the keys both lookups land on the same edge key, the times are
    // equal and its value is returned.
    double fraction = first->m_fTime == second->m_fTime ? 0.0 : (time - second->m_fTime) / (first->m_fTime - second->m_fTime);
    return static_cast<float>(second->m_fValue + fraction * (first->m_fValue - second->m_fValue));
}

void CLinearFloatCtrl::SerializeTrailer(CArchive& archive)
{
    // The chunk carries no data: storing writes an empty chunk, and reading takes only its header
    // and checks the id.
    if (archive.IsStoring())
    {
        archive.BeginChunk(CHUNK_LINEAR, LINEAR_VERSION);
        archive.EndChunk();
        return;
    }
    CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    if (header.m_nID != CHUNK_LINEAR)
        throw 1;
}

// -------------------------------------------------------------------------------------------------

CStepBoolCtrl::CStepBoolCtrl() {}

void CStepBoolCtrl::GetRawValue(double time, Reflection::CValue& value)
{
    // The comparison is strict, so a key value of exactly 0.5 reads false here although
    // SnapKeyValues turns it into 1.
    value = Reflection::CValue(RawValue(time) > 0.5f);
}

void CStepBoolCtrl::GetValueWithORT(double time, Reflection::CValue& value)
{
    // Any nonzero float counts, so a stored 0.3 is true here but false through GetRawValue.
    value = Reflection::CValue(EvaluateWithORT(time) != 0.0f);
}

void CStepBoolCtrl::OffsetKeyValues(const Reflection::CValue& delta, bool selectedOnly)
{
    // A delta with no type matches neither check and leaves the keys unchanged.
    Reflection::CTypeInfo* type = delta.GetType();
    bool isBool = type && type->IsSameNativeType(*Reflection::TypeOf<bool>());
    bool isFloat = type && type->IsSameNativeType(*Reflection::TypeOf<float>());
    if (!isBool && !isFloat)
        return;
    // A float delta of 0.5 on a key of 0.8 gives 1.3, clamped to 1.0; a true bool delta gives 1.8,
    // which is kept.
    float offset = isBool ? (delta.GetValue<bool>() ? 1.0f : 0.0f) : delta.GetValue<float>();
    for (IBoolFloatKey* key : m_Keys)
    {
        if (selectedOnly && !(key->m_nFlags & IKey::KEY_SELECTED))
            continue;
        key->m_fValue += offset;
        if (isFloat)
            key->m_fValue = std::clamp(key->m_fValue, 0.0f, 1.0f);
    }
}

void CStepBoolCtrl::SnapKeyValues(bool selectedOnly)
{
    for (IBoolFloatKey* key : m_Keys)
    {
        if (!selectedOnly || (key->m_nFlags & IKey::KEY_SELECTED))
            key->m_fValue = key->m_fValue >= 0.5f ? 1.0f : 0.0f;
    }
}

float CStepBoolCtrl::ValueToFloat(const Reflection::CValue& value) const
{
    // SetValueAtTime, inherited from the key table, writes this float, so setting true stores 1.0.
    return value.GetValue<bool>() ? 1.0f : 0.0f;
}

// -------------------------------------------------------------------------------------------------

CConstFloatController::CConstFloatController()
{
    // The base constructor has already inserted its key; the table is emptied and refilled
    // directly because this class's InsertKey refuses every key.
    DeleteKeys(0);
    m_Keys.push_back(new ILinFloatKey());
}

int CConstFloatController::InsertKey(IKey*)
{
    // The key is not stored.
    return -1;
}

IKey* CConstFloatController::AddKey(double, uint32_t)
{
    return nullptr;
}

// Does nothing, so the one key stays at time 0.
void CConstFloatController::MapKeyTimes(ITimeMapper&, uint32_t) {}

void CConstFloatController::GetValue(double, Reflection::CValue& value)
{
    // The time is not used, and neither EvaluateWithORT nor any easing is applied.
    value = Reflection::CValue(m_Keys.empty() ? 0.0f : m_Keys.front()->m_fValue);
}

void CConstFloatController::SetValueAtTime(double time, const Reflection::CValue& value, int)
{
    float number = ValueToFloat(value);
    if (m_Keys.empty())
        m_Keys.push_back(new ILinFloatKey());
    // Only a key at exactly this time matches; otherwise the index falls back to 0, so
    // SetValueAtTime(5, 3.0) with the key at 0 sets that key to 3.
    int index = FindKey(time);
    m_Keys[static_cast<size_t>(index < 0 ? 0 : index)]->m_fValue = number;
    NotifyDependents(REFMSG_CHANGE, true);
}

} // namespace Scene
} // namespace Engine
