// The Direct3D 8 device over OpenGL: its context and back buffer, Reset, Present, scenes, Clear,
// render targets and copies. States and drawing are in D3D8Draw.cpp.
//
// Every frame-buffer object the device draws into (the back buffer, render-target textures) keeps
// the picture's top row in its row 0, so Direct3D's pixel rows and OpenGL's are the same numbers;
// only presenting turns the picture over for the window. When the back buffer can be the window's
// own frame buffer (CanDrawIntoWindow), it is drawn there with clip space turned over (the same
// pixels, edges and winding as in an object) and presented without a copy; viewports, scissors,
// copies and reads of it count its rows from the bottom.
#include "platform/d3d8/D3D8Objects.h"

#include "platform/windows/DeviceContext.h"
#include "platform/windows/DisplayModes.h"
#include "platform/windows/Windowing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Platform
{
namespace D3D8
{

namespace
{
// True only for a non-empty rectangle that lies wholly inside a surface of width x height. Because
// left and top are checked for being 0 or more first, and left < right and top < bottom, right and
// bottom are positive before they are cast to UINT. Example: {0, 0, 4, 4} passes for a 4 x 4
// surface; {2, 0, 2, 3} fails as empty.
bool InsideSurface(const RECT& rect, UINT width, UINT height)
{
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
           UINT(rect.right) <= width && UINT(rect.bottom) <= height;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Surfaces that have a frame-buffer object to draw into: the back buffer and the levels of
// render-target textures. Image surfaces, the depth surface and lockable texture levels are
// refused by SetRenderTarget through this test.
bool IsFramebufferSurface(const CSurface* surface)
{
    return surface->GetKind() == CSurface::KIND_BACK_BUFFER ||
           (surface->GetKind() == CSurface::KIND_TEXTURE_LEVEL && surface->GetTexture()->IsRenderTarget());
}

// The only formats CopyRects and render-target textures take: four bytes a pixel, which the width
// x 4 pitches in CopyRects, ReadPixels and GetFrontBuffer depend on.
bool Is32Bit(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

// A back-buffer side of 0 takes the window's client side (at least 1).
void FillBackBufferSize(HWND window, D3DPRESENT_PARAMETERS& parameters)
{
    // When both sides are given, the window is not asked. Example: 0 x 480 with a 640 x 400 client
    // area becomes 640 x 480, and a client area 0 wide gives a width of 1.
    if (parameters.BackBufferWidth != 0 && parameters.BackBufferHeight != 0)
        return;
    RECT client{0, 0, 0, 0};
    GetClientRect(window, &client);
    if (parameters.BackBufferWidth == 0)
        parameters.BackBufferWidth = UINT(std::max<LONG>(client.right - client.left, 1));
    if (parameters.BackBufferHeight == 0)
        parameters.BackBufferHeight = UINT(std::max<LONG>(client.bottom - client.top, 1));
}
} // namespace

CDevice::CDevice(CDirect3D* direct3D, HWND window, DWORD behaviour)
    : m_pDirect3D(direct3D), m_hWindow(window), m_hDC(nullptr), m_hRC(nullptr), m_nBehaviour(behaviour),
      m_Parameters{}, m_nMaxTextureSize(0), m_nBackFramebuffer(0), m_nBackTexture(0), m_bWindowBackBuffer(false), m_bShowsMode(false),
      m_nDepthBuffer(0),
      m_nFrontWidth(0), m_nFrontHeight(0), m_LastPresentSource{}, m_LastPresentDestination{}, m_pTarget(nullptr),
      m_pDepth(nullptr), m_nDefaultResources(0), m_nImplicitReferences(0), m_bInScene(false), m_nFVF(0),
      m_pIndices(nullptr), m_nBaseVertexIndex(0), m_bBgraColours(false)
{
    // The device holds a reference on its Direct3D object, released in the destructor, so that
    // object lives at least as long as the device. No GL object exists until Initialise.
    m_pDirect3D->AddRef();
    for (CTexture*& texture : m_Textures)
        texture = nullptr;
}

// GL objects are deleted only when the context can still be made current, but the context itself
// is always deleted. The desktop mode comes back before the DC is released, and the DC is released
// only while the window still exists.
CDevice::~CDevice()
{
    if (m_hRC)
    {
        if (MakeCurrent())
        {
            DeleteBackBuffer();
        }
        wglDeleteContext(m_hRC);
    }
    if (m_bShowsMode)
        ReturnWindowToDesktop(m_hWindow);
    if (m_hDC && IsWindow(m_hWindow))
        ReleaseDC(m_hWindow, m_hDC);
    m_pDirect3D->Release();
}

// Returns at once when the context is already current. It fails when there is no context or the
// window is gone, and most device calls then answer D3DERR_INVALIDCALL.
bool CDevice::MakeCurrent()
{
    if (!m_hRC)
        return false;
    if (wglGetCurrentContext() == m_hRC)
        return true;
    return IsWindow(m_hWindow) && wglMakeCurrent(m_hDC, m_hRC);
}

// The order matters: DC, pixel format, a current context, then loaded GL functions. The
// texture-size limit must be read before CreateBackBuffer, which checks the back buffer's sides
// against it.
HRESULT CDevice::Initialise(const D3DPRESENT_PARAMETERS& parameters)
{
    m_hDC = GetDC(m_hWindow);
    if (!m_hDC || !SetPixelFormat(m_hDC, 1, nullptr))
        return D3DERR_NOTAVAILABLE;
    m_hRC = wglCreateContext(m_hDC);
    if (!m_hRC || !wglMakeCurrent(m_hDC, m_hRC))
        return D3DERR_NOTAVAILABLE;
    if (!MutableGL().Load())
        return D3DERR_NOTAVAILABLE;
    GL().glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_nMaxTextureSize);
    const char* extensions = reinterpret_cast<const char*>(GL().glGetString(GL_EXTENSIONS));
    // Whether the GL driver takes vertex colour arrays in BGRA order, which is the byte order
    // D3DCOLOR values already have in memory.
    m_bBgraColours = extensions && (std::strstr(extensions, "GL_ARB_vertex_array_bgra") ||
                                    std::strstr(extensions, "GL_EXT_vertex_array_bgra"));
    // A copy is filled in, so the caller's parameters are left as they are; Reset, unlike this,
    // writes the filled sizes back.
    m_Parameters = parameters;
    FillBackBufferSize(m_hWindow, m_Parameters);
    // A full-screen mode that is not offered makes creation fail with D3DERR_INVALIDCALL, before
    // any back buffer is made.
    if (!ApplyDisplayMode())
        return D3DERR_INVALIDCALL;
    if (!CreateBackBuffer())
        return D3DERR_NOTAVAILABLE;
    SetDefaultStates();
    return D3D_OK;
}

// A windowed device only returns the window to the desktop when it showed a mode. A full-screen
// device asks for the back buffer's size, the format's bytes a pixel times eight as its depth
// (D3DFMT_UNKNOWN taken as X8R8G8B8), and the parameters' refresh rate.
bool CDevice::ApplyDisplayMode()
{
    if (m_Parameters.Windowed)
    {
        if (m_bShowsMode)
            ReturnWindowToDesktop(m_hWindow);
        m_bShowsMode = false;
        return true;
    }
    DEVMODEA mode{};
    mode.dmSize = sizeof(mode);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY;
    mode.dmPelsWidth = m_Parameters.BackBufferWidth;
    mode.dmPelsHeight = m_Parameters.BackBufferHeight;
    const D3DFORMAT format =
        m_Parameters.BackBufferFormat == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : m_Parameters.BackBufferFormat;
    mode.dmBitsPerPel = FormatBytesPerPixel(format) * 8;
    mode.dmDisplayFrequency = m_Parameters.FullScreen_RefreshRateInHz;
    if (ShowWindowInDisplayMode(m_hWindow, mode) != DISP_CHANGE_SUCCESSFUL)
        return false;
    m_bShowsMode = true;
    return true;
}

// The back buffer is a GL_RGBA8 texture of one level with nearest filtering, attached to a
// frame-buffer object. Its sides may not exceed GL's largest texture: with a limit of 4096, 5000 x
// 100 fails, giving D3DERR_NOTAVAILABLE from Initialise and D3DERR_INVALIDCALL from Reset.
bool CDevice::CreateBackBuffer()
{
    const SGLFunctions& gl = GL();
    const UINT width = m_Parameters.BackBufferWidth;
    const UINT height = m_Parameters.BackBufferHeight;
    if (width == 0 || height == 0 || GLint(width) > m_nMaxTextureSize || GLint(height) > m_nMaxTextureSize)
        return false;
    gl.glGenTextures(1, &m_nBackTexture);
    gl.glBindTexture(GL_TEXTURE_2D, m_nBackTexture);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_BGRA, GL_UNSIGNED_BYTE,
                    nullptr);
    gl.glGenFramebuffers(1, &m_nBackFramebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, m_nBackFramebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_nBackTexture, 0);
    // One GL_DEPTH24_STENCIL8 render buffer serves as both depth and stencil whatever
    // AutoDepthStencilFormat says. That format is kept only as the depth surface's description.
    if (m_Parameters.EnableAutoDepthStencil)
    {
        gl.glGenRenderbuffers(1, &m_nDepthBuffer);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, m_nDepthBuffer);
        gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_nDepthBuffer);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_nDepthBuffer);
    }
    // An incomplete frame-buffer object is deleted with its texture and render buffer, so a failed
    // creation leaves no GL names behind.
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        DeleteBackBuffer();
        return false;
    }
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    const D3DFORMAT format =
        m_Parameters.BackBufferFormat == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : m_Parameters.BackBufferFormat;
    // The surface objects are kept and resized across Resets rather than made again.
    if (!m_pBackSurface)
        m_pBackSurface.reset(new CSurface(this, CSurface::KIND_BACK_BUFFER, nullptr, 0, width, height, format));
    else
        m_pBackSurface->SetSize(width, height, format);
    if (m_Parameters.EnableAutoDepthStencil)
    {
        if (!m_pDepthSurface)
            m_pDepthSurface.reset(new CSurface(this, CSurface::KIND_DEPTH, nullptr, 0, width, height,
                                               m_Parameters.AutoDepthStencilFormat));
        else
            m_pDepthSurface->SetSize(width, height, m_Parameters.AutoDepthStencilFormat);
    }
    // Creation and every Reset point the target back at the back buffer, the depth at the
    // automatic depth surface or none, and the viewport at the whole buffer.
    m_pTarget = m_pBackSurface.get();
    m_pDepth = m_Parameters.EnableAutoDepthStencil ? m_pDepthSurface.get() : nullptr;
    m_Viewport = D3DVIEWPORT8{0, 0, width, height, 0.0f, 1.0f};
    // The picture starts black, as a new back buffer does.
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glClearColor(0, 0, 0, 0);
    gl.glClearDepth(1.0);
    gl.glClearStencil(0);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glDepthMask(GL_TRUE);
    gl.glStencilMask(~0u);
    // The masks were opened just before because glClear honours the write masks, which earlier
    // render states may have closed.
    gl.glClear(GL_COLOR_BUFFER_BIT | (m_nDepthBuffer ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
    // Decided only after the frame-buffer object exists. When true, the window's own frame buffer
    // is the back buffer, and the object stands by for scaled presents and for LeaveResizedWindow.
    m_bWindowBackBuffer = CanDrawIntoWindow();
    if (m_bWindowBackBuffer)
    {
        gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.glClear(GL_COLOR_BUFFER_BIT);
    }
    return true;
}

bool CDevice::WindowHasBackBufferSize() const
{
    RECT client{0, 0, 0, 0};
    GetClientRect(m_hWindow, &client);
    return client.right - client.left == LONG(m_Parameters.BackBufferWidth) &&
           client.bottom - client.top == LONG(m_Parameters.BackBufferHeight);
}

// Runs at the start of Present, CopyRects, GetFrontBuffer and BindTarget, so every use sees the
// frame-buffer object once the window has changed size. Example: a 640 x 480 back buffer in a
// window resized to 800 x 400 gives width 640 and rows 400. The window's rows 400 down to 0 go,
// turned over, into object rows 0 to 400; object rows from 400 down keep what they held.
void CDevice::LeaveResizedWindow()
{
    if (!m_bWindowBackBuffer || WindowHasBackBufferSize())
        return;
    // The window's rows now count from its new bottom edge; what it still holds of the picture
    // goes into the frame-buffer object, which is the back buffer from here until a Reset.
    RECT client{0, 0, 0, 0};
    GetClientRect(m_hWindow, &client);
    const LONG height = client.bottom - client.top;
    const LONG width = std::min<LONG>(client.right - client.left, LONG(m_Parameters.BackBufferWidth));
    const LONG rows = std::min<LONG>(height, LONG(m_Parameters.BackBufferHeight));
    const SGLFunctions& gl = GL();
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_nBackFramebuffer);
    gl.glBlitFramebuffer(0, height, width, height - rows, 0, 0, width, rows, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Clip space goes back to GL's usual orientation, as drawing into a frame-buffer object needs.
    gl.glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    m_bWindowBackBuffer = false;
}

bool CDevice::CanDrawIntoWindow() const
{
    // Needs glClipControl to turn clip space over, and the window's frame buffer offers no depth
    // buffer of the device's own. The swap effect must discard, and the window must be exactly the
    // back buffer's size.
    if (!GL().glClipControl || m_Parameters.EnableAutoDepthStencil || m_Parameters.SwapEffect != D3DSWAPEFFECT_DISCARD ||
        !WindowHasBackBufferSize())
        return false;
    // A format with alpha keeps it only where the window's pixels have it too.
    const D3DFORMAT format = m_pBackSurface->GetFormat();
    if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_A4R4G4B4)
    {
        GLint alphaBits = 0;
        // GL_ALPHA_BITS describes the bound frame buffer, so the window's frame buffer (0) is
        // bound before the query.
        GL().glBindFramebuffer(GL_FRAMEBUFFER, 0);
        GL().glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
        if (alphaBits < 8)
            return false;
    }
    return true;
}

// Frame-buffer objects keep Direct3D's rows, so their rectangles pass through unchanged. For the
// window (0), rows are counted from the bottom, so the rectangle is turned over and its y0 lies
// above its y1, which makes glBlitFramebuffer flip the rows. Example: with a back buffer 480 high,
// {0, 0, 640, 10} becomes {0, 480, 640, 470}.
RECT CDevice::BlitRect(GLuint framebuffer, const RECT& rect) const
{
    if (framebuffer != 0)
        return rect;
    const LONG height = LONG(m_Parameters.BackBufferHeight);
    return RECT{rect.left, height - rect.top, rect.right, height - rect.bottom};
}

// glViewport and glScissor take a rectangle's lowest row. In the window, that is the target's
// height minus the bottom edge: a target 480 high with top 10 and height 100 gives 370. In a
// frame-buffer object it is simply top.
GLint CDevice::TargetRow(LONG top, LONG height) const
{
    if (m_pTarget && m_pTarget->GetFramebuffer() == 0)
        return GLint(LONG(TargetHeight()) - top - height);
    return GLint(top);
}

// The names are zeroed after deletion, so a later call (from Reset and then the destructor)
// deletes nothing twice. The surface objects survive to be resized by the next CreateBackBuffer.
void CDevice::DeleteBackBuffer()
{
    const SGLFunctions& gl = GL();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (m_nBackFramebuffer)
        gl.glDeleteFramebuffers(1, &m_nBackFramebuffer);
    if (m_nBackTexture)
        gl.glDeleteTextures(1, &m_nBackTexture);
    if (m_nDepthBuffer)
        gl.glDeleteRenderbuffers(1, &m_nDepthBuffer);
    m_nBackFramebuffer = 0;
    m_bWindowBackBuffer = false;
    m_nBackTexture = 0;
    m_nDepthBuffer = 0;
}

// Drops every pointer the device keeps to `resource`, compared as a plain address so that any kind
// of resource can be passed. Texture stages, the stream and the indices are emptied. A render
// target that is a level of the texture falls back to the back buffer with a whole-target
// viewport.
void CDevice::Forget(const void* resource)
{
    for (CTexture*& texture : m_Textures)
        if (texture == resource)
            texture = nullptr;
    if (m_Stream.buffer == resource)
        m_Stream = SStream();
    if (m_pIndices == resource)
        m_pIndices = nullptr;
    if (m_pTarget && m_pTarget->GetTexture() == resource)
    {
        m_pTarget = m_pBackSurface.get();
        m_Viewport = D3DVIEWPORT8{0, 0, TargetWidth(), TargetHeight(), 0.0f, 1.0f};
    }
}

HRESULT CDevice::TestCooperativeLevel()
{
    return Switches().cooperativeLevel;
}

UINT CDevice::GetAvailableTextureMem()
{
    return Switches().textureMemory;
}

HRESULT CDevice::GetDirect3D(IDirect3D8** direct3D)
{
    if (!direct3D)
        return D3DERR_INVALIDCALL;
    m_pDirect3D->AddRef();
    *direct3D = m_pDirect3D;
    return D3D_OK;
}

// The capabilities are built from the GL context's texture limit; the test switch can make the
// call fail.
HRESULT CDevice::GetDeviceCaps(D3DCAPS8* caps)
{
    if (!caps || Switches().caps.getDeviceCapsFails)
        return D3DERR_INVALIDCALL;
    *caps = CDirect3D::MakeCaps(m_nMaxTextureSize);
    return D3D_OK;
}

BOOL CDevice::ShowCursor(BOOL)
{
    // The device draws no cursor of its own: there never was one to show.
    return FALSE;
}

// The checks come in this order: a lost device, then live default-pool resources or back- and
// depth-buffer references, then the test's injected failures. Injected failures are used up only
// once the earlier checks pass, so a count of 2 fails two otherwise good Resets and lets the third
// proceed.
HRESULT CDevice::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    SSwitches& switches = Switches();
    if (!parameters)
        return D3DERR_INVALIDCALL;
    if (switches.cooperativeLevel == D3DERR_DEVICELOST)
        return D3DERR_DEVICELOST;
    // Like the real device: every default-pool resource and every reference to the back or
    // depth buffer must be gone.
    if (m_nDefaultResources > 0 || m_nImplicitReferences > 0)
        return D3DERR_INVALIDCALL;
    if (switches.resetFailures > 0)
    {
        --switches.resetFailures;
        return D3DERR_INVALIDCALL;
    }
    if (!MakeCurrent())
        return D3DERR_INVALIDCALL;
    // The previous parameters are kept so that either failure below can return to them. On
    // success, the filled-in sizes are written back to the caller's structure.
    const D3DPRESENT_PARAMETERS previous = m_Parameters;
    m_Parameters = *parameters;
    FillBackBufferSize(m_hWindow, m_Parameters);
    if (!ApplyDisplayMode())
    {
        m_Parameters = previous;
        return D3DERR_INVALIDCALL;
    }
    // The old back buffer goes only after the new display mode has been accepted, so a refused
    // mode leaves the device exactly as it was.
    DeleteBackBuffer();
    if (!CreateBackBuffer())
    {
        // A back buffer that cannot be made puts back the previous mode and a back buffer of the
        // previous size before failing.
        m_Parameters = previous;
        ApplyDisplayMode();
        CreateBackBuffer();
        return D3DERR_INVALIDCALL;
    }
    *parameters = m_Parameters;
    // Render states return to their defaults, as at creation, and a scene left open before Reset
    // is closed.
    SetDefaultStates();
    m_bInScene = false;
    switches.cooperativeLevel = D3D_OK;
    return D3D_OK;
}

HRESULT CDevice::Present(const RECT* source, const RECT* destination, HWND, const void*)
{
    if (Switches().cooperativeLevel != D3D_OK)
        return D3DERR_DEVICELOST;
    // Present is refused between BeginScene and EndScene.
    if (m_bInScene || !MakeCurrent())
        return D3DERR_INVALIDCALL;
    LeaveResizedWindow();
    const SGLFunctions& gl = GL();
    RECT client{0, 0, 0, 0};
    GetClientRect(m_hWindow, &client);
    // A client area with a zero side is treated as 1 so that the flip arithmetic below has a
    // height.
    const LONG width = std::max<LONG>(client.right - client.left, 1);
    const LONG height = std::max<LONG>(client.bottom - client.top, 1);
    const RECT whole{0, 0, LONG(m_Parameters.BackBufferWidth), LONG(m_Parameters.BackBufferHeight)};
    const RECT from = source ? *source : whole;
    const RECT to = destination ? *destination : RECT{0, 0, width, height};
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The window size and the two rectangles are recorded so that GetFrontBuffer can make this
    // present again. Before the first Present, m_nFrontWidth is 0 and GetFrontBuffer refuses.
    m_nFrontWidth = UINT(width);
    m_nFrontHeight = UINT(height);
    m_LastPresentSource = from;
    m_LastPresentDestination = to;
    if (m_bWindowBackBuffer)
    {
        // The picture is in the window already: shown as it is when it fills the window.
        if (SameRect(from, whole) && SameRect(to, whole) && width == whole.right && height == whole.bottom)
        {
            SwapBuffers(m_hDC);
            return D3D_OK;
        }
        // Otherwise it goes through the frame-buffer object as below, and back into the window
        // afterwards, which the present overwrites.
        BlitRects(0, whole, m_nBackFramebuffer, whole);
    }
    // The default source is the whole back buffer and the default destination the whole client
    // area.
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_nBackFramebuffer);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // What the destination leaves of the window is black.
    if (to.left > 0 || to.top > 0 || to.right < width || to.bottom < height)
    {
        // The clear runs only when the destination leaves part of the window uncovered. The
        // scissor was switched off above, so the clear covers the whole window.
        gl.glClearColor(0, 0, 0, 0);
        gl.glClear(GL_COLOR_BUFFER_BIT);
    }
    // One copy into the window, turned over on the way: the window's rows run from the bottom.
    const bool scaled = (from.right - from.left) != (to.right - to.left) || (from.bottom - from.top) != (to.bottom - to.top);
    // Destination rows are given as height - top to height - bottom, which turns the picture over
    // for the window. Example: a 640 x 480 back buffer in an 800 x 600 window blits to y 600 down
    // to 0 and is scaled, so linear filtering is used; equal sizes use nearest, so pixels are
    // copied exactly.
    gl.glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, height - to.top, to.right,
                         height - to.bottom, GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
    SwapBuffers(m_hDC);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The window's back buffer is restored from the frame-buffer object, since the present just
    // overwrote it.
    if (m_bWindowBackBuffer)
        BlitRects(m_nBackFramebuffer, whole, 0, whole);
    return D3D_OK;
}

HRESULT CDevice::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface)
{
    if (!surface || index != 0 || type != D3DBACKBUFFER_TYPE_MONO)
        return D3DERR_INVALIDCALL;
    // The caller owns the reference handed out and must release it.
    m_pBackSurface->AddRef();
    *surface = m_pBackSurface.get();
    return D3D_OK;
}

HRESULT CDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                               IDirect3DTexture8** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // The pool must be one of the three known ones. The byte-size check below is done in 64 bits,
    // so sides whose product would wrap 32 bits are refused instead.
    if (width == 0 || height == 0 || !IsTextureFormat(format) || pool > D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    if (GLint(width) > m_nMaxTextureSize || GLint(height) > m_nMaxTextureSize)
        return D3DERR_INVALIDCALL;
    // A level's size in bytes is kept in 32 bits (at most four bytes a pixel).
    if (uint64_t(width) * height * 4 > UINT32_MAX)
        return D3DERR_INVALIDCALL;
    // Render-target textures must be in the default pool and 32-bit, the formats CopyRects and
    // frame-buffer objects work with here.
    if ((usage & D3DUSAGE_RENDERTARGET) && (pool != D3DPOOL_DEFAULT || !Is32Bit(format)))
        return D3DERR_INVALIDCALL;
    // The full mip chain halves each side down to 1. Example: 256 x 64 gives 256x64, 128x32,
    // 64x16, 32x8, 16x4, 8x2, 4x1, 2x1 and 1x1, nine levels. A level count of 0, or one above the
    // chain, takes the whole chain.
    UINT chain = 1;
    for (UINT w = width, h = height; w > 1 || h > 1; w = std::max(w / 2, 1u), h = std::max(h / 2, 1u))
        ++chain;
    if (levels == 0 || levels > chain)
        levels = chain;
    if (!MakeCurrent())
        return D3DERR_INVALIDCALL;
    CTexture* created = new CTexture(this, width, height, levels, usage, format, pool);
    // A new object holds one reference, so Release here destroys the texture that failed to be
    // made.
    if (!created->Create())
    {
        created->Release();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    *texture = created;
    return D3D_OK;
}

HRESULT CDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer8** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    // Length 0 and unknown pools are refused; the vertex format is not checked here.
    if (length == 0 || pool > D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    *buffer = new CVertexBuffer(this, length, usage, fvf, pool);
    return D3D_OK;
}

HRESULT CDevice::CreateIndexBuffer(UINT length, DWORD, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer8** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    // Usage is ignored; only 16- and 32-bit index formats are accepted.
    if (length == 0 || pool > D3DPOOL_SYSTEMMEM || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    *buffer = new CIndexBuffer(this, length, format, pool);
    return D3D_OK;
}

HRESULT CDevice::CreateImageSurface(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    // Image surfaces live in memory only, so no context is needed. Formats without a known pixel
    // size, and sides over 16384, are refused.
    if (width == 0 || height == 0 || FormatBytesPerPixel(format) == 0 || width > 16384 || height > 16384)
        return D3DERR_INVALIDCALL;
    *surface = new CSurface(this, CSurface::KIND_IMAGE, nullptr, 0, width, height, format);
    return D3D_OK;
}

// Fills `rows`, with `pitch` bytes between rows, from the rectangle of a frame buffer. The row
// length is set as pitch / 4, and every caller passes width x 4.
void CDevice::ReadPixels(GLuint framebuffer, const RECT& rect, uint8_t* rows, int pitch)
{
    const SGLFunctions& gl = GL();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glPixelStorei(GL_PACK_ROW_LENGTH, pitch / 4);
    const LONG height = rect.bottom - rect.top;
    const RECT from = BlitRect(framebuffer, rect);
    // For the window, BlitRect has turned the rectangle over, and the lowest row is the smaller of
    // its two edges. Example: {0, 0, 640, 10} with a 480-high back buffer reads from row 470.
    gl.glReadPixels(from.left, std::min(from.top, from.bottom), rect.right - rect.left, height, GL_BGRA,
                    GL_UNSIGNED_BYTE, rows);
    gl.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // Rows read from the window arrive bottom row first, so they are swapped in place to run from
    // the top. With 5 rows, 0 swaps with 4 and 1 with 3, and row 2 stays.
    if (framebuffer == 0)
    {
        const size_t length = size_t(rect.right - rect.left) * 4;
        for (LONG row = 0; row < height / 2; ++row)
            std::swap_ranges(rows + size_t(row) * size_t(pitch), rows + size_t(row) * size_t(pitch) + length,
                             rows + size_t(height - 1 - row) * size_t(pitch));
    }
}

namespace
{
// A texture level copied from lets its memory go again (when its format allows).
void ReleaseSourceMemory(CSurface* source)
{
    if (source->GetKind() == CSurface::KIND_TEXTURE_LEVEL && !source->GetTexture()->IsRenderTarget())
        source->GetTexture()->ReleaseLevelMemory(source->GetLevel());
}
} // namespace

HRESULT CDevice::CopyRects(IDirect3DSurface8* sourceSurface, const RECT* rects, UINT count,
                           IDirect3DSurface8* destinationSurface, const POINT* points)
{
    CSurface* source = static_cast<CSurface*>(sourceSurface);
    CSurface* destination = static_cast<CSurface*>(destinationSurface);
    // Both surfaces must be distinct and 32-bit, and the context current. Depth surfaces can be
    // neither source nor destination.
    if (!source || !destination || source == destination || !Is32Bit(source->GetFormat()) ||
        !Is32Bit(destination->GetFormat()) || !MakeCurrent())
        return D3DERR_INVALIDCALL;
    if (source->GetKind() == CSurface::KIND_DEPTH || destination->GetKind() == CSurface::KIND_DEPTH)
        return D3DERR_INVALIDCALL;
    LeaveResizedWindow();
    const SGLFunctions& gl = GL();
    const RECT whole{0, 0, LONG(source->GetWidth()), LONG(source->GetHeight())};
    // With no rectangles, `count` is ignored and the whole source is copied to the same
    // coordinates, unless `points` says otherwise. A rectangle that fails its checks returns an
    // error, and earlier rectangles stay copied.
    const UINT pieces = rects ? count : 1;
    for (UINT i = 0; i < pieces; ++i)
    {
        const RECT from = rects ? rects[i] : whole;
        if (!InsideSurface(from, source->GetWidth(), source->GetHeight()))
            return D3DERR_INVALIDCALL;
        const int width = from.right - from.left;
        const int height = from.bottom - from.top;
        // The destination's edges are checked before they are added up, so that no point can wrap.
        const POINT at = points ? points[i] : POINT{from.left, from.top};
        // Example: at.x 0x7FFFFFF0 with a width of 32 sums to more than the destination's width in
        // 64 bits instead of wrapping to a negative LONG.
        if (at.x < 0 || at.y < 0 || uint64_t(at.x) + UINT(width) > destination->GetWidth() ||
            uint64_t(at.y) + UINT(height) > destination->GetHeight())
            return D3DERR_INVALIDCALL;
        const RECT to{at.x, at.y, at.x + width, at.y + height};

        // The source's pixels in memory, when it has them there.
        const uint8_t* memory = nullptr;
        int memoryPitch = 0;
        // Image surfaces and lockable texture levels have their pixels in memory, reached at width
        // x 4 bytes a row. Render targets and the back buffer have none, and are read through GL
        // below.
        if (source->GetKind() == CSurface::KIND_IMAGE)
        {
            memoryPitch = int(source->GetWidth()) * 4;
            memory = source->Memory().data() + size_t(from.top) * size_t(memoryPitch) + size_t(from.left) * 4;
        }
        else if (source->GetKind() == CSurface::KIND_TEXTURE_LEVEL && !source->GetTexture()->IsRenderTarget())
        {
            memoryPitch = int(source->GetWidth()) * 4;
            const uint8_t* level = source->GetTexture()->LevelMemory(source->GetLevel());
            if (!level)
                return D3DERR_OUTOFVIDEOMEMORY;
            memory = level + size_t(from.top) * size_t(memoryPitch) + size_t(from.left) * 4;
        }

        if (destination->GetKind() == CSurface::KIND_IMAGE ||
            (destination->GetKind() == CSurface::KIND_TEXTURE_LEVEL && !destination->GetTexture()->IsRenderTarget()))
        {
            // Memory destinations are filled row by row from memory, or through ReadPixels from a
            // frame buffer. A texture level is uploaded to GL afterwards so that drawing sees the
            // new pixels.
            const bool image = destination->GetKind() == CSurface::KIND_IMAGE;
            uint8_t* target =
                image ? destination->Memory().data() : destination->GetTexture()->LevelMemory(destination->GetLevel());
            if (!target)
                return D3DERR_OUTOFVIDEOMEMORY;
            const int pitch = int(destination->GetWidth()) * 4;
            uint8_t* into = target + size_t(to.top) * size_t(pitch) + size_t(to.left) * 4;
            if (memory)
            {
                for (int row = 0; row < height; ++row)
                    std::memcpy(into + size_t(row) * size_t(pitch), memory + size_t(row) * size_t(memoryPitch),
                                size_t(width) * 4);
            }
            else
            {
                ReadPixels(source->GetFramebuffer(), from, into, pitch);
            }
            if (!image)
                destination->GetTexture()->UploadLevel(destination->GetLevel());
            ReleaseSourceMemory(source);
            continue;
        }

        // Into a texture drawn into, or the back buffer.
        if (memory)
        {
            // Memory into a frame-buffer surface is written into its texture at to.top unchanged,
            // since these objects keep Direct3D's rows. The back buffer's texture is the one
            // behind its frame-buffer object.
            const GLuint texture = destination->GetKind() == CSurface::KIND_BACK_BUFFER
                                       ? m_nBackTexture
                                       : destination->GetTexture()->GetName();
            gl.glBindTexture(GL_TEXTURE_2D, texture);
            gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, memoryPitch / 4);
            gl.glTexSubImage2D(GL_TEXTURE_2D, GLint(destination->GetLevel()), to.left, to.top, width, height, GL_BGRA,
                               GL_UNSIGNED_BYTE, memory);
            gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            gl.glBindTexture(GL_TEXTURE_2D, 0);
            // The window's back buffer takes them from the frame-buffer object.
            if (destination->GetKind() == CSurface::KIND_BACK_BUFFER && m_bWindowBackBuffer)
                BlitRects(m_nBackFramebuffer, to, 0, to);
            ReleaseSourceMemory(source);
        }
        else
        {
            // Frame buffer to frame buffer; BlitRects turns the rows of either side that is the
            // window.
            BlitRects(source->GetFramebuffer(), from, destination->GetFramebuffer(), to);
        }
    }
    return D3D_OK;
}

// The scissor is switched off because it also cuts blits. Nearest filtering keeps unscaled copies
// exact, and frame buffer 0 is left bound.
void CDevice::BlitRects(GLuint sourceFramebuffer, const RECT& from, GLuint destinationFramebuffer, const RECT& to)
{
    const SGLFunctions& gl = GL();
    const RECT source = BlitRect(sourceFramebuffer, from);
    const RECT destination = BlitRect(destinationFramebuffer, to);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, sourceFramebuffer);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destinationFramebuffer);
    gl.glBlitFramebuffer(source.left, source.top, source.right, source.bottom, destination.left, destination.top,
                         destination.right, destination.bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

HRESULT CDevice::GetFrontBuffer(IDirect3DSurface8* destinationSurface)
{
    CSurface* destination = static_cast<CSurface*>(destinationSurface);
    // Requires an earlier Present and an A8R8G8B8 image surface at least as large as the window
    // was at that Present.
    if (!destination || destination->GetKind() != CSurface::KIND_IMAGE || destination->GetFormat() != D3DFMT_A8R8G8B8 ||
        m_nFrontWidth == 0 || destination->GetWidth() < m_nFrontWidth || destination->GetHeight() < m_nFrontHeight ||
        !MakeCurrent())
        return D3DERR_INVALIDCALL;
    // The window's front buffer cannot be read back: the last present is made again, from the back
    // buffer into a picture of the window's size, rows from the top.
    const SGLFunctions& gl = GL();
    GLuint texture = 0;
    GLuint framebuffer = 0;
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // On failure the temporary texture and frame-buffer object are deleted before returning.
    if (!CreateColourFramebuffer(texture, m_nFrontWidth, m_nFrontHeight, framebuffer))
    {
        gl.glDeleteFramebuffers(1, &framebuffer);
        gl.glDeleteTextures(1, &texture);
        return D3DERR_INVALIDCALL;
    }
    const RECT& from = m_LastPresentSource;
    const RECT& to = m_LastPresentDestination;
    const bool scaled = (from.right - from.left) != (to.right - to.left) || (from.bottom - from.top) != (to.bottom - to.top);
    // The window's back buffer is brought into the frame-buffer object first.
    LeaveResizedWindow();
    if (m_bWindowBackBuffer)
    {
        const RECT whole{0, 0, LONG(m_Parameters.BackBufferWidth), LONG(m_Parameters.BackBufferHeight)};
        BlitRects(0, whole, m_nBackFramebuffer, whole);
    }
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_nBackFramebuffer);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    // The same rectangles as the last Present, but without turning rows over, since the temporary
    // object keeps rows from the top. ReadPixels from an object then needs no swap.
    gl.glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom,
                         GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
    ReadPixels(framebuffer, RECT{0, 0, LONG(m_nFrontWidth), LONG(m_nFrontHeight)}, destination->Memory().data(),
               int(destination->GetWidth()) * 4);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    gl.glDeleteTextures(1, &texture);
    return D3D_OK;
}

HRESULT CDevice::SetRenderTarget(IDirect3DSurface8* targetSurface, IDirect3DSurface8* depthSurface)
{
    CSurface* target = static_cast<CSurface*>(targetSurface);
    CSurface* depth = static_cast<CSurface*>(depthSurface);
    if (target && !IsFramebufferSurface(target))
        return D3DERR_INVALIDCALL;
    // A depth surface is accepted only if it is the device's automatic one, and only when the
    // target given is the back buffer or no target is given.
    if (depth && (depth != m_pDepthSurface.get() || (target && target != m_pBackSurface.get())))
        return D3DERR_INVALIDCALL;
    if (target)
        m_pTarget = target;
    // A null target keeps the current one, while a null depth detaches depth. The viewport always
    // returns to the whole target.
    m_pDepth = depth;
    m_Viewport = D3DVIEWPORT8{0, 0, TargetWidth(), TargetHeight(), 0.0f, 1.0f};
    return D3D_OK;
}

HRESULT CDevice::GetRenderTarget(IDirect3DSurface8** target)
{
    if (!target)
        return D3DERR_INVALIDCALL;
    // The caller owns the reference handed out and must release it.
    m_pTarget->AddRef();
    *target = m_pTarget;
    return D3D_OK;
}

HRESULT CDevice::GetDepthStencilSurface(IDirect3DSurface8** depth)
{
    if (!depth)
        return D3DERR_INVALIDCALL;
    *depth = nullptr;
    // Without a depth surface, the out pointer is left null and D3DERR_NOTFOUND is returned.
    if (!m_pDepth)
        return D3DERR_NOTFOUND;
    m_pDepth->AddRef();
    *depth = m_pDepth;
    return D3D_OK;
}

HRESULT CDevice::BeginScene()
{
    if (Switches().cooperativeLevel != D3D_OK)
        return D3DERR_DEVICELOST;
    // Scenes do not nest.
    if (m_bInScene)
        return D3DERR_INVALIDCALL;
    m_bInScene = true;
    return D3D_OK;
}

HRESULT CDevice::EndScene()
{
    if (!m_bInScene)
        return D3DERR_INVALIDCALL;
    m_bInScene = false;
    // The scene ends even when the context cannot be made current; the flush only hands queued GL
    // work to the driver.
    if (MakeCurrent())
        GL().glFlush();
    return D3D_OK;
}

UINT CDevice::TargetWidth() const
{
    return m_pTarget ? m_pTarget->GetWidth() : m_Parameters.BackBufferWidth;
}

UINT CDevice::TargetHeight() const
{
    return m_pTarget ? m_pTarget->GetHeight() : m_Parameters.BackBufferHeight;
}

void CDevice::BindTarget()
{
    LeaveResizedWindow();
    const SGLFunctions& gl = GL();
    // With no target set, this binds the back buffer's frame buffer. LeaveResizedWindow runs
    // first, so a resized window is never drawn into with the old orientation.
    const GLuint framebuffer = m_pTarget ? m_pTarget->GetFramebuffer() : GetBackBufferFramebuffer();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // The window's rows run from the bottom: drawn into it, clip space is turned over so that the
    // picture stands as in a frame-buffer object (the same pixels, edges and winding).
    if (m_bWindowBackBuffer)
        gl.glClipControl(framebuffer == 0 ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
}

void CDevice::ApplyViewportAndScissor()
{
    const SGLFunctions& gl = GL();
    // The scissor equals the viewport, which cuts Clear and drawing to it. Example: Y 10 and
    // height 100 in a 480-high window give row 370; in a frame-buffer object they give row 10.
    const GLint row = TargetRow(LONG(m_Viewport.Y), LONG(m_Viewport.Height));
    gl.glViewport(GLint(m_Viewport.X), row, GLsizei(m_Viewport.Width), GLsizei(m_Viewport.Height));
    gl.glEnable(GL_SCISSOR_TEST);
    gl.glScissor(GLint(m_Viewport.X), row, GLsizei(m_Viewport.Width), GLsizei(m_Viewport.Height));
}

HRESULT CDevice::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
    if ((flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0 || (count > 0 && !rects))
        return D3DERR_INVALIDCALL;
    // Depth or stencil can be cleared only with a depth surface attached.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_pDepth)
        return D3DERR_INVALIDCALL;
    if (!MakeCurrent())
        return D3DERR_INVALIDCALL;
    const SGLFunctions& gl = GL();
    BindTarget();
    ApplyViewportAndScissor();
    // Write masks are opened because glClear honours them. Render states set them again before
    // drawing.
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glDepthMask(GL_TRUE);
    gl.glStencilMask(~0u);
    // D3DCOLOR holds alpha, red, green and blue from the top byte down. Example: 0x80FF0000 clears
    // to red 1, green 0, blue 0 and alpha 128 / 255.
    gl.glClearColor(float((colour >> 16) & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                    float(colour & 0xFF) / 255.0f, float(colour >> 24) / 255.0f);
    // Depth is clamped into 0 to 1.
    gl.glClearDepth(double(std::clamp(z, 0.0f, 1.0f)));
    gl.glClearStencil(GLint(stencil));
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET)
        mask |= GL_COLOR_BUFFER_BIT;
    if (flags & D3DCLEAR_ZBUFFER)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (flags & D3DCLEAR_STENCIL)
        mask |= GL_STENCIL_BUFFER_BIT;
    // Without rectangles, the scissor already set to the viewport limits the clear.
    if (count == 0)
    {
        gl.glClear(mask);
        return D3D_OK;
    }
    // Each rectangle cut to the viewport.
    for (DWORD i = 0; i < count; ++i)
    {
        const LONG left = std::max<LONG>(rects[i].left, LONG(m_Viewport.X));
        const LONG top = std::max<LONG>(rects[i].top, LONG(m_Viewport.Y));
        const LONG right = std::min<LONG>(rects[i].right, LONG(m_Viewport.X + m_Viewport.Width));
        const LONG bottom = std::min<LONG>(rects[i].bottom, LONG(m_Viewport.Y + m_Viewport.Height));
        // A rectangle left empty after cutting to the viewport is skipped, not refused.
        if (left >= right || top >= bottom)
            continue;
        gl.glScissor(left, TargetRow(top, bottom - top), right - left, bottom - top);
        gl.glClear(mask);
    }
    return D3D_OK;
}

HRESULT CDevice::SetViewport(const D3DVIEWPORT8* viewport)
{
    // Both sides must be non-zero, and the viewport must lie inside the current target. The edges
    // are summed in 64 bits so that an X near 2^32 cannot wrap. MinZ may not exceed MaxZ. Example:
    // with a 640-wide target, X 600 and width 50 are refused.
    if (!viewport || viewport->Width == 0 || viewport->Height == 0 ||
        uint64_t(viewport->X) + viewport->Width > TargetWidth() ||
        uint64_t(viewport->Y) + viewport->Height > TargetHeight() || viewport->MinZ > viewport->MaxZ)
        return D3DERR_INVALIDCALL;
    m_Viewport = *viewport;
    return D3D_OK;
}

HRESULT CDevice::GetViewport(D3DVIEWPORT8* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = m_Viewport;
    return D3D_OK;
}

} // namespace D3D8
} // namespace Platform
