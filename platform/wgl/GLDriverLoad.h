#pragma once
// Loading the GL driver ahead of the window. Making the first GL window and context loads Mesa's
// rendering driver and the LLVM library under it, the longest single step of a start with a GL
// driver, on the main thread. `CGLDriverLoad` does that loading on a thread of its own while the
// main thread does what comes before the window (mounting the data, the locale, the first sprite
// files' read-ahead): it opens a display connection of its own and asks GLX for the extensions of
// the display's screen, which makes the GL vendor library load the screen's rendering driver. The
// window and the context are still made on the main thread as before; they find the driver
// loaded, and a window of a GL class made while the thread loads waits for the thread's screen
// (GLScreenLock, platform/windows/WindowObject.h). The environment is not changed while the thread runs: what the video start sets for
// itself is set before the thread starts. Only on SDL's X11 video: without DISPLAY, with another
// video driver asked for, or without Xlib or GL in the process nothing is touched. Part of
// platform/wgl (Wgl.h).

#include "platform/windows/BusAutolaunch.h"

#include <memory>
#include <thread>

namespace Platform
{

class CGLDriverLoad
{
public:
    CGLDriverLoad() = default;
    // Waits for the loading and closes its connection (Finish).
    ~CGLDriverLoad();
    CGLDriverLoad(const CGLDriverLoad&) = delete;
    CGLDriverLoad& operator=(const CGLDriverLoad&) = delete;

    // Starts the loading when SDL's video will be X11 with a display named; whether it started.
    // At most once an object.
    bool Start();
    // Waits for the loading to end and closes the thread's display connection; the driver stays
    // loaded (Wgl.h, LoadedRenderingDrivers). Nothing when it did not start or has finished.
    void Finish();
    // Whether the thread's connection was opened and GLX answered (after Finish).
    bool Answered() const { return m_bAnswered; }

    // Whether Start would start the loading in this environment: DISPLAY set, SDL_VIDEODRIVER
    // unset or "x11".
    static bool AppliesHere();

private:
    void Load();

    // The session bus address SDL's video start needs, set before the thread starts
    // (platform/windows/BusAutolaunch.h).
    std::unique_ptr<CBusAutolaunchOff> m_pBusAutolaunchOff;
    std::thread m_Thread;
    void* m_pX11 = nullptr;
    void* m_pGL = nullptr;
    void* m_pDisplay = nullptr;
    bool m_bAnswered = false;
};

} // namespace Platform
