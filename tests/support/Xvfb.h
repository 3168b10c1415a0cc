#pragma once
// An Xvfb server for a test or benchmark program. Header-only.

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Tests
{

// An Xvfb server on a display it picks itself (-displayfd, so programs running side by side never
// share one), started with the object and ended with it; -noreset, because a server that resets
// when its last client leaves refuses the next connection for a moment. A missing or failing Xvfb
// throws std::runtime_error: the tests that need one fail rather than being skipped. The wait for
// the server allows a heavily loaded machine (120 s, or up to the deadline the caller's own limit
// sets); it ends as soon as the server is ready.
class CXvfb
{
public:
    CXvfb() : CXvfb(std::chrono::steady_clock::now() + std::chrono::seconds(120)) {}
    explicit CXvfb(std::chrono::steady_clock::time_point deadline)
    {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe for Xvfb");
        std::vector<std::string> arguments = {"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                                              "-noreset"};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&m_process, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        if (spawned != 0)
        {
            close(ready[0]);
            m_process = -1;
            throw std::runtime_error("Xvfb cannot be started (is it installed?)");
        }
        // The server writes its display number and a line break once it accepts clients.
        std::string number;
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
        {
            pollfd wait{ready[0], POLLIN, 0};
            if (poll(&wait, 1, 100) <= 0)
                continue;
            char buffer[16];
            const ssize_t got = read(ready[0], buffer, sizeof(buffer));
            if (got <= 0)
                break; // the server ended
            number.append(buffer, static_cast<size_t>(got));
        }
        close(ready[0]);
        if (number.find('\n') == std::string::npos)
        {
            kill(m_process, SIGKILL);
            waitpid(m_process, nullptr, 0);
            m_process = -1;
            throw std::runtime_error("Xvfb did not start");
        }
        m_display = std::string(":").append(number, 0, number.find('\n'));
    }
    ~CXvfb()
    {
        if (m_process > 0)
        {
            kill(m_process, SIGTERM);
            waitpid(m_process, nullptr, 0);
        }
    }
    CXvfb(const CXvfb&) = delete;
    CXvfb& operator=(const CXvfb&) = delete;

    const std::string& Display() const
    {
        return m_display;
    }

private:
    pid_t m_process = -1;
    std::string m_display;
};

} // namespace Tests
