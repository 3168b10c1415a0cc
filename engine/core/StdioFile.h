#pragma once
// A stream over a stdio stream handle. The handle is not owned: destroying the object leaves the
// stream open (its opener closes it).

#include "engine/core/AbstractFile.h"

#include <cstdio>

namespace Engine
{

class CStdioFile : public CAbstractFile
{
public:
    explicit CStdioFile(FILE* stream) : m_pStream(stream) {}

    FILE* GetStream() const { return m_pStream; }

    // fread / fwrite of `count` items of one byte.
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    // fseek with the same origin numbers (the offset counts for SEEK_TO_END too); fseek's status.
    int Seek(int offset, int origin) override;
    // ftell; -1 on failure or beyond what an int holds.
    int Tell() override;
    int GetSize() override;

private:
    FILE* m_pStream;
};

} // namespace Engine
