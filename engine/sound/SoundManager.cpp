/*
 * Implements the process-wide sound manager as one static instance. Init creates the sample
 * manager and Done drops it, while the per-kind volumes are plain fields set directly.
 * UpdateVolumes takes the driver lock and then the sample manager's mutex, and walks every sample
 * to apply the volume again to those of the given kind. LockDriver and UnlockDriver do nothing
 * while no driver is set, so a CSoundDriverLock works before SetDriver too.
 */
#include "engine/sound/SoundManager.h"

#include "engine/core/Mutex.h"
#include "engine/sound/Sample.h"
#include "engine/sound/SoundDriver.h"

#include <vector>

namespace Engine
{
namespace Sound
{

float GetKindVolume(ISoundManagerService* manager, int kind)
{
    if (!manager)
        return 1.0f;
    // Any kind other than music gets the effects volume: kind 0, or an unknown kind such as 5,
    // reads GetSoundVolume.
    return kind == SOUND_KIND_MUSIC ? manager->GetMusicVolume() : manager->GetSoundVolume();
}

void ISoundManagerService::LockDriver()
{
    if (CSoundDriver* driver = GetDriver())
        driver->Lock();
}

void ISoundManagerService::UnlockDriver()
{
    if (CSoundDriver* driver = GetDriver())
        driver->Unlock();
}

ref_ptr<CSampleManager> ISoundManagerService::GetSampleManager()
{
    // The interface itself has no sample manager; only an override supplies one.
    return nullptr;
}

CSoundManager* CSoundManager::GetInstance()
{
    // A function-local static is built on the first call and destroyed at exit, so reference
    // counting must never delete it.
    static CSoundManager s_Instance;
    return &s_Instance;
}

CSoundManager::CSoundManager() = default;
CSoundManager::~CSoundManager() = default;

IObjectManagerService* CSoundManager::GetSampleManagerService()
{
    return m_pSampleManager.Get();
}

ref_ptr<CSampleManager> CSoundManager::GetSampleManager()
{
    return m_pSampleManager;
}

bool CSoundManager::Init()
{
    m_pSampleManager = new CSampleManager(this);
    return true;
}

void CSoundManager::Done()
{
    m_pSampleManager = nullptr;
}

// Under the driver lock, so that no fader tick changes the table or a voice meanwhile; the walk
// itself holds the sample manager's mutex.
void CSoundManager::UpdateVolumes(int kind)
{
    CSoundDriverLock driverLock(this);
    // The local reference keeps the sample manager alive for the whole walk even if the member is
    // cleared meanwhile.
    ref_ptr<CSampleManager> samples = m_pSampleManager;
    if (!samples)
        return;
    CMutexLock lock(samples->GetMutex());
    const int count = samples->GetSampleCount();
    for (int i = 0; i < count; ++i)
    {
        ref_ptr<CSampleBase> sample = samples->GetSample(i);
        // Empty slots, samples without an implementation and samples of the other kind are passed
        // over.
        if (sample && sample->GetImpl() && sample->GetKind() == kind)
            sample->UpdateBuffersVolume();
    }
}

} // namespace Sound
} // namespace Engine
