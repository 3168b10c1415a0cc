// WGL and the pixel-format calls over SDL2's GL contexts, with the GL test switches.
#include "platform/wgl/Wgl.h"

#include "platform/kernel/Kernel.h"
#include "platform/windows/WindowObject.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include <dlfcn.h>
#include <link.h>

namespace Platform
{
namespace
{
// The GL calls that show a window's picture scaled (GL's own names and numbers: platform/ does
// not include GL's headers).
typedef unsigned int GLenum;
// GLuint and GLint also carry the names and values that ScaleClientArea saves before its blits and
// restores afterwards.
typedef unsigned int GLuint;
typedef int GLint;
typedef unsigned char GLboolean;

constexpr GLenum GL_SCISSOR_TEST = 0x0C11;
constexpr GLenum GL_COLOR_CLEAR_VALUE = 0x0C22;
constexpr GLenum GL_COLOR_WRITEMASK = 0x0C23;
constexpr GLenum GL_NEAREST = 0x2600;
constexpr GLenum GL_COLOR_BUFFER_BIT = 0x4000;
constexpr GLenum GL_RGBA8 = 0x8058;
constexpr GLenum GL_DRAW_FRAMEBUFFER_BINDING = 0x8CA6;
constexpr GLenum GL_RENDERBUFFER_BINDING = 0x8CA7;
constexpr GLenum GL_READ_FRAMEBUFFER = 0x8CA8;
constexpr GLenum GL_DRAW_FRAMEBUFFER = 0x8CA9;
constexpr GLenum GL_READ_FRAMEBUFFER_BINDING = 0x8CAA;
constexpr GLenum GL_FRAMEBUFFER_COMPLETE = 0x8CD5;
constexpr GLenum GL_COLOR_ATTACHMENT0 = 0x8CE0;
constexpr GLenum GL_FRAMEBUFFER = 0x8D40;
constexpr GLenum GL_RENDERBUFFER = 0x8D41;

// Filled by LoadScalingCalls through SDL_GL_GetProcAddress. An entry point the context does not
// offer stays null. ScaleClientArea calls none of them unless every lookup succeeded.
struct SScalingCalls
{
    void (*getIntegerv)(GLenum, GLint*) = nullptr;
    void (*getFloatv)(GLenum, float*) = nullptr;
    void (*getBooleanv)(GLenum, GLboolean*) = nullptr;
    GLboolean (*isEnabled)(GLenum) = nullptr;
    void (*enable)(GLenum) = nullptr;
    void (*disable)(GLenum) = nullptr;
    void (*colorMask)(GLboolean, GLboolean, GLboolean, GLboolean) = nullptr;
    void (*clearColor)(float, float, float, float) = nullptr;
    void (*clear)(GLenum) = nullptr;
    void (*genFramebuffers)(int, GLuint*) = nullptr;
    void (*bindFramebuffer)(GLenum, GLuint) = nullptr;
    void (*framebufferRenderbuffer)(GLenum, GLenum, GLenum, GLuint) = nullptr;
    GLenum (*checkFramebufferStatus)(GLenum) = nullptr;
    void (*genRenderbuffers)(int, GLuint*) = nullptr;
    void (*bindRenderbuffer)(GLenum, GLuint) = nullptr;
    void (*renderbufferStorage)(GLenum, GLenum, int, int) = nullptr;
    void (*blitFramebuffer)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLenum, GLenum) = nullptr;
};

// A context's copy of the client area of a window showing a display mode; its objects go with
// the context.
struct SScaling
{
    // Set by the first ScaleClientArea call, so the lookups run once per context. `available` then
    // records whether all the calls were found.
    bool looked = false;
    bool available = false;
    SScalingCalls gl;
    // Both names stay 0 until the first scaling that gets past the lookups. They are then
    // generated once and reused for every later swap.
    GLuint framebuffer = 0;
    GLuint renderbuffer = 0;
    // The size the renderbuffer's storage was last given. Starting at 0 x 0 forces storage on
    // first use, and a new mode size reallocates it.
    int width = 0;
    int height = 0;
};
}
}

// What an HGLRC points to. wglCreateContext makes it with new and wglDeleteContext frees it. A
// pointer counts as valid only while it is listed in SGLState::contexts.
struct SGLContext
{
    SDL_GLContext context = nullptr;
    // The window the context was made for; wglMakeCurrent refuses a DC of any other window.
    HWND window = nullptr;
    Platform::SScaling scaling;
};

namespace Platform
{
namespace
{
// glGetString's enumeration values (GL's own numbers; platform/ does not include GL's headers).
constexpr unsigned int GL_EXTENSIONS_NAME = 0x1F03;

// The flags that DescribePixelFormat reports for the window's single format.
constexpr DWORD WindowFormatFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
// Flags the window's format never has, so ChoosePixelFormat refuses any request that sets one of
// them.
constexpr DWORD UnofferedFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_STEREO;
// The only format index. ChoosePixelFormat returns it, and DescribePixelFormat, SetPixelFormat and
// GetPixelFormat accept or report nothing else.
constexpr int WindowFormatIndex = 1;

typedef const unsigned char* (*GetStringFunction)(unsigned int name);

// All WGL bookkeeping of the process, reached through State() from the user-interface thread.
struct SGLState
{
    // Every handle wglCreateContext returned and wglDeleteContext has not yet freed. IsLive checks
    // membership here, so a handle is looked up before it is ever dereferenced.
    std::set<HGLRC> contexts;
    // The context wglMakeCurrent last made current, or null. It is cleared when no context is made
    // current and when the current one is deleted.
    HGLRC current = nullptr;
    // Windows whose pixel format was set.
    std::set<HWND> formatSet;
    // Test switch: replacement glGetString answers, keyed by the GL enumeration number.
    std::map<unsigned int, std::string> overrides;
    std::vector<std::string> hiddenExtensions;
    std::vector<std::string> hiddenProcs;
    bool contextFails = false;
    // What GetGLString handed out last, per name.
    std::map<unsigned int, std::string> answers;
};

// A function-local static, built on first use and shared by every call in this document.
SGLState& State()
{
    static SGLState state;
    return state;
}

// Whether a loaded object is a Mesa rendering driver (the DRI driver or the Gallium library that
// newer releases put the drivers into).
bool IsRenderingDriver(const char* path)
{
    // Only the part after the last slash is tested. Example: "/usr/lib/dri/radeonsi_dri.so" gives
    // "radeonsi_dri.so", whose last seven characters are "_dri.so". A name starting with
    // "libgallium" matches because strstr finds it at the very start. A name of exactly "_dri.so"
    // fails the length test.
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    const size_t length = std::strlen(name);
    return std::strstr(name, "libgallium") == name ||
           (length > 7 && std::strcmp(name + length - 7, "_dri.so") == 0);
}

// The live window whose DC this is, when it is of a GL-capable class.
std::shared_ptr<CWindowObject> GLWindowOfDC(HDC dc)
{
    // A null DC never belongs to a window.
    if (!dc)
        return nullptr;
    // A linear search over every window by DC. The first window holding this DC decides: if it is
    // not GL-capable or has no SDL window, the answer is null and the search stops.
    for (HWND handle : ListWindows())
    {
        std::shared_ptr<CWindowObject> window = FindWindowObject(handle);
        if (window && window->m_dc == dc)
        {
            if (window->m_sdlWindow && window->m_class && window->m_class->openGL)
                return window;
            return nullptr;
        }
    }
    return nullptr;
}

// A null handle is never live, even though the set is never asked about it.
bool IsLive(HGLRC context)
{
    return context && State().contexts.count(context) != 0;
}

bool IsHidden(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

template <class Function>
bool LookUpCall(Function& function, const char* name)
{
    // The pointer is written even when the lookup fails, so it is null in that case.
    function = reinterpret_cast<Function>(SDL_GL_GetProcAddress(name));
    return function != nullptr;
}

bool LoadScalingCalls(SScalingCalls& gl)
{
    // Each lookup sits left of &&, so every lookup runs even after one has failed. Each pointer
    // therefore ends up either found or null, and the result is true only when all seventeen were
    // found.
    bool all = LookUpCall(gl.getIntegerv, "glGetIntegerv");
    all = LookUpCall(gl.getFloatv, "glGetFloatv") && all;
    all = LookUpCall(gl.getBooleanv, "glGetBooleanv") && all;
    all = LookUpCall(gl.isEnabled, "glIsEnabled") && all;
    all = LookUpCall(gl.enable, "glEnable") && all;
    all = LookUpCall(gl.disable, "glDisable") && all;
    all = LookUpCall(gl.colorMask, "glColorMask") && all;
    all = LookUpCall(gl.clearColor, "glClearColor") && all;
    all = LookUpCall(gl.clear, "glClear") && all;
    all = LookUpCall(gl.genFramebuffers, "glGenFramebuffers") && all;
    all = LookUpCall(gl.bindFramebuffer, "glBindFramebuffer") && all;
    all = LookUpCall(gl.framebufferRenderbuffer, "glFramebufferRenderbuffer") && all;
    all = LookUpCall(gl.checkFramebufferStatus, "glCheckFramebufferStatus") && all;
    all = LookUpCall(gl.genRenderbuffers, "glGenRenderbuffers") && all;
    all = LookUpCall(gl.bindRenderbuffer, "glBindRenderbuffer") && all;
    all = LookUpCall(gl.renderbufferStorage, "glRenderbufferStorage") && all;
    return LookUpCall(gl.blitFramebuffer, "glBlitFramebuffer") && all;
}

// Shows the client area of a window in a display mode (the bottom-left width x height pixels of
// its back buffer, where the program drew it) over the whole back buffer, scaled to fit with its
// aspect kept and black bars beside it. The program's GL state is left as it was. False when the
// context cannot (no frame-buffer blits), and the picture stays as drawn.
bool ScaleClientArea(SScaling& scaling, int width, int height, int drawableWidth, int drawableHeight)
{
    // Runs once per SScaling, that is once per context. A context without the calls stays
    // unavailable for good and is never asked again.
    if (!scaling.looked)
    {
        scaling.looked = true;
        scaling.available = LoadScalingCalls(scaling.gl);
    }
    if (!scaling.available)
        return false;
    const SScalingCalls& gl = scaling.gl;
    // The program's framebuffer and renderbuffer bindings, colour mask, clear colour and scissor
    // enable are saved here. They are restored at the end whether or not the blits ran.
    GLint readFramebuffer = 0;
    GLint drawFramebuffer = 0;
    GLint renderbuffer = 0;
    GLboolean mask[4] = {1, 1, 1, 1};
    float clearColour[4] = {0, 0, 0, 0};
    gl.getIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    gl.getIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
    gl.getIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    gl.getBooleanv(GL_COLOR_WRITEMASK, mask);
    gl.getFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    const bool scissor = gl.isEnabled(GL_SCISSOR_TEST) != 0;

    bool done = false;
    // A framebuffer name of 0 means the objects were not yet generated.
    if (!scaling.framebuffer)
    {
        gl.genFramebuffers(1, &scaling.framebuffer);
        gl.genRenderbuffers(1, &scaling.renderbuffer);
    }
    gl.bindFramebuffer(GL_FRAMEBUFFER, scaling.framebuffer);
    // Storage is reallocated only when the mode size changes. Example: a first call at 640 x 480
    // allocates because the stored size is 0 x 0, and later calls at 640 x 480 skip this block.
    if (scaling.width != width || scaling.height != height)
    {
        gl.bindRenderbuffer(GL_RENDERBUFFER, scaling.renderbuffer);
        gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, scaling.renderbuffer);
        scaling.width = width;
        scaling.height = height;
    }
    // With an incomplete framebuffer nothing is drawn and false is returned. The program's state
    // is still restored below.
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
    {
        // Copied aside first: a blit may not read and write the same pixels.
        gl.disable(GL_SCISSOR_TEST);
        // Scissor and write mask are lifted so that the copy and the clear cover the whole buffer.
        // The program's values come back below.
        gl.colorMask(1, 1, 1, 1);
        // First blit: the bottom-left width x height of the window's back buffer is copied one to
        // one into the renderbuffer.
        gl.bindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, scaling.framebuffer);
        gl.blitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Then the copy becomes the read source and the window's buffer becomes the target.
        gl.bindFramebuffer(GL_READ_FRAMEBUFFER, scaling.framebuffer);
        gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Cleared to opaque black, which leaves the bars beside the picture.
        gl.clearColor(0, 0, 0, 1);
        gl.clear(GL_COLOR_BUFFER_BIT);
        // GL's rows run from the bottom.
        const SDL_Rect picture = FitPicture(width, height, drawableWidth, drawableHeight);
        // The rectangle's y, counted from the top, becomes GL's bottom row. Example: a picture 100
        // high at y 50 in a 400-high drawable gives bottom 400 - 50 - 100 = 250.
        const int bottom = drawableHeight - picture.y - picture.h;
        gl.blitFramebuffer(0, 0, width, height, picture.x, bottom, picture.x + picture.w, bottom + picture.h,
                           GL_COLOR_BUFFER_BIT, GL_NEAREST);
        done = true;
    }
    // The saved names come back from GLint to GLuint. The draw framebuffer is rebound last among
    // the framebuffers, so the program's draw target is current again.
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readFramebuffer));
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawFramebuffer));
    gl.bindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer));
    gl.colorMask(mask[0], mask[1], mask[2], mask[3]);
    gl.clearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    if (scissor)
        gl.enable(GL_SCISSOR_TEST);
    return done;
}

// Forgets the pixel formats of windows that are gone.
void PruneFormats()
{
    // Called from SetPixelFormat, so the handle of a destroyed window does not stay marked as
    // having a format.
    std::set<HWND>& windows = State().formatSet;
    for (auto it = windows.begin(); it != windows.end();)
        it = IsWindow(*it) ? std::next(it) : windows.erase(it);
}

// Handed out by wglGetProcAddress as wglSwapIntervalEXT. It returns TRUE only when SDL accepts the
// interval.
BOOL SwapIntervalEXT(int interval)
{
    return SDL_GL_SetSwapInterval(interval) == 0 ? TRUE : FALSE;
}

// Handed out as wglGetSwapIntervalEXT; it returns SDL's answer unchanged.
int GetSwapIntervalEXT()
{
    return SDL_GL_GetSwapInterval();
}

// The extension string without the hidden names (each name is a word of the space-separated list).
std::string WithoutHidden(const char* extensions)
{
    // Example: "A B  C" with C hidden gives words "A", "B", an empty word between the two spaces
    // (skipped) and "C" (hidden), so the result is "A B". Repeated, leading and trailing spaces
    // all vanish.
    std::string result;
    const std::string all = extensions;
    size_t start = 0;
    while (start < all.size())
    {
        size_t end = all.find(' ', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string name = all.substr(start, end - start);
        if (!name.empty() && !IsHidden(State().hiddenExtensions, name))
        {
            if (!result.empty())
                result += ' ';
            result += name;
        }
        // Past the last word, end + 1 exceeds the size and ends the loop.
        start = end + 1;
    }
    return result;
}
} // namespace

const unsigned char* GetGLString(unsigned int name)
{
    SGLState& state = State();
    // Null unless a WGL context is current here and SDL also has a context current.
    if (!state.current || !SDL_GL_GetCurrentContext())
        return nullptr;
    // An override wins for any name, and GL is not asked at all.
    auto found = state.overrides.find(name);
    if (found != state.overrides.end())
        return reinterpret_cast<const unsigned char*>(found->second.c_str());
    // Looked up on every call: SDL may load the GL library again after a restart of its video.
    auto getString = reinterpret_cast<GetStringFunction>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString)
        return nullptr;
    const unsigned char* text = getString(name);
    // Only GL_EXTENSIONS is filtered, and only while some name is hidden. In every other case GL's
    // own pointer is returned.
    if (!text || name != GL_EXTENSIONS_NAME || state.hiddenExtensions.empty())
        return text;
    // The filtered copy is kept in `answers`, so the pointer stays valid after return. The next
    // filtered call for this name overwrites it.
    std::string& answer = state.answers[name];
    answer = WithoutHidden(reinterpret_cast<const char*>(text));
    return reinterpret_cast<const unsigned char*>(answer.c_str());
}

// The value is copied into the map, so the caller's buffer need not outlive the call.
void SetGLStringOverride(unsigned int name, const char* value)
{
    if (value)
        State().overrides[name] = value;
    else
        State().overrides.erase(name);
}

// Replaces the whole list rather than adding to it; an empty list turns filtering off again.
void SetHiddenGLExtensions(const std::vector<std::string>& extensions)
{
    State().hiddenExtensions = extensions;
}

// Replaces the whole list; wglGetProcAddress compares each name against it exactly.
void SetHiddenGLProcs(const std::vector<std::string>& procs)
{
    State().hiddenProcs = procs;
}

void SetGLContextFails(bool fails)
{
    State().contextFails = fails;
}

// Clearing `answers` also invalidates any filtered extension string GetGLString handed out before.
void ResetGLSwitches()
{
    SGLState& state = State();
    state.overrides.clear();
    state.hiddenExtensions.clear();
    state.hiddenProcs.clear();
    state.contextFails = false;
    state.answers.clear();
}
// Walks every object loaded in the process. The callback returns 0 to keep walking, and objects
// without a name are skipped.
std::vector<std::string> LoadedRenderingDrivers()
{
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            if (info->dlpi_name && IsRenderingDriver(info->dlpi_name))
                static_cast<std::vector<std::string>*>(found)->push_back(info->dlpi_name);
            return 0;
        },
        &drivers);
    return drivers;
}

// Called after each successful context creation, so drivers that the new context brought in are
// covered too. RTLD_NOLOAD loads nothing new, and RTLD_NODELETE keeps a library in memory after
// its handles close.
void KeepRenderingDriversLoaded()
{
    for (const std::string& driver : LoadedRenderingDrivers())
    {
        // A library already loaded is only marked; the handle is never closed.
        dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

} // namespace Platform

// ---------------------------------------------------------------------------------------------
// Pixel formats

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor)
{
    using namespace Platform;
    // A request is refused when DRAW_TO_WINDOW or SUPPORT_OPENGL is missing, when any unoffered
    // flag is set, or when a colour, depth or stencil count exceeds the window's. Any alpha or
    // accumulation bits at all are also refused. Double buffering is neither required nor refused.
    if (!descriptor || !GLWindowOfDC(dc) || descriptor->iPixelType != PFD_TYPE_RGBA ||
        (descriptor->dwFlags & (PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL)) != (PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL) ||
        (descriptor->dwFlags & UnofferedFlags) != 0 || descriptor->cColorBits > WindowColourBits ||
        descriptor->cAlphaBits != 0 || descriptor->cAccumBits != 0 || descriptor->cDepthBits > WindowDepthBits ||
        descriptor->cStencilBits > WindowStencilBits)
    {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return 0;
    }
    return WindowFormatIndex;
}

int DescribePixelFormat(HDC dc, int index, UINT size, PIXELFORMATDESCRIPTOR* descriptor)
{
    using namespace Platform;
    // Any index but 1 fails, including zero and negative ones.
    if (index != WindowFormatIndex || !GLWindowOfDC(dc))
    {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return 0;
    }
    // A null or undersized descriptor still gets the count of formats, 1, but nothing is written.
    // A written record is zeroed first, so alpha, accumulation, auxiliary and mask fields read 0.
    if (descriptor && size >= sizeof(PIXELFORMATDESCRIPTOR))
    {
        *descriptor = PIXELFORMATDESCRIPTOR{};
        descriptor->nSize = sizeof(PIXELFORMATDESCRIPTOR);
        descriptor->nVersion = 1;
        descriptor->dwFlags = WindowFormatFlags;
        descriptor->iPixelType = PFD_TYPE_RGBA;
        descriptor->cColorBits = WindowColourBits;
        descriptor->cRedBits = WindowChannelBits;
        // The shifts put red, green and blue at bits 16, 8 and 0.
        descriptor->cRedShift = 16;
        descriptor->cGreenBits = WindowChannelBits;
        descriptor->cGreenShift = 8;
        descriptor->cBlueBits = WindowChannelBits;
        descriptor->cBlueShift = 0;
        descriptor->cDepthBits = WindowDepthBits;
        descriptor->cStencilBits = WindowStencilBits;
        descriptor->iLayerType = PFD_MAIN_PLANE;
    }
    return 1;
}

// The descriptor is ignored; only the index and the window are checked.
BOOL SetPixelFormat(HDC dc, int index, const PIXELFORMATDESCRIPTOR*)
{
    using namespace Platform;
    std::shared_ptr<CWindowObject> window = GLWindowOfDC(dc);
    if (index != WindowFormatIndex || !window)
    {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    // Pruning before inserting keeps formatSet to live windows. Setting the format again is
    // harmless because the set ignores duplicates.
    PruneFormats();
    State().formatSet.insert(window->m_handle);
    return TRUE;
}

int GetPixelFormat(HDC dc)
{
    using namespace Platform;
    std::shared_ptr<CWindowObject> window = GLWindowOfDC(dc);
    // Only a window recorded by SetPixelFormat reports 1, and only while it stays GL-capable and
    // found by its DC.
    return window && State().formatSet.count(window->m_handle) ? WindowFormatIndex : 0;
}

BOOL SwapBuffers(HDC dc)
{
    using namespace Platform;
    std::shared_ptr<CWindowObject> window = GLWindowOfDC(dc);
    // SDL's current window must be this DC's window. A context current on another window therefore
    // makes the call fail without presenting.
    if (!window || !State().current || SDL_GL_GetCurrentWindow() != window->m_sdlWindow)
        return FALSE;
    // A positive m_modeWidth marks a window showing a display mode. Scaling runs only when the
    // drawable differs from the mode size, for example an 800 x 600 mode on a 1920 x 1080
    // drawable. The scaling state is the current context's, and when scaling returns false the
    // unscaled picture is still swapped.
    if (window->m_modeWidth > 0)
    {
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(window->m_sdlWindow, &width, &height);
        if (width != window->m_modeWidth || height != window->m_modeHeight)
            ScaleClientArea(State().current->scaling, window->m_modeWidth, window->m_modeHeight, width, height);
    }
    SDL_GL_SwapWindow(window->m_sdlWindow);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Rendering contexts

HGLRC wglCreateContext(HDC dc)
{
    using namespace Platform;
    SGLState& state = State();
    std::shared_ptr<CWindowObject> window = GLWindowOfDC(dc);
    if (!window || !state.formatSet.count(window->m_handle))
    {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    if (state.contextFails)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // SDL makes the new context current; the one current before stays so, as with WGL.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    SDL_GLContext context = SDL_GL_CreateContext(window->m_sdlWindow);
    // When nothing was current before, the new context is made not current again.
    if (previousContext)
        SDL_GL_MakeCurrent(previousWindow, previousContext);
    else
        SDL_GL_MakeCurrent(nullptr, nullptr);
    // The failure is checked only after restoring, so a failed creation also leaves the previous
    // context current.
    if (!context)
    {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    KeepRenderingDriversLoaded();
    // Scaling starts empty; its GL objects are made by the first scaled swap with this context.
    HGLRC handle = new SGLContext{context, window->m_handle, Platform::SScaling()};
    state.contexts.insert(handle);
    return handle;
}

BOOL wglMakeCurrent(HDC dc, HGLRC context)
{
    using namespace Platform;
    SGLState& state = State();
    // A null context always succeeds, whatever the DC.
    if (!context)
    {
        if (state.current)
            SDL_GL_MakeCurrent(nullptr, nullptr);
        state.current = nullptr;
        return TRUE;
    }
    std::shared_ptr<CWindowObject> window = GLWindowOfDC(dc);
    // IsLive runs first, so context->window is never read through a deleted handle.
    if (!IsLive(context) || !window || window->m_handle != context->window)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // If SDL refuses, `current` keeps its previous value.
    if (SDL_GL_MakeCurrent(window->m_sdlWindow, context->context) != 0)
        return FALSE;
    state.current = context;
    return TRUE;
}

BOOL wglDeleteContext(HGLRC context)
{
    using namespace Platform;
    SGLState& state = State();
    if (!IsLive(context))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Released first, so `current` never points at the freed context.
    if (state.current == context)
    {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        state.current = nullptr;
    }
    SDL_GL_DeleteContext(context->context);
    state.contexts.erase(context);
    delete context;
    return TRUE;
}

HGLRC wglGetCurrentContext()
{
    return Platform::State().current;
}

HDC wglGetCurrentDC()
{
    HGLRC current = Platform::State().current;
    // The window may be gone while the context lives, and then the answer is null.
    return current && IsWindow(current->window) ? GetDC(current->window) : nullptr;
}

PROC wglGetProcAddress(LPCSTR name)
{
    using namespace Platform;
    SGLState& state = State();
    // Hidden names are checked first, so even the two swap-interval names can be hidden.
    if (!name || !state.current || IsHidden(state.hiddenProcs, name))
        return nullptr;
    const std::string text = name;
    if (text == "wglSwapIntervalEXT")
        return reinterpret_cast<PROC>(&SwapIntervalEXT);
    if (text == "wglGetSwapIntervalEXT")
        return reinterpret_cast<PROC>(&GetSwapIntervalEXT);
    // Every other name starting with "wgl" gets null rather than SDL's answer.
    if (text.compare(0, 3, "wgl") == 0)
        return nullptr;
    return reinterpret_cast<PROC>(SDL_GL_GetProcAddress(name));
}
