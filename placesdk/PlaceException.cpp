/*
 * Builds and describes the exceptions that refuse a malformed place document, and logs the one
 * being handled.
 */
#include "placesdk/PlaceException.h"

#include "engine/core/FileManager.h"

namespace PlaceSDK
{

CPlaceException::~CPlaceException() = default;

void ThrowRefusal(const Engine::CString& fault)
{
    CPlaceException error;
    error.SetFault(fault);
    throw error;
}

Engine::CString DescribeRefusal(const Engine::CException& error)
{
    if (!error.GetMessage().IsEmpty())
        return error.GetMessage();
    const CPlaceException* refusal = dynamic_cast<const CPlaceException*>(&error);
    if (refusal && !refusal->GetFault().IsEmpty())
        return refusal->GetFault();
    return Engine::CString("no message");
}

void LogReadFailure(const char* reader, const char* path, int offset)
{
    Engine::CString fault;
    try
    {
        // Rethrows the exception currently being handled, so this must run inside a catch handler;
        // outside one, the rethrow calls std::terminate.
        throw;
    }
    catch (const Engine::CException& error)
    {
        fault = DescribeRefusal(error);
    }
    catch (...)
    {
        fault = "an object that cannot be created";
    }
    const Engine::CString text = Engine::CString::Format("stopped at offset %d : %s", offset, fault.GetString());
    Engine::CFileManager::GetInstance().LogRefusal(reader, path, text.GetString());
}

} // namespace PlaceSDK
