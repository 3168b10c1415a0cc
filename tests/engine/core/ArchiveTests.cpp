// The chunked binary archive: value encodings, string length prefixes, chunk sizes and the
// errors of short streams and misuse.

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"
#include "tests/support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using Engine::CAbstractFile;
using Engine::CArchive;
using Engine::CException;
using Engine::CMemoryFile;
using Engine::CString;
namespace Geometry = Engine::Geometry;

namespace
{
std::string Contents(CMemoryFile& file)
{
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), static_cast<size_t>(file.GetSize()));
}


// A stream that takes at most `room` bytes in all.
class CFullStream : public CAbstractFile
{
public:
    // room is the total number of bytes the stream will take over all writes.
    explicit CFullStream(int room) : m_nRoom(room) {}
    // Reads never deliver anything.
    int Read(void*, int) override { return 0; }
    int Write(const void*, int count) override
    {
        // Takes what is left of the room and never a negative count: with room 5, a first u32
        // takes 4, the next takes 1 and any write after that takes 0.
        int n = std::max(0, std::min(count, m_nRoom));
        m_nRoom -= n;
        return n;
    }
    int Seek(int, int) override { return 0; }
    int Tell() override { return 0; }

private:
    int m_nRoom;
};
} // namespace

// 60 bytes: 1 + 2 + 4 + 8 byte to qword, float 4, double 8, one bool byte 1, a 4-byte bool, a
// point of 8, 8 and 12 for the vectors; the first 15 bytes show each integer least significant
// byte first.
TEST(Archive, ValuesAreLittleEndianAndRoundTrip)
{
    CMemoryFile file;
    CArchive out(file, true);
    EXPECT_TRUE(out.IsStoring());
    out.WriteByte(0xAB);
    out.WriteWord(0x1234);
    out.WriteDWord(0xDEADBEEF);
    out.WriteQWord(0x0102030405060708ull);
    out.WriteFloat(1.5f);
    out.WriteDouble(-2.25);
    out.WriteBoolByte(true);
    out.WriteBool(true);
    out.WritePoint(Geometry::CPoint(-3, 7));
    out.WriteVector2(Geometry::CVector2(0.5f, -1.0f));
    out.WriteVector3(Geometry::CVector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(file.GetSize(), 1 + 2 + 4 + 8 + 4 + 8 + 1 + 4 + 8 + 8 + 12);
    EXPECT_EQ(Contents(file).substr(0, 15), std::string("\xAB\x34\x12\xEF\xBE\xAD\xDE\x08\x07\x06\x05\x04\x03\x02\x01", 15));

    file.Seek(0, CAbstractFile::SEEK_FROM_START);
    CArchive in(file, false);
    EXPECT_FALSE(in.IsStoring());
    EXPECT_EQ(in.ReadByte(), 0xAB);
    EXPECT_EQ(in.ReadWord(), 0x1234);
    EXPECT_EQ(in.ReadDWord(), 0xDEADBEEFu);
    EXPECT_EQ(in.ReadQWord(), 0x0102030405060708ull);
    EXPECT_EQ(in.ReadFloat(), 1.5f);
    EXPECT_EQ(in.ReadDouble(), -2.25);
    EXPECT_TRUE(in.ReadBoolByte());
    EXPECT_TRUE(in.ReadBool());
    Geometry::CPoint point;
    // The point written by WritePoint reads back through the ReadVector2 form that takes a CPoint.
    in.ReadVector2(point);
    EXPECT_EQ(point, Geometry::CPoint(-3, 7));
    Geometry::CVector2 v2;
    in.ReadVector2(v2);
    EXPECT_EQ(v2.x, 0.5f);
    EXPECT_EQ(v2.y, -1.0f);
    Geometry::CVector3 v3;
    in.ReadVector3(v3);
    EXPECT_EQ(v3.z, 3.0f);
}

TEST(Archive, AnyNonZeroBoolReadsAsTrue)
{
    // Three bool bytes 00, 02 and FF, then two 4-byte bools 00000000 and 00 01 00 00.
    const char bytes[] = "\x00\x02\xFF\x00\x00\x00\x00\x00\x01\x00\x00";
    CMemoryFile file(const_cast<char*>(bytes), 11);
    CArchive in(file, false);
    EXPECT_FALSE(in.ReadBoolByte());
    EXPECT_TRUE(in.ReadBoolByte());
    EXPECT_TRUE(in.ReadBoolByte());
    EXPECT_FALSE(in.ReadBool());
    EXPECT_TRUE(in.ReadBool()); // 0x00000100
}

// Below 255 one length byte; from 255 on a FF escape and a u16, as 255 = FF FF 00; from 65534 on
// FF FF FF and a u32, since the u16 values FFFE and FFFF also serve as escapes (next test); 70000
// = 0x00011170.
TEST(Archive, StringLengthPrefixes)
{
    struct
    {
        int length;
        int bytes;
        std::string prefix;
    } cases[] = {
        {0, 1, std::string("\x00", 1)},
        {1, 2, "\x01"},
        {254, 255, "\xFE"},
        {255, 258, std::string("\xFF\xFF\x00", 3)},
        {65533, 65536, "\xFF\xFD\xFF"},
        {65534, 65541, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
        {70000, 70007, std::string("\xFF\xFF\xFF\x70\x11\x01\x00", 7)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.length);
        std::string text(static_cast<size_t>(c.length), 'q');
        CMemoryFile file;
        CArchive out(file, true);
        out.WriteString(CString(text.c_str()));
        EXPECT_EQ(file.GetSize(), c.bytes);
        EXPECT_EQ(Contents(file).substr(0, c.prefix.size()), c.prefix);

        file.Seek(0, CAbstractFile::SEEK_FROM_START);
        CArchive in(file, false);
        // Starting from "previous" shows that ReadString replaces what the string held.
        CString read("previous");
        in.ReadString(read);
        EXPECT_EQ(read.GetLength(), c.length);
        EXPECT_EQ(std::string(read.GetString()), text);
        // The reader stops right after the record, consuming no more and no less than was written.
        EXPECT_EQ(file.Tell(), c.bytes);
    }
}

// Both u16 escape values, FFFE and FFFF, lead to a u32 length, here 3, followed by the characters.
TEST(Archive, ReadersAcceptBothEscapesToALongLength)
{
    for (const char* escape : {"\xFF\xFE\xFF", "\xFF\xFF\xFF"})
    {
        std::string bytes = std::string(escape, 3) + std::string("\x03\x00\x00\x00", 4) + "abc";
        CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
        CArchive in(file, false);
        CString read;
        in.ReadString(read);
        EXPECT_STREQ(read.GetString(), "abc");
    }
}

TEST(Archive, ShortStreamsThrowWithTheCountsOfThePartThatFailed)
{
    // Works on a copy, since CMemoryFile takes writable memory.
    auto readFrom = [](const std::string& bytes, const std::function<void(CArchive&)>& read) {
        return Tests::ThrownMessage([&] {
            std::string copy = bytes;
            CMemoryFile file(copy.data(), static_cast<int>(copy.size()));
            CArchive in(file, false);
            read(in);
        });
    };
    auto readString = [](CArchive& in) {
        CString s;
        in.ReadString(s);
    };
    struct
    {
        const char* name;
        std::string bytes;
        std::function<void(CArchive&)> read;
        const char* message;
    } cases[] = {
        {"u32 two bytes before the end", "ab", [](CArchive& in) { in.ReadDWord(); }, "Archive serialization error: Cannot read 4 bytes, 2 readed"},
        {"u16 at the end", "", [](CArchive& in) { in.ReadWord(); }, "Archive serialization error: Cannot read 2 bytes, 0 readed"},
        {"qword", "1234567", [](CArchive& in) { in.ReadQWord(); }, "Archive serialization error: Cannot read 8 bytes, 7 readed"},
        {"string prefix", "", readString, "Archive serialization error: Cannot read 1 bytes, 0 readed"},
        {"string u16 length", "\xFF\x01", readString, "Archive serialization error: Cannot read 2 bytes, 1 readed"},
        {"string u32 length", "\xFF\xFF\xFF\x01\x02", readString, "Archive serialization error: Cannot read 4 bytes, 2 readed"},
        {"string characters", "\x0A" "abc", readString, "Archive serialization error: Cannot read 10 bytes, 3 readed"},
        // A length from a damaged file is checked against the stream before anything is made for it.
        {"huge string length", std::string("\xFF\xFF\xFF\x00\x00\x00\x70", 7) + "0123456789", readString,
         "Archive serialization error: Cannot read 1879048192 bytes, 10 readed"},
        {"long string cut short", std::string("\xFF\x00\x20", 3) + std::string(5000, 'z'), readString,
         "Archive serialization error: Cannot read 8192 bytes, 5000 readed"},
        {"chunk header", std::string(11, '\0'), [](CArchive& in) { Engine::CArchive::CChunkHeader h; in.ReadChunkHeader(h); },
         "Archive serialization error: Cannot read 4 bytes, 3 readed"},
    };
    // Each message names the size of the part that failed and how much of it was there: 0A asks
    // for 10 characters with 3 left; FF 00 20 is 0x2000 = 8192 with 5000 left; 00 00 00 70 is
    // 0x70000000 = 1879048192; 11 bytes leave the header's third u32 with 3.
    for (const auto& c : cases)
        EXPECT_EQ(readFrom(c.bytes, c.read), c.message) << c.name;
}

TEST(Archive, ShortWritesThrow)
{
    CFullStream stream(5);
    CArchive out(stream, true);
    out.WriteDWord(1);
    // After the first u32 one byte of room is left: the second gets 1 of 4.
    EXPECT_EQ(Tests::ThrownMessage([&] { out.WriteDWord(2); }), "Archive serialization error: Cannot write 4 bytes, 1 writed");
    // With no room left, the string's one-byte length prefix is the first write to fail.
    EXPECT_EQ(Tests::ThrownMessage([&] { out.WriteString(CString("abc")); }), "Archive serialization error: Cannot write 1 bytes, 0 writed");
}

// A chunk's size counts what follows its 12-byte header: an inner chunk counts 12 plus its
// payload; "hello" takes 1 + 5 = 6, so the outer chunk is 12 + 6 + 1 = 19, and the next header
// starts at 12 + 19 = 31.
TEST(Archive, ChunkSizesArePatchedWhenTheyClose)
{
    struct SChunk
    {
        int headerOffset;
        uint32_t size;
    };
    struct
    {
        const char* name;
        std::function<void(CArchive&)> write;
        std::vector<SChunk> chunks;
    } cases[] = {
        {"empty chunk", [](CArchive& a) { a.BeginChunk(1, 1); a.EndChunk(); }, {{0, 0}}},
        {"one u32 and an empty nested chunk",
         [](CArchive& a) {
             a.BeginChunk(1, 0x104);
             a.WriteDWord(7);
             a.BeginChunk(2, 1);
             a.EndChunk();
             a.EndChunk();
         },
         {{0, 16}, {16, 0}}},
        {"nested with payloads after the inner chunk",
         [](CArchive& a) {
             a.BeginChunk(1, 1);
             a.BeginChunk(2, 1);
             a.WriteString(CString("hello"));
             a.EndChunk();
             a.WriteByte(1);
             a.EndChunk();
             a.BeginChunk(3, 1);
             a.WriteWord(5);
             a.EndChunk();
         },
         {{0, 12 + 6 + 1}, {12, 6}, {31, 2}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMemoryFile file;
        CArchive out(file, true);
        c.write(out);
        // Every BeginChunk was matched, so no chunk is left open.
        EXPECT_EQ(out.GetOpenChunkCount(), 0);
        EXPECT_EQ(file.Tell(), file.GetSize()); // the position is back at the end after each patch
        for (const SChunk& chunk : c.chunks)
        {
            file.Seek(chunk.headerOffset, CAbstractFile::SEEK_FROM_START);
            // A fresh reader at each header's offset reads the patched header.
            CArchive in(file, false);
            CArchive::CChunkHeader header;
            in.ReadChunkHeader(header);
            EXPECT_EQ(header.m_nSize, chunk.size) << "chunk at " << chunk.headerOffset;
        }
    }

    // The header itself: id, version, size.
    CMemoryFile file;
    CArchive out(file, true);
    out.BeginChunk(0x1111, 0x104);
    out.WriteDWord(0);
    out.EndChunk();
    // Three u32 values: id 0x1111, version 0x104 and size 4 for the one u32 of payload.
    EXPECT_EQ(Contents(file).substr(0, 12), std::string("\x11\x11\x00\x00\x04\x01\x00\x00\x04\x00\x00\x00", 12));
}

TEST(Archive, ChunkMisuseThrows)
{
    CMemoryFile file;
    // The same file serves a reading archive and then a writing one; only the mode and the open
    // chunks decide these errors.
    CArchive in(file, false);
    EXPECT_EQ(Tests::ThrownMessage([&] { in.BeginChunk(1, 1); }), "CArchive::BeginChunk() : FAILED : File must be opened for writing");
    EXPECT_EQ(Tests::ThrownMessage([&] { in.EndChunk(); }), "CArchive::EndChunk() : FAILED : File must be opened for writing");
    CArchive out(file, true);
    // EndChunk on a writing archive needs an open chunk.
    EXPECT_EQ(Tests::ThrownMessage([&] { out.EndChunk(); }), "CArchive::EndChunk() : FAILED : No opened chunks were found");
}
