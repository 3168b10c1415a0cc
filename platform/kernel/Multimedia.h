#pragma once
// The multimedia timer of winmm: a 32-bit millisecond clock over CLOCK_MONOTONIC.

#include "platform/kernel/Types.h"

typedef UINT MMRESULT;

constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;

// Milliseconds of CLOCK_MONOTONIC truncated to 32 bits: 1 ms resolution, wraps after 49.7 days,
// so callers take differences with unsigned subtraction.
DWORD timeGetTime();
// Asks for a timer resolution of `period` ms; the clock already has 1 ms, so it only checks the
// value: TIMERR_NOERROR, or TIMERR_NOCANDO for 0.
MMRESULT timeBeginPeriod(UINT period);
// Ends a timeBeginPeriod request; the same results.
MMRESULT timeEndPeriod(UINT period);

namespace Platform
{
// Test switch: timeGetTime reads (monotonic milliseconds + `offset`) modulo 2^32 from now on, so a
// test can start the clock just before the wrap. 0 restores the plain clock.
void SetMillisecondClockOffset(DWORD offset);
}
