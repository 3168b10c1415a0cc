// Entry, start and stop: the single-instance guard, the fatal path, the exception guard, the data
// folder and log path, the registry value and the crash-reporting library.
#include "AppTestSupport.h"

#include "engine/app/ApplicationMain.h"
#include "engine/app/CrashReporter.h"
#include "engine/reflection/Exceptions.h"
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Registry.h"
#include "platform/windows/Windowing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace AppTest
{
namespace
{

// Fixture for the entry, start and stop tests; each test gets its own m_Folder and runs the code
// that may end the process through RunInChild.
class StartStop : public CAppFixture
{
protected:
    StartStop() : CAppFixture(false) {}
};

// The application the entry point makes in the children below.
std::string s_Title;
// Settings that MakeApplication copies into each new application: the file whose existence shows a
// start got through, and the replacement for Init (null keeps the real one). Tests set them before
// a child runs.
std::string s_Marker;
std::function<void()> s_Init;

// Factory handed to ApplicationMain and used by ExecuteInChild. Each call returns a new
// application that the caller owns, with the current globals copied in, so changing a global later
// does not reach an application already made. m_bCanStart starts false; ExecuteInChild sets it to
// true itself.
Engine::CStdApplication* MakeApplication()
{
    CTestApplication* application = new CTestApplication();
    application->SetTitle(s_Title.c_str());
    application->m_CanStartMarker = s_Marker;
    application->m_bCanStart = false;
    application->m_InitOverride = s_Init;
    return application;
}

// Reads the string value "StartupPath" of the test application's key; empty when missing.
std::string ReadStartupPath(const char* keyPath)
{
    // A key that cannot be opened gives the empty string, so a test that compares with
    // CurrentFolder() fails instead of crashing.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "";
    char value[1024] = {};
    DWORD size = sizeof(value);
    DWORD type = 0;
    // A value that exists but is not REG_SZ also gives the empty string.
    const LONG result = RegQueryValueExA(key, "StartupPath", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_SZ ? value : "";
}

std::string CurrentFolder()
{
    return std::filesystem::current_path().string();
}

// The first instance here holds the single-instance guard while a child goes through the real
// entry point. The registry value is first set to "elsewhere", so finding the current folder there
// afterwards proves the refused second instance still wrote it.
TEST_F(StartStop, ASecondInstanceEndsAtOnceWithExitCodeZeroAndStillWritesTheStartupPath)
{
    s_Title = "Guard: Test";
    s_Marker = m_Folder / "started";
    s_Init = nullptr;
    CTestApplication first;
    first.SetTitle(s_Title.c_str());
    ASSERT_FALSE(first.CheckSingleInstance());

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Test Company\\Guard - Test", 0, nullptr, 0, KEY_WRITE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The byte count of 10 is the nine characters of "elsewhere" plus the terminating zero, as
    // REG_SZ data requires.
    RegSetValueExA(key, "StartupPath", 0, REG_SZ, reinterpret_cast<const BYTE*>("elsewhere"), 10);
    RegCloseKey(key);

    // The module handle of the running program, an empty command line and the factory: the same
    // entry that a real start takes.
    const auto runEntry = [] { return Engine::ApplicationMain(GetModuleHandleA(nullptr), "", &MakeApplication); };
    EXPECT_EQ(RunInChild(runEntry), 0);
    EXPECT_FALSE(std::filesystem::exists(s_Marker)) << "the second instance must not get to its start";
    EXPECT_EQ(ReadStartupPath("Software\\Test Company\\Guard - Test"), CurrentFolder());

    // Once the first instance is gone the next one starts.
    first.DestroyServices(false);
    // With the guard released, the same entry gets as far as the start, and the marker file
    // appears.
    EXPECT_EQ(RunInChild(runEntry), 0);
    EXPECT_TRUE(std::filesystem::exists(s_Marker));
}

// The log the test application of the children writes, with '/' for the Windows separators.
std::string LogPathOf(const char* title)
{
    CTestApplication application;
    application.SetTitle(title);
    application.InitCrashReporter();
    std::string path = application.GetLogFilePath().GetString();
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Runs Execute of the test application titled s_Title in a child, with `init` in place of its Init
// (null: the real one), after `prepare` (null: nothing) ran in the child. Returns the child's exit
// status; `log` gets the log it wrote.
int ExecuteInChild(const std::function<void()>& init, const std::function<void()>& prepare, std::string& log)
{
    // The marker is cleared so these children do not create or test for the guard test's file.
    s_Marker.clear();
    s_Init = init;
    const std::string logPath = LogPathOf(s_Title.c_str());
    // A log left by an earlier run is removed first, so the searches below only see what this
    // child wrote.
    std::remove(logPath.c_str());
    const int status = RunInChild(
        [prepare]
        {
            if (prepare)
                prepare();
            std::unique_ptr<Engine::CStdApplication> application(MakeApplication());
            static_cast<CTestApplication*>(application.get())->m_bCanStart = true;
            application->Execute();
            // A failing start goes through Fatal, which ends the child with status 255. A return
            // here would give 0, and the tests would notice it.
            return 0; // not reached: Fatal ends the process
        });
    log = Tests::CTestFolder::Read(logPath);
    return status;
}

// Each case throws a different kind of value from Init: an engine exception with a formatted
// message, one with no message, and a plain int. Each must end the child with 255 and log its own
// text, which for the last two is the type name with "(no message)" and "Unknown exception".
TEST_F(StartStop, AFailingStartEndsTheProcessWithExitCode255AfterLoggingTheException)
{
    const struct
    {
        const char* m_pName;
        std::function<void()> m_Throw;
        const char* m_pLogged;
    } cases[] = {
        {"engine exception", [] { throw Engine::CException("Unable to Init %s", "Application"); },
         "EXCEPTION FOUND: Unable to Init Application"},
        {"empty message", [] { throw Engine::Reflection::CEmptyValueException(); },
         "EXCEPTION FOUND: Engine::Reflection::CEmptyValueException (no message)"},
        {"plain int", [] { throw 1; }, "EXCEPTION FOUND: Unknown exception"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        s_Title = std::string("Fatal ") + c.m_pName;
        std::string log;
        EXPECT_EQ(ExecuteInChild(c.m_Throw, nullptr, log), 255);
        EXPECT_NE(log.find(c.m_pLogged), std::string::npos) << log;
        // The services went down without the game's hook.
        EXPECT_NE(log.find("[Destroying Standard Application begin]"), std::string::npos) << log;
        // OnDestroyGame must not appear: the game's hook is skipped when Init failed.
        EXPECT_EQ(log.find("game: OnDestroyGame"), std::string::npos) << log;
    }
}

TEST_F(StartStop, WithoutADisplayTheStartStopsAtOnceSayingWhyWithExitCode255)
{
    // SDL falls back to its screenless driver: the window would never become active and the
    // program would wait for ever without drawing a frame.
    s_Title = "No Display";
    std::string log;
    const int status = ExecuteInChild(
        nullptr,
        []
        {
            // Runs in the child only, so the parent and the other tests keep their display
            // variables.
            unsetenv("SDL_VIDEODRIVER");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            Platform::ShutdownUserInterface();
        },
        log);
    EXPECT_EQ(status, 255);
    EXPECT_NE(log.find("EXCEPTION FOUND: Unable to Init Graphics Window : no display (DISPLAY and WAYLAND_DISPLAY are "
                       "not set; start the program in a desktop session)"),
              std::string::npos)
        << log;
    // The missing display is found before any graphics driver starts, so the driver's log line is
    // absent.
    EXPECT_EQ(log.find("Initializing Graphic Driver"), std::string::npos) << log;
}

// Start succeeds here because Init does nothing. Init is then made to throw 7 through TryCall, and
// the recorded error shows at Stop: the child ends with 255, so its return 0 is never reached.
TEST_F(StartStop, AnExceptionDuringTheRunEndsTheProcessFromStop)
{
    s_Title = "Fatal Run";
    s_Marker.clear();
    s_Init = [] {};
    const std::string logPath = LogPathOf(s_Title.c_str());
    const int status = RunInChild(
        []
        {
            std::unique_ptr<Engine::CStdApplication> application(MakeApplication());
            if (!application->Start())
                return 1;
            static_cast<CTestApplication*>(application.get())->m_InitOverride = [] { throw 7; };
            application->TryCall(&Engine::CApplication::Init);
            application->Stop();
            return 0;
        });
    EXPECT_EQ(status, 255);
    const std::string log = Tests::CTestFolder::Read(logPath);
    EXPECT_NE(log.find("EXCEPTION FOUND: Unknown exception"), std::string::npos) << log;
}

// TryCall returns false when nothing was thrown and true when it caught something, keeping the
// text in GetFatalMessage. With an empty message, Fatal returns to the caller, which lets this
// test carry on in-process.
TEST_F(StartStop, TheGuardRecordsWhatItCaughtAndFatalWithoutAMessageReturns)
{
    Tests::CLogCapture log;
    CTestApplication application;
    application.m_InitOverride = [] {};
    EXPECT_FALSE(application.TryCall(&Engine::CApplication::Init));
    EXPECT_TRUE(application.GetFatalMessage().IsEmpty());
    // Nothing recorded: Fatal returns and the process goes on.
    application.Fatal();

    application.m_InitOverride = [] { throw Engine::Reflection::CTypeFormatException(); };
    EXPECT_TRUE(application.TryCall(&Engine::CApplication::Init));
    // An exception without a message is named by its type, followed by "(no message)".
    EXPECT_STREQ(application.GetFatalMessage().GetString(), "Engine::Reflection::CTypeFormatException (no message)");

    application.m_InitOverride = [] { throw 1; };
    EXPECT_TRUE(application.TryCall(&Engine::CApplication::Init));
    EXPECT_STREQ(application.GetFatalMessage().GetString(), "Unknown exception");
    EXPECT_TRUE(log.Contains("EXCEPTION FOUND: Unknown exception")) << log.Text();
}

// The data folder comes from the faked OS major version and the shared flag. Version 6 on its own,
// or version 5 with the shared flag, gives the folder under data-home. Version 5 without the flag
// gives an empty folder, so the log path is just the program name, the suffix and ".log".
TEST_F(StartStop, TheDataFolderAndLogPathFollowTheVersionAndTheSharedFlag)
{
    const std::string exe = "test_engine_app";
    const std::string data = m_Folder / "data-home";
    const struct
    {
        DWORD m_nMajor;
        bool m_bShared;
        std::string m_DataFolder;
    } cases[] = {
        {6, false, data + "\\Test Company\\Moravel - Test\\"},
        {5, true, data + "\\Test Company\\Moravel - Test\\"},
        {5, false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_nMajor);
        OSVERSIONINFOEXA version{};
        version.dwMajorVersion = c.m_nMajor;
        version.dwMinorVersion = 1;
        version.dwPlatformId = VER_PLATFORM_WIN32_NT;
        Platform::SetVersionRecord(&version);
        CTestApplication application;
        application.SetTitle("Moravel: Test");
        application.SetUseSharedDataFolder(c.m_bShared);
        application.SetLogNameSuffix("_1");
        application.InitCrashReporter();
        // The version record is only needed while InitCrashReporter picks the folder, and it is
        // restored right away so later code sees the real one.
        Platform::SetVersionRecord(nullptr);
        EXPECT_EQ(application.GetDataFolder().GetString(), c.m_DataFolder);
        EXPECT_EQ(application.GetLogFilePath().GetString(), c.m_DataFolder + exe + "_1.log");
        if (!c.m_DataFolder.empty())
        {
            // A non-empty data folder is also created on disk by InitCrashReporter.
            EXPECT_TRUE(std::filesystem::is_directory(data + "/Test Company/Moravel - Test"));
        }
        // No Crash.dll is registered in this process, so the crash reporter stays off in every
        // case.
        EXPECT_FALSE(Engine::CrashReporter::IsActive());
    }
    CTestApplication application;
    application.SetTitle("A:B:C");
    // Each ':' of the title becomes " -". For example, "A:B:C" gives "A -B -C", and "Moravel:
    // Test" gives "Moravel - Test", as the cases above expect.
    EXPECT_STREQ(application.GetRegistryPath().GetString(), "Software\\Test Company\\A -B -C");
}

TEST_F(StartStop, TheStartupPathIsTheCurrentFolderUnderTheRegistryPath)
{
    CTestApplication application;
    application.SetTitle("Path: Test");
    application.RegisterStartupPath();
    EXPECT_EQ(ReadStartupPath("Software\\Test Company\\Path - Test"), CurrentFolder());
}

// ---------------------------------------------------------------------------------------------
// The crash-reporting library, as a registered double in a child process.

std::string s_Journal;

// Each line opens, appends to and closes the file, so lines written before the child ends abruptly
// at the fatal path are already on disk.
void Journal(const std::string& line)
{
    std::ofstream(s_Journal, std::ios::app) << line << "\n";
}

// The handle that Crash_Init returns, and that the other doubles compare against, writing "bad
// handle" on a mismatch. A null value makes Crash_Init refuse to start.
HANDLE s_InitResult = reinterpret_cast<HANDLE>(0x1234);

// Journals the title, whether a module handle came in, and whether all five numbers were zero.
HANDLE CrashInit(HMODULE library, const char* title, int a, int b, int c, int d, int e)
{
    Journal(std::string("Crash_Init ") + title + (library ? " with handle" : " without handle") +
            ((a | b | c | d | e) == 0 ? " zeros" : " non-zero"));
    return s_InitResult;
}

BOOL CrashAttachFile(HANDLE report, const char* path, const char* description)
{
    Journal(std::string("Crash_AttachFile ") + (report == s_InitResult ? "" : "bad handle ") + path + " | " +
            description);
    return TRUE;
}

BOOL CrashReportException(HANDLE, EXCEPTION_POINTERS* exception)
{
    char code[32] = "none";
    if (exception && exception->ExceptionRecord)
        std::snprintf(code, sizeof(code), "0x%08X", exception->ExceptionRecord->ExceptionCode);
    Journal(std::string("Crash_ReportException ") + code);
    return TRUE;
}

BOOL CrashDone(HANDLE report)
{
    Journal(std::string("Crash_Done ") + (report == s_InitResult ? "" : "bad handle ") +
            "loads=" + std::to_string(Platform::GetLibraryLoadCount("Crash.dll")));
    return TRUE;
}

// A missing journal gives an empty list.
std::vector<std::string> JournalLines()
{
    std::vector<std::string> lines;
    std::ifstream in(s_Journal);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(StartStop, WithoutTheCrashLibraryFatalErrorsUseTheMessageBox)
{
    // No double is registered, so loading fails and Start and Stop must work without the library,
    // leaving the load count at zero.
    EXPECT_EQ(LoadLibraryA("Crash.dll"), nullptr);
    CTestApplication application;
    application.m_InitOverride = [] {};
    ASSERT_TRUE(application.Start());
    EXPECT_FALSE(Engine::CrashReporter::IsActive());
    application.Stop();
    EXPECT_EQ(Platform::GetLibraryLoadCount("Crash.dll"), 0);
}

// The first application goes through a full start and stop, and its journal order is checked. The
// second application's Init calls the hard-exception filter, which ends the child with 255 after
// logging "HARD EXCEPTION".
TEST_F(StartStop, TheCrashLibraryGetsTheFilesAtStartAndIsDoneBeforeItIsUnloaded)
{
    s_Journal = m_Folder / "journal.txt";
    const int status = RunInChild(
        []
        {
            Platform::RegisterLibrary("Crash.dll", {{"Crash_Init", &CrashInit},
                                                    {"Crash_AttachFile", &CrashAttachFile},
                                                    {"Crash_ReportException", &CrashReportException},
                                                    {"Crash_Done", &CrashDone}});
            CTestApplication application;
            application.SetTitle("Crash Test");
            application.m_InitOverride = [] {};
            if (!application.Start())
                return 1;
            // Journals the log path that the application really uses, so the first
            // Crash_AttachFile line can be compared with it.
            Journal(std::string("log ") + application.GetLogFilePath().GetString());
            application.Stop();
            Journal("after stop loads=" + std::to_string(Platform::GetLibraryLoadCount("Crash.dll")));
            // A hard exception (as the filter sees an access violation) now goes to the library
            // instead of a message box, with the saved record.
            CTestApplication failing;
            failing.SetTitle("Crash Test");
            failing.m_InitOverride = []
            {
                EXCEPTION_RECORD record{};
                record.ExceptionCode = 0xC0000005;
                CONTEXT context{};
                EXCEPTION_POINTERS pointers{&record, &context};
                Engine::CrashReporter::HardExceptionFilter(&pointers);
            };
            failing.Start();
            return 0;
        });
    EXPECT_EQ(status, 255);
    const std::vector<std::string> lines = JournalLines();
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Crash_Init Crash Test with handle zeros");
    ASSERT_EQ(lines[4].compare(0, 4, "log "), 0) << lines[4];
    const std::string logPath = lines[4].substr(4);
    EXPECT_EQ(lines[1], "Crash_AttachFile " + logPath + " | Application Log File");
    EXPECT_EQ(lines[2], "Crash_AttachFile Install.log | Installation Log File");
    EXPECT_EQ(lines[3], "Crash_AttachFile Settings.xml | Settings File");
    // Done while the library is still loaded, then it is freed.
    EXPECT_EQ(lines[5], "Crash_Done loads=1");
    EXPECT_EQ(lines[6], "after stop loads=0");
    // The last line is checked rather than a fixed index, because the second application's start
    // may journal lines of its own before the report.
    EXPECT_EQ(lines.back(), "Crash_ReportException 0xC0000005");
    const std::string log = Tests::CTestFolder::Read(LogPathOf("Crash Test"));
    EXPECT_NE(log.find("EXCEPTION FOUND: HARD EXCEPTION"), std::string::npos) << log;
}

TEST_F(StartStop, ACrashLibraryThatRefusesToStartIsUnloadedAgain)
{
    s_Journal = m_Folder / "journal.txt";
    const int status = RunInChild(
        []
        {
            // In the first round Crash_Init returns null, so the library must be freed and stay
            // inactive.
            s_InitResult = nullptr;
            Platform::RegisterLibrary("Crash.dll", {{"Crash_Init", &CrashInit},
                                                    {"Crash_AttachFile", &CrashAttachFile},
                                                    {"Crash_ReportException", &CrashReportException},
                                                    {"Crash_Done", &CrashDone}});
            CTestApplication application;
            application.InitCrashReporter();
            Journal("active=" + std::to_string(Engine::CrashReporter::IsActive()) +
                    " loads=" + std::to_string(Platform::GetLibraryLoadCount("Crash.dll")));
            // A library without one of the exports is not used at all.
            s_InitResult = reinterpret_cast<HANDLE>(0x1234);
            // In the second round Crash_Init would succeed, but with one export missing it is
            // never called. The journal therefore holds a single Crash_Init line.
            Platform::SetExportMissing("Crash.dll", "Crash_Done", true);
            application.InitCrashReporter();
            Journal("active=" + std::to_string(Engine::CrashReporter::IsActive()) +
                    " loads=" + std::to_string(Platform::GetLibraryLoadCount("Crash.dll")));
            return 0;
        });
    EXPECT_EQ(status, 0);
    // Without SetTitle, the application's default title reaches Crash_Init as "Moravel Test".
    EXPECT_EQ(JournalLines(), (std::vector<std::string>{"Crash_Init Moravel Test with handle zeros",
                                                        "active=0 loads=0", "active=0 loads=0"}));
}

} // namespace
} // namespace AppTest
