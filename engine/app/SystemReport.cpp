/*
 * Gathers facts about the processor and the machine and writes them to the engine's log in named
 * sections. CollectCpuInfo fills a file-local record with CPUID feature flags, a speed measured
 * against the performance counter and the processor count, then logs them; GetCpuInfo returns that
 * record, so it is meaningful only after CollectCpuInfo has run. WriteSystemReport logs the
 * application's title, build time and local date with its GMT offset, then the OS version, system
 * information and memory status, and finally passes the free physical memory to the application.
 */
#include "engine/app/SystemReport.h"

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "platform/kernel/Kernel.h"

#include <cstdlib>

namespace Engine
{

namespace
{
SCpuInfo s_CpuInfo;

constexpr DWORD EXTENDED_LEAVES = 0x80000000;

bool Bit(DWORD value, int bit)
{
    return ((value >> bit) & 1) != 0;
}

// A leaf's registers, zeros when its range does not reach it.
void ReadLeaf(DWORD leaf, DWORD registers[4])
{
    registers[0] = registers[1] = registers[2] = registers[3] = 0;
    DWORD highest[4] = {0, 0, 0, 0};
    // Masking with the top bit gives 0 or 0x80000000, the first leaf of this leaf's range, whose
    // first register holds the highest leaf that range supports; a leaf beyond it stays all zeros,
    // so no feature bit read from it is set.
    Platform::CpuId(leaf & EXTENDED_LEAVES, highest);
    if (highest[0] >= leaf)
        Platform::CpuId(leaf, registers);
}

// The compiler's build time, as the report names it.
const char* BuildTime()
{
    // The two macros are literals joined at compile time, so the text is when this file was
    // compiled.
    return __DATE__ ", " __TIME__;
}
} // namespace

// Returns a CPU_FEATURE_ mask, or 0 without CPUID; the flags come from leaf 1 and leaf 0x80000001.
int DetectCpuFeatures()
{
    if (!Platform::HasCpuId())
        return 0;
    DWORD standard[4];
    DWORD extended[4];
    ReadLeaf(1, standard);
    ReadLeaf(0x80000001, extended);
    const DWORD edx = standard[3];
    const DWORD extendedEdx = extended[3];
    int features = 0;
    if (Bit(edx, 4))
        features |= CPU_FEATURE_RDTSC;
    if (Bit(edx, 23))
        features |= CPU_FEATURE_MMX;
    if (Bit(extendedEdx, 22))
        features |= CPU_FEATURE_MMX_EXT;
    if (Bit(extendedEdx, 31))
        features |= CPU_FEATURE_3DNOW;
    if (Bit(extendedEdx, 30))
        features |= CPU_FEATURE_3DNOW_EXT;
    if (Bit(edx, 25))
        features |= CPU_FEATURE_SSE;
    if (Bit(edx, 26))
        features |= CPU_FEATURE_SSE2;
    if (Bit(edx, 29))
        features |= CPU_FEATURE_TM;
    if (Bit(edx, 22))
        features |= CPU_FEATURE_ACPI;

    // Frequency control: the advanced power-management leaf, read by family.
    DWORD power[4];
    ReadLeaf(0x80000007, power);
    const DWORD signature = standard[0];
    // Fields of the leaf-1 signature: extended family at bits 20..27, family at 8..11, extended
    // model at 16..19; a signature of 0x00100F22 has extended family 1, so bit 7 decides.
    const DWORD extendedFamily = (signature >> 20) & 0xFF;
    const DWORD family = (signature >> 8) & 0xF;
    const DWORD extendedModel = (signature >> 16) & 0xF;
    if (extendedFamily != 0)
    {
        if (Bit(power[3], 7))
            features |= CPU_FEATURE_FREQUENCY_CONTROL;
    }
    else if (family == 0xF && extendedModel <= 6)
    {
        // Reached only for family 0xF with extended family 0 and extended model up to 6, and both
        // bits are needed; any other signature leaves the flag clear.
        if (Bit(power[3], 1) && Bit(power[3], 2))
            features |= CPU_FEATURE_FREQUENCY_CONTROL;
    }
    return features;
}

// Counts time-stamp ticks over a hundredth of a second of the performance counter at raised
// priority and returns MHz, or 0 without a counter frequency or the RDTSC flag.
int MeasureCpuSpeed(int features)
{
    const HANDLE thread = GetCurrentThread();
    const int priority = GetThreadPriority(thread);
    SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST);
    int speed = 0;
    LARGE_INTEGER frequency;
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0)
    {
        LARGE_INTEGER counter;
        QueryPerformanceCounter(&counter);
        // frequency / 100 counts are 10 ms; the loop busy-waits until the counter passes them.
        const LONGLONG target = counter.QuadPart + frequency.QuadPart / 100;
        const bool rdtsc = (features & CPU_FEATURE_RDTSC) != 0;
        const ULONGLONG start = rdtsc ? Platform::ReadTimeStampCounter() : 0;
        do
        {
            QueryPerformanceCounter(&counter);
        } while (counter.QuadPart < target);
        const ULONGLONG end = rdtsc ? Platform::ReadTimeStampCounter() : 0;
        // Ticks per 10 ms divided by 10000 give MHz: a 3 GHz clock counts 30,000,000 ticks, giving
        // 3000. Without RDTSC both reads are 0, so the result is 0 and the speed line is left out
        // of the log.
        speed = static_cast<int>((end - start) / 10000);
    }
    // Restores the priority read on entry, or normal priority when it could not be read.
    SetThreadPriority(thread, priority == THREAD_PRIORITY_ERROR_RETURN ? THREAD_PRIORITY_NORMAL : priority);
    return speed;
}

void CollectCpuInfo()
{
    s_CpuInfo.m_nFeatures = DetectCpuFeatures();
    s_CpuInfo.m_nSpeedMHz = MeasureCpuSpeed(s_CpuInfo.m_nFeatures);
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    s_CpuInfo.m_nProcessors = static_cast<int>(system.dwNumberOfProcessors);

    CLog& log = CLog::GetInstance();
    log.BeginSection("CPU Info");
    if (s_CpuInfo.m_nSpeedMHz != 0)
        log.WriteLine("Speed : %d MHz", s_CpuInfo.m_nSpeedMHz);
    log.WriteLine("Number of Processors : %d", s_CpuInfo.m_nProcessors);
    log.WriteLine("Endian : %s", "Little");
    log.Write("Features :");
    const struct
    {
        int m_nBit;
        const char* m_pName;
    } names[] = {{CPU_FEATURE_RDTSC, " RDTSC"},   {CPU_FEATURE_MMX, " MMX"},
                 {CPU_FEATURE_MMX_EXT, " MMXExt"}, {CPU_FEATURE_3DNOW, " 3DNow"},
                 {CPU_FEATURE_3DNOW_EXT, " 3DNowExt"}, {CPU_FEATURE_SSE, " SSE"},
                 {CPU_FEATURE_SSE2, " SSE2"},     {CPU_FEATURE_ACPI, " ACPI"},
                 {CPU_FEATURE_TM, " TM"}};
    for (const auto& name : names)
    {
        // Names are appended in the table's order, each with its own leading space;
        // CPU_FEATURE_FREQUENCY_CONTROL has no entry, so it is never logged.
        if (s_CpuInfo.m_nFeatures & name.m_nBit)
            log.Append("%s", name.m_pName);
    }
    log.AppendLine("%s", "");
    log.EndSection();
}

const SCpuInfo& GetCpuInfo()
{
    return s_CpuInfo;
}

int GetGmtOffsetMinutes(time_t now)
{
    tm local{};
    tm greenwich{};
    localtime_r(&now, &local);
    gmtime_r(&now, &greenwich);
    // GMT's broken-down time is read back by mktime as if it were local, with the local daylight
    // flag so no hour is shifted; in GMT+2 that gives a time 7200 s before now, so the result is
    // 120 minutes, or 0 when mktime fails.
    greenwich.tm_isdst = local.tm_isdst;
    const time_t greenwichAsLocal = mktime(&greenwich);
    if (greenwichAsLocal == static_cast<time_t>(-1))
        return 0;
    return static_cast<int>((now - greenwichAsLocal) / 60);
}

CString FormatDateTime(const tm& local, int offsetMinutes)
{
    // The sign comes from the offset, and hours and minutes from its magnitude: -330 gives
    // "GMT-5:30", 0 gives "GMT+0:00".
    const int magnitude = std::abs(offsetMinutes);
    return CString::Format("%d-%02d-%02d %02d:%02d:%02d GMT%c%d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                           local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offsetMinutes < 0 ? '-' : '+',
                           magnitude / 60, magnitude % 60);
}

void WriteSystemReport(CApplication& application)
{
    CLog& log = CLog::GetInstance();

    log.BeginSection("Application Info");
    log.WriteLine("Name : %s", application.GetTitle().GetString());
    log.WriteLine("Compiled at : %s", BuildTime());
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    log.WriteLine("Date/Time: %s", FormatDateTime(local, GetGmtOffsetMinutes(now)).GetString());
    log.EndSection();

    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(&version);
    log.BeginSection("Operation System Info");
    log.WriteLine("Version : %d.%d", static_cast<int>(version.dwMajorVersion),
                  static_cast<int>(version.dwMinorVersion));
    log.WriteLine("Patch Version : %s", version.szCSDVersion);
    log.WriteLine("Build Number : %d", static_cast<int>(version.dwBuildNumber));
    log.WriteLine("Platform : %d", static_cast<int>(version.dwPlatformId));
    log.EndSection();

    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    log.BeginSection("System Info");
    log.WriteLine("Number of Processors : %d", static_cast<int>(system.dwNumberOfProcessors));
    log.WriteLine("Processor Type : %d", static_cast<int>(system.dwProcessorType));
    log.WriteLine("Processor Architecture : %d", static_cast<int>(system.wProcessorArchitecture));
    log.WriteLine("Processor Level : %d", static_cast<int>(system.wProcessorLevel));
    log.WriteLine("Processor Revision : %d", static_cast<int>(system.wProcessorRevision));
    log.EndSection();

    MEMORYSTATUS memory{};
    memory.dwLength = sizeof(memory);
    GlobalMemoryStatus(&memory);
    log.BeginSection("Memory Status");
    log.WriteLine("Memory Load : %d%%", static_cast<int>(memory.dwMemoryLoad));
    // Shifting bytes right by 20 gives whole megabytes, rounded down: 536,870,912 becomes 512.
    log.WriteLine("Total Physically : %u MB", memory.dwTotalPhys >> 20);
    log.WriteLine("Avail. Physically : %u MB", memory.dwAvailPhys >> 20);
    log.WriteLine("Total Page File : %u MB", memory.dwTotalPageFile >> 20);
    log.WriteLine("Avail. Page File : %u MB", memory.dwAvailPageFile >> 20);
    log.WriteLine("Total Virtual : %u MB", memory.dwTotalVirtual >> 20);
    log.WriteLine("Avail. Virtual : %u MB", memory.dwAvailVirtual >> 20);
    log.EndSection();
    // The application receives the free physical memory in bytes, as sampled for this report.
    application.SetAvailablePhysicalMemory(static_cast<int64_t>(memory.dwAvailPhys));
}

} // namespace Engine
