#pragma once
// The game's folder for the benchmarks that start the game itself: the packed sample data set the
// build writes (game/run/Moravel.pak and the languages' paks, linked, not copied), a "Settings.xml"
// naming the graphics driver beside them, and the user's data, configuration and runtime folders
// of the run, all in one scratch folder removed at the end. Header-only.

#include "tests/support/TestFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace BenchSupport
{

class CGameFolder
{
public:
    // `driver` is a short name of the settings ("D3D8", "OpenGL", "SFTW").
    explicit CGameFolder(const std::string& driver)
    {
        m_Folder.MakeFolder("game");
        // The set's pak and each language's ("MoravelEN.pak") beside it.
        for (const auto& entry : std::filesystem::directory_iterator(MORAVEL_GAME_RUN_FOLDER))
        {
            const std::string name = entry.path().filename().string();
            if (name.rfind("Moravel", 0) == 0 && entry.path().extension() == ".pak")
                std::filesystem::create_symlink(entry.path(), m_Folder / ("game/" + name));
        }
        // The shipped settings with the driver named.
        m_Folder.Write("game/Settings.xml", "<settings><graphics driver=\"" + driver +
                                                "\" fullscreen=\"Off\" max_fps=\"60\" window_width=\"800\" "
                                                "window_height=\"600\"/></settings>");
        for (const char* folder : {"data-home", "config-home", "runtime"})
            m_Folder.MakeFolder(folder);
        std::filesystem::permissions(m_Folder / "runtime", std::filesystem::perms::owner_all);
    }

    std::string Game() const { return m_Folder / "game"; }

    // Points this process's user folders at the run's and asks SDL for no sound device; a child
    // started afterwards inherits them.
    void SetEnvironment() const
    {
        setenv("XDG_DATA_HOME", (m_Folder / "data-home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_Folder / "config-home").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_Folder / "runtime").c_str(), 1);
        setenv("XDG_CACHE_HOME", (m_Folder / "cache-home").c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

private:
    Tests::CTestFolder m_Folder;
};

} // namespace BenchSupport
