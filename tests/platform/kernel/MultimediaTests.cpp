// The 32-bit millisecond clock of winmm and Sleep.
#include "platform/kernel/Kernel.h"

#include <gtest/gtest.h>

namespace
{
class MillisecondClock : public testing::Test
{
protected:
    ~MillisecondClock() override
    {
        Platform::SetMillisecondClockOffset(0);
    }
};
}

TEST_F(MillisecondClock, UnsignedDifferencesMeasureTimeAcrossTheWrap)
{
    // Start the clock 30 ms before 2^32. A thread held up between the two readings for longer than
    // that finds the clock wrapped already and sets it again.
    DWORD start = 0;
    for (int tries = 0; tries < 1000 && start < 0xFFFFFFFFu - 40u; ++tries)
    {
        Platform::SetMillisecondClockOffset(0);
        const DWORD plain = timeGetTime();
        Platform::SetMillisecondClockOffset(0xFFFFFFFFu - 30u - plain);
        start = timeGetTime();
    }
    ASSERT_GE(start, 0xFFFFFFFFu - 40u);

    Sleep(80);
    const DWORD end = timeGetTime();
    EXPECT_LT(end, start) << "the clock wrapped";
    const DWORD elapsed = end - start;
    EXPECT_GE(elapsed, 80u);
    EXPECT_LT(elapsed, 60000u) << "a difference across the wrap must not be huge";
}

TEST_F(MillisecondClock, FollowsTheMonotonicClockInMilliseconds)
{
    LARGE_INTEGER before, after;
    QueryPerformanceCounter(&before);
    const DWORD start = timeGetTime();
    Sleep(25);
    const DWORD end = timeGetTime();
    QueryPerformanceCounter(&after);
    const LONGLONG measured = (after.QuadPart - before.QuadPart) / 1000000;
    EXPECT_GE(end - start, 25u);
    EXPECT_LE(static_cast<LONGLONG>(end - start), measured + 1);
}

TEST_F(MillisecondClock, PeriodRequestsAreAcceptedForOneMillisecond)
{
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
}
