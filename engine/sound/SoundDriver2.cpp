/*
 * Holds the fade machinery shared by the real drivers. The driver keeps a lock-guarded list of
 * voices; each fade tick lets the callback change factors, steps every voice's fade level, then
 * re-applies the volume of each voice whose gain inputs changed. A voice's gain multiplies the
 * kind volume, the curved fade value, both clamped factors and the play volume. The sample base
 * gives its length and output rate at the mixing rate.
 */
#include "engine/sound/SoundDriver2.h"

#include "engine/sound/SoundManager.h"

#include <algorithm>

namespace Engine
{
namespace Sound
{

namespace
{
float Clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}
} // namespace

CSoundDriver2::CSoundDriver2(ISoundManagerService* manager) : CSoundDriver(manager)
{
}

void CSoundDriver2::PauseAll()
{
    CMutexLock lock(m_Lock);
    for (CBuffer2* voice : m_Voices)
        voice->Pause();
}

void CSoundDriver2::ResumeAll()
{
    CMutexLock lock(m_Lock);
    for (CBuffer2* voice : m_Voices)
        voice->Resume();
}

void CSoundDriver2::AddVoice(CBuffer2* voice)
{
    CMutexLock lock(m_Lock);
    m_Voices.push_back(voice);
}

void CSoundDriver2::RemoveVoice(CBuffer2* voice)
{
    CMutexLock lock(m_Lock);
    // Every entry of that voice is removed; a voice not on the list leaves it unchanged.
    m_Voices.erase(std::remove(m_Voices.begin(), m_Voices.end(), voice), m_Voices.end());
}

void CSoundDriver2::FadeTick(float seconds)
{
    // Flags are cleared first so that only changes made during this tick, by the callback or a
    // fade step, lead to a volume update.
    for (CBuffer2* voice : m_Voices)
        voice->ClearVolumeChanged();
    if (m_pFadeCallback)
        m_pFadeCallback(m_pFadeCallbackData, seconds);
    // The callback may have destroyed samples, which took their voices off the list.
    for (CBuffer2* voice : m_Voices)
        voice->StepFade(seconds);
    // Each flagged voice gets the volume of its last Play again, so that the new fade level and
    // factors reach the device.
    for (CBuffer2* voice : m_Voices)
        if (voice->IsVolumeChanged())
            voice->SetVolume(voice->GetPlayParams().m_fVolume);
}

// ---------------------------------------------------------------------------------------------

CBuffer2::CBuffer2(CSoundDriver2* driver, CSampleImplBase* owner) : m_pDriver(driver), m_pOwner(owner)
{
}

void CBuffer2::FadeOut(float seconds, bool stop)
{
    m_bFadeDone = false;
    m_bStopWhenFadedOut = stop;
    // The level changes at once per tick, not here. Example: 2 seconds gives -0.5 per second, so a
    // level of 1 reaches 0 after 2 seconds of ticks.
    m_fFadeRate = -1.0f / seconds;
}

void CBuffer2::FadeIn(float seconds)
{
    m_bFadeDone = false;
    m_bStopWhenFadedOut = false;
    m_fFadeRate = 1.0f / seconds;
}

void CBuffer2::SetFadeLevel(float level)
{
    m_fFadeLevel = Clamp01(level);
}

void CBuffer2::SetFactor1(float factor)
{
    // The flag is set only on a real change, so FadeTick updates only the voices that need it.
    if (factor != m_fFactor1)
    {
        m_fFactor1 = factor;
        m_bVolumeChanged = true;
    }
}

void CBuffer2::SetFactor2(float factor)
{
    if (factor != m_fFactor2)
    {
        m_fFactor2 = factor;
        m_bVolumeChanged = true;
    }
}

float CBuffer2::GetFadeValue() const
{
    // The level is clamped before the curve, so the curve only ever sees 0..1.
    if (m_fFadeLevel < 0.0f)
        return 0.0f;
    if (m_fFadeLevel > 1.0f)
        return 1.0f;
    return m_pFadeCurve ? m_pFadeCurve(m_fFadeLevel) : m_fFadeLevel;
}

float CBuffer2::GetGain(float volume) const
{
    // A voice without an owner takes the effects kind's volume. Example: kind volume 0.8, fade
    // value 0.5, both factors 1 and volume 0.5 give 0.2.
    const int kind = m_pOwner ? m_pOwner->GetKind() : SOUND_KIND_EFFECTS;
    float gain = GetKindVolume(m_pDriver->GetManager(), kind);
    gain = gain * GetFadeValue();
    gain = gain * Clamp01(m_fFactor1);
    gain = gain * Clamp01(m_fFactor2);
    gain = gain * volume;
    return gain;
}

void CBuffer2::StepFade(float seconds)
{
    if (!m_bCreated || m_fFadeRate == 0.0f)
        return;
    const float before = m_fFadeLevel;
    m_fFadeLevel = m_fFadeLevel + m_fFadeRate * seconds;
    // The comparison is strict: a level that lands exactly on 0 finishes on the next tick.
    // Example: level 0.1, rate -0.5 and 0.3 seconds give -0.05, which is held at 0 and ends the
    // fade.
    if (m_fFadeRate < 0.0f && m_fFadeLevel < 0.0f)
    {
        m_fFadeLevel = 0.0f;
        m_fFadeRate = 0.0f;
        m_bFadeDone = true;
        if (m_bStopWhenFadedOut)
            Stop();
    }
    else if (m_fFadeRate > 0.0f && m_fFadeLevel > 1.0f)
    {
        m_fFadeLevel = 1.0f;
        m_fFadeRate = 0.0f;
        m_bFadeDone = true;
    }
    if (m_fFadeLevel != before)
        m_bVolumeChanged = true;
}

// ---------------------------------------------------------------------------------------------

uint32_t CSampleImplBase::GetLength()
{
    const uint32_t step = m_Resampler.GetStep();
    if (m_Decoders.GetDecoderCount() == 0 || step == 0)
        return 0;
    // Example: 22050 source frames at step 128 give 22050 x 256 / 128 = 44100 output frames; the
    // result is held at UINT32_MAX.
    const uint64_t frames = uint64_t{m_Decoders.GetLength()} * CSampleResampler::ONE / step;
    return static_cast<uint32_t>(std::min<uint64_t>(frames, UINT32_MAX));
}

uint32_t CSampleImplBase::GetOutputRate()
{
    ISoundManagerService* manager = m_pDriver->GetManager();
    CSoundDriver* driver = manager ? manager->GetDriver() : nullptr;
    // The rate of the driver the manager reports is preferred; this sample's own driver gives it
    // only when there is no manager or no driver.
    return driver ? driver->GetMixingRate() : m_pDriver->GetMixingRate();
}

} // namespace Sound
} // namespace Engine
