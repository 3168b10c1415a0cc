/*
 * Implements the sample's voice operations and the shared and local sample managers. Every voice
 * operation walks the implementation's voices through ForEachVoice, which stops at the first false
 * return; Stop, IsPlaying and RewindBuffers lock each voice, and the volume setters do not. The
 * sample manager serves CreateSample from its name table under its mutex and builds a new sample
 * through the driver outside it. The local manager forwards to the sound manager's sample manager
 * and lists each sample it gets, so that ReleaseAll gives all of them back.
 */
#include "engine/sound/Sample.h"

#include "engine/core/Exception.h"
#include "engine/sound/SampleDecoder.h"
#include "engine/sound/SoundManager.h"

namespace Engine
{
namespace Sound
{

// The kind is recorded only when the implementation accepts the voices; without an implementation
// the call fails and the kind stays as it was.
bool CSampleBase::SetVoices(int count, int kind)
{
    if (!m_pImpl || !m_pImpl->SetVoices(count, kind))
        return false;
    m_nKind = kind;
    return true;
}

namespace
{
// Calls `step` on every voice of the implementation in index order until it returns false.
template <class STEP>
void ForEachVoice(CSampleImpl* impl, STEP step)
{
    if (!impl)
        return;
    const int count = impl->GetVoiceCount();
    // A voice the implementation returns as null is skipped; the walk ends early only when `step`
    // returns false.
    for (int i = 0; i < count; ++i)
        if (CBuffer* voice = impl->GetVoice(i))
            if (!step(*voice))
                return;
}
} // namespace

void CSampleBase::Stop()
{
    ForEachVoice(m_pImpl.get(), [](CBuffer& voice) {
        voice.Lock();
        voice.Stop();
        voice.Unlock();
        return true;
    });
}

bool CSampleBase::IsPlaying()
{
    bool playing = false;
    ForEachVoice(m_pImpl.get(), [&playing](CBuffer& voice) {
        voice.Lock();
        playing = voice.GetState() == BUFFER_PLAYING;
        voice.Unlock();
        // Returning !playing stops the walk at the first playing voice, so `playing` stays true;
        // otherwise each voice overwrites it and the result is false.
        return !playing;
    });
    return playing;
}

void CSampleBase::RewindBuffers()
{
    // The bank calls this for music entries marked preload.
    ForEachVoice(m_pImpl.get(), [](CBuffer& voice) {
        voice.Lock();
        voice.Refill(0);
        voice.Unlock();
        return true;
    });
}

void CSampleBase::UpdateBuffersVolume()
{
    ForEachVoice(m_pImpl.get(), [](CBuffer& voice) {
        voice.SetVolume(voice.GetPlayParams().m_fVolume);
        return true;
    });
}

void CSampleBase::SetBuffersVolume(float factor)
{
    ForEachVoice(m_pImpl.get(), [factor](CBuffer& voice) {
        voice.SetFactor1(factor);
        return true;
    });
}

ref_ptr<CSampleBase> CSampleManager::CreateSample(const char* path, int voices, int kind, double delay,
                                                  double postDelay, double minDuration)
{
    // Without a driver the result is null before the table is consulted, so even a live sample of
    // that name is not returned.
    CSoundDriver* driver = m_pSoundManager ? m_pSoundManager->GetDriver() : nullptr;
    if (!driver)
        return nullptr;
    {
        CMutexLock lock(m_Mutex);
        ref_ptr<CSampleBase> found = FindObject(path);
        // The lookup and the added use happen under one hold of the mutex, so no release can come
        // between them; the found sample keeps its own voices and kind.
        if (IsLiveObject(found.Get()))
        {
            AddObject(found.Get());
            return found;
        }
    }
    CSampleImpl* impl = driver->CreateSample();
    if (impl)
    {
        // The call order builds the decoder list: delay, file, post-delay, then padding to the
        // minimum duration. With delay 0.5 and the rest 0 the list is the 0.5 delay, then the
        // file.
        if (delay != 0.0)
            impl->SetDelay(delay);
        impl->SetFile(path);
        if (postDelay != 0.0)
            impl->SetDelay(postDelay);
        if (minDuration != 0.0)
            impl->SetMinDuration(minDuration);
    }
    // `impl` may be null here; SetVoices then fails and the call throws, so CreateBuffers below is
    // reached only with an implementation.
    ref_ptr<CSampleBase> sample = new CSample(path, impl);
    // Thrown before registration, so the table never lists a sample without voices; the sample
    // dies with this reference.
    if (!sample->SetVoices(voices, kind))
        throw CException("CSoundManager::CreateSample(...) : FAILED");
    try
    {
        // Only CException is absorbed here; any other exception leaves the sample unregistered.
        impl->CreateBuffers();
    }
    catch (const CException& error)
    {
        // A file that cannot be read does not fail the sample: it is registered and plays nothing.
        LogSilentSample(CString(path), error.GetMessage());
    }
    CMutexLock lock(m_Mutex);
    AddObject(sample.Get());
    return sample;
}

ref_ptr<CSampleBase> CSampleManager::FindSample(const char* path)
{
    CMutexLock lock(m_Mutex);
    return FindObject(path);
}

void CSampleManager::AddUse(CSampleBase* sample)
{
    CMutexLock lock(m_Mutex);
    AddObject(sample);
}

void CSampleManager::ReleaseSample(CSampleBase* sample)
{
    // `held` is declared before the lock and so destroyed after it: a sample whose last reference
    // is this one dies after the mutex is left.
    ref_ptr<CSampleBase> held = sample;
    CMutexLock lock(m_Mutex);
    ReleaseObject(sample);
}

int CSampleManager::GetSampleCount()
{
    CMutexLock lock(m_Mutex);
    return GetObjectCount();
}

ref_ptr<CSampleBase> CSampleManager::GetSample(int index)
{
    CMutexLock lock(m_Mutex);
    return GetObject(index);
}

int CSampleManager::GetSampleUseCount(const char* path)
{
    CMutexLock lock(m_Mutex);
    return GetUseCount(path);
}

void CSampleManager::GetLiveObjectNames(std::vector<CString>& names)
{
    CMutexLock lock(m_Mutex);
    CDelayedLoadingObjectManager<CSampleBase>::GetLiveObjectNames(names);
}

CSampleLocalManager::~CSampleLocalManager()
{
    // The acquisitions go back while the lists still name them; only then are the lists freed.
    ReleaseAll();
    FreeLists();
}

ref_ptr<CSampleBase> CSampleLocalManager::CreateSample(const char* path, int voices, int kind, double delay,
                                                       double postDelay, double minDuration)
{
    // Null when there is no sound manager or it has no sample manager.
    ref_ptr<CSampleManager> samples = m_pSoundManager ? m_pSoundManager->GetSampleManager() : nullptr;
    if (!samples)
        return nullptr;
    ref_ptr<CSampleBase> sample = samples->CreateSample(path, voices, kind, delay, postDelay, minDuration);
    // Only a sample actually returned is listed, so ReleaseAll gives back only uses the sample
    // manager handed out.
    if (sample)
        AddObject(sample.Get());
    return sample;
}

ref_ptr<CSampleBase> CSampleLocalManager::LoadSample(const char* path)
{
    // One static voice of kind effects, with no delay, post-delay or minimum duration.
    return CreateSample(path, 1, SOUND_KIND_EFFECTS, 0.0, 0.0, 0.0);
}

void CSampleLocalManager::ReleaseAll()
{
    ref_ptr<CSampleManager> samples = m_pSoundManager ? m_pSoundManager->GetSampleManager() : nullptr;
    // Without a sample manager the lists are freed without giving anything back.
    if (samples)
        for (const ref_ptr<CSampleBase>& sample : m_Acquired)
            samples->ReleaseSample(sample.Get());
    FreeLists();
}

} // namespace Sound
} // namespace Engine
