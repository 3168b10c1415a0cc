/*
 * Starts threads through _beginthreadex, handing the routine and its argument over in a heap
 * record that the new thread deletes. Keeps the returned handle and id until Close.
 */
#include "engine/core/Thread.h"

#include "engine/core/Exception.h"
#include "platform/kernel/Runtime.h"

namespace Engine
{

namespace
{
// Carries the routine and its argument to the new thread; one record per start.
struct SThreadStart
{
    CThread::Routine m_pRoutine;
    void* m_pArgument;
};

unsigned ThreadStart(void* parameter)
{
    SThreadStart* start = static_cast<SThreadStart*>(parameter);
    CThread::Routine routine = start->m_pRoutine;
    void* argument = start->m_pArgument;
    // The record is deleted before the routine runs, so a routine that never returns does not hold
    // it; the locals above keep what is needed.
    delete start;
    routine(argument);
    return 0;
}
}

CThread::CThread() : m_hThread(nullptr), m_nId(0)
{
}

CThread::~CThread()
{
    Close();
}

void CThread::Create(Routine routine, void* argument)
{
    SThreadStart* start = new SThreadStart{routine, argument};
    unsigned id = 0;
    uintptr_t handle = _beginthreadex(nullptr, 0, ThreadStart, start, 0, &id);
    if (handle == 0)
    {
        // The thread never started, so the record is still this side's to delete, and any earlier
        // handle stays untouched.
        delete start;
        throw CException("Engine::CThread::Create(...) : FAILED");
    }
    // An earlier handle is closed only once the new thread exists; the earlier thread keeps
    // running.
    Close();
    m_hThread = reinterpret_cast<HANDLE>(handle);
    m_nId = id;
}

void CThread::Wait()
{
    if (m_hThread)
        WaitForSingleObject(m_hThread, INFINITE);
}

void CThread::Close()
{
    if (m_hThread)
    {
        CloseHandle(m_hThread);
        m_hThread = nullptr;
        m_nId = 0;
    }
}

} // namespace Engine
