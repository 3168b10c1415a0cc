/*
 * Keeps each link in two lists: the references list of one object and the dependents list of the
 * other. Removing a link from either side calls the other side to remove its matching entry. Each
 * side erases its own entry first, so the call back finds nothing and the mutual calls stop after
 * one round. Local strong holds keep both objects alive while their entries are erased.
 */
#include "engine/scene/ReferenceTarget.h"

namespace Engine
{
namespace Scene
{

namespace
{

// A strong reference for the length of a call, taken only on an object that is counted already:
// one under construction (count 0) would be destroyed when the hold is dropped.
ref_ptr<CReferenceTarget> Hold(CReferenceTarget* object)
{
    return CReferenceTarget::IsLive(object) ? ref_ptr<CReferenceTarget>(object) : ref_ptr<CReferenceTarget>();
}

// Lends an object under construction a strong count while it hands itself to another object, and
// takes it back without destroying anything: the other side keeps its own reference.
class CSelfLoan
{
public:
    // The count is changed directly rather than through a ref_ptr, so dropping the loan back to 0
    // destroys nothing.
    explicit CSelfLoan(CReferenced* object) : m_pCounts(object->GetCounts()) { ++m_pCounts->m_nStrong; }
    ~CSelfLoan() { --m_pCounts->m_nStrong; }
    CSelfLoan(const CSelfLoan&) = delete;
    CSelfLoan& operator=(const CSelfLoan&) = delete;

private:
    SReferenceCounts* m_pCounts;
};

} // namespace

CReferenceTarget::CReferenceTarget() {}

CReferenceTarget::~CReferenceTarget()
{
    DeleteAllLinks();
}

void CReferenceTarget::InsertClamped(CLinkList& list, CReferenceTarget* object, int index)
{
    // Example: with 3 entries, index 5 clamps to 2 and inserts before the last entry. On an empty
    // list, last is −1, so the index becomes 0 and the insert goes at the front. A negative index
    // also becomes 0.
    int last = static_cast<int>(list.size()) - 1;
    if (index > last)
        index = last;
    if (index < 0)
        index = 0;
    list.insert(list.begin() + index, ref_ptr<CReferenceTarget>(object));
}

int CReferenceTarget::FindLive(const CLinkList& list, const CReferenceTarget* object)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        // An entry counts only while its object is live. A dead object gives −1 even if it is
        // still listed.
        if (list[i].Get() == object && IsLive(object))
            return static_cast<int>(i);
    }
    return -1;
}

bool CReferenceTarget::AddReference(CReferenceTarget* target, int index)
{
    if (!IsLive(target))
        return false;
    int last = static_cast<int>(m_References.size()) - 1;
    // The index is clamped against this object's references. The same value is then clamped again
    // in AddDependent against the target's dependents.
    int clamped = index > last ? last : index;
    if (clamped < 0)
        clamped = 0;
    InsertClamped(m_References, target, clamped);
    // AddDependent refuses objects that are not live. Without the loan, an object with a count of
    // 0, such as one still being constructed, could not link itself.
    CSelfLoan loan(this);
    target->AddDependent(this, clamped);
    return true;
}

int CReferenceTarget::NotifyRefChanged(CReferenceTarget*, int)
{
    return REF_CONTINUE;
}

int CReferenceTarget::NotifyDependents(int message, bool propagate)
{
    if (m_bNotifying)
        return REF_CONTINUE;
    struct SWalk
    {
        bool& m_bFlag;
        explicit SWalk(bool& flag) : m_bFlag(flag) { m_bFlag = true; }
        ~SWalk() { m_bFlag = false; }
    } walk(m_bNotifying);
    for (size_t i = 0; i < m_Dependents.size(); ++i)
    {
        // The local strong reference keeps the dependent alive while its handler runs, even if the
        // handler cuts this link.
        ref_ptr<CReferenceTarget> dependent = m_Dependents[i];
        if (!IsLive(dependent.Get()))
            continue;
        if (dependent->NotifyRefChanged(this, message) == REF_STOP)
            return REF_STOP;
        if (propagate)
            dependent->NotifyDependents(message, propagate);
    }
    return REF_CONTINUE;
}

bool CReferenceTarget::AddDependent(CReferenceTarget* dependent, int index)
{
    if (!IsLive(dependent))
        return false;
    InsertClamped(m_Dependents, dependent, index);
    return true;
}

bool CReferenceTarget::DeleteReference(CReferenceTarget* target)
{
    int found = FindLive(m_References, target);
    if (found < 0)
        return false;
    ref_ptr<CReferenceTarget> hold = m_References[static_cast<size_t>(found)];
    // The entry is erased before the target is called. The target's RemoveDependent then calls
    // DeleteReference back, finds nothing and returns false.
    m_References[static_cast<size_t>(found)].Reset();
    m_References.erase(m_References.begin() + found);
    // RemoveDependent drops the target's strong reference to this object, so this hold keeps it
    // alive until the call returns.
    ref_ptr<CReferenceTarget> self = Hold(this);
    hold->RemoveDependent(this);
    return true;
}

bool CReferenceTarget::RemoveDependent(CReferenceTarget* dependent)
{
    int found = FindLive(m_Dependents, dependent);
    if (found < 0)
        return false;
    ref_ptr<CReferenceTarget> hold = m_Dependents[static_cast<size_t>(found)];
    ref_ptr<CReferenceTarget> self = Hold(this);
    m_Dependents[static_cast<size_t>(found)].Reset();
    m_Dependents.erase(m_Dependents.begin() + found);
    hold->DeleteReference(this);
    // Cutting the last dependent makes this object cut all of its own links too, which can cascade
    // down the references.
    if (m_Dependents.empty())
        DeleteAllReferences();
    return true;
}

int CReferenceTarget::DeleteAllLinks()
{
    ref_ptr<CReferenceTarget> self = Hold(this);
    NotifyDependents(REFMSG_DELETED, true);
    while (!m_References.empty())
    {
        ref_ptr<CReferenceTarget> first = m_References.front();
        // If the front entry is dead, FindLive refuses it, so it is erased directly. Each pass
        // therefore shortens the list.
        if (!DeleteReference(first.Get()))
            m_References.erase(m_References.begin());
    }
    while (!m_Dependents.empty())
    {
        ref_ptr<CReferenceTarget> first = m_Dependents.front();
        if (!RemoveDependent(first.Get()))
            m_Dependents.erase(m_Dependents.begin());
    }
    return REF_CONTINUE;
}

void CReferenceTarget::DeleteAllReferences()
{
    DeleteAllLinks();
}

ref_ptr<CReferenceTarget> CReferenceTarget::GetDependent(int index) const
{
    // Precondition: 0 ≤ index < GetDependentCount(). The index is not checked.
    return m_Dependents[static_cast<size_t>(index)];
}

ref_ptr<CReferenceTarget> CReferenceTarget::GetReference(int index) const
{
    return m_References[static_cast<size_t>(index)];
}

} // namespace Scene
} // namespace Engine
