// The Direct3D 8 driver's device: window class and window, device creation with its logs and
// checks, the quad index buffer, the frame calls, the recovery from a lost device, the video-mode
// change and the shutdown. States and drawing are in Graphics_D3D8States.cpp.
#include "engine/graphics/d3d8/Graphics_D3D8.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/ApplicationEvents.h"
#include "engine/graphics/DriverSteps.h"
#include "engine/graphics/Window.h"
#include "platform/kernel/Modules.h"
#include "platform/kernel/SystemInfo.h"

#include <algorithm>
#include <cstring>

namespace Engine
{
namespace Graphics
{

namespace
{
// Hooks shared by every driver instance. When a hook is set it takes the place of the direct
// LoadLibrary, GetProcAddress and FreeLibrary path below.
SDirect3D8Library s_Library;
// Module handle, loaded only when no load hook is set and kept for the whole process until
// UnloadDriver frees it.
HMODULE s_hOwnLibrary = nullptr;
// Timer reading at the first frame the device was seen lost; zero means not lost. gBeginScene
// shifts the timer by the lost time once a scene begins again, then clears it.
int64_t s_nDeviceLostTime = 0;

typedef IDirect3D8* (*Direct3DCreate8Function)(UINT sdkVersion);

// Picks the back-buffer format. A windowed device always uses the desktop format. In full screen,
// any request for alpha bits gives X8R8G8B8. Otherwise 16 colour bits or fewer give R5G6B5 and
// more give X8R8G8B8; for example 16 gives R5G6B5, and 24 or 32 give X8R8G8B8.
D3DFORMAT BackBufferFormatOf(const CGraphics::CParams& params, D3DFORMAT desktop)
{
    if (!params.m_bFullScreen)
        return desktop;
    if (params.m_nAlphaBits != 0)
        return D3DFMT_X8R8G8B8;
    return params.m_nColorBits <= 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
}
} // namespace

void SetDirect3D8Library(const SDirect3D8Library& library)
{
    s_Library = library;
}

// Without a name hook, S_OK gives "S_OK" and every other result gives "Unknown HRESULT".
const char* D3D8ResultName(HRESULT result)
{
    if (s_Library.m_pResultName)
        return s_Library.m_pResultName(result);
    return result == S_OK ? "S_OK" : "Unknown HRESULT";
}

CGraphics* CreateGraphics_D3D8(CWindow* window)
{
    return new CGraphics_D3D8(window);
}

CGraphics_D3D8::CGraphics_D3D8(CWindow* window)
    : CGraphics(window), m_pD3D(nullptr), m_pDevice(nullptr), m_DesktopMode{}, m_PresentParameters{},
      m_pQuadIndices(nullptr), m_nQuadCapacity(0), m_bLibraryLoaded(false)
{
    // The default target is made before any device exists. CreateDevice later hands it the back
    // buffer and depth surface through CreateDefault.
    m_ClearColor = CColor(0.0f, 0.0f, 0.0f, 0.0f);
    m_pDefaultTarget = new CRenderTarget_D3D8(this);
    m_pCurrentTarget = m_pDefaultTarget;
}

// Device objects are released before the device that owns their resources. The targets are dropped
// next, and the library is unloaded last, after nothing from it is still in use.
CGraphics_D3D8::~CGraphics_D3D8()
{
    DetachFromWindow();
    if (m_pDevice)
    {
        m_DeviceObjects.ReleaseAll();
        ReleaseDevice();
    }
    m_pCurrentTarget.Reset();
    m_pDefaultTarget.Reset();
    if (m_bLibraryLoaded)
        UnloadDriver();
}

// The unnamed flags are ignored. The cursor is loaded even when it is hidden and is only set when
// shown.
void CGraphics_D3D8::SetCursorShape(bool show, bool, int cursorId, bool)
{
    HCURSOR cursor = LoadCursorForId(cursorId);
    ShowCursorState(show);
    if (show)
        SetCursor(cursor);
}

int64_t CGraphics_D3D8::GetDeviceLostTime()
{
    return s_nDeviceLostTime;
}

// Returns false when there is no device or the query fails; the contents of caps are not to be
// relied on then.
bool CGraphics_D3D8::GetDeviceCaps(D3DCAPS8& caps) const
{
    return m_pDevice && SUCCEEDED(m_pDevice->GetDeviceCaps(&caps));
}

// With no application the reading is 0, so every elapsed difference and timer shift comes out as
// 0.
int64_t CGraphics_D3D8::ReadTimer() const
{
    const IApplicationEvents* application = GetApplication();
    return application ? application->GetTimerMicroseconds() : 0;
}

void CGraphics_D3D8::ShiftTimer(int64_t microseconds)
{
    if (IApplicationEvents* application = GetApplication())
        application->ShiftTimer(microseconds);
}

// ---------------------------------------------------------------------------------------------
// The library

bool CGraphics_D3D8::LoadDriver()
{
    // Repeated calls are cheap: a loaded library returns at once and is not loaded twice.
    if (m_bLibraryLoaded)
        return true;
    if (s_Library.m_pLoad)
        m_bLibraryLoaded = s_Library.m_pLoad();
    else
    {
        // The handle is process-wide, so a second driver instance reuses it rather than loading
        // the DLL again.
        if (!s_hOwnLibrary)
            s_hOwnLibrary = LoadLibraryA("d3d8.dll");
        m_bLibraryLoaded = s_hOwnLibrary != nullptr;
        if (!m_bLibraryLoaded)
            CLog::GetInstance().WriteLine("LoadLibrary(\"d3d8.dll\") : FAILED");
    }
    return m_bLibraryLoaded;
}

void CGraphics_D3D8::UnloadDriver()
{
    if (!m_bLibraryLoaded)
        return;
    // The flag is cleared first so that a second UnloadDriver returns at once even if the unload
    // hook or FreeLibrary misbehaves.
    m_bLibraryLoaded = false;
    if (s_Library.m_pUnload)
        s_Library.m_pUnload();
    else if (s_hOwnLibrary)
    {
        FreeLibrary(s_hOwnLibrary);
        s_hOwnLibrary = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Creation

ATOM CGraphics_D3D8::RegisterWindowClass()
{
    return RegisterDriverWindowClass(*m_pWindow, WINDOW_CLASS_NAME, &CGraphics_D3D8::WindowProc, m_hDefaultCursor);
}

bool CGraphics_D3D8::Create(const char* title, const CParams* params)
{
    // Requires both a window and parameters. The library is loaded lazily here if it was not
    // loaded earlier.
    if (!m_pWindow || !params)
        return false;
    if (!m_bLibraryLoaded && !LoadDriver())
        return false;
    RegisterWindowClass();
    // The parameters are copied before the window and device are made, because CreateDevice reads
    // and may adjust m_Params.
    m_Params = *params;
    HWND window = CreateDriverWindow(WINDOW_CLASS_NAME, title);
    if (!window)
        return false;
    {
        CScopedLogSection section("Initializing Direct3D8");
        m_bDeviceReady = CreateDevice(window);
    }
    // The window object is stored whether or not the device was made, so the window procedure can
    // route messages to this instance either way.
    StoreDriverWindowObject(window, this);
    if (m_bDeviceReady)
    {
        CallApplicationCreateHook();
        UpdateCursor();
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
    }
    // Succeeds only when the window has a handle and the device is ready. A failed device still
    // leaves the window created.
    return m_pWindow->GetHandle() != nullptr && m_bDeviceReady;
}

D3DPRESENT_PARAMETERS CGraphics_D3D8::MakePresentParameters(const CParams& params, D3DFORMAT desktopFormat)
{
    D3DPRESENT_PARAMETERS present{};
    // The back buffer uses the presentation size, not m_nWidth and m_nHeight; gFlipBuffers copies
    // between the two when pillarboxed.
    present.BackBufferWidth = UINT(params.m_nPresentationWidth);
    present.BackBufferHeight = UINT(params.m_nPresentationHeight);
    present.BackBufferCount = 1;
    present.Windowed = params.m_bFullScreen ? FALSE : TRUE;
    // Present with source and destination rectangles, as gFlipBuffers uses when pillarboxed, is
    // only allowed with the COPY swap effect in Direct3D 8.
    present.SwapEffect = params.m_bPillarBoxed ? D3DSWAPEFFECT_COPY : D3DSWAPEFFECT_DISCARD;
    present.BackBufferFormat = BackBufferFormatOf(params, desktopFormat);
    // Any stencil bits give D24S8 whatever the depth bits are. Otherwise 16 depth bits give D16
    // and any other nonzero depth, such as 24 or 32, gives D24X8. With no depth and no stencil
    // bits, no depth buffer is made.
    if (params.m_nDepthBits != 0 || params.m_nStencilBits != 0)
    {
        present.EnableAutoDepthStencil = TRUE;
        if (params.m_nStencilBits != 0)
            present.AutoDepthStencilFormat = D3DFMT_D24S8;
        else
            present.AutoDepthStencilFormat = params.m_nDepthBits == 16 ? D3DFMT_D16 : D3DFMT_D24X8;
    }
    // Only a full-screen device without vertical sync presents immediately. Every other case uses
    // 0, the default interval, which is the only value Direct3D 8 allows for a windowed device.
    present.FullScreen_PresentationInterval =
        params.m_bFullScreen && !params.m_bVerticalSync ? D3DPRESENT_INTERVAL_IMMEDIATE : 0;
    return present;
}

void CGraphics_D3D8::FillPresentParameters()
{
    m_PresentParameters = MakePresentParameters(m_Params, m_DesktopMode.Format);
}

bool CGraphics_D3D8::CreateDevice(HWND window)
{
    CLog& log = CLog::GetInstance();
    log.Write("CGraphics_D3D8::Direct3DCreate8() : ");
    // The Direct3DCreate8 entry comes from the hook or from the module loaded in LoadDriver. If
    // neither gives one, creation fails.
    FARPROC entry = s_Library.m_pGetCreate ? s_Library.m_pGetCreate()
                                           : (s_hOwnLibrary ? GetProcAddress(s_hOwnLibrary, "Direct3DCreate8") : nullptr);
    auto create = reinterpret_cast<Direct3DCreate8Function>(entry);
    m_pD3D = create ? create(D3D_SDK_VERSION) : nullptr;
    if (!m_pD3D)
    {
        log.AppendLine("FAILED");
        return false;
    }
    log.AppendLine("OK");
    // The desktop mode is read before the present parameters are filled, because a windowed back
    // buffer takes its format.
    m_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &m_DesktopMode);

    D3DCAPS8 caps{};
    if (SUCCEEDED(m_pD3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps)))
    {
        {
            CScopedLogSection section("Device Caps");
            log.WriteLine("DevCaps : 0x%08x", caps.DevCaps);
            log.WriteLine("RasterCaps : 0x%08x", caps.RasterCaps);
            log.WriteLine("MaxTextureWidth : %d", int(caps.MaxTextureWidth));
            log.WriteLine("MaxTextureHeight : %d", int(caps.MaxTextureHeight));
            log.WriteLine("MaxTextureRepeat : %d", int(caps.MaxTextureRepeat));
        }
        // A device that cannot render windowed forces full screen. The mode and window style are
        // then adjusted before the present parameters are built from them.
        m_Params.m_bForceFullScreen = (caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED) == 0;
        if (m_Params.m_bForceFullScreen && !m_Params.m_bFullScreen)
        {
            AdjustVideoMode(m_Params);
            ApplyWindowStyle(m_Params, window);
        }
    }

    FillPresentParameters();
    // Hardware vertex processing is tried first. On failure the same parameters are retried with
    // software vertex processing, and only the final result is logged.
    HRESULT result = m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                          D3DCREATE_HARDWARE_VERTEXPROCESSING, &m_PresentParameters, &m_pDevice);
    if (FAILED(result))
    {
        log.WriteLine("CGraphics_D3D8::CreateDevice() : [HARDWARE_VERTEXPROCESSING] : %s", D3D8ResultName(result));
        result = m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                      &m_PresentParameters, &m_pDevice);
    }
    log.WriteLine("CGraphics_D3D8::CreateDevice() : %s", D3D8ResultName(result));
    if (FAILED(result))
    {
        // On failure the Direct3D object is released too, so a later Create starts from nothing.
        m_pDevice = nullptr;
        m_pD3D->Release();
        m_pD3D = nullptr;
        return false;
    }

    {
        // Measured through DirectDraw by the application's query.
        CScopedLogSection section("Video memory determination");
        // Both values stay at the unknown marker, and nothing is reported, when there is no query
        // or it fails.
        DWORD total = VIDEO_MEMORY_UNKNOWN;
        DWORD free = VIDEO_MEMORY_UNKNOWN;
        const VideoMemoryQuery query = GetVideoMemoryQuery();
        if (query && query(total, free))
        {
            ReportTotalVideoMemory(total);
            ReportFreeVideoMemory(free);
            log.WriteLine("Total Video Memory (local) : %d", int(total));
            log.WriteLine("Free Video Memory (local) : %d", int(free));
        }
    }

    {
        CScopedLogSection section("Device Info");
        OSVERSIONINFOA version{};
        version.dwOSVersionInfoSize = sizeof(version);
        GetVersionExA(&version);
        // The adapter identifier is only logged on Windows versions 5.1 and later.
        if (version.dwMajorVersion >= 6 || (version.dwMajorVersion == 5 && version.dwMinorVersion > 0))
        {
            D3DADAPTER_IDENTIFIER8 identifier{};
            if (SUCCEEDED(m_pD3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, D3DENUM_NO_WHQL_LEVEL, &identifier)))
            {
                CScopedLogSection adapter("Adapter Identifier");
                log.WriteLine("Description : %s", identifier.Description);
                log.WriteLine("VendorId : 0x%08x", identifier.VendorId);
                log.WriteLine("Driver : %s", identifier.Driver);
                log.WriteLine("DriverVersion : 0x%08x%08x", DWORD(identifier.DriverVersion.HighPart),
                              identifier.DriverVersion.LowPart);
                log.WriteLine("Revision : %d", int(identifier.Revision));
                log.WriteLine("DeviceId : 0x%08x", identifier.DeviceId);
                log.WriteLine("DeviceIdentifier : 0x%08x", identifier.DeviceIdentifier.Data1);
                log.WriteLine("SubSysId : 0x%08x", identifier.SubSysId);
                log.WriteLine("WHQLLevel : %d", int(identifier.WHQLLevel));
            }
        }
        log.WriteLine("Available Texture Memory : %d", int(m_pDevice->GetAvailableTextureMem()));
    }

    ClearTextureFormats();
    // Each candidate format is kept only if the adapter accepts it as a texture alongside the
    // current back-buffer format. DXT1 is recorded as 4 bits per pixel and the other DXT variants
    // as 8.
    auto addCompressed = [this](D3DFORMAT format, int variant) {
        if (FAILED(m_pD3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_PresentParameters.BackBufferFormat,
                                             0, D3DRTYPE_TEXTURE, format)))
            return;
        CPixelFormat pixelFormat;
        pixelFormat.m_nCompression = PIXEL_COMPRESSION_DXT;
        pixelFormat.m_nDXTVariant = variant;
        pixelFormat.m_nBitsPerPixel = variant == 0 ? 4 : 8;
        AddTextureFormat(new CTextureFormat_D3D8(pixelFormat, format));
    };
    auto add = [this](D3DFORMAT format, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, int bits) {
        if (FAILED(m_pD3D->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_PresentParameters.BackBufferFormat,
                                             0, D3DRTYPE_TEXTURE, format)))
            return;
        CPixelFormat pixelFormat;
        pixelFormat.FromMasks(red, green, blue, alpha);
        pixelFormat.m_nBitsPerPixel = bits;
        AddTextureFormat(new CTextureFormat_D3D8(pixelFormat, format));
    };
    addCompressed(D3DFMT_DXT1, 0);
    addCompressed(D3DFMT_DXT2, 1);
    addCompressed(D3DFMT_DXT3, 2);
    addCompressed(D3DFMT_DXT4, 3);
    addCompressed(D3DFMT_DXT5, 4);
    // The masks give each channel's bits, for example A4R4G4B4 with red in 0xF00 and alpha in
    // 0xF000.
    add(D3DFMT_A4R4G4B4, 0xF00, 0xF0, 0xF, 0xF000, 16);
    add(D3DFMT_A8R8G8B8, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 32);
    add(D3DFMT_X8R8G8B8, 0xFF0000, 0xFF00, 0xFF, 0, 32);
    add(D3DFMT_R8G8B8, 0xFF0000, 0xFF00, 0xFF, 0, 24);
    add(D3DFMT_R5G6B5, 0xF800, 0x7E0, 0x1F, 0, 16);
    add(D3DFMT_A1R5G5B5, 0x7C00, 0x3E0, 0x1F, 0x8000, 16);
    LogTextureFormats();

    // A failed driver check or device test releases both the device and the Direct3D object, and
    // the default target is never attached.
    if (IsHardware() && !CheckDriver())
    {
        ReleaseDevice();
        return false;
    }
    // The quad index buffer and default states must exist before TestD3D exercises the device
    // objects.
    EnsureQuadIndexBuffer();
    SetDefaultRenderStates();
    if (!TestD3D())
    {
        ReleaseDevice();
        return false;
    }
    // The default target takes its surfaces only after every test has passed.
    m_pDefaultTarget->CreateDefault();
    if (m_Params.m_bFullScreen && m_Params.m_bPillarBoxed)
        ClearBothBuffersBlack();
    return true;
}

void CGraphics_D3D8::ClearBothBuffersBlack()
{
    // Clears and presents twice, so that both buffers of the swap chain start black.
    for (int i = 0; i < 2; ++i)
    {
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        m_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
    }
}

// Every failed requirement throws a CException, which is caught here, logged, and turned into a
// false result.
bool CGraphics_D3D8::CheckDriver()
{
    CScopedLogSection section("CGraphics_D3D8::CheckDriver");
    try
    {
        CheckFreeVideoMemory(m_pVideoMemory, m_nMinimumFreeVideoMemory);
        D3DCAPS8 caps{};
        if (SUCCEEDED(m_pDevice->GetDeviceCaps(&caps)))
        {
            // Each entry names one capability bit that must be present and the text to log when it
            // is missing.
            const struct
            {
                DWORD caps;
                DWORD bit;
                const char* text;
            } checks[] = {
                {caps.SrcBlendCaps, D3DPBLENDCAPS_ZERO, "Checking for SrcBlendCaps : ZERO : FAILED"},
                {caps.SrcBlendCaps, D3DPBLENDCAPS_ONE, "Checking for SrcBlendCaps : ONE : FAILED"},
                {caps.SrcBlendCaps, D3DPBLENDCAPS_SRCALPHA, "Checking for SrcBlendCaps : SRCALPHA : FAILED"},
                {caps.DestBlendCaps, D3DPBLENDCAPS_ZERO, "Checking for DestBlendCaps : ZERO : FAILED"},
                {caps.DestBlendCaps, D3DPBLENDCAPS_ONE, "Checking for DestBlendCaps : ONE : FAILED"},
                {caps.DestBlendCaps, D3DPBLENDCAPS_INVSRCALPHA, "Checking for DestBlendCaps : INVSRCALPHA : FAILED"},
                {caps.TextureOpCaps, D3DTEXOPCAPS_MODULATE, "Checking for TextureOpCaps : MODULATE : FAILED"},
            };
            for (const auto& check : checks)
                if ((check.caps & check.bit) == 0)
                    throw CException("%s", check.text);
        }
        CheckTextureFormatsAvailable(*this);
        CheckAlphaTextureFormat(*this);
    }
    catch (const CException& failure)
    {
        CLog::GetInstance().WriteLine("%s", failure.GetMessage().GetString());
        return false;
    }
    return true;
}

bool CGraphics_D3D8::TestD3D()
{
    return TestDeviceObjects(*this, "CGraphics_D3D8::TestD3D()", "TestD3D()");
}

void CGraphics_D3D8::EnsureQuadIndexBuffer()
{
    // Grows the capacity by doubling from the current value (or from 1) until it reaches
    // QUAD_CAPACITY; for example, a QUAD_CAPACITY of 1000 starting from 0 ends at 1024. A buffer
    // that is large enough is kept as it is.
    if (m_nQuadCapacity >= QUAD_CAPACITY && m_pQuadIndices)
        return;
    int capacity = m_nQuadCapacity == 0 ? 1 : m_nQuadCapacity;
    while (capacity < QUAD_CAPACITY)
        capacity *= 2;
    m_nQuadCapacity = capacity;
    ReleaseQuadIndices();
    ResizeQuadIndexBuffer();
}

void CGraphics_D3D8::ReleaseQuadIndices()
{
    if (m_pQuadIndices)
    {
        m_pQuadIndices->Release();
        m_pQuadIndices = nullptr;
    }
}

void CGraphics_D3D8::ResizeQuadIndexBuffer()
{
    ReleaseQuadIndices();
    // Each quad needs six 16-bit indices, which is 12 bytes. The buffer lives in the default pool,
    // so it must be released before every Reset and made again afterwards.
    const UINT bytes = UINT(m_nQuadCapacity) * 12;
    if (!m_pDevice ||
        FAILED(m_pDevice->CreateIndexBuffer(bytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &m_pQuadIndices)))
    {
        m_pQuadIndices = nullptr;
        throw CException("CGraphics_D3D8::ResizeQuadIndexBuffer() : FAILED");
    }
    BYTE* data = nullptr;
    if (FAILED(m_pQuadIndices->Lock(0, bytes, &data, 0)))
        throw CException("CGraphics_D3D8::ResizeQuadIndexBuffer() : Lock(...) : FAILED");
    uint16_t* indices = reinterpret_cast<uint16_t*>(data);
    for (int quad = 0; quad < m_nQuadCapacity; ++quad)
    {
        // Each quad's four vertices form the triangles (0,2,3) and (0,1,2) relative to its first
        // vertex; for example, quad 1 gives 4,6,7,4,5,6.
        const uint16_t first = uint16_t(quad * 4);
        uint16_t* six = indices + quad * 6;
        six[0] = first;
        six[1] = uint16_t(first + 2);
        six[2] = uint16_t(first + 3);
        six[3] = first;
        six[4] = uint16_t(first + 1);
        six[5] = uint16_t(first + 2);
    }
    m_pQuadIndices->Unlock();
}

// ---------------------------------------------------------------------------------------------
// Frames

void CGraphics_D3D8::gClear(int flags)
{
    // The clear colour is recorded before the flags are masked. Only the colour, depth and stencil
    // bits are then passed to Clear as they are.
    ClearRecordedColor(flags);
    flags &= CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL;
    if (flags == 0 || !m_pDevice)
        return;
    // Quantised as every driver quantises the clear colour, then in D3DCOLOR's order.
    const DWORD packed = m_ClearColor.PackRGBA();
    // Swaps the lowest and third bytes of the packed colour and keeps the other two; for example,
    // 0x11223344 becomes 0x11443322.
    const D3DCOLOR colour = (packed & 0xFF00FF00u) | ((packed & 0xFF) << 16) | ((packed >> 16) & 0xFF);
    if (FAILED(m_pDevice->Clear(0, nullptr, DWORD(flags), colour, 1.0f, 0)))
        throw CException("CGraphics_D3D8::gClear(...) : FAILED");
}

// Objects are restored in two passes: with argument 1 before the quad index buffer, state cache,
// default states and textures, and with argument 0 after them.
void CGraphics_D3D8::RestoreAfterReset(int64_t start)
{
    m_bThreeRecordedFrames = m_Params.m_bFullScreen;
    BeginDirtyFrame();
    m_bFrameEnded = false;
    if (m_Params.m_bFullScreen && m_Params.m_bPillarBoxed)
        ClearBothBuffersBlack();
    m_DeviceObjects.RestoreAll(1);
    ResizeQuadIndexBuffer();
    ResetStateCache(true);
    SetDefaultRenderStates();
    ReloadTextures();
    m_DeviceObjects.RestoreAll(0);
    // The timer is moved forward by the time the reset took, so the pause is not counted as
    // elapsed time.
    ShiftTimer(ReadTimer() - start);
}

bool CGraphics_D3D8::gBeginScene()
{
    if (!m_pDevice)
        return false;
    const int64_t start = ReadTimer();
    const HRESULT level = m_pDevice->TestCooperativeLevel();
    // While the device is lost, no scene begins and only the first lost frame's time is kept.
    if (level == D3DERR_DEVICELOST)
    {
        if (s_nDeviceLostTime == 0)
            s_nDeviceLostTime = start;
        return false;
    }
    if (level == D3DERR_DEVICENOTRESET)
    {
        const int64_t resetStart = ReadTimer();
        // Default-pool resources must be released before Reset can succeed.
        m_DeviceObjects.ReleaseAll();
        ReleaseQuadIndices();
        // A windowed device follows the desktop format, which may have changed while the device
        // was lost, and the list of video modes is enumerated again.
        if (!m_Params.m_bFullScreen)
        {
            m_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &m_DesktopMode);
            m_PresentParameters.BackBufferFormat = m_DesktopMode.Format;
            m_VideoModes.clear();
            EnumVideoModes();
        }
        const HRESULT result = m_pDevice->Reset(&m_PresentParameters);
        // A failed Reset is not retried here; it throws.
        if (FAILED(result))
            throw CException("CGraphics_D3D8::gBeginScene() : Reset(...) : FAILED : %s", D3D8ResultName(result));
        UpdateCursor();
        RestoreAfterReset(resetStart);
    }
    if (SUCCEEDED(m_pDevice->BeginScene()))
    {
        // The whole time the device was lost is removed from the timer once a scene finally
        // begins.
        if (s_nDeviceLostTime != 0)
        {
            ShiftTimer(ReadTimer() - s_nDeviceLostTime);
            s_nDeviceLostTime = 0;
        }
        // Pillarboxed full screen clears the whole target every frame, before any viewport is
        // applied.
        if (m_Params.m_bFullScreen && m_Params.m_bPillarBoxed)
            m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        return true;
    }
    // A failed BeginScene counts as the start of a loss if none is recorded yet.
    if (s_nDeviceLostTime == 0)
        s_nDeviceLostTime = start;
    return false;
}

void CGraphics_D3D8::gEndScene()
{
    if (m_pDevice)
        m_pDevice->EndScene();
    // The flag is set even without a device; gFlipBuffers presents only after a frame has ended.
    m_bFrameEnded = true;
}

void CGraphics_D3D8::gFlipBuffers()
{
    if (!m_bFrameEnded || !m_pDevice)
        return;
    if (m_Params.m_bPillarBoxed)
    {
        // Copies the rendered area from the top-left of the back buffer into the viewport
        // rectangle of the window.
        const RECT source{0, 0, m_Params.m_nWidth, m_Params.m_nHeight};
        const RECT destination{m_Params.m_Viewport.left, m_Params.m_Viewport.top, m_Params.m_Viewport.right,
                               m_Params.m_Viewport.bottom};
        m_pDevice->Present(&source, &destination, nullptr, nullptr);
    }
    else
    {
        m_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
    }
}

bool CGraphics_D3D8::ChangeVideoMode(CParams params)
{
    HWND window = m_pWindow ? m_pWindow->GetHandle() : nullptr;
    if (!window || !m_pDevice)
        return false;
    bool result = true;
    const bool wasWindowed = !m_Params.m_bFullScreen;
    // Works on a copy of the parameters, so the caller's values stay unchanged and the adjusted
    // ones become m_Params only after the objects are released.
    AdjustVideoMode(params);
    const int64_t start = ReadTimer();
    m_DeviceObjects.ReleaseAll();
    ReleaseQuadIndices();
    const CParams previous = m_Params;
    m_Params = params;
    ApplyWindowStyle(m_Params, window);
    FillPresentParameters();
    HRESULT reset = m_pDevice->Reset(&m_PresentParameters);
    // If the new mode fails, the previous parameters and window style are restored and Reset is
    // tried again. A second failure throws; a successful revert returns false.
    if (FAILED(reset))
    {
        CLog::GetInstance().WriteLine(
            "CGraphics_D3D8::ChangeVideoMode(...) : Reset(...) : FAILED : %s : Trying to restore previous mode",
            D3D8ResultName(reset));
        m_Params = previous;
        result = false;
        ApplyWindowStyle(m_Params, window);
        FillPresentParameters();
        reset = m_pDevice->Reset(&m_PresentParameters);
        if (FAILED(reset))
            throw CException("CGraphics_D3D8::ChangeVideoMode(...) : Reset(...) : FAILED : %s", D3D8ResultName(reset));
    }
    // The window style is applied once more after the reset, for whichever parameters are now in
    // use.
    ApplyWindowStyle(m_Params, window);
    // The cursor is updated only when the mode switched between windowed and full screen.
    if (wasWindowed == m_Params.m_bFullScreen)
        UpdateCursor();
    RestoreAfterReset(start);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Window messages and destruction

LRESULT CGraphics_D3D8::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DispatchDriverMessage(window, message, wParam, lParam, &CGraphics_D3D8::OnWindowMessage);
}

LRESULT CGraphics_D3D8::OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_DESTROY only opens and closes a log section. Every message then goes on to
    // HandleWindowMessage.
    if (message == WM_DESTROY)
    {
        CScopedLogSection section("CGraphics_D3D8::WM_DESTROY()");
    }
    else if (message == WM_PAINT)
    {
        ShowLastFrameWhenInactive();
    }
    return HandleWindowMessage(window, message, wParam, lParam);
}

void CGraphics_D3D8::Destroy()
{
    HWND window = m_pWindow ? m_pWindow->GetHandle() : nullptr;
    if (!window)
        return;
    CScopedLogSection section("CGraphics_D3D8::Destroy()");
    // A ready device runs the application's destroy hook and releases its objects first. A partly
    // created device or Direct3D object is only released.
    if (m_bDeviceReady)
    {
        CallApplicationDestroyHook();
        m_DeviceObjects.ReleaseAll();
        ReleaseQuadIndices();
        DisableDirtyRects();
        ReleaseDevice();
        m_bDeviceReady = false;
    }
    else if (m_pDevice || m_pD3D)
    {
        ReleaseDevice();
    }
    // The window is destroyed in both branches, as long as it has a handle.
    m_pWindow->Destroy();
}

void CGraphics_D3D8::ReleaseDevice()
{
    CLog& log = CLog::GetInstance();
    // The default target's surfaces come from the device, so they are released before it.
    m_pDefaultTarget->ReleaseSurfaces();
    ReleaseQuadIndices();
    // Zeroing the capacity makes EnsureQuadIndexBuffer build the quad buffer again on the next
    // device.
    m_nQuadCapacity = 0;
    if (m_pDevice)
    {
        // The count left after Release is logged, so references still held elsewhere show up in
        // the log.
        const ULONG left = m_pDevice->Release();
        m_pDevice = nullptr;
        log.WriteLine("m_pd3dDevice->Release() : %d", int(left));
    }
    if (m_pD3D)
    {
        const ULONG left = m_pD3D->Release();
        m_pD3D = nullptr;
        log.WriteLine("m_pd3d->Release() : %d", int(left));
    }
}

} // namespace Graphics
} // namespace Engine
