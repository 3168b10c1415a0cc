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
};

} // namespace PlaceSDK
