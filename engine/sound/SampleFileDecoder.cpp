/*
 * Makes a sample decoder's reads come from either the disk file or an in-memory copy of the whole
 * file, switching to the copy in one step while keeping the read position.
 */
#include "engine/sound/SampleFileDecoder.h"

#include "engine/core/Exception.h"

#include <cstdlib>

namespace Engine
{
namespace Sound
{

CSampleFileDecoderBase::CSampleFileDecoderBase() : m_pMemoryFile(std::make_unique<CMemoryFile>()), m_bInMemory(false)
{
}

CSampleFileDecoderBase::~CSampleFileDecoderBase() = default;

CAbstractFile& CSampleFileDecoderBase::GetActiveFile()
{
    if (m_bInMemory)
        return *m_pMemoryFile;
    return m_File;
}

bool CSampleFileDecoderBase::OpenFile()
{
    return m_File.OpenPath(m_Name);
}

void CSampleFileDecoderBase::CloseFile()
{
    // The memory copy is dropped by replacing it with an empty memory file; m_bInMemory stays
    // true, so later reads go to that empty file, not the disk file.
    if (m_bInMemory)
        m_pMemoryFile = std::make_unique<CMemoryFile>();
    else
        m_File.Close();
}

void CSampleFileDecoderBase::CopyFileToMemory()
{
    if (m_bInMemory || !m_File.IsOpen())
        return;
    // The position is kept so that the memory copy resumes exactly where the disk reads left off.
    const int position = m_File.Tell();
    const int size = m_File.GetSize();
    // A zero-size file still gets a one-byte block, so a null result can only mean the allocation
    // failed.
    unsigned char* block = static_cast<unsigned char*>(malloc(static_cast<size_t>(size > 0 ? size : 1)));
    m_File.Seek(0, CAbstractFile::SEEK_FROM_START);
    // On any failure the disk file is closed and the copy reset before throwing, and m_bInMemory
    // stays false.
    if (!block || size < 0 || m_File.Read(block, size) != size)
    {
        m_File.Close();
        free(block);
        m_pMemoryFile = std::make_unique<CMemoryFile>();
        throw CException("CopyFileToMemory() : FAILED : Unable to read sample file from disk to memory");
    }
    m_File.Close();
    m_pMemoryFile = std::make_unique<CMemoryFile>(block, size, true);
    m_pMemoryFile->Seek(position, CAbstractFile::SEEK_FROM_START);
    m_bInMemory = true;
}

} // namespace Sound
} // namespace Engine
