#pragma once
// Winsock start-up. No socket call exists: the program only starts and ends the library.

#include "platform/kernel/Types.h"

constexpr int WSADESCRIPTION_LEN = 256;
constexpr int WSASYS_STATUS_LEN = 128;
constexpr int SOCKET_ERROR = -1;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAEFAULT = 10014;

struct WSADATA
{
    WORD wVersion;
    WORD wHighVersion;
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
};
typedef WSADATA* LPWSADATA;

// Starts the library for `version` (MAKEWORD(major, minor); 1.0 to 2.2 are offered): 0, with
// `data` filled (wVersion = the version asked for, or 2.2 above it; wHighVersion 2.2) and the start counted.
// WSAVERNOTSUPPORTED below 1.0, WSAEFAULT without `data`, WSASYSNOTREADY while the test switch is
// set.
int WSAStartup(WORD version, LPWSADATA data);
// Undoes one start: 0, or SOCKET_ERROR when no start is outstanding (WSAGetLastError then tells
// WSANOTINITIALISED).
int WSACleanup();
// The error of the last failing call of this library (per thread, as Windows keeps it).
int WSAGetLastError();

namespace Platform
{
// Test switch: WSAStartup fails with WSASYSNOTREADY until cleared.
void SetSocketStartupFails(bool fails);
}
