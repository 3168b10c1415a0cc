// Icons: the program's icon 101 (a picture drawn here) and the system icons.
#include "platform/kernel/Kernel.h"
#include "platform/windows/WindowObject.h"

namespace Platform
{
namespace
{
// An HICON is the address of one of these records; only the id is kept.
struct SIcon
{
    WORD id;
};

// The only icon that can be loaded with an instance.
SIcon s_applicationIcon{ApplicationIconId};
// IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK.
SIcon s_systemIcons[] = {{32512}, {32513}, {32514}, {32515}, {32516}};
// Built on first use by ApplicationIconSurface and freed by ReleaseIcons.
SDL_Surface* s_iconSurface = nullptr;

constexpr int IconSize = 32;

// With an instance only ApplicationIconId is found; without one, only the five system ids are. Any
// other pairing, such as a system id with an instance, gives null and
// ERROR_RESOURCE_NAME_NOT_FOUND.
HICON LoadIconById(HINSTANCE instance, ULONG_PTR id)
{
    if (instance && id == ApplicationIconId)
        return reinterpret_cast<HICON>(&s_applicationIcon);
    if (!instance)
    {
        for (SIcon& icon : s_systemIcons)
        {
            if (icon.id == id)
                return reinterpret_cast<HICON>(&icon);
        }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}
}

SDL_Surface* ApplicationIconSurface()
{
    // Without video it returns null and caches nothing, so a later call tries again.
    if (s_iconSurface || !IsVideoRunning())
        return s_iconSurface;
    s_iconSurface = SDL_CreateRGBSurfaceWithFormat(0, IconSize, IconSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s_iconSurface)
        return nullptr;
    // A dark blue tile with a light diamond: recognisable in a task bar, drawn without data files.
    Uint32* pixels = static_cast<Uint32*>(s_iconSurface->pixels);
    // The pitch is converted from bytes to 32-bit pixels.
    const int pitch = s_iconSurface->pitch / 4;
    for (int y = 0; y < IconSize; ++y)
    {
        for (int x = 0; x < IconSize; ++x)
        {
            // Offsets from the centre, doubled so the even-sized grid is symmetric: x = 0 gives
            // -31 and x = 31 gives 31.
            const int dx = x * 2 - (IconSize - 1);
            const int dy = y * 2 - (IconSize - 1);
            // Manhattan distance draws a diamond. At pixel (15, 15), dx = dy = -1 and the distance
            // is 2, below 20, so it takes the inner colour; distances from 20 to 27 form the light
            // border.
            const int distance = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
            Uint32 color = 0xFF1A2A6Cu;
            if (distance < IconSize - 4)
                color = distance < IconSize - 12 ? 0xFFF2D16Bu : 0xFFE8E8F0u;
            // The 2 x 2 corners are fully transparent, which rounds the tile.
            const bool corner = (x < 2 || x >= IconSize - 2) && (y < 2 || y >= IconSize - 2);
            pixels[y * pitch + x] = corner ? 0u : color;
        }
    }
    return s_iconSurface;
}

bool IsApplicationIcon(HICON icon)
{
    return icon == reinterpret_cast<HICON>(&s_applicationIcon);
}

// Nulls the pointer so the next ApplicationIconSurface draws the icon again.
void ReleaseIcons()
{
    if (s_iconSurface)
        SDL_FreeSurface(s_iconSurface);
    s_iconSurface = nullptr;
}
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    // Only integer resource ids are found; a name given as a string always fails.
    if (!IS_INTRESOURCE(name))
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return Platform::LoadIconById(instance, reinterpret_cast<ULONG_PTR>(name));
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    if (!IS_INTRESOURCE(name))
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return Platform::LoadIconById(instance, reinterpret_cast<ULONG_PTR>(name));
}
