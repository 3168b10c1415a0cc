// Folder enumeration: FindFirstFileA / FindNextFileA / FindClose over a snapshot of the folder.
#include "platform/kernel/Kernel.h"
#include "platform/kernel/KernelObject.h"
#include "platform/kernel/TextHelpers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace Platform
{
namespace
{
// '*' matches any run of characters, '?' exactly one; letters compare without case.
bool MatchPattern(const char* name, const char* pattern)
{
    // On a mismatch the pattern goes back to just after the last '*', which then absorbs one more
    // name character. "a.b" against "*.b": '.' fails against 'a', so the name restarts at ".b" and
    // the rest matches.
    const char* star = nullptr; // the last '*' seen, to back up to
    // Where the last star's match ends; each retry moves it one character on.
    const char* resume = nullptr;
    while (*name)
    {
        if (*pattern == '*')
        {
            star = pattern++;
            resume = name;
        }
        else if (*pattern && (*pattern == '?' || LowerAscii(*pattern) == LowerAscii(*name)))
        {
            ++pattern;
            ++name;
        }
        else if (star)
        {
            pattern = star + 1;
            name = ++resume;
        }
        else
        {
            return false;
        }
    }
    // Stars left after the name is used up match nothing, so "abc" matches "abc*".
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// 100-ns intervals since 1601 from a Unix time.
FILETIME ToFileTime(const timespec& time)
{
    // Seconds between the Windows file-time epoch and the Unix epoch: a tv_sec of 0 gives
    // 116444736000000000 ticks.
    const int64_t secondsFrom1601To1970 = 11644473600LL;
    const uint64_t ticks =
        static_cast<uint64_t>(time.tv_sec + secondsFrom1601To1970) * 10000000ULL + static_cast<uint64_t>(time.tv_nsec / 100);
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// A sorted snapshot taken by FindFirstFileA and handed out one entry at a time; later changes to
// the folder do not show.
class CFindSearch : public CKernelObject
{
public:
    explicit CFindSearch(std::vector<WIN32_FIND_DATAA> entries) : m_entries(std::move(entries))
    {
    }

    bool IsClosedByCloseHandle() const override
    {
        return false;
    }

    // Copies the next entry; false at the end.
    bool Next(WIN32_FIND_DATAA& data)
    {
        // Threads sharing one find handle each get a different entry.
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_next >= m_entries.size())
            return false;
        data = m_entries[m_next++];
        return true;
    }

private:
    std::mutex m_lock;
    std::vector<WIN32_FIND_DATAA> m_entries;
    size_t m_next = 0;
};

// The entry `name` of the open folder, or false when it vanished or its name does not fit.
bool DescribeEntry(int folder, const char* name, WIN32_FIND_DATAA& data)
{
    // cFileName holds MAX_PATH bytes including the terminating zero; the strcpy below relies on
    // this check.
    if (strlen(name) >= MAX_PATH)
        return false;
    struct stat status;
    // The target is described first, so a link to a folder lists as a folder; a dangling link
    // falls back to the link itself.
    if (fstatat(folder, name, &status, 0) != 0 && fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    data = WIN32_FIND_DATAA{};
    if (S_ISDIR(status.st_mode))
        data.dwFileAttributes |= FILE_ATTRIBUTE_DIRECTORY;
    // Dot names are hidden, except the "." and ".." entries.
    if (name[0] == '.' && strcmp(name, ".") != 0 && strcmp(name, "..") != 0)
        data.dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
    // Read-only when the calling process may not write the file; folders never get the bit.
    if (!S_ISDIR(status.st_mode) && faccessat(folder, name, W_OK, 0) != 0)
        data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    if (data.dwFileAttributes == 0)
        data.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    data.ftCreationTime = ToFileTime(status.st_ctim);
    data.ftLastAccessTime = ToFileTime(status.st_atim);
    data.ftLastWriteTime = ToFileTime(status.st_mtim);
    // Folders report size 0.
    const uint64_t size = S_ISDIR(status.st_mode) ? 0 : static_cast<uint64_t>(status.st_size);
    data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(size);
    strcpy(data.cFileName, name);
    return true;
}

int DotOrder(const char* name)
{
    if (strcmp(name, ".") == 0)
        return 0;
    if (strcmp(name, "..") == 0)
        return 1;
    return 2;
}
}
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data)
{
    if (!pattern || !data)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string folder(pattern);
    const size_t separator = folder.find_last_of("/\\");
    std::string namePattern = separator == std::string::npos ? folder : folder.substr(separator + 1);
    if (separator == std::string::npos)
        folder.assign(1, '.'); // not = ".": GCC 12 -O3 warns falsely (-Wrestrict)
    else
        folder.resize(separator == 0 ? 1 : separator);
    // As on Windows, "*.*" also matches names without a dot.
    if (namePattern == "*.*")
        namePattern = "*";

    std::string resolved;
    struct stat status;
    if (!Platform::ResolvePath(folder.c_str(), resolved) || stat(resolved.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* directory = opendir(resolved.c_str());
    if (!directory)
    {
        Platform::SetLastErrorFromErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    std::vector<WIN32_FIND_DATAA> entries;
    while (const dirent* entry = readdir(directory))
    {
        WIN32_FIND_DATAA described;
        // A pattern ending in a separator leaves an empty name pattern, so nothing matches and the
        // call fails with ERROR_FILE_NOT_FOUND; entries gone before their stat are skipped.
        if (!namePattern.empty() && Platform::MatchPattern(entry->d_name, namePattern.c_str()) &&
            Platform::DescribeEntry(dirfd(directory), entry->d_name, described))
            entries.push_back(described);
    }
    closedir(directory);
    if (entries.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // "." and ".." first, as NTFS lists them, then the names in byte order.
    std::sort(entries.begin(), entries.end(), [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
        const int orderA = Platform::DotOrder(a.cFileName);
        const int orderB = Platform::DotOrder(b.cFileName);
        // A lower dot rank wins; equal ranks use strcmp byte order, so "B" comes before "a".
        return orderA != orderB ? orderA < orderB : strcmp(a.cFileName, b.cFileName) < 0;
    });
    auto search = std::make_shared<Platform::CFindSearch>(std::move(entries));
    // The list is not empty here, so this fills `data` with the first entry; FindNextFileA goes on
    // from the second.
    search->Next(*data);
    return Platform::AddHandle(search);
}

BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA data)
{
    auto object = Platform::FindHandleOf<Platform::CFindSearch>(search);
    if (!object || !data)
    {
        // An unknown or non-find handle is reported before a null `data`.
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!object->Next(*data))
    {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE search)
{
    // The type check keeps FindClose off events, mutexes and threads; RemoveHandle fails too when
    // another thread closed the handle in between.
    if (!Platform::FindHandleOf<Platform::CFindSearch>(search) || !Platform::RemoveHandle(search))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
