// Files and folders by their Windows names, the per-user folders and the shell's data folder.
#include "platform/kernel/Kernel.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Reads the whole file as bytes. A file that can't be opened gives an empty string, so a missing
// file fails a content check without throwing.
std::string Contents(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Returns the permission and special bits (07777) of a path, or 0 when stat fails, so a missing
// path never matches an expected mode such as 0700.
mode_t Mode(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}
}

TEST(FileAttributes, TellFoldersFilesHiddenNamesAndMissingPaths)
{
    Tests::CTestFolder folder;
    folder.WriteFile("Data/file.txt", "x");
    folder.WriteFile("Data/.hidden", "x");
    folder.MakeFolder("Data/.cache");
    struct SCase
    {
        const char* path;
        DWORD attributes;
        DWORD error;
    };
    // Names match without case and with either separator, and a trailing separator is allowed. A
    // name starting with a dot is hidden, but "." itself is only a directory. A missing file in an
    // existing folder is ERROR_FILE_NOT_FOUND; a missing folder on the way is
    // ERROR_PATH_NOT_FOUND.
    const SCase cases[] = {
        {"Data", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"data\\", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"DATA\\FILE.TXT", FILE_ATTRIBUTE_NORMAL, 0},
        {"Data/.hidden", FILE_ATTRIBUTE_HIDDEN, 0},
        {"Data/.cache", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN, 0},
        {"Data/.", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"Data/missing.txt", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"Missing/file.txt", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const SCase& c : cases)
    {
        // Cleared first so an error left by an earlier case can't pass the check.
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesA((folder.Path() + "/" + c.path).c_str()), c.attributes) << c.path;
        if (c.error)
        {
            EXPECT_EQ(GetLastError(), c.error) << c.path;
        }
    }
    // An empty path is invalid rather than the current directory.
    EXPECT_EQ(GetFileAttributesA(""), INVALID_FILE_ATTRIBUTES);
}

TEST(Directories, CreateOneLevelAndReportWhatExists)
{
    Tests::CTestFolder folder;
    // The security attributes are accepted and have no effect on the result.
    SECURITY_ATTRIBUTES ignored{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    EXPECT_TRUE(CreateDirectoryA((folder / "Company").c_str(), &ignored));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Company"));

    SetLastError(0);
    // The folder exists as "Company", so the lower-case name resolves to it.
    EXPECT_FALSE(CreateDirectoryA((folder / "company").c_str(), nullptr)) << "exists, whatever the case";
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

    // The backslashes, the trailing separator and the parent written in another case all resolve
    // to the existing Company, so Title is made inside it.
    EXPECT_TRUE(CreateDirectoryA((folder.Path() + "\\COMPANY\\Title\\").c_str(), nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Company/Title"));

    SetLastError(0);
    // Parents are not made: with Missing absent, the call fails with ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(CreateDirectoryA((folder / "Missing/Child").c_str(), nullptr)) << "one level only";
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(Files, DeleteRemovesFilesButNotFolders)
{
    Tests::CTestFolder folder;
    folder.WriteFile("Old.bmp", "x");
    folder.MakeFolder("Folder");
    // The name matches without case, so "old.BMP" deletes Old.bmp.
    EXPECT_TRUE(DeleteFileA((folder / "old.BMP").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder / "Old.bmp"));

    SetLastError(0);
    EXPECT_FALSE(DeleteFileA((folder / "Old.bmp").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A folder is refused with ERROR_ACCESS_DENIED and stays in place.
    EXPECT_FALSE(DeleteFileA((folder / "Folder").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(std::filesystem::exists(folder / "Folder"));
}

TEST(Files, MoveRenamesAndReplacesOnlyWhenAsked)
{
    Tests::CTestFolder folder;
    folder.WriteFile("Settings.xml", "old");
    folder.WriteFile("Settings.xml.tmp", "new");
    folder.WriteFile("Other.txt", "other");

    SetLastError(0);
    // Without MOVEFILE_REPLACE_EXISTING, an existing target fails with ERROR_ALREADY_EXISTS and
    // keeps its contents. MoveFileA doesn't replace either.
    EXPECT_FALSE(MoveFileExA((folder / "Settings.xml.tmp").c_str(), (folder / "Settings.xml").c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(Contents(folder / "Settings.xml"), "old");
    EXPECT_FALSE(MoveFileA((folder / "Settings.xml.tmp").c_str(), (folder / "SETTINGS.XML").c_str()))
        << "a target in another case is the same file";

    // The save pattern: write a temporary file, then rename it over the old one in one step.
    EXPECT_TRUE(MoveFileExA((folder / "Settings.xml.tmp").c_str(), (folder / "settings.XML").c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    // The target written in another case replaced Settings.xml itself rather than making a second
    // file, and the temporary file is gone.
    EXPECT_EQ(Contents(folder / "Settings.xml"), "new");
    EXPECT_FALSE(std::filesystem::exists(folder / "Settings.xml.tmp"));

    // The source is also found without case.
    EXPECT_TRUE(MoveFileA((folder / "OTHER.txt").c_str(), (folder / "Renamed.txt").c_str()));
    EXPECT_EQ(Contents(folder / "Renamed.txt"), "other");

    SetLastError(0);
    // A missing source is ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(MoveFileA((folder / "Gone.txt").c_str(), (folder / "Any.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(CurrentDirectory, ReportsTheFolderInBothWidthsWithWindowsSizeRules)
{
    // The expected value is the process's current folder as std::filesystem reports it.
    const std::string expected = std::filesystem::current_path().string();
    char narrow[4096];
    // When the buffer fits, the length without the terminator is returned; a folder path of 7
    // characters gives 7.
    EXPECT_EQ(GetCurrentDirectoryA(sizeof narrow, narrow), expected.size());
    EXPECT_EQ(std::string(narrow), expected);
    char tiny[2] = {'#', '#'};
    // A buffer that is too small gets the size needed, terminator included (8 for that 7-character
    // path). It is left untouched, so its first byte is still '#'.
    EXPECT_EQ(GetCurrentDirectoryA(sizeof tiny, tiny), expected.size() + 1) << "the size needed, terminator included";
    EXPECT_EQ(tiny[0], '#');

    WCHAR wide[MAX_PATH];
    ASSERT_LT(expected.size(), static_cast<size_t>(MAX_PATH));
    // The wide form follows the same size rules. It writes one WCHAR per byte of the narrow path,
    // each byte taken as unsigned rather than decoded. A size of 0 with a null buffer only asks
    // for the size.
    ASSERT_EQ(GetCurrentDirectoryW(MAX_PATH, wide), expected.size());
    EXPECT_EQ(wide[expected.size()], u'\0');
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(wide[i], static_cast<WCHAR>(static_cast<unsigned char>(expected[i]))) << i;
    EXPECT_EQ(GetCurrentDirectoryW(0, nullptr), expected.size() + 1);
}

TEST(UserFolders, FollowTheXdgRulesAndAreCreatedPrivate)
{
    Tests::CTestFolder folder;
    // HOME points at the test folder, so every default folder lands inside it.
    Tests::CScopedEnvironment home("HOME", folder.Path().c_str());
    struct SCase
    {
        Platform::EUserFolder kind;
        const char* variable;
        const char* value; // relative to the test folder, "" to unset, "relative" to give a relative path
        const char* expected;
    };
    // A value of "" unsets the variable and "relative" sets a relative path. A relative value is
    // ignored just like an unset one, and both give the default under HOME.
    const SCase cases[] = {
        {Platform::EUserFolder::Data, "XDG_DATA_HOME", "xdg-data", "xdg-data"},
        {Platform::EUserFolder::Data, "XDG_DATA_HOME", "", ".local/share"},
        {Platform::EUserFolder::Data, "XDG_DATA_HOME", "relative", ".local/share"},
        {Platform::EUserFolder::Config, "XDG_CONFIG_HOME", "xdg-config", "xdg-config"},
        {Platform::EUserFolder::Config, "XDG_CONFIG_HOME", "", ".config"},
        {Platform::EUserFolder::Cache, "XDG_CACHE_HOME", "", ".cache"},
    };
    for (const SCase& c : cases)
    {
        // Turns the table's value into the variable's setting. "relative" becomes "relative/path",
        // any other non-empty value becomes an absolute path in the test folder, and "" becomes an
        // empty string, which is passed as nullptr to unset the variable.
        const std::string value = std::string(c.value) == "relative" ? std::string("relative/path")
                                  : *c.value                        ? folder / c.value
                                                                    : std::string();
        Tests::CScopedEnvironment variable(c.variable, value.empty() ? nullptr : value.c_str());
        const std::string expected = folder / c.expected;
        // With creation turned off, a missing folder gives "" and is not made. The default call
        // makes it with mode 0700, and after that the non-creating call finds it.
        EXPECT_EQ(Platform::GetUserFolder(c.kind, false), "") << "missing and not to be made: " << c.expected;
        EXPECT_EQ(Platform::GetUserFolder(c.kind), expected);
        EXPECT_EQ(Mode(expected), 0700u) << expected;
        EXPECT_EQ(Platform::GetUserFolder(c.kind, false), expected);
        // Removed so the next case with the same default, such as the second .local/share row,
        // starts without it.
        std::filesystem::remove_all(expected);
    }
}

TEST(UserFolders, RuntimeFolderMustBeOursAloneElseTheCacheIsUsed)
{
    Tests::CTestFolder folder;
    // The cache folder is set so the fallback path is known in advance.
    Tests::CScopedEnvironment cache("XDG_CACHE_HOME", (folder / "cache").c_str());
    folder.MakeFolder("private");
    folder.MakeFolder("shared");
    // The mode decides. A 0700 runtime folder is used as given, while a 0777 one, an unset
    // variable or a missing folder falls back to a runtime folder under the cache, made with mode
    // 0700.
    chmod((folder / "private").c_str(), 0700);
    chmod((folder / "shared").c_str(), 0777);
    {
        Tests::CScopedEnvironment runtime("XDG_RUNTIME_DIR", (folder / "private").c_str());
        EXPECT_EQ(Platform::GetUserFolder(Platform::EUserFolder::Runtime), folder / "private");
    }
    const std::string fallback = folder / "cache/moravel/runtime";
    for (const char* value : {"shared", "", "missing"})
    {
        const std::string path = *value ? folder / value : std::string();
        Tests::CScopedEnvironment runtime("XDG_RUNTIME_DIR", *value ? path.c_str() : nullptr);
        EXPECT_EQ(Platform::GetUserFolder(Platform::EUserFolder::Runtime), fallback) << value;
        EXPECT_EQ(Mode(fallback), 0700u);
    }
    // A fallback folder whose mode was widened is made private again.
    chmod(fallback.c_str(), 0755);
    // The variable is unset here so the fallback is taken again, and the call narrows its 0755
    // mode back to 0700.
    Tests::CScopedEnvironment runtime("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(Platform::GetUserFolder(Platform::EUserFolder::Runtime), fallback);
    EXPECT_EQ(Mode(fallback), 0700u);
}

TEST(TempPath, IsAPrivateFolderOfTheUserThatOutlastsTheLoginWithATrailingSeparator)
{
    Tests::CTestFolder folder;
    Tests::CScopedEnvironment cache("XDG_CACHE_HOME", (folder / "cache").c_str());
    folder.MakeFolder("runtime");
    chmod((folder / "runtime").c_str(), 0700);
    folder.MakeFolder("shared");
    chmod((folder / "shared").c_str(), 0777);
    // The runtime folder is emptied at logout, and a wallpaper written there is gone at the next
    // login: whether there is a private runtime folder or none, the folder is in the cache.
    for (const char* runtimeFolder : {"runtime", "shared", ""})
    {
        // For the empty name this is the test folder's own path, but it goes unused because the
        // variable is then unset.
        const std::string runtimePath = folder / runtimeFolder;
        Tests::CScopedEnvironment runtime("XDG_RUNTIME_DIR", *runtimeFolder ? runtimePath.c_str() : nullptr);
        char path[MAX_PATH];
        // The returned length excludes the terminator. The path ends in '/' and names a 0700
        // folder under the cache, and asking with size 0 and no buffer gives length + 1.
        const DWORD length = GetTempPathA(sizeof path, path);
        ASSERT_GT(length, 0u) << runtimeFolder;
        EXPECT_EQ(std::string(path, length), folder / "cache/moravel/tmp/") << runtimeFolder;
        EXPECT_EQ(path[length - 1], '/');
        EXPECT_TRUE(std::filesystem::is_directory(path));
        EXPECT_EQ(Mode(path), 0700u);
        EXPECT_EQ(GetTempPathA(0, nullptr), length + 1);
    }
    // Nothing was made in the runtime folder, even while it was private.
    EXPECT_FALSE(std::filesystem::exists(folder / "runtime/moravel-tmp"));
    // A mode widened since is made private again; a link in its place is not followed.
    const std::string made = folder / "cache/moravel/tmp";
    chmod(made.c_str(), 0755);
    char path[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof path, path), 0u);
    EXPECT_EQ(Mode(made), 0700u);
    std::filesystem::remove(made);
    // A symlink at the tmp path, pointing to the 0777 folder, makes GetTempPathA fail with 0 and
    // ERROR_ACCESS_DENIED instead of returning the shared folder.
    std::filesystem::create_directory_symlink(folder / "shared", made);
    SetLastError(0);
    EXPECT_EQ(GetTempPathA(sizeof path, path), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

TEST(TempFileName, MakesANewPrivateFileOfItsOwnNameNeverAnExistingOne)
{
    Tests::CTestFolder folder;
    // With and without the trailing separator of GetTempPathA.
    for (const std::string& path : {folder.Path(), folder.Path() + "/"})
    {
        char first[MAX_PATH];
        char second[MAX_PATH];
        // Two calls with unique 0 make two different files. Each sits directly in the given folder
        // whether or not the path ends in a separator, begins with the first three characters of
        // the prefix, ends in .tmp, and is empty with mode 0600.
        ASSERT_NE(GetTempFileNameA(path.c_str(), "wallpaper", 0, first), 0u);
        ASSERT_NE(GetTempFileNameA(path.c_str(), "wallpaper", 0, second), 0u);
        EXPECT_NE(std::string(first), std::string(second));
        for (const char* name : {first, second})
        {
            const std::filesystem::path made(name);
            EXPECT_EQ(made.parent_path(), std::filesystem::path(folder.Path()));
            EXPECT_EQ(made.filename().string().rfind("wal", 0), 0u) << name; // the first three only
            EXPECT_EQ(made.extension(), ".tmp");
            EXPECT_TRUE(std::filesystem::is_regular_file(made));
            EXPECT_EQ(std::filesystem::file_size(made), 0u);
            EXPECT_EQ(Mode(name), 0600u);
        }
    }
    // A given number only makes the name.
    char named[MAX_PATH];
    // A non-zero unique value is returned as given and written in hex into the name, so 0x2F with
    // prefix "ab" gives "ab2F.tmp". No file is created.
    EXPECT_EQ(GetTempFileNameA(folder.Path().c_str(), "ab", 0x2F, named), 0x2Fu);
    EXPECT_EQ(std::string(named), folder / "ab2F.tmp");
    EXPECT_FALSE(std::filesystem::exists(named));
    // A missing folder, and a name longer than MAX_PATH, make nothing.
    char missing[MAX_PATH];
    // A missing folder fails with ERROR_FILE_NOT_FOUND. A folder path longer than MAX_PATH fails
    // with ERROR_FILENAME_EXCED_RANGE.
    EXPECT_EQ(GetTempFileNameA((folder / "missing").c_str(), "wal", 0, missing), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    const std::string deep = folder.Path() + "/" + std::string(MAX_PATH, 'd');
    EXPECT_EQ(GetTempFileNameA(deep.c_str(), "wal", 0, missing), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
}

TEST(ShellFolder, CommonApplicationDataIsTheUsersDataFolderMadeOnRequest)
{
    Tests::CTestFolder folder;
    const std::string share = folder / "share";
    // CSIDL_COMMON_APPDATA is answered with the user's data folder, so XDG_DATA_HOME decides where
    // it is.
    Tests::CScopedEnvironment data("XDG_DATA_HOME", share.c_str());
    HMODULE shell32 = LoadLibraryA("shell32.dll");
    // SHGetFolderPathA is looked up through the shell32 library by name and called through a
    // matching function pointer.
    auto getFolderPath =
        reinterpret_cast<HRESULT (*)(HWND, int, HANDLE, DWORD, LPSTR)>(GetProcAddress(shell32, "SHGetFolderPathA"));
    ASSERT_NE(getFolderPath, nullptr);

    char path[MAX_PATH] = "";
    // The share folder doesn't exist yet, so without CSIDL_FLAG_CREATE the call gives E_FAIL. With
    // the flag, the folder is made and its path returned.
    EXPECT_EQ(getFolderPath(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), E_FAIL)
        << "missing, and not asked to create it";
    EXPECT_EQ(getFolderPath(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
    EXPECT_EQ(std::string(path), share);
    EXPECT_TRUE(std::filesystem::is_directory(share));
    // CSIDL_PERSONAL is not answered: it gives E_INVALIDARG.
    EXPECT_EQ(getFolderPath(nullptr, CSIDL_PERSONAL, nullptr, 0, path), E_INVALIDARG);

    // The start-up's data folder: "<folder>\<Company>\<Title>\", one level at a time.
    const std::string company = std::string(path) + "\\Drelmor Games";
    const std::string title = company + "\\Moravel - Test";
    // Each level is made on its own because CreateDirectoryA makes no parents. The results go
    // unchecked; the existence check on the log file covers them.
    CreateDirectoryA(company.c_str(), nullptr);
    CreateDirectoryA(title.c_str(), nullptr);
    // The path written with backslashes opens a file in the real folder, as the forward-slash
    // existence check below shows.
    FILE* log = Platform::OpenFile((title + "\\Moravel.log").c_str(), "wt");
    ASSERT_NE(log, nullptr);
    fclose(log);
    EXPECT_TRUE(std::filesystem::exists(share + "/Drelmor Games/Moravel - Test/Moravel.log"));
    FreeLibrary(shell32);
}
