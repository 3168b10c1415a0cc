/*
 * Ends shared objects' lives: the last strong release destroys the object, and whichever release
 * comes last, strong or weak, frees its memory.
 */
#include "engine/core/Referenced.h"

#include <new>

namespace Engine
{

void CReferenced::Release()
{
    if (--m_Counts.m_nStrong != 0)
        return;
    m_Counts.m_nStrong = DESTROYING_COUNT;
    SReferenceCounts* counts = &m_Counts;
    // This is taken before the destructor runs, because afterwards there is no dynamic type left
    // to locate the allocation's start.
    counts->m_pMemory = dynamic_cast<void*>(this);
    this->~CReferenced();
    LONG weak = counts->m_nWeak;
    counts->m_nStrong = 0;
    if (weak == 0)
        ::operator delete(counts->m_pMemory);
}

void CReferenced::ReleaseWeak(SReferenceCounts* counts)
{
    if (!counts)
        return;
    LONG before = counts->m_nWeak--;
    if (counts->m_nStrong == 0 && before == 1)
        ::operator delete(counts->m_pMemory);
}

} // namespace Engine
