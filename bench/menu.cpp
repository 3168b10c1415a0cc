// The main menu per frame on the software driver (SDL's dummy video driver): its Update (the
// controls' update and the screen's tick) and its Draw (the backdrop, the clouds, the scene's
// front part, the main dialog, the front layers, the welcome and copyright lines), both as
// frames per second (the "frames" counter), after the menu has come in. The place file, sprite
// libraries and locale are the screens' tests' (MainMenuLayout.h), written into a scratch folder.
#include "bench/GameBenchApplication.h"
#include "game/screens/PartMainMenu.h"
#include "tests/game/screens/MainMenuLayout.h"
#include "tools/PlaceBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{

using namespace Engine;

constexpr double STEP = 0.01;

// The game application on the software driver with the menu as its screen.
class CMenuBenchApplication : public BenchSupport::CGameBenchApplication
{
public:
    CMenuBenchApplication() : CGameBenchApplication("Main menu benchmark")
    {
        Data().Write("spr/common.spr", MenuTest::CommonLibrary());
        Data().Write("spr/mainmenu.spr", MenuTest::MenuLibrary());
        const std::vector<uint8_t> place = PlaceBuild::BuildPlace(MenuTest::MenuLayout(true, true));
        Data().Write("place/mainmenu.place", std::string(place.begin(), place.end()));
        Data().Write("Locale.xml", MenuTest::MenuLocale(true));
        if (!SetUp())
            return;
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
    ~CMenuBenchApplication() override { m_pMenu.Reset(); }
    bool IsReady() const { return m_bReady; }

    void Tick()
    {
        GetGameControlsManager()->Update(m_fTime, STEP);
        m_pMenu->Update(m_fTime, STEP);
        m_fTime += STEP;
    }
    void Frame()
    {
        Software().gBeginScene();
        m_pMenu->Draw();
        Software().gEndScene();
    }

private:
    ref_ptr<CPartMainMenu> m_pMenu;
    double m_fTime = 1.0;
    bool m_bReady = false;
};

// Runs one frame's step of the menu, come in, per iteration, counted as frames per second.
template <class STEP>
void RunMenu(benchmark::State& state, STEP step)
{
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
