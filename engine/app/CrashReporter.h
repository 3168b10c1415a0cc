#pragma once
// The optional crash-reporting library "Crash.dll": loaded at start when it exists, given the log
// and the settings to attach, told about a fatal error, shut down at the end. Without it fatal
// errors go to a message box. Process-wide; the application drives it (InitCrashReporter, Stop,
// Fatal).

#include "platform/kernel/Kernel.h"

namespace Engine
{

// The library's four exports.
typedef HANDLE (*CrashInitFunction)(HMODULE library, const char* title, int, int, int, int, int);
typedef BOOL (*CrashAttachFileFunction)(HANDLE report, const char* path, const char* description);
typedef BOOL (*CrashReportExceptionFunction)(HANDLE report, EXCEPTION_POINTERS* exception);
typedef BOOL (*CrashDoneFunction)(HANDLE report);

namespace CrashReporter
{

// Loads the library and starts a report for `title`; on success the hard-exception filter is
// installed. A missing library or export, or a failing Crash_Init, leaves no reporter (the
// library is freed again).
void Open(const char* title);
// The report handle is live.
bool IsActive();
HANDLE GetReportHandle();
// Crash_AttachFile when active.
void AttachFile(const char* path, const char* description);
// Crash_ReportException with the saved hard exception when active.
void ReportException();
// Restores the previous filter, Crash_Done, frees the library.
void Close();

// The filter installed while the reporter is active: saves the exception record and processor
// context, sets the hard-exception flag and throws Engine::CException "HARD EXCEPTION".
LONG HardExceptionFilter(EXCEPTION_POINTERS* exception);
bool HasHardException();
void ClearHardException();
// The saved copies of the last hard exception (either part may be null).
EXCEPTION_POINTERS* GetSavedException();

} // namespace CrashReporter
} // namespace Engine
