// The version record, GetSystemInfo and GlobalMemoryStatus.
#include "platform/kernel/Kernel.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace Platform
{
namespace
{
// This is the record GetVersionExA reports until a test replaces it. Its size field is the
// extended record's, and GetVersionExA overwrites that field with the caller's size.
OSVERSIONINFOEXA DefaultVersion()
{
    OSVERSIONINFOEXA version{};
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    version.dwMajorVersion = 6;
    version.dwMinorVersion = 1;
    version.dwBuildNumber = 7600;
    version.dwPlatformId = VER_PLATFORM_WIN32_NT;
    version.wProductType = VER_NT_WORKSTATION;
    return version;
}

// The lock orders SetVersionRecord against the copy GetVersionExA takes, so a reader never sees a
// partly replaced record.
struct SVersionState
{
    std::mutex lock;
    OSVERSIONINFOEXA record = DefaultVersion();
};

// A function-local static is built on first use, so it does not depend on the order in which other
// files' statics are initialised.
SVersionState& Version()
{
    static SVersionState state;
    return state;
}

// Saturates at 0xFFFFFFFF: 6 GiB becomes 0xFFFFFFFF, while 3 GiB passes unchanged.
DWORD Clamp(unsigned long long bytes)
{
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(bytes);
}

// A "Name: value kB" line of a /proc file, in bytes; false when the file or the line is missing.
bool ReadKilobytes(const char* file, const char* name, unsigned long long& bytes)
{
    // The "e" mode flag is glibc's close-on-exec. The file is opened again on every lookup.
    FILE* stream = fopen(file, "re");
    if (!stream)
        return false;
    char line[256];
    const size_t length = strlen(name);
    bool found = false;
    while (!found && fgets(line, sizeof line, stream))
    {
        unsigned long long kilobytes;
        // The name must be followed directly by ':', so a longer name that merely starts with it
        // does not match. sscanf skips the spaces before the number, and the unit is assumed to be
        // kB. For example, "MemTotal:  16384 kB" gives 16777216.
        if (strncmp(line, name, length) == 0 && line[length] == ':' && sscanf(line + length + 1, "%llu", &kilobytes) == 1)
        {
            bytes = kilobytes * 1024;
            found = true;
        }
    }
    fclose(stream);
    return found;
}
}

void SetVersionRecord(const OSVERSIONINFOEXA* record)
{
    SVersionState& state = Version();
    std::lock_guard<std::mutex> guard(state.lock);
    // The record is copied, so the caller's storage may go away afterwards. NULL restores the
    // default record.
    state.record = record ? *record : DefaultVersion();
    // Forces the service-pack text to end inside its array, since a test record may not carry a
    // terminator.
    state.record.szCSDVersion[sizeof state.record.szCSDVersion - 1] = '\0';
}
}

BOOL GetVersionExA(LPOSVERSIONINFOA info)
{
    // Only the 148- and 156-byte sizes are accepted, and the NULL check comes first.
    if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) && info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA)))
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    Platform::SVersionState& state = Platform::Version();
    std::lock_guard<std::mutex> guard(state.lock);
    OSVERSIONINFOEXA record = state.record;
    // The caller's own size goes back into the copy, so the size field it receives is the one it
    // set rather than the stored 156.
    record.dwOSVersionInfoSize = info->dwOSVersionInfoSize;
    // The caller's record is only as large as it says.
    memcpy(static_cast<void*>(info), &record, info->dwOSVersionInfoSize);
    return TRUE;
}

void GetSystemInfo(LPSYSTEM_INFO info)
{
    if (!info)
        return;
    *info = SYSTEM_INFO{};
#if defined(__x86_64__)
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    info->dwProcessorType = PROCESSOR_AMD_X8664;
#elif defined(__i386__)
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    info->dwProcessorType = PROCESSOR_INTEL_PENTIUM;
#elif defined(__aarch64__)
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
#elif defined(__arm__)
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM;
#else
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
#endif
    // sysconf returns -1 on failure, and then 4096 is used.
    const long pageSize = sysconf(_SC_PAGESIZE);
    info->dwPageSize = pageSize > 0 ? static_cast<DWORD>(pageSize) : 4096;
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(0x10000));
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(sizeof(void*) == 8 ? 0x7FFFFFFEFFFFull : 0x7FFEFFFFull));
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    info->dwNumberOfProcessors = processors > 0 ? static_cast<DWORD>(processors) : 1;
    // Sets one bit per online processor, up to the width of DWORD_PTR. Six processors give 0x3F;
    // 100 processors on a 64-bit build give all 64 bits.
    for (DWORD i = 0; i < info->dwNumberOfProcessors && i < sizeof(DWORD_PTR) * 8; ++i)
        info->dwActiveProcessorMask |= static_cast<DWORD_PTR>(1) << i;
    info->dwAllocationGranularity = 65536;

    DWORD registers[4];
    // Leaf 1 puts the processor signature in EAX. Without CPUID the registers are zeros, so level
    // and revision are both 0.
    Platform::CpuId(1, registers);
    const DWORD signature = registers[0];
    const DWORD family = (signature >> 8) & 0xF;
    const DWORD model = (signature >> 4) & 0xF;
    const DWORD stepping = signature & 0xF;
    // The extended family is added only for base family 0xF, and the extended model only for
    // families 6 and 0xF. For signature 0x000306A9: family 6, model 0xA, extended model 3, so the
    // display model is 0x3A. The level is 6 and the revision is 0x3A09.
    const DWORD displayFamily = family == 0xF ? family + ((signature >> 20) & 0xFF) : family;
    const DWORD displayModel = (family == 6 || family == 0xF) ? (((signature >> 16) & 0xF) << 4) + model : model;
    info->wProcessorLevel = static_cast<WORD>(displayFamily);
    info->wProcessorRevision = static_cast<WORD>((displayModel << 8) | stepping);
}

void GlobalMemoryStatus(LPMEMORYSTATUS status)
{
    if (!status)
        return;
    unsigned long long totalPhys = 0, availPhys = 0, totalSwap = 0, freeSwap = 0;
    // Counts as read from /proc only when MemTotal, SwapTotal and SwapFree are all present. The &&
    // stops at the first missing line.
    const bool fromProc = Platform::ReadKilobytes("/proc/meminfo", "MemTotal", totalPhys) &&
                          Platform::ReadKilobytes("/proc/meminfo", "SwapTotal", totalSwap) &&
                          Platform::ReadKilobytes("/proc/meminfo", "SwapFree", freeSwap);
    // Without a MemAvailable line, availability is estimated as MemFree + Buffers + Cached. A
    // missing one of these adds 0.
    if (fromProc && !Platform::ReadKilobytes("/proc/meminfo", "MemAvailable", availPhys))
    {
        unsigned long long buffers = 0, cached = 0;
        Platform::ReadKilobytes("/proc/meminfo", "MemFree", availPhys);
        Platform::ReadKilobytes("/proc/meminfo", "Buffers", buffers);
        Platform::ReadKilobytes("/proc/meminfo", "Cached", cached);
        availPhys += buffers + cached;
    }
    struct sysinfo figures;
    // sysinfo is consulted only when one of the three required lines was missing. If sysinfo fails
    // too, the counts keep whatever was read and are zero otherwise.
    if (!fromProc && sysinfo(&figures) == 0)
    {
        totalPhys = static_cast<unsigned long long>(figures.totalram) * figures.mem_unit;
        availPhys = static_cast<unsigned long long>(figures.freeram + figures.bufferram) * figures.mem_unit;
        totalSwap = static_cast<unsigned long long>(figures.totalswap) * figures.mem_unit;
        freeSwap = static_cast<unsigned long long>(figures.freeswap) * figures.mem_unit;
    }
    // Capping availability at the total keeps dwMemoryLoad within 0 to 100.
    if (availPhys > totalPhys)
        availPhys = totalPhys;

    // The address space this process may use: its limit, else the 47-bit user space of x86-64.
    unsigned long long totalVirtual = sizeof(void*) == 8 ? (1ull << 47) : 0xC0000000ull;
    rlimit limit;
    // A finite RLIMIT_AS replaces the default space only when it is smaller.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < totalVirtual)
        totalVirtual = limit.rlim_cur;
    unsigned long long usedVirtual = 0;
    // VmSize is the size the process has mapped. If the line is not found, used stays 0 and the
    // whole virtual total counts as available.
    Platform::ReadKilobytes("/proc/self/status", "VmSize", usedVirtual);

    status->dwLength = sizeof(MEMORYSTATUS);
    // Computed on the 64-bit counts before clamping: 8 GiB total with 2 GiB available gives 75.
    status->dwMemoryLoad = totalPhys ? static_cast<DWORD>((totalPhys - availPhys) * 100 / totalPhys) : 0;
    status->dwTotalPhys = Platform::Clamp(totalPhys);
    status->dwAvailPhys = Platform::Clamp(availPhys);
    status->dwTotalPageFile = Platform::Clamp(totalSwap);
    status->dwAvailPageFile = Platform::Clamp(freeSwap);
    status->dwTotalVirtual = Platform::Clamp(totalVirtual);
    status->dwAvailVirtual = Platform::Clamp(usedVirtual < totalVirtual ? totalVirtual - usedVirtual : 0);
}
