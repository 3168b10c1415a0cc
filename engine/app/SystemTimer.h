#pragma once
// The process timer the game clock runs on: microseconds in 64 bits from the 32-bit multimedia
// millisecond clock, with a base that start-up, pauses and loading screens move so that the game
// clock stands still while the game does not run, and an optional rate factor (Settings.xml
// "timer_multiplier"). One process-wide instance, main thread only.

#include "platform/kernel/Types.h"

#include <cstdint>

namespace Engine
{

class CSystemTimer
{
public:
    // The millisecond clock the timer reads (timeGetTime unless a test gives its own).
    typedef DWORD (*ClockFunction)();

    static CSystemTimer& GetInstance();

    CSystemTimer();

    // Starts the timer so that it reads 0 now.
    void Init();
    // Stops the timer (it reads 0 from now on) and ends the 1 ms timer resolution.
    void Done();
    // Changes the rate factor and rescales the base with it, so the timer reads as if it had run at
    // the new rate since it started; nothing when the factor is unchanged.
    void SetMultiplier(double multiplier);
    double GetMultiplier() const { return m_fMultiplier; }
    // Moves the base forward by `microseconds` while the timer runs, so the reading stays behind
    // by that much.
    void Shift(int64_t microseconds);

    // The scaled raw reading minus the base.
    int64_t GetMicroseconds() const;
    double GetSeconds() const { return static_cast<double>(GetMicroseconds()) * 1e-6; }

    bool IsRunning() const { return m_bRunning; }
    int64_t GetBase() const { return m_nBase; }

    // Replaces the millisecond clock (null restores timeGetTime). For tests.
    static void SetClock(ClockFunction clock);

private:
    int64_t GetRawMicroseconds() const;

    int64_t m_nBase;
    bool m_bRunning;
    double m_fMultiplier;
};

} // namespace Engine
