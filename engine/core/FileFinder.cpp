/*
 * Walks a folder tree with one open FindFirstFileA/FindNextFileA search at a time. Sub-folders met
 * while listing a folder go on a stack and are searched after that folder ends, the most recently
 * pushed first.
 */
#include "engine/core/FileFinder.h"

#include "platform/kernel/Files.h"

#include <cstring>

namespace Engine
{

namespace
{
// `text` + '/' + `part`; the '/' only where `text` is not empty and does not end in a separator.
CString JoinPath(const CString& text, const char* part)
{
    // For example "data" and "xml" give "data/xml", "data/" and "xml" give "data/xml", and "" and
    // "*" give "*".
    CString joined = text;
    int length = joined.GetLength();
    if (length > 0 && joined[length - 1] != '/' && joined[length - 1] != '\\')
        joined += '/';
    joined += part;
    return joined;
}
} // namespace

CFileFinder::CFileFinder() : m_hSearch(INVALID_HANDLE_VALUE), m_bRecursive(true), m_bOpen(false)
{
}

CFileFinder::~CFileFinder()
{
    CloseSearch();
}

bool CFileFinder::Open(const char* folder)
{
    Close();
    // An empty folder skips the existence test and searches the current folder.
    if (folder && *folder && GetFileAttributesA(folder) == INVALID_FILE_ATTRIBUTES)
        return false;
    m_Root = folder;
    m_Stack.clear();
    m_SubFolder.Empty();
    m_Result.Empty();
    m_bOpen = true;
    return true;
}

void CFileFinder::Close()
{
    CloseSearch();
    m_bOpen = false;
}

void CFileFinder::CloseSearch()
{
    if (m_hSearch != INVALID_HANDLE_VALUE)
    {
        FindClose(m_hSearch);
        m_hSearch = INVALID_HANDLE_VALUE;
    }
}

bool CFileFinder::Next()
{
    while (m_bOpen)
    {
        WIN32_FIND_DATAA entry;
        bool found;
        if (m_hSearch == INVALID_HANDLE_VALUE)
        {
            CString pattern = JoinPath(JoinPath(m_Root, m_SubFolder.GetString()), "*");
            m_hSearch = FindFirstFileA(pattern.GetString(), &entry);
            found = m_hSearch != INVALID_HANDLE_VALUE;
        }
        else
            found = FindNextFileA(m_hSearch, &entry) != FALSE;

        // A folder that is exhausted or cannot be listed hands over to the next stacked one. With
        // none left m_bOpen drops, so later calls return false at once.
        if (!found)
        {
            CloseSearch();
            if (m_Stack.empty())
            {
                m_bOpen = false;
                return false;
            }
            m_SubFolder = m_Stack.back();
            m_Stack.pop_back();
            continue;
        }

        const char* name = entry.cFileName;
        // Skipping "." and ".." keeps the walk from revisiting folders.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) || strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;
        CString path = m_SubFolder.IsEmpty() ? CString(name) : JoinPath(m_SubFolder, name);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        {
            if (m_bRecursive)
                m_Stack.push_back(path);
            continue;
        }
        m_Result = path;
        return true;
    }
    return false;
}

} // namespace Engine
