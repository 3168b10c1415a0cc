/*
 * Checks the in-memory stream CMemoryFile: how its capacity grows, how far seeks and reads go, the
 * zero gap left by a write past the end, copying before it writes into a block the caller owns,
 * and handing its block over. The last test checks CBitmapFile, which wraps an engine file: it
 * passes reads and seeks through and refuses writes.
 */
#include "engine/core/MemoryFile.h"
#include "engine/images/Bitmap.h"
#include "engine/images/ImageStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using CBitmapIO::CFile;
using CBitmapIO::CMemoryFile;

TEST(ImageMemoryFile, CapacityStartsAt128AndDoubles)
{
    CMemoryFile stream;
    // A stream made with no block has no capacity until its first write.
    EXPECT_EQ(stream.GetCapacity(), 0);
    const uint8_t one = 7;
    EXPECT_EQ(stream.Write(&one, 1), 1);
    // One byte is enough to allocate 128 bytes; 201 bytes then need a doubling to 256.
    EXPECT_EQ(stream.GetCapacity(), 128);
    std::vector<uint8_t> more(200, 9);
    EXPECT_EQ(stream.Write(more.data(), 200), 200);
    EXPECT_EQ(stream.GetCapacity(), 256);
    EXPECT_EQ(stream.GetSize(), 201);
    EXPECT_EQ(stream.Tell(), 201);
}

TEST(ImageMemoryFile, SeekFromTheEndGoesToTheSizeWhateverTheOffset)
{
    const uint8_t data[10] = {};
    CMemoryFile stream(data, 10);
    for (int offset : {-5, 0, 3, 1000})
    {
        // SEEK_FROM_END ignores the offset, so -5, 0, 3 and 1000 all land at the size, 10.
        EXPECT_EQ(stream.Seek(offset, CFile::SEEK_FROM_END), 10) << offset;
        EXPECT_EQ(stream.Tell(), 10);
    }
    EXPECT_EQ(stream.Seek(4, CFile::SEEK_FROM_START), 4);
    // From 4, stepping back 2 gives 2.
    EXPECT_EQ(stream.Seek(-2, CFile::SEEK_FROM_CURRENT), 2);
}

TEST(ImageMemoryFile, ReadsStopAtTheSizeAndNeverOutsideTheBlock)
{
    const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    CMemoryFile stream(data, 6);
    uint8_t out[8] = {};
    stream.Seek(4, CFile::SEEK_FROM_START);
    // From position 4 in 6 bytes only 2 remain, so a request for 8 returns 2.
    EXPECT_EQ(stream.Read(out, 8), 2);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[1], 6);
    EXPECT_EQ(stream.Read(out, 8), 0);
    // The position is not clamped, but a position before the block reads and writes nothing.
    EXPECT_EQ(stream.Seek(-3, CFile::SEEK_FROM_START), -3);
    EXPECT_EQ(stream.Read(out, 8), 0);
    EXPECT_EQ(stream.Write(out, 1), 0);
    // A position past the size is kept as well, and reads there return nothing.
    EXPECT_EQ(stream.Seek(20, CFile::SEEK_FROM_START), 20);
    EXPECT_EQ(stream.Read(out, 1), 0);
    // A negative count reads nothing instead of failing.
    EXPECT_EQ(stream.Read(out, -1), 0);
}

TEST(ImageMemoryFile, WritingPastTheSizeLeavesZeros)
{
    CMemoryFile stream;
    const uint8_t a = 0xAA;
    // The position may run past the size of an empty stream; the write then grows the data to 6
    // bytes.
    stream.Seek(5, CFile::SEEK_FROM_START);
    ASSERT_EQ(stream.Write(&a, 1), 1);
    ASSERT_EQ(stream.GetSize(), 6);
    const uint8_t expected[6] = {0, 0, 0, 0, 0, 0xAA};
    EXPECT_EQ(memcmp(stream.GetBuffer(), expected, 6), 0);
}

// A stream made over a caller's array copies it into its own block before the first write, which
// OwnsBuffer confirms.
TEST(ImageMemoryFile, WritesNeverChangeACallersBlock)
{
    uint8_t data[4] = {1, 2, 3, 4};
    {
        CMemoryFile stream(data, 4);
        const uint8_t x = 0x55;
        stream.Seek(1, CFile::SEEK_FROM_START);
        ASSERT_EQ(stream.Write(&x, 1), 1);
        EXPECT_TRUE(stream.OwnsBuffer());
        uint8_t out[4];
        stream.Seek(0, CFile::SEEK_FROM_START);
        ASSERT_EQ(stream.Read(out, 4), 4);
        EXPECT_EQ(out[1], 0x55);
        EXPECT_EQ(out[3], 4);
    }
    // The caller's array still holds 2 after the stream is gone.
    EXPECT_EQ(data[1], 2);
}

TEST(ImageMemoryFile, DetachHandsOverTheBlockCutToSize)
{
    CMemoryFile stream;
    const char text[] = "QIMG data";
    stream.Write(text, 9);
    int size = 0;
    // The handed-over block is released with free, and its length is the size, 9, not the
    // capacity.
    uint8_t* block = stream.DetachBuffer(size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 9);
    EXPECT_EQ(memcmp(block, text, 9), 0);
    free(block);
    // Handing over the block empties the stream, so a second call gives null and a size of 0.
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.DetachBuffer(size), nullptr);
    EXPECT_EQ(size, 0);
}

TEST(BitmapFile, ForwardsReadsToTheEngineFileAndWritesNothing)
{
    char text[] = "0123456789";
    Engine::CMemoryFile file(text, 10);
    // CBitmapFile takes the engine file by reference; every read and seek works on it.
    Engine::Graphics::CBitmap::CBitmapFile stream(file);
    EXPECT_EQ(stream.GetSize(), 10);
    EXPECT_EQ(stream.Seek(3, CFile::SEEK_FROM_START), 3);
    char out[4] = {};
    EXPECT_EQ(stream.Read(out, 3), 3);
    EXPECT_EQ(std::string(out, 3), "345");
    EXPECT_EQ(stream.Tell(), 6);
    // Write returns 0 and the engine file's bytes stay the same.
    EXPECT_EQ(stream.Write("xy", 2), 0);
    EXPECT_EQ(std::string(text, 10), "0123456789");
    EXPECT_EQ(stream.Seek(0, CFile::SEEK_FROM_END), 10);
}
