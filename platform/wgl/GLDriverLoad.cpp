// The GL driver loaded on a thread of its own before the window (GLDriverLoad.h).
#include "platform/wgl/GLDriverLoad.h"

#include "platform/wgl/Wgl.h"
#include "platform/windows/WindowObject.h"

#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

namespace Platform
{
namespace
{
// Xlib's and GLX's calls by name (platform/ includes neither header); a display is opaque here.
typedef int (*InitThreadsFunction)();
typedef void* (*OpenDisplayFunction)(const char* name);
typedef int (*CloseDisplayFunction)(void* display);
typedef int (*DefaultScreenFunction)(void* display);
typedef const char* (*QueryExtensionsFunction)(void* display, int screen);

template <class Function>
Function Look(void* library, const char* name)
{
    return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}
} // namespace

CGLDriverLoad::~CGLDriverLoad()
{
    Finish();
}

bool CGLDriverLoad::AppliesHere()
{
    const char* display = getenv("DISPLAY");
    if (!display || !*display)
        return false;
    const char* video = getenv("SDL_VIDEODRIVER");
    return !video || !*video || strcmp(video, "x11") == 0;
}

bool CGLDriverLoad::Start()
{
    if (m_Thread.joinable() || m_pX11 || !AppliesHere())
        return false;
    // The libraries the GL drivers link to are in the process already; opening them only counts.
    m_pX11 = dlopen("libX11.so.6", RTLD_NOW);
    m_pGL = dlopen("libGL.so.1", RTLD_NOW);
    const auto initThreads = Look<InitThreadsFunction>(m_pX11, "XInitThreads");
    if (!initThreads || !Look<QueryExtensionsFunction>(m_pGL, "glXQueryExtensionsString"))
    {
        Finish();
        return false;
    }
    // Two threads talk to the X server from here on, each on its connection: Xlib's and GLX's
    // process-wide lists take their locks (the default of current Xlib; an older one needs the
    // call before its first connection, which this is).
    initThreads();
    // The thread's Xlib and GL driver read the environment all along, so it changes before the
    // thread starts and after it has ended, never while the video starts meanwhile.
    m_pBusAutolaunchOff = std::make_unique<CBusAutolaunchOff>();
    m_Thread = std::thread([this] { Load(); });
    return true;
}

void CGLDriverLoad::Load()
{
    const auto open = Look<OpenDisplayFunction>(m_pX11, "XOpenDisplay");
    const auto defaultScreen = Look<DefaultScreenFunction>(m_pX11, "XDefaultScreen");
    const auto queryExtensions = Look<QueryExtensionsFunction>(m_pGL, "glXQueryExtensionsString");
    // The window of a GL class made meanwhile waits for the screen made here (GLScreenLock).
    std::lock_guard<std::mutex> screen(GLScreenLock());
    m_pDisplay = open && defaultScreen ? open(nullptr) : nullptr;
    if (!m_pDisplay)
        return;
    // A question about a screen goes to the screen's GL vendor library, which loads the
    // rendering driver to answer it (the version alone is answered without a vendor).
    m_bAnswered = queryExtensions(m_pDisplay, defaultScreen(m_pDisplay)) != nullptr;
    // The driver stays when this connection closes, as it does for a context.
    KeepRenderingDriversLoaded();
}

void CGLDriverLoad::Finish()
{
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_pDisplay)
    {
        if (const auto close = Look<CloseDisplayFunction>(m_pX11, "XCloseDisplay"))
            close(m_pDisplay);
        m_pDisplay = nullptr;
    }
    m_pBusAutolaunchOff.reset();
    if (m_pGL)
        dlclose(m_pGL);
    if (m_pX11)
        dlclose(m_pX11);
    m_pGL = nullptr;
    m_pX11 = nullptr;
}

} // namespace Platform
