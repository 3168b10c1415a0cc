#pragma once
// Fixed-size block pools behind the short strings: one chunk at a time is taken from the heap and
// cut into blocks; freed blocks go on a free list threaded through their first bytes, under the
// pool's critical section. Chunks are kept until the process ends.
// A pool may keep a small per-thread stock of blocks in front of its free list, so that most
// allocations and releases of a thread take no lock; the stock is handed back when the thread ends.

#include "platform/kernel/Kernel.h"

#include <cstddef>

namespace Engine
{

class CStringBlockPool
{
public:
    // Blocks kept per thread in front of a pool that has a thread stock; refills and returns move
    // half of it at once.
    static constexpr int THREAD_STOCK_BLOCKS = 32;
    // Pools that may have a thread stock in one process.
    static constexpr int MAX_STOCKED_POOLS = 16;

    // A pool with a thread stock must live until the process ends (threads hand their stock
    // back to it when they end); one without may be destroyed, which frees its chunks.
    CStringBlockPool(size_t blockBytes, size_t blocksPerChunk, bool threadStock = false);
    ~CStringBlockPool();
    CStringBlockPool(const CStringBlockPool&) = delete;
    CStringBlockPool& operator=(const CStringBlockPool&) = delete;

    // A block of GetBlockBytes() bytes; the first block of a new chunk is handed out first.
    void* Allocate();
    // Returns a block to the pool; null does nothing.
    void Free(void* block);

    size_t GetBlockBytes() const { return m_nBlockBytes; }
    size_t GetBlocksPerChunk() const { return m_nBlocksPerChunk; }
    // Chunks taken from the heap so far.
    size_t GetChunkCount();

    // Moves up to `count` blocks from the free list into `blocks`; returns how many.
    int TakeBlocks(void** blocks, int count);
    // Puts `count` blocks back on the free list.
    void GiveBlocks(void* const* blocks, int count);

private:
    void* TakeLocked();
    void GiveLocked(void* block);

    CRITICAL_SECTION m_Lock;
    size_t m_nBlockBytes;
    size_t m_nBlocksPerChunk;
    void* m_pChunks;   // newest chunk; each begins with a link to the previous one
    void* m_pFreeList; // first free block; each holds a link to the next one
    size_t m_nChunkCount;
    int m_nStockSlot;  // index of this pool's per-thread stock, -1 for none
};

} // namespace Engine
