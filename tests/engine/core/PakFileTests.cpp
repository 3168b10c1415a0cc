// Pak archives written by the builder's writer and read back by the engine, and the archives a
// damaged file gives.

#include "engine/core/ByteOrder.h"
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/FileManager.h"
#include "engine/core/FormatConstants.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/PakFile.h"
#include "engine/core/PakWriter.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

using Engine::CException;
using Engine::CFile;
using Engine::CFileManager;
using Engine::CMemoryFile;
using Engine::CPakFile;
using Engine::CPakWriter;
using Tests::CLogCapture;
using Tests::CTestFolder;
namespace PakFormat = Engine::PakFormat;

namespace
{
typedef std::vector<std::pair<std::string, std::string>> Entries;

std::string Bytes(const std::vector<uint8_t>& image)
{
    return std::string(image.begin(), image.end());
}

std::string BuildPak(const Entries& entries, uint32_t flags)
{
    CPakWriter writer;
    for (const auto& entry : entries)
        writer.AddEntry(entry.first.c_str(), entry.second.data(), entry.second.size());
    return Bytes(writer.Build(flags));
}

std::string ReadEntry(const char* name)
{
    CFile file;
    if (!file.Open(name))
        return "<missing>";
    std::string content(static_cast<size_t>(file.GetSize()), '\0');
    int got = file.Read(content.data(), file.GetSize());
    content.resize(static_cast<size_t>(got));
    return content;
}

// Every byte value, so that the substitution table is crossed completely.
std::string AllBytes()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

class PakFileTest : public testing::Test
{
protected:
    void SetUp() override { CFileManager::GetInstance().Clear(); }
    void TearDown() override { CFileManager::GetInstance().Clear(); }

    // Writes `image` as a file of the scratch folder and returns its path.
    std::string Save(const std::string& name, const std::string& image)
    {
        m_Folder.Write(name, image);
        return m_Folder.File(name);
    }

    CTestFolder m_Folder;
};
} // namespace

TEST_F(PakFileTest, BuiltArchivesReadBackEntryByEntry)
{
    const Entries entries = {
        {"xml/game.xml", "<game lives=\"3\"/>"},
        {"spr/figures.spr", AllBytes()},
        {"empty.txt", ""},
        {"sound\\music.ogg", std::string(5000, '\x7f') + AllBytes()},
    };
    for (uint32_t flags : {0u, 1u, 2u, 3u})
    {
        SCOPED_TRACE(flags);
        CFileManager::GetInstance().Clear();
        std::string image = BuildPak(entries, flags);
        std::string path = Save("flags" + std::to_string(flags) + ".pak", image);

        // What lies on disk: the index names and the bytes appear in plain text only when their
        // flag is clear.
        bool plainIndex = image.find("spr/figures.spr") != std::string::npos;
        bool plainBytes = image.find(AllBytes()) != std::string::npos;
        EXPECT_EQ(plainIndex, (flags & PakFormat::FLAG_SCRAMBLED_INDEX) == 0);
        EXPECT_EQ(plainBytes, (flags & PakFormat::FLAG_SUBSTITUTED_BYTES) == 0);

        ASSERT_TRUE(CFileManager::GetInstance().AddPak(path.c_str(), -1));
        CPakFile* pak = CFileManager::GetInstance().GetPak(0);
        EXPECT_EQ(pak->GetEntryCount(), 4);
        EXPECT_EQ(pak->GetFlags(), flags);
        EXPECT_EQ(pak->GetVersion(), PakFormat::VERSION);
        for (size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_STREQ(pak->GetEntryName(static_cast<int>(i)).GetString(), entries[i].first.c_str());
            EXPECT_EQ(ReadEntry(entries[i].first.c_str()), entries[i].second) << entries[i].first;
        }
    }
}

TEST_F(PakFileTest, NamesMatchWhateverTheirCaseAndSeparator)
{
    std::string path = Save("names.pak", BuildPak({{"data/xml/game.xml", "game"}, {"a", "short"}}, 3));
    CPakFile pak;
    ASSERT_TRUE(pak.Open(path.c_str()));
    struct
    {
        const char* query;
        int index;
    } cases[] = {
        {"data/xml/game.xml", 0},
        {"DATA\\Xml\\Game.XML", 0},
        {"data\\xml/GAME.xml", 0},
        {"data/xml/game.xm", -1},
        {"data/xml/game.xml2", -1},
        {"/data/xml/game.xml", -1},
        {"data//xml/game.xml", -1},
        {"A", 1},
        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pak.FindEntry(c.query), c.index) << c.query;
}

TEST_F(PakFileTest, TheFirstOfEqualNamesWins)
{
    std::string path = Save("dups.pak", BuildPak({{"a.txt", "first"}, {"A.TXT", "second"}, {"b\\c", "third"}, {"B/C", "fourth"}}, 3));
    CPakFile pak;
    ASSERT_TRUE(pak.Open(path.c_str()));
    EXPECT_EQ(pak.FindEntry("a.txt"), 0);
    EXPECT_EQ(pak.FindEntry("A.txt"), 0);
    EXPECT_EQ(pak.FindEntry("b/c"), 2);
}

TEST_F(PakFileTest, EveryEntryOfALargeIndexIsFound)
{
    CPakWriter writer;
    for (int i = 0; i < 5000; ++i)
    {
        std::string name = "dir" + std::to_string(i % 17) + "/Entry" + std::to_string(i) + ".bin";
        writer.AddEntry(name.c_str(), &i, sizeof(i));
    }
    std::string path = Save("large.pak", Bytes(writer.Build(3)));
    CPakFile pak;
    ASSERT_TRUE(pak.Open(path.c_str()));
    for (int i = 0; i < 5000; ++i)
    {
        std::string name = "DIR" + std::to_string(i % 17) + "\\entry" + std::to_string(i) + ".BIN";
        ASSERT_EQ(pak.FindEntry(name.c_str()), i);
    }
    EXPECT_EQ(pak.FindEntry("dir0/entry5000.bin"), -1);
}

TEST_F(PakFileTest, AnEmptyArchiveMountsAndFindsNothing)
{
    std::string path = Save("empty.pak", BuildPak({}, 3));
    ASSERT_TRUE(CFileManager::GetInstance().AddPak(path.c_str(), -1));
    EXPECT_EQ(CFileManager::GetInstance().GetPak(0)->GetEntryCount(), 0);
    EXPECT_EQ(CFileManager::GetInstance().GetPak(0)->FindEntry("anything"), -1);
    CFile file;
    EXPECT_FALSE(file.Open("anything"));
}

TEST_F(PakFileTest, ASuccessfulMountLogsItsSteps)
{
    CLogCapture log;
    std::string image = BuildPak({{"a", "1"}, {"b", "22"}}, 3);
    std::string path = Save("Moravel.pak", image);
    ASSERT_TRUE(CFileManager::GetInstance().AddPak(path.c_str(), -1));
    std::vector<std::string> expected = {
        "[Adding PAK File '" + path + "' begin]",
        "    Opening '" + path + "' : OK",
        "    Reading header : Found 2 file(s), Version 0x00010000",
        "    Data started at offset : 162",
        "    Total PAK file size : " + std::to_string(image.size()),
        "[Adding PAK File '" + path + "' end]",
    };
    EXPECT_EQ(log.Lines(), expected);
}

// A damaged archive fails its mount with its fault in the mount's section, and a file it may have
// held then cannot be opened: the line after the open's names the archive and its fault, so that
// the refusal that follows (the locale file's, at the start) has it just before it.
TEST_F(PakFileTest, DamagedArchivesFailTheMountAndAreNamedWhenAFileIsMissing)
{
    const std::string good = BuildPak({{"a.txt", "alpha"}, {"b.txt", "beta"}}, 0);
    const int size = static_cast<int>(good.size());
    auto withWord = [&](size_t offset, uint32_t value) {
        std::string image = good;
        Engine::WriteLE32(reinterpret_cast<uint8_t*>(image.data()) + offset, value);
        return image;
    };
    std::string firstByte = good;
    firstByte[0] = static_cast<char>(firstByte[0] ^ 0x01);
    const size_t secondOffset = PakFormat::HEADER_SIZE + PakFormat::ENTRY_SIZE + PakFormat::ENTRY_OFFSET_FIELD;
    struct
    {
        const char* name;
        std::string image;
        const char* logged;
        const char* fault;
    } cases[] = {
        {"not a pak", "JUNKJUNKJUNKJUNKJUNK", "Reading header : Wrong pak file ID", "Wrong pak file ID"},
        {"first byte flipped", firstByte, "Reading header : Wrong pak file ID", "Wrong pak file ID"},
        {"shorter than its header", good.substr(0, 10), "Reading header : Wrong pak file ID", "Wrong pak file ID"},
        {"negative count", withWord(12, 0xFFFFFFFF), "Reading header : Invalid number of files", "Invalid number of files"},
        {"count beyond the file", withWord(12, 3), "Corrupted file index!", "Corrupted file index!"},
        {"count whose index overflows", withWord(12, 0x7FFFFFFF), "Corrupted file index!", "Corrupted file index!"},
        {"index cut short", good.substr(0, PakFormat::HEADER_SIZE + PakFormat::ENTRY_SIZE + 10), "Corrupted file index!",
         "Corrupted file index!"},
        {"cut in half", good.substr(0, good.size() / 2), "Corrupted file index!", "Corrupted file index!"},
        {"offset past the end", withWord(secondOffset, static_cast<uint32_t>(size + 1)), "Corrupted file index!",
         "Corrupted file index!"},
        {"offset inside the index", withWord(secondOffset, 20), "Corrupted file index!", "Corrupted file index!"},
        {"offset beyond 2 GiB", withWord(secondOffset, 0x80000000u), "Corrupted file index!", "Corrupted file index!"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CFileManager::GetInstance().Clear();
        CLogCapture log;
        std::string path = Save("damaged.pak", c.image);
        EXPECT_FALSE(CFileManager::GetInstance().AddPak(path.c_str(), -1));
        EXPECT_EQ(CFileManager::GetInstance().GetPakCount(), 0);
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        EXPECT_TRUE(log.Contains("[Adding PAK File '" + path + "' end]")) << log.Text();

        EXPECT_EQ(ReadEntry("a.txt"), "<missing>");
        const std::vector<std::string> lines = log.Lines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "CFile::Open(...) : Unable to open file 'a.txt'");
        EXPECT_EQ(lines.back(), "CFile::Open(...) : 'a.txt' may be in an archive that could not be mounted : '" + path +
                                    "' (" + c.fault + ")");
    }

    CFileManager::GetInstance().Clear();
    CLogCapture log;
    EXPECT_FALSE(CFileManager::GetInstance().AddPak(m_Folder.File("missing.pak").c_str(), -1));
    EXPECT_TRUE(log.Contains("Opening '" + m_Folder.File("missing.pak") + "' : Can't open file")) << log.Text();
    EXPECT_EQ(ReadEntry("a.txt"), "<missing>");
    EXPECT_EQ(log.Lines().back(), "CFile::Open(...) : 'a.txt' may be in an archive that could not be mounted : '" +
                                      m_Folder.File("missing.pak") + "' (Can't open file)");
    // A file that a later mount holds opens as before; Clear forgets the refusal.
    ASSERT_TRUE(CFileManager::GetInstance().AddPak(Save("good.pak", good).c_str(), -1));
    EXPECT_EQ(ReadEntry("b.txt"), "beta");
    CFileManager::GetInstance().Clear();
    CLogCapture cleared;
    EXPECT_EQ(ReadEntry("a.txt"), "<missing>");
    EXPECT_FALSE(cleared.Contains("may be in an archive")) << cleared.Text();
}

// Flags beyond the format's two mean nothing: the archive mounts as its two flags say, and the
// mount's section says what was ignored.
TEST_F(PakFileTest, FlagBitsWithoutMeaningAreLoggedAndIgnored)
{
    std::string image = BuildPak({{"a.txt", "alpha"}, {"b.txt", "beta"}},
                                 PakFormat::FLAG_SCRAMBLED_INDEX | PakFormat::FLAG_SUBSTITUTED_BYTES);
    Engine::WriteLE32(reinterpret_cast<uint8_t*>(image.data()) + 8, 0x7FFFFFFFu);
    CLogCapture log;
    const std::string path = Save("flags.pak", image);
    ASSERT_TRUE(CFileManager::GetInstance().AddPak(path.c_str(), -1));
    EXPECT_EQ(ReadEntry("a.txt"), "alpha");
    EXPECT_EQ(ReadEntry("b.txt"), "beta");
    EXPECT_TRUE(log.Contains("Flags 0x7fffffff : the bits 0x7ffffffc have no meaning and are ignored")) << log.Text();
}

TEST_F(PakFileTest, EntriesAtOrPastTheEndFailOnlyWhenOpened)
{
    std::string image = BuildPak({{"empty", ""}, {"cut", "0123456789"}}, 0);
    const int size = static_cast<int>(image.size());
    uint8_t* bytes = reinterpret_cast<uint8_t*>(image.data());
    // "empty" starts exactly at the end of the file; "cut" claims 10 bytes more than are there.
    Engine::WriteLE32(bytes + PakFormat::HEADER_SIZE + PakFormat::ENTRY_OFFSET_FIELD, static_cast<uint32_t>(size));
    Engine::WriteLE32(bytes + PakFormat::HEADER_SIZE + PakFormat::ENTRY_SIZE + PakFormat::ENTRY_SIZE_FIELD, 20);
    std::string path = Save("edges.pak", image);
    ASSERT_TRUE(CFileManager::GetInstance().AddPak(path.c_str(), -1));

    CFile file;
    ASSERT_TRUE(file.Open("empty"));
    EXPECT_EQ(file.GetSize(), 0);
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, 4), 0);

    CLogCapture log;
    try
    {
        file.Open("cut");
        FAIL() << "the window does not fit the file";
    }
    catch (const CException& e)
    {
        EXPECT_STREQ(e.GetMessage().GetString(), "CInFile : Requested size is invalid (10 < 20)");
    }
    EXPECT_FALSE(file.IsOpen());
    // The log names the entry and the archive, which the message does not.
    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "CPakFile::OpenEntry(...) : Entry 'cut' of '" + path + "' does not fit the archive");

    // A size beyond what a window can hold fails the same way.
    Engine::WriteLE32(bytes + PakFormat::HEADER_SIZE + PakFormat::ENTRY_SIZE + PakFormat::ENTRY_SIZE_FIELD, 0xFFFFFFF0u);
    CFileManager::GetInstance().Clear();
    path = Save("huge.pak", image);
    ASSERT_TRUE(CFileManager::GetInstance().AddPak(path.c_str(), -1));
    EXPECT_THROW(file.Open("cut"), CException);
}

TEST_F(PakFileTest, UnterminatedNamesEndAtTheirLastByte)
{
    const std::string longName(PakFormat::NAME_SIZE, 'n');
    std::string image = BuildPak({{"placeholder", "long"}, {"next", "x"}}, 0);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(image.data());
    memcpy(bytes + PakFormat::HEADER_SIZE, longName.data(), longName.size()); // no terminator
    for (uint32_t flags : {0u, 1u})
    {
        SCOPED_TRACE(flags);
        std::string stored = image;
        if (flags)
        {
            Engine::WriteLE32(reinterpret_cast<uint8_t*>(stored.data()) + 8, flags);
            PakFormat::ScrambleIndex(reinterpret_cast<uint8_t*>(stored.data()) + PakFormat::HEADER_SIZE, 2 * PakFormat::ENTRY_SIZE);
        }
        CMemoryFile stream(stored.data(), static_cast<int>(stored.size()));
        CPakFile pak;
        ASSERT_TRUE(pak.ReadHeader(stream));
        // The byte after the name is the offset's low byte: a reader running past the 65 name
        // bytes would take it (and what follows) for part of the name.
        const char offsetLow = static_cast<char>(pak.GetEntry(0).m_Offset[0]);
        EXPECT_EQ(pak.FindEntry(longName.c_str()), 0);
        EXPECT_EQ(pak.FindEntry((longName + offsetLow).c_str()), -1);
        EXPECT_EQ(pak.FindEntry(longName.substr(1).c_str()), -1);
        EXPECT_EQ(pak.GetEntryName(0).GetLength(), PakFormat::NAME_SIZE);
        EXPECT_EQ(pak.FindEntry("next"), 1);
    }
}

TEST_F(PakFileTest, TheWriterRefusesNamesTheIndexCannotHold)
{
    CPakWriter writer;
    EXPECT_THROW(writer.AddEntry("", "x", 1), CException);
    EXPECT_THROW(writer.AddEntry(std::string(PakFormat::NAME_SIZE, 'a').c_str(), "x", 1), CException);
    EXPECT_NO_THROW(writer.AddEntry(std::string(PakFormat::NAME_SIZE - 1, 'a').c_str(), "x", 1));
    EXPECT_EQ(writer.GetEntryCount(), 1);
}

// An archive whose bytes were worked out by hand from the rules beside the format's constants,
// so that a constant changed in both the reader and the writer cannot go unnoticed. One entry
// "a.txt" of the three bytes "Hi!" at offset 89 (16 header bytes + one 73-byte index entry), index
// scrambled and bytes substituted (flags 3).
//
// Index keystream: r starts at the low byte of 73 - 0x5D = 0xEC, a = 0x3B, b = 0xC7.
//   byte 0: r = 0xEC + 0x3B = 0x27, a = 0x3B + 0x27 = 0x62, b = (0x62 + 0xC7) ^ 0x27 = 0x0E;
//           'a' 0x61 ^ 0x0E = 0x6F
//   byte 1: r = 0x27 + 0x62 = 0x89, a = 0x62 + 0x89 = 0xEB, b = (0xEB + 0x0E) ^ 0x89 = 0x70;
//           '.' 0x2E ^ 0x70 = 0x5E
//   ... and so on over the zero padding of the name, the offset 89 and the size 3.
// Substitution: the stored bytes 0x8A, 0xF2, 0x00 read as table entries 0x48 'H', 0x69 'i', 0x21 '!'.
TEST_F(PakFileTest, AnArchiveWorkedOutByHandReadsAndIsWrittenAlike)
{
    const uint8_t header[] = {'Q', 'P', 'A', 'K', 0x00, 0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    const uint8_t index[PakFormat::ENTRY_SIZE] = {
        0x6F, 0x5E, 0xCF, 0x46, 0x04, 0xDF, 0xAE, 0x70, 0xE3, 0x6E, 0xE0, 0xC7, 0xDE, 0xC0, 0x9B, 0xAE, 0x60, 0x5F, 0x7E,
        0xE0, 0xE3, 0x9E, 0xB0, 0x67, 0x0E, 0xB0, 0x5B, 0x7E, 0xF0, 0xBF, 0xAE, 0x30, 0xC3, 0x6E, 0xA0, 0xA7, 0x9E, 0x00,
        0xFB, 0xAE, 0xA0, 0x3F, 0xFE, 0x20, 0x03, 0x9E, 0xF0, 0x87, 0x8E, 0x70, 0x7B, 0xBE, 0x70, 0x1F, 0xAE, 0xF0, 0x23,
        0xEE, 0xE0, 0x07, 0x5E, 0xC0, 0xDB, 0xAE, 0xE0, 0xC6, 0xFE, 0xE0, 0xA3, 0x1D, 0x30, 0x27, 0x8E,
    };
    const uint8_t stored[] = {0x8A, 0xF2, 0x00};
    std::string image(reinterpret_cast<const char*>(header), sizeof(header));
    image.append(reinterpret_cast<const char*>(index), sizeof(index));
    image.append(reinterpret_cast<const char*>(stored), sizeof(stored));

    ASSERT_TRUE(CFileManager::GetInstance().AddPak(Save("hand.pak", image).c_str(), -1));
    CPakFile* pak = CFileManager::GetInstance().GetPak(0);
    ASSERT_EQ(pak->GetEntryCount(), 1);
    EXPECT_STREQ(pak->GetEntryName(0).GetString(), "a.txt");
    EXPECT_EQ(pak->GetEntry(0).GetOffset(), 89u);
    EXPECT_EQ(pak->GetEntry(0).GetSize(), 3u);
    EXPECT_EQ(ReadEntry("a.txt"), "Hi!");

    // The builder's writer makes the same bytes.
    EXPECT_EQ(BuildPak({{"a.txt", "Hi!"}}, 3), image);
}
