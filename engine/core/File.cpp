/*
 * Opens content files through the file manager and reads them through a CInFile window over a
 * stdio stream the object owns. Attach installs the stream and the window, Close releases both,
 * and Read turns substituted pak bytes back as they arrive.
 */
#include "engine/core/File.h"

#include "engine/core/FileManager.h"
#include "engine/core/FormatConstants.h"
#include "engine/core/InFile.h"
#include "engine/core/Log.h"
#include "engine/core/NameObserver.h"
#include "engine/core/StdioFile.h"

namespace Engine
{

CFile::CFile() : m_bSubstituted(false)
{
}

CFile::~CFile()
{
    Close();
}

bool CFile::Open(const char* path)
{
    // Closing first means a failed open leaves no earlier file behind.
    Close();
    if (path)
        NoteAskedName(AskedName::FILE, "", path);
    if (path && CFileManager::GetInstance().OpenFile(path, *this))
    {
        // Set only after OpenFile returns, since Attach closes first and so empties m_Path.
        m_Path = path;
        return true;
    }
    CLog& log = CLog::GetInstance();
    log.WriteLine("CFile::Open(...) : Unable to open file '%s'", path ? path : "");
    // The file may be in an archive that could not be mounted: this line, before the refusal
    // that follows, names the archive and its fault.
    const CString refused = CFileManager::GetInstance().DescribeRefusedPaks();
    if (!refused.IsEmpty())
        log.WriteLine("CFile::Open(...) : '%s' may be in an archive that could not be mounted : %s", path ? path : "",
                      refused.GetString());
    return false;
}

void CFile::Close()
{
    m_Path.Empty();
    m_pWindow.reset();
    if (m_pStdioFile)
    {
        if (FILE* stream = m_pStdioFile->GetStream())
            fclose(stream);
        m_pStdioFile.reset();
    }
    m_bSubstituted = false;
}

void CFile::Attach(FILE* stream, int length, int start, bool substituted)
{
    Close();
    m_pStdioFile = std::make_unique<CStdioFile>(stream);
    try
    {
        // When the window does not fit, Close fcloses the new stream before the exception goes on.
        m_pWindow = std::make_unique<CInFile>(m_pStdioFile.get(), length, start);
    }
    catch (...)
    {
        Close();
        throw;
    }
    // Set last, because Close clears it.
    m_bSubstituted = substituted;
}

int CFile::Read(void* buffer, int count)
{
    if (!m_pWindow)
        return 0;
    int delivered = m_pWindow->Read(buffer, count);
    if (m_bSubstituted)
    {
        unsigned char* bytes = static_cast<unsigned char*>(buffer);
        const uint8_t* table = PakFormat::SUBSTITUTION;
        // Only the delivered bytes are turned; a stored byte s becomes SUBSTITUTION[s].
        for (int i = 0; i < delivered; ++i)
            bytes[i] = table[bytes[i]];
    }
    return delivered;
}

int CFile::Write(const void*, int)
{
    return 0;
}

int CFile::Seek(int offset, int origin)
{
    // -1 when nothing is open.
    return m_pWindow ? m_pWindow->Seek(offset, origin) : -1;
}

int CFile::Tell()
{
    return m_pWindow ? m_pWindow->Tell() : -1;
}

int CFile::GetSize()
{
    return m_pWindow ? m_pWindow->GetSize() : 0;
}

} // namespace Engine
