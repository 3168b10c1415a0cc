/*
 * Implements a seekable stream over one heap block that tracks size, capacity and position,
 * growing the block on writes and taking over a caller's block when it must grow. The destructor
 * frees the block only while it is owned.
 */
#include "engine/core/MemoryFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Engine
{

CMemoryFile::CMemoryFile() : m_nSize(0), m_nCapacity(0), m_nPosition(0), m_pBuffer(nullptr), m_bOwned(true)
{
}

// A negative size is taken as 0.
CMemoryFile::CMemoryFile(void* buffer, int size, bool owned)
    : m_nSize(std::max(size, 0)), m_nCapacity(std::max(size, 0)), m_nPosition(0),
      m_pBuffer(static_cast<unsigned char*>(buffer)), m_bOwned(owned)
{
}

CMemoryFile::~CMemoryFile()
{
    if (m_bOwned)
        free(m_pBuffer);
}

int CMemoryFile::Read(void* buffer, int count)
{
    int64_t available = static_cast<int64_t>(m_nSize) - m_nPosition;
    // Computed in 64 bits; a position past the size makes the available count negative, so the
    // read gives 0.
    if (count > available)
        count = static_cast<int>(available);
    if (count <= 0)
        return 0;
    memcpy(buffer, m_pBuffer + m_nPosition, static_cast<size_t>(count));
    m_nPosition += count;
    return count;
}

int CMemoryFile::Write(const void* buffer, int count)
{
    if (count <= 0)
        return 0;
    int64_t end = static_cast<int64_t>(m_nPosition) + count;
    // A write whose end would pass INT32_MAX is refused whole.
    if (end > INT32_MAX)
        return 0;
    // The block is also replaced when the end exactly equals the capacity. Example: an empty file
    // taking 300 bytes doubles 128 to 256 and then to 512.
    if (end >= m_nCapacity)
    {
        int64_t capacity = m_nCapacity == 0 ? INITIAL_CAPACITY : m_nCapacity;
        while (capacity < end)
            capacity *= 2;
        unsigned char* grown;
        if (m_bOwned)
            grown = static_cast<unsigned char*>(realloc(m_pBuffer, static_cast<size_t>(capacity)));
        else
        {
            // A caller's block cannot be reallocated: the data moves into a block of our own.
            grown = static_cast<unsigned char*>(malloc(static_cast<size_t>(capacity)));
            if (grown && m_nSize > 0)
                memcpy(grown, m_pBuffer, static_cast<size_t>(m_nSize));
        }
        if (!grown)
            return 0;
        m_pBuffer = grown;
        // From here on the block is freed by the destructor.
        m_bOwned = true;
        m_nCapacity = static_cast<int>(std::min<int64_t>(capacity, INT32_MAX));
    }
    if (m_nPosition > m_nSize)
        memset(m_pBuffer + m_nSize, 0, static_cast<size_t>(m_nPosition - m_nSize));
    memcpy(m_pBuffer + m_nPosition, buffer, static_cast<size_t>(count));
    m_nPosition += count;
    m_nSize = std::max(m_nSize, m_nPosition);
    return count;
}

int CMemoryFile::Seek(int offset, int origin)
{
    int64_t target;
    switch (origin)
    {
    case SEEK_FROM_START: target = offset; break;
    case SEEK_FROM_CURRENT: target = static_cast<int64_t>(m_nPosition) + offset; break;
    case SEEK_TO_END: target = m_nSize; break;
    default: target = m_nPosition; break;
    }
    m_nPosition = static_cast<int>(std::clamp<int64_t>(target, 0, INT32_MAX));
    return m_nPosition;
}

} // namespace Engine
