/*
 * Hands out fixed-size blocks carved from heap chunks and kept on a free list under the pool's
 * critical section. A pool that got one of the stock slots also keeps up to THREAD_STOCK_BLOCKS
 * blocks per thread, refilled from and returned to the free list half a stock at a time through
 * TakeBlocks and GiveBlocks. Pushes and copies are ordered so that a fresh chunk's blocks come out
 * in address order.
 */
#include "engine/core/StringBlockPool.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Engine
{

namespace
{
// Blocks sit at 4-byte steps inside a chunk, so links are copied rather than dereferenced in place.
void* ReadLink(const void* at)
{
    void* link;
    memcpy(&link, at, sizeof(link));
    return link;
}

void WriteLink(void* at, void* link)
{
    memcpy(at, &link, sizeof(link));
}

// 16 with the current THREAD_STOCK_BLOCKS: the blocks moved by one refill or one return.
constexpr int HALF_STOCK = CStringBlockPool::THREAD_STOCK_BLOCKS / 2;

// Keeps counting past MAX_STOCKED_POOLS; pools built after the slots run out get no stock.
std::atomic<int> g_NextStockSlot{0};
CStringBlockPool* g_StockedPools[CStringBlockPool::MAX_STOCKED_POOLS];

// One thread's stock of blocks for each stocked pool. Blocks go back to their pools when the
// thread ends; the pools themselves live until the process ends.
struct SThreadStock
{
    void* m_Blocks[CStringBlockPool::MAX_STOCKED_POOLS][CStringBlockPool::THREAD_STOCK_BLOCKS];
    int m_Counts[CStringBlockPool::MAX_STOCKED_POOLS];

    ~SThreadStock()
    {
        for (int slot = 0; slot < CStringBlockPool::MAX_STOCKED_POOLS; ++slot)
            if (m_Counts[slot] > 0)
                g_StockedPools[slot]->GiveBlocks(m_Blocks[slot], m_Counts[slot]);
    }
};

// Zero-initialised like any thread_local object without a constructor, so each thread starts with
// all counts at 0.
thread_local SThreadStock t_Stock __attribute__((tls_model("initial-exec")));
}

CStringBlockPool::CStringBlockPool(size_t blockBytes, size_t blocksPerChunk, bool threadStock)
    : m_nBlockBytes(blockBytes), m_nBlocksPerChunk(blocksPerChunk), m_pChunks(nullptr), m_pFreeList(nullptr),
      m_nChunkCount(0), m_nStockSlot(-1)
{
    InitializeCriticalSection(&m_Lock);
    if (threadStock)
    {
        int slot = g_NextStockSlot.fetch_add(1);
        if (slot < MAX_STOCKED_POOLS)
        {
            g_StockedPools[slot] = this;
            m_nStockSlot = slot;
        }
    }
}

CStringBlockPool::~CStringBlockPool()
{
    // Frees chunks newest first, through the link each one holds in its first bytes.
    while (m_pChunks)
    {
        void* previous = ReadLink(m_pChunks);
        free(m_pChunks);
        m_pChunks = previous;
    }
    DeleteCriticalSection(&m_Lock);
}

void* CStringBlockPool::TakeLocked()
{
    if (!m_pFreeList)
    {
        // A null malloc makes TakeBlocks stop early and Allocate throw.
        char* chunk = static_cast<char*>(malloc(sizeof(void*) + m_nBlockBytes * m_nBlocksPerChunk));
        if (!chunk)
            return nullptr;
        WriteLink(chunk, m_pChunks);
        m_pChunks = chunk;
        ++m_nChunkCount;
        char* blocks = chunk + sizeof(void*);
        // Pushed from the last block down so block 0 ends on top: with three blocks the list reads
        // 0, 1, 2.
        for (size_t i = m_nBlocksPerChunk; i-- > 0;)
            GiveLocked(blocks + i * m_nBlockBytes);
    }
    void* block = m_pFreeList;
    m_pFreeList = ReadLink(block);
    return block;
}

void CStringBlockPool::GiveLocked(void* block)
{
    WriteLink(block, m_pFreeList);
    m_pFreeList = block;
}

int CStringBlockPool::TakeBlocks(void** blocks, int count)
{
    EnterCriticalSection(&m_Lock);
    int taken = 0;
    for (; taken < count; ++taken)
        if (!(blocks[taken] = TakeLocked()))
            break;
    LeaveCriticalSection(&m_Lock);
    return taken;
}

void CStringBlockPool::GiveBlocks(void* const* blocks, int count)
{
    EnterCriticalSection(&m_Lock);
    // Pushed in reverse so blocks[0] ends on top and comes out first again.
    for (int i = count; i-- > 0;)
        GiveLocked(blocks[i]);
    LeaveCriticalSection(&m_Lock);
}

void* CStringBlockPool::Allocate()
{
    if (m_nStockSlot >= 0)
    {
        int& count = t_Stock.m_Counts[m_nStockSlot];
        void** stock = t_Stock.m_Blocks[m_nStockSlot];
        if (count == 0)
        {
            // Refilled so that the blocks come out in free-list order.
            void* fresh[HALF_STOCK];
            // The first block off the free list is stored at the top of the stock, so it is also
            // the first one returned.
            int taken = TakeBlocks(fresh, HALF_STOCK);
            for (int i = 0; i < taken; ++i)
                stock[i] = fresh[taken - 1 - i];
            count = taken;
        }
        if (count > 0)
            return stock[--count];
        throw std::bad_alloc();
    }
    void* block;
    if (TakeBlocks(&block, 1) == 1)
        return block;
    throw std::bad_alloc();
}

void CStringBlockPool::Free(void* block)
{
    if (!block)
        return;
    if (m_nStockSlot >= 0)
    {
        int& count = t_Stock.m_Counts[m_nStockSlot];
        void** stock = t_Stock.m_Blocks[m_nStockSlot];
        // A full stock gives back its 16 lowest entries, the ones stocked longest, and shifts the
        // newer 16 down.
        if (count == THREAD_STOCK_BLOCKS)
        {
            // The older half goes back to the pool.
            GiveBlocks(stock, HALF_STOCK);
            memmove(stock, stock + HALF_STOCK, sizeof(void*) * HALF_STOCK);
            count -= HALF_STOCK;
        }
        stock[count++] = block;
        return;
    }
    GiveBlocks(&block, 1);
}

size_t CStringBlockPool::GetChunkCount()
{
    EnterCriticalSection(&m_Lock);
    size_t count = m_nChunkCount;
    LeaveCriticalSection(&m_Lock);
    return count;
}

} // namespace Engine
