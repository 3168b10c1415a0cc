#pragma once
// The game application that the screens' benchmarks run a screen in: the software driver on SDL's
// dummy video driver (drawing into memory), the controls with their builder, the locale read from
// "Locale.xml" of a scratch data folder, one player and the particle system; no sound and no
// input. A benchmark writes its files into Data(), then calls SetUp.
#include "engine/app/ControlsAccess.h"
#include "engine/controls/ControlsReflection.h"
#include "engine/controls/LocaleManager.h"
#include "engine/graphics/software/Graphics_SFTW.h"
#include "engine/particles/ZeltParticleSystem.h"
#include "engine/reflection/Registration.h"
#include "game/field/PlayerProfile.h"
#include "game/screens/GameApplication.h"
#include "game/screens/GameConfigFile.h"
#include "game/screens/GameReflection.h"
#include "platform/windows/DisplayModes.h"
#include "tests/support/DataFolder.h"
#include "tools/PlaceBuilder.h"

#include <cstdlib>
#include <memory>

namespace BenchSupport
{

// The registration pass of the game's start (the game's classes, the engine's controls, the place
// builder's stages), once per process.
inline void RegisterGameClassesOnce()
{
    static const bool registered = [] {
        Engine::Reflection::CRegistrationList registrations;
        PlaceBuild::AddRegistrations(registrations);
        Engine::Controls::AddControlsRegistrations(AddGameRegistrations(registrations));
        Engine::Reflection::RegisterAll(registrations);
        return true;
    }();
    (void)registered;
}

class CGameBenchApplication : public CGameApplication
{
public:
    static constexpr int SCREEN_WIDTH = 800;
    static constexpr int SCREEN_HEIGHT = 600;

    explicit CGameBenchApplication(const char* title)
    {
        RegisterGameClassesOnce();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        Platform::SetDisplayModeList({{SCREEN_WIDTH, SCREEN_HEIGHT, 32, 60}});
        m_pSoftware = new Engine::Graphics::CGraphics_SFTW(&GetWindow());
        CApplication::m_pGraphics.reset(m_pSoftware);
        Engine::Graphics::CGraphics::CParams params;
        params.m_nWidth = SCREEN_WIDTH;
        params.m_nHeight = SCREEN_HEIGHT;
        params.m_nColorBits = 24;
        m_bDriverReady = m_pSoftware->Create(title, &params) && m_pSoftware->GetRenderQueue().CreateVertexBuffer() &&
                         m_pSoftware->GetRenderQueue().AllocateCommands();
        if (m_bDriverReady)
            CGameApplicationBase::m_pGraphics = m_pSoftware;
    }
    ~CGameBenchApplication() override
    {
        m_pCurrentPart.Reset();
        if (m_pConfigFile)
            m_pConfigFile->SetPlayerProfiles(nullptr);
        CApplication::m_pControlsBuilder.reset();
        m_pControlsManager.reset();
        m_pParticles.reset();
        if (m_pSoftware)
            m_pSoftware->Destroy();
    }

    // The controls, the locale of the data folder's "Locale.xml", the player "ANNA" as the current
    // profile and the particle system; false when the driver could not be made.
    bool SetUp()
    {
        if (!m_bDriverReady)
            return false;
        auto* controls = new Engine::Controls::CControlsManagerService(m_pSoftware);
        m_pControlsManager.reset(controls);
        controls->Create(m_pSoftware);
        auto* builder = new Engine::Controls::CControlsBuilderService(&controls->GetManager());
        CApplication::m_pControlsBuilder.reset(builder);
        m_pDialogBuilder = &builder->GetBuilder();
        m_Locale.Load("Locale.xml");
        m_Locale.SetActiveLocale("EN");
        CGameApplicationBase::m_pLocaleManager = &m_Locale;
        builder->GetBuilder().SetLocaleManager(&m_Locale);
        m_pPlayerProfiles.reset(new CGamePlayerProfiles());
        m_pConfigFile.reset(new CGameConfigFile());
        m_pConfigFile->SetPlayerProfiles(m_pPlayerProfiles.get());
        CGameApplicationBase::m_pProfiles = m_pPlayerProfiles.get();
        CPlayerProfile* player = new CPlayerProfile();
        player->SetName("ANNA");
        m_pPlayerProfiles->AddProfile(player);
        m_pPlayerProfiles->SetCurrentProfile(player);
        m_pParticles = std::make_unique<Engine::Particles::CZeltParticleSystem>(m_pSoftware);
        m_pParticles->Init();
        CGameApplicationBase::m_pParticleSystem = m_pParticles.get();
        return true;
    }

    Tests::CDataFolder& Data() { return m_Data; }
    Engine::Graphics::CGraphics_SFTW& Software() { return *m_pSoftware; }

private:
    Engine::Graphics::CGraphics_SFTW* m_pSoftware = nullptr;
    bool m_bDriverReady = false;
    Tests::CDataFolder m_Data;
    Engine::CLocaleManager m_Locale;
    std::unique_ptr<Engine::Particles::CZeltParticleSystem> m_pParticles;
};

} // namespace BenchSupport
