#pragma once
// What the field reads of the play screen, the game application and the player profile. The
// screens complete these classes; the field and its tests use the members below.

#include "engine/core/Referenced.h"
#include "engine/core/StdGamePlayerProfiles.h"
#include "engine/placefile/PlaceFile.h"
#include "engine/sound/SampleBank.h"
#include "engine/sprites/Font.h"
#include "game/field/GameSettings.h"
#include "game/field/LevelDesc.h"

#include <vector>

namespace Engine
{
class CLocaleManager;
namespace Controls
{
class CBaseControl;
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

class CPlayerProfile : public Engine::CStdGamePlayerProfile
{
public:
    static constexpr int HINT_COUNT = 64;
    static constexpr int SUPER_BONUS_KINDS = 16;

    // First progress counter: the pack index; second: the level index.
    int m_nPackIndex = 0;
    int m_nLevelIndex = 0;
    int m_nLives = 0;
    int m_SuperBonuses[SUPER_BONUS_KINDS] = {};
    bool m_HintShown[HINT_COUNT] = {};
    double m_HintTimes[HINT_COUNT] = {};
};

class CGameApplication
{
public:
    virtual ~CGameApplication() {}

    // The current profile of the store when it is a CPlayerProfile; null otherwise or without one.
    CPlayerProfile* GetCurrentProfile() const;

    Engine::Graphics::CGraphics* m_pGraphics = nullptr;
    Engine::Particles::CZeltParticleSystem* m_pParticleSystem = nullptr;
    Engine::Sound::ISoundManagerService* m_pSoundManager = nullptr;
    Engine::CLocaleManager* m_pLocaleManager = nullptr;
    Engine::CStdGamePlayerProfiles* m_pProfiles = nullptr;
    // The input layer: the walker fades near the mouse position it holds.
    Engine::Input::CInputManager* m_pInputManager = nullptr;
    CGameSettings m_Settings;
    std::vector<CLevelPackDesc> m_LevelPacks;
};

class CPartGame
{
public:
    virtual ~CPartGame() {}

    // The sound bank part "game" of the screen, which plays every field sound.
    Engine::ref_ptr<Engine::Sound::CSampleBankPart> GetSoundPart() const { return m_pSoundPart; }
    // The level layout ("place/level%d.place").
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> GetLevelPlace() const { return m_pLevelPlace; }

    Engine::ref_ptr<Engine::Sound::CSampleBankPart> m_pSoundPart;
    Engine::ref_ptr<Engine::Graphics::PlaceFile::CPlaceFile> m_pLevelPlace;
    // The menu control of the heads-up display.
    Engine::Controls::CBaseControl* m_pTopMenuDlg = nullptr;
    // Progress of the items' appearance at the level start.
    float m_fItemsAppear = 0.0f;
    // The field takes input.
    bool m_bAcceptInput = false;
    // End-room flag: the room step ends the room at once.
    bool m_bActionConfirmed = false;
    // Room-view flag.
    bool m_bPackEndScene = false;
    // Pointer flag of the heads-up display.
    bool m_bShowCursor = false;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pDialogFont;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pRoomDialogFont;
    Engine::ref_ptr<Engine::Graphics::CFont> m_pStartFont;
};
