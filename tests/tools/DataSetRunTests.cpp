// The game started on the sample data set as a player starts it: the set packed into
// "Moravel.pak" next to a "Settings.xml", the game application run in a copy of this program on
// SDL's dummy video and audio drivers and the software graphics driver, from the splash through
// the load to the main menu, which shows the signature colours of the data set's manifest once it
// has come in; the main menu's first wallpaper is then set as the desktop picture (the menu's
// command: a frame of its "wallpapers" sprite rendered into a bitmap file), and the player quits.
#include "engine/graphics/software/DeviceObjects_SFTW.h"
#include "engine/graphics/software/Graphics_SFTW.h"
#include "engine/sprites/SprFileManager.h"
#include "engine/sprites/Sprite.h"
#include "game/screens/GameApplication.h"
#include "game/screens/PartMainMenu.h"
#include "platform/windows/Windowing.h"
#include "tests/support/RunTool.h"
#include "tests/support/TestFolder.h"
#include "tests/tools/SamplePak.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace
{

const char* const RUN_VARIABLE = "MORAVEL_SAMPLE_RUN_FOLDER";
// The run ends after this many frames whatever happens.
constexpr int MAX_FRAMES = 2000;

std::string g_Report;
std::string g_Manifest;
// Frames after the menu's first one: the screen is read at the first number, the player quits at
// the second.
constexpr int SHOT_FRAME = 60;
constexpr int QUIT_FRAME = 65;

// The game noting the screens it shows; the player quits a few frames after the menu appears.
class CSampleRun : public CGameApplication
{
public:
    CSampleRun()
    {
        // A title of its own: the single-instance check would end a second run at the same time.
        SetTitle(("Moravel Sample Run " + std::to_string(getpid())).c_str());
        SetCompany("Vantaro");
        SetMaxFps(500);
    }
    ~CSampleRun() override
    {
        std::ofstream out(g_Report);
        out << m_Notes.str() << "frames " << m_nFrames << "\n";
    }

    void OnCreateGame() override
    {
        CGameApplication::OnCreateGame();
        // SDL's dummy video never gives the window the focus: the window counts as active.
        OnActivate(true);
    }

    void OnBeforeTicks(double time, double step) override
    {
        ++m_nFrames;
        CGameApplication::OnBeforeTicks(time, step);
        if (auto* menu = dynamic_cast<CPartMainMenu*>(GetCurrentPart().Get()))
        {
            if (m_nMenuFrame < 0)
            {
                m_nMenuFrame = m_nFrames;
                m_Notes << "menu " << m_nFrames << "\npacks " << m_LevelPacks.size() << "\n";
            }
            if (m_nFrames - m_nMenuFrame == SHOT_FRAME)
            {
                NoteSignatures();
                SetFirstWallpaper();
            }
            if (m_nFrames - m_nMenuFrame >= QUIT_FRAME)
                menu->m_nExitCode = 1;
        }
        if (m_nFrames >= MAX_FRAMES)
            PostMessageA(GetWindow().GetHandle(), WM_CLOSE, 0, 0);
    }

private:
    // What the main menu's "set as wallpaper" does with the first wallpaper, on the sprite library
    // the menu loaded.
    void SetFirstWallpaper()
    {
        Engine::ref_ptr<Engine::Graphics::SprFile::CSprFile> sprites =
            GetGraphics()->GetSprFileManager()->LoadSprFile("spr/mainmenu.spr", false);
        Engine::Graphics::CSprite* wallpapers = sprites ? sprites->GetSprite("wallpapers") : nullptr;
        m_Notes << "wallpaper " << (wallpapers && SetWallpaperFromSprite(wallpapers, 0, "moravel0")) << "\n";
    }

    // The colour the last frame shows at the manifest's signature points of the main menu and its
    // dialog, beside the colour the manifest gives.
    void NoteSignatures()
    {
        auto* graphics = dynamic_cast<Engine::Graphics::CGraphics_SFTW*>(GetGraphics());
        if (!graphics)
            return;
        const auto* target =
            static_cast<const Engine::Graphics::CRenderTarget_SFTW*>(graphics->GetDefaultRenderTarget().Get());
        std::istringstream manifest(Tests::CTestFolder::Read(g_Manifest));
        for (std::string line; std::getline(manifest, line);)
        {
            std::istringstream words(line);
            std::string keyword, name, colour;
            int x = -1, y = -1;
            words >> keyword >> name >> x >> y >> colour;
            if (keyword != "signature" || (name != "mainmenu" && name != "mainmenu_dlg"))
                continue;
            uint32_t value;
            std::memcpy(&value, target->GetPixels() + y * target->GetPitch() + x * 4, 4);
            char seen[8];
            std::snprintf(seen, sizeof(seen), "%06x", value & 0x00FFFFFF);
            m_Notes << "pixel " << name << " " << seen << " " << colour << "\n";
        }
    }

    std::ostringstream m_Notes;
    int m_nFrames = 0;
    int m_nMenuFrame = -1;
};

Engine::CStdApplication* MakeSampleRun()
{
    return new CSampleRun();
}

TEST(SampleRun, TheGameStartsOnTheSamplePakReachesTheMainMenuAndSetsAWallpaper)
{
    if (const char* run = getenv(RUN_VARIABLE))
    {
        g_Report = std::string(run) + "/report.txt";
        g_Manifest = std::string(run) + "/manifest.txt";
        // The desktop's setting goes to a stand-in that notes its arguments.
        setenv("PATH", (std::string(run) + "/bin:" + getenv("PATH")).c_str(), 1);
        SampleRun::RunGame(run, &MakeSampleRun);
    }
    Tests::CTestFolder folder;
    folder.Write("bin/gsettings",
                 "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"" + folder.Path() + "/gsettings.txt\"\n");
    std::filesystem::permissions(folder.Path() + "/bin/gsettings", std::filesystem::perms::owner_all);
    // The splash passes quickly on the fast clock.
    SampleRun::WriteGame(folder.Path(), false, 50);
    const int status = Tests::WaitForProgram(
        Tests::StartProgram({"/proc/self/exe", "--gtest_filter=SampleRun.TheGameStartsOnTheSamplePakReachesTheMainMenuAndSetsAWallpaper"},
                            {std::string(RUN_VARIABLE) + "=" + folder.Path()}));
    const std::string report = Tests::CTestFolder::Read(folder.Path() + "/report.txt");
    const std::string log = SampleRun::ReadLog(folder.Path());
    EXPECT_EQ(status, 0) << report << log;
    EXPECT_EQ(log.find("EXCEPTION"), std::string::npos) << log;
    EXPECT_NE(report.find("menu "), std::string::npos) << report;
    // Three packs of levels and the closing chapter.
    EXPECT_NE(report.find("packs 4\n"), std::string::npos) << report;
    // Both signatures seen, each in the manifest's colour.
    std::istringstream lines(report);
    int pixels = 0;
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string keyword, name, seen, expected;
        words >> keyword >> name >> seen >> expected;
        if (keyword != "pixel")
            continue;
        ++pixels;
        EXPECT_EQ(seen, expected) << name;
    }
    EXPECT_EQ(pixels, 2) << report;

    // The wallpaper's pixels stayed in memory after the upload: the frame became a bitmap file.
    EXPECT_NE(report.find("wallpaper 1\n"), std::string::npos) << report << log;
    EXPECT_EQ(log.find("SetWallpaperFromSprite(...) : FAILED"), std::string::npos) << log;
    // The picture lasts beyond the login: it lies in the user's cache, not in the private runtime
    // folder the run gave the game (SampleRun::RunGame), which is emptied at logout.
    const std::string picture = folder.Path() + "/cache-home/moravel/tmp/moravel0.bmp";
    EXPECT_EQ(Tests::CTestFolder::Read(picture).compare(0, 2, "BM"), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/runtime/moravel-tmp"));
    EXPECT_NE(Tests::CTestFolder::Read(folder.Path() + "/gsettings.txt").find(picture), std::string::npos);
}

} // namespace
