// The main menu per frame on the software driver (SDL's dummy video driver): its Update (the
// controls' update and the screen's tick) and its Draw (the backdrop, the clouds, the scene's
// front part, the main dialog, the front layers, the welcome and copyright lines), both as
// frames per second (the "frames" counter), after the menu has come in. The place file, sprite
// libraries and locale are the screens' tests' (MainMenuLayout.h), written into a scratch folder.
#include "engine/app/ControlsAccess.h"
#include "engine/controls/ControlsReflection.h"
#include "engine/controls/LocaleManager.h"
#include "engine/graphics/software/Graphics_SFTW.h"
#include "engine/particles/ZeltParticleSystem.h"
#include "game/screens/GameApplication.h"
#include "game/screens/GameConfigFile.h"
#include "game/screens/GameReflection.h"
#include "game/screens/PartMainMenu.h"
#include "platform/windows/DisplayModes.h"
#include "tests/game/screens/MainMenuLayout.h"
#include "tests/support/DataFolder.h"
#include "tools/PlaceBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{

using namespace Engine;

constexpr int SCREEN_WIDTH = 800;
constexpr int SCREEN_HEIGHT = 600;
constexpr double STEP = 0.01;

// The game application on the software driver with the controls, a locale, one player and the
// menu as its screen; no sound.
class CMenuBenchApplication : public CGameApplication
{
public:
    CMenuBenchApplication()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        Platform::SetDisplayModeList({{SCREEN_WIDTH, SCREEN_HEIGHT, 32, 60}});
        m_pSoftware = new Graphics::CGraphics_SFTW(&GetWindow());
        CApplication::m_pGraphics.reset(m_pSoftware);
        Graphics::CGraphics::CParams params;
        params.m_nWidth = SCREEN_WIDTH;
        params.m_nHeight = SCREEN_HEIGHT;
        params.m_nColorBits = 24;
        if (!m_pSoftware->Create("Main menu benchmark", &params) ||
            !m_pSoftware->GetRenderQueue().CreateVertexBuffer() || !m_pSoftware->GetRenderQueue().AllocateCommands())
            return;
        CGameApplicationBase::m_pGraphics = m_pSoftware;
        m_Data.Write("spr/common.spr", MenuTest::CommonLibrary());
        m_Data.Write("spr/mainmenu.spr", MenuTest::MenuLibrary());
        const std::vector<uint8_t> place = PlaceBuild::BuildPlace(MenuTest::MenuLayout(true, true));
        m_Data.Write("place/mainmenu.place", std::string(place.begin(), place.end()));
        m_Data.Write("Locale.xml", MenuTest::MenuLocale(true));

        auto* controls = new Controls::CControlsManagerService(m_pSoftware);
        m_pControlsManager.reset(controls);
        controls->Create(m_pSoftware);
        auto* builder = new Controls::CControlsBuilderService(&controls->GetManager());
        m_pControlsBuilder.reset(builder);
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
        m_pParticles = std::make_unique<Particles::CZeltParticleSystem>(m_pSoftware);
        m_pParticles->Init();
        CGameApplicationBase::m_pParticleSystem = m_pParticles.get();
        for (const auto& [name, value] : MenuTest::MenuSettings())
            m_Settings.InsertFloat(name, value);

        m_pMenu = new CPartMainMenu();
        m_pMenu->Init(this);
        m_pCurrentPart = m_pMenu;
        LoadDelayedResources(false, 0.0);
        // The menu comes in: a second of black, then the scene.
        for (int n = 0; n < 400; ++n)
            Tick();
        m_bReady = m_pMenu->m_bShowCursor;
    }
    ~CMenuBenchApplication() override
    {
        m_pMenu.Reset();
        m_pCurrentPart.Reset();
        if (m_pConfigFile)
            m_pConfigFile->SetPlayerProfiles(nullptr);
        m_pControlsBuilder.reset();
        m_pControlsManager.reset();
        m_pParticles.reset();
        if (m_pSoftware)
            m_pSoftware->Destroy();
    }
    bool IsReady() const { return m_bReady; }

    void Tick()
    {
        GetGameControlsManager()->Update(m_fTime, STEP);
        m_pMenu->Update(m_fTime, STEP);
        m_fTime += STEP;
    }
    void Frame()
    {
        m_pSoftware->gBeginScene();
        m_pMenu->Draw();
        m_pSoftware->gEndScene();
    }

private:
    Graphics::CGraphics_SFTW* m_pSoftware = nullptr;
    Tests::CDataFolder m_Data;
    CLocaleManager m_Locale;
    std::unique_ptr<Particles::CZeltParticleSystem> m_pParticles;
    ref_ptr<CPartMainMenu> m_pMenu;
    double m_fTime = 1.0;
    bool m_bReady = false;
};

void Register()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    Reflection::CRegistrationList registrations;
    PlaceBuild::AddRegistrations(registrations);
    Controls::AddControlsRegistrations(AddGameRegistrations(registrations));
    Reflection::RegisterAll(registrations);
}

// Runs one frame's step of the menu, come in, per iteration, counted as frames per second.
template <class STEP>
void RunMenu(benchmark::State& state, STEP step)
{
    Register();
    CMenuBenchApplication application;
    if (!application.IsReady())
    {
        state.SkipWithError("the menu did not come in on the software driver");
        return;
    }
    for (auto _ : state)
    {
        step(application);
        benchmark::ClobberMemory();
    }
    state.counters["frames"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MainMenuUpdate(benchmark::State& state)
{
    RunMenu(state, [](CMenuBenchApplication& application) { application.Tick(); });
}
BENCHMARK(BM_MainMenuUpdate);

void BM_MainMenuDrawSoftwareDriver(benchmark::State& state)
{
    RunMenu(state, [](CMenuBenchApplication& application) { application.Frame(); });
}
BENCHMARK(BM_MainMenuDrawSoftwareDriver);

} // namespace
