// Events: a flag under a mutex with a condition variable for the waiters.
#include "platform/kernel/Kernel.h"
#include "platform/kernel/KernelObject.h"

#include <condition_variable>
#include <mutex>

namespace Platform
{
namespace
{
// Wait, Set and Reset all hold m_lock, so the flag and the waiters' wakeups change together.
class CEvent : public CKernelObject
{
public:
    CEvent(bool manualReset, bool signalled) : m_manualReset(manualReset), m_signalled(signalled)
    {
    }

    DWORD Wait(DWORD milliseconds) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The predicate covers spurious wakeups and lets a wait on an already signalled event
        // return at once.
        auto signalled = [this] { return m_signalled; };
        if (milliseconds == INFINITE)
            m_changed.wait(lock, signalled);
        else if (!m_changed.wait_until(lock, WaitDeadline(milliseconds), signalled))
            return WAIT_TIMEOUT;
        // An auto-reset event clears its flag under the same lock that found it set, so each Set
        // releases one waiter.
        if (!m_manualReset)
            m_signalled = false;
        return WAIT_OBJECT_0;
    }

    void Set()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_signalled = true;
        // An auto-reset event lets exactly one waiter through; the next finds the flag clear.
        if (m_manualReset)
            m_changed.notify_all();
        else
            m_changed.notify_one();
    }

    // Nobody is woken: waiters only wait for the flag to become true.
    void Reset()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_signalled = false;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    const bool m_manualReset;
    bool m_signalled;
};
}
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR)
{
    HANDLE handle = Platform::AddHandle(std::make_shared<Platform::CEvent>(manualReset != FALSE, initialState != FALSE));
    // The name is ignored, so no event is shared by name, and the last error is always cleared.
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL SetEvent(HANDLE event)
{
    // A handle that does not find a CEvent gives FALSE with ERROR_INVALID_HANDLE; ResetEvent
    // checks the same way.
    auto object = Platform::FindHandleOf<Platform::CEvent>(event);
    if (!object)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE event)
{
    auto object = Platform::FindHandleOf<Platform::CEvent>(event);
    if (!object)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->Reset();
    return TRUE;
}
