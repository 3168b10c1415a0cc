#pragma once
// The end-to-end harness: the test tree's `moravel` played through the X server like a player
// plays it. Each flow owns an Xvfb server (1024 x 768 x 24, a 4:3 desktop), a scratch folder with
// its own XDG data, config, cache and runtime folders and a copy of the test variant of the data
// set (game/run-test) or of the shipped one (game/run); the game runs there in a process group of its own, with the leak checker's
// suppressions and SDL's dummy audio. Input goes through xdotool at the manifest's rectangles,
// captures through ImageMagick's `import`, read by the engine's own image loader. Every wait polls
// (signature colours, log lines, the process) until the flow's time limit; at the limit a watchdog
// kills the process group and the flow fails.
//
// The game's folders: the log and "Moravel.cfg" go to <data>/Vantaro/Moravel, the registry to
// <config>/moravel, the single-instance lock to the runtime folder.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

namespace Tests
{
class CTestFolder;
class CXvfb;
}

namespace E2E
{

// A rectangle on the game's logical 800 x 600 screen: left, top, width, height.
struct SRect
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int CentreX() const { return x + w / 2; }
    int CentreY() const { return y + h / 2; }
};

// The manifest the data generator writes beside the pak: every dialog control's rectangle, a
// signature point with its colour per screen and dialog, the regions that animate or differ per
// driver. A name it lacks throws std::runtime_error.
class CManifest
{
public:
    struct SSignature
    {
        int x = 0;
        int y = 0;
        uint32_t colour = 0; // 0xRRGGBB
    };
    struct SRegion
    {
        std::string kind;   // "animated" or "differs"
        std::string screen; // "mainmenu", "game", ...
        SRect rect;
        std::string note;
    };

    explicit CManifest(const std::string& path);

    SRect Dialog(const std::string& dialog) const;
    SRect Control(const std::string& dialog, int id) const;
    SSignature Signature(const std::string& name) const;
    bool HasSignature(const std::string& name) const { return m_Signatures.count(name) != 0; }
    // The animated and driver-dependent regions of a screen, in file order.
    std::vector<SRegion> Regions(const std::string& screen) const;

private:
    std::map<std::string, SRect> m_Dialogs;
    std::map<std::pair<std::string, int>, SRect> m_Controls;
    std::map<std::string, SSignature> m_Signatures;
    std::vector<SRegion> m_Regions;
};

// The game's window on the X screen.
struct SWindow
{
    unsigned long id = 0;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// One capture of the root window, in screen pixels, with the game's window as it was then.
class CScreenShot
{
public:
    CScreenShot() = default;
    // Decodes an image file's bytes (PNG from `import`) with the engine's image loader; an empty
    // shot when they are no image.
    static CScreenShot Decode(const std::string& bytes);

    bool IsEmpty() const { return m_nWidth == 0; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    // 0xRRGGBB; 0 outside the picture.
    uint32_t Pixel(int x, int y) const;
    // The encoded bytes as captured (for a file beside a failing flow's report).
    const std::string& Bytes() const { return m_Bytes; }
    // The game's window when the capture was taken (none: zero size).
    const SWindow& Window() const { return m_Window; }
    void SetWindow(const SWindow& window) { m_Window = window; }
    // The colour at a point of the game's logical 800 x 600 screen, mapped onto its window.
    uint32_t LogicalPixel(int x, int y) const;

private:
    SWindow m_Window;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<uint32_t> m_Pixels;
    std::string m_Bytes;
};

// Each channel of two 0xRRGGBB colours within `tolerance`.
bool SameColour(uint32_t a, uint32_t b, int tolerance);
std::string ColourText(uint32_t colour);

// One profile of "Moravel.cfg" and the options around them, as the configuration tool prints
// them.
struct SProfileState
{
    std::string name;
    int pack = 0;
    int level = 0;
    int lives = 0;
    int score = 0;
    int completion = 0;
};
struct SConfigState
{
    bool fullScreen = false;
    float soundVolume = 0;
    float musicVolume = 0;
    int current = -1;
    std::vector<SProfileState> profiles;
    std::string text; // the tool's whole print
};

// The time limit of a flow that takes `typical` seconds on an idle developer machine: room for a
// machine ten times slower (a CI machine busy with other builds), and still an end for a flow
// that hangs. The CTest time-out of the flows (tests/CMakeLists.txt) lies above the largest.
inline std::chrono::seconds FlowLimit(int typical)
{
    return std::chrono::seconds(10 * typical);
}

// The data set a flow's game folder is a copy of: the test variant (game/run-test), or the
// shipped set (game/run: "Moravel.pak" and the languages' paks, as ./run.sh plays it).
enum class EDataSet
{
    Test,
    Shipped,
};

class CFlow
{
public:
    // A flow with its own server and folders; `limit` counts from here, for everything the flow
    // does (starts, waits, input).
    explicit CFlow(std::chrono::seconds limit, EDataSet set = EDataSet::Test);
    // Kills the game's process group when it still runs; a flow that ran past its limit fails.
    ~CFlow();
    CFlow(const CFlow&) = delete;
    CFlow& operator=(const CFlow&) = delete;

    // Folders and files.
    const std::string& Folder() const;
    std::string GameFolder() const;    // the copy of the data set the game runs in
    std::string UserFolder() const;    // <data>/Vantaro/Moravel: the log and "Moravel.cfg"
    std::string ConfigPath() const;
    std::string LogPath() const;
    const CManifest& Manifest() const { return *m_pManifest; }
    const std::string& Display() const;

    // "Settings.xml" of the game's folder: the root element's attributes and the graphics element's.
    void WriteSettings(const std::string& graphicsAttributes, const std::string& rootAttributes = "");
    // The graphics attributes the flows use unless they need others: the software driver (it
    // starts fastest under the sanitizers), windowed 800 x 600.
    static std::string DefaultGraphics();

    // "Moravel.cfg" written from the configuration tool's text, and read back through it.
    void WriteConfig(const std::string& text);
    SConfigState ReadConfig() const;
    bool HasConfig() const;
    // Polls the file until `test` holds for it (false at the limit or after `seconds`).
    template <typename Test>
    bool WaitForConfig(Test test, double seconds = 0);

    // Starts the test tree's `moravel` in the game folder with the flow's environment and `extra`
    // NAME=value pairs. One game at a time. The game, the data sets and the source folder are the
    // ones the build names, unless MORAVEL_GAME, MORAVEL_GAME_DATA (MORAVEL_SHIPPED_DATA for the
    // shipped set) or MORAVEL_SOURCE_DIR name others.
    void Start(const std::vector<std::string>& extra = {});
    // Starts another command line in `folder` the same way (one that ends by executing the game,
    // such as the run script).
    void StartCommand(const std::vector<std::string>& command, const std::string& folder,
                      const std::vector<std::string>& extra = {});
    // The source folder the build names (or MORAVEL_SOURCE_DIR).
    static std::string SourceFolder();
    bool IsRunning();
    // Waits for the game to end: its exit status (a signal gives 128 + its number), or -1 when it
    // is still running at the limit (it is killed then).
    int WaitForExit();
    // Ends the game's process group now.
    void Kill();

    // The log and what the game printed (the sanitizers' reports land there).
    std::string Log() const;
    std::string Output() const;
    // Everything a failing check should show: the log's tail, the output, the time used, the last
    // capture, kept as a file, and the states of the game's threads while it runs.
    std::string Report() const;

    // Polls until a log line contains `text` (false at the limit or when the game ended without
    // it).
    bool WaitForLog(const std::string& text);
    // Polls captures until the manifest's signature of `name` shows its colour (false at the
    // limit or when the game ended). `seconds` caps the wait below the flow's limit (0: no cap).
    bool WaitForSignature(const std::string& name, double seconds = 0);
    // Polls until `test` holds for a capture.
    template <typename Test>
    bool WaitForScreen(Test test, double seconds = 0);
    // True while the game's capture shows the signature's colour now, or a given capture does.
    bool ShowsSignature(const std::string& name);
    bool ShowsSignature(const CScreenShot& shot, const std::string& name);

    // The game's window as it is now (waits for it to be mapped; throws at the limit).
    SWindow Window();
    // The window whose title is `title` (0 when there is none).
    unsigned long FindWindow(const std::string& title);
    // A capture of the whole screen.
    CScreenShot Capture();
    // The colour at a point of the logical screen in a capture.
    static uint32_t LogicalPixel(const CScreenShot& shot, int x, int y) { return shot.LogicalPixel(x, y); }
    // Saves the capture beside the flow's scratch folder's parent (kept after the flow) as
    // <name>.png, for a failing flow's report; returns the path.
    std::string Keep(const CScreenShot& shot, const std::string& name) const;

    // Input at logical points: move, wait for the game to see the pointer, press and hold, release,
    // park the mouse; `button` as xdotool numbers them (1 left, 3 right).
    void ClickAt(int x, int y, int button = 1);
    void Click(const std::string& dialog, int id);
    // Presses at one point, moves to the other in steps with the button held, releases there.
    void DragAt(int fromX, int fromY, int toX, int toY);
    // xdotool key names ("Escape", "Return") to the game's window, and text typed into it.
    void Key(const std::string& key);
    void Type(const std::string& text);
    // Return pressed in the window titled `title`.
    void KeyInWindow(const std::string& title, const std::string& key);
    // The mouse to a parking place at the game window's left edge: place 0 its top-left corner
    // (where every click ends), place n PARK_STEP logical pixels below place n - 1; the game draws
    // its cursor at each clear of the others.
    void Park(int place = 0);
    static constexpr int PARK_STEP = 48;
    static constexpr int PARKING_PLACES = 3;
    // The mouse to the parking place, 1 or 2 in turn, that it has not been at since the last such
    // move: a capture that shows the game's cursor there shows a frame the game drew after it saw
    // the move (FlowSteps' NextFrame). Its number.
    int ParkForFrame();
    // Lets the game run for a while (bounded by the limit).
    void Pause(double seconds);

    // Seconds since the flow began, and whether the limit has passed.
    double Elapsed() const;
    bool TimedOut() const;

    // A program run with the flow's DISPLAY; its exit status, `out` its standard output.
    int RunX(const std::vector<std::string>& arguments, std::string* out = nullptr) const;

private:
    bool BeforeLimit() const;
    void StartWatchdog();
    // The backtraces of a game stopped at the limit, kept as <test>-stacks.txt beside the captures.
    void KeepStacks(pid_t process) const;
    static void ScreenPoint(const SWindow& window, int x, int y, int& sx, int& sy);

    std::unique_ptr<Tests::CTestFolder> m_pFolder;
    std::unique_ptr<Tests::CXvfb> m_pXvfb;
    std::unique_ptr<CManifest> m_pManifest;
    CScreenShot m_LastShot;
    std::chrono::steady_clock::time_point m_Begin;
    std::chrono::steady_clock::time_point m_Deadline;
    std::vector<std::string> m_Environment;
    pid_t m_Process = -1;
    int m_nStatus = -1;
    int m_nStarts = 0;
    int m_nFramePlace = 0;

    std::thread m_Watchdog;
    std::mutex m_Mutex;
    std::condition_variable m_Stop;
    bool m_bStopping = false;
    std::atomic<pid_t> m_Group{-1};
    std::atomic<bool> m_bKilledAtLimit{false};
};

template <typename Test>
bool CFlow::WaitForScreen(Test test, double seconds)
{
    const auto cap = seconds > 0 ? std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                                            std::chrono::duration<double>(seconds))
                                 : m_Deadline;
    while (BeforeLimit() && std::chrono::steady_clock::now() < cap)
    {
        if (!IsRunning())
            return false;
        const CScreenShot shot = Capture();
        if (!shot.IsEmpty() && test(shot))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

template <typename Test>
bool CFlow::WaitForConfig(Test test, double seconds)
{
    return WaitForScreen(
        [&](const CScreenShot&) {
            if (!HasConfig())
                return false;
            try
            {
                return bool(test(ReadConfig()));
            }
            catch (const std::exception&)
            {
                return false; // read while the game writes it
            }
        },
        seconds);
}

} // namespace E2E
