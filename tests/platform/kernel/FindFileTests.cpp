// Folder enumeration with FindFirstFileA / FindNextFileA / FindClose.
#include "platform/kernel/Kernel.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Every entry of one enumeration, in the order given, with its data.
std::vector<WIN32_FIND_DATAA> FindAll(const std::string& pattern)
{
    std::vector<WIN32_FIND_DATAA> entries;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    // A failed FindFirstFileA gives an empty list, so a case that expects no names compares
    // against {}.
    if (search == INVALID_HANDLE_VALUE)
        return entries;
    // FindFirstFileA already delivers the first entry, so the do-while stores it before asking for
    // more. The walk must end with ERROR_NO_MORE_FILES rather than another error, and the handle
    // must close.
    do
        entries.push_back(data);
    while (FindNextFileA(search, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    return entries;
}

std::vector<std::string> Names(const std::vector<WIN32_FIND_DATAA>& entries)
{
    std::vector<std::string> names;
    for (const WIN32_FIND_DATAA& entry : entries)
        names.push_back(entry.cFileName);
    return names;
}

class FindFile : public testing::Test
{
protected:
    // The tree is built in the constructor, so each test gets the same fresh files. b.txt, a.xml
    // and Upper.XML hold 2, 1 and 5 bytes, next to a hidden file, a plain folder and a hidden
    // folder.
    FindFile()
    {
        m_folder.WriteFile("root/sub/b.txt", "bb");
        m_folder.WriteFile("root/sub/a.xml", "a");
        m_folder.WriteFile("root/sub/Upper.XML", "upper");
        m_folder.WriteFile("root/sub/.hidden", "h");
        m_folder.WriteFile("root/sub/nested/deep.txt", "deep");
        m_folder.WriteFile("root/sub/.git/config", "c");
    }

    std::string Pattern(const std::string& relative) const
    {
        return m_folder / relative;
    }

    Tests::CTestFolder m_folder;
};
}

TEST_F(FindFile, ListsDotEntriesFirstThenEveryNameWithItsAttributes)
{
    const std::vector<WIN32_FIND_DATAA> entries = FindAll(Pattern("root/sub/*"));
    // "." and ".." come first, then names in byte order. Upper case sorts before lower case
    // ("Upper.XML" before "a.xml"), and ".git" comes before ".hidden".
    const std::vector<std::string> expected = {".", "..", ".git", ".hidden", "Upper.XML", "a.xml", "b.txt", "nested"};
    ASSERT_EQ(Names(entries), expected);

    const std::map<std::string, DWORD> attributes = {
        {".", FILE_ATTRIBUTE_DIRECTORY},
        {"..", FILE_ATTRIBUTE_DIRECTORY},
        {".git", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
        {".hidden", FILE_ATTRIBUTE_HIDDEN},
        {"Upper.XML", FILE_ATTRIBUTE_NORMAL},
        {"a.xml", FILE_ATTRIBUTE_NORMAL},
        {"b.txt", FILE_ATTRIBUTE_NORMAL},
        {"nested", FILE_ATTRIBUTE_DIRECTORY},
    };
    for (const WIN32_FIND_DATAA& entry : entries)
    {
        EXPECT_EQ(entry.dwFileAttributes, attributes.at(entry.cFileName)) << entry.cFileName;
        // No short alternate names are given.
        EXPECT_EQ(entry.cAlternateFileName[0], '\0');
    }
    // By the order checked above, index 5 is a.xml with 1 byte and index 4 is Upper.XML with 5. A
    // real write time gives a non-zero high word.
    EXPECT_EQ(entries[5].nFileSizeLow, 1u);
    EXPECT_EQ(entries[4].nFileSizeLow, 5u);
    EXPECT_EQ(entries[4].nFileSizeHigh, 0u);
    EXPECT_NE(entries[4].ftLastWriteTime.dwHighDateTime, 0u);
}

TEST_F(FindFile, MatchesWildcardsWithoutCase)
{
    struct SCase
    {
        const char* pattern;
        std::vector<std::string> names;
    };
    const SCase cases[] = {
        {"root/sub/*.xml", {"Upper.XML", "a.xml"}},
        {"root\\SUB\\*.XML", {"Upper.XML", "a.xml"}},
        {"root/sub/?.txt", {"b.txt"}},
        {"root/sub/??.txt", {}},
        {"root/sub/A*", {"a.xml"}},
        {"root/sub/*a*", {"a.xml"}},
        {"root/sub/b.txt", {"b.txt"}},
        {"root/sub/*.*", {".", "..", ".git", ".hidden", "Upper.XML", "a.xml", "b.txt", "nested"}},
        {"root/sub/.*", {".", "..", ".git", ".hidden"}},
        {"root/sub/nested/*", {".", "..", "deep.txt"}},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(Names(FindAll(Pattern(c.pattern))), c.names) << c.pattern;
}

TEST_F(FindFile, ReportsWhyNothingWasFound)
{
    struct SCase
    {
        const char* pattern;
        DWORD error;
    };
    // A pattern that matches nothing in an existing folder, or an empty name after the separator,
    // gives ERROR_FILE_NOT_FOUND. A missing folder, or a file used as a folder, gives
    // ERROR_PATH_NOT_FOUND.
    const SCase cases[] = {
        {"root/sub/*.none", ERROR_FILE_NOT_FOUND},
        {"root/sub/", ERROR_FILE_NOT_FOUND},
        {"root/missing/*", ERROR_PATH_NOT_FOUND},
        {"root/sub/b.txt/*", ERROR_PATH_NOT_FOUND},
    };
    for (const SCase& c : cases)
    {
        WIN32_FIND_DATAA data;
        SetLastError(0);
        EXPECT_EQ(FindFirstFileA(Pattern(c.pattern).c_str(), &data), INVALID_HANDLE_VALUE) << c.pattern;
        EXPECT_EQ(GetLastError(), c.error) << c.pattern;
    }
    WIN32_FIND_DATAA data;
    // An invalid handle fails with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(FindNextFileA(INVALID_HANDLE_VALUE, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));

    HANDLE search = FindFirstFileA(Pattern("root/sub/*").c_str(), &data);
    // Only FindClose closes a find handle. CloseHandle refuses it without closing it, FindClose
    // then succeeds once, and a second FindClose fails.
    EXPECT_FALSE(CloseHandle(search)) << "a find handle is closed by FindClose";
    EXPECT_TRUE(FindClose(search));
    EXPECT_FALSE(FindClose(search)) << "closed twice";
}

TEST_F(FindFile, ARecursiveWalkThatSkipsHiddenEntriesSeesOnlyVisibleFiles)
{
    // The file manager's walk: skip "." and ".." and hidden entries, descend into folders.
    std::set<std::string> files;
    // A stack of folder prefixes relative to root/sub, where "" stands for root/sub itself. Each
    // popped prefix is listed, and its visible subfolders are pushed with a trailing '/'.
    std::vector<std::string> folders = {""};
    while (!folders.empty())
    {
        const std::string sub = folders.back();
        folders.pop_back();
        for (const WIN32_FIND_DATAA& entry : FindAll(Pattern("root/sub/" + sub + "*")))
        {
            const std::string name = entry.cFileName;
            if (name == "." || name == ".." || (entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
                continue;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                folders.push_back(sub + name + "/");
            else
                files.insert(sub + name);
        }
    }
    // .hidden and everything under the hidden .git are skipped, leaving the three visible files
    // and the one nested file.
    EXPECT_EQ(files, (std::set<std::string>{"Upper.XML", "a.xml", "b.txt", "nested/deep.txt"}));
}

TEST_F(FindFile, SizesAboveFourGibibytesUseTheHighWord)
{
    const std::string path = m_folder / "root/sparse.bin";
    const int file = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(file, 0);
    // 5 GiB + 7 is 5368709127 bytes. The high word is 5368709127 / 2^32 = 1, and the low word is
    // the remainder, 2^30 + 7.
    const off_t size = (5LL << 30) + 7; // sparse: takes no disk space
    const bool sized = ftruncate(file, size) == 0;
    close(file);
    ASSERT_TRUE(sized);
    // A pattern without wildcards finds just the one file.
    const std::vector<WIN32_FIND_DATAA> entries = FindAll(m_folder / "root/sparse.bin");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].nFileSizeHigh, 1u);
    EXPECT_EQ(entries[0].nFileSizeLow, (1u << 30) + 7);
}
