/*
 * Wraps either a Win32 critical section or an unnamed kernel mutex, chosen once by the
 * constructor. A null handle selects the critical-section path in every method.
 */
#include "engine/core/Mutex.h"

#include "engine/core/Log.h"

namespace Engine
{

CMutex::CMutex(bool useHandle) : m_hMutex(nullptr)
{
    if (useHandle)
        m_hMutex = CreateMutexA(nullptr, FALSE, nullptr);
    else
        InitializeCriticalSection(&m_Section);
}

CMutex::~CMutex()
{
    if (m_hMutex)
        CloseHandle(m_hMutex);
    else
        DeleteCriticalSection(&m_Section);
}

bool CMutex::Lock()
{
    if (!m_hMutex)
    {
        EnterCriticalSection(&m_Section);
        return true;
    }
    // Only WAIT_FAILED counts as a failure, so an abandoned mutex is reported as locked.
    if (WaitForSingleObject(m_hMutex, INFINITE) == WAIT_FAILED)
    {
        CLog::GetInstance().WriteLine("Engine::CMutex::Lock() : Wait on mutex timeout");
        return false;
    }
    return true;
}

bool CMutex::Unlock()
{
    if (!m_hMutex)
    {
        LeaveCriticalSection(&m_Section);
        return true;
    }
    if (!ReleaseMutex(m_hMutex))
    {
        CLog::GetInstance().WriteLine("Engine::CMutex::Unlock() : Can't release mutex");
        return false;
    }
    return true;
}

} // namespace Engine
