// The per-user folders of the XDG base-directory rules.
#include "platform/kernel/Files.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform
{
namespace
{
// An absolute path from the environment, without trailing '/', or empty.
std::string FolderFromEnvironment(const char* variable)
{
    // A missing variable or a relative value both count as unset, so every caller falls back to
    // its own default.
    const char* value = getenv(variable);
    if (!value || value[0] != '/')
        return std::string();
    std::string folder(value);
    // Trailing slashes go but a lone root stays: "/home/u//" becomes "/home/u", while "/" stays
    // "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string HomeFolder()
{
    std::string home = FolderFromEnvironment("HOME");
    if (!home.empty())
        return home;
    // HOME wins. Otherwise the home directory comes from the password database entry of the
    // effective user, whose strings getpwuid_r writes into this buffer; a buffer too small makes
    // it fail and the result empty.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir &&
        result->pw_dir[0] == '/')
        return result->pw_dir;
    return std::string();
}

bool IsFolder(const std::string& path)
{
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Creates `path` and its missing parents with mode 0700.
bool MakeFolders(const std::string& path)
{
    // The search starts at index 1 so the leading '/' yields no empty prefix. For "/a/b" the loop
    // makes "/a", then "/a/b" once slash is npos, since substr(0, npos) is the whole path.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
    {
        const std::string part = path.substr(0, slash);
        // EEXIST is tolerated for parents that already exist. A plain file also gives EEXIST,
        // which is why the result is decided by IsFolder at the end.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    return IsFolder(path);
}

// A runtime folder must be ours alone (the XDG rules: owned by the user, mode 0700).
bool IsPrivateFolder(const std::string& path)
{
    struct stat status;
    // Private means the effective user owns the folder and no group or other permission bit is
    // set.
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
           (status.st_mode & 077) == 0;
}

std::string FolderPath(EUserFolder folder)
{
    const char* variable = "XDG_DATA_HOME";
    const char* fallback = "/.local/share";
    switch (folder)
    {
    case EUserFolder::Data:
        break;
    case EUserFolder::Config:
        variable = "XDG_CONFIG_HOME";
        fallback = "/.config";
        break;
    case EUserFolder::Cache:
    // Runtime shares the cache folder; GetUserFolder adds its own subfolder under it.
    case EUserFolder::Runtime:
        variable = "XDG_CACHE_HOME";
        fallback = "/.cache";
        break;
    }
    std::string path = FolderFromEnvironment(variable);
    if (path.empty())
    {
        const std::string home = HomeFolder();
        if (home.empty())
            return std::string();
        // A home of "/" gives "/.config" rather than "//.config".
        path = (home == "/" ? std::string() : home) + fallback;
    }
    return path;
}
}

std::string GetUserFolder(EUserFolder folder, bool create)
{
    // XDG_RUNTIME_DIR is taken only when it passes the private check; otherwise the fallback under
    // the cache folder is used.
    if (folder == EUserFolder::Runtime)
    {
        const std::string runtime = FolderFromEnvironment("XDG_RUNTIME_DIR");
        if (!runtime.empty() && IsPrivateFolder(runtime))
            return runtime;
    }
    std::string path = FolderPath(folder);
    if (path.empty())
        return path;
    if (folder == EUserFolder::Runtime)
        path += "/moravel/runtime";
    if (IsFolder(path))
    {
        if (folder != EUserFolder::Runtime)
            return path;
        // Our own fallback folder: put its mode right if it is ours, refuse it otherwise.
        struct stat status;
        // A fallback folder owned by someone else is refused; one that is ours but too open is
        // narrowed to 0700 with chmod.
        if (stat(path.c_str(), &status) != 0 || status.st_uid != geteuid())
            return std::string();
        if ((status.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0)
            return std::string();
        return path;
    }
    // New folders are made with mode 0700, so a runtime folder created here already meets the
    // private rules.
    if (!create || !MakeFolders(path))
        return std::string();
    return path;
}
}
