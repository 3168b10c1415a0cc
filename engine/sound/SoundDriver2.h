#pragma once
// The common part of the real sound drivers: the driver lock and the voice list with the fade tick
// (CSoundDriver2), the voice with its fade level, curve and extra factors (CBuffer2), and the
// sample implementation over a voice type with its decoder list, resampler and voice choice
// (CSampleImpl2<T>).
//
// Locks: the driver lock is recursive. The mixing thread holds it for each pass (fade tick and
// streaming refills); the main thread takes it to pause and resume, to add and remove voices and,
// through a voice's Lock, around operations of the sample layer.

#include "engine/core/Mutex.h"
#include "engine/sound/SampleDecoderList.h"
#include "engine/sound/SampleResampler.h"
#include "engine/sound/SoundDriver.h"

#include <memory>
#include <vector>

namespace Engine
{
namespace Sound
{

class CBuffer2;
class CSampleImplBase;

class CSoundDriver2 : public CSoundDriver
{
public:
    explicit CSoundDriver2(ISoundManagerService* manager);

    void Lock() override { m_Lock.Lock(); }
    void Unlock() override { m_Lock.Unlock(); }
    CMutex& GetLock() { return m_Lock; }
    // Under the driver lock, Pause / Resume on every voice of the list in order.
    void PauseAll() override;
    void ResumeAll() override;

    // Under the driver lock: appends to the voice list / removes from it.
    void AddVoice(CBuffer2* voice);
    void RemoveVoice(CBuffer2* voice);
    // The caller holds the driver lock: clears every voice's volume-changed flag, calls the fade
    // callback, steps every voice's fade and re-applies the volume of each voice whose gain changed.
    void FadeTick(float seconds);
    // Whether the calling thread is the driver's mixing thread (which holds the lock while it
    // runs the fade callback, where samples may die).
    virtual bool IsMixingThread() const { return false; }

    int GetVoiceListSize() const { return static_cast<int>(m_Voices.size()); }
    CBuffer2* GetListedVoice(int index) const { return m_Voices[static_cast<size_t>(index)]; }

protected:
    CMutex m_Lock;
    // The voices that have a device buffer, in the order they were added.
    std::vector<CBuffer2*> m_Voices;
};

class CBuffer2 : public CBuffer
{
public:
    CBuffer2(CSoundDriver2* driver, CSampleImplBase* owner);

    void Lock() override { m_pDriver->Lock(); }
    void Unlock() override { m_pDriver->Unlock(); }
    void SetFadeCurve(FadeCurveFunction curve) override { m_pFadeCurve = curve; }
    void FadeOut(float seconds, bool stop) override;
    void FadeIn(float seconds) override;
    // Stores the level clamped to 0..1; the volume is not re-applied here.
    void SetFadeLevel(float level) override;
    float GetFactor2() override { return m_fFactor2; }
    void SetFactor1(float factor) override;
    void SetFactor2(float factor) override;
    bool IsFadeDone() override { return m_bFadeDone; }

    // 0 below level 0, 1 above 1, else the curve of the level (the level itself without one).
    float GetFadeValue() const;
    // kind volume x fade value x clamp(factor 1) x clamp(factor 2) x volume, each product a float.
    float GetGain(float volume) const;
    // Advances the fade by `seconds` (nothing without a device buffer or a fade).
    void StepFade(float seconds);

    float GetFadeLevel() const { return m_fFadeLevel; }
    bool IsCreated() const { return m_bCreated; }
    bool IsEnded() const { return m_bEnded; }
    bool IsVolumeChanged() const { return m_bVolumeChanged; }
    void ClearVolumeChanged() { m_bVolumeChanged = false; }
    CSampleImplBase* GetOwner() const { return m_pOwner; }

protected:
    CSoundDriver2* m_pDriver;
    CSampleImplBase* m_pOwner;
    bool m_bVolumeChanged = false;
    // Streamed voices: the next block to write to the device.
    std::vector<uint8_t> m_Staging;
    int m_nBlockBytes = 0;
    bool m_bEnded = false;
    bool m_bCreated = false;
    float m_fFadeLevel = 1.0f;
    // Change of the level per second.
    float m_fFadeRate = 0.0f;
    bool m_bFadeDone = true;
    bool m_bStopWhenFadedOut = false;
    float m_fFactor1 = 1.0f;
    float m_fFactor2 = 1.0f;
    FadeCurveFunction m_pFadeCurve = nullptr;
};

// What a voice reads of its sample implementation, whatever its voice type.
class CSampleImplBase : public CSampleImpl
{
public:
    explicit CSampleImplBase(CSoundDriver2* driver) : m_pDriver(driver) {}

    void SetFile(const char* name) override { AddFileDecoder(m_Decoders, name); }
    void SetDelay(double seconds) override { AddDelayDecoder(m_Decoders, seconds); }
    void SetMinDuration(double seconds) override { AddMinDurationDecoder(m_Decoders, seconds); }
    // The decoder list's length at the mixing rate: length x 256 / step, 0 without decoders or step.
    uint32_t GetLength() override;
    uint32_t GetOutputRate() override;

    int GetKind() const { return m_nKind; }
    // A sample asked for 0 voices has one streamed voice.
    bool IsStreamed() const { return m_nVoiceCount == 0; }
    CSampleDecoderList& GetDecoders() { return m_Decoders; }
    CSampleResampler& GetResampler() { return m_Resampler; }
    CSoundDriver2* GetDriver() const { return m_pDriver; }

protected:
    int m_nKind = 0;
    CSoundDriver2* m_pDriver;
    CSampleResampler m_Resampler;
    int m_nVoiceCount = 0;
    CSampleDecoderList m_Decoders;
};

// The sample implementation over voice type T, which provides Create() for voice 0 and
// Duplicate(original) for the others.
template <class T>
class CSampleImpl2 : public CSampleImplBase
{
public:
    explicit CSampleImpl2(CSoundDriver2* driver) : CSampleImplBase(driver) {}
    // Takes the driver lock unless called on the mixing thread (a sample dying inside the fade
    // callback, where the lock is held already); removes and destroys the voices last to first.
    ~CSampleImpl2() override
    {
        const bool lock = !m_pDriver->IsMixingThread();
        if (lock)
            m_pDriver->Lock();
        DestroyVoices();
        if (lock)
            m_pDriver->Unlock();
        m_Decoders.Clear();
    }

    // Stores kind and count and makes max(count, 1) new voices (any earlier ones are destroyed).
    bool SetVoices(int count, int kind) override
    {
        m_pDriver->Lock();
        DestroyVoices();
        m_pDriver->Unlock();
        m_nKind = kind;
        m_nVoiceCount = count;
        const int voices = count > 1 ? count : 1;
        for (int i = 0; i < voices; ++i)
            m_Voices.push_back(std::make_unique<T>(m_pDriver, this));
        return true;
    }

    // Voice 0 creates its device buffer from the decoder list; every further voice shares its
    // data through a duplicate. Each created voice joins the driver's voice list.
    void CreateBuffers() override
    {
        if (m_Voices.empty())
            return;
        T& first = *m_Voices[0];
        if (first.Create())
            m_pDriver->AddVoice(&first);
        for (size_t i = 1; i < m_Voices.size(); ++i)
            if (first.IsCreated() && m_Voices[i]->Duplicate(first))
                m_pDriver->AddVoice(m_Voices[i].get());
    }

    // Plays the first stopped voice in index order, else the one that has played longest (the
    // largest position; the lower index on equal positions). True also without voices. Under the
    // driver lock: the fade tick reads and clears every voice's fade state.
    bool Play(const CPlayParams& params) override
    {
        CMutexLock lock(m_pDriver->GetLock());
        T* chosen = nullptr;
        int64_t longest = -1;
        for (const std::unique_ptr<T>& voice : m_Voices)
        {
            if (voice->GetState() == BUFFER_STOPPED)
            {
                chosen = voice.get();
                break;
            }
            const int64_t position = voice->GetPosition();
            if (position > longest)
            {
                longest = position;
                chosen = voice.get();
            }
        }
        if (chosen)
            chosen->Play(params);
        return true;
    }

    CBuffer* GetVoice(int index) override
    {
        if (index < 0 || index >= GetVoiceCount())
            return nullptr;
        return m_Voices[static_cast<size_t>(index)].get();
    }
    int GetVoiceCount() override { return static_cast<int>(m_Voices.size()); }

private:
    void DestroyVoices()
    {
        for (size_t i = m_Voices.size(); i-- > 0;)
        {
            T& voice = *m_Voices[i];
            if (voice.IsCreated())
                m_pDriver->RemoveVoice(&voice);
            voice.Destroy();
        }
        m_Voices.clear();
    }

    std::vector<std::unique_ptr<T>> m_Voices;
};

} // namespace Sound
} // namespace Engine
