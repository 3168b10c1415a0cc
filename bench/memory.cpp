// The game's resident memory while the play screen of level 1-1 runs: the game application started
// in this process as the game starts it (ApplicationMain, the game's registration list) on the
// packed sample data set, on SDL's dummy video driver with the software graphics driver drawing
// into memory and no sound device. Once the main menu is there, a new player at the first pack's
// first level is made current and the play screen of 1-1 is built, as Play does after the story
// book; then the resident set size is read from /proc/self/status every frame for PLAY_FRAMES
// frames of play, and the game quits. Counters (measured, never asserted; goal at most 150 MB):
// "play_rss_MB", the largest resident set while the play screen ran; "menu_rss_MB", the resident
// set on the main menu's first frame; "peak_MB", the process's high-water mark at the end of play.
// One iteration: the application starts once per process.
#include "bench/GameFolder.h"
#include "engine/app/ApplicationMain.h"
#include "engine/reflection/Registration.h"
#include "game/field/PlayerProfile.h"
#include "game/screens/GameApplication.h"
#include "game/screens/GameReflection.h"
#include "game/screens/PartGame.h"
#include "game/screens/PartMainMenu.h"
#include "platform/kernel/Modules.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Windowing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

// Frames of play measured: a few seconds at the game's frame cap.
constexpr int PLAY_FRAMES = 600;
// The run ends after this many frames whatever happens.
constexpr int MAX_FRAMES = 5000;

// A line "<key>: <n> kB" of /proc/self/status, in megabytes (0 when missing).
double StatusMegabytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(key) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return std::atof(line.c_str() + prefix.size()) / 1024.0;
    return 0.0;
}

struct SFigures
{
    double m_fMenu = 0.0;
    double m_fPlay = 0.0;
    double m_fPeak = 0.0;
    int m_nPlayFrames = 0;
};
SFigures g_Figures;

// The game going from the main menu straight into level 1-1 and quitting after its frames of play.
class CPlayRun : public CGameApplication
{
public:
    CPlayRun()
    {
        SetTitle("Moravel");
        SetCompany("Vantaro");
        SetUseSharedDataFolder(true);
        SetWindowSize(800, 600);
        SetMaxFps(500);
    }

    void OnCreateGame() override
    {
        CGameApplication::OnCreateGame();
        // SDL's dummy video never gives the window the focus: the window counts as active.
        OnActivate(true);
    }

    void OnBeforeTicks(double time, double step) override
    {
        CGameApplication::OnBeforeTicks(time, step);
        if (++m_nFrames >= MAX_FRAMES)
            Quit();
        CGamePart* part = GetCurrentPart().Get();
        if (dynamic_cast<CPartMainMenu*>(part) && !m_bPlaying)
        {
            g_Figures.m_fMenu = StatusMegabytes("VmRSS");
            Engine::CStdGamePlayerProfiles& profiles = *GetPlayerProfiles();
            Engine::CStdGamePlayerProfile* player = profiles.CreateProfile();
            player->SetName("ANNA");
            profiles.AddProfile(player);
            profiles.SetCurrentProfile(player);
            m_bPlaying = true;
            CreatePartGame();
        }
        else if (dynamic_cast<CPartGame*>(part))
        {
            g_Figures.m_fPlay = std::max(g_Figures.m_fPlay, StatusMegabytes("VmRSS"));
            if (++g_Figures.m_nPlayFrames == PLAY_FRAMES)
            {
                g_Figures.m_fPeak = StatusMegabytes("VmHWM");
                Quit();
            }
        }
    }

private:
    int m_nFrames = 0;
    bool m_bPlaying = false;
};

Engine::CStdApplication* MakePlayRun()
{
    return new CPlayRun();
}

void BM_PlayScreenResidentMemory(benchmark::State& state)
{
    BenchSupport::CGameFolder folder("SFTW");
    folder.SetEnvironment();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Platform::SetForegroundOverride(true);
    // An error box answers at once instead of waiting.
    Platform::SetDialogAnswer(8);
    const std::string here = std::filesystem::current_path().string();
    if (chdir(folder.Game().c_str()) != 0)
    {
        state.SkipWithError("the game's folder cannot be entered");
        return;
    }
    static Engine::Reflection::CRegistrationList registrations;
    int status = 0;
    for (auto _ : state)
        status = Engine::ApplicationMain(GetModuleHandleA(nullptr), "", &MakePlayRun,
                                         AddGameRegistrations(registrations));
    if (chdir(here.c_str()) != 0 || status != 0 || g_Figures.m_nPlayFrames < PLAY_FRAMES)
    {
        state.SkipWithError("the game did not run the play screen of 1-1 to its end");
        return;
    }
    state.counters["menu_rss_MB"] = g_Figures.m_fMenu;
    state.counters["play_rss_MB"] = g_Figures.m_fPlay;
    state.counters["peak_MB"] = g_Figures.m_fPeak;
}
BENCHMARK(BM_PlayScreenResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
