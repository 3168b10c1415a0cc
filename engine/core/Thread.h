#pragma once
// Starts a worker thread through the run-time library. Priority, stopping and joining are the
// owner's business (Wait, then Close).

#include "platform/kernel/Kernel.h"

namespace Engine
{

class CThread
{
public:
    typedef void (*Routine)(void* argument);

    CThread();
    // Closes the handle when the owner has not; the thread itself is not stopped.
    ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Starts `routine(argument)` at once; throws "Engine::CThread::Create(...) : FAILED".
    void Create(Routine routine, void* argument);
    // Waits for the routine to return.
    void Wait();
    void Close();

    HANDLE GetHandle() const { return m_hThread; }
    unsigned GetId() const { return m_nId; }

private:
    HANDLE m_hThread;
    unsigned m_nId;
};

} // namespace Engine
