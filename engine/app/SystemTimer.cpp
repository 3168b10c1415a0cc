/*
 * Implements the process timer. Each reading takes the millisecond clock (a test clock when one is
 * set, otherwise timeGetTime), widens it to 64-bit microseconds, scales it by the rate factor and
 * subtracts the base. Init stores the current scaled reading as the base, so the timer starts at
 * 0. Shift and SetMultiplier change only the base and the factor, and while the timer is stopped
 * every raw reading is 0.
 */
#include "engine/app/SystemTimer.h"

#include "platform/kernel/Multimedia.h"

#include <cmath>

namespace Engine
{

namespace
{
// Shared by every CSystemTimer; null means the timer reads timeGetTime.
CSystemTimer::ClockFunction s_Clock = nullptr;

// Truncates toward zero into the 64-bit range (a NaN or an overflow must not reach the cast).
int64_t TruncateToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // Values at or past the top of the 64-bit range would overflow the cast, so they saturate
    // instead.
    if (value >= 9.2233720368547748e18)
        return INT64_MAX;
    if (value <= -9.2233720368547758e18)
        return INT64_MIN;
    return static_cast<int64_t>(value);
}
} // namespace

CSystemTimer& CSystemTimer::GetInstance()
{
    static CSystemTimer timer;
    return timer;
}

CSystemTimer::CSystemTimer() : m_nBase(0), m_bRunning(false), m_fMultiplier(1.0)
{
}

void CSystemTimer::SetClock(ClockFunction clock)
{
    s_Clock = clock;
}

int64_t CSystemTimer::GetRawMicroseconds() const
{
    if (!m_bRunning)
        return 0;
    const DWORD milliseconds = s_Clock ? s_Clock() : timeGetTime();
    // 32-bit milliseconds times 1000 fits easily in 64 bits, so only the scaled value needs the
    // range check.
    const int64_t raw = static_cast<int64_t>(milliseconds) * 1000;
    if (m_fMultiplier != 1.0)
        return TruncateToInt64(static_cast<double>(raw) * m_fMultiplier);
    return raw;
}

void CSystemTimer::Init()
{
    m_bRunning = true;
    m_nBase = 0;
    m_nBase = GetRawMicroseconds();
}

void CSystemTimer::Done()
{
    m_bRunning = false;
    timeEndPeriod(1);
    m_nBase = 0;
}

void CSystemTimer::SetMultiplier(double multiplier)
{
    if (multiplier == m_fMultiplier)
        return;
    // Keeps the reading consistent with the new rate. Example: base 1000000 at factor 1 becomes
    // 2000000 at factor 2, while the raw reading doubles too, so the result is twice the unscaled
    // elapsed time.
    m_nBase = TruncateToInt64(static_cast<double>(m_nBase) / m_fMultiplier * multiplier);
    m_fMultiplier = multiplier;
}

void CSystemTimer::Shift(int64_t microseconds)
{
    if (m_bRunning)
        m_nBase += microseconds;
}

int64_t CSystemTimer::GetMicroseconds() const
{
    return GetRawMicroseconds() - m_nBase;
}

} // namespace Engine
