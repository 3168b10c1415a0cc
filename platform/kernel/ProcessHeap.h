#pragma once
// The process heap's set-up at the start. The start fills some 50 MB of fresh memory on the main
// thread (the GL driver's texture storage, which it clears before the pixels go in, the pixels
// themselves); faulted in 4 KB at a time that is over 10,000 page faults, the largest single cost of
// the start with the hardware drivers. Set up here, blocks below 32 MB come from the C library's
// heap instead of a mapping each, on every thread from the one heap (the decoding workers'
// bitmaps too), and the heap's first stretch is advised for transparent huge pages, so that it is
// faulted in 2 MB at a time where the system allows it.
// Nothing changes for what is allocated: only where and in which page size. Without the C
// library's allocator (a sanitizer's) or without huge pages nothing is done.

#include <cstddef>
#include <cstdint>

namespace Platform
{

// The huge page size advised for.
constexpr size_t HUGE_PAGE_BYTES = size_t(2) << 20;

// What PrepareProcessHeap did: the advised stretch of the heap (empty when none).
struct SPreparedHeap
{
    uintptr_t m_nBegin = 0;
    uintptr_t m_nEnd = 0;
    bool IsEmpty() const { return m_nEnd <= m_nBegin; }
};

// Called once at the start of the main thread, before the large allocations: grows the heap by
// `bytes` at once (the heap keeps it; nothing is touched) and advises it. Later calls change
// nothing more than the first one did.
SPreparedHeap PrepareProcessHeap(size_t bytes);

// Advises the whole huge pages inside [block, block + bytes) for transparent huge pages; the
// stretch advised, empty when the block holds no whole huge page or the system refuses.
SPreparedHeap AdviseHugePages(void* block, size_t bytes);

} // namespace Platform
