#pragma once
// A window onto another stream: `length` bytes from `start`. The inner stream is not owned.
// Positions seen through the window count from its start; reads and writes never leave it.

#include "engine/core/AbstractFile.h"

namespace Engine
{

class CInFile : public CAbstractFile
{
public:
    // The whole inner stream. Throws CException "CInFile : Requested size is invalid (%d < %d)"
    // with the size and -1 when the inner size is below -1.
    explicit CInFile(CAbstractFile* inner);
    // `length` bytes from `start` (a negative length: all that is available from `start`). Throws
    // CException "CInFile : Requested size is invalid (%d < %d)" with the bytes available from
    // `start` and `length` when the window does not fit (or starts before the inner stream).
    // Seeks the inner stream to `start`.
    CInFile(CAbstractFile* inner, int length, int start);

    // Reads from the inner stream's current position, at most up to the window's end; returns
    // what the inner stream delivered.
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    // The position is clamped to the window (SEEK_TO_END ignores the offset); returns the inner
    // stream's Seek result minus the start.
    int Seek(int offset, int origin) override;
    int Tell() override;
    // The window's length.
    int GetSize() override { return m_nLength; }

    int GetStart() const { return m_nStart; }
    int GetLength() const { return m_nLength; }

private:
    void Init(CAbstractFile* inner, int length, int start);
    // Bytes from the position to the window's end, at most `count`.
    int ClampCount(int count) const;

    int m_nStart;
    int m_nLength;
    CAbstractFile* m_pInner;
    int m_nPosition; // absolute, in the inner stream
};

} // namespace Engine
