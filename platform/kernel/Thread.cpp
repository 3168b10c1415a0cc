// Threads: _beginthreadex over pthreads, thread ids, priorities and Sleep.
#include "platform/kernel/Kernel.h"
#include "platform/kernel/KernelObject.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <sched.h>
#include <unistd.h>

namespace Platform
{
namespace
{
// A single source feeds ids to threads started by _beginthreadex and to other threads on their
// first GetCurrentThreadId. Ids start at 1, so 0 in t_threadId means none assigned yet.
std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;
// Holds the priority of threads not started by _beginthreadex, for which t_self is null.
thread_local int t_priority = THREAD_PRIORITY_NORMAL;
class CThread;
// The object of a thread started by _beginthreadex, so the pseudo handle and the thread's own
// handle agree on its priority.
thread_local CThread* t_self = nullptr;

bool IsPriority(int priority)
{
    switch (priority)
    {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
        return true;
    default:
        return false;
    }
}

// Time-critical threads ask for round-robin scheduling at its lowest real-time level; everything
// else is ordinary scheduling. Raising needs privileges: without them the thread stays as it is.
void ApplyPriority(pthread_t thread, int priority)
{
    // Zero-initialised, since SCHED_OTHER requires priority 0.
    sched_param parameters{};
    if (priority == THREAD_PRIORITY_TIME_CRITICAL)
    {
        parameters.sched_priority = sched_get_priority_min(SCHED_RR);
        pthread_setschedparam(thread, SCHED_RR, &parameters);
    }
    else
    {
        int policy = SCHED_OTHER;
        // Only a thread currently under SCHED_RR is moved back. A thread under any other policy is
        // left as it is.
        if (pthread_getschedparam(thread, &policy, &parameters) == 0 && policy == SCHED_RR)
        {
            parameters.sched_priority = 0;
            pthread_setschedparam(thread, SCHED_OTHER, &parameters);
        }
    }
}

// Shared between the handle table and the running thread. m_lock guards the state fields and
// m_changed signals that the routine has returned.
class CThread : public CKernelObject, public std::enable_shared_from_this<CThread>
{
public:
    CThread(_beginthreadex_proc_type routine, void* argument)
        : m_routine(routine), m_argument(argument), m_id(g_nextThreadId.fetch_add(1))
    {
    }

    ~CThread() override
    {
        // The last reference goes either with the handle (the thread may run on, detached) or
        // with the thread itself once it has ended.
        if (m_started && !m_joined)
            pthread_detach(m_thread);
    }

    // Starts the thread; false with errno set when the system refuses.
    bool Start(unsigned stackSize)
    {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        if (stackSize != 0)
        {
            // A small request such as 4096 is raised to PTHREAD_STACK_MIN. A request of 0 keeps
            // the system default.
            const size_t size = stackSize < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : stackSize;
            pthread_attr_setstacksize(&attributes, size);
        }
        // The new thread holds a reference of its own until its routine has returned.
        auto* self = new std::shared_ptr<CThread>(shared_from_this());
        // Holding m_lock across pthread_create makes Run wait until m_thread and m_started have
        // been stored.
        std::lock_guard<std::mutex> guard(m_lock);
        const int error = pthread_create(&m_thread, &attributes, &CThread::Run, self);
        pthread_attr_destroy(&attributes);
        if (error != 0)
        {
            // The thread never started, so the reference meant for it is released here.
            delete self;
            errno = error;
            return false;
        }
        m_started = true;
        return true;
    }

    DWORD Id() const
    {
        return m_id;
    }

    DWORD Wait(DWORD milliseconds) override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        auto finished = [this] { return m_finished; };
        // INFINITE waits with no deadline. Any other value waits until WaitDeadline(milliseconds).
        if (milliseconds == INFINITE)
            m_changed.wait(lock, finished);
        else if (!m_changed.wait_until(lock, WaitDeadline(milliseconds), finished))
            return WAIT_TIMEOUT;
        // The routine has returned; joining waits only for the thread's last instructions.
        if (!m_joined && !pthread_equal(m_thread, pthread_self()))
        {
            // Only the first waiter joins, and m_joined stops later waiters and the destructor
            // from joining or detaching again. The lock is released so Priority and ExitCode
            // callers are not blocked during the join.
            m_joined = true;
            lock.unlock();
            pthread_join(m_thread, nullptr);
        }
        return WAIT_OBJECT_0;
    }

    void SetPriority(int priority)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_priority = priority;
        // Once the routine has returned, the priority is only recorded.
        if (!m_finished)
            ApplyPriority(m_thread, priority);
    }

    int Priority()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_priority;
    }

    DWORD ExitCode()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_finished ? m_exitCode : STILL_ACTIVE;
    }

private:
    static void* Run(void* start)
    {
        // Takes over the reference Start allocated and frees its holder. `self` keeps the object
        // alive until Run returns, even when every handle is closed.
        std::shared_ptr<CThread> self = std::move(*static_cast<std::shared_ptr<CThread>*>(start));
        delete static_cast<std::shared_ptr<CThread>*>(start);
        {
            // Wait for Start to have stored m_thread and m_started.
            std::lock_guard<std::mutex> guard(self->m_lock);
        }
        t_threadId = self->m_id;
        t_self = self.get();
        // The routine runs without the lock held, so Wait, SetPriority and ExitCode can proceed
        // meanwhile.
        const unsigned exitCode = self->m_routine(self->m_argument);
        std::lock_guard<std::mutex> guard(self->m_lock);
        self->m_exitCode = exitCode;
        self->m_finished = true;
        // Notifies under the lock, so a waiter between its check and its wait cannot miss the
        // change.
        self->m_changed.notify_all();
        t_self = nullptr;
        return nullptr;
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    const _beginthreadex_proc_type m_routine;
    void* const m_argument;
    const DWORD m_id;
    pthread_t m_thread{};
    bool m_started = false;
    bool m_finished = false;
    bool m_joined = false;
    DWORD m_exitCode = STILL_ACTIVE;
    int m_priority = THREAD_PRIORITY_NORMAL;
};
}
}

uintptr_t _beginthreadex(void*, unsigned stackSize, _beginthreadex_proc_type routine, void* argument, unsigned initFlags,
                         unsigned* threadId)
{
    // Only initFlags 0 is accepted, and the first argument is ignored.
    if (!routine || initFlags != 0)
    {
        errno = EINVAL;
        return 0;
    }
    auto thread = std::make_shared<Platform::CThread>(routine, argument);
    // Start has already set errno.
    if (!thread->Start(stackSize))
        return 0;
    if (threadId)
        *threadId = thread->Id();
    // The handle table holds one reference and the running thread another; the object lives until
    // both are gone.
    return reinterpret_cast<uintptr_t>(Platform::AddHandle(thread));
}

HANDLE GetCurrentThread()
{
    return Platform::CurrentThreadPseudoHandle();
}

DWORD GetCurrentThreadId()
{
    // Threads not started by _beginthreadex draw an id from the same counter on their first call,
    // so their ids never match a started thread's.
    if (Platform::t_threadId == 0)
        Platform::t_threadId = Platform::g_nextThreadId.fetch_add(1);
    return Platform::t_threadId;
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    if (!Platform::IsPriority(priority))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (thread == Platform::CurrentThreadPseudoHandle())
    {
        // A _beginthreadex thread updates its object, so its real handle reports the same
        // priority. Other threads keep the value thread-locally.
        if (Platform::t_self)
        {
            Platform::t_self->SetPriority(priority);
            return TRUE;
        }
        Platform::t_priority = priority;
        Platform::ApplyPriority(pthread_self(), priority);
        return TRUE;
    }
    // A handle that does not resolve to a thread object fails with ERROR_INVALID_HANDLE.
    auto object = Platform::FindHandleOf<Platform::CThread>(thread);
    if (!object)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->SetPriority(priority);
    return TRUE;
}

int GetThreadPriority(HANDLE thread)
{
    if (thread == Platform::CurrentThreadPseudoHandle())
        return Platform::t_self ? Platform::t_self->Priority() : Platform::t_priority;
    auto object = Platform::FindHandleOf<Platform::CThread>(thread);
    if (!object)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    return object->Priority();
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    auto object = Platform::FindHandleOf<Platform::CThread>(thread);
    if (!object || !exitCode)
    {
        // A bad handle is reported before a NULL exitCode.
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = object->ExitCode();
    return TRUE;
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
    {
        // 0 only gives up the rest of the time slice.
        sched_yield();
        return;
    }
    if (milliseconds == INFINITE)
    {
        // INFINITE never returns: pause wakes only for signals, and the loop pauses again.
        for (;;)
            pause();
    }
    timespec remaining{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // When a signal interrupts nanosleep, it stores the time left in `remaining` and the loop
    // sleeps that out. For example, 1500 starts as {1 s, 500000000 ns}.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}
