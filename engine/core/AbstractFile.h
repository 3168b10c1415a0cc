#pragma once
// The engine's byte streams. Every read of game content, every archive and every parser goes
// through `CAbstractFile`; its implementations are a whole disk file (`CStdioFile`), a window onto
// another stream (`CInFile`), a growable memory block (`CMemoryFile`) and the read-only file the
// file manager hands out (`CFile`, a window onto a pak entry or a disk file). Positions, sizes and
// counts are signed 32-bit byte counts. A stream object is used by one thread at a time.

#include <cstdint>

namespace Engine
{

class CAbstractFile
{
public:
    // Seek origins.
    enum
    {
        SEEK_FROM_START = 0,
        SEEK_FROM_CURRENT = 1,
        SEEK_TO_END = 2,
    };

    virtual ~CAbstractFile() {}
    // Bytes delivered; 0 at the end or for a count of 0 or below.
    virtual int Read(void* buffer, int count) = 0;
    // Bytes written.
    virtual int Write(const void* buffer, int count) = 0;
    // Moves the position. The result differs between streams; take positions from Tell.
    virtual int Seek(int offset, int origin) = 0;
    virtual int Tell() = 0;
    // The size in bytes; by default found by seeking to the end and back.
    virtual int GetSize();
    // Seek (count, SEEK_FROM_CURRENT).
    virtual void Skip(int count);
    // The bytes between the position and the end: size minus position, never below 0. Readers
    // compare the counts a file announces with it before they reserve anything for them.
    int64_t GetBytesLeft();
};

} // namespace Engine
