#pragma once
// A run of the game on the packed sample set in a copy of the test program (SamplePak.h), as the
// data set's screen tests drive one: the parent writes the set once, copies it into a folder a run
// with the run's settings (software driver, 800 x 600, the language, a fast clock) and starts a
// copy of itself on it; the copy runs the game made by a subclass of CRunGame, whose OnFrame sees
// every frame before its ticks, on a clock that moves on by a fixed step a frame, and which writes
// its report into the run's folder when it ends. Header-only.

#include "engine/app/SystemTimer.h"
#include "engine/graphics/software/Graphics_SFTW.h"
#include "game/field/PlayerProfile.h"
#include "game/screens/GameApplication.h"
#include "game/screens/PartMainMenu.h"
#include "platform/windows/Windowing.h"
#include "tests/support/RunTool.h"
#include "tests/support/SoftwareFrame.h"
#include "tests/support/TestFolder.h"
#include "tests/tools/SamplePak.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace SampleRun
{

constexpr int RUN_SCREEN_WIDTH = 800;
constexpr int RUN_SCREEN_HEIGHT = 600;

// The copy's clock: milliseconds, moved on by the run frame by frame.
inline std::atomic<DWORD> g_RunClock{0};
inline DWORD RunClock()
{
    return g_RunClock.load();
}

class CRunGame : public CGameApplication
{
public:
    // `title` names the run's window (with the process id: the single-instance check would end a
    // second run at the same time); the run ends after `maxFrames` frames whatever happens.
    CRunGame(const std::string& title, const std::string& folder, DWORD frameMilliseconds, int maxFrames)
            : m_Folder(folder), m_nFrameMilliseconds(frameMilliseconds), m_nMaxFrames(maxFrames)
    {
        SetTitle((title + " " + std::to_string(getpid())).c_str());
        SetCompany("Vantaro");
        Engine::CSystemTimer::SetClock(&RunClock);
    }
    ~CRunGame() override
    {
        std::ofstream(m_Folder + "/report.txt") << m_Report.str() << "frames " << m_nFrames << "\n";
    }

    void OnCreateGame() override
    {
        CGameApplication::OnCreateGame();
        // No frame cap: the clock moves only from frame to frame, so a frame never waits for it.
        SetMaxFps(0);
        // SDL's dummy video never gives the window the focus: the window counts as active.
        OnActivate(true);
    }

    void OnBeforeTicks(double time, double step) override
    {
        ++m_nFrames;
        g_RunClock += m_nFrameMilliseconds;
        CGameApplication::OnBeforeTicks(time, step);
        if (!m_bFinished)
            OnFrame();
        if (m_nFrames == m_nMaxFrames && !m_bFinished)
        {
            m_Report << "stopped\n";
            OnStopped();
            Finish();
        }
    }

protected:
    // A frame, before its ticks; the screen shows what the frame before drew.
    virtual void OnFrame() = 0;
    // The run reached its last frame without finishing.
    virtual void OnStopped() {}

    // The game is closed as a player closes its window.
    void Finish()
    {
        if (m_bFinished)
            return;
        m_bFinished = true;
        PostMessageA(GetWindow().GetHandle(), WM_CLOSE, 0, 0);
    }

    // Once the main menu stands, a new player at the pack and level (from 1) plays: true once
    // the play screen is made.
    bool StartPlayer(int pack, int level)
    {
        auto* menu = dynamic_cast<CPartMainMenu*>(GetCurrentPart().Get());
        if (!menu || menu->GetMenuProgress() < 1.0f)
            return false;
        CPlayerProfile* player = new CPlayerProfile();
        player->SetName("Ann");
        player->SetPackIndex(pack - 1);
        player->SetLevelIndex(level - 1);
        GetPlayerProfiles()->AddProfile(player);
        GetPlayerProfiles()->SetCurrentProfile(player);
        CreatePartGame();
        return true;
    }

    Engine::Graphics::CGraphics_SFTW* Software()
    {
        return dynamic_cast<Engine::Graphics::CGraphics_SFTW*>(GetGraphics());
    }

    // The screen as last drawn, 0xRRGGBB a pixel; empty off the software driver or at another size.
    std::vector<uint32_t> Pixels()
    {
        Engine::Graphics::CGraphics_SFTW* graphics = Software();
        if (!graphics)
            return {};
        std::vector<uint32_t> pixels = Tests::ScreenPixels(*graphics);
        if (pixels.size() != size_t(RUN_SCREEN_WIDTH) * RUN_SCREEN_HEIGHT)
            return {};
        return pixels;
    }

    std::ostringstream m_Report;
    const std::string m_Folder;
    int m_nFrames = 0;

private:
    const DWORD m_nFrameMilliseconds;
    const int m_nMaxFrames;
    bool m_bFinished = false;
};

// In the parent: the set written at `shipped` (WriteGame) copied to `root`/game with the settings
// of a run in the language, and a copy of this program started on it, running only the test named
// with the variable naming the run's folder set. Its process.
inline pid_t StartRun(const std::string& shipped, const std::string& root, const std::string& language,
                      int timerMultiplier, const std::string& testName, const std::string& runVariable)
{
    namespace fs = std::filesystem;
    fs::create_directories(root + "/game");
    fs::copy(shipped + "/game", root + "/game", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::ofstream(root + "/game/Settings.xml")
        << "<settings timer_multiplier=\"" << timerMultiplier << "\" active_locale=\"" << language
        << "\"><graphics driver=\"SFTW\" fullscreen=\"Off\" max_fps=\"500\" window_width=\"800\" "
           "window_height=\"600\"/></settings>";
    return Tests::StartProgram({"/proc/self/exe", "--gtest_filter=" + testName}, {runVariable + "=" + root});
}

// The PNG files a run left in its folder, copied into the folder the variable names (when it is
// set) with the prefix before their names.
inline void KeepPictures(const std::string& root, const char* picturesVariable, const std::string& prefix)
{
    namespace fs = std::filesystem;
    const char* pictures = getenv(picturesVariable);
    if (!pictures)
        return;
    fs::create_directories(pictures);
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.path().extension() == ".png")
            fs::copy_file(entry.path(), fs::path(pictures) / (prefix + entry.path().filename().string()),
                          fs::copy_options::overwrite_existing);
}

} // namespace SampleRun
