// ShellExecuteA through xdg-open and SystemParametersInfoA's wallpaper through gsettings, both
// started with posix_spawnp and an argument vector.
#include "platform/windows/Desktop.h"
#include "platform/kernel/Kernel.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Passed to posix_spawnp, so each child inherits this process's environment.
extern char** environ;

namespace Platform
{
namespace
{
// Starts `arguments[0]` (looked up in PATH) from `directory` (empty: the current folder) with
// standard input from /dev/null, and the standard outputs too when `quiet`. -1 on failure.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& directory, bool quiet)
{
    // The file actions run in the child only; this process keeps its own descriptors.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (quiet)
    {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // The child changes folder, leaving this process's current folder as it is.
    if (!directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    // The pointers point into `arguments`, which outlives the call; the const_cast only fits
    // posix_spawnp's signature, and the vector ends with the null pointer it needs.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    // posix_spawnp returns an error number rather than setting errno; any non-zero result becomes
    // -1.
    const int status = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return status == 0 ? child : -1;
}

// Retries a waitpid interrupted by a signal; gives the child's exit code, or -1 when waiting fails
// or the child did not exit normally.
int WaitFor(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
    {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// "https://...", "mailto:..." and the like; a drive letter ("C:\") is not a scheme.
bool HasScheme(const std::string& target)
{
    const size_t colon = target.find(':');
    if (colon == std::string::npos || colon < 2)
        return false;
    for (size_t i = 0; i < colon; ++i)
    {
        const char c = target[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(i > 0 && other))
            return false;
    }
    return true;
}

std::string AbsolutePath(const std::string& path)
{
    // realpath resolves links and "..", and fails for a path that does not exist, which callers
    // see as an empty string; its buffer comes from malloc, hence free.
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::string();
    std::string result(resolved);
    free(resolved);
    return result;
}

std::string FileUri(const std::string& path)
{
    static const char* const Hex = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path)
    {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain)
            uri.push_back(static_cast<char>(c));
        else
        {
            uri.push_back('%');
            uri.push_back(Hex[c >> 4]);
            uri.push_back(Hex[c & 15]);
        }
    }
    return uri;
}

// ShellExecuteA reports its status as a number cast to HINSTANCE.
HINSTANCE Result(INT_PTR value)
{
    return reinterpret_cast<HINSTANCE>(value);
}
}
}

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR target, LPCSTR parameters, LPCSTR directory, INT)
{
    // An empty or NULL target gives SE_ERR_FNF; another verb or non-empty parameters give
    // SE_ERR_NOASSOC.
    if ((verb && _stricmp(verb, "open") != 0) || (parameters && *parameters) || !target || !*target)
        return Platform::Result(target && *target ? SE_ERR_NOASSOC : SE_ERR_FNF);
    std::string folder;
    if (directory && *directory)
    {
        // The folder must resolve and exist; either failure gives SE_ERR_PNF.
        if (!Platform::ResolvePath(directory, folder))
            return Platform::Result(SE_ERR_PNF);
        folder = Platform::AbsolutePath(folder);
        if (folder.empty())
            return Platform::Result(SE_ERR_PNF);
    }
    std::string argument(target);
    if (!Platform::HasScheme(argument))
    {
        std::string path = argument;
        for (char& c : path)
        {
            if (c == '\\')
                c = '/';
        }
        // front() is safe since the target was checked non-empty; without a folder a relative path
        // stays relative to this process's current folder.
        if (path.front() != '/' && !folder.empty())
            path = folder + "/" + path;
        std::string resolved;
        if (!Platform::ResolvePath(path.c_str(), resolved))
            return Platform::Result(SE_ERR_FNF);
        argument = Platform::AbsolutePath(resolved);
        if (argument.empty())
            return Platform::Result(SE_ERR_FNF);
    }
    // Not quiet: xdg-open's output goes to this process's standard output and error.
    const pid_t child = Platform::Spawn({"xdg-open", argument}, folder, false);
    if (child < 0)
        return Platform::Result(SE_ERR_NOASSOC);
    // Reaped in the background: the caller does not wait for the document's program.
    std::thread([child]() { Platform::WaitFor(child); }).detach();
    // Any value above 32 means success.
    return Platform::Result(42);
}

// Only the action and the path are read; the other arguments are ignored.
BOOL SystemParametersInfoA(UINT action, UINT, LPVOID parameter, UINT)
{
    if (action != SPI_SETDESKWALLPAPER || !parameter)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string resolved;
    if (!Platform::ResolvePath(static_cast<const char*>(parameter), resolved))
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const std::string path = Platform::AbsolutePath(resolved);
    if (path.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const std::string uri = Platform::FileUri(path);
    const pid_t child =
        Platform::Spawn({"gsettings", "set", "org.gnome.desktop.background", "picture-uri", uri}, std::string(), true);
    // Failing to start gsettings or a non-zero exit both count as not supported.
    if (child < 0 || Platform::WaitFor(child) != 0)
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    // Newer GNOME shows another key in its dark style; older ones lack it, which is no failure.
    const pid_t dark = Platform::Spawn({"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", uri},
                                       std::string(), true);
    // Its exit status is ignored, so a missing key does not fail the call.
    if (dark >= 0)
        Platform::WaitFor(dark);
    return TRUE;
}
