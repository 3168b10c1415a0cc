// Files and folders by their Windows names: attributes, folder creation, delete, rename, the
// current folder and the temporary folder.
#include "platform/kernel/Kernel.h"
#include "platform/kernel/KernelObject.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// The error for a path that does not exist: a missing file in an existing folder, or a folder on
// the way that is missing.
DWORD MissingPathError(const std::string& resolved)
{
    std::string folder = resolved;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos)
        folder.assign(1, '.'); // not = ".": GCC 12 -O3 warns falsely (-Wrestrict)
    else
        folder.resize(slash == 0 ? 1 : slash);
    struct stat status;
    return (stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// The last component of a path ("" for "/").
std::string LastComponent(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies `text` and its terminator when it fits in `size` characters and returns its length;
// otherwise writes nothing and returns the size needed, terminator included.
template <class Character>
DWORD CopyOut(const std::basic_string<Character>& text, DWORD size, Character* buffer)
{
    if (text.size() >= size || !buffer)
        return static_cast<DWORD>(text.size() + 1);
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

std::string CurrentFolder()
{
    std::vector<char> buffer(PATH_MAX);
    for (;;)
    {
        if (getcwd(buffer.data(), buffer.size()))
            return buffer.data();
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}
}

DWORD GetFileAttributesA(LPCSTR path)
{
    std::string resolved;
    if (!Platform::ResolvePath(path, resolved))
    {
        SetLastError(resolved.empty() ? ERROR_PATH_NOT_FOUND : MissingPathError(resolved));
        return INVALID_FILE_ATTRIBUTES;
    }
    struct stat status;
    if (stat(resolved.c_str(), &status) != 0)
    {
        // A link whose target is missing.
        Platform::SetLastErrorFromErrno(errno);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(status.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    const std::string name = LastComponent(resolved);
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (!S_ISDIR(status.st_mode) && access(resolved.c_str(), W_OK) != 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES)
{
    std::string resolved;
    if (Platform::ResolvePath(path, resolved))
    {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if (resolved.empty() || mkdir(resolved.c_str(), 0777) != 0)
    {
        SetLastError(resolved.empty() || errno == ENOENT ? ERROR_PATH_NOT_FOUND : Platform::ErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR path)
{
    std::string resolved;
    if (!Platform::ResolvePath(path, resolved))
    {
        SetLastError(resolved.empty() ? ERROR_PATH_NOT_FOUND : MissingPathError(resolved));
        return FALSE;
    }
    struct stat status;
    if (lstat(resolved.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (unlink(resolved.c_str()) != 0)
    {
        Platform::SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags)
{
    std::string source;
    if (!Platform::ResolvePath(existing, source))
    {
        SetLastError(source.empty() ? ERROR_PATH_NOT_FOUND : MissingPathError(source));
        return FALSE;
    }
    std::string destination;
    const bool targetExists = Platform::ResolvePath(target, destination);
    if (destination.empty())
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (flags & MOVEFILE_WRITE_THROUGH)
    {
        // The moved file's data reach the disk before its new name does.
        const int handle = open(source.c_str(), O_RDONLY | O_CLOEXEC);
        if (handle >= 0)
        {
            fsync(handle);
            close(handle);
        }
    }
    int result;
    if (flags & MOVEFILE_REPLACE_EXISTING)
    {
        result = rename(source.c_str(), destination.c_str());
    }
    else
    {
        // Refuses an existing target in the same step as the rename, where the file system can.
        result = renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS))
        {
            if (targetExists)
            {
                SetLastError(ERROR_ALREADY_EXISTS);
                return FALSE;
            }
            result = rename(source.c_str(), destination.c_str());
        }
    }
    if (result != 0)
    {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : Platform::ErrorFromErrno(errno));
        return FALSE;
    }
    if (flags & MOVEFILE_WRITE_THROUGH)
    {
        std::string folder = destination;
        const size_t slash = folder.find_last_of('/');
        folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash == 0 ? 1 : slash);
        const int handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (handle >= 0)
        {
            fsync(handle);
            close(handle);
        }
    }
    return TRUE;
}

BOOL MoveFileA(LPCSTR existing, LPCSTR target)
{
    return MoveFileExA(existing, target, 0);
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer)
{
    const std::string folder = CurrentFolder();
    if (folder.empty())
    {
        Platform::SetLastErrorFromErrno(errno);
        return 0;
    }
    return CopyOut(folder, size, buffer);
}

UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName)
{
    if (!path || !tempFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string name = path;
    if (!name.empty() && name.back() != '/' && name.back() != '\\')
        name += '/';
    name.append(prefix ? prefix : "", prefix ? strnlen(prefix, 3) : 0);
    if (unique != 0)
    {
        char number[16];
        std::snprintf(number, sizeof(number), "%X", unique & 0xFFFF);
        name += number;
        name += ".tmp";
    }
    else
    {
        name += "XXXXXX.tmp";
    }
    if (name.size() >= MAX_PATH)
    {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    if (unique == 0)
    {
        const int descriptor = mkstemps(name.data(), 4);
        if (descriptor < 0)
        {
            Platform::SetLastErrorFromErrno(errno);
            return 0;
        }
        close(descriptor);
    }
    std::memcpy(tempFileName, name.c_str(), name.size() + 1);
    return unique != 0 ? unique : 1;
}

DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer)
{
    const std::string folder = CurrentFolder();
    if (folder.empty())
    {
        Platform::SetLastErrorFromErrno(errno);
        return 0;
    }
    const int units = MultiByteToWideChar(CP_UTF8, 0, folder.c_str(), static_cast<int>(folder.size()), nullptr, 0);
    std::u16string wide(static_cast<size_t>(units), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, folder.c_str(), static_cast<int>(folder.size()), wide.data(), units);
    return CopyOut(wide, size, buffer);
}

DWORD GetTempPathA(DWORD size, LPSTR buffer)
{
    // Kept across logins, as the user's temporary folder of Windows is: the desktop shows the
    // wallpaper written here from this folder at every login. The runtime folder is emptied at
    // logout.
    const std::string cache = Platform::GetUserFolder(Platform::EUserFolder::Cache);
    if (cache.empty())
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    std::string folder = cache + "/moravel";
    for (const char* part : {"", "/tmp"})
    {
        folder += part;
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        {
            Platform::SetLastErrorFromErrno(errno);
            return 0;
        }
    }
    // Ours alone: a folder of another owner is refused, a widened mode made private again.
    struct stat status;
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid() ||
        ((status.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return CopyOut(folder + "/", size, buffer);
}
