// The in-process library table: loading by name, exports, load counts and the test switches.
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Its fixed result, 1234, shows that a pointer obtained through GetProcAddress really calls this
// function.
int TestExportValue()
{
    return 1234;
}

// A second export taking arguments, used where exports are added by a later registration: 2 + 3
// gives 5.
int TestOtherExport(int a, int b)
{
    return a + b;
}

// Resets the switches whatever a test leaves behind.
class LibraryTable : public testing::Test
{
protected:
    // Runs after every test, failed ones included, so a library or export hidden by a switch does
    // not carry over into the next test.
    ~LibraryTable() override
    {
        Platform::ResetLibrarySwitches();
    }
};
}

TEST_F(LibraryTable, KernelSideLibrariesAreRegisteredAndCrashDllIsAbsent)
{
    struct SCase
    {
        const char* library;
        const char* exportName;
        bool present;
    };
    // Each row loads a library and looks up one export. The advapi32 row loads but lacks that
    // export, and the lookup must fail with ERROR_PROC_NOT_FOUND.
    const SCase cases[] = {
        {"shell32.dll", "SHGetFolderPathA", true},
        {"shfolder.dll", "SHGetFolderPathA", true},
        {"user32.dll", "SetProcessDPIAware", true},
        {"advapi32.dll", "ConvertStringSecurityDescriptorToSecurityDescriptorA", false},
    };
    for (const SCase& c : cases)
    {
        HMODULE module = LoadLibraryA(c.library);
        ASSERT_NE(module, nullptr) << c.library;
        // Cleared so that the error checked below can only come from GetProcAddress.
        SetLastError(0);
        FARPROC proc = GetProcAddress(module, c.exportName);
        EXPECT_EQ(proc != nullptr, c.present) << c.library << "!" << c.exportName;
        if (!c.present)
        {
            EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
        }
        EXPECT_TRUE(FreeLibrary(module));
    }

    SetLastError(0);
    // Crash.dll is not in the table and fails with ERROR_MOD_NOT_FOUND, as do an unknown name, an
    // empty name and a null pointer.
    EXPECT_EQ(LoadLibraryA("Crash.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryA("no-such-library.dll"), nullptr);
    EXPECT_EQ(LoadLibraryA(""), nullptr);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
}

TEST_F(LibraryTable, TheStartUpCallsItsExportsThroughTheTable)
{
    HMODULE user32 = LoadLibraryA("user32.dll");
    // The export is cast to its signature and called, and it must report success.
    auto setDpiAware = reinterpret_cast<BOOL (*)()>(GetProcAddress(user32, "SetProcessDPIAware"));
    ASSERT_NE(setDpiAware, nullptr);
    EXPECT_TRUE(setDpiAware());
    FreeLibrary(user32);
    // CoInitialize answers S_OK on both calls; a single CoUninitialize follows.
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

TEST_F(LibraryTable, NamesAreMatchedWithoutCaseFolderOrExtension)
{
    // Any case, a Windows-style or relative folder, or a missing extension all find the same
    // library.
    Platform::RegisterLibrary("TestNames.dll", {{"Value", &TestExportValue}});
    const char* spellings[] = {"TestNames.dll", "TESTNAMES.DLL", "testnames.dll", "testnames",
                               "C:\\Windows\\System32\\TestNames.dll", "lib/TestNames.DLL"};
    for (const char* spelling : spellings)
    {
        HMODULE module = LoadLibraryA(spelling);
        EXPECT_NE(module, nullptr) << spelling;
        FreeLibrary(module);
    }
    EXPECT_EQ(LoadLibraryA("TestNames.dl"), nullptr) << "a shorter name is another library";
    EXPECT_EQ(LoadLibraryA("testnames."), nullptr) << "a trailing '.' means a name without extension";
    EXPECT_EQ(LoadLibraryA("TestNamesX.dll"), nullptr);

    // Export names are case-sensitive, as on Windows.
    HMODULE module = LoadLibraryA("testnames.dll");
    EXPECT_NE(GetProcAddress(module, "Value"), nullptr);
    EXPECT_EQ(GetProcAddress(module, "value"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(module, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(1))), nullptr) << "ordinal";
    FreeLibrary(module);
}

TEST_F(LibraryTable, LoadsAreCountedAndAFreedLibraryAnswersNoMore)
{
    Platform::RegisterLibrary("TestCount.dll", {{"Value", &TestExportValue}});
    // Registering alone does not load: the count is 0 and there is no module handle until
    // LoadLibraryA.
    EXPECT_EQ(Platform::GetLibraryLoadCount("TestCount.dll"), 0);
    EXPECT_EQ(GetModuleHandleA("TestCount.dll"), nullptr);
    // Two loads under different spellings return one handle and a count of 2. GetModuleHandleA
    // then finds it without adding a load.
    HMODULE first = LoadLibraryA("TestCount.dll");
    HMODULE second = LoadLibraryA("testcount");
    EXPECT_EQ(first, second);
    EXPECT_EQ(Platform::GetLibraryLoadCount("TestCount.dll"), 2);
    EXPECT_EQ(GetModuleHandleA("TESTCOUNT.DLL"), first);

    // The first free drops the count to 1, and exports stay reachable while any load is
    // outstanding.
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(Platform::GetLibraryLoadCount("TestCount.dll"), 1);
    auto value = reinterpret_cast<int (*)()>(GetProcAddress(first, "Value"));
    ASSERT_NE(value, nullptr) << "one load is still outstanding";
    EXPECT_EQ(value(), 1234);

    // The last free drops the count to 0. The same handle then fails GetProcAddress with
    // ERROR_MOD_NOT_FOUND, and a further FreeLibrary fails.
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(Platform::GetLibraryLoadCount("TestCount.dll"), 0);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(first, "Value"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_FALSE(FreeLibrary(first)) << "freed more often than loaded";

    int notAModule = 0;
    // An address that is not a module handle is refused by both calls.
    EXPECT_EQ(GetProcAddress(&notAModule, "Value"), nullptr);
    EXPECT_FALSE(FreeLibrary(&notAModule));
}

TEST_F(LibraryTable, RegisteringAgainAddsExports)
{
    Platform::RegisterLibrary("TestGrow.dll", {{"Value", &TestExportValue}});
    // Same name in other casing: "Add" is added next to "Value" rather than replacing the export
    // list.
    Platform::RegisterLibrary("testgrow.DLL", {{"Add", &TestOtherExport}});
    HMODULE module = LoadLibraryA("TestGrow.dll");
    EXPECT_NE(GetProcAddress(module, "Value"), nullptr);
    auto add = reinterpret_cast<int (*)(int, int)>(GetProcAddress(module, "Add"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 3), 5);
    FreeLibrary(module);
}

TEST_F(LibraryTable, SwitchesHideALibraryOrOneExport)
{
    Platform::RegisterLibrary("TestSwitch.dll", {{"Value", &TestExportValue}, {"Add", &TestOtherExport}});

    // Switch names are matched without case, like loads. While the library is marked missing,
    // loading fails with ERROR_MOD_NOT_FOUND; clearing the switch lets it load.
    Platform::SetLibraryMissing("TESTSWITCH.DLL", true);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("TestSwitch.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    Platform::SetLibraryMissing("TestSwitch.dll", false);
    HMODULE module = LoadLibraryA("TestSwitch.dll");
    ASSERT_NE(module, nullptr);

    // Hides one export of a module that is already loaded; its lookup fails with
    // ERROR_PROC_NOT_FOUND.
    Platform::SetExportMissing("testswitch.dll", "Add", true);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, "Add"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_NE(GetProcAddress(module, "Value"), nullptr) << "only the marked export is hidden";

    // The loader's own libraries can be hidden the same way (the start-up's fallback paths).
    Platform::SetLibraryMissing("shell32.dll", true);
    // With shell32 hidden, shfolder still serves the same SHGetFolderPathA export.
    EXPECT_EQ(LoadLibraryA("shell32.dll"), nullptr);
    HMODULE shfolder = LoadLibraryA("shfolder.dll");
    EXPECT_NE(GetProcAddress(shfolder, "SHGetFolderPathA"), nullptr);
    FreeLibrary(shfolder);

    // One reset clears every switch: both the hidden export and shell32 come back.
    Platform::ResetLibrarySwitches();
    EXPECT_NE(GetProcAddress(module, "Add"), nullptr);
    HMODULE shell32 = LoadLibraryA("shell32.dll");
    EXPECT_NE(shell32, nullptr);
    FreeLibrary(shell32);
    FreeLibrary(module);
}

TEST_F(LibraryTable, TheExecutableHasAModuleHandleAndAFileName)
{
    // A null name gives the executable's handle, the same on every call, and it has no exports in
    // the table.
    HMODULE executable = GetModuleHandleA(nullptr);
    ASSERT_NE(executable, nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), executable);
    EXPECT_EQ(GetProcAddress(executable, "main"), nullptr);

    char path[MAX_PATH];
    // The returned length excludes the terminator. The path is absolute and contains the test
    // binary's name.
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(length, strlen(path));
    EXPECT_EQ(path[0], '/');
    EXPECT_NE(std::string(path).find("test_platform"), std::string::npos) << path;
    char again[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameA(executable, again, sizeof again), length);

    char small[6];
    // A 6-byte buffer receives 5 characters plus the terminator. The return equals the buffer
    // size, and the error is ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), std::string(path, 5)) << "cut and terminated";

    HMODULE user32 = LoadLibraryA("USER32.DLL");
    // A table library reports its lower-case registered name rather than a path, whatever case it
    // was loaded with.
    EXPECT_GT(GetModuleFileNameA(user32, again, sizeof again), 0u);
    EXPECT_STREQ(again, "user32.dll");
    FreeLibrary(user32);
}
