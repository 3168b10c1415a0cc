/*
 * Runs the game end to end on a private X display and drives it like a player. CFlow copies a data
 * set into a fresh test folder, writes Settings.xml, builds an environment that points the display
 * and the XDG and home folders into that folder, and spawns the game in a process group of its
 * own. Input goes through xdotool, window lookup through xdotool and xwininfo, and captures
 * through ImageMagick's import; CScreenShot turns a capture into 0xRRGGBB pixels. CManifest gives
 * the rectangles, pixel signatures and regions in 800x600 logical coordinates, which ScreenPoint
 * and LogicalPixel scale to the window's real geometry. A watchdog thread kills the game's group
 * at the flow's deadline, so every method that needs a window needs a running game started by
 * Start first.
 */
#include "tests/e2e/FlowHarness.h"

#include "engine/core/MemoryFile.h"
#include "engine/images/Bitmap.h"
#include "game/screens/GameConfigFile.h"
#include "tests/support/TestFolder.h"
#include "tests/support/Xvfb.h"
#include "tools/ConfigText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <sys/wait.h>
#include <unistd.h>

// The caller's environment, which the CFlow constructor copies as the base of the game's.
extern char** environ;

namespace E2E
{
namespace
{

// Logical coordinates for the manifest and callers; for a window at x 100 and 1600 wide, logical x
// 400 lands at 100 + 400 * 1600 / 800 = 900.
constexpr int LOGICAL_WIDTH = 800;
constexpr int LOGICAL_HEIGHT = 600;
// The title of the box in which the game reports the error that ends it.
constexpr const char* ERROR_BOX_TITLE = "Application Error";
// Seconds the mouse rests before a press and the button stays down (xdotool's "sleep").
constexpr const char* HOLD = "0.5";

// A path from the environment, else the one the build gave.
std::string Setting(const char* variable, const char* built)
{
    // A variable that is set but empty counts as unset.
    const char* value = std::getenv(variable);
    return value && *value ? value : built;
}

std::string ReadFile(const std::string& path)
{
    // CManifest treats an empty result as no manifest at all.
    return Tests::CTestFolder::Read(path);
}

// Spawns `arguments` (found on the PATH) with `environment`, in `folder` when not empty, its
// standard input from /dev/null; its standard output to the descriptor `output` (its errors
// dropped), else both to the end of `outputFile`, else nowhere; in a process group of its own when
// `group`.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int output,
            const std::string& outputFile, bool group, const std::string& folder = std::string())
{
    // Pointers into the caller's strings, needed only until posix_spawnp returns.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // The child never reads the test's own standard input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output >= 0)
    {
        // Used by RunX with the write end of a pipe opened with O_CLOEXEC; dup2 clears that flag
        // on the new descriptor, so standard output survives the exec while the originals close.
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    else if (!outputFile.empty())
    {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0644);
        // Order matters: standard output is opened first and standard error is then duplicated
        // from it, so both append to the one file.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    else
    {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (group)
    {
        // Group 0 makes the child's own pid its group id, so kill with the negated pid reaches
        // everything it starts.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t child = -1;
    // posix_spawnp searches the PATH for argv[0]; a non-zero result is reported as pid -1.
    const int started = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? child : -1;
}

// The shells' convention: a death by signal N is 128 + N, so SIGKILL (9) gives 137; a stopped or
// otherwise reported child gives -1.
int StatusOf(int waited)
{
    if (WIFEXITED(waited))
        return WEXITSTATUS(waited);
    if (WIFSIGNALED(waited))
        return 128 + WTERMSIG(waited);
    return -1;
}

// Walks back over lines + 1 newlines. For "a\nb\nc\n" and 1 line: at 6, then 5, then 3, giving
// "\nc\n"; the trailing newline counts as one, and a text with too few newlines comes back whole.
std::string Tail(const std::string& text, size_t lines)
{
    size_t at = text.size();
    for (size_t n = 0; n <= lines && at > 0; ++n)
    {
        const size_t previous = text.rfind('\n', at - 1);
        if (previous == std::string::npos)
            return text;
        at = previous;
    }
    return text.substr(at);
}

// Each thread of a process with its state and the kernel function it waits in, a line each: what
// tells a game that waits for messages from one stuck on a lock or busy in a loop.
std::string ThreadStates(pid_t process)
{
    std::string text;
    std::error_code error;
    // The error_code overload makes a process that has already gone give an empty text instead of
    // throwing.
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task", error))
    {
        const std::string stat = ReadFile(task.path().string() + "/stat");
        // The command name in stat may hold spaces or ')', so the state letter is read two
        // characters after the last ')'.
        const size_t name = stat.rfind(')');
        text += task.path().filename().string() + " " + ReadFile(task.path().string() + "/comm");
        // The comm file ends in a newline; trimming it keeps each thread on one line.
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        text += " state " + (name != std::string::npos && name + 2 < stat.size() ? stat.substr(name + 2, 1) : "?") +
                " wchan " + ReadFile(task.path().string() + "/wchan") + "\n";
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CManifest

CManifest::CManifest(const std::string& path)
{
    // A missing manifest and an empty one both throw.
    std::istringstream lines(ReadFile(path));
    if (lines.str().empty())
        throw std::runtime_error("no manifest at " + path);
    // Lines with any other keyword, and blank lines, are skipped.
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "dialog")
        {
            std::string name, place, cls;
            SRect rect;
            // The place and class words are read and dropped; a later line with the same name
            // replaces the earlier rectangle.
            words >> name >> place >> cls >> rect.x >> rect.y >> rect.w >> rect.h;
            m_Dialogs[name] = rect;
        }
        else if (keyword == "control")
        {
            std::string dialog;
            int id = 0;
            SRect rect;
            words >> dialog >> id >> rect.x >> rect.y >> rect.w >> rect.h;
            // Keyed by the pair of dialog name and control id, so ids only need to be unique
            // within a dialog.
            m_Controls[{dialog, id}] = rect;
        }
        else if (keyword == "signature")
        {
            std::string name, colour;
            SSignature signature;
            words >> name >> signature.x >> signature.y >> colour;
            // The colour is hexadecimal, so "ff8000" gives 0xff8000; a word that is not
            // hexadecimal makes std::stoul throw out of the constructor.
            signature.colour = static_cast<uint32_t>(std::stoul(colour, nullptr, 16));
            m_Signatures[name] = signature;
        }
        else if (keyword == "animated" || keyword == "differs")
        {
            // Regions are kept in file order with duplicates, unlike the maps above.
            SRegion region;
            region.kind = keyword;
            words >> region.screen >> region.rect.x >> region.rect.y >> region.rect.w >> region.rect.h;
            // The rest of the line after the rectangle, leading blanks skipped, is the note.
            std::getline(words >> std::ws, region.note);
            m_Regions.push_back(region);
        }
    }
}

SRect CManifest::Dialog(const std::string& dialog) const
{
    // The lookups throw with the missing name rather than handing back an empty rectangle or
    // signature.
    const auto found = m_Dialogs.find(dialog);
    if (found == m_Dialogs.end())
        throw std::runtime_error("the manifest has no dialog " + dialog);
    return found->second;
}

SRect CManifest::Control(const std::string& dialog, int id) const
{
    const auto found = m_Controls.find({dialog, id});
    if (found == m_Controls.end())
        throw std::runtime_error("the manifest has no control " + std::to_string(id) + " of " + dialog);
    return found->second;
}

CManifest::SSignature CManifest::Signature(const std::string& name) const
{
    const auto found = m_Signatures.find(name);
    if (found == m_Signatures.end())
        throw std::runtime_error("the manifest has no signature of " + name);
    return found->second;
}

std::vector<CManifest::SRegion> CManifest::Regions(const std::string& screen) const
{
    // Copies of the matching regions in manifest order; empty when the screen has none.
    std::vector<SRegion> regions;
    for (const SRegion& region : m_Regions)
        if (region.screen == screen)
            regions.push_back(region);
    return regions;
}

// ---------------------------------------------------------------------------------------------
// CScreenShot

CScreenShot CScreenShot::Decode(const std::string& bytes)
{
    CScreenShot shot;
    // Empty bytes and every decoding failure give an empty shot, which callers test with IsEmpty.
    if (bytes.empty())
        return shot;
    std::string copy = bytes;
    // The memory file reads a local copy, which lives until the bitmap has loaded.
    Engine::CMemoryFile file(copy.data(), static_cast<int>(copy.size()));
    Engine::Graphics::CBitmap bitmap;
    // A pixel buffer shorter than 4 bytes per pixel is refused, since the loop below reads exactly
    // that many bytes.
    if (!bitmap.LoadFromFile(file) || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0 ||
        bitmap.GetPixelBytes() < size_t(bitmap.GetWidth()) * size_t(bitmap.GetHeight()) * 4)
        return shot;
    shot.m_nWidth = bitmap.GetWidth();
    shot.m_nHeight = bitmap.GetHeight();
    shot.m_Pixels.resize(size_t(shot.m_nWidth) * size_t(shot.m_nHeight));
    // The standard format keeps red in the low byte: the bytes are red, green, blue, alpha.
    const uint8_t* bytes8 = bitmap.GetPixels();
    for (uint32_t& pixel : shot.m_Pixels)
    {
        // Bytes 0x10, 0x20, 0x30, 0xFF give 0x102030; alpha is dropped and pixels stay in row
        // order, as Pixel indexes them.
        pixel = uint32_t(bytes8[0]) << 16 | uint32_t(bytes8[1]) << 8 | uint32_t(bytes8[2]);
        bytes8 += 4;
    }
    // The undecoded image is kept so that Keep can write it out unchanged.
    shot.m_Bytes = bytes;
    return shot;
}

uint32_t CScreenShot::Pixel(int x, int y) const
{
    // A point off the image reads as 0 instead of failing.
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight)
        return 0;
    return m_Pixels[size_t(y) * size_t(m_nWidth) + size_t(x)];
}

uint32_t CScreenShot::LogicalPixel(int x, int y) const
{
    // Without window geometry from SetWindow every logical pixel reads as 0.
    if (m_Window.w <= 0 || m_Window.h <= 0)
        return 0;
    // Same scaling as ScreenPoint: a window at (100, 50) sized 1600x1200 maps logical (400, 300)
    // to (900, 650); the divisions round down.
    return Pixel(m_Window.x + x * m_Window.w / LOGICAL_WIDTH, m_Window.y + y * m_Window.h / LOGICAL_HEIGHT);
}

bool SameColour(uint32_t a, uint32_t b, int tolerance)
{
    // Only the three low bytes are compared; 0x102030 against 0x122e30 with tolerance 2 differs by
    // 2, 2 and 0 and counts as the same.
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int ca = int((a >> shift) & 0xFF);
        const int cb = int((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > tolerance)
            return false;
    }
    return true;
}

std::string ColourText(uint32_t colour)
{
    char text[8];
    // Six lowercase hexadecimal digits with the top byte masked off; the buffer holds them and the
    // terminator.
    std::snprintf(text, sizeof(text), "%06x", colour & 0xFFFFFF);
    return text;
}

// ---------------------------------------------------------------------------------------------
// CFlow

CFlow::CFlow(std::chrono::seconds limit, EDataSet set)
{
    // The deadline is fixed here, so the time limit covers the whole flow, every restart of the
    // game included.
    m_Begin = std::chrono::steady_clock::now();
    m_Deadline = m_Begin + limit;
    m_pFolder = std::make_unique<Tests::CTestFolder>();
    m_pXvfb = std::make_unique<Tests::CXvfb>(m_Deadline);
    const std::string data = set == EDataSet::Shipped ? Setting("MORAVEL_SHIPPED_DATA", MORAVEL_SHIPPED_DATA_DIR)
                                                      : Setting("MORAVEL_GAME_DATA", MORAVEL_GAME_DATA_DIR);
    // The game runs with this copy as its working directory, so the settings written below go into
    // the copy and the build's data stays untouched.
    std::filesystem::copy(data, GameFolder(), std::filesystem::copy_options::recursive);
    // A data set without manifest.txt makes construction throw before the watchdog starts.
    m_pManifest = std::make_unique<CManifest>(GameFolder() + "/manifest.txt");
    for (const char* folder : {"data", "config", "cache", "home"})
        std::filesystem::create_directories(Folder() + "/" + folder);
    // The runtime folder must be private (XDG rules), or the game falls back to its own.
    std::filesystem::create_directories(Folder() + "/runtime");
    chmod((Folder() + "/runtime").c_str(), 0700);
    // The defaults give an 800x600 window, the same size as the logical coordinates.
    WriteSettings(DefaultGraphics());

    // The flow's environment: the caller's, with the display, the folders and the game's
    // switches replaced.
    const std::vector<std::string> replaced = {"DISPLAY",        "XDG_DATA_HOME",   "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                               "XDG_RUNTIME_DIR", "HOME",           "SDL_AUDIODRIVER", "SDL_VIDEODRIVER",
                                               "LSAN_OPTIONS",   "WAYLAND_DISPLAY"};
    // Every variable in the list is dropped from the caller's environment; WAYLAND_DISPLAY and
    // SDL_VIDEODRIVER are only dropped, leaving DISPLAY as the one display the game is given.
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        if (std::find(replaced.begin(), replaced.end(), name) == replaced.end())
            m_Environment.push_back(text);
    }
    m_Environment.push_back("DISPLAY=" + m_pXvfb->Display());
    m_Environment.push_back("XDG_DATA_HOME=" + Folder() + "/data");
    m_Environment.push_back("XDG_CONFIG_HOME=" + Folder() + "/config");
    m_Environment.push_back("XDG_CACHE_HOME=" + Folder() + "/cache");
    m_Environment.push_back("XDG_RUNTIME_DIR=" + Folder() + "/runtime");
    m_Environment.push_back("HOME=" + Folder() + "/home");
    m_Environment.push_back("SDL_AUDIODRIVER=dummy");
    // A leak at quit is a non-zero status; only the system libraries' listed leaks are let pass.
    m_Environment.push_back("LSAN_OPTIONS=suppressions=" + SourceFolder() + "/tests/lsan.supp");
    // Started last, once the members it uses exist.
    StartWatchdog();
}

CFlow::~CFlow()
{
    // The game is killed and reaped before the watchdog is told to stop and joined.
    Kill();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Set under the mutex so the watchdog's predicate cannot miss the notification.
        m_bStopping = true;
    }
    m_Stop.notify_all();
    if (m_Watchdog.joinable())
        m_Watchdog.join();
    // Read after the join, once the watchdog has finished writing it.
    if (m_bKilledAtLimit)
        ADD_FAILURE() << "the flow ran past its time limit and its game was killed\n" << Report();
}

void CFlow::StartWatchdog()
{
    m_Watchdog = std::thread([this] {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // True means the flow stopped before the deadline; reaching the deadline returns false and
        // goes on to the kill.
        if (m_Stop.wait_until(lock, m_Deadline, [this] { return m_bStopping; }))
            return;
        // m_Group is -1 whenever no game runs, so a deadline between runs kills nothing. The lock
        // stays held through KeepStacks, which may take up to 120 s of gdb, and the destructor
        // waits for it.
        const pid_t group = m_Group.load();
        if (group > 0)
        {
            m_bKilledAtLimit = true;
            KeepStacks(group);
            // The negated id signals the whole group, children of the game included; reaping is
            // left to IsRunning or Kill.
            kill(-group, SIGKILL);
        }
    });
}

const std::string& CFlow::Folder() const
{
    return m_pFolder->Path();
}

std::string CFlow::GameFolder() const
{
    return Folder() + "/game";
}

std::string CFlow::UserFolder() const
{
    // The game's folder under XDG_DATA_HOME, where the config and the log are read.
    return Folder() + "/data/Vantaro/Moravel";
}

std::string CFlow::ConfigPath() const
{
    return UserFolder() + "/Moravel.cfg";
}

std::string CFlow::LogPath() const
{
    return UserFolder() + "/moravel.log";
}

const std::string& CFlow::Display() const
{
    return m_pXvfb->Display();
}

std::string CFlow::DefaultGraphics()
{
    return "driver=\"SFTW\" fullscreen=\"Off\" max_fps=\"60\" window_width=\"800\" window_height=\"600\"";
}

void CFlow::WriteSettings(const std::string& graphicsAttributes, const std::string& rootAttributes)
{
    // Overwrites the file each time; the attributes go in verbatim, so with empty root attributes
    // the defaults give "<settings><graphics driver=... /></settings>".
    std::ofstream(GameFolder() + "/Settings.xml")
        << "<settings" << (rootAttributes.empty() ? "" : " ") << rootAttributes << "><graphics " << graphicsAttributes
        << "/></settings>";
}

void CFlow::WriteConfig(const std::string& text)
{
    // Written by the game's own config classes from the text form; the profiles are attached
    // before parsing and saving, and both live only for this call.
    CGameConfigFile config;
    CGamePlayerProfiles profiles;
    config.SetPlayerProfiles(&profiles);
    ConfigText::Parse(text, config, profiles);
    std::filesystem::create_directories(UserFolder());
    if (!config.Save(ConfigPath().c_str()))
        throw std::runtime_error("cannot write " + ConfigPath());
}

bool CFlow::HasConfig() const
{
    return std::filesystem::exists(ConfigPath());
}

SConfigState CFlow::ReadConfig() const
{
    CGameConfigFile config;
    CGamePlayerProfiles profiles;
    config.SetPlayerProfiles(&profiles);
    SConfigState state;
    // A missing or unreadable config throws; HasConfig tells the two cases apart beforehand.
    if (!config.Load(ConfigPath().c_str()))
        throw std::runtime_error("the game cannot read " + ConfigPath());
    state.text = ConfigText::Print(config, profiles);
    state.fullScreen = config.GetFullScreen();
    state.soundVolume = config.GetSoundVolume();
    state.musicVolume = config.GetMusicVolume();
    // Fields are taken from the printed text: a "profile" line opens a profile named by the rest
    // of the line, and the later keywords fill the latest one.
    std::istringstream lines(state.text);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "profile")
        {
            state.profiles.emplace_back();
            std::getline(words >> std::ws, state.profiles.back().name);
        }
        else if (keyword == "current")
            words >> state.current;
        else if (!state.profiles.empty())
        {
            SProfileState& profile = state.profiles.back();
            if (keyword == "pack")
                words >> profile.pack;
            else if (keyword == "level")
                words >> profile.level;
            else if (keyword == "lives")
                words >> profile.lives;
            else if (keyword == "score")
                words >> profile.score;
            else if (keyword == "completion")
                words >> profile.completion;
        }
    }
    return state;
}

std::string CFlow::SourceFolder()
{
    return Setting("MORAVEL_SOURCE_DIR", MORAVEL_SOURCE_PATH);
}

void CFlow::Start(const std::vector<std::string>& extra)
{
    // The game binary comes from MORAVEL_GAME, else the build's path.
    StartCommand({Setting("MORAVEL_GAME", MORAVEL_GAME_PATH)}, GameFolder(), extra);
}

void CFlow::StartCommand(const std::vector<std::string>& command, const std::string& folder,
                         const std::vector<std::string>& extra)
{
    // One game at a time; IsRunning also reaps a game that has already exited.
    if (IsRunning())
        throw std::runtime_error("the game is running already");
    // The mouse away from the window the game will open, so that its first frames show no cursor at
    // a parking place.
    RunX({"xdotool", "mousemove", "0", "0"});
    // The next ParkForFrame then starts at place 1.
    m_nFramePlace = 0;
    std::vector<std::string> environment = m_Environment;
    environment.insert(environment.end(), extra.begin(), extra.end());
    const std::string output = Folder() + "/output.txt";
    // Each run is marked in the shared output file with its count and time, so the runs' output
    // stays apart.
    std::ofstream(output, std::ios::app) << "---- start " << ++m_nStarts << " at " << Elapsed() << " s\n";
    // In its own group, so the watchdog and Kill reach the game and everything it starts.
    m_Process = Spawn(command, environment, -1, output, true, folder);
    if (m_Process <= 0)
        throw std::runtime_error("cannot start " + command.front());
    m_Group = m_Process;
    // -1 until IsRunning reaps the process and records its real status.
    m_nStatus = -1;
}

bool CFlow::IsRunning()
{
    if (m_Process <= 0)
        return false;
    int waited = 0;
    // Polls without blocking; non-const because reaping stores the status.
    const pid_t done = waitpid(m_Process, &waited, WNOHANG);
    if (done == 0)
        return true;
    // A waitpid error, not the game's exit, gives status -1.
    m_nStatus = done == m_Process ? StatusOf(waited) : -1;
    // Whatever the game left behind in its group goes with it.
    kill(-m_Process, SIGKILL);
    m_Group = -1;
    m_Process = -1;
    return false;
}

int CFlow::WaitForExit()
{
    while (IsRunning())
    {
        // At the deadline the game is killed and -1 returned, the same value Kill leaves in
        // m_nStatus.
        if (!BeforeLimit())
        {
            Kill();
            return -1;
        }
        // Polls every 50 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return m_nStatus;
}

void CFlow::Kill()
{
    if (m_Process <= 0)
        return;
    // SIGKILL cannot be caught, so the blocking waitpid below returns once the game is gone.
    kill(-m_Process, SIGKILL);
    int waited = 0;
    waitpid(m_Process, &waited, 0);
    m_nStatus = -1;
    m_Group = -1;
    m_Process = -1;
}

std::string CFlow::Log() const
{
    return ReadFile(LogPath());
}

std::string CFlow::Output() const
{
    return ReadFile(Folder() + "/output.txt");
}

void CFlow::KeepStacks(pid_t process) const
{
    // The debugger's backtrace of every thread where one is installed; the threads' states always.
    std::string stacks;
    // Without gdb the spawn fails, RunX leaves the text empty, and only the thread states are
    // kept.
    RunX({"timeout", "120", "gdb", "-batch", "-p", std::to_string(process), "-ex", "thread apply all bt"}, &stacks);
    const char* build = std::getenv("MORAVEL_TEST_BINARY_DIR");
    const std::filesystem::path folder = std::filesystem::path(build && *build ? build : ".") / "e2e-captures";
    std::filesystem::create_directories(folder);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Named after the current test, so a later limit in the same test overwrites the file.
    const std::string path = (folder / (std::string(test ? test->name() : "flow") + "-stacks.txt")).string();
    std::ofstream(path) << ThreadStates(process) << "\n" << stacks;
    // ThreadStates is read twice, so the two copies can differ slightly.
    std::ofstream(Folder() + "/output.txt", std::ios::app) << "---- the game's threads at the limit: " << path << "\n"
                                                           << ThreadStates(process);
}

std::string CFlow::Report() const
{
    std::ostringstream report;
    if (!m_LastShot.IsEmpty())
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        report << "last capture: "
               << Keep(m_LastShot, std::string(test ? test->name() : "flow") + "-" + std::to_string(int(Elapsed())))
               << "\n";
    }
    // The thread states only while the game still runs.
    if (m_Process > 0)
        report << "---- the game's threads\n" << ThreadStates(m_Process);
    report << "flow time " << Elapsed() << " s\n---- log (tail)\n"
           << Tail(Log(), 40) << "\n---- output (tail)\n"
           << Tail(Output(), 60) << "\n";
    return report.str();
}

double CFlow::Elapsed() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Begin).count();
}

bool CFlow::BeforeLimit() const
{
    return std::chrono::steady_clock::now() < m_Deadline;
}

bool CFlow::TimedOut() const
{
    return !BeforeLimit();
}

bool CFlow::WaitForLog(const std::string& text)
{
    while (BeforeLimit())
    {
        if (Log().find(text) != std::string::npos)
            return true;
        // Once the game has ended, one last read catches text written just before it quit.
        if (!IsRunning())
            return Log().find(text) != std::string::npos;
        // Rereads the whole log every 100 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

bool CFlow::ShowsSignature(const std::string& name)
{
    return ShowsSignature(Capture(), name);
}

bool CFlow::ShowsSignature(const CScreenShot& shot, const std::string& name)
{
    const CManifest::SSignature signature = m_pManifest->Signature(name);
    // One pixel at the signature's logical point, with 2 of tolerance per channel; an empty shot
    // never matches, and an unknown name throws.
    return !shot.IsEmpty() && SameColour(LogicalPixel(shot, signature.x, signature.y), signature.colour, 2);
}

bool CFlow::WaitForSignature(const std::string& name, double seconds)
{
    return WaitForScreen([&](const CScreenShot& shot) { return ShowsSignature(shot, name); }, seconds);
}

int CFlow::RunX(const std::vector<std::string>& arguments, std::string* out) const
{
    int channel[2] = {-1, -1};
    // Without `out` no pipe is made and the child's output is dropped.
    if (out && pipe2(channel, O_CLOEXEC) != 0)
        return -1;
    // The flow's environment, with the Xvfb display; a game's extra variables are not passed.
    const pid_t child = Spawn(arguments, m_Environment, out ? channel[1] : -1, "", false);
    if (out)
    {
        // The parent's write end is closed at once, so read returns 0 once the child has closed
        // its end.
        close(channel[1]);
        out->clear();
        if (child > 0)
        {
            char buffer[65536];
            // Everything is read before waiting, so a child that fills the pipe cannot block on
            // it.
            for (ssize_t got; (got = read(channel[0], buffer, sizeof(buffer))) != 0;)
            {
                if (got < 0 && errno == EINTR)
                    continue;
                if (got < 0)
                    break;
                out->append(buffer, size_t(got));
            }
        }
        close(channel[0]);
    }
    if (child <= 0)
        return -1;
    int waited = 0;
    // Retried when a signal interrupts the wait.
    while (waitpid(child, &waited, 0) < 0 && errno == EINTR)
    {
    }
    return StatusOf(waited);
}

unsigned long CFlow::FindWindow(const std::string& title)
{
    // The server's own list of windows, with their names quoted ("0x600002 "Title": ..."): a box of
    // a program whose main window is gone is not always found by xdotool's search.
    std::string tree;
    if (RunX({"xwininfo", "-root", "-tree"}, &tree) != 0)
        return 0;
    // The quotes and colon make the title match whole: "Error" does not match "Application Error".
    const std::string quoted = "\"" + title + "\":";
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);)
    {
        const size_t at = line.find(quoted);
        // The id is the first "0x" before the title, read as hexadecimal; the first matching line
        // wins, and 0 means none or a failed xwininfo.
        const size_t id = line.find("0x");
        if (at != std::string::npos && id != std::string::npos && id < at)
            return std::strtoul(line.c_str() + id, nullptr, 16);
    }
    return 0;
}

SWindow CFlow::Window()
{
    // Asked anew each time: a change of the display mode moves and resizes the window.
    while (BeforeLimit() && IsRunning())
    {
        std::string out;
        if (RunX({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(m_Process)}, &out) == 0 && !out.empty())
        {
            // The first id xdotool prints, in decimal.
            const unsigned long id = std::strtoul(out.c_str(), nullptr, 10);
            std::string geometry;
            // The --shell form prints X=, Y=, WIDTH= and HEIGHT= lines, read below.
            RunX({"xdotool", "getwindowgeometry", "--shell", std::to_string(id)}, &geometry);
            SWindow window;
            window.id = id;
            std::istringstream lines(geometry);
            for (std::string line; std::getline(lines, line);)
            {
                const size_t equals = line.find('=');
                if (equals == std::string::npos)
                    continue;
                const std::string name = line.substr(0, equals);
                const int value = std::atoi(line.c_str() + equals + 1);
                if (name == "X")
                    window.x = value;
                else if (name == "Y")
                    window.y = value;
                else if (name == "WIDTH")
                    window.w = value;
                else if (name == "HEIGHT")
                    window.h = value;
            }
            // A window not yet mapped with a size is tried again.
            if (window.w > 0 && window.h > 0)
                return window;
        }
        // A game that stopped on an error has no window of its own any more.
        if (FindWindow(ERROR_BOX_TITLE) != 0)
            throw std::runtime_error("the game shows its error box\n" + Report());
        // Tries again every 200 ms until the game ends or the deadline passes.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    throw std::runtime_error(std::string(IsRunning() ? "the game's window did not appear" : "the game has ended") +
                             "\n" + Report());
}

CScreenShot CFlow::Capture()
{
    std::string bytes;
    // The whole root window; a failed grab or decode returns an empty shot and leaves m_LastShot
    // as it was.
    if (RunX({"import", "-window", "root", "png:-"}, &bytes) != 0)
        return CScreenShot();
    CScreenShot shot = CScreenShot::Decode(bytes);
    if (shot.IsEmpty())
        return shot;
    // The window's geometry is read after the grab, so logical lookups can work on the shot;
    // Window throws if the game has gone.
    shot.SetWindow(Window());
    m_LastShot = shot;
    return shot;
}

void CFlow::ScreenPoint(const SWindow& window, int x, int y, int& sx, int& sy)
{
    sx = window.x + x * window.w / LOGICAL_WIDTH;
    sy = window.y + y * window.h / LOGICAL_HEIGHT;
}

std::string CFlow::Keep(const CScreenShot& shot, const std::string& name) const
{
    const char* build = std::getenv("MORAVEL_TEST_BINARY_DIR");
    const std::filesystem::path folder = std::filesystem::path(build && *build ? build : ".") / "e2e-captures";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / (name + ".png")).string();
    // The image's bytes as they came; a capture kept under the same name overwrites the earlier
    // one.
    std::ofstream(path, std::ios::binary) << shot.Bytes();
    return path;
}

void CFlow::Park(int place)
{
    const SWindow window = Window();
    int sx = 0, sy = 0;
    // Places run down the left edge, place times PARK_STEP logical pixels from the top.
    ScreenPoint(window, 0, place * PARK_STEP, sx, sy);
    RunX({"xdotool", "mousemove", std::to_string(sx), std::to_string(sy)});
}

int CFlow::ParkForFrame()
{
    // Alternates between places 1 and 2: from 0 or 2 it goes to 1, from 1 to 2.
    m_nFramePlace = m_nFramePlace == 1 ? 2 : 1;
    Park(m_nFramePlace);
    return m_nFramePlace;
}

void CFlow::ClickAt(int x, int y, int button)
{
    const SWindow window = Window();
    int sx = 0, sy = 0;
    ScreenPoint(window, x, y, sx, sy);
    // A press in the same instant as the move can reach the game before it has seen the pointer
    // over the control, and a press and release between two of its input polls leave no press: a
    // plain click is missed. The pauses outlast a frame of the sanitized game on a busy machine.
    RunX({"xdotool", "mousemove", std::to_string(sx), std::to_string(sy), "sleep", HOLD, "mousedown",
          std::to_string(button), "sleep", HOLD, "mouseup", std::to_string(button), "sleep", "0.3", "mousemove",
          std::to_string(window.x), std::to_string(window.y)});
}

void CFlow::Click(const std::string& dialog, int id)
{
    const SRect rect = m_pManifest->Control(dialog, id);
    // The centre of the control's rectangle from the manifest, in logical coordinates.
    ClickAt(rect.CentreX(), rect.CentreY());
}

void CFlow::DragAt(int fromX, int fromY, int toX, int toY)
{
    const SWindow window = Window();
    int sx = 0, sy = 0, ex = 0, ey = 0;
    ScreenPoint(window, fromX, fromY, sx, sy);
    ScreenPoint(window, toX, toY, ex, ey);
    std::vector<std::string> command = {"xdotool", "mousemove", std::to_string(sx), std::to_string(sy),
                                        "sleep",   HOLD,        "mousedown",        "1",
                                        "sleep",   HOLD};
    // From screen x 100 to 200 the five moves land at 120, 140, 160, 180 and 200, the last exactly
    // on the end point.
    constexpr int STEPS = 5;
    for (int step = 1; step <= STEPS; ++step)
    {
        command.insert(command.end(), {"mousemove", std::to_string(sx + (ex - sx) * step / STEPS),
                                       std::to_string(sy + (ey - sy) * step / STEPS), "sleep", "0.2"});
    }
    command.insert(command.end(), {"sleep", HOLD, "mouseup", "1", "sleep", "0.3", "mousemove",
                                   std::to_string(window.x), std::to_string(window.y)});
    RunX(command);
}

void CFlow::Key(const std::string& key)
{
    const SWindow window = Window();
    // Held like a mouse button, so that an input poll sees it down.
    RunX({"xdotool", "windowfocus", std::to_string(window.id), "sleep", "0.1", "keydown", key, "sleep", HOLD, "keyup",
          key});
}

void CFlow::Type(const std::string& text)
{
    const SWindow window = Window();
    // 150 ms between characters.
    RunX({"xdotool", "windowfocus", std::to_string(window.id), "sleep", "0.1", "type", "--delay", "150", text});
}

void CFlow::KeyInWindow(const std::string& title, const std::string& key)
{
    const unsigned long id = FindWindow(title);
    // Does nothing when no window has that title.
    if (id == 0)
        return;
    // A plain press and release, unlike the held keys of Key.
    RunX({"xdotool", "windowfocus", std::to_string(id), "sleep", "0.2", "key", key});
}

void CFlow::Pause(double seconds)
{
    // Never sleeps past the flow's deadline.
    const auto until = std::min(m_Deadline, std::chrono::steady_clock::now() +
                                                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                    std::chrono::duration<double>(seconds)));
    std::this_thread::sleep_until(until);
}

} // namespace E2E
