#pragma once
// The Windows run-time library's rand generator, kept bit for bit so that tables built from a fixed
// seed (the noise tables) come out as they do there. Never use the C library's rand for this: its
// sequence differs between run-time libraries.

#include <cstdint>

namespace Engine
{

class CRuntimeRand
{
public:
    static constexpr int RAND_MAXIMUM = 0x7FFF;

    // srand(1) is the run-time's state before any srand call.
    explicit CRuntimeRand(uint32_t seed = 1) : m_nState(seed) {}

    void Seed(uint32_t seed) { m_nState = seed; }
    // state = state * 214013 + 2531011 (mod 2^32); the value is bits 16 to 30 of the new state.
    int Next()
    {
        m_nState = m_nState * 214013u + 2531011u;
        return static_cast<int>((m_nState >> 16) & RAND_MAXIMUM);
    }

private:
    uint32_t m_nState;
};

} // namespace Engine
