#pragma once
// The engine's seedable pseudo-random generator: seventeen 32-bit state words and two lag indices.
// Not locked: each instance belongs to one thread (the process-wide one to the main thread).

#include <cstdint>

namespace Engine
{

class CRandom
{
public:
    static constexpr int STATE_WORDS = 17;

    // Seeded with 0; call Seed for a sequence of your own.
    CRandom();
    explicit CRandom(uint32_t seed);

    // The process-wide generator, seeded from the process clock on first use.
    static CRandom& GetInstance();

    void Seed(uint32_t value);
    uint32_t Next();
    // Next / 4294967295.0 as a float; both 0 and 1 can occur.
    float NextUnitFloat();
    // A value between a and b; a itself, without drawing, when a equals b.
    float NextFloatRange(float a, float b);

    int GetIndexI() const { return m_nI; }
    int GetIndexJ() const { return m_nJ; }
    // Places the lag indices; for tests of the stepping.
    void SetIndices(int i, int j);

private:
    uint32_t m_State[STATE_WORDS];
    int m_nI;
    int m_nJ;
};

} // namespace Engine
