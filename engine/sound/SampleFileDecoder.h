#pragma once
// Base of the decoders that read a sample file: the engine file opened by the decoder's name, and
// an in-memory copy of the whole file that decoding can switch to, so that the mixing thread
// reads no disk. Every read, seek and tell goes to the active file (the copy once it exists).

#include "engine/core/File.h"
#include "engine/core/MemoryFile.h"
#include "engine/sound/SampleDecoder.h"

#include <memory>

namespace Engine
{
namespace Sound
{

class CSampleFileDecoderBase : public CSampleDecoderBase
{
public:
    CSampleFileDecoderBase();
    ~CSampleFileDecoderBase() override;

    // Reads the whole engine file into memory and continues from there at the same position;
    // nothing when already in memory or when no file is open. A short read throws CException
    // "CopyFileToMemory() : FAILED : Unable to read sample file from disk to memory".
    void CopyFileToMemory();
    bool IsInMemory() const { return m_bInMemory; }

    CAbstractFile& GetActiveFile();

protected:
    // Opens the engine file by the decoder's name through the file manager (which logs a failure).
    bool OpenFile();
    // Frees the memory copy, or closes the engine file.
    void CloseFile();

private:
    CFile m_File;
    std::unique_ptr<CMemoryFile> m_pMemoryFile;
    bool m_bInMemory;
};

} // namespace Sound
} // namespace Engine
