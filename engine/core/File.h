#pragma once
// The read-only file the file manager hands to content readers: a window onto a pak entry or a
// whole disk file, each with a stdio stream of its own. Bytes of entries stored substituted are
// turned back through the pak format's table as they are read.

#include "engine/core/AbstractFile.h"
#include "engine/core/String.h"

#include <cstdio>
#include <memory>

namespace Engine
{

class CInFile;
class CStdioFile;

class CFile : public CAbstractFile
{
public:
    CFile();
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Resolves `path` through the file manager (mounted paks in order, then the data folders in
    // data-folder mode). False, with the log line "CFile::Open(...) : Unable to open file '%s'",
    // when nothing holds it, and a second line naming the archives that could not be mounted (with
    // their faults) when there are any. An open file is closed first.
    bool Open(const char* path);
    bool OpenPath(const CString& path) { return Open(path.GetString()); }
    void Close();
    bool IsOpen() const { return m_pWindow != nullptr; }
    const CString& GetPath() const { return m_Path; }
    bool IsSubstituted() const { return m_bSubstituted; }

    // Takes an open stdio stream (closed by Close) and a window of `length` bytes from `start`
    // on it (a negative length: the whole rest). Closes the stream and rethrows when the window
    // does not fit (CException "CInFile : Requested size is invalid (%d < %d)").
    void Attach(FILE* stream, int length, int start, bool substituted);

    int Read(void* buffer, int count) override;
    // Always 0: the file is read only.
    int Write(const void* buffer, int count) override;
    int Seek(int offset, int origin) override;
    int Tell() override;
    int GetSize() override;

private:
    std::unique_ptr<CStdioFile> m_pStdioFile;
    std::unique_ptr<CInFile> m_pWindow;
    bool m_bSubstituted;
    CString m_Path;
};

} // namespace Engine
