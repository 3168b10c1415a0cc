#pragma once
// Waiting for a state that another thread or process brings about: a test polls the state itself
// until it holds, never sleeps for a fixed time and then checks. The limit only ends the wait of a
// test whose state never comes; a machine however busy reaches the state long before it. Also
// whether another thread of the process is asleep in a wait. Header-only.

#include <sys/types.h>

#include <chrono>
#include <fstream>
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

// Whether the thread `thread` of this process (its kernel id, gettid()) sleeps, waiting for
// something: another thread that waits for this before it acts knows that its act wakes a waiter.
inline bool IsSleeping(pid_t thread)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The state follows the command name in parentheses, which may hold anything.
    const size_t name = text.rfind(')');
    return name != std::string::npos && name + 2 < text.size() && text[name + 2] == 'S';
}

} // namespace Tests
