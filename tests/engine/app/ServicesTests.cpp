// The services of the standard application: what OnCreate starts for a mask, its fall-backs and
// failures, and the order in which DestroyServices takes everything down.
#include "AppTestSupport.h"

#include "engine/app/CallbackInputDrivers.h"
#include "engine/app/DirectInputDrivers.h"
#include "engine/app/DirectXDrivers.h"
#include "engine/sound/SoundDriverNoSound.h"
#include "engine/core/Exception.h"
#include "platform/directx/DirectInput.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Sockets.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace AppTest
{
namespace
{

class Services : public CAppFixture
{
protected:
    explicit Services(bool video = false) : CAppFixture(video) {}

    // Each of the three fake graphics drivers opens a real window only when the fixture was built
    // with video, so by default no window handle exists and input devices that need one must fall
    // back.
    void SetUp() override
    {
        CAppFixture::SetUp();
        for (int id : {Engine::GRAPHICS_DRIVER_D3D8, Engine::GRAPHICS_DRIVER_OPENGL, Engine::GRAPHICS_DRIVER_SOFTWARE})
            FakeDriver(id).m_bRealWindow = m_bVideo;
    }

    // Starts the application; the exception text when the start failed, else empty.
    static std::string InitFailure(CTestApplication& application)
    {
        // Any failure of the start reaches the test as an Engine::CException.
        try
        {
            application.Init();
        }
        catch (const Engine::CException& exception)
        {
            // The services that did start are taken down before returning, so a failed start
            // leaves nothing behind for the next case in a loop.
            application.DestroyServices(false);
            return exception.GetMessage().GetString();
        }
        // An empty string means the start succeeded, which is why the tests assert equality with
        // "".
        return "";
    }

    // The log lines from `first` on that one of the prefixes starts.
    static std::vector<std::string> Filter(const std::vector<std::string>& lines,
                                           std::initializer_list<const char*> prefixes)
    {
        std::vector<std::string> result;
        for (const std::string& line : lines)
        {
            // Leading spaces are stripped and the stripped text is kept, so an indented "
            // [Initializing Keyboard begin]" matches the unindented expected line; for an
            // all-space line find_first_not_of gives npos, and the min with size turns that into
            // substr(size), an empty string, instead of an out-of-range throw.
            std::string text = line.substr(std::min(line.find_first_not_of(' '), line.size()));
            for (const char* prefix : prefixes)
            {
                // A prefix test: "game: " keeps "game: OnStarted" but not "gameplay".
                if (text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0)
                {
                    result.push_back(text);
                    // Stop at the first matching prefix so a line that several prefixes match is
                    // kept once.
                    break;
                }
            }
        }
        return result;
    }
};

TEST_F(Services, TheStandardStartRunsEveryServiceInOrder)
{
    // The capture is made before the application so every line of the start is recorded.
    Tests::CLogCapture log;
    CTestApplication application;
    ASSERT_EQ(InitFailure(application), "");
    EXPECT_EQ(application.GetServicesMask(), Engine::STANDARD_SERVICES);
    EXPECT_TRUE(application.IsRunning());
    EXPECT_EQ(application.GetUseSystemCursorValue(), 1);
    // The count is 1 while the application lives and drops to 0 once Done has run.
    EXPECT_EQ(Engine::CApplication::GetCreatedApplicationCount(), 1);
    Engine::Input::CInputManager& input = application.GetInputManager();
    // No real window is open in this fixture, so keyboard and mouse end on the callback drivers,
    // as in the fall-back case further down.
    EXPECT_NE(dynamic_cast<Engine::Input::Drivers::Callback::CKeyboard*>(input.GetKeyboard().GetDriver()), nullptr);
    EXPECT_NE(dynamic_cast<Engine::Input::Drivers::Callback::CMouse*>(input.GetMouse().GetDriver()), nullptr);
    EXPECT_NE(input.GetTouch().GetDriver(), nullptr);
    EXPECT_NE(dynamic_cast<Engine::Input::Drivers::CAccelerometerDriver_NoAccelerometer*>(
                  input.GetAccelerometer().GetDriver()),
              nullptr);
    EXPECT_NE(dynamic_cast<CSoundDriverDouble*>(application.GetSoundDriver()), nullptr);
    // The sound manager holds the very driver the application made.
    EXPECT_EQ(application.m_Sound.m_pDriver, application.GetSoundDriver());
    EXPECT_TRUE(application.HasInternet());
    EXPECT_TRUE(input.GetMouse().GetClamp());
    EXPECT_EQ(input.GetMouse().GetScreenWidth(), 800);

    // Only the section markers and one tell-tale line per service are kept, so the order check
    // ignores all other log output.
    const std::vector<std::string> sections =
        Filter(log.Lines(), {"[Initializing", "DirectSound double: Init", "sound manager: Init", "WSAStartup",
                             "controls manager: Create", "game: "});
    // Keyboard, mouse, touch, accelerometer, sound, internet, controls and controls builder start
    // in that order, and the game callbacks come only after the standard section has closed.
    const std::vector<std::string> expected = {
        "[Initializing Standard Application begin]",
        "[Initializing Keyboard begin]",
        "[Initializing Keyboard end]",
        "[Initializing Mouse begin]",
        "[Initializing Mouse end]",
        "[Initializing Touch Screen begin]",
        "[Initializing Touch Screen end]",
        "[Initializing Accelerometer begin]",
        "[Initializing Accelerometer end]",
        "[Initializing Sound begin]",
        "DirectSound double: Init(window, 44100, 0)",
        "sound manager: Init",
        "[Initializing Sound end]",
        "[Initializing Internet begin]",
        "WSAStartup(...) : OK",
        "[Initializing Internet end]",
        "[Initializing Controls begin]",
        "controls manager: Create",
        "[Initializing Controls end]",
        "[Initializing Controls Builder begin]",
        "[Initializing Controls Builder end]",
        "[Initializing Standard Application end]",
        "game: OnCreateGame",
        "game: OnStarted",
    };
    EXPECT_EQ(sections, expected) << log.Text();
    application.Done();
    EXPECT_EQ(Engine::CApplication::GetCreatedApplicationCount(), 0);
}

TEST_F(Services, DestroyServicesHasItsOwnFixedOrder)
{
    CTestApplication application;
    ASSERT_EQ(InitFailure(application), "");
    ASSERT_FALSE(application.CheckSingleInstance());
    // The capture starts after Init so that only take-down lines are filtered.
    Tests::CLogCapture log;
    application.Done();
    const std::vector<std::string> lines = Filter(
        log.Lines(), {"[Destroying", "game:", "controls", "particle", "graphics:", "sound manager", "DirectSound",
                      "fake "});
    // The take-down is not the start reversed: the game hears OnDestroyGame first, the controls go
    // before the particle system and the graphics device objects, and sound, though started before
    // the controls, is shut down after them, manager before driver, with the graphics driver last.
    const std::vector<std::string> expected = {
        "[Destroying Standard Application begin]",
        "game: OnDestroyGame",
        "controls builder: deleted",
        "controls manager: DestroyDesktop",
        "controls manager: deleted",
        "particle system: DestroyTextures",
        "particle system: ShutdownLibrary",
        "particle system: deleted",
        "graphics: ReleaseDeviceObjects",
        "sound manager: Done",
        "DirectSound double: Done",
        "DirectSound double: deleted",
        "fake D3D8: Destroy",
        "fake D3D8: UnloadDriver",
        "fake D3D8: deleted",
        "[Destroying Standard Application end]",
    };
    EXPECT_EQ(lines, expected) << log.Text();
    EXPECT_EQ(application.GetInstanceMutex(), nullptr);
    EXPECT_EQ(application.GetGraphics(), nullptr);
    EXPECT_FALSE(application.HasInternet());
    // The sockets were cleaned up: nothing is left to clean.
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    // The sound manager drops its pointer once its driver is deleted.
    EXPECT_EQ(application.m_Sound.m_pDriver, nullptr);
    // The keyboard driver is detached from the input manager.
    EXPECT_EQ(application.GetInputManager().GetKeyboard().GetDriver(), nullptr);
    EXPECT_FALSE(application.IsRunning());
}

TEST_F(Services, WithoutDirectSoundTheSilentDriverTakesItsPlace)
{
    const struct
    {
        const char* m_pName;
        bool m_bHasDirectSound;
        bool m_bStarts;
    } cases[] = {{"DirectSound fails", true, false}, {"no DirectSound", false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        CTestApplication application;
        application.m_bHasDirectSound = c.m_bHasDirectSound;
        application.m_bDirectSoundStarts = c.m_bStarts;
        // A sound failure of this kind does not fail the start.
        ASSERT_EQ(InitFailure(application), "");
        EXPECT_NE(dynamic_cast<Engine::Sound::SoundDriver_NoSound::CSoundDriver_NoSound*>(application.GetSoundDriver()),
                  nullptr);
        // The sound bit stays in the mask even though the driver is the silent one.
        EXPECT_TRUE(application.GetServicesMask() & Engine::SERVICE_SOUND);
        // Pauses and resumes reach it without effect.
        application.Suspend(true);
        application.Suspend(false);
        application.Done();
    }
}

TEST_F(Services, AServiceThatFailsStopsTheStart)
{
    const struct
    {
        const char* m_pName;
        std::function<void(CTestApplication&)> m_Break;
        const char* m_pFailure;
        // A null m_pLogged means the case checks no log line.
        const char* m_pLogged;
    } cases[] = {
        {"sockets", [](CTestApplication&) { Platform::SetSocketStartupFails(true); }, "Unable to Init Application",
         "WSAStartup(...) : ERROR"},
        {"controls", [](CTestApplication& a) { a.m_bControlsCreate = false; }, "Unable to Init Application", nullptr},
        {"no controls builder", [](CTestApplication& a) { a.m_bHasBuilder = false; }, "Unable to Init Application",
         nullptr},
        {"sound manager", [](CTestApplication& a) { a.m_Sound.m_bInitResult = false; }, "Unable to Init Application",
         nullptr},
        {"OnCreated", [](CTestApplication& a) { a.m_bOnCreatedResult = false; },
         "Engine::CApplication::OnCreate() : FAILED", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        Tests::CLogCapture log;
        CTestApplication application;
        // The breakage is applied before Init, so the failing service is met during the start.
        c.m_Break(application);
        // Every case but OnCreated fails with the generic start message; a false OnCreated gives
        // the OnCreate failure text instead.
        EXPECT_EQ(InitFailure(application), c.m_pFailure);
        if (c.m_pLogged)
        {
            EXPECT_TRUE(log.Contains(c.m_pLogged)) << log.Text();
        }
        // The manager never keeps a driver that is gone.
        EXPECT_EQ(application.m_Sound.m_pDriver, nullptr);
        // The socket failure is a process-wide switch, so it is turned off after each case to keep
        // later cases and tests unaffected.
        Platform::SetSocketStartupFails(false);
    }
}

TEST_F(Services, TheMaskSelectsTheServicesAndPassesItsOptionBitsOn)
{
    CTestApplication application;
    // Only the mouse is asked for, plus option bits, and OnCreate returns the mask as given.
    const int mask = Engine::SERVICE_MOUSE | Engine::SERVICE_MOUSE_MESSAGES | Engine::SERVICE_CURSOR_UNCLAMPED |
                     Engine::SERVICE_PASS_THROUGH;
    EXPECT_EQ(application.OnCreate(mask), mask);
    Engine::Input::CInputManager& input = application.GetInputManager();
    // SERVICE_CURSOR_UNCLAMPED turns the mouse clamp off.
    EXPECT_FALSE(input.GetMouse().GetClamp());
    // Services outside the mask stay absent: no keyboard driver, no sound driver, no internet.
    EXPECT_EQ(input.GetKeyboard().GetDriver(), nullptr);
    EXPECT_EQ(application.GetSoundDriver(), nullptr);
    EXPECT_FALSE(application.HasInternet());
    application.DestroyServices(true);
}

TEST_F(Services, WithoutDirectInputTheWindowMessageDriversAreUsed)
{
    Tests::CLogCapture log;
    // The library is marked missing before the application exists, so the first attempt to load
    // DirectInput fails.
    Platform::SetLibraryMissing("dinput.dll", true);
    CTestApplication application;
    const int mask = Engine::SERVICE_KEYBOARD | Engine::SERVICE_MOUSE | Engine::SERVICE_KEYBOARD_EXCLUSIVE;
    // The exclusive-keyboard option bit does not stop the fall-back, and the whole mask is still
    // returned.
    EXPECT_EQ(application.OnCreate(mask), mask);
    Engine::Input::CInputManager& input = application.GetInputManager();
    EXPECT_NE(dynamic_cast<Engine::Input::Drivers::Callback::CKeyboard*>(input.GetKeyboard().GetDriver()), nullptr);
    EXPECT_NE(dynamic_cast<Engine::Input::Drivers::Callback::CMouse*>(input.GetMouse().GetDriver()), nullptr);
    EXPECT_TRUE(log.Contains("LoadLibrary(\"dinput.dll\") : FAILED")) << log.Text();
    application.DestroyServices(true);
}

TEST_F(Services, ADirectInputDeviceWithoutAWindowFallsBackAndGivesItsReferenceBack)
{
    Tests::CLogCapture log;
    CTestApplication application;
    EXPECT_EQ(application.OnCreate(Engine::SERVICE_KEYBOARD), Engine::SERVICE_KEYBOARD);
    EXPECT_NE(dynamic_cast<Engine::Input::Drivers::Callback::CKeyboard*>(
                  application.GetInputManager().GetKeyboard().GetDriver()),
              nullptr);
    // The DirectInput device itself is created; it is the cooperative level that fails for want of
    // a window handle, and the driver then falls back to the callback one.
    EXPECT_TRUE(log.Contains("CreateDevice(GUID_SysKeyboard,...) : S_OK")) << log.Text();
    EXPECT_TRUE(log.Contains("SetCooperativeLevel(...) : E_HANDLE")) << log.Text();
    // The fall-back gives its DirectInput reference back, leaving the count at zero.
    EXPECT_EQ(Engine::CDirectXDrivers::GetDirectInputReferences(), 0);
    application.DestroyServices(true);
}

class ServicesWithWindow : public Services
{
protected:
    // With video the fake drivers open real windows, giving DirectInput a handle to bind to.
    ServicesWithWindow() : Services(true) {}
};

TEST_F(ServicesWithWindow, DirectInputDriversStartOnTheGameWindowAndReleaseTheirReferences)
{
    Tests::CLogCapture log;
    CTestApplication application;
    Engine::Graphics::CGraphics::CParams params;
    params.m_nWidth = 320;
    params.m_nHeight = 240;
    // The graphics window has to exist before OnCreate, since the DirectInput devices are set up
    // on its handle.
    application.InitGraphicsWindow(nullptr, params, Engine::GRAPHICS_FEATURES_ALL, Engine::NO_VIDEO_MEMORY_RULE);
    ASSERT_NE(application.GetWindow().GetHandle(), nullptr);
    const int mask = Engine::SERVICE_KEYBOARD | Engine::SERVICE_MOUSE | Engine::SERVICE_MOUSE_EXCLUSIVE;
    EXPECT_EQ(application.OnCreate(mask), mask);
    Engine::Input::CInputManager& input = application.GetInputManager();
    EXPECT_NE(dynamic_cast<Engine::Input::Drivers::DirectInput::CKeyboard*>(input.GetKeyboard().GetDriver()), nullptr);
    EXPECT_NE(dynamic_cast<Engine::Input::Drivers::DirectInput::CMouse*>(input.GetMouse().GetDriver()), nullptr);
    EXPECT_TRUE(log.Contains("DirectInputCreate(...) : S_OK")) << log.Text();
    EXPECT_TRUE(log.Contains("CreateDevice(GUID_SysMouse,...) : S_OK")) << log.Text();
    // Two references are held while both keyboard and mouse run on DirectInput.
    EXPECT_EQ(Engine::CDirectXDrivers::GetDirectInputReferences(), 2);
    application.DestroyServices(true);
    // After the take-down the references, the library loads and the DirectInput objects are all
    // back at zero.
    EXPECT_EQ(Engine::CDirectXDrivers::GetDirectInputReferences(), 0);
    EXPECT_EQ(Platform::GetLibraryLoadCount("dinput.dll"), 0);
    EXPECT_EQ(Platform::GetDirectInputObjectCount(), 0);
}

} // namespace
} // namespace AppTest
