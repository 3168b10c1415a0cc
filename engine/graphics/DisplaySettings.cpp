/*
 * Picks, from the system's list of display modes, one with the given width, height and depth,
 * preferring the highest refresh that does not exceed a limit.
 */
#include "engine/graphics/DisplaySettings.h"

namespace Engine
{
namespace Graphics
{

bool FindDisplaySettings(DWORD width, DWORD height, DWORD depth, DWORD refresh, DEVMODEA& mode)
{
    bool found = false;
    DEVMODEA best{};
    DEVMODEA listed{};
    // EnumDisplaySettingsA needs dmSize set before the first call.
    listed.dmSize = sizeof(DEVMODEA);
    for (DWORD index = 0; EnumDisplaySettingsA(nullptr, index, &listed); ++index)
    {
        if (listed.dmPelsWidth != width || listed.dmPelsHeight != height || listed.dmBitsPerPel != depth)
            continue;
        // The first match is kept whatever its refresh. With refresh 75 and listed rates 60, 85,
        // 75, the result is 60 at first, stays 60 past 85, then becomes 75.
        if (!found)
        {
            best = listed;
            found = true;
        }
        else if (listed.dmDisplayFrequency > best.dmDisplayFrequency &&
                 (refresh == 0 || listed.dmDisplayFrequency <= refresh))
        {
            best = listed;
        }
    }
    if (!found)
        return false;
    mode = best;
    return true;
}

} // namespace Graphics
} // namespace Engine
