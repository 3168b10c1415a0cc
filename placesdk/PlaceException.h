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

// What a refusal of a document says for a log line: its message, else the fault of a
// CPlaceException, else "no message".
Engine::CString DescribeRefusal(const Engine::CException& error);

} // namespace PlaceSDK
