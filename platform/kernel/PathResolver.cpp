// Case-insensitive path resolution and the fopen that uses it.
#include "platform/kernel/Files.h"
#include "platform/kernel/TextHelpers.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace Platform
{
namespace
{
bool EqualIgnoringCase(const char* a, const std::string& b)
{
    size_t i = 0;
    for (; a[i] != '\0' && i < b.size(); ++i)
    {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return a[i] == '\0' && i == b.size();
}

// The entry of `folder` whose name equals `name` without case; the first in byte order when there
// are several. Empty when none does.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name)
{
    DIR* directory = opendir(folder.c_str());
    if (!directory)
        return std::string();
    std::string best;
    while (const dirent* entry = readdir(directory))
    {
        if (EqualIgnoringCase(entry->d_name, name) && (best.empty() || strcmp(entry->d_name, best.c_str()) < 0))
            best = entry->d_name;
    }
    closedir(directory);
    return best;
}

void Append(std::string& path, const std::string& component)
{
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += component;
}
}

bool ResolvePath(const char* path, std::string& resolved)
{
    resolved.clear();
    if (!path || !*path)
        return false;
    std::string given(path);
    for (char& c : given)
    {
        if (c == '\\')
            c = '/';
    }
    // Most names are given with their exact case: one look settles them.
    struct stat exact;
    if (lstat(given.c_str(), &exact) == 0)
    {
        resolved = given;
        return true;
    }
    if (given[0] == '/')
        resolved.push_back('/'); // resolved is empty; GCC 12 -O3 warns falsely (-Wrestrict) on assigning "/"
    bool found = true;
    size_t start = 0;
    while (start < given.size())
    {
        size_t end = given.find('/', start);
        if (end == std::string::npos)
            end = given.size();
        const std::string component = given.substr(start, end - start);
        start = end + 1;
        if (component.empty())
            continue;
        const std::string folder = resolved.empty() ? std::string(".") : resolved;
        Append(resolved, component);
        if (!found)
            continue;
        struct stat status;
        if (lstat(resolved.c_str(), &status) == 0)
            continue;
        if (component == "." || component == "..")
        {
            found = false;
            continue;
        }
        const std::string match = FindEntryIgnoringCase(folder, component);
        if (match.empty())
        {
            found = false;
            continue;
        }
        resolved.resize(resolved.size() - component.size());
        resolved += match;
    }
    if (given.back() == '/' && !resolved.empty() && resolved.back() != '/')
        resolved += '/';
    return found;
}

FILE* OpenFile(const char* path, const char* mode)
{
    if (!path || !mode || !*mode || strlen(mode) > 8)
    {
        errno = EINVAL;
        return nullptr;
    }
    // Text mode means nothing on Linux; 'e' keeps the stream out of spawned programs.
    std::string flags;
    for (const char* c = mode; *c; ++c)
    {
        if (*c != 't')
            flags += *c;
    }
    if (flags.find('e') == std::string::npos)
        flags += 'e';
    std::string resolved;
    ResolvePath(path, resolved);
    if (resolved.empty())
    {
        errno = ENOENT;
        return nullptr;
    }
    FILE* stream = fopen(resolved.c_str(), flags.c_str());
    struct stat status;
    if (stream && fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode))
    {
        // Windows opens no folder as a file; glibc does for reading.
        fclose(stream);
        errno = EISDIR;
        return nullptr;
    }
    return stream;
}
}
