#pragma once
// What the field reads of the game application. The game application (game/screens) derives from
// this class and fills these members; field tests use the class itself as the application.

#include "engine/core/StdGamePlayerProfiles.h"
#include "game/field/GameSettings.h"
#include "game/field/LevelDesc.h"
#include "game/field/PlayerProfile.h"

#include <vector>

namespace Engine
{
class CLocaleManager;
namespace Controls
{
class CControlsBuilder;
}
namespace Graphics
{
class CGraphics;
} // namespace Graphics
namespace Input
{
class CInputManager;
}
namespace Particles
{
class CZeltParticleSystem;
}
namespace Sound
{
class ISoundManagerService;
}
} // namespace Engine

class CGameApplicationBase
{
public:
    virtual ~CGameApplicationBase() {}

    // The current profile of the store when it is a CPlayerProfile; null otherwise or without one.
    CPlayerProfile* GetCurrentProfile() const;
    // The pack at that index of m_LevelPacks (a profile's pack index); Engine::CException naming
    // the index and the pack count when the index is outside the list.
    const CLevelPackDesc& GetLevelPack(int index) const;
    CLevelPackDesc& GetLevelPack(int index);
    // Brings a damaged or outdated profile's progress back into the level packs: the pack index
    // into 0 .. the last pack, the level index into the records of that pack (0 when it has
    // none). Logs a warning with the values read and used; true when something changed. Nothing
    // happens without level packs.
    bool ClampProfileProgress(CPlayerProfile& profile) const;

    Engine::Graphics::CGraphics* m_pGraphics = nullptr;
    Engine::Particles::CZeltParticleSystem* m_pParticleSystem = nullptr;
    Engine::Sound::ISoundManagerService* m_pSoundManager = nullptr;
    Engine::CLocaleManager* m_pLocaleManager = nullptr;
    Engine::CStdGamePlayerProfiles* m_pProfiles = nullptr;
    // The input layer whose mouse position the walker fades near (none: no fading); the game
    // application hands its own input manager here.
    Engine::Input::CInputManager* m_pMouseInput = nullptr;
    // The builder of the game's dialogs (its controls manager gives the desktop): the field's
    // hint bubbles and room dialogs.
    Engine::Controls::CControlsBuilder* m_pDialogBuilder = nullptr;
    CGameSettings m_Settings;
    std::vector<CLevelPackDesc> m_LevelPacks;
};
