#pragma once
// What the X server of DISPLAY shows: its whole screen read back from the root window, as a
// screenshot program takes it. Xlib is reached through the library SDL's X11 driver loaded (the
// tests do not link it). Header-only.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

#include <cstdint>
#include <vector>

namespace Tests
{

// The screen's pixels as 0x00RRGGBB, rows from the top, with its size; empty when the server or
// Xlib cannot be reached.
inline std::vector<uint32_t> ReadXScreen(int& width, int& height)
{
    width = 0;
    height = 0;
    void* xlib = dlopen("libX11.so.6", RTLD_NOW);
    if (!xlib)
        return {};
    const auto openDisplay = reinterpret_cast<decltype(&XOpenDisplay)>(dlsym(xlib, "XOpenDisplay"));
    const auto closeDisplay = reinterpret_cast<decltype(&XCloseDisplay)>(dlsym(xlib, "XCloseDisplay"));
    const auto getImage = reinterpret_cast<decltype(&XGetImage)>(dlsym(xlib, "XGetImage"));
    Display* display = openDisplay && closeDisplay && getImage ? openDisplay(nullptr) : nullptr;
    std::vector<uint32_t> pixels;
    if (display)
    {
        const int screen = DefaultScreen(display);
        const int screenWidth = DisplayWidth(display, screen);
        const int screenHeight = DisplayHeight(display, screen);
        XImage* image = getImage(display, RootWindow(display, screen), 0, 0, unsigned(screenWidth),
                                 unsigned(screenHeight), AllPlanes, ZPixmap);
        if (image)
        {
            // A depth-24 screen keeps a pixel in 32 bits, red in the high byte.
            if (image->bits_per_pixel == 32)
            {
                width = screenWidth;
                height = screenHeight;
                pixels.resize(size_t(width) * size_t(height));
                for (int y = 0; y < height; ++y)
                {
                    const auto* row = reinterpret_cast<const uint32_t*>(image->data + size_t(y) * size_t(image->bytes_per_line));
                    for (int x = 0; x < width; ++x)
                        pixels[size_t(y) * size_t(width) + size_t(x)] = row[x] & 0xFFFFFF;
                }
            }
            XDestroyImage(image);
        }
        closeDisplay(display);
    }
    dlclose(xlib);
    return pixels;
}

}
