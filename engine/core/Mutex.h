#pragma once
// The engine's only lock type. In critical-section mode (every user's) it is re-entrant for the
// owning thread; the handle mode waits on a kernel mutex without a time limit.

#include "platform/kernel/Kernel.h"

namespace Engine
{

class CMutex
{
public:
    // Critical-section mode, or handle mode over an unnamed kernel mutex.
    explicit CMutex(bool useHandle = false);
    ~CMutex();
    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

    // True when locked; a failed wait in handle mode is logged and gives false.
    bool Lock();
    // True when released; a failed release in handle mode is logged and gives false.
    bool Unlock();

private:
    CRITICAL_SECTION m_Section;
    HANDLE m_hMutex;
};

// Holds a mutex for a scope.
class CMutexLock
{
public:
    explicit CMutexLock(CMutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
    ~CMutexLock() { m_Mutex.Unlock(); }
    CMutexLock(const CMutexLock&) = delete;
    CMutexLock& operator=(const CMutexLock&) = delete;

private:
    CMutex& m_Mutex;
};

} // namespace Engine
