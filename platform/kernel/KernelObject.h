#pragma once
// Inside platform/: the object behind every kernel HANDLE (event, mutex, thread, find handle) and
// the process-wide handle table that tells live handles from stale or foreign ones, so a bad
// handle gives ERROR_INVALID_HANDLE instead of a crash. Engine code never includes this.

#include "platform/kernel/Types.h"

#include <chrono>
#include <memory>

namespace Platform
{
// Base of the kernel objects. The table holds one reference; a wait holds another while it
// blocks, so closing a handle while another thread waits on it cannot free the object under it.
class CKernelObject
{
public:
    virtual ~CKernelObject() = default;

    // Waits up to `milliseconds` (INFINITE: no limit); WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
    // Objects that cannot be waited on keep this version: WAIT_FAILED, ERROR_INVALID_HANDLE.
    virtual DWORD Wait(DWORD milliseconds);
    // Called once by CloseHandle (or FindClose) before the table lets go of the object.
    virtual void Close();
    // Whether CloseHandle may close it (find handles are closed by FindClose only).
    virtual bool IsClosedByCloseHandle() const;
};

// Enters `object` into the table; its address is the handle.
HANDLE AddHandle(std::shared_ptr<CKernelObject> object);
// The live object of `handle`, or null.
std::shared_ptr<CKernelObject> FindHandle(HANDLE handle);
// The live object of `handle` when it is a T, or null.
template <class T>
std::shared_ptr<T> FindHandleOf(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(FindHandle(handle));
}
// Takes `handle` out of the table after calling its Close; false when it was not there.
bool RemoveHandle(HANDLE handle);

// The pseudo handles of GetCurrentProcess and GetCurrentThread.
inline HANDLE CurrentProcessPseudoHandle()
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
}
inline HANDLE CurrentThreadPseudoHandle()
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));
}

// The Windows error code closest to an errno value.
DWORD ErrorFromErrno(int error);
// SetLastError(ErrorFromErrno(error)).
void SetLastErrorFromErrno(int error);

// The point in time a wait of `milliseconds` ends (INFINITE gives time_point::max()).
std::chrono::steady_clock::time_point WaitDeadline(DWORD milliseconds);
}
