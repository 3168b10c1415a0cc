// Clocks: the performance counter, the 32-bit millisecond clock and the wall-clock time.
#include "platform/kernel/Kernel.h"

#include <atomic>
#include <ctime>

namespace Platform
{
namespace
{
// Added to every timeGetTime reading; because DWORD addition wraps, an offset near 0xFFFFFFFF
// brings the 32-bit millisecond rollover within a few milliseconds of reading.
std::atomic<DWORD> g_millisecondOffset{0};

// CLOCK_MONOTONIC never steps back when the wall clock is set; the performance counter and the
// millisecond clock both read this value.
ULONGLONG MonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<ULONGLONG>(now.tv_sec) * 1000000000ULL + static_cast<ULONGLONG>(now.tv_nsec);
}

void ToSystemTime(const tm& broken, long nanoseconds, SYSTEMTIME& time)
{
    time.wYear = static_cast<WORD>(broken.tm_year + 1900);
    time.wMonth = static_cast<WORD>(broken.tm_mon + 1);
    time.wDayOfWeek = static_cast<WORD>(broken.tm_wday);
    time.wDay = static_cast<WORD>(broken.tm_mday);
    time.wHour = static_cast<WORD>(broken.tm_hour);
    time.wMinute = static_cast<WORD>(broken.tm_min);
    // A leap second reads as the 59th, as Windows never shows 60.
    time.wSecond = static_cast<WORD>(broken.tm_sec > 59 ? 59 : broken.tm_sec);
    // The fraction is cut, not rounded: 999999999 nanoseconds gives 999, so the field stays within
    // 0..999.
    time.wMilliseconds = static_cast<WORD>(nanoseconds / 1000000);
}
}

void SetMillisecondClockOffset(DWORD offset)
{
    g_millisecondOffset = offset;
}
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The counter counts nanoseconds, so the frequency is 10^9 per second; a counter difference of
    // 16666667 is about 16.7 ms.
    frequency->QuadPart = 1000000000LL;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    count->QuadPart = static_cast<LONGLONG>(Platform::MonotonicNanoseconds());
    return TRUE;
}

DWORD timeGetTime()
{
    // Cutting to DWORD before adding the offset keeps the sum wrapping modulo 2^32, so the reading
    // rolls over about every 49.7 days.
    return static_cast<DWORD>(Platform::MonotonicNanoseconds() / 1000000ULL) + Platform::g_millisecondOffset.load();
}

MMRESULT timeBeginPeriod(UINT period)
{
    // Only period 0 is refused; no timer setting is changed, since the clocks here are read on
    // demand.
    return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT period)
{
    return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

void GetLocalTime(LPSYSTEMTIME time)
{
    if (!time)
        return;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm broken{};
    // localtime_r applies the local time zone; GetSystemTime below uses gmtime_r for UTC with the
    // same nanosecond part.
    localtime_r(&now.tv_sec, &broken);
    Platform::ToSystemTime(broken, now.tv_nsec, *time);
}

void GetSystemTime(LPSYSTEMTIME time)
{
    if (!time)
        return;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    tm broken{};
    gmtime_r(&now.tv_sec, &broken);
    Platform::ToSystemTime(broken, now.tv_nsec, *time);
}
