#pragma once
// The sample data set as the game's runs in a child process start on it: written by the data
// generator from data/ into a test folder and packed into "<folder>/game/Moravel.pak", with each
// language's pak beside it, and a "Settings.xml" on the software driver with a fast clock.
// Header-only.

#include "engine/app/ApplicationMain.h"
#include "engine/core/PakWriter.h"
#include "engine/reflection/Registration.h"
#include "game/screens/GameReflection.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Windowing.h"
#include "tests/support/TestFolder.h"
#include "tools/DataGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace SampleRun
{

// Every file below `folder` into the pak, named by its path relative to the folder.
inline void Pack(const std::string& folder, const std::string& pak)
{
    Engine::CPakWriter writer;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            names.push_back(std::filesystem::relative(entry.path(), folder).generic_string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        const std::string bytes = Tests::CTestFolder::Read(folder + "/" + name);
        writer.AddEntry(name.c_str(), bytes.data(), bytes.size());
    }
    ASSERT_TRUE(writer.WriteFile(pak.c_str()));
}

// The set (or its test variant) written into `root`/files, packed into `root`/game with the
// settings the runs use; the manifest at `root`/manifest.txt.
inline void WriteGame(const std::string& root, bool testVariant, int timerMultiplier)
{
    DataGen::SOptions options;
    options.m_Sources = std::string(MORAVEL_SOURCE_DIR) + "/data/game";
    options.m_Fonts = std::string(MORAVEL_SOURCE_DIR) + "/data/fonts";
    options.m_Output = root + "/files";
    options.m_Work = root + "/work";
    options.m_Manifest = root + "/manifest.txt";
    options.m_bTestVariant = testVariant;
    DataGen::Generate(options);
    std::filesystem::create_directories(root + "/game");
    Pack(options.m_Output, root + "/game/Moravel.pak");
    // Each language's files ("files.EN") into its pak ("MoravelEN.pak").
    for (const auto& entry : std::filesystem::directory_iterator(root))
    {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && name.rfind("files.", 0) == 0)
            Pack(entry.path().string(), root + "/game/Moravel" + name.substr(6) + ".pak");
    }
    // The shipped settings with the software driver and a fast clock.
    std::ofstream(root + "/game/Settings.xml") << "<settings timer_multiplier=\"" << timerMultiplier
                                               << "\"><graphics driver=\"SFTW\" fullscreen=\"Off\" max_fps=\"500\" "
                                                  "window_width=\"800\" window_height=\"600\"/></settings>";
}

// In the child: the game made by `factory` run in `root`/game as a player starts it, on SDL's dummy
// video and audio drivers, with its user folders inside `root` (the private runtime folder
// `root`/runtime and the home folder too: runs side by side, and the user's own, share none); the
// process ends with the game's exit code.
[[noreturn]] inline void RunGame(const std::string& root, Engine::CStdApplication* (*factory)())
{
    setenv("XDG_DATA_HOME", (root + "/data-home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config-home").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache-home").c_str(), 1);
    std::error_code made;
    std::filesystem::create_directories(root + "/runtime", made);
    std::filesystem::create_directories(root + "/home", made);
    std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all, made);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Platform::ShutdownUserInterface();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Platform::SetForegroundOverride(true);
    Platform::SetDialogAnswer(8);
    if (chdir((root + "/game").c_str()) != 0)
        _exit(3);
    static Engine::Reflection::CRegistrationList registrations;
    _exit(Engine::ApplicationMain(GetModuleHandleA(nullptr), "", factory, AddGameRegistrations(registrations)) & 0xFF);
}

// The log the game wrote under `root`'s user folders; empty without one.
inline std::string ReadLog(const std::string& root)
{
    std::string log;
    if (std::filesystem::exists(root + "/data-home"))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "/data-home"))
            if (entry.path().extension() == ".log")
                log = Tests::CTestFolder::Read(entry.path().string());
    return log;
}

} // namespace SampleRun
