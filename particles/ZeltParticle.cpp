/*
 * A block pool for particle records. Records live in fixed blocks of BLOCK_SIZE, and each block
 * chains its free records through m_pNextFree. Each record points back to its block, so Free finds
 * that block without searching. m_Open lists the blocks that still have a free record, and
 * m_nEmptyBlocks counts fully free blocks so that Free can release all of them but one.
 */
#include "particles/ZeltParticle.h"

#include <algorithm>

namespace ZeltParticles
{

struct CZeltParticleBlock
{
    CZeltParticle m_Records[CZeltParticlePool::BLOCK_SIZE];
    CZeltParticle* m_pFree = nullptr;
    int m_nUsed = 0;
};

CZeltParticlePool& CZeltParticlePool::GetInstance()
{
    // A function-local static: it is built on first use and destroyed at process exit along with
    // every block it still holds.
    static CZeltParticlePool pool;
    return pool;
}

CZeltParticlePool::~CZeltParticlePool()
{
    for (CZeltParticleBlock* block : m_Blocks)
        delete block;
}

CZeltParticle* CZeltParticlePool::Allocate()
{
    if (m_Open.empty())
    {
        auto* block = new CZeltParticleBlock;
        // Linking from the last record back to the first leaves m_pFree at record 0, so a new
        // block hands out its records in array order.
        for (int i = BLOCK_SIZE - 1; i >= 0; --i)
        {
            CZeltParticle& record = block->m_Records[i];
            record.m_pBlock = block;
            record.m_pNextFree = block->m_pFree;
            block->m_pFree = &record;
        }
        m_Blocks.push_back(block);
        m_Open.push_back(block);
        ++m_nEmptyBlocks;
    }
    CZeltParticleBlock* block = m_Open.back();
    // A block that was empty stops counting as the spare once it hands out a record.
    if (block->m_nUsed == 0)
        --m_nEmptyBlocks;
    CZeltParticle* record = block->m_pFree;
    block->m_pFree = record->m_pNextFree;
    if (++block->m_nUsed == BLOCK_SIZE)
        m_Open.pop_back();
    ++m_nUsed;
    record->m_pNextFree = nullptr;
    return record;
}

void CZeltParticlePool::Free(CZeltParticle* particle)
{
    CZeltParticleBlock* block = particle->m_pBlock;
    particle->m_Attached.clear();
    particle->m_pNextFree = block->m_pFree;
    block->m_pFree = particle;
    --m_nUsed;
    // This is a post-decrement, so the test sees the count from before this free. A block that was
    // full therefore rejoins m_Open exactly once.
    if (block->m_nUsed-- == BLOCK_SIZE)
        m_Open.push_back(block);
    // Example: one empty block is already kept, and a second block reaches zero. The count rises
    // to 2, so the second block is released and the count returns to 1.
    if (block->m_nUsed == 0 && ++m_nEmptyBlocks > 1)
        ReleaseBlock(block);
}

void CZeltParticlePool::ReleaseBlock(CZeltParticleBlock* block)
{
    --m_nEmptyBlocks;
    // A block with no used records has free records, so it is in m_Open and find cannot return end
    // here.
    m_Open.erase(std::find(m_Open.begin(), m_Open.end(), block));
    m_Blocks.erase(std::find(m_Blocks.begin(), m_Blocks.end(), block));
    delete block;
}

} // namespace ZeltParticles
