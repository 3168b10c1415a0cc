#pragma once
// Waiting for a state that another thread or process brings about: a test polls the state itself
// until it holds, never sleeps for a fixed time and then checks. The limit only ends the wait of a
// test whose state never comes; a machine however busy reaches the state long before it. Also
// whether another thread of the process is asleep in a wait, read from /proc. Header-only.

#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace Tests
{

// How long a test waits for what another thread or process does before it gives up.
constexpr std::chrono::seconds WAIT_LIMIT{60};

// Polls `done` until it holds (true) or `limit` has passed (false).
template <class CONDITION>
bool WaitFor(CONDITION done, std::chrono::steady_clock::duration limit = WAIT_LIMIT)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What /proc tells of a process or thread (the "stat" file at `path`): its state letter ('S' asleep
// in a wait, 'R' running, ...) and its parent's id; state 0 when the file cannot be read.
struct SProcessStat
{
    char m_cState = 0;
    pid_t m_nParent = 0;
};

inline SProcessStat ReadProcessStat(const std::string& path)
{
    std::ifstream stat(path);
    std::string text;
    std::getline(stat, text);
    SProcessStat read;
    // The fields follow the command name in parentheses, which may hold anything.
    const size_t name = text.rfind(')');
    if (name == std::string::npos)
        return read;
    std::istringstream fields(text.substr(name + 1));
    fields >> read.m_cState >> read.m_nParent;
    return read;
}

// Whether the thread `thread` of this process (its kernel id, gettid()) sleeps, waiting for
// something: another thread that waits for this before it acts knows that its act wakes a waiter.
inline bool IsSleeping(pid_t thread)
{
    return ReadProcessStat("/proc/self/task/" + std::to_string(thread) + "/stat").m_cState == 'S';
}

} // namespace Tests
