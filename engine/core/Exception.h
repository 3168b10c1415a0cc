#pragma once
// The engine's exception: one formatted message, thrown by value. Messages name the class and
// method and say FAILED ("CFoo::Bar(...) : FAILED : reason") or are a thrower's short text.

#include "engine/core/String.h"

namespace Engine
{

class CException
{
public:
    CException() {}
    // Virtual so that a catcher can name the class of what it caught.
    virtual ~CException() {}
    // The message formatted printf-style. Texts from outside go in as arguments, never as the format.
    explicit CException(const char* format, ...) __attribute__((format(printf, 2, 3)));
    explicit CException(const CString& message) : m_Message(message) {}
    // Shares the other's message block.
    CException(const CException& other) { m_Message.Assign(other.m_Message); }
    CException& operator=(const CException& other)
    {
        m_Message.Assign(other.m_Message);
        return *this;
    }

    const CString& GetMessage() const { return m_Message; }
    // The message's characters, or null when it is empty.
    const char* GetStringOrNull() const { return m_Message.GetStringOrNull(); }

protected:
    CString m_Message;
};

} // namespace Engine
