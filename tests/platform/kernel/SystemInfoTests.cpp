// System information: the version record, processor and memory figures, CPUID, the clocks and the
// system language.
#include "platform/kernel/Kernel.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
// Restores the Windows 7 record and the MMX bit whatever a test leaves behind.
class SystemInfo : public testing::Test
{
protected:
    // Runs after every test, even when an ASSERT ended it early. The version record and the MMX
    // switch are process-wide, so later tests start from the default again.
    ~SystemInfo() override
    {
        Platform::SetVersionRecord(nullptr);
        Platform::SetCpuMmxHidden(false);
    }
};

// A "Name: value kB" line of /proc/meminfo in bytes.
unsigned long long MeminfoBytes(const std::string& name)
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    unsigned long long kilobytes = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes)
    {
        std::getline(meminfo, unit);
        if (key == name + ":")
            return kilobytes * 1024;
    }
    return 0;
}

DWORD Clamped(unsigned long long bytes)
{
    // Values above the 32-bit maximum saturate. For example, 8 GiB is 8589934592, so the result is
    // 0xFFFFFFFF.
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(bytes);
}

// Both are bits of EDX, which is index 3 of the register array, in CPUID leaf 1. Bit 23 is tested
// in leaf 0x80000001 as well.
constexpr DWORD MmxBit = 1u << 23;
constexpr DWORD RdtscBit = 1u << 4;
}

TEST_F(SystemInfo, VersionIsWindows7InEitherRecordAndTheSizeIsChecked)
{
    OSVERSIONINFOEXA extended;
    // Everything is filled with 0x55 first, so fields the call leaves unwritten would show up.
    memset(&extended, 0x55, sizeof extended);
    extended.dwOSVersionInfoSize = sizeof extended;
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended)));
    EXPECT_EQ(extended.dwMajorVersion, 6u);
    EXPECT_EQ(extended.dwMinorVersion, 1u);
    EXPECT_EQ(extended.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_GT(extended.dwBuildNumber, 0u);
    EXPECT_STREQ(extended.szCSDVersion, "");
    EXPECT_EQ(extended.wServicePackMajor, 0);
    EXPECT_EQ(extended.wProductType, VER_NT_WORKSTATION);
    // 156 is the size of the extended record, and the call must leave it unchanged.
    EXPECT_EQ(extended.dwOSVersionInfoSize, 156u);

    // The basic record must not be written past its 148 bytes.
    struct
    {
        OSVERSIONINFOA record;
        unsigned char guard[8];
    } basic;
    memset(&basic, 0x55, sizeof basic);
    // The basic size is 148 bytes. The guard bytes after it must still read 0x55 afterwards.
    basic.record.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    ASSERT_TRUE(GetVersionExA(&basic.record));
    EXPECT_EQ(basic.record.dwMajorVersion, 6u);
    for (unsigned char byte : basic.guard)
        EXPECT_EQ(byte, 0x55);

    // Only 148 and 156 are accepted. Sizes close to them, and zero, fail with
    // ERROR_INSUFFICIENT_BUFFER.
    for (DWORD size : {0u, 100u, 147u, 149u, 157u})
    {
        OSVERSIONINFOEXA wrong{};
        wrong.dwOSVersionInfoSize = size;
        SetLastError(0);
        EXPECT_FALSE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&wrong))) << size;
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    }
    EXPECT_FALSE(GetVersionExA(nullptr));
}

TEST_F(SystemInfo, TestSwitchSetsAnotherVersionRecord)
{
    OSVERSIONINFOEXA xp{};
    xp.dwMajorVersion = 5;
    xp.dwMinorVersion = 1;
    xp.dwBuildNumber = 2600;
    xp.dwPlatformId = VER_PLATFORM_WIN32_NT;
    strcpy(xp.szCSDVersion, "Service Pack 3");
    // From now until reset, the record given here is the one reported. A null argument brings back
    // the default record, as checked below.
    Platform::SetVersionRecord(&xp);

    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(GetVersionExA(&version));
    EXPECT_EQ(version.dwMajorVersion, 5u);
    EXPECT_EQ(version.dwBuildNumber, 2600u);
    EXPECT_STREQ(version.szCSDVersion, "Service Pack 3");

    Platform::SetVersionRecord(nullptr);
    ASSERT_TRUE(GetVersionExA(&version));
    EXPECT_EQ(version.dwMajorVersion, 6u);
    EXPECT_STREQ(version.szCSDVersion, "");
}

TEST_F(SystemInfo, ProcessorFiguresComeFromTheSystem)
{
    SYSTEM_INFO info;
    // Fields the call does not set would keep 0xAA.
    memset(&info, 0xAA, sizeof info);
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwNumberOfProcessors, static_cast<DWORD>(sysconf(_SC_NPROCESSORS_ONLN)));
    EXPECT_EQ(info.dwPageSize, static_cast<DWORD>(sysconf(_SC_PAGESIZE)));
    // The granularity is fixed at 64 KiB, whatever the page size.
    EXPECT_EQ(info.dwAllocationGranularity, 65536u);
#if defined(__x86_64__)
    EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
    EXPECT_EQ(info.dwProcessorType, PROCESSOR_AMD_X8664);
    DWORD registers[4];
    Platform::CpuId(1, registers);
    // The family is bits 8 to 11 of EAX. When it is 0xF, the extended family in bits 20 to 27 is
    // added: extended 0x8 gives 0xF + 0x8 = 23.
    const DWORD family = (registers[0] >> 8) & 0xF;
    EXPECT_EQ(info.wProcessorLevel, family == 0xF ? family + ((registers[0] >> 20) & 0xFF) : family);
    EXPECT_EQ(info.wProcessorRevision & 0xF, registers[0] & 0xF) << "the stepping";
#endif
}

TEST_F(SystemInfo, MemoryStatusClampsToThe32BitFigures)
{
    MEMORYSTATUS status{};
    GlobalMemoryStatus(&status);
    // The call itself fills in dwLength.
    EXPECT_EQ(status.dwLength, sizeof(MEMORYSTATUS));
    EXPECT_LE(status.dwMemoryLoad, 100u);
    EXPECT_EQ(status.dwTotalPhys, Clamped(MeminfoBytes("MemTotal")));
    EXPECT_EQ(status.dwTotalPageFile, Clamped(MeminfoBytes("SwapTotal"))) << "the page file is the swap space";
    EXPECT_GT(status.dwAvailPhys, 0u);
    EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
    EXPECT_LE(status.dwAvailPageFile, status.dwTotalPageFile);
    EXPECT_GT(status.dwTotalVirtual, 0u);
    EXPECT_LE(status.dwAvailVirtual, status.dwTotalVirtual);
}

TEST_F(SystemInfo, CpuIdReportsFeaturesAndTheSwitchHidesMmx)
{
    DWORD basic[4], standard[4], extendedMax[4], extended[4];
    Platform::CpuId(0, basic);
    Platform::CpuId(1, standard);
    Platform::CpuId(0x80000000u, extendedMax);
    Platform::CpuId(0x80000001u, extended);
#if defined(__x86_64__)
    EXPECT_TRUE(Platform::HasCpuId());
    EXPECT_GE(basic[0], 1u) << "highest standard leaf";
    // The vendor text is stored in the order EBX, EDX, ECX, which is array indexes 1, 3 and 2. The
    // thirteenth byte stays zero as the terminator.
    char vendor[13] = {};
    memcpy(vendor, &basic[1], 4);
    memcpy(vendor + 4, &basic[3], 4);
    memcpy(vendor + 8, &basic[2], 4);
    EXPECT_GT(strlen(vendor), 0u);
    EXPECT_TRUE(standard[3] & MmxBit) << "every x86-64 processor has MMX";
    EXPECT_TRUE(standard[3] & RdtscBit);
    EXPECT_GE(extendedMax[0], 0x80000001u);
    // The counter keeps advancing, so two reads in a row differ.
    EXPECT_NE(Platform::ReadTimeStampCounter(), Platform::ReadTimeStampCounter());
#else
    EXPECT_FALSE(Platform::HasCpuId());
    EXPECT_EQ(standard[3], 0u);
#endif
    DWORD beyond[4];
    // This asks for the leaf just above the highest one that leaf 0 reports.
    Platform::CpuId(basic[0] + 1, beyond);
    EXPECT_EQ(beyond[0] | beyond[1] | beyond[2] | beyond[3], 0u) << "leaves above the highest read as zero";

    // Hiding clears bit 23 of EDX in leaves 1 and 0x80000001 only. The checks below show that the
    // other registers and leaf 0 are untouched.
    Platform::SetCpuMmxHidden(true);
    DWORD hiddenStandard[4], hiddenExtended[4], hiddenBasic[4];
    Platform::CpuId(1, hiddenStandard);
    Platform::CpuId(0x80000001u, hiddenExtended);
    Platform::CpuId(0, hiddenBasic);
    EXPECT_EQ(hiddenStandard[3] & MmxBit, 0u);
    EXPECT_EQ(hiddenExtended[3] & MmxBit, 0u);
    EXPECT_EQ(hiddenStandard[3], standard[3] & ~MmxBit) << "only the MMX bit goes";
    EXPECT_EQ(hiddenExtended[3], extended[3] & ~MmxBit);
    EXPECT_EQ(hiddenStandard[2], standard[2]);
    EXPECT_EQ(hiddenBasic[0], basic[0]);

    Platform::SetCpuMmxHidden(false);
    DWORD again[4];
    Platform::CpuId(1, again);
    // Turning the switch off brings back exactly the original EDX.
    EXPECT_EQ(again[3], standard[3]);
}

TEST_F(SystemInfo, PerformanceCounterIsNanosecondsThatNeverGoBack)
{
    LARGE_INTEGER frequency, before, after;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    // A frequency of 10^9 makes each tick one nanosecond, so 10 ms is 10,000,000 ticks.
    EXPECT_EQ(frequency.QuadPart, 1000000000LL);
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    Sleep(10);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    EXPECT_GE(after.QuadPart - before.QuadPart, 10000000LL) << "Sleep(10) lasts at least 10 ms";
    // LowPart is the low 32 bits of QuadPart.
    EXPECT_EQ(after.u.LowPart, static_cast<DWORD>(after.QuadPart));
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

TEST_F(SystemInfo, LocalTimeIsTheWallClockInTheLocalZone)
{
    SYSTEMTIME local, utc;
    time_t before = 0;
    {
        // "UTC0" makes local time equal UTC. The tzset after this block re-reads the restored TZ.
        Tests::CScopedEnvironment zone("TZ", "UTC0");
        tzset();
        // The readings are taken again when a second boundary (perhaps of the hour or the day)
        // fell among them.
        const auto seconds = [] {
            timespec now;
            clock_gettime(CLOCK_REALTIME, &now);
            return now.tv_sec;
        };
        // After starts at -1 to force at least one pass. The loop repeats until the seconds before
        // and after match, so every reading falls within one second that gmtime can check.
        for (time_t after = -1; after != before;)
        {
            before = seconds();
            GetLocalTime(&local);
            GetSystemTime(&utc);
            after = seconds();
        }
    }
    tzset();
    tm expected{};
    gmtime_r(&before, &expected);
    EXPECT_EQ(local.wYear, expected.tm_year + 1900);
    EXPECT_EQ(local.wMonth, expected.tm_mon + 1);
    EXPECT_EQ(local.wDayOfWeek, expected.tm_wday);
    EXPECT_LE(local.wHour, 23);
    EXPECT_LE(local.wMinute, 59);
    EXPECT_LE(local.wSecond, 59);
    EXPECT_LE(local.wMilliseconds, 999);
    // Only the local and UTC hours are compared with each other, since the expected time was taken
    // at a slightly different moment.
    EXPECT_EQ(local.wHour, utc.wHour) << "in UTC both agree";
}

TEST_F(SystemInfo, LanguageComesFromTheLocaleEnvironment)
{
    struct SCase
    {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        WORD primary;
    };
    // LC_ALL wins over LC_MESSAGES, which wins over LANG. Unknown languages, three-letter codes,
    // "C", "POSIX" and unset values all fall back to English.
    const SCase cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", LANG_GERMAN},
        {nullptr, nullptr, "es_ES.UTF-8", LANG_SPANISH},
        {nullptr, nullptr, "fr_FR", LANG_FRENCH},
        {nullptr, nullptr, "it_IT@euro", LANG_ITALIAN},
        {nullptr, nullptr, "ja_JP.eucJP", LANG_JAPANESE},
        {nullptr, nullptr, "nl_BE", LANG_DUTCH},
        {nullptr, nullptr, "pl", LANG_POLISH},
        {nullptr, nullptr, "pt_BR.UTF-8", LANG_PORTUGUESE},
        {nullptr, nullptr, "ru_RU.KOI8-R", LANG_RUSSIAN},
        {nullptr, nullptr, "sv_SE", LANG_SWEDISH},
        {nullptr, nullptr, "en_GB.UTF-8", LANG_ENGLISH},
        {nullptr, nullptr, "C", LANG_ENGLISH},
        {nullptr, nullptr, "POSIX", LANG_ENGLISH},
        {nullptr, nullptr, "zh_CN", LANG_ENGLISH},
        {nullptr, nullptr, "deu", LANG_ENGLISH},
        {nullptr, nullptr, nullptr, LANG_ENGLISH},
        {"fr_FR", "de_DE", "ru_RU", LANG_FRENCH},   // LC_ALL first
        {nullptr, "de_DE", "ru_RU", LANG_GERMAN},   // then LC_MESSAGES
        {"", "", "it_IT", LANG_ITALIAN},            // empty values count as unset
    };
    for (const SCase& c : cases)
    {
        // A null value is the unset case, labelled "(unset)" in failures. Each variable is set
        // anew on every iteration.
        Tests::CScopedEnvironment all("LC_ALL", c.lcAll);
        Tests::CScopedEnvironment messages("LC_MESSAGES", c.lcMessages);
        Tests::CScopedEnvironment lang("LANG", c.lang);
        const LANGID language = GetSystemDefaultLangID();
        // 0x3FF keeps the low ten bits, which hold the primary language. The full check below
        // shows that a region such as pt_BR or nl_BE never changes the sublanguage from
        // SUBLANG_DEFAULT.
        EXPECT_EQ(language & 0x3FF, c.primary) << (c.lang ? c.lang : "(unset)");
        EXPECT_EQ(language, MAKELANGID(c.primary, SUBLANG_DEFAULT));
        // The user's language always matches the system's.
        EXPECT_EQ(GetUserDefaultLangID(), language);
    }
}
