// The OpenGL driver's device: window class and window, pixel format and rendering context, the
// extension entry points, texture formats, the requirement checks, the frame calls, display
// modes and the video-mode change. States, matrices and drawing are in Graphics_OGLStates.cpp and
// Graphics_OGLDraw.cpp.
#include "engine/graphics/opengl/Graphics_OGL.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/ApplicationEvents.h"
#include "engine/graphics/DisplaySettings.h"
#include "engine/graphics/DriverSteps.h"
#include "engine/graphics/Window.h"
#include "platform/kernel/Modules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Engine
{
namespace Graphics
{

namespace
{
// OpenGL 1.3 is required.
constexpr int REQUIRED_MAJOR_VERSION = 1;
// CheckDriver refuses a parsed version below 1.3. For example, "1.2.1" gives major 1 and minor 2,
// which is refused, while "1.3" and "2.0" pass.
constexpr int REQUIRED_MINOR_VERSION = 3;
// The renderer name of the system's software OpenGL.
constexpr const char* SOFTWARE_RENDERER = "GDI Generic";

// glGetString of the current context (through the platform, whose test switches may replace it).
const char* GLString(GLenum name)
{
    // Can give null, for example without a current context, so every caller here either tests the
    // pointer or goes through GLText.
    return reinterpret_cast<const char*>(Platform::GetGLString(name));
}

// Never null: a missing string becomes "", so the result can go straight to %s formats and to
// strstr.
const char* GLText(GLenum name)
{
    const char* text = GLString(name);
    return text ? text : "";
}

// Resolves the name against the current context through wglGetProcAddress, so it needs a current
// context. A name the driver does not export leaves the entry null, and callers test entries for
// null before use.
template <class T>
void LookUp(T& entry, const char* name)
{
    entry = reinterpret_cast<T>(wglGetProcAddress(name));
}
} // namespace

// The driver is returned uncreated: no window class, context or pixel format exists until Create
// succeeds.
CGraphics* CreateGraphics_OGL(CWindow* window)
{
    return new CGraphics_OGL(window);
}

// Only builds the bookkeeping: no GL call is made here, because no context exists yet.
CGraphics_OGL::CGraphics_OGL(CWindow* window)
    : CGraphics(window), m_nFrontFace(GL_CCW), m_hRC(nullptr), m_hDC(nullptr), m_DisplayMode{},
      m_bVertexBufferObjects(false), m_bIndexBufferObjects(false), m_nBoundFramebuffer(0), m_bStencilWrap(false)
{
    // Every unit starts marked as having no texture bound.
    for (bool& none : m_NoTexture)
        none = true;
    // The default target is also the current one until SetRenderTarget picks another.
    m_pDefaultTarget = new CRenderTarget_OGL(this);
    m_pCurrentTarget = m_pDefaultTarget;
}

// The order matters. Device objects are released before the targets and before the context goes,
// because releasing their API objects needs this driver and its context.
CGraphics_OGL::~CGraphics_OGL()
{
    DetachFromWindow();
    // The API objects of the device objects still alive go while this driver can still delete them.
    m_DeviceObjects.ReleaseAll();
    m_pCurrentTarget.Reset();
    m_pDefaultTarget.Reset();
    // A context left behind goes.
    if (m_hRC)
    {
        // A context that is still current on this thread is made non-current first, so that
        // nothing is left current once it is deleted.
        if (wglGetCurrentContext() == m_hRC)
            wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(m_hRC);
        m_hRC = nullptr;
    }
    m_Extensions = CString();
}

// Only the cursor id and the show flag are used; the two other flags are ignored.
void CGraphics_OGL::SetCursorShape(bool show, bool, int cursorId, bool)
{
    SetCursor(LoadCursorForId(cursorId));
    ShowCursorState(show);
}

// ---------------------------------------------------------------------------------------------
// Creation

ATOM CGraphics_OGL::RegisterWindowClass()
{
    return RegisterDriverWindowClass(*m_pWindow, WINDOW_CLASS_NAME, &CGraphics_OGL::WindowProc, m_hDefaultCursor);
}

// Runs the whole start-up in order: window, device context, pixel format, rendering context made
// current, extensions, the software-renderer refusal, texture formats and checks, swap interval,
// display change, then showing the window. Each stage runs only while m_bDeviceReady holds, and
// the result is true only when the window survived and the device is ready.
bool CGraphics_OGL::Create(const char* title, const CParams* params)
{
    if (!m_pWindow || !params)
        return false;
    RegisterWindowClass();
    // The stored copy has both force flags cleared; the caller's parameters are left as they were.
    m_Params = *params;
    m_Params.m_bForceFullScreen = false;
    m_Params.m_bForceWindowed = false;
    HWND window = CreateDriverWindow(WINDOW_CLASS_NAME, title);
    if (!window)
        return false;

    {
        CScopedLogSection section("Engine::Graphics::CGraphics_OGL::Create()");
        CLog& log = CLog::GetInstance();
        // The device context is kept for the window's life and released in OnDestroyMessage.
        m_hDC = GetDC(window);
        log.WriteLine("GetDC() : 0x%08x", HandleValue(m_hDC));
        if (IApplicationEvents* application = GetApplication())
            application->OnGraphicsWindowCreated();

        bool formatSet = false;
        {
            CScopedLogSection pixelFormat("Engine::Graphics::CGraphics_OGL::SetupPixelFormat");
            // A window's pixel format can be set only once in Win32, so this call happens before
            // any context exists and is never repeated.
            formatSet = SetupPixelFormat(m_Params, m_hDC);
        }
        if (formatSet)
        {
            m_hRC = wglCreateContext(m_hDC);
            log.Write("wglCreateContext(...) : ");
            log.AppendLine("%s", m_hRC ? "OK" : "FAILED");
            if (m_hRC)
            {
                log.Write("wglMakeCurrent(...) : ");
                if (wglMakeCurrent(m_hDC, m_hRC))
                {
                    log.AppendLine("OK");
                    m_bDeviceReady = true;
                    // The extensions load here, after wglMakeCurrent succeeded, because LookUp
                    // resolves against the current context.
                    LoadExtensions();
                }
                else
                {
                    // If the context cannot be made current, it is deleted at once and the device
                    // stays not ready, so every later stage is skipped.
                    wglDeleteContext(m_hRC);
                    m_hRC = nullptr;
                    log.AppendLine("FAILED");
                }
            }
        }

        if (m_bDeviceReady && m_Params.m_bRequireHardware)
        {
            const char* renderer = GLString(GL_RENDERER);
            // The renderer name must equal SOFTWARE_RENDERER exactly; a null name is not refused.
            if (renderer && std::strcmp(renderer, SOFTWARE_RENDERER) == 0)
            {
                log.WriteLine("Hardware Acceleration Not Found");
                // This destroys the window, and WM_DESTROY then deletes the context and releases
                // the device context.
                AbandonWindow();
            }
        }

        if (m_bDeviceReady)
        {
            InitTextureFormats();
            // The requirement checks run only for hardware, but the device-object test runs for
            // every renderer. Failing either abandons the window.
            if ((IsHardware() && !CheckDriver()) || !TestGL())
                AbandonWindow();
        }

        if (m_bDeviceReady)
        {
            // The interval is 1 only when vertical sync is asked for and the window is full
            // screen; a window always gets 0.
            if (m_WGL.wglSwapIntervalEXT)
                m_WGL.wglSwapIntervalEXT(m_Params.m_bVerticalSync && m_Params.m_bFullScreen ? 1 : 0);
            if (m_Params.m_bFullScreen)
            {
                // The result is not checked, so m_DisplayMode may still hold an earlier or empty
                // mode. A failed switch is only logged, and creation carries on.
                FindDisplayMode(m_Params);
                if (ChangeDisplaySettingsA(&m_DisplayMode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL)
                    log.WriteLine("Engine::Graphics::CGraphics_OGL::Create()::ChangeDisplaySettings(...) : FAILED");
            }
            ShowWindow(window, SW_SHOWNORMAL);
            UpdateWindow(window);
            // The viewport is set after the window is shown, so it covers the window's client area
            // as it now is.
            SetFullViewport();
            m_pDefaultTarget->ForgetDeviceObjects();
            CallApplicationCreateHook();
        }
    }
    // True only with a live window handle and a ready device. A failed pixel format, for example,
    // leaves the window alive but gives false.
    return m_pWindow->GetHandle() != nullptr && m_bDeviceReady;
}

void CGraphics_OGL::AbandonWindow()
{
    // The flag is cleared before the window goes. OnDestroyMessage then skips the application's
    // destroy hook, the device-object release and the display reset.
    m_bDeviceReady = false;
    m_pWindow->Destroy();
}

PIXELFORMATDESCRIPTOR CGraphics_OGL::MakePixelFormatDescriptor(const CParams& params)
{
    PIXELFORMATDESCRIPTOR descriptor{};
    descriptor.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    // Any colour request other than 16 becomes 32. For example, 24 gives 32.
    descriptor.cColorBits = params.m_nColorBits == 16 ? 16 : 32;
    // Depth 0 stays 0 and 16 stays 16; any other value becomes 24. For example, 32 gives 24.
    descriptor.cDepthBits = params.m_nDepthBits == 0 ? 0 : (params.m_nDepthBits == 16 ? 16 : 24);
    // A stencil request that a byte cannot hold asks for more than any format has.
    const bool stencilFits = params.m_nStencilBits >= 0 && params.m_nStencilBits <= 255;
    // For example, 8 stencil bits stay 8, while -1 or 300 become 255.
    descriptor.cStencilBits = static_cast<BYTE>(stencilFits ? params.m_nStencilBits : 255);
    descriptor.iLayerType = PFD_MAIN_PLANE;
    return descriptor;
}

void CGraphics_OGL::LogPixelFormatDescriptor(const PIXELFORMATDESCRIPTOR& descriptor)
{
    CLog& log = CLog::GetInstance();
    log.WriteLine("nSize        = %d", descriptor.nSize);
    log.WriteLine("nVersion     = %d", descriptor.nVersion);
    log.WriteLine("dwFlags      = %d", static_cast<int>(descriptor.dwFlags));
    log.WriteLine("iPixelType   = %d", descriptor.iPixelType);
    log.WriteLine("cColorBits   = %d", descriptor.cColorBits);
    log.WriteLine("cDepthBits   = %d", descriptor.cDepthBits);
    log.WriteLine("cAccumBits   = %d", descriptor.cAccumBits);
    log.WriteLine("cStencilBits = %d", descriptor.cStencilBits);
}

bool CGraphics_OGL::SetupPixelFormat(const CParams& params, HDC dc)
{
    CLog& log = CLog::GetInstance();
    PIXELFORMATDESCRIPTOR descriptor = MakePixelFormatDescriptor(params);
    {
        CScopedLogSection section("PIXELFORMATDESCRIPTOR");
        LogPixelFormatDescriptor(descriptor);
    }
    // ChoosePixelFormat returns the index of the closest match, which may differ from the request;
    // 0 means no format at all.
    const int format = ChoosePixelFormat(dc, &descriptor);
    log.WriteLine("ChoosePixelFormat() : %d", format);
    if (format == 0)
        return false;
    // The descriptor is overwritten with the chosen format's real values before SetPixelFormat is
    // called.
    DescribePixelFormat(dc, format, sizeof(PIXELFORMATDESCRIPTOR), &descriptor);
    const bool set = SetPixelFormat(dc, format, &descriptor) != FALSE;
    log.WriteLine("SetPixelFormat() : %s", set ? "OK" : "FAILED");
    return set;
}

void CGraphics_OGL::LoadExtensions()
{
    // The string is kept in m_Extensions because InitTextureFormats searches it again later.
    m_Extensions = GLText(GL_EXTENSIONS);
    {
        CScopedLogSection section("OpenGL Driver Info");
        CLog& log = CLog::GetInstance();
        log.WriteLine("GL_VENDOR : %s", GLText(GL_VENDOR));
        log.WriteLine("GL_VERSION : %s", GLText(GL_VERSION));
        log.WriteLine("GL_RENDERER : %s", GLText(GL_RENDERER));
        log.WriteLine("GL_EXTENSIONS : %s", m_Extensions.GetString());
    }
    const char* extensions = m_Extensions.GetString();
    // The test is a plain substring search, so it is true whenever the name appears anywhere in
    // the string.
    auto has = [extensions](const char* name) { return std::strstr(extensions, name) != nullptr; };

    // Both tables are emptied first. An entry not looked up below therefore stays null, even if an
    // earlier call had found it.
    m_WGL = SWGLEntryPoints();
    m_GL = SGLEntryPoints();
    // These entries are looked up whatever the extension string says; each one stays null if the
    // driver lacks it.
    LookUp(m_WGL.wglCreateDisplayColorTableExt, "wglCreateDisplayColorTableExt");
    LookUp(m_WGL.wglLoadDisplayColorTableExt, "wglLoadDisplayColorTableExt");
    LookUp(m_WGL.wglBindDisplayColorTableExt, "wglBindDisplayColorTableExt");
    LookUp(m_WGL.wglDestroyDisplayColorTableExt, "wglDestroyDisplayColorTableExt");
    LookUp(m_WGL.wglSwapIntervalEXT, "wglSwapIntervalEXT");
    LookUp(m_WGL.wglGetSwapIntervalEXT, "wglGetSwapIntervalEXT");
    LookUp(m_GL.glActiveTextureARB, "glActiveTextureARB");
    LookUp(m_GL.glClientActiveTextureARB, "glClientActiveTextureARB");
    LookUp(m_GL.glSecondaryColorPointerEXT, "glSecondaryColorPointerEXT");
    if (has("GL_ARB_texture_compression"))
    {
        LookUp(m_GL.glCompressedTexImage2DARB, "glCompressedTexImage2DARB");
        LookUp(m_GL.glCompressedTexSubImage2DARB, "glCompressedTexSubImage2DARB");
    }
    if (has("GL_EXT_framebuffer_object"))
    {
        LookUp(m_GL.glIsRenderbufferEXT, "glIsRenderbufferEXT");
        LookUp(m_GL.glBindRenderbufferEXT, "glBindRenderbufferEXT");
        LookUp(m_GL.glDeleteRenderbuffersEXT, "glDeleteRenderbuffersEXT");
        LookUp(m_GL.glGenRenderbuffersEXT, "glGenRenderbuffersEXT");
        LookUp(m_GL.glRenderbufferStorageEXT, "glRenderbufferStorageEXT");
        LookUp(m_GL.glGetRenderbufferParameterivEXT, "glGetRenderbufferParameterivEXT");
        LookUp(m_GL.glIsFramebufferEXT, "glIsFramebufferEXT");
        LookUp(m_GL.glBindFramebufferEXT, "glBindFramebufferEXT");
        LookUp(m_GL.glDeleteFramebuffersEXT, "glDeleteFramebuffersEXT");
        LookUp(m_GL.glGenFramebuffersEXT, "glGenFramebuffersEXT");
        LookUp(m_GL.glCheckFramebufferStatusEXT, "glCheckFramebufferStatusEXT");
        LookUp(m_GL.glFramebufferTexture1DEXT, "glFramebufferTexture1DEXT");
        LookUp(m_GL.glFramebufferTexture2DEXT, "glFramebufferTexture2DEXT");
        LookUp(m_GL.glFramebufferTexture3DEXT, "glFramebufferTexture3DEXT");
        LookUp(m_GL.glFramebufferRenderbufferEXT, "glFramebufferRenderbufferEXT");
        LookUp(m_GL.glGetFramebufferAttachmentParameterivEXT, "glGetFramebufferAttachmentParameterivEXT");
    }
    if (has("GL_EXT_draw_range_elements"))
        LookUp(m_GL.glDrawRangeElementsEXT, "glDrawRangeElementsEXT");
    if (has("GL_ARB_fragment_program"))
    {
        LookUp(m_GL.glCreateProgramObjectARB, "glCreateProgramObjectARB");
        LookUp(m_GL.glLinkProgramARB, "glLinkProgramARB");
        LookUp(m_GL.glAttachObjectARB, "glAttachObjectARB");
        LookUp(m_GL.glUseProgramObjectARB, "glUseProgramObjectARB");
        LookUp(m_GL.glShaderSourceARB, "glShaderSourceARB");
        LookUp(m_GL.glCompileShaderARB, "glCompileShaderARB");
        LookUp(m_GL.glCreateShaderObjectARB, "glCreateShaderObjectARB");
        LookUp(m_GL.glDetachObjectARB, "glDetachObjectARB");
        LookUp(m_GL.glDeleteObjectARB, "glDeleteObjectARB");
        LookUp(m_GL.glGetObjectParameterivARB, "glGetObjectParameterivARB");
        LookUp(m_GL.glGetInfoLogARB, "glGetInfoLogARB");
    }
    if (has("GL_ARB_vertex_buffer_object"))
    {
        LookUp(m_GL.glGenBuffersARB, "glGenBuffersARB");
        LookUp(m_GL.glBindBufferARB, "glBindBufferARB");
        LookUp(m_GL.glBufferDataARB, "glBufferDataARB");
        LookUp(m_GL.glBufferSubDataARB, "glBufferSubDataARB");
        LookUp(m_GL.glDeleteBuffersARB, "glDeleteBuffersARB");
        LookUp(m_GL.glMapBufferARB, "glMapBufferARB");
        LookUp(m_GL.glUnmapBufferARB, "glUnmapBufferARB");
    }

    int major = 0;
    int minor = 0;
    const char* version = GLString(GL_VERSION);
    // For example, "1.4.0" and "2.1" count as core 1.4, while "1.3" does not. A string that does
    // not parse counts as not core, leaving only the extension test.
    const bool core14 = version && std::sscanf(version, "%d.%d", &major, &minor) == 2 &&
                        (major > 1 || (major == 1 && minor >= 4));
    m_bStencilWrap = core14 || has("GL_EXT_stencil_wrap");
}

void CGraphics_OGL::InitTextureFormats()
{
    // The video memory is measured first, and the format list is emptied before it is refilled, so
    // repeated calls do not add duplicates.
    DetermineVideoMemory(*this);
    ClearTextureFormats();
    auto add = [this](uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, int bits, GLint internalFormat,
                      GLint format, GLint type) {
        CPixelFormat pixelFormat;
        pixelFormat.FromMasks(red, green, blue, alpha);
        pixelFormat.m_nBitsPerPixel = bits;
        AddTextureFormat(new CTextureFormat_OGL(pixelFormat, internalFormat, format, type));
    };
    auto addCompressed = [this](int variant, int bits, GLint internalFormat) {
        CPixelFormat pixelFormat;
        pixelFormat.m_nBitsPerPixel = bits;
        pixelFormat.m_nCompression = PIXEL_COMPRESSION_DXT;
        pixelFormat.m_nDXTVariant = variant;
        // Compressed formats carry a type of -1, because they have no uncompressed pixel type.
        AddTextureFormat(new CTextureFormat_OGL(pixelFormat, internalFormat, GL_RGBA, -1));
    };
    const char* extensions = m_Extensions.GetString();
    // DXT formats are offered only when both extensions are named and the compressed upload entry
    // point was found.
    const bool s3tc = std::strstr(extensions, "GL_ARB_texture_compression") &&
                      std::strstr(extensions, "GL_EXT_texture_compression_s3tc") && m_GL.glCompressedTexImage2DARB;

    // Formats are registered in the order of these calls. The three DXT formats are inserted after
    // the first four 16-bit formats, and only when s3tc holds.
    add(0xF800, 0x7E0, 0x1F, 0, 16, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    add(0xF000, 0xF00, 0xF0, 0xF, 16, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4);
    add(0xF, 0xF0, 0xF00, 0xF000, 16, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
    add(0xF800, 0x7C0, 0x3E, 0x1, 16, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1);
    if (s3tc)
    {
        addCompressed(0, 4, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT);
        addCompressed(2, 8, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT);
        addCompressed(4, 8, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
    }
    add(0x1F, 0x7E0, 0xF800, 0, 16, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5_REV);
    add(0x1F, 0x3E0, 0x7C00, 0x8000, 16, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
    add(0xFF, 0xFF00, 0xFF0000, 0xFF000000, 32, GL_RGBA, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV);
    add(0xFF000000, 0xFF0000, 0xFF00, 0xFF, 32, GL_RGBA, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8);
    // Registered with no alpha mask: the source is given as GL_RGBA bytes, but the internal format
    // is GL_RGB.
    add(0xFF, 0xFF00, 0xFF0000, 0, 32, GL_RGB, GL_RGBA, GL_UNSIGNED_BYTE);
    LogTextureFormats();
    // The states are set last, so the context leaves start-up in the base state.
    SetInitialStates();
}

void CGraphics_OGL::SetInitialStates()
{
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glFrontFace(GL_CCW);
    // m_nFrontFace mirrors the GL front-face setting for GetFrontFace, so both are changed
    // together here.
    m_nFrontFace = GL_CCW;
}

bool CGraphics_OGL::CheckDriver()
{
    CScopedLogSection section("CGraphics_OGL::CheckDriver");
    // Each check throws CException, so the first failure skips the rest. A version string that
    // does not parse as two numbers is not refused.
    try
    {
        CheckFreeVideoMemory(m_pVideoMemory, m_nMinimumFreeVideoMemory);
        CheckTextureFormatsAvailable(*this);
        CheckAlphaTextureFormat(*this);
        const char* version = GLString(GL_VERSION);
        int major = 0;
        int minor = 0;
        if (version && std::sscanf(version, "%d.%d", &major, &minor) == 2 &&
            (major < REQUIRED_MAJOR_VERSION || (major == REQUIRED_MAJOR_VERSION && minor < REQUIRED_MINOR_VERSION)))
            throw CException("Unsupported driver version (Found : %s, Required : %d.%d)", version,
                             REQUIRED_MAJOR_VERSION, REQUIRED_MINOR_VERSION);
    }
    catch (const CException& failure)
    {
        CLog::GetInstance().WriteLine("%s", failure.GetMessage().GetString());
        return false;
    }
    return true;
}

bool CGraphics_OGL::TestGL()
{
    return TestDeviceObjects(*this, "CGraphics_OGL::TestGL()", "TestOGL()");
}

// ---------------------------------------------------------------------------------------------
// Frames

void CGraphics_OGL::gClear(int flags)
{
    // The recorded clear colour is handled for every call, even when no GL buffer is named in the
    // flags.
    ClearRecordedColor(flags);
    GLbitfield mask = 0;
    if (flags & CLEAR_COLOR)
        mask |= GL_COLOR_BUFFER_BIT;
    if (flags & CLEAR_DEPTH)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & CLEAR_STENCIL)
        mask |= GL_STENCIL_BUFFER_BIT;
    if (mask == 0)
        return;
    // Red sits in the lowest byte. For example, 0x80FF0000 gives red 0, green 0, blue 1.0 and
    // alpha 128/255, about 0.502.
    const DWORD packed = m_ClearColor.PackRGBA();
    glClearColor(static_cast<float>(packed & 0xFF) / 255.0f, static_cast<float>((packed >> 8) & 0xFF) / 255.0f,
                 static_cast<float>((packed >> 16) & 0xFF) / 255.0f, static_cast<float>(packed >> 24) / 255.0f);
    bool depthWriteOff = false;
    // glClear obeys the depth write mask, so a depth clear with writes off would change nothing.
    // Writing is turned on just for the clear and turned off again afterwards.
    if (mask & GL_DEPTH_BUFFER_BIT)
    {
        GLboolean writing = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &writing);
        if (!writing)
        {
            depthWriteOff = true;
            glDepthMask(GL_TRUE);
        }
    }
    glClear(mask);
    if (depthWriteOff)
        glDepthMask(GL_FALSE);
}

void CGraphics_OGL::gEndScene()
{
    glFlush();
    // gFlipBuffers swaps only once this flag is set. ChangeVideoMode clears it, so no swap happens
    // after a mode change until the next gEndScene.
    m_bFrameEnded = true;
}

void CGraphics_OGL::gFlipBuffers()
{
    if (m_bFrameEnded && m_hDC)
        SwapBuffers(m_hDC);
}

// ---------------------------------------------------------------------------------------------
// Display modes and the video-mode change

bool CGraphics_OGL::FindDisplayMode(const CParams& params)
{
    // The display depth is colour plus alpha bits; for example, 24 and 8 give 32. A negative
    // refresh rate is clamped to 0, which accepts any refresh.
    const DWORD depth = DWORD(params.m_nColorBits + params.m_nAlphaBits);
    return FindDisplaySettings(DWORD(params.m_nPresentationWidth), DWORD(params.m_nPresentationHeight), depth,
                               DWORD(std::max(params.m_nRefreshRate, 0)), m_DisplayMode);
}

int64_t CGraphics_OGL::ReadTimer() const
{
    const IApplicationEvents* application = GetApplication();
    return application ? application->GetTimerMicroseconds() : 0;
}

// The parameters are taken by value, so AdjustVideoMode changes only this copy. Device objects are
// released before any display change and restored in two passes afterwards.
bool CGraphics_OGL::ChangeVideoMode(CParams params)
{
    HWND window = m_pWindow ? m_pWindow->GetHandle() : nullptr;
    if (!window || !m_bDeviceReady)
        return false;
    AdjustVideoMode(params);
    const int64_t start = ReadTimer();
    m_DeviceObjects.ReleaseAll();

    // The previous parameters are kept so that a failed full-screen switch can return to them.
    const CParams previous = m_Params;
    m_Params = params;
    ApplyWindowStyle(m_Params, window);
    bool result = true;
    if (m_Params.m_bFullScreen)
    {
        FindDisplayMode(m_Params);
        if (ChangeDisplaySettingsA(&m_DisplayMode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL)
        {
            CLog::GetInstance().WriteLine("Engine::Graphics::CGraphics_OGL::WindowProc()::ChangeDisplaySettings(...) "
                                          ": FAILED : Trying to restore previous mode");
            m_Params = previous;
            result = false;
            ApplyWindowStyle(m_Params, window);
            if (m_Params.m_bFullScreen)
            {
                FindDisplayMode(m_Params);
                if (ChangeDisplaySettingsA(&m_DisplayMode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL)
                    throw CException(
                        "Engine::Graphics::CGraphics_OGL::WindowProc()::ChangeDisplaySettings(...) : FAILED");
            }
            else
            {
                // Passing a null mode returns the display to the mode stored in the registry.
                ChangeDisplaySettingsA(nullptr, 0);
            }
        }
    }
    else
    {
        ChangeDisplaySettingsA(nullptr, 0);
    }
    // Vertical sync only in full screen, as at creation: a window leaves it off again.
    if (m_WGL.wglSwapIntervalEXT)
        m_WGL.wglSwapIntervalEXT(m_Params.m_bFullScreen && m_Params.m_bVerticalSync ? 1 : 0);

    // The state cache and initial states are set again after the switch. The window style is
    // applied once more before the viewport is taken from the window.
    ResetStateCache(true);
    SetInitialStates();
    ApplyWindowStyle(m_Params, window);
    SetFullViewport();
    m_bThreeRecordedFrames = m_Params.m_bFullScreen;
    BeginDirtyFrame();
    m_bFrameEnded = false;

    // The pass with 1 runs before the sprite textures reload and the pass with 0 runs after it.
    m_DeviceObjects.RestoreAll(1);
    // The sprite files reload their bitmaps; this ends in the application's hook.
    ReloadTextures();
    m_DeviceObjects.RestoreAll(0);

    if (IApplicationEvents* application = GetApplication())
        application->ShiftTimer(ReadTimer() - start);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Window messages and destruction

LRESULT CGraphics_OGL::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The static class procedure forwards each message to the member handler OnWindowMessage.
    return DispatchDriverMessage(window, message, wParam, lParam, &CGraphics_OGL::OnWindowMessage);
}

LRESULT CGraphics_OGL::OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_DESTROY:
        // After the cleanup, WM_DESTROY still falls through to HandleWindowMessage at the end.
        OnDestroyMessage(window);
        break;
    case WM_PAINT:
        ShowLastFrameWhenInactive();
        break;
    case WM_ACTIVATEAPP:
        if (m_bDeviceReady && m_Params.m_bFullScreen)
        {
            // wParam 0 means the application is being deactivated. Default handling runs first,
            // then the window is minimised and the desktop mode restored, and the return keeps the
            // message from being handled twice.
            if (wParam == 0)
            {
                const LRESULT result = HandleWindowMessage(window, message, wParam, lParam);
                ShowWindow(window, SW_SHOWMINIMIZED);
                ChangeDisplaySettingsA(nullptr, 0);
                return result;
            }
            // On reactivation the stored full-screen mode is set again; a failure is only logged,
            // and the window is shown anyway.
            if (ChangeDisplaySettingsA(&m_DisplayMode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL)
                CLog::GetInstance().WriteLine(
                    "Engine::Graphics::CGraphics_OGL::WindowProc()::ChangeDisplaySettings(...) : FAILED");
            ShowWindow(window, SW_SHOWNORMAL);
        }
        break;
    default:
        break;
    }
    return HandleWindowMessage(window, message, wParam, lParam);
}

void CGraphics_OGL::OnDestroyMessage(HWND window)
{
    CScopedLogSection section("Engine::Graphics::CGraphics_OGL::WM_DESTROY()");
    CLog& log = CLog::GetInstance();
    // The application's hook and the device-object release run while the context still exists,
    // because their API objects need it.
    if (m_bDeviceReady)
    {
        CallApplicationDestroyHook();
        m_DeviceObjects.ReleaseAll();
    }
    if (m_hRC)
    {
        // The default target's resources go and the framebuffer binding is forgotten before the
        // context is deleted.
        m_pDefaultTarget->ReleaseDeviceResources();
        m_nBoundFramebuffer = 0;
        log.WriteLine("wglMakeCurrent(...)");
        wglMakeCurrent(nullptr, nullptr);
        log.WriteLine("wglDeleteContext(...)");
        wglDeleteContext(m_hRC);
        m_hRC = nullptr;
    }
    if (m_hDC)
    {
        ReleaseDC(window, m_hDC);
        m_hDC = nullptr;
    }
    // The display is reset only for a device that was ready. After AbandonWindow the flag is
    // already false, and Create has not yet changed the display at that point.
    if (m_bDeviceReady)
    {
        if (m_Params.m_bFullScreen)
            ChangeDisplaySettingsA(nullptr, 0);
        m_bDeviceReady = false;
    }
}

void CGraphics_OGL::Destroy()
{
    HWND window = m_pWindow ? m_pWindow->GetHandle() : nullptr;
    if (!window)
        return;
    // Does nothing without a window handle. Otherwise dirty rectangles are switched off before the
    // window is destroyed.
    DisableDirtyRects();
    // WM_DESTROY releases the context.
    m_pWindow->Destroy();
}

} // namespace Graphics
} // namespace Engine
