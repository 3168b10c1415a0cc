/*
 * Runs an application's life and routes window events into it. Execute calls Start, Main and Stop
 * in that order; Start opens the crash reporter, the log and the leak checkpoint before Init, and
 * each hook runs inside TryCall, which turns an exception into m_FatalMessage for Fatal to report
 * before it ends the process. DestroyServices takes the services down in a fixed order: controls,
 * internet, particles, graphics device objects, sound, input drivers, then graphics. The window
 * slots pass keys, mouse, touch and accelerometer values to the input manager's drivers, and
 * Suspend keeps a nesting pause count that pauses sound and shifts the system timer.
 */
#include "engine/app/Application.h"

#include "engine/app/CrashReporter.h"
#include "engine/app/DirectXDrivers.h"
#include "engine/app/Internet.h"
#include "engine/app/MemoryLeakTracker.h"
#include "engine/sound/SoundDriver.h"
#include "engine/app/SystemTimer.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/graphics/DriverSteps.h"
#include "engine/graphics/d3d8/Graphics_D3D8.h"
#include "engine/graphics/opengl/Graphics_OGL.h"
#include "engine/graphics/software/Graphics_SFTW.h"
#include "engine/particles/ZeltParticleSystem.h"
#include "engine/placefile/PlaceFileManager.h"
#include "platform/windows/Dialogs.h"
#include "platform/kernel/Kernel.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <typeinfo>

namespace Engine
{

namespace
{
// Live applications: CountCreated raises it and DestroyServices lowers it, and m_bCounted keeps
// each object counted at most once.
int s_nCreatedApplications = 0;

// The function-local static is built on the first call, so the video memory query and the Direct3D
// 8 hooks are set before any factory is looked up.
std::map<int, GraphicsDriverFactory>& DriverFactories()
{
    // The drivers built with the engine; the others register when their libraries arrive.
    static std::map<int, GraphicsDriverFactory> factories = [] {
        // The hardware drivers measure the video memory through the DirectDraw loader.
        Graphics::SetVideoMemoryQuery(&CDirectXDrivers::GetVideoMemory);
        // The Direct3D 8 driver gets its load, unload, create-function and result-name hooks from
        // the DirectX loader.
        Graphics::SDirect3D8Library direct3D;
        direct3D.m_pLoad = &CDirectXDrivers::D3D8Init;
        direct3D.m_pUnload = &CDirectXDrivers::D3D8Done;
        direct3D.m_pGetCreate = &CDirectXDrivers::GetDirect3DCreate8;
        direct3D.m_pResultName = &CDirectXDrivers::GetResultName;
        Graphics::SetDirect3D8Library(direct3D);
        return std::map<int, GraphicsDriverFactory>{
            {GRAPHICS_DRIVER_D3D8, &Graphics::CreateGraphics_D3D8},
            {GRAPHICS_DRIVER_OPENGL, &Graphics::CreateGraphics_OGL},
            {GRAPHICS_DRIVER_SOFTWARE, &Graphics::CreateGraphics_SFTW},
        };
    }();
    return factories;
}

// The dynamic class name of an exception, as the compiler's run-time names it in source form.
CString ClassNameOf(const std::type_info& type)
{
    // __cxa_demangle allocates its result with malloc and sets status to 0 on success; on failure
    // the raw type name is used, and freeing a null pointer does nothing.
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    CString name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

// The place files the graphics object's manager still holds run emitters of the particle system's
// effect files: they go before the system does, and later files run none.
void ReleasePlaceFileParticles(Graphics::CGraphics* graphics)
{
    // Nothing happens without a graphics object or when it has no place-file manager.
    if (ref_ptr<Graphics::PlaceFile::CPlaceFileManager> placeFiles = graphics ? graphics->GetPlaceFileManager() : nullptr)
    {
        placeFiles->SetParticleSystem(nullptr);
        placeFiles->RemoveAllObjects();
    }
}

} // namespace

// Replaces any factory already held for the id. The constructor copies the factory into each
// driver record, so a later registration reaches only applications created afterwards.
void SetGraphicsDriverFactory(int id, GraphicsDriverFactory factory)
{
    DriverFactories()[id] = factory;
}

// Null for an id with no registered factory.
GraphicsDriverFactory GetGraphicsDriverFactory(int id)
{
    auto found = DriverFactories().find(id);
    return found == DriverFactories().end() ? nullptr : found->second;
}

// Replaces every non-overlapping match from left to right; for example "A:B:C" with ":" to " -"
// gives "A -B -C". The text is left as it is when from is empty, the text is empty or nothing
// matches.
void ReplaceAll(CString& text, const char* from, const char* to)
{
    const int fromLength = static_cast<int>(std::strlen(from));
    if (fromLength == 0 || text.IsEmpty())
        return;
    CString result;
    const char* rest = text.GetString();
    bool replaced = false;
    // rest moves past each match, so text already inserted is never searched again.
    for (const char* found = std::strstr(rest, from); found; found = std::strstr(rest, from))
    {
        result.Append(static_cast<int>(found - rest), rest);
        result += to;
        rest = found + fromLength;
        replaced = true;
    }
    // Without a match the text is not reassigned.
    if (!replaced)
        return;
    result += rest;
    text = result;
}

// The pause count starts at 1, so the application counts as paused until a first Suspend(false)
// brings it to 0.
CApplication::CApplication()
    : m_Title("Generic Application"), m_Company("Drelmor Games"), m_bAppendLog(false), m_bUseSharedData(false),
      m_nAvailablePhysicalMemory(-1), m_pInputManager(new Input::CInputManager(this)), m_bActive(false),
      m_bBecameActive(false), m_bBecameInactive(false), m_bModeAdjust(true), m_nPauseCount(1), m_bPausePending(false),
      m_bResumed(false), m_bQuitPumped(false), m_nUseSystemCursor(-1), m_nPauseStartTime(0),
      m_bPauseStartKnown(false), m_nServicesMask(0), m_hInstanceMutex(nullptr),
      m_Window(this), m_hDefaultCursor(nullptr), m_bCounted(false)
{
    const struct
    {
        int m_nId;
        const char* m_pName;
        const char* m_pLongName;
        bool m_bHardware;
    } drivers[] = {{GRAPHICS_DRIVER_D3D8, "D3D8", "Direct3D 8", true},
                   {GRAPHICS_DRIVER_OPENGL, "OpenGL", "OpenGL", true},
                   {GRAPHICS_DRIVER_SOFTWARE, "SFTW", "Software Emulation", false}};
    // One enabled record per built-in driver, in the order D3D8, OpenGL, software; the factory is
    // whatever is registered for the id at this moment and may be null.
    for (const auto& driver : drivers)
    {
        SGraphicsDriverRecord record;
        record.m_nId = driver.m_nId;
        record.m_Name = driver.m_pName;
        record.m_LongName = driver.m_pLongName;
        record.m_pFactory = GetGraphicsDriverFactory(driver.m_nId);
        record.m_bHardware = driver.m_bHardware;
        record.m_bEnabled = true;
        m_GraphicsDrivers.push_back(record);
    }
}

CApplication::~CApplication()
{
    // Normally Done has taken the services down; what is left goes here, the graphics object
    // before the window record it draws into.
    m_pControlsBuilder.reset();
    m_pControlsManager.reset();
    // Runs while the particle system still exists, since the emitters the place files hold belong
    // to it.
    ReleasePlaceFileParticles(m_pGraphics.get());
    m_pParticleSystem.reset();
    m_pSoundDriver.reset();
    m_pGraphics.reset();
    if (m_hInstanceMutex)
        CloseHandle(m_hInstanceMutex);
}

// The caller owns the returned system; the unique_ptr frees it if Init throws.
Particles::IParticleSystemService* CApplication::CreateParticleSystem(Graphics::CGraphics& graphics)
{
    auto system = std::make_unique<Particles::CZeltParticleSystem>(&graphics);
    system->Init();
    return system.release();
}

int CApplication::GetCreatedApplicationCount()
{
    return s_nCreatedApplications;
}

// Only the first call counts, whatever the number of calls.
void CApplication::CountCreated()
{
    if (!m_bCounted)
    {
        m_bCounted = true;
        ++s_nCreatedApplications;
    }
}

// ---------------------------------------------------------------------------------------------
// Window-side slots

void CApplication::Run()
{
    // Without a graphics object there is no message pump, so Run returns at once.
    if (!m_pGraphics)
        return;
    m_bQuitPumped = false;
    // PumpMessages returns true when the loop must end; one Frame runs per pump, and the loop also
    // stops when the frame dropped the graphics object or set m_bQuitPumped.
    while (!m_pGraphics->PumpMessages(true))
    {
        Frame();
        if (!m_pGraphics || m_bQuitPumped)
            return;
    }
}

// The edge flags hold only this call's change, false to true or true to false, and
// BeginMessagePump clears them. The mouse is polled on activation.
void CApplication::OnActivate(bool active)
{
    const bool old = m_bActive;
    m_bBecameActive = !old && active;
    m_bBecameInactive = old && !active;
    m_bActive = active;
    if (active)
        m_pInputManager->GetMouse().Poll();
}

// The event is queued even without a keyboard driver, and a driver that is present is also told
// directly.
void CApplication::OnKeyDown(int key)
{
    Input::CKeyboardState& keyboard = m_pInputManager->GetKeyboard();
    keyboard.QueueEvent({Input::KEY_EVENT_DOWN, key, 0});
    if (keyboard.GetDriver())
        keyboard.GetDriver()->OnKeyDown(key);
}

void CApplication::OnKeyUp(int key)
{
    Input::CKeyboardState& keyboard = m_pInputManager->GetKeyboard();
    keyboard.QueueEvent({Input::KEY_EVENT_UP, key, 0});
    if (keyboard.GetDriver())
        keyboard.GetDriver()->OnKeyUp(key);
}

// Characters only go to the queue, with key code 0.
void CApplication::OnChar(char16_t character)
{
    m_pInputManager->GetKeyboard().QueueEvent({Input::KEY_EVENT_CHAR, 0, character});
}

// Mouse events are dropped when the mouse has no driver.
void CApplication::OnMouseWheel(int delta)
{
    if (Input::CMouseDriver* driver = m_pInputManager->GetMouse().GetDriver())
        driver->OnWheel(delta);
}

void CApplication::OnMouseButtonDown(int button)
{
    if (Input::CMouseDriver* driver = m_pInputManager->GetMouse().GetDriver())
        driver->OnButtonDown(button);
}

void CApplication::OnMouseButtonUp(int button)
{
    if (Input::CMouseDriver* driver = m_pInputManager->GetMouse().GetDriver())
        driver->OnButtonUp(button);
}

void CApplication::OnMouseMove(int x, int y)
{
    if (Input::CMouseDriver* driver = m_pInputManager->GetMouse().GetDriver())
        driver->OnMove(x, y);
}

void CApplication::OnTouch(const std::vector<Input::STouch>& touches)
{
    if (Input::CTouchScreenDriver* driver = m_pInputManager->GetTouch().GetDriver())
        driver->SetTouches(touches);
}

void CApplication::OnAccelerometer(float x, float y, float z, int first, int second)
{
    if (Input::CAccelerometerDriver* driver = m_pInputManager->GetAccelerometer().GetDriver())
        driver->OnValues(x, y, z, first, second);
}

// A capture still held when the pointer leaves the window is cancelled.
void CApplication::OnMouseLeave()
{
    if (m_pControlsManager && m_pControlsManager->HasCapture())
        m_pControlsManager->CancelCapture();
}

// Calls nest and only crossings of zero act. For example, from 1, Suspend(false) gives 0 and
// resumes; two Suspend(true) calls then give 2, and only the first of them pauses.
void CApplication::Suspend(bool pause)
{
    const int old = m_nPauseCount;
    m_nPauseCount += pause ? 1 : -1;
    const bool becamePaused = old <= 0 && m_nPauseCount > 0;
    const bool becameResumed = old > 0 && m_nPauseCount <= 0;
    // Both flags are overwritten on each call, so only the latest crossing is kept.
    m_bPausePending = becamePaused;
    m_bResumed = becameResumed;
    if (!becamePaused && !becameResumed)
        return;

    if (becameResumed && m_pSoundDriver)
        m_pSoundDriver->ResumeAll();
    if (m_pGraphics && m_pGraphics->GetParams().m_bFullScreen)
    {
        // In full screen the sound pauses at once; in a window one more frame runs and the next
        // message pump pauses it.
        const bool wasPending = m_bPausePending;
        m_bPausePending = false;
        if (wasPending && m_pSoundDriver)
            m_pSoundDriver->PauseAll();
    }

    // On resume the timer is shifted by the paused span: paused at 5,000,000 µs and resumed at
    // 7,500,000 µs gives a shift of 2,500,000 µs. Without a recorded start nothing is shifted.
    CSystemTimer& timer = CSystemTimer::GetInstance();
    if (becamePaused)
    {
        m_nPauseStartTime = timer.GetMicroseconds();
        m_bPauseStartKnown = true;
    }
    else if (m_bPauseStartKnown)
    {
        timer.Shift(timer.GetMicroseconds() - m_nPauseStartTime);
        m_nPauseStartTime = 0;
        m_bPauseStartKnown = false;
    }
}

int64_t CApplication::GetTimerMicroseconds() const
{
    return CSystemTimer::GetInstance().GetMicroseconds();
}

void CApplication::ShiftTimer(int64_t microseconds)
{
    CSystemTimer::GetInstance().Shift(microseconds);
}

// Clears the activation edges of the last pump and carries out a windowed pause that Suspend
// deferred.
void CApplication::BeginMessagePump()
{
    m_bBecameActive = false;
    m_bBecameInactive = false;
    if (m_bPausePending && m_pSoundDriver)
        m_pSoundDriver->PauseAll();
    m_bPausePending = false;
    m_bResumed = false;
}

// ---------------------------------------------------------------------------------------------
// Start and stop

bool CApplication::CheckSingleInstance()
{
    // The mutex is named after the title, so only instances with the same title collide. The call
    // returns true when the mutex already existed; the handle is kept either way and closed in
    // DestroyServices or the destructor.
    const CString name = m_Title + CString("_GlobalMutex");
    m_hInstanceMutex = CreateMutexA(nullptr, TRUE, name.GetString());
    return GetLastError() == ERROR_ALREADY_EXISTS;
}

CString CApplication::GetCleanTitle() const
{
    CString title = m_Title;
    ReplaceAll(title, ":", " -");
    return title;
}

CString CApplication::GetRegistryPath() const
{
    return CString("Software\\") + m_Company + CString("\\") + GetCleanTitle();
}

// Main runs only after Start succeeds, and Stop runs even when Main threw, because TryCall catches
// the exception.
bool CApplication::Execute()
{
    if (!Start())
        return false;
    TryCall(&CApplication::Main);
    Stop();
    return true;
}

bool CApplication::Start()
{
    // Clears any hard exception left from before. The leak checkpoint is set at the next
    // allocation sequence, so allocations made before Start are not reported.
    CrashReporter::ClearHardException();
    InitCrashReporter();
    if (!m_LogFilePath.IsEmpty())
        CLog::GetInstance().Init(m_LogFilePath.GetString(), m_bAppendLog);
    CMemoryLeakTracker& tracker = GetMemoryLeakTracker();
    tracker.SetCheckpoint(tracker.GetNextSequence());
    // TryCall returns true only when Init threw; the services made so far are then torn down and
    // Fatal reports the message.
    if (!TryCall(&CApplication::Init))
        return true;
    DestroyServices(false);
    Fatal();
    return false;
}

void CApplication::Stop()
{
    // A hard exception, or a message left by Main, goes to Fatal before Done runs; fatalRan keeps
    // a failing Done from reaching Fatal a second time.
    bool fatalRan = false;
    if (CrashReporter::HasHardException() || !m_FatalMessage.IsEmpty())
    {
        DestroyServices(false);
        Fatal();
        fatalRan = true;
    }
    if (TryCall(&CApplication::Done) && !fatalRan)
    {
        DestroyServices(false);
        Fatal();
    }
    // The crash reporter, the leak report and the log close last, so the teardown above is still
    // logged and its leaks counted.
    CrashReporter::Close();
    GetMemoryLeakTracker().ReportLeaks();
    CLog::GetInstance().Close();
}

// Returns true when the call threw; every exception becomes a log line and m_FatalMessage, so none
// leaves the guard. The inner try rethrows particle-library exceptions as CException for the outer
// handler.
bool CApplication::TryCall(void (CApplication::*operation)())
{
    CLog& log = CLog::GetInstance();
    try
    {
        try
        {
            (this->*operation)();
        }
        catch (const ZeltParticles::CZeltException& error)
        {
            // The particle library's exception goes on as an engine exception of the same text
            // (of its class name when it has none, as below).
            if (!error.GetExceptionMessage())
                throw CException(ClassNameOf(typeid(error)) + CString(" (no message)"));
            // The text goes in as a %s argument, so percent signs in it are not read as format.
            throw CException("%s", error.GetExceptionMessage());
        }
    }
    catch (const CException& exception)
    {
        CString message = exception.GetMessage();
        // Most reflection exceptions carry no message; the program must still end through Fatal.
        if (message.IsEmpty())
            message = ClassNameOf(typeid(exception)) + CString(" (no message)");
        log.WriteLine("EXCEPTION FOUND: %s", message.GetString());
        m_FatalMessage = message;
        return true;
    }
    catch (...)
    {
        // Reflection throws a plain int; nothing may escape the guard.
        log.WriteLine("EXCEPTION FOUND: %s", "Unknown exception");
        m_FatalMessage = "Unknown exception";
        return true;
    }
    return false;
}

// A hard exception comes before a message, and with neither Fatal returns and the program goes on.
// Otherwise the active crash reporter reports, or else a message box shows, and the process ends
// with code -1 cast to UINT.
void CApplication::Fatal()
{
    if (CrashReporter::HasHardException())
    {
        if (CrashReporter::IsActive())
            CrashReporter::ReportException();
        else
            MessageBoxA(nullptr, "Fatal exception occurred.", "Application Error", MB_OK | MB_ICONERROR);
    }
    else
    {
        if (m_FatalMessage.IsEmpty())
            return;
        if (CrashReporter::IsActive())
            CrashReporter::ReportException();
        else
            MessageBoxA(nullptr, m_FatalMessage.GetString(), "Application Error", MB_OK | MB_ICONERROR);
    }
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(-1));
}

// With callHook the OnDestroy hook runs first; Start and Stop pass false.
void CApplication::DestroyServices(bool callHook)
{
    CScopedLogSection section("Destroying Standard Application");
    if (callHook)
        OnDestroy();
    if (m_hInstanceMutex)
    {
        CloseHandle(m_hInstanceMutex);
        m_hInstanceMutex = nullptr;
    }
    m_pControlsBuilder.reset();
    if (m_pControlsManager)
    {
        m_pControlsManager->DestroyDesktop();
        m_pControlsManager.reset();
    }
    if (m_pInternet)
    {
        m_pInternet->Cleanup();
        m_pInternet.reset();
    }
    // Place-file emitters are released before the particle system frees its textures and shuts its
    // library down.
    if (m_pParticleSystem)
    {
        ReleasePlaceFileParticles(m_pGraphics.get());
        m_pParticleSystem->DestroyTextures();
        m_pParticleSystem->ShutdownLibrary();
        m_pParticleSystem.reset();
    }
    // Device objects are released here, but the graphics object itself is destroyed only after
    // sound and the input drivers.
    if (m_pGraphics)
        ReleaseGraphicsDeviceObjects();
    // The sound manager is detached only when it uses this application's driver, before that
    // driver is reset.
    if (Sound::ISoundManagerService* manager = GetSoundManager())
    {
        manager->Done();
        if (manager->GetDriver() == m_pSoundDriver.get())
            manager->SetDriver(nullptr);
    }
    if (m_pSoundDriver)
    {
        m_pSoundDriver->Done();
        m_pSoundDriver.reset();
    }
    Input::CInputManager& input = *m_pInputManager;
    // Each input driver is taken from its state before it is deleted, so the input manager no
    // longer refers to it.
    if (Input::CKeyboardDriver* keyboard = input.GetKeyboard().ReleaseDriver())
    {
        keyboard->Release();
        delete keyboard;
    }
    if (Input::CMouseDriver* mouse = input.GetMouse().ReleaseDriver())
    {
        mouse->Release();
        delete mouse;
    }
    if (Input::CAccelerometerDriver* accelerometer = input.GetAccelerometer().ReleaseDriver())
    {
        accelerometer->Done();
        delete accelerometer;
    }
    if (Input::CTouchScreenDriver* touch = input.GetTouch().ReleaseDriver())
    {
        touch->Done();
        delete touch;
    }
    if (m_pGraphics)
    {
        m_pGraphics->Destroy();
        m_pGraphics->UnloadDriver();
        m_pGraphics.reset();
    }
    input.SetWindow(nullptr);
    // Each call raises the display count by one, so this ends once the cursor shows again.
    while (ShowCursor(TRUE) < 0)
    {
    }
    // Lowers the live count once, matching CountCreated.
    if (m_bCounted)
    {
        m_bCounted = false;
        --s_nCreatedApplications;
    }
}

} // namespace Engine
