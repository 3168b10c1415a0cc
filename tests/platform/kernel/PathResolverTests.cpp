// Case-insensitive path resolution and the fopen built on it.
#include "platform/kernel/Kernel.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
// Appends 256-byte chunks until fread returns zero, which happens both at end of file and on a
// read error, so an error simply ends the text early.
std::string ReadAll(FILE* stream)
{
    std::string text;
    char buffer[256];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, stream)) > 0)
        text.append(buffer, got);
    return text;
}

// Each test gets a fresh folder of mixed-case files. It includes two pairs that differ only in
// case, so the tie-breaking rules of the resolver can be observed.
class PathResolver : public testing::Test
{
protected:
    PathResolver()
    {
        m_folder.WriteFile("data/xml/game.xml", "game");
        m_folder.WriteFile("data/Sounds/Music.OGG", "music");
        m_folder.WriteFile("data/exact/File.txt", "upper");
        m_folder.WriteFile("data/exact/file.txt", "lower");
        m_folder.WriteFile("data/twins/abc.TXT", "second");
        // Written after its twin, yet it must be the one chosen for "Abc.txt": 'A' (0x41) sorts
        // before 'a' (0x61), so "ABC.txt" is first in byte order.
        m_folder.WriteFile("data/twins/ABC.txt", "first");
        m_folder.WriteFile("data/short.txt", "short");
    }

    Tests::CTestFolder m_folder;
};
}

TEST_F(PathResolver, FindsEachComponentWhateverItsCase)
{
    struct SCase
    {
        const char* given;
        bool found;
        const char* resolved;
    };
    // Existing components take their spelling on disk, and backslashes become slashes. Runs of
    // separators shrink to one, while a trailing separator is kept. Everything after the first
    // missing component is appended exactly as given.
    const SCase cases[] = {
        {"DATA\\Xml\\Game.XML", true, "data/xml/game.xml"},
        {"data/xml/game.xml", true, "data/xml/game.xml"},
        {"data\\sounds\\music.ogg", true, "data/Sounds/Music.OGG"},
        {"data//XML///game.xml", true, "data/xml/game.xml"},
        {"DATA\\XML\\", true, "data/xml/"},
        // An exact name wins over one that differs in case; otherwise the first in byte order.
        {"data/exact/File.txt", true, "data/exact/File.txt"},
        {"data/exact/file.txt", true, "data/exact/file.txt"},
        {"data/exact/FILE.TXT", true, "data/exact/File.txt"},
        {"data/twins/Abc.txt", true, "data/twins/ABC.txt"},
        // Longer and shorter names are other names.
        {"data/short.tx", false, "data/short.tx"},
        {"data/short.txtx", false, "data/short.txtx"},
        {"data/shor.txt", false, "data/shor.txt"},
        // The part found, then the rest as given: the path to create.
        {"DATA/XML/New.xml", false, "data/xml/New.xml"},
        {"Data\\Missing\\Deeper\\x.txt", false, "data/Missing/Deeper/x.txt"},
    };
    for (const SCase& c : cases)
    {
        std::string resolved;
        // The folder prefix already exists in its real case, so only the given suffix is actually
        // resolved. Each failure names its input.
        EXPECT_EQ(Platform::ResolvePath((m_folder.Path() + "/" + c.given).c_str(), resolved), c.found) << c.given;
        // The expected text includes the folder prefix, so the resolver must return a full path,
        // not just the part it looked up.
        EXPECT_EQ(resolved, m_folder / c.resolved) << c.given;
    }
    // Seeded with "stale" to show that a failed resolution of the empty string clears the output
    // rather than leaving old text in it.
    std::string resolved = "stale";
    EXPECT_FALSE(Platform::ResolvePath("", resolved));
    EXPECT_EQ(resolved, "");
    EXPECT_FALSE(Platform::ResolvePath(nullptr, resolved));
}

TEST_F(PathResolver, ResolvesRelativePathsFromTheCurrentFolder)
{
    // The current folder is process-wide. The results are therefore kept in locals and checked
    // only after the previous folder is restored, so later tests run where they expect.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.Path());
    std::string resolved;
    const bool found = Platform::ResolvePath("Data\\XML\\GAME.xml", resolved);
    // "." and ".." are kept as written rather than folded away. Only named components change:
    // "DATA" becomes "data" and "short.TXT" becomes "short.txt".
    const bool dotFound = Platform::ResolvePath(".\\data\\..\\DATA\\short.TXT", resolved) && resolved == "./data/../data/short.txt";
    std::filesystem::current_path(previous);
    EXPECT_TRUE(found);
    EXPECT_TRUE(dotFound) << resolved;
}

TEST_F(PathResolver, OpenFileReadsMixedCaseNamesAndWritesIntoExistingFolders)
{
    FILE* game = Platform::OpenFile((m_folder.Path() + "/DATA\\Xml\\Game.XML").c_str(), "rb");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(ReadAll(game), "game");
    fclose(game);

    // One letter short is a different name, so nothing matches, and errno is left as ENOENT.
    EXPECT_EQ(Platform::OpenFile((m_folder.Path() + "/data/xml/game.xm").c_str(), "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);

    // Text mode is accepted and translates nothing.
    FILE* created = Platform::OpenFile((m_folder.Path() + "/DATA/XML/New.xml").c_str(), "wt");
    ASSERT_NE(created, nullptr);
    fputs("line\n", created);
    fclose(created);
    EXPECT_TRUE(std::filesystem::exists(m_folder / "data/xml/New.xml"));
    // Five bytes are four letters plus a single '\n' byte.
    EXPECT_EQ(std::filesystem::file_size(m_folder / "data/xml/New.xml"), 5u);

    // Writing a name that exists in another case writes that file, not a twin.
    FILE* rewritten = Platform::OpenFile((m_folder.Path() + "/data/XML/GAME.XML").c_str(), "at");
    ASSERT_NE(rewritten, nullptr);
    fputs("+more", rewritten);
    fclose(rewritten);
    FILE* reread = Platform::OpenFile((m_folder.Path() + "/data/xml/game.xml").c_str(), "rt");
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(ReadAll(reread), "game+more");
    fclose(reread);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "data/XML/GAME.XML"));

    EXPECT_EQ(Platform::OpenFile((m_folder.Path() + "/DATA/xml").c_str(), "rb"), nullptr) << "a folder is not a file";
    // A path that resolves to a folder fails, with errno EISDIR.
    EXPECT_EQ(errno, EISDIR);

    // A folder that does not exist is not created for a write, so the open fails.
    EXPECT_EQ(Platform::OpenFile((m_folder.Path() + "/nowhere/new.txt").c_str(), "wb"), nullptr);
    EXPECT_EQ(Platform::OpenFile((m_folder.Path() + "/data/short.txt").c_str(), nullptr), nullptr);
    EXPECT_EQ(Platform::OpenFile(nullptr, "rb"), nullptr);
}
