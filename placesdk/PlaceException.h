#pragma once
// The place document model (PlaceSDK) and the document models built on it (SprSDK sprite
// references, MapSDK maps) report a malformed document with this exception: a formatted message,
// or an empty one for a chunk or a magic that is not the expected one.

#include "engine/core/Exception.h"

namespace PlaceSDK
{

class CPlaceException : public Engine::CException
{
public:
    CPlaceException() {}
    explicit CPlaceException(const Engine::CString& message) : Engine::CException(message) {}
    ~CPlaceException() override;

    // What was wrong, for the log line of the code that read the file ("unknown chunk id ... at
    // offset N"); kept apart from the message, which stays empty for a chunk that is not the
    // expected one.
    const Engine::CString& GetFault() const { return m_Fault; }
    void SetFault(const Engine::CString& fault) { m_Fault = fault; }

private:
    Engine::CString m_Fault;
};

// Throws a CPlaceException with an empty message and `fault` (what was found where something else
// was expected).
[[noreturn]] void ThrowRefusal(const Engine::CString& fault);

// What a refusal of a document says for a log line: its message, else the fault of a
// CPlaceException, else "no message".
Engine::CString DescribeRefusal(const Engine::CException& error);

// Inside a handler of the exception that stopped the read of the document file `path`: the log
// line "<reader> : FAILED : <the file, where it was found> : stopped at offset <offset> : <what was
// wrong>", what was wrong being DescribeRefusal's text, or "an object that cannot be created" for
// an exception of another type. The exception goes on unchanged with the handler's rethrow.
void LogReadFailure(const char* reader, const char* path, int offset);

} // namespace PlaceSDK
