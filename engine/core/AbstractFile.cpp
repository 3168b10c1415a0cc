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

void CAbstractFile::Skip(int count)
{
    Seek(count, SEEK_FROM_CURRENT);
}

} // namespace Engine
