#pragma once
// The application's internet service: Winsock 1.1 started at start-up and cleaned up at shutdown.
// No connection is ever made.

namespace Engine
{

class CInternet
{
public:
    // Writes "WSAStartup(...) : " and ends the line with "OK" or "ERROR"; a new object when the
    // start-up succeeded, else null.
    static CInternet* Startup();
    // WSACleanup.
    void Cleanup();
};

} // namespace Engine
