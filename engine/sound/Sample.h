#pragma once
// Samples shared by name: a sample is one sound file made ready to play by the current driver (its
// implementation with the decoder list and the voices). The sample manager keeps one sample per
// resource name with a use count; a local sample manager records what one owner took, so that the
// owner gives it all back at once.
//
// Locks: the sample manager's mutex guards its name table, which the main thread and the mixing
// thread (the music fader) share. Where both are taken, the driver lock comes first.

#include "engine/core/Mutex.h"
#include "engine/core/ObjectManager.h"
#include "engine/sound/SoundDriver.h"

#include <memory>

namespace Engine
{
namespace Sound
{

class ISoundManagerService;

// A named sample and its implementation (owned; none when the driver made none).
class CSampleBase : public CReferenced, public CManagedObject
{
public:
    CSampleBase(const char* path, CSampleImpl* impl) : CManagedObject(path), m_pImpl(impl) {}

    CSampleImpl* GetImpl() const { return m_pImpl.get(); }
    // The kind given to SetVoices (SOUND_KIND_EFFECTS or SOUND_KIND_MUSIC).
    int GetKind() const { return m_nKind; }
    bool SetVoices(int count, int kind);

    // Each voice, under the driver lock per voice.
    void Stop();
    bool IsPlaying();
    void RewindBuffers();
    // Each voice, no lock: re-applies the volume of its last Play (a changed kind volume).
    void UpdateBuffersVolume();
    // Each voice's first factor, no lock (the fader holds the driver lock already).
    void SetBuffersVolume(float factor);

private:
    std::unique_ptr<CSampleImpl> m_pImpl;
    int m_nKind = 0;
};

// The class that is created.
class CSample : public CSampleBase
{
public:
    using CSampleBase::CSampleBase;
};

class CSampleManager;

// Samples have nothing left to load in the delayed-loading run.
class CSampleDelayedLoader : public IDelayedLoader
{
public:
    explicit CSampleDelayedLoader(CSampleManager* manager) : m_pManager(manager) {}
    void Begin() override {}
    void End() override {}
    int GetItemCount() override { return 0; }
    void LoadItem(int) override {}

private:
    ref_ptr<CSampleManager> m_pManager;
};

class CSampleManager : public CReferenced,
                       public CDelayedLoadingObjectManager<CSampleBase>,
                       public IObjectManagerService
{
public:
    explicit CSampleManager(ISoundManagerService* soundManager) : m_pSoundManager(soundManager) {}

    // The sample of the path, shared: a live sample of that name counts one use more and is
    // returned whatever else is asked. Otherwise the driver makes a new one with `voices` static
    // voices (0: one streamed voice) of `kind`, its decoder list holding the delay, the file, the
    // post-delay and the padding to the minimum duration (each duration only when not 0). Null
    // without a driver; throws CException when the sample gets no voices.
    ref_ptr<CSampleBase> CreateSample(const char* path, int voices, int kind, double delay, double postDelay,
                                      double minDuration);
    ref_ptr<CSampleBase> FindSample(const char* path);
    // One more use of a sample that the table holds.
    void AddUse(CSampleBase* sample);
    // One use less; a sample whose last reference goes here dies after the mutex is left.
    void ReleaseSample(CSampleBase* sample);
    int GetSampleCount();
    ref_ptr<CSampleBase> GetSample(int index);
    int GetSampleUseCount(const char* path);

    CMutex& GetMutex() { return m_Mutex; }
    ISoundManagerService* GetSoundManager() const { return m_pSoundManager; }

    ref_ptr<IDelayedLoader> CreateDelayedLoader() override { return new CSampleDelayedLoader(this); }
    // The application's view.
    ref_ptr<IDelayedLoader> GetDelayedLoader() override { return CreateDelayedLoader(); }
    void GetLiveObjectNames(std::vector<CString>& names) override;

private:
    CMutex m_Mutex;
    ISoundManagerService* m_pSoundManager;
};

// What one owner (a sound bank, a part of it) took from the sample manager.
class CSampleLocalManager : public CReferenced, public CLocalObjectManager<CSampleBase>
{
public:
    explicit CSampleLocalManager(ISoundManagerService* soundManager) : m_pSoundManager(soundManager) {}
    ~CSampleLocalManager() override;

    // The sample manager's CreateSample, the sample then listed here; null without a driver.
    ref_ptr<CSampleBase> CreateSample(const char* path, int voices, int kind, double delay, double postDelay,
                                      double minDuration);
    // One effect voice, no delays.
    ref_ptr<CSampleBase> LoadSample(const char* path);
    // Gives every acquisition back to the sample manager and empties the lists.
    void ReleaseAll();

    ISoundManagerService* GetSoundManager() const { return m_pSoundManager; }

private:
    ISoundManagerService* m_pSoundManager;
};

} // namespace Sound
} // namespace Engine
