/*
 * Runs the standard application's start-up and shut-down on Windows. Init works in a fixed order:
 * timer, Settings.xml, pak or data folder, locale and system report, sprite read-ahead, graphics
 * window, and then OnCreate. OnCreate makes each service asked for in a mask and returns the mask
 * of what it made and flagged. Init throws when the window or the services fall short. Done clears
 * the running flag and then tears down the services, the config and the timer.
 */
#include "engine/app/StdApplication.h"

#include "engine/app/CallbackInputDrivers.h"
#include "engine/app/DirectInputDrivers.h"
#include "engine/app/Internet.h"
#include "engine/app/Social.h"
#include "engine/app/DirectXDrivers.h"
#include "engine/app/SystemReport.h"
#include "engine/app/SystemTimer.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "engine/core/Log.h"
#include "engine/core/StdioFile.h"
#include "engine/core/XMLElement.h"
#include "platform/kernel/Files.h"
#include "platform/kernel/Multimedia.h"
#include "engine/sound/SoundDriverDSound.h"
#include "engine/sound/SoundDriverNoSound.h"
#include "engine/sound/SoundManager.h"
#include "engine/sprites/SprFileManager.h"
#include "engine/sprites/SprFileReadAhead.h"
#include "platform/kernel/Runtime.h"
#include "platform/wgl/GLDriverLoad.h"
#include "platform/windows/Windowing.h"

namespace Engine
{

namespace
{

// The sound driver's DirectSound object: the DirectX loader's shared one.
class CLoaderSoundSource : public Sound::SoundDriver_DSound::IDirectSoundSource
{
public:
    // A failed DSInit gives the driver a null DirectSound object, and Release balances DSInit
    // through DSDone.
    IDirectSound* Acquire() override { return CDirectXDrivers::DSInit() ? CDirectXDrivers::GetDirectSound() : nullptr; }
    void Release() override { CDirectXDrivers::DSDone(); }
};
// One static source is passed by address to every DirectSound driver made here; its
// namespace-scope lifetime outlasts them.
CLoaderSoundSource s_SoundSource;
constexpr int SOUND_RATE = 44100;
} // namespace

Sound::ISoundManagerService* CStdApplication::GetSoundManager()
{
    return Sound::CSoundManager::GetInstance();
}

Sound::CSoundDriver* CStdApplication::CreateDirectSoundDriver()
{
    // The caller owns the new driver; OnCreate holds it in a unique_ptr.
    return new Sound::SoundDriver_DSound::CSoundDriver_DSound(GetSoundManager(), &s_SoundSource);
}

// Defaults that Settings.xml can replace: an 800x600 window, at least 30 fps, a max of 0 (Init
// replaces it only with a value above 0), 4:3 ratios and 16777216 bytes of free video memory.
CStdApplication::CStdApplication()
    : m_pSocial(new Social::CVoidSocial(this)), m_pDemoWriter(new CStdApplicationDemoNullWriter(this)),
      m_bLoading(false), m_nLastFrameTime(0), m_nFrameRemainder(0), m_nStartTime(0), m_nStartRemainder(0),
      m_fStartSeconds(0.0f), m_bLastTick(false), m_nWindowWidth(800), m_nWindowHeight(600), m_nDepthBits(0),
      m_bVerticalSync(true), m_nMinVideoWidth(-1), m_nMinVideoHeight(-1), m_nMaxVideoWidth(-1), m_nMaxVideoHeight(-1),
      m_nMinFps(30), m_nMaxFps(0), m_nNarrowestRatio{4, 3}, m_nWidestRatio{4, 3}, m_bSaveConfigOnExit(true),
      m_bCursorOption(false), m_bFullscreenTogglePending(false), m_bDebugMode(false),
      m_nMinimumFreeVideoMemory(16777216), m_bKeepRefusedConfig(false), m_bRedraw(false), m_bRunning(false), m_bInsideScene(false)
{
}

CStdApplication::~CStdApplication()
{
    // The config file is reset before the player profiles, in this order, rather than by the order
    // in which members are destroyed.
    m_pConfigFile.reset();
    m_pPlayerProfiles.reset();
}

bool CStdApplication::Execute()
{
    // When CanStart refuses, the base Execute never runs.
    if (!CanStart())
        return false;
    return CApplication::Execute();
}

void CStdApplication::Init()
{
    // 1. The log already writes every line through to its file before returning, which is what
    //    the close-after-each-write mode is for.
    // 2. Processor.
    CollectCpuInfo();

    // 3. Timer.
    timeBeginPeriod(1);
    // timeBeginPeriod(1) above asks Windows for a 1 ms timer resolution before the timer
    // initialises.
    CSystemTimer& timer = CSystemTimer::GetInstance();
    timer.Init();

    // 4. Settings.
    CSettings settings;
    // Without Settings.xml, every field keeps the CSettings default.
    if (FILE* stream = Platform::OpenFile("Settings.xml", "rt"))
    {
        CStdioFile file(stream);
        // The stream is closed on both paths, and a parse exception is rethrown after the close.
        try
        {
            ParseSettings(file, *this, settings);
        }
        catch (...)
        {
            fclose(stream);
            throw;
        }
        fclose(stream);
    }

    // The GL drivers' library loads on a thread of its own while the files, the locale and the
    // read-ahead come; the window below finds it loaded.
    Platform::CGLDriverLoad glDriverLoad;
    // The driver chosen in the settings decides whether the GL library loads early; Finish below
    // ends the load after the window attempt.
    if (StartsGLDriver(settings.m_pDriver))
        glDriverLoad.Start();

    // 5. Files.
    CFileManager& files = CFileManager::GetInstance();
    // m_bDebugMode may already have come from Settings.xml through ReadSettings, so the settings
    // must be parsed before this point. Without debug mode the pak from GetPakFileName is added,
    // or none when its name is empty.
    if (!m_bDebugMode)
    {
        files.SetDataFolderMode(false);
        CString pak;
        GetPakFileName(pak);
        if (!pak.IsEmpty())
            files.AddPak(pak.GetString(), -1);
    }
    else
    {
        files.SetDataFolderMode(true);
        files.UseDataFolder();
    }

    // 6. Frame rates and window size.
    if (settings.m_nMinFps > 0)
        m_nMinFps = settings.m_nMinFps;
    // Values of 0 or below keep the member defaults, and the window size is replaced only when
    // both sides are above 0.
    if (settings.m_nMaxFps > 0)
        m_nMaxFps = settings.m_nMaxFps;
    if (settings.m_nWindowWidth > 0 && settings.m_nWindowHeight > 0)
    {
        m_nWindowWidth = settings.m_nWindowWidth;
        m_nWindowHeight = settings.m_nWindowHeight;
    }

    // 7, 8.
    LoadLocale();
    WriteSystemReport(*this);
    // With the files all mounted, the first frame's sprite files are decoded while the window and
    // the device are made; their loads below take the bitmaps in their turn.
    std::vector<CString> readAhead;
    GetReadAheadSprFiles(readAhead);
    // The read-ahead is made only when there are files to decode; it is handed to the sprite
    // manager once the window exists.
    if (!readAhead.empty())
    {
        m_pReadAhead = std::make_unique<Graphics::SprFile::CSprFileReadAhead>();
        m_pReadAhead->Start(readAhead);
    }

    // 9. Graphics parameters.
    Graphics::CGraphics::CParams params;
    // Sources in increasing priority: the members and fixed defaults (full screen, 16 bits, 85
    // Hz), then the config file through GetGraphicsParams, then the Settings.xml switches. For
    // example, bpp32 On gives 24 colour bits whatever the config says.
    params.m_nWidth = m_nWindowWidth;
    params.m_nHeight = m_nWindowHeight;
    params.m_nDepthBits = m_nDepthBits;
    params.m_bVerticalSync = m_bVerticalSync;
    params.m_bFullScreen = true;
    params.m_nColorBits = 16;
    params.m_nRefreshRate = 85;
    GetGraphicsParams(params);
    // ReadSwitch stores only 1 or 0, so a switch overrides only when its field is 0 or above.
    if (settings.m_nFullScreen >= 0)
        params.m_bFullScreen = settings.m_nFullScreen != 0;
    if (settings.m_nFullScreenTopmost >= 0)
        params.m_bTopmost = settings.m_nFullScreenTopmost != 0;
    if (settings.m_nBpp32 >= 0)
        params.m_nColorBits = settings.m_nBpp32 != 0 ? 24 : 16;
    if (settings.m_nVSynch >= 0)
        params.m_bVerticalSync = settings.m_nVSynch > 0;

    // 10.
    timer.SetMultiplier(settings.m_fTimerMultiplier);

    // 11. Without a screen the window would never become active and no frame would ever run: the
    //     start stops here, saying why, instead of waiting for ever.
    if (const char* problem = Platform::GetDisplayProblem())
        throw CException("Unable to Init Graphics Window : no display (%s)", problem);
    // The window must grant exactly the features asked for: a superset or a subset both throw.
    const int wanted = GetRequestedGraphicsFeatures();
    const int features = InitGraphicsWindow(settings.m_pDriver, params, wanted, m_nMinimumFreeVideoMemory);
    // Finish runs whatever the window's result, before any throw.
    glDriverLoad.Finish();
    if (!m_pGraphics || features != wanted)
        throw CException("Unable to Init Graphics Window");
    // With no sprite manager, m_pReadAhead is not handed over; it stays with the application and
    // is reset after OnCreateGame.
    const ref_ptr<Graphics::SprFile::CSprFileManager> sprFiles = m_pGraphics->GetSprFileManager();
    if (sprFiles)
        sprFiles->SetReadAhead(std::move(m_pReadAhead));

    // 12.
    const int asked = GetRequestedServices();
    // The masks are compared as unsigned numbers. For example, asking for 0x30 and getting 0x10
    // back gives 0x10 < 0x30, so Init throws.
    if (static_cast<unsigned>(OnCreate(asked)) < static_cast<unsigned>(asked))
        throw CException("Unable to Init Application");

    // 13-15.
    if (m_nUseSystemCursor != 1)
    {
        // The system cursor is forced on once the services exist, and the cursor is redrawn to
        // match.
        m_nUseSystemCursor = 1;
        m_pGraphics->UpdateCursor();
    }
    // This is repeated here because OnCreate sets the mouse's screen size only when m_pGraphics
    // exists.
    m_pInputManager->GetMouse().SetScreenSize(m_pGraphics->GetParams().m_nWidth, m_pGraphics->GetParams().m_nHeight);
    if (m_pGraphics->UsesDirtyRects())
        m_pGraphics->EnableDirtyRects();

    // 16.
    ApplySoundVolumes();
    OnCreateGame();
    // What was read ahead and not loaded by now goes.
    if (sprFiles)
        sprFiles->SetReadAhead(nullptr);
    // Files read ahead but not loaded by the game's first loads are dropped before OnStarted.
    m_pReadAhead.reset();
    OnStarted();

    // 17, 18.
    m_nLastFrameTime = timer.GetMicroseconds();
    m_nFrameRemainder = 0;
    m_nStartTime = m_nLastFrameTime;
    m_nStartRemainder = 0;
    m_fStartSeconds = static_cast<float>(static_cast<double>(timer.GetMicroseconds()) * 1e-6);
    m_bRedraw = false;
    m_bRunning = true;
}

int CStdApplication::OnCreate(int mask)
{
    // Each service logs inside its own nested section.
    CScopedLogSection standard("Initializing Standard Application");
    int result = 0;
    const HWND window = m_Window.GetHandle();
    Input::CInputManager& input = *m_pInputManager;

    if (mask & SERVICE_KEYBOARD)
    {
        CScopedLogSection section("Initializing Keyboard");
        Input::CKeyboardDriver* driver = nullptr;
        // DirectInput is tried first unless message-based input is asked for. A failed Init
        // deletes the driver and falls back to the callback driver; if that also fails, null is
        // given to the keyboard.
        if (!(mask & SERVICE_KEYBOARD_MESSAGES))
        {
            driver = new Input::Drivers::DirectInput::CKeyboard();
            const Input::Drivers::DirectInput::CKeyboard::CParams params((mask & SERVICE_KEYBOARD_EXCLUSIVE) != 0,
                                                                         window);
            if (!driver->Init(&params))
            {
                delete driver;
                driver = nullptr;
            }
        }
        if (!driver)
        {
            driver = new Input::Drivers::Callback::CKeyboard();
            const Input::Drivers::Callback::CKeyboard::CParams params;
            if (!driver->Init(&params))
            {
                delete driver;
                driver = nullptr;
            }
        }
        input.GetKeyboard().SetDriver(driver);
        // The exclusive and messages flags are echoed only when they were asked for.
        result |= SERVICE_KEYBOARD | (mask & (SERVICE_KEYBOARD_EXCLUSIVE | SERVICE_KEYBOARD_MESSAGES));
    }

    if (mask & SERVICE_MOUSE)
    {
        CScopedLogSection section("Initializing Mouse");
        Input::CMouseState& mouse = input.GetMouse();
        Input::CMouseDriver* driver = nullptr;
        if (!(mask & SERVICE_MOUSE_MESSAGES))
        {
            driver = new Input::Drivers::DirectInput::CMouse();
            const Input::Drivers::DirectInput::CMouse::CParams params((mask & SERVICE_MOUSE_EXCLUSIVE) != 0, window);
            if (!driver->Init(&params))
            {
                delete driver;
                driver = nullptr;
            }
        }
        if (!driver)
        {
            driver = new Input::Drivers::Callback::CMouse(&mouse);
            const Input::Drivers::Callback::CMouse::CParams params;
            if (!driver->Init(&params))
            {
                delete driver;
                driver = nullptr;
            }
        }
        mouse.SetDriver(driver);
        if (m_pGraphics)
            mouse.SetScreenSize(m_pGraphics->GetParams().m_nWidth, m_pGraphics->GetParams().m_nHeight);
        // The cursor is clamped to the screen unless SERVICE_CURSOR_UNCLAMPED is asked for.
        mouse.SetClamp(!(mask & SERVICE_CURSOR_UNCLAMPED));
        result |= SERVICE_MOUSE |
                  (mask & (SERVICE_MOUSE_EXCLUSIVE | SERVICE_MOUSE_MESSAGES | SERVICE_CURSOR_UNCLAMPED));
    }

    if (mask & SERVICE_TOUCH_SCREEN)
    {
        CScopedLogSection section("Initializing Touch Screen");
        // The touch and accelerometer bits are set whatever their Init returns.
        Input::CTouchScreenDriver* driver = new Input::Drivers::Callback::CTouchScreen();
        const Input::Drivers::Callback::CTouchScreen::CParams params;
        driver->Init(&params);
        input.GetTouch().SetDriver(driver);
        result |= SERVICE_TOUCH_SCREEN;
    }

    if (mask & SERVICE_ACCELEROMETER)
    {
        CScopedLogSection section("Initializing Accelerometer");
        Input::CAccelerometerDriver* driver = new Input::Drivers::CAccelerometerDriver_NoAccelerometer();
        const Input::CDriverParams params;
        driver->Init(&params);
        input.GetAccelerometer().SetDriver(driver);
        result |= SERVICE_ACCELEROMETER;
    }

    if (mask & SERVICE_SOUND)
    {
        CScopedLogSection section("Initializing Sound");
        Sound::ISoundManagerService* manager = GetSoundManager();
        // DirectSound is tried first, then the silent driver. The driver moves to m_pSoundDriver
        // only when the manager's Init succeeds; otherwise the unique_ptr deletes it when this
        // block ends.
        std::unique_ptr<Sound::CSoundDriver> driver(CreateDirectSoundDriver());
        const Sound::CWindowDriverParams params(window);
        if (!driver || !driver->Init(&params, SOUND_RATE, 0))
        {
            driver.reset(new Sound::SoundDriver_NoSound::CSoundDriver_NoSound(manager));
            const Sound::CDriverParams base;
            if (!driver->Init(&base, SOUND_RATE, 0))
                driver.reset();
        }
        if (driver && manager)
        {
            manager->SetDriver(driver.get());
            if (manager->Init())
            {
                m_pSoundDriver = std::move(driver);
                result |= SERVICE_SOUND;
            }
            else
            {
                // The manager must not keep the driver that is deleted here.
                manager->SetDriver(nullptr);
            }
        }
    }

    if (mask & SERVICE_INTERNET)
    {
        CScopedLogSection section("Initializing Internet");
        // A null Startup leaves the internet bit out of the result.
        m_pInternet.reset(CInternet::Startup());
        if (m_pInternet)
            result |= SERVICE_INTERNET;
    }

    if (mask & SERVICE_CONTROLS)
    {
        CScopedLogSection section("Initializing Controls");
        m_pControlsManager.reset(CreateControlsManager(m_pGraphics.get()));
        // The symbol font is set up only after the controls manager's Create succeeds.
        if (m_pControlsManager && m_pControlsManager->Create(m_pGraphics.get()))
        {
            result |= SERVICE_CONTROLS;
            SetUpSymbolFont();
        }
    }

    if (mask & SERVICE_CONTROLS_BUILDER)
    {
        CScopedLogSection section("Initializing Controls Builder");
        // The builder takes the controls manager made just above, so these two blocks must stay in
        // this order.
        m_pControlsBuilder.reset(CreateControlsBuilder(m_pControlsManager.get()));
        if (m_pControlsBuilder)
            result |= SERVICE_CONTROLS_BUILDER;
    }

    // Pass-through bits are copied as asked, with no service behind them.
    result |= mask & SERVICE_PASS_THROUGH;

    // If OnCreated fails, it throws before CountCreated runs and before m_nServicesMask is
    // written.
    if (!OnCreated())
        throw CException("Engine::CApplication::OnCreate() : FAILED");

    CountCreated();
    m_nServicesMask = result;
    return result;
}

void CStdApplication::Done()
{
    // m_bRunning is cleared first, then the services are destroyed, then the config is released,
    // then the timer is finished.
    m_bRunning = false;
    DestroyServices(true);
    ReleaseConfig();
    CSystemTimer::GetInstance().Done();
}

void CStdApplication::GetGraphicsParams(Graphics::CGraphics::CParams& params)
{
    // With no config file the parameters stay as Init set them.
    if (!m_pConfigFile)
        return;
    params.m_bFullScreen = m_pConfigFile->GetFullScreen();
    // The same 24-or-16 mapping is used for bpp32 in Init.
    params.m_nColorBits = m_pConfigFile->Get32BitColor() ? 24 : 16;
}

// Called at the end of ParseSettings, so debug_mode and the locale are set before Init mounts the
// files and calls LoadLocale.
void CStdApplication::ReadSettings(CSettings&, const CXMLElement& root)
{
    const CXMLAttrList& attributes = root.GetAttributes();
    const int debug = attributes.FindAttribute("debug_mode");
    if (debug >= 0)
        m_bDebugMode = attributes.GetAt(debug).GetBoolValue();
    const int locale = attributes.FindAttribute("active_locale");
    if (locale >= 0)
    {
        m_ActiveLocale = attributes.GetAt(locale).GetValue();
        m_pActiveLocaleSource = "Settings.xml : active_locale";
    }
    const int system = attributes.FindAttribute("use_system_locale");
    if (system >= 0)
    {
        const CString& value = attributes.GetAt(system).GetValue();
        // active_locale is read first, so an explicit locale wins over use_system_locale.
        if (!value.IsEmpty() && _stricmp(value.GetString(), "On") == 0 && m_ActiveLocale.IsEmpty())
        {
            m_ActiveLocale = GetSystemLanguage();
            m_pActiveLocaleSource = "Settings.xml : use_system_locale : the system's language";
        }
    }
}

} // namespace Engine
