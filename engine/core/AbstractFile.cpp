/*
 * Default stream helpers built only on Seek and Tell: the size by seeking to the end and back, the
 * bytes left, and relative skips.
 */
#include "engine/core/AbstractFile.h"

namespace Engine
{

int CAbstractFile::GetSize()
{
    int position = Tell();
    Seek(0, SEEK_TO_END);
    int size = Tell();
    Seek(position, SEEK_FROM_START);
    return size;
}

int64_t CAbstractFile::GetBytesLeft()
{
    const int64_t left = static_cast<int64_t>(GetSize()) - Tell();
    return left > 0 ? left : 0;
}

void CAbstractFile::Skip(int count)
{
    Seek(count, SEEK_FROM_CURRENT);
}

} // namespace Engine
