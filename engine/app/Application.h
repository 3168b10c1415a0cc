#pragma once
// The application framework (engine/app): the application object that owns every service of one
// run and the three phases of that run. Start opens the crash reporter and the log and runs Init
// under an exception guard; Main runs the frame loop until the window asks to quit; Stop runs Done
// and closes everything. Any engine exception in these phases ends in Fatal: the message box (or
// crash report) and the end of the process with exit code -1.
//
// CApplication (this header) holds the services and the window-side slots; CStdApplication
// (StdApplication.h) adds start-up, services, the fixed-tick frame loop, the driver choice and the
// locale; CStdGameApplication (StdGameApplication.h) is the games' base. The entry point is
// ApplicationMain (ApplicationMain.h). Services of later subsystems (sound manager, controls,
// particles, locale, object managers) are reached through ApplicationServices.h.
//
// Depends on the engine core, the graphics layer (which reaches the application only through
// IApplicationEvents, implemented here) and the platform. Main thread only.
//
// Front door of engine/app. Uses every engine folder below it and the platform. Used by game/ (the
// executable, the field and the screens). Start reading here, then StdApplication.h and
// FrameLoop.cpp.

#include "engine/app/ApplicationServices.h"
#include "engine/app/DelayedLoaders.h"
#include "engine/app/InputManager.h"
#include "engine/controls/InputSource.h"
#include "engine/core/String.h"
#include "engine/graphics/ApplicationEvents.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Window.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Engine
{

class CXMLElement;
class CInternet;

namespace Graphics
{
class CBitmap;
class CSprite;
}

namespace Sound
{
class CSoundDriver;
}

// Makes a graphics driver's object on the application's window record.
typedef Graphics::CGraphics* (*GraphicsDriverFactory)(CWindow* window);

// One graphics driver the application may start.
struct SGraphicsDriverRecord
{
    int m_nId = 0;
    CString m_Name;
    CString m_LongName;
    GraphicsDriverFactory m_pFactory = nullptr;
    bool m_bHardware = false;
    bool m_bEnabled = true;
};

// Driver ids, in the order the application tries them.
enum EGraphicsDriverId
{
    GRAPHICS_DRIVER_D3D8 = 3,
    GRAPHICS_DRIVER_OPENGL = 1,
    GRAPHICS_DRIVER_SOFTWARE = 4,
};

// The factory of a driver id for the applications constructed afterwards; each driver's library
// registers its own. A record without a factory fails to start.
void SetGraphicsDriverFactory(int id, GraphicsDriverFactory factory);
GraphicsDriverFactory GetGraphicsDriverFactory(int id);

// Features of InitGraphicsWindow.
enum EGraphicsFeature
{
    GRAPHICS_FEATURE_PARTICLES = 0x1,
    GRAPHICS_FEATURE_RENDER_QUEUE = 0x2,
    GRAPHICS_FEATURE_LINE_BATCH = 0x4,
    GRAPHICS_FEATURES_ALL = 0x7,
};

// The free video memory value that switches the video-memory rule off.
constexpr DWORD NO_VIDEO_MEMORY_RULE = 0xFFFFFFFF;

// Replaces every occurrence of `from` in `text` by `to`.
void ReplaceAll(CString& text, const char* from, const char* to);

class CApplication : public Graphics::IApplicationEvents, public Controls::IControlsInputSource
{
public:
    // The start-up settings of "Settings.xml"; -1 (and no driver) where the file sets nothing.
    class CSettings
    {
    public:
        virtual ~CSettings() = default;

        int m_nFullScreen = -1;
        int m_nBpp32 = -1;
        int m_nMinFps = -1;
        int m_nMaxFps = -1;
        const SGraphicsDriverRecord* m_pDriver = nullptr;
        double m_fTimerMultiplier = 1.0;
        int m_nVSynch = -1;
        int m_nWindowWidth = -1;
        int m_nWindowHeight = -1;
        int m_nFullScreenTopmost = -1;
    };

    CApplication();
    ~CApplication() override;
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    // ---------------------------------------------------------------------------------------
    // Operations, in slot order.

    virtual void Init() = 0;
    virtual void Main() = 0;
    virtual void Done() = 0;
    virtual void Frame() {}
    // Pumps the window's messages and runs a frame after each pump until the pump reports quit,
    // or a pump inside a frame did (NoteQuit).
    virtual void Run();
    // Records the activation edges; when active, the mouse is polled once.
    void OnActivate(bool active) override;
    // Queue a keyboard event and tell the keyboard driver.
    void OnKeyDown(int key) override;
    void OnKeyUp(int key) override;
    void OnChar(char16_t character) override;
    // Passed to the mouse driver when there is one.
    void OnMouseWheel(int delta) override;
    void OnMouseButtonDown(int button) override;
    void OnMouseButtonUp(int button) override;
    void OnMouseMove(int x, int y) override;
    virtual void OnTouch(const std::vector<Input::STouch>& touches);
    virtual void OnAccelerometer(float x, float y, float z, int first, int second);
    void DrawProgress(int, int) override {}
    void OnGraphicsRestore() override {}
    bool OnGraphicsCreate() override { return true; }
    void OnGraphicsWindowCreated() override {}
    void ChooseVideoMode(Graphics::CGraphics::CParams&) override {}
    // False stops the start.
    virtual bool OnCreated() { return true; }
    void OnGraphicsDestroy() override {}
    virtual void OnDestroy() {}
    // Pause (true) or resume (false), counted.
    void Suspend(bool pause) override;
    void RequestFullscreenToggle() override {}
    virtual void ReadSettings(CSettings&, const CXMLElement&) {}
    // A control holding the mouse capture loses it, cancelled.
    void OnMouseLeave() override;
    void OnMouseEnter() override {}
    // Creates the mutex Title + "_GlobalMutex"; true when another instance holds it.
    virtual bool CheckSingleInstance();
    virtual void GetConfigFileName(CString& name) { name.Empty(); }
    // Start, Main under the guard, Stop. False when the start failed.
    virtual bool Execute();

    // ---------------------------------------------------------------------------------------
    // What the graphics layer reads of the application.

    bool IsActive() const override { return m_bActive; }
    void BeginMessagePump() override;
    bool IsPausePending() const override { return m_bPausePending; }
    int GetUseSystemCursor() const override { return m_nUseSystemCursor; }
    int GetScreenRotation() const override { return 0; }
    // The system timer (SystemTimer.h).
    int64_t GetTimerMicroseconds() const override;
    void ShiftTimer(int64_t microseconds) override;

    // ---------------------------------------------------------------------------------------
    // Start and stop (Application.cpp).

    // Crash reporter, log, memory checkpoint, then Init under the guard. False (after the services
    // are gone) when Init failed and Fatal returned.
    bool Start();
    // Fatal on a recorded error, then Done under the guard, the crash reporter's end, the leak
    // report and the log's end.
    void Stop();
    // Runs the operation and catches what it throws: an engine exception (the particle library's
    // too, turned into one) is logged as "EXCEPTION FOUND: %s" and recorded as the fatal message
    // (its class name when its message is empty); anything else is logged as "Unknown exception"
    // and recorded likewise. True when something was caught.
    bool TryCall(void (CApplication::*operation)());
    // Ends the process with exit code -1 after the crash report or the message box "Application
    // Error"; returns only when there is neither a hard exception nor a fatal message.
    void Fatal();
    // Takes every service down in its fixed order; `callHook` runs OnDestroy first.
    void DestroyServices(bool callHook);

    // The shared data folder ("" when the game folder is used) and the crash reporter, with the
    // log path (CrashReporter.cpp).
    void InitDataFolder();
    void InitCrashReporter();
    // "Software\<Company>\<clean title>".
    CString GetRegistryPath() const;
    // Title with every ":" written " -".
    CString GetCleanTitle() const;

    // ---------------------------------------------------------------------------------------
    // Graphics driver choice (GraphicsDriverChoice.cpp).

    // Starts the named driver, or the first of the list that starts; then the asked features.
    // Throws Engine::CException "Unable to init Graphics driver" after the DirectX dialog when
    // none starts. The features done.
    int InitGraphicsWindow(const SGraphicsDriverRecord* driver, const Graphics::CGraphics::CParams& params,
                           int features, DWORD minimumFreeVideoMemory);
    bool InitGraphicsDriver(const SGraphicsDriverRecord& record, const Graphics::CGraphics::CParams& params,
                            const char* title, DWORD minimumFreeVideoMemory, bool hardware,
                            Graphics::SVideoMemory& videoMemory);
    // Whether InitGraphicsWindow with `driver` starts a driver over GL first: the named one is a
    // hardware driver (Direct3D 8 and OpenGL draw through GL), or none is named and the first
    // enabled driver of the list is one.
    bool StartsGLDriver(const SGraphicsDriverRecord* driver) const;
    // Dialog 202 when Direct3D 8 exists (the machine is below the requirements), else 201.
    void ShowDirectXMissingDialog();
    std::vector<SGraphicsDriverRecord>& GetGraphicsDrivers() { return m_GraphicsDrivers; }
    // The record whose short name equals `name` ignoring case, or null.
    const SGraphicsDriverRecord* FindGraphicsDriver(const char* name) const;

    // ---------------------------------------------------------------------------------------
    // Reports, clipboard and wallpaper.

    // The live objects of the object managers, the video memory and the device objects.
    void ReportResources();
    void SetClipboardText(const CWideString& text) override;
    CWideString GetClipboardText() override;

    // ---------------------------------------------------------------------------------------
    // The controls' view of the input manager (ControlsAccess.cpp).

    const BYTE* GetKeyTable() override;
    int GetKeyRecordCount() override;
    Controls::SKeyRecord GetKeyRecord(int index) override;
    void ClearKeyRecords() override;
    bool IsMouseButtonDown(int button) override;
    bool WasMouseButtonDown(int button) override;
    void GetMousePosition(int& x, int& y) override;
    void GetMouseMovement(int& dx, int& dy) override;
    // Writes the bitmap (resampled to the desktop when stretching) as a BMP into the user's
    // temporary folder and sets it as the desktop wallpaper. True when both steps succeed.
    bool SetWallpaper(Graphics::CBitmap& bitmap, const char* name, bool stretch);
    // Renders the frame of the sprite's animation into a new 32-bit bitmap and sets it as the
    // wallpaper, stretched to the desktop. False when the sprite has no animation or the frame
    // cannot be rendered, and as SetWallpaper.
    bool SetWallpaperFromSprite(Graphics::CSprite* sprite, int frame, const char* name);

    // ---------------------------------------------------------------------------------------
    // Services of later subsystems and the hooks that make them (none for a subsystem not built yet).

    // The particle system on the graphics object, its library already attached to the adapter
    // (the library's vertex buffer made). Throws the library's exception when the driver gives no
    // vertex buffer.
    virtual Particles::IParticleSystemService* CreateParticleSystem(Graphics::CGraphics& graphics);
    // The render queue's vertex buffer and command arrays (GraphicsDriverChoice.cpp); false when
    // the driver makes no vertex buffer.
    virtual bool CreateRenderQueueObjects();
    // The line batch's vertex buffer and vertex array (GraphicsDriverChoice.cpp); false when the
    // driver makes no vertex buffer.
    virtual bool CreateLineBatchObjects();
    // Releases the render queue's buffer and commands (and the line batch's buffers).
    virtual void ReleaseGraphicsDeviceObjects();
    // The process-wide sound manager (not owned).
    virtual Sound::ISoundManagerService* GetSoundManager() { return nullptr; }
    // The graphics object's managers (those that exist), valid while it lives.
    virtual SGraphicsObjectManagers GetGraphicsObjectManagers() { return m_GraphicsManagers.Get(m_pGraphics.get()); }

    // ---------------------------------------------------------------------------------------
    // Plain state.

    const CString& GetTitle() const { return m_Title; }
    void SetTitle(const char* title) { m_Title = title; }
    const CString& GetCompany() const { return m_Company; }
    void SetCompany(const char* company) { m_Company = company; }
    const CString& GetWindowTitle() const { return m_WindowTitle; }
    void SetWindowTitle(const char* title) { m_WindowTitle = title; }
    const CString& GetDataFolder() const { return m_DataFolder; }
    const CString& GetLogFilePath() const { return m_LogFilePath; }
    const CString& GetCommandLine() const { return m_CommandLine; }
    void SetCommandLine(const char* commandLine) { m_CommandLine = commandLine; }
    const CString& GetFatalMessage() const { return m_FatalMessage; }
    void SetLogNameSuffix(const char* suffix) { m_LogNameSuffix = suffix; }
    void SetAppendLog(bool append) { m_bAppendLog = append; }
    void SetUseSharedDataFolder(bool shared) { m_bUseSharedData = shared; }
    void SetModeAdjust(bool adjust) { m_bModeAdjust = adjust; }
    int64_t GetAvailablePhysicalMemory() const { return m_nAvailablePhysicalMemory; }
    void SetAvailablePhysicalMemory(int64_t bytes) { m_nAvailablePhysicalMemory = bytes; }
    Input::CInputManager& GetInputManager() { return *m_pInputManager; }
    Graphics::CGraphics* GetGraphics() const { return m_pGraphics.get(); }
    CWindow& GetWindow() { return m_Window; }
    Sound::CSoundDriver* GetSoundDriver() const { return m_pSoundDriver.get(); }
    Controls::IControlsManagerService* GetControlsManager() const { return m_pControlsManager.get(); }
    Controls::IControlsBuilderService* GetControlsBuilder() const { return m_pControlsBuilder.get(); }
    Particles::IParticleSystemService* GetParticleSystem() const { return m_pParticleSystem.get(); }
    bool HasInternet() const { return m_pInternet != nullptr; }
    int GetServicesMask() const { return m_nServicesMask; }
    int GetPauseCount() const { return m_nPauseCount; }
    bool IsPaused() const { return m_nPauseCount > 0; }
    bool HasBecomeActive() const { return m_bBecameActive; }
    bool HasBecomeInactive() const { return m_bBecameInactive; }
    bool HasResumed() const { return m_bResumed; }
    HANDLE GetInstanceMutex() const { return m_hInstanceMutex; }

    // Applications whose services are up, process-wide.
    static int GetCreatedApplicationCount();

protected:
    // Counts this application as created (OnCreate) or gone (DestroyServices).
    void CountCreated();

    CString m_Title;
    CString m_LogNameSuffix;
    CString m_Company;
    CString m_WindowTitle;
    bool m_bAppendLog;
    bool m_bUseSharedData;
    int64_t m_nAvailablePhysicalMemory;
    std::unique_ptr<Input::CInputManager> m_pInputManager;
    std::vector<SGraphicsDriverRecord> m_GraphicsDrivers;
    std::unique_ptr<Sound::CSoundDriver> m_pSoundDriver;
    bool m_bActive;
    bool m_bBecameActive;
    bool m_bBecameInactive;
    bool m_bModeAdjust;
    int m_nPauseCount;
    bool m_bPausePending;
    bool m_bResumed;
    // A pump inside a frame (the frame cap's wait) reported quit; Run ends after that frame.
    bool m_bQuitPumped;
    int m_nUseSystemCursor;
    CString m_DataFolder;
    int64_t m_nPauseStartTime;
    // A pause time is remembered (a pause may begin while the timer reads 0).
    bool m_bPauseStartKnown;
    int m_nServicesMask;
    HANDLE m_hInstanceMutex;
    CString m_FatalMessage;
    CString m_LogFilePath;
    // The window record the graphics object draws into; it carries this application.
    CWindow m_Window;
    HCURSOR m_hDefaultCursor;
    std::unique_ptr<Particles::IParticleSystemService> m_pParticleSystem;
    std::unique_ptr<Graphics::CGraphics> m_pGraphics;
    CGraphicsManagerServices m_GraphicsManagers;
    std::unique_ptr<CInternet> m_pInternet;
    std::unique_ptr<Controls::IControlsManagerService> m_pControlsManager;
    std::unique_ptr<Controls::IControlsBuilderService> m_pControlsBuilder;
    CString m_CommandLine;
    bool m_bCounted;
};

} // namespace Engine
