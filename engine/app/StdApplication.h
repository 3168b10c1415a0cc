#pragma once
// The standard application on which games are built: Init (everything from the timer to the first
// game screen), the services started by a bit mask (OnCreate) and taken down in a fixed order, the
// fixed-tick frame loop with its render sequence and loading screens, the start-up settings and
// the full-screen mode choice, and the configuration, profile and locale set-up.

#include "engine/app/Application.h"
#include "engine/app/StdApplicationDemo.h"
#include "engine/core/StdGameConfigFile.h"
#include "engine/core/StdGamePlayerProfiles.h"

#include <memory>
#include <vector>

namespace Engine
{

class CAbstractFile;

namespace Social
{
class ISocial;
}

namespace Graphics
{
namespace SprFile
{
class CSprFileReadAhead;
}
} // namespace Graphics

// Bits of the service mask (argument and result of OnCreate).
enum EServiceBits
{
    SERVICE_MOUSE = 0x1,
    SERVICE_KEYBOARD = 0x2,
    SERVICE_SOUND = 0x8,
    SERVICE_INTERNET = 0x10,
    SERVICE_KEYBOARD_EXCLUSIVE = 0x20,
    SERVICE_MOUSE_EXCLUSIVE = 0x40,
    SERVICE_KEYBOARD_MESSAGES = 0x100,
    SERVICE_MOUSE_MESSAGES = 0x200,
    SERVICE_PASS_THROUGH = 0x400,
    SERVICE_CONTROLS = 0x800,
    SERVICE_CONTROLS_BUILDER = 0x1000,
    SERVICE_CURSOR_UNCLAMPED = 0x2000,
    SERVICE_TOUCH_SCREEN = 0x4000,
    SERVICE_ACCELEROMETER = 0x8000,
};

// What the standard application asks for, without and with its cursor option.
constexpr int STANDARD_SERVICES = 0xDB1B;
constexpr int STANDARD_SERVICES_WITH_CURSOR = 0xFB1B;

// "Settings.xml" readers. Both parse from `position` and leave it after the number.
// An optional "-" and at least one digit; false (value unchanged, position back on a lone "-")
// without digits. A number beyond an int is held to INT_MIN or INT_MAX (nothing wraps) and, given
// `outOfRange`, says so there; every digit is passed over.
bool ParseDecimalInt(const char* text, int& position, int& value, bool* outOfRange = nullptr);
// An optional "-", digits, and optionally "." with fraction digits; a "." needs a digit before or
// after it. False (value unchanged) when there is no number; one beyond a double is infinite.
bool ParseDecimalDouble(const char* text, int& position, double& value);
// Reads the document into the settings (nothing when it does not parse) and lets the application
// read its own root attributes. What it ignores or bounds is logged: a document that does not
// parse, a driver no record has, a number that is not alone in its attribute (whitespace aside)
// or that its type cannot hold (the default is kept), and the clock values below.
void ParseSettings(CAbstractFile& file, CApplication& application, CApplication::CSettings& settings);

// The ranges of the clock values of "Settings.xml". A timer multiplier that is not a finite number
// above 0 is refused (the rate stays 1); one outside the range is held to its nearer end, far
// from where the scaled clock would saturate or stand still. min_fps is the logic tick rate: at
// most one tick per millisecond, the timer's resolution (values of 0 and below are ignored, as
// Init ignores them).
constexpr double MIN_TIMER_MULTIPLIER = 0.01;
constexpr double MAX_TIMER_MULTIPLIER = 100.0;
constexpr int MAX_MIN_FPS = 1000;
// The frame-rate cap and the window's sides of "Settings.xml": a value outside 1..max, like a
// text that is no number, keeps the default (no cap, 800 x 600) and is logged. No display mode
// and no driver's surface reaches MAX_WINDOW_SIDE.
constexpr int MAX_MAX_FPS = 1000;
constexpr int MAX_WINDOW_SIDE = 8192;

class CStdApplication : public CApplication
{
public:
    // The profile store of the configuration file; it asks the application for new profiles.
    class CPlayerProfiles : public CStdGamePlayerProfiles
    {
    public:
        explicit CPlayerProfiles(CStdApplication* application) : m_pApplication(application) {}
        CStdGamePlayerProfile* CreateProfile() override { return m_pApplication->CreatePlayerProfile(); }

    private:
        CStdApplication* m_pApplication;
    };

    CStdApplication();
    ~CStdApplication() override;

    // ---------------------------------------------------------------------------------------
    // Operations of CApplication overridden here.

    void Init() override;
    void Main() override { Run(); }
    void Done() override;
    void Frame() override;
    void DrawProgress(int total, int done) override;
    void ChooseVideoMode(Graphics::CGraphics::CParams& params) override;
    void OnDestroy() override { OnDestroyGame(); }
    void RequestFullscreenToggle() override { m_bFullscreenTogglePending = true; }
    void ReadSettings(CSettings& settings, const CXMLElement& root) override;
    void GetConfigFileName(CString& name) override = 0;
    bool Execute() override;

    // ---------------------------------------------------------------------------------------
    // Operations added here, in slot order.

    virtual void LoadLocale();
    virtual void ReleaseConfig();
    virtual void ApplySoundVolumes();
    virtual void OnStarted() {}
    virtual void GetGraphicsParams(Graphics::CGraphics::CParams& params);
    virtual void OnSocialEvent(int) {}
    virtual void RegisterStartupPath() {}
    virtual bool CanStart() { return true; }
    virtual void GetPakFileName(CString& name) = 0;
    virtual void GetLocaleFileName(CString& name) = 0;
    virtual CStdGameConfigFile* CreateConfigFile();
    virtual CStdGamePlayerProfile* CreatePlayerProfile();
    virtual void DrawLoadingScreen(float, bool) {}
    virtual void OnLoadingTick(double, double) {}
    virtual void SetupRenderState();
    virtual void PollInput();
    virtual void OnAfterDraw() {}
    virtual void OnCreateGame() {}
    virtual void OnDestroyGame() {}
    virtual void OnBeforeTicks(double, double) {}
    virtual void OnAfterTicks(double, double) {}
    virtual void OnTick(double, double) {}
    virtual bool ApplyFullscreenToggle() { return true; }
    virtual void OnUpdate(double, double) {}
    virtual void Draw() {}

    // ---------------------------------------------------------------------------------------
    // What Init asks for; the start fails unless all of it starts. An application that needs less
    // than everything (a tool or a demo without sound or controls) asks for less.

    // Graphics features (EGraphicsFeature).
    virtual int GetRequestedGraphicsFeatures() const { return GRAPHICS_FEATURES_ALL; }
    // Services (EServiceBits).
    virtual int GetRequestedServices() const
    {
        return m_bCursorOption ? STANDARD_SERVICES_WITH_CURSOR : STANDARD_SERVICES;
    }
    // The sprite files the start loads at once up to the first frame, read and decoded ahead
    // while the window and the device are made (engine/sprites/SprFileReadAhead.h); none here.
    virtual void GetReadAheadSprFiles(std::vector<CString>&) const {}

    // ---------------------------------------------------------------------------------------
    // Services (StdApplication.cpp).

    // Starts the services of the mask and returns the mask of those that started. Throws
    // Engine::CException "Engine::CApplication::OnCreate() : FAILED" when OnCreated refuses.
    int OnCreate(int mask);

    // ---------------------------------------------------------------------------------------
    // Frame loop (FrameLoop.cpp).

    // One scene: begin, SetupRenderState, Draw, OnAfterDraw, end, present. False when the scene
    // could not begin.
    bool RenderFrame();
    // Loads what the object managers were asked for, drawing a progress frame per item when asked
    // and taking at least `minimumSeconds`; the game clock does not advance over it.
    void LoadDelayedResources(bool showProgress, double minimumSeconds);

    // ---------------------------------------------------------------------------------------
    // Video modes (VideoModeChoice.cpp).

    bool IsAcceptableVideoMode(int width, int height) const;
    // Whether mode `x` is ranked before mode `y` for a desktop of the given size.
    static bool IsBetterVideoMode(const Graphics::CGraphics::SVideoMode& x, const Graphics::CGraphics::SVideoMode& y,
                                  int desktopWidth, int desktopHeight);
    // Switches colour depth or full screen from the game's options.
    void ApplyDisplaySettings(bool colour32, bool fullscreen);

    // ---------------------------------------------------------------------------------------
    // Configuration and locale (LocaleSetup.cpp).

    void LoadProfiles();
    // The values of a configuration just loaded: each volume outside 0..1 is logged and reset,
    // a stored current profile index outside the profiles (which leaves none current) is
    // logged. The game adds its profiles' values.
    virtual void CheckLoadedConfig();
    // Logs and resets each volume of a loaded configuration that lies outside 0..1.
    void CheckConfigVolumes();
    // Saves the configuration. Before the first save over a file that was there but could not be
    // loaded (damaged, or written by a newer version), that file is kept beside it as
    // "<name>.bad" (replacing an older one); when it cannot be kept, nothing is saved over it.
    void SaveConfig();
    // The two-letter code of the system's language.
    static CString GetSystemLanguage();
    // When the locale has the controls' symbol font, makes it from its glyph sprite and hands it
    // to the controls manager; without it the check and radio indicators stay blank. A font that
    // cannot be made is logged and left out.
    void SetUpSymbolFont();

    // ---------------------------------------------------------------------------------------
    // Services of later subsystems (none until they exist).

    // The process's sound manager.
    Sound::ISoundManagerService* GetSoundManager() override;
    // The DirectSound driver bound to the sound manager, taking DirectSound from the DirectX loader.
    virtual Sound::CSoundDriver* CreateDirectSoundDriver();
    // The controls manager over the graphics object (ControlsAccess.cpp).
    virtual Controls::IControlsManagerService* CreateControlsManager(Graphics::CGraphics* graphics);
    // The controls builder over the manager of the controls service (ControlsAccess.cpp); none
    // without that service.
    virtual Controls::IControlsBuilderService* CreateControlsBuilder(Controls::IControlsManagerService* manager);
    // The locale manager of engine/controls (LocaleService.h).
    virtual ILocaleService* CreateLocaleManager();

    // ---------------------------------------------------------------------------------------
    // Plain state.

    int GetMinFps() const { return m_nMinFps; }
    void SetMinFps(int fps) { m_nMinFps = fps; }
    int GetMaxFps() const { return m_nMaxFps; }
    void SetMaxFps(int fps) { m_nMaxFps = fps; }
    int GetWindowWidth() const { return m_nWindowWidth; }
    int GetWindowHeight() const { return m_nWindowHeight; }
    void SetWindowSize(int width, int height)
    {
        m_nWindowWidth = width;
        m_nWindowHeight = height;
    }
    void SetVideoModeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight)
    {
        m_nMinVideoWidth = minWidth;
        m_nMinVideoHeight = minHeight;
        m_nMaxVideoWidth = maxWidth;
        m_nMaxVideoHeight = maxHeight;
    }
    void SetAcceptedAspectRatios(int narrowNumerator, int narrowDenominator, int wideNumerator, int wideDenominator)
    {
        m_nNarrowestRatio[0] = narrowNumerator;
        m_nNarrowestRatio[1] = narrowDenominator;
        m_nWidestRatio[0] = wideNumerator;
        m_nWidestRatio[1] = wideDenominator;
    }
    bool GetDebugMode() const { return m_bDebugMode; }
    void SetDebugMode(bool debug) { m_bDebugMode = debug; }
    const CString& GetActiveLocale() const { return m_ActiveLocale; }
    void SetActiveLocale(const char* locale) { m_ActiveLocale = locale; }
    void SetCursorOption(bool on) { m_bCursorOption = on; }
    void SetSaveConfigOnExit(bool save) { m_bSaveConfigOnExit = save; }
    DWORD GetMinimumFreeVideoMemory() const { return m_nMinimumFreeVideoMemory; }
    void SetMinimumFreeVideoMemory(DWORD bytes) { m_nMinimumFreeVideoMemory = bytes; }
    bool IsRunning() const { return m_bRunning; }
    bool IsLoading() const { return m_bLoading; }
    bool IsLastTick() const { return m_bLastTick; }
    int64_t GetLastFrameTime() const { return m_nLastFrameTime; }
    bool IsFullscreenTogglePending() const { return m_bFullscreenTogglePending; }
    CStdGameConfigFile* GetConfigFile() const { return m_pConfigFile.get(); }
    CStdGamePlayerProfiles* GetPlayerProfiles() const { return m_pPlayerProfiles.get(); }
    const CString& GetConfigFilePath() const { return m_ConfigFilePath; }
    ILocaleService* GetLocaleManager() const { return m_pLocaleManager.get(); }
    Social::ISocial* GetSocial() const { return m_pSocial.get(); }
    IStdApplicationDemoWriter* GetDemoWriter() const { return m_pDemoWriter.get(); }

protected:
    // One progress frame of a loading screen.
    void DrawProgressFrame(double time, double elapsed, float progress, bool reloading);
    // Begins a scene unless one is open; false when none could begin.
    bool BeginRenderScene();
    void EndRenderScene();
    // Deletes and makes again the configuration and its profile store.
    void CreateConfiguration();

    std::unique_ptr<Social::ISocial> m_pSocial;
    std::unique_ptr<IStdApplicationDemoWriter> m_pDemoWriter;
    bool m_bLoading;
    int64_t m_nLastFrameTime;
    int64_t m_nFrameRemainder;
    int64_t m_nStartTime;
    int64_t m_nStartRemainder;
    float m_fStartSeconds;
    bool m_bLastTick;
    int m_nWindowWidth;
    int m_nWindowHeight;
    int m_nDepthBits;
    bool m_bVerticalSync;
    int m_nMinVideoWidth;
    int m_nMinVideoHeight;
    int m_nMaxVideoWidth;
    int m_nMaxVideoHeight;
    int m_nMinFps;
    int m_nMaxFps;
    int m_nNarrowestRatio[2];
    int m_nWidestRatio[2];
    bool m_bSaveConfigOnExit;
    bool m_bCursorOption;
    bool m_bFullscreenTogglePending;
    bool m_bDebugMode;
    DWORD m_nMinimumFreeVideoMemory;
    std::unique_ptr<CStdGamePlayerProfiles> m_pPlayerProfiles;
    std::unique_ptr<CStdGameConfigFile> m_pConfigFile;
    CString m_ConfigFilePath;
    // The file at the configuration path could not be loaded and has not been kept yet.
    bool m_bKeepRefusedConfig;
    bool m_bRedraw;
    bool m_bRunning;
    // The graphics object is between begin and end of a scene.
    bool m_bInsideScene;
    std::unique_ptr<ILocaleService> m_pLocaleManager;
    CString m_ActiveLocale;
    // Where the settings took the active locale from, for the line that refuses it; null when
    // they named none.
    const char* m_pActiveLocaleSource = nullptr;
    // The read-ahead until the graphics object's sprite-file manager takes it over.
    std::unique_ptr<Graphics::SprFile::CSprFileReadAhead> m_pReadAhead;
};

} // namespace Engine
