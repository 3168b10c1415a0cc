// The game application started in-process as the game starts it, in a child process on SDL's
// dummy video and audio drivers and the software graphics driver, over a data folder the tests
// write with the builders: the first-frame set-up with its log lines, the controls' values and
// the game's cursor drawn over the screen; the splash, the switch to the main menu with the load
// after it, the quit and the release. Each file of the first frame missing ends the child with
// "EXCEPTION FOUND: ..." and exit status 255.
#include "ScreenTestSupport.h"
#include "MainMenuLayout.h"

#include "engine/app/ApplicationMain.h"
#include "engine/controls/ControlsBuilder.h"
#include "engine/controls/ControlsManager.h"
#include "engine/graphics/software/DeviceObjects_SFTW.h"
#include "engine/graphics/software/Graphics_SFTW.h"
#include "game/screens/GameReflection.h"
#include "game/screens/PartMainMenu.h"
#include "game/screens/PartSplash.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Windowing.h"
#include "tools/GameDataBuilder.h"
#include "tools/PlaceBuilder.h"
#include "tools/SoundBankBuilder.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using Report = std::map<std::string, std::string>;

// Where the cursor stands during the run.
constexpr int MOUSE_X = 300;
constexpr int MOUSE_Y = 200;
// The run ends after this many frames whatever happens.
constexpr int MAX_FRAMES = 600;

std::string g_ReportPath;
// How long the frame in which the splash ends stalls, in milliseconds (0: it does not).
int g_nStallMilliseconds = 0;

// The game with a report: what the first frame set up, the screens it went through, whether the
// cursor sprite stood where the mouse is.
class CRunApplication : public CGameApplication
{
public:
    CRunApplication()
    {
        SetTitle("Moravel Run Test");
        SetCompany("Vantaro");
        SetWindowSize(800, 600);
        SetMaxFps(500);
    }
    ~CRunApplication() override
    {
        std::ofstream out(g_ReportPath);
        for (const auto& entry : m_Report)
            out << entry.first << " " << entry.second << "\n";
    }

    void OnCreateGame() override
    {
        std::string log = GetLogFilePath().GetString();
        std::replace(log.begin(), log.end(), '\\', '/');
        m_Report["log"] = log;
        CGameApplication::OnCreateGame();
        Engine::Controls::CControlsManager* controls = GetGameControlsManager();
        m_Report["scroll_bar_width"] = controls ? std::to_string(controls->m_nScrollBarWidth) : "none";
        m_Report["arrow_size"] = controls ? std::to_string(controls->m_nScrollArrowSize) : "none";
        char colour[16];
        std::snprintf(colour, sizeof(colour), "%08X", controls ? controls->m_Colors[13] : 0u);
        m_Report["list_selection"] = colour;
        std::snprintf(colour, sizeof(colour), "%08X", controls ? controls->m_clrFocusFrame : 0u);
        m_Report["focus_frame"] = colour;
        Engine::Controls::CControlsBuilder* builder = GetGameControlsBuilder();
        const Engine::CLocaleManager* locale = builder ? builder->GetLocaleManager() : nullptr;
        m_Report["builder_locale"] = locale && locale == CGameApplicationBase::m_pLocaleManager ? "1" : "0";
        // The field reads the mouse through the application's own input layer.
        m_Report["field_mouse"] = m_pMouseInput == m_pInputManager.get() ? "1" : "0";
        m_Report["system_cursor"] = std::to_string(GetUseSystemCursor());
        m_Report["first_screen"] = dynamic_cast<CPartSplash*>(GetCurrentPart().Get()) ? "splash" : "other";
        m_Report["settings"] = std::to_string(m_Settings.GetFloat("swapping_time"));
        // SDL's dummy video never gives the window the focus: the window counts as active.
        OnActivate(true);
    }

    void OnBeforeTicks(double time, double step) override
    {
        ++m_nFrames;
        NoteCursor();
        GetInputManager().GetMouse().SetPosition(MOUSE_X, MOUSE_Y);
        CGameApplication::OnBeforeTicks(time, step);
        if (auto* menu = dynamic_cast<CPartMainMenu*>(GetCurrentPart().Get()))
        {
            if (m_Report.count("menu_frame") == 0)
            {
                m_Report["menu_frame"] = std::to_string(m_nFrames);
                m_Report["packs"] = std::to_string(m_LevelPacks.size());
            }
            // A few frames of the menu once it has come in (its first tick hides the cursor, see
            // OnTick; the end of its coming in shows it again), then the player quits.
            if (menu->m_bShowCursor && m_Report.count("menu_coming_in") && m_Report.count("menu_ready_frame") == 0)
                m_Report["menu_ready_frame"] = std::to_string(m_nFrames);
            if (m_Report.count("menu_ready_frame") && m_nFrames - std::atoi(m_Report["menu_ready_frame"].c_str()) >= 5)
                menu->m_nExitCode = 1;
        }
        if (m_nFrames >= MAX_FRAMES)
            PostMessageA(GetWindow().GetHandle(), WM_CLOSE, 0, 0);
    }

    // Notes each tick whether the menu hides the cursor, as its first tick does. A frame runs up to
    // a hundred ticks, so one slow frame can hold the menu's whole coming in: the frames before
    // and after it both see the cursor shown.
    void OnTick(double time, double step) override
    {
        CGameApplication::OnTick(time, step);
        auto* menu = dynamic_cast<CPartMainMenu*>(GetCurrentPart().Get());
        if (menu && !menu->m_bShowCursor)
            m_Report["menu_coming_in"] = "1";
    }

    // The frame in which the splash has ended stalls when the test asks, as a frame may on a
    // loaded machine: the next one, which builds the menu, runs the most ticks a frame runs.
    void OnAfterTicks(double time, double step) override
    {
        CGameApplication::OnAfterTicks(time, step);
        auto* splash = dynamic_cast<CPartSplash*>(GetCurrentPart().Get());
        if (g_nStallMilliseconds > 0 && !m_bStalled && splash && splash->m_nExitCode == 1)
        {
            m_bStalled = true;
            usleep(static_cast<useconds_t>(g_nStallMilliseconds) * 1000);
        }
    }

    void OnDestroyGame() override
    {
        m_Report["frames"] = std::to_string(m_nFrames);
        CGameApplication::OnDestroyGame();
    }

private:
    // Whether the last frame showed the cursor sprite's pixel (2, 2) (colour 8, 8, 90 in the
    // library's picture) at the mouse less (8, 3) plus (2, 2): noted for the splash and for the
    // last frame of the other screens.
    void NoteCursor()
    {
        auto* graphics = dynamic_cast<Engine::Graphics::CGraphics_SFTW*>(GetGraphics());
        if (!graphics || m_nFrames < 3)
            return;
        const auto* target =
            static_cast<const Engine::Graphics::CRenderTarget_SFTW*>(graphics->GetDefaultRenderTarget().Get());
        auto pixel = [&](int x, int y) {
            uint32_t value;
            std::memcpy(&value, target->GetPixels() + y * target->GetPitch() + x * 4, 4);
            return value & 0x00FFFFFF;
        };
        const uint32_t seen = pixel(MOUSE_X - 8 + 2, MOUSE_Y - 3 + 2);
        const bool shown = seen == 0x08085A || seen == 0x5A0808;
        // On the splash: shown in any frame; on the menu: shown in the last one.
        if (dynamic_cast<CPartSplash*>(GetCurrentPart().Get()))
            m_Report["cursor_on_splash"] = shown || m_Report["cursor_on_splash"] == "1" ? "1" : "0";
        else
            m_Report["cursor_on_menu"] = shown ? "1" : "0";
    }

    Report m_Report;
    int m_nFrames = 0;
    bool m_bStalled = false;
};

Engine::CStdApplication* MakeRunApplication()
{
    return new CRunApplication();
}

Report ReadReport(const std::string& path)
{
    Report report;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        const size_t blank = line.find(' ');
        if (blank != std::string::npos)
            report[line.substr(0, blank)] = line.substr(blank + 1);
    }
    return report;
}

// Every file the first frame reads: sprites of the common, splash and loading libraries, the
// loading layout, the two data files, the locale and a sound bank with the interface sounds; and
// the main menu's files, settings, fonts, music and sounds.
class GameRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_nStallMilliseconds = 0;
        m_Game = m_Folder / "game";
        const std::string data = m_Game + "/data";
        m_Folder.MakeFolder("game/data");
        m_Folder.MakeFolder("runtime");
        std::filesystem::permissions(m_Folder / "runtime", std::filesystem::perms::owner_all);
        m_Folder.Write("game/Settings.xml", "<settings debug_mode=\"1\" timer_multiplier=\"50\">"
                                            "<graphics driver=\"SFTW\" fullscreen=\"0\" bpp32=\"1\" "
                                            "window_width=\"800\" window_height=\"600\"/></settings>");
        m_Folder.Write("game/data/spr/common.spr",
                       BoardTest::FiguresLibrary({{"cursor", 1, 16, 24}, {"digits", 1, 8, 12}}));
        m_Folder.Write("game/data/spr/splash.spr", BoardTest::FiguresLibrary({{"splash0", 1, 64, 64}}));
        m_Folder.Write("game/data/spr/loading.spr",
                       BoardTest::FiguresLibrary({{"back", 1, 64, 64}, {"spin", 1, 32, 32}}));
        ScreenTest::RegisterPlaceTypes();
        const std::vector<uint8_t> place =
            PlaceBuild::BuildPlace("file spr/loading.spr\nsprite back\nsprite spin\n"
                                   "layer bg\nobject sprite back sprite=back at=400,300 size=64,64\n"
                                   "layer line_bg\nobject sprite fill sprite=back at=400,500 size=64,20\n"
                                   "object sprite line_bg1 sprite=back at=400,500 size=64,20\n"
                                   "layer line\nlayer line2\n"
                                   "object sprite line2 sprite=spin at=400,300 size=32,32\n");
        m_Folder.Write("game/data/place/loading.place", std::string(place.begin(), place.end()));
        const std::vector<uint8_t> menu = PlaceBuild::BuildPlace(MenuTest::MenuLayout(true, true));
        m_Folder.Write("game/data/place/mainmenu.place", std::string(menu.begin(), menu.end()));
        m_Folder.Write("game/data/spr/mainmenu.spr", MenuTest::MenuLibrary());
        std::string settings = "float swapping_time 0.25\nint fall_new_items 2\n";
        for (const auto& [name, value] : MenuTest::MenuSettings())
            settings += std::string("float ") + name + " " + std::to_string(value) + "\n";
        m_Folder.Write("game/data/xml/game.xml", GameDataBuild::BuildGameSettings(settings));
        const std::string tools = " tool1_count=1 tool2_count=1 tool3_count=1 tool4_count=1 tool5_count=1"
                                  " tool6_count=1 tool7_count=1 tool8_count=1";
        m_Folder.Write("game/data/xml/levels.xml",
                       GameDataBuild::BuildLevels("pack corners=1 tool_hint_period=10 anim_fx=end\npage 1\n"
                                                  "level music=m relics=1 time=60 need_clear=0" + tools + "\n"
                                                  "pack corners=2 tool_hint_period=10 anim_fx=end\n"));
        m_Folder.Write("game/data/Locale.xml",
                       "<locales active=\"EN\"><locale lang=\"EN\"><strings>"
                       "<string id=\"LOADING_LINE\">1</string><string id=\"MENU_WELCOME\">1</string>"
                       "<string id=\"MENU_WELCOME_NO_NAME\">1</string></strings><fonts>" +
                           MenuFonts() + MenuTest::FontElement("controls_symbol_font", "symbols", u"1") +
                           "</fonts></locale></locales>");
        // The controls' symbol font, in a library of its own.
        m_Folder.Write("game/data/spr/fonts.spr", BoardTest::FiguresLibrary({{"symbols", 1, 8, 12}}));
        SoundBankBuild::WriteBank(SoundBankBuild::Build("part common\n"
                                                        "sample click fx/click.ogg tone=880 length=0.05\n"
                                                        "music menu music/menu.ogg tone=220 length=0.05\n"
                                                        "part mainmenu\n"
                                                        "sample window_open fx/open.ogg tone=660 length=0.05\n"
                                                        "sample window_close fx/close.ogg tone=330 length=0.05\n"
                                                        "part interface\n"
                                                        "sample name fx/name.ogg tone=440 length=0.05\n"
                                                        "sample open fx/open_door.ogg noise length=0.05\n"
                                                        "sample close fx/close_door.ogg noise length=0.05 seed=3\n"),
                                  data);
        m_ReportPath = m_Folder / "report.txt";
    }

    // Runs the game in a child; its exit status, its report and its log.
    int Run(Report& report, std::string& log)
    {
        g_ReportPath = m_ReportPath;
        std::remove(m_ReportPath.c_str());
        std::fflush(nullptr);
        const std::string folder = m_Folder.GetPath();
        const std::string game = m_Game;
        const pid_t child = fork();
        if (child == 0)
        {
            setenv("XDG_DATA_HOME", (folder + "/data-home").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (folder + "/config-home").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (folder + "/runtime").c_str(), 1);
            setenv("XDG_CACHE_HOME", (folder + "/cache-home").c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            Platform::ShutdownUserInterface();
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            Platform::SetForegroundOverride(true);
            Platform::SetDialogAnswer(8);
            if (chdir(game.c_str()) != 0)
                _exit(3);
            static Engine::Reflection::CRegistrationList registrations;
            _exit(Engine::ApplicationMain(GetModuleHandleA(nullptr), "", &MakeRunApplication,
                                          AddGameRegistrations(PlaceBuild::AddRegistrations(registrations))));
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child)
            return -1;
        report = ReadReport(m_ReportPath);
        log = report.count("log") ? Tests::CTestFolder::Read(report["log"]) : Tests::CTestFolder::Read(LogPath());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The menu's seven fonts of the one digit (the title's of the menu's own sprites).
    static std::string MenuFonts()
    {
        std::string fonts;
        for (const char* id : {"main_menu_font", "main_menu_big_font", "main_menu_big2_font", "main_menu_small_font",
                               "main_menu_player_font", "game_score_big_font"})
            fonts += MenuTest::FontElement(id, "digits", u"1");
        return fonts + MenuTest::FontElement("menu_title_font", "title", u"A");
    }

    // The log path of the child's application, as the start-up makes it.
    std::string LogPath()
    {
        Tests::CScopedEnvironment data("XDG_DATA_HOME", (m_Folder / "data-home").c_str());
        CRunApplication named;
        named.SetUseSharedDataFolder(true);
        named.InitCrashReporter();
        std::string path = named.GetLogFilePath().GetString();
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    }

    Tests::CTestFolder m_Folder;
    std::string m_Game;
    std::string m_ReportPath;
};

// The run as it goes, and with the frame in which the splash ends stalled: 150 ms are 7.5 s of
// the game's time at its timer rate of 50, so the menu's first frame runs the most ticks a frame
// runs and the menu comes in within that one frame.
TEST_F(GameRun, TheGameStartsShowsItsScreensAndStopsInOrder)
{
    for (int stall : {0, 150})
    {
        SCOPED_TRACE(stall);
        g_nStallMilliseconds = stall;
        Report report;
        std::string log;
        ASSERT_EQ(Run(report, log), 0) << log;
        EXPECT_EQ(report["first_screen"], "splash");
        EXPECT_EQ(report["settings"], "0.250000");
        EXPECT_EQ(report["scroll_bar_width"], "0");
        EXPECT_EQ(report["arrow_size"], "0");
        EXPECT_EQ(report["list_selection"], "FF441D0A");
        EXPECT_EQ(report["focus_frame"], "FFFFFFFF");
        EXPECT_EQ(report["builder_locale"], "1");
        EXPECT_EQ(report["field_mouse"], "1");
        EXPECT_EQ(report["system_cursor"], "0");
        EXPECT_EQ(report["packs"], "2") << "the level packs are read once the menu exists";
        EXPECT_EQ(report["cursor_on_splash"], "0");
        EXPECT_EQ(report["cursor_on_menu"], "1");
        EXPECT_LT(std::atoi(report["frames"].c_str()), MAX_FRAMES) << "the menu's quit ended the run";

        size_t at = 0;
        for (const char* line : {"OnCreateFrame", "[CApplication::ReportResources() begin]", "OnCreateDestroy"})
        {
            const size_t found = log.find(line, at);
            ASSERT_NE(found, std::string::npos) << line << "\n" << log;
            at = found;
        }
    }
}

TEST_F(GameRun, AMissingFileOfTheFirstFrameEndsTheProgram)
{
    struct SCase
    {
        const char* file;
        const char* message;
    };
    const SCase cases[] = {
        {"sound.xml", "EXCEPTION FOUND: CFileManager::CFile::Open(...) : FAILED : Can't open file 'sound.xml'"},
        {"xml/game.xml", "EXCEPTION FOUND: CFileManager::CFile::Open(...) : FAILED : Can't open file 'xml/game.xml'"},
        {"spr/common.spr", "EXCEPTION FOUND: Unable to open .spr file 'spr/common.spr'"},
        {"place/loading.place", "EXCEPTION FOUND: Unable to open .place file 'place/loading.place'"},
        {"spr/splash.spr", "EXCEPTION FOUND: Unable to open .spr file 'spr/splash.spr'"},
        {"ogg/fx/name.ogg",
         "EXCEPTION FOUND: CFileManager::CFile::Open(...) : FAILED : Can't open file 'ogg/fx/name.ogg'"},
        {"ogg/fx/open_door.ogg",
         "EXCEPTION FOUND: CFileManager::CFile::Open(...) : FAILED : Can't open file 'ogg/fx/open_door.ogg'"},
        {"ogg/fx/close_door.ogg",
         "EXCEPTION FOUND: CFileManager::CFile::Open(...) : FAILED : Can't open file 'ogg/fx/close_door.ogg'"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.file);
        const std::string path = m_Game + "/data/" + c.file;
        const std::string kept = Tests::CTestFolder::Read(path);
        std::filesystem::remove(path);
        Report report;
        std::string log;
        EXPECT_EQ(Run(report, log), 255);
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        m_Folder.Write(std::string("game/data/") + c.file, kept);
    }
}

// Damaged files of each kind the first frames read, made by the builders and then cut or altered:
// a refusal's log names the file, where it was found and what was wrong, and the fatal exit has
// given back the game's textures before the leak report; a damaged sound is silent with a line,
// and a setting out of range is logged, while the game goes on.
TEST_F(GameRun, DamagedFilesAreNamedWithWhatIsWrongAndAFatalExitLeavesNoGameTextures)
{
    const auto cut = [](size_t size) { return [size](std::string bytes) { return bytes.substr(0, size); }; };
    // Writes anew the check value of the PNG chunk whose type lies at `type` and whose data is
    // `length` bytes, so that only what the chunk says is wrong.
    const auto rewriteCrc = [](std::string& bytes, size_t type, size_t length) {
        uint32_t crc = 0xFFFFFFFFu;
        for (size_t i = type; i < type + 4 + length; ++i)
        {
            crc ^= static_cast<uint8_t>(bytes[i]);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        crc = ~crc;
        for (int i = 0; i < 4; ++i)
            bytes[type + 4 + length + size_t(i)] = static_cast<char>(crc >> (24 - 8 * i));
    };
    // The first picture's width made 0x7fffffff, so the picture is refused for its size.
    const auto hugeWidth = [rewriteCrc](std::string bytes) {
        const size_t header = bytes.find("IHDR");
        const uint8_t width[4] = {0x7f, 0xff, 0xff, 0xff};
        bytes.replace(header + 4, 4, reinterpret_cast<const char*>(width), 4);
        rewriteCrc(bytes, header, 13);
        return bytes;
    };
    // Up to 64 bytes of the first picture's compressed data overwritten: the library's structure
    // is whole, the picture does not decode.
    const auto spoiledPicture = [rewriteCrc](std::string bytes) {
        const size_t type = bytes.find("IDAT");
        size_t length = 0;
        for (size_t i = type - 4; i < type; ++i)
            length = length << 8 | static_cast<uint8_t>(bytes[i]);
        for (size_t i = 0; i < length && i < 64; ++i)
            bytes[type + 4 + i] = static_cast<char>(0xA5 ^ (i * 37));
        rewriteCrc(bytes, type, length);
        return bytes;
    };
    const auto half = [](std::string bytes) { return bytes.substr(0, bytes.size() / 2); };
    // One text replaced by another in the file.
    const auto replaced = [](std::string from, std::string to) {
        return [from, to](std::string bytes) {
            const size_t at = bytes.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            return at == std::string::npos ? bytes : bytes.replace(at, from.size(), to);
        };
    };
    struct SCase
    {
        const char* m_pFile; // under game/
        std::function<std::string(std::string)> m_Damage;
        int m_nStatus;
        std::vector<std::string> m_Lines;
        // The log line just before the box's, when it matters.
        const char* m_pBeforeBox = nullptr;
    };
    const SCase cases[] = {
        {"data/sound.xml", half, 255,
         {"CXMLFile::Load(...) : FAILED : 'sound.xml' in folder 'data' : ", " at line ",
          "EXCEPTION FOUND: CXMLFile::Parse(...) : FAILED : Can't parse xml file"}},
        {"data/xml/levels.xml", half, 255,
         {"CXMLFile::Load(...) : FAILED : 'xml/levels.xml' in folder 'data' : ",
          "EXCEPTION FOUND: CXMLFile::Parse(...) : FAILED : Can't parse xml file"}},
        {"data/place/loading.place",
         [](std::string bytes) {
             bytes[8] = static_cast<char>(bytes[8] ^ 0x20);
             return bytes;
         },
         255,
         {"CPlaceFile::Read(...) : FAILED : 'place/loading.place' in folder 'data' : stopped at offset 20 : unknown chunk "
          "id 0x",
          " at offset 8 (0x", "EXCEPTION FOUND: PlaceSDK::CPlaceException (no message)"}},
        {"data/place/loading.place", cut(30), 255,
         {"CPlaceFile::Read(...) : FAILED : 'place/loading.place' in folder 'data' : stopped at offset 30 : Archive "
          "serialization error: Cannot read "}},
        {"data/spr/splash.spr", half, 255,
         {"CSprFileManager::LoadSprFile(...) : FAILED : 'spr/splash.spr' in folder 'data' : stopped at offset "}},
        {"data/xml/game.xml",
         [](std::string bytes) {
             // A '.' types the value as a float; "sl.ow" reads as 0.
             const size_t at = bytes.find("swapping_time=\"") + 15;
             return bytes.replace(at, bytes.find('"', at) - at, "sl.ow");
         },
         0, {"CGameSettings::Load(...) : WARNING : Setting 'swapping_time' of 'xml/game.xml' in folder 'data' : 'sl.ow' "
             "does not parse as a float"}},
        {"data/ogg/fx/name.ogg", [](std::string) { return std::string(); }, 0,
         {"Sound : FAILED : sample file 'ogg/fx/name.ogg' in folder 'data' can't be decoded "
          "(Sound::CSampleDecoderBase::CreateDecoderByFileFormat(...) : FAILED: Can't delete sample format) : the "
          "sample is silent"}},
        {"data/ogg/fx/click.ogg", cut(60), 0,
         {"Sound : FAILED : sample file 'ogg/fx/click.ogg' in folder 'data' can't be decoded (not an Ogg Vorbis "
          "stream"}},
        {"Settings.xml",
         [](std::string bytes) {
             const size_t at = bytes.find("\"800\"");
             return bytes.replace(at, 5, "\"99999\"");
         },
         0, {"Settings.xml : window_width 99999 out of range [1, 8192] : the default is kept"}},
        // A float setting written as a word: named at load, and again just before the box of its
        // first use.
        {"data/xml/game.xml",
         [](std::string bytes) {
             const size_t at = bytes.find("mainmenu_appear_duration=\"") + 26;
             return bytes.replace(at, bytes.find('"', at) - at, "slow");
         },
         255,
         {"CGameSettings::Load(...) : WARNING : Setting 'mainmenu_appear_duration' of 'xml/game.xml' in folder 'data' : "
          "'slow' is written without a '.', so it is read as an int, but the game reads a float : the setting is "
          "missing",
          "EXCEPTION FOUND: Can't find setting 'mainmenu_appear_duration'"},
         "CGameSettings::GetFloat(...) : FAILED : Setting 'mainmenu_appear_duration' : 'xml/game.xml' in folder "
         "'data' holds no float under that name (it holds the int 0, written without a '.')"},
        {"data/xml/game.xml",
         [](std::string bytes) {
             const size_t at = bytes.find("fall_new_items=\"") + 16;
             return bytes.replace(at, bytes.find('"', at) - at, "100000000");
         },
         0,
         {"CGameSettings::Load(...) : WARNING : Setting 'fall_new_items' of 'xml/game.xml' in folder 'data' : "
          "'100000000' out of range [1, 128] : 128 used"}},
        // A picture that does not decode is named with its library, where it was found and the
        // picture, whether the library is decoded as it loads or by the delayed loader of the
        // loading frames. The symbol font goes without it, the game's load of every library
        // stops at it.
        {"data/spr/fonts.spr", hugeWidth, 255,
         {"CSprFile::CreateTextures(...) : FAILED : 'spr/fonts.spr' in folder 'data' : bitmap 0 (image pack at "
          "offset ",
          "CStdApplication::SetUpSymbolFont() : the symbol font 'controls_symbol_font' is left out : "
          "AnimSDK::CAnimBitmap::LoadImageFromSprFile - BitmapIO.Load Error",
          "EXCEPTION FOUND: AnimSDK::CAnimBitmap::LoadImageFromSprFile - BitmapIO.Load Error"},
         "CSprFile::ReloadImage(...) : FAILED : 'spr/fonts.spr' in folder 'data' : bitmap 0 (image pack at offset "},
        {"data/spr/mainmenu.spr", spoiledPicture, 255,
         {"EXCEPTION FOUND: AnimSDK::CAnimBitmap::LoadImageFromSprFile - BitmapIO.Load Error"},
         "CSprFile::ReloadImage(...) : FAILED : 'spr/mainmenu.spr' in folder 'data' : bitmap 0 (image pack at offset "},
        {"data/sound.xml", replaced("id=\"click\"", "id=\"click\" channels=\"abc\""), 255,
         {"EXCEPTION FOUND: CXMLAttr : GetIntValue() : FAILED : Can't parse 'abc' as int value"},
         "Sound::CSampleBank::Load(...) : FAILED : 'sound.xml' in folder 'data' : element 1 <sample> (id 'click') of "
         "part 'common' : CXMLAttr : GetIntValue() : FAILED : Can't parse 'abc' as int value"},
        {"data/sound.xml", replaced("name=\"mainmenu\"", "name=\"mainmenx\""), 255,
         {"EXCEPTION FOUND: Can't find sound part 'mainmenu'"},
         "Sound::CSampleBank::GetPart(...) : FAILED : 'sound.xml' in folder 'data' : Can't find sound part 'mainmenu'"},
        {"data/Locale.xml", replaced("sprite=\"digits\"", "sprite=\"digitz\""), 255,
         {"EXCEPTION FOUND: Can't find anim sprite 'digitz'"},
         "CFont::CFont(...) : FAILED : 'Locale.xml' in folder 'data' : font 'main_menu_font' : sprite 'digitz' of "
         "'spr/common.spr' in folder 'data' : Can't find anim sprite 'digitz'"},
        {"data/Locale.xml", replaced("id=\"main_menu_big_font\"", "id=\"main_menu_big_fonx\""), 255,
         {"EXCEPTION FOUND: Engine::CLocaleManager::FindFont(...) : FAILED: Can't find font 'main_menu_big_font'"},
         "Engine::CLocaleManager::FindFont(...) : FAILED : 'Locale.xml' in folder 'data' : the locale 'EN' has no font "
         "'main_menu_big_font'"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pFile);
        const std::string path = m_Game + "/" + c.m_pFile;
        const std::string kept = Tests::CTestFolder::Read(path);
        m_Folder.Write(std::string("game/") + c.m_pFile, c.m_Damage(kept));
        Report report;
        std::string log;
        EXPECT_EQ(Run(report, log), c.m_nStatus) << log;
        for (const std::string& line : c.m_Lines)
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        if (c.m_pBeforeBox)
        {
            const size_t box = log.find("EXCEPTION FOUND: ");
            ASSERT_NE(box, std::string::npos) << log;
            const size_t end = log.rfind('\n', box);
            const size_t start = end == std::string::npos || end == 0 ? std::string::npos : log.rfind('\n', end - 1);
            ASSERT_NE(start, std::string::npos) << log;
            EXPECT_NE(log.substr(start, end - start).find(c.m_pBeforeBox), std::string::npos) << log;
        }
        EXPECT_EQ(log.find("NOT DELETED TEXTURE"), std::string::npos) << log;
        m_Folder.Write(std::string("game/") + c.m_pFile, kept);
    }
}

} // namespace
