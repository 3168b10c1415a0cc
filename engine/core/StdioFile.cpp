/*
 * Adapts a borrowed stdio handle to CAbstractFile. With a null handle, Read and Write return 0 and
 * the other calls return -1, without touching any stream.
 */
#include "engine/core/StdioFile.h"

#include <climits>

namespace Engine
{

namespace
{
int ToInt(long value)
{
    // Both ftell's -1 failure and positions past INT_MAX come back as -1.
    return value < 0 || value > INT_MAX ? -1 : static_cast<int>(value);
}

int StdioOrigin(int origin)
{
    switch (origin)
    {
    case CAbstractFile::SEEK_FROM_START: return SEEK_SET;
    case CAbstractFile::SEEK_FROM_CURRENT: return SEEK_CUR;
    case CAbstractFile::SEEK_TO_END: return SEEK_END;
    // An unknown origin makes Seek return -1 before fseek is called.
    default: return -1;
    }
}
} // namespace

int CStdioFile::Read(void* buffer, int count)
{
    if (!m_pStream || count <= 0)
        return 0;
    return static_cast<int>(fread(buffer, 1, static_cast<size_t>(count), m_pStream));
}

int CStdioFile::Write(const void* buffer, int count)
{
    if (!m_pStream || count <= 0)
        return 0;
    return static_cast<int>(fwrite(buffer, 1, static_cast<size_t>(count), m_pStream));
}

int CStdioFile::Seek(int offset, int origin)
{
    int whence = StdioOrigin(origin);
    if (!m_pStream || whence < 0)
        return -1;
    return fseek(m_pStream, offset, whence);
}

int CStdioFile::Tell()
{
    return m_pStream ? ToInt(ftell(m_pStream)) : -1;
}

int CStdioFile::GetSize()
{
    if (!m_pStream)
        return -1;
    // The position is saved, the stream is moved to its end to read the size, then put back; a
    // 1000-byte file read up to byte 200 reports 1000 and stays at 200.
    long position = ftell(m_pStream);
    fseek(m_pStream, 0, SEEK_END);
    long size = ftell(m_pStream);
    fseek(m_pStream, position, SEEK_SET);
    return ToInt(size);
}

} // namespace Engine
