// The software driver's device: window class and window, the DIB-section back buffer,
// presentation, display modes and the video-mode change. Drawing and the device objects are in
// Graphics_SFTWDraw.cpp.
#include "engine/graphics/software/Graphics_SFTW.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/ApplicationEvents.h"
#include "engine/graphics/DisplaySettings.h"
#include "engine/graphics/DriverSteps.h"
#include "engine/graphics/Window.h"
#include "engine/graphics/software/RasterTables.h"
#include "platform/kernel/Modules.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Engine
{
namespace Graphics
{

namespace
{
// These are the 32-bit back buffer's channel masks, with red highest. InitGDI writes the first
// three into the DIB header and stores them, and InitSFTW compares the stored ones with them. The
// alpha mask is used only for the texture format.
constexpr DWORD RED_MASK = 0xFF0000;
constexpr DWORD GREEN_MASK = 0xFF00;
constexpr DWORD BLUE_MASK = 0xFF;
constexpr DWORD ALPHA_MASK = 0xFF000000;

// The style is read through the ANSI call on Windows 9x and the wide call elsewhere. A set
// WS_MINIMIZE bit means the window is minimised.
bool IsMinimised(HWND window)
{
    const LONG_PTR style = IsWindows9x() ? GetWindowLongA(window, GWL_STYLE) : GetWindowLongW(window, GWL_STYLE);
    return (static_cast<DWORD>(style) & WS_MINIMIZE) != 0;
}
} // namespace

CGraphics* CreateGraphics_SFTW(CWindow* window)
{
    return new CGraphics_SFTW(window);
}

CGraphics_SFTW::CGraphics_SFTW(CWindow* window)
    : CGraphics(window), m_nPresentationMode(PRESENTATION_NONE), m_bInitialised(false), m_hWindowDC(nullptr),
      m_hMemoryDC(nullptr), m_hDIBSection(nullptr), m_hPreviousBitmap(nullptr), m_pBackBufferBits(nullptr),
      m_BitmapInfo{}, m_DisplayMode{}, m_nRedMask(0), m_nGreenMask(0), m_nBlueMask(0), m_bTextureSwap(false),
      m_bBlending(false), m_nBlendSource(BLEND_SRC_ALPHA), m_nBlendDest(BLEND_INV_SRC_ALPHA)
{
    // The default target starts without pixels. InitGDI attaches the DIB section's bits to it, and
    // DoneGDI detaches them.
    m_pDefaultTarget = new CRenderTarget_SFTW(this);
    m_pCurrentTarget = m_pDefaultTarget;
    m_PresentationList.reserve(1);
}

CGraphics_SFTW::~CGraphics_SFTW()
{
    // The GDI objects are released before the window is let go. The stages and targets are then
    // dropped by reference.
    if (m_hDIBSection || m_hMemoryDC)
        DoneGDI();
    DetachFromWindow();
    for (ref_ptr<CTexture>& stage : m_Stages)
        stage.Reset();
    m_pCurrentTarget.Reset();
    m_pDefaultTarget.Reset();
    m_ExtraDirtyRects.clear();
}

void CGraphics_SFTW::SetCursorShape(bool show, bool, int cursorId, bool)
{
    SetCursor(LoadCursorForId(cursorId));
    ShowCursorState(show);
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

ATOM CGraphics_SFTW::RegisterWindowClass()
{
    return RegisterDriverWindowClass(*m_pWindow, WINDOW_CLASS_NAME, &CGraphics_SFTW::WindowProc, m_hDefaultCursor);
}

bool CGraphics_SFTW::Create(const char* title, const CParams* params)
{
    if (!m_pWindow || !params)
        return false;
    RegisterWindowClass();
    // The parameters are copied before the window is made, because InitGDI takes the back buffer's
    // size from them.
    m_Params = *params;
    HWND window = CreateDriverWindow(WINDOW_CLASS_NAME, title);
    if (!window)
        return false;

    CScopedLogSection section("CGraphics_SFTW::Create()");
    // The window DC is held until WM_DESTROY releases it. Presentation copies into it.
    m_hWindowDC = GetDC(window);
    CLog::GetInstance().WriteLine("GetDC() : 0x%08x", HandleValue(m_hWindowDC));
    if (IApplicationEvents* application = GetApplication())
        application->OnGraphicsWindowCreated();
    // m_bDeviceReady follows the result. A failed init skips the create hook, the full-screen
    // switch and showing the window, and Create returns false.
    m_bInitialised = InitSFTW();
    m_bDeviceReady = m_bInitialised;
    if (m_bInitialised)
    {
        // Keeps the default target from freeing the DIB section's bits, which DoneGDI releases
        // through DeleteObject.
        m_pDefaultTarget->SetDoesNotOwnPixels(true);
        CallApplicationCreateHook();
        // A failed full-screen switch is only logged. The window is still shown and Create can
        // still succeed.
        if (m_Params.m_bFullScreen && !SwitchToFullScreen(m_Params))
            CLog::GetInstance().WriteLine(
                "Engine::Graphics::CGraphics_SFTW::Create()::ChangeDisplaySettings(...) : FAILED");
        UpdateCursor();
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
    }
    return m_pWindow->GetHandle() != nullptr && m_bInitialised;
}

bool CGraphics_SFTW::InitSFTW()
{
    InitRasterTables();
    // GDI is the only presentation path. The DirectDraw step is logged as failed every time, then
    // GDI is tried.
    if (m_nPresentationMode == PRESENTATION_NONE)
    {
        {
            // There is no DirectDraw presentation.
            CScopedLogSection section("Engine::Graphics::CGraphics_SFTW::InitSFTW() : InitDDraw()");
            CLog::GetInstance().WriteLine("InitDDraw() : %s", "FAILED");
        }
        CScopedLogSection section("Engine::Graphics::CGraphics_SFTW::InitSFTW() : InitGDI()");
        const bool done = InitGDI();
        CLog::GetInstance().WriteLine("InitGDI() : %s", done ? "OK" : "FAILED");
        if (done)
            m_nPresentationMode = PRESENTATION_GDI;
    }
    if (m_nPresentationMode == PRESENTATION_NONE)
        return false;
    // After a successful InitGDI the stored masks are exactly red 0xFF0000, green 0xFF00 and blue
    // 0xFF, so the texture swap is switched on.
    if (m_nRedMask == RED_MASK && m_nGreenMask == GREEN_MASK && m_nBlueMask == BLUE_MASK)
        SetTextureSwap(true);
    return true;
}

bool CGraphics_SFTW::InitGDI()
{
    const int width = m_Params.m_nWidth;
    const int height = m_Params.m_nHeight;
    m_BitmapInfo = BITMAPINFO{};
    BITMAPINFOHEADER& header = m_BitmapInfo.bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    // Top-down rows, one spare row below the visible ones.
    header.biHeight = height >= 0 && height < INT_MAX ? -(height + 1) : 0;
    header.biPlanes = 1;
    header.biBitCount = 32;
    // With 32 bits and BI_BITFIELDS, the colour part of the header holds the three channel masks.
    // The static_assert keeps the copy the exact size of that part.
    header.biCompression = BI_BITFIELDS;
    const DWORD masks[3] = {RED_MASK, GREEN_MASK, BLUE_MASK};
    static_assert(sizeof(masks) == sizeof(m_BitmapInfo.bmiColors));
    std::memcpy(m_BitmapInfo.bmiColors, masks, sizeof(masks));

    // A memory DC holds the DIB section. The bitmap it had before is saved below, so DoneGDI can
    // select it back.
    m_hMemoryDC = CreateCompatibleDC(nullptr);
    if (!m_hMemoryDC)
    {
        CLog::GetInstance().WriteLine("CGraphics_SFTW::InitGDI() : CreateCompatibleDC(...) : FAILED");
        return false;
    }
    void* bits = nullptr;
    // A width of 0 or less, a negative height, or a height of 0 or INT_MAX makes no DIB section,
    // so init fails. For example, a height of 600 gives biHeight -601: 601 top-down rows.
    if (width > 0 && height > 0 && header.biHeight != 0)
        m_hDIBSection = CreateDIBSection(m_hMemoryDC, &m_BitmapInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Both GDI objects are released and set to null here, so a later DoneGDI finds nothing to
    // free.
    if (!m_hDIBSection || !bits)
    {
        if (m_hDIBSection)
            DeleteObject(m_hDIBSection);
        DeleteDC(m_hMemoryDC);
        m_hDIBSection = nullptr;
        m_hMemoryDC = nullptr;
        CLog::GetInstance().WriteLine("CGraphics_SFTW::InitGDI() : CreateDIBSection(...) : FAILED");
        return false;
    }
    m_hPreviousBitmap = SelectObject(m_hMemoryDC, m_hDIBSection);
    SetBkMode(m_hMemoryDC, TRANSPARENT);
    m_pBackBufferBits = static_cast<uint8_t*>(bits);
    // The target sees width x height with pitch width x 4. The DIB's spare last row lies outside
    // it.
    m_pDefaultTarget->AttachPixels(m_pBackBufferBits, width, height, ptrdiff_t(width) * 4);
    m_nRedMask = RED_MASK;
    m_nGreenMask = GREEN_MASK;
    m_nBlueMask = BLUE_MASK;
    // The formats are cleared, and one 32-bit format is added with the back buffer's masks and
    // alpha in the top byte.
    ClearTextureFormats();
    CPixelFormat format;
    format.FromMasks(RED_MASK, GREEN_MASK, BLUE_MASK, ALPHA_MASK);
    format.m_nBitsPerPixel = 32;
    AddTextureFormat(new CTextureFormat(format));
    return true;
}

void CGraphics_SFTW::DoneGDI()
{
    // The old bitmap is selected back before the DIB section is deleted, because GDI will not
    // delete an object still selected into a DC.
    if (m_hMemoryDC && m_hPreviousBitmap)
        SelectObject(m_hMemoryDC, m_hPreviousBitmap);
    if (m_hDIBSection)
        DeleteObject(m_hDIBSection);
    if (m_hMemoryDC)
        DeleteDC(m_hMemoryDC);
    m_hPreviousBitmap = nullptr;
    m_hDIBSection = nullptr;
    m_hMemoryDC = nullptr;
    m_pBackBufferBits = nullptr;
    // The target only forgets the freed bits; it does not own them, so it does not free them
    // again.
    m_pDefaultTarget->AttachPixels(nullptr, 0, 0, 0);
}

// Rebuilds the back buffer at the size now in m_Params. On failure the default target is left
// without pixels.
bool CGraphics_SFTW::ResizeBuffer()
{
    DoneGDI();
    return InitGDI();
}

void CGraphics_SFTW::Destroy()
{
    HWND window = m_pWindow ? m_pWindow->GetHandle() : nullptr;
    if (!window)
        return;
    CScopedLogSection section("CGraphics_SFTW::Destroy()");
    if (m_bInitialised)
    {
        CallApplicationDestroyHook();
        // The desktop mode is restored only when the parameters say full screen, before objects
        // and GDI resources are released.
        if (m_Params.m_bFullScreen)
            ChangeDisplaySettingsA(nullptr, 0);
        m_DeviceObjects.ReleaseAll();
        DoneGDI();
        DisableDirtyRects();
        m_bInitialised = false;
        m_bDeviceReady = false;
        m_nPresentationMode = PRESENTATION_NONE;
    }
    // The window is destroyed even when the device never initialised.
    m_pWindow->Destroy();
}

// ---------------------------------------------------------------------------------------------
// Window messages

LRESULT CGraphics_SFTW::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DispatchDriverMessage(window, message, wParam, lParam, &CGraphics_SFTW::OnWindowMessage);
}

LRESULT CGraphics_SFTW::OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_DESTROY:
    {
        CScopedLogSection section("CGraphics_SFTW::WM_DESTROY()");
        // Once the DC is null, gFlipBuffers and PresentRects return without copying.
        if (m_hWindowDC)
            ReleaseDC(window, m_hWindowDC);
        m_hWindowDC = nullptr;
        break;
    }
    case WM_PAINT:
    {
        PAINTSTRUCT paint{};
        BeginPaint(window, &paint);
        const RECT& area = paint.rcPaint;
        // The repainted area is kept and merged into the dirty grid by the next gFlipBuffers, so
        // the exposed part is copied again.
        m_ExtraDirtyRects.push_back(
            SDirtyRect{float(area.left), float(area.right), float(area.top), float(area.bottom)});
        ValidateRect(window, &area);
        ShowLastFrameWhenInactive();
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ACTIVATEAPP:
        // Only a full-screen GDI device reacts here. Deactivation runs the default handling,
        // minimises the window and restores the desktop mode. Activation switches back to
        // m_DisplayMode and shows the window.
        if (m_bInitialised && m_nPresentationMode == PRESENTATION_GDI && m_Params.m_bFullScreen)
        {
            if (wParam == 0)
            {
                const LRESULT result = HandleWindowMessage(window, message, wParam, lParam);
                ShowWindow(window, SW_SHOWMINIMIZED);
                ChangeDisplaySettingsA(nullptr, 0);
                return result;
            }
            if (ChangeDisplaySettingsA(&m_DisplayMode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL)
                CLog::GetInstance().WriteLine("CGraphics_SFTW::WindowProc()::ChangeDisplaySettings(...) : FAILED");
            ShowWindow(window, SW_SHOWNORMAL);
        }
        break;
    default:
        break;
    }
    return HandleWindowMessage(window, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Presentation

void CGraphics_SFTW::gFlipBuffers()
{
    // Nothing is presented until a frame has ended. ChangeVideoMode clears this flag.
    if (!m_bFrameEnded)
        return;
    const int width = m_pDefaultTarget->GetWidth();
    const int height = m_pDefaultTarget->GetHeight();
    // With dirty rectangles only the dirty cells and what paint messages asked for are copied.
    m_PresentationList.clear();
    // Paint areas are first marked in the grid, then the grid's rectangles become the list.
    // Without a grid, the whole buffer is one rectangle.
    if (CDirtyRects* grid = m_pDirtyRects.Get())
    {
        for (const SDirtyRect& rect : m_ExtraDirtyRects)
            grid->SetCellsDirty(grid->ToCells(rect));
        grid->BuildRects(grid->GetGridRect(), m_PresentationList);
    }
    else
    {
        m_PresentationList.push_back(SPresentRect{0, width, 0, height});
    }
    // Cleared even when the early returns below skip presenting, so paint areas do not pile up
    // while the window is minimised or off screen.
    m_ExtraDirtyRects.clear();

    HWND window = m_pWindow ? m_pWindow->GetHandle() : nullptr;
    if (!window || !m_hWindowDC || !m_pBackBufferBits)
        return;
    // In a window, presenting stops when no part of the client area is on screen. For example, an
    // 800-wide client at screen x -900 with an 800-wide buffer gives 800 - 900 = -100, which is
    // not visible.
    if (!m_Params.m_bFullScreen)
    {
        // A minimised window has no client area on the screen.
        if (IsMinimised(window))
            return;
        RECT client{0, 0, 0, 0};
        if (!GetClientRect(window, &client))
            return;
        POINT topLeft{client.left, client.top};
        POINT bottomRight{client.right, client.bottom};
        ClientToScreen(window, &topLeft);
        ClientToScreen(window, &bottomRight);
        int visibleWidth = std::min<int>(bottomRight.x - topLeft.x, width);
        int visibleHeight = std::min<int>(bottomRight.y - topLeft.y, height);
        if (topLeft.x < 0)
            visibleWidth += topLeft.x;
        if (topLeft.y < 0)
            visibleHeight += topLeft.y;
        if (visibleWidth <= 0 || visibleHeight <= 0)
            return;
    }
    PresentRects();
}

void CGraphics_SFTW::PresentRects()
{
    if (!m_hWindowDC || !m_pBackBufferBits)
        return;
    const int width = m_pDefaultTarget->GetWidth();
    const int height = m_pDefaultTarget->GetHeight();
    for (const SPresentRect& rect : m_PresentationList)
    {
        // Rectangles entirely outside the buffer are skipped, and the rest are cut to it. For
        // example, left -10 and right 50 become 0 to 50.
        if (rect.left >= width || rect.right < 0 || rect.top >= height || rect.bottom < 0)
            continue;
        const int left = std::max(rect.left, 0);
        const int right = std::min(rect.right, width);
        const int top = std::max(rect.top, 0);
        // For example, with height 600 and a rectangle ending at row 600, the source y is 601 -
        // 600 = 1.
        const int bottom = std::min(rect.bottom, height);
        if (right <= left || bottom <= top)
            continue;
        // Source rows are numbered from the bottom of the (height + 1)-row DIB.
        SetDIBitsToDevice(m_hWindowDC, left, top, DWORD(right - left), DWORD(bottom - top), left, (height + 1) - bottom,
                          0, UINT(height + 1), m_pBackBufferBits, &m_BitmapInfo, DIB_RGB_COLORS);
    }
}

// ---------------------------------------------------------------------------------------------
// Display modes and the video-mode change

bool CGraphics_SFTW::FindDisplayMode(const CParams& params)
{
    // A 32-bit mode is asked for when there are more than 16 colour bits or any alpha bits,
    // otherwise a 16-bit one. A negative refresh rate is passed as 0.
    const DWORD depth = params.m_nColorBits > 16 || params.m_nAlphaBits != 0 ? 32 : 16;
    return FindDisplaySettings(DWORD(params.m_nPresentationWidth), DWORD(params.m_nPresentationHeight), depth,
                               DWORD(std::max(params.m_nRefreshRate, 0)), m_DisplayMode);
}

bool CGraphics_SFTW::SwitchToFullScreen(const CParams& params)
{
    // The found mode stays in m_DisplayMode, and WM_ACTIVATEAPP switches back to it on
    // reactivation.
    return FindDisplayMode(params) && ChangeDisplaySettingsA(&m_DisplayMode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

int64_t CGraphics_SFTW::ReadTimer() const
{
    const IApplicationEvents* application = GetApplication();
    // Without an application this is 0, so the timer shift in ChangeVideoMode is 0 too.
    return application ? application->GetTimerMicroseconds() : 0;
}

bool CGraphics_SFTW::ChangeVideoMode(CParams params)
{
    HWND window = m_pWindow ? m_pWindow->GetHandle() : nullptr;
    // Only a device presenting through GDI, with a window, can change mode. Otherwise the method
    // returns false before touching anything.
    if (m_nPresentationMode != PRESENTATION_GDI || !window)
        return false;
    AdjustVideoMode(params);
    const int64_t start = ReadTimer();
    // Device objects are released before the mode and the back buffer change, and restored only
    // once the new buffer exists.
    m_DeviceObjects.ReleaseAll();

    const CParams previous = m_Params;
    m_Params = params;
    ApplyWindowStyle(m_Params, window);
    bool result = true;
    if (m_Params.m_bFullScreen)
    {
        // If the new full-screen mode fails, the previous parameters come back and the result is
        // false. If those were full screen too and that switch also fails, the method throws
        // before the buffer is rebuilt, with the device objects still released.
        if (!SwitchToFullScreen(m_Params))
        {
            CLog::GetInstance().WriteLine("Engine::Graphics::CGraphics_SFTW::WindowProc()::ChangeDisplaySettings(...) "
                                          ": FAILED : Trying to restore previous mode");
            m_Params = previous;
            result = false;
            ApplyWindowStyle(m_Params, window);
            if (m_Params.m_bFullScreen)
            {
                if (!SwitchToFullScreen(m_Params))
                    throw CException(
                        "Engine::Graphics::CGraphics_SFTW::WindowProc()::ChangeDisplaySettings(...) : FAILED");
            }
            else
            {
                ChangeDisplaySettingsA(nullptr, 0);
            }
        }
    }
    else
    {
        ChangeDisplaySettingsA(nullptr, 0);
    }

    ResetStateCache(true);
    // A failed resize makes the result false, but the restore steps below still run.
    if (!ResizeBuffer())
        result = false;
    ApplyWindowStyle(m_Params, window);
    // The back buffer is new: nothing recorded before holds for it. It is one buffer that keeps
    // the last frame in full screen too, so frames are compared with the one just before them.
    BeginDirtyFrame();
    m_bFrameEnded = false;
    // Restores run with argument 1 before the textures reload and with 0 after.
    m_DeviceObjects.RestoreAll(1);
    // The sprite files reload their textures; that ends in the application's hook.
    ReloadTextures();
    m_DeviceObjects.RestoreAll(0);

    if (IApplicationEvents* application = GetApplication())
        application->ShiftTimer(ReadTimer() - start);
    return result;
}

} // namespace Graphics
} // namespace Engine
