// The graphics driver choice: the named driver, the order, the video-memory rule, the dialogs
// when nothing starts, and the features after a driver started.
#include "AppTestSupport.h"

#include "engine/core/Exception.h"
#include "platform/windows/Dialogs.h"
#include "platform/windows/Windowing.h"
#include "platform/kernel/Kernel.h"
#include "tests/support/TestFolder.h"
#include "tests/support/WaitFor.h"
#include "tests/support/Xvfb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace AppTest
{
namespace
{

// 1048576 bytes; 16 * MiB is the minimum the tests pass unless a case says otherwise.
constexpr DWORD MiB = 1024 * 1024;

class DriverChoice : public CAppFixture
{
protected:
    DriverChoice() : CAppFixture(false) {}

    void SetUp() override
    {
        CAppFixture::SetUp();
        // No test opens a real window for any of the three fake drivers.
        for (int id : {Engine::GRAPHICS_DRIVER_D3D8, Engine::GRAPHICS_DRIVER_OPENGL, Engine::GRAPHICS_DRIVER_SOFTWARE})
            FakeDriver(id).m_bRealWindow = false;
        // The DirectX libraries of this machine: none unless a test says so.
        Platform::SetLibraryMissing("d3d8.dll", true);
        m_Params.m_nWidth = 800;
        m_Params.m_nHeight = 600;
    }

    // The drivers whose Create ran, in order, from the log.
    std::vector<std::string> CreatedDrivers() const
    {
        std::vector<std::string> drivers;
        for (const std::string& line : m_Log.Lines())
        {
            // 13 is the 5 of "fake " plus the 8 of ": Create", so a longer line has a non-empty
            // name; "fake OpenGL: Create" has 19 characters and gives substr(5, 6), "OpenGL".
            const bool create = line.size() > 13 && line.compare(line.size() - 8, 8, ": Create") == 0;
            if (create && line.compare(0, 5, "fake ") == 0)
                drivers.push_back(line.substr(5, line.size() - 13));
        }
        return drivers;
    }

    // Runs the choice expecting that nothing starts; returns what the dialog wrote.
    std::string ChooseExpectingFailure(const Engine::SGraphicsDriverRecord* driver, DWORD minimum)
    {
        // The dialog text is read back from stderr, so capture starts before the choice runs.
        testing::internal::CaptureStderr();
        try
        {
            m_App.InitGraphicsWindow(driver, m_Params, Engine::GRAPHICS_FEATURES_ALL, minimum);
            // Reached only if the choice returned instead of throwing.
            ADD_FAILURE() << "the choice must throw";
        }
        catch (const Engine::CException& exception)
        {
            EXPECT_STREQ(exception.GetMessage().GetString(), "Unable to init Graphics driver");
        }
        // After the failure no graphics object may be left on the application.
        EXPECT_EQ(m_App.GetGraphics(), nullptr);
        return testing::internal::GetCapturedStderr();
    }

    Tests::CLogCapture m_Log;
    CTestApplication m_App;
    Engine::Graphics::CGraphics::CParams m_Params;
};

TEST_F(DriverChoice, TheFirstDriverThatStartsIsKeptAndTheFailedOnesAreDeleted)
{
    // D3D8 fails at LoadDriver, so it is deleted without Create and OpenGL comes next.
    FakeDriver(Engine::GRAPHICS_DRIVER_D3D8).m_bLoads = false;
    EXPECT_EQ(m_App.InitGraphicsWindow(nullptr, m_Params, Engine::GRAPHICS_FEATURES_ALL, 16 * MiB),
              Engine::GRAPHICS_FEATURES_ALL);
    CFakeGraphics* graphics = LastFakeGraphics();
    ASSERT_EQ(m_App.GetGraphics(), graphics);
    EXPECT_EQ(graphics->m_Name, "OpenGL");
    // The hardware flag and the minimum reach the driver that started, unchanged.
    EXPECT_TRUE(graphics->m_bHardwareGiven);
    EXPECT_EQ(graphics->m_nMinimumGiven, 16 * MiB);
    EXPECT_EQ(graphics->m_Title, "Moravel Test");
    EXPECT_NE(m_App.GetParticleSystem(), nullptr);
    const std::vector<std::string> lines = m_Log.Lines();
    const std::vector<std::string> expected = {
        "CApplication::InitGraphicsDriver(...) : Initializing Graphic Driver 'Direct3D 8'...",
        "fake D3D8: LoadDriver",
        "fake D3D8: deleted",
        "CApplication::InitGraphicsDriver(...) : Initializing Graphic Driver 'OpenGL'...",
        "fake OpenGL: LoadDriver",
        "fake OpenGL: Create",
    };
    // Only the first lines are compared; min keeps the range inside the log when it has fewer
    // lines.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + std::min(lines.size(), expected.size())),
              expected)
        << m_Log.Text();
    // Frees the graphics and services before the fixture ends.
    m_App.DestroyServices(false);
}

TEST_F(DriverChoice, ADriverWhoseCreateFailsIsDestroyedAndUnloadedBeforeTheNext)
{
    FakeDriver(Engine::GRAPHICS_DRIVER_D3D8).m_bCreates = false;
    m_App.SetWindowTitle("Localized Title");
    m_App.InitGraphicsWindow(nullptr, m_Params, Engine::GRAPHICS_FEATURES_ALL, 16 * MiB);
    const std::vector<std::string> lines = m_Log.Lines();
    const std::vector<std::string> d3d8 = {"fake D3D8: LoadDriver", "fake D3D8: Create", "fake D3D8: Destroy",
                                           "fake D3D8: UnloadDriver", "fake D3D8: deleted"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 6), d3d8) << m_Log.Text();
    EXPECT_EQ(LastFakeGraphics()->m_Name, "OpenGL");
    EXPECT_EQ(LastFakeGraphics()->m_Title, "Localized Title");
    m_App.DestroyServices(false);
}

TEST_F(DriverChoice, ANamedDriverIsTriedAloneWithoutTheHardwareFlag)
{
    // The lookup matches "sftw" to the "SFTW" record, so case is ignored.
    const Engine::SGraphicsDriverRecord* software = m_App.FindGraphicsDriver("sftw");
    ASSERT_NE(software, nullptr);
    m_App.InitGraphicsWindow(software, m_Params, Engine::GRAPHICS_FEATURES_ALL, 16 * MiB);
    // A named driver is the only one tried.
    EXPECT_EQ(CreatedDrivers(), std::vector<std::string>{"SFTW"});
    EXPECT_FALSE(LastFakeGraphics()->m_bHardwareGiven);
    m_App.DestroyServices(false);

    // A named Direct3D 8 driver that fails does not fall back.
    Tests::CLogCapture log;
    FakeDriver(Engine::GRAPHICS_DRIVER_D3D8).m_bCreates = false;
    const Engine::SGraphicsDriverRecord* d3d8 = m_App.FindGraphicsDriver("D3D8");
    // The named driver fails and the choice throws without trying OpenGL or SFTW.
    ChooseExpectingFailure(d3d8, 16 * MiB);
    EXPECT_FALSE(log.Contains("fake OpenGL")) << log.Text();
    EXPECT_FALSE(log.Contains("fake SFTW")) << log.Text();
    // A name with no record gives null.
    EXPECT_EQ(m_App.FindGraphicsDriver("Glide"), nullptr);
}

TEST_F(DriverChoice, TheGLDriversLibraryIsLoadedAheadOnlyWhenTheChoiceStartsWithAGLDriver)
{
    // The named driver decides; without one, the first enabled driver of the list.
    EXPECT_TRUE(m_App.StartsGLDriver(m_App.FindGraphicsDriver("D3D8")));
    EXPECT_TRUE(m_App.StartsGLDriver(m_App.FindGraphicsDriver("OpenGL")));
    EXPECT_FALSE(m_App.StartsGLDriver(m_App.FindGraphicsDriver("SFTW")));
    EXPECT_TRUE(m_App.StartsGLDriver(nullptr));
    std::vector<Engine::SGraphicsDriverRecord>& records = m_App.GetGraphicsDrivers();
    for (Engine::SGraphicsDriverRecord& record : records)
        record.m_bEnabled = !record.m_bHardware;
    EXPECT_FALSE(m_App.StartsGLDriver(nullptr));
    for (Engine::SGraphicsDriverRecord& record : records)
        record.m_bEnabled = false;
    EXPECT_FALSE(m_App.StartsGLDriver(nullptr));
    // Leaves every record enabled again.
    for (Engine::SGraphicsDriverRecord& record : records)
        record.m_bEnabled = true;
}

TEST_F(DriverChoice, TooLittleFreeVideoMemorySkipsTheOtherHardwareDriver)
{
    const struct
    {
        const char* m_pName;
        DWORD m_nReported;
        DWORD m_nMinimum;
        std::vector<std::string> m_Tried;
    } cases[] = {
        {"8 MiB free of 16 needed", 8 * MiB, 16 * MiB, {"D3D8", "SFTW"}},
        {"nothing reported", Engine::Graphics::VIDEO_MEMORY_UNKNOWN, 16 * MiB, {"D3D8", "OpenGL"}},
        {"enough free", 32 * MiB, 16 * MiB, {"D3D8", "OpenGL"}},
        {"exactly enough", 16 * MiB, 16 * MiB, {"D3D8", "OpenGL"}},
        {"the rule switched off", 8 * MiB, Engine::NO_VIDEO_MEMORY_RULE, {"D3D8", "OpenGL"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        Tests::CLogCapture log;
        // D3D8 fails its Create and is the one reporting free video memory, so its figure decides
        // whether OpenGL is tried.
        FakeDriver(Engine::GRAPHICS_DRIVER_D3D8).m_bCreates = false;
        FakeDriver(Engine::GRAPHICS_DRIVER_D3D8).m_nFreeVideoMemory = c.m_nReported;
        // A new application per case, so one case's drivers and log lines cannot reach the next.
        CTestApplication application;
        application.InitGraphicsWindow(nullptr, m_Params, Engine::GRAPHICS_FEATURES_ALL, c.m_nMinimum);
        std::vector<std::string> tried;
        for (const std::string& line : log.Lines())
        {
            // The same 13-character parsing as CreatedDrivers, without the "fake " prefix check.
            if (line.size() > 13 && line.compare(line.size() - 8, 8, ": Create") == 0)
                tried.push_back(line.substr(5, line.size() - 13));
        }
        // Only reported memory below the minimum skips OpenGL: unknown, equal or the rule switched
        // off still try it.
        EXPECT_EQ(tried, c.m_Tried) << log.Text();
        application.DestroyServices(false);
    }
}

TEST_F(DriverChoice, WithoutDirect3DEveryDriverFailingShowsTheDirectXDialog)
{
    // Every Create fails, so all three drivers are tried and the choice ends in the dialog.
    for (int id : {Engine::GRAPHICS_DRIVER_D3D8, Engine::GRAPHICS_DRIVER_OPENGL, Engine::GRAPHICS_DRIVER_SOFTWARE})
        FakeDriver(id).m_bCreates = false;
    const std::string shown = ChooseExpectingFailure(nullptr, 16 * MiB);
    // The order in which drivers are tried: D3D8, OpenGL, then SFTW.
    EXPECT_EQ(CreatedDrivers(), (std::vector<std::string>{"D3D8", "OpenGL", "SFTW"}));
    EXPECT_NE(shown.find("DirectX Upgrage: Upgrade DirectX."), std::string::npos) << shown;
}

// A factory that yields no driver object at all.
Engine::Graphics::CGraphics* NoDirect3D(Engine::CWindow*)
{
    return nullptr;
}

void Direct3DCreate8Double()
{
}

TEST_F(DriverChoice, WithDirect3DPresentTheRequirementsDialogIsShown)
{
    // With d3d8.dll present the failure dialog changes from the DirectX one to the requirements
    // one.
    Platform::RegisterLibrary("d3d8.dll", {{"Direct3DCreate8", &Direct3DCreate8Double}});
    Platform::SetLibraryMissing("d3d8.dll", false);
    for (Engine::SGraphicsDriverRecord& record : m_App.GetGraphicsDrivers())
        record.m_pFactory = &NoDirect3D;
    const std::string shown = ChooseExpectingFailure(nullptr, 16 * MiB);
    EXPECT_NE(shown.find("System Requirements: The minimum system requirements"), std::string::npos) << shown;
    // The library must be unloaded again after the choice.
    EXPECT_EQ(Platform::GetLibraryLoadCount("d3d8.dll"), 0);
}

// A stand-in for xdg-open that writes its argument into a file of the current folder.
class DialogAnswers : public DriverChoice
{
protected:
    void SetUp() override
    {
        DriverChoice::SetUp();
        // The script writes its first argument, without a newline, to opened.txt.
        m_Folder.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + (m_Folder / "opened.txt") + "\"\n");
        std::filesystem::permissions(m_Folder / "bin/xdg-open", std::filesystem::perms::owner_all);
        m_pPath = std::make_unique<Tests::CScopedEnvironment>("PATH", (m_Folder / "bin").c_str());
        // Every factory yields nothing, so each test's choice fails and reaches the dialog.
        for (Engine::SGraphicsDriverRecord& record : m_App.GetGraphicsDrivers())
            record.m_pFactory = &NoDirect3D;
    }

    void TearDown() override
    {
        m_pPath.reset();
        DriverChoice::TearDown();
    }

    // What the stand-in opened, waiting for it (it runs on its own, as slowly as the machine lets
    // it); empty when it wrote nothing within the tests' wait limit.
    std::string Opened() const
    {
        std::string opened;
        // Polls until the file has content or the wait limit passes.
        Tests::WaitFor(
            [&]
            {
                opened = Tests::CTestFolder::Read(m_Folder / "opened.txt");
                return !opened.empty();
            });
        return opened;
    }

    // Whether the stand-in was started, however far it got. Opening has started the program before
    // it returned, and the program stays a child of this process until the thread that reaps it has
    // waited for its end, which comes after its file is written: a child running this test's
    // stand-in is looked for first, then the file.
    bool StandInStarted() const
    {
        const std::string standIn = m_Folder / "bin/xdg-open";
        std::error_code error;
        // The error_code form stops the scan instead of throwing when /proc cannot be read.
        for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
             entry.increment(error))
        {
            // A child that has ended shows no command line; its file exists by then.
            if (Tests::ReadProcessStat(entry->path() / "stat").m_nParent == getpid() &&
                Tests::CTestFolder::Read(entry->path() / "cmdline").find(standIn) != std::string::npos)
                return true;
        }
        // No matching child: the file shows whether it ran to its end.
        return std::filesystem::exists(m_Folder / "opened.txt");
    }

    std::unique_ptr<Tests::CScopedEnvironment> m_pPath;
};

TEST_F(DialogAnswers, TheDownloadButtonOpensTheDownloadPage)
{
    // The dialog's answer is fixed before the choice runs; here it is the download button.
    Platform::SetDialogAnswer(1);
    ChooseExpectingFailure(nullptr, 16 * MiB);
    EXPECT_EQ(Opened(), "https://www.microsoft.com/download/details.aspx?id=35");
}

TEST_F(DialogAnswers, TheReadMeButtonOpensTheReadMeOfTheGameFolder)
{
    // d3d8.dll present, so the requirements dialog is shown and its button opens the ReadMe.
    Platform::RegisterLibrary("d3d8.dll", {{"Direct3DCreate8", &Direct3DCreate8Double}});
    Platform::SetLibraryMissing("d3d8.dll", false);
    m_Folder.Write("game/Doc/ReadMe.htm", "<html></html>");
    Platform::SetDialogAnswer(1);
    ChooseExpectingFailure(nullptr, 16 * MiB);
    // The path opened is the ReadMe under the game folder.
    EXPECT_EQ(Opened(), m_Folder / "game/Doc/ReadMe.htm");
}

TEST_F(DialogAnswers, ClosingTheDialogOpensNothing)
{
    Platform::SetDialogAnswer(8);
    ChooseExpectingFailure(nullptr, 16 * MiB);
    // No child is running the script and no opened.txt exists.
    EXPECT_FALSE(StandInStarted());
}

TEST_F(DriverChoice, AMissingFeatureStopsTheStart)
{
    // Particles are turned off, so the particle feature cannot be given.
    m_App.m_bParticles = false;
    // Asking for all features returns the mask without the particle feature.
    EXPECT_EQ(m_App.InitGraphicsWindow(nullptr, m_Params, Engine::GRAPHICS_FEATURES_ALL, 16 * MiB),
              Engine::GRAPHICS_FEATURE_RENDER_QUEUE | Engine::GRAPHICS_FEATURE_LINE_BATCH);
    // Asking only for the line batch, which is there, returns it alone.
    EXPECT_EQ(m_App.InitGraphicsWindow(nullptr, m_Params, Engine::GRAPHICS_FEATURE_LINE_BATCH, 16 * MiB),
              Engine::GRAPHICS_FEATURE_LINE_BATCH);
    m_App.DestroyServices(false);

    // The start looks for a screen before it creates the graphics: on an X server of its own the
    // test reaches the missing feature whatever the environment and the tests before it left.
    Tests::CXvfb server;
    // Shut down first so the user interface starts again on the new server's display.
    Platform::ShutdownUserInterface();
    {
        Tests::CScopedEnvironment display("DISPLAY", server.Display().c_str());
        Tests::CScopedEnvironment video("SDL_VIDEODRIVER", "x11");
        CTestApplication application;
        application.m_bParticles = false;
        try
        {
            application.Init();
            ADD_FAILURE() << "Init must throw";
        }
        catch (const Engine::CException& exception)
        {
            // Init turns the missing feature into this message.
            EXPECT_STREQ(exception.GetMessage().GetString(), "Unable to Init Graphics Window");
        }
        application.DestroyServices(false);
        // Shut down again before the scoped settings and the server go away.
        Platform::ShutdownUserInterface();
    }
}

} // namespace
} // namespace AppTest
