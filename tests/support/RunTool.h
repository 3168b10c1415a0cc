#pragma once
// Runs a reference tool (sox, ffmpeg, oggenc, ...) or a copy of the test program without a shell:
// the program is found on the PATH, takes its arguments as given, reads nothing and its output is
// discarded. Header-only.

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace Tests
{

// Starts the program without waiting for it, with this process's environment and the NAME=value
// entries of `environment` in place of their namesakes: its process id, or -1 when it could not be
// started. WaitForProgram collects it.
inline pid_t StartProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {})
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string& given : environment)
            replaced = replaced || given.compare(0, name.size(), name) == 0;
        if (!replaced)
            entries.push_back(text);
    }
    entries.insert(entries.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (const std::string& entry : entries)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? child : -1;
}

// The exit status of a program StartProgram started, once it has ended; -1 when it was not
// started or did not exit.
inline int WaitForProgram(pid_t child)
{
    if (child <= 0)
        return -1;
    int status = 0;
    pid_t waited = -1;
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR)
    {
    }
    if (waited != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The exit status, or -1 when the program could not be started or did not exit.
inline int RunProgram(const std::vector<std::string>& arguments)
{
    return WaitForProgram(StartProgram(arguments));
}

} // namespace Tests
