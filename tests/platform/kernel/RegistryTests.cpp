// The registry stand-in: values kept in the user's configuration folder, surviving the process.
#include "platform/kernel/Kernel.h"
#include "platform/kernel/Registry.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

// Passed to posix_spawn so the child inherits this process's environment, including the
// XDG_CONFIG_HOME the fixture set.
extern char** environ;

namespace PlatformTest
{
using Tests::CScopedEnvironment;
using Tests::CTestFolder;
namespace
{
// Used by both the writing run and the reading run. The reader spells it in a different case on
// purpose.
const char16_t KeyPath[] = u"Software\\Moravel Test\\Restart";
// Holds one non-ASCII character, so a narrow read must convert the stored UTF-16 text to UTF-8.
const char16_t StartupPath[] = u"/home/someone/Caf\u00e9 games";

// Written by a separate run of this test program (see SurviveARestartOfTheProcess); run there only.
TEST(RegistryChild, DISABLED_WriteValues)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, KeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    // The spawned run sees the fixture's fresh configuration folder, so this key cannot exist yet.
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // As the engine writes it: the characters without a terminator.
    ASSERT_EQ(RegSetValueExW(key, u"StartupPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(StartupPath),
                             (sizeof(StartupPath) / sizeof(char16_t) - 1) * 2),
              ERROR_SUCCESS);
    const DWORD count = 0x12345678;
    ASSERT_EQ(RegSetValueExW(key, u"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof(count)),
              ERROR_SUCCESS);
    // Both the name and the data hold characters the file format uses itself ('=', '[', '%', as
    // the damaged lines below show), plus a newline, a zero byte and 0xFF. The file must therefore
    // store them escaped.
    const BYTE awkward[] = {'=', '[', '%', '\n', 0, 0xFF};
    ASSERT_EQ(RegSetValueExA(key, "na=me[%]\nx", 0, REG_BINARY, awkward, sizeof(awkward)), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// Points XDG_CONFIG_HOME at a fresh folder while the test runs. m_folder is declared first, so it
// exists before m_config reads its path.
class RegistryTest : public ::testing::Test
{
protected:
    CTestFolder m_folder;
    CScopedEnvironment m_config{"XDG_CONFIG_HOME", m_folder.Path().c_str()};
};

TEST_F(RegistryTest, ValuesSurviveARestartOfTheProcess)
{
    // Another run of this program writes the values...
    std::string self(4096, '\0');
    // A null module gives the path of this program. The resize trims the buffer at the terminator.
    ASSERT_GT(GetModuleFileNameA(nullptr, self.data(), static_cast<DWORD>(self.size())), 0u);
    self.resize(strlen(self.c_str()));
    // Runs only the disabled writer test, which --gtest_also_run_disabled_tests allows to run.
    std::vector<std::string> arguments = {self, "--gtest_filter=RegistryChild.DISABLED_WriteValues",
                                          "--gtest_also_run_disabled_tests", "--gtest_brief=1"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A nonzero exit means an assertion failed in the writing run.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writing run failed";

    // ...and this one reads them from the file it left, with other case in key and value names.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\moravel test\\restart", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    DWORD size = 0;
    // Null data asks only for the size. For the narrow form, that size is the UTF-8 byte count
    // plus a terminator, even though the writer stored none.
    ASSERT_EQ(RegQueryValueExA(key, "startuppath", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    const std::string expected = "/home/someone/Caf\xC3\xA9 games";
    EXPECT_EQ(size, expected.size() + 1);
    std::vector<BYTE> text(size);
    // Four bytes are too few. The call answers ERROR_MORE_DATA and writes the size it needs back
    // into small.
    DWORD small = 4;
    EXPECT_EQ(RegQueryValueExA(key, "StartupPath", nullptr, &type, text.data(), &small), ERROR_MORE_DATA);
    EXPECT_EQ(small, size);
    ASSERT_EQ(RegQueryValueExA(key, "StartupPath", nullptr, &type, text.data(), &size), ERROR_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<const char*>(text.data()), expected.c_str());
    // The wide form gives back the units as stored.
    std::vector<BYTE> wide(64);
    DWORD wideSize = static_cast<DWORD>(wide.size());
    ASSERT_EQ(RegQueryValueExW(key, u"StartupPath", nullptr, &type, wide.data(), &wideSize), ERROR_SUCCESS);
    // Comparing exactly wideSize / 2 units with StartupPath shows that no terminator was added to
    // the stored bytes.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide.data()), wideSize / 2), StartupPath);

    DWORD count = 0;
    size = sizeof(count);
    ASSERT_EQ(RegQueryValueExA(key, "Count", nullptr, &type, reinterpret_cast<BYTE*>(&count), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(count, 0x12345678u);
    BYTE awkward[8] = {};
    size = sizeof(awkward);
    ASSERT_EQ(RegQueryValueExA(key, "na=me[%]\nx", nullptr, &type, awkward, &size), ERROR_SUCCESS);
    // All six bytes come back, including the zero and 0xFF.
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(memcmp(awkward, "=[%\n\0\xFF", 6), 0);
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A handle that has been closed is no longer valid, so a second close fails.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    // Written again, the key is opened rather than made.
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, KeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // Value names match without regard to case: "count" deletes "Count".
    EXPECT_EQ(RegDeleteValueA(key, "count"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(key, "Count", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

// A value set to what the file holds already (the start-up folder, on every start) leaves the file
// as it is; any difference in data, size or type writes it.
TEST_F(RegistryTest, SettingAValueTheFileHoldsLeavesTheFileAlone)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, KeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string file = m_folder.Path() + "/moravel/registry.txt";
    // The file is replaced by a new one on every write: its inode tells whether it was written.
    const auto inode = [&file] {
        struct stat status;
        return stat(file.c_str(), &status) == 0 ? status.st_ino : ino_t(0);
    };
    const BYTE first[] = {1, 2, 3, 4};
    const BYTE second[] = {1, 2, 3, 5};
    ASSERT_EQ(RegSetValueExA(key, "Value", 0, REG_BINARY, first, sizeof(first)), ERROR_SUCCESS);
    // The cases run in order, and each compares with the state the previous case left. "the same
    // again" repeats "other data". "empty again", with null data and size 0, matches the empty
    // REG_DWORD written just before it.
    const struct
    {
        const char* m_pName;
        DWORD m_nType;
        const BYTE* m_pData;
        DWORD m_nSize;
        bool m_bWritten;
    } cases[] = {
        {"the same", REG_BINARY, first, sizeof(first), false},
        {"other data", REG_BINARY, second, sizeof(second), true},
        {"the same again", REG_BINARY, second, sizeof(second), false},
        {"shorter", REG_BINARY, second, 3, true},
        {"another type", REG_DWORD, second, 3, true},
        {"empty", REG_DWORD, second, 0, true},
        {"empty again", REG_DWORD, nullptr, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        const ino_t before = inode();
        ASSERT_NE(before, ino_t(0));
        // Written as "value" and read as "Value": both name the same entry.
        ASSERT_EQ(RegSetValueExA(key, "value", 0, c.m_nType, c.m_pData, c.m_nSize), ERROR_SUCCESS);
        EXPECT_EQ(inode() != before, c.m_bWritten);
        DWORD type = 0;
        BYTE read[8] = {};
        DWORD size = sizeof(read);
        ASSERT_EQ(RegQueryValueExA(key, "Value", nullptr, &type, read, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, c.m_nType);
        ASSERT_EQ(size, c.m_nSize);
        // With null data, read is compared with itself. That always matches, which leaves only the
        // size check for the empty cases.
        EXPECT_EQ(memcmp(read, c.m_pData ? c.m_pData : read, size), 0);
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, OtherRootsHoldNothingAndBadInputIsRefused)
{
    HKEY key = nullptr;
    // The Windows 4 display settings are never there.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_CONFIG, "Display\\Settings", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // HKEY_LOCAL_MACHINE cannot be written: creating a key there is refused with
    // ERROR_ACCESS_DENIED.
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\X", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nothing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // An empty subkey name is refused outright.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
    // A made-up handle value is rejected before anything is looked up.
    EXPECT_EQ(RegSetValueExA(reinterpret_cast<HKEY>(0x1234), "x", 0, REG_SZ, nullptr, 0), ERROR_INVALID_HANDLE);

    // A damaged file loses only the lines it cannot read.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Kept", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Good", 0, REG_BINARY, reinterpret_cast<const BYTE*>("ok"), 2), ERROR_SUCCESS);
    RegCloseKey(key);
    {
        // The stream is closed at the end of this block, so the appended lines are on disk before
        // the key is reopened.
        std::ofstream file(m_folder / "moravel/registry.txt", std::ios::app);
        file << "Broken=1:abc\nNoType=:00\n%zz=1:00\n[unterminated\nOdd=x:00\n";
    }
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Kept", 0, KEY_READ, &key), ERROR_SUCCESS);
    BYTE data[4] = {};
    DWORD size = sizeof(data);
    EXPECT_EQ(RegQueryValueExA(key, "Good", nullptr, nullptr, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 2u);
    // The line "Broken=1:abc" is dropped as a whole, while "Good" survives from the same file.
    EXPECT_EQ(RegQueryValueExA(key, "Broken", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}
}
}
