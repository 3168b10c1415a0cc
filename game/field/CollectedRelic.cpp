// A completed relic's flight to the relic area: an eased horizontal and a straight vertical run
// over 0.9 of "relic_flying_time", growing to 1.3 times its size, then resting while it shrinks
// back; its trail, its two sounds and its draw.

#include "game/field/GameState.h"

#include "engine/graphics/SpriteBatch.h"
#include "engine/particles/ZeltParticleEmitter.h"
#include "game/field/FieldDrawing.h"

using Engine::ref_ptr;
// The curve list type behind each of the flight's three values (X, Y and scale); CurrentValue
// reads whichever of its curves is current.
typedef Engine::KeyFramer::COneTimeCurveList<float> CCurveList;

namespace
{

// The value of the list's current curve; 0 without a list or a current curve.
float CurrentValue(const ref_ptr<CTimeObject>& object)
{
    // dynamic_cast yields null for an object of another type, so such an object reads as 0 like a
    // missing one.
    const auto* list = dynamic_cast<const CCurveList*>(object.Get());
    const Engine::KeyFramer::CBaseOneTimeCurve<float>* curve = list ? list->GetCurrentCurve() : nullptr;
    return curve ? curve->GetValue() : 0.0f;
}

} // namespace

void CCollectedRelic::UpdateFlight(ref_ptr<CTimeObject> parent, double time)
{
    // m_pXCurve marks a flight already built; it is reset on arrival, when m_bFlying is also
    // cleared, so the lists are built once per flight.
    if (m_bFlying && !m_pXCurve)
    {
        const double t = m_Settings.GetFloat("relic_flying_time");
        // The curves made below are kept in m_Effects; clearing it first drops any left from an
        // earlier flight or from SetArrived.
        m_Effects.clear();
        auto list = [&](float from, float to, float rest, double acceleration, double deceleration,
                        double restAcceleration, double restDeceleration) {
            ref_ptr<CTimeObject> curves = new CCurveList(parent.Get(), 0.0);
            // The second curve starts where the first ends and goes from `to` to `rest`, so each
            // value changes over 0.9 t and then settles over the last 0.1 t.
            m_Effects.push_back(new CEasyCurve(curves.Get(), from, to, 0.0, 0.9 * t, acceleration, deceleration));
            m_Effects.push_back(new CEasyCurve(curves.Get(), to, rest, 0.9 * t, 0.1 * t, restAcceleration,
                                               restDeceleration));
            return curves;
        };
        // X holds its target during the rest (to equals rest), and X alone is eased at both ends;
        // Y uses zero easing.
        m_pXCurve = list(m_fStartX, m_fTargetX, m_fTargetX, 1.0, 1.0, 1.0, 1.0);
        m_pYCurve = list(m_fStartY, m_fTargetY, m_fTargetY, 0.0, 0.0, 0.0, 0.0);
        if (m_pZeltFile)
            m_pEmitter = m_pZeltFile->CreateEmitter("relic_fly", static_cast<float>(time));
        // Scale grows from 1 to 1.3 over the flight and falls back to 1 during the rest, eased
        // only on the way back.
        m_pScaleCurve = list(1.0f, 1.3f, 1.0f, 0.0, 0.0, 1.0, 0.0);
        m_pOwner->GetSoundPart()->PlayFX("amulet_piece_fly");
    }
    if (!m_pXCurve)
        return;
    m_fX = CurrentValue(m_pXCurve);
    m_fY = CurrentValue(m_pYCurve);
    if (IsLive(m_pEmitter))
        m_pEmitter->SetPosition(m_fX, m_fY, 0.0f);
    // The static_cast holds because m_pXCurve is only ever set from the list lambda above.
    const auto* xList = static_cast<const CCurveList*>(m_pXCurve.Get());
    if (xList->GetStart() + xList->GetDuration() < xList->GetCurrentTime())
    {
        m_pOwner->GetSoundPart()->PlayFX("amulet_piece_use");
        // The scale list is kept, so Draw goes on reading it after arrival; only SetArrived drops
        // it.
        m_pXCurve.Reset();
        m_pYCurve.Reset();
        if (IsLive(m_pEmitter))
            m_pEmitter->SetEmitting(false);
        if (m_pSprite)
            m_pSprite->SetFrame(1);
        m_bArrived = true;
        m_bFlying = false;
    }
}

// Jumps straight to the arrived state with no sound or emitter change; with the scale list gone,
// Draw uses a scale of 1.
void CCollectedRelic::SetArrived()
{
    m_Effects.clear();
    m_pXCurve.Reset();
    m_pYCurve.Reset();
    m_pScaleCurve.Reset();
    m_bFlying = false;
    m_bArrived = true;
}

void CCollectedRelic::Draw()
{
    Engine::Graphics::CGraphics* graphics = m_pOwner->application ? m_pOwner->application->m_pGraphics : nullptr;
    if (!graphics || !m_pSprite)
        return;
    Engine::Graphics::CSpriteBatch batch(graphics);
    const float scale = m_pScaleCurve ? CurrentValue(m_pScaleCurve) : 1.0f;
    m_pSprite->SetFrame(m_bArrived ? 1 : 0);
    int width = 0, height = 0;
    m_pSprite->GetFrameSize(width, height);
    // An odd frame size moves the centre back half a pixel: a 31-pixel width gives dx -0.5, and a
    // 32-pixel width gives 0.
    const float dx = width % 2 != 0 ? -0.5f : 0.0f;
    const float dy = height % 2 != 0 ? -0.5f : 0.0f;
    // The tint falls as relicDoneFade rises (fade 0 gives 1.0, fade 1 gives 0), and the sprite
    // sits one pixel right of m_fX.
    batch.DrawColoredScaledCentered(FieldColor(1.0f - m_pOwner->relicDoneFade), m_pSprite, m_fX + dx + 1.0f,
                                    m_fY + dy, scale, scale);
    batch.FlushIfBatching();
}
