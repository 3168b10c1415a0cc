/*
 * Gives the application tests a controllable clock, fake graphics drivers, logging service
 * doubles, a recording application and fixtures. The engine timer reads a shared millisecond
 * counter through ReadManualClock while a CManualClock lives, and the fake pumps, loaders and
 * drivers move that counter on. UseFakeDrivers swaps each driver record's factory for one that
 * builds a fake from a shared behaviour slot, so tests set FakeDriver(id) before the application
 * starts a driver. CAppFixture::SetUp points the user folders at a scratch folder, changes into it
 * and restarts SDL's dummy video; TearDown puts every switch back. RunInChild runs a body in a
 * forked process.
 */
#include "AppTestSupport.h"

#include "engine/app/DirectXDrivers.h"
#include "engine/app/SystemTimer.h"
#include "engine/core/Exception.h"
#include "engine/core/FileManager.h"
#include "platform/directx/DirectDraw.h"
#include "platform/directx/DirectInput.h"
#include "platform/windows/Dialogs.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Sockets.h"
#include "platform/windows/Windowing.h"

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace AppTest
{

namespace
{
// Shared by ReadManualClock and the static CManualClock methods; as a DWORD it wraps on overflow,
// so Advance past the maximum starts again from zero.
DWORD s_Now = 0;
// Each CFakeGraphics constructor overwrites this, so it always names the newest fake even if older
// ones are still alive.
CFakeGraphics* s_LastGraphics = nullptr;
// Slot 0 is D3D8, slot 1 OpenGL and slot 2 every other id; CAppFixture::SetUp puts all three back
// to defaults.
SFakeDriverBehaviour s_Behaviours[3];

DWORD ReadManualClock()
{
    return s_Now;
}

// The format must hold exactly one %s, which receives text.
void Note(const char* format, const std::string& text)
{
    Engine::CLog::GetInstance().WriteLine(format, text.c_str());
}

void Note(const char* text)
{
    Engine::CLog::GetInstance().WriteLine("%s", text);
}

// Any id other than D3D8 or OpenGL falls to slot 2, so unknown ids share the software behaviour.
int BehaviourIndex(int id)
{
    return id == Engine::GRAPHICS_DRIVER_D3D8 ? 0 : id == Engine::GRAPHICS_DRIVER_OPENGL ? 1 : 2;
}

// The behaviour is copied into the fake's m_Behaviour, so changing FakeDriver(id) later does not
// touch fakes already built.
Engine::Graphics::CGraphics* Make(Engine::CWindow* window, const char* name, const SFakeDriverBehaviour& behaviour)
{
    if (behaviour.m_bTextures)
        return new CTextureFakeGraphics(window, name, behaviour);
    return new CFakeGraphics(window, name, behaviour);
}

// The slot is read when the factory runs, not when UseFakeDrivers installs it.
Engine::Graphics::CGraphics* MakeD3D8(Engine::CWindow* window)
{
    return Make(window, "D3D8", s_Behaviours[0]);
}

Engine::Graphics::CGraphics* MakeOpenGL(Engine::CWindow* window)
{
    return Make(window, "OpenGL", s_Behaviours[1]);
}

Engine::Graphics::CGraphics* MakeSoftware(Engine::CWindow* window)
{
    return Make(window, "SFTW", s_Behaviours[2]);
}
} // namespace

// ---------------------------------------------------------------------------------------------

CManualClock::CManualClock(DWORD start)
{
    // The counter is set before the hook goes in, so the timer's first read already returns start.
    s_Now = start;
    Engine::CSystemTimer::SetClock(&ReadManualClock);
}

CManualClock::~CManualClock()
{
    // The counter keeps its last value; only the timer's hook is removed.
    Engine::CSystemTimer::SetClock(nullptr);
}

void CManualClock::Set(DWORD milliseconds)
{
    s_Now = milliseconds;
}

void CManualClock::Advance(DWORD milliseconds)
{
    s_Now += milliseconds;
}

DWORD CManualClock::Now()
{
    return s_Now;
}

// ---------------------------------------------------------------------------------------------

SFakeDriverBehaviour& FakeDriver(int id)
{
    // For example, FakeDriver(GRAPHICS_DRIVER_OPENGL) returns s_Behaviours[1].
    return s_Behaviours[BehaviourIndex(id)];
}

void UseFakeDrivers(Engine::CApplication& application)
{
    for (Engine::SGraphicsDriverRecord& record : application.GetGraphicsDrivers())
    {
        // Mirrors BehaviourIndex: records other than D3D8 and OpenGL get the software factory.
        // Only the factory pointer changes.
        record.m_pFactory = record.m_nId == Engine::GRAPHICS_DRIVER_D3D8     ? &MakeD3D8
                            : record.m_nId == Engine::GRAPHICS_DRIVER_OPENGL ? &MakeOpenGL
                                                                              : &MakeSoftware;
    }
}

CFakeGraphics* LastFakeGraphics()
{
    return s_LastGraphics;
}

CFakeGraphics::CFakeGraphics(Engine::CWindow* window, const char* name, const SFakeDriverBehaviour& behaviour)
    : CRecordingGraphics(window), m_Name(name), m_Behaviour(behaviour)
{
    s_LastGraphics = this;
}

CFakeGraphics::~CFakeGraphics()
{
    Note("fake %s: deleted", m_Name);
    // Deleting an older fake must not clear the pointer to a newer one.
    if (s_LastGraphics == this)
        s_LastGraphics = nullptr;
}

bool CFakeGraphics::LoadDriver()
{
    Note("fake %s: LoadDriver", m_Name);
    return m_Behaviour.m_bLoads;
}

void CFakeGraphics::UnloadDriver()
{
    Note("fake %s: UnloadDriver", m_Name);
}

bool CFakeGraphics::Create(const char* title, const CParams* params)
{
    // The title, parameters, hardware flag and minimum are recorded before the behaviour is
    // consulted, so a failing Create still shows what it was given.
    Note("fake %s: Create", m_Name);
    // A null title is stored as an empty string.
    m_Title = title ? title : "";
    m_CreateParams = *params;
    m_bHardwareGiven = IsHardware();
    m_nMinimumGiven = GetMinimumFreeVideoMemory();
    // The free-memory figure is reported before the failure check, so a driver that fails to
    // create can still report memory.
    if (m_Behaviour.m_nFreeVideoMemory != Engine::Graphics::VIDEO_MEMORY_UNKNOWN)
        ReportFreeVideoMemory(m_Behaviour.m_nFreeVideoMemory);
    if (!m_Behaviour.m_bCreates)
        return false;
    if (m_Behaviour.m_bRealWindow)
        return CRecordingGraphics::Create(title, params);
    // Without a real window the parameters are taken and the device is marked ready directly, so
    // no SDL window is needed.
    m_Params = *params;
    m_bDeviceReady = true;
    return true;
}

void CFakeGraphics::Destroy()
{
    Note("fake %s: Destroy", m_Name);
    CRecordingGraphics::Destroy();
}

bool CFakeGraphics::gBeginScene()
{
    // Each call is recorded, including those answered with m_bBeginSceneResult false.
    m_Scenes.push_back("begin");
    return m_bBeginSceneResult;
}

void CFakeGraphics::gEndScene()
{
    m_Scenes.push_back("end");
}

void CFakeGraphics::gFlipBuffers()
{
    m_Scenes.push_back("flip");
}

bool CFakeGraphics::PumpMessages(bool mayWait)
{
    ++m_nPumps;
    if (mayWait)
        ++m_nWaitingPumps;
    // The clock moves on even on the pump that reports quit.
    CManualClock::Advance(m_nPumpAdvance);
    if (m_nQuitAfter < 0)
        return false;
    // With m_nQuitAfter 2, pumps 1 and 2 return false and pump 3 returns true.
    return m_nPumps > m_nQuitAfter;
}

// ---------------------------------------------------------------------------------------------

void CDelayedLoaderDouble::LoadItem(int index)
{
    m_Calls.push_back("LoadItem(" + std::to_string(index) + ")");
    // With m_nItemTime 50 and three items, loading moves the clock on by 150 ms.
    CManualClock::Advance(m_nItemTime);
}

bool CSoundManagerDouble::Init()
{
    Note("sound manager: Init");
    return m_bInitResult;
}

void CSoundManagerDouble::Done()
{
    Note("sound manager: Done");
}

CSoundDriverDouble::~CSoundDriverDouble()
{
    Note("DirectSound double: deleted");
}

void CSoundDriverDouble::PauseAll()
{
    Note("DirectSound double: PauseAll");
}

void CSoundDriverDouble::ResumeAll()
{
    Note("DirectSound double: ResumeAll");
}

bool CSoundDriverDouble::Init(const Engine::Sound::CDriverParams* params, int rate, int flags)
{
    // Only the log word depends on the type; a null params gives "other", since dynamic_cast of
    // null yields null.
    const bool own = dynamic_cast<const Engine::Sound::CWindowDriverParams*>(params) != nullptr;
    Engine::CLog::GetInstance().WriteLine("DirectSound double: Init(%s, %d, %d)", own ? "window" : "other", rate,
                                          flags);
    return m_bInitResult;
}

void CSoundDriverDouble::Done()
{
    Note("DirectSound double: Done");
}

CControlsManagerDouble::~CControlsManagerDouble()
{
    Note("controls manager: deleted");
}

bool CControlsManagerDouble::Create(Engine::Graphics::CGraphics*)
{
    Note("controls manager: Create");
    return m_bCreateResult;
}

void CControlsManagerDouble::ProcessInput()
{
    ++m_nInputSteps;
}

void CControlsManagerDouble::Update(double time, double elapsed)
{
    m_Updates.emplace_back(time, elapsed);
}

void CControlsManagerDouble::CancelCapture()
{
    Note("controls manager: CancelCapture");
    m_bCapture = false;
}

void CControlsManagerDouble::DestroyDesktop()
{
    Note("controls manager: DestroyDesktop");
}

CControlsBuilderDouble::~CControlsBuilderDouble()
{
    Note("controls builder: deleted");
}

CParticleSystemDouble::~CParticleSystemDouble()
{
    Note("particle system: deleted");
}

void CParticleSystemDouble::DestroyTextures()
{
    Note("particle system: DestroyTextures");
}

void CParticleSystemDouble::ShutdownLibrary()
{
    Note("particle system: ShutdownLibrary");
}

void CLocaleDouble::Load(const char* fileName)
{
    m_Loaded = fileName;
}

bool CLocaleDouble::HasLocale(const char* name)
{
    for (const std::string& locale : m_Locales)
    {
        if (locale == name)
            return true;
    }
    return false;
}

void CLocaleDouble::SetActiveLocale(const char* name)
{
    // An unknown name throws and leaves the active locale unchanged.
    if (!HasLocale(name))
        throw Engine::CException("CLocaleManager::SetActiveLocale(...) : FAILED : Can't find '%s' locale", name);
    m_Active = name;
}

void CLocaleDouble::FreeInactiveLocales()
{
    // The list shrinks to the active name alone, so GetLocaleCount then returns 1.
    m_Locales = {m_Active};
}

bool CLocaleDouble::HasString(const char* id)
{
    // Only the WINDOW_TITLE id is known, and only while a title is set; FindString returns "" for
    // every other id.
    return std::string(id) == "WINDOW_TITLE" && !m_WindowTitle.empty();
}

Engine::CString CLocaleDouble::FindString(const char* id)
{
    return HasString(id) ? m_WindowTitle.c_str() : "";
}

// ---------------------------------------------------------------------------------------------

CTestApplication::CTestApplication()
{
    SetTitle("Moravel Test");
    SetCompany("Test Company");
    // Every CTestApplication therefore builds fake drivers, never real ones.
    UseFakeDrivers(*this);
}

void CTestApplication::OnTick(double time, double elapsed)
{
    // IsLastTick is read at each tick and stored with it.
    m_Ticks.push_back({time, elapsed, IsLastTick()});
}

void CTestApplication::OnBeforeTicks(double time, double elapsed)
{
    m_BeforeTicks.emplace_back(time, elapsed);
}

void CTestApplication::OnAfterTicks(double time, double elapsed)
{
    m_AfterTicks.emplace_back(time, elapsed);
}

void CTestApplication::OnUpdate(double time, double elapsed)
{
    m_Updates.emplace_back(time, elapsed);
}

void CTestApplication::Draw()
{
    ++m_nDraws;
}

void CTestApplication::DrawLoadingScreen(float progress, bool reloading)
{
    m_LoadingProgress.push_back(progress);
    m_LoadingReloads.push_back(reloading);
}

void CTestApplication::OnLoadingTick(double time, double)
{
    m_LoadingTicks.push_back(time);
}

void CTestApplication::OnCreateGame()
{
    Note("game: OnCreateGame");
}

void CTestApplication::OnDestroyGame()
{
    Note("game: OnDestroyGame");
}

void CTestApplication::OnStarted()
{
    Note("game: OnStarted");
}

bool CTestApplication::CanStart()
{
    if (!m_CanStartMarker.empty())
    {
        // Opening with "w" creates or empties the file, so a test can see from outside the process
        // that CanStart ran; an open failure is ignored.
        if (FILE* marker = std::fopen(m_CanStartMarker.c_str(), "w"))
            std::fclose(marker);
    }
    return m_bCanStart;
}

void CTestApplication::Init()
{
    if (m_InitOverride)
        m_InitOverride();
    else
        CStdGameApplication::Init();
}

Engine::Particles::IParticleSystemService* CTestApplication::CreateParticleSystem(Engine::Graphics::CGraphics&)
{
    return m_bParticles ? new CParticleSystemDouble() : nullptr;
}

void CTestApplication::ReleaseGraphicsDeviceObjects()
{
    Note("graphics: ReleaseDeviceObjects");
}

Engine::SGraphicsObjectManagers CTestApplication::GetGraphicsObjectManagers()
{
    Engine::SGraphicsObjectManagers managers;
    managers.m_pSprFiles = &m_SprFiles;
    managers.m_pPlaceFiles = &m_PlaceFiles;
    managers.m_pMapFiles = &m_MapFiles;
    return managers;
}

Engine::Sound::CSoundDriver* CTestApplication::CreateDirectSoundDriver()
{
    if (!m_bHasDirectSound)
        return nullptr;
    // The driver gets GetSoundManager(), which is null when m_bHasSoundManager is false.
    return new CSoundDriverDouble(GetSoundManager(), m_bDirectSoundStarts);
}

Engine::Controls::IControlsManagerService* CTestApplication::CreateControlsManager(Engine::Graphics::CGraphics* graphics)
{
    if (m_bRealControls)
        return CStdGameApplication::CreateControlsManager(graphics);
    // m_bRealControls wins over m_bHasControls and m_bControlsCreate.
    return m_bHasControls ? new CControlsManagerDouble(m_bControlsCreate) : nullptr;
}

Engine::Controls::IControlsBuilderService*
CTestApplication::CreateControlsBuilder(Engine::Controls::IControlsManagerService* manager)
{
    if (m_bRealBuilder)
        return CStdGameApplication::CreateControlsBuilder(manager);
    return m_bHasBuilder ? new CControlsBuilderDouble() : nullptr;
}

Engine::ILocaleService* CTestApplication::CreateLocaleManager()
{
    if (m_bRealLocale)
        return CStdGameApplication::CreateLocaleManager();
    // Each created locale is a copy of the template, so later changes to the template do not reach
    // it.
    return m_bHasLocale ? new CLocaleDouble(m_LocaleTemplate) : nullptr;
}

void CTestApplication::StartFrames()
{
    // The timer is initialised before its microseconds are read, so the first frame measures from
    // now; StartFrames leaves the loop running, unsuspended and active without going through
    // OnCreate.
    Engine::CSystemTimer::GetInstance().Init();
    m_nLastFrameTime = Engine::CSystemTimer::GetInstance().GetMicroseconds();
    m_nFrameRemainder = 0;
    m_bRunning = true;
    Suspend(false);
    OnActivate(true);
}

// ---------------------------------------------------------------------------------------------

CAppFixture::CAppFixture(bool video) : m_bVideo(video)
{
}

void CAppFixture::SetUp()
{
    // The scoped variables are kept as members so they hold for the whole test.
    m_Data = std::make_unique<Tests::CScopedEnvironment>("XDG_DATA_HOME", (m_Folder / "data-home").c_str());
    m_Config = std::make_unique<Tests::CScopedEnvironment>("XDG_CONFIG_HOME", (m_Folder / "config-home").c_str());
    m_Cache = std::make_unique<Tests::CScopedEnvironment>("XDG_CACHE_HOME", (m_Folder / "cache-home").c_str());
    m_Folder.MakeFolder("runtime");
    // The runtime folder counts only when it is private to the user.
    std::filesystem::permissions(m_Folder / "runtime", std::filesystem::perms::owner_all);
    m_Runtime = std::make_unique<Tests::CScopedEnvironment>("XDG_RUNTIME_DIR", (m_Folder / "runtime").c_str());
    m_Folder.MakeFolder("game");
    char current[4096];
    // A path longer than the 4096-byte buffer makes getcwd return null; the assertion then ends
    // SetUp early.
    ASSERT_NE(getcwd(current, sizeof(current)), nullptr);
    m_OldDirectory = current;
    // The old folder is recorded before the change so TearDown can return to it.
    ASSERT_EQ(chdir((m_Folder / "game").c_str()), 0);
    for (SFakeDriverBehaviour& behaviour : s_Behaviours)
        behaviour = SFakeDriverBehaviour();
    Platform::SetDialogAnswer(8);
    // The start looks for a screen before it asks for a driver: every test runs on SDL's dummy
    // video, started afresh, whatever the shell or an earlier test left.
    Platform::ShutdownUserInterface();
    m_Video = std::make_unique<Tests::CScopedEnvironment>("SDL_VIDEODRIVER", "dummy");
    if (m_bVideo)
    {
        // Checked only when the fixture asked for video.
        ASSERT_STREQ(Platform::GetVideoDriverName(), "dummy");
    }
}

void CAppFixture::TearDown()
{
    // SDL is shut down while SDL_VIDEODRIVER still says dummy, and only then is the variable
    // restored.
    Platform::ShutdownUserInterface();
    m_Video.reset();
    Platform::SetForegroundOverride(false);
    Platform::SetDialogAnswer(std::nullopt);
    Platform::ResetLibrarySwitches();
    Platform::SetSocketStartupFails(false);
    Platform::SetDirectInputLost(0);
    Platform::SetDirectInputKeyboardState(nullptr);
    Platform::SetDirectInputMouseState(nullptr);
    Platform::ClearVideoMemory();
    Engine::CFileManager::GetInstance().Clear();
    Engine::CSystemTimer& timer = Engine::CSystemTimer::GetInstance();
    timer.SetMultiplier(1.0);
    timer.Done();
    // The old folder is empty when SetUp stopped before recording it; then there is nowhere to
    // return to.
    if (!m_OldDirectory.empty())
    {
        ASSERT_EQ(chdir(m_OldDirectory.c_str()), 0);
    }
}

void CAppFixture::WriteSettings(const std::string& xml) const
{
    // The path is relative to the test folder, whose game folder is the current folder during the
    // test.
    m_Folder.Write("game/Settings.xml", xml);
}

void CManagedFilesFixture::SetUp()
{
    CAppFixture::SetUp();
    Engine::CFileManager::GetInstance().SetDataFolderMode(true);
    // Data-folder mode is switched on before the folder is added.
    Engine::CFileManager::GetInstance().AddFolder(m_Files.GetPath().c_str());
    SFakeDriverBehaviour windowless;
    windowless.m_bRealWindow = false;
    // The driver is windowless because this fixture starts without SDL video.
    m_pGraphics = new CTextureFakeGraphics(&m_App.GetWindow(), "SFTW", windowless);
    // The application takes ownership through AttachGraphics; m_pGraphics is only a view for the
    // test.
    m_App.AttachGraphics(m_pGraphics);
    // StartFrames needs the graphics attached first.
    m_App.StartFrames();
}

int RunInChild(const std::function<int()>& body)
{
    // Buffered stdio output is flushed so the child does not write the parent's pending output a
    // second time.
    fflush(nullptr);
    const pid_t child = fork();
    // _exit skips atexit handlers and static destructors in the child; only the low 8 bits of
    // body's result reach the parent.
    if (child == 0)
        _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    // A failed fork, a failed wait or a child killed by a signal all give -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace AppTest
