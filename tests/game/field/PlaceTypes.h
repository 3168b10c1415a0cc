#pragma once
// The place builder's reflection types, registered once for the whole test program.

#include "tools/PlaceBuilder.h"

namespace BoardTest
{

inline void RegisterPlaceTypesOnce()
{
    static const bool registered = (PlaceBuild::RegisterTypes(), true);
    (void)registered;
}

} // namespace BoardTest
