// Windows that show a display mode: a full-screen window as large as the desktop, whose client
// area has the mode's size to the program. The picture is scaled into the window with its aspect
// kept (nearest pixel, as the GL presentation's blit samples it), and pointer positions are scaled
// back into the client area.
#include "platform/kernel/Kernel.h"
#include "platform/windows/WindowObject.h"

#include <algorithm>
#include <cstdint>

namespace Platform
{
namespace
{
// The source pixel that scaled pixel `scaled` of a run of `scaledLength` shows, out of
// `sourceLength`: the one under its centre.
int SourceOf(int scaled, int sourceLength, int scaledLength)
{
    return static_cast<int>((2 * int64_t(scaled) + 1) * sourceLength / (2 * int64_t(scaledLength)));
}

// The first scaled pixel that shows source pixel `source` or one after it.
int FirstShowing(int source, int sourceLength, int scaledLength)
{
    if (source <= 0)
        return 0;
    // The least d with (2d + 1) x sourceLength >= 2 x source x scaledLength.
    const int64_t numerator = 2 * int64_t(source) * scaledLength - sourceLength;
    const int64_t denominator = 2 * int64_t(sourceLength);
    return static_cast<int>((numerator + denominator - 1) / denominator);
}

void ClearSurface(SDL_Surface* surface)
{
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
}
}

SDL_Rect FitPicture(int width, int height, int outerWidth, int outerHeight)
{
    if (width <= 0 || height <= 0 || outerWidth <= 0 || outerHeight <= 0)
        return SDL_Rect{0, 0, std::max(outerWidth, 0), std::max(outerHeight, 0)};
    // As narrow as the area or narrower: its full height, bars left and right; else its full
    // width, bars above and below.
    if (int64_t(width) * outerHeight <= int64_t(outerWidth) * height)
    {
        const int scaled = static_cast<int>(int64_t(outerHeight) * width / height);
        return SDL_Rect{(outerWidth - scaled) / 2, 0, scaled, outerHeight};
    }
    const int scaled = static_cast<int>(int64_t(outerWidth) * height / width);
    return SDL_Rect{0, (outerHeight - scaled) / 2, outerWidth, scaled};
}

bool EnterWindowMode(HWND handle, int width, int height)
{
    std::shared_ptr<CWindowObject> window = FindWindowObject(handle);
    if (!window || !window->m_sdlWindow || width <= 0 || height <= 0)
        return false;
    SDL_Window* sdl = window->m_sdlWindow;
    if (window->m_modeWidth <= 0)
    {
        SDL_Rect place{};
        SDL_GetWindowPosition(sdl, &place.x, &place.y);
        SDL_GetWindowSize(sdl, &place.w, &place.h);
        // Placed over the display first: without a window manager, full screen on the desktop
        // does not move or resize the window by itself.
        SDL_Rect display{};
        const int index = SDL_GetWindowDisplayIndex(sdl);
        if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &display) == 0)
        {
            SDL_SetWindowPosition(sdl, display.x, display.y);
            SDL_SetWindowSize(sdl, display.w, display.h);
        }
        if (SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        {
            SDL_SetWindowSize(sdl, place.w, place.h);
            SDL_SetWindowPosition(sdl, place.x, place.y);
            return false;
        }
        window->m_windowedRect = place;
    }
    window->m_modeWidth = width;
    window->m_modeHeight = height;
    window->m_modePixels.clear();
    window->m_scaledWidth = 0;
    window->m_scaledHeight = 0;
    InvalidateWhole(*window);
    return true;
}

bool LeaveWindowMode(HWND handle)
{
    std::shared_ptr<CWindowObject> window = FindWindowObject(handle);
    if (!window || window->m_modeWidth <= 0)
        return true;
    SDL_Window* sdl = window->m_sdlWindow;
    if (sdl && SDL_SetWindowFullscreen(sdl, 0) != 0)
        return false;
    window->m_modeWidth = 0;
    window->m_modeHeight = 0;
    window->m_modePixels = std::vector<uint32_t>();
    if (sdl)
    {
        const SDL_Rect& place = window->m_windowedRect;
        SDL_SetWindowSize(sdl, std::max(place.w, 1), std::max(place.h, 1));
        SDL_SetWindowPosition(sdl, place.x, place.y);
    }
    InvalidateWhole(*window);
    return true;
}

void WindowPointToClient(const CWindowObject& window, int& x, int& y)
{
    if (window.m_modeWidth <= 0 || !window.m_sdlWindow)
        return;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window.m_sdlWindow, &width, &height);
    const SDL_Rect picture = FitPicture(window.m_modeWidth, window.m_modeHeight, width, height);
    if (picture.w <= 0 || picture.h <= 0)
        return;
    x = SourceOf(std::clamp(x - picture.x, 0, picture.w - 1), window.m_modeWidth, picture.w);
    y = SourceOf(std::clamp(y - picture.y, 0, picture.h - 1), window.m_modeHeight, picture.h);
}

void PresentModePixels(CWindowObject& window, SDL_Surface* surface, const SDL_Rect& area)
{
    const int width = window.m_modeWidth;
    const int height = window.m_modeHeight;
    if (width <= 0 || height <= 0 || window.m_modePixels.size() != size_t(width) * size_t(height))
        return;
    const SDL_Rect picture = FitPicture(width, height, surface->w, surface->h);
    if (picture.w <= 0 || picture.h <= 0)
        return;
    SDL_Rect source = area;
    const bool fresh = surface->w != window.m_scaledWidth || surface->h != window.m_scaledHeight;
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    if (fresh)
    {
        // A new surface: the bars and all of the picture.
        ClearSurface(surface);
        source = SDL_Rect{0, 0, width, height};
        window.m_scaledWidth = surface->w;
        window.m_scaledHeight = surface->h;
    }
    const int left = FirstShowing(source.x, width, picture.w);
    const int right = std::min(FirstShowing(source.x + source.w, width, picture.w), picture.w);
    const int top = FirstShowing(source.y, height, picture.h);
    const int bottom = std::min(FirstShowing(source.y + source.h, height, picture.h), picture.h);
    if (left < right && top < bottom)
    {
        std::vector<int> columns(static_cast<size_t>(right - left));
        for (int x = left; x < right; ++x)
            columns[static_cast<size_t>(x - left)] = SourceOf(x, width, picture.w);
        std::vector<uint32_t> row(columns.size());
        for (int y = top; y < bottom; ++y)
        {
            const uint32_t* from = window.m_modePixels.data() + size_t(SourceOf(y, height, picture.h)) * size_t(width);
            for (size_t i = 0; i < columns.size(); ++i)
                row[i] = from[columns[i]];
            Uint8* to = static_cast<Uint8*>(surface->pixels) + int64_t(picture.y + y) * surface->pitch +
                        int64_t(picture.x + left) * surface->format->BytesPerPixel;
            SDL_ConvertPixels(right - left, 1, SDL_PIXELFORMAT_ARGB8888, row.data(), (right - left) * 4,
                              surface->format->format, to, surface->pitch);
        }
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (fresh)
        SDL_UpdateWindowSurface(window.m_sdlWindow);
    else if (left < right && top < bottom)
    {
        const SDL_Rect shown{picture.x + left, picture.y + top, right - left, bottom - top};
        SDL_UpdateWindowSurfaceRects(window.m_sdlWindow, &shown, 1);
    }
}
}
