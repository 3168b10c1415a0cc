// The full-screen video mode the application prefers, and switching the display options.
#include "engine/app/StdApplication.h"

#include "engine/core/Fraction.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Engine
{

namespace
{
// An exact fraction, so aspect-ratio distances compare without floating-point rounding.
struct SRatio
{
    int64_t m_nNumerator;
    int64_t m_nDenominator;
};

// |w/h - dw/dh| as a fraction with a positive denominator.
SRatio RatioDistance(int width, int height, int desktopWidth, int desktopHeight)
{
    // Cross-multiplied in 64 bits. Example: 1280x1024 against a 1920x1080 desktop gives 1280*1080
    // - 1920*1024 = -583680, stored as 583680/(1024*1080).
    const int64_t numerator = int64_t(width) * desktopHeight - int64_t(desktopWidth) * height;
    return {numerator < 0 ? -numerator : numerator, int64_t(height) * desktopHeight};
}

// -1, 0 or 1 as a is below, equal to or above b.
int Compare(const SRatio& a, const SRatio& b)
{
    // The product of two 64-bit values needs 128 bits. Both denominators are positive, so
    // cross-multiplying keeps the order of the fractions.
    const __int128 left = static_cast<__int128>(a.m_nNumerator) * b.m_nDenominator;
    const __int128 right = static_cast<__int128>(b.m_nNumerator) * a.m_nDenominator;
    return left < right ? -1 : left > right ? 1 : 0;
}
} // namespace

bool CStdApplication::IsAcceptableVideoMode(int width, int height) const
{
    if (width <= 0 || height <= 0)
        return false;
    // A size limit applies only when both its width and its height are positive; otherwise that
    // bound is ignored.
    if (m_nMinVideoWidth > 0 && m_nMinVideoHeight > 0 && (width < m_nMinVideoWidth || height < m_nMinVideoHeight))
        return false;
    if (m_nMaxVideoWidth > 0 && m_nMaxVideoHeight > 0 && (width > m_nMaxVideoWidth || height > m_nMaxVideoHeight))
        return false;
    int numerator = width;
    int denominator = height;
    // The reduced ratio is compared against the narrowest and widest ratio pairs (index 0
    // numerator, index 1 denominator) by cross-multiplying, and both bounds are inclusive.
    ReduceFraction(numerator, denominator);
    const bool wideEnough =
        int64_t(numerator) * m_nNarrowestRatio[1] >= int64_t(m_nNarrowestRatio[0]) * denominator;
    const bool narrowEnough = int64_t(numerator) * m_nWidestRatio[1] <= int64_t(m_nWidestRatio[0]) * denominator;
    return wideEnough && narrowEnough;
}

bool CStdApplication::IsBetterVideoMode(const Graphics::CGraphics::SVideoMode& x,
                                        const Graphics::CGraphics::SVideoMode& y, int desktopWidth, int desktopHeight)
{
    // The order of preference is: the exact desktop size, then modes that fit on the desktop, then
    // the closest aspect ratio, then area (the largest among modes that fit, the smallest among
    // modes that do not). Equal sizes return false, as a strict ordering for the sort needs.
    if (x.m_nWidth == y.m_nWidth && x.m_nHeight == y.m_nHeight)
        return false;
    const bool xDesktop = x.m_nWidth == desktopWidth && x.m_nHeight == desktopHeight;
    const bool yDesktop = y.m_nWidth == desktopWidth && y.m_nHeight == desktopHeight;
    if (xDesktop || yDesktop)
        return xDesktop;
    const bool xFits = x.m_nWidth <= desktopWidth && x.m_nHeight <= desktopHeight;
    const bool yFits = y.m_nWidth <= desktopWidth && y.m_nHeight <= desktopHeight;
    if (xFits != yFits)
        return yFits;
    const int distance = Compare(RatioDistance(x.m_nWidth, x.m_nHeight, desktopWidth, desktopHeight),
                                 RatioDistance(y.m_nWidth, y.m_nHeight, desktopWidth, desktopHeight));
    if (distance != 0)
        return distance < 0;
    const int64_t xArea = int64_t(x.m_nWidth) * x.m_nHeight;
    const int64_t yArea = int64_t(y.m_nWidth) * y.m_nHeight;
    return xFits ? xArea > yArea : xArea < yArea;
}

void CStdApplication::ChooseVideoMode(Graphics::CGraphics::CParams& params)
{
    // Nothing changes in windowed mode, when any size limit is negative, or without a graphics
    // device.
    if (!params.m_bFullScreen || m_nMinVideoWidth < 0 || m_nMinVideoHeight < 0 || m_nMaxVideoWidth < 0 ||
        m_nMaxVideoHeight < 0 || !m_pGraphics)
        return;
    std::vector<Graphics::CGraphics::SVideoMode> candidates;
    for (const Graphics::CGraphics::SVideoMode& mode : m_pGraphics->GetVideoModes())
    {
        if (IsAcceptableVideoMode(mode.m_nWidth, mode.m_nHeight))
            candidates.push_back(mode);
    }
    if (candidates.empty())
        return;
    const Graphics::CGraphics::SVideoMode& desktop = m_pGraphics->GetDesktopVideoMode();
    const int desktopWidth = desktop.m_nWidth;
    const int desktopHeight = desktop.m_nHeight;
    // The stable sort keeps the device's order among modes that compare equal; the front mode
    // becomes the choice.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [desktopWidth, desktopHeight](const auto& x, const auto& y)
                     { return IsBetterVideoMode(x, y, desktopWidth, desktopHeight); });

    int desktopNumerator = desktopWidth;
    int desktopDenominator = desktopHeight;
    ReduceFraction(desktopNumerator, desktopDenominator);
    CLog& log = CLog::GetInstance();
    log.BeginSection("Acceptable Video Modes");
    for (const Graphics::CGraphics::SVideoMode& mode : candidates)
    {
        int numerator = mode.m_nWidth;
        int denominator = mode.m_nHeight;
        ReduceFraction(numerator, denominator);
        // The delta is the cross-product of the reduced ratios, 0 when the mode has the desktop's
        // ratio and negative when it is narrower.
        log.WriteLine("%dx%d (Area = %d, Ratio = %f (%d/%d), Desktop Ratio Delta = %d)", mode.m_nWidth,
                      mode.m_nHeight, mode.m_nWidth * mode.m_nHeight,
                      static_cast<double>(mode.m_nWidth) / static_cast<double>(mode.m_nHeight), numerator,
                      denominator, desktopDenominator * numerator - desktopNumerator * denominator);
    }
    log.EndSection();
    log.BeginSection("Best Video Mode Selection");
    log.WriteLine("Before : %dx%d", params.m_nWidth, params.m_nHeight);
    params.m_nWidth = candidates.front().m_nWidth;
    params.m_nHeight = candidates.front().m_nHeight;
    log.WriteLine("After : %dx%d", params.m_nWidth, params.m_nHeight);
    log.EndSection();
}

void CStdApplication::ApplyDisplaySettings(bool colour32, bool fullscreen)
{
    if (!m_pGraphics)
        return;
    const Graphics::CGraphics::CParams& current = m_pGraphics->GetParams();
    // A mode change is asked for only when the depth class (above 16 bits or not) or the
    // full-screen flag differs. A windowed change keeps the current colour depth.
    if (colour32 != (current.m_nColorBits > 16) || fullscreen != current.m_bFullScreen)
    {
        Graphics::CGraphics::CParams changed = current;
        changed.m_bFullScreen = fullscreen;
        if (fullscreen)
            changed.m_nColorBits = colour32 ? 24 : 16;
        m_pGraphics->ChangeVideoMode(changed);
    }
    // The system-cursor setting is cleared on every call, and the cursor is updated only when the
    // setting was still on.
    if (m_nUseSystemCursor != 0)
    {
        m_nUseSystemCursor = 0;
        m_pGraphics->UpdateCursor();
    }
}

} // namespace Engine
