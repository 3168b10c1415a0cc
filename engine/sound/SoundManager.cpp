#include "engine/sound/SoundManager.h"

#include "engine/sound/SoundDriver.h"

namespace Engine
{
namespace Sound
{

float GetKindVolume(ISoundManagerService* manager, int kind)
{
    if (!manager)
        return 1.0f;
    return kind == SOUND_KIND_MUSIC ? manager->GetMusicVolume() : manager->GetSoundVolume();
}

CSoundManager* CSoundManager::GetInstance()
{
    static CSoundManager s_Instance;
    return &s_Instance;
}

// The sample manager and the samples whose voices UpdateVolumes reaches come with the sample
// layer; until then there is nothing to create, release or update, and voices read the volumes
// when they apply their gain.
bool CSoundManager::Init()
{
    return true;
}

void CSoundManager::Done()
{
}

void CSoundManager::UpdateVolumes(int)
{
}

void CSoundManager::LockDriver()
{
    if (m_pDriver)
        m_pDriver->Lock();
}

void CSoundManager::UnlockDriver()
{
    if (m_pDriver)
        m_pDriver->Unlock();
}

} // namespace Sound
} // namespace Engine
