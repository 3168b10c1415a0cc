// The process heap's start-up set-up: the whole huge pages of a block are advised for transparent
// huge pages (the kernel's own account of the mapping says so), and once the heap is prepared a
// texture-sized block, of the main thread or another, lies in the advised stretch. Under a sanitizer's
// allocator the heap is left alone.
#include "platform/kernel/ProcessHeap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <thread>

namespace
{

using Platform::HUGE_PAGE_BYTES;

// Whether the system gives huge pages to advised memory at all.
bool HugePagesOnAdvice()
{
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(file, modes);
    return modes.find("[always]") != std::string::npos || modes.find("[madvise]") != std::string::npos;
}

// The "THPeligible" figure of the mapping holding `address` in /proc/self/smaps; -1 when not found.
int HugePageEligible(uintptr_t address)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line))
    {
        unsigned long long begin = 0, end = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> begin >> dash >> end && dash == '-')
        {
            inside = address >= begin && address < end;
            continue;
        }
        if (inside && line.rfind("THPeligible:", 0) == 0)
            return std::atoi(line.c_str() + 12);
    }
    return -1;
}

bool SanitizedAllocator()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

TEST(ProcessHeap, TheWholeHugePagesInsideABlockAreAdvised)
{
    // A mapping of eight huge pages, looked at from blocks that start and end between them.
    const size_t mapped = 8 * HUGE_PAGE_BYTES;
    void* mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    const uintptr_t base = (reinterpret_cast<uintptr_t>(mapping) + HUGE_PAGE_BYTES - 1) & ~(HUGE_PAGE_BYTES - 1);
    const struct
    {
        size_t m_nStart;  // from the first huge page boundary of the mapping
        size_t m_nBytes;
        size_t m_nBegin;  // the advised stretch from that boundary; begin == end: none
        size_t m_nEnd;
    } cases[] = {
        {0, 2 * HUGE_PAGE_BYTES, 0, 2 * HUGE_PAGE_BYTES},
        {4096, 3 * HUGE_PAGE_BYTES, HUGE_PAGE_BYTES, 3 * HUGE_PAGE_BYTES},
        {100, 4 * HUGE_PAGE_BYTES - 200, HUGE_PAGE_BYTES, 3 * HUGE_PAGE_BYTES},
        {4096, HUGE_PAGE_BYTES, 0, 0},
        {0, HUGE_PAGE_BYTES - 4096, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.m_nStart) + " + " + std::to_string(c.m_nBytes));
        const Platform::SPreparedHeap advised = Platform::AdviseHugePages(reinterpret_cast<void*>(base + c.m_nStart), c.m_nBytes);
        if (c.m_nBegin == c.m_nEnd)
        {
            EXPECT_TRUE(advised.IsEmpty());
            continue;
        }
        EXPECT_EQ(advised.m_nBegin, base + c.m_nBegin);
        EXPECT_EQ(advised.m_nEnd, base + c.m_nEnd);
        if (HugePagesOnAdvice())
        {
            EXPECT_EQ(HugePageEligible(advised.m_nBegin), 1);
            EXPECT_EQ(HugePageEligible(advised.m_nEnd - 1), 1);
        }
    }
    EXPECT_TRUE(Platform::AdviseHugePages(nullptr, 4 * HUGE_PAGE_BYTES).IsEmpty());
    munmap(mapping, mapped);
}

// The game prepares its heap at the start, before its first thread; threads that ran before the
// preparation keep heaps of their own, which later threads take over. So the checks run in a
// fresh start of this program for this test alone (GoogleTest's "threadsafe" style runs the
// program again), whatever ran before them here.
void CheckTheHeapPreparedAtTheStart()
{
    const Platform::SPreparedHeap heap = Platform::PrepareProcessHeap(size_t(64) << 20);
    if (SanitizedAllocator())
    {
        // The sanitizer's allocator refuses the C library's settings: nothing is changed.
        EXPECT_TRUE(heap.IsEmpty());
        return;
    }
    ASSERT_FALSE(heap.IsEmpty());
    EXPECT_GE(heap.m_nEnd - heap.m_nBegin, size_t(60) << 20);
    // A 1024 x 1024 texture's storage and a 512 x 512 one, as the GL driver takes them.
    for (size_t bytes : {size_t(4) << 20, size_t(1) << 20})
    {
        void* block = malloc(bytes);
        ASSERT_NE(block, nullptr);
        // The stretch starts at the first huge page boundary after the heap's old end, where a
        // block may start.
        const uintptr_t address = reinterpret_cast<uintptr_t>(block);
        const uintptr_t firstWhole = (address + HUGE_PAGE_BYTES - 1) & ~(HUGE_PAGE_BYTES - 1);
        EXPECT_GE(address + HUGE_PAGE_BYTES, heap.m_nBegin) << bytes;
        EXPECT_LE(address + bytes, heap.m_nEnd) << bytes;
        if (HugePagesOnAdvice() && firstWhole < address + bytes)
        {
            EXPECT_EQ(HugePageEligible(firstWhole), 1) << bytes;
        }
        free(block);
    }
    // A decoding worker's bitmap as well, and the main thread frees it.
    void* fromThread = nullptr;
    std::thread([&fromThread] { fromThread = malloc(size_t(4) << 20); }).join();
    ASSERT_NE(fromThread, nullptr);
    EXPECT_GE(reinterpret_cast<uintptr_t>(fromThread) + HUGE_PAGE_BYTES, heap.m_nBegin);
    EXPECT_LE(reinterpret_cast<uintptr_t>(fromThread) + (size_t(4) << 20), heap.m_nEnd);
    free(fromThread);
    // A second preparation changes nothing more.
    EXPECT_TRUE(Platform::PrepareProcessHeap(size_t(64) << 20).IsEmpty());
}

TEST(ProcessHeap, AfterThePreparationTextureSizedBlocksComeFromTheAdvisedStretch)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The fresh start reports its failures on its error output and in its exit code.
    EXPECT_EXIT(
        {
            CheckTheHeapPreparedAtTheStart();
            std::exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
