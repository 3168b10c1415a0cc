#pragma once
// Kernel services the engine calls by their Windows names: errors, synchronisation, kernel
// objects (events, mutexes, threads) behind HANDLE, process control, local memory and text
// conversion. Including this header also brings the rest of the kernel half: files and folders
// (Files.h), the in-process library table (Modules.h), system information and clocks
// (SystemInfo.h), the multimedia timer (Multimedia.h), shell folders and COM (Shell.h) and the
// C run-time extras (Runtime.h). Built over POSIX and the C++ run-time; depends on nothing of
// ours. Every call states what it guarantees and how it differs from Windows.
// Front door of platform/kernel. Used by the other platform folders, the engine core and every
// engine and game folder that needs files, threads or time. Start reading here, then Files.h.

#include "platform/kernel/Types.h"

#include <pthread.h>

#include "platform/kernel/Files.h"
#include "platform/kernel/Modules.h"
#include "platform/kernel/Multimedia.h"
#include "platform/kernel/Runtime.h"
#include "platform/kernel/Shell.h"
#include "platform/kernel/SystemInfo.h"

// ---------------------------------------------------------------------------------------------
// Errors

// The error codes the calls of platform/ report through GetLastError (Windows values).
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_NOT_OWNER = 288;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
// Codes of the user-interface half (windows, classes, clipboard, resources).
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// The last error of the calling thread (each thread has its own), as Windows keeps it: calls set
// it on failure and only a few (CreateMutexA, CreateEventA) clear it on success.
DWORD GetLastError();
// Sets the calling thread's last error.
void SetLastError(DWORD error);

// ---------------------------------------------------------------------------------------------
// Critical sections and interlocked counters

// A lock that the owning thread may enter again (each Enter needs its Leave). As on Windows, an
// uncontended Enter or Leave is one atomic operation; a contended Enter sleeps in the kernel.
struct CRITICAL_SECTION
{
    int m_nState;        // 0 free, 1 held, 2 held with sleepers
    unsigned long m_nOwner; // token of the holding thread, 0 when free
    int m_nRecursion;    // Enters of the holder not yet left
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

// Prepares the lock; must precede any Enter.
void InitializeCriticalSection(LPCRITICAL_SECTION section);
// Releases what Initialize took; the lock must not be held.
void DeleteCriticalSection(LPCRITICAL_SECTION section);
// Waits without limit for the lock; re-entrant for the thread that holds it.
void EnterCriticalSection(LPCRITICAL_SECTION section);
// Takes the lock when free or already held by this thread; never waits.
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
// Undoes one Enter by the owning thread.
void LeaveCriticalSection(LPCRITICAL_SECTION section);

// Atomic (sequentially consistent) add of 1 / -1; returns the new value. Inline, as the
// compiler intrinsics they stand for.
inline LONG InterlockedIncrement(LONG volatile* value)
{
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(LONG volatile* value)
{
    return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}
// Atomic store; returns the previous value.
inline LONG InterlockedExchange(LONG volatile* target, LONG value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
// Atomic compare-and-store; returns the previous value.
inline LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand)
{
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

// ---------------------------------------------------------------------------------------------
// Kernel objects and waits

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 0x102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// Waits up to `milliseconds` (INFINITE: no limit) for an event, mutex or thread. Returns
// WAIT_OBJECT_0 when signalled (an auto-reset event is reset, a mutex becomes owned, a thread has
// ended and been joined), WAIT_TIMEOUT, or WAIT_FAILED with ERROR_INVALID_HANDLE for a handle that
// is not waitable (unknown, closed, a find handle, or a pseudo handle, which Windows would wait
// on for ever).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
// Closes an event, mutex or thread handle. A thread keeps running; a named mutex gives up its
// lock. Pseudo handles close without effect. Unknown handles: FALSE, ERROR_INVALID_HANDLE.
BOOL CloseHandle(HANDLE handle);

// Creates an event, auto-reset unless `manualReset`, initially signalled when `initialState`.
// Clears the last error. Differs: the name is ignored (events are private to the process).
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
inline HANDLE CreateEvent(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    return CreateEventA(attributes, manualReset, initialState, name);
}
// Signals the event: an auto-reset event releases one waiter (or the next), a manual one all.
BOOL SetEvent(HANDLE event);
// Makes the event unsignalled.
BOOL ResetEvent(HANDLE event);

// Creates a mutex, owned by the calling thread when `initialOwner`; waits take it (re-entrant for
// its owner). Without a name it is private to the process. With a name it is a lock file in the
// user's runtime folder, so it is seen across processes: the name exists while some handle holds
// the file's lock (from creation until its owner releases it, or until it is closed, or its process
// ends). When the name already exists the handle is still returned, without ownership, and the
// last error is ERROR_ALREADY_EXISTS; otherwise the last error is cleared. Security attributes are
// ignored. NULL with a last error when the lock file cannot be made.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
inline HANDLE CreateMutex(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name)
{
    return CreateMutexA(attributes, initialOwner, name);
}
// Undoes one wait (or the initial ownership) by the owning thread; FALSE with ERROR_NOT_OWNER
// for any other thread.
BOOL ReleaseMutex(HANDLE mutex);

// ---------------------------------------------------------------------------------------------
// Threads (started with _beginthreadex, see Runtime.h)

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;
constexpr DWORD STILL_ACTIVE = 259;

// The pseudo handle (-2) that names the calling thread in the priority calls; needs no closing.
HANDLE GetCurrentThread();
// A process-wide number of the calling thread, never 0, fixed for the thread's life; the thread
// identifier _beginthreadex reports is the one the new thread sees here. Differs: the numbers are
// ours (1, 2, ...), not the system's thread ids.
DWORD GetCurrentThreadId();
// Records a THREAD_PRIORITY_* value for the thread (pseudo handle or thread handle). Best effort:
// TIME_CRITICAL asks for round-robin real-time scheduling and quietly stays normal when that needs
// privileges; the other levels only keep the value. FALSE with ERROR_INVALID_PARAMETER for a value
// outside the constants, ERROR_INVALID_HANDLE for a handle that is not a thread.
BOOL SetThreadPriority(HANDLE thread, int priority);
// The value last set by SetThreadPriority (THREAD_PRIORITY_NORMAL at first);
// THREAD_PRIORITY_ERROR_RETURN for a handle that is not a thread.
int GetThreadPriority(HANDLE thread);
// The value the thread's routine returned, or STILL_ACTIVE while it runs.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

// Suspends the calling thread for at least `milliseconds`; 0 yields; INFINITE never returns.
void Sleep(DWORD milliseconds);

// ---------------------------------------------------------------------------------------------
// Process

// The pseudo handle (-1, equal to INVALID_HANDLE_VALUE as on Windows) naming this process.
HANDLE GetCurrentProcess();
// The system's process id.
DWORD GetCurrentProcessId();
// Ends this process at once with `exitCode` (the system keeps its low 8 bits: -1 shows as 255).
// No destructors or exit handlers run; differs: C streams are flushed first, so a log's last lines
// reach the disk. Other process handles: FALSE with ERROR_INVALID_HANDLE.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// Ends this process the same way.
[[noreturn]] void ExitProcess(UINT exitCode);

// ---------------------------------------------------------------------------------------------
// Unhandled-exception filter (installed only when a crash-reporting library loads)

constexpr LONG EXCEPTION_CONTINUE_SEARCH = 0;
constexpr LONG EXCEPTION_EXECUTE_HANDLER = 1;
constexpr DWORD EXCEPTION_MAXIMUM_PARAMETERS = 15;

// What a hard exception was: code, flags, address and parameters.
struct EXCEPTION_RECORD
{
    DWORD ExceptionCode;
    DWORD ExceptionFlags;
    EXCEPTION_RECORD* ExceptionRecord;
    LPVOID ExceptionAddress;
    DWORD NumberParameters;
    ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
};

// The processor state of the failing thread. Differs: an opaque block of our own layout (no
// caller reads registers; the crash reporter only stores a copy).
struct CONTEXT
{
    DWORD ContextFlags;
    ULONGLONG Registers[32];
};

struct EXCEPTION_POINTERS
{
    EXCEPTION_RECORD* ExceptionRecord;
    CONTEXT* ContextRecord;
};

typedef LONG (*LPTOP_LEVEL_EXCEPTION_FILTER)(EXCEPTION_POINTERS* exception);

// Stores the process's filter and returns the previous one (NULL at first). Differs: the filter is
// never called; hardware faults keep Linux's default handling (a core dump), which is the path the
// engine takes anyway while no crash-reporting library exists.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);

// ---------------------------------------------------------------------------------------------
// Local memory (what the security calls hand out)

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

// Allocates fixed memory (zeroed with LMEM_ZEROINIT); the handle is the address. NULL with
// ERROR_NOT_ENOUGH_MEMORY on failure. Movable memory is not offered.
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
// Frees what LocalAlloc returned (NULL is allowed); returns NULL.
HLOCAL LocalFree(HLOCAL memory);

// ---------------------------------------------------------------------------------------------
// Text conversion: UTF-8 <-> UTF-16

// The "ANSI" and OEM code pages are UTF-8 here.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x08;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;

// Converts UTF-8 (CP_ACP, CP_OEMCP, CP_THREAD_ACP or CP_UTF8) to UTF-16 units, characters above
// U+FFFF as surrogate pairs. `bytes` -1 means "up to and including the terminating zero", which is
// then converted and counted. With `units` 0 nothing is written and the needed count is returned.
// Malformed input becomes U+FFFD, or fails with ERROR_NO_UNICODE_TRANSLATION under
// MB_ERR_INVALID_CHARS. Failure returns 0: ERROR_INSUFFICIENT_BUFFER when the output is too small,
// ERROR_INVALID_PARAMETER for another code page, a NULL input or a zero length.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int bytes, LPWSTR output, int units);
// Converts UTF-16 to UTF-8 with the same counting rules; an unpaired surrogate becomes U+FFFD (or
// fails under WC_ERR_INVALID_CHARS). `defaultChar` and `usedDefaultChar` must be NULL, as Windows
// requires for UTF-8.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int units, LPSTR output, int bytes,
                        LPCSTR defaultChar, BOOL* usedDefaultChar);
