/*
 * Runs a fade amount between 0 and 1 and draws a black overlay over the desktop whose alpha moves
 * from the fade-in alpha (amount 0) to the fade-out alpha (amount 1) through GetFadeCurve. Owners
 * write m_nCommand, and Update takes it once and then steps the amount by elapsed / duration on
 * each call. When a step would pass an end, Finish pins the amount there, stops the run and calls
 * the finished handlers. ReadStyle lets a place object replace the starting amount, the duration
 * and both alphas.
 */
#include "engine/controls/ScreenFadeControl.h"

#include "engine/controls/ControlsManager.h"
#include "engine/controls/Desktop.h"
#include "engine/core/Color.h"
#include "engine/placefile/PlaceObjects.h"

namespace Engine
{
namespace Controls
{

// Defaults: amount 0, half-second runs, an overlay that is clear at amount 0 and opaque at amount
// 1, no pending command and no run.
CScreenFadeControl::CScreenFadeControl()
    : m_dFadeAmount(0.0), m_fFadeDuration(0.5f), m_fFadeOutAlpha(1.0f), m_fFadeInAlpha(0.0f), m_bTowardOne(0),
      m_nCommand(FADE_COMMAND_NONE), m_bRunning(0)
{
}

CScreenFadeControl::~CScreenFadeControl()
{
    DeleteAllPointers(m_FinishedHandlers);
}

void CScreenFadeControl::ReadStyle()
{
    // Without a place object the constructor's values stay, and each property is read only when
    // present, so an absent one keeps its value.
    if (!m_pPlaceObject)
        return;
    const Graphics::PlaceFile::CPlaceObject& object = *m_pPlaceObject;
    if (object.HasProperty("fade_amount"))
        m_dFadeAmount = object.GetFloatProperty("fade_amount");
    if (object.HasProperty("fade_duration"))
        m_fFadeDuration = object.GetFloatProperty("fade_duration");
    if (object.HasProperty("fade_in_alpha"))
        m_fFadeInAlpha = object.GetFloatProperty("fade_in_alpha");
    if (object.HasProperty("fade_out_alpha"))
        m_fFadeOutAlpha = object.GetFloatProperty("fade_out_alpha");
}

// Clearing m_bRunning before the handlers run lets a handler see IsRunning false and write a new
// command, which the next Update takes.
void CScreenFadeControl::Finish(double end)
{
    m_dFadeAmount = end;
    m_bRunning = 0;
    CEventControlParams params;
    InvokeHandlers(m_FinishedHandlers, this, &params);
}

void CScreenFadeControl::Update(double, double elapsed)
{
    // Each command is taken once and then reset to NONE; a TOWARD command during a run turns it
    // from the current amount, and STOP leaves the amount where it is.
    switch (m_nCommand)
    {
    case FADE_COMMAND_TOWARD_ZERO:
        m_bRunning = 1;
        m_bTowardOne = 0;
        break;
    case FADE_COMMAND_TOWARD_ONE:
        m_bRunning = 1;
        m_bTowardOne = 1;
        break;
    case FADE_COMMAND_STOP:
        m_bRunning = 0;
        break;
    default:
        break;
    }
    m_nCommand = FADE_COMMAND_NONE;
    if (!m_bRunning)
        return;
    const double end = m_bTowardOne ? 1.0 : 0.0;
    // A run without duration (a layout may say 0) ends at once rather than stepping by an
    // infinite or undefined amount.
    if (!(m_fFadeDuration > 0.0f))
    {
        Finish(end);
        return;
    }
    // With duration 0.5 and elapsed 0.1 the step is 0.2; from 0.9 toward one that gives 1.1, so
    // the run finishes at exactly 1.0. A result of exactly 1.0 is kept, and the next call
    // finishes.
    const double step = elapsed / m_fFadeDuration;
    const double amount = m_bTowardOne ? m_dFadeAmount + step : m_dFadeAmount - step;
    if (amount > 1.0 || amount < 0.0)
        Finish(end);
    else
        m_dFadeAmount = amount;
}

float CScreenFadeControl::GetOverlayAlpha()
{
    // With the default alphas (in 0, out 1) an amount of 0.25 gives alpha 0.25; swapping the two
    // alphas turns the fade around.
    return m_fFadeInAlpha + (m_fFadeOutAlpha - m_fFadeInAlpha) * GetFadeCurve(static_cast<float>(m_dFadeAmount));
}

void CScreenFadeControl::Draw(CControlsDrawContext& context)
{
    const float alpha = GetOverlayAlpha();
    if (alpha >= MIN_VISIBLE_ALPHA && m_pManager)
    {
        ref_ptr<CDesktop> desktop = m_pManager->GetDesktop();
        if (desktop)
        {
            // The fill is in desktop coordinates, whatever the origin of this control.
            const Geometry::CRect screen = desktop->GetScreenRect();
            // With a screen of (0, 0, 800, 600) and an origin of (100, 50), the fill starts at
            // (-100, -50) and is 800 x 600.
            const Geometry::CPoint origin = context.GetOrigin();
            context.EnableAlphaBlend();
            context.FillRect(CColor(0.0f, 0.0f, 0.0f, alpha).PackRGBA(), float(screen.left - origin.x),
                             float(screen.top - origin.y), float(screen.right - screen.left),
                             float(screen.bottom - screen.top));
            context.Flush();
        }
    }
    // The base Draw runs even when the overlay is skipped.
    CBaseControl::Draw(context);
}

} // namespace Controls
} // namespace Engine
