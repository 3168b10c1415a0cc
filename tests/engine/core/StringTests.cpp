/*
 * Tests CString and CWideString, reference-counted strings whose copies share one counted block
 * until one of them writes, at which point the writer gets a block of its own. It also covers the
 * UTF-8 conversions between them and the two allocators behind the blocks, CBlockArena and
 * CStringBlockPool. A single shared empty block with count -1 stands for the nil string, which
 * differs from a private block of length 0. Text up to 64 characters gets a block of 16, 24, 32 or
 * 64; longer text built from a literal gets an exact size. Strings copied into an arena carry
 * their own size class. Threaded tests check the count under concurrent copies and the release of
 * blocks on a thread other than the one that made them.
 */
#include "engine/core/BlockArena.h"
#include "engine/core/String.h"
#include "engine/core/StringBlockPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using Engine::CBlockArena;
using Engine::CString;
using Engine::CWideString;

namespace
{
std::string Repeat(char ch, int count)
{
    return std::string(static_cast<size_t>(count), ch);
}

CString Make(int length)
{
    // A CString of length characters, all 'x'.
    return CString(Repeat('x', length).c_str());
}
}

TEST(String, SharedEmptyStringIsNeverCountedAndYieldsNull)
{
    CString empty;
    EXPECT_TRUE(empty.IsNil());
    // -1 marks the shared empty block, which is never counted, so copies and assignments leave it
    // alone.
    EXPECT_EQ(empty.GetRefCount(), -1);
    // GetStringOrNull yields null for nil, while GetString yields empty text.
    EXPECT_EQ(empty.GetStringOrNull(), nullptr);
    EXPECT_STREQ(empty.GetString(), "");
    EXPECT_EQ(*empty.GetBufferAt(0), '\0');

    CString fromEmptyText("");
    CString fromNull(static_cast<const char*>(nullptr));
    CString copy(empty);
    CString assigned;
    assigned = empty;
    for (const CString* s : std::initializer_list<const CString*>{&fromEmptyText, &fromNull, &copy, &assigned, &CString::GetEmpty()})
    {
        EXPECT_TRUE(s->IsNil());
        EXPECT_EQ(s->GetString(), empty.GetString()) << "all share one block";
    }
    EXPECT_EQ(empty.GetRefCount(), -1);
    // A zero length or an empty source gives nil whatever the other argument is.
    EXPECT_TRUE(CString(0, "abc").IsNil());
    EXPECT_TRUE(CString(3, "").IsNil());
}

TEST(String, PrivateEmptyBlockDiffersFromSharedEmptyString)
{
    CString s("hello");
    // Assigning empty text to an unshared block keeps that block at length 0 instead of switching
    // to nil.
    s.AssignText("");
    EXPECT_FALSE(s.IsNil()) << "a private unshared block stays private";
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_TRUE(s.EqualsText(""));
    EXPECT_FALSE(s.EqualsText(nullptr));
    // A private empty string compares greater than null, while nil equals null and is less than
    // empty text.
    EXPECT_EQ(s.CompareText(nullptr), 1);

    CString t("world");
    // Assigning the shared empty string also writes into t's own block.
    t.Assign(CString::GetEmpty());
    EXPECT_FALSE(t.IsNil());
    EXPECT_EQ(t.GetLength(), 0);

    CString nil;
    EXPECT_TRUE(nil.EqualsText(nullptr));
    EXPECT_FALSE(nil.EqualsText(""));
    EXPECT_EQ(nil.CompareText(nullptr), 0);
    EXPECT_EQ(nil.CompareText(""), -1);
    EXPECT_FALSE(nil.Equals(s));
    EXPECT_TRUE(nil.Equals(CString()));
    // Nil sorts before every non-nil string, including a private empty one.
    EXPECT_TRUE(nil < s);
    EXPECT_FALSE(s < nil);
    EXPECT_FALSE(nil < nil);
}

TEST(String, BlockSizeClassFollowsLength)
{
    struct Case
    {
        int length;
        int sizeClass;
    };
    // Up to 16 characters take class 16, up to 24 take 24, up to 32 take 32 and up to 64 take 64;
    // beyond that the class equals the length.
    const Case cases[] = {{1, 16}, {16, 16}, {17, 24}, {24, 24}, {25, 32}, {32, 32}, {33, 64}, {64, 64}, {65, 65}, {1000, 1000}};
    for (const Case& c : cases)
    {
        CString s = Make(c.length);
        EXPECT_EQ(s.GetSizeClass(), c.sizeClass) << c.length;
        EXPECT_EQ(s.GetCapacity(), c.sizeClass) << c.length;
        EXPECT_EQ(s.GetLength(), c.length);
        // Capacity leaves out the terminator, which sits right after the text.
        EXPECT_EQ(s.GetString()[c.length], '\0');

        std::u16string wide(static_cast<size_t>(c.length), u'w');
        CWideString w(wide.c_str());
        // Wide strings use the same classes, counted in characters.
        EXPECT_EQ(w.GetSizeClass(), c.sizeClass) << c.length;
        EXPECT_EQ(w.GetLength(), c.length);
    }
}

TEST(String, CopiesShareOneBlockUntilWritten)
{
    CString a = Make(30);
    CString b(a);
    EXPECT_EQ(a.GetString(), b.GetString());
    // The copy shares the block: same pointer, count 2.
    EXPECT_EQ(a.GetRefCount(), 2);

    // The write gives b a new block, leaving a's text alone and lowering its count to 1.
    b.Append(20, "yyyyyyyyyyyyyyyyyyyy");
    EXPECT_EQ(b.GetSizeClass(), 64) << "30 + 20 asks for the next power of two above 50";
    EXPECT_EQ(b.GetLength(), 50);
    EXPECT_EQ(std::string(a.GetString()), Repeat('x', 30)) << "the other holder keeps its text";
    EXPECT_EQ(a.GetRefCount(), 1);
    EXPECT_EQ(std::string(b.GetString()), Repeat('x', 30) + Repeat('y', 20));
}

TEST(String, AppendGrowsInPlaceWhileUnsharedAndLargeEnough)
{
    CString s("abc");
    const char* block = s.GetString();
    s.Append(3, "def");
    // There is room in class 16 and no other holder, so the append keeps the same block.
    EXPECT_EQ(s.GetString(), block);
    EXPECT_STREQ(s.GetString(), "abcdef");

    for (int i = 0; i < 200; ++i)
        s += 'z';
    EXPECT_EQ(s.GetLength(), 206);
    // 206 characters overflow the block, and growth picks 256, the next power of two.
    EXPECT_EQ(s.GetCapacity(), 256) << "heap blocks grow to the next power of two";

    CString self("ab");
    // Appending a string to itself must read the source before the block changes.
    self.Append(self.GetLength(), self.GetString());
    EXPECT_STREQ(self.GetString(), "abab");
}

TEST(String, InsertClampsPositionAndDeleteClosesGap)
{
    struct Case
    {
        int position;
        const char* expected;
    };
    // Positions above the length clamp to the end and negative ones clamp to 0; Insert returns the
    // new length.
    const Case cases[] = {{100, "hello!!"}, {-3, "!!hello"}, {2, "he!!llo"}, {5, "hello!!"}, {0, "!!hello"}};
    for (const Case& c : cases)
    {
        CString s("hello");
        EXPECT_EQ(s.Insert(c.position, CString("!!")), 7);
        EXPECT_STREQ(s.GetString(), c.expected) << c.position;
    }

    CString unchanged("abc");
    EXPECT_EQ(unchanged.Insert(1, CString()), 3);
    EXPECT_STREQ(unchanged.GetString(), "abc");

    CString self("abc");
    // Inserting a string into itself splices in a copy of its original text.
    self.Insert(1, self);
    EXPECT_STREQ(self.GetString(), "aabcbc");

    // Into an empty string: the text gets a block of its own, and other empty strings stay empty.
    CString empty;
    // Inserting into nil must not write into the shared empty block, as the next line checks.
    EXPECT_EQ(empty.Insert(0, CString("xy")), 2);
    EXPECT_STREQ(empty.GetString(), "xy");
    EXPECT_STREQ(CString().GetString(), "");
    CWideString wide;
    // Position 5 clamps to the end of an empty wide string, which is 0.
    EXPECT_EQ(wide.Insert(5, CWideString(u"z")), 1);
    EXPECT_EQ(CWideString().GetLength(), 0);
    EXPECT_EQ(CWideString(u"").GetLength(), 0);

    CString shared("0123456789");
    CString other(shared);
    // Deleting 3 characters at index 2 happens in a new block, because other still shares the old
    // one.
    shared.Delete(2, 3);
    EXPECT_STREQ(shared.GetString(), "0156789");
    EXPECT_STREQ(other.GetString(), "0123456789");
}

TEST(String, ConcatAndMid)
{
    CString a("left"), b("right");
    CString c = a + b;
    EXPECT_STREQ(c.GetString(), "leftright");
    // The 9 characters fit class 16.
    EXPECT_EQ(c.GetCapacity(), 16);
    EXPECT_STREQ(a.ConcatText("-x").GetString(), "left-x");
    EXPECT_STREQ(a.ConcatChar('!').GetString(), "left!");
    // Concatenating two nil strings stays nil.
    EXPECT_TRUE(CString::Concat(CString(), CString()).IsNil());

    CString whole = c.Mid(0, 9);
    // A Mid covering the whole string shares its block rather than copying.
    EXPECT_EQ(whole.GetString(), c.GetString()) << "the whole string shares its block";
    EXPECT_STREQ(c.Mid(4, 5).GetString(), "right");
    // A zero-length Mid is nil.
    EXPECT_TRUE(c.Mid(3, 0).IsNil());
}

TEST(String, SearchAndCompare)
{
    CString s("abcabc");
    // Find returns the first index of the text, or -1 when it is absent or the string is nil.
    EXPECT_EQ(s.Find("ca"), 2);
    EXPECT_EQ(s.Find("x"), -1);
    EXPECT_EQ(CString().Find("a"), -1);
    EXPECT_EQ(s.FindChar('c'), 2);
    EXPECT_EQ(s.FindChar('z'), -1);

    // Comparison results come out here as -1, 0 or 1.
    EXPECT_EQ(CString("abc").CompareText("abd"), -1);
    EXPECT_EQ(CString("abd").CompareText("abc"), 1);
    EXPECT_EQ(CString("abc").CompareText("abc"), 0);
    EXPECT_EQ(CString("\xE9").CompareText("a"), 1) << "bytes compare unsigned";
    EXPECT_TRUE(CString("a") < CString("\xE9"));
    // A prefix sorts before the longer string.
    EXPECT_TRUE(CString("ab") < CString("abc"));
    EXPECT_FALSE(CString("abc") < CString("abc"));
}

TEST(String, CaseConversion)
{
    CString s("MiXeD 123");
    CString shared(s);
    // Changing the case of shared text copies it first, so shared keeps the original; digits and
    // spaces are unchanged.
    s.MakeLower();
    EXPECT_STREQ(s.GetString(), "mixed 123");
    EXPECT_STREQ(shared.GetString(), "MiXeD 123");

    CWideString w(u"wide Text");
    w.MakeUpper();
    EXPECT_TRUE(w.EqualsText(u"WIDE TEXT"));
}

TEST(String, FormatGrowsCapacityByDoublingFromTheFormatLength)
{
    // A 10-character format: the first block holds 16 characters, room for 15 of output; each
    // failed attempt doubles the capacity.
    const char* format = "%s........";
    ASSERT_EQ(strlen(format), 10u);
    struct Case
    {
        int outputLength;
        int capacity;
    };
    // An output of 16 needs 17 places with the terminator, so it doubles to 32. Output 700 goes
    // 16, 32, 64, 128, 256, 512 and ends at 1024.
    const Case cases[] = {{8, 16}, {15, 16}, {16, 32}, {31, 32}, {32, 64}, {40, 64}, {63, 64}, {64, 128}, {700, 1024}};
    for (const Case& c : cases)
    {
        // The %s argument supplies everything before the 8 dots.
        std::string argument = Repeat('q', c.outputLength - 8);
        CString s;
        EXPECT_EQ(s.AssignFormat(format, argument.c_str()), c.outputLength);
        EXPECT_EQ(s.GetLength(), c.outputLength);
        EXPECT_EQ(s.GetCapacity(), c.capacity) << c.outputLength;
        EXPECT_EQ(std::string(s.GetString()), argument + "........");

        // The static Format grows the same way.
        CString t = CString::Format(format, argument.c_str());
        EXPECT_EQ(t.GetCapacity(), c.capacity);
    }

    CString reused = Make(60);
    const char* block = reused.GetString();
    reused.AssignFormat("%d", 42);
    EXPECT_EQ(reused.GetString(), block) << "an unshared block large enough is kept";
    EXPECT_STREQ(reused.GetString(), "42");
}

TEST(String, FormatMayReadItsOwnText)
{
    for (int length : {5, 40, 300, 2000})
    {
        CString s = Make(length);
        // The arguments point into s's own block, so that text must be read before it is
        // overwritten. Lengths 300 and 2000 also force growth.
        s.AssignFormat("[%s|%s]", s.GetString(), s.GetString());
        EXPECT_EQ(std::string(s.GetString()), "[" + Repeat('x', length) + "|" + Repeat('x', length) + "]") << length;

        CString shared = Make(length);
        CString holder(shared);
        // With a shared block the result goes into a new block, and holder keeps the text.
        shared.AssignFormat("%s%s", shared.GetString(), "!");
        EXPECT_EQ(std::string(shared.GetString()), Repeat('x', length) + "!");
        EXPECT_EQ(std::string(holder.GetString()), Repeat('x', length));
    }
}

TEST(String, WideFormatTakesTheOutputAsUTF8)
{
    // Formatting happens in narrow characters, and the UTF-8 result is then decoded, so the
    // three-byte argument becomes one unit.
    CWideString w = CWideString::Format("%s %d", "\xE2\x82\xAC", 5);
    EXPECT_TRUE(w.EqualsText(u"\x20AC 5"));
    CWideString self(u"ab");
    // Returns the number of wide units written, here 5.
    EXPECT_EQ(self.AssignFormat("%d", 12345), 5);
    EXPECT_TRUE(self.EqualsText(u"12345"));
}

TEST(String, FormatWithNullFormatEmptiesTheString)
{
    CString s("abc");
    // A null format empties the string, and an unshared block is kept at length 0.
    EXPECT_EQ(s.AssignFormat(nullptr), 0);
    EXPECT_FALSE(s.IsNil());
    EXPECT_EQ(s.GetLength(), 0);

    CString a("abc"), b(a);
    EXPECT_EQ(a.AssignFormat(nullptr), 0);
    // A shared block is released instead, so a becomes nil and b is untouched.
    EXPECT_TRUE(a.IsNil());
    EXPECT_STREQ(b.GetString(), "abc");
}

TEST(String, CopyAndReleaseFromTwoThreadsKeepsTheCount)
{
    CString original = Make(40);
    std::atomic<bool> go{false};
    auto work = [&] {
        // Spin until released so that both threads' copies overlap.
        while (!go)
        {
        }
        for (int i = 0; i < 200000; ++i)
        {
            CString copy(original);
            CString second;
            second = copy;
        }
    };
    std::thread t1(work), t2(work);
    go = true;
    t1.join();
    t2.join();
    // Every copy and assignment made by both threads has been released, so no increment or
    // decrement was lost.
    EXPECT_EQ(original.GetRefCount(), 1);
    EXPECT_EQ(std::string(original.GetString()), Repeat('x', 40));
}

TEST(String, UTF8ConversionEncodesEachUnitOnItsOwn)
{
    struct Case
    {
        std::string utf8;
        std::u16string units;
    };
    // Decoding yields one 16-bit unit per sequence or per byte that starts none, converting
    // invalid input rather than rejecting it.
    const Case decode[] = {
        {"A", u"A"},
        {"\xE2\x82\xAC", u"\x20AC"},
        {"\x80", u"\x0080"},                       // a stray continuation byte stands for itself
        {"\xC0\xC1\xF5\xFF", u"\x00C0\x00C1\x00F5\x00FF"}, // bytes that start no sequence
        {"\xC3\xA9", u"\x00E9"},
        {"\xF0\x9F\x98\x80", u"\xF600"},           // four-byte sequences keep 16 bits
        {"\xED\xA0\xBD\xED\xB8\x80", u"\xD83D\xDE00"},
        {"\xC3\x29", u"\x00E9"},                   // continuation bytes are not checked
    };
    for (const Case& c : decode)
    {
        CWideString w = Engine::UTF8ToWide(c.utf8.c_str());
        EXPECT_EQ(std::u16string(w.GetString(), static_cast<size_t>(w.GetLength())), c.units) << c.utf8;
    }

    // Encoding writes each 16-bit unit on its own, so a surrogate pair becomes two three-byte
    // sequences.
    const Case encode[] = {
        {"\xE2\x82\xAC", u"\x20AC"},
        {"A\xC3\xA9", u"A\x00E9"},
        {"\xED\xA0\xBD\xED\xB8\x80", u"\xD83D\xDE00"},
        {"\xDF\xBF", u"\x07FF"},
        {"\xEF\xBF\xBF", u"\xFFFF"},
    };
    for (const Case& c : encode)
    {
        CString s = Engine::WideToUTF8(CWideString(c.units.c_str()));
        EXPECT_EQ(std::string(s.GetString(), static_cast<size_t>(s.GetLength())), c.utf8);
    }

    // Empty or null input yields nil.
    EXPECT_TRUE(Engine::UTF8ToWide("").IsNil());
    EXPECT_TRUE(Engine::UTF8ToWide(nullptr).IsNil());
    EXPECT_TRUE(Engine::WideToUTF8(CWideString()).IsNil());
}

TEST(String, UTF8SequenceCutByTheTerminatorIsNotReadPast)
{
    // The buffers end exactly at the terminator, so ASan reports any read beyond it.
    for (const char* text : {"\xE2\x82", "\xE2", "\xF0\x9F\x98", "a\xC3"})
    {
        // Copies the text and its terminator into a buffer of exactly that size.
        size_t n = strlen(text) + 1;
        std::vector<char> exact(text, text + n);
        CWideString w = Engine::UTF8ToWide(exact.data());
        // A cut sequence still yields at least one unit, and never more units than bytes.
        EXPECT_GT(w.GetLength(), 0);
        EXPECT_LE(w.GetLength(), static_cast<int>(n - 1));
    }
}

TEST(String, ArenaStringsAreNeverFreedOnTheirOwn)
{
    CBlockArena arena(256);
    CString source("registry name");
    // The copy lives in arena memory and is marked with the arena size class.
    CString inArena = source.CopyToArena(arena);
    EXPECT_EQ(inArena.GetSizeClass(), Engine::STRING_SIZE_CLASS_ARENA);
    EXPECT_EQ(inArena.GetRefCount(), 1);
    EXPECT_TRUE(inArena.Equals(source));
    EXPECT_NE(inArena.GetString(), source.GetString());
    {
        CString copy(inArena);
        // Arena strings are still counted for sharing.
        EXPECT_EQ(inArena.GetRefCount(), 2);
    }
    // Editing first copies the text into an ordinary block.
    inArena.Append(5, "12345");
    EXPECT_STREQ(inArena.GetString(), "registry name12345") << "an edit moves the text out of the arena";
    EXPECT_NE(inArena.GetSizeClass(), Engine::STRING_SIZE_CLASS_ARENA);
    EXPECT_TRUE(CString().CopyToArena(arena).IsNil());
}

TEST(BlockArena, BumpsWithinABlockAndStartsANewOneWhenFull)
{
    // Blocks hold 128 bytes and are made on the first Allocate.
    CBlockArena arena(128);
    EXPECT_EQ(arena.GetBlockCount(), 0u);
    char* a = static_cast<char*>(arena.Allocate(40));
    char* b = static_cast<char*>(arena.Allocate(40));
    EXPECT_EQ(arena.GetBlockCount(), 1u);
    // Each allocation is aligned to max_align_t.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignof(std::max_align_t), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(std::max_align_t), 0u);
    EXPECT_GE(b - a, 40);
    // Filling both ranges lets AddressSanitizer report any overlap or overrun.
    memset(a, 1, 40);
    memset(b, 2, 40);
    // After two 40-byte pieces, fewer than 60 bytes remain in the first block, so a second block
    // starts.
    arena.Allocate(60);
    EXPECT_EQ(arena.GetBlockCount(), 2u) << "too little room left in the first block";
    // A request larger than the block size gets a block of its own.
    char* big = static_cast<char*>(arena.Allocate(1000));
    memset(big, 3, 1000);
    EXPECT_EQ(arena.GetBlockCount(), 3u);
}

TEST(StringBlockPool, HandsOutAChunkFromItsFirstBlockAndReusesFreedBlocks)
{
    // Blocks of 36 bytes, 4 per chunk, with the first chunk made on the first Allocate.
    Engine::CStringBlockPool pool(36, 4);
    EXPECT_EQ(pool.GetChunkCount(), 0u);
    char* first = static_cast<char*>(pool.Allocate());
    char* second = static_cast<char*>(pool.Allocate());
    // Blocks from one chunk are adjacent.
    EXPECT_EQ(second - first, 36) << "blocks of one chunk follow each other";
    EXPECT_EQ(pool.GetChunkCount(), 1u);
    pool.Allocate();
    pool.Allocate();
    // The fifth block needs a second chunk.
    void* fifth = pool.Allocate();
    EXPECT_EQ(pool.GetChunkCount(), 2u);
    pool.Free(second);
    // Freed blocks are reused last in, first out.
    EXPECT_EQ(pool.Allocate(), second) << "the last freed block comes back first";
    // Freeing null is accepted.
    pool.Free(nullptr);
    pool.Free(fifth);
}

TEST(StringBlockPool, ThreadStockGoesBackToThePoolWhenTheThreadEnds)
{
    // A stocked pool lives as long as the process.
    static Engine::CStringBlockPool& pool = *new Engine::CStringBlockPool(44, 16, true);
    std::thread worker([&] {
        std::vector<void*> blocks;
        // 40 blocks is more than one 16-block chunk holds, so the worker's stock spans several
        // chunks.
        for (int i = 0; i < 40; ++i)
            blocks.push_back(pool.Allocate());
        for (void* block : blocks)
            pool.Free(block);
    });
    // When the thread ends, the worker's stock goes back to the shared pool.
    worker.join();
    size_t chunks = pool.GetChunkCount();
    void* taken[40];
    // Taking 40 blocks must not need a new chunk.
    EXPECT_EQ(pool.TakeBlocks(taken, 40), 40);
    EXPECT_EQ(pool.GetChunkCount(), chunks) << "every block the worker held was handed back";
    // Returns the blocks to the pool.
    pool.GiveBlocks(taken, 40);
}

TEST(String, StringsMoveBetweenThreads)
{
    // Blocks made on one thread and released on another end up in the releasing thread's stock.
    std::vector<CString> made;
    std::thread maker([&] {
        for (int i = 0; i < 1000; ++i)
            made.push_back(CString::Format("item %d", i));
    });
    maker.join();
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(made[static_cast<size_t>(i)].EqualsText(CString::Format("item %d", i).GetString()));
    // Released on the main thread, the blocks join the main thread's stock.
    made.clear();
}
