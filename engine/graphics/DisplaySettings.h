#pragma once
// The display-mode choice of the drivers that change the display settings themselves for full
// screen (OpenGL and software): the mode of the system's list that matches a size and depth,
// with the best refresh allowed.
//
// Depends on the platform's display-settings calls only.

#include "platform/windows/DisplayModes.h"

namespace Engine
{
namespace Graphics
{

// Of the listed modes of width x height at `depth` bits, the first, taken over by each later one
// whose refresh is higher and up to `refresh` (any when 0). True with that mode stored in `mode`;
// false, `mode` unchanged, when no mode has that size and depth.
bool FindDisplaySettings(DWORD width, DWORD height, DWORD depth, DWORD refresh, DEVMODEA& mode);

} // namespace Graphics
} // namespace Engine
