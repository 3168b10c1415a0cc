/*
 * Implements the memory stream. Reads copy out of the block, writes grow it through Reserve, and
 * DetachBuffer hands the finished block to the caller. m_bOwned decides whether Reserve resizes
 * the block with realloc or first copies a caller's block into a new malloc block. After that copy
 * the stream owns the block. Size, capacity and position are 32-bit, so Reserve refuses anything
 * above INT_MAX.
 */
#include "engine/images/ImageStream.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace CBitmapIO
{

CMemoryFile::CMemoryFile() : m_nSize(0), m_nCapacity(0), m_nPosition(0), m_pBuffer(nullptr), m_bOwned(true) {}

// A negative size is taken as 0. Capacity starts equal to the size, so the first write past the
// end grows the block.
CMemoryFile::CMemoryFile(const void* buffer, int size, bool owned)
    : m_nSize(size < 0 ? 0 : size), m_nCapacity(m_nSize), m_nPosition(0),
      m_pBuffer(static_cast<uint8_t*>(const_cast<void*>(buffer))), m_bOwned(owned)
{
}

CMemoryFile::~CMemoryFile()
{
    if (m_bOwned)
        free(m_pBuffer);
}

int CMemoryFile::Read(void* buffer, int count)
{
    // A position made negative or past the size by Seek reads nothing, rather than copying from
    // outside the block.
    if (count <= 0 || m_nPosition < 0 || m_nPosition >= m_nSize)
        return 0;
    const int available = m_nSize - m_nPosition;
    const int n = count < available ? count : available;
    memcpy(buffer, m_pBuffer + m_nPosition, static_cast<size_t>(n));
    m_nPosition += n;
    return n;
}

bool CMemoryFile::Reserve(int64_t needed)
{
    // A caller's block is never written or resized: the first write moves the data out.
    if (m_bOwned && needed <= m_nCapacity)
        return true;
    if (needed > INT_MAX)
        return false;
    // Doubling from the current capacity or 128. For example, 300 bytes needed from an empty
    // stream gives 128, 256, then 512.
    int64_t capacity = m_nCapacity == 0 ? INITIAL_CAPACITY : m_nCapacity;
    while (capacity < needed)
        capacity *= 2;
    // Doubling can overshoot INT_MAX even when `needed` does not. The clamped capacity is still at
    // least `needed`.
    if (capacity > INT_MAX)
        capacity = INT_MAX;
    uint8_t* block;
    if (m_bOwned)
    {
        block = static_cast<uint8_t*>(realloc(m_pBuffer, static_cast<size_t>(capacity)));
    }
    else
    {
        // The caller's block is only read from: its bytes are copied into the new block and the
        // original stays untouched.
        block = static_cast<uint8_t*>(malloc(static_cast<size_t>(capacity)));
        if (block && m_nSize > 0)
            memcpy(block, m_pBuffer, static_cast<size_t>(m_nSize));
    }
    if (!block)
        return false;
    m_pBuffer = block;
    m_nCapacity = static_cast<int32_t>(capacity);
    m_bOwned = true;
    return true;
}

int CMemoryFile::Write(const void* buffer, int count)
{
    if (count <= 0)
        return 0;
    if (m_nPosition < 0)
        return 0;
    const int64_t end = int64_t(m_nPosition) + count;
    if (!Reserve(end))
        return 0;
    // A seek past the size left a gap of uninitialised capacity, so it is zeroed before the new
    // bytes go after it.
    if (m_nPosition > m_nSize)
        memset(m_pBuffer + m_nSize, 0, static_cast<size_t>(m_nPosition - m_nSize));
    memcpy(m_pBuffer + m_nPosition, buffer, static_cast<size_t>(count));
    m_nPosition = static_cast<int32_t>(end);
    if (m_nPosition > m_nSize)
        m_nSize = m_nPosition;
    return count;
}

int CMemoryFile::Seek(int offset, int origin)
{
    switch (origin)
    {
    case SEEK_FROM_START: m_nPosition = offset; break;
    case SEEK_FROM_CURRENT:
    {
        const int64_t position = int64_t(m_nPosition) + offset;
        // The sum is taken in 64 bits and clamped to the int range instead of wrapping.
        m_nPosition = position > INT_MAX ? INT_MAX : position < INT_MIN ? INT_MIN : static_cast<int32_t>(position);
        break;
    }
    case SEEK_FROM_END: m_nPosition = m_nSize; break;
    default: break;
    }
    return m_nPosition;
}

uint8_t* CMemoryFile::DetachBuffer(int& size)
{
    size = 0;
    if (!m_bOwned || !m_pBuffer || m_nSize == 0)
        return nullptr;
    // Shrinks the block to the bytes written. If that fails, the larger block is still valid and
    // holds the same data.
    uint8_t* block = static_cast<uint8_t*>(realloc(m_pBuffer, static_cast<size_t>(m_nSize)));
    if (!block)
        block = m_pBuffer; // keeping the larger block is as good
    size = m_nSize;
    m_pBuffer = nullptr;
    m_nSize = m_nCapacity = m_nPosition = 0;
    return block;
}

} // namespace CBitmapIO
