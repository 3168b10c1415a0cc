#pragma once
// What the system report and the timers ask about the machine: the Windows version record
// (reported as Windows 7, so the engine takes its NT-family branches), processor and memory
// figures, the CPUID/RDTSC instructions, the performance counter, the local time and the
// system language. Figures come from sysconf, /proc/meminfo, sysinfo and <cpuid.h>.

#include "platform/kernel/Types.h"

// ---------------------------------------------------------------------------------------------
// Version

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;

// The basic version record: 148 bytes.
struct OSVERSIONINFOA
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;

// The extended version record: 156 bytes.
struct OSVERSIONINFOEXA
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};

static_assert(sizeof(OSVERSIONINFOA) == 148, "the basic version record is 148 bytes");
static_assert(sizeof(OSVERSIONINFOEXA) == 156, "the extended version record is 156 bytes");

// Fills the record whose size the caller set in dwOSVersionInfoSize (148 or 156; anything else is
// FALSE with ERROR_INSUFFICIENT_BUFFER). Reports 6.1 (Windows 7), build 7600, platform id 2 (NT),
// an empty service-pack text and a workstation product, unless a test set another record.
BOOL GetVersionExA(LPOSVERSIONINFOA info);

namespace Platform
{
// Test switch: GetVersionExA reports `record` from now on (its size field is ignored);
// NULL restores the Windows 7 record.
void SetVersionRecord(const OSVERSIONINFOEXA* record);
}

// ---------------------------------------------------------------------------------------------
// Processor and memory

constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0;
constexpr WORD PROCESSOR_ARCHITECTURE_ARM = 5;
constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
constexpr WORD PROCESSOR_ARCHITECTURE_ARM64 = 12;
constexpr WORD PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF;
constexpr DWORD PROCESSOR_INTEL_PENTIUM = 586;
constexpr DWORD PROCESSOR_AMD_X8664 = 8664;

struct SYSTEM_INFO
{
    union
    {
        DWORD dwOemId;
        struct
        {
            WORD wProcessorArchitecture;
            WORD wReserved;
        };
    };
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};
typedef SYSTEM_INFO* LPSYSTEM_INFO;

// Processors online, page size, architecture (AMD64 on x86-64, INTEL on x86, ARM64/ARM, else
// UNKNOWN), type (8664 or 586, else 0), level = processor family and revision = model << 8 |
// stepping from CPUID (0 without CPUID). Allocation granularity 64 KiB as on Windows.
void GetSystemInfo(LPSYSTEM_INFO info);

// The memory figures of the 32-bit Windows call: every byte count is a DWORD.
struct MEMORYSTATUS
{
    DWORD dwLength;
    DWORD dwMemoryLoad;
    DWORD dwTotalPhys;
    DWORD dwAvailPhys;
    DWORD dwTotalPageFile;
    DWORD dwAvailPageFile;
    DWORD dwTotalVirtual;
    DWORD dwAvailVirtual;
};
typedef MEMORYSTATUS* LPMEMORYSTATUS;

// Memory load in percent and the byte counts: physical memory (total, available) from
// /proc/meminfo (sysinfo when it cannot be read), the page file is the swap space, virtual is the
// address space this process may use (its limit) and what of it is not mapped yet. Counts above
// 4 GiB - 1 read 0xFFFFFFFF, as Windows reports them to this call.
void GlobalMemoryStatus(LPMEMORYSTATUS status);

namespace Platform
{
// Whether the processor executes CPUID (the EFLAGS bit-21 test; always true on x86-64, false on
// other processors).
bool HasCpuId();
// Runs CPUID for `leaf` (sub-leaf 0) into registers[0..3] = EAX, EBX, ECX, EDX. A leaf above the
// highest of its range (0 or 0x80000000), or any leaf without CPUID, gives zeros.
void CpuId(DWORD leaf, DWORD registers[4]);
// The processor's time-stamp counter (RDTSC); on other processors monotonic nanoseconds.
ULONGLONG ReadTimeStampCounter();
// Test switch: CpuId clears the MMX bit (EDX bit 23) of leaves 1 and 0x80000001, so the
// processor looks like one without MMX.
void SetCpuMmxHidden(bool hidden);
}

// ---------------------------------------------------------------------------------------------
// Performance counter and local time

// The counter's rate: 1 000 000 000 per second (nanoseconds of CLOCK_MONOTONIC).
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// CLOCK_MONOTONIC in nanoseconds: never goes back, not changed by clock setting.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);

struct SYSTEMTIME
{
    WORD wYear;
    WORD wMonth;     // 1-12
    WORD wDayOfWeek; // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

// The wall-clock date and time in the local time zone.
void GetLocalTime(LPSYSTEMTIME time);
// The wall-clock date and time in UTC.
void GetSystemTime(LPSYSTEMTIME time);

// ---------------------------------------------------------------------------------------------
// Language

constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD LANG_GERMAN = 0x07;
constexpr WORD LANG_ENGLISH = 0x09;
constexpr WORD LANG_SPANISH = 0x0A;
constexpr WORD LANG_FRENCH = 0x0C;
constexpr WORD LANG_ITALIAN = 0x10;
constexpr WORD LANG_JAPANESE = 0x11;
constexpr WORD LANG_DUTCH = 0x13;
constexpr WORD LANG_POLISH = 0x15;
constexpr WORD LANG_PORTUGUESE = 0x16;
constexpr WORD LANG_RUSSIAN = 0x19;
constexpr WORD LANG_SWEDISH = 0x1D;
constexpr WORD SUBLANG_NEUTRAL = 0x00;
constexpr WORD SUBLANG_DEFAULT = 0x01;

// A language id: the primary language in the low 10 bits, the sub-language above.
constexpr LANGID MAKELANGID(WORD primary, WORD sub)
{
    return static_cast<LANGID>((sub << 10) | primary);
}
constexpr WORD PRIMARYLANGID(LANGID language)
{
    return static_cast<WORD>(language & 0x3FF);
}
constexpr WORD SUBLANGID(LANGID language)
{
    return static_cast<WORD>(language >> 10);
}

// The language of the user's locale: the first set of LC_ALL, LC_MESSAGES and LANG (read on every
// call; the only calls of platform/ that read the locale's environment). German, Spanish, French,
// Italian, Japanese, Dutch, Polish, Portuguese, Russian and Swedish are recognised, anything else
// is English; the sub-language is always SUBLANG_DEFAULT.
LANGID GetSystemDefaultLangID();
// The same: a Linux user has one locale.
LANGID GetUserDefaultLangID();
