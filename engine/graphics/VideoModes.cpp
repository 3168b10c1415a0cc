// Video modes, window placement and the presentation rectangle of CGraphics. The game is drawn at
// a fixed logical size and shown in a window or full screen; before the drivers create their
// window and device, and at every mode change, the base lists the display modes once, adjusts the
// wanted parameters to a mode that exists, pillar-boxes the picture on a wider desktop when the
// driver can present that way, and computes the window's style and rectangle. The screen may also
// be turned by quarter turns.
#include "engine/graphics/Graphics.h"

#include "engine/core/Exception.h"
#include "engine/core/Fraction.h"
#include "engine/core/Log.h"
#include "engine/graphics/ApplicationEvents.h"
#include "engine/graphics/Window.h"
#include "platform/kernel/Registry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace Engine
{
namespace Graphics
{

namespace
{
// Modes of fewer bits per pixel are not offered.
constexpr int MIN_MODE_BITS = 16;
// Columns of the log table.
constexpr int LOG_COLUMNS = 4;
// Window styles: popup for full screen; a captioned window with system menu and minimise box;
// a frameless visible popup for a window as large as the screen.
constexpr DWORD STYLE_FULLSCREEN = WS_POPUP;
constexpr DWORD STYLE_WINDOW = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD STYLE_SCREEN_SIZED_WINDOW = WS_POPUP | WS_VISIBLE;
// Bytes of the old registry's resolution text.
constexpr DWORD RESOLUTION_TEXT_BYTES = 32;

// Shared by every CGraphics object, so only the first enumeration in the process writes the mode
// table to the log.
bool g_bVideoModesLogged = false;

// Turns are brought into 0..3 even when negative: -1 gives 3 and 5 gives 1. No application means
// no rotation.
int Rotation(const IApplicationEvents* application)
{
    const int turns = application ? application->GetScreenRotation() : 0;
    return ((turns % 4) + 4) % 4;
}

// The negation is done in 64 bits, so the arithmetic itself cannot overflow.
int32_t Negate(int32_t value)
{
    return static_cast<int32_t>(-static_cast<int64_t>(value));
}

int32_t Magnitude(int32_t value)
{
    return value < 0 ? Negate(value) : value;
}

// (w, h) -> (-h, w), `turns` times.
Geometry::CPoint Turn(Geometry::CPoint vector, int turns)
{
    // Each pass turns a quarter: (3, 2) becomes (-2, 3), and a second pass gives (-3, -2). Signs
    // are kept, and callers take magnitudes when they want sizes.
    for (int i = 0; i < turns; ++i)
        vector = Geometry::CPoint(Negate(vector.y), vector.x);
    return vector;
}

// The desktop as the registry of Windows 95 and NT 4 holds it; false when anything is missing.
bool ReadRegistryDesktop(CGraphics::SVideoMode& mode)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_CONFIG, "Display\\Settings", 0, KEY_READ, &key) != 0)
        return false;
    // The buffers are one byte longer than the size passed to the query and start zeroed, so the
    // text stays terminated even when a value fills all 32 bytes.
    char resolution[RESOLUTION_TEXT_BYTES + 1] = {};
    char bits[RESOLUTION_TEXT_BYTES + 1] = {};
    DWORD size = RESOLUTION_TEXT_BYTES;
    bool read = RegQueryValueExA(key, "Resolution", nullptr, nullptr, reinterpret_cast<BYTE*>(resolution), &size) == 0;
    // The query overwrites `size` with the bytes it stored, so the limit is set again before the
    // second value.
    size = RESOLUTION_TEXT_BYTES;
    read = read && RegQueryValueExA(key, "BitsPerPixel", nullptr, nullptr, reinterpret_cast<BYTE*>(bits), &size) == 0;
    RegCloseKey(key);
    // Both texts must parse fully, for example "800,600" into width and height. On failure `mode`
    // may be partly written, and EnumVideoModes then resets it.
    return read && std::sscanf(resolution, "%d,%d", &mode.m_nWidth, &mode.m_nHeight) == 2 &&
           std::sscanf(bits, "%d", &mode.m_nBitsPerPixel) == 1;
}

const char* ScreenText(bool fullScreen)
{
    return fullScreen ? "Fullscreen" : "Windowed";
}
} // namespace

void CGraphics::EnumVideoModes()
{
    // Enumeration runs once per object. If no mode was listed, the list stays empty and the next
    // call tries again.
    if (!m_VideoModes.empty())
        return;
    CLog& log = CLog::GetInstance();
    log.BeginSection("CGraphics::EnumVideoModes()");
    m_VideoModes.clear();

    m_DesktopMode = SVideoMode();
    bool known = false;
    // Windows above major version 4 reports the current mode directly. Version 4 or lower,
    // including 0 when the version query fails, falls back to the registry.
    if (GetWindowsMajorVersion() > 4)
    {
        DEVMODEA mode{};
        mode.dmSize = sizeof(DEVMODEA);
        if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode))
        {
            m_DesktopMode.m_nWidth = static_cast<int>(mode.dmPelsWidth);
            m_DesktopMode.m_nHeight = static_cast<int>(mode.dmPelsHeight);
            m_DesktopMode.m_nBitsPerPixel = static_cast<int>(mode.dmBitsPerPel);
            m_DesktopMode.m_nRefreshRate = static_cast<int>(mode.dmDisplayFrequency);
            known = true;
        }
    }
    else
    {
        known = ReadRegistryDesktop(m_DesktopMode);
    }
    // An unknown desktop stays all zero, which UpdateViewport and AdjustVideoMode both take as
    // "desktop unknown".
    if (!known)
        m_DesktopMode = SVideoMode();

    DEVMODEA mode{};
    mode.dmSize = sizeof(DEVMODEA);
    // Indices are tried until the API refuses one. Modes under 16 bits are dropped, and duplicates
    // are kept as the system lists them.
    for (DWORD index = 0; EnumDisplaySettingsA(nullptr, index, &mode); ++index)
    {
        if (static_cast<int>(mode.dmBitsPerPel) >= MIN_MODE_BITS)
        {
            SVideoMode entry;
            entry.m_nWidth = static_cast<int>(mode.dmPelsWidth);
            entry.m_nHeight = static_cast<int>(mode.dmPelsHeight);
            entry.m_nRefreshRate = static_cast<int>(mode.dmDisplayFrequency);
            entry.m_nBitsPerPixel = static_cast<int>(mode.dmBitsPerPel);
            m_VideoModes.push_back(entry);
        }
        // Each index starts from a cleared record with dmSize set again, so no field of the
        // previous mode is carried over.
        mode = DEVMODEA{};
        mode.dmSize = sizeof(DEVMODEA);
    }

    if (!g_bVideoModesLogged)
    {
        g_bVideoModesLogged = true;
        LogVideoModes();
    }
    log.EndSection();
}

void CGraphics::LogVideoModes() const
{
    CLog& log = CLog::GetInstance();
    log.WriteLine("Desktop Video Mode : %dx%dx%d %d Hz", m_DesktopMode.m_nWidth, m_DesktopMode.m_nHeight,
                  m_DesktopMode.m_nBitsPerPixel, m_DesktopMode.m_nRefreshRate);
    log.BeginSection("Available Video Modes");
    const int count = static_cast<int>(m_VideoModes.size());
    // The table is filled column by column. With 10 modes there are 3 rows: row 0 shows indices 0,
    // 3, 6 and 9, and row 2 shows 2, 5 and 8, stopping at 11.
    const int rows = (count + LOG_COLUMNS - 1) / LOG_COLUMNS;
    for (int row = 0; row < rows; ++row)
    {
        CString line;
        for (int column = 0; column < LOG_COLUMNS; ++column)
        {
            const int index = row + column * rows;
            if (index >= count)
                break;
            const SVideoMode& mode = m_VideoModes[static_cast<size_t>(index)];
            if (column > 0)
                line += ", ";
            line += CString::Format("%4dx%4dx%d %3d Hz", mode.m_nWidth, mode.m_nHeight, mode.m_nBitsPerPixel,
                                    mode.m_nRefreshRate);
        }
        log.WriteLine("%s", line.GetString());
    }
    log.EndSection();
}

void CGraphics::UpdateViewport(CParams& params, int desktopWidth, int desktopHeight, bool allowPillarBox)
{
    // Both shapes are reduced to lowest terms. A 1920x1080 desktop gives 16/9 and a 640x480
    // picture gives 4/3.
    int desktopNumerator = desktopWidth;
    int desktopDenominator = desktopHeight;
    ReduceFraction(desktopNumerator, desktopDenominator);
    int logicalNumerator = params.m_nWidth;
    int logicalDenominator = params.m_nHeight;
    ReduceFraction(logicalNumerator, logicalDenominator);

    // An unknown desktop (0 x 0) gives no shape to fit the picture into.
    const bool desktopKnown = desktopWidth > 0 && desktopHeight > 0;
    // The fractions are compared by cross-multiplying in 64 bits: 4 * 9 = 36 < 16 * 3 = 48, so 4/3
    // is narrower than 16/9.
    const bool narrower = int64_t(logicalNumerator) * desktopDenominator < int64_t(desktopNumerator) * logicalDenominator;
    // m_nHeight > 0 keeps the division below from dividing by zero.
    if (allowPillarBox && params.m_bFullScreen && desktopKnown && params.m_nHeight > 0 && narrower)
    {
        params.m_bPillarBoxed = true;
        params.m_nPresentationWidth = desktopWidth;
        params.m_nPresentationHeight = desktopHeight;
        params.m_nAspectNumerator = desktopNumerator;
        params.m_nAspectDenominator = desktopDenominator;
        // The picture is scaled to the desktop's height. For example, 1080 * 640 / 480 = 1440 wide
        // and left = (1920 - 1440) / 2 = 240, giving the viewport (240, 0, 1680, 1080), while the
        // presentation is the whole 1920x1080 desktop.
        const int scaledWidth = static_cast<int>(int64_t(desktopHeight) * params.m_nWidth / params.m_nHeight);
        const int left = (desktopWidth - scaledWidth) / 2;
        params.m_Viewport = Geometry::CRect(left, 0, left + scaledWidth, desktopHeight);
    }
    else
    {
        params.m_bPillarBoxed = false;
        // Without pillar-boxing, the presentation is the logical size itself and the viewport
        // covers all of it.
        params.m_nPresentationWidth = params.m_nWidth;
        params.m_nPresentationHeight = params.m_nHeight;
        params.m_nAspectNumerator = logicalNumerator;
        params.m_nAspectDenominator = logicalDenominator;
        params.m_Viewport = Geometry::CRect(0, 0, params.m_nWidth, params.m_nHeight);
    }
}

void CGraphics::AdjustVideoMode(CParams& params)
{
    // Forced windowed is applied before forced full screen, so when both are set the result is
    // full screen.
    if (params.m_bForceWindowed)
        params.m_bFullScreen = false;
    if (params.m_bForceFullScreen)
        params.m_bFullScreen = true;

    CLog& log = CLog::GetInstance();
    CScopedLogSection section("CGraphics::AdjustVideoMode");
    IApplicationEvents* application = GetApplication();
    // The application may change any parameter before the viewport and the mode are worked out.
    if (application)
        application->ChooseVideoMode(params);

    const int desktopWidth = m_DesktopMode.m_nWidth;
    const int desktopHeight = m_DesktopMode.m_nHeight;
    UpdateViewport(params, desktopWidth, desktopHeight, m_bAllowAspectPreservingFullScreen && IsDirect3DStyle());
    log.WriteLine("Before: %dx%dx%d %d Hz %s", params.m_nPresentationWidth, params.m_nPresentationHeight,
                  params.m_nColorBits, params.m_nRefreshRate, ScreenText(params.m_bFullScreen));

    // A picture larger than the screen can only be shown full screen. With the desktop unknown there
    // is nothing to compare with, and the wanted mode stands.
    const bool desktopKnown = desktopWidth > 0 && desktopHeight > 0;
    if (desktopKnown &&
        (params.m_nPresentationWidth > desktopWidth || params.m_nPresentationHeight > desktopHeight))
        params.m_bFullScreen = true;

    if (params.m_bFullScreen)
    {
        uint32_t refresh = static_cast<uint32_t>(params.m_nRefreshRate);
        // Any colour depth above 16 bits looks for 32-bit modes, so 24 also asks for 32.
        int depth = params.m_nColorBits > 16 ? 32 : 16;
        // At odd rotations width and height swap: 640x480 turned once looks for 480x640 modes.
        const Geometry::CPoint size =
            RotateSize(application, Geometry::CPoint(params.m_nPresentationWidth, params.m_nPresentationHeight));

        // The wanted depth when the size is listed with it, else the depth the size is listed with.
        bool sizeListed = false;
        bool depthListed = false;
        int otherDepth = -1;
        // otherDepth ends as the last listed depth of this size that differs from the wanted one.
        // If the size is not listed at all, depth becomes -1, which matches no mode.
        for (const SVideoMode& mode : m_VideoModes)
        {
            if (mode.m_nWidth != size.x || mode.m_nHeight != size.y)
                continue;
            sizeListed = true;
            if (mode.m_nBitsPerPixel == depth)
                depthListed = true;
            else
                otherDepth = mode.m_nBitsPerPixel;
        }
        if (!depthListed)
            depth = sizeListed ? otherDepth : -1;

        // The highest refresh of the mode, at most the one wanted (0 wants any).
        bool found = false;
        uint32_t best = 0;
        // best is the highest refresh listed for the chosen size and depth. The wanted rate is
        // lowered to it only when it exceeds it: listed 60 and 85 Hz with 100 wanted gives 85,
        // while 75 wanted stays 75. A wanted 0 stays 0.
        for (const SVideoMode& mode : m_VideoModes)
        {
            if (mode.m_nWidth != size.x || mode.m_nHeight != size.y || mode.m_nBitsPerPixel != depth)
                continue;
            const uint32_t modeRefresh = static_cast<uint32_t>(mode.m_nRefreshRate);
            if (!found || modeRefresh > best)
                best = modeRefresh;
            found = true;
        }
        if (found)
        {
            if (best < refresh)
                refresh = best;
            // Depth 32 gives 24 colour bits and 8 alpha bits, 24 gives 24 and 0, and 16 gives 16
            // and 0.
            params.m_nColorBits = depth < 24 ? 16 : 24;
            params.m_nAlphaBits = depth == 32 ? 8 : 0;
        }
        else if (size.x < desktopWidth && size.y < desktopHeight)
        {
            // A size the screen cannot show fits on the desktop as a window.
            params.m_bForceFullScreen = false;
            // The force flags are flipped so that the next AdjustVideoMode starts windowed again
            // at its first step.
            params.m_bForceWindowed = true;
            params.m_bFullScreen = false;
            params.m_nColorBits = 24;
            params.m_nAlphaBits = 0;
        }
        else
        {
            // This is reached when the size is not listed and is not strictly smaller than the
            // desktop. That includes an unknown 0 x 0 desktop.
            throw CException("Engine::Graphics::CGraphics::AdjustVideoMode(...) : Unsupported video mode %dx%dx%d",
                             params.m_nPresentationWidth, params.m_nPresentationHeight, depth);
        }
        // The refresh rate is written only while the mode is still full screen. The windowed
        // fallback leaves it as it was.
        if (params.m_bFullScreen)
            params.m_nRefreshRate = static_cast<int>(refresh);
    }
    else
    {
        // A windowed picture follows the desktop's depth: 24 or more bits give 24 colour bits, and
        // 32 adds 8 alpha bits. An unknown desktop (0) gives 16 and 0.
        params.m_nColorBits = m_DesktopMode.m_nBitsPerPixel > 23 ? 24 : 16;
        params.m_nAlphaBits = m_DesktopMode.m_nBitsPerPixel == 32 ? 8 : 0;
    }

    log.WriteLine("After: %dx%dx%d %d Hz %s", params.m_nPresentationWidth, params.m_nPresentationHeight,
                  params.m_nColorBits, params.m_nRefreshRate, ScreenText(params.m_bFullScreen));
}

void CGraphics::ComputeWindowRect(const CParams& params, RECT& rect, DWORD& style, DWORD& exStyle) const
{
    const IApplicationEvents* application = GetApplication();
    const Geometry::CPoint desktop(m_DesktopMode.m_nWidth, m_DesktopMode.m_nHeight);
    // The desktop is turned back into the picture's orientation. With one turn, 1920x1080 becomes
    // (1080, -1920), and the magnitudes give 1080x1920.
    Geometry::CPoint turnedDesktop = UnrotateVector(application, desktop);
    turnedDesktop = Geometry::CPoint(Magnitude(turnedDesktop.x), Magnitude(turnedDesktop.y));

    if (params.m_bFullScreen)
    {
        style = STYLE_FULLSCREEN;
        // Only a full-screen window can be topmost.
        exStyle = WS_EX_APPWINDOW | (params.m_bTopmost ? WS_EX_TOPMOST : 0);
    }
    else
    {
        style = STYLE_WINDOW;
        exStyle = WS_EX_APPWINDOW;
        // A window as large as the screen has no frame.
        if (params.m_nPresentationWidth >= turnedDesktop.x && params.m_nPresentationHeight >= turnedDesktop.y)
            style = STYLE_SCREEN_SIZED_WINDOW;
    }

    const Geometry::CPoint client =
        RotateSize(application, Geometry::CPoint(params.m_nPresentationWidth, params.m_nPresentationHeight));
    rect.left = params.m_nWindowX;
    rect.top = params.m_nWindowY;
    rect.right = params.m_nWindowX + client.x;
    rect.bottom = params.m_nWindowY + client.y;
    // The rectangle starts as the client area, rotated like the screen, at the wanted position. It
    // is then grown to the outer window size for the style, with no menu.
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);

    // A full-screen window, or one asked to keep its place, stays at m_nWindowX, m_nWindowY. Every
    // other window is moved to (0, 0) or centred.
    if (params.m_bKeepPosition || params.m_bFullScreen)
        return;
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    LONG x = 0;
    LONG y = 0;
    if (params.m_bCenterWindow)
    {
        // The client, as the screen shows it, in the middle of the screen.
        x = client.x < desktop.x ? (desktop.x - client.x) / 2 : 0;
        y = client.y < desktop.y ? (desktop.y - client.y) / 2 : 0;
    }
    rect.left = x;
    rect.top = y;
    rect.right = x + width;
    rect.bottom = y + height;
}

void CGraphics::ApplyWindowStyle(const CParams& params, HWND window) const
{
    RECT rect{0, 0, 0, 0};
    DWORD style = 0;
    DWORD exStyle = 0;
    ComputeWindowRect(params, rect, style, exStyle);
    // The style setters match the ANSI or wide form the window was made with.
    if (IsWindows9x())
    {
        SetWindowLongA(window, GWL_STYLE, static_cast<LONG_PTR>(style));
        SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG_PTR>(exStyle));
    }
    else
    {
        SetWindowLongW(window, GWL_STYLE, static_cast<LONG_PTR>(style));
        SetWindowLongW(window, GWL_EXSTYLE, static_cast<LONG_PTR>(exStyle));
    }
    // HWND_NOTOPMOST also drops a topmost state left from an earlier full-screen mode, and
    // SWP_SHOWWINDOW shows the window.
    HWND insertAfter = params.m_bFullScreen && params.m_bTopmost ? HWND_TOPMOST : HWND_NOTOPMOST;
    SetWindowPos(window, insertAfter, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_SHOWWINDOW);
}

void CGraphics::SetFullViewport()
{
    const Geometry::CPoint size =
        RotateSize(GetApplication(), Geometry::CPoint(m_Params.m_nPresentationWidth, m_Params.m_nPresentationHeight));
    // The viewport covers the whole presentation in the device's orientation, so the sides swap at
    // odd rotations.
    gSetViewport(0, 0, size.x, size.y);
}

Geometry::CPoint CGraphics::RotateSize(const IApplicationEvents* application, const Geometry::CPoint& size)
{
    const Geometry::CPoint turned = Turn(size, Rotation(application));
    // Magnitudes turn the signed result back into a size: (640, 480) turned once gives (-480,
    // 640), which becomes 480x640.
    return Geometry::CPoint(Magnitude(turned.x), Magnitude(turned.y));
}

Geometry::CPoint CGraphics::UnrotateVector(const IApplicationEvents* application, const Geometry::CPoint& vector)
{
    // These are the inverse turns: rotation 1 turns 3 times, and 0 stays 0. The sign is kept.
    return Turn(vector, (4 - Rotation(application)) % 4);
}

Geometry::CPoint CGraphics::RotateScreenPoint(const Geometry::CPoint& point, const Geometry::CPoint& size,
                                             int quarterTurns)
{
    // Turns are normalised like Rotation. For point (10, 20) and size (640, 480), one turn gives
    // (20, 459), two turns give (629, 459), and three turns give (619, 10).
    switch (((quarterTurns % 4) + 4) % 4)
    {
    case 1:
        return Geometry::CPoint(point.y, size.y - 1 - point.x);
    case 2:
        return Geometry::CPoint(size.x - 1 - point.x, size.y - 1 - point.y);
    case 3:
        return Geometry::CPoint(size.x - 1 - point.y, point.x);
    default:
        return point;
    }
}

} // namespace Graphics
} // namespace Engine
