#pragma once
// The process-wide text log. Lines written with a prefix start with the local time
// "[hh:mm:ss] " and four spaces per open section; sections nest ("[name begin]" ... "[name end]").
// Every write reaches the file before the call returns, so a process that ends without running
// destructors still leaves a complete log. Writes may come from any thread (the sound mixer
// logs a refill it could not make): one lock keeps each line whole.

#include "engine/core/String.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace Engine
{

class CLog
{
public:
    static CLog& GetInstance();

    CLog();
    ~CLog();
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;

    // Set-up by the application: with a path the log is opened (truncated unless appending);
    // without one the log is disabled and nothing is ever written. A file that cannot be opened
    // is reported on stderr: the program then runs without its log.
    void Init(const char* path, bool append = false);
    bool Open(bool append);
    void Close();

    // Prefix, no newline added.
    void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Prefix and newline.
    void WriteLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Continues the current line: no prefix, no newline.
    void Append(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Ends the current line: no prefix, newline added.
    void AppendLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A line about something refused, ignored or not done: prefix and newline, and on stderr as
    // well while the log file could not be opened, so that the reason is not lost with the log.
    void WriteWarning(const char* format, ...) __attribute__((format(printf, 2, 3)));

    void WriteV(const char* format, va_list args);
    void WriteLineV(const char* format, va_list args);

    // "[name begin]" at the current depth; the lines inside are indented one level further.
    void BeginSection(const char* name);
    // "[name end]" for the innermost section, at its begin line's depth.
    void EndSection();

    int GetDepth() const { return m_nDepth; }
    bool IsDisabled() const { return m_bDisabled; }
    bool IsOpen() const { return m_pFile != nullptr; }
    // The log was asked for, but its file could not be opened.
    bool HasFailed() const { return m_bFailed; }

private:
    void Output(const char* format, va_list args, bool prefix, bool newline);
    void WritePrefix();
    void WriteText(const char* text, size_t length);

    CString m_Path;
    FILE* m_pFile;
    int m_nDepth;
    std::vector<CString> m_Sections;
    bool m_bDisabled;
    bool m_bFailed;
    char* m_pBuffer;
    size_t m_nBufferSize;
    std::recursive_mutex m_Lock;
};

// A section of the process-wide log that ends when it goes out of scope, also when an exception
// leaves it.
class CScopedLogSection
{
public:
    explicit CScopedLogSection(const char* name) { CLog::GetInstance().BeginSection(name); }
    ~CScopedLogSection() { CLog::GetInstance().EndSection(); }
    CScopedLogSection(const CScopedLogSection&) = delete;
    CScopedLogSection& operator=(const CScopedLogSection&) = delete;
};

} // namespace Engine
