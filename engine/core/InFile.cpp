/*
 * Presents a byte range of another stream as a stream of its own, keeping an absolute position in
 * the inner stream and clamping every read, write and seek to that range. Both constructors go
 * through Init, which checks the range and seeks the inner stream to the range's start.
 */
#include "engine/core/InFile.h"

#include "engine/core/Exception.h"

#include <algorithm>
#include <cstdint>

namespace Engine
{

CInFile::CInFile(CAbstractFile* inner) : m_nStart(0), m_nLength(0), m_pInner(inner), m_nPosition(0)
{
    // An inner size of -1 passes this check, and Init then turns it into an empty window.
    int size = inner->GetSize();
    if (size < -1)
        throw CException("CInFile : Requested size is invalid (%d < %d)", size, -1);
    Init(inner, size, 0);
}

CInFile::CInFile(CAbstractFile* inner, int length, int start) : m_nStart(0), m_nLength(0), m_pInner(inner), m_nPosition(0)
{
    Init(inner, length, start);
}

void CInFile::Init(CAbstractFile* inner, int length, int start)
{
    // Computed in 64 bits so that a size minus a start cannot overflow; a negative length is then
    // replaced by what is available, or by 0 when nothing is.
    int64_t available = static_cast<int64_t>(inner->GetSize()) - start;
    if ((length >= 0 && available < 0) || available < length || start < 0)
        throw CException("CInFile : Requested size is invalid (%d < %d)", static_cast<int>(std::clamp<int64_t>(available, INT32_MIN, INT32_MAX)), length);
    if (length < 0)
        length = static_cast<int>(std::max<int64_t>(available, 0));
    m_nStart = start;
    m_nLength = length;
    m_pInner->Seek(start, SEEK_FROM_START);
    m_nPosition = start;
}

int CInFile::ClampCount(int count) const
{
    // Example: start 100, length 50, position 140, count 30 leaves 10 bytes, so 10 is returned; a
    // position at the end or a negative count gives 0.
    int64_t left = static_cast<int64_t>(m_nStart) + m_nLength - m_nPosition;
    return static_cast<int>(std::clamp<int64_t>(std::min<int64_t>(count, left), 0, INT32_MAX));
}

int CInFile::Read(void* buffer, int count)
{
    count = ClampCount(count);
    if (count <= 0)
        return 0;
    // Only delivered bytes advance the position, and a negative result from the inner stream
    // becomes 0.
    int delivered = m_pInner->Read(buffer, count);
    if (delivered > 0)
        m_nPosition += delivered;
    return std::max(delivered, 0);
}

int CInFile::Write(const void* buffer, int count)
{
    count = ClampCount(count);
    if (count <= 0)
        return 0;
    int written = m_pInner->Write(buffer, count);
    if (written > 0)
        m_nPosition += written;
    return std::max(written, 0);
}

int CInFile::Seek(int offset, int origin)
{
    int64_t target;
    switch (origin)
    {
    case SEEK_FROM_START: target = static_cast<int64_t>(m_nStart) + offset; break;
    case SEEK_FROM_CURRENT: target = static_cast<int64_t>(m_nPosition) + offset; break;
    case SEEK_TO_END: target = static_cast<int64_t>(m_nStart) + m_nLength; break;
    default: target = m_nPosition; break;
    }
    // Example: start 100, length 50, position 120, SEEK_FROM_CURRENT by -200 targets -80, which is
    // clamped to 100.
    m_nPosition = static_cast<int>(std::clamp<int64_t>(target, m_nStart, static_cast<int64_t>(m_nStart) + m_nLength));
    return m_pInner->Seek(m_nPosition, SEEK_FROM_START) - m_nStart;
}

int CInFile::Tell()
{
    return m_pInner->Tell() - m_nStart;
}

} // namespace Engine
