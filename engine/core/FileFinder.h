#pragma once
// Enumerates every file below a folder on disk, as paths relative to it with '/' separators.
// A folder's files come before those of its sub-folders; sub-folders are visited in the reverse
// order of their discovery; hidden entries (Linux dot-files) are skipped.

#include "engine/core/String.h"

#include "platform/kernel/Types.h"

#include <vector>

namespace Engine
{

class CFileFinder
{
public:
    CFileFinder();
    ~CFileFinder();
    CFileFinder(const CFileFinder&) = delete;
    CFileFinder& operator=(const CFileFinder&) = delete;

    // Starts at `folder` ("" for the current folder). False when a non-empty folder does not exist.
    bool Open(const char* folder);
    void Close();
    // The next file; false when the enumeration has ended.
    bool Next();
    // The last file found, relative to the folder.
    const CString& GetResult() const { return m_Result; }

    void SetRecursive(bool recursive) { m_bRecursive = recursive; }

private:
    void CloseSearch();

    HANDLE m_hSearch;
    CString m_Root;
    CString m_SubFolder;
    std::vector<CString> m_Stack;
    CString m_Result;
    bool m_bRecursive;
    bool m_bOpen;
};

} // namespace Engine
