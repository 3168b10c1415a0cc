#pragma once
// The C run-time calls the engine uses with their Windows behaviour where it differs from glibc,
// and the run-time's thread start. Everything else (strtol, strtod, tolower, fopen, time, ...)
// is the standard library's.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Bounded printf: writes at most `count` bytes. Returns the character count when the output fits
// (unterminated when it is exactly `count`), and a negative number when it does not fit.
// `args` is copied, so the caller's va_list stays usable for a retry.
int _vsnprintf(char* buffer, size_t count, const char* format, va_list args);
// The same with variadic arguments.
int _snprintf(char* buffer, size_t count, const char* format, ...) __attribute__((format(printf, 3, 4)));

// ASCII case-insensitive comparison in the "C" locale; sign as strcmp of the lower-cased texts.
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);

// The routine a thread runs; its result is the thread's exit code.
typedef unsigned (*_beginthreadex_proc_type)(void* argument);

// Starts a thread running `routine(argument)` at once and returns its handle (a HANDLE, closed with
// CloseHandle and joined by WaitForSingleObject), storing its thread identifier (GetCurrentThreadId)
// in `threadId` when given. 0 on failure, with errno set. `stackSize` 0 means the default; the
// security attributes are ignored; `initFlags` must be 0 (threads cannot start suspended here:
// 0 with errno EINVAL otherwise).
uintptr_t _beginthreadex(void* security, unsigned stackSize, _beginthreadex_proc_type routine, void* argument,
                         unsigned initFlags, unsigned* threadId);
