#include "engine/core/MaskedCounter.h"

#include "engine/core/Archive.h"
#include "engine/core/Random.h"

#include <ctime>

namespace Engine
{

namespace
{
constexpr uint32_t COUNTER_MIX = 0x6D2B79F5;

// Keys come from a generator of their own, so that masking never disturbs the sequence of the
// process-wide generator that the game draws from.
CRandom& KeyGenerator()
{
    static CRandom generator(static_cast<uint32_t>(clock()) ^ COUNTER_MIX);
    return generator;
}

uint32_t RotateLeft(uint32_t value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}
} // namespace

void CMaskedCounter::Set(uint32_t value)
{
    const uint32_t key = KeyGenerator().Next();
    m_Words[0] = key;
    m_Words[1] = value ^ key;
    m_Words[2] = RotateLeft(value, 13) ^ RotateLeft(key, 7) ^ COUNTER_MIX;
}

void CMaskedCounter::Store(CArchive& archive) const
{
    archive.WriteDWord(m_Words[1]);
    archive.WriteDWord(m_Words[2]);
    archive.WriteDWord(m_Words[0]);
}

void CMaskedCounter::Load(CArchive& archive)
{
    uint32_t words[3];
    words[1] = archive.ReadDWord();
    words[2] = archive.ReadDWord();
    words[0] = archive.ReadDWord();
    for (int i = 0; i < 3; ++i)
        m_Words[i] = words[i];
}

} // namespace Engine
