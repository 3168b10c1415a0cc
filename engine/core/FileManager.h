#pragma once
// The process-wide resolver of content names. A name such as "xml/game.xml" is looked up in the
// mounted pak archives in search order and, only in data-folder mode, in the data folders on disk,
// where '\' and '/' both separate and names match whatever their case. Made on first use, filled
// by the application at start-up, destroyed at exit. Used without locks, from the main thread.

#include "engine/core/String.h"

#include <memory>
#include <utility>
#include <vector>

namespace Engine
{

class CFile;
class CPakFile;

class CFileManager
{
public:
    static CFileManager& GetInstance();

    CFileManager();
    ~CFileManager();
    CFileManager(const CFileManager&) = delete;
    CFileManager& operator=(const CFileManager&) = delete;

    // Opens `path` into `file`: the first mounted pak that holds the name opens it (later paks and
    // the folders are not asked); else, in data-folder mode, the first data folder holding it (or
    // the path itself when there are no folders). False when nothing holds it. A pak entry whose
    // window does not fit the archive throws CException "CInFile : Requested size is invalid (%d < %d)".
    bool OpenFile(const char* path, CFile& file);
    // Names a content file for a log line, with where it is found as OpenFile would find it:
    // "'xml/game.xml' in 'Moravel.pak'", "'xml/game.xml' in folder 'data'", or the quoted name
    // alone when nothing holds it.
    CString DescribeFile(const char* path) const;
    // The log line before a refusal whose message does not say which file it is about:
    // "<reader> : FAILED : <the file as DescribeFile names it> : <fault>" ("no message" for an
    // empty or null fault).
    void LogRefusal(const char* reader, const char* path, const char* fault) const;

    // Mounts a pak archive at `position` in the search list (negative or past the end: appended),
    // inside the log section "Adding PAK File '<path>'". False when it cannot be mounted; the
    // archive and its fault are then kept for DescribeRefusedPaks.
    bool AddPak(const char* path, int position);
    // The archives that could not be mounted, each with its fault: "'Moravel.pak' (Wrong pak file
    // ID)", joined by ", "; empty when every mount succeeded. A file that none of the mounted
    // archives holds may have been in one of them.
    CString DescribeRefusedPaks() const;
    // Appends a data folder.
    void AddFolder(const char* name);
    // Replaces the folder list by the single folder "data".
    void UseDataFolder();

    bool IsDataFolderMode() const { return m_bDataFolderMode; }
    void SetDataFolderMode(bool on) { m_bDataFolderMode = on; }

    // Appends the names that match a wildcard pattern (case-sensitive): in data-folder mode every
    // file below each data folder, as a relative path with '/'; otherwise every entry of every pak
    // in mount and index order (a name held by several paks is listed as often).
    void FindFiles(const char* pattern, std::vector<CString>& names);

    // '*' stands for any run of characters and '?' for exactly one; "**" stands for a literal '*'
    // (the character after a '*' is matched literally). With `ignoreCase` letters are compared
    // through tolower.
    static bool MatchWildcard(const char* name, const char* pattern, bool ignoreCase);

    int GetPakCount() const { return static_cast<int>(m_Paks.size()); }
    CPakFile* GetPak(int index) const { return m_Paks[static_cast<size_t>(index)].get(); }
    const std::vector<CString>& GetFolders() const { return m_Folders; }

    // Unmounts every pak, forgets the folders and the refused paks and leaves data-folder mode.
    void Clear();

private:
    std::vector<std::unique_ptr<CPakFile>> m_Paks;
    bool m_bDataFolderMode;
    std::vector<CString> m_Folders;
    // The paks AddPak could not mount: their path and their fault.
    std::vector<std::pair<CString, CString>> m_RefusedPaks;
};

} // namespace Engine
