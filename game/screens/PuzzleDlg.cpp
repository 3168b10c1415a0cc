/*
 * Fades the game's dialogs in and out, and opens and closes them from place layers. FadeIn and
 * FadeOut only set flags and mark the dialog inactive. The next Update builds the curve, advances
 * it and copies its value into m_fAlpha; when the curve finishes, Update records the faded-in or
 * faded-out state and clears the inactive state. Draw tints the dialog's picture with m_fAlpha and
 * then draws the children. OpenPuzzleDialog builds a dialog into a slot, and ClosePuzzleDialog is
 * called repeatedly: its first call starts the fade-out, and a later call destroys the dialog once
 * m_bFadedOut is set.
 */
#include "game/screens/PuzzleDlg.h"

#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsDrawContext.h"
#include "engine/controls/ControlsManager.h"
#include "engine/controls/Desktop.h"
#include "engine/core/Color.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/placefile/PlaceObjects.h"

#include <algorithm>

using Engine::ref_ptr;
using Engine::KeyFramer::COneTimeEasyCurve;

namespace
{
// Fade-in: fast start, soft end; fade-out: soft start, fast end.
constexpr double FADE_IN_ACCELERATION = 0.0;
constexpr double FADE_IN_DECELERATION = 1.0;
constexpr double FADE_OUT_ACCELERATION = 1.0;
constexpr double FADE_OUT_DECELERATION = 0.0;
} // namespace

CPuzzleDlg::~CPuzzleDlg()
{
    // The fade curve is released in the destructor's body, before the base class is torn down.
    m_pFadeCurve.Reset();
}

bool CPuzzleDlg::IsFadeRunning() const
{
    return IsLiveObject(m_pFadeCurve.Get());
}

void CPuzzleDlg::FadeIn()
{
    // The dialog stays inactive until the fade finishes, so input is not taken while it fades in.
    m_dwStyle |= Engine::Controls::STATE_INACTIVE;
    // The fade-in starts from fully transparent.
    m_fAlpha = 0.0f;
    m_bFadedOut = 0;
    m_bFadeInWanted = 1;
}

bool CPuzzleDlg::FadeOut()
{
    // True only on the first call since the fade-out flag was last cleared, which lets a caller do
    // something once per close.
    const bool first = !m_bFadeOutWanted;
    m_dwStyle |= Engine::Controls::STATE_INACTIVE;
    m_bFadedIn = 0;
    m_bFadeOutWanted = 1;
    return first;
}

// The value runs opposite to alpha: 0 is fully shown and 1 is hidden. During a fade-in at progress
// 0.25 it returns 0.75.
float CPuzzleDlg::GetFadeValue() const
{
    if (m_bFadedIn)
        return 0.0f;
    if (m_bFadedOut)
        return 1.0f;
    if (IsFadeRunning())
    {
        const double progress = std::clamp(m_pFadeCurve->GetProgress(), 0.0, 1.0);
        if (m_bFadeInWanted)
            return static_cast<float>(1.0 - progress);
        if (m_bFadeOutWanted)
            return static_cast<float>(progress);
    }
    // If a fade has been asked for but its curve is not built yet, a fade-in reads as hidden (1)
    // and a fade-out as shown (0).
    if (m_bFadeInWanted)
        return 1.0f;
    return m_bFadeOutWanted ? 0.0f : 1.0f;
}

void CPuzzleDlg::Update(double time, double elapsed)
{
    // The curve is built here rather than in FadeIn or FadeOut, so it starts at this tick's time.
    if (!IsFadeRunning())
    {
        if (m_bFadeInWanted)
            m_pFadeCurve = new COneTimeEasyCurve<float>(nullptr, 0.0f, 1.0f, time, FADE_DURATION, FADE_IN_ACCELERATION,
                                                        FADE_IN_DECELERATION);
        else if (m_bFadeOutWanted)
            m_pFadeCurve = new COneTimeEasyCurve<float>(nullptr, m_fAlpha, 0.0f, time, FADE_DURATION,
                                                        FADE_OUT_ACCELERATION, FADE_OUT_DECELERATION);
    }
    // Completion is checked before the curve is advanced, so the tick that finds the curve
    // finished leaves m_fAlpha at the value from the previous tick.
    if (IsFadeRunning() && m_pFadeCurve->IsFinished())
    {
        if (m_bFadeOutWanted)
            m_bFadedOut = 1;
        if (m_bFadeInWanted)
            m_bFadedIn = 1;
        m_bFadeInWanted = 0;
        m_bFadeOutWanted = 0;
        m_pFadeCurve.Reset();
        // Clearing the inactive state lets the dialog's controls take input again.
        m_dwStyle &= ~Engine::Controls::STATE_INACTIVE;
    }
    if (IsFadeRunning())
    {
        m_pFadeCurve->Update(time, elapsed);
        m_fAlpha = m_pFadeCurve->GetValue();
    }
}

void CPuzzleDlg::Draw(Engine::Controls::CControlsDrawContext& context)
{
    if (Engine::Graphics::PlaceFile::CPlaceSpriteObject* picture = GetPlaceSpriteObject())
    {
        // The picture goes through a batch of its own: what the context holds is drawn first.
        context.Flush();
        context.EnableAlphaBlend();
        Engine::CColor color(1.0f, 1.0f, 1.0f, m_fAlpha);
        // Clamping keeps alpha within 0 to 1 before it is packed.
        color.Clamp();
        picture->GetObject()->SetPackedColor(color.PackRGBA());
        // The object's own draw takes an offset from its layout position: the picture's top-left
        // lands on the window's.
        const Engine::Controls::SPlaceObjectRect rect = Engine::Controls::GetPlaceObjectRect(*picture);
        picture->Draw(static_cast<float>(m_rcWindow.left - rect.m_nLeft), static_cast<float>(m_rcWindow.top - rect.m_nTop),
                      true, 1.0f);
        context.Flush();
    }
    // The children are drawn after the picture, on top of it, and this code does not apply
    // m_fAlpha to them.
    DrawChildren(context);
}

CPuzzleDlg* OpenPuzzleDialog(ref_ptr<CPuzzleDlg>& slot, Engine::Controls::CControlsBuilder& builder,
                             Engine::Graphics::PlaceFile::CPlaceFile& file, const char* layer, bool modal, bool fadeIn,
                             const std::function<void(CPuzzleDlg&)>& prepare)
{
    Engine::Graphics::PlaceFile::CPlaceLayer& source = file.GetLayer(layer);
    Engine::Controls::CControlsManager* manager = builder.GetControlsManager();
    ref_ptr<Engine::Controls::CDesktop> desktop = manager->GetDesktop();
    ref_ptr<Engine::Controls::CDialog> built = builder.CreateControlsFromPlaceLayer(desktop.Get(), &source, nullptr);
    CPuzzleDlg* dialog = dynamic_cast<CPuzzleDlg*>(built.Get());
    // If the layer does not build a CPuzzleDlg, whatever was built is destroyed, the slot is left
    // as it was, and null is returned.
    if (!dialog)
    {
        if (built)
            built->Destroy();
        return nullptr;
    }
    // The slot is filled before prepare runs, so prepare already finds the dialog in the slot.
    slot = dialog;
    if (prepare)
        prepare(*dialog);
    if (modal)
        manager->SetModalControl(dialog);
    // Without fadeIn, the dialog keeps its alpha and its active state as built.
    if (fadeIn)
        dialog->FadeIn();
    return dialog;
}

bool ClosePuzzleDialog(ref_ptr<CPuzzleDlg>& slot)
{
    // A null or dead dialog only empties the slot.
    if (!Engine::Controls::CBaseControl::IsAlive(slot.Get()))
    {
        slot.Reset();
        return false;
    }
    if (slot->m_bFadedOut)
    {
        // The local reference keeps the dialog alive while the slot is emptied and Destroy runs.
        ref_ptr<CPuzzleDlg> dialog = slot;
        slot.Reset();
        dialog->Destroy();
        return false;
    }
    // Once a fade-out is pending, further calls do nothing until it finishes; the result is true
    // only on the call that started the fade-out.
    if (slot->m_bFadeOutWanted)
        return false;
    return slot->FadeOut();
}
