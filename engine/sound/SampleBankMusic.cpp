// The sound bank's playing side: effects and music by id on a part handle, and the music fader
// that runs as the driver's fade callback on the mixing thread.

#include "engine/core/Exception.h"
#include "engine/core/NameObserver.h"
#include "engine/sound/SampleBank.h"
#include "engine/sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace Engine
{
namespace Sound
{

namespace
{
// The sample manager without taking a reference: these steps run on the mixing thread, and the
// manager's count is a plain one that the main thread changes as well.
CSampleManager* SampleManagerOf(ISoundManagerService* sound)
{
    return sound ? dynamic_cast<CSampleManager*>(sound->GetSampleManagerService()) : nullptr;
}
} // namespace

// Registers UpdateMusicFade with this bank as its data pointer, under the driver lock that the
// bank's other steps also take against the mixing thread. With no sound manager or no driver,
// nothing is registered.
void CSampleBank::AttachToDriver()
{
    CSoundDriverLock lock(m_pSoundManager);
    if (CSoundDriver* driver = m_pSoundManager ? m_pSoundManager->GetDriver() : nullptr)
        driver->SetFadeCallback(&CSampleBank::UpdateMusicFade, this);
}

void CSampleBank::Clear()
{
    // Unhooks the fader first so the mixing thread stops stepping the parts, then copies the
    // acquired samples before ReleaseAll. `held` keeps those samples alive until after the lock
    // block ends.
    std::vector<ref_ptr<CSampleBase>> held;
    {
        CSoundDriverLock lock(m_pSoundManager);
        if (CSoundDriver* driver = m_pSoundManager ? m_pSoundManager->GetDriver() : nullptr)
            driver->SetFadeCallback(nullptr, nullptr);
        held = m_pLocalManager->GetAcquiredObjects();
        m_pLocalManager->ReleaseAll();
        m_Parts.clear();
    }
    // The samples die here, outside the lock.
}

// An empty channel never matches, even when `name` is empty.
bool CSampleBank::IsCurrentMusic(const CString& name) const
{
    for (const auto& channel : m_CurrentMusic)
        if (!channel.second.IsEmpty() && channel.second == name)
            return true;
    return false;
}

// Takes at most one bank reference per resource name. If a live acquired object already has the
// same name, nothing happens, so repeated fade-in starts do not stack uses. Otherwise the sample
// joins the local manager and, when a sample manager exists, its use is counted there.
void CSampleBank::AcquireMusicSample(CSampleBase* sample)
{
    for (const ref_ptr<CSampleBase>& held : m_pLocalManager->GetAcquiredObjects())
        if (IsLiveObject(held.Get()) && held->GetResourceName() == sample->GetResourceName())
            return;
    m_pLocalManager->AddObject(sample);
    if (CSampleManager* samples = SampleManagerOf(m_pSoundManager))
        samples->AddUse(sample);
}

// Drops every live acquired object with a matching name, not just the first, and releases each one
// in the sample manager too. It walks a local vector, so RemoveObject cannot disturb the loop.
void CSampleBank::ReleaseMusicSample(CSampleBase* sample)
{
    CSampleManager* samples = SampleManagerOf(m_pSoundManager);
    const std::vector<ref_ptr<CSampleBase>> acquired = m_pLocalManager->GetAcquiredObjects();
    for (const ref_ptr<CSampleBase>& held : acquired)
    {
        if (!IsLiveObject(held.Get()) || !(held->GetResourceName() == sample->GetResourceName()))
            continue;
        m_pLocalManager->RemoveObject(held.Get());
        if (samples)
            samples->ReleaseSample(held.Get());
    }
}

// Runs as the driver's fade callback, with `data` the bank registered in AttachToDriver. It makes
// two passes: first the lowest fade factor over all parts (1 when nothing ducks), then every
// part's music gets that volume and is stepped by `seconds`. A ducking effect in one part
// therefore lowers the music of every part.
void CSampleBank::UpdateMusicFade(void* data, float seconds)
{
    CSampleBank* bank = static_cast<CSampleBank*>(data);
    float ducking = 1.0f;
    for (const ref_ptr<CSampleBankPartDesc>& part : bank->m_Parts)
        ducking = std::min(ducking, part->GetMusicFadeFactor());
    for (const ref_ptr<CSampleBankPartDesc>& part : bank->m_Parts)
        part->ApplyMusicFade(ducking, seconds);
}

// Gives the volume factor that music should have while this part's effects play, where 1 means no
// ducking. Each playing voice of an effect with a nonzero depth can lower the result, and the
// minimum over all voices wins.
float CSampleBank::CSampleBankPartDesc::GetMusicFadeFactor()
{
    float result = 1.0f;
    for (const CSampleBankFX& entry : m_FX)
    {
        CSampleBase* sample = entry.m_pSample.Get();
        CSampleImpl* impl = sample ? sample->GetImpl() : nullptr;
        if (entry.m_fMusicFadeDepth == 0.0f || !impl)
            continue;
        const uint32_t rate = impl->GetOutputRate();
        const uint32_t length = impl->GetLength();
        if (rate == 0 || length == 0)
            continue;
        // The ducking window is the configured duration, or else the sample's own length. For
        // example, 88200 frames at 44100 Hz give 2 s. Voices past the window no longer duck.
        const float duration = entry.m_fMusicFadeDuration > 0.0f ? entry.m_fMusicFadeDuration
                                                                 : static_cast<float>(length) / static_cast<float>(rate);
        if (!(duration > 0.0f))
            continue;
        const int voices = impl->GetVoiceCount();
        for (int i = 0; i < voices; ++i)
        {
            CBuffer* voice = impl->GetVoice(i);
            if (!voice || voice->GetState() != BUFFER_PLAYING)
                continue;
            const float t = static_cast<float>(voice->GetPosition()) / static_cast<float>(rate);
            if (!(t < duration))
                continue;
            float level = 0.0f;
            // `level` is how much music is kept. It is 1 at t = 0, falls to 0 over the first `out`
            // seconds, and rises back to 1 over the last `in` seconds before `duration`. With both
            // zero, the duck is full for the whole window. Looping effects keep level 0, a steady
            // full-depth duck.
            if (!entry.m_bLoop)
            {
                const float out = entry.m_fMusicFadeOutDuration;
                const float in = entry.m_fMusicFadeInDuration;
                const float fadeOut = out > 0.0f && t <= out ? 1.0f - t / out : 0.0f;
                const float fadeIn = in > 0.0f && t >= duration - in ? (t - (duration - in)) / in : 0.0f;
                level = std::max(fadeOut, fadeIn);
            }
            // Depth is a percentage. For example, depth 50 with level 0.5 gives 1 - 0.5 * 50 *
            // 0.01 = 0.75.
            result = std::min(result, 1.0f - (1.0f - level) * entry.m_fMusicFadeDepth * 0.01f);
        }
    }
    return result;
}

// True when no music entry of this part, other than the bank's current music, has its first voice
// playing. Entries with no impl or no voices are skipped.
bool CSampleBank::CSampleBankPartDesc::IsOtherMusicSilent()
{
    for (const CSampleBankMusic& entry : m_Music)
    {
        CSampleBase* sample = entry.m_pSample.Get();
        CSampleImpl* impl = sample ? sample->GetImpl() : nullptr;
        if (!impl || impl->GetVoiceCount() == 0 || m_pBank->IsCurrentMusic(sample->GetResourceName()))
            continue;
        if (impl->GetVoice(0)->GetState() == BUFFER_PLAYING)
            return false;
    }
    return true;
}

void CSampleBank::CSampleBankPartDesc::ApplyMusicFade(float duckingFactor, float seconds)
{
    // With cross-fade on, the silence check is skipped, because StepMusicFade fades the new track
    // in regardless.
    const bool otherSilent = m_pBank->m_bCrossFade ? false : IsOtherMusicSilent();
    for (CSampleBankMusic& entry : m_Music)
    {
        // Held while its track steps: giving it back may drop its last other reference.
        ref_ptr<CSampleBase> sample = entry.m_pSample.Get();
        if (!sample)
            continue;
        // Every music sample gets the shared ducking factor, whether it is fading in, fading out
        // or idle.
        sample->SetBuffersVolume(duckingFactor);
        StepMusicFade(entry, *sample, seconds, otherSilent);
    }
}

// Moves the first voice of one track a step along its fade, which is kept in the voice's second
// factor. Current music rises toward 1; anything else falls and is stopped at 0. For example, a 2
// s fade with 0.5 s calls gives a step of 0.25, so the fade takes four calls. A zero duration
// makes the step 1, an immediate switch.
void CSampleBank::CSampleBankPartDesc::StepMusicFade(CSampleBankMusic& entry, CSampleBase& sample, float seconds,
                                                     bool otherSilent)
{
    CSampleImpl* impl = sample.GetImpl();
    if (!impl || impl->GetVoiceCount() == 0)
        return;
    CBuffer* voice = impl->GetVoice(0);
    float level = voice->GetFactor2();
    const float duration = m_pBank->m_fMusicFadeDuration;
    const float step = duration != 0.0f ? seconds / duration : 1.0f;
    if (m_pBank->IsCurrentMusic(sample.GetResourceName()))
    {
        // Without cross-fade, the new track holds its level while other music of this part still
        // plays.
        if (!m_pBank->m_bCrossFade && !otherSilent)
        {
            voice->SetFactor2(level);
            return;
        }
        // A level of exactly 0 marks the start of a fade-in. The sample is acquired once here, and
        // the voice is started only if it is not already playing.
        const bool start = level == 0.0f;
        if (start)
            m_pBank->AcquireMusicSample(&sample);
        level = std::min(level + step, 1.0f);
        if (start && voice->GetState() != BUFFER_PLAYING)
        {
            const uint32_t rate = impl->GetOutputRate();
            const uint32_t length = impl->GetLength();
            // The start frame comes from m_fStartPosition seconds, so 2.5 s at 44100 Hz is frame
            // 110250. Looping tracks wrap it modulo the length, one-shot tracks clamp it to the
            // last frame, and an empty sample starts at 0.
            double frame = std::trunc(static_cast<double>(rate) * entry.m_fStartPosition);
            if (frame > 0.0)
            {
                if (length == 0)
                    frame = 0.0;
                else if (entry.m_bLoop)
                    frame = std::fmod(frame, static_cast<double>(length));
                else
                    frame = std::min(frame, static_cast<double>(length - 1));
            }
            CPlayParams params;
            params.m_fVolume = m_pBank->PickValue(entry.m_Volume) * 0.01f;
            params.m_bLoop = entry.m_bLoop ? 1 : 0;
            params.m_nStart = frame > 0.0 ? static_cast<uint32_t>(frame) : 0;
            params.m_fFactor2 = level;
            voice->Play(params);
        }
        else
        {
            voice->SetFactor2(level);
        }
        return;
    }
    // Not the current music, so the track fades out. At 0 or below, the sample is given back, the
    // voice stopped and its factor reset to 0, so a later fade-in takes the start branch again.
    level -= step;
    if (level > 0.0f)
    {
        voice->SetFactor2(level);
        return;
    }
    m_pBank->ReleaseMusicSample(&sample);
    if (voice->GetState() == BUFFER_PLAYING)
        voice->Stop();
    voice->SetFactor2(0.0f);
}

// Acquires in the bank every music sample of this part whose first voice still plays, so the fader
// can fade those samples out and release them after the part is gone.
void CSampleBank::CSampleBankPartDesc::HandOverPlayingMusic()
{
    for (CSampleBankMusic& entry : m_Music)
    {
        CSampleBase* sample = entry.m_pSample.Get();
        CSampleImpl* impl = sample ? sample->GetImpl() : nullptr;
        if (impl && impl->GetVoiceCount() > 0 && impl->GetVoice(0)->GetState() == BUFFER_PLAYING)
            m_pBank->AcquireMusicSample(sample);
    }
}

// A hooked part does nothing here. A loaded part hands its playing music to the bank, then clears
// every current-music channel that names one of its samples. This leaves the fader to fade those
// tracks out rather than keep them current.
CSampleBankPart::~CSampleBankPart()
{
    if (m_pHook)
        return;
    CSampleBank* bank = m_pDesc->m_pBank;
    // The fader takes and drops references to the same samples: their counts change under the lock.
    CSoundDriverLock lock(bank->GetSoundManager());
    if (m_bLoaded)
    {
        m_pDesc->HandOverPlayingMusic();
        for (const ref_ptr<CSampleBase>& sample : m_pLocalManager->GetDistinctObjects())
            for (auto& channel : bank->m_CurrentMusic)
                if (IsLiveObject(sample.Get()) && !channel.second.IsEmpty() && channel.second == sample->GetResourceName())
                    channel.second = CString();
    }
    m_pLocalManager = nullptr;
}

// Loads the descriptor's samples only once, and a hooked part never loads them.
void CSampleBankPart::LoadSamples()
{
    if (m_bLoaded || m_pHook)
        return;
    m_pDesc->LoadSamples();
    m_bLoaded = true;
}

// Records the asked id with NoteAskedName before the lookup, then throws CException when the part
// has no effect with that id.
CSampleBank::CSampleBankFX& CSampleBankPart::FindFX(const char* id)
{
    NoteAskedName(AskedName::SOUND, m_pDesc->m_pBank->m_FileName.GetString(), m_pDesc->m_Name.GetString(), ':', id, false);
    CSampleBank::CSampleBankFX* entry = m_pDesc->FindFX(id);
    if (!entry)
        throw CException("Can't find FX by id = '%s'", id);
    return *entry;
}

// Throws when the entry has no sample or the sample has no impl, so the play, stop and query calls
// can use GetImpl() without checking.
CSampleBase& CSampleBankPart::GetLiveSample(CSampleBank::CSampleBankSound& entry)
{
    CSampleBase* sample = entry.m_pSample.Get();
    if (!sample || !sample->GetImpl())
        throw CException("Sound part '%s' has no loaded sample for id '%s'", m_pDesc->m_Name.GetString(),
                         entry.m_Id.GetString());
    return *sample;
}

void CSampleBankPart::PlayFX(const char* id)
{
    // Uses frequency and volume multipliers of 1, no pan offset, no loop, start frame 0, and fade
    // level and both factors of 1.
    PlayFXEx(id, 1.0f, 1.0f, 0.0f, false, 0, 1.0f, 1.0f, 1.0f);
}

void CSampleBankPart::PlayFXEx(const char* id, float frequency, float volume, float pan, bool loop, uint32_t start,
                               float fadeLevel, float factor1, float factor2)
{
    if (m_pHook)
        return m_pHook->OnPlayFX(id, frequency, volume, pan, loop);
    CSampleBank& bank = *m_pDesc->m_pBank;
    // The mixing thread steps the same voices.
    CSoundDriverLock lock(bank.GetSoundManager());
    CSampleBank::CSampleBankFX& entry = FindFX(id);
    CSampleBase& sample = GetLiveSample(entry);
    CPlayParams params;
    params.m_fFrequency = frequency;
    // The entry's volume is a percentage chosen by PickValue, scaled by the caller's multiplier.
    // Pan adds the entry's percentage to the caller's offset and is clamped to -1..1, so 80 and
    // 0.5 give 1.3, which plays as 1.
    params.m_fVolume = bank.PickValue(entry.m_Volume) * 0.01f * volume;
    params.m_fPan = std::clamp(bank.PickValue(entry.m_Pan) * 0.01f + pan, -1.0f, 1.0f);
    params.m_bLoop = loop ? 1 : 0;
    params.m_nStart = start;
    params.m_fFadeLevel = fadeLevel;
    params.m_fFactor1 = factor1;
    params.m_fFactor2 = factor2;
    sample.GetImpl()->Play(params);
}

void CSampleBankPart::PlayFXLooped(const char* id)
{
    if (m_pHook)
        return m_pHook->OnPlayFX(id, 1.0f, 1.0f, 0.0f, true);
    CSampleBank& bank = *m_pDesc->m_pBank;
    CSoundDriverLock lock(bank.GetSoundManager());
    CSampleBank::CSampleBankFX& entry = FindFX(id);
    CSampleBase& sample = GetLiveSample(entry);
    CPlayParams params;
    // Only volume and loop are set here; the other play parameters keep what CPlayParams starts
    // with.
    params.m_fVolume = bank.PickValue(entry.m_Volume) * 0.01f;
    params.m_bLoop = 1;
    sample.GetImpl()->Play(params);
}

void CSampleBankPart::StopFX(const char* id)
{
    if (m_pHook)
        return m_pHook->OnStopFX(id);
    CSoundDriverLock lock(m_pDesc->m_pBank->GetSoundManager());
    GetLiveSample(FindFX(id)).Stop();
}

bool CSampleBankPart::IsFXPlaying(const char* id)
{
    if (m_pHook)
        return m_pHook->OnIsFXPlaying(id);
    CSoundDriverLock lock(m_pDesc->m_pBank->GetSoundManager());
    return GetLiveSample(FindFX(id)).IsPlaying();
}

// Only channel 0 of m_CurrentMusic is ever set here, and the fader does the actual switching. A
// null id clears the channel, so current music fades out. Asking for the same track again changes
// nothing, not even its start position, and a negative position keeps the entry's stored one.
void CSampleBankPart::PlayMusic(const char* id, double position)
{
    if (m_pHook)
        return;
    CSampleBank& bank = *m_pDesc->m_pBank;
    CSoundDriverLock lock(bank.GetSoundManager());
    if (!id)
    {
        bank.m_CurrentMusic[0] = CString();
        return;
    }
    NoteAskedName(AskedName::SOUND, bank.m_FileName.GetString(), m_pDesc->m_Name.GetString(), ':', id, false);
    CSampleBank::CSampleBankMusic* entry = m_pDesc->FindMusic(id);
    if (!entry)
        throw CException("Can't find Music by id = '%s'", id);
    const CString& name = GetLiveSample(*entry).GetResourceName();
    CString& current = bank.m_CurrentMusic[0];
    if (!current.IsEmpty() && current == name)
        return;
    if (position >= 0.0)
        entry->m_fStartPosition = position;
    // Setting the name is the whole switch. On its next call the fader treats this track as
    // current, starts it from m_fStartPosition and fades the old one out.
    current = name;
}

} // namespace Sound
} // namespace Engine
