// The game's resident memory on the main menu and while the play screen of level 1-1 runs, per
// graphics driver (the argument: Direct3D 8, OpenGL, software), side by side: the game application
// started as the game starts it (ApplicationMain, the game's registration list) on the packed
// sample data set, in a child process of its own for each driver, so that no driver's memory
// stays for the next. Every driver runs on SDL's X11 video driver under an Xvfb server the program
// starts when no display is set (HardwareScene.h; Mesa's software OpenGL, llvmpipe, for Direct3D 8
// and OpenGL), with no sound device. The main menu runs MENU_FRAMES frames; then a new player at
// the first pack's first level is made current and the play screen of 1-1 is built, as Play does
// after the story book; it runs PLAY_FRAMES frames, and the game quits. The resident set size is
// read from /proc/self/status every frame. Counters (measured, never asserted; goals: the software
// driver at most 150 MB in play, Direct3D 8 at most 1.2 times OpenGL on the menu and in play):
// "menu_rss_MB", the largest resident set while the main menu ran; "play_rss_MB", the largest while
// the play screen ran; "menu_peak_MB" and "peak_MB", the process's high-water mark at the end of
// the menu's frames and at the end of play. One iteration: the application starts once per child.
#include "bench/GameFolder.h"
#include "bench/HardwareScene.h"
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
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

BenchSupport::CBenchDisplay g_Display;

const char* const DRIVERS[] = {"D3D8", "OpenGL", "SFTW"};
// Frames of the main menu and of play measured: a few seconds each at the settings' frame cap.
constexpr int MENU_FRAMES = 120;
constexpr int PLAY_FRAMES = 600;
// The run ends after this many frames whatever happens, and a child still running after the time
// limit is stopped.
constexpr int MAX_FRAMES = 5000;
constexpr auto TIME_LIMIT = std::chrono::seconds(300);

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
    double m_fMenuPeak = 0.0;
    double m_fPlay = 0.0;
    double m_fPeak = 0.0;
    int m_nPlayFrames = 0;
};
SFigures g_Figures;

// The game staying on the main menu for its frames, then going straight into level 1-1 and
// quitting after its frames of play.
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
        // A window without a window manager may never be given the focus: it counts as active.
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
            g_Figures.m_fMenu = std::max(g_Figures.m_fMenu, StatusMegabytes("VmRSS"));
            if (++m_nMenuFrames < MENU_FRAMES)
                return;
            g_Figures.m_fMenuPeak = StatusMegabytes("VmHWM");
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
    int m_nMenuFrames = 0;
    bool m_bPlaying = false;
};

Engine::CStdApplication* MakePlayRun()
{
    return new CPlayRun();
}

// In the child: the game run in the folder; its figures go to `report`, and the child ends with
// the game's exit code.
[[noreturn]] void RunChild(const BenchSupport::CGameFolder& folder, int report)
{
    folder.SetEnvironment();
    Platform::SetForegroundOverride(true);
    // An error box answers at once instead of waiting.
    Platform::SetDialogAnswer(8);
    if (chdir(folder.Game().c_str()) != 0)
        _exit(126);
    static Engine::Reflection::CRegistrationList registrations;
    const int status =
        Engine::ApplicationMain(GetModuleHandleA(nullptr), "", &MakePlayRun, AddGameRegistrations(registrations));
    const bool written = write(report, &g_Figures, sizeof(g_Figures)) == ssize_t(sizeof(g_Figures));
    _exit(written ? status & 0xFF : 125);
}

// Runs the game in a child and reads its figures; false when it did not run to its end.
bool RunGame(const BenchSupport::CGameFolder& folder, SFigures& figures)
{
    int report[2];
    if (pipe(report) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0)
    {
        close(report[0]);
        RunChild(folder, report[1]);
    }
    close(report[1]);
    if (child < 0)
    {
        close(report[0]);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + TIME_LIMIT;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            close(report[0]);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool read = ::read(report[0], &figures, sizeof(figures)) == ssize_t(sizeof(figures));
    close(report[0]);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0 && figures.m_nPlayFrames >= PLAY_FRAMES;
}

void BM_PlayScreenResidentMemory(benchmark::State& state)
{
    const char* driver = DRIVERS[state.range(0)];
    state.SetLabel(driver);
    BenchSupport::CGameFolder folder(driver);
    SFigures figures;
    bool ran = false;
    for (auto _ : state)
        ran = RunGame(folder, figures);
    if (!ran)
    {
        state.SkipWithError("the game did not run the main menu and the play screen of 1-1 to their end");
        return;
    }
    state.counters["menu_rss_MB"] = figures.m_fMenu;
    state.counters["menu_peak_MB"] = figures.m_fMenuPeak;
    state.counters["play_rss_MB"] = figures.m_fPlay;
    state.counters["peak_MB"] = figures.m_fPeak;
}
BENCHMARK(BM_PlayScreenResidentMemory)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
