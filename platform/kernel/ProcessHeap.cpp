#include "platform/kernel/ProcessHeap.h"

#include <algorithm>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Platform
{

namespace
{
// The largest block the main thread takes from the heap rather than from a mapping of its own
// (the C library's upper limit for the threshold).
constexpr int MAPPING_THRESHOLD = 32 << 20;
// Free memory at the heap's top beyond this goes back to the system; below it the heap keeps its
// pages for the next blocks.
constexpr int TRIM_THRESHOLD = 256 << 20;
// The C library's default growth margin, restored once the first stretch is made.
constexpr int DEFAULT_TOP_PAD = 128 << 10;
} // namespace

SPreparedHeap AdviseHugePages(void* block, size_t bytes)
{
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t begin = (start + HUGE_PAGE_BYTES - 1) & ~(HUGE_PAGE_BYTES - 1);
    const uintptr_t end = (start + bytes) & ~(HUGE_PAGE_BYTES - 1);
    SPreparedHeap advised;
    if (!block || end <= begin || madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) != 0)
        return advised;
    advised.m_nBegin = begin;
    advised.m_nEnd = end;
    return advised;
}

SPreparedHeap PrepareProcessHeap(size_t bytes)
{
    static bool s_bPrepared = false;
    SPreparedHeap advised;
    if (s_bPrepared)
        return advised;
    s_bPrepared = true;
    // Another allocator (a sanitizer's) refuses the C library's settings: it is left as it is.
    if (mallopt(M_MMAP_THRESHOLD, MAPPING_THRESHOLD) != 1 || mallopt(M_TRIM_THRESHOLD, TRIM_THRESHOLD) != 1)
        return advised;
    // Every thread's blocks come from this one heap: the decoding workers' bitmaps, which the main
    // thread makes into textures and frees, would otherwise come from arenas of their own, faulted
    // in 4 KB at a time, and the blocks beyond an arena's reach from mappings of their own, each
    // unmapped again at its free. (A thread that has taken a block before keeps its arena.)
    mallopt(M_ARENA_MAX, 1);
    // The heap grows by `bytes` beyond the small block that makes it grow; the stretch between
    // the old and the new end is mapped, untouched, and stays with the heap once the block is
    // freed (below the trim threshold).
    void* const before = sbrk(0);
    if (mallopt(M_TOP_PAD, static_cast<int>(bytes)) != 1)
        return advised;
    void* block = malloc(HUGE_PAGE_BYTES);
    void* const after = sbrk(0);
    mallopt(M_TOP_PAD, DEFAULT_TOP_PAD);
    // The heap's free top can begin below its old end (room left over from earlier growth): when
    // the heap grew, the block was carved from the top's start, and so are the blocks after it
    // once it is freed. The stretch is advised from there, so that a texture-sized block taken
    // next lies in it whole, not with its first huge page outside.
    const uintptr_t end = reinterpret_cast<uintptr_t>(before);
    const uintptr_t to = reinterpret_cast<uintptr_t>(after);
    if (block && before != reinterpret_cast<void*>(-1) && to > end)
    {
        const uintptr_t from = std::min(end, reinterpret_cast<uintptr_t>(block));
        advised = AdviseHugePages(reinterpret_cast<void*>(from), to - from);
    }
    free(block);
    return advised;
}

} // namespace Platform
