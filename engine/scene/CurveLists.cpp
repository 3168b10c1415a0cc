/*
 * Curve lists hold float controllers as sub-anims, each one also taken as a reference of the list.
 * They archive the curves under a chunk ID given by the subclass, one for ease curves and one for
 * multiplier curves. Loading reads each curve as an object reference and accepts only float
 * controllers. EaseTime evaluates the ease list at a time.
 */
#include "engine/scene/CurveLists.h"

#include "engine/core/Archive.h"
#include "engine/reflection/TypeRegistry.h"
#include "engine/scene/ClassDir.h"

namespace Engine
{
namespace Scene
{

namespace
{
constexpr uint32_t CHUNK_EASE_LIST = 0xECEC;
constexpr uint32_t CHUNK_MULT_LIST = 0x2AC7;
constexpr uint32_t CURVE_LIST_VERSION = 257;
// Used only as the expected class in the error ReadReferenceAs throws for an object that is not a
// controller.
constexpr char CONTROLLER_CLASS_NAME[] = "Engine::Scene::CController";
} // namespace

CCurveList::CCurveList(uint32_t chunkID, const char* name) : m_nChunkID(chunkID), m_pName(name) {}

CCurveList::~CCurveList() {}

CString CCurveList::GetName() const
{
    return CString(m_pName);
}

bool CCurveList::Serialize(CArchive& archive, uint32_t version)
{
    if (!CAnimatable::Serialize(archive, version))
        return false;
    if (archive.IsStoring())
    {
        archive.BeginChunk(m_nChunkID, CURVE_LIST_VERSION);
        archive.WriteDWord(static_cast<uint32_t>(GetSubAnimCount()));
        for (int i = 0; i < GetSubAnimCount(); ++i)
            m_Curves[static_cast<size_t>(i)]->Serialize(archive, version);
        archive.EndChunk();
        return true;
    }
    CArchive::CChunkHeader header;
    archive.ReadChunkHeader(header);
    // A chunk of the other list kind, or of anything else, is refused with the integer 1.
    if (header.m_nID != m_nChunkID)
        throw 1;
    CClassDir& directory = CClassDir::GetInstance();
    uint32_t count = archive.ReadDWord();
    for (uint32_t i = 0; i < count; ++i)
    {
        ref_ptr<CController> curve = directory.ReadReferenceAs<CController>(archive, version, nullptr, CONTROLLER_CLASS_NAME);
        // Null or dead references are skipped, so the list may end shorter than the stored count.
        if (!IsLive(curve.Get()))
            continue;
        // Every curve is read as a float (EaseTime); any other value would fail at each evaluation.
        Reflection::CTypeInfo* type = curve->GetValueType();
        if (!type || !type->IsSameNativeType(*Reflection::TypeOf<float>()))
        {
            // Dropped first, which cuts its links when nothing depends on it, before the exception
            // leaves the loop.
            CClassDir::DropObject(curve.Get());
            throw CException("CCurveList::Serialize(...) : FAILED : A controller of class '%s' is no float curve",
                             curve->GetClassName().GetString());
        }
        Add(curve.Get());
    }
    return true;
}

void CCurveList::DeleteAllReferences()
{
    CAnimatable::DeleteAllReferences();
    std::vector<ref_ptr<CController>> curves;
    // Swapping into a local empties m_Curves before the curves are released, so anything run while
    // they go finds an empty list.
    curves.swap(m_Curves);
    curves.clear();
}

void CCurveList::SetSubController(CController* curve, int index)
{
    if (index < 0 || index >= GetSubAnimCount())
        return;
    // The old curve is held until its reference is deleted. The new one is referenced first, at
    // the end of the reference list.
    ref_ptr<CController> old = m_Curves[static_cast<size_t>(index)];
    m_Curves[static_cast<size_t>(index)] = curve;
    if (IsLive(curve))
        AddReference(curve, GetReferenceCount());
    DeleteReference(old.Get());
}

void CCurveList::DeleteSubAnim(int index)
{
    if (index < 0 || index >= GetSubAnimCount())
        return;
    // Held locally so that the curve outlives DeleteReference and the erase; dependents hear
    // REFMSG_DELETED after the list has shrunk.
    ref_ptr<CController> curve = m_Curves[static_cast<size_t>(index)];
    DeleteReference(curve.Get());
    m_Curves.erase(m_Curves.begin() + index);
    NotifyDependents(REFMSG_DELETED, true);
}

int CCurveList::GetSubAnimCount() const
{
    return static_cast<int>(m_Curves.size());
}

ref_ptr<CAnimatable> CCurveList::GetSubAnim(int index) const
{
    if (index < 0 || index >= GetSubAnimCount())
        return ref_ptr<CAnimatable>();
    return ref_ptr<CAnimatable>(m_Curves[static_cast<size_t>(index)].Get());
}

CString CCurveList::GetSubAnimName(int index) const
{
    ref_ptr<CAnimatable> curve = GetSubAnim(index);
    return curve ? curve->GetClassName() : CString();
}

Reflection::CTypeInfo* CCurveList::GetSubAnimValueType(int) const
{
    return Reflection::TypeOf<float>();
}

void CCurveList::Add(CController* curve)
{
    // A null or dead curve still takes a slot but gets no reference.
    m_Curves.push_back(ref_ptr<CController>(curve));
    if (IsLive(curve))
        AddReference(curve, GetReferenceCount());
}

CEaseCurveList::CEaseCurveList() : CCurveList(CHUNK_EASE_LIST, "EaseCurveList") {}

double CEaseCurveList::EaseTime(double time)
{
    CWalkGuard walk(*this, WALK_EASE);
    // A cycle back into the list leaves the time unchanged.
    if (walk.IsReentry())
        return time;
    double result = time;
    for (int i = 0; i < GetSubAnimCount(); ++i)
    {
        CController* curve = m_Curves[static_cast<size_t>(i)].Get();
        if (!curve)
            continue;
        Reflection::CValue value;
        curve->GetValue(time, value);
        // Each curve is evaluated at the given time, and the last non-null curve gives the result;
        // an empty list answers the time as it is.
        result = value.GetValue<float>();
    }
    return result;
}

CMultCurveList::CMultCurveList() : CCurveList(CHUNK_MULT_LIST, "MultCurveList") {}

} // namespace Scene
} // namespace Engine
