/*
 * Exceptions keep their own heap copy of a message formatted printf-style. Copying duplicates the
 * text, so each object frees only its own. An empty formatted text leaves the message null.
 */
#include "particles/ZeltException.h"

#include "engine/core/String.h"

#include <cstdarg>
#include <cstring>

namespace ZeltParticles
{

CZeltException::CZeltException() {}

CZeltException::CZeltException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Engine::CString text = Engine::CString::FormatV(format, args);
    va_end(args);
    SetMessage(text.GetString());
}

CZeltException::CZeltException(const CZeltException& other) { SetMessage(other.m_pMessage); }

CZeltException& CZeltException::operator=(const CZeltException& other)
{
    // Without the self check, SetMessage would free the text it is about to copy.
    if (this != &other)
        SetMessage(other.m_pMessage);
    return *this;
}

CZeltException::~CZeltException() { delete[] m_pMessage; }

void CZeltException::SetMessage(const char* text)
{
    // The old text is freed first; null or empty input then leaves the message null.
    delete[] m_pMessage;
    m_pMessage = nullptr;
    if (text && *text)
    {
        size_t length = std::strlen(text);
        m_pMessage = new char[length + 1];
        std::memcpy(m_pMessage, text, length + 1);
    }
}

namespace ZeltGraphics
{

CZeltGraphicsException::CZeltGraphicsException(int resultCode, const char* format, ...) : m_nResultCode(resultCode)
{
    va_list args;
    va_start(args, format);
    Engine::CString text = Engine::CString::FormatV(format, args);
    va_end(args);
    SetMessage(text.GetString());
}

} // namespace ZeltGraphics

} // namespace ZeltParticles
