// CPUID and the time-stamp counter through the compiler's <cpuid.h> and <x86intrin.h>.
#include "platform/kernel/SystemInfo.h"

#include <atomic>
#include <ctime>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define PLATFORM_X86 1
#else
#define PLATFORM_X86 0
#endif

namespace Platform
{
namespace
{
std::atomic<bool> g_mmxHidden{false};
// Bit 23 of EDX in leaves 1 and 0x80000001 reports MMX.
constexpr DWORD MmxBit = 1u << 23;
}

bool HasCpuId()
{
#if PLATFORM_X86
    // On i386 this is the EFLAGS bit-21 test; x86-64 processors always have CPUID.
    return __get_cpuid_max(0, nullptr) != 0;
#else
    return false;
#endif
}

void CpuId(DWORD leaf, DWORD registers[4])
{
    registers[0] = registers[1] = registers[2] = registers[3] = 0;
#if PLATFORM_X86
    // With the high bit set, __get_cpuid_max returns the top extended leaf, else the top basic
    // leaf; a leaf above that leaves all four registers 0.
    if (!HasCpuId() || static_cast<DWORD>(__get_cpuid_max(leaf & 0x80000000u, nullptr)) < leaf)
        return;
    unsigned a, b, c, d;
    // Subleaf 0 in ECX makes leaves that take a subleaf answer the same way on every call.
    __cpuid_count(leaf, 0, a, b, c, d);
    registers[0] = a;
    registers[1] = b;
    registers[2] = c;
    registers[3] = d;
    // With the switch on, the MMX bit is cleared in both leaves, so callers see a processor
    // without MMX.
    if (g_mmxHidden && (leaf == 1 || leaf == 0x80000001u))
        registers[3] &= ~MmxBit;
#else
    (void)leaf;
#endif
}

ULONGLONG ReadTimeStampCounter()
{
#if PLATFORM_X86
    return __rdtsc();
#else
    // Without x86 there is no time-stamp counter; monotonic nanoseconds stand in and still only
    // rise.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<ULONGLONG>(now.tv_sec) * 1000000000ULL + static_cast<ULONGLONG>(now.tv_nsec);
#endif
}

void SetCpuMmxHidden(bool hidden)
{
    g_mmxHidden = hidden;
}
}
