// The table of live windows, SDL's video start and shutdown, whether there is a screen, focus and
// the foreground override.
#include "platform/kernel/Kernel.h"
#include "platform/windows/BusAutolaunch.h"
#include "platform/windows/WindowObject.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace Platform
{
namespace
{
// Handles grow with each window, so the HWND-keyed map iterates in creation order. bySdlId routes
// SDL events to handles and holds only windows that have an SDL window.
struct SWindowTable
{
    std::mutex lock;
    std::map<HWND, std::shared_ptr<CWindowObject>> windows; // ordered by creation
    std::map<Uint32, HWND> bySdlId;
    // Each handle is 0x10 above the last: the first window gets 0x10010 and the second 0x10020.
    ULONG_PTR nextHandle = 0x00010010;
};

// Never destroyed: the sound mixer may ask IsWindow while the process ends.
SWindowTable& Table()
{
    static SWindowTable* table = new SWindowTable;
    return *table;
}

// Only touched by the user-interface thread.
bool s_videoRunning = false;
// Set only when the event subsystem was started on its own, without video.
bool s_eventsRunning = false;

// Atomic because any thread may read the focus.
std::atomic<HWND> s_focus{nullptr};
std::atomic<bool> s_foregroundForced{false};
}

// On failure s_videoRunning stays false, so the next call tries again. After a
// ShutdownUserInterface the hints are set anew before the restart.
bool EnsureVideo()
{
    if (s_videoRunning)
        return true;
    // Closing the last window must be a WM_CLOSE the program answers, not a quit of SDL's own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // GDI presents into the window's own framebuffer (shared memory under X11). SDL would otherwise
    // put an OpenGL renderer behind the window surface, which is slower without a GPU and would
    // change the window of the software driver into a GL window.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    {
        CBusAutolaunchOff noAutolaunch;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
    }
    s_videoRunning = true;
    // Runs after the flag is set, so cursor state recorded before video started reaches SDL now.
    ApplyCursorState();
    return true;
}

bool EnsureEvents()
{
    // Running video already includes SDL's event subsystem.
    if (s_videoRunning || s_eventsRunning)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
        return false;
    s_eventsRunning = true;
    return true;
}

bool IsVideoRunning()
{
    return s_videoRunning;
}

HWND AddWindowObject(std::shared_ptr<CWindowObject> window)
{
    SWindowTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    // m_handle is set before insertion. The caller must have filled m_sdlId whenever m_sdlWindow
    // is set.
    HWND handle = reinterpret_cast<HWND>(table.nextHandle);
    table.nextHandle += 0x10;
    window->m_handle = handle;
    if (window->m_sdlWindow)
        table.bySdlId[window->m_sdlId] = handle;
    table.windows[handle] = std::move(window);
    return handle;
}

std::shared_ptr<CWindowObject> FindWindowObject(HWND window)
{
    SWindowTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.windows.find(window);
    return found == table.windows.end() ? nullptr : found->second;
}

std::shared_ptr<CWindowObject> FindWindowBySdlId(Uint32 id)
{
    SWindowTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.bySdlId.find(id);
    if (found == table.bySdlId.end())
        return nullptr;
    // Both lookups happen under one lock. A stale SDL id gives null.
    auto window = table.windows.find(found->second);
    return window == table.windows.end() ? nullptr : window->second;
}

void RemoveWindowObject(HWND window)
{
    SWindowTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.windows.find(window);
    if (found == table.windows.end())
        return;
    if (found->second->m_sdlWindow)
        table.bySdlId.erase(found->second->m_sdlId);
    table.windows.erase(found);
    HWND expected = window;
    // The compare-exchange clears the focus only if it still names this window, so a focus change
    // to another window made in the meantime is kept.
    s_focus.compare_exchange_strong(expected, nullptr);
}

std::vector<HWND> ListWindows()
{
    SWindowTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    // Returns a copy, so callers can destroy windows without holding the table lock.
    std::vector<HWND> handles;
    for (const auto& entry : table.windows)
        handles.push_back(entry.first);
    return handles;
}

HWND GetMainWindow()
{
    SWindowTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    // Walks newest first. It skips child windows, windows without an SDL window and windows being
    // destroyed.
    for (auto entry = table.windows.rbegin(); entry != table.windows.rend(); ++entry)
    {
        if (entry->second->m_sdlWindow && !entry->second->m_parent && !entry->second->m_destroying)
            return entry->first;
    }
    return nullptr;
}

SDL_Window* GetSdlWindow(HWND window)
{
    std::shared_ptr<CWindowObject> object = FindWindowObject(window);
    return object ? object->m_sdlWindow : nullptr;
}

void SetFocusWindow(HWND window)
{
    s_focus.store(window);
}

HWND GetFocusWindow()
{
    return s_focus.load();
}

void SetForegroundOverride(bool forced)
{
    s_foregroundForced.store(forced);
}

void ShutdownUserInterface()
{
    std::vector<HWND> windows = ListWindows();
    // Destroys newest first. IsWindow guards against handles in the snapshot that an earlier
    // DestroyWindow has already removed, such as children of a destroyed parent.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window)
    {
        if (IsWindow(*window))
            DestroyWindow(*window);
    }
    // Runs after the windows are gone, so messages posted during WM_DESTROY are dropped too.
    // Cursors and icons are freed before SDL's video shuts down.
    ClearMessageQueue();
    ResetInputState();
    ResetCursorState();
    ReleaseCursors();
    ReleaseIcons();
    ForgetDisplayWindow(nullptr);
    if (s_videoRunning)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (s_eventsRunning)
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    // Both flags are cleared so that EnsureVideo and EnsureEvents start SDL again on their next
    // call.
    s_videoRunning = false;
    s_eventsRunning = false;
    s_focus.store(nullptr);
}

const char* GetVideoDriverName()
{
    // Returns an empty string on failure, never null.
    if (!EnsureVideo())
        return "";
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

const char* GetDisplayProblem()
{
    // Static, so the returned text stays valid until the next call.
    static std::string problem;
    if (!EnsureVideo())
    {
        problem = std::string("no video driver starts: ") + SDL_GetError();
        return problem.c_str();
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    // A null driver name counts as having no screen. For example, with driver "dummy",
    // SDL_VIDEODRIVER unset and neither display variable set, the first message is returned.
    const bool screenless = !driver || strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0;
    const char* asked = SDL_GetHint("SDL_VIDEODRIVER");
    // A driver with a screen, or any driver that SDL_VIDEODRIVER names, means no problem.
    if (!screenless || (asked && *asked))
        return nullptr;
    const auto isSet = [](const char* name) {
        const char* value = getenv(name);
        return value && *value;
    };
    if (!isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY"))
        problem = "DISPLAY and WAYLAND_DISPLAY are not set; start the program in a desktop session";
    else
        problem = "the display that DISPLAY or WAYLAND_DISPLAY names cannot be opened";
    return problem.c_str();
}

}

BOOL IsWindow(HWND window)
{
    return Platform::FindWindowObject(window) ? TRUE : FALSE;
}

HWND GetForegroundWindow()
{
    if (Platform::s_foregroundForced.load())
        return Platform::GetMainWindow();
    // The stored focus is checked against the table, so a window removed since then gives NULL.
    HWND focus = Platform::s_focus.load();
    return IsWindow(focus) ? focus : nullptr;
}

HWND GetActiveWindow()
{
    return GetForegroundWindow();
}
