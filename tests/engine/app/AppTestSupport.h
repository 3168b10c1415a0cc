#pragma once
// Doubles and fixtures of the application tests: a fake graphics driver whose start-up can be
// made to fail (with or without a free video-memory figure), doubles of the services of later
// subsystems that write their calls into the log, a test application that records the hooks the
// framework calls, a manual millisecond clock, and a fixture with private user folders, a scratch
// current folder and SDL's dummy video.

#include "engine/app/DelayedLoaders.h"
#include "engine/sound/SoundDriver.h"
#include "engine/app/StdGameApplication.h"
#include "engine/core/Log.h"
#include "tests/engine/graphics/GraphicsTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace AppTest
{

// ---------------------------------------------------------------------------------------------
// Manual clock

// The millisecond clock the engine timer reads while a CManualClock lives.
class CManualClock
{
public:
    explicit CManualClock(DWORD start = 1000);
    ~CManualClock();
    CManualClock(const CManualClock&) = delete;
    CManualClock& operator=(const CManualClock&) = delete;

    static void Set(DWORD milliseconds);
    static void Advance(DWORD milliseconds);
    static DWORD Now();
};

// ---------------------------------------------------------------------------------------------
// Fake graphics drivers

// How the fake driver of one id behaves.
struct SFakeDriverBehaviour
{
    bool m_bLoads = true;
    bool m_bCreates = true;
    // Reported through ReportFreeVideoMemory during Create when not unknown.
    DWORD m_nFreeVideoMemory = Engine::Graphics::VIDEO_MEMORY_UNKNOWN;
    // Create makes a real window (SDL's dummy video must run).
    bool m_bRealWindow = true;
    // The driver makes counted textures (CTextureFakeGraphics).
    bool m_bTextures = false;
};

// The behaviour of the drivers D3D8, OpenGL and SFTW (reset by the fixture).
SFakeDriverBehaviour& FakeDriver(int id);
// Installs the three fake factories into an application's driver records.
void UseFakeDrivers(Engine::CApplication& application);

class CFakeGraphics : public GraphicsTest::CRecordingGraphics
{
public:
    CFakeGraphics(Engine::CWindow* window, const char* name, const SFakeDriverBehaviour& behaviour);
    ~CFakeGraphics() override;

    bool LoadDriver() override;
    void UnloadDriver() override;
    bool Create(const char* title, const CParams* params) override;
    void Destroy() override;
    bool gBeginScene() override;
    void gEndScene() override;
    void gFlipBuffers() override;
    // Counts the pumps, advances the manual clock by `m_nPumpAdvance` ms and reports quit after
    // `m_nQuitAfter` pumps (never when negative).
    bool PumpMessages(bool mayWait) override;
    // Records the parameters and takes them.
    bool ChangeVideoMode(CParams params) override
    {
        m_ModeChanges.push_back(params);
        m_Params = params;
        return true;
    }

    std::string m_Name;
    SFakeDriverBehaviour m_Behaviour;
    std::string m_Title;
    CParams m_CreateParams;
    bool m_bHardwareGiven = false;
    DWORD m_nMinimumGiven = 0;
    int m_nPumps = 0;
    int m_nWaitingPumps = 0;
    DWORD m_nPumpAdvance = 0;
    int m_nQuitAfter = -1;
    bool m_bBeginSceneResult = true;
    std::vector<std::string> m_Scenes;
    std::vector<CParams> m_ModeChanges;
};

// The fake driver with textures.
class CTextureFakeGraphics : public CFakeGraphics
{
public:
    using CFakeGraphics::CFakeGraphics;
    Engine::ref_ptr<Engine::Graphics::CHardwareTexture>
    CreateHardwareTexture(const Engine::Graphics::STextureDescription& description) override
    {
        return GraphicsTest::CreateFakeTexture(this, description, calls);
    }
};

// The last fake graphics object that was constructed (null after it is deleted).
CFakeGraphics* LastFakeGraphics();

// ---------------------------------------------------------------------------------------------
// Service doubles; they write "<double>: <call>" lines into the log.

class CDelayedLoaderDouble : public Engine::IDelayedLoader
{
public:
    explicit CDelayedLoaderDouble(int items) : m_nItems(items) {}
    void Begin() override { m_Calls.push_back("Begin"); }
    void End() override { m_Calls.push_back("End"); }
    int GetItemCount() override { return m_nItems; }
    void LoadItem(int index) override;

    int m_nItems;
    // Milliseconds the manual clock moves on per item.
    DWORD m_nItemTime = 0;
    std::vector<std::string> m_Calls;
};

class CObjectManagerDouble : public Engine::IObjectManagerService
{
public:
    Engine::ref_ptr<Engine::IDelayedLoader> GetDelayedLoader() override { return m_pLoader.Get(); }
    void GetLiveObjectNames(std::vector<Engine::CString>& names) override { names = m_Names; }

    Engine::ref_ptr<CDelayedLoaderDouble> m_pLoader;
    std::vector<Engine::CString> m_Names;
};

class CSoundManagerDouble : public Engine::Sound::ISoundManagerService
{
public:
    void SetDriver(Engine::Sound::CSoundDriver* driver) override { m_pDriver = driver; }
    Engine::Sound::CSoundDriver* GetDriver() override { return m_pDriver; }
    bool Init() override;
    void Done() override;
    float GetSoundVolume() override { return m_fSoundVolume; }
    void SetSoundVolume(float volume) override { m_fSoundVolume = volume; }
    float GetMusicVolume() override { return m_fMusicVolume; }
    void SetMusicVolume(float volume) override { m_fMusicVolume = volume; }
    void UpdateVolumes(int kind) override { m_Updates.push_back(kind); }
    Engine::IObjectManagerService* GetSampleManagerService() override { return &m_Samples; }

    Engine::Sound::CSoundDriver* m_pDriver = nullptr;
    bool m_bInitResult = true;
    float m_fSoundVolume = 1.0f;
    float m_fMusicVolume = 1.0f;
    std::vector<int> m_Updates;
    CObjectManagerDouble m_Samples;
};

// A DirectSound driver stand-in: Init answers as told.
class CSoundDriverDouble : public Engine::Sound::CSoundDriver
{
public:
    CSoundDriverDouble(Engine::Sound::ISoundManagerService* manager, bool initResult)
        : CSoundDriver(manager), m_bInitResult(initResult)
    {
    }
    ~CSoundDriverDouble() override;
    void Lock() override {}
    void Unlock() override {}
    void PauseAll() override;
    void ResumeAll() override;
    bool Init(const Engine::Sound::CDriverParams* params, int rate, int flags) override;
    void Done() override;
    Engine::Sound::CSampleImpl* CreateSample() override { return nullptr; }

    bool m_bInitResult;
};

class CControlsManagerDouble : public Engine::Controls::IControlsManagerService
{
public:
    explicit CControlsManagerDouble(bool createResult) : m_bCreateResult(createResult) {}
    ~CControlsManagerDouble() override;
    bool Create(Engine::Graphics::CGraphics* graphics) override;
    void ProcessInput() override;
    void Update(double time, double elapsed) override;
    bool HasCapture() override { return m_bCapture; }
    void CancelCapture() override;
    void DestroyDesktop() override;

    bool m_bCreateResult;
    bool m_bCapture = false;
    std::vector<std::pair<double, double>> m_Updates;
    int m_nInputSteps = 0;
};

class CControlsBuilderDouble : public Engine::Controls::IControlsBuilderService
{
public:
    ~CControlsBuilderDouble() override;
};

class CParticleSystemDouble : public Engine::Particles::IParticleSystemService
{
public:
    ~CParticleSystemDouble() override;
    void DestroyTextures() override;
    void ShutdownLibrary() override;
    Engine::IObjectManagerService* GetFileManager() override { return &m_Files; }

    CObjectManagerDouble m_Files;
};

// A locale file's content: its default locale, its locales and their strings.
class CLocaleDouble : public Engine::ILocaleService
{
public:
    void Load(const char* fileName) override;
    Engine::CString GetDefaultLocale() override { return m_Default.c_str(); }
    bool HasLocale(const char* name) override;
    void SetActiveLocale(const char* name) override;
    void FreeInactiveLocales() override;
    int GetLocaleCount() override { return static_cast<int>(m_Locales.size()); }
    bool HasString(const char* id) override;
    Engine::CString FindString(const char* id) override;

    std::string m_Default = "EN";
    std::vector<std::string> m_Locales = {"EN"};
    std::string m_WindowTitle;
    std::string m_Active;
    std::string m_Loaded;
};

// ---------------------------------------------------------------------------------------------
// The test application

struct STick
{
    double m_fTime;
    double m_fStep;
    bool m_bLast;
};

class CTestApplication : public Engine::CStdGameApplication
{
public:
    CTestApplication();

    void GetConfigFileName(Engine::CString& name) override { name = m_ConfigName.c_str(); }
    void GetPakFileName(Engine::CString& name) override { name = m_PakName.c_str(); }
    void GetLocaleFileName(Engine::CString& name) override { name = m_LocaleName.c_str(); }

    void OnTick(double time, double elapsed) override;
    void OnBeforeTicks(double time, double elapsed) override;
    void OnAfterTicks(double time, double elapsed) override;
    void OnUpdate(double time, double elapsed) override;
    void Draw() override;
    void DrawLoadingScreen(float progress, bool reloading) override;
    void OnLoadingTick(double time, double elapsed) override;
    void OnCreateGame() override;
    void OnDestroyGame() override;
    void OnStarted() override;
    bool OnCreated() override { return m_bOnCreatedResult; }
    bool CanStart() override;
    void Init() override;

    Engine::Particles::IParticleSystemService* CreateParticleSystem(Engine::Graphics::CGraphics&) override;
    bool CreateRenderQueueObjects() override { return true; }
    bool CreateLineBatchObjects() override { return true; }
    void ReleaseGraphicsDeviceObjects() override;
    Engine::Sound::ISoundManagerService* GetSoundManager() override { return m_bHasSoundManager ? &m_Sound : nullptr; }
    Engine::SGraphicsObjectManagers GetGraphicsObjectManagers() override;
    Engine::Sound::CSoundDriver* CreateDirectSoundDriver() override;
    Engine::Controls::IControlsManagerService* CreateControlsManager(Engine::Graphics::CGraphics*) override;
    Engine::Controls::IControlsBuilderService*
    CreateControlsBuilder(Engine::Controls::IControlsManagerService*) override;
    Engine::ILocaleService* CreateLocaleManager() override;

    // Frames without a started window: the graphics object, an active window and a running loop.
    void AttachGraphics(Engine::Graphics::CGraphics* graphics) { m_pGraphics.reset(graphics); }
    void AttachSoundDriver(Engine::Sound::CSoundDriver* driver) { m_pSoundDriver.reset(driver); }
    void StartFrames();
    void SetLastFrameTime(int64_t time) { m_nLastFrameTime = time; }
    int GetUseSystemCursorValue() const { return m_nUseSystemCursor; }

    std::string m_ConfigName = "Test.cfg";
    std::string m_PakName;
    std::string m_LocaleName;
    std::vector<STick> m_Ticks;
    std::vector<std::pair<double, double>> m_BeforeTicks;
    std::vector<std::pair<double, double>> m_AfterTicks;
    std::vector<std::pair<double, double>> m_Updates;
    std::vector<float> m_LoadingProgress;
    std::vector<bool> m_LoadingReloads;
    std::vector<double> m_LoadingTicks;
    int m_nDraws = 0;
    bool m_bOnCreatedResult = true;
    bool m_bCanStart = true;
    // Run by Init instead of the standard one when set.
    std::function<void()> m_InitOverride;
    // Written by CanStart when not empty.
    std::string m_CanStartMarker;

    // Services.
    bool m_bParticles = true;
    bool m_bHasSoundManager = true;
    bool m_bHasDirectSound = true;
    bool m_bDirectSoundStarts = true;
    bool m_bHasControls = true;
    // The standard application's own controls manager instead of the double.
    bool m_bRealControls = false;
    bool m_bRealBuilder = false;
    bool m_bControlsCreate = true;
    bool m_bHasBuilder = true;
    bool m_bHasLocale = true;
    // The standard application's own locale manager instead of the double.
    bool m_bRealLocale = false;
    CSoundManagerDouble m_Sound;
    CLocaleDouble m_LocaleTemplate;
    CObjectManagerDouble m_SprFiles;
    CObjectManagerDouble m_PlaceFiles;
    CObjectManagerDouble m_MapFiles;
};

// ---------------------------------------------------------------------------------------------
// Fixture

// Private user folders (data, configuration, runtime) and a scratch current folder; every
// platform and engine switch the tests touch is put back afterwards. SDL's video runs its dummy
// driver, started for the test and shut down after it; with `video` it is started at once, so fake
// drivers can make real windows.
class CAppFixture : public ::testing::Test
{
protected:
    explicit CAppFixture(bool video = true);
    void SetUp() override;
    void TearDown() override;

    // Writes "Settings.xml" into the current folder.
    void WriteSettings(const std::string& xml) const;

    Tests::CTestFolder m_Folder;
    std::string m_OldDirectory;
    bool m_bVideo;
    std::unique_ptr<Tests::CScopedEnvironment> m_Data;
    std::unique_ptr<Tests::CScopedEnvironment> m_Config;
    std::unique_ptr<Tests::CScopedEnvironment> m_Cache;
    std::unique_ptr<Tests::CScopedEnvironment> m_Runtime;
    std::unique_ptr<Tests::CScopedEnvironment> m_Video;
};

// The test application with the framework's own object managers (sprite, place and map files).
class CManagedFilesApplication : public CTestApplication
{
public:
    Engine::SGraphicsObjectManagers GetGraphicsObjectManagers() override
    {
        return Engine::CApplication::GetGraphicsObjectManagers();
    }
};

// That application started on a windowless driver of counted textures, reading the files of a
// test folder mounted in data-folder mode, with its log captured and the clock in the test's hand.
class CManagedFilesFixture : public CAppFixture
{
protected:
    CManagedFilesFixture() : CAppFixture(false) {}
    void SetUp() override;

    CManualClock m_Clock{1000};
    Tests::CLogCapture m_Log;
    Tests::CTestFolder m_Files;
    CManagedFilesApplication m_App;
    CTextureFakeGraphics* m_pGraphics = nullptr;
};

// Runs `body` in a forked child and returns its exit status (-1 when it did not exit normally).
int RunInChild(const std::function<int()>& body);

} // namespace AppTest
