#pragma once
// A bump allocator over linked blocks. Nothing is freed before the arena itself; the reflection
// registry keeps its records and names in one.

#include <cstddef>

namespace Engine
{

class CBlockArena
{
public:
    explicit CBlockArena(size_t blockSize);
    ~CBlockArena();
    CBlockArena(const CBlockArena&) = delete;
    CBlockArena& operator=(const CBlockArena&) = delete;

    // `size` bytes aligned for any object. A new block is started when the current one has too
    // little room left; a request larger than the block size gets a block of its own.
    void* Allocate(size_t size);

    size_t GetBlockSize() const { return m_nBlockSize; }
    size_t GetBlockCount() const { return m_nBlockCount; }

private:
    struct SBlock;
    SBlock* m_pBlocks;  // newest block first
    char* m_pPosition;
    char* m_pEnd;
    size_t m_nBlockSize;
    size_t m_nBlockCount;
};

} // namespace Engine
