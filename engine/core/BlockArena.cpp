/*
 * Bump allocation over malloc'd blocks chained newest first. Each block is a link header followed
 * by its room, and Allocate carves aligned slices from the newest block. The destructor walks the
 * chain and frees each block.
 */
#include "engine/core/BlockArena.h"

#include <cstdlib>
#include <new>

namespace Engine
{

namespace
{
constexpr size_t ALIGNMENT = alignof(std::max_align_t);

size_t AlignUp(size_t n)
{
    return (n + ALIGNMENT - 1) & ~(ALIGNMENT - 1);
}
}

struct CBlockArena::SBlock
{
    // The alignas makes the header's size a multiple of the alignment, so block + 1 is aligned.
    alignas(std::max_align_t) SBlock* m_pPrevious;
};

CBlockArena::CBlockArena(size_t blockSize)
    : m_pBlocks(nullptr), m_pPosition(nullptr), m_pEnd(nullptr), m_nBlockSize(blockSize), m_nBlockCount(0)
{
}

CBlockArena::~CBlockArena()
{
    while (m_pBlocks)
    {
        SBlock* previous = m_pBlocks->m_pPrevious;
        free(m_pBlocks);
        m_pBlocks = previous;
    }
}

void* CBlockArena::Allocate(size_t size)
{
    // A zero-size request still takes one aligned unit, so each call returns a distinct address.
    // With 16-byte alignment a 20-byte request takes 32.
    size = AlignUp(size == 0 ? 1 : size);
    if (!m_pPosition || static_cast<size_t>(m_pEnd - m_pPosition) < size)
    {
        size_t room = size > m_nBlockSize ? size : m_nBlockSize;
        SBlock* block = static_cast<SBlock*>(malloc(sizeof(SBlock) + room));
        if (!block)
            throw std::bad_alloc();
        block->m_pPrevious = m_pBlocks;
        m_pBlocks = block;
        ++m_nBlockCount;
        m_pPosition = reinterpret_cast<char*>(block + 1);
        m_pEnd = m_pPosition + room;
    }
    void* result = m_pPosition;
    m_pPosition += size;
    return result;
}

} // namespace Engine
