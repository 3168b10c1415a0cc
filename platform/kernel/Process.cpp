// The process: its pseudo handle, termination without destructors, and local memory.
#include "platform/kernel/Kernel.h"
#include "platform/kernel/KernelObject.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

HANDLE GetCurrentProcess()
{
    return Platform::CurrentProcessPseudoHandle();
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

BOOL TerminateProcess(HANDLE process, UINT exitCode)
{
    // Only the process's own pseudo handle is accepted.
    if (process != Platform::CurrentProcessPseudoHandle())
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // ExitProcess does not return.
    ExitProcess(exitCode);
}

void ExitProcess(UINT exitCode)
{
    // _exit skips atexit handlers and static destructors, so buffered stdio output is flushed
    // first or it would be lost.
    fflush(nullptr);
    _exit(static_cast<int>(exitCode));
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes)
{
    // A request for zero bytes allocates one, so success always returns a distinct non-null
    // pointer.
    void* memory = (flags & LMEM_ZEROINIT) ? calloc(bytes ? bytes : 1, 1) : malloc(bytes ? bytes : 1);
    if (!memory)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return memory;
}

HLOCAL LocalFree(HLOCAL memory)
{
    free(memory);
    return nullptr;
}

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter)
{
    static std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> current{nullptr};
    // The atomic exchange gives each caller the filter it replaced.
    return current.exchange(filter);
}
