/*
 * Resolves content names for the process: mounted paks are asked in list order and then, in
 * data-folder mode, files under the data folders. It also describes where a name is found for log
 * lines, keeps the paks that failed to mount, and lists names matching a wildcard through a
 * matcher that remembers failed positions.
 */
#include "engine/core/FileManager.h"

#include "engine/core/File.h"
#include "engine/core/FileFinder.h"
#include "engine/core/Log.h"
#include "engine/core/PakFile.h"

#include "platform/kernel/Files.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace Engine
{

namespace
{
// The wildcard match, remembering the (name, pattern) positions already shown to fail so that
// patterns with many '*' stay linear in the product of the two lengths.
class CWildcardMatcher
{
public:
    CWildcardMatcher(const char* name, const char* pattern, bool ignoreCase)
        : m_pName(name), m_pPattern(pattern), m_nNameLength(strlen(name)), m_bIgnoreCase(ignoreCase)
    {
    }

    bool Match(size_t n, size_t p)
    {
        for (;;)
        {
            char pc = m_pPattern[p];
            if (pc == 0)
                return m_pName[n] == 0;
            if (pc == '*')
                return MatchStar(n, p);
            // The name ending first fails the match, so '?' never stands for the terminator.
            if (m_pName[n] == 0 || !Equal(m_pName[n], pc))
                return false;
            ++n;
            ++p;
        }
    }

private:
    // The pattern at `p` starts with '*': the character after it is found somewhere in the name
    // and the rests must match.
    bool MatchStar(size_t n, size_t p)
    {
        char c = m_pPattern[p + 1];
        // A trailing '*' matches any rest of the name, the empty rest included.
        if (c == 0)
            return true;
        if (Failed(n, p))
            return false;
        // Tracing "a*c" against "abc": from n 1, 'b' is no 'c', 'c' at 2 is, and Match(3, 3) finds
        // both ends.
        for (size_t i = n; m_pName[i] != 0; ++i)
        {
            if (Equal(m_pName[i], c) && Match(i + 1, p + 2))
                return true;
        }
        // Marked only once every start has failed, so a later arrival at the same position returns
        // false without rescanning.
        MarkFailed(n, p);
        return false;
    }

    bool Equal(char nameChar, char patternChar) const
    {
        if (patternChar == '?' || nameChar == patternChar)
            return true;
        return m_bIgnoreCase && tolower(static_cast<unsigned char>(nameChar)) == tolower(static_cast<unsigned char>(patternChar));
    }

    // With a name of length 2, (n 2, p 1) is key 1 * 3 + 2 = 5; n never exceeds the length, so
    // keys do not collide.
    size_t Key(size_t n, size_t p) const { return p * (m_nNameLength + 1) + n; }
    bool Failed(size_t n, size_t p) const
    {
        size_t key = Key(n, p);
        // Unmarked positions read as not failed, including all of them before the first failure
        // allocates the table.
        return key < m_Failed.size() && m_Failed[key];
    }
    void MarkFailed(size_t n, size_t p)
    {
        size_t key = Key(n, p);
        if (m_Failed.size() <= key)
            m_Failed.resize((strlen(m_pPattern) + 1) * (m_nNameLength + 1), false);
        m_Failed[key] = true;
    }

    const char* m_pName;
    const char* m_pPattern;
    size_t m_nNameLength;
    bool m_bIgnoreCase;
    std::vector<bool> m_Failed;
};
} // namespace

CFileManager& CFileManager::GetInstance()
{
    // Built on the first call.
    static CFileManager manager;
    return manager;
}

CFileManager::CFileManager() : m_bDataFolderMode(false)
{
}

CFileManager::~CFileManager()
{
}

bool CFileManager::OpenFile(const char* path, CFile& file)
{
    if (!path)
        return false;
    // The first pak holding the name decides: its OpenEntry result is returned even when false,
    // and later paks are not tried.
    for (const std::unique_ptr<CPakFile>& pak : m_Paks)
    {
        int index = pak->FindEntry(path);
        if (index >= 0)
            return pak->OpenEntry(index, file);
    }
    if (!m_bDataFolderMode)
        return false;

    std::string name(path ? path : "");
    // Backslashes become '/' before the name is joined to a folder.
    std::replace(name.begin(), name.end(), '\\', '/');
    FILE* stream = nullptr;
    if (m_Folders.empty())
        stream = Platform::OpenFile(name.c_str(), "rb");
    // The first folder that opens wins: with folders "data" and "mods", "xml/a.xml" tries
    // "data/xml/a.xml" before "mods/xml/a.xml".
    for (size_t i = 0; i < m_Folders.size() && !stream; ++i)
    {
        std::string full = std::string(m_Folders[i].GetString()) + "/" + name;
        stream = Platform::OpenFile(full.c_str(), "rb");
    }
    if (!stream)
        return false;
    // A disk file is the whole stream (length -1), its bytes not substituted.
    file.Attach(stream, -1, 0, false);
    return true;
}

CString CFileManager::DescribeFile(const char* path) const
{
    const char* name = path ? path : "";
    for (const std::unique_ptr<CPakFile>& pak : m_Paks)
        if (pak->FindEntry(name) >= 0)
            return CString::Format("'%s' in '%s'", name, pak->GetPath().GetString());
    if (m_bDataFolderMode)
    {
        std::string relative(name);
        std::replace(relative.begin(), relative.end(), '\\', '/');
        for (const CString& folder : m_Folders)
        {
            const std::string full = std::string(folder.GetString()) + "/" + relative;
            // Existence is tested by opening the file and closing it at once.
            if (FILE* stream = Platform::OpenFile(full.c_str(), "rb"))
            {
                fclose(stream);
                return CString::Format("'%s' in folder '%s'", name, folder.GetString());
            }
        }
    }
    return CString::Format("'%s'", name);
}

void CFileManager::LogRefusal(const char* reader, const char* path, const char* fault) const
{
    CLog::GetInstance().WriteLine("%s : FAILED : %s : %s", reader ? reader : "", DescribeFile(path).GetString(),
                                  fault && *fault ? fault : "no message");
}

bool CFileManager::AddPak(const char* path, int position)
{
    std::unique_ptr<CPakFile> pak = std::make_unique<CPakFile>();
    bool opened;
    {
        // The section covers only the open, so the refusal is recorded after it closes.
        CScopedLogSection section(CString::Format("Adding PAK File '%s'", path ? path : "").GetString());
        opened = pak->Open(path);
    }
    if (!opened)
    {
        // The fault is read while the pak still exists; it is destroyed on return.
        m_RefusedPaks.emplace_back(CString(path ? path : ""), pak->GetFault());
        return false;
    }
    // With two paks mounted, position 0 puts the new one first in the search, while 2, 5 or -1
    // append it.
    if (position < 0 || position > static_cast<int>(m_Paks.size()))
        m_Paks.push_back(std::move(pak));
    else
        m_Paks.insert(m_Paks.begin() + position, std::move(pak));
    return true;
}

CString CFileManager::DescribeRefusedPaks() const
{
    CString text;
    for (const auto& [path, fault] : m_RefusedPaks)
    {
        // The separator goes only between entries.
        if (!text.IsEmpty())
            text += ", ";
        text += CString::Format("'%s' (%s)", path.GetString(), fault.GetString());
    }
    return text;
}

void CFileManager::AddFolder(const char* name)
{
    m_Folders.push_back(CString(name));
}

void CFileManager::UseDataFolder()
{
    m_Folders.clear();
    m_Folders.push_back(CString("data"));
}

void CFileManager::FindFiles(const char* pattern, std::vector<CString>& names)
{
    // In data-folder mode only the folders are listed, not the paks; a name present in several
    // folders is listed once per folder.
    if (m_bDataFolderMode)
    {
        for (const CString& folder : m_Folders)
        {
            CFileFinder finder;
            if (!finder.Open(folder.GetString()))
                continue;
            while (finder.Next())
            {
                // The match is on the relative path, and '*' also runs across '/'.
                if (MatchWildcard(finder.GetResult().GetString(), pattern, false))
                    names.push_back(finder.GetResult());
            }
        }
        return;
    }
    for (const std::unique_ptr<CPakFile>& pak : m_Paks)
    {
        for (int i = 0; i < pak->GetEntryCount(); ++i)
        {
            CString name = pak->GetEntryName(i);
            if (MatchWildcard(name.GetString(), pattern, false))
                names.push_back(name);
        }
    }
}

bool CFileManager::MatchWildcard(const char* name, const char* pattern, bool ignoreCase)
{
    // Null name or pattern count as empty; an empty pattern matches only an empty name.
    if (!name)
        name = "";
    if (!pattern)
        pattern = "";
    return CWildcardMatcher(name, pattern, ignoreCase).Match(0, 0);
}

void CFileManager::Clear()
{
    // Destroying the owning pointers unmounts the paks.
    m_Paks.clear();
    m_Folders.clear();
    m_RefusedPaks.clear();
    m_bDataFolderMode = false;
}

} // namespace Engine
