#pragma once
// A stream over a memory block that grows as it is written: the capacity becomes 128 bytes on
// the first write and doubles while it is too small. Built over a caller's block it neither owns
// nor frees that block; a write past such a block's end moves the data into a block of its own.

#include "engine/core/AbstractFile.h"

namespace Engine
{

class CMemoryFile : public CAbstractFile
{
public:
    static constexpr int INITIAL_CAPACITY = 128;

    // An empty file with no block.
    CMemoryFile();
    // A file over `size` bytes at `buffer`; `owned` hands the block over (it must come from malloc).
    CMemoryFile(void* buffer, int size, bool owned = false);
    ~CMemoryFile() override;
    CMemoryFile(const CMemoryFile&) = delete;
    CMemoryFile& operator=(const CMemoryFile&) = delete;

    // Copies what lies between the position and the size; 0 at or past the end.
    int Read(void* buffer, int count) override;
    // Writes at the position, growing the block; a gap left by a seek past the end reads as zeros.
    // 0 when the block cannot grow.
    int Write(const void* buffer, int count) override;
    // SEEK_TO_END moves to the size whatever the offset. Positions below 0 become 0; positions
    // past the end are allowed. Returns the new position.
    int Seek(int offset, int origin) override;
    int Tell() override { return m_nPosition; }
    int GetSize() override { return m_nSize; }

    unsigned char* GetBuffer() const { return m_pBuffer; }
    int GetCapacity() const { return m_nCapacity; }
    bool OwnsBuffer() const { return m_bOwned; }

private:
    int m_nSize;
    int m_nCapacity;
    int m_nPosition;
    unsigned char* m_pBuffer;
    bool m_bOwned;
};

} // namespace Engine
