#include "placesdk/PlaceException.h"

namespace PlaceSDK
{

CPlaceException::~CPlaceException() = default;

} // namespace PlaceSDK
