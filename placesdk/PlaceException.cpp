#include "placesdk/PlaceException.h"

namespace PlaceSDK
{

CPlaceException::~CPlaceException() = default;

Engine::CString DescribeRefusal(const Engine::CException& error)
{
    if (!error.GetMessage().IsEmpty())
        return error.GetMessage();
    const CPlaceException* refusal = dynamic_cast<const CPlaceException*>(&error);
    if (refusal && !refusal->GetFault().IsEmpty())
        return refusal->GetFault();
    return Engine::CString("no message");
}

} // namespace PlaceSDK
