/*
 * Starts Winsock 1.1 and logs the outcome on one line, returning a new CInternet only on success;
 * Cleanup ends Winsock.
 */
#include "engine/app/Internet.h"

#include "engine/core/Log.h"
#include "platform/kernel/Sockets.h"

namespace Engine
{

CInternet* CInternet::Startup()
{
    CLog& log = CLog::GetInstance();
    log.Write("WSAStartup(...) : ");
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0)
    {
        log.AppendLine("ERROR");
        return nullptr;
    }
    log.AppendLine("OK");
    return new CInternet();
}

void CInternet::Cleanup()
{
    WSACleanup();
}

} // namespace Engine
