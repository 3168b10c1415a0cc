// Winsock start-up: WSAStartup, WSACleanup and the failure switch.
#include "platform/kernel/Sockets.h"

#include <atomic>
#include <cstring>

namespace Platform
{
namespace
{
// Counts outstanding starts: each successful WSAStartup adds one and each successful WSACleanup
// removes one. The count never drops below zero.
std::atomic<int> s_starts{0};
std::atomic<bool> s_startupFails{false};
// Kept per thread, so a failure on one thread does not change what WSAGetLastError reports on
// another. Only WSACleanup sets it.
thread_local int t_lastError = 0;

constexpr WORD HighestVersion = MAKEWORD(2, 2);
}

void SetSocketStartupFails(bool fails)
{
    s_startupFails = fails;
}
}

int WSAStartup(WORD version, LPWSADATA data)
{
    if (Platform::s_startupFails)
        return WSASYSNOTREADY;
    if (LOBYTE(version) < 1)
        return WSAVERNOTSUPPORTED;
    if (!data)
        return WSAEFAULT;
    memset(data, 0, sizeof(*data));
    // MAKEWORD(3, 0) and MAKEWORD(2, 3) are both above 2.2, so each gets wVersion 2.2. MAKEWORD(1,
    // 1) keeps 1.1.
    const bool above = LOBYTE(version) > 2 || (LOBYTE(version) == 2 && HIBYTE(version) > 2);
    data->wVersion = above ? Platform::HighestVersion : version;
    data->wHighVersion = Platform::HighestVersion;
    strcpy(data->szDescription, "Sockets start-up of the program (no socket calls)");
    strcpy(data->szSystemStatus, "Running");
    ++Platform::s_starts;
    return 0;
}

int WSACleanup()
{
    int starts = Platform::s_starts.load();
    // Decrements only while the count is positive. A failed exchange reloads `starts` and retries,
    // so two concurrent cleanups cannot both take the last start.
    while (starts > 0 && !Platform::s_starts.compare_exchange_weak(starts, starts - 1))
    {
    }
    if (starts <= 0)
    {
        Platform::t_lastError = WSANOTINITIALISED;
        return SOCKET_ERROR;
    }
    return 0;
}

int WSAGetLastError()
{
    return Platform::t_lastError;
}
