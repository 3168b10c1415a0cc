// The stream classes: memory files, windows onto other streams, stdio streams and the read-only
// file the file manager hands out.

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/FormatConstants.h"
#include "engine/core/InFile.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/StdioFile.h"

#include "platform/kernel/Files.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using Engine::CAbstractFile;
using Engine::CArchive;
using Engine::CException;
using Engine::CFile;
using Engine::CInFile;
using Engine::CMemoryFile;
using Engine::CStdioFile;
using Tests::CTestFolder;

namespace
{
// A memory file holding `text`.
void Fill(CMemoryFile& file, const std::string& text)
{
    // Seeks back to the start after writing, so the next read begins at the first byte.
    file.Write(text.data(), static_cast<int>(text.size()));
    file.Seek(0, CAbstractFile::SEEK_FROM_START);
}

// Reads at most count bytes; a zero or negative result gives an empty string, otherwise the string
// is cut to what was delivered.
std::string ReadAll(CAbstractFile& file, int count)
{
    std::string bytes(static_cast<size_t>(count), '\0');
    int got = file.Read(bytes.data(), count);
    bytes.resize(static_cast<size_t>(got > 0 ? got : 0));
    return bytes;
}

// A stream that claims more bytes than it delivers: a file cut short after it was measured.
class CShortStream : public CAbstractFile
{
public:
    // claimed is the position a seek to the end reports; held is how many bytes Read actually
    // produces.
    CShortStream(int claimed, int held) : m_nClaimed(claimed), m_nHeld(held), m_nPosition(0) {}
    // Hands out 'x' bytes until the position reaches held; past that, or after a seek beyond it,
    // it returns 0.
    int Read(void* buffer, int count) override
    {
        int n = std::min(count, m_nHeld - m_nPosition);
        if (n <= 0)
            return 0;
        memset(buffer, 'x', static_cast<size_t>(n));
        m_nPosition += n;
        return n;
    }
    int Write(const void*, int) override { return 0; }
    int Seek(int offset, int origin) override
    {
        // Seeking to the end lands on claimed, not held, so any size measured that way is larger
        // than the data that can be read.
        m_nPosition = origin == SEEK_FROM_START ? offset : origin == SEEK_FROM_CURRENT ? m_nPosition + offset : m_nClaimed;
        return 0;
    }
    int Tell() override { return m_nPosition; }

private:
    int m_nClaimed;
    int m_nHeld;
    int m_nPosition;
};
} // namespace

// Capacity is 0 until the first write, then 128, doubling until the size fits: 1 byte gives 128;
// 300 more make 301, past 256, so 512; 211 more fill 512 exactly with no growth; one more byte
// needs 513, so 1024.
TEST(MemoryFile, CapacityStartsAt128AndDoubles)
{
    CMemoryFile file;
    EXPECT_EQ(file.GetCapacity(), 0);
    std::vector<char> bytes(300, 'a');
    struct
    {
        int count;
        int capacity;
        int size;
    } steps[] = {{1, 128, 1}, {300, 512, 301}, {211, 512, 512}, {1, 1024, 513}};
    for (const auto& step : steps)
    {
        EXPECT_EQ(file.Write(bytes.data(), step.count), step.count);
        EXPECT_EQ(file.GetCapacity(), step.capacity) << "after writing " << step.count;
        EXPECT_EQ(file.GetSize(), step.size);
    }
}

// A read from 7 of 10 bytes delivers 3; at the end or past it a read delivers nothing and leaves
// the position where it was, even at 20, beyond the data.
TEST(MemoryFile, ReadsAreClampedToTheData)
{
    CMemoryFile file;
    Fill(file, "0123456789");
    file.Seek(7, CAbstractFile::SEEK_FROM_START);
    EXPECT_EQ(ReadAll(file, 100), "789");
    EXPECT_EQ(file.Tell(), 10);
    EXPECT_EQ(ReadAll(file, 5), "");
    file.Seek(20, CAbstractFile::SEEK_FROM_START);
    EXPECT_EQ(ReadAll(file, 5), "");
    EXPECT_EQ(file.Tell(), 20);
}

// Seek returns the new position and clamps it at 0; SEEK_TO_END ignores the offset; the last case
// moves back from 6 by nearly INT_MAX and still lands on 0.
TEST(MemoryFile, SeekPositionsAreNeverNegative)
{
    CMemoryFile file;
    Fill(file, "abcdef");
    struct
    {
        int offset;
        int origin;
        int position;
    } cases[] = {
        {-5, CAbstractFile::SEEK_FROM_START, 0},
        {3, CAbstractFile::SEEK_FROM_START, 3},
        {-10, CAbstractFile::SEEK_FROM_CURRENT, 0},
        {123, CAbstractFile::SEEK_TO_END, 6}, // the offset is not used
        {-2147483647, CAbstractFile::SEEK_FROM_CURRENT, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.position) << c.offset << " from " << c.origin;
        EXPECT_EQ(file.Tell(), c.position);
    }
    // A write after a negative seek lands at the start instead of before the block.
    file.Seek(-3, CAbstractFile::SEEK_FROM_START);
    EXPECT_EQ(file.Write("XY", 2), 2);
    file.Seek(0, CAbstractFile::SEEK_FROM_START);
    EXPECT_EQ(ReadAll(file, 10), "XYcdef");
}

TEST(MemoryFile, WriteAfterSeekPastTheEndFillsTheGapWithZeros)
{
    // Bytes between the old end and the write position read back as zeros: after "ab", a write at
    // 10 leaves 8 zero bytes and a size of 11; at 300 the block first grows past 128.
    struct
    {
        int seek; // after writing "ab"
        int size;
    } cases[] = {
        {10, 11},  // the gap lies inside the first block
        {300, 301}, // the block grows over the gap
    };
    for (const auto& c : cases)
    {
        CMemoryFile file;
        file.Write("ab", 2);
        file.Seek(c.seek, CAbstractFile::SEEK_FROM_START);
        EXPECT_EQ(file.Write("z", 1), 1);
        EXPECT_EQ(file.GetSize(), c.size);
        file.Seek(0, CAbstractFile::SEEK_FROM_START);
        EXPECT_EQ(ReadAll(file, 400), std::string("ab") + std::string(static_cast<size_t>(c.seek - 2), '\0') + "z");
    }
}

// A write that fits inside the caller's 4 bytes changes them in place; a write that needs more
// copies the data into a new block the file owns, so later writes and the file's destruction leave
// the caller's array at "Xbcd".
TEST(MemoryFile, CallersBlockIsNeverReallocated)
{
    char block[4] = {'a', 'b', 'c', 'd'};
    {
        CMemoryFile file(block, 4, false);
        EXPECT_EQ(ReadAll(file, 10), "abcd");
        file.Seek(0, CAbstractFile::SEEK_FROM_START);
        EXPECT_EQ(file.Write("X", 1), 1); // fits: written in place
        EXPECT_EQ(file.GetBuffer(), reinterpret_cast<unsigned char*>(block));
        file.Seek(0, CAbstractFile::SEEK_TO_END);
        EXPECT_EQ(file.Write("efgh", 4), 4); // grows into a block of its own
        EXPECT_NE(file.GetBuffer(), reinterpret_cast<unsigned char*>(block));
        EXPECT_TRUE(file.OwnsBuffer());
        file.Seek(0, CAbstractFile::SEEK_FROM_START);
        EXPECT_EQ(ReadAll(file, 10), "Xbcdefgh");
    }
    EXPECT_EQ(std::string(block, 4), "Xbcd");
}

TEST(InFile, ReadsAndSeeksStayInsideTheWindow)
{
    CMemoryFile inner;
    std::string bytes;
    for (int i = 0; i < 200; ++i)
        bytes += static_cast<char>('A' + i % 26);
    Fill(inner, bytes);
    // The window takes a length and a start offset: its position 0 is byte 100 of the inner file
    // and its size is 50.
    CInFile window(&inner, 50, 100); // bytes 100..149
    EXPECT_EQ(window.GetSize(), 50);
    EXPECT_EQ(window.Tell(), 0);

    // From 40, a read of 100 stops at the window's end after 10 bytes, 140 to 149 of the inner
    // data.
    window.Seek(40, CAbstractFile::SEEK_FROM_START);
    EXPECT_EQ(ReadAll(window, 100), bytes.substr(140, 10));
    EXPECT_EQ(window.Tell(), 50);
    EXPECT_EQ(ReadAll(window, 1), "");

    // Every seek is clamped to 0..50, and SEEK_TO_END ignores its offset as the memory file does.
    struct
    {
        int offset;
        int origin;
        int position;
    } seeks[] = {
        {-5, CAbstractFile::SEEK_FROM_START, 0},
        {20, CAbstractFile::SEEK_FROM_START, 20},
        {-30, CAbstractFile::SEEK_FROM_CURRENT, 0},
        {500, CAbstractFile::SEEK_FROM_CURRENT, 50},
        {-7, CAbstractFile::SEEK_TO_END, 50},
    };
    for (const auto& s : seeks)
    {
        window.Seek(s.offset, s.origin);
        EXPECT_EQ(window.Tell(), s.position) << s.offset << " from " << s.origin;
    }
    window.Seek(0, CAbstractFile::SEEK_FROM_START);
    EXPECT_EQ(ReadAll(window, 3), bytes.substr(100, 3));
}

TEST(InFile, WindowsThatDoNotFitThrow)
{
    CMemoryFile inner;
    Fill(inner, std::string(100, 'x'));
    // A negative length takes all bytes from start to the inner end, here 100 - 30 = 70; a fixed
    // length past the end throws with available < requested, e.g. 5 < 10 from 95, and a start past
    // the end gives -1 < 0. A negative length with a start past the end gives an empty window
    // instead.
    struct
    {
        int length;
        int start;
        const char* message; // null: the window fits
        int size;
    } cases[] = {
        {100, 0, nullptr, 100},
        {0, 100, nullptr, 0},
        {-1, 30, nullptr, 70},
        {-1, 100, nullptr, 0},
        {101, 0, "CInFile : Requested size is invalid (100 < 101)", 0},
        {10, 95, "CInFile : Requested size is invalid (5 < 10)", 0},
        {0, 101, "CInFile : Requested size is invalid (-1 < 0)", 0},
        {-5, 104, nullptr, 0}, // "all that is available" past the end: an empty window
    };
    for (const auto& c : cases)
    {
        try
        {
            CInFile window(&inner, c.length, c.start);
            // Reaching here means the window was built, which only the cases without a message
            // allow.
            EXPECT_EQ(c.message, nullptr) << c.length << " from " << c.start;
            EXPECT_EQ(window.GetSize(), c.size);
        }
        catch (const CException& e)
        {
            // ASSERT ends the test if a window that should fit threw.
            ASSERT_NE(c.message, nullptr) << e.GetMessage().GetString();
            EXPECT_STREQ(e.GetMessage().GetString(), c.message);
        }
    }
}

TEST(InFile, ReadReturnsWhatTheInnerStreamDelivered)
{
    // The inner stream claims 100 bytes but holds 12: the window's reads report the shortfall,
    // so the archive above it raises its short-read error.
    CShortStream inner(100, 12);
    CInFile window(&inner);
    char buffer[64];
    // The window's reads return the inner stream's counts: 10, then the last 2 of 12, then 0.
    EXPECT_EQ(window.Read(buffer, 10), 10);
    EXPECT_EQ(window.Read(buffer, 10), 2);
    EXPECT_EQ(window.Read(buffer, 10), 0);

    CShortStream inner2(100, 6);
    CInFile window2(&inner2);
    CArchive archive(window2, false);
    // The first DWord takes 4 of the 6 bytes; the second gets only 2 and throws.
    archive.ReadDWord();
    try
    {
        archive.ReadDWord();
        FAIL() << "a short read must throw";
    }
    catch (const CException& e)
    {
        EXPECT_STREQ(e.GetMessage().GetString(), "Archive serialization error: Cannot read 4 bytes, 2 readed");
    }
}

TEST(StdioFile, SeeksMeasuresAndLeavesTheStreamOpen)
{
    CTestFolder folder;
    folder.Write("data.bin", "0123456789");
    FILE* stream = Platform::OpenFile(folder.File("data.bin").c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    {
        CStdioFile file(stream);
        // Seek returns 0 on success; GetSize measures 10 bytes and puts the position back at 4;
        // SEEK_TO_END here uses its offset, so -2 reads the last two bytes.
        EXPECT_EQ(file.Seek(4, CAbstractFile::SEEK_FROM_START), 0);
        EXPECT_EQ(file.GetSize(), 10);
        EXPECT_EQ(file.Tell(), 4);
        EXPECT_EQ(ReadAll(file, 3), "456");
        file.Seek(-2, CAbstractFile::SEEK_TO_END);
        EXPECT_EQ(ReadAll(file, 5), "89");
        EXPECT_EQ(file.Write("x", 1), 0); // opened for reading
    }
    // Still open after the object is gone.
    EXPECT_EQ(fseek(stream, 0, SEEK_SET), 0);
    EXPECT_EQ(fgetc(stream), '0');
    fclose(stream);
}

TEST(File, IsAReadOnlyWindowThatUndoesSubstitution)
{
    CTestFolder folder;
    // The stored bytes are the plain text passed through REVERSE_SUBSTITUTION between a 4-byte
    // head and tail; the file must read the 17 plain bytes back from offset 4, skipping head and
    // tail and undoing the substitution.
    std::string plain = "substituted bytes";
    std::string stored = "HEAD";
    for (char c : plain)
        stored += static_cast<char>(Engine::PakFormat::REVERSE_SUBSTITUTION[static_cast<unsigned char>(c)]);
    stored += "TAIL";
    folder.Write("entry.bin", stored);

    CFile file;
    EXPECT_FALSE(file.IsOpen());
    char buffer[8];
    // An unopened file reads nothing.
    EXPECT_EQ(file.Read(buffer, 8), 0);

    // Attach takes the stream, the window size, its start offset and a flag: here 17 bytes from
    // offset 4.
    file.Attach(Platform::OpenFile(folder.File("entry.bin").c_str(), "rb"), static_cast<int>(plain.size()), 4, true);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetSize(), static_cast<int>(plain.size()));
    EXPECT_EQ(ReadAll(file, 100), plain);
    // Writes are refused: the file is read-only.
    EXPECT_EQ(file.Write("x", 1), 0);
    file.Seek(3, CAbstractFile::SEEK_FROM_START);
    EXPECT_EQ(file.Tell(), 3);
    EXPECT_EQ(ReadAll(file, 5), plain.substr(3, 5));
    // Close also clears the path.
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetPath().GetLength(), 0);

    // A window that does not fit throws and leaves the file closed (its stream closed too).
    EXPECT_THROW(file.Attach(Platform::OpenFile(folder.File("entry.bin").c_str(), "rb"), 100, 4, false), CException);
    EXPECT_FALSE(file.IsOpen());
}
