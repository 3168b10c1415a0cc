#pragma once
// The sound manager: the process-wide entry point of the sound layer. It holds the driver the
// application chose and one volume per sample kind (effects and music), which every voice applies.
// It owns the sample manager (Sample.h). The application reaches it through ISoundManagerService.

#include "engine/core/Referenced.h"

namespace Engine
{

class IObjectManagerService;

namespace Sound
{
class CSoundDriver;
class CSampleManager;

// Sample kinds, each with its volume.
enum ESoundKind
{
    SOUND_KIND_EFFECTS = 0,
    SOUND_KIND_MUSIC = 1,
};

// The process-wide sound manager as the application uses it.
class ISoundManagerService
{
public:
    virtual ~ISoundManagerService() = default;
    // The driver the manager plays through (not owned: the application deletes it).
    virtual void SetDriver(CSoundDriver* driver) = 0;
    virtual CSoundDriver* GetDriver() = 0;
    // Creates the sample manager.
    virtual bool Init() = 0;
    // Releases the sample manager.
    virtual void Done() = 0;
    virtual float GetSoundVolume() = 0;
    virtual void SetSoundVolume(float volume) = 0;
    virtual float GetMusicVolume() = 0;
    virtual void SetMusicVolume(float volume) = 0;
    // Applies the manager's volume of `kind` again to every voice of that kind.
    virtual void UpdateVolumes(int kind) = 0;
    // The application's view of the sample manager; null before Init.
    virtual IObjectManagerService* GetSampleManagerService() = 0;
    // A new reference to the sample manager; null before Init.
    virtual ref_ptr<CSampleManager> GetSampleManager();
    // The driver's Lock / Unlock when a driver is set, else nothing.
    void LockDriver();
    void UnlockDriver();
};

// The volume of a sample kind as `manager` holds it: 1 without a manager.
float GetKindVolume(ISoundManagerService* manager, int kind);

// Holds the driver lock of a sound manager for a scope.
class CSoundDriverLock
{
public:
    explicit CSoundDriverLock(ISoundManagerService* manager) : m_pManager(manager)
    {
        if (m_pManager)
            m_pManager->LockDriver();
    }
    ~CSoundDriverLock()
    {
        if (m_pManager)
            m_pManager->UnlockDriver();
    }
    CSoundDriverLock(const CSoundDriverLock&) = delete;
    CSoundDriverLock& operator=(const CSoundDriverLock&) = delete;

private:
    ISoundManagerService* m_pManager;
};

// The one sound manager of the process: a static object, held by plain pointer, never by ref_ptr.
class CSoundManager : public CReferenced, public ISoundManagerService
{
public:
    static CSoundManager* GetInstance();

    void SetDriver(CSoundDriver* driver) override { m_pDriver = driver; }
    CSoundDriver* GetDriver() override { return m_pDriver; }
    bool Init() override;
    void Done() override;
    float GetSoundVolume() override { return m_fSoundVolume; }
    void SetSoundVolume(float volume) override { m_fSoundVolume = volume; }
    float GetMusicVolume() override { return m_fMusicVolume; }
    void SetMusicVolume(float volume) override { m_fMusicVolume = volume; }
    void UpdateVolumes(int kind) override;
    IObjectManagerService* GetSampleManagerService() override;
    ref_ptr<CSampleManager> GetSampleManager() override;

private:
    CSoundManager();
    ~CSoundManager() override;

    CSoundDriver* m_pDriver = nullptr;
    ref_ptr<CSampleManager> m_pSampleManager;
    float m_fSoundVolume = 1.0f;
    float m_fMusicVolume = 1.0f;
};

} // namespace Sound
} // namespace Engine
