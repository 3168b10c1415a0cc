// Critical sections: a three-state lock word (free, held, held with sleepers) taken with one
// atomic operation when uncontended, futex sleeps otherwise, and an owner token for re-entry.
#include "platform/kernel/Kernel.h"

#include <pthread.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
enum : int
{
    FREE = 0,
    HELD = 1,
    CONTENDED = 2,
};

// A non-zero token per thread.
unsigned long CurrentThreadToken()
{
    return static_cast<unsigned long>(pthread_self());
}

void FutexWait(int* word, int expected)
{
    syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWakeOne(int* word)
{
    syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

bool TryTake(LPCRITICAL_SECTION section)
{
    int expected = FREE;
    return __atomic_compare_exchange_n(&section->m_nState, &expected, HELD, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED);
}

void BecomeOwner(LPCRITICAL_SECTION section, unsigned long token)
{
    __atomic_store_n(&section->m_nOwner, token, __ATOMIC_RELAXED);
    section->m_nRecursion = 1;
}
}

void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    section->m_nState = FREE;
    section->m_nOwner = 0;
    section->m_nRecursion = 0;
}

void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    section->m_nOwner = 0;
    section->m_nRecursion = 0;
}

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    unsigned long token = CurrentThreadToken();
    // Only this thread ever stores its own token, so seeing it means this thread holds the lock.
    if (__atomic_load_n(&section->m_nOwner, __ATOMIC_RELAXED) == token)
    {
        ++section->m_nRecursion;
        return;
    }
    if (!TryTake(section))
    {
        while (__atomic_exchange_n(&section->m_nState, CONTENDED, __ATOMIC_ACQUIRE) != FREE)
            FutexWait(&section->m_nState, CONTENDED);
    }
    BecomeOwner(section, token);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    unsigned long token = CurrentThreadToken();
    if (__atomic_load_n(&section->m_nOwner, __ATOMIC_RELAXED) == token)
    {
        ++section->m_nRecursion;
        return TRUE;
    }
    if (!TryTake(section))
        return FALSE;
    BecomeOwner(section, token);
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    if (--section->m_nRecursion > 0)
        return;
    __atomic_store_n(&section->m_nOwner, 0UL, __ATOMIC_RELAXED);
    if (__atomic_exchange_n(&section->m_nState, FREE, __ATOMIC_RELEASE) == CONTENDED)
        FutexWakeOne(&section->m_nState);
}
