/*
 * A lagged generator over seventeen state words. Seed spreads one value over every word and resets
 * the lags to 0 and 1; Next mixes the words at both lags, rewrites both and advances the lags; the
 * float helpers divide Next by the largest 32-bit value, so a draw of that value gives exactly 1.
 */
#include "engine/core/Random.h"

#include <ctime>

namespace Engine
{

namespace
{
constexpr double UNIT_DIVISOR = 4294967295.0;

uint32_t RotateRight(uint32_t value, unsigned bits)
{
    return (value >> bits) | (value << (32 - bits));
}
}

CRandom::CRandom()
{
    Seed(0);
}

CRandom::CRandom(uint32_t seed)
{
    Seed(seed);
}

CRandom& CRandom::GetInstance()
{
    static CRandom instance(static_cast<uint32_t>(clock()));
    return instance;
}

void CRandom::Seed(uint32_t value)
{
    for (int k = 0; k < STATE_WORDS; ++k)
    {
        m_State[k] = (value - 97832771u) ^ (value + 341392369u);
        value = RotateRight(value, 7) + 1734929173u;
    }
    m_nI = 0;
    m_nJ = 1;
}

uint32_t CRandom::Next()
{
    uint32_t x = m_State[m_nJ];
    uint32_t y = m_State[m_nI];
    uint32_t t = ((x + y) << 7) ^ (x >> 7);
    uint32_t r = x + 371u * t - 1260060265u;
    m_State[m_nI] = y ^ r;
    m_State[m_nJ] = x + 317u * r * r + t + 2342812u;
    // The two lags never meet: when j wraps to 0, i stays.
    do
    {
        // Both lags advance together until j wraps, and then i holds for one step: from i = 15, j
        // = 16 the next pairs are (15, 0), (16, 1) and (0, 2).
        if (++m_nJ == STATE_WORDS)
            m_nJ = 0;
        else if (++m_nI == STATE_WORDS)
            m_nI = 0;
    } while (m_nI == m_nJ);
    return r;
}

float CRandom::NextUnitFloat()
{
    return static_cast<float>(Next() / UNIT_DIVISOR);
}

float CRandom::NextFloatRange(float a, float b)
{
    if (a == b)
        return a;
    // long double keeps Next's 32 bits exact while scaling; an a above b also works, giving values
    // that run from a down towards b.
    long double unit = static_cast<long double>(Next()) / static_cast<long double>(UNIT_DIVISOR);
    return static_cast<float>(static_cast<long double>(a) + unit * (static_cast<long double>(b) - a));
}

void CRandom::SetIndices(int i, int j)
{
    if (i >= 0 && i < STATE_WORDS && j >= 0 && j < STATE_WORDS && i != j)
    {
        m_nI = i;
        m_nJ = j;
    }
}

} // namespace Engine
