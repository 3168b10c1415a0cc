// Name resolution through the file manager: mounted paks in search order, data folders on disk,
// file listings and wildcard matching.

#include "engine/core/File.h"
#include "engine/core/FileFinder.h"
#include "engine/core/FileManager.h"
#include "engine/core/PakFile.h"
#include "engine/core/PakWriter.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using Engine::CFile;
using Engine::CFileFinder;
using Engine::CFileManager;
using Engine::CPakWriter;
using Engine::CString;
using Tests::CLogCapture;
using Tests::CTestFolder;

namespace
{
// Opens the name through CFile, so it goes through the file manager's paks and folders, and
// returns the whole content; "<missing>" stands for a failed open and is a text no test file here
// holds.
std::string ReadName(const std::string& name)
{
    CFile file;
    if (!file.Open(name.c_str()))
        return "<missing>";
    std::string content(static_cast<size_t>(file.GetSize()), '\0');
    // A failed read gives a negative count, taken as 0; the string is cut to the bytes actually
    // read, so a short read shows up as a shorter text.
    content.resize(static_cast<size_t>(std::max(file.Read(content.data(), file.GetSize()), 0)));
    return content;
}

// Turns the manager's name list into std::string so gtest can compare it with a plain vector and
// print both on failure.
std::vector<std::string> ToStrings(const std::vector<CString>& names)
{
    std::vector<std::string> strings;
    for (const CString& name : names)
        strings.push_back(name.GetString());
    return strings;
}

// The file manager is one shared instance, so every test starts and ends with Clear; otherwise
// paks, folders and mode left by one test would change name lookup in the next.
class FileManagerTest : public testing::Test
{
protected:
    void SetUp() override { CFileManager::GetInstance().Clear(); }
    void TearDown() override { CFileManager::GetInstance().Clear(); }

    // Writes a pak holding the entries in the given order into the test folder and returns its
    // path; EXPECT lets the test go on, so a failed write shows up again when the pak is mounted.
    std::string MakePak(const std::string& fileName, const std::vector<std::pair<std::string, std::string>>& entries)
    {
        CPakWriter writer;
        for (const auto& entry : entries)
            writer.AddEntry(entry.first.c_str(), entry.second.data(), entry.second.size());
        std::string path = m_Folder.File(fileName);
        EXPECT_TRUE(writer.WriteFile(path.c_str()));
        return path;
    }

    CFileManager& Manager() { return CFileManager::GetInstance(); }

    CTestFolder m_Folder;
};
} // namespace

// A position of -1 appends, and lookups try paks from index 0 up and take the first holder:
// main.pak hides patch.pak's xml/game.xml, while only/patch still falls through to patch.pak.
TEST_F(FileManagerTest, EarlierPaksWinAndALanguagePakGoesFirst)
{
    std::string main = MakePak("Moravel.pak", {{"xml/game.xml", "main game"}, {"text/title.txt", "main title"}, {"only/main", "m"}});
    std::string patch = MakePak("patch.pak", {{"xml/game.xml", "patched game"}, {"only/patch", "p"}});
    std::string language = MakePak("MoravelDE.pak", {{"TEXT\\Title.txt", "Titel"}});

    ASSERT_TRUE(Manager().AddPak(main.c_str(), -1));
    ASSERT_TRUE(Manager().AddPak(patch.c_str(), -1));
    // The name uses a backslash yet finds the entry stored as xml/game.xml.
    EXPECT_EQ(ReadName("xml\\game.xml"), "main game");
    EXPECT_EQ(ReadName("only/patch"), "p");

    // Position 0 puts the language pak before the others, which keep their order behind it.
    ASSERT_TRUE(Manager().AddPak(language.c_str(), 0));
    ASSERT_EQ(Manager().GetPakCount(), 3);
    EXPECT_STREQ(Manager().GetPak(0)->GetPath().GetString(), language.c_str());
    EXPECT_STREQ(Manager().GetPak(1)->GetPath().GetString(), main.c_str());
    EXPECT_STREQ(Manager().GetPak(2)->GetPath().GetString(), patch.c_str());
    // The entry was stored as TEXT\Title.txt, so names match whatever their case and separator;
    // being first, the language pak hides main.pak's text/title.txt.
    EXPECT_EQ(ReadName("text/title.txt"), "Titel");
    EXPECT_EQ(ReadName("only/main"), "m");

    // A position past the end appends; a failed mount leaves the list alone.
    ASSERT_TRUE(Manager().AddPak(patch.c_str(), 99));
    // The same file can be mounted twice; it now sits at index 3 as well as 2.
    EXPECT_STREQ(Manager().GetPak(3)->GetPath().GetString(), patch.c_str());
    EXPECT_FALSE(Manager().AddPak(m_Folder.File("missing.pak").c_str(), 0));
    EXPECT_EQ(Manager().GetPakCount(), 4);
}

// Names are matched against the disk folder piece by piece without regard to case or separator,
// but each piece must match in full: a shorter or longer file name, a folder, or a shorter folder
// name all fail.
TEST_F(FileManagerTest, DataFoldersMatchNamesWhateverTheirCase)
{
    m_Folder.Write("data/xml/game.xml", "from disk");
    m_Folder.Write("data/xml/game.xml2", "longer");
    // Folders are searched only in data-folder mode, as the next test shows.
    Manager().SetDataFolderMode(true);
    Manager().AddFolder(m_Folder.GetPath().c_str());
    struct
    {
        const char* name;
        const char* content;
    } cases[] = {
        {"data/xml/game.xml", "from disk"},
        {"DATA\\Xml\\Game.XML", "from disk"},
        {"Data/XML\\GAME.xml", "from disk"},
        {"data/xml/game.xm", "<missing>"},
        {"data/xml/game.xml2", "longer"},
        {"data/xml/game.xml23", "<missing>"},
        {"data/xml", "<missing>"}, // a folder is not a file
        {"dat/xml/game.xml", "<missing>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadName(c.name), c.content) << c.name;

    // The engine's own layout: the folder "data" and names relative to it.
    Manager().UseDataFolder();
    // UseDataFolder left one folder, so it replaced the folder added above rather than adding to
    // it.
    ASSERT_EQ(Manager().GetFolders().size(), 1u);
    // The data folder is found relative to the working directory, so the test moves there and back
    // afterwards; EXPECT does not leave the test, so the restore always runs.
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_Folder.GetPath());
    EXPECT_EQ(ReadName("XML\\Game.xml"), "from disk");
    std::filesystem::current_path(previous);
}

// With both folders holding shared.txt, the one added first wins; own.txt, held only by the
// second, is still found.
TEST_F(FileManagerTest, FoldersAreSearchedInOrderAndOnlyInDataFolderMode)
{
    m_Folder.Write("one/shared.txt", "one");
    m_Folder.Write("two/shared.txt", "two");
    m_Folder.Write("two/own.txt", "own");
    Manager().AddFolder(m_Folder.File("one").c_str());
    Manager().AddFolder(m_Folder.File("two").c_str());
    // Data-folder mode is still off here, so the folders are not searched and the relative name is
    // not found.
    EXPECT_EQ(ReadName("shared.txt"), "<missing>");
    Manager().SetDataFolderMode(true);
    EXPECT_EQ(ReadName("shared.txt"), "one");
    EXPECT_EQ(ReadName("own.txt"), "own");

    // A name a mounted pak holds comes from the pak even in data-folder mode.
    std::string pak = MakePak("a.pak", {{"shared.txt", "pak"}});
    ASSERT_TRUE(Manager().AddPak(pak.c_str(), -1));
    EXPECT_EQ(ReadName("shared.txt"), "pak");
    EXPECT_EQ(ReadName("own.txt"), "own");

    // Without folders a name is opened as it is given.
    Manager().Clear();
    Manager().SetDataFolderMode(true);
    // The full path is given with other case and a backslash and still reaches two/own.txt on
    // disk, so the case-blind matching also applies to a plain path.
    EXPECT_EQ(ReadName(m_Folder.File("TWO\\Own.TXT")), "own");
}

TEST_F(FileManagerTest, AMissingNameIsLoggedAndNotThrown)
{
    // A failed open returns false, leaves the file closed and writes exactly this one log line;
    // nothing is thrown.
    CLogCapture log;
    CFile file;
    EXPECT_FALSE(file.Open("nowhere/none.xml"));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"CFile::Open(...) : Unable to open file 'nowhere/none.xml'"});
}

TEST_F(FileManagerTest, FindFilesListsAFoldersFilesBeforeItsSubFolders)
{
    // Names starting with a dot, files and folders alike, are left out; results are relative to
    // the opened folder and use '/'.
    for (const char* name : {"a.txt", "b.xml", ".hidden.txt", "sub1/c.txt", "sub1/deep/d.txt", "sub1/deep/.e.txt", "sub2/e.txt",
                             "sub2/f.xml", ".git/g.txt", "sub3/x/y/z.txt"})
        m_Folder.Write(std::string("root/") + name, "x");
    m_Folder.Write("second/s.txt", "x");

    CFileFinder finder;
    ASSERT_TRUE(finder.Open(m_Folder.File("root").c_str()));
    std::vector<std::string> found;
    while (finder.Next())
        found.push_back(finder.GetResult().GetString());
    // Sub-folders are taken from a stack: the last discovered first, each with its own files
    // before the folders found inside it.
    std::vector<std::string> expected = {"a.txt", "b.xml", "sub3/x/y/z.txt", "sub2/e.txt", "sub2/f.xml", "sub1/c.txt", "sub1/deep/d.txt"};
    EXPECT_EQ(found, expected);
    // Once the listing is exhausted, Next keeps returning false.
    EXPECT_FALSE(finder.Next());
    EXPECT_FALSE(finder.Open(m_Folder.File("no such folder").c_str()));

    Manager().SetDataFolderMode(true);
    Manager().AddFolder(m_Folder.File("root").c_str());
    Manager().AddFolder(m_Folder.File("second").c_str());
    std::vector<CString> names;
    // Folders are listed in the order they were added, each in finder order and relative to
    // itself; '*' also crosses '/', so sub3/x/y/z.txt matches *.txt.
    Manager().FindFiles("*.txt", names);
    EXPECT_EQ(ToStrings(names), (std::vector<std::string>{"a.txt", "sub3/x/y/z.txt", "sub2/e.txt", "sub1/c.txt", "sub1/deep/d.txt", "s.txt"}));
    names.clear();
    Manager().FindFiles("sub?/*.XML", names); // case-sensitive
    EXPECT_TRUE(names.empty());
}

// Listings go pak by pak in mount order and, within a pak, in the order its entries were written;
// a name held by two paks appears twice, SPR/d.spr fails the case-sensitive match, and the disk
// folder is skipped because data-folder mode is off.
TEST_F(FileManagerTest, FindFilesInPaksFollowsMountAndIndexOrder)
{
    std::string first = MakePak("first.pak", {{"spr/b.spr", ""}, {"xml/x.xml", ""}, {"spr/a.spr", ""}});
    std::string second = MakePak("second.pak", {{"spr/c.spr", ""}, {"spr/b.spr", ""}, {"SPR/d.spr", ""}});
    ASSERT_TRUE(Manager().AddPak(first.c_str(), -1));
    ASSERT_TRUE(Manager().AddPak(second.c_str(), -1));
    m_Folder.Write("spr/disk.spr", "not listed without data-folder mode");
    Manager().AddFolder(m_Folder.GetPath().c_str());
    std::vector<CString> names;
    Manager().FindFiles("spr/*.spr", names);
    EXPECT_EQ(ToStrings(names), (std::vector<std::string>{"spr/b.spr", "spr/a.spr", "spr/c.spr", "spr/b.spr"}));
}

// '*' matches any run, empty or holding '/', '?' exactly one character and '**' a literal star;
// matching is case-sensitive unless asked otherwise.
TEST(MatchWildcard, Table)
{
    struct
    {
        const char* name;
        const char* pattern;
        bool ignoreCase;
        bool matches;
    } cases[] = {
        {"sound.xml", "*.xml", false, true},
        {"sound.xml", "*.XML", false, false},
        {"sound.xml", "*.XML", true, true},
        {"a", "?", false, true},
        {"ab", "?", false, false},
        {"", "?", false, false},
        {"", "*", false, true},
        {"", "", false, true},
        {"a", "", false, false},
        {"spr/figures.spr", "spr/*.spr", false, true},
        {"spr/figures.spr", "spr/*", false, true},
        {"place/a.place", "spr/*", false, false},
        {"abc", "a*c", false, true},
        {"ac", "a*c", false, true},
        {"abcbc", "a*bc", false, true},
        {"abcbd", "a*bc", false, false},
        {"a.b.c", "*.c", false, true},
        {"abc", "a?c", false, true},
        {"abc", "*?", false, true},
        {"abc", "*?c", false, true},
        {"a*b", "a**b", false, true},   // "**" stands for a literal '*'
        {"axb", "a**b", false, false},
        {"a*", "**", false, true},
        {"ab", "**", false, false},
        {"aXbXc", "*x*X*", true, true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "*a*a*a*a*a*a*a*a*a*a*a*a*b", false, false},
    };
    // The last case has many stars and no 'b' among forty letters; a matcher that retried every
    // star at every position would take very long to say no.
    for (const auto& c : cases)
        EXPECT_EQ(CFileManager::MatchWildcard(c.name, c.pattern, c.ignoreCase), c.matches)
            << "'" << c.name << "' against '" << c.pattern << "'" << (c.ignoreCase ? " ignoring case" : "");
}
