/*
 * Implements the standard controller on top of two linked curve lists: an ease list that EaseTime
 * passes the time through, and a multiplier list. GetValue eases the time first. It then either
 * leaves it to GetValueWithORT, for controllers carrying ISupportGetORTControllerValue, or applies
 * the before or after out-of-range type itself with WrapTime and CycleCount, using GetRawValue
 * inside the range. The sub-anim methods index one flat sequence. Reading replaces each list
 * through ReadList.
 */
#include "engine/scene/StdController.h"

#include "engine/core/Archive.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/ClassDir.h"
#include "engine/scene/ControllerInterfaces.h"
#include "engine/scene/KeyControl.h"

#include <cmath>

namespace Engine
{
namespace Scene
{

namespace
{

constexpr uint32_t CHUNK_STD_CONTROLLER = 0x0C0B;
constexpr uint32_t STD_CONTROLLER_VERSION = 257;

// The time brought into the range [start, end] by whole lengths of the range.
double WrapTime(double time, double start, double end)
{
    double length = std::fabs(end - start);
    // A zero or NaN length returns the time unwrapped.
    if (!(length > 0.0))
        return time;
    double offset = time - start;
    // The remainder keeps the sign of the offset, so times before the range count back from the
    // end: with range [0, 10], 23 gives 3, -3 gives 7 and -10 gives 10.
    double rest = offset - std::trunc(offset / length) * length;
    return time < start ? end + rest : start + rest;
}

// How many lengths of the range the time lies outside it.
double CycleCount(double time, double start, double end)
{
    double length = std::fabs(end - start);
    if (!(length > 0.0))
        return 1.0;
    // Counted from the nearer end, rounded down, plus one: with range [0, 10], 13 and -3 give 1,
    // 23 gives 2, a time inside gives 0 and a zero-length range gives 1.
    if (time < start)
        return std::trunc(std::fabs(time - start) / length + 1.0);
    if (time > end)
        return std::trunc(std::fabs(time - end) / length + 1.0);
    return 0.0;
}

// The list read for a slot, linked to the controller in place of the slot's own list; the own list
// stays when none of its kind was read.
template <class L>
void ReadList(CStdController& owner, CArchive& archive, uint32_t version, ref_ptr<L>& slot)
{
    // A null result or an object of another class is dropped, and the slot keeps its current list.
    ref_ptr<CAnimatable> read = CClassDir::GetInstance().ReadAnimatableReference(archive, version, nullptr);
    L* list = dynamic_cast<L*>(read.Get());
    if (!list)
    {
        CClassDir::DropObject(read.Get());
        return;
    }
    if (list == slot.Get())
        return;
    // own keeps the old list alive until its link is cut, because overwriting the slot releases
    // the slot's hold on it. The new list is linked at index GetReferenceCount, after the existing
    // links, before the old link goes.
    ref_ptr<L> own = slot;
    slot = list;
    owner.AddReference(list, owner.GetReferenceCount());
    owner.DeleteReference(own.Get());
}

} // namespace

CStdController::CStdController() : m_pEaseList(new CEaseCurveList()), m_pMultList(new CMultCurveList())
{
    AddReference(m_pEaseList.Get(), 0);
    AddReference(m_pMultList.Get(), 0);
}

CStdController::~CStdController() {}

bool CStdController::Serialize(CArchive& archive, uint32_t version)
{
    // The base controller's part comes first in both directions; if it fails, nothing of this
    // chunk is written or read.
    if (!CController::Serialize(archive, version))
        return false;
    if (archive.IsStoring())
    {
        archive.BeginChunk(CHUNK_STD_CONTROLLER, STD_CONTROLLER_VERSION);
        m_pEaseList->Serialize(archive, version);
        m_pMultList->Serialize(archive, version);
        archive.EndChunk();
        return true;
    }
    CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    // A wrong chunk id throws the int 1, not a CException, so only a catch for int or catch (...)
    // stops it.
    if (header.m_nID != CHUNK_STD_CONTROLLER)
        throw 1;
    // Read in the order written: ease list, then multiplier list.
    ReadList(*this, archive, version, m_pEaseList);
    ReadList(*this, archive, version, m_pMultList);
    return true;
}

void CStdController::SetSubController(CController* controller, int index)
{
    int bindings = GetBindingCount();
    int ease = m_pEaseList->GetSubAnimCount();
    // Example: with 2 bindings and 1 ease curve, indices 0 and 1 go to the bindings, 2 to ease
    // curve 0, and 3 onward to multiplier curve index - 3.
    if (index < bindings)
        CAnimatable::SetSubController(controller, index);
    else if (index < bindings + ease)
        m_pEaseList->SetSubController(controller, index - bindings);
    else
        m_pMultList->SetSubController(controller, index - bindings - ease);
}

void CStdController::DeleteSubAnim(int index)
{
    int bindings = GetBindingCount();
    int ease = m_pEaseList->GetSubAnimCount();
    if (index < bindings)
        CAnimatable::DeleteSubAnim(index);
    else if (index < bindings + ease)
        m_pEaseList->DeleteSubAnim(index - bindings);
    else
        m_pMultList->DeleteSubAnim(index - bindings - ease);
}

int CStdController::GetSubAnimCount() const
{
    return GetBindingCount() + m_pEaseList->GetSubAnimCount() + m_pMultList->GetSubAnimCount();
}

ref_ptr<CAnimatable> CStdController::GetSubAnim(int index) const
{
    int bindings = GetBindingCount();
    int ease = m_pEaseList->GetSubAnimCount();
    if (index < bindings)
        return CAnimatable::GetSubAnim(index);
    if (index < bindings + ease)
        return m_pEaseList->GetSubAnim(index - bindings);
    return m_pMultList->GetSubAnim(index - bindings - ease);
}

CString CStdController::GetSubAnimName(int index) const
{
    // Curves are named by their class name; a null sub-anim gives an empty string.
    if (index < GetBindingCount())
        return CAnimatable::GetSubAnimName(index);
    ref_ptr<CAnimatable> curve = GetSubAnim(index);
    return curve ? curve->GetClassName() : CString();
}

Reflection::CTypeInfo* CStdController::GetSubAnimValueType(int index) const
{
    if (index < GetBindingCount())
        return CAnimatable::GetSubAnimValueType(index);
    // Every curve sub-anim is reported as float.
    return Reflection::TypeOf<float>();
}

void CStdController::AddEaseCurve(CController* curve)
{
    if (!curve)
        return;
    // Only an empty curve with the key interface is seeded. A curve that has keys or lacks
    // IKeyControl is added as it is.
    if (curve->GetKeyCount() == 0 && dynamic_cast<IKeyControl*>(curve))
    {
        curve->AddKey(0.0, 0);
        curve->AddKey(100.0, 0);
        // The second key's index is found by its time. If the lookup fails, the key keeps the
        // value AddKey gave it.
        int last = curve->FindKey(100.0);
        if (last >= 0)
            curve->SetKeyValue(last, 100.0f);
    }
    m_pEaseList->Add(curve);
}

int CStdController::GetEaseCurveCount() const
{
    return m_pEaseList->GetSubAnimCount();
}

void CStdController::DeleteEaseCurve(int index)
{
    m_pEaseList->DeleteSubAnim(index);
}

int CStdController::GetMultCurveCount() const
{
    return m_pMultList->GetSubAnimCount();
}

void CStdController::GetValue(double time, Reflection::CValue& value)
{
    STimeRange range = GetTimeRange(1);
    double eased = EaseTime(time);
    // The dynamic type decides: a class carrying ISupportGetORTControllerValue gets the eased time
    // through GetValueWithORT and none of the handling below.
    if (dynamic_cast<ISupportGetORTControllerValue*>(this))
    {
        GetValueWithORT(eased, value);
        return;
    }
    // The before type is used when the eased time is at or before the range start, the after type
    // otherwise.
    int type = GetORT(range.m_fStart < eased ? ORT_AFTER : ORT_BEFORE);
    bool empty = range.m_fStart == EMPTY_TIME && range.m_fEnd == EMPTY_TIME;
    // Raw value for an empty range (both ends EMPTY_TIME), a zero-length range, or an eased time
    // inside [start, end] with both ends included.
    if (empty || range.m_fStart == range.m_fEnd || (range.m_fStart <= eased && eased <= range.m_fEnd))
    {
        GetRawValue(eased, value);
        return;
    }
    switch (type)
    {
    case ORT_HOLD:
        // Clamps to the nearer end: the start before the range, the end after it.
        GetRawValue(range.m_fStart > eased ? range.m_fStart : range.m_fEnd, value);
        break;
    case ORT_REPEAT:
    case ORT_LOOP:
        GetRawValue(WrapTime(eased, range.m_fStart, range.m_fEnd), value);
        break;
    case ORT_PING_PONG:
    {
        // Odd cycles run backwards: with range [0, 10], 13 wraps to 3, is in cycle 1 and reads at
        // 7; 23 wraps to 3, is in cycle 2 and reads at 3.
        double wrapped = WrapTime(eased, range.m_fStart, range.m_fEnd);
        bool odd = std::fmod(CycleCount(eased, range.m_fStart, range.m_fEnd), 2.0) == 1.0;
        GetRawValue(odd ? range.m_fEnd - (wrapped - range.m_fStart) : wrapped, value);
        break;
    }
    case ORT_LINEAR:
    case ORT_OFFSET:
        GetOutOfRangeValue(range.m_fStart, range.m_fEnd, eased, value, type);
        break;
    // Any other type leaves value unchanged.
    default:
        break;
    }
}

void CStdController::SetValue(double time, const Reflection::CValue& value, int)
{
    // The caller's flag is dropped; 1 is always passed.
    SetValueAtTime(time, value, 1);
}

void CStdController::SetValueAtTime(double, const Reflection::CValue&, int) {}

void CStdController::GetValueWithORT(double, Reflection::CValue&) {}

double CStdController::GetStartSlope() const
{
    return 0.0;
}

double CStdController::GetEndSlope() const
{
    return 0.0;
}

double CStdController::EaseTime(double time)
{
    return m_pEaseList->EaseTime(time);
}

void CStdController::GetOutOfRangeValue(double, double, double, Reflection::CValue&, int) {}

} // namespace Scene
} // namespace Engine
