/*
 * Formats each message into one growing heap buffer and writes it to the log file, line by line,
 * stamping and indenting every line of a prefixed message by the section depth. Init sets the path
 * and opens the file through Open, which also allocates the buffer; Close frees both, so nothing
 * is written between Close and the next Open. Every entry takes the same recursive mutex, which
 * lets BeginSection and EndSection keep holding it while they call WriteLine. BeginSection pushes
 * a name that EndSection pops to label its end line.
 */
#include "engine/core/Log.h"

#include "platform/kernel/Files.h"
#include "platform/kernel/Runtime.h"
#include "platform/kernel/SystemInfo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace Engine
{

namespace
{
constexpr size_t INITIAL_BUFFER_SIZE = 4096;
const char SECTION_INDENT[] = "    ";
}

CLog& CLog::GetInstance()
{
    static CLog log;
    return log;
}

CLog::CLog() : m_pFile(nullptr), m_nDepth(0), m_bDisabled(false), m_bFailed(false), m_pBuffer(nullptr), m_nBufferSize(0)
{
}

CLog::~CLog()
{
    Close();
}

void CLog::Init(const char* path, bool append)
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    Close();
    m_nDepth = 0;
    m_Path = path;
    m_bDisabled = m_Path.IsEmpty();
    if (!m_bDisabled && !Open(append))
    {
        // Saved at once, because the path lookup and the output calls below may change errno.
        const int error = errno;
        std::string shown;
        Platform::ResolvePath(m_Path.GetString(), shown);
        fprintf(stderr, "Cannot open the log file '%s' for writing (%s): the program runs without its log.\n",
                shown.empty() ? m_Path.GetString() : shown.c_str(), strerror(error));
        fflush(stderr);
    }
}

bool CLog::Open(bool append)
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    if (m_Path.IsEmpty())
        return false;
    if (m_pFile)
        fclose(m_pFile);
    m_pFile = Platform::OpenFile(m_Path.GetString(), append ? "at" : "wt");
    m_bFailed = m_pFile == nullptr;
    // The buffer is allocated only once. If malloc fails, Output writes nothing while the buffer
    // stays null.
    if (!m_pBuffer)
    {
        m_pBuffer = static_cast<char*>(malloc(INITIAL_BUFFER_SIZE));
        m_nBufferSize = m_pBuffer ? INITIAL_BUFFER_SIZE : 0;
    }
    return m_pFile != nullptr;
}

void CLog::Close()
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    m_bFailed = false;
    m_Sections.clear();
    // Freeing the buffer here also silences Output until Open allocates a new one.
    free(m_pBuffer);
    m_pBuffer = nullptr;
    m_nBufferSize = 0;
    if (m_pFile)
    {
        fclose(m_pFile);
        m_pFile = nullptr;
    }
}

void CLog::Write(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Output(format, args, true, false);
    va_end(args);
}

void CLog::WriteLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Output(format, args, true, true);
    va_end(args);
}

void CLog::Append(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Output(format, args, false, false);
    va_end(args);
}

void CLog::AppendLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Output(format, args, false, true);
    va_end(args);
}

void CLog::WriteWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    if (m_bFailed && format)
    {
        // The list is copied because vfprintf consumes it, and Output still needs the arguments
        // afterwards.
        va_list copy;
        va_copy(copy, args);
        vfprintf(stderr, format, copy);
        va_end(copy);
        fputc('\n', stderr);
        fflush(stderr);
    }
    Output(format, args, true, true);
    va_end(args);
}

void CLog::WriteV(const char* format, va_list args)
{
    Output(format, args, true, false);
}

void CLog::WriteLineV(const char* format, va_list args)
{
    Output(format, args, true, true);
}

void CLog::BeginSection(const char* name)
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    if (m_bDisabled)
        return;
    m_Sections.push_back(CString(name));
    WriteLine("[%s begin]", name ? name : "");
    // The begin line is written before the depth rises, so it stays at the outer level.
    ++m_nDepth;
}

void CLog::EndSection()
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    if (m_bDisabled)
        return;
    // The depth drops first, so the end line lines up with its begin line.
    --m_nDepth;
    CString name;
    if (!m_Sections.empty())
    {
        name = m_Sections.back();
        m_Sections.pop_back();
    }
    WriteLine("[%s end]", name.GetString());
}

void CLog::Output(const char* format, va_list args, bool prefix, bool newline)
{
    std::lock_guard<std::recursive_mutex> hold(m_Lock);
    if (m_bDisabled || !m_pBuffer || !format)
        return;
    // One byte is kept back for the terminator and one more for an added newline. Example: with
    // 4096 bytes and a newline, at most 4094 characters are formatted, the newline lands at 4094
    // and the 0 at 4095.
    size_t reserve = newline ? 2 : 1;
    int length;
    for (;;)
    {
        va_list attempt;
        va_copy(attempt, args);
        // _vsnprintf returns a negative value when the text does not fit, so the loop doubles the
        // buffer and formats again from a fresh copy of the arguments.
        length = _vsnprintf(m_pBuffer, m_nBufferSize - reserve, format, attempt);
        va_end(attempt);
        if (length >= 0)
            break;
        char* grown = static_cast<char*>(realloc(m_pBuffer, m_nBufferSize * 2));
        // On a failed realloc the message is dropped and the old buffer is kept.
        if (!grown)
            return;
        m_pBuffer = grown;
        m_nBufferSize *= 2;
    }
    if (newline)
        m_pBuffer[length++] = '\n';
    m_pBuffer[length] = 0;

    if (!m_pFile)
        return;
    // Every line of a prefixed message carries its own stamp and indentation.
    const char* piece = m_pBuffer;
    const char* end = m_pBuffer + length;
    // A newline that ends the text does not start a new piece. Example: "a\nb\n" is written as
    // "a\n" and then "b\n", each with its own prefix, with no empty prefixed line after them.
    for (const char* cut; (cut = static_cast<const char*>(memchr(piece, '\n', static_cast<size_t>(end - piece)))) &&
                          cut + 1 < end;
         piece = cut + 1)
    {
        if (prefix)
            WritePrefix();
        WriteText(piece, static_cast<size_t>(cut + 1 - piece));
    }
    if (prefix)
        WritePrefix();
    WriteText(piece, static_cast<size_t>(end - piece));
    fflush(m_pFile);
}

void CLog::WritePrefix()
{
    SYSTEMTIME time;
    GetLocalTime(&time);
    fprintf(m_pFile, "[%02d:%02d:%02d] ", time.wHour, time.wMinute, time.wSecond);
    for (int i = 0; i < m_nDepth; ++i)
        fputs(SECTION_INDENT, m_pFile);
}

void CLog::WriteText(const char* text, size_t length)
{
    fwrite(text, 1, length, m_pFile);
}

} // namespace Engine
